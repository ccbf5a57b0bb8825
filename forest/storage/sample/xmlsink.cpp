/*
 * Builds the exchange XML of one unit in memory and writes it in one go. Row files each plan row
 * under its parent's table and ID, and Finish walks this tree from the compartments down, turning
 * each row into an element. Parents are looked up only in Finish, so rows may arrive in any order
 * between levels, and a row whose parent never arrives is not written. ReadMap is optional but
 * must run before Finish, which takes the stand groups' shapes from it.
 */
#include "forest/storage/sample/xmlsink.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace dx::sample {

namespace {

std::string Text(const TSampleValue& v)
{
    switch (v.kind) {
    case TSampleValue::Kind::Null:
        return {};
    case TSampleValue::Kind::Int:
        return std::to_string(v.i);
    case TSampleValue::Kind::Real: {
        char buf[64];
        // Six decimals are written and the trailing zeros cut: 12.500000 becomes 12.5. The point
        // stops the cutting, so 100.000000 becomes "100." and then 100, not 1.
        std::snprintf(buf, sizeof buf, "%.6f", v.r);
        std::string s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    case TSampleValue::Kind::Text:
        return v.s;
    }
    return {};
}

// Makes a text fit for an attribute value between double quotes.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        // An XML parser turns bare line breaks and tabs in an attribute value into spaces; as
        // character references they survive.
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    return out;
}

// Blanks inside the text stay: " 12 a " becomes "12 a". A text of blanks alone becomes empty.
std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A missing column and a null both give an empty text, so callers cannot tell them apart.
std::string Cell(const TSampleRow& row, const char* column)
{
    for (const auto& [c, v] : row.cells)
        if (c == column) return Text(v);
    return {};
}

// A coordinate as the format writes it: the sign dropped, centimetres.
std::string Coordinate(double v)
{
    char buf[64];
    // Negating turns the model's negative coordinates positive: -1044123.456 is written as
    // 1044123.46.
    std::snprintf(buf, sizeof buf, "%.2f", -v);
    return buf;
}

// -1 stands for a missing column. The value's kind is not checked, so the column must be one that
// holds integers.
std::int64_t Id(const TSampleRow& row, const char* column)
{
    for (const auto& [c, v] : row.cells)
        if (c == column) return v.i;
    return -1;
}

struct TLevel {
    const char* table;
    const char* element;
    const char* key;  // the row's own designation
};

// This list also decides what is exported, as Row drops a table that is not in it. A new level
// needs an entry here and a parent in ParentTable, or its rows would never be reached from a
// compartment.
const TLevel kLevels[] = {{"Oddeleni", "ODD", "ODD"}, {"dilec", "DIL", "DIL"}, {"porost", "POR", "POR"},
    {"prekryv", "KAT", "KTG_STR"}, {"bezlesi", "BZL", "BZL"}, {"jine_poz", "JP", "JP"},
    {"ost_poz", "OST", "OST"}, {"ps", "PSK", "PSK"}, {"etaz", "ETZ", "ETAZ"}, {"drevina", "DRV", "DR_ZKR"},
    {"zalesneni", "ZAL", "ZAL_DR"}};

// The table of the rows a row of the table hangs under.
const char* ParentTable(const std::string& table)
{
    if (table == "dilec") return "Oddeleni";
    if (table == "porost") return "dilec";
    if (table == "ps" || table == "prekryv" || table == "bezlesi" || table == "jine_poz"
        || table == "ost_poz")
        return "porost";
    if (table == "etaz") return "ps";
    if (table == "drevina" || table == "zalesneni") return "etaz";
    return "";
}

const TLevel* LevelOf(const std::string& table)
{
    for (const TLevel& l : kLevels)
        if (table == l.table) return &l;
    return nullptr;
}

// The attributes of a row: its values but the identities, the colour marks
// and the designations of the levels above it.
std::string Attributes(const TLevel* level, const TSampleRow& row)
{
    // A storey row holds ODD, DIL, POR, PSK and ETAZ but writes only ETAZ, its level's key,
    // because the enclosing elements give the rest. The LHC row is passed without a level and so
    // keeps its LHC_KOD.
    static const std::set<std::string> designations = {"LHC_KOD", "ODD", "DIL", "POR", "PSK", "ETAZ"};
    std::string out;
    for (const auto& [column, value] : row.cells) {
        if (column == "ID" || column == "VAZBA") continue;
        // The size test keeps the start position from going below zero on short names.
        if (column.size() > 3 && column.compare(column.size() - 3, 3, "_br") == 0) continue;
        if (level && designations.count(column) && column != level->key) continue;
        // A null leaves the attribute out, whereas an empty text is written as an empty attribute.
        if (value.kind == TSampleValue::Kind::Null) continue;
        std::string name = column;
        if (level && std::string(level->table) == "prekryv" && column == "KTG_STR") name = "KATEGORIE";
        out += " " + name + "=\"" + Escape(Text(value)) + "\"";
        if (level && std::string(level->table) == "zalesneni" && column == "ZAL_DR")
            out += " DR_ZAL=\"" + Escape(Text(value)) + "\"";
    }
    return out;
}

}  // namespace

TXmlSink::TXmlSink(const fs::path& root, const std::string& unitCode)
    : m_file(root / "LHCXML" / unitCode / (unitCode + ".xml"))
{
}

