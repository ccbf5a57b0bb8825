// Areas per target management set.
#include "forest/stats/targetsets.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/text.h"
#include "forest/mensuration/species.h"
#include "forest/records/areas.h"
#include "forest/records/rulehooks.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"

#include <QDir>

#include <cmath>

namespace {

// Sums areas per target management set and turns them into table rows. Two of the sets start with
// an item for each built-in target set and add the area of stand groups or of storeys through
// Pridej. The third makes items only for the target sets it meets, and after the run spreads each
// area over species by the share table, then appends a total. In all of them the two-digit code
// from KlicCilHS is the key that leads equal target sets to one item, so areas must be added
// before Dokonci completes the species.
const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

// The percents of each target set add up to 100, so the species areas of a set give its whole area
// again; keep that when changing a row. The order of the rows is also the order of the species in
// the items. The codes have no leading zero, which is harmless because they are compared as
// numbers.
const TCilHSDrevRadek kVychoziRadky[] = {
    {"1", "BO", 25},
    {"1", "DB", 30},
    {"1", "SM", 15},
    {"1", "BK", 30},
    {"13", "BO", 80},
    {"13", "DB", 10},
    {"13", "SM", 3},
    {"13", "BR", 3},
    {"13", "BK", 4},
    {"19", "DB", 70},
    {"19", "JS", 20},
    {"19", "LP", 4},
    {"19", "JV", 3},
    {"19", "OL", 3},
    {"21", "BO", 60},
    {"21", "DB", 20},
    {"21", "LP", 8},
    {"21", "JV", 2},
    {"21", "BK", 10},
    {"23", "BO", 70},
    {"23", "DB", 20},
    {"23", "BR", 2},
    {"23", "LP", 4},
    {"23", "BK", 4},
    {"25", "DB", 80},
    {"25", "JS", 4},
    {"25", "LP", 4},
    {"25", "JV", 4},
    {"25", "BK", 4},
    {"25", "JD", 4},
    {"27", "BO", 70},
    {"27", "DB", 8},
    {"27", "SM", 3},
    {"27", "BR", 3},
    {"27", "BK", 8},
    {"27", "JD", 8},
    {"29", "SM", 5},
    {"29", "BR", 5},
    {"29", "JS", 30},
    {"29", "OL", 60},
    {"43", "BO", 30},
    {"43", "DB", 15},
    {"43", "SM", 30},
    {"43", "LP", 5},
    {"43", "BK", 15},
    {"43", "JD", 5},
    {"45", "DB", 10},
    {"45", "SM", 70},
    {"45", "JS", 2},
    {"45", "LP", 3},
    {"45", "JV", 3},
    {"45", "BK", 10},
    {"45", "JD", 2},
};

using C = TPlochyCilHS;
// An entry without a column name is a property only: the name of the target set is published but
// not written to the table, so the area is the second column.
const TSloupecPrvku<C> kSloupceCilHS[] = {
    {"nCilHS", "CilHS", TFieldType::ftString, 3, &C::nCilHS},
    {"nNazevCilHS", nullptr, TFieldType::ftString, 0, &C::nNazevCilHS},
    {"nPlocha", "PLOCHA", TFieldType::ftFloat, 0, &C::nPlocha},
};

const QString kTabulkaPodilu = QStringLiteral("cilHSDrev.db");
// Serves both as the code of the total item and as the mark by which Tabulka recognises it.
const QString kCelkem = QStringLiteral("Celkem");

// Calls f(stand group) for every live stand group of the compartment, each
// set in its order.
template <class F> void ProKazdouSkupinu(TOddeleni& c, F&& f)
{
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        // Empty places are skipped on each of the three levels, so f gets no null group.
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            TPorostniSkupinaMN* skupiny = por->PorostniSkupinaMN();
            for (int s = 0; s < skupiny->Count(); ++s)
                if (TPorostniSkupina* psk = skupiny->At(s)) f(psk);
        }
    }
}

// 1 gives "01" and 25 gives "25". Every lookup by target set must go through here, or the same set
// would get a second item.
QString KlicCilHS(qint32 n) { return PadLeft(QString::number(n), 2, QLatin1Char('0')); }

// The file of the share table in the folder (letter case ignored); empty
// when there is none.
QString NajdiTabulkuPodilu(const QString& folder)
{
    // Without the case-insensitive comparison, a table named in other letter case would be missed
    // on a case-sensitive file system and a second one made beside it.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name.compare(kTabulkaPodilu, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(name);
    return QString();
}

