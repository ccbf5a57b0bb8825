#pragma once
// The conditional value change over the current compartment: every row of
// the compartment's flattened hierarchy (sub-compartment, stand, stand
// group, storey, species, damage, and the stand's barren-land, other-land
// and other-area parcels) is made current in turn and, where a condition
// holds, one column of the flat accessor is written from a text. Action
// columns are columns too, so one call can run an action on every
// matching row.
#include "core/tools/tool.h"
#include "forest/flat/flataccessor.h"

#include <QString>

// Visits every row of the accessor's unit's current compartment exactly
// once, in order; rows an action adds during the walk are not visited and
// rows it removes are not visited after their removal. At each row: when
// `condition` is blank, or it holds on the accessor, the accessor's
// property `property` (found without regard to case; none changes
// nothing) is set from `text` (a text the property cannot take is
// reported and the walk goes on). A condition that does not compile
// raises its error before any row is visited. Leaves the last visited
// element of each level current.
void ZmenHodnotyPodlePodminek(
    TLHCPrezCele& acc, const QString& condition, const QString& property, const QString& text);

// The same from a script. Settings:
//   Celek            the unit (a TLesniCelek); none: the current unit
//   PodminHS         the condition (blank: every row)
//   JmenoProperty    the accessor's column to write
//   AStringProperty  the value as text
// After DoIt: Result holds the number of rows where the condition held; on a failure
// (no unit, a condition that does not compile) the user is told, Result
// holds the message and Error is 1.
class TZmenHodnotyPodlePodminek : public TResultTool {
    KAVRA_CLASS(TZmenHodnotyPodlePodminek, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TZmenHodnotyPodlePodminek>& b);
    void DoIt() override;

    QString PodminHS;
    QString JmenoProperty;
    QString AStringProperty;
    TElement* Celek() const { return ElementFromHandle(m_celek); }
    void SetCelek(TElement* e) { m_celek = ElementHandle(e); }

private:
    quint32 m_celek = 0;
};

// Counts the rows the last walk wrote to (for the script tool's Result).
int PocetZmenenychRadku();

void RegisterFlatBulkClasses();
