/*
 * Splits a decoded parameter file into lines and hands them out one at a time, classified as
 * section, parameter or neither. DejRadek also remembers the current value in m_hodnota, and the
 * conversion methods parse that value afresh on each call. They therefore refer to the last
 * section or parameter line read, so DejRadek has to come first.
 */
#include "gis/render/symbols/paramfile.h"

#include "core/text/linereader.h"
#include "gis/render/symbols/symboltext.h"

#include <QFile>

namespace {

// Lines are split at the line feed alone, so the carriage return of a CRLF file is trimmed here.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == QChar(0); }

QString TrimLine(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

}  // namespace

TCteniParametruSymbolu::TCteniParametruSymbolu(const QByteArray& bytes)
{
    m_ok = !bytes.isEmpty();
    if (!m_ok) return;
    m_chyba = false;
    m_lines = DecodeSymbolText(bytes).split(u'\n');
    // A final line feed leaves an empty piece after it; without its removal the last real line
    // would not be reported as the last.
    if (!m_lines.isEmpty() && m_lines.back().isEmpty()) m_lines.removeLast();
}

TCteniParametruSymbolu TCteniParametruSymbolu::FromFile(const QString& fileName)
{
    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly)) return TCteniParametruSymbolu(QByteArray());
    return TCteniParametruSymbolu(f.readAll());
}

TCteniParametruSymbolu::Radek TCteniParametruSymbolu::DejRadek()
{
    Radek r;
    if (m_next >= m_lines.size()) {
        r.PosledniRadek = true;
        return r;
    }
    const QString line = TrimLine(m_lines[m_next]);
    ++m_next;
    r.PosledniRadek = m_next >= m_lines.size();
    // Blank and comment lines set neither flag and leave the current value as it was.
    if (line.isEmpty() || line.startsWith(u';')) return r;
    if (line.startsWith(u'[')) {
        r.JeToInfo = true;
        int close = int(line.indexOf(u']', 1));
        QString name = line.mid(1, close < 0 ? -1 : close - 1);
        // A name may hold one bracketed part: in "[A[B]C]" the first "]" ends "A[B", and the text
        // up to the second adds "]C". Without a closing bracket the rest of the line is taken.
        if (close >= 0 && name.contains(u'[')) {
            const int second = int(line.indexOf(u']', close + 1));
            name += u']' + line.mid(close + 1, second < 0 ? -1 : second - close - 1);
        }
        r.HodnotaParametru = TrimLine(name).toUpper();
        m_hodnota = r.HodnotaParametru;
        return r;
    }
    const int eq = int(line.indexOf(u'='));
    if (eq < 0) {
        r.JeToParametr = true;
        r.NazevParametru = TrimLine(line).toUpper();
        // Cleared so that a conversion does not pick up the value of an earlier line.
        m_hodnota.clear();
        return r;
    }
    r.NazevParametru = TrimLine(line.left(eq)).toUpper();
    if (eq >= 253) return r;
    r.JeToParametr = true;
    // The cut comes before the trim, so blanks after the "=" count towards the 250 characters.
    r.HodnotaParametru = TrimLine(line.mid(eq + 1, 250));
    m_hodnota = r.HodnotaParametru;
    return r;
}

void TCteniParametruSymbolu::VratRadek()
{
    // The current value is not restored; it stays that of the line given back.
    if (m_next > 0) --m_next;
}

double TCteniParametruSymbolu::DejRealParametr()
{
    TCtiRadekClass t(m_hodnota);
    const double v = t.DejReal();
    m_chyba = t.DosloKChybe();
    return m_chyba ? 0 : v;
}

int TCteniParametruSymbolu::DejLongIntParametr()
{
    TCtiRadekClass t(m_hodnota);
    const int v = t.DejLongInt();
    m_chyba = t.DosloKChybe();
    return m_chyba ? 0 : v;
}

// Being const, this and DejBoolParametr report failure just as 0 or false and leave
// BylaChybaParametru unchanged.
int TCteniParametruSymbolu::DejIntParametr() const
{
    TCtiRadekClass t(m_hodnota);
    const int v = t.DejInteger();
    return t.DosloKChybe() ? 0 : v;
}

bool TCteniParametruSymbolu::DejBoolParametr() const
{
    TCtiRadekClass t(m_hodnota);
    const bool v = t.DejBoolean();
    return t.DosloKChybe() ? false : v;
}
