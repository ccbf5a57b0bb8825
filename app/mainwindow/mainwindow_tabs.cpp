// Leaving and entering the main window's tabs, and connecting the unit
// selected in the unit list.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabowners.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabunitlist.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/lockfiles.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>

namespace {

void SetShown(QWidget* w, bool shown)
{
    if (w) w->setVisible(shown);
}

}  // namespace

QString AdresarDatPolozky(const QString& folder)
{
    const QString t = folder.trimmed();
    if (t.isEmpty() || !IsRelativePath(t)) return folder;
    return QDir::cleanPath(ExpandRootPath(t));
}

// ---------------------------------------------------------------- leaving a tab

void TFVyrWie::PageControl1Changing(bool& allowChange)
{
    if (!PageControl1) return;
    TCekani cekani(*this);
    auto* karta = dynamic_cast<TKarta*>(PageControl1->ActivePage());
    try {
        if (karta && !karta->Opust()) allowChange = false;
    } catch (const std::exception& e) {
        // What failed is told and the tab stays.
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
        allowChange = false;
    }
}

void TFVyrWie::UkazHlavickuCelku()
{
    for (QWidget* w :
        std::initializer_list<QWidget*> {LabelODD, SpinButOdd, CobODD, FieldGrid(QStringLiteral("ODD")),
            LabelDIL, SpinButDil, CobMunDIL, FieldGrid(QStringLiteral("DIL")), ButTisk, ButTiskPor, ButZobr})
        SetShown(w, true);
}

void TFVyrWie::UlozNastaveniCelku()
{
    TpolozkaSeznamuCelku* item = LesniCelek ? LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    if (!item) return;
    for (const TKarta* karta : m_karty) karta->UlozNastaveni(*item);
    SeznamLHCSeZmenil = true;
    try {
        item->UlozDoPomDat();
    } catch (const std::exception&) {
        // The item stays changed in the list, which is saved at shutdown.
    }
}

void TFVyrWie::ZobrazNastaveniCelku()
{
    TpolozkaSeznamuCelku* item = LesniCelek ? LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    if (!item) return;
    for (TKarta* karta : m_karty) karta->ZobrazNastaveni(*item);
}

// ---------------------------------------------------------------- connecting

bool TFVyrWie::MuzesOpustitCelek()
{
    if (!LesniCelek) return true;
    TOddeleni* odd = LesniCelek->LHC()->OddeleniKdyzJe();
    // A deleted record is a change too: it is lost unless saved.
    if (!odd || (!odd->BylEditovanNeboNoveVytvorenRekurz() && !odd->MaSmazanyRekurz())) return true;
    if (!dx::ui::ui().askAnoNe(QStringLiteral("Oddělení bylo změněno. Chcete změny uložit?"))) return true;
    return SaveCompartmentIfEdited(LesniCelek);
}

void TFVyrWie::UvolniCelek()
{
    if (!LesniCelek) return;
    // Nothing shown may keep a record of the unit being freed.
    OdpojZobrazeniCelku();
    TLesniCelek* celek = LesniCelek;
    LesniCelek = nullptr;
    if (TWorld* world = World())
        if (TObjectModel* model = world->ObjectModel(); model && model->IndexOf(celek) >= 0)
            model->RemoveElement(celek);
    if (celek->GetOwnersCount() > 0)
        celek->GetOwnerEntity(0)->FreeElement(celek);
    else
        delete celek;
}

