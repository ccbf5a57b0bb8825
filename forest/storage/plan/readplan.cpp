#include "forest/storage/plan/readplan.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kCount = size_t(TPlanLevel::Count);

// The column tables read at a level.
std::vector<TPlanTable> TablesOf(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Header:
        return {TPlanTable::Header, TPlanTable::HeaderPlots};
    case TPlanLevel::Oddeleni:
        return {TPlanTable::Oddeleni};
    case TPlanLevel::Dilec:
        return {TPlanTable::Dilec};
    case TPlanLevel::Porost:
        return {TPlanTable::Porost};
    case TPlanLevel::Prekryv:
        return {TPlanTable::Prekryv};
    case TPlanLevel::ZvlSt:
        return {TPlanTable::ZvlSt};
    case TPlanLevel::Bezlesi:
        return {TPlanTable::Bezlesi, TPlanTable::ArealBZL};
    case TPlanLevel::JinyPozemek:
        return {TPlanTable::JinyPozemek, TPlanTable::ArealJP};
    case TPlanLevel::Ostatni:
        return {TPlanTable::Ostatni, TPlanTable::ArealOST};
    case TPlanLevel::Skupina:
        return {TPlanTable::Skupina, TPlanTable::ArealPS};
    case TPlanLevel::Etaz:
        return {TPlanTable::Etaz};
    case TPlanLevel::Zalesneni:
        return {TPlanTable::Zalesneni};
    case TPlanLevel::Drevina:
        return {TPlanTable::Drevina};
    case TPlanLevel::Poskozeni:
        return {TPlanTable::Poskozeni};
    case TPlanLevel::Count:
        break;
    }
    return {};
}

// What the builder works with besides the keys, always read with the level.
const char* const* AlwaysRead(TPlanLevel level)
{
    // The owner of a stand feeds its land records' owner transfer; the
    // stand's special status makes its first status record.
    static const char* const kStand[] = {"MAJ_KOD", "MAJ_DRUH", "ZVL_STATUS", nullptr};
    // The order of species and the place of a snag row.
    static const char* const kSpecies[] = {"ZAST", "PROC_SOUS", nullptr};
    // The order of afforestation.
    static const char* const kAfforestation[] = {"ZAL_DR_P", nullptr};
    static const char* const kNone[] = {nullptr};
    switch (level) {
    case TPlanLevel::Porost:
        return kStand;
    case TPlanLevel::Drevina:
        return kSpecies;
    case TPlanLevel::Zalesneni:
        return kAfforestation;
    default:
        return kNone;
    }
}

// Properties written from their read routine whose read routine gives, in
// a record as read, the value their own stored column was read into.
bool ReadsAsStored(const QByteArray& upper)
{
    // The area of a stand group: the stored area unless the record is told
    // to use its measured area instead, which no stored column says.
    return upper == "PSK_P";
}

bool Same(const char* a, const QByteArray& upper)
{
    if (!a) return false;
    const size_t n = std::strlen(a);
    if (n != size_t(upper.size())) return false;
    for (size_t i = 0; i < n; ++i)
        if (QChar::toUpper(uint(uchar(a[i]))) != uint(uchar(upper[qsizetype(i)]))) return false;
    return true;
}

// Whether the entry feeds the property of that name (one of its property's
// alternatives, "A|B"), or, byColumn, is the stored column of that name.
bool Names(const TPlanColumn& c, const QByteArray& upper, bool byColumn = false)
{
    if (byColumn && Same(c.column, upper)) return true;
    if (!c.property) return false;
    const char* p = c.property;
    while (*p) {
        const char* end = std::strchr(p, '|');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == size_t(upper.size()) && Same(QByteArray(p, qsizetype(n)).constData(), upper)) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

}  // namespace

TPlanReadPlan TPlanReadPlan::Nothing()
{
    TPlanReadPlan plan;
    plan.m_everything = false;
    plan.m_levels[size_t(TPlanLevel::Oddeleni)] = true;
    return plan;
}

void TPlanReadPlan::Forget() const
{
    for (auto& c : m_cache) c.clear();
}

TPlanReadPlan& TPlanReadPlan::Level(TPlanLevel level)
{
    if (level == TPlanLevel::Count) return *this;
    for (TPlanLevel l = level; l != TPlanLevel::Count; l = PlanLevel(l).parent) m_levels[size_t(l)] = true;
    Forget();
    return *this;
}

TPlanReadPlan& TPlanReadPlan::WholeLevel(TPlanLevel level)
{
    if (level == TPlanLevel::Count) return *this;
    Level(level);
    m_whole[size_t(level)] = true;
    return *this;
}

