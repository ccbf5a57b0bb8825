// Stock and structure lists.
#include "forest/stats/stocklists.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/regeneration.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// The storeys' stored fields a list reads besides the designations.
TPlanReadPlan PlanEtazi(std::initializer_list<const char*> stored)
{
    // The plan starts from nothing, so a stored storey column that a list tests or copies has to
    // be named by its PlanCteni. The stand group's level is taken whole.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Skupina);
    for (const char* column : stored) plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    return plan;
}

// Pads with zeros on the left, so that numbers inside a sort text order as numbers: 12 in width 4
// gives "0012".
QString Cislo(qint32 n, int width) { return PadLeft(QString::number(n), width, QLatin1Char('0')); }

using H = TSeznDrevinHmotn;
// A row holds the property name, the table's field name, the type, the text width and the member
// or function that gives the value. Without a property name the column exists only in the table,
// as ID does; without a field name the value is only a property. The order of the rows is the
// order of the table's fields. ID is the item's index in the set.
const TSloupecPrvku<H> kSloupceHmotnatosti[] = {
    {"NOdd", "ODD", I, 0, &H::NOdd},
    {"NDil", "DIL", S, 1, &H::NDil},
    {"NPor", "POR", S, 1, &H::NPor},
    {"NPSK", "PSK", S, 15, &H::NPSK},
    {"NEtaz", "ETAZ", S, 4, &H::NEtaz},
    {nullptr, "ID", I, 0, {}, [](const H&, int index) { return QVariant(index); }},
    {"NDR_ZKR", "DR_ZKR", S, 4, &H::NDR_ZKR},
    {"NZAST", "ZAST", I, 0, &H::NZAST},
    {"NHmotnatost", "Hmotnat", F, 0, &H::NHmotnatost},
};

using Z = TZpusobZjZasob;
// The closing true stands on the rows whose member belongs to TSeznEtazi, which already publishes
// those names. The last row has no field name: the sort text can be read as a property but is not
// written to the table.
const TSloupecPrvku<Z> kSloupceZpusobu[] = {
    {"NM_Z_ZASOBY", "M_Z_ZASOBY", I, 0, &Z::NM_Z_ZASOBY},
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {"NPSK_P", "PSK_P", F, 0, &TSeznEtazi::NPSK_P, nullptr, true},
    {"M_Z_ZASOBYOddDilPorPSK", nullptr, S, 0, +[](const Z& z) { return z.M_Z_ZASOBYOddDilPorPSK(); }},
};

using V = THoliny_vxyz;
// The storey's area NEtaz_PP1 is written as ETAZ_PP. The group's area has no row, although the
// item inherits NPSK_P.
const TSloupecPrvku<V> kSloupceHolin[] = {
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {"NEtaz_PP1", "ETAZ_PP", F, 0, &TSeznEtazi::NEtaz_PP1, nullptr, true},
};

using M = TMytEtZakm6;
// NZas_Celk and HSODDDILPOR have no field name, so the table gets ten fields from these twelve
// rows. HS comes first because it leads the primary key.
const TSloupecPrvku<M> kSloupceMytnich[] = {
    {"NHS", "HS", S, 6, &M::NHS},
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {"NZAKM", "ZAKM", I, 0, &M::NZAKM},
    {"NZas_Celk", nullptr, I, 0, &M::NZas_Celk},
    {"NPSK_P", "PSK_P", F, 0, &TSeznEtazi::NPSK_P, nullptr, true},
    {"NPlochaTezby", "PL_TEZBY", F, 0, &M::NPlochaTezby},
    {"NObjemTezby", "OBJ_TEZBY", I, 0, &M::NObjemTezby},
    {"HSODDDILPOR", nullptr, S, 0, +[](const M& m) { return m.HSODDDILPOR(); }},
};

}  // namespace

// ---- items --------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TSeznDrevinHmotn, kUnit)

std::span<const TSloupecPrvku<TSeznDrevinHmotn>> TSeznDrevinHmotn::Sloupce() { return kSloupceHmotnatosti; }

// Properties and table fields come from the same column list, so a row added there reaches both
// without a change here.
void TSeznDrevinHmotn::DescribeClass(TClassBuilder<TSeznDrevinHmotn>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TZpusobZjZasob, kUnit)

std::span<const TSloupecPrvku<TZpusobZjZasob>> TZpusobZjZasob::Sloupce() { return kSloupceZpusobu; }

// This also publishes the computed sort text, which callers can then read by its property name.
void TZpusobZjZasob::DescribeClass(TClassBuilder<TZpusobZjZasob>& b) { PublikujSloupce(b, Sloupce()); }

QString TZpusobZjZasob::M_Z_ZASOBYOddDilPorPSK() const
{
    // The zeros make text order agree with number order. Method 1 in compartment 12,
    // sub-compartment A, stand 1 gives "010012A1", followed by the group's and the storey's marks.
    return Cislo(NM_Z_ZASOBY, 2) + Cislo(NOdd, 4) + NDil + NPor + NPSK + NEtaz;
}

