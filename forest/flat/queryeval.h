#pragma once
// Evaluation of a user query (querycolumns.h) over a loaded unit.
//
// The query's conditions are checked column by column, each compiled once
// (script/line/condcompiler.h) and kept by its column, and grouped by
// level into one condition per level, which holds when every column's
// condition of that level holds; the deepest level that carries a
// condition or an exported column is the query level. The unit is walked compartment by compartment in its
// natural order: in each compartment the walk descends level by level,
// makes each visited record current in its set, tests that level's
// condition against the flat accessor (TLHCPrezCele) and stops at the
// first record of the query level for which every condition on the way
// holds. That position is a match (TNastaveniODD); the caller turns it into
// a result row or shows it, then advances the unit's position at the query
// level (TLesniCelek::nastavNaDalsiPodleUrovne1) and walks on.
//
// Short and long conditions. A column's condition is either short, a
// one-character comparison and a value (">80", "=12"), taken as
// "(" + column + condition + ")", or long, a whole condition in
// parentheses written as the condition language wants it ("(VEK>=80)").
// Each column's condition stands on its own: an "or" in one column joins
// only that column's parts, whatever the other columns of its level hold.
//
// Levels below the stand: a query at the stand group, storey, species,
// damage, evidence-row or afforestation level walks stand groups, their
// storeys and below; one at the non-forest land, other land, other area,
// category or special-status level walks the stand's records of that
// level.
//
// The compartment number. ODD is a function of the condition language, so
// every reference to the compartment number ODD in a condition (a name ODD
// between operators or parentheses) is read through its alias ODDEL.
#include "forest/records/totals.h"
#include "forest/storage/plan/readplan.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCondition;
class TKolonkaDotazu;
class TKolonkaDotazuMN;
class TLesniCelek;
class TLHC;
class TOddeleni;

// The fourteen level names of query columns, upper-cased ("ODDELENI" ...
// "ZVLASTNISTATUT"), and their levels. False for any other name.
bool UrovenZNazvuObjektu(const QString& objekt, TUrovenPlneni& level);

// Rewrites every compartment-number reference ODD (a whole name, letter
// case ignored, with an operator or "(" before it and an operator or ")"
// after it, blanks aside) to ODDEL; the rest of the text stays as written.
QString PrepisCisloOddeleni(const QString& condition);

// The condition text of one column: a long condition as written, a short
// one as "(" + column + condition + ")"; empty for no condition. No rewrite.
QString TextPodminkyKolonky(const TKolonkaDotazu& column);
// The text the column's condition is compiled from: TextPodminkyKolonky
// with the compartment number rewritten; empty for no condition.
QString KolonkaConditionText(const TKolonkaDotazu& column);

// Checks the column's condition (trimmed and stored back first): empty when
// it may be evaluated, else the error text. An acceptable text is compiled
// and the column keeps the tree (TKolonkaDotazu::CompiledCondition), which
// the evaluation then runs; a syntax error of the condition language
// passes to the caller (SyntaxExcept).
QString CheckKolonkaCondition(TKolonkaDotazu& column);

// The condition of one level: the compiled conditions of its columns in
// query order, each kept by its column, so it is good as long as the
// columns and their conditions stay as they were. It holds when every one
// of them holds (tested in order up to the first that does not); without
// any it always holds.
class TLevelCondition {
public:
    bool IsEmpty() const { return m_parts.empty(); }
    int Count() const { return int(m_parts.size()); }
    bool Holds(TElement* accessor) const;
    void Add(TCondition* part) { m_parts.push_back(part); }

private:
    std::vector<TCondition*> m_parts;
};

// The condition of the columns of one level: each column's condition is
// trimmed and stored back, and each one there is, compiled by its column
// (KolonkaConditionText; a column compiles its text once, so a checked
// column is not compiled again). Syntax errors pass to the caller.
TLevelCondition BuildLevelCondition(const std::vector<TKolonkaDotazu*>& columns);

// What SplitByObjectLevel gives: the condition of each level (indexed by
// TUrovenPlneni; empty where none), the query level and the error text
// (empty when the query may be evaluated). Its conditions are the query's
// columns' compiled trees: good while the query's conditions stay as they
// were.
struct TQueryPlan {
    std::array<TLevelCondition, PoNeplnit + 1> conditions;
    TUrovenPlneni level = poOddeleni;
    QString error;
    const TLevelCondition& Condition(TUrovenPlneni l) const { return conditions[l]; }
};

// Groups the columns that have a condition or are exported by their level,
// works out the query level (each group must lie within the level reached
// before it, in the order sub-compartment, stand, stand group, evidence
// row, storey, afforestation, species, damage, non-forest land, other land,
// other area, category, special status) and compiles each group's
// condition. Error texts:
//   Neumím pracovat s objektem "<level name>"
//   Jsou-li vyplněny podmínky  pro objekt "<reached>", nelze zadavat podmínky pro objekt "<level>".
// Syntax errors of a condition pass to the caller.
TQueryPlan SplitByObjectLevel(TKolonkaDotazuMN& query);

