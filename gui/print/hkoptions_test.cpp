// The management book's options: PHS.ini section "Hosp_Kniha" with its
// defaults, switches, numbers, language and page side, and the print colour
// from PHS.ini or the catalogue item's identifi.ini.
#include "gui/print/hkoptions.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifunctions.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes single keys to a PHS.ini in a temporary directory and reads the options back from it. The
// directory is new for each test, while within a test the written keys pile up from step to step.
class HKOptionsTest : public ::testing::Test {
protected:
    QString Phs() const { return m_dir.filePath(QStringLiteral("PHS.ini")); }
    void Write(const char* key, const QString& value, const char* section = "Hosp_Kniha")
    {
        WriteIniString(Phs(), QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    // No identifi.ini path is passed, so the print colour comes from PHS.ini here.
    THKOptions Read() { return ReadHKOptionsFromFiles(Phs(), QString()); }
    QStringList Messages() const { return m_ui.texts(dx::ui::Interaction::Kind::Message); }

    QTemporaryDir m_dir;
    dx::ui::HeadlessUi m_ui;
    // Routes the messages of the code under test to m_ui, where Messages picks them up; declared
    // after it so that it is destroyed first.
    dx::ui::ScopedUi m_scope {m_ui};
};

// Nothing is written, so the path is set but the file does not exist; this goes through the ini
// reader rather than the branch for an empty path.
TEST_F(HKOptionsTest, MissingFileGivesTheDefaults)
{
    const THKOptions o = Read();
    EXPECT_EQ(o.Cislovat_od_strany, 0);
    EXPECT_EQ(o.Tisknout_jen_stranu, 0);
    EXPECT_EQ(o.TloustkaSilneCary, 0);
    EXPECT_EQ(o.Jazyk, THKJazyk::Cesky);
    EXPECT_EQ(o.RezimStran, 0);
    EXPECT_TRUE(o.Zhusteny_Tisk);
    EXPECT_DOUBLE_EQ(o.odsazeniRadkuOdHornihoOkraje, 2.0833);
    EXPECT_TRUE(o.Tisk_Obmyti_Obnovni_Dobu);  // default "AN0" with a zero
    EXPECT_TRUE(o.Tisk_0_v_Imisich);
    EXPECT_TRUE(o.I_Dilec_I_Porost);
    EXPECT_FALSE(o.textMajitele);
    EXPECT_EQ(o.BarvaTisku, QColor(Qt::white));
    EXPECT_TRUE(Messages().isEmpty());
}

// Two switches with opposite defaults get the same value, so a result taken from the default would
// show up in one of them. The empty value turns off even BilePodFontem, whose default is on.
TEST_F(HKOptionsTest, SwitchesGoByTheirFirstLetter)
{
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case k : {Case {"ANO", true}, Case {"Tak", true}, Case {"AN0", true}, Case {"N", false},
             Case {"", false}, Case {"ano", false}}) {
        Write("textMajitele", QString::fromLatin1(k.value));
        Write("BilePodFontem", QString::fromLatin1(k.value));
        const THKOptions o = Read();
        EXPECT_EQ(o.textMajitele, k.on) << k.value;
        EXPECT_EQ(o.BilePodFontem, k.on) << k.value;
    }
}

// Covers how tolerant each number is: a page number may have a leading blank, the line width may
// be followed by words, and the top offset accepts a comma or a point.
TEST_F(HKOptionsTest, NumbersLineWidthAndTopOffset)
{
    Write("Cislovat_od_strany", QStringLiteral("2"));
    Write("Tisknout_jen_stranu", QStringLiteral(" 3"));
    Write("TloustkaSilneCary", QStringLiteral("4 body"));
    Write("odsazeniRadkuOdHornihoOkraje", QStringLiteral("1,5"));
    THKOptions o = Read();
    EXPECT_EQ(o.Cislovat_od_strany, 2);
    EXPECT_EQ(o.Tisknout_jen_stranu, 3);
    EXPECT_EQ(o.TloustkaSilneCary, 4);
    EXPECT_DOUBLE_EQ(o.odsazeniRadkuOdHornihoOkraje, 1.5);

    // Text without digits gives 0, the value that leaves the strong pen to the density.
    Write("TloustkaSilneCary", QStringLiteral("silná"));
    Write("odsazeniRadkuOdHornihoOkraje", QStringLiteral("1.5"));
    o = Read();
    EXPECT_EQ(o.TloustkaSilneCary, 0);
    EXPECT_DOUBLE_EQ(o.odsazeniRadkuOdHornihoOkraje, 1.5);

    // An offset that cannot be read ends as 0, not as the default 2.0833.
    Write("odsazeniRadkuOdHornihoOkraje", QStringLiteral("nahoře"));
    EXPECT_DOUBLE_EQ(Read().odsazeniRadkuOdHornihoOkraje, 0.0);
}

TEST_F(HKOptionsTest, APageNumberThatIsNoIntegerNamesTheKeyAndTheValue)
{
    for (const char* key : {"Cislovat_od_strany", "Tisknout_jen_stranu"}) {
        // Both keys are reset in each round, as the bad value of the round before is still in the
        // file and would throw first.
        Write("Cislovat_od_strany", QStringLiteral("0"));
        Write("Tisknout_jen_stranu", QStringLiteral("0"));
        Write(key, QStringLiteral("abc"));
        try {
            Read();
            ADD_FAILURE() << key << ": no exception";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(key))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"abc\""))) << e.Message().toStdString();
        }
    }
}

