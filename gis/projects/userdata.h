#pragma once
// The user data of a forest unit: what the user draws into user layers,
// kept apart from the project's data in the project directory, either in
// one file per unit and year ("USERDATA_<unit>_<year>.kvr") or, when the
// unit's user data are split, in one file per user layer
// ("UDSL_<unit>_<year>_<layer>.kvr"). The scripts of the options gather
// the layers into the element "USERDATA" before a save and distribute it
// after a load; these functions load, save with a backup, check for saving
// when a project is left, settle the files created and deleted while the
// user worked, split a unit's user data and count or delete a layer.
#include <QString>

class TMainTool;
struct TKavra01UserLayerCounts;

class TUserData {
public:
    // The open project's user data are split into layer files; the next
    // project opened takes NextUserDataSplitted.
    static bool UserDataSplitted;
    static bool NextUserDataSplitted;
    // The next imported project is entered in the registry with it.
    static bool NewUserDataSplitted;

    // The names of the current data's unit and year ("CONT"'s active entry
    // in continual mode, else the first forest unit of "DATA"); empty when
    // they are not known.
    static QString GetUserDataFileName(TMainTool& tool);
    static QString GetUserDataOldFileName(TMainTool& tool);
    // Unit + "_" + year, or the parameters "LHC_KOD" + "_" + "LHC_Year"
    // while "SPLIT" is true.
    static QString GetUserDataLHCYearstring(TMainTool& tool);
    static QString LayerFileName(TMainTool& tool, const QString& unitYear, const QString& layer);
    static QString UnitFileName(TMainTool& tool, qint32 unit, qint32 year);

    // Loads the file (without a name the unit's user data file, an older
    // file without the year renamed to it first, with its backup) as
    // "USERDATA" and runs the options' AfterLoadUserDataScript. A file that
    // does not load leaves the former "USERDATA" and is reported.
    static bool LoadUserData(TMainTool& tool, const QString& fileName = QString());
    // Each layer of "USERLAYERS" from its layer file, when there is one.
    static void LoadUserDataSplitted(TMainTool& tool);
    // Split or whole by UserDataSplitted; true when split data were read.
    static bool LoadUserDataCheckSplit(TMainTool& tool);
    // The options' BeforeSaveUserDataScript gathers "USERDATA", which is
    // written with the former file kept as ".KV_"; without a name the
    // project is then unchanged.
    static void SaveUserData(
        TMainTool& tool, const QString& fileName = QString(), bool actualLayerOnly = false);
    // The modified layers (every layer while "Split" is true), each to its
    // layer file. Answers the files written; raises when one cannot be.
    static QStringList SaveUserDataSplitted(TMainTool& tool);
    // When the project is changed and the user wants it (OnSaveUserdataEvent
    // when AutoSaveUserData is off): the new and deleted files are settled,
    // the user data saved and the project's data ("DATA") too, which hold
    // the edits of the project's own layers. The project stays changed
    // unless both are written.
    static void CheckUserDataForSave(TMainTool& tool);
    // The files named in "Files_New" and "Files_Delete": created and deleted
    // again are removed, deleted ones removed, new ones kept; when a project
    // is opened, the new ones of unsaved work are removed. Both lists are
    // emptied.
    static void SolveNewOrDeleteFiles(TMainTool& tool);
    static void SolveNewOrDeleteFiles_Start(TMainTool& tool);

    // Writes the unit's user data file as one file per layer. Every layer
    // file is written and read back before the combined file and its
    // backup are removed and the registry entry marked split; a failure
    // leaves the combined file and the registry as they were, with no
    // layer file of this split left behind. True when the data are split.
    static bool SplitUserData(TMainTool& tool, qint32 unit, qint32 year);

    // Gives every geometry element of the unit's user data (its layer files
    // when the registry entry says split) that has none an identifier, the
    // time now and, with setUserId, the user identifier; a file that got
    // any is saved with its former content as the backup. The registry
    // entry is marked and saved. False without the registry, its entry, or
    // a whole data file that loads.
    static bool SetUserDataUUID(
        TMainTool& tool, qint32 unit, qint32 year, const QString& userId, bool setUserId);

    // The children of the layer's collections ("ARE_", "LIN_", "LIN_K_",
    // "PNT_", "TXT_", "NOT_" + layer); -1 for a missing one. False when the
    // file is missing or does not load.
    static bool QueryUserLayerCounts(TMainTool& tool, qint32 unit, qint32 year, const QString& layer,
        TKavra01UserLayerCounts& counts, bool splitted);
    // Removes the layer: its layer file, or in whole data every child whose
    // name ends with "_" + layer (the file saved again).
    static bool DeleteUserLayer(
        TMainTool& tool, qint32 unit, qint32 year, const QString& layer, bool splitted);
    // Removes the child type + "_" + layer; true when the file exists.
    static bool DeleteUserPhysicalLayer(TMainTool& tool, qint32 unit, qint32 year, const QString& layer,
        const QString& layerType, bool splitted);

    // Message 85 with the name; removes the file and posts 86 when it exists.
    static void DelFil(TMainTool& tool, const QString& fileName);
    // Message 85 with the old name; when it exists moves it to the new one
    // and posts 86 with the old and 84 with the new name.
    static void RenFil(TMainTool& tool, const QString& fileName, const QString& newFileName);
};
