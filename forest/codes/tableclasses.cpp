/*
 * Opens the configured source on demand and turns its current row into an element whose address
 * can find the row again later. Public calls that need rows or fields go through OpenDataSet,
 * which leaves the dataset in FMyDataSource; the Locate methods and RowAddress rely on that having
 * succeeded. They all share one dataset cursor, so reading a field by key also moves the current
 * row. TVirtualElement holds no field values, just an address and a handle to its class, and asks
 * the class for the rest. Writing, creating and deleting rows work for table sources and are
 * refused for queries.
 */
#include "forest/codes/tableclasses.h"

#include "core/model/registry.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>

using dx::tables::TDataSet;
using dx::tables::TField;
using dx::tables::TQuery;
using dx::tables::TSqlConnection;
using dx::tables::TTable;

namespace {
constexpr const char* kUnit = "TablesAsClasses";
}

const TEnumInfo& TEnumTraits<TDSType>::info()
{
    // The names follow the numeric order of TDSType, from dstTable = 0 to dstText = 4, so a new
    // kind has to be added at the same place in both.
    static const TEnumInfo i {QStringLiteral("TDSType"),
        {QStringLiteral("dstTable"), QStringLiteral("dstSQL"), QStringLiteral("dstSQLdef"),
            QStringLiteral("dstQBE"), QStringLiteral("dstText")},
        0};
    return i;
}

// ---------------------------------------------------------------- TDatabaseClass

KAVRA_IMPLEMENT(TDatabaseClass, kUnit)

void TDatabaseClass::DescribeClass(TClassBuilder<TDatabaseClass>& b)
{
    b.prop("DataSourcePath", &TDatabaseClass::DataSourcePath, &TDatabaseClass::SetDataSourcePath);
    b.prop("DataSourceType", &TDatabaseClass::DataSourceType, &TDatabaseClass::SetDataSourceType);
    b.prop("DataSource", &TDatabaseClass::DataSource, &TDatabaseClass::SetDataSource);
    b.prop("AdressField", &TDatabaseClass::AdressField, &TDatabaseClass::SetAdressField);
    b.prop("NameField", &TDatabaseClass::NameField, &TDatabaseClass::SetNameField);
    // These two are computed, and reading either one opens the source if it is not open yet.
    b.readOnly("PropertyCount", &TDatabaseClass::PropertyCount).never();
    b.readOnly("RecordSize", &TDatabaseClass::RecordSize).never();
}

TDatabaseClass::TDatabaseClass() = default;

TDatabaseClass::~TDatabaseClass()
{
    // A row element nobody took goes with the class; one held by an entity
    // stays with it (and finds no owner class any more).
    if (FVirtualElement && FVirtualElement->NoOwners()) delete FVirtualElement;
    FVirtualElement = nullptr;
}

// Forgets the dataset in use, so the next OpenDataSet chooses afresh: the attached one, or after
// nullptr the source that the configuration describes.
void TDatabaseClass::AttachDataSet(TDataSet* dataSet)
{
    FAttached = dataSet;
    FMyDataSource = nullptr;
    LastIndex = 0;
}

// An attached dataset counts as a table whatever FDSType says.
bool TDatabaseClass::IsTableSource() const { return FAttached || FDSType == dstTable; }

