// The owner extract commands over a fake owners tab and a copy of the
// sample unit: the dialogs answered as a person would answer them (the
// bulk print's settings typed and "ANO" pressed, the extract form filled
// and closed), the folder chosen through the headless service, the PDF
// files read back with poppler's tools, and the unit's files compared
// before and after.
#include "app/mainwindow/ownerextracts.h"

#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"
#include "gui/dialogs/pickers.h"
#include "gui/print/extractform.h"
#include "gui/print/ownerparcels.h"

#include "core/model/properties.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/unitfixture_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <climits>
#include <deque>
#include <functional>
#include <memory>

namespace {

// The literals hold Czech letters as UTF-8 bytes, so they must be decoded as UTF-8; read as
// Latin-1, "Separát" would come out with two wrong characters for the "á" and no comparison with
// the program's texts would match.
QString S(const char* s) { return QString::fromUtf8(s); }

using Kind = dx::ui::Interaction::Kind;

// The owners tab as the commands see it: the unit's owners as the grid's
// rows, and a record of what the commands asked of it.
class TFalesnaKarta : public TKontextSeparatu {
public:
    TLesniCelek* celek = nullptr;
    std::vector<Tmajetky*> radky;
    // Counted from 0. A bulk print with the count "0" runs from this row to the last, so the
    // starting value covers the whole list.
    int radek = 0;
    bool jenProCteni = false;
    QString font = S("Arial");
    // What was asked, in order ("UlozMajetky", "Hledej 1", ...).
    QStringList volani;
    // The cell handlers detached (depth) and row moves made while they
    // were attached.
    int odpojeno = 0;
    int posunySObsluhou = 0;
    // The last value the commands set. It starts as true so that the extract form's test can see
    // it false while the form is open.
    bool prezobrazovani = true;
    // The texts given to the count field, kept apart from volani so that they don't disturb the
    // order recorded there. The size tells how many rows the bulk print went through, a failed one
    // included.
    QStringList pocty;

