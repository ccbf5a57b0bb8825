#pragma once
// Per-unit code lists and the owner list brought by the institute's
// standard exchange files ("Cis_051.FST" ... "Cis_055.FST", "Maj.FST").
//
// Both layouts are 8-bit text in code page 1250, lines ended by CR LF (a
// bare LF is taken as well). Letters written in code page 852 inside the
// values are turned into their Windows-1250 forms (ConvertCP852ToAnsi).
//
// Code-list file:
//   line 1            the code list's name
//   line 2            the number of columns N (a plain decimal integer)
//   lines 3 .. N+2    the column names (taken upper-cased)
//   line N+3          its first character is the value separator
//   line N+4          the number of data rows R (a plain decimal integer)
//   then R rows       N values separated by the separator
//
// Data file (the owners):
//   line 1            its first character is the value separator
//   line 2            its first character separates several values of one field
//   line 3            the number of columns N (only its digits count)
//   lines 4 .. N+3    the column names (taken upper-cased)
//   line N+4          the number of data rows R (only its digits count)
//   then R rows       N values separated by the separator
//
// A row may end with one surplus separator (an empty value after the last
// column). The whole file is read and checked before the target set is
// touched, so a file that is missing, cut short or has a row of the wrong
// length, or a value that is not a number where the property it fills is a
// number (reported with the line and the column), leaves the set as it was
// and is reported in one message. Only a plain file is read: a named pipe
// or a device in its place is refused, never waited on, and a name that is
// a symbolic link is refused (nothing is read through a link).
#include "platform/errors/exception.h"

#include <QString>
#include <QStringList>

#include <vector>

class TLesniMnozina;
class TmajetkyMN;

// A missing or damaged exchange file; the message names the file and, for
// a damaged one, the line.
class EExchangeFile : public Exception {
public:
    using Exception::Exception;
};

// The parsed content of one exchange file.
struct TExchangeFile {
    QString name;                      // the code list's name (code-list files)
    QStringList fields;                // upper-cased, in header order
    std::vector<QStringList> records;  // each as many values as fields
    std::vector<int> lines;            // the line number (from 1) of each record
};

// Read and check a whole file; throw EExchangeFile.
TExchangeFile ReadStandardCodeListFile(const QString& path);
TExchangeFile ReadStandardDataFile(const QString& path);

// Fill the set from an exchange code-list file: one new element per record
// (a repeated code still makes a new one), keyed by the record number from
// 1, each field stored into the like-named property of the element (fields
// without one are ignored). Elements go into the set after all records were
// read and set. True when the set was filled; false after one error message
// (the set unchanged).
bool LoadStandardCodeList(const QString& path, TLesniMnozina* set);

// The same for an exchange owner file into an owner set; the field MAJ_KOD
// goes into the property MAJ_KOD_C, every field into "<field>_C".
bool LoadStandardMajetky(const QString& path, TmajetkyMN* set);
