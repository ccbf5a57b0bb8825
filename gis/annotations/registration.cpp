/*
 * Registers the annotation classes once per process; the flag is set before any registration, so a
 * repeated or nested call returns at once.
 */
#include "gis/annotations/registration.h"

#include "core/model/registry.h"
#include "gis/annotations/annotations.h"
#include "gis/geometry/rectentity.h"

void RegisterAnnotationClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TGeometryAnnotationCollection>();
    RegisterKavraClass<TGeometryAnnotation>();
    RegisterKavraClass<TGeometryTextAnnotation>();
    RegisterKavraClass<TAnnotationAbscissa>();
    RegisterKavraClass<TAnnotationLostAnchor>();
}