    TLesniCelek* Celek() const override { return celek; }
    int PocetRadku() const override { return int(radky.size()); }
    Tmajetky* MajitelRadku(int r) const override
    {
        // A row outside the list answers like a row without an owner. A null pointer put into
        // radky gives the same answer for a row inside it, which is how a failing owner is staged.
        return r >= 0 && r < int(radky.size()) ? radky[size_t(r)] : nullptr;
    }
    int AktualniRadek() const override { return radek; }
    void NastavAktualniRadek(int r) override
    {
        // Counted at depth 0 only: a move made between OdpojObsluhuBunek and PripojObsluhuBunek is
        // allowed and leaves the counter alone.
        if (odpojeno == 0) ++posunySObsluhou;
        radek = r;
        volani << S("Radek %1").arg(r);
    }
    bool JenProCteni() const override { return jenProCteni; }
    QString FontTisku() const override { return font; }
    bool MistoPlochyVymera() const override { return false; }
    void PouzijRozpracovanouBunku() override { volani << S("DoExit"); }
    void UlozMajetky() override { volani << S("UlozMajetky"); }
    void HledejMajitele(bool prvni) override { volani << S("Hledej %1").arg(int(prvni)); }
    // A depth instead of a flag: a missing or doubled call of PripojObsluhuBunek leaves a value
    // other than 0, which the tests look for after a command. Neither call is written into volani.
    void OdpojObsluhuBunek() override { ++odpojeno; }
    void PripojObsluhuBunek() override { --odpojeno; }
    void OdpojJednopolozkoveGridy() override { volani << S("OdpojJednopolozkove"); }
    void UkazCekani(bool cekej) override { volani << S("Cekej %1").arg(int(cekej)); }
    void ZobrazPocet(const QString& text) override { pocty << text; }
    void NastavPrezobrazovani(bool ano) override
    {
        prezobrazovani = ano;
        volani << S("Prezobrazovat %1").arg(int(ano));
    }
    void ObnovMajitele() override { volani << S("ObnovMajitele"); }
    void Obnov() override { volani << S("Obnov"); }
    // No parent is needed, because the fixture finds an open dialog through
    // QApplication::activeModalWidget and not through a parent window.
    QWidget* Rodic() const override { return nullptr; }
};

// The settings a person gives the bulk print's dialog.
struct TNastaveniHromadne {
    // The defaults print the three parts of the extract for the rows from the current one to the
    // last, into PDF files. A test changes just the fields its case is about.
    QString pocet = S("0");
    // An empty text here sends the extracts to the printer, and then no folder is asked for.
    QString koncovka = S("PDF");
    bool plochovku = true, knihu = true, protokol = true, zaviratAzPo = false, parcely = false;
    bool ano = true;
};

// A dBase III table of character and integer fields, written byte by byte.
struct TPoleDbf {
    // At most 10 characters: the name takes 11 bytes in the file and the last must stay zero.
    // "KATUZE_KOD" just fits.
    const char* jmeno;
    char typ;
    int delka;
};
// Builds the table in memory in the order of the format: a 32-byte header, 32 bytes for each
// field, an end mark, the records and the end-of-file byte. The lengths in the header must agree
// with what is appended later, or a reader looks for the records in the wrong place. ASSERT_TRUE
// leaves only this function, so a caller runs on after a failed open, with the test already marked
// as failed.
void ZapisDbf(const QString& cesta, const std::vector<TPoleDbf>& pole, const std::vector<QStringList>& radky)
{
    QByteArray out;
    // Low byte first, as the format wants it: 417 (0x01A1) is written as A1 01.
    auto le16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    // Starts at 1 for the deletion mark in front of each record. The parcel table's twelve fields
    // add up to 100 bytes, so its records are 101 bytes long.
    int delkaVety = 1;
    for (const TPoleDbf& p : pole) delkaVety += p.delka;
    // The version byte and a fixed date of last change, so the file's bytes don't depend on the
    // day the tests run.
    out.append(char(0x03)).append(char(124)).append(char(1)).append(char(1));
    // The record count has four bytes in the header. The lower two are written here and the upper
    // two as zero on the next line, which holds for up to 65535 rows.
    le16(int(radky.size()));
    le16(0);
    // The length of the header together with the field descriptions and their end mark, which is
    // where the first record begins: 32 + 32 * 12 + 1 = 417 for the parcel table.
    le16(32 + 32 * int(pole.size()) + 1);
    le16(delkaVety);
    // Fills the header up to its 32 bytes: 1 version, 3 date, 4 count, 2 + 2 lengths and these 20.
    out.append(QByteArray(20, '\0'));
    for (const TPoleDbf& p : pole) {
        QByteArray jmeno(p.jmeno);
        jmeno.resize(11, '\0');
        out.append(jmeno).append(p.typ).append(QByteArray(4, '\0'));
        // Ends the description at 32 bytes: 11 name, 1 type, 4 unused, 1 width, 1 decimals and 14
        // unused. The width is a single byte, and the decimals are 0 because the numbers written
        // are whole.
        out.append(char(p.delka)).append(char(0)).append(QByteArray(14, '\0'));
    }
    out.append(char(0x0D));
    for (const QStringList& r : radky) {
        // A blank marks the record as not deleted. It is the extra byte counted in delkaVety.
        out.append(' ');
        for (size_t i = 0; i < pole.size(); ++i) {
            // A cell missing from a short row is read as empty and becomes blanks. Latin-1 gives
            // one byte for each character, and the cut to the field's width keeps the padding
            // below from getting a negative length.
            const QByteArray v = r.value(int(i)).toLatin1().left(pole[i].delka);
            const QByteArray vypln(pole[i].delka - v.size(), ' ');
            // Numbers stand at the right edge of their field and texts at the left: "210" in a
            // width of 6 gets three blanks in front, "210/2" in a width of 10 gets five behind.
            out.append(pole[i].typ == 'N' ? vypln + v : v + vypln);
        }
    }
    out.append(char(0x1A));
    QFile f(cesta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
}

// Sets up an opened unit, a fake tab filled with its owners and a timer that plays the person at
// the dialogs. A test queues the answers first and then calls the command, because the command
// doesn't return while its modal dialog is open.
class OwnerExtracts : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        // The printer is one global object for the whole process; a file name or an open job left
        // by an earlier test would change what this one prints. TearDown resets it again for the
        // tests that follow.
        canvastest::ResetGlobalPrinter();
        m_unit = Open(LiteData());
        // The owner list must be loaded before its records are read into the grid's rows below.
        m_unit->NactiSeznamMajitelu();
        TmajetkyMN* owners = m_unit->CiselKavra()->majetkyMN();
        for (int i = 0; i < owners->Count(); ++i)
            m_karta.radky.push_back(dynamic_cast<Tmajetky*>(owners->Get(i)));
        // The tests address rows 0 to 2 and count back from the end as far as n - 3, so fewer than
        // three owners would put them outside the list.
        ASSERT_GE(m_karta.radky.size(), 3u);
        for (Tmajetky* m : m_karta.radky) ASSERT_NE(m, nullptr);
        m_karta.celek = m_unit.get();
        ASSERT_TRUE(m_out.isValid());
        // Answers the modal dialogs as they open; one nobody expected is
        // closed and counted.
        m_hlidac.setInterval(5);
        // Runs inside the event loop of the modal dialog, the one place where the test can act
        // while a command waits. Answers are taken in the order they were queued, one for each
        // dialog.
        QObject::connect(&m_hlidac, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A dialog may still be the active one on the ticks after it was answered; without the
            // comparison with m_posledni it would use up the answer meant for the next dialog.
            if (!d || !d->isVisible() || d == m_posledni) return;
            m_posledni = d;
            if (m_dialogy.empty()) {
                // Without the reject the command would wait in the dialog for good and the test
                // would hang instead of failing.
                ++m_necekane;
                d->reject();
                return;
            }
            // Taken out of the queue before it is called: the answer may run further events, and a
            // tick among them has to find the next answer at the front. The move keeps the
            // function alive after pop_front destroys its place.
            auto odpoved = std::move(m_dialogy.front());
            m_dialogy.pop_front();
            odpoved(d);
        });
        m_hlidac.start();
    }
    void TearDown() override
    {
        // Stopped before the unit goes, so that no tick acts on a test that is being taken down.
        m_hlidac.stop();
        canvastest::ResetGlobalPrinter();
        // The unit is closed before the base class clears up. The pointer m_karta.celek is
        // dangling from here on.
        m_unit.reset();
        SampleUnitTest::TearDown();
    }

    // Queues the answer to one bulk print dialog and returns at once. The settings are captured by
    // value, since the dialog opens after the caller's temporary object is gone.
    void OdpovezHromadnemu(const TNastaveniHromadne& n)
    {
        m_dialogy.push_back([n](QDialog* d) {
            auto* h = dynamic_cast<TFSPHrTiskSep*>(d);
            if (!h) {
                // The wrong dialog is closed first, so that the command can return and the failure
                // is reported instead of blocking the run.
                d->reject();
                ADD_FAILURE() << "not the bulk print's dialog: " << d->objectName().toStdString();
                return;
            }
            h->Edit1()->setText(n.pocet);
            // Sets the text of the editable box instead of choosing an item, so that the empty
            // extension can be given as well.
            h->ButKonc()->setEditText(n.koncovka);
            h->CheckPlTabulku()->setChecked(n.plochovku);
            h->CheckHospKnihu()->setChecked(n.knihu);
            h->CheckProtokol()->setChecked(n.protokol);
            h->CheckUzaviratAzPo()->setChecked(n.zaviratAzPo);
            h->CheckVcetneParcel()->setChecked(n.parcely);
            (n.ano ? h->ButANO() : h->ButNE())->click();
        });
    }
    // The messages of the commands: loading an owner of the sample unit also
    // reports faults of the unit's own data ("V bezlesi ... je chybně ..."),
    // which are no business of these tests.
    QStringList Zpravy() const
    {
        // A message is dropped only if it both starts and continues as a fault of the unit's data.
        // The others stay, so comparing the whole list also catches a message nobody expected.
        QStringList z = m_ui.texts(Kind::Message);
        z.removeIf(
            [](const QString& t) { return t.startsWith(S("V bezlesi ")) && t.contains(S("je chybně")); });
        return z;
    }
    // The unit's parcel table: parcel 210/2 of the first owner, 517 of the
    // second.
    void ZapisParcely()
    {
        const QString spolecna = m_unit->adresarObecnychDatLHP();
        // An empty path would mean the current folder to QDir, and the table would be written
        // there.
        ASSERT_FALSE(spolecna.isEmpty());
        // The codes are taken from the grid's rows, so the parcels belong to owners that are
        // really printed. The parcel numbers differ, which lets a test tell from the printed text
        // whose parcels a file holds.
        ZapisDbf(QDir(spolecna).filePath(S(kParcelTableName)),
            {{"MAJ_KOD", 'N', 6}, {"KATUZE_KOD", 'C', 6}, {"KATUZE_NAZ", 'C', 20}, {"LV", 'C', 6},
                {"PARCELA", 'C', 10}, {"PARCIS", 'N', 6}, {"PARPOD", 'N', 4}, {"PARCELA_PK", 'C', 10},
                {"PODLOM_PK", 'C', 4}, {"SUBJEKT", 'C', 20}, {"PODIL_CITA", 'C', 4}, {"PODIL_JMEN", 'C', 4}},
            {{Kod(0), "600001", "Horni Ves", "12", "210/2", "210", "2", "", "", "Novak Jan", "1", "2"},
                {Kod(1), "600001", "Horni Ves", "40", "517", "517", "0", "", "", "Cizi", "1", "1"}});
    }
    QString Kod(int radek) const
    {
        // Trimmed as SouborSeparatu trims it, so the result can be used in expected file names.
        // The row must have an owner; a null one is dereferenced here.
        return m_karta.radky[size_t(radek)]->Text(Tmajetky::kMAJ_KOD_C).trimmed();
    }
    QStringList Soubory(const QString& adresar) const
    {
        // Hidden files are listed too, so a leftover whose name begins with a dot would show. The
        // names come sorted, so the expected lists are sorted before they are compared.
        QStringList s = QDir(adresar).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        return s;
    }
    // The files an owner's extract of the three parts gives.
    QStringList CastiMajitele(int radek) const
    {
        return {Kod(radek) + S("Hosp.PDF"), Kod(radek) + S("Ploch.PDF"), Kod(radek) + S("Prot.PDF")};
    }
    QMap<QString, QByteArray> Nastaveni() const
    {
        // Taken before and after a command, the two maps differ if a file was added, removed or
        // changed in either folder.
        QMap<QString, QByteArray> h = TreeHashes(Path(S("root")));
        h.insert(TreeHashes(Path(S("writable"))));
        return h;
    }
    // Every file of the folder is a whole PDF file.
    void OcekavejCelePdf(const QString& adresar)
    {
        // An empty folder passes without a single check, so the tests also compare the list of
        // files.
        for (const QString& f : Soubory(adresar)) {
            SCOPED_TRACE(f.toStdString());
            EXPECT_TRUE(f.endsWith(S(".PDF"))) << "not a file of an extract";
            // A file that can't be read as PDF gives no page count; the text then converts to 0
            // and the check fails.
            EXPECT_GE(canvastest::PdfInfoField(QDir(adresar).filePath(f), S("Pages")).toInt(), 1);
        }
    }

    std::unique_ptr<TLesniCelek> m_unit;
    TFalesnaKarta m_karta;
    // Keeps a reference to m_karta, which is why it is declared after it.
    TSeparatyMajitelu m_prikazy {m_karta};
    QTemporaryDir m_out;
    QTimer m_hlidac;
    std::deque<std::function<void(QDialog*)>> m_dialogy;
    // Becomes null when the dialog is deleted. A plain pointer could take a new dialog at the same
    // address for the one already answered, and that dialog would never get its answer.
    QPointer<QDialog> m_posledni;
    // Nothing in TearDown looks at this count; a test that cares has to check it itself.
    int m_necekane = 0;
};

