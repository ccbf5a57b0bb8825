// The readers of exchange data and code-list files.
#include "forest/storage/exchange/exchangedata.h"

#include "core/values/values.h"
#include "forest/storage/exchange/exchangetest_test.h"
#include "platform/paths/paths.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;

class ExchangeData : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QDir m_dir {m_tmp.path()};
    HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};

    static QStringList Values(TPrenasecZeStandarduData& r)
    {
        QStringList v;
        for (int i = 0; i < r.PocetHodnotHlavicky; ++i) v.append(r.NosicHlavicka()->GetString(i));
        return v;
    }
    // Every row's values until the end.
    static std::vector<QStringList> All(TPrenasecZeStandarduData& r)
    {
        std::vector<QStringList> rows;
        for (r.NactiRadek(); !r.Konec(); r.NactiRadek()) rows.push_back(Values(r));
        return rows;
    }
};

TEST_F(ExchangeData, HeaderAndRowsAreReadByColumnName)
{
    const QString path = WriteFst(m_dir, QStringLiteral("PP.FST"),
        FstHeader({QStringLiteral("odd"), QStringLiteral("DIL"), QStringLiteral("POR_TEXT")}, 2)
            + QStringList {QStringLiteral("12;1a;"), QString::fromUtf8("13;b;Žluťoučký kůň")});
    TPrenasecZeStandarduData r(path);
    EXPECT_EQ(r.OddelovacPropert, QStringLiteral(";"));
    EXPECT_EQ(r.OddelovacMeziNasobnymiHodnotami, QStringLiteral(","));
    EXPECT_EQ(r.PocetHodnotHlavicky, 3);
    EXPECT_EQ(r.PocetDatovychRadku, 2);
    EXPECT_EQ(r.NosicHlavicka()->GetNameAtIndex(0), QStringLiteral("ODD"));  // upper-cased
    EXPECT_EQ(r.PoradiHodnotyVListu(kFstODD), 0);
    EXPECT_EQ(r.PoradiHodnotyVListu(kFstHMOT), -1);

    r.NactiRadek();
    EXPECT_EQ(Values(r), (QStringList {QStringLiteral("12"), QStringLiteral("1a"), QString()}));
    EXPECT_EQ(r.CisloOddeleni(), 12);
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstDIL), QStringLiteral("1a"));
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstHMOT), QString());
    const qint64 second = r.SeekRadku + QByteArray("12;1a;\r\n").size();
    r.NactiRadek();
    EXPECT_EQ(r.SeekRadku, second);
    EXPECT_EQ(r.CisloNactenehoRadku, 2);
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(21), QString::fromUtf8("Žluťoučký kůň"));
    EXPECT_FALSE(r.Konec());
    r.NactiRadek();
    EXPECT_TRUE(r.Konec());
    EXPECT_EQ(r.CisloOddeleni(), 32000);
    EXPECT_TRUE(r.Chyba().isEmpty());
    // The previous row's values stay.
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstODD), QStringLiteral("13"));
}

TEST_F(ExchangeData, LineEndsAndLastLineWithoutOne)
{
    // A bare LF ends a line as CR LF does; the last line may lack its end.
    QByteArray bytes = ";\r\n,\r\n2\r\nODD\r\nDIL\r\n3\r\n1;a\n2;b\r\n3;c";
    TPrenasecZeStandarduData r(WriteRaw(m_dir, QStringLiteral("PP.FST"), bytes));
    const auto rows = All(r);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (QStringList {QStringLiteral("3"), QStringLiteral("c")}));
    EXPECT_TRUE(r.Chyba().isEmpty()) << r.Chyba().toStdString();
}

TEST_F(ExchangeData, ValuesOfTwoThousandCharactersAcrossTheBuffer)
{
    // Rows long enough to cross the 8000-byte blocks several times; a
    // value of exactly 2000 characters is whole.
    QStringList lines = FstHeader({QStringLiteral("ODD"), QStringLiteral("POR_TEXT")}, 10);
    for (int i = 1; i <= 10; ++i)
        lines.append(QString::number(i) + QLatin1Char(';') + QString(2000, QChar('a' + i)));
    TPrenasecZeStandarduData r(WriteFst(m_dir, QStringLiteral("PP.FST"), lines));
    const auto rows = All(r);
    ASSERT_EQ(rows.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rows[size_t(i)][0], QString::number(i + 1));
        EXPECT_EQ(rows[size_t(i)][1], QString(2000, QChar('a' + i + 1)));
    }
    EXPECT_TRUE(r.Chyba().isEmpty());
}

