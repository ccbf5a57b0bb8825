#pragma once
// Test fixtures written straight through pxlib and shapelib, without the
// table layer, so that the layer is read against files it did not write.
#include <QString>
#include <QVariant>

#include <vector>

namespace dx::tables::fixtures {

struct Column {
    const char* name;
    char type;  // pxlib field type (pxfAlpha, pxfLong, ...); dBase: 'C', 'N', 'F', 'L', 'D'
    int len;    // byte length (Paradox), width (dBase)
    int decimals = 0;
};

using Rows = std::vector<std::vector<QVariant>>;

// A Paradox table, text stored in the code page (converted with iconv); primaryKeys > 0 makes a keyed table,
// password an encrypted one. Rows are written in the order given.
void writeParadox(const QString& path, const std::vector<Column>& columns, const Rows& rows, int codepage,
    int primaryKeys = 0, const char* password = nullptr);

// A dBase table; text stored in the code page through iconv; the code page
// is also named in a ".cpg" file when cpgText is not empty.
void writeDbase(const QString& path, const std::vector<Column>& columns, const Rows& rows,
    const char* codepage, const char* cpgText = "");

}  // namespace dx::tables::fixtures

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
