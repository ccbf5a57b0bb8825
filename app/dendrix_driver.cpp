#include "app/dendrix_driver.h"

#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabmap.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/labelplacer.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/window/graphicframe.h"
#include "gui/grids/combos.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- the service

TDriverUi::TDriverUi(const QStringList& answers, QTextStream& log) : m_log(log)
{
    for (const QString& line : answers) {
        const QString a = line.trimmed();
        if (a.isEmpty() || a.startsWith(QLatin1Char('#'))) continue;
        if (a.compare(QLatin1String("ano"), Qt::CaseInsensitive) == 0)
            m_answers.queueYesNo(true);
        else if (a.compare(QLatin1String("ne"), Qt::CaseInsensitive) == 0)
            m_answers.queueYesNo(false);
        else if (a.compare(QLatin1String("zrusit"), Qt::CaseInsensitive) == 0)
            m_answers.queueInput(std::nullopt);
        else if (a.startsWith(QLatin1String("vstup "), Qt::CaseInsensitive))
            m_answers.queueInput(a.mid(6));
        else
            m_log << "odpověď nerozumím: " << a << Qt::endl;
    }
}

void TDriverUi::message(const QString& text, dx::ui::MessageKind kind, const QString& caption)
{
    if (kind == dx::ui::MessageKind::Error) ++m_errors;
    const char* what = kind == dx::ui::MessageKind::Error ? "CHYBA" : "zpráva";
    m_log << what << ": " << (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) << text
          << Qt::endl;
}

bool TDriverUi::askYesNo(const QString& text, const QString& caption)
{
    const bool yes = m_answers.askYesNo(text, caption);
    m_log << "dotaz: " << text << " -> " << (yes ? "ano" : "ne") << Qt::endl;
    return yes;
}

bool TDriverUi::askAnoNe(const QString& text)
{
    const bool yes = m_answers.askAnoNe(text);
    m_log << "dotaz: " << text << " -> " << (yes ? "ano" : "ne") << Qt::endl;
    return yes;
}

bool TDriverUi::askTwoButton(const QString& text, const QString& caption)
{
    const bool yes = m_answers.askTwoButton(text, caption);
    m_log << "dotaz: " << text << " -> " << (yes ? "ano" : "ne") << Qt::endl;
    return yes;
}

dx::ui::Answer TDriverUi::askFourButton(const QString& text, bool allowCancel, const QString& caption)
{
    const dx::ui::Answer a = m_answers.askFourButton(text, allowCancel, caption);
    m_log << "dotaz: " << text << " -> " << int(a) << Qt::endl;
    return a;
}

std::optional<QString> TDriverUi::inputText(
    const QString& caption, const QString& prompt, const QString& defaultValue, bool secret)
{
    std::optional<QString> a = m_answers.inputText(caption, prompt, defaultValue, secret);
    const QString shown = !a ? QStringLiteral("(zrušeno)") : secret ? QStringLiteral("(skryto)") : *a;
    m_log << "vstup: " << prompt << " -> " << shown << Qt::endl;
    return a;
}

std::optional<QString> TDriverUi::chooseFolder(const QString& caption, const QString& startFolder)
{
    std::optional<QString> a = m_answers.chooseFolder(caption, startFolder);
    m_log << "adresář: " << caption << " -> " << a.value_or(QStringLiteral("(zrušeno)")) << Qt::endl;
    return a;
}

std::optional<QString> TDriverUi::chooseFile(
    const QString& caption, const QString& startFolder, const QString& mask)
{
    std::optional<QString> a = m_answers.chooseFile(caption, startFolder, mask);
    m_log << "soubor: " << caption << " -> " << a.value_or(QStringLiteral("(zrušeno)")) << Qt::endl;
    return a;
}

// ---------------------------------------------------------------- the steps

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The window's members by the names the window gives them.
QWidget* Member(TFVyrWie& w, const QString& name)
{
#define DX_MEMBER(m)                                                                                         \
    {                                                                                                        \
        QStringLiteral(#m), w.m                                                                              \
    }
    const std::pair<QString, QWidget*> members[] = {
        DX_MEMBER(ButZobr),
        DX_MEMBER(ButTisk),
        DX_MEMBER(ButTiskPor),
        DX_MEMBER(ButHledDal),
        DX_MEMBER(ButHledMajDal),
        DX_MEMBER(ButHledMajPredch),
        DX_MEMBER(ButKonec),
        DX_MEMBER(SpinButOdd),
        DX_MEMBER(SpinButDil),
        DX_MEMBER(SpinButPor),
        DX_MEMBER(SpinButPSK),
        DX_MEMBER(SpinButEtaz),
        DX_MEMBER(CobODD),
        DX_MEMBER(CobMunDIL),
        DX_MEMBER(CobMunPOR),
        DX_MEMBER(CobMunPSK),
        DX_MEMBER(CobMunETAZ),
        DX_MEMBER(stGrmpolozkaSeznamuCelku),
        DX_MEMBER(stGrmKategorie),
        DX_MEMBER(stGrmJinyPozemek),
        DX_MEMBER(stGrmBezlesi),
        DX_MEMBER(stGrmDrevina),
        DX_MEMBER(stGrmZalesneni),
        DX_MEMBER(stGrmtezVych),
        DX_MEMBER(stGrmTezObn),
        DX_MEMBER(stGrmMajetky),
        DX_MEMBER(stGrmOdbLH),
        DX_MEMBER(StGrmRadRozhod),
    };
#undef DX_MEMBER
    for (const auto& [n, widget] : members)
        if (n == name) return widget;
    return w.findChild<QWidget*>(name);
}

// The picture of a window; one that scrolls its content (the book's
// preview) is taken whole: its content, cut to what is drawn on it with a
// margin of the background around.
QPixmap Picture(QWidget* window)
{
    auto* scroll = window->findChild<QScrollArea*>();
    if (!scroll || !scroll->widget()) return window->grab();
    const QImage content = scroll->widget()->grab().toImage();
    if (content.isNull()) return window->grab();
    const QRgb background = content.pixel(0, 0);
    QRect drawn;
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x)
            if (content.pixel(x, y) != background) drawn |= QRect(x, y, 1, 1);
    if (drawn.isEmpty()) return window->grab();
    const int margin = 12;
    return QPixmap::fromImage(
        content.copy(drawn.adjusted(-margin, -margin, margin, margin).intersected(content.rect())));
}

