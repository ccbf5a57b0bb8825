/*
 * Moves forest records between memory and the SQLite plan through the module's master/detail
 * queries, where the current row of one level decides which rows the next level shows. Callers
 * therefore work from the top down: locate or append the parent row first, then handle the child.
 * Locating, appending and deleting act on these shared cursors and leave them moved, while the row
 * sink's Insert writes past them with IDs taken from the counter table. The sink ties these
 * operations to one transaction of the plan connection. Wiping empties whole tables by statement
 * and afterwards reopens what showed them.
 */
#include "forest/storage/sqlite/literows.h"

#include "forest/codes/codelistattach.h"
#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/litewriter.h"
#include "platform/errors/exception.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TQuery;
using dx::tables::TSqlConnection;

namespace {

// The messages hold Czech letters, so they are decoded as UTF-8; QLatin1String would garble them.
QString U(const char* s) { return QString::fromUtf8(s); }

// ---- Locating ------------------------------------------------------------------

enum class TCompare { Exact, Trimmed, Digits, None };

// Describes how one level's row is searched for. The nastav...ObjVCL functions differ only in the
// values they put here, and Locate does the work.
struct TLocate {
    TLiteTable table;
    const char* designation;  // nullptr: none
    // Applies to the designation column only; with designation nullptr it is not looked at.
    TCompare compare;
    bool withId;       // the ID is part of the key and of the match
    const char* head;  // message head; nullptr: no step back, no message
    // Needs a designation column, because the long message reads that field from the row.
    bool longMessage;  // the row's designation goes into the message
};

// A text without digits gives 0, and so does a number too large for int, since toInt then fails
// with 0. "12a" gives 12.
int DigitsValue(const QString& text)
{
    const QString digits = KeepDigits(text);
    return digits.isEmpty() ? 0 : digits.toInt();
}

// Decides whether the current row is the record's row. GotoNearest and Prior only bring the cursor
// near, so Locate asks this after each move. Emptiness is tested before a field is read, and the
// parent ID must agree whatever the other settings are.
bool Matches(TDataSet& q, const TLocate& how, TLesniPrvek& r)
{
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("VAZBA")).AsInteger() != r.Vazba()) return false;
    if (how.withId && q.FieldByName(QStringLiteral("ID")).AsInteger() != r.RId()) return false;
    if (!how.designation) return true;
    const dx::tables::TField& f = q.FieldByName(QLatin1String(how.designation));
    switch (how.compare) {
    case TCompare::Exact:
        return f.AsString() == r.Puvodni_oznaceni();
    case TCompare::Trimmed:
        return f.AsString().trimmed() == r.Puvodni_oznaceni().trimmed();
    case TCompare::Digits:
        // With a stored 12 and the designation "12a" both sides are 12 and the row matches. NULL
        // is refused first, so an empty cell cannot pass for a designation without digits, whose
        // value is 0.
        return !f.IsNull() && f.AsInteger() == DigitsValue(r.Puvodni_oznaceni());
    case TCompare::None:
        return true;
    }
    return false;
}

// Gives an empty text when the query has no row, so the failure message can still be put together.
QString FieldText(TDataSet& q, const char* field)
{
    return q.IsEmpty() ? QString() : q.FieldByName(QLatin1String(field)).AsString();
}

// Seeks by key, checks the row reached, then walks backwards. On success the query stands on the
// record's row; on failure the cursor stays where the search ended and is not put back, so a
// caller must not go on using the current row after false.
bool Locate(TFOVR98VCL& m, TLesniPrvek& r, const TLocate& how)
{
    if (r.RId() == -1) return false;
    TQuery& q = m.Query(how.table);
    // A row still being edited is posted before the cursor moves away from it. That happens even
    // when the search then fails.
    TFOVR98VCL::PostIfEditing(q);
    // Without a message head an empty query is an ordinary "not found". With one, control falls
    // through to the message, whose field texts are then empty.
    if (q.IsEmpty() && !how.head) return false;
    if (!q.IsEmpty()) {
        q.SetKey();
        q.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(r.Vazba());
        if (how.designation) {
            dx::tables::TField& f = q.FieldByName(QLatin1String(how.designation));
            try {
                if (how.compare == TCompare::Digits)
                    f.SetAsInteger(DigitsValue(r.Puvodni_oznaceni()));
                else
                    f.SetAsString(r.Puvodni_oznaceni());
            } catch (const std::exception&) {
                // A designation the column cannot hold matches no row; the
                // key stays the parent's.
            }
        }
        // The ID is the last part of the key, so it separates rows that share parent and
        // designation.
        if (how.withId) q.FieldByName(QStringLiteral("ID")).SetAsInteger(r.RId());
        q.GotoNearest();
        if (Matches(q, how, r)) return true;
        if (!how.head) return false;
        // The wanted row can sort just before the key. A stand group stored as "1" and looked for
        // as "1 " is equal once trimmed, yet it lies before the key, so only a step back reaches
        // it. The limit of 101 steps keeps a miss in a large table cheap.
        for (int step = 0; step < 101 && !q.Bof(); ++step) {
            q.Prior();
            if (q.Bof()) break;
            if (Matches(q, how, r)) return true;
        }
        // Checks the row the walk stopped on once more before the search is given up.
        if (Matches(q, how, r)) return true;
    }
    QString text = QString::fromUtf8(how.head);
    try {
        if (how.longMessage)
            text += FieldText(q, "VAZBA") + QLatin1Char('=') + QString::number(r.Vazba()) + QLatin1Char('*')
                + FieldText(q, how.designation) + QLatin1Char('=') + r.Puvodni_oznaceni() + QLatin1Char('*')
                + FieldText(q, "ID") + QLatin1Char('=') + QString::number(r.RId());
        else
            text += FieldText(q, "VAZBA") + QLatin1Char('=') + QString::number(r.Vazba()) + QLatin1Char('*')
                + r.CeleOznaceni() + QLatin1Char('*') + FieldText(q, "ID") + QLatin1Char('=')
                + QString::number(r.RId());
    } catch (const std::exception&) {
        // Reading the row for the message can itself fail, for instance on a column the query
        // lacks. This text is built from the record alone, so the user is still told and false is
        // still returned.
        text = U("opravdu se nepovedlo se nastavit poškození vazba =") + QString::number(r.Vazba())
            + QLatin1Char('*') + r.CeleOznaceni() + QLatin1Char('*') + QStringLiteral("ID =")
            + QString::number(r.RId());
    }
    dx::ui::ui().message(text, dx::ui::MessageKind::Warning);
    return false;
}

