/*
 * Reads exchange files row by row into named values, one per column of the file's header. The
 * data-file reader keeps its own byte buffer: Next and Peek deliver bytes, ReadHeader runs once in
 * the constructor, and NactiRadek then fills the column elements and their text copies together.
 * Its faults are recorded once and make Konec true until PresunNa repositions the reader. The
 * code-list reader works on whole lines instead, throws on a bad header and only warns about a bad
 * row. The folder question at the end remembers its answer in the ini file.
 */
#include "forest/storage/exchange/exchangedata.h"

#include "core/values/values.h"
#include "forest/codes/text.h"
#include "platform/encoding/codepage.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <cassert>

namespace {

// The index in this table is the column's number, so the order must agree with the kFst constants
// of the header: "ODD" stands at 7, which is kFstODD. A name inserted in the middle would shift
// all the numbers after it.
const char* const kKnown[kFstKnownColumns] = {"LHC_KOD", "LHC_NAZ", "LHP_OD", "LHP_DO", "ETAT_TV", "ETAT_TO",
    "ETAT", "ODD", "DIL", "POR", "SDR_POR", "MAJ_KOD", "MAJ_NAZ", "MAJ_DRUH", "ORG_UROVEN", "KATEGORIE",
    "KAT_SPEC", "PAS_OHR", "LES_OBL", "ZVL_STATUT", "OLH", "POR_TEXT", "PSK", "PSK_P0", "PSK_V", "PSK_P",
    "KVAL_P", "KU_KOD", "KU_NAZ", "LES_URAD", "SLT", "LT", "TER_TYP", "PRIB_VZD", "HOSP_ZP", "DAN",
    "PSK_TEXT", "ETAZ", "ETAZ_PS", "ETAZ_PP", "HS", "OBMYTI", "OBN_DOBA", "POC_OBNOVY", "MZD", "VEK", "ZAKM",
    "M_Z_ZASOBY", "HOSP_TV", "PRO_P", "PRO_NAL", "PRO_POC", "TV_P", "TV_NAL", "TV_POC", "TO_P", "TO_NAL",
    "TO_DUVOD", "ZAL_DRUH", "ZAL_P", "ZAL_DR", "ZAL_DR_P", "DR_ZKR", "DR_KOD", "DR_PUVOD", "ZAST", "VYSKA",
    "TLOUSTKA", "BON_A", "BON_R", "GEN_KLAS", "VYB_STR", "DR_ZAS_HA", "DR_ZAS_CEL", "DR_KVAL", "IMISE",
    "HMOT", "DR_TV", "DR_TO", "POSKOZ_D", "POSKOZ_R", "PROC_SOUS", "BZL", "BZL_P0", "BZL_V", "BZL_P",
    "BZL_VYUZ", "JP", "JP_PUPFL", "JP_P0", "JP_V", "JP_P", "DRUH_POZ", "JP_VYUZ", "JP_DRUH", "BZL_DRUH",
    "DR_TVYB", "TO_ZPUSOB", "TVYB_P", "TVYB_NAL", "ETAT_TVYB", "LHP_Z_OD", "LHP_Z_DO", "LHP_Z_TAX", "LHP_TAX",
    "TEZ_PROC", "NOR_PAS", "LHC_PN_PRO", "LHC_IND", "LHC_MAX", "KAT_PAR_KOD", "PROC_HS", "LHC_LIC",
    "LHP_Z_LIC", "M_TEZ_PROC", "ODVOZ_TEZ", "OLH_LIC", "MVYCH_DO40", "DR_ZAS_TAB"};

QString U(const char* s) { return QString::fromUtf8(s); }

QString LinkRefused(const QString& path)
{
    return U("Soubor %1 je odkaz jinam; data se přes odkaz nečtou.").arg(QDir::toNativeSeparators(path));
}

// A count line: digits only, blanks around them aside.
bool CountOf(const QByteArray& line, int& count)
{
    const QByteArray t = line.trimmed();
    // Nine digits at most keep the sum below within an int (999999999 at the highest), so no
    // overflow check is needed. A sign is refused like any other non-digit, so a count is never
    // negative.
    if (t.isEmpty() || t.size() > 9) return false;
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    count = n;
    return true;
}

const dx::encoding::SingleByteTable& Cp1250()
{
    static const dx::encoding::SingleByteTable* t = dx::encoding::singleByteTable("CP1250");
    assert(t);
    return *t;
}

// Each byte becomes exactly one QChar, so text and bytes have the same length; SameText relies on
// this when it compares sizes first.
QString FromCp1250(const QByteArray& bytes)
{
    const dx::encoding::SingleByteTable& t = Cp1250();
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QChar(t.toUnicode[uchar(bytes[i])]);
    return s;
}

}  // namespace

