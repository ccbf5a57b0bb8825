#include "forest/storage/sqlite/litesave.h"

#include "forest/records/records.h"
#include "forest/storage/plan/saver.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/literows.h"
#include "forest/storage/sqlite/litewriter.h"
#include "platform/errors/exception.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QCryptographicHash>
#include <QHash>

#include <array>
#include <optional>

using dx::tables::TSqlStatement;
using dx::tables::TSqlStep;
using dx::tables::TSqlType;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The table layer's words for a row that changed under an edit, as the
// 1998 set reports it.
const char* const kChangedByAnother = "The record was changed or deleted by another user";

// Puts the compartment query back on the row with the ID it stood on before
// the save; when that row is gone (or there was none), on the saved
// compartment's row; failing both it stays on the first row.
void RestoreCompartmentPosition(TFOVR98VCL& m, const QVariant& standingOn, qint64 savedId)
{
    dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
    if (odd.IsEmpty()) return;
    const QString id = QStringLiteral("ID");
    if (standingOn.isValid() && !standingOn.isNull() && odd.Locate(id, {standingOn})) return;
    if (savedId >= 0 && odd.Locate(id, {QVariant(savedId)})) return;
    odd.First();
}

// The save's row access with the checks against other programs and the
// progress texts of a new compartment.
class TGuardedLiteSink : public TLiteRowSink {
public:
    TGuardedLiteSink(TFOVR98VCL& m, TVcetneBarev barvy, TLiteSaveGuard* guard)
        : TLiteRowSink(m, barvy), m_module(m), m_guard(guard)
    {
    }

    void Begin(TOddeleni& compartment) override
    {
        m_compartment = &compartment;
        dx::tables::TSqlConnection& c = m_module.PlanConnection();
        // The write lock now: what is checked below cannot change before
        // the save writes.
        c.ExecSQL(QStringLiteral("begin immediate"));
        // The rows below the compartment are read again when first located:
        // what the save writes is compared with the rows as they are now.
        for (int t = 0; t < int(TLiteTable::Count); ++t) {
            dx::tables::TDetailQuery& q = m_module.RawQuery(TLiteTable(t));
            if (q.Master()) q.Invalidate();
        }
        if (compartment.RId() == -1) return;
        const qint64 rows
            = c.ExecSQLScalar(QStringLiteral("select count(*) from \"Oddeleni\" where \"ID\" = ?"),
                   {QVariant(qint64(compartment.RId()))})
                  .toLongLong();
        if (rows > 1)
            throw Exception(QString::fromLatin1(kChangedByAnother)
                + U(": ID %1 má v tabulce Oddeleni %2 řádky; oddělení by se smíchalo s jiným.")
                      .arg(compartment.RId())
                      .arg(rows));
        // Read again only when something may have changed since the rows
        // were read: another connection committed, or this one wrote.
        if (m_guard && m_guard->digest && !m_guard->expected.isEmpty()
            && !m_guard->digest->Unchanged(compartment.RId(), m_guard->expected)
            && m_guard->digest->Of(compartment.RId()) != m_guard->expected)
            throw Exception(QString::fromLatin1(kChangedByAnother)
                + U(": oddělení %1 bylo od načtení změněno nebo smazáno jiným programem.")
                      .arg(compartment.ODD()));
        // The rows are those read (they gave the expected digest): the cells
        // the save sets are listed, so that the digest of what it leaves can
        // be made from them.
        if (m_guard && m_guard->digest && m_guard->carry && !m_guard->expected.isEmpty()) {
            m_listedFrom = m_guard->digest->MarkNow();
            if (m_listedFrom) m_module.RowInserter().StartListing();
        }
    }

    void Commit() override
    {
        // What this save leaves stored. Nothing written since the rows were
        // found as read: they still give the digest they were read with.
        // Only listed cells written: the rows read with those cells. Else the
        // rows are read inside the save's own transaction.
        if (m_guard && m_guard->digest && m_compartment) {
            const TLiteWrittenCells written = TakeWritten();
            TLiteCompartmentDigest& digest = *m_guard->digest;
            const qint64 id = m_compartment->RId();
            if (digest.Unchanged(id, m_guard->expected)) {
                m_saved = m_guard->expected;
            } else if (const std::optional<QByteArray> carried = Carried(written)) {
                m_saved = *carried;
                digest.Note(id, m_saved, digest.MarkNow());
            } else {
                m_saved = digest.Of(id);
            }
        }
        TLiteRowSink::Commit();
        if (m_guard) m_guard->saved = m_saved;
    }

