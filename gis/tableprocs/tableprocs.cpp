/*
 * Creates database tables for scripts, reads field definitions from files and copies folders of
 * Paradox tables into one SQLite file. A table is created either from a definition file or from
 * field definitions gathered one script argument at a time, and the outcome is left as a number in
 * Result. The copy works on a temporary file beside the target that starts with the target's
 * present contents; each source table is replaced in a transaction of its own, and the file takes
 * the target's name only after the database is closed. Table and column names are checked before
 * they enter SQL text, since they cannot be bound as values.
 */
#include "gis/tableprocs/tableprocs.h"

#include "core/model/registry.h"
#include "core/values/values.h"
#include "gis/exchange/fielddefs.h"
#include "gis/exchange/tables/tabledefs.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const char* const kUnit = "t_OilPro1";

using dx::tables::TFieldType;

// Numbers below 0 or past the end of the list give a null string; with two names only 0 and 1 are
// answered.
QString nameAt(int number, std::initializer_list<const char*> names)
{
    if (number < 0 || number >= int(names.size())) return QString();
    return QString::fromLatin1(names.begin()[number]);
}

// Backquoted, the name having been checked.
QString Quoted(const QString& name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

// Gives the name back unchanged so that the check can stand inside the expression that uses it. A
// refused name raises, with what saying whether a table or a column was meant.
QString CheckedName(const QString& name, const char* what)
{
    if (!dx::tableprocs::IsSafeName(name))
        throw Exception(
            QString::fromUtf8(what) + QStringLiteral(" \"") + name + QStringLiteral("\" nelze zapsat"));
    return name;
}

// The column type of a field's class, as the copied tables declare it.
QString ColumnType(const dx::tables::TField& field)
{
    // The results begin with a blank because they are appended straight to the quoted name. Dates
    // and times become text columns. A type not listed gives an empty string, so the column is
    // declared with its name and NOT NULL only.
    const int size = field.Size();
    switch (field.DataType()) {
    case TFieldType::ftString:
        return QStringLiteral(" VARCHAR(%1)").arg(size);
    case TFieldType::ftInteger:
        return size > 0 ? QStringLiteral(" INT(%1)").arg(size) : QStringLiteral(" INT");
    case TFieldType::ftSmallint:
        return size > 0 ? QStringLiteral(" SMALLINT(%1)").arg(size) : QStringLiteral(" SMALLINT");
    case TFieldType::ftFloat:
        return QStringLiteral(" FLOAT");
    case TFieldType::ftDateTime:
    case TFieldType::ftDate:
        return QStringLiteral(" VARCHAR(15)");
    case TFieldType::ftTime:
        return QStringLiteral(" VARCHAR(30)");
    default:
        return QString();
    }
}

// One column is renamed on the way, whatever the case of its letters: zakm_et becomes ZAKM. Others
// keep their name and case.
QString ColumnName(const dx::tables::TField& field)
{
    if (field.FieldName().toUpper() == QLatin1String("ZAKM_ET")) return QStringLiteral("ZAKM");
    return field.FieldName();
}

// One folder's tables into the open database, each in a transaction of
// its own. A failure raises, the table under way rolled back.
void CopyFolder(dx::tables::TSqlConnection& db, const QFileInfoList& entries, const QString& label,
    const QString& prefix, int& position)
{
    auto& ui = dx::ui::ui();
    for (const QFileInfo& entry : entries) {
        // Counts every entry, also the folders and other files skipped just below, because the
        // progress maximum was set from the full length of the lists.
        ui.progressPosition(++position);
        if (entry.isDir() || entry.suffix().toUpper() != QLatin1String("DB")) continue;
        ui.progressText(label + QLatin1Char(' ') + entry.fileName());
        dx::tables::TTable table;
        table.SetDatabaseName(entry.absolutePath());
        table.SetTableName(entry.fileName());
        table.SetReadOnly(true);
        table.Open();
        table.First();
        // The prefix comes first and the whole name is lowered: Body.DB with prefix phs_ becomes
        // phs_body. completeBaseName cuts only the last suffix, so a.b.DB gives a.b.
        const QString name = CheckedName((prefix + entry.completeBaseName()).toLower(), "Tabulka");
        ProcessPendingMessages();

        QStringList columns;
        std::vector<bool> floats;
        // Index of the column to be cleared of blanks, -1 when the table has none. The names are
        // compared with the prefix included, so a table copied as phs_ps does not match ps.
        int psColumn = -1;
        for (int i = 0; i < table.FieldCount(); ++i) {
            const dx::tables::TField& f = table.Fields(i);
            const QString column = CheckedName(ColumnName(f), "Sloupec");
            columns << Quoted(column) + ColumnType(f) + QStringLiteral(" NOT NULL");
            floats.push_back(f.DataType() == TFieldType::ftFloat);
            // The stand and storey codes are kept without blanks.
            if ((name == QLatin1String("ps") && column.toUpper() == QLatin1String("PSK"))
                || (name == QLatin1String("etaz") && column.toUpper() == QLatin1String("ETAZ")))
                psColumn = i;
        }

        // Dropping, creating and filling belong to one transaction, so a failure at a later row
        // also brings back the table that was dropped. The column list is built before it, so a
        // refused name raises with no transaction open.
        db.StartTransaction();
        try {
            // The table is made anew, so that a second copy replaces its rows.
            db.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(name) + QLatin1Char(';'));
            db.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + Quoted(name) + QStringLiteral(" (")
                + columns.join(QStringLiteral(", ")) + QStringLiteral(");"));
            // An empty source table is still created, just without rows.
            if (table.FieldCount() > 0 && !table.IsEmpty()) {
                // One mark per field, so three fields give VALUES (?,?,?). The statement is
                // prepared once and run again for each row.
                QStringList marks;
                for (int i = 0; i < table.FieldCount(); ++i) marks << QStringLiteral("?");
                dx::tables::TSqlStatement insert;
                if (!insert.Prepare(db,
                        QStringLiteral("INSERT INTO ") + Quoted(name) + QStringLiteral(" VALUES (")
                            + marks.join(QLatin1Char(',')) + QStringLiteral(");")))
                    throw Exception(insert.ErrorText());
                while (!table.Eof()) {
                    ProcessPendingMessages();
                    for (int i = 0; i < table.FieldCount(); ++i) {
                        QString text = table.Fields(i).AsString();
                        // Values travel as text, and a float may carry a decimal comma: 12,5 is
                        // bound as 12.5. Only the first comma is changed.
                        if (floats[size_t(i)]) {
                            const int comma = text.indexOf(QLatin1Char(','));
                            if (comma >= 0) text[comma] = QLatin1Char('.');
                        }
                        if (i == psColumn) {
                            text.remove(QLatin1Char(' '));
                            text.remove(QChar(0));
                        }
                        // A null string could be taken for SQL NULL, which the NOT NULL columns
                        // refuse; an empty, non-null string is bound instead.
                        if (text.isNull()) text = QStringLiteral("");
                        // Parameters are numbered from 1, fields from 0.
                        insert.BindValue(i + 1, QVariant(text));
                    }
                    table.Next();
                    if (insert.Step() == dx::tables::TSqlStep::Error) throw Exception(insert.ErrorText());
                    insert.Reset();
                    ProcessPendingMessages();
                }
            }
            db.Commit();
        } catch (...) {
            // Commit may itself have raised, so the state is asked before rolling back. The
            // exception goes on to the caller, which ends this folder's copy; tables committed
            // earlier stay.
            if (db.InTransaction()) db.Rollback();
            throw;
        }
        table.Close();
    }
}

