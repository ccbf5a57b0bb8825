/*
 * Moves code tables between the PHS database and the in-memory sets of a TCiselKavra. Reading goes
 * two ways: LoadRows copies columns into element properties of the same name, while the Fill...
 * functions handle tables such as OLH and orgur1. Writing empties each table it handles and
 * refills it from its set, with the whole run inside one savepoint, so a failure that escapes a
 * writer undoes the earlier tables too. The read side reports generic load errors in a message and
 * goes on; the write side throws to its caller.
 */
#include "forest/storage/phstables.h"

#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/tables/tables.h"

#include <QSet>

#include <functional>

using dx::tables::TDataSet;
using dx::tables::TQuery;
using dx::tables::TSqlConnection;

namespace {

// A query of the whole table on the PHS connection.
std::unique_ptr<TQuery> TableQuery(TSqlConnection& phs, const char* table)
{
    // The query is handed back unopened; nactiKvrZLite opens it when it finds it inactive.
    auto q = std::make_unique<TQuery>(&phs);
    q->SetSQL(QStringLiteral("select * from ") + QLatin1String(table));
    return q;
}

void LoadRows(TLesniMnozina* set, TSqlConnection& phs, const char* table)
{
    auto q = TableQuery(phs, table);
    nactiKvrZLite(set, *q, QLatin1String(table));
}

}  // namespace

// Copies the current row by matching column names to property names, so a column the element
// doesn't know is skipped. The trace shows how far the copy got: " a " goes in before a value is
// set and " b " after it. If columns are KOD and POPIS and setting POPIS throws, the message ends
// in "0 KOD a  b  1 POPIS a ", and the missing " b " points at POPIS.
bool nactiRadekZLiteKavru(TElement* element, TDataSet& query, const QString& queryName)
{
    QString trace = QStringLiteral("zz ");
    try {
        if (!element) throw std::runtime_error("no element");
        for (int i = 0; i < query.FieldCount(); ++i) {
            const dx::tables::TField& f = query.Fields(i);
            trace += QStringLiteral(" ") + QString::number(i) + QStringLiteral(" ") + f.FieldName();
            if (!element->HasPropertyByName(f.FieldName())) continue;
            trace += QStringLiteral(" a ");
            element->SetPropertyStringByName(f.FieldName(), f.AsString());
            trace += QStringLiteral(" b ");
        }
        return true;
    } catch (const std::exception&) {
        ShowMessageAfterBeeps(QStringLiteral("Nemohu načíst nactiRadekZLiteKavru tabulka:") + queryName
            + QStringLiteral(" + ") + trace);
        return false;
    }
}

// Adds one element per row, named by row position from "0" up. Exceptions end here as a message,
// so the caller can't tell a partial load from a full one; rows read before the failure stay in
// the set.
void nactiKvrZLite(TLesniMnozina* set, TDataSet& query, const QString& queryName)
{
    if (!set) return;
    try {
        if (!query.Active()) query.Open();
        int i = 0;
        for (query.First(); !query.Eof(); query.Next(), ++i) {
            set->SetNovyPrvek(QString::number(i));
            // The row reader has already shown its message, so loading stops here without a second
            // one.
            if (!nactiRadekZLiteKavru(set->AktualniPrvek(), query, queryName)) return;
        }
    } catch (const std::exception&) {
        ShowMessageAfterBeeps(QStringLiteral("problém nactiKvrZLite: ") + set->GetName());
    }
}

