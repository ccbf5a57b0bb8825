// The columns of the stand group and below it, of the stand's other parcels
// and of the unit's header: every entry names a real property of its
// record, the query catalogue's names of these levels read on the sample
// unit, guarded columns read their defaults and make nothing, and the
// computed columns (damage sums, colour codes, designation) compute.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flatcolumns.h"
#include "forest/flat/flattree_test.h"

#include "forest/records/colourmarks.h"
#include "forest/records/recordbook.h"
#include "forest/unit/unitfixture_test.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using L = TFlatLevel;
constexpr auto I = TColTyp::Int;
constexpr auto D = TColTyp::Dbl;
constexpr auto B = TColTyp::Bool;
constexpr auto S = TColTyp::Text;

const TClassInfo* RecordClass(TFlatLevel level)
{
    switch (level) {
    case L::Unit:
        return &TLHC::StaticClass();
    case L::StandGroup:
        return &TPorostniSkupina::StaticClass();
    case L::Storey:
        return &TEtaz::StaticClass();
    case L::Species:
        return &TDrevina::StaticClass();
    case L::Damage:
        return &TPoskozeni::StaticClass();
    case L::Afforestation:
        return &TZalesneni::StaticClass();
    case L::EvidenceRow:
        return &TRadekLHEvidence::StaticClass();
    case L::NonForest:
        return &TBezlesi::StaticClass();
    case L::OtherLand:
        return &TJinyPozemek::StaticClass();
    case L::OtherArea:
        return &TOstatni::StaticClass();
    default:
        return nullptr;
    }
}

TTypeKind KindOfColumnType(TColTyp typ)
{
    switch (typ) {
    case TColTyp::Int:
        return tkInteger;
    case TColTyp::Dbl:
        return tkFloat;
    case TColTyp::Bool:
        return tkEnumeration;
    case TColTyp::Text:
        break;
    }
    return tkUString;
}

// Every entry forwards to (or, with a routine, looks at) a property that
// its level's record really publishes, of the entry's type, readable and
// writable as the entry needs; no name stands twice.
TEST(GroupColumnTable, EveryEntryNamesAPropertyOfItsRecord)
{
    std::set<QString> names;
    for (const TFlatColumn& col : FlatColumnsOfStandGroup()) {
        SCOPED_TRACE(col.name);
        EXPECT_TRUE(names.insert(UpperAscii(QLatin1String(col.name))).second) << "stands twice";
        const TClassInfo* cls = RecordClass(col.level);
        if (!cls) {
            EXPECT_NE(col.read, nullptr) << "a column of no record needs its own read";
            continue;
        }
        const bool ownField = col.field != nullptr;
        if (col.read && !ownField) continue;  // computed from the record as a whole
        const TPropInfo* p = cls->Prop(QLatin1String(ownField ? col.field : col.name));
        ASSERT_NE(p, nullptr) << qPrintable(cls->name) << " has no " << (ownField ? col.field : col.name);
        if (!col.read) {
            EXPECT_EQ(p->kind, KindOfColumnType(col.typ));
            if (col.access & kFlatRead) {
                EXPECT_TRUE(p->CanRead());
            }
        }
        if ((col.access & kFlatWrite) && !col.write) {
            EXPECT_TRUE(p->CanWrite());
        }
    }
}

