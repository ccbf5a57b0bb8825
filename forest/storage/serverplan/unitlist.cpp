/*
 * Keeps the tables of a server plan database in memory as row sets linked from master to detail. A
 * row set loads the rows that fit the current row of its master, and each move or reload makes its
 * open details load again, down the whole chain. The database object owns one row set per plan
 * table and the unit list at the top, and reads them over one connection inside a transaction. To
 * change the way tables are linked, it closes them, sets the links, opens them again and goes back
 * to the unit that was current.
 */
#include "forest/storage/serverplan/unitlist.h"

#include "forest/storage/plandb/plandbdialogs.h"
#include "forest/storage/serverplan/unittables.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cassert>

using dx::pg::EPgError;
using dx::pg::TPgConnection;
using dx::pg::TPgParam;
using dx::pg::TPgParams;
using dx::pg::TPgResult;

namespace dx::plandb {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Splits a list such as "LHC_KOD;LHC_KOD_ID" into its names. An empty list gives no names, which
// means no condition or no extra order in Reload().
QStringList Fields(const QString& list)
{
    QStringList out;
    for (const QString& f : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) out.append(f.trimmed());
    return out;
}

}  // namespace

// ---- TServerRows ---------------------------------------------------------

TServerRows::TServerRows(QString table, QStringList key)
    : m_table(std::move(table)), m_key(std::move(key)) { }

// Links are plain pointers in both directions, so both ends are cleared here. Master and detail
// may then be destroyed in either order.
TServerRows::~TServerRows()
{
    for (TServerRows* d : m_details) d->m_master = nullptr;
    if (m_master) m_master->RemoveDetail(this);
}

// The detail is not owned; it takes itself off the list when it is linked elsewhere or destroyed.
void TServerRows::AddDetail(TServerRows* detail) { m_details.push_back(detail); }

void TServerRows::RemoveDetail(TServerRows* detail)
{
    m_details.erase(std::remove(m_details.begin(), m_details.end(), detail), m_details.end());
}

// Only records the link. The rows in memory stay as they are until the next Open() or Reload(), so
// links are best changed while the row set is closed.
void TServerRows::SetLink(TServerRows* master, const QString& masterFields, const QString& indexFieldNames)
{
    // A row set that was its own detail would reload itself from Moved() without end.
    assert(master != this);
    if (m_master) m_master->RemoveDetail(this);
    m_master = master;
    if (m_master) m_master->AddDetail(this);
    m_masterFields = masterFields;
    m_indexFieldNames = indexFieldNames;
}

void TServerRows::Open(TPgConnection& db)
{
    // Just the address is kept, so the connection must outlive the row set or the row set must be
    // closed first.
    m_db = &db;
    Reload();
}

void TServerRows::Close()
{
    m_db = nullptr;
    m_rows.clear();
    m_current = -1;
    m_eof = false;
    // Details that are still open reload now and come out empty, since their master has no current
    // row.
    Moved(true);
}

