#include "forest/measures/thinning.h"

#include "forest/codes/text.h"
#include "forest/measures/mgmtset.h"
#include "forest/records/colourmarks.h"
#include "forest/records/rulehooks.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"

#include <QSet>

#include <cmath>

namespace {

qint32 RoundHalfEven(double x) { return qint32(std::nearbyint(x)); }

QSet<QString> Codes(std::initializer_list<const char*> codes)
{
    QSet<QString> out;
    for (const char* c : codes) out.insert(QString::fromLatin1(c));
    return out;
}

void Mark(TObecnyLesniPrvek* e, const char* name) { SetBarva(e, QString::fromLatin1(name), clInfoBk); }

}  // namespace

TAdmixtureGroup AdmixtureGroup(const QString& speciesCode)
{
    static const QSet<QString> third
        = Codes({"SM", "SMP", "SMC", "SMS", "SMO", "SME", "SMX", "JD", "JDO", "JDJ", "JDK", "JDV", "JDX",
            "DG", "BO", "BOC", "VJ", "LMB", "BOP", "BOX", "BL", "MD", "MDX", "JX", "OR", "ORC"});
    static const QSet<QString> half = Codes({"DB", "DBS", "DBZ", "DBC", "DBP", "DBB", "DBX", "CER", "BK",
        "HB", "JV", "KL", "BB", "JVJ", "JVX", "JS", "JSA", "JSU", "JL", "JLH", "JLV", "LTX", "LP", "LPV",
        "LPS", "OL", "OLS", "OLZ", "TP", "TPC"});
    static const QSet<QString> twice
        = Codes({"AK", "BR", "BRP", "JR", "BRK", "MK", "TR", "STR", "HR", "JB", "OS", "JIV", "VR"});
    const QString code = RemoveSpaces(speciesCode).toUpper();
    if (third.contains(code)) return TAdmixtureGroup::Third;
    if (half.contains(code)) return TAdmixtureGroup::Half;
    if (twice.contains(code)) return TAdmixtureGroup::Double;
    return TAdmixtureGroup::None;
}

qint32 AdjustForAdmixture(qint32 percent, TAdmixtureGroup group)
{
    switch (group) {
    case TAdmixtureGroup::Third:
        percent /= 3;
        break;
    case TAdmixtureGroup::Half:
        percent /= 2;
        break;
    case TAdmixtureGroup::Double:
        percent *= 2;
        break;
    case TAdmixtureGroup::None:
        break;
    }
    return percent > 100 ? 100 : percent;
}

void navrhniNavrhniTVpuvProEtaz(TEtaz* e)
{
    if (!e) return;
    const qint32 vek = e->m_c.FVEK;
    e->SetPropertyFloatByName(QStringLiteral("TV_P"), e->m_c.FETAZ_PS);
    e->SetPropertyStringByName(
        QStringLiteral("TV_NAL"), vek <= 40 ? QStringLiteral("1") : QStringLiteral("0"));
    e->SetPropertyLongIntByName(QStringLiteral("TV_POC"), 1);
    Mark(e, "TV_P_TAX");  // the thinning area's mark is kept under its recorded name
    Mark(e, "TV_POC");
    Mark(e, "TV_NAL");
    e->SetBylEditovan(true);

    TCiselKavra* k = KavraOf(e);
    TProbirkaPhsMN* rules = k ? k->ProbirkaPhsMN() : nullptr;
    const bool spareAdmixtures = e->StorageOptions().ZasetrovatHodnotnePrimesy;
    TDrevinaMN* species = e->DrevinaMN();
    TElement* remembered = species->AktualniPrvek();
    for (int i = 0; i < species->Count(); ++i) {
        TDrevina* d = species->At(i);
        if (!d) continue;
        species->SetAktualniPrvek(d);
        d->SetBylEditovan(true);
        if (!rules) continue;
        const QString code = RemoveSpaces(d->DR_ZKR());
        for (int r = 0; r < rules->Count(); ++r) {
            auto* rule = dynamic_cast<TProbirkaPhs*>(rules->Get(r));
            if (!rule || !rule->obsahujeDrevinu(code)) continue;
            const QString condition = rule->m_texts.Get(TProbirkaPhs::kPodminka);
            const QString bare = RemoveSpaces(condition);
            if (!bare.isEmpty() && bare.toUpper() != QLatin1String("VZDY")) {
                if (!RuleHooks().PodminkaPlati || !RuleHooks().PodminkaPlati(d, condition)) continue;
            }
            d->SetBylEditovan(true);
            qint32 percent = rule->ProcTVPodleVeku(vek);
            if (spareAdmixtures && percent > 0 && d->m_c.FZAST < 25)
                percent = AdjustForAdmixture(percent, AdmixtureGroup(code));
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
    if (!k) return QStringLiteral("neni CiselKavra");
    return k->zasahDlePHS(e->Texts().Get(TEtaz_FHS), e->m_c.FVEK);
}

void navrhniProrezavkuDlePHS1(TEtaz* e)
{
    if (!e || zasahDlePHS(e) != QLatin1String("p1")) return;
    e->SetPropertyFloatByName(QStringLiteral("PRO_P"), e->m_c.FETAZ_PS);
    e->SetPropertyStringByName(QStringLiteral("PRO_NAL"), QStringLiteral("1"));
    e->SetPropertyLongIntByName(QStringLiteral("PRO_POC"), 1);
}
