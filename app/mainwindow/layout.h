#pragma once
// The main window's widgets as data: each tab (and the record header) is a
// table of rows, one widget a row, that a short builder walks. A row names
// the kind of widget, its object name (scripts and tests find widgets by
// it), its parent by object name, its caption and its place in the
// parent's design coordinates; a few flags say what else it needs.
#include <QHash>
#include <QRect>
#include <QString>

#include <span>

class QWidget;

enum class TDruhPrvku : quint8 {
    Skupina,     // a group box with a title; a container of its tab
    Panel,       // a framed panel; a container of its tab
    Popis,       // a label: moved to the place's corner and sized to its text
    Tlacitko,    // a push button
    Editace,     // a one-line edit
    Vyber,       // a combo box
    Zaskrtnuti,  // a check box
    Spin,        // the record header's spin button
    Stranky,     // a tab widget of pages
    Stranka,     // a page of its parent tab widget, captioned by the text
};

enum TPriznakPrvku : unsigned {
    kVyplnuje = 1u << 0,   // a grid fills it: a layout keeps the grid at its size
    kVRozvrhu = 1u << 1,   // fills its parent through the parent's layout
    kSkryty = 1u << 2,     // hidden
    kNeaktivni = 1u << 3,  // disabled
    kJenCteni = 1u << 4,   // a read-only edit
    kCerveny = 1u << 5,    // red text
    kBezOkraje = 1u << 6,  // a panel without a frame
};

struct TRadekRozlozeni {
    TDruhPrvku druh;
    const char* jmeno;  // object name; empty: none
    const char* rodic;  // the parent's object name; empty: the root of the table
    const char* text;   // caption, title or text (UTF-8)
    QRect misto;        // geometry; none for a page or a widget laid out in its parent
    unsigned priznaky = 0;
    const char* popisek = nullptr;   // a label standing 16 above the control (UTF-8)
    const char* polozky = nullptr;   // the items of a combo box, separated by "|" (UTF-8)
    const char* vychozi = nullptr;   // the first text of an edit or combo box (UTF-8)
    const char* napoveda = nullptr;  // the tool tip (UTF-8)
};

// The widgets of a table built: every named one by its name, and the
// containers (group boxes and panels) among them.
struct TPostaveneRozlozeni {
    QHash<QString, QWidget*> prvky;
    QHash<QString, QWidget*> kontejnery;
    QWidget* Prvek(const QString& name) const { return prvky.value(name); }
};

// Builds the rows under the root in their order and adds what it made to
// `hotove`. A parent must be named by a row before it or be the root's
// name; a row whose parent is unknown raises (a fault of the table).
void PostavRozlozeni(QWidget* root, std::span<const TRadekRozlozeni> rows, TPostaveneRozlozeni& hotove);
