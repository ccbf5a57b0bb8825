#pragma once
// Stored columns of the forest records, declared once per record class as a
// table of column descriptors. The published properties (and with them the
// model files, copying, colour marks and column definitions, which all work
// on published properties) are generated from the table; the storage
// readers, writers and grids read the same table through ColumnsOf().
//
// Storage: numbers live in a plain struct of the class (a descriptor holds
// the byte offset); texts live in the record's text cells, which hold only
// the texts that are not empty (most columns of most records are).
#include "core/model/typeinfo.h"

#include <QString>

#include <memory>
#include <vector>

class TElement;

enum class TColTyp : quint8 { Int, Dbl, Bool, Text };

// Descriptor flags.
enum : quint8 {
    kColAlias = 1,     // another published name of a field listed before; not stored again
    kColReadOnly = 2,  // published for reading only
};

struct TColumnDef;
// A read or write routine of one published name; without one the name
// reads and writes the field directly.
using TColRead = TPropValue (*)(TElement* record, const TColumnDef& col);
using TColWrite = void (*)(TElement* record, const TColumnDef& col, const TPropValue& value);

struct TColumnDef {
    const char* name;   // published name
    const char* field;  // the field it reads and writes; aliases share it
    TColTyp typ;
    quint16 pos;  // byte offset in the class's number block, or text cell
    quint8 flags;
    TColRead read;
    TColWrite write;
};

// The same text as given, sharing its characters with an equal short text
// met before on this thread: the keys and names of a unit's records (a
// stand group "1", a storey "ETAZ  1 ") repeat in every stand, and each
// record then holds a reference instead of a copy of its own. Longer texts,
// and new ones once enough are kept, are answered as given.
QString SharedShortText(const QString& text);

// The non-empty texts of a record, by cell number. Reading a missing cell
// gives the empty text; storing an empty text drops the cell.
class TTextCells {
public:
    TTextCells() = default;
    TTextCells(const TTextCells& other);
    TTextCells& operator=(const TTextCells& other);
    const QString& Get(quint16 cell) const;
    void Set(quint16 cell, const QString& text);
    int CellCount() const { return (m_firstCell != kNone ? 1 : 0) + (m_cells ? int(m_cells->size()) : 0); }

private:
    struct Cell {
        quint16 cell;
        QString text;
    };
    // Most records have one text (their key): it lives in place; further
    // texts go to the list.
    static constexpr quint16 kNone = 0xFFFF;
    quint16 m_firstCell = kNone;
    QString m_first;
    std::unique_ptr<std::vector<Cell>> m_cells;
};

// The columns of one record class (its own, not the inherited ones).
struct TColumnTable {
    const TColumnDef* cols = nullptr;
    int count = 0;
    // The class's number block and the record's text cells.
    char* (*block)(TElement* record) = nullptr;
    TTextCells& (*texts)(TElement* record) = nullptr;
};

// Builds the table of Cls over its number block (the member `member`,
// usually Cls::m_c) and the record's text cells: Cls::Texts() where the
// class has it, else its member m_texts. The table keeps the member in a
// static of the instantiation, so each (Cls, Cols) pair builds one table.
template <class Cls, class Cols>
TColumnTable MakeColumnTable(const TColumnDef* cols, int n, Cols Cls::*member)
{
    TColumnTable t;
    t.cols = cols;
    t.count = n;
    static Cols Cls::*s_member = member;
    t.block = [](TElement* e) { return reinterpret_cast<char*>(&(static_cast<Cls*>(e)->*s_member)); };
    t.texts = [](TElement* e) -> TTextCells& {
        if constexpr (requires(Cls * c) { c->Texts(); })
            return static_cast<Cls*>(e)->Texts();
        else
            return static_cast<Cls*>(e)->m_texts;
    };
    return t;
}

