// Stand-group areas by forest type, site series, trophic series,
// vegetation zone and natural forest region.
#include "forest/stats/sitestats.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/mensuration/species.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType F = TFieldType::ftFloat;

// Reads a published property by its name, so the accumulation code can fetch fields such as LT or
// HS from any kind of record. The name is converted as Latin-1, so names given here have to stay
// within that character set.
QString Text(TElement* e, const char* property)
{
    return e->GetPropertyStringByName(QLatin1String(property));
}

// The type is published before the category and written after it.
using LT = TPlochyLesnichTypu;
// nLT stands here twice on purpose: the entry without a table name publishes it ahead of nCHS, and
// the later one with the name LT places it behind CHS in the written table. nSLT and CHS_LT are
// computed from the item and have no table name, so they are not table fields.
const TSloupecPrvku<LT> kSloupceTypu[] = {
    {"nLT", nullptr, S, 0, &LT::nLT},
    {"nCHS", "CHS", S, 10, &LT::nCHS},
    {"nLT", "LT", S, 10, &LT::nLT, nullptr, true},
    {"nPlocha", "PLOCHA", F, 0, &LT::nPlocha},
    {"nSLT", nullptr, S, 0, +[](const LT& t) { return t.nSLT(); }},
    {"CHS_LT", nullptr, S, 0, +[](const LT& t) { return t.CHS_LT(); }},
};

using K = TPlochyLesnichTypuKelmarek;
const TSloupecPrvku<K> kSloupceTabulkyTypu[] = {
    {"nLT", "LT", S, 5, &K::nLT},
    {"nNazevLT", "NazevLT", S, 60, &K::nNazevLT},
    {"nEkologickaRada", "EkolRada", S, 20, &K::nEkologickaRada},
    {"nPlocha", "PLOCHA", F, 0, &K::nPlocha},
};

using R = TPlochyTrofickychRad;
const TSloupecPrvku<R> kSloupceRad[] = {
    {"nTrofickaRada", "TROF_RAD", S, 45, &R::nTrofickaRada},
    {"nPlocha", "PLOCHA", F, 0, &R::nPlocha},
};

using V = TPlochyLvs;
const TSloupecPrvku<V> kSloupceStupnu[] = {
    {"nLvs", "LVS", S, 3, &V::nLvs},
    {"nPlocha", "PLOCHA", F, 0, &V::nPlocha},
};

using O = TPlochyPLO;
const TSloupecPrvku<O> kSloupceOblasti[] = {
    {"nPLO", "PLO", S, 3, &O::nPLO},
    {"nPLO_nazev", "PLO_nazev", S, 40, &O::nPLO_nazev},
    {"nPlocha", "PLOCHA", F, 0, &O::nPlocha},
};

// The stand groups' forest type, site series, zone and area; the stand's
// region.
TPlanReadPlan PlanSkupin()
{
    // Starts from an empty plan and adds two whole levels. A field that a set reads in Pripocti
    // must be covered here or added in that set's own PlanCteni, as the storeys' HS is for the
    // forest type set.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Porost);
    plan.WholeLevel(TPlanLevel::Skupina);
    return plan;
}

}  // namespace

// ---- forest types by management-set category or target set ------------------------------

KAVRA_IMPLEMENT(TPlochyLesnichTypu, kUnit)

std::span<const TSloupecPrvku<TPlochyLesnichTypu>> TPlochyLesnichTypu::Sloupce() { return kSloupceTypu; }

void TPlochyLesnichTypu::DescribeClass(TClassBuilder<TPlochyLesnichTypu>& b)
{
    PublikujSloupce(b, Sloupce());
}

// The category is padded to three characters with dashes before the type is appended: category 4
// and type 4K1 give "--44K1". This is the row label of the table; the key under which Pripocti
// files the item is padded to eight instead.
QString TPlochyLesnichTypu::CHS_LT() const { return PadLeft(nCHS, 3, QLatin1Char('-')) + nLT; }

