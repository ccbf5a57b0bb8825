#include "platform/encoding/codepage.h"

#include <gtest/gtest.h>

using namespace dx::encoding;

TEST(CodePage, Cp1250AndCp852BothWays)
{
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const QByteArray cp1250 = toCodePage(czech, "CP1250");
    EXPECT_EQ(cp1250.size(), czech.size());
    EXPECT_EQ(toCodePage(QStringLiteral("č"), "CP1250"), QByteArray("\xE8"));
    EXPECT_EQ(toCodePage(QStringLiteral("Š"), "CP1250"), QByteArray("\x8A"));
    EXPECT_EQ(toCodePage(QStringLiteral("č"), "CP852"), QByteArray("\x9F"));
    EXPECT_EQ(fromCodePage(cp1250, "CP1250"), czech);
    EXPECT_EQ(fromCodePage(toCodePage(czech, "CP852"), "CP852"), czech);

    // What the code page cannot hold becomes '?', one per character, also
    // for characters outside the basic plane.
    EXPECT_EQ(toCodePage(QStringLiteral("a€b漢c") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("d"),
                         "CP1250"),
              QByteArray("a\x80" "b?c?d"));
    // Bytes the code page leaves undefined do not stop the conversion.
    EXPECT_EQ(fromCodePage(QByteArray("a\x81" "b"), "CP1250"),
              QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b"));
    EXPECT_TRUE(toCodePage(QString(), "CP1250").isEmpty());
    EXPECT_TRUE(fromCodePage(QByteArray(), "CP1250").isEmpty());

    // A long text exercises the growing output buffer.
    const QString longText = czech.repeated(2000);
    EXPECT_EQ(fromCodePage(toCodePage(longText, "CP1250"), "CP1250"), longText);
}

#include <iconv.h>

// The single-byte code pages read through a table; every byte must read as
// iconv reads it, alone and inside a text, including the undefined ones.
TEST(CodePage, TableReadsEveryByteAsIconvDoes)
{
    for (const char* cp : {"CP1250", "cp852", "CP1252", "CP437"}) {
        iconv_t cd = iconv_open("UTF-16LE", cp);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << cp;
        QString all;
        QByteArray allBytes;
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            char16_t out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
            const QString expected = ok ? QString(QChar(out[0])) : QString(QChar(0xFFFD));
            EXPECT_EQ(fromCodePage(QByteArray(1, char(b)), cp), expected) << cp << " byte " << b;
            all += expected;
            allBytes += char(b);
        }
        iconv_close(cd);
        EXPECT_EQ(fromCodePage(allBytes, cp), all) << cp;
    }
    // A code page not in the table still converts (through iconv).
    EXPECT_EQ(fromCodePage(QByteArray("a\xE9"), "ISO-8859-2"), QString::fromUtf8("aé"));
}