TEST_F(HKOptionsTest, LanguageByNameInAnyCase)
{
    struct Case {
        const char* value;
        THKJazyk language;
        bool message;
    };
    for (const Case k : {Case {"CESKY", THKJazyk::Cesky, false}, Case {"nemecky", THKJazyk::Nemecky, false},
             Case {"Anglicky", THKJazyk::Anglicky, false}, Case {"rakousko", THKJazyk::Rakousko, false},
             Case {"slovensky", THKJazyk::Cesky, true}}) {
        // Messages gather over the loop, so they are cleared to count those of one case.
        m_ui.clear();
        Write("Jazyk", QString::fromLatin1(k.value));
        EXPECT_EQ(Read().Jazyk, k.language) << k.value;
        EXPECT_EQ(Messages().size(), k.message ? 1 : 0) << k.value;
    }
    // Holds because the unknown language is the last case; the message shows the name in upper
    // case.
    EXPECT_EQ(Messages().value(0), QStringLiteral("String\"SLOVENSKY\" není názvem jazyka."));
}

TEST_F(HKOptionsTest, PageSideModesAndTheirConflicts)
{
    const QString conflict = QStringLiteral(
        "Z parametrů \"Jednostr_jako_leve\",\"Jen_leve_stranky\",\"Jen_prave_stranky\",\"Oboustranne\","
        "\"Jednostr_jako_prave\"  může mít ANO jen jeden.");
    // Right pages only, with the left-page default left on: one message,
    // the later switch wins.
    Write("Jen_prave_stranky", QStringLiteral("ANO"));
    EXPECT_EQ(Read().RezimStran, 2);
    EXPECT_EQ(Messages(), QStringList {conflict});

    // Jen_prave_stranky is still on in the file, so three switches end up set: two conflicts are
    // reported and the last, mode 4, wins.
    m_ui.clear();
    Write("Jednostr_jako_leve", QStringLiteral("NE"));
    Write("Oboustranne", QStringLiteral("ANO"));
    Write("Jednostr_jako_prave", QStringLiteral("ANO"));
    EXPECT_EQ(Read().RezimStran, 4);
    EXPECT_EQ(Messages(), (QStringList {conflict, conflict}));

    // None set: right pages, one-sided.
    m_ui.clear();
    // Jednostr_jako_leve keeps the NE written above; without it the default would turn mode 0 on.
    for (const char* key : {"Jen_prave_stranky", "Oboustranne", "Jednostr_jako_prave"})
        Write(key, QStringLiteral("NE"));
    EXPECT_EQ(Read().RezimStran, 4);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(HKOptionsTest, PrintColourFromPhsIniOrTheCatalogueItem)
{
    struct Case {
        const char* name;
        QColor colour;
    };
    for (const Case& k : {Case {"žlutá", QColor(0xFF, 0xFF, 0x00)}, Case {"zelená", QColor(0x00, 0x80, 0x00)},
             Case {"Žlutá", QColor(Qt::white)}, Case {"šedá", QColor(Qt::white)}}) {
        Write("Barva_tisku_v_sep_HK", QString::fromUtf8(k.name), "LHC_pomocnych_Souboru");
        EXPECT_EQ(Read().BarvaTisku, k.colour) << k.name;
    }

    // A unit from the catalogue reads its item's identifi.ini instead and
    // keeps the colour in the item.
    Write("Barva_tisku_v_sep_HK", QStringLiteral("žlutá"), "LHC_pomocnych_Souboru");
    QTemporaryDir itemDir;
    // The item's file names another colour than PHS.ini, so green proves which of the two was
    // read.
    WriteIniString(QDir(itemDir.path()).filePath(QStringLiteral("identifi.ini")),
        QStringLiteral("LHC_pomocnych_Souboru"), QStringLiteral("Barva_tisku_v_sep_HK"),
        QStringLiteral("zelená"));
    TLesniCelek unit;
    unit.SetPHSNazev(m_dir.path());
    TpolozkaSeznamuCelku item;
    item.AdresarPomDat_SC = itemDir.path();
    unit.SetPolozkaSeznamuCelkuOdkudPochazi(&item);
    EXPECT_EQ(ReadHKOptions(unit).BarvaTisku, QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(item.ColorStr_SC(), QStringLiteral("zelená"));
    // The item is declared after the unit and destroyed before it, so the unit must let go of the
    // pointer first.
    unit.SetPolozkaSeznamuCelkuOdkudPochazi(nullptr);
}

}  // namespace
