/*
 * Builds forest models and map layers from loaded lines, points and areas. Each builder takes
 * collections from its data, picks elements by their group number, reads key attributes through
 * configurable property names, and finds or creates the matching units. In the forest model the
 * levels are created from the top down, because a call names just its own level and the later
 * steps ask the model for its current units. Geometry is attached next, the enclosing rectangles
 * are grown, and the configured attribute pairs are copied. The values that ApplyForestTransfer
 * keeps in members are read by LinkToParcelModel, so that order must hold.
 */
#include "gis/processing/builders/forestbuild.h"

#include "core/model/registry.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/index/qtree.h"
#include "gis/processing/builders/parcelselector.h"
#include "gis/tools/frameselect.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/userareas.h"

#include <memory>

namespace {
const char* const kUnit = "t_ForestBuild";

// An empty property name means the attribute is not configured and reads as empty text, without
// asking the element.
QString Text(TElement* e, const QString& name)
{
    return name.isEmpty() ? QString() : e->GetPropertyStringByName(name);
}

// Text that is not wholly a number reads as 0: " 12 " gives 12, "12a" gives 0. Callers can
// therefore treat values below 1 as missing.
qint32 Int(TElement* e, const QString& name)
{
    bool ok = false;
    const qint32 v = Text(e, name).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Accepts unaccented letters alone, so a name starting with a digit, a sign or a letter such as
// "Č" is refused.
bool AsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Adds the unit to the layer unless the layer holds it already.
void AddOnce(TEntity* layer, TElement* unit)
{
    // Several areas can lead to the same unit, and the owner test keeps it from being listed in
    // the layer twice.
    if (!layer || !unit || unit->IsMyOwner(layer)) return;
    TCreateModelFromLayer::AddToLayer(layer, unit);
}

// Either pointer may be null, so callers can pass the current levels of the model without testing
// each one.
void Grow(TRectEntity* r, TElement* by)
{
    if (r && by) r->UpdateRect(by);
}

// These targets are not ordinary unit properties; ApplyForestTransfer routes them to the shape and
// to member fields. The comparison is case-sensitive, unlike the one for DYNAMIC.
bool IsSpecial(const QString& target)
{
    return target == QLatin1String("FIXEDAREA") || target == QLatin1String("FIXEDAREAINDEX")
        || target == QLatin1String("KATPAR_KOD");
}
}  // namespace

// ---------------------------------------------------------------- TCreateForestModel

KAVRA_IMPLEMENT(TCreateForestModel, kUnit)

void TCreateForestModel::DescribeClass(TClassBuilder<TCreateForestModel>& b)
{
    using E = TCreateForestModel;
    b.prop("ForestModel", &E::ForestModel, &E::SetForestModel);
    b.prop("ParcelModel", &E::ParcelModel, &E::SetParcelModel);
// The field name doubles as the published property name, so renaming a field listed here also
// changes the property that outside settings refer to.
#define DX_FIELD(F)                                                                                          \
    b.prop(                                                                                                  \
        #F, [](E* e) { return e->F; }, [](E* e, decltype(E::F) v) { e->F = v; })
    DX_FIELD(SkupinaGroup);
    DX_FIELD(PorostGroup);
    DX_FIELD(LHCPropertyName);
    DX_FIELD(LSPropertyName);
    DX_FIELD(OddeleniPropertyName);
    DX_FIELD(DilecPropertyName);
    DX_FIELD(PorostPropertyName);
    DX_FIELD(SkupinaPropertyName);
    DX_FIELD(KatastrPropertyName);
    DX_FIELD(SkupinaParcelPropertyName);
    DX_FIELD(LHCTranslate);
    DX_FIELD(LHCTranslateString);
    DX_FIELD(JPRL_Translate_SK);
    DX_FIELD(CreateByLinesAndPoints);
    DX_FIELD(UseAttributes);
    DX_FIELD(SKPByComment);
#undef DX_FIELD
    // Reading either property creates the selector if it does not exist yet.
    b.readOnly("FMSelector", [](E* e) { return e->FMSelector(); }).never();
    b.readOnly("PMSelector", [](E* e) { return e->PMSelector(); }).never();
}

// The forest model is the output of the tool, so setting one sets the other. An output of another
// type reads as null.
Tgis_ForestModel* TCreateForestModel::ForestModel() const
{
    return dynamic_cast<Tgis_ForestModel*>(Output());
}
void TCreateForestModel::SetForestModel(Tgis_ForestModel* v) { SetOutput(v); }
Tgis_ParcelModel* TCreateForestModel::ParcelModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(ElementFromHandle(m_parcelModel));
}
// The parcel model is kept as a handle and looked up again at each read, with a type check, so
// callers must be ready for null.
void TCreateForestModel::SetParcelModel(Tgis_ParcelModel* v) { m_parcelModel = ElementHandle(v); }

TForestModelSelector* TCreateForestModel::FMSelector()
{
    // Created on first use and added to this tool's elements; later calls return the same
    // selector.
    if (!m_fmSelector) {
        m_fmSelector = new TForestModelSelector();
        AddElement(m_fmSelector);
    }
    return m_fmSelector;
}

TParcelModelSelector* TCreateForestModel::PMSelector()
{
    if (!m_pmSelector) {
        m_pmSelector = new TParcelModelSelector();
        AddElement(m_pmSelector);
    }
    return m_pmSelector;
}

// Rebuilds the lookup table used by UnitNumber and frees the one from an earlier run first. Empty
// pieces are dropped, so "a,,b" gives two entries. With translation switched off an old table may
// remain, but UnitNumber then does not look at it.
void TCreateForestModel::PrepareTranslation()
{
    if (!LHCTranslate) return;
    if (m_translation) FreeElement(m_translation);
    m_translation = new TStringListElement();
    m_translation->SetName(QStringLiteral("LHCTranslate"));
    for (const QString& pair : LHCTranslateString.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_translation->SetNextNameIsValue(pair.trimmed());
    AddElement(m_translation);
}

// Tries the translation table first, then the text itself as a number. An entry that is missing,
// not numeric or 0 falls through to the second step, so text "7" without an entry still gives 7.
// Text that fits neither gives 0.
qint32 TCreateForestModel::UnitNumber(TElement* source)
{
    const QString text = Text(source, LHCPropertyName).trimmed();
    if (LHCTranslate) {
        if (m_translation) {
            bool ok = false;
            const qint32 v = m_translation->GetStringByName(text).trimmed().toInt(&ok);
            if (ok && v != 0) return v;
        }
    }
    bool ok = false;
    const qint32 v = text.toInt(&ok);
    return ok ? v : 0;
}

// Missing, unreadable, zero and negative numbers all become district 1, so units without a
// district meet under the same one.
qint32 TCreateForestModel::DistrictNumber(TElement* source) const
{
    const qint32 v = Int(source, LSPropertyName);
    return v < 1 ? 1 : v;
}

// A stand always gets a name, "a" when the source has none, since both the stand level and the
// sub-compartment fallback use it.
QString TCreateForestModel::StandText(TElement* source) const
{
    const QString s = Text(source, PorostPropertyName);
    return s.isEmpty() ? QStringLiteral("a") : s;
}

// Without the jprl mode a name that does not start with a plain letter is replaced by the stand
// name in capitals: "7" with stand "b" gives "B", while "C" stays "C". In jprl mode the trimmed
// text is kept even if numeric, and blank or "_" becomes "-".
QString TCreateForestModel::SubCompartmentText(TElement* source, const QString& stand, bool jprl) const
{
    QString d = Text(source, DilecPropertyName);
    if (jprl) {
        d = d.trimmed();
        return d.isEmpty() || d == QLatin1String("_") ? QStringLiteral("-") : d;
    }
    if (d.isEmpty() || !AsciiLetter(d[0])) return stand.toUpper();
    return d;
}

// In jprl mode the text is trimmed and blank becomes "0". Otherwise it is passed on untouched,
// spaces and emptiness included.
QString TCreateForestModel::StandGroupText(TElement* source, bool jprl) const
{
    QString g = Text(source, SkupinaPropertyName);
    if (!jprl) return g;
    g = g.trimmed();
    return g.isEmpty() ? QStringLiteral("0") : g;
}

// Puts the loaded lines into the lines layer. False means there is no usable line collection, and
// callers then stop. A missing layer is merely reported and still returns true, so that the areas
// can be built without it.
bool TCreateForestModel::BuildForestLines()
{
    TEntity* lines = UsableCollection(QStringLiteral("LIN"), &TPolyLineCollection::StaticClass());
    if (!lines) return false;
    TEntity* layer = LinesLayer();
    if (!layer) {
        ShowMissing(": Není nastavena entita pro linie");
        return true;
    }
    // With no attribute pairs configured the lines go in unchanged.
    if (NoLineTransferModel()) {
        AddAll(layer, lines);
        return true;
    }
    if (lines->Count() > 50) SetMaxProgress(lines->LastIndex());
    for (int i = 0; i < lines->Count(); ++i) {
        StepProgress(i);
        TElement* line = lines->Get(i);
        for (int k = 0; k < m_lineTransfer->Count(); ++k) {
            const QString from = m_lineTransfer->GetNameAtIndex(k);
            // DYNAMIC and names starting with "@" do not name a source property for a line, so
            // they are passed over.
            if (from.compare(QLatin1String("DYNAMIC"), Qt::CaseInsensitive) == 0
                || from.startsWith(QLatin1Char('@')))
                continue;
            // The line is both source and target. A pair can read what an earlier pair has
            // written, so the order of the pairs matters.
            line->SetPropertyStringByName(m_lineTransfer->GetString(k), Text(line, from));
            ProcessPendingMessages();
        }
        AddToLayer(layer, line);
    }
    return true;
}

// Copies the configured pairs from the source to the unit; the entry's name is the source property
// and its string the target. Three special targets are kept in members instead, for
// LinkToParcelModel to use straight afterwards.
void TCreateForestModel::ApplyForestTransfer(TElement* source, TElement* unit, TGeometry* shape)
{
    // Reset for each source, before the early return, so that values of the previous area cannot
    // end up on another parcel group.
    m_fixedArea = m_fixedAreaIndex = m_katparKod = QStringLiteral("0");
    if (!m_transfer) return;
    for (int i = 0; i < m_transfer->Count(); ++i) {
        const QString name = m_transfer->GetNameAtIndex(i);
        const QString value = m_transfer->GetString(i);
        if (name.compare(QLatin1String("DYNAMIC"), Qt::CaseInsensitive) == 0) {
            // For DYNAMIC the entry's string is both the source and the target name, so the value
            // is copied under the same name. The property holder is created first if the unit has
            // none.
            if (auto* g = dynamic_cast<TPropertyGeometryElement*>(unit)) {
                if (!g->Properties()) g->SetProperties(new TDynamicProperties());
                g->SetPropertyStringByName(value, Text(source, value));
            }
            continue;
        }
        if (name.startsWith(QLatin1Char('@'))) continue;
        const QString text = Text(source, name);
        if (!IsSpecial(value)) {
            unit->SetPropertyStringByName(value, text);
            continue;
        }
        // The fixed area goes to the shape as well as to the member: the shape carries it in the
        // forest model, the member takes it to the parcel group.
        if (value == QLatin1String("FIXEDAREA")) {
            m_fixedArea = text;
            if (shape) shape->SetPropertyStringByName(QStringLiteral("FixedArea"), text);
        } else if (value == QLatin1String("FIXEDAREAINDEX")) {
            m_fixedAreaIndex = text;
            if (shape) shape->SetPropertyStringByName(QStringLiteral("FixedAreaIndex"), text);
        } else {
            // The one name left here is KATPAR_KOD. A new name added to IsSpecial needs its own
            // branch above, or it would land in this field.
            m_katparKod = text;
        }
    }
}

// Finds or creates the parcel group named by the source's two numbers and ties the unit to it. It
// does nothing without a parcel model or when either property name is not configured. With fill
// set, the group also receives the kept attributes and the geometry.
void TCreateForestModel::LinkToParcelModel(
    TElement* source, Tgis_ForestUnit* unit, TGeometryElement* area, bool fill)
{
    Tgis_ParcelModel* pm = ParcelModel();
    if (!pm || KatastrPropertyName.isEmpty() || SkupinaParcelPropertyName.isEmpty()) return;
    const qint32 ku = Int(source, KatastrPropertyName);
    const qint32 skp = Int(source, SkupinaParcelPropertyName);
    // Int returns 0 for missing or unreadable text, so this test also drops sources without usable
    // numbers.
    if (ku < 1 || skp < 1) return;
    // The group call below is given skp alone, so this earlier call is what brings ku into play;
    // the two must stay in this order.
    pm->CreateKatastrCislo(ku);
    Tgis_SkupinaParcel* group = pm->CreateSkupinaParcelCislo(skp);
    if (!group) return;
    if (fill) {
        group->SetPropertyStringByName(QStringLiteral("AddVymera"), m_fixedArea);
        group->SetPropertyStringByName(QStringLiteral("KVAL_P"), m_fixedAreaIndex);
        group->SetPropertyStringByName(QStringLiteral("KATPAR_KOD"), m_katparKod);
        if (area && area->GetGeometry()) group->AddGeometry(area->GetGeometry());
    }
    // Stand groups and stands can hold the link. Another kind of unit is left as it is, although
    // the parcel group has been created.
    if (auto* g = dynamic_cast<Tgis_PorostniSkupina*>(unit))
        g->SetSkupinaParcel(group);
    else if (auto* p = dynamic_cast<Tgis_Porost*>(unit))
        p->SetSkupinaParcel(group);
}

void TCreateForestModel::CreateModel()
{
    // Set to failure first and cleared at the end, so an early return reports 1.
    Error = 1;
    if (CreateByLinesAndPoints) {
        CreateModelFromLinesAndPoints();
        return;
    }
    Tgis_ForestModel* model = ForestModel();
    if (Empty(m_data) || !model) return;
    // False here means there were no lines to work with, and the areas are then not built either.
    if (!BuildForestLines()) return;
    SetProgress(0);
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas) return;
    Tgis_ParcelModel* pm = ParcelModel();
    // Taken before the loop, because the loop itself adds parcel groups. Tested later, it would be
    // true for the first area and false for the rest.
    const bool parcelsEmpty = pm && pm->Count() == 0;
    // Must come before the first UnitNumber call, which reads the table.
    PrepareTranslation();
    const bool transfer = !NoTransferModel();
    if (areas->Count() > 50) SetMaxProgress(areas->LastIndex());
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!area) continue;
        const qint32 group = area->GetGroup();
        const bool isGroup = group == SkupinaGroup;
        // Areas of other groups belong to other uses of the data and create no units.
        if (!isGroup && group != PorostGroup) continue;
        const QString stand = StandText(area);
        const QString dilec = SubCompartmentText(area, stand, JPRL_Translate_SK);
        // Each call names one level, so the order runs from the top down and none may be left out.
        // Without jprl mode, an area with unit 3, no district, compartment 12, no sub-compartment
        // and stand "b" gives 3, 1, 12, "B" and "b".
        model->CreateLHCCislo(UnitNumber(area));
        model->CreateLSCislo(DistrictNumber(area));
        model->CreateOddeleniCislo(Int(area, OddeleniPropertyName));
        model->CreateDilecName(dilec);
        model->CreatePorostName(stand);
        Tgis_ForestUnit* target = nullptr;
        if (isGroup)
            target = model->CreateSkupinaName(StandGroupText(area, JPRL_Translate_SK));
        else
            target = model->ActualPorost();
        if (!target) continue;
        // Geometry is added, not replaced, because several areas with the same key belong to one
        // unit.
        target->AddGeometry(area->GetGeometry());
        // When the target is the stand itself there is no separate parent stand to grow.
        if (isGroup) Grow(model->ActualPorost(), target);
        Grow(model->ActualDilec(), target);
        Grow(model->ActualOddeleni(), target);
        Grow(model->ActualLS(), target);
        Grow(model->ActualLHC(), target);
        Grow(model, target);
        // Without attribute pairs the unit lives in the model alone: it enters neither the areas
        // layer nor the parcel model.
        if (!transfer) continue;
        ApplyForestTransfer(area, target, area->GetGeometry());
        AddOnce(AreasLayer(), target);
        // Reads the members just filled by ApplyForestTransfer, so it has to follow it for the
        // same area.
        LinkToParcelModel(area, target, area, parcelsEmpty);
    }
    model->UpdateAll();
    Error = 0;
}