// A click into a window that is not the active one makes it active first,
// as the window manager does for a person's click: keys and the focus go to
// the active window only, so that a control clicked there takes the focus
// and the one that had it is left (its edits checked). A display without a
// window manager activates nothing by itself, neither a window that a
// closed dialog leaves behind.
void Aktivuj(QWidget* widget)
{
    QWidget* okno = widget ? widget->window() : nullptr;
    if (!okno || okno->isActiveWindow()) return;
    okno->activateWindow();
    (void)QTest::qWaitForWindowActive(okno, 2000);
    Settle();
}

// A mouse click as a person's: into the active window, the focus moving
// to the clicked control when it takes focus by a click.
void KlikMysi(QWidget* widget, QPoint bod)
{
    Aktivuj(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, bod);
}

bool Click(QWidget* widget, QTextStream& log)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled()) {
        log << (widget ? "prvek není vidět nebo je zakázán" : "prvek v okně není") << Qt::endl;
        return false;
    }
    // A check box is clicked on its box, which a box wider than its text
    // does not have at its centre.
    QPoint bod = widget->rect().center();
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton volby;
        volby.initFrom(box);
        volby.text = box->text();
        const QRect klikaci = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &volby, box);
        if (klikaci.isValid()) bod = klikaci.center();
    }
    KlikMysi(widget, bod);
    Settle();
    return true;
}

// Opens the drop-down of a tool button by its arrow and clicks the item of
// that name in the menu that shows.
bool ClickMenuItem(QWidget* widget, const QString& item, QTextStream& log)
{
    auto* button = qobject_cast<QToolButton*>(widget);
    QMenu* menu = button ? button->menu() : nullptr;
    if (!menu || !button->isVisible() || !button->isEnabled()) {
        log << "tlačítko s nabídkou není vidět nebo je zakázáno" << Qt::endl;
        return false;
    }
    QAction* action = menu->findChild<QAction*>(item);
    if (!action || !action->isVisible() || !action->isEnabled()) {
        log << "položka " << item << " v nabídce není nebo je zakázána" << Qt::endl;
        return false;
    }
    // The menu runs its own loop while it is open: the click on the item
    // comes from a timer once it shows.
    bool clicked = false;
    QPointer<QTimer> poll = new QTimer(menu);
    QObject::connect(poll, &QTimer::timeout, menu, [&clicked, menu, action, poll] {
        if (!menu->isVisible()) return;
        poll->stop();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        clicked = true;
    });
    poll->start(100);
    // The arrow of a button with a drop-down lies at its right edge.
    KlikMysi(button, QPoint(button->width() - 3, button->height() / 2));
    Settle();
    delete poll.data();
    if (!clicked) log << "nabídka tlačítka " << button->objectName() << " se neotevřela" << Qt::endl;
    return clicked;
}

