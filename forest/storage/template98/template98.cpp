/*
 * Turns the line-based text of a table set into table descriptions and writes those out as empty
 * Paradox tables. ReadTemplate loads the text and hands it to ParseTemplate, which walks it once
 * and keeps the current folder and the last table as its state, so a statement takes its meaning
 * from those before it. CreateTemplate relies on an order the parser enforces: key fields lead the
 * field list, so their count alone is enough to name them.
 */
#include "forest/storage/template98/template98.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace dx::template98 {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;

// The pointer goes into the fields vector, so it holds only until that vector is changed or
// destroyed.
const TFieldDef* TTemplateTable::Field(const QString& name) const
{
    for (const TFieldDef& f : fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

namespace {

// It does not return, which lets ParseField end in a call of it without giving a value.
[[noreturn]] void Fail(int line, const QString& what)
{
    throw ETemplateError(QStringLiteral("Šablona tabulek, řádek %1: %2").arg(line).arg(what));
}

// A text type is the letter A with its width attached: "A8" gives ftString with Size 8, while
// "A0", "A256" and "Ax" fail on the width. A bare "A" goes on to the code list below and fails
// there as unknown.
TFieldDef ParseField(int line, const QString& name, const QString& type)
{
    TFieldDef def;
    def.Name = name;
    if (type.size() > 1 && (type[0] == QLatin1Char('A') || type[0] == QLatin1Char('a'))) {
        bool ok = false;
        const int width = type.mid(1).toInt(&ok);
        if (!ok || width < 1 || width > 255)
            Fail(line, QStringLiteral("width of %1 must be 1 to 255").arg(name));
        def.DataType = TFieldType::ftString;
        def.Size = width;
        return def;
    }
    static const struct {
        const char* code;
        TFieldType type;
    } kTypes[] = {{"N", TFieldType::ftFloat},   {"S", TFieldType::ftSmallint}, {"I", TFieldType::ftInteger},
                  {"$", TFieldType::ftCurrency}, {"D", TFieldType::ftDate},     {"@", TFieldType::ftDateTime},
                  {"L", TFieldType::ftBoolean}};
    // The whole word must match a code, so "n" is taken as N but "N8" is refused.
    for (const auto& t : kTypes)
        if (type.compare(QLatin1String(t.code), Qt::CaseInsensitive) == 0) {
            def.DataType = t.type;
            return def;
        }
    Fail(line, QStringLiteral("unknown type %1 of %2").arg(type, name));
}

} // namespace

std::vector<TTemplateTable> ParseTemplate(const QString& text)
{
    std::vector<TTemplateTable> tables;
    TFolder folder = TFolder::Data;
    bool haveFolder = false;
    QSet<QString> names;     // fields of the current table, upper case
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    // A table is known to be complete only when the next one starts or the text ends, so the check
    // runs at both places. The line it reports is therefore where the table ended, not where it
    // was declared.
    auto finishTable = [&](int line) {
        if (!tables.empty() && tables.back().fields.empty())
            Fail(line, QStringLiteral("table %1 has no fields").arg(tables.back().file));
    };
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        QString l = lines[i];
        const qsizetype hash = l.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            l.truncate(hash);
        // The blank pattern also takes the carriage return of a CRLF line, so such files parse the
        // same.
        const QStringList w = l.split(kBlanks, Qt::SkipEmptyParts);
        if (w.isEmpty())
            continue;
        const QString& word = w[0];
        if (word == QLatin1String("folder") && w.size() == 2) {
            if (w[1] == QLatin1String("data"))
                folder = TFolder::Data;
            else if (w[1] == QLatin1String("phs"))
                folder = TFolder::Phs;
            else if (w[1] == QLatin1String("ciselnik"))
                folder = TFolder::Ciselnik;
            else
                Fail(line, QStringLiteral("unknown folder %1").arg(w[1]));
            haveFolder = true;
        } else if (word == QLatin1String("table") && w.size() == 2) {
            if (!haveFolder)
                Fail(line, QStringLiteral("table before the first folder"));
            finishTable(line);
            // Looked up by folder and name together: the same file name in another folder is a
            // separate table.
            if (FindTable(tables, folder, w[1]))
                Fail(line, QStringLiteral("table %1 given twice").arg(w[1]));
            TTemplateTable t;
            t.folder = folder;
            t.file = w[1];
            tables.push_back(t);
            // Field names need to differ only within one table; without this a name used by two
            // tables would be refused.
            names.clear();
        } else if ((word == QLatin1String("key") || word == QLatin1String("field")) && w.size() == 3) {
            if (tables.empty())
                Fail(line, QStringLiteral("field outside a table"));
            TTemplateTable& t = tables.back();
            const bool key = word == QLatin1String("key");
            // The two counts agree only while each field so far is a key. After "key K A8" and
            // "field V N" keyFields is 1 and the list holds 2, so a further key is refused.
            if (key && t.keyFields != int(t.fields.size()))
                Fail(line, QStringLiteral("key field %1 after a plain field").arg(w[1]));
            if (names.contains(w[1].toUpper()))
                Fail(line, QStringLiteral("field %1 given twice").arg(w[1]));
            names.insert(w[1].toUpper());
            t.fields.push_back(ParseField(line, w[1], w[2]));
            if (key)
                ++t.keyFields;
        } else {
            // A known word with the wrong number of words ends here too, such as "field X" without
            // its type.
            Fail(line, QStringLiteral("cannot read \"%1\"").arg(l.trimmed()));
        }
    }
    finishTable(int(lines.size()));
    return tables;
}

std::vector<TTemplateTable> ReadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ETemplateError(QStringLiteral("Nelze číst šablonu tabulek %1").arg(path));
    return ParseTemplate(QString::fromUtf8(file.readAll()));
}

const TTemplateTable* FindTable(const std::vector<TTemplateTable>& tables, TFolder folder, const QString& file)
{
    for (const TTemplateTable& t : tables)
        if (t.folder == folder && t.file.compare(file, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

void CreateTemplate(const std::vector<TTemplateTable>& tables, const QString& dataDir, const QString& phsDir,
                    const QString& ciselnikDir)
{
    // An exception ends the loop at once; the tables created before it stay in their folders.
    for (const TTemplateTable& t : tables) {
        const QString& dir = t.folder == TFolder::Data ? dataDir : t.folder == TFolder::Phs ? phsDir : ciselnikDir;
        if (dir.isEmpty())
            continue;
        if (!QDir().mkpath(dir))
            throw dx::tables::EDatabaseError(QStringLiteral("Cannot create the folder '%1'").arg(dir));
        dx::tables::TTable table;
        table.SetDatabaseName(dir);
        table.SetTableName(t.file);
        table.SetFieldDefs(t.fields);
        std::vector<dx::tables::TIndexDef> indexes;
        // A table without key fields is created with no index; otherwise the leading names are
        // joined in order, such as "VAZBA;DIL;ID".
        if (t.keyFields > 0) {
            QStringList keys;
            for (int k = 0; k < t.keyFields; ++k)
                keys << t.fields[size_t(k)].Name;
            indexes.push_back({QString(), keys.join(QLatin1Char(';')), dx::tables::ixPrimary | dx::tables::ixUnique, {}});
        }
        table.CreateTable(indexes);
    }
}

} // namespace dx::template98
