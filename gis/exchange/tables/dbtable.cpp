/*
 * Copies rows between a table and a set of value elements that scripts can read and change.
 * Opening rebuilds the definitions and value elements from the file's fields; from then on the two
 * sides are matched by position alone. Moving through the rows by the script properties refreshes
 * the elements, while changes to the elements reach the table only through StoreFields. To write a
 * row, enter edit or append mode, set the elements, call StoreFields and then Post. The table
 * object itself is made on first use.
 */
#include "gis/exchange/tables/dbtable.h"

#include "core/values/values.h"
#include "gis/exchange/switches.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

#include <exception>

using dx::tables::TFieldType;

KAVRA_IMPLEMENT(TDBFieldsCollection, "e_DBTable")
KAVRA_IMPLEMENT(TDBFieldDefElement, "e_DBTable")
KAVRA_IMPLEMENT(TDBFieldDefsCollection, "e_DBTable")
KAVRA_IMPLEMENT(TDBTableElement, "e_DBTable")

const TEnumInfo& TEnumTraits<TFieldType>::info()
{
    static const TEnumInfo e {QStringLiteral("TFieldType"),
        {QStringLiteral("ftUnknown"), QStringLiteral("ftString"), QStringLiteral("ftSmallint"),
            QStringLiteral("ftInteger"), QStringLiteral("ftAutoInc"), QStringLiteral("ftLargeint"),
            QStringLiteral("ftFloat"), QStringLiteral("ftCurrency"), QStringLiteral("ftBCD"),
            QStringLiteral("ftBoolean"), QStringLiteral("ftDate"), QStringLiteral("ftTime"),
            QStringLiteral("ftDateTime"), QStringLiteral("ftMemo"), QStringLiteral("ftBlob")},
        0};
    return e;
}

void TDBFieldDefElement::DescribeClass(TClassBuilder<TDBFieldDefElement>& b)
{
    using E = TDBFieldDefElement;
    b.prop(
        "Field_DataType", [](E* e) { return e->Field_DataType; },
        [](E* e, TFieldType v) { e->Field_DataType = v; });
    b.prop(
        "Field_NativeDataType", [](E* e) { return e->Field_NativeDataType; },
        [](E* e, QChar v) { e->Field_NativeDataType = v; });
    b.prop(
        "Field_Size", [](E* e) { return e->Field_Size; }, [](E* e, qint32 v) { e->Field_Size = v; });
    b.prop(
        "Field_Precision", [](E* e) { return e->Field_Precision; },
        [](E* e, qint32 v) { e->Field_Precision = v; });
}

// Leaves Field_NativeDataType alone: SetActive fills it afterwards, and only with No_BDE on. The
// precision becomes 0, as nothing of the definition is copied into it.
void TDBFieldDefElement::SetByFieldDef(const dx::tables::TFieldDef& def)
{
    SetName(def.Name);
    Field_DataType = def.DataType;
    Field_Size = def.Size;
    Field_Precision = 0;
}

namespace {

enum class TValueKind { Integer, Boolean, Float, Text };

// The one mapping behind the choice of value element in SetActive and of accessor in RestoreFields
// and StoreFields, so that the three agree. Types without a case here, such as ftDate and
// ftLargeint, travel as text.
TValueKind KindOf(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return TValueKind::Integer;
    case TFieldType::ftBoolean:
        return TValueKind::Boolean;
    case TFieldType::ftFloat:
        return TValueKind::Float;
    default:
        return TValueKind::Text;
    }
}

}  // namespace

