// The map blocks of a unit: the compartment and stand-group indexes built
// from the attribute tables of a map folder made here (dBase tables written
// through the table layer), stored in the catalogue item's auxiliary folder
// and read back from there, and the link of a compartment's stand groups
// with its block's table.
#include "forest/unit/lesnicelek.h"

#include "core/values/values.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/codes/text.h"
#include "forest/element/sidefiles.h"
#include "forest/records/decisions.h"
#include "forest/records/records.h"
#include "forest/storage/lhp160/lhp160fixture_test.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;

QString S(const char* t) { return QString::fromUtf8(t); }

struct TRow {
    QVariant odd;
    const char* dil;  // DILEC (unused without the column)
    const char* por;
    const char* skupina;
};

class MapBlocks : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestUnitClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        QDir().mkpath(Aux());
        QDir().mkpath(Maps());
    }

    QString Aux() const { return m_tmp.filePath(S("pom")); }
    QString Maps() const { return m_tmp.filePath(S("mapy")); }
    QString Block(const char* name) const { return QDir(Maps()).filePath(QLatin1String(name)); }
    // The block's table as the file is named.
    QString TablePath(const char* block) const
    {
        return dx::paths::resolve(QDir(Block(block)).filePath(S("DET.BLK/P0110.DBF")));
    }

    // A unit coming from a catalogue item with the map folder and kind.
    std::unique_ptr<TLesniCelek> Unit(const QString& kind = S("Orvik"), bool withItem = true)
    {
        auto u = std::make_unique<TLesniCelek>();
        if (withItem) {
            auto* item = new TpolozkaSeznamuCelku();
            item->AdresarPomDat_SC = Aux();
            item->AdresarMapy_SC = Maps();
            item->TypMapyLHP_St_SC = kind;
            u->SetPolozkaSeznamuCelkuOdkudPochazi(item);
            u->AddElement(item);
        } else {
            u->SetAdresarMapy(Maps());
        }
        return u;
    }

    // The attribute table of a block (sub-folder and file named as given).
    void Table(const char* block, const std::vector<TRow>& rows, bool dilec = true,
        TFieldType oddType = TFieldType::ftInteger, const char* folder = "DET.BLK",
        const char* file = "P0110.DBF")
    {
        const QString dir = QDir(Block(block)).filePath(QLatin1String(folder));
        QDir().mkpath(dir);
        dx::tables::TTable t;
        t.SetDatabaseName(dir);
        t.SetTableName(QLatin1String(file));
        std::vector<TFieldDef> fields {{S("ODDELENI"), oddType, oddType == TFieldType::ftString ? 6 : 0}};
        if (dilec) fields.push_back({S("DILEC"), TFieldType::ftString, 4});
        fields.push_back({S("POROST"), TFieldType::ftString, 4});
        fields.push_back({S("SKUPINA"), TFieldType::ftString, 30});
        t.SetFieldDefs(fields);
        t.CreateTable();
        t.Open();
        for (const TRow& r : rows) {
            t.Append();
            int i = 0;
            t.Fields(i++).SetValue(r.odd);
            if (dilec) t.Fields(i++).SetValue(S(r.dil));
            t.Fields(i++).SetValue(S(r.por));
            t.Fields(i++).SetValue(S(r.skupina));
            t.Post();
        }
        t.Close();
    }

    // The messages shown, one a line.
    std::string Messages() const
    {
        return m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();
    }
    static std::string Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }
    QStringList AuxFiles() const { return QDir(Aux()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(MapBlocks, CompartmentIndexBuiltStoredAndLoaded)
{
    Table("B1", {{1, "a", "1", "1"}, {2, "a", "1", "1"}, {101, "a", "1", "1"}});
    // Letter case of the sub-folder and the table does not matter; a
    // compartment drawn in a second block is told once for that block.
    Table("B2", {{2, "b", "1", "1"}, {2, "c", "1", "1"}, {3, "a", "1", "1"}}, true, TFieldType::ftInteger,
        "det.blk", "p0110.dbf");
    // A table outside a "DET.BLK" folder is no block's.
    Table("B3", {{4, "a", "1", "1"}}, true, TFieldType::ftInteger, "JINE");

    auto u = Unit();
    EXPECT_EQ(u->BlokMapyDleOddeleni(1), Block("B1"));
    EXPECT_EQ(u->BlokMapyDleOddeleni(2), Block("B1"));
    EXPECT_EQ(u->BlokMapyDleOddeleni(3), Block("B2"));
    EXPECT_EQ(u->BlokMapyDleOddeleni(101), Block("B1"));
    EXPECT_EQ(u->BlokMapyDleOddeleni(4), QString());
    EXPECT_EQ(Messages(),
        Lines({S("Oddeleni 2 je zároveň v bloku ") + Block("B2") + S(" i v bloku ") + Block("B1")}));
    // Sorted as texts; the numbers as the tables hold them.
    EXPECT_EQ(u->OddeleniABlokMapy(),
        (QStringList {
            S("101=") + Block("B1"), S("1=") + Block("B1"), S("2=") + Block("B1"), S("3=") + Block("B2")}));
    auto* elem = dynamic_cast<TStringListElement*>(u->FindElementName(S("OddeleniABlokMapy_elem")));
    ASSERT_NE(elem, nullptr);
    EXPECT_EQ(elem->Count(), 4);
    EXPECT_EQ(AuxFiles(), QStringList {S("OddBlMap.KVR")});

    // Read back from the file: the map is not walked again (its tables are
    // gone), the numbers come right-aligned and are still found.
    QDir(Maps()).removeRecursively();
    m_ui.clear();
    auto loaded = Unit();
    EXPECT_EQ(loaded->OddeleniABlokMapy(),
        (QStringList {S("  1=") + Block("B1"), S("  2=") + Block("B1"), S("  3=") + Block("B2"),
            S("101=") + Block("B1")}));
    EXPECT_EQ(loaded->BlokMapyDleOddeleni(1), Block("B1"));
    EXPECT_EQ(loaded->BlokMapyDleOddeleni(3), Block("B2"));
    EXPECT_EQ(loaded->BlokMapyDleOddeleni(101), Block("B1"));
    EXPECT_NE(loaded->FindElementName(S("OddeleniABlokMapy_elem")), nullptr);
    EXPECT_EQ(Messages(), "");

    // Building again frees the former list element.
    loaded->vytvorOddeleniABlokMapy();
    EXPECT_TRUE(loaded->OddeleniABlokMapy().isEmpty());
    EXPECT_EQ(loaded->BlokMapyDleOddeleni(1), QString());
    int elems = 0;
    for (int i = 0; i < loaded->Count(); ++i)
        elems += loaded->Get(i)->GetName() == S("OddeleniABlokMapy_elem");
    EXPECT_EQ(elems, 1);
}

TEST_F(MapBlocks, WithoutCatalogueItemOrMapFolder)
{
    Table("B1", {{7, "a", "1", "1"}});
    // No catalogue item: built from the map folder of the unit, not stored.
    auto loose = Unit(S("Orvik"), false);
    EXPECT_EQ(loose->BlokMapyDleOddeleni(7), Block("B1"));
    EXPECT_EQ(loose->BlokMapyDleOddDilPorSk(7, S("a"), S("1"), S("1")), Block("B1"));
    EXPECT_TRUE(AuxFiles().isEmpty());

    // No map folder: empty indexes, nothing stored.
    auto none = Unit();
    none->PolozkaSeznamuCelkuOdkudPochazi()->AdresarMapy_SC.clear();
    EXPECT_TRUE(none->OddeleniABlokMapy().isEmpty());
    EXPECT_EQ(none->BlokMapyDleOddDilPorSk(7, S("a"), S("1"), S("1")), QString());
    ASSERT_NE(none->OddDilPorSkABlokMapy(), nullptr);
    EXPECT_EQ(none->OddDilPorSkABlokMapy()->Count(), 0);
    EXPECT_TRUE(AuxFiles().isEmpty());
    EXPECT_EQ(Messages(), "");
}

TEST_F(MapBlocks, StandGroupIndexCompressesWholeCompartments)
{
    // Compartment 1 lies wholly in B1; 2 and 3 lie in two blocks; B3 has
    // no DILEC column (its POROST holds the sub-compartment).
    Table("B1",
        {{1, "a", "1", "1 / 2"}, {1, "b", "2", "3"}, {1, "b", "2", "3"}, {2, "a", "1", "1"},
            {3, "b", "1", "1"}});
    Table("B2", {{2, "b", "1", "2/3"}, {2, "abc", "12345", "1"}});
    Table("B3", {{3, "", "a", "1"}}, false);

    auto u = Unit();
    TOddDilPorSkABlokMapyMN* set = u->OddDilPorSkABlokMapy();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetName(), S("OddDilPorSkABlokMapy"));
    EXPECT_EQ(u->FindElementName(S("OddDilPorSkABlokMapy")), set);
    QStringList names;
    for (int i = 0; i < set->Count(); ++i) names << set->Get(i)->GetName();
    // Ordered by name; longer values cut to the index's widths.
    EXPECT_EQ(names,
        (QStringList {S("OddSkBlMap 0001***"), S("OddSkBlMap 0002a11"), S("OddSkBlMap 0002ab121"),
            S("OddSkBlMap 0002b12/3"), S("OddSkBlMap 0003a-1"), S("OddSkBlMap 0003b11")}));
    TOddDilPorSkABlokMapy* whole = set->At(0);
    EXPECT_EQ(whole->m_c.FSOdd, 1);
    EXPECT_EQ(whole->m_texts.Get(TOddDilPorSkABlokMapy::kSDirOrviku), Block("B1"));
    EXPECT_EQ(whole->m_texts.Get(TOddDilPorSkABlokMapy::kSDirKavru), QString());

    struct Case {
        qint32 odd;
        const char *dil, *por, *psk;
        QString block;
    };
    const Case cases[] = {
        {1, "x", "y", "z", Block("B1")},  // the whole compartment, whatever is asked
        {1, "a", "1", "1/2", Block("B1")},
        {2, "a", "1", "1", Block("B1")},
        {2, "b", "1", "2/3", Block("B2")},
        {2, "c", "1", "1", QString()},    // not listed
        {3, "a", "7", "1", Block("B3")},  // through the key of tables without DILEC
        {3, "b", "1", "1", Block("B1")},
        {9, "a", "1", "1", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::number(c.odd) + QLatin1Char(' ') + QLatin1String(c.dil) + QLatin1Char(' ')
            + QLatin1String(c.por) + QLatin1Char(' ') + QLatin1String(c.psk))
                         .toStdString());
        EXPECT_EQ(u->BlokMapyDleOddDilPorSk(c.odd, S(c.dil), S(c.por), S(c.psk)), c.block);
    }
    // Stored without backup copies and without any temporary file.
    EXPECT_EQ(AuxFiles(), QStringList {S("OddSkBlMapTP.KVR")});
    EXPECT_EQ(Messages(), "");
    EXPECT_FALSE(u->OddDilPorSkABlokMapyExistuje());
}

