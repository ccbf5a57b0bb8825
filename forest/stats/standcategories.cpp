// Stands by forest category.
#include "forest/stats/standcategories.h"

#include "core/model/registry.h"
#include "forest/records/areas.h"
#include "forest/unit/lesnicelek.h"

namespace {

// Turns the forest categories of a compartment's stands into rows of two statistics that differ in
// how finely they split the land. ProKazdouKategorii makes the walk for both and hands each row's
// data to a callback; the two Pripocti methods supply that callback, append an item and put the
// land into either its area or its overlap fields. The Tabulka methods then write the items
// through the column lists, which also publish the item properties. Both sets share one reading
// plan, because the walk reads the same records for either.
const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

// The land of a stand as both lists read it.
struct TPlochyPorostu {
    // The whole, not a fourth part: a stand with 2.0 ha of groups, 0.5 non-forest and 0.25 other
    // land has 2.75 here, so adding it to the three below would count the land twice.
    double pupfl = 0;
    double porostni = 0;
    double bezlesi = 0;
    double jine = 0;
};

// Calls f(compartment, sub-compartment, stand, category code or none for a
// stand without categories, whether it is the stand's first row, land).
template <class F> void ProKazdouKategorii(TOddeleni& c, F&& f)
{
    // Null entries are skipped at each level, so f gets pointers it may use unchecked. Rows come
    // out in list order: sub-compartment, stand, category.
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            TKategorie1MN* kategorie = por->Kategorie1Mn();
            // A stand without categories still gets its one row. It is passed as not first with
            // zero land, so the zeros go to the overlap fields; an overlap of 0 is below the
            // blanking limit, and the table shows an area of 0, not a blank.
            if (kategorie->Count() == 0) {
                f(dil, por, QStringLiteral("0"), false, TPlochyPorostu());
                continue;
            }
            // Read once per stand, before its categories: each of its rows receives the same
            // figures, and only the flag decides where they go.
            const TPlochyPorostu plochy {
                PlochaPUPFL(por), PorostniPuda(por), PlochaBEZLESI(por), PlochaJinychPozemku(por)};
            // Kept apart from r because null entries are skipped: if entry 0 is null, entry 1 is
            // the stand's first row and must take the land as area.
            bool prvni = true;
            for (int r = 0; r < kategorie->Count(); ++r) {
                TKategorie1* ktg = kategorie->At(r);
                if (!ktg) continue;
                f(dil, por, ktg->Texts().Get(TKategorie1_FKATEGORIE), prvni, plochy);
                prvni = false;
            }
        }
    }
}

// An area field: blank on a row that carries its land as overlap.
template <class T, double T::*Plocha, double T::*Prekryv> QVariant PlochaRadku(const T& t, int index)
{
    (void)index;
    // An overlap of 2.75 gives an empty QVariant, hence a blank field; an overlap of 0 writes the
    // area even when that is 0 too. So a further row of a stand without land shows 0.
    return t.*Prekryv >= kPrekryvBezPlochy ? QVariant() : QVariant(t.*Plocha);
}

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using K = TPorostyPoKategoriich;
// An entry without a field name is published but not written, and one without a property name is
// the reverse. The area needs both: the property keeps the plain number, while PLOCHA goes through
// PlochaRadku and may be blank.
const TSloupecPrvku<K> kSloupceKategorii[] = {
    {"NKategorie", "KATEG", S, 4, &K::NKategorie},
    {"NOdd", "ODD", I, 0, &K::NOdd},
    {"NDil", "DIL", S, 1, &K::NDil},
    {"NPor", "POR", S, 1, &K::NPor},
    {"NPlocha", nullptr, F, 0, &K::NPlocha},
    {nullptr, "PLOCHA", F, 0, {}, &PlochaRadku<K, &K::NPlocha, &K::NPrekryv>},
    {"NPrekryv", "PREKRYV", F, 0, &K::NPrekryv},
};

