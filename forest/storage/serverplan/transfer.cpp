/*
 * Copies, moves and deletes parts of a forest plan unit in PostgreSQL, driven by the current row
 * of a selection list. Vyber loads the list, StavVyberu derives the level from its columns, and
 * SWhereProLHC turns the current row into the WHERE condition that copies, deletes and existence
 * tests are built on. Kopiruj and Smaz run their table work through Guarded, so an SQL error
 * undoes that operation but keeps earlier work in the open transaction. ZaridUkonceniTransAkce
 * then commits or rolls back the whole and forgets the destination. The set of open names is
 * shared by all transfers, while a check view borrows the connection of its origin.
 */
#include "forest/storage/serverplan/transfer.h"

#include "forest/storage/plandb/plandbdialogs.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <cassert>

using dx::pg::EPgError;
using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;

namespace dx::plandb {

namespace {

// The literals hold Czech letters as UTF-8 bytes, so they have to be decoded as UTF-8; a Latin-1
// conversion would garble them.
QString U(const char* s) { return QString::fromUtf8(s); }

QString NelzePripojit()
{
    return U("Nelze připojit databázi. Pravděpodobně se snažíš otevří podruhé stejný LHC.");
}
QString ChybaVyberu() { return U("Chyba při výběru pole"); }

// The database names held open by transfers of this program.
QSet<QString>& OpenNames()
{
    static QSet<QString> names;
    return names;
}

// A selection list: its table, columns (the key of the table from ODD on)
// and whether repeated rows are folded.
struct TListDef {
    TStavVyberu kind;
    const char* table;
    QStringList columns;
    // Needed for the compartment list: POROST has a row per stand, so a compartment with five
    // stands would otherwise be listed five times.
    bool distinct;
};

const std::vector<TListDef>& Lists()
{
    // The column names do double duty: they build the SELECT and ORDER BY in Vyber, and Value and
    // StavVyberu look them up by exact spelling. Renaming one here means changing those lookups
    // too. vybranoNic has no entry because Vyber returns before it searches.
    static const std::vector<TListDef> lists {
        {TStavVyberu::vybranoODD, "POROST", {"ODD", "ODD_ID"}, true},
        {TStavVyberu::vybranoPOR, "POROST", {"ODD", "ODD_ID", "DIL", "POR"}, false},
        {TStavVyberu::vybranoPSK, "POROST_SKUP", {"ODD", "ODD_ID", "DIL", "POR", "PSK"}, false},
        {TStavVyberu::vybranoBZL, "BEZLESI", {"ODD", "ODD_ID", "DIL", "POR", "BZL", "BZL_ID"}, false},
        {TStavVyberu::vybranoJP, "JINE_POZ", {"ODD", "ODD_ID", "DIL", "POR", "JP", "JP_ID"}, false},
    };
    return lists;
}

// The key of each table below the stand key's ODD, in index order: the
// order in which its rows are read for a copy.
QString KeyOrder(const QString& table)
{
    // Names are matched in upper case. Each value continues the common prefix, so ETAZ gives "odd,
    // odd_id, dil, por, psk, etaz", and POROST adds nothing to it.
    static const QHash<QString, QString> keys {
        {"POROST", ""},
        {"PREKRYV", ", kategorie"},
        {"BEZLESI", ", bzl, bzl_id"},
        {"JINE_POZ", ", jp, jp_id, maj_kod"},
        {"PARC_PL_JP", ", jp, jp_id, maj_kod, par_sku_kn, par_cis, par_pod, par_dil"},
        {"POROST_SKUP", ", psk"},
        {"PS_V_KU", ", psk, ku_kod"},
        {"ETAZ", ", psk, etaz"},
        {"DREV_ZALES", ", psk, etaz, zal_dr"},
        {"DREVINA", ", psk, etaz, dr_zkr"},
        {"SKODY", ", psk, etaz, dr_zkr, poskoz_d"},
    };
    // A table added to a copy needs an entry above. Where asserts are compiled out, an unknown
    // name would silently sort by the four stand columns only.
    assert(keys.contains(table));
    return QStringLiteral("odd, odd_id, dil, por") + keys.value(table);
}

// The stand-group tables, parents first (the order of copies and deletes).
const QStringList& StandGroupTables()
{
    // Copies walk this list forwards, so that a parent row exists before its children arrive;
    // SmazTabulkyOdPOROST_SKUPDolu walks it backwards. A new table must therefore stand after its
    // parent.
    static const QStringList tables {"POROST_SKUP", "PS_V_KU", "ETAZ", "DREV_ZALES", "DREVINA", "SKODY"};
    return tables;
}

// The tables from POROST down, parents first, without the stand groups.
// The parcels of other land go with their other land: deleting the source
// removes them with it.
const QStringList& StandTables()
{
    // Drives copies only. SmazTabulkyOdPOROSTDolu spells out its own tables and order, so a table
    // added here has to be added there as well.
    static const QStringList tables {"POROST", "BEZLESI", "JINE_POZ", "PARC_PL_JP", "PREKRYV"};
    return tables;
}

void Add(TCopyCount& sum, const TCopyCount& part)
{
    sum.copied += part.copied;
    sum.retried += part.retried;
    sum.refused += part.refused;
}

// "WHERE lhc_kod = $1 AND ..." from pairs of column and value.
class TConditionBuilder {
public:
    TConditionBuilder& And(const char* column, const QString& value)
    {
        // The placeholder number is the count of values so far plus one, so it must be computed
        // before the value is stored. The first call gives "WHERE lhc_kod = $1", the second
        // appends " AND lhc_kod_id = $2".
        m_condition.sql += (m_condition.sql.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND "))
            + QLatin1String(column) + QStringLiteral(" = $") + QString::number(m_condition.params.size() + 1);
        // Outer blanks are cut here, so callers may pass list values or typed text as they are.
        m_condition.params.emplace_back(value.trimmed());
        return *this;
    }
    TCondition Done() const { return m_condition; }

private:
    TCondition m_condition;
};

// Takes the stand key from its arguments and not from the current row, so it also serves stands
// that are not in the selection list, as in KontrolaPorostuOddeleni.
TCondition StandCondition(const QString& code, const QString& id, const QString& odd, const QString& oddId,
    const QString& dil, const QString& por)
{
    return TConditionBuilder()
        .And("lhc_kod", code)
        .And("lhc_kod_id", id)
        .And("odd", odd)
        .And("odd_id", oddId)
        .And("dil", dil)
        .And("por", por)
        .Done();
}

}  // namespace

TCondition TCondition::None()
{
    TCondition c;
    c.sql = U("Nic není vybráno.");
    // The flag is what Count, Delete and KopirujTabulku test; the text alone is no SQL and would
    // fail as a statement.
    c.none = true;
    return c;
}

// --- life cycle ---------------------------------------------------------

TPlanTransfer::TPlanTransfer(const TTransferUnit& unit, TPgConnection* db, TPlanTransfer* origin)
    : m_unit(unit), m_db(db), m_origin(origin)
{
}

TPlanTransfer::~TPlanTransfer()
{
    // The check view uses this object's connection through a plain pointer, so it has to go before
    // the connection is closed.
    m_check.reset();
    if (m_ownDb) m_ownDb->Close();  // an open transaction is rolled back by the server
    // Empty for a check view and after Zavri, so neither releases a name that another transfer may
    // hold by then.
    if (!m_databaseName.isEmpty()) OpenNames().remove(m_databaseName);
}

QString TPlanTransfer::DatabaseNameOf(const TTransferUnit& unit)
{
    // Code "12" with ID "3" gives "ORAC12I3". Trimming lets the same unit written with padding map
    // to one name, on which the refusal of a second opening depends.
    return QStringLiteral("ORAC") + unit.code.trimmed() + QStringLiteral("I") + unit.id.trimmed();
}

bool TPlanTransfer::IsDatabaseOpen(const QString& databaseName) { return OpenNames().contains(databaseName); }

QString TPlanTransfer::DatabaseName() const
{
    return m_origin ? m_origin->DatabaseName() : DatabaseNameOf(m_unit);
}

std::unique_ptr<TPlanTransfer> TPlanTransfer::Open(
    const TTransferUnit& unit, const dx::pg::TPgSettings& settings)
{
    const QString name = DatabaseNameOf(unit);
    // Tested before connecting, so a second opening of the same unit costs no connection.
    if (IsDatabaseOpen(name)) {
        dx::ui::ui().message(NelzePripojit(), dx::ui::MessageKind::Error);
        return nullptr;
    }
    auto db = std::make_unique<TPgConnection>();
    try {
        db->Open(settings);
    } catch (const EPgError& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        dx::ui::ui().message(NelzePripojit(), dx::ui::MessageKind::Error);
        return nullptr;
    }
    std::unique_ptr<TPlanTransfer> transfer(new TPlanTransfer(unit, db.get(), nullptr));
    // Moving the owner leaves the connection at the same address, so the plain pointer given to
    // the constructor stays valid.
    transfer->m_ownDb = std::move(db);
    transfer->m_databaseName = name;
    // The name is registered only once the connection stands; from here on the destructor releases
    // it on every early return.
    OpenNames().insert(name);
    try {
        transfer->m_db->Begin();
        transfer->Vyber(TStavVyberu::vybranoODD);
    } catch (const EPgError& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        return nullptr;  // the name is released with the transfer
    }
    return transfer;
}

void TPlanTransfer::Zavri()
{
    if (IsCheckView()) return;
    // The connection closes and the name is released even when ending the
    // transaction fails (the server then rolls it back).
    auto release = [this] {
        // Clearing m_databaseName after the release keeps the destructor from removing the name
        // again, when a new transfer of the unit may already have registered it.
        m_ownDb->Close();
        OpenNames().remove(m_databaseName);
        m_databaseName.clear();
    };
    try {
        ZaridUkonceniTransAkce();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TPlanTransfer::Report(const QString& text)
{
    m_info = text;
    if (m_infoCallback) m_infoCallback(text);
}

void TPlanTransfer::EnsureTransaction()
{
    // A transaction ends with ZaridUkonceniTransAkce and the next one is started only here, when
    // an operation needs it. A check view leaves this to its origin.
    if (!IsCheckView() && !m_db->InTransaction()) m_db->Begin();
}

void TPlanTransfer::DropCheckView()
{
    if (!m_check) return;
    // The callback runs while the view still exists, so whoever shows it can let go of the pointer
    // first.
    if (m_checkDropped) m_checkDropped();
    m_check.reset();
}

bool TPlanTransfer::Guarded(const std::function<void()>& operation)
{
    EnsureTransaction();
    // PostgreSQL rejects further statements in a transaction after an error until it is rolled
    // back. Going back to a savepoint lifts that without losing the copies and deletes done
    // before.
    m_db->Exec(QStringLiteral("SAVEPOINT dx_transfer"));
    try {
        operation();
    } catch (const EPgError& e) {
        m_db->Exec(QStringLiteral("ROLLBACK TO SAVEPOINT dx_transfer"));
        // ROLLBACK TO keeps the savepoint itself alive, so it is released as well; otherwise each
        // failed operation would leave one behind.
        m_db->Exec(QStringLiteral("RELEASE SAVEPOINT dx_transfer"));
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        return false;
    }
    m_db->Exec(QStringLiteral("RELEASE SAVEPOINT dx_transfer"));
    return true;
}

// --- the selection list -----------------------------------------------------

void TPlanTransfer::Vyber(TStavVyberu kind)
{
    // The list is emptied before the query and its kind set only after it, so a failing SELECT
    // leaves a closed list and not old rows under a new heading.
    m_listKind = TStavVyberu::vybranoNic;
    m_columns.clear();
    m_rows.clear();
    m_current = -1;
    if (kind == TStavVyberu::vybranoNic) return;
    const TListDef* def = nullptr;
    for (const TListDef& d : Lists())
        if (d.kind == kind) def = &d;
    assert(def);
    const QString columns = def->columns.join(QStringLiteral(", ")).toLower();
    const TCondition where
        = TConditionBuilder().And("lhc_kod", m_unit.code).And("lhc_kod_id", m_unit.id).Done();
    // For compartments this becomes "SELECT DISTINCT odd, odd_id FROM porost WHERE lhc_kod = $1
    // AND lhc_kod_id = $2 ORDER BY odd, odd_id". The column list serves twice, so rows are sorted
    // by the columns shown.
    TPgResult rows = m_db->Exec(QStringLiteral("SELECT %1%2 FROM %3 %4 ORDER BY %2")
                                    .arg(def->distinct ? QStringLiteral("DISTINCT ") : QString(), columns,
                                        QString::fromLatin1(def->table).toLower(), where.sql),
        where.params);
    m_listKind = kind;
    m_columns = def->columns;
    while (rows.Next()) {
        TRow row;
        for (int c = 0; c < rows.ColumnCount(); ++c) row.append(rows.Text(c));
        m_rows.push_back(row);
    }
    if (!m_rows.empty()) m_current = 0;
}

void TPlanTransfer::SetCurrentRow(int row) { m_current = row >= 0 && row < int(m_rows.size()) ? row : -1; }

QString TPlanTransfer::Value(const QString& column) const
{
    const int c = m_columns.indexOf(column);
    if (m_current < 0 || c < 0) return QString();
    return m_rows[m_current].value(c);
}

void TPlanTransfer::obnov()
{
    if (!IsListOpen()) return;
    // With no current row this is an empty row, which matches no list row, so the first row chosen
    // by Vyber stays current.
    const TRow remembered = m_current >= 0 ? m_rows[m_current] : TRow();
    Vyber(m_listKind);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i] == remembered) {
            m_current = int(i);
            break;
        }
    }
}

TStavVyberu TPlanTransfer::StavVyberu() const
{
    if (!IsListOpen() || m_current < 0) return TStavVyberu::vybranoNic;
    // Most specific column first, because the lists overlap: the BZL list also has POR and ODD,
    // and testing those earlier would widen the operation from one item to its whole stand or
    // compartment.
    static const std::pair<const char*, TStavVyberu> order[] = {
        {"JP", TStavVyberu::vybranoJP},
        {"BZL", TStavVyberu::vybranoBZL},
        {"PSK", TStavVyberu::vybranoPSK},
        {"POR", TStavVyberu::vybranoPOR},
        {"ODD", TStavVyberu::vybranoODD},
    };
    for (const auto& [column, state] : order)
        if (m_columns.contains(QLatin1String(column))) return state;
    return TStavVyberu::vybranoNic;
}

TCondition TPlanTransfer::SWhere(TStavVyberu state) const
{
    // Uses the row's own ODD_ID, not the one chosen for the copies, since the condition has to
    // find the source rows.
    return SWhereProLHC(m_unit.code, m_unit.id, state, Value(QStringLiteral("ODD_ID")));
}

TCondition TPlanTransfer::SWhereProLHC(
    const QString& code, const QString& id, TStavVyberu state, const QString& oddId) const
{
    if (state == TStavVyberu::vybranoNic || m_current < 0) return TCondition::None();
    TConditionBuilder b;
    // ODD comes from the current row, while the unit and ODD_ID come from the caller. That lets
    // the same item be sought in the destination under a different compartment ID.
    b.And("lhc_kod", code).And("lhc_kod_id", id).And("odd", Value("ODD")).And("odd_id", oddId);
    if (state == TStavVyberu::vybranoODD) return b.Done();
    // Every level below the compartment includes the stand. The placeholders now reach $6, so a
    // stand group adds psk as $7, and non-forest land adds bzl and bzl_id as $7 and $8.
    b.And("dil", Value("DIL")).And("por", Value("POR"));
    switch (state) {
    case TStavVyberu::vybranoPSK:
        b.And("psk", Value("PSK"));
        break;
    case TStavVyberu::vybranoBZL:
        b.And("bzl", Value("BZL")).And("bzl_id", Value("BZL_ID"));
        break;
    case TStavVyberu::vybranoJP:
        b.And("jp", Value("JP")).And("jp_id", Value("JP_ID"));
        break;
    default:
        break;
    }
    return b.Done();
}

QString TPlanTransfer::ODD_IDNove() const
{
    if (!m_lOddId.isEmpty()) return m_lOddId;
    if (IsListOpen()) return Value(QStringLiteral("ODD_ID"));
    return QString();
}

qint64 TPlanTransfer::Count(const QString& table, const TCondition& where)
{
    assert(!where.none);
    TPgResult r = m_db->Exec(
        QStringLiteral("SELECT count(*) FROM %1 %2").arg(table.toLower(), where.sql), where.params);
    // A count without GROUP BY returns exactly one row, so the result of Next needs no test.
    r.Next();
    return r.Int(0);
}

void TPlanTransfer::Delete(const QString& table, const TCondition& where)
{
    assert(!where.none);
    m_db->Exec(QStringLiteral("DELETE FROM %1 %2").arg(table.toLower(), where.sql), where.params);
}

bool TPlanTransfer::RadekVLHCExistuje(
    const QString& code, const QString& id, TStavVyberu state, const QString& oddId)
{
    QString table;
    switch (state) {
    case TStavVyberu::vybranoNic:
        return false;
    case TStavVyberu::vybranoODD:
    // Compartment and stand are both sought in POROST; only the condition differs, as the stand
    // adds DIL and POR.
    case TStavVyberu::vybranoPOR:
        table = QStringLiteral("POROST");
        break;
    case TStavVyberu::vybranoPSK:
        table = QStringLiteral("POROST_SKUP");
        break;
    case TStavVyberu::vybranoBZL:
        table = QStringLiteral("BEZLESI");
        break;
    case TStavVyberu::vybranoJP:
        table = QStringLiteral("JINE_POZ");
        break;
    }
    const TCondition where = SWhereProLHC(code, id, state, oddId);
    return !where.none && Count(table, where) != 0;
}

// The arguments run por, dil, oddId, odd, almost the reverse of StandCondition. All are strings,
// so the compiler will not notice a swap.
bool TPlanTransfer::PorostMaJednu_PSK_JP_BZL(const QString& code, const QString& id, const QString& por,
    const QString& dil, const QString& oddId, const QString& odd)
{
    // DIL and POR are always part of the condition: a stand with empty
    // ones is still one stand, not the whole compartment.
    const TCondition stand = StandCondition(code, id, odd, oddId, dil, por);
    for (const char* table : {"POROST_SKUP", "BEZLESI", "JINE_POZ"})
        if (Count(QLatin1String(table), stand) > 0) return true;
    return false;
}

// --- destination ------------------------------------------------------------

bool TPlanTransfer::VyberLHCdoKterehoBudesKopirovat()
{
    if (IsCheckView()) return false;
    // Settles the work for the previous destination first, asking the user if copies or deletes
    // may wait. It also clears the old destination, so a cancel in the dialog below leaves none
    // set.
    ZaridUkonceniTransAkce();
    EnsureTransaction();
    QString code = m_unit.code, id = m_unit.id;
    for (;;) {
        if (!planDbDialogs().VybLHCID(code, id)) return false;
        const TCondition unit = TConditionBuilder().And("lhc_kod", code).And("lhc_kod_id", id).Done();
        TPgResult r = m_db->Exec(QStringLiteral("SELECT lhc_naz FROM lhc ") + unit.sql, unit.params);
        if (!r.Next()) {
            dx::ui::ui().message(
                U("Nelze zkopírovat. LHC_KOD \"%1\", LHC_KOD_ID \"%2\" neexistuje. Zadej znovu.")
                    .arg(code, id),
                dx::ui::MessageKind::Warning);
            continue;
        }
        m_destination = {code, id, r.Text(0)};
        DropCheckView();
        return true;
    }
}

void TPlanTransfer::KontrolaODDaODD_ID()
{
    if (!IsListOpen() || m_current < 0) return;
    const QString odd = Value(QStringLiteral("ODD"));
    // The question is asked once per compartment: copying a second stand of the same ODD reuses
    // the earlier answer. The memory is cleared when the transaction ends.
    if (odd == m_lOdd) return;
    const TCondition where = TConditionBuilder()
                                 .And("lhc_kod", m_destination.code)
                                 .And("lhc_kod_id", m_destination.id)
                                 .And("odd", odd)
                                 .Done();
    TPgResult r = m_db->Exec(
        QStringLiteral("SELECT DISTINCT odd_id FROM porost %1 ORDER BY odd_id").arg(where.sql), where.params);
    QStringList found;
    while (r.Next()) found.append(r.Text(0));
    m_lOdd = odd;
    // With nothing found the ID is left empty, and ODD_IDNove then falls back to the ODD_ID of the
    // selected row.
    m_lOddId = found.isEmpty() ? QString() : planDbDialogs().VyODDID(odd, found, found.first()).trimmed();
}

// --- copy -------------------------------------------------------------------

TCopyCount TPlanTransfer::KopirujTabulku(const QString& table, TStavVyberu state)
{
    const TCondition where = SWhere(state);
    assert(!where.none);
    // For ETAZ at stand group level this reads "SELECT * FROM etaz WHERE ... AND psk = $7 ORDER BY
    // odd, odd_id, dil, por, psk, etaz".
    const TRowSource source {
        QStringLiteral("SELECT * FROM %1 %2 ORDER BY %3").arg(table.toLower(), where.sql, KeyOrder(table)),
        where.params};
    const TCopyTarget target {m_destination.code, m_destination.id, m_lOddId};
    return zkopirujCeleQuery(
        *m_db, table, TCopyMode::Transfer, &m_log, [this](const QString& text) { Report(text); }, source,
        target);
}

TCopyCount TPlanTransfer::KopirujTabulkyOdPOROSTDolu()
{
    TCopyCount sum;
    // The stand tables go first, because the stand groups hang below the POROST rows they bring.
    for (const QStringList* group : {&StandTables(), &StandGroupTables()})
        for (const QString& table : *group) Add(sum, KopirujTabulku(table, StavVyberu()));
    return sum;
}

TCopyCount TPlanTransfer::KopirujPorostKdyzChybi()
{
    if (RadekVLHCExistuje(m_destination.code, m_destination.id, TStavVyberu::vybranoPOR, ODD_IDNove()))
        return {};
    // The level is fixed to the stand whatever the list shows: POROST is looked up without psk,
    // bzl or jp. The lists that lead here all carry DIL and POR.
    return KopirujTabulku(QStringLiteral("POROST"), TStavVyberu::vybranoPOR);
}

TTransferResult TPlanTransfer::Kopiruj()
{
    TTransferResult result;
    if (IsCheckView()) return result;
    if (!HasDestination() && !VyberLHCdoKterehoBudesKopirovat()) return result;
    // Must precede the existence tests and the copy, since both depend on the compartment ID
    // chosen here.
    KontrolaODDaODD_ID();
    const TStavVyberu state = StavVyberu();
    if (state == TStavVyberu::vybranoNic) {
        dx::ui::ui().message(ChybaVyberu(), dx::ui::MessageKind::Warning);
        return result;
    }
    // Per level: whether the stand comes first when the destination lacks
    // it, the refusal when the item is there already, the tables copied
    // (null: from POROST down) and the report.
    struct TLevel {
        TStavVyberu state;
        bool standFirst;
        const char* refusal;
        QStringList tables;
        const char* done;
    };
    static const TLevel levels[] = {
        {TStavVyberu::vybranoODD, false, nullptr, {}, "Hotovo - Kopírování oddělění proběhlo."},
        {TStavVyberu::vybranoPOR, false, "Nelze kopírovat, porost už existuje.", {},
            "Hotovo - Kopírování porostu proběhlo."},
        {TStavVyberu::vybranoPSK, true, "Nelze kopírovat, PSK už existuje.", StandGroupTables(),
            "Hotovo - Kopírování porostní skupiny proběhlo."},
        {TStavVyberu::vybranoBZL, true, "Nelze kopírovat, BZL už existuje.", {"BEZLESI"},
            "Hotovo - Kopírování bezlesí proběhlo."},
        {TStavVyberu::vybranoJP, true, "Nelze kopírovat, JP už existuje.", {"JINE_POZ", "PARC_PL_JP"},
            "Hotovo - Kopírování jiného pozemku proběhlo."},
    };
    const TLevel* level = nullptr;
    for (const TLevel& l : levels)
        if (l.state == state) level = &l;
    assert(level);
    const bool ran = Guarded([&] {
        if (level->standFirst) Add(result.rows, KopirujPorostKdyzChybi());
        if (level->refusal && RadekVLHCExistuje(m_destination.code, m_destination.id, state, ODD_IDNove())) {
            dx::ui::ui().message(U(level->refusal), dx::ui::MessageKind::Warning);
            // Leaves only the lambda: Guarded still reports success, but copied stays false, and
            // so Presun does not delete the source.
            return;
        }
        if (level->tables.isEmpty()) {
            Add(result.rows, KopirujTabulkyOdPOROSTDolu());
        } else {
            for (const QString& table : level->tables) Add(result.rows, KopirujTabulku(table, state));
        }
        result.copied = true;
        Report(U(level->done));
    });
    // The savepoint has undone the inserted rows, so the counts gathered up to the error no longer
    // hold.
    if (!ran) result = TTransferResult();
    return result;
}

TTransferResult TPlanTransfer::Presun()
{
    const TTransferResult result = Kopiruj();
    if (result.Complete()) {
        // The copy does not reload the list, so the current row is still the copied item. The
        // delete joins the same transaction, and the user's later commit or rollback covers both
        // halves of the move. Rows counted as retried do not prevent it; a single refused one
        // does.
        Smaz(true);
    } else if (result.copied) {
        // Some rows stayed behind: the source is kept whole.
        dx::ui::ui().message(
            U("Nepodařilo se zkopírovat všechny řádky (%1), zdroj nebyl smazán.").arg(result.rows.refused),
            dx::ui::MessageKind::Warning);
    }
    return result;
}

// --- delete -----------------------------------------------------------------

void TPlanTransfer::SmazTabulkyOdPOROST_SKUPDolu()
{
    // The level sets the reach: a stand group deletes only itself, a stand all its groups, a
    // compartment the groups of all its stands.
    const TCondition where = SWhere(StavVyberu());
    // Children first, as the links would demand without their cascade.
    for (auto it = StandGroupTables().crbegin(); it != StandGroupTables().crend(); ++it) {
        Report(U("Mažu ") + *it);
        Delete(*it, where);
    }
    // A blank text wipes the last table name from the progress line.
    Report(QStringLiteral(" "));
}

void TPlanTransfer::SmazTabulkyOdPOROSTDolu(bool withLandParts)
{
    SmazTabulkyOdPOROST_SKUPDolu();
    // Without land parts the POROST rows stay, and Smaz then offers the stands left empty for
    // deletion.
    if (!withLandParts) return;
    const TCondition where = SWhere(StavVyberu());
    // POROST goes last, after the tables that hang below it. The condition may name only
    // compartment and stand columns here, which holds because Smaz calls this for those two levels
    // alone.
    for (const char* table : {"PARC_PL_JP", "BEZLESI", "JINE_POZ", "PREKRYV", "POROST"}) {
        Report(U("Mažu ") + QLatin1String(table));
        Delete(QLatin1String(table), where);
    }
    Report(QStringLiteral(" "));
}

void TPlanTransfer::KontrolaPorostu(
    const QString& odd, const QString& oddId, const QString& dil, const QString& por)
{
    if (PorostMaJednu_PSK_JP_BZL(m_unit.code, m_unit.id, por, dil, oddId, odd)) return;
    const dx::ui::Answer answer = dx::ui::ui().askFourButton(
        U("Porost  %1%2%3  neobsahuje žádnou POROST_SKUP,BEZLESI ani JINY_POZ.\nMám jej smazat ?")
            .arg(odd, dil, por));
    // Any answer other than these two keeps the stand.
    if (answer != dx::ui::Answer::Yes && answer != dx::ui::Answer::YesToAll) return;
    const TCondition stand = StandCondition(m_unit.code, m_unit.id, odd, oddId, dil, por);
    Delete(QStringLiteral("POROST"), stand);
    Delete(QStringLiteral("PREKRYV"), stand);
}

void TPlanTransfer::KontrolaPorostuOddeleni(const QString& odd, const QString& oddId)
{
    const TCondition where = TConditionBuilder()
                                 .And("lhc_kod", m_unit.code)
                                 .And("lhc_kod_id", m_unit.id)
                                 .And("odd", odd)
                                 .And("odd_id", oddId)
                                 .Done();
    TPgResult r = m_db->Exec(
        QStringLiteral("SELECT odd, odd_id, dil, por FROM porost %1 ORDER BY odd, odd_id, dil, por")
            .arg(where.sql),
        where.params);
    // All stands are read before the first question, because KontrolaPorostu runs its own
    // statements on the same connection and may delete from the table being listed.
    std::vector<QStringList> stands;
    while (r.Next()) stands.push_back({r.Text(0), r.Text(1), r.Text(2), r.Text(3)});
    for (const QStringList& s : stands) KontrolaPorostu(s[0], s[1], s[2], s[3]);
}

void TPlanTransfer::Smaz(bool withLandParts)
{
    if (IsCheckView()) return;
    // From here on ZaridUkonceniTransAkce asks the user before it ends the transaction, even if no
    // destination was chosen.
    m_mazano = true;
    EnsureTransaction();
    const TStavVyberu state = StavVyberu();
    if (state == TStavVyberu::vybranoNic) {
        dx::ui::ui().message(ChybaVyberu(), dx::ui::MessageKind::Warning);
        return;
    }
    if (!withLandParts && state == TStavVyberu::vybranoBZL) {
        dx::ui::ui().message(U("Bezlesí není porostní půda."), dx::ui::MessageKind::Warning);
        return;
    }
    if (!withLandParts && state == TStavVyberu::vybranoJP) {
        dx::ui::ui().message(U("Jiný pozemek není porostní půda."), dx::ui::MessageKind::Warning);
        return;
    }
    // The selected stand, taken before the list changes.
    const QString odd = Value("ODD"), oddId = Value("ODD_ID"), dil = Value("DIL"), por = Value("POR");
    Guarded([&] {
        switch (state) {
        case TStavVyberu::vybranoNic:
            break;
        case TStavVyberu::vybranoODD:
            SmazTabulkyOdPOROSTDolu(withLandParts);
            if (!withLandParts) KontrolaPorostuOddeleni(odd, oddId);
            Report(U("Hotovo - Mazání oddělění proběhlo."));
            break;
        case TStavVyberu::vybranoPOR:
            SmazTabulkyOdPOROSTDolu(withLandParts);
            if (!withLandParts) KontrolaPorostu(odd, oddId, dil, por);
            Report(U("Hotovo - Mazání porostu proběhlo."));
            break;
        case TStavVyberu::vybranoPSK:
            SmazTabulkyOdPOROST_SKUPDolu();
            // Removing the last group can leave the stand with nothing in it, so it is checked
            // after the delete and inside the same savepoint.
            KontrolaPorostu(odd, oddId, dil, por);
            Report(U("Hotovo - Mazání porostní skupiny proběhlo."));
            break;
        case TStavVyberu::vybranoBZL:
        case TStavVyberu::vybranoJP: {
            const bool bzl = state == TStavVyberu::vybranoBZL;
            const QString table = bzl ? QStringLiteral("BEZLESI") : QStringLiteral("JINE_POZ");
            Report(U("Mažu ") + table);
            // Only the land itself is named; the parcels of other land follow through the table
            // link described at StandTables.
            Delete(table, SWhere(state));
            KontrolaPorostu(odd, oddId, dil, por);
            Report(
                bzl ? U("Hotovo - Mazání bezlesí proběhlo.") : U("Hotovo - Mazání jiného pozemku proběhlo."));
            break;
        }
        }
    });
    // Runs after success and failure alike, so the list shows what the database now holds. If the
    // deleted row is gone, the first row becomes current.
    obnov();
}

// --- end of the transaction -------------------------------------------------

void TPlanTransfer::ZaridUkonceniTransAkce()
{
    if (IsCheckView() || !m_db->IsOpen()) return;
    // Either sign means that changes may wait. Without both, the transaction has only read, and it
    // is committed below without a question.
    if (HasDestination() || m_mazano) {
        if (planDbDialogs().UkonTrans()) {
            dx::ui::ui().message(U("Bude provedeno definitvní zapsání změn z poslední transakce. Pokud tomu "
                                   "chces zabránit, musíš ihned násilně přerusit aplikaci."));
            bool committed = true;
            if (m_db->InTransaction()) {
                try {
                    m_db->Commit();
                } catch (const EPgError& e) {
                    // The server refused the commit and rolled everything back.
                    committed = false;
                    dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
                    // The list may still show the state with the lost changes, so it is read
                    // again. After a successful commit this is not needed, as the list already
                    // reflected them.
                    obnov();
                    Report(U("Změny z poslední transakce byly opět smazány."));
                }
            }
            if (committed) Report(U("provedeno definitvní zapsání změn z poslední transakce."));
        } else {
            if (m_db->InTransaction()) m_db->Rollback();
            obnov();
            Report(U("Změny z poslední transakce byly opět smazány."));
        }
    } else if (m_db->InTransaction()) {
        m_db->Commit();
    }
    // Cleared whatever the outcome: the next copy asks for its destination and compartment ID
    // anew, and no question follows until something is copied or deleted again.
    m_destination = TTransferUnit();
    m_lOddId.clear();
    m_lOdd.clear();
    m_mazano = false;
    DropCheckView();
    m_log.clear();
}

// --- check view -------------------------------------------------------------

TPlanTransfer* TPlanTransfer::OpenCheckView()
{
    if (IsCheckView()) return nullptr;
    if (m_check) return m_check.get();
    if (!HasDestination() && !VyberLHCdoKterehoBudesKopirovat()) return nullptr;
    // The view gets the plain connection pointer but no owned connection and no registered name,
    // so freeing it neither closes the connection nor releases the name of its origin.
    m_check.reset(new TPlanTransfer(m_destination, m_db, this));
    m_check->Vyber(TStavVyberu::vybranoODD);
    return m_check.get();
}

}  // namespace dx::plandb
