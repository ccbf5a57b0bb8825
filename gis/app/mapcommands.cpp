// The main tool's commands over the stored models that scripts keep: the
// scripts that check, save and edit the project's rasters, VRS and TYP
// settings, cadastres and user layers, the editor sub-tool and the switch
// of continual mode.
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"

namespace {

// A reference to the one static pointer, so the setter below replaces the same slot that the
// getter reads. It is null until something is installed.
TMainToolMaps*& InstalledMaps()
{
    static TMainToolMaps* maps = nullptr;
    return maps;
}

}  // namespace

// Hands back what was installed before and frees nothing, so a caller can put the earlier object
// back later. Null uninstalls.
TMainToolMaps* SetMainToolMaps(TMainToolMaps* maps) { return std::exchange(InstalledMaps(), maps); }

TMainToolMaps* MainToolMaps() { return InstalledMaps(); }

void TMainTool::SaveRasters() { RunEngineScript(QStringLiteral("Rasters_Save.OIL")); }
void TMainTool::CHeckProjectRasters() { RunEngineScript(QStringLiteral("Rasters_Project_Check.OIL")); }
void TMainTool::SaveProjectRasters() { RunEngineScript(QStringLiteral("Rasters_Project_Save.OIL")); }
void TMainTool::SetupProjectRasters() { RunEngineScript(QStringLiteral("Rasters_Project_Dialog.OIL")); }
void TMainTool::SaveKatastrs() { RunEngineScript(QStringLiteral("Katastrs_Save.OIL")); }
void TMainTool::CheckProjectVRS() { RunEngineScript(QStringLiteral("VRS_Project_Check.OIL")); }
void TMainTool::SaveProjectVRS() { RunEngineScript(QStringLiteral("VRS_Project_Save.OIL")); }
void TMainTool::SetupProjectVRS() { RunEngineScript(QStringLiteral("VRS_Project_Dialog.OIL")); }
void TMainTool::CheckProjectTYP() { RunEngineScript(QStringLiteral("TYP_Project_Check.OIL")); }
void TMainTool::SaveProjectTYP() { RunEngineScript(QStringLiteral("TYP_Project_Save.OIL")); }
void TMainTool::SetupProjectTYP() { RunEngineScript(QStringLiteral("TYP_Project_Dialog.OIL")); }
void TMainTool::SaveUserLayers() { RunEngineScript(QStringLiteral("UserLayers_Save.OIL")); }

// Which script runs is read from the options at each call, unlike the fixed names above.
void TMainTool::CreateContinualProjects() { ExecuteScript(Options()->CreateContinualProjectsScript); }

void TMainTool::SaveProjectAsContinual() { ExecuteScript(Options()->SaveContinualScript); }

void TMainTool::CheckProjectSettings()
{
    CHeckProjectRasters();
    CheckProjectVRS();
    CheckProjectTYP();
}

TTool* TMainTool::Editor()
{
    // The editor is remembered by handle, not by pointer, so one freed elsewhere reads as none and
    // is looked up again by name. When no tool has that name, the next call searches again.
    auto* editor = dynamic_cast<TTool*>(ElementFromHandle(m_editor));
    if (!editor) {
        editor = GetToolByName(QStringLiteral("EDITOR"));
        m_editor = ElementHandle(editor);
    }
    return editor;
}

void TMainTool::SetEditor(TTool* editor)
{
    // Read straight from the handle and not through Editor(), which would search by name: only a
    // tool already remembered is exchanged or freed here.
    TTool* field = dynamic_cast<TTool*>(ElementFromHandle(m_editor));
    // The remembered tool given again stays as it is.
    if (field == editor) return;
    if (!editor) {
        if (field) FreeTool(field);
        m_editor = 0;
        return;
    }
    // The handle is taken from field after the exchange, not from the argument, so it names
    // whatever tool the exchange left there.
    ExchangeFieldTool(field, editor);
    m_editor = ElementHandle(field);
}

void TMainTool::SetContinual(bool continual)
{
    // Setting the mode it already has runs no switch, no checks and no event.
    if (continual == m_continual) return;
    // Stored before the switch, so code called from the steps below already reads the new mode.
    m_continual = continual;
    ReadyForZeroActivity();
    if (MainToolMaps()) MainToolMaps()->SwitchContinualData(*this, continual);
    EndZeroActivity();
    // The checks come after the data has been switched and the zero activity has ended; the event
    // is last, so its listener hears of the change when both are done.
    CheckProjectSettings();
    if (OnContinualChangeEvent) OnContinualChangeEvent(continual);
}
