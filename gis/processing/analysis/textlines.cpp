/*
 * Measures, splits, draws or outlines the texts and point symbols of a tool's input. The text
 * tools copy each text into a description, hand it to a stroke font and read back a rectangle or
 * parallelogram, or let it draw; the point tools do the same with a symbol library. Both draw
 * through a sink wrapped round the current device, and DrawOn swaps that sink. To get lines, a
 * recording device takes the strokes, which are converted into the output once it is closed.
 * Device must be set before a run: the splitting and converting tools report its absence in Error,
 * while the plain rectangle tool leaves the texts as they are.
 */
#include "gis/processing/analysis/textlines.h"

#include "core/model/registry.h"
#include "gis/engine/enginedirs.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/processing/analysis/lineutils.h"
#include "gis/processing/analysis/spacefilters.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/devicesymbols.h"
#include "gis/render/symbols/pointsymbols.h"
#include "gis/render/symbols/strokefont.h"
#include "gis/render/symbols/symbolsink.h"
#include "platform/encoding/czechletters.h"

#include <QDir>

#include <vector>

KAVRA_IMPLEMENT(TBGIFTool, "Analysis")
KAVRA_IMPLEMENT(TCheckOrvikTextRectangle, "Analysis")
KAVRA_IMPLEMENT(TSeparateNoNumberTexts, "Analysis")
KAVRA_IMPLEMENT(TOrvikTextToLines, "Analysis")
KAVRA_IMPLEMENT(TOrvikTextToShapes, "Analysis")
KAVRA_IMPLEMENT(TOrvikPointToLines, "Analysis")
KAVRA_IMPLEMENT(TOrvikPointToShapes, "Analysis")

namespace {

// The Orvik texts or points of the input: the input itself when it is
// one, else its elements of that class in order.
template <class T> std::vector<T*> ObjectsOf(TElement* input)
{
    std::vector<T*> out;
    // Tested first, so an input that is a text or point itself is never searched for elements. A
    // null input fails both casts and gives an empty list. Only direct elements are looked at, and
    // the pointers remain the input's.
    if (auto* one = dynamic_cast<T*>(input)) {
        out.push_back(one);
    } else if (auto* entity = dynamic_cast<TEntity*>(input)) {
        for (int i = 0; i < entity->Count(); ++i)
            if (auto* t = dynamic_cast<T*>(entity->Get(i))) out.push_back(t);
    }
    return out;
}

// The output of a drawing tool: a new collection (the tool's child) when
// there is none; none when it is no entity.
TEntity* OutputOf(TTool& tool)
{
    // Only a missing output is replaced. One that is set but is no entity is kept and gives null,
    // which makes the Prepare methods fail with Error 1.
    if (!tool.Output()) {
        auto* made = new TGeometryElementCollection();
        tool.SetOutput(made);
        tool.AddElement(made);
    }
    return dynamic_cast<TEntity*>(tool.Output());
}

// A closed polyline through the corners and the polyline-bounded area it
// makes.
TPolyLineAreaElement* OutlineArea(const std::vector<TDoubleCoord>& corners)
{
    auto* line = new TPolyLineElement();
    std::vector<TDoubleCoord> ring = corners;
    // Repeats the first corner to close the ring, so four corners become five coordinates. The
    // list must not be empty, because front() needs an element.
    ring.push_back(corners.front());
    line->SetCoords(std::move(ring));
    line->RecalculateRect();
    line->CalculateLabelProps();
    auto* area = new TPolyLineAreaElement();
    area->AddPolyLine(line, true);
    area->RecalculateRect();
    // The reference point is the centre of the rectangle, so it comes after RecalculateRect. For a
    // rectangle or parallelogram that is also the centre of the shape and lies inside it.
    area->SetAbsRefX(area->CenterX());
    area->SetAbsRefY(area->CenterY());
    return area;
}

// The outline as the output's new object: a map object named so, or the
// area itself.
void AddOutline(TEntity* output, TPolyLineAreaElement* area, bool asObject, const QString& name)
{
    // The name goes on whatever is added to the output: the wrapping object when there is one,
    // otherwise the area. An output that keeps a rectangle is extended with each addition; any
    // other entity just gets the element.
    TElement* made = area;
    if (asObject) {
        auto* e = new TPropertyGeometryElement();
        e->SetGeometry(area);
        made = e;
    }
    made->SetName(name);
    if (auto* r = dynamic_cast<TRectEntity*>(output))
        r->AddAndUpdateRect(made);
    else
        output->AddElement(made);
}

}  // namespace

