#pragma once
// The projects of the main tool: the registry file PROJECTS.kvr, opening a
// project file (".opr") with its data file (the element "DATA"), the data
// file's restore from its backup ".KV_", a new project from a source path
// and the import of its external data, export and import scripts by name,
// and joining the projects of another project directory into this one.
// Installed as the main tool's projects by RegisterProjectClasses.
#include "gis/app/maintool.h"

class TKAVRALHCProject;

class TEngineProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool& tool, TKavraMessage*& message, bool& handled) override;
    void LoadProjectFromFile(TMainTool& tool, const QString& fileName) override;
    void SaveProjectData(TMainTool& tool) override;
    void SaveProjects(TMainTool& tool) override;
    bool ProjectChanged(TMainTool& tool) override;
    void SetProjectChanged(TMainTool& tool, bool changed) override;
    // The project directory + "DATAEX/" + unit number + "_" + year of the
    // first forest unit of "DATA"'s forest-unit model "LHC", made absolute;
    // empty without that unit or with a number or year of 0.
    // In continual mode the unit and year are those of the active continual
    // entry (ActiveContinualEntry, mapsandcodes.h).
    QString ProjectDataDirectoryEx(TMainTool& tool) override;
    // The flags and the save check of TUserData (userdata.h).
    bool GetUserDataFlag(UserDataFlag flag) override;
    void SetUserDataFlag(UserDataFlag flag, bool value) override;
    void CheckUserDataForSave(TMainTool& tool) override;

    // Hands a model file to the script "LoadProjectDataFromKVR.oil" of the
    // script directory through the script parameters "DataFromKVR" (left
    // "true"), "FileName" and "DataType"; the script's "Result" as a number
    // (0 when it is none). For "DATA" with the result 1 the registry is
    // read again.
    static int LoadProjectDataFormKVR(TMainTool& tool, const QString& fileName, const QString& dataType);
    // With setup: remembers the unit number and year to be checked. Without
    // it, once armed with a year and when "DATA" has its forest-unit model:
    // the model's current unit (its first one when none is current) takes
    // that year; the check is then disarmed.
    static void CheckLHCYear(qint32 unit, qint32 year, bool setup);

    // The registry "PROJECTS" from StoreDirectory/PROJECTS.kvr, or built by
    // the script "Projects.OIL" when that file is missing; a file that
    // cannot be read is one protocol line and leaves no registry.
    static void LoadProjects(TMainTool& tool);
    // Reads the open project's data file; when it fails and the user wants
    // it, the backup takes the data file's place (its former content then
    // lies under the backup's name) and is read. True when "DATA" came
    // from a file.
    static bool LoadProjectData(TMainTool& tool);
    // The registry "PROJECTS", when there is one, to its file.
    static void SaveRegistry(TMainTool& tool);
    // The tree below data to the model file, through a temporary file
    // beside it; no backup is kept. Raises when it cannot be written.
    static void SaveData(TElement* data, const QString& fileName);
    // Runs the options' ImportScript with its progress text; the open
    // project is then changed and its last changes exported.
    static void ImportData(TMainTool& tool);
    // The project element to the options' ProjectFile.
    static void SaveProject(TMainTool& tool);
    // Frees the children of "DATA", clears the thematic maps and rebuilds
    // the data structure by "DATA.Oil" of the script directory.
    static void CreateNewDATA(TMainTool& tool);
    // The new project of a source path: an XML file, else a directory of
    // KVR3 data (with "KVR000") or of a block; none for a missing XML file.
    static TKAVRALHCProject* CreateProjectByPath(TMainTool& tool, const QString& path);
    // "LHP", or "LHP" with the first number from 1 whose ".OPR" file does
    // not exist in the project directory.
    static QString FindProjectName(TMainTool& tool);
    // Moves every project of the source directory's registry into the
    // project directory: 0 joined, 2 a data file missing, 3 a project whose
    // files could not be written (its files stay in the source), 4 no
    // registry, 5 no source directory.
    static int JoinProjects(TMainTool& tool, const QString& sourcePath);
    // Removes the project's ".opr", ".kvr" and ".kv_" files of the project
    // directory.
    static void DeleteProject(TMainTool& tool, const QString& projectName);
    // The path of a project's files in the project directory.
    static QString ProjectPath(TMainTool& tool, const QString& name, const QString& extension);
};

// Registers the project commands' classes and installs the main tool's
// projects.
void RegisterProjectClasses();
