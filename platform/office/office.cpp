/*
 * Runs the office program found on the search path to convert a document to PDF, print it or show
 * it. Conversion and printing go through one blocking helper, which gives the program a temporary
 * profile and a time limit and returns success or a message for the user. Showing starts the
 * program detached and reports its own failures through the user interface.
 */
#include "platform/office/office.h"

#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace dx::office {

// Tries soffice first, then libreoffice, anew on each call; an empty result means neither was
// found.
QString OfficeProgram()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return QString();
}

QString NoOfficeProgramText()
{
    return QStringLiteral(
        "Není nainstalován kancelářský program (LibreOffice): dokument nelze zobrazit ani vytisknout.");
}

namespace {

// Blocks up to 10 s for the start and then up to timeoutMs for the end. On success the message
// holds what the program printed; output stays for the caller to fill in.
TOfficeResult Run(const QStringList& arguments, int timeoutMs)
{
    TOfficeResult result;
    const QString program = OfficeProgram();
    if (program.isEmpty()) {
        result.message = NoOfficeProgramText();
        return result;
    }
    // With a profile of its own the program does not hand the work to an office instance the user
    // already has open. Declared before the process, the folder outlives it and is removed on
    // return.
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/dx_office_XXXXXX"));
    if (!profile.isValid()) {
        result.message = QStringLiteral("Dočasnou složku nelze vytvořit: ") + profile.errorString();
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The program and whatever it starts form a process group of their own,
    // which is ended as a whole when it does not answer.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    QStringList args {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck")};
    args += arguments;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        result.message = QStringLiteral("Kancelářský program nelze spustit: ") + process.errorString();
        return result;
    }
    // Taken while the program runs, as processId() gives 0 once it has ended; kill() with 0 would
    // hit this application's own group, hence the checks below.
    const qint64 group = process.processId();
    if (!process.waitForFinished(timeoutMs)) {
        if (group > 0) ::kill(-pid_t(group), SIGKILL);
        process.kill();
        // Reaps the killed program before its profile folder is removed.
        process.waitForFinished(5000);
        result.message
            = QStringLiteral("Kancelářský program neodpověděl do %1 s a byl ukončen.").arg(timeoutMs / 1000);
        return result;
    }
    // Helpers it may have left behind go with it.
    if (group > 0) ::kill(-pid_t(group), SIGKILL);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.message = QStringLiteral("Kancelářský program skončil s chybou %1: %2")
                             .arg(process.exitCode())
                             .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
        return result;
    }
    result.ok = true;
    result.message = QString::fromLocal8Bit(process.readAll()).trimmed();
    return result;
}

}  // namespace

TOfficeResult ConvertToPdf(const QString& document, const QString& outFolder, int timeoutMs)
{
    const QFileInfo in(document);
    if (!in.isFile()) return {false, QString(), QStringLiteral("Dokument %1 neexistuje.").arg(document)};
    // Only the last suffix is replaced: "a.b.odt" gives "a.b.pdf".
    const QString pdf = QDir(outFolder).filePath(in.completeBaseName() + QStringLiteral(".pdf"));
    // A PDF left from an earlier run would otherwise pass the check below as the new result.
    QFile::remove(pdf);
    TOfficeResult result = Run({QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                   QStringLiteral("--outdir"), outFolder, in.absoluteFilePath()},
        timeoutMs);
    if (!result.ok) return result;
    // An exit code of 0 alone does not prove that a PDF was written.
    if (!QFileInfo(pdf).isFile() || QFileInfo(pdf).size() == 0) {
        result.ok = false;
        result.message
            = QStringLiteral("Kancelářský program nevytvořil soubor %1: %2").arg(pdf, result.message);
        return result;
    }
    result.output = pdf;
    return result;
}

TOfficeResult PrintDocument(const QString& document, int timeoutMs)
{
    if (!QFileInfo(document).isFile())
        return {false, QString(), QStringLiteral("Dokument %1 neexistuje.").arg(document)};
    return Run({QStringLiteral("-p"), QFileInfo(document).absoluteFilePath()}, timeoutMs);
}

// True means only that the program was started; nothing waits for it or sees how it ends.
bool ShowDocument(const QString& document)
{
    const QString program = OfficeProgram();
    if (program.isEmpty()) {
        ui::ui().message(NoOfficeProgramText(), ui::MessageKind::Warning);
        return false;
    }
    if (!QProcess::startDetached(
            program, {QStringLiteral("--view"), QFileInfo(document).absoluteFilePath()})) {
        ui::ui().message(QStringLiteral("Kancelářský program nelze spustit."), ui::MessageKind::Error);
        return false;
    }
    return true;
}

}  // namespace dx::office