// Without a record, a column of a creating level reads what an empty record
// of its level reads: so a query sees the same values as where the record
// exists but is empty. The guarded columns read their own defaults, and a
// few values depend on the records around the empty one or on the unit's
// code lists (the cadastral names).
TEST(GroupColumnTable, DefaultsAreTheValuesOfAnEmptyRecord)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    const std::set<QString> contextual {QStringLiteral("Kraj"), QStringLiteral("TAG_NPN"),
        QStringLiteral("MZDzeZales"), QStringLiteral("MusiBytMZD"), QStringLiteral("IEtaze"),
        QStringLiteral("MAJ_KOD_JP"), QStringLiteral("KU_NAZ"), QStringLiteral("KU_NAZ_JP"),
        QStringLiteral("KU_NAZ_BZL")};
    for (const TFlatColumn& col : FlatColumnsOfStandGroup()) {
        const TClassInfo* cls = RecordClass(col.level);
        if (!cls || col.read || !(col.access & kFlatRead) || col.lookup == TFlatLookup::NonCreating
            || col.level == L::Unit || contextual.count(QLatin1String(col.name)))
            continue;
        SCOPED_TRACE(col.name);
        std::unique_ptr<TElement> empty(cls->create());
        const auto text = [](const TPropValue& v) {
            return PropValueString(TLHCPrezCele::ToColumnType(TColTyp::Text, v));
        };
        EXPECT_EQ(text(TLHCPrezCele::MissingValue(col)), text(TLHCPrezCele::ReadField(empty.get(), col)));
    }
}

// ---- the query catalogue's names of these levels, on the sample unit ----------------

struct CatalogueName {
    const char* name;
    TColTyp typ;
};