TEST_F(ExchangeData, EachRowHoldsItsOwnValuesWhenTheyRepeatOrDifferInOneLetter)
{
    // Values repeated from the row before, differing only in an accented
    // letter of the same length, emptied and given again.
    const QStringList rows
        = {QString::fromUtf8("1;Čáp;x"), QString::fromUtf8("1;Čap;x"), QString::fromUtf8("1;Čap;"),
            QString::fromUtf8("1;Čáp;x"), QString::fromUtf8("1;čáp;x"), QString::fromUtf8("2;;y")};
    const QString path = WriteFst(m_dir, QStringLiteral("PP.FST"),
        FstHeader(
            {QStringLiteral("ODD"), QStringLiteral("POR_TEXT"), QStringLiteral("DIL")}, int(rows.size()))
            + rows);
    TPrenasecZeStandarduData r(path);
    for (const QString& row : rows) {
        r.NactiRadek();
        ASSERT_FALSE(r.Konec()) << row.toStdString();
        EXPECT_EQ(Values(r), row.split(QLatin1Char(';'))) << row.toStdString();
        EXPECT_EQ(r.Hodnota(1), row.split(QLatin1Char(';'))[1]) << row.toStdString();
    }
    r.NactiRadek();
    EXPECT_TRUE(r.Konec());
    EXPECT_TRUE(r.Chyba().isEmpty());
}

TEST_F(ExchangeData, EmptyFilesAndNoRows)
{
    // R = 0: at the end after the first read.
    TPrenasecZeStandarduData none(WriteFst(
        m_dir, QStringLiteral("JP.FST"), FstHeader({QStringLiteral("ODD"), QStringLiteral("POR")}, 0)));
    none.NactiRadek();
    EXPECT_TRUE(none.Konec());
    EXPECT_EQ(none.CisloOddeleni(), 32000);
    EXPECT_TRUE(none.Chyba().isEmpty());
    // A missing or empty file: an empty reader, nothing to say.
    for (const QString& path :
        {m_dir.filePath(QStringLiteral("nic.FST")), WriteRaw(m_dir, QStringLiteral("e.FST"), {})}) {
        TPrenasecZeStandarduData r(path);
        EXPECT_EQ(r.PocetHodnotHlavicky, 0);
        EXPECT_EQ(r.PocetDatovychRadku, -1);
        EXPECT_TRUE(r.Konec());
        r.NactiRadek();
        EXPECT_TRUE(r.Chyba().isEmpty());
    }
}

TEST_F(ExchangeData, OnlyUpToOddAndRepositioning)
{
    const QStringList header
        = FstHeader({QStringLiteral("LHC_KOD"), QStringLiteral("ODD"), QStringLiteral("DIL")}, 4);
    const QString path = WriteFst(m_dir, QStringLiteral("PP.FST"),
        header
            + QStringList {QStringLiteral("9;1;A"), QStringLiteral("9;1;B"), QStringLiteral("9;2;C"),
                QStringLiteral("9;3;D")});
    TPrenasecZeStandarduData r(path);
    r.cistJenPoODD = true;
    r.konecJenDleRadku = true;
    std::vector<std::pair<int, qint64>> starts;
    for (r.NactiRadek(); !r.Konec(); r.NactiRadek()) {
        // The values after ODD keep what they were: never read.
        EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstDIL), QString());
        if (starts.empty() || starts.back().first != r.CisloOddeleni())
            starts.emplace_back(r.CisloOddeleni(), r.SeekRadku);
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_TRUE(r.Chyba().isEmpty());

    r.cistJenPoODD = false;
    r.konecJenDleRadku = false;
    r.PresunNa(starts[1].second);
    EXPECT_EQ(r.CisloNactenehoRadku, 1);
    EXPECT_EQ(r.CisloOddeleni(), 2);
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstDIL), QStringLiteral("C"));
    r.NactiRadek();
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstDIL), QStringLiteral("D"));
    r.NactiRadek();
    EXPECT_TRUE(r.Konec());
    EXPECT_TRUE(r.Chyba().isEmpty());
    // To the end of the file: nothing more.
    r.PresunNa(-1);
    EXPECT_TRUE(r.Konec());
    EXPECT_EQ(r.CisloOddeleni(), 32000);
    // Back to the first row.
    r.PresunNa(starts[0].second);
    EXPECT_EQ(r.GetStringPodleHodnotyVListu(kFstDIL), QStringLiteral("A"));
}