KAVRA_IMPLEMENT(TPlochyLesnichTypuMN, kUnit)

TPlochyLesnichTypuMN::TPlochyLesnichTypuMN()
{
    // Items requested by key are made from FClass, and Pripocti casts them to this type; with
    // another class here the casts would give null and the areas would be dropped silently.
    FClass = &TPlochyLesnichTypu::StaticClass();
    SetPredponaName(QStringLiteral("CHS_LT"));
}

void TPlochyLesnichTypuMN::DescribeClass(TClassBuilder<TPlochyLesnichTypuMN>& b)
{
    using T = TPlochyLesnichTypuMN;
    // PodleCilHS chooses what the category is taken from and thereby the item keys. It has to be
    // set before the first compartment is added: items already collected are not regrouped, and
    // both kinds of category would end up side by side in one set.
    b.prop(
         "PodleCilHS", [](T* t) { return t->PodleCilHS; }, [](T* t, bool v) { t->PodleCilHS = v; })
        .never();
}

// Files each stand group's area under the pair of category and forest type. The category is either
// the group's target set or one character of the HS of its first storey; further storeys have no
// influence.
void TPlochyLesnichTypuMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouSkupinu(compartment, [&](TPorost*, TPorostniSkupina* psk) {
        TEtaz* first = psk->EtazMN()->Count() > 0 ? psk->EtazMN()->At(0) : nullptr;
        if (!first) {
            // A group without storeys is reported and its area is left out, in target set mode
            // too. The return leaves just the lambda, so the walk goes on with the next group.
            dx::ui::ui().message(psk->CeleOznaceni() + QString::fromUtf8("neobsahuje žádnou etáž"),
                dx::ui::MessageKind::Warning);
            return;
        }
        QString c;
        if (PodleCilHS) {
            // A target set of 0 is not skipped; it becomes the category "0" with a row of its own.
            c = QString::number(psk->m_cPlosny.FCIL_HS);
        } else {
            // The category is the last character but one of HS: "45" gives 4 and "451" gives 5. A
            // value of one character is taken whole, and an empty one gives an empty category.
            const QString hs = Text(first, "HS");
            c = hs.size() < 2 ? hs : hs.mid(hs.size() - 2, 1);
        }
        const QString lt = Text(psk, "LT");
        // Padding the category to eight characters keeps the two parts of the key apart. Without
        // it, category 4 with type 4K and category 44 with type K would both give "44K" and share
        // one item.
        auto* item = dynamic_cast<TPlochyLesnichTypu*>(PrvekKlice(PadLeft(c, 8, QLatin1Char('-')) + lt));
        if (!item) return;
        // The key is built from these two values, so writing them again for a later group of the
        // same item changes nothing; only the area accumulates.
        item->nLT = lt;
        item->nCHS = c;
        item->nPlocha += Plocha(psk);
    });
}

TPlanReadPlan TPlochyLesnichTypuMN::PlanCteni() const
{
    // Pripocti looks at the first storey in both modes, so the storeys' HS is added to the common
    // plan whatever PodleCilHS says.
    TPlanReadPlan plan = PlanSkupin();
    plan.Stored(TPlanLevel::Etaz, QStringLiteral("HS"));
    return plan;
}

TStatTabulka TPlochyLesnichTypuMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("CHS_LT");
    RadkySloupcu<TPlochyLesnichTypu>(
        t, *this, TPlochyLesnichTypu::Sloupce(),
        +[](const TPlochyLesnichTypu& item) { return item.CHS_LT(); });
    // The pair can serve as the primary index because items are kept by the same two values,
    // category and type.
    t.primaryIndex = QStringLiteral("CHS;LT");
    return t;
}

// ---- forest types against the built-in table ---------------------------------------------

