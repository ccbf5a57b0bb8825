#pragma once
// The window "Seznam LHC": the unit list of the server plan database in a
// grid (a model over the list's rows), the progress line, the log and the
// buttons of the maintenance of units. The logic is
// dx::plandb::TServerPlanDatabase (forest/storage/serverplan/unitlist.h);
// the window shows it and forwards the buttons.
#include "forest/storage/serverplan/serverplanreader.h"
#include "forest/storage/serverplan/unitlist.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;

// The rows of a row set as a table: one column per column of the result,
// headed by its name in upper case; NULL shows empty. Call Reset() after
// the rows were read anew.
class TServerRowsModel : public QAbstractTableModel {
public:
    TServerRowsModel(dx::plandb::TServerRows& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void Reset();

private:
    dx::plandb::TServerRows& m_rows;
};

class TFU_DTB_LES : public QDialog {
public:
    // iniFile: dvx.ini with the settings of alias "LHP".
    explicit TFU_DTB_LES(const QString& iniFile, QWidget* parent = nullptr);
    // Closes the tables, commits and disconnects.
    ~TFU_DTB_LES() override;

    dx::plandb::TServerPlanDatabase& Data() { return *m_data; }

    QTableView* GU_LHC() const { return m_grid; }
    QTableView* DBGrid1() const { return m_dbGrid1; }
    QLineEdit* Edit1() const { return m_edit1; }
    QTextEdit* RichEdit1() const { return m_richEdit1; }
    QPushButton* Button6() const { return m_button6; }            // "Zobraz jen LHC"
    QPushButton* ButCopyLHC() const { return m_butCopyLHC; }      // "Kopíruj LHC"
    QPushButton* Button3() const { return m_button3; }            // "Přečísluj  LHC "
    QPushButton* Button5() const { return m_button5; }            // "Zrus LHC"
    QPushButton* Button4() const { return m_button4; }            // "VybČárka"
    QPushButton* ButLHCVybery() const { return m_butLHCVybery; }  // "LHC výběry"
    QPushButton* Button1() const { return m_button1; }            // "Zobraz bez vazeb" (hidden)

    // What "LHC výběry" opens: the transfer window of the current unit
    // (replaceable; nothing when empty).
    std::function<void()> OnLHCVybery;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Info(const QString& text);
    void Run(const std::function<void()>& operation);
    void ListChanged(bool reloaded);
    void ShowLog();
    void ToggleApostropheListing();

    std::unique_ptr<dx::plandb::TServerPlanDatabase> m_data;
    TServerRowsModel* m_model;
    QTableView* m_grid;
    QTableView* m_dbGrid1;
    QLineEdit* m_edit1;
    QTextEdit* m_richEdit1;
    QPushButton* m_button6;
    QPushButton* m_butCopyLHC;
    QPushButton* m_button3;
    QPushButton* m_button5;
    QPushButton* m_button4;
    QPushButton* m_butLHCVybery;
    QPushButton* m_button1;
    bool m_syncing = false;
};

// Shows the unit list modally and answers the unit it stood on when it was
// closed; no value when the list was not opened or is empty. The chooser of
// the unit a unit of kind OraIDC opens, in the windowed program.
std::optional<TServerUnitKey> ChooseServerPlanUnit(const QString& iniFile, QWidget* parent = nullptr);