KAVRA_IMPLEMENT(THoliny_vxyz, kUnit)

std::span<const TSloupecPrvku<THoliny_vxyz>> THoliny_vxyz::Sloupce() { return kSloupceHolin; }

void THoliny_vxyz::DescribeClass(TClassBuilder<THoliny_vxyz>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TMytEtZakm6, kUnit)

std::span<const TSloupecPrvku<TMytEtZakm6>> TMytEtZakm6::Sloupce() { return kSloupceMytnich; }

void TMytEtZakm6::DescribeClass(TClassBuilder<TMytEtZakm6>& b) { PublikujSloupce(b, Sloupce()); }

QString TMytEtZakm6::HSODDDILPOR() const
{
    // NHS is already text and is padded directly, while the compartment number goes through Cislo:
    // set 5 in compartment 12 starts with "00050012".
    return PadLeft(NHS, 4, QLatin1Char('0')) + Cislo(NOdd, 4) + NDil + NPor + NPSK + NEtaz;
}

// ---- species with a mean stem volume -----------------------------------------------------------------

KAVRA_IMPLEMENT(TSeznDrevinHmotnMN, kUnit)

TSeznDrevinHmotnMN::TSeznDrevinHmotnMN()
{
    // Has to name the class to which Pripocti casts each new item; if the two differ, the cast
    // gives null and the record is left out.
    FClass = &TSeznDrevinHmotn::StaticClass();
    SetPredponaName(QStringLiteral("DrevHmotn"));
}

// Walks each storey and then its species, so one storey can give several items or none. Unlike the
// two lists below that name their stored columns, this one keeps the base class's reading plan.
void TSeznDrevinHmotnMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const double hmot = d->GetPropertyFloatByName(QStringLiteral("HMOT"));
            // The limit itself is excluded. Written as a negation, the test also drops a volume
            // that is not a number, which "hmot <= 0.05" would let through.
            if (!(hmot > 0.05)) continue;
            // Called only after the test has passed, because it puts the new item into the set;
            // calling it earlier would leave empty items in the list.
            auto* item = dynamic_cast<TSeznDrevinHmotn*>(NovyPrvek());
            if (!item) continue;
            // The marks are copied one by one because this item does not derive from TSeznEtazi
            // and so has no NastavOznaceni.
            item->NOdd = at.odd->ODD();
            item->NDil = at.dil->DIL();
            item->NPor = at.por->POR();
            item->NPSK = at.psk->PSK();
            item->NEtaz = at.etaz->ETAZ();
            item->NDR_ZKR = d->GetPropertyStringByName(QStringLiteral("DR_ZKR"));
            item->NZAST = d->m_c.FZAST;
            item->NHmotnatost = hmot;
        }
    });
}

TStatTabulka TSeznDrevinHmotnMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("DrevHmot");
    RadkySloupcu<TSeznDrevinHmotn>(t, *this, TSeznDrevinHmotn::Sloupce());
    // A Paradox key covers the leading fields, so this names the first seven columns in their
    // table order. ID keeps two entries of the same species in one storey from sharing a key.
    t.primaryIndex = QStringLiteral("ODD;DIL;POR;PSK;ETAZ;ID;DR_ZKR");
    DesetinnaJakoText(t);
    return t;
}

// ---- unusual stock methods -------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TZpusobZjZasobMN, kUnit)

TZpusobZjZasobMN::TZpusobZjZasobMN()
{
    FClass = &TZpusobZjZasob::StaticClass();
    SetPredponaName(QStringLiteral("ZpZZasob"));
}

// The method is the only storey column this list tests or copies besides the marks.
TPlanReadPlan TZpusobZjZasobMN::PlanCteni() const { return PlanEtazi({"M_Z_ZASOBY"}); }

void TZpusobZjZasobMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        const qint32 zpusob = at.etaz->m_c.FM_Z_ZASOBY;
        // Everything but 0 and 4 is listed, negative values too: of the methods 0, 4, 1, -2 and 13
        // the last three stay.
        if (zpusob == 0 || zpusob == 4) return;
        auto* item = dynamic_cast<TZpusobZjZasob*>(NovyPrvek());
        if (!item) return;
        item->NM_Z_ZASOBY = zpusob;
        // Fills the marks and also NPSK_P, the group's area, which this table writes as PSK_P.
        item->NastavOznaceni(at);
    });
}

TStatTabulka TZpusobZjZasobMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("ZpZZasob");
    RadkySloupcu<TZpusobZjZasob>(t, *this, TZpusobZjZasob::Sloupce());
    // The method leads, so the table is ordered by it first. No ID is needed, since a storey gives
    // at most one item.
    t.primaryIndex = QStringLiteral("M_Z_ZASOBY;ODD;DIL;POR;PSK;ETAZ");
    DesetinnaJakoText(t);
    return t;
}

