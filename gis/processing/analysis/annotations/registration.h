#pragma once
// Registers the tools of the text annotation layers.
void RegisterTextAnnotationClasses();
