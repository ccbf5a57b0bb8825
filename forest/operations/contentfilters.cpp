/*
 * Reduces a compartment to the stand groups that meet one criterion and enters each such filter in
 * the operation table. A filter first checks its parameter, then hands a predicate to
 * PonechatSkupinyAUkoncit, which walks the stands, removes the rejected groups and afterwards the
 * stand's land records. Some predicates only look at a group; others first thin out its storeys or
 * species and then answer whether any storey is left, so they change data while deciding. Inner
 * sets must therefore be filtered before the outer answer is given. No state is kept between
 * calls.
 */
#include "forest/operations/contentfilters.h"

#include "forest/codes/derivations.h"
#include "forest/codes/text.h"
#include "forest/operations/areafilters.h"
#include "forest/operations/mzd.h"
#include "forest/records/areas.h"
#include "forest/records/regeneration.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/errors/exception.h"

namespace {

// Compared after blanks are taken out of the parameter, so " * " works as well.
const QString kVse = QStringLiteral("*");

QString HS(TEtaz& e) { return e.Texts().Get(TEtaz_FHS); }

bool MaEtaze(TPorostniSkupina& g) { return g.EtazMN()->Count() > 0; }

// Every stand: its stand groups filtered by keep, then the common ending.
template <class Keep> void PonechatSkupinyAUkoncit(TOddeleni& o, Keep&& keep)
{
    // The land records go in every stand, even one that keeps no group, and the stand itself
    // remains. keep is passed on as an lvalue because it is needed again for the next stand and
    // must not be moved from.
    ForEachStand(o, [&](TPorost& p) {
        PonechatJenVMnozine(p.PorostniSkupinaMN(), keep);
        OdeberNelesniPrvky(p);
    });
}

// The limits are whole numbers, so the bands meet without a gap: 15 is in band 1 and 16 in band 2.
// A share below 5 lies in none of the four, but passes for any other condition number.
bool VPasmu(qint32 cisloPodminky, qint32 p)
{
    switch (cisloPodminky) {
    case 1:
        return p >= 5 && p <= 15;
    case 2:
        return p >= 16 && p <= 25;
    case 3:
        return p >= 26 && p <= 35;
    case 4:
        return p >= 36;
    default:
        return true;
    }
}

}  // namespace

void SmazPodleHS(TOddeleni& o, const QString& VybHSs)
{
    const QString hs = Normalizovany(VybHSs);
    if (hs.isEmpty() || hs == kVse) return;
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        // Both sides are normalised, so " 25 5" finds "255". As hs is not empty here, a storey
        // without a management set is always removed. A group holding 255 and 134 stays with its
        // first storey only.
        PonechatJenVMnozine(g.EtazMN(), [&](TEtaz& e) { return Normalizovany(HS(e)) == hs; });
        return MaEtaze(g);
    });
}

void SmazPodleCil_HS(TOddeleni& o, const QString& VybCil_HSs)
{
    const QString digits = KeepDigits(VybCil_HSs);
    if (digits.isEmpty()) return;
    // "cíl 25" gives 25. Digits that do not convert give 0, which then keeps the groups whose
    // target set is 0.
    const qint32 cil = DigitsToIntSafe(digits);
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) { return g.m_cPlosny.FCIL_HS == cil; });
}

void SmazPodleDruhehoZnakuVPsk(TOddeleni& o, const QString& druhyZnak)
{
    const QString znak = RemoveSpaces(druhyZnak);
    if (znak.isEmpty() || znak == kVse) return;
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        const QString psk = RemoveSpaces(g.PSK());
        // "a1" yields "1". The filler for short designations is longer than one character, so it
        // cannot equal a one-character parameter; a parameter of two characters matches no group.
        return (psk.size() >= 2 ? psk.mid(1, 1) : QStringLiteral("blbost")) == znak;
    });
}