const std::vector<TRadekSLT>& TabulkaSLT()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and later calls cost nothing.
    static const std::vector<TRadekSLT> table = [] {
        // The codes in table order, with the count of rows of each series.
        const char* const codes = "0X 1X 2X 3X 4X 0Z 1Z 2Z 3Z 4Z 5Z 6Z 7Z 8Z 9Z 0Y 2Y 3Y 4Y 5Y 6Y 7Y 8Y 1J "
                                  "3J 5J 6J 0N 1N 2N 3N 4N "
                                  "5N 6N 7N 8N 3F 4F 5F 6F 7F 8F 1A 2A 3A 4A 5A 6A 8A 0C 1C 2C 3C 4C 5C 0K9 "
                                  "1K9 2K9 3K9 4K9 5K9 6K9 "
                                  "7K9 8K9 9K9 2S9 3S9 4S9 5S9 6S9 7S9 8S9 0M9 1M9 2M9 3M9 4M9 5M9 6M9 7M9 "
                                  "8M9 1B9 2B9 3B9 4B9 5B9 6B9 "
                                  "7B9 1D9 2D9 3D9 4D9 5D9 6D9 5U 0M 1M 2M 3M 4M 5M 6M 7M 8M 0K 1K 2K 3K 4K "
                                  "5K 6K 7K 8K 9K 1I 2I 3I 4I "
                                  "5I 6I 1S 2S 3S 4S 5S 6S 7S 8S 1B 2B 3B 4B 5B 6B 7B 1H 2H 3H 4H 5H 6H 1D "
                                  "2D 3D 4D 5D 6D 1W 2W 3W 4W "
                                  "5W 1V 2V 3V 4V 5V 6V 7V 8V 0O 1O 2O 3O 4O 5O 6O 7O 8O 0P 1P 2P 3P 4P 5P "
                                  "6P 7P 8P 0Q 1Q 2Q 3Q 4Q 5Q "
                                  "6Q 7Q 8Q 0T 1T 2T 3T 5T 6T 7T 8T 0G 1G 2G 3G 4G 5G 6G 7G 8G 1V9 2V9 3V9 "
                                  "4V9 5V9 6V9 7V9 8V9 0R 3R "
                                  "4R 5R 6R 7R 8R 9R 1L 2L 3L 5L 6L 1U 3U";
        // The counts cut the code list into consecutive runs: the first 27 codes, 0X to 6J, belong
        // to the first series, the next 68, 0N to 5U, to the second. They add up to 227, the
        // number of codes. Inserting or removing a code means changing the count of its series, or
        // every later run shifts.
        const std::pair<const char*, int> series[] = {{"EXTRÉMNÍ", 27}, {"EXPONOVANÁ", 68}, {"KYSELÁ", 25},
            {"ŽIVNÁ", 32}, {"OGLEJENÁ", 35}, {"PODMÁČENÁ", 25}, {"RAŠELINNÁ", 8}, {"LUŽNÍ", 7}};
        const QStringList list = QString::fromLatin1(codes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<TRadekSLT> rows;
        qsizetype at = 0;
        // The position in the code list runs on across the series. The bound check stops at the
        // end of the list if the counts exceed it, while codes beyond the sum of the counts would
        // get no row.
        for (const auto& [name, count] : series)
            for (int i = 0; i < count && at < list.size(); ++i)
                rows.push_back({list[at++], QString::fromUtf8(name)});
        return rows;
    }();
    return table;
}

KAVRA_IMPLEMENT(TPlochyLesnichTypuKelmarek, kUnit)

std::span<const TSloupecPrvku<TPlochyLesnichTypuKelmarek>> TPlochyLesnichTypuKelmarek::Sloupce()
{
    return kSloupceTabulkyTypu;
}

void TPlochyLesnichTypuKelmarek::DescribeClass(TClassBuilder<TPlochyLesnichTypuKelmarek>& b)
{
    PublikujSloupce(b, Sloupce());
}

KAVRA_IMPLEMENT(TPlochyLesnichTypuKelmarekMN, kUnit)

