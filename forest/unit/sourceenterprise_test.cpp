// A unit of the enterprise database (the sample units the test server
// loads) read as source kind OraQVT, with the settings of alias "QVT" in
// dvx.ini: the walk, the unit a catalogue item names, and the names its
// records take from the database while the source lives.
#include "forest/storage/enterprise/sourceenterprise.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/ini/inifile.h"

#include <QDir>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }
QString P(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }
const qint32 kUnit = QStringLiteral(DX_SAMPLE_UNIT).toInt();
const QString kFolder = QStringLiteral("QVT-Oracle");

class EnterpriseSource : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        dx::ini::TIniFile ini(DvxIniPath());
        const QString db = QStringLiteral("DATABASE");
        ini.WriteString(
            db, QStringLiteral("QVT_HOST"), QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath());
        ini.WriteString(db, QStringLiteral("QVT_DATABASE"), QStringLiteral("enterprise"));
        ini.WriteString(db, QStringLiteral("QVT_USER"), QStringLiteral("dx"));
    }

    // A unit data set opened from a catalogue item naming a unit, with its
    // first compartment read.
    std::unique_ptr<TLesniCelek> OpenItem(qint32 code, qint32 id)
    {
        auto* item = new TpolozkaSeznamuCelku();
        item->LHC_KOD_Sc = code;
        item->LHC_KOD_ID_Sc = id;
        item->AdresarPomDat_SC = Path(QStringLiteral("aux.pom"));
        QDir().mkpath(item->AdresarPomDat_SC);
        auto u = std::make_unique<TLesniCelek>();
        u->SetPolozkaSeznamuCelkuOdkudPochazi(item);
        u->AddElement(item);
        u->NajdiTypDatLHP(false, kFolder, true, false, true, false);
        u->nactiPrvniOddeleni();
        return u;
    }
};

TEST_F(EnterpriseSource, TheFolderTextOpensTheFirstUnitReadOnly)
{
    EXPECT_EQ(DetectSourceKind(kFolder, false).kind, OraQVT);
    std::unique_ptr<TUnitSource> source = OpenUnitSource(OraQVT, kFolder);
    auto* qvt = dynamic_cast<TEnterpriseUnitSource*>(source.get());
    ASSERT_TRUE(qvt);
    EXPECT_EQ(source->HowRead(), QStringLiteral("OraQVT"));
    EXPECT_EQ(source->DataDirectory(), kFolder);
    EXPECT_EQ(qvt->Unit(), (TEnterpriseUnitKey {kUnit, 1}));

    TLHC unit;
    source->ReadHeader(unit);
    EXPECT_EQ(P(&unit, "LHC_KOD"), QStringLiteral(DX_SAMPLE_UNIT));
    EXPECT_EQ(P(&unit, "LHC_KOD_ID"), QStringLiteral("1"));
    EXPECT_EQ(P(&unit, "LHC_NAZ"), Sqlite3(LitePlan(), QStringLiteral("select LHC_NAZ from lhc")).value(0));

    // Every compartment once, in the order of the numbers.
    ExpectWalksTheSampleUnit(*source);
    const QStringList sqlite = source->CompartmentNumbers();
    ASSERT_GE(sqlite.size(), 3);

    // By number: the walk goes on after it.
    std::unique_ptr<TOddeleni> second = source->ReadByNumber(QStringLiteral(" ") + sqlite[1], BezBarvy1);
    ASSERT_TRUE(second);
    EXPECT_EQ(QString::number(second->ODD()), sqlite[1]);
    std::unique_ptr<TOddeleni> next = source->ReadAndAdvance(BezBarvy1);
    ASSERT_TRUE(next);
    EXPECT_EQ(QString::number(next->ODD()), sqlite[2]);
    EXPECT_EQ(source->ReadByNumber(QStringLiteral("9999"), BezBarvy1), nullptr);
    EXPECT_EQ(source->ReadByNumber(QStringLiteral("x"), BezBarvy1), nullptr);

    // Nothing is written.
    m_ui.clear();
    EXPECT_FALSE(source->Resave(*second, BezBarvy1));
    EXPECT_FALSE(source->Delete(*second));
    const QString refusal = U("Data typu OraQVT se jen čtou; změny do databáze QVT nelze uložit.");
    try {
        source->WriteHeader(unit);
        ADD_FAILURE() << "the header was taken as written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), refusal);
    }
    const QStringList told = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 2);
    for (const QString& t : told) EXPECT_EQ(t, refusal);
}

