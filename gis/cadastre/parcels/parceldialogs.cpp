/*
 * Runs the two modal dialogs that give a drawn area its cadastral data: one for a parcel part or a
 * parcel group, one for a whole cadastral area. Each run fills the named controls from the tool's
 * Output, or from what lies under the Input shape when there is no Output, then shows the window
 * and writes the controls back after a result of 1. While the window is open, changes come in
 * through FieldChanged, which keeps dependent controls in step. The model's current area, group,
 * parcel and part are shared state: filling sets them, list choices move them, and confirming a
 * part reads the group back from them. Confirming may also merge or move shapes between elements,
 * so the Output afterwards can be another element than before.
 */
#include "gis/cadastre/parcels/parceldialogs.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/units/parcels.h"

#include <algorithm>

namespace {

// Stands where a name would be shown when no owner record matches or the area has no name.
const QString kNoName = QStringLiteral(".....");
// Colours are 0x00BBGGRR, so the low byte is red. Red marks an owner or manager field that is
// empty or "0".
constexpr qint32 kRed = 0x0000FF;
// Lime marks a number that was typed but has no record in the list.
constexpr qint32 kLime = 0x00FF00;
// The value that gives a control the window's own text colour again.
constexpr qint32 kNormal = -1;

// Captions carry Czech letters, so the literals are decoded as UTF-8; this source must stay saved
// in that encoding.
QString S(const char* text) { return QString::fromUtf8(text); }

// Flattens a shape to its single areas: the members of a multi-area, the area itself, or an empty
// list for null and for other geometry. The result is a separate list of pointers, so callers such
// as MoveShape can change the shape while they walk it.
std::vector<TAreaElement*> SingleAreasOf(TGeometry* g)
{
    std::vector<TAreaElement*> out;
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* a = multi->GetAreaElement(i)) out.push_back(a);
    } else if (auto* a = dynamic_cast<TAreaElement*>(g)) {
        out.push_back(a);
    }
    return out;
}

// True when the point lies in at least one of the element's areas; a null element or one without
// geometry holds no point.
bool Holds(TGeometryElement* e, double x, double y)
{
    if (!e || e->NoGeometry()) return false;
    for (TAreaElement* a : SingleAreasOf(e->GetGeometry()))
        if (a->XYIsInside(x, y)) return true;
    return false;
}

// Hectares with up to four decimals ("0.####").
QString Hectares(double squareMetres)
{
    // Four decimals are written first and then trimmed from the right: 12500 m² gives "1.2500" and
    // ends as "1.25"; 100000 m² gives "10.0000", loses its zeros and then the point, and stays
    // "10" because the loop stops once the point is gone.
    QString s = QString::number(squareMetres / 10000.0, 'f', 4);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("0") : s;
}

// Answers 0 for null and for elements that are not a single area, so DoIt can pass its Input
// without a check.
double AreaOf(TElement* e)
{
    auto* a = dynamic_cast<TAreaElement*>(e);
    return a ? a->Area() : 0.0;
}

// Counts geometric areas, not parcels; a count above 1 is what makes the dialogs offer
// cb_AreaOnly.
int AreaCount(TGeometryElement* e)
{
    return e && !e->NoGeometry() ? int(SingleAreasOf(e->GetGeometry()).size()) : 0;
}

// Takes one area out of an element's shape (not freeing it).
void TakeArea(TGeometryElement* e, TGeometry* area)
{
    if (!e || !area || e->NoGeometry()) return;
    TGeometry* g = e->GetGeometry();
    // A shape that is the area itself is removed from the element directly. Otherwise the area is
    // one member of a multi-area and must be taken out of that collection.
    if (g == area) {
        e->RemoveElement(area);
    } else if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        multi->RemoveElement(area);
        // A multi-area that has lost its last member is dropped from the element; one that still
        // has members needs its rectangle recalculated, as it was computed with the removed area.
        if (multi->Count() == 0)
            e->SetGeometry(nullptr);
        else
            multi->RecalculateRect();
    }
}

// Moves the whole shape of one element into another.
void MoveShape(TGeometryElement* from, TGeometryElement* to)
{
    // An element without a shape leaves the target as it is. The two elements must differ: with
    // the same one on both sides, the final SetGeometry(nullptr) would drop the shape that was
    // just added.
    if (!from || from->NoGeometry()) return;
    // The areas are handed over one by one, so a multi-area joins the target as single areas and
    // not as a nested collection.
    for (TAreaElement* a : SingleAreasOf(from->GetGeometry())) to->AddGeometry(a);
    from->SetGeometry(nullptr);
}

// Counterpart of ReadGrid: the grid's row names are the property names, so each row is written to
// the property of the same name.
void WriteGrid(TDialogFields& f, TElement* output)
{
    const QStringList names = f.GridNames();
    if (names.isEmpty() || !output) return;
    // An element that has no property set yet gets one before the first value is written.
    if (auto* pe = dynamic_cast<TPropertyGeometryElement*>(output); pe && pe->NoProperties())
        pe->SetProperties(new TDynamicProperties());
    for (const QString& n : names) output->SetPropertyStringByName(n, f.GridValue(n));
}

// Needs the row names set beforehand, since it walks GridNames, and an element that is not null;
// DoIt calls it for an existing Output after SetGridNames.
void ReadGrid(TDialogFields& f, TElement* e)
{
    for (const QString& n : f.GridNames()) f.SetGridValue(n, e->GetPropertyStringByName(n));
}

// Keeps the order of the owners' list, which is why both DoIt methods sort that list first.
// Without a list the loop condition ends at once and the result is empty.
QStringList OwnerNumbers(Tgis_Majitele* owners)
{
    QStringList out;
    for (int i = 0; owners && i < owners->Count(); ++i)
        if (auto* m = dynamic_cast<Tgis_Majitel*>(owners->Get(i))) out << m->Cislo;
    return out;
}

// Built like OwnerNumbers, but from the OLH_ID texts and in whatever order the list has.
QStringList ManagerIds(TGis_OLHs* olhs)
{
    QStringList out;
    for (int i = 0; olhs && i < olhs->Count(); ++i)
        if (auto* o = dynamic_cast<TGis_OLH*>(olhs->Get(i))) out << o->OLH_ID;
    return out;
}

// No owner gives an empty text, so the callers that fill l_MajName need no test of their own.
QString NameAndAddress(Tgis_Majitel* m)
{
    return m ? m->FullName() + QLatin1Char(' ') + m->Adresa : QString();
}

}  // namespace

// Looks for the first element of a class below the element named "DATA" in the world's model. A
// missing world, model or DATA element gives nullptr, so the dialogs must cope with having no
// parcel model or no owners.
TElement* FirstInData(TElementClass cls)
{
    TWorld* world = World();
    if (!world || !world->ObjectModel()) return nullptr;
    auto* data = dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("DATA")));
    return data ? data->FindElementClass(cls) : nullptr;
}

