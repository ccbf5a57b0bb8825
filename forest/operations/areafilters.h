#pragma once
// Keep-only filters of a compartment by the attributes of its area records
// and stands: a forestry office, a cadastral area, a region, a district, an
// owner, a category, a special status, a protected area or zone, a user, a
// parcel kind, an owner's holding size, or the rows of a renumbering query.
// They cut the compartment down for a report or an export; they are not
// edits of the plan.
//
// Every record that fails a filter is removed with OdeberZaznam: it goes to
// its parent's deleted-children set with everything below it, so that a
// caller who saves the filtered compartment deletes exactly the rows of the
// removed records. Containers stay: a stand or sub-compartment left without
// records remains in the tree.
//
// Texts: "blanks removed" deletes every blank; "normalised" is upper-cased
// with blanks removed; the "digits of" a text are KeepDigits of it.
#include "forest/operations/optable.h"
#include "forest/operations/walk.h"

#include <QString>

#include <cassert>
#include <functional>
#include <vector>

class TKodPlochaMN;

// ---- the walk shared by the filters ------------------------------------------------------

// Keeps the elements of the set for which keep(element) answers true and
// removes the others with OdeberZaznam. An index walk: after a removal the
// same index is tested again (the next element has moved into it).
template <class Set, class Keep> void PonechatJenVMnozine(Set* set, Keep&& keep)
{
    int i = 0;
    while (i < set->Count()) {
        auto* r = set->At(i);
        if (r && !keep(*r)) {
            const bool removed = OdeberZaznam(r);
            assert(removed);
            if (removed) continue;
        }
        ++i;
    }
}

// The four sets of area records of every stand, each filtered in the order
// stand groups, non-forest land, other land, other areas.
template <class Keep> void PonechatJenPlosnePrvky(TOddeleni& o, Keep&& keep)
{
    ForEachStand(o, [&](TPorost& p) {
        PonechatJenVMnozine(p.PorostniSkupinaMN(), keep);
        PonechatJenVMnozine(p.BezlesiMN(), keep);
        PonechatJenVMnozine(p.JinyPozemekMN(), keep);
        PonechatJenVMnozine(p.OstatniMN(), keep);
    });
}

// The stands of every sub-compartment.
template <class Keep> void PonechatJenPorosty(TOddeleni& o, Keep&& keep)
{
    TDilecMN* subs = o.DilecMN();
    const int n = subs->Count();
    for (int i = 0; i < n; ++i)
        if (TDilec* d = subs->At(i)) PonechatJenVMnozine(d->PorostMN(), keep);
}

// Removes every non-forest, other-land and other-area record of the stand.
void OdeberNelesniPrvky(TPorost& p);

// The text upper-cased with every blank removed.
QString Normalizovany(const QString& text);

// An entry of the table: a keep-only filter of the family (written back only
// when the caller asks for it; the runner marks the compartment edited).
void PridejFiltr(TOperationTable& t, const QString& family, const char* name, const char* caption,
    std::vector<TOperationParam> params, std::function<void(TOddeleni&, TOperationArgs&)> run);
// A text or whole-number parameter of a table entry (UTF-8 caption); the
// whole number takes the values from min to max.
TOperationParam TextovyParametr(const char* name, const char* caption);
TOperationParam CelociselnyParametr(const char* name, const char* caption, qint32 min, qint32 max);

// ---- area records -------------------------------------------------------------------------

