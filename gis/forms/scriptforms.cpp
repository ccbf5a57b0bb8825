/*
 * Supplies the Qt widgets behind the script-built windows. Each part is a widget that also
 * implements a part interface, so callers work through the interface while Qt holds most of the
 * state. InstallScriptForms registers a factory for dialogs and controls and two makers for the
 * tree and list views. Parts are placed in their parent's client widget, and changes of size run
 * anchoring and alignment over the children there. User actions return through callbacks such as
 * OnClick or, in the views, through calls on the view; flags keep a widget's own refills and some
 * script changes from being reported as user actions.
 */
#include "gis/forms/scriptforms.h"

#include "gis/forms/conditionfilterform.h"
#include "gis/forms/projectforms.h"
#include "gis/forms/textforms.h"

#include "core/tools/tool.h"
#include "gis/controlsex/viewcontrols.h"
#include "gis/tools/interaction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Colours travel as 0x00BBGGRR.
QColor ToQColor(qint32 v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// Alpha is dropped. Red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023, which ToQColor
// splits back into the same three parts.
qint32 FromQColor(const QColor& c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }

void SetPaletteColor(QWidget* w, QPalette::ColorRole role, qint32 v)
{
    // Works on a copy of the current palette, so the other roles keep their colours.
    QPalette p = w->palette();
    p.setColor(role, ToQColor(v));
    w->setPalette(p);
    // A child widget does not paint its own window background unless this is on, and the colour
    // would stay invisible.
    if (role == QPalette::Window) w->setAutoFillBackground(true);
}

// The font attributes by their names.
QString FontAttributeOf(const QWidget* w, const QString& a, int charset)
{
    // Each attribute is returned as text; a name not handled below gives a null string.
    const QFont f = w->font();
    if (a == QLatin1String("Name")) return f.family();
    // A font set in pixels has no point size (Qt reports -1), and that reads as 0.
    if (a == QLatin1String("Size")) return QString::number(f.pointSize() > 0 ? f.pointSize() : 0);
    if (a == QLatin1String("Height")) {
        // A font set in points has no pixel size of its own, so the size of the font really used
        // is asked for. The result is negative, as in -13 for 13 pixels.
        const int pixels = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
        return QString::number(-pixels);
    }
    if (a == QLatin1String("Style")) {
        // Gives a set in brackets, such as [fsBold,fsItalic], or [] for a plain font.
        QStringList s;
        if (f.bold()) s << QStringLiteral("fsBold");
        if (f.italic()) s << QStringLiteral("fsItalic");
        if (f.underline()) s << QStringLiteral("fsUnderline");
        if (f.strikeOut()) s << QStringLiteral("fsStrikeOut");
        return QLatin1Char('[') + s.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (a == QLatin1String("Color"))
        return QString::number(FromQColor(w->palette().color(QPalette::WindowText)));
    if (a == QLatin1String("Charset")) return QString::number(charset);
    return QString();
}

void SetFontAttributeOf(QWidget* w, const QString& a, const QString& v, int& charset)
{
    // Changes a copy of the font and sets it at the end. Values that cannot be used return before
    // that and leave the widget as it was.
    QFont f = w->font();
    bool ok = false;
    if (a == QLatin1String("Name")) {
        f.setFamily(v);
    } else if (a == QLatin1String("Size")) {
        const int size = v.toInt(&ok);
        if (!ok || size <= 0) return;
        f.setPointSize(size);
    } else if (a == QLatin1String("Height")) {
        // Zero or text that is no number is ignored. The sign is dropped: -13 and 13 both set 13
        // pixels, and both read back as -13.
        const int height = v.toInt(&ok);
        if (!ok || height == 0) return;
        // Negative: the character's pixels; positive: with the leading.
        f.setPixelSize(std::abs(height));
    } else if (a == QLatin1String("Style")) {
        // All four attributes are set, on or off, by whether their name occurs in the text. So
        // [fsBold] turns bold on and also turns italic, underline and strike-out off.
        f.setBold(v.contains(QLatin1String("fsBold"), Qt::CaseInsensitive));
        f.setItalic(v.contains(QLatin1String("fsItalic"), Qt::CaseInsensitive));
        f.setUnderline(v.contains(QLatin1String("fsUnderline"), Qt::CaseInsensitive));
        f.setStrikeOut(v.contains(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive));
    } else if (a == QLatin1String("Color")) {
        // The colour belongs to the palette and not to QFont, so this branch returns without
        // setting the font. The character set is likewise just stored in the caller's variable.
        const qint32 c = v.toInt(&ok);
        if (ok) SetPaletteColor(w, QPalette::WindowText, c);
        return;
    } else if (a == QLatin1String("Charset")) {
        const int c = v.toInt(&ok);
        if (ok) charset = c;
        return;
    } else {
        return;
    }
    w->setFont(f);
}

// The object's own property as text; "Hint" is its tool tip.
bool ReadQtProperty(const QObject* o, const QString& name, QString& value)
{
    const QByteArray key = name == QLatin1String("Hint") ? QByteArray("toolTip") : name.toLatin1();
    const QMetaObject* m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        // Names are compared without regard to case, so WindowTitle finds Qt's windowTitle. The
        // first match in the meta-object's order is taken.
        if (qstricmp(m->property(i).name(), key.constData()) != 0) continue;
        value = m->property(i).read(o).toString();
        // True means that the property exists. One whose value has no text form still gives true,
        // with an empty value.
        return true;
    }
    return false;
}

bool WriteQtProperty(QObject* o, const QString& name, const QString& value)
{
    const QByteArray key = name == QLatin1String("Hint") ? QByteArray("toolTip") : name.toLatin1();
    const QMetaObject* m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        QMetaProperty p = m->property(i);
        if (qstricmp(p.name(), key.constData()) != 0) continue;
        QVariant v(value);
        // The text is converted to the property's own type first: "12" becomes 12 for an int
        // property, while "abc" fails here and leaves the property untouched. The write after it
        // also returns false for a read-only property.
        if (!v.convert(p.metaType())) return false;
        return p.write(o, v);
    }
    return false;
}

