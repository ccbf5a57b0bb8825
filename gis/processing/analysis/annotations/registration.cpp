/*
 * Registers the text annotation classes once per run, with the analysis classes registered ahead
 * of them.
 */
#include "gis/processing/analysis/annotations/registration.h"

#include "core/model/registry.h"
#include "gis/processing/analysis/annotations/textannotations.h"
#include "gis/processing/analysis/registration.h"

void RegisterTextAnnotationClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a repeated or nested call returns at once.
    done = true;
    RegisterAnalysisClasses();
    RegisterKavraClass<TCreateTextAnnotation>();
    RegisterKavraClass<TCreateTextAnnotationFromTextsAndLines>();
    RegisterKavraClass<TCreateTextsAndLinesFromTextAnnotation>();
    RegisterKavraClass<TSetPorostTextVisibility>();
}
