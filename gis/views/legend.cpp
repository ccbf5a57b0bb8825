/*
 * Builds a legend from the map objects of an entity. SetEntity makes one named row for each
 * distinct key under the child GES, then walks the sorted rows from the top down, and PlaceRow
 * fills a row with a sample view, a frame and a text. Between those two steps a row holds its
 * source object as first child; PlaceRow reads the symbology from it and takes it out again.
 * Sizes, texts and keys come from the published properties, so these must be set before Entity is
 * assigned.
 */
#include "gis/views/legend.h"

#include "core/model/registry.h"
#include "core/tools/sorting.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/views/drawstyles.h"
#include "gis/views/views.h"

namespace {
const char* const kUnit = "e_GeometryELementTable";

// How far the swatch of an area reaches beyond the sample view's window on
// every side, in model units.
constexpr double kSwatchOverhang = 100;
}  // namespace

KAVRA_IMPLEMENT(TGeometryElementTable, kUnit)

void TGeometryElementTable::DescribeClass(TClassBuilder<TGeometryElementTable>& b)
{
    using T = TGeometryElementTable;
    // The accessors capture the member pointer by value, so they do not depend on this lambda's
    // parameter once it has returned.
    auto number = [&b](const char* name, double T::*field) {
        b.prop(
            QLatin1String(name), [field](T* t) { return t->*field; },
            [field](T* t, double v) { t->*field = v; });
    };
    auto text = [&b](const char* name, QString T::*field) {
        b.prop(
            QLatin1String(name), [field](T* t) { return t->*field; },
            [field](T* t, const QString& v) { t->*field = v; });
    };
    number("ImageHeight", &T::ImageHeight);
    number("ImageWidth", &T::ImageWidth);
    number("TextHeight", &T::TextHeight);
    number("Margins", &T::Margins);
    number("ImageScale", &T::ImageScale);
    number("ImageVirtualScale", &T::ImageVirtualScale);
    text("Property1", &T::Property1);
    text("Property2", &T::Property2);
    text("Property3", &T::Property3);
    text("Delimiter1", &T::Delimiter1);
    text("Delimiter2", &T::Delimiter2);
    text("Delimiter3", &T::Delimiter3);
    text("SortBy1", &T::SortBy1);
    text("SortBy2", &T::SortBy2);
    text("SortBy3", &T::SortBy3);
    b.writeOnly("Entity", &T::SetEntity).never();
}

// The handle is trusted only while the element is still a child here; otherwise the child is
// looked up by name, which also finds one that came with a loaded sheet. A child of that name but
// of another class does not count, and a new one is added.
TSortedEntity* TGeometryElementTable::GES()
{
    auto* ges = dynamic_cast<TSortedEntity*>(ElementFromHandle(m_ges));
    if (ges && IndexOf(ges) >= 0) return ges;
    ges = dynamic_cast<TSortedEntity*>(FindElementName(QStringLiteral("GES")));
    if (!ges) {
        ges = new TSortedEntity();
        ges->SetName(QStringLiteral("GES"));
        AddElement(ges);
    }
    m_ges = ElementHandle(ges);
    return ges;
}

// A delimiter stands before its value and is left out with it when the property name is empty.
// "symbol " with 1002 and ", barva " with 4 give "symbol 1002, barva 4".
QString TGeometryElementTable::RowText(TElement* object) const
{
    QString text;
    const QString* properties[] = {&Property1, &Property2, &Property3};
    const QString* delimiters[] = {&Delimiter1, &Delimiter2, &Delimiter3};
    for (int i = 0; i < 3; ++i)
        if (!properties[i]->isEmpty())
            text += *delimiters[i] + object->GetPropertyStringByName(*properties[i]);
    return text;
}

// The key is text and becomes the row's name, so rows sort as text: "1004" comes before "5".
QString TGeometryElementTable::RowKey(TElement* object) const
{
    QString key;
    for (const QString* property : {&SortBy1, &SortBy2, &SortBy3})
        if (!property->isEmpty()) key += object->GetPropertyStringByName(*property);
    return key;
}

