#pragma once
// Changing the columns of a Paradox table of a unit on a working copy.
//
// The table's data file (.DB) and its primary index (.PX, when there is
// one) are copied into a folder of their own inside the writable root
// (platform/paths), the copy is restructured there by the table layer, and
// the result is copied back beside the original under a temporary name and
// then takes the original's place. The program's folder is never written.
// Until the new files stand in place the original files are untouched; a
// copy back that fails puts the original files back and is reported as an
// error. The working folder is removed whatever happens. While a write
// batch (platform/tables/writebatch.h) is active on the table's folder, the
// table layer restructures the table in place instead, so that the batch
// never writes old rows over the new files.
#include "platform/tables/tables.h"

#include <QString>

#include <functional>
#include <vector>

// The sub-steps of a change on a working copy, in the order they are
// reached: the views of the table are being closed (told by the column
// upgrades, upgrades.h), the copy is being made, the copy exists, the copy
// is being changed, the copy is changed, the changed files stand in the
// table's place, the table is open again (upgrades.h).
enum class TWorkingCopyStep { Closing, Copying, CopyMade, Changing, Changed, CopiedBack, Opened };
// Told each sub-step as it is reached, with the path of the working copy's
// table file (empty while a write batch has the table changed in place).
using TWorkingCopySteps = std::function<void(TWorkingCopyStep step, const QString& copyPath)>;

// Gives the closed table the fields (RestructureTable rules: a field named
// as an existing one keeps its values, new names add empty columns, the
// primary key stays). The table is left closed. Throws EDatabaseError with a
// message for the user when the table cannot be copied, changed or written
// back; the table's files are then as they were. steps, when given, is told
// the sub-steps reached.
void RestructureOnWorkingCopy(dx::tables::TTable& table, const std::vector<dx::tables::TFieldDef>& fields,
    const TWorkingCopySteps& steps = {});

// The folder inside the writable root under which working copies are made.
QString WorkingCopyRoot();

// For tests: runs just before the changed files are copied back beside the
// original (with the working folder's path); an exception it throws is
// handled as a failed copy back. Empty: nothing runs.
void SetWorkingCopyBackHook(std::function<void(const QString& workingFolder)> hook);
