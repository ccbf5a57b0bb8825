#pragma once
// The windows of the map editors' property dialogs over Qt widgets, made
// over the dialog tool's window: the line dialog's labels, snap switches
// and answer buttons; the text dialog's edit box, style combo and the
// buttons of an existing text; the point dialog's value and its buttons.

// Makes the line dialogs get these controls (InstallGraphicWindows calls
// it).
void InstallEditDialogWindows();
