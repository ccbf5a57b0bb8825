#pragma once
// Numeric columns of a Paradox table read by pxlib alone, a reader
// independent of the program's table layer, for the tests that check what a
// save wrote into the 1998 table set.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <vector>

extern "C" {
#include <paradox.h>
}

// Every record of the Paradox table at path read by pxlib alone, as a Row
// appended to out: each(row, field, value) is called for each field that is
// not empty, and the values are freed afterwards. A table pxlib cannot open
// adds a failure.
template <class Row, class Each> void PxEachRecord(const QString& path, std::vector<Row>& out, Each each)
{
    pxdoc_t* px = PX_new();
    if (path.isEmpty() || PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        return;
    }
    pxfield_t* f = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        pxval_t** vals = PX_retrieve_record(px, r);
        if (!vals) continue;
        Row row;
        for (int i = 0; i < n; ++i) {
            pxval_t* v = vals[i];
            if (!v->isnull) each(row, f[i], *v);
            if (!v->isnull && f[i].px_ftype == pxfAlpha) px->free(px, v->value.str.val);
            px->free(px, v);
        }
        px->free(px, vals);
        out.push_back(std::move(row));
    }
    PX_close(px);
    PX_delete(px);
}

// Numeric columns of a Paradox table read by pxlib alone, one map per row
// (upper-cased field name -> value; texts and empty fields left out).
inline std::vector<std::map<QString, double>> PxNumbers(const QString& folder, const char* table)
{
    std::vector<std::map<QString, double>> out;
    QString path;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.fileName().compare(QLatin1String(table), Qt::CaseInsensitive) == 0) path = fi.filePath();
    if (path.isEmpty()) {
        ADD_FAILURE() << "no table " << table << " in " << folder.toStdString();
        return out;
    }
    PxEachRecord(path, out, [](std::map<QString, double>& row, const pxfield_t& f, const pxval_t& v) {
        const QString name = QString::fromLatin1(f.px_fname).toUpper();
        if (f.px_ftype == pxfShort || f.px_ftype == pxfLong || f.px_ftype == pxfAutoInc)
            row[name] = double(v.value.lval);
        else if (f.px_ftype == pxfNumber || f.px_ftype == pxfCurrency)
            row[name] = v.value.dval;
    });
    return out;
}

// The text columns of a Paradox table read by pxlib alone, one map per row
// (field name as declared -> text as stored, code page 1250 not decoded;
// empty fields left out).
inline std::vector<std::map<QString, QString>> PxTexts(const QString& path)
{
    std::vector<std::map<QString, QString>> out;
    PxEachRecord(path, out, [](std::map<QString, QString>& row, const pxfield_t& f, const pxval_t& v) {
        if (f.px_ftype == pxfAlpha)
            row[QString::fromLatin1(f.px_fname)] = QString::fromLatin1(v.value.str.val, int(v.value.str.len));
    });
    return out;
}
