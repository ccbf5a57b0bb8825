/*
 * Shows one property of one record in a single-cell table and carries edits back to it. The text
 * in m_cell stands between editor and record: the model hands it to the view, StoreEditedText puts
 * accepted text into it, CellDoProperty writes it to the property and PropertuDoCell reads the
 * property again. Enter runs EnterSequence, which writes, looks up the next field and moves the
 * focus; losing the focus runs DoExit. The flag meniloSe marks a pending change, and DelatExit
 * holds back the exit actions during a focus move that EnterSequence makes itself. Changes made
 * elsewhere arrive through one shared listener.
 */
#include "gui/grids/fieldgrid.h"

#include "core/model/notices.h"
#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "forest/entry/cursorrules.h"
#include "gui/celltext/celltext.h"
#include "gui/grids/gridcell.h"
#include "platform/ui/userinteraction.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMultiHash>
#include <QPainter>
#include <QPointer>
#include <QTimer>

// One cell: the text the grid holds.
class TFieldGridModel : public QAbstractTableModel {
public:
    explicit TFieldGridModel(TStringGridMujJednoPole* grid) : QAbstractTableModel(grid), m_grid(grid) { }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return m_grid->m_cell;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && m_grid->m_editing) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid()) return false;
        // On refused text m_cell keeps what it had and the view is told of no change.
        if (!m_grid->StoreEditedText(value.toString())) return false;
        emit dataChanged(index, index);
        return true;
    }
    void Changed() { emit dataChanged(index(0, 0), index(0, 0)); }

private:
    TStringGridMujJednoPole* m_grid;
};

// The field grids hear of changes of their records through one listener:
// a window holds many field grids, and a notice costs one look-up for all
// of them. A grid whose record changed takes the property again once the
// events run, unless an edit of its own is pending.
class TFieldGridNotices : public TElementListener {
public:
    void Add(TStringGridMujJednoPole* grid, const TElement* record)
    {
        // Several grids may show properties of the same record, so one key can hold many grids.
        m_grids.insert(record, grid);
        Listen();
    }
    void Remove(TStringGridMujJednoPole* grid, const TElement* record)
    {
        // Takes out just this pair; other grids on the same record go on hearing of it.
        m_grids.remove(record, grid);
        if (m_grids.isEmpty()) StopListening();
    }
    void ElementChanged(TElement* e) override
    {
        // Entries with an equal key lie next to each other in a QMultiHash, so the walk ends at
        // the first other key.
        for (auto it = m_grids.constFind(e); it != m_grids.cend() && it.key() == e; ++it)
            m_pending.push_back(it.value());
        // One timer serves a whole burst: three notices for a record shown in two grids queue six
        // entries but start a single Flush.
        if (m_pending.empty() || m_scheduled) return;
        m_scheduled = true;
        QTimer::singleShot(0, qApp, [this] { Flush(); });
    }
    void MembersChanged(TElement*) override { }
    void CurrentMoved(TElement*) override { }
    void Flush()
    {
        // The flag is cleared and the list swapped out before any grid is called. A notice raised
        // meanwhile goes to the fresh list and sets a new timer, instead of growing the vector
        // being walked.
        m_scheduled = false;
        std::vector<QPointer<TStringGridMujJednoPole>> pending;
        pending.swap(m_pending);
        // A grid destroyed between notice and flush has turned its QPointer null and is passed
        // over.
        for (const auto& grid : pending)
            if (grid) grid->PropertyChanged();
    }

private:
    QMultiHash<const TElement*, TStringGridMujJednoPole*> m_grids;
    std::vector<QPointer<TStringGridMujJednoPole>> m_pending;
    bool m_scheduled = false;
};

namespace {
TFieldGridNotices& FieldGridNotices()
{
    static TFieldGridNotices notices;
    return notices;
}
}  // namespace

// Brings the waiting grids up to date at once. A timer already set still fires and handles only
// what was queued since.
void TStringGridMujJednoPole::FlushNotices() { FieldGridNotices().Flush(); }

void TStringGridMujJednoPole::PropertyChanged()
{
    // With an editor open or a change pending, reading the property would overwrite the user's
    // text in m_cell, so the cell is only redrawn.
    if (m_editor || meniloSe)
        m_model->Changed();
    else
        PropertuDoCell();
    viewport()->update();
}