// LES_URAD (the stored value less 200000 when it is 200000 or more) equals
// VLES_URAD.
void smazJineLES_URADy(TOddeleni& o, qint32 VLES_URAD);
// KU_KOD equals VKU_KOD. The two are the same filter.
void smazJineKU_KODy(TOddeleni& o, qint32 VKU_KOD);
void smazJineKatastry(TOddeleni& o, qint32 VKU_KOD);
// The "REVIR" of the row of TbKURevir whose "KOD_KU" is the record's KU_KOD
// equals KURevir exactly. A code the table lacks, and a missing table, give
// marker texts ("*zz2*", "*zz1*" + code) that match no district, so such
// records are removed. The table (a Paradox table or a query) is not
// owned.
void smazJineKURevir(TOddeleni& o, TDataSet* TbKURevir, const QString& KURevir);
// KRAJ equals VKraj with blanks removed; "*" or empty removes nothing. A
// record whose office gives no region ("*++") never matches.
void smazDleKraje(TOddeleni& o, const QString& VKraj);
// CISLO_TEL_Lom with blanks removed equals VybCislo_TEL with blanks removed;
// "*" removes nothing (empty keeps the records without owner numbers).
void smazDleCislo_TEL(TOddeleni& o, const QString& VybCislo_TEL);
// KAT_PAR_KOD equals the normalised parameter as an integer; "*" or empty
// removes nothing. A parameter that is no integer raises Exception before
// anything is removed.
void smazJineKAT_PAR_KOD(TOddeleni& o, const QString& sKAT_PAR_KOD);
// The stand group's Uzivatel equals the normalised parameter as an integer;
// the other area records are untouched; "*" or empty removes nothing. A
// parameter that is no integer raises Exception before anything is removed.
void smazJineUzivatel(TOddeleni& o, const QString& sUzivatel);
// KodVybraneOchrPrirOdpovida(sOchrPrir, sSpecOchr), both normalised; a
// protection kind of "*" or empty removes nothing.
void smazJinouOchrPrir(TOddeleni& o, const QString& sOchrPrir, const QString& sSpecOchr);
// KodVybraneZonyOdpovida1 (2020: KodVybraneZonyOdpovida2020) with sOchrPrir
// normalised and sZona with blanks removed; a kind of "*" or empty removes
// nothing.
void smazJinouZonu1(TOddeleni& o, const QString& sOchrPrir, const QString& sZona);
void smazJinouZonu2020(TOddeleni& o, const QString& sOchrPrir, const QString& sZona);
// Removes the area records of stands with special status 20, 21 or 22, and
// those with CHKO_KOD 64 or PR_KOD 1895.
void SmazPodleZvlStChkoPr(TOddeleni& o);
// Keeps the area records that a row of the renumbering query Que1 names
// (columns DILEC, POROST, SKUPINA: the old designations; NODDELENI, NDILEC,
// NPOROST: the new ones): a row names a record when its DILEC, POROST and
// SKUPINA, blanks removed, are the sub-compartment's DIL, the stand's POR
// and the record's key (PSK of a stand group, the number of the other
// kinds), blanks removed. A stand group that stays gets StareOzn :=
// NODDELENI + NDILEC + NPOROST of the last row naming it. The query is read
// whole before anything is removed (its cursor ends on its last row); a
// missing query or column raises Exception and removes nothing.
void smazCoNejsouVQuery(TOddeleni& o, TDataSet* Que1);

// ---- stands ----------------------------------------------------------------------------------

// Revir_usek (ORG_UROVEN2 + "_" + ORG_UROVEN3) normalised equals
// sRevir_usek as passed; "*" (blanks aside) removes nothing.
void smazJineRevir_usek(TOddeleni& o, const QString& sRevir_usek);
// OLH_XML normalised equals sOLH normalised; "*" removes nothing.
void smazJineOLH(TOddeleni& o, const QString& sOLH);
// The stand's categories with overlaps ("/"-joined), normalised, equal the
// parameter normalised; "*" removes nothing.
void smazJineKategorie(TOddeleni& o, const QString& sKATEGORIE);
// The same over the stand's special statuses.
void smazJineZVL_STATUT(TOddeleni& o, const QString& sZVL_STATUT);
// At least one of the stand's special statuses, normalised, equals the
// parameter normalised (a stand without statuses is removed); "*" removes
// nothing.
void smazJineZVL_STATUTbezPrekryvu(TOddeleni& o, const QString& sZVL_STATUT);
// MAJ_KOD with blanks removed equals the digits of the parameter; no digits
// remove nothing.
void smazDleMAJ_KOD(TOddeleni& o, const QString& VybMAJ_KOD);
// MAJ_DRUH equals the integer of the parameter's digits; 0 removes nothing.
void smazDleMaj_Druh(TOddeleni& o, const QString& VybMaj_Druh);
// By the owner's total area in KodPlochaMN (keyed by MAJ_KOD): "Nad3ha"
// removes the stands of owners of 3.0001 ha or less, "Pod3ha" those of
// owners above; empty or "*" does nothing, any other text removes nothing.
// A stand whose owner the set lacks is reported ("<label> nenalezen
// majitel") and stays.
void smazDlePlochyMajitelu(TOddeleni& o, const QString& majitele3ha, TKodPlochaMN& KodPlochaMN);
// Each level n (1, 2, 3) whose parameter is not "*" keeps the stands whose
// ORG_UROVENn equals it exactly, applied in that order in each
// sub-compartment.
void SmazJineORG_UROVne(
    TOddeleni& o, const QString& VORG_UROVEN1, const QString& VORG_UROVEN2, const QString& VORG_UROVEN3);
