/*
 * Tools that handle files and folders, start programs, pack archives and talk to the network. A
 * tool takes its settings from properties published by DescribeClass and does its work in DoIt;
 * apart from TDeleteFile, TRunProcess and THTMLHelp the tools leave an outcome in Result, as a
 * code or as text. Names that reach the file system go through Full first. Longer jobs show
 * progress and call ProcessPendingMessages, so handlers can run in the middle of a job. Several
 * failures also go to the protocol through PostText, while THTTP_POST throws. The program starter,
 * download handler and timeout are shared by the tools that need them.
 */
#include "gis/fileprocs/fileprocs.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/values/values.h"
#include "gis/engine/services.h"
#include "platform/archive/archive.h"
#include "platform/errors/exception.h"
#include "platform/net/net.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <limits>
#include <vector>

KAVRA_IMPLEMENT(TDeleteFile, "t_OilPro1")
KAVRA_IMPLEMENT(TCopyFile, "t_OilPro1")
KAVRA_IMPLEMENT(TRenameFile, "t_OilPro1")
KAVRA_IMPLEMENT(TFileExists, "t_OilPro1")
KAVRA_IMPLEMENT(TDirectoryExists, "t_OilPro1")
KAVRA_IMPLEMENT(TExtractFilePath, "t_OilPro1")
KAVRA_IMPLEMENT(TExtractFileName, "t_OilPro1")
KAVRA_IMPLEMENT(TCopyDirectory, "t_OilPro1")
KAVRA_IMPLEMENT(TForceDirectories, "t_OilPro1")
KAVRA_IMPLEMENT(TGetAbsoluteFilePath, "t_OilPro1")
KAVRA_IMPLEMENT(TGetRelativeFilePath, "t_OilPro1")
KAVRA_IMPLEMENT(TRunProcess, "t_OilPro1")
KAVRA_IMPLEMENT(THTMLHelp, "t_OilPro1")
KAVRA_IMPLEMENT(TZipDirectory, "t_OilPro1")
KAVRA_IMPLEMENT(TUnzip, "t_OilPro1")
KAVRA_IMPLEMENT(TWGet, "t_OilPro1")
KAVRA_IMPLEMENT(THTTP_POST, "t_OilPro1")

namespace {

// The main tool's event before a file is read or tested (84, tm_FileSaved,
// follows a file written); both carry the file's full name.
constexpr int kFileToRead = 85;

// Empty members mean the defaults below: StartProgram and OpenDocument test the starter's two
// functions one by one, so a replacement may supply just one of them.
TProgramStarter g_starter;
TDownloadUrlHandler g_downloadHandler;
int g_timeoutMs = dx::net::kDefaultTimeoutMs;

// A name as the file system holds it: both separators, the case of what
// exists, a relative name against the current directory.
QString Full(const QString& name) { return dx::paths::resolve(name); }

void PostText(TElement* sender, int message, const QString& text)
{
    auto* m = new TKavraTextMessage();
    m->CreateAll(message, sender, nullptr, nullptr, false);
    m->Text = text;
    PostToMainTool(m);
}

// Posts a file event with the file's full name and lets it be handled.
void PostFileEvent(TElement* sender, int message, const QString& fileName)
{
    // Handlers run before the return, so a caller that tests or opens the file afterwards sees
    // what they did to it.
    PostText(sender, message, Full(fileName));
    ProcessPendingMessages();
}

// The colon counts as a separator, so C:plan.txt splits into C: and plan.txt.
bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'); }

// The -1 for a name without separators suits the callers, which add 1: the path part becomes empty
// and the name part is the whole text.
qsizetype LastSeparator(const QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i)
        if (IsSeparator(name[i])) return i;
    return -1;
}

// Absolute by the engine's rule: a drive or a leading separator.
bool IsAbsolute(const QString& path)
{
    return path.contains(QLatin1Char(':')) || path.startsWith(QLatin1Char('\\'))
        || path.startsWith(QLatin1Char('/'));
}

