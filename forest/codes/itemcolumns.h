#pragma once
// The column tables of the code-list items: each item class keeps its
// numbers in a plain struct member (m_c) and its texts in the text cells of
// its root item class (m_texts); a descriptor row publishes one column.
// Used only by the code-list item sources.
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <cstddef>
#include <iterator>

// The table of Cls over its number block Cls::m_c (MakeColumnTable). Derived
// item classes keep their text cells apart from their base's by numbering
// them after the base's cells.
#define DX_ITEM_TABLE(Cls)                                                                                   \
    const TColumnTable* Table_##Cls()                                                                        \
    {                                                                                                        \
        static const TColumnTable t                                                                          \
            = MakeColumnTable<Cls>(k##Cls##Columns, int(std::size(k##Cls##Columns)), &Cls::m_c);             \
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