// Lays out the aligned controls of a parent as their alignment says: top and
// bottom ones across, then left and right ones down the rest, then the
// client ones in what is left.
void AlignChildren(QWidget* parent)
{
    if (!parent) return;
    // What is still free. Each placed part cuts its strip off this rectangle, so later passes work
    // with the remainder.
    QRect rest = parent->contentsRect();
    const QObjectList children = parent->children();
    // In a parent of 200 x 100 with a top part 20 high, a left part 50 wide and a client part, the
    // top one gets 200 x 20, the left one 50 x 80 below it, and the client one 150 x 80 at (50,
    // 20). Parts of the same alignment are placed in child order.
    for (TAlign pass : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        for (QObject* o : children) {
            auto* part = dynamic_cast<TWindowPart*>(o);
            auto* w = qobject_cast<QWidget*>(o);
            // Children that are no parts, such as a plain inner widget, are left alone, and a
            // hidden part takes no room.
            if (!part || !w || part->Align() != pass || !part->Visible()) continue;
            switch (pass) {
            case TAlign::alTop:
                w->setGeometry(rest.left(), rest.top(), rest.width(), w->height());
                rest.setTop(rest.top() + w->height());
                break;
            case TAlign::alBottom:
                // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a parent
                // 100 high it is 99, so a part 20 high starts at row 80 and the rest then ends at
                // row 79. The right side works the same way.
                w->setGeometry(rest.left(), rest.bottom() + 1 - w->height(), rest.width(), w->height());
                rest.setBottom(rest.bottom() - w->height());
                break;
            case TAlign::alLeft:
                w->setGeometry(rest.left(), rest.top(), w->width(), rest.height());
                rest.setLeft(rest.left() + w->width());
                break;
            case TAlign::alRight:
                w->setGeometry(rest.right() + 1 - w->width(), rest.top(), w->width(), rest.height());
                rest.setRight(rest.right() - w->width());
                break;
            default:
                // The rest is not reduced here, so several client parts share one rectangle and
                // lie over each other.
                w->setGeometry(rest);
                break;
            }
        }
    }
}

// Moves and stretches the anchored controls of a parent that changed its
// size: anchored on both sides a control stretches with it, on the far side
// only it moves with it.
void AnchorChildren(QWidget* parent, const QSize& oldSize)
{
    // The first resize event of a widget carries an invalid old size, from which no change can be
    // measured.
    if (!parent || !oldSize.isValid()) return;
    const int dw = parent->width() - oldSize.width();
    const int dh = parent->height() - oldSize.height();
    if (dw == 0 && dh == 0) return;
    for (QObject* o : parent->children()) {
        auto* part = dynamic_cast<TWindowPart*>(o);
        auto* w = qobject_cast<QWidget*>(o);
        // Aligned parts get their place from AlignChildren; moving them here as well would mix the
        // two rules.
        if (!part || !w || part->Align() != TAlign::alNone) continue;
        const quint8 a = part->Anchors();
        QRect g = w->geometry();
        // With a parent 30 pixels wider, a control at 10 with width 80 becomes 110 wide when
        // anchored on both sides and moves to 40 when anchored on the right alone. With the left
        // anchor alone it stays. A shrinking parent can bring the width down to 0 but no lower.
        if (a & akRight) {
            if (a & akLeft)
                g.setWidth(std::max(0, g.width() + dw));
            else
                g.moveLeft(g.left() + dw);
        }
        if (a & akBottom) {
            if (a & akTop)
                g.setHeight(std::max(0, g.height() + dh));
            else
                g.moveTop(g.top() + dh);
        }
        w->setGeometry(g);
    }
}

// What every widget of a window part shares: its place, size, visibility
// and alignment in its parent, its owner and its font. A part not yet in a
// parent keeps its visibility until it gets one (a widget without parent
// would show as a window of its own).
template <class W, class Part> class TQtPart : public W, public Part {
public:
    // The explicit hide keeps Qt from showing the part just because a parent is shown; SetParent
    // and SetOwner apply the wanted visibility. Any arguments go on to the Qt widget's
    // constructor.
    template <class... A> explicit TQtPart(A&&... a) : W(std::forward<A>(a)...) { W::hide(); }
    QWidget* Self() { return this; }
    int Left() const override { return W::x(); }
    void SetLeft(int v) override { W::move(v, W::y()); }
    int Top() const override { return W::y(); }
    void SetTop(int v) override { W::move(W::x(), v); }
    int Width() const override { return W::width(); }
    void SetWidth(int v) override
    {
        // A negative width counts as 0. For an aligned part the siblings are laid out again, as
        // its size decides what is left for them.
        W::resize(std::max(0, v), W::height());
        Realign();
    }
    int Height() const override { return W::height(); }
    void SetHeight(int v) override
    {
        W::resize(W::width(), std::max(0, v));
        Realign();
    }
    bool Visible() const override { return m_visible; }
    void SetVisible(bool v) override
    {
        // The wish is stored even without a parent and applied when the part gets one. Visible()
        // therefore tells what was asked for, not whether the part is on the screen.
        m_visible = v;
        if (W::parentWidget()) W::setVisible(v);
    }
    bool Enabled() const override { return W::isEnabled(); }
    void SetEnabled(bool v) override { W::setEnabled(v); }
    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign v) override
    {
        m_align = v;
        Realign();
    }
    quint8 Anchors() const override { return m_anchors; }
    void SetAnchors(quint8 v) override { m_anchors = v; }
    // The Qt parent is often the client widget of a dialog or scroll box, which is no part itself;
    // PartOf climbs from it to the part it belongs to.
    TWindowPart* Parent() const override { return dynamic_cast<TWindowPart*>(PartOf(W::parentWidget())); }
    void SetParent(TWindowPart* parent) override
    {
        // The widget goes into the parent's client widget, not into the parent itself. A null
        // parent, or the one it already has, changes nothing.
        QWidget* host = ClientWidgetOf(parent);
        if (!host || host == W::parentWidget()) return;
        W::setParent(host);
        // Qt hides a widget when its parent changes, so the visibility has to be set again after
        // the move.
        W::setVisible(m_visible);
        Realign();
    }
    TWindowPart* Owner() const override { return m_owner.get(); }
    void SetOwner(TWindowPart* owner) override
    {
        m_owner.reset(owner);
        // The owner frees it: in Qt, its parent does.
        if (QWidget* host = ClientWidgetOf(owner)) {
            // An owner's client widget also becomes the Qt parent, which replaces a different
            // parent set earlier. If the part already sits there, it is left as it is.
            if (W::parentWidget() != host) {
                W::setParent(host);
                W::setVisible(m_visible);
            }
        } else if (!owner && W::parentWidget()) {
            // Without an owner the widget is taken out of its parent, so the parent's destruction
            // no longer deletes it.
            W::setParent(nullptr);
        }
    }
    bool GetPlatformProperty(const QString& name, QString& value) const override
    {
        return ReadQtProperty(this, name, value);
    }
    bool SetPlatformProperty(const QString& name, const QString& value) override
    {
        return WriteQtProperty(this, name, value);
    }

