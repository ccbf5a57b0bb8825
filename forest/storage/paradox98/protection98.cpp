/*
 * Describes the eleven protection-status tables in one static list, creates those that are missing
 * and empties the unit's PHS tables in a single batch. VytvorTbPor finds the list entry with Find,
 * takes columns and key length from ProtectionTableFields and passes them on as a callback to
 * CreateIfMissingAndOpen; the VytvorTb_ functions just fix the file name. SmazTabulkyPHS goes by
 * its own list, kWipeOrder, so a table added to kTables is not emptied until it is named there
 * too.
 */
#include "forest/storage/paradox98/protection98.h"

#include "forest/storage/paradox98/module.h"
#include "platform/errors/exception.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

// A null code selects the short layout with a four-column key; zone is then not looked at.
struct TProtectionTable {
    const char* file;
    const char* code;  // the code column; nullptr: the status or category table
    const char* zone;  // nullptr: none
};

// In the order the module opens them.
const TProtectionTable kTables[] = {
    {"PorPO.DB", "PO_KOD", nullptr},
    {"PorPP.DB", "PP_KOD", nullptr},
    {"PorPR.DB", "PR_KOD", nullptr},
    {"PorNPR.DB", "NPR_KOD", nullptr},
    {"PorNPP.DB", "NPP_KOD", nullptr},
    {"PorEVL.DB", "EVL_KOD", nullptr},
    {"PorSCHU.DB", "SCHU_KOD", nullptr},
    {"PorCHKO.DB", "CHKO_KOD", "CHKO_Z_KOD"},
    {"PorNP.DB", "NP_KOD", "NP_Z_KOD"},
    {"PorZvl.DB", nullptr, nullptr},
    {"PorKtg.DB", nullptr, nullptr},
};

// Emptied by SmazTabulkyPHS, in this order.
const char* const kWipeOrder[] = {"PorPO.DB", "PorNP.DB", "PorKtg.DB", "PorCHKO.DB", "PorSCHU.DB",
    "PorEVL.DB", "PorNPP.DB", "PorNPR.DB", "PorPR.DB", "PorPP.DB", "PorZvl.DB", "OLH.DB", "Probir.DB",
    "MAJETKY.DB", "TAB_HS.DB", "ORGUR1.DB", "ORGUR2.DB", "ORGUR3.DB"};

TFieldDef Int(const char* n) { return {QLatin1String(n), TFieldType::ftInteger, 0, false}; }
TFieldDef Num(const char* n) { return {QLatin1String(n), TFieldType::ftFloat, 0, false}; }
TFieldDef Str(const char* n, int size) { return {QLatin1String(n), TFieldType::ftString, size, false}; }

// Compares base names without letter case, so "PorPO.DB", "porpo" and a full path to the file all
// find the same entry. The pointer leads into the static list and stays valid.
const TProtectionTable* Find(const QString& file)
{
    const QString wanted = QFileInfo(file).completeBaseName();
    for (const TProtectionTable& t : kTables)
        if (QFileInfo(QLatin1String(t.file)).completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

}  // namespace

std::vector<TFieldDef> ProtectionTableFields(const QString& file, int* keyFields)
{
    // For an unknown name *keyFields keeps the caller's value.
    const TProtectionTable* t = Find(file);
    if (!t) return {};
    // Taken from the list entry, not from the argument, so the case-sensitive test for PorZvl
    // below also holds for "porzvl.db".
    const QString base = QFileInfo(QLatin1String(t->file)).completeBaseName();
    // Key columns have to come first, because VytvorTbPor builds the key from the leading
    // keyFields names. PorNP gets 9 columns (3 + PSKBzlJP, ID, code, zone, NAZEV, TEXT), PorPO 8
    // and PorKtg 6.
    std::vector<TFieldDef> f = {Int("ODDELENI"), Str("DILEC", 1), Str("POROST", 1)};
    if (t->code) {
        f.push_back(Str("PSKBzlJP", 12));
        f.push_back(Int("ID"));
        f.push_back(Num(t->code));
        if (t->zone) f.push_back(Int(t->zone));
        f.push_back(Str("NAZEV", 30));
        if (keyFields) *keyFields = 5;
    } else {
        f.push_back(Int("ID"));
        if (base == QLatin1String("PorZvl"))
            f.push_back(Num("ZVL_KOD"));
        else
            f.push_back(Str("KTG", 4));
        if (keyFields) *keyFields = 4;
    }
    f.push_back(Str("TEXT", 50));
    return f;
}

const std::vector<QString>& ProtectionTableFiles()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<QString> files = [] {
        std::vector<QString> out;
        for (const TProtectionTable& t : kTables) out.push_back(QLatin1String(t.file));
        return out;
    }();
    return files;
}

