// The catalogue's disk scan and the quick reading of a unit's header.
#include "forest/records/records.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/sqlite/litereader.h"
#include "forest/unit/lesnicelek.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// Blank text comes back empty and an absolute path comes back only trimmed; a relative one goes
// through ExpandRootPath and cleanPath.
QString FromRoot(const QString& folder)
{
    const QString t = folder.trimmed();
    // The empty test comes first, so that a blank value stays blank and does not turn into the
    // root directory itself.
    if (t.isEmpty() || !IsRelativePath(t)) return t;
    return QDir::cleanPath(ExpandRootPath(t));
}

void Tell(const QString& text, dx::ui::MessageKind kind) { dx::ui::ui().message(text, kind); }

// Puts the process's current unit back when the reading is done.
class TKeepCurrentUnit {
public:
    // Keeps a handle, not a pointer, with 0 for no current unit. If the handle later yields no
    // TObecnyLesniPrvek, the cast in the destructor gives null and the process is left without a
    // current unit.
    TKeepCurrentUnit() : m_unit(CurrentForestUnit() ? ElementHandle(CurrentForestUnit()) : 0) { }
    ~TKeepCurrentUnit() { SetCurrentForestUnit(dynamic_cast<TObecnyLesniPrvek*>(ElementFromHandle(m_unit))); }
    TKeepCurrentUnit(const TKeepCurrentUnit&) = delete;
    TKeepCurrentUnit& operator=(const TKeepCurrentUnit&) = delete;

private:
    quint32 m_unit;
};

// The common last step of both header readers. It leaves headerRead to them, and AdresarMapy is
// filled only by ReadHeaderThroughUnit.
void TakeHeader(THlavickaCelku& h, TLHC& lhc)
{
    h.LHC_KOD = lhc.m_c.FLHC_KOD;
    h.LHC_KOD_ID = lhc.m_c.FLHC_KOD_ID;
    h.LHC_NAZ = lhc.GetPropertyStringByName(QStringLiteral("LHC_NAZ")).trimmed();
    h.LHP_OD = lhc.GetPropertyStringByName(QStringLiteral("LHP_OD")).trimmed();
    h.LHP_DO = lhc.GetPropertyStringByName(QStringLiteral("LHP_DO")).trimmed();
}

// The header of a SQLite plan database, read-only; false (notAUnit set)
// when the database holds no plan.
void ReadLiteHeader(THlavickaCelku& h, const QString& database)
{
    dx::tables::TSqlConnection plan(database);
    // Set before Open, so that the database is already opened read-only.
    plan.SetReadOnly(true);
    plan.Open();
    const QStringList tables = plan.TableNames();
    // Both tables must be there, in any letter case; a database with only one of them counts as
    // holding no plan.
    if (!tables.contains(QStringLiteral("lhc"), Qt::CaseInsensitive)
        || !tables.contains(QStringLiteral("Oddeleni"), Qt::CaseInsensitive)) {
        h.notAUnit = true;
        return;
    }
    auto lhc = std::make_unique<TLHC>();
    TLiteReader reader(plan, TEditionSettings {});
    // A false result leaves notAUnit false as well: the plan is there but its header was not read.
    h.headerRead = reader.ReadHeader(*lhc);
    if (h.headerRead) TakeHeader(h, *lhc);
}

// The header through a read-only data set of the kind.
void ReadHeaderThroughUnit(THlavickaCelku& h, const TZjistenyZdroj& found)
{
    auto unit = std::make_unique<TLesniCelek>();
    // Kind, folder and read-only mode must all be set before nactiSE, which does the loading from
    // them.
    unit->SetTypDatLHP(found.kind);
    unit->SetadresarObecnychDatLHP(found.directory);
    unit->SetPouzeCteni(true);
    if (found.lhcKodKnown) unit->LHC()->m_c.FLHC_KOD = found.lhcKod;
    unit->nactiSE();  // a kind that cannot be read yet is reported there
    // Without a source nothing was read, so headerRead stays false and the caller adds no item.
    if (!unit->Source()) return;
    h.headerRead = true;
    TakeHeader(h, *unit->LHC());
    h.AdresarMapy = unit->AdresarMapy().trimmed();
}

bool IsDriveLetter(const QString& text)
{
    // Compiled once and kept. It matches "c", "C:" and "D:\", but not "C:\data" or "/mnt/c".
    static const QRegularExpression letter(QStringLiteral("^[A-Za-z]:?[\\\\/]?$"));
    return letter.match(text).hasMatch();
}

