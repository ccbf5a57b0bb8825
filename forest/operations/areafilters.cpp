/*
 * Narrows a TOddeleni in place to the stands or area records that meet one criterion, and
 * registers each such filter in the operation table. Area filters pass a predicate to
 * PonechatJenPlosnePrvky and stand filters to PonechatJenPorosty; where a filter needs data of the
 * stand or sub-compartment first, it walks those itself and calls PonechatJenVMnozine on their
 * sets. Text parameters are prepared once, before the walk, and a parameter that must be a number
 * is converted before the first removal, so a bad value throws with the compartment unchanged.
 * Since removal is in place, filters run one after another leave what satisfies all of them.
 */
#include "forest/operations/areafilters.h"

#include "core/text/textutils.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/text.h"
#include "forest/operations/ownerparcels.h"
#include "forest/rules/codeitems.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

namespace {

// Stands for "no restriction" in text parameters. Not all filters know it: smazJineKURevir, for
// example, would look for a district literally called "*".
const QString kVse = QStringLiteral("*");

// A parameter that must be a whole number (after normalising), converted
// before the filter removes anything.
qint32 CeleCislo(const QString& parameter, const QString& text)
{
    // Tells a parsed 0 from a failed parse, which the returned value alone could not.
    bool ok = false;
    const int value = ParseWholeInt(text, ok);
    if (!ok)
        throw Exception(QStringLiteral("Parametr %1: „%2“ není platné celé číslo.").arg(parameter, text));
    return value;
}

// Expects text already freed of spaces, because a lone blank would otherwise count as a value to
// match. Filters that test kVse alone treat an empty parameter as a real value instead.
bool NicNeodebirat(const QString& normalised) { return normalised.isEmpty() || normalised == kVse; }

// The key of an area record in a renumbering query.
QString KlicPrvku(TLesniPlosnyPrvek& r)
{
    // The runtime type decides which designation identifies the record. A record of neither type
    // gets an empty key, so it can match just a row whose SKUPINA is blank.
    if (auto* g = dynamic_cast<TPorostniSkupina*>(&r)) return g->PSK();
    if (auto* n = dynamic_cast<TLesniPlosnyNeporostniPrvek*>(&r)) return n->Ozn();
    return QString();
}

QString KlicRadku(const QString& dil, const QString& por, const QString& key)
{
    // The separator keeps the three parts apart: without it, "1" + "2a" and "12" + "a" would both
    // give "12a". Removing spaces lets a padded designation such as " 4 " meet "4" in the query;
    // case still counts.
    return RemoveSpaces(dil) + QChar(1) + RemoveSpaces(por) + QChar(1) + RemoveSpaces(key);
}

// Keeps the stands whose text, normalised, equals the parameter normalised;
// "*" keeps every stand.
template <class Text> void PonechatPorostySTextem(TOddeleni& o, const QString& parametr, Text&& text)
{
    // An empty parameter is no wildcard here: it keeps the stands whose own text is empty after
    // normalising.
    const QString wanted = RemoveSpaces(parametr.toUpper());
    if (wanted == kVse) return;
    PonechatJenPorosty(o, [&](TPorost& p) { return RemoveSpaces(text(p).toUpper()) == wanted; });
}

// The zone filters: the kind normalised ("*" or empty keeps everything), the
// zone with blanks removed.
void PonechatZonu(TOddeleni& o, const QString& sOchrPrir, const QString& sZona,
    bool (TLesniPlosnyPrvek::*odpovida)(const QString&, const QString&))
{
    // The kind is upper-cased as well as stripped, the zone only stripped. A zone of "*" is not
    // handled here but goes on to the predicate as it is.
    const QString druh = RemoveSpaces(sOchrPrir.toUpper());
    if (NicNeodebirat(druh)) return;
    const QString zona = RemoveSpaces(sZona);
    // The caller's member pointer supplies the zone comparison, so the variants share the
    // parameter handling and differ in this call alone.
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) { return (r.*odpovida)(druh, zona); });
}

}  // namespace

