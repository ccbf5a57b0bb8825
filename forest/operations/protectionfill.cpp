#include "forest/operations/protectionfill.h"

#include "forest/codes/text.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/protectiontexts.h"
#include "forest/records/records.h"
#include "forest/records/unitfill.h"
#include "forest/records/unitnotes.h"
#include "forest/records/unitwrite.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kSlash = QStringLiteral("/");

// The rows of a category or status set read as the text: their codes
// joined by "/" give it and none of them is blank (a blank row would be
// dropped by the join and recreated by the replace).
template <class Set> bool ReadsAs(Set* set, const QString& joined, const QString& text, const char* property)
{
    if (joined != text) return false;
    for (int i = 0; i < set->Count(); ++i) {
        auto* r = set->At(i);
        if (!r || RemoveSpaces(r->GetPropertyStringByName(QLatin1String(property))).isEmpty()) return false;
    }
    return true;
}

// Every row of the set into the stand's deleted-children set, last first.
template <class Set> void RemoveAll(Set* set)
{
    for (int i = set->Count() - 1; i >= 0; --i)
        if (auto* r = set->At(i)) OdeberZaznam(r);
}

// The areal records of a stand of the kinds a fill-in writes: stand groups,
// non-forest land and other land (other areas are left out).
template <class F> void ForEachGroupOrLand(TPorost& p, F&& f)
{
    ForEachAreaRecord(p, true, [&](TLesniPlosnyPrvek& r) {
        if (dynamic_cast<TOstatni*>(&r)) return;
        f(r);
    });
}

}  // namespace

// ---- replacing the rows -------------------------------------------------------------------

void NahradKategorie(TPorost& p, const QString& text)
{
    TKategorie1MN* set = p.Kategorie1Mn();
    if (ReadsAs(set, set->KategorieVcetnePrekryvu(), text, "KATEGORIE")) return;
    RemoveAll(set);
    set->SetNovaKategorieVcetnePrekryvu(text);
}

void NahradZvlSt(TPorost& p, const QString& text)
{
    TZvlStMN* set = p.ZvlStMn();
    if (ReadsAs(set, set->ZvlStVcetnePrekryvu(), text, "ZVL_STATUT")) return;
    RemoveAll(set);
    set->SetNovaZvlStVcetnePrekryvu(text);
}

void OdeberNemodreZvlSt(TPorost& p)
{
    TZvlStMN* set = p.ZvlStMn();
    for (int i = set->Count() - 1; i >= 0; --i)
        if (TZvlSt* r = set->At(i); r && !IsBlueMark(r, "ZVL_STATUT")) OdeberZaznam(r);
}

void PridejZvlSt(TPorost& p, const QString& text)
{
    TZvlStMN* set = p.ZvlStMn();
    // The merge keeps one present row per code and would free the others;
    // stored rows must leave through the deletion set instead. The codes
    // compare as the merge compares them (trimmed, upper-cased); the last
    // row of a code stays, as in the merge.
    QSet<QString> seen;
    for (int i = set->Count() - 1; i >= 0; --i) {
        TZvlSt* r = set->At(i);
        if (!r) continue;
        const QString code = r->GetPropertyStringByName(QStringLiteral("ZVL_STATUT")).trimmed().toUpper();
        if (seen.contains(code))
            OdeberZaznam(r);
        else
            seen.insert(code);
    }
    // A code listed twice would give two new rows.
    set->SetZvlStVcetnePrekryvuBezMazani(RemoveDuplicateListItems(QLatin1Char('/'), text));
}

QString KategorieZTabulek(TPorost& p)
{
    const TNastaveniPHS& opt = p.StorageOptions();
    return opt.DoplnovatKtgZvlOchrZeSamostTabulek ? dx::unitfill::KTGDlePor(&p, opt.CelOddZahrn)
                                                  : dx::unitfill::KategorieVcetnePrekryvu_zTabulkyPorostu(&p);
}

QString ZvlStZTabulek(TPorost& p)
{
    const TNastaveniPHS& opt = p.StorageOptions();
    return opt.DoplnovatKtgZvlOchrZeSamostTabulek ? dx::unitfill::ZVLDlePor(&p, opt.CelOddZahrn)
                                                  : dx::unitfill::ZvlStVcetnePrekryvu_zTabulkyPorostu(&p);
}

