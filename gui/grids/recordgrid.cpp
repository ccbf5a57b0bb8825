/*
 * Shows the records of a set as rows and their properties as columns, and edits them in place. A
 * refill turns the set into a list of reference numbers; texts are read from the records when a
 * cell is painted. An edit goes from the cell editor through the model's setData to
 * StoreEditedText and into the record, whose change notices are gathered and handled in one go.
 * Enter commits the text, asks the cursor rules for a target, posts the field's actions and moves
 * the focus. Give the set first, then call NastavGrid for the columns, then refill. The grid
 * counts rows from 1 below the heading, the model from 0.
 */
#include "gui/grids/recordgrid.h"

#include "core/model/notices.h"
#include "core/model/properties.h"
#include "forest/entry/cursorrules.h"
#include "gui/celltext/celltext.h"
#include "gui/grids/gridcell.h"
#include "platform/ui/userinteraction.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <climits>
#include <cmath>

// ---- the model: rows are the shown records, columns the shown descriptors ----
//
// The model listens to the records' change notices while it has a set: a
// changed value of a row's record repaints that row, a record joining or
// leaving the set inserts or removes its row, a move of the set's current
// record moves the current row, and a change of any other record (a value
// a shown column computes from it) repaints what is visible. Notices are
// noted as they come and acted on once the events run, so that a run of
// changes (an operation over the compartment) costs one update.

class TRecordGridModel : public QAbstractTableModel, public TElementListener {
public:
    explicit TRecordGridModel(TStringGridMuj* grid) : QAbstractTableModel(grid), m_grid(grid) { }

    // The set and the rows' records are kept by reference number: a record
    // freed before the next refill shows an empty row instead of being read.
    quint32 setHandle = 0;
    // Not owned: NastavGrid points this at the grid's own descriptors, and `shown` points into the
    // same ones, so both must be cleared before the descriptors go.
    TVlastnostiSloupcuMN* cols = nullptr;
    std::vector<TVlastnostiSloupcu*> shown;
    std::vector<quint32> rows;

    // Looked up anew at each call, so a set freed elsewhere gives null.
    TLesniMnozina* Set() const { return dynamic_cast<TLesniMnozina*>(ElementFromHandle(setHandle)); }
    // The rows stay as they are; they belong to the former set until the next refill.
    void SetSet(TLesniMnozina* set)
    {
        setHandle = ElementHandle(set);
        m_set = set;
        if (set)
            Listen();
        else
            StopListening();
    }

