/*
 * Turns the raw bytes of a block's files into plain values and back, working in memory except for
 * Load, the one function here that reads from disk. The little-endian helpers and the six-byte
 * real pair sit at the bottom; the record decoders and encoders combine them by adding the offsets
 * of blockformat.h to a pointer. None of these checks a length, so the caller must supply a whole
 * record, for instance a non-null result of TRecordFile::Record. The encoders let EReal6Overflow
 * from WriteReal6 pass through to their caller. Text takes a separate path: TextLines splits and
 * decodes it, and ParseBlockInfo builds on those lines.
 */
#include "gis/exchange/orvik/blockfiles.h"

#include "gis/exchange/orvik/blockformat.h"
#include "platform/encoding/codepage.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace dx::orvik {

namespace f = format;

namespace {

// Each byte passes through quint8 because char may be signed: 0xFF would otherwise widen to
// 0xFFFFFFFF and swamp the higher bytes. Building the number by shifts also frees it from the
// host's byte order and from alignment, which matters because many fields lie at odd offsets.
qint32 I32(const char* p)
{
    return qint32(quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
        | (quint32(quint8(p[3])) << 24));
}
qint16 I16(const char* p) { return qint16(quint16(quint8(p[0]) | (quint8(p[1]) << 8))); }
quint8 U8(const char* p) { return quint8(p[0]); }
// Any nonzero byte reads as true, so a byte of 0x55 comes back as 1 once the record is encoded
// again.
bool B(const char* p) { return p[0] != 0; }

void PutI32(char* p, qint32 v)
{
    // Unsigned, so that the shifts bring in zeros whatever the sign: -1 is written as FF FF FF FF.
    const quint32 u = quint32(v);
    p[0] = char(u & 0xFF);
    p[1] = char((u >> 8) & 0xFF);
    p[2] = char((u >> 16) & 0xFF);
    p[3] = char((u >> 24) & 0xFF);
}
void PutI16(char* p, qint16 v)
{
    const quint16 u = quint16(v);
    p[0] = char(u & 0xFF);
    p[1] = char(u >> 8);
}
void PutU8(char* p, quint8 v) { p[0] = char(v); }
void PutB(char* p, bool v) { p[0] = v ? 1 : 0; }

TObdelnik DecodeObdelnik(const char* p) { return {DecodeSour(p), DecodeSour(p + f::kSourSize)}; }
void EncodeObdelnik(const TObdelnik& r, char* p)
{
    EncodeSour(r.PH, p);
    EncodeSour(r.LD, p + f::kSourSize);
}
// A link is packed into five bytes without padding, hence the fixed offset 4 for the Boolean.
TKohoZaco DecodeLink(const char* p) { return {I32(p), B(p + 4)}; }
void EncodeLink(const TKohoZaco& k, char* p)
{
    PutI32(p, k.Koho);
    PutB(p + 4, k.Zaruku);
}

}  // namespace

