#pragma once
// The window of the raster dialog over Qt widgets, made over the dialog
// tool's window: the page "Rastr" with the raster's colour panel, "Posun",
// the lines of its file, size, kind, compression, tiles and pixel size and
// "Další rastr ->"; the page "Všechny &rastry" with the colour of all
// rasters, the folder and "Z adresáře načíst rastry"; below them the delete
// button, whose caption follows the page shown.

// Makes the raster dialogs get this window (InstallGraphicWindows calls
// it).
void InstallRasterDialogWindow();
