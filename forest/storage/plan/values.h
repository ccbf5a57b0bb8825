#pragma once
// The values of the plan's column entries (columns.h) as every storage
// writes them: which value of a record an entry stores and in what form.
// The SQLite writers and the 1998 writer take them from here, each with
// its own choice of where a property's value comes from.
#include "forest/storage/plan/columns.h"

#include "core/model/typeinfo.h"

#include <QString>
#include <QVariant>

#include <optional>

struct TColumnDef;
struct TColumnTable;
class TElement;
class TObecnyLesniPrvek;

// The rules of an entry's stored value that hang on its column's name
// (bits of PlanNameRules), found once per entry.
enum TPlanNameRule : quint8 {
    kPlanRuleUnderBark = 1,  // an under-bark correction: never written, always the empty text
    kPlanRuleImise = 2,      // IMISE: "0/1" is stored as "01"
    kPlanRuleOnlyValue = 4,  // organisation levels, the 2020 park zone: written only when there is a value
};
quint8 PlanNameRules(const TPlanColumn& c);

// The property's value as a variant of the property's type: a 64-bit
// integer (also for a flag), a real number or a text.
QVariant PlanPropertyVariant(const TColumnDef* def, const TPropValue& v);

// The value the entry stores, from the record's property def (the entry's
// writeProperty, else its property, resolved for the record's class;
// table: def's column table when known). readRoutine: the property's value
// through its read routine always (SQLite); false: only for entries marked
// kPlanR and properties without a field of their own, the stored value
// otherwise (the 1998 set). Then the entry's rules: digits of a Digits
// column, hundredths, the office code's stored form, digits only, blanks
// removed, trimmed, the two-digit stock year and the name rules.
// nullopt: nothing is written (no property, or a value written only when
// there is one); a null variant: the empty value.
std::optional<QVariant> PlanStoredValue(TElement* source, const TPlanColumn& c, const TColumnDef* def,
    quint8 nameRules, bool readRoutine, const TColumnTable* table = nullptr);

// The colour code stored for the record's mark of the property (a colour
// twin): -1 without a mark (0 while the SQLite-storage switch of
// colourmarks.h is on).
int PlanColourCode(TObecnyLesniPrvek& record, const QString& propertyName);

// The stored form of an office code (kPlanOffice): below 200000 (a
// municipality with extended competence) with 200000 added, else unchanged.
qint32 PlanStoredOfficeCode(qint64 code);
