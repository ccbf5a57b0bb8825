/*
 * Reads an LHP 160 plan file whole into memory and walks it line by line, keeping the matching
 * description record in step. Open loads both files, resets the position and calls Next, which
 * finds a line's bounds, checks it and then moves the cursor. D, N, Line and SPopis cut their
 * answers from the loaded bytes at offsets Next has set, so they hold nothing of their own and
 * follow each move. The helpers at the top supply field offsets, CP1250 decoding, digit parsing
 * and file reading that refuses links.
 */
#include "forest/storage/lhp160/univstarelhp.h"

#include "core/model/registry.h"
#include "forest/storage/lhp160/layout160.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// Turns the layout's 1-based field numbers into a 0-based array of byte offsets, so field n is
// found at index n - 1. D7, columns 14 to 16, has offset 13 at index 6.
constexpr std::array<int, TUnivStareLHP::kFields> Starts()
{
    std::array<int, TUnivStareLHP::kFields> s {};
    for (int i = 0; i < TUnivStareLHP::kFields; ++i) s[size_t(i)] = dx::lhp160::FieldStart(i + 1);
    return s;
}
constexpr std::array<int, TUnivStareLHP::kFields> kStarts = Starts();
constexpr const auto& kWidths = dx::lhp160::kFieldWidths;
// The header states its own field count and record width; this stops the build if they drift from
// the layout table that the offsets come from.
static_assert(TUnivStareLHP::kFields == dx::lhp160::kFieldCount
    && TUnivStareLHP::kRecordWidth == dx::lhp160::kRecordWidth);

// Each byte becomes exactly one QChar, so column positions in the bytes and in the text agree.
QString Decode(const char* bytes, int length)
{
    static const dx::encoding::SingleByteTable* table = dx::encoding::singleByteTable("CP1250");
    QString s(length, Qt::Uninitialized);
    QChar* out = s.data();
    for (int i = 0; i < length; ++i) out[i] = QChar(table->toUnicode[quint8(bytes[i])]);
    return s;
}

// Characters that are not digits are skipped, not treated as an end: "1.5" gives 15 and "-12"
// gives 12. The limit is tested after each digit, so the 64-bit sum cannot overflow; a value above
// 2147483647 gives 0.
int Digits(const char* bytes, int length)
{
    qint64 v = 0;
    bool any = false;
    for (int i = 0; i < length; ++i)
        if (bytes[i] >= '0' && bytes[i] <= '9') {
            v = v * 10 + (bytes[i] - '0');
            any = true;
            if (v > 0x7fffffff) return 0;
        }
    return any ? int(v) : 0;
}

QString U(const char* s) { return QString::fromUtf8(s); }

// A file of the unit named by a symbolic link is not read through it.
bool IsLink(const QString& path) { return dx::paths::isLink(dx::paths::resolve(path)); }
QString LinkRefused(const QString& path)
{
    return QString::fromUtf8("Soubor \"%1\" je odkaz jinam; data se přes odkaz nečtou.").arg(path);
}

// On a read error the target may already hold part of the file, so callers clear it when this
// returns false.
bool ReadWhole(const QString& path, QByteArray& into)
{
    QFile f(dx::paths::resolve(path));
    if (IsLink(path) || !f.open(QIODevice::ReadOnly)) return false;
    into = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Nothing but blanks, line ends and end-of-file marks from there on.
bool OnlyBlanksFrom(const QByteArray& data, qsizetype from)
{
    for (qsizetype i = from; i < data.size(); ++i) {
        const char c = data[i];
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\x1a') return false;
    }
    return true;
}

template <size_t... I> void DescribeFields(TClassBuilder<TUnivStareLHP>& b, std::index_sequence<I...>)
{
    // Writing a field has no effect: the file is read only.
    (b.prop(
          QStringLiteral("D") + QString::number(int(I) + 1),
          [](TUnivStareLHP* c) { return c->D(int(I) + 1); },
          [](TUnivStareLHP*, const QString&) {
          }).never(),
        ...);
}

}  // namespace

KAVRA_IMPLEMENT(TUnivStareLHP, "LHP160")

void TUnivStareLHP::DescribeClass(TClassBuilder<TUnivStareLHP>& b)
{
    // Setting the path reads nothing; the loaded lines stay as they are until the next Open.
    b.prop(
        "Soubor_LHP", [](TUnivStareLHP* c) { return c->Soubor_LHP; },
        [](TUnivStareLHP* c, const QString& v) { c->Soubor_LHP = v; });
    b.readOnly("PopisFileExistuje", &TUnivStareLHP::PopisFileExistuje).never();
    b.readOnly("Eof1", &TUnivStareLHP::Eof1).never();
    DescribeFields(b, std::make_index_sequence<kFields>());
}

void RegisterLhp160Classes()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TUnivStareLHP>();
}

