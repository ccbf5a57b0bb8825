#include "platform/office/office.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

using namespace dx::office;

namespace {

// PATH set to one folder for the life of the guard.
class ScopedPath {
public:
    explicit ScopedPath(const QString& path) : m_old(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~ScopedPath() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

void WriteScript(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

TEST(Office, NoOfficeProgramIsSaidClearly)
{
    QTemporaryDir empty;
    ScopedPath path(empty.path());
    EXPECT_TRUE(OfficeProgram().isEmpty());
    QFile doc(empty.filePath(QStringLiteral("a.xlsx")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    const TOfficeResult result = ConvertToPdf(doc.fileName(), empty.path());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, NoOfficeProgramText());
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    EXPECT_FALSE(ShowDocument(doc.fileName()));
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {NoOfficeProgramText()});
}

// An office program that never answers is ended after the time limit, with
// the program it started, and the conversion fails with the reason.
TEST(Office, AProgramThatNeverAnswersIsEnded)
{
    QTemporaryDir bin;
    const QString pidFile = bin.filePath(QStringLiteral("child.pid"));
    WriteScript(bin.filePath(QStringLiteral("soffice")),
        QStringLiteral("#!/bin/sh\nsleep 300 &\necho $! > %1\nwait\n").arg(pidFile).toLocal8Bit());
    ScopedPath path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
    QFile doc(bin.filePath(QStringLiteral("a.xlsx")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    QElapsedTimer timer;
    timer.start();
    const TOfficeResult result = ConvertToPdf(doc.fileName(), bin.path(), 1500);
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("neodpověděl"))) << result.message.toStdString();
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(child, 0);
    // The child is gone (or a zombie of init): signal 0 fails, or its state is Z.
    bool alive = ::kill(child, 0) == 0;
    if (alive) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        alive = !(stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "));
    }
    EXPECT_FALSE(alive);
}

// A program that fails or writes no PDF is a failure with its reason.
TEST(Office, AConversionWithoutAPdfFails)
{
    QTemporaryDir bin;
    WriteScript(bin.filePath(QStringLiteral("soffice")), "#!/bin/sh\necho converted\nexit 0\n");
    ScopedPath path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
    QFile doc(bin.filePath(QStringLiteral("a.xlsx")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    const TOfficeResult result = ConvertToPdf(doc.fileName(), bin.path(), 10000);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("a.pdf"))) << result.message.toStdString();
    EXPECT_FALSE(ConvertToPdf(bin.filePath(QStringLiteral("missing.xlsx")), bin.path()).ok);
}