QString FstKnownColumnName(int number)
{
    if (number < 0 || number >= kFstKnownColumns) return QString();
    return QString::fromLatin1(kKnown[number]);
}

// ---- data files ------------------------------------------------------------------------------

TPrenasecZeStandarduData::TPrenasecZeStandarduData(const QString& path)
    : m_path(path), m_nosic(std::make_unique<TStringListElement>()), m_known(kFstKnownColumns, -1)
{
    m_nosic->SetName(QStringLiteral("NosicHlavicka"));
    m_buf.resize(kBuffer);
    m_file.setFileName(path);
    if (dx::paths::isLink(path)) {
        // Never read through a link to another place: a fault of the file.
        m_broken = true;
        // The message is set directly and not through Fault, because no line of the file has been
        // read that could be named.
        m_chyba = LinkRefused(path);
        return;
    }
    // Only a plain file is read: a pipe or a device is never waited on.
    if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly)) return;
    m_size = m_file.size();
    ReadHeader();
}

TPrenasecZeStandarduData::~TPrenasecZeStandarduData() = default;

QString TPrenasecZeStandarduData::Decode(const QByteArray& bytes) const { return FromCp1250(bytes); }

// Compares through the code table without building a string, which spares NactiRadek a new text
// for a value that repeats from row to row.
bool TPrenasecZeStandarduData::SameText(const QString& text, const QByteArray& bytes)
{
    if (text.size() != bytes.size()) return false;
    const dx::encoding::SingleByteTable& t = Cp1250();
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (in[i] != QChar(t.toUnicode[uchar(bytes[i])])) return false;
    return true;
}

// Fills the buffer from m_pos without moving m_pos. If nothing can be read, m_bufLen stays 0,
// which Next and Peek take as the end of the file.
void TPrenasecZeStandarduData::nactiBuf()
{
    m_bufStart = m_pos;
    m_bufIdx = 0;
    m_bufLen = 0;
    if (m_pos >= m_size || !m_file.isOpen() || !m_file.seek(m_pos)) return;
    const qint64 got = m_file.read(m_buf.data(), kBuffer);
    m_bufLen = got > 0 ? int(got) : 0;
}

// Inside the buffer m_pos and m_bufIdx must advance together, since the next fill starts from
// m_pos. The byte is returned through uchar, so 0xFF comes out as 255 and is not mistaken for the
// -1 of the end.
int TPrenasecZeStandarduData::Next()
{
    if (m_bufIdx >= m_bufLen) {
        if (m_pos >= m_size) {
            ++m_pos;
            return -1;
        }
        nactiBuf();
        if (m_bufLen == 0) {
            ++m_pos;
            return -1;
        }
    }
    ++m_pos;
    return uchar(m_buf[m_bufIdx++]);
}

// May refill the buffer but leaves the position alone, so looking for the LF after a CR also works
// when the two fall into different fills.
int TPrenasecZeStandarduData::Peek()
{
    if (m_bufIdx >= m_bufLen) {
        if (m_pos >= m_size) return -1;
        nactiBuf();
        if (m_bufLen == 0) return -1;
    }
    return uchar(m_buf[m_bufIdx]);
}

void TPrenasecZeStandarduData::nactiFCtenyChar()
{
    const int c = Next();
    CtenyChar = c < 0 ? ' ' : char(c);
}

char TPrenasecZeStandarduData::nactiChar1()
{
    const int c = Next();
    return c < 0 ? ' ' : char(c);
}

bool TPrenasecZeStandarduData::HeaderLine(QByteArray& line)
{
    line.clear();
    if (Peek() < 0) return false;
    for (;;) {
        const int c = Next();
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (Peek() == '\n') Next();
            break;
        }
        // Bytes past 4096 are dropped but still consumed, so the next header line starts where it
        // should.
        if (line.size() < 4096) line.append(char(c));
    }
    return true;
}

