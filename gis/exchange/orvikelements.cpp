/*
 * Gives the map objects of Orvik blocks their published properties, their lookups and their place
 * in the class registry. A registered element finds its slot, object register and block register
 * by searching its owners, and its number, block name and table path are worked out from there at
 * every call, with nothing cached. Text, length and area are read through to the element's shape,
 * so without a fitting shape the getters give empty or zero and the setters do nothing. The export
 * variants fall back on a second element that they hold by handle.
 */
#include "gis/exchange/orvikelements.h"

#include "gis/exchange/fielddefs.h"
#include "gis/exchange/registers.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/rectentity.h"
#include "gis/topology/exchangehooks.h"
#include "gis/topology/registration.h"

// ---------------------------------------------------------------- TRegisteredGeometryElement

KAVRA_IMPLEMENT(TRegisteredGeometryElement, "E_Reg")

void TRegisteredGeometryElement::DescribeClass(TClassBuilder<TRegisteredGeometryElement>& b)
{
    using E = TRegisteredGeometryElement;
    // The values marked never() stay out of a model file. Those read here follow from where the
    // element stands among its owners; IsDone can be set, but starts as false again in a loaded
    // element.
    b.readOnly("OrigNo", [](E* e) { return e->GetOrigNo(); }).never();
    b.readOnly("ObjectRegister", [](E* e) { return e->ObjectRegister(); }).never();
    b.readOnly("BlockRegister", [](E* e) { return e->BlockRegister(); }).never();
    b.prop(
         "IsDone", [](E* e) { return e->IsDone(); }, [](E* e, bool v) { e->SetIsDone(v); })
        .never();
    b.readOnly("BlockName", [](E* e) { return e->GetBlockName(); }).never();
}

// Searches in two steps, from the element to its slot and from the slot to the register, so an
// element without a slot gets none even if a register stands higher among its owners. The
// static_cast relies on FindOwnerClass returning an entity of the class asked for.
TObjectRegister* TRegisteredGeometryElement::ObjectRegister() const
{
    TEntity* slot = FindOwnerClass(&TObjectOwner::StaticClass());
    return slot ? static_cast<TObjectRegister*>(slot->FindOwnerClass(&TObjectRegister::StaticClass()))
                : nullptr;
}

// Starts from the virtual ObjectRegister, so a subclass that overrides that one changes this
// answer and GetBlockName with it.
TBlockRegister* TRegisteredGeometryElement::BlockRegister() const
{
    TObjectRegister* r = ObjectRegister();
    return r ? static_cast<TBlockRegister*>(r->FindOwnerClass(&TBlockRegister::StaticClass())) : nullptr;
}

// With a single object in the slot the element answers for itself and no cast is needed. With
// several, the first one decides: if that is not a registered element the result is null, even
// when later ones are.
TRegisteredGeometryElement* TRegisteredGeometryElement::FirstRegisteredObject() const
{
    TEntity* slot = FindOwnerClass(&TObjectOwner::StaticClass());
    if (!slot) return nullptr;
    if (slot->Count() == 1) return const_cast<TRegisteredGeometryElement*>(this);
    return slot->Count() > 0 ? dynamic_cast<TRegisteredGeometryElement*>(slot->Get(0)) : nullptr;
}

// Needs the slot itself and not only the register, hence its own search. The number is the index
// of the slot, counted from 0, so objects sharing the fourth slot all answer 3.
qint32 TRegisteredGeometryElement::GetOrigNo() const
{
    TEntity* slot = FindOwnerClass(&TObjectOwner::StaticClass());
    TEntity* r = slot ? slot->FindOwnerClass(&TObjectRegister::StaticClass()) : nullptr;
    return r ? r->IndexOf(slot) : -1;
}

QString TRegisteredGeometryElement::GetBlockName() const
{
    TObjectRegister* r = ObjectRegister();
    return r ? r->BlockName() : QString();
}

// ---------------------------------------------------------------- TOrvikElement

QChar OrvikTypeLetter(const TGeometry* g)
{
    // The casts also accept derived shapes, so a multi-area counts as an area and gets 'P', and a
    // multi-polyline gets 'L'. A new shape class needs a line here only if it derives from none of
    // the four tested classes; until then it gets 'X'.
    if (!g) return QLatin1Char(' ');
    if (dynamic_cast<const TPointElement*>(g)) return QLatin1Char('B');
    if (dynamic_cast<const TTextElement*>(g)) return QLatin1Char('T');
    if (dynamic_cast<const TPolyLineElement*>(g)) return QLatin1Char('L');
    if (dynamic_cast<const TAreaElement*>(g)) return QLatin1Char('P');
    return QLatin1Char('X');
}

KAVRA_IMPLEMENT(TOrvikElement, "e_OrvikElements")