// ---------------------------------------------------------------- TBGIFTool

void TBGIFTool::DescribeClass(TClassBuilder<TBGIFTool>& b)
{
    using T = TBGIFTool;
    b.prop("Device", &T::Device, &T::SetDevice).never();
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

TBGIFTool::TBGIFTool() = default;

// Looks the font up by its handle instead of calling BGIF, which would make a new child during
// destruction. The sink member dies after this body but before the base class, so the font has to
// let go of it here.
TBGIFTool::~TBGIFTool()
{
    // The font goes with the tool's children; it must not draw on the sink
    // meanwhile.
    if (auto* font = dynamic_cast<TBGIFont*>(ElementFromHandle(m_font))) font->SetSink(nullptr);
}

QString TBGIFTool::NumberToPropertyName(int number)
{
    // Derived tools number their own properties from 2 and pass the other numbers down to here; a
    // number nobody knows gives a null string.
    switch (number) {
    case 0:
        return QStringLiteral("Device");
    case 1:
        return QStringLiteral("Comment");
    default:
        return QString();
    }
}

TDevice* TBGIFTool::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_device)); }

void TBGIFTool::SetDevice(TDevice* device)
{
    // Stored before DrawOn, which falls back to Device() when it is given null. In the other
    // order, clearing the device would set up the sink for the previous one again.
    m_device = ElementHandle(device);
    DrawOn(device);
}

void TBGIFTool::DrawOn(TDevice* device)
{
    // Replacing m_sink destroys the old sink, so the font is given the new one at once. With no
    // device at all the font gets a null sink. A caller that lends a temporary device must call
    // this with null before freeing it, or the sink would outlive the device it draws on.
    if (!device) device = Device();
    m_sink = device ? DeviceSymbolSink(device) : nullptr;
    BGIF()->SetSink(m_sink.get());
}

TBGIFont* TBGIFTool::BGIF()
{
    if (auto* font = dynamic_cast<TBGIFont*>(ElementFromHandle(m_font))) return font;
    auto* font = new TBGIFont();
    AddElement(font);
    m_font = ElementHandle(font);
    // Gives a font made late the sink already in use; this is null as long as no device has been
    // set.
    font->SetSink(m_sink.get());
    return font;
}

// This is the description the tool fills for the font. Results such as the calculated rectangle
// are read from the font's own TextInfo instead.
TBGIText* TBGIFTool::TextInfo()
{
    if (auto* text = dynamic_cast<TBGIText*>(ElementFromHandle(m_text))) return text;
    auto* text = new TBGIText();
    AddElement(text);
    m_text = ElementHandle(text);
    return text;
}

// The text must not be null. One description object serves all texts, so each field set here is
// overwritten for the next one; the text itself is not changed.
void TBGIFTool::FillTextInfo(TOrvikTextElement* e)
{
    TBGIText& t = *TextInfo();
    t.Druh = e->Druh;
    t.Barva = e->Barva;
    t.Znacka = e->Znacka;
    t.Font = e->OrvikFont;
    t.Vyska = e->Height;
    t.KoefSirky = e->WidthCoef;
    t.Smer = e->Direction;
    t.Sklon = e->Slope;
    t.Rozestupy = e->Distance;
    t.Atributy = e->TextAtrib;
    t.RezimTextu = e->TextMode;
    TCoordinate* start = e->StartPoint();
    t.VychoziBod = {start->GetX(), start->GetY()};
    // Takes one byte per character, so the string is expected to hold codes up to 255 in the
    // text's own code page, not wider Unicode characters.
    const QByteArray text = e->Text().toLatin1();
    if (e->CodePage == cpWindows) {
        // The bytes and the code page change together: once recoded to 852 they must be labelled
        // cpLatin2, or the font would read the letters by the wrong table. Other texts pass with
        // their bytes and label unchanged.
        t.CodePage = cpLatin2;
        t.Veta = dx::encoding::WinToCP852(text);
    } else {
        t.CodePage = e->CodePage;
        t.Veta = text;
    }
    BGIF()->NastavInfo(t);
}