// Types the text as key presses. QTest maps only ASCII to key codes; any
// other character goes as a key event carrying its text, as a keyboard
// with that letter sends it.
void TypeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f) {
            QTest::keyClick(w, ch.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Clicks a cell of a table view and types the text into its editor.
bool EditCell(QAbstractItemView* view, int row, int col, const QString& text, QTextStream& log)
{
    if (!view || !view->model() || !view->isVisible()) return false;
    const QModelIndex index = view->model()->index(row, col);
    if (!index.isValid()) {
        log << "buňka " << row << "," << col << " neexistuje" << Qt::endl;
        return false;
    }
    view->scrollTo(index);
    KlikMysi(view->viewport(), view->visualRect(index).center());
    Settle();
    QTest::keyClick(view, Qt::Key_F2);
    Settle();
    // The in-place editor of the cell: the focus widget, else the editor the
    // view opened (a window that lost activation keeps no focus widget).
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor)
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
    if (!editor) {
        QWidget* focus = QApplication::focusWidget();
        log << "buňka " << row << "," << col << " nejde upravit (fokus: "
            << (focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
                           + focus->objectName()
                      : QStringLiteral("nic"))
            << ")" << Qt::endl;
        return false;
    }
    editor->selectAll();
    TypeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    return true;
}

// The map component while it is on; none else.
TKavra01* Mapa(TFVyrWie& w)
{
    TKavra01* mapa = w.KartaMapy() ? w.KartaMapy()->Kavra01() : nullptr;
    return mapa && mapa->Active() ? mapa : nullptr;
}

// The point of the map's image inside the stand group of the connected
// unit at those codes (the label point of its largest area part, which lies
// inside it), in pixels of the image; none when the map lacks the stand
// group or the point is not in the image's view.
std::optional<QPoint> BodSkupiny(TFVyrWie& w, const QStringList& kody, QTextStream& log)
{
    TKavra01* mapa = Mapa(w);
    Tgis_ForestModel* model = mapa ? mapa->ForestModel() : nullptr;
    TGraphicLinkTool* link = mapa ? mapa->Tool() : nullptr;
    TpolozkaSeznamuCelku* item = w.LesniCelek ? w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    if (!model || !link || !link->Projection() || !item) {
        log << "mapa není zapnutá nebo není připojen celek" << Qt::endl;
        return std::nullopt;
    }
    auto* skupina = dynamic_cast<Tgis_PorostniSkupina*>(model->FindPlace(
        qint32(item->LHC_KOD_nebo_P0110_KOD_SC()), kody[0].toInt(), kody[1], kody[2], kody[3]));
    TAreaElement* plocha = skupina ? dynamic_cast<TAreaElement*>(skupina->GetGeometry()) : nullptr;
    if (!plocha) {
        log << "skupina " << kody.join(u' ') << " v mapě není" << Qt::endl;
        return std::nullopt;
    }
    if (auto* vice = dynamic_cast<TMultiAreaElement*>(plocha)) {
        TAreaElement* nejvetsi = nullptr;
        for (int i = 0; i < vice->Count(); ++i)
            if (TAreaElement* cast = vice->GetAreaElement(i);
                cast && (!nejvetsi || cast->Area() > nejvetsi->Area()))
                nejvetsi = cast;
        if (!nejvetsi) return std::nullopt;
        plocha = nejvetsi;
    }
    std::vector<std::span<const TDoubleCoord>> diry;
    if (THolesEntity* d = plocha->Holes())
        for (int i = 0; i < d->Count(); ++i)
            if (auto* dira = dynamic_cast<TPolyElement*>(d->Get(i))) diry.push_back(dira->CoordsView());
    const TDoubleCoord bod = DefaultAreaLabelPoint(TAreaRings {plocha->CoordsView(), diry});
    const QPoint p(link->Projection()->GetPageX(bod.X), link->Projection()->GetPageY(bod.Y));
    QWidget* obraz = mapa->MapFrame()->ImageWidget();
    if (!obraz->rect().contains(p)) {
        log << "skupina " << kody.join(u' ') << " není ve výřezu mapy" << Qt::endl;
        return std::nullopt;
    }
    return p;
}

// A stand or stand group of a map selection in the codes of its place
// ("ODD DIL POR", a stand group's mark after them).
QString KodyJednotky(Tgis_ForestUnit* jednotka)
{
    auto* skupina = dynamic_cast<Tgis_PorostniSkupina*>(jednotka);
    auto* porost = skupina ? jednotka->GetPorost() : dynamic_cast<Tgis_Porost*>(jednotka);
    if (!porost) return QString();
    QString kody
        = QStringLiteral("%1 %2 %3")
              .arg(jednotka->GetOddeleni() ? jednotka->GetOddeleni()->Cislo : 0)
              .arg(jednotka->GetDilec() ? jednotka->GetDilec()->GetName() : QString(), porost->GetName());
    if (skupina) kody += u' ' + skupina->GetName();
    return kody;
}

void Vypis(TFVyrWie& w, QTextStream& log)
{
    log << "titulek: " << w.windowTitle() << Qt::endl;
    if (w.PageControl1 && w.PageControl1->currentIndex() >= 0)
        log << "karta: " << w.PageControl1->tabText(w.PageControl1->currentIndex()) << Qt::endl;
    if (w.PanelLHCOddDil)
        for (QLabel* label : w.PanelLHCOddDil->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                log << "hlavička: " << label->text() << Qt::endl;
    for (const char* field : {"ODD", "DIL", "POR", "PSK", "ETAZ"})
        if (TStringGridMujJednoPole* grid = w.FieldGrid(QLatin1String(field)); grid && grid->ObLesPrvek())
            log << "pole " << field << ": " << grid->StringProperty() << Qt::endl;
    if (w.LesniCelek)
        if (TpolozkaSeznamuCelku* item = w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi())
            log << "LHC: " << item->LHC_KOD_Sc << " " << item->LHC_NAZ_Sc << Qt::endl;
    // What the map tab says about a map it cannot show.
    if (w.KartaMapy() && !w.KartaMapy()->ProcBezMapy().isEmpty())
        log << "mapa nezobrazena: " << w.KartaMapy()->ProcBezMapy() << Qt::endl;
    // The map's place (unit, compartment down to stand group) and its last
    // result, while the map is on.
    TKavra01* mapa = Mapa(w);
    if (!mapa) return;
    log << "mapa: " << mapa->LHC << " " << mapa->ODDELENI << " " << mapa->DILEC << " " << mapa->POROST << " "
        << mapa->SKUPINA << " chyba " << mapa->Error << Qt::endl;
    // Where the map's image lies in the window, and the stands and stand
    // groups of the map's selections that hold any.
    QWidget* obraz = mapa->MapFrame()->ImageWidget();
    const QPoint roh = obraz->mapTo(&w, QPoint(0, 0));
    log << "obraz mapy: " << roh.x() << " " << roh.y() << " " << obraz->width() << " " << obraz->height()
        << Qt::endl;
    TEntity* vrstvy = mapa->Layers();
    for (const char* nazev : {"Select_Majitel", "Select_Dotaz", "Select_Rozhodnuti"}) {
        auto* vyber
            = vrstvy ? dynamic_cast<TEntity*>(vrstvy->FindElementName(QLatin1String(nazev))) : nullptr;
        if (!vyber || vyber->Count() == 0) continue;
        QStringList skupiny;
        for (int i = 0; i < vyber->Count(); ++i)
            if (auto* jednotka = dynamic_cast<Tgis_ForestUnit*>(vyber->Get(i));
                jednotka && !KodyJednotky(jednotka).isEmpty())
                skupiny << KodyJednotky(jednotka);
        log << "výběr " << nazev << ": " << skupiny.join(QStringLiteral(", ")) << Qt::endl;
    }
}

// What a control shows: an edit's or a list's text, a box's state, a
// label's or a button's caption; none for another kind of control.
std::optional<QString> Hodnota(QWidget* prvek)
{
    if (auto* e = qobject_cast<QLineEdit*>(prvek)) return e->text();
    if (auto* b = qobject_cast<QComboBox*>(prvek)) return b->currentText();
    if (auto* c = qobject_cast<QCheckBox*>(prvek))
        return c->isChecked() ? QStringLiteral("ano") : QStringLiteral("ne");
    if (auto* l = qobject_cast<QLabel*>(prvek)) return l->text();
    if (auto* t = qobject_cast<QAbstractButton*>(prvek)) return t->text();
    // A text of several lines on one line of the log.
    if (auto* p = qobject_cast<QPlainTextEdit*>(prvek))
        return p->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral(" | "));
    if (auto* m = qobject_cast<QTextEdit*>(prvek))
        return m->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral(" | "));
    return std::nullopt;
}

