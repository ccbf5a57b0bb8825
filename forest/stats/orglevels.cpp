// The land balance by organisation levels and compartments.
#include "forest/stats/orglevels.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/unit/lesnicelek.h"

#include <QHash>

namespace {

// Sums the land areas of stands by two organisation level codes and compartment, then turns the
// sums into table rows. Pripocti walks one compartment and adds each stand's areas to an item
// found by a text key, so repeated calls accumulate. Tabulka later reads those items and joins the
// ones whose codes come to the same numbers. One column list, kSloupce, serves both the published
// properties and the table.
const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

// The number of an organisation level's code: blanks removed, none as 0; a
// code that is not a whole number counts by its digits.
qint32 CisloUrovne(const QString& code)
{
    const QString text = RemoveSpacesOrZero(code);
    bool ok = false;
    // toInt also fails on a number too large for qint32, so such a code takes the digits path as
    // well.
    const qint32 n = text.toInt(&ok);
    return ok ? n : DigitsToIntSafe(text);
}

constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// The compartment is published first and written after the two levels.
using T = TOddeleniPoOrgUrovnich;
// An entry with nullptr as its second name has no table column: NOdd is published by the first
// entry and written as ODD by the fourth. The written columns must keep the three keys ahead of
// the areas, since Tabulka sums from the fourth column on.
const TSloupecPrvku<T> kSloupce[] = {
    {"NOdd", nullptr, I, 0, &T::NOdd},
    {"NORG_UROVEN1", "ORG_UR1", I, 0, &T::NORG_UROVEN1},
    {"NORG_UROVEN2", "ORG_UR2", I, 0, &T::NORG_UROVEN2},
    {"NOdd", "ODD", I, 0, &T::NOdd, nullptr, true},
    {"NPorostniPuda", "PORPUDA", F, 0, &T::NPorostniPuda},
    {"NPlBezlesi", "PLBZL", F, 0, &T::NPlBezlesi},
    {"NLesniPuda", "LESPUDA", F, 0, &T::NLesniPuda},
    {"NPlJinePoz", "PLJINE", F, 0, &T::NPlJinePoz},
    {"NPlPUPFL", "PLPUPFL", F, 0, &T::NPlPUPFL},
    {"NPlOstatni", "PLOST", F, 0, &T::NPlOstatni},
    {"NPlCelk", "PLCElK", F, 0, &T::NPlCelk},
    {"ORG1ORG2ODD", nullptr, TFieldType::ftString, 0, +[](const T& t) { return t.ORG1ORG2ODD(); }},
};

}  // namespace

KAVRA_IMPLEMENT(TOddeleniPoOrgUrovnich, kUnit)

std::span<const TSloupecPrvku<TOddeleniPoOrgUrovnich>> TOddeleniPoOrgUrovnich::Sloupce() { return kSloupce; }

void TOddeleniPoOrgUrovnich::DescribeClass(TClassBuilder<TOddeleniPoOrgUrovnich>& b)
{
    PublikujSloupce(b, Sloupce());
}

// Levels 12 and 3 in compartment 7 give "001200030007". Tabulka also joins items by this text, so
// a change here changes which rows merge.
QString TOddeleniPoOrgUrovnich::ORG1ORG2ODD() const
{
    const QChar nula(QLatin1Char('0'));
    return PadLeft(QString::number(NORG_UROVEN1), 4, nula) + PadLeft(QString::number(NORG_UROVEN2), 4, nula)
        + PadLeft(QString::number(NOdd), 4, nula);
}

KAVRA_IMPLEMENT(TOddeleniPoOrgUrovnichMN, kUnit)

TOddeleniPoOrgUrovnichMN::TOddeleniPoOrgUrovnichMN()
{
    FClass = &TOddeleniPoOrgUrovnich::StaticClass();
    SetPredponaName(QStringLiteral("OddOrgUr"));
}

void TOddeleniPoOrgUrovnichMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    const QChar pomlcka(QLatin1Char('-'));
    const QString odd = PadLeft(QString::number(compartment.ODD()), 4, pomlcka);
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            const QString org1 = por->GetPropertyStringByName(QStringLiteral("ORG_UROVEN1"));
            const QString org2 = por->GetPropertyStringByName(QStringLiteral("ORG_UROVEN2"));
            // The key takes the codes as text, padded with dashes: 12, 3 and compartment 7 give
            // "-12-3---7". A stand without levels ("--------4") thus stays a separate item from
            // one coded 0 ("--0-0---4"), though both get the numbers 0 and 0.
            auto* item = dynamic_cast<TOddeleniPoOrgUrovnich*>(
                PrvekKlice(PadLeft(org1, 3, pomlcka) + PadLeft(org2, 2, pomlcka) + odd));
            if (!item) continue;
            item->NOdd = compartment.ODD();
            item->NORG_UROVEN1 = CisloUrovne(org1);
            item->NORG_UROVEN2 = CisloUrovne(org2);
            const double pupfl = PlochaPUPFL(por);
            const double ostatni = PlochaOSTATNI(por);
            item->NPorostniPuda += PorostniPuda(por);
            item->NPlBezlesi += PlochaBEZLESI(por);
            item->NLesniPuda += PlochaLesnichPozemku(por);
            item->NPlJinePoz += PlochaJinychPozemku(por);
            item->NPlPUPFL += pupfl;
            item->NPlOstatni += ostatni;
            item->NPlCelk += pupfl + ostatni;
        }
    }
}

TStatTabulka TOddeleniPoOrgUrovnichMN::Tabulka()
{
    const std::span<const TSloupecPrvku<TOddeleniPoOrgUrovnich>> sloupce = TOddeleniPoOrgUrovnich::Sloupce();
    TStatTabulka t;
    t.label = QStringLiteral("OddOrgUr");
    t.fields = PoleSloupcu(sloupce);
    t.primaryIndex = QStringLiteral("ORG_UR1;ORG_UR2;ODD");
    // Holds row positions, not references, because push_back may move the rows.
    QHash<QString, size_t> rowOfKey;
    for (int i = 0; i < Count(); ++i) {
        auto* item = dynamic_cast<TOddeleniPoOrgUrovnich*>(Get(i));
        if (!item) continue;
        std::vector<QVariant> row = RadekSloupcu(sloupce, *item, i);
        const QString key = item->ORG1ORG2ODD();
        const auto found = rowOfKey.constFind(key);
        if (found == rowOfKey.constEnd()) {
            rowOfKey.insert(key, t.rows.size());
            t.rows.push_back(std::move(row));
            // A label is added just with a new row, so the labels stay parallel to t.rows.
            t.rowLabels << item->GetName();
            continue;
        }
        // The areas follow the three key fields.
        std::vector<QVariant>& into = t.rows[*found];
        // Stand land of 1.5 and 2.0 under one key becomes 3.5; the key columns keep the first
        // item's values.
        for (size_t f = 3; f < row.size(); ++f) into[f] = into[f].toDouble() + row[f].toDouble();
    }
    return t;
}

// The stands' organisation levels and the areas of their land records.
TPlanReadPlan TOddeleniPoOrgUrovnichMN::PlanCteni() const
{
    // The plan starts from nothing, so a level that Pripocti comes to need must be added here too.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Bezlesi,
             TPlanLevel::JinyPozemek, TPlanLevel::Ostatni})
        plan.WholeLevel(level);
    return plan;
}

void RegisterOrgLevelStatistics()
{
    RegisterKavraClass<TOddeleniPoOrgUrovnich>();
    RegisterKavraClass<TOddeleniPoOrgUrovnichMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("OddeleniPoOrgUrovnichMN"), [] { return new TOddeleniPoOrgUrovnichMN(); });
}
