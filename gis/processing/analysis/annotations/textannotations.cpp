/*
 * Puts text labels on map elements, keeps them in step with those elements, and converts them from
 * and to loose texts and lines. A label is an entity whose children are the geometries it names,
 * with a leader line placed directly before its geometry, so lookups run along ownership in both
 * directions. The creating tool prepares a collection, drops or restores anchors, adds missing
 * labels, then checks rectangles and leaders. The importing tool first matches loose texts to
 * elements and ends with that same completion. The exporting tool writes visible labels out, and
 * the stand tool hides surplus labels. Measuring needs a device.
 */
#include "gis/processing/analysis/annotations/textannotations.h"

#include "core/model/registry.h"
#include "gis/annotations/annotations.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"
#include "gis/render/symbols/strokefont.h"
#include "gis/render/symbols/symbolsink.h"
#include "gis/tools/edit/snapping.h"
#include "gis/topology/cleaning.h"
#include "gis/units/forestunits.h"
#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

KAVRA_IMPLEMENT(TCreateTextAnnotation, "TextAnnotations")
KAVRA_IMPLEMENT(TCreateTextAnnotationFromTextsAndLines, "TextAnnotations")
KAVRA_IMPLEMENT(TCreateTextsAndLinesFromTextAnnotation, "TextAnnotations")
KAVRA_IMPLEMENT(TSetPorostTextVisibility, "TextAnnotations")

namespace {

const char* const kNoDevice = "Create Annotation: No Device!";

void Box(const char* text) { dx::ui::ui().message(QString::fromUtf8(text), dx::ui::MessageKind::Warning); }

TGeometryTextAnnotation* AsLabel(TElement* e) { return dynamic_cast<TGeometryTextAnnotation*>(e); }

// Compares the exact class, so a class derived from the leader does not count. The callers rely on
// a true result when they static_cast the element.
bool IsLeader(TElement* e) { return e && &e->ClassType() == &TAnnotationAbscissa::StaticClass(); }

// The geometry children of an entity, in order.
std::vector<TGeometry*> GeometriesOf(TEntity* e)
{
    // The result is a snapshot, so callers may insert or remove children of the entity while they
    // walk it, as CheckFousy does.
    std::vector<TGeometry*> out;
    for (int i = 0; i < e->Count(); ++i)
        if (auto* g = dynamic_cast<TGeometry*>(e->Get(i))) out.push_back(g);
    return out;
}

// The parts a shape is labelled by: each area of a multi-area, else the
// shape itself.
std::vector<TGeometry*> PartsOf(TGeometry* g)
{
    // A null shape gives an empty list. So does a multi-area without geometry members, as it is
    // not returned in their place.
    std::vector<TGeometry*> out;
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (auto* part = dynamic_cast<TGeometry*>(multi->Get(i))) out.push_back(part);
    } else if (g) {
        out.push_back(g);
    }
    return out;
}

// The first visible label among the label's children.
TGeometryTextAnnotation* VisibleChildLabel(TGeometryTextAnnotation* label)
{
    // A label gets label children when a label of another layer is linked to it; see
    // CompleteObject and Analyse, which add the linked label to its parent.
    for (int i = 0; i < label->Count(); ++i)
        if (auto* child = AsLabel(label->Get(i)); child && child->Visible) return child;
    return nullptr;
}

// The segment crosses one of the rectangle's sides.
bool SegmentCrossesBox(double x1, double y1, double x2, double y2, const TDoubleRect& r)
{
    // The corners run round the rectangle, so neighbours in the table share a side and the modulo
    // closes the ring: for i = 3 the side goes from (MaxX, MinY) back to (MinX, MinY). A segment
    // lying wholly inside meets no side and gives false.
    const double c[4][2] = {{r.MinX, r.MinY}, {r.MinX, r.MaxY}, {r.MaxX, r.MaxY}, {r.MaxX, r.MinY}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (SegmentsIntersect(x1, y1, x2, y2, c[i][0], c[i][1], c[j][0], c[j][1])) return true;
    }
    return false;
}

// A leader line from the anchor end (x1, y1) to the label end (x2, y2).
void PlaceLeader(TAnnotationAbscissa* a, double x1, double y1, double x2, double y2)
{
    a->X1 = x1;
    a->Y1 = y1;
    a->X2 = x2;
    a->Y2 = y2;
    a->ResetAndUpdate();
}

// An index of the layer's elements, the caller's to free.
TRectEntityQTree* IndexLayer(TEntity* layer, const QString& name)
{
    // AnchorLostAnchors holds the result in a unique_ptr, while the importing tool adopts it as a
    // child and frees it through its handle.
    auto* tree = new TRectEntityQTree();
    tree->SetName(name);
    TAddEntityToQTree add;
    add.SetInput(layer);
    add.SetOutput(tree);
    add.DoIt();
    return tree;
}

TElement* FindAt(TRectEntityQTree* tree, double x, double y, double tolerance)
{
    // A missing index counts as nothing found, so callers can probe an index that was not built
    // for this run.
    if (!tree) return nullptr;
    TFindRectEntityInQTreeByXY finder;
    finder.SetInput(tree);
    finder.X = x;
    finder.Y = y;
    finder.Tolerance = tolerance;
    finder.DoIt();
    return finder.Output();
}

// The label's kind: its own Style from 1 up, else its collection's.
qint32 LabelKind(TGeometryTextAnnotation* label)
{
    // Style 0 therefore means "as the collection says", which CHeckRectANdStyle uses to return a
    // label to the default. A label without a collection gets kind 0.
    if (label->Style >= 1) return label->Style;
    TGeometryAnnotationCollection* c = label->GACollection();
    return c ? c->Style : 0;
}

// The label's rectangle as the tool's stroke font draws its text from the
// label's reference point (attributes 10, with an underline 26).
void MeasureLabel(TBGIFTool& tool, TGeometryTextAnnotation* label, bool underline)
{
    TBGIFont* font = tool.BGIF();
    TBGIText t;
    t.Druh = qint16(LabelKind(label));
    t.VychoziBod = {label->X(), label->Y()};
    t.Smer = label->Angle;
    // The two values differ by 16, so underlining only adds to the plain attributes and takes none
    // away.
    t.Atributy = underline ? 26 : 10;
    t.CodePage = cpLatin2;
    // The text is recoded twice, first to CP1250 bytes and then to CP852, which is the encoding
    // the font receives along with the code page set above.
    t.Veta = dx::encoding::WinToCP852(dx::encoding::toCodePage(label->Text(), "CP1250"));
    font->NastavInfo(t);
    // The kind's settings have to be in place before the rectangle is calculated, because the
    // rectangle is worked out from the text info held by the font.
    font->NastavInfoPodleDruhu(t.Druh);
    font->CalculateOpsanyObdelnik();
    // The start point is read back from the font and written to the label after the rectangle, so
    // the label ends up with the font's reference point and not one left over from setting the
    // rectangle.
    const TDoubleCoord start = font->TextInfo().VychoziBod;
    label->SetByDoubleRect(font->TextInfo().FRect);
    label->SetAbsRefX(start.X);
    label->SetAbsRefY(start.Y);
}

// The entity a text tool works on: none (Error 1) without one, and none
// with the box "No Device!" without a device.
TEntity* EntityInputWithDevice(TBGIFTool& tool)
{
    // Clears the error of an earlier run before anything is checked. A missing input fails
    // silently, a missing device also shows the box.
    tool.Error = 0;
    auto* input = dynamic_cast<TEntity*>(tool.Input());
    if (!input) {
        tool.Error = 1;
        return nullptr;
    }
    if (!tool.Device()) {
        tool.Error = 1;
        Box(kNoDevice);
        return nullptr;
    }
    return input;
}

