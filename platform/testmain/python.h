// Debian's python3 as the tests' checker (openpyxl, shapely, zipfile ...),
// started once a test program and kept: a check hands it its script, its
// arguments and its standard input, and gets back what the script printed
// and its exit code, as if `/usr/bin/python3 -c SCRIPT ARGS...` had run.
// Starting the interpreter and importing openpyxl cost half a CPU second,
// which the report tests paid at every one of their hundreds of checks.
//
// Each script runs in a namespace of its own (`__name__` is "__main__");
// modules it imports stay imported for the next one. `sys.exit(n)` ends the
// script with n; an exception ends it with 1 and its traceback on the
// standard error. Should the interpreter itself end (or time out), it is
// started again for the next check.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dx::testing {

struct TPythonRun {
    bool started = false;  // false: no python3, or it did not answer
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return started && exitCode == 0; }
};

// Runs SCRIPT with ARGS (sys.argv[1:]) and INPUT as its standard input.
TPythonRun RunPython(const QString& script, const QStringList& args = {}, const QByteArray& input = {},
    int timeoutMs = 120000);

// Ends the interpreter (the test programs' main does, after the tests).
void StopPython();

}  // namespace dx::testing
