#pragma once
// The program's one printer object: the printed documents begin a job on
// it, draw on its canvas page by page and end the job. While FileName is
// set, the next job goes into that file as PDF (a page feed is a new PDF
// page); otherwise it goes where the print dialog sends it (a printer of
// the system or a PDF file the user names), or, where no dialog is
// installed (consoles, scripted runs), to the system's default printer. A
// PDF job is
// written beside its file and renamed into place when the job ends, so a
// failed or aborted job leaves the former file; the same pages give the
// same bytes (fixed creation date, producer and document identity).
//
// The object keeps its state (orientation, file name, copies) from one job
// to the next until somebody changes it, as the documents of a series rely
// on.
//
// A job of several copies asks the system printer for them; a PDF file
// holds the document as many times, one whole copy after another, the
// copies' pages sharing what is drawn on them.
//
// A PDF job has pages of the paper size (A4 unless set otherwise) with
// margins of 12 points (a printer's usual unprintable edge) at 300 device
// units per inch; the canvas's origin is the top-left corner of the
// printable area.
#include "platform/errors/exception.h"

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPageLayout;
class QPrinter;
class TCanvas;

enum class TPrinterOrientation { Portrait, Landscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    TPrinterOrientation Orientation = TPrinterOrientation::Portrait;
    // While not empty, a job begun afterwards writes this PDF file.
    QString FileName;
    // The document's name: the PDF's title, the system printer's job name.
    QString Title;
    // The paper of the jobs begun afterwards (a PDF file's page size; the
    // system printer is asked for it).
    QPageSize PaperSize {QPageSize::A4};

    // The copies of the jobs begun afterwards: 1 unless set otherwise; a
    // value below 1 is 1, one above 32767 (the most a printer's settings
    // hold) is 32767. Throws Exception "Printing in progress" while a job
    // is open.
    int Copies() const { return m_copies; }
    void SetCopies(int copies);

    // The font families the printed pages can use, sorted, each once: the
    // families installed and the design names of the program's documents
    // (platform/fonts) that an installed family stands in for. Made on the
    // first call; Refresh drops it, so that the next call asks again.
    const QStringList& Fonts();
    void Refresh();

    // The printers of the system by name, in the system's order.
    QStringList Printers() const;
    // The position in Printers of the printer that jobs without a file go
    // to. Reading before one is chosen chooses the system's default printer;
    // throws Exception "There is no default printer currently selected"
    // when there is none.
    int PrinterIndex();
    // Chooses the printer (-1: the system's default, as above). Throws
    // Exception "Printing in progress" while a job is open and "Printer
    // index out of range" for a position Printers does not have.
    void SetPrinterIndex(int index);

    // Whether a job is open.
    bool Printing() const;
    // Where the last job begun went, for telling the user: its PDF file, or
    // the name of the system's printer; empty before the first job.
    const QString& LastTarget() const { return m_lastTarget; }
    // The page of the open job being drawn: 1 after BeginDoc, one more with
    // every page fed; 0 while no job is open.
    int PageNumber() const { return m_pageNumber; }
    // Whether the last job was aborted (until the next BeginDoc).
    bool Aborted() const { return m_aborted; }
    // Printable size of a page of the current orientation in device units
    // (before a job: of the job the current settings would begin).
    int PageWidth() const;
    int PageHeight() const;
    // Device units per inch of the printed pages.
    int PixelsPerInch() const;

    // Begins a job and its first page. Throws Exception (message for the
    // user) when a job is open already ("Printing in progress"), when no
    // printer is available or the file cannot be written, and
    // EPrintCancelled when the user called the job off in the print dialog;
    // no new job is open then.
    void BeginDoc();
    // Feeds a page of the open job. Throws Exception without one.
    void NewPage();
    // Ends the open job: the file is complete (renamed into place) or the
    // pages sent. Throws Exception when no job is open or the output cannot
    // be completed (the former file stays then); either way no job is open
    // afterwards.
    void EndDoc();
    // Drops the open job (nothing without one) and leaves Aborted set; a
    // PDF job leaves no file behind and the former file as it was.
    void Abort();

    // The canvas of the open job (its NewPage feeds a page); owned by the
    // job, valid until it ends. Throws Exception while no job is open.
    TCanvas& Canvas();

private:
    struct Job;
    std::unique_ptr<Job> m_job;
    int m_pageNumber = 0;
    bool m_aborted = false;
    QString m_printerName;  // the chosen printer; empty: none chosen yet
    QString m_lastTarget;
    int m_copies = 1;
    std::unique_ptr<QStringList> m_fonts;

    // The PDF job of the file in the page layout.
    void BeginPdf(Job& job, const QString& target, const QPageLayout& layout);
};

// The process's printer object.
TPrinter& GetGlobalPrinter();

// A job the user called off in the print dialog: nothing was printed, and
// there is nothing to tell.
class EPrintCancelled : public Exception {
public:
    EPrintCancelled();
};

// The print dialog of a job that goes into no named file. It gets the job's
// printer set up: the system's default printer, or, when the system has
// none, output into a PDF file (QPrinter::PdfFormat, no file named yet);
// the job's orientation and document name (TPrinter::Title). It lets the
// user choose a printer or a PDF file (PdfFormat and the file's name) and
// answers false when the user called the job off. A PDF file chosen is
// written as FileName is (whole, renamed into place) in the page size and
// orientation chosen.
using TPrintDialog = std::function<bool(QPrinter& printer)>;
// Installs the dialog (the windowed program installs the system's); an
// empty one: none. Returns the one installed before.
TPrintDialog SetPrintDialog(TPrintDialog dialog);

// Rewrites what a PDF writer puts in of the moment it ran with fixed values
// of the same length, so that byte offsets and the cross-reference table
// stay valid and equal pages give equal files: the dates of the document
// information (/CreationDate, /ModDate) and of the XMP metadata become
// 2000-01-01 00:00:00 (the time zone's length is kept, its digits become
// zeros), and the document identity (the trailer's /ID, XMP uuids) is made
// from a hash of the rest of the file. Answers false, and changes nothing,
// when the bytes are no PDF file.
bool MakePdfDeterministic(QByteArray& pdf);

// Appends to a PDF file of one flat page tree, as the printer writes it, an
// update that makes the document's pages follow copies times, one whole
// copy after another; the repeated pages share their contents and resources
// with the first copy. Nothing is added for copies of 1 or less. Answers
// false, and changes nothing, when the bytes are no such PDF file.
bool RepeatPdfPages(QByteArray& pdf, int copies);