TEST_F(OwnerExtracts, BulkPrintIntoFilesNamesThePartsByOwnerAndChangesNoData)
{
    SKIP_WITHOUT_POPPLER();
    // Taken after SetUp has opened the unit, so whatever opening writes isn't blamed on the
    // printing.
    const auto pred = Nastaveni();
    const QString d = m_out.filePath(S("vypis"));
    ASSERT_TRUE(QDir().mkpath(d));
    const int n = m_karta.PocetRadku();
    OdpovezHromadnemu({});
    m_ui.queueInput(d);
    m_prikazy.ButHromTiskClick();

    EXPECT_EQ(m_necekane, 0);
    // An empty queue proves that the dialog did open; a command that returned early would leave
    // its answer behind.
    EXPECT_TRUE(m_dialogy.empty());
    const auto slozky = m_ui.interactions(Kind::ChooseFolder);
    ASSERT_EQ(slozky.size(), 1u);
    EXPECT_EQ(slozky[0].caption, S("Adresář do kterého se budou ukládat tiskové soubory PDF"));
    // The end says what was printed and where the files are.
    EXPECT_EQ(Zpravy(),
        QStringList {
            S("Hromadný tisk skončil: separáty %1 majitelů jsou uloženy v adresáři %2").arg(n).arg(d)});
    // Ties the function to the text spelled out above, so that the other tests can build their
    // expected message with the function.
    EXPECT_EQ(Zpravy().value(0), ZpravaHromadnehoTisku(n, S("PDF"), d));

    // Every owner from the current row to the last: three files each, named
    // by the owner's code with the part's word before the extension.
    QStringList cekane;
    for (int r = 0; r < n; ++r) cekane << CastiMajitele(r);
    // The grid's order of owners need not be the order of their file names.
    cekane.sort();
    EXPECT_EQ(Soubory(d), cekane);
    OcekavejCelePdf(d);
    for (int r = 0; r < n; ++r) {
        const QString prot = canvastest::PdfText(QDir(d).filePath(Kod(r) + S("Prot.PDF")), 1, 1);
        // The word boundary keeps a longer code from passing for a shorter one: 12 must not be
        // found in "Čís.maj.: 123".
        EXPECT_TRUE(prot.simplified().contains(QRegularExpression(S("Čís.maj.: ") + Kod(r) + S("\\b"))))
            << Kod(r).toStdString();
    }
    EXPECT_EQ(m_karta.pocty.size(), n);
    // Both places take the same number, so with three owners the last text is "3 z 3".
    EXPECT_EQ(m_karta.pocty.value(n - 1), S("%1 z %1").arg(n));
    // The grid stands on the last owner printed; the row moves never ran
    // the cell handlers, which are attached again.
    EXPECT_EQ(m_karta.radek, n - 1);
    EXPECT_EQ(m_karta.posunySObsluhou, 0);
    EXPECT_EQ(m_karta.odpojeno, 0);
    EXPECT_FALSE(GetGlobalPrinter().Printing());
    // A name left here would direct the next print into the last owner's file.
    EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
    EXPECT_FALSE(m_ui.progressActive());
    // Printing wrote nothing into the unit, its side files or the settings.
    EXPECT_EQ(Nastaveni(), pred);
}

