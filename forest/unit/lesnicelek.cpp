#include "forest/unit/lesnicelek.h"

#include "core/model/registry.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"

KAVRA_IMPLEMENT(TLesniCelek, "LesniCelek")

tciselnik* TLesniCelek::Ciselnik()
{
    if (auto* facade = dynamic_cast<tciselnik*>(ElementFromHandle(m_ciselnik)))
        return facade;
    auto* facade = new tciselnik();
    AddElement(facade);
    m_ciselnik = ElementHandle(facade);
    return facade;
}

tciselnik_TB* TLesniCelek::Ciselnik_TB()
{
    if (auto* container = dynamic_cast<tciselnik_TB*>(ElementFromHandle(m_ciselnikTB)))
        return container;
    auto* container = new tciselnik_TB();
    SetCislenikP(container);
    AddElement(container);
    m_ciselnikTB = ElementHandle(container);
    return container;
}

void RegisterForestUnitClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterCodeListClasses();
    RegisterKavraClass<TLesniCelek>();
}