// A bare program name is passed on unresolved, so the system looks it up in its search path; a
// name with a separator is resolved as a file name. The result tells whether the program started,
// not how it ended.
bool DefaultStartProgram(const QString& program, const QStringList& arguments)
{
    const QString path
        = program.contains(QLatin1Char('/')) || program.contains(QLatin1Char('\\')) ? Full(program) : program;
    return QProcess::startDetached(path, arguments);
}

// True means that xdg-open was started. Whether it found an application for the document is not
// known here.
bool DefaultOpenDocument(const QString& document)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {Full(document)});
}

bool StartProgram(const QString& program, const QStringList& arguments)
{
    return g_starter.startProgram ? g_starter.startProgram(program, arguments)
                                  : DefaultStartProgram(program, arguments);
}

bool OpenDocument(const QString& document)
{
    return g_starter.openDocument ? g_starter.openDocument(document) : DefaultOpenDocument(document);
}

// A progress value of a size that may pass the range of int.
int ProgressUnits(qint64 bytes, qint64 total)
{
    // Beyond the range of int the unit changes from bytes to 1024 bytes. A total of 3221225472 is
    // above 2147483647 and gives 3145728. The maximum and the running value must be converted with
    // the same total, or they would be in different units.
    if (total > std::numeric_limits<int>::max()) return int(bytes / 1024);
    return int(bytes);
}

}  // namespace

// Returns the starter that was in force, so a caller can put it back afterwards.
TProgramStarter SetProgramStarter(TProgramStarter starter)
{
    TProgramStarter previous = g_starter;
    g_starter = std::move(starter);
    return previous;
}

TDownloadUrlHandler SetDownloadUrlHandler(TDownloadUrlHandler handler)
{
    TDownloadUrlHandler previous = g_downloadHandler;
    g_downloadHandler = std::move(handler);
    return previous;
}

int NetworkTimeoutMs() { return g_timeoutMs; }
// Zero or a negative number restores the default timeout.
void SetNetworkTimeoutMs(int ms) { g_timeoutMs = ms > 0 ? ms : dx::net::kDefaultTimeoutMs; }

// ---------------------------------------------------------------- files

void TDeleteFile::DescribeClass(TClassBuilder<TDeleteFile>& b)
{
    b.prop(
        "FileName", [](TDeleteFile* t) { return t->FileName; },
        [](TDeleteFile* t, const QString& v) { t->FileName = v; });
}

QString TDeleteFile::NumberToPropertyName(int) { return QStringLiteral("FileName"); }

// A missing file or a folder is left alone without a report, and the tool gives no sign whether
// the removal worked.
void TDeleteFile::DoIt()
{
    const QString name = Full(FileName);
    if (QFileInfo(name).isFile()) QFile::remove(name);
}

void TCopyFile::DescribeClass(TClassBuilder<TCopyFile>& b)
{
    b.prop(
        "FileName1", [](TCopyFile* t) { return t->FileName1; },
        [](TCopyFile* t, const QString& v) { t->FileName1 = v; });
    b.prop(
        "ProgressSize", [](TCopyFile* t) { return t->ProgressSize; },
        [](TCopyFile* t, qint32 v) { t->ProgressSize = v; });
}

// The numbers are positions of properties; FileName is number 0 although DescribeClass above does
// not publish it.
QString TCopyFile::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("FileName");
    case 1:
        return QStringLiteral("FileName1");
    case 2:
        return QStringLiteral("ProgressSize");
    default:
        return QString();
    }
}

