#pragma once
// The XML writers: TXMLSaver writes line by line with an indentation of
// its own and can write the tags of a schema model's declarations;
// TXMLSave writes a whole document tree (xmldocument.h) back. Lines end
// with CR LF. Texts and attribute values are escaped ("<", "&", ">" and the
// quotes); the declaration names the encoding the file is written in, and
// a character that encoding lacks is written as a character reference.
// The file is written under a temporary name and takes its own name only
// when it is whole: a failed run leaves what was there before.
#include "gis/exchange/xml/xmldocument.h"

#include <memory>

class TDTDModel;
class TDTDModelElement;
namespace dx::paths {
class TSaveFile;
}

class TXMLSaver : public TXMLTool {
    KAVRA_CLASS(TXMLSaver, TXMLTool)
public:
    TXMLSaver();
    ~TXMLSaver() override;
    static void DescribeClass(TClassBuilder<TXMLSaver>& b);

    // Start, SaveHeader, SaveRootElement, Finish. Raises Exception when the
    // file cannot be written (nothing is written under its name then).
    void DoIt() override;
    void Start() override;
    void Finish() override;
    virtual void SaveHeader();
    virtual void SaveRootElement();

    void WriteLnToXML(const QString& aText);
    void WriteToXML(const QString& aText);
    QString GetLevelSpace() const;
    void IncLevel() { ++Level; }
    void DecLevel() { --Level; }

    void SaveDTDElementSTART(TDTDModelElement* Value);
    void SaveDTDElementEND(TDTDModelElement* Value);
    void SaveActualDTDElementSTART();
    void SaveActualDTDElementEND();

    TDTDModel* DTD();
    void SetDTD(TDTDModel* model);
    QString LevelSpaceString() const { return m_levelSpace; }
    // "#9" a character by its code, any other part as many blanks as it
    // has characters; parts separated by ",".
    void SetLevelSpaceString(const QString& description);

    QString RootElement;
    bool XSD = false;
    int Level = 0;

    // The encoding written and named in the declaration ("Windows-1250"
    // or "UTF-8").
    QString Encoding = QStringLiteral("Windows-1250");
    // Text and attribute values escaped for the file.
    static QString EscapeText(const QString& text);
    static QString EscapeAttribute(const QString& text);

protected:
    QByteArray Encode(const QString& text) const;

private:
    std::unique_ptr<dx::paths::TSaveFile> m_file;
    TDTDModel* m_dtd = nullptr;
    QString m_levelSpace;
    bool m_failed = false;
};

class TXMLSave : public TXMLSaver {
    KAVRA_CLASS(TXMLSave, TXMLSaver)
public:
    void DoIt() override;
    void SaveHeader() override;
    void SaveRootElement() override;
    void SaveXMLELement(TXML_NodeElement* aELement);
};
