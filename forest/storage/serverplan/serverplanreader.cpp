/*
 * Builds compartments and unit headers from the tables of the server plan database. TServerSource
 * fetches the rows of one compartment or of a run of them in one exchange and offers them level by
 * level to the plan builder, which calls back Step, BeginRecord and EndRecord while it makes the
 * records. THeaderSource does the same for the single header row. The free functions list the keys
 * and read single compartments, while the walk keeps one source for a run of keys and replaces it
 * once the position leaves that run.
 */
#include "forest/storage/serverplan/serverplanreader.h"

#include "forest/storage/plandb/rowcolumns.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/columns.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <memory>

using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;

namespace {

using dx::plandb::TQueryRows;

QString U(const char* text) { return QString::fromUtf8(text); }

// A step of the reading on the progress line of the user-interaction
// service.
void Report(const QString& text) { dx::ui::ui().progressText(text); }
void Report(const char* head, TElement& record)
{
    // A record that is no TLesniPrvek has no full designation to show, so nothing is reported for
    // it.
    if (auto* r = dynamic_cast<TLesniPrvek*>(&record)) Report(U(head) + r->CeleOznaceni());
}

// The same order as ORDER BY ODD, ODD_ID and as the pair comparison in the run's query; the walk
// cuts its runs by it.
bool operator<(TServerCompartmentKey a, TServerCompartmentKey b)
{
    return a.odd != b.odd ? a.odd < b.odd : a.oddId < b.oddId;
}

// The rows of a run of compartments (first to last by their keys) as the
// builder's row source: one query per table, a compartment's rows found by
// ODD and ODD_ID, a child's by the key columns of its parent.
class TServerSource final : public dx::plandb::TQueryRowSource {
public:
    // Both ends belong to the run, and first must not be greater than last, or the range condition
    // matches no row.
    TServerSource(
        TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey first, TServerCompartmentKey last)
        : m_key(QStringLiteral("LHP %1/%2 %3").arg(db.Settings().host, db.Settings().database).arg(unit.code))
    {
        using L = TPlanLevel;
        // The levels' tables with the order of their rows after the stand
        // keys, read in one exchange with the server.
        const struct {
            // The place of a table in this list is its index in the results, so the rows(0) to
            // rows(8) calls below must follow any change of the order here.
            const char* table;
            const char* order;
        } tables[] = {{"POROST", ""}, {"PREKRYV", "KATEGORIE"}, {"BEZLESI", "BZL, BZL_ID"},
            {"JINE_POZ", "JP, JP_ID, MAJ_KOD"}, {"POROST_SKUP", "PSK"}, {"ETAZ", "PSK, ETAZ"},
            {"DREVINA", "PSK, ETAZ, DR_ZKR"}, {"DREV_ZALES", "PSK, ETAZ, ZAL_DR"},
            {"SKODY", "PSK, ETAZ, DR_ZKR, POSKOZ_D"}};
        // The pairs compare as a whole, ODD first: from 5/9 to 7/2 the run takes in 6/1 but
        // neither 5/8 nor 7/3.
        const QString where = first == last
            ? QStringLiteral("ODD = $3 AND ODD_ID = $4")
            : QStringLiteral("(ODD, ODD_ID) >= ($3, $4) AND (ODD, ODD_ID) <= ($5, $6)");
        TPgParams params {unit.code, unit.id, first.odd, first.oddId};
        // The condition for a single compartment has no $5 and $6, and the server refuses a
        // statement given more values than it has placeholders.
        if (!(first == last)) {
            params.emplace_back(last.odd);
            params.emplace_back(last.oddId);
        }
        std::vector<TPgConnection::TStatement> statements;
        for (const auto& t : tables) {
            // Sorting by the parent's key columns first keeps the children of one parent next to
            // each other, in the order of the parents.
            QString sort = QStringLiteral("ODD, ODD_ID, DIL, POR");
            if (*t.order) sort += QLatin1String(", ") + QLatin1String(t.order);
            statements.push_back(
                {QStringLiteral("SELECT * FROM %1 WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2 AND %2 ORDER BY %3")
                        .arg(QLatin1String(t.table), where, sort),
                    params});
        }
        std::vector<TPgResult> results = db.ExecMany(statements);
        // The result is moved out, so an index can be taken once; the stand rows, which three
        // levels need, are therefore fetched once and shared.
        auto rows = [&results](size_t i) { return std::make_shared<TQueryRows>(std::move(results[i])); };
        // Compartments and sub-compartments exist through their stands.
        auto stands = rows(0);
        SetLevel(L::Oddeleni, stands, "POROST", {"ODD", "ODD_ID"}, "ODD_ID");
        SetLevel(L::Dilec, stands, "POROST", {"ODD", "ODD_ID"}, "DIL");
        SetLevel(L::Porost, stands, "POROST", {"ODD", "ODD_ID", "DIL"});
        SetLevel(L::Prekryv, rows(1), "PREKRYV", {"ODD", "ODD_ID", "DIL", "POR"});
        SetLevel(L::Bezlesi, rows(2), "BEZLESI", {"ODD", "ODD_ID", "DIL", "POR"});
        SetLevel(L::JinyPozemek, rows(3), "JINE_POZ", {"ODD", "ODD_ID", "DIL", "POR"});
        SetLevel(L::Skupina, rows(4), "POROST_SKUP", {"ODD", "ODD_ID", "DIL", "POR"});
        SetLevel(L::Etaz, rows(5), "ETAZ", {"ODD", "ODD_ID", "DIL", "POR", "PSK"});
        SetLevel(L::Drevina, rows(6), "DREVINA", {"ODD", "ODD_ID", "DIL", "POR", "PSK", "ETAZ"});
        SetLevel(L::Zalesneni, rows(7), "DREV_ZALES", {"ODD", "ODD_ID", "DIL", "POR", "PSK", "ETAZ"});
        // Damage hangs below a species row, so its list adds DR_ZKR to the storey's key; species
        // and afforestation rows are matched by the key down to ETAZ.
        SetLevel(L::Poskozeni, rows(8), "SKODY", {"ODD", "ODD_ID", "DIL", "POR", "PSK", "ETAZ", "DR_ZKR"});
        // The degree of damage, which with its kind tells an empty row.
        Alias(L::Poskozeni, "Stupen_poskozeni", "POSKOZ_R");
    }

