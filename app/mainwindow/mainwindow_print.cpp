// The management book's commands (TTiskKnihy).
//
// None of them lays out a page: each prepares the target (the preview
// window or the printer), works out the page size and hands the current
// records to the book driver (gui/print/hospkniha.h). A job is begun in
// landscape when none is open and ended by the command that used it; when
// the driver or the printer fails, the job is dropped (a file job leaves no
// half file), the printer is put back to portrait and the user is told why.
// A job called off in the print dialog ends the command without a word.
// The records are reached without creating any: a level without a current
// record has nothing to print.
#include "app/mainwindow/mainwindow_print.h"

#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gui/canvas/printer.h"
#include "gui/grids/combos.h"
#include "gui/print/hospkniha.h"
#include "gui/print/preview.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "platform/ui_widgets/inputdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

QSize VelikostNahleduKnihy(const QSize& obrazovka, const QString& faktorX, const QString& faktorY)
{
    return QSize(RoundHalfEven(obrazovka.width() * StrToFloatNoSpaces(faktorX)),
        RoundHalfEven(obrazovka.height() * StrToFloatNoSpaces(faktorY)));
}

int SirkaTistenehoListuKnihy(int sirkaStrankyTiskarny) { return RoundHalfEven(sirkaStrankyTiskarny * 1.15); }

int PocetTisknutychPorostu(const QString& odpoved)
{
    const int pocet = DigitsToIntSafe(odpoved);
    return pocet == 0 ? 10000 : pocet;
}

QString NazevTiskuKnihy(qint32 lhcKod, const QString& oznaceni)
{
    QString jmeno = QString::number(lhcKod) + QLatin1Char('_') + oznaceni;
    jmeno.replace(QLatin1Char('/'), QLatin1Char('_'));
    return jmeno;
}

QString SouborHromadnehoTisku(const QString& adresar, qint32 lhcKod, const QString& oznaceni)
{
    return QDir(adresar).filePath(NazevTiskuKnihy(lhcKod, oznaceni) + QStringLiteral(".pdf"));
}

QString PocetSouboruPdf(int pocet)
{
    const char* slovo = pocet == 1 ? "soubor" : pocet >= 2 && pocet <= 4 ? "soubory" : "souborů";
    return QStringLiteral("%1 %2 PDF").arg(pocet).arg(QString::fromUtf8(slovo));
}

bool UkazTiskovyDialog(QPrinter& tiskarna, QWidget* rodic)
{
    // The folder of the last PDF file printed into, for the next one.
    static QString slozkaPdf;
    // Without a printer of the system the dialog offers a PDF file: one
    // named after the document, in the folder used last (the home folder at
    // first).
    if (tiskarna.outputFormat() == QPrinter::PdfFormat && tiskarna.outputFileName().isEmpty()) {
        QString jmeno = tiskarna.docName().trimmed();
        jmeno.replace(QLatin1Char('/'), QLatin1Char('_'));
        if (jmeno.isEmpty()) jmeno = QStringLiteral("tisk");
        tiskarna.setOutputFileName(QDir(slozkaPdf.isEmpty() ? QDir::homePath() : slozkaPdf)
                                       .filePath(jmeno + QStringLiteral(".pdf")));
    }
    QPrintDialog dialog(&tiskarna, rodic);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (tiskarna.outputFormat() == QPrinter::PdfFormat && !tiskarna.outputFileName().trimmed().isEmpty())
        slozkaPdf = QFileInfo(tiskarna.outputFileName().trimmed()).absolutePath();
    return true;
}

void InstallSystemPrintDialog()
{
    SetPrintDialog(
        [](QPrinter& tiskarna) { return UkazTiskovyDialog(tiskarna, QApplication::activeWindow()); });
}

