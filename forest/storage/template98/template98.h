#pragma once
// The empty 1998 Paradox table set of a new unit: its description in text
// (tables.txt beside this file, grammar at its top) and the tables made
// from it.
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QString>

#include <vector>

namespace dx::template98 {

// The folders of the table set.
enum class TFolder {
    Data,       // the unit's data directory
    Phs,        // the folder PHS beside it
    Ciselnik    // the program-wide code-list folder CISELNIK
};

struct TTemplateTable {
    TFolder folder = TFolder::Data;
    QString file;                               // "ODDELENI.DB"
    std::vector<dx::tables::TFieldDef> fields;  // in table order
    int keyFields = 0;                          // leading fields of the primary index
    // The field of that name (case ignored), or nullptr.
    const dx::tables::TFieldDef* Field(const QString& name) const;
};

// A fault of the template's text; the message names the line.
class ETemplateError : public Exception {
public:
    using Exception::Exception;
};

// Parses the template's text. Throws ETemplateError on an unknown
// statement, folder or type, a width out of 1..255, a key after a plain
// field, a field outside a table, a table without fields, a name given
// twice in one table or a table given twice in one folder.
std::vector<TTemplateTable> ParseTemplate(const QString& text);

// Reads and parses a template file; ETemplateError also when it cannot be
// read.
std::vector<TTemplateTable> ReadTemplate(const QString& path);

// The table of that folder and file name (case ignored), or nullptr.
const TTemplateTable* FindTable(const std::vector<TTemplateTable>& tables, TFolder folder,
                                const QString& file);

// Creates the empty tables (with their primary indexes) in the folders,
// making the folders when missing; an existing table of the same name is
// replaced. A folder given empty skips its tables. Throws
// dx::tables::EDatabaseError when a table cannot be written.
void CreateTemplate(const std::vector<TTemplateTable>& tables, const QString& dataDir,
                    const QString& phsDir, const QString& ciselnikDir);

} // namespace dx::template98