// Copies in blocks and reports through Error: 1 when the source is not a file, 2 when it cannot be
// read, 3 when the target cannot be written. Result holds the same code as text and stays empty on
// success.
void TCopyFile::DoIt()
{
    Error = 0;
    Result.clear();
    // MuteFileEvents is a set of bits: 1 silences the event before reading, 2 the one after
    // saving. The event goes out before the source is tested, so a handler has its chance to act
    // on the file first.
    if (!(MuteFileEvents & 1)) PostFileEvent(this, kFileToRead, FileName);
    const auto fail = [this](int code) {
        Error = code;
        Result = QString::number(code);
    };
    const QString source = Full(FileName);
    if (!QFileInfo(source).isFile()) return fail(1);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return fail(2);
    // The copy goes to a temporary file beside the target and takes the
    // target's name only when it is complete.
    dx::paths::TSaveFile out(Full(FileName1));
    if (!out.open(QIODevice::WriteOnly)) return fail(3);
    const qint64 size = in.size();
    // ProgressSize is the size in bytes above which progress is shown, with 0 standing for 1024. A
    // file of exactly the threshold is copied without it.
    const qint64 threshold = ProgressSize == 0 ? 1024 : ProgressSize;
    const bool progress = size > threshold;
    if (progress) {
        StartProgress(QStringLiteral("Copy ") + FileName, 0, ProgressUnits(size, size));
        SetProgressText(FileName1);
        SetProgress(0);
    }
    constexpr qint64 kBlock = 65536;
    std::vector<char> buffer(kBlock);
    qint64 copied = 0;
    int code = 0;
    // A read shorter than a block ends the loop. A file of 100000 bytes takes reads of 65536 and
    // 34464; one of 131072 takes two full blocks and a third read of 0 bytes, which is why a write
    // is tried only when n is above 0.
    for (;;) {
        const qint64 n = in.read(buffer.data(), kBlock);
        ProcessPendingMessages();
        if (n < 0) {
            code = 2;
            break;
        }
        // A partial write counts as a failure, since the loop has no second attempt for the rest
        // of the block.
        if (n > 0 && out.write(buffer.data(), n) != n) {
            code = 3;
            break;
        }
        ProcessPendingMessages();
        copied += n;
        if (progress) SetProgress(ProgressUnits(copied, size));
        if (n < kBlock) break;
    }
    if (progress) EndProgress();
    // Commit is tried only after a clean run through the loop. Its failure is a write error like
    // the others and goes through the same cancellation.
    if (code == 0 && !out.commit()) code = 3;
    if (code != 0) {
        out.cancelWriting();
        return fail(code);
    }
    // Sent after the commit, so a handler that opens the target finds the finished file.
    if (!(MuteFileEvents & 2)) PostFileEvent(this, tm_FileSaved, FileName1);
}

// Error 1 means the source is not an existing file, which includes folders; Error 2 means the move
// itself failed. Result repeats the code as text and is empty on success.
void TRenameFile::DoIt()
{
    Error = 0;
    Result.clear();
    const QString source = Full(FileName);
    if (!QFileInfo(source).isFile()) {
        Error = 1;
        Result = QStringLiteral("1");
        return;
    }
    // A move that did not happen (the target exists, no such folder, no
    // right to write) is no success.
    if (!QFile::rename(source, Full(FileName1))) {
        Error = 2;
        Result = QStringLiteral("2");
    }
}

void TFileExists::DoIt()
{
    // The event comes first and is handled at once, so the answer reflects the state after the
    // handlers have run.
    PostFileEvent(this, kFileToRead, FileName);
    Result = QFileInfo(Full(FileName)).isFile() ? QStringLiteral("true") : QStringLiteral("false");
}

void TDirectoryExists::DoIt()
{
    // An empty name is answered with false before it can be resolved against the current
    // directory, which does exist.
    Result = !FileName.isEmpty() && QFileInfo(Full(FileName)).isDir() ? QStringLiteral("true")
                                                                      : QStringLiteral("false");
}

// Keeps the last separator: in C:\data\plan.txt it stands at index 7, so the path is the first 8
// characters, C:\data\, and TExtractFileName takes the rest. The two results joined give the
// original text.
void TExtractFilePath::DoIt() { Result = FileName.left(LastSeparator(FileName) + 1); }

void TExtractFileName::DoIt() { Result = FileName.mid(LastSeparator(FileName) + 1); }

// ---------------------------------------------------------------- folders

