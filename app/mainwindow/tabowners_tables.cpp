// The owners' tables and the recomputation of their fellings, run from the
// owners tab: each shows its progress through the user-interaction service
// and can be stopped between owners.
#include "app/mainwindow/tabowners.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/ownertables/ownertables.h"
#include "forest/ownertables/ownerxls.h"
#include "forest/records/codetexts.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "gui/dialogs/fellingdialog.h"
#include "gui/grids/recordgrid.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/reports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Gives the folder of the unit-list item the connected unit came from. Without a unit or an item
// the text is empty, which the commands take as the sign to do nothing.
QString SlozkaSpolecnych(TLesniCelek* celek)
{
    TpolozkaSeznamuCelku* item = celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    return item ? item->AdresarSpolecnychPomDat().trimmed() : QString();
}

// Whether a file can be written into the folder (a test file made and
// removed again).
bool LzeZapsat(const QString& folder)
{
    if (folder.isEmpty() || !QDir(folder).exists()) return false;
    // Opening for writing truncates, so the test name must stay one that no real file in the
    // folder uses.
    QFile f(QDir(folder).filePath(QStringLiteral(".dx_zapis_test")));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.close();
    f.remove();
    return true;
}

// The button hidden while its command runs, shown again however it ends.
class TSkrytoBehem {
public:
    // A null button is accepted, so a command also runs when its button is not found.
    explicit TSkrytoBehem(QPushButton* b) : m_b(b)
    {
        if (m_b) m_b->hide();
    }
    ~TSkrytoBehem()
    {
        if (m_b) m_b->show();
    }
    // A copy would show the button again when the first of the two is destroyed, while the command
    // still runs.
    TSkrytoBehem(const TSkrytoBehem&) = delete;
    TSkrytoBehem& operator=(const TSkrytoBehem&) = delete;

private:
    QPushButton* m_b;
};

// The progress display from start to end, whatever ends the command.
class TPrubeh {
public:
    TPrubeh(const QString& caption, int max)
    {
        dx::ui::ui().progressStart(caption, 0, max);
        dx::ui::ui().progressAllowCancel();
    }
    ~TPrubeh() { dx::ui::ui().progressEnd(); }
    TPrubeh(const TPrubeh&) = delete;
    TPrubeh& operator=(const TPrubeh&) = delete;
    // The position after one more owner; false when the user stopped.
    bool Krok(int poradi)
    {
        dx::ui::ui().progressPosition(poradi);
        // Lets the display repaint and the click on cancel arrive before it is asked for below.
        // Other events run here too, so code that loops over owners must allow for changes between
        // two steps.
        QCoreApplication::processEvents();
        return !dx::ui::ui().progressCancelled();
    }
};

}  // namespace

void TKartaMajitele::ButDoDbfClick()
{
    TmajetkyMN* majetky = Majetky();
    const QString slozka = SlozkaSpolecnych(Celek());
    if (!majetky || slozka.isEmpty()) return;
    // Declared before the progress, so it is destroyed after it: the progress ends first, then the
    // button comes back.
    TSkrytoBehem skryto(Najdi<QPushButton>("ButDoDbf"));
    TPrubeh prubeh(QStringLiteral("Majitele.DBF"), majetky->Count());
    ZapisMajiteleDbf(*majetky, slozka, [&](int poradi, int, Tmajetky& m) {
        NastavTextPoctu(m.Text(Tmajetky::kMAJ_KOD_C));
        return prubeh.Krok(poradi);
    });
    // Puts the owner count back in place of the last owner's code, also after a stop.
    NastavTextPoctu(QString::number(majetky->Count()));
}

