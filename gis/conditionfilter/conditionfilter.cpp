/*
 * Lets the user fill a grid of attribute values, turns it into a layer condition and loads a layer
 * with that condition. DoIt drives the run: it takes the stored table or builds an empty one,
 * fills the form, shows it, and after OK rebuilds the table, saves it, creates the data and
 * inserts it into the input. The table is an element tree with one string list per attribute and
 * one list of window measures. The tool holds table and data as children and finds them by handle,
 * while the form exists only during DoIt.
 */
#include "gis/conditionfilter/conditionfilter.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/values/values.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

KAVRA_IMPLEMENT(TConditionFilterDialog, "ConditionFilter")

namespace {

// Names the list that stands beside the column lists in the table and keeps the window's bounds
// and the column widths. FillForm leaves it out when it collects the columns.
const QString kSize = QStringLiteral("@_SIZE");
// The position in this array is the index that Bound and SetBound take, so the order must stay as
// it is. The texts are also the keys under which the values are saved.
const char* const kBounds[4] = {"LEFT", "TOP", "WIDTH", "HEIGHT"};

TConditionFilterFormMaker& Maker()
{
    // A static inside the function is built on the first call, so a maker can be set whatever
    // order the program's static objects are built in. Until then it is an empty function, which
    // DoIt checks for.
    static TConditionFilterFormMaker maker;
    return maker;
}

QString& Directory()
{
    static QString dir;
    return dir;
}

// Whether the text reads as a whole 32-bit number: leading blanks, a sign,
// then decimal digits, or hexadecimal ones after "$", "x", "X" or "0x".
bool IsWholeNumber(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digits after it, such as "-" or "0x", fails here, and so does an
    // empty or blank text.
    if (i >= n) return false;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = text[i].unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0) return false;
        value = value * quint64(base) + quint64(digit);
        // Leaving at the first value above 32 bits keeps the 64-bit sum from overflowing, however
        // many digits follow.
        if (value > 0xFFFFFFFFull) return false;
    }
    // A decimal number must fit a signed 32-bit integer, which reaches one further below zero:
    // -2147483648 passes, 2147483648 does not. A hexadecimal one may fill all 32 bits, so
    // $FFFFFFFF passes.
    if (base == 10) return negative ? value <= 0x80000000ull : value <= 0x7FFFFFFFull;
    return true;
}

TStringListElement* Column(TOwnerEntity* model, int index)
{
    return model ? dynamic_cast<TStringListElement*>(model->Get(index)) : nullptr;
}

TStringListElement* SizeList(TOwnerEntity* model)
{
    return model ? dynamic_cast<TStringListElement*>(model->FindElementName(kSize)) : nullptr;
}

}  // namespace

// ---- the grid in memory ----

void TConditionFilterGrid::SetColCount(int count)
{
    m_cols = qMax(0, count);
    for (QStringList& row : m_cells)
        while (row.size() < m_cols) row.append(QString());
    while (m_widths.size() < m_cols) m_widths.append(64);
}

void TConditionFilterGrid::SetRowCount(int count)
{
    // Row 0 holds the headers, so at least one row remains. Rows cut off lose their texts; added
    // rows are stored only when SetCell first writes to them, so m_cells can be shorter than
    // m_rows.
    m_rows = qMax(1, count);
    while (m_cells.size() > m_rows) m_cells.removeLast();
}

QString TConditionFilterGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= m_cells[row].size()) return {};
    return m_cells[row][col];
}

void TConditionFilterGrid::SetCell(int col, int row, const QString& text)
{
    // Writes outside the current counts are dropped, so SetColCount and SetRowCount have to come
    // before the cells are filled.
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) return;
    while (m_cells.size() <= row) m_cells.append(QStringList());
    QStringList& r = m_cells[row];
    while (r.size() < m_cols) r.append(QString());
    r[col] = text;
}

int TConditionFilterGrid::ColWidth(int col) const
{
    return col >= 0 && col < m_widths.size() ? m_widths[col] : 0;
}

void TConditionFilterGrid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < m_widths.size()) m_widths[col] = width;
}

