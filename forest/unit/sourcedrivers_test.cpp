// The rows of the driver table on the sample unit's copies in every
// storage: each kind's driver claims its own copy and no other; what a
// unit's storage can do, as the unit and its records answer it; and the
// one refusal of the storages that are read only: a save of the header
// raises, a compartment written back or deleted is refused after the user
// is told, and nothing of the unit or its files claims the save was done.
#include "forest/unit/unitfixture_test.h"
#include "forest/unit/unitsource.h"

#include "platform/errors/exception.h"

#include <functional>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

using N = TStockUnderBarkDefault;

// The answers of every kind, asked of a record inside a unit of the kind
// (found up its owner chain) and of the unit itself.
TEST(SourceAbilities, EachKindAnswersThroughTheUnitAndItsRecords)
{
    RegisterForestUnitClasses();
    const struct {
        TTypDatLHP kind;
        bool writes, startIndex;
        N stock;
        bool unitCodeLists, sqliteCodeLists, ownerDetailTables, regionCodes99, mapStandGroups, tableFolder;
        const char* results;
    } cases[] = {
        {vyr98, true, false, N::Yes, true, false, true, false, false, true, ".db"},
        {vyr97, false, false, N::No, false, false, true, false, false, true, ".dbf"},
        {vyr99, false, false, N::Yes, false, false, true, true, false, false, ""},
        {isKvo2000, false, true, N::No, true, false, false, false, false, false, ""},
        {IsKvo99a, false, true, N::No, true, false, false, false, false, false, ""},
        {IsKvo98, false, true, N::No, true, false, false, false, false, false, ""},
        {LHP160, false, false, N::No, false, false, false, false, true, false, ""},
        {OraQVT, false, false, N::None, false, false, false, false, false, false, ""},
        {OraIDC, false, false, N::None, false, false, false, false, false, false, ""},
        {DBlite, true, false, N::None, false, true, false, false, false, false, ".dbf"},
        {NeniLHP, false, false, N::None, false, false, false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TEnumTraits<TTypDatLHP>::info().NameOf(qint64(c.kind)).toStdString());
        TLesniCelek unit;
        unit.SetTypDatLHP(c.kind);
        TOddeleni* compartment = unit.LHC()->OddeleniVzdy();
        for (TObecnyLesniPrvek* asked :
            {static_cast<TObecnyLesniPrvek*>(&unit), static_cast<TObecnyLesniPrvek*>(compartment)}) {
            const TSourceAbilities& a = asked->SourceAbilities();
            EXPECT_EQ(a.writes, c.writes);
            EXPECT_EQ(a.startIndex, c.startIndex);
            EXPECT_EQ(a.stockUnderBark, c.stock);
            EXPECT_EQ(a.unitCodeLists, c.unitCodeLists);
            EXPECT_EQ(a.sqliteCodeLists, c.sqliteCodeLists);
            EXPECT_EQ(a.ownerDetailTables, c.ownerDetailTables);
            EXPECT_EQ(a.regionCodes99, c.regionCodes99);
            EXPECT_EQ(a.mapStandGroups, c.mapStandGroups);
            EXPECT_EQ(a.tableFolder, c.tableFolder);
            EXPECT_EQ(a.unitVersions, c.kind == OraIDC);
            EXPECT_STREQ(a.resultTableSuffix, c.results);
        }
        // What the unit does by them.
        EXPECT_EQ(!unit.AdresarTabulky_TBSepMaj().isEmpty(), c.ownerDetailTables);
    }
}

// Catalogue items keep a kind by its display name, or by its enumeration
// name when it has none; any other text is a storage that can do nothing.
TEST(SourceAbilities, AKindIsFoundByTheNameCatalogueItemsKeep)
{
    EXPECT_TRUE(SourceAbilitiesOfKindNamed(QStringLiteral("OraIDC")).unitVersions);
    EXPECT_TRUE(SourceAbilitiesOfKindNamed(QStringLiteral("Vyr98")).writes);
    EXPECT_TRUE(SourceAbilitiesOfKindNamed(QStringLiteral("vyr98")).writes);
    EXPECT_TRUE(SourceAbilitiesOfKindNamed(QStringLiteral("DBlite")).sqliteCodeLists);
    EXPECT_TRUE(SourceAbilitiesOfKindNamed(QStringLiteral("IsKvo99")).startIndex);
    EXPECT_TRUE(SourceAbilitiesOfKindNamed(QStringLiteral("vyr99")).regionCodes99);
    for (const char* other : {"", "ALIAS", "OraIDC ", "Vyr"}) {
        const TSourceAbilities& a = SourceAbilitiesOfKindNamed(QLatin1String(other));
        EXPECT_FALSE(a.writes || a.unitVersions || a.startIndex || a.sqliteCodeLists) << other;
    }
}

using SourceDrivers = SampleUnitTest;

