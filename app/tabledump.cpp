// tabledump PATH [TABLE]
//
// Prints the fields and rows of a table: a Paradox (.DB) or dBase (.DBF)
// file given by its path (found case-insensitively, the extension may be
// left out), a table TABLE in the folder PATH, or a table TABLE of the
// SQLite database PATH (without TABLE, the database's table names).
//
// Output: "table: ...", "codepage: ..." (files), "primary key: ...", one
// line "field: NAME TYPE SIZE" per field, "rows: N", then one line of field
// names and one line per row, tab-separated (tabs and line breaks inside
// values are shown as \t and \n).
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <exception>

using namespace dx::tables;

namespace {

QString typeName(TFieldType t)
{
    switch (t) {
    case TFieldType::ftString:
        return QStringLiteral("String");
    case TFieldType::ftSmallint:
        return QStringLiteral("Smallint");
    case TFieldType::ftInteger:
        return QStringLiteral("Integer");
    case TFieldType::ftAutoInc:
        return QStringLiteral("AutoInc");
    case TFieldType::ftLargeint:
        return QStringLiteral("Largeint");
    case TFieldType::ftFloat:
        return QStringLiteral("Float");
    case TFieldType::ftCurrency:
        return QStringLiteral("Currency");
    case TFieldType::ftBCD:
        return QStringLiteral("BCD");
    case TFieldType::ftBoolean:
        return QStringLiteral("Boolean");
    case TFieldType::ftDate:
        return QStringLiteral("Date");
    case TFieldType::ftTime:
        return QStringLiteral("Time");
    case TFieldType::ftDateTime:
        return QStringLiteral("DateTime");
    case TFieldType::ftMemo:
        return QStringLiteral("Memo");
    case TFieldType::ftBlob:
        return QStringLiteral("Blob");
    default:
        return QStringLiteral("Unknown");
    }
}

QString cell(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return s;
}

void dump(TDataSet& ds, QTextStream& out)
{
    const QStringList pk = [&] {
        for (const TIndexDef& d : ds.IndexDefs())
            if (d.Options & ixPrimary) return QStringList {d.Fields};
        return QStringList {};
    }();
    out << "primary key: " << pk.join(QString()) << '\n';
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        out << "field: " << f.FieldName() << ' ' << typeName(f.DataType()) << ' ' << f.Size() << '\n';
    }
    out << "rows: " << ds.RecordCount() << '\n';
    out << ds.FieldNames().join(QLatin1Char('\t')) << '\n';
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList values;
        for (int i = 0; i < ds.FieldCount(); ++i) values << cell(ds.Fields(i).AsString());
        out << values.join(QLatin1Char('\t')) << '\n';
    }
}

bool isSqliteFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The table file for a path that may lack its extension.
QString findTableFile(const QString& path)
{
    const QString resolved = dx::paths::resolve(path);
    if (QFileInfo(resolved).isFile()) return resolved;
    if (QFileInfo(path).suffix().isEmpty()) {
        for (const char* ext : {".DB", ".DBF"}) {
            const QString candidate = dx::paths::resolve(path + QLatin1String(ext));
            if (QFileInfo(candidate).isFile()) return candidate;
        }
    }
    return QString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2) {
        err << "usage: tabledump PATH [TABLE]\n";
        return 2;
    }
    const QString path = dx::paths::resolve(args[0]);
    try {
        if (QFileInfo(path).isFile() && isSqliteFile(path)) {
            TSqlConnection conn(path);
            conn.SetReadOnly(true);
            conn.Open();
            if (args.size() == 1) {
                for (const QString& t : conn.TableNames()) out << t << '\n';
                return 0;
            }
            // The name is matched without case, as SQLite does.
            QString table;
            for (const QString& t : conn.TableNames())
                if (t.compare(args[1], Qt::CaseInsensitive) == 0) table = t;
            if (table.isEmpty()) {
                err << "tabledump: no table " << args[1] << " in " << path << '\n';
                return 1;
            }
            TQuery q(&conn);
            q.SetSQL(QStringLiteral("select * from \"%1\"")
                         .arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))));
            q.Open();
            out << "table: " << table << '\n';
            dump(q, out);
            return 0;
        }
        QString file;
        if (args.size() == 2) {
            file = findTableFile(path + QLatin1Char('/') + args[1]);
        } else {
            file = findTableFile(args[0]);
        }
        if (file.isEmpty()) {
            err << "tabledump: table not found: " << args.join(QLatin1Char(' ')) << '\n';
            return 1;
        }
        TTable t;
        const QFileInfo fi(file);
        t.SetDatabaseName(fi.path());
        t.SetTableName(fi.fileName());
        t.SetReadOnly(true);
        t.Open();
        out << "table: " << fi.fileName() << '\n';
        out << "codepage: " << t.CodePage() << '\n';
        dump(t, out);
    } catch (const EDatabaseError& e) {
        out.flush();
        err << "tabledump: " << e.Message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        // Anything else (out of memory on a huge table ...) is still an
        // error of this table, not a crash.
        out.flush();
        err << "tabledump: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