    // ---- notices ----
    void ElementChanged(TElement* e) override
    {
        if (auto it = m_rowOf.find(e); it != m_rowOf.end()) {
            // The version is noted with the first changed row since the last flush. Changes in
            // rows 2 and 5 widen the range to 2 to 5, so the rows between are repainted too.
            if (m_lastDirty < 0) m_dirtyRowsVersion = m_rowsVersion;
            m_firstDirty = std::min(m_firstDirty, it.value());
            m_lastDirty = std::max(m_lastDirty, it.value());
            // A record whose selection changed may now be shown or hidden.
            if (m_grid->m_selektivni) m_membersDirty = true;
        } else if (m_grid->m_selektivni && e && e->IsMyOwner(m_set)) {
            // A record of the set that has no row: its selection may have changed and bring it in.
            m_membersDirty = true;
        } else {
            m_othersChanged = true;
        }
        Schedule();
    }
    void MembersChanged(TElement* set) override
    {
        if (!m_set || set != static_cast<TElement*>(m_set)) return;
        m_membersDirty = true;
        Schedule();
    }
    void CurrentMoved(TElement* set) override
    {
        if (!m_set || set != static_cast<TElement*>(m_set)) return;
        m_currentMoved = true;
        Schedule();
    }
    // Acts on the notices noted so far.
    void Flush()
    {
        // With nothing noted this returns at once, so a timer that fires after FlushNotices has
        // already done the work does no harm.
        if (!m_scheduled) return;
        // Cleared before the work, so that a notice arriving during it schedules another flush.
        m_scheduled = false;
        // The rows are brought up to date first. If they change, the version moves on, and the
        // range noted below is recognised as counted in the old rows.
        if (m_membersDirty) {
            m_membersDirty = false;
            m_grid->SyncRows();
        }
        if (m_firstDirty <= m_lastDirty) {
            // Rows that moved since they were noted: all of them.
            if (m_dirtyRowsVersion != m_rowsVersion || m_lastDirty >= int(rows.size()))
                AllChanged();
            else if (!shown.empty())
                emit dataChanged(index(m_firstDirty, 0), index(m_lastDirty, int(shown.size()) - 1));
        }
        // Back to an empty range, from which min and max start afresh.
        m_firstDirty = INT_MAX;
        m_lastDirty = -1;
        if (m_othersChanged) {
            m_othersChanged = false;
            // A hidden grid needs no repaint, as it reads the records when it is next painted.
            if (m_grid->isVisible()) AllChanged();
        }
        // Comes last, because a record just added to the set has its row only after the sync
        // above.
        if (m_currentMoved) {
            m_currentMoved = false;
            m_grid->FollowCurrent();
        }
    }
    // The rows are as the set is now (a refill or a sync made them so).
    void RowsAreCurrent() { m_membersDirty = false; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(shown.size());
    }
    // Null for a row outside the list as well as for a record freed since the refill.
    TElement* Row(int viewRow) const
    {
        return viewRow >= 0 && viewRow < int(rows.size()) ? ElementFromHandle(rows[size_t(viewRow)])
                                                          : nullptr;
    }
    TVlastnostiSloupcu* Col(int col) const
    {
        return col >= 0 && col < int(shown.size()) ? shown[size_t(col)] : nullptr;
    }
    // The property text of a cell; empty when the record cannot give it.
    static QString Text(TElement* e, const TVlastnostiSloupcu* c)
    {
        if (!e || !c) return {};
        try {
            return GetPublishedPropTextByIndex(e, c->FIndexPropertyVElementu);
        } catch (const std::exception&) {
            return {};
        }
    }
    QString Text(int viewRow, int col) const { return Text(Row(viewRow), Col(col)); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Display and edit give the same text, so the editor starts with what the cell shows and
        // the delegate can tell an unchanged text.
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return Text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        const TVlastnostiSloupcu* c = Col(section);
        return c ? c->FNadpis : QString();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A grid without a set counts as read-only and is therefore not editable.
        if (index.isValid() && m_grid->Editing() && !m_grid->PouzeCteni()) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid()) return false;
        if (!m_grid->StoreEditedText(index.row(), index.column(), value.toString())) return false;
        emit dataChanged(index, index);
        return true;
    }
    // The view loses its current cell here, so callers that want to keep it read it before and
    // call RestoreCurrent afterwards. The index is rebuilt before endResetModel, when the view
    // starts asking again.
    void Reset(std::vector<TVlastnostiSloupcu*> newShown, std::vector<quint32> newRows)
    {
        beginResetModel();
        shown = std::move(newShown);
        rows = std::move(newRows);
        IndexRows();
        endResetModel();
    }
    // The rows become newRows: one run of rows inserted or removed is told
    // as such (the view keeps its current row and row heights), any other
    // change as a reset (true then).
    bool ChangeRows(std::vector<quint32> newRows)
    {
        // Measures the equal run at the start and at the end. From 10, 11, 12 to 10, 11, 20, 12
        // the head is 2 and the tail 1; together they cover the old list, so row 2 was inserted.
        // From 10, 11, 12 to 10, 12 they cover the new list, so row 1 was removed.
        const size_t n = rows.size(), m = newRows.size();
        size_t head = 0;
        while (head < n && head < m && rows[head] == newRows[head]) ++head;
        // The tail may not reach into the head, or equal entries would count twice: from 5 to 5, 5
        // the head is 1, the tail 0, and row 1 is the inserted one.
        size_t tail = 0;
        while (tail < n - head && tail < m - head && rows[n - 1 - tail] == newRows[m - 1 - tail]) ++tail;
        if (n == m && head == n) return false;
        if (m > n && head + tail == n) {
            beginInsertRows({}, int(head), int(head + (m - n)) - 1);
            rows = std::move(newRows);
            IndexRows();
            endInsertRows();
        } else if (n > m && head + tail == m) {
            beginRemoveRows({}, int(head), int(head + (n - m)) - 1);
            rows = std::move(newRows);
            IndexRows();
            endRemoveRows();
        } else {
            // A new order, or changes in two separate places, ends here.
            Reset(shown, std::move(newRows));
            return true;
        }
        return false;
    }
    void AllChanged()
    {
        if (rows.empty() || shown.empty()) return;
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, int(shown.size()) - 1));
    }

private:
    void Schedule()
    {
        if (m_scheduled) return;
        m_scheduled = true;
        // One timer serves a whole run of notices and fires once control is back in the event
        // loop. With the model as context it is dropped if the model is destroyed first.
        QTimer::singleShot(0, this, [this] { Flush(); });
    }
    // Must follow each change of `rows`: notices find their row through this table, and the
    // version tells Flush that row numbers noted earlier are out of date. Records already freed
    // get no entry.
    void IndexRows()
    {
        ++m_rowsVersion;
        m_rowOf.clear();
        m_rowOf.reserve(qsizetype(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            if (const TElement* e = ElementFromHandle(rows[size_t(r)])) m_rowOf.insert(e, r);
    }

    TStringGridMuj* m_grid;
    // The set as it was given: compared with the set a notice names, never read.
    TLesniMnozina* m_set = nullptr;
    // The row of each shown record (the last row of a record shown twice).
    QHash<const TElement*, int> m_rowOf;
    // A flush is pending; further notices then just add to what is noted.
    bool m_scheduled = false;
    bool m_membersDirty = false;
    bool m_othersChanged = false;
    bool m_currentMoved = false;
    // The rows whose records changed, as the rows stood at the version
    // noted with them (the version moves with every change of the rows).
    int m_firstDirty = INT_MAX;
    // The range is empty while the first row is greater than the last.
    int m_lastDirty = -1;
    quint64 m_rowsVersion = 0;
    quint64 m_dirtyRowsVersion = 0;
};

// ---- the heading row ----------------------------------------------------------------

class TRecordGridHeader : public QHeaderView {
public:
    explicit TRecordGridHeader(TStringGridMuj* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) { }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        p->save();
        p->fillRect(rect, m_grid->TitleColor());
        p->setPen(QColor(160, 160, 160));
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        p->setFont(m_grid->TitleFont());
        p->setPen(m_grid->TitleFontColor());
        // Row 0 of the grid is the heading, so this is the descriptor's title.
        const QString text = m_grid->CellText(logicalIndex, 0);
        DrawWrappedTextShrinking(
            *p, rect.left(), rect.right(), text, uprostred, rect.bottom() + 1, rect.top());
        p->restore();
    }

private:
    TStringGridMuj* m_grid;
};

