// Cleanings and thinnings lists.
#include "forest/stats/thinninglists.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/unit/lesnicelek.h"

namespace {

// Lists the storeys with a planned cleaning or thinning, one row per storey, in six kinds of list.
// The kind held by the set steers it all: Patri decides which storeys enter, PlochaProbirky which
// area is shown and NazevTabulky what the table is called. It has to be set before compartments
// are added, since Pripocti reads it for each storey. Its number also indexes kNazvy and kTabulky,
// so the enum and both arrays share one order.
const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

const char* const kNazvy[] = {"PlanovaneProrezavky", "PlanovaneProrezavkyNal1", "ProbirkaDo40",
    "ProbirkaDo40Nal1", "ProbirkaNad40", "ProbirkaNad40Nal1"};
const char* const kTabulky[] = {"Pror", "ProrNal", "Do40", "Do40Nal", "Nad40", "Nad40Nal"};

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using P = TProbirkyVEtazich;
const TSloupecPrvku<P> kSloupce[] = {
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {"NPlochaProb", "PLOPROB", F, 0, &P::NPlochaProb},
    {"NPSK_P", "PLOPSK", F, 0, &TSeznEtazi::NPSK_P, nullptr, true},
};

bool Nalehava(TEtaz* e, const char* column)
{
    // Blanks are removed before comparing, so " 1" counts as urgent here, unlike in the tending
    // areas, which compare the raw text.
    return RemoveSpaces(e->GetPropertyStringByName(QLatin1String(column))) == QLatin1String("1");
}

}  // namespace

const TEnumInfo& TEnumTraits<TTypProbirkyVEtazich>::info()
{
    static const TEnumInfo i = [] {
        TEnumInfo e;
        e.typeName = QStringLiteral("TTypProbirkyVEtazich");
        for (const char* n : kNazvy) e.names << QLatin1String(n);
        return e;
    }();
    return i;
}

KAVRA_IMPLEMENT(TProbirkyVEtazich, kUnit)

std::span<const TSloupecPrvku<TProbirkyVEtazich>> TProbirkyVEtazich::Sloupce() { return kSloupce; }

void TProbirkyVEtazich::DescribeClass(TClassBuilder<TProbirkyVEtazich>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TProbirkyVEtazichMN, kUnit)

TProbirkyVEtazichMN::TProbirkyVEtazichMN()
{
    FClass = &TProbirkyVEtazich::StaticClass();
    SetPredponaName(QStringLiteral("ProbVEt"));
}

void TProbirkyVEtazichMN::DescribeClass(TClassBuilder<TProbirkyVEtazichMN>& b)
{
    using T = TProbirkyVEtazichMN;
    b.prop(
         "TypProbirkyVEtazich", [](T* t) { return t->TypProbirkyVEtazich; },
         [](T* t, TTypProbirkyVEtazich v) { t->TypProbirkyVEtazich = v; })
        .never();
}

// Either an area above 0.005 or a positive count is enough, so a storey with FPRO_P 0 and FPRO_POC
// 3 is listed with area 0. The lists overlap: an urgent storey is also in the full list of its
// kind. Age 40 belongs to the lower thinning lists.
bool TProbirkyVEtazichMN::Patri(TTypProbirkyVEtazich typ, TEtaz* e)
{
    const TEtazCols& c = e->m_c;
    switch (typ) {
    case PlanovaneProrezavky:
        return c.FPRO_P > 0.005 || c.FPRO_POC > 0;
    case PlanovaneProrezavkyNal1:
        return (c.FPRO_P > 0.005 || c.FPRO_POC > 0) && Nalehava(e, "PRO_NAL");
    case ProbirkaDo40:
        return (c.FTV_P > 0.005 || c.FTV_POC > 0) && c.FVEK <= 40;
    case ProbirkaDo40Nal1:
        return (c.FTV_P > 0.005 || c.FTV_POC > 0) && c.FVEK <= 40 && Nalehava(e, "TV_NAL");
    case ProbirkaNad40:
        return (c.FTV_P > 0.005 || c.FTV_POC > 0) && c.FVEK > 40;
    case ProbirkaNad40Nal1:
        return (c.FTV_P > 0.005 || c.FTV_POC > 0) && c.FVEK > 40 && Nalehava(e, "TV_NAL");
    }
    return false;
}

double TProbirkyVEtazichMN::PlochaProbirky(TTypProbirkyVEtazich typ, TEtaz* e)
{
    return typ == PlanovaneProrezavky || typ == PlanovaneProrezavkyNal1 ? e->m_c.FPRO_P : e->m_c.FTV_P;
}

QString TProbirkyVEtazichMN::NazevTabulky(TTypProbirkyVEtazich typ)
{
    // The cap keeps the index inside the array: a value above 5 gets the last name.
    return QLatin1String(kTabulky[std::min<int>(typ, 5)]);
}

TPlanReadPlan TProbirkyVEtazichMN::PlanCteni() const
{
    // The storey columns below are those that Patri and PlochaProbirky read; a new condition there
    // needs its column here.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Skupina);
    for (const char* column : {"PRO_P", "PRO_POC", "PRO_NAL", "TV_P", "TV_POC", "TV_NAL", "VEK"})
        plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    return plan;
}

void TProbirkyVEtazichMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        if (!Patri(TypProbirkyVEtazich, at.etaz)) return;
        // Always a new row, with no lookup by key as in the summing statistics.
        auto* item = dynamic_cast<TProbirkyVEtazich*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NPlochaProb = PlochaProbirky(TypProbirkyVEtazich, at.etaz);
    });
}

TStatTabulka TProbirkyVEtazichMN::Tabulka()
{
    TStatTabulka t;
    t.label = NazevTabulky(TypProbirkyVEtazich);
    RadkySloupcu<TProbirkyVEtazich>(t, *this, TProbirkyVEtazich::Sloupce());
    // The full label of a storey is the key, so it has to be unique within the list.
    t.primaryIndex = QStringLiteral("ODD;DIL;POR;PSK;ETAZ");
    DesetinnaJakoText(t);
    return t;
}

void RegisterThinningListStatistics()
{
    RegisterKavraClass<TProbirkyVEtazich>();
    RegisterKavraClass<TProbirkyVEtazichMN>();
    // The kind is captured by value because the factories run after the loop has ended. Number 2,
    // for example, registers "LProbirkaDo40", whose sets write the table "Do40".
    for (int typ = 0; typ < 6; ++typ)
        RegisterStatisticSetFactory(QLatin1String("L") + QLatin1String(kNazvy[typ]), [typ] {
            auto* set = new TProbirkyVEtazichMN();
            set->TypProbirkyVEtazich = TTypProbirkyVEtazich(typ);
            return set;
        });
}
