// The maintenance of whole units in the server plan database: copy,
// renumber, delete, empty every table, the local table of species rows and
// the listing of stand-group texts with an apostrophe. Each change runs in
// one transaction: all of it or nothing.
#include "forest/storage/plandb/plandbdialogs.h"
#include "forest/storage/serverplan/unitlist.h"
#include "forest/storage/serverplan/unittables.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

using dx::pg::EPgError;
using dx::pg::TPgConnection;
using dx::pg::TPgParams;
using dx::pg::TPgResult;
using dx::pg::TPgTransaction;

namespace dx::plandb {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The condition on a unit's rows: code $1 and ID $2 (after the values
// before them when first is not 1).
QString UnitCondition(int first = 1)
{
    // QString::arg fills the numbers behind the dollar signs: first = 3 gives "lhc_kod = $3 AND
    // lhc_kod_id = $4".
    return QStringLiteral("lhc_kod = $%1 AND lhc_kod_id = $%2").arg(first).arg(first + 1);
}

}  // namespace

// Asks until the user names a unit that lhc does not hold yet (true) or cancels the dialog
// (false). code and id go in as the proposal and come out as the choice; a refused pair is what
// the next round offers.
bool TServerPlanDatabase::AskNewUnit(TPgConnection& db, const QString& refusal, QString& code, QString& id)
{
    for (;;) {
        if (!planDbDialogs().VybLHCID(code, id)) return false;
        // count(*) yields one row even when nothing matches, so the result of Next needs no check.
        TPgResult count
            = db.Exec(QStringLiteral("SELECT count(*) FROM lhc WHERE ") + UnitCondition(), {code, id});
        count.Next();
        if (count.Int(0) == 0) return true;
        dx::ui::ui().message(refusal.arg(code, id), dx::ui::MessageKind::Warning);
    }
}

// Called from the catch blocks, where the TPgTransaction declared inside the try has already been
// destroyed. The server's message comes before the text of what was undone, in the log and in the
// window alike.
void TServerPlanDatabase::TellUndone(const QString& what, const EPgError& e)
{
    Log(e.Message());
    Log(what);
    dx::ui::ui().message(e.Message() + QLatin1Char('\n') + what, dx::ui::MessageKind::Error);
}

// Copies the current unit under a key the user picks. The work runs over m_nova, a connection of
// its own, so the list open on m_lhp need not end its reading, unlike in PrecislujLHC and ZrusLHC.
bool TServerPlanDatabase::ButCopyLHCClick()
{
    const std::optional<TUnitKey> unit = CurrentUnit();
    if (!unit) return false;
    m_nova.Close();
    if (!ConnectDatabaseNaAno(m_nova, QStringLiteral("LHP"), QStringLiteral("LHP"), m_iniFile)) return false;
    const QString oldCode = QString::number(unit->code);
    const QString oldId = QString::number(unit->id);
    QString code = oldCode, id = oldId;
    if (!AskNewUnit(m_nova,
            U("Nelze zkopírovat. LHC_KOD \"%1\", LHC_KOD_ID \"%2\" již existuje. Zadej znovu."), code, id))
        return false;
    // Cleared after the dialog, so cancelling leaves the previous log in place.
    m_log.clear();
    if (OnLogChanged) OnLogChanged();
    const TCopyTarget target {code, id, QString()};
    try {
        // The unit row and every table in one transaction: a row the server
        // refuses undoes the whole copy.
        TPgTransaction copy(m_nova);
        Report(U("Kopíruju řádek LHC"));
        TPgResult row
            = m_nova.Exec(QStringLiteral("SELECT * FROM lhc WHERE ") + UnitCondition(), {oldCode, oldId});
        // The list may be older than the database; a unit gone meanwhile takes the same way out as
        // a refused row.
        if (!row.Next()) throw EPgError(U("LHC_KOD %1, LHC_KOD_ID %2 v databázi není.").arg(oldCode, oldId));
        zkopirujRadekQuery(m_nova, TCopyMode::WholeUnit, &m_log, QStringLiteral("LHC"), target, row);
        for (const QString& table : CopyOrder()) {
            Report(U("Kopíruju tabulku ") + table);
            // For SKODY this is "SELECT * FROM skody WHERE lhc_kod = $1 AND lhc_kod_id = $2 ORDER
            // BY" and the table's key columns. The parameters name the old unit and the target the
            // new one.
            const TRowSource source {QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                                         .arg(table.toLower(), UnitCondition(),
                                             TableKey(table).join(QStringLiteral(", ")).toLower()),
                {oldCode, oldId}};
            Report(U("pred zkopirujCeleQuery tabulku ") + table);
            zkopirujCeleQuery(m_nova, table, TCopyMode::WholeUnit, &m_log, m_info, source, target);
            if (OnLogChanged) OnLogChanged();
        }
        Report(U("Zavíráni tabulky commit"));
        copy.Commit();
    } catch (const EPgError& e) {
        TellUndone(U("Kopírování LHC bylo odvoláno, nic nebylo zkopírováno."), e);
        return false;
    }
    Report(U("Hotovo - zkopírováno LHC"));
    // Waits for the commit because the list is read over m_lhp, a different connection, which does
    // not see the copy before that.
    nastavQuLHC(code.toLongLong(), id.toLongLong());
    return true;
}

