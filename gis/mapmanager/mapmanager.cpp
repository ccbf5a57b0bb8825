/*
 * Keeps the state behind the map manager's windows and carries user actions into the thematic
 * model. The frame turns a selected entry into a new MapName and messages to its owners. The modal
 * editor builds strips from a map's children, and the strips' handlers write to the layers; the
 * non-modal editor keeps one list row per child instead. Model elements are stored as handles and
 * looked up and cast again at use, so a lookup can give null. Windows come from replaceable maker
 * functions and learn of new state through OnStateChanged.
 */
#include "gis/mapmanager/mapmanager.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/tools/interaction.h"

namespace {
const char* const kUnit = "t_MapManager";

// The map of the set by name (any case), or none.
TThematicMap* MapNamed(TThematicMaps* maps, const QString& name)
{
    if (!maps) return nullptr;
    for (int i = 0; i < maps->Count(); ++i) {
        // Children of another type are skipped, and with names equal but for case the first one
        // wins.
        auto* map = dynamic_cast<TThematicMap*>(maps->Get(i));
        if (map && map->GetName().compare(name, Qt::CaseInsensitive) == 0) return map;
    }
    return nullptr;
}

// The set's children as list entries: names and reference numbers; the
// index of the actual map's entry, or -1.
int ListChildren(TThematicMaps* maps, QStringList& names, std::vector<quint32>& elements)
{
    // Both lists are emptied before the set is looked at, so a null set gives empty lists and -1.
    names.clear();
    elements.clear();
    int actual = -1;
    for (int i = 0; maps && i < maps->Count(); ++i) {
        TElement* child = maps->Get(i);
        const QString name = child ? child->GetName() : QString();
        if (actual < 0 && child && name.compare(maps->MapName, Qt::CaseInsensitive) == 0)
            actual = names.size();
        // Both lists grow by one for each child, a null child included (with an empty name), so
        // one index serves names, elements and the set itself.
        names << name;
        elements.push_back(ElementHandle(child));
    }
    return actual;
}

// The data layer a thematic layer shows (its first child), or none.
TEntity* DataLayerOf(TThematicLayer* layer)
{
    return layer && layer->Count() > 0 ? dynamic_cast<TEntity*>(layer->Get(0)) : nullptr;
}

// Does nothing for an empty script or a null sender; otherwise the queue is processed before
// returning, so callers must expect other message handlers to run inside this call.
void RunScriptFrom(TElement* sender, const QString& script)
{
    if (script.isEmpty() || !sender) return;
    sender->PostTextMsg(tm_RunScript, script, nullptr);
    ProcessPendingMessages();
}
}  // namespace

TColorChooser& MapColorChooser()
{
    // Starts empty and is handed out by reference: assigning to the result installs a dialog.
    // Calling an empty std::function throws, so users test it first.
    static TColorChooser chooser;
    return chooser;
}

// ---------------------------------------------------------------- TMapManagerFrame

KAVRA_IMPLEMENT(TMapManagerFrame, kUnit)

void TMapManagerFrame::DescribeClass(TClassBuilder<TMapManagerFrame>& b)
{
    b.prop("Maps", &TMapManagerFrame::Maps, &TMapManagerFrame::SetMaps);
    b.writeOnly("MapChange", &TMapManagerFrame::SetMapChange).never();
    b.writeOnly("Setting", &TMapManagerFrame::SetSetting).never();
}

// The handle is resolved on each call, so the result can be null even after a set was given.
TThematicMaps* TMapManagerFrame::Maps() const
{
    return dynamic_cast<TThematicMaps*>(ElementFromHandle(m_maps));
}