// ---- Appending -----------------------------------------------------------------

void Append(TFOVR98VCL& m, TLiteTable table)
{
    // A parent of Count means the table names no parent level, and the unit header takes its
    // place.
    const TLiteTableInfo& info = LiteTableInfo(table);
    // The compartments hang under the unit header row.
    TQuery& parent = m.Query(info.parent == TLiteTable::Count ? TLiteTable::LHC : info.parent);
    // The parent is posted first, so the new row does not hang under a parent row that is still
    // pending.
    TFOVR98VCL::PostIfEditing(parent);
    if (parent.IsEmpty() || parent.FieldByName(QStringLiteral("ID")).IsNull())
        throw Exception(
            U("Nelze přidat řádek do tabulky %1: chybí nadřízený řádek.").arg(QLatin1String(info.tableName)));
    // Read before q.Append(), while the parent's current row is known to exist and to have an ID.
    const QVariant parentId = parent.FieldByName(QStringLiteral("ID")).Value();
    TQuery& q = m.Query(table);
    TFOVR98VCL::PostIfEditing(q);
    q.Append();
    try {
        if (table == TLiteTable::Odd) q.FieldByName(QStringLiteral("ODD")).SetAsInteger(0);
        q.FieldByName(QStringLiteral("VAZBA")).SetValue(parentId);
        // Runs while the query is inserting, so IDPridejVCL writes straight into the new row and
        // does not switch to edit mode. Tables without a counter name skip this and get no ID
        // here.
        if (info.counterName) IDPridejVCL(m, q, QLatin1String(info.counterName));
        q.Post();
    } catch (...) {
        // The state is tested because the failure may come after the row has left insert mode,
        // when there is nothing to cancel. The error goes on to the caller either way.
        if (q.State() == TDataSetState::dsInsert) q.Cancel();
        throw;
    }
    // The row already exists at this point; edit mode only lets the caller fill the remaining
    // columns. Cancelling now would drop those edits but not the row.
    q.Edit();
}

// Deletes every row the query shows, last first.
void EmptyRows(TDataSet& q) { TFOVR98VCL::DeleteAllRowsOfQuery(q); }

// Deletes one row and does not look below it, so callers must have removed the child rows first.
// An empty query is left alone.
void DeleteCurrent(TQuery& q)
{
    TFOVR98VCL::PostIfEditing(q);
    if (!q.IsEmpty()) q.Delete();
}

// For each row of the level's query, last first: deleteBelow, which deletes
// the row itself too.
void DeleteEachFromLast(TFOVR98VCL& m, TLiteTable table, void (*deleteRow)(TFOVR98VCL&))
{
    // Each pass makes the last row current, which turns the child queries to that row's children,
    // and then lets deleteRow remove both.
    TQuery& q = m.Query(table);
    TFOVR98VCL::PostIfEditing(q);
    while (!m.Query(table).IsEmpty()) {
        // With 3 rows before the call, 2 afterwards means progress. If 3 are still there, the row
        // refused to go and the loop would repeat for ever, so it throws.
        const int before = q.RecordCount();
        q.Last();
        deleteRow(m);
        if (m.Query(table).RecordCount() >= before)  // nothing was deleted: no endless loop
            throw Exception(U("Řádek tabulky %1 se nepodařilo smazat.")
                                .arg(QLatin1String(LiteTableInfo(table).tableName)));
    }
}

}  // namespace

// ---- Locating ------------------------------------------------------------------

