/*
 * Turns the text of a cadastral drawing into calls on a sink. ReadAll cuts the bytes at line feeds
 * and ProcessLine splits each line into tokens, then sends "&" records to Record and plain P, L
 * and NL lines to the point reading. Both paths share one state: records decide what the following
 * points belong to, and points gather in an open line until something finishes it. BeginFile has
 * to run before the first line of a file, since ReadAll ends a file but does not begin one.
 */
#include "gis/processing/imports/vgifile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dx::vgi {

namespace {

// The carriage return counts as blank because ReadAll cuts at the line feed alone, so a line ended
// by both would otherwise carry it into its last token.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\r'; }

// A name=value token split at its first "=", both sides trimmed.
bool NameValue(QByteArrayView token, QByteArrayView& name, QByteArrayView& value)
{
    // Later "=" signs stay in the value: "A=b=c" gives "A" and "b=c". Both results are views into
    // the token and own no bytes.
    const qsizetype eq = token.indexOf('=');
    if (eq < 0) return false;
    name = token.first(eq).trimmed();
    value = token.sliced(eq + 1).trimmed();
    return true;
}

}  // namespace

// The tokens are views into the line, so they are good only while its bytes live; whatever must
// outlast the line has to be copied.
void SplitVgiLine(QByteArrayView line, std::vector<QByteArrayView>& tokens)
{
    tokens.clear();
    const char* p = line.data();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && Blank(p[i])) ++i;
        if (i >= n) break;
        const qsizetype start = i;
        if (p[i] == '"') {
            // A quoted text runs to its closing quote and the blanks in it
            // are part of it.
            ++i;
            while (i < n && p[i] != '"') ++i;
            // Steps over the closing quote, if there is one. What follows it up to the next blank
            // stays in the same token, and so do the quotes themselves.
            if (i < n) ++i;
            while (i < n && !Blank(p[i])) ++i;
        } else {
            while (i < n && !Blank(p[i])) ++i;
        }
        tokens.emplace_back(p + start, i - start);
    }
}

// Since 0 stands both for a real zero and for unreadable text, a caller that must tell them apart
// has to look at the token itself.
double VgiNumber(QByteArrayView token)
{
    char buf[64];
    const qsizetype n = token.size();
    // A token of 64 characters or more is refused, which leaves room in the buffer for the closing
    // zero.
    if (n == 0 || n >= qsizetype(sizeof buf)) return 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = token[i];
        // strtod would also take leading blanks, hexadecimal numbers, "inf" and "nan"; this filter
        // keeps them out.
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' || c == 'E'))
            return 0;
        buf[i] = c == ',' ? '.' : c;
    }
    buf[n] = 0;
    char* end = nullptr;
    const double v = std::strtod(buf, &end);
    // The whole token must be a number: "1.2.3" stops at the second point and gives 0, as does
    // "1e999", which overflows to infinity.
    if (end != buf + n || !std::isfinite(v)) return 0;
    return v;
}

int VgiInt(QByteArrayView token)
{
    qsizetype i = 0;
    const qsizetype n = token.size();
    if (n == 0) return 0;
    bool negative = false;
    if (token[0] == '-' || token[0] == '+') {
        negative = token[0] == '-';
        i = 1;
    }
    if (i >= n) return 0;
    long long v = 0;
    for (; i < n; ++i) {
        if (token[i] < '0' || token[i] > '9') return 0;
        v = v * 10 + (token[i] - '0');
        // Checked after each digit, so the wider type can't overflow however long the token is.
        // The limit is on the size without the sign, so "-2147483648" gives 0 too.
        if (v > 2147483647LL) return 0;
    }
    return int(negative ? -v : v);
}

bool IdentifyVgi(const QByteArray& head)
{
    qsizetype i = 0;
    while (i < head.size() && Blank(head[i])) ++i;
    // Two bytes must be left after the blanks. A line feed is no blank here, so a drawing that
    // starts with an empty line is not recognised.
    return i + 1 < head.size() && head[i] == '&' && head[i + 1] >= 'A' && head[i + 1] <= 'Z';
}

// The origin, the relative flag, the area code and the parcel and hole flags are left alone, so a
// second file read with the same state starts with those of the first.
void TVgiReader::BeginFile()
{
    s_.lastLevel = 0;
    s_.lastObject.clear();
    s_.lineReading = false;
    s_.line = TVgiLine();
}

void TVgiReader::EndFile()
{
    // A line that no record closed is dropped.
    s_.lineReading = false;
    s_.line = TVgiLine();
}

