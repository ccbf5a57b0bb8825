// The parameter file reader: line classes, values and the file's ends.
#include "gis/engine/paramfile.h"

#include "platform/encoding/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds the five results of the DejRadek overload with reference parameters, so that a whole line
// can be compared at once.
struct Line {
    bool parameter = false;
    bool section = false;
    bool last = false;
    QString name;
    QString value;
};

// Goes through the overload with reference parameters; LinesAsValuesAndOneStepBack covers the one
// that returns a Radek.
Line Next(TCteniParametru& reader)
{
    Line l;
    reader.DejRadek(l.parameter, l.section, l.last, l.name, l.value);
    return l;
}

// The reader over one line, that line handed out.
Line Classify(const QString& text)
{
    // The text goes in as code page 1250. The Czech lines are not valid UTF-8 in that form and so
    // take the fallback in DecodeText, while plain ASCII lines decode as UTF-8 with the same
    // result.
    bool ok = false;
    TCteniParametru reader(dx::encoding::toCodePage(text, "CP1250"), ok);
    EXPECT_TRUE(ok);
    return Next(reader);
}

}  // namespace

TEST(ParameterFile, LineClasses)
{
    // Longer than both cuts made from it below: 252 characters put the "=" at the 253rd place, 253
    // characters put it one too far.
    const QString longName(260, QLatin1Char('N'));
    // Exceeds the limit of 250, so the value must come back cut.
    const QString longValue = QStringLiteral("V").repeated(300);
    struct Case {
        QString line;
        bool parameter;
        bool section;
        QString name;
        QString value;
    };
    // The lines with NUL characters give their length explicitly, because a NUL would otherwise
    // end the string. "barva=12=3" shows that the first "=" separates and later ones belong to the
    // value. "[a[1]" has no second "]", so the name runs to the end of the line and keeps its
    // inner bracket.
    const Case cases[] = {
        {QStringLiteral("[ styl ]"), false, true, QString(), QStringLiteral("STYL")},
        {QStringLiteral("  nazev =  Les A  "), true, false, QStringLiteral("NAZEV"), QStringLiteral("Les A")},
        {QStringLiteral("barva=12=3"), true, false, QStringLiteral("BARVA"), QStringLiteral("12=3")},
        {QStringLiteral("[A[1]B]"), false, true, QString(), QStringLiteral("A[1]B")},
        {QStringLiteral("[a[1]"), false, true, QString(), QStringLiteral("A[1]")},
        {QStringLiteral("[neuzavřená"), false, true, QString(), QStringLiteral("NEUZAVŘENÁ")},
        {QStringLiteral("; poznámka = 1"), false, false, QString(), QString()},
        {QStringLiteral("   "), false, false, QString(), QString()},
        {QString::fromUtf8("\0\0 \t", 4), false, false, QString(), QString()},
        {QString::fromUtf8("\0kod=7\0", 7), true, false, QStringLiteral("KOD"), QStringLiteral("7")},
        {QStringLiteral("jen název"), true, false, QStringLiteral("JEN NÁZEV"), QString()},
        {QStringLiteral("BEZ ROVNITKA"), true, false, QStringLiteral("BEZ ROVNITKA"), QString()},
        {QStringLiteral("[A[B]C]"), false, true, QString(), QStringLiteral("A[B]C")},
        {QString::fromUtf8("\t\0KOD=12\0", 9), true, false, QStringLiteral("KOD"), QStringLiteral("12")},
        {QStringLiteral("X=") + longValue, true, false, QStringLiteral("X"), longValue.left(250)},
        // The "=" at the 253rd character still counts, beyond it no more.
        {longName.left(252) + QStringLiteral("=1"), true, false, longName.left(252), QStringLiteral("1")},
        {longName.left(253) + QStringLiteral("=1"), false, false, longName.left(253), QString()},
    };
    for (const Case& c : cases) {
        const Line l = Classify(c.line);
        // The longest lines have some 300 characters; 40 are enough to recognise a case.
        SCOPED_TRACE(c.line.left(40).toStdString());
        EXPECT_EQ(l.parameter, c.parameter);
        EXPECT_EQ(l.section, c.section);
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.value, c.value);
    }
}

