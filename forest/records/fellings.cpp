/*
 * Keeps the TV and TO felling volumes of a species in step with its stock and with the felling
 * areas of its storey, and computes control values, mean diameters and increments on request.
 * Writing a storey's FTV_P or FTO_P runs through all its species; volumes are stored through one
 * helper that marks a species edited only on a real change. The routines that store volumes hold a
 * TStockOverBarkScope, while the requested volumes pass through StockVolumeOut. A blue mark shows
 * which figure leads, and the others are derived from it. The answers to the question in
 * DR_TOPodlePlochy are shared by the whole process.
 */
#include "forest/records/fellings.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/records/colourmarks.h"
#include "forest/records/proposals.h"
#include "forest/records/stock.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"
#include "platform/ui/userinteraction.h"

#include <cmath>

namespace {

// A volume: never below 0.
qint32 RoundVolume(double x) { return std::max(RoundHalfEven(x), 0); }
// An area as a factor: a negative or non-numeric one counts as 0.
double Area(double x) { return std::isfinite(x) && x > 0 ? x : 0; }

// Stores a value; a change marks the species edited (and moves the clock).
bool Store(TDrevina* d, qint32 TDrevinaCols::*f, qint32 v)
{
    // An equal value returns before the edited mark is set, so a recomputation that changes
    // nothing leaves the species untouched.
    if (d->m_c.*f == v) return false;
    d->m_c.*f = v;
    d->SetBylEditovan(true);
    return true;
}

double GroupArea(TEtaz* e)
{
    TPorostniSkupina* g = e ? e->OwnerPorostniSkupina() : nullptr;
    // 0 stands for a missing storey or group; dopoctiTO takes an area of 0 as undefined and stores
    // nothing.
    return g ? g->GetPropertyFloatByName(QStringLiteral("Plocha")) : 0;
}

struct TIncrements {
    int current = 0;
    int meanAtRotation = 0;
    int meanTotal = 0;
};
TIncrements Increments(TDrevina* d)
{
    TIncrements r;
    TEtaz* e = d->OwnerEtaz();
    tciselnik* c = d->Ciselnik();
    // Without a storey or code lists all three increments stay 0, and so do the values built on
    // them.
    if (!e || !c) return r;
    TMujTFDQueryTTable table = c->TB_RustTab();
    LookupGrowthTableIncrements(table, d->DR_ZKR(), e->m_c.FVEK,
        d->GetPropertyLongIntByName(QStringLiteral("BON_A")), e->m_c.FOBMYTI, StockUnderBark(), r.current,
        r.meanAtRotation, r.meanTotal);
    return r;
}

// The thinned part of the stock as a mean diameter.
qint32 MeanDiameter(TDrevina* d, double q) { return RoundHalfEven((q * 0.3 + 0.7) * d->m_c.FTLOUSTKA); }

}  // namespace

// ---- answers

TFellingVolumeAnswers::TState TFellingVolumeAnswers::State(int method) const
{
    // Only methods 4 to 6 have a slot, at index method - 4. Any other method reads as "ask again",
    // and SetState ignores it.
    return method >= 4 && method <= 6 ? m_state[method - 4] : YesAskAgain;
}
void TFellingVolumeAnswers::SetState(int method, TState state)
{
    if (method >= 4 && method <= 6) m_state[method - 4] = state;
}
void TFellingVolumeAnswers::Reset()
{
    for (TState& s : m_state) s = YesAskAgain;
}
TFellingVolumeAnswers& FellingVolumeAnswers()
{
    // One set of answers for all storeys: an answer "for all" holds until Reset or another
    // SetState.
    static TFellingVolumeAnswers answers;
    return answers;
}

// ---- recomputations

