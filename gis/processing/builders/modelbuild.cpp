/*
 * Runs an import in steps: a script is made from the data model, the data it describes is read
 * into one tree, and the collections found there are moved into map layers or a parcel model. DoIt
 * fixes that order and hands over through ModelScript and Data; a nonzero Error after either of
 * the first two steps ends the run. ReadData renames the layers it reads by kind, and the model
 * step finds them again by those names. Lists of name and value entries tell which source
 * attributes go to which target properties. TCreateParcelModel replaces the model step alone,
 * sorting areas by group number and attaching their geometry to elements of the parcel model.
 */
#include "gis/processing/builders/modelbuild.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/rectentity.h"
#include "gis/processing/builders/parcelselector.h"
#include "gis/units/parcels.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <memory>

namespace {
const char* const kUnit = "t_ModelBuild";

// A registered tool of that class name; none when the class is unknown.
std::unique_ptr<TTool> MakeTool(const char* className)
{
    // The made element stays owned until the cast succeeds, so one that is not a TTool is
    // destroyed here. After release() the same object is owned through the TTool pointer.
    TElementClass cls = GetKavraClass(QLatin1String(className));
    if (!cls) return nullptr;
    std::unique_ptr<TElement> made(cls->create());
    auto* tool = dynamic_cast<TTool*>(made.get());
    if (!tool) return nullptr;
    made.release();
    return std::unique_ptr<TTool>(tool);
}

// A null list counts as empty, which lets callers pass fields whose list was never made.
bool ListEmpty(TEntity* list) { return !list || list->Count() == 0; }

// The source's value of a property as text; a missing one is empty.
QString Text(TElement* e, const QString& name) { return e->GetPropertyStringByName(name); }

// An integer attribute: a missing, empty or non-numeric text is 0.
qint32 Int(TElement* e, const QString& name)
{
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a" gives 0. Callers
    // therefore cannot tell a real 0 from a missing attribute.
    if (name.isEmpty()) return 0;
    bool ok = false;
    const qint32 v = Text(e, name).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A text that names something: neither empty nor "0".
bool Named(const QString& text) { return !text.isEmpty() && text != QLatin1String("0"); }

// The target's dynamic attribute list, made when it has none; none for a
// target that keeps no attributes.
TProperties* DynamicList(TElement* target)
{
    // Only a TPropertyGeometryElement can carry the list, so for other targets the caller's
    // dynamic entry is dropped without an error.
    auto* g = dynamic_cast<TPropertyGeometryElement*>(target);
    if (!g) return nullptr;
    if (!g->Properties()) g->SetProperties(new TDynamicProperties());
    return g->Properties();
}
}  // namespace

// ---------------------------------------------------------------- TCreateModelFromLayer

KAVRA_IMPLEMENT(TCreateModelFromLayer, kUnit)

void TCreateModelFromLayer::DescribeClass(TClassBuilder<TCreateModelFromLayer>& b)
{
    using E = TCreateModelFromLayer;
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "Directory", [](E* e) { return e->Directory; }, [](E* e, const QString& v) { e->Directory = v; });
    b.prop("DataModel", &E::DataModel, &E::SetDataModel);
    b.prop("LinesLayer", &E::LinesLayer, &E::SetLinesLayer);
    b.prop("AreasLayer", &E::AreasLayer, &E::SetAreasLayer);
    b.prop("PointsLayer", &E::PointsLayer, &E::SetPointsLayer);
    b.prop("TextsLayer", &E::TextsLayer, &E::SetTextsLayer);
    // Reading one of these makes the list when there is none yet, so even a read-only property
    // hands out a list that can be filled.
    b.readOnly("TransferModel", [](E* e) { return e->TransferModel(); }).never();
    b.readOnly("LineTransferModel", [](E* e) { return e->LineTransferModel(); }).never();
    b.readOnly("AreaTransferModel", [](E* e) { return e->AreaTransferModel(); }).never();
    b.readOnly("PointTransferModel", [](E* e) { return e->PointTransferModel(); }).never();
    b.readOnly("LineGroupTransferModel", [](E* e) { return e->LineGroupTransferModel(); }).never();
    b.readOnly("AreaGroupTransferModel", [](E* e) { return e->AreaGroupTransferModel(); }).never();
    b.readOnly("PointGroupTransferModel", [](E* e) { return e->PointGroupTransferModel(); }).never();
    // Unlike the getters above, these look at the fields directly, so asking whether a list is
    // empty does not create it.
    b.readOnly("NoTransferModel", [](E* e) { return e->NoTransferModel(); }).never();
    b.readOnly("NoLineTransferModel", [](E* e) { return e->NoLineTransferModel(); }).never();
    b.readOnly("NoAreaTransferModel", [](E* e) { return e->NoAreaTransferModel(); }).never();
    b.readOnly("NoPointTransferModel", [](E* e) { return e->NoPointTransferModel(); }).never();
    b.readOnly("NoLineGroupTransferModel", [](E* e) { return e->NoLineGroupTransferModel(); }).never();
    b.readOnly("NoAreaGroupTransferModel", [](E* e) { return e->NoAreaGroupTransferModel(); }).never();
    b.readOnly("NoPointGroupTransferModel", [](E* e) { return e->NoPointGroupTransferModel(); }).never();
    b.prop(
        "FreeRegisterIfPossible", [](E* e) { return e->FreeRegisterIfPossible; },
        [](E* e, bool v) { e->FreeRegisterIfPossible = v; });
    b.prop(
        "UseRectFilter", [](E* e) { return e->UseRectFilter; }, [](E* e, bool v) { e->UseRectFilter = v; });
    b.prop(
        "FilterMinX", [](E* e) { return e->FilterMinX; }, [](E* e, double v) { e->FilterMinX = v; });
    b.prop(
        "FilterMinY", [](E* e) { return e->FilterMinY; }, [](E* e, double v) { e->FilterMinY = v; });
    b.prop(
        "FilterMaxX", [](E* e) { return e->FilterMaxX; }, [](E* e, double v) { e->FilterMaxX = v; });
    b.prop(
        "FilterMaxY", [](E* e) { return e->FilterMaxY; }, [](E* e, double v) { e->FilterMaxY = v; });
    b.readOnly("Errs", [](E* e) { return e->Errs(); }).never();
    b.prop("ModelScript", &E::ModelScript, &E::SetModelScript).never();
    b.prop("Data", &E::Data, &E::SetData).never();
}

