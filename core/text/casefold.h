#pragma once
// Texts compared and hashed with letter case ignored, without making a
// folded copy: every code point is folded as QString::toCaseFolded folds it
// (one code point to one), so two texts agree here exactly when their
// folded copies are equal, which is when QString::compare with
// Qt::CaseInsensitive finds them equal.
#include <QChar>
#include <QStringView>
#include <QSysInfo>

#include <cstring>

namespace dx::text {

inline char32_t FoldedCodePoint(char32_t c)
{
    if (c < 0x80) return c - U'A' < 26u ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Calls f with every code point of the text, folded; a lone surrogate is
// passed as it stands.
template <class F> void ForEachFolded(QStringView text, F&& f)
{
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            f(c - U'A' < 26u ? c + 32 : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), p[i + 1]);
            ++i;
        }
        f(FoldedCodePoint(c));
    }
}

// A hash of the folded text, going on from h: its folded code points
// written as UTF-16 again, four units to a word, each word mixed in
// FNV-1a's way, and the number of units last. Four ASCII units are folded
// at once.
constexpr quint64 kFoldedHashStart = 0xcbf29ce484222325ULL;
inline quint64 FoldedHash(QStringView text, quint64 h = kFoldedHashStart)
{
    const auto mix = [&h](quint64 word) { h = (h ^ word ^ (word >> 31)) * 0x100000001b3ULL; };
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    quint64 word = 0;
    int filled = 0;
    qsizetype units = 0;
    const auto put = [&](char16_t u) {
        word |= quint64(u) << (16 * filled);
        ++units;
        if (++filled == 4) {
            mix(word);
            word = 0;
            filled = 0;
        }
    };
    for (qsizetype i = 0; i < n;) {
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && filled == 0 && i + 4 <= n) {
            quint64 w;
            std::memcpy(&w, p + i, sizeof w);
            if ((w & 0xFF80FF80FF80FF80ULL) == 0) {
                // Bit 7 of a lane: at least 'A', and above 'Z'.
                const quint64 fromA = w + 0x003F003F003F003FULL;
                const quint64 aboveZ = w + 0x0025002500250025ULL;
                const quint64 upper = fromA & ~aboveZ & 0x0080008000800080ULL;
                mix(w | (upper >> 2));
                units += 4;
                i += 4;
                continue;
            }
        }
        char32_t c = p[i++];
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(p[i]))
            c = QChar::surrogateToUcs4(char16_t(c), p[i++]);
        c = FoldedCodePoint(c);
        if (QChar::requiresSurrogates(c)) {
            put(QChar::highSurrogate(c));
            put(QChar::lowSurrogate(c));
        } else {
            put(char16_t(c));
        }
    }
    if (filled) mix(word);
    mix(quint64(units));
    return h;
}

// Whether the texts are equal with letter case ignored.
inline bool SameFolded(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace dx::text