TStringGridMujJednoPole::TStringGridMujJednoPole(QWidget* parent) : QTableView(parent)
{
    m_model = new TFieldGridModel(this);
    m_delegate = new TGridCellDelegate(this);
    m_delegate->paintCell = [this](QPainter* p, const QRect& r, const QModelIndex&) { Paint(p, r); };
    m_delegate->editorFont = [this] { return font(); };
    m_delegate->editorKey = [this](QLineEdit* e, QKeyEvent* k) { return EditorKey(e, k); };
    // The delegate works on the grid's own m_editor, which the other methods test to learn whether
    // an editor is open.
    m_delegate->openEditor = &m_editor;
    setModel(m_model);
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Without this the style's minimum section size could keep the cell larger than a small field.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFont(CellFont());
    SetBorder(false);
    UpdateEditing();
    setCurrentIndex(m_model->index(0, 0));
    CallOnFocusLeaving(this, [this] { DoExit(); });
}

TStringGridMujJednoPole::~TStringGridMujJednoPole()
{
    // The registered callback captures `this`, so it is withdrawn before the grid goes.
    StopCallingOnFocusLeaving(this);
    // m_heard serves only as a look-up key here and is not dereferenced, so the removal does not
    // depend on the record still existing.
    if (m_heard) FieldGridNotices().Remove(this, m_heard);
}

TObecnyLesniPrvek* TStringGridMujJednoPole::ObLesPrvek() const
{
    // The record is kept as a handle and looked up on each call. Null is an ordinary answer, which
    // callers have to check for.
    return dynamic_cast<TObecnyLesniPrvek*>(ElementFromHandle(m_prvek));
}

void TStringGridMujJednoPole::SetObLesPrvek(TObecnyLesniPrvek* e)
{
    // Removed under the old key before m_heard changes; otherwise the old record's notices would
    // go on reaching this grid.
    if (m_heard) FieldGridNotices().Remove(this, m_heard);
    m_heard = e;
    if (e) FieldGridNotices().Add(this, e);
    // m_cell still has its earlier text after this. PropertuDoCell, or SetPouzeCteni(false) which
    // calls it, has to follow before the cell is written to the new record.
    m_prvek = ElementHandle(e);
    viewport()->update();
}

void TStringGridMujJednoPole::SetJmenoProperty(const QString& name)
{
    m_jmenoProperty = name;
    viewport()->update();
}

void TStringGridMujJednoPole::SetPoziceTisku(TPoziceTisku p)
{
    m_pozice = p;
    viewport()->update();
}

void TStringGridMujJednoPole::ApplySize()
{
    // The framed grid loses its line width of 2 on both sides: 100 pixels leave a cell of 96, or
    // 99 without the frame. The lower bound of 1 matters for tiny fields, where 3 - 4 would be
    // negative.
    const int less = m_border ? 4 : 1;
    setColumnWidth(0, std::max(width() - less, 1));
    setRowHeight(0, std::max(height() - less, 1));
}

int TStringGridMujJednoPole::Mwidth() const { return width(); }

void TStringGridMujJednoPole::SetMwidth(int w)
{
    resize(w, height());
    ApplySize();
}

int TStringGridMujJednoPole::Mheight() const { return height(); }

void TStringGridMujJednoPole::SetMheight(int h)
{
    resize(width(), h);
    ApplySize();
}

void TStringGridMujJednoPole::SetBorder(bool on)
{
    m_border = on;
    setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
    setFrameShadow(on ? QFrame::Sunken : QFrame::Plain);
    setLineWidth(on ? 2 : 0);
    ApplySize();
}

void TStringGridMujJednoPole::UpdateEditing()
{
    // The view keeps its own copy of the triggers, so this has to run after each change of
    // m_editing; the model's flags() reads m_editing directly.
    setEditTriggers(m_editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
}

void TStringGridMujJednoPole::SetPouzeCteni(bool v)
{
    if (!ObLesPrvek()) {
        // Nothing to edit: read-only whatever was asked.
        m_editing = false;
        m_pouzeCteni = true;
        m_cell = StringProperty();
    } else if (v) {
        m_editing = false;
        m_pouzeCteni = true;
    } else {
        m_editing = true;
        m_pouzeCteni = false;
        // Editing starts from the record's value; text in m_cell that was not written is dropped.
        PropertuDoCell();
    }
    UpdateEditing();
    m_model->Changed();
}

// ---- the property ------------------------------------------------------------------------

QString TStringGridMujJednoPole::StringProperty() const
{
    TObecnyLesniPrvek* e = ObLesPrvek();
    if (!e) return {};
    // Tells the error message how far the work got: 2 means the value could not be turned into
    // text, 4 that the text could not be formatted as a number.
    int step = 0;
    try {
        const TPropInfo* p = e->ClassType().Prop(m_jmenoProperty);
        step = 1;
        // "*" stands for a property the record's class does not have, "###" below for a value that
        // could not be read or formatted.
        if (!p) return QStringLiteral("*");
        step = 2;
        const QString text = PropValueToText(e, *p);
        step = 3;
        // A width of -1 turns the fixed number format off.
        if (m_doubleWidth == -1) return text;
        step = 4;
        return FormatFloatWidth(m_doubleWidth, m_doublePrec, TextToFloat(text));
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Chyba ### v %1 jmp.pr.\"%2\". Číslo chyby:%3 v prvku %4")
                                 .arg(objectName(), m_jmenoProperty)
                                 .arg(step)
                                 .arg(e->Name()),
            dx::ui::MessageKind::Error);
        return QStringLiteral("###");
    }
}