protected:
    // The part a widget is: the client widget of a dialog or scroll box
    // stands for it.
    static QWidget* PartOf(QWidget* w)
    {
        // Just widgets marked with the dxClientArea property are climbed from. A scroll box's
        // contents lie inside the viewport, so more than one step up may be needed; other widgets
        // are returned unchanged.
        if (!w || dynamic_cast<TWindowPart*>(w) || !w->property("dxClientArea").toBool()) return w;
        while (w && !dynamic_cast<TWindowPart*>(w)) w = w->parentWidget();
        return w;
    }
    // Lays out the parent's aligned children again.
    void Realign()
    {
        if (m_align != TAlign::alNone && W::parentWidget()) AlignChildren(W::parentWidget());
    }
    void resizeEvent(QResizeEvent* e) override
    {
        W::resizeEvent(e);
        // A part with a separate client widget, the dialog or the scroll box, keeps its parts
        // there and arranges that widget itself. Its direct children are its inner widgets.
        if (QWidget* client = ClientWidgetOf(this); client && client != this) return;
        AnchorChildren(this, e->oldSize());
        AlignChildren(this);
    }
    bool m_visible = true;
    TAlign m_align = TAlign::alNone;
    // By default a control keeps its distance to the left and top edges, so AnchorChildren does
    // not move it.
    quint8 m_anchors = akLeft | akTop;
    TPartRef<TWindowPart> m_owner;
};

// A control: a part with a kind and a font.
template <class W> class TQtControl : public TQtPart<W, TScriptControl> {
    using Base = TQtPart<W, TScriptControl>;

public:
    // The kind is fixed at construction; the other arguments go to the Qt widget, as the grid does
    // with its 2 rows and 2 columns.
    template <class... A> TQtControl(TControlKind kind, A&&... a) : Base(std::forward<A>(a)...), m_kind(kind)
    {
    }
    TControlKind Kind() const override { return m_kind; }
    QString FontAttribute(const QString& a) const override { return FontAttributeOf(this, a, m_charset); }
    void SetFontAttribute(const QString& a, const QString& v) override
    {
        SetFontAttributeOf(this, a, v, m_charset);
    }

private:
    TControlKind m_kind;
    int m_charset = 1;  // the default character set
};

// ---------------------------------------------------------------- the dialog

class TQtDialogForm : public TQtPart<QDialog, TDialogForm>, public TQtClientArea {
public:
    TQtDialogForm()
    {
        setWindowTitle(QStringLiteral("KavraDialog_Form"));
        // The window has two areas as direct children: the client widget, marked so that PartOf
        // can recognise it, and below it the fixed panel with the two standard buttons.
        m_client = new QWidget(this);
        m_client->setObjectName(QStringLiteral("Client"));
        m_client->setProperty("dxClientArea", true);
        m_panel = new QFrame(this);
        m_panel->setObjectName(QStringLiteral("Panel1"));
        m_panel->setFrameShape(QFrame::Panel);
        m_panel->setFrameShadow(QFrame::Sunken);
        m_panel->setFixedHeight(43);
        m_ok = Button("b_OK", QStringLiteral("&OK"), 6, 1);
        m_storno = Button("b_Storno", QStringLiteral("&Storno"), 104, 2);
        resize(187, 204);
        // Has to follow the creation of both areas. The resize alone does not place them, because
        // a hidden window gets its resize event later.
        Layout();
    }
    QWidget* ClientWidget() override { return m_client; }

    int ShowModal() override
    {
        // Cleared first, so that a loop that ends without done() returns 0 and not the result of
        // an earlier run.
        m_result = 0;
        exec();
        return m_result;
    }
    void done(int r) override
    {
        // The single point through which the buttons, SetModalResult and the close box end the
        // dialog; the result is stored before Qt leaves the loop.
        m_result = r;
        QDialog::done(r);
    }
    // The close box and Escape cancel.
    void reject() override { done(2); }
    QString OKText() const override { return m_ok->text(); }
    void SetOKText(const QString& v) override { m_ok->setText(v); }
    QString StornoText() const override { return m_storno->text(); }
    void SetStornoText(const QString& v) override { m_storno->setText(v); }
    // isHidden() asks whether the panel itself was hidden. isVisible() would be false for it as
    // long as the window has not been shown.
    bool ButtonsVisible() const override { return !m_panel->isHidden(); }
    void SetButtonsVisible(bool v) override
    {
        m_panel->setVisible(v);
        Layout();
    }

