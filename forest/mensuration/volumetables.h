#pragma once
// Tabular volume tables read at start-up from tab-separated text files in
// the folder "ObjULT" under the data root: one table per species (fir and
// pine split by age class), each a grid of values by diameter (rows) and
// height (columns), plus "HT_VV.txt" with one row of values by height per
// table. The tables stay in one program-wide list until FreeULTSpecies.
//
// Values in the files are integers in hundredths. In a diameter row an
// empty cell before the first filled one reads as -1, an empty cell after it
// as -2.
#include <QString>
#include <QStringList>

#include <climits>
#include <memory>
#include <vector>
#include "platform/paths/rootpaths.h"

constexpr double kULTEmptyBeforeFirst = -1;
constexpr double kULTEmptyAfterFirst = -2;

// One diameter row (or a table's row of "HT_VV.txt").
struct TTloustka {
    double d = 0;       // diameter
    int ihmin = -1;     // index of the first filled value; -1 when none
    int ihmax = -1;     // index of the last filled value; -1 when none
    double hmin = 0;    // height of the first filled value
    double hmax = 0;    // height of the last filled value
    double hdif = 0;    // height step at the first filled value; 0 in the last column
    std::vector<double> v;
};

class TDrevinaULT {
public:
    QString drevina;    // table name ("SM", "JD_81")
    int drIndex = 0;    // not set by the loader
    QString fname;      // "HT_" + name + ".txt"
    int tmin = 0;       // ages the table is valid for
    int tmax = INT_MAX;
    double dmin = 0;    // first diameter
    double dmax = 0;    // last diameter
    double ddif = 0;    // diameter step (second minus first row)
    double dr_hmin = 0; // lowest height
    double dr_hmax = 0; // highest height
    double dr_hdif = 0; // height step
    std::vector<TTloustka> Tloustky;
    TTloustka VytV;

    // Fills the table from the lines of its file (header line of heights,
    // then one line per diameter). Lines empty after trimming are skipped;
    // a file without lines leaves the table empty.
    void NaplnTab(const QStringList& lines);
    void ClearTl();
};

using TULTSpeciesList = std::vector<std::unique_ptr<TDrevinaULT>>;

// Builds the whole set; never throws. The answer lists the problems met
// (missing or unreadable files), empty when everything loaded; a missing
// folder is one problem that names it, and no table is loaded. Without
// "ULT_Dreviny.txt" or "HT_VV.txt" no table is loaded; a table whose own
// file is missing is left out.
QStringList LoadULTVolumeTables();
// The folder "ObjULT" under the data root (ExpandRootPath), found whatever
// the case of its name, with a trailing '/'.
QString GetULTFolder();
// Frees the previous tables, reads "ULT_Dreviny.txt" into the species lines
// and creates one table per name of "HT_VV.txt". Throws Exception when a
// file cannot be read.
void CreateULTSpecies();
// Fills every table's VytV from "HT_VV.txt". Throws Exception when the file
// cannot be read.
void LoadULTFormHeights();
// Index of the first table of that exact name; -1 when none.
int FindULTSpeciesIndex(const QString& name);
void FreeULTSpecies();

const TULTSpeciesList& ULTSpecies();
// The lines of "ULT_Dreviny.txt" as read.
const QStringList& ULTSpeciesLines();

// The lines of a text file in code page 1250 (line ends CR LF or LF).
// Throws Exception "Cannot open file ..." when it cannot be read.
QStringList ReadULTTextFile(const QString& path);