// Finds what lies under a point, area by area: first the groups' own shapes, then the parcel
// parts, last the area's outline. The group is the answer; `area` is a second answer that can be
// set although the result is nullptr, which DoIt uses for a point that lies in an area but in no
// group.
Tgis_SkupinaParcel* ParcelGroupAt(Tgis_ParcelModel* model, double x, double y, Tgis_Katastr** area)
{
    // Cleared first, so a null afterwards means that no area was found; the test before the
    // outline check also relies on it.
    if (area) *area = nullptr;
    if (!model) return nullptr;
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        Tgis_SkupinyParcel* groups = k->SkupinyParcel();
        for (int j = 0; groups && j < groups->Count(); ++j)
            if (auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j)); g && Holds(g, x, y)) {
                if (area) *area = k;
                return g;
            }
        Tgis_KParcely* parcels = k->Parcely();
        for (int p = 0; parcels && p < parcels->Count(); ++p) {
            auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(p));
            for (int c = 0; parcel && c < parcel->PartCount(); ++c)
                if (Tgis_ParcelaCast* part = parcel->Part(c); part && Holds(part, x, y)) {
                    // A hit on a part fixes the area even when the part has no group. The search
                    // then goes on, and a later hit that does have a group can still replace this
                    // area.
                    if (area) *area = k;
                    if (Tgis_SkupinaParcel* g = part->GetSkupinaParcel()) return g;
                }
        }
        // The outline counts only while nothing closer has set the area, and the first outline
        // that matches is kept. There is no return here, because a later area may still hold a
        // group at this point.
        if (area && !*area && Holds(k, x, y)) *area = k;
    }
    return nullptr;
}

// Text for the hint of ed_Vlastnik. Without an owner it is a fixed message, without an ownership
// sheet the name and address, and otherwise one block for each right on the sheet that leads to a
// person.
QString OwnershipText(Tgis_Majitel* owner)
{
    if (!owner) return S("Bez majitele!");
    const QString crlf = QStringLiteral("\r\n");
    tgis_Tel* sheet = owner->Tel();
    if (!sheet) return owner->FullName() + crlf + owner->Adresa;
    QStringList blocks;
    for (int i = 0; i < sheet->Count(); ++i) {
        auto* right = dynamic_cast<Tgis_Vlastnictvi*>(sheet->Get(i));
        // The right is only a link; the person is found by searching for the owner element of that
        // class. Entries that are no right, or lead to no person, are left out.
        auto* person = right ? dynamic_cast<Tgis_Person*>(right->FindOwnerClass(&Tgis_Person::StaticClass()))
                             : nullptr;
        if (!person) continue;
        // The first line of a block: with code 1, type "BSM" and share 1 of 2 it starts "1 BSM
        // 1/2" and ends with the full name.
        QString block = QString::number(right->TYPRAV_KOD) + QLatin1Char(' ') + person->OPSUB_TYPE
            + QLatin1Char(' ') + QString::number(right->PODIL_CITATEL) + QLatin1Char('/')
            + QString::number(right->PODIL_JMENOVATEL) + QStringLiteral("  ") + person->JmenoFull();
        // For type "BSM" the addresses come from partners 1 and 2, each on a line with its own
        // name, and a partner that is not there is skipped. Other types show the person's own
        // address.
        if (person->OPSUB_TYPE != QLatin1String("BSM")) {
            block += crlf + QStringLiteral("  .....") + person->AdresaFull();
        } else {
            for (int which = 1; which <= 2; ++which)
                if (Tgis_Person* partner = person->Partner(which))
                    block += crlf + QStringLiteral("  .....") + partner->JmenoFull() + QLatin1Char(' ')
                        + partner->AdresaFull();
        }
        blocks << block;
    }
    return blocks.join(crlf);
}

// ---------------------------------------------------------------- TKatastrPDialog

KAVRA_IMPLEMENT(TKatastrPDialog, "E_Katastr")

void TKatastrPDialog::DescribeClass(TClassBuilder<TKatastrPDialog>& b)
{
    using E = TKatastrPDialog;
    b.prop(
        "PAR", [](E* e) { return e->PAR; }, [](E* e, bool v) { e->PAR = v; });
    // Limits the dialog to regrouping: DoIt locks the area and category, AreaChosen lists groups
    // of the same owner, and ConfirmGroup merges into existing groups without creating any.
    b.prop(
        "OnlyPSKManipulate", [](E* e) { return e->OnlyPSKManipulate; },
        [](E* e, bool v) { e->OnlyPSKManipulate = v; });
    // Added in the window's caption directly behind NewObjectText or OldObjectText, with no space
    // put between them.
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "NewObjectText", [](E* e) { return e->NewObjectText; },
        [](E* e, const QString& v) { e->NewObjectText = v; });
    b.prop(
        "OldObjectText", [](E* e) { return e->OldObjectText; },
        [](E* e, const QString& v) { e->OldObjectText = v; });
    // Written to Barva of the part or group when the dialog is confirmed.
    b.prop(
        "Color", [](E* e) { return e->Color; }, [](E* e, qint32 v) { e->Color = v; });
    // A list of property names as CommaNames reads it; each name becomes a grid row, and an empty
    // list hides the grid.
    b.prop(
        "DynamicProps", [](E* e) { return e->DynamicProps; },
        [](E* e, const QString& v) { e->DynamicProps = v; });
    b.prop(
        "IniFile", [](E* e) { return e->IniFile; }, [](E* e, const QString& v) { e->IniFile = v; });
    // The frame is kept as a handle and turned into an element at each reading, so no raw pointer
    // is stored here.
    b.prop(
         "Frame", [](E* e) { return ElementFromHandle(e->m_frame); },
         [](E* e, TElement* v) { e->m_frame = ElementHandle(v); })
        .never();
}

TKatastrPDialog::TKatastrPDialog() = default;
// Defined where TDialogFields is a complete type, which destroying the owned m_fields requires.
TKatastrPDialog::~TKatastrPDialog() = default;

// The single list of controls, used both for a real window and for kept values. The other methods
// reach the controls by these name strings, so a renamed entry must be renamed there too. The
// panel name matters as well: DoIt shows or hides "parcel" as a whole. BitBtn1 ends the dialog
// with 3, which DoIt does not take as a confirmation.
std::vector<TFieldSpec> TKatastrPDialog::FieldSpecs()
{
    using K = TFieldKind;
    const QString a = QStringLiteral("areas"), g = QStringLiteral("group"), p = QStringLiteral("parcel");
    return {
        {QStringLiteral("l_Plocha"), K::Label, S("Plocha:"), a},
        {QStringLiteral("ed_Vymera"), K::Edit, S("Výměra:"), a},
        {QStringLiteral("l_PocetCasti"), K::Label, S("Počet částí parcely:"), a},
        {QStringLiteral("l_PlochaCasti"), K::Label, S("Plocha části:"), a},
        {QStringLiteral("ed_PCVymera"), K::Edit, S("Výměra části:"), a},
        {QStringLiteral("l_CisloCasti"), K::Label, S("Číslo části parcely :"), a},
        {QStringLiteral("ed_KU"), K::Combo, S("Katastr"), g},
        {QStringLiteral("l_KUNazev"), K::Label, S("....."), g},
        {QStringLiteral("ed_SkParc"), K::Combo, S("Sk.parcel"), g},
        {QStringLiteral("ed_Kategorie"), K::Combo, S("Katpar_kod"), g},
        {QStringLiteral("ed_Vlastnik"), K::Combo, S("Vlastník"), g},
        {QStringLiteral("cb_IsKUMajitel"), K::Check, S("(Celé KU)"), g},
        {QStringLiteral("l_MajName"), K::Label, S("..............."), g},
        {QStringLiteral("ed_OLH"), K::Combo, S("OLH_ID"), g},
        {QStringLiteral("ed_OLH_PR_TIT"), K::Edit, S("OLH_PR_TIT"), g},
        {QStringLiteral("ed_Cislo"), K::Edit, S("Číslo"), p},
        {QStringLiteral("ed_Podlomeni"), K::Edit, S("/"), p},
        {QStringLiteral("ed_Parcela"), K::Combo, S("Podlomení"), p},
        {QStringLiteral("cb_Stavebni"), K::Check, S("Stavební"), p},
        {QStringLiteral("ed_LV"), K::Edit, S("LV"), p},
        {QStringLiteral("ed_LVC"), K::Edit, S("LVc"), p},
        {QStringLiteral("ed_PKCis"), K::Edit, S("PK Číslo"), p},
        {QStringLiteral("ed_PKPod"), K::Edit, S("- Podlomení"), p},
        {QStringLiteral("ed_PK_Dil"), K::Edit, S("PK_Dil"), p},
        {QStringLiteral("ed_Kultura"), K::Edit, S("Kultura"), p},
        {QStringLiteral("ed_SuperID"), K::Edit, S("Super ID"), p},
        {QStringLiteral("cb_PUPFL"), K::Check, S("PUPFL"), p},
        {QStringLiteral("cb_PUPFLc"), K::Check, S("PUPFLc"), p},
        {QStringLiteral("cb_PARZAR"), K::Check, S("PARZAR"), p},
        {QStringLiteral("cb_GP"), K::Check, S("Grafický příděl"), p},
        {QStringLiteral("cb_NEP"), K::Check, S("NEP"), p},
        {QStringLiteral("l_Kind"), K::Label, S("PAR_SKU_KN:"), p},
        {QStringLiteral("ed_Poznamka"), K::Edit, S("Poznámka:"), p},
        {QStringLiteral("ed_KATUZE_KOD_PUV"), K::Edit, S("KATUZE_KOD_PUV"), p},
        {QStringLiteral("ed_ATR_PUV"), K::Edit, S("ATR_PUV:"), p},
        {QStringLiteral("cb_AreaOnly"), K::Check, S("Změny jen pro aktuální geometrickou plochu"),
            QStringLiteral("areaonly")},
        {QStringLiteral("SG"), K::Grid, QString(), QStringLiteral("dynamic")},
        {QStringLiteral("BitBtn1"), K::Button, S("Z&rušit plochu"), QStringLiteral("buttons"), 3},
    };
}

