#pragma once
// Workbooks made from a text description: the report templates of the
// program are built this way at build time (the tool mkworkbook), and an
// empty workbook is one made from an empty description.
//
// One statement a line, "#" starts a comment:
//   template                      the package is a template (.xltx)
//   sheet NAME                    a new sheet; cells below go there
//   style NAME [bold] [italic] [size=N] [font=FACE] [border=thin|medium|thick] [format=CODE] [wrap] [center]
//   width COLUMN WIDTH            a column's width ("B 24")
//   height ROW POINTS             a row's height
//   cell REF [style=NAME] VALUE   VALUE: "text" (with "" for a quote), a
//                                 number, true/false, or =FORMULA to the
//                                 end of the line
//   name NAME REF                 a workbook-defined name for a cell or
//                                 range of the current sheet
//   merge RANGE                   merged cells
//   break ROW                     a manual page break above the row
//   page [landscape|portrait] [fitwidth]   the sheet printed across or
//                                 upright, and one page wide (as many
//                                 pages down as it takes)
//   format conditional RANGE =FORMULA   a conditional format (bold) by formula
// The first sheet is "List1" when no sheet is named.
#include "platform/archive/archive.h"

#include <QList>
#include <QString>

namespace dx::workbook {

// The package's parts; throws EWorkbookError naming the line of a
// statement it cannot read.
QList<archive::TMemoryEntry> BuildWorkbookParts(const QString& description, bool* isTemplate = nullptr);
// Writes the package to path (under a temporary name, renamed).
void BuildWorkbookFile(const QString& description, const QString& path);

}  // namespace dx::workbook