// Unlike ListChildren, this list leaves out children that are not thematic maps, so an entry index
// is no child index. With children map A, something else, map B, the entry of B is 1 while its
// child index is 2; SetMapChange therefore finds the map again by name.
void TMapManagerFrame::SetMaps(TThematicMaps* maps)
{
    m_maps = ElementHandle(maps);
    m_entries.clear();
    m_selected = -1;
    if (maps) {
        for (int i = 0; i < maps->Count(); ++i) {
            if (auto* map = dynamic_cast<TThematicMap*>(maps->Get(i))) {
                if (m_selected < 0 && map->GetName().compare(maps->MapName, Qt::CaseInsensitive) == 0)
                    m_selected = m_entries.size();
                m_entries << map->GetName();
            }
        }
    }
    // Listeners get the new list before the map change below posts and processes messages.
    StateChanged();
    // The first fill shows the actual map even when MapName names it.
    m_mapsSetting = true;
    try {
        SetMapChange(true);
    } catch (...) {
        // The flag must fall on the failing path too; left set, it would make a later choice of
        // the actual map post the change again.
        m_mapsSetting = false;
        throw;
    }
    m_mapsSetting = false;
}

void TMapManagerFrame::SetMapChange(bool v)
{
    // An index of -1, left when MapName matches no entry, ends here, so such a set is listed
    // without a map being shown.
    if (!v || m_selected < 0 || m_selected >= m_entries.size()) return;
    TThematicMaps* maps = Maps();
    // MapNamed answers null for a null set, so a map found here also proves that maps may be
    // dereferenced below.
    TThematicMap* map = MapNamed(maps, m_entries[m_selected]);
    if (!map) return;
    if (!m_mapsSetting && maps->MapName.compare(map->GetName(), Qt::CaseInsensitive) == 0) return;
    // The name is stored before the message goes out, so handlers that read MapName already see
    // the new map.
    maps->MapName = map->GetName();
    PostMsgToOwners(tm_ChangeThematicMap, map, false);
    // The queue is processed between the two posts, so that the map change is dealt with before
    // the redraw request is added.
    ProcessPendingMessages();
    PostMsgToOwners(tm_BreakAndReView, nullptr, false);
}

void TMapManagerFrame::SetSetting(bool v)
{
    if (!v) return;
    // The editor lives only for this call, which suffices because DoIt runs its window modally.
    // With DirectPost left at false, its redraw requests go to the owners of this frame, not to
    // the frame.
    auto editor = std::make_unique<TThematicMapsEditor>();
    editor->SetInput(Maps());
    editor->SetPostTool(this);
    editor->DoIt();
}

void TMapManagerFrame::ComboSelected(int index)
{
    // An index outside the list becomes -1, which SetMapChange then ignores.
    m_selected = (index >= 0 && index < m_entries.size()) ? index : -1;
    SetMapChange(true);
}

void TMapManagerFrame::RunCommand(TMapManagerCommand command)
{
    // The script is posted once; it is the queue that is processed twice. The switch commands open
    // the modal editor after that, since its strips copy the layers' state when they are built and
    // would not follow a later change.
    auto runTwice = [this](const char* script) {
        PostTextMsg(tm_RunScript, QString::fromUtf8(script), nullptr);
        ProcessPendingMessages();
        ProcessPendingMessages();
    };
    switch (command) {
    case TMapManagerCommand::LayerSettings:
        SetSetting(true);
        break;
    case TMapManagerCommand::RenewMaps:
        // Posted without processing the queue here, unlike the other script commands.
        PostTextMsg(tm_RunScript, QStringLiteral("VAV\\NewMaps.OIL"), nullptr);
        break;
    case TMapManagerCommand::SwitchOffAll:
        runTwice("VAV\\Maps_Actual_SwitchOff.OIL");
        SetSetting(true);
        break;
    case TMapManagerCommand::SwitchOnAll:
        runTwice("VAV\\Maps_Actual_SwitchOn.OIL");
        SetSetting(true);
        break;
    case TMapManagerCommand::Profiles:
        runTwice("VAV\\Etc\\Maps\\Profiles\\Maps_Profiles.OIL");
        break;
    }
}

void TMapManagerFrame::StateChanged()
{
    if (OnStateChanged) OnStateChanged();
}

std::function<std::unique_ptr<TWindowPart>(TMapManagerFrame*)>& TMapManagerFrame::FrameMaker()
{
    static std::function<std::unique_ptr<TWindowPart>(TMapManagerFrame*)> maker;
    return maker;
}