// The target set stays text here. It is turned into a number only when the completion reaches the
// row, so a bad code does not keep the rows above it from being used.
struct TRadekPodilu {
    QString cilHS;
    QString drev;
    double procento = 0;
};

// The rows of the share table, made with the default rows when missing; a
// unit without a PHS folder (plan text files) takes the default rows as
// they stand and has nothing written.
std::vector<TRadekPodilu> NactiPodily(const QString& folder)
{
    if (folder.trimmed().isEmpty()) {
        std::vector<TRadekPodilu> rows;
        for (const TCilHSDrevRadek& r : kVychoziRadky)
            rows.push_back({QString::fromLatin1(r.cilHS), QString::fromLatin1(r.drev), r.procento});
        return rows;
    }
    QString path = NajdiTabulkuPodilu(folder);
    // A new table is written and then read back below like one that was already there, so both
    // cases take the same path. It gets no primary index.
    if (path.isEmpty()) {
        TStatTabulka t;
        t.label = QStringLiteral("cilHSDrev");
        t.indexText = false;
        t.fields = {{QStringLiteral("CilHS"), TFieldType::ftString, 3},
            {QStringLiteral("DREV"), TFieldType::ftString, 3},
            {QStringLiteral("Procento"), TFieldType::ftFloat, 0}};
        for (const TCilHSDrevRadek& r : kVychoziRadky)
            t.rows.push_back({QString::fromLatin1(r.cilHS), QString::fromLatin1(r.drev), r.procento});
        path = ZapisStatTabulku({folder, kTabulkaPodilu}, t, {});
    }
    std::vector<TRadekPodilu> rows;
    dx::tables::TTable table;
    // The folder acts as the database and the file name as the table, so the path is split in two.
    table.SetDatabaseName(QFileInfo(path).absolutePath());
    table.SetTableName(QFileInfo(path).fileName());
    table.Open();
    dx::tables::TField& cil = table.FieldByName(QStringLiteral("CilHS"));
    dx::tables::TField& drev = table.FieldByName(QStringLiteral("DREV"));
    dx::tables::TField& procento = table.FieldByName(QStringLiteral("Procento"));
    for (table.First(); !table.Eof(); table.Next())
        rows.push_back({cil.AsString(), drev.AsString(), procento.AsFloat()});
    table.Close();
    return rows;
}

}  // namespace

std::span<const TCilHSDrevRadek> VychoziCilHSDrev() { return kVychoziRadky; }

// ---- items ---------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyCilHS, kUnit)

std::span<const TSloupecPrvku<TPlochyCilHS>> TPlochyCilHS::Sloupce() { return kSloupceCilHS; }

void TPlochyCilHS::DescribeClass(TClassBuilder<TPlochyCilHS>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyCilHSDrev, kUnit)

void TPlochyCilHSDrev::DescribeClass(TClassBuilder<TPlochyCilHSDrev>& b)
{
    b.readOnly("MaxDrev", &TPlochyCilHSDrev::MaxDrev).never();
}

// k counts from 1, so k = 1 is FPdrev[0]. The pointer leads into the vector and is no longer valid
// once a species is appended.
const TPdrev* TPlochyCilHSDrev::Drevina(int k) const
{
    return k >= 1 && k <= MaxDrev() ? &FPdrev[size_t(k - 1)] : nullptr;
}

// ---- by the stand group's and the storey's target set -----------------------------------------------

KAVRA_IMPLEMENT(TPlochyCilHSpMN, kUnit)

TPlochyCilHSpMN::TPlochyCilHSpMN()
{
    // The item class and the name prefix must be set before the loop, which already makes items.
    FClass = &TPlochyCilHS::StaticClass();
    SetPredponaName(QStringLiteral("CilHS"));
    for (const auto& [code, name] : CilHSTabulka())
        if (auto* item = dynamic_cast<TPlochyCilHS*>(PrvekKlice(KlicCilHS(code)))) {
            // The padded code stays in the item until an area is added to it, so an unused set 1
            // is shown as "01".
            item->nCilHS = KlicCilHS(code);
            item->nNazevCilHS = name;
        }
}

