/*
 * Turns CSV text with a "wkt" column into a table of records and back. Reading runs from
 * ReadWktCsvFile through ReadWktCsv, which checks the encoding, cuts the bytes into lines, splits
 * each into fields and hands the WKT field to ParseWkt; writing runs from WriteWktCsv through
 * ShapeToWkt. Both directions share one flat form of a shape: a list of parts, where a ring marked
 * Hole belongs to the nearest outer ring before it. Work stops at the first fault, which is
 * described in the caller's error string when one is given. A failed read leaves the table empty,
 * while a failed write may leave earlier rows in the output.
 */
#include "gis/mapcsv/wktcsv.h"

#include <QFile>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// ---------------------------------------------------------------- WKT text

class TWktParser {
public:
    // Keeps pointers into the caller's text, not a copy, so the text has to outlive the parser.
    // The position and the error are set up only here, so each text needs a parser of its own.
    explicit TWktParser(std::string_view text)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size())
    {
    }

    // Reads the type word, picks the reader for that type and then insists that nothing but blanks
    // follows. On false the shape may hold the parts read before the fault; ParseWkt is what
    // empties it.
    bool Parse(TWktShape& shape)
    {
        shape = TWktShape();
        SkipSpace();
        // Word stops at the first character that is not a letter, so "POINT(1 2)" and "point (1
        // 2)" both give "POINT", while "POINTZ" is one word and ends as an unknown type.
        const std::string word = Word();
        if (word.empty()) return Fail(U("chybí typ geometrie"));
        struct Name {
            const char* text;
            TWktKind kind;
        };
        static const Name kNames[] = {{"POINT", TWktKind::Point}, {"LINESTRING", TWktKind::LineString},
            {"POLYGON", TWktKind::Polygon}, {"MULTIPOINT", TWktKind::MultiPoint},
            {"MULTILINESTRING", TWktKind::MultiLineString}, {"MULTIPOLYGON", TWktKind::MultiPolygon}};
        const Name* found = nullptr;
        for (const Name& n : kNames)
            if (word == n.text) found = &n;
        if (!found)
            return Fail(U("neznámý typ geometrie \"%1\"")
                            .arg(QString::fromUtf8(word.data(), qsizetype(word.size()))));
        shape.Kind = found->kind;
        SkipSpace();
        // A plain geometry has its bracket here and gives an empty word. Any letters at this place
        // are refused, with messages of their own for EMPTY and for the Z and M forms.
        const std::string next = Word();
        if (next == "EMPTY") return Fail(U("prázdná geometrie (EMPTY) se nečte"));
        if (next == "Z" || next == "M" || next == "ZM")
            return Fail(U("souřadnice Z a M se nečtou, jen X a Y"));
        if (!next.empty())
            return Fail(U("neočekávané slovo \"%1\" za typem geometrie").arg(QString::fromStdString(next)));
        bool ok = false;
        switch (shape.Kind) {
        case TWktKind::Point:
            ok = Point(shape);
            break;
        case TWktKind::LineString:
            ok = Line(shape);
            break;
        case TWktKind::Polygon:
            ok = Polygon(shape);
            break;
        case TWktKind::MultiPoint:
            ok = MultiPoint(shape);
            break;
        case TWktKind::MultiLineString:
            // The member's reader is called once per list item and appends to the same shape, so
            // the parts of the members end up in one flat list.
            ok = List(shape, &TWktParser::Line);
            break;
        case TWktKind::MultiPolygon:
            ok = List(shape, &TWktParser::Polygon);
            break;
        }
        if (!ok) return false;
        SkipSpace();
        // Without this check "POINT (1 2) 3" would pass as a point and the rest would be lost
        // silently.
        if (m_p != m_end) return Fail(U("za geometrií následuje další text (znak %1)").arg(Position()));
        return true;
    }

    QString Error() const { return m_error; }

