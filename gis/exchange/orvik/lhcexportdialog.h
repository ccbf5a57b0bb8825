#pragma once
// The dialog that chooses where a forest plan's map geometry is exported:
// the target block folder and the folder of the control files, with the
// backup of the blocks already there under a suffix. Its form is kept here
// without a window; the windowed program installs the window that shows
// it, and without one the user confirms or cancels through the
// user-interaction service. On OK the tool's BlockName is the block field;
// otherwise it is empty, so that the export tools that take it do nothing.
#include "core/tools/tool.h"

#include <QString>

#include <functional>
#include <optional>

// The fields of the form.
struct TExportLHCForm {
    QString Block;             // "Blok :"
    bool Backup = false;       // "Zálohovat původní bloky"
    QString BackupName;        // "Koncovka:"
    QString ControlDirectory;  // "Složka řídících souborů :"

    // A "..." button: the folder the user chooses, starting at current when
    // that is an existing folder. A folder that does not exist is created
    // once the user agrees. None when the user cancels or refuses, or the
    // folder cannot be created (the user is told).
    static std::optional<QString> PickDirectory(const QString& current);
};

// Shows the form modally; true for OK. The windowed program installs a
// window; without one the user-interaction service asks.
using TExportLHCShow = std::function<bool(TExportLHCForm& form)>;
void SetExportLHCShow(TExportLHCShow show);

class TExportLHCDialog : public TTool {
    KAVRA_CLASS(TExportLHCDialog, TTool)
public:
    static void DescribeClass(TClassBuilder<TExportLHCDialog>& b);
    // Puts Directory before BlockName, shows the form and takes its fields
    // back on OK; keeps a copy of an existing block under BlockName and
    // BackupName when Backup is set. Result 1 for OK, 2 otherwise.
    void DoIt() override;
    const TExportLHCForm& Form() const { return m_form; }

    QString Directory;
    QString BlockName;
    QString ControlDirectory;
    bool Backup = false;
    QString BackupName;
    int Result = 0;

private:
    // Copies the existing block folder whole to its name with the suffix;
    // false, with the user told why, when it cannot.
    bool BackupBlock();
    // False, with the user told why, when the block cannot be written there.
    bool CheckWritable();
    TExportLHCForm m_form;
};
