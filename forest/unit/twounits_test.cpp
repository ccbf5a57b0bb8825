// Two units of different source kinds open at once in one process: each
// record answers its source kind, code lists and storage options from its
// own unit, whichever unit was opened last; the program-wide views show
// only the current unit. Also the driver table: its order, and a source
// opened through it.
#include "forest/unit/unitfixture_test.h"
#include "forest/unit/unitsource.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistlookup.h"
#include "platform/ini/inifile.h"
#include "platform/tables/tables.h"

namespace {

TPorost* FirstStandOf(TOddeleni* c)
{
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        if (c->DilecMN()->At(i)->PorostMN()->Count() > 0) return c->DilecMN()->At(i)->PorostMN()->At(0);
    return nullptr;
}

// The first species record of the stand, with the group it is in.
TDrevina* FirstSpecies(TPorost* stand, TPorostniSkupina** group)
{
    for (int s = 0; s < stand->PorostniSkupinaMN()->Count(); ++s) {
        TPorostniSkupina* g = stand->PorostniSkupinaMN()->At(s);
        for (int e = 0; e < g->EtazMN()->Count(); ++e) {
            TEtaz* et = g->EtazMN()->At(e);
            if (et->DrevinaMN()->Count() > 0) {
                *group = g;
                return et->DrevinaMN()->At(0);
            }
        }
    }
    return nullptr;
}

void SetPhsOption(const QString& phsFolder, const char* key, const char* value)
{
    dx::ini::TIniFile(phsFolder + QStringLiteral("/phs.ini"))
        .WriteString(QStringLiteral("ObecneParametry"), QLatin1String(key), QLatin1String(value));
}

class TwoUnits : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        if (HasFatalFailure()) return;
        m_p98 = CopyP98(QStringLiteral("P"));
        // The SQLite code lists name every species otherwise than the
        // Paradox ones, so that a text shows which unit's code list gave it.
        dx::tables::TSqlConnection lists(Path(QStringLiteral("root/CiselLITE/ciselniky.s3db")));
        lists.Open();
        lists.ExecSQL(QStringLiteral("update CIS_DREV set POPIS_CS = POPIS_CS || ' (SQLite)'"));
        lists.Close();
    }
    QString m_p98;
};

TEST_F(TwoUnits, EachRecordAnswersFromItsOwnUnit)
{
    SetPhsOption(Path(QStringLiteral("root/A/PHS")), "Katastr6mist9Mist", "KU6mist");
    SetPhsOption(Path(QStringLiteral("root/A/PHS")), "ReviryOd1VKazdeSprave", "ano");
    SetPhsOption(Path(QStringLiteral("root/P/PHS")), "Katastr6mist9Mist", "KU9mist");
    auto lite = Open(LiteData());
    auto p98 = Open(m_p98);  // opened last: the current unit
    ASSERT_EQ(lite->TypDatLHP(), DBlite);
    ASSERT_EQ(p98->TypDatLHP(), vyr98);

    struct Side {
        TLesniCelek* unit;
        TTypDatLHP kind;
        const char* spruce;
        qint32 office;  // LES_URAD 1234 as stored by the unit's form
        bool districtsFrom1;
    } sides[] = {
        {lite.get(), DBlite, "smrk ztepilý (SQLite)", 201234, true},
        {p98.get(), vyr98, "smrk ztepilý", 1234, false},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.kind == DBlite ? "SQLite unit" : "Paradox unit");
        TOddeleni* compartment = side.unit->LHC()->Oddeleni();
        ASSERT_NE(compartment, nullptr);
        TPorost* stand = FirstStandOf(compartment);
        ASSERT_NE(stand, nullptr);
        TPorostniSkupina* group = nullptr;
        TDrevina* species = FirstSpecies(stand, &group);
        ASSERT_NE(species, nullptr);

        // The storage kind.
        EXPECT_EQ(species->TypDatLHP(), side.kind);
        EXPECT_EQ(group->TypDatLHP(), side.kind);
        // The code lists: the reference has the unit's form and dataset.
        TMujTFDQueryTTable drev = species->Ciselnik()->TB_DrevCis();
        ASSERT_TRUE(drev);
        EXPECT_EQ(drev.IsSqlite(), side.kind == DBlite);
        EXPECT_EQ(species->Ciselnik(), side.unit->Ciselnik());
        EXPECT_EQ(LookupCodeListText(
                      drev, QStringLiteral("CKOD"), QStringLiteral("SM "), QStringLiteral("POPIS_CS")),
            QString::fromUtf8(side.spruce));
        // A code text of a record: from the unit's own code list.
        const QString name = species->GetPropertyStringByName(QStringLiteral("DR_NAZ"));
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(name.endsWith(QStringLiteral(" (SQLite)")), side.kind == DBlite) << name.toStdString();
        // The options of the unit's phs.ini.
        EXPECT_EQ(group->StorageOptions().ReviryOd1VKazdeSprave, side.districtsFrom1);
        group->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 1234);
        EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), side.office);
    }

    // The views for scripts show the current unit, and only it.
    EXPECT_EQ(CurrentForestUnit(), p98.get());
    EXPECT_EQ(GlobalniTypDatLHP(), vyr98);
    EXPECT_EQ(cislenikP(), p98->Ciselnik_TB());
    EXPECT_EQ(lite->TypDatLHP(), DBlite);
    // A record in no unit gets the defaults, whatever unit is current.
    TPorostniSkupina loose;
    EXPECT_EQ(loose.TypDatLHP(), NeniLHP);
    EXPECT_EQ(loose.StorageOptions().Katastr6mist9Mist, QStringLiteral("dleDat"));
}