// In the catalogue's order. DRUH_POZ, listed at the other land and the other
// area too, is the stand's column and is held to the catalogue with it.
const CatalogueName kCatalogue[] = {
    // PorostniSkupina
    {"PSK", S},
    {"PSK_XML", S},
    {"LT", S},
    {"SLT", S},
    {"PLT", S},
    {"LVS", I},
    {"PRIB_VZD", I},
    {"CIL_HS", I},
    {"CHS", S},
    {"HOSP_TVAR", S},
    {"TER_TYP", S},
    {"TER_TYP_Nazev", S},
    {"Terenni_skupina", S},
    {"HOSP_ZP", I},
    {"HOSP_ZP_Nazev", S},
    {"PSK_P", D},
    {"PSK_P0", D},
    {"PSK_V", D},
    {"DAN", S},
    {"DAN_Nazev", S},
    {"PSK_TEXT", S},
    {"TxtNepis", S},
    {"TypManag", S},
    {"StareOzn", S},
    {"KAT_PAR_KOD", I},
    {"SKUPPARC", S},
    {"LES_URAD", I},
    {"KU_KOD", I},
    {"LES_URAD_Nazev", S},
    {"KU_NAZ", S},
    {"EVL_KOD", S},
    {"PO_KOD", I},
    {"CHKO_KOD", I},
    {"CHKO_Z_KOD", I},
    {"NP_KOD", I},
    {"NP_Z_KOD1", I},
    {"NP_Z_KOD_2020", S},
    {"NPP_KOD", S},
    {"NPR_KOD", S},
    {"PP_KOD", I},
    {"PR_KOD", I},
    {"SCHU_KOD", I},
    {"STR_VRS", S},
    {"ST_PR", S},
    {"SP_MNG", S},
    {"NPN_Z_CIS", S},
    {"DIL_PLO", S},
    // Etaz
    {"ETAZ", S},
    {"HS", S},
    {"ETAZ_PP", D},
    {"ETAZ_PS", D},
    {"OBMYTI", I},
    {"OBN_DOBA", I},
    {"POC_OBNOVY", I},
    {"PROC_HS", I},
    {"VEK", I},
    {"ZAKM", I},
    {"M_Z_ZASOBY", I},
    {"KVAL_HS", I},
    {"Rok_zjisteni_zasoby", I},
    {"MZD", I},
    {"MZD_XML", S},
    {"HOSP_TV", S},
    {"PRO_P", D},
    {"PRO_NAL", S},
    {"PRO_POC", I},
    {"TV_P", D},
    {"TV_NAL", S},
    {"TV_POC", I},
    {"TO_P", D},
    {"TO_NAL", S},
    {"TO_DUVOD", S},
    {"TO_ZPUSOB", S},
    {"EKOL_HOD", S},
    {"ODVOZ_TEZ", S},
    {"TVYB_P", D},
    {"TVYB_NAL", S},
    {"ProcentoTODleObmObn", I},
    {"MZDDleHS", I},
    {"ZP_TEZ_ST", I},
    {"TER_TYP_ST", I},
    {"NALEH_ST", I},
    {"ZAL_DRUH", S},
    {"ZAL_P_ETAZ", D},
    {"ZastoupeniDrevin", I},
    {"ZastoupeniDrevinZal", I},
    {"Etaz_ZAS_CELK", I},
    {"Etaz_ZAS_HA", I},
    {"Etaz_OBJ_SOUS", I},
    {"EtazN_ObjemHaTV", I},
    {"Etaz_TV", I},
    {"Etaz_TO", I},
    {"VekovyStupen", I},
    {"DruhVykonu", I},
    {"TAG_NPN", S},
    // Evidence
    {"CisloDokladu", I},
    {"DruhUkonu", S},
    {"DruhPohybu", I},
    {"Vykon", I},
    {"PodVykon", I},
    {"Rok_EV", I},
    {"Mesic_EV", I},
    {"Drevina_EV", S},
    {"Plocha_EV", D},
    {"Mnozstvi_EV", D},
    {"Poznamka_EV", S},
    {"PrirustekHoliny", I},
    {"Kod_EV", I},
    {"NazevCinnosti", S},
    {"Srafa_EV", S},
    {"JeMZD_EV", S},
    // Drevina
    {"DR_ZKR", S},
    {"DR_KOD", I},
    {"ZAST", I},
    {"TLOUSTKA", I},
    {"VYSKA", I},
    {"BON_A", I},
    {"ZAS_TAB_HA", I},
    {"DR_ZAS_HA", I},
    {"DR_ZAS_CEL", I},
    {"POCET_KMENU", I},
    {"VYCETNI_ZAKLADNA", D},
    {"GEN_KLAS", S},
    {"VYB_STRInt", I},
    {"DR_PUVOD", S},
    {"DR_PUVOD_nazev", S},
    {"HMOT", D},
    {"IMISE", S},
    {"PROC_SOUS", I},
    {"OBJ_SOUS", I},
    {"DR_KVAL", S},
    {"BON_R", I},
    {"BON_RVyhl", I},
    {"DR_CBP", I},
    {"PLOCHA_DREVINY", D},
    {"POC_JEHL", I},
    {"N_ProcentoTV", I},
    {"N_ObjemHaTV", I},
    {"DR_TV", I},
    {"DR_TO", I},
    {"DR_TVYB", I},
    {"Jehlicnaty", B},
    {"RedukovanaPlochaDrDleZasoby", D},
    // Zalesneni
    {"Jehlicnaty_ZAL", B},
    {"ZAL_DRUH", S},
    {"ZAL_P_DREV", D},
    {"ZAL_DR", S},
    {"ZAL_DR_P", I},
    // Poskozeni
    {"POSKOZ_D", I},
    {"POSKOZ_R", I},
    {"POSKOZ_ST", I},
    {"POSKOZ_R10", I},
    // Bezlesi
    {"BZL", I},
    {"BZL_P0", D},
    {"BZL_P", D},
    {"BZL_V", D},
    {"BZL_VYUZ", S},
    {"BZL_DRUH", S},
    {"KAT_PAR_KOD", I},
    {"SKUPPARC", S},
    {"LES_URAD", I},
    {"KU_KOD", I},
    {"LES_URAD_Nazev", S},
    {"KU_NAZ", S},
    {"LT_BZL", S},
    {"SLT_BZL", S},
    {"PLT_BZL", S},
    {"LVS_BZL", I},
    {"EVL_KODBzl", S},
    {"PO_KODBzl", I},
    {"CHKO_KODBzl", I},
    {"CHKO_Z_KODBzl", I},
    {"NP_KODBzl", I},
    {"NP_Z_KOD1Bzl", I},
    {"NP_Z_KOD_2020Bzl", S},
    {"NPP_KODBzl", S},
    {"NPR_KODBzl", S},
    {"PP_KODBzl", I},
    {"PR_KODBzl", I},
    {"SCHU_KODBzl", I},
    // JinyPozemek
    {"JP", I},
    {"JP_PUPFL", S},
    {"JP_P0", D},
    {"JP_P", D},
    {"JP_V", D},
    {"JP_VYUZ", S},
    {"JP_DRUH", S},
    {"KAT_PAR_KOD", I},
    {"SKUPPARC", S},
    {"LES_URAD", I},
    {"KU_KOD", I},
    {"LES_URAD_Nazev", S},
    {"KU_NAZ", S},
    {"EVL_KODJP", S},
    {"PO_KODJP", I},
    {"CHKO_KODJP", I},
    {"CHKO_Z_KODJP", I},
    {"NP_KODJP", I},
    {"NP_Z_KOD1JP", I},
    {"NP_Z_KOD_2020JP", S},
    {"NPP_KODJP", S},
    {"NPR_KODJP", S},
    {"PP_KODJP", I},
    {"PR_KODJP", I},
    {"SCHU_KODJP", I},
    {"LVS_JP", I},
    {"LT_JP", S},
    {"SLT_JP", S},
    {"PLT_JP", S},
    // OSTATNI
    {"OP", I},
    {"OP_P0", S},
    {"OP_P", S},
    {"OP_V", S},
    {"OP_VYUZ", S},
    {"OP_DRUH", S},
    {"KAT_PAR_KOD", I},
    {"SKUPPARC", S},
    {"LES_URAD", I},
    {"KU_KOD", I},
    {"LES_URAD_Nazev", S},
    {"KU_NAZ", S},
    {"EVL_KODOP", S},
    {"PO_KODOP", I},
    {"CHKO_KODOP", I},
    {"CHKO_Z_KODOP", I},
    {"NP_KODOP", I},
    {"NP_Z_KOD1OP", I},
    {"NP_Z_KOD_2020OP", S},
    {"NPP_KODOP", S},
    {"NPR_KODOP", S},
    {"PP_KODOP", I},
    {"PR_KODOP", I},
    {"SCHU_KODOP", I},
    // Oddeleni (the unit's header)
    {"LHC_KOD", I},
    {"LHC_NAZ", S},
    {"LHP_OD", S},
    {"LHP_DO", S},
    {"LHO_OD", S},
    {"LHO_DO", S},
};

