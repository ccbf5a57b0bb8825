/*
 * Feeds small in-memory texts to the parameter file reader. One test walks through a text holding
 * the different kinds of line and compares the fields of each result, the other checks the value
 * conversions, the length limits and unreadable input.
 */
#include "gis/render/symbols/paramfile.h"

#include <gtest/gtest.h>

TEST(SymbolParameterFile, LinesAreClassified)
{
    QByteArray text("  [ styl ]  \n"
                    " nazev =  Les A  \n"
                    "; a comment\n"
                    "\n"
                    "[A[B]C]\n"
                    "BEZ ROVNITKA\n");
    // The length is given because the array would otherwise end at the first NUL.
    text += QByteArray("\t\0KOD=12\0\n", 10);  // NUL characters trimmed like blanks
    TCteniParametruSymbolu r(text);
    ASSERT_TRUE(r.SouborOK());
    struct Want {
        bool param, info;
        const char* name;
        const char* value;
    };
    // Section and parameter names come back in upper case, while the value "Les A" keeps its case.
    const Want want[] = {{false, true, "", "STYL"}, {true, false, "NAZEV", "Les A"}, {false, false, "", ""},
        {false, false, "", ""}, {false, true, "", "A[B]C"}, {true, false, "BEZ ROVNITKA", ""},
        {true, false, "KOD", "12"}};
    for (size_t i = 0; i < std::size(want); ++i) {
        const auto line = r.DejRadek();
        EXPECT_EQ(line.JeToParametr, want[i].param) << i;
        EXPECT_EQ(line.JeToInfo, want[i].info) << i;
        EXPECT_EQ(line.NazevParametru, QString::fromUtf8(want[i].name)) << i;
        EXPECT_EQ(line.HodnotaParametru, QString::fromUtf8(want[i].value)) << i;
        // The text ends in a line feed, which must not count as one more line.
        EXPECT_EQ(line.PosledniRadek, i + 1 == std::size(want)) << i;
        EXPECT_EQ(r.CisloRadku(), int(i) + 1);
    }
    EXPECT_TRUE(r.Konec());
}

TEST(SymbolParameterFile, ValuesConvert)
{
    struct Case {
        const char* value;
        double real;
        bool realFails;
        int integer;
        bool boolean;
    };
    // A decimal comma ends the number without an error, so "0,5" reads as 0; trailing text as in
    // "2.5mm" and leading text as in "x 1" are passed over. Words fail as numbers but may still be
    // a truth value.
    for (const Case& c : {Case {"0,5", 0, false, 0, false}, Case {"2.5mm", 2.5, false, 2, false},
             Case {"-3", -3, false, -3, false}, Case {"Ano", 0, true, 0, true},
             Case {"ne", 0, true, 0, false}, Case {"x 1", 1, false, 1, true}, Case {"", 0, true, 0, false}}) {
        TCteniParametruSymbolu r(QByteArray("K=") + c.value + "\n");
        r.DejRadek();
        EXPECT_DOUBLE_EQ(r.DejRealParametr(), c.real) << c.value;
        // Must follow DejRealParametr, which sets the flag for this value.
        EXPECT_EQ(r.BylaChybaParametru(), c.realFails) << c.value;
        EXPECT_EQ(r.DejIntParametr(), c.integer) << c.value;
        EXPECT_EQ(r.DejBoolParametr(), c.boolean) << c.value;
    }
    // A value beyond 250 characters is cut; a "=" past the 253rd character
    // leaves only the name.
    TCteniParametruSymbolu longValue("K=" + QByteArray(300, 'v') + "\n" + QByteArray(260, 'N') + "=v\n");
    EXPECT_EQ(longValue.DejRadek().HodnotaParametru.size(), 250);
    // The "=" stands at index 260, past the limit of 253, so the line is no parameter although its
    // name is filled in.
    const auto late = longValue.DejRadek();
    EXPECT_FALSE(late.JeToParametr);
    EXPECT_EQ(late.NazevParametru.size(), 260);
    EXPECT_FALSE(TCteniParametruSymbolu(QByteArray()).SouborOK());
    EXPECT_FALSE(TCteniParametruSymbolu::FromFile(QStringLiteral("no/such/file.txt")).SouborOK());
}
