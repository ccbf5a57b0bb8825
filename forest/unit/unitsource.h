#pragma once
// What the unit data set needs of the storage of one source kind: the unit
// header, the compartments one at a time from the source's own position,
// a compartment by its number, the compartment numbers, and writing back.
// The data set holds one source for its kind (lesnicelek.h); the SQLite
// source is sourcelite.h, the Paradox 1998 source source98.h.
//
// Position: the source stands on a compartment or past the last one.
// Reading at the position hands out that compartment and moves on, so a walk
// reaches every compartment once; reading by number leaves the position
// after the compartment read, so a following walk continues there.
#include "forest/model/base/forestelement.h"
#include "forest/storage/settings.h"

#include <QString>
#include <QStringList>

#include <memory>

class TLHC;
class TOddeleni;

class TUnitSource {
public:
    virtual ~TUnitSource() = default;

    // The edition settings the source's module read (edition flags, MZD mode).
    virtual TEditionSettings Edition() const = 0;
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
    // moved to the next one; nullptr, with nothing moved, at the end.
    virtual std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) = 0;
    // The compartment with that number (blanks ignored), the position after
    // it; nullptr, with the position unchanged, when there is none.
    virtual std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) = 0;
    // The ODD value of every compartment row as text, in the source's order
    // (repeats included); the position is not moved.
    virtual QStringList CompartmentNumbers() = 0;

    // Writes an edited compartment back, deleted records first. True when it
    // was saved; false when it was not: then the stored data and the
    // records' row identities are as before and the user was told why. The
    // position is kept.
    virtual bool Resave(TOddeleni& compartment, TVcetneBarev colours) = 0;
    // Deletes the compartment's rows with everything below them; false when
    // its row is not found (nothing deleted).
    virtual bool Delete(TOddeleni& compartment) = 0;
};