class GroupColumnsOnSample : public SampleUnitTest { };

// Every catalogue name of these levels is a column of the accessor of the
// catalogue's type, and reads on a stand group of the sample unit (with
// storeys and species) without a message and without making a record.
TEST_F(GroupColumnsOnSample, CatalogueNamesReadOnAStandGroup)
{
    RegisterScriptLineClasses();
    RegisterForestFlatClasses();
    auto unit = Open(LiteData());
    TLHC* lhc = unit->LHC();
    ASSERT_NE(lhc, nullptr);
    // The first compartment's first stand group with a storey that has
    // species, made current.
    TEtaz* storey = nullptr;
    {
        TOddeleni* odd = lhc->Oddeleni();
        for (int d = 0; odd && d < odd->DilecMN()->Count() && !storey; ++d) {
            TDilec* dil = odd->DilecMN()->At(d);
            for (int p = 0; p < dil->PorostMN()->Count() && !storey; ++p) {
                TPorost* por = dil->PorostMN()->At(p);
                for (int g = 0; g < por->PorostniSkupinaMN()->Count() && !storey; ++g) {
                    TPorostniSkupina* psk = por->PorostniSkupinaMN()->At(g);
                    for (int e = 0; e < psk->EtazMN()->Count() && !storey; ++e)
                        if (psk->EtazMN()->At(e)->DrevinaMN()->Count() > 0) {
                            storey = psk->EtazMN()->At(e);
                            odd->DilecMN()->SetAktualniPrvek(dil);
                            dil->PorostMN()->SetAktualniPrvek(por);
                            por->PorostniSkupinaMN()->SetAktualniPrvek(psk);
                            psk->EtazMN()->SetAktualniPrvek(storey);
                            storey->DrevinaMN()->SetAktualniPrvek(storey->DrevinaMN()->At(0));
                        }
                }
            }
        }
    }
    ASSERT_NE(storey, nullptr) << "the sample unit has no storey with species";

    TLHCPrezCele acc;
    acc.SetLHCpc(lhc);
    const int elements = lhc->WholeCount();
    const int messages = Messages();
    const TClassInfo& cls = acc.ClassType();
    for (const CatalogueName& c : kCatalogue) {
        SCOPED_TRACE(c.name);
        const TPropInfo* p = cls.Prop(QLatin1String(c.name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, KindOfColumnType(c.typ));
        EXPECT_TRUE(p->CanRead());
        EXPECT_NO_THROW(acc.GetPropertyStringByName(QLatin1String(c.name)));
    }
    EXPECT_EQ(Messages(), messages);
    EXPECT_EQ(lhc->WholeCount(), elements);
    // The reads see the records made current.
    EXPECT_EQ(acc.GetPropertyStringByName(QStringLiteral("ETAZ")),
        storey->GetPropertyStringByName(QStringLiteral("ETAZ")));
    EXPECT_EQ(acc.GetPropertyStringByName(QStringLiteral("DR_ZKR")),
        storey->DrevinaMN()->At(0)->GetPropertyStringByName(QStringLiteral("DR_ZKR")));
    EXPECT_EQ(
        acc.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), QString::fromLatin1(DX_SAMPLE_UNIT).toInt());
}