// Builds closed areas from the lines and uses each point as the label of the area it lies in. The
// areas go into a quadtree, each point looks up its area there, and the point's attributes choose
// the unit. Points that find no free area are collected in the error lists.
void TCreateForestModel::CreateModelFromLinesAndPoints()
{
    Error = 1;
    Tgis_ForestModel* model = ForestModel();
    if (Empty(m_data) || !model) return;
    TEntity* lines = LinesLayer();
    // Reported but not fatal: the tree then stays empty and the points end up in the "A0" list.
    if (Empty(lines)) ShowMissing(": Vrstva linií chybí nebo je prázdná!");
    SetProgress(0);
    TEntity* points = UsableCollection(QStringLiteral("PNT"), &TPointCollection::StaticClass());
    if (!points) return;
    // Remembers the areas already claimed, so a second point in the same area can be recognised.
    auto* solved = new TAreaCollection();
    solved->SetName(QStringLiteral("SolvedA"));
    AddElement(solved);
    auto* tree = new TRectEntityQTree();
    AddElement(tree);
    if (!Empty(lines)) {
        std::unique_ptr<TCreateAreasFromLinesTool> build(new TCreateAreasFromLinesTool());
        build->SetInput(lines);
        build->DoIt();
        TElement* built = build->Output();
        // The result is detached from the temporary tool, both as output and as child, before the
        // tool is destroyed. It is then added here, so the areas outlive the tool that made them.
        build->SetOutput(nullptr);
        if (built && build->IndexOf(built) >= 0) build->RemoveElement(built);
        build.reset();
        if (built) AddElement(built);
        // The tree serves for searching, while the areas stay in the built collection.
        if (auto* made = dynamic_cast<TEntity*>(built))
            for (int i = 0; i < made->Count(); ++i) tree->Extend(made->Get(i));
    }
    std::unique_ptr<TFindRectEntityInQTreeByXY> find(new TFindRectEntityInQTreeByXY());
    find->SetInput(tree);
    find->Tolerance = 0;
    Tgis_ParcelModel* pm = ParcelModel();
    const bool transfer = !NoTransferModel();
    if (points->Count() > 50) SetMaxProgress(points->LastIndex());
    for (int i = 0; i < points->Count(); ++i) {
        StepProgress(i);
        auto* point = dynamic_cast<TGeometryElement*>(points->Get(i));
        if (!point) continue;
        find->X = point->AbsRefX();
        find->Y = point->AbsRefY();
        // Cleared before each search, so a miss cannot be mistaken for the area found for the
        // previous point.
        find->SetOutput(nullptr);
        find->DoIt();
        auto* hit = dynamic_cast<TGeometry*>(find->Output());
        const QString standRaw = StandText(point);
        const QString dilec = SubCompartmentText(point, standRaw, false);
        // The label helps the user find the point in the error list. Compartment "12" with no
        // sub-compartment and stand "A" reads "12Aa".
        const QString label = Text(point, OddeleniPropertyName) + dilec + standRaw.toLower();
        // Two cases end here: no area under the point goes to "A0", an area already claimed by an
        // earlier point goes to "Ax". The first point wins.
        if (!hit || solved->IndexOf(hit) >= 0) {
            point->SetName(label);
            auto* list = dynamic_cast<TOwnerEntity*>(
                Errs()->FindElementName(hit ? QStringLiteral("Ax") : QStringLiteral("A0")));
            // The list is created when its first point arrives, so a run without such points
            // leaves no empty lists.
            if (!list) {
                list = new TOwnerEntity();
                list->SetName(hit ? QStringLiteral("Ax") : QStringLiteral("A0"));
                Errs()->AddElement(list);
            }
            list->AddElement(point);
            continue;
        }
        // Claimed before the group is looked at, so a point of another group also uses up its
        // area.
        solved->AddElement(hit);
        const qint32 group = point->GetGroup();
        const bool isGroup = group == SkupinaGroup;
        if (!isGroup && group != PorostGroup) continue;
        // The number is read directly; the translation table plays no part in this mode.
        model->CreateLHCCislo(Int(point, LHCPropertyName));
        model->CreateLSCislo(DistrictNumber(point));
        model->CreateOddeleniCislo(Int(point, OddeleniPropertyName));
        model->CreateDilecName(dilec);
        // The stand name is put in lower case here and in the label, while the sub-compartment
        // fallback above has already made its capital form from the raw text.
        model->CreatePorostName(standRaw.toLower());
        Tgis_ForestUnit* target = nullptr;
        if (isGroup)
            target = model->CreateSkupinaName(StandGroupText(point, false));
        else
            target = model->ActualPorost();
        if (!target) continue;
        target->SetGeometry(hit);
        if (isGroup) Grow(model->ActualPorost(), target);
        Grow(model->ActualDilec(), target);
        Grow(model->ActualOddeleni(), target);
        Grow(model->ActualLS(), target);
        Grow(model->ActualLHC(), target);
        Grow(model, target);
        if (transfer) {
            ApplyForestTransfer(point, target, hit);
        }
        // Unlike in CreateModel, the unit enters the layer even when there are no attribute pairs.
        AddOnce(AreasLayer(), target);
        // Passing false for fill keeps the fixed-area members out of use, which matters because
        // without a transfer they were not set for this point.
        if (pm && !KatastrPropertyName.isEmpty() && !SkupinaParcelPropertyName.isEmpty())
            LinkToParcelModel(point, target, nullptr, false);
    }
    model->UpdateAll();
    Error = 0;
}

