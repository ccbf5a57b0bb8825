// Storeys by category and by district.
#include "forest/stats/categorylists.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/unit/lesnicelek.h"

#include <map>

namespace {

// Turns the storeys of a compartment into items that carry their grouping codes, and turns the
// items into report tables. Pripocti adds one item for each storey it can create, copying its
// area, management set and the codes of its stand. A column list for each item class drives both
// the published properties and the fields of the storey table, so the two change together. The
// summary works differently: it sorts the set itself by a text key and then adds up the areas by
// category and management set, so it needs the storeys collected first.
const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

QString Mezery(const QString& text, int width) { return PadLeft(text, width, QLatin1Char(' ')); }
// Zeros on the left make the text order of compartments follow their numbers: 2 becomes "0002" and
// sorts before "0017".
QString Nuly(qint32 n, int width) { return PadLeft(QString::number(n), width, QLatin1Char('0')); }

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// The management set is published before the categories and written after
// them.
using K = TEtazeDleKtgHS;
// NHS has two entries because its place as a property differs from its place as a field. The
// entries with a field name must run KTG, HS, ODD, DIL, POR, PSK, ETAZ, since a Paradox primary
// key covers the leading fields and Tabulka names these seven as its index.
const TSloupecPrvku<K> kSloupceKtg[] = {
    {"NHS", nullptr, S, 0, &K::NHS},
    {"NKtg", "KTG", S, 16, &K::NKtg},
    {"NHS", "HS", S, 6, &K::NHS, nullptr, true},
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {"NEtaz_PP1", "ETAZ_PP", F, 0, &TSeznEtazi::NEtaz_PP1, nullptr, true},
    {"NhsNktg", nullptr, S, 0, +[](const K& k) { return k.NhsNktg(); }},
};

using R = TEtazeDleReviruHS;
// REVIR joins two members into one field, so equal district codes under different administrations
// stay apart in the key. When both are empty the field is a single blank, not an empty text.
const TSloupecPrvku<R> kSloupceReviru[] = {
    {nullptr, "REVIR", S, 16, +[](const R& r) { return r.NSprava + QLatin1Char(' ') + r.NRevir; }},
    {"NHS", "HS", S, 6, &R::NHS},
    {"NRevir", nullptr, S, 0, &R::NRevir},
    {"NSprava", nullptr, S, 0, &R::NSprava},
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {"NEtaz_PP1", "ETAZ_PP", F, 0, &TSeznEtazi::NEtaz_PP1, nullptr, true},
    {"NhsNRevir", nullptr, S, 0, +[](const R& r) { return r.NhsNRevir(); }},
};

}  // namespace

// ---- items --------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TEtazeDleKtgHS, kUnit)

std::span<const TSloupecPrvku<TEtazeDleKtgHS>> TEtazeDleKtgHS::Sloupce() { return kSloupceKtg; }

// The published properties come from the same list as the table fields, so an edit of the list
// affects both.
void TEtazeDleKtgHS::DescribeClass(TClassBuilder<TEtazeDleKtgHS>& b) { PublikujSloupce(b, Sloupce()); }

QString TEtazeDleKtgHS::NhsNktg() const
{
    // Category "10", set "45", compartment 2 and marks "A" and "1" give "10 " + "      45" +
    // "0002" + "A1", that is "10       450002A1", followed by NPSK and NEtaz. TabulkaJenHS sorts
    // by this text, so the order of the parts is the order of the summary.
    return PadRight(NKtg, 3, QLatin1Char(' ')) + Mezery(NHS, 8) + Nuly(NOdd, 4) + NDil + NPor + NPSK + NEtaz;
}

KAVRA_IMPLEMENT(TEtazeDleReviruHS, kUnit)

std::span<const TSloupecPrvku<TEtazeDleReviruHS>> TEtazeDleReviruHS::Sloupce() { return kSloupceReviru; }

void TEtazeDleReviruHS::DescribeClass(TClassBuilder<TEtazeDleReviruHS>& b) { PublikujSloupce(b, Sloupce()); }

QString TEtazeDleReviruHS::NhsNRevir() const
{
    // With administration and district both empty and set "45", the text starts with 3 + 3 + 6 =
    // 12 blanks before "45".
    return Mezery(NSprava, 3) + Mezery(NRevir, 3) + Mezery(NHS, 8) + Nuly(NOdd, 4) + NDil + NPor + NPSK
        + NEtaz;
}

// ---- by category and management set -------------------------------------------------------------------

KAVRA_IMPLEMENT(TEtazeDleKtgHSMN, kUnit)

TEtazeDleKtgHSMN::TEtazeDleKtgHSMN()
{
    // Pripocti casts each new item to this class and skips the storey when the cast fails, so the
    // two must name the same class.
    FClass = &TEtazeDleKtgHS::StaticClass();
    SetPredponaName(QStringLiteral("EtKtgHS"));
}

void TEtazeDleKtgHSMN::DescribeClass(TClassBuilder<TEtazeDleKtgHSMN>& b)
{
    using T = TEtazeDleKtgHSMN;
    // Both switches are published through their setters, so setting one by name updates
    // ProvadetVypocet as well.
    b.prop("ProvadetVypocetEt", &T::ProvadetVypocetEt, &T::SetProvadetVypocetEt).never();
    b.prop("ProvadetVypocetSum", &T::ProvadetVypocetSum, &T::SetProvadetVypocetSum).never();
}

void TEtazeDleKtgHSMN::SetProvadetVypocetEt(bool on)
{
    // The common switch is worked out from both flags, so turning this one off while the summary
    // is still on keeps the collection running. A value set directly in ProvadetVypocet is
    // overwritten here.
    m_et = on;
    ProvadetVypocet = m_et || m_sum;
}