// ---- a small tree in memory ----------------------------------------------------------

// A seed-stand set as a report attaches it: the species of its stands.
class TSeedStandsStub : public TOwnerElement {
    KAVRA_CLASS(TSeedStandsStub, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TSeedStandsStub>& b)
    {
        b.readOnly("ZkrUznanychDrevin", [](TSeedStandsStub* s) { return s->species; });
    }
    QString species;
};

class GroupColumns : public FlatTreeTest {
protected:
    QString Read(const char* name) { return acc->GetPropertyStringByName(QLatin1String(name)); }
    qint32 ReadInt(const char* name) { return acc->GetPropertyLongIntByName(QLatin1String(name)); }
    void Write(const char* name, const QString& v) { acc->SetPropertyStringByName(QLatin1String(name), v); }

    // A stand group "1" with a storey "1" and no species.
    TEtaz* MakeStorey()
    {
        TPorostniSkupina* g = lhc->PorostniSkupinaVzdy();
        g->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        TEtaz* e = lhc->EtazVzdy();
        e->SetPropertyStringByName(QStringLiteral("ETAZ"), QStringLiteral("1"));
        return e;
    }
    // A species of the storey with its share, made current.
    TDrevina* AddSpecies(TEtaz* storey, const QString& code, int share)
    {
        storey->DrevinaMN()->SetNovyPrvek(code);
        TDrevina* s = storey->DrevinaMN()->At(storey->DrevinaMN()->Count() - 1);
        s->SetPropertyLongIntByName(QStringLiteral("ZAST"), share);
        return s;
    }
    TPoskozeni* AddDamage(TDrevina* species, int code, int degree)
    {
        TPoskozeniMN* set = species->PoskozeniMN();
        set->SetNovyPrvek(QString::number(set->Count() + 1));
        TPoskozeni* d = set->At(set->Count() - 1);
        d->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), code);
        d->SetPropertyLongIntByName(QStringLiteral("POSKOZ_R"), degree);
        return d;
    }
};

