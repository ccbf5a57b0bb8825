// Lists of the planned renewal fellings.
#include "forest/stats/fellinglists.h"

#include "core/model/registry.h"
#include "forest/records/areas.h"
#include "forest/records/regeneration.h"
#include "forest/records/totals.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"

namespace {

// Walks the storeys of a compartment, makes an item of each one that passes a list's test, and
// lays the items out as table rows through shared column descriptions. The large fellings have a
// test and a table of their own. The three justification lists share one walk and one table method
// in TDuvodyTezbyMN and differ in what they override: Patri picks the storeys, while Popisek, Id
// and Klic shape the table. Registration at the end makes the four usable lists available by name.
const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// A group area below this is taken as none.
constexpr double kNulovaPlocha = 0.004;

// A missing record gives an empty text. The property is looked up by name at run time, so the
// compiler does not notice a misspelt one.
QString Text(TElement* record, const char* property)
{
    return record ? record->GetPropertyStringByName(QLatin1String(property)) : QString();
}

using V = TVelkeTezby;
// The order here is the order of the table's fields. "ID" has no member behind it: its function
// gives 0.0 for every item.
const TSloupecPrvku<V> kSloupceVelkych[] = {
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {nullptr, "ID", F, 0, {}, [](const V&, int) { return QVariant(0.0); }},
    {"NVEK", "VEK", I, 0, &V::NVEK},
    {"NProcentoTezby", "PROC_TEZ", I, 0, &V::NProcentoTezby},
    {"NPlochaDleProcenta", "PL_PROC", F, 0, &V::NPlochaDleProcenta},
    {"NPlochaTezby", "PL_TEZBY", F, 0, &V::NPlochaTezby},
    {"NObjemTezby", "OBJ_TEZBY", I, 0, &V::NObjemTezby},
};

using D = TDuvodyTezby;
// "ID" takes the item's position, counted from 0. Tabulka reaches this column by its place, the
// seventh, so a column put in front of it must be followed by a change there.
const TSloupecPrvku<D> kSloupceDuvodu[] = {
    {"NKraj", "KRAJ", S, 15, &D::NKraj},
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {nullptr, "ID", F, 0, {}, [](const D&, int index) { return QVariant(double(index)); }},
    {"NVEK", "VEK", I, 0, &D::NVEK},
    {"NHS", "HS", S, 6, &D::NHS},
    {"NPlochaTezby", "PL_TEZBY", F, 0, &D::NPlochaTezby},
    {"NObjemTezby", "OBJ_TEZBY", I, 0, &D::NObjemTezby},
    {"NDUVOD", "DUVOD", S, 2, &D::NDUVOD},
    {"NDuvTxt", "DUVTXT", S, 255, &D::NDuvTxt},
};

// A column filter: true keeps the column, and qstrcmp gives 0 only for "ID" itself.
bool BezId(const char* pole) { return qstrcmp(pole, "ID") != 0; }

}  // namespace

// ---- items ---------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVelkeTezby, kUnit)

std::span<const TSloupecPrvku<TVelkeTezby>> TVelkeTezby::Sloupce() { return kSloupceVelkych; }

void TVelkeTezby::DescribeClass(TClassBuilder<TVelkeTezby>& b) { PublikujSloupce(b, Sloupce()); }

// The three derived item classes add no fields; they give each list an item type of its own, and
// the columns stay those of TDuvodyTezby.
KAVRA_IMPLEMENT(TDuvodyTezby, kUnit)
KAVRA_IMPLEMENT(TDuvodyTezbyVsechny, kUnit)
KAVRA_IMPLEMENT(TDuvodyTezbyPod80let, kUnit)
KAVRA_IMPLEMENT(TDuvodyTezbyVetsi1Ha, kUnit)

std::span<const TSloupecPrvku<TDuvodyTezby>> TDuvodyTezby::Sloupce() { return kSloupceDuvodu; }

void TDuvodyTezby::DescribeClass(TClassBuilder<TDuvodyTezby>& b) { PublikujSloupce(b, Sloupce()); }

// ---- large fellings ----------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVelkeTezbyMN, kUnit)

TVelkeTezbyMN::TVelkeTezbyMN()
{
    // Pripocti casts what NovyPrvek returns to TVelkeTezby; an item of an unrelated class would
    // fail that cast and leave the list empty.
    FClass = &TVelkeTezby::StaticClass();
    SetPredponaName(QStringLiteral("VEL_TEZB"));
}

void TVelkeTezbyMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // A return inside the function leaves one storey only; the walk goes on with the next.
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        const double plocha = Plocha(at.psk);
        // Must stay ahead of the share test, which divides by this area. The message appears once
        // for each storey of such a group, not once per group.
        if (plocha < kNulovaPlocha) {
            dx::ui::ui().message(QStringLiteral("Pozor plocha PSK rovna nule.   ") + e->CeleOznaceni(),
                dx::ui::MessageKind::Warning);
            return;
        }
        const qint32 procento = PROC_HS(e);
        // Either half is enough: the felling percentage or the share of the planned area. In a
        // group of 5 ha at 40 %, 2.5 ha make 50 and pass, while 2.4 ha make 48 and do not.
        if (procento < 50 && e->m_c.FTO_P / plocha * 100 < 50) return;
        // Just under 4 so that an area of 4 ha carrying a small rounding error still counts; 3.99
        // is out.
        if (plocha <= 3.999) return;
        auto* item = dynamic_cast<TVelkeTezby*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NPSK_P = plocha;
        item->NVEK = e->m_c.FVEK;
        item->NPlochaTezby = e->m_c.FTO_P;
        item->NObjemTezby = Etaz_TO(e);
        item->NProcentoTezby = procento;
        // Taken from the percentage, not from the planned area: 50 % of 4 ha gives 2.0 even where
        // FTO_P is 0.1.
        item->NPlochaDleProcenta = procento / 100.0 * plocha;
    });
}

