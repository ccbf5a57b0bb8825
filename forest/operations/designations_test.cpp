/*
 * Tests the compartment repairs in two ways. The first group builds small compartments in memory,
 * runs one repair and compares designations, codes, marks and the messages shown to the user. The
 * second group saves a sample unit, reopens it from its folder and checks that removed rows and
 * replaced categories stay gone, once with SQLite and once with Paradox data. Imported values are
 * written straight into the text columns, because the setters would normalise them before the
 * repair could.
 */
#include "forest/operations/designations.h"

#include "forest/operations/optable.h"
#include "forest/operations/recompute_test.h"
#include "forest/unit/unitfixture_test.h"

#include <cmath>

namespace {

using DesignationTest = SmallCompartmentTest;

// The species codes in row order and untrimmed, so expected values need their trailing blank ("SM
// ").
QStringList Codes(TEtaz* e)
{
    QStringList out;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i) out << e->DrevinaMN()->At(i)->DR_ZKR();
    return out;
}

QStringList AfforestationCodes(TEtaz* e)
{
    QStringList out;
    for (int i = 0; i < e->ZalesneniMN()->Count(); ++i)
        out << e->ZalesneniMN()->At(i)->Texts().Get(TZalesneni_FZAL_DR);
    return out;
}

TEST_F(DesignationTest, LeadingZerosOfGroupsAndStoreys)
{
    struct Case {
        const char* psk;
        const char* wantPsk;
        const char* etaz;
        const char* wantEtaz;
    };
    // The second case shows the difference between the levels: a group keeps the zero inside
    // "3a/04", whereas a storey "04" loses its own. The third has no zero and shows the padding
    // alone.
    const Case cases[] = {
        {"01", " 1 ", "01", " 1 "},
        {"3a/04", " 3a/04 ", "04", " 4 "},
        {"2", " 2 ", "2b", " 2b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.psk);
        // A stand for each case, so that the groups cannot clash over a designation. The stands of
        // earlier cases stay in the compartment and are repaired again on each pass.
        TPorost* p = AddStand(U8("x") + U8(c.psk));
        auto* g = new TPorostniSkupina();
        p->PorostniSkupinaMN()->AddElement(g);
        g->Texts().Set(TPorostniSkupina_FPSK, U8(c.psk));  // as imported
        TEtaz* e = Storey(g, "1", 10, 10, 1.0);
        e->Texts().Set(TEtaz_FETAZ, U8(c.etaz));
        UberNulyVPSK(o);
        EXPECT_EQ(g->PSK(), U8(c.wantPsk));
        EXPECT_EQ(e->ETAZ(), U8(c.wantEtaz));
    }
    // No setter refused a designation, not even when the earlier stands were repaired again.
    EXPECT_TRUE(Messages().isEmpty());
}

// The group's designation is rebuilt from its storeys, greatest first; a
// designation another group of the stand already has is refused by the
// setter, reported, and the group keeps its designation.
TEST_F(DesignationTest, GroupDesignationFromItsStoreysAndARefusalIsKept)
{
    TPorostniSkupina* g = Group("7", 1.0);
    // The lower storey is added first, so the expected " 5b/ 2a" shows sorting and not just the
    // order of the rows.
    TEtaz* a = Storey(g, "02a", 20, 10, 0.5);
    TEtaz* b = Storey(g, "5b", 50, 10, 0.5);
    // Designations have to be unique within a stand only, so g in the first stand can take " 5b/
    // 2a" although a group here holds it.
    TPorost* other = AddStand(U8("b"));
    TPorostniSkupina* taken = Group("9", 1.0, other);
    Storey(taken, "2a", 20, 10, 0.5);
    Storey(taken, "5b", 50, 10, 0.5);
    // Each of these two groups holds the designation the other one needs, so both are refused
    // whichever is visited first; the order decides just which message comes first.
    TPorostniSkupina* blocker = Group("5b/2a", 1.0, other);
    Storey(blocker, "9", 90, 10, 1.0);

    Uber0vOznPSK(o);

    EXPECT_EQ(a->ETAZ(), U8(" 2a"));
    EXPECT_EQ(b->ETAZ(), U8(" 5b"));
    EXPECT_EQ(g->PSK(), U8(" 5b/ 2a"));
    EXPECT_EQ(g->GetName(), other->PorostniSkupinaMN()->PredponaName() + U8("  5b/ 2a"));
    // The group of the other stand could not take " 5b/ 2a" while the
    // blocker held it: it kept "9", and the user was told; then the blocker
    // could not take " 9 ".
    EXPECT_EQ(taken->PSK(), U8(" 9 "));
    EXPECT_EQ(blocker->PSK(), U8(" 5b/ 2a"));
    ASSERT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages()[0],
        U8("Porostní skupina \" 5b/ 2a\" už existuje. Stávající skupina nebude přejmenována."));
}

