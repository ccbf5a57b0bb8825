/*
 * Two mouse-driven map editors that place loop symbols: TSluckovani moves a line between the DET
 * and SLU layers with a symbol on it, and TPulslucky stores or deletes a pair of point symbols
 * between two places on DET lines. On activation both resolve their layers by name, build
 * quadtrees over them and load the symbols. Mouse moves then search the trees and set the cursor,
 * and a mouse release acts on what the last move found, with m_status telling which step is under
 * way. Previews are drawn in XOR mode, so state may change only between an erasing and a redrawing
 * call of XORDraw().
 */
#include "gis/cadastre/forest/linkloops.h"

#include "core/model/registry.h"
#include "core/tools/tool.h"
#include "gis/engine/enginedirs.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/render/layers/devicesymbols.h"
#include "gis/render/symbols/pointsymbols.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/interaction.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QPen>
#include <QRegularExpression>

#include <cmath>
#include <numbers>

namespace {
const char* const kUnit = "E_Sluckovani";
constexpr qint32 kSilver = 12632256;

// The slot is a static inside the function, so it exists from the first call on, even when that
// call comes from another file's static initialiser. The reference lets one function serve for
// both reading and setting.
TSluckovaniDialogFactory*& InstalledFactory()
{
    static TSluckovaniDialogFactory* factory = nullptr;
    return factory;
}

// Stands in for a real panel when no factory supplied one. It just remembers the two flags, so the
// dialog works the same without widgets.
class TPlainSluckovaniPanel : public TSluckovaniDialogPanel {
public:
    void SetSlucka(bool checked) override { m_checked = checked; }
    bool Slucka() const override { return m_checked; }
    void SetButtonsEnabled(bool enabled) override { m_enabled = enabled; }
    bool ButtonsEnabled() const override { return m_enabled; }

private:
    bool m_checked = true;
    bool m_enabled = true;
};

// The symbol set of Fonty.txt in the service directory, when the file is
// there.
std::unique_ptr<TOrvikSymbols> LoadSymbols()
{
    const QString dir = EngineServiceDirectory();
    const QString file = QDir(dir).filePath(QStringLiteral("Fonty.txt"));
    if (!QFileInfo(file).isFile()) return nullptr;
    auto symbols = std::make_unique<TOrvikSymbols>();
    symbols->CreateAll(file, dir);
    // Symbols without a font count as no symbols at all. The editors then hold a null m_symbols
    // and skip painting, while the lines of the preview are still drawn.
    if (!symbols->HasFont()) return nullptr;
    return symbols;
}

// A null level gives an empty tree, not a null one, so a later search simply finds nothing.
// Elements without a valid rectangle are left out and cannot be picked with the mouse. The caller
// takes the new tree over through SetQT().
TRectEntityQTree* BuildTree(TEntity* level, const char* name)
{
    auto* tree = new TRectEntityQTree();
    tree->SetName(QLatin1String(name));
    for (int i = 0; level && i < level->Count(); ++i)
        if (auto* r = dynamic_cast<TRectEntity*>(level->Get(i)); r && r->IsValid()) tree->Extend(r);
    return tree;
}

TElement* FindIn(
    TRectEntityQTree* tree, TFindRectEntityInQTreeByXY* finder, double x, double y, double tolerance)
{
    if (!tree || !finder) return nullptr;
    finder->SetInput(tree);
    // The output is cleared before the search so that a miss cannot return the previous hit, and
    // again afterwards so that the finder does not keep the element it found.
    finder->SetOutput(nullptr);
    finder->X = x;
    finder->Y = y;
    finder->Tolerance = tolerance;
    finder->DoIt();
    TElement* found = finder->Output();
    finder->SetOutput(nullptr);
    return found;
}

// Takes the element out of every quadtree leaf of the tree that holds it.
void RemoveFromTree(TElement* e, TRectEntityQTree* tree)
{
    if (!e || !tree) return;
    // The loop runs backwards because taking the element out of a leaf shortens its list of
    // owners. Going upwards, removal at index 1 would move owner 2 to index 1 and skip it. The
    // test of Top() leaves the leaves of other trees alone.
    for (int i = e->GetOwnersCount() - 1; i >= 0; --i)
        if (auto* leaf = dynamic_cast<TQTree*>(e->GetOwnerEntity(i)); leaf && leaf->Top() == tree)
            leaf->RemoveElement(e);
}
}  // namespace

TSluckovaniDialogFactory* SluckovaniDialogFactory() { return InstalledFactory(); }

// Returns the factory that was set before, so a caller can put it back. The pointer is stored but
// not deleted here, so the factory has to live as long as it is installed.
TSluckovaniDialogFactory* SetSluckovaniDialogFactory(TSluckovaniDialogFactory* factory)
{
    TSluckovaniDialogFactory* old = InstalledFactory();
    InstalledFactory() = factory;
    return old;
}

// ---------------------------------------------------------------- TSluckovaniDialog

KAVRA_IMPLEMENT(TSluckovaniDialog, kUnit)

void TSluckovaniDialog::DescribeClass(TClassBuilder<TSluckovaniDialog>& b)
{
    using D = TSluckovaniDialog;
    // Both directions go through Panel(), so even reading this property asks for the form.
    b.prop(
        "Slucka", [](D* d) { return d->Slucka(); }, [](D* d, bool v) { d->SetSlucka(v); });
}

TSluckovaniDialog::~TSluckovaniDialog() = default;