// A folder that does not exist gives an empty list and no error. Hidden and system entries and
// subfolders are included, and the order by name fixes the order of copying.
QFileInfoList Entries(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return {};
    return dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

namespace dx::tableprocs {

// Splits text at commas and at blanks, where any character up to the space counts as blank. Double
// quotes keep both inside an item and a doubled quote stands for one: a, "b,c" d gives a then b,c
// then d. Two commas in a row give an empty item between them, and a quote left open runs to the
// end of the text.
QStringList CommaTextItems(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = text.size();
    auto blank = [&](int k) { return k < n && text[k] <= QLatin1Char(' '); };
    while (blank(i)) ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else
            while (i < n && text[i] > QLatin1Char(' ') && text[i] != QLatin1Char(',')) item += text[i++];
        items << item;
        while (blank(i)) ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            while (blank(i)) ++i;
            // A comma at the very end announces one more item, so "a," gives a and an empty item.
            // The loop would otherwise stop without adding it.
            if (i == n) items << QString();
        }
    }
    return items;
}

// Refuses what would break a backquoted name: the backquote itself, control characters and a name
// of nothing but blanks. Spaces inside a name, quotes and accented letters pass, so the name has
// to be used between backquotes.
bool IsSafeName(const QString& name)
{
    if (name.trimmed().isEmpty()) return false;
    for (QChar c : name)
        if (c < QLatin1Char(' ') || c == QLatin1Char('`') || c == QChar(0x7F)) return false;
    return true;
}

}  // namespace dx::tableprocs

