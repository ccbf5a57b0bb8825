/*
 * Checks the text style reader on the shipped file, on text that covers the keys and number forms,
 * on damaged lines and on a missing file. The tests that go through LoadFile first set a
 * HeadlessUi with ScopedUi, so that they can ask it afterwards which messages were shown. The test
 * of keys calls Load directly, which shows none.
 */
#include "gis/render/symbols/textstyles.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

TEST(TextStyles, ShippedStylesRead)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TTextStyles styles;
    styles.LoadFile(QDir(QStringLiteral(DX_SYMBOLS_SOURCE)).filePath(QStringLiteral("Styly.txt")));
    EXPECT_FALSE(styles.IsEmpty());
    // On failure the problem texts are printed, and they name the damaged lines.
    EXPECT_TRUE(styles.Problems().isEmpty()) << styles.Problems().join(u'\n').toStdString();
    EXPECT_TRUE(ui.texts(Interaction::Kind::Message).isEmpty());
}

TEST(TextStyles, KeysModesAndNumbers)
{
    TTextStyles styles;
    // The text holds the odd cases together: a comment and a key before the first [STYL], a tag in
    // small letters with spaces round it, decimal commas and points, the unknown key JINY, and a
    // fifth style without [END].
    styles.Load("; styles\n"
                "NAZEV=outside\n"
                "  [styl]  \n"
                " nazev =  Číslo porostu \n"
                "DRUH=7\nREZIM=m\nFONT=3\nVYSKA=2,5\nSIRKA=0.8\nSKLON=15\nROZESTUPY=0,2\n"
                "BARVA=13\nDRUHCARY=2\nSILAPERA=0.35\nJINY=5\n"
                "[END]\n"
                "[STYL]\nDRUH=8\nREZIM=x\n[END]\n"
                "[STYL]\nDRUH=9\nREZIM=S\n[END]\n"
                "[STYL]\nDRUH=10\nREZIM=d\n[END]\n"
                "[STYL]\nDRUH=11\n");
    ASSERT_EQ(styles.Styles().size(), 4u);
    const TTextStyle& s = styles.Styles()[0];
    EXPECT_EQ(s.Nazev, QStringLiteral("Číslo porostu"));
    EXPECT_EQ(s.Druh, 7);
    EXPECT_EQ(s.RezimTextu, 2);
    EXPECT_EQ(s.Font, 3);
    EXPECT_DOUBLE_EQ(s.Vyska, 2.5);
    EXPECT_DOUBLE_EQ(s.KoefSirky, 0.8);
    EXPECT_DOUBLE_EQ(s.Sklon, 15);
    EXPECT_DOUBLE_EQ(s.Rozestupy, 0.2);
    EXPECT_EQ(s.Barva, 13);
    EXPECT_EQ(s.DruhCary, 2);
    EXPECT_DOUBLE_EQ(s.SilaPera, 0.35);
    struct Mode {
        int druh;
        quint8 mode;
    };
    // The letter x is unknown and falls back to 1, S gives 0, and the small d counts as D.
    for (const Mode m : {Mode {8, 1}, Mode {9, 0}, Mode {10, 1}}) {
        ASSERT_NE(styles.GetStyleOfCode(m.druh), nullptr) << m.druh;
        EXPECT_EQ(styles.GetStyleOfCode(m.druh)->RezimTextu, m.mode) << m.druh;
    }
    EXPECT_EQ(styles.GetStyleOfCode(11), nullptr);  // never closed
    // Neither the unknown key, the key outside a style nor the unknown mode letter counts as a
    // damaged line.
    EXPECT_TRUE(styles.Problems().isEmpty());
}

TEST(TextStyles, DamagedLineIsToldWithItsNumberAndSkipped)
{
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath(QStringLiteral("Styly.txt"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[STYL]\nDRUH=5\nFONT=osm\nVYSKA=3\nBARVA=1x\n[END]\n[STYL]\nDRUH=6\nVYSKA=abc\n[END]\n");
    // Closing writes out the buffered bytes before LoadFile opens the same file.
    f.close();
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TTextStyles styles;
    styles.LoadFile(name);
    // Both styles stay, with what their sound lines give.
    ASSERT_EQ(styles.Styles().size(), 2u);
    EXPECT_EQ(styles.Styles()[0].Druh, 5);
    EXPECT_EQ(styles.Styles()[0].Font, 0);
    EXPECT_DOUBLE_EQ(styles.Styles()[0].Vyska, 3);
    // "1x" is refused as a whole and not read as 1, so the colour keeps its default.
    EXPECT_EQ(styles.Styles()[0].Barva, 0);
    EXPECT_EQ(styles.Styles()[1].Druh, 6);
    ASSERT_EQ(styles.Problems().size(), 3);
    EXPECT_TRUE(styles.Problems()[0].contains(QStringLiteral("řádek 3")))
        << styles.Problems()[0].toStdString();
    EXPECT_TRUE(styles.Problems()[1].contains(QStringLiteral("řádek 5")));
    EXPECT_TRUE(styles.Problems()[2].contains(QStringLiteral("řádek 9")));
    // One message tells them all.
    const QStringList shown = ui.texts(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], styles.Problems().join(u'\n'));
}

TEST(TextStyles, MissingFileGivesNoStylesSilently)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TTextStyles styles;
    styles.LoadFile(QStringLiteral("no/such/Styly.txt"));
    EXPECT_TRUE(styles.IsEmpty());
    // A file that does not open ends LoadFile before the message step.
    EXPECT_TRUE(ui.interactions().empty());
}
