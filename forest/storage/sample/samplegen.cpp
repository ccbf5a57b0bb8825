/*
 * Reads the text sources and invents from them the rows of one forest unit, which go one at a time
 * to a sink. GenerateSample first passes on the code lists and unit tables as written, then builds
 * a generator that reads its weighted choices and walks down from compartment to stand, stand
 * group, storey and species, sending a parent row before its children. A single random stream runs
 * through the whole walk, so the same sources, seed and size give the same rows, and one draw
 * added or moved changes what follows it. Codes put into records are noted on the way and compared
 * with their lists at the end, when the sink already has the rows. A separate sink can stand in
 * between and rewrite designations to their padded stored form.
 */
#include "forest/storage/sample/samplegen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>

namespace dx::sample {

// ---- Text sources ---------------------------------------------------------------------

const TSourceTable* TSource::Table(const std::string& name) const
{
    for (const TSourceTable& t : tables)
        if (t.name == name) return &t;
    // Null means that the source has no such table. Need turns that into an error, while
    // CheckAssignedCodes uses it to go on to the second source.
    return nullptr;
}

const std::string& TSource::Parameter(const std::string& key) const
{
    auto it = parameters.find(key);
    if (it == parameters.end()) throw TSampleError("missing parameter \"" + key + "\"");
    // The reference points into this source's map, so it lasts only as long as the source does.
    return it->second;
}

std::int64_t TSource::IntParameter(const std::string& key) const
{
    const std::string& text = Parameter(key);
    try {
        // stoll stops at the first character it cannot use and reports how many it read. For "12x"
        // it gives 12 with used = 2 against a size of 3, and the comparison refuses the text.
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size()) throw TSampleError("");
        return v;
    } catch (const std::exception&) {
        throw TSampleError("parameter \"" + key + "\" is not a number: " + text);
    }
}

namespace {

// Gives one part more than there are separators, so empty fields keep their place: "a;;b" becomes
// "a", "", "b", and an empty line becomes one empty part. There is no quoting, so a field cannot
// contain the separator.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(separator, start);
        parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

// The reader has three states. Before the first [name] line it takes key=value parameters; the
// first line after a [name] line gives the column names; the lines after that are rows until the
// next [name]. Blank lines and lines starting with # are skipped in each state, so a row's first
// field must not begin with #.
TSource ReadSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TSampleError("cannot read " + path);
    TSource source;
    TSourceTable* table = nullptr;
    bool header = false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file is opened in binary mode, so the carriage return of a Windows line end is still
        // there and would become part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            source.tables.push_back({line.substr(1, line.size() - 2), {}, {}});
            // The pointer goes stale when the vector grows, which happens only in the line above,
            // so it is taken anew for each table.
            table = &source.tables.back();
            header = true;
            continue;
        }
        if (!table) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                throw TSampleError(path + ":" + std::to_string(number) + ": expected key=value");
            // The line is split at the first equals sign, so the value may contain more of them.
            // Blanks are kept on both sides, and a repeated key keeps its last value.
            source.parameters[line.substr(0, eq)] = line.substr(eq + 1);
            continue;
        }
        std::vector<std::string> fields = Split(line, ';');
        if (header) {
            table->columns = std::move(fields);
            header = false;
            continue;
        }
        if (fields.size() > table->columns.size())
            throw TSampleError(
                path + ":" + std::to_string(number) + ": more fields than columns of [" + table->name + "]");
        // Short rows are filled with empty fields, so a row has as many fields as its table has
        // columns. The code that indexes rows by a column number relies on this and makes no check
        // of its own.
        fields.resize(table->columns.size());
        table->rows.push_back(std::move(fields));
    }
    return source;
}

// The prefix lets one source hold several sizes: with "x_" the keys are x_compartments,
// x_stand_groups and x_species. How the three numbers relate is checked later, in Run.
TSampleSize SizeOf(const TSource& unit, const std::string& prefix)
{
    TSampleSize size;
    size.compartments = int(unit.IntParameter(prefix + "compartments"));
    size.standGroups = int(unit.IntParameter(prefix + "stand_groups"));
    size.species = int(unit.IntParameter(prefix + "species"));
    return size;
}

// ---- Stored designations --------------------------------------------------------------