    // Unlike the other parts, a dialog tells whether it is really on the screen.
    bool Visible() const override { return isVisible(); }
    // A hidden window gets its resize event only when shown: its parts are
    // laid out at once.
    void SetWidth(int v) override
    {
        TQtPart::SetWidth(v);
        Layout();
    }
    void SetHeight(int v) override
    {
        TQtPart::SetHeight(v);
        Layout();
    }
    // A window is its own top level: it shows without a parent.
    void SetVisible(bool v) override
    {
        m_visible = v;
        setVisible(v);
    }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& v) override { setWindowTitle(v); }
    bool AutoSize() const override { return m_autoSize; }
    void SetAutoSize(bool v) override
    {
        m_autoSize = v;
        if (v) adjustSize();
    }
    bool AcceptDropFiles() const override { return acceptDrops(); }
    void SetAcceptDropFiles(bool v) override { setAcceptDrops(v); }
    bool PopupExplicit() const override { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    // Qt hides a shown window when its flags change, so this belongs before showing it, or the
    // window has to be shown again.
    void SetPopupExplicit(bool v) override { setWindowFlag(Qt::WindowStaysOnTopHint, v); }
    qint32 Color() const override { return FromQColor(palette().color(QPalette::Window)); }
    void SetColor(qint32 v) override { SetPaletteColor(this, QPalette::Window, v); }
    bool AlphaBlend() const override { return m_alphaBlend; }
    void SetAlphaBlend(bool v) override
    {
        m_alphaBlend = v;
        // The stored value 0 to 255 is scaled to Qt's 0.0 to 1.0: 128 gives about 0.5. With
        // blending off the window is opaque and the value is kept for later.
        setWindowOpacity(v ? m_alpha / 255.0 : 1.0);
    }
    int AlphaBlendValue() const override { return m_alpha; }
    void SetAlphaBlendValue(int v) override
    {
        // Limited to 0 to 255, then applied through SetAlphaBlend, so it shows at once just when
        // blending is on.
        m_alpha = std::clamp(v, 0, 255);
        SetAlphaBlend(m_alphaBlend);
    }
    bool TransparentColor() const override { return m_transparent; }
    void SetTransparentColor(bool v) override { m_transparent = v; }
    qint32 TransparentColorValue() const override { return m_transparentValue; }
    void SetTransparentColorValue(qint32 v) override { m_transparentValue = v; }
    void SetModalResult(int v) override
    {
        // Zero means no result, and a window not shown has no loop to end; both are ignored.
        if (v != 0 && isVisible()) done(v);
    }
    void SetKeyPreview(bool) override { }
    void SetIsPossibleToClose(bool) override { }
    void SetTool(TTool* tool) override { m_tool = tool; }
    TTool* Tool() const override { return m_tool; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The base call leaves the inner widgets alone because the dialog has a client widget.
        // Layout then places them, and the callback runs last so that it sees the new sizes.
        TQtPart::resizeEvent(e);
        Layout();
        if (OnResize) OnResize();
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Qt delivers the drop itself just when the drag was accepted here, so something without
        // URLs is refused at this point.
        if (acceptDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    // Each dropped file goes to the tool as message 77 with its full name,
    // in the order given; one more with an empty text ends the batch.
    void dropEvent(QDropEvent* e) override
    {
        if (!m_tool || !e->mimeData()->hasUrls()) return;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) m_tool->PostTextMsg(tm_DropFile, url.toLocalFile(), m_tool);
        // Dropping two files posts three messages: both names and this empty one. It is posted
        // even if none of the URLs was a local file.
        m_tool->PostTextMsg(tm_DropFile, QString(), m_tool);
        e->acceptProposedAction();
    }
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // The parts are in place before OnShow runs, so its handler can rely on their positions.
        Layout();
        if (OnShow) OnShow();
    }

private:
    QPushButton* Button(const char* name, const QString& caption, int left, int result)
    {
        auto* b = new QPushButton(caption, m_panel);
        b->setObjectName(QString::fromLatin1(name));
        // The two buttons take the columns 6 to 80 and 104 to 178, which fits the initial window
        // width of 187, and with top 5 and height 28 they fit the panel's 43.
        b->setGeometry(left, 5, 75, 28);
        // Enter in a control does not press them.
        b->setAutoDefault(false);
        b->setDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    }
    void Layout()
    {
        // A hidden panel takes no height and the client widget gets the whole window. At the
        // initial height of 204 the client widget has 161 rows and the panel starts at row 161.
        const int panel = m_panel->isHidden() ? 0 : m_panel->height();
        m_panel->setGeometry(0, height() - panel, width(), panel);
        // Read before the new geometry is set, since anchoring needs the difference. The client
        // widget is a plain QWidget without a layout of its own, so this method does that work.
        // Repeated calls at the same size give a difference of 0 and move nothing.
        const QSize old = m_client->size();
        m_client->setGeometry(0, 0, width(), height() - panel);
        // On the first call the old size is just Qt's default for a new widget; measuring from it
        // would shift the anchored parts.
        if (m_laidOut) AnchorChildren(m_client, old);
        m_laidOut = true;
        AlignChildren(m_client);
    }

    QWidget* m_client = nullptr;
    QFrame* m_panel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_storno = nullptr;
    bool m_laidOut = false;
    int m_result = 0;
    bool m_autoSize = false, m_alphaBlend = false, m_transparent = false;
    int m_alpha = 255;
    qint32 m_transparentValue = 0;
    TTool* m_tool = nullptr;
};

// ---------------------------------------------------------------- controls

class TQtButton : public TQtControl<QPushButton> {
public:
    TQtButton() : TQtControl(TControlKind::Button)
    {
        resize(75, 25);
        setAutoDefault(false);
        // The handler runs first and the result is read after it, so a handler can still set or
        // clear it. With 0 the window stays open.
        connect(this, &QPushButton::clicked, this, [this] {
            if (OnClick) OnClick();
            // A button with a result closes its modal window with it.
            if (m_modalResult != 0)
                if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(m_modalResult);
        });
    }
    QString Caption() const override { return text(); }
    void SetCaption(const QString& v) override { setText(v); }
    int ModalResult() const override { return m_modalResult; }
    void SetModalResult(int v) override { m_modalResult = v; }

private:
    int m_modalResult = 0;
};

class TQtLabel : public TQtControl<QLabel> {
public:
    TQtLabel() : TQtControl(TControlKind::Label) { }
    QString Caption() const override { return text(); }
    void SetCaption(const QString& v) override
    {
        setText(v);
        // With automatic size the label follows each new caption; without it a longer text is cut
        // to the size that was set.
        if (m_autoSize) adjustSize();
    }
    bool AutoSize() const override { return m_autoSize; }
    void SetAutoSize(bool v) override
    {
        m_autoSize = v;
        if (v) adjustSize();
    }

private:
    bool m_autoSize = true;
};

class TQtPanel : public TQtControl<QFrame> {
public:
    TQtPanel() : TQtControl(TControlKind::Panel)
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        // Its own colour, not its parent's background.
        setAutoFillBackground(true);
        resize(185, 41);
    }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& v) override
    {
        // QFrame shows no text, so the caption is stored here and drawn in paintEvent; update()
        // asks for that repaint.
        m_caption = v;
        update();
    }
    qint32 Color() const override { return FromQColor(palette().color(QPalette::Window)); }
    void SetColor(qint32 v) override { SetPaletteColor(this, QPalette::Window, v); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The frame is painted first and the caption then goes centred over the area inside it.
        QFrame::paintEvent(e);
        if (m_caption.isEmpty()) return;
        QPainter p(this);
        p.drawText(contentsRect(), Qt::AlignCenter, m_caption);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QFrame::mouseReleaseEvent(e);
        // Counts as a click when the left button is released inside the panel; dragging out before
        // letting go cancels it, as with a button.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick();
    }

private:
    QString m_caption;
};

class TQtScrollBox : public TQtControl<QScrollArea>, public TQtClientArea {
public:
    TQtScrollBox() : TQtControl(TControlKind::ScrollBox)
    {
        // Created without a parent because setWidget takes it over. Automatic resizing is off, as
        // FitContents decides the size of this widget.
        m_contents = new QWidget();
        m_contents->setProperty("dxClientArea", true);
        m_contents->resize(185, 41);
        setWidget(m_contents);
        setWidgetResizable(false);
        m_contents->installEventFilter(this);
        resize(185, 41);
        Policies();
    }
    QWidget* ClientWidget() override { return m_contents; }
    qint32 Color() const override { return FromQColor(m_contents->palette().color(QPalette::Window)); }
    void SetColor(qint32 v) override { SetPaletteColor(m_contents, QPalette::Window, v); }
    bool AutoScroll() const override { return m_autoScroll; }
    void SetAutoScroll(bool v) override
    {
        m_autoScroll = v;
        Policies();
    }
    bool HorzBarVisible() const override { return m_horz; }
    void SetHorzBarVisible(bool v) override
    {
        m_horz = v;
        Policies();
    }
    bool VertBarVisible() const override { return m_vert; }
    void SetVertBarVisible(bool v) override
    {
        m_vert = v;
        Policies();
    }

protected:
    // The contents grow to hold every control placed in them.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The event arrives while the child may not have its geometry yet, so the fitting is
        // queued and runs once the current code has returned to the event loop.
        if (o == m_contents && (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved))
            QMetaObject::invokeMethod(
                this, [this] { FitContents(); }, Qt::QueuedConnection);
        return QScrollArea::eventFilter(o, e);
    }
    void showEvent(QShowEvent* e) override
    {
        QScrollArea::showEvent(e);
        FitContents();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        // The base class stops after the Qt handling because the contents are a separate client
        // widget; fitting them to the new viewport is done here.
        TQtControl::resizeEvent(e);
        FitContents();
    }