TPlochyLesnichTypuKelmarekMN::TPlochyLesnichTypuKelmarekMN()
{
    FClass = &TPlochyLesnichTypuKelmarek::StaticClass();
    SetPredponaName(QStringLiteral("LT"));
    // All built-in codes get an item with zero area up front, so that Pripocti can find them by
    // name. The names stay empty for now, because the code lists are reached through a record and
    // none is at hand yet.
    for (const TRadekSLT& row : TabulkaSLT())
        if (auto* item = dynamic_cast<TPlochyLesnichTypuKelmarek*>(PrvekKlice(row.kod))) {
            item->nLT = row.kod;
            item->nEkologickaRada = row.ekologickaRada;
        }
}

void TPlochyLesnichTypuKelmarekMN::DescribeClass(TClassBuilder<TPlochyLesnichTypuKelmarekMN>& b)
{
    using T = TPlochyLesnichTypuKelmarekMN;
    // Writing SumaPlochy replaces the running total alone; the areas held by the items are not
    // touched.
    b.prop(
         "SumaPlochy", [](T* t) { return t->SumaPlochy; }, [](T* t, double v) { t->SumaPlochy = v; })
        .never();
}

namespace {
// The name of a site-type series (two characters) or a forest type in the
// record's code lists.
QString NazevLT(TElement* record, const QString& code)
{
    // The length of the code decides the list: 4K is looked up among the series, while 4K9, with
    // three characters, is looked up among the types.
    return RecordCodeText(record, code.size() == 2 ? TCodeList::TB_SLT : TCodeList::TB_LT,
        QStringLiteral("Kod"), code, QStringLiteral("POPIS"));
}
}  // namespace

// Adds each group's area to the item of its full type, failing that to the item of its series, and
// failing that to a new item made for the series. The total in SumaPlochy grows along with the
// items.
void TPlochyLesnichTypuKelmarekMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    // The names of the built-in items are filled in once per set, from the code lists of the first
    // compartment. The flag is raised before the loop, so a name not found there is not searched
    // for again in later compartments.
    if (!m_nazvy) {
        m_nazvy = true;
        for (int i = 0; i < Count(); ++i)
            if (auto* item = dynamic_cast<TPlochyLesnichTypuKelmarek*>(Get(i)))
                if (item->nNazevLT.isEmpty()) item->nNazevLT = NazevLT(&compartment, item->nLT);
    }
    ProKazdouSkupinu(compartment, [&](TPorost*, TPorostniSkupina* psk) {
        ShowStatus(infoEdit, psk->CeleOznaceni());
        const QString lt = Text(psk, "LT");
        const QString slt = Text(psk, "SLT");
        // The full type goes first because the table holds some three-character codes. A group of
        // type 4K9 meets its own row, while 4K1 has none and falls back to its series, 4K. The
        // order matters: with the series tried first, the rows such as 4K9 would get no area
        // whenever the series has a row too.
        TElement* found = prvekDleJmena(lt);
        if (!found) found = prvekDleJmena(slt);
        auto* item = dynamic_cast<TPlochyLesnichTypuKelmarek*>(found);
        if (!item) {
            // A series outside the built-in table gets its item here, with code, name and
            // ecological series set at once, since the filling of names above does not run again.
            // An item that was found keeps its own code, even if the group's type is more
            // detailed.
            item = dynamic_cast<TPlochyLesnichTypuKelmarek*>(PrvekKlice(slt));
            if (!item) return;
            item->nLT = slt;
            item->nNazevLT
                = RecordCodeText(psk, TCodeList::TB_SLT, QStringLiteral("Kod"), slt, QStringLiteral("POPIS"));
            item->nEkologickaRada = GetSLTCategoryForLT(slt);
        }
        // The same value goes into the item and into the total, which keeps SumaPlochy equal to
        // the sum of the items' areas as long as nobody writes the property.
        const double plocha = Plocha(psk);
        item->nPlocha += plocha;
        SumaPlochy += plocha;
    });
}

