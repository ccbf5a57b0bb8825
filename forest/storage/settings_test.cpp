// The storage settings: phs.ini flags and options, the MZD mode, the
// data-directory question and its dvx.ini keys.
#include "forest/storage/settings.h"

#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives each test a temporary folder and a writable root inside it, so that dvx.ini is read and
// written there. The question switch and the root are process-wide, so both are put back after
// each test.
class StorageSettings : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    void SetUp() override
    {
        dx::paths::setWritableRoot(m_tmp.filePath(QStringLiteral("root")));
        SetBezDotazuNaAdresar(false);
    }
    void TearDown() override
    {
        // Runs while m_tmp still exists; the folder goes with the fixture object afterwards, and
        // the root must not go on naming it.
        SetBezDotazuNaAdresar(false);
        dx::paths::setWritableRoot(QString());
    }
    // Writes the lines raw rather than through TIniFile, so the reader meets the exact text. Each
    // call replaces the same file, which means a path returned earlier then names the new
    // contents. The file is closed on return, before ReadPhsIni opens it.
    QString PhsIni(const QStringList& lines)
    {
        const QString path = m_tmp.filePath(QStringLiteral("phs.ini"));
        QFile f(path);
        // An ASSERT macro cannot stand here, because it needs a function returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[ObecneParametry]\r\n");
        for (const QString& l : lines) f.write((l + QStringLiteral("\r\n")).toLatin1());
        return path;
    }
};

// Three flags from both records go through the same texts. All three are off by default, so an
// "on" can only come from the file.
TEST_F(StorageSettings, FlagIsOnOnlyForAnoWithoutBlanksInAnyCase)
{
    struct Case {
        const char* value;
        bool on;
    };
    // Naming Case in the first element lets the list's type be deduced for the bare braces after
    // it. "ANO1" and "A" show that the whole word must match, not a part of it.
    for (const Case c : {Case {"ano", true}, {"A N O", true}, {"Ano", true}, {" ANO ", true}, {"ANO1", false},
             {"", false}, {"NE", false}, {"A", false}}) {
        TEditionSettings e;
        TNastaveniPHS o;
        ReadPhsIni(PhsIni({QStringLiteral("VerzeProTALVO=") + QLatin1String(c.value),
                       QStringLiteral("CelOddZahrn=") + QLatin1String(c.value),
                       QStringLiteral("ReviryOd1VKazdeSprave=") + QLatin1String(c.value)}),
            e, o, true);
        EXPECT_EQ(e.VerzeProTalvo, c.on) << c.value;
        EXPECT_EQ(o.CelOddZahrn, c.on) << c.value;
        EXPECT_EQ(o.ReviryOd1VKazdeSprave, c.on) << c.value;
    }
}

TEST_F(StorageSettings, MissingKeysGiveTheirDefaults)
{
    TEditionSettings e;
    TNastaveniPHS o;
    // These three are preset to the opposite of their defaults, to prove that a missing key
    // assigns the default and does not just leave the field alone.
    o.PocitatHSdleZatwinPostaru = false;
    o.CelOddZahrn = true;
    o.ReviryOd1VKazdeSprave = true;
    ReadPhsIni(m_tmp.filePath(QStringLiteral("nowhere/phs.ini")), e, o, true);
    // The folder "nowhere" was never made; reading must not create the file either.
    EXPECT_FALSE(QFile::exists(m_tmp.filePath(QStringLiteral("nowhere/phs.ini"))));
    EXPECT_TRUE(o.PocitatHSdleZatwinPostaru);
    EXPECT_TRUE(o.DoplnovatKtgZvlOchrZeSamostTabulek);
    EXPECT_TRUE(o.CiselnikZvlStBezOchrPrir);
    EXPECT_FALSE(o.CelOddZahrn);
    EXPECT_FALSE(o.ReviryOd1VKazdeSprave);
    EXPECT_FALSE(o.triditKategoriePredHSdleZATWIN);
    EXPECT_FALSE(o.ODVOZ_TEZzHS);
    EXPECT_EQ(o.Katastr6mist9Mist, QStringLiteral("dleDat"));
    EXPECT_FALSE(
        e.VerzeProPark || e.VerzeProMorvel || e.VerzeProVRMDolvin || e.VerzeProTalvo || e.VerzeProArdvel);
    // Not the starting mode normalne: a missing key counts as the text "dleKobranky2011".
    EXPECT_EQ(e.ZpusobVyplneniPovinnehoMZD, dleKobranky2011);
}

