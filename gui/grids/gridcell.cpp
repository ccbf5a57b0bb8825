/*
 * Carries an edited text from the cell editor into a record's property, paints a data cell and
 * moves the focus to a rule's target. The delegate fills a line editor from the model, offers each
 * key press to the grid's callback and hands a changed text back through the model's setData. From
 * there the record grid calls EditTextAccepted and then WritePropertyText, and signals a failure
 * of either with RefuseWithBeeps. Painting goes through a callback as well, so the delegate knows
 * nothing of records. The focus handlers at the end treat a widget and its children as one unit.
 */
#include "gui/grids/gridcell.h"

#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "forest/entry/cursorrules.h"
#include "gui/celltext/celltext.h"
#include "gui/grids/recordgrid.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPolygon>

#include <cmath>

QColor ToQColor(TColor c)
{
    // The named system colours are picked out first, because the high-byte test below would turn a
    // system colour into the same 240, 240, 240.
    switch (c) {
    case clInfoBk:
        return QColor(255, 255, 225);
    case cl3DLight:
        return QColor(227, 227, 227);
    case clBtnFace:
        return QColor(240, 240, 240);
    default:
        break;
    }
    if (quint32(c) & 0xFF000000u) return QColor(240, 240, 240);  // another system colour
    // The low byte is red and the third byte blue: clNavy, 0x800000, gives red 0, green 0 and blue
    // 128.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

namespace {

// The text as a number of the user's format: the program's decimal
// separator, no digit grouping.
bool ParsesInUserFormat(const QString& text)
{
    // With a comma as separator "2,5" becomes "2.5" and is parsed, while "2.5" itself is refused
    // here; EditTextAccepted gives such a text a second try with its dots turned into commas.
    QString t = text.trimmed();
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.'))) return false;
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    QLocale c = QLocale::c();
    // The C locale groups digits with commas, so without this option "1,234" could pass as 1234
    // when the program's separator is the dot.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    c.toDouble(t, &ok);
    return ok;
}

}  // namespace

// The checks run in the order length, type, decimals, and nothing is changed by them. For type 'F'
// with 5 characters and 2 decimals, "123,45" fails on its 6 characters, "2,755" fails on 5 - 1 - 1
// = 3 decimals, and "2,75" passes.
bool EditTextAccepted(const QString& text, int pocetZnaku, QChar typPolozky, int desMista, bool trimForLength)
{
    const QString trimmed = text.trimmed();
    // A limit of 0 means no limit. Untrimmed, " 2,5" counts as 4 characters; trimmed, as 3.
    if (pocetZnaku != 0 && (trimForLength ? trimmed : text).size() > pocetZnaku) return false;
    if (typPolozky == QLatin1Char('I') && !text.isEmpty()) {
        // An empty text is allowed for an integer, a text of nothing but blanks is not. Signs fail
        // the digit test, so "-5" is refused.
        if (trimmed.isEmpty()) return false;
        for (QChar ch : trimmed)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    }
    if (typPolozky == QLatin1Char('A')) {
        for (QChar ch : trimmed) {
            // Unaccented Latin letters are meant here: an accented letter is refused.
            const ushort u = ch.unicode();
            const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
            if (!letter && u != ' ' && u != '-') return false;
        }
    }
    if (typPolozky == QLatin1Char('F')) {
        if (!text.isEmpty() && !ParsesInUserFormat(text)) {
            QString commas = text;
            commas.replace(QLatin1Char('.'), QLatin1Char(','));
            if (!ParsesInUserFormat(commas)) return false;
        }
        // A limit of 0 leaves the decimals unchecked; it does not demand a whole number.
        if (desMista != 0) {
            int at = text.indexOf(QLatin1Char(','));
            if (at < 0) at = text.indexOf(QLatin1Char('.'));
            if (at >= 0 && text.size() - at - 1 > desMista) return false;
        }
    }
    return true;
}

// Turns each kind of failure into false, an exception of the element model included, so that the
// caller has one result to act on. Text properties keep their outer spaces, numbers lose them.
bool WritePropertyText(TElement* e, const TPropInfo* p, const QString& text)
{
    if (!e || !p || !p->CanWrite()) return false;
    QString value = text;
    if (p->kind == tkInteger || p->kind == tkInt64 || p->kind == tkFloat) value = value.trimmed();
    // A whole number that is none would be stored as 0.
    qint64 n = 0;
    // An empty text skips this test and is left to TextToPropValue. The parsed number itself is
    // not used, just the verdict.
    if ((p->kind == tkInteger || p->kind == tkInt64) && !value.isEmpty() && !ParseWholeInteger(value, n))
        return false;
    try {
        TextToPropValue(e, *p, value);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void RefuseWithBeeps()
{
    for (int i = 0; i < 32; ++i) dx::ui::ui().beep();
}

bool KeyRefused(const QKeyEvent* key, const QLineEdit* editor, int pocetZnaku, bool numericOnly)
{
    const QString t = key->text();
    if (t.size() != 1) return false;
    const QChar ch = t.at(0);
    // These pass even at the length limit, so the length must be checked again on commit: with a
    // limit of 5, a comma typed after "12345" gets into the editor and EditTextAccepted refuses
    // the 6 characters.
    if (ch < QLatin1Char('0')) return false;  // control characters, the space, signs and separators
    if (numericOnly && ch > QLatin1Char('9')) return true;
    if (pocetZnaku >= 1 && editor) {
        // The typed character replaces the selection: with "12345", a limit of 5 and two
        // characters selected, 3 are kept and the key is let through.
        const int kept = int(editor->text().size()) - int(editor->selectedText().size());
        if (kept >= pocetZnaku) return true;
    }
    return false;
}

// Without a record nothing happens. The colour is read before it is set, so repeated presses
// alternate between aqua and yellow.
void ToggleColourMark(TObecnyLesniPrvek* e, const QString& propertyName)
{
    if (!e) return;
    const TColor now = GetBarva(e, propertyName);
    // No mark at all counts as unmarked; a colour of no kind reports itself.
    const bool blue = now != cl3DLight && IsBlueMarkColor(now);
    SetBarva(e, propertyName, blue ? clYellow : clAqua);
    e->SetBylEditovan(true);
}

QFont CellFont()
{
    QFont f(QStringLiteral("Arial CE"));
    f.setPointSize(10);
    f.setBold(true);
    return f;
}

QFont SmallFont(int points)
{
    QFont f(QStringLiteral("Small Fonts"));
    f.setPointSize(points);
    return f;
}

bool PaintDataCell(QPainter& p, const QRect& r, const QString& text, TPoziceTisku align, QColor background,
    bool selectedActive, int chyba, const QFont& font)
{
    p.save();
    p.fillRect(r, background);
    if (chyba > 0) {
        // For a cell 60 wide and 20 high at 0, 0 the marker's corners are (59, 0), (48, 4), (48,
        // 16) and (59, 19). It is drawn before the text, which may run over it.
        const int x80 = r.left() + int(std::nearbyint(r.width() * 0.8));
        const int y20 = r.top() + int(std::nearbyint(r.height() * 0.2));
        const int y80 = r.top() + int(std::nearbyint(r.height() * 0.8));
        QPolygon marker;
        marker << QPoint(r.right(), r.top()) << QPoint(x80, y20) << QPoint(x80, y80)
               << QPoint(r.right(), r.bottom());
        p.setPen(Qt::black);
        p.setBrush(ToQColor(clRed));
        p.drawPolygon(marker);
        p.setFont(SmallFont(7));
        CanvasTextOut(p, x80, y20, QString::number(chyba));
    }
    p.setBrush(Qt::NoBrush);
    p.setFont(font);
    p.setPen(selectedActive ? ToQColor(clYellow) : QColor(Qt::black));
    // QRect::bottom() is the last pixel row inside the cell, hence the + 1 for the lower edge. The
    // result tells the record grid whether the row has to grow.
    const bool fits
        = DrawWrappedTextShrinking(p, r.left() + 1, r.right() - 1, text, align, r.bottom() + 1, r.top());
    p.restore();
    return fits;
}

// Measures on a one-pixel scratch image, so nothing reaches the screen. From a height of 18 it
// tries 18, 20, 22 and so on, up to 418 at most.
int GrownRowHeight(const QString& text, int width, int height, const QFont& font)
{
    static QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter p(&scratch);
    QFont small = font;
    small.setPointSize(7);
    p.setFont(small);
    bool last = true;
    int h = height;
    // The widest text that fits nowhere ends this at a generous height.
    while (!DrawWrappedText(p, 1, width - 2, last, false, text, naLevo, h, 0) && h < height + 400) h += 2;
    return h;
}

void MoveFocusToTarget(QWidget* form, const QString& target, bool dropDownAllowed)
{
    if (form) {
        // "StGrmDrevina#VYSKA" splits into the control StGrmDrevina and the property VYSKA;
        // without "#" the property stays empty.
        const int hash = target.indexOf(QLatin1Char('#'));
        const QString name = hash < 0 ? target : target.left(hash);
        const QString property = hash < 0 ? QString() : target.mid(hash + 1);
        QWidget* chosen = nullptr;
        const QList<QObject*> all = form->findChildren<QObject*>();
        for (QObject* o : all) {
            if (o->objectName().compare(name, Qt::CaseInsensitive) != 0) continue;
            if (auto* w = qobject_cast<QWidget*>(o)) {
                chosen = w;
                break;
            }
            if (!name.isEmpty())
                dx::ui::ui().message(
                    QStringLiteral("Nastavovaná kontrola \"%1\" neni typu TWinControl").arg(name.toUpper()));
        }
        // An empty target matches the first widget without an object name in the loop above; this
        // test keeps the focus from going there.
        if (chosen && !name.isEmpty()) {
            chosen->setVisible(true);
            // Where this moves the focus, the leave handler of the grid losing it runs inside this
            // call, before the row and column below are set.
            chosen->setFocus(Qt::OtherFocusReason);
            if (auto* grid = dynamic_cast<TStringGridMuj*>(chosen)) {
                // With no current record, or one that is not shown, the row is 0, which SetLRow
                // ignores.
                grid->SetLRow(grid->RowAktualnihoPrvku());
                const int col = grid->ColDleProperty(property);
                // A column the grid does not show leaves the column as it is.
                if (col >= 0) grid->SetLCol(col);
                chosen->setVisible(true);
                chosen->setFocus(Qt::OtherFocusReason);
            } else if (auto* combo = qobject_cast<QComboBox*>(chosen)) {
                if (dropDownAllowed) combo->showPopup();
            }
        }
    }
    ShowStopwatch();
}

void TGridCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (paintCell) paintCell(p, option.rect, index);
}

QWidget* TGridCellDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    if (editorFont) e->setFont(editorFont());
    // The pointer belongs to the grid, which can thus commit the open editor itself; being a
    // QPointer it clears when the editor is deleted.
    if (openEditor) *openEditor = e;
    return e;
}

void TGridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
}