// The overlaps are published in one order and written in another.
using B = TPorostyPoKategoriichBzlJP;
// All four area fields are blanked by the PUPFL overlap alone, not by their own: with 2.75 there,
// PLOCHBzl is blank whatever NPrekryvBZL holds. Three overlaps stand here twice, first without a
// field name for the published order, then with one so that they follow PREKRPUPFL in the table.
const TSloupecPrvku<B> kSloupceBzlJp[] = {
    {"NKategorie", "KATEG", S, 4, &B::NKategorie},
    {"NOdd", "ODD", I, 0, &B::NOdd},
    {"NDil", "DIL", S, 1, &B::NDil},
    {"NPor", "POR", S, 1, &B::NPor},
    {"NPlochaPorostni", nullptr, F, 0, &B::NPlochaPorostni},
    {"NPlochaBZL", nullptr, F, 0, &B::NPlochaBZL},
    {"NPlochaJP", nullptr, F, 0, &B::NPlochaJP},
    {"NPlochaPUPFL", nullptr, F, 0, &B::NPlochaPUPFL},
    {nullptr, "PLOCHPUPFL", F, 0, {}, &PlochaRadku<B, &B::NPlochaPUPFL, &B::NPrekryvPUPFL>},
    {nullptr, "PLOCHPor", F, 0, {}, &PlochaRadku<B, &B::NPlochaPorostni, &B::NPrekryvPUPFL>},
    {nullptr, "PLOCHBzl", F, 0, {}, &PlochaRadku<B, &B::NPlochaBZL, &B::NPrekryvPUPFL>},
    {nullptr, "PLOCHJp", F, 0, {}, &PlochaRadku<B, &B::NPlochaJP, &B::NPrekryvPUPFL>},
    {"NPrekryvPorostni", nullptr, F, 0, &B::NPrekryvPorostni},
    {"NPrekryvBZL", nullptr, F, 0, &B::NPrekryvBZL},
    {"NPrekryvJP", nullptr, F, 0, &B::NPrekryvJP},
    {"NPrekryvPUPFL", "PREKRPUPFL", F, 0, &B::NPrekryvPUPFL},
    {"NPrekryvPorostni", "PREKRPor", F, 0, &B::NPrekryvPorostni, nullptr, true},
    {"NPrekryvBZL", "PREKRBzl", F, 0, &B::NPrekryvBZL, nullptr, true},
    {"NPrekryvJP", "PREKRJp", F, 0, &B::NPrekryvJP, nullptr, true},
};

// A row by its category and stand.
template <class T> QString OznaceniKategorie(const T& item)
{
    // Category "32a" of compartment 6, sub-compartment "A", stand "1" reads "32a 6A1".
    return QStringLiteral("%1 %2%3%4").arg(item.NKategorie).arg(item.NOdd).arg(item.NDil, item.NPor);
}

TPlanReadPlan CtenePlochy()
{
    // Starts empty and adds levels, so whatever is not named here is not asked for. A further kind
    // of land read in ProKazdouKategorii needs its level added as well.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Prekryv, TPlanLevel::Skupina,
             TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek})
        plan.WholeLevel(level);
    return plan;
}

}  // namespace

// ---- the whole land of the plan ------------------------------------------------------------

KAVRA_IMPLEMENT(TPorostyPoKategoriich, kUnit)

std::span<const TSloupecPrvku<TPorostyPoKategoriich>> TPorostyPoKategoriich::Sloupce()
{
    return kSloupceKategorii;
}

void TPorostyPoKategoriich::DescribeClass(TClassBuilder<TPorostyPoKategoriich>& b)
{
    // The same list serves Tabulka, so a property and its table field are changed in one place.
    PublikujSloupce(b, Sloupce());
}

KAVRA_IMPLEMENT(TPorostyPoKategoriichMN, kUnit)

TPorostyPoKategoriichMN::TPorostyPoKategoriichMN()
{
    // Has to agree with the class Pripocti casts new items to and with the row type used in
    // Tabulka.
    FClass = &TPorostyPoKategoriich::StaticClass();
    SetPredponaName(QStringLiteral("PorPoKtg"));
}

void TPorostyPoKategoriichMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // The callback runs within this call, so capturing the arguments by reference holds. For a
    // stand of 2.75 ha with categories "10" and "32a", the first row gets NPlocha 2.75 and the
    // second NPrekryv 2.75; the field not chosen keeps its initial 0.
    ProKazdouKategorii(compartment,
        [&](TDilec* dil, TPorost* por, const QString& kategorie, bool prvni, const TPlochyPorostu& plochy) {
            auto* item = dynamic_cast<TPorostyPoKategoriich*>(NovyPrvek());
            if (!item) return;
            item->NKategorie = kategorie;
            item->NOdd = compartment.ODD();
            item->NDil = dil->DIL();
            item->NPor = por->POR();
            (prvni ? item->NPlocha : item->NPrekryv) = plochy.pupfl;
        });
}

TStatTabulka TPorostyPoKategoriichMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PorPoKtg");
    RadkySloupcu<TPorostyPoKategoriich>(
        t, *this, TPorostyPoKategoriich::Sloupce(), &OznaceniKategorie<TPorostyPoKategoriich>);
    // The category leads the key, and being part of it keeps the several rows of one stand apart.
    t.primaryIndex = QStringLiteral("KATEG;ODD;DIL;POR");
    return t;
}

TPlanReadPlan TPorostyPoKategoriichMN::PlanCteni() const { return CtenePlochy(); }

// ---- split by kind of land ----------------------------------------------------------------------

KAVRA_IMPLEMENT(TPorostyPoKategoriichBzlJP, kUnit)

std::span<const TSloupecPrvku<TPorostyPoKategoriichBzlJP>> TPorostyPoKategoriichBzlJP::Sloupce()
{
    return kSloupceBzlJp;
}

void TPorostyPoKategoriichBzlJP::DescribeClass(TClassBuilder<TPorostyPoKategoriichBzlJP>& b)
{
    PublikujSloupce(b, Sloupce());
}

KAVRA_IMPLEMENT(TPorostyPoKategoriichBzlJpMN, kUnit)

TPorostyPoKategoriichBzlJpMN::TPorostyPoKategoriichBzlJpMN()
{
    FClass = &TPorostyPoKategoriichBzlJP::StaticClass();
    SetPredponaName(QStringLiteral("PorPoKtgBzlJp"));
}

void TPorostyPoKategoriichBzlJpMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouKategorii(compartment,
        [&](TDilec* dil, TPorost* por, const QString& kategorie, bool prvni, const TPlochyPorostu& plochy) {
            auto* item = dynamic_cast<TPorostyPoKategoriichBzlJP*>(NovyPrvek());
            if (!item) return;
            item->NKategorie = kategorie;
            item->NOdd = compartment.ODD();
            item->NDil = dil->DIL();
            item->NPor = por->POR();
            // The four figures move together to one side and the other side stays 0. The PUPFL
            // overlap must be set along with the rest, since the table's blanking tests only that
            // one.
            if (prvni) {
                item->NPlochaPUPFL = plochy.pupfl;
                item->NPlochaPorostni = plochy.porostni;
                item->NPlochaBZL = plochy.bezlesi;
                item->NPlochaJP = plochy.jine;
            } else {
                item->NPrekryvPUPFL = plochy.pupfl;
                item->NPrekryvPorostni = plochy.porostni;
                item->NPrekryvBZL = plochy.bezlesi;
                item->NPrekryvJP = plochy.jine;
            }
        });
}

TStatTabulka TPorostyPoKategoriichBzlJpMN::Tabulka()
{
    TStatTabulka t;
    // Shorter than the prefix set in the constructor; in the other set the two names are the same.
    t.label = QStringLiteral("PorKtgBzJ");
    RadkySloupcu<TPorostyPoKategoriichBzlJP>(
        t, *this, TPorostyPoKategoriichBzlJP::Sloupce(), &OznaceniKategorie<TPorostyPoKategoriichBzlJP>);
    t.primaryIndex = QStringLiteral("KATEG;ODD;DIL;POR");
    return t;
}

TPlanReadPlan TPorostyPoKategoriichBzlJpMN::PlanCteni() const { return CtenePlochy(); }

void RegisterStandCategoryStatistics()
{
    // Items and sets are both registered. The factories are keyed by the set's class name without
    // its leading T, and each call makes a new, empty set.
    RegisterKavraClass<TPorostyPoKategoriich>();
    RegisterKavraClass<TPorostyPoKategoriichMN>();
    RegisterKavraClass<TPorostyPoKategoriichBzlJP>();
    RegisterKavraClass<TPorostyPoKategoriichBzlJpMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PorostyPoKategoriichMN"), [] { return new TPorostyPoKategoriichMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PorostyPoKategoriichBzlJpMN"), [] { return new TPorostyPoKategoriichBzlJpMN(); });
}