// Finds the item by the padded key, so a set from the built-in table meets the item made in the
// constructor. The code is then rewritten without padding: after the first call for set 1 the row
// shows "1" instead of "01", even when the area is 0. Returns null when the item is not of the
// expected class, and then nothing is added.
TPlochyCilHS* TPlochyCilHSpMN::Pridej(qint32 n, double plocha)
{
    auto* item = dynamic_cast<TPlochyCilHS*>(PrvekKlice(KlicCilHS(n)));
    if (!item) return nullptr;
    item->nCilHS = QString::number(n);
    item->nPlocha += plocha;
    return item;
}

TStatTabulka TPlochyCilHSpMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("CilHS");
    RadkySloupcu<TPlochyCilHS>(t, *this, TPlochyCilHS::Sloupce());
    // The code can serve as the key because there is one item per target set, and it holds either
    // the padded or the plain form, not both.
    t.primaryIndex = QStringLiteral("CilHS");
    return t;
}

KAVRA_IMPLEMENT(TPlochyCilHSzLTMN, kUnit)

TPlanReadPlan TPlochyCilHSzLTMN::PlanCteni() const
{
    return TPlanReadPlan::Nothing().WholeLevel(TPlanLevel::Skupina);
}

void TPlochyCilHSzLTMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouSkupinu(compartment, [&](TPorostniSkupina* psk) {
        if (infoEdit) infoEdit(psk->CeleOznaceni());
        Pridej(psk->m_cPlosny.FCIL_HS, Plocha(psk));
    });
}

KAVRA_IMPLEMENT(TPlochyCilHSzHSMN, kUnit)

TPlanReadPlan TPlochyCilHSzHSMN::PlanCteni() const
{
    // Names the two storey values the walk below needs: HS, from which the target set is derived,
    // and ETAZ_PP, the area that is added.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.Stored(TPlanLevel::Etaz, QStringLiteral("HS")).Stored(TPlanLevel::Etaz, QStringLiteral("ETAZ_PP"));
    return plan;
}

void TPlochyCilHSzHSMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        if (infoEdit) infoEdit(at.etaz->CeleOznaceni());
        // Each storey adds its own area to its own target set, so the storeys of one group may
        // fall into different rows; the set recorded at the group plays no part.
        Pridej(CIL_HSzHS(at.etaz), at.etaz->m_c.FETAZ_PP);
    });
}

// ---- with the species composition -------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyCilHSDrevMN, kUnit)

TPlochyCilHSDrevMN::TPlochyCilHSDrevMN()
{
    FClass = &TPlochyCilHSDrev::StaticClass();
    SetPredponaName(QStringLiteral("cHSDr"));
}

TPlanReadPlan TPlochyCilHSDrevMN::PlanCteni() const
{
    return TPlanReadPlan::Nothing().WholeLevel(TPlanLevel::Skupina);
}

void TPlochyCilHSDrevMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouSkupinu(compartment, [&](TPorostniSkupina* psk) {
        if (infoEdit) infoEdit(psk->CeleOznaceni());
        const qint32 n = psk->m_cPlosny.FCIL_HS;
        // The item appears when its target set is first met, so sets without a stand group have no
        // item, unlike in the two statistics above.
        auto* item = dynamic_cast<TPlochyCilHSDrev*>(PrvekKlice(KlicCilHS(n)));
        if (!item) return;
        // Must stay a plain number, since the completion reads it back to find the matching share
        // rows.
        item->nCilHS = QString::number(n);
        item->nNazevCilHS = GetCilHSName(n);
        item->nPlocha += Plocha(psk);
    });
}

// Runs after the areas are complete, because the species areas are computed from the final area of
// each item.
void TPlochyCilHSDrevMN::Dokonci(TLesniCelek& unit) { dopocitejDreviny(unit.PHSNazev()); }

