/*
 * Keeps a layer's display settings in its fields and hands them to its current renderer as named
 * string properties. A setter first stores its value and then calls one of the group functions
 * (border, vertices, thin lines, fill, text), which decides by the layer type or AsText whether
 * the renderer gets that group. The value stays in the layer even when nothing is passed.
 * SetInterpret hands stored settings to a renderer that arrives later. ReleaseData drops linked
 * data but spares that renderer, which is a child of the layer too.
 */
#include "gis/mapmodel/thematic/thematiclayer.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/mapmodel/registration.h"
#include "gis/render/registration.h"

namespace {

// Sets the renderer's property of that name when it has one.
void Pass(TInterpret* interpret, const char* name, const QString& value)
{
    const QString property = QString::fromLatin1(name);
    // Both tests make passing harmless for the callers: a layer may have no renderer yet, and
    // renderers differ in the properties they have, so a name unknown to this one is skipped.
    if (interpret && interpret->HasPropertyByName(property))
        interpret->SetPropertyStringByName(property, value);
}

// Give text values as QString: a bare string literal would choose this overload, because a pointer
// converts to bool before it converts to QString, and the renderer would receive "True".
void Pass(TInterpret* interpret, const char* name, bool value)
{
    Pass(interpret, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void Pass(TInterpret* interpret, const char* name, qint32 value)
{
    Pass(interpret, name, QString::number(value));
}

// For settings the renderer is not told about: the property reads and writes the field directly
// and no group function runs. The member pointer is captured by value, since the lambdas outlive
// this call.
template <class T> void Plain(TClassBuilder<TThematicLayer>& b, const char* name, T TThematicLayer::*member)
{
    b.prop(
        name, [member](TThematicLayer* e) { return e->*member; },
        [member](TThematicLayer* e, T v) { e->*member = v; });
}

}  // namespace

KAVRA_IMPLEMENT(TThematicLayer, "ThematicLayer")

void TThematicLayer::DescribeClass(TClassBuilder<TThematicLayer>& b)
{
    using L = TThematicLayer;
    b.prop("Interpret", &L::Interpret, &L::SetInterpret).never();
    // Settings that the renderer shares go through their setters, so a value written by name takes
    // the same way to the renderer as a call from code.
    b.prop(
        "AsText", [](L* l) { return l->AsText; }, [](L* l, bool v) { l->SetAsText(v); });
    b.prop(
        "VirtualData", [](L* l) { return l->VirtualData; }, [](L* l, bool v) { l->SetVirtualData(v); });
    Plain(b, "LayerName", &L::LayerName);
    Plain(b, "Comment", &L::Comment);
    b.prop(
        "SimpleLines", [](L* l) { return l->SimpleLines; }, [](L* l, bool v) { l->SetSimpleLines(v); });
    b.prop(
        "LinePoints", [](L* l) { return l->LinePoints; }, [](L* l, bool v) { l->SetLinePoints(v); });
    b.prop(
        "TextSize", [](L* l) { return l->TextSize; }, [](L* l, double v) { l->SetTextSize(v); });
    b.prop(
        "PropertyName", [](L* l) { return l->PropertyName; },
        [](L* l, const QString& v) { l->SetPropertyName(v); });
    Plain(b, "ItemsString", &L::ItemsString);
    b.prop(
        "FillBackGround", [](L* l) { return l->FillBackGround; },
        [](L* l, bool v) { l->SetFillBackGround(v); });
    Plain(b, "NoColor", &L::NoColor);
    Plain(b, "SetupScript", &L::SetupScript);
    b.prop(
        "LinePointsColor", [](L* l) { return l->LinePointsColor; },
        [](L* l, qint32 v) { l->SetLinePointsColor(v); });
    b.prop(
        "UseLinePointsColor", [](L* l) { return l->UseLinePointsColor; },
        [](L* l, bool v) { l->SetUseLinePointsColor(v); });
    b.prop(
        "BorderColor", [](L* l) { return l->BorderColor; }, [](L* l, qint32 v) { l->SetBorderColor(v); });
    b.prop(
        "BorderSymbol", [](L* l) { return l->BorderSymbol; }, [](L* l, qint32 v) { l->SetBorderSymbol(v); });
    b.prop(
        "DrawBorder", [](L* l) { return l->DrawBorder; }, [](L* l, bool v) { l->SetDrawBorder(v); });
    // Acts as a command: True releases the data, False does nothing.
    b.writeOnly("ClearIt", [](L* l, bool v) {
         if (v) l->ReleaseData();
     }).never();
}

// Walks from the back so that a removal does not shift the children still to be visited. The
// LastIndex test covers a release that takes out more than one child. With the children {renderer,
// data}, index 1 is freed and index 0 is kept, leaving a count of 1.
void TThematicLayer::ReleaseData()
{
    TInterpret* own = Interpret();
    for (int i = Count() - 1; i >= 0; --i) {
        if (i > LastIndex()) continue;
        TElement* child = Get(i);
        if (child != own) FreeElement(child);
    }
}

// Sends the whole group whichever of the three changed. SetBorderColor(255) on a fresh "ARE" layer
// passes DrawBorder "False", BorderColor "255" and BorderSymbol "0".
void TThematicLayer::PassBorder()
{
    if (!IsAreaLayer()) return;
    TInterpret* r = Interpret();
    Pass(r, "DrawBorder", DrawBorder);
    Pass(r, "BorderColor", BorderColor);
    Pass(r, "BorderSymbol", BorderSymbol);
}

void TThematicLayer::PassVertices()
{
    if (!IsLineLayer()) return;
    TInterpret* r = Interpret();
    Pass(r, "LinePoints", LinePoints);
    Pass(r, "LinePointsColor", LinePointsColor);
    Pass(r, "UseLinePointsColor", UseLinePointsColor);
}

void TThematicLayer::PassThinLines()
{
    if (IsLineLayer()) Pass(Interpret(), "SimpleLines", SimpleLines);
}

void TThematicLayer::PassFill() { Pass(Interpret(), "FillBackGround", FillBackGround); }

// Besides the class name, PropertyName and TextSize, the text renderer gets fixed values:
// positions from the properties "X" and "Y", the font, and both flags on. A TextSize of 2.5 goes
// out as "2.5".
void TThematicLayer::PassText()
{
    if (!AsText) return;
    TInterpret* r = Interpret();
    Pass(r, "ProcessClassName", LayerClassName());
    Pass(r, "PropText", PropertyName);
    Pass(r, "PropX", QStringLiteral("X"));
    Pass(r, "PropY", QStringLiteral("Y"));
    Pass(r, "ValHeight", FormatGeneralFloat(TextSize));
    Pass(r, "ValFont", QStringLiteral("Arial"));
    Pass(r, "AbsSize", true);
    Pass(r, "UseColor", true);
}

void TThematicLayer::AddElement(TElement* element)
{
    // Calls the inherited setter, not this class's override, which would write the layer's stored
    // settings over those the renderer brought along. A second renderer becomes an ordinary child,
    // and ReleaseData will drop it.
    auto* renderer = dynamic_cast<TInterpret*>(element);
    // The inherited setter takes it as a child again, then as its own.
    if (renderer && !Interpret())
        TInterpretLayer::SetInterpret(renderer);
    else
        TInterpretLayer::AddElement(element);
}

void TThematicLayer::SetInterpret(TInterpret* interpret)
{
    // Must come first: the group functions ask Interpret() for their target. It also passes a
    // UseColor of its own, which PassText then replaces with "True" on a text layer.
    TInterpretLayer::SetInterpret(interpret);
    if (AsText) {
        PassText();
    } else {
        PassVertices();
        PassThinLines();
        PassFill();
    }
}

void TThematicLayer::SetAsText(bool v)
{
    // Stored before PassText, which does nothing while AsText is false. Switching it off keeps the
    // present renderer.
    AsText = v;
    if (!v) return;
    SetInterpretName(VirtualData ? QStringLiteral("TVirtualAtributesTextInterpret")
                                 : QStringLiteral("TGeneralTextInterpret"));
    PassText();
}

void TThematicLayer::SetVirtualData(bool v)
{
    VirtualData = v;
    if (v) SetInterpretName(QStringLiteral("TVirtualAtributesTextInterpret"));
    PassText();
}

void TThematicLayer::SetSimpleLines(bool v)
{
    SimpleLines = v;
    PassThinLines();
}

void TThematicLayer::SetLinePoints(bool v)
{
    LinePoints = v;
    PassVertices();
}

void TThematicLayer::SetLinePointsColor(qint32 v)
{
    LinePointsColor = v;
    PassVertices();
}

void TThematicLayer::SetUseLinePointsColor(bool v)
{
    UseLinePointsColor = v;
    PassVertices();
}

// Changing the size sends all the text settings again, and only when the layer is a text layer.
void TThematicLayer::SetTextSize(double v)
{
    TextSize = v;
    PassText();
}

void TThematicLayer::SetPropertyName(const QString& v)
{
    PropertyName = v;
    PassText();
}

void TThematicLayer::SetFillBackGround(bool v)
{
    FillBackGround = v;
    PassFill();
}

void TThematicLayer::SetBorderColor(qint32 v)
{
    BorderColor = v;
    PassBorder();
}

void TThematicLayer::SetBorderSymbol(qint32 v)
{
    BorderSymbol = v;
    PassBorder();
}

void TThematicLayer::SetDrawBorder(bool v)
{
    DrawBorder = v;
    PassBorder();
}

// Until this has run, TThematicMap::NewLayer cannot find the class it looks up by the name
// "TThematicLayer" and returns null.
void RegisterThematicLayerClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterMapModelClasses();
    RegisterRenderClasses();
    RegisterKavraClass<TThematicLayer>();
}