    // The compartment of the key; nullptr when the run has no rows of it.
    std::unique_ptr<TOddeleni> Read(TServerCompartmentKey key)
    {
        // StartGroup looks up the compartment's rows and Step moves to the first of them; when
        // either fails there is nothing to build.
        if (!StartGroup(TPlanLevel::Oddeleni, {QString::number(key.odd), QString::number(key.oddId)})
            || !Step(TPlanLevel::Oddeleni))
            return nullptr;
        // Must be set before the build, because EndRecord takes the compartment's RId from it
        // while BuildCompartment runs.
        m_oddId = key.oddId;
        return BuildCompartment();
    }

    // The base class moves first, so running out of rows shows no text. Just the level is known at
    // this point, which is why these texts name no record; EndRecord shows the ones that do.
    bool Step(TPlanLevel level) override
    {
        if (!TQueryRowSource::Step(level)) return false;
        switch (level) {
        case TPlanLevel::Porost:
            Report(U("před načtením porostu "));
            break;
        case TPlanLevel::Prekryv:
            Report(U("Před načtením kategorie "));
            break;
        case TPlanLevel::Bezlesi:
            Report(U("Před načtením bezlesi "));
            break;
        case TPlanLevel::JinyPozemek:
            Report(U("Před načtením jiných pozemků "));
            break;
        case TPlanLevel::Skupina:
            Report(U("Před načtením porostní skupiny "));
            break;
        case TPlanLevel::Etaz:
            Report(U("pred načtením etáže "));
            break;
        default:
            break;
        }
        return true;
    }

    QString SourceKey() const override { return m_key; }
    TPlanFormat Format() const override { return TPlanFormat::ServerPlan; }
    // Two levels have key columns of their own names in this database; the others keep the name
    // the base class gives.
    const char* KeyColumn(TPlanLevel level) const override
    {
        if (level == TPlanLevel::Prekryv) return "KATEGORIE";
        if (level == TPlanLevel::Poskozeni) return "POSKOZ_D";
        return TPlanRowSource::KeyColumn(level);
    }
    QString StandRowText(const QString&) const override { return QString(); }