// Clicks an item of a combo box as a person would: the box opens its list,
// the item is clicked in it.
bool Volba(QComboBox* box, const QString& text, QTextStream& log)
{
    if (!box || !box->isVisible() || !box->isEnabled()) {
        log << "výběr není vidět nebo je zakázán" << Qt::endl;
        return false;
    }
    const int index = box->findText(text);
    if (index < 0) {
        log << "výběr nemá položku " << text << Qt::endl;
        return false;
    }
    // An editable box opens its list by its arrow, at its right end.
    KlikMysi(box, QPoint(box->width() - 8, box->height() / 2));
    Settle();
    QAbstractItemView* list = box->view();
    if (!list || !list->isVisible()) {
        log << "výběr neotevřel seznam" << Qt::endl;
        return false;
    }
    const QModelIndex item = list->model()->index(index, box->modelColumn(), box->rootModelIndex());
    list->scrollTo(item);
    // A list just opened takes no click as quick as a double click: a
    // person's hand needs longer anyway.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseMove(list->viewport(), list->visualRect(item).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    Settle();
    if (box->currentText() == text) return true;
    log << "výběr ukazuje " << box->currentText() << Qt::endl;
    return false;
}

// Clicks the row of a record grid whose cell in the column reads the text
// (blanks around it not counted); the row's texts to the log.
bool Radek(TStringGridMuj* grid, const QString& name, int col, const QString& text, QTextStream& log)
{
    if (!grid || !grid->isVisible()) {
        log << "tabulka " << name << " není vidět" << Qt::endl;
        return false;
    }
    for (int row = 1; row < grid->RowCount(); ++row) {
        if (grid->CellText(col, row).trimmed() != text) continue;
        const QModelIndex index = grid->model()->index(row - 1, col);
        grid->scrollTo(index);
        KlikMysi(grid->viewport(), grid->visualRect(index).center());
        Settle();
        QStringList cells;
        for (int c = 0; c < grid->ColCount(); ++c) cells << grid->CellText(c, row).trimmed();
        log << "radek " << name << ": " << cells.join(QStringLiteral(" | ")) << Qt::endl;
        if (grid->LRow() == row) return true;
        log << "řádek " << row << " nebyl vybrán" << Qt::endl;
        return false;
    }
    log << "v tabulce " << name << " není řádek s " << text << Qt::endl;
    return false;
}

// The steps gathered by "dialog" for the next modal window, and whether
// they were done there.
struct TDialogSteps {
    QStringList steps;
    QTimer* poll = nullptr;  // waits for the window while a step runs
    bool started = false;
    bool failed = false;
};

TDialogSteps& DialogSteps()
{
    static TDialogSteps d;
    return d;
}

// A control of a modal window by its name; none told in the log.
template <class T> T* Control(QWidget* dialog, const QString& name, QTextStream& log)
{
    T* c = dialog->findChild<T*>(name);
    if (!c) log << "okno " << dialog->windowTitle() << " nemá prvek " << name << Qt::endl;
    return c;
}

// The order in which windows were shown: "okno" takes the newest of a
// name.
class TShownWindows : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow()) order[w] = ++count;
        return false;
    }
    QHash<const QWidget*, quint64> order;
    quint64 count = 0;
};

TShownWindows& ShownWindows()
{
    static TShownWindows shown;
    return shown;
}

// Selects the node of a window's tree along the path of the nodes' texts
// ("World/ObjectModel/..."): each node clicked, and opened by the Right key
// when the path goes on below it. The status line of the window to the log.
bool Uzel(QWidget* okno, const QString& path, QTextStream& log)
{
    // The window's tree: the one named so, else the first (a list with
    // columns beside it is no tree).
    auto* tree = okno->findChild<QTreeWidget*>(QStringLiteral("Tree"));
    if (!tree) tree = okno->findChild<QTreeWidget*>();
    if (!tree || !tree->isVisible()) {
        log << "okno " << okno->windowTitle() << " nemá strom" << Qt::endl;
        return false;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    QTreeWidgetItem* node = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        QTreeWidgetItem* found = nullptr;
        const int count = node ? node->childCount() : tree->topLevelItemCount();
        for (int c = 0; c < count && !found; ++c) {
            QTreeWidgetItem* item = node ? node->child(c) : tree->topLevelItem(c);
            if (item->text(0) == parts[i]) found = item;
        }
        if (!found) {
            QStringList there;
            for (int c = 0; c < count; ++c) there << (node ? node->child(c) : tree->topLevelItem(c))->text(0);
            log << "strom nemá uzel " << parts.mid(0, i + 1).join(QLatin1Char('/'))
                << " (je tam: " << there.join(QStringLiteral(", ")) << ")" << Qt::endl;
            return false;
        }
        node = found;
        tree->scrollToItem(node);
        KlikMysi(tree->viewport(), tree->visualItemRect(node).center());
        Settle();
        if (i + 1 < parts.size() && !node->isExpanded()) {
            QTest::keyClick(tree, Qt::Key_Right);
            Settle();
        }
    }
    if (tree->currentItem() != node) {
        log << "uzel " << path << " nebyl vybrán" << Qt::endl;
        return false;
    }
    if (auto* status = okno->findChild<QLabel*>(QStringLiteral("StatusBar")))
        log << "uzel " << path << ": " << status->text() << Qt::endl;
    return true;
}