TStatTabulka TVelkeTezbyMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("VEL_TEZB");
    RadkySloupcu<TVelkeTezby>(t, *this, TVelkeTezby::Sloupce());
    // The key is made of field names, so each must also stand in kSloupceVelkych.
    t.primaryIndex = QStringLiteral("ODD;DIL;POR;PSK;ETAZ;ID");
    return t;
}

// ---- fellings to be justified -------------------------------------------------------------------------

KAVRA_IMPLEMENT(TDuvodyTezbyMN, kUnit)

void TDuvodyTezbyMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // Patri is the derived list's, and its items all derive from TDuvodyTezby, so this one walk
    // can fill any of the three.
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        // The list's own test first: the management set's mark is looked
        // up in the code lists only for a storey the list takes.
        if (!Patri(e) || !HS_JdeDoSestavDTO(e)) return;
        auto* item = dynamic_cast<TDuvodyTezby*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NPSK_P = 0;  // these lists leave the group's area out
        // This value and the justification text belong to the group, the management set and the
        // reason to the storey; storeys of one group therefore carry the same NDuvTxt.
        item->NKraj = Text(at.psk, "KRAJ");
        item->NVEK = e->m_c.FVEK;
        item->NHS = Text(e, "HS");
        item->NPlochaTezby = e->m_c.FTO_P;
        item->NObjemTezby = Etaz_TO(e);
        item->NDUVOD = Text(e, "TO_DUVOD");
        item->NDuvTxt = DTO_Text(at.psk);
    });
}

// The "ID" field has three forms: Zadne drops the column through the filter, Poradi keeps the
// position the column supplies, and Nula overwrites it. The third item thus shows 2 under Poradi
// and 0 under Nula.
TStatTabulka TDuvodyTezbyMN::Tabulka()
{
    TStatTabulka t;
    t.label = Popisek();
    const TId id = Id();
    RadkySloupcu<TDuvodyTezby>(
        t, *this, TDuvodyTezby::Sloupce(), nullptr, id == TId::Zadne ? &BezId : nullptr);
    // The fixed place holds because the filter is off in this case and every row has all its
    // columns.
    if (id == TId::Nula)
        for (auto& row : t.rows) row[6] = 0.0;  // "ID" follows KRAJ and the five marks
    // The key has to agree with Id(): a list that drops the column must not name it here.
    t.primaryIndex = Klic();
    return t;
}

KAVRA_IMPLEMENT(TDuvodyTezbyVsechnyMN, kUnit)
KAVRA_IMPLEMENT(TDuvodyTezbyPod80letMN, kUnit)
KAVRA_IMPLEMENT(TDuvodyTezbyVetsi1HaMN, kUnit)

TDuvodyTezbyVsechnyMN::TDuvodyTezbyVsechnyMN()
{
    // Each list pairs its own item class with its own name prefix; the walk relies only on their
    // common base.
    FClass = &TDuvodyTezbyVsechny::StaticClass();
    SetPredponaName(QStringLiteral("DUV_TEZBvse"));
}
TDuvodyTezbyPod80letMN::TDuvodyTezbyPod80letMN()
{
    FClass = &TDuvodyTezbyPod80let::StaticClass();
    SetPredponaName(QStringLiteral("DUV_TEZBpod80"));
}
TDuvodyTezbyVetsi1HaMN::TDuvodyTezbyVetsi1HaMN()
{
    FClass = &TDuvodyTezbyVetsi1Ha::StaticClass();
    SetPredponaName(QStringLiteral("DUV_TEZB1ha"));
}

bool TDuvodyTezbyVsechnyMN::Patri(TEtaz* e) const { return MusiBytDTO(e); }
bool TDuvodyTezbyPod80letMN::Patri(TEtaz* e) const
{
    return e->m_c.FVEK < 80 && (Etaz_TO(e) > 0 || e->m_c.FTO_P > 0.001);
}
// The small margin keeps a felling of exactly 1 ha out despite rounding.
bool TDuvodyTezbyVetsi1HaMN::Patri(TEtaz* e) const { return e->m_c.FTO_P > 1.001; }

// ---- registration -----------------------------------------------------------------------------------

void RegisterFellingListStatistics()
{
    RegisterKavraClass<TVelkeTezby>();
    RegisterKavraClass<TDuvodyTezby>();
    RegisterKavraClass<TDuvodyTezbyVsechny>();
    RegisterKavraClass<TDuvodyTezbyPod80let>();
    RegisterKavraClass<TDuvodyTezbyVetsi1Ha>();
    RegisterKavraClass<TVelkeTezbyMN>();
    // The common base is registered as a class but gets no factory below: its own Patri refuses
    // every storey.
    RegisterKavraClass<TDuvodyTezbyMN>();
    RegisterKavraClass<TDuvodyTezbyVsechnyMN>();
    RegisterKavraClass<TDuvodyTezbyPod80letMN>();
    RegisterKavraClass<TDuvodyTezbyVetsi1HaMN>();
    // Sets are asked for by these texts, which put an L before the class name; each call makes a
    // new set.
    RegisterStatisticSetFactory(QStringLiteral("LVelkeTezbyMN"), [] { return new TVelkeTezbyMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LDuvodyTezbyVsechnyMN"), [] { return new TDuvodyTezbyVsechnyMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LDuvodyTezbyPod80letMN"), [] { return new TDuvodyTezbyPod80letMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LDuvodyTezbyVetsi1HaMN"), [] { return new TDuvodyTezbyVetsi1HaMN(); });
}