private:
    void Policies()
    {
        // A bar can appear when both its own flag and automatic scrolling are on. Even then Qt
        // shows it just when the contents need it.
        const auto policy
            = [this](bool on) { return on && m_autoScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff; };
        setHorizontalScrollBarPolicy(policy(m_horz));
        setVerticalScrollBarPolicy(policy(m_vert));
    }
    void FitContents()
    {
        // Starts from the viewport, so the contents are not smaller than the visible area. With a
        // viewport of 180 x 40 and a control of 50 x 20 at (10, 100), the contents become 180 x
        // 120.
        QRect r(0, 0, viewport()->width(), viewport()->height());
        for (QWidget* w : m_contents->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) r |= w->geometry();
        m_contents->resize(r.width(), r.height());
    }

    QWidget* m_contents = nullptr;
    bool m_autoScroll = true, m_horz = true, m_vert = true;
};

// A bar the user drags to resize the control aligned before it.
class TQtSplitter : public TQtControl<QFrame> {
public:
    TQtSplitter() : TQtControl(TControlKind::Splitter)
    {
        setFrameShape(QFrame::NoFrame);
        resize(3, 100);
        setCursor(Qt::SplitHCursor);
    }
    void SetAlign(TAlign v) override
    {
        // The cursor shows the direction in which the bar can be dragged: up and down for top and
        // bottom, sideways for the rest.
        TQtControl::SetAlign(v);
        setCursor(v == TAlign::alTop || v == TAlign::alBottom ? Qt::SplitVCursor : Qt::SplitHCursor);
    }

protected:
    // Global positions are used because the bar moves under the mouse while it is dragged;
    // positions relative to it would jump with each layout.
    void mousePressEvent(QMouseEvent* e) override { m_press = e->globalPosition().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton)) return;
        const QPoint now = e->globalPosition().toPoint();
        const QPoint d = now - m_press;
        // Moved on with each event, so the distance is the step since the last event and not since
        // the press.
        m_press = now;
        QWidget* neighbour = Neighbour();
        if (!neighbour) return;
        switch (Align()) {
        // The sign depends on the side. A drag of 5 pixels to the right makes a left neighbour of
        // 100 pixels 105 wide and a right one 95; the size stops at 0.
        case TAlign::alLeft:
            neighbour->resize(std::max(0, neighbour->width() + d.x()), neighbour->height());
            break;
        case TAlign::alRight:
            neighbour->resize(std::max(0, neighbour->width() - d.x()), neighbour->height());
            break;
        case TAlign::alTop:
            neighbour->resize(neighbour->width(), std::max(0, neighbour->height() + d.y()));
            break;
        case TAlign::alBottom:
            neighbour->resize(neighbour->width(), std::max(0, neighbour->height() - d.y()));
            break;
        default:
            return;
        }
        // The neighbour's size was changed directly in Qt, so the parent's aligned parts, this bar
        // among them, are laid out here to close up with it.
        Realign();
    }

private:
    // The control of the same alignment placed before it.
    QWidget* Neighbour() const
    {
        QWidget* parent = parentWidget();
        if (!parent) return nullptr;
        QWidget* found = nullptr;
        for (QObject* o : parent->children()) {
            // The search stops at the bar itself, so the last match wins. Parts of one alignment
            // are laid out in child order, which makes it the one next to the bar.
            if (o == this) break;
            auto* part = dynamic_cast<TWindowPart*>(o);
            if (part && part->Align() == Align()) found = qobject_cast<QWidget*>(o);
        }
        return found;
    }
    QPoint m_press;
};

class TQtComboBox : public TQtControl<QComboBox> {
public:
    TQtComboBox() : TQtControl(TControlKind::ComboBox)
    {
        // Has to come before lineEdit() is connected below, as a combo box that is not editable
        // has no line edit. Enter on typed text does not add an item.
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        resize(145, 21);
        // The user's choices and typing change it; the script's do not.
        connect(this, &QComboBox::activated, this, [this] {
            if (OnChange) OnChange();
        });
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (OnChange) OnChange();
        });
    }
    QString Text() const override { return currentText(); }
    // Changes just the edit line: the item index stays, even if the text equals one of the items.
    void SetText(const QString& v) override { setEditText(v); }
    int ItemCount() const override { return count(); }
    QString ItemText(int i) const override { return itemText(i); }
    void AddItem(const QString& v) override { addItem(v); }
    void ClearItems() override { clear(); }
    int ItemIndex() const override { return currentIndex(); }
    // An index outside the list selects nothing.
    void SetItemIndex(int v) override { setCurrentIndex(v >= 0 && v < count() ? v : -1); }
    int DropDownCount() const override { return maxVisibleItems(); }
    void SetDropDownCount(int v) override { setMaxVisibleItems(std::max(1, v)); }
};

