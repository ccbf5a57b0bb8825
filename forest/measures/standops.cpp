/*
 * Fills in and cleans up the records below a stand or a compartment. The fill-ins walk the areal
 * records through one shared template and write the looked-up values straight into their fields.
 * The clean-ups free rows while walking their set backwards. The import functions first settle the
 * sub-compartment, then the stand, and only then add the records named by the code; they differ in
 * where a missing stand's template comes from and in when they do nothing.
 */
#include "forest/measures/standops.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/derivations.h"
#include "forest/codes/landbands.h"
#include "forest/codes/text.h"
#include "forest/records/colourmarks.h"
#include "platform/tables/tables.h"

namespace {

bool InSqlite(TLesniPlosnyPrvek* r) { return r->SourceAbilities().sqliteCodeLists; }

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
    // Walks from the end so that freeing a row does not shift the rows still to be visited.
    for (int i = set->Count() - 1; i >= 0; --i) {
        TZvlSt* s = set->At(i);
        if (!s || !JeZrusenyStatutOchPrir(s->Texts().Get(TZvlSt_FZVL_STATUT), alsoMorvel)) continue;
        // The set must let go of its current row before the row is freed, or it would keep a
        // pointer to a dead record.
        if (set->AktualniPrvek() == s) set->SetAktualniPrvek(nullptr);
        set->FreeElement(s);
    }
}

TDilec* NamedOrFirstDilec(TOddeleni* o, const QString& D)
{
    TDilecMN* set = o->DilecMN();
    // A name that is not found and an empty set both give null here, and both lead to the new
    // sub-compartment below.
    TDilec* d = D.trimmed().isEmpty() ? set->At(0) : o->DilecJmenem(D);
    if (d) return d;
    d = new TDilec();
    set->AddElement(d);
    d->SetDIL(D);
    return d;
}

TPorost* NamedOrFirstStand(TDilec* d, const QString& P)
{
    // May return null; creation is left to the callers because each copies a different template
    // stand.
    return P.trimmed().isEmpty() ? d->PorostMN()->At(0) : d->PorostJmenem(P);
}

// Text that is no number gives 0, so callers test the bands on the text as well.
qint32 LandCode(const QString& v) { return v.trimmed().toInt(); }

template <class Rec, class Set> bool HoldsCode(Set* set, const char* column, qint32 code)
{
    for (int i = 0; i < set->Count(); ++i)
        if (Rec* r = set->At(i); r && r->GetPropertyLongIntByName(QString::fromLatin1(column)) == code)
            return true;
    return false;
}

template <class Rec, class Set> void AddLandRecord(Set* set, const char* column, qint32 code)
{
    if (HoldsCode<Rec>(set, column, code)) return;
    auto* r = new Rec();
    set->AddElement(r);
    r->SetPropertyLongIntByName(QString::fromLatin1(column), code);
}

bool IsLandCode(const QString& v) { return IsNumberInBand1(v) || IsNumberInBand2(v) || IsNumberInBand3(v); }

void AddLandRecords(TPorost* p, const QString& v)
{
    // A value outside the three bands adds nothing; 110 becomes a TBezlesi, 250 a TJinyPozemek and
    // 399 a TOstatni.
    const qint32 code = LandCode(v);
    if (IsNumberInBand1(v)) AddLandRecord<TBezlesi>(p->BezlesiMN(), "BZL", code);
    if (IsNumberInBand2(v)) AddLandRecord<TJinyPozemek>(p->JinyPozemekMN(), "JP", code);
    if (IsNumberInBand3(v)) AddLandRecord<TOstatni>(p->OstatniMN(), "OST", code);
}

}  // namespace