TEntity* TCreateModelFromLayer::Layer(quint32 handle)
{
    // Gives null both for a handle that leads to no element and for an element that is not a
    // TEntity, so callers test the result before adding to it.
    return dynamic_cast<TEntity*>(ElementFromHandle(handle));
}

bool TCreateModelFromLayer::Empty(TEntity* e) { return ListEmpty(e); }

TStringListElement* TCreateModelFromLayer::DataModel() const
{
    return dynamic_cast<TStringListElement*>(ElementFromHandle(m_dataModel));
}

// The data model is kept as a handle and looked up again at each read; this tool does not add it
// as a child, unlike the script and the data below.
void TCreateModelFromLayer::SetDataModel(TStringListElement* v) { m_dataModel = ElementHandle(v); }

void TCreateModelFromLayer::SetModelScript(TEntity* v)
{
    // Setting the same script again must change nothing: without this test the script would be
    // freed and then stored. A different one replaces the old, which is freed, and becomes a child
    // of this tool.
    if (v == m_modelScript) return;
    if (m_modelScript) FreeElement(m_modelScript);
    m_modelScript = v;
    if (v) AddElement(v);
}

void TCreateModelFromLayer::SetData(TEntity* v)
{
    // Same ownership rule as for the script: the old tree is freed, the new one becomes a child,
    // and passing null just drops the old.
    if (v == m_data) return;
    if (m_data) FreeElement(m_data);
    m_data = v;
    if (v) AddElement(v);
}

TStringListElement* TCreateModelFromLayer::NamedList(TStringListElement*& field, const char* name)
{
    // The field comes in by reference, so the list made on the first call is stored there and
    // later calls return the same one. It is added as a child of the tool; a null name leaves it
    // unnamed.
    if (!field) {
        field = new TStringListElement();
        if (name) field->SetName(QLatin1String(name));
        AddElement(field);
    }
    return field;
}

