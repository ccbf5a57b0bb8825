#pragma once
// The XSD schema loader: reads a schema file with the files it includes
// into document trees (its children) and builds a schema model (schema.h)
// from them: element declarations with their children and attributes,
// named complex types, named simple types, unions and restrictions. The
// model's root is the declaration named RootElementName ("DATAISLH" when
// empty). A node's local name is the part of its tag after the prefix, so
// a schema written without a namespace prefix reads the same as one with.
#include "gis/exchange/xml/xmldocument.h"

class TDTDModel;
class TDTDModelElement;
class Txs_Attribute;

class TXSDLoad : public TXMLTool {
    KAVRA_CLASS(TXSDLoad, TXMLTool)
public:
    static void DescribeClass(TClassBuilder<TXSDLoad>& b);
    // 0 FileName, 2 RootElementName, any other Comment.
    QString NumberToPropertyName(int number) override;
    // Raises dx::xml::EXmlError when a schema file cannot be read.
    void DoIt() override;
    TXML_FileElement* LoadXML(const QString& aFileName);
    void ProcessXML(TXML_FileElement* aXL);

    QString xsdPath;
    QString RootElementName;

    // Included files are followed this deep and each file once.
    static constexpr int kMaxIncludeDepth = 32;

private:
    struct TWalk {
        TDTDModelElement* declaration = nullptr;
        Txs_Attribute* attribute = nullptr;
    };
    void Walk(TEntity* node, TWalk state, int depth);
    void Handle(TXML_NodeElement* node, TWalk& state, int depth);
    TDTDModel* m_model = nullptr;
    QStringList m_read;
};