// ---------------------------------------------------------------- TCreateSimpleHighLevelForestModel

KAVRA_IMPLEMENT(TCreateSimpleHighLevelForestModel, kUnit)

void TCreateSimpleHighLevelForestModel::DescribeClass(TClassBuilder<TCreateSimpleHighLevelForestModel>& b)
{
    using E = TCreateSimpleHighLevelForestModel;
    b.prop(
        "LHCGroup", [](E* e) { return e->LHCGroup; }, [](E* e, qint32 v) { e->LHCGroup = v; });
    b.prop(
        "OddeleniGroup", [](E* e) { return e->OddeleniGroup; }, [](E* e, qint32 v) { e->OddeleniGroup = v; });
    b.prop(
        "DilecGroup", [](E* e) { return e->DilecGroup; }, [](E* e, qint32 v) { e->DilecGroup = v; });
}

// Fills the upper levels from areas that each describe one level. An area creates the levels down
// to its own, attaches its geometry there and goes no deeper.
void TCreateSimpleHighLevelForestModel::CreateModel()
{
    Error = 1;
    Tgis_ForestModel* model = ForestModel();
    if (Empty(m_data) || !model) return;
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas) return;
    SetProgress(0);
    if (areas->Count() > 50) SetMaxProgress(areas->LastIndex());
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!area) continue;
        const qint32 group = area->GetGroup();
        // The three flags exclude each other. If two group numbers are set alike, the higher level
        // takes the area.
        const bool unit = group == LHCGroup;
        const bool compartment = !unit && group == OddeleniGroup;
        const bool sub = !unit && !compartment && group == DilecGroup;
        if (!unit && !compartment && !sub) continue;
        // Needed for all three kinds, since the lower levels hang under this one; the geometry is
        // attached to it just for its own group.
        Tgis_LHC* lhc = model->CreateLHCCislo(Int(area, LHCPropertyName));
        if (unit) {
            if (lhc) lhc->AddGeometry(area->GetGeometry());
            continue;
        }
        model->CreateLSCislo(DistrictNumber(area));
        Tgis_Oddeleni* odd = model->CreateOddeleniCislo(Int(area, OddeleniPropertyName));
        if (compartment) {
            if (odd) odd->AddGeometry(area->GetGeometry());
            continue;
        }
        // The name is used as it stands, without the stand-based replacement that
        // SubCompartmentText makes.
        if (Tgis_Dilec* d = model->CreateDilecName(Text(area, DilecPropertyName)))
            d->AddGeometry(area->GetGeometry());
    }
    model->UpdateAll();
    Error = 0;
}