namespace {

// One key handled at a time by all record grids: a key that arrives while
// another one's handling lets events run is dropped.
bool g_busy = false;

// Clears the flag on each way out, exceptions included. It sets false rather than the former
// value, so it must not be nested: test g_busy before making one.
struct BusyGuard {
    BusyGuard() { g_busy = true; }
    ~BusyGuard() { g_busy = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

}  // namespace

// ---- construction and look --------------------------------------------------------------

TStringGridMuj::TStringGridMuj(QWidget* parent) : QTableView(parent)
{
    m_model = new TRecordGridModel(this);
    m_header = new TRecordGridHeader(this);
    m_delegate = new TGridCellDelegate(this);
    m_delegate->paintCell
        = [this](QPainter* p, const QRect& r, const QModelIndex& i) { PaintCell(p, r, i.row(), i.column()); };
    m_delegate->editorFont = [this] { return m_cellFont; };
    m_delegate->editorKey = [this](QLineEdit* e, QKeyEvent* k) { return EditorKey(e, k); };
    m_delegate->openEditor = &m_editor;
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    // Rows and columns may be as small as 4 pixels, below what a style would normally allow.
    verticalHeader()->setMinimumSectionSize(4);
    m_header->setMinimumSectionSize(4);
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    // The view's own selection is not used; PaintCell colours the chosen cell, row or column by
    // VybranyCell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cellFont = ::CellFont();
    m_titleFont = SmallFont(7);
    m_titleFontColor = Qt::black;
    m_titleColor = ToQColor(clBtnFace);
    // Leaving the grid (its editor included) is the grid's exit.
    CallOnFocusLeaving(this, [this] { DoExit(); });
}

TStringGridMuj::~TStringGridMuj()
{
    StopCallingOnFocusLeaving(this);
    // The view must not paint or ask the model for records while the
    // descriptors go, nor hear of records any more.
    m_model->StopListening();
    m_model->cols = nullptr;
    m_model->shown.clear();
    m_model->rows.clear();
}

// Also switches editing off, so a caller that wants edits calls SetEditing(true) after it.
// SetCompactEditStyle switches editing on.
void TStringGridMuj::SetTallHeaderStyle()
{
    verticalHeader()->setDefaultSectionSize(17);
    SetPrvniRadaHeigth(45);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    SetEditing(false);
    SetZobrazeniGridu(nic);
    m_titleColor = ToQColor(clBtnFace);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    m_titleFont = f;
    m_titleFontColor = ToQColor(clNavy);
    m_header->viewport()->update();
}

void TStringGridMuj::SetCompactEditStyle()
{
    verticalHeader()->setDefaultSectionSize(18);
    SetPrvniRadaHeigth(12);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    SetEditing(true);
    SetZobrazeniGridu(nic);
    m_titleColor = ToQColor(clBtnFace);
    m_titleFont = SmallFont(7);
    m_titleFontColor = Qt::black;
    m_header->viewport()->update();
}

// Sets how the user can start an edit; the model's flags read the same switch, which stops edits
// started from code too.
void TStringGridMuj::SetEditing(bool on)
{
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void TStringGridMuj::SetCellFont(const QFont& f)
{
    m_cellFont = f;
    viewport()->update();
}

void TStringGridMuj::SetZobrazeniGridu(TZobrazeniGridu z)
{
    m_zobrazeni = z;
    viewport()->update();
}

// -1 leaves the heading's height alone. Other heights are remembered and applied again at each
// refill.
void TStringGridMuj::SetPrvniRadaHeigth(int h)
{
    m_prvniRadaHeigth = h;
    if (h != -1 && m_header->height() != h) m_header->setFixedHeight(h);
}

void TStringGridMuj::SetMenitRowHeights(bool v) { m_menitRowHeights = v; }
// Takes effect when the rows are next gathered, by a refill or by a change in the set.
void TStringGridMuj::SetSelektivniZobrazeni(bool v) { m_selektivni = v; }

void TStringGridMuj::SetTitleFont(const QFont& f)
{
    m_titleFont = f;
    m_header->viewport()->update();
}

void TStringGridMuj::SetTitleColor(const QColor& c)
{
    m_titleColor = c;
    m_header->viewport()->update();
}

void TStringGridMuj::SetTitleFontColor(const QColor& c)
{
    m_titleFontColor = c;
    m_header->viewport()->update();
}

// ---- the set and the columns ----------------------------------------------------------------

TLesniMnozina* TStringGridMuj::ObLesMN() const { return m_model->Set(); }

void TStringGridMuj::SetObLesMN(TLesniMnozina* set) { m_model->SetSet(set); }

TVlastnostiSloupcuMN* TStringGridMuj::VlastnostiSloupcuMN() const { return m_model->cols; }

// The descriptors are made once, from the class of the set given at that time. A later call keeps
// them and just lays out the columns again, even if the set has changed.
void TStringGridMuj::NastavGrid()
{
    if (!m_model->cols) {
        TLesniMnozina* set = m_model->Set();
        m_ownCols.reset(TVlastnostiSloupcuMN::CreatePodle(set ? set->FClass : nullptr));
        m_model->cols = m_ownCols.get();
    }
    PripravZobrazeniGridu();
}

void TStringGridMuj::PripravZobrazeniGridu() { PripravZobrazeniGriduDlePomeruStran(1, 1); }

void TStringGridMuj::PripravZobrazeniGriduDlePomeruStran(int puvodniSirka, int novaSirka)
{
    TVlastnostiSloupcuMN* cols = m_model->cols;
    std::vector<TVlastnostiSloupcu*> shown;
    if (cols) {
        cols->IndexujSe();
        for (int i = 0; i < cols->Count(); ++i)
            if (TVlastnostiSloupcu* c = cols->At(i); c && c->FViditelny) shown.push_back(c);
    }
    // Read before the reset, which clears the current cell.
    const int row = LRow();
    const int col = LCol();
    std::vector<quint32> rows = m_model->rows;
    m_model->Reset(std::move(shown), std::move(rows));
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const int w = m_model->shown[size_t(i)]->FSirka;
        // Widths scale with the ratio: from 800 to 1200 a column of 60 becomes 90. Equal sizes
        // take the width as it stands, without a division.
        setColumnWidth(
            i, puvodniSirka == novaSirka ? w : int(std::nearbyint(double(novaSirka) * w / puvodniSirka)));
    }
    // If there was no current row, LRow was 0 and the -1 passed here is clamped to the first row.
    RestoreCurrent(row - 1, col);
}

TVlastnostiSloupcu* TStringGridMuj::ColumnDescriptor(int col) const { return m_model->Col(col); }

// The name under which rules and actions know a field, such as "StGrmDrevina#VYSKA"; empty when
// there is no such column.
QString TStringGridMuj::FieldKey(int col) const
{
    const TVlastnostiSloupcu* c = m_model->Col(col);
    return c ? objectName() + QLatin1Char('#') + c->FNazevProperty : QString();
}

// ---- refill ------------------------------------------------------------------------------------

void TStringGridMuj::RestoreCurrent(int viewRow, int col)
{
    // Puts the cell back as an internal step: with m_inSelect set, currentChanged runs neither
    // exit actions nor OnSelectCell. Row and column are clamped to what is there now.
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0) return;
    viewRow = std::clamp(viewRow, 0, m_model->rowCount() - 1);
    col = std::clamp(col, 0, m_model->columnCount() - 1);
    const bool before = AkcePoSelect;
    AkcePoSelect = false;
    m_inSelect = true;
    setCurrentIndex(m_model->index(viewRow, col));
    m_inSelect = false;
    AkcePoSelect = before;
}

// Applies the selection first, then the filter, and leaves the model untouched so that callers can
// compare the result with the present rows. Without a set the list is empty.
std::vector<quint32> TStringGridMuj::RowsOfSet() const
{
    std::vector<quint32> rows;
    TLesniMnozina* set = m_model->Set();
    if (!set) return rows;
    rows.reserve(size_t(set->Count()));
    for (int i = 0; i < set->Count(); ++i) {
        TElement* e = set->Get(i);
        auto* fe = dynamic_cast<TObecnyLesniPrvek*>(e);
        // In selective display an element that is no TObecnyLesniPrvek is left out as well.
        if (m_selektivni && !(fe && fe->Selekt())) continue;
        if (FiltrRadku && !FiltrRadku(e)) continue;
        rows.push_back(ElementHandle(e));
    }
    return rows;
}

void TStringGridMuj::SyncRows()
{
    try {
        std::vector<quint32> rows = RowsOfSet();
        if (rows == m_model->rows) return;
        // The record is remembered rather than its row number, which may mean another record after
        // the change.
        const quint32 current = LRow() > 0 ? m_model->rows[size_t(LRow() - 1)] : 0;
        const int col = LCol();
        const bool reset = m_model->ChangeRows(std::move(rows));
        // Grown rows are noted by number, and those numbers no longer fit the changed rows.
        m_grownRows.clear();
        // After a reset the row of the record that was current is current
        // again (the view keeps it itself across an insert or a removal).
        if (reset && current)
            for (int r = int(m_model->rows.size()) - 1; r >= 0; --r)
                if (m_model->rows[size_t(r)] == current) {
                    RestoreCurrent(r, col);
                    break;
                }
        viewport()->update();
    } catch (const std::exception&) {
        // A set that cannot be walked keeps its rows until the next refill.
    }
}

void TStringGridMuj::FollowCurrent()
{
    // Moving the current cell now would disturb a text being typed.
    if (m_editor || state() == QAbstractItemView::EditingState) return;
    TElement* current = AktualniPrGridu();
    if (!current) return;
    const quint32 handle = ElementHandle(current);
    // Searches from the end, so a record shown twice is found in its last row, as in the model's
    // table. A current record without a row leaves the cell where it is.
    for (int r = int(m_model->rows.size()) - 1; r >= 0; --r) {
        if (m_model->rows[size_t(r)] != handle) continue;
        if (LRow() != r + 1) RestoreCurrent(r, std::max(LCol(), 0));
        return;
    }
}

void TStringGridMuj::FlushNotices() { m_model->Flush(); }

// Differs from SyncRows in that it resets the model when the rows differ, resets grown heights and
// ends on the row of the current record. It works at once, without waiting for notices.
void TStringGridMuj::MnozinuDoGridu()
{
    try {
        std::vector<quint32> rows = RowsOfSet();
        m_model->RowsAreCurrent();
        if (rows != m_model->rows) {
            const int row = LRow();
            const int col = LCol();
            m_model->Reset(m_model->shown, std::move(rows));
            m_grownRows.clear();
            // First back to the same row number; the search below then moves to the current
            // record's row if that is another one.
            if (row > 0) RestoreCurrent(row - 1, col);
        } else {
            // The records are read when painted: a repaint shows their
            // values now. Rows grown for texts seen before start again.
            for (int r : m_grownRows)
                if (r < m_model->rowCount()) setRowHeight(r, verticalHeader()->defaultSectionSize());
            m_grownRows.clear();
            m_model->AllChanged();
        }
        if (m_prvniRadaHeigth != -1) SetPrvniRadaHeigth(m_prvniRadaHeigth);
        if (TElement* current = AktualniPrGridu()) {
            const quint32 handle = ElementHandle(current);
            for (int r = int(m_model->rows.size()) - 1; r >= 0; --r) {
                if (m_model->rows[size_t(r)] != handle) continue;
                if (LRow() != r + 1) SetLRow(r + 1);
                break;
            }
        }
        // The next mouse move scrolls the current row into view, once per refill.
        m_drzetRow = true;
        viewport()->update();
    } catch (const std::exception&) {
        // A refill that fails keeps what it did so far.
    }
}

void TStringGridMuj::MnozinuDoGriduAVlastnosti()
{
    if (TLesniMnozina* set = m_model->Set()) {
        for (int i = 0; i < set->Count(); ++i)
            if (auto* fe = dynamic_cast<TObecnyLesniPrvek*>(set->Get(i))) VlastnostiMNCreateKdyzNejsou(fe);
        MnozinuDoGridu();
    } else {
        m_model->Reset(m_model->shown, {});
    }
}

// Lets go of the set and stops listening to it. The columns stay, so a new set can be given and
// filled in.
void TStringGridMuj::MnozinuZGridu()
{
    m_model->SetSet(nullptr);
    m_model->Reset(m_model->shown, {});
}

// A hidden grid is left unfilled, so rows changed meanwhile come with a later refill.
void TStringGridMuj::prekresli()
{
    if (!isVisible()) return;
    MnozinuDoGriduAVlastnosti();
    viewport()->update();
}

// The commit goes through the delegate and setData to StoreEditedText, so the checks and beeps
// apply here too.
void TStringGridMuj::CellDoPropert()
{
    // The records hold the values; only an open editor holds text not yet
    // written.
    if (m_editor) commitData(m_editor);
}

// ---- rows and columns ---------------------------------------------------------------------------

int TStringGridMuj::RowCount() const { return m_model->rowCount() + 1; }
int TStringGridMuj::ColCount() const { return m_model->columnCount(); }

// 1 is the first record and 0 means no current cell, while LCol counts from 0 and uses -1 for
// none.
int TStringGridMuj::LRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

// A row outside the list, the heading's 0 included, is ignored. The move runs no exit actions, but
// OnSelectCell is still asked.
void TStringGridMuj::SetLRow(int row)
{
    if (row < 1 || row > m_model->rowCount()) return;
    AkcePoSelect = false;
    const int col = std::max(LCol(), 0);
    setCurrentIndex(m_model->index(row - 1, std::min(col, std::max(m_model->columnCount() - 1, 0))));
    AkcePoSelect = true;
}

int TStringGridMuj::LCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

// Unlike SetLRow this leaves the exit actions on, so moving on after an edit runs those of the
// field left. Without a current row the first one is taken.
void TStringGridMuj::SetLCol(int col)
{
    if (col < 0 || col >= m_model->columnCount() || m_model->rowCount() == 0) return;
    const int row = std::max(LRow(), 1);
    setCurrentIndex(m_model->index(row - 1, col));
}

TElement* TStringGridMuj::RowElement(int row) const { return m_model->Row(row - 1); }

QString TStringGridMuj::CellText(int col, int row) const
{
    if (row == 0) {
        const TVlastnostiSloupcu* c = m_model->Col(col);
        return c ? c->FNadpis : QString();
    }
    return m_model->Text(row - 1, col);
}

// The grid's own current record goes before the set's for as long as it exists.
TElement* TStringGridMuj::AktualniPrGridu() const
{
    if (TElement* e = ElementFromHandle(m_aktualniPrGridu)) return e;
    return m_model->Set() ? m_model->Set()->AktualniPrvek() : nullptr;
}

// Asks the set's current record, not the grid's own. The result 0, for none or not shown, can be
// passed to SetLRow, which ignores it.
int TStringGridMuj::RowAktualnihoPrvku() const
{
    TElement* current = m_model->Set() ? m_model->Set()->AktualniPrvek() : nullptr;
    if (!current) return 0;
    for (int r = int(m_model->rows.size()) - 1; r >= 0; --r)
        if (m_model->Row(r) == current) return r + 1;
    return 0;
}

// The result is the descriptor's own column index. Of two descriptors with the same name the later
// one wins.
int TStringGridMuj::ColDleProperty(const QString& name) const
{
    TVlastnostiSloupcuMN* cols = m_model->cols;
    if (!cols) return -1;
    for (int i = cols->Count() - 1; i >= 0; --i) {
        const TVlastnostiSloupcu* c = cols->At(i);
        if (c && c->FNazevProperty.compare(name, Qt::CaseInsensitive) == 0) return c->FIndexVGridu;
    }
    return -1;
}

bool TStringGridMuj::VybranyCell(int col, int row) const
{
    switch (m_zobrazeni) {
    case vybranePole:
        return row == LRow() && col == LCol();
    case vybranyRadek:
        return row == LRow();
    case vybranySloupec:
        return col == LCol();
    default:
        return false;
    }
}

void TStringGridMuj::aktRowDoViditelCasti()
{
    if (!m_model->Set() || LRow() < 1) return;
    scrollTo(m_model->index(LRow() - 1, std::max(LCol(), 0)), QAbstractItemView::EnsureVisible);
}

// Adds a one-pixel line to each column: with columns 60 wide, column 2 starts at 1 + 61 + 61 =
// 123.
int TStringGridMuj::GetColLeft(int col) const
{
    int x = 1;
    for (int c = 0; c < col && c < ColCount(); ++c) x += columnWidth(c) + 1;
    return x;
}

// With a heading of 45 and rows of 17, row 2 starts at 1 + 46 + 18 = 65.
int TStringGridMuj::GetRowTop(int row) const
{
    int y = 1;
    for (int r = 0; r < row && r < RowCount(); ++r)
        y += (r == 0 ? horizontalHeader()->height() : rowHeight(r - 1)) + 1;
    return y;
}

void TStringGridMuj::SmazRadek()
{
    TLesniMnozina* set = m_model->Set();
    const int row = LRow();
    if (!set || RowCount() <= 1 || row < 1) return;
    if (TElement* e = RowElement(row)) set->FreeElement(e);
    MnozinuDoGridu();
    // The row number is kept, so the following record becomes current. Deleting row 3 of 3 leaves
    // a RowCount of 3 and goes to row 2; after the last record the 0 is ignored.
    SetLRow(std::min(row, RowCount() - 1));
}

void TStringGridMuj::PridejRadek()
{
    TLesniMnozina* set = m_model->Set();
    if (!set) return;
    // The new record is named by the number of records before it: the fourth one is "3".
    set->SetNovyPrvekVzdy(QString::number(set->Count()));
    MnozinuDoGridu();
    SetLRow(RowCount() - 1);
}

void TStringGridMuj::ZkopirujRadek()
{
    TLesniMnozina* set = m_model->Set();
    auto* e = dynamic_cast<TObecnyLesniPrvek*>(RowElement(LRow()));
    if (!set || !e) return;
    set->AddElement(e->KopieElementu());
    MnozinuDoGridu();
    SetLRow(RowCount() - 1);
}

void TStringGridMuj::SetridPodleProperty(const QString& name, bool vzestupne)
{
    if (!m_model->Set()) return;
    m_model->Set()->setridPodlePropertyString(name, vzestupne);
    // A changed order leads to a reset, after which the refill finds the current record's new row.
    MnozinuDoGridu();
}

void TStringGridMuj::SetridPodlePropertyLongInt(const QString& name, bool vzestupne)
{
    if (!m_model->Set()) return;
    m_model->Set()->setridPodlePropertyLongInt(name, vzestupne);
    MnozinuDoGridu();
}

// ---- read-only and share checking -----------------------------------------------------------

bool TStringGridMuj::PouzeCteni() const { return m_model->Set() ? m_model->Set()->PouzeCteni() : true; }

void TStringGridMuj::SetPouzeCteni(bool v)
{
    TLesniMnozina* set = m_model->Set();
    // Without a set there is nothing to edit, so editing goes off whatever was asked for.
    if (!set) {
        SetEditing(false);
        return;
    }
    // Counts how far the switch got; the message shows it if the set throws.
    int step = 0;
    try {
        if (v) {
            set->SetPouzeCteni(true);
            step = 1;
            SetEditing(false);
            step = 2;
            if (LCol() > 1) SetLCol(LCol() - 1);
            viewport()->update();
        } else {
            step = 3;
            set->SetPouzeCteni(false);
            step = 4;
            // The set may have stayed read-only (somebody else writes it).
            if (!set->PouzeCteni()) SetEditing(true);
        }
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Pozor v TStringGridMuj.SetPouzeCteni  %1").arg(step));
    }
}

bool TStringGridMuj::KontrolovatSdileni() const
{
    return m_model->Set() ? m_model->Set()->KontrolovatSdileni() : false;
}

void TStringGridMuj::SetKontrolovatSdileni(bool v)
{
    if (m_model->Set()) m_model->Set()->SetKontrolovatSdileni(v);
}

// ---- painting -----------------------------------------------------------------------------------

bool TStringGridMuj::IsActive() const
{
    // Asks for the window's focus widget, not the application's, so the selection keeps its
    // colours while another window is active.
    const QWidget* fw = window() ? window()->focusWidget() : nullptr;
    return fw && (fw == this || isAncestorOf(fw));
}

void TStringGridMuj::PaintCell(QPainter* p, const QRect& r, int viewRow, int col)
{
    auto* e = dynamic_cast<TObecnyLesniPrvek*>(m_model->Row(viewRow));
    const TVlastnostiSloupcu* c = m_model->Col(col);
    if (!e || !c) {
        // A record freed since the refill ends here too, as a plain light cell.
        p->fillRect(r, ToQColor(cl3DLight));
        return;
    }
    const bool selected = VybranyCell(col, viewRow + 1) && IsActive();
    // A record without marks (most of them) needs no look-up of its mark.
    TVlastnostiMN* marks = MarksOf(e);
    const bool marked = marks && marks->Count() > 0;
    const TColor barva = marked ? GetBarva(e, c->FNazevProperty) : cl3DLight;
    const int chyba = marked ? GetChyba(e, c->FNazevProperty) : 0;
    // The selection's navy covers the mark's colour, while the error marker is still drawn.
    const QColor background = selected ? ToQColor(clNavy) : ToQColor(barva);
    const QString text = TRecordGridModel::Text(e, c);
    const bool fits = PaintDataCell(*p, r, text, c->FPoziceTisku, background, selected, chyba, m_cellFont);
    if (fits || !m_menitRowHeights) return;
    // The row grows until its texts fit; the view paints it again then.
    const int needed = GrownRowHeight(text, r.width(), r.height(), m_cellFont);
    if (needed <= rowHeight(viewRow)) return;
    // The height is changed after painting, not during it. By then the rows may be fewer, or
    // another cell may have grown this row enough, hence the tests in the handler.
    QTimer::singleShot(0, this, [this, viewRow, needed] {
        if (viewRow >= m_model->rowCount() || rowHeight(viewRow) >= needed) return;
        setRowHeight(viewRow, needed);
        m_grownRows.insert(viewRow);
    });
}

// ---- edits ----------------------------------------------------------------------------------------

bool TStringGridMuj::StoreEditedText(int viewRow, int col, const QString& text)
{
    auto* e = dynamic_cast<TObecnyLesniPrvek*>(m_model->Row(viewRow));
    TVlastnostiSloupcu* c = m_model->Col(col);
    if (!e || !c) return false;
    // An unchanged text succeeds without marking the cell or flagging the record.
    if (text == TRecordGridModel::Text(e, c)) return true;
    // The mark and the flag come before the checks: a refused text leaves
    // the cell marked as touched.
    SetBarva(e, c->FNazevProperty, clAqua);
    e->SetBylEditovan(true);
    // The length is taken untrimmed here, so spaces count towards the limit.
    if (!EditTextAccepted(text, c->FPocetZnaku, c->FTypPolozky, c->FDesMista, false)) {
        RefuseWithBeeps();
        return false;
    }
    if (!WritePropertyText(e, e->ClassType().PropAt(c->FIndexPropertyVElementu), text)) {
        RefuseWithBeeps();
        return false;
    }
    // Noted for currentChanged, which runs the exit actions of the edited field when the current
    // cell moves on.
    m_predEntremBylaZmena = true;
    return true;
}

// ---- keys, mouse, focus -----------------------------------------------------------------------------

bool TStringGridMuj::EditorKey(QLineEdit* editor, QKeyEvent* key)
{
    // The typed text is committed before the mark changes. NoHint keeps closeEditor from starting
    // the Enter sequence, which DollarKey starts itself.
    if (key->text() == QLatin1String("$")) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        DollarKey();
        return true;
    }
    const TVlastnostiSloupcu* c = m_model->Col(LCol());
    // Letters are not held back here even in a numeric field; the commit check refuses them.
    return c && KeyRefused(key, editor, c->FPocetZnaku, false);
}