namespace {

std::string WithoutBlanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

// The number takes the first two places and the letter the third: "1" becomes " 1 ", "12" becomes
// "12 ", "1a" becomes " 1a" and "12A" becomes "12a". Blanks are dropped first, so a mark already
// in stored form comes out unchanged. An empty mark stays empty, and one longer than three
// characters is not cut.
std::string StoredStoreyMark(const std::string& mark)
{
    std::string s = WithoutBlanks(mark);
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (s.size() == 1) return " " + s + " ";
    if (s.size() == 2) return s[1] >= '0' && s[1] <= '9' ? s + " " : " " + s;
    return s;
}

// Each part between slashes is padded by itself and a backslash is stored as a slash, so "12\3b"
// becomes "12 / 3b".
std::string StoredStandGroupMark(const std::string& mark)
{
    std::string out, part;
    for (char c : mark) {
        if (c == '/' || c == '\\') {
            out += StoredStoreyMark(part) + "/";
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no slash after it. For a mark without slashes it is the whole mark.
    return out + StoredStoreyMark(part);
}

// Pads on the right to three characters, so "sm" becomes "SM ". An empty code becomes three
// blanks, and a longer one keeps its length.
std::string StoredSpeciesCode(const std::string& code)
{
    std::string s = WithoutBlanks(code);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (s.size() < 3) s.resize(3, ' ');
    return s;
}

// Passes each row on exactly once. Only plan rows of the tables listed here are changed, and table
// and column names must match in case as well.
void TStoredDesignationSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    static const std::set<std::string> kBelowGroups = {"ps", "etaz", "drevina", "poskoz", "zalesneni"};
    if (database != TSampleDatabase::Plan || !kBelowGroups.count(table)) {
        m_next->Row(database, table, row);
        return;
    }
    // The row comes in as const, so the changes are made on a copy.
    TSampleRow stored = row;
    for (auto& [column, value] : stored.cells) {
        // Numbers and missing values pass through as they are; padding applies to text alone.
        if (value.kind != TSampleValue::Kind::Text) continue;
        if (column == "PSK")
            value.s = StoredStandGroupMark(value.s);
        else if (column == "ETAZ")
            value.s = StoredStoreyMark(value.s);
        else if (column == "DR_ZKR" && table == "poskoz" && m_paddedDamageSpecies)
            value.s = StoredSpeciesCode(value.s);
    }
    m_next->Row(database, table, stored);
}

// ---- Generator ------------------------------------------------------------------------

namespace {

// splitmix64: small, fast and the same on every platform, unlike the
// distributions of <random>.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : m_state(seed) { }
    std::uint64_t Next()
    {
        // The addition and the multiplications are meant to wrap at 64 bits, which unsigned
        // arithmetic guarantees.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; n must be positive.
    int Below(int n) { return int(Next() % std::uint64_t(n)); }
    // Both ends are included: Between(1, 3) is 1 + Below(3), so 1, 2 or 3. high must not be below
    // low.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Chance(12) is true for the draws 0 to 11 out of 0 to 99. It takes one draw whatever the
    // answer.
    bool Chance(int percent) { return Below(100) < percent; }
    // 0 .. 1 in steps of 1/2^24, exact in a double.
    double Unit() { return double(Next() >> 40) / double(1u << 24); }

private:
    std::uint64_t m_state;
};

// Two decimals, with halves going away from zero. The species areas in Storey first round halves
// to even and use this only for the final correction.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A source table read as rows of named fields.
struct TNamedRows {
    const TSourceTable* table = nullptr;
    // Finds the column by its exact name, so a source may list its columns in any order. The index
    // fits every row of the table, since ReadSource fills short rows.
    int Column(const std::string& name) const
    {
        for (size_t i = 0; i < table->columns.size(); ++i)
            if (table->columns[i] == name) return int(i);
        throw TSampleError("[" + table->name + "] has no column " + name);
    }
};

// A table without rows counts as missing. The lists that are later indexed by a remainder or a
// draw therefore have at least one entry, and nothing divides by zero.
const TSourceTable& Need(const TSource& source, const std::string& name)
{
    const TSourceTable* t = source.Table(name);
    if (!t || t->rows.empty()) throw TSampleError("the sources lack the table [" + name + "]");
    return *t;
}

// Less strict than IntParameter: stoi ignores what follows the number, so "14a" gives 14. Empty
// text or text without a leading number throws, and what names the field in the message.
int ToInt(const std::string& text, const std::string& what)
{
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        throw TSampleError(what + " is not a number: " + text);
    }
}

// A weighted choice over the rows of a source table.
template <class T> struct TWeighted {
    // The two vectors run in parallel: weights[i] belongs to items[i], and total is the sum of the
    // weights.
    std::vector<T> items;
    std::vector<int> weights;
    int total = 0;

    void Add(T item, int weight)
    {
        items.push_back(std::move(item));
        weights.push_back(weight);
        total += weight;
    }
    // Walks down the weights with one draw. For weights 5, 3, 2 the total is 10; a draw of 6 is
    // not below 5, leaves 1, and 1 is below 3, so the second item is taken. The total must be
    // positive, and an item of weight 0 is not chosen. The result refers into items, which Storey
    // uses to recognise a species drawn twice.
    const T& Pick(TRandom& random) const
    {
        int r = random.Below(total);
        for (size_t i = 0; i < items.size(); ++i) {
            if (r < weights[i]) return items[i];
            r -= weights[i];
        }
        // Not reached while the weights are not negative, since the draw is below their sum; it
        // gives the function a result on every path.
        return items.back();
    }
};

struct TSite {
    std::string lt, slt, plt, hs;
    int lvs = 0;
};
struct TSpecies {
    std::string code;
    bool needle = false;
    // Values at age 100, from which Storey works out those of other ages.
    int height100 = 0, stems100 = 0;
};
struct TOwner {
    std::string code;
    int kind = 0;
};
struct THs {
    // Both in years. ReadChoices makes sure each site's management set is in the table, so these
    // defaults do not reach a storey.
    int rotation = 100, regeneration = 30;
};

// Nature protection of a compartment's stands (0: none; otherwise the code
// of the area in its code list).
struct TProtection {
    // A zone is set only together with its area: chkoZone with chko, npZone with np.
    int po = 0, evl = 0, chko = 0, chkoZone = 0, np = 0, npZone = 0, pr = 0, pp = 0, npr = 0, npp = 0,
        schu = 0;
};

// Protected areas lie over whole compartments, spread so that even a small
// unit has each kind at least once.
TProtection ProtectionOf(int odd)
{
    // Works from the compartment number alone and takes no draw. Kinds may overlap: compartment 8
    // has both po and evl. The last kind to appear is npp, in compartment 33, so a unit needs that
    // many compartments to show them all.
    TProtection p;
    p.po = odd % 4 == 0 ? 1 : 0;
    p.evl = odd % 8 == 0 ? 2 : 0;
    if (odd % 10 == 3) {
        p.chko = 1;
        // The zone goes round with the tens: compartment 3 gets zone 1, 13 gets 2, 23 gets 3 and
        // 33 gets 1 again.
        p.chkoZone = odd / 10 % 3 + 1;
    }
    if (odd % 10 == 7) {
        p.np = 1;
        p.npZone = 2;
    }
    p.pr = odd % 20 == 11 ? 1 : 0;
    p.pp = odd % 20 == 17 ? 1 : 0;
    p.npr = odd % 40 == 13 ? 1 : 0;
    p.npp = odd % 40 == 33 ? 1 : 0;
    p.schu = odd % 15 == 5 ? 1 : 0;
    return p;
}

// Sends every row of a source table to the sink: texts as written, empty
// fields as none.
void SendTable(TSampleSink& sink, TSampleDatabase database, const TSourceTable& table)
{
    // The rows go straight to the sink and not through Emit, so they do not enter the counts.
    // Numbers are sent as text here, as the source has them.
    for (const auto& fields : table.rows) {
        TSampleRow row;
        for (size_t i = 0; i < table.columns.size(); ++i)
            row.Set(table.columns[i], fields[i].empty() ? TSampleValue() : TSampleValue(fields[i]));
        sink.Row(database, table.name, row);
    }
}

// Splits total into n parts of at least one, as even as possible, the
// larger parts placed at random.
std::vector<int> Spread(int total, int n, TRandom& random)
{
    // For a total of 10 in 4 parts each part starts at 2 and a rest of 2 is left, so two parts end
    // at 3. n must be positive, which Run checks beforehand.
    std::vector<int> parts(size_t(n), total / n);
    int rest = total % n;
    while (rest > 0) {
        int& p = parts[size_t(random.Below(n))];
        // A part that has already had its extra one is passed over and another is drawn, which
        // keeps the parts within one of each other. The rest is smaller than n, so a free part
        // remains until the loop ends.
        if (p == total / n) {
            ++p;
            --rest;
        }
    }
    return parts;
}

// Holds the state of one run: the random stream, the ID counters, the row counts and the codes
// given out. Run is meant for one call per object, since a second would go on from the first one's
// counters.
class TGenerator {
public:
    TGenerator(const TSource& unit, const TSource& codeLists, const TSource& phs, TSampleSink& sink)
        : m_unit(unit), m_sink(sink), m_random(std::uint64_t(unit.IntParameter("seed")))
    {
        // The choices are read before any row is generated, so a missing table or column stops the
        // run before the plan has its first row.
        ReadChoices(codeLists, phs);
    }

    TSampleCounts Run(const TSampleSize& size);

private:
    void ReadChoices(const TSource& codeLists, const TSource& phs);
    // A code given to a record: noted under the code list that must hold it
    // (keyed by its first column) and returned as it is.
    const std::string& Coded(const char* list, const std::string& code)
    {
        // An empty code means that the record has none, so it is not looked for in the list. When
        // a literal is passed, the returned reference is to a temporary string and is good only
        // within the calling expression.
        if (!code.empty()) m_assigned[list].insert(code);
        return code;
    }
    int Coded(const char* list, int code)
    {
        // Zero is noted like any other number, so a list used with "no area" codes needs a row for
        // 0. The number is compared as plain decimal text: 1 does not match a list key written
        // "01".
        m_assigned[list].insert(std::to_string(code));
        return code;
    }
    // The office of a plot: the office code as stored; its list keys the
    // offices of municipalities as 200000 + code.
    int Office(const std::string& orp)
    {
        // A code 17 is checked in the list as 200017 but stored in the record as 17.
        const int code = ToInt(orp, "ORP");
        Coded("Orp", 200000 + code);
        return code;
    }
    // A counter comes into being at its first use and starts from zero, so the first ID is 1. Run
    // later writes the counter names and last values to the table id.
    std::int64_t NextId(const std::string& counter) { return ++m_counters[counter]; }
    void Emit(TSampleDatabase db, const std::string& table, const TSampleRow& row)
    {
        // Only plan rows are counted; rows for the other databases go out uncounted.
        if (db == TSampleDatabase::Plan) ++m_counts.rows[table];
        m_sink.Row(db, table, row);
    }

    void Header();
    void Compartment(int odd, int standGroups, std::vector<int>::const_iterator species);
    void Stand(std::int64_t dilId, int odd, const std::string& dil, const std::string& por, int groups,
        std::vector<int>::const_iterator& species);
    void Areas(TSampleRow& row, const TSite& site, const TProtection& protection);
    void Protection(TSampleRow& row, const TProtection& protection);
    void AssignmentExamples(
        int odd, const std::string& dil, const std::string& por, const std::string& group);
    void StandGroup(std::int64_t porId, int odd, const std::string& dil, const std::string& por,
        const std::string& psk, const TSite& site, const TProtection& protection, int species);
    void Storey(std::int64_t psId, int odd, const std::string& dil, const std::string& por,
        const std::string& psk, const std::string& etaz, const TSite& site, double area, int share, int age,
        int species);

    // Kept as a reference, like the sink: both must outlive the generator.
    const TSource& m_unit;
    TSampleSink& m_sink;
    // The one stream of draws for the unit. Draws behind a condition are taken only when it holds,
    // so changing a condition shifts the rows that follow as well.
    TRandom m_random;
    TSampleCounts m_counts;
    std::map<std::string, std::int64_t> m_counters;
    // The VAZBA of every compartment row. It is no counter of NextId, so the table id gets no row
    // for it.
    std::int64_t m_lhcId = 1;
    // m_protectionRow numbers the rows of all the per-stand assignment tables together, so an ID
    // does not repeat between them. m_categoryRow does the same for kategpor.
    std::int64_t m_protectionRow = 0, m_categoryRow = 0;

    TWeighted<TSite> m_sites;
    TWeighted<TSpecies> m_species;
    TWeighted<TOwner> m_owners;
    TWeighted<std::string> m_categories, m_special;
    std::map<std::string, THs> m_hs;
    std::map<std::string, std::string> m_ownerManager;  // MAJ_KOD -> OLH
    std::vector<std::string> m_damageKinds, m_bareKinds, m_orgUr1, m_orgUr2, m_orgUr3;
    std::vector<std::pair<std::string, std::string>> m_cadastres;  // KU6 code, ORP
    std::map<std::string, std::set<std::string>> m_assigned;       // code list -> codes given

public:
    // Throws when a code given to a record is not in its list.
    void CheckAssignedCodes(const TSource& codeLists, const TSource& phs) const;
};

// Copies what the draws need out of the sources and checks the references between them, so that
// the walk can look up a management set or an owner without testing for it.
void TGenerator::ReadChoices(const TSource& codeLists, const TSource& phs)
{
    {
        const TSourceTable& t = Need(m_unit, "sites");
        TNamedRows n {&t};
        const int lt = n.Column("LT"), slt = n.Column("SLT"), lvs = n.Column("LVS"), plt = n.Column("PLT"),
                  hs = n.Column("HS"), w = n.Column("vaha");
        for (const auto& r : t.rows)
            m_sites.Add(
                {r[size_t(lt)], r[size_t(slt)], r[size_t(plt)], r[size_t(hs)], ToInt(r[size_t(lvs)], "LVS")},
                ToInt(r[size_t(w)], "vaha"));
    }
    {
        const TSourceTable& t = Need(m_unit, "species");
        TNamedRows n {&t};
        const int c = n.Column("DR_ZKR"), w = n.Column("vaha"), j = n.Column("jehl"),
                  h = n.Column("vyska100"), k = n.Column("kmeny100");
        for (const auto& r : t.rows)
            m_species.Add({r[size_t(c)], r[size_t(j)] == "1", ToInt(r[size_t(h)], "vyska100"),
                              ToInt(r[size_t(k)], "kmeny100")},
                ToInt(r[size_t(w)], "vaha"));
    }
    {
        const TSourceTable& t = Need(m_unit, "owners");
        TNamedRows n {&t};
        const int c = n.Column("MAJ_KOD"), d = n.Column("MAJ_DRUH"), w = n.Column("vaha");
        for (const auto& r : t.rows)
            m_owners.Add({r[size_t(c)], ToInt(r[size_t(d)], "MAJ_DRUH")}, ToInt(r[size_t(w)], "vaha"));
    }
    for (auto [name, target] : {std::pair {"categories", &m_categories}, std::pair {"special", &m_special}}) {
        const TSourceTable& t = Need(m_unit, name);
        // Read by position: the code must be the first column and the weight the second.
        for (const auto& r : t.rows) target->Add(r[0], ToInt(r[1], "vaha"));
    }
    {
        const TSourceTable& t = Need(phs, "TAB_HS");
        TNamedRows n {&t};
        const int c = n.Column("CISLO_HS"), o = n.Column("OBMYTI"), d = n.Column("OBN_DOBA");
        for (const auto& r : t.rows)
            m_hs[r[size_t(c)]] = {ToInt(r[size_t(o)], "OBMYTI"), ToInt(r[size_t(d)], "OBN_DOBA")};
        // Storey looks the set up with operator[], which would quietly add a default entry for a
        // missing key. Stopping here prevents that.
        for (const TSite& s : m_sites.items)
            if (!m_hs.count(s.hs))
                throw TSampleError(
                    "the site " + s.lt + " names the management set " + s.hs + ", which [TAB_HS] lacks");
    }
    {
        const TSourceTable& t = Need(phs, "MAJETKY");
        TNamedRows n {&t};
        const int c = n.Column("MAJ_KOD"), o = n.Column("OLH");
        for (const auto& r : t.rows) m_ownerManager[r[size_t(c)]] = r[size_t(o)];
        // The same precaution for Stand, which reads the owner's manager with operator[].
        for (const TOwner& o2 : m_owners.items)
            if (!m_ownerManager.count(o2.code))
                throw TSampleError("the owner " + o2.code + " is not in [MAJETKY]");
    }
    for (auto [name, target] :
        {std::pair {"orgur1", &m_orgUr1}, std::pair {"orgur2", &m_orgUr2}, std::pair {"orgur3", &m_orgUr3}})
        for (const auto& r : Need(phs, name).rows) target->push_back(r[0]);
    // Damage and bare-land kinds are drawn from the code lists themselves, so they are in their
    // lists by construction.
    for (const auto& r : Need(codeLists, "CISPOSK1").rows) m_damageKinds.push_back(r[0]);
    for (const auto& r : Need(codeLists, "CIS_BEZL").rows) m_bareKinds.push_back(r[0]);
    for (const auto& r : Need(codeLists, "KuOrpKraj").rows) m_cadastres.emplace_back(r[0], r[1]);
}

void TGenerator::Header()
{
    TSampleRow row;
    // The unit code is stored twice: as a number, which loses leading zeros ("012" becomes 12),
    // and in LHC_KOD_ID as the text of the source.
    row.Set("ID", m_lhcId)
        .Set("LHC_KOD", int(m_unit.IntParameter("LHC_KOD")))
        .Set("LHC_NAZ", m_unit.Parameter("LHC_NAZ"))
        .Set("LHP_OD", m_unit.Parameter("LHP_OD"))
        .Set("LHP_DO", m_unit.Parameter("LHP_DO"))
        .Set("Puv_Dat", "LITE");
    for (const char* key : {"ETAT_TO", "ETAT_TV", "ETAT", "ETAT_TVYB", "TEZ_PROC"})
        row.Set(key, int(m_unit.IntParameter(key)));
    row.Set("LHP_Z_OD", m_unit.Parameter("LHP_OD"))
        .Set("LHP_Z_DO", m_unit.Parameter("LHP_DO"))
        .Set("LHP_Z_TAX", "")
        .Set("LHP_TAX", "")
        .Set("NOR_PAS", 0)
        .Set("LHC_PN_PRO", 0)
        .Set("LHC_IND", 0)
        .Set("LHC_MAX", 0)
        .Set("LHO", m_unit.Parameter("LHO"))
        .Set("LHP_LIC", m_unit.Parameter("LHP_LIC"))
        .Set("LHP_Z_LIC", m_unit.Parameter("LHP_LIC"))
        .Set("MVYCH_DO40", 0.0)
        .Set("LHC_IND_TV", 0)
        .Set("LHC_IND_TO", 0)
        .Set("KU_DATUM", "")
        .Set("LHC_KOD_ID", m_unit.Parameter("LHC_KOD"));
    Emit(TSampleDatabase::Plan, "lhc", row);
}

// Writes the header, then the compartments in number order, then the counters. The counters come
// after the walk because their last values are not known earlier.
TSampleCounts TGenerator::Run(const TSampleSize& size)
{
    // With these limits each part that Spread returns is at least 1, so there is no compartment
    // without a stand group and no stand group without a species.
    if (size.compartments < 1 || size.standGroups < size.compartments || size.species < size.standGroups)
        throw TSampleError("impossible size: every compartment needs a stand group and every stand group"
                           " a species");
    Header();
    const std::vector<int> groups = Spread(size.standGroups, size.compartments, m_random);
    const std::vector<int> species = Spread(size.species, size.standGroups, m_random);
    // species has one entry per stand group of the whole unit, and next marks where a
    // compartment's share begins. With groups 3 and 2, the first compartment reads entries 0 to 2
    // and the second starts at 3. Compartment works on a copy of the iterator, so it is moved on
    // here.
    auto next = species.cbegin();
    for (int i = 0; i < size.compartments; ++i) {
        Compartment(i + 1, groups[size_t(i)], next);
        next += groups[size_t(i)];
    }
    for (const auto& [counter, last] : m_counters)
        Emit(TSampleDatabase::Plan, "id", TSampleRow().Set("TABULKA", counter).Set("ID", last));
    // The whole unit is ordinary forest unless a stand says otherwise.
    Emit(TSampleDatabase::StandCategories, "kategpor",
        TSampleRow()
            .Set("ID", ++m_categoryRow)
            .Set("ODD", 0)
            .Set("DIL", "")
            .Set("POR", "")
            .Set("Kategorie", "10")
            .Set("Poznamka", "celý majetek")
            .Set("Org_Uroven2", TSampleValue()));
    return m_counts;
}

void TGenerator::Compartment(int odd, int standGroups, std::vector<int>::const_iterator species)
{
    const std::int64_t id = NextId("ODDELENI");
    Emit(TSampleDatabase::Plan, "Oddeleni", TSampleRow().Set("ID", id).Set("VAZBA", m_lhcId).Set("ODD", odd));

    // Stands of one to three stand groups, gathered into sub-compartments
    // of one to four stands.
    std::vector<int> stands;
    // With 5 groups left and draws of 3 and 3 the stands get 3 and 2: the minimum trims the last
    // one, so the sizes add up to standGroups.
    for (int left = standGroups; left > 0;) {
        const int n = std::min(left, m_random.Between(1, 3));
        stands.push_back(n);
        left -= n;
    }
    size_t s = 0;
    for (char dil = 'A'; s < stands.size(); ++dil) {
        const std::int64_t dilId = NextId("DILEC");
        const std::string dilText(1, dil);
        Emit(TSampleDatabase::Plan, "dilec",
            TSampleRow().Set("ID", dilId).Set("VAZBA", id).Set("ODD", odd).Set("DIL", dilText));
        // The draw may ask for more stands than remain, and the loop then stops early. It is at
        // least 1, so a sub-compartment is not left empty.
        const int count = m_random.Between(1, 4);
        for (int p = 1; p <= count && s < stands.size(); ++p, ++s)
            Stand(dilId, odd, dilText, std::to_string(p), stands[s], species);
        // The next letter would leave the alphabet. One letter takes one to four stands, so
        // depending on the draws the limit is met somewhere between 26 and 104 stands.
        if (dil == 'Z' && s < stands.size())
            throw TSampleError("compartment " + std::to_string(odd)
                + " needs more than 26 sub-compartments;"
                  " give the unit more compartments");
    }
}

void TGenerator::Protection(TSampleRow& row, const TProtection& protection)
{
    const TProtection& p = protection;
    // Zeros are written and noted too, so each of these lists must have an entry for "none". The
    // first three codes are stored as text, the others as numbers.
    row.Set("EVL_KOD", Coded("c_ochr_evl", std::to_string(p.evl)))
        .Set("NPP_KOD", Coded("c_ochr_npp", std::to_string(p.npp)))
        .Set("NPR_KOD", Coded("c_ochr_npr", std::to_string(p.npr)))
        .Set("PO_KOD", Coded("c_ochr_po", p.po))
        .Set("CHKO_KOD", Coded("c_ochr_chko", p.chko))
        .Set("CHKO_Z_KOD", Coded("c_ochr_zony", p.chkoZone))
        .Set("NP_KOD", Coded("c_ochr_np", p.np))
        .Set("NP_Z_KOD", Coded("c_ochr_zony", p.npZone))
        .Set("PP_KOD", Coded("c_ochr_pp", p.pp))
        .Set("PR_KOD", Coded("c_ochr_pr", p.pr))
        .Set("SCHU_KOD", Coded("c_ochr_schu", p.schu));
    // A park zone 1 to 4 is read as the zone of 2020 A to D.
    if (p.npZone >= 1 && p.npZone <= 4) Coded("C_OCHR_ZONYNP2022", std::string(1, char('A' + p.npZone - 1)));
}

void TGenerator::Areas(TSampleRow& row, const TSite& site, const TProtection& protection)
{
    // Noted from the text of the source, because the record itself carries the set as a number in
    // CIL_HS and CHS.
    Coded("TAB_HS", site.hs);
    row.Set("LT", Coded("CisLT", site.lt))
        .Set("SLT", Coded("Cis_SLT", site.slt))
        .Set("PLT", Coded("cis_PLT", site.plt))
        .Set("LVS", Coded("CIS_LVS", site.lvs))
        .Set("CIL_HS", ToInt(site.hs, "HS"))
        .Set("CHS", ToInt(site.hs, "HS"));
    Protection(row, protection);
}

// Writes the stand row, then its categories, special states and protection, then bare land, stand
// groups and other land. species is taken by reference and moves on by one per stand group, so the
// next stand carries on where this one ended.
void TGenerator::Stand(std::int64_t dilId, int odd, const std::string& dil, const std::string& por,
    int groups, std::vector<int>::const_iterator& species)
{
    const std::int64_t id = NextId("POROST");
    const TOwner& owner = m_owners.Pick(m_random);
    const TSite& site = m_sites.Pick(m_random);
    const TProtection protection = ProtectionOf(odd);

    std::vector<std::string> categories {m_categories.Pick(m_random)};
    // A stand whose main category is not 10 may overlap with ordinary forest. For category 10 the
    // draw is not taken at all.
    if (categories[0] != "10" && m_random.Chance(30)) categories.push_back("10");
    std::vector<std::string> special;
    if (m_random.Chance(8)) special.push_back(m_special.Pick(m_random));

    const std::string& first = categories[0];
    // The number is made of the digits of the main category: "31a" would give 31. The full code is
    // kept in the prekryv rows.
    int categoryInt = 0;
    for (char c : first)
        if (c >= '0' && c <= '9') categoryInt = categoryInt * 10 + (c - '0');

    TSampleRow row;
    // ORG_UROVEN1 stays the same for a run of compartments: 1 to 19 take entry 0, 20 to 39 entry
    // 1, and so on round the list. The other two levels step with every compartment number.
    row.Set("ID", id)
        .Set("VAZBA", dilId)
        .Set("ODD", odd)
        .Set("DIL", dil)
        .Set("POR", por)
        .Set("MAJ_KOD", Coded("MAJETKY", owner.code))
        .Set("MAJ_DRUH", Coded("DRUH_VLA", owner.kind))
        .Set("KATEGORIE", categoryInt)
        .Set("PAS_OHR", Coded("cis_PAOH", "0"))
        .Set("LES_OBL", Coded("cis_LEOB", "14"))
        .Set("LES_PODOBL", Coded("CIS_Podob", "14a"))
        .Set("KAT_SPEC", 0)
        .Set("ZVL_STATUS", Coded("ZVL_STAT", special.empty() ? std::string() : special[0]))
        .Set("POR_TEXT", "")
        .Set("ORG_UROVEN1", Coded("orgur1", m_orgUr1[size_t(odd / 20) % m_orgUr1.size()]))
        .Set("ORG_UROVEN2", Coded("orgur2", m_orgUr2[size_t(odd) % m_orgUr2.size()]))
        .Set("ORG_UROVEN3", Coded("orgur3", m_orgUr3[size_t(odd) % m_orgUr3.size()]))
        .Set("SDR_POR", Coded("SDR_POR", "1"))
        .Set("DRUH_POZ", Coded("DRUH_POZ", "10"))
        .Set("OLH", Coded("OLH", m_ownerManager[owner.code]));
    Emit(TSampleDatabase::Plan, "porost", row);

    for (const std::string& ktg : categories) {
        Emit(TSampleDatabase::Plan, "prekryv",
            TSampleRow()
                .Set("ID", NextId("PREKRYV"))
                .Set("VAZBA", id)
                .Set("ODD", odd)
                .Set("DIL", dil)
                .Set("POR", por)
                .Set("KTG_STR", Coded("KATEGORI", ktg)));
        // Ordinary forest gets no assignment row of its own, since the row for the whole unit that
        // Run writes at the end covers it.
        if (ktg != "10") {
            // Only odd-numbered compartments get a text, so the sample has assignments both with
            // and without one.
            Emit(TSampleDatabase::Phs, "PorKtg",
                TSampleRow()
                    .Set("ID", ++m_protectionRow)
                    .Set("ODDELENI", odd)
                    .Set("DILEC", dil)
                    .Set("POROST", por)
                    .Set("KTG", ktg)
                    .Set("TEXT", odd % 2 == 1 ? "kategorie " + ktg : ""));
            Emit(TSampleDatabase::StandCategories, "kategpor",
                TSampleRow()
                    .Set("ID", ++m_categoryRow)
                    .Set("ODD", odd)
                    .Set("DIL", dil)
                    .Set("POR", por)
                    .Set("PskBzlJp", "")
                    .Set("Kategorie", ktg)
                    .Set("Poznamka", odd % 2 == 1 ? "kategorie " + ktg : "")
                    .Set("Org_Uroven2", m_orgUr2[size_t(odd) % m_orgUr2.size()]));
        }
    }
    for (const std::string& zvl : special) {
        // The state is stored as text and as a number, so its code must begin with digits.
        Emit(TSampleDatabase::Plan, "ZvlSt",
            TSampleRow()
                .Set("ID", NextId("ZVL_STATUT"))
                .Set("VAZBA", id)
                .Set("ODD", odd)
                .Set("DIL", dil)
                .Set("POR", por)
                .Set("ZVL_STATUT", Coded("ZVL_STAT", zvl))
                .Set("IZVL_STAT", ToInt(zvl, "ZVL")));
        Emit(TSampleDatabase::Phs, "PorZvl",
            TSampleRow()
                .Set("ID", ++m_protectionRow)
                .Set("ODDELENI", odd)
                .Set("DILEC", dil)
                .Set("POROST", por)
                .Set("ZVL_KOD", zvl)
                .Set("TEXT", "zvláštní stav " + zvl));
    }
    // The per-stand protection tables repeat what the area rows carry.
    auto protect = [&](const char* table, int code, const char* column, const char* text,
                       const char* zoneColumn = nullptr, int zone = 0) {
        // Code 0 means that the stand lies in no such area: it gets no row and uses up no ID.
        if (code == 0) return;
        TSampleRow r;
        r.Set("ID", ++m_protectionRow)
            .Set("ODDELENI", odd)
            .Set("DILEC", dil)
            .Set("POROST", por)
            .Set("PSKBzlJp", "")
            .Set(column, std::to_string(code));
        // Only the tables of areas with zones have such a column; for the others the pointer stays
        // null and the column is not set.
        if (zoneColumn) r.Set(zoneColumn, std::to_string(zone));
        r.Set("TEXT", text);
        Emit(TSampleDatabase::Phs, table, r);
    };
    protect("PorPO", protection.po, "PO_KOD", "Novohradské hory");
    protect("PorEVL", protection.evl, "EVL_KOD", "Hojná Voda");
    protect("PorCHKO", protection.chko, "CHKO_KOD", "Třeboňsko", "CHKO_Z_KOD", protection.chkoZone);
    protect("PorNP", protection.np, "NP_KOD", "Šumava", "NP_Z_KOD", protection.npZone);
    protect("PorPR", protection.pr, "PR_KOD", "Hojná Voda");
    protect("PorPP", protection.pp, "PP_KOD", "Terčino údolí");
    protect("PorNPR", protection.npr, "NPR_KOD", "Žofínský prales");
    protect("PorNPP", protection.npp, "NPP_KOD", "Hojná Voda");
    protect("PorSCHU", protection.schu, "SCHU_KOD", "Smluvní území Ločenice");

    // Named, not a structured binding: the lambda below captures them.
    const std::string& cadastre = m_cadastres[size_t(odd) % m_cadastres.size()].first;
    const std::string& orp = m_cadastres[size_t(odd) % m_cadastres.size()].second;
    // Writes one plot of bare, other or foreign-use land for this stand. The prefix both builds
    // the column names (BZL_P0, JP_P0, OST_P0) and chooses the columns that only one kind has;
    // number goes into the key column.
    auto land = [&](const char* table, const char* counter, const char* key, const char* prefix, int number) {
        // Between 0.05 and 0.65, the same figure for all three area columns of the plot.
        const double area = Round2(0.05 + 0.6 * m_random.Unit());
        const std::string p(prefix);
        TSampleRow r;
        r.Set("ID", NextId(counter))
            .Set("VAZBA", id)
            .Set("ODD", odd)
            .Set("DIL", dil)
            .Set("POR", por)
            .Set(key, number)
            .Set("MAJ_KOD", Coded("MAJETKY", owner.code))
            .Set("MAJ_DRUH", Coded("DRUH_VLA", owner.kind))
            .Set("KU_KOD", Coded("KU6", ToInt(cadastre, "KU_KOD")))
            .Set("LES_URAD", Office(orp))
            .Set(p + "_P0", area)
            .Set(p + "_P", area)
            .Set(p + "_V", area)
            .Set("KVAL_P", Coded("KVAL_P", 1))
            .Set("POT_VLAST", Coded("Pot_VLA", 0))
            .Set("SKUPPARC", "")
            .Set("INV_CIS", "");
        if (p == "BZL")
            r.Set("BZL_VYUZ", "")
                .Set("BZL_DRUH",
                    Coded("CIS_BEZL", m_bareKinds[size_t(m_random.Below(int(m_bareKinds.size())))]));
        else if (p == "JP")
            r.Set("JP_PUPFL", "N")
                .Set("DRUH_POZ", Coded("DRUH_POZ", "12"))
                .Set("JP_VYUZ", "")
                .Set("JP_DRUH", Coded("Cis_jine", "ZC"));
        else
            r.Set("DRUH_POZ", Coded("DRUH_POZ", "12")).Set("OST_VYUZ", "").Set("VYUZITI", "2");
        // OST rows get the vegetation zone and the protection but none of the other site columns.
        if (p == "OST") {
            r.Set("LVS", Coded("CIS_LVS", site.lvs));
            Protection(r, protection);
        } else {
            Areas(r, site, protection);
        }
        Emit(TSampleDatabase::Plan, table, r);
    };
    // About one stand in eight has bare land, and a quarter of those have two plots, numbered 1
    // and 2.
    if (m_random.Chance(12)) {
        const int n = m_random.Chance(25) ? 2 : 1;
        for (int b = 1; b <= n; ++b) land("bezlesi", "BEZLESI", "BZL", "BZL", b);
    }

    // Names need to be unique within the stand only, so the set starts empty for each one.
    std::set<std::string> used;
    std::string firstGroup;
    for (int g = 0; g < groups; ++g, ++species) {
        // A stand group is named by the age decade of its main storey
        // (1: up to 9 years); a second group of the same decade gets a
        // letter. About one group in eight is young and is afforested.
        const int decade = m_random.Chance(12) ? 1 : m_random.Between(2, 15);
        std::string psk = std::to_string(decade);
        // A second group of decade 5 becomes "5a" and a third "5b". Compartment gives a stand
        // three groups at most, so the letters go no further.
        for (char letter = 'a'; used.count(psk); ++letter) psk = std::to_string(decade) + letter;
        used.insert(psk);
        if (firstGroup.empty()) firstGroup = psk;
        StandGroup(id, odd, dil, por, psk, site, protection, *species);
    }
    // Compartment 1 starts with stand A 1, so this happens once per unit. ProtectionOf gives that
    // compartment no area, so the examples do not repeat rows written by protect.
    if (odd == 1 && dil == "A" && por == "1") AssignmentExamples(odd, dil, por, firstGroup);

    if (m_random.Chance(3)) land("jine_poz", "JINE_POZ", "JP", "JP", 1);
    if (m_random.Chance(3)) land("ost_poz", "OST_POZ", "OST", "OST", 1);
}

// A few assignments of the first stand that the fills of protection and
// notes find, in both arrangements: KategPor rows of the stand (a kind
// word and an Org_Uroven2 kind) and of its first stand group, and the same
// protection in the separate tables, with texts and notes. They take no
// draw of the generator, so the plan stays as it was.
void TGenerator::AssignmentExamples(
    int odd, const std::string& dil, const std::string& por, const std::string& group)
{
    // An empty key assigns to the stand itself, a group name to that group alone. These codes do
    // not pass through Coded, so the final check does not cover them, and a change has to be
    // compared with the lists by hand.
    auto kategpor = [&](const std::string& key, const char* kind, const char* level2, const char* code,
                        const char* zone, const char* note) {
        Emit(TSampleDatabase::StandCategories, "kategpor",
            TSampleRow()
                .Set("ID", ++m_categoryRow)
                .Set("ODD", odd)
                .Set("DIL", dil)
                .Set("POR", por)
                .Set("PskBzlJp", key)
                .Set("Kategorie", "")
                .Set("Poznamka", note)
                .Set("Org_Uroven2", level2)
                .Set("SpecOchr", code)
                .Set("ochrPrir", kind)
                .Set("ZONA", zone));
    };
    kategpor("", "CHKO", "", "1", "2", "CHKO Třeboňsko, zóna 2");
    kategpor("", "", "55", "2", "", "");
    kategpor(group, "PO", "", "1", "", "ptačí oblast u skupiny");
    // A zone column must come with a zone value, as the null default would otherwise reach Set.
    auto separate = [&](const char* table, const std::string& key, const char* column, const char* code,
                        const char* text, const char* zoneColumn = nullptr, const char* zone = nullptr) {
        TSampleRow r;
        r.Set("ID", ++m_protectionRow)
            .Set("ODDELENI", odd)
            .Set("DILEC", dil)
            .Set("POROST", por)
            .Set("PSKBzlJp", key)
            .Set(column, code);
        if (zoneColumn) r.Set(zoneColumn, zone);
        r.Set("TEXT", text);
        Emit(TSampleDatabase::Phs, table, r);
    };
    separate("PorCHKO", "", "CHKO_KOD", "1", "Třeboňsko", "CHKO_Z_KOD", "2");
    separate("PorEVL", "", "EVL_KOD", "2", "Hojná Voda");
    separate("PorPO", group, "PO_KOD", "1", "ptačí oblast u skupiny");
}

void TGenerator::StandGroup(std::int64_t porId, int odd, const std::string& dil, const std::string& por,
    const std::string& psk, const TSite& site, const TProtection& protection, int species)
{
    const std::int64_t id = NextId("PS");
    // Multiplying two draws makes small groups more common than large ones within 0.2 to 8
    // hectares. Two draws of 0.5 give 0.2 + 7.8 * 0.25 = 2.15.
    const double area = Round2(0.2 + 7.8 * m_random.Unit() * m_random.Unit());
    const auto& [cadastre, orp] = m_cadastres[size_t(odd) % m_cadastres.size()];
    TSampleRow row;
    // The draws within this chain are taken from top to bottom, so reordering the columns that use
    // m_random changes the sample.
    row.Set("ID", id)
        .Set("VAZBA", porId)
        .Set("ODD", odd)
        .Set("DIL", dil)
        .Set("POR", por)
        .Set("PSK", psk)
        .Set("LES_URAD", Office(orp))
        .Set("KU_KOD", Coded("KU6", ToInt(cadastre, "KU_KOD")))
        .Set("PRIB_VZD", m_random.Between(1, 5))
        .Set("HOSP_TVAR", Coded("tvar", "V"))
        .Set("TER_TYP", Coded("CIS_TETY", std::to_string(m_random.Below(4))))
        .Set("Terenni_skupina", "")
        .Set("Uzivatel", 0)
        .Set("HOSP_ZP", Coded("zpusob", m_random.Between(1, 3)))
        .Set("PSK_P", area)
        .Set("PSK_P0", area)
        .Set("PSK_V", area)
        .Set("KVAL_P", Coded("KVAL_P", 1))
        .Set("POT_VLAST", Coded("Pot_VLA", 0))
        .Set("SKUPPARC", "")
        .Set("DAN", Coded("CIS_DAN", "1"))
        .Set("TXTNEPIS", "")
        .Set("PocCasti", 1)
        .Set("PSK_TEXT", "");
    Areas(row, site, protection);
    Emit(TSampleDatabase::Plan, "ps", row);

    // The age class in the designation belongs to the main storey.
    int classDigits = 0;
    for (char c : psk)
        if (c >= '0' && c <= '9') classDigits = classDigits * 10 + (c - '0');
    // Group "5a" has the digits 5, so its age is 40 plus 0 to 9. Decade 1 would start at 0 and is
    // raised to 1.
    const int age = std::max(1, (classDigits - 1) * 10 + m_random.Below(10));  // within its decade
    if (species >= 3 && age > 40 && m_random.Chance(25)) {
        // The upper storey keeps at least two species and the lower gets at least one: of 5
        // species the lower takes 1 to 3.
        const int lower = m_random.Between(1, species - 2);
        // The shares 80 and 20 divide the group's area between the storeys. The lower one has a
        // third of the age, so 60 years above means 20 below.
        Storey(id, odd, dil, por, psk, "1", site, area, 80, age, species - lower);
        Storey(id, odd, dil, por, psk, "2", site, area, 20, std::max(1, age / 3), lower);
    } else {
        Storey(id, odd, dil, por, psk, "1", site, area, 100, age, species);
    }
}

// Writes one storey with its species, their damage and the planting. The three flags young,
// tending and felling decide which proposal columns are filled, and the species rows follow the
// same flags.
void TGenerator::Storey(std::int64_t psId, int odd, const std::string& dil, const std::string& por,
    const std::string& psk, const std::string& etaz, const TSite& site, double area, int share, int age,
    int species)
{
    const std::int64_t id = NextId("ETAZ");
    const THs& hs = m_hs[site.hs];
    const double storeyArea = Round2(area * share / 100.0);
    const int stocking = age <= 10 ? 10 : m_random.Between(6, 10);
    const bool young = age <= 10;
    const bool tending = age > 10 && age <= 60 && m_random.Chance(50);
    // With a rotation of 100 and a regeneration time of 30 years, felling is proposed from age 70.
    const bool felling = age >= hs.rotation - hs.regeneration;
    const double afforest = young ? Round2(storeyArea * (0.2 + 0.6 * m_random.Unit())) : 0.0;

    TSampleRow row;
    // POC_OBNOVY is the rotation less half the regeneration time, cut down to the decade, plus
    // one: for 100 and 30 it is 85, then 80, then 81. Proposal codes that do not apply are empty
    // and so are not noted for the check.
    row.Set("ID", id)
        .Set("VAZBA", psId)
        .Set("ODD", odd)
        .Set("DIL", dil)
        .Set("POR", por)
        .Set("PSK", psk)
        .Set("ETAZ", etaz)
        .Set("HS", Coded("TAB_HS", site.hs))
        .Set("ETAZ_PP", storeyArea)
        .Set("ETAZ_PS", storeyArea)
        .Set("PODIL_ET", share)
        .Set("OBMYTI", hs.rotation)
        .Set("OBN_DOBA", hs.regeneration)
        .Set("POC_OBNOVY", ((hs.rotation - hs.regeneration / 2) / 10) * 10 + 1)
        .Set("PROC_HS", 100)
        .Set("VEK", age)
        .Set("ZAKM", stocking)
        .Set("Metoda_zjisteni_zasoby", Coded("cis_ZJZ", 2))
        .Set("KVAL_HS", 1)
        .Set("Rok_zjisteni_zasoby", 21)
        .Set("MZD", "")
        .Set("HOSP_TV", Coded("tvar", "V"))
        .Set("EtVedle", "")
        .Set("TO_ZPUSOB", Coded("ZP_TEZBY", felling ? "2" : ""))
        .Set("TO_DUVOD", Coded("DUV_TEZB", felling ? "3" : ""))
        .Set("OMEZ_TEZ", 0)
        .Set("PRO_P", young ? Round2(storeyArea * 0.5) : 0.0)
        .Set("TV_P", tending ? storeyArea : 0.0)
        .Set("TO_P", felling ? Round2(storeyArea * 0.3) : 0.0)
        .Set("TO_NAL", Coded("cis_nalekomb", felling ? "1" : ""))
        .Set("TV_NAL", Coded("cis_nalekomb", tending ? "1" : ""))
        .Set("PRO_NAL", Coded("cis_nalekomb", young ? "2" : ""))
        .Set("PRO_POC", young ? 1 : 0)
        .Set("TV_POC", tending ? 1 : 0)
        .Set("ZAL_DRUH", Coded("DRUH_ZAL", young ? "2" : ""))
        .Set("ZAL_P", afforest);
    Emit(TSampleDatabase::Plan, "etaz", row);

    // Species: distinct codes by weight, shares in whole per cent summing
    // to 100, the larger shares first.
    std::vector<const TSpecies*> chosen;
    // Draws again when a species comes up twice. The limit of 1000 tries ends the loop when the
    // remaining species are too rare or there are not enough of them.
    for (int guard = 0; int(chosen.size()) < species && guard < 1000; ++guard) {
        const TSpecies& s = m_species.Pick(m_random);
        // Species are told apart by their address in m_species.items, so Pick must return a
        // reference and the list must not grow during the walk.
        if (std::find(chosen.begin(), chosen.end(), &s) == chosen.end()) chosen.push_back(&s);
    }
    for (const TSpecies& s : m_species.items)  // more species than codes drawn: take the rest in order
        if (int(chosen.size()) < species && std::find(chosen.begin(), chosen.end(), &s) == chosen.end())
            chosen.push_back(&s);
    if (int(chosen.size()) < species)
        throw TSampleError("a storey asks for " + std::to_string(species) + " species; [species] has "
            + std::to_string(chosen.size()));
    std::vector<int> shares(chosen.size(), 1);
    // Each species starts with 1 per cent and the rest is dealt out point by point. The smaller of
    // two draws favours the front: with three species the chances are 5, 3 and 1 in 9.
    for (int left = 100 - int(chosen.size()); left > 0; --left)
        ++shares[size_t(std::min(m_random.Below(int(chosen.size())), m_random.Below(int(chosen.size()))))];
    // Only the shares are sorted, not the species, so the species drawn first gets the largest
    // share.
    std::sort(shares.rbegin(), shares.rend());

    // Species areas as the record model keeps them: each share of the
    // storey's area in hundredths of a hectare (halves to even), the
    // rounding remainder given to the largest, so that they add up to it.
    std::vector<double> areas(chosen.size());
    double areaSum = 0;
    size_t largest = 0;
    for (size_t k = 0; k < chosen.size(); ++k) {
        // A share in per cent times hectares gives hundredths of a hectare. For 0.25 ha and shares
        // of 50 and 50 both sides are 12.5, rounded to 12, so 0.12 each.
        areas[k] = std::nearbyint(shares[k] * storeyArea) / 100.0;
        areaSum += areas[k];
        if (areas[k] > areas[largest]) largest = k;
    }
    // In that example the sum is 0.24, so the first species gets the missing 0.01 and ends at
    // 0.13. Rounding again removes the noise of the floating-point sums.
    areas[largest] = Round2(areas[largest] + storeyArea - areaSum);

    const int tableStock = std::min(750, age * 5);
    for (size_t k = 0; k < chosen.size(); ++k) {
        const TSpecies& sp = *chosen[k];
        const std::int64_t drId = NextId("DREVINA");
        const double growth = 1.0 - std::exp(-age / 45.0);
        // The growth curve is divided by its value at age 100, so that height100 is met exactly
        // there. At 45 years the ratio is about 0.71, and a height100 of 30 gives 21.
        const int height
            = std::max(1, int(std::lround(sp.height100 * growth / (1.0 - std::exp(-100.0 / 45.0)))));
        const int diameter = std::max(1, int(std::lround(height * 1.15)) + m_random.Between(-3, 3));
        // The table stock scaled by the share in per cent and the stocking in tenths, hence the
        // 1000: at age 60, 300 * 50 * 8 / 1000 = 120. Integer division drops the remainder.
        const int stockHa = tableStock * shares[k] * stocking / 1000;
        const double speciesArea = areas[k];
        TSampleRow dr;
        // stockHa already contains the species' share, so the total stock multiplies it by the
        // area of the storey and not by that of the species: 120 on 1.72 ha gives 206. Tending
        // takes a tenth of the stock per hectare and felling three tenths, here 12 and 36. Stem
        // numbers rise towards younger ages, but below 20 years they are held at the value for 20.
        dr.Set("ID", drId)
            .Set("VAZBA", id)
            .Set("ODD", odd)
            .Set("DIL", dil)
            .Set("POR", por)
            .Set("PSK", psk)
            .Set("ETAZ", etaz)
            .Set("DR_ZKR", Coded("CIS_DREV", sp.code))
            .Set("ZAST", shares[k])
            .Set("TLOUSTKA", diameter)
            .Set("VYSKA", height)
            .Set("BON_A", 2 * m_random.Between(10, 18))
            .Set("ZAS_TAB_HA", tableStock)
            .Set("DR_ZAS_HA", stockHa)
            .Set("DR_ZAS_CELK", int(std::lround(stockHa * storeyArea)))
            .Set("POCET_KMENU", int(std::lround(sp.stems100 * 100.0 / std::max(age, 20) * shares[k] / 100.0)))
            .Set("VYCETNI_ZAKLADNA", Round2(stockHa / std::max(height, 1) * 2.0))
            .Set("GEN_KLAS", Coded("GEN_KLAS", "C"))
            .Set("VYB_STR", "")
            .Set("PUVOD_DR", Coded("Puvod_Dr", m_random.Chance(85) ? "1" : "3"))
            .Set("IMISE", Coded("IMISE", "0"))
            .Set("PROC_SOUS", 0)
            .Set("DR_KVAL", "")
            .Set("BON_R", m_random.Between(1, 5))
            .Set("Vi", Round2(stockHa * 0.02))
            .Set("METODA_ZJISTENI_PRIRUSTU", 1)
            .Set("DR_CBP", 0)
            .Set("PLOCHA_DREVINY", speciesArea)
            .Set("ZPZADZAS", "")
            .Set("ZpZadTV", "")
            .Set("ZpZadTO", "")
            .Set("STAV_ZPRAC", "")
            .Set("TO_STAV_ZPRAC", "")
            .Set("TV_STAV_ZPRAC", "")
            .Set("GEN_PUVOD", 0)
            .Set("GEN_PUVOD_OBLAST", "")
            .Set("RS_KLON", 0)
            .Set("DR_TV", tending ? stockHa / 10 : 0)
            .Set("N_ProcentoTV", tending ? 10 : 0)
            .Set("N_ObjemHaTV", tending ? stockHa / 10 : 0)
            .Set("DR_TO", felling ? stockHa * 3 / 10 : 0)
            .Set("POC_JEHL", 0);
        Emit(TSampleDatabase::Plan, "drevina", dr);

        if (age > 20 && m_random.Chance(8)) {
            // A set, so that two draws of the same kind leave one row and not a duplicate.
            std::set<int> kinds;
            const int n = m_random.Chance(20) ? 2 : 1;
            for (int d = 0; d < n; ++d)
                kinds.insert(
                    ToInt(m_damageKinds[size_t(m_random.Below(int(m_damageKinds.size())))], "CISPOSK1"));
            for (int kind : kinds)
                Emit(TSampleDatabase::Plan, "poskoz",
                    TSampleRow()
                        .Set("VAZBA", drId)
                        .Set("ODD", odd)
                        .Set("DIL", dil)
                        .Set("POR", por)
                        .Set("PSK", psk)
                        .Set("ETAZ", etaz)
                        .Set("DR_ZKR", sp.code)
                        .Set("Druh_poskozeni", Coded("CISPOSK1", kind))
                        .Set("Stupen_poskozeni", m_random.Between(1, 3)));
        }
    }

    // Only young storeys have an area to plant; for the others afforest is exactly zero.
    if (afforest > 0) {
        // Planting follows the two main species of the storey.
        const size_t n = std::min<size_t>(2, chosen.size());
        for (size_t k = 0; k < n; ++k) {
            // Two species share the area 70 to 30, with the one of the larger share first; a
            // single species takes all of it. An afforested area of 1 ha is written as 0.7 and
            // 0.3.
            const int zalShare = n == 1 ? 100 : (k == 0 ? 70 : 30);
            Emit(TSampleDatabase::Plan, "zalesneni",
                TSampleRow()
                    .Set("ID", NextId("ZALESNENI"))
                    .Set("VAZBA", id)
                    .Set("ODD", odd)
                    .Set("DIL", dil)
                    .Set("POR", por)
                    .Set("PSK", psk)
                    .Set("ETAZ", etaz)
                    .Set("ZAL_DR", Coded("CIS_DREV", chosen[k]->code))
                    .Set("ZAL_P", Round2(afforest * zalShare / 100.0))
                    .Set("ZAL_DR_P", zalShare)
                    .Set("ZpZadZal", "1"));
        }
    }
}

// Looks for each list among the code lists first and then among the unit's tables, by its exact
// name. It gathers every problem before throwing, so one run shows them all.
void TGenerator::CheckAssignedCodes(const TSource& codeLists, const TSource& phs) const
{
    std::string problems;
    for (const auto& [list, codes] : m_assigned) {
        const TSourceTable* t = codeLists.Table(list);
        if (!t) t = phs.Table(list);
        std::set<std::string> keys;
        // The key is the first column. Blanks around it are ignored here and in the code sought,
        // so a padded "SM " matches "SM".
        if (t)
            for (const auto& r : t->rows) keys.insert(Trimmed(r[0]));
        std::string missing;
        for (const std::string& code : codes)
            if (!keys.count(Trimmed(code))) missing += (missing.empty() ? "" : ", ") + code;
        if (!missing.empty())
            problems += std::string(problems.empty() ? "" : "; ") + "the records name codes that the list ["
                + list + "] " + (t ? "lacks: " : "of the sources lacks (there is no such list): ") + missing;
    }
    if (!problems.empty()) throw TSampleError(problems);
}

}  // namespace

// The sink receives rows as they arise, so after an exception it holds an incomplete or unchecked
// sample that must not be used as a finished one.
TSampleCounts GenerateSample(const TSource& unit, const TSource& codeLists, const TSource& phs,
    const TSampleSize& size, TSampleSink& sink)
{
    for (const TSourceTable& t : codeLists.tables) SendTable(sink, TSampleDatabase::CodeLists, t);
    for (const TSourceTable& t : phs.tables) SendTable(sink, TSampleDatabase::Phs, t);
    TGenerator generator(unit, codeLists, phs, sink);
    const TSampleCounts counts = generator.Run(size);
    // Every code a record was given names a row of its list: the program's
    // look-ups find them all.
    generator.CheckAssignedCodes(codeLists, phs);
    return counts;
}

}  // namespace dx::sample