// The panel is replaced only when the form is a TDialogForm, a factory is installed and the
// factory returns a panel. In the other cases m_panel stays as it was and Panel() fills the gap.
std::unique_ptr<TToolForm> TSluckovaniDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TSluckovaniDialogFactory* factory = SluckovaniDialogFactory())
            if (auto panel = factory->CreateSluckovaniPanel(*dialog, *this)) m_panel = std::move(panel);
    return form;
}

TSluckovaniDialogPanel& TSluckovaniDialog::Panel()
{
    // Called for its effect, not its result: creating the form runs CreateForm(), which may set
    // m_panel. The plain panel must therefore not be made before this call.
    Form();
    if (!m_panel) m_panel = std::make_unique<TPlainSluckovaniPanel>();
    return *m_panel;
}

bool TSluckovaniDialog::Slucka() { return Panel().Slucka(); }

// The angle and position buttons follow the check box, since without a loop there is nothing to
// turn or move.
void TSluckovaniDialog::SetSlucka(bool v)
{
    Panel().SetSlucka(v);
    Panel().SetButtonsEnabled(v);
}

void TSluckovaniDialog::SluckaClicked(bool checked)
{
    TSluckovaniDialogPanel& panel = Panel();
    panel.SetSlucka(checked);
    panel.SetButtonsEnabled(checked);
    // The panel has to be updated before this message goes out. On_tm_Resize() of the editor
    // answers it by reading the flag back through LoopShown() and redrawing the line with or
    // without its loop.
    PostMsgToOwners(tm_Resize, nullptr, false);
    ProcessPendingMessages();
}

// Asks by text input in place of a window. The typed number is used directly as the result code,
// so the numbers in the choices must agree with the sdr constants. No answer, text that is not a
// number and a number out of range all count as Storno.
int TSluckovaniDialog::AskWithoutWindow()
{
    TSluckovaniDialogPanel& panel = Panel();
    QStringList choices {QStringLiteral("1 OK"), QStringLiteral("2 Storno")};
    if (panel.ButtonsEnabled())
        choices << QString::fromUtf8("3 Úhel slučky") << QString::fromUtf8("4 Pozice sl.");
    const std::optional<QString> answer
        = dx::ui::ui().inputText(Caption(), choices.join(QStringLiteral(", ")), QStringLiteral("1"));
    if (!answer) return sdrStorno;
    bool ok = false;
    const int result = answer->trimmed().toInt(&ok);
    if (!ok || result < sdrOK || result > sdrPosition) return sdrStorno;
    // With the buttons disabled choices 3 and 4 are not offered, but they can still be typed.
    // Typing 3 then gives Storno.
    if (result >= sdrAngle && !panel.ButtonsEnabled()) return sdrStorno;
    return result;
}

// ---------------------------------------------------------------- TSluckovani

KAVRA_IMPLEMENT(TSluckovani, kUnit)

void TSluckovani::DescribeClass(TClassBuilder<TSluckovani>& b)
{
    using E = TSluckovani;
    b.prop("DetLevel", &E::DetLevel, &E::SetDetLevel);
    b.prop("SLULevel", &E::SLULevel, &E::SetSLULevel);
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
    b.prop(
        "Slucka", [](E* e) { return e->Slucka; }, [](E* e, qint32 v) { e->Slucka = v; });
    b.prop(
        "RepairOnly", [](E* e) { return e->RepairOnly; }, [](E* e, bool v) { e->RepairOnly = v; });
    b.prop("DruhyList", &E::DruhyList, &E::SetDruhyList);
    b.prop(
        "ErrorDruhMessage", [](E* e) { return e->ErrorDruhMessage; },
        [](E* e, const QString& v) { e->ErrorDruhMessage = v; });
    b.prop(
        "ErrorAreaBorderMessage", [](E* e) { return e->ErrorAreaBorderMessage; },
        [](E* e, const QString& v) { e->ErrorAreaBorderMessage = v; });
    b.prop(
        "ErrorToolMessage", [](E* e) { return e->ErrorToolMessage; },
        [](E* e, const QString& v) { e->ErrorToolMessage = v; });
    b.prop(
        "CheckAreaClassName", [](E* e) { return e->CheckAreaClassName; },
        [](E* e, const QString& v) { e->CheckAreaClassName = v; });
    b.prop("CheckTool", &E::CheckTool, &E::SetCheckTool);
}

TSluckovani::TSluckovani() { Color = kSilver; }
TSluckovani::~TSluckovani() = default;

// Keeps the name beside the handle because On_Activate() calls the setter again with the stored
// name, so a level that appeared after the property was set is still found. The argument is then
// m_detLevelName itself, which QString assignment allows.
void TSluckovani::SetDetLevel(const QString& v)
{
    m_detLevelName = v;
    m_detLayer = ElementHandle(FindLevel(v));
}

void TSluckovani::SetSLULevel(const QString& v)
{
    m_sluLevelName = v;
    m_sluLayer = ElementHandle(FindLevel(v));
}

void TSluckovani::SetDruhyList(const QString& v)
{
    m_druhyList = v;
    Druhy.clear();
    // The text is kept as given, while the numbers are rebuilt from scratch. "1, 2;x 5" gives 1, 2
    // and 5, the piece that is no number being dropped. An empty list leaves Druhy empty, and
    // CheckDruh() then refuses every line it looks at.
    for (const QString& piece : v.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 n = piece.toInt(&ok);
        if (ok) Druhy.push_back(n);
    }
}