// ---------------------------------------------------------------- TCheckOrvikTextRectangle

void TCheckOrvikTextRectangle::DescribeClass(TClassBuilder<TCheckOrvikTextRectangle>& b)
{
    using T = TCheckOrvikTextRectangle;
    b.prop(
        "InfoByDruh", [](T* t) { return t->InfoByDruh; }, [](T* t, bool v) { t->InfoByDruh = v; });
    b.prop(
        "ColorByDruh", [](T* t) { return t->ColorByDruh; }, [](T* t, bool v) { t->ColorByDruh = v; });
}

QString TCheckOrvikTextRectangle::NumberToPropertyName(int number)
{
    switch (number) {
    case 2:
        return QStringLiteral("InfoByDruh");
    case 3:
        return QStringLiteral("ColorByDruh");
    default:
        return TBGIFTool::NumberToPropertyName(number);
    }
}

void TCheckOrvikTextRectangle::CHeckRectangle(TOrvikTextElement* e)
{
    // A null text, a geometry that is no text element or a missing device ends the call quietly
    // with the text unchanged. The callers here rely on that and do not test for it.
    auto* shape = e ? dynamic_cast<TTextElement*>(e->GetGeometry()) : nullptr;
    if (!shape || !Device()) return;
    FillTextInfo(e);
    TBGIFont* font = BGIF();
    // Has to follow FillTextInfo, so that the values of the kind replace those just copied from
    // the text. They are written back to the text as well, which keeps its stored font and size in
    // step with the rectangle measured below. The colour is left alone unless ColorByDruh is set.
    if (InfoByDruh) {
        font->NastavInfoPodleDruhu(e->Druh);
        const TBGIText& r = font->TextInfo();
        e->TextMode = r.RezimTextu;
        e->OrvikFont = r.Font;
        e->Height = r.Vyska;
        e->WidthCoef = r.KoefSirky;
        e->Slope = r.Sklon;
        e->Distance = r.Rozestupy;
        if (ColorByDruh) e->Barva = r.Barva;
    }
    font->CalculateOpsanyObdelnik();
    shape->SetByDoubleRect(font->TextInfo().FRect);
    TCoordinate* start = e->StartPoint();
    // The reference point is the start point of the text and not the centre of the new rectangle.
    shape->SetAbsRefX(start->GetX());
    shape->SetAbsRefY(start->GetY());
}

void TCheckOrvikTextRectangle::DoIt()
{
    const std::vector<TOrvikTextElement*> texts = ObjectsOf<TOrvikTextElement>(Input());
    auto* entity = dynamic_cast<TEntity*>(Input());
    // Whether progress is shown depends on all elements of the layer, but the bar counts texts
    // only: 200 elements with 30 texts among them give a bar from 0 to 29. An input that is a
    // single text shows none.
    const bool progress = entity && !dynamic_cast<TOrvikTextElement*>(Input()) && entity->Count() > 100;
    if (progress) StartProgress(Comment, 0, int(texts.size()) - 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (progress && i % 50 == 0) {
            SetProgress(int(i));
            ProcessPendingMessages();
        }
        CHeckRectangle(texts[i]);
    }
    if (progress) EndProgress();
}

// ---------------------------------------------------------------- TSeparateNoNumberTexts

void TSeparateNoNumberTexts::DescribeClass(TClassBuilder<TSeparateNoNumberTexts>& b)
{
    using T = TSeparateNoNumberTexts;
    b.prop(
        "Style", [](T* t) { return t->Style; }, [](T* t, qint32 v) { t->Style = v; });
    b.prop(
        "Style1", [](T* t) { return t->Style1; }, [](T* t, qint32 v) { t->Style1 = v; });
    b.prop(
        "AltStyle", [](T* t) { return t->AltStyle; }, [](T* t, qint32 v) { t->AltStyle = v; });
    b.prop(
        "AltStyle1", [](T* t) { return t->AltStyle1; }, [](T* t, qint32 v) { t->AltStyle1 = v; });
    b.prop(
        "NStyle", [](T* t) { return t->NStyle; }, [](T* t, qint32 v) { t->NStyle = v; });
    b.prop(
        "NAltStyle", [](T* t) { return t->NAltStyle; }, [](T* t, qint32 v) { t->NAltStyle = v; });
    b.prop(
        "LinkDistance", [](T* t) { return t->LinkDistance; }, [](T* t, double v) { t->LinkDistance = v; });
    b.prop(
        "NModify", [](T* t) { return t->NModify; }, [](T* t, qint32 v) { t->NModify = v; });
    b.readOnly("Lins", [](T* t) { return t->Lins(); }).never();
}

