#pragma once
// What the workbook tests share: the template the build makes, and
// python3-openpyxl as a reader and writer independent of ours.
#include <gtest/gtest.h>

#include "platform/testmain/python.h"
#include <QProcess>
#include <QString>
#include <QStringList>

namespace dx::workbook::testing {

inline QString TemplatePath() { return QStringLiteral(DX_WORKBOOK_TEMPLATES "/vzor.xltx"); }

// Runs a python script with openpyxl imported and the arguments in
// sys.argv[1:]; its standard output. A failure of the script fails the test.
inline QString RunOpenpyxl(const QString& script, const QStringList& arguments)
{
    const dx::testing::TPythonRun p
        = dx::testing::RunPython(QStringLiteral("import sys, openpyxl\n") + script, arguments);
    EXPECT_TRUE(p.ok()) << "python3 with openpyxl failed: " << p.err.toStdString();
    return QString::fromUtf8(p.out);
}

// "coordinate=value" of every non-empty cell of a sheet, one a line, as
// openpyxl reads them (formulas as their text with "=").
inline QStringList OpenpyxlCells(const QString& path, const QString& sheet)
{
    const QString out
        = RunOpenpyxl(QStringLiteral("wb = openpyxl.load_workbook(sys.argv[1])\n"
                                     "ws = wb[sys.argv[2]]\n"
                                     "for row in ws.iter_rows():\n"
                                     "    for c in row:\n"
                                     "        if c.value is not None:\n"
                                     "            v = c.value\n"
                                     "            if isinstance(v, float) and v.is_integer(): v = int(v)\n"
                                     "            print('%s=%s' % (c.coordinate, v))\n"),
            {path, sheet});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace dx::workbook::testing
