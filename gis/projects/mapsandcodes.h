#pragma once
// The main tool's thematic maps file, cadastres, editor model file, map
// print and the data of continual mode: the models it keeps in its own
// files, saved through the writes of projectfiles.h, and those that its
// scripts build. Installed as the main tool's maps by RegisterProjectClasses.
#include "gis/app/maintool.h"

class TEngineMaps : public TMainToolMaps {
public:
    // The thematic maps "MAPS", when they are a map set, to the store's
    // Maps.kvr: their transient content cleared, written and rebuilt. A
    // "MAPS" of another class is the log text "Project Error: Maps not
    // found" and is not saved; without "MAPS" nothing happens. Raises,
    // with the maps rebuilt and the former file whole, when it cannot be
    // written.
    void SaveMaps(TMainTool& tool) override;
    // On: the open project is closed, the data new and the continual set
    // built by the options' CreateContinualProjectsScript; off: the data
    // new and the set "CONT" freed.
    void SwitchContinualData(TMainTool& tool, bool continual) override;
    // LoadKatastr and LoadKatastrData for scripts; the loaded cadastres by
    // the registry's numbers: those whose areas in the data's parcel model
    // have shapes. Unloading takes the shapes of an area's parts away.
    void LoadKatastrNumber(TMainTool& tool, qint32 id) override { LoadKatastr(tool, id); }
    bool LoadKatastrFile(TMainTool& tool, const QString& fileName) override
    {
        return LoadKatastrData(tool, fileName);
    }
    QString LoadedKatastrs(TMainTool& tool) override;
    void SetLoadedKatastrs(TMainTool& tool, const QString& numbers) override;

    // The options' ActualKatastr := id, then "Katastr_Load.OIL".
    static void LoadKatastr(TMainTool& tool, qint32 id);
    // A new cadastre: continual mode off, the list "KIMP" with "Path" and
    // "aID" alone in "WORK". A negative id runs the interactive import
    // "Katastr_Import.oil"; a path that is an existing directory imports
    // the cadastre there by the options' ImportParcelScript into
    // "KATASTR", saves it as the cadastre's data file and enters it in the
    // registry, which is saved. Any other path changes nothing more.
    static void NewKatastr(TMainTool& tool, const QString& path, qint32 id);
    // "KATASTR" to the file of the project directory, the former file kept
    // as its backup ".KV_" (message 84 names the backup). Without
    // "KATASTR" nothing is written and the file stays as it is.
    static void SaveKatastrData(TMainTool& tool, const QString& fileName);
    // The file's tree alone in "WORK", then the options'
    // AfterLoadKatastrScript and the editor data script. A file that does
    // not load is the message "Při načítání dat Katastru došlo k Chybě" and
    // nothing else. True when it loaded.
    static bool LoadKatastrData(TMainTool& tool, const QString& fileName);
    // "KATASTR_" + id + ".kvr".
    static QString GetKatastrFileName(qint32 id);

    // "LEDEDITOR.KVR" of the engine root: its root loaded into the system
    // register when the file is there; the register's tool model "EDITOR"
    // written to it.
    static QString EditorModelFileName();
    static void LoadEditorModelFile(TMainTool& tool);
    static void SaveEditorModelFile(TMainTool& tool);

    // The list "MAPINFO" of the object model (made when missing) gets "MSD"
    // = the engine root's "MAP.MSD"; then the engine root's "MAP.OIL" runs.
    static void PrintMap(TMainTool& tool);
};

class TKavra01LHCInfo;

// The registry entry of the unit active in continual mode: the element
// "ActiveLHC" of the continual set "CONT" (or the first entry inside it);
// none without them.
TKavra01LHCInfo* ActiveContinualEntry();

// Installs the main tool's maps (once per process).
void InstallEngineMaps();
