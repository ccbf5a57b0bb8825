// The management-book print settings of a unit opened from its folder:
// read from "PHS.ini" of the unit's PHS folder on the first access, kept
// afterwards.
#include "forest/unit/unitfixture_test.h"
#include "forest/unit/unitsource.h"

#include "forest/rules/mgmtsetrules.h"

namespace {

// The layout and the message count are compared in every case; check is for further fields and may
// be null.
struct PrintCase {
    const char* name;
    const char* ini;  // section Hosp_Kniha; nullptr: no file
    int levaPrava;
    int messages;
    std::function<void(const TObsahPhsIni&)> check;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of PrintCase.
// It makes a failure print the case name instead of the raw bytes of the struct.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

const PrintCase kCases[] = {
    {"NoFile", nullptr, 0, 0,
        [](const TObsahPhsIni& o) {
            EXPECT_EQ(o.jazyk, cesky);
            EXPECT_EQ(o.m_c.FStrana1, 0);
            EXPECT_TRUE(o.m_c.FTisknoutMajitele);
            EXPECT_FALSE(o.m_c.Fvymeru);
            EXPECT_TRUE(o.m_c.Ft0vimisich);
        }},
    {"OnlyLeftPagesSaysYes", "Jen_leve_stranky=ANO", 1, 1, nullptr},
    {"AllFiveLayoutsNo",
        "Jednostr_jako_leve=NE\r\nJen_leve_stranky=NE\r\nJen_prave_stranky=NE\r\nOboustranne=NE\r\nJednostr_"
        "jako_prave=NE",
        4, 0, nullptr},
    {"LastLayoutThatSaysYesWins", "Jednostr_jako_leve=NE\r\nOboustranne=ANO\r\nJednostr_jako_prave=ANO", 4, 1,
        nullptr},
    {"YesIsACapitalAOrT", "Tisk_Majitele=ano\r\nTisk_Nasobnost=Tak\r\nTisk_Vymera=A", 0, 0,
        [](const TObsahPhsIni& o) {
            // The comparison is case-sensitive and looks at the start of the value: "ano" is a no,
            // while "Tak" and "A" are a yes. Without a file this field is true, so false here must
            // come from the key.
            EXPECT_FALSE(o.m_c.FTisknoutMajitele);
            EXPECT_TRUE(o.m_c.FTisknoutNasobnost);
            EXPECT_TRUE(o.m_c.Fvymeru);
        }},
    {"PagesTakeTheDigitsOnly",
        "Cislovat_od_strany=-12\r\nTisknout_jen_stranu=bez cisel\r\nTloustkaSilneCary=2x5", 0, 0,
        [](const TObsahPhsIni& o) {
            // Characters other than digits are dropped and the rest joined: "-12" gives 12, "2x5"
            // gives 25, and a text without digits gives 0.
            EXPECT_EQ(o.m_c.FStrana1, 12);
            EXPECT_EQ(o.m_c.FStrana_Pozadovana_k_tisku, 0);
            EXPECT_EQ(o.m_c.FPenWidth3, 25);
        }},
    {"LanguageInAnyCase", "Jazyk=nemecky", 0, 0, [](const TObsahPhsIni& o) { EXPECT_EQ(o.jazyk, nemecky); }},
    {"UnknownLanguageIsCzech", "Jazyk=latinsky", 0, 1,
        [](const TObsahPhsIni& o) { EXPECT_EQ(o.jazyk, cesky); }},
    // t0vimisich follows the multiple-interventions key.
    {"PollutionZeroFollowsInterventions", "Tisk_Nasobnost_Zasahu=NE\r\nTisk_0_v_Imisich=ANO", 0, 0,
        [](const TObsahPhsIni& o) {
            EXPECT_FALSE(o.m_c.FnasobneZasahy);
            // The key for zeros says ANO, yet the result is false because the interventions key
            // says NE.
            EXPECT_FALSE(o.m_c.Ft0vimisich);
            EXPECT_FALSE(o.m_c.FtiskniEvidenciQVT);
            EXPECT_FALSE(o.m_c.FtiskniEvidenciObce);
        }},
};

class UnitPrintSettings : public SampleUnitTest, public ::testing::WithParamInterface<PrintCase> { };

TEST_P(UnitPrintSettings, FromThePhsFolderOfTheUnit)
{
    const PrintCase& c = GetParam();
    const QString phsIni = Path(QStringLiteral("root/A/PHS/PHS.ini"));
    // Removed first so that the case with a null ini really runs without a file.
    QFile::remove(phsIni);
    if (c.ini) {
        QFile f(phsIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Hosp_Kniha]\r\n") + c.ini + "\r\n");
    }
    auto u = Open(LiteData());
    EXPECT_EQ(QFileInfo(u->PHSNazev()).canonicalFilePath(),
        QFileInfo(Path(QStringLiteral("root/A/PHS"))).canonicalFilePath());
    // Drops whatever opening the unit reported, so the count below covers only the first access to
    // the settings, which is when the file is read.
    m_ui.clear();
    TObsahPhsIni* o = u->ObsahPhsIni();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->m_c.FlevaPrava, c.levaPrava);
    EXPECT_EQ(Messages(), c.messages);
    if (c.check) c.check(*o);
    // Kept: a changed file is not seen again.
    QFile f(phsIni);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Hosp_Kniha]\r\nJednostr_jako_leve=NE\r\nJen_prave_stranky=ANO\r\nJazyk=ANGLICKY\r\n");
    // Closing flushes the new text to disk; otherwise the next access could miss the change even
    // if it did read the file again.
    f.close();
    EXPECT_EQ(u->ObsahPhsIni(), o);
    EXPECT_EQ(o->m_c.FlevaPrava, c.levaPrava);
    // The settings object is not among the unit's child elements, so going through the children by
    // index does not meet it.
    EXPECT_EQ(u->IndexOf(o), -1);
}

