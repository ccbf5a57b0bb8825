// Intervention proposal actions of the flat accessor: cleaning, tending
// (from the decree or from the unit's thinning rules), felling and
// afforestation proposed for the current storey, the proposal its
// management set prescribes, and the cancelling of interventions.
#include "forest/codes/text.h"
#include "forest/flat/flatactions.h"
#include "forest/measures/mgmtset.h"
#include "forest/measures/thinning.h"
#include "forest/records/colourmarks.h"
#include "forest/records/fellings.h"
#include "forest/records/proposals.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <algorithm>
#include <memory>

namespace {

// Each action takes the unit from the accessor, finds its storey and writes the proposal into the
// storey's and its species' properties by name, then marks the records edited. Tending runs in two
// steps: a header on the storey, then percentages per species, from which the volumes are derived.
// Felling sets an area first and scales the species' stock by it. Composite actions pick one of
// the simpler ones by an option or by the management set's code. The actions are reached by name
// through the table at the end.
TLHC* Unit(TElement* record) { return dynamic_cast<TLHC*>(record); }

// Tells whether the storey carries a mark list at all. The answer taken for the storey also
// governs its species, so a storey without marks leaves the species' marks as they are.
bool HasMarks(TObecnyLesniPrvek* e) { return e && MarksOf(e); }

// The marks of the storey's fields (and of its species, under the same test
// of the storey) go back to normal once an action has filled them.
void ResetMarks(bool storeyHasMarks, TObecnyLesniPrvek* record, std::initializer_list<const char*> properties)
{
    if (!storeyHasMarks) return;
    for (const char* p : properties) FlatResetMark(record, p);
}

// Collects the species into a list of its own, so callers can change the set's current element
// while they loop. A storey without the species set gives an empty list, and null entries are left
// out.
std::vector<TDrevina*> SpeciesOf(TEtaz* e)
{
    std::vector<TDrevina*> list;
    if (!FlatHasChildSet(e, &TDrevinaMN::StaticClass())) return list;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
        if (TDrevina* d = e->DrevinaMN()->At(i)) list.push_back(d);
    return list;
}

// DR_TV and N_ObjemHaTV of the species from its N_ProcentoTV.
void VolumesFromPercent(TDrevina* d)
{
    // The percentage is read back from the property, so the volumes follow the value the record
    // really holds, including one that a rule left untouched.
    const qint32 percent = FlatInt(d, "N_ProcentoTV");
    // With 10 percent of a stock of 400 the volume is 40. Halves go to the even neighbour, so 25
    // percent of 10 gives 2, not 3. The product is formed as a double and cannot overflow an
    // integer.
    d->SetPropertyLongIntByName(
        QStringLiteral("DR_TV"), qint32(FlatRound(percent * double(FlatInt(d, "DR_ZAS_CEL")) / 100.0)));
    d->SetPropertyLongIntByName(
        QStringLiteral("N_ObjemHaTV"), qint32(FlatRound(percent * double(FlatInt(d, "DR_ZAS_HA")) / 100.0)));
}

// ---- cleaning and tending -----------------------------------------------------------------

void ProposeCleaning(TEtaz* e)
{
    // Cleaning covers the storey's whole area and is entered as one pass. The species are not
    // touched.
    e->SetPropertyFloatByName(QStringLiteral("PRO_P"), FlatDouble(e, "ETAZ_PS"));
    e->SetPropertyStringByName(QStringLiteral("PRO_NAL"), QStringLiteral("1"));
    e->SetPropertyLongIntByName(QStringLiteral("PRO_POC"), 1);
    e->SetBylEditovan(true);
    ResetMarks(HasMarks(e), e, {"PRO_P", "PRO_POC", "PRO_NAL"});
}

// Writes only the storey's part of a tending: area, urgency and number of passes. Callers that
// also want percentages and volumes run DecreePercentages or ApplyThinningRules after it.
void TendingHeader(TEtaz* e)
{
    e->SetPropertyFloatByName(QStringLiteral("TV_P"), FlatDouble(e, "ETAZ_PS"));
    // The age limit is inclusive: a storey aged 40 gets "1", one aged 41 gets "0".
    e->SetPropertyStringByName(
        QStringLiteral("TV_NAL"), FlatInt(e, "VEK") <= 40 ? QStringLiteral("1") : QStringLiteral("0"));
    e->SetPropertyLongIntByName(QStringLiteral("TV_POC"), 1);
    // The tending area's mark is kept under its recorded name.
    ResetMarks(HasMarks(e), e, {"TV_P_TAX", "TV_POC", "TV_NAL"});
    e->SetBylEditovan(true);
}

void DecreePercentages(TEtaz* e)
{
    const bool marks = HasMarks(e);
    for (TDrevina* d : SpeciesOf(e)) {
        d->SetBylEditovan(true);
        // The percentage must be stored before VolumesFromPercent runs, because that helper reads
        // it from the record.
        d->SetPropertyLongIntByName(QStringLiteral("N_ProcentoTV"), SpocteneN_ProcentoTV(d));
        VolumesFromPercent(d);
        ResetMarks(marks, d, {"N_ProcentoTV", "DR_TV", "N_ObjemHaTV"});
    }
}

// How an applying thinning rule changes a species.
enum class TRuleUse {
    Original,   // the whole admixture adjustment only when valuable admixtures are spared
    TableOnly,  // dividing only when spared, doubling always
    KeepBlue,   // a hand-entered species keeps its percentage; no mark reset
    Outlook,    // only the outlook percentage, adjusted as TableOnly
};

// Adjusts a table percentage for the species' share. A share of 25 or more, or a percentage that
// is not positive, comes back unchanged. The cap matters for doubling: 70 doubled is 140 and
// becomes 100.
qint32 Adjusted(const QString& code, qint32 percent, qint32 share, bool divide, bool doubled)
{
    if (percent <= 0 || share >= 25) return percent;
    return std::min<qint32>(100, UpravaHodnotnePrimesi(code, percent, divide, doubled));
}

// The unit's thinning rules over every species of the storey in turn,
// each species current while its rules' conditions are evaluated on the
// accessor; the last applying rule decides. The current species is
// restored, also when a condition fails to compile.
void ApplyThinningRules(TLHCPrezCele& acc, TEtaz* e, TRuleUse use)
{
    TCiselKavra* k = KavraOf(e);
    TProbirkaPhsMN* rules = k ? k->ProbirkaPhsMN() : nullptr;
    const bool spare = e->StorageOptions().ZasetrovatHodnotnePrimesy;
    const bool marks = HasMarks(e);
    const qint32 vek = FlatInt(e, "VEK");
    TDrevinaMN* set = e->DrevinaMN();
    // The destructor puts the remembered species back on every way out of the function, an
    // exception included. Without it the accessor would stay on the last species visited.
    struct TRestore {
        TDrevinaMN* set;
        TElement* remembered;
        ~TRestore() { set->SetAktualniPrvek(remembered); }
    } restore {set, set->AktualniPrvek()};
    for (TDrevina* d : SpeciesOf(e)) {
        // This must come before any condition is evaluated: a test such as ZAST>50 is read through
        // the accessor, which sees the current species.
        set->SetAktualniPrvek(d);
        d->SetBylEditovan(true);
        // A unit without thinning rules still has its species marked edited, but their percentages
        // and volumes stay as they were.
        if (!rules) continue;
        const QString code = RemoveSpaces(d->DR_ZKR());
        // One blue field of the three is enough to protect the percentage. The test is made once,
        // before the rules run, so it holds for all rules of this species.
        const bool blue = use == TRuleUse::KeepBlue
            && (FlatIsBlue(d, "N_ProcentoTV") || FlatIsBlue(d, "N_ObjemHaTV") || FlatIsBlue(d, "DR_TV"));
        // The loop does not stop at the first match. Each applying rule overwrites the result of
        // the one before it, so the order of the rules in the set is significant.
        for (int r = 0; r < rules->Count(); ++r) {
            auto* rule = dynamic_cast<TProbirkaPhs*>(rules->Get(r));
            if (!rule || !rule->obsahujeDrevinu(code)) continue;
            const QString condition = rule->m_texts.Get(TProbirkaPhs::kPodminka);
            const QString bare = RemoveSpaces(condition);
            // An empty condition and VZDY in any case or spacing both mean that the rule applies.
            // The spaces are removed for this test only; the compiler gets the condition as it was
            // written.
            if (!bare.isEmpty() && bare.toUpper() != QLatin1String("VZDY")) {
                std::unique_ptr<TCondition> compiled(CreateCondition(condition));
                if (!compiled || !IsConditionTrue(&acc, compiled.get())) continue;
            }
            const qint32 percent = rule->ProcTVPodleVeku(vek);
            const qint32 share = FlatInt(d, "ZAST");
            switch (use) {
            case TRuleUse::Outlook:
                d->FSpocteneN_ProcentoTVVyhled = Adjusted(code, percent, share, spare, true);
                // This continues the loop over the rules, not just the switch, so the outlook
                // skips the volumes and the mark reset below and leaves N_ProcentoTV alone.
                continue;
            case TRuleUse::Original:
                // With the switch off the table's percentage is taken as it stands, without even
                // the doubling. TableOnly differs here: it passes the switch as the permission to
                // divide and doubles regardless.
                d->SetPropertyLongIntByName(QStringLiteral("N_ProcentoTV"),
                    spare ? Adjusted(code, percent, share, true, true) : percent);
                break;
            case TRuleUse::TableOnly:
                d->SetPropertyLongIntByName(
                    QStringLiteral("N_ProcentoTV"), Adjusted(code, percent, share, spare, true));
                break;
            case TRuleUse::KeepBlue:
                if (!blue)
                    d->SetPropertyLongIntByName(
                        QStringLiteral("N_ProcentoTV"), Adjusted(code, percent, share, true, true));
                break;
            }
            d->SetBylEditovan(true);
            // This also runs for a species whose percentage was kept: a typed 50 with a stock of
            // 400 gives DR_TV 200.
            VolumesFromPercent(d);
            if (use != TRuleUse::KeepBlue) ResetMarks(marks, d, {"N_ProcentoTV", "DR_TV", "N_ObjemHaTV"});
        }
    }
}

void NavrhniPror(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    ProposeCleaning(Unit(record)->EtazVzdy());
}

void NavrhniTVDleVyhlPuv(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    TendingHeader(e);
    DecreePercentages(e);
}

void NavrhniTVPuv(TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    TendingHeader(e);
    ApplyThinningRules(acc, e, TRuleUse::Original);
}

void NavrhniTVDleVyhl(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col, const TPropValue& v)
{
    // The storey's option decides where the percentages come from: the unit's thinning rules when
    // it is set, otherwise the value SpocteneN_ProcentoTV computes. Both branches write the same
    // tending header.
    if (Unit(record)->EtazVzdy()->StorageOptions().probirky_Z_Tabulky)
        NavrhniTVPuv(acc, record, col, v);
    else
        NavrhniTVDleVyhlPuv(acc, record, col, v);
}

void NavrhniJenKubikyTVTabul(TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    ApplyThinningRules(acc, Unit(record)->EtazVzdy(), TRuleUse::TableOnly);
}

void NavrhniKubikyTVTabulVynechModre(
    TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    ApplyThinningRules(acc, Unit(record)->EtazVzdy(), TRuleUse::KeepBlue);
}

void NavrhniJenKubikyTVTabulVyhledy(
    TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    ApplyThinningRules(acc, Unit(record)->EtazVzdy(), TRuleUse::Outlook);
}

void NavrhniTVJenPlochu(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TendingHeader(Unit(record)->EtazVzdy());
}

// ---- felling and afforestation ----------------------------------------------------------------

// The felling over toP hectares of the storey; each species fells its
// stock in the proportion of toP to the stand group's area (nothing of a
// stand group without area, where no proportion exists).
void ProposeFelling(TEtaz* e, double toP)
{
    e->SetPropertyStringByName(QStringLiteral("TO_NAL"), QStringLiteral("0"));
    e->SetPropertyFloatByName(QStringLiteral("TO_P"), toP);
    e->SetPropertyStringByName(QStringLiteral("TO_DUVOD"), QStringLiteral("0"));
    e->SetPropertyStringByName(QStringLiteral("TO_ZPUSOB"), QStringLiteral("1"));
    ResetMarks(HasMarks(e), e, {"TO_P_TAX", "TO_ZPUSOB", "TO_NAL"});
    e->SetBylEditovan(true);
    const double groupArea = FlatDouble(e->OwnerPorostniSkupina(), "Plocha");
    // The area is read back after the write, so the volumes rest on the stored value. A stock of
    // 500 with 0.49 felled out of a group of 2.5 gives 98.
    const double felled = FlatDouble(e, "TO_P");
    for (TDrevina* d : SpeciesOf(e)) {
        d->SetBylEditovan(true);
        const qint32 volume
            = groupArea > 0 ? qint32(FlatRound(FlatInt(d, "DR_ZAS_CEL") * felled / groupArea)) : 0;
        d->SetPropertyLongIntByName(QStringLiteral("DR_TO"), volume);
    }
}

// The percentage times hectares is a number of hundredths of a hectare, so rounding it to an
// integer and dividing by 100 keeps two decimals: 40 × 1.23 = 49.2, then 49, then 0.49.
double ShareOfArea(TEtaz* e)
{
    return double(FlatRound(FlatInt(e, "PROC_HS") * FlatDouble(e, "ETAZ_PS"))) / 100.0;
}

void NavrhniTO(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    // Without a positive felling percentage the whole storey area is proposed.
    // NavrhniTOJenDlePROC_HS does nothing in that case.
    ProposeFelling(e, FlatInt(e, "PROC_HS") <= 0 ? FlatDouble(e, "ETAZ_PS") : ShareOfArea(e));
}

void NavrhniTOJenDlePROC_HS(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    if (FlatInt(e, "PROC_HS") > 0) ProposeFelling(e, ShareOfArea(e));
}

void NavrhniZalesneni(TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    // An area already proposed is kept, so the action can be repeated without overwriting it or
    // adding another record.
    if (FlatDouble(e, "ZAL_P_TAX") >= 0.001) return;
    acc.SetPropertyBooleanByName(QStringLiteral("PridejZalesneni"), true);
    // The first afforestation is made current before the ZAL_ properties are written through the
    // storey.
    if (e->ZalesneniMN()->Count() > 0) e->ZalesneniMN()->SetAktualniPrvek(e->ZalesneniMN()->At(0));
    const double toP = FlatDouble(e, "TO_P");
    if (toP > 0.001) {
        e->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QStringLiteral("3"));
        e->SetPropertyFloatByName(QStringLiteral("ZAL_P_TAX"), toP);
    }
    // This comes after the felling branch on purpose of precedence: at age 0 kind "1" and the
    // stand group's PSK_P replace whatever the felling has just set.
    if (FlatInt(e, "VEK") == 0) {
        e->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QStringLiteral("1"));
        e->SetPropertyFloatByName(
            QStringLiteral("ZAL_P_TAX"), FlatDouble(e->OwnerPorostniSkupina(), "PSK_P"));
    }
    e->SetBylEditovan(true);
}