TConditionFilterFormMaker SetConditionFilterFormMaker(TConditionFilterFormMaker maker)
{
    TConditionFilterFormMaker old = std::move(Maker());
    Maker() = std::move(maker);
    return old;
}

void SetConditionFilterDirectory(const QString& dir) { Directory() = dir; }

QString ConditionFilterFileName()
{
    const QString dir = Directory().isEmpty() ? QCoreApplication::applicationDirPath() : Directory();
    return QDir(dir).filePath(QStringLiteral("ConditionFilter.kvr"));
}

QString ConditionFilterValue(const QString& cell)
{
    if (IsWholeNumber(cell)) return cell;
    // The condition's texts run from one quote to the next and know no
    // escape, and its groups are found by their parentheses wherever they
    // stand: a quote or a parenthesis of the cell is joined in as a
    // character of its own.
    bool plain = true;
    for (QChar c : cell)
        if (c == u'\'' || c == u'(' || c == u')') plain = false;
    if (plain) return u'\'' + cell + u'\'';
    // O'Brien becomes ('O'+TOSTRING(TOCHAR(TOBYTE(39)))+'Brien'), 39 being the code of the quote.
    // The outer parentheses keep the joined pieces together as one operand after the equals sign.
    QString out = QStringLiteral("('");
    for (QChar c : cell) {
        if (c == u'\'' || c == u'(' || c == u')')
            out += QStringLiteral("'+TOSTRING(TOCHAR(TOBYTE(%1)))+'").arg(c.unicode());
        else
            out += c;
    }
    return out + QStringLiteral("')");
}

QString BuildFilterCondition(const QStringList& headers, const QList<QStringList>& rows)
{
    QString text = QStringLiteral("@CONDITION=");
    for (int r = 0; r < rows.size(); ++r) {
        text += r == 0 ? QStringLiteral("(") : QStringLiteral("OR(");
        for (int c = 0; c < headers.size(); ++c) {
            text += c == 0 ? QStringLiteral("(") : QStringLiteral("AND(");
            // A row shorter than the headers compares its missing attributes with an empty text.
            // The header goes in as it stands, without quoting, because it names the attribute.
            text += headers[c] + u'=' + ConditionFilterValue(c < rows[r].size() ? rows[r][c] : QString())
                + u')';
        }
        text += u')';
    }
    return text;
}

// ---- the tool ----

void TConditionFilterDialog::DescribeClass(TClassBuilder<TConditionFilterDialog>& b)
{
    using T = TConditionFilterDialog;
    b.prop(
        "LayerDescription", [](T* t) { return t->LayerDescription; },
        [](T* t, const QString& v) { t->LayerDescription = v; });
    b.prop(
        "FilterProperties", [](T* t) { return t->FilterProperties; },
        [](T* t, const QString& v) { t->FilterProperties = v; });
    b.prop(
        "FileName", [](T* t) { return t->FileName; }, [](T* t, const QString& v) { t->FileName = v; });
    // The property goes through the accessors and not a field, so assigning it also makes the
    // element a child of the tool.
    b.prop(
        "Data", [](T* t) { return t->Data(); }, [](T* t, TElement* e) { t->SetData(e); });
    b.prop(
        "Condition", [](T* t) { return t->Condition; }, [](T* t, const QString& v) { t->Condition = v; });
    b.prop(
        "DataDirectory", [](T* t) { return t->DataDirectory; },
        [](T* t, const QString& v) { t->DataDirectory = v; });
    b.prop(
        "DataIndex", [](T* t) { return t->DataIndex; }, [](T* t, qint32 v) { t->DataIndex = v; });
}

TConditionFilterDialog::TConditionFilterDialog() = default;

TConditionFilterDialog::~TConditionFilterDialog() = default;

TOwnerEntity* TConditionFilterDialog::Model() const
{
    return dynamic_cast<TOwnerEntity*>(ElementFromHandle(m_model));
}