TEST_F(OwnerExtracts, CountAndStopLimitTheOwnersPrintedAndLeaveWholeFiles)
{
    SKIP_WITHOUT_POPPLER();
    const int n = m_karta.PocetRadku();
    struct Pripad {
        const char* nazev;
        const char* pocet;
        // Counted from 0 like the grid's rows, so 1 is the second row.
        int odRadku;
        int zastavitPo;  // -1: no stop
        int vytisteno;
    };
    // The starts counted from n make the expected numbers hold for a list of any length from three
    // up: with five owners the count 99 from row 3 prints rows 3 and 4.
    const Pripad pripady[] = {
        {"two from the second row", "2", 1, -1, 2},
        {"a count past the last row stops there", "99", n - 2, -1, 2},
        {"a blank count is up to the last row", " ", n - 3, -1, 3},
        {"the user stops after the first owner", "0", 0, 1, 1},
        {"the user stops after two owners", "0", 1, 2, 2},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        // A folder for each case, named after it, so files of one case can't be taken for those of
        // another.
        const QString d
            = m_out.filePath(QString::fromLatin1(p.nazev).replace(QLatin1Char(' '), QLatin1Char('_')));
        ASSERT_TRUE(QDir().mkpath(d));
        m_ui.clear();
        m_ui.setCancelAfterPositions(p.zastavitPo);
        m_karta.radek = p.odRadku;
        m_karta.pocty.clear();
        // Only the area tables: which owners are printed does not depend on
        // the parts.
        TNastaveniHromadne nastaveni;
        nastaveni.pocet = S(p.pocet);
        nastaveni.knihu = false;
        nastaveni.protokol = false;
        OdpovezHromadnemu(nastaveni);
        m_ui.queueInput(d);
        m_prikazy.ButHromTiskClick();

        QStringList cekane;
        for (int r = p.odRadku; r < p.odRadku + p.vytisteno; ++r) cekane << Kod(r) + S("Ploch.PDF");
        cekane.sort();
        EXPECT_EQ(Soubory(d), cekane);
        OcekavejCelePdf(d);
        // The grid stays on the last owner printed: two owners from row 1 are rows 1 and 2, and
        // the row is 2. After a stop it doesn't move on to the owner that was left out.
        EXPECT_EQ(m_karta.radek, p.odRadku + p.vytisteno - 1);
        EXPECT_EQ(m_karta.pocty.size(), p.vytisteno);
        EXPECT_FALSE(GetGlobalPrinter().Printing());
        EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
        EXPECT_FALSE(m_ui.progressActive());
        EXPECT_EQ(m_karta.odpojeno, 0);
    }
    m_ui.setCancelAfterPositions(-1);
    EXPECT_EQ(m_necekane, 0);
}