std::unique_ptr<TWindowPart> TMapManagerFrame::CreateFrame()
{
    // Without an installed maker the base class supplies the frame.
    if (FrameMaker()) return FrameMaker()(this);
    return TKavraFrame::CreateFrame();
}

// ---------------------------------------------------------------- TThematicLayerStrip

TThematicLayer* TThematicLayerStrip::Layer() const
{
    return dynamic_cast<TThematicLayer*>(ElementFromHandle(m_layer));
}

TThematicConnection* TThematicLayerStrip::Connection() const
{
    return dynamic_cast<TThematicConnection*>(ElementFromHandle(m_connection));
}

void TThematicLayerStrip::ShowLayerColors(TThematicLayer* layer)
{
    ColorVisible = true;
    Color = layer->Color();
    UseColor = layer->UseColor();
}

// Copies the layer's settings into the fields the controls show; the layer is not written to.
// Which of the optional groups is filled depends on Kind, fixed when the strip is made.
void TThematicLayerStrip::SetLayer(TElement* element)
{
    auto* layer = dynamic_cast<TThematicLayer*>(element);
    m_layer = ElementHandle(layer);
    if (!layer) {
        ActiveVisible = false;
        ColorVisible = false;
        return;
    }
    ActiveVisible = true;
    // The box is the inverse of the model's flag: ticked means not switched off. ActiveClicked
    // inverts it back.
    Active = !layer->SwitchedOff();
    if (!layer->SetupScript.isEmpty()) {
        // A setup script normally replaces the colour controls. Layers whose name starts with
        // TILE_ in any case, such as "tile_1", show both, with the setup control at half width.
        if (layer->GetName().startsWith(QLatin1String("TILE_"), Qt::CaseInsensitive)) {
            SetupHalfWidth = true;
            ShowLayerColors(layer);
        } else {
            ColorVisible = false;
        }
        SetupVisible = true;
        SetupScript = layer->SetupScript;
    } else {
        ShowLayerColors(layer);
    }
    if (Kind == TLayerStripKind::Lines) {
        LinePoints = layer->LinePoints;
        SimpleLines = layer->SimpleLines;
        // The other boxes of the strip show the layer's values too, so that
        // a box never offers the opposite of what the layer holds.
        FillBackGround = layer->FillBackGround;
        UseLinePointsColor = layer->UseLinePointsColor;
        LinePointsColor = layer->LinePointsColor;
    } else if (Kind == TLayerStripKind::Text) {
        // A layer with VirtualData has no property list to offer, but its text size is still
        // shown.
        if (layer->VirtualData) {
            PropertyListVisible = false;
        } else {
            PropertyListVisible = true;
            // Splitting an empty string would give a list with one empty item, hence the separate
            // case; "A,B" gives the two items A and B.
            Items = layer->ItemsString.isEmpty() ? QStringList() : layer->ItemsString.split(QLatin1Char(','));
            PropName = layer->PropertyName;
        }
        SizeText = FormatGeneralFloat(layer->TextSize);
    }
}

// Shows the state of one layer on behalf of the whole connection; the other layers may differ
// until a handler writes to them all. LayerConnection is not set here: the caller must set it, or
// Targets looks for a single layer instead.
void TThematicLayerStrip::SetConnection(TElement* element)
{
    auto* connection = dynamic_cast<TThematicConnection*>(element);
    m_connection = ElementHandle(connection);
    if (!connection) {
        ActiveVisible = false;
        ColorVisible = false;
        return;
    }
    TThematicLayer* first = nullptr;
    // The loop ends at the first thematic layer; children of other types are passed over.
    for (int i = 0; i < connection->Count() && !first; ++i)
        first = dynamic_cast<TThematicLayer*>(connection->Get(i));
    ActiveVisible = true;
    ColorVisible = true;
    if (first) {
        Active = !first->SwitchedOff();
        Color = first->Color();
        UseColor = first->UseColor();
    } else {
        // With no thematic layer to copy from, the strip shows itself active and without a used
        // colour.
        Active = true;
        UseColor = false;
    }
}