// A work list the tool keeps as its child, made on first use.
template <class C> C* HeldChild(TEntity* owner, quint32& handle, const char* name)
{
    // A handle that no longer resolves to this class is treated like an unset one: a new list is
    // made and the handle overwritten.
    if (auto* c = dynamic_cast<C*>(ElementFromHandle(handle))) return c;
    auto* c = new C();
    c->SetName(QString::fromLatin1(name));
    owner->AddElement(c);
    handle = ElementHandle(c);
    return c;
}

}  // namespace

// ---------------------------------------------------------------- TCreateTextAnnotation

void TCreateTextAnnotation::DescribeClass(TClassBuilder<TCreateTextAnnotation>& b)
{
    using T = TCreateTextAnnotation;
    b.prop(
        "ElementClassName", [](T* t) { return t->ElementClassName; },
        [](T* t, const QString& v) { t->ElementClassName = v; });
    b.prop(
        "PropertyName", [](T* t) { return t->PropertyName; },
        [](T* t, const QString& v) { t->PropertyName = v; });
    b.prop(
        "AltPropertyName", [](T* t) { return t->AltPropertyName; },
        [](T* t, const QString& v) { t->AltPropertyName = v; });
    b.prop(
        "GProperty", [](T* t) { return t->GProperty; }, [](T* t, bool v) { t->GProperty = v; });
    b.prop(
        "ByText", [](T* t) { return t->ByText; }, [](T* t, bool v) { t->ByText = v; });
    b.prop(
        "NoGeometry", [](T* t) { return t->NoGeometry; }, [](T* t, bool v) { t->NoGeometry = v; });
    b.prop(
        "Style", [](T* t) { return t->Style; }, [](T* t, qint32 v) { t->Style = v; });
    b.prop(
        "AltStyle", [](T* t) { return t->AltStyle; }, [](T* t, qint32 v) { t->AltStyle = v; });
    b.prop(
        "AltStyle1", [](T* t) { return t->AltStyle1; }, [](T* t, qint32 v) { t->AltStyle1 = v; });
    b.prop(
        "Style1", [](T* t) { return t->Style1; }, [](T* t, qint32 v) { t->Style1 = v; });
    b.prop(
        "CheckStyle1", [](T* t) { return t->CheckStyle1; }, [](T* t, bool v) { t->CheckStyle1 = v; });
    b.prop(
        "CHeckValue", [](T* t) { return t->CHeckValue; }, [](T* t, qint32 v) { t->CHeckValue = v; });
    b.prop("LinkToCollection", &T::LinkToCollection, &T::SetLinkToCollection).never();
    b.prop(
        "LinkDistance", [](T* t) { return t->LinkDistance; }, [](T* t, double v) { t->LinkDistance = v; });
    b.prop(
        "UnderlinePropertyName", [](T* t) { return t->UnderlinePropertyName; },
        [](T* t, const QString& v) { t->UnderlinePropertyName = v; });
    b.prop(
         "Link", [](T* t) { return t->Link; }, [](T* t, bool v) { t->Link = v; })
        .never();
    b.prop(
         "NewIsInvisible", [](T* t) { return t->NewIsInvisible; },
         [](T* t, bool v) { t->NewIsInvisible = v; })
        .never();
    // Reading this property creates the list if none is held yet, since Q() makes it on demand.
    b.readOnly("Q", [](T* t) { return t->Q(); }).never();
}

TGeometryElementCollection* TCreateTextAnnotation::LinkToCollection() const
{
    // The link is kept as a handle and resolved at each use, so callers must expect null even
    // after a collection was set.
    return dynamic_cast<TGeometryElementCollection*>(ElementFromHandle(m_link));
}

void TCreateTextAnnotation::SetLinkToCollection(TGeometryElementCollection* c) { m_link = ElementHandle(c); }

TQuickEntity* TCreateTextAnnotation::Q()
{
    // A scratch list for DropStrangeAnchors, which empties it before and after each label. It
    // refers to elements without counting as their owner.
    if (auto* q = dynamic_cast<TQuickEntity*>(ElementFromHandle(m_q))) return q;
    auto* q = new TQuickEntity();
    AddElement(q);
    m_q = ElementHandle(q);
    return q;
}

TGeometryAnnotationCollection* TCreateTextAnnotation::Collection() const
{
    return dynamic_cast<TGeometryAnnotationCollection*>(ElementFromHandle(m_collection));
}

qint32 TCreateTextAnnotation::KindOf(TGeometryTextAnnotation* label) const { return LabelKind(label); }

void TCreateTextAnnotation::Measure(TGeometryTextAnnotation* label, bool underline)
{
    MeasureLabel(*this, label, underline);
}

// Skips leading spaces and reads digits up to the first other character: "  12a" gives 12, while
// "a12" and an empty text give 0. Signs are not read.
qint64 TCreateTextAnnotation::LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    qint64 n = 0;
    // Once the value reaches 2^40 further digits are skipped, which keeps it far from overflowing
    // 64 bits. A 13-digit run of nines is still taken whole, a 14th digit is ignored.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        if (n < (qint64(1) << 40)) n = n * 10 + (text[i].unicode() - '0');
    return n;
}

// Searches upwards: a label holds what it names as a child, so the label is among the element's
// owners. Checking that the label belongs to the given collection keeps labels of other layers
// apart. The first match wins, and a null argument gives null.
TGeometryTextAnnotation* TCreateTextAnnotation::LabelOf(TElement* element, TEntity* collection)
{
    if (!element || !collection) return nullptr;
    for (int i = 0; i < element->GetOwnersCount(); ++i)
        if (auto* label = AsLabel(element->GetOwnerEntity(i)); label && label->IsMyOwner(collection))
            return label;
    return nullptr;
}

// A linked label has two owners, its own collection and the parent label. The parent is recognised
// by belonging to the linked collection. Without Link or a linked collection there is no parent.
TGeometryTextAnnotation* TCreateTextAnnotation::ParentLabel(TGeometryTextAnnotation* label) const
{
    TGeometryElementCollection* link = LinkToCollection();
    if (!Link || !link) return nullptr;
    for (int i = 0; i < label->GetOwnersCount(); ++i)
        if (auto* owner = AsLabel(label->GetOwnerEntity(i)); owner && owner->IsMyOwner(link)) return owner;
    return nullptr;
}

// Brings the style in line with the label's current text and then lays out the rectangle again.
// With NoGeometry the style and the position stay as they are, and only the measuring is repeated.
void TCreateTextAnnotation::CHeckRectANdStyle(TGeometryTextAnnotation* label)
{
    TGeometryTextAnnotation* parent = nullptr;
    if (!NoGeometry) {
        parent = ParentLabel(label);
        const bool alternative = label->Style == AltStyle || (CheckStyle1 && label->Style == AltStyle1);
        label->Style = alternative ? AltStyle : 0;
        if (CheckStyle1) {
            const QString text = label->Text();
            // With CHeckValue 100, a label in AltStyle with text "120" moves to AltStyle1, and one
            // in AltStyle1 with text "80" has already gone back to AltStyle above. A plain label
            // switches between Style1 and 0 in the same way.
            if (!text.isEmpty() && LeadingNumber(text) >= CHeckValue)
                label->Style = alternative ? AltStyle1 : Style1;
        }
    }
    if (parent) {
        // Starts LinkDistance to the left of the parent. The width is not known until the text is
        // measured, so the shift by the width follows below.
        label->SetAbsRefX(parent->X() - LinkDistance);
        label->SetAbsRefY(parent->Y());
    }
    if (!Device()) return;
    Measure(label);
    if (parent) {
        // Turns the start point into a right edge: with the parent at X 500, LinkDistance 2 and a
        // width of 30, the text is measured from 498 and then moved to 468. The second measuring
        // brings the rectangle to the moved position.
        label->SetAbsRefX(label->X() - label->Width());
        Measure(label);
    }
}