void TStringGridMujJednoPole::SetStringProperty(const QString& text)
{
    TObecnyLesniPrvek* e = ObLesPrvek();
    if (!e) return;
    const TPropInfo* p = e->ClassType().Prop(m_jmenoProperty);
    // The record refuses the text: the property keeps its value.
    if (p && !WritePropertyText(e, p, text)) RefuseWithBeeps();
}

void TStringGridMujJednoPole::CellDoProperty()
{
    // Text still in the open editor has to reach m_cell first, or the comparison below would look
    // at the old text.
    if (m_editor) commitData(m_editor);
    // A text the grid shows as the property gives (a number in its fixed
    // format among them) is no edit: writing it back would round the value
    // to the shown decimals.
    if (m_cell == StringProperty()) return;
    SetStringProperty(m_cell);
}

void TStringGridMujJednoPole::PropertuDoCell()
{
    // Reading the property gives up any pending change. A caller that must keep one tests m_editor
    // and meniloSe first, as PropertyChanged does.
    meniloSe = false;
    m_cell = StringProperty();
    m_model->Changed();
}

void TStringGridMujJednoPole::prekresli()
{
    // A hidden grid keeps its old cell text, so the call has to be repeated once it is shown.
    if (!isVisible()) return;
    PropertuDoCell();
    viewport()->update();
}

// ---- painting -------------------------------------------------------------------------------

bool TStringGridMujJednoPole::IsActive() const
{
    // The window's focus widget is asked because it may be the open editor, a child of this grid,
    // and because it is remembered while the window is inactive.
    const QWidget* fw = window() ? window()->focusWidget() : nullptr;
    return fw && (fw == this || isAncestorOf(fw));
}

void TStringGridMujJednoPole::Paint(QPainter* p, const QRect& r)
{
    TObecnyLesniPrvek* e = ObLesPrvek();
    if (!e) {
        PaintDataCell(*p, r, m_cell, m_pozice, ToQColor(clInfoBk), false, 0, font());
        return;
    }
    const bool active = IsActive();
    // Navy covers the property's own colour mark while the field has the focus.
    const QColor background = active ? ToQColor(clNavy) : ToQColor(GetBarva(e, m_jmenoProperty));
    // With a record set, the property itself is drawn and not m_cell, so accepted text shows here
    // once CellDoProperty has written it.
    PaintDataCell(
        *p, r, StringProperty(), m_pozice, background, active, GetChyba(e, m_jmenoProperty), font());
}

// ---- edits and keys -------------------------------------------------------------------------

bool TStringGridMujJednoPole::StoreEditedText(const QString& text)
{
    // Compared before m_cell is replaced: committing "12" over "12" marks neither the colour nor
    // the record as edited.
    if (text != m_cell) {
        if (TObecnyLesniPrvek* e = ObLesPrvek()) {
            SetBarva(e, m_jmenoProperty, clAqua);
            e->SetBylEditovan(true);
        }
        meniloSe = true;
    }
    if (!EditTextAccepted(text, PocetZnaku, TypPolozky, DesMista, true)) {
        RefuseWithBeeps();
        return false;
    }
    m_cell = text;
    return true;
}

bool TStringGridMujJednoPole::CharRefused(QKeyEvent* key, QLineEdit* editor) const
{
    const bool numeric = TypPolozky == QLatin1Char('I') || TypPolozky == QLatin1Char('F');
    return KeyRefused(key, editor, PocetZnaku, numeric);
}