// Builds the query from the link and the key, replaces the rows and goes to the first one. The
// query runs before the old rows are dropped, so if it throws, they are still there.
void TServerRows::Reload()
{
    if (!m_db) return;
    // The index fields lead the order and the missing key columns follow, so rows with equal index
    // fields still come in a fixed order.
    QStringList order = Fields(m_indexFieldNames);
    for (const QString& k : m_key)
        if (!order.contains(k, Qt::CaseInsensitive)) order.append(k);
    QStringList where;
    TPgParams params;
    if (m_master) {
        const QStringList fields = Fields(m_masterFields);
        const bool onRow = m_master->Active() && m_master->RecNo() >= 0;
        // The name of the master's field is also used as the column of this table, so both must
        // call it the same. With LHC_KOD;LHC_KOD_ID the conditions become lhc_kod = $1 and
        // lhc_kod_id = $2, since params grows by one in each pass.
        for (const QString& f : fields) {
            where.append(QStringLiteral("%1 = $%2").arg(f.toLower()).arg(params.size() + 1));
            if (onRow) {
                const int c = m_master->ColumnIndex(f);
                if (c < 0) throw EPgError(U("Tabulka %1 nemá sloupec %2.").arg(m_master->TableName(), f));
                // A NULL in the master is passed on as NULL. In SQL a comparison with it is never
                // true, so such a master row has no details.
                params.push_back(m_master->IsNull(m_master->RecNo(), c)
                        ? TPgParam::Null()
                        : TPgParam(m_master->Text(m_master->RecNo(), c)));
            } else {
                // No master row: the condition matches nothing.
                params.push_back(TPgParam::Null());
            }
        }
    }
    m_sql = QStringLiteral("SELECT * FROM ") + m_table.toLower();
    if (!where.isEmpty()) m_sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!order.isEmpty()) m_sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")).toLower();
    m_params = params;
    TPgResult result = m_db->Exec(m_sql, m_params);
    m_columns.clear();
    for (int c = 0; c < result.ColumnCount(); ++c) m_columns.append(result.ColumnName(c));
    m_rows.clear();
    m_rows.reserve(size_t(result.RowCount()));
    while (result.Next()) {
        std::vector<std::optional<QString>> row;
        row.reserve(size_t(result.ColumnCount()));
        for (int c = 0; c < result.ColumnCount(); ++c) {
            // NULL is kept apart from an empty text as an empty optional, which IsNull() reads
            // later.
            if (result.IsNull(c))
                row.emplace_back();
            else
                row.emplace_back(result.Text(c));
        }
        m_rows.push_back(std::move(row));
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = false;
    Moved(true);
}

// Details reload first, and each of them calls Moved() in turn, so the lower levels are up to date
// when OnChanged of this row set runs. The flag tells the listener whether the rows were replaced
// (true) or just the current one changed.
void TServerRows::Moved(bool reloaded)
{
    for (TServerRows* d : m_details)
        if (d->Active()) d->Reload();
    if (OnChanged) OnChanged(reloaded);
}

int TServerRows::ColumnIndex(const QString& name) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

bool TServerRows::IsNull(int row, int column) const
{
    // The asserts vanish in builds with NDEBUG, so callers have to keep row and column in range
    // themselves.
    assert(row >= 0 && row < RecordCount() && column >= 0 && column < ColumnCount());
    return !m_rows[size_t(row)][size_t(column)].has_value();
}

QString TServerRows::Text(int row, int column) const
{
    assert(row >= 0 && row < RecordCount() && column >= 0 && column < ColumnCount());
    // NULL comes back as a null QString, which compares equal to an empty one. Use IsNull() to
    // tell them apart.
    return m_rows[size_t(row)][size_t(column)].value_or(QString());
}

QString TServerRows::Text(int row, const QString& column) const
{
    const int c = ColumnIndex(column);
    // Unlike an index out of range, an unknown column name is reported by an exception, also in
    // builds without asserts.
    if (c < 0) throw EPgError(U("Tabulka %1 nemá sloupec %2.").arg(m_table, column));
    return Text(row, c);
}

void TServerRows::First() { MoveTo(0); }

void TServerRows::Next()
{
    if (m_rows.empty()) return;
    // A step past the last row sets the end mark and stays on that row: with 3 rows and the
    // current one at 2, it remains 2. The details aren't reloaded, as their master row is the
    // same.
    if (m_current + 1 >= RecordCount()) {
        m_eof = true;
        return;
    }
    ++m_current;
    Moved(false);
}

// Clamps the target to the rows there are: in 40 rows, 99 leads to row 39 and -5 to row 0. The end
// mark is cleared even if the row stays the same.
void TServerRows::MoveTo(int row)
{
    m_eof = false;
    if (m_rows.empty()) return;
    const int target = std::clamp(row, 0, RecordCount() - 1);
    // Without this each call for the current row would run the queries of all open details again.
    if (target == m_current) return;
    m_current = target;
    Moved(false);
}

QString TServerRows::FieldText(const QString& column) const
{
    if (m_current < 0) return QString();
    return Text(m_current, column);
}

// NULL, text that is no number and a missing current row all give 0, so a 0 alone doesn't prove
// that the field holds one.
qint64 TServerRows::FieldInt(const QString& column) const { return FieldText(column).trimmed().toLongLong(); }