bool TServerPlanDatabase::PrecislujLHC()
{
    const std::optional<TUnitKey> unit = CurrentUnit();
    if (!unit || !m_lhp.IsOpen()) return false;
    const QString oldCode = QString::number(unit->code);
    const QString oldId = QString::number(unit->id);
    QString code = oldCode, id = oldId;
    if (!AskNewUnit(m_lhp,
            U("Nelze přejmenovat. LHC_KOD \"%1\", LHC_KOD_ID \"%2\" již existuje. Zadej znovu."), code, id))
        return false;
    // The list reads over this same connection, so its reading ends before the change opens a
    // transaction there.
    EndReading();
    try {
        // Children are changed before their parents; the links are checked
        // at the commit. The rows below other land (PARC_PL_JP) follow their
        // other land's new key.
        TPgTransaction renumber(m_lhp);
        // Holds for the current transaction alone, so it must follow its start. It lets children
        // carry the new key for a while before their parent has it.
        m_lhp.Exec(QStringLiteral("SET CONSTRAINTS ALL DEFERRED"));
        for (const QString& table : UnitUpdateOrder()) {
            Report(U("Přečíslovávám LHC v tabulce ") + table);
            // The new key is $1 and $2, the old one $3 and $4: from 601000/1 to 610000/7 the bound
            // values are 610000, 7, 601000, 1.
            m_lhp.Exec(
                QStringLiteral("UPDATE %1 SET lhc_kod = $1, lhc_kod_id = $2 WHERE ").arg(table.toLower())
                    + UnitCondition(3),
                {code, id, oldCode, oldId});
        }
        Report(U("Zavíráni tabulky commit"));
        // Links put off until now are checked here, so a broken one raises from Commit, which
        // stays inside the try for that reason.
        renumber.Commit();
    } catch (const EPgError& e) {
        TellUndone(U("Přečíslování LHC bylo odvoláno, nic nebylo změněno."), e);
        return false;
    }
    Report(U("Nastavuju přečíslované LHC "));
    nastavQuLHC(code.toLongLong(), id.toLongLong());
    Report(U("Přečíslování LHC provedeno "));
    return true;
}

// Deletes the current unit after a question, then reads the list anew. Name and position are taken
// from the list before the deletion, since the progress texts and the new place in the list still
// need them.
bool TServerPlanDatabase::ZrusLHC()
{
    const std::optional<TUnitKey> unit = CurrentUnit();
    if (!unit || !m_lhp.IsOpen()) return false;
    const QString code = QString::number(unit->code);
    const QString id = QString::number(unit->id);
    const QString name = m_quLHC.FieldText(QStringLiteral("LHC_NAZ"));
    const dx::ui::Answer answer = dx::ui::ui().askFourButton(U("LHC_KOD:") + code + U(" ID:") + id
        + QStringLiteral("  ") + name + QLatin1Char('\n')
        + U("bude nenávratně smazán (bez možnosti rollbacku). Mám to opravdu učinit ?"));
    if (answer != dx::ui::Answer::Yes && answer != dx::ui::Answer::YesToAll) return false;
    const int position = m_quLHC.RecNo();
    EndReading();
    const QString label = code + QLatin1Char('*') + name;
    try {
        // The unit's rows of every table go together; the parcel rows of its
        // other land go with that land.
        TPgTransaction erase(m_lhp);
        for (const QString& table : UnitUpdateOrder()) {
            if (table == QLatin1String("LHC")) {
                Report(U("Mazání řádků LHC provedeno "));
                Report(U("Mažu řádek tabulky LHC"));
            } else {
                // The text for DREVINA carries the ID as well, "601000*name 1" against
                // "601000*name" for the other tables.
                const QString shown
                    = table == QLatin1String("DREVINA") ? label + QLatin1Char(' ') + id : label;
                Report(U("Mazání řádků LHC ") + shown + U(" v tabulce  ") + table + QLatin1Char(' '));
            }
            m_lhp.Exec(
                QStringLiteral("DELETE FROM %1 WHERE ").arg(table.toLower()) + UnitCondition(), {code, id});
        }
        Report(U("Zavíráni tabulky commit"));
        erase.Commit();
    } catch (const EPgError& e) {
        TellUndone(U("Mazání LHC bylo odvoláno, nic nebylo smazáno."), e);
        return false;
    }
    Report(U("obnovuji seznam lhc"));
    // The row that followed the deleted one, or the one before it when it
    // was the last.
    StartReading();
    m_quLHC.Close();
    m_quLHC.Open(m_lhp);
    // With units at 0, 1 and 2, deleting the one at 0 moves the next one to 0, where this lands. A
    // position below zero stands for no current row.
    if (position >= 0) m_quLHC.MoveTo(position);
    Report(U("LHC smazáno"));
    return true;
}

