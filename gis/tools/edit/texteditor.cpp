/*
 * Lets the user pick, move, turn, add, change, copy and delete the annotation texts of a level
 * with the mouse and a dialog. The first activation measures the texts with the stroke font and
 * files them in a quadtree, which mouse moves then search; the text found becomes the editor's
 * Input, and the commands work on that. EditorStatus decides what a mouse event means: selecting
 * and dragging, or turning the text towards the pointer. X and Y hold the last pointer position in
 * model coordinates. A text's rectangle depends on its content and style, so after a change it is
 * taken out of its level and the index, measured again and put back.
 */
#include "gis/tools/edit/texteditor.h"

#include "core/model/registry.h"
#include "gis/controls/kavradialog.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/devicesymbols.h"
#include "gis/render/symbols/strokefont.h"
#include "gis/render/symbols/symbolsink.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/topology/cleaning.h"
#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"

#include <vector>

namespace {
const char* const kUnitTexts = "t_TextEditor";
constexpr qint32 kXorColor = 9474192;
constexpr qint32 kWhite = 16777215;
constexpr qint32 kCopyColor = 11141375;
// In model units, added to both X and Y, so that a copy does not cover its source.
constexpr double kCopyShift = 10;
}  // namespace

// The result is not readable text but a carrier for bytes, one character per byte. The typed text
// is first coded as CP1250, and for cpLatin2 recoded to CP852: "č" becomes byte E8, then 9F, and
// is stored as the character U+009F. With other code page values the CP1250 bytes stay.
QString TextForCodePage(const QString& typed, int codePage)
{
    QByteArray bytes = dx::encoding::toCodePage(typed, "CP1250");
    if (codePage == cpLatin2) bytes = dx::encoding::WinToCP852(bytes);
    return QString::fromLatin1(bytes);
}

// The way back from TextForCodePage. It expects one byte per character; a character above U+00FF
// does not survive toLatin1.
QString TextFromCodePage(const QString& stored, int codePage)
{
    QByteArray bytes = stored.toLatin1();
    if (codePage == cpLatin2) bytes = dx::encoding::CP852ToWin(bytes);
    return dx::encoding::fromCodePage(bytes, "CP1250");
}

KAVRA_IMPLEMENT(TSimpleTextEditor, kUnitTexts)

void TSimpleTextEditor::DescribeClass(TClassBuilder<TSimpleTextEditor>& b)
{
    using E = TSimpleTextEditor;
    // Goes through the setter, which also looks the level up. The two auxiliary names are merely
    // stored and take effect when PrepareQTree runs.
    b.prop("LevelName", &E::LevelName, &E::SetLevelName);
    b.prop(
        "AuxProjectsName", [](E* e) { return e->AuxProjectsName; },
        [](E* e, const QString& v) { e->AuxProjectsName = v; });
    b.prop(
        "AuxLevelName", [](E* e) { return e->AuxLevelName; },
        [](E* e, const QString& v) { e->AuxLevelName = v; });
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
}

TSimpleTextEditor::TSimpleTextEditor() = default;

TSimpleTextEditor::~TSimpleTextEditor()
{
    // The font was given a bare pointer to the sink, so it must go before the sink does.
    m_font.reset();
    m_sink.reset();
}

// The name is kept even if no such level is found, which lets PrepareQTree look it up again later.
void TSimpleTextEditor::SetLevelName(const QString& name)
{
    m_levelName = name;
    m_level = ElementHandle(FindLevel(name));
}

TEntity* TSimpleTextEditor::Level() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level)); }

TEntity* TSimpleTextEditor::AuxProjects() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_auxProjects));
}

TRectEntityQTree* TSimpleTextEditor::LevelQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_levelQT));
}

// The selected text is simply the editor's Input; null when nothing, or something other than a
// text, is selected.
TOrvikTextElement* TSimpleTextEditor::Text() const { return dynamic_cast<TOrvikTextElement*>(Input()); }

// Null without a device or its projection, so callers have to check. The font and its sink are
// kept until the device changes. Assigning the new font first destroys the old one while the sink
// it points to still exists.
TBGIFont* TSimpleTextEditor::BGIF()
{
    TDevice* device = Device();
    if (!device || !device->Projection()) return nullptr;
    if (!m_font || m_fontDevice != device) {
        m_font = std::make_unique<TBGIFont>();
        m_sink = DeviceSymbolSink(device);
        m_font->SetSink(m_sink.get());
        m_fontDevice = device;
    }
    return m_font.get();
}