namespace {

// One print job of a command: begun in landscape unless one is open, ended
// by Ukonci; a job left without Ukonci (the driver failed) is dropped.
// Either way the printer goes back to portrait.
class TTiskovaUloha {
public:
    // The job named (its document name, the file name the print dialog
    // offers). Throws Exception when the job cannot be begun, EPrintCancelled
    // when the user called it off (the printer is then as before, in
    // portrait).
    explicit TTiskovaUloha(const QString& nazev) : m_tiskarna(GetGlobalPrinter()), m_nazev(m_tiskarna.Title)
    {
        if (m_tiskarna.Printing()) return;
        m_tiskarna.Orientation = TPrinterOrientation::Landscape;
        m_tiskarna.Title = nazev;
        try {
            m_tiskarna.BeginDoc();
        } catch (...) {
            m_tiskarna.Orientation = TPrinterOrientation::Portrait;
            m_tiskarna.Title = m_nazev;
            throw;
        }
    }
    ~TTiskovaUloha()
    {
        if (m_tiskarna.Printing()) m_tiskarna.Abort();
        m_tiskarna.Orientation = TPrinterOrientation::Portrait;
        m_tiskarna.Title = m_nazev;
    }
    TTiskovaUloha(const TTiskovaUloha&) = delete;
    TTiskovaUloha& operator=(const TTiskovaUloha&) = delete;

    TPrinter& Tiskarna() { return m_tiskarna; }
    // The book's target on the printer: width Round(PageWidth x 1.15), the
    // page height, the printer's canvas.
    THKTarget Cil(bool bezPosuvuStranky)
    {
        THKTarget cil;
        cil.canvas = &m_tiskarna.Canvas();
        cil.printer = true;
        cil.width = SirkaTistenehoListuKnihy(m_tiskarna.PageWidth());
        cil.height = m_tiskarna.PageHeight();
        cil.standPerPage = false;
        cil.noPageFeed = bezPosuvuStranky;
        return cil;
    }
    // Ends the job (throws Exception when its output cannot be completed;
    // the job is then dropped by the destructor).
    void Ukonci()
    {
        if (m_tiskarna.Printing()) m_tiskarna.EndDoc();
        m_tiskarna.Orientation = TPrinterOrientation::Portrait;
    }

private:
    TPrinter& m_tiskarna;
    QString m_nazev;  // the printer's title before the job
};

// Clears the printer's output file when the bulk print ends, also when it
// fails, so that later jobs go to the printer again.
class TVystupDoSouboru {
public:
    TVystupDoSouboru() = default;
    ~TVystupDoSouboru() { GetGlobalPrinter().FileName.clear(); }
    TVystupDoSouboru(const TVystupDoSouboru&) = delete;
    TVystupDoSouboru& operator=(const TVystupDoSouboru&) = delete;
};

// The please-wait frame of a long command: the window is disabled while it
// runs (so that no other command starts while the command pumps messages
// and swaps compartments), and it is refreshed when the command ends.
class TDlouhyPrikaz {
public:
    explicit TDlouhyPrikaz(TKontextKarty& okno) : m_okno(okno) { m_okno.creaShowSpPracuj(); }
    ~TDlouhyPrikaz()
    {
        m_okno.FSpPracujUkonci();
        m_okno.PreZobraz();
    }
    TDlouhyPrikaz(const TDlouhyPrikaz&) = delete;
    TDlouhyPrikaz& operator=(const TDlouhyPrikaz&) = delete;

private:
    TKontextKarty& m_okno;
};

void Pumpuj() { QCoreApplication::processEvents(); }

// The progress window of a long print that the user may stop, closed
// however the print ends.
class TPrubehTisku {
public:
    TPrubehTisku(const QString& titulek, int kroku)
    {
        dx::ui::ui().progressStart(titulek, 0, kroku);
        dx::ui::ui().progressAllowCancel();
    }
    ~TPrubehTisku() { dx::ui::ui().progressEnd(); }
    TPrubehTisku(const TPrubehTisku&) = delete;
    TPrubehTisku& operator=(const TPrubehTisku&) = delete;
};

void OznamChybu(const std::exception& e)
{
    dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Warning);
}

}  // namespace

QSize TTiskKnihy::VelikostObrazovky() const
{
    if (m_velikostObrazovky.isValid()) return m_velikostObrazovky;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1920, 1080);
}