std::unique_ptr<TToolForm> TKatastrPDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    // m_fields stays empty when the form is no dialog window; Fields() then provides kept values
    // instead.
    MakeFieldsOverForm(form.get(), m_fields, FieldSpecs());
    return form;
}

// Access point for the controls in all other methods. Form() comes first, so that controls made
// over a window are already in m_fields before FieldsOrKept falls back to plain values.
TDialogFields& TKatastrPDialog::Fields()
{
    Form();
    FieldsOrKept(m_fields, FieldSpecs());
    // Connected once; a handler that is already set is left alone. The lambda holds `this`, which
    // works because the dialog owns the fields.
    if (!m_fields->OnChange) m_fields->OnChange = [this](const QString& name) { FieldChanged(name); };
    return *m_fields;
}

// Looked up afresh on each call and not cached, so the answer follows the data that is loaded; it
// is nullptr without a parcel model.
Tgis_ParcelModel* TKatastrPDialog::PModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(FirstInData(&Tgis_ParcelModel::StaticClass()));
}
Tgis_Majitele* TKatastrPDialog::Majitele() const
{
    return dynamic_cast<Tgis_Majitele*>(FirstInData(&Tgis_Majitele::StaticClass()));
}
TGis_OLHs* TKatastrPDialog::OLHs() const
{
    return dynamic_cast<TGis_OLHs*>(FirstInData(&TGis_OLHs::StaticClass()));
}

// Derives the code shown in l_Kind. The first match decides: cb_NEP, then cb_GP, then a positive
// ed_PKCis, then the plain number. Within a pair the lower code is for a negative ed_Cislo. For
// example -12 with ed_PKCis 5 gives 4, 12 with cb_GP gives 7, and an empty number counts as 0 and
// gives 2.
int TKatastrPDialog::KindCode()
{
    TDialogFields& f = Fields();
    const qint32 number = FieldNumber(f.Text(QStringLiteral("ed_Cislo")));
    if (f.Checked(QStringLiteral("cb_NEP"))) return 3;
    if (f.Checked(QStringLiteral("cb_GP"))) return number < 0 ? 6 : 7;
    if (FieldNumber(f.Text(QStringLiteral("ed_PKCis"))) > 0) return number < 0 ? 4 : 5;
    return number < 0 ? 1 : 2;
}

// Sets the colour and name beside the owner number for three cases: nothing entered, a known
// owner, and a number without a record. It only reads the owners; a record for a new number is
// asked for in ConfirmPart.
void TKatastrPDialog::ShowOwner()
{
    TDialogFields& f = Fields();
    const QString text = f.Text(QStringLiteral("ed_Vlastnik")).trimmed();
    Tgis_Majitele* owners = Majitele();
    if (text.isEmpty() || text == QLatin1String("0")) {
        f.SetColor(QStringLiteral("ed_Vlastnik"), kRed);
        f.SetText(QStringLiteral("l_MajName"), kNoName);
    } else if (Tgis_Majitel* m = owners ? owners->GetMajitelCislo(text) : nullptr) {
        f.SetColor(QStringLiteral("ed_Vlastnik"), kNormal);
        f.SetText(QStringLiteral("l_MajName"), NameAndAddress(m));
    } else {
        f.SetColor(QStringLiteral("ed_Vlastnik"), kLime);
        f.SetText(QStringLiteral("l_MajName"), kNoName);
    }
}

void TKatastrPDialog::ShowManager()
{
    TDialogFields& f = Fields();
    const QString text = f.Text(QStringLiteral("ed_OLH")).trimmed();
    TGis_OLHs* olhs = OLHs();
    if (text.isEmpty() || text == QLatin1String("0")) {
        f.SetColor(QStringLiteral("ed_OLH"), kRed);
        f.SetText(QStringLiteral("ed_OLH_PR_TIT"), QString());
    } else if (TGis_OLH* o = olhs ? olhs->GetOLH_ID(text) : nullptr) {
        f.SetColor(QStringLiteral("ed_OLH"), kNormal);
        f.SetText(QStringLiteral("ed_OLH_PR_TIT"), o->OLH_PR_TIT);
    } else {
        // The title field is left as it is for an unknown ID, so a title typed for a new manager
        // survives until ConfirmPart stores it.
        f.SetColor(QStringLiteral("ed_OLH"), kLime);
    }
}

// Refills the group and parcel lists for the area number in ed_KU. With touchModel the user has
// picked the area, and the model may create it. Without it the window is just being filled. The
// group filter reads ed_Vlastnik, so that field must be filled before this call.
void TKatastrPDialog::AreaChosen(bool touchModel)
{
    TDialogFields& f = Fields();
    Tgis_ParcelModel* model = PModel();
    f.SetItems(QStringLiteral("ed_SkParc"), {});
    f.SetItems(QStringLiteral("ed_Parcela"), {});
    if (!model) return;
    const qint32 ku = FieldNumber(f.Text(QStringLiteral("ed_KU")));
    Tgis_Katastr* k = nullptr;
    if (touchModel) {
        k = model->AutoCreate ? model->CreateKatastrCislo(ku) : model->GetKatastrCislo(ku);
    } else {
        // A plain walk through the model, so filling the window neither creates an area nor moves
        // the model's current one.
        for (int i = 0; i < model->Count() && !k; ++i)
            if (auto* c = dynamic_cast<Tgis_Katastr*>(model->Get(i)); c && c->Cislo == ku) k = c;
    }
    QStringList groups, parcels;
    const qint32 owner = FieldNumber(f.Text(QStringLiteral("ed_Vlastnik")));
    if (k) {
        Tgis_SkupinyParcel* gs = k->SkupinyParcel();
        for (int i = 0; gs && i < gs->Count(); ++i)
            if (auto* g = dynamic_cast<Tgis_SkupinaParcel*>(gs->Get(i))) {
                // Owners are compared as numbers, and an empty text counts as 0, so an empty
                // ed_Vlastnik matches the groups that have no owner number.
                if (OnlyPSKManipulate
                    && FieldNumber(g->GetPropertyStringByName(QStringLiteral("Vlastnik"))) != owner)
                    continue;
                groups << g->GetName();
            }
        Tgis_KParcely* ps = k->Parcely();
        // Parcels are listed only when the dialog edits parcel parts; for groups the whole parcel
        // panel is hidden.
        for (int i = 0; PAR && ps && i < ps->Count(); ++i)
            if (auto* parcel = dynamic_cast<Tgis_Parcela*>(ps->Get(i))) parcels << parcel->GetName();
    }
    f.SetItems(QStringLiteral("ed_SkParc"), groups);
    f.SetItems(QStringLiteral("ed_Parcela"), parcels);
    // A group number typed for the former area does not carry over to the newly chosen one. While
    // the window is being filled the text stays, as DoIt sets it itself.
    if (touchModel) f.SetText(QStringLiteral("ed_SkParc"), QString());
    f.SetText(QStringLiteral("l_KUNazev"), k && !k->Nazev.isEmpty() ? k->Nazev : kNoName);
}

