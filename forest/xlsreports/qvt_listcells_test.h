#pragma once
// What the list layouts' tests share: a layout run into its template of
// this build with a set made by hand (or by the statistics), the output
// saved and read back by openpyxl (an independent reader of the file):
// the values of sheet "List1" with their kinds, the bottom borders and the
// workbook-defined names.
#include "forest/stats/registration.h"
#include "forest/stats/statistics.h"
#include "forest/unit/lesnicelek.h"
#include "forest/xlsreports/qvtlayouts.h"
#include "platform/testmain/python.h"
#include "platform/ui/headlessui.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace qvttest {

// The cells, borders and names of a saved output as openpyxl reads them.
struct TPrecteno {
    bool ok = false;
    QString chyba;
    QMap<std::pair<int, int>, QString> hodnoty;  // (row, column) -> value as text
    QMap<std::pair<int, int>, QString> druhy;    // "str", "float", "int"
    QMap<std::pair<int, int>, QString> cary;     // bottom border style
    QMap<QString, std::pair<int, int>> nazvy;    // name -> (row, column) of its top-left cell

    QString Hodnota(int r, int c) const { return hodnoty.value({r, c}); }
    QString Druh(int r, int c) const { return druhy.value({r, c}); }
    double Cislo(int r, int c) const { return hodnoty.value({r, c}).toDouble(); }
    bool Prazdna(int r, int c) const { return !hodnoty.contains({r, c}); }
    bool Cara(int r, int c) const { return cary.contains({r, c}); }
    // The number of cells with a value in the row.
    int VRadku(int r) const
    {
        int n = 0;
        for (auto it = hodnoty.begin(); it != hodnoty.end(); ++it) n += it.key().first == r;
        return n;
    }
    int PosledniRadek() const
    {
        int r = 0;
        for (auto it = hodnoty.begin(); it != hodnoty.end(); ++it) r = std::max(r, it.key().first);
        return r;
    }
};

inline int SloupecZPismen(const QString& letters)
{
    int c = 0;
    for (QChar ch : letters) c = c * 26 + (ch.unicode() - 'A' + 1);
    return c;
}

inline TPrecteno PrectiOpenpyxl(const QString& file)
{
    static const char* const kSkript = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["List1"]
out = []
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            v = c.value
            t = type(v).__name__
            out.append("V\t%d\t%d\t%s\t%s" % (c.row, c.column, t, repr(v) if t == "float" else str(v)))
        b = c.border.bottom if c.has_style else None
        if b is not None and b.style:
            out.append("B\t%d\t%d\t%s" % (c.row, c.column, b.style))
for n in wb.defined_names.definedName:
    out.append("N\t%s\t%s" % (n.name, n.attr_text))
sys.stdout.write("\n".join(out))
)PY";
    TPrecteno p;
    const dx::testing::TPythonRun py = dx::testing::RunPython(QString::fromUtf8(kSkript), {file}, {}, 60000);
    p.chyba = QString::fromUtf8(py.err);
    if (!py.ok()) return p;
    for (const QString& line : QString::fromUtf8(py.out).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("V") && f.size() >= 5) {
            const std::pair<int, int> k {f[1].toInt(), f[2].toInt()};
            p.druhy.insert(k, f[3]);
            const QString value = f.mid(4).join(QLatin1Char('\t'));
            // Numbers in their shortest form ("4", "2.5"), as the tests
            // write them.
            p.hodnoty.insert(
                k, f[3] == QLatin1String("str") ? value : QString::number(value.toDouble(), 'g', 15));
        } else if (f.value(0) == QLatin1String("B") && f.size() == 4) {
            p.cary.insert({f[1].toInt(), f[2].toInt()}, f[3]);
        } else if (f.value(0) == QLatin1String("N") && f.size() == 3) {
            // "List1!$B$6" or "List1!$B$6:$C$7": the top-left cell.
            QString ref = f[2].section(QLatin1Char('!'), 1).section(QLatin1Char(':'), 0, 0);
            ref.remove(QLatin1Char('$'));
            qsizetype i = 0;
            while (i < ref.size() && ref[i].isLetter()) ++i;
            p.nazvy.insert(f[1], {ref.mid(i).toInt(), SloupecZPismen(ref.left(i))});
        }
    }
    p.ok = true;
    return p;
}