void TPrenasecZeStandarduData::Fault(qint64 at, const QString& why)
{
    // The first fault is kept; later ones are mostly its consequences and would hide the line
    // where the trouble began.
    if (m_broken) return;
    m_broken = true;
    m_chyba = U("Soubor %1, řádek %2: %3").arg(QDir::toNativeSeparators(m_path)).arg(LineAt(at)).arg(why);
}

qint64 TPrenasecZeStandarduData::LineAt(qint64 at)
{
    // The line number is counted only when asked, from the file itself, so
    // that rows reached by a jump still name their line.
    qint64 line = 1;
    if (m_file.isOpen() && m_file.seek(0)) {
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        qint64 done = 0;
        while (done < at) {
            const qint64 got = m_file.read(chunk.data(), qMin<qint64>(chunk.size(), at - done));
            if (got <= 0) break;
            for (qint64 i = 0; i < got; ++i)
                if (chunk[i] == '\n') ++line;
            done += got;
        }
    }
    // The buffer is filled anew from the position of the next character.
    const qint64 pos = m_pos;
    nactiBuf();
    m_pos = pos;
    return line;
}

void TPrenasecZeStandarduData::ReadHeader()
{
    m_pos = 0;
    nactiBuf();
    QByteArray line;
    if (!HeaderLine(line)) {
        // Nothing to read: an empty reader.
        PocetHodnotHlavicky = 0;
        PocetDatovychRadku = -1;
        return;
    }
    // Zero columns together with the fault is the mark by which PresunNa knows a damaged header
    // and refuses to read rows from it.
    auto fail = [this](qint64 at, const QString& why) {
        PocetHodnotHlavicky = 0;
        PocetDatovychRadku = -1;
        Fault(at, why);
    };
    if (line.isEmpty()) return fail(0, U("chybí oddělovač hodnot."));
    m_sep = line[0];
    OddelovacPropert = Decode(line.left(1));
    // The offset is taken before each line is read, so that a fault names the line that failed and
    // not the one after it.
    qint64 at = m_pos;
    if (!HeaderLine(line)) return fail(at, U("hlavička souboru je neúplná."));
    // An empty second line is accepted, unlike an empty first one: rows can be split without this
    // separator.
    OddelovacMeziNasobnymiHodnotami = line.isEmpty() ? QString() : Decode(line.left(1));
    at = m_pos;
    int n = 0;
    if (!HeaderLine(line)) return fail(at, U("hlavička souboru je neúplná."));
    if (!CountOf(line, n)) return fail(at, U("počet sloupců \"%1\" není číslo.").arg(Decode(line)));
    for (int i = 0; i < n; ++i) {
        at = m_pos;
        if (!HeaderLine(line)) return fail(at, U("hlavička souboru je neúplná."));
        const QString name = Decode(line).trimmed().toUpper();
        m_nosic->AddNameString(name, QString());
    }
    at = m_pos;
    int r = 0;
    if (!HeaderLine(line)) return fail(at, U("hlavička souboru je neúplná."));
    if (!CountOf(line, r)) return fail(at, U("počet řádků \"%1\" není číslo.").arg(Decode(line)));
    // The counts are published only when the whole header has been read, so a damaged one never
    // leaves a column count without its rows.
    PocetHodnotHlavicky = n;
    PocetDatovychRadku = r;
    m_values.resize(size_t(n));
    m_texts.assign(size_t(n), QString());
    for (int i = 0; i < n; ++i) {
        // The element pointers are kept to save a lookup per value, so the items of m_nosic must
        // not be removed or replaced while the reader lives.
        m_values[size_t(i)] = m_nosic->GetSElems(i);
        const QString name = m_nosic->GetNameAtIndex(i);
        // The first column of a name wins: with "ODD" at positions 3 and 8, m_known[kFstODD] stays
        // 3. Known columns the file lacks keep -1.
        for (int k = 0; k < kFstKnownColumns; ++k)
            if (m_known[size_t(k)] < 0 && name == QLatin1String(kKnown[k])) m_known[size_t(k)] = i;
    }
    m_oddIndex = m_known[kFstODD];
    m_dataStart = m_pos;
    // With the row start set to the data start, Konec is already true for a file that ends right
    // after its header, unless the row count alone decides.
    SeekRadku = m_pos;
    nactiBuf();
}