private:
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    QString m_error;

    // Counted from 1 for the messages. The parser steps over ASCII characters only, so the byte
    // offset is also the character offset.
    int Position() const { return int(m_p - m_begin) + 1; }

    bool Fail(const QString& what)
    {
        // The first message stays, being the one nearest the cause. The false returned lets
        // callers write "return Fail(...)".
        if (m_error.isEmpty()) m_error = what;
        return false;
    }

    void SkipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t')) ++m_p;
    }

    // Letters, upper-cased; empty when none stand here.
    std::string Word()
    {
        std::string w;
        while (m_p != m_end && ((*m_p >= 'A' && *m_p <= 'Z') || (*m_p >= 'a' && *m_p <= 'z'))) {
            w += char(*m_p >= 'a' ? *m_p - 'a' + 'A' : *m_p);
            ++m_p;
            // Bounds what an error message can quote: a run of letters is cut at 41, which is
            // longer than every known type name and so is refused anyway.
            if (w.size() > 40) break;
        }
        return w;
    }

    // For a character that must stand here: blanks are skipped, and its absence is an error,
    // worded differently at the end of the text and in the middle.
    bool Expect(char c)
    {
        SkipSpace();
        if (m_p != m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        if (m_p == m_end) return Fail(U("text WKT končí předčasně, očekává se \"%1\"").arg(QChar(c)));
        return Fail(U("očekává se \"%1\" (znak %2 textu WKT)").arg(QChar(c)).arg(Position()));
    }

    // For a character that may stand here, such as the comma that continues a list. Its absence
    // sets no error, so the caller can go on to expect the closing bracket.
    bool Next(char c)
    {
        SkipSpace();
        if (m_p != m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    // Takes the longest run of characters that can occur in a number, then demands that the
    // conversion use up the whole run. So "1-2" is one unreadable number, not 1 followed by -2.
    bool Number(double& v)
    {
        SkipSpace();
        const char* start = m_p;
        while (m_p != m_end
            && ((*m_p >= '0' && *m_p <= '9') || *m_p == '.' || *m_p == '-' || *m_p == '+' || *m_p == 'e'
                || *m_p == 'E'))
            ++m_p;
        if (start == m_p) {
            if (m_p == m_end) return Fail(U("text WKT končí předčasně, očekává se číslo"));
            return Fail(U("očekává se číslo (znak %1 textu WKT)").arg(int(start - m_begin) + 1));
        }
        // The copy serves the messages only and is cut to 40 characters; the conversion below
        // works on the full run.
        const QString token = QString::fromLatin1(start, qsizetype(std::min<ptrdiff_t>(m_p - start, 40)));
        // from_chars ignores the locale, so the decimal sign is a point everywhere. It also takes
        // no leading plus: "+5" is collected by the loop above but refused here, while "1e+5" is
        // read.
        const auto [end, ec] = std::from_chars(start, m_p, v);
        if (ec == std::errc::result_out_of_range) return Fail(U("číslo \"%1\" je mimo rozsah").arg(token));
        if (ec != std::errc() || end != m_p) return Fail(U("číslo \"%1\" nelze přečíst").arg(token));
        if (!std::isfinite(v)) return Fail(U("číslo \"%1\" je mimo rozsah").arg(token));
        return true;
    }

    // After X and Y only a comma, a closing bracket or the end of the text may follow; the end is
    // left for the caller's Expect to report.
    bool Coord(TDoubleCoord& c)
    {
        if (!Number(c.X) || !Number(c.Y)) return false;
        SkipSpace();
        if (m_p != m_end && *m_p != ',' && *m_p != ')') {
            double dummy = 0;
            // A third number, as in "1 2 3", gets the message about Z and M. If what stands here
            // is no number, Number has already set the error.
            if (Number(dummy)) return Fail(U("bod má víc než dvě souřadnice (Z a M se nečtou)"));
            return false;
        }
        return true;
    }

    // Reads "(x y, x y, ...)". At least one point is required, since "()" fails at the first
    // number; any higher minimum is for the caller to check.
    bool CoordList(std::vector<TDoubleCoord>& out)
    {
        if (!Expect('(')) return false;
        do {
            TDoubleCoord c;
            if (!Coord(c)) return false;
            out.push_back(c);
        } while (Next(','));
        return Expect(')');
    }

    bool Point(TWktShape& shape)
    {
        TWktPart part;
        if (!Expect('(')) return false;
        TDoubleCoord c;
        if (!Coord(c)) return false;
        part.Coords.push_back(c);
        if (!Expect(')')) return false;
        shape.Parts.push_back(std::move(part));
        return true;
    }

    bool Line(TWktShape& shape)
    {
        TWktPart part;
        if (!CoordList(part.Coords)) return false;
        if (part.Coords.size() < 2) return Fail(U("linie má méně než dva body"));
        shape.Parts.push_back(std::move(part));
        return true;
    }

    // Appends one part per ring, the first as the outer ring and the others as holes. As "first"
    // starts afresh in each call, MULTIPOLYGON (((A), (B)), ((C))) gives A outer, B hole, C outer,
    // and that flag is what tells where a new polygon begins.
    bool Polygon(TWktShape& shape)
    {
        if (!Expect('(')) return false;
        bool first = true;
        do {
            TWktPart ring;
            ring.Hole = !first;
            if (!CoordList(ring.Coords)) return false;
            // Three corners and the repeated first one make the smallest ring, as in (0 0, 0 1, 1
            // 1, 0 0). The closing vertex stays in Coords, and ShapeToWkt requires it there again.
            if (ring.Coords.size() < 4) return Fail(U("prstenec plochy má méně než čtyři body"));
            if (!(ring.Coords.front() == ring.Coords.back()))
                return Fail(U("prstenec plochy není uzavřen (první a poslední bod se liší)"));
            shape.Parts.push_back(std::move(ring));
            first = false;
        } while (Next(','));
        return Expect(')');
    }

    // MULTIPOINT ((x y), (x y)) and the older MULTIPOINT (x y, x y).
    bool MultiPoint(TWktShape& shape)
    {
        if (!Expect('(')) return false;
        do {
            SkipSpace();
            // Decided for each item, so the two notations may even be mixed in one list. Either
            // way each point becomes a part with a single vertex.
            if (m_p != m_end && *m_p == '(') {
                if (!Point(shape)) return false;
            } else {
                TWktPart part;
                TDoubleCoord c;
                if (!Coord(c)) return false;
                part.Coords.push_back(c);
                shape.Parts.push_back(std::move(part));
            }
        } while (Next(','));
        return Expect(')');
    }

    // Reads a bracketed, comma-separated list of whole members. The member reader takes its own
    // brackets, so only the outer pair and the commas are handled here.
    bool List(TWktShape& shape, bool (TWktParser::*item)(TWktShape&))
    {
        if (!Expect('(')) return false;
        do {
            if (!(this->*item)(shape)) return false;
        } while (Next(','));
        return Expect(')');
    }
};

// ---------------------------------------------------------------- CSV

// The line (from 1) of the first byte that is not UTF-8, or 0.
int FirstNonUtf8Line(std::string_view s)
{
    // Counted by '\n' alone, as ReadWktCsv counts, so both report the same line numbers.
    int line = 1;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* e = p + s.size();
    while (p < e) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '\n') ++line;
            ++p;
            continue;
        }
        int n = 0;
        unsigned cp = 0;
        // The lead byte gives the number of following bytes (n) and the top bits of the code
        // point. C0, C1 and F5 upwards cannot start a valid sequence and fall to the last branch.
        if (c >= 0xC2 && c <= 0xDF)
            n = 1, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3, cp = c & 0x07;
        else
            return line;
        // Checks that the n following bytes exist before the loop reads them; a sequence cut off
        // by the end of the text is a fault.
        if (e - p <= n) return line;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return line;
            // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values above 0x10FFFF. ED A0 80, for one, has
        // well-formed bytes but gives 0xD800, a surrogate.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return line;
        p += n + 1;
    }
    return 0;
}

