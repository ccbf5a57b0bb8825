#pragma once
// What the record grid and the field grid share: the colours of the
// engine's palette, the checks of an edited text, the colour-mark key, the
// painting of one data cell and the focus move of the cursor rules.
#include "forest/records/colourmarks.h"

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;
class QPainter;
class QWidget;

// A colour of the engine (blue-green-red, system colours with the high
// byte) as Qt's; the system colours as the classic desktop scheme has them.
QColor ToQColor(TColor c);
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBtnFace = TColor(0xFF00000F);

// The checks of a text edited into a field with the descriptor's limits:
// length (trimmed first when `trimForLength`), type ('I' digits, 'A'
// letters, spaces and hyphens, 'F' a number in the user's format with "."
// or the program's separator) and decimals. True when it may be stored.
bool EditTextAccepted(
    const QString& text, int pocetZnaku, QChar typPolozky, int desMista, bool trimForLength);
// Writes an accepted text into the record's property through the element
// model's text form; numbers are trimmed first, and a text that is no whole
// number is refused for an integer property (it would be stored as 0).
// False when nothing was written.
bool WritePropertyText(TElement* e, const TPropInfo* p, const QString& text);
// The error signal of a refused edit: 32 beeps.
void RefuseWithBeeps();
// Whether a key typed into the cell editor is refused: at the length limit
// (the text less its selection already has `pocetZnaku` characters) any
// character from "0" upwards; with `numericOnly` any character above "9".
bool KeyRefused(const QKeyEvent* key, const QLineEdit* editor, int pocetZnaku, bool numericOnly);
// The "$" key: an aqua or fuchsia mark becomes yellow, any other aqua; the
// record is flagged as edited.
void ToggleColourMark(TObecnyLesniPrvek* e, const QString& propertyName);

// The fonts of the cells and of the error marker.
QFont CellFont();
QFont SmallFont(int points);

// Paints a data cell: the background, the error marker with the count when
// above 0, then the text (yellow on the selection) shrunk to fit. True when
// the text ends above the rectangle's bottom.
bool PaintDataCell(QPainter& p, const QRect& r, const QString& text, TPoziceTisku align, QColor background,
    bool selectedActive, int chyba, const QFont& font);
// The smallest height, from `height` up in steps of 2, at which the text
// fits the cell's width at the smallest font.
int GrownRowHeight(const QString& text, int width, int height, const QFont& font);

// Moves the focus as a cursor rule's target says ("control" or
// "control#property"): the first widget below `form` of that object name
// (case ignored) is shown and focused; a record grid also gets the row of
// its set's current record (without exit actions) and the property's
// column; a combo box is dropped down when allowed. An object of that name
// that is no widget is reported and passed over; a name that matches
// nothing leaves the focus where it is. Then ShowStopwatch.
void MoveFocusToTarget(QWidget* form, const QString& target, bool dropDownAllowed);

// The cells of both grids: painted by `paintCell`, edited in a line editor
// in `editorFont`, which `openEditor` is kept in while it is open; a key
// typed into it goes to `editorKey` first (true: consumed). An unchanged
// text is no edit: nothing is stored.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    explicit TGridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) { }
    std::function<void(QPainter*, const QRect&, const QModelIndex&)> paintCell;
    std::function<QFont()> editorFont;
    std::function<bool(QLineEdit*, QKeyEvent*)> editorKey;
    QPointer<QLineEdit>* openEditor = nullptr;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// Calls `onLeave` whenever the focus moves from the widget or anything in
// it (its cell editor) to somewhere outside it; not after the widget went.
void CallOnFocusLeaving(QWidget* w, std::function<void()> onLeave);
// Stops calling the widget's leave handler; a widget that registered one
// calls this first in its destructor, before its own parts are gone (the
// focus leaves a widget while QWidget's destructor runs).
void StopCallingOnFocusLeaving(QWidget* w);