void TOrvikElement::DescribeClass(TClassBuilder<TOrvikElement>& b)
{
    using E = TOrvikElement;
    b.readOnly("PhysicalObjectType", [](E* e) { return e->PhysicalObjectType(); }).never();
    b.readOnly("ObjectType", [](E* e) { return e->ObjectType(); }).never();
    // The settable values from here to Symbol are plain fields without never() and travel in a
    // model file. Cislo and Druh also serve as the element's data space and group.
    b.prop(
        "Cislo", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->Cislo = v; });
    b.prop(
        "Druh", [](E* e) { return e->Druh; }, [](E* e, qint16 v) { e->Druh = v; });
    b.prop(
        "Barva", [](E* e) { return e->Barva; }, [](E* e, qint16 v) { e->Barva = v; });
    b.prop(
        "Znacka", [](E* e) { return e->Znacka; }, [](E* e, qint16 v) { e->Znacka = v; });
    b.prop(
        "Vyber", [](E* e) { return e->Vyber; }, [](E* e, bool v) { e->Vyber = v; });
    b.prop(
        "Presnost", [](E* e) { return e->Presnost; }, [](E* e, quint8 v) { e->Presnost = v; });
    b.prop(
        "Symbol", [](E* e) { return e->Symbol; }, [](E* e, qint16 v) { e->Symbol = v; });
    b.readOnly("DBFName", [](E* e) { return e->DBFName(); }).never();
    b.readOnly("SourceOrvikElement", [](E* e) { return e->SourceOrvikElement(); }).never();
}

// Mixes two sources: the class letter is this element's own, the kind that of the slot's first
// object. An area of kind 120 behind a first object of kind 110 therefore names the table for 'P'
// and 110. The result is empty if the first object is no Orvik element or the block has no name.
QString TOrvikElement::DBFName() const
{
    auto* first = dynamic_cast<TOrvikElement*>(FirstRegisteredObject());
    if (!first) return QString();
    const QString block = GetBlockName();
    if (block.isEmpty()) return QString();
    return OrvikDbfFileName(block, ObjectType(), first->Druh);
}

// ---------------------------------------------------------------- points

KAVRA_IMPLEMENT(TOrvikPointElement, "e_OrvikElements")
KAVRA_IMPLEMENT(TOrvikExportPointElement, "e_OrvikElements")

namespace {

template <class E> void DescribeExportProperties(TClassBuilder<E>& b)
{
    // A reference to an element of another tree: not written.
    b.prop(
         "ExportProperties", [](E* e) { return e->ExportProperties(); },
         [](E* e, TElement* v) { e->SetExportProperties(v); })
        .never();
}

// Goes one step only: if the other element is itself an export variant, that variant is returned
// and not the source it refers to.
TOrvikElement* ExportSource(TOrvikElement* self, TElement* other)
{
    auto* o = dynamic_cast<TOrvikElement*>(other);
    return o ? o : self;
}

}  // namespace

void TOrvikExportPointElement::DescribeClass(TClassBuilder<TOrvikExportPointElement>& b)
{
    DescribeExportProperties(b);
}

TOrvikElement* TOrvikExportPointElement::SourceOrvikElement()
{
    return ExportSource(this, ExportProperties());
}

// Borrows only when the own answer is empty. A published number reads as "0" and never as empty,
// so it hides the other element's value. The test against this keeps an element that refers to
// itself from calling itself without end.
QString TOrvikExportPointElement::GetPropertyStringByName(const QString& name)
{
    QString v = TOrvikPointElement::GetPropertyStringByName(name);
    TElement* other = ExportProperties();
    if (v.isEmpty() && other && other != this) v = other->GetPropertyStringByName(name);
    return v;
}

// ---------------------------------------------------------------- texts

const TEnumInfo& TEnumTraits<TCodePage>::info()
{
    static const TEnumInfo e {QStringLiteral("TCodePage"),
        {QStringLiteral("cpIBM"), QStringLiteral("cpLatin2"), QStringLiteral("cpKamenickych"),
            QStringLiteral("cpWindows")},
        0};
    return e;
}

const TEnumInfo& TextAtribInfo()
{
    // One name for each of the five bits that the 0x1F mask in the TextAtrib setter lets through;
    // a further flag would need both changed.
    static const TEnumInfo e {QStringLiteral("TTextAtribs"),
        {QStringLiteral("ZrusenT"), QStringLiteral("OkT"), QStringLiteral("txtZmena"), QStringLiteral("T30"),
            QStringLiteral("Podtrzeni")},
        0};
    return e;
}

KAVRA_IMPLEMENT(TOrvikTextElement, "e_OrvikElements")