TStringListElement* TCreateModelFromLayer::TransferModel() { return NamedList(m_transfer, nullptr); }
TStringListElement* TCreateModelFromLayer::LineTransferModel()
{
    return NamedList(m_lineTransfer, "LineTransferModel");
}
TStringListElement* TCreateModelFromLayer::AreaTransferModel()
{
    return NamedList(m_areaTransfer, "AreaTransferModel");
}
TStringListElement* TCreateModelFromLayer::PointTransferModel()
{
    return NamedList(m_pointTransfer, "PointTransferModel");
}
// The children of this list are themselves lists, each named after the Group text it serves;
// GetGroupTransferModel looks them up by that name.
TEntity* TCreateModelFromLayer::LineGroupTransferModel()
{
    return NamedList(m_lineGroups, "LineGroupTransferModel");
}
TEntity* TCreateModelFromLayer::AreaGroupTransferModel()
{
    return NamedList(m_areaGroups, "AreaGroupTransferModel");
}
TEntity* TCreateModelFromLayer::PointGroupTransferModel()
{
    return NamedList(m_pointGroups, "PointGroupTransferModel");
}
// True both when the list was never made and when it was made but has no entries.
bool TCreateModelFromLayer::NoTransferModel() const { return ListEmpty(m_transfer); }
bool TCreateModelFromLayer::NoLineTransferModel() const { return ListEmpty(m_lineTransfer); }
bool TCreateModelFromLayer::NoAreaTransferModel() const { return ListEmpty(m_areaTransfer); }
bool TCreateModelFromLayer::NoPointTransferModel() const { return ListEmpty(m_pointTransfer); }
bool TCreateModelFromLayer::NoLineGroupTransferModel() const { return ListEmpty(m_lineGroups); }
bool TCreateModelFromLayer::NoAreaGroupTransferModel() const { return ListEmpty(m_areaGroups); }
bool TCreateModelFromLayer::NoPointGroupTransferModel() const { return ListEmpty(m_pointGroups); }

TOwnerEntity* TCreateModelFromLayer::Errs()
{
    if (!m_errs) {
        m_errs = new TOwnerEntity();
        m_errs->SetName(QStringLiteral("Errors"));
        AddElement(m_errs);
    }
    return m_errs;
}

void TCreateModelFromLayer::DoIt()
{
    // The model step runs only after both earlier steps have left Error at 0. A subclass changes
    // what is built by overriding CreateModel and can rely on the script and the data being there.
    StartProgress(Comment, 0, 0);
    SetProgressText(QStringLiteral("čtení dat..."));
    ProcessPendingMessages();
    CreateModelScript();
    if (Error > 0) return;
    ReadData();
    if (Error > 0) return;
    SetProgressText(QStringLiteral("přenos do modelu..."));
    ProcessPendingMessages();
    CreateModel();
    // Runs whatever CreateModel left in Error, but is not reached when the script or the reading
    // step failed.
    if (FreeRegisterIfPossible) {
        if (TWorld* world = World()) {
            if (TElement* reg = world->ObjectModel()->FindElementName(QStringLiteral("TRegister")))
                world->ObjectModel()->FreeElement(reg);
        }
    }
}

void TCreateModelFromLayer::CreateModelScript()
{
    // Error starts as failed and is cleared on the last line, so each early return reports failure
    // without setting anything itself.
    Error = 1;
    TStringListElement* layers = DataModel();
    if (!layers) return;
    std::unique_ptr<TTool> creator = MakeTool("TModelScriptCreator");
    if (!creator) return;
    creator->SetInput(layers);
    creator->SetPropertyStringByName(QStringLiteral("DataDirectory"), Directory);
    creator->DoIt();
    TElement* script = creator->Output();
    // The script outlives the creator: let the creator drop it first.
    if (script && creator->IndexOf(script) >= 0) creator->RemoveElement(script);
    creator->SetOutput(nullptr);
    creator.reset();
    // Replaces, and so frees, the script of an earlier run. If the creator gave no script, Error
    // still becomes 0 here and it is ReadData that stops the run.
    SetModelScript(dynamic_cast<TEntity*>(script));
    Error = 0;
}