void vypoctiTVDleZpZadTV(TDrevina* d)
{
    TStockOverBarkScope overBark;
    QString method = QStringLiteral("1");
    // The checks run in rising priority and the last mark found wins: DR_TV before N_ObjemHaTV
    // before N_ProcentoTV. With no mark the percentage leads.
    if (IsBlueMark(d, "N_ProcentoTV")) method = QStringLiteral("1");
    if (IsBlueMark(d, "N_ObjemHaTV")) method = QStringLiteral("2");
    if (IsBlueMark(d, "DR_TV")) method = QStringLiteral("3");
    bool changed = false;
    if (d->Texts().Get(TDrevina_FZpZadTV) != method) {
        d->Texts().Set(TDrevina_FZpZadTV, method);
        changed = true;
    }
    TEtaz* e = d->OwnerEtaz();
    const double a = Area(e ? e->m_c.FTV_P : 0);
    const qint32 stockHa = d->m_c.FDR_ZAS_HA2;
    TDrevinaCols& c = d->m_c;
    const auto percentFromHa
        = [&] { return stockHa <= 0 ? 0 : RoundVolume(double(c.FN_ObjemHaTV2) / stockHa * 100); };
    if (method == QLatin1String("1")) {
        // The percentage leads: a stock of 250 per hectare at 20 % gives 50, and an area of 1.5
        // then gives a total of 75. The total is built on the rounded figure just stored, so the
        // order of the two lines matters.
        changed
            |= Store(d, &TDrevinaCols::FN_ObjemHaTV2, RoundVolume(double(stockHa) * c.FN_ProcentoTV / 100));
        changed |= Store(d, &TDrevinaCols::FDR_TV2, RoundVolume(double(c.FN_ObjemHaTV2) * a));
    } else if (method == QLatin1String("2")) {
        changed |= Store(d, &TDrevinaCols::FN_ProcentoTV, percentFromHa());
        changed |= Store(d, &TDrevinaCols::FDR_TV2, RoundVolume(double(c.FN_ObjemHaTV2) * a));
    } else {
        // The total leads: 75 / 1.5 = 50 per hectare. An area up to 0.001 gives 0 and avoids the
        // division. The percentage comes second because percentFromHa reads the figure stored
        // here.
        changed |= Store(d, &TDrevinaCols::FN_ObjemHaTV2, a <= 0.001 ? 0 : RoundVolume(c.FDR_TV2 / a));
        changed |= Store(d, &TDrevinaCols::FN_ProcentoTV, percentFromHa());
    }
    // Needed for the case where only the method text changed; Store has already marked the species
    // for a changed number.
    if (changed) d->SetBylEditovan(true);
}

void DR_TVPodlePlochy(TEtaz* e)
{
    ForEachSpecies(e, [](TDrevina* d) { vypoctiTVDleZpZadTV(d); });
}

void SetTV_P_TAX(TEtaz* e, double x)
{
    const double t = e->m_c.FTV_P;
    if (x == t) return;  // a NaN on either side differs
    // Stored before the loop, since vypoctiTVDleZpZadTV reads the area back from the storey.
    e->m_c.FTV_P = x;
    NoteForestChange();
    ForEachSpecies(e, [](TDrevina* d) {
        vypoctiTVDleZpZadTV(d);
        d->SetBylEditovan(true);
    });
}

void DR_TOPodlePlochy(TEtaz* e)
{
    TStockOverBarkScope overBark;
    const QString method = e->Texts().Get(TEtaz_FTO_ZPUSOB).trimmed();
    // At most one pass matches. Storeys with a method other than 4 to 6 go on to the volumes
    // without a question.
    for (int m = 4; m <= 6; ++m) {
        if (method != QString::number(m)) continue;
        TFellingVolumeAnswers& answers = FellingVolumeAnswers();
        TFellingVolumeAnswers::TState state = answers.State(m);
        // The two "for all" states skip the question and act at once.
        if (state == TFellingVolumeAnswers::YesAskAgain || state == TFellingVolumeAnswers::NoAskAgain) {
            const dx::ui::Answer a = dx::ui::ui().askFourButton(QStringLiteral("Etaž :") + e->CeleOznaceni()
                    + QStringLiteral("\nMají se vypočítat kubíky těžby je-li způsob těžby %1?").arg(m),
                false, QStringLiteral("Dotaz na výpočet kubíků těžby ."));
            switch (a) {
            case dx::ui::Answer::Yes:
                state = TFellingVolumeAnswers::YesAskAgain;
                break;
            case dx::ui::Answer::YesToAll:
                state = TFellingVolumeAnswers::YesForAll;
                break;
            case dx::ui::Answer::NoToAll:
                state = TFellingVolumeAnswers::NoForAll;
                break;
            // A plain No, and any answer not listed above, skips this storey only; the next one
            // asks again.
            default:
                state = TFellingVolumeAnswers::NoAskAgain;
                break;
            }
            answers.SetState(m, state);
        }
        // Leaves before any volume is touched.
        if (state == TFellingVolumeAnswers::NoAskAgain || state == TFellingVolumeAnswers::NoForAll) return;
    }
    const double toP = e->m_c.FTO_P;
    // The felling area equals the group's area to two decimals, so the whole stock of each species
    // is felled, except where DR_TO has a blue mark.
    if (SameValueToDecimals(2, toP, GroupArea(e)))
        ForEachSpecies(e, [](TDrevina* d) {
            if (!IsBlueMark(d, "DR_TO")) Store(d, &TDrevinaCols::FDR_TO2, std::max(d->m_c.FDR_ZAS_CEL2, 0));
        });
    if (toP > 0.004 && e->DrevinaMN()->Count() > 0) ForEachSpecies(e, [](TDrevina* d) { dopoctiTO(d); });
}