// Every driver asked about every copy of the sample unit (and the texts
// that name server databases): only the driver of the copy's kind claims
// it, with the unit's code where the files name it, and detection through
// the table names that kind.
TEST_F(SourceDrivers, EachDriverClaimsOnlyItsOwnStorage)
{
    const qint32 code = QStringLiteral(DX_SAMPLE_UNIT).toInt();
    const struct {
        const char* label;
        QString folder;
        TTypDatLHP kind;
        bool codeKnown;
        const char* planFile;
    } cases[] = {
        {"SQLite", LiteData(), DBlite, false, DX_SAMPLE_UNIT ".s3db"},
        {"Paradox 1998", CopyP98(S("P98")), vyr98, true, ""},
        {"older Paradox", CopyP97(S("P97")), vyr97, true, ""},
        {"LHP 160", Copy160(S("L160")), LHP160, true, ""},
        {"exchange files", CopyFst(S("FST")), IsKvo99a, false, ""},
        {"server plan database", S("ALIAS"), OraIDC, false, ""},
        {"enterprise database", S("QVT-Oracle"), OraQVT, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const TSourceFolder folder = SurveySourceFolder(c.folder, false);
        for (const TUnitSourceDriver& d : UnitSourceDrivers()) {
            TSourceFound found;
            const TIdentified answer = d.Identify(folder, found);
            EXPECT_EQ(answer == TIdentified::Yes, d.kind == c.kind)
                << TEnumTraits<TTypDatLHP>::info().NameOf(qint64(d.kind)).toStdString();
            EXPECT_TRUE(found.messages.isEmpty()) << found.messages.join(S(" | ")).toStdString();
            if (d.kind != c.kind) continue;
            EXPECT_EQ(found.unitCodeKnown, c.codeKnown);
            if (c.codeKnown) {
                EXPECT_EQ(found.unitCode, code);
            }
            EXPECT_EQ(found.planFile, QLatin1String(c.planFile));
        }
        const TZjistenyZdroj detected = DetectSourceKind(c.folder, false);
        EXPECT_EQ(detected.kind, c.kind);
        EXPECT_TRUE(detected.openError.isEmpty()) << detected.openError.toStdString();
    }
}

class ReadOnlyUnit : public SampleUnitTest {
protected:
    QStringList Told() const { return m_ui.texts(dx::ui::Interaction::Kind::Message); }
};

// Each read-only storage the tests can make, opened as the catalogue opens
// a unit: a save of the header raises the storage's refusal, a compartment
// written back or deleted is refused with the user told, the records keep
// their edits (nothing marks them saved) and no file of the unit changes.
TEST_F(ReadOnlyUnit, EverySaveIsRefusedTheSameWayAndNothingIsWritten)
{
    const struct {
        const char* label;
        std::function<QString()> copy;
        const char* refusal;
    } cases[] = {
        {"older Paradox set", [this] { return CopyP97(S("P")); },
            "Data typu Vyr97 se jen čtou; změny nelze uložit."},
        {"LHP 160 files", [this] { return Copy160(S("L")); },
            "Data typu LHP160 se jen čtou; změny nelze uložit."},
        {"exchange files", [this] { return CopyFst(S("F")); }, "se jen čtou; změny nelze uložit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString folder = c.copy();
        std::unique_ptr<TLesniCelek> unit = Open(folder);
        ASSERT_FALSE(unit->SourceAbilities().writes);
        TOddeleni* held = unit->LHC()->OddeleniKdyzJe();
        ASSERT_NE(held, nullptr);
        const int odd = held->ODD();
        held->SetBylEditovan(true);
        unit->LHC()->SetBylEditovan(true);
        // Opening may leave side files of its own; from here nothing changes.
        const QMap<QString, QByteArray> before = TreeHashes(QFileInfo(folder).path());
        const qsizetype toldBefore = Told().size();

        try {
            unit->ulozSe();
            ADD_FAILURE() << "the header of a read-only unit was taken as saved";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(S(c.refusal))) << e.Message().toStdString();
        }
        EXPECT_FALSE(unit->UlozZnovuOddeleni(held));
        EXPECT_FALSE(unit->SmazODD_dleObjektu(held));
        const QStringList told = Told().mid(toldBefore);
        ASSERT_EQ(told.size(), 2) << told.join(S(" | ")).toStdString();
        for (const QString& t : told) EXPECT_TRUE(t.contains(S(c.refusal))) << t.toStdString();

        EXPECT_EQ(unit->LHC()->OddeleniKdyzJe(), held);
        EXPECT_EQ(held->ODD(), odd);
        EXPECT_TRUE(held->BylEditovan());
        EXPECT_TRUE(unit->LHC()->BylEditovan());
        EXPECT_EQ(TreeHashes(QFileInfo(folder).path()), before);
        // The compartment is still there to be read.
        EXPECT_NE(unit->OddeleniDleCislaBezTransformace(odd), nullptr);
    }
}

}  // namespace
