#pragma once
// Where the national code lists of a unit's Paradox or plan-text data are:
// shared by the sources of the storages that read them from a "CISELNIK"
// folder.
#include <QString>

// The folder, from start up to four levels above it, that holds a folder
// named child (as the paths layer resolves names); empty when none does.
QString NearestFolderHolding(const QString& start, const QString& child);

// The folder whose "CISELNIK" holds the national code lists of a unit's
// data folder: the root directory when it has one, else the nearest folder
// above the data folder that has one, else the root directory.
QString CodeListHome98(const QString& dataFolder);
