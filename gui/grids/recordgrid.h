#pragma once
// TStringGridMuj: the data-entry grid over one set of forest records, one
// record per row and one published property per column, as the column
// descriptors of the set's record class say (TVlastnostiSloupcuMN).
//
// The grid is a QTableView over a model that reads the records and their
// properties when a cell is painted: nothing of the set is copied, so a
// refill costs what is visible. Row numbers follow the engine's string
// grid: row 0 is the heading row (the view's horizontal header), the
// records are rows 1..n; columns count from 0 over the shown descriptors.
//
// Edits go back into the records through the element model's text
// conversion of the property, mark the property aqua and flag the record as
// edited; the checks of the descriptor (PocetZnaku, TypPolozky, DesMista)
// refuse a text with beeps and store nothing. Enter and "$" run the
// cursor-movement rules of the field (forest/entry/cursorrules.h).
#include "forest/records/colourmarks.h"

#include <QColor>
#include <QFont>
#include <QTableView>

#include <functional>

class TElement;
class TLesniMnozina;
class TRecordGridModel;

// What the selection highlights.
enum TZobrazeniGridu { nic, vybranePole, vybranyRadek, vybranySloupec };

class TStringGridMuj : public QTableView {
public:
    explicit TStringGridMuj(QWidget* parent = nullptr);
    ~TStringGridMuj() override;

    // Look presets. Tall: row height 17, heading 45, flat, no editor,
    // `nic`, heading in "MS Sans Serif" 8 bold navy on the button colour.
    // Compact: row height 18, heading 12, editor on, heading "Small Fonts" 7.
    void SetTallHeaderStyle();
    void SetCompactEditStyle();

    // The set shown (not owned); none shows the heading row only. Setting a
    // set does not refill: call MnozinuDoGridu.
    TLesniMnozina* ObLesMN() const;
    void SetObLesMN(TLesniMnozina* set);
    // The column descriptors (owned by the grid once NastavGrid made them).
    TVlastnostiSloupcuMN* VlastnostiSloupcuMN() const;
    // Makes the descriptors for the set's record class when there are none
    // (one per published property after LastIndex, width 80, shown, left),
    // then lays the columns out.
    void NastavGrid();
    // Lays out the shown descriptors as columns (headings, widths).
    void PripravZobrazeniGridu();
    // The same with every width scaled by novaSirka / puvodniSirka.
    void PripravZobrazeniGriduDlePomeruStran(int puvodniSirka, int novaSirka);
    // Refills the rows from the set (record count, current row) and repaints
    // what is visible; a failure is swallowed.
    void MnozinuDoGridu();
    // The same after every record got its mark set.
    void MnozinuDoGriduAVlastnosti();
    // Detaches the set; one (heading) row is left.
    void MnozinuZGridu();
    // Commits the cell being edited into its record.
    void CellDoPropert();
    // Runs the exit handling from outside (commit, current record, exit
    // actions).
    void DoExitPublic();
    // When visible: MnozinuDoGriduAVlastnosti, then a repaint.
    void prekresli();

    // Read-only: the set's PouzeCteni (true without a set). Writing passes
    // it to the set (which may ask the user and stay read-only) and
    // switches editing accordingly.
    bool PouzeCteni() const;
    void SetPouzeCteni(bool v);
    // The set's share checking; false without a set.
    bool KontrolovatSdileni() const;
    void SetKontrolovatSdileni(bool v);

    TZobrazeniGridu ZobrazeniGridu() const { return m_zobrazeni; }
    void SetZobrazeniGridu(TZobrazeniGridu z);
    // Height of the heading row; -1 leaves it alone.
    int PrvniRadaHeigth() const { return m_prvniRadaHeigth; }
    void SetPrvniRadaHeigth(int h);
    bool MenitRowHeights() const { return m_menitRowHeights; }
    void SetMenitRowHeights(bool v);
    bool SelektivniZobrazeni() const { return m_selektivni; }
    void SetSelektivniZobrazeni(bool v);
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont& f);
    QColor TitleColor() const { return m_titleColor; }
    void SetTitleColor(const QColor& c);
    // Kept for the owning window; the grid never sets it.
    bool BylMenen = false;
    // Set by every key and mouse press in the grid; the window clears it.
    bool VybiraloSe() const { return m_vybiraloSe; }
    void SetVybiraloSe(bool v) { m_vybiraloSe = v; }
    // The record whose row a refill makes current; none: the set's current.
    TElement* AktualniPrGridu() const;
    void SetAktualniPrGridu(TElement* e) { m_aktualniPrGridu = e; }

    // The current row (0: the heading or none); writing moves without exit
    // actions.
    int LRow() const;
    void SetLRow(int row);
    int RowCount() const;  // data rows + 1
    int ColCount() const;
    // The record of a data row; none for row 0 or out of range.
    TElement* RowElement(int row) const;
    // The text a cell shows (heading text for row 0).
    QString CellText(int col, int row) const;
    // The last data row of the set's current record; 0 when none.
    int RowAktualnihoPrvku() const;
    // The column of the last descriptor of that property (case ignored); -1.
    int ColDleProperty(const QString& name) const;

    // Row commands (with a set): free the current row's record, add a new
    // record named by the count, add a copy of the current row's record;
    // then refill.
    void SmazRadek();
    void PridejRadek();
    void ZkopirujRadek();
    void SetridPodleProperty(const QString& name, bool vzestupne);
    void SetridPodlePropertyLongInt(const QString& name, bool vzestupne);

    // Handlers the owning window sets (the engine's grid events): before
    // the current cell moves (allow may be cleared), when the focus leaves
    // the grid, on a double click.
    std::function<void(int col, int row, bool& allow)> OnSelectCell;
    std::function<void()> OnExit;
    std::function<void()> OnDblClick;

private:
    TRecordGridModel* m_model = nullptr;
    TZobrazeniGridu m_zobrazeni = nic;
    int m_prvniRadaHeigth = -1;
    bool m_menitRowHeights = false;
    bool m_selektivni = false;
    bool m_vybiraloSe = false;
    QFont m_titleFont;
    QColor m_titleColor;
    TElement* m_aktualniPrGridu = nullptr;
};