// For "/d.x/1234.05V" the folder is "/d.x/", the name splits into "1234" and "05", and the result
// is "/d.x/123405.tlh". Without a separator both searches give -1, so the name starts at 0.
QString TUnivStareLHP::PopisFileName(const QString& planPath)
{
    // Only the plan file's own name counts: a folder may have dots in its
    // name too (~/.local/..., LHP.2020/).
    const qsizetype nameStart
        = std::max(planPath.lastIndexOf(QLatin1Char('/')), planPath.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString folder = planPath.left(nameStart);
    const QString name = planPath.mid(nameStart);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) return folder + name + QStringLiteral(".tlh");
    return folder + name.left(dot) + name.mid(dot + 1, 2) + QStringLiteral(".tlh");
}

// The outputs are written only after both parts have passed, so a refused name leaves the caller's
// values alone. The ending is accepted as "V" or "v".
bool TUnivStareLHP::ParseLHP160FileName(const QString& fileName, int& unitCode, int& district)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QString before = fileName.left(dot);
    QString after = fileName.mid(dot + 1);
    if (!after.endsWith(QLatin1Char('V'), Qt::CaseInsensitive)) return false;
    after.chop(1);
    // Digits are checked by hand because toInt would also take a sign or surrounding blanks. At
    // most nine digits are allowed, so the largest value, 999999999, fits an int.
    auto strict = [](const QString& t, int& v) {
        if (t.isEmpty() || t.size() > 9) return false;
        for (QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = t.toInt();
        return true;
    };
    int u = 0, d = 0;
    if (!strict(before, u) || !strict(after, d)) return false;
    unitCode = u;
    district = d;
    return true;
}

// Silence drops just the message; the state that callers can query, such as Damaged, is set all
// the same.
void TUnivStareLHP::Tell(const QString& text, dx::ui::MessageKind kind) const
{
    if (!m_silent) dx::ui::ui().message(text, kind);
}

void TUnivStareLHP::Load()
{
    m_data.clear();
    if (IsLink(Soubor_LHP)) {
        // Its lines are left out: an error, as lines that are no records are.
        Tell(LinkRefused(Soubor_LHP), dx::ui::MessageKind::Error);
        return;
    }
    if (!ReadWhole(Soubor_LHP, m_data)) {
        m_data.clear();
        Tell(U("Nemohu otevřít soubor LHP160 \"%1\"").arg(Soubor_LHP));
    }
}

void TUnivStareLHP::LoadPopis()
{
    m_popis.clear();
    m_popisExists = false;
    m_popisToldMissing = false;
    const QString path = PopisFileName(Soubor_LHP);
    if (IsLink(path)) {
        Tell(LinkRefused(path) + U(" Popisy porostů z něj nebudou načteny."));
        return;
    }
    // The description file is optional, so its absence is not told.
    if (!QFileInfo(dx::paths::resolve(path)).isFile()) return;
    if (!ReadWhole(path, m_popis)) {
        m_popis.clear();
        Tell(U("Nemohu otevřít textový soubor \"%1\"").arg(path));
        return;
    }
    // A file of 900 bytes leaves a remainder of 99 and is refused, since record offsets are
    // multiples of 801. An empty file passes, and Next then reports the missing record at the
    // first line.
    if (m_popis.size() % kPopisRecord != 0) {
        Tell(U("Soubor popisů \"%1\" je poškozený: jeho délka %2 B není násobkem %3 B; popisy porostů "
               "z něj nebudou načteny.")
                 .arg(path)
                 .arg(m_popis.size())
                 .arg(kPopisRecord));
        m_popis.clear();
        return;
    }
    m_popisExists = true;
}

// The resets must come before Next, which continues from m_next and compares with m_popisKey. The
// line number 0 makes the field readers return empty values if no first line is found.
void TUnivStareLHP::Open()
{
    LoadPopis();
    Load();
    m_next = 0;
    m_lineNumber = 0;
    m_lineLength = 0;
    m_damaged = false;
    m_popisKey = -1;
    m_popisNext = 0;
    m_popisCurrent = -1;
    Next();
}

// Both files are read again from disk, so load messages are repeated and marks taken earlier may
// no longer fit the data.
void TUnivStareLHP::First() { Open(); }

TUnivStareLHP::TMark TUnivStareLHP::Mark() const
{
    // The values are matched to TMark by position. Neighbours share types, so a changed order
    // would still compile; keep it in line with the struct.
    return {m_next, m_lineStart, m_popisNext, m_popisCurrent, m_popisKey, m_lineLength, m_lineNumber, m_eof,
        m_damaged};
}

// Restores offsets into the loaded bytes, so a mark is valid only until the next Open.
// m_popisToldMissing is not part of it, which keeps a repeated walk from telling of missing
// descriptions twice.
void TUnivStareLHP::BackTo(const TMark& mark)
{
    m_next = mark.next;
    m_lineStart = mark.lineStart;
    m_popisNext = mark.popisNext;
    m_popisCurrent = mark.popisCurrent;
    m_popisKey = mark.popisKey;
    m_lineLength = mark.lineLength;
    m_lineNumber = mark.lineNumber;
    m_eof = mark.eof;
    m_damaged = mark.damaged;
}