// Decides for each geometry of the label whether it needs a leader, and creates, moves or frees
// that leader. The label's rectangle must be up to date, so Complete calls CHeckRectANdStyle
// first.
void TCreateTextAnnotation::CheckFousy(TGeometryTextAnnotation* label)
{
    double lx = label->CenterX();
    const double ly = label->CenterY();
    TGeometryTextAnnotation* child = VisibleChildLabel(label);
    // With a visible linked label the leader aims midway between the two centres: a label centred
    // at 110 and a child at 90 give 100.
    if (child) lx += (child->CenterX() - lx) / 2;
    TDoubleRect box = label->DoubleRect();
    // The linked label stands to the left of its parent, so the box reaches to the child's left
    // edge and covers both texts.
    if (child) box.MinX = child->MinX();
    box.MinX -= 5;
    box.MinY -= 5;
    box.MaxX += 2;
    box.MaxY += 2;
    for (TGeometry* g : GeometriesOf(label)) {
        // The position is looked up again for each geometry, because inserting or freeing a leader
        // in an earlier round shifts the children behind it.
        const int i = label->IndexOf(g);
        if (i < 0) continue;
        // A leader belongs to the geometry directly after it. This order is the only tie between
        // the two, so whoever inserts anchors must keep it.
        auto* before = i > 0 && IsLeader(label->Get(i - 1))
            ? static_cast<TAnnotationAbscissa*>(label->Get(i - 1))
            : nullptr;
        // An existing leader keeps its anchor end, which may have been placed on purpose, for
        // instance from an imported line. A new one starts at the geometry's reference point.
        const double ax = before ? before->X1 : g->X();
        const double ay = before ? before->Y1 : g->Y();
        // No leader is needed when the text already lies on its shape, and none is allowed when
        // the label has NoFous set.
        const bool wanted = !label->NoFous && !g->IsHitByXY(lx, ly, 2);
        // If both ends lie within the widened box, the line would be hidden behind the text, so it
        // is left out and an existing one is freed.
        if (wanted && SegmentCrossesBox(lx, ly, ax, ay, box)) {
            if (!before) {
                before = new TAnnotationAbscissa();
                label->InsertElement(i, before);
            }
            PlaceLeader(before, ax, ay, lx, ly);
        } else if (before) {
            label->FreeElement(before);
        }
    }
}

// Settles which collection this run works on and copies the tool's settings to it. An existing
// output is reused with its labels, which makes a repeated run an update. Returns null with Error
// 2 when the output is of another class.
TGeometryAnnotationCollection* TCreateTextAnnotation::PrepareCollection(bool withGProperty, bool link)
{
    if (TGeometryAnnotationCollection* held = Collection(); held && held != Output()) {
        // The handle is cleared before the collection is freed, so it never refers to a freed
        // element.
        m_collection = 0;
        FreeElement(held);
    }
    if (!Output()) SetOutput(new TGeometryAnnotationCollection());
    auto* collection = dynamic_cast<TGeometryAnnotationCollection*>(Output());
    if (!collection) {
        Error = 2;
        return nullptr;
    }
    // Link is decided by the caller for each run; ParentLabel and CompleteObject ignore the linked
    // collection while it is false.
    Link = link;
    if (IndexOf(collection) < 0) AddElement(collection);
    m_collection = ElementHandle(collection);
    collection->SetElementClassName(ElementClassName);
    // The importing tool passes false in its own preparation, so the collection keeps its
    // GProperty until the base DoIt prepares it again with true.
    if (withGProperty) collection->GProperty = GProperty;
    collection->PropertyName = PropertyName;
    collection->AltPropertyName = AltPropertyName;
    collection->Style = Style;
    collection->NoGeometry = NoGeometry;
    collection->ByText = ByText;
    return collection;
}

void TCreateTextAnnotation::DoIt()
{
    // This check also guarantees that the input is an entity, on which the static_cast in Complete
    // depends.
    if (!EntityInputWithDevice(*this)) return;
    auto* link = dynamic_cast<TGeometryAnnotationCollection*>(LinkToCollection());
    TGeometryAnnotationCollection* collection = PrepareCollection(true, link != nullptr);
    if (!collection) return;
    Complete(collection);
}

// Removes geometries from labels when none of their owners is both of the collection's element
// class and a direct member of the input. Without an element class nothing belongs, and the labels
// lose all their geometries.
void TCreateTextAnnotation::DropStrangeAnchors(TGeometryAnnotationCollection* collection, TEntity* input)
{
    TElementClass cls = collection->ElementClass();
    // The members are put into a set once, so that testing an owner does not scan the whole input
    // for each anchor.
    std::unordered_set<TElement*> members;
    for (int i = 0; i < input->Count(); ++i) members.insert(input->Get(i));
    auto belongs = [&](TGeometry* g) {
        for (int k = 0; k < g->GetOwnersCount(); ++k) {
            TEntity* owner = g->GetOwnerEntity(k);
            if (cls && owner->InheritsFrom(cls) && members.count(owner)) return true;
        }
        return false;
    };
    SetProgressText(QStringLiteral("kotvení divných textů ..."));
    TQuickEntity* q = Q();
    for (int l = 0; l < collection->Count(); ++l) {
        auto* label = AsLabel(collection->Get(l));
        if (!label) continue;
        if (l % 100 == 0) {
            SetProgress(l);
            ProcessPendingMessages();
        }
        q->Clear();
        // The strange geometries are collected first and removed in a second loop, so the test is
        // not disturbed by changes to the label.
        for (TGeometry* g : GeometriesOf(label))
            if (!belongs(g)) q->AddElement(g);
        for (int k = 0; k < q->Count(); ++k) {
            TElement* g = q->Get(k);
            label->RemoveElement(g);
            // The label may have been the last owner. In that case nobody else would free the
            // geometry, so it is deleted here.
            if (g->NoOwners()) delete g;
        }
        q->Clear();
    }
}

// Replaces the lost-anchor markers in the labels by the geometry now found at the marker's place.
// Runs after the strange anchors are dropped and before missing labels are added, so a label
// anchored again is not doubled by a new one.
void TCreateTextAnnotation::AnchorLostAnchors(TGeometryAnnotationCollection* collection, TEntity* input)
{
    SetProgressText(QStringLiteral("Hledání ztracených kotev..."));
    std::vector<TAnnotationLostAnchor*> lost;
    // The markers are collected before any is handled, because handling them inserts into and
    // frees from the same child lists.
    for (int l = 0; l < collection->Count(); ++l)
        if (auto* label = AsLabel(collection->Get(l)))
            for (int k = 0; k < label->Count(); ++k)
                if (auto* m = dynamic_cast<TAnnotationLostAnchor*>(label->Get(k))) lost.push_back(m);
    // Without markers the costly index over the whole input is not built.
    if (lost.empty()) return;
    SetProgressText(QStringLiteral("Kotvení textů..."));
    std::unique_ptr<TRectEntityQTree> tree(IndexLayer(input, QStringLiteral("AQT")));
    TGeometryElementCollection* link = LinkToCollection();
    for (auto it = lost.rbegin(); it != lost.rend(); ++it) {
        TAnnotationLostAnchor* marker = *it;
        TGeometryTextAnnotation* label = nullptr;
        for (int k = 0; k < marker->GetOwnersCount() && !label; ++k)
            label = AsLabel(marker->GetOwnerEntity(k));
        if (!label) continue;
        auto* element = dynamic_cast<TGeometryElement*>(FindAt(tree.get(), marker->X, marker->Y, 0));
        // With no element at the point the marker stays for a later run. That helps only a label
        // with another anchor, since Complete frees labels that hold nothing but markers, leaders
        // and labels.
        if (!element) continue;
        TGeometry* g = element->GetSimpleGeometryByXY(marker->X, marker->Y, 0);
        if (g) {
            int at = label->IndexOf(marker);
            // The replacement goes in at the marker's position, leader before geometry. With the
            // marker at 3, the leader takes 3, the geometry 4, and the marker has moved to 5 when
            // it is freed.
            if (marker->Fous) {
                auto* leader = new TAnnotationAbscissa();
                PlaceLeader(leader, marker->X, marker->Y, label->CenterX(), label->CenterY());
                label->InsertElement(at++, leader);
            }
            label->InsertElement(at, g);
        } else if (Link && link) {
            // The element was found but gave no geometry at the point, so a linked label borrows
            // the first geometry of its parent.
            if (TGeometryTextAnnotation* parent = ParentLabel(label))
                if (std::vector<TGeometry*> anchors = GeometriesOf(parent); !anchors.empty())
                    label->InsertElement(label->IndexOf(marker), anchors.front());
        }
        label->FreeElement(marker);
    }
}