// Columns of guarded levels read their default and make nothing: species,
// damage and afforestation columns on a storey without them, ZAL_DRUH with
// no storey at all; the other parcels' columns without those parcels.
TEST_F(GroupColumns, ReadsWithoutTheRecordGiveTheDefaultAndMakeNothing)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // ZAL_DRUH is guarded (empty), ZAL_DRUH_ETAZ reads an empty storey's "-".
    const Case noStorey[] = {{"ZAL_DRUH", ""}, {"ZAL_DRUH_ETAZ", "-"}, {"VEK", "0"}, {"ODVOZ_TEZ", "D"},
        {"DR_ZKR", "   "}, {"POSKOZ_R26ZaEtaz", "0"}, {"CHS", "00"}, {"PO_KODOP", "0"},
        {"NP_Z_KOD_2020OP", "0"}, {"LT_BZL", ""}, {"BZL_P_st", "  0.00"}, {"JP", "0"}, {"ZkrUznDr", "nil"}};
    int before = ElementCount();
    for (const Case& c : noStorey) EXPECT_EQ(Read(c.name), QLatin1String(c.expected)) << c.name;
    EXPECT_EQ(ElementCount(), before);
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 0);
    EXPECT_EQ(stand->OstatniMN()->Count(), 0);
    EXPECT_EQ(stand->BezlesiMN()->Count(), 0);

    TEtaz* storey = MakeStorey();
    storey->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QStringLiteral("U"));
    const Case bareStorey[] = {{"DR_ZKR", "   "}, {"ZAST", "0"}, {"VYCETNI_ZAKLADNA", "0"},
        {"Jehlicnaty", "True"}, {"POSKOZ_D", "0"}, {"POSKOZ_RZaEtaz", "0"}, {"POSKOZ_R26", "0"},
        {"POSKOZ_R26ZaEtaz", "0"}, {"Jehlicnaty_ZAL", "True"}, {"ZAL_DR", ""}, {"ZAL_P_DREV", "0"},
        {"ZAL_P_st_BAR", "-1"}, {"AlesponJednoZAL_P_st_BAR", "0"}, {"ZAL_DRUH", "U"}, {"ZAL_DRUH_ETAZ", "U"},
        {"CisloDokladu", "0"}, {"Drevina_EV", ""}};
    before = ElementCount();
    for (const Case& c : bareStorey) EXPECT_EQ(Read(c.name), QLatin1String(c.expected)) << c.name;
    EXPECT_EQ(ElementCount(), before);
    EXPECT_EQ(storey->DrevinaMN()->Count(), 0);
    EXPECT_EQ(storey->ZalesneniMN()->Count(), 0);
}

// The storey's damage sums over its species: degree times share, rounded
// halves to even; the degree of the current damage's code is given on the
// first species that carries the code only.
TEST_F(GroupColumns, DamageSumsOfTheStorey)
{
    TEtaz* storey = MakeStorey();
    TDrevina* spruce = AddSpecies(storey, QStringLiteral("SM"), 50);
    TPoskozeni* spruce26 = AddDamage(spruce, 26, 40);
    TPoskozeni* spruce17 = AddDamage(spruce, 17, 10);
    TDrevina* pine = AddSpecies(storey, QStringLiteral("BO"), 30);
    TPoskozeni* pine26 = AddDamage(pine, 26, 10);
    TDrevina* beech = AddSpecies(storey, QStringLiteral("BK"), 20);

    EXPECT_EQ(ReadInt("POSKOZ_R26ZaEtaz"), 23);     // 40 % of 50 % + 10 % of 30 %
    EXPECT_EQ(ReadInt("POSKOZ_R26_17ZaEtaz"), 28);  // and 10 % of 50 %

    struct Case {
        TDrevina* species;
        TPoskozeni* damage;
        int r26;
        int storeyDegree;
    };
    const Case cases[] = {
        {spruce, spruce26, 40, 23},  // the first species with code 26 gives the storey's sum
        {spruce, spruce17, 40, 5}, {pine, pine26, 10, 0},  // code 26 stands on the spruce before it
        {beech, nullptr, 0, 0},                            // no damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.species->GetName()));
        storey->DrevinaMN()->SetAktualniPrvek(c.species);
        if (c.damage) c.species->PoskozeniMN()->SetAktualniPrvek(c.damage);
        EXPECT_EQ(ReadInt("POSKOZ_R26"), c.r26);
        EXPECT_EQ(ReadInt("POSKOZ_RZaEtaz"), c.storeyDegree);
    }
    EXPECT_EQ(beech->PoskozeniMN()->Count(), 0);

    // Halves go to the even neighbour: 25 % of 10 % is 2.5, 35 % of 10 % 3.5.
    struct Rounding {
        int degree;
        int expected;
    };
    for (const Rounding r : {Rounding {25, 2}, Rounding {35, 4}, Rounding {44, 4}, Rounding {46, 5}}) {
        storey->DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        TDrevina* s = AddSpecies(storey, QStringLiteral("DB"), 10);
        s->PoskozeniMN()->SetAktualniPrvek(AddDamage(s, 26, r.degree));
        EXPECT_EQ(ReadInt("POSKOZ_R26ZaEtaz"), r.expected) << r.degree;
        EXPECT_EQ(ReadInt("POSKOZ_RZaEtaz"), r.expected) << r.degree;
    }
}

