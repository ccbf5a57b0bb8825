// The record header's spin buttons, and moving to records given by their
// codes. Down moves a level to its next record, up to the previous one; the
// arrows never wrap, and the levels below keep their own current records. Every move ends in a repaint of the
// window, which rebinds the grids to the new current records.
//
// The levels are reached through the non-creating accessors of the record
// tree, so a level without records is left alone instead of getting a
// placeholder record.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "core/text/textutils.h"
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

// ---------------------------------------------------------------- positioning by codes

namespace {

void Rekni(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Information)
{
    dx::ui::ui().message(text, kind);
}

QString VUvozovkach(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Makes the record of that key current in the set; when there is none,
// tells the user and the record current before stays current.
bool NastavUroven(TLesniMnozina* set, const QString& klic, const QString& chyba)
{
    TElement* predtim = set ? set->AktualniPrvek() : nullptr;
    if (set) {
        set->SetJmenoAktualnihoPrvku(klic);
        if (TElement* nyni = set->AktualniPrvek(); nyni && set->ListsElement(nyni)) return true;
        set->SetAktualniPrvek(predtim);
    }
    Rekni(chyba, dx::ui::MessageKind::Warning);
    return false;
}

QString NeniVDatech(const QString& co, const QString& kod)
{
    return co + QLatin1Char(' ') + VUvozovkach(kod) + QStringLiteral(" není v datech LHP.");
}

}  // namespace

void TFVyrWie::NastavPodleVybranychOddDilPorPSKEt(const QString& vybOdd, const QString& vybDil,
    const QString& vybPor, const QString& vybPsk, const QString& vybEt)
{
    if (!LesniCelek) return;
    TLHC* lhc = LesniCelek->LHC();
    const int cislo = DigitsToIntSafe(vybOdd);
    TOddeleni* odd = lhc->OddeleniKdyzJe();
    if (!odd || odd->ODD() != cislo) {
        // The compartment left keeps its edits; one that cannot be saved
        // stays.
        if (!UlozOpousteneOddeleni()) return;
        const TCekani cekani(*this);
        try {
            odd = LesniCelek->OddeleniDleCisla1(cislo);
        } catch (const std::exception& e) {
            Rekni(ExceptionText(e), dx::ui::MessageKind::Error);
            return;
        }
        if (!odd) {
            Rekni(QStringLiteral("Vybrané oddělení není v datech LHP."), dx::ui::MessageKind::Warning);
            return;
        }
        MarkEntryModesOfHeldCompartment(LesniCelek);
    }
    NastavUrovne(vybOdd, vybDil, vybPor, vybPsk, vybEt);
    Repaint();
}

void TFVyrWie::NastavUrovne(const QString& vybOdd, const QString& vybDil, const QString& vybPor,
    const QString& vybPsk, const QString& vybEt)
{
    TLHC* lhc = LesniCelek->LHC();
    TOddeleni* odd = lhc->OddeleniKdyzJe();
    if (!odd || vybDil.isEmpty()) return;
    if (!NastavUroven(odd->DilecMN(), vybDil, QStringLiteral("Vybraný dílec není v datech LHP."))) return;
    if (vybPor.isEmpty()) return;
    TDilec* dil = lhc->DileckdyzJe();
    if (!NastavUroven(dil ? dil->PorostMN() : nullptr, vybPor,
            QStringLiteral("Vybraný porost ") + VUvozovkach(vybPor) + QStringLiteral(" není v datech LHP.")))
        return;
    if (vybPsk.isEmpty()) return;
    TPorost* por = lhc->PorostkdyzJe();
    // A missing stand group is told and the storey is still sought in the
    // group that stays current.
    NastavUroven(por ? por->PorostniSkupinaMN() : nullptr, vybPsk,
        QStringLiteral("Vybraná porostní skupina není v datech LHP."));
    if (vybEt.isEmpty()) return;
    TPorostniSkupina* psk = lhc->PorostniSkupinakdyzJe();
    NastavUroven(psk ? psk->EtazMN() : nullptr, vybEt, QStringLiteral("Vybraná etáž není v datech LHP."));
    if (TRadekLHEvidenceMN* evidence = lhc->FRadekLHEvidenceMN(); evidence && evidence->Count() > 0) {
        const QString klic = vybOdd.rightJustified(4, QLatin1Char('-')) + vybDil + vybPor + vybPsk + vybEt;
        if (TElement* radek
            = evidence->PrvekPodleHodnotyProperty(QStringLiteral("OddDilPorPskEtMinus"), klic))
            evidence->SetAktualniPrvek(radek);
    }
}

void TFVyrWie::NastaveniExistujeOddDilPorPSK(const QString& vybOdd, const QString& vybDil,
    const QString& vybPor, const QString& vybPsk, QString& chyba)
{
    chyba.clear();
    if (vybDil.isEmpty() && (!vybPor.isEmpty() || !vybPsk.isEmpty())) {
        chyba = QStringLiteral("Chybí označení dílce");
        return;
    }
    if (vybPor.isEmpty() && !vybPsk.isEmpty()) {
        chyba = QStringLiteral("Chybí označení porostu.");
        return;
    }
    const int cislo = DigitsToIntSafe(vybOdd);
    TOddeleni* odd = LesniCelek ? LesniCelek->LHC()->OddeleniKdyzJe() : nullptr;
    // Another compartment is read for the check alone: the one in memory
    // and its position stay, the one read is not kept.
    std::unique_ptr<TOddeleni> precteny;
    if ((!odd || odd->ODD() != cislo) && LesniCelek) {
        const TCekani cekani(*this);
        try {
            precteny = LesniCelek->OddeleniDleCislaBezTransformace(cislo);
            // Reading by number moves the unit's walk after the compartment
            // read; reading the one in memory again puts it back after that
            // one, where the next compartment is read from.
            if (precteny && odd) LesniCelek->OddeleniDleCislaBezTransformace(odd->ODD());
        } catch (const std::exception& e) {
            Rekni(ExceptionText(e), dx::ui::MessageKind::Error);
        }
        odd = precteny.get();
    }
    if (!odd) {
        chyba = NeniVDatech(QStringLiteral("Oddělení"), vybOdd);
        return;
    }
    TDilec* dil = odd->DilecJmenem(vybDil);
    if (!dil) {
        chyba = NeniVDatech(QStringLiteral("Dílec"), vybDil);
        return;
    }
    TPorost* por = dil->PorostJmenem(vybPor);
    if (!por) {
        chyba = NeniVDatech(QStringLiteral("Porost"), vybPor);
        return;
    }
    if (!por->PorostniSkupinaMN()->HodnotaPropertyExistuje(QStringLiteral("PSK"), vybPsk))
        chyba = NeniVDatech(QStringLiteral("Porostní skupina"), vybPsk);
}
