/*
 * Calls the registrations of the statistics, the layouts and the report operations in turn; a
 * static flag, set before the first of them, makes every later call return at once.
 */
#include "forest/xlsreports/registration.h"

#include "forest/stats/registration.h"
#include "forest/xlsreports/decree.h"
#include "forest/xlsreports/qvtlayouts.h"
#include "forest/xlsreports/qvtrun.h"
#include "forest/xlsreports/seedforms.h"

void RegisterForestXlsReportClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterForestStatsClasses();
    dx::xlsreports::RegisterXlsReportLayouts();
    dx::xlsreports::RegisterStateForestReportRun();
    dx::xlsreports::RegisterDecreeOutputs();
    dx::xlsreports::RegisterCarePlanAndSeedStandOperations();
}