TPlanReadPlan& TPlanReadPlan::Column(TPlanLevel level, const QString& name)
{
    if (level == TPlanLevel::Count) return *this;
    Level(level);
    const QByteArray upper = name.trimmed().toUpper().toLatin1();
    // The property is the value read when an entry of each writable format
    // reads it as stored: not one the record works out from other columns
    // (written from its read routine) nor one that is only written.
    bool lite = false, p98 = false, computed = false;
    for (TPlanTable t : TablesOf(level)) {
        const TPlanTableInfo& info = PlanColumns(t);
        for (int i = 0; i < info.count; ++i) {
            const TPlanColumn& c = info.cols[i];
            if (!c.column || c.flags & kPlanNoRead || !Names(c, upper)) continue;
            computed = computed || (c.flags & kPlanR);
            lite = lite || PlanFormatHas(c, TPlanFormat::Lite);
            p98 = p98 || PlanFormatHas(c, TPlanFormat::P98);
        }
    }
    if (lite && p98 && (!computed || ReadsAsStored(upper))) return Stored(level, name);
    // What a computed column reads is not known here (another level's
    // records, the stand's categories, code lists): everything.
    *this = TPlanReadPlan();
    return *this;
}

TPlanReadPlan& TPlanReadPlan::Stored(TPlanLevel level, const QString& name)
{
    if (level == TPlanLevel::Count) return *this;
    Level(level);
    const QByteArray upper = name.trimmed().toUpper().toLatin1();
    std::vector<QByteArray>& names = m_names[size_t(level)];
    if (std::find(names.begin(), names.end(), upper) == names.end()) names.push_back(upper);
    Forget();
    return *this;
}

TPlanReadPlan& TPlanReadPlan::Colours()
{
    m_colours = true;
    return *this;
}

TPlanReadPlan& TPlanReadPlan::Add(const TPlanReadPlan& other)
{
    if (m_everything) return *this;
    if (other.m_everything) {
        *this = TPlanReadPlan();
        return *this;
    }
    m_colours = m_colours || other.m_colours;
    for (size_t l = 0; l < kCount; ++l) {
        m_levels[l] = m_levels[l] || other.m_levels[l];
        m_whole[l] = m_whole[l] || other.m_whole[l];
        for (const QByteArray& n : other.m_names[l])
            if (std::find(m_names[l].begin(), m_names[l].end(), n) == m_names[l].end())
                m_names[l].push_back(n);
    }
    Forget();
    return *this;
}

bool TPlanReadPlan::ReadsLevel(TPlanLevel level) const
{
    return m_everything || (level != TPlanLevel::Count && m_levels[size_t(level)]);
}

bool TPlanReadPlan::ReadsWholeLevel(TPlanLevel level) const
{
    return m_everything || (level != TPlanLevel::Count && m_whole[size_t(level)]);
}

bool TPlanReadPlan::ReadsEntry(TPlanLevel level, const TPlanColumn& c) const
{
    if (ReadsWholeLevel(level)) return true;
    if (!ReadsLevel(level)) return false;
    if (c.flags & kPlanKey) return true;
    for (const char* const* a = AlwaysRead(level); *a; ++a)
        if (Names(c, QByteArray(*a), true)) return true;
    for (const QByteArray& n : m_names[size_t(level)])
        if (Names(c, n)) return true;
    return false;
}

const std::vector<char>& TPlanReadPlan::Entries(TPlanLevel level, const TPlanColumn* cols, int count) const
{
    std::deque<TCache>& cache = m_cache[size_t(level)];
    for (const TCache& c : cache)
        if (c.cols == cols && int(c.reads.size()) == count) return c.reads;
    TCache made {cols, std::vector<char>(size_t(count))};
    for (int i = 0; i < count; ++i) made.reads[size_t(i)] = ReadsEntry(level, cols[i]) ? 1 : 0;
    cache.push_back(std::move(made));
    return cache.back().reads;
}

QString TPlanReadPlan::Describe() const
{
    if (m_everything) return QStringLiteral("everything");
    QStringList parts;
    for (size_t l = 0; l < kCount; ++l) {
        if (!m_levels[l]) continue;
        QString part = QString::fromLatin1(PlanLevel(TPlanLevel(l)).name);
        if (m_whole[l]) {
            part += QStringLiteral(": *");
        } else if (!m_names[l].empty()) {
            QStringList names;
            for (const QByteArray& n : m_names[l]) names << QString::fromLatin1(n);
            part += QStringLiteral(": ") + names.join(QStringLiteral(", "));
        }
        parts << part;
    }
    if (m_colours) parts << QStringLiteral("colours");
    return parts.join(QStringLiteral("; "));
}
