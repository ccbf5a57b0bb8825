#include "gis/window/graphicwindow.h"

#include "core/tools/tool.h"
#include "gis/render/devices/devicetool.h"
#include "gis/tools/actions.h"
#include "gis/tools/interaction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// The image: shows the bitmap and hands its input to the window.
class TGraphicImage : public QWidget {
public:
    explicit TGraphicImage(TGraphic_Form* form) : QWidget(form), m_form(form)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, *m_form->ImageBitmap());
    }
    void resizeEvent(QResizeEvent*) override
    {
        // A resize may be one step of the user dragging the border: the
        // tool hears of it once the steps end.
        m_form->SizeMoveStep();
        m_form->ResizeImage();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_form->ImageMouse(tm_MouseDown, e->button(), e->modifiers(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        m_form->ImageMouse(tm_MouseMove, e->buttons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton,
            e->modifiers(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_form->ImageMouse(tm_MouseUp, e->button(), e->modifiers(), e->position().toPoint());
    }
    void wheelEvent(QWheelEvent* e) override { m_form->ImageWheel(e); }

private:
    TGraphic_Form* m_form;
};

namespace {

// A tool bar of buttons bound to actions.
class TQtToolBar : public TToolBarControl {
public:
    explicit TQtToolBar(QToolBar* bar) : m_bar(bar) { }
    int Left() const override { return m_bar->x(); }
    void SetLeft(int) override { }
    int Top() const override { return m_bar->y(); }
    void SetTop(int) override { }
    int Width() const override { return m_bar->width(); }
    void SetWidth(int) override { }
    int Height() const override { return m_bar->height(); }
    void SetHeight(int) override { }
    bool Visible() const override { return m_bar->isVisible(); }
    void SetVisible(bool v) override { m_bar->setVisible(v); }
    bool Enabled() const override { return m_bar->isEnabled(); }
    void SetEnabled(bool v) override { m_bar->setEnabled(v); }
    TAlign Align() const override { return TAlign::alTop; }
    void SetAlign(TAlign) override { }
    quint8 Anchors() const override { return akLeft | akTop; }
    void SetAnchors(quint8) override { }
    TWindowPart* Parent() const override { return nullptr; }
    void SetParent(TWindowPart*) override { }
    TWindowPart* Owner() const override { return nullptr; }
    void SetOwner(TWindowPart*) override { }
    bool GetPlatformProperty(const QString&, QString&) const override { return false; }
    bool SetPlatformProperty(const QString&, const QString&) override { return false; }
    void SetFlat(bool v) override { m_flat = v; }
    bool Flat() const override { return m_flat; }
    void SetButtonHeight(int v) override { m_buttonHeight = v; }
    int ButtonHeight() const override { return m_buttonHeight; }
    void SetButtonWidth(int v) override { m_buttonWidth = v; }
    int ButtonWidth() const override { return m_buttonWidth; }
    void SetWrapable(bool v) override { m_wrapable = v; }
    bool Wrapable() const override { return m_wrapable; }
    void SetShowCaptions(bool v) override
    {
        m_showCaptions = v;
        m_bar->setToolButtonStyle(v ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }
    bool ShowCaptions() const override { return m_showCaptions; }
    void SetAutoDrag(bool v) override { m_bar->setMovable(v); }
    bool AutoDrag() const override { return m_bar->isMovable(); }
    void InsertButton(TKavraAction* action, bool, std::function<void()>) override
    {
        QAction* a = m_bar->addAction(action ? action->Caption : QString());
        if (action) {
            a->setToolTip(action->Hint);
            a->setCheckable(true);
            a->setChecked(action->Checked);
            QObject::connect(a, &QAction::triggered, [action] { action->Execute(); });
        }
        ++m_buttons;
    }
    void InsertSeparator(bool) override
    {
        m_bar->addSeparator();
        ++m_buttons;
    }
    int ButtonCount() const override { return m_buttons; }
    void ClearButtons() override
    {
        m_bar->clear();
        m_buttons = 0;
    }
    bool ResizeFloatingWindow(int, int) override { return false; }

private:
    QToolBar* m_bar;
    bool m_flat = true, m_wrapable = false, m_showCaptions = false;
    int m_buttonHeight = 22, m_buttonWidth = 23, m_buttons = 0;
};

// A wheel stays still while the drawing it asks for starts: a size-move of
// the window ends when no resize came for this long.
constexpr int kSizeMoveEndMs = 150;

}  // namespace

// ---- the map window

TGraphic_Form::TGraphic_Form()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(727, 500);
    m_image = new TGraphicImage(this);
    setCentralWidget(m_image);
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setMinimumWidth(300);
        statusBar()->addWidget(m_status[i]);
    }
    m_menuBar = std::make_unique<TQtToolBar>(addToolBar(QStringLiteral("MenuBar1")));
    m_sizeMove.setSingleShot(true);
    m_sizeMove.setInterval(kSizeMoveEndMs);
    QObject::connect(&m_sizeMove, &QTimer::timeout, [this] { ResizeImage(); });
    // The image has its bitmap from the start, so that a tool can set its
    // view before the window is first shown.
    ensurePolished();
    if (layout()) layout()->activate();
    m_bitmap = QImage(m_image->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
}

TGraphic_Form::~TGraphic_Form()
{
    // Whoever paints the bitmap lets go of it first.
    if (OnImageResizing) OnImageResizing();
}

void TGraphic_Form::SetVisible(bool v)
{
    setVisible(v);
    if (v) {
        // The image gets its size now, not when the window system gets round to it.
        QApplication::sendPostedEvents(this);
        m_sizeMove.stop();
        ResizeImage();
    }
}

bool TGraphic_Form::GetPlatformProperty(const QString& name, QString& value) const
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0) return false;
    value = objectName();
    return true;
}

bool TGraphic_Form::SetPlatformProperty(const QString& name, const QString& value)
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0) return false;
    setObjectName(value);
    return true;
}