// Six-byte reals and doubles share their layout but for the widths: the
// 39 fraction bits are the double's top 39 of 52, the exponent is moved
// from its bias of 129 to 1023. Both ways work on the bits alone.
double ReadReal6(const char* p)
{
    const int e = quint8(p[0]);
    // Has to come before the exponent is rebiased, or six zero bytes would read as 2^-129 instead
    // of zero.
    if (e == 0) return 0.0;
    // The mask 0x7F keeps the sign, bit 7 of the last byte, out of the fraction.
    const quint64 fraction = quint64(quint8(p[1])) | (quint64(quint8(p[2])) << 8)
        | (quint64(quint8(p[3])) << 16) | (quint64(quint8(p[4])) << 24)
        | (quint64(quint8(p[5]) & 0x7F) << 32);
    // Shifting by 56 carries the sign from bit 7 to bit 63. Exponents 1..255 become 895..1149,
    // well inside the double's normal range, so neither infinity nor a denormal can arise. Byte
    // 0x81 is 129 and gives 1023, the exponent of 1.0.
    const quint64 bits
        = (quint64(quint8(p[5]) & 0x80) << 56) | (quint64(e - f::kReal6Bias + 1023) << 52) | (fraction << 13);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void WriteReal6(char* p, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    // Clearing first lets the early returns below leave the six zero bytes that stand for zero.
    std::memset(p, 0, f::kReal6Size);
    if (biased == 0x7FF) throw EReal6Overflow();  // infinity or not a number
    // This also takes negative zero, whose sign is dropped.
    if (biased == 0) return;                      // zero and numbers below any six-byte real
    const quint64 bits52 = bits & ((quint64(1) << 52) - 1);
    // 39 bits, the first dropped bit added (half a unit away from zero).
    quint64 fraction = (bits52 >> 13) + ((bits52 >> 12) & 1);
    // For 2.0 the double's exponent field is 1024, so e becomes 130, byte 0x82.
    int e = biased - 1023 + f::kReal6Bias;
    // Rounding a fraction of 39 ones up gives 2^39, which needs a fortieth bit. The significand
    // has then reached 2.0, so the fraction restarts at 0 and the exponent grows by one.
    if (fraction >> 39) {
        fraction = 0;
        ++e;
    }
    // Both range tests follow the carry: a value just below the smallest real may be rounded up
    // into range, and one with exponent 255 may be rounded out of it.
    if (e < 1) return;
    if (e > 255) throw EReal6Overflow();
    p[0] = char(e);
    for (int i = 0; i < 5; ++i) p[1 + i] = char((fraction >> (8 * i)) & 0xFF);
    // The sign goes in last because the loop assigns the whole of byte 5; the fraction, now below
    // 2^39, has left its bit 7 clear.
    if (bits >> 63) p[5] = char(quint8(p[5]) | 0x80);
}

TSour DecodeSour(const char* p) { return {ReadReal6(p + f::crd::Y), ReadReal6(p + f::crd::X)}; }

void EncodeSour(const TSour& s, char* p)
{
    WriteReal6(p + f::crd::Y, s.Y);
    WriteReal6(p + f::crd::X, s.X);
}

// Takes the fields as they stand and validates nothing: deleted lines decode like others, and the
// coordinate, line and area numbers may point anywhere, so they need a range check before use as
// an index.
TLin DecodeLin(const char* p)
{
    namespace o = f::lin;
    TLin r;
    r.Cislo = I32(p + o::Cislo);
    r.Druh = I16(p + o::Druh);
    r.Presnost = U8(p + o::Presnost);
    r.Atributy = U8(p + o::Atributy);
    r.Vybrana = B(p + o::Vybrana);
    r.Barva = I16(p + o::Barva);
    r.Znacka = I16(p + o::Znacka);
    r.Symbol = I16(p + o::Symbol);
    r.Cas = I32(p + o::Cas);
    r.PrvniSour = I32(p + o::PrvniSour);
    r.PosledniSour = I32(p + o::PosledniSour);
    // Link offsets count from DrziSe, so PravouNohou lies at 27 + 15 = 42.
    r.LevouRukou = DecodeLink(p + o::DrziSe + o::LevouRukou);
    r.LevouNohou = DecodeLink(p + o::DrziSe + o::LevouNohou);
    r.PravouRukou = DecodeLink(p + o::DrziSe + o::PravouRukou);
    r.PravouNohou = DecodeLink(p + o::DrziSe + o::PravouNohou);
    r.LevaPlocha = I32(p + o::LevaPlocha);
    r.PravaPlocha = I32(p + o::PravaPlocha);
    r.Delka = ReadReal6(p + o::Delka);
    r.OpsanyObdelnik = DecodeObdelnik(p + o::OpsanyObdelnik);
    r.PolohaSour = DecodeSour(p + o::PolohaSour);
    r.UhelKolmice = ReadReal6(p + o::UhelKolmice);
    return r;
}

// Cas is not copied, so a decoded line with a nonzero time stamp compares unequal after a round
// trip. If a real overflows, the exception leaves the buffer partly filled and the record must not
// be used.
void EncodeLin(const TLin& r, char* p)
{
    namespace o = f::lin;
    std::memset(p, 0, o::kSize);
    PutI32(p + o::Cislo, r.Cislo);
    PutI16(p + o::Druh, r.Druh);
    PutU8(p + o::Presnost, r.Presnost);
    PutU8(p + o::Atributy, r.Atributy);
    PutB(p + o::Vybrana, r.Vybrana);
    PutI16(p + o::Barva, r.Barva);
    PutI16(p + o::Znacka, r.Znacka);
    PutI16(p + o::Symbol, r.Symbol);
    PutI32(p + o::PrvniSour, r.PrvniSour);
    PutI32(p + o::PosledniSour, r.PosledniSour);
    EncodeLink(r.LevouRukou, p + o::DrziSe + o::LevouRukou);
    EncodeLink(r.LevouNohou, p + o::DrziSe + o::LevouNohou);
    EncodeLink(r.PravouRukou, p + o::DrziSe + o::PravouRukou);
    EncodeLink(r.PravouNohou, p + o::DrziSe + o::PravouNohou);
    PutI32(p + o::LevaPlocha, r.LevaPlocha);
    PutI32(p + o::PravaPlocha, r.PravaPlocha);
    WriteReal6(p + o::Delka, r.Delka);
    EncodeObdelnik(r.OpsanyObdelnik, p + o::OpsanyObdelnik);
    EncodeSour(r.PolohaSour, p + o::PolohaSour);
    WriteReal6(p + o::UhelKolmice, r.UhelKolmice);
}

// This record has no Presnost byte, so the fields from Atributy to Cas lie one to three bytes
// earlier than in a line. The flag bits differ too: deleted is 4 here but 1 in a line.
TPlocha DecodePlocha(const char* p)
{
    namespace o = f::are;
    TPlocha r;
    r.Cislo = I32(p + o::Cislo);
    r.Druh = I16(p + o::Druh);
    r.Atributy = U8(p + o::Atributy);
    r.Vybrana = B(p + o::Vybrana);
    r.Barva = I16(p + o::Barva);
    r.Znacka = I16(p + o::Znacka);
    r.Cas = I32(p + o::Cas);
    r.PrvniLinie = I32(p + o::PrvniLinie);
    r.PosledniLinie = I32(p + o::PosledniLinie);
    r.MaEnklavu = B(p + o::MaEnklavu);
    r.CisloOtce = I32(p + o::CisloOtce);
    r.Sour = DecodeSour(p + o::Sour);
    r.OpsanyObdelnik = DecodeObdelnik(p + o::OpsanyObdelnik);
    r.Vymera = ReadReal6(p + o::Vymera);
    return r;
}

// PosledniLinie and Cas stay zero whatever r holds; values decoded from another file are dropped.
void EncodePlocha(const TPlocha& r, char* p)
{
    namespace o = f::are;
    std::memset(p, 0, o::kSize);
    PutI32(p + o::Cislo, r.Cislo);
    PutI16(p + o::Druh, r.Druh);
    PutU8(p + o::Atributy, r.Atributy);
    PutB(p + o::Vybrana, r.Vybrana);
    PutI16(p + o::Barva, r.Barva);
    PutI16(p + o::Znacka, r.Znacka);
    PutI32(p + o::PrvniLinie, r.PrvniLinie);
    PutB(p + o::MaEnklavu, r.MaEnklavu);
    PutI32(p + o::CisloOtce, r.CisloOtce);
    EncodeSour(r.Sour, p + o::Sour);
    EncodeObdelnik(r.OpsanyObdelnik, p + o::OpsanyObdelnik);
    WriteReal6(p + o::Vymera, r.Vymera);
}

TBod DecodeBod(const char* p)
{
    namespace o = f::pnt;
    TBod r;
    r.Cislo = I32(p + o::Cislo);
    r.Druh = I16(p + o::Druh);
    r.Presnost = U8(p + o::Presnost);
    r.Atributy = U8(p + o::Atributy);
    r.Vybrana = B(p + o::Vybrana);
    r.Barva = I16(p + o::Barva);
    r.Znacka = I16(p + o::Znacka);
    r.Sour = DecodeSour(p + o::Sour);
    r.Uhel = ReadReal6(p + o::Uhel);
    return r;
}

void EncodeBod(const TBod& r, char* p)
{
    namespace o = f::pnt;
    // Also what zeroes the four reserved bytes at 13, which no field below covers.
    std::memset(p, 0, o::kSize);
    PutI32(p + o::Cislo, r.Cislo);
    PutI16(p + o::Druh, r.Druh);
    PutU8(p + o::Presnost, r.Presnost);
    PutU8(p + o::Atributy, r.Atributy);
    PutB(p + o::Vybrana, r.Vybrana);
    PutI16(p + o::Barva, r.Barva);
    PutI16(p + o::Znacka, r.Znacka);
    EncodeSour(r.Sour, p + o::Sour);
    WriteReal6(p + o::Uhel, r.Uhel);
}

// The flag byte at 44 is skipped, and the string itself is not in the record: it is the line of
// TN.TTX with the same index.
TTextBox DecodeTextBox(const char* p)
{
    namespace o = f::tbx;
    TTextBox r;
    r.Cislo = I32(p + o::Cislo);
    r.Druh = I16(p + o::Druh);
    r.Vybrana = B(p + o::Vybrana);
    r.TextAtrib = U8(p + o::TextAtrib);
    r.TextMode = U8(p + o::TextMode);
    r.OrvikFont = U8(p + o::OrvikFont);
    r.StartPoint = DecodeSour(p + o::StartPoint);
    r.Height = ReadReal6(p + o::Height);
    r.WidthCoef = ReadReal6(p + o::WidthCoef);
    r.Direction = ReadReal6(p + o::Direction);
    r.Slope = ReadReal6(p + o::Slope);
    r.Distance = ReadReal6(p + o::Distance);
    r.Barva = I16(p + o::Barva);
    r.Znacka = I16(p + o::Znacka);
    return r;
}

void EncodeTextBox(const TTextBox& r, char* p)
{
    namespace o = f::tbx;
    std::memset(p, 0, o::kSize);
    PutI32(p + o::Cislo, r.Cislo);
    PutI16(p + o::Druh, r.Druh);
    PutB(p + o::Vybrana, r.Vybrana);
    PutU8(p + o::TextAtrib, r.TextAtrib);
    PutU8(p + o::TextMode, r.TextMode);
    PutU8(p + o::OrvikFont, r.OrvikFont);
    EncodeSour(r.StartPoint, p + o::StartPoint);
    WriteReal6(p + o::Height, r.Height);
    WriteReal6(p + o::WidthCoef, r.WidthCoef);
    WriteReal6(p + o::Direction, r.Direction);
    // TTextBox has no field for this byte, so a different value in a file that was read is not
    // kept.
    PutU8(p + o::Flag, 1);
    WriteReal6(p + o::Slope, r.Slope);
    WriteReal6(p + o::Distance, r.Distance);
    PutI16(p + o::Barva, r.Barva);
    PutI16(p + o::Znacka, r.Znacka);
}

bool TRecordFile::Load(const QString& path, int recordSize)
{
    // Size and bytes are reset before any check, so a refused link or a failed open leaves no
    // records of a file loaded earlier.
    m_size = recordSize;
    m_bytes.clear();
    const QFileInfo info(path);
    // Must precede the existence test, which follows links: a link to a missing target would
    // otherwise pass for a missing file and count as empty.
    if (info.isSymLink()) return false;
    if (!info.exists()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    m_bytes = file.readAll();
    // readAll has no failure result of its own; only the error state tells a failed read from a
    // short or empty file.
    return file.error() == QFileDevice::NoError;
}

std::vector<TSour> DecodeCoordinates(const QByteArray& bytes)
{
    // Whole records only: 30 bytes give two coordinates and the last six bytes are ignored.
    const qsizetype n = bytes.size() / f::crd::kSize;
    std::vector<TSour> out(static_cast<size_t>(n));
    const char* p = bytes.constData();
    for (qsizetype i = 0; i < n; ++i, p += f::crd::kSize) out[size_t(i)] = DecodeSour(p);
    return out;
}

QByteArray EncodeCoordinates(const std::vector<TSour>& coordinates)
{
    // Leaving the bytes uninitialised is sound because EncodeSour fills all twelve of each
    // coordinate, clearing them before it writes.
    QByteArray out(qsizetype(coordinates.size()) * f::crd::kSize, Qt::Uninitialized);
    char* p = out.data();
    for (const TSour& s : coordinates) {
        EncodeSour(s, p);
        p += f::crd::kSize;
    }
    return out;
}

// Blank lines are kept, since a string belongs to a text box by its line number alone.
QStringList TextLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines << dx::encoding::fromCodePage(bytes.mid(start, i - start), "CP1250");
        // CR LF counts as one end. Without this step each pair would add an empty line and shift
        // the later strings to the wrong records.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Picks up a last line that has no terminator; "a" followed by CR LF still gives one line, and
    // empty input gives none.
    if (start < n) lines << dx::encoding::fromCodePage(bytes.mid(start), "CP1250");
    return lines;
}

QByteArray EncodeTextLine(const QString& text)
{
    QString line = text;
    // A break inside the text would take an extra line in the file and displace the strings after
    // it, so each CR and LF becomes a blank.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return dx::encoding::toCodePage(line, "CP1250") + "\r\n";
}

// Never fails: text that is no integer and numbers not listed both give cpIBM.
TCodePage CodePageOfNumber(const QString& value)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok) return cpIBM;
    switch (n) {
    case 1:
    case 867:
        return cpKamenickych;
    case 2:
    case 852:
        return cpLatin2;
    case 1250:
        return cpWindows;
    default:
        return cpIBM;
    }
}