// Resolves the handles anew for each handler. If the layer or connection can no longer be found
// the result is empty, and the handlers then change only what the strip shows.
std::vector<TThematicLayer*> TThematicLayerStrip::Targets() const
{
    std::vector<TThematicLayer*> targets;
    if (LayerConnection) {
        if (TThematicConnection* connection = Connection()) {
            for (int i = 0; i < connection->Count(); ++i)
                if (auto* layer = dynamic_cast<TThematicLayer*>(connection->Get(i))) targets.push_back(layer);
        }
    } else if (TThematicLayer* layer = Layer()) {
        targets.push_back(layer);
    }
    return targets;
}

void TThematicLayerStrip::ActiveClicked(bool ticked)
{
    Active = ticked;
    for (TThematicLayer* layer : Targets()) layer->SetSwitchedOff(!ticked);
}

void TThematicLayerStrip::ColorPanelClicked()
{
    // An unset dialog is treated like a cancelled one: neither the strip nor the layers change.
    if (!ColorDialog) return;
    const std::optional<qint32> chosen = ColorDialog(Color);
    if (!chosen) return;
    Color = *chosen;
    for (TThematicLayer* layer : Targets()) {
        // The box is written along with the colour, so the layers of a connection end up agreeing
        // on both.
        layer->SetUseColor(UseColor);
        layer->SetColor(Color);
    }
}

// Writes the colour as well as the box. In a connection whose layers have colours 255 and 0, the
// strip shows 255 from the first one, and a click on the box gives 255 to both.
void TThematicLayerStrip::UseColorClicked(bool ticked)
{
    UseColor = ticked;
    for (TThematicLayer* layer : Targets()) {
        layer->SetUseColor(UseColor);
        layer->SetColor(Color);
    }
}

void TThematicLayerStrip::SetupClicked()
{
    TElement* from = Layer();
    // A strip bound to a connection has no layer, so the connection sends the script message; with
    // neither found, nothing is run.
    if (!from) from = Connection();
    RunScriptFrom(from, SetupScript);
}

void TThematicLayerStrip::LinePointsClicked(bool ticked)
{
    LinePoints = ticked;
    for (TThematicLayer* layer : Targets()) layer->SetLinePoints(ticked);
}

void TThematicLayerStrip::SimpleLinesClicked(bool ticked)
{
    SimpleLines = ticked;
    for (TThematicLayer* layer : Targets()) layer->SetSimpleLines(ticked);
}

void TThematicLayerStrip::FillBackGroundClicked(bool ticked)
{
    FillBackGround = ticked;
    for (TThematicLayer* layer : Targets()) layer->SetFillBackGround(ticked);
}

void TThematicLayerStrip::UseLinePointsColorClicked(bool ticked)
{
    UseLinePointsColor = ticked;
    for (TThematicLayer* layer : Targets()) layer->SetUseLinePointsColor(ticked);
}

// Works like ColorPanelClicked on the separate pair of line point settings; cancelling leaves both
// untouched.
void TThematicLayerStrip::LinePointsColorPanelClicked()
{
    if (!ColorDialog) return;
    const std::optional<qint32> chosen = ColorDialog(LinePointsColor);
    if (!chosen) return;
    LinePointsColor = *chosen;
    for (TThematicLayer* layer : Targets()) {
        layer->SetUseLinePointsColor(UseLinePointsColor);
        layer->SetLinePointsColor(LinePointsColor);
    }
}

void TThematicLayerStrip::PropNameEdited(const QString& text)
{
    PropName = text;
    // Goes through Layer and not Targets, so for a connection only the strip's own text changes.
    if (TThematicLayer* layer = Layer()) layer->SetPropertyName(text);
}

bool TThematicLayerStrip::SizeEdited(const QString& text)
{
    TThematicLayer* layer = Layer();
    if (!layer) return false;
    // A half-typed or mistyped size would read as 0 and hide the labels:
    // the layer keeps its size until the text is a number.
    if (!IsFloatText(text)) {
        SizeText = FormatGeneralFloat(layer->TextSize);
        return false;
    }
    // The text is passed on as typed and set through the named property, so the conversion to a
    // number is left to that property.
    layer->SetPropertyStringByName(QStringLiteral("TextSize"), text);
    SizeText = text;
    return true;
}

