#pragma once
// The settings of the forest data storage.
//
// dvx.ini in the program's writable root, section [DATABASE]:
//   DATA     the Paradox 1998 data directory as a table-engine path
//            parameter, "PATH=" (any case) + directory; default
//            "path=\dwx\data\zdroj"
//   MANAGER  exactly "NE" suppresses the data-directory question; any other
//            text (default "ANO") allows it
// phs.ini of a unit's PHS folder (beside its data folder), section
// [ObecneParametry]: the customer-edition flags, the MZD fill-in mode and
// the options of TNastaveniPHS (storageoptions.h). A flag is on when its text,
// upper-cased and with every blank removed, is "ANO".
//
// Reading never creates or changes a file, except that a data directory
// chosen in the data-directory question is written back to [DATABASE] DATA.
#include "forest/element/storageoptions.h"
#include "forest/records/records.h"

#include <QString>

#include <functional>

// The storage options of a unit (phs.ini [ObecneParametry]): the record
// type lives with the forest element (storageoptions.h), since every record
// reaches its own unit's options up the owner chain. Each data module reads
// and keeps its own; nothing here is process-wide.

// Customer-edition flags and the MZD mode, held by a storage data module.
// A module starts with every flag off and the mode normalne.
struct TEditionSettings {
    bool VerzeProPark = false;       // "VerzeProNarodniPark"
    bool VerzeProMorvel = false;     // "VerzeProMorvel" (SQLite module only)
    bool VerzeProVRMDolvin = false;  // "VerzeProVRMDolvin"
    bool VerzeProTalvo = false;      // "VerzeProTALVO"
    bool VerzeProArdvel = false;     // "VerzeProArdenol"
    TZpusobVyplneniPovinnehoMZD ZpusobVyplneniPovinnehoMZD = normalne;
};

// Process-wide switch, set by the unit data set before it creates a data
// module: when on, the data-directory question is never asked.
bool BezDotazuNaAdresar();
void SetBezDotazuNaAdresar(bool on);

// The yes rule of the storage settings: upper-cased and without any blank,
// the text equals "ANO".
bool IsStorageYes(const QString& text);

// The data-directory chooser: (caption, start directory, file mask) ->
// the chosen directory, or "NicSeNevybralo" when nothing was chosen.
using TDataDirectoryChooser
    = std::function<QString(const QString& caption, const QString& start, const QString& mask)>;
inline constexpr char kNothingChosen[] = "NicSeNevybralo";

// dvx.ini: "dvx.ini" in the writable root.
QString DvxIniPath();

// Reads phs.ini [ObecneParametry] (a missing file or key gives the
// defaults) into the edition settings and the options record. withMorvel:
// also read "VerzeProMorvel" (the SQLite module does). A mode text that
// names none of the three modes exactly (case included) leaves the mode.
void ReadPhsIni(
    const QString& phsIniPath, TEditionSettings& edition, TNastaveniPHS& options, bool withMorvel);

// The data path text and the data-directory question, as both modules
// make it: unless [DATABASE] MANAGER is exactly "NE" or BezDotazuNaAdresar
// is on, and a chooser is given, asks for the data directory starting at
// the directory of dataPathText ("PATH=" + directory); a choice is written
// back to [DATABASE] DATA and returned as "PATH=" + choice. Throws
// Exception("Neúspěšné otevření souboru s údaji.") when nothing was chosen
// (the caller ends the application) and leaves dvx.ini unchanged.
QString AskDataDirectoryIfWanted(const QString& dataPathText, const TDataDirectoryChooser& chooser);

// The Paradox 1998 module's reading (dvx.ini DATA, the question, phs.ini
// of the PHS folder beside the data directory into edition and options,
// and the code-list check of the special-status table). Returns the two
// path parameters.
struct TOvr98SettingsPaths {
    QString dataPathText;   // "PATH=" + data directory
    QString phsPathText;    // "PATH=" + PHS directory
    QString dataDirectory;  // the texts after their first "="
    QString phsDirectory;
};
// The PHS path text of a data path text: up to and including its last
// backslash or slash, then "PHS" ("PATH=C:\A\DATA" -> "PATH=C:\A\PHS").
QString PhsPathTextOf(const QString& dataPathText);
TOvr98SettingsPaths ReadStorageSettingsOvr98(
    TEditionSettings& edition, TNastaveniPHS& options, const TDataDirectoryChooser& chooser = {});

// The SQLite module's reading: the data path text is "PATH=" + the folder
// of planDatabase (the question may still replace and store it), phs.ini is
// read from the folder of phsDatabase into edition and options and
// "VerzeProMorvel" is read too.
void ReadStorageSettingsLite(const QString& planDatabase, const QString& phsDatabase,
    TEditionSettings& edition, TNastaveniPHS& options, const TDataDirectoryChooser& chooser = {});