void TGraphic_Form::SetTool(TTool* tool)
{
    // Only a device tool can own the map window.
    m_tool = dynamic_cast<TDeviceTool*>(tool) ? ElementHandle(tool) : 0;
}

TTool* TGraphic_Form::Tool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_tool)); }

TToolBarControl* TGraphic_Form::CreateToolBar(const QString& name)
{
    m_bars.push_back(std::make_unique<TQtToolBar>(addToolBar(name)));
    return m_bars.back().get();
}

TToolBarControl* TGraphic_Form::MenuBar() { return m_menuBar.get(); }

void TGraphic_Form::MoveToBar(TToolBarControl*, TAlign) { }

void TGraphic_Form::RefreshImage() { m_image->repaint(); }

QString TGraphic_Form::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

void TGraphic_Form::SetStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3) m_status[panel]->setText(text);
}

void TGraphic_Form::SetImageCursor(qint32 cursor)
{
    m_cursor = cursor;
    m_image->setCursor(cursor == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
}

QPoint TGraphic_Form::CursorImagePos() const { return m_image->mapFromGlobal(QCursor::pos()); }

QWidget* TGraphic_Form::ImageWidget() const { return m_image; }

void TGraphic_Form::SizeMoveStep() { m_sizeMove.start(); }

void TGraphic_Form::ResizeImage()
{
    if (!isVisible()) return;
    const QSize size = m_image->size();
    if (size.isEmpty()) return;
    if (m_bitmap.size() != size) {
        if (OnImageResizing) OnImageResizing();
        m_bitmap = QImage(size, QImage::Format_RGB32);
        m_bitmap.fill(Qt::white);
    }
    // While the user drags the border the rest waits for the end of it.
    if (m_sizeMove.isActive()) return;
    TTool* tool = Tool();
    if (!tool || tool->Idle()) return;
    if (size.width() == m_reportedW && size.height() == m_reportedH) return;
    PostToTool(tm_Resize);
    ProcessPendingMessages();
    m_reportedW = size.width();
    m_reportedH = size.height();
}

void TGraphic_Form::PostToTool(int msg)
{
    if (TTool* tool = Tool()) tool->PostMsg(msg, tool, nullptr, false);
}

void TGraphic_Form::ImageMouse(int msg, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    auto* tool = dynamic_cast<TDeviceTool*>(Tool());
    if (!tool) return;
    if (msg == tm_MouseDown) {
        m_dragShift = shift;
        m_dragStart = pos;
    }
    if (msg == tm_MouseMove && button == Qt::LeftButton && !m_dragging && pos != m_dragStart) {
        // A drag of the image begins.
        m_lockMouseUp = true;
        m_dragging = true;
        m_realyDraged = false;
        tool->PostMouseEvent(tm_StartDrag, tool, Qt::LeftButton, m_dragShift, 0, 0, m_isActive);
    }
    if (m_dragging && msg == tm_MouseMove) {
        m_realyDraged = true;
        tool->PostMouseEvent(tm_DragOver, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), m_isActive);
    }
    if (m_dragging && msg == tm_MouseUp) {
        ImageDragged(pos, shift, true);
        return;
    }
    if (msg == tm_MouseUp && m_lockMouseUp) return;
    tool->PostMouseEvent(msg, tool, button, shift, pos.x(), pos.y(), m_isActive);
    if (msg == tm_MouseUp) m_isActive = true;
}