void TThematicLayerStrip::ItemChosen(const QString& item) { PropNameEdited(item); }

// ---------------------------------------------------------------- TThematicMapsEditor

KAVRA_IMPLEMENT(TThematicMapsEditor, kUnit)

void TThematicMapsEditor::DescribeClass(TClassBuilder<TThematicMapsEditor>& b)
{
    b.prop("PostTool", &TThematicMapsEditor::PostTool, &TThematicMapsEditor::SetPostTool).never();
    b.writeOnly("ReView", &TThematicMapsEditor::SetReView).never();
    b.prop(
        "DirectPost", [](TThematicMapsEditor* t) { return t->DirectPost; },
        [](TThematicMapsEditor* t, bool v) { t->DirectPost = v; });
    b.prop(
        "AddCaption", [](TThematicMapsEditor* t) { return t->AddCaption; },
        [](TThematicMapsEditor* t, const QString& v) { t->AddCaption = v; });
}

TTool* TThematicMapsEditor::PostTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_postTool)); }

void TThematicMapsEditor::DoIt()
{
    auto* maps = dynamic_cast<TThematicMaps*>(Input());
    if (!maps) return;
    // A dialog set on this editor beforehand wins over the shared one. This has to come before
    // SelectMap, which copies ColorDialog into each strip.
    if (!ColorDialog) ColorDialog = MapColorChooser();
    // The window first, so that it shows the caption and the strips.
    TDialogForm* form = DialogForm();
    m_selected = ListChildren(maps, m_entries, m_entryElements);
    if (m_selected >= 0) {
        ShowCaption(m_entries[m_selected]);
        SelectMap(m_selected);
    } else {
        // No child carries the name in MapName: the list is shown with nothing selected and no
        // strips are built.
        StateChanged();
    }
    Result = 0;
    // Without a window there is nothing to show: the model is as the
    // editor found it.
    if (form) Result = form->ShowModal();
}

// The argument is not looked at: either value asks for the redraw.
void TThematicMapsEditor::SetReView(bool)
{
    TTool* target = PostTool();
    if (!target) return;
    if (DirectPost)
        PostMsg(tm_Review, target, nullptr, false);
    else
        target->PostMsgToOwners(tm_Review, nullptr, false);
}

void TThematicMapsEditor::SelectMap(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entryElements.size())) return;
    // Anything but an entity, or an element that is gone, leaves the current selection and strips
    // as they are.
    auto* map = dynamic_cast<TEntity*>(ElementFromHandle(m_entryElements[index]));
    if (!map) return;
    m_selected = index;
    // This destroys the old strips, so pointers taken from Strips() are invalid from here on. The
    // raised generation lets a window notice that it must fetch them again.
    m_strips.clear();
    ++m_stripsGeneration;
    ShowCaption(map->GetName() + QLatin1Char(' ') + AddCaption);
    for (int i = 0; i < map->Count(); ++i) {
        TElement* child = map->Get(i);
        auto* layer = dynamic_cast<TThematicLayer*>(child);
        auto* connection = dynamic_cast<TThematicConnection*>(child);
        // Strips are made for thematic layers and for connections with a ConnectionType above 0; a
        // connection with 0 is passed over like other children.
        if (!layer && !(connection && connection->ConnectionType > 0)) continue;
        TLayerStripKind kind = TLayerStripKind::Plain;
        // Text is tested first, so a line layer shown as text gets the text strip.
        if (layer && layer->AsText)
            kind = TLayerStripKind::Text;
        else if (layer && layer->IsLineLayer())
            kind = TLayerStripKind::Lines;
        auto strip = std::make_unique<TThematicLayerStrip>(kind);
        // The number is the child's index in the map, not the strip's position: if child 1 gets no
        // strip, the first two strips are ThematicLayer_0 and ThematicLayer_2.
        strip->Name = QStringLiteral("ThematicLayer_") + QString::number(i);
        strip->LayerCaption = child->GetName();
        strip->ColorDialog = ColorDialog;
        if (connection) {
            strip->LayerConnection = true;
            strip->SetConnection(connection);
        } else {
            strip->SetLayer(layer);
        }
        m_strips.push_back(std::move(strip));
    }
    StateChanged();
}

