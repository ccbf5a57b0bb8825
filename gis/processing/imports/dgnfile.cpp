/*
 * Decodes a DGN design file held in memory into a drawing of elements plus a list of problems.
 * Reader::run steps from record to record by their stored lengths and hands each one to element(),
 * which picks the layout by type. The header record has to come before the graphics, since it sets
 * the resolution, origin and 2D or 3D layout used to decode them. A BadElement thrown while
 * decoding costs that one record, whereas a broken record length ends the reading.
 */
#include "gis/processing/imports/dgnfile.h"

#include "platform/encoding/codepage.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <numbers>

namespace dx::dgn {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Points of one stroked arc beyond which the arc is refused.
constexpr double kMaxArcPoints = 1e6;

// Colour codes of the 256 colour indexes of the file.
constexpr int kColours[256] = {
    15, 8, 2, 11, 14, 12, 6, 10, 13, 0, 11, 14, 9, 5, 0, 10,   // 0-15
    15, 8, 2, 11, 14, 12, 6, 10, 15, 8, 9, 11, 14, 12, 6, 10,  // 16-47
    15, 8, 2, 11, 14, 12, 6, 10, 15, 8, 9, 11, 14, 12, 6, 10,  //
    0, 8, 2, 11, 14, 12, 6, 10, 0, 8, 9, 11, 14, 12, 6, 10,    // 48-63
    0, 8, 2, 11, 14, 5, 6, 10, 0, 8, 9, 11, 14, 5, 6, 10,      // 64-111
    0, 8, 2, 11, 14, 5, 6, 10, 0, 8, 9, 11, 14, 5, 6, 10,      //
    0, 8, 2, 11, 14, 5, 6, 10, 0, 8, 9, 11, 14, 5, 6, 10,      //
    7, 8, 2, 11, 14, 5, 6, 10, 7, 8, 9, 11, 14, 5, 6, 10,      // 112-143
    7, 8, 2, 11, 14, 5, 6, 10, 7, 8, 9, 11, 14, 5, 6, 10,      //
    7, 5, 2, 11, 14, 5, 6, 10, 7, 5, 9, 11, 14, 5, 6, 10,      // 144-159
    13, 5, 2, 11, 14, 5, 6, 10, 13, 5, 9, 11, 14, 5, 6, 10,    // 160-175
    13, 5, 2, 11, 14, 5, 14, 10, 13, 5, 9, 11, 14, 5, 14, 10,  // 176-239
    13, 5, 2, 11, 14, 5, 14, 10, 13, 5, 9, 11, 14, 5, 14, 10,  //
    13, 5, 2, 11, 14, 5, 14, 10, 13, 5, 9, 11, 14, 5, 14, 10,  //
    13, 5, 2, 11, 14, 5, 14, 10, 13, 5, 9, 11, 14, 5, 14, 10,  //
    13, 5, 2, 11, 14, 5, 14, 10, 13, 5, 9, 11, 14, 5, 0, 0,    // 240-255
};

// Why an element cannot be decoded.
struct BadElement {
    QString reason;
};

// The bytes of one element; every read stays inside them.
class Element {
public:
    // Borrows the bytes, which must outlive the object. Offsets count from the start of the
    // record, including its four leading bytes.
    Element(const uint8_t* p, int64_t len) : p_(p), len_(len) { }
    int64_t size() const { return len_; }
    void need(int64_t off, int64_t n, const char* what) const
    {
        // A zero-length read exactly at the end passes, so an empty text may close an element.
        if (off < 0 || n < 0 || off + n > len_)
            throw BadElement {
                QStringLiteral("%1 reaches past the element's %2 bytes").arg(QLatin1String(what)).arg(len_)};
    }
    uint8_t byte(int64_t off) const
    {
        need(off, 1, "a field");
        return p_[off];
    }
    uint16_t word(int64_t off) const
    {
        need(off, 2, "a field");
        return uint16_t(p_[off] | (p_[off + 1] << 8));
    }
    int32_t int32(int64_t off) const
    {
        // The high word comes first, though each word has its low byte first: bytes 01 00 02 00
        // give 0x00010002, or 65538.
        const uint32_t v = (uint32_t(word(off)) << 16) | word(off + 2);
        return int32_t(v);
    }
    double vax(int64_t off) const
    {
        const uint16_t w[4] = {word(off), word(off + 2), word(off + 4), word(off + 6)};
        return VaxToIeee(w);
    }
    QByteArray bytes(int64_t off, int64_t n, const char* what) const
    {
        need(off, n, what);
        return QByteArray(reinterpret_cast<const char*>(p_ + off), qsizetype(n));
    }

private:
    const uint8_t* p_;
    int64_t len_;
};

// Stored angles are in 1/360000 of a degree, so 32400000 is 90 degrees and gives pi/2. The result
// lies in [0, 2pi).
double Angle(double stored)
{
    double a = std::fmod(stored / 360000.0 * std::numbers::pi / 180.0, kTwoPi);
    // fmod keeps the sign of its argument, so -90 degrees becomes 270. Adding a turn to a tiny
    // negative value can round to 2pi itself, which the next line turns into 0.
    if (a < 0) a += kTwoPi;
    if (a >= kTwoPi) a = 0;
    return a;
}

// Into [0, 2pi]: one turn added to a negative value, whole turns taken
// from a value above 2pi.
double IntoTurn(double a)
{
    if (a < 0) return a + kTwoPi;
    if (a > kTwoPi) return a - std::floor(a / kTwoPi) * kTwoPi;
    return a;
}

// Written as a negated "within" test so that a NaN counts as beyond. z is not tested.
bool Beyond(const TDgnPoint& p)
{
    return !(std::fabs(p.x) <= kDgnCoordLimit && std::fabs(p.y) <= kDgnCoordLimit);
}

// Keeps a reference to the data, which must live until run() returns. run() moves the drawing out,
// so a Reader serves for one run.
class Reader {
public:
    Reader(const QByteArray& data, const TDgnOptions& options) : data_(data), options_(options) { }