// Closes the tables, empties those of EmptyOrder for all units in one transaction under exclusive
// locks, and opens them again whether that succeeded or was undone.
bool TServerPlanDatabase::VyprazdniTabulky()
{
    // Decides about one progress text near the end, not about what is emptied.
    const bool linked = TU(QStringLiteral("POROST")).MasterSource() != nullptr;
    ZavriTabulky();
    Report(U("Zajišťění exkluzivního přístupu "));
    if (!ConnectDatabaseNaAno(m_lhp, QStringLiteral("LHP"), QStringLiteral("LHP"), m_iniFile)) {
        dx::ui::ui().message(U("Tabulky nebudou vyprázdněny."), dx::ui::MessageKind::Warning);
        return false;
    }
    bool emptied = false;
    try {
        TPgTransaction empty(m_lhp);
        // The tables are held for this transaction alone; when anyone else
        // uses them the emptying is refused at once rather than waiting.
        QStringList locked;
        for (const QString& t : EmptyOrder()) locked.append(t.toLower());
        locked.append(QStringLiteral("ps_v_ku"));
        // ACCESS EXCLUSIVE conflicts even with the lock of a plain SELECT, which lasts until the
        // reader's transaction ends. One statement names all the tables, so the deleting starts
        // with every lock held.
        m_lhp.Exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT")
                       .arg(locked.join(QStringLiteral(", "))));
        for (const QString& table : EmptyOrder()) {
            if (table != QLatin1String("MAJETEK")) Report(U("Probíhá vyprázdnění tabulky ") + table);
            m_lhp.Exec(QStringLiteral("DELETE FROM ") + table.toLower());
        }
        if (!linked) Report(U("Probíhá vyprázdnění tabulky LHP"));
        empty.Commit();
        emptied = true;
    } catch (const EPgError& e) {
        TellUndone(U("Vyprázdnění tabulek bylo odvoláno, nic nebylo smazáno."), e);
    }
    if (emptied) {
        Report(U("Rušení exkluzivního nastavení"));
        Report(U("Tabulky jsou prázdné"));
    }
    // Reached after a rollback too, which is why the outcome is carried in emptied rather than
    // returned from the try.
    OtevriTabulky();
    return emptied;
}