// An exception from reading OLH, TAB_HS, orgur1 or orgur2 through the Fill... calls passes to the
// caller and skips the steps after it, whereas orgur3 and Probir may fail without stopping
// anything.
void ReadPHSCiselnikyDB98VCL(TCiselKavra& kavra, TSqlConnection& phs)
{
    LoadRows(kavra.DrKtgPhsMN(), phs, "DrKtgPhs");
    LoadRows(kavra.LesTypPhsMN(), phs, "LesTypPhs");
    LoadRows(kavra.HospSoubPhsMN(), phs, "HospSoubPHS");
    LoadRows(kavra.cisHsMN(), phs, "TAB_HS");
    LoadRows(kavra.SpecPodHSPhsMN(), phs, "SpecPodHsPHS");

    {
        auto q = TableQuery(phs, "OLH");
        FillOLHFromTable(*q, kavra.OLHMN());  // only into an empty set
    }
    {
        auto q = TableQuery(phs, "TAB_HS");
        // The same set was offered TAB_HS rows by LoadRows above, so this second reading matters
        // only when that one left it empty.
        FillCisHsFromTable(*q, kavra.cisHsMN());  // only into an empty set
    }
    kavra.ZajistiNulovouSCHU();
    {
        auto q = TableQuery(phs, "orgur1");
        FillOrgUrFromTable(*q, kavra.OrgUr1MN());
    }
    {
        auto q = TableQuery(phs, "orgur2");
        FillOrgUrFromTable(*q, kavra.OrgUr2MN());
    }
    try {
        auto q = TableQuery(phs, "orgur3");
        FillOrgUrFromTable(*q, kavra.OrgUr3MN());
    } catch (const std::exception&) {
        // Many units have no third level.
    }
    try {
        auto q = TableQuery(phs, "Probir");
        FillProbirkaFromTable(*q, kavra.ProbirkaPhsMN());
    } catch (const std::exception&) {
        // The thinning rules are optional.
    }
}

// Pairs each manager with the code to store, without changing the manager. Codes "", "0", "", "2",
// "0" give "1", "0", "3", "2", and the last manager is dropped as a repeat. The pointers belong to
// the set, so the result must not outlive its elements.
std::vector<std::pair<TOLH*, QString>> ManagerRowCodes(TOLHMN& set)
{
    // All existing codes are gathered first, so that a number given to a blank code can't collide
    // with a real code further down the set.
    QSet<QString> used;
    for (int i = 0; i < set.Count(); ++i)
        if (auto* o = dynamic_cast<TOLH*>(set.Get(i))) used.insert(o->m_texts.Get(TOLH::kKOD).trimmed());
    std::vector<std::pair<TOLH*, QString>> rows;
    QSet<QString> written;
    int spare = 0;
    for (int i = 0; i < set.Count(); ++i) {
        auto* o = dynamic_cast<TOLH*>(set.Get(i));
        if (!o) continue;
        QString kod = o->m_texts.Get(TOLH::kKOD).trimmed();
        if (kod.isEmpty()) {
            while (used.contains(QString::number(spare))) ++spare;
            kod = QString::number(spare);
            used.insert(kod);
        }
        // The first manager with a given code wins.
        if (written.contains(kod)) continue;
        written.insert(kod);
        rows.emplace_back(o, kod);
    }
    return rows;
}

