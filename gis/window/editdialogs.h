#pragma once
// The windows of the map editors' property dialogs over Qt widgets: the
// line dialog's labels, snap switches and answer buttons, made over the
// dialog tool's window.

// Makes the line dialogs get these controls (InstallGraphicWindows calls
// it).
void InstallEditDialogWindows();
