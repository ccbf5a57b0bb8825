/*
 * Asks the user for a login, a unit, the end of a transaction or a compartment ID, and opens
 * database connections with the login given. planDbDialogs() hands out the installed dialogs, or
 * else the built-in ones that put their questions to dx::ui text by text. Both connecting
 * functions return at once for an open connection and share one loop: the dialog fills an entry,
 * one attempt is made with it, and a refusal leads back to the dialog with that entry. The
 * installed dialogs are a process-wide pointer without locking.
 */
#include "forest/storage/plandb/plandbdialogs.h"

#include "platform/ui/userinteraction.h"

namespace dx::plandb {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The dialogs asked through the user-interaction service, one text at a
// time.
class TServiceDialogs : public TPlanDbDialogs {
public:
    bool VybBase(TLoginEntry& entry) override
    {
        const QString caption = U("Vyběr database LHP :");
        const auto alias = dx::ui::ui().inputText(caption, U("ALIAS :"), entry.alias);
        if (!alias) return false;
        const auto user = dx::ui::ui().inputText(caption, U("USER NAME :"), entry.userName);
        if (!user) return false;
        const auto password = dx::ui::ui().inputText(caption, U("PASSWORD :"), entry.password, true);
        if (!password) return false;
        // Written after the third answer, so a cancel at any text leaves the caller's entry
        // untouched.
        entry = {*alias, *user, *password};
        return true;
    }

    bool VybLHCID(QString& code, QString& id) override
    {
        // Copies take the typing, so a cancel leaves code and id unchanged even after a rejected
        // round.
        QString typedCode = code, typedId = id;
        for (;;) {
            const auto c = dx::ui::ui().inputText(U("Zadej LHC"), U("LHC_KOD :"), typedCode);
            if (!c) return false;
            const auto i = dx::ui::ui().inputText(U("Zadej LHC"), U("LHC_KOD_ID :"), typedId);
            if (!i) return false;
            typedCode = *c;
            typedId = *i;
            // The check trims the copies in place and shows the warning itself; a rejected "12a"
            // is offered again in the next round.
            if (CheckTypedUnit(typedCode, typedId)) break;
        }
        code = typedCode;
        id = typedId;
        return true;
    }

    bool UkonTrans() override
    {
        return dx::ui::ui().askYesNo(
            U("ANO - provést definitivně změny\nNE - žádná ze změn nebude provedena"),
            U("Ukončení transakce"));
    }

    QString VyODDID(const QString& odd, const QStringList& foundIds, const QString& proposed) override
    {
        const QString prompt
            = U("Byla nalezena oddělění : %1\ns níže uvedenými  ID: %2\nNové nahrávat s ODD_ID:")
                  .arg(odd, foundIds.join(QStringLiteral(", ")));
        // A cancel yields proposed; an answer is returned unchecked, even an empty one.
        return dx::ui::ui().inputText(U("Výběr ODD_ID"), prompt, proposed).value_or(proposed);
    }
};

TServiceDialogs g_serviceDialogs;
TPlanDbDialogs* g_dialogs = nullptr;

// One attempt with what the login holds; the refusal is shown.
bool TryConnect(dx::pg::TPgConnection& db, const TLoginEntry& entry, const QString& iniFile)
{
    dx::pg::TPgSettings settings = dx::pg::ReadPgSettings(iniFile, entry.alias.trimmed());
    // A blank user name keeps the one from the settings. The password is used untrimmed, since
    // blanks may belong to it.
    if (!entry.userName.trimmed().isEmpty()) settings.user = entry.userName.trimmed();
    if (!entry.password.isEmpty()) settings.password = entry.password;
    try {
        db.Open(settings);
        return true;
    } catch (const dx::pg::EPgError& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        dx::ui::ui().message(U("Databázi nelze připojit. Zkuste to znovu."), dx::ui::MessageKind::Warning);
        return false;
    }
}

// The user name the login offers: the one dvx.ini configures for the alias,
// else the caller's (a role of that name may not exist on the server).
QString OfferedUser(const QString& iniFile, const QString& alias, const QString& userName)
{
    const QString configured = dx::pg::ReadPgSettings(iniFile, alias.trimmed()).user;
    return configured.isEmpty() ? userName : configured;
}

// entry is a copy that lives across the rounds, which is how the next showing gets the values just
// refused.
bool AskAndConnect(dx::pg::TPgConnection& db, TLoginEntry entry, const QString& iniFile)
{
    while (planDbDialogs().VybBase(entry)) {
        if (TryConnect(db, entry, iniFile)) return true;
    }
    return db.IsOpen();
}

}  // namespace

TPlanDbDialogs& planDbDialogs() { return g_dialogs ? *g_dialogs : g_serviceDialogs; }

TPlanDbDialogs* setPlanDbDialogs(TPlanDbDialogs* dialogs)
{
    TPlanDbDialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

bool CheckTypedUnit(QString& code, QString& id)
{
    code = code.trimmed();
    id = id.trimmed();
    bool codeOk = false, idOk = false;
    // toInt takes a sign but fails outside 32 bits: "-5" passes, "99999999999" does not.
    code.toInt(&codeOk);
    id.toInt(&idOk);
    if (codeOk && idOk) return true;
    dx::ui::ui().message(U("Zadání není v pořádku."), dx::ui::MessageKind::Warning);
    return false;
}

bool ConnectDatabaseNaAno(
    dx::pg::TPgConnection& db, const QString& userName, const QString& alias, const QString& iniFile)
{
    if (db.IsOpen()) return true;
    return AskAndConnect(db, TLoginEntry {alias, OfferedUser(iniFile, alias, userName), QString()}, iniFile);
}

bool ConnectEnterpriseDatabase(dx::pg::TPgConnection& db, const QString& iniFile)
{
    if (db.IsOpen()) return true;
    const QString alias = QStringLiteral("QVT");
    // The empty user name and password leave the alias settings in force for this silent attempt.
    if (TryConnect(db, TLoginEntry {alias, QString(), QString()}, iniFile)) return true;
    return AskAndConnect(db, TLoginEntry {alias, OfferedUser(iniFile, alias, alias), QString()}, iniFile);
}

}  // namespace dx::plandb
