#pragma once
// The map sheet grids frame of the map window: the state-map sheets and
// the two old cadastral sheet systems under the mouse pointer, their sheet
// lines and the overlap lines drawn over the map once it is drawn, and a
// sheet found by its name zoomed to. The frame keeps what its window shows
// (the open state, the names at the pointer, the lists of its combo boxes);
// a window draws that state and writes the user's choices back as the
// frame's properties.
#include "gis/tools/formtool.h"

#include "gis/geometry/doublecoord.h"

#include <QStringList>

#include <functional>
#include <memory>

class TDevice;
class TMaps_SK;
class TInterpretMap_SK;
class TSMO;

class TMapSpacesFrame;

// The window of the frame, which the windowed program makes: it shows the
// frame's state and writes the user's choices back as the frame's
// properties; closing it posts message 55 with the frame as sender.
class TMapSpacesWindow {
public:
    virtual ~TMapSpacesWindow() = default;
    // The frame's state changed (the names at the pointer).
    virtual void Refresh() = 0;
    // Where the window is, kept while it is closed.
    virtual int Left() const = 0;
    virtual int Top() const = 0;
};
// Makes the shown window of an opened frame, placed at its FormLeft and
// FormTop; none: no window (the frame keeps its state all the same).
using TMapSpacesWindowMaker = std::function<std::unique_ptr<TMapSpacesWindow>(TMapSpacesFrame& frame)>;
// Installs the maker (none: uninstalls).
void SetMapSpacesWindowMaker(TMapSpacesWindowMaker maker);

class TMapSpacesFrame : public TKavraFrame {
    KAVRA_CLASS(TMapSpacesFrame, TKavraFrame)
public:
    static void DescribeClass(TClassBuilder<TMapSpacesFrame>& b);
    ~TMapSpacesFrame() override;

    // Opening fills the window's state from the sheet systems and the
    // properties; closing keeps the window's place.
    bool Active() const { return m_open; }
    void SetActive(bool open);

    qint32 FormLeft = 0, FormTop = 0;
    bool ShowSMO = false;
    qint32 ShowSMOScale = 50000;
    qint32 ShowSMOColor = 0;
    bool ShowSMOOverlay = false;
    qint32 ShowSMOOverlayColor = 0xFF;
    double ShowSMOOverlayH = 0, ShowSMOOverlayV = 0;
    bool ShowGusterberg = false, ShowStepan = false;
    qint32 ShowGusterbergColor = 0, ShowStepanColor = 0;
    bool ShowGusterbergSections() const { return m_sections[0]; }
    bool ShowStepanSections() const { return m_sections[1]; }
    void SetShowGusterbergSections(bool v);
    void SetShowStepanSections(bool v);
    qint32 ShowGusterbergSectionsColor = 0, ShowStepanSectionsColor = 0;

    // Find a sheet and zoom the map window to it.
    void FindSMOName(const QString& abbrev);
    // The 1:5000 sheet of Combo_SMO_Col and Combo_SMO_Row (0 when no
    // number) in the 1:50000 sheet of the abbreviation, counted from its
    // maximum corner; false without that sheet.
    bool SMOFindRect(const QString& abbrev, TDoubleRect& box);
    void FindGusterbergName(const QString& name);
    void FindStepanName(const QString& name);

    // The sheet systems, made or loaded on first use; a cadastral system
    // whose file fails to load is none.
    TSMO* SMO();
    TMaps_SK* Gusterberg();
    TMaps_SK* Stepan();

    // ---- what the window shows and the user's choices ----
    // The names at 1:50000, 1:25000, 1:10000, 1:5000, 1:2000 at the pointer.
    QStringList SMONames() const { return m_smoNames; }
    // The cadastral sheet at the pointer: "Mimo klad", "Error" or a name.
    QString GusterbergName() const { return m_skNames[0]; }
    QString StepanName() const { return m_skNames[1]; }
    QStringList SMOAbbreviations() const { return m_abbrevs; }
    QString Combo_SMO_Col, Combo_SMO_Row;
    QString Combo_S_Section, Combo_G_Section;

    // The window while the frame is open and a window maker is installed.
    TMapSpacesWindow* Window() const { return m_window.get(); }

    // The names of the sheets at a model point, as the pointer shows them.
    void ShowNamesAt(double x, double y);
    // The cadastral sheets shown (each system with its sections when
    // asked), then the SMO grid and overlap lines of the view, onto the
    // device.
    void DrawGrids(TDevice* device);

    void HandleMessage(TKavraMessage*& message, bool& handled) override;

private:
    TMaps_SK* LoadSystem(int which);
    // The renderer of the cadastral sheets, made on first use as a child.
    TInterpretMap_SK* SKInterpret();
    void ZoomTo(TElement* element);
    void CadastralName(int which, double x, double y);

    bool m_open = false;
    bool m_waitForDone = false;
    bool m_sections[2] = {false, false};
    bool m_busy = false;
    quint32 m_smo = 0;
    quint32 m_sk[2] = {0, 0};
    quint32 m_skInterpret = 0;
    bool m_skTried[2] = {false, false};
    QStringList m_smoNames;
    QString m_skNames[2];
    QStringList m_abbrevs;
    std::unique_ptr<TMapSpacesWindow> m_window;
};

void RegisterMapSpaceToolClasses();