void TCopyDirectory::DescribeClass(TClassBuilder<TCopyDirectory>& b)
{
    b.prop(
        "Directory", [](TCopyDirectory* t) { return t->Directory; },
        [](TCopyDirectory* t, const QString& v) { t->Directory = v; });
    b.prop(
        "Directory1", [](TCopyDirectory* t) { return t->Directory1; },
        [](TCopyDirectory* t, const QString& v) { t->Directory1 = v; });
}

QString TCopyDirectory::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Directory") : number == 1 ? QStringLiteral("Directory1") : QString();
}

namespace {

// A folder read into memory before anything is copied, so that copying a
// folder into itself ends. Links are left out.
struct TFolderTree {
    // Empty for the root when just the contents of the source are to be copied.
    QString name;
    QString path;
    bool folder = false;
    std::vector<TFolderTree> children;

    // Entries below this node, without the node itself. Two files and a subfolder holding one file
    // give 1 + 1 + (1 + 1) = 4.
    int Count() const
    {
        int n = 0;
        for (const TFolderTree& c : children) n += 1 + c.Count();
        return n;
    }
};

void ReadTree(TFolderTree& node)
{
    // Hidden and system entries are part of the copy. Files come before subfolders, so a folder's
    // own files are copied before the descent.
    const QFileInfoList list = QDir(node.path).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& fi : list) {
        // Following links could lead back to a folder above and make the recursion endless.
        if (fi.isSymLink()) continue;
        TFolderTree child {fi.fileName(), fi.filePath(), fi.isDir(), {}};
        if (child.folder) ReadTree(child);
        node.children.push_back(std::move(child));
    }
}

}  // namespace

// Result is 0 for a full copy, 1 when the source is not a folder, 2 when the target is not an
// existing folder, and 3 when some entries were lost. The target itself is not created, but the
// folders inside it are.
void TCopyDirectory::DoIt()
{
    Result = QStringLiteral("0");
    const QString source = Full(Directory);
    if (Directory.isEmpty() || !QFileInfo(source).isDir()) {
        Result = QStringLiteral("1");
        return;
    }
    QString target = Directory1;
    if (Directory1.isEmpty() || !QFileInfo(Full(target)).isDir()) {
        Result = QStringLiteral("2");
        return;
    }
    IncludeBackslash(target);
    StartProgress(QStringLiteral("copy Dir ") + Directory + QStringLiteral(" to ") + target, 0, 0);
    SetProgressText(QStringLiteral("Čtení složky ..."));
    // The tree's name is the source's last part: empty when the source
    // ends in a separator, so that its contents land in the target itself.
    const bool contentsOnly = Directory.endsWith(QLatin1Char('/')) || Directory.endsWith(QLatin1Char('\\'));
    // With Directory /data/maps and Directory1 /backup the files land in /backup/maps; with
    // /data/maps/ the name is empty and they land in /backup itself.
    TFolderTree root {contentsOnly ? QString() : QFileInfo(source).fileName(), source, true, {}};
    ReadTree(root);
    // The total is known only once the tree is read, so the progress starts without a maximum and
    // gets it here.
    SetMaxProgress(root.Count());
    int step = 0;
    int lost = 0;
    // Held in a std::function because the lambda calls itself for subfolders.
    const std::function<void(const TFolderTree&, const QString&)> copy
        = [&](const TFolderTree& node, const QString& into) {
              QString folder = into + node.name;
              IncludeBackslash(folder);
              if (!QDir().mkpath(Full(folder))) {
                  // Nothing below a folder that cannot be made is tried: the folder and its whole
                  // content count as lost. One with 4 entries below it adds 5.
                  lost += 1 + node.Count();
                  return;
              }
              for (const TFolderTree& child : node.children) {
                  SetProgress(++step);
                  SetProgressText(child.name);
                  if (child.folder) {
                      copy(child, folder);
                      continue;
                  }
                  // A file is copied by running the copy tool directly, with its block copy,
                  // temporary target and file events. It shows its own progress only for files
                  // over 500000 bytes.
                  TCopyFile file;
                  file.FileName = child.path;
                  file.FileName1 = folder + child.name;
                  file.ProgressSize = 500000;
                  file.DoIt();
                  // A failed file does not stop the rest; the losses are summed and reported once
                  // at the end.
                  if (file.Error != 0) ++lost;
              }
          };
    copy(root, target);
    EndProgress();
    if (lost > 0) {
        // A tree copied without some of its files is no success.
        Result = QStringLiteral("3");
        PostText(this, tm_AddToProtocol,
            QStringLiteral("Kopie složky %1 do %2 není úplná: %3 položek se nepodařilo zkopírovat.")
                .arg(Directory, target)
                .arg(lost));
    }
}

