#pragma once
// The owners of a unit as tables for other programs: the full dBase table
// of every owner's details, the Paradox pair of owners and their stands
// (which can be edited outside and read back), the lists of owners over and
// up to 3 hectares, the owners' fellings; and the recomputation of each
// owner's areas, fellings and maximum felling from the forest data.
//
// Every table is made whole under a temporary name in its folder and then
// takes the place of an older table of the same name by a rename, so that a
// failure or a stop between owners leaves the older table as it was. The
// files that go in together (a table and its code-page or index file, the
// two Paradox tables) go in all or nothing: a journal in the folder keeps
// the older files until the last new one is in place, and puts them back
// after a failure, or after a kill on the next write or reading back. The
// owners come in the set's present order (by name or by code). A caller may
// follow the progress and stop between owners.
#include <QString>
#include <QtGlobal>

#include <functional>

class TLesniCelek;
class Tmajetky;
class TmajetkyMN;

// An owner's area in hectares: forest land plus other land, each rounded
// to 4 decimals.
double PlochaMajitele(Tmajetky& owner);
// The 3 ha lists split the owners at 2.999 ha: over it goes to the list
// over 3 ha, anything else (2.999 itself too) to the list up to 3 ha, so
// that every owner is on exactly one of them.
bool JeNad3Ha(double plocha);
// The area as the tables give it: rounded to 5 significant digits, then
// written with 2 decimals in the system's number format.
QString PlochaText(double plocha);
// The owner's stands, a blank before each designation ("12Ab"), as many
// whole ones as `sirka` characters hold (a single blank for none).
QString PorostyMajitele(Tmajetky& owner, int sirka);
// A number the user typed: blanks left out, a decimal comma or point read
// as such ("12.5" and "12,5" are 12.5); 0 for a text that is no number.
double CtiCislo(const QString& text);

// Called after each owner (its position from 1 of the count); false stops
// the table at that point (the older table then stays).
using TPrubehMajitelu = std::function<bool(int poradi, int pocet, Tmajetky& owner)>;

struct TZapisTabulky {
    QString soubor;         // the path of the table written
    int radku = 0;          // rows written
    bool prerusen = false;  // stopped between owners: nothing replaced
};

// "Majitele.DBF": every owner with all its details.
TZapisTabulky ZapisMajiteleDbf(TmajetkyMN& owners, const QString& folder, const TPrubehMajitelu& prubeh = {});
// "VLNad3HA.DBF" (nad) or "VLDO3HA.DBF": the owners over 3 ha, or up to 3 ha.
TZapisTabulky ZapisVlastniky3Ha(
    TmajetkyMN& owners, const QString& folder, bool nad, const TPrubehMajitelu& prubeh = {});
// "MajitTezb.DBF": every owner with its area and fellings.
TZapisTabulky ZapisMajitTezb(TmajetkyMN& owners, const QString& folder, const TPrubehMajitelu& prubeh = {});
// "Nad3HaKuLV.DBF": the owners over 3 ha with their title sheet and
// cadastral area: the digits of the owner's cadastral code and the name
// that nazevKatastru gives for them (empty for a code it does not know).
TZapisTabulky ZapisNad3HaKuLV(TmajetkyMN& owners, const QString& folder,
    const std::function<QString(const QString& kod)>& nazevKatastru, const TPrubehMajitelu& prubeh = {});
// "TBSepMaj.DB" and "TBMajPor.DB" (Paradox): the owners' details and one
// row per stand entry. An owner code, kind or title number that is no
// whole number, or two rows of one key, end the write with a message naming
// the owner; neither table is replaced then. The result names TBSepMaj.DB.
TZapisTabulky ZapisTbSepMaj(TmajetkyMN& owners, const QString& folder, const TPrubehMajitelu& prubeh = {});

// Puts back the older owner tables of the folder when a replacement was
// stopped between its files (a kill, a power cut); true when it did. Every
// write runs it first; a reader of the tables runs it before reading.
// Throws when the older files cannot be put back.
bool ObnovTabulkyMajitelu(const QString& folder);
// For tests: called at the steps of a replacement ("journal" 0 once the
// journal is complete, "moved" i after the i-th file went in, "done" 0).
void SetOwnerTablesStepHook(std::function<void(const char* step, int index)> hook);

// The percentages the owners' felling limits are raised by.
struct TNavyseniTezby {
    double predmytni = 0;  // thinning felling
    double mytni = 0;      // final felling
    double celkem = 0;     // total felling
};
// TC + (TC - TV) * m / 100 + TV * p / 100 + TC * c / 100, rounded to the
// nearest whole number (halves to the even one), never more than the stock.
qint32 MaxTezba(qint32 tc, qint32 tv, qint32 zasoba, const TNavyseniTezby& navyseni);
// Recomputes the owner from its stands in the forest data: forest-land and
// other-land area, total and thinning felling, total stock, the maximum
// felling, and the note "TV=...   ZAS_CEL=...". The owner's extract built
// for it is freed again afterwards.
void PrepocitejMajitele(TLesniCelek& unit, Tmajetky& owner, const TNavyseniTezby& navyseni,
    bool plochaJakoVymera, QStringList* memo = nullptr);