// Negation reverses the order, so the larger Y and X supply the minima: 600000.5, 1100000, 650000,
// 1200000 give X from -650000 to -600000.5 and Y from -1200000 to -1100000. HasExtent is not
// consulted.
TDoubleRect TBlockInfo::ModelExtent() const { return {-Extent[2], -Extent[3], -Extent[0], -Extent[1]}; }

namespace {

// QString::trimmed does not remove NULs, hence a trim of its own.
QString TrimBlanksAndNuls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    const auto blank
        = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0) || c == QLatin1Char('\t'); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// The four numbers of the block's rectangle: runs of digits, signs and
// points, anything else between them; one that cannot be read ends them.
void ReadExtent(const QString& value, double (&out)[4])
{
    // One position runs through all four numbers, each search starting where the last number
    // ended.
    qsizetype i = 0;
    for (double& v : out) {
        v = 0;
        const auto numeric = [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')
                || c == QLatin1Char('-') || c == QLatin1Char('.');
        };
        while (i < value.size() && !numeric(value[i])) ++i;
        const qsizetype start = i;
        while (i < value.size() && numeric(value[i])) ++i;
        bool ok = false;
        // A comma or an exponent letter is a separator here: "600000,5" reads as 600000 and 5,
        // "1e5" as 1 and 5.
        const double d = value.mid(start, i - start).toDouble(&ok);
        // Running out of text also ends here, as an empty piece is no number. The remaining
        // numbers are left untouched, so the caller must pass them in as zeros.
        if (!ok || !std::isfinite(d)) return;
        v = d;
    }
}

}  // namespace

