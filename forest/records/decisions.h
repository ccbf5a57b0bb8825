#pragma once
// Decision rows and map-block rows: the two lists a unit keeps beside its
// compartment tree (the register of administrative decisions issued for
// parts of the unit, and which map directory holds the geometry of a part).
// The unit's data set loads and saves the sets from its side files by class
// name like its other sets; the rows are plain records edited in grids.
// Every published column is declared once in the class's column table
// (decisions.cpp).
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QString>

// Number block and text cells of a decision row.
struct TRadekRozhodnutiCols {
    qint32 FODD = 0;
    qint32 FMAJ_DRUH = 0;
    qint32 FTypRozh = 0;
};

// One decision row. Derived, read only: TypRozh_nazev (the decision type's
// name from the unit's in-memory decision types: "nil" when the row reaches
// no in-memory code lists, "*0" when the list is empty or missing, "*" when
// no type matches JedinecnyTyp), OddDilPorPsk and OddDilPorPskMinus (the
// compartment padded on the left with blanks or "-" to 4 characters, then
// DIL, POR, PSK), JedinecnyTyp (DruhRozh as read and TypRozh, blanks
// removed). DruhRozh reads "S" when nothing is stored.
class TRadekRozhodnuti : public TObecnyLesniPrvek {
    KAVRA_CLASS(TRadekRozhodnuti, TObecnyLesniPrvek)
public:
    enum : quint16 {
        kDIL,
        kPOR,
        kPSK,
        kMAJ_KOD,
        kCisJedn,
        kDruhRozh,
        kVec,
        kZadatel,
        kDatum_Podani,
        kDatum_vydani,
        kDatum_Doruceni,
        kDatum_Odvolani,
        kDatum_Vyrizeni_Odvolani,
        kDatum_Pravni_moc,
        kPlatnost_OD,
        kPlatnost_DO,
        kPoznamka,
    };
    static void DescribeClass(TClassBuilder<TRadekRozhodnuti>& b);
    TRadekRozhodnutiCols m_c;
    TTextCells m_texts;

    // The document kind as read: the stored letter, "S" when none is stored.
    QString DruhRozh() const;
    QString JedinecnyTyp() const;
    QString OddDilPorPsk() const;
    QString OddDilPorPskMinus() const;
    QString TypRozh_nazev();
    // Converts an old decision kind ("S") to the document kind and type of
    // the table: 1 R6, 2 R17, 3 R13, 4 P9, 5 P10, 6 P13, 7 O3. Rows of other
    // kinds, and "S" rows of another type, stay as they are; so converting
    // twice changes nothing more.
    void kovnertujZRozhodnutiDoDokumentu();
};

// The decision rows of a unit (prefix "R_ROZHOD").
class TRadekRozhodnutiMN : public TLesniMnozina {
    KAVRA_CLASS(TRadekRozhodnutiMN, TLesniMnozina)
public:
    TRadekRozhodnutiMN();
    TRadekRozhodnuti* At(int i);
    // Converts every row in set order.
    void kovnertujZRozhodnutiDoDokumentu();
};

struct TOddDilPorSkABlokMapyCols {
    qint32 FSOdd = 0;
};

// One map-block row: compartment, sub-compartment, stand and stand group,
// and the directories of the Orvik block map and of the Kavra map that hold
// the part.
class TOddDilPorSkABlokMapy : public TObecnyLesniPrvek {
    KAVRA_CLASS(TOddDilPorSkABlokMapy, TObecnyLesniPrvek)
public:
    enum : quint16 { kSDil, kSPor, kSPsk, kSDirOrviku, kSDirKavru };
    static void DescribeClass(TClassBuilder<TOddDilPorSkABlokMapy>& b);
    TOddDilPorSkABlokMapyCols m_c;
    TTextCells m_texts;
};

// The map-block rows of a unit (prefix "OddSkBlMap").
class TOddDilPorSkABlokMapyMN : public TLesniMnozina {
    KAVRA_CLASS(TOddDilPorSkABlokMapyMN, TLesniMnozina)
public:
    TOddDilPorSkABlokMapyMN();
    TOddDilPorSkABlokMapy* At(int i);
};

namespace dx::decisions {

// Which map a directory holds: "Kavra" when it or a directory below it
// holds MAPA.KVR, else "Orvik" when one holds P0110.DBF, else empty. Names
// are compared upper-cased, so p0110.dbf counts. The directory is listed
// with the file system (QDir, sub-directories walked, symbolic links to
// directories not followed): the element model of this library has no
// directory element. A missing directory gives the empty text.
QString DetectMapDirectoryKind(const QString& directory);

}  // namespace dx::decisions

// Registers the decision-row and map-block classes and their sets.
void RegisterDecisionClasses();