TEST_F(StorageSettings, ModeNamesAreComparedExactlyAndOthersKeepTheMode)
{
    struct Case {
        const char* value;
        TZpusobVyplneniPovinnehoMZD expected;
    };
    // The last two texts match no mode name, so the starting normalne stays. The empty one also
    // shows that a key with no text differs from a missing key, which would give dleKobranky2011.
    for (const Case c : {Case {"dleTorkvy", dleTorkvy}, {"normalne", normalne},
             {"dleKobranky2011", dleKobranky2011}, {"DLETORKVY", normalne}, {"", normalne}}) {
        // Must be new in each pass; otherwise the "DLETORKVY" case would still hold
        // dleKobranky2011 from the pass before.
        TEditionSettings e;  // a new module starts at normalne
        TNastaveniPHS o;
        ReadPhsIni(
            PhsIni({QStringLiteral("ZpusobVyplneniPovinnehoMZD=") + QLatin1String(c.value)}), e, o, true);
        EXPECT_EQ(e.ZpusobVyplneniPovinnehoMZD, c.expected) << c.value;
    }
}

TEST_F(StorageSettings, EditionKeysGoToTheirFieldsAndMorvelOnlyWhenAsked)
{
    const QString ini = PhsIni({QStringLiteral("VerzeProNarodniPark=ANO"),
        QStringLiteral("VerzeProMorvel=ANO"), QStringLiteral("VerzeProArdenol=ano"),
        QStringLiteral("Katastr6mist9Mist=ku6mist"), QStringLiteral("CiselnikZvlStBezOchrPrir=NE")});
    TEditionSettings e;
    TNastaveniPHS o;
    // The file says ANO for VerzeProMorvel, yet with withMorvel false the field keeps its initial
    // false. The second reading of the same file, with true, turns it on.
    ReadPhsIni(ini, e, o, false);
    EXPECT_TRUE(e.VerzeProPark);
    EXPECT_FALSE(e.VerzeProMorvel);
    EXPECT_TRUE(e.VerzeProArdvel);
    EXPECT_FALSE(e.VerzeProVRMDolvin);
    EXPECT_EQ(o.Katastr6mist9Mist, QStringLiteral("ku6mist"));
    // The default of this option is on, so the false here shows that the NE was read.
    EXPECT_FALSE(o.CiselnikZvlStBezOchrPrir);
    EXPECT_FALSE(o.ReviryOd1VKazdeSprave);  // off unless phs.ini says so
    ReadPhsIni(ini, e, o, true);
    EXPECT_TRUE(e.VerzeProMorvel);
}

TEST_F(StorageSettings, PhsPathTextIsBesideTheDataFolder)
{
    EXPECT_EQ(PhsPathTextOf(QStringLiteral("PATH=C:\\A\\DATA")), QStringLiteral("PATH=C:\\A\\PHS"));
    // Only the last separator counts, so a trailing one puts PHS inside the data folder instead of
    // beside it.
    EXPECT_EQ(PhsPathTextOf(QStringLiteral("PATH=C:\\A\\DATA\\")), QStringLiteral("PATH=C:\\A\\DATA\\PHS"));
    EXPECT_EQ(PhsPathTextOf(QStringLiteral("PATH=/a/data")), QStringLiteral("PATH=/a/PHS"));
}

