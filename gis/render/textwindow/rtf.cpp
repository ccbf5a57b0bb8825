/*
 * Turns coloured text lines into rich text bytes and back. The writer first gathers the distinct
 * colours, since the table has to stand before the lines that refer to it by position. The reader
 * is one forward scan over the bytes with a stack of group states; the characters it accepts pass
 * through one lambda, which decides whether they are kept and which colour their line gets.
 * Neither direction keeps state between calls.
 */
#include "gis/render/textwindow/rtf.h"

#include "platform/encoding/codepage.h"

#include <algorithm>

namespace {

// Groups nested deeper than this are read as text of the deepest level.
constexpr int kMaxDepth = 256;

// Drops the top byte, so colours that differ only there share one table entry.
quint32 Rgb(qint32 color) { return quint32(color) & 0xFFFFFF; }

}  // namespace

QByteArray WriteProtocolRtf(const std::vector<TRtfLine>& lines)
{
    std::vector<quint32> colors;
    for (const TRtfLine& l : lines)
        if (std::find(colors.begin(), colors.end(), Rgb(l.color)) == colors.end())
            colors.push_back(Rgb(l.color));
    QByteArray out
        = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n{\\colortbl;";
    for (quint32 c : colors)
        out += QByteArray("\\red") + QByteArray::number(c & 0xFF) + "\\green"
            + QByteArray::number((c >> 8) & 0xFF) + "\\blue" + QByteArray::number((c >> 16) & 0xFF) + ";";
    out += "}\r\n";
    const auto* table = dx::encoding::singleByteTable("CP1250");
    for (size_t i = 0; i < lines.size(); ++i) {
        const TRtfLine& l = lines[i];
        // The search cannot miss, as the table was built from these same lines. The 1 is added
        // because the lone ";" after \colortbl is entry 0: lines coloured 0, 0xFF, 0 get \cf1,
        // \cf2, \cf1.
        const auto index = std::find(colors.begin(), colors.end(), Rgb(l.color)) - colors.begin() + 1;
        // The space ends the number; without it a line starting with a digit would lengthen it.
        out += "\\cf" + QByteArray::number(qint64(index)) + " ";
        for (QChar ch : l.text) {
            const char16_t c = ch.unicode();
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c == '\t') {
                out += "\\tab ";
            } else if (c >= 0x20 && c < 0x80) {
                out += char(c);
            } else if (c < 0x20) {
                continue;
            } else if (table && table->fromUnicode.contains(c)) {
                out += "\\'"
                    + QByteArray::number(quint8(table->fromUnicode.value(c)), 16).rightJustified(2, '0');
            } else {
                // The number is signed 16-bit, so 61623 goes out as -3913; a character beyond 16
                // bits goes out as its two surrogates.
                out += "\\u" + QByteArray::number(qint16(c)) + "?";
            }
        }
        if (i + 1 < lines.size()) out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

std::vector<TRtfLine> ReadProtocolRtf(const QByteArray& rtf)
{
    std::vector<TRtfLine> lines(1);
    // The colour table: entry 0 is the default colour.
    std::vector<qint32> colors;
    // Per group: whether its text is skipped, whether it is the colour table.
    struct Group {
        bool skip = false;
        bool colorTable = false;
    };
    // The bottom entry is never popped, so stack.back() stays valid with surplus closing braces.
    std::vector<Group> stack {Group {}};
    int red = 0, green = 0, blue = 0;
    qint32 current = 0;
    int skipAfterUnicode = 0;
    const auto* table = dx::encoding::singleByteTable("CP1250");
    auto text = [&](QChar c) {
        if (stack.back().skip) return;
        if (skipAfterUnicode > 0) {
            --skipAfterUnicode;
            return;
        }
        // The first character kept fixes the line's colour; a later \cf in the same line does not
        // change it.
        if (lines.back().text.isEmpty()) lines.back().color = current;
        lines.back().text += c;
    };
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    bool groupStart = false;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // The copy hands skip down, so groups inside a skipped one are skipped too.
            if (stack.size() < size_t(kMaxDepth)) stack.push_back(stack.back());
            stack.back().colorTable = false;
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1) stack.pop_back();
            groupStart = false;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (stack.back().colorTable && c == ';') {
                colors.push_back(qint32(red | (green << 8) | (blue << 16)));
                red = green = blue = 0;
            } else {
                text(QChar::fromLatin1(c));
            }
            groupStart = false;
            ++i;
            continue;
        }
        // A control word, symbol or escaped character.
        ++i;
        if (i >= n) break;
        const char d = rtf[i];
        if (d == '\\' || d == '{' || d == '}') {
            text(QChar::fromLatin1(d));
            ++i;
            groupStart = false;
            continue;
        }
        if (d == '*') {
            stack.back().skip = true;
            ++i;
            continue;
        }
        if (d == '\'') {
            bool ok = false;
            const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
            // Steps over both digits even when they are not hex; it may pass the end, which the
            // loop test catches.
            i += 3;
            if (ok && byte >= 0 && byte < 256)
                text(table ? QChar(table->toUnicode[byte]) : QChar::fromLatin1(char(byte)));
            groupStart = false;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(d))) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        const QByteArray word = rtf.mid(i, std::min<qsizetype>(j - i, 32));
        qsizetype k = j;
        if (k < n && rtf[k] == '-') ++k;
        while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
        // Eleven characters fit the longest int, -2147483648; toInt itself rejects 99999999999.
        bool hasNumber = false;
        // A number too large for an int counts as none.
        const int number = k - j <= 11 ? rtf.mid(j, k - j).toInt(&hasNumber) : 0;
        // One space belongs to the control word; a second one is text.
        if (k < n && rtf[k] == ' ') ++k;
        i = k;
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (atGroupStart && (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict"))
            stack.back().skip = true;
        else if (atGroupStart && word == "colortbl") {
            // Skipping hides the table's letters as text, while its ";" and the colour words are
            // still handled.
            stack.back().skip = true;
            stack.back().colorTable = true;
        } else if (word == "red")
            red = std::clamp(number, 0, 255);
        else if (word == "green")
            green = std::clamp(number, 0, 255);
        else if (word == "blue")
            blue = std::clamp(number, 0, 255);
        else if (word == "cf") {
            current = hasNumber && number >= 0 && size_t(number) < colors.size() ? colors[size_t(number)] : 0;
        } else if ((word == "par" || word == "line") && !stack.back().skip) {
            lines.push_back({QString(), current});
        } else if (word == "tab") {
            text(QLatin1Char('\t'));
        } else if (word == "u" && hasNumber) {
            text(QChar(char16_t(number < 0 ? number + 65536 : number)));
            // Set after the character is stored, or the character would be swallowed itself.
            skipAfterUnicode = 1;
        }
    }
    // A closing \par leaves an empty line behind, dropped here; after that a lone empty line means
    // there was no text.
    if (lines.size() > 1 && lines.back().text.isEmpty()) lines.pop_back();
    if (lines.size() == 1 && lines.back().text.isEmpty()) lines.clear();
    return lines;
}