void TEtazeDleKtgHSMN::SetProvadetVypocetSum(bool on)
{
    m_sum = on;
    ProvadetVypocet = m_et || m_sum;
}

void TEtazeDleKtgHSMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // Items are created without a key, so storeys with equal codes stay separate and adding a
    // compartment twice gives its storeys twice. A return inside the lambda leaves out one storey
    // only; the walk goes on.
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        auto* item = dynamic_cast<TEtazeDleKtgHS*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NEtaz_PP1 = at.etaz->m_c.FETAZ_PP;
        item->NHS = at.etaz->GetPropertyStringByName(QStringLiteral("HS"));
        // The categories belong to the stand, so all storeys of one stand get the same text, for
        // example "32A/21C" for a stand with two categories.
        item->NKtg = at.por->Kategorie1Mn()->KategorieVcetnePrekryvu();
    });
}

TStatTabulka TEtazeDleKtgHSMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("EtKtgHS");
    RadkySloupcu<TEtazeDleKtgHS>(t, *this, TEtazeDleKtgHS::Sloupce());
    // Category and management set repeat from storey to storey; the compartment and the marks
    // after them tell the rows apart.
    t.primaryIndex = QStringLiteral("KTG;HS;ODD;DIL;POR;PSK;ETAZ");
    DesetinnaJakoText(t);
    return t;
}

TStatTabulka TEtazeDleKtgHSMN::TabulkaJenHS()
{
    TStatTabulka t;
    t.label = QStringLiteral("KtgHS");
    // KTG and HS lead because they form the primary key, and PLOCHA must stay third because the
    // summing below addresses it as row[2].
    t.fields = {{QStringLiteral("KTG"), TFieldType::ftString, 16},
        {QStringLiteral("HS"), TFieldType::ftString, 6}, {QStringLiteral("PLOCHA"), TFieldType::ftFloat, 0}};
    t.primaryIndex = QStringLiteral("KTG;HS");
    if (Count() > 1) setridPodlePropertyString(QStringLiteral("NhsNktg"), true);
    // The sort compares trimmed texts, so the storeys of one pair need not
    // lie next to each other (a stand without categories, management sets
    // sharing leading digits): every storey adds to its pair's one row.
    std::map<std::pair<QString, QString>, size_t> radky;
    for (int i = 0; i < Count(); ++i) {
        auto* item = dynamic_cast<TEtazeDleKtgHS*>(Get(i));
        if (!item) continue;
        // The map holds the row number of each pair. For a new pair, emplace stores the current
        // row count, which is the number of the row pushed next; for a known pair it changes
        // nothing and returns the earlier number.
        const auto [at, novy] = radky.emplace(std::make_pair(item->NKtg, item->NHS), t.rows.size());
        if (novy) {
            t.rows.push_back({item->NKtg, item->NHS, 0.0});
            t.rowLabels << item->NKtg + QLatin1Char(' ') + item->NHS;
        }
        // The reference is taken after push_back, which may move the rows in memory. Storeys of
        // 1.25 and 0.75 under "10" and "45" both land in one row: 0.0 + 1.25 + 0.75 = 2.0.
        std::vector<QVariant>& row = t.rows[at->second];
        row[2] = row[2].toDouble() + item->NEtaz_PP1;
    }
    return t;
}

QString TEtazeDleKtgHSMN::DoTabulkyJenHS(const TCilTabulky* cil, const TStatusText& infoEdit)
{
    // The check comes before TabulkaJenHS is called, so a call that writes nothing also leaves the
    // order of the items alone.
    if (!m_sum || !cil) return QString();
    return ZapisStatTabulku(*cil, TabulkaJenHS(), infoEdit);
}

// ---- by administration, district and management set ------------------------------------------------------

KAVRA_IMPLEMENT(TEtazeDleReviruHSMN, kUnit)

TEtazeDleReviruHSMN::TEtazeDleReviruHSMN()
{
    FClass = &TEtazeDleReviruHS::StaticClass();
    SetPredponaName(QStringLiteral("EtRevirHS"));
}

void TEtazeDleReviruHSMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // Administration and district are read from the stand, the management set and the area from
    // the storey. This set adds no switches of its own, so ProvadetVypocet is set directly.
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        auto* item = dynamic_cast<TEtazeDleReviruHS*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NEtaz_PP1 = at.etaz->m_c.FETAZ_PP;
        item->NHS = at.etaz->GetPropertyStringByName(QStringLiteral("HS"));
        item->NSprava = at.por->GetPropertyStringByName(QStringLiteral("ORG_UROVEN1"));
        item->NRevir = at.por->GetPropertyStringByName(QStringLiteral("ORG_UROVEN2"));
    });
}

TStatTabulka TEtazeDleReviruHSMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("EtRevirHS");
    RadkySloupcu<TEtazeDleReviruHS>(t, *this, TEtazeDleReviruHS::Sloupce());
    t.primaryIndex = QStringLiteral("REVIR;HS;ODD;DIL;POR;PSK;ETAZ");
    DesetinnaJakoText(t);
    return t;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterCategoryListStatistics()
{
    RegisterKavraClass<TEtazeDleKtgHS>();
    RegisterKavraClass<TEtazeDleReviruHS>();
    RegisterKavraClass<TEtazeDleKtgHSMN>();
    RegisterKavraClass<TEtazeDleReviruHSMN>();
    // The factory names begin with "L" where the class names begin with "T"; a set is asked for by
    // the factory name.
    RegisterStatisticSetFactory(QStringLiteral("LEtazeDleKtgHSMN"), [] { return new TEtazeDleKtgHSMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LEtazeDleReviruHSMN"), [] { return new TEtazeDleReviruHSMN(); });
}
