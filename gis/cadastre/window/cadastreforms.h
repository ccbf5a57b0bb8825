#pragma once
// The windows of the cadastre's property dialogs over Qt widgets: each
// control a dialog describes becomes a widget of its name in a group box
// of its panel, with its caption beside it (check boxes and buttons carry
// their own); a button ends the dialog with its result.

// Makes the cadastre's dialogs get these windows (the windowed programs
// call it once at start, after the script forms are installed).
void InstallCadastreDialogWindows();