TEST_F(OwnerExtracts, NothingIsPrintedWithoutAnAnswerAFolderOrAWholeCount)
{
    struct Pripad {
        const char* nazev;
        const char* pocet;
        bool ano;
        // None stands for a chooser closed without a choice, a text for what the chooser gives
        // back, even if it is no folder.
        std::optional<QString> slozka;  // the folder chooser's answer
        bool ptaSeNaSlozku;
        const char* zprava;  // part of the message; none
    };
    // The cases also fix the order of the checks: a count that isn't whole is refused before the
    // folder is asked for, a bad folder after it.
    const Pripad pripady[] = {
        {"NE pressed", "0", false, std::nullopt, false, nullptr},
        {"the folder chooser left", "0", true, std::nullopt, true, "Nebyl vybrán adresář"},
        {"the chooser's no-choice text", "0", true, S("NicSeNevybralo"), true, "Nebyl vybrán adresář"},
        {"a folder that does not exist", "0", true, S("/nonexistent/vypis"), true, "Nebyl vybrán adresář"},
        {"a decimal count", "12.5", true, std::nullopt, false, "celé číslo"},
        {"a decimal comma", "1,5", true, std::nullopt, false, "celé číslo"},
        {"a negative count", "-1", true, std::nullopt, false, "celé číslo"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.nazev);
        m_ui.clear();
        m_karta.pocty.clear();
        TNastaveniHromadne nastaveni;
        nastaveni.pocet = S(p.pocet);
        nastaveni.ano = p.ano;
        OdpovezHromadnemu(nastaveni);
        // Queued only where the chooser is expected to open; otherwise the unused answer would
        // fail the check of pendingAnswers below.
        if (p.ptaSeNaSlozku) m_ui.queueInput(p.slozka);
        m_prikazy.ButHromTiskClick();
        EXPECT_EQ(m_ui.interactions(Kind::ChooseFolder).size(), p.ptaSeNaSlozku ? 1u : 0u);
        EXPECT_EQ(m_ui.pendingAnswers(), 0);
        const QStringList zpravy = Zpravy();
        if (p.zprava) {
            EXPECT_EQ(zpravy.size(), 1) << zpravy.join(S(" | ")).toStdString();
            EXPECT_TRUE(zpravy.value(0).contains(S(p.zprava))) << zpravy.value(0).toStdString();
        } else {
            EXPECT_TRUE(zpravy.isEmpty());
        }
        EXPECT_TRUE(m_karta.pocty.isEmpty()) << "an extract was printed";
        // The refusal comes before the progress display starts, so there is nothing to end.
        EXPECT_TRUE(m_ui.interactions(Kind::ProgressStart).empty());
        EXPECT_EQ(m_karta.radek, 0);
        EXPECT_FALSE(GetGlobalPrinter().Printing());
        EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
    }
    // The chooser's text never became a folder of files.
    EXPECT_TRUE(QDir::current().entryList({S("NicSeNevybralo*")}, QDir::AllEntries).isEmpty());
    EXPECT_EQ(m_necekane, 0);
}

TEST(OwnerExtractCount, OnlyWholeNumbersAreCounts)
{
    // Leading zeros stay decimal ("012" is 12), and a sign is refused even in front of digits.
    // 99999999999 is above the largest int of 2147483647 and is held at that limit.
    const struct {
        const char* text;
        std::optional<int> pocet;
    } pripady[] = {
        {"", 0},
        {"0", 0},
        {" 7 ", 7},
        {"012", 12},
        {"99999999999", INT_MAX},
        {"12.5", std::nullopt},
        {"12,5", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"5x", std::nullopt},
        {"1 2", std::nullopt},
    };
    // The comparison covers whether there is a value as well as the value, so a count of 0 and a
    // refused text can't pass for each other.
    for (const auto& p : pripady) EXPECT_EQ(PocetSeparatu(S(p.text)), p.pocet) << p.text;
}

TEST(OwnerExtractFile, TheOwnerCodeNamesTheFileInTheFolder)
{
    EXPECT_EQ(SouborSeparatu(S("/d"), S(" 123 "), S("PDF")), S("/d/123.PDF"));
    // A slash at the end of the folder isn't doubled.
    EXPECT_EQ(SouborSeparatu(S("/d/"), S("7"), S("XPS")), S("/d/7.XPS"));
    // A code never leads out of the folder.
    EXPECT_EQ(SouborSeparatu(S("/d"), S("../x"), S("PDF")), S("/d/.._x.PDF"));
    // The backslash counts as a separator too, whatever the platform: "a\b" becomes the single
    // name "a_b".
    EXPECT_EQ(SouborSeparatu(S("/d"), S("a\\b"), S("PDF")), S("/d/a_b.PDF"));
}

