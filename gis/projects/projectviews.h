#pragma once
// The views of the open project (the history of the map window's views and
// the views kept under names, an element of class TProjectionInfoModel in
// the object model), kept in the project's views file: the project file
// with the extension ".OPP". The class belongs to the map tools above this
// folder and is found here by its registered name.
#include <QString>

class TElement;
class TMainTool;

// The options' ProjectFile with the extension ".OPP", made absolute against
// the engine root; empty without a project file.
QString ProjectionInfoFileName(TMainTool& tool);
// The object model's views element; none when it has none.
TElement* ProjectionInfo();
// Frees the views element and reads the views file in its place (message 85
// names it first); without the file the script "ProjectionInfoModel.OIL" of
// the script directory builds it, when it is there. A file that is there but does not hold
// views is one protocol line and leaves no views element, so that nothing
// is saved over it.
void LoadProjectionInfo(TMainTool& tool);
// The views element, when there is one, to the views file (written under a
// temporary name and renamed); raises when it cannot be written.
void SaveProjectionInfo(TMainTool& tool);
