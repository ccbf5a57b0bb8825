#pragma once
// The spreadsheet reports as a person reads them: a saved workbook read by
// openpyxl (the python3 program, independent of our workbook layer), the
// sample unit opened from the build's data, and the office program that
// turns a report into a PDF whose texts pdftotext finds.
#include "forest/unit/unitfixture_test.h"
#include "platform/testmain/python.h"
#include "platform/workbook/excel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

// The cells of a sheet with what it holds beside them.
struct TXlsxList {
    bool read = false;
    QString error;
    QMap<std::pair<int, int>, QString> cells;          // (row, column) -> value as text
    QStringList merges;                                // "J12:J14"
    QList<int> rowBreaks;                              // the row a manual break stands above
    QMap<QString, QString> names;                      // workbook-defined name -> "List1!$B$2"
    QMap<std::pair<int, int>, QString> bottomBorders;  // border style under a cell, where there is one
    int maxRow = 0;

    QString At(int row, int column) const { return cells.value({row, column}); }
};

inline TXlsxList ReadXlsx(const QString& path, const QString& sheet = QStringLiteral("List1"))
{
    static const char* const kReader = R"PY(
import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb[sys.argv[2]]
out = {"cells": [], "merges": [str(m) for m in ws.merged_cells.ranges],
       "breaks": [b.id + 1 for b in ws.row_breaks.brk], "names": {}, "borders": [], "maxRow": ws.max_row}
try:
    items = wb.defined_names.items()
except AttributeError:
    items = [(d.name, d) for d in wb.defined_names.definedName]
for name, d in items:
    out["names"][name] = d.attr_text
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            out["cells"].append([c.row, c.column, str(c.value)])
        if c.border is not None and c.border.bottom is not None and c.border.bottom.style:
            out["borders"].append([c.row, c.column, c.border.bottom.style])
print(json.dumps(out))
)PY";
    TXlsxList list;
    const dx::testing::TPythonRun p = dx::testing::RunPython(QString::fromUtf8(kReader), {path, sheet});
    if (!p.ok()) {
        list.error = QString::fromUtf8(p.err);
        return list;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.out).object();
    for (const QJsonValue& v : o.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray a = v.toArray();
        list.cells.insert({a[0].toInt(), a[1].toInt()}, a[2].toString());
    }
    for (const QJsonValue& v : o.value(QStringLiteral("borders")).toArray()) {
        const QJsonArray a = v.toArray();
        list.bottomBorders.insert({a[0].toInt(), a[1].toInt()}, a[2].toString());
    }
    for (const QJsonValue& v : o.value(QStringLiteral("merges")).toArray()) list.merges << v.toString();
    for (const QJsonValue& v : o.value(QStringLiteral("breaks")).toArray()) list.rowBreaks << v.toInt();
    const QJsonObject names = o.value(QStringLiteral("names")).toObject();
    for (auto it = names.begin(); it != names.end(); ++it) list.names.insert(it.key(), it.value().toString());
    list.maxRow = o.value(QStringLiteral("maxRow")).toInt();
    list.read = true;
    return list;
}

// A number as the reports write it (either decimal separator).
inline double CisloZTextu(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// The texts of the report's first page as the office program prints it;
// empty when there is no office program (the caller skips then).
inline QString PdfText(const QString& document, const QString& folder, QString& png)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return {};
    QProcess p;
    p.start(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), folder, document});
    p.waitForFinished(240000);
    const QString pdf
        = folder + QLatin1Char('/') + QFileInfo(document).completeBaseName() + QStringLiteral(".pdf");
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    t.waitForFinished(60000);
    QProcess r;
    png = folder + QStringLiteral("/page");
    r.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, png});
    r.waitForFinished(60000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

// The sample unit for the reports, with the report layer emptied after
// each test (the application and its workbooks are the process's).
class ReportUnitTest : public SampleUnitTest {
protected:
    void TearDown() override
    {
        dx::workbook::ExcelCloseAllWorkbooks();
        dx::workbook::ExcelApp = {};
        dx::workbook::ExcelWorkbook = {};
        SampleUnitTest::TearDown();
    }
    QStringList MessageTexts() const { return m_ui.texts(dx::ui::Interaction::Kind::Message); }
    static QString ProgramFolder() { return QStringLiteral(DX_REPORT_PROGRAM_FOLDER); }
};
