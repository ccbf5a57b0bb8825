#pragma once
// The folder window of the scripts' folder choice "Výběr složky": the tree
// of folders with the selected folder in the status line, OK and "Storno",
// and "Nový adr." for a new folder under the selected one.
#include "gis/scripttools/scripttools.h"

class QDialog;

// Builds the window for the request (not shown); tests drive it.
QDialog* CreateFolderWindow(const TFolderWindowRequest& request);
// The folder selected in a window CreateFolderWindow made.
QString FolderWindowSelection(QDialog* window);
// Makes the window the scripts' folder window.
void InstallFolderWindow();