// Splits one line into fields; false with *what on a fault of quoting.
bool SplitFields(std::string_view line, char sep, std::vector<std::string>& fields, QString* what)
{
    // Each pass of the loop takes one field and stops on the separator or at the end of the line.
    // An empty line gives one empty field, and "a;b;" gives three, the last one empty.
    fields.clear();
    size_t i = 0;
    for (;;) {
        std::string field;
        // Quotes count only as the very first character of a field. A blank before them makes the
        // field an unquoted one, which then fails for holding a quote.
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    *what = U("pole v uvozovkách není ukončeno");
                    return false;
                }
                if (line[i] == '"') {
                    // A doubled quote stands for one quote and does not end the field: "a""b" is
                    // read as a"b, and separators between the quotes are plain text.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != sep) {
                *what = U("za uvozovkami pole následuje text (pole %1)").arg(fields.size() + 1);
                return false;
            }
        } else {
            // With no further separator find gives npos, which min turns into the end of the line.
            const size_t end = std::min(line.find(sep, i), line.size());
            field.assign(line.substr(i, end - i));
            if (field.find('"') != std::string::npos) {
                *what = U("uvozovky uprostřed pole %1 (pole s uvozovkami patří celé do uvozovek)")
                            .arg(fields.size() + 1);
                return false;
            }
            i = end;
        }
        fields.push_back(std::move(field));
        // Tested before stepping over the separator: a separator at the very end of the line leads
        // to one more pass, which adds the empty last field.
        if (i >= line.size()) return true;
        ++i;  // the separator
    }
}