// Receives the user's changes by control name and updates what depends on them. Values that the
// dialog writes itself are not meant to come back here.
void TKatastrPDialog::FieldChanged(const QString& name)
{
    TDialogFields& f = Fields();
    Tgis_ParcelModel* model = PModel();
    if (name == QLatin1String("ed_KU")) {
        AreaChosen(true);
    } else if (name == QLatin1String("ed_SkParc")) {
        Tgis_Katastr* k = model ? model->ActualKatastr() : nullptr;
        // A group found in the current area becomes the model's current group and the text is
        // cleared. ConfirmPart reads an empty ed_SkParc as "use the current group", so the choice
        // is kept.
        if (Tgis_SkupinaParcel* g = k ? k->GetSkupinaParcelCislo(FieldNumber(f.Text(name))) : nullptr) {
            model->SetActualSkupinaParcel(g);
            f.SetText(name, QString());
        }
    } else if (name == QLatin1String("ed_Parcela")) {
        Tgis_Katastr* k = model ? model->ActualKatastr() : nullptr;
        Tgis_KParcely* ps = k ? k->Parcely() : nullptr;
        // Choosing a parcel copies its number, subdivision and group number into the edit fields;
        // the first parcel whose name equals the text is taken.
        for (int i = 0; ps && i < ps->Count(); ++i)
            if (auto* parcel = dynamic_cast<Tgis_Parcela*>(ps->Get(i));
                parcel && parcel->GetName() == f.Text(name)) {
                f.SetText(QStringLiteral("ed_Cislo"), QString::number(parcel->Cislo));
                f.SetText(QStringLiteral("ed_Podlomeni"), QString::number(parcel->PARPOD));
                f.SetText(QStringLiteral("ed_SkParc"), QString::number(parcel->GetSKUPAR_CIS()));
                break;
            }
    } else if (name == QLatin1String("ed_Cislo") || name == QLatin1String("ed_PKCis")) {
        // The sign of the number carries the cb_Stavebni state: -45 ticks the box and 45 clears
        // it, while 0 or an empty text leaves it unchanged.
        const qint32 n = FieldNumber(f.Text(name));
        if (n != 0) f.SetChecked(QStringLiteral("cb_Stavebni"), n < 0);
    } else if (name == QLatin1String("cb_Stavebni")) {
        // The other direction: the box sets the sign of ed_Cislo. Taking qAbs first makes repeated
        // calls harmless, as a ticked box turns both 45 and -45 into -45.
        const qint32 n = FieldNumber(f.Text(QStringLiteral("ed_Cislo")));
        if (n != 0)
            f.SetText(QStringLiteral("ed_Cislo"), QString::number(f.Checked(name) ? -qAbs(n) : qAbs(n)));
    } else if (name == QLatin1String("ed_Vlastnik")) {
        ShowOwner();
    } else if (name == QLatin1String("ed_OLH")) {
        ShowManager();
    }
    // These are the controls KindCode depends on. This stands after the chain above because that
    // may just have changed the sign in ed_Cislo.
    if (name == QLatin1String("ed_Cislo") || name == QLatin1String("ed_PKCis")
        || name == QLatin1String("cb_Stavebni") || name == QLatin1String("cb_GP")
        || name == QLatin1String("cb_NEP"))
        f.SetText(QStringLiteral("l_Kind"), QString::number(KindCode()));
}

// Shows an existing part together with its parcel. Values such as LV, Kultura and PUPFL belong to
// the parcel and are shared by its parts, while LVC, PUPFLc, GP and NEP belong to this part. A
// part without a parcel leaves the parcel's text fields empty and its area as "?".
void TKatastrPDialog::FillFromPart(Tgis_ParcelaCast* part)
{
    TDialogFields& f = Fields();
    Tgis_Parcela* parcel = part->GetParcela();
    auto prop = [part](const char* n) { return part->GetPropertyStringByName(QString::fromLatin1(n)); };
    f.SetText(QStringLiteral("l_Plocha"), parcel ? Hectares(parcel->GetPlocha()) : QStringLiteral("?"));
    f.SetText(QStringLiteral("ed_Vymera"), parcel ? QString::number(parcel->Vymera) : QString());
    f.SetText(QStringLiteral("ed_PCVymera"), QString::number(part->Vymera));
    f.SetText(QStringLiteral("l_CisloCasti"), QString::number(part->PARCAST()));
    f.SetText(
        QStringLiteral("ed_KU"), part->GetKatastr() ? QString::number(part->GetKatastr()->Cislo) : QString());
    // A negative number is shown only if the part really has a group; otherwise the field stays
    // empty, which means no group was entered.
    const qint32 group = part->GetSKUPAR_CIS();
    f.SetText(QStringLiteral("ed_SkParc"),
        group >= 0 || part->GetSkupinaParcel() ? QString::number(group) : QString());
    f.SetText(QStringLiteral("ed_Kategorie"), QString::number(part->KATPAR_KOD));
    const qint32 parcis = parcel ? parcel->Cislo : 0;
    f.SetText(QStringLiteral("ed_Cislo"), QString::number(parcis));
    f.SetText(QStringLiteral("ed_Podlomeni"), parcel ? QString::number(parcel->PARPOD) : QString());
    f.SetText(
        QStringLiteral("ed_KATUZE_KOD_PUV"), parcel ? QString::number(parcel->KATUZE_KOD_PUV) : QString());
    f.SetText(QStringLiteral("ed_ATR_PUV"), QString::number(part->ATR_PUV));
    f.SetText(QStringLiteral("ed_LV"), parcel ? QString::number(parcel->LV) : QString());
    f.SetText(QStringLiteral("ed_LVC"), QString::number(part->LVC));
    f.SetChecked(QStringLiteral("cb_Stavebni"), parcis <= 0);
    f.SetChecked(QStringLiteral("cb_GP"), part->GP);
    f.SetChecked(QStringLiteral("cb_NEP"), part->NEP);
    f.SetChecked(QStringLiteral("cb_PUPFL"), parcel && parcel->PUPFL);
    f.SetChecked(QStringLiteral("cb_PUPFLc"), part->PUPFLc);
    f.SetChecked(QStringLiteral("cb_PARZAR"), part->ParZar);
    f.SetText(QStringLiteral("ed_Poznamka"), part->Poznamka);
    f.SetText(QStringLiteral("ed_Kultura"), parcel ? QString::number(parcel->Kultura) : QString());
    f.SetText(QStringLiteral("ed_PKCis"), QString::number(part->PKCIS));
    f.SetText(QStringLiteral("ed_PKPod"), QString::number(part->PKPOD));
    f.SetText(QStringLiteral("ed_PK_Dil"), QString::number(part->PK_Dil));
    f.SetText(QStringLiteral("ed_SuperID"), QString::number(part->SuperID));
    f.SetText(QStringLiteral("ed_Vlastnik"), prop("Vlastnik"));
    f.SetText(QStringLiteral("ed_OLH"), part->GetOLH() ? part->GetOLH()->OLH_ID : QString());
    f.SetText(QStringLiteral("ed_OLH_PR_TIT"), part->GetOLH() ? part->GetOLH()->OLH_PR_TIT : QString());
    // Ticked when the area itself has an owner, not when this part has one.
    f.SetChecked(QStringLiteral("cb_IsKUMajitel"), part->GetKatastr() && part->GetKatastr()->GetMajitel());
    f.SetText(QStringLiteral("l_KUNazev"), part->GetKatastr() ? part->GetKatastr()->Nazev : QString());
    f.SetText(QStringLiteral("l_MajName"), NameAndAddress(part->GetMajitel()));
    f.SetText(
        QStringLiteral("l_PocetCasti"), parcel ? QString::number(parcel->PartCount()) : QStringLiteral("1"));
    // Points the model at this part. DoIt reads the current area and group back afterwards to fill
    // the lists, and ConfirmPart falls back on the current group.
    if (Tgis_ParcelModel* model = PModel()) {
        model->SetActualKatastr(part->GetKatastr());
        model->SetActualSkupinaParcel(part->GetSkupinaParcel());
        model->SetActualParcela(parcel);
        model->SetActualParCast(part);
    }
    f.SetHint(QStringLiteral("ed_Vlastnik"), OwnershipText(part->GetMajitel()));
    // Must follow the number fields and check boxes above, because KindCode reads the controls and
    // not the part.
    f.SetText(QStringLiteral("l_Kind"), QString::number(KindCode()));
}

