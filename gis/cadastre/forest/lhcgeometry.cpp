/*
 * Decides which detail lines are borders between forest units, and builds the areas of a higher
 * unit level from those lines. The tests start from one polyline and work through its owners:
 * shared helpers turn these into carrying Orvik lines or into areas, and the areas lead through
 * their own owners to the units compared. TSelectForestBorderLines and TCreateLHCGeometry run one
 * border test over a whole input, setting each line's geometry in turn and reading Result after
 * each DoIt. TCreateLHCGeometry then builds areas from the lines kept and hands them to units; its
 * ResetAll needs m_unitClass, which DoIt sets first.
 */
#include "gis/cadastre/forest/lhcgeometry.h"

#include "core/model/registry.h"
#include "gis/engine/services.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geomstrings.h"
#include "gis/geometry/multigeometry.h"
#include "gis/tools/frameselect.h"
#include "gis/topology/areabuild.h"
#include "gis/units/forestmodel.h"
#include "gis/units/userareas.h"
#include "platform/ui/userinteraction.h"

#include <QRegularExpression>

#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr int kModelChanged = 29;

// The registered class of that name (any case); none for another name.
TElementClass RegisteredClass(const QString& name)
{
    // The lookup's exception for an unknown name is turned into null here, so callers can choose a
    // fallback with a plain test.
    try {
        return FindKavraClass(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A class named by the tool: reported when the name is not registered.
TElementClass NamedClass(const QString& name, TElementClass fallback)
{
    // An empty name counts as "not given" and takes the fallback silently; only a name that is
    // written but unknown is reported.
    if (name.isEmpty()) return fallback;
    if (TElementClass c = RegisteredClass(name)) return c;
    dx::ui::ui().message(QStringLiteral("ForestBorderTestTool: UnknownClass - ") + name);
    return fallback;
}

// The Orvik lines that carry the polyline.
std::vector<TOrvikLineElement*> CarriersOf(TElement* poly)
{
    std::vector<TOrvikLineElement*> out;
    for (int i = 0; poly && i < poly->GetOwnersCount(); ++i)
        if (auto* c = dynamic_cast<TOrvikLineElement*>(poly->GetOwnerEntity(i))) out.push_back(c);
    return out;
}

// The areas built from the polyline, in the order of its owners; a hole
// stands for the area that holds it (none: left out).
std::vector<TAreaElement*> AreasOf(TElement* poly)
{
    std::vector<TAreaElement*> out;
    for (int i = 0; poly && i < poly->GetOwnersCount(); ++i) {
        auto* a = dynamic_cast<TPolyLineAreaElement*>(poly->GetOwnerEntity(i));
        if (!a) continue;
        // For a line between a hole and a piece lying in it, the hole's owner stands for the outer
        // side, so the two sides are the surrounding area and the inner piece.
        TAreaElement* area = a->IsHole() ? a->HoleOwnerArea() : a;
        if (area) out.push_back(area);
    }
    return out;
}

// Whether an element lies in a layer of that name (one of its owners).
bool InLayerNamed(TElement* e, const QString& name)
{
    for (int i = 0; e && i < e->GetOwnersCount(); ++i)
        if (TEntity* o = e->GetOwnerEntity(i); o && o->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The stand group whose area this is; a felling or user area (itself of
// the stand-group class) stands for no stand group.
Tgis_PorostniSkupina* StandGroupOf(TAreaElement* area)
{
    // The search goes by the stand-group class, which user areas also belong to, so the second
    // cast is what rejects them.
    auto* g
        = dynamic_cast<Tgis_PorostniSkupina*>(area->FindClassInOwners(&Tgis_PorostniSkupina::StaticClass()));
    return g && !dynamic_cast<Tgis_UserAreaElement*>(g) ? g : nullptr;
}

// The unit of the unit class above a frame unit next to the area (across
// one of its lines) whose label point lies inside the area; none.
Tgis_ForestUnit* UnitWithLabelInside(TPolyLineAreaElement* area, TElementClass frame, TElementClass unitClass)
{
    // Walks the area's own lines and looks at what else was built from each. The area itself is
    // among those owners and is skipped, and a neighbour counts only when its label point falls
    // inside the area, which leaves out the units on the far side of the border. The first match
    // in line order wins.
    for (int i = 0; i < area->Count(); ++i) {
        for (TAreaElement* next : AreasOf(area->Get(i))) {
            if (next == area || !area->XYIsInside(next->AbsRefX(), next->AbsRefY())) continue;
            TElement* unit = next->FindClassInOwners(frame);
            if (!unit || dynamic_cast<Tgis_UserAreaElement*>(unit)) continue;
            if (auto* found = dynamic_cast<Tgis_ForestUnit*>(unit->FindClassInOwners(unitClass)))
                return found;
        }
    }
    return nullptr;
}

// An element of another class gives null through the cast, so callers must test the result even
// when the handle itself is set.
template <class T> T* Handle(quint32 h) { return dynamic_cast<T*>(ElementFromHandle(h)); }

}  // namespace

// ---------------------------------------------------------------- TForestBorderTestTool

KAVRA_IMPLEMENT(TForestBorderTestTool, "E_LHCGIS")

void TForestBorderTestTool::DescribeClass(TClassBuilder<TForestBorderTestTool>& b)
{
    using E = TForestBorderTestTool;
    b.prop(
        "FrameClassName", [](E* e) { return e->FrameClassName; },
        [](E* e, const QString& v) { e->SetFrameClassName(v); });
    b.prop(
        "RefFrameClassName", [](E* e) { return e->RefFrameClassName; },
        [](E* e, const QString& v) { e->SetRefFrameClassName(v); });
    b.prop(
        "KURespect", [](E* e) { return e->KURespect; }, [](E* e, bool v) { e->KURespect = v; });
}

// Dropping the resolved class makes the next ResolvedFrameClass look the new name up again.
// Writing the field FrameClassName directly does not do this, so that is only enough while
// FrameClass is still null.
void TForestBorderTestTool::SetFrameClassName(const QString& name)
{
    FrameClassName = name;
    FrameClass = nullptr;
}

void TForestBorderTestTool::SetRefFrameClassName(const QString& name)
{
    RefFrameClassName = name;
    RefFrameClass = nullptr;
}

TElementClass TForestBorderTestTool::ResolvedFrameClass()
{
    // The result is kept even when it is the fallback, so a wrong name is reported once and not
    // for every line tested. A class set directly in FrameClass wins, and the name is then not
    // looked at.
    if (!FrameClass) FrameClass = NamedClass(FrameClassName, &Tgis_Porost::StaticClass());
    return FrameClass;
}

TElementClass TForestBorderTestTool::ResolvedRefFrameClass()
{
    if (!RefFrameClass) RefFrameClass = NamedClass(RefFrameClassName, &Tgis_PorostniSkupina::StaticClass());
    return RefFrameClass;
}

// Collects up to two sides of the line and compares them. Two stand groups of one stand give the
// same unit twice, so Result stays true; groups of two different stands give false, as does a
// single side. An input that is not a polyline leaves Result true, so callers treat it as no
// border.
void TForestBorderTestTool::DoIt()
{
    Result = true;
    TElement* poly = dynamic_cast<TPolyLineElement*>(Input());
    if (!poly) return;
    const TElementClass frame = ResolvedFrameClass();
    const TElementClass ref = ResolvedRefFrameClass();
    const bool byStandGroups = ref == &Tgis_PorostniSkupina::StaticClass();

    TElement* sides[2] = {nullptr, nullptr};
    QString areas[2];
    int found = 0;
    for (TAreaElement* area : AreasOf(poly)) {
        TElement* unit = nullptr;
        Tgis_PorostniSkupina* group = StandGroupOf(area);
        // With stand groups as reference, areas of felling or user areas give no unit and are
        // passed over. With another reference class it is the other way round: areas that belong
        // to a stand group are passed over and the rest are searched for that class.
        if (byStandGroups)
            unit = group;
        else if (!group)
            unit = area->FindClassInOwners(ref);
        if (!unit) continue;
        QString ku;
        // The code must be read before the unit is replaced by its frame unit below, because it is
        // taken from the stand group and not from the stand above it.
        if (KURespect && dynamic_cast<Tgis_PorostniSkupina*>(unit))
            ku = unit->GetPropertyStringByName(QStringLiteral("KU_KOD"));
        // When both classes are the same, the reference unit already is the frame unit and no step
        // up is needed.
        if (ref != frame) unit = unit->FindClassInOwners(frame);
        if (!unit) continue;
        sides[found] = unit;
        areas[found] = ku;
        // Stopping at two keeps the index within both arrays; further owners of the line are not
        // considered.
        if (++found == 2) break;
    }
    if (!sides[0]) return;
    // With KURespect, two groups of the same stand whose codes differ make a border although both
    // sides are one unit. Without it both codes stay empty and only the units count.
    Result = !(found < 2 || sides[1] != sides[0] || (KURespect && areas[0] != areas[1]));
}

// ---------------------------------------------------------------- layer and accuracy tests

KAVRA_IMPLEMENT(TPolyLineISFromZAKTool, "E_LHCGIS")

void TPolyLineISFromZAKTool::DoIt()
{
    // Carriers can only turn Result to false, so a line that no Orvik line carries stays true.
    Result = true;
    for (TOrvikLineElement* c : CarriersOf(dynamic_cast<TPolyLineElement*>(Input())))
        if (InLayerNamed(c, QStringLiteral("LIN_ZAK"))) Result = false;
}

KAVRA_IMPLEMENT(TPolyLineISFromLayerTool, "E_LHCGIS")

void TPolyLineISFromLayerTool::DescribeClass(TClassBuilder<TPolyLineISFromLayerTool>& b)
{
    using E = TPolyLineISFromLayerTool;
    b.prop(
        "Layers", [](E* e) { return e->Layers.join(QLatin1Char(',')); },
        [](E* e, const QString& v) {
            // The new text replaces the whole list. Blanks do not separate names, they are only
            // trimmed at the ends: "A B, C;D" gives the three names "A B", "C" and "D".
            e->Layers.clear();
            for (const QString& name : v.split(QRegularExpression(QStringLiteral("[,;\\r\\n]+"))))
                if (!name.trimmed().isEmpty()) e->Layers << name.trimmed();
        });
}

void TPolyLineISFromLayerTool::DoIt()
{
    Result = true;
    for (TOrvikLineElement* c : CarriersOf(dynamic_cast<TPolyLineElement*>(Input())))
        for (const QString& name : Layers)
            if (InLayerNamed(c, name)) Result = false;
}

KAVRA_IMPLEMENT(TPresnostTestTool, "E_LHCGIS")

void TPresnostTestTool::DescribeClass(TClassBuilder<TPresnostTestTool>& b)
{
    using E = TPresnostTestTool;
    b.prop(
        "LayerName", [](E* e) { return e->LayerName; }, [](E* e, const QString& v) { e->LayerName = v; });
    b.prop(
        "Values",
        [](E* e) {
            QStringList out;
            for (qint32 v : e->Values) out << QString::number(v);
            return out.join(QLatin1Char(','));
        },
        [](E* e, const QString& v) {
            // Blanks separate here as well as commas and semicolons, and pieces that are not whole
            // numbers are dropped: "1; 2,x 3" gives 1, 2 and 3, which reads back as "1,2,3".
            e->Values.clear();
            for (const QString& piece : v.split(QRegularExpression(QStringLiteral("[,;\\s]+")))) {
                bool ok = false;
                const qint32 n = piece.toInt(&ok);
                if (ok) e->Values.push_back(n);
            }
        });
}

void TPresnostTestTool::DoIt()
{
    Result = true;
    for (TOrvikLineElement* c : CarriersOf(dynamic_cast<TPolyLineElement*>(Input()))) {
        // Layer and accuracy must match on the same carrier; a listed value on a carrier outside
        // the layer has no effect.
        if (!InLayerNamed(c, LayerName)) continue;
        for (qint32 v : Values)
            if (c->Presnost == v) Result = false;
    }
}

// ---------------------------------------------------------------- TSRFBorderTestTool

KAVRA_IMPLEMENT(TSRFBorderTestTool, "E_LHCGIS")

void TSRFBorderTestTool::DescribeClass(TClassBuilder<TSRFBorderTestTool>& b)
{
    using E = TSRFBorderTestTool;
    b.prop(
        "TEZ", [](E* e) { return e->TEZ; }, [](E* e, bool v) { e->TEZ = v; });
}

void TSRFBorderTestTool::DoIt()
{
    Result = true;
    TElement* poly = dynamic_cast<TPolyLineElement*>(Input());
    if (!poly) return;
    // The class chosen here decides which static casts are valid below: with TEZ both sides were
    // found as TTEZPlocha, otherwise as TSRFPlocha.
    const TElementClass kind = TEZ ? &TTEZPlocha::StaticClass() : &TSRFPlocha::StaticClass();
    TElement* sides[2] = {nullptr, nullptr};
    int found = 0;
    for (TAreaElement* area : AreasOf(poly)) {
        TElement* unit = area->FindClassInOwners(kind);
        if (!unit) continue;
        sides[found] = unit;
        if (++found == 2) break;
    }
    if (found == 0) return;
    // Only one side belongs to such an area, so the line is its outer edge.
    if (found == 1) {
        Result = false;
        return;
    }
    // The attributes are compared, not the units themselves, so two separate areas with equal
    // values count as one and the line between them gives true. For harvest areas the stand group
    // must be the same object too.
    if (TEZ) {
        auto* a = static_cast<TTEZPlocha*>(sides[0]);
        auto* b = static_cast<TTEZPlocha*>(sides[1]);
        Result = a->Zpusob == b->Zpusob && a->Nalehavost == b->Nalehavost && a->Znacka == b->Znacka
            && a->GetSkupinaUnit() == b->GetSkupinaUnit();
    } else {
        Result = static_cast<TSRFPlocha*>(sides[0])->Znacka == static_cast<TSRFPlocha*>(sides[1])->Znacka;
    }
}

// ---------------------------------------------------------------- TSelectForestBorderLines

KAVRA_IMPLEMENT(TSelectForestBorderLines, "E_LHCGIS")

void TSelectForestBorderLines::DescribeClass(TClassBuilder<TSelectForestBorderLines>& b)
{
    using E = TSelectForestBorderLines;
    b.prop(
        "FrameClassName", [](E* e) { return e->FrameClassName; },
        [](E* e, const QString& v) { e->FrameClassName = v; });
    b.prop(
        "RefFrameClassName", [](E* e) { return e->RefFrameClassName; },
        [](E* e, const QString& v) { e->RefFrameClassName = v; });
}

void TSelectForestBorderLines::DoIt()
{
    TForestBorderTestTool test;
    test.FrameClassName = FrameClassName;
    test.RefFrameClassName = RefFrameClassName;
    // Resolving both classes before the loop reports an unknown name even when the input is empty.
    test.ResolvedFrameClass();
    test.ResolvedRefFrameClass();
    auto* out = dynamic_cast<TEntity*>(Output());
    if (!out) {
        out = new TPolyLineCollection();
        AddElement(out);
        SetOutput(out);
    }
    if (auto* input = dynamic_cast<TEntity*>(Input())) {
        for (int i = 0; i < input->Count(); ++i) {
            auto* line = dynamic_cast<TOrvikLineElement*>(input->Get(i));
            if (!line) continue;
            // The test needs the polyline, not the Orvik line, since areas and carriers are found
            // through the polyline's owners. A line without such a geometry gives true and is left
            // out.
            test.SetInput(line->GetGeometry());
            test.DoIt();
            if (!test.Result) out->AddElement(line);
        }
        test.SetInput(nullptr);
    }
    if (auto* rect = dynamic_cast<TRectEntity*>(out)) rect->Update();
}

// ---------------------------------------------------------------- TSelectPorostniSkupinaNumber

KAVRA_IMPLEMENT(TSelectPorostniSkupinaNumber, "E_LHCGIS")

void TSelectPorostniSkupinaNumber::DescribeClass(TClassBuilder<TSelectPorostniSkupinaNumber>& b)
{
    using E = TSelectPorostniSkupinaNumber;
    b.prop(
        "Min", [](E* e) { return e->Min; }, [](E* e, qint32 v) { e->Min = v; });
    b.prop(
        "Max", [](E* e) { return e->Max; }, [](E* e, qint32 v) { e->Max = v; });
}

// Numbers 0 and 1 stand for the two range limits; other numbers are left to the base class.
QString TSelectPorostniSkupinaNumber::NumberToPropertyName(int number)
{
    if (number == 0) return QStringLiteral("Min");
    if (number == 1) return QStringLiteral("Max");
    return TTool::NumberToPropertyName(number);
}

qint32 TSelectPorostniSkupinaNumber::LeadingNumber(const QString& name)
{
    int i = 0;
    while (i < name.size() && name.at(i) == QLatin1Char(' ')) ++i;
    // A 64-bit sum lets the limit be checked after each digit before it can overflow. "  12a3"
    // gives 12, because the first non-digit ends the number, and anything above 2147483647 is held
    // at that value.
    qint64 n = 0;
    for (; i < name.size() && name.at(i) >= QLatin1Char('0') && name.at(i) <= QLatin1Char('9'); ++i) {
        n = n * 10 + (name.at(i).unicode() - '0');
        if (n > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    }
    return qint32(n);
}

void TSelectPorostniSkupinaNumber::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    auto* out = dynamic_cast<TEntity*>(Output());
    if (!out) {
        out = new TAreaCollection();
        AddElement(out);
        SetOutput(out);
    }
    for (int i = 0; i < input->Count(); ++i) {
        auto* g = dynamic_cast<Tgis_PorostniSkupina*>(input->Get(i));
        if (!g || g->NoGeometry()) continue;
        const qint32 n = LeadingNumber(g->GetSkupina());
        // Both limits are included. A name without a leading number counts as 0, so with the
        // default limits of 0 and 0 just those groups and the ones numbered 0 are taken.
        if (n >= Min && n <= Max) out->AddElement(g);
    }
    if (auto* rect = dynamic_cast<TRectEntity*>(out)) rect->Update();
}

// ---------------------------------------------------------------- TCreateLHCGeometry

KAVRA_IMPLEMENT(TCreateLHCGeometry, "E_LHCGIS")

void TCreateLHCGeometry::DescribeClass(TClassBuilder<TCreateLHCGeometry>& b)
{
    using E = TCreateLHCGeometry;
    b.prop(
        "UnitClassName", [](E* e) { return e->UnitClassName; },
        [](E* e, const QString& v) { e->UnitClassName = v; });
    b.prop(
        "FrameClassName", [](E* e) { return e->FrameClassName; },
        [](E* e, const QString& v) { e->FrameClassName = v; });
    b.prop(
         "LIN_DET", [](E* e) { return e->LIN_DET(); }, [](E* e, TEntity* v) { e->SetLIN_DET(v); })
        .never();
    b.prop(
         "ARE_Unit", [](E* e) { return e->ARE_Unit(); }, [](E* e, TEntity* v) { e->SetARE_Unit(v); })
        .never();
    b.prop(
         "LIN_Unit", [](E* e) { return e->LIN_Unit(); }, [](E* e, TEntity* v) { e->SetLIN_Unit(v); })
        .never();
    b.prop(
         "ForestModel", [](E* e) { return e->ForestModel(); },
         [](E* e, Tgis_ForestModel* v) { e->SetForestModel(v); })
        .never();
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "UnitColor", [](E* e) { return e->UnitColor; }, [](E* e, qint32 v) { e->UnitColor = v; });
    b.prop(
        "FreeEmptyUnit", [](E* e) { return e->FreeEmptyUnit; }, [](E* e, bool v) { e->FreeEmptyUnit = v; });
    b.prop(
        "WithoutFinishPrompt", [](E* e) { return e->WithoutFinishPrompt; },
        [](E* e, bool v) { e->WithoutFinishPrompt = v; });
    b.prop(
        "DontRemoveOldGeometry", [](E* e) { return e->DontRemoveOldGeometry; },
        [](E* e, bool v) { e->DontRemoveOldGeometry = v; });
    b.prop(
        "KURespect", [](E* e) { return e->KURespect; }, [](E* e, bool v) { e->KURespect = v; });
}

TEntity* TCreateLHCGeometry::LIN_DET() const { return Handle<TEntity>(m_linDet); }
TEntity* TCreateLHCGeometry::ARE_Unit() const { return Handle<TEntity>(m_areUnit); }
TEntity* TCreateLHCGeometry::LIN_Unit() const { return Handle<TEntity>(m_linUnit); }
Tgis_ForestModel* TCreateLHCGeometry::ForestModel() const { return Handle<Tgis_ForestModel>(m_model); }
void TCreateLHCGeometry::SetForestModel(Tgis_ForestModel* m) { m_model = ElementHandle(m); }

// The layers are emptied before units are put back into ARE_Unit, otherwise the units just added
// would go too. Without a model or a unit class it stops after the emptying.
void TCreateLHCGeometry::ResetAll()
{
    TEntity* areas = ARE_Unit();
    TEntity* lines = LIN_Unit();
    Tgis_ForestModel* model = ForestModel();
    const QString resetting = QString::fromUtf8("Rušení stávajících Jednotek PRL");
    SetProgressText(resetting + QStringLiteral(" Plochy ..."));
    if (areas && !DontRemoveOldGeometry) areas->FreeAll();
    SetProgressText(resetting + QString::fromUtf8(" Linie ..."));
    if (lines && !DontRemoveOldGeometry) lines->FreeAll();
    SetProgressText(QStringLiteral("Inicializace jednotek PRL: "));
    if (!model || !m_unitClass) return;

    auto prepare = [&](Tgis_ForestUnit* unit) {
        if (!DontRemoveOldGeometry) unit->SetGeometry(nullptr);
        unit->Barva = UnitColor;
        unit->Znacka = 1;
        // An emptied layer cannot hold the unit yet, so the search is needed only when old content
        // was kept; there it prevents a second entry. Colour and symbol are set in both cases.
        if (areas && (!DontRemoveOldGeometry || areas->IndexOf(unit) < 0)) areas->AddElement(unit);
    };
    // Down from each forest management unit to the units of exactly the
    // unit class; a unit of that class is not entered.
    std::function<void(Tgis_ForestUnit*)> walk = [&](Tgis_ForestUnit* unit) {
        // The comparison is exact, so a unit of a derived class is not prepared, matching the same
        // exact check before DoIt adds an area to a unit.
        if (&unit->ClassType() == m_unitClass) {
            prepare(unit);
            return;
        }
        auto* items = dynamic_cast<Tgis_ItemsForestUnit*>(unit);
        if (!items || !items->Items()) return;
        // When the declared item class is the unit class, the items are the wanted level and none
        // of them is entered; an item of another actual class is passed over. Otherwise only items
        // that can hold further items are followed.
        const bool itemsAreUnits = items->ItemClass() == m_unitClass;
        for (int i = 0; i < items->Items()->Count(); ++i) {
            Tgis_ForestUnit* item = items->ItemAt(i);
            if (!item) continue;
            if (itemsAreUnits) {
                if (&item->ClassType() == m_unitClass) prepare(item);
            } else if (dynamic_cast<Tgis_ItemsForestUnit*>(item)) {
                walk(item);
            }
        }
    };
    for (int i = 0; i < model->Count(); ++i)
        if (auto* lhc = dynamic_cast<Tgis_LHC*>(model->Get(i))) walk(lhc);
    if (auto* rect = dynamic_cast<TRectEntity*>(areas)) rect->Update();
}

void TCreateLHCGeometry::DoIt()
{
    const QString head = Comment + QStringLiteral("\r\n");
    // Each check overwrites the one before, so with several parameters missing the code and the
    // message are those of the last: without LIN_DET and ForestModel, Error is 4.
    Error = 0;
    QString missing;
    if (!LIN_DET()) {
        Error = 1;
        missing = QStringLiteral("LIN_DET");
    }
    if (!ARE_Unit()) {
        Error = 2;
        missing = QStringLiteral("ARE_Unit");
    }
    if (!ForestModel()) {
        Error = 4;
        missing = QStringLiteral("Model LHC");
    }
    if (Error) {
        dx::ui::ui().message(
            head + QString::fromUtf8("Povinný parametr ") + missing + QString::fromUtf8(" chybí"));
        return;
    }
    Tgis_ForestModel* model = ForestModel();
    TEntity* detail = LIN_DET();
    if (model->Count() == 0) {
        dx::ui::ui().message(
            head + QString::fromUtf8("Model LHC není modelem LHC nebo neobsahuje žádné objekty!"));
        return;
    }
    // Asked only when existing geometry would be lost. Nothing has been changed up to here, so
    // refusing leaves layers and units as they were.
    if (ARE_Unit()->Count() > 0 && !DontRemoveOldGeometry
        && !dx::ui::ui().askYesNo(QString::fromUtf8(
            "Jednotky PRL už jakousi geometrii mají, ta bude zrušena a nahrazena novou. Pokračovat?")))
        return;
    // An empty or unknown unit class needs the user's consent to be replaced, while the frame
    // class below falls back without asking.
    m_unitClass = UnitClassName.isEmpty() ? nullptr : RegisteredClass(UnitClassName);
    if (!m_unitClass) {
        if (!dx::ui::ui().askYesNo(QString::fromUtf8("Chybí (nebo je špatně)třída Jednotky PRL[")
                + UnitClassName
                + QString::fromUtf8("] a bude tudíž nahrazena Porostem (Tgis_Porost). Pokračovat?")))
            return;
        m_unitClass = &Tgis_Porost::StaticClass();
    }
    TElementClass frameClass
        = FrameClassName.isEmpty() ? &Tgis_PorostniSkupina::StaticClass() : RegisteredClass(FrameClassName);
    if (!frameClass) frameClass = &Tgis_PorostniSkupina::StaticClass();

    // The early exits all lie above this line, so the progress started here reaches EndProgress.
    StartProgress(Comment, 0, 1);
    ResetAll();

    // The detail lines that border units of the unit class.
    SetProgressText(QString::fromUtf8("Přenos linií z DET..."));
    SetMaxProgress(detail->Count() - 1);
    // The roles cross over here: the tool's unit class is the test's frame class, the higher
    // level, and the tool's frame class is the test's reference class, from which the test climbs.
    // Classes are set directly, so no names are looked up.
    TForestBorderTestTool test;
    test.FrameClass = m_unitClass;
    test.RefFrameClass = frameClass;
    test.KURespect = KURespect;
    auto borders = std::make_unique<TRectEntity>();
    for (int i = 0; i < detail->Count(); ++i) {
        // Progress is shown and waiting messages are handled at every fiftieth line only: with 120
        // lines at 0, 50 and 100, against a maximum of 119.
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* line = dynamic_cast<TOrvikLineElement*>(detail->Get(i));
        if (!line) continue;
        test.SetInput(line->GetGeometry());
        test.DoIt();
        if (!test.Result) borders->AddElement(line);
    }
    test.SetInput(nullptr);
    borders->Update();

    SetProgressText(QString::fromUtf8("kopie linií..."));
    if (TEntity* target = LIN_Unit()) {
        for (int i = 0; i < borders->Count(); ++i) {
            auto* line = dynamic_cast<TOrvikLineElement*>(borders->Get(i));
            auto* shape = line ? dynamic_cast<TPolyLineElement*>(line->GetGeometry()) : nullptr;
            if (!shape) continue;
            auto* copy = dynamic_cast<TOrvikLineElement*>(CloneElement(line));
            if (!copy) continue;
            // The copy gets a polyline of its own with copied coordinates, so it does not share
            // its shape with the detail line. Its rectangle has to be calculated after the
            // coordinates are set.
            auto* copyShape = new TPolyLineElement();
            const auto coords = shape->CoordsView();
            copyShape->SetCoords(std::vector<TDoubleCoord>(coords.begin(), coords.end()));
            copyShape->RecalculateRect();
            copy->SetGeometry(copyShape);
            target->AddElement(copy);
        }
        if (auto* rect = dynamic_cast<TRectEntity*>(target)) rect->Update();
    }

    SetProgressText(QString::fromUtf8("Tvorba ploch Jednotek PRL ..."));
    TAreasFromClearLines build;
    build.SetInput(borders.get());
    build.DoIt();
    // The result is taken over before the tool's output is cleared; from here on this pointer owns
    // the built areas.
    std::unique_ptr<TElement> built(build.Output());
    build.SetOutput(nullptr);
    build.SetInput(nullptr);

    // Each area to the unit whose frame unit lies under its label point.
    model->UpdateAll();
    TForestModelSelector selector;
    // The roles are the reverse of those in the border test: the selector looks for the
    // lower-level frame unit at the point and gives the higher unit as its reference.
    selector.SetForestModel(model);
    selector.SetFrameClassName(frameClass->name);
    selector.SetReferenceFrameClassName(m_unitClass->name);
    if (auto* areas = dynamic_cast<TEntity*>(built.get())) {
        for (int i = 0; i < areas->Count(); ++i) {
            auto* area = dynamic_cast<TPolyLineAreaElement*>(areas->Get(i));
            if (!area) continue;
            // Cleared for each area, so that a hit from the previous area cannot be taken for this
            // one.
            selector.SetActualFrame(nullptr);
            selector.X = area->AbsRefX();
            selector.Y = area->AbsRefY();
            selector.DoIt();
            Tgis_ForestUnit* unit = selector.ActualFrame() ? selector.ActualReferenceFrame() : nullptr;
            // A label point on a line between two frame units finds none:
            // then a frame unit whose own label point lies in the area.
            if (!unit) unit = UnitWithLabelInside(area, frameClass, m_unitClass);
            // Areas are added, not set, so a unit lying in two separate pieces receives both. An
            // area without a unit of exactly the unit class is given to none.
            if (unit && &unit->ClassType() == m_unitClass) unit->AddGeometry(area);
        }
    }
    model->UpdateAll();
    // The areas go before the collection of lines they were built from.
    built.reset();
    borders.reset();
    EndProgress();
    if (!WithoutFinishPrompt) dx::ui::ui().message(QString::fromUtf8("Operace se podařila (patrně)..."));
    // Posted after every completed run, also when the closing prompt is switched off.
    auto* changed = new TKavraMessage();
    changed->CreateAll(kModelChanged, this, nullptr, nullptr, false);
    PostToMainTool(changed);
}