TEntity* TSeparateNoNumberTexts::Lins()
{
    // The collection is kept between runs and not emptied by DoIt, so dash parts of a later run
    // join the earlier ones.
    if (auto* held = dynamic_cast<TEntity*>(ElementFromHandle(m_lins))) return held;
    auto* made = new TOwnerEntity();
    made->SetName(QStringLiteral("LIN"));
    AddElement(made);
    m_lins = ElementHandle(made);
    return made;
}

void TSeparateNoNumberTexts::DoIt()
{
    // Error tells which condition failed: 1 for no input, 2 for no device, 3 for an input that is
    // no entity. These returns come before NModify is reset or a text is touched.
    TElement* in = Input();
    if (!in) {
        Error = 1;
        return;
    }
    if (!Device()) {
        Error = 2;
        return;
    }
    auto* input = dynamic_cast<TEntity*>(in);
    if (!input) {
        Error = 3;
        return;
    }
    Error = 0;
    NModify = 0;
    // Separate gives texts a new kind and makes parts without font or height, so CHeckRectangle
    // must take these from the kind. The flag stays set after the run.
    InfoByDruh = true;
    const int count = input->Count();
    const bool progress = count > 100;
    if (progress) StartProgress(Comment, 0, count - 1);
    // The texts there are now: the letter parts appended meanwhile are not
    // split again.
    std::vector<TOrvikTextElement*> texts;
    for (int i = 0; i < count; ++i)
        if (auto* t = dynamic_cast<TOrvikTextElement*>(input->Get(i));
            t && (t->Druh == Style || t->Druh == Style1 || t->Druh == AltStyle || t->Druh == AltStyle1))
            texts.push_back(t);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (progress && i % 50 == 0) {
            SetProgress(int(i));
            ProcessPendingMessages();
        }
        Separate(texts[i], input);
    }
    // Separate leaves an empty string in a text that had no number, and such texts are freed here.
    // So is any other Orvik text of the input that is empty, whatever its kind. The loop runs
    // backwards because freeing an element shifts the ones behind it.
    for (int i = input->Count() - 1; i >= 0; --i)
        if (auto* t = dynamic_cast<TOrvikTextElement*>(input->Get(i)); t && t->Text().isEmpty())
            input->FreeElementIndex(i);
    if (progress) EndProgress();
}