// A list box; with check boxes, a check list box.
class TQtListBox : public TQtControl<QListWidget> {
public:
    explicit TQtListBox(bool checks)
        : TQtControl(checks ? TControlKind::CheckListBox : TControlKind::ListBox), m_checks(checks)
    {
        resize(121, 97);
        connect(this, &QListWidget::itemClicked, this, [this] {
            if (OnClick) OnClick();
        });
        // Qt sends this signal for changes made by code too, also while an item is being set up.
        // The updating flag filters those out, so OnClickCheck reports the user's ticks.
        connect(this, &QListWidget::itemChanged, this, [this] {
            if (!m_updating && m_checks && OnClickCheck) OnClickCheck();
        });
    }
    // A list paints its background with the Base colour and not with Window, so that role is read
    // and set.
    qint32 Color() const override { return FromQColor(palette().color(QPalette::Base)); }
    void SetColor(qint32 v) override { SetPaletteColor(this, QPalette::Base, v); }
    int ItemCount() const override { return count(); }
    QString ItemText(int i) const override { return item(i) ? item(i)->text() : QString(); }
    void AddItem(const QString& v) override
    {
        // The item is in the list from its construction, so setting its flags and check state
        // would already report changes; the flag covers all of it.
        m_updating = true;
        auto* it = new QListWidgetItem(v, this);
        if (m_checks) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        m_updating = false;
    }
    void ClearItems() override { clear(); }
    int ItemIndex() const override { return currentRow(); }
    void SetItemIndex(int v) override
    {
        if (v >= 0 && v < count()) {
            setCurrentRow(v);
        } else {
            // Leaving the current row does not by itself cover the items of a multiple selection,
            // so the selection is cleared as well.
            clearSelection();
            setCurrentRow(-1);
        }
    }
    bool ItemSelected(int i) const override { return item(i) && item(i)->isSelected(); }
    void SetItemSelected(int i, bool v) override
    {
        if (item(i)) item(i)->setSelected(v);
    }
    bool ItemChecked(int i) const override { return item(i) && item(i)->checkState() == Qt::Checked; }
    void SetItemChecked(int i, bool v) override
    {
        // An index without an item is ignored, in the same way as the readers above return empty
        // or false for it.
        if (!item(i)) return;
        m_updating = true;
        item(i)->setCheckState(v ? Qt::Checked : Qt::Unchecked);
        m_updating = false;
    }
    bool MultiSelect() const override { return selectionMode() != QAbstractItemView::SingleSelection; }
    void SetMultiSelect(bool v) override
    {
        m_multi = v;
        Mode();
    }
    bool ExtendedSelect() const override { return m_extended; }
    void SetExtendedSelect(bool v) override
    {
        m_extended = v;
        Mode();
    }

private:
    // Many items select with the keys as extended selection says.
    void Mode()
    {
        // Extended selection matters just together with multiple selection. By default it is on
        // but the mode is single; turning multiple on gives the mode with Shift and Ctrl, and
        // turning extended off then makes each click toggle its item.
        setSelectionMode(!m_multi ? QAbstractItemView::SingleSelection
                : m_extended      ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::MultiSelection);
    }
    bool m_checks;
    bool m_updating = false;
    bool m_multi = false, m_extended = true;
};

class TQtEdit : public TQtControl<QLineEdit> {
public:
    TQtEdit() : TQtControl(TControlKind::Edit)
    {
        resize(121, 21);
        // Unlike the combo box, an edit also reports text set by the script, so a handler that
        // calls SetText is entered again if the text differs.
        connect(this, &QLineEdit::textChanged, this, [this] {
            if (OnChange) OnChange();
        });
    }
    QString Text() const override { return text(); }
    void SetText(const QString& v) override { setText(v); }
};

// A check box or radio button: the caption on the right, or on the left.
template <class W> class TQtCheck : public TQtControl<W> {
public:
    explicit TQtCheck(TControlKind kind) : TQtControl<W>(kind)
    {
        W::resize(97, 17);
        // Sent for clicks and not for SetChecked, so a script can set the state without running
        // its own handler.
        QObject::connect(this, &W::clicked, this, [this] {
            if (this->OnClick) this->OnClick();
        });
    }
    QString Caption() const override { return W::text(); }
    void SetCaption(const QString& v) override { W::setText(v); }
    bool Checked() const override { return W::isChecked(); }
    void SetChecked(bool v) override { W::setChecked(v); }
    TLeftRight Alignment() const override
    {
        // The layout direction carries the alignment: right to left places the caption left of the
        // box, which is taLeftJustify.
        return W::layoutDirection() == Qt::RightToLeft ? TLeftRight::taLeftJustify
                                                       : TLeftRight::taRightJustify;
    }
    void SetAlignment(TLeftRight v) override
    {
        W::setLayoutDirection(v == TLeftRight::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    }
};

class TQtRadioGroup : public TQtControl<QGroupBox> {
public:
    TQtRadioGroup() : TQtControl(TControlKind::RadioGroup)
    {
        resize(185, 105);
        m_grid = new QGridLayout(this);
        m_buttons = new QButtonGroup(this);
        connect(m_buttons, &QButtonGroup::idClicked, this, [this] {
            if (OnClick) OnClick();
        });
    }
    QString Caption() const override { return title(); }
    void SetCaption(const QString& v) override { setTitle(v); }
    int ItemCount() const override { return int(m_buttons->buttons().size()); }
    QString ItemText(int i) const override
    {
        QAbstractButton* b = m_buttons->button(i);
        return b ? b->text() : QString();
    }
    void AddItem(const QString& v) override
    {
        auto* b = new QRadioButton(v, this);
        // The id is the number of items before this one, so ids run 0, 1, 2 and serve as item
        // indexes throughout the class.
        m_buttons->addButton(b, ItemCount());
        Arrange();
    }
    void ClearItems() override
    {
        // buttons() returns a copy, so removing during the loop is allowed. Afterwards the count
        // is 0 and new items get ids from 0 again.
        for (QAbstractButton* b : m_buttons->buttons()) {
            m_buttons->removeButton(b);
            delete b;
        }
    }
    int ItemIndex() const override { return m_buttons->checkedId(); }
    void SetItemIndex(int v) override
    {
        if (QAbstractButton* b = m_buttons->button(v)) {
            // Checking by code does not send idClicked, so OnClick is not called.
            b->setChecked(true);
        } else if (QAbstractButton* checked = m_buttons->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked. For an index
            // without a button, such as -1, exclusivity is lifted for a moment so that none stays
            // chosen.
            m_buttons->setExclusive(false);
            checked->setChecked(false);
            m_buttons->setExclusive(true);
        }
    }
    int Columns() const override { return m_columns; }
    void SetColumns(int v) override
    {
        m_columns = std::max(1, v);
        Arrange();
    }

private:
    // The items fill the columns top to bottom, column by column.
    void Arrange()
    {
        const QList<QAbstractButton*> buttons = m_buttons->buttons();
        // The buttons are taken out of the grid first, because a new item or column count can
        // change the cell of those already placed.
        for (QAbstractButton* b : buttons) m_grid->removeWidget(b);
        // Rounded up: 5 items in 2 columns need (5 + 2 - 1) / 2 = 3 rows. Items 0 to 2 fill the
        // first column and items 3 and 4 the second.
        const int rows = (int(buttons.size()) + m_columns - 1) / m_columns;
        for (int i = 0; i < buttons.size(); ++i) {
            // Fetched by id and not by list position, so the layout follows the item index.
            QAbstractButton* b = m_buttons->button(i);
            m_grid->addWidget(b, i % std::max(1, rows), i / std::max(1, rows));
        }
    }
    QGridLayout* m_grid = nullptr;
    QButtonGroup* m_buttons = nullptr;
    int m_columns = 1;
};

class TQtStringGrid : public TQtControl<QTableWidget> {
public:
    TQtStringGrid() : TQtControl(TControlKind::StringGrid, 2, 2)
    {
        resize(320, 120);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        connect(
            this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int oldRow, int oldCol) {
                // Ignored are the change this handler makes itself when it goes back, and a change
                // to no cell, which Qt reports with negative numbers. Note that Qt passes the row
                // first and the callback takes the column first.
                if (m_back || row < 0 || col < 0 || !OnSelectCell) return;
                bool can = true;
                OnSelectCell(col, row, can);
                // A refused cell gives the selection back to the old one, unless there was none
                // before, in which case the new cell stays current.
                if (can || oldRow < 0) return;
                m_back = true;
                setCurrentCell(oldRow, oldCol);
                m_back = false;
            });
    }
    int ColCount() const override { return columnCount(); }
    int RowCount() const override { return rowCount(); }
    QString Cell(int c, int r) const override
    {
        // Qt keeps no item for a cell that was never written, and it reads as empty text. Column
        // and row change places here, as QTableWidget takes the row first.
        const QTableWidgetItem* it = item(r, c);
        return it ? it->text() : QString();
    }
    void SetCell(int c, int r, const QString& v) override
    {
        // A write outside the grid is ignored; it does not make the grid larger.
        if (c < 0 || r < 0 || c >= columnCount() || r >= rowCount()) return;
        if (QTableWidgetItem* it = item(r, c))
            it->setText(v);
        else
            setItem(r, c, new QTableWidgetItem(v));
    }

private:
    bool m_back = false;
};

