#pragma once
// The import of one row of an exchange data file into the forest records:
// a walk over the reader's NosicHlavicka that recognises each value by its
// column name and stores it in the record it belongs to. One importer per
// data file (LHC.FST, PP.FST, BZL.FST, JP.FST; PSK.FST is read as PP.FST).
//
// Every row is applied twice: with Nastavuj true (the key pass: the unit
// header's values and the key columns ODD, DIL, POR, PSK, ETAZ, DR_ZKR,
// BZL, JP that select or add records, so key columns must come from the
// top of the tree down in the header), then with Nastavuj false (the value
// pass: every other column fills the records the key pass left current).
// A stand, stand group or storey named again is found and reused; a
// species, non-forest or other-land record named in a row is always added.
//
// Conversions of a value: text as is; code page 852 letters turned into
// their Windows-1250 forms (names and notes); blanks removed ("0" when
// nothing is left); whole numbers (strict: a value that is not one raises
// Exception naming the column and the value); digits only; floats.
#include "core/tools/recursor.h"
#include "forest/element/forestelement.h"

#include <utility>
#include <vector>

class TBezlesi;
class TEtaz;
class TJinyPozemek;
class TLHC;
class TPorost;
class TPorostniSkupina;
class TPrenasecZeStandarduData;
class TStringListElement;

class TImportStandardPP_FST : public TRecursor {
    KAVRA_CLASS(TImportStandardPP_FST, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TImportStandardPP_FST>&) { }

    // The unit header that receives the records (not owned).
    TLHC* LesniCelek = nullptr;
    QString Oddelovac = QStringLiteral(",");
    // "LHC.FST", "PP.FST", "PSK.FST", "BZL.FST" or "JP.FST".
    QString JmenoTextFile;
    // The data-origin label written to the header with LHC_KOD.
    QString PUVOD_DAT_PP;
    bool Nastavuj = true;
    // The caller creates the compartment and makes it current.
    bool NevytvaretNoveOddeleni = true;
    // The unit's source kind (MAJ_KOD and MAJ_DRUH of JP.FST belong to the
    // stand only in the 1998 layout).
    TTypDatLHP Druh = IsKvo99a;

    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;

    // Both passes of the reader's current row: the key pass, then the
    // value pass (Oddelovac taken from the reader).
    void ApplyRow(TPrenasecZeStandarduData& reader);
    // One pass over the reader's current row.
    void ApplyPass(TPrenasecZeStandarduData& reader, bool nastavuj);

    // The effect of one column value for the current pass.
    void Apply(const QString& column, const QString& value);

    // The current records of the unit header, each found on first use
    // (placeholders made as the header's Vzdy getters make them).
    struct TCurrent {
        TLHC* lhc = nullptr;
        TPorost* porost = nullptr;
        TPorostniSkupina* skupina = nullptr;
        TEtaz* etaz = nullptr;
        TBezlesi* bezlesi = nullptr;
        TJinyPozemek* jiny = nullptr;
        TPorost* PorostVzdy();
        TPorostniSkupina* PorostniSkupinaVzdy();
        TEtaz* EtazVzdy();
        TBezlesi* BezlesiVzdy();
        TJinyPozemek* JinyPozemekVzdy();
    };

private:
    TCurrent m_current;
    const TStringListElement* m_header = nullptr;
    std::vector<std::pair<int, QString>> m_columns;  // column kind and name by header position
    void KeyPass(int col, const QString& name, const QString& value);
    void ValuePass(int col, const QString& name, const QString& value);
};
