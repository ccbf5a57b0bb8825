/*
 * Lets planned areas and points take part in a stand group, and turns the answer of the user area
 * form into changes on a map object. An area keeps no pointer to its stand group: it is found
 * through the collection that owns the area, and CollectionClass decides which kind of collection
 * counts. Setting the stand group therefore means moving the area between collections, and the
 * stand and the designation are read through the same walk. The dialog works by property names, so
 * it can edit map objects of other classes, and it changes nothing on them until the form has
 * accepted.
 */
#include "gis/units/userareas.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/values/dynprops.h"
#include "gis/geometry/area.h"
#include "gis/units/forestmodel.h"

// ---------------------------------------------------------------- Tgis_UserAreaElement

KAVRA_IMPLEMENT(Tgis_UserAreaElement, "E_LHCGIS")

void Tgis_UserAreaElement::DescribeClass(TClassBuilder<Tgis_UserAreaElement>& b)
{
    using E = Tgis_UserAreaElement;
    b.prop(
        "Druh", [](E* e) { return e->Druh; }, [](E* e, qint32 v) { e->Druh = v; });
    // Goes through SetUserID rather than the field, so a class that overrides the setter also sees
    // values written by name.
    b.prop(
        "UserID", [](E* e) { return e->UserID(); }, [](E* e, qint32 v) { e->SetUserID(v); });
    // The dialog writes the stand group under this name. The setter moves the element between
    // collections, so a write changes ownership and not just a value.
    b.prop(
         "_Skupina", [](E* e) { return e->GetSkupinaUnit(); },
         [](E* e, Tgis_PorostniSkupina* v) { e->SetSkupinaUnit(v); })
        .never();
}

void Tgis_UserAreaElement::SetName(const QString& name)
{
    // A failed toInt returns 0, so without the check a text such as "x" would overwrite the number
    // with 0. Surrounding blanks are accepted: " 9 " gives 9.
    bool ok = false;
    const qint32 n = name.trimmed().toInt(&ok);
    if (ok) SetUserID(n);
}

TElementClass Tgis_UserAreaElement::CollectionClass() const { return &Tgis_UserCollection::StaticClass(); }

Tgis_PorostniSkupina* Tgis_UserAreaElement::GetSkupinaUnit() const
{
    // A collection of user areas held by another user area (only a damaged
    // model file says so) belongs to no stand group: the walks up from a
    // user area through its stand group always end.
    TEntity* c = FindOwnerClass(CollectionClass());
    // A collection may have several owners, so the search goes on past unsuitable ones. The second
    // cast is needed because a user area is itself derived from the stand group class and would
    // pass the first.
    for (int i = 0; c && i < c->GetOwnersCount(); ++i) {
        auto* g = dynamic_cast<Tgis_PorostniSkupina*>(c->GetOwnerEntity(i));
        if (g && !dynamic_cast<Tgis_UserAreaElement*>(g)) return g;
    }
    return nullptr;
}

void Tgis_UserAreaElement::SetSkupinaUnit(Tgis_PorostniSkupina* g)
{
    // Another user area is no stand group: nothing happens.
    if (dynamic_cast<Tgis_UserAreaElement*>(g)) return;
    // Virtual, so the same steps put a felling area into a felling collection and a user area into
    // a user collection.
    TElementClass cls = CollectionClass();
    if (TEntity* c = FindOwnerClass(cls)) {
        // Leaving before the removal keeps the element's place in the collection when the same
        // stand group is set again.
        if (g && c->IsMyOwner(g)) return;
        c->RemoveElement(this);
    }
    // With no new stand group the element is now out of its collection, and whoever called must
    // keep or delete it.
    if (!g) return;
    // Looks for a collection before making one, so that a stand group gets a second one of this
    // kind through this path only if the lookup finds none.
    auto* target = dynamic_cast<TEntity*>(g->FindElementClass(cls));
    if (!target) {
        target = dynamic_cast<TEntity*>(cls->create());
        g->AddElement(target);
    }
    target->AddElement(this);
}

Tgis_Porost* Tgis_UserAreaElement::GetPorost() const
{
    // The unit found is never a user area, so the call below cannot come back to this override and
    // the walk ends.
    Tgis_PorostniSkupina* g = GetSkupinaUnit();
    return g ? g->GetPorost() : nullptr;
}

QString Tgis_UserAreaElement::GetSkupina() const
{
    Tgis_PorostniSkupina* g = GetSkupinaUnit();
    return g ? g->GetSkupina() : QString();
}

// ---------------------------------------------------------------- felling and special regime

KAVRA_IMPLEMENT(TTEZPlocha, "E_LHCGIS")