// Shows an existing group. Owner and manager appear for information only: DoIt disables these
// controls for groups and ConfirmGroup does not write them.
void TKatastrPDialog::FillFromGroup(Tgis_SkupinaParcel* g)
{
    TDialogFields& f = Fields();
    f.SetHint(QStringLiteral("ed_Vlastnik"), QString());
    // Changing a single area is a real choice only when the group has several; DoIt clears the
    // tick of a hidden box.
    f.SetVisible(QStringLiteral("cb_AreaOnly"), AreaCount(g) > 1);
    f.SetText(QStringLiteral("ed_Vymera"), QString::number(g->Vymera));
    f.SetText(QStringLiteral("ed_KU"), g->GetKatastr() ? QString::number(g->GetKatastr()->Cislo) : QString());
    f.SetText(QStringLiteral("ed_SkParc"), QString::number(g->Cislo));
    f.SetText(QStringLiteral("ed_Kategorie"), QString::number(g->KATPAR_KOD));
    f.SetText(QStringLiteral("l_Plocha"), Hectares(g->GetPlocha()));
    f.SetText(QStringLiteral("l_PocetCasti"), QString::number(AreaCount(g)));
    f.SetText(QStringLiteral("ed_Vlastnik"), g->GetPropertyStringByName(QStringLiteral("Vlastnik")));
    f.SetText(QStringLiteral("ed_OLH"), g->GetOLH() ? g->GetOLH()->OLH_ID : QString());
    f.SetText(QStringLiteral("l_KUNazev"), g->GetKatastr() ? g->GetKatastr()->Nazev : QString());
    f.SetText(QStringLiteral("l_MajName"), NameAndAddress(g->GetMajitel()));
    f.SetChecked(QStringLiteral("cb_IsKUMajitel"), g->GetKatastr() && g->GetKatastr()->GetMajitel());
    if (Tgis_ParcelModel* model = PModel()) {
        model->SetActualKatastr(g->GetKatastr());
        model->SetActualSkupinaParcel(g);
    }
}

// Runs the dialog from start to end: prepare lists and visibility, find the place of a new shape,
// load an existing element, fill the area and group lists, show the window, and store the values
// if it was confirmed. The steps build on each other, so later ones overwrite defaults set by
// earlier ones.
void TKatastrPDialog::DoIt()
{
    TDialogFields& f = Fields();
    Tgis_ParcelModel* model = PModel();
    Tgis_Majitele* owners = Majitele();
    // Sorted before the choice list is built from it. This reorders the owners in the data and not
    // just a copy.
    if (owners) owners->SortByCislo();
    const QStringList dynamic = CommaNames(DynamicProps);
    // The row names have to be in place before ReadGrid and WriteGrid, which both walk them.
    f.SetGridNames(dynamic);
    f.SetVisible(QStringLiteral("SG"), !dynamic.isEmpty());
    f.SetItems(QStringLiteral("ed_Vlastnik"), OwnerNumbers(owners));
    f.SetItems(QStringLiteral("ed_OLH"), ManagerIds(OLHs()));

    f.SetPanelVisible(QStringLiteral("parcel"), PAR);
    if (!PAR) {
        f.SetText(QStringLiteral("l_PocetCasti"), S("Počet Geom.ploch"));
        for (const char* n : {"l_CisloCasti", "l_PlochaCasti", "ed_PCVymera"})
            f.SetVisible(QString::fromLatin1(n), false);
        for (const char* n : {"ed_Vlastnik", "ed_OLH", "ed_OLH_PR_TIT", "cb_IsKUMajitel"})
            f.SetEnabled(QString::fromLatin1(n), false);
    }
    if (OnlyPSKManipulate)
        for (const char* n : {"ed_KU", "ed_Kategorie", "BitBtn1"})
            f.SetEnabled(QString::fromLatin1(n), false);

    // An empty Output means that a new object is to be made from the Input shape.
    const bool isNew = !Output();
    NewObject = isNew;
    if (TToolForm* form = Form()) form->SetCaption((isNew ? NewObjectText : OldObjectText) + Comment);

    auto* input = dynamic_cast<TAreaElement*>(Input());
    if (isNew && input && model) {
        Tgis_Katastr* k = nullptr;
        // A new shape is placed by its reference point. A group found there makes its area and
        // itself current, an area alone fills ed_KU and the name, and with neither the current
        // area is cleared so that the previous object's area is not offered.
        if (Tgis_SkupinaParcel* g = ParcelGroupAt(model, input->AbsRefX(), input->AbsRefY(), &k)) {
            model->SetActualKatastr(g->GetKatastr());
            model->SetActualSkupinaParcel(g);
        } else if (k) {
            model->SetActualKatastr(k);
            f.SetText(QStringLiteral("ed_KU"), QString::number(k->Cislo));
            f.SetText(QStringLiteral("l_KUNazev"), k->Nazev);
        } else {
            model->SetActualKatastr(nullptr);
        }
    }
    f.SetText(QStringLiteral("l_PlochaCasti"), Hectares(AreaOf(input)));
    f.SetText(
        QStringLiteral("l_PocetCasti"), PAR ? QStringLiteral("1") : f.Text(QStringLiteral("l_PocetCasti")));
    f.SetText(QStringLiteral("l_Plocha"), QStringLiteral("?"));
    f.SetChecked(QStringLiteral("cb_AreaOnly"), PAR);
    if (isNew) f.SetVisible(QStringLiteral("cb_AreaOnly"), false);

    // A part is one area by itself, so it never offers cb_AreaOnly; a group decides that by its
    // number of areas.
    if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(Output())) {
        f.SetVisible(QStringLiteral("cb_AreaOnly"), false);
        FillFromPart(part);
    } else if (auto* group = dynamic_cast<Tgis_SkupinaParcel*>(Output())) {
        FillFromGroup(group);
    }
    if (!isNew) ReadGrid(f, Output());
    // A tick left on a hidden box could not be seen or removed by the user, so it is cleared.
    if (!f.Visible(QStringLiteral("cb_AreaOnly"))) f.SetChecked(QStringLiteral("cb_AreaOnly"), false);

    // As the window shows: the area list and the lists of the cursor's area.
    if (model) {
        QStringList areas;
        for (int i = 0; i < model->Count(); ++i)
            if (auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i))) areas << k->GetName();
        f.SetItems(QStringLiteral("ed_KU"), areas);
        if (Tgis_Katastr* k = model->ActualKatastr()) {
            f.SetText(QStringLiteral("ed_KU"), QString::number(k->Cislo));
            // The group number is read before the lists are refilled and written back afterwards,
            // so refilling cannot lose it.
            const QString group = model->ActualSkupinaParcel()
                ? QString::number(model->ActualSkupinaParcel()->Cislo)
                : f.Text(QStringLiteral("ed_SkParc"));
            AreaChosen(false);
            f.SetText(QStringLiteral("ed_SkParc"), group);
        } else if (!isNew) {
            f.SetText(QStringLiteral("ed_KU"), QString());
            f.SetText(QStringLiteral("ed_SkParc"), QString());
        }
    }
    // Run last, as both colour the fields by the texts now in them and replace the name or title
    // accordingly.
    ShowOwner();
    ShowManager();

    // OnShow runs before the modal loop, with all controls filled, so values typed by a script are
    // treated like the user's own.
    f.Shown();
    TKavraDialog::DoIt();
    // Any result but 1 leaves the elements unwritten. Without a model there is nowhere to store
    // them either.
    if (Result != 1 || !model) return;
    if (PAR)
        ConfirmPart();
    else
        ConfirmGroup();
    // Comes after the confirm step because that may create the Output or replace it with another
    // element.
    WriteGrid(f, Output());
}

