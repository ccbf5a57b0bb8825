// Reading compartments from the 1998 table set: the sample unit the build
// writes, and small units made from the template for the walk's rules.
#include "forest/storage/paradox98/reader98.h"

#include "forest/codes/derivations.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/columns98.h"
#include "forest/storage/paradox98/reader98fixture_test.h"
#include "platform/errors/exception.h"

#include <functional>
#include <limits>

extern "C" {
#include <paradox.h>
}

using namespace r98test;

namespace {

// Decodes a UTF-8 literal. The expected messages and note texts hold Czech letters, which a
// Latin-1 conversion would turn into other characters.
QString U(const char* text) { return QString::fromUtf8(text); }

// A set that was not made counts as 0, so the walk in Add can ask for it without testing each
// pointer first.
int Count(TLesniMnozina* set) { return set ? set->Count() : 0; }

// Reads a value by its property name and gives it as text, so one comparison serves whole numbers,
// reals and strings. Reals are printed to 15 significant digits, which keeps 0.7 as "0.7". An
// unknown or unreadable property gives "<no property>", so a misspelt name fails the comparison
// instead of following a null pointer.
QString Prop(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

// Rows of a table as pxlib reads them.
int PxRows(const QString& path)
{
    // The count comes from pxlib and not from the module under test, so a fault in the module's
    // tables cannot hide on both sides of a comparison. A file that does not open gives -1, which
    // no counter starting from 0 can equal; the handle is freed on that path too.
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        return -1;
    }
    const int rows = PX_get_num_records(px);
    PX_close(px);
    PX_delete(px);
    return rows;
}

// Totals over several compartments: the members start at 0 and Add only increases them, so one
// object can be passed for compartment after compartment.
struct TCounts {
    int dil = 0, por = 0, ps = 0, etaz = 0, dr = 0, zal = 0, bzl = 0, jp = 0, ost = 0, ktg = 0, posk = 0;
};
// Goes down the tree level by level and counts the records found, adding to what c already holds.
// Damage is reached through the species, and afforestation through the storey.
void Add(TCounts& c, TOddeleni* odd)
{
    for (int i = 0; i < Count(odd->DilecMN()); ++i) {
        TDilec* d = odd->DilecMN()->At(i);
        ++c.dil;
        for (int j = 0; j < Count(d->PorostMN()); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            // The reader gives a sub-compartment without stands a stand of its own, which has no
            // row behind it. Counted, it would put the total above the number of rows in
            // POROST.DB.
            if (p->RId() <= 0) continue;  // the placeholder stand of an empty compartment
            ++c.por;
            c.bzl += Count(p->BezlesiMN());
            c.jp += Count(p->JinyPozemekMN());
            c.ost += Count(p->OstatniMN());
            c.ktg += Count(p->Kategorie1Mn());
            for (int k = 0; k < Count(p->PorostniSkupinaMN()); ++k) {
                TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                ++c.ps;
                for (int l = 0; l < Count(g->EtazMN()); ++l) {
                    TEtaz* e = g->EtazMN()->At(l);
                    ++c.etaz;
                    c.zal += Count(e->ZalesneniMN());
                    for (int m = 0; m < Count(e->DrevinaMN()); ++m) {
                        ++c.dr;
                        c.posk += Count(e->DrevinaMN()->At(m)->PoskozeniMN());
                    }
                }
            }
        }
    }
}

}  // namespace

// ---- the sample unit ---------------------------------------------------------------

TEST_F(Reader98Test, SampleUnitReadsEveryRowOfEveryCompartment)
{
    CopySample();
    auto m = Open();
    TCounts c;
    int compartments = 0;
    // The loop has no Next() because ReadOddeleniDB98 itself moves ODDELENI.DB to the following
    // row. A Next() here would skip every second compartment.
    for (m->Table(T98::ODD).First(); !m->Table(T98::ODD).Eof();) {
        auto odd = ReadOddeleniDB98(*m, VcetneBarvy1);
        ASSERT_TRUE(odd);
        ++compartments;
        Add(c, odd.get());
    }
    // pxlib counts whole tables, without the master and detail links. A row that hangs on no
    // parent, or one skipped for its repeated designation, would leave the tree's count below the
    // table's.
    EXPECT_EQ(compartments, PxRows(m_data + QStringLiteral("/ODDELENI.DB")));
    EXPECT_EQ(c.dil, PxRows(m_data + QStringLiteral("/DILEC.DB")));
    EXPECT_EQ(c.por, PxRows(m_data + QStringLiteral("/POROST.DB")));
    EXPECT_EQ(c.ps, PxRows(m_data + QStringLiteral("/PS.DB")));
    EXPECT_EQ(c.etaz, PxRows(m_data + QStringLiteral("/ETAZ.DB")));
    EXPECT_EQ(c.dr, PxRows(m_data + QStringLiteral("/DREVINA.DB")));
    EXPECT_EQ(c.bzl, PxRows(m_data + QStringLiteral("/BEZLESI.DB")));
    EXPECT_EQ(c.jp, PxRows(m_data + QStringLiteral("/JINE_POZ.DB")));
    EXPECT_EQ(c.ost, PxRows(m_data + QStringLiteral("/OST_POZ.DB")));
    EXPECT_EQ(c.ktg, PxRows(m_data + QStringLiteral("/PREKRYV.DB")));
    // Damage is not compared row for row, since a row of kind 0 and degree 0 makes no record (see
    // RepeatedDesignationsAreReportedAndSkipped). The check asks only that some damage was read.
    EXPECT_GT(c.posk, 0);
    // A repeated or damaged row would be reported as a message, so an empty list shows that the
    // equal counts above were not reached with rows left out or half read.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QStringLiteral(" | ")).toStdString();
}

// ---- small units made from the template ---------------------------------------------

