// Side object files of forest sets: loading with the replacement twin,
// saving with numbered backups, and the share lock between computers and
// between processes of one computer.
#include "forest/element/sidefiles.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "forest/element/forestelement.h"
#include "platform/ini/inifile.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/lockfiles.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>

#include <memory>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Runs before every fixture test and again in the worker, so the three registrations are repeated
// within one process and have to stand that.
void RegisterAll()
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterForestElementClasses();
}

// Filled during static initialisation, before any test runs. The tests write it into locks as this
// computer's name and expect the same text back as the holder.
const QString kHost = GetComputerNameText();

// Each test gets a new fixture object and with it an empty folder and an empty record of messages
// and questions. The tests set up files and locks there, call the side file functions or a set's
// setters, and then compare the names in the files, the lock's keys and the recorded dialogs.
class SideFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAll();
        ASSERT_TRUE(m_dir.isValid());
    }
    // The fault step outlives the single test that set it. It is cleared here because a failed
    // ASSERT leaves the test body early, and a step still set would make saves in later tests
    // fail.
    void TearDown() override { SetSideFileSaveFaultForTests(0); }

    QString File(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    QString Kvr() const { return File(QStringLiteral("OLH.KVR")); }
    QString Uzi() const { return File(QStringLiteral("OLH.UZI")); }

    // A set named by the text, written straight with the model writer.
    void WriteSet(const QString& path, const QString& name, bool share = false)
    {
        TLesniMnozina set;
        set.SetName(name);
        // The flag is stored in the file, so a set loaded from it later already checks sharing.
        // The lock tests depend on passing true here.
        set.SetKontrolovatSdileni(share);
        SaveElementFile(&set, path);
    }
    // The name of the set in the file; "-" when there is no file, "?" when
    // it does not load.
    QString NameIn(const QString& path)
    {
        if (!QFileInfo::exists(path)) return QStringLiteral("-");
        // Reads with LoadElementFile and not LoadOwnerEntityFile, because the latter may load or
        // delete the replacement twin and so change the folder that is being checked.
        std::unique_ptr<TElement> root(LoadElementFile(path));
        return root ? root->GetName() : QStringLiteral("?");
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const Interaction& i : m_ui.interactions(Interaction::Kind::Message)) texts << i.text;
        return texts;
    }
    QStringList Questions() const
    {
        QStringList texts;
        for (const Interaction& i : m_ui.interactions(Interaction::Kind::AskAnoNe)) texts << i.text;
        return texts;
    }
    QString Holder()
    {
        // With "nikdo" as the default, a missing lock file and a released lock read alike. Tests
        // that care about the difference check for the file itself.
        return ReadIniString(Uzi(), QStringLiteral("Sdileni"), QStringLiteral("Prave_uziva"), "nikdo");
    }
    void WriteLock(const QString& holder, const QString& pid = QString(), const QString& boot = QString())
    {
        // Starts from no file, so that Proces, Boot_id or Start_procesu of an earlier lock cannot
        // survive under the new holder.
        QFile::remove(Uzi());
        WriteIniString(Uzi(), QStringLiteral("Sdileni"), QStringLiteral("Prave_uziva"), holder);
        // An empty pid or boot leaves its key out altogether, which is the form of a lock from an
        // older program. Start_procesu is not written here at all.
        if (!pid.isEmpty()) WriteIniString(Uzi(), QStringLiteral("Sdileni"), QStringLiteral("Proces"), pid);
        if (!boot.isEmpty())
            WriteIniString(Uzi(), QStringLiteral("Sdileni"), QStringLiteral("Boot_id"), boot);
    }
    // A shared set on OLH.KVR (sharing checked), loaded from the file.
    std::unique_ptr<TLesniMnozina> LoadShared()
    {
        return std::unique_ptr<TLesniMnozina>(LoadSharedMnozina(Kvr()));
    }

    QTemporaryDir m_dir;
    HeadlessUi m_ui;
    // Must stay declared after m_ui: it is built from that object and has to be destroyed before
    // it.
    ScopedUi m_scope {m_ui};
};

