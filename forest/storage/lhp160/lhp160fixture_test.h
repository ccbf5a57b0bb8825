#pragma once
// Plan lines and files of the LHP 160 format for the tests: a line built
// field by field, files written into a temporary folder, the messages the
// user was shown.
#include "forest/records/records.h"
#include "forest/storage/lhp160/layout160.h"
#include "forest/storage/lhp160/univstarelhp.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>

// A 160-character line: fields given by number, texts left-aligned as given
// (numbers are given as their text, already aligned where it matters).
inline std::string Lhp160Line(const std::map<int, std::string>& fields)
{
    std::string line(160, ' ');
    int at = 0;
    for (int f = 1; f <= 65; ++f) {
        auto it = fields.find(f);
        if (it != fields.end())
            for (size_t i = 0; i < it->second.size() && int(i) < dx::lhp160::kFieldWidths[size_t(f - 1)]; ++i)
                line[size_t(at) + i] = it->second[i];
        at += dx::lhp160::kFieldWidths[size_t(f - 1)];
    }
    return line;
}

// A species line of unit 601000: compartment, sub-compartment, owner field
// D10, stand-group mark, area D17, age, species, stock D32; more fields
// through extra.
inline std::string SpeciesLine(const char* odd, const char* dil, const char* d10, const char* psk,
    const char* area, const char* age, const char* species, const char* stock,
    std::map<int, std::string> extra = {})
{
    std::map<int, std::string> f {{1, "VZOR "}, {2, "6"}, {3, "01"}, {4, "00"}, {5, "0"}, {6, " 1"}, {7, odd},
        {8, dil}, {9, "10"}, {10, d10}, {16, psk}, {17, area}, {18, age}, {23, species}, {24, "100"},
        {31, "  0"}, {32, stock}, {64, " 2"}};
    for (auto& [k, v] : extra) f[k] = v;
    return Lhp160Line(f);
}

class TLhp160Files {
public:
    TLhp160Files() { RegisterLhp160Classes(); }
    QString Folder() const { return m_dir.path(); }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // Writes the lines, each ended by CR LF.
    QString Write(const QString& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        return WriteRaw(name, text);
    }
    QString WriteRaw(const QString& name, const std::string& bytes)
    {
        QFile f(Path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qint64(bytes.size()));
        return Path(name);
    }
    // Description records: each a list of (line number, text).
    QString WritePopis(const QString& name, const std::vector<std::map<int, std::string>>& records)
    {
        std::string bytes;
        for (const auto& r : records) {
            std::string rec(801, '\0');
            for (const auto& [n, t] : r) {
                rec[size_t((n - 1) * 89)] = char(t.size());
                rec.replace(size_t((n - 1) * 89 + 1), t.size(), t);
            }
            bytes += rec;
        }
        return WriteRaw(name, bytes);
    }
    // The texts of the messages shown so far.
    QStringList Messages() const
    {
        QStringList out;
        for (const auto& i : ui.interactions(dx::ui::Interaction::Kind::Message)) out.append(i.text);
        return out;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};

private:
    QTemporaryDir m_dir;
};