// Stores the controls into area, group, parcel and part, in this order since each needs the one
// before. Requires a parcel model, which DoIt has checked.
void TKatastrPDialog::ConfirmPart()
{
    TDialogFields& f = Fields();
    Tgis_ParcelModel* model = PModel();
    auto text = [&f](const char* n) { return f.Text(QString::fromLatin1(n)); };
    auto number = [&f](const char* n) { return FieldNumber(f.Text(QString::fromLatin1(n))); };

    Tgis_Katastr* k = model->CreateKatastrCislo(number("ed_KU"));
    // A typed number decides the group, and one not yet in the area is created. With an empty
    // field the model's current group stays in force, as after a choice from the list.
    if (!text("ed_SkParc").trimmed().isEmpty()) {
        const qint32 n = number("ed_SkParc");
        Tgis_SkupinaParcel* g = k->GetSkupinaParcelCislo(n);
        if (!g) g = k->CreateSkupinaParcelCislo(n);
        model->SetActualSkupinaParcel(g);
    }
    Tgis_SkupinaParcel* group = model->ActualSkupinaParcel();
    // The current group may still belong to another area, and a part must not be tied to a group
    // outside the area it is stored in.
    if (group && group->GetKatastr() != k) group = nullptr;
    // The parcel is asked for by three values together: number, subdivision and KATUZE_KOD_PUV.
    // Changing one of them can therefore move the part to another parcel.
    Tgis_Parcela* parcel = k->CreateParcelaCislo(
        number("ed_Cislo"), number("ed_Podlomeni"), number("ed_KATUZE_KOD_PUV"), nullptr);

    auto* part = dynamic_cast<Tgis_ParcelaCast*>(Output());
    if (!part) {
        part = parcel->CreateParCast();
        // A new part takes over the drawn shape; an existing part keeps the geometry it has.
        if (auto* shape = dynamic_cast<TGeometry*>(Input())) part->SetGeometry(shape);
        parcel->ResetAndUpdate();
    } else if (part->GetParcela() != parcel) {
        // The former parcel is remembered before the part moves, and deleted if nothing is left in
        // it, so no empty parcel remains in the area.
        Tgis_Parcela* old = part->GetParcela();
        part->SetParcela(parcel);
        if (old && old->Count() == 0) delete old;
        parcel->ResetAndUpdate();
        if (group) part->SetSkupinaParcel(group);
    }
    if (group) part->SetSkupinaParcel(group);
    SetOutput(part);

    parcel->Vymera = text("ed_Vymera").trimmed().toDouble();
    part->Vymera = text("ed_PCVymera").trimmed().toDouble();
    parcel->Cislo = number("ed_Cislo");
    parcel->PARPOD = number("ed_Podlomeni");
    parcel->KATUZE_KOD_PUV = number("ed_KATUZE_KOD_PUV");
    parcel->LV = number("ed_LV");
    parcel->Kultura = number("ed_Kultura");
    parcel->PUPFL = f.Checked(QStringLiteral("cb_PUPFL"));
    part->ATR_PUV = number("ed_ATR_PUV");
    part->PKCIS = number("ed_PKCis");
    part->PKPOD = number("ed_PKPod");
    part->PK_Dil = number("ed_PK_Dil");
    part->GP = f.Checked(QStringLiteral("cb_GP"));
    part->NEP = f.Checked(QStringLiteral("cb_NEP"));
    part->Poznamka = text("ed_Poznamka");
    part->KATPAR_KOD = number("ed_Kategorie");
    part->LVC = number("ed_LVC");
    part->PUPFLc = f.Checked(QStringLiteral("cb_PUPFLc"));
    part->ParZar = f.Checked(QStringLiteral("cb_PARZAR"));
    part->SuperID = number("ed_SuperID");
    part->Znacka = 1;
    part->Barva = Color;

    // Stays null for an empty text or "0", and that null is then stored below as "no owner".
    Tgis_Majitel* owner = nullptr;
    const QString ownerText = text("ed_Vlastnik").trimmed();
    if (Tgis_Majitele* owners = Majitele(); owners && !ownerText.isEmpty() && ownerText != QLatin1String("0"))
        owner = owners->CreateMajitelCislo(ownerText);
    const QString olhText = text("ed_OLH").trimmed();
    if (TGis_OLHs* olhs = OLHs(); olhs && !olhText.isEmpty() && olhText != QLatin1String("0")) {
        TGis_OLH* olh = olhs->CreateOLH_ID(olhText);
        // The title goes into the manager's record, so it changes for everything that refers to
        // this manager. With an empty or "0" ID the part keeps its present manager.
        olh->OLH_PR_TIT = text("ed_OLH_PR_TIT");
        part->SetOLH(olh);
    }
    // The box decides where the owner is stored. Ticked, the area gets it and the part's own entry
    // is untouched; unticked, the area's owner is removed and the part gets it.
    if (f.Checked(QStringLiteral("cb_IsKUMajitel"))) {
        k->SetMajitel(owner);
    } else {
        k->SetMajitel(nullptr);
        part->SetMajitel(owner);
    }
}

