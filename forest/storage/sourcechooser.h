#pragma once
// The data-source chooser without its window: the recent data sources and
// their file, the entry operations that ask for a file or a directory
// (through a replaceable hook), the rules of the chooser's buttons, new
// data sources made from templates, and a few file operations of the
// storage.
//
// The recent sources ("ZdrojeAdr.Kvr" in the writable root, an object file
// holding one TZdrojeMN) are kept only while the program-wide recent-sources
// switch is on; the switch is off at start and only AskFilePath changes it.
//
// Templates of new data sources lie in the data root (ExpandRootPath, the
// folder "data" of the build tree):
//   template98/data     the empty Paradox 1998 table set of a unit
//   template98/PHS      its PHS folder
//   PrazdDatLite/ZDROJ  the empty SQLite plan database of a unit (LHP.s3db)
//   PrazdDatLite/PHS    its PHS folder (PHS.s3db, KategPor.s3db)
// Every file of a template folder is copied.
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// ---- recent data sources -------------------------------------------------------------

struct TZdrojeCols {
    qint32 FLHC_KOD = 0;
    double FMDateTime = 0;  // days since 30 December 1899, local time
};

// One recent data source: the unit's code and name, the source directory
// and when it was last chosen. Read only: SDateTime (MDateTime as local
// date-time text "d.M.yyyy H:mm:ss") and DateTimeJakoMinusFloat
// (-MDateTime: the largest value is the oldest entry).
class TZdroje : public TObecnyLesniPrvek {
    KAVRA_CLASS(TZdroje, TObecnyLesniPrvek)
public:
    enum : quint16 { kLHC_NAZ, kZDROJ_ADR };
    static void DescribeClass(TClassBuilder<TZdroje>& b);
    TZdrojeCols m_c;
    TTextCells m_texts;

    qint32 LHC_KOD() const { return m_c.FLHC_KOD; }
    void SetLHC_KOD(qint32 v) { m_c.FLHC_KOD = v; }
    QString LHC_NAZ() const { return m_texts.Get(kLHC_NAZ); }
    void SetLHC_NAZ(const QString& v) { m_texts.Set(kLHC_NAZ, v); }
    QString ZDROJ_ADR() const { return m_texts.Get(kZDROJ_ADR); }
    void SetZDROJ_ADR(const QString& v) { m_texts.Set(kZDROJ_ADR, v); }
    double MDateTime() const { return m_c.FMDateTime; }
    void SetMDateTime(double v) { m_c.FMDateTime = v; }
    QString SDateTime() const;
    double DateTimeJakoMinusFloat() const { return -m_c.FMDateTime; }
};

// The recent data sources (prefix "Zdroje"), at most kMaxZdroje entries.
class TZdrojeMN : public TLesniMnozina {
    KAVRA_CLASS(TZdrojeMN, TLesniMnozina)
public:
    static constexpr int kMaxZdroje = 9;
    TZdrojeMN();
    TZdroje* At(int i);
};

// Registers TZdroje and TZdrojeMN (once).
void RegisterSourceChooserClasses();