bool nastavOddeleniObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    // The nullptr head makes a miss silent and skips the walk back. SmazOddeleniDleObjektuVCL
    // relies on this and simply returns false.
    return Locate(m, r, {TLiteTable::Odd, "ODD", TCompare::Exact, true, nullptr, false});
}
bool nastavDilecObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(
        m, r, {TLiteTable::DL, "DIL", TCompare::Exact, true, "nepovedlo se nastavit dilec ", false});
}
bool nastavPorostObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(
        m, r, {TLiteTable::POROST, "POR", TCompare::Exact, true, "nepovedlo se nastavit porost ", false});
}
bool nastavSkupinuObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    // The long message shows the designation stored in the row beside the one looked for, which
    // exposes differences in blanks.
    return Locate(
        m, r, {TLiteTable::SK, "PSK", TCompare::Trimmed, true, "nepovedlo se nastavit skupinu", true});
}
bool nastavEtazObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(
        m, r, {TLiteTable::ETAZ, "ETAZ", TCompare::Trimmed, true, "nepovedlo se nastavit etáž", true});
}
bool nastavDrevinuObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    // With no designation column the key is just VAZBA and ID, and the same two decide the match.
    return Locate(
        m, r, {TLiteTable::DR, nullptr, TCompare::None, true, "nepovedlo se nastavit drevinu", false});
}
bool nastavZalesneniObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(m, r,
        {TLiteTable::Zalesneni, nullptr, TCompare::None, true, "nepovedlo se nastavit drevinu zalesneni ",
            false});
}
bool nastavKategorieObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(m, r,
        {TLiteTable::Prekryv, nullptr, TCompare::None, true, "nepovedlo se nastavit kategorii ", false});
}
bool nastavZvlStObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    // The raw query is tested first, so a closed plan or an inactive query ends here without a
    // message and before Locate asks for the query.
    if (!m.PlanOpen() || !m.RawQuery(TLiteTable::ZvlSt).Active()) return false;
    return Locate(
        m, r, {TLiteTable::ZvlSt, nullptr, TCompare::None, true, "nepovedlo se nastavit zvl.statut ", false});
}
bool nastavBezlesiObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(
        m, r, {TLiteTable::BZL, "BZL", TCompare::Digits, true, "nepovedlo se nastavit bezlesí ", false});
}
bool nastavJinyPozemekObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(
        m, r, {TLiteTable::JINE, "JP", TCompare::Digits, true, "nepovedlo se nastavit jiný pozemek ", false});
}
bool nastavOstatniObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    return Locate(
        m, r, {TLiteTable::OST, "OST", TCompare::Digits, true, "nepovedlo se nastavit ostatní poz ", false});
}
bool nastavPoskozeniObjVCL(TFOVR98VCL& m, TLesniPrvek& r)
{
    // The ID takes no part here: rows are told apart by parent and by the digits of the kind. Two
    // damage rows of the same kind under one species would look alike, and the first one reached
    // is taken.
    return Locate(m, r,
        {TLiteTable::Poskoz, "DRUH_POSKOZENI", TCompare::Digits, false, "nepovedlo se nastavit poškození ",
            false});
}

// ---- Appending -----------------------------------------------------------------

void PridejRadekOddVCL(TFOVR98VCL& m) { Append(m, TLiteTable::Odd); }
void PridejRadekDilVCL(TFOVR98VCL& m) { Append(m, TLiteTable::DL); }
void PridejRadekPorVCL(TFOVR98VCL& m) { Append(m, TLiteTable::POROST); }
void PridejRadekPSVCL(TFOVR98VCL& m) { Append(m, TLiteTable::SK); }
void PridejRadekEtazVCL(TFOVR98VCL& m) { Append(m, TLiteTable::ETAZ); }
void PridejRadekDrevVCL(TFOVR98VCL& m) { Append(m, TLiteTable::DR); }
void PridejRadekPoskVCL(TFOVR98VCL& m) { Append(m, TLiteTable::Poskoz); }
void PridejRadekZalesneniVCL(TFOVR98VCL& m) { Append(m, TLiteTable::Zalesneni); }
void PridejRadekBezlesiVCL(TFOVR98VCL& m) { Append(m, TLiteTable::BZL); }
void PridejRadekJinyPozemekVCL(TFOVR98VCL& m) { Append(m, TLiteTable::JINE); }
void PridejRadekOstatniVCL(TFOVR98VCL& m) { Append(m, TLiteTable::OST); }
void PridejRadekPrekryvVCL(TFOVR98VCL& m) { Append(m, TLiteTable::Prekryv); }
void PridejRadekZvlStVCL(TFOVR98VCL& m) { Append(m, TLiteTable::ZvlSt); }

namespace {

// Advances the counter by count (its row made when missing) and answers
// the first of the IDs so taken; trace follows the steps for the message.
qint64 AdvanceCounter(TFOVR98VCL& m, const QString& counterName, qint64 count, QString& trace)
{
    TSqlConnection& c = m.PlanConnection();
    // Should the name occur twice, ordering by rowid picks the same row each time, so the IDs keep
    // coming from one sequence.
    const QString find = QStringLiteral(
        "select rowid from \"id\" where \"TABULKA\" = ? collate nocase order by rowid limit 1");
    QVariant rowid = c.ExecSQLScalar(find, {counterName});
    if (rowid.isNull()) {
        trace += QStringLiteral(" novy");
        // The new row starts at 0, so the first ID issued is 1. It is then looked up with the same
        // statement to learn its rowid.
        c.ExecSQL(QStringLiteral("insert into \"id\" (\"TABULKA\", \"ID\") values (?, 0)"), {counterName});
        rowid = c.ExecSQLScalar(find, {counterName});
    }
    // The value is read as text and its spaces are removed, so a counter stored as text still
    // converts. An empty or NULL value counts as 0.
    const QString last = RemoveSpaces(
        c.ExecSQLScalar(QStringLiteral("select \"ID\" from \"id\" where rowid = ?"), {rowid}).toString());
    bool ok = true;
    const qint64 n = last.isEmpty() ? 0 : last.toLongLong(&ok);
    // Stopping here matters: going on with 0 would issue IDs that existing rows may already hold.
    if (!ok) throw Exception(U("počítadlo má hodnotu \"%1\"").arg(last));
    trace += QStringLiteral(" id=") + QString::number(n + 1);
    // The table stores the last ID issued. With 41 stored and a count of 3, it becomes 44 and 42
    // is returned, so the caller owns 42 to 44. Anything but exactly one changed row counts as
    // failure, and no ID is given out.
    if (c.ExecSQL(QStringLiteral("update \"id\" set \"ID\" = ? where rowid = ?"), {n + count, rowid}) != 1)
        throw Exception(U("počítadlo se nepodařilo zvýšit"));
    return n + 1;
}

}  // namespace