// Cheap to call repeatedly, as an active source is reused. True means FMyDataSource is set and
// open; on false callers must not touch FMyDataSource, because a failure does not clear it.
bool TDatabaseClass::OpenDataSet()
{
    try {
        // Comes before the switch, so an attached dataset wins over the configured kind, path and
        // name.
        if (FAttached) {
            if (!FAttached->Active()) FAttached->Open();
            FMyDataSource = FAttached;
            return true;
        }
        switch (FDSType) {
        case dstTable: {
            if (!MyTable) MyTable = std::make_unique<TTable>();
            if (MyTable->Active()) {
                // On an open table a changed index name takes effect at once, while path and table
                // name wait for the next opening.
                if (MyTable->IndexName() != FDSIndexName) MyTable->SetIndexName(FDSIndexName);
            } else {
                MyTable->SetDatabaseName(FDataSourcePath);
                MyTable->SetTableName(FDataSource);
                MyTable->SetTableType(TTable::TTableType::ttDefault);
                MyTable->Open();
                // An empty index name leaves the table in the order it opened with.
                if (!FDSIndexName.isEmpty()) MyTable->SetIndexName(FDSIndexName);
            }
            FMyDataSource = MyTable.get();
            return true;
        }
        case dstSQL:
        case dstSQLdef: {
            if (!MyQuery) MyQuery = std::make_unique<TQuery>();
            if (!MyQuery->Active()) {
                if (!MyDatabase) MyDatabase = std::make_unique<TSqlConnection>();
                // A live connection to the same path is reused; otherwise it is closed before the
                // new path is set and opened.
                if (MyDatabase->DatabaseName() != FDataSourcePath || !MyDatabase->Connected()) {
                    MyDatabase->Close();
                    MyDatabase->SetDatabaseName(FDataSourcePath);
                    MyDatabase->SetReadOnly(false);
                    MyDatabase->Open();
                }
                MyQuery->SetConnection(MyDatabase.get());
                // The newline keeps the lines apart: "select *" and "from T" must not run together
                // into "select *from T" or worse, as with "where" and "ID".
                MyQuery->SetSQL(FSQL.join(QLatin1Char('\n')));
                MyQuery->Open();
            }
            FMyDataSource = MyQuery.get();
            return true;
        }
        case dstQBE:
        case dstText:
            // No query-by-example or text-table driver stands behind the
            // table layer.
            return false;
        }
    } catch (const std::exception&) {
        // Failures to open end here: the user hears a beep and the caller gets false, not an
        // exception.
        dx::ui::ui().beep();
    }
    return false;
}

// The class keeps ownership of its own table or query, so callers must not delete the result.
TDataSet* TDatabaseClass::OpenedDataSet() { return OpenDataSet() ? FMyDataSource : nullptr; }

QStringList TDatabaseClass::DSIndexNames()
{
    // The kind is tested first, so asking a query for its indexes does not open it.
    if (!IsTableSource() || !OpenDataSet()) return {};
    return FMyDataSource->IndexNames();
}

int TDatabaseClass::PropertyCount() { return OpenDataSet() ? FMyDataSource->FieldCount() : 0; }

int TDatabaseClass::RecordSize() { return OpenDataSet() ? FMyDataSource->RecordSize() : 0; }

int TDatabaseClass::GetWholeSize() { return Count() * RecordSize(); }

// Counting may open the source, which a const method could not do without the cast. A source that
// cannot be opened counts as having no elements.
bool TDatabaseClass::NoElements() const { return const_cast<TDatabaseClass*>(this)->Count() < 1; }

int TDatabaseClass::Count() { return OpenDataSet() ? FMyDataSource->RecordCount() : 0; }

// The closing semicolon is optional: "A;B" and "A;B;" both give 2, and an empty text gives 0.
int TDatabaseClass::AddressPartCount(const QString& addressFields)
{
    if (addressFields.isEmpty()) return 0;
    QString t = addressFields;
    if (!t.endsWith(QLatin1Char(';'))) t += QLatin1Char(';');
    return int(t.count(QLatin1Char(';')));
}

// With "12;3;" part 1 is "12", part 2 is "3", and part 3 is empty, as is every later one.
QString TDatabaseClass::GetAddressPart(const QString& text, int n)
{
    if (n < 1) return QString();
    const QStringList parts = text.split(QLatin1Char(';'));
    return n <= parts.size() ? parts[n - 1] : QString();
}

// Reads the current row, so the caller must have moved there first. With address fields "A;B"
// holding 12 and 3 the result is "12;3;".
QString TDatabaseClass::RowAddress()
{
    QString address;
    const int n = AddressPartCount(FAdresField);
    for (int k = 1; k <= n; ++k)
        address += FMyDataSource->FieldByName(GetAddressPart(FAdresField, k)).AsString() + QLatin1Char(';');
    return address;
}

