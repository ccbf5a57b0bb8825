/*
 * Builds a tool bar panel with two labelled edits from whatever script control factory is
 * installed, and hands the finished panel to the caller.
 */
#include "gis/tools/view/testcontrol.h"

#include "gis/controls/scriptcontrols.h"

namespace {

const char* const kUnit = "t_ViewTools";
constexpr int kBarHeight = 22;

}  // namespace

KAVRA_IMPLEMENT(TTestControlTool, kUnit)

void TTestControlTool::DescribeClass(TClassBuilder<TTestControlTool>& b)
{
    // Reads as empty and ignores writes, so setting "123" still gives "".
    b.prop(
        "Text", [](TTestControlTool*) { return QString(); }, [](TTestControlTool*, const QString&) {});
}

TWindowPart* TTestControlTool::CreateControl()
{
    TScriptFormFactory* factory = ScriptFormFactory();
    if (!factory) return nullptr;
    std::unique_ptr<TScriptControl> bar = factory->CreateControl(TControlKind::Panel);
    if (!bar) return nullptr;
    bar->SetPlatformProperty(QStringLiteral("objectName"), QStringLiteral("TB"));
    bar->SetCaption(QString());
    bar->SetPlatformProperty(QStringLiteral("BevelOuter"), QStringLiteral("bvNone"));
    bar->SetWidth(245);
    bar->SetHeight(kBarHeight);
    // Each control centred in the bar's height, owned and shown by the bar.
    auto place
        = [&](TControlKind kind, const char* name, int left, int width, int height, const char* caption) {
              std::unique_ptr<TScriptControl> c = factory->CreateControl(kind);
              // A control the factory cannot make is left out; the others are still placed.
              if (!c) return;
              c->SetPlatformProperty(QStringLiteral("objectName"), QString::fromLatin1(name));
              c->SetLeft(left);
              // Integer division rounds down: height 15 gives top 3, height 13 gives 4 and height
              // 8 gives 7.
              c->SetTop((kBarHeight - height) / 2);
              // Width 0 means that the control keeps the width it was created with, as the labels
              // do.
              if (width > 0) c->SetWidth(width);
              c->SetHeight(height);
              if (caption) c->SetCaption(QString::fromLatin1(caption));
              c->SetOwner(bar.get());
              c->SetParent(bar.get());
              // Let go only after SetOwner, since the bar now owns the control.
              c.release();
          };
    place(TControlKind::Edit, "Ey", 140, 100, 8, nullptr);
    place(TControlKind::Label, "Ly", 120, 0, 13, " Y: ");
    place(TControlKind::Edit, "Ex", 20, 100, 15, nullptr);
    place(TControlKind::Label, "Lx", 0, 0, 13, " X: ");
    return bar.release();
}