void dopoctiTO(TDrevina* d)
{
    TStockOverBarkScope overBark;
    const QString method = d->Texts().Get(TDrevina_FZpZadTO).trimmed();
    if (method != QLatin1String("3") && method != QLatin1String("1") && !IsRecomputableMark(d, "DR_TO"))
        return;
    TEtaz* e = d->OwnerEtaz();
    if (!e) return;
    const double area = GroupArea(e);
    if (!(std::isfinite(area) && area > 0)) return;  // no volume is defined: left as it is
    // The species' stock is spread evenly over the group's area: 600 on 3 hectares with a felling
    // area of 1.5 gives 300.
    const qint32 c = RoundVolume(double(d->m_c.FDR_ZAS_CEL2) / area * Area(e->m_c.FTO_P));
    // The blue mark is checked again here, because methods "1" and "3" pass the first test
    // whatever the mark.
    if (c != d->m_c.FDR_TO2 && !IsBlueMark(d, "DR_TO")) Store(d, &TDrevinaCols::FDR_TO2, c);
}

void SetTO_P_TAX(TEtaz* e, double x)
{
    const double t = e->m_c.FTO_P;
    if (x == t) return;
    TStockOverBarkScope overBark;
    if (e->Texts().Get(TEtaz_FZAL_DRUH) == QLatin1String("3") && IsRecomputableMark(e, "ZAL_P_TAX")) {
        double z = PlochaZalesneni(e);
        // Scales the area in proportion to the change and rounds it to hundredths: 1.2 at an old
        // felling area of 2 becomes 1.8 at 3. An old area of at most 0.004 gives no ratio, so x
        // itself is taken. An area that was practically 0 stays so.
        if (z > 0.004) z = t > 0.004 ? std::nearbyint(z / t * x * 100) / 100 : x;
        e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), z);
    }
    const double plocha = GroupArea(e);
    const double xa = Area(x);
    const double tbh = Area(e->m_c.FTBH_P) * e->m_c.FProcentoTBH / 100;
    ForEachSpecies(e, [&](TDrevina* d) {
        if (!IsRecomputableMark(d, "DR_TO")) return;
        const qint32 total = std::max(d->m_c.FDR_ZAS_CEL2, 0);
        const double ha = d->m_c.FDR_ZAS_HA2;
        qint32 v;
        if (t > 0.001 && SameValueToDecimals(3, x, plocha))
            v = total;
        else if (t > 0.001)
            v = RoundVolume(xa * ha + ha * tbh);
        else
            v = RoundVolume(ha * tbh);
        // Rounded stock per hectare times area can exceed the stock itself, so the volume is cut
        // to the total as long as x is less than 0.01 above the group's area.
        if (v > total && x < plocha + 0.01) v = total;
        Store(d, &TDrevinaCols::FDR_TO2, v);
        d->SetBylEditovan(true);
    });
    // Written after the loop; the storey keeps its old area while ZAL_P_TAX and the species are
    // being updated.
    e->m_c.FTO_P = x;
    NoteForestChange();
}

void SpoctiPlochyDR_TO(TEtaz*) { }

// ---- control and computed values

qint32 KontrolniN_ObjemHaTV(TDrevina* d)
{
    // Works the figure per hectare out again from whichever value leads: the percentage for "1",
    // the total over the area for "3". For another method the stored figure is returned.
    const QString method = d->Texts().Get(TDrevina_FZpZadTV);
    if (method == QLatin1String("1"))
        return RoundHalfEven(double(StockVolumeOut(d, d->m_c.FDR_ZAS_HA2)) / 100 * d->m_c.FN_ProcentoTV);
    if (method == QLatin1String("3")) {
        TEtaz* e = d->OwnerEtaz();
        const double a = e ? e->m_c.FTV_P : 0;
        return std::isfinite(a) && a >= 0.001 ? RoundHalfEven(StockVolumeOut(d, d->m_c.FDR_TV2) / a) : 0;
    }
    return StockVolumeOut(d, d->m_c.FN_ObjemHaTV2);
}

qint32 SpocteneN_ProcentoTV(TDrevina* d)
{
    TEtaz* e = d->OwnerEtaz();
    TPorostniSkupina* g = e ? e->OwnerPorostniSkupina() : nullptr;
    const QString lt = g ? g->GetPropertyStringByName(QStringLiteral("LT")) : QString();
    // The second character of the forest type, "B" for "5B1"; a shorter or missing type gives a
    // blank.
    const QChar second = lt.size() >= 2 ? lt.at(1) : QLatin1Char(' ');
    return ComputeThinningPercent(d->DR_ZKR(), e ? e->m_c.FZAKM : 0, e ? e->m_c.FVEK : 0,
        d->StorageOptions().ZasetrovatHodnotnePrimesy, second,
        d->GetPropertyLongIntByName(QStringLiteral("BON_A")), d->m_c.FZAST);
}

