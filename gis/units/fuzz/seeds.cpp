// Writes model files of the forest-unit, parcel and exchange-block map
// classes as seeds of unitsmodel_fuzz: unitsmodel_fuzz_seeds DIR makes DIR
// afresh and writes every seed in both formats (NAME.kvr, NAME.tpf): a
// forest-unit model with surveyors and planning areas, a parcel model
// with owners, managers and stands on its groups, a layer of block
// objects and their registers, and one element of every class these modules register, as it
// is made.
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/fuzz/seedwriter.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "gis/units/userareas.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <cstdio>
#include <memory>

namespace {

// Set once in main, before the first seed is written.
QString g_dir;

void Write(const QString& name, TElement* root) { dx::fuzz::WriteSeed(g_dir, name, root); }

TAreaElement* Square(double side, double x = 0)
{
    auto* a = new TAreaElement();
    // The ring is closed: the first corner is given again as the fifth point.
    a->SetCoords({{x, 0}, {x, side}, {x + side, side}, {x + side, 0}, {x, 0}});
    a->RecalculateRect();
    return a;
}

// The root of a seed. It owns whatever is added below it, so a builder frees its whole tree by
// letting the root go once the file is written.
std::unique_ptr<TOwnerEntity> Data()
{
    auto data = std::make_unique<TOwnerEntity>();
    data->SetName(QStringLiteral("DATA"));
    return data;
}

void ForestUnits()
{
    auto data = Data();
    auto* m = new Tgis_ForestModel();
    data->AddElement(m);
    auto* people = new Tgis_Taxator_Collection();
    data->AddElement(people);
    auto* t = new Tgis_Taxator();
    t->SetName(QStringLiteral("Adam Zelený"));
    people->AddElement(t);
    // One call makes the whole path down to the stand group and leaves the model's cursors on it,
    // which the ActualLS and ActualOddeleni calls below depend on.
    Tgis_PorostniSkupina* g
        = m->CreateSkupina(411, 2, 12, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("1"));
    g->SetGeometry(Square(100));
    // A second shape on the same group, so that the seed also holds a multi-area.
    g->AddGeometry(Square(10, 200));
    m->CreateSkupina(411, 2, 12, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("2"));
    m->ActualLS()->CreateLUName(QStringLiteral("3"));
    m->ActualOddeleni()->SetTaxator(t);
    auto* user = new Tgis_UserAreaElement();
    user->SetUserID(1);
    user->SetGeometry(Square(5));
    user->SetSkupinaUnit(g);
    auto* tez = new TTEZPlocha();
    tez->Zpusob = 3;
    tez->SetSkupinaUnit(g);
    auto* etaz = new Tgis_Etaz();
    g->AddElement(etaz);
    Write(QStringLiteral("forest"), data.get());
}

void Parcels()
{
    auto data = Data();
    auto* owners = new Tgis_Majitele();
    data->AddElement(owners);
    auto* owner = new Tgis_Majitel();
    owner->Cislo = QStringLiteral("2123");
    owners->AddElement(owner);
    auto* olhs = new TGis_OLHs();
    data->AddElement(olhs);
    auto* olh = new TGis_OLH();
    olh->OLH_ID = QStringLiteral("7");
    olhs->AddElement(olh);
    auto* m = new Tgis_ParcelModel();
    data->AddElement(m);
    m->AutoCreate = true;
    // The area comes first: the model makes groups and parcels only in its current area and
    // returns null without one.
    m->CreateKatastrCislo(705);
    Tgis_SkupinaParcel* g = m->CreateSkupinaParcelCislo(1);
    // The parcel joins group 1 because that is the current group at this moment.
    Tgis_Parcela* p = m->CreateParcelaCislo(12, 3, 705);
    Tgis_ParcelaCast* a = p->CreateParCast();
    a->SetGeometry(Square(20));
    a->SetMajitel(owner);
    a->SetOLH(olh);
    Tgis_ParcelaCast* b = p->CreateParCast();
    // Giving one of two parts to group 2 splits the parcel: it leaves group 1 as a whole, the
    // first part gets a link of its own to group 1 and the second one to group 2. The seed so
    // holds groups with single parts.
    b->SetSkupinaParcel(m->CreateSkupinaParcelCislo(2));
    auto* fm = new Tgis_ForestModel();
    data->AddElement(fm);
    Tgis_PorostniSkupina* psk
        = fm->CreateSkupina(1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"));
    psk->SetSkupinaParcel(g);
    // The new group lands in the stand that CreateSkupina made current, and it is tied to parcel
    // group 2.
    fm->CreateSkupinaName(QStringLiteral("2"))->SetSkupinaParcel(m->CreateSkupinaParcelCislo(2));
    Write(QStringLiteral("parcels"), data.get());
}

void Blocks()
{
    TGeometryElementCollection layer;
    auto* area = new TOrvikAreaElement();
    area->Cislo = 1;
    area->Druh = 110;
    area->SetGeometry(Square(30));
    layer.AddElement(area);
    auto* text = new TOrvikTextElement();
    auto* shape = new TTextElement();
    shape->SetText(QStringLiteral("Hájovna"));
    text->SetGeometry(shape);
    layer.AddElement(text);
    auto* line = new TOrvikLineElement();
    auto* poly = new TPolyLineElement();
    poly->SetCoords({{0, 0}, {3, 4}});
    line->SetGeometry(poly);
    layer.AddElement(line);
    layer.AddElement(new TTEZBod());
    layer.AddElement(new TSRFBod());
    auto* lt = new Tgis_LT();
    lt->FPLT = QStringLiteral("12-a");
    layer.AddElement(lt);
    auto* registers = new TRegister();
    TBlockRegister* block = registers->GetAndCreateBlockRegister(
        QStringLiteral("C:\\B01"), QStringLiteral("TOrvikBlockRegister"));
    // The register refers to objects that the layer holds as well, so the two seeds show the same
    // objects from both sides.
    block->RegisterObject(area);
    line->Cislo = 2;
    block->RegisterObject(line);
    TOwnerEntity root;
    root.AddElement(registers);
    auto* held = new TGeometryElementCollection();
    root.AddElement(held);
    // The area gets a second holder here, inside the saved root, while the line is reached only
    // through the register.
    held->AddElement(area);
    Write(QStringLiteral("blocks"), &layer);
    Write(QStringLiteral("registers"), &root);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = dx::fuzz::SeedFolder(argc, argv, "unitsmodel_fuzz_seeds");
    // 2 tells of a wrong number of arguments, 1 of a folder that could not be made ready.
    if (g_dir.isEmpty()) return argc != 2 ? 2 : 1;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
    // Taken after the core, stream and geometry classes but before the unit classes, so the
    // difference, used by WriteNewClassSeeds at the end, is the classes of these modules.
    // Registering in another order would change which classes get a seed.
    const QSet<QString> before = dx::fuzz::RegisteredClassNames();
    RegisterUnitClasses();
    try {
        ForestUnits();
        Parcels();
        Blocks();
        dx::fuzz::WriteNewClassSeeds(g_dir, before);
    } catch (const Exception& e) {
        std::fprintf(stderr, "unitsmodel_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
