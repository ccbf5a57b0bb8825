// Code lists and owners read from the institute's exchange files.
#include "forest/storage/exchangecodes.h"

#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;

// Each test gets its own temporary folder, so files of the same name in different tests never
// meet. m_ui has to be declared before m_scope: members are built in declaration order and
// destroyed in reverse, so the scope begins with a finished UI and ends while that UI still
// exists.
class ExchangeCodes : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};

    void SetUp() override { RegisterCodeItemClasses(); }

    // Lines joined by CR LF, written in code page 1250; `raw` is appended
    // as it stands (bytes of another code page).
    QString Write(const char* name, const QStringList& lines, const QByteArray& raw = {})
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The closing CR LF is written even for the last of the lines, so raw starts on a line of
        // its own. A list holding one empty string therefore gives a file with one empty line, not
        // a file of no bytes.
        f.write(
            dx::encoding::toCodePage(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), "CP1250"));
        // These bytes bypass toCodePage, and the caller supplies their line ending as well.
        f.write(raw);
        return path;
    }
    // Counts every message since the UI was made or last cleared, so a test that loads several
    // files has to clear it or compare with an earlier count.
    int Messages() const { return int(m_ui.interactions(Interaction::Kind::Message).size()); }
};

// The last row splits into four values for three columns; the fourth is empty, so it is dropped
// instead of failing the length check.
TEST_F(ExchangeCodes, CodeListRecordsBecomeElementsInFileOrder)
{
    // Two records share a code: each still makes an element. The field
    // JINE has no property; the last row ends with a surplus separator; the
    // second name carries a letter written in code page 852 (0x9F: "č").
    // The other names use only letters whose code page 1250 bytes are no
    // code page 852 letters (a 1250 "í" is, and would read as "Ý").
    const QString path = Write("Cis_052.FST",
        {QStringLiteral("Organizační úroveň 1"), QStringLiteral("3"), QStringLiteral("kod"),
            QStringLiteral("POPIS"), QStringLiteral("JINE"), QStringLiteral(";"), QStringLiteral("3"),
            QString::fromUtf8("10;Polesná Ždár;x"), QStringLiteral("10;dvojí;y")},
        QByteArray("20;Lou\x9Fn\xA0;z;\r\n"));
    TOrgUrMN set;
    ASSERT_TRUE(LoadStandardCodeList(path, &set));
    ASSERT_EQ(set.Count(), 3);
    // Fill names the elements by record number, from 1, and not by their code, which is why two
    // records with code 10 still have different names.
    const QStringList names
        = {QStringLiteral("OrgUr 1"), QStringLiteral("OrgUr 2"), QStringLiteral("OrgUr 3")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(set.Get(i)->GetName(), names[i]);
    auto* first = dynamic_cast<TKodPopis*>(set.Get(0));
    auto* last = dynamic_cast<TKodPopis*>(set.Get(2));
    EXPECT_EQ(first->Kod(), QStringLiteral("10"));
    EXPECT_EQ(first->Popis(), QString::fromUtf8("Polesná Ždár"));
    EXPECT_EQ(dynamic_cast<TKodPopis*>(set.Get(1))->Kod(), QStringLiteral("10"));
    // Both raw bytes matter here: 0x9F has to come out as "č" and 0xA0 as "á".
    EXPECT_EQ(last->Popis(), QString::fromUtf8("Loučná"));
    EXPECT_EQ(Messages(), 0);
}

TEST_F(ExchangeCodes, OwnerFieldsGoToPropertiesWithSuffix)
{
    // The count line "4 sloupce" is taken as 4, because a data file's counts keep only the digits.
    // In a code-list file the same text would be refused, as there the whole trimmed line has to
    // be a number.
    const QString path = Write("Maj.FST",
        {QStringLiteral("|"), QStringLiteral(","), QStringLiteral("4 sloupce"), QStringLiteral("MAJ_KOD"),
            QStringLiteral("MAJ_NAZ"), QStringLiteral("PSC"), QStringLiteral("NEZNAME"), QStringLiteral("2"),
            QStringLiteral("101|Obec Lhota|38401|a"), QStringLiteral("102|Novák Jan|37001|b")});
    TmajetkyMN owners;
    ASSERT_TRUE(LoadStandardMajetky(path, &owners));
    ASSERT_EQ(owners.Count(), 2);
    auto* m = dynamic_cast<Tmajetky*>(owners.Get(1));
    EXPECT_EQ(m->Text(Tmajetky::kMAJ_KOD_C), QStringLiteral("102"));
    EXPECT_EQ(m->Text(Tmajetky::kMAJ_NAZ_C), QString::fromUtf8("Novák Jan"));
    // The value is stored from text and read back as a number, so this also covers the conversion
    // made by the property.
    EXPECT_EQ(m->GetPropertyLongIntByName(QStringLiteral("PSC_C")), 37001);
    // A property no field names keeps its default.
    Tmajetky fresh;
    // Compared with a new object instead of a literal, so the check holds whatever the default is.
    EXPECT_EQ(m->Text(Tmajetky::kMAJ_DRUH_C), fresh.Text(Tmajetky::kMAJ_DRUH_C));
}

// A missing or damaged file leaves the set as it was and says why, once.
TEST_F(ExchangeCodes, MissingOrDamagedFileLeavesTheSetUntouched)
{
    const QStringList header = {QStringLiteral("OLH"), QStringLiteral("2"), QStringLiteral("KOD"),
        QStringLiteral("JMENO"), QStringLiteral(";")};
    struct Case {
        const char* what;
        QStringList lines;  // empty: no file
        const char* inMessage;
    };
    // The count 2000000000 still fits an int, so it passes the count check and the reader fails
    // only when it asks for the second row; room was reserved for the one line left. In the
    // wrong-length case the first row is good and the second has four values for two columns,
    // which is more than the one surplus separator allows.
    const Case cases[] = {
        {"missing file", {}, "neexistuje"},
        {"empty file", {QString()}, "chybí"},
        {"count not a number", {QStringLiteral("OLH"), QStringLiteral("dva")}, "není číslo"},
        {"fewer rows than declared", header + QStringList {QStringLiteral("3"), QStringLiteral("1;A")},
            "řádek 8"},
        {"row count far beyond the file",
            header + QStringList {QStringLiteral("2000000000"), QStringLiteral("1;A")}, "řádek 8"},
        {"row of the wrong length",
            header + QStringList {QStringLiteral("2"), QStringLiteral("1;A"), QStringLiteral("2;B;C;D")},
            "Chybná délka řádku"},
        {"header cut short", {QStringLiteral("OLH"), QStringLiteral("5"), QStringLiteral("KOD")},
            "název sloupce"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case keeps a file written by one from being found by another; the
        // missing-file case needs a path where nothing exists.
        const QString name = QStringLiteral("Cis_054_%1.FST").arg(n++);
        const QString path
            = c.lines.isEmpty() ? m_dir.filePath(name) : Write(name.toLatin1().constData(), c.lines);
        TOLHMN set;
        auto* kept = new TOLH();
        set.AddElement(kept);
        // Messages pile up over the cases, so each one is checked against the count just before
        // its load.
        const int before = Messages();
        EXPECT_FALSE(LoadStandardCodeList(path, &set));
        ASSERT_EQ(set.Count(), 1);
        // The same pointer is expected, so an equal element put in place of the old one would fail
        // too.
        EXPECT_EQ(set.Get(0), kept);
        const auto shown = m_ui.interactions(Interaction::Kind::Message);
        ASSERT_EQ(int(shown.size()), before + 1);
        EXPECT_TRUE(shown.back().text.contains(QString::fromUtf8(c.inMessage)))
            << shown.back().text.toStdString();
        EXPECT_TRUE(shown.back().text.contains(path));
    }
}

TEST_F(ExchangeCodes, AFileNamedByALinkIsRefused)
{
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("Cis_054.FST"));
    // The target is a complete, valid file, so a refusal can come only from the link and not from
    // the content.
    ASSERT_TRUE(QFile::copy(
        Write("own.FST",
            {QStringLiteral("OLH"), QStringLiteral("2"), QStringLiteral("KOD"), QStringLiteral("JMENO"),
                QStringLiteral(";"), QStringLiteral("1"), QStringLiteral("1;A")}),
        target));
    const QString link = m_dir.filePath(QStringLiteral("Cis_054.FST"));
    ASSERT_TRUE(QFile::link(target, link));
    TOLHMN set;
    EXPECT_FALSE(LoadStandardCodeList(link, &set));
    EXPECT_EQ(set.Count(), 0);
    const auto shown = m_ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageKind, dx::ui::MessageKind::Error);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("odkaz"))) << shown[0].text.toStdString();
    // The owner reader goes through the same link check, which comes before any content is read;
    // the code-list layout of the target therefore plays no part. This load comes after the
    // message check above because it reports an error of its own.
    TmajetkyMN owners;
    EXPECT_FALSE(LoadStandardMajetky(link, &owners));
    // The file under its own name is read.
    EXPECT_TRUE(LoadStandardCodeList(target, &set));
    EXPECT_EQ(set.Count(), 1);
}