TEST_F(OwnerExtracts, WithParcelsTheProtocolGoesIntoTheOwnersOwnFile)
{
    SKIP_WITHOUT_POPPLER();
    ZapisParcely();
    const QString d = m_out.filePath(S("parcely"));
    ASSERT_TRUE(QDir().mkpath(d));
    TNastaveniHromadne nastaveni;
    nastaveni.pocet = S("2");
    nastaveni.parcely = true;
    OdpovezHromadnemu(nastaveni);
    m_ui.queueInput(d);
    m_prikazy.ButHromTiskClick();

    EXPECT_EQ(Zpravy(), QStringList {ZpravaHromadnehoTisku(2, S("PDF"), d)});
    QStringList cekane;
    for (int r = 0; r < 2; ++r)
        cekane << Kod(r) + S(".PDF") << Kod(r) + S("Hosp.PDF") << Kod(r) + S("Ploch.PDF");
    // The protocol with parcels has no word before the dot, so for the code 123 the names are
    // 123.PDF, 123Hosp.PDF and 123Ploch.PDF.
    cekane.sort();
    EXPECT_EQ(Soubory(d), cekane);
    OcekavejCelePdf(d);
    // Both owners are checked: each one's own parcel must be in the file with that owner's code.
    EXPECT_TRUE(canvastest::PdfText(QDir(d).filePath(Kod(0) + S(".PDF")), 1, 9).contains(S("210/2")));
    EXPECT_TRUE(canvastest::PdfText(QDir(d).filePath(Kod(1) + S(".PDF")), 1, 9).contains(S("517")));
    EXPECT_FALSE(GetGlobalPrinter().Printing());
}

// Without an extension the extracts go to the printer, here a print dialog
// that sends every job into a PDF file of its own.
TEST_F(OwnerExtracts, OnThePrinterNoJobIsLeftOpenAndEveryProtocolWithParcelsIsPrinted)
{
    SKIP_WITHOUT_POPPLER();
    ZapisParcely();
    // Both ways of ending jobs must give the same files; only the moment at which a job is ended
    // may differ.
    for (const bool zaviratAzPo : {false, true}) {
        SCOPED_TRACE(zaviratAzPo ? "jobs ended after the last extract" : "jobs ended by the extracts");
        const QString d = m_out.filePath(zaviratAzPo ? S("az_po") : S("hned"));
        ASSERT_TRUE(QDir().mkpath(d));
        int uloh = 0;
        SetPrintDialog([&](QPrinter& tiskarna) {
            tiskarna.setOutputFormat(QPrinter::PdfFormat);
            // The number rises with each job, so the files in the folder show how many jobs there
            // were and in what order.
            tiskarna.setOutputFileName(QDir(d).filePath(S("uloha%1.PDF").arg(++uloh)));
            return true;
        });
        m_ui.clear();
        // The first pass leaves the grid on its last printed owner, so the second one has to be
        // put back to the start.
        m_karta.radek = 0;
        TNastaveniHromadne nastaveni;
        nastaveni.pocet = S("2");
        nastaveni.koncovka.clear();
        // With the other two parts off, a file can only come from a protocol, and the number of
        // files is the number of protocols.
        nastaveni.plochovku = false;
        nastaveni.knihu = false;
        nastaveni.parcely = true;
        nastaveni.zaviratAzPo = zaviratAzPo;
        OdpovezHromadnemu(nastaveni);
        m_prikazy.ButHromTiskClick();
        // The handler refers to d and uloh of this pass, so it must be taken away before they go
        // out of scope.
        SetPrintDialog({});

        EXPECT_TRUE(m_ui.interactions(Kind::ChooseFolder).empty());
        EXPECT_EQ(Zpravy(), QStringList {S("Hromadný tisk skončil: vytištěno separátů: 2.")});
        EXPECT_FALSE(GetGlobalPrinter().Printing()) << "a job was left open";
        // One job for each owner's protocol, the last owner's too.
        EXPECT_EQ(Soubory(d), (QStringList {S("uloha1.PDF"), S("uloha2.PDF")}));
        OcekavejCelePdf(d);
        EXPECT_TRUE(canvastest::PdfText(QDir(d).filePath(S("uloha1.PDF")), 1, 9).contains(S("210/2")));
        EXPECT_TRUE(canvastest::PdfText(QDir(d).filePath(S("uloha2.PDF")), 1, 9).contains(S("517")));
    }
}

// Without the unit's parcel table the print with parcels says that the
// table is missing, once, and prints nothing; so does one extract.
TEST_F(OwnerExtracts, WithoutTheParcelTableTheUserIsToldItIsMissing)
{
    const QString d = m_out.filePath(S("bez_parcel"));
    ASSERT_TRUE(QDir().mkpath(d));
    const QString chybi = MissingParcelTableText(m_unit->adresarObecnychDatLHP());
    ASSERT_TRUE(chybi.contains(S(kParcelTableName)));
    TNastaveniHromadne nastaveni;
    nastaveni.pocet = S("2");
    nastaveni.parcely = true;
    OdpovezHromadnemu(nastaveni);
    m_ui.queueInput(d);
    m_prikazy.ButHromTiskClick();
    // Told once although two owners were asked for, so the table is checked before the owners are
    // gone through and not for each of them.
    EXPECT_EQ(Zpravy(), QStringList {chybi + S(" Nic se netiskne.")});
    EXPECT_TRUE(Soubory(d).isEmpty());
    EXPECT_FALSE(GetGlobalPrinter().Printing());

    m_ui.clear();
    // A single extract asks for no file; it prints into the one named in the global printer, so
    // the test sets the name and clears it afterwards.
    GetGlobalPrinter().FileName = QDir(d).filePath(S("jeden.PDF"));
    // The area table is asked for as well and needs no parcels, yet it isn't printed either: the
    // missing table stops the whole extract.
    EXPECT_FALSE(m_prikazy.procSeparatBezFormulareVcetneParcel(true, false, true, false));
    GetGlobalPrinter().FileName.clear();
    EXPECT_EQ(Zpravy(), QStringList {chybi});
    EXPECT_TRUE(Soubory(d).isEmpty());
}