// Upper-cases and strips spaces, so " ab 1" becomes "AB1". Both sides of a comparison need the
// same treatment, otherwise equal codes typed differently do not match.
QString Normalizovany(const QString& text) { return RemoveSpaces(text.toUpper()); }

// Empties the three non-forest sets of the stand by offering a predicate that accepts no record;
// the stand groups are not touched.
void OdeberNelesniPrvky(TPorost& p)
{
    auto none = [](auto&) { return false; };
    PonechatJenVMnozine(p.BezlesiMN(), none);
    PonechatJenVMnozine(p.JinyPozemekMN(), none);
    PonechatJenVMnozine(p.OstatniMN(), none);
}

// ---------------------------------------------------------------- area records

void smazJineLES_URADy(TOddeleni& o, qint32 VLES_URAD)
{
    // 0 has no special meaning: it keeps the records whose LES_URAD is 0.
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) {
        return r.GetPropertyIntByName(QStringLiteral("LES_URAD")) == VLES_URAD;
    });
}

void smazJineKU_KODy(TOddeleni& o, qint32 VKU_KOD)
{
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) { return r.m_cPlosny.FKU_KOD1 == VKU_KOD; });
}

// A second name for the same filter; a change to smazJineKU_KODy changes this operation too.
void smazJineKatastry(TOddeleni& o, qint32 VKU_KOD) { smazJineKU_KODy(o, VKU_KOD); }

void smazJineKURevir(TOddeleni& o, TDataSet* TbKURevir, const QString& KURevir)
{
    // Built once outside the predicate and captured by reference, so the lookups for all records
    // go through the same wrapper.
    const TMujTFDQueryTTable table(TbKURevir);
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) {
        // The record's cadastral code is turned into text to search KOD_KU, and the REVIR found
        // must equal KURevir exactly, case and spaces included.
        return LookupCodeListText(table, QStringLiteral("KOD_KU"), QString::number(r.m_cPlosny.FKU_KOD1),
                   QStringLiteral("REVIR"))
            == KURevir;
    });
}

void smazDleKraje(TOddeleni& o, const QString& VKraj)
{
    // Case counts here, since the parameter loses its spaces but is not upper-cased.
    const QString kraj = RemoveSpaces(VKraj);
    if (NicNeodebirat(kraj)) return;
    PonechatJenPlosnePrvky(
        o, [&](TLesniPlosnyPrvek& r) { return r.GetPropertyStringByName(QStringLiteral("KRAJ")) == kraj; });
}

void smazDleCislo_TEL(TOddeleni& o, const QString& VybCislo_TEL)
{
    const QString cisla = RemoveSpaces(VybCislo_TEL);
    // Only "*" switches the filter off; an empty parameter keeps the records whose owner text is
    // empty.
    if (cisla == kVse) return;
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) {
        // The whole text must be equal, not merely contain the parameter: "12" does not keep a
        // record whose text reads "12/15".
        return RemoveSpaces(r.Nasobny_VlastnikMN()->CISLO_TELVcetnePrekryvuLom()) == cisla;
    });
}

void smazJineKAT_PAR_KOD(TOddeleni& o, const QString& sKAT_PAR_KOD)
{
    const QString text = Normalizovany(sKAT_PAR_KOD);
    if (NicNeodebirat(text)) return;
    // Must stay ahead of the walk, and after the wildcard test, because "*" is not a number and
    // would throw.
    const qint32 kod = CeleCislo(QStringLiteral("sKAT_PAR_KOD"), text);
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) { return r.m_cPlosny.FPOT_VLAST == kod; });
}