TEST(ParameterFile, ValuesConverted)
{
    struct Case {
        const char* value;
        double real;
        int integer;
        bool error;  // of the real
    };
    // "1.2.3" separates the two kinds of reading: the whole run is no real number, so the real is
    // 0 with an error, while the integer reading stops at the first point and gives 1. For "2.5mm"
    // it gives 2 in the same way.
    const Case cases[] = {
        {"2.5mm", 2.5, 2, false},
        {"0,5", 0.5, 0, false},  // a decimal comma between digits
        {"  -3 ", -3, -3, false},
        {"x 12.25", 12.25, 12, false},
        {"1.2.3", 0, 1, true},
        {"abc", 0, 0, true},
        {"", 0, 0, true},
        {"1,234.5", 1, 1, false},  // a point of its own: the comma ends the number
        {"Ano", 0, 0, true},
        {"ne", 0, 0, true},
        {"x 1", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bool ok = false;
        // The prefix keeps the bytes from being empty, so that even the empty value yields an open
        // reader and one parameter line.
        TCteniParametru reader(QByteArray("V=") + c.value, ok);
        ASSERT_TRUE(ok);
        Next(reader);
        EXPECT_DOUBLE_EQ(reader.DejRealParametr(), c.real);
        // Asked directly after the conversion, because each real or long integer conversion sets
        // the flag anew.
        EXPECT_EQ(reader.BylaChybaParametru(), c.error);
        EXPECT_DOUBLE_EQ(reader.DejExtendedParametr(), c.real);
        // Comes last and has no error to check: this reading leaves the flag alone and answers 0
        // when it fails.
        EXPECT_EQ(reader.DejIntParametr(), c.integer);
    }
    // The flag follows the last conversion.
    bool ok = false;
    // "x" sets the flag and 7 clears it. Reading the next line does not touch it in between.
    TCteniParametru reader(QByteArray("A=x\nB=7\n"), ok);
    Next(reader);
    EXPECT_EQ(reader.DejLongIntParametr(), 0);
    EXPECT_TRUE(reader.BylaChybaParametru());
    Next(reader);
    EXPECT_EQ(reader.DejLongIntParametr(), 7);
    EXPECT_FALSE(reader.BylaChybaParametru());
}

TEST(ParameterFile, Booleans)
{
    struct Case {
        const char* value;
        bool boolean;  // DejBooleanParametr: the first character
        bool bool2;    // DejBoolParametr: the first of 0 1 A F N T
    };
    // The two functions disagree where the first character decides nothing for one of them. "xx t"
    // is false by its first character, but skipping ahead finds the t. "ja" is true in both for
    // different reasons: J counts for the first function, while the second skips it and finds the
    // a.
    const Case cases[] = {
        {"Ano", true, true},
        {"ne", false, false},
        {"ja", true, true},
        {"yes", true, false},  // no letter of 0 1 A F N T before the S... then the end
        {"True", true, true},
        {"1", true, true},
        {"0", false, false},
        {"xx t", false, true},
        {"x 1", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bool ok = false;
        TCteniParametru reader(QByteArray("V=") + c.value, ok);
        Next(reader);
        EXPECT_EQ(reader.DejBooleanParametr(), c.boolean);
        EXPECT_EQ(reader.DejBoolParametr(), c.bool2);
    }
}

TEST(ParameterFile, WalkToTheLastLine)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Srafy.txt");
    {
        // The inner scope closes the file, so its contents are written out before the reader opens
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dx::encoding::toCodePage(
            QStringLiteral("; značky\r\n[1200]\r\nNAZEV=Smrk\r\n\r\n[END]\r\n"), "CP1250"));
    }
    bool ok = false;
    TCteniParametru reader(path, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(reader.SouborOK);
    EXPECT_FALSE(reader.BylaChybaParametru());
    QStringList seen;
    Line l;
    // The last line arrives together with its flag, so the test has to follow the body; checking
    // first would lose "[END]".
    do {
        l = Next(reader);
        seen << (l.section    ? QStringLiteral("[%1]").arg(l.value)
                : l.parameter ? l.name + '=' + l.value
                              : QString());
    } while (!l.last);
    // Five entries, although the text ends with a line break: that break starts no sixth line.
    // Comments and empty lines are handed out as well, which keeps the count equal to the line
    // number in the file.
    EXPECT_EQ(seen, QStringList({QString(), "[1200]", "NAZEV=Smrk", QString(), "[END]"}));
    EXPECT_EQ(reader.CisloRadku, 5);
    // A section line sets Hodnota too, not only a parameter.
    EXPECT_EQ(reader.Hodnota, QStringLiteral("END"));
    // Past the end: empty lines, still the last.
    l = Next(reader);
    EXPECT_TRUE(l.last);
    EXPECT_FALSE(l.parameter || l.section);
}

TEST(ParameterFile, FilesThatGiveNothing)
{
    QTemporaryDir dir;
    // Starts as true, so the false below has to come from the constructor.
    bool ok = true;
    TCteniParametru none(QString(), ok);
    EXPECT_FALSE(ok);
    // The flag separates two failures: it stays true when no name was given and is false when a
    // named file could not be opened.
    EXPECT_TRUE(none.BylaChybaParametru());

    TCteniParametru missing(dir.path() + QStringLiteral("/missing.txt"), ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(missing.SouborOK);
    EXPECT_FALSE(missing.BylaChybaParametru());

    const QString empty = dir.path() + QStringLiteral("/empty.txt");
    // Opening for writing and closing at once leaves a file of no bytes, which opens but still
    // counts as a failure.
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TCteniParametru emptyReader(empty, ok);
    EXPECT_FALSE(ok);
    TCteniParametru noBytes(QByteArray(), ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(noBytes.SouborOK);

    const QString link = dir.path() + QStringLiteral("/link.txt");
    const QString target = dir.path() + QStringLiteral("/target.txt");
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("A=1\n");
    // The target is complete and readable by now, so only the link can be the reason for the
    // refusal.
    t.close();
    ASSERT_TRUE(QFile::link(target, link));
    TCteniParametru linked(link, ok);
    EXPECT_FALSE(ok);
}

TEST(ParameterFile, LinesAsValuesAndOneStepBack)
{
    bool ok = false;
    // The same section stands first and last, so the final line is one that a search for sections
    // would count again if it were handed out twice.
    TCteniParametru reader(QByteArray("[PLOSNAZNACKA]\nKOD=12\n; konec\n[PLOSNAZNACKA]\n"), ok);
    ASSERT_TRUE(ok);
    reader.VratRadek();  // nothing handed out yet: nothing to go back to
    EXPECT_EQ(reader.CisloRadku, 0);
    struct Want {
        bool parameter;
        bool section;
        const char* name;
        const char* value;
    };
    const Want want[] = {{false, true, "", "PLOSNAZNACKA"}, {true, false, "KOD", "12"},
        {false, false, "", ""}, {false, true, "", "PLOSNAZNACKA"}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(reader.Konec());
        const TCteniParametru::Radek r = reader.DejRadek();
        EXPECT_EQ(r.JeToParametr, want[i].parameter);
        EXPECT_EQ(r.JeToInfo, want[i].section);
        EXPECT_EQ(r.NazevParametru, QString::fromUtf8(want[i].name));
        EXPECT_EQ(r.HodnotaParametru, QString::fromUtf8(want[i].value));
        // The flag comes with the fourth line itself, not with the read after it.
        EXPECT_EQ(r.PosledniRadek, i + 1 == std::size(want));
        EXPECT_EQ(reader.CisloRadku, int(i) + 1);
        // After the second line the count goes from 2 back to 1 and, with the repeated read, to 2
        // again, so the numbers expected in the later rounds still hold.
        if (i == 1) {
            // A step back hands the same line out again.
            reader.VratRadek();
            EXPECT_EQ(reader.CisloRadku, 1);
            EXPECT_EQ(reader.DejRadek().NazevParametru, QStringLiteral("KOD"));
            // The repeated read has set Hodnota to "12" again.
            EXPECT_EQ(reader.DejLongIntParametr(), 12);
        }
    }
    EXPECT_TRUE(reader.Konec());
    // Looking ahead past the last line and stepping back does not bring
    // the last line again: a search for the line after a section ends.
    const TCteniParametru::Radek past = reader.DejRadek();
    EXPECT_TRUE(past.PosledniRadek);
    EXPECT_FALSE(past.JeToInfo || past.JeToParametr);
    // The read past the end raised CisloRadku to 5 but left m_next at 4. Stepping back restores
    // the 4 and must not move m_next, or the last section would come again.
    reader.VratRadek();
    EXPECT_TRUE(reader.Konec());
    EXPECT_EQ(reader.CisloRadku, 4);
    // Stays 0 because Konec is already true and the loop body does not run. The limit of 10 ends
    // the loop should sections keep coming.
    int sections = 0;
    while (!reader.Konec() && sections < 10) sections += reader.DejRadek().JeToInfo;
    EXPECT_EQ(sections, 0);
}

TEST(ParameterFile, Utf8OrCodePage1250)
{
    // The same text is read in both encodings. In code page 1250 the first letter of the section
    // name is a byte that cannot start a UTF-8 character, so the fallback is certain to be taken.
    const QString text = QStringLiteral("[ŽLUŤOUČKÝ]\nNAZEV=Smrk ztepilý\n");
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", text.toUtf8()},
        {"1250", dx::encoding::toCodePage(text, "CP1250")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool ok = false;
        TCteniParametru reader(c.bytes, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(reader.DejRadek().HodnotaParametru, QStringLiteral("ŽLUŤOUČKÝ"));
        EXPECT_EQ(reader.DejRadek().HodnotaParametru, QStringLiteral("Smrk ztepilý"));
        // DecodeText only decodes: the line breaks are still there, since Open does the splitting.
        EXPECT_EQ(TCteniParametru::DecodeText(c.bytes), text);
    }
}
