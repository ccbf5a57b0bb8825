#pragma once
// Registers the note and point element classes and the note media tools
// (after the geometry classes they build on).
void RegisterNoteClasses();