// ---------------------------------------------------------------- TCreateTEZModel

KAVRA_IMPLEMENT(TCreateTEZModel, kUnit)

void TCreateTEZModel::DescribeClass(TClassBuilder<TCreateTEZModel>& b)
{
    b.prop(
        "AreasGroup", [](TCreateTEZModel* e) { return e->AreasGroup; },
        [](TCreateTEZModel* e, qint32 v) { e->AreasGroup = v; });
}

// Builds harvest points and harvest areas and ties the areas to stand groups. A group is first
// sought by position in the forest model; failing that, it is found or created from the area's
// attributes.
void TCreateTEZModel::CreateModel()
{
    Error = 1;
    if (Empty(m_data)) return;
    // Points are optional and a missing collection is passed over, whereas missing areas end the
    // run with Error 1.
    if (TEntity* points = UsableCollection(QStringLiteral("PNT"), &TPointCollection::StaticClass())) {
        if (TEntity* layer = PointsLayer()) {
            for (int i = 0; i < points->Count(); ++i) {
                auto* source = dynamic_cast<TGeometryElement*>(points->Get(i));
                if (!source) continue;
                auto* point = new TTEZBod();
                point->SetGeometry(source->GetGeometry());
                AddToLayer(layer, point);
                ApplyPlainTransfer(m_transfer, source, point, false);
            }
        } else {
            ShowMissing(": Není nastavena entita pro body");
        }
    }
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas) return;
    Tgis_ForestModel* model = ForestModel();
    TForestModelSelector* selector = FMSelector();
    // Restricts the search to stand groups, so a hit on a larger enclosing unit does not count.
    selector->SetFrameClassName(QStringLiteral("Tgis_PorostniSkupina"));
    if (model) selector->SetForestModel(model);
    const bool transfer = !NoTransferModel();
    if (areas->Count() > 50) SetMaxProgress(areas->LastIndex());
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!area || area->GetGroup() != AreasGroup) continue;
        std::unique_ptr<TTEZPlocha> harvest(new TTEZPlocha());
        harvest->SetGeometry(area->GetGeometry());
        // The reference point stands for the whole area: the group under it takes the harvest
        // area, even if the area reaches into others.
        selector->X = area->AbsRefX();
        selector->Y = area->AbsRefY();
        selector->DoIt();
        auto* found = dynamic_cast<Tgis_PorostniSkupina*>(selector->ActualFrame());
        if (found) {
            harvest->SetSkupinaUnit(found);
        } else if (model) {
            const qint32 lhc = Int(area, LHCPropertyName);
            const qint32 odd = Int(area, OddeleniPropertyName);
            const QString stand = Text(area, PorostPropertyName);
            QString dilec = Text(area, DilecPropertyName);
            // Same test as in SubCompartmentText, but the stand name is taken over without
            // capitals.
            if (dilec.isEmpty() || !AsciiLetter(dilec[0])) dilec = stand;
            const QString group = Text(area, SkupinaPropertyName);
            // All keys must be present before a unit is created. Unit 3, compartment 12, stand "b"
            // and group "1" pass; an empty group fails. The property is overwritten here and holds
            // the result for the last area tested.
            UseAttributes
                = lhc >= 1 && odd >= 1 && !stand.isEmpty() && AsciiLetter(stand[0]) && !group.isEmpty();
            if (UseAttributes) {
                if (Tgis_PorostniSkupina* g
                    = model->CreateSkupina(lhc, DistrictNumber(area), odd, dilec, stand, group)) {
                    harvest->SetSkupinaUnit(g);
                    // The harvest area may reach outside the units just created, so every level up
                    // to the model is widened to include it.
                    for (TRectEntity* r : std::initializer_list<TRectEntity*> {model->ActualSkupina(),
                             model->ActualPorost(), model->ActualDilec(), model->ActualOddeleni(),
                             model->ActualLS(), model->ActualLHC(), model})
                        Grow(r, harvest.get());
                }
            }
        }
        if (!transfer) {
            // Without entries the harvest area is not kept anywhere.
            harvest->SetSkupinaUnit(nullptr);
            // The unique_ptr deletes the harvest area on leaving this round, so its link to the
            // group has to be cut before that.
            continue;
        }
        ApplyPlainTransfer(m_transfer, area, harvest.get(), false);
        // From here the layer or another owner keeps the object. If there is no layer and nothing
        // else owns it, it is deleted below.
        TTEZPlocha* kept = harvest.release();
        if (TEntity* layer = AreasLayer())
            AddToLayer(layer, kept);
        else if (kept->NoOwners())
            delete kept;
    }
    Error = 0;
}