void SmazPodleMZDDleVladNariz(TOddeleni& o, qint32 CisloPodminky, qint32 stariPlanu,
    const TProcentoMZDDleVladNariz& procentoMZDProVladNariz)
{
    // Checked before the walk: calling an empty std::function would throw in the middle of it,
    // with some stands already filtered.
    if (!procentoMZDProVladNariz)
        throw Exception(QStringLiteral("Podíl MZD dle vládního nařízení není k dispozici."));
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        if (CelZakmZEtazi(&g) < 7) return false;
        TEtazMN* storeys = g.EtazMN();
        for (int i = 0; i < storeys->Count(); ++i) {
            TEtaz* e = storeys->At(i);
            if (!e) continue;
            // Added in 64 bits so that two large 32-bit ages cannot overflow. With a plan of 25
            // years a storey of 5 gives 30 and passes, one of 10 gives 35 and does not.
            const qint64 age = qint64(stariPlanu) + e->m_c.FVEK;
            if (age < 6 || age > 30) continue;
            // The share is asked for only once stocking and age have passed. The first storey that
            // fits keeps the whole group, including storeys that fail.
            if (VPasmu(CisloPodminky, procentoMZDProVladNariz(*e))) return true;
        }
        return false;
    });
}

void SmazPodleMZDDleDrevin(TOddeleni& o, qint32 CisloPodminky)
{
    auto passes = [&](TEtaz& e) {
        // A storey with beech 95 and DBC 5 sums to 5 and meets condition 1. Both limits are
        // exclusive: exactly 10 fails the first condition and exactly 50 the second. A storey
        // without species sums to 0 and so meets condition 1.
        qint64 s = 0;
        TDrevinaMN* species = e.DrevinaMN();
        for (int i = 0; i < species->Count(); ++i) {
            TDrevina* d = species->At(i);
            if (!d) continue;
            const QString code = d->DR_ZKR();
            if (IsSoftwoodSpecies(code.trimmed()) || code == QLatin1String("DBC")
                || RemoveSpaces(code) == QLatin1String("AK"))
                s += d->m_c.FZAST;
        }
        if (CisloPodminky == 1) return s < 10;
        if (CisloPodminky == 2) return s > 50;
        return true;
    };
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        TEtazMN* storeys = g.EtazMN();
        for (int i = 0; i < storeys->Count(); ++i)
            if (TEtaz* e = storeys->At(i); e && passes(*e)) return true;
        // A group without storeys ends here and is removed, even under a condition number that
        // tests nothing.
        return false;
    });
}

void VyberJenJehicnanyNeboJenListnace(TOddeleni& o, qint32 CisloPodminky)
{
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        PonechatJenVMnozine(g.EtazMN(), [&](TEtaz& e) {
            if (CisloPodminky == 3 || CisloPodminky == 4) {
                const bool keepSoftwood = CisloPodminky == 3;
                PonechatJenVMnozine(e.DrevinaMN(),
                    [&](TDrevina& d) { return IsSoftwoodSpecies(d.DR_ZKR().trimmed()) == keepSoftwood; });
            }
            // Applies whatever the condition, so storeys that never had species go too.
            return e.DrevinaMN()->Count() > 0;
        });
        return MaEtaze(g);
    });
}

void Smaz_PonechJenEVL_PO_Zvlst55_56(TOddeleni& o, qint32 stariPlanu)
{
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        if (!g.MaEVL_PO_Zvlst55_56()) return false;
        // The small allowance absorbs rounding of areas: for a group of 1.0 the limit is 0.499, so
        // a storey of 0.4995 still counts as half.
        const double half = Plocha(&g) / 2 - 0.001;
        PonechatJenVMnozine(g.EtazMN(), [&](TEtaz& e) {
            const int last = HSCodeLastDigit(HS(e));
            return e.m_c.FETAZ_PP >= half
                && (last == 2 || last == 5 || last == 6 || last == 7 || last == 8 || last == 9)
                && qint64(stariPlanu) + e.m_c.FVEK >= e.m_c.FPOC_OBNOVY;
        });
        return MaEtaze(g);
    });
}

