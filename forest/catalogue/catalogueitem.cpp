#include "forest/catalogue/catalogueitem.h"

#include "core/model/registry.h"

KAVRA_IMPLEMENT(TpolozkaSeznamuCelku, "SeznamCelku")

TpolozkaSeznamuCelku::TpolozkaSeznamuCelku() = default;
TpolozkaSeznamuCelku::~TpolozkaSeznamuCelku() = default;

QString TpolozkaSeznamuCelku::AdresarSpolecnychPomDat() const
{
    return AdresarSpolecnychPomDat_SC.trimmed().isEmpty() ? AdresarPomDat_SC : AdresarSpolecnychPomDat_SC;
}

void TpolozkaSeznamuCelku::DescribeClass(TClassBuilder<TpolozkaSeznamuCelku>& b)
{
    using I = TpolozkaSeznamuCelku;
    b.prop("LHC_KOD_Sc", [](I* i) { return i->LHC_KOD_Sc; }, [](I* i, qint32 v) { i->LHC_KOD_Sc = v; });
    b.prop("LHC_KOD_ID_Sc", [](I* i) { return i->LHC_KOD_ID_Sc; }, [](I* i, qint32 v) { i->LHC_KOD_ID_Sc = v; });
    b.prop("adresarObecnychDat_Sc", [](I* i) { return i->adresarObecnychDat_Sc; },
           [](I* i, QString v) { i->adresarObecnychDat_Sc = v; });
    b.prop("AdresarMapy_SC", [](I* i) { return i->AdresarMapy_SC; }, [](I* i, QString v) { i->AdresarMapy_SC = v; });
    b.prop("TypMapyLHP_St_SC", [](I* i) { return i->TypMapyLHP_St_SC; },
           [](I* i, QString v) { i->TypMapyLHP_St_SC = v; });
    b.prop("AdresarPomDat_SC", [](I* i) { return i->AdresarPomDat_SC; },
           [](I* i, QString v) { i->AdresarPomDat_SC = v; });
    b.prop("AdresarSpolecnychPomDat_SC", [](I* i) { return i->AdresarSpolecnychPomDat(); },
           [](I* i, QString v) { i->AdresarSpolecnychPomDat_SC = v; });
}

void RegisterCatalogueItemClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterForestElementClasses();
    RegisterKavraClass<TpolozkaSeznamuCelku>();
}