TEST_F(OwnerExtracts, AFailedOwnerIsToldAndTheBulkPrintGoesOnWithTheNext)
{
    SKIP_WITHOUT_POPPLER();
    // The second row has no owner.
    m_karta.radky.insert(m_karta.radky.begin() + 1, nullptr);
    const QString d = m_out.filePath(S("chyba"));
    ASSERT_TRUE(QDir().mkpath(d));
    TNastaveniHromadne nastaveni;
    nastaveni.pocet = S("3");
    nastaveni.knihu = false;
    nastaveni.protokol = false;
    OdpovezHromadnemu(nastaveni);
    m_ui.queueInput(d);
    m_prikazy.ButHromTiskClick();

    // The end counts the two extracts printed, not the row that failed.
    EXPECT_EQ(Zpravy(),
        (QStringList {
            S("Pozor Chyba při tisku separátu bez formuláře."), ZpravaHromadnehoTisku(2, S("PDF"), d)}));
    // The inserted row moved the owners down, so Kod(2) is the owner who was in the second row
    // before.
    const QStringList cekane = {Kod(0) + S("Ploch.PDF"), Kod(2) + S("Ploch.PDF")};
    // The owner printed before is never printed again in the empty row's
    // place.
    EXPECT_EQ(Soubory(d), cekane);
    OcekavejCelePdf(d);
    // The failed row takes its place in the count shown, while the closing message counts only the
    // two extracts printed.
    EXPECT_EQ(m_karta.pocty.value(2), S("3 z 3"));
    EXPECT_EQ(m_karta.odpojeno, 0);
}

TEST_F(OwnerExtracts, WithoutTheFormAnOwnerWithoutAnOfficeTakesThatOfItsFirstStand)
{
    Tmajetky* bez = m_karta.radky[0];
    Tmajetky* s = m_karta.radky[1];
    // Blanks instead of an empty text: an office of blanks alone must count as missing too.
    bez->SetPropertyStringByName(S("LES_URAD_nazev_C1"), S("  "));
    s->SetPropertyStringByName(S("LES_URAD_nazev_C1"), S("Úřad Hojná Voda"));
    for (int r : {0, 1}) {
        m_karta.radek = r;
        // The part's word goes in before the dot, so u0.PDF leads to the file u0Ploch.PDF.
        GetGlobalPrinter().FileName = m_out.filePath(S("u%1.PDF").arg(r));
        EXPECT_TRUE(m_prikazy.procSeparatBezFormulare(true, false, false, false));
        EXPECT_TRUE(QFile::exists(m_out.filePath(S("u%1Ploch.PDF").arg(r))));
        EXPECT_EQ(m_karta.odpojeno, 0);
    }
    // The office of the first area record of the owner's extract, whatever
    // its record is.
    TMajitel* owner = m_unit->LHC()->Majitel();
    ASSERT_NE(owner, nullptr);
    // The last extract printed was that of the second row, so the first owner is loaded again
    // before the first area record is looked up.
    m_unit->NactiJednohoMajiteleOr(bez, false);
    TElement* prvni = m_unit->LHC()->Majitel()->prvniPrvekTypu(&TLesniPlosnyPrvek::StaticClass());
    ASSERT_NE(prvni, nullptr);
    const QString urad = GetPublishedPropText(prvni, S("LES_URAD_Nazev"));
    EXPECT_FALSE(urad.trimmed().isEmpty());
    // The office found isn't just printed but also stored in the owner's record, unlike an office
    // already given, which the next line expects unchanged.
    EXPECT_EQ(bez->Text(Tmajetky::kLES_URAD_nazev_C1), urad);
    EXPECT_EQ(s->Text(Tmajetky::kLES_URAD_nazev_C1), S("Úřad Hojná Voda"));
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(S(" | ")).toStdString();
}

// The protocol printed from the extract form of an owner whose record names
// no office names the office of the owner's first land, as the bulk print
// does, without writing it into a list that may not be edited.
TEST_F(OwnerExtracts, TheFormsProtocolNamesTheOfficeOfTheOwnersFirstLand)
{
    SKIP_WITHOUT_POPPLER();
    Tmajetky* bez = m_karta.radky[0];
    bez->SetPropertyStringByName(S("LES_URAD_nazev_C1"), S("  "));
    m_unit->NactiJednohoMajiteleOr(bez, false);
    TElement* prvni = m_unit->LHC()->Majitel()->prvniPrvekTypu(&TLesniPlosnyPrvek::StaticClass());
    ASSERT_NE(prvni, nullptr);
    const QString urad = GetPublishedPropText(prvni, S("LES_URAD_Nazev")).trimmed();
    ASSERT_FALSE(urad.isEmpty());
    TFWieSep form(nullptr);
    // Makes the form behave as over a list that may not be edited; the last check of the test
    // relies on it.
    form.ukladatTextyDoPropert = false;
    form.lesniCelek = m_unit.get();
    form.Majetky = bez;
    form.fontSeparatu = S("Arial");
    form.fontTisku = S("Arial");
    form.NactiMajitele();
    GetGlobalPrinter().FileName = m_out.filePath(S("f.PDF"));
    // Asks for the protocol alone. With the printer's file f.PDF it goes into fProt.PDF.
    form.tiskJednohoSeparatu(false, false, true, false);
    GetGlobalPrinter().FileName.clear();
    const QString text = canvastest::PdfText(m_out.filePath(S("fProt.PDF")), 1, 1);
    // Both sides are simplified, because the text read back from a PDF may break or space the name
    // differently.
    EXPECT_TRUE(text.simplified().contains(urad.simplified())) << text.toStdString();
    EXPECT_TRUE(bez->Text(Tmajetky::kLES_URAD_nazev_C1).trimmed().isEmpty());
}

