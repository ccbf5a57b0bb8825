#pragma once
// Table definitions: a ".CRT" text file or the header of an existing
// ".DBF" file (a template) read into field definitions (TFieldDefElement
// children of an owner entity, in field order), and new dBase tables
// created from them. A new table is written whole under a temporary name
// beside the old one, which it replaces only once it is complete; field
// names and types are checked before anything is written.
#include "core/model/entity.h"

#include <QString>

#include <memory>

class TFieldDefElement;

namespace dx::exchange {

// The field definition of a ".CRT" file; the key field CISLO of width 8 is
// appended when the file names none. None when the file cannot be opened.
// Refused lines are reported, one error box each.
std::unique_ptr<TOwnerEntity> ReadFieldDefsFromCrt(const QString& path);
// The fields of a template's header; none when the file does not exist,
// an empty definition when it cannot be opened. A header shorter than it
// claims raises.
std::unique_ptr<TOwnerEntity> ReadFieldDefsFromDbfHeader(const QString& path);
// By the extension in upper case: ".DBF" a template, ".CRT" a ".CRT" file;
// none for any other extension.
std::unique_ptr<TOwnerEntity> ReadFieldDefsFromFile(const QString& path);

// Creates the dBase table at tablePath with the TFieldDefElement children
// of the definition, replacing an existing file of that name once the new
// one is whole. A definition the table cannot take (a bad or repeated
// field name, an unknown type, a width out of range) or a failed write is
// reported in the box "Nemohu vytvořit tabulku …" and leaves the old file
// as it was; false then.
bool CreateTableFromFieldDefs(const QString& tablePath, TEntity& definition);

// The table from a ".CRT" file (key field of width 6) or a template, when
// the definition holds at least two fields. fieldsRead: at least one field
// line or descriptor was read, whether or not the table was made. The
// result says whether the table was made.
bool CreateTableFromCrt(const QString& crtPath, const QString& tablePath, bool& fieldsRead);
bool CreateTableFromDbfHeader(const QString& dbfPath, const QString& tablePath, bool& fieldsRead);
// By the definition's extension exactly as written: ".DBF" or ".CRT";
// anything else (the lower-case forms too) does nothing.
bool CreateTableFromDefinitionFile(const QString& definitionPath, const QString& tablePath, bool& fieldsRead);

// Why a field definition cannot make a dBase field; empty when it can.
QString FieldDefProblem(const TFieldDefElement& field);

}  // namespace dx::exchange