// A row count of 0 is valid and gives no records. The reader is called directly, without a set, so
// a fault would surface as an exception and not as a message.
TEST_F(ExchangeCodes, CodeListHeaderIsRead)
{
    const QString path = Write("Cis_055.FST",
        {QString::fromUtf8("Katastry"), QStringLiteral("1"), QStringLiteral("Kod"), QStringLiteral(";"),
            QStringLiteral("0")});
    const TExchangeFile f = ReadStandardCodeListFile(path);
    EXPECT_EQ(f.name, QStringLiteral("Katastry"));
    EXPECT_EQ(f.fields, QStringList {QStringLiteral("KOD")});
    EXPECT_TRUE(f.records.empty());
}

TEST_F(ExchangeCodes, AValueThatIsNoNumberInANumericColumnIsReportedWhereItIs)
{
    // PSC_C is a whole number, LesniPoz_C a decimal one: a text there
    // would be stored as 0. The file is refused with its line and column;
    // blanks around a number and an empty value are no fault.
    struct Case {
        const char* name;
        const char* psc;
        const char* area;
        bool read;
        const char* says;
    };
    // Columns are checked from left to right and the first bad value ends the load, so the decimal
    // values beside a bad PSC are never reached. The messages name the column as the file does,
    // upper-cased and without the _C suffix.
    const Case cases[] = {
        {"Numbers", " 37001 ", "1,5", true, ""},
        {"EmptyValues", "", "", true, ""},
        {"TextForAWholeNumber", "370 01x", "1.5", false, "sloupec 3 (PSC)"},
        {"TextForADecimalNumber", "37001", "abc", false, "sloupec 4 (LESNIPOZ)"},
        {"DecimalForAWholeNumber", "3.5", "1", false, "sloupec 3 (PSC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because the checks below expect exactly one message, or none, for the case at
        // hand.
        m_ui.clear();
        const QString path = Write("Maj.FST",
            {QStringLiteral("|"), QStringLiteral(","), QStringLiteral("4"), QStringLiteral("MAJ_KOD"),
                QStringLiteral("MAJ_NAZ"), QStringLiteral("PSC"), QStringLiteral("LesniPoz"),
                QStringLiteral("2"), QStringLiteral("101|Obec Lhota|38401|2"),
                QStringLiteral("102|Novák Jan|%1|%2").arg(QLatin1String(c.psc), QLatin1String(c.area))});
        TmajetkyMN owners;
        EXPECT_EQ(LoadStandardMajetky(path, &owners), c.read);
        if (c.read) {
            ASSERT_EQ(owners.Count(), 2);
            EXPECT_EQ(Messages(), 0);
            continue;
        }
        // The first record was good, yet it is not added either: elements reach the set only after
        // every record has passed.
        EXPECT_EQ(owners.Count(), 0);
        const auto messages = m_ui.interactions(Interaction::Kind::Message);
        ASSERT_EQ(messages.size(), 1u);
        const QString& text = messages.front().text;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("řádek 10"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
    }
    // Read with the numbers where they belong.
    const QString path = Write("Maj.FST",
        {QStringLiteral("|"), QStringLiteral(","), QStringLiteral("2"), QStringLiteral("PSC"),
            QStringLiteral("LesniPoz"), QStringLiteral("1"), QStringLiteral(" 37001 |2,25")});
    TmajetkyMN owners;
    ASSERT_TRUE(LoadStandardMajetky(path, &owners));
    EXPECT_EQ(owners.Get(0)->GetPropertyLongIntByName(QStringLiteral("PSC_C")), 37001);
    EXPECT_DOUBLE_EQ(owners.Get(0)->GetPropertyFloatByName(QStringLiteral("LesniPoz_C")), 2.25);
}

// Opening a pipe that has no writer would normally block for good, and a blocked read could not be
// ended from inside the same process.
TEST_F(ExchangeCodes, APipeOrADeviceInPlaceOfAFileIsRefusedNotWaitedOn)
{
    // Read in a child process, which is ended when it waits.
    const QString pipe = m_dir.filePath(QStringLiteral("Cis_051.FST"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // The directory belongs here too: it can be opened for reading, and only the file-type check
    // turns it away.
    for (const QString& path : {pipe, QStringLiteral("/dev/null"), m_dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        const pid_t child = ::fork();
        if (child == 0) {
            TOrgUrMN set;
            const bool loaded = LoadStandardCodeList(path, &set);
            // The child records messages in its own copy of the UI and the parent's stays empty,
            // so one message is the right count for each path.
            const auto messages = m_ui.interactions(Interaction::Kind::Message);
            const bool said = messages.size() == 1 && messages.front().text.contains(path);
            ::_exit(!loaded && set.Count() == 0 && said ? 0 : 1);
        }
        int status = 0;
        pid_t done = 0;
        // Polls up to 100 times, 50 ms apart, which gives the child about five seconds; waitpid
        // with WNOHANG returns 0 while it is still running.
        for (int waited = 0; waited < 100 && done == 0; ++waited) {
            done = ::waitpid(child, &status, WNOHANG);
            if (done == 0) ::usleep(50 * 1000);
        }
        // The killed child is waited for as well, so no zombie is left, and the loop goes on to
        // the remaining paths.
        if (done == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the reading waited on it";
            continue;
        }
        // WIFEXITED comes first because the exit status means something only after a normal exit;
        // a child ended by a signal fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused with a message";
    }
}

}  // namespace
