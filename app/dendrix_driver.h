#pragma once
// The test driver of the desktop program: runs a file of steps on the main
// window as a person would, each step by real Qt events (mouse clicks, keys),
// and answers the window's questions from a list instead of a person.
//
// Steps, one a line ("#" starts a comment line):
//   lhc CODE                    clicks the unit list row of the unit CODE
//   karta CAPTION               clicks the tab of that caption
//   stranka NAME CAPTION        clicks the page of that caption in the
//                               page control NAME of a tab ("PagConLHEvid")
//   klik NAME                   clicks the button (or any widget) NAME,
//                               named as the window names its members
//   nabidka NAME ITEM           opens the drop-down of the tool button NAME
//                               by its arrow and clicks the item ITEM (its
//                               object name) in the menu that shows
//   spin NAME nahoru|dolu       clicks an arrow of the header spin button
//   bunka GRID ROW COL TEXT     edits a cell of a record grid (ROW from 1,
//                               COL from 0): click, F2, the text, Enter
//   pole NAME TEXT              edits the field grid NAME ("POR_TEXT" ...)
//   volba NAME TEXT             opens the combo box NAME and clicks its
//                               item TEXT
//   mapa ODD DIL POR PSK        moves the mouse over the map to a point
//                               inside that stand group of the connected
//                               unit and clicks there (the map must show
//                               it); the point to the log
//   bod ODD DIL POR PSK         only the point to the log: "bod CODES: X Y"
//                               in pixels of the window's picture
//   mys ODD DIL POR PSK DX DY   moves the mouse over the map to the point
//                               of that stand group shifted by DX, DY
//                               pixels, without a click
//   kolo nahoru|dolu ODD DIL POR PSK
//                               moves the mouse over the map to the point of
//                               that stand group and turns the wheel one
//                               notch away from the user (nahoru) or
//                               towards the user (dolu) there
//   misto DX DY [prave]         moves the mouse over the map to the point
//                               DX, DY pixels from the centre of its image
//                               and clicks there (the right button with
//                               "prave"); the point in the map's
//                               coordinates to the log: "misto DX DY: X Y"
//   souradnice X Y [prave]      moves the mouse over the map to the pixel
//                               that shows the point X, Y of the map's
//                               coordinates and clicks there (the right
//                               button with "prave"); that pixel's point to
//                               the log: "souradnice X Y: X' Y'"
//   vrstva NAME                 the lines of the map's layer NAME, one a
//                               line: "vrstva NAME: X Y, X Y, ..."; "vrstva
//                               NAME: není" without the layer
//   snimek FILE.png             the window grabbed into a PNG file
//   modal FILE.png              the next modal window a step opens (the
//                               book's preview ...) grabbed into a PNG
//                               file, then closed; a window that scrolls
//                               its content gives that content whole, cut
//                               to what is drawn on it
//   vypis                       the window title, the tab and the header
//                               texts to the log; what the map tab says
//                               about a map it cannot show ("mapa
//                               nezobrazena: ..."); while the map is on,
//                               also the map's place, where its image lies
//                               in the window and the stand groups of its
//                               selections
//   radek GRID COL TEXT         clicks the row of a record grid whose cell
//                               in column COL (from 0) reads TEXT (blanks
//                               around it not counted); the row's texts to
//                               the log: "radek GRID: CELL | CELL ..."
//   dialog STEP                 a step for the next modal window that a
//                               later step opens (a dialog asking for the
//                               settings of a command ...): the steps
//                               "dialog" gathers run in that window, in
//                               order, as soon as it shows; a window left
//                               open by them is closed by its frame. In the
//                               window: klik NAME, volba NAME TEXT, text
//                               NAME TEXT (types into the line edit NAME,
//                               its former text selected), zaskrtnuti NAME
//                               ano|ne (clicks the check box NAME when it is
//                               not so), polozka NAME TEXT ano|ne (clicks
//                               the item TEXT of the check list NAME and
//                               ticks or clears its box by the space bar
//                               when it is not so), snimek FILE.png, radek GRID COL
//                               TEXT (as below), pis TEXT (types the text
//                               key by key into the window's control that
//                               has the focus, its text editor when none
//                               has, and Enter); NAME as the window names
//                               its controls
//   hodnota NAME                the text of the control NAME (an edit, a
//                               combo box, a label, a button; "ano"/"ne"
//                               of a check box; the lines of a text box
//                               joined by " | ") to the log:
//                               "hodnota NAME: TEXT"
//   soubory DIR MASK            the files in DIR and the folders below it
//                               whose names match MASK ("*" and "?"), by
//                               their full paths in order, to the log:
//                               "soubory MASK: PATH | PATH ..."
//   karty                       the captions of the tabs shown, to the log:
//                               "karty: CAPTION | CAPTION ..."
//   pis TEXT                    types the text where the focus is, key by
//                               key, and Enter; the focused control to the
//                               log ("fokus: CLASS NAME")
//   klavesa KEY                 presses the key KEY ("F12", "Ctrl+S") where
//                               the focus is in the window
//   okno NAME STEP              a step in the shown window NAME (not modal:
//                               the engine's explorer "ExplorerForm", its
//                               property editor "FProp", ...; the newest of
//                               that name), as in a modal window, and
//                               there also: uzel PATH (the node of the
//                               window's tree along the texts of its nodes,
//                               "World/ObjectModel/...", each clicked and
//                               opened by the Right key; the window's status
//                               line to the log: "uzel PATH: TEXT"), stranka
//                               CAPTION (clicks the page of the window's
//                               tabs), vlastnost NAME TEXT (edits the value
//                               of the row NAME of the grid shown: click,
//                               F2, the text, Enter; "vlastnost NAME: TEXT"
//                               to the log), klik also a button by its
//                               caption or a button of a tool bar by its
//                               action's name or caption, pis TEXT (types
//                               the text key by key where the focus is in
//                               the window, and Enter), sloupce NAME (the
//                               header and the rows of the list with
//                               columns NAME to the log: "sloupce NAME: A |
//                               B ...", "radek NAME: A | B ..."), format
//                               NAME WORD (the format of the word in the
//                               text view NAME to the log: "format WORD:
//                               tucne|normalne #rrggbb"), kurzor NAME N
//                               (clicks line N of the text view NAME),
//                               klavesa KEY (a key pressed where the
//                               focus is in the window),
//                               cekej NAME TEXT (waits up to 30 s for the
//                               label NAME to say the text), tabulka NAME
//                               (the rows of the grid NAME to the log:
//                               "bunky NAME: A | B ...")
//   konec                       clicks "Konec"
// A click into a window that is not the active one activates it first, as
// a window manager does: the clicked control takes the focus and the one
// that had it is left.
// Answers, one a line: "ano", "ne", "vstup TEXT", "zrusit". The print
// dialog of a print job takes the next answer too: "vstup FILE.pdf" prints
// into that PDF file, any other calls the job off (dendrix.cpp).
#include "platform/ui/headlessui.h"
#include "platform/ui_widgets/widgetsui.h"