void TStringGridMuj::keyPressEvent(QKeyEvent* event)
{
    m_vybiraloSe = true;
    if (g_busy) return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != QAbstractItemView::EditingState) {
        EnterSequence();
        return;
    }
    if (event->text() == QLatin1String("$")) {
        DollarKey();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TStringGridMuj::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // The base class may delete the editor later, so the pointer is cleared by hand; otherwise the
    // Enter sequence would commit the closing editor again.
    if (editor == m_editor) m_editor = nullptr;
    // Enter in the editor: the text is committed, the rules move on.
    if (hint == QAbstractItemDelegate::SubmitModelCache && !g_busy) EnterSequence();
}

// In a read-only grid the mark stays, but the key still moves on like Enter.
void TStringGridMuj::DollarKey()
{
    auto* e = dynamic_cast<TObecnyLesniPrvek*>(RowElement(LRow()));
    const TVlastnostiSloupcu* c = m_model->Col(LCol());
    if (e && c && !PouzeCteni()) {
        ToggleColourMark(e, c->FNazevProperty);
        viewport()->update();
    }
    EnterSequence();
}

void TStringGridMuj::EnterSequence()
{
    // Tested before the guard is made, since the guard of an inner call would clear the flag of
    // the outer one.
    if (g_busy) return;
    BusyGuard busy;
    TLesniMnozina* set = m_model->Set();
    const int col = LCol();
    TElement* e = RowElement(LRow());
    if (!set || !e || col < 0) return;
    // Taken before anything moves: the actions and rules below belong to the field being left.
    const QString key = FieldKey(col);
    StartStopwatch();
    // The text must be in the record before the rules and actions run, as they may depend on it.
    CellDoPropert();
    set->SetAktualniPrvek(e);
    QString target = FindCursorJumpTarget(key, TSmerSkoku::Napred);
    // Made current again, so that the actions find this record whatever the search for the target
    // did.
    set->SetAktualniPrvek(e);
    Post(QStringLiteral("PoEntruIExitu,") + key);
    bool refreshScreen = false;
    // These actions run now, unlike the posted ones, and a refill follows if they report true.
    if (RunImmediateEnterActions(key, refreshScreen)) MnozinuDoGriduAVlastnosti();
    // No target forwards: the rules are asked for one backwards. If that is empty too,
    // MoveFocusToTarget leaves the focus where it is.
    if (target.isEmpty()) target = FindCursorJumpTarget(key, TSmerSkoku::Zpet);
    if (target == QLatin1String(kNoCursorRules)) {
        // No rules for the field: the next column of the row; nothing in
        // the last one.
        if (col + 1 < ColCount()) {
            // The refill above may have moved the record to another row.
            SetLRow(RowAktualnihoPrvku());
            SetLCol(col + 1);
            setFocus(Qt::OtherFocusReason);
        }
        ShowStopwatch();
        return;
    }
    MoveFocusToTarget(window(), target, true);
}

