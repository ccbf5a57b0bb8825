#include "core/text/casefold.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every pair of a table of texts: equal with letter case ignored here
// exactly when their folded copies are equal, with equal hashes then; the
// table holds letters outside Latin-1 and outside the basic plane, letters
// whose fold is another letter's (the Kelvin sign, final sigma, the capital
// sharp s), a lone surrogate, and texts that differ only in length.
TEST(CaseFold, AgreesWithTheFoldedCopies)
{
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("aa"),
        QStringLiteral("Ab"),
        QStringLiteral("aB"),
        QStringLiteral("{0A1B-FF}"),
        QStringLiteral("{0a1b-ff}"),
        QStringLiteral("{0a1b-fg}"),
        QStringLiteral("Č"),
        QStringLiteral("č"),
        QStringLiteral("c"),
        QStringLiteral("ß"),
        QString::fromUcs4(U"\u1E9E"),
        QStringLiteral("ss"),
        QString::fromUcs4(U"\u212A"),
        QStringLiteral("k"),
        QStringLiteral("K"),
        QStringLiteral("Σ"),
        QStringLiteral("σ"),
        QStringLiteral("ς"),
        QStringLiteral("İ"),
        QStringLiteral("i"),
        QStringLiteral("ı"),
        QString::fromUcs4(U"\U00010400"),
        QString::fromUcs4(U"\U00010428"),
        QString::fromUcs4(U"\U00010400x"),
        QString(QChar(0xD801)),
        QString(QChar(0xD801)) + QChar(u'x'),
        // Four ASCII units at a time, and letters that fold into ASCII.
        QStringLiteral("abcdefgh"),
        QStringLiteral("ABCDefgH"),
        QStringLiteral("ABCDEFGHI"),
        QStringLiteral("ABCDč"),
        QStringLiteral("abcdČ"),
        QString::fromUcs4(U"\u212A\u212A\u212A\u212Ax"),
        QStringLiteral("kkkkX"),
        QStringLiteral("x@[`{Z"),
        QStringLiteral("X`{@[z"),
        QStringLiteral("ZzAa"),
        QStringLiteral("zZaA"),
        QStringLiteral("@@@@"),
        QStringLiteral("````"),
        QStringLiteral("[[[["),
        QStringLiteral("{{{{"),
        QString::fromUcs4(U"abcd\U00010400efg"),
        QString::fromUcs4(U"ABCD\U00010428EFG"),
        QString::fromUcs4(U"ABC\U00010428DEFG"),
    };
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const bool same = a.toCaseFolded() == b.toCaseFolded();
            EXPECT_EQ(dx::text::SameFolded(a, b), same) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(dx::text::FoldedHash(a) == dx::text::FoldedHash(b), same)
                << a.toStdString() << " / " << b.toStdString();
        }
}

}  // namespace