// ---- TServerPlanDatabase -----------------------------------------------

TServerPlanDatabase::TServerPlanDatabase(QString iniFile)
    : m_iniFile(std::move(iniFile)), m_quLHC(QStringLiteral("LHC"), TableKey(QStringLiteral("LHC")))
{
    // The row sets are held by pointer so that their addresses stay fixed; the links between them
    // rely on that.
    for (const QString& t : TableNames()) m_tables.emplace(t, std::make_unique<TServerRows>(t, TableKey(t)));
}

TServerPlanDatabase::~TServerPlanDatabase()
{
    // The row sets unlink from one another before the connections go.
    m_tables.clear();
}

// OtevriTabulky() opens the tables in this order. A detail opened ahead of its master would come
// up empty and load a second time once the master opens. CloseRowSets() has its own list, which
// must name the same tables.
const QStringList& TServerPlanDatabase::TableNames()
{
    static const QStringList names {QStringLiteral("MAJETEK"), QStringLiteral("POROST"),
        QStringLiteral("PREKRYV"), QStringLiteral("POROST_SKUP"), QStringLiteral("ETAZ"),
        QStringLiteral("DREVINA"), QStringLiteral("SKODY"), QStringLiteral("DREV_ZALES"),
        QStringLiteral("BEZLESI"), QStringLiteral("JINE_POZ"), QStringLiteral("PARC_PL_JP")};
    return names;
}

// Accepts the name in any case. An unknown name is caught by the assert alone, so pass names from
// TableNames().
TServerRows& TServerPlanDatabase::TU(const QString& table)
{
    const auto at = m_tables.find(table.toUpper());
    assert(at != m_tables.end());
    return *at->second;
}

void TServerPlanDatabase::Report(const QString& text)
{
    if (m_info) m_info(text);
}

// Lines are kept in m_log, whereas Report() just hands its text to the callback.
void TServerPlanDatabase::Log(const QString& line)
{
    m_log.append(line);
    if (OnLogChanged) OnLogChanged();
}

// Gives the unit by its key and not by its row number, because the number may belong to another
// unit after the list has been read again.
std::optional<TUnitKey> TServerPlanDatabase::CurrentUnit() const
{
    if (!m_quLHC.Active() || m_quLHC.RecNo() < 0) return std::nullopt;
    return TUnitKey {
        m_quLHC.FieldInt(QStringLiteral("LHC_KOD")), m_quLHC.FieldInt(QStringLiteral("LHC_KOD_ID"))};
}

// Does nothing if a transaction is already running, so functions that call one another may each
// call it.
void TServerPlanDatabase::StartReading()
{
    if (m_lhp.IsOpen() && !m_lhp.InTransaction()) m_lhp.Begin();
}

void TServerPlanDatabase::EndReading()
{
    if (!m_lhp.IsOpen() || !m_lhp.InTransaction()) return;
    try {
        m_lhp.Commit();
    } catch (const EPgError&) {
        // A reading transaction that a failed statement aborted: it wrote
        // nothing, its rollback (done by Commit) loses nothing.
    }
}

void TServerPlanDatabase::ReopenAt(std::optional<TUnitKey> unit)
{
    StartReading();
    m_quLHC.Open(m_lhp);
    GoToUnit(unit);
}

// If the unit is no longer in the list, the current row stays where it is. The key is compared as
// numbers, so the form of the text doesn't matter.
void TServerPlanDatabase::GoToUnit(std::optional<TUnitKey> unit)
{
    if (!unit) return;
    for (int r = 0; r < m_quLHC.RecordCount(); ++r) {
        if (m_quLHC.Text(r, QStringLiteral("LHC_KOD")).toLongLong() == unit->code
            && m_quLHC.Text(r, QStringLiteral("LHC_KOD_ID")).toLongLong() == unit->id) {
            m_quLHC.MoveTo(r);
            return;
        }
    }
}