void TConditionFilterDialog::SetModel(TOwnerEntity* model)
{
    // The tool takes the table over: a different earlier one is freed, the new one becomes a child
    // unless it already is, and null only clears the handle. Passing the current table again
    // changes nothing.
    if (TOwnerEntity* old = Model(); old && old != model) FreeElement(old);
    m_model = model ? ElementHandle(model) : 0;
    if (model && IndexOf(model) < 0) AddElement(model);
}

TElement* TConditionFilterDialog::Data() const { return ElementFromHandle(m_data); }

void TConditionFilterDialog::SetData(TElement* data)
{
    if (TElement* old = Data(); old && old != data) FreeElement(old);
    m_data = data ? ElementHandle(data) : 0;
    if (data && IndexOf(data) < 0) AddElement(data);
}

TOwnerEntity* TConditionFilterDialog::NewModel() const
{
    auto* model = new TOwnerEntity();
    // The whole property list serves as the table's name, by which DoIt later decides whether a
    // stored table fits.
    model->SetName(FilterProperties);
    // Splitting an empty text gives one empty name, so without this check an empty property list
    // would produce a nameless column.
    if (!FilterProperties.isEmpty()) {
        for (const QString& name : FilterProperties.split(u',')) {
            auto* column = new TStringListElement();
            column->SetName(name);
            model->AddElement(column);
        }
    }
    // The measures list goes in last, so the columns have the indexes from 0 to Count() - 2.
    // AcceptTable relies on this when it writes values by column index.
    auto* size = new TStringListElement();
    size->SetName(kSize);
    model->AddElement(size);
    return model;
}

void TConditionFilterDialog::FillForm()
{
    TConditionFilterForm* form = m_form.get();
    TOwnerEntity* model = Model();
    if (!form || !model || model->Count() == 0) return;
    TStringListElement* size = SizeList(model);
    if (size) {
        for (int i = 0; i < 4; ++i) {
            const qint32 v = size->GetIntegerByName(QString::fromLatin1(kBounds[i]));
            // Only positive values are applied, so the form keeps its own place and size where
            // none are stored.
            if (v > 0) form->SetBound(i, v);
        }
    }
    QList<TStringListElement*> columns;
    for (int i = 0; i < model->Count(); ++i)
        if (TStringListElement* c = Column(model, i); c && c != size) columns.append(c);
    form->SetColCount(int(columns.size()));
    const int first = columns.isEmpty() ? 0 : columns.first()->Count();
    // The first column decides the number of rows: with two values there are three rows, header
    // included. Longer lists in other columns are cut to that, and shorter ones leave their last
    // cells unwritten.
    form->SetRowCount(first > 0 ? first + 1 : 1);
    for (int c = 0; c < columns.size(); ++c) {
        TStringListElement* list = columns[c];
        form->SetCell(c, 0, list->GetName());
        for (int r = 0; r < list->Count() && r + 1 < form->RowCount(); ++r)
            form->SetCell(c, r + 1, list->GetString(r));
        if (list->Count() > 0 && size) {
            const qint32 w = size->GetIntegerByName(list->GetName() + QStringLiteral("_Width"));
            if (w > 0) form->SetColWidth(c, w);
        }
    }
}

void TConditionFilterDialog::AcceptTable()
{
    TConditionFilterForm* form = m_form.get();
    if (!form) return;
    // This frees the old table, so no pointer to it or to its lists may be used from here on. The
    // new one starts empty and takes its values from the form.
    SetModel(NewModel());
    TOwnerEntity* model = Model();
    TStringListElement* size = SizeList(model);
    const int cols = qMin(form->ColCount(), model->Count() - 1);
    QStringList headers;
    for (int c = 0; c < form->ColCount(); ++c) headers << form->Cell(c, 0);
    QList<QStringList> rows;
    for (int r = 1; r < form->RowCount(); ++r) {
        QStringList row;
        bool complete = form->ColCount() > 0;
        for (int c = 0; c < form->ColCount(); ++c) {
            row << form->Cell(c, r);
            if (row.last().isEmpty()) complete = false;
        }
        // A row with any empty cell goes into neither the table nor the condition, which keeps all
        // column lists equally long.
        if (!complete) continue;
        rows << row;
        for (int c = 0; c < cols; ++c) Column(model, c)->AddString(row[c]);
    }
    for (int i = 0; i < 4; ++i) size->SetIntegerByName(QString::fromLatin1(kBounds[i]), form->Bound(i));
    for (int c = 0; c < form->ColCount(); ++c)
        size->SetIntegerByName(headers[c] + QStringLiteral("_Width"), form->ColWidth(c));
    // Cutting the form to its header clears the old cells, and FillForm then writes the accepted
    // rows back without gaps. The condition uses the copies taken above, so this does not affect
    // it.
    form->SetRowCount(1);
    FillForm();
    Condition = BuildFilterCondition(headers, rows);
}

