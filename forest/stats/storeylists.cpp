// Storey lists by age stage.
#include "forest/stats/storeylists.h"

#include "core/model/registry.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/siteindex.h"
#include "forest/stats/itemcolumns.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using E = TSeznEtazi;
// No row has a field name, because the base item is never written as a table with this list.
// Derived items repeat the rows they need with field names and widths, and mark them as inherited.
const TSloupecPrvku<E> kSloupceEtazi[] = {
    {"NOdd", nullptr, I, 0, &E::NOdd},
    {"NDil", nullptr, S, 0, &E::NDil},
    {"NPor", nullptr, S, 0, &E::NPor},
    {"NPSK", nullptr, S, 0, &E::NPSK},
    {"NEtaz", nullptr, S, 0, &E::NEtaz},
    {"NPSK_P", nullptr, F, 0, &E::NPSK_P},
    {"NEtaz_PS1", nullptr, F, 0, &E::NEtaz_PS1},
    {"NEtaz_PP1", nullptr, F, 0, &E::NEtaz_PP1},
    {"NStareOzn", nullptr, S, 0, &E::NStareOzn},
    {"NVek", nullptr, I, 0, &E::NVek},
};

// Every age-stage table starts with the storey's marks and the item's
// position in the list.
using V = TViceEtazStup1;
// There is no row for NVek: an age filled in by Pripocti can be read as a property but is not
// written with this layout.
const TSloupecPrvku<V> kSloupceStupnu[] = {
    {"NOdd", "ODD", I, 0, &E::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &E::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &E::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &E::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &E::NEtaz, nullptr, true},
    {nullptr, "ID", I, 0, {}, [](const V&, int index) { return QVariant(index); }},
    {"NPSK_P", "PSK_P", F, 0, &E::NPSK_P, nullptr, true},
    {"NEtaz_PS1", "ETAZ_PS", F, 0, &E::NEtaz_PS1, nullptr, true},
    {"NStareOzn", "STARE_OZN", S, 12, &E::NStareOzn, nullptr, true},
};

using D = TEtazStup1Drev;
// One row per species, so the storey's marks, age, stocking and areas repeat on each of them.
// tisknoutVse has no field name and stays a property.
const TSloupecPrvku<D> kSloupceDrevin[] = {
    {"NOdd", "ODD", I, 0, &E::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &E::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &E::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &E::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &E::NEtaz, nullptr, true},
    {nullptr, "ID", I, 0, {}, [](const D&, int index) { return QVariant(index); }},
    {"tisknoutVse", nullptr, S, 0, &D::tisknoutVse},
    {"NVek", "VEK", I, 0, &E::NVek, nullptr, true},
    {"StZakm", "ZAKM", I, 0, &D::StZakm},
    {"NPSK_P", "PSK_P", F, 0, &E::NPSK_P, nullptr, true},
    {"NEtaz_PS1", "ETAZ_PS", F, 0, &E::NEtaz_PS1, nullptr, true},
    {"NStareOzn", "STARE_OZN", S, 12, &E::NStareOzn, nullptr, true},
    {"StDrev", "DREV", S, 4, &D::StDrev},
    {"StZast", "ZAST", I, 0, &D::StZast},
    {"StVyska", "VYSKA", I, 0, &D::StVyska},
};

// Names the first six columns of both layouts above, in table order. ID is needed because the
// species of one storey share all five marks.
const QString kKlic = QStringLiteral("ODD;DIL;POR;PSK;ETAZ;ID");

}  // namespace

// ---- items ---------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TSeznEtazi, kUnit)

std::span<const TSloupecPrvku<TSeznEtazi>> TSeznEtazi::Sloupce() { return kSloupceEtazi; }

// Publishes the common properties once for all items that derive from this class; their own column
// lists flag these rows as inherited.
void TSeznEtazi::DescribeClass(TClassBuilder<TSeznEtazi>& b) { PublikujSloupce(b, Sloupce()); }

