// The record header's spin buttons (recordnav.h).
//
// The levels are reached through the non-creating accessors of the record
// tree, so a level without records is left alone instead of getting a
// placeholder record.
#include "app/mainwindow/recordnav.h"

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
void Posun(TKontextKarty& okno, TSadaUrovne sada, void (TLesniMnozina::*posun)())
{
    TLesniCelek* celek = okno.Zaznamy().celek;
    if (!celek) return;
    if (TLesniMnozina* set = sada(celek->LHC())) (set->*posun)();
    okno.Repaint();
}

// Loads another compartment after saving the one left when it was edited;
// when that save fails the window stays on it with its edits.
template <class Load> void NactiJineOddeleni(TKontextKarty& okno, Load load)
{
    TLesniCelek* celek = okno.Zaznamy().celek;
    if (!celek || !SaveCompartmentIfEdited(celek)) return;
    try {
        load(*celek);
        MarkEntryModesOfHeldCompartment(celek);
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Warning);
    }
    okno.Repaint();
}

}  // namespace

void TNavigaceZaznamu::SpinButOddDownClick()
{
    NactiJineOddeleni(m_kontext, [](TLesniCelek& u) { u.nactiOddeleni(true); });
}
void TNavigaceZaznamu::SpinButOddUpClick()
{
    NactiJineOddeleni(m_kontext, [](TLesniCelek& u) { u.nactiPredchazejiciOddeleni(); });
}
void TNavigaceZaznamu::SpinButDilDownClick() { Posun(m_kontext, Dilce, &TLesniMnozina::IncAktualniPrvek); }
void TNavigaceZaznamu::SpinButDilUpClick() { Posun(m_kontext, Dilce, &TLesniMnozina::DecAktualniPrvek); }
void TNavigaceZaznamu::SpinButPorDownClick() { Posun(m_kontext, Porosty, &TLesniMnozina::IncAktualniPrvek); }
void TNavigaceZaznamu::SpinButPorUpClick() { Posun(m_kontext, Porosty, &TLesniMnozina::DecAktualniPrvek); }
void TNavigaceZaznamu::SpinButPSKDownClick() { Posun(m_kontext, Skupiny, &TLesniMnozina::IncAktualniPrvek); }
void TNavigaceZaznamu::SpinButPSKUpClick() { Posun(m_kontext, Skupiny, &TLesniMnozina::DecAktualniPrvek); }
void TNavigaceZaznamu::SpinButEtazDownClick() { Posun(m_kontext, Etaze, &TLesniMnozina::IncAktualniPrvek); }
void TNavigaceZaznamu::SpinButEtazUpClick() { Posun(m_kontext, Etaze, &TLesniMnozina::DecAktualniPrvek); }