// ---------------------------------------------------------------- TCreateTable

KAVRA_IMPLEMENT(TCreateTable, kUnit)

void TCreateTable::DescribeClass(TClassBuilder<TCreateTable>& b)
{
    using C = TCreateTable;
    b.prop(
        "TableName", [](C* c) { return c->TableName; }, [](C* c, const QString& v) { c->TableName = v; });
    b.prop(
        "CRTFileName", [](C* c) { return c->CRTFileName; },
        [](C* c, const QString& v) { c->CRTFileName = v; });
    // Writing acts like a call: each assignment adds one field or names the definition file, so a
    // script may assign it repeatedly.
    b.writeOnly("NextFieldDef", [](C* c, const QString& v) { c->AddFieldDef(v); }).never();
}

// The first argument is the table, and every later one goes to NextFieldDef, which lets a script
// pass any number of fields.
QString TCreateTable::NumberToPropertyName(int number)
{
    if (number == 0) return QStringLiteral("TableName");
    return number > 0 ? QStringLiteral("NextFieldDef") : QString();
}

// The list is held by handle and looked up each time. It is used only while it is still a child of
// this tool; otherwise a new one is made, so callers get a list in every case.
TStringListElement* TCreateTable::DBFDefinition()
{
    if (auto* l = dynamic_cast<TStringListElement*>(ElementFromHandle(m_definition)); l && IndexOf(l) >= 0)
        return l;
    auto* l = new TStringListElement();
    l->SetName(QStringLiteral("DBF_Def"));
    AddElement(l);
    m_definition = ElementHandle(l);
    return l;
}

// Takes either a file name or one field written as name, type, size and optional decimals. Text
// containing .CRT or .DBF anywhere counts as the file name and is kept in capitals.
void TCreateTable::AddFieldDef(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String(".CRT")) || upper.contains(QLatin1String(".DBF"))) {
        CRTFileName = upper;
        return;
    }
    const QStringList items = dx::tableprocs::CommaTextItems(text);
    if (items.size() < 3) {
        // An incomplete field is not added. The code stays in Error, and DoIt then reports 3
        // without creating a table.
        Error = 3;
        return;
    }
    bool ok = false;
    int size = items[2].trimmed().toInt(&ok);
    if (!ok) size = 3;
    // Without a fourth item ok still tells about the size, which does no harm as decimals is 0
    // then anyway. For CISLO,N,8,2 the size is 8 and the decimals 2; a size that is no number
    // becomes 3.
    int decimals = items.size() > 3 ? items[3].trimmed().toInt(&ok) : 0;
    if (!ok) decimals = 0;
    auto* field = new TFieldDefElement();
    // Only the first letter of the type counts, a blank when it is empty. The limits keep the
    // numbers within quint16: 70000 becomes 65535 and -1 becomes 0 instead of wrapping round.
    field->SetField(items[0], items[1].isEmpty() ? QChar(' ') : items[1][0], quint16(qBound(0, size, 65535)),
        quint16(qBound(0, decimals, 65535)));
    DBFDefinition()->AddElement(field);
}

