// The map tab's area editors (mapareaeditors.h).
#include "app/mainwindow/mapareaeditors.h"

#include "core/model/registry.h"
#include "core/tools/tool.h"

#include <memory>

TAreaDialogToolAction::TAreaDialogToolAction(const char* toolClass, const char* dialogClass)
    : TRegisteredToolAction(toolClass), m_dialogClass(QString::fromLatin1(dialogClass))
{
    // Without its dialog the editor would file nothing.
    Enabled = Enabled && GetKavraClass(m_dialogClass) != nullptr;
}

void TAreaDialogToolAction::Configure(TTool* tool)
{
    for (const auto& [name, value] : ToolProperties) tool->SetPropertyStringByName(name, value);
    TElement* dialog = GetKavraClass(m_dialogClass) ? CreateRegisteredElement(m_dialogClass) : nullptr;
    if (!dialog) return;
    for (const auto& [name, value] : DialogProperties) dialog->SetPropertyStringByName(name, value);
    tool->SetPropertyStringByName(QStringLiteral("Dialog"), ElementHandleText(dialog));
    // A dialog the tool did not take belongs to nobody.
    if (dialog->NoOwners()) TSuperList::FreeItem(dialog);
}

const std::vector<TAreaEditorItem>& AreaEditorItems()
{
    static const std::vector<TAreaEditorItem> items = {
        {"HarvestAreaAction", "Plochy těžeb"},
        {"ParcelAreaAction", "Části parcel"},
        {"UnitAreaAction", "Porostní skupiny"},
    };
    return items;
}

void AddAreaEditorActions(TKavraActionList& list)
{
    const QString standGroups = QStringLiteral("ObjectModel.DATA.ARE_DET");
    const QString lines = QStringLiteral("ObjectModel.DATA.LAYERS.Linie");
    const std::vector<TAreaEditorItem>& items = AreaEditorItems();
    auto named = [&](TAreaDialogToolAction* a, size_t i) {
        a->Name = QLatin1String(items[i].name);
        a->Caption = QString::fromUtf8(items[i].caption);
        a->Hint = a->Caption;
    };

    // Harvest areas drawn by clicks into the stand groups, from copies of
    // the borders around the click and the user's lines.
    auto harvest = std::make_unique<TAreaDialogToolAction>("TEditorSRFPloch", "TTezPDialog");
    harvest->ToolProperties = {
        {QStringLiteral("CanCreateNewObject"), QStringLiteral("True")},
        {QStringLiteral("FrameLevelName"), standGroups},
        {QStringLiteral("TargetLevelName"), QStringLiteral("ObjectModel.DATA.LAYERS.ARE_TEZ")},
        {QStringLiteral("ConstructLevelName"), QStringLiteral("ObjectModel.DATA.LAYERS.LIN_USR")},
        {QStringLiteral("ConstructLevelCopy"), QStringLiteral("True")},
    };
    harvest->DialogProperties = {{QStringLiteral("SRFOnly"), QStringLiteral("False")}};
    named(harvest.get(), 0);
    list.AddAction(std::move(harvest));

    // Parcel parts: an area the map's lines enclose, or a part filed
    // already, to the parcel dialog.
    auto parcels = std::make_unique<TAreaDialogToolAction>("TPolyLineAreaEditorNoFrame", "TKatastrPDialog");
    parcels->ToolProperties = {
        {QStringLiteral("CanCreateNewObject"), QStringLiteral("True")},
        {QStringLiteral("OldAreasLevel"), QStringLiteral("ObjectModel.DATA.LAYERS.ARE_PAR")},
        {QStringLiteral("LinesLevel"), lines},
    };
    parcels->DialogProperties = {
        {QStringLiteral("PAR"), QStringLiteral("True")},
        {QStringLiteral("NewObjectText"), QStringLiteral("Nová část parcely")},
        {QStringLiteral("OldObjectText"), QStringLiteral("Část parcely")},
    };
    named(parcels.get(), 1);
    list.AddAction(std::move(parcels));

    // Stand groups of the forest-unit model: the one under the click, or an
    // area the lines enclose as a new one, to the unit dialog.
    auto units = std::make_unique<TAreaDialogToolAction>("TPolyLineAreaEditorNoFrame", "TLHCPDialog");
    units->ToolProperties = {
        {QStringLiteral("CanCreateNewObject"), QStringLiteral("True")},
        {QStringLiteral("OldAreasLevel"), standGroups},
        {QStringLiteral("LinesLevel"), lines},
        {QStringLiteral("KillGeometryOnly"), QStringLiteral("True")},
    };
    units->DialogProperties = {
        {QStringLiteral("DET"), QStringLiteral("True")},
        {QStringLiteral("NewObjectText"), QStringLiteral("Nová porostní skupina")},
        {QStringLiteral("OldObjectText"), QStringLiteral("Porostní skupina")},
    };
    named(units.get(), 2);
    list.AddAction(std::move(units));
}
