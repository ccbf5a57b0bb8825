// The read half of the source conformance suite over the LHP 160 copy of
// the sample unit (read only), checked against the plan lines parsed here:
// fixed fields of 160 characters, one line per species of a storey.
#include "forest/unit/sourceconformance_read_test.h"

#include "forest/storage/lhp160/speciesnumbers.h"

#include <QFile>

#include <map>

namespace {

using conformance::MarksKey;
using conformance::TSampled;
using conformance::TStoredRow;

// A plan line: the fields the test reads, by their place in the line.
struct TLine {
    QString file;
    int number;  // 1-based
    QByteArray text;
    QString Field(int start, int width) const { return QString::fromLatin1(text.mid(start, width)); }
    int Int(int start, int width) const { return Field(start, width).trimmed().toInt(); }
    QString Odd() const { return Field(13, 3).trimmed(); }
    QString Dil() const { return Field(16, 1).trimmed(); }
    QString Owner() const { return Field(19, 3) + QLatin1Char('/') + Field(77, 3); }
    QString Category() const { return Field(17, 2).trimmed(); }
    QString Psk() const { return Field(33, 3).trimmed(); }
    int Area() const { return Int(36, 4); }  // hundredths of a hectare
    int Age() const { return Int(40, 3); }
    QString Species() const { return Field(56, 3).trimmed(); }
    int Share() const { return Int(59, 3); }
    int Height() const { return Int(66, 2); }
    int DamageKind(int i) const { return Int(85 + 4 * i, 2); }
    int DamageDegree(int i) const { return Int(87 + 4 * i, 2); }
    int Planted(int i) const { return Int(125 + 7 * i, 2); }
};

// The plan lines of the unit's district files (<unit>.<district>V), in the
// order of the districts.
std::vector<TLine> Lines(const QString& folder)
{
    std::vector<TLine> out;
    const QStringList files = QDir(folder).entryList(
        {QStringLiteral(DX_SAMPLE_UNIT ".??V")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        int n = 0;
        for (QByteArray line : f.readAll().split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            ++n;
            if (line.trimmed().isEmpty()) continue;
            out.push_back({name, n, line});
        }
    }
    return out;
}

// The records the lines make: a stand for each owner of a sub-compartment
// (marked a, b ... as the owners first appear) with its category as an
// overlap, a stand group and its one
// storey for each mark, a species for each line of a storey with an age,
// damage for each kind given, afforestation for each species number given.
std::vector<TStoredRow> Records(const std::vector<TLine>& lines, TPlanLevel level)
{
    std::vector<TStoredRow> out;
    std::set<QString> seen;
    std::map<QString, QStringList> owners;  // sub-compartment -> owners in order
    const auto once = [&](const QString& key) { return seen.insert(key).second; };
    for (const TLine& l : lines) {
        QStringList& own = owners[l.Odd() + QLatin1Char('/') + l.Dil()];
        if (!own.contains(l.Owner())) own << l.Owner();
        const QString stand = QString(QChar(char16_t(u'a' + own.indexOf(l.Owner()))));
        const QStringList group = {l.Odd(), l.Dil(), stand, l.Psk()};
        switch (level) {
        case TPlanLevel::Oddeleni:
            if (once(l.Odd()))
                out.push_back({MarksKey(level, {l.Odd()}), {{QStringLiteral("ODD"), l.Odd()}}});
            break;
        case TPlanLevel::Dilec:
            if (once(l.Odd() + l.Dil())) out.push_back({MarksKey(level, {l.Odd(), l.Dil()}), {}});
            break;
        case TPlanLevel::Porost:
            if (once(group.mid(0, 3).join(QLatin1Char('/'))))
                out.push_back({MarksKey(level, group.mid(0, 3)), {}});
            break;
        case TPlanLevel::Prekryv:
            if (once(group.mid(0, 3).join(QLatin1Char('/')) + QLatin1Char('/') + l.Category()))
                out.push_back({MarksKey(level, group.mid(0, 3) + QStringList {l.Category()}), {}});
            break;
        case TPlanLevel::Skupina:
            if (once(group.join(QLatin1Char('/'))))
                out.push_back({MarksKey(level, group),
                    {{QStringLiteral("D17"), QString::number(l.Area() / 100.0, 'f', 2)}}});
            break;
        case TPlanLevel::Etaz:
            if (once(group.join(QLatin1Char('/'))))
                out.push_back({MarksKey(level, group + QStringList {l.Psk()}),
                    {{QStringLiteral("D18"), QString::number(l.Age())}}});
            break;
        case TPlanLevel::Drevina:
            if (l.Age() > 0)
                out.push_back({MarksKey(level, group + QStringList {l.Psk(), l.Species()}),
                    {{QStringLiteral("D24"), QString::number(l.Share())},
                        {QStringLiteral("D26"), QString::number(l.Height())}}});
            break;
        case TPlanLevel::Poskozeni:
            for (int i = 0; i < 2 && l.Age() > 0; ++i)
                if (l.DamageKind(i) > 0)
                    out.push_back(
                        {MarksKey(level,
                             group + QStringList {l.Psk(), l.Species(), QString::number(l.DamageKind(i))}),
                            {{QStringLiteral("D34"), QString::number(l.DamageDegree(i))}}});
            break;
        case TPlanLevel::Zalesneni:
            for (int i = 0; i < 3; ++i)
                if (l.Planted(i) > 0)
                    out.push_back(
                        {MarksKey(level,
                             group
                                 + QStringList {l.Psk(),
                                     QString::fromLatin1(dx::lhp160::SpeciesCodeOfNumber(l.Planted(i)))}),
                            {}});
            break;
        default:
            break;
        }
    }
    return out;
}

struct Lhp160Kind {
    static constexpr TTypDatLHP kKind = LHP160;
    // The unit's files with the unit code list under root/CISELNIK.
    static QString Copy(const std::function<QString(const QString&)>& path)
    {
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC160/" DX_SAMPLE_UNIT), path(QStringLiteral("root/L")));
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC160/CISELNIK"), path(QStringLiteral("root/CISELNIK")));
        return path(QStringLiteral("root/L/data"));
    }
    static std::vector<TStoredRow> Stored(const QString& folder, TPlanLevel level)
    {
        return Records(Lines(folder), level);
    }
    static QString KeyOf(TLesniPrvek& r) { return conformance::DesignationKey(r); }
    static inline const std::vector<TSampled> kSampled = {{TPlanLevel::Skupina, "D17", "PSK_P"},
        {TPlanLevel::Etaz, "D18", "VEK"}, {TPlanLevel::Drevina, "D24", "ZAST"},
        {TPlanLevel::Drevina, "D26", "VYSKA"}, {TPlanLevel::Poskozeni, "D34", "POSKOZ_ST"}};

    // The first species line twice; the key of its record.
    static QString RepeatSpeciesRow(const QString& folder)
    {
        const std::vector<TLine> lines = Lines(folder);
        size_t first = 0;
        while (first < lines.size() && lines[first].Age() <= 0) ++first;
        if (first == lines.size()) return {};
        const TLine& l = lines[first];
        QFile f(QDir(folder).filePath(l.file));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QList<QByteArray> text = f.readAll().split('\n');
        f.close();
        text.insert(l.number, l.text + "\r");
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        f.write(text.join('\n'));
        f.close();
        std::vector<TLine> one = {l};
        const std::vector<TStoredRow> records = Records(one, TPlanLevel::Drevina);
        return records.empty() ? QString() : records.front().key;
    }
    // The share of the first species line made letters.
    static QString DamageValue(const QString& folder)
    {
        const std::vector<TLine> lines = Lines(folder);
        size_t first = 0;
        while (first < lines.size() && lines[first].Age() <= 0) ++first;
        if (first == lines.size()) return {};
        QFile f(QDir(folder).filePath(lines[first].file));
        if (!f.open(QIODevice::ReadWrite)) return {};
        QList<QByteArray> text = f.readAll().split('\n');
        text[lines[first].number - 1].replace(59, 3, " xy");
        f.resize(0);
        f.seek(0);
        f.write(text.join('\n'));
        return QStringLiteral("ZAST");
    }
};

}  // namespace

namespace conformance {
using Lhp160Kinds = ::testing::Types<Lhp160Kind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Lhp160, SourceReadConformance, Lhp160Kinds);
}  // namespace conformance