// A stored position in one compartment: the keys of the current records
// down to the level UrovenNastaveni (keys are the records' short names in
// their sets; the evidence row by its VykPodvykDat).
struct TNastaveniODD {
    qint32 ODD = 0;
    qint32 ODD_ID = 0;
    QString DIL;
    QString POR;
    QString PSK;
    QString ETAZ;
    QString VykPodvykDat;
    QString DR_ZKR;
    qint32 POSKOZ_D = 0;
    QString ZAL_DR;
    qint32 JP = 0;
    qint32 OST = 0;
    qint32 BZL = 0;
    QString KATEGORIE;
    QString ZVLST;
    TUrovenPlneni UrovenNastaveni = poOddeleni;
};

// Stores the keys of the compartment's current records down to the
// record's UrovenNastaveni; true when every level down to it had a current
// record (the keys of the levels reached are stored either way).
bool CaptureNastaveniODD(TOddeleni* compartment, TNastaveniODD& record);
// Makes the stored position current again: every set of the compartment
// goes to its first element, then each stored key is made current level by
// level. False when the compartment is another one or a key is not found
// (a missing species is also told to the user).
bool ApplyNastaveniODD(TOddeleni* compartment, const TNastaveniODD& record);
// The deepest position the compartment's current records give (down to
// the species' damage, or a stand's land record), for restoring it later.
TNastaveniODD CaptureDeepest(TOddeleni* compartment);

// Receives the full designation of each stand the walk visits.
using TQueryProgress = std::function<void(const QString&)>;

// Walks the unit's held compartment from its current positions (each set
// from its current element until the first iteration of any level has
// ended, from the first element after that) and stops at the first match.
// The accessor is made once by the caller (NewFlatAccessor) and reused.
// The matched records stay current. None when the compartment has none.
std::optional<TNastaveniODD> FindNextMatchInOddeleni(
    TLHC* lhc, const TQueryPlan& plan, TElement* accessor, const TQueryProgress& progress = {});

// A flat accessor on the unit (owned by the caller).
std::unique_ptr<TElement> NewFlatAccessor(TLHC* lhc);

// Checks every column's condition in query order; empty when all are
// acceptable, else "Chyba v kolonce "<column>": <text>" for the first bad
// one, which becomes the query's current element.
QString CheckAllConditions(TKolonkaDotazuMN& query);

// "Hledej Další": advances the unit's position at the query level once
// (at the unit's end "Jste na konci seznamu." and "Jsem na konci seznamu."
// are shown, the position stays and none is returned: nothing follows the
// last element), then walks compartment by compartment from the held one
// until a match, which stays current and is returned; at the end of the
// unit "Jsem na konci seznamu." is shown and none returned. An error of the
// query is shown and none returned. Messages go through the
// user-interaction service.
std::optional<TNastaveniODD> HledejDalsi(TLesniCelek& unit, TKolonkaDotazuMN& query);

// What a walk of the query reads of each compartment (readplan.h): the
// levels and columns of the flat columns that its conditions name (every
// name in a condition's text that is a flat column) and that it exports,
// with the way down to them. A flat column read by a routine of its own,
// or forwarding to a property that its record computes, reads everything
// (TPlanReadPlan::Column), and so does a name the accessor publishes that
// no flat column table lists.
TPlanReadPlan QueryReadPlan(TKolonkaDotazuMN& query);
// Adds what the flat column of that name (letter case ignored) reads to the
// plan as above; false, nothing added, when no flat column has the name.
bool AddFlatColumnToPlan(TPlanReadPlan& plan, const QString& name);

// "Proveď dotaz" without the tables: checks and splits the query, walks
// the whole unit from its first compartment and calls onMatch for every
// match (the matched records current, the accessor positioned on them);
// at the end the compartment held before is loaded again and its position
// restored, also when onMatch raises. The compartments of the walk are read
// by the query's read plan (QueryReadPlan): onMatch reads the columns the
// query exports or names in its conditions, no others, and saves nothing;
// a caller that reads more sets its own plan on the unit around the walk
// (TLesniCelek::TReadPlanScope), and the walk reads what either plan reads.
// Returns the error text of the query
// (shown by the caller), or empty. A compartment held with unsaved changes
// is refused (Exception), since walking the unit replaces it.
QString WalkQuery(TLesniCelek& unit, TKolonkaDotazuMN& query,
    const std::function<void(const TNastaveniODD&, TElement* accessor)>& onMatch,
    const TQueryProgress& progress = {});
