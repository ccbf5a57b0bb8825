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

template <class Move> void PosunSadu(TLesniMnozina* set, Move move)
{
    if (set) (set->*move)();
}

}  // namespace

bool TFVyrWie::UlozOpousteneOddeleni() { return SaveCompartmentIfEdited(LesniCelek); }

void TFVyrWie::SpinButOddDownClick()
{
    if (!LesniCelek) return;
    // The compartment left is saved first when it was edited; when that
    // fails the window stays on it with its edits.
    if (!UlozOpousteneOddeleni()) return;
    try {
        LesniCelek->nactiOddeleni(true);
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Warning);
    }
    Repaint();
}

void TFVyrWie::SpinButOddUpClick()
{
    if (!LesniCelek) return;
    if (!UlozOpousteneOddeleni()) return;
    try {
        LesniCelek->nactiPredchazejiciOddeleni();
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Warning);
    }
    Repaint();
}

void TFVyrWie::SpinButDilDownClick()
{
    if (!LesniCelek) return;
    TOddeleni* odd = LesniCelek->LHC()->OddeleniKdyzJe();
    PosunSadu(odd ? odd->DilecMN() : nullptr, &TLesniMnozina::IncAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButDilUpClick()
{
    if (!LesniCelek) return;
    TOddeleni* odd = LesniCelek->LHC()->OddeleniKdyzJe();
    PosunSadu(odd ? odd->DilecMN() : nullptr, &TLesniMnozina::DecAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButPorDownClick()
{
    if (!LesniCelek) return;
    TDilec* dil = LesniCelek->LHC()->DileckdyzJe();
    PosunSadu(dil ? dil->PorostMN() : nullptr, &TLesniMnozina::IncAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButPorUpClick()
{
    if (!LesniCelek) return;
    TDilec* dil = LesniCelek->LHC()->DileckdyzJe();
    PosunSadu(dil ? dil->PorostMN() : nullptr, &TLesniMnozina::DecAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButPSKDownClick()
{
    if (!LesniCelek) return;
    TPorost* por = LesniCelek->LHC()->PorostkdyzJe();
    PosunSadu(por ? por->PorostniSkupinaMN() : nullptr, &TLesniMnozina::IncAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButPSKUpClick()
{
    if (!LesniCelek) return;
    TPorost* por = LesniCelek->LHC()->PorostkdyzJe();
    PosunSadu(por ? por->PorostniSkupinaMN() : nullptr, &TLesniMnozina::DecAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButEtazDownClick()
{
    if (!LesniCelek) return;
    TPorostniSkupina* psk = LesniCelek->LHC()->PorostniSkupinakdyzJe();
    PosunSadu(psk ? psk->EtazMN() : nullptr, &TLesniMnozina::IncAktualniPrvek);
    Repaint();
}

void TFVyrWie::SpinButEtazUpClick()
{
    if (!LesniCelek) return;
    TPorostniSkupina* psk = LesniCelek->LHC()->PorostniSkupinakdyzJe();
    PosunSadu(psk ? psk->EtazMN() : nullptr, &TLesniMnozina::DecAktualniPrvek);
    Repaint();
}