TEST_F(OwnerExtracts, TheFormStoresTypedTextsOnlyIntoAnEditableListAndPutsTheRowBack)
{
    for (const bool jenProCteni : {false, true}) {
        SCOPED_TRACE(jenProCteni ? "read-only" : "editable");
        Tmajetky* m = m_karta.radky[2];
        // Set anew in each pass; the text stored by the editable pass would otherwise still be
        // there in the read-only one.
        m->SetPropertyStringByName(S("CjOU_C"), S("puvodni"));
        m_karta.jenProCteni = jenProCteni;
        m_karta.radek = 2;
        m_karta.volani.clear();
        bool prezobrazovaniBehemFormulare = true;
        QString majitelFormulare;
        // Capturing by reference is fine here, since the form opens and closes inside ButSepClick
        // while these locals exist.
        m_dialogy.push_back([&](QDialog* d) {
            auto* form = dynamic_cast<TFWieSep*>(d);
            if (!form) {
                d->reject();
                ADD_FAILURE() << "not the extract form";
                return;
            }
            prezobrazovaniBehemFormulare = m_karta.prezobrazovani;
            majitelFormulare = form->EdMAJ_KOD->text();
            form->EdCjOU->setText(S("CJ-77"));
            // Closed without a confirming button, and the typed text is still stored if the list
            // is editable.
            form->reject();
        });
        m_prikazy.ButSepClick();

        EXPECT_TRUE(m_dialogy.empty());
        EXPECT_FALSE(prezobrazovaniBehemFormulare);
        EXPECT_EQ(majitelFormulare.trimmed(), Kod(2));
        EXPECT_EQ(m->Text(Tmajetky::kCjOU_C), jenProCteni ? S("puvodni") : S("CJ-77"));
        // The order matters: the row is set after ObnovMajitele, because refilling the grid may
        // lose it, and the redisplay is allowed again only once the row and the forest position
        // are back. The sequence is the same for a read-only list; only the storing of the typed
        // texts differs.
        EXPECT_EQ(m_karta.volani,
            (QStringList {S("Cekej 1"), S("DoExit"), S("OdpojJednopolozkove"), S("Prezobrazovat 0"),
                S("UlozMajetky"), S("ObnovMajitele"), S("Radek 2"), S("Hledej 1"), S("Prezobrazovat 1"),
                S("Obnov"), S("Cekej 0")}));
        EXPECT_EQ(m_karta.radek, 2);
    }
    EXPECT_EQ(m_necekane, 0);
}

TEST_F(OwnerExtracts, EveryCommandNeedsTwoOwnersAndTheTableCommandAnEditableList)
{
    const QString jediny = S("Se separáty nelze pracovat pokud je v LHC jediný vlastník.");
    const std::vector<std::pair<const char*, std::function<void()>>> prikazy = {
        {"Separát", [this] { m_prikazy.ButSepClick(); }},
        {"Hromadný tisk", [this] { m_prikazy.ButHromTiskClick(); }},
        {"Ze souboru", [this] { m_prikazy.ButZeSoubClick(); }},
    };
    // Kept aside because the loop cuts the rows down to none and to one; the second half of the
    // test needs them all again.
    const std::vector<Tmajetky*> vsichni = m_karta.radky;
    for (const size_t pocet : {size_t(0), size_t(1)}) {
        m_karta.radky.assign(vsichni.begin(), vsichni.begin() + long(pocet));
        for (const auto& [nazev, prikaz] : prikazy) {
            SCOPED_TRACE(std::string(nazev) + " with " + std::to_string(pocet));
            m_ui.clear();
            m_karta.volani.clear();
            prikaz();
            EXPECT_EQ(Zpravy(), QStringList {jediny});
            // The refusal comes before the command touches the tab: not even the pending cell edit
            // is applied.
            EXPECT_TRUE(m_karta.volani.isEmpty());
        }
    }
    EXPECT_EQ(m_necekane, 0);

    // "Ze souboru": the table and its INI asked for, the list saved and
    // shown again; nothing at all on a read-only list.
    m_karta.radky = vsichni;
    m_ui.clear();
    m_karta.volani.clear();
    // The chooser is left without a file. The list is saved and shown again all the same.
    m_ui.queueInput(std::nullopt);
    m_prikazy.ButZeSoubClick();
    EXPECT_EQ(m_ui.interactions(Kind::ChooseFile).size(), 1u);
    EXPECT_EQ(m_karta.volani, (QStringList {S("UlozMajetky"), S("ObnovMajitele"), S("Obnov")}));
    m_karta.jenProCteni = true;
    m_ui.clear();
    m_karta.volani.clear();
    m_prikazy.ButZeSoubClick();
    EXPECT_TRUE(m_ui.interactions(Kind::ChooseFile).empty());
    EXPECT_TRUE(m_karta.volani.isEmpty());
}

}  // namespace