TEST_F(MapBlocks, StandGroupIndexReportsWhatItCannotTake)
{
    Table("B1", {{5, "a", "1", "1"}});
    Table("B2", {{QVariant(S("x5")), "a", "2", "1 2"}, {QVariant(S("6")), "a", "1", "1"}}, true,
        TFieldType::ftString);
    // A table without SKUPINA cannot be read; a file that is no table neither.
    {
        const QString dir = QDir(Block("B3")).filePath(S("DET.BLK"));
        QDir().mkpath(dir);
        dx::tables::TTable t;
        t.SetDatabaseName(dir);
        t.SetTableName(S("P0110.DBF"));
        t.SetFieldDefs({{S("ODDELENI"), TFieldType::ftInteger, 0}, {S("POROST"), TFieldType::ftString, 4}});
        t.CreateTable();
    }
    QDir().mkpath(QDir(Block("B4")).filePath(S("DET.BLK")));
    QFile junk(TablePath("B4"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no table");
    junk.close();

    auto u = Unit();
    u->vytvorOddDilPorSkABlokMapy();
    EXPECT_EQ(Messages(),
        Lines({S("Nejdou uložit data z P0110 - ODD=x5 Dil=a Por=2 PSK=1 2"),
            S("Nelze otevrit P0110. ") + TablePath("B3"), S("Nelze otevrit P0110. ") + TablePath("B4")}));
    EXPECT_EQ(u->BlokMapyDleOddDilPorSk(5, S("a"), S("1"), S("1")), Block("B1"));
    EXPECT_EQ(u->BlokMapyDleOddDilPorSk(6, S("a"), S("1"), S("1")), Block("B2"));
    EXPECT_EQ(u->OddDilPorSkABlokMapy()->Count(), 2);
}

TEST_F(MapBlocks, StoredIndexUsedByMapKind)
{
    Table("B1", {{1, "a", "1", "1"}, {2, "a", "1", "1"}});
    Unit()->OddDilPorSkABlokMapy();
    ASSERT_EQ(AuxFiles(), QStringList {S("OddSkBlMapTP.KVR")});
    QDir(Maps()).removeRecursively();

    // Orvik: the stored file, not the (now empty) map.
    auto orvik = Unit(S(" orvik "));
    EXPECT_EQ(orvik->BlokMapyDleOddDilPorSk(2, S("b"), S("2"), S("3")), Block("B1"));

    // Kavra with its own file: a leading "*" stands for the map folder.
    TOddDilPorSkABlokMapyMN kavraSet;
    auto* e = new TOddDilPorSkABlokMapy();
    e->SetName(S("OddSkBlMap 0004***"));
    e->m_c.FSOdd = 4;
    e->m_texts.Set(TOddDilPorSkABlokMapy::kSDirKavru, S("*/K4"));
    e->m_texts.Set(TOddDilPorSkABlokMapy::kSDirOrviku, S("/orvik/4"));
    kavraSet.AddElement(e);
    auto* part = new TOddDilPorSkABlokMapy();
    part->SetName(S("OddSkBlMap 0005a12"));
    part->m_c.FSOdd = 5;
    part->m_texts.Set(TOddDilPorSkABlokMapy::kSDirKavru, S("/jinde/K5"));
    kavraSet.AddElement(part);
    ASSERT_TRUE(SaveEntityFileWithBackups(&kavraSet, QDir(Aux()).filePath(S("OddSkBlMap.KVR")), 0));
    auto kavra = Unit(S("Kavra"));
    EXPECT_TRUE(kavra->GetPropertyBooleanByName(S("OddDilPorSkABlokMapyExistuje")));
    EXPECT_EQ(kavra->BlokMapyDleOddDilPorSk(4, S("a"), S("1"), S("1")), Maps() + S("/K4"));
    EXPECT_EQ(kavra->BlokMapyDleOddDilPorSk(5, S("a"), S("1"), S("2")), S("/jinde/K5"));
    EXPECT_EQ(kavra->BlokMapyDleOddDilPorSk(5, S("a"), S("1"), S("3")), QString());
    // Orvik ignores that file and reads its own.
    auto orvikAgain = Unit(S("Orvik"));
    EXPECT_EQ(orvikAgain->BlokMapyDleOddDilPorSk(1, S("a"), S("1"), S("1")), Block("B1"));
    EXPECT_EQ(orvikAgain->BlokMapyDleOddDilPorSk(4, S("a"), S("1"), S("1")), QString());

    // A unit of no map kind builds the index anew from the (now empty) map.
    auto other = Unit(QString());
    EXPECT_EQ(other->BlokMapyDleOddDilPorSk(2, S("a"), S("1"), S("1")), QString());
    EXPECT_EQ(other->OddDilPorSkABlokMapy()->Count(), 0);
    EXPECT_EQ(Messages(), "");
}

// Compartment 12, sub-compartment a, stand 1 with stand groups 1, 2 and 3
// (one storey each, marked like its group), held by the unit's tree.
TOddeleni* Compartment(TLesniCelek& u)
{
    TOddeleniMN* set = u.LHC()->OddeleniMN();
    set->SetNovyPrvek(S("12"));
    TOddeleni* o = u.LHC()->Oddeleni();
    o->SetODD(12);
    o->DilecMN()->SetNovyPrvek(S("a"));
    TDilec* d = o->Dilec();
    d->SetDIL(S("a"));
    d->PorostMN()->SetNovyPrvek(S("1"));
    TPorost* p = d->Porost();
    p->SetPOR(S("1"));
    for (const char* g : {"1", "2", "3"}) {
        p->PorostniSkupinaMN()->SetNovyPrvek(QLatin1String(g));
        TPorostniSkupina* psk = p->PorostniSkupina();
        psk->SetPSK(QLatin1String(g));
        psk->EtazMN()->SetNovyPrvek(QLatin1String(g));
        psk->Etaz()->SetETAZ(QLatin1String(g));
    }
    return o;
}

QStringList GroupNames(TOddeleni* o)
{
    TPorost* p = o->Dilec()->Porost();
    QStringList names;
    for (int i = 0; i < p->PorostniSkupinaMN()->Count(); ++i)
        names << RemoveSpaces(p->PorostniSkupinaMN()->Get(i)->GetName());
    return names;
}

TEST_F(MapBlocks, CompartmentStandGroupsFollowTheirBlock)
{
    Table("B1", {{12, "a", "1", "1/2/3"}, {13, "a", "1", "1/2"}});
    auto u = Unit();
    TOddeleni* o = Compartment(*u);
    ASSERT_EQ(GroupNames(o).size(), 3);
    u->PripojSkupinyZMapy(*o);
    // Groups 2 and 3 went into group 1, named after its storeys.
    ASSERT_EQ(o->Dilec()->Porost()->PorostniSkupinaMN()->Count(), 1);
    TPorostniSkupina* g = o->Dilec()->Porost()->PorostniSkupina();
    EXPECT_EQ(RemoveSpaces(g->PSK()), S("3/2/1"));
    EXPECT_EQ(g->GetName(), S("SKUP ") + g->PSK());
    EXPECT_EQ(g->EtazMN()->Count(), 3);
    EXPECT_EQ(Messages(), "");

    // A compartment of no block stays as read; so without a catalogue item.
    auto other = Unit();
    TOddeleni* o2 = Compartment(*other);
    o2->SetODD(14);
    other->PripojSkupinyZMapy(*o2);
    EXPECT_EQ(GroupNames(o2).size(), 3);
    auto loose = Unit(S("Orvik"), false);
    TOddeleni* o3 = Compartment(*loose);
    loose->PripojSkupinyZMapy(*o3);
    EXPECT_EQ(GroupNames(o3).size(), 3);

    // The block's table gone: told, and the compartment stays as read.
    ASSERT_TRUE(QFile::remove(TablePath("B1")));
    auto gone = Unit();
    TOddeleni* o4 = Compartment(*gone);
    gone->PripojSkupinyZMapy(*o4);
    EXPECT_EQ(GroupNames(o4).size(), 3);
    EXPECT_EQ(Messages(), Lines({S("Nelze otevrit P0110. ") + TablePath("B1")}));
}

}  // namespace

namespace {

// An LHP 160 compartment joined with its map when it is read: its stand
// groups follow the block's table, and it is still as read (nothing to
// save, nothing that stops a walk over the unit).
TEST_F(MapBlocks, Lhp160CompartmentJoinedWithItsMapIsStillAsRead)
{
    Table("B1", {{12, "a", "a", "1/2/3"}});
    TLhp160Files files;
    std::vector<std::string> lines;
    for (const char* psk : {" 1", " 2", " 3"})
        lines.push_back(SpeciesLine(" 12", "a", "201", psk, "0100", " 30", "SM ", "10"));
    files.Write(S("601000.01V"), lines);
    auto u = Unit();
    u->CodeListDatabase = files.Path(S("none.s3db"));
    u->ProgramDirectory98 = files.Folder();
    u->NajdiTypDatLHP(false, files.Folder(), true, false, true, false);
    ASSERT_EQ(u->TypDatLHP(), LHP160);
    u->nactiPrvniOddeleni();
    TOddeleni* o = u->LHC()->Oddeleni();
    ASSERT_EQ(o->ODD(), 12);
    EXPECT_EQ(GroupNames(o).size(), 1);
    EXPECT_FALSE(o->BylEditovanNeboNoveVytvorenRekurz());
}

}  // namespace