namespace {

// One compartment (ODD 1, ID 10) with sub-compartment A (20), stand 1 (30),
// stand group 1 (40) and storey 1 (50).
class Reader98Unit : public Reader98Test {
protected:
    // VAZBA holds the ID of the parent row, which gives the chain 10, 20, 30, 40, 50. Tests hang
    // their own rows on these numbers, for example species on 50 and barren land on 30, and must
    // choose IDs not yet used in the table concerned.
    void SetUp() override
    {
        Reader98Test::SetUp();
        MakeEmptyUnit();
        Row("ODDELENI.DB", {{"ID", 10}, {"VAZBA", 1}, {"ODD", 1}});
        Row("DILEC.DB", {{"ID", 20}, {"VAZBA", 10}, {"DIL", "A"}});
        // The stand's MAJ_KOD 7 is relied on by StandGroupRow, which expects a stand group to show
        // it as its own owner.
        Row("POROST.DB", {{"ID", 30}, {"VAZBA", 20}, {"POR", "1"}, {"MAJ_KOD", "7"}});
        Row("PS.DB", {{"ID", 40}, {"VAZBA", 30}, {"PSK", "1"}, {"PSK_P", 2.5}});
        Row("ETAZ.DB", {{"ID", 50}, {"VAZBA", 40}, {"ETAZ", "1"}, {"PODIL_ET", 100}, {"ZAKM_ET", 7}});
    }
    // These helpers take the first record on the levels above the one asked for. The index is a
    // place in the finished set, after the builder has ordered it, and need not match the order in
    // which the rows were written. They do not check that the record exists.
    TPorost* Stand(TOddeleni* odd, int i = 0) { return odd->DilecMN()->At(0)->PorostMN()->At(i); }
    TPorostniSkupina* Group(TOddeleni* odd, int i = 0) { return Stand(odd)->PorostniSkupinaMN()->At(i); }
    TEtaz* Storey(TOddeleni* odd, int i = 0) { return Group(odd)->EtazMN()->At(i); }
    // Looks a species up by its short name, because its place in the set depends on the shares. A
    // snag has a name of its own, "SMs" beside "SM". When nothing matches, the failure is recorded
    // and nullptr returned, so a test that goes on to use the result should assert it first.
    TDrevina* Species(TOddeleni* odd, const char* name)
    {
        TDrevinaMN* set = Storey(odd)->DrevinaMN();
        for (int i = 0; i < set->Count(); ++i)
            if (set->KratkeJmeno(set->At(i)).trimmed() == QLatin1String(name)) return set->At(i);
        ADD_FAILURE() << "no species " << name << " among " << set->Count();
        return nullptr;
    }
    // Looks for a part inside the messages. Messages().contains(), used elsewhere, matches a whole
    // message, so this one serves where the text goes on with details the test does not spell out.
    bool Said(const QString& part) const
    {
        for (const QString& m : Messages())
            if (m.contains(part)) return true;
        return false;
    }
    std::string All() const { return Messages().join(QStringLiteral(" | ")).toStdString(); }
};

// Gives the names in the order of the set, so comparing the list checks the number of records and
// their order at once.
QStringList Names(TLesniMnozina* set)
{
    QStringList out;
    for (int i = 0; i < set->Count(); ++i) out << set->KratkeJmeno(set->Get(i)).trimmed();
    return out;
}

}  // namespace

