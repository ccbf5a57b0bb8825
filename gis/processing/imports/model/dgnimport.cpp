/*
 * Turns the elements of a design file into map objects sorted by design level. DoIt reads the
 * whole file first, then makes Orvik points, lines and texts, or temporary texts, and puts them
 * into the container that Levels makes and keeps as the tool's output. FileName should be set
 * before that container is first asked for, as it gives the container its name. DoIt also takes
 * over the world's coordinate system, with which CreateICSRect converts rectangles.
 */
#include "gis/processing/imports/model/dgnimport.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcs.h"
#include "gis/geometry/wcsworld.h"
#include "gis/processing/imports/dgnfile.h"
#include "gis/processing/imports/model/parcelimport.h"
#include "gis/render/textdocument.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {
const char* const kUnit = "t_DGNImport";

// Keeps the order of the points and takes only x and y, so the map objects are flat even when the
// drawing is 3D.
std::vector<TDoubleCoord> Plane(const std::vector<dx::dgn::TDgnPoint>& points)
{
    std::vector<TDoubleCoord> out;
    out.reserve(points.size());
    for (const dx::dgn::TDgnPoint& p : points) out.push_back({p.x, p.y});
    return out;
}

// The Orvik font code and slant (degrees) of a design font number.
void OrvikFont(int font, int& code, double& slant)
{
    slant = 0;
    switch (font) {
    case 1:
    case 3:
    case 32:
        code = 8;
        break;
    case 2:
        code = 4;
        break;
    case 7:
        code = 9;
        break;
    case 23:
        code = 8;
        slant = 8;
        break;
    case 30:
        code = 5;
        slant = -15;
        break;
    case 31:
        code = 5;
        slant = 15;
        break;
    case 42:
        code = 1;
        break;
    case 43:
        code = 6;
        break;
    // A font not listed gets code 5 upright; fonts 30 and 31 share that code and differ from it by
    // their slant.
    default:
        code = 5;
        break;
    }
}

// Degrees as radians in [0, 2π).
double Radians(double degrees)
{
    // fmod keeps the sign of the angle, so a slant of -15 degrees gives -0.262 here and 6.021 once
    // the full turn is added.
    double r = std::fmod(degrees * std::numbers::pi / 180, 2 * std::numbers::pi);
    if (r < 0) r += 2 * std::numbers::pi;
    return r;
}

// Makes a text with its start at the element's first point, or at 0,0 when the element has no
// points. The new object passes to the caller, and DoIt puts it into a level.
TOrvikTextElement* MakeOrvikText(const dx::dgn::TDgnElement& e, bool is3d, double prep)
{
    int code = 5;
    double slant = 0;
    OrvikFont(e.font, code, slant);
    auto* t = new TOrvikTextElement();
    t->Cislo = 1;
    t->TextMode = 1;
    t->Druh = qint16(e.druh);
    t->Barva = qint16(e.barva);
    t->OrvikFont = quint8(code);
    t->Slope = Radians(slant);
    // The divisor depends on the Orvik font code: with heightMult 2000 and prep 1, code 5 (divisor
    // 6) gives a height of 2 and code 8 (divisor 20) gives 0.6. A prep of 0 counts as 1, and a
    // negative multiplier still gives a positive height.
    const double d = code == 1 ? 53 : (code == 4 || code == 8) ? 20 : code == 6 ? 25 : code == 9 ? 40 : 6;
    t->Height = std::abs(e.heightMult / 1000 * (6 / d) / (prep != 0 ? prep : 1));
    // Width relative to height, so lengthMult 1500 with heightMult 1000 gives 1.5, or 1.8 for font
    // 3. A zero height gives width 0 instead of a division by zero.
    double width = e.heightMult != 0 ? e.lengthMult / e.heightMult : 0;
    if (e.font == 3) width *= 1.2;
    if (e.font == 23) width *= 0.8;
    t->WidthCoef = width;
    t->Direction = is3d ? 0 : e.rotation;
    const dx::dgn::TDgnPoint origin = e.points.empty() ? dx::dgn::TDgnPoint {} : e.points.front();
    auto* shape = new TTextElement();
    shape->SetByDoubleRect({origin.x, origin.y, origin.x, origin.y});
    shape->SetText(e.text);
    t->SetGeometry(shape);
    TCoordinate* start = t->StartPoint();
    start->SetX(origin.x);
    start->SetY(origin.y);
    return t;
}
}  // namespace

KAVRA_IMPLEMENT(TDGNImport, kUnit)