TBooleanTool* TSluckovani::CheckTool() const
{
    return dynamic_cast<TBooleanTool*>(ElementFromHandle(m_checkTool));
}
void TSluckovani::SetCheckTool(TBooleanTool* tool) { ExchangeSubTool(m_checkTool, tool); }
// Layers and trees are kept as handles and looked up at each use. The result may be null, when the
// handle leads to nothing or to an element of another type, so callers have to test it.
TEntity* TSluckovani::DetLayer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_detLayer)); }
TEntity* TSluckovani::SluLayer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_sluLayer)); }
TRectEntityQTree* TSluckovani::DetQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_detQT));
}
TRectEntityQTree* TSluckovani::SluQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_sluQT));
}
TOrvikLineElement* TSluckovani::Line() const { return dynamic_cast<TOrvikLineElement*>(Input()); }
bool TSluckovani::SymbolsLoaded() const { return m_symbols != nullptr; }

void TSluckovani::SetQT(quint32& ref, TRectEntityQTree* tree)
{
    TElement* old = ElementFromHandle(ref);
    if (old == tree) return;
    // The new tree is stored and held before the old one is released, so the reference does not
    // point to a tree that has just been let go. Setting the same tree again must change nothing,
    // hence the early return.
    ref = ElementHandle(tree);
    Hold(tree);
    if (old) Release(old);
}

// The numbers are positions in the list of RegisterCursors(): 0 is NOSELECT, 4 is SLUANGLE and 3
// is SLUMOVE.
void TSluckovani::SetStatus(TSluckovaniStatus status)
{
    m_status = status;
    if (status == ssFind) SetCursorIndex(0);
    if (status == ssAngle) SetCursorIndex(4);
    if (status == ssPosition) SetCursorIndex(3);
}

void TSluckovani::RegisterCursors()
{
    // The order matters, because the rest of the class picks cursors by position. ChangeCursor()
    // uses 1 for DET_SLU, 2 for SLU_DET, 5 for SLUREPAIR and 6 for SLUVAR, so a new name belongs
    // at the end.
    for (const char* name : {"NOSELECT", "DET_SLU", "SLU_DET", "SLUMOVE", "SLUANGLE", "SLUREPAIR", "SLUVAR"})
        NewCursorname(QLatin1String(name));
}

void TSluckovani::PrepareQTrees()
{
    // Repair works on the SLU layer alone, so DET is required just for the normal mode. When a
    // needed layer is missing, the trees stay as they were.
    if (!SluLayer() || (!RepairOnly && !DetLayer())) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    if (!RepairOnly) SetQT(m_detQT, BuildTree(DetLayer(), "DET QT"));
    SetQT(m_sluQT, BuildTree(SluLayer(), "SLU QT"));
    EndProgress();
}

void TSluckovani::On_Activate()
{
    TGraphicEditor::On_Activate();
    // Until gesEdit is set at the end, the mouse and resize handlers ignore their messages, so
    // none of them works with half-built trees.
    EditorStatus = gesPrepare;
    SetDetLevel(m_detLevelName);
    SetSLULevel(m_sluLevelName);
    PrepareQTrees();
    SetStatus(ssFind);
    m_symbols = LoadSymbols();
    // The symbols are replaced first and the sink dropped second. The old symbols hold a plain
    // pointer to the old sink, which must not be destroyed while they still exist.
    m_sink.reset();
    if (m_symbols && Device()) {
        m_sink = DeviceSymbolSink(Device());
        m_symbols->SetDevice(m_sink.get());
    }
    EditorStatus = gesEdit;
}

void TSluckovani::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || (ZeroActivity() && !HighActivity()) || EditorStatus == gesPrepare) return;
    // Erases the preview and so has to run before X and Y take the new position. The Change method
    // called below draws it again; in ssFind there is no preview to erase.
    if (m_status != ssFind) XORDraw();
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    if (m_status == ssFind)
        ChangeCursor();
    else if (m_status == ssAngle)
        ChangeAngle();
    else if (m_status == ssPosition)
        ChangePosition();
}

void TSluckovani::ChangeCursor()
{
    ErrorDruh = ErrorAreaBorder = ErrorTool = false;
    FoundOnDet = false;
    m_found = 0;
    SetCursorIndex(0);
    const double tolerance = ModelLength(PixelTolerance);
    // The SLU layer is searched first, so where lines of both layers lie within the tolerance, the
    // one already in SLU wins.
    if (TElement* slu = FindIn(SluQT(), QTFinder(), X, Y, tolerance)) {
        m_found = ElementHandle(slu);
        SetCursorIndex(RepairOnly ? 5 : 2);
        return;
    }
    if (RepairOnly) return;
    TElement* det = FindIn(DetQT(), QTFinder(), X, Y, tolerance);
    if (!det) return;
    m_found = ElementHandle(det);
    FoundOnDet = true;
    // The checks stop at the first failure, so at most one error flag is set. The line stays found
    // even then: the release of the button needs it to show the matching message.
    const bool ok = CheckDruh() && CheckAreaBorder() && CheckForTool();
    SetCursorIndex(ok ? 1 : 6);
}

// An element that is not a line passes here and is ignored later, when On_tm_MouseUp() casts it to
// a line.
bool TSluckovani::CheckDruh()
{
    auto* line = dynamic_cast<TOrvikLineElement*>(Found());
    if (!line) return true;
    if (std::find(Druhy.begin(), Druhy.end(), qint32(line->Druh)) != Druhy.end()) return true;
    ErrorDruh = true;
    return false;
}

