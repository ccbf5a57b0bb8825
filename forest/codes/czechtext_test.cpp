// Czech texts in the older 8-bit encodings.
#include "forest/codes/czechtext.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ForestHelpers, Encodings)
{
    EXPECT_EQ(
        RemoveCzechDiacritics(U("Žluťoučký kůň úpěl ďábelské ódy")), U("Zlutoucky kun upel dabelske ody"));
    // CP852 bytes held as their Windows-1250 characters: 0xAC (¬) is Č, 0xA0 (nbsp) is á.
    EXPECT_EQ(ConvertCP852ToAnsi(QString(QChar(0xAC)) + U("esk") + QChar(0xA0)), U("Česká"));
    // The program's own variant: 0xC5 (Ĺ) stands for Á first (its first position).
    EXPECT_EQ(ConvertAltCzechToAnsi(QString(QChar(0x0139)) + U("x")), U("Áx"));
    EXPECT_EQ(DecodeHexCzechLetters(U("p9FD8A1t E7a")), U("pčěít ša"));
    EXPECT_EQ(DecodeHexCzechLetters(U("9F")), U("č"));
    EXPECT_EQ(DecodeHexCzechLetters(U("9f")), U("9f"));  // upper-case hex digits only
}

}  // namespace
