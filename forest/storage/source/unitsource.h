#pragma once
// What the unit data set needs of the storage of one source kind, and what
// a storage kind's driver works with: the survey of a folder its Identify
// reads, its answer, and the unit its source binds its code lists to.
//
// TUnitSource: the unit header, the compartments one at a time from the
// source's own position, a compartment by its number, the compartment
// numbers, writing back, and what the unit takes from the storage's module
// (edition settings, phs.ini options, code lists, folders). The data set
// holds one source made by the driver of its kind and reaches its storage
// only through this interface; each storage folder keeps its own source
// (forest/storage/sqlite/sourcelite.h, forest/storage/paradox98/source98.h,
// ...).
//
// Position: the source stands on a compartment or past the last one.
// Reading at the position hands out that compartment and moves on, so a walk
// reaches every compartment once; reading by number leaves the position
// after the compartment read, so a following walk continues there.
//
// Drivers: one row per source kind in the driver table of the unit
// (forest/unit/unitsource.h). A driver's Identify reads what it needs of a
// surveyed folder (TSourceFolder) itself; its Open makes the source.
#include "forest/element/forestelement.h"
#include "forest/storage/plan/readplan.h"
#include "forest/storage/settings.h"
#include "platform/errors/exception.h"

#include <QString>
#include <QStringList>

#include <memory>

class TCiselKavra;
class TLHC;
class TMgmtSetWorkTables;
class TBoundUnit;
class TObecnyLesniPrvek;
class TpolozkaSeznamuCelku;
class tciselnik_TB;
class TOddeleni;

// What a source sees of the unit it binds its code lists to: the unit as
// an element (the source's own code-list objects and records join it as
// children), its Paradox code-list container, its code-list item sets and
// the catalogue item it was opened from. The unit data set implements it.
class TBoundUnit {
public:
    virtual ~TBoundUnit() = default;
    virtual TObecnyLesniPrvek& BoundElement() = 0;
    // None in SQLite mode.
    virtual tciselnik_TB* BoundCiselnik_TB() = 0;
    virtual TCiselKavra* BoundCiselKavra() = 0;
    // None when the unit was not opened from the catalogue.
    virtual const TpolozkaSeznamuCelku* BoundCatalogueItem() = 0;
};

class TUnitSource {
public:
    virtual ~TUnitSource() = default;

    // The edition settings the source's module read (edition flags, MZD mode).
    virtual TEditionSettings Edition() const = 0;
    // The options of the unit's phs.ini as the source's module read them;
    // valid while the source lives.
    virtual const TNastaveniPHS& Options() const = 0;
    // How scripts name the way the unit was read ("LITE", "Vyr98-Paradox").
    virtual QString HowRead() const = 0;
    // The unit's data folder and the folder of its PHS tables and phs.ini.
    virtual QString DataDirectory() const = 0;
    virtual QString PhsDirectory() const = 0;
    // Makes the source's code lists the unit's own, so that the unit's
    // records find them up their owner chain (the SQLite code-list object
    // becomes a child of the unit; the Paradox tables are attached to the
    // unit's container and taken out of it again when the source goes).
    virtual void BindCodeLists(TBoundUnit& unit) = 0;
    // The per-unit code lists of the PHS tables into the item sets; the
    // SQLite source has none to add.
    virtual void ReadPhsCodeLists(TCiselKavra& kavra) { (void)kavra; }
    // The management-set work tables the source's module made; owned by
    // the module; none by default.
    virtual TMgmtSetWorkTables* WorkTables() { return nullptr; }

    // The unit header into the unit record (nothing when the source has none).
    virtual void ReadHeader(TLHC& unit) = 0;
    // Writes the unit record into the source's header row; raises Exception
    // when that fails.
    virtual void WriteHeader(TLHC& unit) = 0;

