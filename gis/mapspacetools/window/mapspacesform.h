#pragma once
// The window of the map sheet grids frame: the state-map page with the
// sheet names at the pointer and the finding of a 1:5000 sheet, the page of
// the state-map grid's display, and one page for each old cadastral sheet
// system. Every control writes the frame's property of its name; the
// window shows what the frame keeps.
#include "gis/mapspacetools/mapspacesframe.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TMapSpacesForm : public QWidget, public TMapSpacesWindow {
public:
    explicit TMapSpacesForm(TMapSpacesFrame& frame, QWidget* parent = nullptr);

    // Copies the frame's names at the pointer into the labels.
    void Refresh() override;
    int Left() const override { return x(); }
    int Top() const override { return y(); }

    // The controls by their names, for the tests.
    QLabel* NameLabel(int level) const { return m_names[level]; }
    QLabel* SheetLabel(int which) const { return m_sheet[which]; }
    QComboBox* Sheets50() const { return m_combo50; }
    QComboBox* Quadrants(int which) const { return m_quadrant[which]; }
    QComboBox* ColumnsOf(int which) const { return m_column[which]; }
    QComboBox* RowsOf(int which) const { return m_row[which]; }
    QCheckBox* ShowSMOBox() const { return m_showSMO; }
    QCheckBox* OverlayBox() const { return m_overlay; }
    QWidget* SMOPanel() const { return m_smoPanel; }
    QWidget* OverlayPanel() const { return m_overlayPanel; }
    QTabWidget* Pages() const { return m_pages; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* MakeSMOPage();
    QWidget* MakeCadastralPage(int which);
    // A colour panel opening the colour dialog on the property's colour.
    QPushButton* ColorPanel(const QString& property);
    void PaintPanel(QPushButton* panel, qint32 color);
    void FillFromFrame();
    void UpdateVisibility();
    // The children's names of the entity, in order.
    static QStringList ChildNames(TElement* entity);
    TElement* ChildOf(TElement* entity, const QString& name) const;
    TMaps_SK* System(int which) const;
    void QuadrantChosen(int which);
    void ColumnChosen(int which);
    void Write(const QString& property, const QString& value);

    TMapSpacesFrame& m_frame;
    bool m_setting = false;
    QTabWidget* m_pages = nullptr;
    QLabel* m_names[5] = {};
    QComboBox* m_combo50 = nullptr;
    QComboBox* m_col = nullptr;
    QComboBox* m_rowSMO = nullptr;
    QCheckBox* m_showSMO = nullptr;
    QComboBox* m_scale = nullptr;
    QPushButton* m_smoColor = nullptr;
    QCheckBox* m_overlay = nullptr;
    QLineEdit* m_dx = nullptr;
    QLineEdit* m_dy = nullptr;
    QPushButton* m_overlayColor = nullptr;
    QWidget* m_smoPanel = nullptr;
    QWidget* m_overlayPanel = nullptr;
    QLabel* m_sheet[2] = {};
    QCheckBox* m_show[2] = {};
    QPushButton* m_color[2] = {};
    QCheckBox* m_sections[2] = {};
    QPushButton* m_sectionsColor[2] = {};
    QComboBox* m_quadrant[2] = {};
    QComboBox* m_column[2] = {};
    QComboBox* m_row[2] = {};
    QComboBox* m_section[2] = {};
    QLabel* m_sectionLabel[2] = {};
};

// Makes this window for every frame that opens (the windowed program).
void InstallMapSpacesWindow();
