#pragma once
// The field-inventory commands of the desktop program's unit list: an
// exchange file read by the field-inventory loaders into record sets that
// the loader owns, and for the management groups' edition its four
// spreadsheet reports. The main window reaches the loaders only through
// this, as it reaches the rest of the engine through the component.
#include <QString>

namespace dx::component {

enum class TFieldInventoryCommand {
    // The inventory read and its reports of diameter classes, species,
    // management groups and forest categories written.
    Dolvin,
    // The inventory read, nothing written.
    DolvinTrial,
    // The national-park edition: its customer records read.
    Norvak,
};

struct TFieldInventoryResult {
    // Records read: strata, plots, trees, management groups, diameter
    // classes, species, customer records.
    int strata = 0, plots = 0, trees = 0, groups = 0, classes = 0, species = 0, records = 0;
    // The loader's Error (0: the file was read to its end).
    int error = 0;
};

// Runs the command on the file. The loader, with its sets as its children,
// joins the world's object model when the engine has made its world (it
// stays there, as a script's loader does), else it is freed after the run.
// The templates are taken from "sablony" beside the program, the
// workbooks written into "vypocty" of outputFolder. Ends with the message
// " tisk pil hotov" (" NORVAK pil hotov" for the national-park edition).
TFieldInventoryResult RunFieldInventory(
    TFieldInventoryCommand command, const QString& file, const QString& outputFolder);

}  // namespace dx::component
