#pragma once
// The map manager: the map window's toolbar frame that picks the thematic
// map shown from the set "MAPS" and opens the editors of its layers, and
// the two editors themselves. The modal editor shows the maps on the left
// and one strip per layer of the chosen map; the non-modal one shows the
// layers of a map as a ticked list with colour cells, reordered by
// dragging. Every change made on a screen is written into the thematic
// model at once; redraws are asked for by engine messages.
//
// The tools here keep what their windows show; the Qt windows (the window
// folder) draw that state and pass the user's actions back to the tools.
#include "gis/controls/kavradialog.h"
#include "gis/tools/formtool.h"

#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TThematicConnection;
class TThematicLayer;
class TThematicMap;
class TThematicMaps;

// Engine messages of the map manager.
enum : int {
    tm_Review = 34,
    tm_ChangeThematicMap = 57,
};

// The colour dialog: opens on the colour and answers the one chosen, or
// nothing when the user cancelled. Colours are the engine's direct colours
// (red in the low byte). The windowed program installs the real dialog;
// without one every choice is cancelled.
using TColorChooser = std::function<std::optional<qint32>(qint32 color)>;
TColorChooser& MapColorChooser();

// ---------------------------------------------------------------- the frame

// The scripts the frame's popup menu runs.
enum class TMapManagerCommand { LayerSettings, SwitchOffAll, SwitchOnAll, RenewMaps, Profiles };

class TMapManagerFrame : public TKavraFrame {
    KAVRA_CLASS(TMapManagerFrame, TKavraFrame)
public:
    static void DescribeClass(TClassBuilder<TMapManagerFrame>& b);

    TThematicMaps* Maps() const;
    // Lists the set's maps, selects the actual one and shows it.
    void SetMaps(TThematicMaps* maps);
    // Shows the map of the selected entry unless it is already the
    // actual one (the first fill shows it anyway).
    void SetMapChange(bool v);
    // Opens the modal editor of the set.
    void SetSetting(bool v);

    // ---- what the drop-down list shows, and the user's actions ----
    QStringList Entries() const { return m_entries; }
    int SelectedIndex() const { return m_selected; }
    void ComboSelected(int index);
    void ComboDoubleClicked() { SetSetting(true); }
    void SettingsButtonClicked() { SetSetting(true); }
    void RunCommand(TMapManagerCommand command);

    std::unique_ptr<TWindowPart> CreateFrame() override;
    static std::function<std::unique_ptr<TWindowPart>(TMapManagerFrame*)>& FrameMaker();
    // Called whenever what the list shows may have changed.
    std::function<void()> OnStateChanged;

private:
    void StateChanged();

    quint32 m_maps = 0;
    bool m_mapsSetting = false;
    QStringList m_entries;
    int m_selected = -1;
};

// ---------------------------------------------------------------- layer strips

class TThematicMapsEditor;

enum class TLayerStripKind { Plain, Lines, Text };

// One strip of the modal editor: the settings of a thematic layer, or of
// every thematic layer of a connection. It keeps what its controls show;
// the handlers write into the layers.
class TThematicLayerStrip {
public:
    explicit TThematicLayerStrip(TLayerStripKind kind) : Kind(kind) { }

    // Binds the strip to the layer: the controls show its settings. Not a
    // thematic layer: no layer, and the active box and colour hidden.
    void SetLayer(TElement* layer);
    TThematicLayer* Layer() const;
    // Binds the strip to a connection: the first thematic layer of it gives
    // the state shown.
    void SetConnection(TElement* connection);
    TThematicConnection* Connection() const;

    // ---- the controls' handlers ----
    void ActiveClicked(bool ticked);
    // The colour panel: the colour dialog, then colour and box written.
    void ColorPanelClicked();
    void UseColorClicked(bool ticked);
    // Runs the setup script from the layer.
    void SetupClicked();
    void LinePointsClicked(bool ticked);
    void SimpleLinesClicked(bool ticked);
    void FillBackGroundClicked(bool ticked);
    void UseLinePointsColorClicked(bool ticked);
    void LinePointsColorPanelClicked();
    void PropNameEdited(const QString& text);
    // False (and the layer's size shown again) when the text is no number.
    bool SizeEdited(const QString& text);
    void ItemChosen(const QString& item);

    const TLayerStripKind Kind;
    QString Name;          // "ThematicLayer_" and the index in the map
    QString LayerCaption;  // l_LayerName
    bool LayerConnection = false;
    TColorChooser ColorDialog;
    QString SetupScript;

    // ---- what the controls show ----
    bool ActiveVisible = true;
    bool Active = true;
    bool ColorVisible = true;  // the colour panel and the "Použít barvu" box
    bool UseColor = false;
    qint32 Color = 0;
    bool SetupVisible = false;
    bool SetupHalfWidth = false;
    // Line strip.
    bool LinePoints = false;
    bool SimpleLines = false;
    bool FillBackGround = false;
    bool UseLinePointsColor = false;
    qint32 LinePointsColor = 0;
    // Text strip.
    bool PropertyListVisible = true;
    QStringList Items;
    QString PropName;
    QString SizeText;

private:
    // The layer, or every thematic layer of the connection.
    std::vector<TThematicLayer*> Targets() const;
    void ShowLayerColors(TThematicLayer* layer);