void TCreateModelFromLayer::ReadData()
{
    Error = 1;
    if (!ModelScript()) return;
    // A repeated run keeps the same Data object and only empties it; a new one is made just for
    // the first run.
    if (m_data)
        m_data->FreeAll();
    else
        SetData(new TRectEntity());
    std::unique_ptr<TTool> reader = MakeTool("TModelByScriptCreator");
    if (!reader) return;
    reader->SetInput(ModelScript());
    reader->SetOutput(m_data);
    // The bounds and CutLayer are set only when the filter is on; otherwise the reader keeps its
    // own defaults and the Filter values have no effect.
    if (UseRectFilter) {
        reader->SetPropertyFloatByName(QStringLiteral("MinX"), FilterMinX);
        reader->SetPropertyFloatByName(QStringLiteral("MinY"), FilterMinY);
        reader->SetPropertyFloatByName(QStringLiteral("MaxX"), FilterMaxX);
        reader->SetPropertyFloatByName(QStringLiteral("MaxY"), FilterMaxY);
        reader->SetPropertyBooleanByName(QStringLiteral("CutLayer"), true);
    }
    reader->DoIt();
    // The tree belongs to this tool, so the reader is made to let go of it before being destroyed.
    reader->SetOutput(nullptr);
    reader.reset();
    // UsableCollection later searches by these four names, so they must match the ones used there.
    // The kind is judged by the first element alone; an empty layer, or one starting with
    // something else, keeps its name.
    for (int i = 0; i < m_data->Count(); ++i) {
        auto* layer = dynamic_cast<TEntity*>(m_data->Get(i));
        if (!layer || layer->Count() == 0) continue;
        TElement* first = layer->Get(0);
        if (dynamic_cast<TAreaCollection*>(first))
            layer->SetName(QStringLiteral("ARE"));
        else if (dynamic_cast<TPolyLineCollection*>(first))
            layer->SetName(QStringLiteral("LIN"));
        else if (dynamic_cast<TPointCollection*>(first))
            layer->SetName(QStringLiteral("PNT"));
        else if (dynamic_cast<TTextCollection*>(first))
            layer->SetName(QStringLiteral("TXT"));
    }
    Error = 0;
}

TEntity* TCreateModelFromLayer::UsableCollection(const QString& name, TElementClass cls) const
{
    // Returns the first collection of the named layer, and null if the layer is missing, empty or
    // starts with another class. The static_cast at the end is valid only while cls is a class
    // derived from TEntity, as the collection classes passed here are.
    if (!m_data) return nullptr;
    auto* layer = dynamic_cast<TEntity*>(m_data->FindElementName(name));
    if (!layer || layer->Count() == 0) return nullptr;
    TElement* first = layer->Get(0);
    if (!first || !first->InheritsFrom(cls)) return nullptr;
    return static_cast<TEntity*>(first);
}

void TCreateModelFromLayer::AddToLayer(TEntity* layer, TElement* element)
{
    // A layer with a rectangle has it extended with each element; other containers just take the
    // element.
    if (auto* rect = dynamic_cast<TRectEntity*>(layer))
        rect->AddAndUpdateRect(element);
    else
        layer->AddElement(element);
}

void TCreateModelFromLayer::AddAll(TEntity* layer, TEntity* collection)
{
    // The elements are added without touching the rectangle, which is then recomputed once,
    // instead of being updated for each element as in AddToLayer.
    for (int i = 0; i < collection->Count(); ++i) layer->AddElement(collection->Get(i));
    if (auto* rect = dynamic_cast<TRectEntity*>(layer)) rect->ResetAndUpdate();
}

void TCreateModelFromLayer::StepProgress(int index)
{
    // Reports at index 0, 50, 100 and so on, which keeps screen updates and message handling from
    // slowing down large collections.
    if (index % 50 != 0) return;
    SetProgress(index);
    ProcessPendingMessages();
}

void TCreateModelFromLayer::ShowMissing(const char* what)
{
    // The texts contain Czech letters, so they must be decoded as UTF-8. They begin with a colon
    // because they are joined directly to Comment.
    dx::ui::ui().message(Comment + QString::fromUtf8(what), dx::ui::MessageKind::Warning);
}

TStringListElement* TCreateModelFromLayer::GetGroupTransferModel(TEntity* groupLists, const QString& text)
{
    // Null when no child list has the group's name; ApplyTransfer takes that as nothing to do.
    if (!groupLists) return nullptr;
    return dynamic_cast<TStringListElement*>(groupLists->FindElementName(text));
}

void TCreateModelFromLayer::ApplyTransfer(TStringListElement* list, TElement* source, TElement* target)
{
    // An entry has one of three forms. DYNAMIC with value B copies attribute B into the target's
    // dynamic list under the same name; @A with value B copies A into the dynamic list as B; A
    // with value B copies A to the target's property B. Entries run in list order, and when source
    // and target are the same element a later entry reads what an earlier one wrote.
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const QString name = list->GetNameAtIndex(i);
        const QString value = list->GetString(i);
        if (name.compare(QLatin1String("DYNAMIC"), Qt::CaseInsensitive) == 0) {
            if (TProperties* props = DynamicList(target))
                props->SetPropertyStringByName(value, Text(source, value));
        } else if (name.startsWith(QLatin1Char('@'))) {
            if (TProperties* props = DynamicList(target))
                props->SetPropertyStringByName(value, Text(source, name.mid(1)));
        } else {
            target->SetPropertyStringByName(value, Text(source, name));
        }
    }
}