TPlanReadPlan TPlochyLesnichTypuKelmarekMN::PlanCteni() const { return PlanSkupin(); }

// Sums the items whose ecological series equals the argument exactly, letter case and accents
// included: "KYSELÁ" matches, "Kyselá" does not. A name that matches no item gives 0. The result
// covers the compartments added so far.
double TPlochyLesnichTypuKelmarekMN::PlochaEkolRady(const QString& HlEkolRada)
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyLesnichTypuKelmarek*>(Get(i)))
            if (item->nEkologickaRada == HlEkolRada) sum += item->nPlocha;
    return sum;
}

TStatTabulka TPlochyLesnichTypuKelmarekMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("LT_LT");
    t.labelEnd = QStringLiteral("LT");
    t.indexText = false;
    // The built-in types the unit has no area of are left out.
    const std::span<const TSloupecPrvku<TPlochyLesnichTypuKelmarek>> sloupce
        = TPlochyLesnichTypuKelmarek::Sloupce();
    // Fields and rows are built from the same column list, which keeps the cells in the order of
    // the fields. The rows are collected by hand here because items have to be left out.
    t.fields = PoleSloupcu(sloupce);
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyLesnichTypuKelmarek*>(Get(i)))
            if (item->nPlocha > 0.0001) {
                // The index passed is the item's position in the set, not the row's number, so it
                // can skip values where items were left out. The label is added together with its
                // row to keep the two lists parallel.
                t.rows.push_back(RadekSloupcu(sloupce, *item, i));
                t.rowLabels << item->nLT;
            }
    return t;
}

// ---- trophic series -------------------------------------------------------------------------

namespace {
// A trophic series: the key its item is filed under, the caption shown in the table, and the type
// letters that belong to it.
struct TRada {
    const char* key;
    const char* text;
    const char* letters;
};
// No letter appears in two series, so the order of the rows does not affect which one a letter
// finds. The captions repeat the letters for the reader, but the lookup uses the third column
// alone; a change of letters has to be made in both.
const TRada kRady[] = {
    {"Extremni", "Extrémní řada  (X,Z,Y)", "XZY"},
    {"Kysela", "Kyselá řada  (M,K,N,I)", "MKNI"},
    {"Zivna", "Živná řada  (S,F,C,B,W,H)", "SFCBWH"},
    {"ObohHumus", "Řada obohacená humusem /javorová/(D,A,J)", "DAJ"},
    {"ObohVodou", "Řada obohacená vodou /jasanová/(L,U,V)", "LUV"},
    {"Oglejena", "Oglejená řada  (O,P,Q)", "OPQ"},
    {"Podmacena", "Podmáčená řada  (T,G)", "TG"},
    {"Raselina", "Rašelinná řada  (R)", "R"},
};
}  // namespace

KAVRA_IMPLEMENT(TPlochyTrofickychRad, kUnit)

std::span<const TSloupecPrvku<TPlochyTrofickychRad>> TPlochyTrofickychRad::Sloupce() { return kSloupceRad; }

void TPlochyTrofickychRad::DescribeClass(TClassBuilder<TPlochyTrofickychRad>& b)
{
    PublikujSloupce(b, Sloupce());
}

KAVRA_IMPLEMENT(TPlochyTrofickychRadMN, kUnit)

TPlochyTrofickychRadMN::TPlochyTrofickychRadMN()
{
    FClass = &TPlochyTrofickychRad::StaticClass();
    SetPredponaName(QStringLiteral("Trof"));
}

void TPlochyTrofickychRadMN::DescribeClass(TClassBuilder<TPlochyTrofickychRadMN>& b)
{
    using T = TPlochyTrofickychRadMN;
    // Written True, makes the series items (scripts: S.inicializace = "True").
    b.prop(
         "inicializace", [](T*) { return false; },
         [](T* t, bool v) {
             // Writing False does nothing, and reading gives False even after the items were made,
             // so the property acts as a command and holds no state.
             if (v) t->inicializace();
         })
        .never();
}