TEST_F(Reader98Unit, SpeciesAndAfforestationComeInThePlansOrderOfShares)
{
    // Stored in the order of their rows (by ID), given by share, greatest
    // first, as the SQLite storage gives them.
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 20}});
    // The rows hold the shares 20, 50 and 30 in the order of their IDs. The set must come out as
    // SM 50, JD 30, BK 20, an order that neither the IDs nor the alphabet would give.
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 50}});
    Row("DREVINA.DB", {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "JD"}, {"ZAST", 30}});
    // N_Druh_vykonu tells the proposals in NAVRH.DB apart: in these tests rows of kind 2 come back
    // as afforestation, 10 as renewal, 11 as tending and 12 as thinning. Afforestation is ordered
    // by N_Procento, so BK with 70 comes before DB with 30.
    Row("NAVRH.DB",
        {{"ID", 80}, {"VAZBA", 50}, {"N_Druh_vykonu", 2}, {"N_Zkratka_dreviny", "DB"}, {"N_Procento", 30}});
    Row("NAVRH.DB",
        {{"ID", 81}, {"VAZBA", 50}, {"N_Druh_vykonu", 2}, {"N_Zkratka_dreviny", "BK"}, {"N_Procento", 70}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    EXPECT_EQ(Names(Storey(odd.get())->DrevinaMN()), QStringList({"SM", "JD", "BK"}));
    EXPECT_EQ(Names(Storey(odd.get())->ZalesneniMN()), QStringList({"BK", "DB"}));
    // The current record must be the first one after ordering, SM, and not BK, whose row was read
    // first.
    EXPECT_EQ(Storey(odd.get())->DrevinaMN()->AktualniPrvek(), Storey(odd.get())->DrevinaMN()->At(0));
}

TEST_F(Reader98Unit, RepeatedDesignationsAreReportedAndSkipped)
{
    Row("POROST.DB", {{"ID", 31}, {"VAZBA", 20}, {"POR", "1"}});  // a second stand 1
    Row("PS.DB", {{"ID", 41}, {"VAZBA", 30}, {"PSK", "1"}});
    Row("ETAZ.DB", {{"ID", 51}, {"VAZBA", 40}, {"ETAZ", "1"}});
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 60}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 40}});
    Row("POSKOZ.DB", {{"VAZBA", 60}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 1}});
    Row("POSKOZ.DB", {{"VAZBA", 60}, {"Druh_poskozeni", 0}, {"Stupen_poskozeni", 0}});
    Row("PREKRYV.DB", {{"ID", 70}, {"VAZBA", 30}, {"KTG_STR", "21a"}});
    Row("PREKRYV.DB", {{"ID", 71}, {"VAZBA", 30}, {"KTG_STR", "21a"}});
    Row("NAVRH.DB",
        {{"ID", 80}, {"VAZBA", 50}, {"N_Druh_vykonu", 2}, {"N_Zkratka_dreviny", "BK"}, {"N_Procento", 60}});
    // This second BK row has no share. The share of 60 checked below therefore shows that the
    // record kept is the one of row 80, and that row 81 did not overwrite it.
    Row("NAVRH.DB", {{"ID", 81}, {"VAZBA", 50}, {"N_Druh_vykonu", 2}, {"N_Zkratka_dreviny", "BK"}});
    Row("BEZLESI.DB", {{"ID", 90}, {"VAZBA", 30}, {"BZL", 5}});
    Row("BEZLESI.DB", {{"ID", 91}, {"VAZBA", 30}, {"BZL", 5}});
    // Three barren-land rows end as two records: the second 5 becomes 5a, while the row with 0 is
    // left out and reported.
    Row("BEZLESI.DB", {{"ID", 92}, {"VAZBA", 30}, {"BZL", 0}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    TPorost* stand = Stand(odd.get());
    EXPECT_EQ(odd->DilecMN()->At(0)->PorostMN()->Count(), 1);
    // On each level the first row wins: the records keep IDs 30, 40, 50 and 60, and rows 31, 41,
    // 51 and 61 show up only in the messages.
    EXPECT_EQ(stand->RId(), 30);
    EXPECT_EQ(Group(odd.get())->RId(), 40);
    EXPECT_EQ(Storey(odd.get())->RId(), 50);
    TDrevina* sm = Species(odd.get(), "SM");
    ASSERT_TRUE(sm);
    EXPECT_EQ(sm->RId(), 60);
    EXPECT_EQ(Storey(odd.get())->DrevinaMN()->Count(), 1);
    EXPECT_EQ(sm->PoskozeniMN()->Count(), 1);  // the kind 0, degree 0 row is no damage
    EXPECT_EQ(Prop(sm->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("1"));
    EXPECT_EQ(stand->Kategorie1Mn()->Count(), 1);
    EXPECT_EQ(Storey(odd.get())->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(Prop(Storey(odd.get())->ZalesneniMN()->At(0), "ZAL_DR_P"), QStringLiteral("60"));
    // Repeated barren-land numbers get letters; 0 is no number.
    EXPECT_EQ(Names(stand->BezlesiMN()), QStringList({QStringLiteral("5"), QStringLiteral("5a")}));

    // A message starts with the full designation of the parent, followed by the repeated
    // designation and the keys of the skipped row. The texts are compared whole, so their uneven
    // blanks, such as the two before "id=", count as well.
    const QString dil = odd->DilecMN()->At(0)->CeleOznaceni();
    const struct {
        QString text;
    } expected[] = {
        {dil + U("1 vyskytuje se duplicitní označení porostu.vazba=20  id=31")},
        {stand->CeleOznaceni() + U("1 vyskytuje se duplicitní označení porostní skupiny.vazba=30  id=41")},
        {Group(odd.get())->CeleOznaceni() + U("1 vyskytuje se duplicitní označení etáže.vazba=40  id=51")},
        {Storey(odd.get())->CeleOznaceni() + U("SM vyskytuje se duplicitní drevina. vazba=50  id=61")},
        {stand->CeleOznaceni()
            + U("21a vyskytuje se duplicitní označení kategorie v překryvu.vazba=30  id=71")},
        {Storey(odd.get())->CeleOznaceni()
            + U("BK vyskytuje se duplicitní drevina k zalesnění. vazba=50  id=81")},
        {stand->CeleOznaceni() + U(" vyskytuje se chybné označení bezlesi.")},
    };
    for (const auto& e : expected)
        EXPECT_TRUE(Messages().contains(e.text)) << e.text.toStdString() << "\n" << All();
    // Six repeated rows and the barren land numbered 0 make seven messages. The exact number also
    // shows that the lettered barren land 5a and the empty damage row are passed over without a
    // word.
    EXPECT_EQ(Messages().size(), int(std::size(expected))) << All();
}

// The stand's own status A and status rows: rows A and B fill A and add B;
// rows C and B keep C beside the stand's A (which no row carries), instead
// of turning the record of row C into A and so losing C at the next save.
TEST_F(Reader98Unit, SpecialStatusRowsAreKeptBesideTheStandsOwnStatus)
{
    // In the first case two rows give two records, as row A fills the status the stand already
    // has. In the second case two rows give three records, since the stand's own A stays beside C
    // and B.
    struct Case {
        const char* rows[2];
        QStringList names;
        bool standEdited;
    } cases[] = {
        {{"A", "B"}, {QStringLiteral("A"), QStringLiteral("B")}, false},
        {{"C", "B"}, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[0]);
        {
            // Both cases work on the same files, so the status rows 100 and 101 of the first case
            // must go before the second writes its own. The table object is closed before it is
            // given another name, and the block ends before the module opens the files.
            dx::tables::TTable t;
            t.SetDatabaseName(m_data);
            t.SetTableName(QStringLiteral("ZvlSt.DB"));
            t.Open();
            t.EmptyTable();
            t.Close();
            t.SetTableName(QStringLiteral("POROST.DB"));
            t.Open();
            t.First();
            t.Edit();
            t.FieldByName(QStringLiteral("ZVL_STATUS")).SetAsString(QStringLiteral("A"));
            t.Post();
        }
        Row("ZvlSt.DB", {{"ID", 100}, {"VAZBA", 30}, {"ZVL_STATUT", c.rows[0]}});
        Row("ZvlSt.DB", {{"ID", 101}, {"VAZBA", 30}, {"ZVL_STATUT", c.rows[1]}});
        auto m = Open();
        auto odd = ReadFirst(*m);
        TPorost* stand = Stand(odd.get());
        TZvlStMN* set = stand->ZvlStMn();
        EXPECT_EQ(Names(set), c.names);
        // The stand counts as edited just where it holds a status that no row carries, the case of
        // C and B. Where row A fills that status, reading must leave the stand unedited.
        EXPECT_EQ(stand->BylEditovan(), c.standEdited);
        // Every row's record keeps its row and status.
        for (int i = 0; i < set->Count(); ++i) {
            TZvlSt* z = set->At(i);
            EXPECT_FALSE(z->BylEditovan());
            // A newly created record has no row, so it can only be the stand's own status A, and
            // the checks against the rows below do not apply to it.
            if (z->BylNoveVytvoren()) {
                EXPECT_EQ(Prop(z, "ZVL_STATUT"), QStringLiteral("A"));
                continue;
            }
            EXPECT_EQ(z->Puvodni_oznaceni(), Prop(z, "ZVL_STATUT"));
            // The conditional picks the expected ID: the status written first has row 100, the
            // other 101. The record must keep the ID of the row its status came from.
            EXPECT_EQ(z->RId(), z->Puvodni_oznaceni() == QLatin1String(c.rows[0]) ? 100 : 101);
        }
        EXPECT_TRUE(Messages().isEmpty()) << All();
    }
}

// Thinning from its row; tending and renewal areas from the first row that
// carries one (the renewal area too, which a first row of area 0 would
// otherwise lose); each species takes its own proposal rows, a repeated
// code by rank.
TEST_F(Reader98Unit, ProposalViewsFillStoreyAndSpecies)
{
    // The shares 60, 30, 10 and none fix the order checked below: SM, BK, SMs, JD. The second SM
    // row has PROC_SOUS 100 and so becomes the snag SMs, though its proposal rows still carry the
    // code SM.
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 60}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 30}});
    Row("DREVINA.DB", {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 10}, {"PROC_SOUS", 100}});
    Row("DREVINA.DB", {{"ID", 63}, {"VAZBA", 50}, {"DR_ZKR", "JD"}});
    // The thinning row belongs to the storey as a whole and has the code 000 in place of a
    // species. Its area of 0.3333333333 is kept to six decimals, as 0.333333.
    Row("NAVRH.DB",
        {{"ID", 200}, {"VAZBA", 50}, {"N_Druh_vykonu", 12}, {"N_Zkratka_dreviny", "000"},
            {"N_Plocha", 0.3333333333}, {"N_Nalehavost", "1"}, {"Pocet_Zasahu", 2}});
    // The first tending row has area 0, so the storey takes area 0.7, urgency 3 and count 2 from
    // row 211, not urgency 2 and count 1 from here. The volume of 40 still goes to SM, because
    // volumes are taken species by species.
    Row("NAVRH.DB",
        {{"ID", 210}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 0.0},
            {"N_Nalehavost", "2"}, {"Pocet_Zasahu", 1}, {"N_Objem", 40}});
    Row("NAVRH.DB",
        {{"ID", 211}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "BK"}, {"N_Plocha", 0.7},
            {"N_Nalehavost", "3"}, {"Pocet_Zasahu", 2}, {"N_Objem", 15}});
    Row("NAVRH.DB",
        {{"ID", 212}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 0.0},
            {"N_Objem", 5}});
    // Renewal has one SM row and one BK row. The SM row goes to the first SM, so the snag, second
    // of that code, finds none, and neither does JD; both are reported. The storey's area of 1.5
    // comes from the BK row, as this one holds 0.
    Row("NAVRH.DB",
        {{"ID", 220}, {"VAZBA", 50}, {"N_Druh_vykonu", 10}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 0.0},
            {"N_Nalehavost", "1"}, {"Duvod", "4"}, {"N_Objem", 70}});
    Row("NAVRH.DB",
        {{"ID", 221}, {"VAZBA", 50}, {"N_Druh_vykonu", 10}, {"N_Zkratka_dreviny", "BK"}, {"N_Plocha", 1.5},
            {"N_Nalehavost", "1"}, {"Duvod", "4"}, {"N_Objem", 20}});
    auto m = Open();
    auto odd = ReadFirst(*m, BezBarvy1);
    TEtaz* e = Storey(odd.get());
    EXPECT_EQ(Prop(e, "PRO_P"), QStringLiteral("0.333333"));
    EXPECT_EQ(Prop(e, "PRO_NAL"), QStringLiteral("1"));
    EXPECT_EQ(Prop(e, "PRO_POC"), QStringLiteral("2"));
    EXPECT_EQ(Prop(e, "TV_P"), QStringLiteral("0.7"));
    EXPECT_EQ(Prop(e, "TV_NAL"), QStringLiteral("3"));
    EXPECT_EQ(Prop(e, "TV_POC"), QStringLiteral("2"));
    EXPECT_EQ(Prop(e, "TO_P"), QStringLiteral("1.5"));
    EXPECT_EQ(Prop(e, "TO_DUVOD"), QStringLiteral("4"));

    EXPECT_EQ(Names(e->DrevinaMN()),
        QStringList(
            {QStringLiteral("SM"), QStringLiteral("BK"), QStringLiteral("SMs"), QStringLiteral("JD")}));
    TDrevina* sm = Species(odd.get(), "SM");
    TDrevina* bk = Species(odd.get(), "BK");
    TDrevina* snag = Species(odd.get(), "SMs");
    EXPECT_EQ(Prop(sm, "DR_TV"), QStringLiteral("40"));
    EXPECT_EQ(Prop(sm, "Id_TV"), QStringLiteral("210"));
    EXPECT_EQ(Prop(snag, "DR_TV"), QStringLiteral("5"));  // the second SM row, the second SM tending row
    EXPECT_EQ(Prop(snag, "Id_TV"), QStringLiteral("212"));
    EXPECT_EQ(Prop(bk, "DR_TV"), QStringLiteral("15"));
    // The mark is set on the species whose row carries the storey's area. That is BK with 0.7, and
    // not SM, whose row comes first but has area 0.
    EXPECT_EQ(Prop(bk, "JedinaProTV_P"), QStringLiteral("1"));
    EXPECT_EQ(Prop(sm, "JedinaProTV_P"), QStringLiteral("0"));
    EXPECT_EQ(Prop(sm, "DR_TO"), QStringLiteral("70"));
    EXPECT_EQ(Prop(bk, "DR_TO"), QStringLiteral("20"));
    EXPECT_EQ(Prop(bk, "JedinaProTO_P"), QStringLiteral("1"));
    // The renewal proposal has no row of the snag's rank nor of JD.
    const QString missing = U(" chybí v TO dřevina. Zruš TO a navrhni jej znovu.");
    EXPECT_TRUE(Messages().contains(snag->CeleOznaceni() + missing)) << All();
    TDrevina* jd = Species(odd.get(), "JD");
    EXPECT_TRUE(Messages().contains(jd->CeleOznaceni() + missing)) << All();
    EXPECT_EQ(Prop(jd, "DR_TV"), QStringLiteral("0"));
    EXPECT_EQ(Prop(jd, "DR_TO"), QStringLiteral("0"));
    // JD has no tending row either, yet the two messages are both about renewal. A species missing
    // among the tending rows gets volume 0 without a message.
    EXPECT_EQ(Messages().size(), 2) << All();
}