    // To the first compartment.
    virtual void First() = 0;
    // Past the last compartment (also when the source has none).
    virtual bool AtEnd() = 0;
    // The compartment at the position, owned by the caller, the position
    // moved to the next one; nullptr, with nothing moved, at the end. A
    // compartment row that cannot be read whole (a missing, damaged or
    // repeated ID, a damaged value, rows of plan text files that are not
    // together, planfiles.h) raises TCompartmentUnreadable with the
    // position moved on all the same, so that a walk that reports it goes
    // on with the next compartment.
    virtual std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) = 0;
    // The compartment with that number (blanks ignored), the position after
    // it; nullptr, with the position unchanged, when there is none. Raises
    // TCompartmentUnreadable, with the position unchanged, when its row
    // cannot be read whole.
    virtual std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) = 0;
    // The ODD value of every compartment row as text, in the source's order
    // (repeats included); the position is not moved.
    virtual QStringList CompartmentNumbers() = 0;

    // The plan by which ReadAndAdvance and ReadByNumber read compartments
    // (readplan.h): a walk that reads only some levels and columns sets it
    // for its reads. None: everything. Not owned; the caller keeps it alive
    // while it is set. A source whose storage cannot honour a plan reads
    // everything all the same; one that can hands it to the tree builder.
    // A compartment read by a partial plan must never be written back.
    void SetReadPlan(const TPlanReadPlan* plan) { m_readPlan = plan; }
    const TPlanReadPlan* ReadPlan() const { return m_readPlan; }

    // Writes an edited compartment back, deleted records first. True when it
    // was saved; false when it was not: then the stored data and the
    // records' row identities are as before and the user was told why. The
    // position is kept.
    virtual bool Resave(TOddeleni& compartment, TVcetneBarev colours) = 0;
    // Deletes the compartment's rows with everything below them; false when
    // its row is not found (nothing deleted).
    virtual bool Delete(TOddeleni& compartment) = 0;

    // Where each compartment starts in the files of a source that keeps
    // such an index (the exchange files: one list per file, lines
    // "  5=120" of the compartment number right-aligned to width 3 and the
    // byte offset of its first row). The data set keeps the lists in its
    // side files (PPFST.KVR, BZLFST.KVR, JPFST.KVR) and hands them back when
    // it opens the source again, so the files are not scanned each time.
    // Sources without an index take nothing and give nothing.
    virtual void SetStartPositions(const QStringList& pp, const QStringList& bzl, const QStringList& jp)
    {
        (void)pp;
        (void)bzl;
        (void)jp;
    }
    // The lists (built when not given); false for sources without them.
    virtual bool StartPositions(QStringList& pp, QStringList& bzl, QStringList& jp)
    {
        (void)pp;
        (void)bzl;
        (void)jp;
        return false;
    }

private:
    const TPlanReadPlan* m_readPlan = nullptr;
};

// A compartment row that cannot be read whole; the message names the
// compartment and says why. Nothing of it was handed out.
class TCompartmentUnreadable : public Exception {
public:
    using Exception::Exception;
};

// The storage of a kind that is read only: every save is refused the same
// way, so that the unit never carries on as if a refused save were done.
// Writing the header raises Exception with the refusal; writing back or
// deleting a compartment tells the user the refusal and answers false,
// nothing written. The refusal names the kind ("Data typu Vyr97 se jen
// čtou; změny nelze uložit.").
class TReadOnlyUnitSource : public TUnitSource {
public:
    void WriteHeader(TLHC& unit) final;
    bool Resave(TOddeleni& compartment, TVcetneBarev colours) final;
    bool Delete(TOddeleni& compartment) final;

protected:
    // The text the user is told when a save is refused.
    virtual QString Refusal() const = 0;
};

// What opening a source may be given besides its folder.
struct TUnitSourceOptions {
    // SQLite code lists; empty: under the root directory.
    QString codeListDatabase;
    // The folder with "CISELNIK" of the 1998 table set; empty: the root
    // directory when it has one, else the nearest folder above the data
    // folder that has one.
    QString programDirectory98;
    // The 1998 module opens its tables read-only (no column upgrades).
    bool readOnly = false;
};

// A unit whose data are there but cannot be opened (a save journal that
// cannot be put back, a missing or damaged header table, a storage that
// fails to open); the message gives the reason as it stands. A script that
// opens or walks such a unit is shown it as an error.
class EUnitOpen : public Exception {
public:
    using Exception::Exception;
};

// The facts about a folder that every driver may look at, and the ways to
// look at its files, by name (letter case ignored); no SQL text and no path
// text is made of what the folder holds. What a kind's files are is its
// driver's business: each Identify reads what it needs itself.
struct TSourceFolder {
    QString directory;  // as given, trimmed, without a trailing separator
    QString path;       // resolved on disk
    bool isFolder = false;
    QStringList files;  // the folder's file names, in name order
    // Data older than the 2011 layout may be accepted.
    bool acceptPre2011 = false;

    // The path of the folder's file with that name, letter case ignored;
    // empty when there is none (or no folder).
    QString File(const QString& name) const;
    // Up to `count` first lines of the folder's file (code page 1250, line
    // ends taken off); none when there is no such file or it is a link to
    // another place, which is never read.
    QStringList FirstLines(const QString& name, int count) const;
};
// Surveys the folder text (the drivers of server databases look at the
// text itself and need no folder).
TSourceFolder SurveySourceFolder(const QString& directory, bool acceptPre2011);

// A driver's answer for a folder.
enum class TIdentified : quint8 {
    No,
    Yes,
    // The folder holds data of the kind that are refused (the user was
    // told why): no kind claims the folder but the ones whose row says
    // they claim a refused folder too.
    Refused,
};
// What a driver's Identify found besides its answer.
struct TSourceFound {
    qint32 unitCode = 0;  // the unit's code, when the files name it
    bool unitCodeKnown = false;
    QString planFile;      // the plan database's file name, for a kind kept in one
    QStringList messages;  // what the user is told
    // Why data of the kind that are there cannot be opened (also among
    // messages); empty: none.
    QString openError;
};