void TTiskKnihy::ButZobrClick()
{
    TLesniCelek* celek = Celek();
    if (!celek) return;
    TPorost* porost = celek->LHC()->PorostkdyzJe();
    TPorostniSkupina* skupina = celek->LHC()->PorostniSkupinakdyzJe();
    if (!porost || !skupina) return;

    const TNastaveniTisku nastaveni = m_kontext.NastaveniTisku();
    TFCanvOR nahled(m_rodic);
    const QSize obrazovka = VelikostObrazovky();
    const QSize stranka = VelikostNahleduKnihy(obrazovka, nastaveni.meritkoX, nastaveni.meritkoY);
    // A page feed of the preview starts the next page 1.1 screen heights lower.
    nahled.SetKrokStranky(RoundHalfEven(obrazovka.height() * 1.1));
    THKTarget cil;
    cil.canvas = &nahled.ImageCanvas();
    cil.printer = false;
    cil.width = stranka.width();
    cil.height = stranka.height();
    cil.screenHeight = obrazovka.height();
    int y = 0;
    try {
        PrintHospKniha(porost, celek, skupina->PSK(), cil, nastaveni.font, y);
    } catch (const std::exception& e) {
        OznamChybu(e);
        return;
    }
    nahled.ZobrazObraz();
    nahled.ScrollBox()->horizontalScrollBar()->setValue(50);
    nahled.exec();
}

namespace {

// The name of a print of the record: the unit's code and its short designation.
QString NazevTisku(TLesniCelek& celek, const QString& oznaceni)
{
    return NazevTiskuKnihy(celek.LHC()->m_c.FLHC_KOD, oznaceni);
}

// The print of a stand with all its groups (empty designation) or of one
// group; the job is named after what it prints.
void TiskniKnihuPorostu(TKontextKarty& okno, TPorost* porost, const QString& psk, const QString& nazev)
{
    try {
        TTiskovaUloha uloha(nazev);
        int y = 0;
        PrintHospKniha(porost, okno.Zaznamy().celek, psk, uloha.Cil(false), okno.NastaveniTisku().font, y);
        uloha.Ukonci();
    } catch (const EPrintCancelled&) {
        return;
    } catch (const std::exception& e) {
        OznamChybu(e);
        return;
    }
    dx::ui::ui().message(QStringLiteral("Vytištěno"));
}

}  // namespace

void TTiskKnihy::ButTiskClick()
{
    TLesniCelek* celek = Celek();
    if (!celek) return;
    if (TPorost* porost = celek->LHC()->PorostkdyzJe())
        TiskniKnihuPorostu(m_kontext, porost, QString(), NazevTisku(*celek, porost->CeleOznaceniKratce()));
}

void TTiskKnihy::ButTiskPorClick()
{
    TLesniCelek* celek = Celek();
    if (!celek) return;
    TPorost* porost = celek->LHC()->PorostkdyzJe();
    TPorostniSkupina* skupina = celek->LHC()->PorostniSkupinakdyzJe();
    if (porost && skupina)
        TiskniKnihuPorostu(
            m_kontext, porost, skupina->PSK(), NazevTisku(*celek, skupina->CeleOznaceniKratce()));
}

void TTiskKnihy::iskKnihyaMapy1Click()
{
    TLesniCelek* celek = Celek();
    if (!celek || !celek->LHC()->PorostkdyzJe()) return;
    int pocet = 0;
    {
        dx::ui::TFdotazZad dotaz(m_rodic);
        dotaz.setWindowTitle(QStringLiteral("počet tisknutých porostů"));
        dotaz.Label1()->setText(QStringLiteral("Zadej počet tisknutých porostů"));
        dotaz.Edit1()->setText(QStringLiteral("1"));
        dotaz.Label2()->setText(QStringLiteral("0 znamená tisknout až do konce."));
        dotaz.Label3()->setText(QStringLiteral("Tiskne se od aktuláně nastaveného porostu"));
        dotaz.Label4()->hide();
        dotaz.Edit2()->hide();
        dotaz.CheckBox1()->hide();
        dotaz.exec();
        if (!dotaz.odpoved) return;
        pocet = PocetTisknutychPorostu(dotaz.Edit1()->text());
    }
    // Moving on to further stands may load another compartment: the edits
    // of the one held are saved first, as the spin buttons do.
    if (pocet > 1 && !SaveCompartmentIfEdited(celek)) return;

    try {
        // The print dialog comes before the please-wait window.
        TTiskovaUloha uloha(NazevTisku(*celek, celek->LHC()->PorostkdyzJe()->CeleOznaceniKratce()));
        const TDlouhyPrikaz ramec(m_kontext);
        const THKTarget cil = uloha.Cil(true);
        // The first sheet of the job stays empty.
        uloha.Tiskarna().NewPage();
        for (int i = 1; i <= pocet; ++i) {
            Pumpuj();
            m_kontext.Repaint();
            Pumpuj();
            tiskniPorostKnihuIMapu(cil.width, cil.height);
            Pumpuj();
            if (i >= pocet) break;
            // The next sheet is fed only when there is a further stand, so
            // the run does not end with an empty sheet.
            if (!celek->NastavDalsiPorostCel()) break;
            m_kontext.PreZobraz();
            uloha.Tiskarna().NewPage();
        }
        uloha.Ukonci();
    } catch (const EPrintCancelled&) {
        return;
    } catch (const std::exception& e) {
        OznamChybu(e);
        return;
    }
    dx::ui::ui().message(QStringLiteral("Tisk proběhl OK."));
}