    void Rollback() noexcept override
    {
        TakeWritten();
        TLiteRowSink::Rollback();
    }

    void Mark(TPlanSaveMark mark, TLesniPrvek& r) override
    {
        const TPlanLevel level = PlanLevelOf(r);
        if (level == TPlanLevel::Oddeleni && mark == TPlanSaveMark::BeforeNew)
            m_wholeSave = r.OwnerTypu(&TLHC::StaticClass()) != nullptr;
        if (!m_wholeSave || !m_compartment) return;
        const QString number = QString::number(m_compartment->ODD());
        switch (level) {
        case TPlanLevel::Oddeleni:
            if (mark == TPlanSaveMark::BeforeNew) {
                Progress(U("V UlozOddeleni_DB98 ") + number);
                Progress(U("Pred uloz polozky ") + number);
            } else if (mark == TPlanSaveMark::Written) {
                Progress(U("Za uloz polozky ") + number);
            } else {
                Progress(U("Pred afterInsert ") + number);
                Progress(U("Koncim UlozOddeleni_DB98 ") + number);
                m_wholeSave = false;
            }
            return;
        case TPlanLevel::Dilec:
            if (mark == TPlanSaveMark::BeforeNew)
                Progress(U("Pred uloz dilec  ") + number + static_cast<TDilec&>(r).DIL());
            else if (mark == TPlanSaveMark::AfterNew)
                Progress(U("Za uloz dilec  ") + number + static_cast<TDilec&>(r).DIL());
            return;
        case TPlanLevel::Porost:
            if (mark == TPlanSaveMark::BeforeNew) Progress(U("Pred uloz porost  ") + r.CeleOznaceni());
            return;
        default:
            return;
        }
    }

private:
    static void Progress(const QString& text) { dx::ui::ui().progressText(text); }

    TLiteWrittenCells TakeWritten() noexcept
    {
        TLiteWrittenCells written;
        written.listed = false;
        if (m_listedFrom) {
            written = m_module.RowInserter().TakeWritten();
            m_listed = m_listedFrom;
            m_listedFrom.reset();
        }
        return written;
    }

    // The digest of what the save leaves, from the rows read and the cells
    // it wrote; nullopt unless every row the save changed is one of the
    // listed updates (no other connection committed, and this one changed
    // exactly as many rows as those updates did).
    std::optional<QByteArray> Carried(const TLiteWrittenCells& written)
    {
        if (!m_listed || !written.listed) return std::nullopt;
        const std::optional<TLiteCompartmentDigest::TMark> now = m_guard->digest->MarkNow();
        if (!now || now->dataVersion != m_listed->dataVersion
            || now->changes - m_listed->changes != written.changes)
            return std::nullopt;
        try {
            return m_guard->carry(written);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    TFOVR98VCL& m_module;
    TLiteSaveGuard* m_guard;
    // The database's state when the save's cells began to be listed, while
    // they are listed and after.
    std::optional<TLiteCompartmentDigest::TMark> m_listedFrom;
    std::optional<TLiteCompartmentDigest::TMark> m_listed;
    TOddeleni* m_compartment = nullptr;
    QByteArray m_saved;
    bool m_wholeSave = false;
};

}  // namespace

// ---- The digest of a compartment's rows -------------------------------------------

struct TLiteCompartmentDigest::Impl {
    dx::tables::TSqlConnection& plan;
    // One statement per plan table: every row of the table below one
    // compartment, found by joining up its parents to the compartment row,
    // in the order of the parents' rows and then its own; nullopt until
    // prepared, an unprepared statement when the table (or a table above
    // it) cannot be read.
    std::array<std::optional<TSqlStatement>, size_t(TLiteTable::Count)> statements;
    QByteArray rowBytes;
    // The database's state when a digest was last noted.
    using TState = TLiteCompartmentDigest::TMark;
    TSqlStatement stateStatement;
    // The digests noted while the database was in notedState, by
    // compartment ID: once the state moves on, none of them can be trusted.
    TState notedState;
    QHash<qint64, QByteArray> noted;