// Finds the series of a type letter by searching the letter strings of kRady. Letter case counts:
// K belongs to the acid series, k to none. On a miss the result is false and key and text keep
// what they held.
bool TPlochyTrofickychRadMN::RadaPismene(QChar letter, QString& key, QString& text)
{
    // Both extra conditions guard the search. Without the limit of 128 the cast to char could cut
    // a foreign letter down to a valid one, as U+014D would become M. The null character must be
    // refused because strchr finds the terminating zero of any string, so it would match the first
    // series.
    for (const TRada& r : kRady)
        if (letter.unicode() < 128 && std::strchr(r.letters, char(letter.unicode())) && letter != QChar()) {
            key = QLatin1String(r.key);
            text = QString::fromUtf8(r.text);
            return true;
        }
    return false;
}

void TPlochyTrofickychRadMN::inicializace()
{
    // Makes the items in advance, so a series exists even if no group falls into it. Items already
    // present are found by the same key and get their caption again while their area stays, so a
    // repeated call does no harm.
    for (const TRada& r : kRady)
        if (auto* item = dynamic_cast<TPlochyTrofickychRad*>(PrvekKlice(QLatin1String(r.key))))
            item->nTrofickaRada = QString::fromUtf8(r.text);
}

// Sorts the groups by the second character of their forest type: 4K1 is counted through its K in
// the acid series. Items are made on demand, so the set works without inicializace, but then holds
// just the series that occur.
void TPlochyTrofickychRadMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouSkupinu(compartment, [&](TPorost*, TPorostniSkupina* psk) {
        ShowStatus(infoEdit, psk->CeleOznaceni());
        const QString lt = Text(psk, "LT");
        // A type shorter than two characters has no series letter, and at(1) requires that the
        // character exists. The areas of such groups are missing from this statistic, so its sum
        // can be below the total area.
        if (lt.size() < 2) return;
        QString key, text;
        // A letter of no series is counted in none.
        if (!RadaPismene(lt.at(1), key, text)) return;
        auto* item = dynamic_cast<TPlochyTrofickychRad*>(PrvekKlice(key));
        if (!item) return;
        item->nPlocha += Plocha(psk);
        item->nTrofickaRada = text;
    });
}

TPlanReadPlan TPlochyTrofickychRadMN::PlanCteni() const { return PlanSkupin(); }

TStatTabulka TPlochyTrofickychRadMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("Trof");
    t.labelMiddle = QStringLiteral("TROF");
    t.labelEnd = QStringLiteral("TROF");
    t.indexText = false;
    RadkySloupcu<TPlochyTrofickychRad>(t, *this, TPlochyTrofickychRad::Sloupce());
    return t;
}

// ---- vegetation zones and natural forest regions -------------------------------------------

KAVRA_IMPLEMENT(TPlochyLvs, kUnit)

std::span<const TSloupecPrvku<TPlochyLvs>> TPlochyLvs::Sloupce() { return kSloupceStupnu; }

void TPlochyLvs::DescribeClass(TClassBuilder<TPlochyLvs>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyLvsMN, kUnit)

TPlochyLvsMN::TPlochyLvsMN()
{
    FClass = &TPlochyLvs::StaticClass();
    SetPredponaName(QStringLiteral("LVS"));
}

void TPlochyLvsMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouSkupinu(compartment, [&](TPorost*, TPorostniSkupina* psk) {
        ShowStatus(infoEdit, psk->CeleOznaceni());
        // The zone number itself is the key, as text. Groups with zone 0 are not skipped but
        // gather in an item named "0".
        const QString lvs = QString::number(psk->m_cPlosny.FLVS);
        auto* item = dynamic_cast<TPlochyLvs*>(PrvekKlice(lvs));
        if (!item) return;
        item->nLvs = lvs;
        item->nPlocha += Plocha(psk);
    });
}