void TGraphic_Form::ImageDragged(QPoint pos, Qt::KeyboardModifiers, bool)
{
    auto* tool = dynamic_cast<TDeviceTool*>(Tool());
    m_dragging = false;
    if (tool) {
        tool->PostMouseEvent(tm_DragDrop, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), m_isActive);
        tool->PostMouseEvent(tm_DragEnd, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), m_isActive);
        if (!m_realyDraged)
            tool->PostMouseEvent(tm_MouseUp, tool, Qt::LeftButton, m_dragShift, pos.x(), pos.y(), m_isActive);
    }
    m_realyDraged = false;
    m_lockMouseUp = false;
}

void TGraphic_Form::ImageWheel(QWheelEvent* event)
{
    event->accept();
    auto* tool = dynamic_cast<TDeviceTool*>(Tool());
    if (!tool || event->angleDelta().y() == 0) return;
    const QPoint pos = m_image->mapFromGlobal(event->globalPosition().toPoint());
    const int msg = event->angleDelta().y() > 0 ? tm_MouseWheelUp : tm_MouseWheelDown;
    tool->PostMouseEvent(msg, tool, Qt::MiddleButton, event->modifiers(), pos.x(), pos.y(), m_isActive);
}

void TGraphic_Form::keyPressEvent(QKeyEvent* event)
{
    auto* tool = dynamic_cast<TDeviceTool*>(Tool());
    if (!tool) return QMainWindow::keyPressEvent(event);
    int key = 0;
    if (event->key() == Qt::Key_Escape)
        key = 27;
    else if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12)
        key = 112 + (event->key() - Qt::Key_F1);
    else if (event->key() >= Qt::Key_Left && event->key() <= Qt::Key_Down)
        key = 37 + (event->key() - Qt::Key_Left);
    else if (event->key() < 128)
        key = QChar(event->key()).toUpper().unicode();
    if (key) tool->PostKeyEvent(tm_KeyDown, tool, key, event->modifiers());
    event->accept();
}

void TGraphic_Form::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // The first request goes to the tool, which finishes and closes the
    // window itself.
    if (!m_possibleToClose && Tool()) {
        m_possibleToClose = true;
        event->ignore();
        PostToTool(tm_QuitTask);
        return;
    }
    event->accept();
}

void TGraphic_Form::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (OnShow) OnShow();
}

// ---- the scale dialog

Tf_SetScale::Tf_SetScale(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Nastavení měřítka"));
    setObjectName(QStringLiteral("f_SetScale"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo"));
    m_combo->setEditable(true);
    m_combo->addItems({QStringLiteral("100"), QStringLiteral("1000"), QStringLiteral("2500"),
        QStringLiteral("5000"), QStringLiteral("10000"), QStringLiteral("100000"), QStringLiteral("1000000"),
        QStringLiteral("Zobraz vše")});
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("b_OK");
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole)->setObjectName("b_Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
}

QString Tf_SetScale::Ask(QWidget* parent, const QString& current)
{
    Tf_SetScale dialog(parent);
    dialog.m_combo->setCurrentText(current);
    return dialog.exec() == QDialog::Accepted ? dialog.m_combo->currentText() : QString();
}

void Tf_SetScale::keyPressEvent(QKeyEvent* event)
{
    // F1 names the help topic of the focused control; the program has no
    // help viewer, so the key only stays from reaching the dialog.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the installer

namespace {

class TGraphicWindowFactory : public TToolWindowFactory {
public:
    explicit TGraphicWindowFactory(TToolWindowFactory* previous) : m_previous(previous) { }
    std::unique_ptr<TToolForm> CreateForm(TFormKind kind) override
    {
        if (kind == TFormKind::Graphic) return std::make_unique<TGraphic_Form>();
        return m_previous ? m_previous->CreateForm(kind) : nullptr;
    }
    std::unique_ptr<TWindowPart> CreateFrame() override
    {
        return m_previous ? m_previous->CreateFrame() : nullptr;
    }

private:
    TToolWindowFactory* m_previous;
};

}  // namespace

void InstallGraphicWindows()
{
    static TGraphicWindowFactory* installed = nullptr;
    if (installed && ToolWindowFactory() == installed) return;
    static std::unique_ptr<TGraphicWindowFactory> keep;
    keep = std::make_unique<TGraphicWindowFactory>(ToolWindowFactory());
    installed = keep.get();
    SetToolWindowFactory(installed);
}