namespace {

// Runs the writes inside a savepoint: all of them land, or none.
void InOneTransaction(TSqlConnection& phs, const std::function<void()>& writes)
{
    phs.ExecSQL(QStringLiteral("savepoint phs_code_tables"));
    try {
        writes();
    } catch (...) {
        try {
            phs.ExecSQL(QStringLiteral("rollback to phs_code_tables"));
            // Rolling back to a savepoint undoes the writes but leaves the savepoint in place, so
            // it still has to be released.
            phs.ExecSQL(QStringLiteral("release phs_code_tables"));
        } catch (...) {
        }
        // Rethrows the error from the writes; the inner catch keeps a failed rollback from
        // replacing it.
        throw;
    }
    phs.ExecSQL(QStringLiteral("release phs_code_tables"));
}

void WriteCisHs(TCiselKavra& kavra, TSqlConnection& phs)
{
    phs.ExecSQL(QStringLiteral("delete from TAB_HS"));
    TCisHsMN* set = kavra.cisHsMN();
    for (int i = 0; i < set->Count(); ++i) {
        auto* hs = dynamic_cast<TCisHs*>(set->Get(i));
        if (!hs) continue;
        try {
            phs.ExecSQL(
                QStringLiteral("insert into TAB_HS (CISLO_HS, NAZEV_HS, OBMYTI, OBN_DOBA, POD_MEL_DR, "
                               "ODVOZ_TEZ, SEST_DTO) values (?, ?, ?, ?, ?, ?, ?)"),
                {hs->CISLO_HS(), hs->m_texts.Get(TCisHs::kNAZEV_HS), hs->m_c.FOBMYTI, hs->m_c.FOBN_DOBA,
                    hs->m_c.FMZD, hs->m_texts.Get(TCisHs::kODVOZ_TEZ), hs->JdeDoSestavDTO()});
        } catch (const std::exception&) {
            // A refused row (a repeated code) is left out; the others stand.
        }
    }
}

// Unlike in WriteCisHs, a refused row isn't caught here, so it ends the whole write.
void WriteOrgUr(TOrgUrMN* set, TSqlConnection& phs, const char* table)
{
    phs.ExecSQL(QStringLiteral("delete from ") + QLatin1String(table));
    const QString insert = QStringLiteral("insert into ") + QLatin1String(table)
        + QStringLiteral(" (KOD, POPIS) values (?, ?)");
    for (int i = 0; i < set->Count(); ++i) {
        auto* o = dynamic_cast<TKodPopis*>(set->Get(i));
        if (!o) continue;
        // A description of nothing but spaces is stored as "-". The element in memory is changed
        // as well, not just the row.
        if (RemoveSpaces(o->Popis()).isEmpty()) o->SetPopis(QStringLiteral("-"));
        phs.ExecSQL(insert, {o->Kod(), o->Popis()});
    }
}

void WriteOLH(TCiselKavra& kavra, TSqlConnection& phs)
{
    phs.ExecSQL(QStringLiteral("delete from OLH"));
    // ManagerRowCodes has already filled blank codes and removed repeats; its code goes into both
    // Kod and ICO_RC.
    for (const auto& [o, kod] : ManagerRowCodes(*kavra.OLHMN()))
        phs.ExecSQL(
            QStringLiteral("insert into OLH (Kod, POPIS, ICO_RC, OKR_URAD, CIS_LIC) values (?, ?, ?, ?, ?)"),
            {kod, o->m_texts.Get(TOLH::kJMENO), kod, o->m_texts.Get(TOLH::kOKR_URAD),
                o->m_texts.Get(TOLH::kCIS_LIC)});
}

void WriteMajetky(TCiselKavra& kavra, TSqlConnection& phs)
{
    phs.ExecSQL(QStringLiteral("delete from MAJETKY"));
    TmajetkyMN* set = kavra.majetkyMN();
    for (int i = 0; i < set->Count(); ++i) {
        auto* m = dynamic_cast<Tmajetky*>(set->Get(i));
        if (!m) continue;
        const QString kod = m->Text(Tmajetky::kMAJ_KOD_C).trimmed();
        // The table was emptied above, so a match means an owner earlier in this loop already took
        // the code. The first one is kept and the repeat is skipped before the insert could fail
        // on it.
        if (phs.ExecSQLScalar(QStringLiteral("select count(*) from MAJETKY where MAJ_KOD = ?"), {kod}).toInt()
            > 0)
            continue;
        try {
            phs.ExecSQL(QStringLiteral("insert into MAJETKY (MAJ_KOD, MAJ_DRUH, MAJ_NAZ) values (?, ?, ?)"),
                {kod, m->Text(Tmajetky::kMAJ_DRUH_C).trimmed(), m->Text(Tmajetky::kMAJ_NAZ_C)});
        } catch (const std::exception& e) {
            // Adds the owner's code to the error, so the user can tell which record stopped the
            // write.
            throw Exception(
                QStringLiteral("Majitele %1 nelze zapsat: %2").arg(kod, QString::fromUtf8(e.what())));
        }
    }
}

}  // namespace

void WritePHSCiselnikyDB98VCL(TCiselKavra& kavra, TSqlConnection& phs)
{
    try {
        InOneTransaction(phs, [&] {
            WriteCisHs(kavra, phs);
            WriteOrgUr(kavra.OrgUr1MN(), phs, "orgur1");
            WriteOrgUr(kavra.OrgUr2MN(), phs, "orgur2");
            // The third level is optional and its table may be absent, as the read side allows. An
            // empty set therefore leaves orgur3 untouched, since a delete on a missing table would
            // throw and undo everything.
            if (kavra.OrgUr3MN()->Count() > 0) WriteOrgUr(kavra.OrgUr3MN(), phs, "orgur3");
            WriteOLH(kavra, phs);
            WriteMajetky(kavra, phs);
        });
    } catch (const std::exception& e) {
        throw Exception(
            QStringLiteral("Číselníky do databáze PHS nebyly zapsány, tabulky zůstaly beze změny. ")
            + QString::fromUtf8(e.what()));
    }
}
