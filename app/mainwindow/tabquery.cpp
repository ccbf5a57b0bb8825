// The query tab and the query result tab (tabquery.h).
#include "app/mainwindow/tabquery.h"

#include "app/mainwindow/mainwindow_settings.h"
#include "core/text/textutils.h"
#include "forest/flat/query.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"
#include "platform/workbook/templatebuilder.h"
#include "platform/workbook/workbook.h"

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
#include <QTableWidget>

#include <functional>
#include <memory>

namespace {

using enum TDruhPrvku;

// The query's name box is added by the tab before the buttons.
const TRadekRozlozeni kDotaz[] = {
    {Skupina, "GroupDotaz", "", "Položky dotazu", {0, 40, 1330, 510}, kVyplnuje},
    {Tlacitko, "ButVypOcen", "", "Vypočítej ocenění", {1160, 8, 160, 27}},
    {Tlacitko, "ButUlozDotaz", "", "Ulož dotaz", {196, 8, 80, 25}},
    {Tlacitko, "ButNactiDotaz", "", "Načti dotaz", {280, 8, 80, 25}},
    {Tlacitko, "ButNovDotaz", "", "Nový dotaz", {364, 8, 80, 25}},
    {Tlacitko, "ButSmazRad", "", "Smaž řádek", {448, 8, 80, 25}},
    {Tlacitko, "ButProvDotaz", "", "Proveď dotaz", {532, 8, 90, 25}},
    {Tlacitko, "ButSmazDot", "", "Smaž dotaz", {626, 8, 80, 25}},
    {Tlacitko, "ButDoTab", "", "Aplikuj a ulož dotaz", {710, 8, 130, 25}},
    {Tlacitko, "ButEdDotaz", "", "Povolit editaci", {844, 8, 100, 25}, kSkryty},
    {Editace, "EditInfo", "", "", {948, 10, 200, 22}, kJenCteni},
};

const TRadekRozlozeni kVysledekDotazu[] = {
    {Skupina, "GroupUlVysl", "", "Výsledek uložen v :", {8, 8, 900, 60}},
    {Tlacitko, "ButUlVysl", "", "Uložit", {916, 24, 80, 25}},
};

// Shows the please-wait window for the life of the guard; closed on every
// way out of a command. A guard inside another one (the window is already
// disabled by the outer one's please-wait window) leaves it to the outer.
class TCekaniKarty {
public:
    explicit TCekaniKarty(TKarta& karta) : m_kontext(karta.Kontext()), m_otevrel(karta.window()->isEnabled())
    {
        if (!m_otevrel) return;
        m_kontext.creaShowSpPracuj();
        QCoreApplication::processEvents();
    }
    ~TCekaniKarty()
    {
        if (m_otevrel) m_kontext.FSpPracujUkonci();
    }
    TCekaniKarty(const TCekaniKarty&) = delete;
    TCekaniKarty& operator=(const TCekaniKarty&) = delete;

private:
    TKontextKarty& m_kontext;
    bool m_otevrel;
};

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

// The query's result as a workbook beside its tables: the sheet "List1"
// with the fields' names in row 1 and a row per match below, numbers as
// numbers, read from the dBase result table. Written whole under a
// temporary name and renamed; false after a message when it could not be.
bool ZapisVysledekDoSesitu(const QString& slozka, const QString& jmeno)
{
    const QString cesta = QDir(slozka).filePath(jmeno + QStringLiteral(".xlsx"));
    try {
        dx::tables::TTable tabulka;
        tabulka.SetDatabaseName(slozka);
        tabulka.SetTableName(jmeno + QStringLiteral(".dbf"));
        tabulka.SetReadOnly(true);
        tabulka.Open();
        std::unique_ptr<dx::workbook::TWorkbook> kniha = dx::workbook::TWorkbook::FromBytes(
            dx::archive::ArchiveBytes(dx::workbook::BuildWorkbookParts(QString())), cesta);
        const int list = kniha->requireSheet(dx::workbook::kReportSheet);
        for (int c = 0; c < tabulka.FieldCount(); ++c)
            kniha->setText(list, 1, c + 1, tabulka.Fields(c).FieldName());
        int radek = 2;
        for (tabulka.First(); !tabulka.Eof(); tabulka.Next(), ++radek) {
            for (int c = 0; c < tabulka.FieldCount(); ++c) {
                dx::tables::TField& pole = tabulka.Fields(c);
                if (pole.IsNull()) continue;
                switch (pole.DataType()) {
                case dx::tables::TFieldType::ftSmallint:
                case dx::tables::TFieldType::ftInteger:
                case dx::tables::TFieldType::ftAutoInc:
                case dx::tables::TFieldType::ftLargeint:
                case dx::tables::TFieldType::ftFloat:
                case dx::tables::TFieldType::ftCurrency:
                case dx::tables::TFieldType::ftBCD:
                    kniha->setNumber(list, radek, c + 1, pole.AsFloat());
                    break;
                default:
                    if (const QString text = pole.AsString(); !text.isEmpty())
                        kniha->setText(list, radek, c + 1, text);
                }
            }
        }
        tabulka.Close();
        kniha->Save(cesta);
        return true;
    } catch (const std::exception&) {
        dx::ui::ui().message(
            QStringLiteral("Nepodařilo se uložení do souboru ** ") + cesta, dx::ui::MessageKind::Error);
        return false;
    }
}

// The result workbook of that name in the folder: the one this program
// writes (".xlsx"), else one of the older spreadsheet format; empty when
// there is none.
QString SesitVysledku(const QString& slozka, const QString& jmeno)
{
    for (const char* pripona : {".xlsx", ".xls"})
        if (QString s = ExistujiciSoubor(slozka, jmeno + QLatin1String(pripona)); !s.isEmpty()) return s;
    return {};
}

// The four results of the valuation, in the order of the report.
struct TCastOceneni {
    const char* jmeno;  // the stored query and its result tables
    const char* nadpis;
};
const TCastOceneni kCastiOceneni[] = {
    {"oceneni", "Ocenění porostů"},
    {"Bezlesi", "Bezlesí"},
    {"Jine_Poz", "Jiné pozemky"},
    {"PSK0", "Porostní skupiny bez označení"},
};

// The valuation report's template: the one of the writable root's
// "sestavy", else the one built beside the program; empty when none.
QString SablonaOceneni()
{
    for (const QString& cesta : {dx::paths::besideProgram(QStringLiteral("sestavy/Oceneni.xltx")),
             dx::paths::besideProgram(QStringLiteral("sestavy/Oceneni.xlt")),
             dx::workbook::ReportMacroTemplatePath(
                 dx::workbook::ReportProgramFolder(), QStringLiteral("Oceneni"))})
        if (QFileInfo::exists(cesta)) return cesta;
    return {};
}

// The builder that stands for the valuation template's macro "Start": it
// reads the result folder from the cell named "SlozkaVysledku" and writes,
// from the name "Zacatek" down, for each of the four results its title,
// its fields' names, its rows from the dBase result table and a row
// "Celkem" with the count of rows and the sums of the numeric fields; a
// result without a table gets the line "(výsledek chybí)".
void SestavOceneni(dx::workbook::TWorkbook& kniha)
{
    using dx::tables::TFieldType;
    const int list = kniha.requireSheet(dx::workbook::kReportSheet);
    int radek = 0, sloupec = 0, r = 0, c = 0;
    if (!kniha.findName(QStringLiteral("Zacatek"), radek, sloupec))
        throw dx::workbook::EWorkbookError(QStringLiteral("Šablona ocenění nemá název Zacatek."));
    QString slozka;
    if (kniha.findName(QStringLiteral("SlozkaVysledku"), r, c)) slozka = kniha.cellText(list, r, c);
    for (const TCastOceneni& cast : kCastiOceneni) {
        kniha.setText(list, radek++, sloupec, QString::fromUtf8(cast.nadpis));
        const QString soubor = ExistujiciSoubor(slozka, QLatin1String(cast.jmeno) + QStringLiteral(".dbf"));
        if (slozka.isEmpty() || soubor.isEmpty()) {
            kniha.setText(list, radek, sloupec, QStringLiteral("(výsledek chybí)"));
            radek += 2;
            continue;
        }
        dx::tables::TTable tabulka;
        tabulka.SetDatabaseName(slozka);
        tabulka.SetTableName(QFileInfo(soubor).fileName());
        tabulka.SetReadOnly(true);
        tabulka.Open();
        const int poli = tabulka.FieldCount();
        std::vector<bool> ciselne(size_t(poli), false);
        std::vector<double> soucty(size_t(poli), 0.0);
        for (int i = 0; i < poli; ++i) {
            const TFieldType typ = tabulka.Fields(i).DataType();
            ciselne[size_t(i)] = typ == TFieldType::ftSmallint || typ == TFieldType::ftInteger
                || typ == TFieldType::ftLargeint || typ == TFieldType::ftFloat
                || typ == TFieldType::ftCurrency || typ == TFieldType::ftBCD;
            kniha.setText(list, radek, sloupec + i, tabulka.Fields(i).FieldName());
        }
        ++radek;
        int pocet = 0;
        for (tabulka.First(); !tabulka.Eof(); tabulka.Next(), ++radek, ++pocet) {
            for (int i = 0; i < poli; ++i) {
                dx::tables::TField& pole = tabulka.Fields(i);
                if (pole.IsNull()) continue;
                if (ciselne[size_t(i)]) {
                    kniha.setNumber(list, radek, sloupec + i, pole.AsFloat());
                    soucty[size_t(i)] += pole.AsFloat();
                } else if (const QString text = pole.AsString().trimmed(); !text.isEmpty()) {
                    kniha.setText(list, radek, sloupec + i, text);
                }
            }
        }
        tabulka.Close();
        kniha.setText(list, radek, sloupec, QStringLiteral("Celkem"));
        kniha.setNumber(list, radek, sloupec + 1, pocet);
        // The sums from the third column on (the first two hold the label
        // and the count).
        for (int i = 2; i < poli; ++i)
            if (ciselne[size_t(i)]) kniha.setNumber(list, radek, sloupec + i, soucty[size_t(i)]);
        radek += 2;
    }
}

// The name under which the builder is registered: the macro "Start" of the
// workbook "Oceneni".
const QString kMakroOceneni = QStringLiteral("Oceneni!Start");

}  // namespace