void TCreateModelFromLayer::ApplyPlainTransfer(
    TStringListElement* list, TElement* source, TElement* target, bool dynamic)
{
    // Differs from ApplyTransfer in two ways: an @A entry writes to the target's property B like a
    // plain one, and DYNAMIC entries are skipped altogether unless the caller asks for them.
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const QString name = list->GetNameAtIndex(i);
        const QString value = list->GetString(i);
        if (name.compare(QLatin1String("DYNAMIC"), Qt::CaseInsensitive) == 0) {
            if (!dynamic) continue;
            // DynamicList serves here as a test that also makes the list when there is none; the
            // write itself goes through the target, not through the list.
            if (DynamicList(target)) target->SetPropertyStringByName(value, Text(source, value));
            continue;
        }
        const QString from = name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
        target->SetPropertyStringByName(value, Text(source, from));
    }
}

void TCreateModelFromLayer::CreateSimpleModel(TEntity* source, TEntity* target, TEntity* groupLists,
    bool noGroupLists, TStringListElement* list, bool noList)
{
    if (!source || !target) return;
    // With no entries at all there is nothing to rewrite, so the collection is handed over in one
    // go.
    if (noGroupLists && noList) {
        AddAll(target, source);
        return;
    }
    // StepProgress reports at multiples of 50, so a collection of 50 or fewer would show index 0
    // alone and needs no range.
    if (source->Count() > 50) SetMaxProgress(source->LastIndex());
    for (int i = 0; i < source->Count(); ++i) {
        StepProgress(i);
        TElement* e = source->Get(i);
        // Group lists take precedence over the general list completely: once there is one, an
        // element whose Group has no list of its own is added unchanged, without falling back to
        // the general entries.
        TStringListElement* entries = noGroupLists
            ? list
            : GetGroupTransferModel(groupLists, e->GetPropertyStringByName(QStringLiteral("Group")));
        // Source and target are the same element: the attributes are rewritten in place and the
        // element itself, not a new one, goes into the layer.
        ApplyTransfer(entries, e, e);
        AddToLayer(target, e);
    }
}

void TCreateModelFromLayer::CreateModel()
{
    Error = 1;
    if (Empty(m_data)) {
        PostTextMsg(8, Comment + QStringLiteral(": Nebyla nalezena žádná data která by stála za import"));
        return;
    }
    struct Kind {
        const char* name;
        TElementClass cls;
        TEntity* layer;
        TEntity* groups;
        bool noGroups;
        TStringListElement* list;
        bool noList;
        const char* missing;
    };
    // The list fields are passed raw, not through their getters, so a run does not create empty
    // lists. A null list always comes with its flag set to true, which CreateSimpleModel checks
    // first.
    const Kind kinds[] = {
        {"LIN", &TPolyLineCollection::StaticClass(), LinesLayer(), m_lineGroups, NoLineGroupTransferModel(),
            m_lineTransfer, NoLineTransferModel(), ": Není nastavena entita pro linie"},
        {"ARE", &TAreaCollection::StaticClass(), AreasLayer(), m_areaGroups, NoAreaGroupTransferModel(),
            m_areaTransfer, NoAreaTransferModel(), ": Není nastavena entita pro plochy"},
        {"PNT", &TPointCollection::StaticClass(), PointsLayer(), m_pointGroups, NoPointGroupTransferModel(),
            m_pointTransfer, NoPointTransferModel(), ": Není nastavena entita pro body"},
    };
    // A kind that is absent from the data is passed over silently, while one that has data but no
    // target layer gives a warning; in both cases the remaining kinds are still handled.
    for (const Kind& k : kinds) {
        TEntity* collection = UsableCollection(QLatin1String(k.name), k.cls);
        if (!collection) continue;
        if (!k.layer) {
            ShowMissing(k.missing);
            continue;
        }
        CreateSimpleModel(collection, k.layer, k.groups, k.noGroups, k.list, k.noList);
    }
    // Texts have no transfer lists, so they are always added unchanged.
    if (TEntity* texts = UsableCollection(QStringLiteral("TXT"), &TTextCollection::StaticClass())) {
        if (TEntity* layer = TextsLayer())
            AddAll(layer, texts);
        else
            ShowMissing(": Není nastavena entita pro texty");
    }
}

