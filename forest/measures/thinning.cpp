/*
 * Proposes thinning for a storey and then for each of its species by the rules in the code-list
 * container. Rule conditions go through the PodminkaPlati hook, so the hooks must be registered
 * before conditional rules can apply. A cleaning is proposed only where the lookup by management
 * set and age answers "p1".
 */
#include "forest/measures/thinning.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/measures/mgmtset.h"
#include "forest/records/colourmarks.h"
#include "forest/records/proposals.h"
#include "forest/records/rulehooks.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"

#include <algorithm>
#include <cmath>

namespace {

void Mark(TObecnyLesniPrvek* e, const char* name) { SetBarva(e, QString::fromLatin1(name), clInfoBk); }

}  // namespace

void navrhniNavrhniTVpuvProEtaz(TEtaz* e)
{
    if (!e) return;
    const qint32 vek = e->m_c.FVEK;
    e->SetPropertyFloatByName(QStringLiteral("TV_P"), e->m_c.FETAZ_PS);
    // Age 40 still gives "1"; from 41 on it is "0".
    e->SetPropertyStringByName(
        QStringLiteral("TV_NAL"), vek <= 40 ? QStringLiteral("1") : QStringLiteral("0"));
    e->SetPropertyLongIntByName(QStringLiteral("TV_POC"), 1);
    Mark(e, "TV_P_TAX");  // the thinning area's mark is kept under its recorded name
    Mark(e, "TV_POC");
    Mark(e, "TV_NAL");
    e->SetBylEditovan(true);

    // Without a container the storey's values above remain and the species are only flagged as
    // edited.
    TCiselKavra* k = KavraOf(e);
    TProbirkaPhsMN* rules = k ? k->ProbirkaPhsMN() : nullptr;
    const bool spareAdmixtures = e->StorageOptions().ZasetrovatHodnotnePrimesy;
    TDrevinaMN* species = e->DrevinaMN();
    TElement* remembered = species->AktualniPrvek();
    for (int i = 0; i < species->Count(); ++i) {
        TDrevina* d = species->At(i);
        if (!d) continue;
        // A condition may read the current records by name, so the species must be current before
        // the hook runs.
        species->SetAktualniPrvek(d);
        d->SetBylEditovan(true);
        if (!rules) continue;
        const QString code = RemoveSpaces(d->DR_ZKR());
        // The loop does not stop at a match: when several rules fit, the last one's values stay.
        for (int r = 0; r < rules->Count(); ++r) {
            auto* rule = dynamic_cast<TProbirkaPhs*>(rules->Get(r));
            if (!rule || !rule->obsahujeDrevinu(code)) continue;
            const QString condition = rule->m_texts.Get(TProbirkaPhs::kPodminka);
            const QString bare = RemoveSpaces(condition);
            // An empty condition or "VZDY" in any case holds without the hook; for other texts a
            // missing hook means the rule is skipped.
            if (!bare.isEmpty() && bare.toUpper() != QLatin1String("VZDY")) {
                if (!RuleHooks().PodminkaPlati || !RuleHooks().PodminkaPlati(d, condition)) continue;
            }
            d->SetBylEditovan(true);
            qint32 percent = rule->ProcTVPodleVeku(vek);
            // Only species below a share of 25 are adjusted, and the result is capped at 100 so
            // the volume cannot exceed the stock.
            if (spareAdmixtures && percent > 0 && d->m_c.FZAST < 25)
                percent = std::min<qint32>(100, UpravaHodnotnePrimesi(code, percent, true, true));
            // Held as double, so 15 percent of 130 reaches the rounding as 19.5.
            const double total = d->GetPropertyLongIntByName(QStringLiteral("DR_ZAS_CEL"));
            const double perHa = d->GetPropertyLongIntByName(QStringLiteral("DR_ZAS_HA"));
            d->SetPropertyLongIntByName(QStringLiteral("N_ProcentoTV"), percent);
            d->SetPropertyLongIntByName(QStringLiteral("DR_TV"), RoundHalfEven(percent * total / 100.0));
            d->SetPropertyLongIntByName(
                QStringLiteral("N_ObjemHaTV"), RoundHalfEven(percent * perHa / 100.0));
            Mark(d, "N_ProcentoTV");
            Mark(d, "DR_TV");
            Mark(d, "N_ObjemHaTV");
        }
    }
    species->SetAktualniPrvek(remembered);
}

QString zasahDlePHS(TEtaz* e)
{
    TCiselKavra* k = KavraOf(e);
    // This text never equals "p1", so the caller below proposes nothing.
    if (!k) return QStringLiteral("neni CiselKavra");
    return k->zasahDlePHS(e->Texts().Get(TEtaz_FHS), e->m_c.FVEK);
}

void navrhniProrezavkuDlePHS1(TEtaz* e)
{
    // The null test comes first because zasahDlePHS does not check e.
    if (e && zasahDlePHS(e) == QLatin1String("p1")) navrhniProrezavku1(e);
}