TBlockInfo ParseBlockInfo(const QByteArray& bytes)
{
    TBlockInfo info;
    // The first line of each name counts, even when its value is unreadable; later ones match no
    // branch and are ignored.
    bool systemSeen = false, codePageSeen = false, extentSeen = false;
    for (const QString& line : TextLines(bytes)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("SOURADNYSYSTEM") && !systemSeen) {
            systemSeen = true;
            info.GaussKruger
                = TrimBlanksAndNuls(value).compare(QLatin1String("GAUSS-KRUGER"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("CODEPAGE") && !codePageSeen) {
            codePageSeen = true;
            info.CodePage = CodePageOfNumber(TrimBlanksAndNuls(value));
        } else if (key == QLatin1String("OPSANYOBDELNIKBLOKU") && !extentSeen) {
            extentSeen = true;
            ReadExtent(value, info.Extent);
        }
    }
    // Decided after the loop from the numbers themselves, so an absent line and one without
    // readable numbers both give false.
    info.HasExtent = !(info.Extent[0] == 0 && info.Extent[2] == 0);
    return info;
}

bool IsReadableLine(const TLin& r, qint64 index)
{
    // The mask is 1 + 4 + 8; a line without topology (2) passes.
    return index > 0 && !(r.Atributy & (f::lin::ZrusenaL | f::lin::lnKrivka | f::lin::lnKruznice));
}

// Both limits belong to the range, and NaN fails the comparisons. It expects coordinates as stored
// in the file, since ToModel makes S-JTSK ones negative.
bool PointInRange(const TSour& s)
{
    return s.Y >= f::pnt::kMinCoordinate && s.Y <= f::pnt::kMaxCoordinate && s.X >= f::pnt::kMinCoordinate
        && s.X <= f::pnt::kMaxCoordinate;
}

}  // namespace dx::orvik
