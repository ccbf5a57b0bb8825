#pragma once
// Showing and printing documents through an office program (LibreOffice)
// where one is installed: a document converted to PDF by the program
// without windows, with a time limit after which the program is ended, so
// that nothing waits for a program that never answers and none is left
// running.
#include <QString>

namespace dx::office {

// The office program (soffice or libreoffice on the search path), "" when
// none is installed.
QString OfficeProgram();

// The message shown when no office program is installed.
QString NoOfficeProgramText();

struct TOfficeResult {
    bool ok = false;
    QString output;   // the file written
    QString message;  // why it failed
};

// Converts document to PDF into outFolder (the PDF is named like the
// document). The program runs without windows, with a profile of its own in
// a temporary folder (so that an office program the user has open is not
// disturbed), and is ended, with everything it started, when it has not
// finished within timeoutMs.
TOfficeResult ConvertToPdf(const QString& document, const QString& outFolder, int timeoutMs = 120000);

// Prints document on the default printer the same way.
TOfficeResult PrintDocument(const QString& document, int timeoutMs = 120000);

// Opens document in the office program for the user (the user closes it);
// false with a message through the user-interaction service when no office
// program is installed or it cannot be started.
bool ShowDocument(const QString& document);

}  // namespace dx::office