// A field's text. QString::fromUtf8 would drop a byte order mark that
// starts the field, which is a character of the text here.
QString Text(const std::string& s)
{
    QStringDecoder decode(QStringConverter::Utf8,
        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decode(QByteArrayView(s.data(), qsizetype(s.size())));
}

// Used to compare header names, so " WKT " also names the geometry column.
QString Lower(const std::string& s) { return Text(s).trimmed().toLower(); }

// ---------------------------------------------------------------- writing

void AppendNumber(QByteArray& out, double v)
{
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters
    // such as -1.7976931348623157e+308, so the buffer is long enough and the result needs no
    // check.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, qsizetype(r.ptr - buf));
}

void AppendCoords(QByteArray& out, const std::vector<TDoubleCoord>& coords)
{
    out += '(';
    for (size_t i = 0; i < coords.size(); ++i) {
        if (i) out += ", ";
        AppendNumber(out, coords[i].X);
        out += ' ';
        AppendNumber(out, coords[i].Y);
    }
    out += ')';
}

// A field as written: quoted when it holds what would end it or the line,
// and, where the caller says, also a "," or a tab (a file of one column has
// no ";" in its header, so its reader splits at those), or when it would
// start the file with the bytes of a byte order mark.
void AppendField(QByteArray& out, const QByteArray& field, bool quoteCommas = false)
{
    // The mark matters only for the first field of the output, hence the test for an empty buffer:
    // ReadWktCsv drops those bytes at the start, whereas a quote before them keeps them part of
    // the name.
    const bool quote = field.contains(';') || field.contains('"') || field.contains('\n')
        || field.contains('\r') || (quoteCommas && (field.contains(',') || field.contains('\t')))
        || (out.isEmpty() && field.startsWith("\xEF\xBB\xBF"));
    if (quote) {
        QByteArray q = field;
        q.replace("\"", "\"\"");
        out += '"' + q + '"';
    } else {
        out += field;
    }
}

}  // namespace

// Counts the vertices as stored, so a ring's closing vertex is counted too: a square counts as 5.
size_t TWktShape::VertexCount() const
{
    size_t n = 0;
    for (const TWktPart& p : Parts) n += p.Coords.size();
    return n;
}

// Reads one geometry. On failure the shape is emptied, so no half-read parts reach the caller;
// error may be null.
bool ParseWkt(QByteArrayView text, TWktShape& shape, QString* error)
{
    TWktParser parser(std::string_view(text.data(), size_t(text.size())));
    if (parser.Parse(shape)) return true;
    shape = TWktShape();
    if (error) *error = parser.Error();
    return false;
}

