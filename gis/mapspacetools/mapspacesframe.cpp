/*
 * Shows the sheet names under the mouse, draws the sheet grids over a finished view and zooms to a
 * sheet by name. The 1:50000 list and the two TMaps_SK systems are read on first need, added as
 * children and then held by handle; m_busy marks a read in progress, during which neither SMO()
 * nor LoadSystem starts another. HandleMessage drives the rest: a tm_ReView followed by tm_Done
 * leads to DrawGrids, and a mouse move leads to ShowNamesAt while the frame is active. SetActive
 * fills the lists before it makes the window.
 */
#include "gis/mapspacetools/mapspacesframe.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "gis/mapspaces/smo.h"
#include "gis/processing/imports/model/sheetinterpret.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/interaction.h"
#include "platform/paths/rootpaths.h"

#include <QPen>

#include <cmath>
#include <memory>

namespace {

const char* const kUnit = "MapSpacesFrame";
// The position is the system's index throughout: 0 and 1 also pick the entry in m_sk, m_skTried,
// m_sections and m_skNames, so the order must stay.
const char* const kSystemFiles[2] = {"VAV/Klady/Gusterberg.kvr", "VAV/Klady/Stepan.kvr"};

void SolidPen(TDevice* device, qint32 color)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    device->SetPen(pen);
    device->SetXorMode(false);
}

void Line(TDevice* device, double x1, double y1, double x2, double y2)
{
    device->MoveTo(x1, y1);
    device->LineTo(x2, y2);
}

}  // namespace

KAVRA_IMPLEMENT(TMapSpacesFrame, kUnit)