// Copies the marks and the group's area only. NEtaz_PS1, NEtaz_PP1, NVek and NStareOzn keep their
// defaults until the calling list fills the ones it needs. The lists in stocklists.cpp rely on it
// too, so a change here reaches their tables.
void TSeznEtazi::NastavOznaceni(const TPolohaEtaze& at)
{
    NOdd = at.odd->ODD();
    NDil = at.dil->DIL();
    NPor = at.por->POR();
    NPSK = at.psk->PSK();
    NEtaz = at.etaz->ETAZ();
    NPSK_P = Plocha(at.psk);
}

KAVRA_IMPLEMENT(TViceEtazStup1, kUnit)

std::span<const TSloupecPrvku<TViceEtazStup1>> TViceEtazStup1::Sloupce() { return kSloupceStupnu; }

void TViceEtazStup1::DescribeClass(TClassBuilder<TViceEtazStup1>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TEtazStup1Drev, kUnit)

std::span<const TSloupecPrvku<TEtazStup1Drev>> TEtazStup1Drev::Sloupce() { return kSloupceDrevin; }

void TEtazStup1Drev::DescribeClass(TClassBuilder<TEtazStup1Drev>& b) { PublikujSloupce(b, Sloupce()); }

// ---- the age-stage lists ----------------------------------------------------------------------------

KAVRA_IMPLEMENT(TViceEtazStupMN, kUnit)

TViceEtazStupMN::TViceEtazStupMN()
{
    FClass = &TViceEtazStup1::StaticClass();
    SetPredponaName(QStringLiteral("VicEtSt1"));
}

namespace {
// The designations down to the storey, the stand group's area (from its own
// columns) and old designation, the storey's and its species' fields the
// lists take.
TPlanReadPlan PlanSeznamu()
{
    // Both kinds of list share this plan, although only the species list copies ZAKM, ZAST and
    // VYSKA. A list that starts to use another stored column needs it added here.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Skupina);
    for (const char* column : {"ETAZ_PS", "VEK", "ZAKM"})
        plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    for (const char* column : {"ZAST", "VYSKA"}) plan.Stored(TPlanLevel::Drevina, QLatin1String(column));
    return plan;
}
}  // namespace

TPlanReadPlan TViceEtazStupMN::PlanCteni() const { return PlanSeznamu(); }
TPlanReadPlan TEtazStup1DrevMN::PlanCteni() const { return PlanSeznamu(); }

// The common walk for the age-stage lists. Patri decides whether a storey belongs to the list, and
// SVekem which extra value its item carries, so a new list needs only its own answers to these two
// questions.
void TViceEtazStupMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        // Counts all storeys of the group, not just those of the wanted stage: two storeys of
        // different stages already make the group multi-storeyed.
        const bool viceEtazova = at.psk->EtazMN()->Count() > 1;
        if (!Patri(at.etaz, viceEtazova)) return;
        // The cast asks only for the base class, since nothing below touches a member of a derived
        // item.
        auto* item = dynamic_cast<TSeznEtazi*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NEtaz_PS1 = at.etaz->m_c.FETAZ_PS;
        // An item gets either the age or the group's old designation; the other one keeps its
        // default.
        if (SVekem())
            item->NVek = at.etaz->m_c.FVEK;
        else
            item->NStareOzn = at.psk->GetPropertyStringByName(QStringLiteral("StareOzn"));
    });
}

TStatTabulka TViceEtazStupMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("VicEtSt1");
    // The template argument has to agree with the item class set in the constructor, because the
    // columns are read through that type.
    RadkySloupcu<TViceEtazStup1>(t, *this, TViceEtazStup1::Sloupce());
    t.primaryIndex = kKlic;
    return t;
}

KAVRA_IMPLEMENT(TEtazStup1MN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup1aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup2aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup3aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup4aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStupVseMN, kUnit)

bool TEtazStup1MN::Patri(TEtaz* etaz, bool) const { return VekovyStupen(etaz) == 1; }
// The group is tested first, so the stage is worked out only for groups with several storeys. A
// stage 1 storey that is alone in its group appears in TEtazStup1MN but not here.
bool TViceEtazStup1aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 1; }
// For example, a stage 2 storey in a group of two storeys goes into this list and into
// TViceEtazStupVseMN, but not into those of stages 1, 3 and 4.
bool TViceEtazStup2aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 2; }
bool TViceEtazStup3aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 3; }
bool TViceEtazStup4aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 4; }
// Takes each storey of a multi-storeyed group whatever its stage, so it also holds storeys outside
// stages 1 to 4.
bool TViceEtazStupVseMN::Patri(TEtaz*, bool vice) const { return vice; }