    TDgnDrawing run()
    {
        const auto* base = reinterpret_cast<const uint8_t*>(data_.constData());
        const int64_t size = data_.size();
        int64_t pos = 0;
        while (true) {
            // Type 0 is reported here because no head word is left to take a type from.
            if (pos + 2 > size) {
                problem(pos, 0, QStringLiteral("the file ends without its end marker"));
                break;
            }
            const uint16_t head = uint16_t(base[pos] | (base[pos + 1] << 8));
            if (head == 0xFFFF) {
                d_.endMarker = true;
                break;
            }
            const int type = (head >> 8) & 0x7F;
            if (pos + 4 > size) {
                problem(pos, type, QStringLiteral("the element header is cut short"));
                break;
            }
            const int64_t words = base[pos + 2] | (base[pos + 3] << 8);
            // The length counts 16-bit words after the first four bytes: 34 words make a record of
            // 4 + 68 = 72 bytes. Even a count of 0 advances by four, so the loop cannot stall.
            const int64_t end = pos + 4 + 2 * words;
            // Without a credible length the next record cannot be located, so reading stops and
            // the elements decoded so far are kept.
            if (end > size) {
                problem(pos, type,
                    QStringLiteral("the element claims %1 words, the file ends before").arg(words));
                break;
            }
            // The top bit marks a deleted element in the DGN format; such a record is stepped over
            // by its length.
            if (!(head & 0x8000)) {
                try {
                    element(Element(base + pos, end - pos), head, pos);
                } catch (const BadElement& bad) {
                    // Elements are appended as the last step of their decoding, so a rejected one
                    // leaves no half-filled entry. Reading goes on at the next record.
                    problem(pos, type, bad.reason);
                }
            }
            pos = end;
        }
        return std::move(d_);
    }

private:
    void problem(int64_t pos, int type, const QString& reason)
    {
        TDgnProblem p;
        p.offset = pos;
        p.type = type;
        p.message = QStringLiteral("Chyba importu: ") + DgnTypeName(type) + QStringLiteral("   ")
            + QString::number(pos);
        p.reason = reason;
        d_.problems.push_back(std::move(p));
    }

    // Stored integers are divided by the resolution, then shifted by the origin: 2500000 at 1000
    // units with an origin of 500 gives 2000.
    TDgnPoint point(const Element& e, int64_t off) const
    {
        TDgnPoint p;
        p.x = double(e.int32(off)) / double(d_.prep);
        p.y = double(e.int32(off + 4)) / double(d_.prep);
        if (threeD_) p.z = double(e.int32(off + 8)) / double(d_.prep);
        if (Beyond(p)) throw BadElement {QStringLiteral("a coordinate lies beyond 1e8")};
        // Working units are the stored units less the global origin, as
        // the format defines them (an origin of zero changes nothing).
        p.x -= d_.origin.x;
        p.y -= d_.origin.y;
        if (threeD_) p.z -= d_.origin.z;
        // Tested again because the shift can carry an accepted value out of range: 9e7 less an
        // origin of -9e7 is 1.8e8.
        if (Beyond(p)) throw BadElement {QStringLiteral("a coordinate lies beyond 1e8")};
        return p;
    }