class TQtMemo : public TQtControl<QPlainTextEdit> {
public:
    TQtMemo() : TQtControl(TControlKind::Memo) { resize(185, 89); }
    QStringList Lines() const override
    {
        const QString text = toPlainText();
        // An empty document still has one block, so its text alone cannot tell none from one empty
        // line. The flag from SetLines decides: it gives an empty list after an empty list and one
        // empty string after a single empty line.
        return text.isEmpty() && document()->blockCount() <= 1 && !m_oneEmptyLine
            ? QStringList()
            : text.split(QLatin1Char('\n'));
    }
    void SetLines(const QStringList& v) override
    {
        // One empty line and none read the same in the text: keep which.
        m_oneEmptyLine = v.size() == 1 && v.first().isEmpty();
        setPlainText(v.join(QLatin1Char('\n')));
    }
    TScrollStyle ScrollBars() const override { return m_scrollBars; }
    void SetScrollBars(TScrollStyle v) override
    {
        m_scrollBars = v;
        // A bar is either shown permanently or not at all; none appears just because the text has
        // grown.
        const bool h = v == TScrollStyle::ssHorizontal || v == TScrollStyle::ssBoth;
        const bool w = v == TScrollStyle::ssVertical || v == TScrollStyle::ssBoth;
        setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(w ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    bool WordWrap() const override { return lineWrapMode() == QPlainTextEdit::WidgetWidth; }
    void SetWordWrap(bool v) override
    {
        setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }

private:
    TScrollStyle m_scrollBars = TScrollStyle::ssNone;
    bool m_oneEmptyLine = false;
};

class TQtGauge : public TQtControl<QProgressBar> {
public:
    TQtGauge() : TQtControl(TControlKind::Gauge)
    {
        resize(100, 100);
        setRange(0, 100);
        setValue(0);
    }
    qint32 BackColor() const override { return FromQColor(palette().color(QPalette::Base)); }
    void SetBackColor(qint32 v) override { SetPaletteColor(this, QPalette::Base, v); }
    qint32 ForeColor() const override { return FromQColor(palette().color(QPalette::Highlight)); }
    void SetForeColor(qint32 v) override { SetPaletteColor(this, QPalette::Highlight, v); }
    int MinValue() const override { return minimum(); }
    void SetMinValue(int v) override { setMinimum(v); }
    int MaxValue() const override { return maximum(); }
    void SetMaxValue(int v) override { setMaximum(v); }
    int Progress() const override { return value(); }
    // QProgressBar ignores a value outside its range. Clamping makes it go to the end instead: 120
    // in a range of 0 to 100 shows as 100.
    void SetProgress(int v) override { setValue(std::clamp(v, minimum(), maximum())); }
};

// ---------------------------------------------------------------- tree and list views

// What the tree and list views share: what the view holds is shown again
// once the events of the moment are done (a view changed from inside a
// handler of its own widget never loses the item that handler holds), and
// nothing the widget reports while it is refilled reaches the view.
template <class Part> class TQtViewWidget : public TQtPart<QTreeWidget, TViewControlPart> {
public:
    TQtViewWidget()
    {
        // The selection stays visible when the view loses the focus.
        QPalette p = palette();
        // Inactive windows and views get the highlight colours of the active state; with many
        // styles the chosen item would otherwise turn pale.
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
            p.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(p);
    }
    void Rebuild() override
    {
        // Several changes in a row lead to one refill, which shows the state at the time it runs.
        if (m_pending) return;
        m_pending = true;
        // Tied to this widget, so the call is dropped if the widget is gone by then. The pending
        // flag is cleared before filling, so a change made during the fill queues another one.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            m_filling = true;
            Fill();
            m_filling = false;
        });
    }
    // Fills the widget from the view at once (the pending refill, if any,
    // finds nothing new).
    void FillNow()
    {
        // While this flag is set, the signal handlers of the tree and list widgets pass nothing
        // on. Without it, clearing and selecting during a fill would change the very view being
        // read.
        m_filling = true;
        Fill();
        m_filling = false;
    }

protected:
    virtual void Fill() = 0;
    bool m_filling = false;

private:
    bool m_pending = false;
};

// The tree view: one item a node, its element's node kept with it; an item
// whose node can open shows its button; opening, closing and choosing an
// item go to the view.
class TQtTreeView : public TQtViewWidget<TKavra_TreeView> {
public:
    explicit TQtTreeView(TKavra_TreeView& view) : m_view(view)
    {
        setHeaderHidden(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
            if (!m_filling) m_view.Expand(NodeOf(item));
        });
        connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
            if (!m_filling) m_view.Collapse(NodeOf(item));
        });
        connect(
            this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (!m_filling) m_view.Select(NodeOf(item));
            });
    }

protected:
    void Fill() override
    {
        // All items are made anew, so no item pointer survives a fill; the current item is found
        // again through the view's selected node.
        clear();
        QTreeWidgetItem* current = nullptr;
        for (const auto& root : m_view.Roots()) {
            auto* item = new QTreeWidgetItem(this);
            Add(item, root.get(), current);
        }
        // Opened after all are made: opening makes no node here.
        std::function<void(QTreeWidgetItem*)> open = [&](QTreeWidgetItem* item) {
            if (NodeOf(item) && NodeOf(item)->expanded) item->setExpanded(true);
            for (int i = 0; i < item->childCount(); ++i) open(item->child(i));
        };
        for (int i = 0; i < topLevelItemCount(); ++i) open(topLevelItem(i));
        // If the selected node lies under a closed one, no item was made for it, and this sets no
        // current item.
        setCurrentItem(current);
    }

