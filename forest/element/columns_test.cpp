/*
 * Checks that equal short texts share their characters and that sharing never lets one holder's
 * change reach another. The first tests call SharedShortText directly, around its length limit,
 * with more texts than it can keep and from two threads. The later ones go through TTextCells and
 * through the names of records in two sets.
 */
#include "forest/element/columns.h"

#include "forest/element/forestelement.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SharedShortText, AnswersTheSameTextAndSharesOnlyShortOnes)
{
    struct Case {
        QString text;
        bool shared;  // a second equal text gets the characters of the first
    };
    // Null and empty texts are answered before the table is touched.
    EXPECT_TRUE(SharedShortText(QString()).isNull());
    EXPECT_TRUE(SharedShortText(QLatin1String("")).isEmpty());
    const Case cases[] = {
        {QStringLiteral("1"), true}, {QStringLiteral(" 1 "), true}, {QStringLiteral("PSK  1 "), true},
        {QStringLiteral("ETAZ  1a"), true}, {QStringLiteral("Žďár 12"), true},
        {QStringLiteral("123456789012"), true},    // the longest kept
        {QStringLiteral("1234567890123"), false},  // one more
    };
    for (const Case& c : cases) {
        // Equal texts made apart, as two rows' values are.
        const QString first = SharedShortText(QString(c.text.constData(), c.text.size()));
        // Built from the raw characters, so it shares nothing with the first text until
        // SharedShortText answers.
        const QString again(c.text.constData(), c.text.size());
        const QString second = SharedShortText(again);
        EXPECT_EQ(first, c.text);
        EXPECT_EQ(second, c.text);
        EXPECT_EQ(second.isSharedWith(first), c.shared) << c.text.toStdString();
        if (!c.shared) {
            // A text over the limit comes back as the very one given, not as a fresh copy.
            EXPECT_TRUE(second.isSharedWith(again)) << c.text.toStdString();
        }
    }
}

TEST(SharedShortText, ChangingAnAnswerChangesNoOtherText)
{
    const QString kept = SharedShortText(QString::fromLatin1("SM"));
    QString changed = SharedShortText(QString::fromLatin1("SM"));
    ASSERT_TRUE(changed.isSharedWith(kept));
    // Writing to a shared QString detaches it first, so the kept text and the table's own stay
    // "SM".
    changed[0] = QLatin1Char('B');
    changed.append(QLatin1Char('K'));
    EXPECT_EQ(changed, QStringLiteral("BMK"));
    EXPECT_EQ(kept, QStringLiteral("SM"));
    EXPECT_EQ(SharedShortText(QString::fromLatin1("SM")), QStringLiteral("SM"));
}

TEST(SharedShortText, TextsOfManyKindsStayEachTheirOwn)
{
    // More distinct texts than the table holds, in turns, with texts that
    // differ in one character or in length only.
    QStringList texts;
    // Gives 10000 distinct texts for 1024 places, so many must displace others.
    for (int i = 0; i < 5000; ++i) texts << QString::number(i) << QString::number(i) + QLatin1Char(' ');
    // The second round asks again for texts displaced in the first, which must still come back
    // right.
    for (int round = 0; round < 2; ++round)
        for (const QString& t : texts) ASSERT_EQ(SharedShortText(QString(t.constData(), t.size())), t);
}

TEST(SharedShortText, EachThreadKeepsItsOwnAndAnswersAlike)
{
    const QString here = SharedShortText(QStringLiteral("DIL A"));
    QString there;
    std::thread other([&] { there = SharedShortText(QString::fromLatin1("DIL A")); });
    // The join must come before there is read. The other thread's table ends with it, but the
    // answer holds its own reference to the characters.
    other.join();
    EXPECT_EQ(there, here);
    EXPECT_EQ(SharedShortText(QString::fromLatin1("DIL A")), QStringLiteral("DIL A"));
}

TEST(TextCells, EqualShortTextsOfTwoRecordsAreSharedAndChangedApart)
{
    TTextCells a;
    TTextCells b;
    // Cell 3 is set first and lies in place, cell 5 goes to the list, so both kinds of storage are
    // tested.
    a.Set(3, QString::fromLatin1(" 1 "));
    b.Set(3, QString::fromLatin1(" 1 "));
    a.Set(5, QString::fromLatin1("BK"));
    b.Set(5, QString::fromLatin1("BK"));
    EXPECT_TRUE(a.Get(3).isSharedWith(b.Get(3)));
    EXPECT_TRUE(a.Get(5).isSharedWith(b.Get(5)));
    // A change of one record's text leaves the other's.
    a.Set(3, QString::fromLatin1(" 2 "));
    // An empty text drops the cell, which leaves record a with one cell while b keeps two.
    a.Set(5, QString());
    EXPECT_EQ(a.Get(3), QStringLiteral(" 2 "));
    EXPECT_EQ(a.Get(5), QString());
    EXPECT_EQ(b.Get(3), QStringLiteral(" 1 "));
    EXPECT_EQ(b.Get(5), QStringLiteral("BK"));
    EXPECT_EQ(b.CellCount(), 2);
    EXPECT_EQ(a.CellCount(), 1);
}

TEST(TextCells, ARecordsNameMadeFromItsKeyIsSharedAndRenamedApart)
{
    TLesniMnozina one;
    TLesniMnozina two;
    for (TLesniMnozina* set : {&one, &two}) {
        set->SetPredponaName(QStringLiteral("PSK"));
        set->SetNovyPrvek(QString::fromLatin1(" 1 "));
        // Stops here if no current record was made, as the names below are read through that
        // pointer.
        ASSERT_NE(set->AktualniPrvek(), nullptr);
    }
    TElement* first = one.AktualniPrvek();
    TElement* second = two.AktualniPrvek();
    // The prefix, a space and the key " 1 " make 7 characters, within the limit of 12 for sharing.
    EXPECT_EQ(first->GetName(), QStringLiteral("PSK  1 "));
    EXPECT_TRUE(first->GetName().isSharedWith(second->GetName()));
    first->SetName(QStringLiteral("PSK  2 "));
    EXPECT_EQ(second->GetName(), QStringLiteral("PSK  1 "));
    // Lookup by name must follow the rename in the first set alone: the old name is gone there but
    // still found in the second.
    EXPECT_EQ(two.FindElementName(QStringLiteral("PSK  1 ")), second);
    EXPECT_EQ(one.FindElementName(QStringLiteral("PSK  1 ")), nullptr);
    EXPECT_EQ(one.FindElementName(QStringLiteral("PSK  2 ")), first);
}

}  // namespace