// Makes a label for one object unless it has one. The object is a part of the element's shape or,
// for elements without a shape, the element itself; comparing the two pointers tells which case
// applies.
void TCreateTextAnnotation::CompleteObject(
    TGeometryAnnotationCollection* collection, TRectEntity* object, TGeometryElement* element)
{
    if (!object->IsValid()) return;
    // This test lets the tool run repeatedly over the same collection without making duplicates.
    if (LabelOf(object, collection)) return;
    auto* label = new TGeometryTextAnnotation();
    label->Visible = !NewIsInvisible;
    collection->AddElement(label);
    label->AddAndUpdateRect(object);
    TGeometryTextAnnotation* parent = nullptr;
    if (TGeometryElementCollection* link = LinkToCollection(); Link && link) {
        parent = LabelOf(object, link);
        // The linked layer may label the whole element and not its parts, so a part without a
        // label there tries its element next.
        if (!parent && object != element) parent = LabelOf(element, link);
        if (parent) {
            // The parent label carries the leaders for both, and CheckFousy widens its box for
            // this child.
            label->NoFous = true;
            // NewIsInvisible takes precedence; otherwise the new label follows the visibility of
            // its parent.
            if (!NewIsInvisible) label->Visible = parent->Visible;
            // From here the label is a child of the parent as well as of the collection.
            // ParentLabel finds its way back through this second ownership.
            parent->AddElement(label);
            // The label takes over the parent's anchors except those it already has, so the object
            // added above is not entered twice.
            for (TGeometry* g : GeometriesOf(parent))
                if (label->IndexOf(g) < 0) label->AddElement(g);
        }
    }
    // Chooses the point to label. A whole element is labelled at its centre, a part at its own
    // reference point, and the style is written to the label explicitly because CHeckRectANdStyle
    // leaves it alone in this mode.
    if (NoGeometry) {
        const bool part = object != element;
        label->SetAbsRefX(part ? object->X() : element->CenterX());
        label->SetAbsRefY(part ? object->Y() : element->CenterY());
        label->Style = Style;
    } else {
        label->SetAbsRefX(object->X());
        label->SetAbsRefY(object->Y());
        if (CheckStyle1) {
            const QString text = label->Text();
            if (!text.isEmpty() && LeadingNumber(text) >= CHeckValue) label->Style = Style1;
        }
    }
    // A linked label gives up the point chosen above and goes beside its parent, by the same
    // layout as in CHeckRectANdStyle.
    if (parent) {
        label->SetAbsRefX(parent->X() - LinkDistance);
        label->SetAbsRefY(parent->Y());
    }
    if (!Device()) return;
    // The first measuring gives the size, the shift then uses it, and the second one brings the
    // rectangle to the final place.
    Measure(label);
    if (parent) {
        label->SetAbsRefX(label->X() - label->Width());
    } else {
        // Centres the text on the chosen point: a text 30 wide and 10 high at (100, 200) starts at
        // (85, 195).
        label->SetAbsRefX(label->X() - label->Width() / 2);
        label->SetAbsRefY(label->Y() - label->Height() / 2);
    }
    Measure(label);
}

// The order of the phases matters. Wrong anchors go first and lost ones are restored, so that the
// search for unlabelled objects sees the true state; labels still without an anchor are removed
// last.
void TCreateTextAnnotation::Complete(TGeometryAnnotationCollection* collection)
{
    auto* input = static_cast<TEntity*>(Input());
    StartProgress(Comment, 0, collection->Count());
    DropStrangeAnchors(collection, input);
    AnchorLostAnchors(collection, input);

    SetProgressText(QStringLiteral("Kontrola a doplnění textů..."));
    TElementClass cls = collection->ElementClass();
    for (int i = 0; i < input->Count(); ++i) {
        if (i % 100 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        TElement* e = input->Get(i);
        // Takes elements of exactly this class, whereas DropStrangeAnchors also accepts owners of
        // derived classes.
        if (!cls || &e->ClassType() != cls) continue;
        auto* element = dynamic_cast<TGeometryElement*>(e);
        if (!element) continue;
        TGeometry* shape = element->GetGeometry();
        // With NoGeometry an element lacking a shape is still labelled, through itself. In the
        // other mode it yields no parts and so no label.
        if (NoGeometry && !shape) {
            CompleteObject(collection, element, element);
            continue;
        }
        for (TGeometry* part : PartsOf(shape)) CompleteObject(collection, part, element);
    }

    SetProgressText(QStringLiteral("Kontrola rektů a fousů..."));
    // Runs backwards because freeing a label shortens the collection.
    for (int l = collection->LastIndex(); l >= 0; --l) {
        auto* label = AsLabel(collection->Get(l));
        if (!label) continue;
        bool anchored = false;
        for (int k = 0; k < label->Count() && !anchored; ++k) {
            TElement* c = label->Get(k);
            // Leaders, lost-anchor markers and linked labels do not hold a label in place. A label
            // with no other children is freed below.
            anchored = !IsLeader(c) && !dynamic_cast<TAnnotationLostAnchor*>(c) && !AsLabel(c);
        }
        if (!anchored) {
            collection->FreeElement(label);
            continue;
        }
        CHeckRectANdStyle(label);
        // The property must read as a number above 0. Text that is not a number converts to 0 and
        // leaves the label without an underline.
        label->Underline = !UnderlinePropertyName.isEmpty()
            && label->GetSomePropertyString(UnderlinePropertyName).toLongLong() > 0;
        if (!NoGeometry) {
            CheckFousy(label);
            // The parent's leaders depend on this child's rectangle, which has just changed, so
            // they are checked again.
            if (TGeometryTextAnnotation* parent = ParentLabel(label)) CheckFousy(parent);
        }
    }
    collection->ResetAndUpdate();
    EndProgress();
}

// ---------------------------------------------------------------- TCreateTextAnnotationFromTextsAndLines

void TCreateTextAnnotationFromTextsAndLines::DescribeClass(
    TClassBuilder<TCreateTextAnnotationFromTextsAndLines>& b)
{
    using T = TCreateTextAnnotationFromTextsAndLines;
    b.prop("Texts", &T::Texts, &T::SetTexts).never();
    b.prop(
        "LinSnapDistance", [](T* t) { return t->LinSnapDistance; },
        [](T* t, double v) { t->LinSnapDistance = v; });
    b.prop(
        "LinkTolerance", [](T* t) { return t->LinkTolerance; }, [](T* t, double v) { t->LinkTolerance = v; });
    b.prop(
        "NoFous", [](T* t) { return t->NoFous; }, [](T* t, bool v) { t->NoFous = v; });
    b.prop(
        "FreeFous", [](T* t) { return t->FreeFous; }, [](T* t, bool v) { t->FreeFous = v; });
    b.readOnly("TXT", [](T* t) { return t->TXT(); }).never();
    b.readOnly("LIN", [](T* t) { return t->LIN(); }).never();
    // Unlike TXT and LIN, which are made when read, this is null until an analysis has produced
    // the list.
    b.readOnly("NSL", [](T* t) { return t->NSL(); }).never();
}

TCreateTextAnnotationFromTextsAndLines::~TCreateTextAnnotationFromTextsAndLines()
{
    // The list only points at the lines.
    if (auto* nsl = dynamic_cast<TQuickEntity*>(ElementFromHandle(m_nsl))) nsl->Clear();
}

TEntity* TCreateTextAnnotationFromTextsAndLines::Texts() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_texts));
}

