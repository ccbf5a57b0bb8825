#pragma once
// Synchronising one user layer between the desktop's user data and a copy
// edited elsewhere: a field device's file (its root a layer tree with the
// layers "A", "L" and "N") or a file shaped like the desktop's user data
// (collections "ARE_", "LIN_K_" and "NOT_" + layer). Elements are paired
// by their identifier; the newer version wins, a deletion record drops an
// element last changed before the deletion, and an element changed after
// it was deleted elsewhere comes back. Afterwards both files hold the same
// content, and the names of the media of the layer's notes are listed in
// the media file.
//
// Both trees are loaded for the occasion and both files are written as a
// pair: each is written under a temporary name first, and only when both
// are complete do they take their places; when anything fails before both
// are in place, both files keep their former content and the operation
// raises Exception with the reason.
#include <QString>

#include <functional>

class TMainTool;
class TElement;
class TEntity;

// What one synchronisation did, element by element.
struct TUserLayerSyncCounts {
    // Taken over from the other side.
    qint32 Added = 0;
    // Desktop elements dropped because the other side deleted them.
    qint32 Deleted = 0;
    // Replaced by a newer version from the other side.
    qint32 Changed = 0;
    // Kept although the desktop side had deleted them.
    qint32 Ressurected = 0;
};

// The result codes of both operations.
enum TUserLayerSyncResult : int {
    usNothing = 0,           // neither file exists
    usFromDesktop = 1,       // only the desktop file: the other file made from it
    usFromDesktopFixed = 4,  // as 1, and the desktop data were repaired and saved
    usFromOther = 10,        // only the other file: the desktop file made from it
    usFromOtherFixed = 40,   // as 10, and the device data were repaired and saved
    usMerged = 11,           // both merged
    usUnchanged = 55,        // both existed and nothing changed
    usBadDesktop = 3,        // the desktop file holds no user data of the expected form
    usBadOther = 30,         // the other file holds no data of the expected form
};

class TUserLayerSync {
public:
    // The device variant. File events are held back from the embedding
    // application while it runs (the main tool's No_FileEvents, given back
    // its value afterwards, whatever the outcome).
    static int Synchronize_with_mobile_user_data_layer(TMainTool& tool, const QString& aLayer,
        const QString& mobileFile, const QString& desktopFile, const QString& mediaFile, qint32& iAdded,
        qint32& iDeleted, qint32& iCHanged, qint32& iRessurected);
    // The variant of a file shaped like the desktop's user data.
    static int Synchronize_with_New_user_data_layer(TMainTool& tool, const QString& aLayer,
        const QString& newFile, const QString& desktopFile, const QString& mediaFile, qint32& iAdded,
        qint32& iDeleted, qint32& iCHanged, qint32& iRessurected);

    // The merge of one kind in memory: `other` and `desktop` are layers
    // (TGeometryElementCollection or TComplicatedGECollection, either may
    // be none) and end with the same elements and deletion records; a
    // missing one is made in its root when given (device: the layer of
    // that name, else a collection of the given name). True when the kind
    // changed. With normalise (the device variant) both layers are
    // normalised first and repaired lines are cleaned again afterwards.
    struct TKind {
        TEntity* otherRoot = nullptr;
        TEntity* other = nullptr;
        QString otherName;  // the layer made in otherRoot when other is none
        bool otherIsDevice = false;
        TEntity* desktopRoot = nullptr;
        TEntity* desktop = nullptr;
        QString desktopName;
    };
    static bool MergeKind(TKind& kind, bool normalise, bool countChildren, TUserLayerSyncCounts& counts);
};

namespace dx::projects::detail {
// Called at each step of writing the two files ("staged" when a file is
// written under its temporary name, "placed" when one took its place), for
// the tests that fail a synchronisation there.
void setUserLayerSyncTestHook(std::function<void(const char* step)> hook);
}  // namespace dx::projects::detail