void TVgiReader::ReadAll(const QByteArray& data)
{
    const char* p = data.constData();
    const qsizetype n = data.size();
    qsizetype pos = 0;
    while (pos < n) {
        const void* nl = std::memchr(p + pos, '\n', size_t(n - pos));
        const qsizetype end = nl ? static_cast<const char*>(nl) - p : n;
        ProcessLine(QByteArrayView(p + pos, end - pos));
        // Steps over the line feed; after a last line without one, the position passes the end and
        // the loop stops.
        pos = end + 1;
    }
    EndFile();
}

// Discards whatever line is open, so callers run FinishLine first.
void TVgiReader::StartLine()
{
    s_.line = TVgiLine();
    s_.lineReading = true;
}

void TVgiReader::FinishLine()
{
    if (!s_.lineReading) return;
    // A line of one point is dropped without a word to the sink.
    if (s_.line.points.size() > 1) {
        TVgiRing ring = TVgiRing::None;
        if (s_.objectDialect) {
            // The hole is tested first because the parcel flags stay set while a hole is read; the
            // other way round each hole would come out as an outer ring.
            if (s_.holeReading && s_.hasHole)
                ring = TVgiRing::Hole;
            else if (s_.parcelReading && s_.hasArea)
                ring = TVgiRing::Outer;
            // Every line of a parcel object bounds a parcel.
            s_.line.code = 219;
        }
        sink_.Line(s_.line, ring);
    }
    s_.line = TVgiLine();
    s_.lineReading = false;
}

// The flag follows the switch even outside a parcel, but a hole is announced to the sink only
// inside one. Switching off makes the next lines outer rings again.
void TVgiReader::SetHoleReading(bool on)
{
    s_.holeReading = on;
    if (on && s_.parcelReading && s_.hasArea) {
        s_.hasHole = true;
        sink_.Hole();
    } else if (!on) {
        s_.hasHole = false;
    }
}

// Takes the coordinates from tokens at and at + 1 and attributes from the rest: at is 1 for "P 1
// 2" and 2 for "&L P 1 2". A missing coordinate counts as 0.
void TVgiReader::ReadPoint(size_t at)
{
    double a = at < t_.size() ? VgiNumber(t_[at]) : 0;
    double b = at + 1 < t_.size() ? VgiNumber(t_[at + 1]) : 0;
    // The origin is added before the sign is turned: 1 with an origin of 1000 becomes -1001.
    if (s_.relative) {
        a += s_.x0;
        b += s_.y0;
    }
    s_.line.points.push_back({-a, -b});
    for (size_t i = at + 2; i < t_.size(); ++i) {
        QByteArrayView name, value;
        if (!NameValue(t_[i], name, value)) continue;
        if (name == "T") {
            // An accuracy is a code of one byte: a larger value is held at
            // the largest code, never converted past what an int holds.
            const double v = VgiNumber(value);
            if (v > s_.line.accuracy) s_.line.accuracy = int(std::min(v, 255.0));
        } else if (name == "K") {
            // Three characters of the code count, so K=220123 gives 220. An unreadable code falls
            // back to 219, while a plain "0" is kept. The last K among the points of a line wins.
            const QByteArrayView digits = value.first(std::min<qsizetype>(3, value.size()));
            const int k = VgiInt(digits);
            s_.line.code = k != 0 || digits == "0" ? k : 219;
        }
    }
}

bool TVgiReader::InParcelObject() const
{
    return s_.objectDialect ? s_.lastObject == "KLADPAR" : s_.lastLevel == 1;
}