// With every tending area 0 the storey's urgency and count come from the
// last row; without rows the storey's proposals are empty.
TEST_F(Reader98Unit, TendingWithoutAreaTakesTheLastRow)
{
    // A second group with a storey but no proposals, to be compared with storey 50, which has two
    // tending rows.
    Row("PS.DB", {{"ID", 41}, {"VAZBA", 30}, {"PSK", "2"}});
    Row("ETAZ.DB", {{"ID", 51}, {"VAZBA", 41}, {"ETAZ", "1"}, {"PODIL_ET", 100}, {"ZAKM_ET", 7}});
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}});
    Row("NAVRH.DB",
        {{"ID", 210}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "SM"},
            {"N_Nalehavost", "1"}, {"Pocet_Zasahu", 1}});
    Row("NAVRH.DB",
        {{"ID", 211}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "BK"},
            {"N_Nalehavost", "2"}, {"Pocet_Zasahu", 3}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    TEtaz* e = Storey(odd.get());
    EXPECT_EQ(Prop(e, "TV_P"), QStringLiteral("0"));
    EXPECT_EQ(Prop(e, "TV_NAL"), QStringLiteral("2"));
    EXPECT_EQ(Prop(e, "TV_POC"), QStringLiteral("3"));
    // Storey 51 has no row in NAVRH.DB. A value here would mean that the rows or results of storey
    // 50 had reached it. Numbers read as 0 and texts as empty.
    TEtaz* other = Group(odd.get(), 1)->EtazMN()->At(0);
    for (const char* p : {"PRO_P", "TV_P", "TO_P", "TV_POC", "PRO_POC"})
        EXPECT_EQ(Prop(other, p), QStringLiteral("0")) << p;
    for (const char* p : {"PRO_NAL", "TV_NAL", "TO_NAL", "TO_DUVOD"})
        EXPECT_EQ(Prop(other, p), QString()) << p;
}

