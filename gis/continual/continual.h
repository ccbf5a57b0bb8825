#pragma once
// Continual (seamless) loading: in continual mode the map is made of many
// forest management units whose data lie in small part files, and only the
// parts in view are kept in memory. The continual set "CONT" of the object
// model, built by the main tool's continual script, names them:
//
//   "LHC"       one rect entity per unit (named like its registry entry,
//               with the unit's extent), holding "R" with the part lists
//               "G" (generalised), "ODD" (compartments), "KART" (map texts)
//               and, once user data were looked for, "USERDATA"; and "ODD"
//               with one entity per compartment number whose first child is
//               that compartment's part
//   "LOAD"      the lists "ODD", "USER", "KART", "G" of what is loaded now
//   "LOADLOCK"  parts whose file is being read
//   "LOCK"      loaded data that must stay
//   "LID"       one Boolean cancel flag per running pass
//   "ActiveLHC" the registry entry of the unit being loaded
//   "Setup"     a name-value list with an optional "GScale"
//
// A part is a rect entity named by its file relative to the folder
// "CONTINUAL" of the project directory, with the file's extent; it holds the
// file's root once read. A pass frees what left the view (or everything
// but the generalised data in an overview) and reads what entered it;
// every piece read is drawn by itself (message 35 to the map). Each step
// lets pending messages run, so a view change during a pass starts a new
// pass inside it, which cancels the older one through its flag.
#include "gis/geometry/doublecoord.h"

#include <QString>

#include <functional>

class TElement;
class TKavra01LHCInfo;
class TMainTool;

// The view of a pass: the visible model rectangle and the scale
// denominator, as the map link tool's projection has them.
struct TContinualView {
    TDoubleRect rect;
    double scale = 0;
};

class TContinualLoader {
public:
    // Raised around each pass that finds the set and its "LOAD" list: the
    // start before anything is freed, the end only when the pass was not
    // cancelled.
    std::function<void()> OnLoadStart;
    std::function<void()> OnLoadEnd;

    // One loading pass over the view. Each part read, or generalised data
    // attached, is posted as message 35 to the receiver (the map link tool,
    // whose redraws by element should add to the picture); none posts
    // nothing.
    void Pass(TMainTool& tool, const TContinualView& view, TElement* reviewReceiver);

    // The compartment's part of the unit of the registry entry read, when
    // it is there and not read yet (no flag, no lock, nothing drawn).
    static void LoadCompartment(TMainTool& tool, TKavra01LHCInfo* entry, qint32 compartment);

    // Deletes the continual files of the unit and year: "CONTINUAL/" +
    // name + ".kvr" and the files of the folder "CONTINUAL/" + name of the
    // project directory (name: the unit number, with "_" and the year for a
    // year above 0); the registry entry is then no longer continual and the
    // registry is saved. Error: 0 done; 2 no entry of the unit and year; 4
    // no registry. False for those and for an entry that is not continual.
    static bool DeleteLHC_Continual(TMainTool& tool, qint32 lhc, qint32 year, int& error);

    // The overview threshold: "Setup"'s GScale when above 0, else 50000. A
    // view is an overview when the threshold is not above its scale.
    static double GScale();
    static bool IsOverview(double scale) { return GScale() <= scale; }

    // The part file of a part element: the options' project directory with
    // "CONTINUAL/" and the element's name (either separator), made absolute
    // against the engine root; for an empty name the folder "CONTINUAL/"
    // itself.
    static QString PartFileName(TMainTool& tool, const QString& partName);
};