    double range(const Element& e, int64_t off) const
    {
        const uint32_t v = (uint32_t(e.word(off)) << 16) | e.word(off + 2);
        // Ranges are unsigned with a bias of 2^31, so 2^31 + 5000 at 1000 units is 5. A stored 0
        // is taken as 0, not as the lowest value.
        const int64_t unbiased = v == 0 ? 0 : int64_t(v) - (int64_t(1) << 31);
        return double(unbiased) / double(d_.prep);
    }

    TDgnElement graphic(const Element& e, uint16_t head, int64_t pos) const
    {
        TDgnElement g;
        g.type = (head >> 8) & 0x7F;
        g.level = head & 0x3F;
        g.complex = (head & 0x80) != 0;
        g.offset = pos;
        g.low = {range(e, 4) - d_.origin.x, range(e, 8) - d_.origin.y, range(e, 12)};
        g.high = {range(e, 16) - d_.origin.x, range(e, 20) - d_.origin.y, range(e, 24)};
        g.druh = (e.word(32) & 15) + 1;
        // The shift leaves 0 to 255, so the index cannot leave the table.
        g.barva = kColours[e.word(34) >> 8];
        return g;
    }

    void header(const Element& e)
    {
        e.need(0, 1264, "the design-file header");
        // Multiplied in 64 bits, as two 32-bit counts can overflow 32. All coordinates are divided
        // by the product, so zero or less is refused.
        const int64_t prep = int64_t(e.int32(1112)) * int64_t(e.int32(1116));
        if (prep <= 0)
            throw BadElement {
                QStringLiteral("the header gives %1 units of resolution per master unit").arg(prep)};
        d_.headerRead = true;
        d_.prep = prep;
        d_.is3d = (e.byte(1214) & 0x40) != 0;
        // is3d reports what the file says, while threeD_ decides the offsets and strides used for
        // all later elements.
        threeD_ = d_.is3d && !options_.ignore3d;
        TDgnPoint o {e.vax(1240) / double(prep), e.vax(1248) / double(prep), e.vax(1256) / double(prep)};
        if (Beyond(o)) throw BadElement {QStringLiteral("the global origin lies beyond 1e8")};
        d_.origin = o;
    }

    QString chars(const Element& e, int64_t off, int n) const
    {
        return dx::encoding::fromCodePage(e.bytes(off, n, "the text's characters"), "CP1250");
    }

    void element(const Element& e, uint16_t head, int64_t pos)
    {
        const int type = (head >> 8) & 0x7F;
        if (type == 9) {
            // The first accepted header wins, so scale and origin cannot change between elements.
            // One refused for its resolution leaves the way open for a later header.
            if (!d_.headerRead) header(e);
            return;
        }
        const int stride = threeD_ ? 12 : 8;
        switch (type) {
        case 2: {
            TDgnElement g = graphic(e, head, pos);
            g.kind = TDgnKind::Cell;
            g.text = Radix50Name(e.word(38), e.word(40));
            g.points.push_back(point(e, threeD_ ? 112 : 84));
            d_.elements.push_back(std::move(g));
            return;
        }
        case 3: {
            TDgnElement g = graphic(e, head, pos);
            g.points.push_back(point(e, 36));
            // The second end follows the first directly: 36 + 8 in 2D, 36 + 12 in 3D.
            g.points.push_back(point(e, threeD_ ? 48 : 44));
            d_.elements.push_back(std::move(g));
            return;
        }
        case 4:
        case 6:
        case 11: {
            TDgnElement g = graphic(e, head, pos);
            const int n = e.word(36);
            if (n == 0) throw BadElement {QStringLiteral("a line string without vertices")};
            // The count must fit the element's own words.
            if (38 + int64_t(n) * stride > e.size())
                throw BadElement {
                    QStringLiteral("%1 vertices do not fit the element's %2 bytes").arg(n).arg(e.size())};
            g.points.reserve(size_t(n));
            for (int i = 0; i < n; ++i) g.points.push_back(point(e, 38 + int64_t(i) * stride));
            d_.elements.push_back(std::move(g));
            return;
        }
        case 7: {
            // Text nodes are decoded from the 2D layout alone; in 3D they give neither an element
            // nor a problem.
            if (threeD_) return;
            TDgnElement g = graphic(e, head, pos);
            g.kind = TDgnKind::TextNode;
            g.font = e.byte(44);
            g.just = e.byte(45);
            g.lengthMult = e.int32(50);
            g.heightMult = e.int32(54);
            g.rotation = Angle(e.int32(58));
            g.points.push_back(point(e, 62));
            d_.elements.push_back(std::move(g));
            return;
        }
        case 16:
            arc(e, head, pos);
            return;
        case 17: {
            TDgnElement g = graphic(e, head, pos);
            g.kind = TDgnKind::Text;
            g.font = e.byte(36);
            g.just = e.byte(37);
            g.lengthMult = e.int32(38);
            g.heightMult = e.int32(42);
            // In 3D a 16-byte quaternion stands where 2D has a 4-byte angle. It is not converted,
            // so the rotation is 0, and the fields after it lie further on.
            g.rotation = threeD_ ? 0 : Angle(e.int32(46));
            g.points.push_back(point(e, threeD_ ? 62 : 50));
            const int n = e.byte(threeD_ ? 74 : 58);
            g.text = chars(e, threeD_ ? 76 : 60, n);
            d_.elements.push_back(std::move(g));
            return;
        }
        default:
            return;
        }
    }