// Stocks stored under bark (a processing state s) read over bark, the total
// less s plus 5; the program-wide switch is back as it was.
TEST_F(Reader98Unit, UnderBarkStocksReadOverBark)
{
    // The processing state 7 marks these stocks as under bark. The total of 100 is converted and
    // then corrected by -7 + 5, while the stock per hectare, 250, is converted without a
    // correction.
    Row("DREVINA.DB",
        {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"DR_ZAS_CELK", 100}, {"DR_ZAS_HA", 250},
            {"STAV_ZPRAC", "7"}});
    // BK has no processing state, so its 100 and 250 must come through unchanged.
    Row("DREVINA.DB",
        {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"DR_ZAS_CELK", 100}, {"DR_ZAS_HA", 250}});
    // A proposal row has a processing state of its own. Its volume is corrected with 6, not with
    // the 7 of the species row.
    Row("NAVRH.DB",
        {{"ID", 210}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 0.5},
            {"N_Objem", 40}, {"N_ObjemHa", 80}, {"STAV_ZPRAC", "6"}});
    auto m = Open();
    // Switched on before reading, so that a reader which merely left the switch off at the end
    // would be found out.
    SetStockUnderBark(true);
    auto odd = ReadFirst(*m);
    EXPECT_TRUE(StockUnderBark());
    // The switch holds for the whole program, so it is turned off again before the values are
    // compared and before other tests run.
    SetStockUnderBark(false);
    TDrevina* sm = Species(odd.get(), "SM");
    TDrevina* bk = Species(odd.get(), "BK");
    const QString code = QStringLiteral("SM");
    // The expected values use the program's own ConvertToOverBark. The test therefore checks which
    // values are converted and corrected, not the conversion itself.
    EXPECT_EQ(Prop(sm, "DR_ZAS_CEL"), QString::number(ConvertToOverBark(100, code) - 7 + 5));
    EXPECT_EQ(Prop(sm, "DR_ZAS_HA"), QString::number(ConvertToOverBark(250, code)));
    EXPECT_EQ(Prop(sm, "DR_TV"), QString::number(ConvertToOverBark(40, code) - 6 + 5));
    EXPECT_EQ(Prop(sm, "N_ObjemHaTV"), QString::number(ConvertToOverBark(80, code)));
    EXPECT_EQ(Prop(bk, "DR_ZAS_CEL"), QStringLiteral("100"));
    EXPECT_EQ(Prop(bk, "DR_ZAS_HA"), QStringLiteral("250"));
}

TEST_F(Reader98Unit, StockYearOfTwoDigits)
{
    // Pairs of the stored year and the year to be read. Numbers up to 49 fall in the 2000s and
    // those from 50 to 99 in the 1900s, so 49 gives 2049 and 50 gives 1950. A full year such as
    // 2003 stays as it is, and a stored 0 reads as 2000.
    const std::pair<int, int> years[]
        = {{49, 2049}, {50, 1950}, {2003, 2003}, {7, 2007}, {87, 1987}, {0, 2000}};
    // ID 50 is taken by the storey from SetUp. The names Y1 to Y6 are made from the ID to keep
    // them different, since a repeated designation would be skipped and its year left unchecked.
    int id = 51;
    for (const auto& [stored, read] : years) {
        const QString name = QString::number(id - 50);
        Row("ETAZ.DB",
            {{"ID", id}, {"VAZBA", 40}, {"ETAZ", QStringLiteral("Y") + name}, {"PODIL_ET", 10},
                {"Rok_zjisteni_zasoby", stored}});
        ++id;
    }
    auto m = Open();
    auto odd = ReadFirst(*m);
    TEtazMN* set = Group(odd.get())->EtazMN();
    for (int i = 0; i < set->Count(); ++i) {
        TEtaz* e = set->At(i);
        if (e->RId() == 50) continue;
        // The pair is found through the row's ID and not through the place in the set, so the
        // order of the storeys does not matter: ID 53 leads to the third pair, 2003.
        const auto& [stored, read] = years[size_t(e->RId() - 51)];
        EXPECT_EQ(Prop(e, "Rok_zjisteni_zasoby"), QString::number(read)) << stored;
    }
}

