#include "forest/flat/queryresult.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/flat/flataccessor.h"
#include "forest/flat/querycolumns.h"
#include "forest/flat/queryeval.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

bool IsBooleanColumn(const QString& column)
{
    const TPropInfo* p = TLHCPrezCele::StaticClass().Prop(column);
    return p && p->kind == tkEnumeration && p->enumInfo == &BooleanEnumInfo();
}

TFieldType FieldTypeOf(const TKolonkaDotazu& k)
{
    switch (k.TypeKind()) {
    case tkInteger:
        return TFieldType::ftInteger;
    case tkFloat:
        return TFieldType::ftFloat;
    case tkInt64:
        return TFieldType::ftLargeint;
    case tkEnumeration:
        return IsBooleanColumn(k.Kolonka()) ? TFieldType::ftBoolean : TFieldType::ftString;
    default:
        return TFieldType::ftString;
    }
}

// A dBase name of at most ten characters that no field before it has.
QString DbaseName(const QString& name, QSet<QString>& taken)
{
    QString candidate = name.left(10);
    for (int n = 1; taken.contains(candidate.toUpper()); ++n) {
        const QString suffix = QLatin1Char('_') + QString::number(n);
        candidate = name.left(10 - suffix.size()) + suffix;
    }
    taken.insert(candidate.toUpper());
    return candidate;
}

void Say(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// Moves a file over the target in one rename; a file of the same name in
// another letter case goes too, so that the table layer finds the new one.
void MoveInto(const QString& from, const QString& folder, const QString& fileName)
{
    const QString target = QDir(folder).filePath(fileName);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0)
        throw Exception(
            QString::fromUtf8("Soubor \"%1\" nelze uložit.").arg(QDir::toNativeSeparators(target)));
    const QStringList others = QDir(folder).entryList({fileName}, QDir::Files);
    for (const QString& other : others)
        if (other != fileName && other.compare(fileName, Qt::CaseInsensitive) == 0)
            QFile::remove(QDir(folder).filePath(other));
}

// Creates the table in the folder (closed, empty).
void CreateTable(
    const QString& folder, const QString& fileName, const std::vector<TQueryResultField>& layout, bool dbase)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(fileName);
    std::vector<dx::tables::TFieldDef> defs;
    for (const TQueryResultField& f : layout) {
        dx::tables::TFieldDef d;
        d.Name = dbase ? f.dbaseName : f.name;
        d.DataType = f.type;
        d.Size = f.type == TFieldType::ftString ? f.size : 0;
        defs.push_back(d);
    }
    t.SetFieldDefs(defs);
    t.CreateTable();
}

// Appends one row of values to the open table and posts it.
void AppendRow(TTable& t, const std::vector<TQueryResultField>& layout, const std::vector<QVariant>& row)
{
    t.Append();
    for (size_t i = 0; i < layout.size(); ++i) {
        const QVariant& v = row[i];
        if (v.isNull()) continue;
        dx::tables::TField& field = t.Fields(int(i));
        switch (layout[i].type) {
        case TFieldType::ftInteger:
            field.SetAsInteger(int(v.toLongLong()));
            break;
        case TFieldType::ftLargeint:
            field.SetAsLargeInt(v.toLongLong());
            break;
        case TFieldType::ftFloat:
            field.SetAsFloat(v.toDouble());
            break;
        case TFieldType::ftBoolean:
            field.SetAsBoolean(v.toBool());
            break;
        default:
            field.SetAsString(v.toString());
            break;
        }
    }
    t.Post();
}

// Appends a row for each row of values (all of them held by their fields).
void FillTable(const QString& folder, const QString& fileName, const std::vector<TQueryResultField>& layout,
    const std::vector<const std::vector<QVariant>*>& rows)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(fileName);
    t.Open();
    for (const std::vector<QVariant>* row : rows) AppendRow(t, layout, *row);
    t.Close();
}

// The row as the user knows it: its number among the matches and its
// first values ("řádek 3 (ODD 12, DIL a, POR 1)").
QString RowName(int number, const std::vector<TQueryResultField>& layout, const std::vector<QVariant>& row)
{
    QStringList values;
    for (size_t i = 0; i < layout.size() && values.size() < 3; ++i)
        values << layout[i].name + QLatin1Char(' ') + row[i].toString();
    return QString::fromUtf8("řádek %1 (%2)").arg(number).arg(values.join(QStringLiteral(", ")));
}

