#pragma once
// Every value of a Paradox table read by pxlib alone (no table layer of
// the program), for the conformance suites of both Paradox table sets.
#include "forest/unit/pxnumbers_test.h"
#include "forest/unit/sourceconformance_read_test.h"
#include "platform/tables/tables.h"

#include <QVariant>

#include <cmath>
#include <map>
#include <vector>

using TPxRow = std::map<QString, QVariant>;  // field name upper-cased -> value (empty field: invalid)

// The table's file in the folder (its name matched without regard to
// case); empty when there is none.
inline QString PxTable(const QString& folder, const QString& file)
{
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.fileName().compare(file, Qt::CaseInsensitive) == 0) return fi.filePath();
    return {};
}

// The rows of the table (texts as stored, code page not decoded); no rows
// when the folder has no such table. fields: the field names as declared.
inline std::vector<TPxRow> PxRows(const QString& folder, const QString& file, QStringList* fields = nullptr)
{
    std::vector<TPxRow> out;
    const QString path = PxTable(folder, file);
    if (path.isEmpty()) return out;
    if (fields) {
        pxdoc_t* px = PX_new();
        if (PX_open_file(px, QFile::encodeName(path).constData()) == 0) {
            pxfield_t* f = PX_get_fields(px);
            for (int i = 0; i < PX_get_num_fields(px); ++i) *fields << QString::fromLatin1(f[i].px_fname);
            PX_close(px);
        }
        PX_delete(px);
    }
    PxEachRecord(path, out, [](TPxRow& row, const pxfield_t& f, const pxval_t& v) {
        QVariant value;
        switch (f.px_ftype) {
        case pxfAlpha:
            value = QString::fromLatin1(v.value.str.val, int(v.value.str.len));
            break;
        case pxfShort:
        case pxfLong:
        case pxfAutoInc:
            value = qint64(v.value.lval);
            break;
        case pxfNumber:
        case pxfCurrency:
            value = v.value.dval;
            break;
        default:
            break;
        }
        row[QString::fromLatin1(f.px_fname).toUpper()] = value;
    });
    return out;
}

// A whole-number field of the row (-1 when it is empty or missing).
inline qint64 PxId(const TPxRow& row, const char* column)
{
    auto it = row.find(QLatin1String(column));
    return it == row.end() || !it->second.isValid() ? -1 : qint64(std::llround(it->second.toDouble()));
}

// A field of the row as text (numbers as they print; empty when empty).
inline QString PxText(const TPxRow& row, const QString& column)
{
    auto it = row.find(column.toUpper());
    if (it == row.end() || !it->second.isValid()) return {};
    return it->second.typeId() == QMetaType::Double ? QString::number(it->second.toDouble(), 'f', 3)
                                                    : it->second.toString();
}

// The rows of a level's table as the conformance suite compares them: keyed
// by ID and VAZBA (damage: by its kind), with the sampled columns and the
// compartment's number.
inline std::vector<conformance::TStoredRow> PxStoredRows(
    const std::vector<TPxRow>& rows, TPlanLevel level, const std::vector<conformance::TSampled>& sampled)
{
    std::vector<conformance::TStoredRow> out;
    for (const TPxRow& row : rows) {
        conformance::TStoredRow stored {conformance::IdKey(level, PxId(row, "ID"), PxId(row, "VAZBA"),
                                            PxText(row, QStringLiteral("Druh_poskozeni"))),
            {}};
        for (const conformance::TSampled& s : sampled)
            if (s.level == level)
                stored.values[QLatin1String(s.column)] = PxText(row, QLatin1String(s.column));
        if (level == TPlanLevel::Oddeleni)
            stored.values[QStringLiteral("ODD")] = PxText(row, QStringLiteral("ODD"));
        out.push_back(std::move(stored));
    }
    return out;
}

// A second row of the first species' code in its storey of DREVINA.DB in
// the folder; the new row's key.
inline QString PxRepeatSpeciesRow(const QString& folder)
{
    dx::tables::TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QStringLiteral("DREVINA.DB"));
    t.Open();
    t.First();
    const qint64 storey = qint64(t.FieldByName(QStringLiteral("VAZBA")).AsFloat());
    const QString code = t.FieldByName(QStringLiteral("DR_ZKR")).AsString();
    const qint64 repeated = 990001;
    t.Append();
    t.FieldByName(QStringLiteral("ID")).SetAsInteger(int(repeated));
    t.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(int(storey));
    t.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(code);
    t.Post();
    return conformance::IdKey(TPlanLevel::Drevina, repeated, storey);
}