// Note lines join without separators, in line order; with colours the first
// line's mark is the stand's, the last line's the stand group's.
TEST_F(Reader98Unit, NotesJoinTheirLines)
{
    const QString long255(255, QLatin1Char('x'));
    Row("POR_POZN.DB", {{"ID", 0}, {"VAZBA", 30}, {"Poznamka", long255}, {"Poznamka_br", 5}});
    Row("POR_POZN.DB", {{"ID", 1}, {"VAZBA", 30}, {"Poznamka", U("ž konec")}, {"Poznamka_br", 2}});
    // The blank at the end of "abc " must survive, as nothing else parts the words in the joined
    // text "abc def".
    Row("PS_POZN.DB", {{"ID", 0}, {"VAZBA", 40}, {"Poznamka", "abc "}, {"Poznamka_br", 5}});
    Row("PS_POZN.DB", {{"ID", 1}, {"VAZBA", 40}, {"Poznamka", "def"}, {"Poznamka_br", 42}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    EXPECT_EQ(Prop(Stand(odd.get()), "POR_TEXT"), long255 + U("ž konec"));
    EXPECT_EQ(Prop(Group(odd.get()), "PSK_TEXT"), QStringLiteral("abc def"));
    // The codes 5, 42 and 2 stand for aqua, fuchsia and yellow. Taking the wrong line would show
    // at once: the stand would be yellow from its last line, the group aqua from its first.
    EXPECT_EQ(GetBarva(Stand(odd.get()), QStringLiteral("POR_TEXT")), clAqua);
    EXPECT_EQ(GetBarva(Group(odd.get()), QStringLiteral("PSK_TEXT")), clFuchsia);
}

// Colour twins become marks with VcetneBarvy1; BezBarvy1 makes no mark set.
TEST_F(Reader98Unit, ColourTwinsOnlyWithColours)
{
    // VYSKA_br is given without a value for VYSKA. The mark expected below shows that a twin
    // counts even when the column beside it was left empty.
    Row("DREVINA.DB",
        {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 70}, {"ZAST_br", 42}, {"VYSKA_br", 2}});
    Row("NAVRH.DB",
        {{"ID", 220}, {"VAZBA", 50}, {"N_Druh_vykonu", 10}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 1.0},
            {"N_Objem", 70}, {"ZpZadTV", "2"}});
    for (TVcetneBarev barvy : {VcetneBarvy1, BezBarvy1}) {
        SCOPED_TRACE(int(barvy));
        auto m = Open();
        auto odd = ReadFirst(*m, barvy);
        TDrevina* sm = Species(odd.get(), "SM");
        EXPECT_EQ(Prop(sm, "ZAST"), QStringLiteral("70"));
        if (barvy == VcetneBarvy1) {
            EXPECT_EQ(GetBarva(sm, QStringLiteral("ZAST")), clFuchsia);
            EXPECT_EQ(GetBarva(sm, QStringLiteral("VYSKA")), clYellow);
            // The renewal marker "2": the species' volume and the storey's
            // area are fixed.
            EXPECT_EQ(GetBarva(sm, QStringLiteral("DR_TO")), clAqua);
            EXPECT_EQ(GetBarva(Storey(odd.get()), QStringLiteral("TO_P_TAX")), clAqua);
        } else {
            // Goes through the whole tree by calling itself, which is why it is a std::function
            // with a name. An element may be a record, a holder of children or both, so the two
            // casts are tried separately.
            std::function<void(TElement*)> none = [&](TElement* r) {
                if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(r)) {
                    EXPECT_EQ(f->VlastnostiMN(), nullptr) << qPrintable(f->Name());
                }
                if (auto* o = dynamic_cast<TOwnerEntity*>(r))
                    for (int i = 0; i < o->Count(); ++i) none(o->Get(i));
            };
            none(odd.get());
        }
    }
}

// The twins of the proposal rows mark the storey (its thinning, tending and
// renewal values, from the row that carries them) and the species (its
// volumes and share).
TEST_F(Reader98Unit, ProposalTwinsMarkTheStoreyAndTheSpecies)
{
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 100}});
    Row("NAVRH.DB",
        {{"ID", 200}, {"VAZBA", 50}, {"N_Druh_vykonu", 12}, {"N_Zkratka_dreviny", "000"}, {"N_Plocha", 0.5},
            {"N_Plocha_br", 2}, {"N_Nalehavost", "1"}, {"N_Nalehavost_br", 42}, {"Pocet_Zasahu", 1},
            {"Pocet_Zasahu_br", 5}});
    Row("NAVRH.DB",
        {{"ID", 210}, {"VAZBA", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 0.7},
            {"N_Plocha_br", 42}, {"N_Nalehavost_br", 2}, {"Pocet_Zasahu_br", 5}, {"N_Objem", 40},
            {"N_Objem_br", 2}, {"N_Procento", 30}, {"N_Procento_br", 42}});
    // With the marker ZpZadTV at 1 the colours come from the twins: the area is yellow from code 2
    // and the volume aqua from code 5. ColourTwinsOnlyWithColours has the marker at 2, which turns
    // both aqua without any twin.
    Row("NAVRH.DB",
        {{"ID", 220}, {"VAZBA", 50}, {"N_Druh_vykonu", 10}, {"N_Zkratka_dreviny", "SM"}, {"N_Plocha", 1.0},
            {"N_Plocha_br", 2}, {"N_Nalehavost_br", 5}, {"N_Objem", 70}, {"N_Objem_br", 5},
            {"ZpZadTV", "1"}});
    auto m = Open();
    auto odd = ReadFirst(*m, VcetneBarvy1);
    TEtaz* e = Storey(odd.get());
    TDrevina* sm = Species(odd.get(), "SM");
    ASSERT_TRUE(sm);
    // The marks for the tending and renewal areas are kept under TV_P_TAX and TO_P_TAX, although
    // the tending area itself is read as TV_P. Thinning uses PRO_P for both value and mark.
    const struct {
        TObecnyLesniPrvek* record;
        const char* key;
        TColor colour;
    } marks[] = {
        {e, "PRO_P", clYellow},
        {e, "PRO_NAL", clFuchsia},
        {e, "PRO_POC", clAqua},
        {e, "TV_P_TAX", clFuchsia},
        {e, "TV_NAL", clYellow},
        {e, "TV_POC", clAqua},
        {e, "TO_P_TAX", clYellow},
        {e, "TO_NAL", clAqua},
        {sm, "DR_TV", clYellow},
        {sm, "N_ProcentoTV", clFuchsia},
        {sm, "DR_TO", clAqua},
    };
    for (const auto& k : marks) EXPECT_EQ(GetBarva(k.record, QLatin1String(k.key)), k.colour) << k.key;
    EXPECT_EQ(Prop(e, "TV_P"), QStringLiteral("0.7"));
    EXPECT_EQ(Prop(sm, "N_ProcentoTV"), QStringLiteral("30"));
    EXPECT_EQ(Messages().size(), 0) << All();
}