// ---------------------------------------------------------------- TCreateParcelModel

KAVRA_IMPLEMENT(TCreateParcelModel, kUnit)

void TCreateParcelModel::DescribeClass(TClassBuilder<TCreateParcelModel>& b)
{
    using E = TCreateParcelModel;
    b.prop("ParcelModel", &E::ParcelModel, &E::SetParcelModel);
    b.prop("Majitele", &E::Majitele, &E::SetMajitele);
    b.prop("OLHs", &E::OLHs, &E::SetOLHs);
// Publishes a plain field under its own name, so renaming the field also renames the property.
// Fields whose setter does more than store the value must be registered by hand, as PARSKUKNasText
// is below.
#define DX_FIELD(F)                                                                                          \
    b.prop(                                                                                                  \
        #F, [](E* e) { return e->F; }, [](E* e, decltype(E::F) v) { e->F = v; })
    DX_FIELD(KatastrGroup);
    DX_FIELD(SkupinaParcelGroup);
    DX_FIELD(ParcelaGroup);
    DX_FIELD(KatastrID);
    DX_FIELD(KatastrPropertyName);
    DX_FIELD(KatastrPropertyName1);
    DX_FIELD(SkupinaParcelPropertyName);
    DX_FIELD(SKPByComment);
    DX_FIELD(ParcisPropertyName);
    DX_FIELD(ParpodPropertyName);
    DX_FIELD(ParcisPodInOne);
    DX_FIELD(KATUZE_KOD_PUVPropertyName);
    DX_FIELD(PARSKUKNPropertyName);
    // Goes through the setter so that switching it on also fills in PKText and GPText.
    b.prop(
        "PARSKUKNasText", [](E* e) { return e->PARSKUKNasText; },
        [](E* e, bool v) { e->SetPARSKUKNasText(v); });
    DX_FIELD(PKText);
    DX_FIELD(GPText);
    DX_FIELD(VlastnikPropertyName);
    DX_FIELD(OLHPropertyName);
    DX_FIELD(OLH_PR_TITPropertyName);
    DX_FIELD(ChangeLinesToOrvik);
    DX_FIELD(FindLinesInAreas);
    DX_FIELD(DontSumVym);
    DX_FIELD(StavebniParcelaValue);
    DX_FIELD(KatastrNazevPropertyName);
    DX_FIELD(LineGroup);
    DX_FIELD(LineColor);
    DX_FIELD(LineSymbol);
#undef DX_FIELD
}

Tgis_ParcelModel* TCreateParcelModel::ParcelModel() const
{
    // The parcel model is the tool's Output seen under another type; setting either one replaces
    // the other.
    return dynamic_cast<Tgis_ParcelModel*>(Output());
}

void TCreateParcelModel::SetParcelModel(Tgis_ParcelModel* v) { SetOutput(v); }

void TCreateParcelModel::SetPARSKUKNasText(bool v)
{
    // Defaults go only into empty texts, so values set earlier survive, and switching the option
    // off again leaves the texts as they are.
    PARSKUKNasText = v;
    if (!v) return;
    if (PKText.isEmpty()) PKText = QStringLiteral("PK");
    if (GPText.isEmpty()) GPText = QStringLiteral("GP");
}

void TCreateParcelModel::SplitParcelNumber(const QString& text, qint32& parcis, qint32& parpod)
{
    // "123/4" gives 123 and 4, "123" gives 123 and 0. Spaces around both halves are ignored.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    QString left = (slash < 0 ? text : text.left(slash)).trimmed();
    const QString right = slash < 0 ? QString() : text.mid(slash + 1).trimmed();
    qsizetype digits = 0;
    // Only the leading digits after the slash count: "12/3a" gives parpod 3, and "12/a" gives 0.
    while (digits < right.size() && right[digits] >= QLatin1Char('0') && right[digits] <= QLatin1Char('9'))
        ++digits;
    parpod = digits > 0 ? right.left(digits).toInt() : 0;
    // A leading character that is not a digit turns into a minus sign, so "s45/2" becomes -45 and
    // 2. Just one character is replaced: "st45" becomes "-t45", which is no number and ends as 0.
    if (!left.isEmpty() && !(left[0] >= QLatin1Char('0') && left[0] <= QLatin1Char('9')))
        left[0] = QLatin1Char('-');
    bool ok = false;
    parcis = left.toInt(&ok);
    if (!ok) parcis = 0;
}

bool TCreateParcelModel::BuildLines()
{
    TEntity* lines = UsableCollection(QStringLiteral("LIN"), &TPolyLineCollection::StaticClass());
    // False is kept for missing line data, which makes CreateModel give up. A missing target layer
    // is no failure: the lines are skipped and the areas are still built.
    if (!lines) return false;
    TEntity* layer = LinesLayer();
    if (!layer) return true;
    // With neither a conversion nor entries to apply, the lines go over as they are.
    if (!ChangeLinesToOrvik && NoLineTransferModel()) {
        AddAll(layer, lines);
        return true;
    }
    if (lines->Count() > 50) SetMaxProgress(lines->LastIndex());
    for (int i = 0; i < lines->Count(); ++i) {
        StepProgress(i);
        TElement* source = lines->Get(i);
        TElement* target = source;
        if (ChangeLinesToOrvik) {
            auto* line = new TOrvikLineElement();
            if (auto* g = dynamic_cast<TGeometryElement*>(source)) {
                if (TGeometry* shape = g->GetGeometry()) {
                    // The shape is taken out of the source before the new line gets it, so that it
                    // does not have two owners. The source element stays in place because its
                    // attributes are still read below.
                    g->RemoveElement(shape);
                    line->SetGeometry(shape);
                }
            } else if (auto* shape = dynamic_cast<TGeometry*>(source)) {
                line->SetGeometry(shape);
            }
            target = line;
        }
        if (m_lineTransfer) {
            // Each entry is applied through a list of its own, which lets pending messages be
            // handled between entries; the entries still run in their original order.
            for (int k = 0; k < m_lineTransfer->Count(); ++k) {
                std::unique_ptr<TStringListElement> one(new TStringListElement());
                one->AddNameString(m_lineTransfer->GetNameAtIndex(k), m_lineTransfer->GetString(k));
                ApplyTransfer(one.get(), source, target);
                ProcessPendingMessages();
            }
        }
        AddToLayer(layer, target);
    }
    return true;
}

void TCreateParcelModel::CreateModel()
{
    Error = 1;
    if (StavebniParcelaValue == 0) StavebniParcelaValue = 1;
    auto* majitele = dynamic_cast<Tgis_Majitele*>(Majitele());
    auto* olhs = dynamic_cast<TGis_OLHs*>(OLHs());
    Tgis_ParcelModel* model = ParcelModel();
    // With FindLinesInAreas set, the line data is not touched and may be missing; otherwise a
    // missing line collection ends the build with Error still 1.
    if (!FindLinesInAreas && !BuildLines()) return;
    SetProgress(0);
    if (Empty(m_data)) return;
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas || !model) return;
    const bool transfer = !NoTransferModel();
    if (areas->Count() > 50) SetMaxProgress(areas->LastIndex());
    bool first = true;
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* element = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!element) continue;
        const qint32 group = element->GetGroup();
        // The tests run in this order, so if two group settings hold the same number the earlier
        // one wins. Areas of any other group are ignored.
        const bool isKatastr = group == KatastrGroup;
        const bool isParcela = !isKatastr && group == ParcelaGroup;
        const bool isGroup = !isKatastr && !isParcela && group == SkupinaParcelGroup;
        if (!isKatastr && !isParcela && !isGroup) continue;

        qint32 number = KatastrID >= 1 ? KatastrID : Int(element, KatastrPropertyName);
        // Decided once, on the first area with a known group: if its number is not positive and no
        // fixed KatastrID is set, the two property names are swapped and the number is read again.
        // The swap changes the tool's own fields, so it holds for all later areas too.
        if (first) {
            first = false;
            if (KatastrID < 1 && number <= 0) {
                std::swap(KatastrPropertyName, KatastrPropertyName1);
                number = Int(element, KatastrPropertyName);
            }
        }
        if (number < 0) number = 0;

        Tgis_KatastralElement* target = nullptr;
        Tgis_ParcelaCast* part = nullptr;
        // The order matters: each Create call is followed by reading the matching Actual element,
        // so the katastr must be set before the group, and the group before the parcel. This runs
        // for parcel and group areas as well, not just for katastr areas.
        model->CreateKatastrCislo(number);
        if (isKatastr) target = model->ActualKatastr();
        if (!isKatastr) {
            if (SKPByComment)
                model->CreateSkupinaParcelComment(Text(element, SkupinaParcelPropertyName));
            else
                model->CreateSkupinaParcelCislo(Int(element, SkupinaParcelPropertyName));
            target = model->ActualSkupinaParcel();
        }
        Tgis_SkupinaParcel* skp = model->ActualSkupinaParcel();
        if (isParcela) {
            qint32 parcis = 0, parpod = 0;
            if (ParcisPodInOne)
                SplitParcelNumber(Text(element, ParcisPropertyName), parcis, parpod);
            else {
                parcis = Int(element, ParcisPropertyName);
                parpod = Int(element, ParpodPropertyName);
            }
            // -1 means that no such attribute is configured, whereas a configured but empty one
            // gives 0.
            const qint32 puv
                = KATUZE_KOD_PUVPropertyName.isEmpty() ? -1 : Int(element, KATUZE_KOD_PUVPropertyName);
            bool pk = false, gp = false;
            if (!PARSKUKNPropertyName.isEmpty()) {
                if (PARSKUKNasText) {
                    // Only the source text is put into capitals, so PKText and GPText must be
                    // given in capitals to match. A GP match also sets pk.
                    const QString kind = Text(element, PARSKUKNPropertyName).toUpper();
                    if (kind == GPText)
                        pk = gp = true;
                    else if (kind == PKText)
                        pk = true;
                } else {
                    const qint32 k = Int(element, PARSKUKNPropertyName);
                    // With parcel number 120, code 4 gives -120 with pk, code 6 gives -120 with pk
                    // and gp, code 3 gives 120 with pk, and code 1 gives -120 with neither. Taking
                    // abs first keeps a number already made negative by SplitParcelNumber from
                    // turning positive again.
                    if (k == 1 || k == 4 || k == 6) parcis = -std::abs(parcis);
                    pk = k > 2;
                    gp = k > 5;
                }
            }
            // Called after the kind is decoded, because the sign of parcis may have changed and is
            // part of what identifies the parcel here.
            model->CreateParcelaCislo(parcis, parpod, puv);
            Tgis_Parcela* parcel = model->ActualParcela();
            if (!parcel) continue;
            parcel->PK = pk;
            part = model->CreateParCast();
            if (!part) continue;
            target = part;
            // The group was read before the parcel was created and is tied to the part, not to the
            // parcel.
            part->SetSkupinaParcel(skp);
            if (pk) {
                part->PKCIS = parcis;
                part->PKPOD = parpod;
            }
            part->GP = gp;
            part->ParZar = true;
            const QString owner
                = VlastnikPropertyName.isEmpty() ? QString() : Text(element, VlastnikPropertyName);
            // An owner of "0" counts as none, and without an owners list the attribute is ignored.
            if (Named(owner) && majitele) part->SetMajitel(majitele->CreateMajitelCislo(owner));
            const QString olhId = OLHPropertyName.isEmpty() ? QString() : Text(element, OLHPropertyName);
            if (Named(olhId) && olhs) {
                TGis_OLH* olh = olhs->CreateOLH_ID(olhId);
                part->SetOLH(olh);
                const QString title
                    = OLH_PR_TITPropertyName.isEmpty() ? QString() : Text(element, OLH_PR_TITPropertyName);
                if (olh && Named(title)) olh->OLH_PR_TIT = title;
            }
        }
        if (!target) continue;
        target->AddGeometry(element->GetGeometry());
        if (!transfer) continue;
        ApplyPlainTransfer(m_transfer, element, target, true);
        // The parcel's area is the sum of its parts' areas, taken once for
        // this area after all its entries are written.
        if (part && !DontSumVym) {
            if (Tgis_Parcela* parcel = part->GetParcela()) parcel->Vymera = parcel->MultiVymera();
        }
        // Several areas can lead to the same target, for example two areas of one katastr; the
        // owner test keeps it from being added to the layer twice.
        if (TEntity* layer = AreasLayer(); layer && !target->IsMyOwner(layer)) AddToLayer(layer, target);
    }
    // Done once after the last area, when all geometry is attached; only a run that gets this far
    // clears Error.
    model->UpdateAll();
    Error = 0;
}