private:
    static TKavra_TreeView::TNode* NodeOf(QTreeWidgetItem* item)
    {
        // An item holds a plain pointer to the view's node and does not own it. No item gives
        // null, which is also what Select receives when nothing is current.
        return item ? static_cast<TKavra_TreeView::TNode*>(item->data(0, Qt::UserRole).value<void*>())
                    : nullptr;
    }
    void Add(QTreeWidgetItem* item, TKavra_TreeView::TNode* node, QTreeWidgetItem*& current)
    {
        item->setText(0, node->text);
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
        if (node == m_view.SelectedNode()) current = item;
        // The children of a closed node are not added, so the button has to be forced on or off.
        // The items below it appear in a fill that finds the node expanded.
        if (!node->expanded) {
            // A closed node's placeholder is not shown; its button is.
            item->setChildIndicatorPolicy(TKavra_TreeView::HasButton(node)
                    ? QTreeWidgetItem::ShowIndicator
                    : QTreeWidgetItem::DontShowIndicator);
            return;
        }
        for (const auto& child : node->children) Add(new QTreeWidgetItem(item), child.get(), current);
    }

    TKavra_TreeView& m_view;
};

// The list view: the view's columns and rows, check boxes when it has
// them; choosing, clicking and ticking an item and clicking a column's
// header go to the view.
class TQtListView : public TQtViewWidget<TKavra_ListView> {
public:
    explicit TQtListView(TKavra_ListView& view) : m_view(view)
    {
        setRootIsDecorated(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        connect(
            this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                // The index is the item's position among the top-level items, which Fill adds in
                // the order of the view's items; -1 stands for no choice.
                if (!m_filling) m_view.SelectItem(item ? indexOfTopLevelItem(item) : -1);
            });
        connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
            if (!m_filling) m_view.Click();
        });
        connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
            // The check boxes are in column 0, so changes of other columns say nothing about them,
            // and neither does any change in a view without check boxes.
            if (m_filling || column != 0 || !m_view.CheckBoxes) return;
            m_view.SetItemChecked(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
        });
        connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
            if (!m_filling && m_view.ColumnsClickable()) m_view.ColumnClick(column);
        });
    }

protected:
    void Fill() override
    {
        clear();
        const auto& columns = m_view.ListColumns();
        // At least one column is kept, since the caption of each item is written to column 0 even
        // when the view defines no columns.
        setColumnCount(std::max<int>(1, int(columns.size())));
        QStringList captions;
        for (const auto& c : columns) captions << c.caption;
        setHeaderLabels(captions);
        header()->setSectionsClickable(m_view.ColumnsClickable());
        for (const auto& it : m_view.Items()) {
            auto* item = new QTreeWidgetItem(this);
            item->setText(0, it.caption);
            // Column 0 belongs to the caption, so sub-item 0 goes to column 1 and so on.
            for (int c = 0; c < it.subItems.size(); ++c) item->setText(c + 1, it.subItems[c]);
            Qt::ItemFlags flags = item->flags();
            if (m_view.CheckBoxes) {
                flags |= Qt::ItemIsUserCheckable;
                item->setCheckState(0, it.checked ? Qt::Checked : Qt::Unchecked);
            }
            if (!m_view.ReadOnly) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
        }
        for (int c = 0; c < int(columns.size()); ++c) {
            // A width of 0 or less means fitting the column to its contents, which is why this
            // loop comes after the items were added.
            if (columns[size_t(c)].width > 0)
                setColumnWidth(c, columns[size_t(c)].width);
            else
                resizeColumnToContents(c);
        }
        // An index without an item gives null here, which leaves no item current.
        setCurrentItem(topLevelItem(m_view.SelectedIndex()));
    }

private:
    TKavra_ListView& m_view;
};

class TQtScriptFormFactory : public TScriptFormFactory {
public:
    std::unique_ptr<TDialogForm> CreateDialogForm() override { return std::make_unique<TQtDialogForm>(); }
    std::unique_ptr<TScriptControl> CreateControl(TControlKind kind) override
    {
        // The new controls come back without a parent and hidden, and the caller owns them. List
        // box and check list box share one class; a kind not listed gives null.
        switch (kind) {
        case TControlKind::Button:
            return std::make_unique<TQtButton>();
        case TControlKind::Label:
            return std::make_unique<TQtLabel>();
        case TControlKind::Panel:
            return std::make_unique<TQtPanel>();
        case TControlKind::ScrollBox:
            return std::make_unique<TQtScrollBox>();
        case TControlKind::Splitter:
            return std::make_unique<TQtSplitter>();
        case TControlKind::ComboBox:
            return std::make_unique<TQtComboBox>();
        case TControlKind::ListBox:
            return std::make_unique<TQtListBox>(false);
        case TControlKind::CheckListBox:
            return std::make_unique<TQtListBox>(true);
        case TControlKind::Edit:
            return std::make_unique<TQtEdit>();
        case TControlKind::CheckBox:
            return std::make_unique<TQtCheck<QCheckBox>>(TControlKind::CheckBox);
        case TControlKind::RadioButton:
            return std::make_unique<TQtCheck<QRadioButton>>(TControlKind::RadioButton);
        case TControlKind::RadioGroup:
            return std::make_unique<TQtRadioGroup>();
        case TControlKind::StringGrid:
            return std::make_unique<TQtStringGrid>();
        case TControlKind::Memo:
            return std::make_unique<TQtMemo>();
        case TControlKind::Gauge:
            return std::make_unique<TQtGauge>();
        }
        return nullptr;
    }
};

}  // namespace

QWidget* ClientWidgetOf(TWindowPart* part)
{
    // Where the children of a part belong: the separate client widget if it has one, otherwise the
    // part's own widget. Null gives null, which the callers test for.
    if (auto* area = dynamic_cast<TQtClientArea*>(part)) return area->ClientWidget();
    return dynamic_cast<QWidget*>(part);
}

void LayOutChildren(QWidget* parent, const QSize& oldSize)
{
    // The same two steps that a part takes in its own resize event, for a parent that does not run
    // them itself. An invalid old size skips the anchoring and still aligns.
    AnchorChildren(parent, oldSize);
    AlignChildren(parent);
}

void InstallScriptForms()
{
    // Static, because just its address is handed over: it has to outlive all users of the factory.
    // Installing again passes the same object.
    static TQtScriptFormFactory factory;
    SetScriptFormFactory(&factory);
    // Each maker gives its widget a reference to the view, so the view has to exist as long as the
    // widget calls on it.
    SetViewControlMakers([](TKavra_TreeView& v) -> TViewControlPart* { return new TQtTreeView(v); },
        [](TKavra_ListView& v) -> TViewControlPart* { return new TQtListView(v); });
    InstallProjectForms();
    InstallTextForms();
    InstallConditionFilterWindow();
}
