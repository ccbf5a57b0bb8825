// Decision rows (keys, document kinds and their conversion, type names),
// map-block rows in model files, and the kind of map a directory holds.
#include "forest/records/decisions.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "forest/records/records.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using dx::ui::HeadlessUi;
using dx::ui::ScopedUi;

namespace {

// Test literals are UTF-8, which matters for Czech text such as the one saved to the side file
// below.
QString U(const char* s) { return QString::fromUtf8(s); }

// Gives each test an empty row set and a headless user interface. The registrations run again
// before each test, so they have to bear repetition. The interface is declared before the scope
// object that refers to it, and the rows come last, so destruction runs in the reverse order:
// rows, scope, interface.
class Decisions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterForestRecordClasses();
    }
    TRadekRozhodnuti* Row(const char* kind, qint32 type)
    {
        // Rows are named "1", "2" and so on from the count, which keeps the names distinct within
        // a test. The new row becomes the set's current element, which is how the next line gets
        // hold of it.
        rows.SetNovyPrvekVzdy(QString::number(rows.Count() + 1));
        auto* r = dynamic_cast<TRadekRozhodnuti*>(rows.AktualniPrvek());
        // Kind and type are set through the published columns instead of the fields, so the column
        // table is exercised too. An empty kind leaves the cell as if nothing were stored.
        r->SetPropertyStringByName(QStringLiteral("DruhRozh"), U(kind));
        r->SetPropertyLongIntByName(QStringLiteral("TypRozh"), type);
        return r;
    }
    // Reads by published name, which also runs the read routines of the derived columns.
    static QString Read(TElement* e, const char* name) { return e->GetPropertyStringByName(U(name)); }

    HeadlessUi ui;
    ScopedUi scoped {ui};
    TRadekRozhodnutiMN rows;
};

TEST_F(Decisions, PlaceKeysPadTheCompartment)
{
    struct Case {
        qint32 odd;
        const char *dil, *por, *psk, *blanks, *minus;
    };
    // 7 gets three padding characters, 1234 fills the four places exactly, and 12345 is longer but
    // is not cut. Compartment 0 is written as a padded digit, not left out. Empty parts add
    // nothing to the key.
    const Case cases[] = {
        {7, "a", "1", "2", "   7a12", "---7a12"},
        {1234, "b", "", "", "1234b", "1234b"},
        {12345, "a", "1", "", "12345a1", "12345a1"},
        {0, "", "", "", "   0", "---0"},
    };
    for (const Case& c : cases) {
        TRadekRozhodnuti* r = Row("", 0);
        r->SetPropertyLongIntByName(QStringLiteral("ODD"), c.odd);
        r->SetPropertyStringByName(QStringLiteral("DIL"), U(c.dil));
        r->SetPropertyStringByName(QStringLiteral("POR"), U(c.por));
        r->SetPropertyStringByName(QStringLiteral("PSK"), U(c.psk));
        EXPECT_EQ(Read(r, "OddDilPorPsk"), U(c.blanks)) << c.odd;
        EXPECT_EQ(Read(r, "OddDilPorPskMinus"), U(c.minus)) << c.odd;
    }
}