void TMapSpacesFrame::DescribeClass(TClassBuilder<TMapSpacesFrame>& b)
{
    using C = TMapSpacesFrame;
// The property's name is the field's name, so renaming a field renames the property too. Only
// fields whose change needs no further step go through this macro; those with a setter are listed
// by hand.
#define DX_FIELD(name)                                                                                       \
    b.prop(                                                                                                  \
        #name, [](C* c) { return c->name; }, [](C* c, decltype(C::name) v) { c->name = v; })
    b.prop("Active", &C::Active, &C::SetActive);
    DX_FIELD(FormLeft);
    DX_FIELD(FormTop);
    DX_FIELD(ShowSMO);
    DX_FIELD(ShowSMOScale);
    DX_FIELD(ShowSMOColor);
    DX_FIELD(ShowSMOOverlay);
    DX_FIELD(ShowSMOOverlayColor);
    DX_FIELD(ShowSMOOverlayH);
    DX_FIELD(ShowSMOOverlayV);
    DX_FIELD(ShowGusterberg);
    DX_FIELD(ShowStepan);
    DX_FIELD(ShowGusterbergColor);
    DX_FIELD(ShowStepanColor);
    b.prop("ShowGusterbergSections", &C::ShowGusterbergSections, &C::SetShowGusterbergSections);
    b.prop("ShowStepanSections", &C::ShowStepanSections, &C::SetShowStepanSections);
    DX_FIELD(ShowGusterbergSectionsColor);
    DX_FIELD(ShowStepanSectionsColor);
#undef DX_FIELD
    b.writeOnly("FindGusterbergName", &C::FindGusterbergName).never();
    b.writeOnly("FindStepanName", &C::FindStepanName).never();
    b.writeOnly("FindSMOName", &C::FindSMOName).never();
}

namespace {
TMapSpacesWindowMaker& WindowMaker()
{
    // A function-local static exists from the first call on, whatever the order of start-up. Until
    // a maker is set it is empty, and SetActive then opens no window.
    static TMapSpacesWindowMaker maker;
    return maker;
}
}  // namespace

void SetMapSpacesWindowMaker(TMapSpacesWindowMaker maker) { WindowMaker() = std::move(maker); }

TMapSpacesFrame::~TMapSpacesFrame()
{
    // The window was made with a reference to this frame, so it goes while the frame's members
    // still stand.
    m_window.reset();
    m_open = false;
}

TSMO* TMapSpacesFrame::SMO()
{
    if (auto* s = dynamic_cast<TSMO*>(ElementFromHandle(m_smo))) return s;
    if (m_busy) return nullptr;
    m_busy = true;
    auto* smo = new TSMO();
    // The list is a child and held by handle before the reading starts, so one that fails halfway
    // is neither lost nor read again on the next call.
    AddElement(smo);
    m_smo = ElementHandle(smo);
    try {
        smo->Create_SMO_50_ByScript(ExpandRootPath(QStringLiteral("MAPLSMO.TXT")));
    } catch (const std::exception&) {
        // A list that cannot be read leaves the sheets read before it.
    }
    m_busy = false;
    return smo;
}

TMaps_SK* TMapSpacesFrame::LoadSystem(int which)
{
    if (auto* s = dynamic_cast<TMaps_SK*>(ElementFromHandle(m_sk[which]))) return s;
    if (m_skTried[which] || m_busy) return nullptr;
    // Set before the file is opened, so a load that gives no system is not repeated at each mouse
    // move or redraw. A call turned away by m_busy does not get here and keeps its one try.
    m_skTried[which] = true;
    m_busy = true;
    std::unique_ptr<TElement> loaded(
        LoadElementFile(ExpandRootPath(QString::fromLatin1(kSystemFiles[which]))));
    m_busy = false;
    auto* system = dynamic_cast<TMaps_SK*>(loaded.get());
    if (!system) return nullptr;
    loaded.release();
    system->Sections = m_sections[which];
    AddElement(system);
    m_sk[which] = ElementHandle(system);
    return system;
}

TMaps_SK* TMapSpacesFrame::Gusterberg() { return LoadSystem(0); }
TMaps_SK* TMapSpacesFrame::Stepan() { return LoadSystem(1); }

void TMapSpacesFrame::SetShowGusterbergSections(bool v)
{
    m_sections[0] = v;
    // The element is looked up by handle and not through Gusterberg(), so setting the property
    // does not load the file; LoadSystem passes m_sections on later.
    if (auto* s = dynamic_cast<TMaps_SK*>(ElementFromHandle(m_sk[0]))) s->Sections = v;
}

void TMapSpacesFrame::SetShowStepanSections(bool v)
{
    m_sections[1] = v;
    if (auto* s = dynamic_cast<TMaps_SK*>(ElementFromHandle(m_sk[1]))) s->Sections = v;
}

void TMapSpacesFrame::SetActive(bool open)
{
    if (open == m_open) return;
    m_open = open;
    if (!open) {
        if (m_window) {
            // The place must be read before the window goes.
            FormLeft = m_window->Left();
            FormTop = m_window->Top();
        }
        m_window.reset();
        return;
    }
    m_abbrevs.clear();
    if (TSMO* smo = SMO())
        for (int c = 0; c < smo->ColumnCount(); ++c)
            for (int k = 0; TSpaces* col = smo->GetColumn(c); ++k) {
                if (k >= col->Count()) break;
                if (auto* s = dynamic_cast<TMapSpace*>(col->GetSpace(k))) m_abbrevs << s->Abbrev();
            }
    m_abbrevs.sort();
    m_smoNames = QStringList(5, QString());
    m_skNames[0] = m_skNames[1] = QStringLiteral("Mimo klad");
    if (WindowMaker()) m_window = WindowMaker()(*this);
}

void TMapSpacesFrame::CadastralName(int which, double x, double y)
{
    TMaps_SK* system = LoadSystem(which);
    if (!system) {
        m_skNames[which] = QStringLiteral("Error");
        return;
    }
    TMap_SK* sheet = system->GetMapByXY(x, y);
    if (!sheet)
        m_skNames[which] = QStringLiteral("Mimo klad");
    else if (m_sections[which]) {
        sheet->SectionByXY(x, y);
        m_skNames[which] = dx::sheets::SheetFullName(sheet->Sheet());
    } else
        m_skNames[which] = sheet->GetName();
}

void TMapSpacesFrame::ShowNamesAt(double x, double y)
{
    // While a file is being read SMO() can give null, and the names shown before then stay.
    if (TSMO* smo = SMO()) {
        QString n50, n25, n10, n5, n2;
        smo->GetSMONamesByCoord(x, y, n50, n25, n10, n5, n2);
        m_smoNames = {n50, n25, n10, n5, n2};
    }
    CadastralName(0, x, y);
    CadastralName(1, x, y);
    if (m_window) m_window->Refresh();
}

TInterpretMap_SK* TMapSpacesFrame::SKInterpret()
{
    if (auto* held = dynamic_cast<TInterpretMap_SK*>(ElementFromHandle(m_skInterpret))) return held;
    auto* made = new TInterpretMap_SK();
    made->NoSelect = true;
    AddElement(made);
    m_skInterpret = ElementHandle(made);
    return made;
}

void TMapSpacesFrame::DrawGrids(TDevice* device)
{
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    const bool shown[2] = {ShowGusterberg, ShowStepan};
    const bool sections[2] = {ShowGusterbergSections(), ShowStepanSections()};
    const qint32 colors[2] = {ShowGusterbergColor, ShowStepanColor};
    const qint32 sectionColors[2] = {ShowGusterbergSectionsColor, ShowStepanSectionsColor};
    for (int which = 0; which < 2; ++which) {
        if (!shown[which]) continue;
        TMaps_SK* system = LoadSystem(which);
        if (!system) continue;
        TInterpretMap_SK* interpret = SKInterpret();
        // One interpreter serves both systems, so its settings are given anew each time round and
        // the input is taken away at the end.
        interpret->ShowSections = sections[which];
        interpret->Color = colors[which];
        interpret->SectionsColor = sectionColors[which];
        interpret->SetInput(system);
        interpret->SetDevice(device);
        interpret->Reset(device);
        interpret->DoIt();
        interpret->Close();
        interpret->SetInput(nullptr);
    }
    if (!ShowSMO) return;
    const TDoubleRect v = projection->CLipModelView();
    // The size of a 1:5000 sheet, which also serves for a ShowSMOScale not listed below.
    double stepX = 2500, stepY = 2000;
    switch (ShowSMOScale) {
    case 50000:
        stepX = 25000, stepY = 20000;
        break;
    case 25000:
        stepX = 12500, stepY = 10000;
        break;
    case 10000:
        stepX = 5000, stepY = 4000;
        break;
    default:
        break;
    }
    // trunc rounds towards zero, so at negative coordinates the first line is not west of the
    // view: MinX -1026300 / 2500 is -410.52, cut to -410, which gives -1025000.
    const double firstX = std::trunc(v.MinX / stepX) * stepX;
    const double firstY = std::trunc(v.MinY / stepY) * stepY;
    // A view far larger than the grid draws nothing rather than lines
    // without end.
    if ((v.MaxX - firstX) / stepX > 100000 || (v.MaxY - firstY) / stepY > 100000) return;
    if (ShowSMOOverlay) {
        SolidPen(device, ShowSMOOverlayColor);
        const double h = ShowSMOOverlayH, w = ShowSMOOverlayV;
        // The line left of firstX may lie outside the view while its parallel, h to the right, is
        // inside. With MinX -1027400, h 200 and a step of 2500, firstX is -1025000; -1027500 + 200
        // is -1027300, right of MinX, so the loop starts at -1027500.
        double g = v.MinX < firstX - stepX + h ? firstX - stepX : firstX;
        for (; g - h <= v.MaxX; g += stepX) {
            if (g - h >= v.MinX) Line(device, g - h, v.MinY, g - h, v.MaxY);
            if (g + h <= v.MaxX) Line(device, g + h, v.MinY, g + h, v.MaxY);
        }
        g = v.MinY < firstY - stepY + w ? firstY - stepY : firstY;
        for (; g - w <= v.MaxY; g += stepY) {
            if (g - w >= v.MinY) Line(device, v.MinX, g - w, v.MaxX, g - w);
            if (g + w <= v.MaxY) Line(device, v.MinX, g + w, v.MaxX, g + w);
        }
    }
    // The grid is drawn after the overlay and so lies on top of it.
    SolidPen(device, ShowSMOColor);
    for (double g = firstX; g <= v.MaxX; g += stepX) Line(device, g, v.MinY, g, v.MaxY);
    for (double g = firstY; g <= v.MaxY; g += stepY) Line(device, v.MinX, g, v.MaxX, g);
}

void TMapSpacesFrame::ZoomTo(TElement* element)
{
    auto* form = dynamic_cast<TGraphicForm*>(FindClassInOwners(&TGraphicForm::StaticClass()));
    if (!form || !element) return;
    form->SetElementForProjection(element);
    // Queued messages run here while the element still exists: FindSMOName and the section
    // searches free theirs soon after ZoomTo returns.
    ProcessPendingMessages();
}

void TMapSpacesFrame::FindSMOName(const QString& abbrev)
{
    TDoubleRect box;
    if (!SMOFindRect(abbrev, box)) return;
    auto rect = std::make_unique<TRectEntity>();
    rect->SetByDoubleRect(box);
    ZoomTo(rect.get());
}

bool TMapSpacesFrame::SMOFindRect(const QString& abbrev, TDoubleRect& box)
{
    TSMO* smo = SMO();
    TSMO_50* sheet = smo ? smo->Get_SMO_50_ByAbbrev(abbrev) : nullptr;
    if (!sheet) return false;
    bool ok = false;
    int c = Combo_SMO_Col.toInt(&ok);
    if (!ok) c = 0;
    int r = Combo_SMO_Row.toInt(&ok);
    if (!ok) r = 0;
    // Columns count west and rows south from the north-east corner. For a corner at -250000,
    // -400000 with column 6 and row 4 the box is x -267500 to -265000 and y -410000 to -408000.
    box.MaxX = sheet->MaxX() - c * 2500.0;
    box.MaxY = sheet->MaxY() - r * 2000.0;
    box.MinX = box.MaxX - 2500;
    box.MinY = box.MaxY - 2000;
    return true;
}

void TMapSpacesFrame::FindGusterbergName(const QString& name)
{
    TMaps_SK* system = Gusterberg();
    TMap_SK* sheet = system ? system->GetMapByName(name) : nullptr;
    if (!sheet) return;
    if (m_sections[0]) {
        std::unique_ptr<TMap_SK> section(sheet->CreateSection(Combo_G_Section.toInt()));
        ZoomTo(section.get());
    } else
        ZoomTo(sheet);
}

void TMapSpacesFrame::FindStepanName(const QString& name)
{
    TMaps_SK* system = Stepan();
    TMap_SK* sheet = system ? system->GetMapByName(name) : nullptr;
    if (!sheet) return;
    if (m_sections[1]) {
        std::unique_ptr<TMap_SK> section(sheet->CreateSection(Combo_S_Section.toInt()));
        ZoomTo(section.get());
    } else
        ZoomTo(sheet);
}

void TMapSpacesFrame::HandleMessage(TKavraMessage*& message, bool& handled)
{
    if (!message) return;
    switch (message->Message) {
    case tm_ReView:
        m_waitForDone = true;
        break;
    case tm_Done:
        // The flag lets the grids be drawn once after a tm_ReView, and only when the tm_Done comes
        // from a TUniversalInterpret. It is cleared first, so a tm_Done arriving during DrawGrids
        // does not start the drawing again.
        if (m_waitForDone && dynamic_cast<TUniversalInterpret*>(message->Sender())) {
            m_waitForDone = false;
            DrawGrids(Device());
        }
        break;
    case tm_MouseMove:
        // Without the test of m_open the first mouse move would read the files for an inactive
        // frame.
        if (auto* mouse = dynamic_cast<TKavraMouseEvent*>(message); mouse && m_open && !m_busy && Device()) {
            TPageProjection* p = Device()->Projection();
            if (p) ShowNamesAt(p->GetModelX(mouse->FX), p->GetModelY(mouse->FY));
        }
        break;
    case tm_Hide:
        // Only the frame's own tm_Hide closes it, and that message does not reach the base class;
        // the others go on to TKavraFrame.
        if (message->Sender() == this) {
            SetActive(false);
            handled = true;
            return;
        }
        break;
    default:
        break;
    }
    TKavraFrame::HandleMessage(message, handled);
}

void RegisterMapSpaceToolClasses() { RegisterKavraClass<TMapSpacesFrame>(); }
