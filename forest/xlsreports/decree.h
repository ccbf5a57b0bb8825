#pragma once
// The lists of a unit's stand groups under the government decree, in six
// workbooks written in three stages into the unit's "vypocty":
//   1. "Zachov_HS": the storeys worth keeping of the stand groups in a
//      European site or a bird area, or of a stand with special status 55
//      or 56;
//   2. "MZD_Galvent1" ... "MZD_Galvent4": the stand groups of each class of
//      the decree share of soil-improving and stabilising species;
//   3. "MZD_GalventVse": the four classes one below the other.
// Each stage reads every compartment of the unit afresh, one at a time,
// cuts it down in memory to what qualifies (the stored data are never
// changed) and writes one line per remaining storey. The cadastral parcels
// of each stand group come from a parcel table the user picks at the start.
#include <QString>

#include <memory>
#include <vector>

class TLesniCelek;
class TOddeleni;

namespace dx::tables {
class TTable;
}

namespace dx::xlsreports {

// One parcel row of a stand group: the parcel number and its subdivision,
// as the table's fields read as text.
struct TParcelaVN {
    QString parcis;
    QString parpod;
};

// The parcel table (dBase, fields ODDELENI, DILEC, POROST, SKUPINA, PARCIS,
// PARPOD), read once into memory; the rows of a stand group are picked by
// comparing values, so neither the table's path nor a designation is ever
// made part of a statement.
class TTabulkaParcelVN {
public:
    // None, with the reason in error, when the file does not open or lacks
    // one of the six fields.
    static std::unique_ptr<TTabulkaParcelVN> Otevri(const QString& path, QString* error = nullptr);

    // The rows of the stand group ordered by PARCIS, then PARPOD (numbers
    // by value, texts as texts; equal keys in the table's order): ODDELENI
    // equal to the compartment's number, DILEC, POROST and SKUPINA equal as
    // texts to the sub-compartment, the stand and the stand group's
    // designation without blanks.
    std::vector<TParcelaVN> Parcely(
        int odd, const QString& dil, const QString& por, const QString& psk) const;

    size_t Radku() const { return m_rows.size(); }

private:
    struct TRow {
        int odd = 0;
        bool oddValid = false;
        QString dil, por, skupina;
        TParcelaVN parcela;
        double parcisNum = 0, parpodNum = 0;
    };
    std::vector<TRow> m_rows;
    bool m_parcisNumeric = false, m_parpodNumeric = false;
};

// The two kinds of line.
enum class TRadekVN { ZachovHS, MZDGalvent };

// Writes the lines of a compartment already cut down by its stage's filter
// into the current workbook's "List1" from row on: each stand group's
// storeys in order, one line per storey; with parcels, the stand group's
// distinct parcels one per row in column 7, the first on the row of its
// first storey, and the next storey's line on the row after the last
// parcel. row ends on the row after the last line written.
void ZapisOddeleniVN(
    TOddeleni& odd, TRadekVN kind, int stariPlanu, const TTabulkaParcelVN* parcely, int& row);

// The fixed-point text of a stand group's area in the lists of the classes:
// two decimals, the program's decimal separator.
QString PlochaVN(double plocha);

// The whole operation for the unit (TLesniCelek::VystupDoExceluProVladniNarizeni):
// asks for the parcel table, then writes the six workbooks from the
// templates "Zachov_HS" and "MZD_Galvent" of the program's "sablony".
// stariPlanu is added to every storey age written and tested. A unit whose
// data have no folder for results (neither the SQLite nor the 1998 Paradox
// table set) writes nothing and the user is told. A failure of the first
// stage is told and the second stage follows; a failure of the later stages
// ends the operation and reaches the caller.
void VystupDoExceluProVladniNarizeni(TLesniCelek& unit, int stariPlanu);
// The same with the template folder given (the folder holding "sablony").
void VystupDoExceluProVladniNarizeniZ(TLesniCelek& unit, int stariPlanu, const QString& programFolder);

// Installs the operation as the unit's (RegisterDecreeOutput).
void RegisterDecreeOutputs();

}  // namespace dx::xlsreports