void TCreateTextAnnotationFromTextsAndLines::SetTexts(TEntity* e) { m_texts = ElementHandle(e); }

TGeometryElementCollection* TCreateTextAnnotationFromTextsAndLines::TXT()
{
    return HeldChild<TGeometryElementCollection>(this, m_txt, "TXT");
}

TGeometryElementCollection* TCreateTextAnnotationFromTextsAndLines::LIN()
{
    return HeldChild<TGeometryElementCollection>(this, m_lin, "LIN");
}

TEntity* TCreateTextAnnotationFromTextsAndLines::NSL() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_nsl));
}

void TCreateTextAnnotationFromTextsAndLines::FreeChild(quint32& handle)
{
    if (TElement* e = ElementFromHandle(handle)) FreeElement(e);
    handle = 0;
}

// Compares the whole value of PropertyName, ignoring case but not spaces. A null element gives
// false, so callers may pass the result of a failed search.
bool TCreateTextAnnotationFromTextsAndLines::HasText(TElement* element, const QString& text) const
{
    if (!element) return false;
    return element->GetPropertyStringByName(PropertyName).compare(text, Qt::CaseInsensitive) == 0;
}

TGeometryElement* TCreateTextAnnotationFromTextsAndLines::ElementAt(
    TRectEntityQTree* tree, double x, double y)
{
    return dynamic_cast<TGeometryElement*>(FindAt(tree, x, y, 0));
}

// Turns a loose text into a label that keeps its start point, direction and kind. The label has no
// anchor yet, so the caller must add one or Complete will free it.
TGeometryTextAnnotation* TCreateTextAnnotationFromTextsAndLines::LabelFromText(
    TGeometryAnnotationCollection* collection, TOrvikTextElement* text)
{
    auto* label = new TGeometryTextAnnotation();
    TGeometry* shape = text->GetGeometry();
    TCoordinate* start = text->StartPoint();
    const double x = start->GetX();
    const double y = start->GetY();
    // A provisional rectangle, enough for the centre to be used in Analyse: a start of (100, 50)
    // with a shape 20 by 4 gives 100 to 120 and 50 to 54. The completion measures the text
    // properly.
    label->SetByDoubleRect({x, y, x + (shape ? shape->Width() : 0), y + (shape ? shape->Height() : 0)});
    label->SetAbsRefX(x);
    label->SetAbsRefY(y);
    label->Style = text->Druh;
    label->Visible = true;
    label->Angle = text->Direction;
    collection->AddElement(label);
    // Taking the text off the list marks it as settled, so the last pass in Analyse sees just the
    // texts still unmatched. Loops over this list therefore run backwards.
    TXT()->RemoveElement(text);
    return label;
}

// Sorts the input texts and lines into work lists, indexes the layers, lets Analyse match the
// texts, and then runs the base tool to complete the collection.
void TCreateTextAnnotationFromTextsAndLines::DoIt()
{
    Error = 0;
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) {
        Error = 1;
        return;
    }
    TEntity* texts = Texts();
    if (!texts || texts->Count() == 0) {
        Error = 1;
        Box("Create Annotation: No Texts!");
        return;
    }
    if (!Device()) {
        Error = 1;
        Box(kNoDevice);
        return;
    }
    auto* link = dynamic_cast<TGeometryAnnotationCollection*>(LinkToCollection());
    // An empty linked collection has nothing to match against, so it does not count as a link
    // during the analysis. The base DoIt later sets Link again by its own rule.
    TGeometryAnnotationCollection* collection = PrepareCollection(false, link && link->Count() > 0);
    if (!collection) return;
    StartProgress(Comment, 0, 0);

    SetProgressText(QStringLiteral("Selekce a kontrola textů..."));
    TGeometryElementCollection* txt = TXT();
    TGeometryElementCollection* lin = LIN();
    txt->Clear();
    lin->Clear();
    {
        TCheckOrvikTextRectangle check;
        check.SetDevice(Device());
        for (int i = 0; i < texts->Count(); ++i) {
            TElement* e = texts->Get(i);
            if (auto* t = dynamic_cast<TOrvikTextElement*>(e)) {
                // Texts of other kinds belong to other layers and are left out. Lines are taken
                // without such a filter.
                if (t->Druh == Style || t->Druh == AltStyle || t->Druh == Style1 || t->Druh == AltStyle1) {
                    // The rectangle is checked before the analysis, because the matching works
                    // with the text's centre and edges.
                    check.CHeckRectangle(t);
                    txt->AddElement(t);
                }
            } else if (auto* l = dynamic_cast<TOrvikLineElement*>(e)) {
                lin->AddElement(l);
            }
        }
    }

    SetProgressText(QStringLiteral("Příprava hyperprostoru..."));
    // Makes the index a child of the tool in place of the one the handle referred to, so it is
    // freed with the tool if the run does not reach its end.
    auto adopt = [this](TRectEntityQTree* tree, quint32& handle) {
        FreeChild(handle);
        AddElement(tree);
        handle = ElementHandle(tree);
    };
    adopt(IndexLayer(input, QStringLiteral("LEVEL QT")), m_levelQT);
    // The link and line indexes are built when this run needs them. Otherwise their handles
    // resolve to nothing and Analyse skips the matching steps.
    if (Link) adopt(IndexLayer(LinkToCollection(), QStringLiteral("LINK QT")), m_linkQT);
    if (!NoFous) adopt(IndexLayer(lin, QStringLiteral("Lin QT")), m_linQT);

    SetProgressText(QStringLiteral("Anna a Lýza textů ..."));
    Analyse(collection);

    EndProgress();
    // TXT is kept on purpose of the code below and above alike: it still holds the texts that
    // found no element, while the other helpers have done their work.
    FreeChild(m_lin);
    FreeChild(m_levelQT);
    FreeChild(m_linQT);
    FreeChild(m_linkQT);
    // The completion adds labels for elements that had no text in the input. They are made
    // invisible, so the drawing shows the texts that were there. The setting stays on after the
    // run.
    NewIsInvisible = true;
    TCreateTextAnnotation::DoIt();
}

