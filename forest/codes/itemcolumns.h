#pragma once
// The column tables of the code-list items: each item class keeps its
// numbers in a plain struct member (m_c) and its texts in the text cells of
// its root item class (m_texts); a descriptor row publishes one column.
// Used only by the code-list item sources.
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <cstddef>
#include <iterator>

// Builds the table of Cls over its number block member (Cls::m_c) and the
// text cells it reaches as m_texts. Derived item classes keep their text
// cells apart from their base's by numbering them after the base's cells.
template <class Cls, class Cols> TColumnTable MakeItemTable(const TColumnDef* cols, int n, Cols Cls::*member)
{
    TColumnTable t;
    t.cols = cols;
    t.count = n;
    static Cols Cls::*s_member = member;
    t.block = [](TElement* e) { return reinterpret_cast<char*>(&(static_cast<Cls*>(e)->*s_member)); };
    t.texts = [](TElement* e) -> TTextCells& { return static_cast<Cls*>(e)->m_texts; };
    return t;
}

#define DX_ITEM_TABLE(Cls)                                                                                   \
    const TColumnTable* Table_##Cls()                                                                        \
    {                                                                                                        \
        static const TColumnTable t                                                                          \
            = MakeItemTable<Cls>(k##Cls##Columns, int(std::size(k##Cls##Columns)), &Cls::m_c);               \
        return &t;                                                                                           \
    }

// Descriptor rows: a number in the block, a text in a cell, a computed
// read-only value.
#define DX_INT(Name, Cols, F)                                                                                \
    {                                                                                                        \
        Name, #F, TColTyp::Int, quint16(offsetof(Cols, F)), 0, nullptr, nullptr                              \
    }
#define DX_DBL(Name, Cols, F)                                                                                \
    {                                                                                                        \
        Name, #F, TColTyp::Dbl, quint16(offsetof(Cols, F)), 0, nullptr, nullptr                              \
    }
#define DX_BOOL(Name, Cols, F)                                                                               \
    {                                                                                                        \
        Name, #F, TColTyp::Bool, quint16(offsetof(Cols, F)), 0, nullptr, nullptr                             \
    }
#define DX_TXT(Name, Cell)                                                                                   \
    {                                                                                                        \
        Name, "F" Name, TColTyp::Text, quint16(Cell), 0, nullptr, nullptr                                    \
    }
#define DX_TXT_W(Name, Cell, Write)                                                                          \
    {                                                                                                        \
        Name, "F" Name, TColTyp::Text, quint16(Cell), 0, nullptr, Write                                      \
    }
#define DX_COMPUTED(Name, Typ, Read)                                                                         \
    {                                                                                                        \
        Name, Name, Typ, 0, kColReadOnly, Read, nullptr                                                      \
    }

// The LHC_KOD of the unit that owns the item; -1 without one.
TPropValue ReadOwnerLhcKod(TElement* e, const TColumnDef&);

// The empty number block of an item class that keeps only texts.
struct TNoNumbers {
    qint32 unused = 0;
};