// ---------------------------------------------------------------- TCreateREV and TCreateLU

KAVRA_IMPLEMENT(TCreateREV, kUnit)

void TCreateREV::DescribeClass(TClassBuilder<TCreateREV>& b)
{
    using E = TCreateREV;
    b.prop(
        "AreasGroup", [](E* e) { return e->AreasGroup; }, [](E* e, qint32 v) { e->AreasGroup = v; });
    b.prop(
        "RevPropertyName", [](E* e) { return e->RevPropertyName; },
        [](E* e, const QString& v) { e->RevPropertyName = v; });
}

// Looks a district up by name in the layer, or makes a new one. A new district is not in the layer
// yet: made tells the caller to add it, and until then nothing owns it.
Tgis_ForestUnit* TCreateREV::District(TRectEntity* layer, const QString& name, bool& made)
{
    made = false;
    if (auto* found = dynamic_cast<Tgis_LS*>(layer->FindElementName(name))) return found;
    auto* district = new Tgis_LS();
    district->SetName(name);
    made = true;
    return district;
}

// Gathers the areas into districts by name, so areas that share a name become one district with
// several geometries.
void TCreateREV::CreateModel()
{
    if (!BuildForestLines()) return;
    SetProgress(0);
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas) return;
    auto* layer = dynamic_cast<TRectEntity*>(AreasLayer());
    if (!layer) {
        ShowMissing(": Není nastavena entita pro Plochy");
        return;
    }
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!area || area->GetGroup() != AreasGroup) continue;
        bool made = false;
        Tgis_ForestUnit* district = District(layer, Text(area, RevPropertyName), made);
        district->AddGeometry(area->GetGeometry());
        // Done after the geometry is attached, because both calls take the rectangle from the
        // district: a new one is added, a known one may have grown.
        if (made)
            layer->AddAndUpdateRect(district);
        else
            layer->UpdateRect(district);
        ApplyPlainTransfer(m_transfer, area, district, false);
    }
}

