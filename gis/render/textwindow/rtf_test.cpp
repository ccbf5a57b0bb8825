// The protocol window's rich text: what it writes reads back line by line
// with colours and every character, and damaged or foreign rich text reads
// without failing.
#include "gis/render/textwindow/rtf.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Compares texts and colours. The lines cover escaped braces and backslash, a tab, a CP1250
// character above 127 and characters outside that page; the last one is a single space, which
// survives because the reader drops a final line only when it is empty.
TEST(ProtocolRtf, WhatIsWrittenReadsBack)
{
    const std::vector<TRtfLine> lines = {
        {QStringLiteral("Dílec 12a"), 0},
        {QStringLiteral("{závorky} a \\ lomítko\tTab"), 0x0000FF},
        {QStringLiteral("€ 漢 ☃"), 0xFF0000},
        {QStringLiteral(" "), 0x0000FF},
    };
    const QByteArray rtf = WriteProtocolRtf(lines);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
    for (char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "7-bit only";
    EXPECT_EQ(ReadProtocolRtf(rtf), lines);
    // No lines still write a header and a font table, none of which may come back as text.
    EXPECT_TRUE(ReadProtocolRtf(WriteProtocolRtf({})).empty());
}

// Uses unrtf as an independent reader, so a mistake shared by the writer and reader here would
// still show; skipped where the program is not installed.
TEST(ProtocolRtf, OtherProgramsReadTheText)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty()) GTEST_SKIP() << "unrtf is missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(WriteProtocolRtf({{QStringLiteral("Smrk ztepilý ž"), 0}, {QStringLiteral("Buk"), 0x0000FF}}));
    // Closing flushes the bytes to disk before the other process reads them.
    f.close();
    QProcess p;
    p.start(unrtf, {QStringLiteral("--html"), path});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The letters of code page 1250 and the colours as the file says them.
    EXPECT_TRUE(out.contains(QStringLiteral("Smrk ztepil&yacute; &#382;"))) << qPrintable(out);
    // Red sits in the low byte, so 0x0000FF must come out as #ff0000.
    EXPECT_TRUE(out.contains(QStringLiteral("<font color=\"#ff0000\">Buk"))) << qPrintable(out);
}

TEST(ProtocolRtf, DamagedInputReadsWithoutFailing)
{
    const struct {
        const char* name;
        QByteArray rtf;
        QStringList texts;
    } cases[] = {
        {"empty", QByteArray(), {}},
        {"text without rtf", QByteArray("plain"), {"plain"}},
        {"unclosed groups", QByteArray("{\\rtf1{{{abc"), {"abc"}},
        {"too many closing braces", QByteArray("}}}{\\rtf1 x}}}}"), {"x"}},
        {"a backslash at the end", QByteArray("{\\rtf1 a\\"), {"a"}},
        {"a broken hex escape", QByteArray("{\\rtf1 a\\'zz b\\'"), {"a b"}},
        {"a colour index out of the table", QByteArray("{\\rtf1{\\colortbl;\\red255;}\\cf99 x\\cf-5 y}"),
            {"xy"}},
        {"a huge number", QByteArray("{\\rtf1\\cf99999999999999999 x\\u99999999999 y}"), {"xy"}},
        {"a long control word", QByteArray("{\\rtf1\\") + QByteArray(5000, 'a') + " z}", {"z"}},
        {"deep nesting", QByteArray(100000, '{') + "deep" + QByteArray(100000, '}'), {"deep"}},
        {"skipped destinations", QByteArray("{\\rtf1{\\*\\generator x;}{\\info{\\title t}}body\\par end}"),
            {"body", "end"}},
        {"a negative unicode", QByteArray("{\\rtf1\\u-3913?x}"), {QString(QChar(char16_t(61623))) + "x"}},
    };
    for (const auto& tc : cases) {
        QStringList texts;
        for (const TRtfLine& l : ReadProtocolRtf(tc.rtf)) texts << l.text;
        EXPECT_EQ(texts, tc.texts) << tc.name;
    }
}