void smazJineUzivatel(TOddeleni& o, const QString& sUzivatel)
{
    const QString text = Normalizovany(sUzivatel);
    if (NicNeodebirat(text)) return;
    const qint32 uzivatel = CeleCislo(QStringLiteral("sUzivatel"), text);
    // FUzivatel is read from the stand group's own data, so only stand groups are filtered; the
    // non-forest records of each stand stay whatever the user.
    ForEachStand(o, [&](TPorost& p) {
        PonechatJenVMnozine(
            p.PorostniSkupinaMN(), [&](TPorostniSkupina& g) { return g.m_c.FUzivatel == uzivatel; });
    });
}

void smazJinouOchrPrir(TOddeleni& o, const QString& sOchrPrir, const QString& sSpecOchr)
{
    const QString druh = Normalizovany(sOchrPrir);
    if (NicNeodebirat(druh)) return;
    // A code of "*" is not tested here; KodVybraneOchrPrirOdpovida receives it together with the
    // kind and decides.
    const QString kod = Normalizovany(sSpecOchr);
    PonechatJenPlosnePrvky(o, [&](TLesniPlosnyPrvek& r) { return r.KodVybraneOchrPrirOdpovida(druh, kod); });
}

void smazJinouZonu1(TOddeleni& o, const QString& sOchrPrir, const QString& sZona)
{
    PonechatZonu(o, sOchrPrir, sZona, &TLesniPlosnyPrvek::KodVybraneZonyOdpovida1);
}

void smazJinouZonu2020(TOddeleni& o, const QString& sOchrPrir, const QString& sZona)
{
    PonechatZonu(o, sOchrPrir, sZona, &TLesniPlosnyPrvek::KodVybraneZonyOdpovida2020);
}

void SmazPodleZvlStChkoPr(TOddeleni& o)
{
    ForEachStand(o, [&](TPorost& p) {
        TZvlStMN* statuses = p.ZvlStMn();
        // Worked out once per stand, because the status belongs to the stand and not to its
        // records. One of the three codes is enough to drop the records in all four sets below,
        // whatever their own codes.
        const bool statusOut = statuses->ObsahujeZvlSt(QStringLiteral("20"))
            || statuses->ObsahujeZvlSt(QStringLiteral("21")) || statuses->ObsahujeZvlSt(QStringLiteral("22"));
        // Taking the common base class lets one predicate serve the four sets. Without an excluded
        // status, a record stays if neither of its two codes is the excluded one: FCHKO_KOD 64 is
        // dropped even when FPR_KOD is something else.
        auto keep = [&](TLesniPlosnyPrvek& r) {
            return !statusOut && r.m_cPlosny.FCHKO_KOD != 64 && r.m_cPlosny.FPR_KOD != 1895;
        };
        PonechatJenVMnozine(p.PorostniSkupinaMN(), keep);
        PonechatJenVMnozine(p.BezlesiMN(), keep);
        PonechatJenVMnozine(p.JinyPozemekMN(), keep);
        PonechatJenVMnozine(p.OstatniMN(), keep);
    });
}