TEST_F(DesignationTest, ImportedSpeciesAndDesignationsCleanedPlaceholdersRemoved)
{
    // A second part with its own stand, to show that the repair reaches past the part the fixture
    // supplies.
    auto* second = new TDilec();
    o.DilecMN()->AddElement(second);
    second->SetDIL(U8("7"));
    auto* p2 = new TPorost();
    second->PorostMN()->AddElement(p2);
    p2->SetPOR(U8("B"));
    TPorostniSkupina* g = Group("1", 1.0);
    TEtaz* e = Storey(g, "1", 40, 10, 1.0);
    Species(e, "000", 10);
    Species(e, "BOR", 50);
    Species(e, "???", 10);
    Species(e, "000", 10);
    Species(e, "SM", 20);
    // The last argument, the area, decides: 0.0009 lies below the limit, NaN is no number, and
    // exactly 0.001 stays even with a share of 0.
    Afforestation(e, "BOR", 50, 0.2);
    Afforestation(e, "DB", 30, 0.0009);
    Afforestation(e, "BK", 20, std::nan(""));
    Afforestation(e, "JD", 0, 0.001);

    OpravDrevinyAOznaceni(o);

    EXPECT_EQ(part->DIL(), U8("A"));
    EXPECT_EQ(second->DIL(), U8("A"));
    EXPECT_EQ(p2->POR(), U8("b"));
    EXPECT_EQ(Codes(e), (QStringList {U8("BO "), U8("SM ")}));
    EXPECT_EQ(AfforestationCodes(e), (QStringList {U8("BO "), U8("JD ")}));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DesignationTest, CodePage852LettersAndEqualSigns)
{
    stand->SetPOR(U8("A"));
    // "A1" decodes to í and "E7" to š; "D8" in the group's text below gives ě.
    stand->Texts().Set(TPorost_FPOR_TEXT, U8("lesA1k E7ikmE1"));
    TPorostniSkupina* g = Group("1=", 1.0);
    g->Texts().Set(TPorostniSkupina_FPSK_TEXT, U8("skupinaD8"));
    OpravTextyZKodu852(o);
    EXPECT_EQ(stand->POR(), U8("a"));
    // "E1" is no Czech letter of the list: left alone.
    EXPECT_EQ(stand->Texts().Get(TPorost_FPOR_TEXT), U8("lesík šikmE1"));
    EXPECT_EQ(g->Texts().Get(TPorostniSkupina_FPSK_TEXT), U8("skupinaě"));

    // Equal signs at both ends, written past the setter as an import would leave them.
    g->Texts().Set(TPorostniSkupina_FPSK, U8("=2="));
    g->Texts().Set(TPorostniSkupina_FPSK_TEXT, U8("a=b"));
    stand->Texts().Set(TPorost_FPOR_TEXT, U8("x = y"));
    TEtaz* e = Storey(g, "1", 10, 10, 1.0);
    e->Texts().Set(TEtaz_FETAZ, U8("3="));
    OdstranRovnitka(o);
    EXPECT_EQ(g->PSK(), U8(" 2 "));
    EXPECT_EQ(g->Texts().Get(TPorostniSkupina_FPSK_TEXT), U8("ab"));
    // Only the sign goes; the blanks on both sides of it remain.
    EXPECT_EQ(stand->Texts().Get(TPorost_FPOR_TEXT), U8("x  y"));
    EXPECT_EQ(e->ETAZ(), U8(" 3 "));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DesignationTest, TabletSurveyPreparedForChecking)
{
    // Starts from two categories, so the single "10" expected later means that both were replaced.
    stand->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(U8("32a/21"));
    TPorostniSkupina* g = Group("1", 3.0);
    TEtaz* e = Storey(g, "1", 40, 8, 2.5);
    // A thinning count without area is to be filled with 1 ha, whereas the cleaning below brings
    // its own 0.4 ha, which must survive.
    e->m_c.FTV_POC = 2;
    e->m_c.FPRO_POC = 1;
    e->m_c.FPRO_P = 0.4;
    // Marked as entered beforehand, so the test sees the mark being taken off and not merely
    // missing.
    SetBarva(e, U8("ETAZ_PS"), clAqua);
    TDrevina* d = Species(e, "SM", 60, 20, 22);
    d->m_c.FZAS_TAB_HA2 = 305;
    // A storey without counts, whose thinning area has to stay 0.
    TEtaz* none = Storey(g, "2", 10, 0, 0.5);

    UpravZTabletu(o);

    EXPECT_EQ(GetBarva(&o, U8("ODD")), clAqua);
    EXPECT_EQ(GetBarva(part, U8("DIL")), clAqua);
    EXPECT_EQ(GetBarva(stand, U8("POR")), clAqua);
    EXPECT_EQ(stand->Kategorie1Mn()->KategorieVcetnePrekryvu(), U8("10"));
    EXPECT_DOUBLE_EQ(e->m_c.FETAZ_PS, 1.0);
    EXPECT_EQ(GetBarva(e, U8("ETAZ_PS")), clInfoBk);
    EXPECT_EQ(GetBarva(e, U8("VEK")), clAqua);
    EXPECT_EQ(GetBarva(e, U8("ZAKM")), clAqua);
    EXPECT_DOUBLE_EQ(e->m_c.FTV_P, 1.0);   // a count without area
    EXPECT_DOUBLE_EQ(e->m_c.FPRO_P, 0.4);  // an area given: kept
    EXPECT_DOUBLE_EQ(none->m_c.FTV_P, 0.0);
    for (const char* m : {"DR_ZKR", "ZAST", "VYSKA", "TLOUSTKA"}) EXPECT_EQ(GetBarva(d, U8(m)), clAqua) << m;
    EXPECT_EQ(d->m_c.FDR_ZAS_HA2, 146);  // 305 × 0.6 × 0.8 = 146.4
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DesignationTest, EveryOperationIsInTheTable)
{
    for (const char* name : {"UberNulyVPSK", "Uber0vOznPSK", "OpravDrevinyAOznaceni", "OpravTextyZKodu852",
             "OdstranRovnitka", "UpravZTabletu"}) {
        // Looked up by name, as a caller of the table would do it, so a changed name or a
        // forgotten entry fails here.
        const TOperation* op = FindOperation(U8(name));
        ASSERT_TRUE(op) << name;
        EXPECT_TRUE(op->params.empty());
        EXPECT_EQ(op->kind, TOperationKind::Edit);
    }
}

