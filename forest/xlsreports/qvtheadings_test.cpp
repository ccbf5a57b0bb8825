// The headings of the state forest report set over the sample unit, read
// back by openpyxl: every report whose template marks where the unit's code
// and name go shows them there, and no report keeps a placeholder of its
// template.
#include "forest/xlsreports/qvtrun.h"

#include "forest/element/forestelement.h"
#include "forest/records/records.h"
#include "forest/stats/registration.h"
#include "forest/stats/statistics.h"
#include "forest/unit/unitfixture_test.h"
#include "forest/xlsreports/registration.h"
#include "platform/testmain/python.h"
#include "platform/workbook/excel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>

using namespace dx::xlsreports;
using namespace dx::workbook;

namespace {

// Per workbook: the cells that still hold a placeholder, and the texts of
// the first three rows of every sheet.
const char* const kScan = R"PY(
import json, sys
import openpyxl
out = {}
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    left, head = [], []
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if isinstance(c.value, str):
                    if any(p in c.value for p in ("(kód)", "(název)", "(od)", "(do)")):
                        left.append(ws.title + "!" + c.coordinate + " " + c.value)
                    if c.row <= 3:
                        head.append(c.value)
    out[path] = {"left": left, "head": head}
print(json.dumps(out))
)PY";

// The templates of the program folder whose heading has the unit's code or
// name to fill, by name.
const char* const kMarked = R"PY(
import glob, json, os, sys
import openpyxl
out = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.xltx"))):
    wb = openpyxl.load_workbook(path)
    if any(isinstance(c.value, str) and c.value in ("(kód)", "(název)")
           for ws in wb.worksheets for row in ws.iter_rows(max_row=3) for c in row):
        out.append(os.path.splitext(os.path.basename(path))[0])
print(json.dumps(out))
)PY";

QJsonDocument Python(const char* script, const QStringList& args)
{
    const dx::testing::TPythonRun p = dx::testing::RunPython(QString::fromUtf8(script), args, {}, 600000);
    if (!p.ok()) {
        ADD_FAILURE() << p.err.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.out);
}

class ReportHeadings : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        RegisterXlsReportLayouts();
    }
    void TearDown() override
    {
        ExcelCloseAllWorkbooks();
        ExcelApp = {};
        ExcelWorkbook = {};
        SampleUnitTest::TearDown();
    }
};

TEST_F(ReportHeadings, EveryReportNamesTheUnitWhereItsTemplateSaysAndKeepsNoPlaceholder)
{
    QSet<QString> marked;
    for (const QJsonValue& v : Python(kMarked, {QStringLiteral(DX_REPORT_PROGRAM_FOLDER "/sablony")}).array())
        marked.insert(v.toString());
    ASSERT_GT(marked.size(), 20);

    auto u = Open(LiteData());
    QStringList sets;
    for (const TVystupQVT& v : VystupyQVT()) AddStringIfMissing(sets, QLatin1String(v.sada));
    ProvedStatistiky(*u, sets);
    VystupDoExceluProSestavyQVT(*u, QStringLiteral(DX_REPORT_PROGRAM_FOLDER));

    const QString code = u->LHC()->GetPropertyStringByName(QStringLiteral("LHC_KOD")).trimmed();
    const QString name = u->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ")).trimmed();
    ASSERT_FALSE(code.isEmpty());
    ASSERT_FALSE(name.isEmpty());

    // Each report made from a marked template, by the file it was saved as.
    QMap<QString, QString> templateOf;
    QStringList files;
    for (const TVystupQVT& v : VystupyQVT()) {
        const QString path = ExcelVypoctyPath(LiteData(), QLatin1String(v.vystup));
        if (!QFileInfo::exists(path) || files.contains(path)) continue;
        files << path;
        if (marked.contains(QLatin1String(v.sablona))) templateOf[path] = QLatin1String(v.sablona);
    }
    ASSERT_GT(files.size(), 40) << "the sample unit makes most of the reports";
    ASSERT_GT(templateOf.size(), 15);

    const QJsonObject scan = Python(kScan, files).object();
    ASSERT_EQ(scan.size(), files.size());

    for (const QString& path : files) {
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        const QJsonObject r = scan.value(path).toObject();
        QStringList left;
        for (const QJsonValue& c : r.value(QStringLiteral("left")).toArray()) left << c.toString();
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral("; ")).toStdString();
        if (!templateOf.contains(path)) continue;
        QString head;
        for (const QJsonValue& c : r.value(QStringLiteral("head")).toArray())
            head += c.toString() + QLatin1Char('|');
        EXPECT_TRUE(head.contains(code))
            << "from " << templateOf[path].toStdString() << ": " << head.toStdString();
        EXPECT_TRUE(head.contains(name))
            << "from " << templateOf[path].toStdString() << ": " << head.toStdString();
    }
}

}  // namespace
