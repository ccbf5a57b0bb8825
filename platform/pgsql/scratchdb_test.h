#pragma once
// The test server's databases for tests: the settings of a database on the
// server's socket, and a scratch database of a test's own, made anew from
// the untouched twin "<source>_tpl" of a loaded database (scripts/pgserver.sh),
// so that a test that writes never disturbs the tests that read.
#include "platform/pgsql/pgconnection.h"

namespace dx::pg::test {

inline TPgSettings ServerDatabase(const QString& socketDir, const QString& database)
{
    TPgSettings s;
    s.host = socketDir;
    s.database = database;
    s.user = QStringLiteral("dx");
    return s;
}

// Drops a database of that name left by an earlier run and makes it again
// from "<source>_tpl". The names are the test's own plain names.
inline TPgSettings ScratchDatabase(const QString& socketDir, const QString& source, const QString& name)
{
    TPgConnection admin;
    admin.Open(ServerDatabase(socketDir, QStringLiteral("postgres")));
    admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    admin.Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2_tpl").arg(name, source));
    return ServerDatabase(socketDir, name);
}

}  // namespace dx::pg::test