// ---- saved and read back through a unit ----------------------------------------------------

// The first storey of the compartment with species and afforestation.
TEtaz* StoreyWithAfforestation(TOddeleni* c)
{
    // Setting found ends all four loops, as each of them tests it.
    TEtaz* found = nullptr;
    for (int i = 0; i < c->DilecMN()->Count() && !found; ++i)
        for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count() && !found; ++j) {
            TPorost* p = c->DilecMN()->At(i)->PorostMN()->At(j);
            for (int k = 0; k < p->PorostniSkupinaMN()->Count() && !found; ++k) {
                TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                for (int l = 0; l < g->EtazMN()->Count() && !found; ++l) {
                    TEtaz* e = g->EtazMN()->At(l);
                    // At least two rows of each kind, so that the last can be spoilt and removed
                    // while another remains.
                    if (e->DrevinaMN()->Count() >= 2 && e->ZalesneniMN()->Count() >= 2) found = e;
                }
            }
        }
    return found;
}

// Every stand's categories as text, and the number of category rows.
QStringList Categories(TOddeleni* c, int& rows)
{
    QStringList out;
    rows = 0;
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count(); ++j) {
            TKategorie1MN* set = c->DilecMN()->At(i)->PorostMN()->At(j)->Kategorie1Mn();
            rows += set->Count();
            out << set->KategorieVcetnePrekryvu();
        }
    return out;
}