    void BeginRecord(TPlanLevel level, TElement& r) override
    {
        // The name is the number alone: records 12/1 and 12/2 are both named 12, and the RId set
        // in EndRecord tells them apart.
        if (level == TPlanLevel::Oddeleni) r.SetName(TextOf(level, "ODD"));
    }
    void EndRecord(TPlanLevel level, TElement& r) override
    {
        switch (level) {
        case TPlanLevel::Oddeleni:
            // A compartment is known by its record ID.
            static_cast<TOddeleni&>(r).SetRId(m_oddId);
            break;
        case TPlanLevel::Porost:
            Report("načten porost ", r);
            Report("načteny polozky porostu ", r);
            break;
        case TPlanLevel::Prekryv:
            Report("načtena kategorie ", r);
            break;
        case TPlanLevel::Bezlesi:
            Report("načteno bezlesí ", r);
            break;
        case TPlanLevel::JinyPozemek:
            Report("načten jiný pozemek ", r);
            break;
        case TPlanLevel::Skupina:
            Report("načtena porostní skupina ", r);
            break;
        case TPlanLevel::Etaz:
            Report("načtena etáž ", r);
            break;
        case TPlanLevel::Zalesneni:
            // The storey's afforestation kind is kept on its afforestation
            // rows.
            if (auto* z = dynamic_cast<TZalesneni*>(&r); z && z->OwnerEtaz()) {
                // The value is written again for each afforestation record of the storey, so where
                // the rows differ the last one in ZAL_DR order stands. A row without an owning
                // storey is passed over.
                TEtaz* e = z->OwnerEtaz();
                if (const TColumnDef* c = ResolvePlanProperty(&e->ClassType(), "ZAL_DRUH"))
                    WriteColumnValue(e, c, TPropValue(TextOf(level, "ZAL_DRUH")));
            }
            break;
        default:
            break;
        }
    }

private:
    QString m_key;
    // The ODD_ID of the compartment being built, handed from Read to EndRecord.
    qint32 m_oddId = 0;
};

// The unit's header row as the builder's row source.
class THeaderSource final : public dx::plandb::TQueryRowSource {
public:
    explicit THeaderSource(std::shared_ptr<TQueryRows> rows)
    {
        // No parent columns: the whole result is one group, which First opens with an empty key.
        SetLevel(TPlanLevel::Header, std::move(rows), "LHC", {});
    }
    // Has to succeed before a column is read, as it puts the source on the header row; false means
    // the query found no unit.
    bool First() { return StartGroup(TPlanLevel::Header, {}) && Step(TPlanLevel::Header); }
    QString SourceKey() const override { return QStringLiteral("LHP"); }
    TPlanFormat Format() const override { return TPlanFormat::ServerPlan; }
};

}  // namespace

std::vector<TServerUnitKey> ServerPlanUnits(TPgConnection& db)
{
    std::vector<TServerUnitKey> units;
    TPgResult rows
        = db.Exec(QStringLiteral("SELECT LHC_KOD, LHC_KOD_ID FROM LHC ORDER BY LHC_KOD, LHC_KOD_ID"));
    while (rows.Next()) units.push_back({qint32(rows.Int(0)), qint32(rows.Int(1))});
    return units;
}

bool ReadLHCHeaderSQL(TPgConnection& db, TLHC& unit, TServerUnitKey key)
{
    THeaderSource source(std::make_shared<TQueryRows>(
        db.Exec(QStringLiteral("SELECT * FROM LHC WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2"),
            TPgParams {key.code, key.id})));
    // Tested before the builder touches the unit, so a missing unit leaves the record as it was.
    if (!source.First()) return false;
    TPlanBuilder(source).ReadColumns(unit, TPlanLevel::Header, TPlanTable::Header);
    // The felling of regeneration: the total less the tending.
    const qint64 total = source.Integer(TPlanLevel::Header, source.Field(TPlanLevel::Header, "ETAT_TC"));
    const qint64 tending = source.Integer(TPlanLevel::Header, source.Field(TPlanLevel::Header, "ETAT_TO"));
    // With ETAT_TC 1200 and ETAT_TO 300 the field receives 900. It is stored without the write
    // routine, and skipped when the record class has no such column or the column has no field.
    if (const TColumnDef* c = ResolvePlanProperty(&unit.ClassType(), "ETAT_TV"); c && c->field)
        SetColumnRaw(&unit, *TableOfColumn(c), *c, TPropValue(total - tending));
    return true;
}