void TDBTableElement::DescribeClass(TClassBuilder<TDBTableElement>& b)
{
    using E = TDBTableElement;
    b.readOnly("Fields", [](E* e) { return e->Fields(); }).never();
    b.readOnly("FieldDefs", [](E* e) { return e->FieldDefs(); }).never();
    b.prop(
         "Active", [](E* e) { return e->Active(); }, [](E* e, bool v) { e->SetActive(v); })
        .never();
    b.readOnly("EOF", [](E* e) { return e->Tab().Eof(); }).never();
    b.writeOnly("Next", [](E* e, bool v) { e->Next(v); }).never();
    b.readOnly("RecordCount", [](E* e) { return e->Tab().RecordCount(); }).never();
    b.prop(
         "RecNo", [](E* e) { return e->Tab().RecNo(); },
         [](E* e, qint32 v) {
             // The elements hold copies, so moving the table alone would leave them showing the
             // former row.
             e->Tab().SetRecNo(v);
             e->RestoreFields();
         })
        .never();
    b.prop(
         "Edit", [](E* e) { return e->Tab().State() == dx::tables::TDataSetState::dsEdit; },
         [](E* e, bool v) {
             // Writing false does nothing; it does not leave edit mode.
             if (v) e->Tab().Edit();
         })
        .never();
    b.writeOnly("Append", [](E* e, bool v) { e->Append(v); }).never();
    // Reading asks whether the open table has no rows. Writing empties the table whichever value
    // is written, false included, and does not refresh the value elements.
    b.prop(
         "EmptyTable", [](E* e) { return e->Tab().Active() && e->Tab().IsEmpty(); },
         [](E* e, bool) { e->Tab().EmptyTable(); })
        .never();
    // For StoreFields and Post the write itself is the command; the value written is ignored.
    b.writeOnly("StoreFields", [](E* e, bool) { e->StoreFields(); }).never();
    b.writeOnly("Post", [](E* e, bool) { e->Tab().Post(); }).never();
}

TDBTableElement::TDBTableElement() : No_BDE(dx::exchange::NoBdeSwitch()) { }

TDBTableElement::~TDBTableElement()
{
    // Tests the pointer rather than calling Tab(), which would make a table just to close it.
    // Nothing thrown by the close may leave the destructor.
    if (m_tab) {
        try {
            m_tab->Close();
        } catch (...) {
        }
    }
}

// Made on demand, so that the reference is valid even before a file is named; such a table is
// simply not open.
dx::tables::TTable& TDBTableElement::Tab()
{
    if (!m_tab) m_tab = std::make_unique<dx::tables::TTable>();
    return *m_tab;
}

// The collection is looked up among the children on each call and made when missing, so callers
// need no null check.
TDBFieldsCollection* TDBTableElement::Fields()
{
    if (auto* f = FindChild<TDBFieldsCollection>()) return f;
    auto* f = new TDBFieldsCollection();
    AddElement(f);
    return f;
}

TDBFieldDefsCollection* TDBTableElement::FieldDefs()
{
    if (auto* f = FindChild<TDBFieldDefsCollection>()) return f;
    auto* f = new TDBFieldDefsCollection();
    AddElement(f);
    return f;
}

// Only names the file; SetActive opens it. The table is closed first, so the names are not changed
// under an open one.
void TDBTableElement::LoadFromFile(const QString& fileName)
{
    const QFileInfo info(dx::paths::normalize(fileName));
    Tab().Close();
    Tab().SetDatabaseName(info.path());
    Tab().SetTableName(info.fileName());
    SetName(fileName);
}

// Asks without making the table, unlike the methods that go through Tab().
bool TDBTableElement::Active() { return m_tab && m_tab->Active(); }

void TDBTableElement::SetActive(bool active)
{
    if (!active) {
        Tab().Close();
        return;
    }
    Error = 0;
    // Emptied before opening, so that opening twice gives no duplicates and a failed opening
    // leaves no elements of an earlier table.
    Fields()->FreeAll();
    FieldDefs()->FreeAll();
    // Closes the table and names it again from FileName, so an already open table is opened
    // afresh.
    LoadFromFile(FileName());
    try {
        Tab().Open();
    } catch (const std::exception& e) {
        dx::ui::ui().message(QStringLiteral("DB: ") + QString::fromUtf8(e.what()));
    }
    // Decides on the table's state rather than on the exception, so an opening that fails without
    // raising is reported as well.
    if (!Tab().Active()) {
        Error = 1;
        return;
    }
    for (const dx::tables::TFieldDef& def : Tab().FieldDefs()) {
        auto* d = new TDBFieldDefElement();
        d->SetByFieldDef(def);
        if (No_BDE) {
            // The dBase letter, as the plain dBase component tells it.
            switch (KindOf(def.DataType)) {
            case TValueKind::Boolean:
                d->Field_NativeDataType = QLatin1Char('L');
                break;
            case TValueKind::Text:
                // A date counts as text for its value but has a dBase letter of its own, so it is
                // picked out by its type.
                d->Field_NativeDataType
                    = def.DataType == TFieldType::ftDate ? QLatin1Char('D') : QLatin1Char('C');
                break;
            default:
                d->Field_NativeDataType = QLatin1Char('N');
                break;
            }
        }
        FieldDefs()->AddElement(d);
    }
    // One element per field, added in field order: element i belongs to field i, which
    // RestoreFields and StoreFields rely on.
    for (int i = 0; i < Tab().FieldCount(); ++i) {
        const dx::tables::TField& field = Tab().Fields(i);
        TTypeElement* value = nullptr;
        switch (KindOf(field.DataType())) {
        case TValueKind::Integer:
            value = TIntegerElement::CreateAll(field.FieldName(), 0);
            break;
        case TValueKind::Boolean:
            value = TBooleanElement::CreateAll(field.FieldName(), false);
            break;
        case TValueKind::Float:
            value = TFloatElement::CreateAll(field.FieldName(), 0.0);
            break;
        case TValueKind::Text:
            value = TStringElement::CreateAll(field.FieldName(), QString());
            break;
        }
        Fields()->AddElement(value);
    }
    // The elements were made with neutral values; this puts in those of the row the table stands
    // on after opening.
    RestoreFields();
}