void TForceDirectories::DescribeClass(TClassBuilder<TForceDirectories>& b)
{
    b.prop(
        "Directory", [](TForceDirectories* t) { return t->Directory; },
        [](TForceDirectories* t, const QString& v) { t->Directory = v; });
}

QString TForceDirectories::NumberToPropertyName(int) { return QStringLiteral("Directory"); }

void TForceDirectories::DoIt()
{
    // A folder that already exists counts as success, since mkpath returns true for it.
    Result
        = !Directory.isEmpty() && QDir().mkpath(Full(Directory)) ? QStringLiteral("0") : QStringLiteral("1");
}

void TGetAbsoluteFilePath::DescribeClass(TClassBuilder<TGetAbsoluteFilePath>& b)
{
    b.prop(
        "Path", [](TGetAbsoluteFilePath* t) { return t->Path; },
        [](TGetAbsoluteFilePath* t, const QString& v) { t->Path = v; });
    b.prop(
        "RootPath", [](TGetAbsoluteFilePath* t) { return t->RootPath; },
        [](TGetAbsoluteFilePath* t, const QString& v) { t->RootPath = v; });
}

QString TGetAbsoluteFilePath::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Path") : number == 1 ? QStringLiteral("RootPath") : QString();
}

// The root with a separator at its end, ready for a path to be appended. An empty RootPath falls
// back to what ExpandRootPath gives for an empty name.
QString TGetAbsoluteFilePath::Base() const
{
    QString base = RootPath.isEmpty() ? ExpandRootPath(QString()) : RootPath;
    // Follows the style of the root: C:\data gets a backslash, while a root with forward slashes,
    // with both kinds or with none gets a forward slash.
    const QChar separator = base.contains(QLatin1Char('\\')) && !base.contains(QLatin1Char('/'))
        ? QLatin1Char('\\')
        : QLatin1Char('/');
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += separator;
    return base;
}

// Plain joining of texts: an absolute Path is returned as it is, and parts such as .. are not
// resolved.
void TGetAbsoluteFilePath::DoIt() { Result = IsAbsolute(Path) ? Path : Base() + Path; }

void TGetRelativeFilePath::DoIt()
{
    // A path that is already relative, or lies outside the root, is returned unchanged.
    Result = Path;
    if (!IsAbsolute(Path)) return;
    const QString base = Base();
    const auto comparable
        = [](QString s) { return s.replace(QLatin1Char('\\'), QLatin1Char('/')).toUpper(); };
    if (comparable(Path).startsWith(comparable(base))) Result = Path.mid(base.size());
}

// ---------------------------------------------------------------- programs and help

void TRunProcess::DescribeClass(TClassBuilder<TRunProcess>& b)
{
    b.prop(
        "FileName", [](TRunProcess* t) { return t->FileName; },
        [](TRunProcess* t, const QString& v) { t->FileName = v; });
    b.prop(
        "Params", [](TRunProcess* t) { return t->Params; },
        [](TRunProcess* t, const QString& v) { t->Params = v; });
}

QString TRunProcess::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("FileName") : number == 1 ? QStringLiteral("Params") : QString();
}

// FileName decides what happens: when it is set, that program is started; when only Params is set,
// Params is opened as a document; when both are empty, nothing is done. The tool does not wait for
// the program to end.
void TRunProcess::DoIt()
{
    // Params is handed over as one argument, as if quoted on a command line.
    // A start that failed leaves a protocol line.
    if (!FileName.isEmpty()) {
        if (!StartProgram(FileName, Params.isEmpty() ? QStringList() : QStringList {Params}))
            PostText(this, tm_AddToProtocol, QStringLiteral("Program %1 nelze spustit.").arg(FileName));
    } else if (!Params.isEmpty()) {
        if (!OpenDocument(Params))
            PostText(this, tm_AddToProtocol, QStringLiteral("Soubor %1 nelze otevřít.").arg(Params));
    }
}