// Cuts the text from left to right. With "-st.123-" the parts are "-", "st.", "123" and "-". The
// original element keeps the number, the letters become a new text in the input and the dashes go
// to Lins.
void TSeparateNoNumberTexts::Separate(TOrvikTextElement* e, TEntity* input)
{
    if (e->NoGeometry()) return;
    const QString text = e->Text().trimmed();
    if (text.isEmpty()) return;
    const bool dash = text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('_'));
    // A text that starts with a digit and has no dash is already a plain number and is not counted
    // as modified. "123-" goes on and gives the number "123" and a trailing dash.
    if (text[0].isDigit() && !dash) return;
    ++NModify;
    SetProgressText(QString::number(NModify));

    // The parts from the left, blanks between them.
    int k = 0;
    const int n = int(text.size());
    auto isDash = [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); };
    auto blanks = [&] {
        while (k < n && text[k] == QLatin1Char(' ')) ++k;
    };
    // Returns the longest stretch of accepted characters from k and moves k past it. When the
    // first one does not fit, the part is empty and k stays, which is how absent parts come out.
    auto run = [&](auto accept) {
        const int from = k;
        while (k < n && accept(text[k])) ++k;
        return text.mid(from, k - from);
    };
    const QString lead = run(isDash);
    blanks();
    const QString letters = run([&](QChar c) { return c != QLatin1Char(' ') && !isDash(c) && !c.isDigit(); });
    blanks();
    // Accepts letters too, once the first digit or a blank has ended the letter part: "st 12a"
    // gives "st" and "12a".
    const QString number = run([&](QChar c) { return c != QLatin1Char(' ') && !isDash(c); });
    blanks();
    const QString trail = run(isDash);

    // DoIt lets only the four given kinds through, so anything but Style and Style1 is one of the
    // alternative kinds.
    const qint16 letterKind = qint16(e->Druh == Style || e->Druh == Style1 ? NStyle : NAltStyle);
    // Letters alone need no new element: the text changes its kind and is measured again in place.
    if (lead.isEmpty() && trail.isEmpty() && number.isEmpty()) {
        e->Druh = letterKind;
        CHeckRectangle(e);
        return;
    }
    TCoordinate* start = e->StartPoint();
    double x = start->GetX();
    const double y = start->GetY();
    // A new text of the part at x, measured.
    auto part = [&](const QString& t, qint16 kind) {
        // Font, height and spacing are not copied, because CHeckRectangle takes them from the
        // kind. The geometry and the start point must be set before that call: it needs the text
        // element, and it measures from the start. Until the caller adds the part to a collection,
        // nothing owns it.
        auto* made = new TOrvikTextElement();
        auto* shape = new TTextElement();
        shape->SetText(t);
        made->SetGeometry(shape);
        made->Druh = kind;
        made->Barva = e->Barva;
        made->Direction = e->Direction;
        made->TextAtrib = e->TextAtrib;
        made->CodePage = e->CodePage;
        made->StartPoint()->SetX(x);
        made->StartPoint()->SetY(y);
        CHeckRectangle(made);
        return made;
    };
    // x moves on to the right edge of each part just measured, with LinkDistance added only next
    // to dashes. With a distance of 2 and a start at 100, a dash ending at 105 puts the letters at
    // 107; if they end at 120 the number starts at 120, and if that ends at 150 the trailing dash
    // starts at 152.
    if (!lead.isEmpty()) {
        TOrvikTextElement* made = part(lead, e->Druh);
        Lins()->AddElement(made);
        x = made->GetGeometry()->MaxX() + LinkDistance;
    }
    if (!letters.isEmpty()) {
        TOrvikTextElement* made = part(letters, letterKind);
        input->AddElement(made);
        x = made->GetGeometry()->MaxX();
    }
    // Set even when there is no number: the empty string marks the element for removal at the end
    // of DoIt. It cannot be freed here, because part still copies from it for the trailing dash.
    e->SetText(number);
    if (!number.isEmpty()) {
        start->SetX(x);
        CHeckRectangle(e);
        x = e->GetGeometry()->MaxX() + LinkDistance;
    }
    if (!trail.isEmpty()) Lins()->AddElement(part(trail, e->Druh));
}

// ---------------------------------------------------------------- texts to lines and shapes

QString TOrvikTextToLines::NumberToPropertyName(int number)
{
    return number == 2 ? QStringLiteral("Output") : TBGIFTool::NumberToPropertyName(number);
}

bool TOrvikTextToLines::Prepare(TEntity*& input, TEntity*& output)
{
    // Set in advance, so that each early return reports it. The output is made only after the
    // device and input have passed, so a failed call leaves no empty collection behind.
    Error = 1;
    input = dynamic_cast<TEntity*>(Input());
    if (!Device() || !input) return false;
    output = OutputOf(*this);
    if (!output) return false;
    Error = 0;
    return true;
}

