#pragma once
// Reading a compartment of a unit kept in the 1998 table set into a new
// record tree: TOddeleni > TDilec > TPorost > (TKategorie1, TZvlSt,
// TBezlesi, TJinyPozemek, TOstatni, TPorostniSkupina > TEtaz > (TZalesneni,
// TDrevina > TPoskozeni)). The tree is built by the plan's builder
// (plan/builder.h: the walk, identities, repeated and damaged rows, missing
// columns, the order of children); the reader is its row source. The rows
// come through the data module's tables, whose master and detail links
// limit each level to the rows of its parent's current row.
//
// What the table set does on its own: afforestation is kept in NAVRH.DB
// rows (columns98.h: their kind is the storey's ZAL_DRUH and the record's
// stored designation); a stand's and a stand group's notes come from their
// note lines; a storey reads its thinning, tending and renewal proposals
// and a species its tending and renewal proposal rows; a stored office code
// of the old form is repaired from KU_KOD; the storey table's layout is
// checked (2010 and older: ZAKM). After the walk every sub-compartment gets
// a stand (NastavNeboVytvorPrvniPorost) and zero entries of the stands'
// multi-valued protection fields go. Columns are read through their write
// routine only where their entry says kPlanW.
//
// While a species is read, the program-wide StockUnderBark is off (the
// stored stocks are over bark, or under bark with a correction in
// STAV_ZPRAC); it is restored afterwards.
//
// With VcetneBarvy1 every colour twin of a row turns into a colour mark of
// the record (creating its property-mark set); with BezBarvy1 no twin is
// read and no mark set is made.
#include "forest/element/forestelement.h"
#include "forest/storage/paradox98/module.h"
#include "platform/errors/exception.h"

#include <QString>

#include <memory>

class TOddeleni;
class TDilec;
class TPorost;
class TKategorie1;
class TZvlSt;
class TBezlesi;
class TJinyPozemek;
class TOstatni;
class TPorostniSkupina;
class TLesniPlosnyPrvek;
class TEtaz;
class TZalesneni;
class TDrevina;
class TPoskozeni;

// The storey table is of the 2010 layout and the module may not read it
// (MoznoNacitatData2010aStarsi off): the data must be converted first, and
// the program ends.
class EIncompatible98 : public Exception {
public:
    using Exception::Exception;
};

// Reads the compartment row ODDELENI.DB stands on, with everything below it,
// then moves ODDELENI.DB to the next row (Eof after the last). The caller
// owns the result (not attached to any unit). Throws Exception when
// ODDELENI.DB stands on no row, when the compartment, a sub-compartment,
// stand or storey row cannot be read, or when the storey table is of the
// 2010 layout and the module may not read it (EIncompatible98; its message,
// "Data nejsou kompatibilní s vyr2011. ...", is also shown).
// ODDELENI.DB has moved to the next row then as well, so that a walk over
// the unit that reports the failure goes on with the next compartment.
std::unique_ptr<TOddeleni> ReadOddeleniDB98(TOvr98& m, TVcetneBarev barvy);
// nullptr when no compartment of the current unit row has that number
// (blanks removed); otherwise ReadOddeleniDB98. Throws Exception when the
// text is not a whole number.
std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98(const QString& number, TOvr98& m, TVcetneBarev barvy);

// ---- Row readers: the current row of their table into the record ----------------
void ReadOddeleniRowDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy);
void ReadDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy);
// Also makes the stand's first special status from ZVL_STATUS.
void ReadPorostRowDB98(TPorost& stand, TOvr98& m, TVcetneBarev barvy);
// Report their own failures and return normally.
void ReadKategorie1RowDB98(TKategorie1& k, TOvr98& m);
void ReadZvlStRowDB98(TZvlSt& z, TOvr98& m, TVcetneBarev barvy);
void ReadBezlesiRowDB98(TBezlesi& b, TOvr98& m, TVcetneBarev barvy);
void ReadJinyPozemekRowDB98(TJinyPozemek& j, TOvr98& m, TVcetneBarev barvy);
void ReadOstatniRowDB98(TOstatni& o, TOvr98& m, TVcetneBarev barvy);
// The stand group row with its note lines; failures reach the caller.
void ReadSkupinaRowDB98(TPorostniSkupina& g, TOvr98& m, TVcetneBarev barvy);
// The areal columns common to stand groups and land records, from the
// current row of the record's table.
void ReadPlosnyCommonDB98(TLesniPlosnyPrvek& r, TOvr98& m, TVcetneBarev barvy);
// The storey row and its thinning, tending and renewal proposals (the
// proposal views must be ranged to the storey). Throws Exception on the
// layout check and on a value that cannot be read.
void ReadEtazRowDB98(TEtaz& e, TOvr98& m, TVcetneBarev barvy);
void ReadZalesneniRowDB98(TZalesneni& z, TOvr98& m, TVcetneBarev barvy);
// The species row and its tending and renewal proposal rows.
void ReadDrevinaRowDB98(TDrevina& d, TOvr98& m, TVcetneBarev barvy);
void ReadPoskozeniRowDB98(TPoskozeni& p, TOvr98& m, TVcetneBarev barvy);