// One element is reused for row after row while no owner holds it, so a pointer from Get or
// FindElementName shows another row after the next such call. Once an owner has taken it, a new
// element is made and the held one keeps its address.
TVirtualElement* TDatabaseClass::LoadRowElement(const QString& name, const QString& address)
{
    if (!FVirtualElement || !FVirtualElement->NoOwners()) {
        // The previous row element, when an entity holds it, stays there.
        FVirtualElement = new TVirtualElement();
        FVirtualElement->SetElementClass(this);
    }
    FVirtualElement->SetName(name);
    FVirtualElement->SetElementAdress(address);
    return FVirtualElement;
}

TElement* TDatabaseClass::Get(int index)
{
    if (!OpenDataSet()) return nullptr;
    TDataSet& ds = *FMyDataSource;
    // An index outside the rows names no row.
    if (index < 0 || index >= ds.RecordCount()) return nullptr;
    // Other moves are relative to the last index: after Get(4), Get(5) is a single Next and Get(2)
    // is MoveBy(-2). Index 0 goes to the first row whatever LastIndex holds, which makes it the
    // start of a listing.
    if (index == 0)
        ds.First();
    else if (index == LastIndex + 1)
        ds.Next();
    else
        ds.MoveBy(index - LastIndex);
    // Recorded after the move; a refused index has returned above and leaves both the cursor and
    // LastIndex alone.
    LastIndex = index;
    const QString name = FNameField.isEmpty() ? QString() : ds.FieldByName(FNameField).AsString();
    return LoadRowElement(name, RowAddress());
}

// Compares the text with the first address field, ignoring case, and not with the name field; the
// name field just supplies the name of the element returned. The search runs from the current row
// to the last one.
TElement* TDatabaseClass::FindElementName(const QString& name)
{
    if (!OpenDataSet()) return nullptr;
    TDataSet& ds = *FMyDataSource;
    const int rows = ds.RecordCount();
    if (rows < 1) return nullptr;
    const QString field = GetAddressPart(FAdresField, 1);
    const QString wanted = name.toUpper();
    for (int r = 0; r < rows; ++r) {
        if (ds.FieldByName(field).AsString().toUpper() == wanted) {
            const QString rowName = FNameField.isEmpty() ? QString() : ds.FieldByName(FNameField).AsString();
            return LoadRowElement(rowName, RowAddress());
        }
        ds.Next();
        if (ds.Eof()) break;
    }
    return nullptr;
}

// Needs an open FMyDataSource. The ordinal counts from the row where the walk starts, which is 1,
// and on success the cursor stays on the match. With wrap and five rows, a start on row 4 visits
// 4, 5, 1, 2, 3, each row once.
bool TDatabaseClass::LocateByWalk(const QString& key, bool upperCase, bool wrap, int* ordinal)
{
    TDataSet& ds = *FMyDataSource;
    const int rows = ds.RecordCount();
    const int parts = AddressPartCount(FAdresField);
    if (rows < 1 || parts < 1) return false;
    for (int r = 1; r <= rows; ++r) {
        bool all = true;
        // Stops at the first part that differs. A part missing from the key is compared as empty
        // text, and parts beyond the address fields are ignored.
        for (int k = 1; k <= parts && all; ++k) {
            QString v = ds.FieldByName(GetAddressPart(FAdresField, k)).AsString();
            QString want = GetAddressPart(key, k);
            if (upperCase) {
                v = v.toUpper();
                want = want.toUpper();
            }
            all = v == want;
        }
        if (all) {
            if (ordinal) *ordinal = r;
            return true;
        }
        ds.Next();
        // Eof turns true when Next finds no further row, so the last row has been compared by
        // then.
        if (ds.Eof()) {
            if (!wrap) return false;
            ds.First();
        }
    }
    return false;
}