// Appends the rows one by one, each written at once, so that a row the
// table refuses is known: it is cancelled and its index (into rows) added
// to refused, together with the table's file name. Rows already in
// refused are passed by.
void FillTableRowByRow(const QString& folder, const QString& fileName,
    const std::vector<TQueryResultField>& layout, const std::vector<const std::vector<QVariant>*>& rows,
    std::map<size_t, QString>& refused)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(fileName);
    t.Open();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (refused.count(r)) continue;
        try {
            AppendRow(t, layout, *rows[r]);
        } catch (const Exception&) {
            t.Cancel();
            refused.emplace(r, fileName);
        }
    }
    t.Close();
}

}  // namespace

std::vector<TQueryResultField> QueryResultLayout(TKolonkaDotazuMN& query)
{
    std::vector<TQueryResultField> layout;
    QSet<QString> taken;
    for (int i = 0; i < query.Count(); ++i) {
        TKolonkaDotazu* k = query.Kolonka(i);
        if (!k || !k->Exportuje()) continue;
        TQueryResultField f;
        f.name = k->Kolonka();
        f.column = k->Kolonka();
        f.type = FieldTypeOf(*k);
        f.size = f.type == TFieldType::ftString ? std::clamp(k->DelkaFtString(), 1, kQueryTextFieldMax) : 0;
        f.dbaseName = DbaseName(f.name, taken);
        layout.push_back(f);
        if (k->Kolonka().compare(QLatin1String("PSK_TEXT"), Qt::CaseInsensitive) == 0
            && f.type == TFieldType::ftString)
            for (int n = 1; n <= 3; ++n) {
                TQueryResultField c = f;
                c.name = f.name + QString::number(n);
                c.column.clear();
                c.dbaseName = DbaseName(c.name, taken);
                layout.push_back(c);
            }
    }
    return layout;
}

std::vector<QVariant> ReadQueryResultRow(const std::vector<TQueryResultField>& layout, TElement* accessor)
{
    std::vector<QVariant> row;
    row.reserve(layout.size());
    const TClassInfo& cls = accessor->ClassType();
    for (const TQueryResultField& f : layout) {
        const TPropInfo* p = f.column.isEmpty() ? nullptr : cls.Prop(f.column);
        if (!p || !p->CanRead()) {
            row.emplace_back();
            continue;
        }
        switch (f.type) {
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
            row.emplace_back(PropValueOrdinal(p->get(accessor)));
            break;
        case TFieldType::ftFloat:
            row.emplace_back(PropValueFloat(p->get(accessor)));
            break;
        case TFieldType::ftBoolean:
            row.emplace_back(PropValueOrdinal(p->get(accessor)) != 0);
            break;
        default:
            row.emplace_back(PropValueToText(accessor, *p));
            break;
        }
    }
    return row;
}

