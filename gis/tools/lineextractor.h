#pragma once
// Collects the lines of an element tree: every polyline reached by the walk
// (into the holes of single areas too), once or as often as it is reached,
// as they are or as copies, into the output entity.
#include "core/tools/recursor.h"

class TLineExtractor : public TRecursor {
    KAVRA_CLASS(TLineExtractor, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TLineExtractor>& b);

    // A new owner entity becomes the output when there is none; an output
    // that is no entity is reported ("ERROR: LineExtractor expected TEntity
    // at output!") and nothing is collected. The output is one of the
    // tool's elements.
    void DoIt() override;
    // Below MaxLevel (0: no limit), entities that are not lines; the holes
    // of a single area are walked first, one level deeper and without the
    // limit.
    bool QGoInside(TElement* element) override;
    // Lines only.
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
    void SetOutput(TElement* e) override;

    bool CopyLines = false;
    bool NoDuplicates = false;
    qint32 MaxLevel = 0;

private:
    TEntity* m_firstLines = nullptr;  // the collector during a walk
    bool m_inHole = false;
};