// Key parts go to index fields by position, so the address fields must be listed in the order of
// the index. With three index fields and the address "A;B" two values are searched; with no
// address field the first key part is still used.
bool TDatabaseClass::LocateByIndex(const QString& key)
{
    TDataSet& ds = *FMyDataSource;
    // OpenDataSet sets the index just for its own table; an attached dataset gets it here.
    if (ds.IndexName() != FDSIndexName) ds.SetIndexName(FDSIndexName);
    const QStringList fields = ds.IndexFields();
    if (fields.isEmpty()) return false;
    // Part k of the key for the k-th index field; fewer address parts than
    // index fields make a partial key.
    const int n = std::min(int(fields.size()), std::max(1, AddressPartCount(FAdresField)));
    QVariantList values;
    for (int k = 1; k <= n; ++k) values << GetAddressPart(key, k);
    return ds.FindKey(values);
}

// A table with usable index fields is searched through the index, where wrap has no meaning.
// Queries and tables without an index are walked, with exact comparison of case.
bool TDatabaseClass::LocateForRead(const QString& key, bool wrap)
{
    if (IsTableSource() && !FMyDataSource->IndexDefs().empty() && !FMyDataSource->IndexFields().isEmpty())
        return LocateByIndex(key);
    return LocateByWalk(key, false, wrap, nullptr);
}

// Anything but a row element, null included, gives -1. A match leaves the cursor on the row found,
// which _Destroy depends on.
int TDatabaseClass::IndexOf(const TElement* element)
{
    auto* row = dynamic_cast<const TVirtualElement*>(element);
    if (!row || !OpenDataSet()) return -1;
    int ordinal = -1;
    return LocateByWalk(row->ElementAdress(), true, false, &ordinal) ? ordinal : -1;
}

QString TDatabaseClass::GetPropertyName(int index)
{
    if (!OpenDataSet() || index < 0 || index >= FMyDataSource->FieldCount()) return QString();
    return FMyDataSource->Fields(index).FieldName();
}

// The result -1 covers both an unknown field and a source that cannot be opened.
int TDatabaseClass::GetPropertyIndex(const QString& name)
{
    if (!OpenDataSet()) return -1;
    TField* f = FMyDataSource->FindField(name);
    return f ? f->Index() : -1;
}

int TDatabaseClass::GetPropertyTypeI(int index)
{
    if (!OpenDataSet() || index < 0 || index >= FMyDataSource->FieldCount()) return 0;
    return int(FMyDataSource->Fields(index).DataType());
}

int TDatabaseClass::GetPropertySizeI(int index)
{
    if (!OpenDataSet() || index < 0 || index >= FMyDataSource->FieldCount()) return 0;
    return FMyDataSource->Fields(index).Size();
}

bool TDatabaseClass::GetPropertyRequiredI(int index)
{
    if (!OpenDataSet() || index < 0 || index >= FMyDataSource->FieldCount()) return false;
    return FMyDataSource->Fields(index).Required();
}

QString TDatabaseClass::GetPropertyValueI(int index, const QString& key)
{
    if (!OpenDataSet()) return QString();
    if (!LocateForRead(key, false)) return QString();
    return FMyDataSource->Fields(index).AsString();
}

// Asks for wrapping, so a walk also reaches rows above the current one: from row 4 of 5, a key in
// row 2 is found at the fourth row visited.
QString TDatabaseClass::GetPropertyValueN(const QString& name, const QString& key)
{
    if (!OpenDataSet()) return QString();
    if (!LocateForRead(key, true)) return QString();
    return FMyDataSource->FieldByName(name).AsString();
}

namespace {
// Edits the current row; a failure leaves the row as it was.
template <class Assign> void EditAndPost(TDataSet& ds, Assign assign)
{
    // The assignment has to run between Edit and Post, when the fields accept values. A failure in
    // any of the three steps ends in Cancel, and the caller is not told.
    try {
        ds.Edit();
        assign();
        ds.Post();
    } catch (const std::exception&) {
        // Cancel has its own guard, so a second failure does not escape from the handler.
        try {
            ds.Cancel();
        } catch (const std::exception&) {
        }
    }
}
}  // namespace

void TDatabaseClass::SetPropertyValueI(int index, const QString& key, const QString& value)
{
    // Query sources are left unwritten, even when they are open.
    if (!OpenDataSet() || !IsTableSource()) return;
    if (!LocateForRead(key, false)) return;
    TDataSet& ds = *FMyDataSource;
    EditAndPost(ds, [&] { ds.Fields(index).SetAsString(value); });
}