    // Another connection's commit moves data_version, a row this one
    // changed moves total_changes(); both read in one statement.
    std::optional<TState> State()
    {
        if (!stateStatement.Prepared()
            && !stateStatement.Prepare(
                plan, QStringLiteral("select data_version, total_changes() from pragma_data_version")))
            return std::nullopt;
        stateStatement.Reset();
        std::optional<TState> state;
        if (stateStatement.Step() == TSqlStep::Row)
            state = TState {stateStatement.ColumnInt64(0), stateStatement.ColumnInt64(1)};
        stateStatement.Reset();
        return state;
    }

    explicit Impl(dx::tables::TSqlConnection& c) : plan(c) { }

    // "select t0.* from T t0 join P t1 on t0.VAZBA = t1.ID ... where tk.ID = ?1
    //  order by tk.rowid, ..., t0.rowid": one statement per table and
    // compartment instead of one per parent row.
    static QString Sql(TLiteTable table)
    {
        QString from = QStringLiteral("\"%1\" t0").arg(QLatin1String(LiteTableInfo(table).tableName));
        QString order = QStringLiteral("t0.rowid");
        int depth = 0;
        for (TLiteTable t = table; LiteTableInfo(t).parent != TLiteTable::Count;
             t = LiteTableInfo(t).parent) {
            const TLiteTable parent = LiteTableInfo(t).parent;
            ++depth;
            from += QStringLiteral(" join \"%1\" t%2 on t%3.\"VAZBA\" = t%2.\"ID\"")
                        .arg(QLatin1String(LiteTableInfo(parent).tableName))
                        .arg(depth)
                        .arg(depth - 1);
            order = QStringLiteral("t%1.rowid, ").arg(depth) + order;
        }
        return QStringLiteral("select t0.* from %1 where t%2.\"ID\" = ?1 order by %3")
            .arg(from)
            .arg(depth)
            .arg(order);
    }

    // The compartment table and every table whose parents lead up to it.
    static bool BelowCompartments(TLiteTable table)
    {
        for (TLiteTable t = table; t != TLiteTable::Count; t = LiteTableInfo(t).parent)
            if (t == TLiteTable::Odd) return true;
        return false;
    }

    TSqlStatement* Statement(TLiteTable table)
    {
        std::optional<TSqlStatement>& st = statements[size_t(table)];
        if (!st) {
            st.emplace();
            st->Prepare(plan, Sql(table));
        }
        return st->Prepared() ? &*st : nullptr;
    }

    // Adds the rows of the table that lie below the compartment.
    void Add(QCryptographicHash& hash, TLiteTable table, qint64 compartmentId)
    {
        TSqlStatement* st = Statement(table);
        if (!st) return;
        st->Reset();
        st->BindInt64(1, compartmentId);
        const QByteArrayView tableName(LiteTableInfo(table).tableName);
        // A row's bytes are gathered first and hashed at once: the hash
        // costs per call, not per byte.
        QByteArray& row = rowBytes;
        TSqlStep step;
        while ((step = st->Step()) == TSqlStep::Row) {
            row.clear();
            row.append('\x1e');
            row.append(tableName);
            for (int i = 0; i < st->ColumnCount(); ++i) {
                const TSqlType type = st->ColumnType(i);
                const char tag[2] = {'\x1f', char('0' + int(type))};
                row.append(tag, 2);
                if (type == TSqlType::Integer) {
                    const qint64 v = st->ColumnInt64(i);
                    row.append(reinterpret_cast<const char*>(&v), sizeof v);
                } else if (type == TSqlType::Float) {
                    const double v = st->ColumnDouble(i);
                    row.append(reinterpret_cast<const char*>(&v), sizeof v);
                } else if (type != TSqlType::Null) {
                    row.append(st->ColumnBytes(i));
                }
            }
            hash.addData(row);
        }
        const QString error = step == TSqlStep::Error ? st->ErrorText() : QString();
        st->Reset();
        if (!error.isEmpty())
            throw Exception(
                U("Tabulku %1 nelze číst: %2").arg(QLatin1String(LiteTableInfo(table).tableName), error));
    }
};

TLiteCompartmentDigest::TLiteCompartmentDigest(dx::tables::TSqlConnection& plan)
    : d(std::make_unique<Impl>(plan))
{
}

TLiteCompartmentDigest::~TLiteCompartmentDigest() = default;

QByteArray TLiteCompartmentDigest::Of(qint64 compartmentId)
{
    const std::optional<TMark> before = MarkNow();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int t = 0; t < int(TLiteTable::Count); ++t)
        if (Impl::BelowCompartments(TLiteTable(t))) d->Add(hash, TLiteTable(t), compartmentId);
    // Nothing added: no compartment row has that ID.
    QByteArray digest = hash.result();
    if (digest == QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha1)) digest.clear();
    Note(compartmentId, digest, before);
    return digest;
}