// The colour codes of the afforestation area's mark, of the row and of
// any row of the storey.
TEST_F(GroupColumns, AfforestationMarkCodes)
{
    TEtaz* storey = MakeStorey();
    storey->ZalesneniMN()->SetNovyPrvek(QStringLiteral("SM"));
    TZalesneni* first = storey->ZalesneniMN()->At(0);
    storey->ZalesneniMN()->SetNovyPrvek(QStringLiteral("BK"));
    TZalesneni* second = storey->ZalesneniMN()->At(1);
    EXPECT_EQ(ReadInt("ZAL_P_st_BAR"), -1);  // never marked
    {
        // While colours come from SQLite storage, no mark reads 0.
        struct SQLiteColours {
            SQLiteColours() { SetSQLiteStorage(true); }
            ~SQLiteColours() { SetSQLiteStorage(false); }
        } sqlite;
        EXPECT_EQ(ReadInt("ZAL_P_st_BAR"), 0);
    }
    VlastnostiMNCreateKdyzNejsou(first);
    VlastnostiMNCreateKdyzNejsou(second);
    EXPECT_EQ(ReadInt("ZAL_P_st_BAR"), 0);  // a new mark has the info background
    EXPECT_EQ(ReadInt("AlesponJednoZAL_P_st_BAR"), 0);

    struct Case {
        TColor colour;
        int code;
        int anyRow;
    };
    const Case cases[]
        = {{clAqua, 5, 5}, {clFuchsia, 42, 0}, {clYellow, 2, 0}, {clWhite, 1, 0}, {clInfoBk, 0, 0}};
    for (const Case& c : cases) {
        SetBarva(first, QStringLiteral("ZAL_P_st"), c.colour);
        storey->ZalesneniMN()->SetAktualniPrvek(first);
        EXPECT_EQ(ReadInt("ZAL_P_st_BAR"), c.code) << c.code;
        storey->ZalesneniMN()->SetAktualniPrvek(second);
        EXPECT_EQ(ReadInt("ZAL_P_st_BAR"), 0) << c.code;
        EXPECT_EQ(ReadInt("AlesponJednoZAL_P_st_BAR"), c.anyRow) << c.code;
    }
}