void TDatabaseClass::SetPropertyValueN(const QString& name, const QString& key, const QString& value)
{
    if (!OpenDataSet() || !IsTableSource()) return;
    if (!LocateForRead(key, false)) return;
    TDataSet& ds = *FMyDataSource;
    // The field is looked up inside the lambda, so an exception from the lookup is also handled by
    // EditAndPost.
    EditAndPost(ds, [&] { ds.FieldByName(name).SetAsString(value); });
}

TElement* TDatabaseClass::_Create()
{
    if (!IsTableSource() || !OpenDataSet()) return nullptr;
    TDataSet& ds = *FMyDataSource;
    try {
        ds.Append();
        ds.Post();
    } catch (const std::exception&) {
        // A table that refuses an empty row (required fields) gets none.
        try {
            ds.Cancel();
        } catch (const std::exception&) {
        }
        return nullptr;
    }
    // Name and address start empty and do not follow values written to the row later;
    // SetElementAdress has to supply the address once the key fields are filled.
    return LoadRowElement(QString(), QString());
}

bool TDatabaseClass::_Destroy(TElement* element)
{
    if (!IsTableSource() || !OpenDataSet()) return false;
    // This search also moves the cursor to the element's row. Delete acts on the current row, so
    // it must come directly after a successful search.
    if (IndexOf(element) <= 0) return false;
    try {
        FMyDataSource->Delete();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---------------------------------------------------------------- TVirtualElement

KAVRA_IMPLEMENT(TVirtualElement, kUnit)

void TVirtualElement::DescribeClass(TClassBuilder<TVirtualElement>& b)
{
    b.prop("ElementAdress", &TVirtualElement::ElementAdress, &TVirtualElement::SetElementAdress);
    b.readOnly("PropertyCount", &TVirtualElement::PropertyCount).never();
}

// Looked up from the handle on each call, so the result can turn null between calls; the methods
// below test it and fall back to 0, empty text or their own class.
TDatabaseClass* TVirtualElement::ElementClass() const
{
    return dynamic_cast<TDatabaseClass*>(ElementFromHandle(FElementClass));
}

// Handle 0 stands for no owner class.
void TVirtualElement::SetElementClass(TDatabaseClass* cls) { FElementClass = cls ? ElementHandle(cls) : 0; }

int TVirtualElement::PropertyCount() const
{
    TDatabaseClass* cls = ElementClass();
    return cls ? cls->PropertyCount() : 0;
}

QString TVirtualElement::VirtualClassName() const
{
    TDatabaseClass* cls = ElementClass();
    return cls ? cls->GetName() : ClassName();
}

int TVirtualElement::GetSize() const
{
    TDatabaseClass* cls = ElementClass();
    return cls ? cls->RecordSize() : 0;
}

// A source field hides a published property of the same name. Once the field exists, a row that is
// not found gives empty text and the property is not tried.
QString TVirtualElement::GetPropertyStringByName(const QString& name)
{
    if (TDatabaseClass* cls = ElementClass())
        if (cls->GetPropertyIndex(name) >= 0) return cls->GetPropertyValueN(name, FElementAdress);
    return TOwnerElement::GetPropertyStringByName(name);
}

// Indexes refer to source fields alone, so there is no fallback to published properties here.
QString TVirtualElement::GetPropertyStringByIndex(int index)
{
    TDatabaseClass* cls = ElementClass();
    return cls ? cls->GetPropertyValueI(index, FElementAdress) : QString();
}

QString TVirtualElement::GetPropertyName(int index) const
{
    TDatabaseClass* cls = ElementClass();
    return cls ? cls->GetPropertyName(index) : QString();
}

int TVirtualElement::GetPropertyTypeI(int index) const
{
    TDatabaseClass* cls = ElementClass();
    return cls ? cls->GetPropertyTypeI(index) : 0;
}

void RegisterForestCodesHelperClasses()
{
    // Makes repeated calls harmless: the class is registered on the first call and later ones
    // return at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TDatabaseClass>();
}