void TTiskKnihy::tiskniPorostKnihuIMapu(int pageWidth, int pageHeight)
{
    // Needs an open job; the stand's book pages go one by one, each followed
    // by the map sheet.
    TPrinter& tiskarna = GetGlobalPrinter();
    TLesniCelek* celek = Celek();
    TPorost* porost = celek ? celek->LHC()->PorostkdyzJe() : nullptr;
    if (!porost || !tiskarna.Printing()) return;
    THKTarget cil;
    cil.canvas = &tiskarna.Canvas();
    cil.printer = true;
    cil.width = pageWidth;
    cil.height = pageHeight;
    cil.noPageFeed = true;
    const QString font = m_kontext.NastaveniTisku().font;

    int strana = 1, pocetStran = 0, y = 0;
    PrintHospKnihaPage(porost, celek, QString(), cil, font, 1, pocetStran, y);
    Pumpuj();
    tiskarna.NewPage();
    while (strana < pocetStran) {
        ++strana;
        Pumpuj();
        if (TiskniMapovyList) TiskniMapovyList();
        Pumpuj();
        tiskarna.NewPage();
        y = 0;
        int odkladaci = 0;
        PrintHospKnihaPage(porost, celek, QString(), cil, font, strana, odkladaci, y);
        tiskarna.NewPage();
    }
    if (TiskniMapovyList) TiskniMapovyList();
}

namespace {

// The compartment held when the bulk print begins stays in memory, as it
// is, beside the compartments the walk reads one by one: each of those is
// freed once its stand groups are printed, and the one held becomes the
// current compartment again when the walk ends, however it ends, with the
// records that were current in it, and the unit's source is put back after
// it, so that the compartment arrows go on from it as before the print.
// (Without a compartment held, the last one read stays current.)
class TPodrzeneOddeleni {
public:
    explicit TPodrzeneOddeleni(TLesniCelek& celek)
        : m_celek(celek),
          m_sada(celek.LHC()->OddeleniMN()),
          m_puvodni(dynamic_cast<TOddeleni*>(m_sada->AktualniPrvek())),
          m_omezeni(m_sada->NechavatJenJedenPrvek())
    {
        m_sada->SetNechavatJenJedenPrvek(false);
    }
    ~TPodrzeneOddeleni()
    {
        if (m_puvodni) {
            UvolniProchazene();
            m_sada->SetAktualniPrvek(m_puvodni);
            m_celek.NastavZdrojZaDrzeneOddeleni();
        }
        m_sada->SetNechavatJenJedenPrvek(m_omezeni);
    }
    TPodrzeneOddeleni(const TPodrzeneOddeleni&) = delete;
    TPodrzeneOddeleni& operator=(const TPodrzeneOddeleni&) = delete;

    // The compartment the walk read last (freed before the next is read).
    void Prochazene(TOddeleni* odd) { m_prochazene = odd; }
    void UvolniProchazene()
    {
        if (m_prochazene && m_prochazene != m_puvodni && m_sada->IndexOf(m_prochazene) >= 0)
            m_sada->FreeElement(m_prochazene);
        m_prochazene = nullptr;
    }

private:
    TLesniCelek& m_celek;
    TOddeleniMN* m_sada;
    TOddeleni* m_puvodni;
    bool m_omezeni;
    TOddeleni* m_prochazene = nullptr;
};

}  // namespace

