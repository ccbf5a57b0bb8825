#pragma once
// Word-processor templates (.dotx) built from a text description, one
// statement a line ("#" starts a comment line):
//
//   title TEXT       a bold heading paragraph
//   p TEXT           a paragraph; {NAME} in it is a text form field named
//                    NAME with a bookmark of that name around it, {NAME|X}
//                    one whose default text is X
//   break            a page break
//
// Used by the tool mkdocument, which builds the letter templates at build
// time.
#include <QByteArray>
#include <QString>

namespace dx::document {

// The package bytes; throws EDocumentError naming the line of a statement
// it does not know or a field it cannot read.
QByteArray BuildDocumentBytes(const QString& description);
// Writes them as path (whole, under a temporary name renamed).
void BuildDocumentFile(const QString& description, const QString& path);

}  // namespace dx::document
