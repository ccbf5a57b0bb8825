#pragma once
// Fill-ins of a compartment's forest categories, special statuses, nature
// protection, their notes and the tax code, from the unit's assignment
// tables (unitfill.h, unitnotes.h) or from other values of the stand.
//
// Where the unit's storage options are consulted they are those of each
// stand (DoplnovatKtgZvlOchrZeSamostTabulek: the separate stand tables or
// the combined one; CelOddZahrn: every place of the stand tables or the
// most specific one).
//
// Category and status rows that a fill-in replaces or drops leave through
// the stand's deleted-children sets (OdeberZaznam), so that saving the
// compartment deletes their stored rows and a reload shows each code once.
// None of these operations sets an edited flag of its own except the
// protection and note fill-ins, which mark what they change.
#include <QString>

class TOddeleni;
class TPorost;

// ---- replacing the category and status rows of a stand --------------------------------

// Makes the stand's categories the codes of the "/" text: every present
// row goes into the deleted-children set, then one new row per code (as
// the set's replace-all text writes them). A stand whose rows already read
// as the text (and hold no blank code) keeps them as they are.
void NahradKategorie(TPorost& p, const QString& text);
// The same for the special statuses.
void NahradZvlSt(TPorost& p, const QString& text);
// Takes the statuses whose ZVL_STATUT is not marked blue out of the set into
// the deleted-children set.
void OdeberNemodreZvlSt(TPorost& p);
// Adds the statuses of the "/" text to the stand's, keeping every present
// row with its marks; a code held by several present rows stays once (on
// its last row, the others deleted); the rows end ordered by code.
void PridejZvlSt(TPorost& p, const QString& text);

// The stand's categories (statuses) as the unit's options source them: the
// separate stand tables (KTGDlePor, ZVLDlePor with CelOddZahrn) when the
// unit fills from them, else the combined stand table.
QString KategorieZTabulek(TPorost& p);
QString ZvlStZTabulek(TPorost& p);

// ---- the operations, each over every stand of the compartment ------------------------

// Categories := KategorieZTabulek ("10" when the separate table has no row).
void DoplnKateg(TOddeleni& o);
// Statuses := ZvlStZTabulek.
void DoplnZvlST1(TOddeleni& o);
// The statuses not marked blue are dropped, then those of ZvlStZTabulek
// added to the rest.
void DoplnZvlSTBezSmazaniModrych(TOddeleni& o);
// The statuses of ZvlStZTabulek added to the present ones.
void DoplnZvlSTBezSmazaniVsech(TOddeleni& o);
// Category "10" for a stand without any category.
void Dopln10kdeNeniKategorie(TOddeleni& o);
// The stand's categories, statuses and protection written into the unit's
// stand tables (unitwrite.h), stand by stand; a stand that cannot be
// written is reported there and the next one follows. The compartment is
// not changed. The number of stands written.
int doplnDoTabulekKtg_ZvlSt_OchrPrir(TOddeleni& o);
// Protection codes of every areal record (or of the land records only)
// from the stand-protection tables, asking before a change.
void DoplnOchrPrir(TOddeleni& o);
void DoplnOchrPrirJenBzlJineOst(TOddeleni& o);
// The texts of the protection rows, then of the stand-status and
// stand-category rows, into the stand and stand-group notes.
void DoplnOchrPrirText(TOddeleni& o);
// The notes from the category tables (unitnotes.h).
void DoplnPoznamkuDleKategPor(TOddeleni& o);
// "Hospodařit dle schváleného plánu péče." added to the stand's note when
// the first stand group, non-forest land or other land record of the stand
// lies in a zone of a protected landscape area.
void DoplnTxtPlanPeceDoCHKO(TOddeleni& o);
// National-park code 42 and its zone from the stand's statuses 1 to 4 (the
// last present wins: 1 no zone, 2 zone 1 "A", 3 zone 2 "B", 4 zone 3 "C")
// into every stand group, non-forest land and other land record. A stand
// holding none of them is left as it is.
void DoplnOchranuProNorvaku(TOddeleni& o);
// The tax code DAN of every stand group: main category 10 gives "A" in
// pollution zone A or B and "N" elsewhere; any other main category "A".
void DoplnDanDleKat(TOddeleni& o);

// The largest number of print rows the protection of one stand group (and,
// unless jenVPorostnichskupinach, of one non-forest or other land record)
// of the compartment needs; shows "ODD <number> <rows>" when it is above 0.
int maxOCHR_PRIR_pocet_RadkuProTisk(TOddeleni& o, bool jenVPorostnichskupinach);