QString TUnivStareLHP::NotARecord(const char* line, int length) const
{
    for (int i = 0; i < length; ++i) {
        const quint8 c = quint8(line[i]);
        if (c < 0x20 && c != '\t')
            return U("řádek obsahuje řídicí znak (kód %1) na pozici %2, není to věta LHP 160")
                .arg(c)
                .arg(i + 1);
    }
    // A line may end before or inside D7, so the width is clipped to the bytes present: a
    // 6-character line gives 6 - 13, raised to 0, and is refused for having no digit.
    const int at = kStarts[6];
    const int width = std::max(0, std::min(kWidths[6], length - at));
    bool digit = false;
    for (int i = 0; i < width; ++i) digit = digit || (line[at + i] >= '0' && line[at + i] <= '9');
    if (!digit) return U("číslo oddělení (sloupce 14 až 16) nemá žádnou číslici");
    return {};
}

void TUnivStareLHP::Next()
{
    // After damage m_next still points at the bad line; this test keeps further calls from reading
    // and reporting it again.
    if (m_damaged || m_next >= m_data.size()) {
        m_eof = true;
        return;
    }
    const char* data = m_data.constData();
    qsizetype end = m_data.indexOf('\n', m_next);
    const qsizetype after = end < 0 ? m_data.size() : end + 1;
    if (end < 0) end = m_data.size();
    qsizetype stop = end;
    // The comparison with m_next keeps an empty line from looking at the byte before its own
    // start.
    if (stop > m_next && data[stop - 1] == '\r') --stop;
    const int length = int(std::min<qsizetype>(stop - m_next, kRecordWidth));
    // Tested before the record check, which would report trailing blank lines as damage. A blank
    // line with a record after it does not pass here and ends the read as damaged.
    if (OnlyBlanksFrom(m_data, m_next)) {
        // Blank lines (and an end-of-file mark) after the last record.
        m_next = m_data.size();
        m_eof = true;
        return;
    }
    const QString why = NotARecord(data + m_next, length);
    if (!why.isEmpty()) {
        m_damaged = true;
        m_eof = true;
        // The plan lines from here on are left out: an error, as a
        // compartment left out of a walk is.
        Tell(U("Soubor LHP160 \"%1\", řádek %2: %3; čtení souboru zde končí.")
                 .arg(Soubor_LHP)
                 .arg(m_lineNumber + 1)
                 .arg(why),
            dx::ui::MessageKind::Error);
        return;
    }
    // The cursor moves only once the line is accepted, so at the end or at damage the last good
    // line stays readable. These fields must also be set before N(7) is used below.
    m_eof = false;
    m_lineStart = m_next;
    m_lineLength = length;
    m_next = after;
    ++m_lineNumber;

    if (!m_popisExists) return;
    // Each run of lines of one compartment and sub-compartment takes the
    // next description record.
    const int letter = m_lineLength > kStarts[7] ? quint8(data[m_lineStart + kStarts[7]]) : ' ';
    // Compartment 1 with "a" gives 197, with "b" 198. Only the previous key is compared, so a pair
    // that returns after another run takes a new record.
    const qint64 key = 100 * qint64(N(7)) + letter;
    if (key == m_popisKey) return;
    m_popisKey = key;
    // With 1602 bytes there are two records; a third run needs 3 * 801 = 2403 and finds none. The
    // key is already stored, so the rest of that run does not try again, and m_popisCurrent keeps
    // the earlier record.
    if ((m_popisNext + 1) * kPopisRecord > m_popis.size()) {
        if (!m_popisToldMissing) Tell(U("Nešel načíst popis file \"%1\"").arg(PopisFileName(Soubor_LHP)));
        m_popisToldMissing = true;
        return;
    }
    m_popisCurrent = m_popisNext++;
}

// A 15-character line leaves two characters for D7, as 15 - 13 = 2, and a negative width for D8,
// which reads empty.
QString TUnivStareLHP::D(int n) const
{
    if (n < 1 || n > kFields || m_lineNumber == 0) return {};
    const int at = kStarts[size_t(n - 1)];
    const int width = std::min(kWidths[size_t(n - 1)], m_lineLength - at);
    if (width <= 0) return {};
    return Decode(m_data.constData() + m_lineStart + at, width);
}

int TUnivStareLHP::N(int n) const
{
    if (n < 1 || n > kFields || m_lineNumber == 0) return 0;
    const int at = kStarts[size_t(n - 1)];
    const int width = std::min(kWidths[size_t(n - 1)], m_lineLength - at);
    if (width <= 0) return 0;
    return Digits(m_data.constData() + m_lineStart + at, width);
}

QString TUnivStareLHP::Line() const
{
    if (m_lineNumber == 0) return {};
    return Decode(m_data.constData() + m_lineStart, m_lineLength);
}

QString TUnivStareLHP::SPopis(int n) const
{
    if (n < 1 || n > kPopisLines || m_popisCurrent < 0) return {};
    const char* at = m_popis.constData() + m_popisCurrent * kPopisRecord + (n - 1) * kPopisLineBytes;
    const int length = std::min<int>(quint8(at[0]), kPopisLineBytes - 1);
    return Decode(at + 1, length);
}