void THTMLHelp::DescribeClass(TClassBuilder<THTMLHelp>& b)
{
    b.prop(
        "FileName", [](THTMLHelp* t) { return t->FileName; },
        [](THTMLHelp* t, const QString& v) { t->FileName = v; });
}

QString THTMLHelp::NumberToPropertyName(int) { return QStringLiteral("FileName"); }

// An empty FileName does nothing and reports nothing.
void THTMLHelp::DoIt()
{
    if (!FileName.isEmpty() && !OpenDocument(FileName))
        PostText(this, tm_AddToProtocol, QStringLiteral("Nápovědu %1 nelze otevřít.").arg(FileName));
}

// ---------------------------------------------------------------- archives

void TZipDirectory::DescribeClass(TClassBuilder<TZipDirectory>& b)
{
    b.prop(
        "ZipFileName", [](TZipDirectory* t) { return t->ZipFileName; },
        [](TZipDirectory* t, const QString& v) { t->ZipFileName = v; });
    b.prop(
        "Directory", [](TZipDirectory* t) { return t->Directory; },
        [](TZipDirectory* t, const QString& v) { t->Directory = v; });
}

QString TZipDirectory::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("ZipFileName")
        : number == 1  ? QStringLiteral("Directory")
                       : QString();
}

// Called by the archive functions as they work through an entry. The text changes only when a new
// entry begins, and the bar shows the percentage within that entry, so it starts again with the
// next one: 512 of 2048 bytes give 25. A size of 0 shows 0 and avoids a division by zero.
void TZipDirectory::Notice(const QString& entry, qint64 done, qint64 size)
{
    if (entry != LastFile) {
        LastFile = entry;
        SetProgressText(entry);
    }
    SetProgress(size > 0 ? int(done * 100 / size) : 0);
    ProcessPendingMessages();
}

// Shared frame for packing and unpacking. A std::exception from the work turns into Result 4 and a
// protocol line, so it does not reach the caller, and the progress display is closed afterwards.
void TZipDirectory::RunWithProgress(const QString& caption, const std::function<void()>& work)
{
    StartProgress(caption + ZipFileName, 0, 100);
    SetProgressText(Directory);
    try {
        work();
    } catch (const std::exception& e) {
        Result = QStringLiteral("4");
        PostText(this, tm_AddToProtocol, ExceptionText(e));
    }
    EndProgress();
}

// Result 1 means the archive existed before the run and 2 that it did not; both go on to pack.
// Result 3 means the folder to pack is missing and ends the run, and RunWithProgress sets 4 when
// packing fails.
void TZipDirectory::DoIt()
{
    Result = QStringLiteral("1");
    const QString zip = Full(ZipFileName);
    if (!QFileInfo::exists(zip)) Result = QStringLiteral("2");
    const QString folder = Full(Directory);
    if (Directory.isEmpty() || !QFileInfo(folder).isDir()) {
        Result = QStringLiteral("3");
        return;
    }
    RunWithProgress(QStringLiteral("ZIP "), [&] {
        dx::archive::PackDirectory(zip, folder,
            [this](const QString& entry, qint64 done, qint64 size) { Notice(entry, done, size); });
    });
}

// The codes match those of packing except that 2, no such archive, ends the run here. The folder
// to unpack into must already exist, otherwise the result is 3.
void TUnzip::DoIt()
{
    Result = QStringLiteral("1");
    const QString zip = Full(ZipFileName);
    if (!QFileInfo(zip).isFile()) {
        Result = QStringLiteral("2");
        return;
    }
    const QString folder = Full(Directory);
    if (Directory.isEmpty() || !QFileInfo(folder).isDir()) {
        Result = QStringLiteral("3");
        return;
    }
    RunWithProgress(QStringLiteral("UNZIP "), [&] {
        dx::archive::UnpackArchive(zip, folder,
            [this](const QString& entry, qint64 done, qint64 size) { Notice(entry, done, size); });
    });
}