// RoundTrip leaves the row counts it read back in the two members, which the tests compare with
// counts taken from the database.
class DesignationSaveTest : public SampleUnitTest {
protected:
    // Makes one species of the first compartment a placeholder and one
    // afforestation row empty, saves; then cleans the compartment as an
    // imported one and prepares it as a tablet survey, saves, and reads it
    // back: the placeholder and the empty row are gone, every stand has
    // the one category "10", nothing is read twice.
    void RoundTrip(const QString& folder)
    {
        // Declared outside the blocks because they carry the expected numbers from one opening of
        // the unit to the next. Each block closes its unit at the brace, so the following one
        // reads what was really stored.
        int speciesBefore = 0;
        int afforestationBefore = 0;
        int stands = 0;
        {
            auto u = Open(folder);
            TOddeleni* c = u->LHC()->Oddeleni();
            TEtaz* e = StoreyWithAfforestation(c);
            ASSERT_TRUE(e);
            speciesBefore = e->DrevinaMN()->Count();
            afforestationBefore = e->ZalesneniMN()->Count();
            // The last row is spoilt, so the rows before it keep their positions and the same
            // index finds it after reopening.
            e->DrevinaMN()->At(speciesBefore - 1)->SetDR_ZKR(U8("000"));
            e->ZalesneniMN()->At(afforestationBefore - 1)->m_c.FZAL_P = 0;
            // Flagged as edited by hand before each of the two saves.
            c->NastavBylEditovan();
            ASSERT_TRUE(u->UlozZnovuOddeleni(c));
        }
        {
            auto u = Open(folder);
            TOddeleni* c = u->LHC()->Oddeleni();
            TEtaz* e = StoreyWithAfforestation(c);
            ASSERT_TRUE(e);
            // Makes sure the placeholder reached storage; otherwise its absence at the end would
            // prove nothing.
            ASSERT_EQ(e->DrevinaMN()->At(speciesBefore - 1)->DR_ZKR(), U8("000"));
            int rows = 0;
            const QStringList before = Categories(c, rows);
            stands = before.size();
            // The sample must contain some category other than "10", or the replacement could not
            // be seen.
            ASSERT_TRUE(before.contains(U8("32F")));
            OpravDrevinyAOznaceni(*c);
            UpravZTabletu(*c);
            c->NastavBylEditovan();
            ASSERT_TRUE(u->UlozZnovuOddeleni(c));
        }
        auto u = Open(folder);
        TOddeleni* c = u->LHC()->Oddeleni();
        int species = 0;
        int afforestation = 0;
        // Counts over the whole compartment and not just the changed storey, so a row lost or read
        // twice elsewhere shows up as well.
        for (int i = 0; i < c->DilecMN()->Count(); ++i)
            for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count(); ++j) {
                TPorost* p = c->DilecMN()->At(i)->PorostMN()->At(j);
                for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                    TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                    for (int l = 0; l < g->EtazMN()->Count(); ++l) {
                        TEtaz* e = g->EtazMN()->At(l);
                        for (const QString& code : Codes(e)) EXPECT_NE(code.trimmed(), U8("000"));
                        species += e->DrevinaMN()->Count();
                        afforestation += e->ZalesneniMN()->Count();
                    }
                }
            }
        TEtaz* e = StoreyWithAfforestation(c);
        // With only two afforestation rows at the start, the storey no longer qualifies after the
        // removal and the search would return another storey or none, so it is compared only when
        // two or more are left.
        if (afforestationBefore - 1 >= 2) {
            ASSERT_TRUE(e);
            EXPECT_EQ(e->DrevinaMN()->Count(), speciesBefore - 1);
            EXPECT_EQ(e->ZalesneniMN()->Count(), afforestationBefore - 1);
        }
        int rows = 0;
        QStringList tens;
        for (int i = 0; i < stands; ++i) tens << U8("10");
        EXPECT_EQ(Categories(c, rows), tens);
        // One row per stand: no old category row was left beside the new one.
        EXPECT_EQ(rows, stands);
        m_species = species;
        m_afforestation = afforestation;
        EXPECT_EQ(Messages(), 0);
    }
    int m_species = 0;
    int m_afforestation = 0;
};

TEST_F(DesignationSaveTest, RemovedRecordsAndReplacedCategoriesStayRemovedInSqlite)
{
    const QString plan = LitePlan();
    // The smallest number is taken to be the compartment that RoundTrip changes, the first one of
    // the unit.
    const QString odd = Sqlite3(plan, U8("select min(ODD) from Oddeleni")).value(0);
    // Runs the query anew on each call, so the same lambda serves before and after the round trip.
    auto count = [&](const char* table) {
        return Sqlite3(plan, U8("select count(*) from %1 where ODD = %2").arg(U8(table), odd))
            .value(0)
            .toInt();
    };
    const int speciesRows = count("drevina");
    const int afforestationRows = count("zalesneni");
    RoundTrip(LiteData());
    // Exactly one row fewer: the spoilt one is gone and no other was taken with it.
    EXPECT_EQ(count("drevina"), speciesRows - 1);
    EXPECT_EQ(count("zalesneni"), afforestationRows - 1);
    EXPECT_EQ(m_species, speciesRows - 1);
    EXPECT_EQ(m_afforestation, afforestationRows - 1);
    EXPECT_EQ(Sqlite3(plan, U8("select count(*) from drevina where trim(DR_ZKR) = '000'")).value(0), U8("0"));
    EXPECT_EQ(Sqlite3(plan, U8("select distinct KTG_STR from prekryv where ODD = %1").arg(odd)),
        QStringList {U8("10")});
    // As many category rows as stands, counted in the database itself.
    EXPECT_EQ(count("prekryv"), count("porost"));
}

TEST_F(DesignationSaveTest, RemovedRecordsAndReplacedCategoriesStayRemovedInParadox)
{
    const QString plan = LitePlan();
    const QString odd = Sqlite3(plan, U8("select min(ODD) from Oddeleni")).value(0);
    // The expected count comes from the SQLite plan, so the test relies on both samples holding
    // the same species rows for this compartment. The round trip itself works on a copy of the
    // Paradox data.
    const int speciesRows
        = Sqlite3(plan, U8("select count(*) from drevina where ODD = %1").arg(odd)).value(0).toInt();
    RoundTrip(CopyP98(U8("P")));
    EXPECT_EQ(m_species, speciesRows - 1);
}

}  // namespace
