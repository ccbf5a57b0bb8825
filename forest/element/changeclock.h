#pragma once
// The change clock of the forest records: a number that moves on with every
// change of a record's value or of a record set's members. A value computed
// over a subtree may be kept with the clock's reading and used again while
// the clock shows the same number.
//
// What moves it: every column write (generated setters, WriteColumn,
// WriteColumnValue, SetColumnRaw), every text-cell write, the edited flag
// set on, a record joining or leaving a set (add, insert, remove, a move into
// a deleted-children set), a record being renamed or freed. Code that writes
// a record's number block directly and sets no edited flag calls
// NoteForestChange itself. The clock is one counter and nothing more: what
// is kept lives in the record it was computed for.
#include <QtGlobal>

#include <memory>
#include <vector>

// The clock's present reading (never 0).
quint64 ForestChangeEpoch();
// Moves the clock on (called by every change of a forest record).
void NoteForestChange();

// Sums kept by a composite record, each kind with the clock's reading and a
// variant (for instance the state of the under-bark switch) it was computed
// under. A copy starts empty. Most records never keep any, so nothing is
// allocated until the first Keep.
class TSubtreeSums {
public:
    // Kinds of kept sums (one per computation that keeps some).
    enum Kind : quint8 { kTotals = 0, kAreas = 1 };

    TSubtreeSums() = default;
    TSubtreeSums(const TSubtreeSums&) { }
    TSubtreeSums& operator=(const TSubtreeSums&)
    {
        m_kept.reset();
        return *this;
    }
    // The kept sums of that kind and variant when the clock still shows the
    // reading they were kept at; none otherwise. The pointer is valid until
    // the next Keep or Forget.
    const std::vector<double>* Get(Kind kind, quint32 variant = 0) const;
    // Keeps sums of that kind and variant with the clock's present reading
    // (replacing any kept before of that kind).
    void Keep(Kind kind, quint32 variant, std::vector<double> sums);
    void Forget() { m_kept.reset(); }

private:
    struct Entry {
        Kind kind;
        quint32 variant;
        quint64 epoch;
        std::vector<double> sums;
    };
    std::unique_ptr<std::vector<Entry>> m_kept;
};