void TTEZPlocha::DescribeClass(TClassBuilder<TTEZPlocha>& b)
{
    using E = TTEZPlocha;
    b.prop(
        "Nalehavost", [](E* e) { return e->Nalehavost; }, [](E* e, qint32 v) { e->Nalehavost = v; });
    b.prop(
        "Zpusob", [](E* e) { return e->Zpusob; }, [](E* e, qint32 v) { e->Zpusob = v; });
}

// Zpusob 3 with Nalehavost 1 gives "TEZ 3:1". SetName is still the inherited one: it writes UserID
// and leaves this text as it was.
QString TTEZPlocha::GetName() const { return QStringLiteral("TEZ %1:%2").arg(Zpusob).arg(Nalehavost); }

// Both the lookup and the move use this class, so a felling area lying in a user collection counts
// as having no stand group.
TElementClass TTEZPlocha::CollectionClass() const { return &Tgis_TezbaCollection::StaticClass(); }

KAVRA_IMPLEMENT(TTEZBod, "E_LHCGIS")

void TTEZBod::DescribeClass(TClassBuilder<TTEZBod>& b)
{
    using E = TTEZBod;
    b.prop(
        "Nalehavost", [](E* e) { return e->Nalehavost; }, [](E* e, qint32 v) { e->Nalehavost = v; });
}

KAVRA_IMPLEMENT(TSRFPlocha, "E_LHCGIS")
KAVRA_IMPLEMENT(TSRFBod, "E_LHCGIS")

void TSRFBod::DescribeClass(TClassBuilder<TSRFBod>& b)
{
    using E = TSRFBod;
    b.prop(
        "VEK_ST", [](E* e) { return e->VEK_ST; }, [](E* e, qint32 v) { e->VEK_ST = v; });
}

// ---------------------------------------------------------------- Tgis_LT

KAVRA_IMPLEMENT(Tgis_LT, "E_LHCGIS")

void Tgis_LT::DescribeClass(TClassBuilder<Tgis_LT>& b)
{
    using E = Tgis_LT;
    b.prop(
        "Vymera", [](E* e) { return e->FVymera; }, [](E* e, double v) { e->FVymera = v; });
    b.prop(
        "LT", [](E* e) { return e->FLT; }, [](E* e, const QString& v) { e->FLT = v; });
    b.prop(
        "SLT", [](E* e) { return e->FSLT; }, [](E* e, const QString& v) { e->FSLT = v; });
    b.prop(
        "LES_OBL", [](E* e) { return e->FLES_OBL; }, [](E* e, qint32 v) { e->FLES_OBL = v; });
    b.prop(
        "LO_CAST", [](E* e) { return e->FLO_CAST; }, [](E* e, const QString& v) { e->FLO_CAST = v; });
    b.prop(
        "Udrzba", [](E* e) { return e->FUdrzba; }, [](E* e, qint32 v) { e->FUdrzba = v; });
    b.prop(
        "Zmena", [](E* e) { return e->FZmena; }, [](E* e, const QString& v) { e->FZmena = v; });
    b.prop(
        "TVL", [](E* e) { return e->FTVL; }, [](E* e, const QString& v) { e->FTVL = v; });
    b.prop(
        "PLT", [](E* e) { return e->FPLT; }, [](E* e, const QString& v) { e->FPLT = v; });
    b.prop(
        "PLT_Nazev", [](E* e) { return e->FPLT_Nazev; }, [](E* e, const QString& v) { e->FPLT_Nazev = v; });
    b.prop(
        "CHS", [](E* e) { return e->FCHS; }, [](E* e, qint32 v) { e->FCHS = v; });
    b.prop(
        "PCHS", [](E* e) { return e->FPCHS; }, [](E* e, const QString& v) { e->FPCHS = v; });
    // Worked out from PLT at each read: "12-a" gives "12".
    b.readOnly("PLT_", [](E* e) { return e->PLT_(); }).never();
}

double Tgis_LT::GetPlocha()
{
    // The cast gives null for a missing shape as well as for one that is no TPolyElement, and both
    // count as 0. FPlocha is not consulted.
    auto* a = dynamic_cast<TPolyElement*>(GetGeometry());
    return a ? a->Area() : 0.0;
}

// ---------------------------------------------------------------- TUserLHCAreaDialog

KAVRA_IMPLEMENT(TUserLHCAreaDialog, "E_LHCGIS")