std::vector<TServerCompartmentKey> ServerPlanCompartments(TPgConnection& db, TServerUnitKey unit)
{
    std::vector<TServerCompartmentKey> list;
    // POROST has a row for each stand, so DISTINCT is needed to list a compartment of several
    // stands once. The ascending order also lets the walk form its longest runs.
    TPgResult rows = db.Exec(QStringLiteral("SELECT DISTINCT ODD, ODD_ID FROM POROST WHERE LHC_KOD = $1 "
                                            "AND LHC_KOD_ID = $2 ORDER BY ODD, ODD_ID"),
        TPgParams {unit.code, unit.id});
    while (rows.Next()) list.push_back({qint32(rows.Int(0)), qint32(rows.Int(1))});
    return list;
}

std::unique_ptr<TOddeleni> ReadOddeleniSQL(
    TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey compartment)
{
    // Equal first and last keys select the query for one compartment. The source and its rows are
    // gone after this statement, while the finished tree passes to the caller.
    auto odd = TServerSource(db, unit, compartment, compartment).Read(compartment);
    // A compartment without rows: empty, number 0.
    return odd ? std::move(odd) : std::make_unique<TOddeleni>();
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberSQL(
    TPgConnection& db, TServerUnitKey unit, qint32 number, TServerCompartmentKey* found)
{
    // With records 12/3 and 12/7, number 12 gives 12/3.
    TPgResult rows
        = db.Exec(QStringLiteral("SELECT ODD_ID FROM POROST WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2 "
                                 "AND ODD = $3 ORDER BY ODD_ID LIMIT 1"),
            TPgParams {unit.code, unit.id, number});
    if (!rows.Next()) return nullptr;
    const TServerCompartmentKey key {number, qint32(rows.Int(0))};
    // Filled before the compartment is read, so the caller has the key even if the reading raises
    // an error; it stays untouched when the number is not found.
    if (found) *found = key;
    return ReadOddeleniSQL(db, unit, key);
}

// The rows of the run of compartments being walked.
struct TServerCompartmentWalk::TRun {
    // Wraps the source so that the header can hold a run by pointer without knowing the source's
    // type. Constructing it sends the queries.
    TRun(TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey first, TServerCompartmentKey last)
        : source(db, unit, first, last)
    {
    }
    TServerSource source;
};

// A run length of 0 is taken as 1.
TServerCompartmentWalk::TServerCompartmentWalk(
    TPgConnection& db, TServerUnitKey unit, std::vector<TServerCompartmentKey> compartments, size_t run)
    : m_db(db), m_unit(unit), m_compartments(std::move(compartments)), m_runLength(std::max<size_t>(run, 1))
{
}

// Defined here because destroying the pointer to the run needs the complete TRun, which the header
// only declares.
TServerCompartmentWalk::~TServerCompartmentWalk() = default;

void TServerCompartmentWalk::Seek(size_t position)
{
    // With places 0 to 99 held and place 40 next, a move to 70 keeps the rows, while a move to 20
    // or 100 drops them. A place past the end of the list is accepted and leaves the walk at its
    // end.
    if (!(m_run && position >= m_position && position < m_runEnd)) m_run.reset();
    m_position = position;
}

std::unique_ptr<TOddeleni> TServerCompartmentWalk::ReadAndAdvance()
{
    if (AtEnd()) return nullptr;
    // The place moves on first: a compartment whose rows cannot be read,
    // or whose run cannot, is passed over by the next call.
    const size_t at = m_position++;
    if (!m_run || at >= m_runEnd) {
        // The next run: compartments in ascending order of their keys.
        m_run.reset();
        m_runEnd = at + 1;
        // The comparison is strict, so a repeated key ends the run as a smaller one does. Keys
        // 3/1, 5/1, 4/1 at place 0 give m_runEnd 2: the run covers 3/1 to 5/1, and 4/1 begins the
        // next.
        while (m_runEnd < m_compartments.size() && m_runEnd - at < m_runLength
            && m_compartments[m_runEnd - 1] < m_compartments[m_runEnd])
            ++m_runEnd;
        // The range may also bring rows of compartments that lie between the two keys but are not
        // in the list; they are held, yet Read is not asked for them.
        m_run = std::make_unique<TRun>(m_db, m_unit, m_compartments[at], m_compartments[m_runEnd - 1]);
    }
    auto odd = m_run->source.Read(m_compartments[at]);
    // A listed compartment without rows comes back as an empty record, so that nullptr can mean
    // the end of the list.
    return odd ? std::move(odd) : std::make_unique<TOddeleni>();
}