// Result carries the code as text: 0 for done, 1 for no table name or no fields, 2 when the
// definition file gave no fields, 3 for an incomplete field. Error is not cleared here, so a run
// after a failure reports the same code again.
void TCreateTable::DoIt()
{
    if (Error > 0) {
        Result = QString::number(Error);
        return;
    }
    if (TableName.isEmpty()) {
        Error = 1;
        Result = QStringLiteral("1");
        return;
    }
    // A definition file has precedence: fields gathered by AddFieldDef are not looked at when one
    // is named.
    if (!CRTFileName.isEmpty()) {
        bool fieldsRead = false;
        dx::exchange::CreateTableFromDefinitionFile(ExpandRootPath(CRTFileName), TableName, fieldsRead);
        if (!fieldsRead) Error = 2;
    } else {
        TStringListElement* definition = DBFDefinition();
        if (definition->Count() == 0) {
            Error = 1;
            Result = QStringLiteral("1");
            return;
        }
        dx::exchange::CreateTableFromFieldDefs(TableName, *definition);
    }
    Result = QString::number(Error);
}

// ---------------------------------------------------------------- TDBTableDefinitionFromFile

KAVRA_IMPLEMENT(TDBTableDefinitionFromFile, kUnit)

void TDBTableDefinitionFromFile::DescribeClass(TClassBuilder<TDBTableDefinitionFromFile>& b)
{
    using C = TDBTableDefinitionFromFile;
    b.prop(
        "FileName", [](C* c) { return c->FileName; }, [](C* c, const QString& v) { c->FileName = v; });
}

// Every argument position means FileName, so of several arguments the last one assigned counts.
QString TDBTableDefinitionFromFile::NumberToPropertyName(int number)
{
    return number >= 0 ? QStringLiteral("FileName") : QString();
}

void TDBTableDefinitionFromFile::DoIt()
{
    std::unique_ptr<TOwnerEntity> definition = dx::exchange::ReadFieldDefsFromFile(FileName);
    // release ends the unique_ptr's hold on the definition, which would otherwise be deleted on
    // return while it is the tool's output.
    SetOutput(definition.release());
}

// ---------------------------------------------------------------- TVyrToSQLite

KAVRA_IMPLEMENT(TVyrToSQLite, kUnit)

void TVyrToSQLite::DescribeClass(TClassBuilder<TVyrToSQLite>& b)
{
    using C = TVyrToSQLite;
    b.prop(
        "VyrDirectory", [](C* c) { return c->VyrDirectory; },
        [](C* c, const QString& v) { c->VyrDirectory = v; });
    b.prop(
        "FileName", [](C* c) { return c->FileName; }, [](C* c, const QString& v) { c->FileName = v; });
}

QString TVyrToSQLite::NumberToPropertyName(int number)
{
    return nameAt(number, {"VyrDirectory", "FileName"});
}

