#include "gui/canvas/printer.h"

#include "gui/canvas/canvas.h"
#include "platform/errors/exception.h"

#include <QByteArray>

// Placeholder until the printer back ends land: every job is refused.
struct TPrinter::Job { };

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

bool TPrinter::Printing() const { return m_job != nullptr; }

int TPrinter::PageWidth() const { return Orientation == TPrinterOrientation::Landscape ? 3508 : 2480; }

int TPrinter::PageHeight() const { return Orientation == TPrinterOrientation::Landscape ? 2480 : 3508; }

int TPrinter::PixelsPerInch() const { return 300; }

void TPrinter::BeginDoc() { throw Exception(QStringLiteral("Tisk není k dispozici.")); }

void TPrinter::NewPage() { }

void TPrinter::EndDoc() { m_job.reset(); }

void TPrinter::Abort() { m_job.reset(); }

TCanvas& TPrinter::Canvas() { throw Exception(QStringLiteral("Tisk není k dispozici.")); }

TPrinter& GetGlobalPrinter()
{
    static TPrinter printer;
    return printer;
}

bool MakePdfDeterministic(QByteArray&) { return false; }
