#pragma once
// The general renderers: configured by published properties (from a
// script, or a script file the renderer runs on itself), they draw only the
// elements of one class (ProcessClass) and go into those of another
// (InsideClass).
//
// - TGeneralTextInterpret writes a label made from literals and property
//   values of the element, centred on the element's point: at every part
//   of a multi-part area, otherwise at the coordinates its properties give.
// - TGeneralFormatedTextBlockInterpret writes a formatted text block whose
//   variable texts take the element's property values.
// - TVirtualAtributesTextInterpret writes, for the user layers of the
//   current thematic map, the label lines that each layer's label template
//   makes from the properties of its elements in view.
//
// Text heights are lengths on paper in metres: the model height is the
// height times the device projection's Scale (AbsSize) or its VirtualScale;
// the font's character height in pixels is the vertical page length of
// that. Nothing is drawn except on a canvas device, and a failure while
// labelling an element only leaves that element unlabelled.
#include "gis/render/interpret.h"

#include <QFont>

class TCommandLine;
class TColorPalette;
class TDevice;
class TPageProjection;
class TResultTool;

namespace textdoc {
class TFormatedTextBlock;
}

class TGeneralInterpret : public TRectInterpret {
    KAVRA_CLASS(TGeneralInterpret, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TGeneralInterpret>& b);

    // A line interpreter of the renderer's own, made on first use (a child).
    TCommandLine* CommandLine();
    // Runs the script file with a fresh line interpreter whose active
    // element is the renderer; the name is not kept. A script that fails
    // is told as the interpreter tells its errors.
    void SetFileName(const QString& fileName);

    TElementClass InsideClass() const { return m_insideClass; }
    void SetInsideClass(TElementClass cls) { m_insideClass = cls; }
    TElementClass ProcessClass() const { return m_processClass; }
    void SetProcessClass(TElementClass cls) { m_processClass = cls; }
    // Registered class names (any case); another name gives no class.
    QString InsideClassName() const;
    void SetInsideClassName(const QString& name);
    QString ProcessClassName() const;
    void SetProcessClassName(const QString& name);

    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool IsItsClass(TElement* element) override;

    QString SymbolsFile;

private:
    TElementClass m_insideClass = nullptr;
    TElementClass m_processClass = nullptr;
    quint32 m_commandLine = 0;
};

class TGeneralColorInterpret : public TGeneralInterpret {
    KAVRA_CLASS(TGeneralColorInterpret, TGeneralInterpret)
public:
    static void DescribeClass(TClassBuilder<TGeneralColorInterpret>& b);

    TColorPalette* Palette() const;
    // The previous palette is freed; the new one becomes a child.
    void SetPalette(TColorPalette* palette);
    TResultTool* ToolColor() const;
    void SetToolColor(TResultTool* tool);

    // The colour of the element: its property PropColor (an integer text;
    // anything else raises) when that is set, else Color.
    qint32 ColorOf(TElement* element) const;

    qint32 Color = 0;
    bool UseColor = false;
    bool ColorByOrvik = false;
    bool ColorByPalette = false;
    QString PropColor;

private:
    quint32 m_toolColor = 0;
};

class TGeneralXYInterpret : public TGeneralColorInterpret {
    KAVRA_CLASS(TGeneralXYInterpret, TGeneralColorInterpret)
public:
    static void DescribeClass(TClassBuilder<TGeneralXYInterpret>& b);

    TResultTool* ToolX() const;
    void SetToolX(TResultTool* tool);
    TResultTool* ToolY() const;
    void SetToolY(TResultTool* tool);
    TResultTool* ToolHeight() const;
    void SetToolHeight(TResultTool* tool);

    double ValX = 0;
    double ValY = 0;
    QString PropX;
    QString PropY;
    double ValHeight = 0;
    QString PropHeight;

private:
    quint32 m_toolX = 0;
    quint32 m_toolY = 0;
    quint32 m_toolHeight = 0;
};

class TGeneralTextInterpret : public TGeneralXYInterpret {
    KAVRA_CLASS(TGeneralTextInterpret, TGeneralXYInterpret)
public:
    static void DescribeClass(TClassBuilder<TGeneralTextInterpret>& b);

    // The label of the element by the recipe PropText: items cut at commas;
    // a quoted item is a literal ('' inside is one quote), any other names
    // a property read as text; every piece is followed by one blank.
    QString LabelOf(TElement* element) const;
    void Process(TElement* element) override;

    QString PropText;
    QString PropFont;
    QString ValFont;
    bool AbsSize = false;
    bool DontCenter = false;
};

class TGeneralFormatedTextBlockInterpret : public TGeneralXYInterpret {
    KAVRA_CLASS(TGeneralFormatedTextBlockInterpret, TGeneralXYInterpret)
public:
    static void DescribeClass(TClassBuilder<TGeneralFormatedTextBlockInterpret>& b);

    // Made empty on first read (a child).
    textdoc::TFormatedTextBlock* TextBlock();
    // The previous block is freed; the new one becomes a child.
    void SetTextBlock(textdoc::TFormatedTextBlock* block);
    void Process(TElement* element) override;

    bool AbsSize = false;

private:
    quint32 m_block = 0;
};

class TVirtualAtributesTextInterpret : public TVirtualInterpret {
    KAVRA_CLASS(TVirtualAtributesTextInterpret, TVirtualInterpret)
public:
    static void DescribeClass(TClassBuilder<TVirtualAtributesTextInterpret>& b);

    // Draws the labels of the user layers of the actual thematic map in
    // view; the input is not walked. Whatever is missing (the maps, the
    // user layer records, a layer's options) is passed over.
    void DoIt() override;

    qint32 Color = 0;
    bool UseColor = false;
    double ValHeight = 0;
    QString ValFont;
    bool AbsSize = false;

private:
    void DrawLayers(TDevice* device);
};

// The model height of a text height on paper (metres) at the projection:
// times Scale with absSize, else times VirtualScale.
double ModelTextHeight(TPageProjection* projection, double paperHeight, bool absSize);
// A bold font of that name whose characters are the vertical page length
// of the model height high (at least one pixel).
QFont LabelFont(TPageProjection* projection, const QString& name, double modelHeight);
// A number in the form of a number format of the map labels ("0.00",
// "#,##0.0", "0"): as many decimals as the format has digits after its
// point (those written "0" always shown, those written "#" only when not
// zero), thousands grouped when the format has a comma before its point,
// at least as many integer digits as it has zeros before its point; text
// before the first and after the last digit of the format is kept.
QString FormatNumberByPattern(const QString& format, double value);

void RegisterGeneralInterpretClasses();
