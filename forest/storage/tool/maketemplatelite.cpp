// maketemplatelite: writes the empty SQLite data source that the chooser
// copies into a new source directory:
//   ROOT/ZDROJ/LHP.s3db       the unit's plan (plan.sql)
//   ROOT/PHS/PHS.s3db         the unit's settings (phs.sql)
//   ROOT/PHS/KategPor.s3db    stand categories (kategpor.sql)
// Usage: maketemplatelite SCHEMA-DIR ROOT
//
// Each database is written under a temporary name and renamed over the old
// one, so an interrupted run leaves no half-made template behind.
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// Runs each statement of the script: a statement ends with ";" at the end of
// a line (comments after "--" aside).
void RunScript(dx::tables::TSqlConnection& db, const QString& script)
{
    QString statement;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const qsizetype comment = line.indexOf(QLatin1String("--"));
        const QString code = (comment < 0 ? line : line.left(comment)).trimmed();
        if (code.isEmpty()) continue;
        statement += code + QLatin1Char('\n');
        if (code.endsWith(QLatin1Char(';'))) {
            db.ExecSQL(statement);
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty()) db.ExecSQL(statement);
}

void MakeDatabase(const QString& schema, const QString& target)
{
    QDir().mkpath(QFileInfo(target).path());
    const QString temporary = target + QStringLiteral(".tmp");
    QFile::remove(temporary);
    {
        dx::tables::TSqlConnection db(temporary);
        db.Open();
        RunScript(db, ReadText(schema));
        db.Close();
    }
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) throw std::runtime_error("cannot write " + target.toStdString());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: maketemplatelite SCHEMA-DIR ROOT\n", stderr);
        return 2;
    }
    try {
        const QString schema = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
        const QString root = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
        MakeDatabase(schema + QStringLiteral("plan.sql"), root + QStringLiteral("ZDROJ/LHP.s3db"));
        MakeDatabase(schema + QStringLiteral("phs.sql"), root + QStringLiteral("PHS/PHS.s3db"));
        MakeDatabase(schema + QStringLiteral("kategpor.sql"), root + QStringLiteral("PHS/KategPor.s3db"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "maketemplatelite: %s\n", e.what());
        return 1;
    }
    return 0;
}