TPlanReadPlan TPlochyLvsMN::PlanCteni() const { return PlanSkupin(); }

TStatTabulka TPlochyLvsMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("LVS");
    RadkySloupcu<TPlochyLvs>(
        t, *this, TPlochyLvs::Sloupce(), +[](const TPlochyLvs& item) { return item.nLvs; });
    // The zone is the key of its item, so it occurs once in the table and can be its primary
    // index.
    t.primaryIndex = QStringLiteral("LVS");
    return t;
}

KAVRA_IMPLEMENT(TPlochyPLO, kUnit)

std::span<const TSloupecPrvku<TPlochyPLO>> TPlochyPLO::Sloupce() { return kSloupceOblasti; }

void TPlochyPLO::DescribeClass(TClassBuilder<TPlochyPLO>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyPLOMN, kUnit)

TPlochyPLOMN::TPlochyPLOMN()
{
    FClass = &TPlochyPLO::StaticClass();
    SetPredponaName(QStringLiteral("PLO"));
}

// The region is a field of the stand, not of the group, so all groups of a stand add their areas
// to the same item.
void TPlochyPLOMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouSkupinu(compartment, [&](TPorost* por, TPorostniSkupina* psk) {
        ShowStatus(infoEdit, psk->CeleOznaceni());
        const QString plo = Text(por, "LES_OBL");
        auto* item = dynamic_cast<TPlochyPLO*>(PrvekKlice(plo));
        if (!item) return;
        item->nPLO = plo;
        // The region's name is read anew for every group and overwrites the previous one; if
        // stands gave different names for one code, the last one met would remain.
        item->nPLO_nazev = Text(por, "LES_OBL_nazev");
        item->nPlocha += Plocha(psk);
    });
}

// This set depends on the stand level of the common plan, as the region's code and name are both
// read from the stand.
TPlanReadPlan TPlochyPLOMN::PlanCteni() const { return PlanSkupin(); }

TStatTabulka TPlochyPLOMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PLO");
    RadkySloupcu<TPlochyPLO>(
        t, *this, TPlochyPLO::Sloupce(), +[](const TPlochyPLO& item) { return item.nPLO; });
    t.primaryIndex = QStringLiteral("PLO");
    return t;
}

void RegisterSiteStatistics()
{
    // Item classes and sets are both registered, since each set makes its items from the class
    // held in FClass. The factories below tie the statistics' names to the sets and return a new,
    // empty set or one holding its built-in items at each call.
    RegisterKavraClass<TPlochyLesnichTypu>();
    RegisterKavraClass<TPlochyLesnichTypuMN>();
    RegisterKavraClass<TPlochyLesnichTypuKelmarek>();
    RegisterKavraClass<TPlochyLesnichTypuKelmarekMN>();
    RegisterKavraClass<TPlochyTrofickychRad>();
    RegisterKavraClass<TPlochyTrofickychRadMN>();
    RegisterKavraClass<TPlochyLvs>();
    RegisterKavraClass<TPlochyLvsMN>();
    RegisterKavraClass<TPlochyPLO>();
    RegisterKavraClass<TPlochyPLOMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyLesnichTypu1MN"), [] { return new TPlochyLesnichTypuMN(); });
    // The same class as for PlochyLesnichTypu1MN, but with the switch turned on before the set is
    // handed out, so that no group can be counted under the other kind of category.
    RegisterStatisticSetFactory(QStringLiteral("PlochyLesnichTypuCil_HSMN"), [] {
        auto* set = new TPlochyLesnichTypuMN();
        set->PodleCilHS = true;
        return set;
    });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyLesnichTypuKelmarekMN"), [] { return new TPlochyLesnichTypuKelmarekMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyTrofickychRadMN"), [] { return new TPlochyTrofickychRadMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyLvsMN"), [] { return new TPlochyLvsMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyPloMN"), [] { return new TPlochyPLOMN(); });
}