KAVRA_IMPLEMENT(TCreateLU, kUnit)

void TCreateLU::DescribeClass(TClassBuilder<TCreateLU>& b)
{
    b.prop(
        "LUPropertyName", [](TCreateLU* e) { return e->LUPropertyName; },
        [](TCreateLU* e, const QString& v) { e->LUPropertyName = v; });
}

// Works like TCreateREV with one more level: the district is found by its name and a child unit is
// found or created in it, which takes the geometry.
void TCreateLU::CreateModel()
{
    SetProgress(0);
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas) return;
    auto* layer = dynamic_cast<TRectEntity*>(AreasLayer());
    if (!layer) {
        ShowMissing(": Není nastavena entita pro Plochy");
        return;
    }
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!area || area->GetGroup() != AreasGroup) continue;
        bool made = false;
        // The cast holds because both paths of District return a Tgis_LS.
        auto* district = static_cast<Tgis_LS*>(District(layer, Text(area, RevPropertyName), made));
        // Added at once, so the layer already holds the district if no child unit comes back and
        // the loop moves on.
        if (made) layer->AddAndUpdateRect(district);
        TGis_LU* lu = district->CreateLUName(Text(area, LUPropertyName));
        if (!lu) continue;
        lu->AddGeometry(area->GetGeometry());
        ApplyPlainTransfer(m_transfer, area, lu, false);
    }
}