// A step inside a modal window; its controls found by their names.
bool DialogStep(QWidget* dialog, const QString& line, QTextStream& log)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString cmd = words.value(0);
    const QString name = words.value(1);
    const QString rest = words.mid(2).join(QLatin1Char(' '));
    if (cmd == QLatin1String("klik") && words.size() >= 2) {
        // A control by its name, else a button by its caption, else a
        // button of a tool bar by its action's name or caption.
        const QString what = words.mid(1).join(QLatin1Char(' '));
        if (auto* c = dialog->findChild<QWidget*>(what)) return Click(c, log);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && QString(b->text()).remove(QLatin1Char('&')) == what) return Click(b, log);
        for (QToolBar* bar : dialog->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == what || QString(a->text()).remove(QLatin1Char('&')) == what)
                    return Click(bar->widgetForAction(a), log);
        log << "okno " << dialog->windowTitle() << " nemá prvek " << what << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("volba") && words.size() >= 3)
        return Volba(Control<QComboBox>(dialog, name, log), rest, log);
    if (cmd == QLatin1String("uzel") && words.size() >= 2)
        return Uzel(dialog, words.mid(1).join(QLatin1Char(' ')), log);
    if (cmd == QLatin1String("stranka") && words.size() >= 2) {
        auto* pages = dialog->findChild<QTabWidget*>();
        const QString caption = words.mid(1).join(QLatin1Char(' '));
        for (int i = 0; pages && i < pages->count(); ++i)
            if (pages->tabText(i) == caption) {
                KlikMysi(pages->tabBar(), pages->tabBar()->tabRect(i).center());
                Settle();
                return pages->currentIndex() == i;
            }
        log << "okno " << dialog->windowTitle() << " nemá stránku " << caption << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("pis") && words.size() >= 2) {
        // Typed key by key where the focus is in the window (its text
        // editor when nothing there has it), and Enter.
        Aktivuj(dialog);
        QWidget* fokus = QApplication::focusWidget();
        if (!fokus || fokus->window() != dialog) {
            fokus = dialog->findChild<QPlainTextEdit*>();
            if (fokus) fokus->setFocus();
        }
        if (!fokus) {
            log << "okno " << dialog->windowTitle() << " nemá fokus" << Qt::endl;
            return false;
        }
        for (const QChar ch : line.mid(line.indexOf(QLatin1Char(' ')) + 1)) {
            TypeText(fokus, QString(ch));
            Settle();
        }
        QTest::keyClick(fokus, Qt::Key_Return);
        Settle();
        return true;
    }
    if (cmd == QLatin1String("klavesa") && words.size() == 2) {
        // A key pressed in the window, to the control that has the focus.
        const QKeySequence key = QKeySequence::fromString(words[1]);
        if (key.isEmpty()) {
            log << "klávesa " << words[1] << " neexistuje" << Qt::endl;
            return false;
        }
        Aktivuj(dialog);
        QWidget* cil = QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog
            ? QApplication::focusWidget()
            : dialog;
        QTest::keyClick(cil, key[0].key(), key[0].keyboardModifiers());
        Settle();
        return true;
    }
    if (cmd == QLatin1String("format") && words.size() >= 3) {
        // The format the text view NAME shows the first occurrence of the
        // word in, to the log: "format WORD: tucne|normalne #rrggbb".
        auto* edit = Control<QPlainTextEdit>(dialog, name, log);
        if (!edit) return false;
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            const int at = int(b.text().indexOf(rest));
            if (at < 0) continue;
            QTextCharFormat format;
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (r.start <= at && at < r.start + r.length) format = r.format;
            const QColor colour = format.hasProperty(QTextFormat::ForegroundBrush)
                ? format.foreground().color()
                : QColor(Qt::black);
            log << "format " << rest << ": "
                << (format.fontWeight() >= QFont::Bold ? QStringLiteral("tucne") : QStringLiteral("normalne"))
                << " " << colour.name() << Qt::endl;
            return true;
        }
        log << "text " << name << " nemá " << rest << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("kurzor") && words.size() == 3) {
        // A click on line N (from 1) of the text view NAME.
        auto* edit = Control<QPlainTextEdit>(dialog, name, log);
        const int line = words[2].toInt();
        if (!edit) return false;
        const QTextBlock block = edit->document()->findBlockByNumber(line - 1);
        if (!block.isValid()) {
            log << "text " << name << " nemá řádek " << line << Qt::endl;
            return false;
        }
        QTextCursor at(block);
        Aktivuj(dialog);
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->cursorRect(at).center());
        Settle();
        return edit->textCursor().blockNumber() == line - 1;
    }
    if (cmd == QLatin1String("cekej") && words.size() >= 3) {
        // Waits (up to 30 s) until the label NAME says the text.
        auto* label = Control<QLabel>(dialog, name, log);
        if (!label) return false;
        if (QTest::qWaitFor([&] { return label->text() == rest; }, 30000)) return true;
        log << "popisek " << name << " ukazuje " << label->text() << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("tabulka") && words.size() == 2) {
        // The rows of the grid NAME, each to the log: "bunky NAME: A | B".
        auto* grid = Control<QTableWidget>(dialog, name, log);
        if (!grid) return false;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            log << "bunky " << name << ": " << row.join(QStringLiteral(" | ")) << Qt::endl;
        }
        return true;
    }
    if (cmd == QLatin1String("sloupce") && words.size() == 2) {
        // The header and the rows of the list NAME, each to the log.
        auto* list = Control<QTreeWidget>(dialog, name, log);
        if (!list) return false;
        if (list->isHidden()) {
            log << "seznam " << name << " není vidět" << Qt::endl;
            return false;
        }
        QStringList header;
        for (int c = 0; c < list->columnCount(); ++c) header << list->headerItem()->text(c);
        log << "sloupce " << name << ": " << header.join(QStringLiteral(" | ")) << Qt::endl;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(r)->text(c);
            log << "radek " << name << ": " << row.join(QStringLiteral(" | ")) << Qt::endl;
        }
        return true;
    }
    if (cmd == QLatin1String("vlastnost") && words.size() >= 3) {
        // The row of the grid shown whose first cell reads the name: its
        // second cell edited.
        for (QTableWidget* grid : dialog->findChildren<QTableWidget*>()) {
            if (!grid->isVisible()) continue;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0) && grid->item(r, 0)->text() == name) {
                    if (!EditCell(grid, r, 1, rest, log)) return false;
                    // The value is set once the editor has let go of it.
                    QTest::qWait(50);
                    Settle();
                    log << "vlastnost " << name << ": "
                        << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString()) << Qt::endl;
                    return true;
                }
        }
        log << "okno " << dialog->windowTitle() << " neukazuje vlastnost " << name << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("text") && words.size() >= 2) {
        auto* edit = Control<QLineEdit>(dialog, name, log);
        if (!edit || !Click(edit, log)) return false;
        edit->selectAll();
        TypeText(edit, rest);
        Settle();
        if (edit->text() == rest) return true;
        log << "pole " << name << " ukazuje " << edit->text() << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("zaskrtnuti") && words.size() == 3) {
        auto* box = Control<QCheckBox>(dialog, name, log);
        if (!box) return false;
        const bool want = words[2] == QLatin1String("ano");
        if (box->isChecked() != want && !Click(box, log)) return false;
        return box->isChecked() == want;
    }
    if (cmd == QLatin1String("polozka") && words.size() >= 4) {
        auto* list = Control<QListWidget>(dialog, name, log);
        if (!list) return false;
        const bool want = words.last() == QLatin1String("ano");
        const QString text = words.mid(2, words.size() - 3).join(QLatin1Char(' '));
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        if (found.isEmpty()) {
            log << "seznam " << name << " nemá položku " << text << Qt::endl;
            return false;
        }
        QListWidgetItem* item = found.first();
        list->scrollToItem(item);
        // The item clicked, then its box ticked or cleared by the space bar.
        KlikMysi(list->viewport(), list->visualItemRect(item).center());
        Settle();
        if ((item->checkState() == Qt::Checked) != want) {
            QTest::keyClick(list, Qt::Key_Space);
            Settle();
        }
        log << "polozka " << name << ": " << text << " " << (item->checkState() == Qt::Checked ? "ano" : "ne")
            << Qt::endl;
        return (item->checkState() == Qt::Checked) == want;
    }
    if (cmd == QLatin1String("snimek") && words.size() >= 2) {
        Settle();
        return dialog->grab().save(words.mid(1).join(QLatin1Char(' ')), "PNG");
    }
    if (cmd == QLatin1String("hodnota") && words.size() == 2) {
        QWidget* prvek = Control<QWidget>(dialog, name, log);
        const std::optional<QString> text = Hodnota(prvek);
        if (!text) {
            if (prvek) log << "prvek " << name << " nemá hodnotu" << Qt::endl;
            return false;
        }
        log << "hodnota v okně " << name << ": " << *text << Qt::endl;
        return true;
    }
    if (cmd == QLatin1String("radek") && words.size() >= 4)
        return Radek(Control<TStringGridMuj>(dialog, name, log), name, words[2].toInt(),
            words.mid(3).join(QLatin1Char(' ')), log);
    log << "krok v okně nerozumím: " << line << Qt::endl;
    return false;
}

