/*
 * Shows the print dialog with its preview picture and settings, and reports the user's actions as
 * messages to a print tool, which it knows only by handle. It runs either modally, where ShowModal
 * returns the user's choice, or modelessly with the settings locked. Once TheEnd is set,
 * cancelling or closing goes through CloseProgress instead of ending the dialog directly: the
 * window hides and a timer asks the tool until it reports that it is done. Dispose then deletes
 * the tool from the event loop, and the window goes with it.
 */
#include "gis/window/printdialogwindow.h"

#include "core/text/textutils.h"
#include "gis/render/interpret.h"
#include "gis/render/printtools/printtools.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a button that stays down when clicked. The object name lets other code find the button by
// name.
QToolButton* NewToggle(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    return b;
}

}  // namespace

// The preview bitmap is created first, because the label below takes its fixed size of 420 by 300
// from it and so shows the picture unscaled.
TPrnDlg::TPrnDlg(QWidget* parent) : QDialog(parent), m_bitmap(420, 300, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("PrnDlg"));
    setWindowTitle(QStringLiteral("Tiskový dialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_bitmap.fill(Qt::gray);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    Image = new QLabel(panel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(m_bitmap.size());
    Image->setPixmap(QPixmap::fromImage(m_bitmap));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Image);

    // Each button may be up on its own (a group that allows all up).
    b_FitToPage
        = NewToggle(this, "b_FitToPage", QStringLiteral("Zarovnat"), QStringLiteral("Zarovnat na stránku"));
    b_CenterPage = NewToggle(this, "b_CenterPage", QStringLiteral("Vycentrovat"),
        QStringLiteral("Vycentrovat v rámci stránky (stránek)"));
    b_CutMark = NewToggle(this, "b_CutMark", QStringLiteral("Ořez"), QStringLiteral("Značky pro ořez"));
    // Stays disabled for the dialog's whole life; EnableSettings leaves it out as well.
    b_CutMark->setEnabled(false);
    b_RasterLines = NewToggle(this, "b_RasterLines", QStringLiteral("Rastrovat"),
        QStringLiteral("Rastrovat linie prostředky Kavry "));
    // Uses clicked and not toggled, so only the user's click posts a message. Setting the state
    // through SetFitToPage and its siblings stays silent and cannot echo back to the tool.
    connect(b_FitToPage, &QToolButton::clicked, this, [this] { Post(tm_FitToPage); });
    connect(b_CenterPage, &QToolButton::clicked, this, [this] { Post(tm_CenterPage); });
    connect(b_RasterLines, &QToolButton::clicked, this, [this] { Post(tm_RasterLines); });

    ed_Scale = new QLineEdit(QStringLiteral("1"), this);
    ed_Scale->setObjectName(QStringLiteral("ed_Scale"));
    // Leaving the field is noticed in eventFilter, which checks the text and tells the tool.
    ed_Scale->installEventFilter(this);
    ed_Overlap = new QLineEdit(QStringLiteral("0"), this);
    ed_Overlap->setObjectName(QStringLiteral("ed_Overlap"));
    ed_Overlap->installEventFilter(this);

    g_Pages = new QGroupBox(this);
    g_Pages->setObjectName(QStringLiteral("g_Pages"));
    r_AllPages = new QRadioButton(QStringLiteral("Všechno"), g_Pages);
    r_AllPages->setObjectName(QStringLiteral("r_AllPages"));
    r_AllPages->setChecked(true);
    r_Pages = new QRadioButton(QStringLiteral("Pouze stránky:"), g_Pages);
    r_Pages->setObjectName(QStringLiteral("r_Pages"));
    ed_Pages = new QLineEdit(g_Pages);
    ed_Pages->setObjectName(QStringLiteral("ed_Pages"));
    ed_Pages->setEnabled(false);
    // The page list can be edited only while its radio button is on. The toggled signal also comes
    // from changes made in code, so SetOnlyPages switches the field too.
    connect(r_Pages, &QRadioButton::toggled, ed_Pages, &QLineEdit::setEnabled);
    auto* pagesLayout = new QGridLayout(g_Pages);
    pagesLayout->addWidget(r_AllPages, 0, 0, 1, 2);
    pagesLayout->addWidget(r_Pages, 1, 0);
    pagesLayout->addWidget(ed_Pages, 1, 1);

    lbStart = new QLabel(this);
    lbStart->setObjectName(QStringLiteral("lbStart"));
    lbTime = new QLabel(this);
    lbTime->setObjectName(QStringLiteral("lbTime"));

    OKBtn = new QPushButton(QStringLiteral("Tisk"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Storno"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Nápověda"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // Locks the settings before accept() ends the modal loop, so they stay as they were confirmed.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        EnableSettings(false);
        accept();
    });
    // Calls this class's own reject(), the same path that the Escape key takes.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(HelpBtn, &QPushButton::clicked, this,
        [] { dx::ui::ui().showHelp(QStringLiteral("ctx_PrintDialog")); });

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(b_FitToPage);
    buttons->addWidget(b_CenterPage);
    buttons->addWidget(b_CutMark);
    buttons->addWidget(b_RasterLines);
    buttons->addStretch();
    auto* settings = new QGridLayout();
    settings->addWidget(new QLabel(QStringLiteral("Měřítko 1 : "), this), 0, 0);
    settings->addWidget(ed_Scale, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("Přesah v mm:"), this), 1, 0);
    settings->addWidget(ed_Overlap, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("Start:"), this), 2, 0);
    settings->addWidget(lbStart, 2, 1);
    settings->addWidget(lbTime, 3, 1);
    auto* right = new QVBoxLayout();
    right->addLayout(settings);
    right->addWidget(g_Pages);
    right->addStretch();
    right->addWidget(OKBtn);
    right->addWidget(CancelBtn);
    right->addWidget(HelpBtn);
    auto* left = new QVBoxLayout();
    left->addLayout(buttons);
    left->addWidget(panel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // Only sets the interval, half a second; CloseProgress starts the timer when it has to wait
    // for the tool.
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

TPrnDlg::~TPrnDlg() { m_timer.stop(); }

// Keeps a handle instead of a pointer. Each use looks the element up again and checks the result,
// so the dialog can cope with a tool that has gone before it.
void TPrnDlg::SetTool(TTool* tool) { m_tool = ElementHandle(tool); }

// The label holds a pixmap copied from the bitmap, so anything drawn into the bitmap shows only
// after this call.
void TPrnDlg::RefreshImage() { Image->setPixmap(QPixmap::fromImage(m_bitmap)); }

QString TPrnDlg::Caption() const { return windowTitle(); }
void TPrnDlg::SetCaption(const QString& caption) { setWindowTitle(caption); }
bool TPrnDlg::FitToPage() const { return b_FitToPage->isChecked(); }
void TPrnDlg::SetFitToPage(bool down) { b_FitToPage->setChecked(down); }
bool TPrnDlg::CenterPage() const { return b_CenterPage->isChecked(); }
void TPrnDlg::SetCenterPage(bool down) { b_CenterPage->setChecked(down); }
bool TPrnDlg::RasterLines() const { return b_RasterLines->isChecked(); }
void TPrnDlg::SetRasterLines(bool down) { b_RasterLines->setChecked(down); }
QString TPrnDlg::ScaleText() const { return ed_Scale->text(); }
void TPrnDlg::SetScaleText(const QString& text) { ed_Scale->setText(text); }
QString TPrnDlg::OverlapText() const { return ed_Overlap->text(); }
void TPrnDlg::SetOverlapText(const QString& text) { ed_Overlap->setText(text); }
// Asks isHidden and not isVisible, because isVisible is also false while the dialog itself is not
// on screen.
bool TPrnDlg::PagesVisible() const { return !g_Pages->isHidden(); }
void TPrnDlg::SetPagesVisible(bool visible) { g_Pages->setVisible(visible); }
bool TPrnDlg::OnlyPages() const { return r_Pages->isChecked(); }
// Switches on one of the two buttons and lets their group switch the other off. Unchecking r_Pages
// directly would not work, since an exclusive group keeps its checked button.
void TPrnDlg::SetOnlyPages(bool only) { (only ? r_Pages : r_AllPages)->setChecked(true); }
QString TPrnDlg::PagesText() const { return ed_Pages->text(); }
void TPrnDlg::SetPagesText(const QString& text) { ed_Pages->setText(text); }
QString TPrnDlg::StartText() const { return lbStart->text(); }
void TPrnDlg::SetStartText(const QString& text) { lbStart->setText(text); }
QString TPrnDlg::TimeText() const { return lbTime->text(); }
void TPrnDlg::SetTimeText(const QString& text) { lbTime->setText(text); }

// In silent mode neither the print button nor the settings can be used, while the cancel button
// stays available.
void TPrnDlg::SetSilentMode(bool silent)
{
    m_silent = silent;
    OKBtn->setEnabled(!silent);
    EnableSettings(!silent);
}

// The condition keeps b_CutMark disabled whatever is asked: with enabled true the other widgets
// get true and b_CutMark gets false.
void TPrnDlg::EnableSettings(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             b_FitToPage, b_CenterPage, b_CutMark, b_RasterLines, ed_Scale, ed_Overlap})
        w->setEnabled(enabled && w != b_CutMark);
}