// Replaces the table's content. Lines are numbered from 1 with blank ones included, so messages
// match what an editor shows. Lines are cut before quotes are looked at, so a quoted field has to
// end on the line it starts on.
bool ReadWktCsv(QByteArrayView bytes, TWktTable& table, QString* error)
{
    table = TWktTable();
    std::string_view s(bytes.data(), size_t(bytes.size()));
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    // Every failure leaves through here, which drops the records read so far; a caller sees either
    // the whole table or an empty one.
    auto fail = [&](int line, const QString& what) {
        table = TWktTable();
        if (error) *error = U("řádek %1: %2").arg(line).arg(what);
        return false;
    };
    // Checked over the whole text first, so the later conversions to QString work on valid UTF-8.
    if (const int bad = FirstNonUtf8Line(s)) return fail(bad, U("text není v kódování UTF-8"));

    int line = 0;
    bool header = true;
    char sep = ';';
    int columns = 0;
    std::vector<std::string> fields;
    QString what;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('\n', pos);
        if (end == std::string_view::npos) end = s.size();
        std::string_view text = s.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        // Takes off the CR of a CRLF line end, which would otherwise stick to the last field.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.find('\0') != std::string_view::npos) return fail(line, U("řádek obsahuje nulový bajt"));
        // Skipped before and after the header alike, but already counted in the line number.
        if (text.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (header) {
            // The header line alone decides the separator for the whole file: a semicolon wins
            // over a tab, and a comma is the fallback. "a,b;wkt" thus has two columns, "a,b" and
            // "wkt".
            sep = text.find(';') != std::string_view::npos  ? ';'
                : text.find('\t') != std::string_view::npos ? '\t'
                                                            : ',';
            if (!SplitFields(text, sep, fields, &what)) return fail(line, what);
            table.WktColumn = -1;
            for (size_t i = 0; i < fields.size(); ++i) {
                const QString name = Lower(fields[i]);
                if (name == QLatin1String("wkt")) {
                    if (table.WktColumn >= 0) return fail(line, U("záhlaví má sloupec \"wkt\" dvakrát"));
                    table.WktColumn = int(i);
                } else {
                    // The geometry column is left out of Columns, and below out of Values too, so
                    // the same index fits both; WktColumn remembers where it stood.
                    table.Columns << Text(fields[i]).trimmed();
                }
            }
            if (table.WktColumn < 0) return fail(line, U("záhlaví nemá sloupec \"wkt\" s geometrií"));
            // Includes the geometry column. Each later line must have exactly this many fields,
            // which also makes the index WktColumn valid for it.
            columns = int(fields.size());
            header = false;
            continue;
        }
        if (!SplitFields(text, sep, fields, &what)) return fail(line, what);
        if (int(fields.size()) != columns)
            return fail(line, U("řádek má %1 polí, záhlaví jich má %2").arg(fields.size()).arg(columns));
        TWktRecord record;
        record.Line = line;
        const std::string& wkt = fields[size_t(table.WktColumn)];
        if (wkt.find_first_not_of(" \t") == std::string::npos)
            return fail(line, U("pole \"wkt\" je prázdné"));
        if (!ParseWkt(QByteArrayView(wkt.data(), qsizetype(wkt.size())), record.Shape, &what))
            return fail(line, what);
        // Attribute values keep their blanks; only header names are trimmed.
        for (size_t i = 0; i < fields.size(); ++i)
            if (int(i) != table.WktColumn) record.Values << Text(fields[i]);
        table.Records.push_back(std::move(record));
    }
    // Reached when the text is empty or blank throughout. The line named is the one after the
    // last: 1 for an empty file.
    if (header) return fail(line + 1, U("soubor nemá řádek záhlaví"));
    return true;
}

bool ReadWktCsvFile(const QString& path, TWktTable& table, QString* error)
{
    table = TWktTable();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = U("Soubor %1 nelze číst: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // readAll gives no sign of failure in its result, so a read broken off midway is noticed only
    // through the file's error state.
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = U("Soubor %1 nelze číst: %2").arg(path, f.errorString());
        return false;
    }
    QString what;
    if (ReadWktCsv(bytes, table, &what)) return true;
    // The inner message already starts with the line, so the two join as file, line and fault.
    if (error) *error = U("Soubor %1, %2").arg(path, what);
    return false;
}

