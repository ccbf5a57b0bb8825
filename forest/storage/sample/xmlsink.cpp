#include "forest/storage/sample/xmlsink.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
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
    static const std::set<std::string> designations = {"LHC_KOD", "ODD", "DIL", "POR", "PSK", "ETAZ"};
    std::string out;
    for (const auto& [column, value] : row.cells) {
        if (column == "ID" || column == "VAZBA") continue;
        if (column.size() > 3 && column.compare(column.size() - 3, 3, "_br") == 0) continue;
        if (level && designations.count(column) && column != level->key) continue;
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

void TXmlSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    if (database != TSampleDatabase::Plan) return;
    if (table == "lhc") {
        m_lhc = row;
        return;
    }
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
        const TRecord* record;
        size_t next;
    };
    for (const TRecord& compartment : m_compartments) {
        std::vector<TFrame> stack {{&compartment, 0}};
        out += "<ODD" + Attributes(LevelOf("Oddeleni"), compartment.row) + ">\r\n";
        while (!stack.empty()) {
            TFrame& f = stack.back();
            const auto it = m_children.find({f.record->table, Id(f.record->row, "ID")});
            if (it == m_children.end() || f.next >= it->second.size()) {
                out += std::string("</") + LevelOf(f.record->table)->element + ">\r\n";
                stack.pop_back();
                continue;
            }
            const TRecord& child = it->second[f.next++];
            out += std::string("<") + LevelOf(child.table)->element
                + Attributes(LevelOf(child.table), child.row) + ">\r\n";
            stack.push_back({&child, 0});
        }
    }
    out += "</LHC>\r\n</DATAISLH>\r\n";
    fs::create_directories(m_file.parent_path());
    const fs::path temporary = m_file.string() + ".tmp";
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        if (!f) throw TSampleError("cannot write " + temporary.string());
    }
    fs::rename(temporary, m_file);
}

}  // namespace dx::sample