// Stores the controls into a group and decides which group that is. `result` starts as the edited
// group and is replaced when the shape goes to another one; the values at the end are written to
// `result`.
void TKatastrPDialog::ConfirmGroup()
{
    TDialogFields& f = Fields();
    Tgis_ParcelModel* model = PModel();
    auto* input = dynamic_cast<TGeometry*>(Input());
    auto* g = dynamic_cast<Tgis_SkupinaParcel*>(Output());
    const QString kuText = f.Text(QStringLiteral("ed_KU")).trimmed();
    const QString skpText = f.Text(QStringLiteral("ed_SkParc")).trimmed();
    const qint32 n = FieldNumber(skpText);
    Tgis_SkupinaParcel* result = g;

    if (OnlyPSKManipulate) {
        Tgis_Katastr* k = model->ActualKatastr();
        // Looks the group up without creating it. Unless another group with this number exists in
        // the current area, nothing is moved.
        Tgis_SkupinaParcel* found = k ? k->GetSkupinaParcelCislo(n) : nullptr;
        if (found && g && found != g) {
            MoveShape(g, found);
            // Emptied from the end, so removing an entry does not shift the ones still to come.
            // The entry is removed whatever its type, which guarantees that the loop ends.
            if (Tgis_Parcely* ps = g->Parcely())
                while (ps->Count() > 0) {
                    auto* parcel = dynamic_cast<Tgis_Parcela*>(ps->Get(ps->Count() - 1));
                    ps->RemoveElementIndex(ps->Count() - 1);
                    if (parcel) parcel->SetSkupinaParcel(found);
                }
            if (Tgis_ParCasti* cs = g->ParCasti())
                while (cs->Count() > 0) {
                    auto* part = dynamic_cast<Tgis_ParcelaCast*>(cs->Get(cs->Count() - 1));
                    cs->RemoveElementIndex(cs->Count() - 1);
                    if (part) part->SetSkupinaParcel(found);
                }
            // All members now refer to the other group, so the emptied one gives up its lists.
            g->SetParcely(nullptr);
            g->SetParCasti(nullptr);
            result = found;
        }
    } else if (kuText.isEmpty() || skpText.isEmpty()) {
        // Without an area or group number a new group is made outside any area and holds just the
        // drawn shape; an existing group stays where it is.
        if (!g) {
            result = new Tgis_SkupinaParcel();
            if (input) result->SetGeometry(input);
        }
    } else {
        Tgis_Katastr* k = model->CreateKatastrCislo(FieldNumber(kuText));
        if (!g) {
            // A new shape given the number of an existing group is added to that group as a
            // further area.
            result = k->GetSkupinaParcelCislo(n);
            if (!result) result = k->CreateSkupinaParcelCislo(n);
            if (input) result->AddGeometry(input);
        } else if (ChangeAreaOnly()) {
            Tgis_SkupinaParcel* other = k->GetSkupinaParcelCislo(n);
            if (!other) other = k->CreateSkupinaParcelCislo(n);
            // Moves just the drawn area. If the number still names the same group there is nothing
            // to move, and taking the area out would lose it.
            if (other != g && input) {
                other->AddGeometry(input);
                TakeArea(g, input);
                result = other;
            }
        } else {
            Tgis_SkupinaParcel* other = k->GetSkupinaParcelCislo(n);
            // If the number belongs to another group, the whole shape is merged into it. If it is
            // free but the area has changed, the group itself moves there.
            if (other && other != g) {
                MoveShape(g, other);
                result = other;
            } else if (!other && g->GetKatastr() != k) {
                // Taken out of the old area's list before it is added to the new one, so that it
                // is not listed in both.
                if (Tgis_Katastr* old = g->GetKatastr())
                    if (Tgis_SkupinyParcel* gs = old->SkupinyParcel()) gs->RemoveElement(g);
                k->AddSkupinaParcel(g);
            }
        }
    }
    // Reached with null in the regrouping mode when there was no group to edit.
    if (!result) return;
    SetOutput(result);
    result->Vymera = f.Text(QStringLiteral("ed_Vymera")).trimmed().toDouble();
    result->KATPAR_KOD = FieldNumber(f.Text(QStringLiteral("ed_Kategorie")));
    result->Znacka = 1;
    result->Barva = Color;
}

// ---------------------------------------------------------------- TKUPDialog

KAVRA_IMPLEMENT(TKUPDialog, "E_Katastr")

void TKUPDialog::DescribeClass(TClassBuilder<TKUPDialog>& b)
{
    using E = TKUPDialog;
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "NewObjectText", [](E* e) { return e->NewObjectText; },
        [](E* e, const QString& v) { e->NewObjectText = v; });
    b.prop(
        "OldObjectText", [](E* e) { return e->OldObjectText; },
        [](E* e, const QString& v) { e->OldObjectText = v; });
    b.prop(
        "Color", [](E* e) { return e->Color; }, [](E* e, qint32 v) { e->Color = v; });
    b.prop(
         "Frame", [](E* e) { return ElementFromHandle(e->m_frame); },
         [](E* e, TElement* v) { e->m_frame = ElementHandle(v); })
        .never();
}

TKUPDialog::TKUPDialog() = default;
TKUPDialog::~TKUPDialog() = default;

// The c_ boxes only select an existing area; the values that get stored are read from the ed_
// fields, which ShowArea fills after a choice.
std::vector<TFieldSpec> TKUPDialog::FieldSpecs()
{
    using K = TFieldKind;
    const QString a = QStringLiteral("areas"), k = QStringLiteral("area");
    return {
        {QStringLiteral("l_Plocha"), K::Label, S("Plocha:"), a},
        {QStringLiteral("l_Pocet"), K::Label, S("Počet geom.ploch :"), a},
        {QStringLiteral("l_Celkem"), K::Label, S("celkem:"), a},
        {QStringLiteral("c_KU"), K::Combo, S("Katastr"), k},
        {QStringLiteral("ed_KU"), K::Edit, S("Číslo KU"), k},
        {QStringLiteral("c_Nazev"), K::Combo, S("Název"), k},
        {QStringLiteral("ed_Nazev"), K::Edit, S("Název KU"), k},
        {QStringLiteral("ed_Cislo_"), K::Edit, S("Jiný kód katastru"), k},
        {QStringLiteral("ed_ORP"), K::Edit, S("ORP.................Název"), k},
        {QStringLiteral("ed_ORP_Nazev"), K::Edit, QString(), k},
        {QStringLiteral("ed_Kraj"), K::Edit, S("Kraj...................Název"), k},
        {QStringLiteral("ed_Kraj_Nazev"), K::Edit, QString(), k},
        {QStringLiteral("ed_Vlastnik"), K::Combo, S("Vlastník"), k},
        {QStringLiteral("l_MajName"), K::Label, S("..............."), k},
        {QStringLiteral("cb_IsKUMajitel"), K::Check, S("(Celé KU)"), k},
        {QStringLiteral("cb_AreaOnly"), K::Check, S("Změny jen pro aktuální geometrickou plochu"),
            QStringLiteral("areaonly")},
        {QStringLiteral("BitBtn1"), K::Button, S("Z&rušit plochu"), QStringLiteral("buttons"), 3},
    };
}

std::unique_ptr<TToolForm> TKUPDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    MakeFieldsOverForm(form.get(), m_fields, FieldSpecs());
    return form;
}

// Works like the Fields method of the parcel dialog: window controls if there are any, otherwise
// kept values.
TDialogFields& TKUPDialog::Fields()
{
    Form();
    FieldsOrKept(m_fields, FieldSpecs());
    if (!m_fields->OnChange) m_fields->OnChange = [this](const QString& name) { FieldChanged(name); };
    return *m_fields;
}

