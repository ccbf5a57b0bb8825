// The script class: what a script gets wrong is told in Czech and runs
// nothing; the list of operations names every operation of the table.
#include "forest/batch/davkovaoperace.h"

#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// Goes through the mistakes in one fixed order, because the messages are compared as a whole list
// at the end.
TEST(DavkovaOperace, MistakesOfAScriptAreToldAndRunNothing)
{
    RegisterForestBatchClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TDavkovaOperace d;
    const TClassInfo& ci = d.ClassType();
    for (const char* name : {"Celek", "Operace", "Parametry", "Oddeleni", "Ukladat", "Spust", "Protokol",
             "Vysledek", "Zmenenych"})
        EXPECT_NE(ci.Prop(QString::fromLatin1(name)), nullptr) << name;

    // Neither unit nor operation is set here, yet one message results: Spust checks the unit first
    // and stops there.
    d.Spust(true);
    d.SetOperace(QStringLiteral("NicTakovehoNeni"));
    TLesniCelek unit;
    d.SetCelek(&unit);
    EXPECT_EQ(d.Celek(), &unit);
    // The unknown name was kept by SetOperace, so the same message comes a second time, now from
    // Spust.
    d.Spust(true);
    // The parts 1, 2 and 3 convert, then "x" fails; the list was empty before and stays so.
    d.SetOddeleni(QStringLiteral("1; 2,3 x"));
    EXPECT_EQ(d.Oddeleni(), QString());  // refused whole
    d.SetOddeleni(QStringLiteral("4; 5,6 7"));
    EXPECT_EQ(d.Oddeleni(), QStringLiteral("4;5;6;7"));
    EXPECT_FALSE(d.Ukladat());  // no such operation
    d.SetUkladat(true);
    EXPECT_TRUE(d.Ukladat());
    EXPECT_EQ(d.Protokol(), QString());
    EXPECT_EQ(d.Zmenenych(), 0);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        (QStringList {QString::fromUtf8("Není zadán lesní celek, nad kterým se má operace spustit."),
            QString::fromUtf8("Operace \"NicTakovehoNeni\" neexistuje."),
            QString::fromUtf8("Operace \"NicTakovehoNeni\" neexistuje."),
            QString::fromUtf8("Číslo oddělení \"x\" není celé číslo.")}));
    // Holds as long as no name, caption or default in the table contains a line break.
    EXPECT_EQ(TDavkovaOperace::SeznamOperaci().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(),
        qsizetype(Operations().size()));
}

}  // namespace