bool VytvorTbPor(TOvr98& m, const QString& file)
{
    const TProtectionTable* info = Find(file);
    if (m.ReadOnly() || !info) return false;
    const QString name = QLatin1String(info->file);
    TTable& t = m.SettingsTableObject(name);
    try {
        // A table that was already open is closed and opened again, so callers should not count on
        // its cursor position.
        t.Close();
        CreateIfMissingAndOpen(t, [&name](TTable& table) {
            int keys = 0;
            const std::vector<TFieldDef> fields = ProtectionTableFields(name, &keys);
            QStringList key;
            // For PorPO this gives "ODDELENI;DILEC;POROST;PSKBzlJP;ID", for PorKtg the same
            // without PSKBzlJP.
            for (int i = 0; i < keys; ++i) key << fields[size_t(i)].Name;
            table.SetFieldDefs(fields);
            table.CreateTable({dx::tables::TIndexDef {
                QString(), key.join(QLatin1Char(';')), dx::tables::ixPrimary, QString()}});
        });
        return true;
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("nemuzu vytvorit tabulku \"") + name + QLatin1Char('"'),
            dx::ui::MessageKind::Error);
        return false;
    }
}

bool VytvorTb_PorPO(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorPO.DB")); }
bool VytvorTb_PorEVL(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorEVL.DB")); }
bool VytvorTb_PorNP(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorNP.DB")); }
bool VytvorTb_PorCHKO(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorCHKO.DB")); }
bool VytvorTb_PorNPR(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorNPR.DB")); }
bool VytvorTb_PorPR(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorPR.DB")); }
bool VytvorTb_PorNPP(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorNPP.DB")); }
bool VytvorTb_PorPP(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorPP.DB")); }
bool VytvorTb_PorSCHU(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorSCHU.DB")); }
bool VytvorTb_PorZvl(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorZvl.DB")); }
bool VytvorTb_PorKtg(TOvr98& m) { return VytvorTbPor(m, QStringLiteral("PorKtg.DB")); }

void SmazTabulkyPHS(TOvr98& m)
{
    // Stands outside the try block, so its text does not get the prefix added below.
    if (m.ReadOnly())
        throw Exception(QString::fromUtf8("Zdroj je otevřen jen pro čtení, tabulky PHS nelze vymazat."));
    try {
        // Commit comes after the last table; an exception before it leaves the batch uncommitted,
        // which is what keeps the rows of tables already emptied.
        dx::tables::TWriteBatch batch(m.PhsDirectory());
        for (const char* file : kWipeOrder) {
            // The module's own object is preferred, so that its open view shows the emptied table;
            // otherwise a local one serves for this pass of the loop.
            TTable* held = m.SettingsTable(QLatin1String(file));
            TTable own;
            TTable* t = held;
            if (!t) {
                own.SetDatabaseName(m.PhsDirectory());
                own.SetTableName(QLatin1String(file));
                t = &own;
            }
            if (!QFileInfo(t->FilePath()).isFile()) continue;
            // A row still being edited is discarded, not posted.
            if (t->State() == dx::tables::TDataSetState::dsEdit
                || t->State() == dx::tables::TDataSetState::dsInsert)
                t->Cancel();
            // A table that was closed is closed again after emptying.
            const bool wasOpen = t->Active();
            if (!wasOpen) t->Open();
            t->EmptyTable();
            if (!wasOpen) t->Close();
        }
        batch.Commit();
    } catch (const std::exception& e) {
        throw Exception(QString::fromUtf8("Tabulky PHS nebyly vymazány, zůstaly beze změny: ")
            + QString::fromUtf8(e.what()));
    }
}
