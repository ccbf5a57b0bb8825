// Moving the window to records given by their codes: the compartment (read
// when it is not the one in memory, after the one left was saved when
// edited) and the levels below it.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/tabquery.h"
#include "core/text/textutils.h"
#include "forest/flat/query.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QDir>

bool TFVyrWie::UlozOpousteneOddeleni() { return SaveCompartmentIfEdited(LesniCelek); }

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

void TFVyrWie::NastavPodleKodu(
    const QString& odd, const QString& dil, const QString& por, const QString& psk, const QString& etaz)
{
    NastavPodleVybranychOddDilPorPSKEt(odd, dil, por, psk, etaz);
}

QString TFVyrWie::ChybaKodu(const QString& odd, const QString& dil, const QString& por, const QString& psk)
{
    QString chyba;
    NastaveniExistujeOddDilPorPSK(odd, dil, por, psk, chyba);
    return chyba;
}

QString TFVyrWie::ProvedUlozenyDotaz(const QString& soubor)
{
    TKartaDotaz* dotazy = KartaDotazu();
    if (!dotazy || !LesniCelek) return {};
    dotazy->NactiDotaz(soubor);
    dotazy->provedDotaz(false, true, true);
    TKolonkaDotazuMN* dotaz = dotazy->Dotaz();
    if (!dotazy->DotazProveden() || !dotaz || !LesniCelek) return {};
    // The result tables are named after the query.
    const QString nazev
        = dotaz->Nazev().trimmed().isEmpty() ? QStringLiteral("dotaz") : dotaz->Nazev().trimmed();
    return QDir(SlozkaVysledkuDotazu(*LesniCelek)).filePath(nazev + QStringLiteral(".dbf"));
}

void TFVyrWie::UkazKartu(const QString& name, bool shown)
{
    if (QWidget* page = Karta(name); page && PageControl1) PageControl1->SetPageVisible(page, shown);
}
