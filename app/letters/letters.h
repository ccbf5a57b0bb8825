#pragma once
// Letters from word-processor templates: the templates of the program's
// folder "sablony", one button a template on the reports page of the
// forest-records tab, a letter filled from records' published columns and
// saved whole, and the annual report typed at the end of a letter, owner by
// owner.
//
// Field names: a name whose form without blanks, upper-cased, begins with
// "MAPA" is a map field (it names the map to show); a name with "__" is
// filled with the column named by what stands before the first "__" (the
// rest keeps field names unique); any other name with the column of that
// name. A field whose column no record has is left as it is.
#include "platform/document/document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TElement;
class TRadekLHEvidenceMN;
class Tmajetky;

namespace dx::letters {

// The letter templates ("*.dotx") of a folder, in the order the file
// system lists them; none when the folder has none or does not exist.
QStringList LetterTemplates(const QString& folder);

// Where the template button of index i goes in a group box of that height
// whose first row starts at top (below the group's title; 12 with the
// title of the original look): (height − top − 12) div 25 buttons a column
// (at least one), 129 pixels apart side by side and 25 above each other.
struct TButtonPlace {
    int left = 0;
    int top = 0;
};
TButtonPlace TemplateButtonPlace(int index, int groupHeight, int top = 12);
constexpr int kTemplateButtonWidth = 129;
constexpr int kTemplateButtonHeight = 25;

bool IsMapField(const QString& fieldName);
// The column a field is filled with; empty for a map field.
QString FieldColumn(const QString& fieldName);

// The text of a published column of the first record that has one.
std::optional<QString> ColumnText(const QList<TElement*>& records, const QString& column);

// Fills every field (map fields aside) whose column one of the records has;
// the number of fields filled.
int FillLetter(document::TDocument& letter, const QList<TElement*>& records);

// Draws the map named mapName (an entry of the map tab's map list) at the
// current position into a JPEG file at path; false when it could not. The
// window installs it: letters know nothing of the map.
using TMapRenderer = std::function<bool(const QString& mapName, const QString& path)>;

// The file every map of a letter is drawn into, overwritten by each: "KK.jpg"
// in the writable root.
QString MapPictureFile();

// Places a map at every map field of the main text, in document order: the
// renderer draws the map the field's default text names into file, the
// picture goes inline at the field's bookmark (embedded in the letter, not
// linked), and the field's result becomes empty. A field whose map was not
// drawn or cannot be read stays as it is, its map named in failed. The
// number of maps placed.
int PlaceMaps(document::TDocument& letter, const TMapRenderer& render, const QString& file,
    QStringList* failed = nullptr);

// One column of the annual report: the owner's totals (column 0) or one
// place of the unit.
struct TAnnualColumn {
    QString place;  // compartment, sub-compartment, stand, stand group and storey
    double zalesneniNelesnichPud = 0, vznikHoliny = 0, zalesneni = 0, zalesneniMZD = 0, prorezavky = 0,
           probirky40 = 0;
    qint32 pu = 0, mu = 0, pn = 0, mn = 0, kurovec = 0, tezbaCelkem = 0;
};
struct TAnnualOwner {
    QString name;           // MAJ_NAZ_C
    double forestArea = 0;  // LesniPoz_C
    QString manager;        // ODB_SPR_C
    QString day, month, year;
};
// The text typed for one owner ("\r" a paragraph mark, "\f" a page break):
// the owner's head and the columns in blocks of 11, each block ended by a
// page break; empty when the owner has fewer than two columns.
QString AnnualReportText(const TAnnualOwner& owner, const std::vector<TAnnualColumn>& columns);

// The annual report's columns of a records book for the year and an
// owner's code: column 0 the owner's totals, then one column a place.
std::vector<TAnnualColumn> AnnualColumns(TRadekLHEvidenceMN* book, qint32 year, const QString& ownerCode);
// The annual report of every owner, in the order given (owners without
// counted records of the year get nothing); the date is typed as given.
QString AnnualReportOfOwners(TRadekLHEvidenceMN* book, const QList<Tmajetky*>& owners, qint32 year,
    const QString& day, const QString& month);

struct TLetterResult {
    bool ok = false;
    QString path;     // the letter written
    QString message;  // why it was not
    int filled = 0;
    int maps = 0;            // maps placed at map fields
    QStringList failedMaps;  // the maps of map fields left as they were
};
// Opens the template, fills it from the records, places the maps of its map
// fields (when there is a renderer), types the annual report
// text (when not empty) at its end and saves it whole as outPath. A
// template that does not open gives "chyba při otvírání dokumentu " and its
// path.
TLetterResult WriteLetter(const QString& templatePath, const QString& outPath,
    const QList<TElement*>& records, const QString& annualReport = {}, const TMapRenderer& map = {});

// The template whose letter gets the annual report typed at its end.
inline const QString kAnnualReportTemplate = QStringLiteral("Roční výkaz.dotx");

// What a click on a template button works with.
struct TLetterRequest {
    QString templateFolder;              // the program's "sablony"
    QString caption;                     // the button's caption: the template's file name
    QString outFolder;                   // where the letter is written (made when missing)
    QList<TElement*> records;            // whose columns fill the fields, first first
    TRadekLHEvidenceMN* book = nullptr;  // the unit's forest records
    QList<Tmajetky*> owners;             // the unit's owners, in set order
    QString year, month, day;            // the page's date edits
    bool show = true;                    // open the letter in the office program
    TMapRenderer map;                    // draws the maps of map fields; none leaves them
};
// A click on a template button: the letter outFolder/<template name>.docx
// written from the template and the records, with the annual report of
// every owner for the year when the template is kAnnualReportTemplate, and
// shown. Failures are said through the user-interaction service: a
// template that does not open ("chyba při otvírání dokumentu " and its
// path), a year that is no number (the letter is written without the
// report), a map that could not be placed, a letter that cannot be saved.
TLetterResult ButWordClick(const TLetterRequest& request);

}  // namespace dx::letters