qint32 SpocteneN_ObjemHaTV(TDrevina* d)
{
    return RoundHalfEven(double(SpocteneN_ProcentoTV(d)) * StockVolumeOut(d, d->m_c.FDR_ZAS_HA2) / 100);
}

qint32 SpocteneDR_TV(TDrevina* d)
{
    return RoundHalfEven(double(SpocteneN_ProcentoTV(d)) * StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2) / 100);
}

qint32 PrumerTloustTV(TDrevina* d)
{
    const qint32 stock = d->m_c.FDR_ZAS_CEL2;
    const qint32 tv = d->m_c.FDR_TV2;
    if (stock == 0 || tv == 0) return 0;
    // At a quarter of the stock the factor is 0.25 * 0.3 + 0.7 = 0.775, so a diameter of 30 gives
    // 23. Felling everything gives the diameter itself.
    return MeanDiameter(d, double(tv) / stock);
}

qint32 PrumerTloustTVzeSpoctenehoProcentaTV(TDrevina* d)
{
    if (d->m_c.FDR_ZAS_CEL2 == 0) return 0;
    const qint32 p = SpocteneN_ProcentoTV(d);
    if (p == 0) return 0;
    return MeanDiameter(d, double(p) / 100);
}

qint32 SpocteneDR_TO(TDrevina* d)
{
    TEtaz* e = d->OwnerEtaz();
    // The property is looked up first, since a storey need not have it; the answer is then 0.
    if (!e || !e->HasPropertyByName(QStringLiteral("PROC_HS"))) return 0;
    const double p = e->GetPropertyFloatByName(QStringLiteral("PROC_HS"));
    return RoundHalfEven(p * StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2) / 100);
}

double RedukovanaPlochaDrevT0(TDrevina* d)
{
    TStockOverBarkScope overBark;
    const qint32 tab = d->m_c.FZAS_TAB_HA2;
    if (tab <= 0.1) return 0;
    // The area that the felled volume would cover at table stock: 300 at 500 per hectare gives
    // 0.6.
    return double(d->m_c.FDR_TO2) / tab;
}

double RedukovanaPlocha(TDrevina* d)
{
    TEtaz* e = d->OwnerEtaz();
    if (!e) return 0;
    // Stocking is in tenths and the share in percent: stocking 8 on an area of 2.5 with a share of
    // 60 gives 1.2.
    const double v = double(e->m_c.FZAKM) / 10 * e->m_c.FETAZ_PP * d->m_c.FZAST / 100;
    return std::isfinite(v) ? v : 0;
}

qint32 BeznyPrirTab(TDrevina* d) { return Increments(d).current; }
qint32 PMPTab(TDrevina* d) { return Increments(d).meanAtRotation; }
qint32 CPPTab(TDrevina* d) { return Increments(d).meanTotal; }

qint32 BeznyPrirSkut(TDrevina* d)
{
    // A species without stock has no current increment, whatever the table says; the two means
    // below do not look at the stock.
    if (d->m_c.FDR_ZAS_CEL2 <= 0) return 0;
    return RoundHalfEven(BeznyPrirTab(d) * RedukovanaPlocha(d));
}
qint32 PMPSkut(TDrevina* d) { return RoundHalfEven(PMPTab(d) * RedukovanaPlocha(d)); }
qint32 CPPSkut(TDrevina* d) { return RoundHalfEven(CPPTab(d) * RedukovanaPlocha(d)); }

qint32 DR_CBP(TDrevina* d)
{
    const qint32 v = BeznyPrirSkut(d);
    // 999 is the highest value returned. From 1000 up the user gets a message, again on each call.
    if (v < 1000) return v;
    dx::ui::ui().message(
        QStringLiteral("Ve dřevině ") + d->CeleOznaceni() + QStringLiteral(" příliš velký CBP."));
    return 999;
}

double RedukovanaPlochaT0(TEtaz* e)
{
    double sum = 0;
    // A storey with no species collection gives 0, and null entries are skipped.
    if (TDrevinaMN* ds = DrevinyKdyzJsou(e))
        for (int i = 0; i < ds->Count(); ++i)
            if (TDrevina* d = ds->At(i)) sum += RedukovanaPlochaDrevT0(d);
    return sum;
}

// ---- column routines

void WriteTV_P_TAX(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // The cast is unchecked, so the column may belong to storey records only. Going through the
    // setter makes a write by name recompute the species too.
    SetTV_P_TAX(static_cast<TEtaz*>(record), PropValueFloat(value));
}
void WriteTO_P_TAX(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetTO_P_TAX(static_cast<TEtaz*>(record), PropValueFloat(value));
}