TEST_F(Decisions, OldDecisionKindsBecomeDocumentKinds)
{
    struct Case {
        const char* kind;
        qint32 type;
        const char* before;  // JedinecnyTyp
        const char* after;
    };
    // Types 1 to 7 cover each step of the conversion, with the old kind given both as an empty
    // cell and as a stored "S". The remaining rows must come through unchanged.
    const Case cases[] = {
        {"", 1, "S1", "R6"}, {"", 2, "S2", "R17"}, {"S", 3, "S3", "R13"}, {"S", 4, "S4", "P9"},
        {"", 5, "S5", "P10"}, {"", 6, "S6", "P13"}, {"S", 7, "S7", "O3"},
        {"", 8, "S8", "S8"},                          // no new kind for it
        {"S", 0, "S0", "S0"}, {"P", 1, "P1", "P1"},   // already a document kind
        {"R", 2, "R2", "R2"}, {" S", 1, "S1", "S1"},  // only a stored "S" or nothing is the old kind
    };
    // The rows are kept so that one conversion of the whole set can be checked against each case
    // afterwards.
    std::vector<TRadekRozhodnuti*> made;
    for (const Case& c : cases) {
        TRadekRozhodnuti* r = Row(c.kind, c.type);
        EXPECT_EQ(Read(r, "JedinecnyTyp"), U(c.before)) << c.kind << c.type;
        made.push_back(r);
    }
    // The first case stored an empty kind, so this checks the default itself and not just the
    // joined code.
    EXPECT_EQ(Read(made[0], "DruhRozh"), QStringLiteral("S"));

    rows.kovnertujZRozhodnutiDoDokumentu();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Read(made[i], "JedinecnyTyp"), U(cases[i].after)) << cases[i].kind << cases[i].type;
    // Converting again changes nothing more (R6 stays R6, not R17 ...).
    rows.kovnertujZRozhodnutiDoDokumentu();
    // Had the second run looked at the number alone, the first row would move from 6 to 13; its
    // kind R is what stops it.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Read(made[i], "JedinecnyTyp"), U(cases[i].after)) << cases[i].kind << cases[i].type;
}

TEST_F(Decisions, TypeNameWithoutTheUnitsCodeLists)
{
    TRadekRozhodnuti* r = Row("R", 6);
    // The set stands alone here, with no unit above it, so the row reaches no code lists.
    EXPECT_EQ(Read(r, "TypRozh_nazev"), QStringLiteral("nil"));

    // In-memory code lists without a list of decision types.
    TObecnyLesniPrvek unit;
    auto* lists = new TObecnyLesniPrvek();
    // The name is what makes this plain element pass for the unit's in-memory code lists. It has
    // no children, so the list of types is missing and the answer changes from "nil" to "*0".
    lists->SetName(QStringLiteral("CiselKavra"));
    unit.AddElement(lists);
    auto* held = new TRadekRozhodnutiMN();
    // The row set must hang below the same unit, because the lists are sought from the row
    // upwards.
    unit.AddElement(held);
    held->SetNovyPrvekVzdy(QStringLiteral("1"));
    EXPECT_EQ(Read(held->At(0), "TypRozh_nazev"), QStringLiteral("*0"));
}