// The office form of the unit's phs.ini reaches the stored row: the 1998
// unit saves 1234 in the six-digit form (its tables keep the stored form),
// while a SQLite unit of the other form open beside it keeps its own.
TEST_F(TwoUnits, OfficeFormOfPhsIniIsSaved)
{
    SetPhsOption(Path(QStringLiteral("root/P/PHS")), "Katastr6mist9Mist", "KU6mist");
    SetPhsOption(Path(QStringLiteral("root/A/PHS")), "Katastr6mist9Mist", "KU9mist");
    auto p98 = Open(m_p98);
    auto lite = Open(LiteData());  // opened last: the current unit
    TPorostniSkupina* liteGroup = nullptr;
    TPorostniSkupina* p98Group = nullptr;
    ASSERT_NE(FirstSpecies(FirstStandOf(lite->LHC()->Oddeleni()), &liteGroup), nullptr);
    ASSERT_NE(FirstSpecies(FirstStandOf(p98->LHC()->Oddeleni()), &p98Group), nullptr);
    liteGroup->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 1234);
    p98Group->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 1234);
    p98Group->SetBylEditovan(true);
    ASSERT_TRUE(p98->UlozZnovuOddeleni(p98->LHC()->Oddeleni()));
    EXPECT_EQ(liteGroup->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), 1234);

    // The row as the table holds it.
    dx::tables::TTable ps;
    ps.SetDatabaseName(m_p98);
    ps.SetTableName(QStringLiteral("PS.DB"));
    ps.SetReadOnly(true);
    ps.Open();
    ASSERT_TRUE(ps.Locate(QStringLiteral("ID"), {p98Group->RId()}));
    EXPECT_EQ(ps.FieldByName(QStringLiteral("LES_URAD")).AsInteger(), 201234);
}

// The driver table: every kind that detection names has one entry; a
// source opened through the table is of its kind.
TEST_F(TwoUnits, DriverTable)
{
    const std::vector<TUnitSourceDriver>& drivers = UnitSourceDrivers();
    QList<TTypDatLHP> kinds;
    for (const TUnitSourceDriver& d : drivers) {
        EXPECT_FALSE(kinds.contains(d.kind));
        kinds.append(d.kind);
        EXPECT_EQ(FindUnitSourceDriver(d.kind), &d);
    }
    EXPECT_EQ(kinds.size(), 9);
    EXPECT_EQ(kinds.last(), DBlite);  // only for folders nothing else claims
    EXPECT_EQ(FindUnitSourceDriver(NeniLHP), nullptr);
    EXPECT_EQ(FindUnitSourceDriver(vyr99), nullptr);

    // The exchange kinds open on any folder there is (without their files
    // it has no compartments).
    const std::pair<TTypDatLHP, const char*> exchange[]
        = {{IsKvo98, "IsKvo98"}, {IsKvo99a, "IsKvo99"}, {isKvo2000, "IsKvo2000"}};
    for (const auto& [kind, label] : exchange) {
        std::unique_ptr<TUnitSource> s = OpenUnitSource(kind, LiteData());
        EXPECT_EQ(s->HowRead(), QLatin1String(label));
        EXPECT_TRUE(s->AtEnd());
    }

    std::unique_ptr<TUnitSource> source = OpenUnitSource(DBlite, LiteData());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->HowRead(), QStringLiteral("LITE"));
    EXPECT_EQ(
        QFileInfo(source->DataDirectory()).canonicalFilePath(), QFileInfo(LiteData()).canonicalFilePath());
    EXPECT_FALSE(source->CompartmentNumbers().isEmpty());
    EXPECT_THROW(OpenUnitSource(DBlite, Path(QStringLiteral("nothing"))), Exception);
}

}  // namespace