// Columns read only when present, and colour twins, may be missing without
// a word; a missing column that is always read is told once and the rest of
// the row is read.
TEST_F(Reader98Unit, MissingColumns)
{
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 70}, {"VYSKA", 30}});
    Row("ETAZ.DB", {{"ID", 51}, {"VAZBA", 40}, {"ETAZ", "2"}, {"PODIL_ET", 10}, {"OBMYTI", 110}});
    Row("PS.DB", {{"ID", 41}, {"VAZBA", 30}, {"PSK", "2"}, {"PSK_P", 1.25}});
    DropColumns("ETAZ.DB",
        {QStringLiteral("OMEZ_TEZ"), QStringLiteral("TBH_P"), QStringLiteral("ProcentoTBH"),
            QStringLiteral("OMEZ_TEZ_br")});
    DropColumns(
        "PS.DB", {QStringLiteral("StareOzn"), QStringLiteral("CISLO_TEL"), QStringLiteral("EVL_KOD")});
    // A table of the time before colours: its twins mark nothing.
    DropColumns("DREVINA.DB", {QStringLiteral("VYSKA_br"), QStringLiteral("ZAST_br")});
    {
        auto m = Open(true);
        auto odd = ReadFirst(*m);
        EXPECT_EQ(Prop(Species(odd.get(), "SM"), "ZAST"), QStringLiteral("70"));
        EXPECT_EQ(Prop(Storey(odd.get(), 1), "OBMYTI"), QStringLiteral("110"));
        EXPECT_EQ(Prop(Group(odd.get(), 1), "Plocha"), QStringLiteral("1.25"));
        EXPECT_TRUE(Messages().isEmpty()) << All();
    }
    // ZAST belongs to the columns that are always read, so its absence is reported, unlike that of
    // the columns dropped above.
    DropColumns("DREVINA.DB", {QStringLiteral("ZAST")});
    auto m = Open(true);
    auto odd = ReadFirst(*m);
    // The first reading left ODDELENI.DB behind its only row, where ReadOddeleniDB98 would throw.
    // Both readings use the same module, and together they may report the missing column once.
    m->Table(T98::ODD).First();
    auto again = ReadOddeleniDB98(*m, VcetneBarvy1);
    EXPECT_EQ(Prop(Species(odd.get(), "SM"), "VYSKA"), QStringLiteral("30"));
    EXPECT_EQ(Prop(Species(again.get(), "SM"), "VYSKA"), QStringLiteral("30"));
    EXPECT_EQ(Messages().filter(QStringLiteral("ZAST")).size(), 1) << All();
}