TEST_F(ExchangeData, DamagedFilesAreToldWithFileAndLineAndStopThere)
{
    const QStringList h = FstHeader({QStringLiteral("ODD"), QStringLiteral("DIL"), QStringLiteral("POR")}, 3);
    struct Case {
        const char* what;
        QStringList lines;
        int goodRows;
        int line;
        const char* says;
    } cases[] = {
        // Fewer values than columns: the row would run into the next line.
        {"short row", h + QStringList {"1;A;1", "1;B", "2;C;1"}, 1, 9, "jen 2 hodnot"},
        // More values than columns: they would run into the next row.
        {"long row", h + QStringList {"1;A;1", "1;B;1;x;y", "2;C;1"}, 1, 9, "víc hodnot"},
        {"empty line", h + QStringList {"1;A;1", "", "2;C;1"}, 1, 9, "jen 1 hodnot"},
        {"value too long", h + QStringList {"1;A;1", "1;" + QString(2001, 'x') + ";1", "2;C;1"}, 1, 9,
            "delší než 2000"},
        {"fewer rows than said", h + QStringList {"1;A;1", "1;B;1"}, 2, 10, "končí po 2. řádku"},
        {"more rows than said", h + QStringList {"1;A;1", "1;B;1", "2;C;1", "3;D;1"}, 3, 11, "víc řádků"},
        {"no separator", QStringList {"", ",", "1", "ODD", "1", "1"}, 0, 1, "oddělovač"},
        {"count not a number", QStringList {";", ",", "x3", "ODD", "1", "1"}, 0, 3, "počet sloupců"},
        {"rows not a number", QStringList {";", ",", "1", "ODD", "jeden", "1"}, 0, 5, "počet řádků"},
        {"header cut short", QStringList {";", ",", "5", "ODD", "DIL"}, 0, 6, "neúplná"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFst(m_dir, QStringLiteral("BZL.FST"), c.lines);
        for (bool quick : {false, true}) {
            TPrenasecZeStandarduData r(path);
            r.konecJenDleRadku = quick;
            int rows = 0;
            // Never more reads than the file has bytes: the reader stops.
            for (r.NactiRadek(); !r.Konec() && rows < 100; r.NactiRadek()) ++rows;
            EXPECT_EQ(rows, c.goodRows);
            EXPECT_TRUE(r.Konec());
            EXPECT_TRUE(r.Chyba().contains(QStringLiteral("BZL.FST"))) << r.Chyba().toStdString();
            EXPECT_TRUE(r.Chyba().contains(QStringLiteral("řádek %1:").arg(c.line)))
                << r.Chyba().toStdString();
            EXPECT_TRUE(r.Chyba().contains(QString::fromUtf8(c.says))) << r.Chyba().toStdString();
            EXPECT_EQ(r.CisloOddeleni(), 32000);
        }
    }
}

TEST_F(ExchangeData, CodeListRowsOfTheWrongLengthAreNotKept)
{
    const QString path = WriteFst(m_dir, QStringLiteral("Cis_052.FST"),
        {QString::fromUtf8("Organizační úroveň 1"), "2", "kod", "POPIS", ";", "3", "1;Polesí",
            "2;Revír;navíc", "3;Úsek;"});
    TPrenasecZeStandarduCiselnik c(path);
    EXPECT_EQ(c.JmenoCiselniku, QString::fromUtf8("Organizační úroveň 1"));
    EXPECT_EQ(c.PocetHodnotHlavicky, 2);
    EXPECT_EQ(c.PocetDatovychRadku, 3);
    EXPECT_EQ(c.NosicHlavicka()->GetNameAtIndex(0), QStringLiteral("KOD"));
    c.NactiRadek();
    EXPECT_FALSE(c.ChybnyRadek());
    EXPECT_EQ(c.NosicHlavicka()->GetString(1), QString::fromUtf8("Polesí"));
    c.NactiRadek();
    EXPECT_TRUE(c.ChybnyRadek());
    EXPECT_EQ(c.NosicHlavicka()->GetString(0), QString());
    const auto messages = m_ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8("Chybná délka řádku \"navíc\""));
    // A surplus separator after the last value is taken.
    c.NactiRadek();
    EXPECT_FALSE(c.ChybnyRadek());
    EXPECT_EQ(c.NosicHlavicka()->GetString(1), QString::fromUtf8("Úsek"));
    c.NactiRadek();
    EXPECT_TRUE(c.Konec());

    const QString bad = WriteFst(m_dir, QStringLiteral("Cis_051.FST"), {"HS", "dva", "A", "B", ";", "0"});
    EXPECT_THROW(TPrenasecZeStandarduCiselnik {bad}, EExchangeHeader);
}

