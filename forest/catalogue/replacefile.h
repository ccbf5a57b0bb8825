#pragma once
// Replacing a file whole: the new content is written under a temporary name
// in the target's folder and renamed over the target, so that a reader sees
// either the old file or the new one, never part of either.
#include <QString>

#include <functional>

// Writes the target through write(tempPath) and renames the temporary file
// over it. With keepOld the temporary file starts as a copy of the existing
// target (so that write may change some of its content); otherwise it starts
// empty. An exception from write, or any failure to make, copy or rename the
// temporary file, leaves the target as it was, removes the temporary file
// and raises Exception (write's own exception passes through). The target's
// folder must exist. The target is matched case-insensitively against what
// exists, and an existing file keeps its name.
void ReplaceFileWhole(
    const QString& target, bool keepOld, const std::function<void(const QString& tempPath)>& write);