// ---- clearings
// ----------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(THoliny_vxyzMN, kUnit)

THoliny_vxyzMN::THoliny_vxyzMN()
{
    FClass = &THoliny_vxyz::StaticClass();
    SetPredponaName(QStringLiteral("Hol_vxyz"));
}

TPlanReadPlan THoliny_vxyzMN::PlanCteni() const
{
    TPlanReadPlan plan = PlanEtazi({"VEK", "ETAZ_PP"});
    // No species column is named because Pripocti only counts the species. Without this level a
    // stocked storey would look empty and could be listed as a clearing.
    plan.Level(TPlanLevel::Drevina);
    return plan;
}

void THoliny_vxyzMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        // All three must hold: no species, a mark that JeIndex_vxyz accepts, and age 0. A storey
        // "1v" of age 0 is listed, "1y" of age 5 is not, nor is "3" of age 0.
        if (e->DrevinaMN()->Count() > 0 || !JeIndex_vxyz(e) || e->m_c.FVEK != 0) return;
        auto* item = dynamic_cast<THoliny_vxyz*>(NovyPrvek());
        if (!item) return;
        // Must run before NPSK_P is cleared, because it sets that field to the group's area.
        item->NastavOznaceni(at);
        item->NPSK_P = 0;  // the list takes the storey's area, not the group's
        item->NEtaz_PP1 = e->m_c.FETAZ_PP;
    });
}

TStatTabulka THoliny_vxyzMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("Hol_vxyz");
    RadkySloupcu<THoliny_vxyz>(t, *this, THoliny_vxyz::Sloupce());
    t.primaryIndex = QStringLiteral("ODD;DIL;POR;PSK;ETAZ");
    DesetinnaJakoText(t);
    return t;
}

// ---- open older storeys
// ------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TMytEtZakm6MN, kUnit)

TMytEtZakm6MN::TMytEtZakm6MN()
{
    FClass = &TMytEtZakm6::StaticClass();
    SetPredponaName(QStringLiteral("MytZakm6"));
}

void TMytEtZakm6MN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        // Stocking 6 still passes and age 20 does not: 21 years with stocking 6 goes on to
        // MusiBytMZD, while 20 years or stocking 7 ends here. The two plain comparisons come
        // first, so the amelioration rule is worked out only for storeys that pass them.
        if (e->m_c.FZAKM > 6 || e->m_c.FVEK <= 20 || !MusiBytMZD(e)) return;
        auto* item = dynamic_cast<TMytEtZakm6*>(NovyPrvek());
        if (!item) return;
        // Also the first part of HSODDDILPOR and the first field of the table's key.
        item->NHS = e->GetPropertyStringByName(QStringLiteral("HS"));
        item->NastavOznaceni(at);
        item->NZAKM = e->m_c.FZAKM;
        item->NPlochaTezby = e->m_c.FTO_P;
        // The stock and the felling volume are read as properties by name, unlike the stocking and
        // the felling area, which are taken straight from the storey's fields.
        item->NZas_Celk = e->GetPropertyLongIntByName(QStringLiteral("Etaz_ZAS_CELK"));
        item->NObjemTezby = e->GetPropertyLongIntByName(QStringLiteral("Etaz_TO"));
    });
}

TStatTabulka TMytEtZakm6MN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("MytZakm6");
    RadkySloupcu<TMytEtZakm6>(t, *this, TMytEtZakm6::Sloupce());
    // These are the first six columns; together with the marks the management set orders the table
    // like HSODDDILPOR does in memory.
    t.primaryIndex = QStringLiteral("HS;ODD;DIL;POR;PSK;ETAZ");
    DesetinnaJakoText(t);
    return t;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterStockListStatistics()
{
    RegisterKavraClass<TSeznDrevinHmotn>();
    RegisterKavraClass<TZpusobZjZasob>();
    RegisterKavraClass<THoliny_vxyz>();
    RegisterKavraClass<TMytEtZakm6>();
    RegisterKavraClass<TSeznDrevinHmotnMN>();
    RegisterKavraClass<TZpusobZjZasobMN>();
    RegisterKavraClass<THoliny_vxyzMN>();
    RegisterKavraClass<TMytEtZakm6MN>();
    // The factory name is the class name with L in place of T, and it has to match exactly what a
    // caller asks for. Each call makes a new, empty set.
    RegisterStatisticSetFactory(
        QStringLiteral("LSeznDrevinHmotnMN"), [] { return new TSeznDrevinHmotnMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LZpusobZjZasobMN"), [] { return new TZpusobZjZasobMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LHoliny_vxyzMN"), [] { return new THoliny_vxyzMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LMytEtZakm6MN"), [] { return new TMytEtZakm6MN(); });
}