bool TServerPlanDatabase::OtevriLHC()
{
    // Read before the list is opened again, because opening puts it on its first row.
    const std::optional<TUnitKey> remembered = CurrentUnit();
    if (!ConnectDatabaseNaAno(m_lhp, QStringLiteral("LHP"), QStringLiteral("LHP"), m_iniFile)) {
        dx::ui::ui().message(U("Databáze LHC nebude otevřena."), dx::ui::MessageKind::Warning);
        return false;
    }
    Report(U("Přihašení do databáze"));
    StartReading();
    Report(U("Otvírám tabulku QuLHC"));
    ReopenAt(m_visible ? remembered : std::nullopt);
    if (m_visible) Report(U("Tabulka LHC nastavena."));
    return true;
}

bool TServerPlanDatabase::OtevriTabulky()
{
    Report(U("Přihašení do databáze"));
    if (!ConnectDatabaseNaAno(m_lhp, QStringLiteral("LHP"), QStringLiteral("LHP"), m_iniFile)) {
        dx::ui::ui().message(U("V datbázi LHC nebudou tabulky otevřeny."), dx::ui::MessageKind::Warning);
        return false;
    }
    Report(U("Otvírání tabulek "));
    StartReading();
    Report(U("Otvírám tabulku QuLHC"));
    // The unit list is opened ahead of the tables, since their conditions may take their values
    // from its current row.
    m_quLHC.Open(m_lhp);
    for (const QString& t : TableNames()) {
        Report(U("Otvírám tabulku TU_") + t);
        TU(t).Open(m_lhp);
    }
    Report(U("Tabulky otevřeny "));
    return true;
}

// Closing a master makes its open details run their queries once more, so details ahead of masters
// cost fewer queries. Each pair holds the table and the progress text; a table missing here would
// stay open.
void TServerPlanDatabase::CloseRowSets()
{
    static const char* const order[][2] = {{"PREKRYV", "Zavíráni tabulek PREKRYV "},
        {"SKODY", "Zavíráni tabulky SKODY"}, {"DREV_ZALES", "Zavíráni tabulky DREV_ZALES"},
        {"BEZLESI", "Zavíráni tabulky BEZLESI"}, {"JINE_POZ", "Zavíráni tabulky JINE_POZ"},
        {"PARC_PL_JP", "Zavíráni tabulky PARC_PL_JP"}, {"DREVINA", "Zavíráni tabulek DREVINA"},
        {"ETAZ", "Zavíráni tabulek ETAZ "}, {"POROST_SKUP", "Zavíráni tabulek POROST_SKUP"},
        {"POROST", "Zavíráni tabulek POROST "}, {"MAJETEK", "Zavíráni tabulek MAJETEK "}};
    for (const auto& step : order) {
        Report(U(step[1]));
        TU(QLatin1String(step[0])).Close();
    }
    Report(U("Zavíráni tabulky LHC "));
}

// The row sets close while the connection and its transaction are still there, because a closing
// master may make open details query again. The unit list closes after the commit, when the tables
// linked to it are already closed.
void TServerPlanDatabase::CloseTables(bool disconnect)
{
    CloseRowSets();
    if (m_lhp.IsOpen() && m_lhp.InTransaction()) {
        Report(U("Zavíráni tabulky commit"));
        EndReading();
    }
    m_quLHC.Close();
    if (disconnect) m_lhp.Close();
    Report(U("Tabulky zavřeny"));
}

void TServerPlanDatabase::ZavriTabulky() { CloseTables(true); }

