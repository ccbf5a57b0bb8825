#pragma once
// The sample forest management unit, made from the text sources beside this
// file (code lists, the unit's own code tables and the unit's parameters)
// by a seeded generator: the same sources and seed give the same rows in
// the same order on every run and every machine.
//
// The rows are format-neutral: a database (by its role, not its file), a
// table name and a row of named values. A sink turns them into one storage
// form; the SQLite sink of mksample.cpp writes the unit's four databases,
// and a Paradox sink can write the same rows into the 1998 table set.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dx::sample {

// The databases of a unit stored in SQLite, by role.
enum class TSampleDatabase {
    CodeLists,         // national code lists ("CiselLITE/ciselniky.s3db")
    Plan,              // the unit's plan (the ".s3db" in its data folder)
    Phs,               // the unit's settings ("PHS/PHS.s3db")
    StandCategories,   // stand categories ("PHS/KategPor.s3db")
};

// One value of a row: none, an integer, a floating number or a UTF-8 text.
struct TSampleValue {
    enum class Kind { Null, Int, Real, Text };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string s;

    TSampleValue() = default;
    TSampleValue(int v) : kind(Kind::Int), i(v) {}
    TSampleValue(std::int64_t v) : kind(Kind::Int), i(v) {}
    TSampleValue(double v) : kind(Kind::Real), r(v) {}
    TSampleValue(const char* v) : kind(Kind::Text), s(v) {}
    TSampleValue(std::string v) : kind(Kind::Text), s(std::move(v)) {}
};

// A row: column name -> value, in the order the columns were set.
struct TSampleRow {
    std::vector<std::pair<std::string, TSampleValue>> cells;
    TSampleRow& Set(const std::string& column, TSampleValue value)
    {
        cells.emplace_back(column, std::move(value));
        return *this;
    }
};

// Receives the rows in the order they are made. Rows of one table may come
// interleaved with rows of others (parents before their children).
class TSampleSink {
public:
    virtual ~TSampleSink() = default;
    virtual void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) = 0;
};

// A failure of the sources or of a sink; its text names what failed.
class TSampleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A table of a text source: its column names and its rows (fields as
// written; an empty field is none).
struct TSourceTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// A parsed text source: "key=value" parameters before the first section,
// and sections "[table]" of a header line and ";"-separated rows. Lines
// starting with "#" and empty lines are skipped.
struct TSource {
    std::map<std::string, std::string> parameters;
    std::vector<TSourceTable> tables;

    const TSourceTable* Table(const std::string& name) const;
    // The parameter as text; throws TSampleError when it is missing.
    const std::string& Parameter(const std::string& key) const;
    // The parameter as an integer; throws TSampleError when it is missing
    // or not a number.
    std::int64_t IntParameter(const std::string& key) const;
};

// Reads a text source; throws TSampleError when the file cannot be read or
// a row has more fields than its header.
TSource ReadSource(const std::string& path);

struct TSampleSize {
    int compartments = 0;
    int standGroups = 0;   // spread over the compartments, at least one each
    int species = 0;       // spread over the stand groups, at least one each
};

// What the generator made, for messages and checks.
struct TSampleCounts {
    std::map<std::string, std::int64_t> rows;   // plan table -> rows
};

// Sends the code lists, the unit's code tables and the generated plan to
// the sink. unit: unit.txt; codeLists: ciselniky.txt; phs: phs.txt. size:
// the unit's size (take it from the unit's parameters with SizeOf). Throws
// TSampleError when the sources lack what the generator needs or the size
// is impossible (fewer stand groups than compartments, fewer species than
// stand groups).
TSampleCounts GenerateSample(const TSource& unit, const TSource& codeLists, const TSource& phs,
                             const TSampleSize& size, TSampleSink& sink);

// The size named in the unit's parameters: "compartments", "stand_groups"
// and "species", each with the prefix (for example "large.") in front.
TSampleSize SizeOf(const TSource& unit, const std::string& prefix = {});

// Designations in the form the program's writers store them, so that a
// compartment the program saves keeps the designations the sample wrote:
// a storey mark of one character between blanks (" 1 "), of two with a
// blank after digits or before a letter ("10 ", " 1a"); a stand-group mark
// the same for each of its parts separated by "/" or "\"; a species code
// upper-case without blanks, padded to three characters ("SM ").
std::string StoredStoreyMark(const std::string& mark);
std::string StoredStandGroupMark(const std::string& mark);
std::string StoredSpeciesCode(const std::string& code);

// Hands every row on to another sink, the plan rows with their designations
// as the writers of the SQLite and the 1998 Paradox storage store them: the
// stand-group and storey marks of every table that repeats them, and, with
// paddedDamageSpecies, the species code of a damage row (a species row and
// an afforestation row keep their codes as written).
class TStoredDesignationSink : public TSampleSink {
public:
    explicit TStoredDesignationSink(TSampleSink* next, bool paddedDamageSpecies = true)
        : m_next(next), m_paddedDamageSpecies(paddedDamageSpecies)
    {
    }
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;

private:
    TSampleSink* m_next;
    bool m_paddedDamageSpecies;
};

} // namespace dx::sample