    // Strokes the arc into points. The angles are first brought to a counter-clockwise span from
    // start to end, with a as the longer axis, and the step is then chosen from a.
    void arc(const Element& e, uint16_t head, int64_t pos)
    {
        TDgnElement g = graphic(e, head, pos);
        g.kind = TDgnKind::Arc;
        const double prep = double(d_.prep);
        double a = std::fabs(e.vax(44)) / prep;
        double b = std::fabs(e.vax(52)) / prep;
        double phi = threeD_ ? 0 : Angle(e.int32(60));
        // The centre is stored in units of resolution like any vertex, so it
        // is moved by the global origin as the vertices are.
        const TDgnPoint c {
            e.vax(threeD_ ? 76 : 64) / prep - d_.origin.x, e.vax(threeD_ ? 84 : 72) / prep - d_.origin.y, 0};
        if (Beyond(c) || !(a <= kDgnCoordLimit) || !(b <= kDgnCoordLimit))
            throw BadElement {QStringLiteral("the arc's centre or axes lie beyond 1e8")};
        const double s = Angle(e.int32(36));
        const uint32_t sweepRaw = uint32_t(e.int32(40));
        // The sweep is a sign bit and a magnitude, not two's complement. With the bit set and 90
        // degrees from a start of 0, the span becomes -90 to 0.
        const double w = Angle(double(sweepRaw & 0x7FFFFFFFu));
        double start = s, end = s + w;
        if (sweepRaw & 0x80000000u) {
            start = s - w;
            end = s;
        }
        // Swapping the axes while turning phi forward and the parameters back by a quarter turn
        // describes the same curve, and makes the step depend on the longer axis.
        if (a < b) {
            std::swap(a, b);
            phi = IntoTurn(phi + std::numbers::pi / 2);
            start -= std::numbers::pi / 2;
            end -= std::numbers::pi / 2;
        }
        start = IntoTurn(start);
        end = IntoTurn(end);
        // A span of -90 to 0 has become 270 to 0 and now ends at 360. Likewise 350 to 10 is made
        // 350 to 370 below, so the loop can run upwards.
        if (end == 0) end = kTwoPi;
        if (start > end) end += kTwoPi;
        // The step keeps each chord within 0.01 of a circle of radius a: for a = 1 it is 2 *
        // acos(0.99), about 0.283, or some 23 steps a turn. Below a = 0.005, and for a = 0, q
        // falls under -1 where acos has no value, so a whole turn is used.
        const double q = (a - 0.01) / a;
        const double step = 2 * (q <= -1 ? std::numbers::pi : std::acos(q));
        // A step of 0 would keep the loop below from ending; the negated test also catches a NaN.
        if (!(step > 0) || (end - start) / step > kMaxArcPoints)
            throw BadElement {QStringLiteral("the arc needs too many points")};
        auto at = [&](double t) {
            return TDgnPoint {c.x + a * std::cos(t) * std::cos(phi) - b * std::sin(t) * std::sin(phi),
                c.y + a * std::cos(t) * std::sin(phi) + b * std::sin(t) * std::cos(phi), 0};
        };
        for (double t = start; t < end; t += step) g.points.push_back(at(t));
        // The loop stops short of the end, so the exact end point is added whatever rounding has
        // built up in t.
        g.points.push_back(at(end));
        d_.elements.push_back(std::move(g));
    }