// The order counts, because the cursors are later picked by number: CHangeSelectCursor asks for 1
// over a text and 0 elsewhere.
void TSimpleTextEditor::RegisterCursors()
{
    for (const char* name : {"NEWTEXT", "EDITTEXT", "MOVE_POINT", "SELECTAREANEW"})
        NewCursorname(QString::fromLatin1(name));
}

void TSimpleTextEditor::On_Activate()
{
    // While this status lasts a mouse button release is ignored. The index is built on the first
    // activation only.
    EditorStatus = gesPrepare;
    SetHighActivity(true);
    if (!m_prepared) PrepareQTree();
    m_prepared = true;
    EditorStatus = gesSelect;
    // A finder left marked busy would make CHangeSelectCursor return at once, and nothing could be
    // selected.
    QTFinder()->SetStatusBit(TTool::stBusy, false);
    TGraphicEditor::On_Activate();
    SetHighActivity(false);
}

void TSimpleTextEditor::PrepareQTree()
{
    // Looked up afresh, since the level may have appeared after the name was set.
    SetLevelName(m_levelName);
    TEntity* level = Level();
    if (!level) return;
    std::vector<TOrvikTextElement*> texts;
    auto collect = [&](TEntity* from) {
        if (!from) return;
        for (int i = 0; i < from->Count(); ++i)
            if (auto* t = dynamic_cast<TOrvikTextElement*>(from->Get(i))) {
                // Measured before filing, because the tree places a text by its rectangle.
                CHeckRectangle(t);
                texts.push_back(t);
            }
    };
    collect(level);
    m_auxProjects = 0;
    // Each auxiliary project may hold a level named AuxLevelName; its texts join the same index
    // and can be picked like those of the edited level.
    if (!AuxProjectsName.isEmpty()) {
        TEntity* aux = FindLevel(AuxProjectsName);
        m_auxProjects = ElementHandle(aux);
        if (aux)
            for (int i = 0; i < aux->Count(); ++i)
                if (auto* project = dynamic_cast<TEntity*>(aux->Get(i)))
                    collect(FindLevelInEntity(project, AuxLevelName));
    }
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    auto* tree = new TRectEntityQTree();
    tree->SetName(QStringLiteral("LEVEL QT"));
    for (TOrvikTextElement* t : texts)
        if (t->IsValid()) tree->Extend(t);
    // The old tree is fetched before its handle is overwritten, and released only once the new one
    // is held.
    TElement* old = ElementFromHandle(m_levelQT);
    m_levelQT = ElementHandle(tree);
    Hold(tree);
    if (old) Release(old);
    EndProgress();
}

// Loads one text into the font's only TextInfo record. Measuring and drawing both read that
// record, so this has to run before either, or they would work on the text handled last.
void TSimpleTextEditor::FillTextInfo(TOrvikTextElement* text)
{
    TBGIFont* font = BGIF();
    if (!font || !text) return;
    TBGIText& info = font->TextInfo();
    info.Druh = text->Druh;
    info.Barva = text->Barva;
    info.Znacka = text->Znacka;
    info.Cislo = text->Cislo;
    info.Font = text->OrvikFont;
    info.Vyska = text->Height;
    info.KoefSirky = text->WidthCoef;
    info.Smer = text->Direction;
    info.Sklon = text->Slope;
    info.Rozestupy = text->Distance;
    info.Atributy = text->TextAtrib;
    info.RezimTextu = text->TextMode;
    TCoordinate* start = text->StartPoint();
    info.VychoziBod = {start->GetX(), start->GetY()};
    info.CodePage = text->CodePage;
    // Turns the stored characters back into the bytes they carry. Windows texts are recoded to
    // CP852 for the font just below; the text element itself keeps its own code page.
    info.Veta = text->Text().toLatin1();
    if (text->CodePage == cpWindows) {
        info.CodePage = cpLatin2;
        info.Veta = dx::encoding::WinToCP852(info.Veta);
    }
}

