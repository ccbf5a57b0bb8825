#pragma once
// XML documents as elements: a document (TXML_FileElement) whose children
// are its top-level elements, an element (TXML_NodeElement) with its child
// elements in document order, its text and its attributes; the tools that
// read a file into such a tree (TXMLLoader builds nothing itself, TXMLLoad
// the tree) and the two text conversions of the predefined entities.
//
// The tree holds texts and attribute values decoded (an entity or a
// character reference is the character it stands for); the writer
// (xmlwriter.h) escapes them again.
#include "core/tools/tool.h"

#include <QString>

class TStringListElement;

namespace dx::xml {
class TXmlStream;
}

class TXML_NodeElement;

class TXML_FileElement : public TOwnerEntity {
    KAVRA_CLASS(TXML_FileElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TXML_FileElement>& b);
    // A new element of that name appended as a child.
    TXML_NodeElement* NewNode(const QString& aNodeName);
    TXML_NodeElement* NewNode_Text(const QString& aNodeName, const QString& aText);
    // The first child that is an element; none.
    TXML_NodeElement* RootNode();
    // The XML declaration as read ("<?xml version=... ?>"); empty when none.
    QString Header;
};

class TXML_NodeElement : public TOwnerEntity {
    KAVRA_CLASS(TXML_NodeElement, TOwnerEntity)
public:
    ~TXML_NodeElement() override;
    static void DescribeClass(TClassBuilder<TXML_NodeElement>& b);
    TXML_NodeElement* NewNode(const QString& aNodeName);
    TXML_NodeElement* NewNode_Text(const QString& aNodeName, const QString& aText);
    // "name=value": split at the first "=", both sides trimmed, a quoted
    // value unquoted (doubled quotes made single); without "=" an item of
    // that name and an empty value.
    void SetNextAttribute(const QString& text);
    // The attributes; made on first use, freed with the node.
    TStringListElement* Attributes();
    void SetAttributes(TStringListElement* list);
    bool NoAttributes() const { return m_attributes == nullptr || AttributeCount() == 0; }
    void SetNoAttributes(bool v);
    int AttributeCount() const;
    // Sets the attribute of that name or appends it; the names ID, VALUE
    // and NAME (any case) are kept with "@" in front.
    void SetAttribute(const QString& name, const QString& value);
    // The value of the attribute as stored (the "@" names included),
    // letter case ignored; empty when there is none.
    QString Attribute(const QString& name);
    // The item's name as the document wrote it (a leading "@" dropped).
    static QString WrittenName(const QString& storedName);
    static QString StoredName(const QString& writtenName);

    QString Text;

private:
    TStringListElement* m_attributes = nullptr;
};

// The base of the XML readers and writers.
class TXMLTool : public TTool {
    KAVRA_CLASS(TXMLTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TXMLTool>& b);
    // 0 is FileName, every further position Comment.
    QString NumberToPropertyName(int number) override;

    // The five characters " & ' < > as their entities.
    static QString StrToXML(const QString& Value);
    // The five entities, written in any letter case, back to their
    // characters; any other reference stays as it is.
    static QString XMLToStr(const QString& Value);

    virtual void Start() { }
    virtual void Finish() { }

    QString FileName;
    QString Comment;
};

// Reads an XML file (or the text of an Input text element) and hands what
// it finds to the virtual operations; builds nothing itself.
class TXMLLoader : public TXMLTool {
    KAVRA_CLASS(TXMLLoader, TXMLTool)
public:
    static void DescribeClass(TClassBuilder<TXMLLoader>& b);
    // Raises dx::xml::EXmlError when the file cannot be opened or is no
    // well-formed document (what was built up to there stays in Output).
    void DoIt() override;
    // The run over a stream already open (DoIt opens the file or the text).
    void ReadFrom(dx::xml::TXmlStream& in);
    qint64 XMLSize() const { return m_size; }

    virtual void CreateOutput();
    virtual TElement* CreateSubElement(const QString& aName, TElement* aElement);
    virtual void ProcessElement(TElement* aElement) { (void)aElement; }
    virtual void SetElementText(TElement* aElement, const QString& aText)
    {
        (void)aElement;
        (void)aText;
    }
    virtual void SetXMLHeader(const QString& aHeader) { (void)aHeader; }
    virtual void AddParam(TElement* aElement, const QString& aName, const QString& aParam);

private:
    void Progress(dx::xml::TXmlStream& in);
    qint64 m_size = 0;
    qint64 m_lastReported = 0;
    bool m_progress = false;
};

// The reader that builds a TXML_FileElement named by FileName.
class TXMLLoad : public TXMLLoader {
    KAVRA_CLASS(TXMLLoad, TXMLLoader)
public:
    void DoIt() override;
    void CreateOutput() override;
    TElement* CreateSubElement(const QString& aName, TElement* aElement) override;
    void SetElementText(TElement* aElement, const QString& aText) override;
    void SetXMLHeader(const QString& aHeader) override;
    void AddParam(TElement* aElement, const QString& aName, const QString& aParam) override;
};
