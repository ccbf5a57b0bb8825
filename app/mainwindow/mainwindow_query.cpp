// The query tab ("Dotaz") and the query result tab ("Výsledek dotazu") of
// the main window, and moving the window's position to records given by
// their codes.
//
// The window holds one query (KolonkaDotazuMN). Its columns, files,
// evaluation and result tables belong to the query engine (forest/flat):
// this file keeps the query's name and file in step with the name combo box,
// runs the engine's search ("Proveď dotaz", "Hledej Další") and its run into
// the result tables ("Aplikuj a ulož dotaz", the result tab), and shows what
// they report.
//
// Query files live in the folder "dotazy" of the writable root, one
// "<name>.kvr" each; the result tables "<name>.db" and "<name>.dbf" in the
// folder "dotazVysl" of the connected unit's shared auxiliary folder. The
// result tab's label holds the path "<result folder>/<name>.XLS" once the
// result of that query was written or found up to date (the result marker).
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "core/text/textutils.h"
#include "forest/flat/query.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "gui/grids/recordgrid.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

QString ZadnyDotaz() { return QStringLiteral("Žádný dotaz"); }
QString NovyDotazText() { return QStringLiteral("Nový dotaz"); }

void Rekni(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Information)
{
    dx::ui::ui().message(text, kind);
}

void RekniChybu(const std::exception& e) { Rekni(ExceptionText(e), dx::ui::MessageKind::Error); }

QString VUvozovkach(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A folder or file the user chose; false when the user left without a choice.
bool Vybrano(const std::optional<QString>& volba)
{
    return volba && !volba->trimmed().isEmpty() && *volba != QLatin1String(kNothingChosen);
}

// The query names' combo box: tells the window when its list opens and when
// the focus leaves it (not for its own list taking the focus).
class TCbDotaz : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    std::function<void()> OnExit;

protected:
    void showPopup() override
    {
        if (OnDropDown) OnDropDown();
        QComboBox::showPopup();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QComboBox::focusOutEvent(event);
        if (OnExit && event->reason() != Qt::PopupFocusReason) OnExit();
    }
};

// The name the result tables of the query take (the engine's choice for a
// query without a name).
QString JmenoVysledku(TKolonkaDotazuMN& dotaz)
{
    const QString nazev = dotaz.Nazev().trimmed();
    return nazev.isEmpty() ? QStringLiteral("dotaz") : nazev;
}

// A name that can only name one file in its folder: not empty, no folder
// part, no "." or "..".
bool JeJmenoSouboru(const QString& nazev)
{
    return !nazev.trimmed().isEmpty() && !nazev.contains(QLatin1Char('/'))
        && !nazev.contains(QLatin1Char('\\')) && nazev != QLatin1String(".") && nazev != QLatin1String("..");
}

// The file of that name in the folder, whatever the letter case of its name
// on disk; empty when there is none.
QString ExistujiciSoubor(const QString& folder, const QString& fileName)
{
    const QString path = dx::paths::resolve(QDir(folder).filePath(fileName));
    return QFileInfo(path).isFile() ? path : QString();
}

// Whether the result file exists and was written no earlier than the time.
bool VysledekNeniStarsi(const QString& folder, const QString& fileName, const QDateTime& cas)
{
    const QString path = ExistujiciSoubor(folder, fileName);
    return !path.isEmpty() && QFileInfo(path).lastModified() >= cas;
}

}  // namespace

// ---------------------------------------------------------------- the controls