void TPlochyCilHSDrevMN::dopocitejDreviny(const QString& VPhsZdroj)
{
    // The shares are read before any item is touched, so a table that cannot be read leaves all
    // items as they were.
    const std::vector<TRadekPodilu> radky = NactiPodily(VPhsZdroj);
    // The total is made apart and appended when every item is complete.
    auto total = std::make_unique<TPlochyCilHSDrev>();
    total->nCilHS = kCelkem;
    // Called once, when all items are done, since the percents need the final area of the total.
    // With 10.5 ha of a species in 20 ha the share is 52.5; with no area it is 0 instead of a
    // division by zero. AddElement takes the object over, so total is empty afterwards.
    auto dokoncit = [&] {
        for (TPdrev& d : total->FPdrev) d.proc = total->nPlocha > 0 ? d.plocha / total->nPlocha * 100 : 0.0;
        total->SetName(PredponaName() + QLatin1Char(' ') + kCelkem);
        AddElement(total.release());
    };
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        auto* item = dynamic_cast<TPlochyCilHSDrev*>(Get(i));
        if (!item) continue;
        // Both codes are compared as numbers, so "01" and "1" in the share table mean the same
        // set.
        const int cislo = DigitsToIntSafe(item->nCilHS);
        for (const TRadekPodilu& r : radky) {
            bool ok = false;
            const int cil = r.cilHS.trimmed().toInt(&ok);
            // The check stands before the comparison of sets, so a bad row stops the work at the
            // first item even if that item has another target set. The exception also frees the
            // total, which is not yet in the set. Without items no row is checked.
            if (!ok) {
                // What was completed so far stays; the total is not added.
                throw Exception(QString::fromUtf8("Tabulka %1: \"%2\" není celé číslo.")
                                    .arg(QDir(VPhsZdroj).filePath(kTabulkaPodilu), r.cilHS));
            }
            if (cil != cislo) continue;
            TPdrev d;
            d.dr = r.drev;
            // Rounds to whole percents, halves to the even number in the default rounding mode:
            // 2.5 gives 2 and 0.5 gives 0. A species with share 0 is still entered.
            d.proc = std::nearbyint(r.procento);
            d.plocha = item->nPlocha * d.proc / 100;
            item->FPdrev.push_back(d);
            // The total keeps one entry per species, in the order of first appearance. For 10 ha
            // in set 1 and 10 ha in set 13, BO gets 2.5 and then 8.0, together 10.5 ha. The share
            // stays 0 until the end.
            auto same = std::find_if(
                total->FPdrev.begin(), total->FPdrev.end(), [&](const TPdrev& t) { return t.dr == d.dr; });
            if (same != total->FPdrev.end())
                same->plocha += d.plocha;
            else
                total->FPdrev.push_back({d.dr, 0, d.plocha});
            // The total counts the areas given to species, not the areas of the items, so a target
            // set without share rows adds nothing to it.
            total->nPlocha += d.plocha;
        }
    }
    dokoncit();
}

TStatTabulka TPlochyCilHSDrevMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("CilHSdr");
    t.labelMiddle = QStringLiteral("CilHSDr");
    t.fields = {{QStringLiteral("CilHS"), TFieldType::ftString, 3},
        {QStringLiteral("DREV"), TFieldType::ftString, 3},
        {QStringLiteral("PlochaCHS"), TFieldType::ftFloat, 0},
        {QStringLiteral("ProcDr"), TFieldType::ftFloat, 0},
        {QStringLiteral("PlochaDr"), TFieldType::ftFloat, 0}};
    t.primaryIndex = QStringLiteral("CilHS;DREV");
    for (int i = 0; i < Count(); ++i) {
        auto* item = dynamic_cast<TPlochyCilHSDrev*>(Get(i));
        if (!item) continue;
        // The total's rows carry "Cel", the three characters the field has
        // always held of it.
        const QString cil = item->nCilHS == kCelkem ? kCelkem.left(3) : item->nCilHS;
        // An item without species gives no row at all. The area of the target set is repeated on
        // each of its species rows, so that column must not be summed over the table.
        for (const TPdrev& d : item->FPdrev) {
            t.rows.push_back({cil, d.dr, item->nPlocha, d.proc, d.plocha});
            // The label keeps the whole code, so the rows of the total read "Celkem BO" here while
            // their cell holds "Cel".
            t.rowLabels << item->nCilHS + QLatin1Char(' ') + d.dr;
        }
    }
    return t;
}

// ---- registration -----------------------------------------------------------------------------------

void RegisterTargetSetStatistics()
{
    RegisterKavraClass<TPlochyCilHS>();
    RegisterKavraClass<TPlochyCilHSDrev>();
    // The common base of the first two sets is registered as a class but gets no factory below,
    // because it does not add up any areas itself.
    RegisterKavraClass<TPlochyCilHSpMN>();
    RegisterKavraClass<TPlochyCilHSzLTMN>();
    RegisterKavraClass<TPlochyCilHSzHSMN>();
    RegisterKavraClass<TPlochyCilHSDrevMN>();
    RegisterStatisticSetFactory(QStringLiteral("PlochyCilHSzLTMN"), [] { return new TPlochyCilHSzLTMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyCilHSzHSMN"), [] { return new TPlochyCilHSzHSMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyCilHSDrevMN"), [] { return new TPlochyCilHSDrevMN(); });
}
