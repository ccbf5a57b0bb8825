#pragma once
// The work tables of the management-set computations: fixed buffers that
// the reader of the management-set program's print file fills and reads.
// Each is a plain object holding one fixed array `a`, made whole and
// zero-filled by its default constructor:
//
//   type           array a                                   indexes
//   typ_vv         200 rows x 42 entries; an entry holds a    row 1..200,
//                  16-bit character and a one-byte value      position 1..42
//                  (the marks of a row, position by position)
//   typ_vt         200 integers (one number per row)          1..200
//   Tseznhs        201 integers (row numbers of the print     0..200
//                  file; entry 0 is 0, the list ends at the
//                  first entry 999)
//   typ_polsloup   150 records of 8 bytes (column positions)  1..150
//   typ_polCisHS   900 bytes (positions of the set numbers)   0..899
//   typ_polcisRad  1,700 bytes (positions of row numbers)     0..1699
//   typ_hstext     33,600 bytes (texts of the sets)           0..33599
//
// The inner layout of the byte buffers and of the 8-byte records belongs
// to the print-file reader alone. An index outside the range of a checked
// accessor raises ERangeError.
//
// Every creation of a storage data module makes one new set of the seven
// (TMgmtSetWorkTables, in the order typ_vv, typ_vt, Tseznhs, typ_polsloup,
// typ_polCisHS, typ_polcisRad, typ_hstext) and keeps it for its lifetime.
// The set the computations use is the one of the current unit's module
// (CurrentMgmtSetWorkTables): nothing of a unit is kept program-wide.
#include "platform/errors/exception.h"

#include <QtGlobal>

#include <array>
#include <memory>

class TObecnyLesniPrvek;

// An index outside a work table's range.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

// What every work table has: the number of its creation, counted over the
// whole program from 1, so that a later table has a larger number.
class TMgmtSetWorkTable {
public:
    quint64 CreationNumber() const { return m_creationNumber; }

protected:
    TMgmtSetWorkTable();

private:
    quint64 m_creationNumber;
};

// One entry of typ_vv: a character and a one-byte value.
struct typ_vvEntry {
    char16_t znak = 0;
    quint8 hodnota = 0;
};

class typ_vv : public TMgmtSetWorkTable {
public:
    static constexpr int kRows = 200;
    static constexpr int kPositions = 42;
    // Row 1..kRows, position 1..kPositions; ERangeError outside.
    typ_vvEntry& a(int row, int position);
    const typ_vvEntry& a(int row, int position) const;

private:
    std::array<typ_vvEntry, kRows * kPositions> m_a {};
};

class typ_vt : public TMgmtSetWorkTable {
public:
    static constexpr int kCount = 200;
    // 1..kCount; ERangeError outside.
    qint32& a(int i);
    qint32 a(int i) const;

private:
    std::array<qint32, kCount> m_a {};
};

class Tseznhs : public TMgmtSetWorkTable {
public:
    static constexpr int kCount = 201;
    // 0..kCount - 1; ERangeError outside.
    qint32& a(int i);
    qint32 a(int i) const;

private:
    std::array<qint32, kCount> m_a {};
};

// One record of typ_polsloup: 8 bytes.
struct typ_polsloupRecord {
    std::array<quint8, 8> b {};
};

class typ_polsloup : public TMgmtSetWorkTable {
public:
    static constexpr int kCount = 150;
    // 1..kCount; ERangeError outside.
    typ_polsloupRecord& a(int i);
    const typ_polsloupRecord& a(int i) const;

private:
    std::array<typ_polsloupRecord, kCount> m_a {};
};

// The three byte buffers: `a` is the whole buffer.
class typ_polCisHS : public TMgmtSetWorkTable {
public:
    std::array<quint8, 900> a {};
};
class typ_polcisRad : public TMgmtSetWorkTable {
public:
    std::array<quint8, 1700> a {};
};
class typ_hstext : public TMgmtSetWorkTable {
public:
    std::array<quint8, 33600> a {};
};

// One set of the seven work tables, each made new by the constructor in the
// order of the members below; owned by the set.
class TMgmtSetWorkTables {
public:
    TMgmtSetWorkTables();
    TMgmtSetWorkTables(const TMgmtSetWorkTables&) = delete;
    TMgmtSetWorkTables& operator=(const TMgmtSetWorkTables&) = delete;

    typ_vv& vv() const { return *m_vv; }
    typ_vt& vt() const { return *m_vt; }
    Tseznhs& seznhs() const { return *m_seznhs; }
    typ_polsloup& polsloup() const { return *m_polsloup; }
    typ_polCisHS& polCisHS() const { return *m_polCisHS; }
    typ_polcisRad& polcisRad() const { return *m_polcisRad; }
    typ_hstext& hstext() const { return *m_hstext; }

private:
    std::unique_ptr<typ_vv> m_vv;
    std::unique_ptr<typ_vt> m_vt;
    std::unique_ptr<Tseznhs> m_seznhs;
    std::unique_ptr<typ_polsloup> m_polsloup;
    std::unique_ptr<typ_polCisHS> m_polCisHS;
    std::unique_ptr<typ_polcisRad> m_polcisRad;
    std::unique_ptr<typ_hstext> m_hstext;
};

// How a unit's work tables are found: given a unit (never nullptr), the set
// of the storage module it holds, or nullptr. The library of the unit data
// set installs it when it registers; none installed: no unit has any.
using TMgmtSetWorkTablesOfUnit = TMgmtSetWorkTables* (*)(TObecnyLesniPrvek* unit);
void SetMgmtSetWorkTablesOfUnit(TMgmtSetWorkTablesOfUnit find);
// The work tables of the current unit (CurrentForestUnit()): those its
// storage module made; nullptr when no unit is current or it holds no
// module. Not owned.
TMgmtSetWorkTables* CurrentMgmtSetWorkTables();