void TStringGridMuj::Post(const QString& text)
{
    // Runs once the key handling has finished; never after the grid went.
    QTimer::singleShot(0, this, [this, text] { HandleMessage(text); });
}

void TStringGridMuj::HandleMessage(const QString& text)
{
    // "PoExitu,StGrmDrevina#VYSKA" gives the kind PoExitu and the name after the first comma. For
    // the combined kind the exit actions run before the enter actions, and the window is refreshed
    // once for both.
    const int comma = text.indexOf(QLatin1Char(','));
    const QString kind = comma < 0 ? text : text.left(comma);
    const QString name = comma < 0 ? QString() : text.mid(comma + 1);
    m_akce1 = false;
    m_akce2 = false;
    if (kind == QLatin1String("PoExitu") || kind == QLatin1String("PoEntruIExitu"))
        m_akce1 = RunExitActions(name);
    if (kind == QLatin1String("PoEntru") || kind == QLatin1String("PoEntruIExitu"))
        m_akce2 = RunEnterActions(name);
    if (m_akce1 || m_akce2) RefreshWindow();
}

void TStringGridMuj::RefreshWindow()
{
    if (OnRefreshWindow)
        OnRefreshWindow();
    else if (QWidget* w = window())
        w->update();
}

void TStringGridMuj::DoExit()
{
    TLesniMnozina* set = m_model->Set();
    if (set && set->Count() > 0) {
        // The set's current record is put on the grid's row first, so the posted actions find the
        // record that was being edited.
        if (TElement* e = RowElement(LRow())) set->SetAktualniPrvek(e);
        CellDoPropert();
        const QString key = FieldKey(LCol());
        // Two messages are posted, one for the field and one for the grid as a whole. OnExit below
        // runs before either is handled, and also when the set is empty.
        if (!key.isEmpty()) Post(QStringLiteral("PoExitu,") + key);
        if (!objectName().isEmpty()) Post(QStringLiteral("PoExitu,") + objectName());
    }
    if (OnExit) OnExit();
}

