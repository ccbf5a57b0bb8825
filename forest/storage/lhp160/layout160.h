#pragma once
// The fixed layout of an LHP 160 record, without Qt, for the reader and for
// the tool that writes the sample in this format: the widths of the fields
// D1 ... D65, each starting where the one before ends (160 columns).
#include <array>

namespace dx::lhp160 {

inline constexpr int kFieldCount = 65;
inline constexpr int kRecordWidth = 160;

inline constexpr std::array<int, kFieldCount> kFieldWidths
    = {5, 1, 2, 2, 1, 2, 3, 1, 2, 3, 2, 2, 1, 1, 5, 3, 4, 3, 3, 5, 3, 2, 3, 3, 4, 2, 2, 2, 1, 4, 3, 5, 2, 2,
        2, 2, 1, 2, 4, 5, 3, 4, 2, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 1, 4, 2, 2, 1, 2, 1, 1, 2, 2, 1};

// The 0-based column where field n (1 ... 65) starts.
constexpr int FieldStart(int n)
{
    int at = 0;
    for (int i = 1; i < n; ++i) at += kFieldWidths[size_t(i - 1)];
    return at;
}
static_assert(FieldStart(kFieldCount) + kFieldWidths[kFieldCount - 1] == kRecordWidth);

}  // namespace dx::lhp160