void TUserLHCAreaDialog::DescribeClass(TClassBuilder<TUserLHCAreaDialog>& b)
{
    using E = TUserLHCAreaDialog;
    b.prop(
         "BigFrame", [](E* e) { return e->BigFrame(); }, [](E* e, TElement* v) { e->SetBigFrame(v); })
        .never();
    // A second name for BigFrame: both read and write the same handle.
    b.prop(
         "Skupina", [](E* e) { return e->BigFrame(); }, [](E* e, TElement* v) { e->SetBigFrame(v); })
        .never();
    b.prop(
         "Frame", [](E* e) { return e->Frame(); }, [](E* e, TElement* v) { e->SetFrame(v); })
        .never();
    b.prop(
        "CarryAreaFromFrame", [](E* e) { return e->CarryAreaFromFrame; },
        [](E* e, bool v) { e->CarryAreaFromFrame = v; });
    b.prop(
        "FrameAreaPropertyName", [](E* e) { return e->FrameAreaPropertyName; },
        [](E* e, const QString& v) { e->FrameAreaPropertyName = v; });
    b.writeOnly("CarryArea", [](E*, bool) {}).never();
    b.readOnly("Result", [](E* e) { return e->Result; }).never();
}

// Sorts the input into new or existing, fills the values, asks the form, and only on acceptance
// creates or changes the map object.
void TUserLHCAreaDialog::DoIt()
{
    TElement* input = Input();
    if (!input) return;
    auto* newArea = dynamic_cast<TAreaElement*>(input);
    auto* existing = newArea ? nullptr : dynamic_cast<TGeometryElement*>(input);
    // Leaves before Result and Output are touched, so both keep what they held before the call.
    if (!newArea && !existing) return;
    TGeometry* shape = newArea ? newArea : existing->GetGeometry();
    auto* poly = dynamic_cast<TPolyElement*>(shape);
    auto* skupina = dynamic_cast<Tgis_PorostniSkupina*>(BigFrame());

    TUserLHCAreaValues v;
    v.Area = poly ? poly->Area() : 0.0;
    v.Skupina = BigFrame();
    if (existing) {
        v.NewObject = false;
        v.Symbol = existing->GetPropertyIntByName(QStringLiteral("ZNACKA"));
        v.Color = existing->GetPropertyIntByName(QStringLiteral("Barva"));
        v.Group = existing->GetPropertyIntByName(QStringLiteral("Druh"));
        v.UserID = existing->GetPropertyIntByName(QStringLiteral("UserID"));
        // The form gets a copy, so its edits do not reach the object if the user cancels. An
        // object without attributes starts with an empty set.
        auto* own = dynamic_cast<TPropertyGeometryElement*>(existing);
        auto* props = own ? dynamic_cast<TDynamicProperties*>(own->Properties()) : nullptr;
        v.Props = props ? props->MakeSelfCopy() : new TDynamicProperties();
    } else {
        v.NewObject = true;
        v.Group = 1;
        v.Symbol = 1;
        v.Color = 14;
        // Only looks for the collection and does not make it, so a cancelled dialog leaves the
        // stand group unchanged. With numbers 1, 2 and 4 in use the new area is offered 3.
        auto* users = skupina ? dynamic_cast<Tgis_UserCollection*>(
                          skupina->FindElementClass(&Tgis_UserCollection::StaticClass()))
                              : nullptr;
        v.UserID = users ? users->FindUserID() : 1;
        v.Props = new TDynamicProperties();
    }
    Result = 2;
    if (OnUserLHCAreaDialog) {
        v.aresult = 2;
        OnUserLHCAreaDialog(v);
        Result = v.aresult;
    }
    // Any answer but 1 counts as cancelled. Props is read from v again because the form may have
    // replaced the object.
    if (Result != 1) {
        delete v.Props;
        return;
    }
    TGeometryElement* target = existing;
    if (!target) {
        // Made only now, so until acceptance the drawn shape stays with the caller.
        auto* made = new Tgis_UserAreaElement();
        made->SetGeometry(newArea);
        target = made;
    }
    SetOutput(target);
    target->SetPropertyIntByName(QStringLiteral("Druh"), v.Group);
    target->SetPropertyIntByName(QStringLiteral("Barva"), v.Color);
    target->SetPropertyIntByName(QStringLiteral("ZNACKA"), v.Symbol);
    target->SetPropertyIntByName(QStringLiteral("UserID"), v.UserID);
    // Takes the stand group from the values and not from BigFrame, so a change made by the form
    // counts.
    SetPublishedObjectProp(target, QStringLiteral("_Skupina"), v.Skupina);
    // The last use of the copy: it is either handed to the object or deleted, so it must not be
    // used after this.
    if (auto* own = dynamic_cast<TPropertyGeometryElement*>(target))
        own->SetProperties(v.Props);
    else
        delete v.Props;
}