// Opens the template of this build, runs the layout of the output number
// on the set, saves the workbook as file and reads it back.
inline TPrecteno ZapisAPrecti(
    TLesniCelek& unit, int cislo, const char* sablona, TStatistikaMN& set, const QString& file)
{
    dx::workbook::ExcelCloseAllWorkbooks();
    dx::workbook::ExcelOpenTemplateWorkbook(
        dx::workbook::ReportTemplatePath(QStringLiteral(DX_REPORT_PROGRAM_FOLDER), QLatin1String(sablona)),
        true);
    const auto layout = dx::xlsreports::RozvrzeniQVT(cislo);
    EXPECT_NE(layout, nullptr) << cislo;
    if (!layout) return {};
    const dx::xlsreports::TVystupQVT vystup {cislo, sablona, sablona, ""};
    layout(unit, set, vystup);
    dx::workbook::ExcelSaveCurrentWorkbookAs(file);
    TPrecteno p = PrectiOpenpyxl(file);
    EXPECT_TRUE(p.ok) << p.chyba.toStdString();
    return p;
}

// The text of the document converted to PDF by LibreOffice (a profile of
// its own in the folder, a time limit) and read by pdftotext; the PDF is
// left beside the document. Empty when either program fails.
inline QString PdfText(const QString& document, const QString& folder)
{
    QProcess office;
    office.start(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), folder, document});
    if (!office.waitForFinished(180000)) {
        office.kill();
        office.waitForFinished();
        return {};
    }
    const QString pdf
        = folder + QLatin1Char('/') + QFileInfo(document).completeBaseName() + QStringLiteral(".pdf");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Whether the office program and pdftotext are installed.
inline bool MaKancelar()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// A fixture with the statistics' classes, a headless user interface, a
// blank unit whose statistic sets the tests fill by hand, and a folder for
// the outputs.
class QvtListTest : public ::testing::Test {
public:
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    QTemporaryDir m_tmp;
    std::unique_ptr<TLesniCelek> m_unit;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestStatsClasses();
        dx::xlsreports::RegisterXlsReportLayouts();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        m_unit = std::make_unique<TLesniCelek>();
    }
    void TearDown() override
    {
        dx::workbook::ExcelCloseAllWorkbooks();
        m_unit.reset();
        m_scope.reset();
    }

    // The unit's (blank) set of the property.
    TStatistikaMN& Sada(const char* property)
    {
        auto* set = dynamic_cast<TStatistikaMN*>(m_unit->StatistickaMnozina(QLatin1String(property)));
        EXPECT_NE(set, nullptr) << property;
        if (!set) throw std::runtime_error("no statistic set");
        return *set;
    }
    // A new item of the set with the properties given as name/value texts.
    static TElement* Pridej(TStatistikaMN& set, std::initializer_list<std::pair<const char*, QString>> values)
    {
        set.SetNovyPrvekVzdy(QStringLiteral("p%1").arg(set.Count()));
        TElement* e = set.AktualniPrvek();
        for (const auto& [name, value] : values) e->SetPropertyStringByName(QLatin1String(name), value);
        return e;
    }
    QString Sablona(const char* name) const
    {
        return dx::workbook::ReportTemplatePath(
            QStringLiteral(DX_REPORT_PROGRAM_FOLDER), QLatin1String(name));
    }
    // Opens the template, runs the layout of the output number on the set,
    // saves the workbook and reads it back.
    TPrecteno Vystup(int cislo, const char* sablona, TStatistikaMN& set, TLesniCelek* unit = nullptr)
    {
        return ZapisAPrecti(unit ? *unit : *m_unit, cislo, sablona, set,
            m_tmp.filePath(QStringLiteral("%1_%2.xlsx").arg(cislo).arg(++m_saved)));
    }
    // The template itself as openpyxl reads it.
    TPrecteno Sablonou(const char* sablona) { return PrectiOpenpyxl(Sablona(sablona)); }

private:
    int m_saved = 0;
};

}  // namespace qvttest