// ---- the species of stage 1 ---------------------------------------------------------------------------

KAVRA_IMPLEMENT(TEtazStup1DrevMN, kUnit)

TEtazStup1DrevMN::TEtazStup1DrevMN()
{
    FClass = &TEtazStup1Drev::StaticClass();
    SetPredponaName(QStringLiteral("EtSt1Dr"));
}

// Does its own walk instead of using Patri, because it makes one item per species. A stage 1
// storey without species therefore leaves no trace in this list, and the number of storeys in the
// group plays no part.
void TEtazStup1DrevMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        if (VekovyStupen(at.etaz) != 1) return;
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            auto* item = dynamic_cast<TEtazStup1Drev*>(NovyPrvek());
            if (!item) continue;
            // Repeated for each species, so that every row can be read without the one before it.
            item->NastavOznaceni(at);
            item->NEtaz_PS1 = at.etaz->m_c.FETAZ_PS;
            item->NVek = at.etaz->m_c.FVEK;
            // Marks the first species of a storey: with three species the items carry true, false,
            // false.
            item->tisknoutVse = i == 0;
            // The stocking belongs to the storey and is the same on all its rows, while StZast and
            // StVyska below are the species' own.
            item->StZakm = at.etaz->m_c.FZAKM;
            item->StDrev = PropValueString(ReadDR_ZKR(d, {}));
            item->StZast = d->m_c.FZAST;
            item->StVyska = d->m_c.FVYSKA;
        }
    });
}

TStatTabulka TEtazStup1DrevMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("EtSt1Dr");
    // The extra function gives the text that names an item. The storey's marks alone would be the
    // same for all its species, so the species code is added after a blank. The unary plus turns
    // the lambda into a plain function pointer.
    RadkySloupcu<TEtazStup1Drev>(
        t, *this, TEtazStup1Drev::Sloupce(),
        +[](const TEtazStup1Drev& item) { return OznaceniPrvku(item) + QLatin1Char(' ') + item.StDrev; });
    t.primaryIndex = kKlic;
    return t;
}

// ---- registration -----------------------------------------------------------------------------------

void RegisterStoreyListStatistics()
{
    // The items in stocklists.cpp derive from this class too, but its registration is only here.
    RegisterKavraClass<TSeznEtazi>();
    RegisterKavraClass<TViceEtazStup1>();
    RegisterKavraClass<TEtazStup1Drev>();
    // Registered as a class only; it gets no factory below, unlike the lists that follow.
    RegisterKavraClass<TViceEtazStupMN>();
    RegisterKavraClass<TEtazStup1MN>();
    RegisterKavraClass<TViceEtazStup1aMN>();
    RegisterKavraClass<TViceEtazStup2aMN>();
    RegisterKavraClass<TViceEtazStup3aMN>();
    RegisterKavraClass<TViceEtazStup4aMN>();
    RegisterKavraClass<TViceEtazStupVseMN>();
    RegisterKavraClass<TEtazStup1DrevMN>();
    // Callers ask for a list by these names, which are the class names with L in place of T. A new
    // list needs both its class registration above and a factory here.
    RegisterStatisticSetFactory(QStringLiteral("LEtazStup1MN"), [] { return new TEtazStup1MN(); });
    RegisterStatisticSetFactory(QStringLiteral("LEtazStup1DrevMN"), [] { return new TEtazStup1DrevMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup1aMN"), [] { return new TViceEtazStup1aMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup2aMN"), [] { return new TViceEtazStup2aMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup3aMN"), [] { return new TViceEtazStup3aMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup4aMN"), [] { return new TViceEtazStup4aMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LViceEtazStupVseMN"), [] { return new TViceEtazStupVseMN(); });
}