void TThematicMapsEditor::ReviewClicked()
{
    SetReView(true);
    ProcessPendingMessages();
}

void TThematicMapsEditor::CloseClicked()
{
    // Uses the window only if it exists already, so closing does not create one.
    if (TToolForm* form = FormIfMade()) form->SetModalResult(2);
}

void TThematicMapsEditor::ShowCaption(const QString& caption)
{
    // The text is kept even when there is no window to take it, so WindowCaption can still answer
    // it.
    m_caption = caption;
    if (TToolForm* form = FormIfMade()) form->SetCaption(caption);
}

void TThematicMapsEditor::StateChanged()
{
    if (OnStateChanged) OnStateChanged();
}

std::function<std::unique_ptr<TDialogForm>(TThematicMapsEditor*)>& TThematicMapsEditor::FormMaker()
{
    static std::function<std::unique_ptr<TDialogForm>(TThematicMapsEditor*)> maker;
    return maker;
}

std::unique_ptr<TToolForm> TThematicMapsEditor::CreateForm()
{
    // Only its own window shows the maps and the strips; without one the
    // editor has none.
    if (!FormMaker()) return nullptr;
    std::unique_ptr<TDialogForm> form = FormMaker()(this);
    // The maker may return null, and events are bound only to a real form.
    if (form) BindFormEvents(*form);
    return form;
}

// ---------------------------------------------------------------- TThematicMaps_Editor

KAVRA_IMPLEMENT(TThematicMaps_Editor, kUnit)

void TThematicMaps_Editor::DescribeClass(TClassBuilder<TThematicMaps_Editor>& b)
{
    b.writeOnly("MapListVisible", &TThematicMaps_Editor::SetMapListVisible).never();
    b.writeOnly("PropertyListVisible", &TThematicMaps_Editor::SetPropertyListVisible).never();
    b.prop(
        "OnReviewScript", [](TThematicMaps_Editor* t) { return t->OnReviewScript; },
        [](TThematicMaps_Editor* t, const QString& v) { t->OnReviewScript = v; });
    b.writeOnly("Review", &TThematicMaps_Editor::SetReview).never();
}

void TThematicMaps_Editor::SetInput(TElement* e)
{
    TFormTool::SetInput(e);
    auto* maps = dynamic_cast<TThematicMaps*>(e);
    // The rows belong to the previous input. They are not refilled here even when an actual map is
    // found: SelectMap does that.
    m_layers.clear();
    m_selected = ListChildren(maps, m_entries, m_entryElements);
    if (m_selected >= 0) {
        m_caption = m_entries[m_selected];
        SetCaption(m_caption);
    }
    StateChanged();
}

// The argument is ignored; the script message is sent from this tool, and an empty OnReviewScript
// makes the call do nothing.
void TThematicMaps_Editor::SetReview(bool) { RunScriptFrom(this, OnReviewScript); }

void TThematicMaps_Editor::SetMapListVisible(bool v)
{
    m_mapListVisible = v;
    StateChanged();
}

void TThematicMaps_Editor::SetPropertyListVisible(bool v)
{
    m_propertyListVisible = v;
    StateChanged();
}

TThematicMap* TThematicMaps_Editor::SelectedMapElement() const
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_entryElements.size())) return nullptr;
    // Stricter than SelectMap, which accepts any entity: here the child must be a thematic map, or
    // MoveEntry refuses to work.
    return dynamic_cast<TThematicMap*>(ElementFromHandle(m_entryElements[m_selected]));
}