// ---------------------------------------------------------------- TCreateSRFModel

KAVRA_IMPLEMENT(TCreateSRFModel, kUnit)

void TCreateSRFModel::DescribeClass(TClassBuilder<TCreateSRFModel>& b)
{
    b.prop(
        "AreasGroup", [](TCreateSRFModel* e) { return e->AreasGroup; },
        [](TCreateSRFModel* e, qint32 v) { e->AreasGroup = v; });
}

// Turns areas and points into two separate kinds of object. Either collection may be missing, and
// a missing layer is reported without stopping the other half. Each source gives a new object;
// nothing is merged by name.
void TCreateSRFModel::CreateModel()
{
    Error = 1;
    if (Empty(m_data)) {
        PostTextMsg(8, Comment + QStringLiteral(": Nebyla nalezena žádná data která by stála za import"));
        return;
    }
    if (TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass())) {
        if (auto* layer = dynamic_cast<TRectEntity*>(AreasLayer())) {
            for (int i = 0; i < areas->Count(); ++i) {
                auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
                if (!area || area->GetGroup() != AreasGroup) continue;
                auto* srf = new TSRFPlocha();
                srf->SetGeometry(area->GetGeometry());
                // The geometry is set beforehand, so the layer's rectangle takes in the new object
                // as it is added.
                layer->AddAndUpdateRect(srf);
                ApplyPlainTransfer(m_transfer, area, srf, false);
            }
        } else {
            ShowMissing(": Není nastavena entita pro Plochy");
        }
    }
    if (TEntity* points = UsableCollection(QStringLiteral("PNT"), &TPointCollection::StaticClass())) {
        if (auto* layer = dynamic_cast<TRectEntity*>(PointsLayer())) {
            for (int i = 0; i < points->Count(); ++i) {
                auto* source = dynamic_cast<TGeometryElement*>(points->Get(i));
                if (!source) continue;
                auto* point = new TSRFBod();
                point->SetGeometry(source->GetGeometry());
                layer->AddAndUpdateRect(point);
                ApplyPlainTransfer(m_transfer, source, point, false);
            }
        } else {
            ShowMissing(": Není nastavena entita pro body");
        }
    }
}