void smazCoNejsouVQuery(TOddeleni& o, TDataSet* Que1)
{
    // Checked before anything is read or removed, so a missing query leaves the compartment as it
    // was.
    if (!Que1) throw Exception(QStringLiteral("Chybí dotaz s přečíslováním porostů."));
    // One pass over the rows: the new designation of each old one, the last
    // row naming it winning (as a search from the first row to the last
    // that keeps the last match finds it).
    QHash<QString, QString> noveOzn;
    // The fields are looked up once and the references reused; AsString then gives the value of
    // the row the loop has reached.
    dx::tables::TField& dilec = Que1->FieldByName(QStringLiteral("DILEC"));
    dx::tables::TField& porost = Que1->FieldByName(QStringLiteral("POROST"));
    dx::tables::TField& skupina = Que1->FieldByName(QStringLiteral("SKUPINA"));
    dx::tables::TField& nOdd = Que1->FieldByName(QStringLiteral("NODDELENI"));
    dx::tables::TField& nDil = Que1->FieldByName(QStringLiteral("NDILEC"));
    dx::tables::TField& nPor = Que1->FieldByName(QStringLiteral("NPOROST"));
    // QHash::insert replaces the value of an equal key, which makes the later row win. The new
    // designation is joined without separators: "12", "B" and "a" are stored as "12Ba". The loop
    // leaves the query at its end.
    for (Que1->First(); !Que1->Eof(); Que1->Next())
        noveOzn.insert(KlicRadku(dilec.AsString(), porost.AsString(), skupina.AsString()),
            nOdd.AsString() + nDil.AsString() + nPor.AsString());

    ForEachStand(o, [&](TPorost& p) {
        // A stand without an owning sub-compartment gets an empty part, which matches rows with a
        // blank DILEC.
        const QString dil = p.OwnerDilec() ? p.OwnerDilec()->DIL() : QString();
        // This predicate also writes: a stand group that stays receives its designation from the
        // query while it is being tested. Non-forest records are merely kept or dropped.
        auto keep = [&](TLesniPlosnyPrvek& r) {
            const auto found = noveOzn.constFind(KlicRadku(dil, p.POR(), KlicPrvku(r)));
            if (found == noveOzn.constEnd()) return false;
            auto* g = dynamic_cast<TPorostniSkupina*>(&r);
            // Writing only on a difference keeps unchanged groups from being marked as edited, so
            // a second run with the same query marks nothing new.
            if (g && g->Texts().Get(TPorostniSkupina_FStareOzn) != found.value()) {
                g->Texts().Set(TPorostniSkupina_FStareOzn, found.value());
                g->SetBylEditovan(true);
            }
            return true;
        };
        PonechatJenVMnozine(p.PorostniSkupinaMN(), keep);
        PonechatJenVMnozine(p.BezlesiMN(), keep);
        PonechatJenVMnozine(p.JinyPozemekMN(), keep);
        PonechatJenVMnozine(p.OstatniMN(), keep);
    });
}

// ---------------------------------------------------------------- stands

void smazJineRevir_usek(TOddeleni& o, const QString& sRevir_usek)
{
    if (RemoveSpaces(sRevir_usek) == kVse) return;
    PonechatJenPorosty(o, [&](TPorost& p) {
        return Normalizovany(p.GetPropertyStringByName(QStringLiteral("Revir_usek"))) == sRevir_usek;
    });
}

void smazJineOLH(TOddeleni& o, const QString& sOLH)
{
    PonechatPorostySTextem(
        o, sOLH, [](TPorost& p) { return p.GetPropertyStringByName(QStringLiteral("OLH_XML")); });
}

// Compares the combined category text of the stand as a whole, so a stand with a further category
// in that text does not match a single one.
void smazJineKategorie(TOddeleni& o, const QString& sKATEGORIE)
{
    PonechatPorostySTextem(
        o, sKATEGORIE, [](TPorost& p) { return p.Kategorie1Mn()->KategorieVcetnePrekryvu(); });
}

void smazJineZVL_STATUT(TOddeleni& o, const QString& sZVL_STATUT)
{
    PonechatPorostySTextem(o, sZVL_STATUT, [](TPorost& p) { return p.ZvlStMn()->ZvlStVcetnePrekryvu(); });
}

// Unlike smazJineZVL_STATUT, which compares the combined text, this keeps a stand as soon as one
// of its statuses equals the parameter, whatever others it has.
void smazJineZVL_STATUTbezPrekryvu(TOddeleni& o, const QString& sZVL_STATUT)
{
    const QString statut = Normalizovany(sZVL_STATUT);
    if (statut == kVse) return;
    PonechatJenPorosty(o, [&](TPorost& p) {
        TZvlStMN* statuses = p.ZvlStMn();
        for (int i = 0; i < statuses->Count(); ++i)
            if (TZvlSt* z = statuses->At(i); z && Normalizovany(z->Texts().Get(TZvlSt_FZVL_STATUT)) == statut)
                return true;
        // Reached when no status matched, which includes a stand with no statuses at all: it is
        // removed.
        return false;
    });
}