// ---------------------------------------------------------------- the network

void TWGet::DescribeClass(TClassBuilder<TWGet>& b)
{
    b.prop(
        "URL", [](TWGet* t) { return t->URL; }, [](TWGet* t, const QString& v) { t->URL = v; });
    b.prop(
        "FileName", [](TWGet* t) { return t->FileName; },
        [](TWGet* t, const QString& v) { t->FileName = v; });
    b.prop(
        "ShowProgress", [](TWGet* t) { return t->ShowProgress; },
        [](TWGet* t, bool v) { t->ShowProgress = v; });
}

QString TWGet::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("URL")
        : number == 1  ? QStringLiteral("FileName")
                       : QStringLiteral("ShowProgress");
}

// Result is 1 for a file fetched and stored, 0 for a failure, whose reason goes to the protocol.
// An installed handler replaces the network entirely; it delivers the content in memory, and no
// progress is shown.
void TWGet::DoIt()
{
    Result = QStringLiteral("1");
    const QString target = Full(FileName);
    QString error;
    bool done = false;
    if (g_downloadHandler) {
        QByteArray content;
        QString status;
        done = g_downloadHandler(URL, content, status);
        if (!done) {
            error = status.isEmpty() ? QStringLiteral("Stahování %1 se nezdařilo.").arg(URL) : status;
        } else {
            // The content takes the file's name only when written whole.
            dx::paths::TSaveFile out(target);
            // The steps depend on one another: a failed open or a short write skips the commit, so
            // the target does not take on incomplete content.
            done = out.open(QIODevice::WriteOnly) && out.write(content) == content.size() && out.commit();
            if (!done) error = QStringLiteral("Soubor %1 nelze zapsat: %2").arg(FileName, out.errorString());
        }
    } else {
        // Captured by reference in the notice below, so it must live until Download returns.
        bool begun = false;
        dx::net::TDownloadNotice notice;
        if (ShowProgress) {
            StartProgress(QStringLiteral("Download"), 0, 0);
            notice = [&](qint64 received, qint64 total) {
                // The size becomes known with the first notice, so the maximum is set then and not
                // at the start. An unknown total keeps it at 0, and the text then shows just the
                // bytes received.
                if (!begun) {
                    begun = true;
                    SetMaxProgress(total > 0 ? ProgressUnits(total, total) : 0);
                }
                // The bar may count in units of 1024 bytes for a large file, while the text beside
                // it gives plain bytes.
                SetProgress(ProgressUnits(received, total));
                SetProgressText(total > 0 ? QStringLiteral("%1 z %2 bajtů").arg(received).arg(total)
                                          : QStringLiteral("%1 bajtů").arg(received));
                ProcessPendingMessages();
            };
        }
        dx::net::THttpRequest request = dx::net::DownloadRequest(URL, g_timeoutMs);
        // A download shown with its progress is stopped as the progress
        // display is, or as the tool is told to break its work.
        if (ShowProgress) request.stop = [this] { return BreakWork() || dx::ui::ui().progressCancelled(); };
        done = dx::net::Download(request, target, &error, notice);
        if (ShowProgress) EndProgress();
    }
    if (!done) {
        Result = QStringLiteral("0");
        PostText(this, tm_AddToProtocol, error);
    }
}

void THTTP_POST::DescribeClass(TClassBuilder<THTTP_POST>& b)
{
    b.prop(
        "URL", [](THTTP_POST* t) { return t->URL; }, [](THTTP_POST* t, const QString& v) { t->URL = v; });
    b.prop(
        "ContentType", [](THTTP_POST* t) { return t->ContentType; },
        [](THTTP_POST* t, const QString& v) { t->ContentType = v; });
    b.prop(
        "Accept", [](THTTP_POST* t) { return t->Accept; },
        [](THTTP_POST* t, const QString& v) { t->Accept = v; });
    b.prop(
        "StatusText", [](THTTP_POST* t) { return t->StatusText; },
        [](THTTP_POST* t, const QString& v) { t->StatusText = v; });
    // Write-only because an assignment adds a header and does not replace the ones set before.
    b.writeOnly("NexCustomHeader", [](THTTP_POST* t, const QString& v) { t->AddCustomHeader(v); });
}