void TDGNImport::DescribeClass(TClassBuilder<TDGNImport>& b)
{
    using E = TDGNImport;
    b.prop(
        "FileName", [](E* e) { return e->FileName; }, [](E* e, const QString& v) { e->FileName = v; });
    b.readOnly("Levels", [](E* e) { return e->Levels(); }).never();
    b.prop("TextStyles", &E::TextStyles, &E::SetTextStyles);
    b.prop(
        "AsTMPText", [](E* e) { return e->AsTMPText; }, [](E* e, bool v) { e->AsTMPText = v; });
    b.prop(
        "TMPTextColor", [](E* e) { return e->TMPTextColor; }, [](E* e, qint32 v) { e->TMPTextColor = v; });
    // Scripts know Ignore3d under this spelling, so the string must stay even if the field is
    // renamed.
    b.prop(
        "_ignor3d", [](E* e) { return e->Ignore3d; }, [](E* e, bool v) { e->Ignore3d = v; });
}

// An output that is already a TRectEntity is returned as it is; changing FileName later neither
// renames nor refills it.
TRectEntity* TDGNImport::Levels()
{
    if (auto* levels = dynamic_cast<TRectEntity*>(Output())) return levels;
    auto* levels = new TRectEntity();
    levels->SetName(FileName);
    for (int i = 0; i < 64; ++i) {
        auto* level = new TRectEntity();
        level->SetName(QStringLiteral("Level ") + QString::number(i));
        levels->AddElement(level);
    }
    SetOutput(levels);
    return levels;
}

// Finds the level by its name, so the names given in Levels must keep this form. The result is
// null for a number outside 0 to 63 and for a level that is no longer in the container.
TEntity* TDGNImport::GetLevel(int n)
{
    if (n < 0 || n > 63) return nullptr;
    return dynamic_cast<TEntity*>(Levels()->FindElementName(QStringLiteral("Level ") + QString::number(n)));
}

TWCS* TDGNImport::DEZ() const { return dynamic_cast<TWCS*>(ElementFromHandle(m_dez)); }

void TDGNImport::SetDEZ(TWCS* wcs) { m_dez = ElementHandle(wcs); }

// The corners are sorted after the conversion because it can swap them: 600000 and 600100 become
// -600000 and -600100, so the second one is then the minimum.
TRectangle* TDGNImport::CreateICSRect(double ymin, double xmin, double ymax, double xmax)
{
    TWCSReal x1 = ymin, y1 = xmin, x2 = ymax, y2 = xmax, z = 0;
    if (TWCS* wcs = DEZ()) {
        wcs->GiveICS(ymin, xmin, 0, x1, y1, z);
        wcs->GiveICS(ymax, xmax, 0, x2, y2, z);
    }
    return new TRectangle(TDoubleRect {double(std::min(x1, x2)), double(std::min(y1, y2)),
        double(std::max(x1, x2)), double(std::max(y1, y2))});
}

void TDGNImport::SetProtocol(const QString& text)
{
    PostTextMsg(8, text);
    ProcessPendingMessages();
}