// Compares with the model's present text, so closing an untouched editor neither marks the record
// nor rewrites its value. The result of setData is dropped, as the grid signals a refusal itself.
void TGridCellDelegate::setModelData(
    QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (e && e->text() != index.data(Qt::EditRole).toString()) model->setData(index, e->text(), Qt::EditRole);
}

// The callback comes before the base class, which acts on Enter, Tab and Escape; a key it consumes
// reaches neither the base class nor the editor.
bool TGridCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && editorKey) {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && editorKey(editor, static_cast<QKeyEvent*>(event))) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void CallOnFocusLeaving(QWidget* w, std::function<void()> onLeave)
{
    // A move between the widget and its own cell editor has both ends inside and is no leaving. A
    // null `now`, as when the application loses the focus, counts as outside.
    QObject::connect(qApp, &QApplication::focusChanged, w, [w, onLeave](QWidget* old, QWidget* now) {
        const bool wasIn = old && (old == w || w->isAncestorOf(old));
        const bool isIn = now && (now == w || w->isAncestorOf(now));
        if (wasIn && !isIn) onLeave();
    });
}

void StopCallingOnFocusLeaving(QWidget* w)
{
    // Removes all focusChanged connections that have this widget as receiver, not just the latest
    // one.
    QObject::disconnect(qApp, &QApplication::focusChanged, w, nullptr);
}