void TSimpleTextEditor::CHeckRectangle(TOrvikTextElement* text)
{
    TGeometry* geometry = text ? text->GetGeometry() : nullptr;
    TBGIFont* font = BGIF();
    if (!geometry || !font) return;
    FillTextInfo(text);
    font->CalculateOpsanyObdelnik();
    // Copied out, and set after the rectangle, so that the reference point ends up at the text's
    // start whatever SetByDoubleRect does to it.
    const TDoubleCoord anchor = font->TextInfo().VychoziBod;
    geometry->SetByDoubleRect(font->TextInfo().FRect);
    geometry->SetAbsRefX(anchor.X);
    geometry->SetAbsRefY(anchor.Y);
}

void TSimpleTextEditor::DrawText(bool xorMode)
{
    TOrvikTextElement* text = Text();
    TBGIFont* font = BGIF();
    TDevice* device = Device();
    if (!text || !font || !device || !m_sink) return;
    FillTextInfo(text);
    font->NastavInfoPodleDruhu(text->Druh);
    font->CalculateOpsanyObdelnik();
    // Checked before XOR mode is switched on, so this early return leaves the device as it was.
    if (!font->NovyFont(font->TextInfo().Font, font->TextInfo().CodePage)) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("Annotation Text interpret - FontError !"));
        return;
    }
    try {
        if (xorMode) {
            // Drawing the same text twice in XOR mode restores the picture beneath it. The
            // feedback relies on that: it is drawn once to show and once more, unchanged, to
            // remove.
            device->SetXorMode(true);
            m_sink->SetPenColor(TSymbolColor::Rgb(kXorColor));
        }
        font->ZobrazText(false);
    } catch (const std::exception&) {
        // A text that cannot be drawn leaves the feedback as it is.
    }
    // Reached after an exception from the drawing too, so the device does not stay in XOR mode.
    if (xorMode) device->SetXorMode(false);
    ShowDrawing();
}

void TSimpleTextEditor::ReDraw(qint32 color)
{
    // BGIF is called first because it is what creates the sink. The color has to be set here, as
    // DrawText sets one only in XOR mode.
    if (!BGIF() || !m_sink) return;
    m_sink->SetPenColor(TSymbolColor::Rgb(color));
    DrawText(false);
}

void TSimpleTextEditor::CHangeSelectCursor()
{
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    if (finder->Busy()) return;
    finder->SetInput(LevelQT());
    // Cleared first, so that without an index, when the finder does not run, no earlier hit is
    // taken for a new one.
    finder->SetOutput(nullptr);
    finder->X = X;
    finder->Y = Y;
    // Turned from pixels into a model length, so that the reach on the screen stays the same at
    // any zoom.
    finder->Tolerance = ModelLength(PixelTolerance);
    if (LevelQT()) finder->DoIt();
    auto* hit = dynamic_cast<TOrvikTextElement*>(finder->Output());
    // Over empty ground Input becomes null, which is how RunDialog later knows that a new text is
    // wanted.
    SetInput(hit);
    SetCursorIndex(hit ? 1 : 0);
}

void TSimpleTextEditor::CHangeSetupCursor()
{
    TOrvikTextElement* text = Text();
    if (!text) return;
    // Removes the feedback drawn with the old direction. Direction must not change before this, or
    // the second drawing would not cancel the first.
    XORDraw();
    TCoordinate* start = text->StartPoint();
    double distance = 0, angle = 0;
    GiveDistanceAndAngle({start->GetX(), start->GetY()}, {X, Y}, distance, angle);
    text->Direction = angle;
    XORDraw();
}

void TSimpleTextEditor::FindLevel_ProjectEntity(
    TOrvikTextElement* text, TEntity*& level, TEntity*& project) const
{
    level = nullptr;
    project = nullptr;
    TEntity* edited = Level();
    if (!text) return;
    // A text of the edited level gets no project; project stays null and the change message is
    // sent with that.
    if (edited && text->IsMyOwner(edited)) {
        level = edited;
        return;
    }
    TEntity* firstLayer = nullptr;
    for (int i = 0; i < text->GetOwnersCount(); ++i) {
        TEntity* owner = text->GetOwnerEntity(i);
        // The index, the editor and other quadtrees own texts too but are no levels. Of the rest,
        // one named like the edited level, ignoring case, is preferred; failing that, the first
        // one serves.
        if (!owner || owner == LevelQT() || owner == this || dynamic_cast<TQTree*>(owner)) continue;
        if (!firstLayer) firstLayer = owner;
        if (edited && owner->GetName().compare(edited->GetName(), Qt::CaseInsensitive) == 0) level = owner;
    }
    if (!level) level = firstLayer;
    TEntity* aux = AuxProjects();
    if (!level || !aux) return;
    // Up from the level to the project that the auxiliary projects hold.
    std::vector<TEntity*> walk {level};
    // Goes up breadth first while the list grows, hence the index instead of an iterator. If the
    // level belongs to P and P to the auxiliary projects, step 0 adds P and step 1 makes P the
    // project. The limit of 64 ends the walk even if the owners form a loop.
    for (size_t k = 0; k < walk.size() && k < 64 && !project; ++k) {
        TEntity* e = walk[k];
        for (int i = 0; i < e->GetOwnersCount(); ++i) {
            TEntity* owner = e->GetOwnerEntity(i);
            if (!owner) continue;
            if (owner == aux) {
                project = e;
                break;
            }
            walk.push_back(owner);
        }
    }
}

