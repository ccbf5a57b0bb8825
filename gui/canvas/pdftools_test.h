#pragma once
// Poppler's command-line tools, run on the PDF files the tests write: they
// read the files independently of the writer, as a viewer would.
#include "gui/canvas/printer.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace canvastest {

struct ToolRun {
    bool ran = false;
    QString out;
    QString err;
};

// The tool's path as the build found it ("...-NOTFOUND" when missing).
inline QString ToolPath(const char* found) { return QString::fromLocal8Bit(found); }

inline bool ToolMissing(const char* found) { return !QFileInfo(ToolPath(found)).isExecutable(); }

inline ToolRun RunTool(const char* found, const QStringList& args)
{
    ToolRun run;
    QProcess p;
    p.start(ToolPath(found), args);
    run.ran = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// pdfinfo's value of one field ("Pages", "Page size", "CreationDate").
inline QString PdfInfoField(const QString& pdf, const QString& field)
{
    const ToolRun run = RunTool(DX_PDFINFO, {pdf});
    EXPECT_TRUE(run.ran) << run.err.toStdString();
    for (const QString& line : run.out.split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
    return {};
}

// The text of the pages from..to (1-based), laid out as on the page.
inline QString PdfText(const QString& pdf, int from, int to)
{
    const ToolRun run = RunTool(DX_PDFTOTEXT,
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
            QString::number(from), QStringLiteral("-l"), QString::number(to), pdf, QStringLiteral("-")});
    EXPECT_TRUE(run.ran) << run.err.toStdString();
    return run.out;
}

// The page rendered at dpi into an RGB image (null when it fails).
inline QImage PdfPageImage(const QString& pdf, int page, int dpi, const QString& outPrefix)
{
    const ToolRun run = RunTool(DX_PDFTOPPM,
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
            QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, outPrefix});
    EXPECT_TRUE(run.ran) << run.err.toStdString();
    return QImage(outPrefix + QStringLiteral(".ppm"));
}

// Leaves the process's printer object as a test found it: no job open, no
// file name, portrait, one copy (the object lives on for the next test).
inline void ResetGlobalPrinter()
{
    TPrinter& printer = GetGlobalPrinter();
    if (printer.Printing()) printer.Abort();
    printer.SetCopies(1);
    printer.FileName.clear();
    printer.Orientation = TPrinterOrientation::Portrait;
    printer.PaperSize = QPageSize(QPageSize::A4);
}

}  // namespace canvastest

// Skips the test when one of poppler's tools is missing.
#define SKIP_WITHOUT_POPPLER()                                                                               \
    do {                                                                                                     \
        if (canvastest::ToolMissing(DX_PDFINFO) || canvastest::ToolMissing(DX_PDFTOTEXT)                     \
            || canvastest::ToolMissing(DX_PDFTOPPM) || canvastest::ToolMissing(DX_PDFFONTS))                 \
            GTEST_SKIP() << "poppler-utils is not installed (pdfinfo, pdftotext, pdftoppm, pdffonts; "       \
                            "see scripts/install-deps.sh)";                                                  \
    } while (0)