// Takes one ID through AdvanceCounter, refreshes the visible counter table and writes the ID into
// the target. The trace text grows with each step, so the message shows how far it got: "id="
// appears once the number is known, "b" once the counter is advanced and shown.
int IDPridejVCL(TFOVR98VCL& m, TDataSet& target, const QString& counterName)
{
    QString trace = QStringLiteral("a ") + counterName;
    try {
        const qint64 id = AdvanceCounter(m, counterName, 1, trace);
        // The counter query shows the table as it now is.
        dx::tables::TDetailQuery& counters = m.RawQuery(TLiteTable::ID);
        if (counters.Active()) {
            // Reopening loses the position, so the bookmark brings the counter query back to the
            // row it stood on.
            const auto bookmark = counters.GetBookmark();
            counters.Reopen();
            counters.GotoBookmark(bookmark);
        }
        trace += QStringLiteral(" b");
        // A field can be set only in insert or edit mode. A target that is already in one of them
        // stays as it is, so a row being inserted remains an insert.
        if (target.State() != TDataSetState::dsInsert && target.State() != TDataSetState::dsEdit)
            target.Edit();
        target.FieldByName(QStringLiteral("ID")).SetAsLargeInt(id);
        return int(id);
    } catch (const std::exception& e) {
        throw Exception(
            QStringLiteral("Chyba v IDPridejVCL ") + trace + QStringLiteral(": ") + ExceptionText(e));
    }
}

qint64 IDBlokVCL(TFOVR98VCL& m, const QString& counterName, qint64 count)
{
    QString trace = QStringLiteral("a ") + counterName;
    try {
        // No row is touched here; the caller hands the numbers out itself, from first to first +
        // count - 1.
        const qint64 first = AdvanceCounter(m, counterName, count, trace);
        // The counter query reads the table again when next asked for it.
        m.RawQuery(TLiteTable::ID).Invalidate();
        return first;
    } catch (const std::exception& e) {
        throw Exception(
            QStringLiteral("Chyba v IDPridejVCL ") + trace + QStringLiteral(": ") + ExceptionText(e));
    }
}

void PrevezmiIdAVazbuVCL(TLesniPrvek& record, TDataSet& query)
{
    try {
        if (query.IsEmpty()) return;
        // Both columns are read before either is stored. If the second is missing, the record
        // keeps its old pair and does not end up with a mixed one.
        const int id = query.FieldByName(QStringLiteral("Id")).AsInteger();
        const int vazba = query.FieldByName(QStringLiteral("Vazba")).AsInteger();
        record.SetRId(id);
        record.SetVazba(vazba);
    } catch (const std::exception&) {
        // A query without these columns leaves the record as it was.
    }
}

// ---- Deleting ------------------------------------------------------------------

void SmazPoskozVCL(TFOVR98VCL& m) { EmptyRows(m.Query(TLiteTable::Poskoz)); }
void SmazZalesneniVCL(TFOVR98VCL& m) { EmptyRows(m.Query(TLiteTable::Zalesneni)); }
void SmazjednoZalesneniVCL(TFOVR98VCL& m) { DeleteCurrent(m.Query(TLiteTable::Zalesneni)); }
void SmazJednoPoskozeniVCL(TFOVR98VCL& m) { DeleteCurrent(m.Query(TLiteTable::Poskoz)); }

void SmazDrevinyVCL(TFOVR98VCL& m)
{
    // Damage rows are visible only for the current species, so each species is visited to clear
    // its damage before the species rows themselves go.
    TQuery& dr = m.Query(TLiteTable::DR);
    TFOVR98VCL::PostIfEditing(dr);
    for (dr.First(); !m.Query(TLiteTable::DR).Eof(); dr.Next()) SmazPoskozVCL(m);
    EmptyRows(m.Query(TLiteTable::DR));
}

// Searches by ID from the first row. The two unnamed parameters only keep the signature. When
// nothing matches, the cursor has been moved to the end of the species rows.
bool SmazDrevinaVCL(TFOVR98VCL& m, qint64 speciesId, int, int)
{
    TQuery& dr = m.Query(TLiteTable::DR);
    TFOVR98VCL::PostIfEditing(dr);
    for (dr.First(); !dr.Eof(); dr.Next()) {
        const dx::tables::TField& id = dr.FieldByName(QStringLiteral("ID"));
        if (id.IsNull() || id.AsLargeInt() != speciesId) continue;
        // Damage goes first, while the species row that selects it is still current.
        SmazPoskozVCL(m);
        DeleteCurrent(m.Query(TLiteTable::DR));
        return true;
    }
    return false;
}