// The caller must find the level beforehand, since this takes the text out of it. A null level
// leaves the text filed in the index alone.
void TSimpleTextEditor::Refile(TOrvikTextElement* text, TEntity* level)
{
    if (!text) return;
    // Held by the editor while it is out of its level. The level and the
    // index place it by its rectangle, so it leaves them and comes back
    // with its new one; its other owners (a selection, another layer) keep
    // it as they are.
    Hold(text);
    TRectEntityQTree* tree = LevelQT();
    // Runs downwards because each removal shortens the owner list, and checks k again in case one
    // removal dropped more than one owner.
    for (int k = text->GetOwnersCount() - 1; k >= 0; --k) {
        if (k >= text->GetOwnersCount()) continue;
        TEntity* owner = text->GetOwnerEntity(k);
        if (owner && owner != this && (owner == level || owner == tree || dynamic_cast<TQTree*>(owner)))
            owner->RemoveElement(text);
    }
    // Measured while neither the level nor the index holds it, so both take it back by the new
    // rectangle.
    CHeckRectangle(text);
    if (level) {
        level->AddElement(text);
        if (auto* r = dynamic_cast<TRectEntity*>(level)) r->UpdateRect(text);
    }
    if (tree) tree->Extend(text);
    // The level (or the index) holds it now; without either the editor
    // keeps it.
    if (text->GetOwnersCount() > 1) Release(text);
}

// Asks for a repaint of the rectangle saved at the last mouse press, that is, of where the text
// stood before the edit.
void TSimpleTextEditor::PostRegion()
{
    auto* region = new TRectEntity();
    region->SetByDoubleRect(m_r);
    PostMsgToOwners(tm_ReViewByElement, region, true);
}

void TSimpleTextEditor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p) return;
    // Kept up to date even while the editor is inactive.
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    if (!Active()) return;
    if (EditorStatus == gesSelect)
        CHangeSelectCursor();
    else if (EditorStatus == gesSetup)
        CHangeSetupCursor();
}

void TSimpleTextEditor::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    TOrvikTextElement* text = Text();
    if (!m || !p || !text) return;
    handled = true;
    // The starting point from which the first drag step measures its shift.
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    TDoubleRect r = text->DoubleRect();
    // A quarter of the size is added on each side: a text 100 wide and 20 high gives a region of
    // 150 by 30.
    const double dx = (r.MaxX - r.MinX) * 0.25, dy = (r.MaxY - r.MinY) * 0.25;
    m_r = {r.MinX - dx, r.MinY - dy, r.MaxX + dx, r.MaxY + dy};
    XORDraw();
}

void TSimpleTextEditor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    TOrvikTextElement* text = Text();
    // DragBusy turns away a drag message that arrives while another is being handled, which would
    // upset the XOR pairs.
    if (DragBusy || !m || !p || !text) return;
    handled = true;
    DragBusy = true;
    const double x = p->GetModelX(m->FX), y = p->GetModelY(m->FY);
    if (EditorStatus == gesSelect) {
        XORDraw();
        TCoordinate* start = text->StartPoint();
        // Moved by the step since the last event: with X at 100 and the pointer now at 103, a
        // start at 10 goes to 13. X and Y are therefore updated only after this.
        start->SetX(start->GetX() + x - X);
        start->SetY(start->GetY() + y - Y);
        // The geometry has to follow the start point, or the two would part during the drag.
        if (TGeometry* g = text->GetGeometry()) {
            g->SetX(start->GetX());
            g->SetY(start->GetY());
        }
        XORDraw();
    }
    X = x;
    Y = y;
    DragBusy = false;
}

