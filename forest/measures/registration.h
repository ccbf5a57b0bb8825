#pragma once
// Registration of the measures module: installs the computations of this
// folder into the records' rule hooks (forest/records/rulehooks.h),
// including the default condition test.
#include "forest/records/records.h"

#include <QString>

// Fills every hook of RuleHooks(); calling it again changes nothing.
void RegisterForestMeasureClasses();

// The default condition test of the hooks: compiles the condition text
// (CreateCondition) and evaluates it with the record as the element under
// test. A condition that does not compile or cannot be evaluated shows its
// error and counts as false. The unit's flat accessor of current records, when it exists,
// replaces this test: conditions then read every current record of the
// unit by name, not only the properties of this record.
bool PodminkaPlatiProZaznam(TLesniPrvek* record, const QString& condition);