bool TPrenasecZeStandarduData::Konec() const
{
    if (m_broken || PocetDatovychRadku < 0) return true;
    // The last row still counts as readable data: with 2 rows the number is 2 after the second,
    // and only a further NactiRadek makes it 3 and ends the reading. A caller therefore reads
    // first and then asks Konec before using the values.
    if (CisloNactenehoRadku > PocetDatovychRadku) return true;
    return !konecJenDleRadku && SeekRadku >= m_size;
}

void TPrenasecZeStandarduData::NactiRadek()
{
    // Position and number are set before any check, since Konec judges by them; a call made at the
    // end of the file thus leaves SeekRadku at the file's size.
    SeekRadku = m_pos;
    ++CisloNactenehoRadku;
    if (m_broken || PocetDatovychRadku < 0) return;
    if (CisloNactenehoRadku > PocetDatovychRadku) {
        // Past the header's count: whatever follows is more rows than it
        // says (blanks and an end-of-file mark aside).
        if (m_fromStart) {
            for (int c = Peek(); c >= 0; c = Peek()) {
                if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != 0x1a) {
                    Fault(m_pos, U("soubor má víc řádků, než uvádí hlavička (%1).").arg(PocetDatovychRadku));
                    return;
                }
                Next();
            }
        }
        return;
    }
    if (m_pos >= m_size) {
        if (m_fromStart)
            Fault(m_pos,
                U("soubor končí po %1. řádku, hlavička uvádí %2 řádků.")
                    .arg(CisloNactenehoRadku - 1)
                    .arg(PocetDatovychRadku));
        return;
    }
    const int n = PocetHodnotHlavicky;
    const qint64 rowStart = m_pos;
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        // Emptied with its room kept.
        m_value.resize(0);
        int c = 0;
        for (;;) {
            // The end of the file closes the value like a line end does, so the last row needs no
            // CR LF.
            if (Peek() < 0) {
                c = Next();
                break;
            }
            // The value's bytes in the buffer at once, up to its end.
            const char* from = m_buf.constData() + m_bufIdx;
            const char* end = m_buf.constData() + m_bufLen;
            const char* at = from;
            while (at < end && *at != m_sep && *at != '\r' && *at != '\n') ++at;
            const qsizetype take = at - from;
            // The limit holds for the whole value, even when it spans several buffer fills: with
            // 1990 bytes collected the room is 10, so a further 10 are taken and an eleventh is a
            // fault.
            const qsizetype room = kMaxValue - m_value.size();
            if (take > room) {
                // Read up to the byte beyond the longest value.
                m_bufIdx += int(room + 1);
                m_pos += room + 1;
                Fault(rowStart,
                    U("hodnota %1. sloupce (%2) je delší než %3 znaků.")
                        .arg(i + 1)
                        .arg(m_nosic->GetNameAtIndex(i))
                        .arg(kMaxValue));
                return;
            }
            m_value.append(from, take);
            m_bufIdx += int(take);
            m_pos += take;
            // If the scan stopped at the end of the buffer, the value is not finished; the loop
            // goes round, Peek refills and the rest is appended.
            if (at < end) {
                c = Next();
                break;
            }
        }
        if (c == '\r' && Peek() == '\n') Next();
        const bool lineEnded = c < 0 || c == '\r' || c == '\n';
        // A short or overlong row is a fault and not padded or cut, since the values would
        // otherwise move into the wrong columns. The columns before the faulty one already hold
        // the new row's values by then, but Konec is true.
        if (lineEnded && !last) {
            Fault(rowStart, U("řádek má jen %1 hodnot, sloupců je %2.").arg(i + 1).arg(n));
            return;
        }
        // A separator after the last value also ends up here, so a data row may not close with
        // one, whereas a code-list row may.
        if (!lineEnded && last) {
            Fault(rowStart,
                U("řádek má víc hodnot než sloupců (%1); další hodnoty by se přelily do dalšího řádku.")
                    .arg(n));
            return;
        }
        // A value as the row before's (the names of the rows above, mostly)
        // is kept as it is.
        QString& text = m_texts[size_t(i)];
        // A null text marks a column that has not been filled yet, so its first value is decoded
        // whatever it is.
        if (text.isNull() || !SameText(text, m_value)) text = Decode(m_value);
        CtenyStr = text;
        CtenyChar = c < 0 ? ' ' : char(c);
        m_values[size_t(i)]->SetAsString(text);
        // Skipping to the line's end makes the next call start on a row. The values after ODD are
        // not counted in this mode, so a row too short or too long behind that column goes
        // unnoticed.
        if (cistJenPoODD && i == m_oddIndex) {
            if (!lineEnded) RestOfLine(nullptr);
            return;
        }
    }
}