void TSimpleTextEditor::On_tm_DragEnd(TKavraMessage*&, bool& handled)
{
    TOrvikTextElement* text = Text();
    if (!text) return;
    handled = true;
    SetCursorIndex(0);
    if (EditorStatus == gesSetup) {
        XORDraw();
        EditorStatus = gesSelect;
        return;
    }
    TEntity *level = nullptr, *project = nullptr;
    FindLevel_ProjectEntity(text, level, project);
    Refile(text, level);
    PostMsg(tm_ModelChanged, nullptr, project, false);
    // Repaints the place the text has left; ReDraw then draws it where it is now.
    PostRegion();
    ReDraw(0);
    DragBusy = false;
}

void TSimpleTextEditor::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || EditorStatus == gesPrepare) return;
    handled = true;
    if (EditorStatus == gesSetup) {
        TOrvikTextElement* text = Text();
        // Set before the check for a text, so that the editor leaves turning even when none is
        // selected. The mouse moves have already written the direction; this click only files the
        // text and reports the change.
        EditorStatus = gesSelect;
        if (!text) return;
        TEntity *level = nullptr, *project = nullptr;
        FindLevel_ProjectEntity(text, level, project);
        PostMsg(tm_ModelChanged, nullptr, project, false);
        PostRegion();
        Refile(text, level);
        ReDraw(0);
        return;
    }
    EditorStatus = gesSelect;
    RunDialog(m);
}

void TSimpleTextEditor::RunDialog(TKavraMouseEvent* m)
{
    TOrvikTextElement* text = Text();
    TKavraDialog* dialog = Dialog();
    // The dialog opens on a right click, or on any click over empty ground. A left click on a text
    // skips to the modifier keys at the end.
    if ((m->FButton == mbRight || !text) && dialog) {
        auto* textDialog = dynamic_cast<TSimpleTextDialog*>(dialog);
        if (textDialog && BGIF()) textDialog->SetStyly(BGIF()->TextStyles());
        const bool isNew = !text;
        const QString shown
            = isNew ? QStringLiteral("Nový text") : TextFromCodePage(text->Text(), text->CodePage);
        if (!isNew) dialog->SetPropertyStringByName(QStringLiteral("Styl"), QString::number(text->Druh));
        dialog->SetPropertyStringByName(
            QStringLiteral("New"), isNew ? QStringLiteral("True") : QStringLiteral("False"));
        dialog->SetPropertyStringByName(QStringLiteral("Text"), shown);
        dialog->DoIt();
        const int result = dialog->Result;
        if (result == tdrOK) {
            const int style = dialog->GetPropertyStringByName(QStringLiteral("Styl")).toInt();
            const QString typed = dialog->GetPropertyStringByName(QStringLiteral("Text"));
            TEntity* level = Level();
            TEntity* project = nullptr;
            if (isNew) {
                TBGIFont* font = BGIF();
                if (!level || !font) return;
                TBGIText& info = font->TextInfo();
                // Resets only the fields of the base part, so that nothing of the text measured
                // last gets into the new one.
                static_cast<TBGITextFields&>(info) = TBGITextFields();
                info.Druh = qint16(style);
                info.VychoziBod = {X, Y};
                info.Smer = 0;
                info.Atributy = OkT | T30;
                // New texts are stored in cpLatin2, and the typed text is converted to match on
                // the next line.
                info.CodePage = cpLatin2;
                info.Veta = TextForCodePage(typed, cpLatin2).toLatin1();
                font->NastavInfoPodleDruhu(style);
                // Must come after the style and the text are set and before FRect is read for the
                // new shape.
                font->CalculateOpsanyObdelnik();
                auto* made = new TOrvikTextElement();
                auto* shape = new TTextElement();
                shape->SetByDoubleRect(info.FRect);
                shape->SetAbsRefX(X);
                shape->SetAbsRefY(Y);
                shape->SetText(QString::fromLatin1(info.Veta));
                made->SetGeometry(shape);
                made->Druh = info.Druh;
                made->TextAtrib = info.Atributy;
                made->Barva = info.Barva;
                made->Znacka = info.Znacka;
                made->TextMode = info.RezimTextu;
                made->Direction = info.Smer;
                made->OrvikFont = info.Font;
                made->SetStartPoint(new T2DCoordinate(X, Y));
                made->Height = info.Vyska;
                made->WidthCoef = info.KoefSirky;
                made->Slope = info.Sklon;
                made->Distance = info.Rozestupy;
                made->CodePage = info.CodePage;
                made->CreateUUID();
                // Makes the new text the selected one, which is what ReDraw below draws.
                SetInput(made);
                text = made;
                Hold(text);
            } else {
                FindLevel_ProjectEntity(text, level, project);
                // Sent before the text changes, for the area of its old look.
                PostRegion();
                text->SetText(TextForCodePage(typed, text->CodePage));
                text->Druh = qint16(style);
            }
            Refile(text, level);
            PostMsg(tm_ModelChanged, nullptr, project, false);
            ReDraw(0);
        } else if (result == tdrTurn && text) {
            ReDraw(kWhite);
            XORDraw();
            // Turning goes on after the dialog has closed: mouse moves now set the direction, and
            // the next button release ends it.
            EditorStatus = gesSetup;
            return;
        } else if (result == tdrCopy && text) {
            CreateCopy();
            // CreateCopy has made the copy the Input, so the level and project found here are
            // those of the copy.
            TEntity *level = nullptr, *project = nullptr;
            FindLevel_ProjectEntity(Text(), level, project);
            PostMsg(tm_ModelChanged, nullptr, project, false);
            return;
        } else if (result == tdrDelete && text) {
            TEntity *level = nullptr, *project = nullptr;
            // The project can be found only while the text still has its owners. Input is then
            // cleared before the text is freed, so the editor is not left pointing at it.
            FindLevel_ProjectEntity(text, level, project);
            RemoveElementOwners(text);
            SetInput(nullptr);
            TSuperList::FreeItem(text);
            PostMsg(tm_ModelChanged, nullptr, project, false);
            PostRegion();
            return;
        }
    }
    text = Text();
    if (!text) return;
    // Shift without Ctrl starts turning, just as the dialog can. Otherwise the text is redrawn,
    // unless Alt is held.
    if (!(m->FShift & ssCtrl) && (m->FShift & ssShift)) {
        XORDraw();
        ReDraw(kWhite);
        ProcessPendingMessages();
        EditorStatus = gesSetup;
        XORDraw();
    } else if (!(m->FShift & ssAlt)) {
        ReDraw(0);
    }
}