// Picks a base image from 0 to 6 and adds 7 once if the child is switched off or has no data, so
// results run from 0 to 13. A layer named "Line_1" with data gives 1, and 8 when switched off; an
// unknown name gives 6 or 13.
int TThematicMaps_Editor::ImageOf(TElement* child)
{
    auto* layer = dynamic_cast<TThematicLayer*>(child);
    int image = 6;
    // AsText outranks the name: a text layer called "Line_1" gives 5, not 1.
    if (layer && layer->AsText) {
        image = 5;
    } else if (child) {
        const QString kind = child->GetName().left(3).toUpper();
        if (kind == QLatin1String("LIN") || kind == QLatin1String("SEL") || kind == QLatin1String("FOU"))
            image = 1;
        else if (kind == QLatin1String("ARE"))
            image = 2;
        else if (kind == QLatin1String("PNT"))
            image = 3;
        else if (kind == QLatin1String("TXT"))
            image = 4;
        else if (kind == QLatin1String("RAS"))
            image = 0;
    }
    auto* entity = dynamic_cast<TEntity*>(child);
    // The data is the first child in both cases. A first child that is no entity counts as missing
    // data, and so does an entity without children.
    TEntity* data = layer
        ? DataLayerOf(layer)
        : (entity && entity->Count() > 0 ? dynamic_cast<TEntity*>(entity->Get(0)) : nullptr);
    const bool switchedOff = layer && layer->SwitchedOff();
    if (!data || data->Count() == 0 || switchedOff) image += 7;
    return image;
}

void TThematicMaps_Editor::SelectMap(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entryElements.size())) return;
    auto* map = dynamic_cast<TEntity*>(ElementFromHandle(m_entryElements[index]));
    if (!map) return;
    m_selected = index;
    m_caption = map->GetName();
    SetCaption(m_caption);
    // While the rows are rebuilt a window may report its own tick updates through SetEntryChecked;
    // the flag keeps those from switching layers or running the review script.
    m_ignoreChanges = true;
    m_layers.clear();
    for (int i = 0; i < map->Count(); ++i) {
        TElement* child = map->Get(i);
        TLayerListEntry entry;
        entry.Caption = child ? child->GetName() : QString();
        entry.Child = ElementHandle(child);
        entry.Image = ImageOf(child);
        auto* layer = dynamic_cast<TInterpretLayer*>(child);
        // Children that are no interpret layer have no switch and appear ticked.
        entry.Checked = !(layer && layer->SwitchedOff());
        m_layers.push_back(entry);
    }
    StateChanged();
    // While the window is hidden the flag stays set, and OnFormShow clears it.
    if (Visible()) m_ignoreChanges = false;
}

void TThematicMaps_Editor::SetEntryChecked(int row, bool checked)
{
    if (m_ignoreChanges || row < 0 || row >= static_cast<int>(m_layers.size())) return;
    TLayerListEntry& entry = m_layers[row];
    auto* layer = dynamic_cast<TThematicLayer*>(ElementFromHandle(entry.Child));
    if (!layer || entry.Checked == checked) {
        // Connections and vanished layers keep their tick.
        StateChanged();
        return;
    }
    entry.Checked = checked;
    layer->SetSwitchedOff(!checked);
    // The greyed image stays for a layer without data, whichever the tick.
    entry.Image = ImageOf(layer);
    StateChanged();
    // Comes last because the script's messages are processed inside this call and could refill
    // m_layers, after which entry would no longer be a valid reference.
    SetReview(true);
}

void TThematicMaps_Editor::ColorCellClicked(int row, bool rightButton)
{
    if (row < 0 || row >= static_cast<int>(m_layers.size())) return;
    auto* layer = dynamic_cast<TThematicLayer*>(ElementFromHandle(m_layers[row].Child));
    if (!layer) return;
    if (rightButton) {
        const TColorChooser& chooser = MapColorChooser();
        // A missing chooser gives the same empty answer as a cancelled dialog.
        const std::optional<qint32> chosen = chooser ? chooser(layer->Color()) : std::nullopt;
        if (!chosen) return;
        // Choosing a colour does not turn its use on; that is left to the left button.
        layer->SetColor(*chosen);
    } else {
        layer->SetUseColor(!layer->UseColor());
    }
    StateChanged();
    // An unticked layer is switched off, so its new colour needs no redraw.
    if (m_layers[row].Checked) SetReview(true);
}