// Expects a header line, then lines of id, odd, dil, por and psk, any further columns, and the WKT
// last. A later line with the same four designations replaces the rings of the earlier one. On an
// exception the lines already read stay in m_map.
void TXmlSink::ReadMap(const fs::path& polygons)
{
    std::ifstream in(polygons, std::ios::binary);
    if (!in) throw TSampleError("cannot read " + polygons.string());
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        size_t at = 0;
        // Each of the five fields must be closed by a semicolon. The first, id, is read but not
        // used.
        for (int i = 0; i < 5; ++i) {
            const size_t semi = line.find(';', at);
            if (semi == std::string::npos) throw TSampleError("not a polygon line: " + line);
            fields.push_back(line.substr(at, semi - at));
            at = semi + 1;
        }
        // Searching from the end skips whatever columns stand between psk and the WKT.
        const size_t wktAt = line.rfind(';');
        const std::string wkt = line.substr(wktAt + 1);
        if (wkt.rfind("POLYGON", 0) != 0) throw TSampleError("not a polygon line: " + line);
        std::vector<TRing> rings;
        TRing ring;
        int depth = 0;
        // Skips the seven letters of POLYGON. Depth 1 is inside the polygon and depth 2 inside a
        // ring, so POLYGON((0 0,4 0,4 4,0 0)) gives one ring of four points, stored when its
        // parenthesis closes.
        const char* p = wkt.c_str() + 7;
        while (*p) {
            if (*p == '(') {
                ++depth;
                ++p;
            } else if (*p == ')') {
                if (depth == 2) {
                    rings.push_back(ring);
                    ring.clear();
                }
                --depth;
                ++p;
            } else if (depth == 2 && (*p == '-' || (*p >= '0' && *p <= '9'))) {
                char* end = nullptr;
                const double x = std::strtod(p, &end);
                const double y = std::strtod(end, &end);
                if (end == p) throw TSampleError("not a polygon line: " + line);
                ring.emplace_back(x, y);
                p = end;
            } else {
                ++p;
            }
        }
        // Refuses a polygon with no ring, such as POLYGON EMPTY, and one whose parentheses do not
        // balance.
        if (rings.empty() || depth != 0) throw TSampleError("not a polygon line: " + line);
        m_map[{std::stoll(fields[1]), Trimmed(fields[2]), Trimmed(fields[3]), Trimmed(fields[4])}] = rings;
    }
}

void TXmlSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    if (database != TSampleDatabase::Plan) return;
    if (table == "lhc") {
        m_lhc = row;
        return;
    }
    // VAZBA holds the ID of the row above, and the parent's table completes the key: a ps row with
    // VAZBA 5 goes under (porost, 5), an etaz row with VAZBA 5 under (ps, 5).
    if (!LevelOf(table)) return;
    if (table == "Oddeleni")
        m_compartments.push_back({table, row});
    else
        m_children[{ParentTable(table), Id(row, "VAZBA")}].push_back({table, row});
}

void TXmlSink::Finish()
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DATAISLH>\r\n<LHC"
        + Attributes(nullptr, m_lhc) + ">\r\n";
    // Depth first, each record's children in arrival order.
    struct TFrame {
        // Points into m_compartments or m_children, which must not change during the walk. next is
        // the index of the child to open next.
        const TRecord* record;
        size_t next;
    };
    for (const TRecord& compartment : m_compartments) {
        std::vector<TFrame> stack {{&compartment, 0}};
        out += "<ODD" + Attributes(LevelOf("Oddeleni"), compartment.row) + ">\r\n";
        while (!stack.empty()) {
            TFrame& f = stack.back();
            const auto it = m_children.find({f.record->table, Id(f.record->row, "ID")});
            // With no children, or all of them done, the element is closed and the frame below
            // goes on with its next child.
            if (it == m_children.end() || f.next >= it->second.size()) {
                out += std::string("</") + LevelOf(f.record->table)->element + ">\r\n";
                stack.pop_back();
                continue;
            }
            // The index moves on before the push at the end of the loop. That push may reallocate
            // the stack, after which f must not be used.
            const TRecord& child = it->second[f.next++];
            out += std::string("<") + LevelOf(child.table)->element
                + Attributes(LevelOf(child.table), child.row) + ">\r\n";
            if (child.table == "ps" && !m_map.empty()) {
                // The leading zero lets an empty ODD read as 0 where stoll would throw, and leaves
                // other numbers as they are. The parts are trimmed as in ReadMap, or the keys
                // would not match.
                const auto shape = m_map.find({std::stoll("0" + Trimmed(Cell(child.row, "ODD"))),
                    Trimmed(Cell(child.row, "DIL")), Trimmed(Cell(child.row, "POR")),
                    Trimmed(StoredStandGroupMark(Cell(child.row, "PSK")))});
                if (shape != m_map.end()) {
                    out += "<P>\r\n";
                    for (const TRing& ring : shape->second) {
                        out += "<L>\r\n";
                        for (const auto& [x, y] : ring)
                            out += "<B S=\"" + Coordinate(y) + "$" + Coordinate(x) + "\"/>\r\n";
                        out += "</L>\r\n";
                    }
                    out += "</P>\r\n";
                }
            }
            // The child's start tag is already out; its end tag follows when this frame is popped,
            // after its own children.
            stack.push_back({&child, 0});
        }
    }
    out += "</LHC>\r\n</DATAISLH>\r\n";
    fs::create_directories(m_file.parent_path());
    const fs::path temporary = m_file.string() + ".tmp";
    {
        // Binary mode keeps the \r\n line ends as built, with no translation by the platform.
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        if (!f) throw TSampleError("cannot write " + temporary.string());
    }
    // The block above has closed the stream by now. A failed write throws before this point, so an
    // earlier XML file is not replaced.
    fs::rename(temporary, m_file);
}

}  // namespace dx::sample