void TTiskKnihy::ButHromTiskPSKClick(QLineEdit* prubeh)
{
    TLesniCelek* celek = Celek();
    if (!celek) return;
    const std::optional<QString> volba = dx::ui::ui().chooseFolder(
        QStringLiteral("Najdi adresář pru ukládání tiskových souborů pro PDF creator."), QDir::homePath());
    if (!volba || volba->trimmed().isEmpty() || *volba == QLatin1String(kNothingChosen)) return;
    const QString adresar = *volba;
    // The walk prints what is stored. The compartment being edited is saved
    // first only when the user says so; either way it stays as it is.
    if (TOddeleni* upravovane = celek->LHC()->OddeleniKdyzJe(); upravovane
        && (upravovane->BylEditovanNeboNoveVytvorenRekurz() || upravovane->MaSmazanyRekurz())
        && dx::ui::ui().askAnoNe(QStringLiteral("Oddělení bylo změněno. Chcete změny před tiskem uložit?\n"
                                                "Tisknou se uložená data; neuložené změny zůstanou v okně."))
        && !SaveCompartmentIfEdited(celek))
        return;
    const QStringList* seznam = celek->SeznamOddeleni();
    const QStringList oddeleni = seznam ? *seznam : QStringList();

    int zapsano = 0;
    bool zastaveno = false;
    try {
        const TDlouhyPrikaz ramec(m_kontext);
        const TVystupDoSouboru soubor;
        // The progress by compartments; the user may stop between stand groups.
        const TPrubehTisku prubehOken(
            QString::fromUtf8("Hromadný tisk porostních skupin do PDF"), int(oddeleni.size()));
        // Nothing shown may keep a record of a compartment the walk frees.
        m_kontext.OdpojZobrazeniCelku();
        TPodrzeneOddeleni podrzene(*celek);
        const QString font = m_kontext.NastaveniTisku().font;
        // Each compartment read becomes the current one in turn, so its
        // records find the unit's code lists.
        int krok = 0;
        for (const QString& cislo : oddeleni) {
            if (zastaveno) break;
            dx::ui::ui().progressPosition(krok++);
            podrzene.UvolniProchazene();
            TOddeleni* odd = celek->OddeleniDleCisla1(DigitsToIntSafe(cislo));
            if (!odd) continue;  // reported by the unit; the others go on
            podrzene.Prochazene(odd);
            const qint32 lhcKod = odd->OwnerLHC_KOD();
            TDilecMN* dilce = odd->DilecMN();
            for (int d = 0; d < dilce->Count(); ++d) {
                auto* dilec = dynamic_cast<TDilec*>(dilce->Get(d));
                if (!dilec) continue;
                TPorostMN* porosty = dilec->PorostMN();
                for (int p = 0; p < porosty->Count(); ++p) {
                    auto* porost = dynamic_cast<TPorost*>(porosty->Get(p));
                    if (!porost) continue;
                    TPorostniSkupinaMN* skupiny = porost->PorostniSkupinaMN();
                    for (int s = 0; s < skupiny->Count(); ++s) {
                        auto* skupina = dynamic_cast<TPorostniSkupina*>(skupiny->Get(s));
                        if (!skupina) continue;
                        if (dx::ui::ui().progressCancelled()) {
                            zastaveno = true;
                            break;
                        }
                        const QString oznaceni = skupina->CeleOznaceniKratce();
                        GetGlobalPrinter().FileName = SouborHromadnehoTisku(adresar, lhcKod, oznaceni);
                        TTiskovaUloha uloha(NazevTiskuKnihy(lhcKod, oznaceni));
                        if (prubeh) {
                            prubeh->setText(oznaceni);
                            prubeh->repaint();
                        }
                        Pumpuj();
                        int y = 0;
                        PrintHospKniha(porost, celek, skupina->PSK(), uloha.Cil(false), font, y);
                        uloha.Ukonci();
                        ++zapsano;
                    }
                    if (zastaveno) break;
                }
                if (zastaveno) break;
            }
        }
    } catch (const std::exception& e) {
        dx::ui::ui().message(ExceptionText(e)
                + QStringLiteral("\nDo té doby zapsáno: %1 v adresáři %2.")
                      .arg(PocetSouboruPdf(zapsano), adresar),
            dx::ui::MessageKind::Warning);
        return;
    }
    if (zastaveno) {
        dx::ui::ui().message(QString::fromUtf8("Tisk zastaven. Vytištěno: %1 v adresáři %2.")
                                 .arg(PocetSouboruPdf(zapsano), adresar));
        return;
    }
    dx::ui::ui().message(
        QStringLiteral("Vytištěno: %1 v adresáři %2.").arg(PocetSouboruPdf(zapsano), adresar));
}