QString TPrenasecZeStandarduData::readLnZChar()
{
    QByteArray rest;
    RestOfLine(&rest);
    return Decode(rest);
}

// Text beyond kKept (1 MiB) is passed over but still consumed, so the reader stands at the start
// of the next line however long this one is.
void TPrenasecZeStandarduData::RestOfLine(QByteArray* rest)
{
    constexpr qsizetype kKept = 1 << 20;
    for (;;) {
        const bool atEnd = Konec();
        if (atEnd && m_pos >= m_size) break;
        // The bytes before the line's end in the buffer at once (at the
        // end of the rows, none beyond the file's size).
        qsizetype left = m_bufLen - m_bufIdx;
        if (atEnd) left = qMin(left, m_size - m_pos);
        const char* from = m_buf.constData() + m_bufIdx;
        const char* at = from;
        while (at < from + left && *at != '\n' && *at != '\r') ++at;
        if (at > from) {
            const qsizetype take = at - from;
            if (rest && rest->size() < kKept) rest->append(from, qMin(take, kKept - rest->size()));
            m_bufIdx += int(take);
            m_pos += take;
            continue;
        }
        // Reached at a line end or with the buffer used up. In the second case Next refills it and
        // may return an ordinary byte, which is why that byte is appended below.
        const int c = Next();
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (Peek() == '\n') Next();
            break;
        }
        if (rest && rest->size() < kKept) rest->append(char(c));
    }
}

int TPrenasecZeStandarduData::CisloOddeleni() const
{
    // The end is tested first because after a fault the ODD element may hold a value from a row
    // that was not read whole. A file without the column gives 0 for each row.
    if (Konec()) return 32000;
    if (m_oddIndex < 0) return 0;
    const QString v = m_values[size_t(m_oddIndex)]->GetAsString().trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

// Returns a reference into the reader's own texts, which the next row overwrites; a caller that
// needs the value longer must copy it.
const QString& TPrenasecZeStandarduData::Hodnota(int position) const
{
    assert(position >= 0 && position < int(m_values.size()));
    return m_texts[size_t(position)];
}

int TPrenasecZeStandarduData::PoradiHodnotyVListu(int known) const
{
    if (known < 0 || known >= kFstKnownColumns) return -1;
    return m_known[size_t(known)];
}

QString TPrenasecZeStandarduData::GetStringPodleHodnotyVListu(int known) const
{
    // Takes the value from the column's element, so a change made to it through NosicHlavicka
    // shows here but not in Hodnota.
    const int at = PoradiHodnotyVListu(known);
    return at < 0 ? QString() : m_values[size_t(at)]->GetAsString();
}

void TPrenasecZeStandarduData::PresunNa(qint64 offset)
{
    if (PocetDatovychRadku < 0 && !m_broken) return;   // an empty reader stays empty
    if (m_broken && PocetHodnotHlavicky == 0) return;  // so does one without a header
    // The fault has to be cleared before the read at the end, as NactiRadek returns at once while
    // it is set.
    m_broken = false;
    m_chyba.clear();
    m_fromStart = offset == m_dataStart;
    // A negative offset, or one past the file, goes to the end, and one inside the header is
    // raised to the first row: with data from byte 900, offset 300 reads at 900. Only the exact
    // data start turns the row count checks on again.
    m_pos = offset < 0 || offset > m_size ? m_size : qMax(offset, m_dataStart);
    CisloNactenehoRadku = 0;
    nactiBuf();
    NactiRadek();
}

// ---- code-list files -------------------------------------------------------------------------

TPrenasecZeStandarduCiselnik::TPrenasecZeStandarduCiselnik(const QString& path)
    : m_path(path), m_nosic(std::make_unique<TStringListElement>())
{
    m_nosic->SetName(QStringLiteral("NosicHlavicka"));
    m_file.setFileName(path);
    if (dx::paths::isLink(path)) throw EExchangeHeader(LinkRefused(path));
    QByteArray line;
    // A missing or empty file leaves the row count at -1, and as 0 is greater than -1, Konec is
    // true from the start.
    if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly) || !Line(line)) return;
    // It throws, so the checks below need no return after it. m_line is the last line read, which
    // for a header cut short is the file's last one.
    auto fail = [this](const char* why) {
        throw EExchangeHeader(
            U("Soubor %1, řádek %2: %3").arg(QDir::toNativeSeparators(m_path)).arg(m_line).arg(U(why)));
    };
    JmenoCiselniku = FromCp1250(line);
    int n = 0, r = 0;
    if (!Line(line)) fail("hlavička souboru je neúplná.");
    if (!CountOf(line, n)) fail("počet sloupců není číslo.");
    for (int i = 0; i < n; ++i) {
        if (!Line(line)) fail("hlavička souboru je neúplná.");
        m_nosic->AddNameString(FromCp1250(line).trimmed().toUpper(), QString());
    }
    if (!Line(line)) fail("hlavička souboru je neúplná.");
    if (line.isEmpty()) fail("chybí oddělovač hodnot.");
    OddelovacPropert = FromCp1250(line.left(1));
    if (!Line(line)) fail("hlavička souboru je neúplná.");
    if (!CountOf(line, r)) fail("počet řádků není číslo.");
    PocetHodnotHlavicky = n;
    PocetDatovychRadku = r;
}

