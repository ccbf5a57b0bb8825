// The sample unit the build writes against what the program reads of it:
// every code list the code-list catalogue names for SQLite mode is a table
// of the database it belongs to, with the key, index and read fields the
// look-ups use, and the SQLite code-list module opens all of them on the
// sample unit.
#include "forest/codes/codelistattach.h"
#include "forest/codes/codelistcatalog.h"
#include "platform/tables/tables.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

using dx::tables::TQuery;
using dx::tables::TSqlConnection;

namespace {

QString Root() { return QStringLiteral(DX_SAMPLE_ROOT); }
QString Unit() { return QStringLiteral(DX_SAMPLE_UNIT); }
QString CodeLists() { return Root() + QStringLiteral("/CiselLITE/ciselniky.s3db"); }
QString Plan() { return Root() + QStringLiteral("/LHC/") + Unit() + QStringLiteral("/data/") + Unit() + QStringLiteral(".s3db"); }
QString Phs() { return Root() + QStringLiteral("/LHC/") + Unit() + QStringLiteral("/PHS/PHS.s3db"); }
QString Categories() { return Root() + QStringLiteral("/LHC/") + Unit() + QStringLiteral("/PHS/KategPor.s3db"); }

QString DatabaseOf(TCodeListDatabase database)
{
    switch (database) {
    case TCodeListDatabase::CodeLists: return CodeLists();
    case TCodeListDatabase::Phs: return Phs();
    case TCodeListDatabase::StandCategories: return Categories();
    case TCodeListDatabase::None: break;
    }
    return {};
}

// Upper-cased column names of a table; empty when the table is missing.
QStringList Columns(const QString& databasePath, const QString& table)
{
    TSqlConnection c(databasePath);
    c.SetReadOnly(true);
    c.Open();
    TQuery q(&c);
    q.SetSQL(QStringLiteral("Select * from \"%1\" where 0").arg(table));
    try {
        q.Open();
    } catch (const std::exception&) {
        return {};
    }
    QStringList names;
    for (int i = 0; i < q.FieldCount(); ++i)
        names << q.Fields(i).FieldName().toUpper();
    return names;
}

TEST(SampleUnit, HoldsEveryCodeListTableWithTheFieldsItsLookupsRead)
{
    ASSERT_TRUE(QFileInfo(Plan()).isFile()) << "the build did not write " << Plan().toStdString();
    int tables = 0;
    for (const TCodeListInfo& info : CodeListCatalogue()) {
        if (!info.sqliteTable)
            continue;
        const QString table = QLatin1String(info.sqliteTable);
        const QStringList columns = Columns(DatabaseOf(info.database), table);
        ASSERT_FALSE(columns.isEmpty()) << info.facadeProperty << ": no table " << info.sqliteTable;
        ++tables;
        for (const char* fields : {info.keyFields, info.indexFields, info.fieldsRead}) {
            if (!fields)
                continue;
            for (const QString& field : QString::fromLatin1(fields).split(u';', Qt::SkipEmptyParts))
                EXPECT_TRUE(columns.contains(field.toUpper()))
                    << info.facadeProperty << ": " << info.sqliteTable << " lacks " << field.toStdString();
        }
    }
    EXPECT_GT(tables, 60);
    // The special-status list read instead while special states are kept
    // without nature-protection codes.
    EXPECT_FALSE(Columns(CodeLists(), QLatin1String(kZvlStatBezOchranyTable)).isEmpty());
}

TEST(SampleUnit, OpensInTheSqliteCodeListModule)
{
    for (bool withoutProtection : {false, true}) {
        TCiselnikLiteSettings settings;
        settings.codeListDatabase = CodeLists();
        settings.CiselnikZvlStBezOchrPrir = withoutProtection;
        TCiselnikLiteModule module(Plan(), settings);
        EXPECT_EQ(QFileInfo(module.StandCategoryDatabasePath()).fileName(), QStringLiteral("KategPor.s3db"));
        module.FormCreate();
        for (const TCodeListInfo& info : CodeListCatalogue()) {
            if (!info.sqliteTable)
                continue;
            TQuery* query = module.Query(info.sqliteSlot);
            ASSERT_TRUE(query) << info.facadeProperty << " was not opened";
            EXPECT_FALSE(query->IsEmpty()) << info.facadeProperty << " (" << info.sqliteTable << ") has no rows";
        }
    }
}

} // namespace