// Appends the WKT to out. The checks come before the first append, so on failure out is as it was.
// They mirror the parser's rules: finite coordinates, one vertex to a point, two or more to a
// line, closed rings of four or more.
bool ShapeToWkt(const TWktShape& shape, QByteArray& out, QString* error)
{
    auto fail = [&](const QString& what) {
        if (error) *error = what;
        return false;
    };
    if (shape.Parts.empty()) return fail(U("geometrie nemá žádnou část"));
    for (const TWktPart& p : shape.Parts) {
        for (const TDoubleCoord& c : p.Coords)
            if (!std::isfinite(c.X) || !std::isfinite(c.Y)) return fail(U("souřadnice není konečné číslo"));
    }
    const bool points = shape.Kind == TWktKind::Point || shape.Kind == TWktKind::MultiPoint;
    const bool lines = shape.Kind == TWktKind::LineString || shape.Kind == TWktKind::MultiLineString;
    for (const TWktPart& p : shape.Parts) {
        if (points && p.Coords.size() != 1) return fail(U("bod nemá právě jeden vrchol"));
        if (lines && p.Coords.size() < 2) return fail(U("linie má méně než dva body"));
        if (!points && !lines) {
            if (p.Coords.size() < 4) return fail(U("prstenec plochy má méně než čtyři body"));
            if (!(p.Coords.front() == p.Coords.back())) return fail(U("prstenec plochy není uzavřen"));
        }
    }
    const bool single = shape.Kind == TWktKind::Point || shape.Kind == TWktKind::LineString;
    if (single && shape.Parts.size() != 1) return fail(U("jednoduchá geometrie má víc částí"));
    // A hole belongs to the outer ring before it, so a leading hole would have no polygon to go
    // into.
    if (!points && !lines && shape.Parts.front().Hole)
        return fail(U("díra plochy stojí před jejím vnějším prstencem"));
    if (shape.Kind == TWktKind::Polygon) {
        for (size_t i = 1; i < shape.Parts.size(); ++i)
            if (!shape.Parts[i].Hole) return fail(U("plocha má dva vnější prstence (patří do MULTIPOLYGON)"));
    }

    // Indexed by the value of the kind, so the order here must follow that of TWktKind.
    static const char* const kNames[]
        = {"POINT", "LINESTRING", "POLYGON", "MULTIPOINT", "MULTILINESTRING", "MULTIPOLYGON"};
    out += kNames[int(shape.Kind)];
    out += ' ';
    switch (shape.Kind) {
    case TWktKind::Point:
    case TWktKind::LineString:
        AppendCoords(out, shape.Parts.front().Coords);
        break;
    case TWktKind::MultiPoint:
    case TWktKind::MultiLineString:
        out += '(';
        // Each point gets brackets of its own, as in MULTIPOINT ((1 2), (3 4)), a form the parser
        // reads back.
        for (size_t i = 0; i < shape.Parts.size(); ++i) {
            if (i) out += ", ";
            AppendCoords(out, shape.Parts[i].Coords);
        }
        out += ')';
        break;
    case TWktKind::Polygon:
    case TWktKind::MultiPolygon: {
        const bool multi = shape.Kind == TWktKind::MultiPolygon;
        if (multi) out += '(';
        for (size_t i = 0; i < shape.Parts.size(); ++i) {
            const bool outer = !shape.Parts[i].Hole;
            // An outer ring after the first closes the polygon before it and opens the next; a
            // hole just continues the current one. Outer A, hole B, outer C thus become ((A, B),
            // (C)), the last two brackets coming after the loop.
            if (outer && i)
                out += multi ? "), (" : ", ";
            else if (outer)
                out += '(';
            else
                out += ", ";
            AppendCoords(out, shape.Parts[i].Coords);
        }
        out += ')';
        if (multi) out += ')';
        break;
    }
    }
    return true;
}

// Appends to out without clearing it, and always separates with semicolons. The header is written
// even when there are no records. On a bad shape the header and the rows before it remain in out,
// so the result is of use only when true is returned.
bool WriteWktCsv(const TWktTable& table, QByteArray& out, QString* error)
{
    const int fields = int(table.Columns.size()) + 1;
    // A position outside the row is moved to its nearest end: with two attribute columns, -1 puts
    // the geometry first and 9 puts it last.
    const int wktAt = std::clamp(table.WktColumn, 0, fields - 1);
    // Here i runs over the written fields and c over the attributes; c stands still at the
    // geometry column, which is how the WKT is slipped in between them.
    for (int i = 0, c = 0; i < fields; ++i) {
        if (i) out += ';';
        AppendField(out, i == wktAt ? QByteArray("wkt") : table.Columns[c++].toUtf8());
    }
    out += '\n';
    QByteArray wkt;
    for (const TWktRecord& r : table.Records) {
        wkt.clear();
        QString what;
        if (!ShapeToWkt(r.Shape, wkt, &what)) {
            // Names the line the record was read from, kept in its Line, not the row being
            // written.
            if (error) *error = U("záznam z řádku %1: %2").arg(r.Line).arg(what);
            return false;
        }
        // A record with fewer values than there are columns is filled up with empty fields, and
        // surplus values are not written, so each row has as many fields as the header, as
        // ReadWktCsv demands.
        for (int i = 0, c = 0; i < fields; ++i) {
            if (i) out += ';';
            // With the geometry as the only column the header is just "wkt", and a reader then
            // falls back to the comma; unquoted, LINESTRING (0 0, 1 1) would be split into two
            // fields.
            if (i == wktAt)
                AppendField(out, wkt, fields == 1);
            else
                AppendField(out, c < r.Values.size() ? r.Values[c++].toUtf8() : QByteArray());
        }
        out += '\n';
    }
    return true;
}