// Fills a local Paradox table with one row for each species of a storey, and one row without a
// species code for a storey that has none; returns the number of rows. Two sorted lists are
// merged: the storeys lead, the species follow.
int TServerPlanDatabase::TabulkaDrevinychRad1(dx::tables::TTable& table)
{
    using dx::tables::TFieldType;
    Report(U("V proceduře tabulkaDrevinychRad1"));
    NastavVazbyVTabulkachProLHC();
    Report(U("Tvořím tabulku TbKoIDC1"));
    table.Close();
    table.SetDatabaseName(dx::paths::writableRoot());
    table.SetTableName(QStringLiteral("TBKoIDC1.DB"));
    table.SetTableType(dx::tables::TTable::TTableType::ttParadox);
    table.SetExclusive(true);
    table.SetFieldDefs({{QStringLiteral("ODD"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("DIL"), TFieldType::ftString, 1, false},
        {QStringLiteral("POR"), TFieldType::ftString, 1, false},
        {QStringLiteral("PSK"), TFieldType::ftString, 20, false},
        {QStringLiteral("ETAZ"), TFieldType::ftString, 3, false},
        {QStringLiteral("DR_ZKR"), TFieldType::ftString, 3, false},
        {QStringLiteral("ID"), TFieldType::ftFloat, 0, false}});
    // ID is the running number of the row and makes the primary key unique. ODD_ID is not stored,
    // so two compartment records with the same ODD could otherwise give equal keys.
    table.CreateTable({dx::tables::TIndexDef {QStringLiteral("AAA"),
        QStringLiteral("ODD;DIL;POR;PSK;ETAZ;DR_ZKR;ID"), dx::tables::ixPrimary, QString()}});
    table.SetExclusive(false);
    table.Open();

    TServerRows& storeys = TU(QStringLiteral("ETAZ"));
    TServerRows& species = TU(QStringLiteral("DREVINA"));
    storeys.First();
    species.First();
    // Both walk the unit in the order of their keys, so the species of a
    // storey follow one another, in the order of the storeys.
    static const char* const storeyKey[] = {"ODD", "ODD_ID", "DIL", "POR", "PSK", "ETAZ"};
    // Tells whether the current species row belongs to the current storey, by all six key columns.
    // It is false once the species have run out, so the remaining storeys still get their rows.
    auto underStorey = [&] {
        if (species.Eof() || species.RecNo() < 0) return false;
        for (const char* f : storeyKey)
            if (species.FieldText(QLatin1String(f)) != storeys.FieldText(QLatin1String(f))) return false;
        return true;
    };
    int counter = 0;
    auto append = [&](const QString& speciesCode) {
        ++counter;
        Report(U("Do tbKonIDC ") + QString::number(counter));
        table.Append();
        table.FieldByName(QStringLiteral("ODD")).SetAsInteger(int(storeys.FieldInt(QStringLiteral("ODD"))));
        for (const char* f : {"DIL", "POR", "PSK", "ETAZ"})
            table.FieldByName(QLatin1String(f)).SetAsString(storeys.FieldText(QLatin1String(f)));
        if (!speciesCode.isEmpty()) table.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(speciesCode);
        table.FieldByName(QStringLiteral("ID")).SetAsFloat(counter);
        table.Post();
    };
    // A storey with BK and SM followed by a bare one gives rows 1 and 2 with codes and row 3
    // without; the result is 3. The merge relies on every species having its storey: a row
    // matching none would hold up those after it.
    while (!storeys.Eof() && storeys.RecNo() >= 0) {
        if (underStorey()) {
            while (underStorey()) {
                QString code = species.FieldText(QStringLiteral("DR_ZKR"));
                code.remove(QLatin1Char(' '));
                append(code);
                species.Next();
            }
        } else {
            append(QString());
        }
        storeys.Next();
    }
    return counter;
}

QStringList TServerPlanDatabase::VybCarka()
{
    m_log.clear();
    QStringList lines;
    if (!m_lhp.IsOpen()) return lines;
    // The range runs from 100000 up to but not including 1000100, so 1000099 is the last code
    // listed.
    const qint64 from = 1000 * 100, to = 10000 * 100 + 100;
    Report(QStringLiteral("LHC %1-%2").arg(from).arg(to));
    StartReading();
    // The apostrophe is bound as $3 and needs no quoting in the statement. strpos gives 0 when the
    // text has none.
    TPgResult rows = m_lhp.Exec(
        QStringLiteral("SELECT lhc_kod, lhc_kod_id, odd, dil, por, psk, psk_p, psk_text FROM porost_skup "
                       "WHERE lhc_kod_id = 0 AND lhc_kod >= $1 AND lhc_kod < $2 AND strpos(psk_text, $3) > 0 "
                       "ORDER BY lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk"),
        {from, to, QStringLiteral("'")});
    while (rows.Next()) {
        lines.append(QStringLiteral("or( LHC_KOD=%1 and ODD=%2 and DIL='%3' and POR='%4' and PSK='%5' )")
                         .arg(rows.Text(QStringLiteral("lhc_kod")), rows.Text(QStringLiteral("odd")),
                             rows.Text(QStringLiteral("dil")), rows.Text(QStringLiteral("por")),
                             rows.Text(QStringLiteral("psk"))));
    }
    // Replaces the log, so it ends up with these lines and nothing else.
    m_log = lines;
    if (OnLogChanged) OnLogChanged();
    return lines;
}

}  // namespace dx::plandb