bool TStringGridMujJednoPole::EditorKey(QLineEdit* editor, QKeyEvent* key)
{
    if (!ObLesPrvek()) return false;
    if (key->text() == QLatin1String("$")) {
        // The text is committed first because closing alone would lose it. NoHint keeps
        // closeEditor from running EnterSequence, which DollarKey runs itself; with the submit
        // hint it would run twice.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        DollarKey();
        return true;
    }
    return CharRefused(key, editor);
}

void TStringGridMujJednoPole::keyPressEvent(QKeyEvent* event)
{
    // Puts the property's value back in the cell, then lets the key go on through the tests below.
    if (event->key() == Qt::Key_Escape) {
        m_cell = StringProperty();
        m_model->Changed();
    }
    if (!ObLesPrvek() || state() == QAbstractItemView::EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Caught before the base class, whose any-key trigger could open the editor instead.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterSequence();
        return;
    }
    if (event->text() == QLatin1String("$")) {
        DollarKey();
        return;
    }
    // The first character typed opens the editor; it passes the same filter.
    if (CharRefused(event, nullptr)) return;
    QTableView::keyPressEvent(event);
}

void TStringGridMujJednoPole::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Cleared before EnterSequence, because CellDoProperty would otherwise commit an editor the
    // view has already closed.
    if (editor == m_editor) m_editor = nullptr;
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // Escape in the editor: the property's value again, nothing written.
        m_cell = StringProperty();
        meniloSe = false;
        m_model->Changed();
    } else if (hint == QAbstractItemDelegate::SubmitModelCache && ObLesPrvek()) {
        EnterSequence();
    }
}

void TStringGridMujJednoPole::DollarKey()
{
    // A read-only field keeps its mark, but the key still moves on like Enter.
    if (TObecnyLesniPrvek* e = ObLesPrvek(); e && !m_pouzeCteni) {
        ToggleColourMark(e, m_jmenoProperty);
        // The text is unchanged, so CellDoProperty writes nothing; the flag lets DoExit run the
        // exit actions for the new mark.
        meniloSe = true;
        viewport()->update();
    }
    EnterSequence();
}

void TStringGridMujJednoPole::EnterSequence()
{
    const QString key = objectName();
    StartStopwatch();
    // Written first, so that the jump look-up and the actions find the new value in the record.
    CellDoProperty();
    QString target = FindCursorJumpTarget(key, TSmerSkoku::Napred);
    // Runs from the event loop, thus after this method has returned and the focus has moved.
    Post(QString());
    bool refreshScreen = false;
    if (RunImmediateEnterActions(key, refreshScreen)) {
        if (refreshScreen) RefreshWindow();
        Post(QStringLiteral("refresh"));
    }
    // The backward rule is asked only when the forward one gives an empty name. A forward answer
    // of kNoCursorRules skips it and is cleared on the next line, leaving no target.
    if (target.isEmpty()) target = FindCursorJumpTarget(key, TSmerSkoku::Zpet);
    if (target == QLatin1String(kNoCursorRules)) target.clear();
    // Moving the focus can bring DoExit on this grid. The posted HandleMessage already runs the
    // exit actions, so they are held back here.
    DelatExit = false;
    MoveFocusToTarget(window(), target, false);
    DelatExit = true;
    QWidget* fw = window() ? window()->focusWidget() : nullptr;
    if (qobject_cast<QComboBox*>(fw)) MoveFocusToTarget(window(), target, true);
}

void TStringGridMujJednoPole::Post(const QString& text)
{
    // With `this` as the timer's context, the call is dropped if the grid is destroyed first.
    QTimer::singleShot(0, this, [this, text] { HandleMessage(text); });
}

void TStringGridMujJednoPole::HandleMessage(const QString& text)
{
    // Both results are stored before they are tested; joined directly by ||, a true from the entry
    // actions would skip the exit actions.
    m_akce1 = RunEnterActions(objectName());
    m_akce2 = RunExitActions(objectName());
    if (m_akce1 || m_akce2 || text == QLatin1String("refresh")) RefreshWindow();
}

void TStringGridMujJednoPole::RefreshWindow()
{
    if (OnRefreshWindow)
        OnRefreshWindow();
    else if (QWidget* w = window())
        w->update();
}

void TStringGridMujJednoPole::DoExit()
{
    if (m_editing) CellDoProperty();
    if (meniloSe && DelatExit) {
        // Cleared before the actions run, so that a second DoExit caused by them does not start
        // them again. While DelatExit is false the flag stays set for a later exit.
        meniloSe = false;
        if (RunExitActions(objectName())) RefreshWindow();
    }
}

void TStringGridMujJednoPole::DoExitPublic() { DoExit(); }