// Raw field access (no routine).
qint32 ColumnInt(TElement* record, const TColumnTable& t, const TColumnDef& c);
double ColumnDbl(TElement* record, const TColumnTable& t, const TColumnDef& c);
bool ColumnBool(TElement* record, const TColumnTable& t, const TColumnDef& c);
const QString& ColumnText(TElement* record, const TColumnTable& t, const TColumnDef& c);
void SetColumnRaw(TElement* record, const TColumnTable& t, const TColumnDef& c, const TPropValue& v);

// The table a descriptor belongs to (registered by PublishColumns).
const TColumnTable* TableOfColumn(const TColumnDef* c);

// A column as the storage layer and grids see it: the class that declares
// it and its descriptor.
struct TColumnRef {
    TElementClass owner;
    const TColumnDef* def;
};
// Every stored column of the class, inherited ones first, aliases included.
std::vector<TColumnRef> ColumnsOf(TElementClass cls);
// The column of that published name among the class's columns (inherited
// included); none when the class has no such column. Builders resolve a
// column once and then write many records through WriteColumnValue.
const TColumnDef* FindColumn(TElementClass cls, const char* name);
// Writes through the column's own routine (a key column renames the record
// and keeps its rules), without looking the property up by name. c must be
// a column of the record's class (from FindColumn or ColumnsOf).
void WriteColumnValue(TElement* record, const TColumnDef* c, const TPropValue& v);

// Registers the class's own table under the class name (called from its
// DescribeClass, while the class description is still being built).
void RegisterColumnTable(const char* className, const TColumnTable* table);

namespace dx::detail {
// The direct readers of generated properties (the condition evaluator
// calls them without a std::function).
void InstallColumnReaders(TPropInfo& p, const TColumnTable* t, const TColumnDef* c);
TPropValue ReadColumn(TElement* e, const TColumnTable* t, const TColumnDef* c);
void WriteColumn(TElement* e, const TColumnTable* t, const TColumnDef* c, const TPropValue& v);
}  // namespace dx::detail

// Publishes every descriptor of the table as a property of T. The first
// name of a field is stored in model files; aliases are not.
template <class T> void PublishColumns(TClassBuilder<T>& b, const char* className, const TColumnTable* t)
{
    for (int i = 0; i < t->count; ++i) {
        const TColumnDef* c = &t->cols[i];
        const QString name = QString::fromLatin1(c->name);
        TPropInfo* p = nullptr;
        switch (c->typ) {
        case TColTyp::Int: {
            auto g = [t, c](T* e) { return qint32(PropValueOrdinal(dx::detail::ReadColumn(e, t, c))); };
            auto s = [t, c](T* e, qint32 v) { dx::detail::WriteColumn(e, t, c, TPropValue(qint64(v))); };
            p = (c->flags & kColReadOnly) ? &b.readOnly(name, g) : &b.prop(name, g, s);
            break;
        }
        case TColTyp::Dbl: {
            auto g = [t, c](T* e) { return PropValueFloat(dx::detail::ReadColumn(e, t, c)); };
            auto s = [t, c](T* e, double v) { dx::detail::WriteColumn(e, t, c, TPropValue(v)); };
            p = (c->flags & kColReadOnly) ? &b.readOnly(name, g) : &b.prop(name, g, s);
            break;
        }
        case TColTyp::Bool: {
            auto g = [t, c](T* e) { return PropValueOrdinal(dx::detail::ReadColumn(e, t, c)) != 0; };
            auto s = [t, c](T* e, bool v) { dx::detail::WriteColumn(e, t, c, TPropValue(qint64(v))); };
            p = (c->flags & kColReadOnly) ? &b.readOnly(name, g) : &b.prop(name, g, s);
            break;
        }
        case TColTyp::Text: {
            auto g = [t, c](T* e) { return PropValueString(dx::detail::ReadColumn(e, t, c)); };
            auto s = [t, c](T* e, QString v) { dx::detail::WriteColumn(e, t, c, TPropValue(v)); };
            p = (c->flags & kColReadOnly) ? &b.readOnly(name, g) : &b.prop(name, g, s);
            break;
        }
        }
        if (c->flags & kColAlias) p->never();
        dx::detail::InstallColumnReaders(*p, t, c);
    }
    RegisterColumnTable(className, t);
}
