#pragma once
// The program's one printer object: the printed documents begin a job on
// it, draw on its canvas page by page and end the job. While FileName is
// set, the next job goes into that file as PDF (a page feed is a new PDF
// page); otherwise it goes to the system's default printer. A PDF job is
// written beside its file and renamed into place when the job ends, so a
// failed or aborted job leaves the former file; the same pages give the
// same bytes (fixed creation date, producer and document identity).
//
// The object keeps its state (orientation, file name) from one job to the
// next until somebody changes it, as the documents of a series rely on.
#include <QString>
#include <memory>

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

    // Whether a job is open.
    bool Printing() const;
    // Printable size of a page of the current orientation in device units
    // (before a job: of the job the current settings would begin).
    int PageWidth() const;
    int PageHeight() const;
    // Device units per inch of the printed pages.
    int PixelsPerInch() const;

    // Begins a job. Throws Exception (message for the user) when no
    // printer is available or the file cannot be written; no job is open then.
    void BeginDoc();
    // Feeds a page of the open job.
    void NewPage();
    // Ends the open job: the file is complete (renamed into place) or the
    // pages sent. Throws Exception when the output cannot be completed.
    void EndDoc();
    // Drops the open job; a PDF job leaves no file behind.
    void Abort();

    // The canvas of the open job (its NewPage feeds a page); valid while
    // Printing().
    TCanvas& Canvas();

private:
    struct Job;
    std::unique_ptr<Job> m_job;
};

// The process's printer object.
TPrinter& GetGlobalPrinter();

// Rewrites what a PDF writer puts in of the moment it ran (creation date,
// document identity) with fixed values of the same length, so that equal
// pages give equal files. Answers false when the bytes are no PDF it knows.
bool MakePdfDeterministic(QByteArray& pdf);