// Matches in three passes, from the surest evidence to the weakest: position or leader line, then
// free leader lines for existing labels, then the nearest vertex. In all of them the element must
// carry the same text.
void TCreateTextAnnotationFromTextsAndLines::Analyse(TGeometryAnnotationCollection* collection)
{
    auto* levelQT = dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_levelQT));
    auto* linQT = dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_linQT));
    auto* linkQT = dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_linkQT));
    TGeometryElementCollection* txt = TXT();
    TGeometryElementCollection* lin = LIN();
    TElementClass cls = collection->ElementClass();
    const double snapDistance = SnapDistance();
    const double tolerance = Tolerance();

    // Holds the polyline geometries and not the line elements around them, so the list of unused
    // lines at the end has to compare geometries.
    std::unordered_set<TElement*> used;  // "SL": the leader lines taken
    std::unique_ptr<TPointLineSnapTool> snap(new TPointLineSnapTool());
    snap->SetFrameQT(linQT);
    snap->SnapDistance = snapDistance;
    snap->SnapToLine = true;
    snap->SnapToLinePoint = true;
    snap->SnapToLineBody = true;

    // The element at the far end of a line, probing outwards and then at
    // the near end; false when none is found.
    struct TProbe {
        TGeometryElement* element = nullptr;
        TDoubleCoord probe;
        TDoubleCoord foot;
    };
    auto probeLine = [&](TPolyLineElement* line, double cx, double cy) {
        TProbe p;
        const int n = line->CoordsCount();
        if (n < 2) return p;
        TDoubleCoord a = line->Coord(0);
        TDoubleCoord b = line->Coord(n - 1);
        // Only the two end points count, bends between them are ignored. The end nearer to the
        // text is taken as the label end.
        if (std::hypot(a.X - cx, a.Y - cy) > std::hypot(b.X - cx, b.Y - cy)) std::swap(a, b);
        // b is the far end now.
        const double vx = b.X - a.X;
        const double vy = b.Y - a.Y;
        // Also looks beyond the far end, by a quarter and a half of the line's span, for lines
        // that stop short of their element. From (0, 0) to (8, 0) it tries x = 8, 10 and 12.
        for (double k : {0.0, 0.25, 0.5}) {
            const TDoubleCoord at {b.X + k * vx, b.Y + k * vy};
            if (TGeometryElement* e = ElementAt(levelQT, at.X, at.Y)) {
                p.element = e;
                p.probe = at;
                p.foot = a;
                return p;
            }
        }
        // The line may be drawn so that its near end lies on the element. Then the roles of the
        // ends swap, and the far end becomes the label's foot.
        if (TGeometryElement* e = ElementAt(levelQT, a.X, a.Y)) {
            p.element = e;
            p.probe = a;
            p.foot = b;
        }
        return p;
    };

    // Texts over or beside their elements, and those with leader lines.
    for (int i = txt->LastIndex(); i >= 0; --i) {
        auto* t = dynamic_cast<TOrvikTextElement*>(txt->Get(i));
        if (!t || t->NoGeometry()) continue;
        TGeometry* shape = t->GetGeometry();
        const QString text = t->Text();
        const double cx = shape->CenterX();
        const double cy = shape->CenterY();
        if (Link && linkQT) {
            // Looks for a parent label just right of the text, since a linked label ends where its
            // parent begins.
            auto* parent = AsLabel(FindAt(linkQT, shape->MaxX() + 2 * tolerance, cy, 0));
            if (parent) {
                const double dx = shape->MaxX() - parent->MinX();
                const double dy = shape->MinY() - parent->MinY();
                std::vector<TGeometry*> anchors = GeometriesOf(parent);
                TElement* behind = nullptr;
                if (!anchors.empty())
                    behind = cls ? static_cast<TElement*>(anchors.front()->FindOwnerClass(cls))
                                 : anchors.front()->FindOwnerClass(&TGeometryElement::StaticClass());
                // The combined distance decides and the single tests are implied by it. With a
                // tolerance of 3, offsets of 2 and 2 pass at about 2.83, while 2.5 and 2.5 fail at
                // about 3.54.
                if (std::abs(dx) <= tolerance && std::abs(dy) <= tolerance && std::hypot(dx, dy) <= tolerance
                    && HasText(behind, text)) {
                    TGeometryTextAnnotation* label = LabelFromText(collection, t);
                    label->NoFous = true;
                    parent->AddElement(label);
                    for (TGeometry* g : anchors) label->AddElement(g);
                    continue;
                }
            }
        }
        // The simplest case: the text's centre lies on an element with the same text. If the
        // element gives no geometry there, the search goes on with leader lines.
        if (TGeometryElement* e = ElementAt(levelQT, cx, cy); e && HasText(e, text)) {
            if (TGeometry* g = e->GetSimpleGeometryByXY(cx, cy, 0)) {
                LabelFromText(collection, t)->AddElement(g);
                continue;
            }
        }
        if (NoFous || !linQT) continue;
        snap->X = cx;
        snap->Y = cy;
        snap->DoIt();
        TQuickEntity* candidates = snap->SnapLines();
        // Also the upper limit for a match: with a snap distance of 5, a line scoring 50 or more
        // is not accepted.
        double best = 10 * snapDistance;
        TProbe winner;
        TElement* winnerLine = nullptr;
        for (int k = 0; k < candidates->Count(); ++k) {
            auto* line = dynamic_cast<TPolyLineElement*>(candidates->Get(k));
            if (!line || used.count(line)) continue;
            TProbe p = probeLine(line, cx, cy);
            if (!p.element || !HasText(p.element, text)) continue;
            bool on = false;
            double fx = 0, fy = 0, d = 0;
            GiveFootOfPerpendicular(on, fx, fy, cx, cy, p.probe.X, p.probe.Y, p.foot.X, p.foot.Y, d);
            // Adds the distance d from the perpendicular test to the distance between the text's
            // centre and the foot, so a line must point at the text and also end near it. Scores
            // of 3 + 12 = 15 beat 1 + 20 = 21.
            const double score = d + std::hypot(cx - p.foot.X, cy - p.foot.Y);
            if (score < best) {
                best = score;
                winner = p;
                winnerLine = line;
            }
        }
        if (!winnerLine) continue;
        TGeometry* g = winner.element->GetSimpleGeometryByXY(winner.probe.X, winner.probe.Y, 0);
        // The text stays on the list, so the last pass can still place it.
        if (!g) continue;
        TGeometryTextAnnotation* label = LabelFromText(collection, t);
        auto* leader = new TAnnotationAbscissa();
        PlaceLeader(leader, winner.probe.X, winner.probe.Y, winner.foot.X, winner.foot.Y);
        // The leader goes in directly before its geometry, the order by which CheckFousy pairs
        // them.
        label->AddElement(leader);
        label->AddElement(g);
        used.insert(winnerLine);
    }

    // Labels that look for a leader line not yet taken.
    if (!NoFous && linQT && int(used.size()) < lin->Count()) {
        struct TCandidate {
            TPolyLineElement* line;
            TGeometryTextAnnotation* label;
            TGeometryElement* element;
            TDoubleCoord probe;
            TDoubleCoord foot;
            double distance;
            bool alive;
        };
        // Collects proposals first and applies them afterwards, because several labels can ask for
        // one line and the nearest should get it.
        std::vector<TCandidate> psl;
        for (int l = 0; l < collection->Count(); ++l) {
            auto* label = AsLabel(collection->Get(l));
            if (!label) continue;
            const double cx = label->CenterX();
            const double cy = label->CenterY();
            snap->X = cx;
            snap->Y = cy;
            snap->DoIt();
            TQuickEntity* candidates = snap->SnapLines();
            TElement* own = label->TextElement();
            const QString text = label->Text();
            for (int k = 0; k < candidates->Count(); ++k) {
                auto* line = dynamic_cast<TPolyLineElement*>(candidates->Get(k));
                if (!line || used.count(line)) continue;
                TProbe p = probeLine(line, cx, cy);
                if (!p.element) continue;
                // Without FreeFous a label accepts just lines leading to its own element. With it,
                // a line to another element carrying the same text will do.
                if (!FreeFous && p.element != own) continue;
                if (!HasText(p.element, text)) continue;
                const double d = std::hypot(cx - p.foot.X, cy - p.foot.Y);
                bool leftToOther = false;
                for (TCandidate& c : psl) {
                    if (!c.alive || c.line != line || c.label == label) continue;
                    // Settles a contest for one line. If A holds it at 8 and B comes at 5, A is
                    // struck out; C at 6 is then turned away. At equal distance the later label
                    // takes the line.
                    if (c.distance < d) {
                        leftToOther = true;
                    } else {
                        c.alive = false;
                    }
                }
                if (leftToOther) continue;
                psl.push_back({line, label, p.element, p.probe, p.foot, d, true});
            }
        }
        for (const TCandidate& c : psl) {
            if (!c.alive || used.count(c.line)) continue;
            TGeometry* g = c.element->GetSimpleGeometryByXY(c.probe.X, c.probe.Y, 0);
            if (!g) continue;
            const int at = c.label->IndexOf(g);
            // The geometry already has a leader, and the line remains untaken.
            if (at > 0 && IsLeader(c.label->Get(at - 1))) continue;
            // The geometry is taken out and added again behind the new leader, since the leader
            // must stand directly before it. NoAnchor is switched on for the removal alone and
            // then restored to its former value.
            if (at >= 0) {
                const bool noAnchor = c.label->NoAnchor;
                c.label->NoAnchor = true;
                c.label->RemoveElement(g);
                c.label->NoAnchor = noAnchor;
            }
            auto* leader = new TAnnotationAbscissa();
            PlaceLeader(leader, c.probe.X, c.probe.Y, c.foot.X, c.foot.Y);
            c.label->AddElement(leader);
            c.label->AddElement(g);
            used.insert(c.line);
        }
    }

    // The texts left: the nearest vertex of an element with the text.
    for (int i = txt->LastIndex(); i >= 0; --i) {
        auto* t = dynamic_cast<TOrvikTextElement*>(txt->Get(i));
        if (!t || t->NoGeometry() || !levelQT) continue;
        TGeometry* shape = t->GetGeometry();
        const QString text = t->Text();
        const double cx = shape->CenterX();
        const double cy = shape->CenterY();
        const double w = 2 * snapDistance;
        // Vertices 1000 or more away are not considered, however large the search window is.
        double best = 1000;
        TGeometry* bestFree = nullptr;
        TGeometry* bestLabelled = nullptr;
        std::unordered_set<TElement*> seen;
        TQTreeWalker walker;
        for (TElement* e = walker.GetFirstElementForRectangle(
                 levelQT, shape->MinX() - w, shape->MinY() - w, shape->MaxX() + w, shape->MaxY() + w, 0);
             e; e = walker.GetNextElement()) {
            // The set of seen elements keeps one from being examined again should the walker
            // return it more than once.
            if (!seen.insert(e).second || !HasText(e, text)) continue;
            auto* element = dynamic_cast<TGeometryElement*>(e);
            if (!element) continue;
            for (TGeometry* part : PartsOf(element->GetGeometry())) {
                auto* poly = dynamic_cast<TPolyElement*>(part);
                if (!poly) continue;
                const bool labelled = LabelOf(part, collection) != nullptr;
                for (const TDoubleCoord& v : poly->CoordsView()) {
                    const double d = std::hypot(v.X - cx, v.Y - cy);
                    if (d < best) {
                        best = d;
                        (labelled ? bestLabelled : bestFree) = part;
                    }
                }
            }
        }
        // Both finds share one best distance, and an unlabelled part wins if one was recorded. An
        // unlabelled part found at 12 is preferred to a labelled one found later at 8.
        TGeometry* part = bestFree ? bestFree : bestLabelled;
        if (!part) continue;
        TGeometryTextAnnotation* label = LabelFromText(collection, t);
        // The match rests on nearness alone, so no leader is to be drawn for it.
        label->NoFous = true;
        label->AddElement(part);
    }

    // The leader lines no label took.
    if (auto* old = dynamic_cast<TQuickEntity*>(ElementFromHandle(m_nsl))) old->Clear();
    FreeChild(m_nsl);
    auto* nsl = new TQuickEntity();
    nsl->SetName(QStringLiteral("NSL"));
    AddElement(nsl);
    m_nsl = ElementHandle(nsl);
    // Keeps the lines whose geometry was not used, so they remain available through NSL after the
    // run. The list just points at them, which is why it is emptied before it is freed.
    for (int i = 0; i < lin->Count(); ++i)
        if (auto* l = dynamic_cast<TGeometryElement*>(lin->Get(i)); l && !used.count(l->GetGeometry()))
            nsl->AddElement(l);
}

