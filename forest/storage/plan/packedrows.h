#pragma once
// The species of a storey (with their damage) kept as the rows they were
// read from until something touches them as records.
//
// While the builder walks a compartment it may, for a source whose rows
// answer the same whenever they are asked (RowsReplayable), take down what
// it would read of each species and damage row (every value it asks, in the
// form it asks for it, and the values it could not read) into a block of
// typed columns shared by the compartment, and leave the storey's species
// set packed. The first access to the set as elements (counting, getting,
// finding, walking, adding) builds the records from those rows with the
// builder's own code, in the plan's order, and then does what was asked of
// the set meanwhile (its first element made current). So the records made
// late are those made at once: names, keys, values, marks, identities and
// edit flags alike.
//
// A storey whose rows would make the builder say something (a repeated
// species or damage kind, a 100 % snag row, a value that cannot be read, a
// level that cannot be started) is built at once from what was taken down,
// so that every message comes where and when it always came.
//
// Packing is off unless switched on (SetPlanPacking, or DX_PACKED_RECORDS=1
// in the environment); with it off the builder reads as it always did.
#include "forest/element/forestelement.h"
#include "forest/storage/plan/builder.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

// The switch, for the whole program: off at start unless the environment
// variable DX_PACKED_RECORDS is 1.
bool PlanPacking();
void SetPlanPacking(bool on);

// How many packed sets were made into records since the program started
// (for tests and benchmarks).
qint64 PlanPackedUnpacks();

namespace dx::plan {

// What the builder asks of a row: one accessor of a source.
enum class TAsk : quint8 { IsNull, Text, Number, Integer, Count };

// One column of taken-down values of one ask: the same value in every row
// so far, or one value per row; values that could not be read kept apart.
class TPackedColumn {
public:
    void AddInt(int row, qint64 v);
    void AddReal(int row, double v);
    void AddText(int row, quint32 id);
    void AddBad(int row, const QString& why);
    void Truncate(int rows);

    qint64 Int(int row) const;
    double Real(int row) const;
    quint32 TextId(int row) const;
    // The message of a value that could not be read; null when it could.
    const QString* Bad(int row) const;
    size_t Bytes() const;

private:
    enum class TMode : quint8 { Empty, Same, Int32, Int64, Real, Text };
    TMode m_mode = TMode::Empty;
    qint64 m_sameInt = 0;
    double m_sameReal = 0;
    quint32 m_sameText = 0;
    int m_rows = 0;
    std::vector<qint32> m_i32;
    std::vector<qint64> m_i64;
    std::vector<double> m_real;
    std::vector<quint32> m_text;
    std::vector<std::pair<int, QString>> m_bad;
};

// What the builder asks of one level's rows, and how the source placed the
// level's columns; made once per source.
struct TPackLevel {
    TPlanLevel level = TPlanLevel::Count;
    QString tableName, queryName;
    const char* keyColumn = nullptr;
    TPlanColumnList columns;  // of the level's table
    // Column names (lower case) and their places in the source's rows.
    QHash<QByteArray, int> places;
    struct TAskSlot {
        int place;
        TAsk ask;
        const char* name;  // as the builder asks (messages give it)
    };
    std::vector<TAskSlot> asks;
    // The slot of (ask, place), -1 when it was not taken down.
    std::vector<int> slotOf[int(TAsk::Count)];
    int idPlace = -1, vazbaPlace = -1, keyPlace = -1, snagPlace = -1, degreePlace = -1;
    // Columns the builder reads that the table lacks (told at the first row).
    std::vector<const char*> missing;
    bool missingTold = false;

    int Slot(TAsk ask, int place) const
    {
        const auto& v = slotOf[int(ask)];
        return place >= 0 && place < int(v.size()) ? v[size_t(place)] : -1;
    }
};

// What the builder was told by the source about itself (the same while it
// lives), so that rows can be read again after the source is gone.
struct TPackContext {
    TPlanFormat format {};
    quint32 editions = 0;
    bool layout2011 = true;
    bool colours = false;
    bool routine = true;
    QString sourceKey;
    TPackLevel species, damage;
    // Rows are read again one storey at a time through one source.
    std::mutex replayLock;
    std::unique_ptr<TPlanRowSource> replay;

    TPackLevel& Of(TPlanLevel level) { return level == TPlanLevel::Drevina ? species : damage; }
};

// The taken-down rows of one level of a compartment.
struct TPackedTable {
    int rows = 0;
    std::vector<TPackedColumn> columns;  // by slot
    // Species rows: the first damage row and how many, and whether the
    // source could start the damage rows at all.
    std::vector<int> childFirst, childCount;
    std::vector<bool> childStarted;
    void Truncate(int n);
};

// The rows of a compartment's packed sets.
struct TPackBlock {
    TPackedTable species, damage;
    QStringList texts;
    QHash<QString, quint32> textIds;  // while rows are taken down
    quint32 Text(const QString& s);
    TPackedTable& Of(TPlanLevel level) { return level == TPlanLevel::Drevina ? species : damage; }
    size_t Bytes() const;
};

// The species rows of one storey.
struct TPackedRange {
    std::shared_ptr<TPackContext> context;
    std::shared_ptr<TPackBlock> block;
    int first = 0, count = 0;
};

// Makes the context for the source; none when its rows cannot be packed
// (its format steps or columns need the records at once).
std::shared_ptr<TPackContext> MakePackContext(TPlanRowSource& source, TPlanBuilder& builder);

// Takes down the species rows below the storey's row (and their damage)
// into the block; the range taken. False when the storey must be built at
// once (see above); the rows stay in the block for that.
bool TakeDownSpecies(TPlanRowSource& source, TPlanBuilder& builder, TPackContext& context, TPackBlock& block,
    qint64 storeyId, TPackedRange& range);

// Builds the storey's species from the taken-down rows (and drops them from
// the block when it was the last range taken).
void BuildSpeciesFromRows(TEtaz& storey, const TPackedRange& range);

}  // namespace dx::plan

// The species set's packed records.
// They are made in the storey that lists the set; a set that no storey
// lists any more stays empty.
class TPackedSpecies : public TPackedRecords {
public:
    explicit TPackedSpecies(dx::plan::TPackedRange range) : m_range(std::move(range)) { }
    void Unpack(TEntity& owner) override;

private:
    dx::plan::TPackedRange m_range;
};