void TDBTableElement::RestoreFields()
{
    if (!Tab().Active()) return;
    TDBFieldsCollection* values = Fields();
    // An empty table has no row to read, so the elements get neutral values. A row being appended
    // is the exception, as its fields can be read before it is posted.
    const bool noRow = Tab().IsEmpty() && Tab().State() != dx::tables::TDataSetState::dsInsert;
    // Bounded by both counts, since the collection may hold fewer elements than the table has
    // fields.
    for (int i = 0; i < Tab().FieldCount() && i < values->Count(); ++i) {
        auto* value = dynamic_cast<TTypeElement*>(values->Get(i));
        // A child that is no value element is passed over but still takes up its position.
        if (!value) continue;
        const dx::tables::TField& field = Tab().Fields(i);
        switch (KindOf(field.DataType())) {
        case TValueKind::Integer:
            value->SetAsInteger(noRow ? 0 : field.AsInteger());
            break;
        case TValueKind::Boolean:
            value->SetAsBoolean(noRow ? false : field.AsBoolean());
            break;
        case TValueKind::Float:
            value->SetAsFloat(noRow ? 0.0 : field.AsFloat());
            break;
        case TValueKind::Text:
            value->SetAsString(noRow ? QString() : field.AsString());
            break;
        }
    }
}

// Goes by each element's own type and not by the table's fields, so it works on a closed table
// too. The current row is not touched.
void TDBTableElement::ClearFields()
{
    TDBFieldsCollection* values = Fields();
    for (int i = 0; i < values->Count(); ++i) {
        auto* value = dynamic_cast<TTypeElement*>(values->Get(i));
        if (!value) continue;
        switch (value->GetTyp()) {
        case _Integer:
            value->SetAsInteger(0);
            break;
        case _Boolean:
            value->SetAsBoolean(false);
            break;
        case _Float:
            value->SetAsFloat(0.0);
            break;
        default:
            value->SetAsString(QString());
            break;
        }
    }
}

// Needs the table in edit or append mode, otherwise setting a field raises. The row is not written
// until Post.
void TDBTableElement::StoreFields()
{
    TDBFieldsCollection* values = Fields();
    for (int i = 0; i < Tab().FieldCount() && i < values->Count(); ++i) {
        auto* value = dynamic_cast<TTypeElement*>(values->Get(i));
        if (!value) continue;
        dx::tables::TField& field = Tab().Fields(i);
        switch (KindOf(field.DataType())) {
        case TValueKind::Integer:
            field.SetAsInteger(value->GetAsInteger());
            break;
        case TValueKind::Boolean:
            field.SetAsBoolean(value->GetAsBoolean());
            break;
        case TValueKind::Float:
            field.SetAsFloat(value->GetAsFloat());
            break;
        case TValueKind::Text:
            field.SetAsString(value->GetAsString());
            break;
        }
    }
}

// With false the table stays where it is and the elements are read again, which also drops changes
// not yet stored.
void TDBTableElement::Next(bool move)
{
    if (move) Tab().Next();
    RestoreFields();
}

void TDBTableElement::Append(bool append)
{
    if (!append) return;
    Tab().Append();
    // Loads the new row's own values, so that those of the previous row are not stored into it by
    // accident.
    RestoreFields();
}