// ---------------------------------------------------------------- TCreateTextsAndLinesFromTextAnnotation

void TCreateTextsAndLinesFromTextAnnotation::DescribeClass(
    TClassBuilder<TCreateTextsAndLinesFromTextAnnotation>& b)
{
    using T = TCreateTextsAndLinesFromTextAnnotation;
    b.prop(
        "LineGroup", [](T* t) { return t->LineGroup; }, [](T* t, qint32 v) { t->LineGroup = v; });
    b.prop(
        "LineColor", [](T* t) { return t->LineColor; }, [](T* t, qint32 v) { t->LineColor = v; });
    b.prop(
        "LineSymbol", [](T* t) { return t->LineSymbol; }, [](T* t, qint32 v) { t->LineSymbol = v; });
    b.readOnly("Texts", [](T* t) { return t->Texts(); }).never();
    b.readOnly("Lines", [](T* t) { return t->Lines(); }).never();
}

TTextCollection* TCreateTextsAndLinesFromTextAnnotation::Texts()
{
    if (auto* c = dynamic_cast<TTextCollection*>(ElementFromHandle(m_texts))) return c;
    auto* c = new TTextCollection();
    c->SetName(QStringLiteral("T"));
    AddElement(c);
    m_texts = ElementHandle(c);
    // The text collection is the tool's output; the lines can be reached through Lines() alone.
    SetOutput(c);
    return c;
}

TPolyLineCollection* TCreateTextsAndLinesFromTextAnnotation::Lines()
{
    return HeldChild<TPolyLineCollection>(this, m_lines, "L");
}

void TCreateTextsAndLinesFromTextAnnotation::DoIt()
{
    TEntity* input = EntityInputWithDevice(*this);
    if (!input) return;
    if (input->Count() == 0) return;
    TTextCollection* texts = Texts();
    TPolyLineCollection* lines = Lines();
    StartProgress(Comment, 0, input->LastIndex());
    for (int i = 0; i < input->Count(); ++i) {
        SetProgress(i);
        ProcessPendingMessages();
        auto* label = AsLabel(input->Get(i));
        // Hidden labels are not exported, and neither are their leaders.
        if (!label || !label->Visible) continue;
        TGeometryAnnotationCollection* collection = label->GACollection();
        if (!collection) {
            PostTextMsg(8, QStringLiteral("Create Annotation Text - Lost collection !"));
            continue;
        }
        try {
            // Measuring loads the font with this label's text, kind and rectangle. The values
            // copied into the text element below come from there.
            MeasureLabel(*this, label, label->Underline);
        } catch (const std::exception&) {
        }
        TBGIFont* font = BGIF();
        if (!font->OuKej()) {
            PostTextMsg(8, QStringLiteral("Create Annotation Text - FontError !"));
            continue;
        }
        const TBGIText& d = font->TextInfo();
        auto* text = new TOrvikTextElement();
        auto* shape = new TTextElement();
        // The font holds the text as CP852 bytes. Reading them as Latin-1 keeps one character per
        // byte with the same value, and the CodePage set below tells how to interpret them.
        shape->SetText(QString::fromLatin1(d.Veta));
        shape->SetByDoubleRect(d.FRect);
        shape->SetAbsRefX(d.VychoziBod.X);
        shape->SetAbsRefY(d.VychoziBod.Y);
        text->SetGeometry(shape);
        text->Druh = d.Druh;
        text->TextAtrib = d.Atributy;
        text->Barva = d.Barva;
        text->Znacka = d.Znacka;
        text->TextMode = d.RezimTextu;
        text->Direction = d.Smer;
        text->OrvikFont = d.Font;
        text->Height = d.Vyska;
        text->WidthCoef = d.KoefSirky;
        text->Slope = d.Sklon;
        text->Distance = d.Rozestupy;
        text->StartPoint()->SetX(d.VychoziBod.X);
        text->StartPoint()->SetY(d.VychoziBod.Y);
        text->CodePage = d.CodePage;
        text->Update();
        texts->AddAndUpdateRect(text);
        // Labels placed without geometry have their text exported, but no lines.
        if (collection->NoGeometry) continue;
        for (int k = 0; k < label->Count(); ++k) {
            if (!IsLeader(label->Get(k))) continue;
            auto* a = static_cast<TAnnotationAbscissa*>(label->Get(k));
            auto* line = new TOrvikLineElement();
            auto* poly = new TPolyLineElement();
            // The anchor end comes first and the label end second, as PlaceLeader stores them.
            poly->SetCoords({{a->X1, a->Y1}, {a->X2, a->Y2}});
            poly->RecalculateRect();
            poly->CalculateLabelProps();
            line->SetGeometry(poly);
            // The three line settings are 32-bit properties narrowed to 16 bits here, so they have
            // to lie between -32768 and 32767.
            line->Druh = qint16(LineGroup);
            line->Barva = qint16(LineColor);
            line->Znacka = qint16(LineSymbol);
            line->Update();
            lines->AddAndUpdateRect(line);
        }
    }
    EndProgress();
}

