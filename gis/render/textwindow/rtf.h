#pragma once
// The protocol window's rich text files: lines of text, each in one colour.
//
// Written: "{\rtf1\ansi\ansicpg1250\deff0", a font table of one font, a
// colour table of the colours used ("\red R\green G\blue B;" each), then
// every line as "\cfN " + its text + "\par" (the last line without
// "\par"), "}". Characters of code page 1250 above 127 as "\'hh", others
// as "\uN?", and "\", "{", "}" escaped with "\".
//
// Read: the text of the groups that are not destinations (font and colour
// tables, "\*" groups are skipped except that the colour table gives the
// colours), "\par" and "\line" end a line, "\cfN" picks a colour, "\'hh"
// is a code page 1250 byte, "\uN" a character (the following "?" skipped),
// "\tab" a tab. Anything else is ignored; damaged input never fails.
#include <QByteArray>
#include <QString>

#include <vector>

struct TRtfLine {
    QString text;
    qint32 color = 0;  // an engine colour, 0x00BBGGRR
    bool operator==(const TRtfLine&) const = default;
};

QByteArray WriteProtocolRtf(const std::vector<TRtfLine>& lines);
std::vector<TRtfLine> ReadProtocolRtf(const QByteArray& rtf);