// ---------------------------------------------------------------- TCreateTYPModel

KAVRA_IMPLEMENT(TCreateTYPModel, kUnit)

void TCreateTYPModel::DescribeClass(TClassBuilder<TCreateTYPModel>& b)
{
    b.prop(
        "AreasGroup", [](TCreateTYPModel* e) { return e->AreasGroup; },
        [](TCreateTYPModel* e, qint32 v) { e->AreasGroup = v; });
}

// Puts the lines into their layer and makes one type unit from each area of the chosen group.
// Lines are required, but a missing lines layer is just reported and the areas are still built.
void TCreateTYPModel::CreateModel()
{
    Error = 1;
    if (Empty(m_data)) return;
    TEntity* lines = UsableCollection(QStringLiteral("LIN"), &TPolyLineCollection::StaticClass());
    if (!lines) return;
    if (TEntity* layer = LinesLayer()) {
        if (NoLineTransferModel())
            AddAll(layer, lines);
        else
            for (int i = 0; i < lines->Count(); ++i) {
                StepProgress(i);
                // The line is source and target at once, as in BuildForestLines.
                ApplyPlainTransfer(m_lineTransfer, lines->Get(i), lines->Get(i), false);
                AddToLayer(layer, lines->Get(i));
            }
    } else {
        ShowMissing(": Není nastavena entita pro linie");
    }
    SetProgress(0);
    TEntity* areas = UsableCollection(QStringLiteral("ARE"), &TAreaCollection::StaticClass());
    if (!areas) return;
    const bool transfer = !NoTransferModel();
    if (areas->Count() > 50) SetMaxProgress(areas->LastIndex());
    for (int i = 0; i < areas->Count(); ++i) {
        StepProgress(i);
        auto* area = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!area || area->GetGroup() != AreasGroup) continue;
        // Without attribute pairs no units are made, though the run still ends as a success.
        if (!transfer) continue;
        auto* type = new Tgis_LT();
        type->AddGeometry(area->GetGeometry());
        ApplyPlainTransfer(m_transfer, area, type, true);
        if (TEntity* layer = AreasLayer()) AddOnce(layer, type);
        // The unit survives if the layer took it or the transfer gave it another owner; otherwise
        // it is deleted here.
        if (type->NoOwners()) delete type;
    }
    Error = 0;
}
