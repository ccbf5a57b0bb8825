#pragma once
// Registers the annotation collection, the text label, the leader line and
// the lost anchor (after the geometry classes they build on).
void RegisterAnnotationClasses();