TEST_F(Decisions, RowsComeBackFromTheirSideFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The kind is left empty on purpose: type 2 must still convert to R17 after the trip through
    // the file.
    TRadekRozhodnuti* r = Row("", 2);
    r->SetPropertyLongIntByName(QStringLiteral("ODD"), 7);
    r->SetPropertyStringByName(QStringLiteral("Vec"), U("těžba"));
    r->SetPropertyStringByName(QStringLiteral("Platnost_DO"), QStringLiteral("31.12.2030"));
    r->SetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"), 3);

    TOddDilPorSkABlokMapyMN blocks;
    blocks.SetNovyPrvekVzdy(QStringLiteral("7a"));
    TOddDilPorSkABlokMapy* b = blocks.At(0);
    b->SetPropertyLongIntByName(QStringLiteral("SOdd"), 7);
    b->SetPropertyStringByName(QStringLiteral("SDil"), QStringLiteral("a"));
    b->SetPropertyStringByName(QStringLiteral("SDirKavru"), QStringLiteral("mapy/k1"));

    const QString rowsPath = dir.filePath(QStringLiteral("ROZHOD.KVR"));
    const QString blocksPath = dir.filePath(QStringLiteral("BLOKY.KVR"));
    SaveElementFile(&rows, rowsPath);
    SaveElementFile(&blocks, blocksPath);

    std::unique_ptr<TElement> rowsRoot(LoadElementFile(rowsPath));
    // The loader returns a plain element, so the cast also proves that the file restored the class
    // of the set.
    auto* loadedRows = dynamic_cast<TRadekRozhodnutiMN*>(rowsRoot.get());
    ASSERT_NE(loadedRows, nullptr);
    ASSERT_EQ(loadedRows->Count(), 1);
    TRadekRozhodnuti* lr = loadedRows->At(0);
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->GetName(), QStringLiteral("R_ROZHOD 1"));
    EXPECT_EQ(Read(lr, "Vec"), U("těžba"));
    EXPECT_EQ(Read(lr, "Platnost_DO"), QStringLiteral("31.12.2030"));
    EXPECT_EQ(lr->m_c.FMAJ_DRUH, 3);
    // DIL, POR and PSK were not set, so the key is just the padded compartment.
    EXPECT_EQ(Read(lr, "OddDilPorPskMinus"), QStringLiteral("---7"));
    // The old kind (saved as read) still converts after loading.
    EXPECT_EQ(Read(lr, "DruhRozh"), QStringLiteral("S"));
    loadedRows->kovnertujZRozhodnutiDoDokumentu();
    EXPECT_EQ(Read(lr, "JedinecnyTyp"), QStringLiteral("R17"));

    std::unique_ptr<TElement> blocksRoot(LoadElementFile(blocksPath));
    auto* loadedBlocks = dynamic_cast<TOddDilPorSkABlokMapyMN*>(blocksRoot.get());
    ASSERT_NE(loadedBlocks, nullptr);
    ASSERT_NE(loadedBlocks->At(0), nullptr);
    EXPECT_EQ(loadedBlocks->At(0)->GetName(), QStringLiteral("OddSkBlMap 7a"));
    EXPECT_EQ(loadedBlocks->At(0)->m_c.FSOdd, 7);
    EXPECT_EQ(Read(loadedBlocks->At(0), "SDil"), QStringLiteral("a"));
    EXPECT_EQ(Read(loadedBlocks->At(0), "SDirKavru"), QStringLiteral("mapy/k1"));
    // A cell that was not set before saving comes back empty.
    EXPECT_EQ(Read(loadedBlocks->At(0), "SDirOrviku"), QString());
}

TEST_F(Decisions, MapDirectoryKindByTheFilesItHolds)
{
    struct Case {
        std::vector<const char*> files;  // relative paths made in the directory
        const char* kind;
    };
    // Covers upper and lower case, files in sub-directories, and both maps together. In the
    // seventh case Kavra wins although its file lies two levels deeper. The last case has names
    // that merely contain the wanted ones, and they must not match.
    const Case cases[] = {
        {{}, ""},
        {{"P0110.DBF"}, "Orvik"},
        {{"p0110.dbf"}, "Orvik"},
        {{"mapa.kvr"}, "Kavra"},
        {{"P0110.DBF", "MAPA.KVR"}, "Kavra"},
        {{"blok1/P0110.DBF"}, "Orvik"},
        {{"a/b/Mapa.Kvr", "P0110.DBF"}, "Kavra"},
        {{"XP0110.DBF", "MAPA.KVR.bak", "P0110.DBF.old"}, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const char* f : c.files) {
            const QString path = dir.filePath(U(f));
            // Creates the parent directories for paths such as blok1/P0110.DBF; for a file at the
            // top the directory exists already and the call still succeeds.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            // Opening for writing creates an empty file, which is enough because the check looks
            // at names and not at contents.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(dx::decisions::DetectMapDirectoryKind(dir.path()), U(c.kind))
            << (c.files.empty() ? "" : c.files.front());
    }
    // A missing directory and an empty path must both give the empty text, not an error.
    EXPECT_EQ(dx::decisions::DetectMapDirectoryKind(QStringLiteral("/nonexistent/dx/maps")), QString());
    EXPECT_EQ(dx::decisions::DetectMapDirectoryKind(QString()), QString());
}

}  // namespace
