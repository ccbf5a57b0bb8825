#pragma once
// Area table A of an owner's extract ("A. Přehledné sestavení ploch a
// výměr dle základních jednotek rozdělení lesa"): for one compartment, the
// stand land of each stand by cadastral territory, its non-forest land,
// other land and land outside the land for forest functions, a highlighted
// total row per stand and one for the compartment, drawn on a landscape
// page laid out in centimetres of a 28.6 x 20 cm sheet.
//
// Printing reads the records and makes none: a compartment without stands
// prints a zero total row for the stand "-" without creating it. Every row
// of a stand (cadastre rows included) that would start below the page's
// bottom limit goes to a new page, the compartment's first stand as well,
// so nothing is drawn off the page but the total rows, which may reach
// into the page's last twentieth.
#include <QColor>
#include <QString>

class TCanvas;
class TOddeleni;

// Draws the table of the compartment from the current page on; `pages` is
// increased at every page header (the caller shares it between the
// compartments of an owner). Pages are fed through the canvas.
void TiskPlochoveTabulkyOddeleni(TOddeleni* compartment, int& pages, TCanvas& canvas, int pageWidth,
    int pageHeight, const QColor& highlight, const QString& fontFace);

// The table's title.
QString AreaTableTitle();