void TGeometryElementTable::SetEntity(TElement* entity)
{
    auto* source = dynamic_cast<TEntity*>(entity);
    if (!source) return;
    TSortedEntity* ges = GES();
    // Rows of an earlier build must go first, or their names would match the new keys and the
    // objects would be skipped.
    ges->FreeAll();
    for (int i = 0; i < source->Count(); ++i) {
        auto* object = dynamic_cast<TGeometryElement*>(source->Get(i));
        if (!object) continue;
        const QString key = RowKey(object);
        TElement* existing = ges->FindElementName(key);
        if (existing && existing->Name().compare(key, Qt::CaseInsensitive) == 0) continue;
        auto* row = new TStringEntity();
        // The name is set before the row is added, because GES orders its children by name.
        row->SetName(key);
        row->SetValue(RowText(object));
        ges->AddElement(row);
        row->AddElement(object);
    }
    // Placing waits until the rows are complete, since a later object can sort before an earlier
    // one. With the top at 100, margins of 2 and images 10 high, the lower edges are 88, 76, 64.
    // The table's bottom edge sets no limit.
    const double x = MinX() + Margins;
    double y = MaxY() - Margins - ImageHeight;
    for (int i = 0; i < ges->Count(); ++i) {
        PlaceRow(ges->Get(i), x, y);
        y = y - Margins - ImageHeight;
    }
}

void TGeometryElementTable::PlaceRow(TElement* element, double x, double y)
{
    auto* row = dynamic_cast<TStringEntity*>(element);
    if (!row) return;
    TElement* object = row->Count() > 0 ? row->Get(0) : nullptr;

    auto* view = new TView();
    view->SetMinX(x);
    view->SetMinY(y);
    view->SetWidth(ImageWidth);
    view->SetHeight(ImageHeight);
    view->SetScale(ImageScale);
    view->SetVirtualScale(ImageVirtualScale);
    view->SetPen(kColorBlack, kPenSolid);
    row->AddElement(view);

    auto* frame = new TDrawRectangle();
    frame->SetByDoubleRect(view->DoubleRect());
    frame->SetBrush(frame->BrushColor, kBrushClear);
    frame->SetPen(kColorBlack, kPenSolid);
    row->AddElement(frame);

    if (auto* area = dynamic_cast<TOrvikAreaElement*>(object)) {
        auto* swatch = new TOrvikAreaElement();
        swatch->Druh = area->Druh;
        swatch->Barva = area->Barva;
        swatch->Znacka = area->Znacka;
        swatch->Presnost = area->Presnost;
        // The outline passes the window by the overhang on all four sides, so the sample lies
        // wholly inside the area: a window from 0 to 50 gives -100 to 150. The fifth point repeats
        // the first to close the ring.
        const TDoubleRect w = view->ModelRect();
        const double d = kSwatchOverhang;
        auto* outline = new TAreaElement();
        outline->AddXY(w.MinX - d, w.MinY - d);
        outline->AddXY(w.MinX - d, w.MaxY + d);
        outline->AddXY(w.MaxX + d, w.MaxY + d);
        outline->AddXY(w.MaxX + d, w.MinY - d);
        outline->AddXY(w.MinX - d, w.MinY - d);
        outline->RecalculateRect();
        swatch->SetGeometry(outline);
        view->SetModel(swatch);
    }
    if (object) row->RemoveElement(object);

    auto* text = new TText();
    text->SetX(view->MaxX() + Margins);
    // Centres the text on the image: height 10 and text height 4 put it 3 above the row's lower
    // edge.
    text->SetY(y + (ImageHeight - TextHeight) / 2);
    text->SetHeight(TextHeight);
    text->Text = row->Value();
    text->Orientation = Orientation;
    text->SetFont(FontName, Color, FontStyle, Charset);
    row->AddElement(text);
}

void RegisterLegendClasses() { RegisterKavraClass<TGeometryElementTable>(); }