// A value that is not what its column holds: a damaged species row is
// reported and the other species are read; a damaged storey row fails the
// compartment, and the walk goes on with the next compartment.
TEST_F(Reader98Unit, DamagedRowsAreReported)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The infinite VYCETNI_ZAKLADNA cannot be read and the row is reported, yet SM stays in the
    // tree with its share of 60, and BK after it is read as usual.
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 60}, {"VYCETNI_ZAKLADNA", inf}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 40}});
    // An ID of 1e12 is far beyond the 32-bit limit of 2147483647. The bad barren-land row is
    // reported and the compartment is still returned.
    Row("BEZLESI.DB", {{"ID", 1e12}, {"VAZBA", 30}, {"BZL", 4}});
    Row("ODDELENI.DB", {{"ID", 11}, {"VAZBA", 1}, {"ODD", 2}});
    Row("DILEC.DB", {{"ID", 21}, {"VAZBA", 11}, {"DIL", "A"}});
    Row("POROST.DB", {{"ID", 32}, {"VAZBA", 21}, {"POR", "1"}});
    Row("PS.DB", {{"ID", 42}, {"VAZBA", 32}, {"PSK", "1"}});
    // Damage in a storey is treated more strictly than in a species or barren land: the whole
    // compartment 2 fails with an exception.
    Row("ETAZ.DB", {{"ID", 52}, {"VAZBA", 42}, {"ETAZ", "1"}, {"PODIL_ET", 100}, {"ETAZ_PP", inf}});
    Row("ODDELENI.DB", {{"ID", 12}, {"VAZBA", 1}, {"ODD", 3}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    EXPECT_EQ(Prop(Species(odd.get(), "SM"), "ZAST"), QStringLiteral("60"));
    EXPECT_EQ(Prop(Species(odd.get(), "BK"), "ZAST"), QStringLiteral("40"));
    EXPECT_TRUE(Said(U("Chyba při načítání dřeviny : ") + Species(odd.get(), "SM")->CeleOznaceni())) << All();
    EXPECT_TRUE(Said(U("VYCETNI_ZAKLADNA"))) << All();
    EXPECT_TRUE(Said(U("Chyba při načítání bezlesí : "))) << All();
    try {
        ReadOddeleniDB98(*m, VcetneBarvy1);
        ADD_FAILURE() << "the damaged storey was read";
    } catch (const Exception& e) {
        // The message has to name both the record that failed and the column at fault, so that the
        // row can be found in the data.
        EXPECT_TRUE(e.Message().contains(U("Chyba při načítání etáže : "))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ETAZ_PP"))) << e.Message().toStdString();
    }
    // This works because the failed call had already moved ODDELENI.DB on. Had it stayed on
    // compartment 2, the same exception would come again and a walk over the unit would not end.
    auto third = ReadOddeleniDB98(*m, VcetneBarvy1);
    EXPECT_EQ(third->ODD(), 3);
    EXPECT_TRUE(m->Table(T98::ODD).Eof());
}

// Storey tables of 2010 and older have no PODIL_ET: read through ZAKM when
// the module may, and refused with the conversion message otherwise.
TEST_F(Reader98Unit, StoreyTablesOf2010)
{
    // Turns the storey table into the older layout by taking out the newer columns and adding
    // ZAKM. The row from SetUp stays but loses its ZAKM_ET of 7, so the 9 written below can only
    // be read through ZAKM.
    DropColumns("ETAZ.DB",
        {QStringLiteral("PODIL_ET"), QStringLiteral("PODIL_ET_br"), QStringLiteral("ZAKM_ET")},
        {{QStringLiteral("ZAKM"), dx::tables::TFieldType::ftInteger, 0, false}});
    {
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QStringLiteral("ETAZ.DB"));
        t.Open();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("ZAKM")).SetAsInteger(9);
        // EtVedle is filled although the storey is expected to show it empty: in the older layout
        // the stored X is not taken over.
        t.FieldByName(QStringLiteral("EtVedle")).SetAsString(QStringLiteral("X"));
        t.Post();
    }
    {
        auto m = Open(true);
        ASSERT_TRUE(m->MoznoNacitatData2010aStarsi);
        auto odd = ReadFirst(*m);
        // Reading itself sets this flag once it meets the older layout; the test does not set it.
        EXPECT_TRUE(m->nutnoNacitatData2010aStarsi);
        EXPECT_EQ(Prop(Storey(odd.get()), "ZAKM"), QStringLiteral("9"));
        EXPECT_EQ(Prop(Storey(odd.get()), "EtVedle"), QString());
        EXPECT_TRUE(Messages().isEmpty()) << All();
    }
    auto m = Open(true);
    // The permission is withdrawn after opening and before the first storey is read, which is when
    // the layout is checked.
    m->MoznoNacitatData2010aStarsi = false;
    const QString text = U("Data nejsou kompatibilní s vyr2011. Je třeba provést konverzi.");
    try {
        ReadFirst(*m);
        ADD_FAILURE() << "read";
    } catch (const EIncompatible98& e) {
        EXPECT_EQ(e.Message(), text);
    }
    // The refusal is both thrown and shown, with the same text, and shown just once.
    EXPECT_EQ(Messages(), QStringList {text});
}

TEST_F(Reader98Unit, CompartmentByNumber)
{
    Row("ODDELENI.DB", {{"ID", 11}, {"VAZBA", 1}, {"ODD", 12}});
    auto m = Open();
    // The blanks inside and before the text are removed, so " 1 2" means compartment 12, whose row
    // has ID 11. A number without a compartment gives nullptr, while a text that is no whole
    // number throws.
    auto odd = ReadOddeleniByNumberDB98(QStringLiteral(" 1 2"), *m, BezBarvy1);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->RId(), 11);
    EXPECT_EQ(odd->Puvodni_oznaceni(), QStringLiteral("12"));
    EXPECT_EQ(ReadOddeleniByNumberDB98(QStringLiteral("7"), *m, BezBarvy1), nullptr);
    EXPECT_THROW(ReadOddeleniByNumberDB98(QStringLiteral("x"), *m, BezBarvy1), Exception);
}

// A stand group's row: areas to 6 decimals, a terrain type "0" is none, the
// owner comes from the stand, the office code is kept as stored.
TEST_F(Reader98Unit, StandGroupRow)
{
    // The area 2.12345649 is stored as 2.123456 and 1.0000004 as 1. The terrain type "0 " counts
    // as none despite its blank. The office code 201234 stays whole in LLES_URAD, while LES_URAD
    // shows its last four digits, 1234.
    Row("PS.DB",
        {{"ID", 41}, {"VAZBA", 30}, {"PSK", "2"}, {"PSK_P", 2.12345649}, {"PSK_P0", 1.0000004},
            {"TER_TYP", "0 "}, {"LES_URAD", 201234}, {"LVS", 7}, {"LT", "5A"}});
    // "01" must come through as text with its leading zero, unlike the "0" above, which means no
    // terrain type.
    Row("PS.DB", {{"ID", 42}, {"VAZBA", 30}, {"PSK", "3"}, {"TER_TYP", "01"}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    TPorostniSkupina* g = Group(odd.get(), 1);
    // The stored area (the Plocha property reads it rounded to hundredths).
    EXPECT_EQ(QString::number(g->m_cPlosny.FPlocha, 'g', 15), QStringLiteral("2.123456"));
    EXPECT_EQ(Prop(g, "Plocha"), QStringLiteral("2.12"));
    EXPECT_EQ(Prop(g, "Plocha0"), QStringLiteral("1"));
    EXPECT_EQ(Prop(g, "TER_TYP"), QString());
    EXPECT_EQ(Prop(Group(odd.get(), 2), "TER_TYP"), QStringLiteral("01"));
    EXPECT_EQ(Prop(g, "MAJ_KODtransf"), QStringLiteral("7"));
    EXPECT_EQ(Prop(g, "LLES_URAD"), QStringLiteral("201234"));
    EXPECT_EQ(Prop(g, "LES_URAD"), QStringLiteral("1234"));
    EXPECT_EQ(Prop(g, "LVS"), QStringLiteral("7"));
    EXPECT_EQ(g->Puvodni_oznaceni(), QStringLiteral("2"));
    EXPECT_EQ(g->RId(), 41);
    EXPECT_EQ(g->Vazba(), 30);
}
