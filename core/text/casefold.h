#pragma once
// Texts compared and hashed with letter case ignored, without making a
// folded copy: every code point is folded as QString::toCaseFolded folds it
// (one code point to one), so two texts agree here exactly when their
// folded copies are equal, which is when QString::compare with
// Qt::CaseInsensitive finds them equal.
#include <QChar>
#include <QStringView>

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
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), p[i + 1]);
            ++i;
        }
        f(FoldedCodePoint(c));
    }
}

// FNV-1a over the folded code points, going on from h.
constexpr quint64 kFoldedHashStart = 0xcbf29ce484222325ULL;
inline quint64 FoldedHash(QStringView text, quint64 h = kFoldedHashStart)
{
    ForEachFolded(text, [&h](char32_t c) { h = (h ^ c) * 0x100000001b3ULL; });
    return h;
}

// Whether the texts are equal with letter case ignored.
inline bool SameFolded(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// For unordered containers keyed by texts with letter case ignored.
struct FoldedKeyHash {
    size_t operator()(QStringView text) const
    {
        const quint64 h = FoldedHash(text);
        return size_t(h ^ (h >> 29));
    }
};
struct FoldedKeyEqual {
    bool operator()(QStringView a, QStringView b) const { return SameFolded(a, b); }
};

}  // namespace dx::text