// The case names become part of the test names, so each must be unique and made of characters
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, UnitPrintSettings, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<PrintCase>& i) { return std::string(i.param.name); });

// The folder getters of a unit read from each source, and of one without.
TEST_F(SampleUnitTest, FolderNamesByHowTheUnitWasRead)
{
    TLesniCelek bare;
    EXPECT_EQ(bare.ZdrojNazev(), QString::fromUtf8("Pěkná blbost"));
    EXPECT_TRUE(bare.PHSNazev().isEmpty());
    EXPECT_EQ(bare.stareOddeleni(), -1);
    bare.SetAdresarStandardu(QStringLiteral("C:\\X"));
    // The two file names differ only in case, yet give different folders: "QVT.INI" leads to
    // ISKVOQVT and "qvt.ini" to ISKVO.
    bare.SetAdrStandardIniFile(QStringLiteral("D:\\ini\\QVT.INI"));
    EXPECT_EQ(bare.AdresarIsKvou(), QStringLiteral("C:\\X\\ISKVOQVT"));
    bare.SetAdrStandardIniFile(QStringLiteral("D:\\ini\\qvt.ini"));
    EXPECT_EQ(bare.AdresarIsKvou(), QStringLiteral("C:\\X\\ISKVO"));

    auto u = Open(LiteData());
    EXPECT_EQ(u->ZdrojNazev(), LiteData());
    EXPECT_EQ(u->AdresarStandardu(), LiteData());
    // Before any compartment has been left the old number is -1, as on the bare unit; moving on
    // once from the first compartment makes it 1.
    u->nactiOddeleni();
    EXPECT_EQ(u->stareOddeleni(), 1);
    // A unit holds the one source of its kind.
    ASSERT_NE(u->Source(), nullptr);
    EXPECT_EQ(u->Source()->HowRead(), QStringLiteral("LITE"));
    EXPECT_EQ(Messages(), 0);
}

}  // namespace