void smazDleMAJ_KOD(TOddeleni& o, const QString& VybMAJ_KOD)
{
    // Dropping everything but digits turns "12 345" into "12345". "*" has no digits, so it ends up
    // empty and keeps all stands without a test of its own.
    const QString kod = KeepDigits(VybMAJ_KOD);
    if (kod.isEmpty()) return;
    PonechatJenPorosty(o, [&](TPorost& p) { return RemoveSpaces(p.Texts().Get(TPorost_FMAJ_KOD)) == kod; });
}

void smazDleMaj_Druh(TOddeleni& o, const QString& VybMaj_Druh)
{
    const qint32 druh = DigitsToIntSafe(KeepDigits(VybMaj_Druh));
    // 0 means no choice was made, so stands whose FMAJ_DRUH is 0 cannot be selected with this
    // filter.
    if (druh == 0) return;
    PonechatJenPorosty(o, [&](TPorost& p) { return p.m_c.FMAJ_DRUH == druh; });
}

void smazDlePlochyMajitelu(TOddeleni& o, const QString& majitele3ha, TKodPlochaMN& KodPlochaMN)
{
    if (majitele3ha.isEmpty() || majitele3ha == kVse) return;
    // The match is exact, case included. With any other text neither flag is set and all stands
    // stay, though the walk still reports missing owners.
    const bool nad = majitele3ha == QLatin1String("Nad3ha");
    const bool pod = majitele3ha == QLatin1String("Pod3ha");
    PonechatJenPorosty(o, [&](TPorost& p) {
        // Selects the owner by code and must come before AktualniPrvek, which returns the element
        // selected. The caller's set is left with a different current element afterwards.
        KodPlochaMN.SetJmenoAktualnihoPrvku(p.Texts().Get(TPorost_FMAJ_KOD));
        auto* owner = dynamic_cast<TKodPlocha*>(KodPlochaMN.AktualniPrvek());
        if (!owner) {
            // No area to compare: the stand stays rather than be dropped
            // for a gap in the owners' list.
            dx::ui::ui().message(p.CeleOznaceni() + QStringLiteral(" nenalezen majitel"));
            return true;
        }
        // The margin above 3 lets a tiny excess still count as 3 ha: 3.00005 is "up to", 3.0002 is
        // "over". Nad3ha and Pod3ha are exact opposites, so an owner found in the list falls under
        // exactly one of them.
        const bool upTo3ha = owner->m_c.FPlocha <= 3.0001;
        if (nad) return !upTo3ha;
        if (pod) return upTo3ha;
        return true;
    });
}

void SmazJineORG_UROVne(
    TOddeleni& o, const QString& VORG_UROVEN1, const QString& VORG_UROVEN2, const QString& VORG_UROVEN3)
{
    // Runs parallel to names: the same index must mean the same level in both arrays.
    const QString wanted[] = {VORG_UROVEN1, VORG_UROVEN2, VORG_UROVEN3};
    static const QString names[]
        = {QStringLiteral("ORG_UROVEN1"), QStringLiteral("ORG_UROVEN2"), QStringLiteral("ORG_UROVEN3")};
    TDilecMN* subs = o.DilecMN();
    const int n = subs->Count();
    for (int i = 0; i < n; ++i) {
        // Only the stands inside are filtered; the loop removes no sub-compartment, so the count
        // taken beforehand stays valid.
        TDilec* d = subs->At(i);
        if (!d) continue;
        for (int level = 0; level < 3; ++level) {
            // Just "*" skips a level; an empty text keeps the stands whose level is empty.
            if (wanted[level] == kVse) continue;
            // Each level filters what the previous one left, so a stand must match all levels
            // given. With "A", "*", "7" it needs A at level 1 and 7 at level 3.
            PonechatJenVMnozine(d->PorostMN(),
                [&](TPorost& p) { return p.GetPropertyStringByName(names[level]) == wanted[level]; });
        }
    }
}

// ---------------------------------------------------------------- the table