void SmazETAZVCL(TFOVR98VCL& m)
{
    // Without a storey row there is nothing below to clear, so the child queries are not touched.
    if (m.Query(TLiteTable::ETAZ).IsEmpty()) return;
    SmazZalesneniVCL(m);
    SmazDrevinyVCL(m);
    DeleteCurrent(m.Query(TLiteTable::ETAZ));
}

void SmazSkupinuVCL(TFOVR98VCL& m)
{
    // Storeys are removed whole, one after another, before the row they hang under.
    DeleteEachFromLast(m, TLiteTable::ETAZ, SmazETAZVCL);
    DeleteCurrent(m.Query(TLiteTable::SK));
}

void SmazPorostVCL(TFOVR98VCL& m)
{
    // Stand groups have levels of their own below them and need the row by row descent. The tables
    // that follow are emptied directly, and the stand goes last because its being current is what
    // selects them.
    DeleteEachFromLast(m, TLiteTable::SK, SmazSkupinuVCL);
    // Everything else that hangs under the stand goes with it, stand groups
    // or not, so that no row is left pointing at a stand that is gone.
    EmptyRows(m.Query(TLiteTable::JINE));
    EmptyRows(m.Query(TLiteTable::OST));
    EmptyRows(m.Query(TLiteTable::BZL));
    EmptyRows(m.Query(TLiteTable::Prekryv));
    EmptyRows(m.Query(TLiteTable::ZvlSt));
    DeleteCurrent(m.Query(TLiteTable::POROST));
}

void SmazDilecVCL(TFOVR98VCL& m)
{
    DeleteEachFromLast(m, TLiteTable::POROST, SmazPorostVCL);
    DeleteCurrent(m.Query(TLiteTable::DL));
}

void SmazOddeleniVCL(TFOVR98VCL& m)
{
    // Starts the full descent: each level empties the level below before deleting its own current
    // row.
    DeleteEachFromLast(m, TLiteTable::DL, SmazDilecVCL);
    DeleteCurrent(m.Query(TLiteTable::Odd));
}

bool SmazOddeleniDleObjektuVCL(TFOVR98VCL& m, TLesniPrvek& compartment)
{
    // The deletion works on whatever compartment is current, so it must not run unless the
    // locating succeeded.
    if (!nastavOddeleniObjVCL(m, compartment)) return false;
    SmazOddeleniVCL(m);
    return true;
}

// ---- The row sink of the compartment saver ----------------------------------------

namespace {

// Maps a record's level to its table. A level that has none, such as Header, ends in the
// exception, so callers must filter it out beforehand or accept the throw.
TLiteTable TableOfLevel(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        return TLiteTable::Odd;
    case TPlanLevel::Dilec:
        return TLiteTable::DL;
    case TPlanLevel::Porost:
        return TLiteTable::POROST;
    case TPlanLevel::Prekryv:
        return TLiteTable::Prekryv;
    case TPlanLevel::ZvlSt:
        return TLiteTable::ZvlSt;
    case TPlanLevel::Bezlesi:
        return TLiteTable::BZL;
    case TPlanLevel::JinyPozemek:
        return TLiteTable::JINE;
    case TPlanLevel::Ostatni:
        return TLiteTable::OST;
    case TPlanLevel::Skupina:
        return TLiteTable::SK;
    case TPlanLevel::Etaz:
        return TLiteTable::ETAZ;
    case TPlanLevel::Zalesneni:
        return TLiteTable::Zalesneni;
    case TPlanLevel::Drevina:
        return TLiteTable::DR;
    case TPlanLevel::Poskozeni:
        return TLiteTable::Poskoz;
    default:
        break;
    }
    throw Exception(U("Záznam nemá tabulku v databázi SQLite."));
}

// A missing column and a NULL both become -1, the value that stands for "no row ID".
qint32 IntegerOrMinus1(TDataSet& q, const QString& column)
{
    dx::tables::TField* f = q.FindField(column);
    return f && !f->IsNull() ? qint32(f->AsInteger()) : -1;
}

}  // namespace

void TLiteRowSink::Begin(TOddeleni&) { m_m.PlanConnection().StartTransaction(); }

void TLiteRowSink::Commit() { m_m.PlanConnection().Commit(); }

// Runs on the error path and may not throw, so each stage catches its own exceptions. A failed
// rollback is shown to the user as a warning.
void TLiteRowSink::Rollback() noexcept
{
    try {
        TSqlConnection& c = m_m.PlanConnection();
        // Tested first, so a call made when no transaction is open does nothing to the connection.
        if (c.InTransaction()) c.Rollback();
    } catch (const std::exception& e) {
        dx::ui::ui().message(
            U("Vrácení změn se nezdařilo: ") + QString::fromUtf8(e.what()), dx::ui::MessageKind::Warning);
    }
    for (int t = 0; t < int(TLiteTable::Count); ++t) {
        // The try stands inside the loop, so one query that fails does not keep the others from
        // being cancelled.
        try {
            TDataSet& q = m_m.RawQuery(TLiteTable(t));
            if (q.State() == TDataSetState::dsEdit || q.State() == TDataSetState::dsInsert) q.Cancel();
        } catch (const std::exception&) {
            // The queries are read again after a failed save.
        }
    }
}

