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
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class TElement;
class TLesniMnozina;
class TRecordGridModel;
class TGridCellDelegate;
class TRecordGridHeader;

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
    // The grid follows its set by the records' change notices (a changed
    // value repaints its row, a record added to or freed from the set
    // inserts or removes its row, the set's current record becomes the
    // current row); it acts on them once the events run. This acts on the
    // notices heard so far at once.
    void FlushNotices();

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
    // When set, only the records it accepts are rows (besides the selective
    // display): a grid showing one kind of a set's records keeps its rows
    // whatever the records' selection flags, which other grids of the same
    // set change. Takes effect at the next refill.
    std::function<bool(TElement*)> FiltrRadku;
    QFont TitleFont() const { return m_titleFont; }
    void SetTitleFont(const QFont& f);
    QColor TitleColor() const { return m_titleColor; }
    void SetTitleColor(const QColor& c);
    QColor TitleFontColor() const { return m_titleFontColor; }
    void SetTitleFontColor(const QColor& c);
    // Kept for the owning window; the grid never sets it.
    bool BylMenen = false;
    // Set by every key and mouse press in the grid; the window clears it.
    bool VybiraloSe() const { return m_vybiraloSe; }
    void SetVybiraloSe(bool v) { m_vybiraloSe = v; }
    // The record whose row a refill makes current; none: the set's current.
    // The set and the records are kept by reference number: one freed
    // elsewhere reads as none (a row of a freed record shows empty).
    TElement* AktualniPrGridu() const;
    void SetAktualniPrGridu(TElement* e) { m_aktualniPrGridu = ElementHandle(e); }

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
    // Refreshes the owning window after actions of the cursor rules ran;
    // unset: the window is repainted.
    std::function<void()> OnRefreshWindow;

    // When false, moving the current cell runs no exit actions.
    bool AkcePoSelect = true;
    // The current column (-1: none); writing moves within the row.
    int LCol() const;
    void SetLCol(int col);
    // Whether the cells may be edited (the presets and the read-only switch
    // set it; the set's PouzeCteni also keeps the editor closed).
    bool Editing() const { return m_editing; }
    void SetEditing(bool on);
    // Whether the cell counts as selected under ZobrazeniGridu.
    bool VybranyCell(int col, int row) const;
    // Scrolls so that the current row is visible.
    void aktRowDoViditelCasti();
    // 1 plus the widths (heights) of the columns (rows) before it, each
    // with its grid line; row 0 is the heading.
    int GetColLeft(int col) const;
    int GetRowTop(int row) const;
    // The last Enter found the cell changed since it was entered.
    bool PredEntremBylaZmena() const { return m_predEntremBylaZmena; }
    // The field key of a column's cursor rules: the grid's name, "#" and
    // the property; empty for a column without descriptor.
    QString FieldKey(int col) const;
    // The descriptor of a shown column; none when out of range.
    TVlastnostiSloupcu* ColumnDescriptor(int col) const;
    // Set by a refill; the next mouse move brings the current row into view.
    bool DrzetRowVOknePoMnozineDoGridu() const { return m_drzetRow; }
    // Whether the last exit / enter actions of a posted message ran any.
    bool AlesponJednaAkceProvedena1() const { return m_akce1; }
    bool AlesponJednaAkceProvedena2() const { return m_akce2; }
    // The text font of the cells ("Arial CE" 10 bold unless set).
    QFont CellFont() const { return m_cellFont; }
    void SetCellFont(const QFont& f);
    // Runs the handling of a posted message 10 ("PoExitu,<key>",
    // "PoEntru,<key>", "PoEntruIExitu,<key>").
    void HandleMessage(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TRecordGridModel;
    friend class TRecordGridHeader;
    // The edited text of a cell: marks, checks, then the write into the
    // record; false when refused.
    bool StoreEditedText(int viewRow, int col, const QString& text);
    void PaintCell(QPainter* p, const QRect& r, int viewRow, int col);
    // The key press sequence of Enter and "$".
    void EnterSequence();
    void DollarKey();
    void DoExit();
    void Post(const QString& text);
    void RefreshWindow();
    bool IsActive() const;
    bool EditorKey(QLineEdit* editor, QKeyEvent* key);
    void RestoreCurrent(int viewRow, int col);
    // The rows the set gives now (its selected records when selective).
    std::vector<quint32> RowsOfSet() const;
    // The rows as the set gives them now, told to the view as inserted or
    // removed rows where they are.
    void SyncRows();
    // The current row moves to the row of AktualniPrGridu (no handlers run,
    // an open editor stays).
    void FollowCurrent();

    std::unique_ptr<TVlastnostiSloupcuMN> m_ownCols;
    TRecordGridHeader* m_header = nullptr;
    TGridCellDelegate* m_delegate = nullptr;
    QFont m_cellFont;
    QColor m_titleFontColor;
    bool m_editing = false;
    bool m_predEntremBylaZmena = false;
    bool m_drzetRow = false;
    bool m_akce1 = false;
    bool m_akce2 = false;
    bool m_inSelect = false;
    std::set<int> m_grownRows;
    QPointer<QLineEdit> m_editor;  // the open in-place editor
    TRecordGridModel* m_model = nullptr;
    TZobrazeniGridu m_zobrazeni = nic;
    int m_prvniRadaHeigth = -1;
    bool m_menitRowHeights = false;
    bool m_selektivni = false;
    bool m_vybiraloSe = false;
    QFont m_titleFont;
    QColor m_titleColor;
    quint32 m_aktualniPrGridu = 0;
};