void TFVyrWie::VytvorOvladaniDotazu()
{
    QWidget* p = TabSDotaz;
    auto* cb = new TCbDotaz(p);
    cb->setObjectName(QStringLiteral("CbDotaz"));
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->setMaxVisibleItems(40);
    cb->setGeometry(8, 8, 180, 24);
    cb->addItems({ZadnyDotaz(), NovyDotazText()});
    cb->setEditText(ZadnyDotaz());
    cb->OnDropDown = [this] { CbDotazDropDown(); };
    cb->OnExit = [this] { CbDotazExit(); };
    CbDotaz = cb;
    // A choice from the list (also by the keyboard) comes from the list;
    // typing renames the query.
    connect(cb, &QComboBox::activated, this, [this] {
        BylCbDotazDropDown = true;
        CbDotazChange();
    });
    connect(cb->lineEdit(), &QLineEdit::textEdited, this, [this] { CbDotazChange(); });

    // The query's commands are the tab's; the name box comes first in the
    // tab's focus order.
    auto tlacitko = [p](const char* name) { return p->findChild<QPushButton*>(QLatin1String(name)); };
    ButUlozDotaz = tlacitko("ButUlozDotaz");
    ButNactiDotaz = tlacitko("ButNactiDotaz");
    ButNovDotaz = tlacitko("ButNovDotaz");
    ButSmazRad = tlacitko("ButSmazRad");
    ButProvDotaz = tlacitko("ButProvDotaz");
    ButSmazDot = tlacitko("ButSmazDot");
    ButDoTab = tlacitko("ButDoTab");
    ButEdDotaz = tlacitko("ButEdDotaz");
    EditInfo = p->findChild<QLineEdit*>(QStringLiteral("EditInfo"));
    if (ButVypOcen) QWidget::setTabOrder(ButVypOcen, cb);
    if (ButUlozDotaz) QWidget::setTabOrder(cb, ButUlozDotaz);

    auto* skupina = TabSVyslDot->findChild<QGroupBox*>(QStringLiteral("GroupUlVysl"));
    LabelUlVysl = new QLabel(skupina);
    LabelUlVysl->setObjectName(QStringLiteral("LabelUlVysl"));
    LabelUlVysl->setGeometry(8, 24, 800, 20);
    ButUlVysl = TabSVyslDot->findChild<QPushButton*>(QStringLiteral("ButUlVysl"));

    const std::pair<QPushButton*, void (TFVyrWie::*)()> buttons[] = {
        {ButUlozDotaz, &TFVyrWie::ButUlozDotazClick},
        {ButNactiDotaz, &TFVyrWie::ButNactiDotazClick},
        {ButNovDotaz, &TFVyrWie::ButNovDotazClick},
        {ButSmazRad, &TFVyrWie::ButSmazRadClick},
        {ButProvDotaz, &TFVyrWie::ButProvDotazClick},
        {ButHledDal, &TFVyrWie::ButProvDotazClick},
        {ButSmazDot, &TFVyrWie::ButSmazDotClick},
        {ButDoTab, &TFVyrWie::ButDoTabClick},
        {ButEdDotaz, &TFVyrWie::ButEdDotazClick},
        {ButUlVysl, &TFVyrWie::ButUlVyslClick},
        {ButVypOcen, &TFVyrWie::ButVypOcenClick},
    };
    for (const auto& [button, handler] : buttons)
        if (button) connect(button, &QPushButton::clicked, this, handler);
    // The window starts with an empty query: nothing to search for.
    if (ButHledDal) ButHledDal->hide();
}