void TConditionFilterDialog::CreateData()
{
    auto* scripter = dynamic_cast<TTool*>(CreateRegisteredElement(QStringLiteral("TModelScriptCreator")));
    if (!scripter) return;
    // The builder reads the scripter's output, so the scripter has to live until the builder is
    // done. Guards are destroyed in reverse order, which ensures that.
    std::unique_ptr<TTool> scripterGuard(scripter);
    scripter->SetPropertyStringByName(QStringLiteral("DataDirectory"), DataDirectory);
    scripter->SetPropertyStringByName(QStringLiteral("NextLayer"), LayerDescription);
    scripter->SetPropertyStringByName(QStringLiteral("NextLayerProperty"), Condition);
    scripter->DoIt();
    auto* builder = dynamic_cast<TTool*>(CreateRegisteredElement(QStringLiteral("TModelByScriptCreator")));
    if (!builder) return;
    std::unique_ptr<TTool> builderGuard(builder);
    builder->SetInput(scripter->Output());
    builder->SetPropertyBooleanByName(QStringLiteral("Compatibility30"), true);
    builder->DoIt();
    TElement* data = builder->Output();
    if (data) {
        // The data outlives the creators: it becomes the tool's child first.
        SetData(data);
        // Each removal shortens the list of owners, so counting down keeps the indexes still to be
        // visited valid.
        for (int i = data->GetOwnersCount() - 1; i >= 0; --i)
            if (TEntity* owner = data->GetOwnerEntity(i); owner && owner != this) owner->RemoveElement(data);
    }
}

void TConditionFilterDialog::InsertData()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    TElement* data = Data();
    if (!input || !data) return;
    // The data goes in at DataIndex only if an element already stands there. With two elements,
    // index 1 puts it between them, while 2 or -1 appends it.
    if (input->Count() > 0 && input->Count() - 1 >= DataIndex && DataIndex >= 0)
        input->InsertElement(DataIndex, data);
    else
        input->AddElement(data);
}

void TConditionFilterDialog::DoIt()
{
    TTool::DoIt();
    TOwnerEntity* table = nullptr;
    const QString file = ConditionFilterFileName();
    if (QFileInfo::exists(file)) {
        TElement* loaded = LoadElementFile(file);
        table = dynamic_cast<TOwnerEntity*>(loaded);
        // A table stored for other properties has the wrong columns. It is dropped here and
        // deleted below, since nothing owns it yet.
        if (table && table->GetName().compare(FilterProperties, Qt::CaseInsensitive) != 0) table = nullptr;
        if (!table) delete loaded;
    }
    SetModel(table ? table : NewModel());

    // Both an absent maker and a maker that returns null lead to the plain grid, so m_form is set
    // from here on.
    m_form = Maker() ? Maker()() : nullptr;
    if (!m_form) m_form = std::make_unique<TConditionFilterGrid>();
    FillForm();
    if (m_form->ShowModal()) {
        AcceptTable();
        try {
            // A failed save is only reported: the accepted condition is already in place, and the
            // data is still created and inserted.
            SaveElementFile(Model(), file);
        } catch (const std::exception& e) {
            dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        }
        CreateData();
        InsertData();
    }
    m_form.reset();
}

void RegisterConditionFilterClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TConditionFilterDialog>();
}