// The stand group's own columns: designation, target set as text, area
// writes, site series, note test, the shared owner-kind field, the mark's
// uniqueness, and the nature-protection codes on the four areal records.
TEST_F(GroupColumns, StandGroupAndProtectionColumns)
{
    TPorostniSkupina* group = MakeStorey()->OwnerPorostniSkupina();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Read("PSK_CELEOZNACENI"), QStringLiteral("1a1"));

    struct Step {
        const char* write;  // nullptr: only the check
        const char* value;
        const char* read;
        const char* expected;
    };
    const Step steps[] = {
        {"CIL_HS", "5", "CHS", "05"},
        {"CIL_HS", "25", "CHS", "25"},
        {"CHS", "07", "CIL_HS", "7"},
        {"PSK_P", "2.5", "PSK_P", "2.5"},
        {"PSK_P", "0", "PSK_P", "2.5"},  // an area of 0 is ignored
        {"LT", "3k1", "LT", "3K1"},
        {"SLT", "", "SLT", "3K"},
        {"SLT", "", "STAN_RADA", "K"},
        {"PSK_TEXT", "letní Pastevní les", "PSK_TEXTobsahujePastev", "True"},
        {"PSK_TEXT", "les", "PSK_TEXTobsahujePastev", "False"},
        {"PSK_PRIDPOZN", "buk", "PSK_TEXT", "les buk"},
        {"PSK_PRIDPOZN", "buk", "PSK_TEXT", "les buk"},  // already in the note
        {"KAT_PAR_KOD", "3", "POT_VLAST", "3"},
        {"POT_VLAST", "4", "KAT_PAR_KOD", "4"},
        {"HOSP_ZP", "2", "HOSP_ZP_BAR", "-1"},
        {"EVL_KOD", "12$ 7$30", "EVL_KOD", "12$7$30"},
        {"EVL_KOD", "", "EVL_KOD", ""},
        {"NPP_KODBzl", " 4 $ 5", "NPP_KODBzl", "4$5"},
        {"NP_Z_KOD1JP", "2", "NP_Z_KOD_2020JP", "B"},
        {"NP_Z_KOD1JP", "0", "NP_Z_KOD_2020JP", "0"},
        {"NP_Z_KOD_2020OP", "C", "NP_Z_KOD_2020OP", "C"},
        {"PO_KODOP", "17", "PO_KODOP", "17"},
        {"LVS_BZL", "3", "LVS_BZL", "3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.write);
        if (s.write) Write(s.write, QString::fromUtf8(s.value));
        EXPECT_EQ(Read(s.read), QLatin1String(s.expected)) << s.read;
    }
    // The writes to the other parcels' columns made one placeholder each.
    EXPECT_EQ(stand->BezlesiMN()->Count(), 1);
    EXPECT_EQ(stand->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(stand->OstatniMN()->Count(), 1);
    EXPECT_EQ(group->GetPropertyStringByName(QStringLiteral("EVL_KOD")), QString());

    // A mark another group of the stand has is refused, by either name.
    stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("2"));
    TPorostniSkupina* other = stand->PorostniSkupinaMN()->At(1);
    other->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("2"));
    stand->PorostniSkupinaMN()->SetAktualniPrvek(group);
    const QString mark = Read("PSK");
    for (const char* name : {"PSK", "PSK_XML"}) {
        Write(name, QStringLiteral("2"));
        EXPECT_EQ(Read("PSK"), mark) << name;
        EXPECT_EQ(group->GetName(), stand->PorostniSkupinaMN()->JmenoProKlic(mark)) << name;
    }
}

// The seed-stand species column reads the attached set, "nil" without one.
TEST_F(GroupColumns, SeedStandSpeciesOfTheAttachedSet)
{
    EXPECT_EQ(Read("ZkrUznDr"), QStringLiteral("nil"));
    TSeedStandsStub seeds;
    seeds.species = QStringLiteral("SM,BK");
    acc->SetUznanePorostyMNpc(&seeds);
    EXPECT_EQ(Read("ZkrUznDr"), QStringLiteral("SM,BK"));
    seeds.species.clear();
    EXPECT_EQ(Read("ZkrUznDr"), QString());
    acc->SetUznanePorostyMNpc(nullptr);
    EXPECT_EQ(Read("ZkrUznDr"), QStringLiteral("nil"));
}

}  // namespace

KAVRA_IMPLEMENT(TSeedStandsStub, "FlatColumnsTest")