namespace {

// Shared by the two 3 ha buttons; nad picks the owners over 3 ha, otherwise those up to 3 ha are
// written.
void Zapis3Ha(TKartaMajitele& karta, bool nad, QPushButton* tlacitko)
{
    TmajetkyMN* majetky = karta.Majetky();
    const QString slozka = SlozkaSpolecnych(karta.Celek());
    if (!majetky || slozka.isEmpty()) return;
    TSkrytoBehem skryto(tlacitko);
    TPrubeh prubeh(nad ? QStringLiteral("VLNad3HA.DBF") : QStringLiteral("VLDO3HA.DBF"), majetky->Count());
    TStringGridMuj* g = karta.Grid();
    // The total counts grid rows with the heading, so ten owners give 11, with or without a grid.
    const int radku = g ? g->RowCount() : majetky->Count() + 1;
    ZapisVlastniky3Ha(*majetky, slozka, nad, [&](int poradi, int, Tmajetky& m) {
        karta.NastavTextPoctu(QString::number(poradi) + QStringLiteral(" z ") + QString::number(radku));
        karta.NastavTextPoctu(m.Text(Tmajetky::kMAJ_KOD_C));
        return prubeh.Krok(poradi);
    });
    karta.NastavTextPoctu(QString::number(majetky->Count()));
}

}  // namespace

void TKartaMajitele::ButVl3HaClick() { Zapis3Ha(*this, true, Najdi<QPushButton>("ButVl3Ha")); }
void TKartaMajitele::Button17Click() { Zapis3Ha(*this, false, Najdi<QPushButton>("Button17")); }

namespace {

// The owners' list of the settings tab: progress in the tab's box and in
// the progress window, the result told.
void ZapisSeznamNastaveni(TKartaMajitele& karta, QLineEdit* postup, const QString& tabulka,
    const std::function<TZapisTabulky(TmajetkyMN&, const QString&, const TPrubehMajitelu&)>& zapis)
{
    // The command starts from another tab, so the owners may not be loaded yet or may belong to
    // another unit-list item. The set is fetched only after this call, since loading can replace
    // it.
    karta.NactiMajetkyPokudNeodpovidaji();
    TmajetkyMN* majetky = karta.Majetky();
    const QString slozka = SlozkaSpolecnych(karta.Celek());
    if (!majetky || slozka.isEmpty()) return;
    auto ukaz = [postup](const QString& text) {
        if (postup) postup->setText(text);
    };
    TStringGridMuj* g = karta.Grid();
    // The grid's row count is used only when the grid shows this very set; one just loaded may not
    // be in it yet. Otherwise the owner count plus one stands for the same number.
    const int radku = g && g->ObLesMN() == majetky ? g->RowCount() : majetky->Count() + 1;
    TZapisTabulky vysledek;
    {
        // The inner block ends the progress display before the closing message is shown.
        TPrubeh prubeh(tabulka, majetky->Count());
        vysledek = zapis(*majetky, slozka, [&](int poradi, int, Tmajetky& m) {
            ukaz(QString::number(poradi) + QStringLiteral(" z ") + QString::number(radku));
            karta.NastavTextPoctu(m.Text(Tmajetky::kMAJ_KOD_C));
            return prubeh.Krok(poradi);
        });
    }
    // A stopped run clears the progress box and tells no result.
    if (vysledek.prerusen) {
        ukaz(QString());
        return;
    }
    ukaz(QString::number(majetky->Count()) + QStringLiteral("Hotovo"));
    dx::ui::ui().message(
        QStringLiteral("Výsledky jsou uloženy v ") + QDir::toNativeSeparators(vysledek.soubor));
}

}  // namespace

void TKartaMajitele::Button19Click(QLineEdit* postup)
{
    if (postup) postup->setText(QStringLiteral("Tvořím MajitTezb"));
    ZapisSeznamNastaveni(*this, postup, QStringLiteral("MajitTezb.DBF"),
        [](TmajetkyMN& m, const QString& slozka, const TPrubehMajitelu& p) {
            return ZapisMajitTezb(m, slozka, p);
        });
}

void TKartaMajitele::Button20Click(QLineEdit* postup)
{
    TLesniCelek* celek = Celek();
    // The cadastral area's name from the unit's code list; none for a code
    // it does not hold.
    const auto nazev = [celek](const QString& kod) {
        // The lookup marks a code it does not hold with "*zz" in its text; such a text becomes an
        // empty name instead of reaching the table.
        if (!celek) return QString();
        const QString t = RecordCodeText(
            celek->LHC(), TCodeList::TB_KU6a, QStringLiteral("Kod"), kod, QStringLiteral("POPIS"));
        return t.contains(QLatin1String("*zz")) ? QString() : t;
    };
    // The name lookup can be captured by reference because the writer runs and returns before this
    // method does.
    ZapisSeznamNastaveni(*this, postup, QStringLiteral("Nad3HaKuLV.DBF"),
        [&nazev](TmajetkyMN& m, const QString& slozka, const TPrubehMajitelu& p) {
            return ZapisNad3HaKuLV(m, slozka, nazev, p);
        });
}