// Refuses a line whose geometry belongs, directly or through further owners, to an object of the
// class named in CheckAreaClassName. An empty or unknown name switches the check off.
bool TSluckovani::CheckAreaBorder()
{
    auto* line = dynamic_cast<TOrvikLineElement*>(Found());
    if (!line || !line->GetGeometry() || CheckAreaClassName.isEmpty()) return true;
    TElementClass cls = nullptr;
    try {
        cls = FindKavraClass(CheckAreaClassName);
    } catch (const std::exception&) {
        cls = nullptr;
    }
    if (!cls) return true;
    TGeometry* shape = line->GetGeometry();
    // The geometry's own owners (the areas built from it) and theirs; the
    // line element that carries it does not count.
    for (int i = 0; i < shape->GetOwnersCount(); ++i) {
        TEntity* owner = shape->GetOwnerEntity(i);
        if (!owner || owner == line) continue;
        if (owner->ClassType().InheritsFrom(cls) || owner->FindClassInOwners(cls)) {
            ErrorAreaBorder = true;
            return false;
        }
    }
    return true;
}

bool TSluckovani::CheckForTool()
{
    auto* line = dynamic_cast<TOrvikLineElement*>(Found());
    TBooleanTool* tool = CheckTool();
    if (!line || !line->GetGeometry() || !tool) return true;
    tool->SetInput(line->GetGeometry());
    tool->DoIt();
    tool->SetInput(nullptr);
    // True lets the line pass. A border test tool that answers false on a border therefore keeps
    // border lines from being moved to SLU.
    if (tool->Result) return true;
    ErrorTool = true;
    return false;
}

// Drops a perpendicular from the pointer to each segment and makes the nearest foot the reference
// point of the line. For a segment from (0, 0) to (10, 0) and the pointer at (4, 3), t is 40 / 100
// = 0.4, the foot is (4, 0) and the distance 3. The angle points from the pointer to the foot,
// here -pi/2.
void TSluckovani::SetPointOnLine()
{
    TOrvikLineElement* line = Line();
    auto* poly = line ? dynamic_cast<TPolyElement*>(line->GetGeometry()) : nullptr;
    if (!poly) return;
    const auto c = poly->CoordsView();
    double best = 1e30;
    bool found = false;
    TDoubleCoord foot;
    for (size_t i = 1; i < c.size(); ++i) {
        const double dx = c[i].X - c[i - 1].X, dy = c[i].Y - c[i - 1].Y;
        const double len2 = dx * dx + dy * dy;
        // A segment of zero length would cause a division by zero below.
        if (len2 <= 0) continue;
        const double t = ((X - c[i - 1].X) * dx + (Y - c[i - 1].Y) * dy) / len2;
        // A foot outside the segment does not count, and the ends are not tried in its place. When
        // no segment has a foot, the old reference point and angle stay.
        if (t < 0 || t > 1) continue;
        const TDoubleCoord f {c[i - 1].X + t * dx, c[i - 1].Y + t * dy};
        const double d = std::hypot(X - f.X, Y - f.Y);
        if (d < best) {
            best = d;
            foot = f;
            found = true;
        }
    }
    if (!found) return;
    poly->SetAbsRefX(foot.X);
    poly->SetAbsRefY(foot.Y);
    poly->SetAngle(std::atan2(foot.Y - Y, foot.X - X));
}

void TSluckovani::ChangeAngle()
{
    TOrvikLineElement* line = Line();
    if (TGeometry* g = line ? line->GetGeometry() : nullptr)
        g->SetAngle(std::atan2(Y - g->AbsRefY(), X - g->AbsRefX()));
    XORDraw();
}

void TSluckovani::ChangePosition()
{
    SetPointOnLine();
    XORDraw();
}

// Without a dialog of this class there is no check box to ask, so the loop is shown.
bool TSluckovani::LoopShown()
{
    if (auto* dialog = dynamic_cast<TSluckovaniDialog*>(Dialog())) return dialog->Slucka();
    return true;
}

// Moves the edited line into SLU. It leaves its present owners before it is added, so that it does
// not stay in the DET layer as well. The input is dropped last, because Line() is read from it.
void TSluckovani::StoreLineToSlu()
{
    TOrvikLineElement* line = Line();
    if (!line) return;
    RemoveElementOwners(line);
    if (TEntity* slu = SluLayer()) {
        slu->AddElement(line);
        // The layer's rectangle and the quadtree are extended by hand, so the line can be found at
        // the next mouse move without building the trees again.
        if (auto* r = dynamic_cast<TRectEntity*>(slu)) r->UpdateRect(line);
    }
    if (TRectEntityQTree* tree = SluQT()) tree->Extend(line);
    PostMsgToOwners(tm_ReViewByElement, line, false);
    ProcessPendingMessages();
    SetInput(nullptr);
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
}

void TSluckovani::StoreLineToDet()
{
    TOrvikLineElement* line = Line();
    if (!line) return;
    // The loop goes with the move: a line returns to DET without a symbol.
    line->Symbol = 0;
    RemoveElementOwners(line);
    if (TEntity* det = DetLayer()) {
        det->AddElement(line);
        if (auto* r = dynamic_cast<TRectEntity*>(det)) r->UpdateRect(line);
    }
    if (TRectEntityQTree* tree = DetQT()) tree->Extend(line);
    PostMsgToOwners(tm_ReViewByElement, line, false);
    ProcessPendingMessages();
    SetInput(nullptr);
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
}

