/*
 * Lets the user choose the block folder for a map export and readies it before anything is
 * exported. DoIt fills a form from the tool's fields and has it shown by the installed function
 * or, without one, by a two-button question. On OK it takes the fields back, tries whether the
 * place can be written and backs up the old block if asked. A failure there ends like a cancel,
 * with Result 2 and an empty BlockName. The installed function is shared by the whole process.
 * PickDirectory stands apart from this path and serves the form's folder buttons.
 */
#include "gis/exchange/orvik/lhcexportdialog.h"

#include "core/model/registry.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

KAVRA_IMPLEMENT(TExportLHCDialog, "t_ExportLHC")

namespace {

const QString kCaption = QStringLiteral("ExportLHCDialog_Form");

TExportLHCShow& ShowHook()
{
    static TExportLHCShow hook;
    return hook;
}

void Tell(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error, kCaption); }

QString WithoutSeparator(QString path)
{
    // The length test keeps a bare / whole. BackupBlock relies on the cut: E.BLK/ plus _old would
    // otherwise name a folder inside the block.
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Copies the folder from into the new folder to, subfolders included.
bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) return false;
    // Hidden and system entries are asked for because the listing would otherwise leave them out
    // and the copy would not be whole. A folder is listed before what it holds, so it exists when
    // its files come.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + base.relativeFilePath(path);
        if (info.isDir() && !info.isSymLink()) {
            if (!QDir().mkpath(target)) return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// An empty function takes the form away again, and the dialog goes back to the question.
void SetExportLHCShow(TExportLHCShow show) { ShowHook() = std::move(show); }

std::optional<QString> TExportLHCForm::PickDirectory(const QString& current)
{
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
    std::optional<QString> chosen = dx::ui::ui().chooseFolder(kCaption, start);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    const QFileInfo info(*chosen);
    if (info.isDir()) return *chosen;
    if (info.exists()) {
        Tell(QStringLiteral("%1 není složka.").arg(*chosen));
        return std::nullopt;
    }
    if (!dx::ui::ui().askYesNo(QStringLiteral("Složka %1 neexistuje. Vytvořit?").arg(*chosen), kCaption))
        return std::nullopt;
    if (!QDir().mkpath(*chosen)) {
        Tell(QStringLiteral("Složku %1 nelze vytvořit.").arg(*chosen));
        return std::nullopt;
    }
    return *chosen;
}

void TExportLHCDialog::DescribeClass(TClassBuilder<TExportLHCDialog>& b)
{
    using E = TExportLHCDialog;
    b.prop(
        "Directory", [](E* e) { return e->Directory; }, [](E* e, const QString& v) { e->Directory = v; });
    b.prop(
        "BlockName", [](E* e) { return e->BlockName; }, [](E* e, const QString& v) { e->BlockName = v; });
    b.prop(
        "ControlDirectory", [](E* e) { return e->ControlDirectory; },
        [](E* e, const QString& v) { e->ControlDirectory = v; });
    b.prop(
        "Backup", [](E* e) { return e->Backup; }, [](E* e, bool v) { e->Backup = v; });
    b.prop(
        "BackupName", [](E* e) { return e->BackupName; }, [](E* e, const QString& v) { e->BackupName = v; });
    b.prop(
        "Result", [](E* e) { return e->Result; }, [](E* e, qint32 v) { e->Result = v; });
}

void TExportLHCDialog::DoIt()
{
    Result = 0;
    if (!Directory.isEmpty()) {
        QString dir = Directory;
        BlockName = IncludeBackslash(dir) + BlockName;
    }
    m_form = TExportLHCForm();
    m_form.Block = BlockName;
    m_form.Backup = Backup;
    m_form.BackupName = BackupName;
    m_form.ControlDirectory = ControlDirectory;
    bool ok = false;
    if (ShowHook())
        ok = ShowHook()(m_form);
    else
        ok = dx::ui::ui().askTwoButton(m_form.Block + QLatin1Char('\n') + m_form.ControlDirectory, kCaption);
    if (ok) {
        BlockName = m_form.Block;
        ControlDirectory = m_form.ControlDirectory;
        Backup = m_form.Backup;
        BackupName = m_form.BackupName;
        // An empty block on OK skips both steps and still counts as OK. Otherwise writing is
        // checked first, so no backup is made for a place that cannot be written.
        if (!BlockName.isEmpty() && (!CheckWritable() || (Backup && !BackupBlock()))) ok = false;
    }
    Result = ok ? 1 : 2;
    if (!ok) BlockName.clear();
}

bool TExportLHCDialog::CheckWritable()
{
    // The nearest folder that exists on the way to the block is where the
    // block, or the folders above it, will be made; nothing is made here.
    QFileInfo at(QFileInfo(WithoutSeparator(BlockName)).absoluteFilePath());
    while (!at.exists() && at.absoluteFilePath() != at.absolutePath()) at = QFileInfo(at.absolutePath());
    if (at.exists() && at.isDir()) {
        // Making a file tests the folder itself instead of relying on its permission flags; the
        // temporary file removes itself when probe goes out of scope.
        QTemporaryFile probe(at.absoluteFilePath() + QStringLiteral("/.dxprobe"));
        if (probe.open()) return true;
    }
    Tell(QStringLiteral("Do složky %1 nelze zapisovat, blok %2 nebude exportován.")
             .arg(at.absoluteFilePath(), BlockName));
    return false;
}

bool TExportLHCDialog::BackupBlock()
{
    const QString block = WithoutSeparator(BlockName);
    if (!QFileInfo(block).isDir()) return true;  // nothing there to keep
    // Without a suffix the target would be the block itself.
    if (BackupName.isEmpty()) {
        Tell(QStringLiteral("Koncovka zálohy bloku %1 není zadána.").arg(block));
        return false;
    }
    const QString target = block + BackupName;
    // Copied under a temporary name and renamed when whole, so that a
    // backup is either complete or not there; an older one is replaced only
    // then.
    const QString partial = target + QStringLiteral(".part~");
    const QString older = target + QStringLiteral(".old~");
    // Clears what an interrupted run may have left: the copy does not overwrite files, and a
    // rename needs a free name.
    QDir(partial).removeRecursively();
    QDir(older).removeRecursively();
    const bool hadOlder = QFileInfo::exists(target);
    bool done = CopyTree(block, partial);
    // The older backup steps aside first, as its name must be free. E.BLK_old becomes
    // E.BLK_old.old~, then E.BLK_old.part~ becomes E.BLK_old; if that second rename fails, the
    // older one is moved back.
    if (done && hadOlder) done = QDir().rename(target, older);
    if (done && !QDir().rename(partial, target)) {
        if (hadOlder) QDir().rename(older, target);
        done = false;
    }
    if (!done) {
        QDir(partial).removeRecursively();
        Tell(QStringLiteral("Zálohu bloku %1 do %2 nelze vytvořit, blok nebude exportován.")
                 .arg(block, target));
        return false;
    }
    QDir(older).removeRecursively();
    return true;
}
