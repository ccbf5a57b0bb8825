#pragma once
// The small dialogs of the plan databases and the login to them.
//
// The operations on the server plan database and the enterprise database
// ask the user through one installed service (TPlanDbDialogs): the login
// ("Vyběr database LHP :"), a unit code and ID ("Zadej LHC"), the end of a
// transaction ("Ukončení transakce") and the compartment ID of a copied
// compartment ("Výběr ODD_ID"). The windowed program installs the dialogs
// of gui/plandb; consoles and tests keep the default one, which asks
// through the user-interaction service (dx::ui), so a headless script
// answers it.
#include "platform/pgsql/pgconnection.h"

#include <QString>
#include <QStringList>

namespace dx::plandb {

// What the login dialog holds: the alias of the database (its settings in
// dvx.ini, see dx::pg::ReadPgSettings), the user name and the password.
struct TLoginEntry {
    QString alias;
    QString userName;
    QString password;
};

class TPlanDbDialogs {
public:
    virtual ~TPlanDbDialogs() = default;
    // "Vyběr database LHP :" with "ALIAS :", "USER NAME :" and "PASSWORD :"
    // prefilled from entry (the password is hidden as typed). True for "OK"
    // with entry holding what was typed; false for "Storno".
    virtual bool VybBase(TLoginEntry& entry) = 0;
    // "Zadej LHC" with "LHC_KOD :" and "LHC_KOD_ID :" prefilled. "OK" is
    // accepted only when CheckTypedUnit accepts the texts (the dialog stays
    // open otherwise); true then, with code and id holding the trimmed
    // texts. False for "Storno".
    virtual bool VybLHCID(QString& code, QString& id) = 0;
    // "Ukončení transakce": true for "ANO - provést definitivně změny",
    // false for "NE - žádná ze změn nebude provedena".
    virtual bool UkonTrans() = 0;
    // "Výběr ODD_ID": "Byla nalezena oddělění :" odd, "s níže uvedenými  ID:"
    // the IDs found, "Nové nahrávat s ODD_ID:" an edit prefilled with
    // proposed. It cannot be cancelled: the answer is what the edit holds
    // when it closes.
    virtual QString VyODDID(const QString& odd, const QStringList& foundIds, const QString& proposed) = 0;
};

// The installed dialogs; the default (through dx::ui) until others are
// installed.
TPlanDbDialogs& planDbDialogs();
// Installs dialogs (not owned; nullptr goes back to the default). Returns
// the previous ones.
TPlanDbDialogs* setPlanDbDialogs(TPlanDbDialogs* dialogs);

class ScopedPlanDbDialogs {
public:
    explicit ScopedPlanDbDialogs(TPlanDbDialogs& dialogs) : m_previous(setPlanDbDialogs(&dialogs)) { }
    ~ScopedPlanDbDialogs() { setPlanDbDialogs(m_previous); }
    ScopedPlanDbDialogs(const ScopedPlanDbDialogs&) = delete;
    ScopedPlanDbDialogs& operator=(const ScopedPlanDbDialogs&) = delete;

private:
    TPlanDbDialogs* m_previous;
};

// The check of "OK" in the unit dialog: both texts are trimmed (and written
// back trimmed); true when both are integers. Otherwise the user is shown
// "Zadání není v pořádku." and the answer is false.
bool CheckTypedUnit(QString& code, QString& id);

// Connects db to the database of the alias. Connected already: true at
// once, nothing asked. Otherwise the login dialog is shown with the alias
// and a user name (the one dvx.ini sets for the alias, else userName), the
// password empty, and, on "OK", the connection is made
// with the settings of the alias typed (dvx.ini [DATABASE], see
// dx::pg::ReadPgSettings), the user name typed (when not empty) and the
// password typed (when not empty; else ~/.pgpass, else the server's
// question). A refusal shows the server's message, then "Databázi nelze
// připojit. Zkuste to znovu." and the dialog again with what was typed.
// "Storno" answers false and leaves db closed.
bool ConnectDatabaseNaAno(
    dx::pg::TPgConnection& db, const QString& userName, const QString& alias, const QString& iniFile);

// The enterprise database (alias "QVT"): first without asking, with the
// settings of the alias (the user name from them, the password from
// ~/.pgpass or the server's question); when that is refused, the server's
// message, "Databázi nelze připojit. Zkuste to znovu." and the login as in
// ConnectDatabaseNaAno, prefilled with the alias "QVT" and the user name
// "QVT" (or the one dvx.ini sets). No password is built into the program.
bool ConnectEnterpriseDatabase(dx::pg::TPgConnection& db, const QString& iniFile);

}  // namespace dx::plandb