void TFVyrWie::PripojLesniCelek()
{
    TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuMN
        ? dynamic_cast<TpolozkaSeznamuCelku*>(PolozkaSeznamuCelkuMN->AktualniPrvek())
        : nullptr;
    if (!item) return;
    if (LesniCelek && LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() == item) return;
    if (LesniCelek) {
        // An edited compartment is not given up when its save fails.
        if (!MuzesOpustitCelek()) return;
        if (PouzeCteniVyrWie) nastavNaReadOnly();
        UvolniCelek();
    }
    auto* celek = new TLesniCelek();
    LesniCelek = celek;
    celek->SetPolozkaSeznamuCelkuOdkudPochazi(item);
    // The unit keeps its item also when the list is rebuilt.
    celek->AddElement(item);
    try {
        celek->NajdiTypDatLHP(
            false, AdresarDatPolozky(item->adresarObecnychDat_Sc), true, PouzeCteniVyrWie, true, false);
        celek->NactiCiselKavraKvuliKatastru(false);
        if (celek->TypDatLHP() == NeniLHP) {
            dx::ui::ui().message(QStringLiteral("V této kolonce nejsou data LHC\n")
                + ObsahAdresareBezDatLHP(AdresarDatPolozky(item->adresarObecnychDat_Sc)));
            FSpPracujUkonci();
            return;
        }
        celek->nactiPrvniOddeleni();
        MarkEntryModesOfHeldCompartment(celek);
        // The document types the decisions' and documents' tabs offer, from
        // the unit's PHS folder, now that the unit knows where it lies.
        celek->NactiTypyRozhodnuti();
        // The forest managers kept beside the unit's shared data.
        if (TKartaOLH* olh = KartaOLH())
            if (const QString slozka = item->AdresarSpolecnychPomDat().trimmed();
                !slozka.isEmpty() && QFileInfo::exists(QDir(slozka).filePath(QStringLiteral("OLH.KVR"))))
                olh->NactiOdbLH();
    } catch (...) {
        // A unit that could not be read is not kept half loaded: the next
        // attempt starts anew.
        UvolniCelek();
        throw;
    }
    // The owners' and the forest records' tabs of this unit are there at
    // once, not only after the next change of tab.
    UkazKartyCelku();
    Repaint();
    nastavNaReadOnly();
}

// ---------------------------------------------------------------- entering a tab

void TFVyrWie::NastavHlavickuDleKarty(QWidget* page)
{
    const TPopisKarty* popis = page ? PopisKarty(page->objectName()) : nullptr;
    if (!popis || !popis->hlavicka.meni) return;
    const THlavickaKarty& h = popis->hlavicka;
    const TpolozkaSeznamuCelku* item = LesniCelek ? LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    const bool osnovy = item && item->Osnovy_SC;
    auto shown = [osnovy](TZobrazeniHlavicky v) { return v == zobrazeno || (v == dleMajitelu && osnovy); };
    auto level
        = [&](TZobrazeniHlavicky v, QLabel* label, TSpinButton* spin, QWidget* combo, const char* field) {
              for (QWidget* w :
                  std::initializer_list<QWidget*> {label, spin, combo, FieldGrid(QLatin1String(field))})
                  SetShown(w, shown(v));
          };
    level(h.odd, LabelODD, SpinButOdd, CobODD, "ODD");
    level(h.dil, LabelDIL, SpinButDil, CobMunDIL, "DIL");
    level(h.por, LabelPor, SpinButPor, CobMunPOR, "POR");
    level(h.psk, LabelPSK, SpinButPSK, CobMunPSK, "PSK");
    level(h.etaz, LabelEtaz, SpinButEtaz, CobMunETAZ, "ETAZ");
    for (QWidget* w : {ButZobr, ButTisk, ButTiskPor}) SetShown(w, shown(h.kniha));
    for (QWidget* w : {ButHledMajDal, ButHledMajPredch}) SetShown(w, shown(h.majitel));
}

void TFVyrWie::UkazKartyCelku()
{
    TpolozkaSeznamuCelku* item = LesniCelek ? LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    if (!PageControl1 || !item) return;
    for (QWidget* tab : {TabSMajit, TabSOLH})
        if (tab) PageControl1->SetPageVisible(tab, item->Osnovy_SC);
    if (TabSEvidence) PageControl1->SetPageVisible(TabSEvidence, item->LHEvidence_SC);
}

void TFVyrWie::PageControl1Change()
{
    if (!PageControl1) return;
    TCekani cekani(*this);
    QWidget* page = PageControl1->ActivePage();
    UkazKartyCelku();
    for (TKarta* karta : m_karty) karta->PoZmeneKarty();
    NastavHlavickuDleKarty(page);
    if (auto* karta = dynamic_cast<TKarta*>(page)) karta->Vstup();
}
