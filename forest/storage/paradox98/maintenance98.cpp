/*
 * Maintains the tables of an open module as a whole, through the module's own table objects or
 * through separate ones opened on the same files. The two operations that rewrite many rows, the
 * wipe and the linking of compartments to the header, run inside a write batch that is committed
 * only after the last change, so an exception on the way skips the commit. Both then throw a new
 * exception that says the tables are unchanged. The other routines report trouble as a message and
 * a plain result. Since the module's tables are shared with the rest of the program, the code
 * takes care of their open state, pending edits and current row.
 */
#include "forest/storage/paradox98/maintenance98.h"

#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/protection98.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/paradox98/upgrades.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <memory>
#include <optional>
#include <set>

using dx::tables::TDataSetState;
using dx::tables::TTable;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The data tables a wipe empties, in this order (NAVRH.DB holds the five
// proposal views).
const char* const kWipe[] = {"PS.DB", "ETAZ.DB", "DREVINA.DB", "NAVRH.DB", "POSKOZ.DB", "LHC.DB", "ODDELENI.DB",
    "DILEC.DB", "POROST.DB", "POR_POZN.DB", "PS_POZN.DB", "PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB", "JINE_POZ.DB",
    "OST_POZ.DB"};

// Returns a closed table that the caller owns and opens. No index, range or master is set, so the
// cursor covers the whole file, whatever row the module's own tables stand on.
std::unique_ptr<TTable> WholeTable(const QString& folder, const QString& file)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(file);
    return t;
}

} // namespace

// Counts the compartments, asks if needed, closes the module's tables, empties the files in one
// batch and opens the module's tables again. Nothing is changed before the question is answered.
TWipeResult SmazVse(TOvr98& m, bool dotazatSe)
{
    if (m.ReadOnly()) throw Exception(U("Zdroj je otevřen jen pro čtení, data nelze vymazat."));
    int count = 0;
    bool onlyEmpty = false;
    {
        // The inner block closes this table again before the wipe opens the same file.
        auto odd = WholeTable(m.DataDirectory(), QStringLiteral("ODDELENI.DB"));
        odd->SetReadOnly(true);
        odd->Open();
        odd->First();
        count = odd->RecordCount();
        // A single row with ODD 0 does not count as data: one row with ODD 0 is wiped without a
        // question, one row with ODD 12 is asked about.
        onlyEmpty = count == 1 && odd->FieldByName(QStringLiteral("ODD")).AsInteger() == 0;
    }
    if (dotazatSe && count > 0 && !onlyEmpty) {
        const QString text = m.DataDirectory() + QLatin1Char('\n') + U("Data obsahují ") + QString::number(count)
            + U(" různých oddělení.") + QLatin1Char('\n') + U("Vymazat všechna data ze zdroje ?");
        switch (dx::ui::ui().askFourButton(text, true, U("Dotaz na úplné vymazání zdroje"))) {
        case dx::ui::Answer::Yes:
        case dx::ui::Answer::YesToAll:
            break;
        case dx::ui::Answer::Cancel:
            return TWipeResult::Quit;
        // "No" and any answer not named above leave the data alone.
        default:
            return TWipeResult::Declined;
        }
    }

    // The module must let go of its tables first, because the loop below opens and empties the
    // same files through tables of its own.
    m.ZavriSoubory1();
    try {
        dx::tables::TWriteBatch batch(m.DataDirectory(), {QStringLiteral("ID.DB")});
        // Declared after the batch on purpose: locals are destroyed in reverse order, so these
        // tables are closed before the batch ends, also when an exception leaves the block.
        std::vector<std::unique_ptr<TTable>> open;
        for (const char* file : kWipe) {
            auto t = WholeTable(m.DataDirectory(), QLatin1String(file));
            const bool optional = qstrcmp(file, "ZvlSt.DB") == 0;
            try {
                t->Open();
                t->EmptyTable();
            } catch (const std::exception&) {
                // The special statuses are optional; any other table must go.
                if (!optional) throw;
                // The table that failed is dropped here and is not kept in the list.
                continue;
            }
            open.push_back(std::move(t));
        }
        // Reached only when every table except possibly ZvlSt.DB has been emptied.
        batch.Commit();
    } catch (const std::exception& e) {
        // The module is opened again even after a failure. A second error here is swallowed so
        // that the caller is told the first one, which explains what went wrong.
        try {
            m.OtevriSoubory1();
        } catch (const std::exception&) {
        }
        throw Exception(U("Data zdroje nebyla vymazána, tabulky zůstaly beze změny: ") + QString::fromUtf8(e.what()));
    }
    // Outside the try block, because the wipe is already committed: an error here must not be
    // reported as "tables unchanged".
    m.OtevriSoubory1();
    return TWipeResult::Wiped;
}