void TOrvikTextToLines::DoIt()
{
    TEntity* input = nullptr;
    TEntity* output = nullptr;
    if (!Prepare(input, output)) return;
    // The recording device and its strokes are children of the tool only for this run. The real
    // device is passed on to the recorder.
    auto* device = new TPolyLine_Device();
    AddElement(device);
    auto* strokes = new TGeometryElementCollection();
    AddElement(strokes);
    device->SetLines(strokes);
    device->SetDevice(Device());
    const int count = input->Count();
    const bool progress = count >= 51;
    if (progress) StartProgress(Comment, 0, count - 1);
    device->Reset();
    for (int i = 0; i < count; ++i) {
        if (progress && i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* text = dynamic_cast<TOrvikTextElement*>(input->Get(i));
        if (!text || text->NoGeometry()) continue;
        // Measures with the font on the real device and leaves this text's description in the font
        // for ZobrazText. Only the drawing itself goes to the recorder, so the sink is switched
        // over and back for each text.
        CHeckRectangle(text);
        DrawOn(device);
        BGIF()->ZobrazText();
        DrawOn(nullptr);
    }
    // The order matters: the recorder is closed before the strokes are read, and detached from the
    // collection before it is freed. The strokes are still needed for the conversion and go last.
    device->Close();
    device->SetLines(nullptr);
    FreeElement(device);
    StrokesToSimpleLines(*this, strokes, output);
    FreeElement(strokes);
    if (progress) EndProgress();
}

void TOrvikTextToShapes::DescribeClass(TClassBuilder<TOrvikTextToShapes>& b)
{
    using T = TOrvikTextToShapes;
    b.prop(
        "CreateGeometryElements", [](T* t) { return t->CreateGeometryElements; },
        [](T* t, bool v) { t->CreateGeometryElements = v; });
}

QString TOrvikTextToShapes::NumberToPropertyName(int number)
{
    return number == 3 ? QStringLiteral("CreateGeometryElements")
                       : TOrvikTextToLines::NumberToPropertyName(number);
}

void TOrvikTextToShapes::DoIt()
{
    TEntity* input = nullptr;
    TEntity* output = nullptr;
    if (!Prepare(input, output)) return;
    const int count = input->Count();
    const bool progress = count > 50;
    if (progress) StartProgress(Comment, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        if (progress && i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* text = dynamic_cast<TOrvikTextElement*>(input->Get(i));
        if (!text || text->NoGeometry()) continue;
        // Only fills the font's description, without CHeckRectangle, so the input texts keep their
        // rectangles and InfoByDruh has no effect here.
        FillTextInfo(text);
        TDoubleCoord lld, ppd, llh, pph;
        BGIF()->OpsanyKosodelnik(lld, ppd, llh, pph);
        // Around the parallelogram: lower left, lower right, upper right,
        // upper left.
        AddOutline(output, OutlineArea({lld, ppd, pph, llh}), CreateGeometryElements, text->Text());
    }
    if (auto* r = dynamic_cast<TRectEntity*>(output)) r->Update();
    if (progress) EndProgress();
}

// ---------------------------------------------------------------- points to lines and shapes

void TOrvikPointToLines::DescribeClass(TClassBuilder<TOrvikPointToLines>& b)
{
    using T = TOrvikPointToLines;
    b.prop("Device", &T::Device, &T::SetDevice).never();
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

// The symbol library is loaded in the constructor, once for each tool made, so DrawOn can rely on
// it being there.
TOrvikPointToLines::TOrvikPointToLines() : m_symbols(std::make_unique<TOrvikSymbols>())
{
    const QString service = EngineServiceDirectory();
    m_symbols->CreateAll(QDir(service).filePath(QStringLiteral("Fonty.txt")), service);
}

// Defined here because destroying the unique_ptr members needs the complete types of the sink and
// the symbol library, which the header only declares.
TOrvikPointToLines::~TOrvikPointToLines() = default;

QString TOrvikPointToLines::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Device");
    case 1:
        return QStringLiteral("Comment");
    case 2:
        return QStringLiteral("Output");
    default:
        return QString();
    }
}

TDevice* TOrvikPointToLines::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_device)); }

void TOrvikPointToLines::SetDevice(TDevice* device)
{
    // Stored before DrawOn, whose fallback for a null device reads this handle.
    m_device = ElementHandle(device);
    DrawOn(device);
}

void TOrvikPointToLines::DrawOn(TDevice* device)
{
    if (!device) device = Device();
    m_sink = device ? DeviceSymbolSink(device) : nullptr;
    m_symbols->SetDevice(m_sink.get());
}

bool TOrvikPointToLines::Prepare(TEntity*& input, TEntity*& output)
{
    Error = 1;
    input = dynamic_cast<TEntity*>(Input());
    if (!Device() || !input) return false;
    output = OutputOf(*this);
    if (!output) return false;
    Error = 0;
    return true;
}