TEST_F(EnterpriseSource, TheItemsUnitIsReadAndItsRecordsNameCodesFromIt)
{
    std::unique_ptr<TLesniCelek> u = OpenItem(kUnit + 1, 2);
    EXPECT_EQ(u->TypDatLHP(), OraQVT);
    EXPECT_EQ(P(u->LHC(), "LHC_KOD"), QString::number(kUnit + 1));
    EXPECT_EQ(P(u->LHC(), "LHC_KOD_ID"), QStringLiteral("2"));
    ASSERT_TRUE(u->SeznamOddeleni());
    EXPECT_EQ(u->SeznamOddeleni()->size(), 3);

    // Unit 2's code lists hold only the last code of each list.
    TOddeleni* odd = u->LHC()->Oddeleni();
    ASSERT_TRUE(odd && odd->DilecMN()->Count() > 0 && odd->DilecMN()->At(0)->PorostMN()->Count() > 0);
    TPorost* stand = odd->DilecMN()->At(0)->PorostMN()->At(0);
    const QString manager = P(stand, "OLH_98");
    EXPECT_EQ(P(stand, "OLH_nazev"),
        manager == QLatin1String("102") ? U("Marie Svobodová")
                                        : QLatin1Char('-') + manager + QLatin1Char('-'));
    EXPECT_EQ(P(stand, "ORG_UROVEN1_nazev"), QStringLiteral("-1-"));
    EXPECT_EQ(P(stand, "ORG_UROVEN3_nazev"), U("ORG_UROVEN3 neumím"));
    const QString owner = P(stand, "MAJ_KOD");
    EXPECT_EQ(P(stand, "MAJ_NAZ"),
        owner == QLatin1String("5") ? U("Marie Nováková") : QLatin1Char('-') + owner + QLatin1Char('-'));
}

// A server that refuses the login (given up at the login dialog, which the
// headless user cancels) opens nothing and says the tables stay closed.
TEST_F(EnterpriseSource, ARefusedConnectionOpensNothing)
{
    dx::ini::TIniFile(DvxIniPath())
        .WriteString(
            QStringLiteral("DATABASE"), QStringLiteral("QVT_DATABASE"), QStringLiteral("no_such_database"));
    try {
        OpenUnitSource(OraQVT, kFolder);
        FAIL() << "opened a unit without a connection";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), U("V datbázi QVT nebudou tabulky otevřeny."));
    }
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(U("Databázi nelze připojit. Zkuste to znovu.")));
}

TEST_F(EnterpriseSource, AnItemsUnitTheDatabaseLacksIsNotReplacedByAnother)
{
    std::unique_ptr<TLesniCelek> u = OpenItem(kUnit, 9);
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(U("V databázi QVT není celek %1 (LHC_ID 9).").arg(kUnit)));
    ASSERT_TRUE(u->SeznamOddeleni());
    EXPECT_TRUE(u->SeznamOddeleni()->isEmpty());
    EXPECT_NE(P(u->LHC(), "LHC_KOD_ID"), QStringLiteral("1"));
}

TEST_F(EnterpriseSource, TheLinkOfTheCodeListsNeverOutlivesEitherSide)
{
    {
        TLesniCelek unit;
        {
            TEnterpriseUnitSource source(DvxIniPath(), kFolder);
            source.BindCodeLists(unit);
            EXPECT_EQ(unit.CiselKavra()->LOraQVT, &source.Form());
        }
        EXPECT_EQ(unit.CiselKavra()->LOraQVT, nullptr);
    }
    // The code lists going first: the source leaves them alone.
    auto source = std::make_unique<TEnterpriseUnitSource>(DvxIniPath(), kFolder);
    {
        TLesniCelek unit;
        source->BindCodeLists(unit);
        unit.VynulujCiselKavra();
        EXPECT_EQ(unit.CiselKavra()->LOraQVT, nullptr);
    }
    source.reset();
}

}  // namespace
