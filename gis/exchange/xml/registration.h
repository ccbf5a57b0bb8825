#pragma once
// The script classes of the XML facility: the document tree, its reader and
// writers and the XSD loader.
void RegisterExchangeXmlClasses();