    quint32 m_layer = 0;
    quint32 m_connection = 0;
};

// ---------------------------------------------------------------- the modal editor

class TThematicMapsEditor : public TKavraDialog {
    KAVRA_CLASS(TThematicMapsEditor, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TThematicMapsEditor>& b);

    // Lists the maps of the set, shows the actual one's layers and runs the
    // window modally; nothing unless the input is a set of maps.
    void DoIt() override;
    // Asks for a redraw: posted to PostTool itself with DirectPost, else to
    // its owners; nothing without PostTool.
    void SetReView(bool v);
    TTool* PostTool() const;
    void SetPostTool(TTool* tool) { m_postTool = ElementHandle(tool); }

    // Shows the layers of the map of that list entry: one strip per
    // thematic layer and per joining connection, in the map's order.
    void SelectMap(int index);
    // "&Přezobrazit": the redraw, with the queue processed.
    void ReviewClicked();
    // "&Zavřít".
    void CloseClicked();

    QStringList MapEntries() const { return m_entries; }
    int SelectedMap() const { return m_selected; }
    QString WindowCaption() const { return m_caption; }
    const std::vector<std::unique_ptr<TThematicLayerStrip>>& Strips() const { return m_strips; }
    // Grows whenever the strips are made anew.
    int StripsGeneration() const { return m_stripsGeneration; }

    std::unique_ptr<TToolForm> CreateForm() override;
    static std::function<std::unique_ptr<TDialogForm>(TThematicMapsEditor*)>& FormMaker();
    // Called whenever the list or the strips changed.
    std::function<void()> OnStateChanged;

    bool DirectPost = false;
    QString AddCaption;
    // The editor's colour dialog, handed to the strips.
    TColorChooser ColorDialog;

private:
    void ShowCaption(const QString& caption);
    void StateChanged();

    quint32 m_postTool = 0;
    QStringList m_entries;
    std::vector<quint32> m_entryElements;
    int m_selected = -1;
    QString m_caption;
    std::vector<std::unique_ptr<TThematicLayerStrip>> m_strips;
    int m_stripsGeneration = 0;
};

// ---------------------------------------------------------------- the non-modal editor

// One entry of the layer list.
struct TLayerListEntry {
    QString Caption;
    quint32 Child = 0;  // the map's child shown
    int Image = 6;
    bool Checked = true;
};

class TThematicMaps_Editor : public TFormTool {
    KAVRA_CLASS(TThematicMaps_Editor, TFormTool)
public:
    static void DescribeClass(TClassBuilder<TThematicMaps_Editor>& b);

    // Lists the maps of the set with the actual one selected.
    void SetInput(TElement* e) override;
    // Runs OnReviewScript (with the queue processed); nothing without one.
    void SetReview(bool v);
    void SetMapListVisible(bool v);
    void SetPropertyListVisible(bool v);
    bool MapListVisible() const { return m_mapListVisible; }
    bool PropertyListVisible() const { return m_propertyListVisible; }

    // Lists the children of the map of that entry.
    void SelectMap(int index);
    // A tick changed by the user: a thematic layer is switched on or off.
    void SetEntryChecked(int row, bool checked);
    // A click in the colour column: the right button chooses the colour,
    // the left one toggles its use.
    void ColorCellClicked(int row, bool rightButton);
    // Drops the entry on another (before it) or, with -1, after the last.
    void MoveEntry(int from, int before);

    // ---- what the lists show ----
    QStringList MapEntries() const { return m_entries; }
    int SelectedMap() const { return m_selected; }
    QString WindowCaption() const { return m_caption; }
    const std::vector<TLayerListEntry>& Layers() const { return m_layers; }
    bool IgnoreChanges() const { return m_ignoreChanges; }
    // The entry's text colour: red without a data layer, grey for an empty
    // one, black otherwise.
    qint32 EntryTextColor(int row) const;
    // The layer's colour and whether it is used, for the colour cell.
    qint32 EntryColor(int row) const;
    bool EntryUsesColor(int row) const;
    // The colour cell of a row whose colour column starts at columnLeft.
    static QRect ColorCell(int columnLeft, int rowTop, int rowBottom, bool useColor);
    // The image of a map's child: by its kind, greyed (raised by 7) when it
    // shows no data or is switched off.
    static int ImageOf(TElement* child);

    std::unique_ptr<TToolForm> CreateForm() override;
    static std::function<std::unique_ptr<TToolForm>(TThematicMaps_Editor*)>& FormMaker();
    void OnFormShow() override;
    std::function<void()> OnStateChanged;

    QString OnReviewScript;

private:
    TThematicMap* SelectedMapElement() const;
    void StateChanged();

    QStringList m_entries;
    std::vector<quint32> m_entryElements;
    int m_selected = -1;
    QString m_caption;
    std::vector<TLayerListEntry> m_layers;
    bool m_ignoreChanges = true;
    bool m_mapListVisible = true;
    bool m_propertyListVisible = true;
};