// Centres the window on the free area of the primary screen. With an area of 1920 by 1040 at the
// origin the centre is (959, 519); a window of 600 by 400 has its own centre at (299, 199), so it
// moves to (660, 320). Every result other than Accepted counts as cancel.
int TPrnDlg::ShowModal()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec() == QDialog::Accepted ? kPrintDialogOK : kPrintDialogCancel;
}

// Returns at once and leaves the window open. The settings and the print button are locked, so the
// user can only watch, cancel or ask for help.
void TPrnDlg::ShowModeless()
{
    setModal(false);
    EnableSettings(false);
    OKBtn->setEnabled(false);
    show();
}

// Does nothing when the handle no longer leads to a tool, so the handlers can post without
// checking first.
void TPrnDlg::Post(int message)
{
    if (auto* tool = dynamic_cast<TTool*>(ElementFromHandle(m_tool)))
        tool->PostMsg(message, tool, nullptr, false);
}

// Both ways of showing the dialog end up here, so each posts tm_ReView unless TheEnd is already
// set.
void TPrnDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!TheEnd) Post(tm_ReView);
}

// Checks the scale or overlap when its field loses the focus. The scale must pass as a decimal
// number, the overlap as a whole one; spaces around the text are ignored. A good text is reported
// to the tool even if it has not changed. The event still goes on to the base class, so the field
// finishes its own handling.
bool TPrnDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == ed_Scale || watched == ed_Overlap)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        const QString text = edit->text().trimmed();
        bool ok = false;
        if (edit == ed_Scale)
            ok = IsFloatText(text);
        else
            ParseWholeInt(text, ok);
        // A text the dialog cannot take keeps the focus.
        if (!ok)
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        else
            Post(edit == ed_Scale ? tm_PrintScaleChanged : tm_PrintOverlapChanged);
    }
    return QDialog::eventFilter(watched, event);
}

