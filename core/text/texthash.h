// A hash of a text's UTF-16 units, four at a time, for the tables looked up
// on every line a script runs or every code a record shows. Qt's own hash
// of a QString takes the processor's AES rounds where it has them, which
// costs more than the rest of a lookup of a short key. Not kept anywhere:
// a value may differ between versions of the program.
#pragma once

#include <QString>
#include <QStringView>

#include <cstring>

namespace dx::text {

inline quint64 TextHash(QStringView s)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(s.size());
    const char16_t* p = s.utf16();
    qsizetype n = s.size();
    for (; n >= 4; p += 4, n -= 4) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    for (; n > 0; ++p, --n) h = (h ^ *p) * 0x100000001b3ull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

}  // namespace dx::text
