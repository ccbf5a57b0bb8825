/*
 * Answers questions about exchange-format map objects through one process-wide pointer, falling
 * back to a static default object while no services are installed.
 */
#include "gis/topology/exchangehooks.h"

#include "core/model/registry.h"

namespace {

TExchangeServices g_default;
TExchangeServices* g_installed = nullptr;

}  // namespace

const TElement* TExchangeServices::ObjectRegister(const TElement*) const { return nullptr; }

bool TExchangeServices::IsExchangeLine(const TElement* element) const
{
    if (!element) return false;
    // Looked up on each call, so a class registered later is recognised from then on.
    const TElementClass cls = GetKavraClass(QStringLiteral("TOrvikLineElement"));
    return cls && element->InheritsFrom(cls);
}

TExchangeServices& ExchangeServices() { return g_installed ? *g_installed : g_default; }

TExchangeServices* SetExchangeServices(TExchangeServices* services)
{
    TExchangeServices* previous = g_installed;
    g_installed = services;
    return previous;
}
