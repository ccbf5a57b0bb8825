#pragma once
// The owners' spreadsheet: every owner of a unit written into a workbook
// made from the owners' template ("majitele" in "sablony"), edited in a
// spreadsheet program and read back into the owners by their codes.
//
// The columns lie on the sheet "List1" from the name "Zacatek": its row
// holds the titles, owner n (from 1) the row n below it. Reading finds the
// columns by their titles in row 1 (upper-cased, blanks left out) and the
// owners by the code in the column MAJ_KOD; a row without a code ends the
// list. A read that cannot be trusted (a file that is no workbook, no sheet
// "List1", no MAJ_KOD title, a decimal column holding no number) changes no
// owner.
#include <QString>
#include <QStringList>

#include <vector>

class Tmajetky;
class TmajetkyMN;

// How a column's value is written and read back.
enum class TDruhSloupceXls {
    Text,         // written and read as text
    Cele,         // written as a number, read as the number of the cell's digits
    Plocha,       // written rounded to 4 decimals, read as a decimal number
    Porosty,      // the owner's stand list, written only
    KodMajitele,  // the key of the row
};

struct TSloupecMajiteluXls {
    QString titulek;
    TDruhSloupceXls druh = TDruhSloupceXls::Text;
};

// The 44 columns in their order.
const std::vector<TSloupecMajiteluXls>& SloupceMajiteluXls();
// The value of an owner's column as written: a text or a number.
QString TextSloupceMajitele(Tmajetky& owner, int sloupec);
double CisloSloupceMajitele(Tmajetky& owner, int sloupec);

// The workbook's name in the shared auxiliary folder.
inline const QString kSouborMajiteluXls = QStringLiteral("Majitele.xlsx");

struct TZapisMajiteluXls {
    bool ok = false;
    QString soubor;  // the workbook written
    int radku = 0;   // owners written
};
// Opens the template as the report layer's current workbook (the scratch
// copy "zzz" saved in sharedFolder/vypocty), writes the titles and one row
// per owner in set order and saves it as sharedFolder/Majitele.xlsx; the new
// file takes the place of an older one only when complete. Failures are
// told through the user-interaction service.
TZapisMajiteluXls ZapisMajiteleXls(
    TmajetkyMN& owners, const QString& templatePath, const QString& sharedFolder);

// The lists of the owners over 3 ha (nad) and up to 3 ha (the area rule of
// the dBase lists) from the same template: the titles MAJ_DRUH, MAJ_KOD,
// MAJ_NAZ, PUPFL, JPRL, then per owner its kind, code, whole name, area as
// a number and stand list; saved as sharedFolder/VLNad3HA.xlsx or
// VLDO3HA.xlsx in the way of the owners' workbook.
TZapisMajiteluXls ZapisVlastniky3HaXls(
    TmajetkyMN& owners, const QString& templatePath, const QString& sharedFolder, bool nad);

struct TCteniMajiteluXls {
    bool ok = false;         // read and applied
    int radku = 0;           // rows with a code read
    int zmeneno = 0;         // owners whose values were set
    QStringList nenalezene;  // codes of rows that match no owner
    QString chyba;           // why nothing was changed
};
// Reads the workbook and sets the values of every owner whose code a row
// names (the columns found; a missing title leaves that value as it was).
// When the file cannot be used, nothing is changed and the reason is told
// through the user-interaction service.
TCteniMajiteluXls CtiMajiteleXls(TmajetkyMN& owners, const QString& path);