namespace dx::sources {

// The result of a dialog left without a choice, and of the ALIAS button.
inline constexpr char kNicSeNevybralo[] = "NicSeNevybralo";
inline constexpr char kAlias[] = "ALIAS";

// The program-wide recent-sources switch (off at start).
bool RecentSourcesSwitch();
void SetRecentSourcesSwitch(bool on);

// "ZdrojeAdr.Kvr" in the writable root.
QString RecentSourcesPath();
// The set from the file when the switch is on and the file loads as a
// TZdrojeMN; otherwise an empty set. The caller owns the result.
std::unique_ptr<TZdrojeMN> LoadRecentSources();
// Saves the set to the file without backup copies; false (with the
// side-file layer's message) when it could not be written.
bool SaveRecentSources(TZdrojeMN& set);

// The entry a choice of the directory updates: the one whose ZDROJ_ADR
// equals the directory exactly; else a new one while the set has fewer than
// kMaxZdroje entries, else the oldest (largest DateTimeJakoMinusFloat; the
// first of equals), reused. A new or reused entry gets ZDROJ_ADR. The entry
// becomes the set's current element. MDateTime is left to the caller.
TZdroje* UpdateRecentSource(TZdrojeMN& set, const QString& directory);
// Sets LHC_KOD and LHC_NAZ of the entry from the current (first) row of
// "LHC.DB" in the directory, opened read-only (an empty table gives 0 and
// ""). True when the directory holds LHC.DB and it was read; a directory
// without it, or a table that cannot be read, leaves the entry as it was.
bool ReadUnitHeaderIntoSource(TZdroje& entry, const QString& directory);

// ---- templates and new data sources ---------------------------------------------------

enum class TSourceFormat { Paradox, Sqlite };
// The template folder of the source's own files and of its PHS folder.
QString SourceTemplateDir(TSourceFormat format);
QString PhsTemplateDir(TSourceFormat format);
// The PHS folder of a source directory: the folder above it + "/PHS".
QString PhsFolderOf(const QString& directory);

// A new Paradox data source in the directory (which must exist). When the
// directory holds "oddeleni.db" the user is asked whether to overwrite; No
// leaves it untouched and gives false. When the PHS folder is missing the
// user is asked for a folder to copy it from (AskDirectory), the folder is
// created and filled. Then the template's files are copied in. A file that
// cannot be copied, or a template folder that is missing, is reported and
// gives false (the other files are copied all the same).
bool CreateParadoxSource(const QString& directory);
// A new SQLite data source: when the directory holds any file the user is
// asked whether to delete them (No keeps them; files of the template's
// names are overwritten all the same); the PHS folder as above; the
// template's files copied in. False as above.
bool CreateSqliteSource(const QString& directory);

// ---- file operations ------------------------------------------------------------------

// The name of the first file of the directory (by name) whose extension is
// the given one (letter case ignored); empty when there is none.
QString FindFirstFileWithExt(const QString& extension, const QString& directory);
// Whether the directory holds at least one file.
bool DirectoryHasFiles(const QString& directory);
// Copies every file of the source directory into the target, overwriting
// (each file is written beside its target and renamed over it). Gives the
// names of the files that could not be copied; a source that does not
// exist has no files to copy.
QStringList CopyDirectoryFiles(const QString& source, const QString& target);
// Deletes every file of the directory; failures are ignored.
void DeleteDirectoryFiles(const QString& directory);
// Copies a table file into the writable root as its base name + ".db", and
// its index (the path with the last two characters replaced by "px", found
// whatever the case) beside the copy as base name + ".px". copyPath gets the
// copy's path. False when a file could not be copied.
bool CopyTableToProgramDir(const QString& tablePath, QString& copyPath);
// Copies the writable root's copy of the table (named as above) back over
// the table file and its index copy over the table's index, deleting each
// copy once it is back. A copy that cannot be copied back is kept; false
// then, or when there is no copy.
bool RestoreTableFromProgramDir(const QString& tablePath);

// ---- the entry operations -------------------------------------------------------------

enum class TChooserKind { FileNameOrAlias, DirectoryOrAlias, DirectoryNoCopy, FilePath, Directory };

// What an entry operation asks the chooser for. start is already the
// directory the lists start at (an existing one, else "/").
struct TChooserRequest {
    TChooserKind kind = TChooserKind::Directory;
    bool newDirectoryShown = false;
    QString start;
    QString caption;
    QString mask;
    bool aliasShown = false;
    // 1: the recent-sources list hidden; any other value: shown.
    int listVisibility = 1;
};

// The directory the lists start at: the start directory when it exists
// (found whatever the case of its names), else "/".
QString StartDirectoryOf(const QString& start);

// Shows the chooser and gives the result: the chosen file or directory,
// kAlias or kNicSeNevybralo.
using TChooserHook = std::function<QString(const TChooserRequest&)>;
// Installs the chooser (the windowed program installs its form); empty goes
// back to the default. Returns the previous hook.
TChooserHook SetChooserHook(TChooserHook hook);
// The default chooser, through the user-interaction service: directories
// by chooseFolder, files (FileNameOrAlias, FilePath) by chooseFile, with the
// request's caption, start and mask. No answer, or an empty one, is
// kNicSeNevybralo; the answer "ALIAS" is kAlias, the ALIAS button, so a
// headless script answers "ALIAS" where a user would press it.
QString DefaultChooser(const TChooserRequest& request);

// The entry operations; each gives the chosen path, kAlias or
// kNicSeNevybralo. A start directory that does not exist is replaced by
// "/". AskFilePath turns the recent-sources switch on for listVisibility 0
// and off for 1 before it asks.
QString AskFileNameOrAlias(
    const QString& start, const QString& caption, const QString& mask, bool aliasShown, int listVisibility);
QString AskDirectoryOrAlias(bool newDirectoryShown, const QString& start, const QString& caption,
    const QString& mask, bool aliasShown, int listVisibility);
QString AskDirectoryDb(
    bool newDirectoryShown, const QString& start, const QString& caption, int listVisibility);
QString AskDirectoryNoCopy(bool newDirectoryShown, const QString& start, const QString& caption,
    const QString& mask, bool aliasShown, int listVisibility);
QString AskFilePath(const QString& start, const QString& caption, const QString& mask, int listVisibility);
QString AskDirectory(const QString& start, const QString& caption, const QString& mask, int listVisibility);

// ---- the chooser's buttons ------------------------------------------------------------

// The state and the button rules of one chooser dialog; the window shows
// the lists and calls these. Owns the recent-sources set (loaded at
// creation as LoadRecentSources says).
class TSourceChooserState {
public:
    TSourceChooserState();
    ~TSourceChooserState();
    TSourceChooserState(const TSourceChooserState&) = delete;
    TSourceChooserState& operator=(const TSourceChooserState&) = delete;

    TZdrojeMN* ZdrojeMN() const { return m_zdroje.get(); }
    bool vybrano = false;         // a choice was made
    bool vybranAlias = false;     // ALIAS was pressed
    bool zmacknutNovAdr = false;  // a new directory was made in this dialog

    // Activation: clears the three flags.
    void Activate();
    // "Vytvoř nový adresář": asks for a name ("zdroj" offered) and creates
    // currentDir + "/" + the trimmed name with its missing parents. Gives
    // the new directory, and sets zmacknutNovAdr, when it exists and can be
    // entered; empty when cancelled or it could not be made.
    QString NovyAdresar(const QString& currentDir);
    // "Vybrat": after a new directory asks which data source to make in the
    // chosen directory and makes it; records the choice in the recent
    // sources (time now) with the unit of LHC.DB when the directory has one,
    // and saves them while the switch is on. now: days since 30 December
    // 1899 (NowAsDateTime).
    void OK(const QString& chosen, double now);
    // The OK of AskDirectoryNoCopy: records the choice without a time and
    // saves nothing.
    void OKBezKopirovani(const QString& chosen);
    void Alias();
    void Cancel();

private:
    std::unique_ptr<TZdrojeMN> m_zdroje;
};

}  // namespace dx::sources