TPrenasecZeStandarduCiselnik::~TPrenasecZeStandarduCiselnik() = default;

// Takes off every CR and LF at the end of the line, so files with either line ending read alike,
// and counts the line for the messages.
bool TPrenasecZeStandarduCiselnik::Line(QByteArray& line)
{
    line.clear();
    if (!m_file.isOpen() || m_file.atEnd()) return false;
    // A line longer than any row of a code list is cut there; the rest is
    // read as the next line, which then fails its length check.
    line = m_file.readLine(1 << 16);
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    ++m_line;
    return true;
}

void TPrenasecZeStandarduCiselnik::NactiRadek()
{
    // Counted before the end check: with 3 rows the fourth call makes the number 4 and Konec true,
    // and the values of the third row stay in place.
    ++CisloNactenehoRadku;
    m_chybny = false;
    if (Konec()) return;
    QByteArray line;
    const int n = PocetHodnotHlavicky;
    QStringList values;
    if (Line(line))
        values = FromCp1250(line).split(OddelovacPropert.isEmpty() ? QChar(';') : OddelovacPropert[0]);
    // For two columns "a;b;" splits into three parts with the last empty, which is dropped, while
    // "a;b;c" is refused. "a;" already has two parts and keeps its empty second value.
    if (values.size() == n + 1 && values.last().isEmpty()) values.removeLast();
    // A file that ends before its promised rows comes here too, with no values at all, so each
    // missing row is told to the user as a faulty one.
    if (values.size() != n) {
        m_chybny = true;
        CtenyStr = values.isEmpty() ? QString() : values.last();
        dx::ui::ui().message(U("Chybná délka řádku ") + QLatin1Char('"') + CtenyStr + QLatin1Char('"'),
            dx::ui::MessageKind::Warning);
        for (int i = 0; i < n; ++i) m_nosic->PutString(i, QString());
        return;
    }
    for (int i = 0; i < n; ++i) m_nosic->PutString(i, values[i]);
    CtenyStr = n > 0 ? values.last() : QString();
}

// ---- the folder ------------------------------------------------------------------------------

QString AskKvoDirectory(const TDataDirectoryChooser& chooser)
{
    dx::ini::TIniFile ini(DvxIniPath());
    const QString section = QStringLiteral("DATABASE");
    const QString key = QStringLiteral("IS_KVO");
    QString start = ini.ReadString(section, key, QStringLiteral("C:\\"));
    if (!QFileInfo(start).isDir()) start = QStringLiteral("C:\\");
    const QString chosen = chooser ? chooser(U("Vyhledej adresář IS Kvo ."), start, QStringLiteral("*.FST"))
                                   : QString::fromLatin1(kNothingChosen);
    // A missing chooser, an empty answer and the "nothing chosen" text all end the same way,
    // before the ini file is written, so the stored folder survives a cancelled dialog.
    if (chosen.isEmpty() || chosen == QLatin1String(kNothingChosen))
        return QString::fromLatin1(kNothingChosen);
    ini.WriteString(section, key, chosen);
    return chosen;
}
