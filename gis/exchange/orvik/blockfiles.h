#pragma once
// The records of an Orvik block as values, decoded from and encoded into
// their bytes by the layout of blockformat.h; the six-byte reals; the
// record files read whole and addressed by record index, never past their
// end; the label lines of TN.TTX; the block's INFO.TXT; the mapping between
// block positions and model coordinates.
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/textcodes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace dx::orvik {

// A double too large for a six-byte real (or not a number).
class EReal6Overflow : public std::overflow_error {
public:
    EReal6Overflow() : std::overflow_error("Floating point overflow") { }
};

double ReadReal6(const char* p);
// Throws EReal6Overflow for an exponent above 255, infinity or NaN.
void WriteReal6(char* p, double value);

struct TSour {
    double Y = 0;
    double X = 0;
    friend bool operator==(const TSour&, const TSour&) = default;
};

struct TObdelnik {
    TSour PH;  // smaller Y and X
    TSour LD;  // larger Y and X
    friend bool operator==(const TObdelnik&, const TObdelnik&) = default;
};

struct TKohoZaco {
    qint32 Koho = 0;
    bool Zaruku = false;
    friend bool operator==(const TKohoZaco&, const TKohoZaco&) = default;
};

struct TLin {
    qint32 Cislo = 0;
    qint16 Druh = 0;
    quint8 Presnost = 0;
    quint8 Atributy = 0;
    bool Vybrana = false;
    qint16 Barva = 0, Znacka = 0, Symbol = 0;
    qint32 Cas = 0;
    qint32 PrvniSour = 0, PosledniSour = 0;
    TKohoZaco LevouRukou, LevouNohou, PravouRukou, PravouNohou;
    qint32 LevaPlocha = 0, PravaPlocha = 0;
    double Delka = 0;
    TObdelnik OpsanyObdelnik;
    TSour PolohaSour;
    double UhelKolmice = 0;
    friend bool operator==(const TLin&, const TLin&) = default;
};

struct TPlocha {
    qint32 Cislo = 0;
    qint16 Druh = 0;
    quint8 Atributy = 0;
    bool Vybrana = false;
    qint16 Barva = 0, Znacka = 0;
    qint32 Cas = 0;
    qint32 PrvniLinie = 0, PosledniLinie = 0;
    bool MaEnklavu = false;
    qint32 CisloOtce = 0;
    TSour Sour;
    TObdelnik OpsanyObdelnik;
    double Vymera = 0;
    friend bool operator==(const TPlocha&, const TPlocha&) = default;
};

struct TBod {
    qint32 Cislo = 0;
    qint16 Druh = 0;
    quint8 Presnost = 0;
    quint8 Atributy = 0;
    bool Vybrana = false;
    qint16 Barva = 0, Znacka = 0;
    TSour Sour;
    double Uhel = 0;
    friend bool operator==(const TBod&, const TBod&) = default;
};

struct TTextBox {
    qint32 Cislo = 0;
    qint16 Druh = 0;
    bool Vybrana = false;
    quint8 TextAtrib = 0;
    quint8 TextMode = 0;
    quint8 OrvikFont = 0;
    TSour StartPoint;
    double Height = 0, WidthCoef = 0, Direction = 0, Slope = 0, Distance = 0;
    qint16 Barva = 0, Znacka = 0;
    friend bool operator==(const TTextBox&, const TTextBox&) = default;
};

// Each decoder reads exactly its record's size from p; each encoder writes
// exactly that many bytes (reserved bytes zero, the text box's flag byte
// 1, time stamps 0).
TSour DecodeSour(const char* p);
void EncodeSour(const TSour& s, char* p);
TLin DecodeLin(const char* p);
void EncodeLin(const TLin& r, char* p);
TPlocha DecodePlocha(const char* p);
void EncodePlocha(const TPlocha& r, char* p);
TBod DecodeBod(const char* p);
void EncodeBod(const TBod& r, char* p);
TTextBox DecodeTextBox(const char* p);
void EncodeTextBox(const TTextBox& r, char* p);

// The records of one record file held whole. Record(i) is none outside
// 0..Count()-1, so that an index read from another file never reaches
// past the bytes.
class TRecordFile {
public:
    TRecordFile() = default;
    TRecordFile(QByteArray bytes, int recordSize) : m_bytes(std::move(bytes)), m_size(recordSize) { }
    // Reads the file; a missing file is empty. False when it exists but
    // cannot be read (or is a link).
    bool Load(const QString& path, int recordSize);
    int Count() const { return m_size > 0 ? int(m_bytes.size() / m_size) : 0; }
    const char* Record(qint64 index) const
    {
        return index >= 0 && index < Count() ? m_bytes.constData() + index * m_size : nullptr;
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_size = 0;
};

// The coordinates of a TN.CRD file's bytes, all of them, and the bytes of
// a list of coordinates.
std::vector<TSour> DecodeCoordinates(const QByteArray& bytes);
QByteArray EncodeCoordinates(const std::vector<TSour>& coordinates);

// The lines of TN.TTX (CR LF, LF or a lone CR ends them) in the system's
// single-byte code page (Windows-1250); the block's CODEPAGE is what the
// texts are shown in, which they carry.
QStringList TextLines(const QByteArray& bytes);
QByteArray EncodeTextLine(const QString& text);

struct TBlockInfo {
    bool GaussKruger = false;
    TCodePage CodePage = cpIBM;
    // The four numbers of OPSANYOBDELNIKBLOKU; HasExtent false when the
    // first and third are both 0.
    double Extent[4] = {0, 0, 0, 0};
    bool HasExtent = false;
    // MaxX = -first, MaxY = -second, MinX = -third, MinY = -fourth.
    TDoubleRect ModelExtent() const;
};
TBlockInfo ParseBlockInfo(const QByteArray& bytes);
TCodePage CodePageOfNumber(const QString& value);

// A block position in model coordinates and back: X = -Y, Y = -X for
// S-JTSK, X = Y, Y = X for Gauss-Krüger.
inline TDoubleCoord ToModel(const TSour& s, bool gaussKruger)
{
    return gaussKruger ? TDoubleCoord {s.Y, s.X} : TDoubleCoord {-s.Y, -s.X};
}
inline TSour FromModel(const TDoubleCoord& c, bool gaussKruger)
{
    return gaussKruger ? TSour {c.X, c.Y} : TSour {-c.X, -c.Y};
}

// A line record read as a line: not the placeholder 0, not deleted, no
// curve or circle.
bool IsReadableLine(const TLin& r, qint64 index);
// A point whose Y and X lie in 0 .. 2 000 000.
bool PointInRange(const TSour& s);

}  // namespace dx::orvik
