/*
 * Registers the script classes of the XML exchange once per process; a static flag makes later
 * calls return at once, so callers such as test fixtures may repeat them.
 */
#include "gis/exchange/xml/registration.h"

#include "core/model/registry.h"
#include "gis/exchange/xml/xmldocument.h"
#include "gis/exchange/xml/xmlwriter.h"
#include "gis/exchange/xml/xsdload.h"

void RegisterExchangeXmlClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TXML_FileElement>();
    RegisterKavraClass<TXML_NodeElement>();
    RegisterKavraClass<TXMLLoader>();
    RegisterKavraClass<TXMLLoad>();
    RegisterKavraClass<TXMLSaver>();
    RegisterKavraClass<TXMLSave>();
    RegisterKavraClass<TXSDLoad>();
}