    const QByteArray& data_;
    TDgnOptions options_;
    TDgnDrawing d_;
    bool threeD_ = false;
};

}  // namespace

// Supplies the names for problem messages. Types 4, 6 and 11 share one name, and the 0 reported
// for a missing end marker gets the default.
QString DgnTypeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("CELL_LIB_ELM");
    case 2:
        return QStringLiteral("CELL_HEADER_ELM");
    case 3:
        return QStringLiteral("LINE_ELM");
    case 4:
    case 6:
    case 11:
        return QStringLiteral("LINE_STRING_ELM");
    case 7:
        return QStringLiteral("TEXT_NODE_ELM");
    case 9:
        return QStringLiteral("DGNFIL_HEADER_ELM");
    case 15:
        return QStringLiteral("ELLIPSE_ELM");
    case 16:
        return QStringLiteral("ARC_ELM");
    case 17:
        return QStringLiteral("TEXT_ELM");
    case 34:
        return QStringLiteral("SHAREDCELL_DEF_ELM");
    case 35:
        return QStringLiteral("SHARED_CELL_ELM");
    case 66:
        return QStringLiteral("MICROSTATION_ELM");
    default:
        return QStringLiteral("Neznámý element");
    }
}

// Needs the first four bytes only: type 9, level 8 and a claimed length that covers the 1264 bytes
// header() requires, so at least 630 words.
bool IdentifyDgn(const QByteArray& head)
{
    if (head.size() < 4) return false;
    const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
    const int type = b[1] & 0x7F;
    const int words = b[2] | (b[3] << 8);
    return type == 9 && (b[0] & 0x3F) == 8 && 4 + 2 * words >= 1264;
}

// data must not be null, error may be. After a failed read data has already been overwritten, so
// use it only when the result is true.
bool OpenDgn(const QString& path, QByteArray* data, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    *data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

// Damage in the file is reported in the drawing's problems rather than thrown, so callers must
// look there as well as at the elements.
TDgnDrawing ReadDgn(const QByteArray& data, const TDgnOptions& options)
{
    return Reader(data, options).run();
}

// Converts a VAX D-float, whose first word holds the sign, the 8-bit exponent and the top of the
// fraction. Shifting by 3 makes room for the 11-bit exponent and drops the three lowest fraction
// bits.
double VaxToIeee(const uint16_t words[4])
{
    const uint64_t v
        = (uint64_t(words[0]) << 48) | (uint64_t(words[1]) << 32) | (uint64_t(words[2]) << 16) | words[3];
    const uint64_t sign = v & 0x8000000000000000ull;
    uint64_t rest = (v & 0x7FFFFFFFFFFFFFFFull) >> 3;
    // Adds 894 to the exponent for the difference in bias: a first word of 0x4080 becomes 0x0810,
    // then 0x3FF0, which is 1.0. Zero is left alone, or it would turn into a tiny number.
    if ((rest >> 48) != 0) rest += uint64_t(0x37E0) << 48;
    const uint64_t bits = rest | sign;
    double d;
    static_assert(sizeof d == sizeof bits);
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Each word packs three characters in base 40: 1683 = 1 * 1600 + 2 * 40 + 3 gives "ABC". The name
// has six characters, with code 0 and unassigned codes as spaces, so short names keep trailing
// blanks.
QString Radix50Name(uint16_t w0, uint16_t w1)
{
    auto ch = [](int c) -> QChar {
        if (c >= 1 && c <= 26) return QChar(u'A' + (c - 1));
        if (c == 27) return QChar(u'$');
        if (c == 28) return QChar(u'.');
        if (c >= 30 && c <= 39) return QChar(u'0' + (c - 30));
        return QChar(u' ');
    };
    QString name;
    for (uint16_t w : {w0, w1}) {
        name += ch(w / 1600);
        name += ch((w % 1600) / 40);
        name += ch(w % 40);
    }
    return name;
}

}  // namespace dx::dgn