std::optional<TLiteCompartmentDigest::TMark> TLiteCompartmentDigest::MarkNow() { return d->State(); }

void TLiteCompartmentDigest::Note(
    qint64 compartmentId, const QByteArray& digest, const std::optional<TMark>& before)
{
    const std::optional<Impl::TState> state = d->State();
    if (!state || !(*state == d->notedState)) d->noted.clear();
    if (!state || !before || !(*before == *state)) return;
    d->notedState = *state;
    d->noted.insert(compartmentId, digest);
}

bool TLiteCompartmentDigest::Unchanged(qint64 compartmentId, const QByteArray& digest)
{
    if (digest.isEmpty()) return false;
    const auto it = d->noted.constFind(compartmentId);
    if (it == d->noted.constEnd() || *it != digest) return false;
    const std::optional<Impl::TState> state = d->State();
    return state && *state == d->notedState;
}

// ---- Saving ---------------------------------------------------------------------------

bool SmazPresunDoSmazOddeleniVCL(
    TFOVR98VCL& m, TOddeleni& compartment, std::vector<TLesniMnozina*>& processedSets)
{
    TLiteRowSink sink(m, BezBarvy1);
    return TPlanSaver(sink).DeletePass(compartment, processedSets);
}

void SaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    TLiteRowSink sink(m, barvy);
    TPlanSaver(sink).AppendPass(compartment);
}

void ReplaceOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    // The stored compartment of the number goes inside the transaction the
    // new one is written in.
    class TReplacingSink : public TLiteRowSink {
    public:
        using TLiteRowSink::TLiteRowSink;
        void Begin(TOddeleni& c) override
        {
            TLiteRowSink::Begin(c);
            if (nastavOddeleni_dleCislaVCL(m_m, QString::number(c.ODD()))) SmazOddeleniVCL(m_m);
        }
    } sink(m, barvy);
    TPlanSaver(sink).SaveNew(compartment);
}

bool ResaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    TLiteRowSink sink(m, barvy);
    return TPlanSaver(sink).ResavePass(compartment) == TPlanSaveResult::Saved;
}

bool UlozOddeleniLite(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy, TLiteSaveGuard* guard)
{
    // The compartment row the caller stands on: a walk over the unit that
    // saves as it goes moves on from there, so re-reading the plan below
    // must not send it back to the first compartment.
    QVariant standingOn;
    if (m.PlanOpen()) {
        dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
        if (odd.Active() && !odd.IsEmpty()) standingOn = odd.FieldByName(QStringLiteral("ID")).Value();
    }
    bool saved = false;
    QString error;
    TGuardedLiteSink sink(m, barvy, guard);
    try {
        // A deleted record whose row is gone, or a compartment whose row is
        // gone, leaves the database as it was (the locating told the user).
        const TPlanSaveResult result = TPlanSaver(sink).Save(compartment);
        saved = result == TPlanSaveResult::Saved;
        if (result == TPlanSaveResult::DeletedRowNotFound)
            error = QString::fromLatin1(kChangedByAnother)
                + U(": řádek smazaného záznamu se nepodařilo najít.");
    } catch (const std::exception& e) {
        saved = false;
        error = QString::fromUtf8(e.what());
        sink.Rollback();  // when Begin itself failed
    }
    if (!saved) {
        // A save that did not go through leaves the queries holding what it
        // wrote and took back: the plan is read again. After one that did,
        // they hold what it wrote (litewriter.h: new rows).
        m.zavriSouboryLHP();
        m.OtevriSouboryLHP();
    }
    RestoreCompartmentPosition(m, standingOn, compartment.RId());
    if (!error.isEmpty())
        dx::ui::ui().message(U("Oddělení ") + QString::number(compartment.ODD())
                + U(" nebylo uloženo, databáze zůstala beze změny: ") + error,
            dx::ui::MessageKind::Warning);
    return saved;
}