// F1 opens the same help as the help button. Other keys go to QDialog, which handles Enter and
// Escape.
void TPrnDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        event->accept();
        dx::ui::ui().showHelp(QStringLiteral("ctx_PrintDialog"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Cancel and Escape come here. Without TheEnd the dialog ends as usual and ShowModal reports
// cancel; with it, CloseProgress decides when the window may go. The timer is stopped first
// because CloseProgress starts it again if it is needed.
void TPrnDlg::reject()
{
    m_timer.stop();
    if (!TheEnd) {
        QDialog::reject();
        return;
    }
    CloseProgress();
}

void TPrnDlg::closeEvent(QCloseEvent* event)
{
    if (TheEnd) {
        // Keeps Qt from closing the window by itself; CloseProgress hides it or disposes of it.
        event->ignore();
        CloseProgress();
        return;
    }
    // For a visible dialog the base class calls reject(), so this way out passes through the
    // override above as well.
    QDialog::closeEvent(event);
}

// Runs twice a second after CloseProgress has hidden the window. It stops by itself when the tool
// has gone, and disposes of the tool once TimerStep returns true.
void TPrnDlg::OnTimer()
{
    auto* tool = dynamic_cast<TPrintDialogTool*>(ElementFromHandle(m_tool));
    if (!tool) {
        m_timer.stop();
        return;
    }
    if (tool->TimerStep()) Dispose();
}

// Asks the tool once straight away, so a finished job closes without waiting for the first tick. A
// missing tool counts as finished.
void TPrnDlg::CloseProgress()
{
    auto* tool = dynamic_cast<TPrintDialogTool*>(ElementFromHandle(m_tool));
    if (!tool || tool->TimerStep()) {
        Dispose();
        return;
    }
    // While pages are still being printed the window only hides; its timer
    // closes it once the printer has finished.
    hide();
    m_timer.start();
}

void TPrnDlg::Dispose()
{
    // The deletion is only queued below, so another close or timer tick may arrive before it runs;
    // the flag keeps it from being queued twice.
    if (m_disposing) return;
    m_disposing = true;
    m_timer.stop();
    hide();
    // The tool (and this window with it) goes once the event loop has left
    // the window's handlers.
    const quint32 handle = m_tool;
    // The lambda carries the handle and not this window, and its context is the application, so it
    // does not depend on the window still existing. If the lookup gives null by then, the delete
    // does nothing.
    QTimer::singleShot(0, qApp, [handle] { delete ElementFromHandle(handle); });
}

// Registers a factory that makes a new parentless dialog on each call and hands its ownership to
// the caller.
void InstallPrintDialogWindows()
{
    SetPrintDialogFormFactory(
        []() -> std::unique_ptr<TPrintDialogForm> { return std::make_unique<TPrnDlg>(); });
}
