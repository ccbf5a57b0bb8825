#include "forest/measures/standops.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/derivations.h"
#include "forest/codes/text.h"
#include "platform/tables/tables.h"

namespace {

const QString kNeniCisel = QStringLiteral("není čísel");

bool InSqlite(TLesniPlosnyPrvek* r) { return r->TypDatLHP() == DBlite; }

QString StandText(TLesniPlosnyPrvek* r, const char* name)
{
    TPorost* p = r->OwnerPorost();
    return p ? p->GetPropertyStringByName(QString::fromLatin1(name)) : QString();
}

QString LT(TLesniPlosnyPrvek* r) { return r->Texts().Get(TLesniPlosnyPrvek_FLT); }

// Every stand group, non-forest record and other-land record, in that order.
template <class F> void ForEachArealRecord(TPorost* p, F&& f)
{
    if (!p) return;
    TPorostniSkupinaMN* groups = p->PorostniSkupinaMN();
    for (int i = 0; i < groups->Count(); ++i)
        if (TPorostniSkupina* g = groups->At(i)) f(g);
    TBezlesiMN* bzl = p->BezlesiMN();
    for (int i = 0; i < bzl->Count(); ++i)
        if (TBezlesi* b = bzl->At(i)) f(b);
    TJinyPozemekMN* jp = p->JinyPozemekMN();
    for (int i = 0; i < jp->Count(); ++i)
        if (TJinyPozemek* j = jp->At(i)) f(j);
}

void SmazStatuty(TPorost* p, bool alsoMorvel)
{
    if (!p) return;
    TZvlStMN* set = p->ZvlStMn();
    for (int i = set->Count() - 1; i >= 0; --i) {
        TZvlSt* s = set->At(i);
        if (!s || !JeZrusenyStatutOchPrir(s->Texts().Get(TZvlSt_FZVL_STATUT), alsoMorvel)) continue;
        if (set->AktualniPrvek() == s) set->SetAktualniPrvek(nullptr);
        set->FreeElement(s);
    }
}

}  // namespace

qint32 GetCIL_HSdleLT_z_tabulky(TLesniPlosnyPrvek* r)
{
    if (!r) return -11;
    if (!InSqlite(r) && !r->Ciselnik()) return -11;
    return GetCilHSForLTByDecree(LT(r), r->m_cPlosny.FLVS);
}

QString GetPLTdleLT_z_tabulky(TLesniPlosnyPrvek* r)
{
    if (!r) return kNeniCisel;
    QString plt;
    if (InSqlite(r)) {
        tciselnikVCL* vcl = r->CiselnikVCL();
        FindPLTForLT(LT(r), StandText(r, "LES_OBL"), StandText(r, "LES_PODOBL"), plt,
            vcl ? TMujTFDQueryTTable(vcl->fd_PLT_LT()) : TMujTFDQueryTTable());
        return plt;
    }
    tciselnik* c = r->Ciselnik();
    if (!c) return kNeniCisel;
    FindPLTForLT(LT(r), StandText(r, "LES_OBL"), StandText(r, "LES_PODOBL"), plt, c->TB_PLT_LT());
    return plt;
}

QString GetPLTdleLT_z_tabulkyAbyVyhovelVorle(TLesniPlosnyPrvek* r)
{
    tciselnik* c = r ? r->Ciselnik() : nullptr;
    if (!c) return kNeniCisel;
    QString plt;
    GetPLTForLT(LT(r), StandText(r, "LES_OBL"), StandText(r, "LES_PODOBL"), plt, c->TB_PLT_LT());
    const QString text = LookupCodeListText(c->TB_PLT(), QStringLiteral("Kod"), plt, QStringLiteral("POPIS"));
    if (text.startsWith(QLatin1Char('*')) && plt.size() >= 3) plt[2] = QLatin1Char('-');
    return plt;
}

void DoplnCIL_HSzLT(TPorost* p)
{
    ForEachArealRecord(p, [](TLesniPlosnyPrvek* r) { r->m_cPlosny.FCIL_HS = GetCIL_HSdleLT_z_tabulky(r); });
}

void DoplnPLTzLT(TPorost* p)
{
    ForEachArealRecord(
        p, [](TLesniPlosnyPrvek* r) { r->Texts().Set(TLesniPlosnyPrvek_FPLT, GetPLTdleLT_z_tabulky(r)); });
}

void DoplnPLTzLTAbyVyhovelVorle(TPorost* p)
{
    ForEachArealRecord(p, [](TLesniPlosnyPrvek* r) {
        r->Texts().Set(TLesniPlosnyPrvek_FPLT, GetPLTdleLT_z_tabulkyAbyVyhovelVorle(r));
    });
}

bool JeZrusenyStatutOchPrir(const QString& status, bool alsoMorvel)
{
    const int n = DigitsToIntSafe(status);
    return (n >= 1 && n <= 13) || (n >= 28 && n <= 31) || n == 44 || n == 45 || (n >= 55 && n <= 57)
        || (alsoMorvel && n == 99);
}

void SmazZruseneStatutyOchPrir(TPorost* p) { SmazStatuty(p, false); }

void SmazZruseneStatutyOchPrirProMorvel(TPorost* p) { SmazStatuty(p, true); }

void ZrusDuplicitniPoskozeni(TPoskozeniMN* set)
{
    if (!set) return;
    for (int i = set->Count() - 1; i > 0; --i) {
        TPoskozeni* row = set->At(i);
        if (!row) continue;
        bool earlier = false;
        for (int j = 0; j < i && !earlier; ++j)
            if (TPoskozeni* before = set->At(j)) earlier = before->m_c.FPOSKOZ_D == row->m_c.FPOSKOZ_D;
        if (!earlier) continue;
        if (set->AktualniPrvek() == row) set->SetAktualniPrvek(nullptr);
        set->FreeElement(row);
    }
}