// Shows the dialog for the edited line and acts on its result. The preview drawn by the caller is
// on the screen at entry and is erased as soon as the dialog closes.
void TSluckovani::RunDialog()
{
    TKavraDialog* dialog = Dialog();
    TOrvikLineElement* line = Line();
    if (!dialog || !line) return;
    dialog->SetInput(line);
    if (RepairOnly)
        if (auto* own = dynamic_cast<TSluckovaniDialog*>(dialog)) own->SetSlucka(line->Symbol != 0);
    dialog->DoIt();
    dialog->SetInput(nullptr);
    XORDraw();
    TGeometry* g = line->GetGeometry();
    // Compares with the values On_tm_MouseUp() saved before the repair, so it is meaningful in
    // repair mode alone.
    auto changed = [&] {
        return g
            && (g->AbsRefX() != m_oldX || g->AbsRefY() != m_oldY || g->Angle() != m_oldAngle
                || line->Symbol != m_oldSymbol);
    };
    switch (dialog->Result) {
    case sdrOK:
        if (RepairOnly) {
            PostMsgToOwners(tm_ReViewByElement, line, false);
            if (changed()) PostMsg(tm_ModelChanged, nullptr, nullptr, false);
            ProcessPendingMessages();
            SetInput(nullptr);
        } else {
            StoreLineToSlu();
        }
        break;
    case sdrAngle:
        // Angle and position return without ending high activity. Mouse moves then go on changing
        // the preview, and the next left click leads back to this dialog.
        SetStatus(ssAngle);
        XORDraw();
        return;
    case sdrPosition:
        SetStatus(ssPosition);
        XORDraw();
        return;
    default:
        // On cancel a line from DET has not left its layer yet, so clearing the symbol is enough.
        // In repair the saved position, angle and symbol are put back and the line is shown again.
        if (!RepairOnly) {
            line->Symbol = 0;
        } else {
            if (changed()) PostMsg(tm_ModelChanged, nullptr, nullptr, false);
            if (g) {
                g->SetAbsRefX(m_oldX);
                g->SetAbsRefY(m_oldY);
                g->SetAngle(m_oldAngle);
            }
            line->Symbol = m_oldSymbol;
            PostMsgToOwners(tm_ReViewByElement, line, false);
            ProcessPendingMessages();
        }
        SetInput(nullptr);
        break;
    }
    SetHighActivity(false);
}

void TSluckovani::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || m->FButton != mbLeft || EditorStatus == gesPrepare) return;
    handled = true;
    // A click ends turning or moving. The first XORDraw() erases in the old status, which includes
    // the dotted line of ssAngle; the second draws the plain preview that RunDialog() expects to
    // find.
    if (m_status == ssAngle || m_status == ssPosition) {
        XORDraw();
        SetStatus(ssFind);
        XORDraw();
        RunDialog();
        return;
    }
    if (ZeroActivity()) return;
    SetHighActivity(true);
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    auto* line = dynamic_cast<TOrvikLineElement*>(Found());
    if (!line) {
        SetHighActivity(false);
        return;
    }
    SetInput(line);
    // In the normal mode a line found in SLU goes straight back to DET, with no dialog and no
    // preview.
    if (!FoundOnDet && !RepairOnly) {
        StoreLineToDet();
        SetHighActivity(false);
        return;
    }
    if (RepairOnly) {
        if (TGeometry* g = line->GetGeometry()) {
            m_oldX = g->AbsRefX();
            m_oldY = g->AbsRefY();
            m_oldAngle = g->Angle();
        }
        // The values are saved before anything is touched, because cancelling restores from them.
        m_oldSymbol = line->Symbol;
        if (line->Symbol != 0) {
            // The line is shown once without its symbol, so the stored loop leaves the screen
            // before the movable one is drawn in XOR mode. The symbol then becomes the one set in
            // Slucka.
            line->Symbol = 0;
            PostMsgToOwners(tm_ReViewByElement, line, false);
            ProcessPendingMessages();
            line->Symbol = qint16(Slucka);
        }
    } else {
        const QString error = ErrorDruh ? ErrorDruhMessage
            : ErrorAreaBorder           ? ErrorAreaBorderMessage
            : ErrorTool                 ? ErrorToolMessage
                                        : QString();
        // The flags decide, not the text, so a line is refused even when its message was left
        // empty.
        if (ErrorDruh || ErrorAreaBorder || ErrorTool) {
            dx::ui::ui().message(error);
            SetInput(nullptr);
            SetHighActivity(false);
            return;
        }
        SetPointOnLine();
        line->Symbol = LoopShown() ? qint16(Slucka) : qint16(0);
    }
    XORDraw();
    if (Dialog()) {
        RunDialog();
        return;
    }
    SetHighActivity(false);
}

// Sent when the check box changes. The first XORDraw() erases with the old symbol and the second
// draws with the new one, so the assignment has to stay between them.
void TSluckovani::On_tm_Resize(bool& handled)
{
    if (EditorStatus == gesPrepare) return;
    handled = true;
    TOrvikLineElement* line = Line();
    if (!line || !Dialog()) return;
    XORDraw();
    line->Symbol = LoopShown() ? qint16(Slucka) : qint16(0);
    XORDraw();
}