void TStringGridMuj::DoExitPublic() { DoExit(); }

void TStringGridMuj::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    // Moves made by RestoreCurrent, or by taking back a refused one below, stop here.
    if (m_inSelect || !current.isValid()) return;
    if (previous.isValid() && m_predEntremBylaZmena) {
        // The note is dropped even when the actions are switched off, so a move by SetLRow does
        // not leave them to run at some later move.
        m_predEntremBylaZmena = false;
        if (AkcePoSelect) RunExitActions(FieldKey(previous.column()));
    }
    // The first cell chosen after a reset has no previous one and is not offered to the handler.
    if (OnSelectCell && previous.isValid()) {
        bool allow = true;
        OnSelectCell(current.column(), current.row() + 1, allow);
        if (!allow) {
            // Going back calls this method again; the flag ends that inner call early.
            m_inSelect = true;
            setCurrentIndex(previous);
            m_inSelect = false;
        }
    }
}

void TStringGridMuj::mousePressEvent(QMouseEvent* event)
{
    m_vybiraloSe = true;
    QTableView::mousePressEvent(event);
}

void TStringGridMuj::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drzetRow) {
        m_drzetRow = false;
        aktRowDoViditelCasti();
    }
    QTableView::mouseMoveEvent(event);
}

void TStringGridMuj::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view acts first, so an editor opened by the double click is already there when the
    // handler runs.
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick();
}
