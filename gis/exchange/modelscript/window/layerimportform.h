#pragma once
// The window of the layer import over Qt widgets: the source folder and
// its files filtered by type on the left, the command buttons between, the
// rows of the model script on the right with their popup menu; every
// command runs on the form's rows (layerimport.h).
#include "gis/exchange/modelscript/layerimport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;
class QTreeView;
class QFileSystemModel;

class TF_layimpForm : public QDialog {
public:
    TF_layimpForm(TLayerImportForm& form, const QString& initialDir, QWidget* parent = nullptr);

    // The folder whose files the list shows.
    void SetDirectory(const QString& dir);
    QString Directory() const { return m_dir; }
    QListWidget* Files() const { return m_files; }
    QTableWidget* Grid() const { return m_grid; }
    QComboBox* Filter() const { return m_filter; }
    QLabel* SizeLabel() const { return m_size; }
    // A double click in the file list: the file's line into the rows.
    void AddFile(const QString& name);
    // Runs a command on the current row and shows the rows again.
    void Run(void (TLayerImportForm::*command)());
    void PickColor();
    // The rows into the grid, the grid into the rows.
    void ShowRows();
    void TakeRows();

private:
    void FillFiles();
    TLayerImportForm& m_form;
    QString m_dir;
    QFileSystemModel* m_dirs = nullptr;
    QTreeView* m_tree = nullptr;
    QListWidget* m_files = nullptr;
    QComboBox* m_filter = nullptr;
    QLabel* m_size = nullptr;
    QTableWidget* m_grid = nullptr;
};

// Makes the layer import show this window (and the colour dialog).
void InstallLayerImportWindow();