void smazvybIndDedukt(TOddeleni& o, const QString& VvybIndDedukt)
{
    QString wanted;
    if (VvybIndDedukt == QStringLiteral("induktivní"))
        wanted = QStringLiteral("I");
    else if (VvybIndDedukt == QStringLiteral("deduktivní"))
        wanted = QStringLiteral("D");
    PonechatSkupinyAUkoncit(o, [&](TPorostniSkupina& g) {
        // The test for storeys must precede At(0) in the next line, which reads the first storey.
        if (wanted.isEmpty() || !MaEtaze(g)) return true;
        return ODVOZ_TEZ(g.EtazMN()->At(0)) == wanted;
    });
}

// ---------------------------------------------------------------- the table

namespace {

// The decree share the table entry hands to SmazPodleMZDDleVladNariz.
const TProcentoMZDDleVladNariz kProcentoMZDDleVladNariz = [](TEtaz& e) { return procentoMZDProVladNariz(e); };

}  // namespace

void AddContentFilterOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Ponechat jen vybrané porostní skupiny");
    // Wraps PridejFiltr so that every entry shares the same table and family.
    auto add = [&](const char* name, const char* caption, std::vector<TOperationParam> params,
                   std::function<void(TOddeleni&, TOperationArgs&)> run) {
        PridejFiltr(t, family, name, caption, std::move(params), std::move(run));
    };
    const auto Text = TextovyParametr;
    const auto Int = CelociselnyParametr;
    // The conditions are numbered 1 to 4 (0 and the numbers an operation
    // does not know test nothing); the plan's age is added to storey ages,
    // which stay within 300 years.
    const auto Podminka = [&](const char* caption) { return Int("CisloPodminky", caption, 0, 4); };
    const auto StariPlanu = [&] { return Int("stariPlanu", "Stáří plánu (roky)", 0, 300); };
    add("SmazPodleHS", "Ponechat jen hospodářský soubor", {Text("VybHSs", "Hospodářský soubor (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { SmazPodleHS(o, a.Text(0)); });
    add("SmazPodleCil_HS", "Ponechat jen cílový hospodářský soubor",
        {Text("VybCil_HSs", "Cílový hospodářský soubor")},
        [](TOddeleni& o, TOperationArgs& a) { SmazPodleCil_HS(o, a.Text(0)); });
    add("SmazPodleDruhehoZnakuVPsk", "Ponechat jen PSK s druhým znakem",
        {Text("druhyZnak", "Druhý znak označení PSK (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { SmazPodleDruhehoZnakuVPsk(o, a.Text(0)); });
    add("SmazPodleMZDDleVladNariz", "Ponechat jen MZD dle vládního nařízení",
        {Podminka("Pásmo podílu MZD (1–4)"), StariPlanu()}, [](TOddeleni& o, TOperationArgs& a) {
            // Arguments are read by position: 0 is the condition and 1 the plan's age, as in the
            // parameter list above. Changing that list means changing these indexes.
            SmazPodleMZDDleVladNariz(o, a.Int(0), a.Int(1), kProcentoMZDDleVladNariz);
        });
    add("SmazPodleMZDDleDrevin", "Ponechat jen podíl MZD dle dřevin",
        {Podminka("Podmínka (1: pod 10 %, 2: nad 50 %)")},
        [](TOddeleni& o, TOperationArgs& a) { SmazPodleMZDDleDrevin(o, a.Int(0)); });
    add("VyberJenJehicnanyNeboJenListnace", "Ponechat jen jehličnany nebo jen listnáče",
        {Podminka("3: jen jehličnany, 4: jen listnáče")},
        [](TOddeleni& o, TOperationArgs& a) { VyberJenJehicnanyNeboJenListnace(o, a.Int(0)); });
    add("Smaz_PonechJenEVL_PO_Zvlst55_56", "Ponechat jen EVL, PO a zvláštní statuty 55 a 56", {StariPlanu()},
        [](TOddeleni& o, TOperationArgs& a) { Smaz_PonechJenEVL_PO_Zvlst55_56(o, a.Int(0)); });
    add("smazvybIndDedukt", "Ponechat jen induktivní nebo deduktivní těžbu",
        {Text("VvybIndDedukt", "induktivní nebo deduktivní")},
        [](TOddeleni& o, TOperationArgs& a) { smazvybIndDedukt(o, a.Text(0)); });
}
