// The record header's spin buttons: down moves a level to its next record,
// up to the previous one; the arrows never wrap, and the levels below keep
// their own current records. Every move ends in a repaint of the window,
// which rebinds the grids to the new current records.
//
// The levels are reached through the non-creating accessors of the record
// tree, so a level without records is left alone instead of getting a
// placeholder record.
#include "app/mainwindow/mainwindow.h"

#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

namespace {

// The set whose current record a level's arrows move; none when the level
// above has no current record.
using TSadaUrovne = TLesniMnozina* (*)(TLHC*);
TLesniMnozina* Dilce(TLHC* lhc)
{
    TOddeleni* odd = lhc->OddeleniKdyzJe();
    return odd ? odd->DilecMN() : nullptr;
}
TLesniMnozina* Porosty(TLHC* lhc)
{
    TDilec* dil = lhc->DileckdyzJe();
    return dil ? dil->PorostMN() : nullptr;
}
TLesniMnozina* Skupiny(TLHC* lhc)
{
    TPorost* por = lhc->PorostkdyzJe();
    return por ? por->PorostniSkupinaMN() : nullptr;
}
TLesniMnozina* Etaze(TLHC* lhc)
{
    TPorostniSkupina* psk = lhc->PorostniSkupinakdyzJe();
    return psk ? psk->EtazMN() : nullptr;
}

// Moves the level's current record (the set does nothing at either end and
// on no records) and repaints the window.
void Posun(TFVyrWie& okno, TSadaUrovne sada, void (TLesniMnozina::*posun)())
{
    if (!okno.LesniCelek) return;
    if (TLesniMnozina* set = sada(okno.LesniCelek->LHC())) (set->*posun)();
    okno.Repaint();
}

// Loads another compartment after saving the one left when it was edited;
// when that save fails the window stays on it with its edits.
template <class Load> void NactiJineOddeleni(TFVyrWie& okno, bool ulozeno, Load load)
{
    if (!okno.LesniCelek || !ulozeno) return;
    try {
        load(*okno.LesniCelek);
        MarkEntryModesOfHeldCompartment(okno.LesniCelek);
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Warning);
    }
    okno.Repaint();
}

}  // namespace

bool TFVyrWie::UlozOpousteneOddeleni() { return SaveCompartmentIfEdited(LesniCelek); }

void TFVyrWie::SpinButOddDownClick()
{
    NactiJineOddeleni(
        *this, LesniCelek && UlozOpousteneOddeleni(), [](TLesniCelek& u) { u.nactiOddeleni(true); });
}
void TFVyrWie::SpinButOddUpClick()
{
    NactiJineOddeleni(
        *this, LesniCelek && UlozOpousteneOddeleni(), [](TLesniCelek& u) { u.nactiPredchazejiciOddeleni(); });
}
void TFVyrWie::SpinButDilDownClick() { Posun(*this, Dilce, &TLesniMnozina::IncAktualniPrvek); }
void TFVyrWie::SpinButDilUpClick() { Posun(*this, Dilce, &TLesniMnozina::DecAktualniPrvek); }
void TFVyrWie::SpinButPorDownClick() { Posun(*this, Porosty, &TLesniMnozina::IncAktualniPrvek); }
void TFVyrWie::SpinButPorUpClick() { Posun(*this, Porosty, &TLesniMnozina::DecAktualniPrvek); }
void TFVyrWie::SpinButPSKDownClick() { Posun(*this, Skupiny, &TLesniMnozina::IncAktualniPrvek); }
void TFVyrWie::SpinButPSKUpClick() { Posun(*this, Skupiny, &TLesniMnozina::DecAktualniPrvek); }
void TFVyrWie::SpinButEtazDownClick() { Posun(*this, Etaze, &TLesniMnozina::IncAktualniPrvek); }
void TFVyrWie::SpinButEtazUpClick() { Posun(*this, Etaze, &TLesniMnozina::DecAktualniPrvek); }
