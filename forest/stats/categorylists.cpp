// Storeys by category and by district.
#include "forest/stats/categorylists.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/stats/itemproperties.h"
#include "forest/unit/lesnicelek.h"

#include <map>

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

QString Mezery(const QString& text, int width) { return PadLeft(text, width, QLatin1Char(' ')); }
QString Nuly(qint32 n, int width) { return PadLeft(QString::number(n), width, QLatin1Char('0')); }

// The marks and the storey's area, after the grouping fields.
std::vector<TSloupecPolozky> SloupceEtaze(std::vector<TSloupecPolozky> sloupce)
{
    sloupce.insert(sloupce.end(),
        {{"ODD", TFieldType::ftInteger, 0, "NOdd"}, {"DIL", TFieldType::ftString, 1, "NDil"},
            {"POR", TFieldType::ftString, 1, "NPor"}, {"PSK", TFieldType::ftString, 15, "NPSK"},
            {"ETAZ", TFieldType::ftString, 4, "NEtaz"}, {"ETAZ_PP", TFieldType::ftFloat, 0, "NEtaz_PP1"}});
    return sloupce;
}

}  // namespace

// ---- items --------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TEtazeDleKtgHS, kUnit)

void TEtazeDleKtgHS::DescribeClass(TClassBuilder<TEtazeDleKtgHS>& b)
{
    PolePrvku(b, "NHS", &TEtazeDleKtgHS::NHS);
    PolePrvku(b, "NKtg", &TEtazeDleKtgHS::NKtg);
    b.readOnly("NhsNktg", &TEtazeDleKtgHS::NhsNktg).never();
}

QString TEtazeDleKtgHS::NhsNktg() const
{
    return PadRight(NKtg, 3, QLatin1Char(' ')) + Mezery(NHS, 8) + Nuly(NOdd, 4) + NDil + NPor + NPSK + NEtaz;
}

KAVRA_IMPLEMENT(TEtazeDleReviruHS, kUnit)

void TEtazeDleReviruHS::DescribeClass(TClassBuilder<TEtazeDleReviruHS>& b)
{
    PolePrvku(b, "NHS", &TEtazeDleReviruHS::NHS);
    PolePrvku(b, "NRevir", &TEtazeDleReviruHS::NRevir);
    PolePrvku(b, "NSprava", &TEtazeDleReviruHS::NSprava);
    b.readOnly("NhsNRevir", &TEtazeDleReviruHS::NhsNRevir).never();
}

QString TEtazeDleReviruHS::NhsNRevir() const
{
    return Mezery(NSprava, 3) + Mezery(NRevir, 3) + Mezery(NHS, 8) + Nuly(NOdd, 4) + NDil + NPor + NPSK
        + NEtaz;
}

// ---- by category and management set -------------------------------------------------------------------

KAVRA_IMPLEMENT(TEtazeDleKtgHSMN, kUnit)

TEtazeDleKtgHSMN::TEtazeDleKtgHSMN()
{
    FClass = &TEtazeDleKtgHS::StaticClass();
    SetPredponaName(QStringLiteral("EtKtgHS"));
}

void TEtazeDleKtgHSMN::DescribeClass(TClassBuilder<TEtazeDleKtgHSMN>& b)
{
    using T = TEtazeDleKtgHSMN;
    b.prop("ProvadetVypocetEt", &T::ProvadetVypocetEt, &T::SetProvadetVypocetEt).never();
    b.prop("ProvadetVypocetSum", &T::ProvadetVypocetSum, &T::SetProvadetVypocetSum).never();
}

void TEtazeDleKtgHSMN::SetProvadetVypocetEt(bool on)
{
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
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        auto* item = dynamic_cast<TEtazeDleKtgHS*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NEtaz_PP1 = at.etaz->m_c.FETAZ_PP;
        item->NHS = at.etaz->GetPropertyStringByName(QStringLiteral("HS"));
        item->NKtg = at.por->Kategorie1Mn()->KategorieVcetnePrekryvu();
    });
}

TStatTabulka TEtazeDleKtgHSMN::Tabulka()
{
    return TabulkaPolozek(*this, QStringLiteral("EtKtgHS"),
        SloupceEtaze({{"KTG", TFieldType::ftString, 16, "NKtg"}, {"HS", TFieldType::ftString, 6, "NHS"}}),
        QStringLiteral("KTG;HS;ODD;DIL;POR;PSK;ETAZ"));
}

TStatTabulka TEtazeDleKtgHSMN::TabulkaJenHS()
{
    TStatTabulka t;
    t.label = QStringLiteral("KtgHS");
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
        const auto [at, novy] = radky.emplace(std::make_pair(item->NKtg, item->NHS), t.rows.size());
        if (novy) {
            t.rows.push_back({item->NKtg, item->NHS, 0.0});
            t.rowLabels << item->NKtg + QLatin1Char(' ') + item->NHS;
        }
        std::vector<QVariant>& row = t.rows[at->second];
        row[2] = row[2].toDouble() + item->NEtaz_PP1;
    }
    return t;
}

QString TEtazeDleKtgHSMN::DoTabulkyJenHS(const TCilTabulky* cil, const TStatusText& infoEdit)
{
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
    TStatTabulka t = TabulkaPolozek(*this, QStringLiteral("EtRevirHS"),
        SloupceEtaze(
            {{"REVIR", TFieldType::ftString, 16, "NSprava"}, {"HS", TFieldType::ftString, 6, "NHS"}}),
        QStringLiteral("REVIR;HS;ODD;DIL;POR;PSK;ETAZ"));
    // The district field holds the administration, a blank and the district.
    size_t r = 0;
    for (int i = 0; i < Count() && r < t.rows.size(); ++i)
        if (auto* item = dynamic_cast<TEtazeDleReviruHS*>(Get(i)))
            t.rows[r++][0] = item->NSprava + QLatin1Char(' ') + item->NRevir;
    return t;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterCategoryListStatistics()
{
    RegisterKavraClass<TEtazeDleKtgHS>();
    RegisterKavraClass<TEtazeDleReviruHS>();
    RegisterKavraClass<TEtazeDleKtgHSMN>();
    RegisterKavraClass<TEtazeDleReviruHSMN>();
    RegisterStatisticSetFactory(QStringLiteral("LEtazeDleKtgHSMN"), [] { return new TEtazeDleKtgHSMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LEtazeDleReviruHSMN"), [] { return new TEtazeDleReviruHSMN(); });
}
