/*
 * Decodes a parameter file into a list of lines and hands them out one by one, each classified as
 * a section, a parameter or neither. Both constructors pass their bytes to Open, which does all
 * the splitting up front, so later reading only moves m_next through m_lines. DejRadek leaves the
 * value or section name in Hodnota, and the conversion functions work on that shared field.
 * Comments and empty lines do not reset it, so convert a value before reading on. CisloRadku goes
 * on counting past the last line while m_next stops there, and VratRadek relies on that
 * difference.
 */
#include "gis/engine/paramfile.h"

#include "core/text/linereader.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QStringDecoder>

namespace {

constexpr int kMaxValueLength = 250;
constexpr int kLastEqualsPosition = 253;  // counted from 1

// NUL is listed because QString::trimmed would leave it in place.
bool IsTrimmed(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0); }

QString TrimLine(const QString& line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && IsTrimmed(line[from])) ++from;
    while (to > from && IsTrimmed(line[to - 1])) --to;
    return line.mid(from, to - from);
}

// The value with a comma between two digits read as the decimal point, when
// the value has no point of its own.
QString WithDecimalPoint(const QString& value)
{
    // "1,234.5" stays as it is, so the number read from it ends at the comma and is 1.
    if (value.contains(QLatin1Char('.'))) return value;
    QString v = value;
    // The bounds guarantee a neighbour on both sides. Only the first match changes: "1,2,3"
    // becomes "1.2,3".
    for (qsizetype i = 1; i + 1 < v.size(); ++i) {
        if (v[i] == QLatin1Char(',') && v[i - 1].isDigit() && v[i + 1].isDigit()) {
            v[i] = QLatin1Char('.');
            break;
        }
    }
    return v;
}

}  // namespace

TCteniParametru::TCteniParametru(const QString& JmSouboru, bool& OKej)
{
    OKej = false;
    if (JmSouboru.isEmpty()) return;
    // Set after the test for an empty name, which therefore leaves the flag true; a missing file
    // leaves it false.
    ChybaParametru = false;
    const QString path = dx::paths::resolve(JmSouboru);
    QFile file(path);
    if (dx::paths::isLink(path) || !file.open(QIODevice::ReadOnly)) return;
    Open(file.readAll(), OKej);
}

TCteniParametru::TCteniParametru(const QByteArray& bytes, bool& OKej)
{
    ChybaParametru = false;
    Open(bytes, OKej);
}

QString TCteniParametru::DecodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such text
    // falls back to code page 1250.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return dx::encoding::fromCodePage(bytes, "CP1250");
}

void TCteniParametru::Open(const QByteArray& bytes, bool& OKej)
{
    OKej = !bytes.isEmpty();
    SouborOK = OKej;
    // m_lines stays empty here, so Konec is true at once.
    if (!OKej) return;
    const QString text = DecodeText(bytes);
    m_lines = text.split(QLatin1Char('\n'));
    for (QString& line : m_lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A last line break ends the last line; it starts none.
    if (m_lines.size() > 1 && m_lines.back().isEmpty()) m_lines.removeLast();
}

void TCteniParametru::DejRadek(bool& JeToParametr, bool& JeToInfo, bool& PosledniRadek,
    QString& NazevParametru, QString& HodnotaParametru)
{
    ++CisloRadku;
    JeToParametr = false;
    JeToInfo = false;
    NazevParametru.clear();
    HodnotaParametru.clear();
    const QString line = m_next < m_lines.size() ? TrimLine(m_lines[m_next]) : QString();
    if (m_next < m_lines.size()) ++m_next;
    PosledniRadek = m_next >= m_lines.size();
    // Hodnota still holds the value of an earlier line after this return.
    if (line.isEmpty() || line[0] == QLatin1Char(';')) return;
    if (line[0] == QLatin1Char('[')) {
        JeToInfo = true;
        qsizetype close = line.indexOf(QLatin1Char(']'), 1);
        QString name = line.mid(1, close < 0 ? -1 : close - 1);
        // In "[A[1]B]" the first "]" is at 4 and the name so far is "A[1"; the next one is at 6,
        // so "]" and "B" are added. Without a second "]" the rest of the line is taken.
        if (close >= 0 && name.contains(QLatin1Char('['))) {
            const qsizetype second = line.indexOf(QLatin1Char(']'), close + 1);
            name += QLatin1Char(']') + line.mid(close + 1, second < 0 ? -1 : second - close - 1);
        }
        HodnotaParametru = name.trimmed().toUpper();
        Hodnota = HodnotaParametru;
        return;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        NazevParametru = line.trimmed().toUpper();
        JeToParametr = true;
        // Cleared so that a conversion does not see the value of the line before.
        Hodnota.clear();
        return;
    }
    NazevParametru = line.left(eq).trimmed().toUpper();
    // eq counts from 0, hence the + 1: an "=" at index 252 still passes. Hodnota is left alone
    // here.
    if (eq + 1 > kLastEqualsPosition) return;
    // The cut comes before the trimming, so blanks after the "=" use up part of the 250
    // characters.
    HodnotaParametru = line.mid(eq + 1, kMaxValueLength).trimmed();
    JeToParametr = true;
    Hodnota = HodnotaParametru;
}

TCteniParametru::Radek TCteniParametru::DejRadek()
{
    Radek r;
    DejRadek(r.JeToParametr, r.JeToInfo, r.PosledniRadek, r.NazevParametru, r.HodnotaParametru);
    return r;
}

// With four lines and one read past the end, CisloRadku is 5 and m_next 4; only the count goes
// back, to 4.
void TCteniParametru::VratRadek()
{
    if (CisloRadku == 0) return;
    // Past the last line no line was taken: the step back undoes only the
    // count.
    if (CisloRadku <= m_lines.size()) --m_next;
    --CisloRadku;
}

bool TCteniParametru::DejBooleanParametr() const
{
    if (Hodnota.isEmpty()) return false;
    switch (Hodnota[0].toUpper().unicode()) {
    case u'1':
    case u'A':
    case u'J':
    case u'T':
    case u'Y':
        return true;
    default:
        return false;
    }
}

double TCteniParametru::DejRealParametr()
{
    // The point replaces the comma in a copy; Hodnota keeps its text.
    TCtiRadekClass reader(WithDecimalPoint(Hodnota));
    const double v = reader.DejReal();
    ChybaParametru = reader.DosloKChybe();
    return ChybaParametru ? 0 : v;
}

double TCteniParametru::DejExtendedParametr()
{
    TCtiRadekClass reader(WithDecimalPoint(Hodnota));
    const double v = reader.DejExtended();
    ChybaParametru = reader.DosloKChybe();
    return ChybaParametru ? 0 : v;
}

int TCteniParametru::DejLongIntParametr()
{
    TCtiRadekClass reader(Hodnota);
    const int v = reader.DejLongInt();
    ChybaParametru = reader.DosloKChybe();
    return ChybaParametru ? 0 : v;
}

int TCteniParametru::DejIntParametr() const
{
    TCtiRadekClass reader(Hodnota);
    const int v = reader.DejInteger();
    // A failure and a value of 0 look the same to the caller.
    return reader.DosloKChybe() ? 0 : v;
}

bool TCteniParametru::DejBoolParametr() const
{
    TCtiRadekClass reader(Hodnota);
    return reader.DejBoolean();
}