// Moves the child in the map and its row in the list together, so both keep the same order. Any
// negative value of before means the end.
void TThematicMaps_Editor::MoveEntry(int from, int before)
{
    TThematicMap* map = SelectedMapElement();
    const int count = static_cast<int>(m_layers.size());
    if (!map || from < 0 || from >= count || before >= count || before == from) return;
    TElement* dragged = ElementFromHandle(m_layers[from].Child);
    TElement* target = before >= 0 ? ElementFromHandle(m_layers[before].Child) : nullptr;
    // Both elements must still be children of this map; otherwise the list no longer matches the
    // model and nothing is moved.
    if (!dragged || map->IndexOf(dragged) < 0 || (before >= 0 && (!target || map->IndexOf(target) < 0)))
        return;
    // A copy, because the erase below destroys the row it came from.
    const TLayerListEntry entry = m_layers[from];
    // The map keeps the dragged element while it is moved: the link is
    // taken out and put back, the element never left without owner.
    map->RemoveElement(dragged);
    m_layers.erase(m_layers.begin() + from);
    if (target) {
        // The map is asked for the target's index after the removal, so the shift is already in
        // it; the list row has to be corrected by hand. In A B C D, moving row 0 before row 2
        // gives at = 1 and B A C D; moving row 3 before row 1 keeps at = 1 and gives A D B C.
        map->InsertElement(map->IndexOf(target), dragged);
        const int at = before > from ? before - 1 : before;
        m_layers.insert(m_layers.begin() + at, entry);
    } else {
        map->AddElement(dragged);
        m_layers.push_back(entry);
    }
    StateChanged();
}

qint32 TThematicMaps_Editor::EntryTextColor(int row) const
{
    // Red sits in the low byte, so 255 is pure red; 11184810 is 0xAAAAAA, with 170 in each
    // channel.
    const qint32 red = 255, grey = 11184810, black = 0;
    if (row < 0 || row >= static_cast<int>(m_layers.size())) return red;
    auto* child = dynamic_cast<TEntity*>(ElementFromHandle(m_layers[row].Child));
    if (!child || child->Count() == 0) return red;
    // The first child is taken as the data layer, as in ImageOf, but a switched-off layer keeps
    // its text colour here.
    auto* data = dynamic_cast<TEntity*>(child->Get(0));
    if (!data) return red;
    return data->Count() == 0 ? grey : black;
}

qint32 TThematicMaps_Editor::EntryColor(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_layers.size())) return 0;
    auto* layer = dynamic_cast<TInterpretLayer*>(ElementFromHandle(m_layers[row].Child));
    return layer ? layer->Color() : 0;
}

bool TThematicMaps_Editor::EntryUsesColor(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_layers.size())) return false;
    auto* layer = dynamic_cast<TInterpretLayer*>(ElementFromHandle(m_layers[row].Child));
    return layer && layer->UseColor();
}

// A used colour gets the larger cell. With columnLeft 100 and a row from 10 to 30, the corners are
// (102,12) and (123,28); unused, they are (107,17) and (118,23). QRect counts both corners as
// inside, so the widths are 22 and 12.
QRect TThematicMaps_Editor::ColorCell(int columnLeft, int rowTop, int rowBottom, bool useColor)
{
    const int b = useColor ? 2 : 7;
    return QRect(QPoint(columnLeft + b, rowTop + b), QPoint(columnLeft + 25 - b, rowBottom - b));
}

void TThematicMaps_Editor::OnFormShow()
{
    // Ends the blocking that SelectMap leaves on for a hidden window, so ticks count from now on.
    m_ignoreChanges = false;
    TFormTool::OnFormShow();
}

void TThematicMaps_Editor::StateChanged()
{
    if (OnStateChanged) OnStateChanged();
}

std::function<std::unique_ptr<TToolForm>(TThematicMaps_Editor*)>& TThematicMaps_Editor::FormMaker()
{
    static std::function<std::unique_ptr<TToolForm>(TThematicMaps_Editor*)> maker;
    return maker;
}

std::unique_ptr<TToolForm> TThematicMaps_Editor::CreateForm()
{
    // Unlike the modal editor, which has no window without a maker, this one falls back to the
    // base class's form.
    if (!FormMaker()) return TFormTool::CreateForm();
    std::unique_ptr<TToolForm> form = FormMaker()(this);
    if (form) {
        form->SetKeyPreview(true);
        BindFormEvents(*form);
    }
    return form;
}