void TVgiReader::Record()
{
    // Must come before the switch: any record, even an unknown one, ends the open line, and the
    // line has to be judged by the flags that held while it was read.
    FinishLine();
    s_.idReading = false;
    const QByteArrayView head = t_[0];
    const char kind = head.size() > 1 ? head[1] : 0;
    switch (kind) {
    case 'V': {
        s_.kvalB = 3;
        if (t_.size() > 1) {
            // The first run of digits of the code.
            const QByteArrayView code = t_[1];
            // "KU600001" gives 600001; a code without digits gives 0.
            qsizetype i = 0;
            while (i < code.size() && (code[i] < '0' || code[i] > '9')) ++i;
            qsizetype j = i;
            while (j < code.size() && code[j] >= '0' && code[j] <= '9') ++j;
            s_.kuKod = VgiInt(code.sliced(i, j - i));
            s_.x0 = t_.size() > 2 ? VgiNumber(t_[2]) : 0;
            s_.y0 = t_.size() > 3 ? VgiNumber(t_[3]) : 0;
            for (size_t k = 4; k < t_.size(); ++k) {
                // Length tells the trailing values apart: in "4 777777" the 4 goes to kvalB, and
                // 777777 replaces the code read from the first token.
                if (t_[k].size() < 4) {
                    const int v = VgiInt(t_[k]);
                    s_.kvalB = v != 0 || t_[k] == "0" ? v : 3;
                } else {
                    s_.kuKod = VgiInt(t_[k]);
                }
            }
        }
        if (s_.objectDialect) sink_.CadastralArea(s_.kuKod);
        break;
    }
    case 'R':
        s_.relative = t_.size() > 6 && t_[6] == "R";
        break;
    case 'D':
        for (size_t k = 1; k < t_.size(); ++k) {
            QByteArrayView name, value;
            if (!NameValue(t_[k], name, value)) continue;
            if (name == "S") {
                s_.coordinateSystem = VgiInt(value);
                // Nothing in the reader clears trafoRequired again, so it stays set for later
                // files read with the same state. The first S ends the search.
                if (s_.coordinateSystem == 2 || s_.coordinateSystem == 3) s_.trafoRequired = true;
                break;
            }
        }
        break;
    case 'O':
        // An own copy in capitals, since the token's bytes may be gone by the next line and the
        // name is compared in capitals.
        s_.lastObject = t_.size() > 1 ? t_[1].toByteArray().toUpper() : QByteArray();
        break;
    case 'U':
        s_.lastLevel = t_.size() > 1 ? VgiInt(t_[1]) : 0;
        break;
    case 'A':
        for (size_t k = 1; k < t_.size() && k < 2; ++k) {
            QByteArrayView name, value;
            if (!NameValue(t_[k], name, value) || name != "PARCIS") continue;
            // "12.3" gives parcel 12 with subnumber 3; "7" gives 7 and 0.
            const qsizetype dot = value.indexOf('.');
            const int number = VgiInt(dot < 0 ? value : value.first(dot));
            const int sub = dot < 0 ? 0 : VgiInt(value.sliced(dot + 1));
            sink_.Parcel(number, sub);
            s_.parcelReading = true;
            s_.hasArea = true;
            // A parcel begins on its outer boundary, even if the one before it ended inside a
            // hole.
            s_.holeReading = false;
            s_.hasHole = false;
        }
        break;
    case 'L':
        if (s_.objectDialect) {
            if (s_.lastObject == "TEXT") {
                // "-" matches neither of the names tested, so lines stay ignored until the next
                // "&O KLADPAR".
                if (t_.size() > 1 && t_[1] == "P") s_.lastObject = "-";
                break;
            }
            if (s_.lastObject != "KLADPAR") break;
        } else if (s_.lastLevel != 1) {
            break;
        }
        if (t_.size() > 1 && t_[1] == "P") {
            StartLine();
            ReadPoint(2);
        }
        break;
    case 'T': {
        if (s_.objectDialect ? s_.lastObject != "KLADPAR" : s_.lastLevel != 2) break;
        double a = t_.size() > 1 ? VgiNumber(t_[1]) : 0;
        double b = t_.size() > 2 ? VgiNumber(t_[2]) : 0;
        if (s_.relative) {
            a += s_.x0;
            b += s_.y0;
        }
        QByteArray text;
        // Takes off the quotes that the splitting left on; a token shorter than two characters
        // gives an empty text.
        if (t_.size() > 3 && t_[3].size() >= 2) text = t_[3].sliced(1, t_[3].size() - 2).toByteArray();
        for (size_t k = 4; k < t_.size(); ++k) {
            QByteArrayView name, value;
            if (!NameValue(t_[k], name, value) || name != "K") continue;
            // The first K decides: with K=28 the text "47" is passed on as "-47".
            if (VgiInt(value) == 28) text.prepend('-');
            break;
        }
        sink_.Text({-a, -b}, text);
        s_.parcelReading = false;
        // Leaves the parcel object, so further texts and boundary points are skipped until another
        // "&O KLADPAR".
        if (s_.objectDialect) s_.lastObject = "TEXT";
        break;
    }
    default:
        break;
    }
}

void TVgiReader::ProcessLine(QByteArrayView line)
{
    SplitVgiLine(line, t_);
    if (t_.empty()) return;
    if (t_[0].startsWith('&')) {
        Record();
        return;
    }
    if (s_.idReading || !InParcelObject()) return;
    const QByteArrayView first = t_[0];
    if (first == "P") {
        FinishLine();
        StartLine();
        ReadPoint(1);
    } else if (first == "NL") {
        // The ring is chosen when a line is finished, so the open line has to be closed before the
        // flag flips. Each NL flips it: hole, outer boundary, hole again.
        FinishLine();
        SetHoleReading(!s_.holeReading);
        StartLine();
        ReadPoint(1);
    } else if (first == "L") {
        // A continuation with no open line is ignored, as after an "&L" without "P".
        if (s_.lineReading) ReadPoint(1);
    }
}

}  // namespace dx::vgi