void TOrvikTextElement::DescribeClass(TClassBuilder<TOrvikTextElement>& b)
{
    using E = TOrvikTextElement;
    // Bits above the fifth are cut off on writing through the property, so 255 is stored as 31.
    // Code that assigns the field directly passes by this mask.
    b.prop(
         "TextAtrib", [](E* e) { return e->TextAtrib; }, [](E* e, quint8 v) { e->TextAtrib = v & 0x1F; })
        .asSet(TextAtribInfo());
    // The anchor is the element's own, not a child: the text shape carries
    // the position in a model file.
    b.prop(
         "StartPoint", [](E* e) { return e->StartPoint(); },
         [](E* e, TCoordinate* v) { e->SetStartPoint(v); })
        .never();
    b.prop(
        "CodePage", [](E* e) { return e->CodePage; }, [](E* e, TCodePage v) { e->CodePage = v; });
    b.prop(
        "OrvikFont", [](E* e) { return e->OrvikFont; }, [](E* e, quint8 v) { e->OrvikFont = v; });
    b.prop(
        "Height", [](E* e) { return e->Height; }, [](E* e, double v) { e->Height = v; });
    b.prop(
        "WidthCoef", [](E* e) { return e->WidthCoef; }, [](E* e, double v) { e->WidthCoef = v; });
    b.prop(
        "Direction", [](E* e) { return e->Direction; }, [](E* e, double v) { e->Direction = v; });
    b.prop(
        "Slope", [](E* e) { return e->Slope; }, [](E* e, double v) { e->Slope = v; });
    b.prop(
        "Distance", [](E* e) { return e->Distance; }, [](E* e, double v) { e->Distance = v; });
    b.prop(
        "TextMode", [](E* e) { return e->TextMode; }, [](E* e, quint8 v) { e->TextMode = v; });
    // The text lives in the shape.
    b.prop(
         "Text", [](E* e) { return e->Text(); }, [](E* e, const QString& v) { e->SetText(v); })
        .never();
}

// Also frees an anchor handed in through SetStartPoint, so a caller must not free it or use it
// after the element is gone.
TOrvikTextElement::~TOrvikTextElement() { delete m_startPoint; }

QString TOrvikTextElement::Text() const
{
    auto* t = dynamic_cast<TTextElement*>(GetGeometry());
    return t ? t->Text() : QString();
}

// The text shape has to be attached first, since the element keeps no copy of a text that comes
// too early.
void TOrvikTextElement::SetText(const QString& text)
{
    if (auto* t = dynamic_cast<TTextElement*>(GetGeometry())) t->SetText(text);
}

// Never returns null: even reading the published property creates an anchor if none is held.
TCoordinate* TOrvikTextElement::StartPoint()
{
    if (!m_startPoint) m_startPoint = new T2DCoordinate();
    return m_startPoint;
}

void TOrvikTextElement::SetStartPoint(TCoordinate* value)
{
    // Without this test, setting the anchor already held would free it and then keep the dangling
    // pointer. Null is accepted: the old anchor is freed and the next read makes a new one.
    if (value == m_startPoint) return;
    delete m_startPoint;
    m_startPoint = value;
}

// ---------------------------------------------------------------- lines

KAVRA_IMPLEMENT(TOrvikLineElement, "e_OrvikElements")

void TOrvikLineElement::DescribeClass(TClassBuilder<TOrvikLineElement>& b)
{
    using E = TOrvikLineElement;
    b.prop(
        "LeftArea", [](E* e) { return e->LeftArea; }, [](E* e, qint32 v) { e->LeftArea = v; });
    b.prop(
        "RightArea", [](E* e) { return e->RightArea; }, [](E* e, qint32 v) { e->RightArea = v; });
    b.readOnly("Delka", [](E* e) { return e->Delka(); }).never();
}

// Asks for the broader TPolyElement and not for the polyline class. The points (0,0), (3,4),
// (3,10) give 5 + 6 = 11.
double TOrvikLineElement::Delka() const
{
    auto* p = dynamic_cast<TPolyElement*>(GetGeometry());
    return p ? p->Length() : 0.0;
}

// ---------------------------------------------------------------- areas

KAVRA_IMPLEMENT(TOrvikAreaElement, "e_OrvikElements")

void TOrvikAreaElement::DescribeClass(TClassBuilder<TOrvikAreaElement>& b)
{
    using E = TOrvikAreaElement;
    b.readOnly("Hektars", [](E* e) { return e->Hektars(); }).never();
    b.prop(
        "LineNo", [](E* e) { return e->LineNo; }, [](E* e, qint32 v) { e->LineNo = v; });
    b.prop(
        "PaterNo", [](E* e) { return e->PaterNo; }, [](E* e, qint32 v) { e->PaterNo = v; });
    b.prop(
        "HasChildren", [](E* e) { return e->HasChildren; }, [](E* e, bool v) { e->HasChildren = v; });
    // Values of the shape, which carries them in a model file.
    b.prop(
         "FixedArea", [](E* e) { return e->FixedArea(); }, [](E* e, double v) { e->SetFixedArea(v); })
        .never();
    b.prop(
         "FixedAreaIndex", [](E* e) { return e->FixedAreaIndex(); },
         [](E* e, quint8 v) { e->SetFixedAreaIndex(v); })
        .never();
}

