#pragma once
// The table of the operations of a compartment. Each operation walks the
// records of the compartment held in memory (TOddeleni) and fills in,
// recomputes, repairs, cancels or filters what its rule selects; none opens,
// saves or walks the unit (forest/batch does that for a whole unit). Every
// operation is one entry of the table below: its name (the one scripts and
// the runner use), its caption, its parameters, what it does to stored data
// and the function. The families add their entries in the order of
// Operations(); nothing else lists operations.
#include "forest/storage/plan/readplan.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TElement;
class TOddeleni;
namespace dx::tables {
class TDataSet;
class TTable;
}  // namespace dx::tables
using dx::tables::TDataSet;
using dx::tables::TTable;

// The kind of a parameter and how the runner takes it from text.
enum class TParamKind {
    Bool,     // "ANO"/"NE", "true"/"false", "1"/"0" (letter case ignored)
    Int,      // a decimal integer
    Double,   // a decimal number, point or comma
    Text,     // as given
    Table,    // an open table (TTable*), keyed by the operation as it needs
    DataSet,  // an open data set read from its first row (a query, a table)
    Element,  // an element the caller builds (a set of owner areas, ...)
};

// The values a numeric parameter takes, both ends included.
struct TParamRange {
    double min = 0;
    double max = 0;
};

struct TOperationParam {
    QString name;  // the published parameter name ("menitModre")
    TParamKind kind = TParamKind::Text;
    QString caption;       // what the user is asked
    QString defaultValue;  // text form; empty: the caller must give one
    // Every Int and Double parameter has one (asserted when the table is
    // built); a value outside it is refused before the operation runs.
    std::optional<TParamRange> range = std::nullopt;
};

// What a run over a unit does with a compartment after the operation.
enum class TOperationKind {
    Edit,    // changes the plan: the compartment is written back
    Filter,  // cuts the working copy down for a report or an export: written
             // back only when the caller asks for it
    Count,   // computes a result and changes nothing: never written back
};

// The values of one call, by parameter position. Pointers are not owned.
class TOperationArgs {
public:
    using TValue = std::variant<std::monostate, bool, qint32, double, QString, TTable*, TDataSet*, TElement*>;
    TOperationArgs() = default;
    explicit TOperationArgs(std::vector<TValue> values) : m_values(std::move(values)) { }

    // The value at i as the kind asks; raises Exception when i is out of
    // range or holds another kind (a caller's fault, named in the text).
    bool Bool(int i) const;
    qint32 Int(int i) const;
    double Double(int i) const;
    QString Text(int i) const;
    TTable* Table(int i) const;
    TDataSet* DataSet(int i) const;
    TElement* Element(int i) const;
    int Count() const { return int(m_values.size()); }
    void Set(int i, TValue v);

    // The result of a counting operation on one compartment; the runner
    // sums it over the unit.
    qint64 result = 0;

private:
    const TValue& At(int i) const;
    std::vector<TValue> m_values;
};

struct TOperation {
    QString name;     // unique in the table, compared without letter case
    QString caption;  // what the user sees
    QString family;   // groups the operations in lists ("Stárnutí", ...)
    std::vector<TOperationParam> params;
    TOperationKind kind = TOperationKind::Edit;
    // The operation sets the edited flag of every record it changes (and of
    // none else). Otherwise the runner marks the whole compartment edited
    // before writing it back.
    bool marksOwnEdits = false;
    std::function<void(TOddeleni&, TOperationArgs&)> run;
    // What the operation reads of a compartment: the levels and columns of
    // a read plan (forest/storage/plan/readplan.h); none: everything. A run
    // over a unit reads the compartments by it only when it writes nothing
    // back, since a compartment read by a partial plan lacks stored values
    // and is never saved: an operation that changes what is stored (every
    // Edit, every Filter, which may be written back when asked) reads
    // everything and declares none. Whatever the operation reads, values
    // or sets, must be in its plan; a run by the plan gives what a run over
    // everything gives.
    TPlanReadPlan (*plan)() = nullptr;
};

using TOperationTable = std::vector<TOperation>;

// Why a value of the call is refused: a numeric parameter outside its range
// (Czech, naming the parameter, the operation and the range); empty when
// every value fits. Values of other kinds and missing values are left to
// the operation.
QString HodnotaMimoRozsah(const TOperation& op, const TOperationArgs& args);
// The same for one value of parameter p of the operation.
QString HodnotaMimoRozsah(const TOperation& op, const TOperationParam& p, double value);

// The one table, built on the first call from the families below in this
// order. Names are unique (asserted when the table is built).
const TOperationTable& Operations();
// The operation of that name (letter case ignored); none when there is none.
const TOperation* FindOperation(const QString& name);

// ---- the families, each in its own file ----------------------------------------------
void AddEntryModeOperations(TOperationTable& t);      // entrymodes.cpp
void AddTargetSetOperations(TOperationTable& t);      // targetsets.cpp
void AddMzdOperations(TOperationTable& t);            // mzd.cpp
void AddProtectionOperations(TOperationTable& t);     // protectionfill.cpp
void AddPollutionOperations(TOperationTable& t);      // pollution.cpp
void AddSiteCodeOperations(TOperationTable& t);       // sitecodes.cpp
void AddStockOperations(TOperationTable& t);          // stocking.cpp
void AddInterventionOperations(TOperationTable& t);   // interventions.cpp
void AddNoteOperations(TOperationTable& t);           // notes.cpp
void AddStructureOperations(TOperationTable& t);      // structure.cpp
void AddOwnerParcelOperations(TOperationTable& t);    // ownerparcels.cpp
void AddAreaFilterOperations(TOperationTable& t);     // areafilters.cpp
void AddContentFilterOperations(TOperationTable& t);  // contentfilters.cpp
void AddAgeingOperations(TOperationTable& t);         // ageing.cpp
void AddRecomputeOperations(TOperationTable& t);      // recompute.cpp
void AddFellingRepairOperations(TOperationTable& t);  // fellingrepairs.cpp
void AddCancelOperations(TOperationTable& t);         // cancelling.cpp
void AddRemovalOperations(TOperationTable& t);        // removal.cpp
void AddBarkOperations(TOperationTable& t);           // bark.cpp
void AddOrgRepairOperations(TOperationTable& t);      // orgrepairs.cpp
void AddDesignationOperations(TOperationTable& t);    // designations.cpp
