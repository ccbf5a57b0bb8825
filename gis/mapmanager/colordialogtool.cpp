/*
 * Bridges the script property Color to the shared colour chooser: DoIt passes Color as the
 * starting value and overwrites it only when the chooser answers with a value.
 */
#include "gis/mapmanager/colordialogtool.h"

#include "gis/mapmanager/mapmanager.h"

KAVRA_IMPLEMENT(TKavra_ColorDialog, "Kavra_ColorDialog")

void TKavra_ColorDialog::DescribeClass(TClassBuilder<TKavra_ColorDialog>& b)
{
    b.prop(
        "Color", [](TKavra_ColorDialog* t) { return t->Color; },
        [](TKavra_ColorDialog* t, qint32 v) { t->Color = v; });
}

void TKavra_ColorDialog::DoIt()
{
    Result = false;
    const TColorChooser& choose = MapColorChooser();
    if (!choose) return;
    if (const std::optional<qint32> chosen = choose(Color)) {
        Color = *chosen;
        Result = true;
    }
}