// Picks the function by level. It moves the shared cursor, so the records above this one must have
// been located already. A level without a table answers false.
bool TLiteRowSink::Locate(TLesniPrvek& r)
{
    switch (PlanLevelOf(r)) {
    case TPlanLevel::Oddeleni:
        return nastavOddeleniObjVCL(m_m, r);
    case TPlanLevel::Dilec:
        return nastavDilecObjVCL(m_m, r);
    case TPlanLevel::Porost:
        return nastavPorostObjVCL(m_m, r);
    case TPlanLevel::Prekryv:
        return nastavKategorieObjVCL(m_m, r);
    case TPlanLevel::ZvlSt:
        return nastavZvlStObjVCL(m_m, r);
    case TPlanLevel::Bezlesi:
        return nastavBezlesiObjVCL(m_m, r);
    case TPlanLevel::JinyPozemek:
        return nastavJinyPozemekObjVCL(m_m, r);
    case TPlanLevel::Ostatni:
        return nastavOstatniObjVCL(m_m, r);
    case TPlanLevel::Skupina:
        return nastavSkupinuObjVCL(m_m, r);
    case TPlanLevel::Etaz:
        return nastavEtazObjVCL(m_m, r);
    case TPlanLevel::Zalesneni:
        return nastavZalesneniObjVCL(m_m, r);
    case TPlanLevel::Drevina:
        return nastavDrevinuObjVCL(m_m, r);
    case TPlanLevel::Poskozeni:
        return nastavPoskozeniObjVCL(m_m, r);
    default:
        return false;
    }
}

void TLiteRowSink::Write(TLesniPrvek& r)
{
    // The schema is checked once per sink, at the first Write or Insert, whichever comes first.
    // The flag is set only after the check passes, so a failed check is repeated next time.
    if (!m_schemaChecked) {
        m_m.RowInserter().CheckSchema();
        m_schemaChecked = true;
    }
    // The cells that differ from the row as read, one statement or none.
    m_m.RowInserter().Update(r, m_barvy);
}

// Reserves IDs for the whole save in one counter update per table. With 3 new rows and a counter
// at 41, next becomes 42 and end 45. Calling it again replaces the block, and IDs left in the old
// one are not issued again.
void TLiteRowSink::Expect(const TPlanNewRows& counts)
{
    for (size_t level = 0; level < counts.size(); ++level) {
        // Header is skipped because TableOfLevel would throw for it.
        if (counts[level] <= 0 || TPlanLevel(level) == TPlanLevel::Header) continue;
        const TLiteTable table = TableOfLevel(TPlanLevel(level));
        const char* counter = LiteTableInfo(table).counterName;
        if (!counter) continue;
        TIdBlock& block = m_ids[size_t(table)];
        block.next = IDBlokVCL(m_m, QLatin1String(counter), counts[level]);
        block.end = block.next + counts[level];
    }
}

TPlanRowIdentity TLiteRowSink::Insert(TLesniPrvek& r, TLesniPrvek* parent)
{
    const TPlanLevel level = PlanLevelOf(r);
    const TLiteTable table = TableOfLevel(level);
    const TLiteTableInfo& info = LiteTableInfo(table);
    if (!m_schemaChecked) {
        m_m.RowInserter().CheckSchema();
        m_schemaChecked = true;
    }
    // The parent row's ID: the parent record's, for a compartment the unit
    // header row's.
    qint64 vazba = -1;
    if (parent) {
        // Parents must be inserted before their children: the child's VAZBA is whatever row ID the
        // parent record holds at this moment.
        vazba = parent->RId();
    } else {
        TQuery& header = m_m.Query(TLiteTable::LHC);
        TFOVR98VCL::PostIfEditing(header);
        if (header.IsEmpty() || header.FieldByName(QStringLiteral("ID")).IsNull())
            throw Exception(U("Nelze přidat řádek do tabulky %1: chybí nadřízený řádek.")
                                .arg(QLatin1String(info.tableName)));
        vazba = header.FieldByName(QStringLiteral("ID")).AsLargeInt();
    }
    // Stays -1 for a table without a counter.
    qint64 id = -1;
    if (info.counterName) {
        TIdBlock& block = m_ids[size_t(table)];
        // Beyond the block the save expected: one more ID at a time.
        id = block.next < block.end ? block.next++ : IDBlokVCL(m_m, QLatin1String(info.counterName), 1);
    }
    const TPlanRowIdentity row {qint32(id), qint32(vazba)};
    PlanTakeIdentity(r, row, parent);
    m_m.RowInserter().Insert(r, m_barvy, id, vazba);
    return row;
}

// Appends through the query and not by statement, under the parent row that is current. The row is
// left in edit mode, and its identity is read back from there.
TPlanRowIdentity TLiteRowSink::Append(TLesniPrvek& r)
{
    const TLiteTable table = TableOfLevel(PlanLevelOf(r));
    m_m.RowInserter().WroteUnlisted();
    ::Append(m_m, table);
    TDataSet& q = m_m.RawQuery(table);
    return {IntegerOrMinus1(q, QStringLiteral("ID")), IntegerOrMinus1(q, QStringLiteral("VAZBA"))};
}