void TOrvikPointToLines::DoIt()
{
    TEntity* input = nullptr;
    TEntity* output = nullptr;
    if (!Prepare(input, output)) return;
    auto* device = new TPolyLine_Device();
    AddElement(device);
    auto* strokes = new TGeometryElementCollection();
    AddElement(strokes);
    device->SetLines(strokes);
    device->SetDevice(Device());
    // The recorder stays in place for the whole loop, since nothing is measured on the real device
    // between the symbols.
    DrawOn(device);
    const int count = input->Count();
    const bool progress = count >= 51;
    if (progress) StartProgress(Comment, 0, count - 1);
    device->Reset();
    for (int i = 0; i < count; ++i) {
        if (progress && i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* point = dynamic_cast<TOrvikPointElement*>(input->Get(i));
        // Elements that are no Orvik points, and points without a geometry, give null and are
        // skipped.
        TGeometry* g = point ? point->GetGeometry() : nullptr;
        if (g) m_symbols->InterpretSymbol(*g, point->Znacka);
    }
    device->Close();
    // Puts the sink back on the real device while the recorder still exists; after FreeElement the
    // symbol library would be drawing on a freed device.
    DrawOn(nullptr);
    device->SetLines(nullptr);
    FreeElement(device);
    StrokesToSimpleLines(*this, strokes, output);
    FreeElement(strokes);
    if (progress) EndProgress();
}

void TOrvikPointToShapes::DescribeClass(TClassBuilder<TOrvikPointToShapes>& b)
{
    using T = TOrvikPointToShapes;
    b.prop(
        "CreateGeometryElements", [](T* t) { return t->CreateGeometryElements; },
        [](T* t, bool v) { t->CreateGeometryElements = v; });
}

QString TOrvikPointToShapes::NumberToPropertyName(int number)
{
    return number == 3 ? QStringLiteral("CreateGeometryElements")
                       : TOrvikPointToLines::NumberToPropertyName(number);
}

// Draws each symbol on its own into the strokes collection just to learn its extent, then throws
// the strokes away. The outline is an upright rectangle round the strokes, while the text tool
// gives a parallelogram that follows the slant.
void TOrvikPointToShapes::DoIt()
{
    TEntity* input = nullptr;
    TEntity* output = nullptr;
    if (!Prepare(input, output)) return;
    auto* device = new TPolyLine_Device();
    AddElement(device);
    auto* strokes = new TGeometryElementCollection();
    AddElement(strokes);
    device->SetLines(strokes);
    device->SetDevice(Device());
    DrawOn(device);
    const int count = input->Count();
    const bool progress = count > 50;
    if (progress) StartProgress(Comment, 0, count - 1);
    for (int i = 0; i < count; ++i) {
        if (progress && i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* point = dynamic_cast<TOrvikPointElement*>(input->Get(i));
        TGeometry* g = point ? point->GetGeometry() : nullptr;
        if (!g) continue;
        // Clears what the previous point left, so that the rectangle covers this symbol alone.
        strokes->FreeAll();
        device->Reset();
        Symbols()->InterpretSymbol(*g, point->Znacka);
        device->Close();
        strokes->ResetAndUpdate();
        // Valid only after Close and ResetAndUpdate have brought in the new strokes. Both the
        // rectangle and the drawn flag are taken before FreeAll empties the collection again.
        const TDoubleRect r = strokes->DoubleRect();
        const bool drawn = strokes->Count() > 0 && strokes->IsValid();
        strokes->FreeAll();
        // A symbol that draws nothing covers nothing: the rectangle of no
        // strokes is no place to put an outline.
        if (!drawn) continue;
        // Corners run from the lower left round to the upper left. The name joins the kind and the
        // symbol number, so kind 3 with symbol 17 becomes "3:17".
        AddOutline(output,
            OutlineArea({{r.MinX, r.MinY}, {r.MaxX, r.MinY}, {r.MaxX, r.MaxY}, {r.MinX, r.MaxY}}),
            CreateGeometryElements,
            QString::number(point->Druh) + QLatin1Char(':') + QString::number(point->Znacka));
    }
    // The sink leaves the recorder first, then the recorder leaves the strokes, and only then are
    // the two freed.
    DrawOn(nullptr);
    device->SetLines(nullptr);
    FreeElement(device);
    FreeElement(strokes);
    if (auto* r = dynamic_cast<TRectEntity*>(output)) r->Update();
    if (progress) EndProgress();
}