void PridejFiltr(TOperationTable& t, const QString& family, const char* name, const char* caption,
    std::vector<TOperationParam> params, std::function<void(TOddeleni&, TOperationArgs&)> run)
{
    // Captions hold Czech letters and need UTF-8 decoding, while the names are plain ASCII.
    // Parameters and the function are moved in, so the caller's copies are spent.
    t.push_back({QLatin1String(name), QString::fromUtf8(caption), family, std::move(params),
        TOperationKind::Filter, false, std::move(run)});
}

TOperationParam TextovyParametr(const char* name, const char* caption)
{
    return {QLatin1String(name), TParamKind::Text, QString::fromUtf8(caption), {}};
}

TOperationParam CelociselnyParametr(const char* name, const char* caption, qint32 min, qint32 max)
{
    // The range holds doubles; a 32-bit integer converts to double exactly, so the limits are not
    // altered.
    return {QLatin1String(name), TParamKind::Int, QString::fromUtf8(caption), {},
        TParamRange {double(min), double(max)}};
}

void AddAreaFilterOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Ponechat jen vybrané plochy");
    // Captures t and family by reference, which is sound because it is used only while this
    // function runs. The functions stored in the table outlive it and therefore capture nothing.
    auto add = [&](const char* name, const char* caption, std::vector<TOperationParam> params,
                   std::function<void(TOddeleni&, TOperationArgs&)> run) {
        PridejFiltr(t, family, name, caption, std::move(params), std::move(run));
    };
    const auto Text = TextovyParametr;
    // The office and cadastral codes are at most six digits.
    const auto Int
        = [](const char* name, const char* caption) { return CelociselnyParametr(name, caption, 0, 999999); };
    // The index in a.Int(0) is the position in the parameter list beside it. Reordering parameters
    // without changing the indexes would hand the filter the wrong values.
    add("smazJineLES_URADy", "Ponechat jen lesní úřad", {Int("VLES_URAD", "Lesní úřad (ORP)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineLES_URADy(o, a.Int(0)); });
    add("smazJineKU_KODy", "Ponechat jen katastrální území", {Int("VKU_KOD", "Kód katastrálního území")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineKU_KODy(o, a.Int(0)); });
    add("smazJineKatastry", "Ponechat jen katastr", {Int("VKU_KOD", "Kód katastrálního území")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineKatastry(o, a.Int(0)); });
    // The table and element parameters are written out in braces because the two helpers produce
    // only text and integer parameters.
    add("smazJineKURevir", "Ponechat jen revír dle katastrů",
        {{QStringLiteral("TbKURevir"), TParamKind::Table, QStringLiteral("Tabulka katastrů a revírů"), {}},
            Text("KURevir", "Revír")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineKURevir(o, a.Table(0), a.Text(1)); });
    add("smazDleKraje", "Ponechat jen kraj", {Text("VKraj", "Kraj (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazDleKraje(o, a.Text(0)); });
    add("smazDleCislo_TEL", "Ponechat jen čísla vlastníků",
        {Text("VybCislo_TEL", "Čísla vlastníků (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazDleCislo_TEL(o, a.Text(0)); });
    add("smazJineKAT_PAR_KOD", "Ponechat jen druh parcely", {Text("sKAT_PAR_KOD", "Druh parcely (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineKAT_PAR_KOD(o, a.Text(0)); });
    add("smazJineUzivatel", "Ponechat jen uživatele", {Text("sUzivatel", "Uživatel (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineUzivatel(o, a.Text(0)); });
    add("smazJinouOchrPrir", "Ponechat jen ochranu přírody",
        {Text("sOchrPrir", "Druh ochrany (EVL, NPP, NPR, PO, CHKO, NP, PP, PR, SCHU; * = vše)"),
            Text("sSpecOchr", "Kód ochrany (* = jakýkoli)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJinouOchrPrir(o, a.Text(0), a.Text(1)); });
    add("smazJinouZonu1", "Ponechat jen zónu CHKO nebo NP",
        {Text("sOchrPrir", "Druh ochrany (CHKO, NP; * = vše)"), Text("sZona", "Zóna (* = jakákoli)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJinouZonu1(o, a.Text(0), a.Text(1)); });
    add("smazJinouZonu2020", "Ponechat jen zónu NP od roku 2020",
        {Text("sOchrPrir", "Druh ochrany (NP; * = vše)"), Text("sZona", "Zóna (* = jakákoli)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJinouZonu2020(o, a.Text(0), a.Text(1)); });
    // Has no parameters; its codes are fixed in the filter and repeated in the caption, so both
    // must change together.
    add("SmazPodleZvlStChkoPr", "Odebrat zvláštní statuty 20–22, CHKO 64 a PR 1895", {},
        [](TOddeleni& o, TOperationArgs&) { SmazPodleZvlStChkoPr(o); });
    add("smazJineRevir_usek", "Ponechat jen revír a úsek", {Text("sRevir_usek", "Revír_úsek (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineRevir_usek(o, a.Text(0)); });
    add("smazJineOLH", "Ponechat jen OLH", {Text("sOLH", "OLH (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineOLH(o, a.Text(0)); });
    add("smazJineKategorie", "Ponechat jen kategorie", {Text("sKATEGORIE", "Kategorie (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineKategorie(o, a.Text(0)); });
    add("smazJineZVL_STATUT", "Ponechat jen zvláštní statuty",
        {Text("sZVL_STATUT", "Zvláštní statuty (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineZVL_STATUT(o, a.Text(0)); });
    add("smazJineZVL_STATUTbezPrekryvu", "Ponechat jen porosty se zvláštním statutem",
        {Text("sZVL_STATUT", "Zvláštní statut (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { smazJineZVL_STATUTbezPrekryvu(o, a.Text(0)); });
    add("smazDleMAJ_KOD", "Ponechat jen majitele", {Text("VybMAJ_KOD", "Kód majitele")},
        [](TOddeleni& o, TOperationArgs& a) { smazDleMAJ_KOD(o, a.Text(0)); });
    add("smazDleMaj_Druh", "Ponechat jen druh majitele", {Text("VybMaj_Druh", "Druh majitele")},
        [](TOddeleni& o, TOperationArgs& a) { smazDleMaj_Druh(o, a.Text(0)); });
    add("smazDlePlochyMajitelu", "Ponechat jen majitele nad nebo do 3 ha",
        {Text("majitele3ha", "Nad3ha nebo Pod3ha (* = vše)"),
            {QStringLiteral("KodPlochaMN"), TParamKind::Element, QStringLiteral("Množina ploch majitelů"),
                {}}},
        [](TOddeleni& o, TOperationArgs& a) {
            // Argument 1 arrives as a general element, and KodPlochaMNParametr turns it into the
            // reference to the owners' set that the filter needs.
            smazDlePlochyMajitelu(o, a.Text(0), KodPlochaMNParametr(a, 1));
        });
    add("SmazJineORG_UROVne", "Ponechat jen organizační úrovně",
        {Text("VORG_UROVEN1", "Organizační úroveň 1 (* = vše)"),
            Text("VORG_UROVEN2", "Organizační úroveň 2 (* = vše)"),
            Text("VORG_UROVEN3", "Organizační úroveň 3 (* = vše)")},
        [](TOddeleni& o, TOperationArgs& a) { SmazJineORG_UROVne(o, a.Text(0), a.Text(1), a.Text(2)); });
    // The query is passed on as a pointer, and smazCoNejsouVQuery itself rejects a null one.
    add("smazCoNejsouVQuery", "Ponechat jen plochy z dotazu přečíslování",
        {{QStringLiteral("Que1"), TParamKind::DataSet, QStringLiteral("Dotaz s přečíslováním"), {}}},
        [](TOddeleni& o, TOperationArgs& a) { smazCoNejsouVQuery(o, a.DataSet(0)); });
}