// The record only tells the level; what gets deleted is the current row of that level's query. The
// caller must have located the record first.
void TLiteRowSink::Delete(TLesniPrvek& r)
{
    m_m.RowInserter().WroteUnlisted();
    const TPlanLevel level = PlanLevelOf(r);
    switch (level) {
    case TPlanLevel::Oddeleni:
        SmazOddeleniVCL(m_m);
        return;
    case TPlanLevel::Dilec:
        SmazDilecVCL(m_m);
        return;
    case TPlanLevel::Porost:
        SmazPorostVCL(m_m);
        return;
    case TPlanLevel::Skupina:
        SmazSkupinuVCL(m_m);
        return;
    case TPlanLevel::Etaz:
        SmazETAZVCL(m_m);
        return;
    case TPlanLevel::Drevina:
        SmazPoskozVCL(m_m);
        DeleteCurrent(m_m.Query(TLiteTable::DR));
        return;
    default:
        // For these levels only the single current row goes. A level without a table throws in
        // TableOfLevel.
        DeleteCurrent(m_m.Query(TableOfLevel(level)));
        return;
    }
}

// ---- Finding a compartment -------------------------------------------------------

QString CompartmentByNumberSql()
{
    return QStringLiteral("select rowid from \"Oddeleni\" where \"VAZBA\" = ? and \"ODD\" = ?");
}

// Lets a statement find candidate rowids, then moves the open compartment query to them. On true
// it stands on the chosen row; on false it is back where it was.
bool nastavOddeleni_dleCislaVCL(TFOVR98VCL& m, const QString& number)
{
    TQuery& lhc = m.Query(TLiteTable::LHC);
    TQuery& odd = m.Query(TLiteTable::Odd);
    // Posted first, so the statement below also sees a number that was still being edited.
    TFOVR98VCL::PostIfEditing(odd);
    if (lhc.IsEmpty() || odd.IsEmpty()) return false;
    const QVariant unitId = lhc.FieldByName(QStringLiteral("ID")).Value();
    const QString wanted = RemoveSpaces(number);
    bool isInteger = false;
    const qint64 value = wanted.toLongLong(&isInteger);
    // A plain integer goes through the index on (VAZBA, ODD); any other text
    // (leading zeros, letters) can only equal an ODD stored as text, which
    // the unit's compartment rows alone are searched for.
    const bool plain = isInteger && QString::number(value) == wanted;
    const QString sql = plain
        ? CompartmentByNumberSql()
        : QStringLiteral(
            "select rowid from \"Oddeleni\" where \"VAZBA\" = ? and replace(\"ODD\", ' ', '') = ?");
    TQuery candidates(&m.PlanConnection());
    candidates.SetSQL(sql);
    // The number is bound as an integer for the plain statement and as text for the other, to suit
    // the kind of comparison each one makes.
    candidates.SetParams({unitId, plain ? QVariant(value) : QVariant(wanted)});
    candidates.Open();
    // Of several matching rows the first in the compartments' order counts.
    int bestRecNo = 0;
    TDataSet::TBookmark best = 0;
    const TDataSet::TBookmark start = odd.GetBookmark();
    for (candidates.First(); !candidates.Eof(); candidates.Next()) {
        const TDataSet::TBookmark row = candidates.Fields(0).Value().toLongLong();
        // The rowid serves as the query's bookmark. A candidate that the compartment query does
        // not show cannot be made current and is passed over.
        if (!odd.GotoBookmark(row)) continue;
        // Compares again by text without blanks, the one rule that holds for both statements.
        if (RemoveSpaces(odd.FieldByName(QStringLiteral("ODD")).AsString()) != wanted) continue;
        // The statement has no order of its own, so the position in the compartment query decides.
        // Of rowid 9 at position 4 and rowid 15 at position 2, rowid 15 wins. A best of 0 means
        // none found yet.
        if (best == 0 || odd.RecNo() < bestRecNo) {
            best = row;
            bestRecNo = odd.RecNo();
        }
    }
    if (best && odd.GotoBookmark(best)) return true;
    odd.GotoBookmark(start);
    return false;
}

// ---- Wiping ---------------------------------------------------------------------