// The other area accessors go through this cast, so an area element holding a polyline behaves
// like one without a shape.
TAreaElement* TOrvikAreaElement::AreaGeometry() const { return dynamic_cast<TAreaElement*>(GetGeometry()); }

// Takes the shape's area as square metres: a square of side 100 has 10000 and gives 1.
double TOrvikAreaElement::Hektars() const
{
    TAreaElement* a = AreaGeometry();
    return a ? a->Area() / 10000.0 : 0.0;
}

// Stored in the shape beside the computed area and independent of it: a square of side 100 with
// 0.98 set here still gives 1 from Hektars.
double TOrvikAreaElement::FixedArea() const
{
    TAreaElement* a = AreaGeometry();
    return a ? a->GetFixedArea() : 0.0;
}

// The value belongs to the current shape, so set the geometry first; after a change of shape the
// getter reads what the new one holds.
void TOrvikAreaElement::SetFixedArea(double v)
{
    if (TAreaElement* a = AreaGeometry()) a->SetFixedArea(v);
}

// A stored index of 0 and a missing area shape give the same answer; AreaGeometry tells them
// apart.
quint8 TOrvikAreaElement::FixedAreaIndex() const
{
    TAreaElement* a = AreaGeometry();
    return a ? a->GetFixedAreaIndex() : 0;
}

void TOrvikAreaElement::SetFixedAreaIndex(quint8 v)
{
    if (TAreaElement* a = AreaGeometry()) a->SetFixedAreaIndex(v);
}

KAVRA_IMPLEMENT(TOrvikExportAreaElement, "e_OrvikElements")

void TOrvikExportAreaElement::DescribeClass(TClassBuilder<TOrvikExportAreaElement>& b)
{
    DescribeExportProperties(b);
}

TOrvikElement* TOrvikExportAreaElement::SourceOrvikElement()
{
    return ExportSource(this, ExportProperties());
}

// Works as in the point variant, but with the area's own properties asked first. Hektars is
// published by this class and so is never borrowed, while a point, which lacks the name, does
// borrow it.
QString TOrvikExportAreaElement::GetPropertyStringByName(const QString& name)
{
    QString v = TOrvikAreaElement::GetPropertyStringByName(name);
    TElement* other = ExportProperties();
    if (v.isEmpty() && other && other != this) v = other->GetPropertyStringByName(name);
    return v;
}

namespace {

// What line joining and cleaning below ask of the block objects: a shape's
// object register is that of the first registered map object holding it.
class TBlockServices : public TExchangeServices {
public:
    // Stops at the first registered owner even if that one stands in no slot and answers null;
    // later owners are not asked.
    const TElement* ObjectRegister(const TElement* shape) const override
    {
        if (!shape) return nullptr;
        for (int i = 0; i < shape->GetOwnersCount(); ++i)
            if (auto* e = dynamic_cast<TRegisteredGeometryElement*>(shape->GetOwnerEntity(i)))
                return e->ObjectRegister();
        return nullptr;
    }
};

}  // namespace

bool IsUsableAreaRecord(quint8 attributes, double vymera)
{
    return (attributes & 0x07) == 0 && vymera > 0.001;
}

void RegisterExchangeClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterTopologyClasses();
    // Static because only its address is handed over, and it must stay valid after this function
    // returns.
    static TBlockServices services;
    SetExchangeServices(&services);
    // Among the map objects a base class comes before the classes derived from it; keep that order
    // when adding one.
    RegisterKavraClass<TRegisteredGeometryElement>();
    RegisterKavraClass<TOrvikElement>();
    RegisterKavraClass<TOrvikPointElement>();
    RegisterKavraClass<TOrvikExportPointElement>();
    RegisterKavraClass<TOrvikTextElement>();
    RegisterKavraClass<TOrvikLineElement>();
    RegisterKavraClass<TOrvikAreaElement>();
    RegisterKavraClass<TOrvikExportAreaElement>();
    RegisterKavraClass<TFieldDefElement>();
    RegisterKavraClass<TRegister>();
    RegisterKavraClass<TBlockRegister>();
    RegisterKavraClass<TObjectRegister>();
    RegisterKavraClass<TObjectOwner>();
    RegisterKavraClass<TOrvikBlockRegister>();
    RegisterKavraClass<TOrvikObjectRegister>();
    RegisterKavraClass<TOrvikObjectOwner>();
    RegisterKavraClass<TRegisterObjectSelector>();
}