// ---------------------------------------------------------------- the controls

TKartaVysledekDotazu::TKartaVysledekDotazu(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSVyslDot", kVysledekDotazu, parent)
{
    m_labelUlVysl = new QLabel(Najdi<QGroupBox>("GroupUlVysl"));
    m_labelUlVysl->setObjectName(QStringLiteral("LabelUlVysl"));
    m_labelUlVysl->setGeometry(8, 24, 800, 20);
    if (auto* ulozit = Najdi<QPushButton>("ButUlVysl"))
        connect(ulozit, &QPushButton::clicked, this, &TKartaVysledekDotazu::ButUlVyslClick);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("GridVysl"));
    m_grid->setGeometry(8, 76, 988, 520);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TKartaVysledekDotazu::UkazVysledek(const QString& sesit, const QString& tabulka)
{
    if (m_labelUlVysl) {
        if (sesit.isEmpty())
            m_labelUlVysl->clear();
        else
            m_labelUlVysl->setText(sesit);
    }
    if (!m_grid) return;
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    if (sesit.isEmpty() || tabulka.isEmpty() || !QFileInfo(tabulka).isFile()) return;
    dx::tables::TTable t;
    t.SetDatabaseName(QFileInfo(tabulka).absolutePath());
    t.SetTableName(QFileInfo(tabulka).fileName());
    t.SetReadOnly(true);
    t.Open();
    QStringList nadpisy;
    for (int c = 0; c < t.FieldCount(); ++c) nadpisy << t.Fields(c).FieldName();
    m_grid->setColumnCount(int(nadpisy.size()));
    m_grid->setHorizontalHeaderLabels(nadpisy);
    int radek = 0;
    for (t.First(); !t.Eof(); t.Next(), ++radek) {
        m_grid->insertRow(radek);
        for (int c = 0; c < t.FieldCount(); ++c)
            if (!t.Fields(c).IsNull())
                m_grid->setItem(radek, c, new QTableWidgetItem(t.Fields(c).AsString().trimmed()));
    }
    t.Close();
    m_grid->resizeColumnsToContents();
}

bool TKartaVysledekDotazu::Opust()
{
    NastavPodleF1BookVysl();
    return true;
}

void TKartaVysledekDotazu::Vstup()
{
    if (m_dotaz) m_dotaz->kdyzNeniTakAktualizujVysledekDotazu();
}

TKartaDotaz::TKartaDotaz(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSDotaz", kDotaz, parent), m_dotaz(std::make_unique<TKolonkaDotazuMN>())
{
    dx::workbook::ExcelRegisterMacro(kMakroOceneni, SestavOceneni);
    auto* cb = new TCbDotaz(this);
    cb->setObjectName(QStringLiteral("CbDotaz"));
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->setMaxVisibleItems(40);
    cb->setGeometry(8, 8, 180, 24);
    cb->addItems({ZadnyDotaz(), NovyDotazText()});
    cb->setEditText(ZadnyDotaz());
    cb->OnDropDown = [this] { CbDotazDropDown(); };
    cb->OnExit = [this] { CbDotazExit(); };
    m_cbDotaz = cb;
    // A choice from the list (also by the keyboard) comes from the list;
    // typing renames the query.
    connect(cb, &QComboBox::activated, this, [this] {
        m_bylCbDotazDropDown = true;
        CbDotazChange();
    });
    connect(cb->lineEdit(), &QLineEdit::textEdited, this, [this] { CbDotazChange(); });

    // The name box comes first in the tab's focus order.
    if (QPushButton* ocen = Tlacitko("ButVypOcen")) QWidget::setTabOrder(ocen, cb);
    if (QPushButton* uloz = Tlacitko("ButUlozDotaz")) QWidget::setTabOrder(cb, uloz);

    const std::pair<const char*, void (TKartaDotaz::*)()> buttons[] = {
        {"ButUlozDotaz", &TKartaDotaz::ButUlozDotazClick},
        {"ButNactiDotaz", &TKartaDotaz::ButNactiDotazClick},
        {"ButNovDotaz", &TKartaDotaz::ButNovDotazClick},
        {"ButSmazRad", &TKartaDotaz::ButSmazRadClick},
        {"ButProvDotaz", &TKartaDotaz::ButProvDotazClick},
        {"ButSmazDot", &TKartaDotaz::ButSmazDotClick},
        {"ButDoTab", &TKartaDotaz::ButDoTabClick},
        {"ButEdDotaz", &TKartaDotaz::ButEdDotazClick},
        {"ButVypOcen", &TKartaDotaz::ButVypOcenClick},
    };
    for (const auto& [name, handler] : buttons)
        if (QPushButton* button = Tlacitko(name)) connect(button, &QPushButton::clicked, this, handler);
}

TKartaDotaz::~TKartaDotaz() { UvolniDotaz(); }

void TKartaDotaz::UvolniDotaz()
{
    if (TStringGridMuj* grid = Grid(); grid && m_dotaz) {
        grid->SetObLesMN(nullptr);
        grid->MnozinuDoGridu();
    }
    m_dotaz.reset();
}

void TKartaDotaz::PoZmeneKarty()
{
    if (QPushButton* ocen = Tlacitko("ButVypOcen")) ocen->setVisible(!SablonaOceneni().isEmpty());
}

QPushButton* TKartaDotaz::Tlacitko(const char* name) const { return Najdi<QPushButton>(name); }
QLineEdit* TKartaDotaz::EditInfo() const { return Najdi<QLineEdit>("EditInfo"); }
TStringGridMuj* TKartaDotaz::Grid() const { return Najdi<TStringGridMuj>("StGrmKolonkaDotazu"); }
QLabel* TKartaDotaz::LabelUlVysl() const { return m_vysledek ? m_vysledek->LabelUlVysl() : nullptr; }

void TKartaDotaz::stGrmKolonkaDotazuPrezobraz()
{
    QPushButton* upravy = Tlacitko("ButEdDotaz");
    TStringGridMuj* grid = Grid();
    const bool pouzeCteni = !m_dotaz || m_dotaz->PouzeCteni();
    if (upravy)
        upravy->setText(pouzeCteni ? QStringLiteral("Editaci povolit") : QStringLiteral("Editaci zakázat"));
    const bool radky = m_dotaz && m_dotaz->Count() > 0;
    if (grid) {
        // With rows: the selected cell shows, ranges select, cells edit;
        // without: only the lines.
        grid->SetZobrazeniGridu(radky ? vybranePole : nic);
        grid->SetEditing(radky);
        grid->setShowGrid(true);
        grid->setSelectionMode(
            radky ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
    }
    if (PriRadcich) PriRadcich(radky);
}

void TKartaDotaz::refreshstGrmKolonkaDotazu()
{
    TStringGridMuj* grid = Grid();
    stGrmKolonkaDotazuPrezobraz();
    if (!grid) return;
    grid->SetObLesMN(m_dotaz.get());
    grid->MnozinuDoGridu();
    grid->viewport()->update();
}

void TKartaDotaz::naplnCbDotaz()
{
    if (!m_cbDotaz) return;
    const QString text = m_cbDotaz->currentText();
    QStringList polozky {ZadnyDotaz()};
    const QStringList soubory
        = QDir(SlozkaDotazu())
              .entryList({QStringLiteral("*.kvr")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& soubor : soubory) polozky << QFileInfo(soubor).completeBaseName();
    polozky << NovyDotazText();
    QStringList dosud;
    for (int i = 0; i < m_cbDotaz->count(); ++i) dosud << m_cbDotaz->itemText(i);
    const QSignalBlocker blok(m_cbDotaz);
    if (dosud != polozky) {
        m_cbDotaz->clear();
        m_cbDotaz->addItems(polozky);
    }
    // The text stays what it was: a typed name is no entry of the list.
    m_cbDotaz->setEditText(text);
}

QString TKartaDotaz::SlozkaDotazu() const { return ::SlozkaDotazu(); }

QString TKartaDotaz::CbDotazNazevDalsihoDotazu()
{
    for (int n = 1;; ++n) {
        const QString nazev = QStringLiteral("Dotaz") + QString::number(n);
        if (!m_cbDotaz || m_cbDotaz->findText(nazev, Qt::MatchFixedString) < 0) return nazev;
    }
}

// ---------------------------------------------------------------- the query and its file

void TKartaDotaz::NactiDotaz(const QString& cestaAJmenoHledanehoSouboru)
{
    // The query read first: a file that cannot be read leaves the current one.
    std::unique_ptr<TKolonkaDotazuMN> novy = ::NactiDotaz(cestaAJmenoHledanehoSouboru);
    NahradDotaz(std::move(novy));
    if (m_cbDotaz) {
        const QSignalBlocker blok(m_cbDotaz);
        m_cbDotaz->setEditText(m_dotaz->Nazev());
    }
}

void TKartaDotaz::NahradDotaz(std::unique_ptr<TKolonkaDotazuMN> novy)
{
    TStringGridMuj* grid = Grid();
    assert(novy);
    // The grid lets go of the old query before it is freed; the new one is
    // as editable as the grid was.
    if (m_dotaz) novy->SetPouzeCteni(m_dotaz->PouzeCteni());
    if (grid) {
        grid->SetObLesMN(nullptr);
        grid->MnozinuDoGridu();
    }
    m_dotaz = std::move(novy);
}

void TKartaDotaz::UlozDotaz()
{
    // A query that was never named has no file to be written to.
    if (!m_dotaz || m_dotaz->OdkudPochazi().trimmed().isEmpty()) return;
    m_dotaz->Uloz(m_dotaz->OdkudPochazi());
}

void TKartaDotaz::CbDotazDropDown() { m_bylCbDotazDropDown = true; }

void TKartaDotaz::CbDotazChange()
{
    if (!m_cbDotaz || !m_dotaz) return;
    const QString text = m_cbDotaz->currentText();
    if (!m_bylCbDotazDropDown) {
        // A typed name: the query takes it, its file goes beside the old one.
        const QString stara = m_dotaz->OdkudPochazi();
        const QString slozka = stara.trimmed().isEmpty() ? SlozkaDotazu() : QFileInfo(stara).path();
        m_dotaz->SetNazev(text);
        m_dotaz->SetOdkudPochazi(QDir(slozka).filePath(text + QStringLiteral(".kvr")));
        return;
    }
    m_bylCbDotazDropDown = false;
    if (m_cbDotaz->findText(text, Qt::MatchFixedString) < 0) return;
    try {
        if (text.compare(ZadnyDotaz(), Qt::CaseInsensitive) == 0) {
            NahradDotaz(std::make_unique<TKolonkaDotazuMN>());
        } else if (text.compare(NovyDotazText(), Qt::CaseInsensitive) == 0) {
            m_dotaz->NovyDotaz();
            const QString nazev = CbDotazNazevDalsihoDotazu();
            m_cbDotaz->setEditText(nazev);
            m_dotaz->SetNazev(nazev);
            m_dotaz->SetOdkudPochazi(SouborDotazu(nazev));
        } else {
            NactiDotaz(dx::paths::resolve(SouborDotazu(text)));
        }
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
    refreshstGrmKolonkaDotazu();
}

void TKartaDotaz::CbDotazExit()
{
    m_bylCbDotazDropDown = false;
    if (!m_cbDotaz || !m_dotaz) return;
    if (m_cbDotaz->currentText().compare(NovyDotazText(), Qt::CaseInsensitive) != 0) return;
    const QString nazev = CbDotazNazevDalsihoDotazu();
    m_cbDotaz->setEditText(nazev);
    m_dotaz->SetNazev(nazev);
    m_dotaz->SetOdkudPochazi(SouborDotazu(nazev));
}

void TKartaDotaz::ButUlozDotazClick()
{
    if (!m_dotaz) return;
    try {
        const std::optional<QString> slozka
            = dx::ui::ui().chooseFolder(QStringLiteral("Uložení dotazu"), SlozkaDotazu());
        if (!Vybrano(slozka)) return;
        if (!JeJmenoSouboru(m_dotaz->Nazev())) {
            Rekni(QStringLiteral("Dotaz nemá název, pod kterým by se dal uložit."));
            return;
        }
        const QString cesta = QDir(*slozka).filePath(m_dotaz->Nazev() + QStringLiteral(".kvr"));
        // Told only once it is written.
        m_dotaz->Uloz(cesta);
        m_dotaz->SetOdkudPochazi(cesta);
        Rekni(QStringLiteral("Dotaz uložen jako ") + VUvozovkach(QDir::toNativeSeparators(cesta))
            + QLatin1Char('.'));
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TKartaDotaz::ButNactiDotazClick()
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

void TKartaDotaz::ButNovDotazClick()
{
    if (!m_dotaz) return;
    m_dotaz->NovyDotaz();
    refreshstGrmKolonkaDotazu();
}

void TKartaDotaz::ButSmazRadClick()
{
    TStringGridMuj* grid = Grid();
    if (!grid) return;
    grid->CellDoPropert();
    grid->SmazRadek();
    stGrmKolonkaDotazuPrezobraz();
}

void TKartaDotaz::ButSmazDotClick()
{
    if (!m_cbDotaz || !m_dotaz) return;
    for (const QString& vestaveny : {ZadnyDotaz(), NovyDotazText()}) {
        if (m_cbDotaz->currentText() == vestaveny) {
            Rekni(
                QStringLiteral("Dotaz s názvem ") + VUvozovkach(vestaveny) + QStringLiteral(" nelze smazat"));
            return;
        }
    }
    SmazSouboryDotazu(m_dotaz->Nazev());
    m_bylCbDotazDropDown = true;
    m_cbDotaz->setEditText(ZadnyDotaz());
    CbDotazChange();
    naplnCbDotaz();
}

void TKartaDotaz::SmazSouboryDotazu(const QString& nazev)
{
    // Only the files of this one query, each by its whole name: never a
    // pattern, never for a query without a name.
    if (!JeJmenoSouboru(nazev)) return;
    auto smaz = [](const QString& slozka, const QString& jmeno) {
        const QString soubor = ExistujiciSoubor(slozka, jmeno);
        if (!soubor.isEmpty()) QFile::remove(soubor);  // a failure is ignored
    };
    if (Celek()) {
        try {
            const QString vysledky = SlozkaVysledkuDotazu(*Celek());
            for (const char* pripona : {".DBF", ".DB", ".XLS", ".xlsx"})
                smaz(vysledky, nazev + QLatin1String(pripona));
        } catch (const std::exception&) {
            // No result folder: no results to delete.
        }
    }
    smaz(SlozkaDotazu(), nazev + QStringLiteral(".kvr"));
}

void TKartaDotaz::ButEdDotazClick()
{
    QPushButton* upravy = Tlacitko("ButEdDotaz");
    TStringGridMuj* grid = Grid();
    if (!upravy || !grid) return;
    upravy->hide();
    try {
        if (!grid->PouzeCteni()) {
            grid->DoExitPublic();
            UlozDotaz();
        }
        grid->SetPouzeCteni(!grid->PouzeCteni());
        if (!grid->PouzeCteni() && m_cbDotaz && JeJmenoSouboru(m_cbDotaz->currentText())) {
            const QString soubor
                = ExistujiciSoubor(SlozkaDotazu(), m_cbDotaz->currentText() + QStringLiteral(".kvr"));
            if (!soubor.isEmpty()) {
                NactiDotaz(soubor);
                refreshstGrmKolonkaDotazu();
            }
        }
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
    stGrmKolonkaDotazuPrezobraz();
    upravy->show();
}

// ---------------------------------------------------------------- finding the next match

void TKartaDotaz::ButProvDotazClick()
{
    if (!Celek() || !m_dotaz) return;
    TCekaniKarty cekani(*this);
    try {
        // Walking on loads other compartments: the one left keeps its edits.
        if (!SaveCompartmentIfEdited(Celek())) return;
        if (EditInfo()) EditInfo()->setText(QStringLiteral("hledám"));
        const std::optional<TNastaveniODD> shoda = HledejDalsi(*Celek(), *m_dotaz);
        if (EditInfo()) EditInfo()->clear();
        if (shoda)
            Kontext().NastavAZobrazDleNastaveni(*shoda);
        else
            Kontext().Repaint();
    } catch (const std::exception& e) {
        Kontext().Repaint();
        RekniChybu(e);
    }
}

// ---------------------------------------------------------------- the run over the unit

void TKartaDotaz::ButDoTabClick()
{
    provedDotaz(true, true, true);
    if (EditInfo() && m_dotazProveden) EditInfo()->setText(QStringLiteral("provedeno"));
}

QString TKartaDotaz::ChybaPodminek()
{
    // Row by row; a condition that does not compile is an error of its row
    // like any other.
    for (int i = 0; i < m_dotaz->Count(); ++i) {
        TKolonkaDotazu* kolonka = m_dotaz->Kolonka(i);
        if (!kolonka) continue;
        QString chyba;
        try {
            chyba = CheckKolonkaCondition(*kolonka);
        } catch (const std::exception& e) {
            chyba = ExceptionText(e);
        }
        if (chyba.isEmpty()) continue;
        m_dotaz->SetAktualniPrvek(kolonka);
        return QStringLiteral("Chyba v kolonce ") + VUvozovkach(kolonka->Kolonka()) + QStringLiteral(": ")
            + chyba;
    }
    return QString();
}

void TKartaDotaz::SetridEvidenci()
{
    if (EditInfo()) EditInfo()->setText(QStringLiteral("třídím evid dle rozd. lesa"));
    TRadekLHEvidenceMN* evidence = Celek() ? Celek()->LHC()->FRadekLHEvidenceMN() : nullptr;
    if (evidence && evidence->Count() > 0) {
        // The storeys find their rows in the book by this order.
        evidence->setridPodlePropertyString(QStringLiteral("OddDilPorPskEtMinus"), true);
        evidence->Druhtrideni = EvDlePSK;
    }
    if (EditInfo()) EditInfo()->setText(QStringLiteral("přetříděno"));
}

void TKartaDotaz::provedDotaz(bool ukladatDotaz, bool vsimatSiEvidence, bool prezobrazovat)
{
    m_dotazProveden = false;
    if (!m_dotaz) return;
    TCekaniKarty cekani(*this);
    try {
        if (vsimatSiEvidence) SetridEvidenci();
        if (ukladatDotaz) UlozDotaz();
        if (const QString chyba = ChybaPodminek(); !chyba.isEmpty()) {
            // Nothing is written; the failing row is the grid's current one.
            refreshstGrmKolonkaDotazu();
            Kontext().Repaint();
            Rekni(chyba, dx::ui::MessageKind::Warning);
            return;
        }
        DotazDoTabulek(vsimatSiEvidence, prezobrazovat);
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TKartaDotaz::DotazDoTabulek(bool vsimatSiEvidence, bool prezobrazovat)
{
    m_dotazProveden = false;
    if (!Celek() || !m_dotaz) return;
    try {
        // The run walks the whole unit: the compartment left keeps its edits.
        if (!SaveCompartmentIfEdited(Celek())) return;
        if (vsimatSiEvidence)
            if (TRadekLHEvidenceMN* evidence = Celek()->LHC()->FRadekLHEvidenceMN();
                evidence && evidence->Count() > 0)
                evidence->SetAktualniPrvek(evidence->Get(0));
        const QString jmeno = JmenoVysledku(*m_dotaz);
        if (EditInfo())
            EditInfo()->setText(QStringLiteral("Tb.TableName = ") + jmeno + QStringLiteral(".db"));
        const TQueryRunResult vysledek = ProvedDotaz(*Celek(), *m_dotaz);
        if (!vysledek.error.isEmpty()) {
            Rekni(vysledek.error, dx::ui::MessageKind::Warning);
            return;
        }
        // The tables stay the result when the workbook cannot be written
        // (the message says so); the next visit of the result tab then
        // runs the query again.
        ZapisVysledekDoSesitu(SlozkaVysledkuDotazu(*Celek()), jmeno);
        const QString znacka = ZnackaVysledku();
        UkazVysledek();
        if (EditInfo()) {
            EditInfo()->setText(QStringLiteral("labelUlVysl.caption = ") + znacka);
            EditInfo()->setText(QStringLiteral(" zapsano "));
            EditInfo()->setText(QStringLiteral("provedeno ") + VUvozovkach(m_dotaz->Nazev()));
        }
        m_dotazProveden = true;
        if (prezobrazovat) Kontext().PreZobraz();
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

// ---------------------------------------------------------------- the result tab

QString TKartaDotaz::ZnackaVysledku()
{
    if (!Celek() || !m_dotaz) return QString();
    // The workbook a run writes beside the tables.
    return QDir(SlozkaVysledkuDotazu(*Celek())).filePath(JmenoVysledku(*m_dotaz) + QStringLiteral(".xlsx"));
}

void TKartaDotaz::UkazVysledek(bool prazdny)
{
    if (!m_vysledek) return;
    if (prazdny || !Celek() || !m_dotaz) {
        m_vysledek->UkazVysledek({}, {});
        return;
    }
    const QString tabulka
        = ExistujiciSoubor(SlozkaVysledkuDotazu(*Celek()), JmenoVysledku(*m_dotaz) + QStringLiteral(".dbf"));
    m_vysledek->UkazVysledek(ZnackaVysledku(), tabulka);
}

bool TKartaDotaz::DotazJeAktualizovan()
{
    if (!Celek() || !m_dotaz) return false;
    const QString soubor = m_dotaz->OdkudPochazi();
    if (soubor.trimmed().isEmpty()) return false;
    if (!QFileInfo::exists(soubor)) m_dotaz->Uloz(soubor);
    const QDateTime cas = QFileInfo(soubor).lastModified();
    const QString slozka = SlozkaVysledkuDotazu(*Celek());
    const QString jmeno = JmenoVysledku(*m_dotaz);
    const QString sesit = SesitVysledku(slozka, jmeno);
    return VysledekNeniStarsi(slozka, jmeno + QStringLiteral(".db"), cas) && !sesit.isEmpty()
        && QFileInfo(sesit).lastModified() >= cas;
}

void TKartaDotaz::NactiVysledekNeboProvedDotaz()
{
    if (!LabelUlVysl() || !m_dotaz) return;
    try {
        if (m_dotaz->Count() == 0) {
            UkazVysledek(true);
        } else if (DotazJeAktualizovan()) {
            UkazVysledek();
        } else {
            DotazDoTabulek(true, true);
        }
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TKartaDotaz::kdyzNeniTakAktualizujVysledekDotazu()
{
    if (!LabelUlVysl()) return;
    try {
        if (LabelUlVysl()->text() != ZnackaVysledku()) NactiVysledekNeboProvedDotaz();
    } catch (const std::exception& e) {
        RekniChybu(e);
    }
}

void TKartaDotaz::ButVypOcenClick()
{
    if (!Celek()) return;
    try {
        const QString slozka = SlozkaVysledkuDotazu(*Celek());
        for (const char* sestava : {"oceneni", "Bezlesi", "Jine_Poz", "PSK0"}) {
            const QString jmeno = QLatin1String(sestava);
            if (!SesitVysledku(slozka, jmeno).isEmpty()) continue;
            if (EditInfo()) EditInfo()->setText(jmeno);
            NactiDotaz(dx::paths::besideProgram(QStringLiteral("sestavy/") + jmeno + QStringLiteral(".kvr")));
            provedDotaz(false, false, false);
        }
        Kontext().Repaint();
        // The report: the template opened as the current workbook, told
        // where the results lie, and its builder run (a failure of the
        // builder is ignored, the workbook stays as far as it got).
        using namespace dx::workbook;
        bool otevreno = false;
        const QString sablona = SablonaOceneni();
        // A template that is no workbook is told once, by the message below.
        if (!sablona.isEmpty()) {
            try {
                otevreno = TWorkbook::Open(sablona) != nullptr;
            } catch (const std::exception&) {
            }
        }
        if (otevreno) {
            if (ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
            ExcelWorkbook = {};
            ExcelOpenTemplateWorkbook(sablona, true);
            otevreno = ExcelWorkbook.book != nullptr;
        }
        if (!otevreno) {
            Rekni(QStringLiteral(
                      "Sestava Oceneni.xlt nebude vytvořena. Nepodařilo se navázat spojení sExcelem"),
                dx::ui::MessageKind::Warning);
            return;
        }
        try {
            ExcelWriteTextAtNameCell(QStringLiteral("SlozkaVysledku"), slozka);
            ExcelRunMacroInApp(kMakroOceneni);
        } catch (const std::exception&) {
            // A template of its own may leave the builder nothing to do.
        }
        // The report is kept with the unit's other reports.
        const QString sestava
            = ExcelVypoctyPath(QFileInfo(QDir::cleanPath(slozka)).path(), QStringLiteral("Oceneni"));
        try {
            ExcelSaveCurrentWorkbookAs(sestava);
            if (EditInfo()) EditInfo()->setText(sestava);
        } catch (const std::exception&) {
            Rekni(
                QStringLiteral("Nepodařilo se uložení do souboru ** ") + sestava, dx::ui::MessageKind::Error);
        }
    } catch (const std::exception& e) {
        Kontext().Repaint();
        RekniChybu(e);
    }
}
