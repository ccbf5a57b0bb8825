#pragma once
// What the readers of the 1998 and of the older Paradox table set share.
//
// The values of a Paradox table's current row as the plan readers take
// them: text, number or 32-bit integer, whatever kind the column is stored
// as (a whole number written as text or as a real reads as that number, a
// fraction goes to the nearest, halves to even). A value that is not one
// throws EPlanBadValue naming the table, the column and the row's ID. Used
// by the readers of the 1998 and of the older table set.
//
// The proposal table seen through ranged views, one per group of kinds of
// proposal (RangeProposalViews), as both data modules open it.
#include "forest/storage/plan/builder.h"
#include "platform/tables/tables.h"

#include <QString>
#include <QVariant>

#include <initializer_list>

namespace dx::paradoxvalues {

// "tabulka T, sloupec C, řádek ID n" of the current row.
QString Where(const dx::tables::TTable& t, const char* column);
// Throws EPlanBadValue for the column of the current row.
[[noreturn]] void Bad(const dx::tables::TTable& t, const char* column, const QString& why);
const QVariant& Raw(const dx::tables::TTable& t, int index);
bool IsIntegerType(int type);
// The value at the field index of the current row; empty / 0 for index -1
// or no value.
QString TextAt(const dx::tables::TTable& t, int index);
double FloatAt(const dx::tables::TTable& t, int index, const char* column);
qint64 IntAt(const dx::tables::TTable& t, int index, const char* column);

}  // namespace dx::paradoxvalues

// A ranged view of the proposal table and the kinds it shows.
struct TProposalView {
    dx::tables::TTable* view;
    int kindLow, kindHigh;
};
// Restricts each open view to the rows of the current row of the storey
// table (none when it has no rows) of its kinds, with IDs from 0 to 900000.
void RangeProposalViews(dx::tables::TTable& storeys, std::initializer_list<TProposalView> views);

// A plan builder's row source over Paradox tables: the values of a level's
// current row as above, from the table the source gives for the level.
class TParadoxPlanRows : public TPlanRowSource {
public:
    bool IsNull(TPlanLevel level, TPlanField column) override;
    QString Text(TPlanLevel level, TPlanField column) override;
    double Number(TPlanLevel level, TPlanField column) override;
    qint64 Integer(TPlanLevel level, TPlanField column) override;

protected:
    // The table whose current row is the level's.
    virtual dx::tables::TTable& LevelTable(TPlanLevel level) const = 0;
};