// Drawing the same thing twice in XOR mode restores the screen. The picture depends on m_status,
// X, Y, the geometry and the symbol, so a caller erases before it changes one of them and draws
// again afterwards.
void TSluckovani::XORDraw()
{
    TOrvikLineElement* line = Line();
    auto* poly = line ? dynamic_cast<TPolyElement*>(line->GetGeometry()) : nullptr;
    TDevice* device = Device();
    if (!poly || !device || poly->CoordsCount() < 2) return;
    const QColor c = ColorToQColor(Color);
    device->SetXorMode(true);
    device->SetBrush(QBrush(Qt::NoBrush));
    // While turning, a dotted line joins the reference point to the pointer.
    if (m_status == ssAngle) {
        device->SetPen(QPen(c, 1, Qt::DotLine));
        device->MoveTo(poly->AbsRefX(), poly->AbsRefY());
        device->LineTo(X, Y);
    }
    device->SetPen(QPen(c, 1, Qt::SolidLine));
    const auto v = poly->CoordsView();
    device->MoveTo(v[0].X, v[0].Y);
    for (size_t i = 1; i < v.size(); ++i) device->LineTo(v[i].X, v[i].Y);
    // The stored angle is turned by a quarter turn for painting. Symbol 0 means no loop, and then
    // just the line is drawn.
    if (line->Symbol > 0 && m_symbols)
        m_symbols->PaintSymbol(poly->AbsRefX(), poly->AbsRefY(), poly->Angle() + std::numbers::pi / 2,
            TSymbolColor::Rgb(Color), line->Symbol);
    device->SetXorMode(false);
    ShowDrawing();
}

// ---------------------------------------------------------------- TPulslucky

KAVRA_IMPLEMENT(TPulslucky, kUnit)

void TPulslucky::DescribeClass(TClassBuilder<TPulslucky>& b)
{
    using E = TPulslucky;
    b.prop("DetLevel", &E::DetLevel, &E::SetDetLevel);
    b.prop("SLULevel", &E::SLULevel, &E::SetSLULevel);
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
    b.prop(
        "Slucka", [](E* e) { return e->Slucka; }, [](E* e, qint32 v) { e->Slucka = v; });
    b.prop(
        "GroupColor", [](E* e) { return e->GroupColor; }, [](E* e, qint32 v) { e->GroupColor = v; });
    b.prop(
        "Group", [](E* e) { return e->Group; }, [](E* e, qint32 v) { e->Group = v; });
    b.prop(
        "MinDistance", [](E* e) { return e->MinDistance; }, [](E* e, double v) { e->MinDistance = v; });
}

// The snap tool is set to catch the body of a line and not its points, so a half can sit anywhere
// along a line.
TPulslucky::TPulslucky()
{
    Color = kSilver;
    auto* snap = new TPointLineSnapTool();
    snap->SnapToLine = true;
    snap->SnapToLinePoint = false;
    snap->SnapToLineBody = true;
    snap->SnapDistance = 10;
    ExchangeSubTool(m_snap, snap);
}

TPulslucky::~TPulslucky() = default;

void TPulslucky::SetDetLevel(const QString& v)
{
    m_detLevelName = v;
    m_detLayer = ElementHandle(FindLevel(v));
}

void TPulslucky::SetSLULevel(const QString& v)
{
    m_sluLevelName = v;
    m_sluLayer = ElementHandle(FindLevel(v));
}

TEntity* TPulslucky::DetLayer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_detLayer)); }
TEntity* TPulslucky::SluLayer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_sluLayer)); }
TRectEntityQTree* TPulslucky::DetQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_detQT));
}
TRectEntityQTree* TPulslucky::SluQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_sluQT));
}
TPointLineSnapTool* TPulslucky::SnapTool() const
{
    return dynamic_cast<TPointLineSnapTool*>(ElementFromHandle(m_snap));
}
TOrvikPointElement* TPulslucky::S1() const
{
    return dynamic_cast<TOrvikPointElement*>(ElementFromHandle(m_s1));
}
TOrvikPointElement* TPulslucky::S2() const
{
    return dynamic_cast<TOrvikPointElement*>(ElementFromHandle(m_s2));
}

void TPulslucky::SetQT(quint32& ref, TRectEntityQTree* tree)
{
    TElement* old = ElementFromHandle(ref);
    if (old == tree) return;
    ref = ElementHandle(tree);
    Hold(tree);
    if (old) Release(old);
}

void TPulslucky::RegisterCursors()
{
    // Positions count here too: 1 and 2 mark the first and second half, 3 a place for a new pair
    // and 4 a found point that is neither half.
    for (const char* name : {"NOSELECT", "PULSLU1", "PULSLU2", "PULSLUNEW", "PULSLUOLD"})
        NewCursorname(QLatin1String(name));
}

void TPulslucky::PrepareQTrees()
{
    // Only SLU is required. Without DET its tree is empty, so nothing new can be snapped, but
    // stored halves can still be found and deleted.
    if (!SluLayer()) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    SetQT(m_detQT, BuildTree(DetLayer(), "DET QT"));
    // Has to follow SetQT(), which has just released the previous tree; the snap tool must not go
    // on searching that one.
    if (TPointLineSnapTool* snap = SnapTool()) snap->SetFrameQT(DetQT());
    SetQT(m_sluQT, BuildTree(SluLayer(), "SLU QT"));
    EndProgress();
}

void TPulslucky::On_Activate()
{
    TGraphicEditor::On_Activate();
    EditorStatus = gesPrepare;
    SetDetLevel(m_detLevelName);
    SetSLULevel(m_sluLevelName);
    PrepareQTrees();
    m_status = ssFind;
    // A distance that is unset, negative or close to zero becomes 2.0, so two halves cannot be
    // stored on the same spot.
    if (MinDistance < 0.001) MinDistance = 2.0;
    m_symbols = LoadSymbols();
    m_sink.reset();
    if (m_symbols && Device()) {
        m_sink = DeviceSymbolSink(Device());
        m_symbols->SetDevice(m_sink.get());
    }
    EditorStatus = gesEdit;
}