void NavrhniZasahDlePHS(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col, const TPropValue& v)
{
    const QString code = zasahDlePHS(Unit(record)->EtazVzdy());
    if (code.isEmpty()) return;
    // The three tests exclude each other, so at most one proposal is made. Any other code leaves
    // the storey unchanged.
    if (code == QLatin1String("p1")) NavrhniPror(acc, record, col, v);
    if (code == QLatin1String("v10")) NavrhniTVDleVyhl(acc, record, col, v);
    if (code.startsWith(QLatin1Char('t'))) NavrhniTO(acc, record, col, v);
}

// ---- cancelling -------------------------------------------------------------------------------

bool HasIntervention(TEtaz* e)
{
    // Areas count from 0.001 up, and any non-blank felling code counts too, even "0". The cleaning
    // fields are not looked at, so a cleaning alone raises no question.
    return FlatDouble(e, "TV_P") >= 0.001 || FlatInt(e, "Etaz_TV") != 0 || FlatDouble(e, "TO_P") >= 0.001
        || !FlatText(e, "TO_NAL").trimmed().isEmpty() || !FlatText(e, "TO_ZPUSOB").trimmed().isEmpty()
        || !FlatText(e, "TO_DUVOD").trimmed().isEmpty() || FlatInt(e, "Etaz_TO") != 0
        || FlatDouble(e, "ZAL_P_TAX") >= 0.001
        || (FlatHasChildSet(e, &TZalesneniMN::StaticClass()) && e->ZalesneniMN()->Count() > 0);
}