#include <QLabel>
#include <QProgressDialog>

#include <QStringList>
#include <QTextStream>

class TFVyrWie;

// The service of a driven run: questions take the next answer of the list
// (the safe "no" when it is used up), messages go to the log instead of a
// modal box, the rest (please-wait window, progress, cursor) to the Qt
// service.
class TDriverUi : public dx::ui::UserInteraction {
public:
    TDriverUi(const QStringList& answers, QTextStream& log);

    void message(const QString& text, dx::ui::MessageKind kind, const QString& caption) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    bool askAnoNe(const QString& text) override;
    bool askTwoButton(const QString& text, const QString& caption) override;
    dx::ui::Answer askFourButton(const QString& text, bool allowCancel, const QString& caption) override;
    std::optional<QString> inputText(
        const QString& caption, const QString& prompt, const QString& defaultValue, bool secret) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
    std::optional<QString> chooseFile(
        const QString& caption, const QString& startFolder, const QString& mask) override;
    void beep() override { }
    void setWaitCursor(bool on) override { m_widgets.setWaitCursor(on); }
    void pleaseWait(const QString& text) override { m_widgets.pleaseWait(text); }
    void progressStart(const QString& caption, int min, int max) override
    {
        m_widgets.progressStart(caption, min, max);
    }
    void progressPosition(int value) override { m_widgets.progressPosition(value); }
    void progressMaximum(int max) override { m_widgets.progressMaximum(max); }
    void progressText(const QString& text) override { m_widgets.progressText(text); }
    void progressEnd() override { m_widgets.progressEnd(); }
    void progressAllowCancel() override { m_widgets.progressAllowCancel(); }
    bool progressCancelled() override { return m_widgets.progressCancelled(); }

    // Messages of kind error shown so far.
    int errors() const { return m_errors; }

private:
    dx::ui::WidgetsUi m_widgets;
    dx::ui::HeadlessUi m_answers;
    QTextStream& m_log;
    int m_errors = 0;
};

// Runs the steps in order; stops at the first step that cannot be done
// (told in the log) and answers false then.
bool RunDriverSteps(TFVyrWie& window, const QStringList& steps, QTextStream& log);