Tgis_ParcelModel* TKUPDialog::PModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(FirstInData(&Tgis_ParcelModel::StaticClass()));
}
Tgis_Majitele* TKUPDialog::Majitele() const
{
    return dynamic_cast<Tgis_Majitele*>(FirstInData(&Tgis_Majitele::StaticClass()));
}

// Copies an area into the edit fields, for an existing Output as well as for a choice from a list.
// Null leaves the fields as they are.
void TKUPDialog::ShowArea(Tgis_Katastr* k)
{
    TDialogFields& f = Fields();
    if (!k) return;
    f.SetText(QStringLiteral("ed_KU"), QString::number(k->Cislo));
    f.SetText(QStringLiteral("ed_Cislo_"), QString::number(k->Cislo_));
    f.SetText(QStringLiteral("ed_Nazev"), k->Nazev);
    f.SetText(QStringLiteral("ed_ORP"), QString::number(k->ORP));
    f.SetText(QStringLiteral("ed_ORP_Nazev"), k->ORP_Nazev);
    f.SetText(QStringLiteral("ed_Kraj"), k->Kraj);
    f.SetText(QStringLiteral("ed_Kraj_Nazev"), k->Kraj_Nazev);
    // "0" stands for no owner and is read that way again when the dialog is confirmed.
    f.SetText(QStringLiteral("ed_Vlastnik"), k->GetMajitel() ? k->GetMajitel()->Cislo : QStringLiteral("0"));
    f.SetText(QStringLiteral("l_MajName"),
        k->GetMajitel() ? NameAndAddress(k->GetMajitel()) : QStringLiteral("....."));
}

void TKUPDialog::FieldChanged(const QString& name)
{
    // Guard against re-entry: filling the fields below may report changes, which must not start
    // another selection.
    if (m_kuSetting) return;
    if (name != QLatin1String("c_KU") && name != QLatin1String("c_Nazev")) return;
    Tgis_ParcelModel* model = PModel();
    if (!model) return;
    const QString chosen = Fields().Text(name);
    m_kuSetting = true;
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        // The key has to be formed exactly as DoIt forms the list entries, including "?" for an
        // area without a name. Of several equal names the first in the model is taken.
        const QString key = name == QLatin1String("c_KU")
            ? k->GetName()
            : (k->Nazev.isEmpty() ? QStringLiteral("?") : k->Nazev);
        if (key != chosen) continue;
        if (model->ActualKatastr() != k) model->SetActualKatastr(k);
        ShowArea(k);
        break;
    }
    m_kuSetting = false;
}

// Fills the choice lists and the edit fields, shows the window, then decides which area receives
// the shape and the values. The same cases occur as for groups: new shape, one area moved, or the
// whole area merged.
void TKUPDialog::DoIt()
{
    TDialogFields& f = Fields();
    Tgis_ParcelModel* model = PModel();
    Tgis_Majitele* owners = Majitele();
    QStringList numbers, names;
    for (int i = 0; model && i < model->Count(); ++i)
        if (auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i))) {
            numbers << k->GetName();
            names << (k->Nazev.isEmpty() ? QStringLiteral("?") : k->Nazev);
        }
    // Compared as numbers, so "9" comes before "10"; as texts it would be the other way round.
    // Entries that are no number count as 0 and come first.
    std::sort(numbers.begin(), numbers.end(),
        [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    // Sorted on its own, so equal rows of the two lists do not belong together; FieldChanged
    // therefore searches by text and not by position.
    names.sort();
    f.SetItems(QStringLiteral("c_KU"), numbers);
    f.SetItems(QStringLiteral("c_Nazev"), names);
    if (owners) owners->SortByCislo();
    f.SetItems(QStringLiteral("ed_Vlastnik"), OwnerNumbers(owners));
    f.SetChecked(QStringLiteral("cb_IsKUMajitel"), true);
    const bool isNew = !Output();
    NewObject = isNew;
    if (TToolForm* form = Form()) form->SetCaption((isNew ? NewObjectText : OldObjectText) + Comment);

    auto* input = dynamic_cast<TAreaElement*>(Input());
    f.SetText(QStringLiteral("l_Plocha"), Hectares(AreaOf(input)));
    f.SetText(QStringLiteral("l_Celkem"), Hectares(AreaOf(input)));
    f.SetText(QStringLiteral("l_Pocet"), QStringLiteral("1"));
    f.SetVisible(QStringLiteral("cb_AreaOnly"), false);
    auto* existing = dynamic_cast<Tgis_Katastr*>(Output());
    if (existing) {
        const int count = AreaCount(existing);
        // With several areas l_Plocha keeps the size of the drawn one, while l_Celkem changes from
        // that size to the sum of all: 10000 m² and 5000 m² give "1.5".
        if (count > 1) {
            f.SetVisible(QStringLiteral("cb_AreaOnly"), true);
            f.SetText(QStringLiteral("l_Pocet"), QString::number(count));
            double sum = 0;
            for (TAreaElement* a : SingleAreasOf(existing->GetGeometry())) sum += a->Area();
            f.SetText(QStringLiteral("l_Celkem"), Hectares(sum));
        }
        if (model) model->SetActualKatastr(existing);
        ShowArea(existing);
    }
    // Unlike the parcel dialog, this one ticks the box whenever it is offered, so a change applies
    // to the drawn area unless the user clears it.
    f.SetChecked(QStringLiteral("cb_AreaOnly"), f.Visible(QStringLiteral("cb_AreaOnly")));

    f.Shown();
    TKavraDialog::DoIt();
    if (Result != 1 || !model) return;

    const qint32 number = FieldNumber(f.Text(QStringLiteral("ed_KU")));
    Tgis_Katastr* a = nullptr;
    if (!existing) {
        a = model->CreateKatastrCislo(number);
        if (input) a->AddGeometry(input);
    } else if (ChangeAreaOnly()) {
        a = model->CreateKatastrCislo(number);
        // If the number leads back to the same area, the shape stays where it is and only the
        // values are written.
        if (a != existing && input) {
            a->AddGeometry(input);
            TakeArea(existing, input);
            if (!existing->NoGeometry()) existing->GetGeometry()->ResetAndUpdate();
        }
    } else {
        // Searches for a different area that already has the number. If there is one, the whole
        // shape is merged into it; if not, the edited area is kept and renumbered by the
        // assignment to Cislo below.
        Tgis_Katastr* other = nullptr;
        for (int i = 0; i < model->Count() && !other; ++i)
            if (auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
                k && k != existing && k->Cislo == number)
                other = k;
        if (other) {
            MoveShape(existing, other);
            a = other;
        } else {
            a = existing;
        }
    }
    // From here on the values go to the receiving area, so after a merge they replace the ones it
    // had.
    SetOutput(a);
    a->Cislo = number;
    a->Cislo_ = FieldNumber(f.Text(QStringLiteral("ed_Cislo_")));
    a->Nazev = f.Text(QStringLiteral("ed_Nazev"));
    a->ORP = FieldNumber(f.Text(QStringLiteral("ed_ORP")));
    a->ORP_Nazev = f.Text(QStringLiteral("ed_ORP_Nazev"));
    a->Kraj = f.Text(QStringLiteral("ed_Kraj"));
    a->Kraj_Nazev = f.Text(QStringLiteral("ed_Kraj_Nazev"));
    const QString ownerText = f.Text(QStringLiteral("ed_Vlastnik")).trimmed();
    // An empty text or "0" leaves the area's owner as it is.
    if (owners && !ownerText.isEmpty() && ownerText != QLatin1String("0"))
        a->SetMajitel(owners->CreateMajitelCislo(ownerText));
    a->Barva = Color;
    a->Znacka = 1;
}