void TDGNImport::DoIt()
{
    // Done before the check of the file name, so that a run without a file still sets the system
    // for CreateICSRect. A world that keeps no systems leaves DEZ as it was.
    if (auto* world = dynamic_cast<TWCSWorld*>(World())) SetDEZ(world->GetIDWCS(1));
    if (FileName.isEmpty()) return;
    QByteArray bytes;
    QString error;
    if (!dx::dgn::OpenDgn(FileName, &bytes, &error)) throw Exception(error);
    dx::dgn::TDgnOptions options;
    options.ignore3d = Ignore3d;
    const dx::dgn::TDgnDrawing drawing = dx::dgn::ReadDgn(bytes, options);
    TRectEntity* levels = Levels();
    // Progress is counted in bytes of the file: each element reports its offset, and both values
    // are capped to fit an int.
    StartProgress(
        QStringLiteral("Import souboru ") + FileName, 0, int(std::min<qsizetype>(bytes.size(), INT_MAX)));
    // Problems found by the reader are shown but do not stop the run; the elements it did read are
    // still imported.
    for (const dx::dgn::TDgnProblem& p : drawing.problems)
        dx::ui::ui().message(p.message, dx::ui::MessageKind::Error);
    TEntity* styles = TextStyles();
    TtmpText* lastText = nullptr;
    for (const dx::dgn::TDgnElement& e : drawing.elements) {
        SetProgress(int(std::min<int64_t>(e.offset, INT_MAX)));
        // The mask keeps the number within the 64 levels, so 20 stays 20 and 64 would go to level
        // 0.
        auto* level = static_cast<TRectEntity*>(GetLevel(e.level & 63));
        // Stays null for an element that adds no object of its own, such as a text line joined to
        // an earlier text.
        TElement* made = nullptr;
        switch (e.kind) {
        case dx::dgn::TDgnKind::Cell: {
            auto* point = new TOrvikPointElement();
            auto* shape = new TPointElement();
            const dx::dgn::TDgnPoint o = e.points.empty() ? dx::dgn::TDgnPoint {} : e.points.front();
            shape->SetX(o.x);
            shape->SetY(o.y);
            point->SetGeometry(shape);
            point->Cislo = 1;
            point->Presnost = 9;
            point->Znacka = 0;
            point->Druh = qint16(e.druh);
            point->Barva = qint16(e.barva);
            point->SetName(e.text);
            made = point;
            break;
        }
        case dx::dgn::TDgnKind::Line:
        case dx::dgn::TDgnKind::Arc: {
            auto* shape = new TPolyLineElement();
            shape->SetCoords(Plane(e.points));
            shape->RecalculateRect();
            auto* line = new TOrvikLineElement();
            line->SetGeometry(shape);
            line->Cislo = 1;
            // The points of an arc become plain vertices like those of a line; only the lower
            // Presnost tells them apart.
            line->Presnost = e.kind == dx::dgn::TDgnKind::Arc ? 5 : 9;
            line->Symbol = 0;
            line->Druh = qint16(e.druh);
            line->Barva = qint16(e.barva);
            made = line;
            break;
        }
        case dx::dgn::TDgnKind::Text:
        case dx::dgn::TDgnKind::TextNode: {
            // As Orvik texts, a text node makes nothing itself and each of its lines becomes a
            // separate text.
            if (!AsTMPText) {
                if (e.kind == dx::dgn::TDgnKind::Text)
                    made = MakeOrvikText(e, drawing.is3d, double(drawing.prep));
                break;
            }
            if (drawing.is3d) break;
            // A text that is part of a complex element is joined to the last temporary text made,
            // normally that of its node, which starts empty. Lines "12" and "3" give "12", a line
            // break and "3"; the first line gets no break before it. With no earlier text it
            // becomes a text of its own.
            if (e.kind == dx::dgn::TDgnKind::Text && e.complex && lastText) {
                if (!lastText->Text.isEmpty()) lastText->Text += QStringLiteral("\r\n");
                lastText->Text += e.text;
                lastText->SetName(lastText->Text);
                break;
            }
            auto* t = new TtmpText();
            if (e.kind == dx::dgn::TDgnKind::Text) {
                t->Text = e.text;
                t->SetName(e.text);
            }
            t->FontCode = e.font;
            t->FontName = QStringLiteral("Arial");
            t->FontStyle = 0;
            t->TextColor = 0;
            t->TextSize = 0;
            // The paragraph style named by the font number gives its font,
            // its font style (bold, italic, underline, strike-out), colour
            // and size.
            if (auto* style = dynamic_cast<textdoc::TParagraphStyle*>(
                    styles ? styles->FindElementName(QString::number(e.font)) : nullptr)) {
                t->FontName = style->FontName;
                // Only the four low bits are kept, one for each font style; 3 is bold and italic.
                t->FontStyle = quint8(style->FontStyle & 15);
                t->TextColor = style->TextColor;
                t->TextSize = style->TextSize;
            }
            // Zero means that no colour was chosen, so the style's colour stays; 7 would replace a
            // style's 255.
            if (TMPTextColor != 0) t->TextColor = TMPTextColor;
            t->SetByDoubleRect(TDoubleRect {std::min(e.low.x, e.high.x), std::min(e.low.y, e.high.y),
                std::max(e.low.x, e.high.x), std::max(e.low.y, e.high.y)});
            if (!e.points.empty()) {
                t->SetAbsRefX(e.points.front().x);
                t->SetAbsRefY(e.points.front().y);
            }
            t->TextAngle = e.rotation;
            t->TextHeight = e.heightMult * 6 / 1000000.0;
            lastText = t;
            made = t;
            break;
        }
        }
        if (made) level->AddAndUpdateRect(made);
        if (level->Count() > 0) levels->UpdateRect(level);
    }
    // Looked up by name again, since a level may already be gone; a level with elements stays.
    for (int i = 63; i >= 0; --i)
        if (TEntity* level = GetLevel(i); level && level->NoElements()) levels->FreeElement(level);
    EndProgress();
}