TEST(SideFilePaths, NumbersAndLockGoBeforeTheFileNamesLastDot)
{
    struct Case {
        const char* path;
        const char* backup2;
        const char* twin;
        const char* lock;
    };
    // The last dot counts only within the file name: "a.b.kvr" splits into "a.b" and ".kvr" and
    // gives "a.b2.kvr", while "/data.v2/OLH" has no dot of its own and gets the 2 at its end. The
    // last row needs the backslash to count as a folder separator too, otherwise the dot in
    // "lhp.x" would be taken.
    const Case cases[] = {
        {"/d/OLH.KVR", "/d/OLH2.KVR", "/d/OLHnn.KVR", "/d/OLH.UZI"},
        {"/d/a.b.kvr", "/d/a.b2.kvr", "/d/a.bnn.kvr", "/d/a.b.UZI"},
        {"/d/OLH", "/d/OLH2", "/d/OLHnn", "/d/OLH.UZI"},
        // A dot in a folder name is not the file's.
        {"/data.v2/OLH", "/data.v2/OLH2", "/data.v2/OLHnn", "/data.v2/OLH.UZI"},
        {"C:\\lhp.x\\Majitel", "C:\\lhp.x\\Majitel2", "C:\\lhp.x\\Majitelnn", "C:\\lhp.x\\Majitel.UZI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(BackupFilePath(p, 2), QString::fromUtf8(c.backup2));
        EXPECT_EQ(ReplacementTwinPath(p), QString::fromUtf8(c.twin));
        EXPECT_EQ(ShareLockPath(p), QString::fromUtf8(c.lock));
    }
}

// ---- saving with backups ---------------------------------------------------------

TEST_F(SideFiles, SavingRotatesTheNumberedBackups)
{
    // Files present before the save (by content name, "" absent), the number
    // of backups, and what each name holds afterwards ("-" absent).
    struct Case {
        const char* name;
        // An empty text means that the file is not created; in the expected names "-" stands for
        // that, as NameIn returns it.
        const char* before[4];  // OLH.KVR, OLH1.KVR, OLH2.KVR, OLH3.KVR
        int backups;
        const char* after[4];
    };
    // In "gap" with 3 backups, b3 is dropped, b2 moves to number 3, number 2 stays empty because
    // there was no backup 1, and m becomes backup 1. In "one backup" b1 is dropped for m, and b2
    // keeps its place because numbers above the limit are not touched. With 0 backups the old main
    // file is simply replaced.
    const Case cases[] = {
        {"all present", {"m", "b1", "b2", "b3"}, 3, {"new", "m", "b1", "b2"}},
        {"first save", {"", "", "", ""}, 3, {"new", "-", "-", "-"}},
        {"one earlier", {"m", "", "", ""}, 3, {"new", "m", "-", "-"}},
        // An existing target goes even when there is nothing to move onto it.
        {"gap", {"m", "", "b2", "b3"}, 3, {"new", "m", "-", "b2"}},
        {"no backups", {"m", "b1", "", ""}, 0, {"new", "b1", "-", "-"}},
        {"one backup", {"m", "b1", "b2", ""}, 1, {"new", "m", "b2", "-"}},
    };
    const QString names[4] = {Kvr(), File("OLH1.KVR"), File("OLH2.KVR"), File("OLH3.KVR")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i) {
            // The rows share one folder, so the files left by the row before have to go first.
            QFile::remove(names[i]);
            if (*c.before[i]) WriteSet(names[i], QString::fromUtf8(c.before[i]));
        }
        TLesniMnozina set;
        set.SetName(QStringLiteral("new"));
        EXPECT_TRUE(SaveEntityFileWithBackups(&set, Kvr(), c.backups));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(NameIn(names[i]), QString::fromUtf8(c.after[i])) << i;
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
    // Nothing but the files and their backups is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // the last case
}

TEST_F(SideFiles, SavingFindsTheFolderAndBackupsWhateverTheirCase)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("Spolecne"));
    WriteSet(File("Spolecne/olh.kvr"), QStringLiteral("m"));
    WriteSet(File("Spolecne/olh1.kvr"), QStringLiteral("b1"));
    TLesniMnozina set;
    set.SetName(QStringLiteral("new"));
    // The path differs from the disk in the case of the folder and the file and uses a backslash.
    // The save has to find the existing lower-case files instead of making a second set beside
    // them.
    EXPECT_TRUE(SaveEntityFileWithBackups(&set, File("SPOLECNE\\OLH.KVR"), 2));
    EXPECT_EQ(NameIn(File("Spolecne/olh.kvr")), QStringLiteral("new"));
    EXPECT_EQ(NameIn(File("Spolecne/olh1.kvr")), QStringLiteral("m"));
    // This file did not exist before. Its lower-case name shows that a new backup follows the
    // spelling found on the disk and not that of the path passed in.
    EXPECT_EQ(NameIn(File("Spolecne/olh2.kvr")), QStringLiteral("b1"));
    EXPECT_EQ(QDir(File("Spolecne")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(SideFiles, AFailedSaveAlwaysLeavesALoadableMainFile)
{
    // Whatever step fails, the main file loads: the old one before the new
    // one is in place, the new one after. The message names the step.
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        // A failed save leaves the copies it has already moved where they are, so every step
        // starts from a freshly filled folder.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        WriteSet(Kvr(), QStringLiteral("m"));
        WriteSet(File("OLH1.KVR"), QStringLiteral("b1"));
        WriteSet(File("OLH2.KVR"), QStringLiteral("b2"));
        m_ui.clear();

        // Set only after the three starting files are written, so that the failure falls into the
        // save under test.
        SetSideFileSaveFaultForTests(step);
        TLesniMnozina set;
        set.SetName(QStringLiteral("new"));
        EXPECT_FALSE(SaveEntityFileWithBackups(&set, Kvr(), 2));
        SetSideFileSaveFaultForTests(0);

        // The fault strikes at the start of a step, so at step 8 the rename has already happened
        // and the new file is in place. The save still returns false, which means that false does
        // not prove the old content is still there.
        EXPECT_EQ(NameIn(Kvr()), step < 8 ? QStringLiteral("m") : QStringLiteral("new"));
        EXPECT_EQ(MessageTexts(),
            QStringList {QStringLiteral("Chyba při ukládání do bloku \"") + Kvr() + QStringLiteral("\"  č.")
                + QString::number(step)});
        // No temporary file stays behind.
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(f.startsWith(QStringLiteral("OLH"))) << f.toStdString();
        // The previous file is never lost: it is the main file or backup 1.
        if (step >= 7) {
            // At step 7 both the main file and backup 1 hold "m": the previous file is already
            // kept as a backup while its original name still loads. There is no moment without a
            // main file between the two.
            EXPECT_EQ(NameIn(File("OLH1.KVR")), QStringLiteral("m"));
        }
    }
}

TEST_F(SideFiles, AFolderThatCannotBeMadeIsReportedAndTheCallerTold)
{
    // A plain file stands where a folder is needed, so creating "soubor/pod" fails whatever rights
    // the test runs with.
    QFile blocker(File("soubor"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TLesniMnozina set;
    EXPECT_FALSE(SaveEntityFileWithBackups(&set, File("soubor/pod/OLH.KVR"), 3));
    EXPECT_EQ(MessageTexts(),
        QStringList {QStringLiteral("Chyba při ukládání do bloku \"") + File("soubor/pod/OLH.KVR")
            + QStringLiteral("\"  č.2")});
    // A null element gives false, and the following check makes sure that not even an empty main
    // file appears.
    EXPECT_FALSE(SaveEntityFileWithBackups(nullptr, Kvr(), 3));
    EXPECT_FALSE(QFileInfo::exists(Kvr()));
}

TEST_F(SideFiles, ARecordSavesItselfWithoutTheEndMarker)
{
    TLesniMnozina set;
    set.SetName(QStringLiteral("zaznam"));
    ASSERT_TRUE(set.SaveToFileWithBackups(Kvr(), 1));
    ASSERT_TRUE(SaveEntityFileWithBackups(&set, File("S.KVR"), 0));
    // Both files hold the same set and differ only in the end marker, which
    // SaveEntityFileWithBackups writes by default. The smaller size therefore shows that the
    // record's own save left it out.
    EXPECT_LT(QFileInfo(Kvr()).size(), QFileInfo(File("S.KVR")).size());
    EXPECT_EQ(NameIn(Kvr()), QStringLiteral("zaznam"));
    std::unique_ptr<TElement> back(LoadOwnerEntityFile(Kvr(), true));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), QStringLiteral("zaznam"));
}

// ---- loading -----------------------------------------------------------------------

TEST_F(SideFiles, TheReplacementTwinWinsWhenNewerAndGoesWhenOlder)
{
    const QString twin = File("OLHnn.KVR");
    // Far enough back that the twin's stamps, 10 seconds either side, all lie in the past.
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
    auto stamp = [](const QString& path, const QDateTime& when) {
        QFile f(path);
        // QFile can set a file time only while the file is open. ReadWrite does not truncate, so
        // the model just written stays intact. A failed ASSERT here leaves only the lambda and the
        // test goes on.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    struct Case {
        const char* name;
        bool main;
        int twinAge;  // seconds after the main file's time
        const char* loaded;
        bool twinKept;
    };
    // Only a strictly newer twin wins. With equal times the main file is loaded and the twin
    // deleted, just as for an older one. With the main file missing the times play no part.
    const Case cases[] = {
        {"twin newer", true, 10, "twin", true},
        {"twin older", true, -10, "main", false},
        {"same time", true, 0, "main", false},
        {"main missing", false, 0, "twin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Kvr());
        if (c.main) {
            WriteSet(Kvr(), QStringLiteral("main"));
            stamp(Kvr(), t0);
        }
        WriteSet(twin, QStringLiteral("twin"));
        stamp(twin, t0.addSecs(c.twinAge));
        std::unique_ptr<TElement> e(LoadOwnerEntityFile(Kvr(), true));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->GetName(), QString::fromUtf8(c.loaded));
        EXPECT_EQ(QFileInfo::exists(twin), c.twinKept);
    }
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(SideFiles, AWrapperNamedBaUKLGivesItsFirstChild)
{
    {
        TOwnerEntity wrapper;
        wrapper.SetName(QStringLiteral("BaUKL"));
        auto* inner = new TLesniMnozina();
        inner->SetName(QStringLiteral("vnitrni"));
        // The second child shows that the first one is picked by its position, not because it is
        // the only one.
        auto* second = new TLesniMnozina();
        second->SetName(QStringLiteral("druha"));
        wrapper.AddElement(inner);
        wrapper.AddElement(second);
        SaveElementFile(&wrapper, Kvr());
        wrapper.FreeElement(inner);
        wrapper.FreeElement(second);
    }
    std::unique_ptr<TElement> e(LoadOwnerEntityFile(Kvr(), true));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetName(), QStringLiteral("vnitrni"));
    // Checks that the child came back with its own class; the name alone would not show that.
    EXPECT_TRUE(dynamic_cast<TLesniMnozina*>(e.get()));
    EXPECT_EQ(e->GetOwnersCount(), 0);  // the wrapper is gone
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(SideFiles, FilesThatGiveNoOwnerEntityAreReported)
{
    const QString q = QStringLiteral("\"");
    // Missing: reported only when asked.
    EXPECT_EQ(LoadOwnerEntityFile(Kvr(), false), nullptr);
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(LoadOwnerEntityFile(Kvr(), true), nullptr);
    EXPECT_EQ(
        MessageTexts().value(0), QStringLiteral("Soubor ") + q + Kvr() + q + QStringLiteral(" neexistuje."));

    // Not a model file.
    m_ui.clear();
    {
        QFile f(Kvr());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This is the text of a share lock, so the file exists and can be read but is no model.
        f.write("[Sdileni]\r\nPrave_uziva=nikdo\r\n");
    }
    // Passing false silences only the message about a missing file. A file that is there but does
    // not load is still reported, and the same holds for the wrong roots below.
    EXPECT_EQ(LoadOwnerEntityFile(Kvr(), false), nullptr);
    EXPECT_EQ(MessageTexts(),
        QStringList {QStringLiteral("Soubor ") + q + Kvr() + q + QStringLiteral(" nejde načíst jako Kvr.")});

    // A root that is no owner entity, and a wrapper without content.
    const QString notOwner
        = QStringLiteral("Soubor ") + q + Kvr() + q + QStringLiteral(" neobsahuje TOwnerEntity.");
    m_ui.clear();
    {
        TNameElement e;
        e.SetName(QStringLiteral("jen jmeno"));
        SaveElementFile(&e, Kvr());
    }
    EXPECT_EQ(LoadOwnerEntityFile(Kvr(), false), nullptr);
    EXPECT_EQ(MessageTexts(), QStringList {notOwner});
    m_ui.clear();
    {
        TOwnerEntity wrapper;
        wrapper.SetName(QStringLiteral("BaUKL"));
        SaveElementFile(&wrapper, Kvr());
    }
    // An empty wrapper has no first child to give, so it ends in the same message as a root of the
    // wrong class.
    EXPECT_EQ(LoadOwnerEntityFile(Kvr(), false), nullptr);
    EXPECT_EQ(MessageTexts(), QStringList {notOwner});

    // A shared set that is some other owner entity.
    m_ui.clear();
    {
        TOwnerEntity e;
        SaveElementFile(&e, Kvr());
    }
    // This root passes LoadOwnerEntityFile and fails only at the check for the set's class, so
    // exactly one message is expected, the one about TLesniMnozina.
    EXPECT_EQ(LoadSharedMnozina(Kvr()), nullptr);
    EXPECT_EQ(MessageTexts(),
        QStringList {
            QStringLiteral("Soubor ") + q + Kvr() + q + QStringLiteral(" neobsahuje TLesniMnozina.")});
}

// ---- the share lock ----------------------------------------------------------------

TEST_F(SideFiles, AFreeLockLoadsReadOnlyAndIsTakenWithoutAsking)
{
    WriteSet(Kvr(), QStringLiteral("majitele"), true);
    WriteLock(QStringLiteral("nikdo"));
    auto set = LoadShared();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->AdresaKavru(), Kvr());
    // Loading never claims a free lock: the set starts read-only and the lock still says "nikdo".
    // Only the setter below takes it.
    EXPECT_TRUE(set->PouzeCteni());
    EXPECT_EQ(Holder(), QStringLiteral("nikdo"));

    set->SetPouzeCteni(false);
    EXPECT_FALSE(set->PouzeCteni());
    EXPECT_TRUE(Questions().isEmpty());
    // The older programs read the computer name; the process is named beside it.
    EXPECT_EQ(Holder(), kHost);
    EXPECT_EQ(ReadIniString(Uzi(), "Sdileni", "Proces", ""), QString::number(::getpid()));
    EXPECT_EQ(ReadShareLock(Kvr()).state, TShareLockState::ThisProcess);

    // Giving it back writes "nikdo" and drops the process.
    set->SetPouzeCteni(true);
    EXPECT_TRUE(set->PouzeCteni());
    EXPECT_EQ(Holder(), QStringLiteral("nikdo"));
    // The default "-" tells a removed key from one that was merely emptied, which would read as an
    // empty text.
    EXPECT_EQ(ReadIniString(Uzi(), "Sdileni", "Proces", "-"), QStringLiteral("-"));
    EXPECT_FALSE(QFileInfo::exists(Uzi() + QStringLiteral(".lck")));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(SideFiles, LoadingTheFileNeverRunsTheLockOfThePathStoredInIt)
{
    // The file carries a writable, shared set with its old address; the
    // lock there names another computer.
    {
        TLesniMnozina set;
        set.SetKontrolovatSdileni(true);
        set.SetAdresaKavru(Kvr());
        // The sharing flag and the address go into the file. If the setters ran the lock protocol
        // while it loads, the foreign lock would lead to a recorded question or a changed holder,
        // and both are checked below.
        SaveElementFile(&set, Kvr());
    }
    WriteLock(QStringLiteral("JINY-PC"));
    auto set = LoadShared();
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->KontrolovatSdileni());  // travels with the file
    EXPECT_TRUE(set->PouzeCteni());
    EXPECT_TRUE(Questions().isEmpty());
    EXPECT_EQ(Holder(), QStringLiteral("JINY-PC"));
}

TEST_F(SideFiles, WhoHoldsTheLockDecidesWhetherTheUserIsAsked)
{
    WriteSet(Kvr(), QStringLiteral("majitele"), true);
    struct Case {
        const char* name;
        QString holder, pid, boot;
        // Expected result of loading alone, which never asks. The next field is about the later
        // change to writable, so "nobody" has false in both: it loads read-only, yet is taken
        // without a question.
        bool loadsWritable;  // LoadSharedMnozina
        bool asked;          // PouzeCteni := false on a read-only set
    };
    const QString me = QString::number(::getpid());
    // Process 1 always runs, so it serves as the live stranger. With a foreign Boot_id the same
    // number counts as dead, since it belonged to an earlier run of the computer. 999999999 lies
    // above the process numbers Linux gives out. In "other computer" the number is this process's
    // own and still does not help, because it has a meaning only together with this computer's
    // name.
    const Case cases[] = {
        {"nobody", QStringLiteral("nikdo"), {}, {}, false, false},
        {"this process", kHost, me, {}, true, false},
        {"this computer, older program", kHost, {}, {}, true, false},
        {"dead process", kHost, QStringLiteral("999999999"), {}, true, false},
        {"earlier boot", kHost, QStringLiteral("1"), QStringLiteral("jiny-boot"), true, false},
        {"live other process", kHost, QStringLiteral("1"), {}, false, true},
        {"other computer", QStringLiteral("JINY-PC"), me, {}, false, true},
        {"name differs in case", kHost.toUpper() + QStringLiteral("x"), {}, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        WriteLock(c.holder, c.pid, c.boot);
        auto set = LoadShared();
        ASSERT_TRUE(set);
        EXPECT_EQ(set->PouzeCteni(), !c.loadsWritable);
        EXPECT_TRUE(Questions().isEmpty());
        // Rows that loaded writable are made read-only here, so that the change to writable below
        // starts from the same state in every row.
        set->SetPouzeCteni(true);  // gives back only what this process may
        m_ui.clear();
        set->SetPouzeCteni(false);  // "Ne" by default
        EXPECT_EQ(Questions().size(), c.asked ? 1 : 0);
        // After "Ne" the set stays read-only and the holder stays as written. Without a question
        // the set becomes writable and the lock names this computer.
        EXPECT_EQ(set->PouzeCteni(), c.asked);
        EXPECT_EQ(Holder(), c.asked ? c.holder : kHost);
        EXPECT_TRUE(MessageTexts().isEmpty());
    }
}

TEST_F(SideFiles, AnotherComputersLockAsksAndNeWritesNeitherFileNorLock)
{
    WriteSet(Kvr(), QStringLiteral("puvodni"), true);
    WriteLock(QStringLiteral("nikdo"));
    auto set = LoadShared();
    ASSERT_TRUE(set);
    set->SetPouzeCteni(false);
    ASSERT_FALSE(set->PouzeCteni());
    // Changes the set in memory only; the file keeps "puvodni", so the names tell later whether a
    // save took place.
    set->SetName(QStringLiteral("zmenena"));

    // Meanwhile another computer took the file over.
    WriteLock(QStringLiteral("JINY-PC"));
    // The raw bytes are kept, so that even a rewrite of the lock with equal values in another form
    // would be noticed.
    const QByteArray lockBefore = [&] {
        QFile f(Uzi());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    m_ui.queueYesNo(false);
    // The set is still writable from before, so the question can come only from reading the lock
    // again at the time of saving.
    EXPECT_FALSE(set->UlozDoKavruPodleAdresy(3));
    const QString question = QStringLiteral("Soubor \"") + Kvr()
        + QStringLiteral("\"\nje uživatelem \"JINY-PC\" již ")
        + QStringLiteral("otevřen pro zápis.\nPokud jej přepišete, nemusí se zapsat některé ")
        + QStringLiteral("změny. Chcete přesto zapsat?");
    EXPECT_EQ(Questions(), QStringList {question});
    EXPECT_EQ(NameIn(Kvr()), QStringLiteral("puvodni"));
    // The question comes before the rotation: after "Ne" not even a backup has been made.
    EXPECT_FALSE(QFileInfo::exists(File("OLH1.KVR")));
    {
        QFile f(Uzi());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), lockBefore);
    }

    // "Ano" saves with the backups and takes the lock.
    m_ui.queueYesNo(true);
    EXPECT_TRUE(set->UlozDoKavruPodleAdresy(3));
    EXPECT_EQ(NameIn(Kvr()), QStringLiteral("zmenena"));
    EXPECT_EQ(NameIn(File("OLH1.KVR")), QStringLiteral("puvodni"));
    EXPECT_EQ(Holder(), kHost);
    EXPECT_EQ(ReadShareLock(Kvr()).state, TShareLockState::ThisProcess);

    // With the lock its own, the next save asks nothing.
    m_ui.clear();
    EXPECT_TRUE(set->UlozDoKavruPodleAdresy(3));
    EXPECT_TRUE(Questions().isEmpty());
    // The second save moves "puvodni" from backup 1 to backup 2, while the main file and backup 1
    // now both hold "zmenena".
    EXPECT_EQ(NameIn(File("OLH2.KVR")), QStringLiteral("puvodni"));

    // A read-only set is never saved.
    set->SetPouzeCteni(true);
    set->SetName(QStringLiteral("jen cteni"));
    // Refused because the set is read-only, and without a message, as the last check shows.
    EXPECT_FALSE(set->UlozDoKavruPodleAdresy(3));
    EXPECT_EQ(NameIn(Kvr()), QStringLiteral("zmenena"));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(SideFiles, AnoTakesTheLockFromAnotherComputer)
{
    WriteSet(Kvr(), QStringLiteral("majitele"), true);
    WriteLock(QStringLiteral("JINY-PC"));
    auto set = LoadShared();
    ASSERT_TRUE(set);
    m_ui.queueYesNo(true);
    // Asks because another computer holds the lock. The queued "Ano" makes the set writable and
    // puts this computer in as the holder.
    set->SetPouzeCteni(false);
    EXPECT_FALSE(set->PouzeCteni());
    EXPECT_EQ(Holder(), kHost);
    EXPECT_EQ(Questions().size(), 1u);
}

TEST_F(SideFiles, GivingBackLeavesOtherHoldersAlone)
{
    WriteSet(Kvr(), QStringLiteral("majitele"), true);
    // Without Boot_id and Start_procesu the matching process number is enough to count as this
    // process, so the set loads writable.
    WriteLock(kHost, QString::number(::getpid()));
    auto set = LoadShared();
    ASSERT_TRUE(set);
    ASSERT_FALSE(set->PouzeCteni());

    // A read-only set gives nothing back, even when the lock names this process.
    set->SetPouzeCteni(true);
    // Written anew because the setter before has just released the lock. The set is read-only by
    // now, so the call below must leave even its own process's lock alone.
    WriteLock(kHost, QString::number(::getpid()));
    set->OdhlasSeZeZapisu();
    EXPECT_EQ(Holder(), kHost);

    // A writable set whose lock another process took over leaves it.
    m_ui.queueYesNo(true);
    set->SetPouzeCteni(false);
    // The computer name is the same as before, so the holder cannot show whether the lock was left
    // alone. The Proces key is compared for that.
    WriteLock(kHost, QStringLiteral("1"));
    set->OdhlasSeZeZapisu();
    EXPECT_EQ(Holder(), kHost);
    EXPECT_EQ(ReadIniString(Uzi(), "Sdileni", "Proces", ""), QStringLiteral("1"));
    WriteLock(QStringLiteral("JINY-PC"));
    set->OdhlasSeZeZapisu();
    EXPECT_EQ(Holder(), QStringLiteral("JINY-PC"));
}

TEST_F(SideFiles, WithoutSharingOrFileTheLockIsNeverTouched)
{
    TLesniMnozina set;
    set.SetAdresaKavru(Kvr());
    set.SetPouzeCteni(true);
    set.SetPouzeCteni(false);
    EXPECT_FALSE(set.PouzeCteni());
    // Saving by address works without sharing, and it creates no lock file either.
    EXPECT_TRUE(set.UlozDoKavruPodleAdresy(0));
    EXPECT_FALSE(QFileInfo::exists(Uzi()));

    // A shared set that has no file yet writes no lock beside the program.
    TLesniMnozina loose;
    loose.SetKontrolovatSdileni(true);
    loose.SetPouzeCteni(false);
    EXPECT_FALSE(loose.PouzeCteni());
    // With no address set, a lock path would shrink to the bare extension, a file in the working
    // folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".UZI")));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(SideFiles, AGuardLeftByADeadProcessIsBroken)
{
    WriteSet(Kvr(), QStringLiteral("majitele"), true);
    {
        QFile g(Uzi() + QStringLiteral(".lck"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // The guard names this computer, a process number that cannot be running and an empty
        // boot. It has just been written, so the half-minute rule does not apply and only the dead
        // process can be the reason for breaking it.
        g.write((kHost + QStringLiteral("\n999999999\n\n0\n42\n")).toUtf8());
    }
    auto set = LoadShared();
    ASSERT_TRUE(set);
    set->SetPouzeCteni(false);
    EXPECT_FALSE(set->PouzeCteni());
    EXPECT_EQ(Holder(), kHost);
    EXPECT_FALSE(QFileInfo::exists(Uzi() + QStringLiteral(".lck")));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(SideFiles, ALockThatCannotBeWrittenIsReportedAndTheSetStaysReadOnly)
{
    // The set's folder has gone (a share that is no longer mounted).
    TLesniMnozina set;
    set.SetKontrolovatSdileni(true);
    set.SetAdresaKavru(File("chybi/OLH.KVR"));
    // Makes the set read-only first, so that the next call is a real attempt to take the lock.
    set.SetPouzeCteni(true);
    set.SetPouzeCteni(false);
    EXPECT_TRUE(set.PouzeCteni());
    const QStringList texts = MessageTexts();
    // One failed attempt gives exactly three messages in this order: the error, the set's address
    // and the history. The error is compared only up to "chy=", since what follows depends on the
    // failure.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral(" chyba v TLesniMnozina.SetPouzeCteni chy=")));
    EXPECT_EQ(texts[1], QStringLiteral("AO=") + File("chybi/OLH.KVR"));
    EXPECT_EQ(texts[2], QStringLiteral("historie=h"));
    // The attempt must not create the missing folder just to put a lock into it.
    EXPECT_FALSE(QFileInfo::exists(File("chybi")));
}

// ---- two processes ------------------------------------------------------------------

// The worker half of the two-process test: the test program runs itself
// with DX_SIDEFILE_WORKER=<folder>:<id>. Signals are files in the folder.
constexpr int kRounds = 40;

// Looks for the file every 0.2 milliseconds and gives up after ms milliseconds. The callers ASSERT
// the result, so a partner that has died fails the test instead of hanging it.
bool WaitForFile(const QString& path, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(path)) {
        if (t.elapsed() > ms) return false;
        QThread::usleep(200);
    }
    return true;
}

void Touch(const QString& path, const QByteArray& content = QByteArray())
{
    // Written beside and renamed, so that the reader sees it whole.
    QFile f(path + QStringLiteral(".tmp"));
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    f.close();
    // QFile::rename does not replace an existing file, so each signal needs a name of its own; the
    // round and worker numbers in the names see to that. A failed signal is not reported here and
    // shows as a timeout on the waiting side.
    QFile::rename(path + QStringLiteral(".tmp"), path);
}

// Plays one of the two competing processes. It announces itself, then in each round waits for
// "go", tries to take the lock, reports in "res", waits for "rel", gives the lock back and reports
// "done". The parent creates "go" and "rel", so it can check the lock while nothing moves.
TEST(SideFileWorker, Run)
{
    const QString worker = qEnvironmentVariable("DX_SIDEFILE_WORKER");
    if (worker.isEmpty()) GTEST_SKIP() << "runs only as the worker of the two-process test";
    RegisterAll();
    // Everything before the last colon is the folder, so a colon within the path does no harm:
    // "/tmp/a:b:1" gives "/tmp/a:b" and worker "1".
    const QString dir = worker.section(QLatin1Char(':'), 0, -2);
    const QString id = worker.section(QLatin1Char(':'), -1);
    HeadlessUi ui;  // questions answered "Ne"
    ScopedUi scope(ui);
    // The set is never loaded or saved; only its address and sharing flag matter, because the test
    // is about the lock alone.
    TLesniMnozina set;
    set.SetKontrolovatSdileni(true);
    set.SetAdresaKavru(QDir(dir).filePath(QStringLiteral("OLH.KVR")));
    auto file = [&](const QString& name) { return QDir(dir).filePath(name); };
    Touch(file(QStringLiteral("ready-") + id));
    for (int r = 0; r < kRounds; ++r) {
        const QString n = QString::number(r);
        ASSERT_TRUE(WaitForFile(file(QStringLiteral("go-") + n)));
        // The record of questions grows over all rounds, so a question in this round is found by
        // comparing the count before and after.
        const size_t asked = ui.interactions(Interaction::Kind::AskAnoNe).size();
        set.SetPouzeCteni(false);
        const bool asking = ui.interactions(Interaction::Kind::AskAnoNe).size() > asked;
        // The first character tells whether the lock was taken, and a "q" follows if a question
        // was asked: "1" is a win without asking, "0q" a loss after "Ne".
        Touch(file(QStringLiteral("res-%1-%2").arg(n, id)),
            QByteArray(set.PouzeCteni() ? "0" : "1") + (asking ? "q" : ""));
        ASSERT_TRUE(WaitForFile(file(QStringLiteral("rel-") + n)));
        // Both workers run this. For the loser the set is already read-only, so it must not
        // disturb the winner's lock.
        set.SetPouzeCteni(true);
        Touch(file(QStringLiteral("done-%1-%2").arg(n, id)));
    }
    // The end: worker 1 takes the lock and waits to be killed; worker 2
    // tries once its partner is dead.
    if (id == QLatin1String("1")) {
        ASSERT_TRUE(WaitForFile(file(QStringLiteral("hold"))));
        set.SetPouzeCteni(false);
        Touch(file(QStringLiteral("held-1")), set.PouzeCteni() ? "0" : "1");
        // Worker 1 never leaves this loop. It keeps the lock until it is killed, so the lines
        // below run for worker 2 only.
        for (;;) QThread::msleep(100);
    }
    ASSERT_TRUE(WaitForFile(file(QStringLiteral("takeover"))));
    const size_t asked = ui.interactions(Interaction::Kind::AskAnoNe).size();
    set.SetPouzeCteni(false);
    const bool asking = ui.interactions(Interaction::Kind::AskAnoNe).size() > asked;
    Touch(file(QStringLiteral("took-2")), QByteArray(set.PouzeCteni() ? "0" : "1") + (asking ? "q" : ""));
    set.SetPouzeCteni(true);
    // No error message may have come up in any round, for instance from a guard or lock file that
    // the two processes touched at the same time.
    EXPECT_TRUE(ui.interactions(Interaction::Kind::Message).empty());
}

// A file that cannot be read gives an empty array, which matches none of the expected answers.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts two copies of this program and lets them compete for one lock, steering them with signal
// files. Afterwards one of them is killed while it holds the lock.
TEST_F(SideFiles, TwoProcessesNeverBothTakeTheLockAndADeadHoldersLockIsTakenOver)
{
    const QString dir = m_dir.path();
    WriteLock(QStringLiteral("nikdo"));
    QProcess workers[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folder comes first and the id last, as the worker splits it. Ids count from 1, so
        // workers[0] is worker 1.
        env.insert(QStringLiteral("DX_SIDEFILE_WORKER"), dir + QStringLiteral(":") + QString::number(i + 1));
        workers[i].setProcessEnvironment(env);
        workers[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        workers[i].start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SideFileWorker.Run")});
        ASSERT_TRUE(workers[i].waitForStarted());
    }
    // A failed ASSERT returns at once, so ending the workers is left to a destructor. Worker 1
    // would otherwise loop on after the test.
    struct Reap {
        QProcess* w;
        ~Reap()
        {
            for (int i = 0; i < 2; ++i)
                if (w[i].state() != QProcess::NotRunning) {
                    w[i].kill();
                    w[i].waitForFinished();
                }
        }
    } reap {workers};
    auto file = [&](const QString& name) { return QDir(dir).filePath(name); };
    ASSERT_TRUE(WaitForFile(file(QStringLiteral("ready-1"))));
    ASSERT_TRUE(WaitForFile(file(QStringLiteral("ready-2"))));

    int wins[2] = {0, 0};
    for (int r = 0; r < kRounds; ++r) {
        SCOPED_TRACE(r);
        const QString n = QString::number(r);
        // Both workers wait for this one file, so they try to take the lock at nearly the same
        // time.
        Touch(file(QStringLiteral("go-") + n));
        QByteArray res[2];
        for (int i = 0; i < 2; ++i) {
            const QString path = file(QStringLiteral("res-%1-%2").arg(n).arg(i + 1));
            ASSERT_TRUE(WaitForFile(path));
            res[i] = ReadFile(path);
        }
        // Exactly one takes the file; the other is asked (a live process of
        // this computer holds it) and, answering "Ne", stays read-only.
        const bool first = res[0].startsWith('1');
        const bool second = res[1].startsWith('1');
        ASSERT_NE(first, second) << res[0].constData() << " " << res[1].constData();
        // If the first worker won, res[1] must be "0q" and res[0] "1"; otherwise the other way
        // round. A "1q" would mean that the winner had been asked, which a free lock must not
        // cause.
        EXPECT_EQ(res[first ? 1 : 0], QByteArray("0q"));
        EXPECT_EQ(res[first ? 0 : 1], QByteArray("1"));
        ++wins[first ? 0 : 1];
        EXPECT_EQ(Holder(), kHost);
        // Seen from the parent, the holder is a different running process of the same computer.
        EXPECT_EQ(ReadShareLock(Kvr()).state, TShareLockState::LiveOtherProcess);
        Touch(file(QStringLiteral("rel-") + n));
        // Both reports are awaited, because the loser may finish while the winner still has to
        // release the lock.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(WaitForFile(file(QStringLiteral("done-%1-%2").arg(n).arg(i + 1))));
        EXPECT_EQ(Holder(), QStringLiteral("nikdo"));
    }
    // Only printed. Which worker wins is up to the scheduler, so no share is required.
    std::cout << "wins: " << wins[0] << " / " << wins[1] << std::endl;

    // Worker 1 holds the file and dies without giving it back; worker 2
    // takes it over without a question.
    Touch(file(QStringLiteral("hold")));
    ASSERT_TRUE(WaitForFile(file(QStringLiteral("held-1"))));
    EXPECT_EQ(ReadFile(file(QStringLiteral("held-1"))), QByteArray("1"));
    EXPECT_EQ(ReadShareLock(Kvr()).state, TShareLockState::LiveOtherProcess);
    workers[0].kill();
    // Waiting also collects the ended child. Until then its process number would still exist, and
    // the lock could be read as held by a live process.
    ASSERT_TRUE(workers[0].waitForFinished());
    EXPECT_EQ(ReadShareLock(Kvr()).state, TShareLockState::DeadProcess);
    Touch(file(QStringLiteral("takeover")));
    ASSERT_TRUE(WaitForFile(file(QStringLiteral("took-2"))));
    // "1" without a "q": the dead worker's lock was taken over with no question asked.
    EXPECT_EQ(ReadFile(file(QStringLiteral("took-2"))), QByteArray("1"));
    ASSERT_TRUE(workers[1].waitForFinished(30000));
    EXPECT_EQ(workers[1].exitStatus(), QProcess::NormalExit);
    // A failed check in the worker makes its test program return a nonzero code, so this is how
    // its own failures reach this test.
    EXPECT_EQ(workers[1].exitCode(), 0);
    EXPECT_EQ(Holder(), QStringLiteral("nikdo"));
}

}  // namespace