// Remembers the current storey by its ID, adds the column and then restores the open state and the
// row, whether or not the column could be added.
bool doplnPROC_HSdoEtaze(TOvr98& m)
{
    if (m.ReadOnly()) return false;
    TTable& etaz = m.Table(T98::ETAZ);
    TTable& dl = m.Table(T98::DL);
    const bool wasOpen = etaz.Active();
    std::optional<int> bookmark;
    if (wasOpen && dl.Active() && !dl.IsEmpty() && !etaz.IsEmpty()) {
        // A pending edit is stored before the table is altered, and before the ID is read.
        PostIfEditing98(etaz);
        bookmark = etaz.FieldByName(QStringLiteral("ID")).AsInteger();
    }
    bool ok = true;
    try {
        AddMissingColumns(m, etaz, QStringLiteral("PROC_HS INTEGER"));
    } catch (const std::exception&) {
        dx::ui::ui().message(U("Do tabulky etaz nelze přidat kolonku PROC_HS."), dx::ui::MessageKind::Error);
        ok = false;
    }
    if (!wasOpen) {
        etaz.Close();
    } else {
        // Adding the column may leave the table closed or on another row, so it is reopened if
        // necessary and the storey is looked up by ID. If the ID is not found, the table stays out
        // of edit mode.
        if (!etaz.Active()) etaz.Open();
        if (bookmark && etaz.Locate(QStringLiteral("ID"), {*bookmark})) etaz.Edit();
    }
    return ok;
}

QString AdresarTabulek(const TOvr98& m) { return m.DataDirectory(); }
QString AdresarPHS(const TOvr98& m) { return m.PhsDirectory(); }

// Tables that were closed are opened and stay open. An empty LHC ends the work early, since there
// is no ID to hand out.
void DoplnIDdoODDELENI(TOvr98& m)
{
    if (m.ReadOnly()) throw Exception(U("Zdroj je otevřen jen pro čtení."));
    TTable& lhc = m.Table(T98::LHC);
    if (!lhc.Active()) lhc.Open();
    if (lhc.IsEmpty()) return;
    TTable& odd = m.Table(T98::ODD);
    if (!odd.Active()) odd.Open();
    // Pending edits are posted before the batch starts, because the code below moves the cursor
    // and begins edits of its own.
    PostIfEditing98(lhc);
    PostIfEditing98(odd);
    try {
        dx::tables::TWriteBatch batch(m.DataDirectory(), {QStringLiteral("ID.DB")});
        // A missing ID is stored as 0 first, so that the header and its compartments carry the
        // same value.
        if (lhc.FieldByName(QStringLiteral("ID")).IsNull()) {
            lhc.Edit();
            lhc.FieldByName(QStringLiteral("ID")).SetAsInteger(0);
            lhc.Post();
        }
        const int id = lhc.FieldByName(QStringLiteral("ID")).AsInteger();
        // The rows move in the index as VAZBA changes: they are found by ID.
        std::vector<QVariant> ids;
        // All IDs are collected before the first change; walking the table while editing could
        // skip rows or meet them twice.
        for (odd.First(); !odd.Eof(); odd.Next()) ids.push_back(odd.FieldByName(QStringLiteral("ID")).Value());
        for (const QVariant& rowId : ids) {
            if (!odd.Locate(QStringLiteral("ID"), {rowId})) continue;
            odd.Edit();
            odd.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(id);
            odd.Post();
        }
        batch.Commit();
    } catch (const std::exception& e) {
        throw Exception(U("Oddělení nebyla přiřazena k LHC, tabulky zůstaly beze změny: ") + QString::fromUtf8(e.what()));
    }
    // The loop leaves the cursor on the last row it edited.
    odd.First();
}

