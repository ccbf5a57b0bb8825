#include "forest/unit/lesnicelek.h"

#include "core/model/registry.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codeitems.h"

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

TCiselKavra* TLesniCelek::CiselKavra()
{
    if (auto* kavra = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_ciselKavra)); kavra && IndexOf(kavra) >= 0)
        return kavra;
    auto* kavra = new TCiselKavra();
    kavra->SetName(QStringLiteral("CiselKavra"));
    AddElement(kavra);
    m_ciselKavra = ElementHandle(kavra);
    return kavra;
}

void TLesniCelek::VynulujCiselKavra()
{
    if (auto* kavra = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_ciselKavra)); kavra && IndexOf(kavra) >= 0)
        FreeElement(kavra);
    m_ciselKavra = 0;
}

void RegisterForestUnitClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterCodeListClasses();
    RegisterCodeItemClasses();
    RegisterKavraClass<TLesniCelek>();
}
