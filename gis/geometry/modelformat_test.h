#pragma once
// What the model-file tests of the geometry share: the two formats as a
// test parameter (a file name of each and whether it is the older format).
#include "core/model/element.h"
#include "core/stream/saver.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>

struct FormatCase {
    const char* file;
    bool oldFormat;
};

inline void SaveInFormat(TElement* root, const QString& path, bool oldFormat)
{
    if (oldFormat)
        SaveElementFileOlder(root, path);
    else
        SaveElementFile(root, path);
}

inline std::string FormatName(const ::testing::TestParamInfo<FormatCase>& info)
{
    return info.param.oldFormat ? "Older" : "Current";
}