namespace {

// The "to all" answers count as their simple forms, since there is one question. A value outside
// the cases ends as Declined, so nothing is wiped without a clear yes.
TWipeResult Ask(const QString& file, const QString& line2, const QString& line3)
{
    const QString text
        = file + QLatin1Char('\n') + line2 + (line3.isEmpty() ? QString() : QLatin1Char('\n') + line3);
    switch (dx::ui::ui().askFourButton(text, true, U("Dotaz na úplné vymazání zdroje"))) {
    case dx::ui::Answer::Yes:
    case dx::ui::Answer::YesToAll:
        return TWipeResult::Wiped;
    case dx::ui::Answer::No:
    case dx::ui::Answer::NoToAll:
        return TWipeResult::Declined;
    case dx::ui::Answer::Cancel:
        return TWipeResult::Quit;
    }
    return TWipeResult::Declined;
}

// The plan tables emptied by a wipe (the unit header stays).
constexpr const char* kPlanWipe[] = {"ps", "etaz", "drevina", "zalesneni", "poskoz", "oddeleni", "dilec",
    "porost", "prekryv", "zvlst", "bezlesi", "jine_poz", "ost_poz"};
// The settings tables of PHS.s3db, in the order they are emptied.
constexpr const char* kPhsWipe[] = {"MelDRVyhl", "Majetky", "PorNPR", "PorPO", "porPR", "PorPP", "PorSCHU",
    "PorZvl", "probir", "ZvlStPor", "HospSoubPHS", "LesTypPHS", "orgur1", "DrKtgPHS", "SpecPodHSPHS",
    "KategPor", "Tab_HS", "OLH", "orgur2", "orgur3", "porCHKO", "porEVL", "porKTG", "porNP", "porNPP"};

// A table name cannot be a bound parameter, so it is put into the text. Callers pass only the
// fixed names listed in this file.
QString DeleteFrom(const char* table)
{
    return QStringLiteral("delete from \"") + QLatin1String(table) + QLatin1Char('"');
}

// SQLite ignores letter case in table names, so the comparison does too.
bool HasTable(const TSqlConnection& c, const char* table)
{
    for (const QString& name : c.TableNames())
        if (name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

TWipeResult SmazVseVCL(TFOVR98VCL& m, bool ask)
{
    dx::tables::TDetailQuery& odd = m.RawQuery(TLiteTable::Odd);
    TFOVR98VCL::PostIfEditing(odd);
    // Read again so that the count in the question matches the table as it is now.
    odd.Reopen();
    odd.First();
    const int count = odd.RecordCount();
    // A single row with ODD 0 is what a freshly appended compartment looks like before it is
    // filled, so it is not worth a question.
    const bool onlyEmptyHeader = count == 1 && odd.FieldByName(QStringLiteral("ODD")).AsInteger() == 0;
    if (ask && count > 0 && !onlyEmptyHeader) {
        const TWipeResult answer = Ask(m.adresarLHPzparams(),
            U("Data obsahují ") + QString::number(count) + U(" různých oddělení."),
            U("Vymazat všechna data ze zdroje ?"));
        // Leaves before anything is closed, so a refusal keeps the plan open as it was.
        if (answer != TWipeResult::Wiped) return answer;
    }
    // The plan's files are closed before the mass deletion, and both ways out below open them
    // again.
    m.zavriSouboryLHP();
    TSqlConnection& c = m.PlanConnection();
    c.StartTransaction();
    try {
        for (const char* table : kPlanWipe) {
            m.FDQuerLHP().SetSQL(DeleteFrom(table));
            m.FDQuerLHP().ExecSQL();
        }
        // Counters restart low; a table whose counter stood above 1 issues 2
        // next, as it always has.
        TQuery counters(&c);
        counters.SetSQL(QStringLiteral("select * from \"id\""));
        counters.Open();
        for (counters.First(); !counters.Eof(); counters.Next()) {
            const QString text = RemoveSpaces(counters.FieldByName(QStringLiteral("ID")).AsString());
            // An empty counter counts as 0 and is not converted. A counter at 57 is set to 1 and
            // issues 2 next, one at 1 also issues 2, and one at 0 is left alone and issues 1.
            const double value = text.isEmpty() ? 0 : counters.FieldByName(QStringLiteral("ID")).AsFloat();
            if (value > 1) {
                counters.Edit();
                counters.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
                counters.Post();
            }
        }
        c.Commit();
    } catch (...) {
        // Undone before the files are opened again, so they show the plan as it stood before the
        // wipe. The error then goes on to the caller.
        c.Rollback();
        m.OtevriSouboryLHP();
        throw;
    }
    m.OtevriSouboryLHP();
    return TWipeResult::Wiped;
}

TWipeResult SmazVsePHSvcl(TFOVR98VCL& m, bool ask)
{
    const QString phsPath = m.cestaLitePHS();
    // Tested before the question, so the user is not asked about a database that is not there.
    if (!QFileInfo(phsPath).isFile())
        throw Exception(U("Databáze nastavení PHS \"%1\" neexistuje.").arg(phsPath));
    if (ask) {
        const TWipeResult answer = Ask(phsPath, U("Vymazat všechna nastavení PHS ?"), QString());
        if (answer != TWipeResult::Wiped) return answer;
    }
    // Works on a connection of its own, so the module's open settings queries do not notice the
    // change and are refreshed at the end.
    TSqlConnection phs(phsPath);
    phs.Open();
    for (const char* table : kPhsWipe)
        if (HasTable(phs, table)) phs.ExecSQL(DeleteFrom(table));
    const QString categories = m.cestaLiteKategPor();
    // When both paths name the same file, KategPor was already emptied by the loop above.
    if (categories != phsPath) {
        TSqlConnection kategPor(categories);
        kategPor.Open();
        if (HasTable(kategPor, "KategPor")) kategPor.ExecSQL(DeleteFrom("KategPor"));
    }
    // The module's settings queries show the emptied tables.
    for (int slot = 0; slot < int(TFdSlot::Count); ++slot) {
        TQuery* q = m.CodeLists().Query(TFdSlot(slot));
        // A slot may have no query, or one that is closed or has no connection. Only open queries
        // on one of the two emptied databases are closed and opened again; the others keep their
        // position.
        if (q && q->Active() && q->Connection()
            && (q->Connection()->DatabaseName() == phsPath
                || q->Connection()->DatabaseName() == categories)) {
            q->Close();
            q->Open();
        }
    }
    return TWipeResult::Wiped;
}