void TPulslucky::Snap()
{
    Snapped = false;
    TPointLineSnapTool* snap = SnapTool();
    if (!snap || !DetQT()) return;
    snap->X = X;
    snap->Y = Y;
    snap->DoIt();
    // The coordinates in SnapX and SnapY are what the callers use, so the element the tool
    // returned is let go at once.
    snap->SetOutput(nullptr);
    Snapped = snap->Snapped;
}

// A stored point is looked for first, and snapping is tried only when none is near. Found and
// Snapped are therefore not both true afterwards, and a click means either delete or start.
void TPulslucky::ChangeCursor()
{
    Found = false;
    Snapped = false;
    m_foundPoint = 0;
    SetCursorIndex(0);
    if (auto* point
        = dynamic_cast<TOrvikPointElement*>(FindIn(SluQT(), QTFinder(), X, Y, ModelLength(PixelTolerance)))) {
        Found = true;
        m_foundPoint = ElementHandle(point);
        SetCursorIndex(point->Presnost == 10 ? 1 : point->Presnost == 11 ? 2 : 4);
        return;
    }
    Snap();
    if (Snapped) SetCursorIndex(3);
}

// The first end slides along a line as long as snapping holds. Once the pointer leaves the line,
// First stays where it was last snapped and the second end follows the pointer. The second end may
// move freely, but cursor 0 then shows that a click would not store the pair.
void TPulslucky::ChangePosition()
{
    Snap();
    TPointLineSnapTool* snap = SnapTool();
    if (Snapped && snap) {
        if (m_status == ssFirst) First = {snap->SnapX, snap->SnapY};
        if (m_status == ssSecond) {
            Second = {snap->SnapX, snap->SnapY};
            SetCursorIndex(2);
        }
    } else if (m_status == ssFirst) {
        m_status = ssSecond;
        SetCursorIndex(2);
        Second = {X, Y};
    } else if (m_status == ssSecond) {
        Second = {X, Y};
        SetCursorIndex(0);
    }
    XORDraw();
}

void TPulslucky::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || (ZeroActivity() && !HighActivity()) || EditorStatus == gesPrepare) return;
    if (m_status != ssFind) XORDraw();
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    if (m_status == ssFind)
        ChangeCursor();
    else if (m_status == ssFirst || m_status == ssSecond)
        ChangePosition();
}

// The halves of a pair are neighbours in the layer, 10 followed by 11, as StoreSlu() adds them.
// For a 10 at index 4 the partner is sought at 5, for an 11 at index 4 at 3. If the neighbour is
// out of range or has another value, the half is treated as single.
void TPulslucky::FindSecondPoint()
{
    m_s2 = 0;
    TOrvikPointElement* s1 = S1();
    TEntity* layer = SluLayer();
    if (!s1 || !layer) return;
    int index = -1;
    for (int i = 0; i < layer->Count() && index < 0; ++i)
        if (layer->Get(i) == s1) index = i;
    if (index < 0) return;
    int other = -1;
    int wanted = 0;
    if (s1->Presnost == 10) {
        other = index + 1;
        wanted = 11;
    } else if (s1->Presnost == 11) {
        other = index - 1;
        wanted = 10;
    } else {
        return;
    }
    if (other < 0 || other >= layer->Count()) return;
    if (auto* s2 = dynamic_cast<TOrvikPointElement*>(layer->Get(other)); s2 && s2->Presnost == wanted)
        m_s2 = ElementHandle(s2);
}

// Expects m_status to be ssOld, so that the first XORDraw() marks what is about to go while the
// question is open and the second removes the mark.
void TPulslucky::DeleteSlu()
{
    XORDraw();
    const QString question
        = (S2() ? QStringLiteral("Byly nalezeny oba body") : QStringLiteral("Byl nalezen pouze jeden bod "))
        + QStringLiteral(" - Opravdu je chcete zrušit?");
    const bool yes = dx::ui::ui().askYesNo(question);
    XORDraw();
    if (yes) {
        for (quint32* ref : {&m_s1, &m_s2}) {
            auto* half = dynamic_cast<TOrvikPointElement*>(ElementFromHandle(*ref));
            *ref = 0;
            if (!half) continue;
            // The half is painted over in white with its own symbol and angle, which takes it off
            // the screen without a redraw of the map.
            if (TDevice* device = Device(); device && m_symbols)
                if (TGeometry* g = half->GetGeometry())
                    m_symbols->PaintSymbol(
                        g->AbsRefX(), g->AbsRefY(), g->Angle(), TSymbolColor::Rgb(16777215), half->Znacka);
            // The quadtree and the layer have to let go of the half before it is freed, or they
            // would keep a pointer to freed memory.
            RemoveFromTree(half, SluQT());
            RemoveElementOwners(half);
            TSuperList::FreeItem(half);
        }
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    }
    m_s1 = m_s2 = 0;
    m_status = ssFind;
    SetCursorIndex(0);
}