// A click of the map's picture at p (the right button when the step's
// fourth word is "prave"), the step's words and the map point under p to
// the log first.
bool KlikDoMapy(
    TGraphicLinkTool& link, QWidget* obraz, const QPoint& p, const QStringList& words, QTextStream& log)
{
    log << words[0] << " " << words[1] << " " << words[2] << ": "
        << QString::number(link.Projection()->GetModelX(p.x()), 'f', 6) << " "
        << QString::number(link.Projection()->GetModelY(p.y()), 'f', 6) << Qt::endl;
    QTest::mouseMove(obraz, p);
    Settle();
    Aktivuj(obraz);
    const bool prave = words.size() == 4 && words[3] == QLatin1String("prave");
    QTest::mouseClick(obraz, prave ? Qt::RightButton : Qt::LeftButton, {}, p);
    Settle();
    return true;
}

// Waits for the next modal window while a step runs and does the gathered
// steps in it; a step that fails closes the window.
void WaitForDialog(QTextStream& log)
{
    TDialogSteps& d = DialogSteps();
    d.started = false;
    d.poll = new QTimer(qApp);
    QObject::connect(d.poll, &QTimer::timeout, [&log] {
        TDialogSteps& d = DialogSteps();
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        d.poll->stop();
        d.poll->deleteLater();
        d.poll = nullptr;
        d.started = true;
        const QStringList steps = std::exchange(d.steps, {});
        log << "okno: " << dialog->windowTitle() << Qt::endl;
        QPointer<QWidget> alive(dialog);
        for (const QString& step : steps) {
            log << "krok v okně: " << step << Qt::endl;
            if (!alive) {
                log << "okno už je zavřené" << Qt::endl;
                d.failed = true;
                break;
            }
            if (!DialogStep(alive, step, log)) {
                log << "KROK SELHAL: " << step << Qt::endl;
                d.failed = true;
                break;
            }
        }
        if (alive && alive->isVisible()) alive->close();
    });
    d.poll->start(25);
}