// Changes links without loading anything; SwitchLinks() calls it between closing and opening the
// tables.
void TServerPlanDatabase::SetLinks(TLinks links)
{
    m_links = links;
    const QString unit = QStringLiteral("LHC_KOD;LHC_KOD_ID");
    for (const QString& t : TableNames()) {
        TServerRows& rows = TU(t);
        switch (links) {
        case TLinks::None:
            rows.SetLink(nullptr, QString(), QString());
            break;
        case TLinks::FullTree: {
            const QString parent = ParentTable(t);
            TServerRows* master = parent == QLatin1String("LHC") ? &m_quLHC : &TU(parent);
            // The link uses the full key of the parent, so a table must carry all key columns of
            // its parent under the same names.
            rows.SetLink(master, TableKey(parent).join(QLatin1Char(';')), TableKey(t).join(QLatin1Char(';')));
            break;
        }
        case TLinks::WholeUnit:
        case TLinks::WholeUnitTree:
            // The break leaves the switch, not the loop. This table stays linked to its parent
            // after FullTree and unlinked after None.
            if (t == QLatin1String("PARC_PL_JP")) break;  // keeps what it had
            // In WholeUnitTree these three follow the current row of their parent, while the other
            // tables hold the rows of the whole unit.
            if (links == TLinks::WholeUnitTree
                && (t == QLatin1String("DREVINA") || t == QLatin1String("SKODY")
                    || t == QLatin1String("DREV_ZALES"))) {
                const QString parent = ParentTable(t);
                rows.SetLink(
                    &TU(parent), TableKey(parent).join(QLatin1Char(';')), TableKey(t).join(QLatin1Char(';')));
            } else {
                // The unit serves as link and as leading order; Reload() adds the rest of the
                // table's key to the order.
                rows.SetLink(&m_quLHC, unit, unit);
            }
            break;
        }
    }
}

void TServerPlanDatabase::SwitchLinks(TLinks links, const QString& before, const QString& after)
{
    // The current unit is kept across the switch. The connection stays: the
    // tables are closed and opened again on it, without a new login.
    const std::optional<TUnitKey> remembered = CurrentUnit();
    CloseTables(false);
    Report(before);
    SetLinks(links);
    // If the connection fails, the new links are already set but the tables stay closed, and the
    // closing report is not made.
    if (!OtevriTabulky()) return;
    const bool species = links == TLinks::WholeUnitTree;
    if (species) Report(U("Provádim LHC gotoBookmark"));
    // Opening left the list on its first unit. Going back to the remembered one reloads the tables
    // linked to it.
    GoToUnit(remembered);
    if (species) Report(U("Provádim LHC FreeBookmark"));
    Report(after);
}

void TServerPlanDatabase::NastavVazbyVTabulkach()
{
    SwitchLinks(TLinks::FullTree, U("Probíhá nastavení vazeb"), U("Vazby nastaveny"));
}

void TServerPlanDatabase::NastavVazbyVTabulkachProLHC()
{
    SwitchLinks(TLinks::WholeUnit, U("Probíhá nastavení vazeb pro LHC"), U("Vazby pro LHC nastaveny"));
}

void TServerPlanDatabase::NastavVazbyVTabulkachProDreviny()
{
    SwitchLinks(
        TLinks::WholeUnitTree, U("Probíhá nastavení vazeb pro LHC"), U("Vazby pro Dreviny nastaveny"));
}

void TServerPlanDatabase::ZrusVazbyVTabulkach()
{
    SwitchLinks(TLinks::None, U("Probíhá rušení vazeb"), U("Vazby zruseny"));
}

// Reads the unit list afresh and looks for the unit by walking, which needs rows ascending by code
// and ID. With 601000/1, 601000/2 and 601001/1, the target 601000/2 stops at row 1, and the code
// 700000 ends on the last row.
void TServerPlanDatabase::nastavQuLHC(qint64 code, qint64 id)
{
    if (!m_lhp.IsOpen()) return;
    StartReading();
    m_quLHC.Close();
    m_quLHC.Open(m_lhp);
    const int n = m_quLHC.RecordCount();
    if (n == 0) return;
    // Walk as a cursor does: a step past the last row stays on it, at the end.
    int row = 0;
    bool end = false;
    auto value = [&](const char* column) { return m_quLHC.Text(row, QLatin1String(column)).toLongLong(); };
    auto step = [&] {
        if (row + 1 >= n)
            end = true;
        else
            ++row;
    };
    while (!end && value("LHC_KOD") < code) step();
    if (value("LHC_KOD") == code)
        while (!end && value("LHC_KOD_ID") < id) step();
    // The walk used its own row variable, so the list moves once and linked tables reload once,
    // not at each step.
    m_quLHC.MoveTo(row);
}

}  // namespace dx::plandb