void TSimpleTextEditor::CreateCopy()
{
    TOrvikTextElement* source = Text();
    if (!source) return;
    // The fields are copied one by one, so a field added to the text element must be added here as
    // well. The copy gets a UUID of its own.
    auto* copy = new TOrvikTextElement();
    copy->TextAtrib = source->TextAtrib;
    copy->CodePage = source->CodePage;
    copy->OrvikFont = source->OrvikFont;
    copy->Height = source->Height;
    copy->WidthCoef = source->WidthCoef;
    copy->Direction = source->Direction;
    copy->Slope = source->Slope;
    copy->Distance = source->Distance;
    copy->TextMode = source->TextMode;
    copy->Cislo = source->Cislo;
    copy->Druh = source->Druh;
    copy->Barva = source->Barva;
    copy->Znacka = source->Znacka;
    if (TGeometry* g = source->GetGeometry())
        if (auto* shape = dynamic_cast<TGeometry*>(CloneElement(g))) {
            // The same shift as the start point gets below, which keeps the shape and the start
            // together.
            shape->Move(kCopyShift, kCopyShift);
            copy->SetGeometry(shape);
        }
    TCoordinate* start = source->StartPoint();
    copy->SetStartPoint(new T2DCoordinate(start->GetX() + kCopyShift, start->GetY() + kCopyShift));
    copy->CreateUUID();
    // Redraws the source, so it has to come before SetInput makes the copy the selected text.
    ReDraw(0);
    TEntity *level = nullptr, *project = nullptr;
    // Asked of the source, because the copy has no owners yet to search.
    FindLevel_ProjectEntity(source, level, project);
    CHeckRectangle(copy);
    if (level) {
        level->AddElement(copy);
        if (auto* r = dynamic_cast<TRectEntity*>(level)) r->UpdateRect(copy);
    }
    if (TRectEntityQTree* tree = LevelQT()) tree->Extend(copy);
    // With neither a level nor an index to take the copy, the editor holds it itself.
    if (copy->NoOwners()) Hold(copy);
    SetInput(copy);
    ReDraw(kCopyColor);
}