// ---- categories and statuses ---------------------------------------------------------------

void DoplnKateg(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { NahradKategorie(p, KategorieZTabulek(p)); });
}

void DoplnZvlST1(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { NahradZvlSt(p, ZvlStZTabulek(p)); });
}

void DoplnZvlSTBezSmazaniModrych(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        const QString text = ZvlStZTabulek(p);
        OdeberNemodreZvlSt(p);
        PridejZvlSt(p, text);
    });
}

void DoplnZvlSTBezSmazaniVsech(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { PridejZvlSt(p, ZvlStZTabulek(p)); });
}

void Dopln10kdeNeniKategorie(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        if (p.Kategorie1Mn()->KategorieVcetnePrekryvu().isEmpty()) NahradKategorie(p, QStringLiteral("10"));
    });
}

int doplnDoTabulekKtg_ZvlSt_OchrPrir(TOddeleni& o)
{
    int written = 0;
    ForEachStand(o, [&](TPorost& p) {
        if (dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(&p)) ++written;
    });
    return written;
}

// ---- protection and notes --------------------------------------------------------------------

void DoplnOchrPrir(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { dx::unitfill::DoplnOchrPrir(&p); });
}

void DoplnOchrPrirJenBzlJineOst(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { dx::unitfill::DoplnOchrPrirJenBzlJineOst(&p); });
}

void DoplnOchrPrirText(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        dx::unitnotes::DoplnOchrPrirText(&p);
        dx::unitnotes::DoplnZVLDlePorText(&p, false);
        dx::unitnotes::DoplnKTGDlePorText(&p, false);
    });
}

void DoplnPoznamkuDleKategPor(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { dx::unitnotes::DoplnPoznamkuDleKategPor(&p); });
}

void DoplnTxtPlanPeceDoCHKO(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        auto inZone = [](TLesniPlosnyPrvek* r) { return r && r->m_cPlosny.FCHKO_Z_KOD > 0; };
        if (inZone(p.PorostniSkupinaMN()->At(0)) || inZone(p.BezlesiMN()->At(0))
            || inZone(p.JinyPozemekMN()->At(0)))
            p.SetPropertyStringByName(
                QStringLiteral("PRIDPOZN"), QStringLiteral("Hospodařit dle schváleného plánu péče."));
    });
}

void DoplnOchranuProNorvaku(TOddeleni& o)
{
    // The zoning each status stands for; the last status present wins.
    struct TZoning {
        const char* status;
        qint32 zone;
        const char* zone2020;
    };
    static const TZoning kZonings[] = {{"1", 0, ""}, {"2", 1, "A"}, {"3", 2, "B"}, {"4", 3, "C"}};
    constexpr qint32 kPark = 42;
    ForEachStand(o, [](TPorost& p) {
        // Each stand starts with nothing found: a stand without any of the
        // statuses keeps its own codes.
        const TZoning* found = nullptr;
        for (const TZoning& z : kZonings)
            if (p.ZvlStMn()->ObsahujeZvlSt(QLatin1String(z.status))) found = &z;
        if (!found) return;
        ForEachGroupOrLand(p, [&](TLesniPlosnyPrvek& r) {
            r.SetPropertyLongIntByName(QStringLiteral("NP_KOD"), kPark);
            r.SetPropertyLongIntByName(QStringLiteral("NP_Z_KOD1"), found->zone);
            r.SetPropertyStringByName(QStringLiteral("NP_Z_KOD_2020"), QString::fromLatin1(found->zone2020));
        });
    });
}

void DoplnDanDleKat(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        QString dan = QStringLiteral("A");
        if (RemoveSpaces(p.HlavniKATEGORIE()) == QLatin1String("10")) {
            const QString zone = p.GetPropertyStringByName(QStringLiteral("PAS_OHR"));
            if (zone != QLatin1String("A") && zone != QLatin1String("B")) dan = QStringLiteral("N");
        }
        TPorostniSkupinaMN* groups = p.PorostniSkupinaMN();
        const int n = groups->Count();
        for (int i = 0; i < n; ++i)
            if (TPorostniSkupina* g = groups->At(i)) g->SetPropertyStringByName(QStringLiteral("DAN"), dan);
    });
}

