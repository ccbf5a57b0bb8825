#pragma once
// The window of the condition filter: the grid of attribute values under
// the panel "AND" and beside the panel "OR", the buttons "OK" and
// "Storno". Enter or Down in the last row adds a row. InstallScriptForms
// installs it for the condition filter.
#include "gis/conditionfilter/conditionfilter.h"

#include <QDialog>

class QTableWidget;

class TConditionFilterWindow : public QDialog, public TConditionFilterForm {
public:
    explicit TConditionFilterWindow(QWidget* parent = nullptr);
    QTableWidget* SG() const { return m_grid; }

    int ColCount() const override;
    void SetColCount(int count) override;
    int RowCount() const override;
    void SetRowCount(int count) override;
    QString Cell(int col, int row) const override;
    void SetCell(int col, int row, const QString& text) override;
    int ColWidth(int col) const override;
    void SetColWidth(int col, int width) override;
    int Bound(int which) const override;
    void SetBound(int which, int value) override;
    bool ShowModal() override { return exec() == QDialog::Accepted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* m_grid;
};

void InstallConditionFilterWindow();
