#pragma once
// What a walk over a unit reads of each compartment: the levels it needs,
// the columns it needs at each of them and whether colour twins are read.
// The tree builder (builder.h) honours the plan of its row source: a level
// the plan does not read is not started at all (nor anything below it), a
// column it does not read is neither converted nor stored, and no colour
// mark is made when it reads no colours.
//
// The default plan reads everything, exactly as a compartment is read for
// editing. A partial plan starts from nothing but the compartment rows and
// grows by what its walk asks for:
// - a level asked for brings every level above it (the way down to it);
//   those levels read only what is asked of them besides;
// - a column is named by the record property it feeds (letter case
//   ignored); a property that the level does not read as stored (a
//   computed column, one the record works out from other columns, one the
//   storage only writes) makes the plan read everything, since what it
//   reads (records of other levels, the stand's categories) is not known
//   here, but for the few known to read as their stored column; a caller
//   that knows it reads the stored value itself names it as stored
//   (Stored);
// - the identities, the designations and what the builder itself works with
//   (the shares that order species and afforestation, the snag share of a
//   species, the owner of a stand whose land records are read, the stand's
//   special status) are always read with their level.
//
// The builder honours a plan for the two writable formats (the SQLite plan
// tables and the 1998 table set), whose column tables the plan is checked
// against; it reads everything for the others.
//
// A compartment read with a partial plan lacks values that are stored: it
// is for reading only and must never be saved.
#include "forest/storage/plan/columns.h"
#include "forest/storage/plan/levels.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <deque>
#include <vector>

class TPlanReadPlan {
public:
    // Everything.
    TPlanReadPlan() = default;
    // The compartment rows with their identities and designations alone.
    static TPlanReadPlan Nothing();

    // Whether the plan reads everything.
    bool Everything() const { return m_everything; }

    // The level is read (with every level above it); its columns as asked.
    TPlanReadPlan& Level(TPlanLevel level);
    // The level is read with every column.
    TPlanReadPlan& WholeLevel(TPlanLevel level);
    // The property of the level's records; one the level does not read as
    // stored reads everything (see above).
    TPlanReadPlan& Column(TPlanLevel level, const QString& name);
    // The entries feeding the property are read, nothing more: for a caller
    // that reads the stored value (the record's field) itself.
    TPlanReadPlan& Stored(TPlanLevel level, const QString& name);
    // Colour twins are read (as the walk's colour setting says).
    TPlanReadPlan& Colours();
    // Everything the other plan reads is read too.
    TPlanReadPlan& Add(const TPlanReadPlan& other);

    // Whether rows of the level are read.
    bool ReadsLevel(TPlanLevel level) const;
    // Whether the level's rows are read with every column.
    bool ReadsWholeLevel(TPlanLevel level) const;
    // Whether colour twins are read.
    bool ReadsColours() const { return m_everything || m_colours; }
    // Whether the entry of a column table read at the level is read.
    bool ReadsEntry(TPlanLevel level, const TPlanColumn& c) const;
    // Per entry of the list (in its order), whether it is read at the level;
    // kept by the plan for the list (a plan table or a source's own list).
    const std::vector<char>& Entries(TPlanLevel level, const TPlanColumn* cols, int count) const;

    // The levels and columns read, for messages and tests ("Etaz: VEK, ZAKM").
    QString Describe() const;

private:
    static constexpr size_t kLevels = size_t(TPlanLevel::Count);
    bool m_everything = true;
    bool m_colours = false;
    std::array<bool, kLevels> m_levels {};
    std::array<bool, kLevels> m_whole {};
    // The names asked for, upper-cased, by level.
    std::array<std::vector<QByteArray>, kLevels> m_names {};
    // Entries(): per level, the lists asked for with their answers.
    struct TCache {
        const TPlanColumn* cols;
        std::vector<char> reads;
    };
    mutable std::array<std::deque<TCache>, kLevels> m_cache {};
    void Forget() const;
};