QString SlozkaVysledkuDotazu(TLesniCelek& unit)
{
    QString base;
    if (TpolozkaSeznamuCelku* item = unit.PolozkaSeznamuCelkuOdkudPochazi())
        base = item->AdresarSpolecnychPomDat();
    if (base.trimmed().isEmpty()) base = unit.AdresarSpolecnychPomDat();
    if (base.trimmed().isEmpty())
        base = QDir(dx::paths::writableRoot())
                   .filePath(QStringLiteral("PomData/")
                       + unit.LHC()->GetPropertyStringByName(QStringLiteral("LHC_KOD")));
    const QString folder = QDir(base.trimmed()).filePath(QStringLiteral("dotazVysl"));
    if (!QDir().mkpath(folder))
        throw Exception(
            QString::fromUtf8("Složku \"%1\" nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

void WriteQueryResultTables(const QString& folder, const QString& name, std::vector<TQueryResultField> layout,
    const std::vector<std::vector<QVariant>>& rows, TQueryRunResult& result)
{
    // Text fields as wide as their longest value; a row with a value no
    // field can hold is told and left out.
    std::vector<const std::vector<QVariant>*> kept;
    kept.reserve(rows.size());
    for (const std::vector<QVariant>& row : rows) {
        bool fits = true;
        for (size_t i = 0; i < layout.size() && fits; ++i) {
            if (layout[i].type != TFieldType::ftString || row[i].isNull()) continue;
            const QString text = row[i].toString();
            if (text.size() > kQueryTextFieldMax) {
                Say(QStringLiteral(" v tabulce ") + name + QString::fromUtf8(" nemohu uložit do kolnoky \"")
                    + layout[i].name + QStringLiteral("\" hodnotu \"") + text + QStringLiteral("\"."));
                fits = false;
            }
        }
        if (!fits) continue;
        for (size_t i = 0; i < layout.size(); ++i)
            if (layout[i].type == TFieldType::ftString && !row[i].isNull())
                layout[i].size = std::max(layout[i].size, int(row[i].toString().size()));
        kept.push_back(&row);
    }
    if (!QDir().mkpath(folder))
        throw Exception(
            QString::fromUtf8("Složku \"%1\" nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));
    QTemporaryDir temp(QDir(folder).filePath(QStringLiteral(".dotaz-XXXXXX")));
    if (!temp.isValid())
        throw Exception(
            QString::fromUtf8("Ve složce \"%1\" nelze zapisovat.").arg(QDir::toNativeSeparators(folder)));
    const QString db = name + QStringLiteral(".db");
    const QString dbf = name + QStringLiteral(".dbf");
    CreateTable(temp.path(), db, layout, false);
    CreateTable(temp.path(), dbf, layout, true);
    std::map<size_t, QString> refused;
    try {
        // The rows go to the files once, at the commit, not with every post.
        dx::tables::TWriteBatch batch(temp.path());
        FillTable(temp.path(), db, layout, kept);
        FillTable(temp.path(), dbf, layout, kept);
        batch.Commit();
    } catch (const Exception&) {
        // A row one of the tables refuses stopped the batch (nothing of it
        // was written). The tables are made again and filled row by row;
        // a row either table refuses is left out of both, so both hold the
        // same rows: a refusal by the second table fills the first again.
        for (size_t before = size_t(-1); before != refused.size();) {
            before = refused.size();
            CreateTable(temp.path(), db, layout, false);
            CreateTable(temp.path(), dbf, layout, true);
            FillTableRowByRow(temp.path(), db, layout, kept, refused);
            FillTableRowByRow(temp.path(), dbf, layout, kept, refused);
        }
        // Nothing refused: the batch failed for the folder, not for a row.
        if (refused.empty()) throw;
        for (const auto& [r, table] : refused)
            Say(QStringLiteral(" v tabulce ") + table + QString::fromUtf8(" nemohu uložit ")
                + RowName(int(kept[r] - rows.data()) + 1, layout, *kept[r]) + QStringLiteral("."));
        std::vector<const std::vector<QVariant>*> written;
        for (size_t r = 0; r < kept.size(); ++r)
            if (!refused.count(r)) written.push_back(kept[r]);
        kept = std::move(written);
    }
    // Both tables are whole: each file replaces its former one by a rename.
    const QStringList files = QDir(temp.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files) MoveInto(QDir(temp.path()).filePath(f), folder, f);
    result.rowsWritten = int(kept.size());
    result.paradoxPath = QDir(folder).filePath(db);
    result.dbasePath = QDir(folder).filePath(dbf);
}

TQueryRunResult ProvedDotaz(TLesniCelek& unit, TKolonkaDotazuMN& query, const QString& folder)
{
    TQueryRunResult result;
    const std::vector<TQueryResultField> layout = QueryResultLayout(query);
    std::vector<std::vector<QVariant>> rows;
    result.error = WalkQuery(unit, query, [&](const TNastaveniODD&, TElement* accessor) {
        rows.push_back(ReadQueryResultRow(layout, accessor));
    });
    if (!result.error.isEmpty()) return result;
    result.matches = int(rows.size());
    const QString name
        = query.Nazev().trimmed().isEmpty() ? QStringLiteral("dotaz") : query.Nazev().trimmed();
    WriteQueryResultTables(
        folder.isEmpty() ? SlozkaVysledkuDotazu(unit) : folder, name, layout, rows, result);
    return result;
}
