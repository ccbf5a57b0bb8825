#pragma once
// What the tests of the report set's sheets share: the sample unit, an
// output filled into its template of this build and saved, and the saved
// workbook read back by python3 with openpyxl (a reader independent of
// ours).
#include "forest/xlsreports/qvtlayouts.h"

#include "forest/stats/registration.h"
#include "forest/stats/statistics.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/testmain/python.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvttest {

// Runs the python script (openpyxl imported) with the arguments in
// sys.argv[1:]; its standard output. A failure of the script fails the test.
inline QString RunOpenpyxl(const QString& script, const QStringList& arguments)
{
    const dx::testing::TPythonRun p
        = dx::testing::RunPython(QStringLiteral("import sys, openpyxl\n") + script, arguments);
    EXPECT_TRUE(p.ok()) << "python3 with openpyxl failed: " << p.err.toStdString();
    return QString::fromUtf8(p.out);
}

// A saved sheet as openpyxl reads it: the values by coordinate ("C7"; whole
// numbers without a decimal point), and the rows above which a manual page
// break lies.
struct TSheet {
    QMap<QString, QString> cells;
    QList<int> breaks;
    // How the sheet prints: "portrait" or "landscape", and "1 0 True" when
    // it is one page wide (fitToWidth, fitToHeight, fitToPage).
    QString orientation;
    QString fit;
    QString operator[](const QString& ref) const { return cells.value(ref); }
    double Number(const QString& ref) const { return cells.value(ref).toDouble(); }
    // The coordinates whose value is the text, in row order.
    QStringList Find(const QString& text) const
    {
        QList<QPair<int, QString>> found;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.value() == text) {
                QString digits = it.key();
                digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
                found.append({digits.toInt(), it.key()});
            }
        std::sort(found.begin(), found.end());
        QStringList out;
        for (const auto& f : found) out << f.second;
        return out;
    }
    // The highest row holding a value.
    int LastRow() const
    {
        int last = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            QString digits = it.key();
            digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
            last = std::max(last, digits.toInt());
        }
        return last;
    }
};

inline TSheet ReadSheet(const QString& path, const QString& sheet = QStringLiteral("List1"))
{
    const QString out
        = RunOpenpyxl(QStringLiteral("wb = openpyxl.load_workbook(sys.argv[1])\n"
                                     "ws = wb[sys.argv[2]]\n"
                                     "p = ws.page_setup\n"
                                     "f = ws.sheet_properties.pageSetUpPr\n"
                                     "print('!orientation=%s' % p.orientation)\n"
                                     "print('!fit=%s %s %s' % (p.fitToWidth, p.fitToHeight, bool(f and "
                                     "f.fitToPage)))\n"
                                     "for b in ws.row_breaks.brk:\n"
                                     "    print('!break=%d' % (b.id + 1))\n"
                                     "for row in ws.iter_rows():\n"
                                     "    for c in row:\n"
                                     "        if c.value is not None:\n"
                                     "            v = c.value\n"
                                     "            if isinstance(v, float) and v.is_integer(): v = int(v)\n"
                                     "            print('%s=%s' % (c.coordinate, v))\n"),
            {path, sheet});
    TSheet s;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1String("!break=")))
            s.breaks << line.mid(eq + 1).toInt();
        else if (line.startsWith(QLatin1String("!orientation=")))
            s.orientation = line.mid(eq + 1);
        else if (line.startsWith(QLatin1String("!fit=")))
            s.fit = line.mid(eq + 1);
        else
            s.cells.insert(line.left(eq), line.mid(eq + 1));
    }
    std::sort(s.breaks.begin(), s.breaks.end());
    return s;
}

// The style of the bottom border of each cell of List1 (none: "None").
inline QStringList BottomBorders(const QString& path, const QStringList& refs)
{
    const QString out = RunOpenpyxl(QStringLiteral("ws = openpyxl.load_workbook(sys.argv[1])['List1']\n"
                                                   "for ref in sys.argv[2:]:\n"
                                                   "    print(ws[ref].border.bottom.style)\n"),
        QStringList {path} + refs);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The workbook converted to PDF by LibreOffice (a profile of its own in the
// folder) and the PDF's text as pdftotext reads it; the PDF's path in pdf.
// Empty when either program fails (the test fails too).
inline QString PdfText(const QString& workbook, const QString& folder, QString* pdf = nullptr)
{
    QProcess office;
    office.start(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), folder, workbook});
    const bool converted = office.waitForFinished(180000);
    if (!converted) office.kill();
    const QString out
        = folder + QLatin1Char('/') + QFileInfo(workbook).completeBaseName() + QStringLiteral(".pdf");
    EXPECT_TRUE(converted && QFileInfo::exists(out)) << office.readAllStandardError().toStdString();
    if (pdf) *pdf = out;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(60000) && text.exitCode() == 0);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The sample unit with the layouts registered and no workbook open.
class QvtSheetTest : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        dx::xlsreports::RegisterXlsReportLayouts();
        dx::workbook::ExcelCloseAllWorkbooks();
    }
    void TearDown() override
    {
        dx::workbook::ExcelCloseAllWorkbooks();
        SampleUnitTest::TearDown();
    }
    static QString TemplateOf(const char* name)
    {
        return dx::workbook::ReportTemplatePath(
            QStringLiteral(DX_REPORT_PROGRAM_FOLDER), QLatin1String(name));
    }
    // Opens the output's template, lays the set out as the run does and
    // saves the workbook into folder/vypocty; the path written.
    QString Fill(int number, const char* templateName, const char* output, TLesniCelek& unit,
        TStatistikaMN& set, const QString& folder)
    {
        using namespace dx::workbook;
        const dx::xlsreports::TVystupQVT vystup {number, templateName, output, ""};
        ExcelOpenTemplateWorkbook(TemplateOf(templateName), false);
        EXPECT_TRUE(ExcelIsAssigned(ExcelWorkbook)) << templateName;
        const dx::xlsreports::TRozvrzeniQVT layout = dx::xlsreports::RozvrzeniQVT(number);
        EXPECT_NE(layout, nullptr) << number;
        if (!layout) return {};
        layout(unit, set, vystup);
        ExcelSaveToVypocty(folder, QLatin1String(output));
        return ExcelVypoctyPath(folder, QLatin1String(output));
    }
    // Messages shown that are not mere information.
    QStringList Problems() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
    // The number the sqlite3 program prints for a statement on the sample plan.
    double SqlNumber(const QString& sql) const { return Sqlite3(LitePlan(), sql).value(0).toDouble(); }
};

}  // namespace qvttest