void VypisOtevreneTabulky(TOvr98& m)
{
    auto show = [](const QString& name) {
        dx::ui::ui().message(U("dataset \"") + name + U("\" je aktivni.\""));
    };
    // Relies on the T98 values running from 0 to Count - 1 without gaps.
    for (int i = 0; i < int(T98::Count); ++i)
        if (m.Table(T98(i)).Active()) show(QLatin1String(Ovr98TableInfo(T98(i)).component));
    QStringList settings = {QStringLiteral("ORGUR1.DB"), QStringLiteral("ORGUR2.DB"), QStringLiteral("ORGUR3.DB"),
        QStringLiteral("MAJETKY.DB"), QStringLiteral("KATASTRY.DB"), QStringLiteral("OLH.DB"), QStringLiteral("TAB_HS.DB")};
    for (const QString& f : ProtectionTableFiles()) settings << f;
    // A null result means the module has no such table, and the name is skipped.
    for (const QString& f : settings)
        if (TTable* t = m.SettingsTable(f); t && t->Active()) show(f);
}

std::vector<int> vyhledejQ_KategPor(TOvr98& m)
{
    // The set removes repeats and sorts: rows with 3, 1, 3 give 1, 3.
    std::set<int> numbers;
    try {
        auto t = WholeTable(m.PhsDirectory(), QStringLiteral("KategPor.db"));
        t->SetReadOnly(true);
        t->Open();
        // The field is fetched once; it follows the cursor and gives the value of the current row
        // in each pass.
        dx::tables::TField& odd = t->FieldByName(QStringLiteral("ODD"));
        for (t->First(); !t->Eof(); t->Next())
            if (!odd.IsNull()) numbers.insert(odd.AsInteger());
    } catch (const std::exception&) {
        dx::ui::ui().message(U("Nemohu otevřít tabulku KategPor.db"), dx::ui::MessageKind::Error);
        // An error halfway through the rows also ends here, so the caller gets no partial list.
        return {};
    }
    return {numbers.begin(), numbers.end()};
}

bool testujPrejmAdresare(TOvr98& m, const QString& coHlasit)
{
    const QString folder = QFileInfo(m.DataDirectory()).absoluteFilePath();
    // The temporary name lies in the same parent folder, so the test is a plain rename and no
    // files have to be copied.
    const QString parent = QFileInfo(folder).absolutePath();
    QString moved;
    do {
        moved = parent + QStringLiteral("/.dxmove-") + QUuid::createUuid().toString(QUuid::Id128);
    } while (QFileInfo::exists(moved));
    // The reported success is not enough: the folder must also be found under the new name and be
    // gone from the old one.
    bool ok = QDir().rename(folder, moved) && QFileInfo(moved).isDir() && !QFileInfo::exists(folder);
    // Moving back is tried whenever the folder sits under the temporary name, even if the check
    // above failed. If it cannot be moved back, the answer is false.
    if (QFileInfo(moved).isDir() && !QFileInfo::exists(folder) && !QDir().rename(moved, folder)) ok = false;
    dx::ui::ui().message(coHlasit + QLatin1Char(' ') + QLatin1Char('"') + QDir::toNativeSeparators(m.DataDirectory())
        + QLatin1Char('"') + (ok ? U(" se dá.") : U(" nelze.")));
    return ok;
}