void TFVyrWie::stGrmKolonkaDotazuPrezobraz()
{
    const bool pouzeCteni = !KolonkaDotazuMN || KolonkaDotazuMN->PouzeCteni();
    if (ButEdDotaz)
        ButEdDotaz->setText(
            pouzeCteni ? QStringLiteral("Editaci povolit") : QStringLiteral("Editaci zakázat"));
    const bool radky = KolonkaDotazuMN && KolonkaDotazuMN->Count() > 0;
    if (StGrmKolonkaDotazu) {
        // With rows: the selected cell shows, ranges select, cells edit;
        // without: only the lines.
        StGrmKolonkaDotazu->SetZobrazeniGridu(radky ? vybranePole : nic);
        StGrmKolonkaDotazu->SetEditing(radky);
        StGrmKolonkaDotazu->setShowGrid(true);
        StGrmKolonkaDotazu->setSelectionMode(
            radky ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
    }
    if (ButHledDal) ButHledDal->setVisible(radky);
}

void TFVyrWie::refreshstGrmKolonkaDotazu()
{
    stGrmKolonkaDotazuPrezobraz();
    if (!StGrmKolonkaDotazu) return;
    StGrmKolonkaDotazu->SetObLesMN(KolonkaDotazuMN);
    StGrmKolonkaDotazu->MnozinuDoGridu();
    StGrmKolonkaDotazu->viewport()->update();
}

void TFVyrWie::naplnCbDotaz()
{
    if (!CbDotaz) return;
    const QString text = CbDotaz->currentText();
    QStringList polozky {ZadnyDotaz()};
    const QStringList soubory
        = QDir(SlozkaDotazu())
              .entryList({QStringLiteral("*.kvr")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& soubor : soubory) polozky << QFileInfo(soubor).completeBaseName();
    polozky << NovyDotazText();
    QStringList dosud;
    for (int i = 0; i < CbDotaz->count(); ++i) dosud << CbDotaz->itemText(i);
    const QSignalBlocker blok(CbDotaz);
    if (dosud != polozky) {
        CbDotaz->clear();
        CbDotaz->addItems(polozky);
    }
    // The text stays what it was: a typed name is no entry of the list.
    CbDotaz->setEditText(text);
}

QString TFVyrWie::SlozkaDotazu() const { return ::SlozkaDotazu(); }

QString TFVyrWie::CbDotazNazevDalsihoDotazu()
{
    for (int n = 1;; ++n) {
        const QString nazev = QStringLiteral("Dotaz") + QString::number(n);
        if (!CbDotaz || CbDotaz->findText(nazev, Qt::MatchFixedString) < 0) return nazev;
    }
}

// ---------------------------------------------------------------- the query and its file

void TFVyrWie::NactiDotaz(const QString& cestaAJmenoHledanehoSouboru)
{
    // The query read first: a file that cannot be read leaves the current one.
    std::unique_ptr<TKolonkaDotazuMN> novy = ::NactiDotaz(cestaAJmenoHledanehoSouboru);
    NahradDotaz(std::move(novy));
    if (CbDotaz) {
        const QSignalBlocker blok(CbDotaz);
        CbDotaz->setEditText(KolonkaDotazuMN->Nazev());
    }
}

void TFVyrWie::NahradDotaz(std::unique_ptr<TKolonkaDotazuMN> novy)
{
    assert(novy);
    // The grid lets go of the old query before it is freed; the new one is
    // as editable as the grid was.
    if (KolonkaDotazuMN) novy->SetPouzeCteni(KolonkaDotazuMN->PouzeCteni());
    if (StGrmKolonkaDotazu) {
        StGrmKolonkaDotazu->SetObLesMN(nullptr);
        StGrmKolonkaDotazu->MnozinuDoGridu();
    }
    delete KolonkaDotazuMN;
    KolonkaDotazuMN = novy.release();
}

void TFVyrWie::UlozDotaz()
{
    // A query that was never named has no file to be written to.
    if (!KolonkaDotazuMN || KolonkaDotazuMN->OdkudPochazi().trimmed().isEmpty()) return;
    KolonkaDotazuMN->Uloz(KolonkaDotazuMN->OdkudPochazi());
}

void TFVyrWie::CbDotazDropDown() { BylCbDotazDropDown = true; }

void TFVyrWie::CbDotazChange()
{
    if (!CbDotaz || !KolonkaDotazuMN) return;
    const QString text = CbDotaz->currentText();
    if (!BylCbDotazDropDown) {
        // A typed name: the query takes it, its file goes beside the old one.
        const QString stara = KolonkaDotazuMN->OdkudPochazi();
        const QString slozka = stara.trimmed().isEmpty() ? SlozkaDotazu() : QFileInfo(stara).path();
        KolonkaDotazuMN->SetNazev(text);
        KolonkaDotazuMN->SetOdkudPochazi(QDir(slozka).filePath(text + QStringLiteral(".kvr")));
        return;
    }
    BylCbDotazDropDown = false;
    if (CbDotaz->findText(text, Qt::MatchFixedString) < 0) return;
    try {
        if (text.compare(ZadnyDotaz(), Qt::CaseInsensitive) == 0) {
            NahradDotaz(std::make_unique<TKolonkaDotazuMN>());
        } else if (text.compare(NovyDotazText(), Qt::CaseInsensitive) == 0) {
            KolonkaDotazuMN->NovyDotaz();
            const QString nazev = CbDotazNazevDalsihoDotazu();
            CbDotaz->setEditText(nazev);
            KolonkaDotazuMN->SetNazev(nazev);
            KolonkaDotazuMN->SetOdkudPochazi(SouborDotazu(nazev));
        } else {
            NactiDotaz(dx::paths::resolve(SouborDotazu(text)));
        }
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
    refreshstGrmKolonkaDotazu();
}

void TFVyrWie::CbDotazExit()
{
    BylCbDotazDropDown = false;
    if (!CbDotaz || !KolonkaDotazuMN) return;
    if (CbDotaz->currentText().compare(NovyDotazText(), Qt::CaseInsensitive) != 0) return;
    const QString nazev = CbDotazNazevDalsihoDotazu();
    CbDotaz->setEditText(nazev);
    KolonkaDotazuMN->SetNazev(nazev);
    KolonkaDotazuMN->SetOdkudPochazi(SouborDotazu(nazev));
}

void TFVyrWie::ButUlozDotazClick()
{
    if (!KolonkaDotazuMN) return;
    try {
        const std::optional<QString> slozka
            = dx::ui::ui().chooseFolder(QStringLiteral("Uložení dotazu"), SlozkaDotazu());
        if (!Vybrano(slozka)) return;
        if (!JeJmenoSouboru(KolonkaDotazuMN->Nazev())) {
            Rekni(QStringLiteral("Dotaz nemá název, pod kterým by se dal uložit."));
            return;
        }
        const QString cesta = QDir(*slozka).filePath(KolonkaDotazuMN->Nazev() + QStringLiteral(".kvr"));
        // Told only once it is written.
        KolonkaDotazuMN->Uloz(cesta);
        KolonkaDotazuMN->SetOdkudPochazi(cesta);
        Rekni(QStringLiteral("Dotaz uložen jako ") + VUvozovkach(QDir::toNativeSeparators(cesta))
            + QLatin1Char('.'));
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TFVyrWie::ButNactiDotazClick()
{
    try {
        const std::optional<QString> soubor = dx::ui::ui().chooseFile(
            QStringLiteral("Vyber dotaz "), SlozkaDotazu(), QStringLiteral("*.kvr"));
        if (!Vybrano(soubor) || !QFileInfo(*soubor).isFile()) return;
        NactiDotaz(*soubor);
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
    refreshstGrmKolonkaDotazu();
}

void TFVyrWie::ButNovDotazClick()
{
    if (!KolonkaDotazuMN) return;
    KolonkaDotazuMN->NovyDotaz();
    refreshstGrmKolonkaDotazu();
}

void TFVyrWie::ButSmazRadClick()
{
    if (!StGrmKolonkaDotazu) return;
    StGrmKolonkaDotazu->CellDoPropert();
    StGrmKolonkaDotazu->SmazRadek();
    stGrmKolonkaDotazuPrezobraz();
}

void TFVyrWie::ButSmazDotClick()
{
    if (!CbDotaz || !KolonkaDotazuMN) return;
    for (const QString& vestaveny : {ZadnyDotaz(), NovyDotazText()}) {
        if (CbDotaz->currentText() == vestaveny) {
            Rekni(
                QStringLiteral("Dotaz s názvem ") + VUvozovkach(vestaveny) + QStringLiteral(" nelze smazat"));
            return;
        }
    }
    SmazSouboryDotazu(KolonkaDotazuMN->Nazev());
    BylCbDotazDropDown = true;
    CbDotaz->setEditText(ZadnyDotaz());
    CbDotazChange();
    naplnCbDotaz();
}

void TFVyrWie::SmazSouboryDotazu(const QString& nazev)
{
    // Only the files of this one query, each by its whole name: never a
    // pattern, never for a query without a name.
    if (!JeJmenoSouboru(nazev)) return;
    auto smaz = [](const QString& slozka, const QString& jmeno) {
        const QString soubor = ExistujiciSoubor(slozka, jmeno);
        if (!soubor.isEmpty()) QFile::remove(soubor);  // a failure is ignored
    };
    if (LesniCelek) {
        try {
            const QString vysledky = SlozkaVysledkuDotazu(*LesniCelek);
            for (const char* pripona : {".DBF", ".DB", ".XLS"})
                smaz(vysledky, nazev + QLatin1String(pripona));
        } catch (const std::exception&) {
            // No result folder: no results to delete.
        }
    }
    smaz(SlozkaDotazu(), nazev + QStringLiteral(".kvr"));
}

void TFVyrWie::ButEdDotazClick()
{
    if (!ButEdDotaz || !StGrmKolonkaDotazu) return;
    ButEdDotaz->hide();
    try {
        if (!StGrmKolonkaDotazu->PouzeCteni()) {
            StGrmKolonkaDotazu->DoExitPublic();
            UlozDotaz();
        }
        StGrmKolonkaDotazu->SetPouzeCteni(!StGrmKolonkaDotazu->PouzeCteni());
        if (!StGrmKolonkaDotazu->PouzeCteni() && CbDotaz && JeJmenoSouboru(CbDotaz->currentText())) {
            const QString soubor
                = ExistujiciSoubor(SlozkaDotazu(), CbDotaz->currentText() + QStringLiteral(".kvr"));
            if (!soubor.isEmpty()) {
                NactiDotaz(soubor);
                refreshstGrmKolonkaDotazu();
            }
        }
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
    stGrmKolonkaDotazuPrezobraz();
    ButEdDotaz->show();
}

// ---------------------------------------------------------------- finding the next match

void TFVyrWie::ButProvDotazClick()
{
    if (!LesniCelek || !KolonkaDotazuMN) return;
    TCekani cekani(*this);
    try {
        // Walking on loads other compartments: the one left keeps its edits.
        if (!UlozOpousteneOddeleni()) return;
        if (EditInfo) EditInfo->setText(QStringLiteral("hledám"));
        const std::optional<TNastaveniODD> shoda = HledejDalsi(*LesniCelek, *KolonkaDotazuMN);
        if (EditInfo) EditInfo->clear();
        if (shoda)
            NastavAZobrazDleNastaveni(*shoda);
        else
            Repaint();
    } catch (const std::exception& e) {
        Repaint();
        RekniChybu(e);
    }
}

// ---------------------------------------------------------------- the run over the unit

void TFVyrWie::ButDoTabClick()
{
    provedDotaz(true, true, true);
    if (EditInfo && m_dotazProveden) EditInfo->setText(QStringLiteral("provedeno"));
}

QString TFVyrWie::ChybaPodminek()
{
    // Row by row; a condition that does not compile is an error of its row
    // like any other.
    for (int i = 0; i < KolonkaDotazuMN->Count(); ++i) {
        TKolonkaDotazu* kolonka = KolonkaDotazuMN->Kolonka(i);
        if (!kolonka) continue;
        QString chyba;
        try {
            chyba = CheckKolonkaCondition(*kolonka);
        } catch (const std::exception& e) {
            chyba = ExceptionText(e);
        }
        if (chyba.isEmpty()) continue;
        KolonkaDotazuMN->SetAktualniPrvek(kolonka);
        return QStringLiteral("Chyba v kolonce ") + VUvozovkach(kolonka->Kolonka()) + QStringLiteral(": ")
            + chyba;
    }
    return QString();
}

void TFVyrWie::SetridEvidenci()
{
    if (EditInfo) EditInfo->setText(QStringLiteral("třídím evid dle rozd. lesa"));
    TRadekLHEvidenceMN* evidence = LesniCelek ? LesniCelek->LHC()->FRadekLHEvidenceMN() : nullptr;
    if (evidence && evidence->Count() > 0) {
        // The storeys find their rows in the book by this order.
        evidence->setridPodlePropertyString(QStringLiteral("OddDilPorPskEtMinus"), true);
        evidence->Druhtrideni = EvDlePSK;
        prezobrEvidenci();
    }
    if (EditInfo) EditInfo->setText(QStringLiteral("přetříděno"));
}

void TFVyrWie::provedDotaz(bool ukladatDotaz, bool vsimatSiEvidence, bool prezobrazovat)
{
    m_dotazProveden = false;
    if (!KolonkaDotazuMN) return;
    TCekani cekani(*this);
    try {
        if (vsimatSiEvidence) SetridEvidenci();
        if (ukladatDotaz) UlozDotaz();
        if (const QString chyba = ChybaPodminek(); !chyba.isEmpty()) {
            // Nothing is written; the failing row is the grid's current one.
            refreshstGrmKolonkaDotazu();
            Repaint();
            Rekni(chyba, dx::ui::MessageKind::Warning);
            return;
        }
        DotazDoTabulek(vsimatSiEvidence, prezobrazovat);
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TFVyrWie::DotazDoTabulek(bool vsimatSiEvidence, bool prezobrazovat)
{
    m_dotazProveden = false;
    if (!LesniCelek || !KolonkaDotazuMN) return;
    try {
        // The run walks the whole unit: the compartment left keeps its edits.
        if (!UlozOpousteneOddeleni()) return;
        if (vsimatSiEvidence)
            if (TRadekLHEvidenceMN* evidence = LesniCelek->LHC()->FRadekLHEvidenceMN();
                evidence && evidence->Count() > 0)
                evidence->SetAktualniPrvek(evidence->Get(0));
        const QString jmeno = JmenoVysledku(*KolonkaDotazuMN);
        if (EditInfo) EditInfo->setText(QStringLiteral("Tb.TableName = ") + jmeno + QStringLiteral(".db"));
        const TQueryRunResult vysledek = ProvedDotaz(*LesniCelek, *KolonkaDotazuMN);
        if (!vysledek.error.isEmpty()) {
            Rekni(vysledek.error, dx::ui::MessageKind::Warning);
            return;
        }
        const QString znacka = ZnackaVysledku();
        if (LabelUlVysl) LabelUlVysl->setText(znacka);
        if (EditInfo) {
            EditInfo->setText(QStringLiteral("labelUlVysl.caption = ") + znacka);
            EditInfo->setText(QStringLiteral(" zapsano "));
            EditInfo->setText(QStringLiteral("provedeno ") + VUvozovkach(KolonkaDotazuMN->Nazev()));
        }
        m_dotazProveden = true;
        if (prezobrazovat) PreZobraz();
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

// ---------------------------------------------------------------- the result tab

QString TFVyrWie::ZnackaVysledku()
{
    if (!LesniCelek || !KolonkaDotazuMN) return QString();
    return QDir(SlozkaVysledkuDotazu(*LesniCelek))
        .filePath(JmenoVysledku(*KolonkaDotazuMN) + QStringLiteral(".XLS"));
}

bool TFVyrWie::DotazJeAktualizovan()
{
    if (!LesniCelek || !KolonkaDotazuMN) return false;
    const QString soubor = KolonkaDotazuMN->OdkudPochazi();
    if (soubor.trimmed().isEmpty()) return false;
    if (!QFileInfo::exists(soubor)) KolonkaDotazuMN->Uloz(soubor);
    const QDateTime cas = QFileInfo(soubor).lastModified();
    const QString slozka = SlozkaVysledkuDotazu(*LesniCelek);
    const QString jmeno = JmenoVysledku(*KolonkaDotazuMN);
    return VysledekNeniStarsi(slozka, jmeno + QStringLiteral(".db"), cas)
        && VysledekNeniStarsi(slozka, jmeno + QStringLiteral(".xls"), cas);
}

void TFVyrWie::NactiVysledekNeboProvedDotaz()
{
    if (!LabelUlVysl || !KolonkaDotazuMN) return;
    try {
        if (KolonkaDotazuMN->Count() == 0) {
            LabelUlVysl->clear();
        } else if (DotazJeAktualizovan()) {
            LabelUlVysl->setText(ZnackaVysledku());
        } else {
            DotazDoTabulek(true, true);
        }
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TFVyrWie::kdyzNeniTakAktualizujVysledekDotazu()
{
    if (!LabelUlVysl) return;
    try {
        if (LabelUlVysl->text() != ZnackaVysledku()) NactiVysledekNeboProvedDotaz();
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TFVyrWie::NastavPodleF1BookVysl() { }

void TFVyrWie::ButUlVyslClick() { }

void TFVyrWie::ButVypOcenClick()
{
    if (!LesniCelek) return;
    try {
        const QString slozka = SlozkaVysledkuDotazu(*LesniCelek);
        for (const char* sestava : {"oceneni", "Bezlesi", "Jine_Poz", "PSK0"}) {
            const QString jmeno = QLatin1String(sestava);
            if (!ExistujiciSoubor(slozka, jmeno + QStringLiteral(".XLS")).isEmpty()) continue;
            if (EditInfo) EditInfo->setText(jmeno);
            NactiDotaz(dx::paths::besideProgram(QStringLiteral("sestavy/") + jmeno + QStringLiteral(".kvr")));
            provedDotaz(false, false, false);
        }
        Repaint();
        // The report is built by a spreadsheet application, which this
        // program has no connection to.
        Rekni(QStringLiteral("Sestava Oceneni.xlt nebude vytvořena. Nepodařilo se navázat spojení sExcelem"),
            dx::ui::MessageKind::Warning);
    } catch (const std::exception& e) {
        Repaint();
        RekniChybu(e);
    }
}

// ---------------------------------------------------------------- positioning by codes

namespace {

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
            RekniChybu(e);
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
            RekniChybu(e);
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
