/*
 * Turns a fixed table of class and renderer names into an interpret script. DoIt walks the rows in
 * order, looks both names up in the class registry and enters a rule for each class it finds, so
 * what is registered at that moment decides what the script holds. The engine's raster switch is
 * shared state: it is read before a raster row and cleared when that row cannot be entered. The
 * finished script leaves through the tool's Output.
 */
#include "gis/render/layers/defaultscript.h"

#include "core/model/registry.h"
#include "gis/engine/options.h"
#include "gis/render/interpret.h"
#include "gis/render/interpretscript.h"

#include <memory>

namespace {
// Classes and renderers are named, not linked: a renderer of a module that
// builds on this one is found by its registered name when the script is
// made.
constexpr TDefaultInterpretRow kRows[] = {
    {{"TRectEntity", nullptr}, nullptr},
    {{"TCross", nullptr}, "TInterpretKrizku"},
    {{"TLines", nullptr}, "TLinesInterpret"},
    {{"TRaster", nullptr}, "TRasterInterpret", true},
    {{"TOrvikTextElement", "TTextCollection"}, "TInterpretOrvTextu"},
    {{"TOrvikPointElement", "TPointCollection"}, "TInterpretOrvBodu"},
    {{"TOrvikAreaElement", "TAreaCollection"}, "TInterpretOrvPloch"},
    {{"TOrvikLineElement", "TPolyLineCollection"}, "TInterpretOrvLinii"},
    {{"TGeometryTextAnnotation", nullptr}, "TGeometryTextAnnotationInterpret"},
    {{"Tgis_Note", nullptr}, "TGis_NoteInterpret"},
    {{"Tgis_Parcela", nullptr}, "Tgis_ParcelaInterpret"},
    {{"Tgis_ParcelaCast", nullptr}, "Tgis_ParcelaCastInterpret"},
    {{"Tgis_SkupinaParcel", nullptr}, "Tgis_SkupinaParcelInterpret"},
    {{"Tgis_LS", nullptr}, "Tgis_LSInterpret"},
    {{"Tgis_Oddeleni", nullptr}, "Tgis_OddeleniInterpret"},
    {{"Tgis_Porost", nullptr}, "Tgis_PorostInterpret"},
    {{"Tgis_PorostniSkupina", nullptr}, "Tgis_PorostniSkupinaInterpret"},
    {{"Tgis_UserAreaElement", nullptr}, "Tgis_UserAreaElementInterpret"},
    {{"TTEZPlocha", nullptr}, "TTezPlochaInterpret"},
    {{"Tgis_LT", nullptr}, "Tgis_LTInterpret"},
    {{"TPolyLineElement", nullptr}, "TPolyLineElementInterpret"},
    {{"TDesktop", nullptr}, "TDesktopInterpret"},
    {{"TSMO_5", nullptr}, "TSMO_Interpret"},
    {{"TGis_KavraTilesLayer", nullptr}, "TGis_KavraTilesLayerInterpret"},
    {{"Tgis_WMSLayer", nullptr}, "Tgis_WMSLayerInterpret"},
};

// A new renderer of the registered class of that name; none when no
// renderer is registered so.
TInterpret* NewInterpret(const QString& name)
{
    TElementClass cls = GetKavraClass(name);
    // The inheritance test is what makes the static_cast below valid, since the registry holds
    // classes of other kinds too. A class registered without a create function also gives none.
    if (!cls || !cls->InheritsFrom(&TInterpret::StaticClass()) || !cls->create) return nullptr;
    return static_cast<TInterpret*>(cls->create());
}
}  // namespace

// The rows have static storage, so the span stays valid as long as the program runs.
std::span<const TDefaultInterpretRow> DefaultInterpretTable() { return kRows; }

KAVRA_IMPLEMENT(TUniversalOrvikScriptCreator, "I_uni")

void TUniversalOrvikScriptCreator::DescribeClass(TClassBuilder<TUniversalOrvikScriptCreator>& b)
{
    using T = TUniversalOrvikScriptCreator;
    b.prop(
        "NoRect", [](T* t) { return t->NoRect; }, [](T* t, bool v) { t->NoRect = v; });
}

void TUniversalOrvikScriptCreator::DoIt()
{
    TTool::DoIt();
    auto script = std::make_unique<TInterpretScript>();
    script->SetNoRect(NoRect);
    for (const TDefaultInterpretRow& row : kRows) {
        if (row.raster && !RasterSupport()) continue;
        std::unique_ptr<TInterpret> interpret;
        // A row without a renderer name, such as that of TRectEntity, is still entered. Elements
        // that fall to it then find a rule that draws nothing.
        if (row.interpret) {
            interpret.reset(NewInterpret(QString::fromLatin1(row.interpret)));
            if (!interpret) {
                // Without its renderer a raster row switches rasters off.
                if (row.raster) SetRasterSupport(false);
                continue;
            }
        }
        // True once at least one class of the row has its rule. A later class that is unregistered
        // or refused does not reset it, so one success out of two keeps the renderer.
        bool entered = false;
        for (const char* name : row.classes) {
            if (!name) continue;
            TElementClass cls = GetKavraClass(QString::fromLatin1(name));
            if (!cls) continue;
            // The class has to be set first: SetActualInterpret then gives the renderer to the
            // class just set. On an error the renderer is not handed over for that class.
            script->SetNewClass(cls);
            if (script->IsError()) continue;
            if (interpret) script->SetActualInterpret(interpret.get());
            entered = entered || !script->IsError();
        }
        // Reached when the raster renderer was made but its class was not entered; the other case
        // is dealt with above.
        if (row.raster && !entered) SetRasterSupport(false);
        // The rules hold the renderer now; one no rule took is freed.
        if (interpret && entered) interpret.release();
    }
    SetOutput(script.release());
}