int maxOCHR_PRIR_pocet_RadkuProTisk(TOddeleni& o, bool jenVPorostnichskupinach)
{
    int most = 0;
    ForEachStand(o, [&](TPorost& p) {
        ForEachAreaRecord(p, true, [&](TLesniPlosnyPrvek& r) {
            if (auto* g = dynamic_cast<TPorostniSkupina*>(&r))
                most = std::max(most, dx::prottext::OCHR_PRIR_pocet_RadkuProTisk(g, jenVPorostnichskupinach));
            else if (!jenVPorostnichskupinach && !dynamic_cast<TOstatni*>(&r))
                most = std::max(most, dx::prottext::OCHR_PRIR_pocet_RadkuProTisk(&r));
        });
    });
    if (most > 0)
        dx::ui::ui().message(
            QStringLiteral("ODD ") + QString::number(o.ODD()) + QLatin1Char(' ') + QString::number(most));
    return most;
}

// ---- the table entries --------------------------------------------------------------------------

void AddProtectionOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Ochrana přírody, kategorie a statuty");
    auto plain = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    plain("DoplnKateg", "Doplň kategorie z tabulek porostů", DoplnKateg);
    plain("DoplnZvlST1", "Doplň zvláštní statuty z tabulek porostů", DoplnZvlST1);
    plain("DoplnZvlSTBezSmazaniModrych", "Doplň zvláštní statuty bez smazání modrých",
        DoplnZvlSTBezSmazaniModrych);
    plain("DoplnZvlSTBezSmazaniVsech", "Přidej zvláštní statuty bez smazání stávajících",
        DoplnZvlSTBezSmazaniVsech);
    plain("Dopln10kdeNeniKategorie", "Doplň kategorii 10, kde není kategorie", Dopln10kdeNeniKategorie);
    // Writes the unit's stand tables only; the compartment stays as it was.
    t.push_back({QStringLiteral("doplnDoTabulekKtg_ZvlSt_OchrPrir"),
        QStringLiteral("Zapiš kategorie, statuty a ochranu přírody do tabulek porostů"), family, {},
        TOperationKind::Edit, true,
        [](TOddeleni& o, TOperationArgs&) { doplnDoTabulekKtg_ZvlSt_OchrPrir(o); }});
    plain("DoplnOchrPrir", "Doplň ochranu přírody z tabulek porostů", DoplnOchrPrir);
    plain("DoplnOchrPrirJenBzlJineOst", "Doplň ochranu přírody jen bezlesí, jiným pozemkům a ostatním",
        DoplnOchrPrirJenBzlJineOst);
    plain("DoplnOchrPrirText", "Doplň texty ochrany přírody do poznámek", DoplnOchrPrirText);
    plain("DoplnPoznamkuDleKategPor", "Doplň poznámky dle kategorií porostů", DoplnPoznamkuDleKategPor);
    plain("DoplnTxtPlanPeceDoCHKO", "Doplň text o plánu péče v zónách CHKO", DoplnTxtPlanPeceDoCHKO);
    plain("DoplnOchranuProNorvaku", "Doplň zóny národního parku dle zvláštních statutů",
        DoplnOchranuProNorvaku);
    plain("DoplnDanDleKat", "Doplň daň dle kategorie", DoplnDanDleKat);
    t.push_back({QStringLiteral("maxOCHR_PRIR_pocet_RadkuProTisk"),
        QStringLiteral("Největší počet řádků ochrany přírody v tisku"), family,
        {{QStringLiteral("jenVPorostnichskupinach"), TParamKind::Bool,
            QStringLiteral("Jen v porostních skupinách?"), QString()}},
        TOperationKind::Count, false,
        [](TOddeleni& o, TOperationArgs& a) { a.result = maxOCHR_PRIR_pocet_RadkuProTisk(o, a.Bool(0)); }});
    // The protection columns and code lists of the stands' area records
    // and what the derived zones read (special statuses, categories): every
    // level of the stands but the storeys and what lies below them.
    t.back().plan = [] {
        TPlanReadPlan p = TPlanReadPlan::Nothing();
        for (TPlanLevel l : {TPlanLevel::Oddeleni, TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::Prekryv,
                 TPlanLevel::ZvlSt, TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek, TPlanLevel::Ostatni,
                 TPlanLevel::Skupina})
            p.WholeLevel(l);
        return p;
    };
}
