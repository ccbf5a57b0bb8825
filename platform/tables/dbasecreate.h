#pragma once
// A new dBase table file with fields laid out exactly as asked: the type
// letter ("C" text, "D" date, "L" logical, "N" numeric) with its width and
// decimals, as table definitions name them. The file (and its ".cpg" code
// page file) is written at the path, replacing what is there; callers that
// must keep an old table until the new one is whole write it elsewhere
// first. Throws EDatabaseError for a type or layout dBase cannot hold, and
// for a failed write (nothing is left at the path then).
#include <QString>

#include <vector>

namespace dx::tables {

struct TDbaseField {
    QString Name;
    char Type = 'C';
    int Width = 0;
    int Decimals = 0;
};

void CreateDbaseFile(const QString& path, const std::vector<TDbaseField>& fields,
    const QString& codepage = QStringLiteral("CP1250"));

}  // namespace dx::tables
