#pragma once
// Two small modal pickers over code lists. Each only collects the choice:
// the caller creates it, prepares it, runs it modally, reads the result flag
// and the chosen row, and frees it. The result flag is cleared whenever the
// window is shown and set only by its confirming button, so leaving the
// window any other way (its cancel button, Escape, the frame's close box)
// is no choice.
//
// TFVybRozh ("Vyber typ rozhodnutí"): a decision type from the grid
// StGrmTypRozhod. VytvorNastavStGrmTypRozhod builds the grid over a set of
// the window's own; the caller then puts the unit's decision-type list into
// the grid (SetObLesMN) and fills it (MnozinuDoGridu) before showing.
//
// TFVybLHEvid ("Vyber vykon, podvýkon  l.h.evidence"): a row of a table
// (the operations of the forest records) shown in the grid DBGrid1. The
// caller names the table of Table1 and opens it before showing; the grid's
// current row is Table1's current record, which the caller reads after a
// choice.
#include <QDialog>

#include <memory>

class QGroupBox;
class QPushButton;
class QTableView;
class TStringGridMuj;
namespace dx::tables {
class TTable;
}
class TTableRowsModel;
class TTypRozhodnuti;
class TTypRozhodnutiMN;

class TFVybRozh : public QDialog {
public:
    explicit TFVybRozh(QWidget* parent = nullptr);
    ~TFVybRozh() override;

    // The user chose ("Vybrat rozhodnutí").
    bool Vybrat = false;
    // The grid of decision types (owned by the window); none until
    // VytvorNastavStGrmTypRozhod.
    TStringGridMuj* StGrmTypRozhod = nullptr;

    // Builds the grid in GroupVybRozhod over a new, empty decision-type set
    // of the window's own, showing the type of document, the code and the
    // description; a grid built before is replaced.
    void VytvorNastavStGrmTypRozhod();
    // The decision type of the grid's current row; none without one.
    TTypRozhodnuti* VybranyTyp() const;

    QGroupBox* GroupVybRozhod() const { return m_group; }
    QPushButton* ButVyb() const { return m_vyb; }
    QPushButton* ButStor() const { return m_stor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Frees the grid (none afterwards).
    void UvolniGrid();

    QGroupBox* m_group;
    QPushButton* m_vyb;
    QPushButton* m_stor;
    std::unique_ptr<TTypRozhodnutiMN> m_typy;  // the set the grid is built over
};

class TFVybLHEvid : public QDialog {
public:
    explicit TFVybLHEvid(QWidget* parent = nullptr);
    ~TFVybLHEvid() override;

    // The user chose ("Vybrat").
    bool vybrat = false;

    // The table shown (owned by the window); its current record follows the
    // grid's current row.
    dx::tables::TTable* Table1() const { return m_table.get(); }
    QTableView* DBGrid1() const { return m_grid; }
    QGroupBox* GroupVybLHEvid() const { return m_group; }
    QPushButton* ButVyb() const { return m_vyb; }
    QPushButton* ButEsc() const { return m_esc; }

protected:
    // Clears the flag and shows the table's rows as they are now, the
    // table's current record as the current row.
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<dx::tables::TTable> m_table;
    std::unique_ptr<TTableRowsModel> m_model;
    QGroupBox* m_group;
    QTableView* m_grid;
    QPushButton* m_vyb;
    QPushButton* m_esc;
};