// Runs in three stages: list both folders, prepare the temporary copy of the target, then fill it
// and rename it. Result becomes 1 only for a missing source folder; later errors are shown as
// messages.
void TVyrToSQLite::DoIt()
{
    auto& ui = dx::ui::ui();
    Result = QStringLiteral("0");
    QString folder = VyrDirectory;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder = dx::paths::resolve(folder);
    // The empty name is tested on the property itself, as resolving may turn it into an existing
    // folder.
    if (VyrDirectory.isEmpty() || !QFileInfo(folder).isDir()) {
        Result = QStringLiteral("1");
        ui.message(QStringLiteral("Složka vyru neexistuje!"));
        return;
    }
    // Changes the property, so a script reading it back finds the separator added. The file work
    // below uses folder, not this text.
    if (!VyrDirectory.endsWith(QLatin1Char('\\')) && !VyrDirectory.endsWith(QLatin1Char('/')))
        VyrDirectory += QLatin1Char('\\');
    ui.progressStart(QStringLiteral("Paradox ToSQLite ") + VyrDirectory, 0, 0);
    ui.progressText(QStringLiteral("Čtení složky ..."));
    const QFileInfoList vyr = Entries(folder);
    // PHS is looked for beside the source folder: for /data/VYR it is /data/PHS. When it is absent
    // the list is empty and the second pass does nothing.
    const QFileInfoList phs
        = Entries(dx::paths::resolve(QDir::cleanPath(folder + QStringLiteral("/../PHS"))));
    ui.progressMaximum(int(vyr.size() + phs.size()));

    // The database is made whole under a temporary name beside its place,
    // starting from what it holds now, and takes its name at the end.
    QString target = FileName;
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    target = QFileInfo(dx::paths::resolve(target)).absoluteFilePath();
    QString temp;
    try {
        // Renaming over a link would replace the link and leave the file it points to unchanged,
        // so a link is refused.
        if (dx::paths::isLink(target))
            throw Exception(QStringLiteral("Soubor ") + target + QStringLiteral(" je odkaz"));
        // The temporary file lies in the target's own folder, which keeps the final rename within
        // one file system.
        QTemporaryFile file(QFileInfo(target).absolutePath() + QStringLiteral("/.")
            + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
        // The file must outlast this object, which is gone before the database is opened. From
        // here on each way out has to rename or remove it.
        file.setAutoRemove(false);
        if (!file.open())
            throw Exception(QStringLiteral("Nelze vytvořit ") + file.fileName() + QStringLiteral(": ")
                + file.errorString());
        // The name is settled only by opening, so an empty temp in the handler below means there
        // is nothing to remove.
        temp = file.fileName();
        if (QFileInfo::exists(target)) {
            QFile old(target);
            if (!old.open(QIODevice::ReadOnly)) throw Exception(old.errorString());
            // Copied in pieces of 1 MiB, so a large database is not held in memory whole; 2.5 MiB
            // take three reads. A short read is normal at the end, but an empty piece with an
            // error set stops the copy.
            while (!old.atEnd()) {
                const QByteArray chunk = old.read(1 << 20);
                if (chunk.isEmpty() && old.error() != QFileDevice::NoError)
                    throw Exception(old.errorString());
                if (file.write(chunk) != chunk.size()) throw Exception(file.errorString());
            }
        }
        // Flushed explicitly, so that a full disk shows up here as an error and not unnoticed in
        // close.
        if (!file.flush()) throw Exception(file.errorString());
        file.close();
    } catch (const std::exception& e) {
        if (!temp.isEmpty()) QFile::remove(temp);
        ui.message(ExceptionText(e) + QStringLiteral("::: "), dx::ui::MessageKind::Error);
        ui.progressEnd();
        return;
    }

    bool opened = false;
    {
        // The block ends the connection's life before the file is renamed below.
        dx::tables::TSqlConnection db(temp);
        try {
            db.Open();
            opened = true;
        } catch (const std::exception& e) {
            ui.message(ExceptionText(e) + QStringLiteral("::: "), dx::ui::MessageKind::Error);
        }
        int position = 0;
        // The entries are references, so both lists must live as long as this array. The prefix
        // keeps tables of the same name apart: ps from the first folder, phs_ps from the second.
        const struct {
            const QFileInfoList& entries;
            const char* label;
            const char* prefix;
        } passes[] = {{vyr, "VYR", ""}, {phs, "PHS", "phs_"}};
        for (const auto& pass : passes) {
            if (!opened) break;
            // Each folder has its own handler: a failure ends that folder's copy, the other one is
            // still tried, and the tables already committed go into the final file.
            try {
                CopyFolder(db, pass.entries, QLatin1String(pass.label), QLatin1String(pass.prefix), position);
            } catch (const std::exception& e) {
                ui.message(ExceptionText(e) + QStringLiteral("::: "), dx::ui::MessageKind::Error);
            }
        }
        if (opened) db.Close();
    }
    // With a database that did not open the rename is not tried, and the target stays as it was.
    // On POSIX systems rename puts the new file in place of an existing one in a single step.
    if (!opened
        || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        // The failure to open has been reported already, so only a failed rename needs a message
        // here.
        if (opened)
            ui.message(QStringLiteral("Nelze přejmenovat ") + temp + QStringLiteral(" na ") + target
                    + QStringLiteral("::: "),
                dx::ui::MessageKind::Error);
        QFile::remove(temp);
    }
    ui.progressEnd();
}

void RegisterTableProcedureClasses()
{
    RegisterKavraClass<TDBTableDefinitionFromFile>();
    RegisterKavraClass<TCreateTable>();
    RegisterKavraClass<TVyrToSQLite>();
}
