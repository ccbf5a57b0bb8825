#pragma once
// Orvik texts and point symbols turned into plain geometry: the true
// rectangle a text covers, decorated parcel numbers split into their
// parts, texts and symbols drawn through the polyline recording device into
// simple Orvik lines, or each replaced by the outline of what it covers.
#include "core/tools/tool.h"

#include <memory>

class TBGIFont;
class TBGIText;
class TDevice;
class TOrvikSymbols;
class TOrvikTextElement;
class TSymbolSink;

// The base of the text tools: the device the stroke font measures and
// draws with, and the font with the text description it is handed.
class TBGIFTool : public TTool {
    KAVRA_CLASS(TBGIFTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TBGIFTool>& b);
    // Out of line, where the sink's type is known.
    TBGIFTool();
    ~TBGIFTool() override;
    QString NumberToPropertyName(int number) override;
    TDevice* Device() const;
    // Also the device the font draws on.
    void SetDevice(TDevice* device);
    // Made on first read as the tool's child, drawing on Device.
    TBGIFont* BGIF();
    TBGIText* TextInfo();
    // Fills the description from the text and hands it to the font: a
    // Windows text goes as code page 852.
    void FillTextInfo(TOrvikTextElement* text);

    QString Comment;

protected:
    // Lets the font draw on another device for a while (none: Device).
    void DrawOn(TDevice* device);

private:
    quint32 m_device = 0;
    quint32 m_font = 0;
    quint32 m_text = 0;
    std::unique_ptr<TSymbolSink> m_sink;
};

// Recomputes the rectangle of Orvik texts (one text, or the texts of a
// layer) as the stroke font draws them; with InfoByDruh the text kind's
// font, size and spacing (and with ColorByDruh its colour) first.
class TCheckOrvikTextRectangle : public TBGIFTool {
    KAVRA_CLASS(TCheckOrvikTextRectangle, TBGIFTool)
public:
    static void DescribeClass(TClassBuilder<TCheckOrvikTextRectangle>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    void CHeckRectangle(TOrvikTextElement* text);

    bool InfoByDruh = false;
    bool ColorByDruh = false;
};

// Splits decorated texts of the kinds given into a leading dash part, a
// letter part, the number and a trailing dash part.
class TSeparateNoNumberTexts : public TCheckOrvikTextRectangle {
    KAVRA_CLASS(TSeparateNoNumberTexts, TCheckOrvikTextRectangle)
public:
    static void DescribeClass(TClassBuilder<TSeparateNoNumberTexts>& b);
    void DoIt() override;
    QString NumberToPropertyName(int) override { return QString(); }
    // The dash parts; made on first read as the tool's child.
    TEntity* Lins();

    qint32 Style = 0;
    qint32 Style1 = 0;
    qint32 AltStyle = 0;
    qint32 AltStyle1 = 0;
    qint32 NStyle = 0;
    qint32 NAltStyle = 0;
    double LinkDistance = 0;
    qint32 NModify = 0;

private:
    void Separate(TOrvikTextElement* text, TEntity* input);
    quint32 m_lins = 0;
};

// Draws the Orvik texts of the input into simple Orvik lines in Output.
class TOrvikTextToLines : public TCheckOrvikTextRectangle {
    KAVRA_CLASS(TOrvikTextToLines, TCheckOrvikTextRectangle)
public:
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

protected:
    // Error 1 and false without a device or an entity input; Output made
    // when there is none.
    bool Prepare(TEntity*& input, TEntity*& output);
};

// Replaces each Orvik text by the outline of the parallelogram it covers.
class TOrvikTextToShapes : public TOrvikTextToLines {
    KAVRA_CLASS(TOrvikTextToShapes, TOrvikTextToLines)
public:
    static void DescribeClass(TClassBuilder<TOrvikTextToShapes>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    bool CreateGeometryElements = false;
};

// Draws the symbols of the Orvik points of the input into simple Orvik
// lines in Output, with the symbol library of Fonty.txt in the engine's
// service directory.
class TOrvikPointToLines : public TTool {
    KAVRA_CLASS(TOrvikPointToLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TOrvikPointToLines>& b);
    TOrvikPointToLines();
    ~TOrvikPointToLines() override;
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    TDevice* Device() const;
    void SetDevice(TDevice* device);
    TOrvikSymbols* Symbols() const { return m_symbols.get(); }

    QString Comment;

protected:
    bool Prepare(TEntity*& input, TEntity*& output);
    void DrawOn(TDevice* device);

private:
    quint32 m_device = 0;
    std::unique_ptr<TOrvikSymbols> m_symbols;
    std::unique_ptr<TSymbolSink> m_sink;
};

// Replaces each Orvik point by the rectangle its symbol covers.
class TOrvikPointToShapes : public TOrvikPointToLines {
    KAVRA_CLASS(TOrvikPointToShapes, TOrvikPointToLines)
public:
    static void DescribeClass(TClassBuilder<TOrvikPointToShapes>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    bool CreateGeometryElements = false;
};