void TKartaMajitele::ButDoSepMajClick()
{
    TLesniCelek* celek = Celek();
    TmajetkyMN* majetky = Majetky();
    if (!celek || !majetky) return;
    // The unit's data folder when it takes files, else the shared folder.
    QString slozka = celek->ZdrojNazev().trimmed();
    // The source name need not be an existing folder; an empty, absent or unwritable one leads to
    // the shared folder.
    if (!LzeZapsat(slozka)) slozka = SlozkaSpolecnych(celek);
    if (slozka.isEmpty()) return;
    Kontext().creaShowSpPracuj();
    // Takes the working display down on every way out, exceptions included. The progress is
    // declared after it and so ends before it.
    struct TKonec {
        TKontextKarty& k;
        ~TKonec() { k.FSpPracujUkonci(); }
    } konec {Kontext()};
    TPrubeh prubeh(QStringLiteral("TbSepMaj"), majetky->Count());
    ZapisTbSepMaj(*majetky, slozka, [&](int poradi, int, Tmajetky&) { return prubeh.Krok(poradi); });
}

void TKartaMajitele::ButZTbSepMajClick()
{
    TLesniCelek* celek = Celek();
    if (!celek || !Majetky()) return;
    Kontext().creaShowSpPracuj();
    try {
        // A replacement of the pair that a kill stopped goes back first.
        ObnovTabulkyMajitelu(celek->ZdrojNazev().trimmed());
        // Reads the table into the owner set in memory; the save that follows carries the values
        // into the owners' own file.
        celek->NactiZTabulky_TBSepMaj();
        UlozMajetky();
    } catch (...) {
        Kontext().FSpPracujUkonci();
        // The working display is taken down on this path as well before the exception goes on; the
        // window is redrawn only after a successful read.
        throw;
    }
    Kontext().FSpPracujUkonci();
    Kontext().PreZobraz();
}

