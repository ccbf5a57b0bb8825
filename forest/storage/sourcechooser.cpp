/*
 * Lets the user pick the folder or file of a data source, fills newly made folders from templates,
 * and keeps a bounded list of recently used sources. Questions go through Ask to an installed
 * hook, or to DefaultChooser when there is none. TSourceChooserState holds the flags and the
 * recent list behind the chooser's buttons: Activate clears the flags, NovyAdresar may mark a
 * folder as new, and OK then creates the database, updates the list and saves it if the switch is
 * on. The switch and the hook are process-wide, so the switch must be set before a state is built,
 * because its constructor loads the list by it.
 */
#include "forest/storage/sourcechooser.h"

#include "core/model/registry.h"
#include "forest/element/sidefiles.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>

namespace {

constexpr const char* kUnit = "VyhlSoub";

// Unchecked cast: the readers below rely on being called only for the class whose column table
// names them.
TZdroje* Zdroj(TElement* e) { return static_cast<TZdroje*>(e); }
TPropValue ReadSDateTime(TElement* e, const TColumnDef&) { return TPropValue(Zdroj(e)->SDateTime()); }
TPropValue ReadMinusFloat(TElement* e, const TColumnDef&)
{
    return TPropValue(Zdroj(e)->DateTimeJakoMinusFloat());
}

// The columns in the order the chooser's grid shows them.
const TColumnDef kTZdrojeColumns[] = {
    {"LHC_KOD", "FLHC_KOD", TColTyp::Int, quint16(offsetof(TZdrojeCols, FLHC_KOD)), 0, nullptr, nullptr},
    {"LHC_NAZ", "FLHC_NAZ", TColTyp::Text, quint16(TZdroje::kLHC_NAZ), 0, nullptr, nullptr},
    {"ZDROJ_ADR", "FZDROJ_ADR", TColTyp::Text, quint16(TZdroje::kZDROJ_ADR), 0, nullptr, nullptr},
    {"MDateTime", "FMDateTime", TColTyp::Dbl, quint16(offsetof(TZdrojeCols, FMDateTime)), 0, nullptr,
        nullptr},
    {"SDateTime", nullptr, TColTyp::Text, 0, kColReadOnly, ReadSDateTime, nullptr},
    {"DateTimeJakoMinusFloat", nullptr, TColTyp::Dbl, 0, kColReadOnly, ReadMinusFloat, nullptr},
};

const TColumnTable* Table_TZdroje()
{
    // Built once, at the first call, and shared from then on. The numeric columns are found by
    // their offset inside m_c, so a field moved out of TZdrojeCols needs its row in the array
    // changed too.
    static const TColumnTable t
        = MakeColumnTable<TZdroje>(kTZdrojeColumns, int(std::size(kTZdrojeColumns)), &TZdroje::m_c);
    return &t;
}

bool& SwitchFlag()
{
    static bool on = false;
    return on;
}

dx::sources::TChooserHook& Hook()
{
    // Empty until SetChooserHook is called; Ask then falls back to DefaultChooser.
    static dx::sources::TChooserHook hook;
    return hook;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString WithoutTrailingSeparator(QString path)
{
    // One character is kept whatever it is, so "/" stays "/", while "/data/lhc//" becomes
    // "/data/lhc".
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// The directory a chosen text stands for: the folder of a file, else the
// text itself.
QString DirectoryOf(const QString& chosen)
{
    const QString resolved = dx::paths::resolve(chosen);
    return QFileInfo(resolved).isFile() ? QFileInfo(resolved).path() : WithoutTrailingSeparator(resolved);
}

// Copies one file over the target: the copy is written beside the target
// under a name of its own and renamed over it, so a failed copy never
// leaves a half-written target.
bool CopyFileOver(const QString& source, const QString& target)
{
    QString temp;
    {
        // Used only to get a free name in the target's folder. The file is deleted again at the
        // end of this block, which is needed because QFile::copy refuses to write over an existing
        // file.
        QTemporaryFile t(target + QStringLiteral(".XXXXXX"));
        if (!t.open()) return false;
        temp = t.fileName();
    }
    if (!QFile::copy(source, temp)) return false;
    // The size check catches a copy that came out short before it can replace the target. Source
    // and target may lie on different file systems, but the temporary file is beside the target,
    // so the rename stays within one.
    if (QFileInfo(temp).size() != QFileInfo(source).size()
        || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

// The path with its last two characters replaced by "px" (a table's index).
QString IndexPathOf(const QString& tablePath) { return tablePath.chopped(2) + QStringLiteral("px"); }

// Copies every file of the source into the target; the files that could
// not be copied are reported. False then.
bool CopyFilesReported(const QString& source, const QString& target)
{
    // Names only, without folders; files that did copy stay in the target even when others failed.
    const QStringList failed = dx::sources::CopyDirectoryFiles(source, target);
    if (failed.isEmpty()) return true;
    dx::ui::ui().message(Text("Do adresáře %1 se nepodařilo zkopírovat soubory: %2.")
                             .arg(target, failed.join(QStringLiteral(", "))),
        dx::ui::MessageKind::Error);
    return false;
}

// Copies the template's files into the directory; reports a template that
// has no files and each file that could not be copied. False then.
bool CopyTemplate(const QString& templateDir, const QString& directory)
{
    // Asked first because CopyDirectoryFiles gives an empty list of failures for a missing or
    // empty folder too, which would pass for a successful copy.
    if (!dx::sources::DirectoryHasFiles(templateDir)) {
        dx::ui::ui().message(
            Text("Šablona nového zdroje dat chybí: adresář %1 neobsahuje žádné soubory.").arg(templateDir),
            dx::ui::MessageKind::Error);
        return false;
    }
    return CopyFilesReported(templateDir, directory);
}

// The PHS folder of a new source: when missing, the user picks a folder to
// copy it from; the folder is created and filled. False when a file could
// not be copied or the folder could not be made.
bool EnsurePhsFolder(const QString& directory, dx::sources::TSourceFormat format)
{
    const QString phs = dx::sources::PhsFolderOf(directory);
    // An existing folder is taken as it stands, even an empty one, so the question below is asked
    // only once for a given place.
    if (QFileInfo(dx::paths::resolve(phs)).isDir()) return true;
    const QString from = dx::sources::AskDirectory(dx::sources::PhsTemplateDir(format),
        Text("U nově založeného zdroje chybí adresář PHS. Vyhledej PHS"), QStringLiteral("*.*"), 1);
    if (!QDir().mkpath(phs)) {
        dx::ui::ui().message(Text("Adresář %1 nelze vytvořit.").arg(phs), dx::ui::MessageKind::Error);
        return false;
    }
    // A cancelled question leaves the folder empty: nothing is chosen.
    if (from == QLatin1String(dx::sources::kNicSeNevybralo)) return true;
    return CopyFilesReported(from, phs);
}

QString Ask(dx::sources::TChooserRequest request)
{
    // A start that is blank or is no folder becomes "/", so hooks and the default chooser get a
    // folder in every case.
    request.start = dx::sources::StartDirectoryOf(request.start);
    const dx::sources::TChooserHook hook = Hook();  // a copy: the hook may replace itself
    return hook ? hook(request) : dx::sources::DefaultChooser(request);
}

}  // namespace

// ---------------------------------------------------------------- TZdroje

KAVRA_IMPLEMENT(TZdroje, kUnit)

void TZdroje::DescribeClass(TClassBuilder<TZdroje>& b) { PublishColumns(b, "TZdroje", Table_TZdroje()); }

// Turns the day count since 30 December 1899 into text: 1.5 gives "31.12.1899 12:00:00" and
// 36526.25 gives "1.1.2000 6:00:00".
QString TZdroje::SDateTime() const
{
    // The stored days count local time; read back as such.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Counted in UTC, where each day has exactly 86400000 ms; in local time a change to summer
    // time would shift the hour. Rounding keeps a fraction just below a whole millisecond from
    // losing it.
    const QDateTime utc = epoch.addMSecs(qint64(std::llround(m_c.FMDateTime * 86400000.0)));
    return QDateTime(utc.date(), utc.time()).toString(QStringLiteral("d.M.yyyy H:mm:ss"));
}

KAVRA_IMPLEMENT(TZdrojeMN, kUnit)

TZdrojeMN::TZdrojeMN()
{
    FClass = &TZdroje::StaticClass();
    FPredponaName = QStringLiteral("Zdroje");
}

// Null for an index out of range and for an element of another class, so callers that walk the set
// must check each result.
TZdroje* TZdrojeMN::At(int i) { return i >= 0 && i < Count() ? dynamic_cast<TZdroje*>(Get(i)) : nullptr; }

void RegisterSourceChooserClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TZdroje>();
    RegisterKavraClass<TZdrojeMN>();
}

namespace dx::sources {

// ---------------------------------------------------------------- recent sources

bool RecentSourcesSwitch() { return SwitchFlag(); }
void SetRecentSourcesSwitch(bool on) { SwitchFlag() = on; }

QString RecentSourcesPath() { return dx::paths::besideProgram(QStringLiteral("ZdrojeAdr.Kvr")); }

std::unique_ptr<TZdrojeMN> LoadRecentSources()
{
    // Registered ahead of the load, so this function can be the first one called; repeated calls
    // do nothing.
    RegisterSourceChooserClasses();
    if (RecentSourcesSwitch() && QFileInfo(RecentSourcesPath()).isFile()) {
        std::unique_ptr<TElement> loaded(LoadOwnerEntityFile(RecentSourcesPath(), false));
        // Ownership moves only after the cast has succeeded. A file whose root is of another class
        // is freed by `loaded`, and the caller gets an empty set, as it does when the switch is
        // off or the file is missing; the result is never null.
        if (auto* set = dynamic_cast<TZdrojeMN*>(loaded.get())) {
            loaded.release();
            return std::unique_ptr<TZdrojeMN>(set);
        }
    }
    return std::make_unique<TZdrojeMN>();
}

bool SaveRecentSources(TZdrojeMN& set) { return SaveEntityFileWithBackups(&set, RecentSourcesPath(), 0); }

// Finds or makes the entry for a directory and makes it the set's current one. The time and the
// unit header are left to the caller, as OK does.
TZdroje* UpdateRecentSource(TZdrojeMN& set, const QString& directory)
{
    TZdroje* entry = nullptr;
    // The text is compared exactly: "/data/a" and "/data/a/" count as two sources.
    for (int i = 0; i < set.Count() && !entry; ++i)
        if (TZdroje* z = set.At(i); z && z->ZDROJ_ADR() == directory) entry = z;
    if (!entry) {
        if (set.Count() < TZdrojeMN::kMaxZdroje) {
            entry = new TZdroje();
            set.AddElement(entry);
        } else {
            // The list is full, so an entry is reused instead of added: the one with the largest
            // DateTimeJakoMinusFloat, and among equals the first, since the comparison is strict.
            for (int i = 0; i < set.Count(); ++i)
                if (TZdroje* z = set.At(i);
                    z && (!entry || z->DateTimeJakoMinusFloat() > entry->DateTimeJakoMinusFloat()))
                    entry = z;
        }
        if (!entry) return nullptr;  // a set of elements of no TZdroje
        entry->SetZDROJ_ADR(directory);
    }
    set.SetAktualniPrvek(entry);
    return entry;
}

bool ReadUnitHeaderIntoSource(TZdroje& entry, const QString& directory)
{
    // The choice may be a file inside the source; its folder is then used.
    const QString folder = DirectoryOf(directory);
    const QString file = dx::paths::resolve(folder + QStringLiteral("/LHC.DB"));
    if (!QFileInfo(file).isFile()) return false;
    dx::tables::TTable table;
    table.SetDatabaseName(folder);
    // The name as found on disk, which may differ in letter case from the one asked for.
    table.SetTableName(QFileInfo(file).fileName());
    table.SetReadOnly(true);
    try {
        table.Open();
        table.First();
        // A table without rows still counts as read: the entry gets code 0 and an empty name, and
        // the result is true.
        const bool row = !table.Eof();
        const qint32 kod = row ? table.FieldByName(QStringLiteral("LHC_KOD")).AsInteger() : 0;
        const QString naz = row ? table.FieldByName(QStringLiteral("LHC_NAZ")).AsString() : QString();
        table.Close();
        // Set only after both fields were read and the table closed, so an exception on the way
        // cannot leave the entry with a new code and an old name.
        entry.SetLHC_KOD(kod);
        entry.SetLHC_NAZ(naz);
    } catch (const std::exception&) {
        // A header that cannot be read only leaves the entry's unit as it was.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- new sources

QString SourceTemplateDir(TSourceFormat format)
{
    return ExpandRootPath(format == TSourceFormat::Paradox ? QStringLiteral("template98/data")
                                                           : QStringLiteral("PrazdDatLite/ZDROJ"));
}

QString PhsTemplateDir(TSourceFormat format)
{
    return ExpandRootPath(format == TSourceFormat::Paradox ? QStringLiteral("template98/PHS")
                                                           : QStringLiteral("PrazdDatLite/PHS"));
}

QString PhsFolderOf(const QString& directory)
{
    // PHS lies beside the source folder, not in it: "/data/zdroj/" gives "/data/PHS". Without
    // taking off the separator, path() would return the source folder itself.
    return QFileInfo(WithoutTrailingSeparator(dx::paths::normalize(directory))).path()
        + QStringLiteral("/PHS");
}

bool CreateParadoxSource(const QString& directory)
{
    const QString dir = DirectoryOf(directory);
    // Only oddeleni.db decides whether to ask. After a yes, files named as in the template are
    // replaced and the others stay; after a no, nothing has been touched yet.
    if (QFileInfo(dx::paths::resolve(dir + QStringLiteral("/oddeleni.db"))).isFile()
        && !dx::ui::ui().askYesNo(
            QStringLiteral("Adresář ") + directory + Text(" už obsahuje .DB soubory.\nMám je přepsat ?"),
            Text("Dotaz na přepsání zdroje")))
        return false;
    // The result is kept rather than returned at once, so the data template is copied even when
    // the PHS folder failed; the source counts as made only when both succeeded.
    const bool phs = EnsurePhsFolder(dir, TSourceFormat::Paradox);
    return CopyTemplate(SourceTemplateDir(TSourceFormat::Paradox), dir) && phs;
}

bool CreateSqliteSource(const QString& directory)
{
    const QString dir = DirectoryOf(directory);
    // Unlike in CreateParadoxSource, a no does not stop the creation: the old files are kept, and
    // the template is copied over those of the same name.
    if (DirectoryHasFiles(dir)
        && dx::ui::ui().askYesNo(
            QStringLiteral("Adresář ") + directory + Text(" obsahuje nějaké soubory.\nMám je smazat?"),
            Text("Dotaz na přepsání zdroje")))
        DeleteDirectoryFiles(dir);
    const bool phs = EnsurePhsFolder(dir, TSourceFormat::Sqlite);
    return CopyTemplate(SourceTemplateDir(TSourceFormat::Sqlite), dir) && phs;
}

// ---------------------------------------------------------------- file operations

QString FindFirstFileWithExt(const QString& extension, const QString& directory)
{
    const QStringList files
        = QDir(dx::paths::resolve(directory)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Only the part after the last dot counts, so the extension is given without a dot: "db"
    // matches "a.b.DB". The result is a bare name, the first in name order.
    for (const QString& name : files)
        if (QFileInfo(name).suffix().compare(extension, Qt::CaseInsensitive) == 0) return name;
    return QString();
}

bool DirectoryHasFiles(const QString& directory)
{
    const QString dir = dx::paths::resolve(directory);
    // Hidden files count, subfolders do not. The empty path is ruled out because QDir takes it for
    // the working directory.
    return !dir.isEmpty() && !QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

QStringList CopyDirectoryFiles(const QString& source, const QString& target)
{
    QStringList failed;
    const QDir from(dx::paths::resolve(source));
    // A blank source must stop here, since an empty QDir path means the working directory. The
    // empty list returned then looks the same as full success.
    if (source.trimmed().isEmpty() || !from.exists()) return failed;
    const QString to = dx::paths::resolve(target);
    // Subfolders are not copied. The target folder must exist already; if it doesn't, every file
    // is listed as failed.
    for (const QString& name : from.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!CopyFileOver(from.filePath(name), to + QLatin1Char('/') + name)) failed.append(name);
    return failed;
}

void DeleteDirectoryFiles(const QString& directory)
{
    const QDir dir(dx::paths::resolve(directory));
    // The blank check matters most here: without it an empty text could end up deleting the files
    // of the working directory.
    if (directory.trimmed().isEmpty() || !dir.exists()) return;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(name));
}

namespace {

QString ProgramCopyPath(const QString& tablePath)
{
    // Joined without a separator, so writableRoot must end in one. Only the base name is kept, so
    // tables of the same name from different folders share one copy, and the later copy replaces
    // the earlier.
    return dx::paths::writableRoot() + QFileInfo(tablePath).completeBaseName() + QStringLiteral(".db");
}

}  // namespace

bool CopyTableToProgramDir(const QString& tablePath, QString& copyPath)
{
    const QString table = dx::paths::resolve(tablePath);
    // Set before any check, so the caller gets the path even when the result is false.
    copyPath = ProgramCopyPath(table);
    if (!QFileInfo(table).isFile() || !CopyFileOver(table, copyPath)) return false;
    // The index is optional: "ODDELENI.DB" is looked up as "ODDELENI.px" in any letter case, and a
    // table without one is still a success.
    const QString index = dx::paths::resolve(IndexPathOf(table));
    if (QFileInfo(index).isFile()) return CopyFileOver(index, IndexPathOf(copyPath));
    return true;
}

bool RestoreTableFromProgramDir(const QString& tablePath)
{
    const QString table = dx::paths::resolve(tablePath);
    const QString copy = ProgramCopyPath(table);
    if (!QFileInfo(copy).isFile() || !CopyFileOver(copy, table)) return false;
    // The copy goes only once the table has been put back; a failed restore leaves it in place for
    // another try.
    QFile::remove(copy);
    const QString copyIndex = IndexPathOf(copy);
    if (!QFileInfo(copyIndex).isFile()) return true;
    // The table's own index, whatever the case of its name; a new one takes
    // the name the copy gives.
    QString index = dx::paths::resolve(IndexPathOf(table));
    // On failure the table itself is already restored, and only the index copy remains in the
    // program's folder.
    if (!CopyFileOver(copyIndex, index)) return false;
    QFile::remove(copyIndex);
    return true;
}

// ---------------------------------------------------------------- entry operations

QString StartDirectoryOf(const QString& start)
{
    const QString resolved = dx::paths::resolve(start);
    return !start.trimmed().isEmpty() && QFileInfo(resolved).isDir() ? resolved : QStringLiteral("/");
}

TChooserHook SetChooserHook(TChooserHook hook)
{
    // Handed back so that a caller can install a hook for a while and put the former one back
    // afterwards.
    TChooserHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

QString DefaultChooser(const TChooserRequest& request)
{
    // All the other kinds ask for a folder, for which the mask is not used. The new-directory,
    // alias and list settings of the request have no effect here; only a hook can act on them.
    const bool file = request.kind == TChooserKind::FileNameOrAlias || request.kind == TChooserKind::FilePath;
    const std::optional<QString> answer = file
        ? dx::ui::ui().chooseFile(request.caption, request.start, request.mask)
        : dx::ui::ui().chooseFolder(request.caption, request.start);
    // Cancelling and a blank answer give the same marker text, so callers must compare with
    // kNicSeNevybralo rather than test for an empty string.
    if (!answer || answer->trimmed().isEmpty()) return QLatin1String(kNicSeNevybralo);
    return *answer;
}

QString AskFileNameOrAlias(
    const QString& start, const QString& caption, const QString& mask, bool aliasShown, int listVisibility)
{
    // The values fill TChooserRequest by position, here and in the functions below, so a change in
    // the order of its fields must be followed in each of them.
    return Ask({TChooserKind::FileNameOrAlias, false, start, caption, mask, aliasShown, listVisibility});
}

QString AskDirectoryOrAlias(bool newDirectoryShown, const QString& start, const QString& caption,
    const QString& mask, bool aliasShown, int listVisibility)
{
    return Ask({TChooserKind::DirectoryOrAlias, newDirectoryShown, start, caption, mask, aliasShown,
        listVisibility});
}

QString AskDirectoryDb(
    bool newDirectoryShown, const QString& start, const QString& caption, int listVisibility)
{
    return AskDirectoryOrAlias(
        newDirectoryShown, start, caption, QStringLiteral("*.DB"), false, listVisibility);
}

QString AskDirectoryNoCopy(bool newDirectoryShown, const QString& start, const QString& caption,
    const QString& mask, bool aliasShown, int listVisibility)
{
    return Ask(
        {TChooserKind::DirectoryNoCopy, newDirectoryShown, start, caption, mask, aliasShown, listVisibility});
}

QString AskFilePath(const QString& start, const QString& caption, const QString& mask, int listVisibility)
{
    // Done before the question, so that a TSourceChooserState built by the hook loads its list by
    // the new setting. Values other than 0 and 1 leave the switch as it was, and it stays set
    // after the call.
    if (listVisibility == 0) SetRecentSourcesSwitch(true);
    if (listVisibility == 1) SetRecentSourcesSwitch(false);
    return Ask({TChooserKind::FilePath, false, start, caption, mask, false, listVisibility});
}

QString AskDirectory(const QString& start, const QString& caption, const QString& mask, int listVisibility)
{
    // listVisibility is only passed on here; unlike AskFilePath, this leaves the switch alone.
    return Ask({TChooserKind::Directory, false, start, caption, mask, false, listVisibility});
}

// ---------------------------------------------------------------- the chooser's buttons

TSourceChooserState::TSourceChooserState() : m_zdroje(LoadRecentSources()) { }

TSourceChooserState::~TSourceChooserState() = default;

void TSourceChooserState::Activate()
{
    // The recent list survives; only the flags are reset. A zmacknutNovAdr left over from an
    // earlier use would make OK create a database in an existing folder.
    vybrano = false;
    vybranAlias = false;
    zmacknutNovAdr = false;
}

QString TSourceChooserState::NovyAdresar(const QString& currentDir)
{
    const std::optional<QString> name = dx::ui::ui().inputText(
        Text("Vyhledání řetězce"), Text("Zadej název nového adresáře:"), QStringLiteral("zdroj"));
    if (!name) return QString();
    const QString path = WithoutTrailingSeparator(currentDir) + QLatin1Char('/') + name->trimmed();
    QDir().mkpath(path);
    const QFileInfo made(path);
    // The folder itself is checked instead of the result of mkpath, so one that already existed is
    // accepted too. For a folder, executable means that it may be entered.
    if (!made.isDir() || !made.isExecutable()) return QString();
    zmacknutNovAdr = true;
    return made.absoluteFilePath();
}

void TSourceChooserState::OK(const QString& chosen, double now)
{
    // Creation comes before the list update, so that the header read below finds the LHC.DB just
    // copied, if the template has one.
    if (zmacknutNovAdr) {
        if (dx::ui::ui().askYesNo(
                Text("Mám založit databázi SQLite ?\nPokud zvolíte Ne, vytvoří se původní paradoxová."),
                Text("Dotaz na typ databáze")))
            CreateSqliteSource(chosen);
        else
            CreateParadoxSource(chosen);
    }
    vybrano = true;
    if (TZdroje* entry = UpdateRecentSource(*m_zdroje, chosen)) {
        // `now` must be a day count of the kind SDateTime reads, local time since 30 December
        // 1899.
        entry->SetMDateTime(now);
        ReadUnitHeaderIntoSource(*entry, chosen);
    }
    if (RecentSourcesSwitch()) SaveRecentSources(*m_zdroje);
}

void TSourceChooserState::OKBezKopirovani(const QString& chosen)
{
    vybrano = true;
    // Creates nothing, even after NovyAdresar, and leaves the entry's time and unit alone; the
    // list changes in memory only and is not saved here.
    UpdateRecentSource(*m_zdroje, chosen);
}

void TSourceChooserState::Alias()
{
    // An alias names no folder here, so the recent list is left untouched.
    vybrano = true;
    vybranAlias = true;
}

void TSourceChooserState::Cancel() { vybrano = false; }

}  // namespace dx::sources