// A file whose name is a link to another place is never read through it,
// as no table or database is: a data file is a fault named so, a code-list
// file raises. The same files under their own names are read.
TEST_F(ExchangeData, FilesNamedByALinkAreNotReadThroughIt)
{
    QTemporaryDir elsewhere;
    const QDir other(elsewhere.path());
    const QString data = WriteFst(other, QStringLiteral("PP.FST"), FstHeader({"ODD"}, 1) + QStringList {"1"});
    const QString list = WriteFst(other, QStringLiteral("Cis_052.FST"), {"OU", "1", "KOD", ";", "1", "1"});
    const QString dataLink = m_dir.filePath(QStringLiteral("PP.FST"));
    const QString listLink = m_dir.filePath(QStringLiteral("Cis_052.FST"));
    ASSERT_TRUE(QFile::link(data, dataLink));
    ASSERT_TRUE(QFile::link(list, listLink));

    TPrenasecZeStandarduData linked(dataLink);
    linked.NactiRadek();
    EXPECT_TRUE(linked.Konec());
    EXPECT_TRUE(linked.Chyba().contains(QStringLiteral("PP.FST"))) << linked.Chyba().toStdString();
    EXPECT_TRUE(linked.Chyba().contains(QStringLiteral("odkaz"))) << linked.Chyba().toStdString();
    // Moved to a row, it stays refused.
    linked.PresunNa(0);
    EXPECT_TRUE(linked.Konec());
    EXPECT_THROW(TPrenasecZeStandarduCiselnik {listLink}, EExchangeHeader);

    TPrenasecZeStandarduData own(data);
    own.NactiRadek();
    EXPECT_FALSE(own.Konec());
    EXPECT_TRUE(own.Chyba().isEmpty());
    TPrenasecZeStandarduCiselnik ownList(list);
    EXPECT_EQ(ownList.PocetDatovychRadku, 1);
}

TEST_F(ExchangeData, AskKvoDirectoryRemembersTheChoice)
{
    dx::paths::setWritableRoot(m_tmp.path());
    QString askedStart;
    const QString chosen
        = AskKvoDirectory([&](const QString& caption, const QString& start, const QString& mask) {
              EXPECT_EQ(caption, QString::fromUtf8("Vyhledej adresář IS Kvo ."));
              EXPECT_EQ(mask, QStringLiteral("*.FST"));
              askedStart = start;
              return m_tmp.path();
          });
    EXPECT_EQ(chosen, m_tmp.path());
    EXPECT_EQ(askedStart, QStringLiteral("C:\\"));
    // Cancelled: the key keeps the last choice.
    EXPECT_EQ(AskKvoDirectory([](const QString&, const QString&, const QString&) {
        return QStringLiteral("NicSeNevybralo");
    }),
        QStringLiteral("NicSeNevybralo"));
    AskKvoDirectory([&](const QString&, const QString& start, const QString&) {
        askedStart = start;
        return QStringLiteral("NicSeNevybralo");
    });
    EXPECT_EQ(askedStart, m_tmp.path());
    dx::paths::setWritableRoot(QString());
}

}  // namespace