// Folders below the root (the root included, links not followed) holding
// a file named LHC.DB or PP.FST, or a SQLite database, in name order.
QStringList CandidateFolders(const QString& root)
{
    // Looks at plain file names only, hidden ones included. The suffix is what follows the last
    // dot, so "42.s3db" counts and "42.s3db.bak" does not.
    auto holdsUnitFile = [](const QString& folder) {
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString& f : files)
            if (f.compare(QLatin1String("LHC.DB"), Qt::CaseInsensitive) == 0
                || f.compare(QLatin1String("PP.FST"), Qt::CaseInsensitive) == 0
                || QFileInfo(f).suffix().compare(QLatin1String("s3db"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList found;
    // The iterator below returns only what lies under the root, so the root is tested on its own.
    if (holdsUnitFile(root)) found << root;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        if (holdsUnitFile(folder)) found << folder;
    }
    // QDirIterator promises no order. Sorting makes the order in which the units are appended the
    // same on each run.
    std::sort(found.begin(), found.end());
    return found;
}

// Ends the progress display however the scan of a folder ends.
class TProgress {
public:
    TProgress(const QString& caption, int max) { dx::ui::ui().progressStart(caption, 0, max); }
    ~TProgress() { dx::ui::ui().progressEnd(); }
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;
};

}  // namespace

THlavickaCelku NactiRychlePolozkyLHC(const QString& folder, const QStringList* accepted)
{
    THlavickaCelku h;
    // Declared before anything is detected or loaded, so its destructor runs last, after the
    // temporary unit of ReadHeaderThroughUnit is gone.
    TKeepCurrentUnit keep;
    const QString dir = FromRoot(folder);
    const TZjistenyZdroj found = DetectSourceKind(dir, true);
    // The open error may be among the messages too; it is left out here because it is told below
    // as an error, and would otherwise appear twice.
    for (const QString& m : found.messages)
        if (m != found.openError) Tell(m, dx::ui::MessageKind::Warning);
    h.kind = found.kind;
    h.kindName = CatalogueKindName(found.kind);
    h.directory = found.directory;
    if (!found.openError.isEmpty()) {
        Tell(found.openError, dx::ui::MessageKind::Error);
        return h;
    }
    if (found.kind == NeniLHP) {
        h.notAUnit = true;
        return h;
    }
    // A null list accepts every kind. A kind that is not listed returns with both headerRead and
    // notAUnit false, before any header is read; "dblite" accepts "DBlite".
    if (accepted && !accepted->contains(h.kindName, Qt::CaseInsensitive)) return h;
    try {
        // A unit stored in one SQLite plan database is read from it directly.
        if (!found.jmenoLite.isEmpty())
            ReadLiteHeader(h, QDir(dx::paths::resolve(found.directory)).filePath(found.jmenoLite));
        else
            ReadHeaderThroughUnit(h, found);
    } catch (const std::exception& e) {
        // ReadHeaderThroughUnit sets headerRead before it takes the values, so a throw in between
        // must clear it again.
        h.headerRead = false;
        Tell(QString::fromUtf8("Lesní celek v adresáři \"%1\" nejde načíst: %2")
                 .arg(found.directory, QString::fromUtf8(e.what())),
            dx::ui::MessageKind::Error);
    }
    return h;
}

// AdresarPomDat_SC is not touched, so a newly scanned item has no auxiliary folder yet.
void PrevezmiHlavicku(TpolozkaSeznamuCelku& item, const THlavickaCelku& h)
{
    item.LHC_KOD_Sc = h.LHC_KOD;
    item.LHC_KOD_ID_Sc = h.LHC_KOD_ID;
    item.LHC_NAZ_Sc = h.LHC_NAZ;
    item.LHP_OD_Sc = h.LHP_OD;
    item.LHP_DO_Sc = h.LHP_DO;
    item.adresarObecnychDat_Sc = h.directory.trimmed();
    item.AdresarMapy_SC = h.AdresarMapy;
    item.TypDatLHP_St_SC = h.kindName;
    item.Viditelny = true;
}

// Appends to the items already in the catalogue. Each configured value is either a drive letter,
// gathered for one warning at the end, or a folder searched at once.
void TpolozkaSeznamuCelkuMN::nactiZPocitace()
{
    const QStringList roots = ProhledavaneDisky();
    const QStringList accepted = NacitaneFormaty();
    QStringList letters;
    for (const QString& value : roots) {
        const QString text = value.trimmed();
        if (IsDriveLetter(text)) {
            // Reduces every spelling to one capital: "c", "D:\" and "C:" give the letters C and D.
            const QString letter = text.left(1).toUpper();
            if (!letters.contains(letter)) letters << letter;
            continue;
        }
        const QString root = dx::paths::resolve(FromRoot(text));
        // A blank value is refused by its own test, whatever resolve has made of it.
        if (text.isEmpty() || !QFileInfo(root).isDir()) {
            Tell(QString::fromUtf8("Prohledávaný adresář \"%1\" (sekce ProhledavaneDisky souboru dvx.ini) "
                                   "neexistuje; přeskakuji ho.")
                     .arg(value),
                dx::ui::MessageKind::Warning);
            continue;
        }
        // The 1000 is provisional: the display already stands while the folders are searched, and
        // their number replaces it below. Declared in the loop body, it ends with each root.
        TProgress progress(QString::fromUtf8("Načítám LHP z disku ") + text, 1000);
        const QStringList candidates = CandidateFolders(root);
        dx::ui::ui().progressMaximum(int(candidates.size()));
        for (int i = 0; i < candidates.size(); ++i) {
            dx::ui::ui().progressPosition(i);
            const THlavickaCelku h = NactiRychlePolozkyLHC(candidates[i], &accepted);
            // Folders without a plan, of another kind or with a failed reading are passed over
            // before an item is made, so no empty item is left behind.
            if (!h.headerRead) continue;
            PrevezmiHlavicku(*PridejPolozku(), h);
        }
    }
    if (!letters.isEmpty())
        Tell(QString::fromUtf8(
                 "Písmena disků (%1) v sekci ProhledavaneDisky souboru dvx.ini zde nic neznamenají; "
                 "uveďte místo nich prohledávané adresáře.")
                 .arg(letters.join(QStringLiteral(", "))),
            dx::ui::MessageKind::Warning);
}
