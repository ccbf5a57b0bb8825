// Writes model files of the sheet classes as seeds of sheets_fuzz:
// sheets_fuzz_seeds DIR makes DIR afresh and writes every seed in both
// formats (NAME.kvr, NAME.tpf): a sheet with a view and its model script
// and model, a view following another, a text block, a legend table built
// from areas of the exchange blocks, a bitmap symbol set, and one element
// of every class the module registers, as it is made.
#include "core/registration.h"
#include "core/stream/fuzz/seedwriter.h"
#include "core/stream/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/registration.h"
#include "gis/views/legend.h"
#include "gis/views/registration.h"
#include "gis/views/symbolz.h"
#include "gis/views/textblocks.h"
#include "gis/views/views.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QString g_dir;

void Write(const QString& name, TElement* root) { dx::fuzz::WriteSeed(g_dir, name, root); }

TView* View(const QString& name, double x)
{
    auto* view = new TView();
    view->SetName(name);
    view->SetByDoubleRect({x, 0.01, x + 0.1, 0.09});
    view->SetModelCenterX(1000);
    view->SetModelCenterY(2000);
    view->SetScale(5000);
    return view;
}

void Sheet()
{
    TRectEntity sheet;
    sheet.SetName(QStringLiteral("LIST"));
    sheet.SetByDoubleRect({0, 0, 0.21, 0.148});
    TView* main = View(QStringLiteral("HLAVNI"), 0.01);
    main->SetAngle(0.1);
    main->GetModelScript()->AddLayerOrParameter(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    auto* area = new TRectEntity();
    area->SetByDoubleRect({900, 1900, 1100, 2100});
    main->AddToModel(area);
    sheet.AddElement(main);
    TView* detail = View(QStringLiteral("DETAIL"), 0.11);
    detail->ControlViewName = QStringLiteral("HLAVNI");
    detail->ModelDeltaX = 250;
    sheet.AddElement(detail);
    auto* block = new TTextBlock();
    block->SetName(QStringLiteral("blok"));
    block->SetByDoubleRect({0.15, 0.1, 0.2, 0.14});
    block->SetLineTexts({QStringLiteral("Měřítko 1:5000"), QStringLiteral("Porosty")});
    sheet.AddElement(block);
    Write(QStringLiteral("sheet"), &sheet);
}

void Legend()
{
    TOwnerEntity areas;
    for (qint16 barva : {2, 11, 10, 11}) {
        auto* a = new TOrvikAreaElement();
        a->Barva = barva;
        a->Znacka = 1;
        areas.AddElement(a);
    }
    TGeometryElementTable table;
    table.SetByDoubleRect({0.15, 0.01, 0.2, 0.07});
    table.ImageWidth = 0.012;
    table.ImageHeight = 0.008;
    table.Margins = 0.003;
    table.TextHeight = 0.004;
    table.ImageScale = 1000;
    table.Property1 = QStringLiteral("Barva");
    table.SortBy1 = QStringLiteral("Barva");
    table.SetEntity(&areas);
    Write(QStringLiteral("legend"), &table);
}

void Symbols()
{
    TKavra_SymbolZ set;
    set.SetName(QStringLiteral("SymbolZ"));
    for (int code : {1, 2, 2}) {
        auto* s = new TKavra_BMSymbol();
        s->code = code;
        s->FileName = QStringLiteral("znacka%1.png").arg(code);
        s->Width = 50;
        s->Height = 40;
        s->X = 25;
        set.AddElement(s);
    }
    Write(QStringLiteral("symbolz"), &set);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = dx::fuzz::SeedFolder(argc, argv, "sheets_fuzz_seeds");
    if (g_dir.isEmpty()) return argc != 2 ? 2 : 1;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterExchangeClasses();
    RegisterMapModelClasses();
    const QSet<QString> before = dx::fuzz::RegisteredClassNames();
    RegisterViewClasses();
    try {
        Sheet();
        Legend();
        Symbols();
        dx::fuzz::WriteNewClassSeeds(g_dir, before);
    } catch (const Exception& e) {
        std::fprintf(stderr, "sheets_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
