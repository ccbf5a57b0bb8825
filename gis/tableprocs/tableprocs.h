#pragma once
// The table procedures of the script language: a table file created from
// field definitions or a definition file, the field definitions of a table
// file, and the copy of every Paradox table of a forest-data folder and of
// its sibling folder "PHS" into one SQLite database.
#include "core/tools/tool.h"

class TStringListElement;

// Creates the dBase table TableName from the field definitions given one
// by one through NextFieldDef (name, type letter, size, decimals as comma
// text), or from the definition file or template named there. Error and
// Result: 0 done, 1 no table name or no fields, 2 no field read from the
// definition file, 3 a definition of fewer than three items.
class TCreateTable : public TResultTool {
    KAVRA_CLASS(TCreateTable, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TCreateTable>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;

    // The child "DBF_Def", made on first use.
    TStringListElement* DBFDefinition();
    void AddFieldDef(const QString& text);

    QString TableName;
    QString CRTFileName;

private:
    quint32 m_definition = 0;
};

// Output: a new entity of the field definitions of a ".DBF" header or a
// ".CRT" file; none for another extension.
class TDBTableDefinitionFromFile : public TTool {
    KAVRA_CLASS(TDBTableDefinitionFromFile, TTool)
public:
    static void DescribeClass(TClassBuilder<TDBTableDefinitionFromFile>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString FileName;
};

// Copies the Paradox tables (".DB") of VyrDirectory and of its sibling
// "PHS" into the SQLite database FileName, those of "PHS" with the prefix
// "phs_". Each table of the database is made anew from its Paradox table,
// so a second copy replaces the rows of the first. The database is written
// under a temporary name beside it and takes its name only when whole; the
// tables of a folder whose copy failed stay as they were. Result "0", or "1"
// when VyrDirectory does not exist.
class TVyrToSQLite : public TResultTool {
    KAVRA_CLASS(TVyrToSQLite, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TVyrToSQLite>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString VyrDirectory;
    QString FileName;
};

namespace dx::tableprocs {
// The items of a comma text: separated by commas or blanks, an item in
// double quotes keeping its commas and blanks ("" for a quote).
QStringList CommaTextItems(const QString& text);
// Whether a table or column name may be written into a statement: not
// empty, no control character and no backquote.
bool IsSafeName(const QString& name);
}  // namespace dx::tableprocs

void RegisterTableProcedureClasses();
