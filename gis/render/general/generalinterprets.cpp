/*
 * Draws text labels for map elements on a canvas device and publishes the settings that steer the
 * drawing as named properties. Two renderers take one element at a time: one writes a single line
 * built from a list of properties, the other a block of styled paragraphs. A third walks the
 * layers of the actual map itself and labels what lies in view. They share the helpers for number
 * parsing, text height and fonts, and they set the device's font before they measure or write. A
 * value that cannot be read raises an exception, which is caught here so that drawing goes on
 * without that label.
 */
#include "gis/render/general/generalinterprets.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/notes/notes.h"
#include "gis/render/devices/device.h"
#include "gis/render/textdocument.h"
#include "gis/render/universal.h"
#include "gis/units/userareas.h"
#include "script/line/commandline.h"

#include <QLocale>

#include <cmath>
#include <memory>

using textdoc::TFormatedText;
using textdoc::TFormatedTextBlock;
using textdoc::TParagraph;
using textdoc::TParagraphStyle;
using textdoc::TVariableText;

namespace {

// Raised for a property value that is no number: the element goes
// unlabelled.
class EBadNumber : public Exception {
public:
    EBadNumber() : Exception(QStringLiteral("Chybné číslo")) { }
};

// Checks the trimmed text before it converts it, so a bad value ends in an exception and never in
// a number that would put a label in a wrong place.
double NumberOf(const QString& text)
{
    if (!IsFloatText(text.trimmed())) throw EBadNumber();
    return TextToFloat(text.trimmed());
}

// The flag decides and not the result, because 0 is a valid value, for instance as a colour.
qint32 IntegerOf(const QString& text)
{
    bool ok = false;
    const int v = ParseWholeInt(text.trimmed(), ok);
    if (!ok) throw EBadNumber();
    return v;
}

// Passes a null device through as a null projection, so callers can hand over the result of a cast
// unchecked and test both afterwards.
TPageProjection* ProjectionOf(TDevice* device) { return device ? device->Projection() : nullptr; }

// Resolves the handle anew at each call. The result is null when the lookup finds nothing or finds
// an element of another type, so callers must test it.
template <class T> T* Referred(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

}  // namespace

// Turns a height on paper into model units: with absSize by the projection's Scale, otherwise by
// its VirtualScale. At a factor of 1000 a height of 2 becomes 2000. Without a projection the
// result is 0.
double ModelTextHeight(TPageProjection* projection, double paperHeight, bool absSize)
{
    if (!projection) return 0;
    return paperHeight * (absSize ? projection->Scale() : projection->VirtualScale());
}

// Qt accepts only pixel sizes above zero, so a text too small for the present scale is still given
// one pixel. The same size is used when there is no projection.
QFont LabelFont(TPageProjection* projection, const QString& name, double modelHeight)
{
    QFont font(name);
    const qint32 pixels = projection ? projection->GetPageLengthVert1(modelHeight) : 1;
    font.setPixelSize(std::max(1, pixels));
    font.setBold(true);
    return font;
}

// Formats a number by a pattern of 0 and # places. With "#,##0.00" the value 1234.5 is first
// written as "1234.50", then split into "1234" and "50", grouped after the 1, and joined again
// with the locale's separators. Text before the first and after the last place is copied
// unchanged.
QString FormatNumberByPattern(const QString& format, double value)
{
    // Only the part before the first semicolon counts. Negative values use it too and get a minus
    // sign below.
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    auto isDigit = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); };
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        // A point may open the number, so ".00" starts at the point and not at the first zero. A
        // point after the last place does not extend the number and stays in the text behind it.
        if (isDigit(c) || (c == QLatin1Char('.') && first < 0)) {
            if (first < 0) first = i;
        }
        if (isDigit(c)) last = i;
    }
    // A pattern without places is returned as plain text, whatever the value. An infinite value or
    // a NaN cannot be laid out in places, so Qt's own text for it is returned without the
    // surrounding text.
    if (last < 0 || !std::isfinite(value)) return last < 0 ? section : QString::number(value);
    const QString body = section.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    // Zeros are places that must be filled and # places are optional. "0.0#" therefore gives at
    // least one decimal and at most two: 1.5 becomes 1.5 and 1.256 becomes 1.26, up to the
    // locale's separator.
    const int intZeros = int(intPart.count(QLatin1Char('0')));
    const bool grouped = intPart.contains(QLatin1Char(','));
    const int fracZeros = int(fracPart.count(QLatin1Char('0')));
    const int fracMax = fracZeros + int(fracPart.count(QLatin1Char('#')));

    // The sign is left out here and decided at the end, since rounding may turn a small negative
    // value into zero.
    QString digits = QString::number(std::fabs(value), 'f', fracMax);
    QString whole = digits, fraction;
    if (const qsizetype dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    while (fraction.size() > fracZeros && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    // Without a required whole place the leading zero goes: 0.5 by "#.##" starts with the decimal
    // separator, and 0 by "#" gives an empty number.
    if (whole == QLatin1String("0") && intZeros == 0) whole.clear();
    while (whole.size() < intZeros) whole.prepend(QLatin1Char('0'));
    // Works from the right end to the left, so that an inserted separator does not shift the
    // positions still to come: 1234567 is cut at 4 and then at 1.
    if (grouped && whole.size() > 3) {
        const QString sep = QLocale().groupSeparator();
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, sep);
    }
    QString number = whole;
    if (!fraction.isEmpty()) number += DecimalSeparator() + fraction;
    // Looks at the rounded digits and not at the value, so -0.001 by "0.00" is shown as zero
    // without a minus. The sign stands directly before the digits, after any text in front of
    // them.
    const bool nonZero = std::any_of(
        number.begin(), number.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    if (value < 0 && nonZero) number.prepend(QLatin1Char('-'));
    return section.left(first) + number + section.mid(last + 1);
}

// ---------------------------------------------------------------- general renderer

namespace {
const char* const kUnitGeneral = "I_gener";
const char* const kUnitText = "I_gtext";
const char* const kUnitVirtual = "i_VirtualAtributes";
}  // namespace

KAVRA_IMPLEMENT(TGeneralInterpret, kUnitGeneral)

void TGeneralInterpret::DescribeClass(TClassBuilder<TGeneralInterpret>& b)
{
    using E = TGeneralInterpret;
    // The file is run when named; the name is not kept.
    b.prop(
         "FileName", [](E*) { return QString(); }, [](E* e, const QString& v) { e->SetFileName(v); })
        .never();
    // The class properties are exchanged as names but held as class pointers, so they go through
    // methods that translate in both directions. A null pointer reads back as an empty name.
    b.prop("InsideClassName", &E::InsideClassName, &E::SetInsideClassName);
    b.prop("ProcessClassName", &E::ProcessClassName, &E::SetProcessClassName);
    b.prop(
        "SymbolsFile", [](E* e) { return e->SymbolsFile; },
        [](E* e, const QString& v) { e->SymbolsFile = v; });
}

// Creates the command line at first use, adds it as a child and keeps only its handle. If the
// handle no longer resolves, the next call makes a new one, so the result is not null.
TCommandLine* TGeneralInterpret::CommandLine()
{
    if (auto* cl = Referred<TCommandLine>(m_commandLine)) return cl;
    auto* cl = new TCommandLine();
    AddElement(cl);
    m_commandLine = ElementHandle(cl);
    return cl;
}

// Runs the file at once through a temporary command line with this object as its active element.
// That command line is separate from the child of CommandLine() and is freed on return, also when
// the run throws.
void TGeneralInterpret::SetFileName(const QString& fileName)
{
    std::unique_ptr<TCommandLine> cl(new TCommandLine());
    cl->SetActiveElement(this);
    cl->SetFileName(fileName);
    cl->DoIt();
}

QString TGeneralInterpret::InsideClassName() const { return m_insideClass ? m_insideClass->name : QString(); }

void TGeneralInterpret::SetInsideClassName(const QString& name) { m_insideClass = GetKavraClass(name); }

QString TGeneralInterpret::ProcessClassName() const
{
    return m_processClass ? m_processClass->name : QString();
}

void TGeneralInterpret::SetProcessClassName(const QString& name) { m_processClass = GetKavraClass(name); }

// With no class set the answer is false for every element; a null element gives false as well.
bool TGeneralInterpret::QGoInside(TElement* element)
{
    return m_insideClass && element && element->InheritsFrom(m_insideClass);
}

bool TGeneralInterpret::QProcessBefore(TElement* element)
{
    return m_processClass && element && element->InheritsFrom(m_processClass);
}

// The class set as ProcessClassName decides this too, so changing it changes both answers.
bool TGeneralInterpret::IsItsClass(TElement* element) { return QProcessBefore(element); }

// ---------------------------------------------------------------- colours

KAVRA_IMPLEMENT(TGeneralColorInterpret, kUnitGeneral)

void TGeneralColorInterpret::DescribeClass(TClassBuilder<TGeneralColorInterpret>& b)
{
    using E = TGeneralColorInterpret;
    b.prop(
        "Color", [](E* e) { return e->Color; }, [](E* e, qint32 v) { e->Color = v; });
    b.prop(
        "UseColor", [](E* e) { return e->UseColor; }, [](E* e, bool v) { e->UseColor = v; });
    b.prop(
        "ColorByOrvik", [](E* e) { return e->ColorByOrvik; }, [](E* e, bool v) { e->ColorByOrvik = v; });
    b.prop(
        "PropColor", [](E* e) { return e->PropColor; }, [](E* e, const QString& v) { e->PropColor = v; });
    b.prop("ToolColor", &E::ToolColor, &E::SetToolColor).never();
    // The palette is a child and travels with the children.
    b.prop("Palette", &E::Palette, &E::SetPalette).never();
    b.prop(
        "ColorByPalette", [](E* e) { return e->ColorByPalette; },
        [](E* e, bool v) { e->ColorByPalette = v; });
}

// No pointer to the palette is kept; it is looked for among the children each time. The setter
// must therefore add it as a child for it to be found.
TColorPalette* TGeneralColorInterpret::Palette() const { return FindChild<TColorPalette>(); }

void TGeneralColorInterpret::SetPalette(TColorPalette* palette)
{
    TColorPalette* old = Palette();
    // Setting the present palette again must end here, because the next step would free the very
    // object being set.
    if (old == palette) return;
    if (old) FreeElement(old);
    if (palette) AddElement(palette);
}

// The tool is held by handle only. Unlike the palette it is not added as a child, and setting
// another tool does not free the former one.
TResultTool* TGeneralColorInterpret::ToolColor() const { return Referred<TResultTool>(m_toolColor); }

void TGeneralColorInterpret::SetToolColor(TResultTool* tool) { m_toolColor = ElementHandle(tool); }

// A named property takes precedence over the fixed Color. Its text must be a whole number,
// otherwise EBadNumber leaves this method and the caller has to catch it. The element must not be
// null when PropColor is set.
qint32 TGeneralColorInterpret::ColorOf(TElement* element) const
{
    if (PropColor.isEmpty()) return Color;
    return IntegerOf(element->GetPropertyStringByName(PropColor));
}

// ---------------------------------------------------------------- positions

KAVRA_IMPLEMENT(TGeneralXYInterpret, kUnitGeneral)

void TGeneralXYInterpret::DescribeClass(TClassBuilder<TGeneralXYInterpret>& b)
{
    using E = TGeneralXYInterpret;
    b.prop(
        "ValX", [](E* e) { return e->ValX; }, [](E* e, double v) { e->ValX = v; });
    b.prop(
        "ValY", [](E* e) { return e->ValY; }, [](E* e, double v) { e->ValY = v; });
    b.prop(
        "PropX", [](E* e) { return e->PropX; }, [](E* e, const QString& v) { e->PropX = v; });
    b.prop(
        "PropY", [](E* e) { return e->PropY; }, [](E* e, const QString& v) { e->PropY = v; });
    b.prop("ToolX", &E::ToolX, &E::SetToolX).never();
    b.prop("ToolY", &E::ToolY, &E::SetToolY).never();
    b.prop(
        "ValHeight", [](E* e) { return e->ValHeight; }, [](E* e, double v) { e->ValHeight = v; });
    b.prop(
        "PropHeight", [](E* e) { return e->PropHeight; }, [](E* e, const QString& v) { e->PropHeight = v; });
    b.prop("ToolHeight", &E::ToolHeight, &E::SetToolHeight).never();
}

// The three tools follow one scheme: the setter stores a handle without taking the tool as a
// child, and the getter returns null when the handle leads to no TResultTool.
TResultTool* TGeneralXYInterpret::ToolX() const { return Referred<TResultTool>(m_toolX); }
void TGeneralXYInterpret::SetToolX(TResultTool* tool) { m_toolX = ElementHandle(tool); }
TResultTool* TGeneralXYInterpret::ToolY() const { return Referred<TResultTool>(m_toolY); }
void TGeneralXYInterpret::SetToolY(TResultTool* tool) { m_toolY = ElementHandle(tool); }
TResultTool* TGeneralXYInterpret::ToolHeight() const { return Referred<TResultTool>(m_toolHeight); }
void TGeneralXYInterpret::SetToolHeight(TResultTool* tool) { m_toolHeight = ElementHandle(tool); }

// ---------------------------------------------------------------- labels

KAVRA_IMPLEMENT(TGeneralTextInterpret, kUnitText)

void TGeneralTextInterpret::DescribeClass(TClassBuilder<TGeneralTextInterpret>& b)
{
    using E = TGeneralTextInterpret;
    b.prop(
        "PropText", [](E* e) { return e->PropText; }, [](E* e, const QString& v) { e->PropText = v; });
    b.prop(
        "PropFont", [](E* e) { return e->PropFont; }, [](E* e, const QString& v) { e->PropFont = v; });
    b.prop(
        "ValFont", [](E* e) { return e->ValFont; }, [](E* e, const QString& v) { e->ValFont = v; });
    b.prop(
        "AbsSize", [](E* e) { return e->AbsSize; }, [](E* e, bool v) { e->AbsSize = v; });
    b.prop(
        "DontCenter", [](E* e) { return e->DontCenter; }, [](E* e, bool v) { e->DontCenter = v; });
}

// Builds the label from the comma-separated items of PropText: an item opening with an apostrophe
// is literal text, any other is the name of a property. With "Name,'m'" and a Name of "Oak" the
// result is "Oak m " with the space at its end. An empty PropText gives an empty label.
QString TGeneralTextInterpret::LabelOf(TElement* element) const
{
    QString label;
    QString rest = PropText;
    while (!rest.isEmpty()) {
        QString item, tail;
        // The commas are split before the apostrophes are looked at, so a literal cannot contain a
        // comma. When no comma is left, the rest is the last item and the empty tail ends the
        // loop.
        if (!SplitAtChar(rest, QLatin1Char(','), item, tail)) {
            item = rest.trimmed();
            tail.clear();
        }
        rest = tail;
        if (item.startsWith(QLatin1Char('\''))) {
            // Takes off the outer apostrophes first and then halves the doubled ones inside, so
            // 'it''s' becomes it's.
            QString literal = item.mid(1);
            if (literal.endsWith(QLatin1Char('\''))) literal.chop(1);
            label += literal.replace(QLatin1String("''"), QLatin1String("'"));
        } else {
            label += element->GetPropertyStringByName(item);
        }
        // The space follows the last item as well and is part of the text that is measured for
        // centring.
        label += QLatin1Char(' ');
    }
    return label;
}

// Writes one label for the element, or the same label at each part of a multi-area geometry.
// Values are read from the element's properties where a property is named. A missing device,
// projection or element ends it quietly.
void TGeneralTextInterpret::Process(TElement* element)
{
    auto* device = dynamic_cast<TCanvasDevice*>(Device());
    TPageProjection* projection = ProjectionOf(device);
    if (!device || !projection || !element) return;
    try {
        const double height
            = PropHeight.isEmpty() ? ValHeight : NumberOf(element->GetPropertyStringByName(PropHeight));
        // A height of zero or less means no label. Without this test the font would still get its
        // minimum of one pixel and be drawn.
        if (height <= 0) return;
        const QString fontName = PropFont.isEmpty() ? ValFont : element->GetPropertyStringByName(PropFont);
        const qint32 color = ColorOf(element);
        // The font must be on the device before the label is measured further down, since the
        // centring offsets depend on it.
        device->SetFont(LabelFont(projection, fontName, ModelTextHeight(projection, height, AbsSize)));
        device->SetTextColor(color);
        device->SetTextOrientation(0);
        const QString label = LabelOf(element);

        std::vector<TDoubleCoord> points;
        auto* geometryElement = ElementAs<TGeometryElement>(element);
        // A multi-area geometry supplies its own positions, so PropX and PropY are not read for
        // it. Parts that are no TRectEntity are passed over; if none is left, nothing is written.
        auto* multi
            = geometryElement ? ElementAs<TMultiAreaElement>(geometryElement->GetGeometry()) : nullptr;
        if (multi) {
            for (int i = 0; i < multi->Count(); ++i)
                if (auto* part = ElementAs<TRectEntity>(multi->Get(i)))
                    points.push_back({part->X(), part->Y()});
        } else {
            // Here both properties must hold numbers; otherwise the exception leaves the element
            // without a label.
            points.push_back({NumberOf(element->GetPropertyStringByName(PropX)),
                NumberOf(element->GetPropertyStringByName(PropY))});
        }
        // Moves the start by half the text to the left and half up, as model Y grows upwards. A
        // label 40 wide and 10 high at (100, 50) starts at (80, 55).
        const double dx = DontCenter ? 0 : device->TextModelWidth(label) / 2;
        const double dy = DontCenter ? 0 : device->TextModelHeight(label) / 2;
        for (const TDoubleCoord& p : points) device->TextOut(p.X - dx, p.Y + dy, label);
    } catch (const std::exception&) {
        // The element goes unlabelled.
    }
}

// ---------------------------------------------------------------- text blocks

KAVRA_IMPLEMENT(TGeneralFormatedTextBlockInterpret, kUnitText)

void TGeneralFormatedTextBlockInterpret::DescribeClass(TClassBuilder<TGeneralFormatedTextBlockInterpret>& b)
{
    using E = TGeneralFormatedTextBlockInterpret;
    // The block is a child and travels with the children.
    b.prop(
         "TextBlock", [](E* e) { return e->TextBlock(); },
         [](E* e, TFormatedTextBlock* v) { e->SetTextBlock(v); })
        .never();
    b.prop(
        "AbsSize", [](E* e) { return e->AbsSize; }, [](E* e, bool v) { e->AbsSize = v; });
}

// Looks first by handle, then among the children, which also finds a block that arrived with them
// before any handle was set. Only when both fail is a new block made and added, so the result is
// not null.
TFormatedTextBlock* TGeneralFormatedTextBlockInterpret::TextBlock()
{
    if (auto* block = Referred<TFormatedTextBlock>(m_block)) return block;
    if (auto* block = FindChild<TFormatedTextBlock>()) {
        m_block = ElementHandle(block);
        return block;
    }
    auto* block = new TFormatedTextBlock();
    AddElement(block);
    m_block = ElementHandle(block);
    return block;
}

void TGeneralFormatedTextBlockInterpret::SetTextBlock(TFormatedTextBlock* block)
{
    TFormatedTextBlock* old = Referred<TFormatedTextBlock>(m_block);
    // The handle may not be set yet although a block is already among the children. That block has
    // to be found too, or it would remain beside the new one.
    if (!old) old = FindChild<TFormatedTextBlock>();
    if (old == block) return;
    if (old) FreeElement(old);
    if (block) AddElement(block);
    m_block = ElementHandle(block);
}

// Writes the whole block for one element, a line per paragraph. A TextHeight of zero in the style
// selects pixel mode, with sizes and steps in page pixels; otherwise position and steps are in
// model units and heights scale with the projection.
void TGeneralFormatedTextBlockInterpret::Process(TElement* element)
{
    auto* device = dynamic_cast<TCanvasDevice*>(Device());
    TPageProjection* projection = ProjectionOf(device);
    if (!device || !projection || !element) return;
    try {
        TFormatedTextBlock* block = TextBlock();
        TParagraphStyle* style = block->ParagraphStyle();
        if (!style) return;
        const bool pixels = style->TextHeight == 0;
        // With neither a height nor a pixel size there is nothing to set the font by.
        if (pixels && style->TextSize == 0) return;

        // The start in page pixels (pixel mode) or model units.
        double x = 0, y = 0;
        // Both names are needed. If only one is given, it is ignored and the position comes from
        // ValX and ValY.
        const bool byProperties = !PropX.isEmpty() && !PropY.isEmpty();
        if (byProperties) {
            x = NumberOf(element->GetPropertyStringByName(PropX));
            y = NumberOf(element->GetPropertyStringByName(PropY));
            // The properties hold model coordinates and must be converted for pixel mode, whereas
            // ValX and ValY are taken as pixels there and only rounded.
            if (pixels) {
                x = projection->GetPageX(x);
                y = projection->GetPageY(y);
            }
        } else if (pixels) {
            x = std::nearbyint(ValX);
            y = std::nearbyint(ValY);
        } else if (ValX == 0 && ValY == 0) {
            // In model mode a pair of zeros stands for "no position given" and puts the block at
            // the top left corner of the page. In pixel mode zeros are an ordinary position.
            const T_Page* page = device->Page();
            const TRect r = page ? page->Rect() : TRect();
            x = projection->GetModelX(r.Left);
            y = projection->GetModelY(r.Top);
        } else {
            x = ValX;
            y = ValY;
        }

        QFont font(style->FontName);
        double step = 0;
        if (pixels) {
            font.setPixelSize(std::max(1, int(style->TextSize)));
            step = style->LineSize;
        } else {
            const double modelHeight = ModelTextHeight(projection, style->TextHeight, AbsSize);
            font.setPixelSize(std::max(1, projection->GetPageLengthVert1(modelHeight)));
            step = ModelTextHeight(projection, style->LineHeight, AbsSize);
        }
        font.setBold(style->FontStyle & textdoc::fsBold);
        font.setItalic(style->FontStyle & textdoc::fsItalic);
        font.setUnderline(style->FontStyle & textdoc::fsUnderline);
        font.setStrikeOut(style->FontStyle & textdoc::fsStrikeOut);
        device->SetFont(font);
        device->SetTextColor(style->TextColor);
        device->SetTextOrientation(0);

        // Writes a piece at the current X and moves X past it.
        double cx = 0;
        // Works on cx and y of the enclosing method, so pieces written one after another join into
        // one line. The width is measured with the font set above, in the units of the mode in
        // use.
        auto write = [&](const QString& text) {
            if (text.isEmpty()) return;
            if (pixels) {
                device->TextOutDevice(qint32(cx), qint32(y), text);
                cx += device->TextWidth(text);
            } else {
                device->TextOut(cx, y, text);
                cx += device->TextModelWidth(text);
            }
        };
        // X returns to the start for each paragraph, whose own text comes before its pieces. A
        // child that is no paragraph takes up no line.
        for (int i = 0; i < block->Count(); ++i) {
            auto* paragraph = ElementAs<TParagraph>(block->Get(i));
            if (!paragraph) continue;
            cx = x;
            write(paragraph->Text);
            for (int j = 0; j < paragraph->Count(); ++j) {
                auto* text = ElementAs<TFormatedText>(paragraph->Get(j));
                if (!text) continue;
                // The name of a variable piece is the name of the property to show. The value is
                // written into the block itself, so the block holds the text of the last element
                // until the next one replaces it.
                if (ElementAs<TVariableText>(text))
                    text->Text = element->GetPropertyStringByName(text->Name());
                write(text->Text);
            }
            // Page Y grows downwards and model Y upwards. With a step of 12 the line after 100 is
            // at 112 in pixel mode and at 88 in model mode.
            y = pixels ? y + step : y - step;
        }
    } catch (const std::exception&) {
        // The element goes unlabelled.
    }
}

// ---------------------------------------------------------------- virtual attributes

KAVRA_IMPLEMENT(TVirtualAtributesTextInterpret, kUnitVirtual)

void TVirtualAtributesTextInterpret::DescribeClass(TClassBuilder<TVirtualAtributesTextInterpret>& b)
{
    using E = TVirtualAtributesTextInterpret;
    b.prop(
        "Color", [](E* e) { return e->Color; }, [](E* e, qint32 v) { e->Color = v; });
    b.prop(
        "UseColor", [](E* e) { return e->UseColor; }, [](E* e, bool v) { e->UseColor = v; });
    b.prop(
        "ValHeight", [](E* e) { return e->ValHeight; }, [](E* e, double v) { e->ValHeight = v; });
    b.prop(
        "ValFont", [](E* e) { return e->ValFont; }, [](E* e, const QString& v) { e->ValFont = v; });
    b.prop(
        "AbsSize", [](E* e) { return e->AbsSize; }, [](E* e, bool v) { e->AbsSize = v; });
}

// The busy bit keeps a nested call from starting the drawing again. It is cleared after the
// handler, so a failed drawing does not block the next one.
void TVirtualAtributesTextInterpret::DoIt()
{
    auto* device = dynamic_cast<TCanvasDevice*>(Device());
    if (!device || Busy()) return;
    SetStatusBit(stBusy, true);
    try {
        DrawLayers(device);
    } catch (const std::exception&) {
        // What was drawn stays; the rest goes unlabelled.
    }
    SetStatusBit(stBusy, false);
}

namespace {

enum class TUserLayerKind { Line, Area, Note };

struct TPropDefinition {
    QString name;
    QString format;  // empty: the value as text
};

// Reads a list such as "NAME,AREA|0.0" into name and pattern pairs, here NAME without a pattern
// and AREA with "0.0". Commas part the items first, so a pattern given this way cannot contain
// one. Empty items are dropped.
std::vector<TPropDefinition> PropDefinitions(const QString& mapProps)
{
    std::vector<TPropDefinition> defs;
    for (const QString& item : mapProps.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty()) continue;
        QString name, format;
        if (SplitAtChar(trimmed, QLatin1Char('|'), name, format))
            defs.push_back({name, format});
        else
            defs.push_back({trimmed, QString()});
    }
    return defs;
}

// Every occurrence of what, in any case, replaced.
QString ReplaceNoCase(const QString& text, const QString& what, const QString& by)
{
    QString out = text;
    return out.replace(what, by, Qt::CaseInsensitive);
}

// Tries the two known kinds of element first and then a published object named "Properties". The
// result is null when none of them has one, which LabelLines shows as dashes.
TProperties* PropertiesOf(TElement* element)
{
    if (auto* e = ElementAs<TPropertyGeometryElement>(element)) return e->Properties();
    if (auto* note = ElementAs<Tgis_Note>(element)) return note->Properties();
    return dynamic_cast<TProperties*>(GetPublishedObjectProp(element, QStringLiteral("Properties")));
}

QStringList LabelLines(TElement* element, const QString& mapText, const std::vector<TPropDefinition>& defs,
    const QString& noteText, bool isNote)
{
    // This case and the next return a visible text in place of the label, so that the map shows
    // what is missing.
    if (defs.empty()) return {QStringLiteral("Props definition missing!")};
    TProperties* props = PropertiesOf(element);
    if (!props) return {QStringLiteral("- - -")};
    QString text = mapText;
    for (const TPropDefinition& def : defs) {
        QString value;
        // A property the element does not have shows as a question mark and an empty one as a
        // dash. The empty case is tested before the pattern is applied, so it is not formatted as
        // a number.
        if (!props->HasPropertyByName(def.name)) {
            value = QStringLiteral("?");
        } else {
            value = props->GetPropertyStringByName(def.name);
            if (value.isEmpty())
                value = QStringLiteral("-");
            else if (!def.format.isEmpty())
                value = FormatNumberByPattern(def.format, props->GetPropertyFloatByName(def.name));
        }
        // Replacement follows the order of the definitions and also hits the start of a longer
        // name. If A stands before AB, "$AB" turns into the value of A followed by B, so the
        // longer name has to be listed first.
        text = ReplaceNoCase(text, QLatin1Char('$') + def.name, value);
    }
    // The note's text is added after the replacement, so a dollar sign in it stays as it is, but
    // before the split, so backslashes in it do start new lines.
    if (isNote) text.prepend(noteText + QLatin1Char('\\'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\\'))) lines << line.trimmed();
    return lines;
}

// The hot-spot Y of a bitmap symbol of the set "SymbolZ"; 0 without one.
qint32 SymbolHotSpotY(TElement* symbols, qint32 code)
{
    if (!symbols) return 0;
    // The search code must be set before "ActualSymbol" is read, since the symbol is looked up in
    // two steps. This changes the state of the shared symbol set.
    SetPublishedPropText(symbols, QStringLiteral("FindCode"), QString::number(code));
    TElement* symbol = GetPublishedObjectProp(symbols, QStringLiteral("ActualSymbol"));
    return symbol ? symbol->GetPropertyIntByName(QStringLiteral("Y")) : 0;
}

}  // namespace

// Goes from the layers of the actual map to the user layer records with the same name, and labels
// the elements in view by the text and properties set there. Maps and user layers are required;
// the symbol set may be missing, and then notes are placed without a hot spot.
void TVirtualAtributesTextInterpret::DrawLayers(TDevice* device)
{
    TPageProjection* projection = ProjectionOf(device);
    TWorld* world = World();
    if (!projection || !world || ValHeight <= 0) return;
    TEntity* model = world->ObjectModel();
    auto* maps = dynamic_cast<TThematicMaps*>(model->FindElementName(QStringLiteral("MAPS")));
    TEntity* userLayers = dynamic_cast<TEntity*>(model->FindElementName(QStringLiteral("USERLAYERS")));
    TElement* symbols = model->FindElementName(QStringLiteral("SymbolZ"));
    TThematicMap* map = maps ? maps->ActualMap() : nullptr;
    if (!map || !userLayers) return;

    const TDoubleRect view = projection->ModelView();
    // One font and colour serve all layers, so they are set once, before any line is measured.
    device->SetFont(LabelFont(projection, ValFont, ModelTextHeight(projection, ValHeight, AbsSize)));
    device->SetTextColor(Color);
    device->SetTextOrientation(0);

    for (int i = 0; i < map->Count(); ++i) {
        auto* layer = dynamic_cast<TEntity*>(map->Get(i));
        if (!layer) continue;
        if (auto* il = ElementAs<TInterpretLayer>(layer); il && il->SwitchedOff()) continue;
        QString name = layer->Name();
        TUserLayerKind kind;
        QString prefix, optionsName;
        // The prefix of the layer name decides the kind of element and the options record to use.
        // "LIN_K_ROADS" leads to the record ROADS and in it to LIN. Case does not matter, and
        // layers with other names are skipped.
        if (name.startsWith(QLatin1String("LIN_K_"), Qt::CaseInsensitive)) {
            kind = TUserLayerKind::Line;
            prefix = QStringLiteral("LIN_K_");
            optionsName = QStringLiteral("LIN");
        } else if (name.startsWith(QLatin1String("ARE_"), Qt::CaseInsensitive)) {
            kind = TUserLayerKind::Area;
            prefix = QStringLiteral("ARE_");
            optionsName = QStringLiteral("ARE");
        } else if (name.startsWith(QLatin1String("NOT_"), Qt::CaseInsensitive)) {
            kind = TUserLayerKind::Note;
            prefix = QStringLiteral("NOT_");
            optionsName = QStringLiteral("NOTE");
        } else {
            continue;
        }
        name.remove(prefix, Qt::CaseInsensitive);
        auto* record = dynamic_cast<TKavra01UserLayerInfo*>(userLayers->FindElementName(name));
        if (!record || record->NoElements()) continue;
        auto* options = dynamic_cast<TKavra01LayerOptionsInfo*>(record->FindElementName(optionsName));
        if (!options) continue;
        // The elements to label are not in the layer itself but in its first child, which has to
        // be an entity.
        auto* data = layer->Count() > 0 ? dynamic_cast<TEntity*>(layer->Get(0)) : nullptr;
        if (!data || data->NoElements()) continue;
        const std::vector<TPropDefinition> defs = PropDefinitions(options->MapProps);
        if (options->MapText.isEmpty()) continue;

        for (int j = 0; j < data->Count(); ++j) {
            TElement* child = data->Get(j);
            TRectEntity* item = nullptr;
            // The cast accepts only the type that belongs to the kind of layer. Any other child
            // leaves item null and is skipped below, together with elements outside the view.
            switch (kind) {
            case TUserLayerKind::Area:
                item = ElementAs<Tgis_UserAreaElement>(child);
                break;
            case TUserLayerKind::Line:
                item = ElementAs<TOrvikLineElement>(child);
                break;
            case TUserLayerKind::Note:
                item = ElementAs<Tgis_Note>(child);
                break;
            }
            if (!item || !item->IsOverRegion(view.MinX, view.MinY, view.MaxX, view.MaxY)) continue;
            // Catching inside the loop limits a failure to one element; the handler in DoIt would
            // end the drawing of all the rest.
            try {
                const TPoint anchor = projection->GetPagePoint(item->X(), item->Y());
                qint32 ax = anchor.X, ay = anchor.Y;
                QString noteText;
                if (kind == TUserLayerKind::Note) {
                    // The static cast holds because item was obtained for this kind by a cast to
                    // Tgis_Note.
                    auto* note = static_cast<Tgis_Note*>(item);
                    noteText = note->Text;
                    // Starts the text of a note below its symbol, five pixels past the hot spot:
                    // with an anchor at 200 and a hot spot of 8 it begins at 213. A note whose own
                    // symbol is 0 uses the symbol of the layer options.
                    ay += SymbolHotSpotY(symbols, note->Symbol != 0 ? note->Symbol : options->IcoCode) + 5;
                }
                const QStringList lines
                    = LabelLines(item, options->MapText, defs, noteText, kind == TUserLayerKind::Note);
                // Lines and areas have their text centred on the anchor. Three lines of 10 pixels
                // at 100 start at 85, 95 and 105. Notes keep the start below their symbol.
                if (kind != TUserLayerKind::Note) {
                    qint32 total = 0;
                    for (const QString& line : lines) total += device->TextHeight(line);
                    ay -= total / 2;
                }
                for (const QString& line : lines) {
                    // Each line is centred by its own width, so lines of different length share
                    // one middle axis.
                    device->TextOutDevice(ax - device->TextWidth(line) / 2, ay, line);
                    ay += device->TextHeight(line);
                }
            } catch (const std::exception&) {
                // This element goes unlabelled.
            }
        }
    }
}

void RegisterGeneralInterpretClasses()
{
    // Makes repeated calls harmless: only the first one registers. A class added to this file
    // needs its own line below.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TGeneralInterpret>();
    RegisterKavraClass<TGeneralColorInterpret>();
    RegisterKavraClass<TGeneralXYInterpret>();
    RegisterKavraClass<TGeneralTextInterpret>();
    RegisterKavraClass<TGeneralFormatedTextBlockInterpret>();
    RegisterKavraClass<TVirtualAtributesTextInterpret>();
}