bool Step(TFVyrWie& w, const QString& line, QTextStream& log)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString cmd = words.value(0);
    auto rest = [&](int from) { return words.mid(from).join(QLatin1Char(' ')); };

    if (cmd == QLatin1String("lhc") && words.size() == 2) {
        TStringGridMuj* grid = w.stGrmpolozkaSeznamuCelku;
        if (!grid) {
            log << "seznam LHC v okně nemá řádky" << Qt::endl;
            return false;
        }
        for (int row = 1; row < grid->RowCount(); ++row)
            if (auto* item = dynamic_cast<TpolozkaSeznamuCelku*>(grid->RowElement(row));
                item && QString::number(item->LHC_KOD_Sc) == words[1]) {
                const QModelIndex index = grid->model()->index(row - 1, 0);
                grid->scrollTo(index);
                KlikMysi(grid->viewport(), grid->visualRect(index).center());
                Settle();
                return grid->LRow() == row;
            }
        if (grid->RowCount() <= 1 && w.PolozkaSeznamuCelkuMN && !w.PolozkaSeznamuCelkuMN->Polozky().empty())
            log << "seznam LHC v okně nemá řádky" << Qt::endl;
        else
            log << "v seznamu LHC není " << words[1] << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("karta") && words.size() >= 2) {
        TPageControl* tabs = w.PageControl1;
        const QString caption = rest(1);
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption && tabs->tabBar()->isTabVisible(i)) {
                KlikMysi(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
                Settle();
                if (tabs->currentIndex() != i) log << "karta " << caption << " nebyla otevřena" << Qt::endl;
                return true;
            }
        log << "karta " << caption << " neexistuje nebo není vidět" << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("stranka") && words.size() >= 3) {
        auto* pages = w.findChild<QTabWidget*>(words[1]);
        const QString caption = rest(2);
        for (int i = 0; pages && pages->isVisible() && i < pages->count(); ++i)
            if (pages->tabText(i) == caption && pages->tabBar()->isTabVisible(i)) {
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
                Settle();
                return pages->currentIndex() == i;
            }
        log << "stránka " << caption << " v " << words[1] << " neexistuje nebo není vidět" << Qt::endl;
        return false;
    }
    if (cmd == QLatin1String("klik") && words.size() == 2) return Click(Member(w, words[1]), log);
    if (cmd == QLatin1String("nabidka") && words.size() == 3)
        return ClickMenuItem(Member(w, words[1]), words[2], log);
    if (cmd == QLatin1String("spin") && words.size() == 3) {
        auto* spin = dynamic_cast<TSpinButton*>(Member(w, words[1]));
        if (!spin) return false;
        return Click(words[2] == QLatin1String("nahoru") ? spin->UpButton() : spin->DownButton(), log);
    }
    if (cmd == QLatin1String("bunka") && words.size() >= 5)
        return EditCell(dynamic_cast<TStringGridMuj*>(Member(w, words[1])), words[2].toInt() - 1,
            words[3].toInt(), rest(4), log);
    if (cmd == QLatin1String("volba") && words.size() >= 3)
        return Volba(qobject_cast<QComboBox*>(Member(w, words[1])), rest(2), log);
    if ((cmd == QLatin1String("mapa") || cmd == QLatin1String("bod")) && words.size() == 5) {
        const std::optional<QPoint> p = BodSkupiny(w, words.mid(1), log);
        if (!p) {
            // Only told: a stand group out of view has no point to click.
            if (cmd == QLatin1String("bod")) log << "bod " << words.mid(1).join(u' ') << ": není" << Qt::endl;
            return cmd == QLatin1String("bod") && Mapa(w);
        }
        QWidget* obraz = Mapa(w)->MapFrame()->ImageWidget();
        const QPoint vOkne = obraz->mapTo(&w, *p);
        log << "bod " << words.mid(1).join(u' ') << ": " << vOkne.x() << " " << vOkne.y() << Qt::endl;
        if (cmd == QLatin1String("bod")) return true;
        // The mouse comes over the map, then clicks there.
        QTest::mouseMove(obraz, *p);
        Settle();
        KlikMysi(obraz, *p);
        Settle();
        return true;
    }
    if (cmd == QLatin1String("mys") && words.size() == 7) {
        const std::optional<QPoint> p = BodSkupiny(w, words.mid(1, 4), log);
        if (!p) return false;
        QWidget* obraz = Mapa(w)->MapFrame()->ImageWidget();
        // Only the mouse moves, so many pixels off that stand group's point.
        QTest::mouseMove(obraz, *p + QPoint(words[5].toInt(), words[6].toInt()));
        // The window system reports the move when it comes to it.
        QTest::qWait(300);
        Settle();
        return true;
    }
    if (cmd == QLatin1String("kolo") && words.size() == 6
        && (words[1] == QLatin1String("nahoru") || words[1] == QLatin1String("dolu"))) {
        const std::optional<QPoint> p = BodSkupiny(w, words.mid(2), log);
        if (!p) return false;
        QWidget* obraz = Mapa(w)->MapFrame()->ImageWidget();
        // The mouse comes over the map, then the wheel turns one notch there.
        QTest::mouseMove(obraz, *p);
        Settle();
        const QPoint global = obraz->mapToGlobal(*p);
        const int notch = words[1] == QLatin1String("nahoru") ? 120 : -120;
        QWheelEvent wheel(QPointF(*p), QPointF(global), QPoint(), QPoint(0, notch), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(obraz, &wheel);
        Settle();
        return true;
    }
    if (cmd == QLatin1String("misto") && (words.size() == 3 || words.size() == 4)) {
        TKavra01* mapa = Mapa(w);
        TGraphicLinkTool* link = mapa ? mapa->Tool() : nullptr;
        if (!link || !link->Projection()) {
            log << "mapa není zapnutá" << Qt::endl;
            return false;
        }
        QWidget* obraz = mapa->MapFrame()->ImageWidget();
        const QPoint p = obraz->rect().center() + QPoint(words[1].toInt(), words[2].toInt());
        return KlikDoMapy(*link, obraz, p, words, log);
    }
    if (cmd == QLatin1String("souradnice") && (words.size() == 3 || words.size() == 4)) {
        // A click at a point of the map given in the map's coordinates: at
        // the pixel that shows it; that pixel's own point to the log.
        TKavra01* mapa = Mapa(w);
        TGraphicLinkTool* link = mapa ? mapa->Tool() : nullptr;
        if (!link || !link->Projection()) {
            log << "mapa není zapnutá" << Qt::endl;
            return false;
        }
        QWidget* obraz = mapa->MapFrame()->ImageWidget();
        const QPoint p(link->Projection()->GetPageX(words[1].toDouble()),
            link->Projection()->GetPageY(words[2].toDouble()));
        if (!obraz->rect().contains(p)) {
            log << "souradnice " << words[1] << " " << words[2] << ": mimo výřez" << Qt::endl;
            return false;
        }
        return KlikDoMapy(*link, obraz, p, words, log);
    }
    if (cmd == QLatin1String("vrstva") && words.size() == 2) {
        TKavra01* mapa = Mapa(w);
        TEntity* vrstvy = mapa ? mapa->Layers() : nullptr;
        auto* vrstva = vrstvy ? dynamic_cast<TEntity*>(vrstvy->FindElementName(words[1])) : nullptr;
        if (!vrstva) {
            log << "vrstva " << words[1] << ": není" << Qt::endl;
            return true;
        }
        for (int i = 0; i < vrstva->Count(); ++i) {
            TElement* prvek = vrstva->Get(i);
            auto* linie = dynamic_cast<TPolyElement*>(prvek);
            TElement* tvar = prvek;
            if (auto* objekt = dynamic_cast<TGeometryElement*>(prvek)) {
                tvar = objekt->GetGeometry();
                linie = dynamic_cast<TPolyElement*>(tvar);
            }
            // An area made of lines: its outer ring as a plain area's.
            std::unique_ptr<TAreaElement> prosta;
            if (auto* zLinii = dynamic_cast<TPolyLineAreaElement*>(tvar)) {
                prosta.reset(zLinii->CreateAreaElement());
                linie = prosta.get();
            }
            if (!linie) continue;
            QStringList body;
            for (const TDoubleCoord& c : linie->CoordsView())
                body << QString::number(c.X, 'f', 6) + u' ' + QString::number(c.Y, 'f', 6);
            log << "vrstva " << words[1] << ": " << body.join(QStringLiteral(", ")) << Qt::endl;
        }
        return true;
    }
    if (cmd == QLatin1String("pole") && words.size() >= 3)
        return EditCell(w.FieldGrid(words[1]), 0, 0, rest(2), log);
    if (cmd == QLatin1String("modal") && words.size() >= 2) {
        // The next modal window a step opens is grabbed into the file once it
        // has painted, then closed by its frame as a person would.
        const QString file = rest(1);
        auto* poll = new QTimer(qApp);
        auto waited = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, file, waited, &log] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                if (++*waited > 400) {
                    log << "modal: žádné modální okno" << Qt::endl;
                    poll->deleteLater();
                }
                return;
            }
            poll->stop();
            QTest::qWait(300);
            if (!Picture(modal).save(file, "PNG")) log << "modal: snímek nelze uložit" << Qt::endl;
            modal->close();
            poll->deleteLater();
        });
        poll->start(25);
        return true;
    }
    if (cmd == QLatin1String("snimek") && words.size() >= 2) {
        Settle();
        return w.grab().save(rest(1), "PNG");
    }
    if (cmd == QLatin1String("vypis")) {
        Vypis(w, log);
        return true;
    }
    if (cmd == QLatin1String("radek") && words.size() >= 4)
        return Radek(
            dynamic_cast<TStringGridMuj*>(Member(w, words[1])), words[1], words[2].toInt(), rest(3), log);
    if (cmd == QLatin1String("dialog") && words.size() >= 2) {
        DialogSteps().steps << rest(1);
        return true;
    }
    if (cmd == QLatin1String("hodnota") && words.size() == 2) {
        const std::optional<QString> text = Hodnota(Member(w, words[1]));
        if (!text) {
            log << "prvek " << words[1] << " nemá hodnotu" << Qt::endl;
            return false;
        }
        log << "hodnota " << words[1] << ": " << *text << Qt::endl;
        return true;
    }
    if (cmd == QLatin1String("soubory") && words.size() == 3) {
        QStringList found;
        QDirIterator it(words[1], {words[2]}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
        found.sort();
        log << "soubory " << words[2] << ": " << found.join(QStringLiteral(" | ")) << Qt::endl;
        return true;
    }
    if (cmd == QLatin1String("karty")) {
        QStringList karty;
        for (int i = 0; w.PageControl1 && i < w.PageControl1->count(); ++i)
            if (w.PageControl1->tabBar()->isTabVisible(i)) karty << w.PageControl1->tabText(i);
        log << "karty: " << karty.join(QStringLiteral(" | ")) << Qt::endl;
        return true;
    }
    if (cmd == QLatin1String("pis") && words.size() >= 2) {
        // The keys go where the focus is, as a person's typing does; Enter
        // ends them.
        Aktivuj(&w);
        QWidget* fokus = QApplication::focusWidget();
        if (!fokus) {
            log << "nic nemá fokus" << Qt::endl;
            return false;
        }
        log << "fokus: " << fokus->metaObject()->className() << " " << fokus->objectName() << Qt::endl;
        const QString text = rest(1);
        for (const QChar ch : text) {
            QWidget* cil = QApplication::focusWidget();
            if (!cil) break;
            TypeText(cil, QString(ch));
            Settle();
        }
        if (QWidget* cil = QApplication::focusWidget()) QTest::keyClick(cil, Qt::Key_Return);
        Settle();
        return true;
    }
    if (cmd == QLatin1String("klavesa") && words.size() == 2) {
        // A key as a person presses it in the window: to the control that
        // has the focus.
        const QKeySequence key = QKeySequence::fromString(words[1]);
        if (key.isEmpty()) {
            log << "klávesa " << words[1] << " neexistuje" << Qt::endl;
            return false;
        }
        Aktivuj(&w);
        QWidget* cil = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QTest::keyClick(cil, key[0].key(), key[0].keyboardModifiers());
        Settle();
        return true;
    }
    if (cmd == QLatin1String("okno") && words.size() >= 3) {
        // A step in a window of its own (not modal) that is shown, by the
        // window's name; the newest of that name.
        QWidget* okno = nullptr;
        Settle();
        (void)QTest::qWaitFor(
            [&] {
                const auto& order = ShownWindows().order;
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->objectName() == words[1] && t->isVisible()
                        && (!okno || order.value(t) > order.value(okno)))
                        okno = t;
                return okno != nullptr;
            },
            3000);
        if (!okno) {
            log << "okno " << words[1] << " není vidět" << Qt::endl;
            return false;
        }
        log << "okno: " << okno->windowTitle() << Qt::endl;
        if (words[2] == QLatin1String("snimek") && words.size() >= 4) {
            Settle();
            return okno->grab().save(rest(3), "PNG");
        }
        return DialogStep(okno, rest(2), log);
    }
    if (cmd == QLatin1String("konec")) return Click(w.ButKonec, log);
    log << "krok nerozumím: " << line << Qt::endl;
    return false;
}

}  // namespace

bool RunDriverSteps(TFVyrWie& window, const QStringList& steps, QTextStream& log)
{
    // Which window of a name is the newest.
    qApp->installEventFilter(&ShownWindows());
    // Keys and clicks go where a person's would: into the active window. A
    // display without a window manager activates nothing by itself.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, 5000)) log << "okno není aktivní" << Qt::endl;
    Settle();
    for (const QString& raw : steps) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        log << "krok: " << line << Qt::endl;
        // Steps gathered for a modal window wait for it while this step runs.
        TDialogSteps& dialog = DialogSteps();
        const bool forDialog = !line.startsWith(QLatin1String("dialog ")) && !dialog.steps.isEmpty();
        if (forDialog) WaitForDialog(log);
        const bool done = Step(window, line, log);
        if (forDialog && !dialog.started) {
            delete dialog.poll;
            dialog.poll = nullptr;
            dialog.steps.clear();
            log << "krok neotevřel žádné modální okno" << Qt::endl;
            dialog.failed = true;
        }
        if (!done || std::exchange(dialog.failed, false)) {
            log << "KROK SELHAL: " << line << Qt::endl;
            return false;
        }
    }
    return true;
}
