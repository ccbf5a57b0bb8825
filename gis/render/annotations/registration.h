#pragma once
// Registers the renderers of geometry annotations and of GIS notes (after
// the classes they draw and the renderers they build on).
void RegisterAnnotationRendererClasses();
