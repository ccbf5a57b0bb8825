#pragma once
// The procedure of the script language that reads the printable size of a
// page of the program's printer.
#include "core/tools/tool.h"

// Output (a new coordinate nobody owns when none is given; every
// positional argument names it): X the printable width and Y the printable
// height of a page of the printer's current paper and orientation, in the
// print device's units (metres). An Output that is no coordinate is left
// alone. The size is read from a job begun on the printer into the file
// "0.prn" in the root directory and aborted at once, so that nothing is
// written; the printer's own output file is as it was afterwards, so the
// next print goes where it would have gone. When no job can begin (one is
// running) Output keeps its values.
class TPrinterInfo : public TTool {
    KAVRA_CLASS(TPrinterInfo, TTool)
public:
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
};

void RegisterPrinterProcedureClasses();