void TPulslucky::StoreSlu()
{
    const double dx = Second.X - First.X, dy = Second.Y - First.Y;
    const double distance = std::hypot(dx, dy);
    const double direction = std::atan2(dy, dx);
    // A distance equal to MinDistance is accepted. With 2.0, ends at (0, 0) and (1, 0) are refused
    // and nothing is stored.
    if (MinDistance > distance) {
        dx::ui::ui().message(
            QString::fromUtf8("Příliš malá vzdálenost mezi body, operace stornována cenzurou"));
        return;
    }
    // Zero stands for no colour chosen. The replacement stays in the property, so later pairs use
    // it too.
    if (GroupColor == 0) GroupColor = 13;
    TEntity* layer = SluLayer();
    if (!layer) return;
    auto half = [&](const TDoubleCoord& at, double angle, quint8 presnost) {
        auto* point = new TPointElement();
        point->SetMinX(at.X);
        point->SetMinY(at.Y);
        point->SetAngle(angle);
        auto* element = new TOrvikPointElement();
        element->Barva = qint16(GroupColor);
        element->Znacka = qint16(Slucka);
        element->Druh = qint16(Group);
        element->Presnost = presnost;
        element->SetGeometry(point);
        // Runs once the geometry is in place and before the layer and the tree take over the
        // element's rectangle.
        element->Update();
        layer->AddElement(element);
        if (auto* r = dynamic_cast<TRectEntity*>(layer)) r->UpdateRect(element);
        if (TRectEntityQTree* tree = SluQT()) tree->Extend(element);
        PostMsgToOwners(tm_ReView, element, false);
    };
    // First must be added before Second with nothing in between, since FindSecondPoint() relies on
    // that order. The halves are turned half a turn apart: for First at (0, 0) and Second at (10,
    // 0) the angles are pi/2 and -pi/2.
    half(First, direction + std::numbers::pi / 2, 10);
    half(Second, direction - std::numbers::pi / 2, 11);
    ProcessPendingMessages();
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
}

// A pair takes up to three left clicks: ssFind to ssFirst on a snapped line, on to ssSecond by a
// click or by leaving the line, and a last one to store. Branches that return early keep high
// activity on; the others fall through and end it.
void TPulslucky::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || (ZeroActivity() && !HighActivity()) || EditorStatus == gesPrepare) return;
    handled = true;
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    if (m->FButton == mbLeft && m_status == ssFind) {
        if (Snapped) {
            SetHighActivity(true);
            SetCursorIndex(1);
            m_status = ssFirst;
            if (TPointLineSnapTool* snap = SnapTool()) First = {snap->SnapX, snap->SnapY};
            XORDraw();
            return;
        }
        if (Found) {
            // Deleting is done within one click: DeleteSlu() asks, acts and sets the status back
            // to ssFind.
            m_s1 = m_foundPoint;
            FindSecondPoint();
            m_status = ssOld;
            DeleteSlu();
        }
    } else if (m->FButton == mbLeft && m_status == ssFirst) {
        XORDraw();
        SetCursorIndex(2);
        m_status = ssSecond;
        Second = {X, Y};
        XORDraw();
        return;
    } else if (m->FButton == mbLeft && m_status == ssSecond) {
        // Away from a line the click is ignored and the second end goes on following the pointer.
        if (!Snapped) return;
        // Erases while the status is still ssSecond; after the change to ssFind XORDraw() would
        // draw nothing and the preview would remain.
        XORDraw();
        SetCursorIndex(0);
        m_status = ssFind;
        StoreSlu();
    } else if (m->FButton != mbLeft && m_status != ssFind) {
        XORDraw();
        m_status = ssFind;
    }
    SetHighActivity(false);
}

void TPulslucky::DrawHalf(double x, double y, double angle)
{
    if (m_symbols) m_symbols->PaintSymbol(x, y, angle, TSymbolColor::Rgb(Color), Slucka);
}

void TPulslucky::XORDraw()
{
    TDevice* device = Device();
    if (!device) return;
    const QColor c = ColorToQColor(Color);
    device->SetXorMode(true);
    device->SetBrush(QBrush(Qt::NoBrush));
    device->SetPen(QPen(c, 1, Qt::DotLine));
    if (m_status == ssFirst) {
        device->MoveTo(First.X, First.Y);
        device->LineTo(X, Y);
        // Before there is a second end the pointer takes its place. The reversed direction less a
        // quarter turn equals the forward one plus a quarter: for First at (0, 0) and the pointer
        // at (10, 0), pi - pi/2 = pi/2, as in the next branch.
        DrawHalf(First.X, First.Y, std::atan2(First.Y - Y, First.X - X) - std::numbers::pi / 2);
    } else if (m_status == ssSecond) {
        device->MoveTo(First.X, First.Y);
        device->LineTo(Second.X, Second.Y);
        const double direction = std::atan2(Second.Y - First.Y, Second.X - First.X);
        DrawHalf(First.X, First.Y, direction + std::numbers::pi / 2);
        DrawHalf(Second.X, Second.Y, direction - std::numbers::pi / 2);
    } else if (m_status == ssOld) {
        TGeometry* g1 = S1() ? S1()->GetGeometry() : nullptr;
        TGeometry* g2 = S2() ? S2()->GetGeometry() : nullptr;
        // The joining line needs both halves; a single one is marked by its symbol alone.
        if (g1 && g2) {
            device->MoveTo(g1->AbsRefX(), g1->AbsRefY());
            device->LineTo(g2->AbsRefX(), g2->AbsRefY());
        }
        device->SetPen(QPen(c, 1, Qt::SolidLine));
        for (TGeometry* g : {g1, g2})
            if (g && m_symbols)
                m_symbols->PaintSymbol(
                    g->AbsRefX(), g->AbsRefY(), g->Angle(), TSymbolColor::Rgb(Color), Slucka);
    } else {
        // With no preview in ssFind, the XOR mode switched on above has to be undone before
        // leaving.
        device->SetXorMode(false);
        return;
    }
    device->SetXorMode(false);
    ShowDrawing();
}
