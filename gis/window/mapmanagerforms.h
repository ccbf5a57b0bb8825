#pragma once
// The Qt side of the map manager: the map window's toolbar frame with the
// list of maps, its settings button and menu; the modal editor's window
// with the list of maps and the layer strips; the non-modal editor's
// window with the ticked list of a map's layers. Each shows what its tool
// keeps and passes the user's actions to it; the tools decide.
#include "gis/window/toolforms.h"

#include <QFrame>
#include <QTreeWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TMapManagerFrame;
class TThematicLayerStrip;
class TThematicMapsEditor;
class TThematicMaps_Editor;

// "MapManager_Frame": the settings button, the drop-down list "Combo" of
// the maps and the popup menu of both.
class TMapManager_Frame : public TKavraQtFrame {
public:
    explicit TMapManager_Frame(TMapManagerFrame* tool);
    ~TMapManager_Frame() override;

    QToolButton* SettingsButton() const { return m_button; }
    QComboBox* Combo() const { return m_combo; }
    QMenu* Menu() const { return m_menu; }
    TMapManagerFrame* FrameTool() const;
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quint32 m_tool = 0;
    QToolButton* m_button;
    QComboBox* m_combo;
    QMenu* m_menu;
};

// ---------------------------------------------------------------- layer strips

// "ThematicLayerEditor_Frame": the layer's name, whether it is shown, its
// colour and its setup button.
class TThematicLayerEditor_Frame : public QFrame {
public:
    explicit TThematicLayerEditor_Frame(TThematicLayerStrip* strip);

    QLabel* LayerName() const { return m_name; }
    QCheckBox* ActiveBox() const { return m_active; }
    QCheckBox* ColorBox() const { return m_useColor; }
    QPushButton* ColorPanel() const { return m_colorPanel; }
    QPushButton* SetupButton() const { return m_setup; }
    // Shows what the strip keeps.
    virtual void Refresh();

protected:
    TThematicLayerStrip* m_strip;
    QVBoxLayout* m_rows;

private:
    QLabel* m_name;
    QCheckBox* m_active;
    QCheckBox* m_useColor;
    QPushButton* m_colorPanel;
    QPushButton* m_setup;
};

// "ThematicLinesLayerEditor_Frame": adds the vertices, thin lines, fill
// and vertex colour of a line layer.
class TThematicLinesLayerEditor_Frame : public TThematicLayerEditor_Frame {
public:
    explicit TThematicLinesLayerEditor_Frame(TThematicLayerStrip* strip);
    void Refresh() override;

    QCheckBox* LinePointsBox() const { return m_linePoints; }
    QCheckBox* SimpleLinesBox() const { return m_simpleLines; }
    QCheckBox* FillBox() const { return m_fill; }
    QCheckBox* PointsColorBox() const { return m_usePointsColor; }
    QPushButton* PointsColorPanel() const { return m_pointsColor; }

private:
    QCheckBox* m_linePoints;
    QCheckBox* m_simpleLines;
    QCheckBox* m_fill;
    QCheckBox* m_usePointsColor;
    QPushButton* m_pointsColor;
};

// "ThematicLayerTextEditor_Frame": adds the property shown as the label
// and the label's size.
class TThematicLayerTextEditor_Frame : public TThematicLayerEditor_Frame {
public:
    explicit TThematicLayerTextEditor_Frame(TThematicLayerStrip* strip);
    void Refresh() override;

    QComboBox* Combo() const { return m_combo; }
    QLineEdit* PropNameEdit() const { return m_propName; }
    QLineEdit* SizeEdit() const { return m_size; }

private:
    QLabel* m_itemLabel;
    QComboBox* m_combo;
    QLineEdit* m_propName;
    QLineEdit* m_size;
};

// ---------------------------------------------------------------- the modal editor

// "ThematicMapsEditor_Form", the content of the editor's dialog window: the
// list of maps, the strips of the chosen map's layers and the buttons
// "&Přezobrazit" and "&Zavřít".
class TThematicMapsEditor_Form : public QWidget {
public:
    explicit TThematicMapsEditor_Form(TThematicMapsEditor* tool);
    ~TThematicMapsEditor_Form() override;

    QTreeWidget* MapList() const { return m_maps; }
    QScrollArea* LayerPanel() const { return m_panel; }
    QPushButton* ReviewButton() const { return m_review; }
    QPushButton* CloseButton() const { return m_close; }
    const std::vector<TThematicLayerEditor_Frame*>& StripFrames() const { return m_strips; }
    TThematicMapsEditor* EditorTool() const;
    void Refresh();

private:
    quint32 m_tool = 0;
    QTreeWidget* m_maps;
    QScrollArea* m_panel;
    QPushButton* m_review;
    QPushButton* m_close;
    std::vector<TThematicLayerEditor_Frame*> m_strips;
    int m_shownStrips = -1;
    bool m_filling = false;
};

// ---------------------------------------------------------------- the non-modal editor

// The layer list: ticks, colour cells and dragging entries within it.
class TLayerListWidget : public QTreeWidget {
public:
    explicit TLayerListWidget(QWidget* parent);
    // The drop of the entry of that row at a point of the list's viewport.
    void DropRowAt(int from, const QPoint& pos);
    // A mouse release at a point of the viewport: the colour cell's click.
    void ReleasedAt(const QPoint& pos, Qt::MouseButton button);

    std::function<void(int from, int before)> OnDrop;
    std::function<void(int row, bool right)> OnColorClick;

protected:
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// "TematicMap_Editor_Form": the list of maps, the ticked list of the
// chosen map's layers with their colour cells, and the properties panel.
class TTematicMap_Editor_Form : public TKAVRAForm {
public:
    explicit TTematicMap_Editor_Form(TThematicMaps_Editor* tool);
    ~TTematicMap_Editor_Form() override;

    QTreeWidget* MapList() const { return m_maps; }
    TLayerListWidget* ListLayers() const { return m_layers; }
    QWidget* PropsPanel() const { return m_props; }
    TThematicMaps_Editor* EditorTool() const;
    void Refresh();

private:
    quint32 m_tool = 0;
    QTreeWidget* m_maps;
    TLayerListWidget* m_layers;
    QWidget* m_props;
    bool m_filling = false;
};

// Makes the map manager's tools get these windows from now on and gives
// them the colour dialog. InstallGraphicWindows calls it.
void InstallMapManagerWindows();
