#pragma once
// The map tab's area editors that file what a click makes in the unit's
// models, each picked from the drop-down of "Editace ploch": the harvest
// areas drawn into stand groups (the area editor of the forest map with
// the harvest dialog), parcel parts made of the areas the map's lines
// enclose (the area editor from lines with the parcel dialog) and the stand
// groups of the forest-unit model (the same editor with the unit dialog).
// Each tool and its dialog are made by their registered class names and
// given their settings by property name; a program without one of them
// keeps its action disabled.
#include "gis/maptools/mapactions.h"

#include <utility>
#include <vector>

using TPropertyValues = std::vector<std::pair<QString, QString>>;

class TAreaDialogToolAction : public TRegisteredToolAction {
public:
    TAreaDialogToolAction(const char* toolClass, const char* dialogClass);
    QString ClassName() const override { return QStringLiteral("TAreaDialogToolAction"); }
    // Set on the tool and on its dialog when the tool is made.
    TPropertyValues ToolProperties;
    TPropertyValues DialogProperties;

protected:
    void Configure(TTool* tool) override;

private:
    QString m_dialogClass;
};

// One area editor of the drop-down: its action's name and its caption.
struct TAreaEditorItem {
    const char* name;
    const char* caption;
};
// The drop-down's editors in their order.
const std::vector<TAreaEditorItem>& AreaEditorItems();

// Appends the drop-down's actions (named as AreaEditorItems names them)
// over the layers of the project's "DATA".
void AddAreaEditorActions(TKavraActionList& list);
