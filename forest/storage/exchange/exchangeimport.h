#pragma once
// The import of the unit header's values from a row of an exchange data
// file (LHC.FST; in the 1998 layout the first row of a stand file): a walk
// over the reader's NosicHlavicka that recognises each value by its column
// name and stores it in the unit header. The lines of a compartment are
// read as rows of the plan's levels (exchangerows.h), not here.
//
// A row is applied in two passes, with Nastavuj true (the key pass, which
// takes the header's values) and then false (the value pass, which leaves
// the header as it is).
//
// Conversions of a value: text as is (LHP_OD ...); LHC_NAZ with its code
// page 852 letters turned into their Windows-1250 forms; LHC_KOD and
// ETAT_* as the integer of their digits (0 when none); TEZ_PROC, NOR_PAS,
// LHC_PN_PRO, LHC_IND and LHC_MAX as whole numbers with their blanks
// removed (strict: a value that is not one raises Exception naming the
// column and the value); MVYCH_DO40 as a float.
#include "core/tools/recursor.h"
#include "forest/element/forestelement.h"

#include <utility>
#include <vector>

class TLHC;
class TPrenasecZeStandarduData;
class TStringListElement;

class TImportStandardPP_FST : public TRecursor {
    KAVRA_CLASS(TImportStandardPP_FST, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TImportStandardPP_FST>&) { }

    // The unit header that receives the values (not owned).
    TLHC* LesniCelek = nullptr;
    QString Oddelovac = QStringLiteral(",");
    // "LHC.FST", or the stand file whose first row holds the header.
    QString JmenoTextFile;
    // The data-origin label written to the header with LHC_KOD.
    QString PUVOD_DAT_PP;
    bool Nastavuj = true;
    // Kept for the callers that set them; the header does not depend on
    // them.
    bool NevytvaretNoveOddeleni = true;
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

private:
    const TStringListElement* m_header = nullptr;
    std::vector<std::pair<int, QString>> m_columns;  // column kind and name by header position
    void KeyPass(int col, const QString& name, const QString& value);
};