void ZeptejZrusZasahy(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    // EtazkdyzJe may give null, which ends the action; the proposing actions use EtazVzdy and
    // dereference its result directly.
    TEtaz* e = Unit(record)->EtazkdyzJe();
    if (!e) return;
    // The question is asked only when something would be lost. A no leaves everything as it is;
    // without an intervention the cancelling runs unasked.
    if (HasIntervention(e)
        && !FlatZeptejSe(QStringLiteral("Dotaz"), QStringLiteral("V etáži už je hospodářský zásah."),
            QStringLiteral("Mám jej zrušit a navrhnout dle PHS?"), QString()))
        return;
    ZrusProbirku(e);
    ZrusTezbu(e);
    ZrusZalesneni(e);
}

void ZrusZalesneniAction(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TEtaz* e = Unit(record)->EtazkdyzJe()) ZrusZalesneni(e);
}

// The macro makes the routine's name the column's name. The last entry is written out because its
// column shares the name of the function it calls, so its routine needs another.
const TFlatColumn kProposals[] = {
    DX_FLAT_ACTION(NavrhniPror),
    DX_FLAT_ACTION(NavrhniTVDleVyhl),
    DX_FLAT_ACTION(NavrhniTVDleVyhlPuv),
    DX_FLAT_ACTION(NavrhniTVPuv),
    DX_FLAT_ACTION(NavrhniJenKubikyTVTabul),
    DX_FLAT_ACTION(NavrhniKubikyTVTabulVynechModre),
    DX_FLAT_ACTION(NavrhniJenKubikyTVTabulVyhledy),
    DX_FLAT_ACTION(NavrhniTVJenPlochu),
    DX_FLAT_ACTION(NavrhniTO),
    DX_FLAT_ACTION(NavrhniTOJenDlePROC_HS),
    DX_FLAT_ACTION(NavrhniZalesneni),
    DX_FLAT_ACTION(NavrhniZasahDlePHS),
    DX_FLAT_ACTION(ZeptejZrusZasahy),
    {"ZrusZalesneni", TFlatLevel::None, nullptr, TColTyp::Bool, kFlatAction, TFlatLookup::Creating, nullptr,
        nullptr, ZrusZalesneniAction},
};

}  // namespace

TFlatColumnTable FlatActionsOfProposals() { return kProposals; }
