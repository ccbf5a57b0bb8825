#pragma once
// The condition filter: the user picks elements of a data layer by a table
// of attribute values instead of writing a condition. Each column is one
// attribute, each row one alternative: the cells of a row must all hold,
// and any row may. On OK the table becomes a layer condition, the layer is
// loaded through the model-script creators with it and inserted into the
// tool's input. The table is kept between runs in "ConditionFilter.kvr".
// The window is the form interface below; the windowed program installs
// the Qt one, and without it the form is a plain grid that nobody confirms.
#include "core/tools/tool.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class TOwnerEntity;

// The window's grid as the tool fills and reads it: row 0 holds the
// attribute names, rows from 1 the values.
class TConditionFilterForm {
public:
    virtual ~TConditionFilterForm() = default;
    virtual int ColCount() const = 0;
    virtual void SetColCount(int count) = 0;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int count) = 0;
    virtual QString Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const QString& text) = 0;
    virtual int ColWidth(int col) const = 0;
    virtual void SetColWidth(int col, int width) = 0;
    // The window's place: left, top, width, height.
    virtual int Bound(int which) const = 0;
    virtual void SetBound(int which, int value) = 0;
    // Shows the window modally; true for "OK".
    virtual bool ShowModal() = 0;
};

// The grid held in memory; its ShowModal answers what the caller set.
class TConditionFilterGrid : public TConditionFilterForm {
public:
    int ColCount() const override { return m_cols; }
    void SetColCount(int count) override;
    int RowCount() const override { return m_rows; }
    void SetRowCount(int count) override;
    QString Cell(int col, int row) const override;
    void SetCell(int col, int row, const QString& text) override;
    int ColWidth(int col) const override;
    void SetColWidth(int col, int width) override;
    int Bound(int which) const override { return which >= 0 && which < 4 ? m_bounds[which] : 0; }
    void SetBound(int which, int value) override
    {
        if (which >= 0 && which < 4) m_bounds[which] = value;
    }
    bool ShowModal() override { return Confirm ? Confirm(*this) : false; }

    // What the user does in the window: edits cells, answers OK (true).
    std::function<bool(TConditionFilterGrid&)> Confirm;

private:
    int m_cols = 0;
    int m_rows = 1;
    QList<QStringList> m_cells;  // by row
    QList<int> m_widths;
    int m_bounds[4] = {0, 0, 0, 0};
};

using TConditionFilterFormMaker = std::function<std::unique_ptr<TConditionFilterForm>()>;
// Process-wide; answers the one it replaces. Without one the form is a
// TConditionFilterGrid that is never confirmed.
TConditionFilterFormMaker SetConditionFilterFormMaker(TConditionFilterFormMaker maker);

// The folder of "ConditionFilter.kvr": the program's folder unless set
// (empty: the program's folder again).
void SetConditionFilterDirectory(const QString& dir);
QString ConditionFilterFileName();

// A cell as the condition writes it: a whole 32-bit number unchanged, any
// other text as a quoted text that means exactly the cell, its quotes
// included.
QString ConditionFilterValue(const QString& cell);
// "@CONDITION=" and one group per row: ((A='x')AND(B=5))OR((A='y')AND(B=7)).
QString BuildFilterCondition(const QStringList& headers, const QList<QStringList>& rows);

class TConditionFilterDialog : public TTool {
    KAVRA_CLASS(TConditionFilterDialog, TTool)
public:
    TConditionFilterDialog();
    ~TConditionFilterDialog() override;
    static void DescribeClass(TClassBuilder<TConditionFilterDialog>& b);

    void DoIt() override;

    QString LayerDescription;
    QString FilterProperties;
    QString FileName;
    QString Condition;
    QString DataDirectory;
    qint32 DataIndex = 0;

    TOwnerEntity* Model() const;
    void SetModel(TOwnerEntity* model);
    TElement* Data() const;
    void SetData(TElement* data);
    TConditionFilterForm* Form() const { return m_form.get(); }

    // An empty table of the filter properties.
    TOwnerEntity* NewModel() const;
    void FillForm();
    void AcceptTable();
    void CreateData();
    void InsertData();

private:
    quint32 m_model = 0;
    quint32 m_data = 0;
    std::unique_ptr<TConditionFilterForm> m_form;
};

void RegisterConditionFilterClasses();