// ---------------------------------------------------------------- TSetPorostTextVisibility

void TSetPorostTextVisibility::DescribeClass(TClassBuilder<TSetPorostTextVisibility>& b)
{
    using T = TSetPorostTextVisibility;
    // Another name for the tool's input, so setting either one changes both.
    b.prop(
         "GACollection", [](T* t) { return t->Input(); }, [](T* t, TElement* v) { t->SetInput(v); })
        .never();
    b.prop(
        "OutputText", [](T* t) { return t->OutputText; }, [](T* t, const QString& v) { t->OutputText = v; });
    b.prop(
        "SolvedText", [](T* t) { return t->SolvedText; }, [](T* t, const QString& v) { t->SolvedText = v; });
    b.prop(
        "TouchedText", [](T* t) { return t->TouchedText; },
        [](T* t, const QString& v) { t->TouchedText = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
    b.readOnly("Solved", [](T* t) { return t->Solved(); }).never();
    b.readOnly("Touched", [](T* t) { return t->Touched(); }).never();
    b.readOnly("EDone", [](T* t) { return t->EDone(); }).never();
}

TGeometryElementCollection* TSetPorostTextVisibility::Solved() const
{
    return dynamic_cast<TGeometryElementCollection*>(ElementFromHandle(m_solved));
}

TGeometryElementCollection* TSetPorostTextVisibility::Touched() const
{
    return dynamic_cast<TGeometryElementCollection*>(ElementFromHandle(m_touched));
}

TEntity* TSetPorostTextVisibility::EDone() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_done)); }

TSetPorostTextVisibility::~TSetPorostTextVisibility()
{
    // The list only points at the stands.
    if (auto* done = dynamic_cast<TQuickEntity*>(EDone())) done->Clear();
}

// For each stand with several shapes, leaves one label visible if all its shapes are labelled by
// visible, linked labels. Such stands are listed as solved, the others with several shapes as
// touched.
void TSetPorostTextVisibility::DoIt()
{
    Error = 0;
    if (TElement* old = Output()) {
        // The output is detached before it is freed. A child of the tool is freed through it, an
        // element without owners is deleted, and one owned elsewhere is left to its owner.
        SetOutput(nullptr);
        if (IndexOf(old) >= 0)
            FreeElement(old);
        else if (old->NoOwners())
            delete old;
    }
    if (auto* done = dynamic_cast<TQuickEntity*>(EDone())) {
        // The list points at stands that belong to others, so it is emptied before it is freed.
        done->Clear();
        FreeElement(done);
    }
    // The solved and touched lists were children of the old output, so their handles are reset
    // together with it.
    m_solved = m_touched = m_done = 0;
    // The output is made before the input is checked, because its name carries the message when
    // there is nothing to work on.
    auto* output = new TOwnerEntity();
    output->SetName(OutputText);
    AddElement(output);
    SetOutput(output);
    auto* collection = dynamic_cast<TGeometryAnnotationCollection*>(Input());
    if (!collection) {
        output->SetName(QStringLiteral("Chybí vrstva autotextů"));
        Error = 1;
        return;
    }
    // An empty layer is reported by name but is not an error: Error stays 0.
    if (collection->Count() == 0) {
        output->SetName(QStringLiteral("Vrstva autotextů je prázdná"));
        return;
    }
    auto* solved = new TGeometryElementCollection();
    solved->SetName(SolvedText);
    output->AddElement(solved);
    m_solved = ElementHandle(solved);
    auto* touched = new TGeometryElementCollection();
    touched->SetName(TouchedText);
    output->AddElement(touched);
    m_touched = ElementHandle(touched);
    auto* done = new TQuickEntity();
    done->SetName(QStringLiteral("Done"));
    AddElement(done);
    m_done = ElementHandle(done);
    // Several labels lead to the same stand, and this set lets the first of them handle it.
    std::unordered_set<TElement*> treated;

    StartProgress(Comment, 0, collection->LastIndex());
    for (int l = 0; l < collection->Count(); ++l) {
        if (l % 100 == 0) {
            SetProgress(l);
            ProcessPendingMessages();
        }
        auto* label = AsLabel(collection->Get(l));
        if (!label) continue;
        std::vector<TGeometry*> anchors = GeometriesOf(label);
        if (anchors.empty()) continue;
        // The first geometry is enough to find the stand, as the stand's other shapes are gathered
        // from its own items below.
        TGeometry* first = anchors.front();
        Tgis_PorostniSkupina* group = nullptr;
        for (int k = 0; k < first->GetOwnersCount() && !group; ++k)
            group = dynamic_cast<Tgis_PorostniSkupina*>(first->GetOwnerEntity(k));
        if (!group) {
            // A part of a multi-area: its stand group owns the multi-area.
            for (int k = 0; k < first->GetOwnersCount() && !group; ++k)
                if (TEntity* multi = first->GetOwnerEntity(k); dynamic_cast<TMultiAreaElement*>(multi))
                    for (int m = 0; m < multi->GetOwnersCount() && !group; ++m)
                        group = dynamic_cast<Tgis_PorostniSkupina*>(multi->GetOwnerEntity(m));
        }
        Tgis_Porost* stand = group ? group->GetPorost() : nullptr;
        if (!stand || !treated.insert(stand).second) continue;
        done->AddElement(stand);
        std::vector<TGeometry*> shapes;
        if (TEntity* items = stand->Items())
            for (int g = 0; g < items->Count(); ++g)
                if (auto* sg = dynamic_cast<Tgis_PorostniSkupina*>(stand->ItemAt(g)))
                    for (TGeometry* part : PartsOf(sg->GetGeometry())) shapes.push_back(part);
        // With fewer than two shapes there is no surplus label to hide. The stand is in the done
        // list but in neither of the other two.
        if (shapes.size() < 2) continue;
        std::vector<TGeometryTextAnnotation*> labels;
        bool solvable = true;
        for (TGeometry* shape : shapes) {
            TGeometryTextAnnotation* on = TCreateTextAnnotation::LabelOf(shape, collection);
            // One missing, hidden or unlinked label is enough to leave the stand unchanged. The
            // null pushed below does no harm, since the labels are used only when all were found.
            if (!on || !on->Visible || !on->Linked()) solvable = false;
            labels.push_back(on);
        }
        if (!solvable) {
            touched->AddElement(stand);
            continue;
        }
        solved->AddElement(stand);
        // The label of the first shape in item order stays visible. With three shapes two labels
        // are hidden, and a further run would then list the stand as touched unless they are shown
        // again.
        for (size_t k = 0; k < labels.size(); ++k) labels[k]->Visible = k == 0;
    }
    EndProgress();
}
