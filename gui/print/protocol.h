#pragma once
// The handover protocol of an owner's extract ("Protokol o předání a
// převzetí vlastnického separátu lesní hospodářské osnovy"): one portrait
// page drawn from the owner of the extract (the unit's current owner tree
// `TMajitel`) and its owner record (`Tmajetky`), either plain or with the
// owner's cadastre parcels in place of the personal boxes. The same
// drawing serves the printer and the preview.
//
// Drawing reads the records and changes none of them: the value lists it
// builds below the owner are freed again before it returns.
#include "forest/catalogue/catalogueitem.h"
#include "gui/print/ownerparcels.h"

#include <QColor>
#include <QString>
#include <vector>

class TCanvas;
class TMajitel;
class Tmajetky;
class QWidget;

struct TProtocolOptions {
    TAnoNeRozhodniSeSam vychDo40 = Ano;   // the tending area of young stands (VychDo40_SC)
    TAnoNeRozhodniSeSam ramcSmern = Ano;  // the framework directives (RamcSmern_SC)
    TAnoNeRozhodniSeSam adresa = Ano;     // the address block (AdresaNeniSoucastiJmena_SC)
    QColor colour = Qt::white;            // the background of the page
};

// Whether the protocol prints the owner's address block.
bool ProtocolPrintsAddress(TAnoNeRozhodniSeSam adresa, Tmajetky* record);

// The plain protocol on the canvas, S1 and S2 being the sizes its layout
// units scale against (the printer: page height and page width).
void KresliProtokol(TMajitel* owner, Tmajetky* record, TCanvas& canvas, int S1, int S2,
    const TProtocolOptions& options, const QString& fontName);
// The protocol with the owner's parcel rows (in their list order).
void KresliProtokolParcely(TMajitel* owner, Tmajetky* record, TCanvas& canvas, int S1, int S2,
    const TProtocolOptions& options, const std::vector<TOwnerParcel>& parcels);

// Prints the plain protocol through the program's printer object: an open
// document is ended first; portrait; while the printer has an output file
// name the protocol goes into that name with "Prot" inserted before the
// file name's first dot and the name is restored afterwards; otherwise the
// document is ended when `end`. Errors of the printer object reach the
// caller.
void TiskniProtokol(
    TMajitel* owner, Tmajetky* record, const TProtocolOptions& options, bool end, const QString& fontName);
// Prints the protocol with parcels into the printer's output file name as
// it stands: with `end` an open document is ended first and the protocol's
// document is ended afterwards.
void TiskniProtokolParcely(TMajitel* owner, Tmajetky* record, const TProtocolOptions& options, bool end,
    const std::vector<TOwnerParcel>& parcels);

// The previews: the protocol drawn onto a window's image at the screen's
// size (times 1.1 plain, 1.5 with parcels), shown modally.
void ZobrazProtokol(TMajitel* owner, Tmajetky* record, const TProtocolOptions& options,
    const QString& fontName, QWidget* parent = nullptr);
void ZobrazProtokolParcely(TMajitel* owner, Tmajetky* record, const TProtocolOptions& options,
    const std::vector<TOwnerParcel>& parcels, QWidget* parent = nullptr);

// The name a part of an extract prints into: `word` inserted before the
// first dot of the file's name (its folder left as it is); a name without
// a dot gets the word and a dot appended.
QString ExtractPartFileName(const QString& fileName, const QString& word);
// The document name of a part of an owner's extract, which the print
// dialog offers as the file's name: the owner's code and the word ("Prot",
// "Ploch", "Hosp"), as the bulk print names the part's file.
QString ExtractPartTitle(const Tmajetky* record, const QString& word);