void DoplnBezlJinOSTKdyzNeni(TOddeleni* o, const QString& D, const QString& P, const QString& v)
{
    // Tested before anything is looked up, because the next steps may already create a
    // sub-compartment and a stand.
    if (!o || !IsLandCode(v)) return;
    TDilec* d = NamedOrFirstDilec(o, D);
    TPorost* p = NamedOrFirstStand(d, P);
    if (!p) {
        // The template is sought in the whole compartment, so it may lie in another
        // sub-compartment than d.
        if (TPorost* last = o->PosledniPorostVOddeleni()) {
            // A failed cast leaves p null, and the empty stand below takes over.
            p = dynamic_cast<TPorost*>(last->KopieElementu());
            if (p) {
                // Placeholder for the copied mark, so the copy does not enter the set under its
                // source's name; P replaces it after the insertion.
                p->SetPOR(QStringLiteral("-"));
                p->Texts().Set(TPorost_FPOR_TEXT, QString());
            }
        }
        if (!p) p = new TPorost();
        d->PorostMN()->AddElement(p);
        p->SetPOR(P);
    }
    AddLandRecords(p, v);
}

void DoplnPorSkupBezlJinOSTKdyzNeni(TOddeleni* o, const QString& D, const QString& P, const QString& v)
{
    if (!o) return;
    TDilec* d = NamedOrFirstDilec(o, D);
    TPorost* p = NamedOrFirstStand(d, P);
    if (!p) {
        // Only d's own stands serve as template, so a sub-compartment made just above gets an
        // empty stand.
        if (TPorost* first = d->PorostMN()->At(0)) {
            p = dynamic_cast<TPorost*>(first->KopieElementu());
            if (p) {
                p->SetPOR(QStringLiteral("-"));
                p->FVazba = d->FRId;
                p->FRId = -1;
                p->SetPuvodni_oznaceni(QStringLiteral("+-=+-="));
                p->Texts().Set(TPorost_FPOR_TEXT, QString());
            }
        }
        if (!p) p = new TPorost();
        d->PorostMN()->AddElement(p);
        VlastnostiMNCreateKdyzNejsou(p);
        p->SetPOR(P);
    }
    if (IsNumberBelowBand1(v)) {
        // Marks are compared without blanks, so " 3" finds an existing "3", but a new group stores
        // v as it was given.
        const QString mark = RemoveSpaces(v);
        TPorostniSkupinaMN* groups = p->PorostniSkupinaMN();
        bool present = false;
        for (int i = 0; i < groups->Count() && !present; ++i)
            if (TPorostniSkupina* g = groups->At(i)) present = RemoveSpaces(g->PSK()) == mark;
        if (!present) {
            auto* g = new TPorostniSkupina();
            groups->AddElement(g);
            g->SetPSK(v);
        }
    }
    AddLandRecords(p, v);
}

qint32 GetCIL_HSdleLT_z_tabulky(TLesniPlosnyPrvek* r)
{
    if (!r) return -11;
    // With SQLite data the facade is not consulted at all; otherwise a missing facade ends here
    // with -11.
    if (!InSqlite(r) && !r->Ciselnik()) return -11;
    return GetCilHSForLTByDecree(LT(r), r->m_cPlosny.FLVS);
}

void DoplnCIL_HSzLT(TPorost* p)
{
    // The result is stored unconditionally, so -11 or 0 also overwrites an earlier value.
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
    // Works on the digits only: "5a" counts as 5 and is cancelled, while an empty text gives 0,
    // which lies in no range.
    const int n = DigitsToIntSafe(status);
    return (n >= 1 && n <= 13) || (n >= 28 && n <= 31) || n == 44 || n == 45 || (n >= 55 && n <= 57)
        || (alsoMorvel && n == 99);
}

void SmazZruseneStatutyOchPrir(TPorost* p) { SmazStatuty(p, false); }

void SmazZruseneStatutyOchPrirProMorvel(TPorost* p) { SmazStatuty(p, true); }

void ZrusDuplicitniPoskozeni(TPoskozeniMN* set)
{
    if (!set) return;
    // Row 0 has no earlier row and is never tested. For codes 3, 5, 3, 3 the rows 3 and 2 are
    // freed, row 1 stays, and the result is 3, 5.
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