void TKartaMajitele::ButVypClick()
{
    TLesniCelek* celek = Celek();
    TmajetkyMN* majetky = Majetky();
    TStringGridMuj* g = Grid();
    // The owners are taken from the grid's rows, so the grid must be showing this very set.
    if (!celek || !majetky || !g || g->ObLesMN() != majetky) return;
    TNavyseniTezby navyseni;
    if (!ZadejNavyseni || !ZadejNavyseni(navyseni)) return;
    const int radku = g->RowCount() - 1;
    std::vector<quint32> majitele;
    // Reference numbers are kept instead of pointers because events run between owners. Each is
    // resolved again just before its use, and one that no longer gives an owner is skipped. Grid
    // row 1 lands at index 0.
    for (int row = 1; row <= radku; ++row) majitele.push_back(ElementHandle(g->RowElement(row)));
    QStringList memo;
    // From here each way out must attach the handlers again: the catch block does it after an
    // exception, PoPrikazuNadVsemi otherwise.
    OdpojObsluhyGridu();
    bool preruseno = false;
    try {
        TPrubeh prubeh(QStringLiteral("Výpočet"), radku);
        for (int i = 0; i < radku; ++i) {
            auto* m = dynamic_cast<Tmajetky*>(ElementFromHandle(majitele[size_t(i)]));
            if (!m) continue;
            const QString z = QStringLiteral(" z ") + QString::number(radku + 1);
            // Without the window's area switch the recomputation takes true. The trace lines
            // gather in memo and reach the tab's text box after the loop.
            PrepocitejMajitele(*celek, *m, navyseni, MistoPlochyVymera ? MistoPlochyVymera() : true, &memo);
            // The numbers follow the grid's rows with the heading as the first: of ten owners the
            // first shows "2 z 11" and the last "11 z 11". The progress bar counts owners, so it
            // gets 1 to 10.
            NastavTextPoctu(m->Text(Tmajetky::kMAJ_KOD_C) + QLatin1Char(' ') + QString::number(i + 2) + z);
            NastavTextPoctu(QString::number(i + 2) + z);
            // The stop is asked for only after an owner is finished, so none is left half
            // recomputed.
            if (!prubeh.Krok(i + 1)) {
                preruseno = true;
                break;
            }
        }
    } catch (...) {
        PripojObsluhyGridu();
        throw;
    }
    if (auto* memo1 = findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        for (const QString& line : memo) memo1->appendPlainText(line);
    // Owners recomputed before a stop keep their new values and are saved.
    PoPrikazuNadVsemi(preruseno);
}

bool ZadejNavyseniDialogem(TNavyseniTezby& n)
{
    TFVypMaj dialog;
    dialog.setWindowTitle(QStringLiteral("Způsob výpočtu maximální těžby majitele"));
    dialog.exec();
    // The dialog's own flag decides, not the result of exec(); when it is not set, n keeps its
    // values.
    if (!dialog.vybrano) return false;
    n.predmytni = CtiCislo(dialog.EdPredm()->text());
    n.mytni = CtiCislo(dialog.EdMytni()->text());
    n.celkem = CtiCislo(dialog.EdCelk()->text());
    return true;
}

namespace {

// The user is told where a written workbook lies.
void OznamUlozeni(const TZapisMajiteluXls& zapis)
{
    // A failed write gives no message here.
    if (zapis.ok)
        dx::ui::ui().message(
            QStringLiteral("Výsledky jsou uloženy v ") + zapis.soubor, dx::ui::MessageKind::Information);
}

}  // namespace

void TKartaMajitele::ButDoXlsClick()
{
    TmajetkyMN* majetky = Majetky();
    const QString slozka = SlozkaSpolecnych(Celek());
    if (!majetky || slozka.isEmpty()) return;
    TSkrytoBehem skryto(Najdi<QPushButton>("ButDoXls"));
    // SlozkaProgramu, when set, replaces the program's own folder as the place of the templates.
    const QString program = SlozkaProgramu ? SlozkaProgramu() : dx::workbook::ReportProgramFolder();
    OznamUlozeni(ZapisMajiteleXls(
        *majetky, dx::workbook::ReportTemplatePath(program, QStringLiteral("majitele")), slozka));
}

void TKartaMajitele::Button10Click() { Zapis3HaXls(true, Najdi<QPushButton>("Button10")); }
void TKartaMajitele::Button18Click() { Zapis3HaXls(false, Najdi<QPushButton>("Button18")); }

// Uses the same "majitele" template as the full workbook; nad chooses which owners go in.
void TKartaMajitele::Zapis3HaXls(bool nad, QPushButton* tlacitko)
{
    TmajetkyMN* majetky = Majetky();
    const QString slozka = SlozkaSpolecnych(Celek());
    if (!majetky || slozka.isEmpty()) return;
    TSkrytoBehem skryto(tlacitko);
    const QString program = SlozkaProgramu ? SlozkaProgramu() : dx::workbook::ReportProgramFolder();
    OznamUlozeni(ZapisVlastniky3HaXls(
        *majetky, dx::workbook::ReportTemplatePath(program, QStringLiteral("majitele")), slozka, nad));
}

void TKartaMajitele::ButZeXlsClick()
{
    TmajetkyMN* majetky = Majetky();
    if (!majetky) return;
    TSkrytoBehem skryto(Najdi<QPushButton>("ButZeXls"));
    const QString soubor = dx::sources::AskFilePath(
        QStringLiteral("C:\\"), QStringLiteral("Vyber tabulku excelu"), QStringLiteral("*.xlsx"), 0);
    // A cancelled choice comes back as a fixed text, not as an empty path. It is tested before the
    // handlers are detached, so leaving here needs no reattaching.
    if (soubor == QLatin1String(dx::sources::kNicSeNevybralo)) return;
    OdpojObsluhyGridu();
    TCteniMajiteluXls vysledek;
    try {
        vysledek = CtiMajiteleXls(*majetky, soubor);
        // Only a workbook that was read successfully refills the grid and is saved. The refill
        // runs while the handlers are still off, so it is not taken for edits by the user.
        if (vysledek.ok) {
            ObnovGrid();
            UlozMajetky();
        }
    } catch (...) {
        PripojObsluhyGridu();
        throw;
    }
    PripojObsluhyGridu();
    Kontext().Repaint();
}