QString THTTP_POST::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("URL");
    case 1:
        return QStringLiteral("ContentType");
    case 2:
        return QStringLiteral("Accept");
    default:
        return QStringLiteral("NexCustomHeader");
    }
}

// The headers live in a named child list and not in a field. Null until the first header has been
// added.
TStringListElement* THTTP_POST::CustomHeaders()
{
    return dynamic_cast<TStringListElement*>(FindElementName(QStringLiteral("CustomHeaders")));
}

void THTTP_POST::AddCustomHeader(const QString& text)
{
    // Splits at the first equals sign, so X-Mode=a=b gives the name X-Mode and the value a=b. Text
    // without an equals sign is ignored.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) return;
    TStringListElement* headers = CustomHeaders();
    if (!headers) {
        headers = new TStringListElement();
        headers->SetName(QStringLiteral("CustomHeaders"));
        // The list becomes a child of the tool, and DoIt does not empty it, so headers stay in
        // force for later requests too.
        AddElement(headers);
    }
    headers->AddNameString(text.left(eq), text.mid(eq + 1));
}

// Sends the lines of the input list as the body and leaves the decoded reply in Result. Without a
// list as input nothing is sent, and Result stays empty.
void THTTP_POST::DoIt()
{
    Result.clear();
    auto* lines = dynamic_cast<TStringListElement*>(Input());
    if (!lines) return;
    // The body: the items' texts (their values), each ended by a line break.
    QByteArray body;
    // The last line is ended too: the items a and b make a body of 6 bytes.
    for (const QString& line : lines->CreateStringList()) body += line.toUtf8() + "\r\n";
    dx::net::THttpRequest request;
    request.url = URL;
    request.contentType = ContentType.toUtf8();
    request.accept = Accept.toUtf8();
    request.timeoutMs = g_timeoutMs;
    if (TStringListElement* headers = CustomHeaders())
        for (int i = 0; i < headers->Count(); ++i)
            request.headers.append({headers->GetNameAtIndex(i).toUtf8(), headers->GetString(i).toUtf8()});
    const dx::net::THttpReply reply = dx::net::Post(request, body);
    // Stored before the test of the reply, so the status can still be read after a failed request
    // has thrown. Result is empty in that case, having been cleared at the start.
    StatusText = reply.statusText;
    // A failed request goes to the interpreter, which reports it.
    if (!reply.ok()) throw dx::net::ENetError(reply.error);
    // The content type goes along because it can tell how the bytes are to be read as text.
    Result = dx::net::DecodeBody(reply.contentType, reply.body);
}

// ---------------------------------------------------------------- registration

void RegisterFileProcedureClasses()
{
    // A second call returns at once, so several callers may ask for the registration without
    // entering the classes twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TDeleteFile>();
    RegisterKavraClass<TCopyFile>();
    RegisterKavraClass<TRenameFile>();
    RegisterKavraClass<TFileExists>();
    RegisterKavraClass<TDirectoryExists>();
    RegisterKavraClass<TExtractFilePath>();
    RegisterKavraClass<TExtractFileName>();
    RegisterKavraClass<TCopyDirectory>();
    RegisterKavraClass<TForceDirectories>();
    RegisterKavraClass<TGetAbsoluteFilePath>();
    RegisterKavraClass<TGetRelativeFilePath>();
    RegisterKavraClass<TRunProcess>();
    RegisterKavraClass<THTMLHelp>();
    RegisterKavraClass<TZipDirectory>();
    RegisterKavraClass<TUnzip>();
    RegisterKavraClass<TWGet>();
    RegisterKavraClass<THTTP_POST>();
}
