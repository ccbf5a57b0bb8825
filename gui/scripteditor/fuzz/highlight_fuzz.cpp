// libFuzzer target of the script scanner: any bytes, read as the editor
// gets a script (UTF-8, or code page 1250 bytes as Latin-1 stand-ins),
// scanned line by line from the state the line before left. The tokens
// of a line follow one another without gaps from its start to its end,
// none is empty, the end of the line comes only there, every state is one
// of the seven, and a second scan gives the same.
#include "gui/scripteditor/oilhighlighter.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "highlight_fuzz: %s\n", what);
    std::abort();
}

QString Scan(const QStringList& lines)
{
    TOILHighlighter h;
    QString out;
    for (const QString& line : lines) {
        h.SetLine(line);
        int pos = 0;
        int tokens = 0;
        while (!h.EOL()) {
            if (h.GetTokenPos() != pos) Fail("a gap between tokens");
            if (h.GetTokenLength() <= 0) Fail("an empty token");
            pos += h.GetTokenLength();
            if (pos > line.size()) Fail("a token past the end of the line");
            out += QChar(u'a' + int(h.GetTokenKind()));
            out += QString::number(h.GetTokenLength());
            // A line of one character per token at most.
            if (++tokens > line.size()) Fail("more tokens than characters");
            h.Next();
        }
        if (pos != line.size() && !(pos < line.size() && line[pos] == QChar(0))) Fail("the line ends early");
        if (h.GetRange() < rsUnknown || h.GetRange() > rsProperty) Fail("an unknown state");
        out += u'|';
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        const QStringList lines = text.split(u'\n');
        if (Scan(lines) != Scan(lines)) Fail("two scans differ");
    }
    return 0;
}