TEST_F(StorageSettings, QuestionFollowsManagerAndTheSwitch)
{
    int asked = 0;
    QString start;
    // Counts the calls and keeps the start directory, so the loop can check both whether the
    // question was asked and where it began.
    const TDataDirectoryChooser chooser = [&](const QString&, const QString& from, const QString&) {
        ++asked;
        start = from;
        return QStringLiteral("/chosen/dir");
    };
    dx::ini::TIniFile dvx(DvxIniPath());
    struct Case {
        const char* manager;
        bool bezDotazu;
        bool asks;
    };
    // Only the exact "NE" suppresses the question; "ne" and "Ne" still ask. In the last case
    // MANAGER allows it and the switch alone stops it.
    for (const Case c : {Case {"NE", false, false}, {"ne", false, true}, {"Ne", false, true},
             {"ANO", false, true}, {"ANO", true, false}}) {
        dvx.WriteString(QStringLiteral("DATABASE"), QStringLiteral("MANAGER"), QLatin1String(c.manager));
        // Written anew in each pass, because a pass that asks replaces DATA with the chosen
        // directory.
        dvx.WriteString(QStringLiteral("DATABASE"), QStringLiteral("DATA"), QStringLiteral("PATH=/old"));
        SetBezDotazuNaAdresar(c.bezDotazu);
        asked = 0;
        // The argument differs from the stored "/old" on purpose: without a question the function
        // returns its argument and leaves DATA as it was.
        const QString text = AskDataDirectoryIfWanted(QStringLiteral("PATH=/data/unit"), chooser);
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.manager;
        EXPECT_EQ(text, c.asks ? QStringLiteral("PATH=/chosen/dir") : QStringLiteral("PATH=/data/unit"));
        EXPECT_EQ(dx::ini::TIniFile(DvxIniPath())
                      .ReadString(QStringLiteral("DATABASE"), QStringLiteral("DATA"), {}),
            c.asks ? QStringLiteral("PATH=/chosen/dir") : QStringLiteral("PATH=/old"));
        if (c.asks) {
            // The chooser gets the directory without the five characters of "PATH=".
            EXPECT_EQ(start, QStringLiteral("/data/unit"));
        }
    }
}

TEST_F(StorageSettings, NothingChosenFailsAndLeavesDvxIniAlone)
{
    // MANAGER is not set, so its default "ANO" lets the question be asked and the chooser's answer
    // be reached.
    dx::ini::TIniFile(DvxIniPath())
        .WriteString(QStringLiteral("DATABASE"), QStringLiteral("DATA"), QStringLiteral("PATH=/old"));
    const TDataDirectoryChooser nothing
        = [](const QString&, const QString&, const QString&) { return QString::fromLatin1(kNothingChosen); };
    try {
        AskDataDirectoryIfWanted(QStringLiteral("PATH=/x"), nothing);
        // Reached only when the call returns normally. The try block is used so that the message
        // can be compared as well as the type.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Neúspěšné otevření souboru s údaji."));
    }
    EXPECT_EQ(
        dx::ini::TIniFile(DvxIniPath()).ReadString(QStringLiteral("DATABASE"), QStringLiteral("DATA"), {}),
        QStringLiteral("PATH=/old"));
}

TEST_F(StorageSettings, Ovr98ReadingTakesTheDataPathAndPhsIniBesideIt)
{
    const QString data = m_tmp.filePath(QStringLiteral("A/DATA"));
    // Only the PHS folder is made. The data folder need not exist, since its path is handled as
    // text.
    QDir().mkpath(m_tmp.filePath(QStringLiteral("A/PHS")));
    dx::ini::TIniFile dvx(DvxIniPath());
    dvx.WriteString(QStringLiteral("DATABASE"), QStringLiteral("DATA"), QStringLiteral("PATH=") + data);
    // Keeps the question away, as does the chooser left out of the call below, so the stored DATA
    // is used as it is.
    dvx.WriteString(QStringLiteral("DATABASE"), QStringLiteral("MANAGER"), QStringLiteral("NE"));
    dx::ini::TIniFile(m_tmp.filePath(QStringLiteral("A/PHS/phs.ini")))
        .WriteString(
            QStringLiteral("ObecneParametry"), QStringLiteral("VerzeProNarodniPark"), QStringLiteral("ANO"));
    TEditionSettings e;
    TNastaveniPHS o;
    const TOvr98SettingsPaths p = ReadStorageSettingsOvr98(e, o);
    EXPECT_EQ(p.dataDirectory, data);
    EXPECT_EQ(p.phsDirectory, m_tmp.filePath(QStringLiteral("A/PHS")));
    // True only if phs.ini was found in A/PHS, the folder derived from A/DATA.
    EXPECT_TRUE(e.VerzeProPark);
    // No special-status code list without nature protection in the program's
    // code-list folder: the full list serves.
    EXPECT_FALSE(o.CiselnikZvlStBezOchrPrir);
}

}  // namespace
