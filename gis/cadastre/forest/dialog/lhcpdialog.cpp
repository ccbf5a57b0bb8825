/*
 * Lets the user give an area its place among the forest units, and edits the colour, hatch,
 * categories and surveyor that go with it. DoIt fills the fields from the input area, the parcel
 * group under its label point and the unit in Output, runs the dialog and, on Result 1, has
 * Confirm find or create the unit and hand it the shape. Meanwhile FieldChanged and EnterPressed
 * answer the user's edits. The model's cursors are shared state: FillLevel moves them with the
 * designation fields and Confirm works below them, so levels are handled from the top down. DET
 * chooses between stand groups and stands.
 */
#include "gis/cadastre/forest/dialog/lhcpdialog.h"

#include "core/model/registry.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/cadastre/parcels/parceldialogs.h"
#include "gis/engine/palette.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

#include <functional>

namespace {

// Decodes as UTF-8 because the labels are Czech; read as Latin-1, a letter such as ě would turn
// into two wrong characters.
QString S(const char* text) { return QString::fromUtf8(text); }

// Fallback of UserChange when UserScript names no existing file, and the script posted when l_User
// reports a change.
const QString kSetupScript = QStringLiteral("VAV\\Etc\\DET\\Dialog\\Setup_user_script.oil");
// Posted by DoIt before the dialog runs, when User is set.
const QString kGetScript = QStringLiteral("VAV\\Etc\\DET\\Dialog\\Get_user_script.oil");
// Section PK of this file holds one key per cursor profile; its value is a comma list of field
// names in the order the focus visits them.
const QString kProfiles = QStringLiteral("START\\PKDET.ini");
// Red sits in the lowest byte and blue in the highest, the reverse of Qt's QRgb, so these values
// must not be mixed with QRgb ones.
constexpr qint32 kRed = 0x0000FF;
constexpr qint32 kBlue = 0xFF0000;
// Not a colour value: passed to SetColor to take back the red mark once the category codes are
// known again.
constexpr qint32 kNormal = -1;

// The designation edits from the unit down, with the model's cursor
// property of each.
const char* const kLevels[] = {"ed_LHC", "ed_LS", "ed_Oddeleni", "ed_Dilec", "ed_Porost", "ed_Skupina"};
// Index for index the partner of kLevels and of the cases in CursorOf; the three must change
// together. The first three levels are numbers and the rest are names, which FillLevel and Confirm
// rely on.
const char* const kCursors[]
    = {"LHC_Cislo", "LS_Cislo", "Oddeleni_Cislo", "Dilec_Name", "Porost_Name", "Skupina_Name"};

// Gives the element's own areas, not copies, in a list that stays valid as a list while the
// geometry is rebuilt; MoveShape needs that. A null geometry fails both casts and gives an empty
// list.
std::vector<TAreaElement*> SingleAreas(TGeometry* g)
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

// Detaches one area from a unit, whether it is the unit's whole shape or one part of a multi-area.
// An area that is neither leaves the unit alone.
void TakeArea(TGeometryElement* e, TGeometry* area)
{
    if (!e || !area || e->NoGeometry()) return;
    TGeometry* g = e->GetGeometry();
    // Compared by identity: the area is the entire shape, so there is no multi-area to tidy up
    // afterwards.
    if (g == area) {
        e->RemoveElement(area);
    } else if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        multi->RemoveElement(area);
        // With the last part gone the unit ends without a shape instead of with an empty
        // multi-area; otherwise the bounding rectangle must be worked out again from the parts
        // that remain.
        if (multi->Count() == 0)
            e->SetGeometry(nullptr);
        else
            multi->RecalculateRect();
    }
}

// Adds each area of one unit to another, then clears the first unit's shape. The target must not
// be null; the emptied unit itself stays where it is in the tree.
void MoveShape(TGeometryElement* from, TGeometryElement* to)
{
    if (!from || from->NoGeometry()) return;
    for (TAreaElement* a : SingleAreas(from->GetGeometry())) to->AddGeometry(a);
    from->SetGeometry(nullptr);
}

// Writes four decimals at most and drops what carries nothing: 1234.5 becomes "1234.5000" and then
// "1234.5".
QString AreaText(double v)
{
    QString s = QString::number(v, 'f', 4);
    // The test for the point ends the loop once the point itself is cut off, so "100.0000" stops
    // at "100" and does not shrink to "1"; "0.0000" stops at "0".
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}

// The names of a unit's items.
QStringList ItemNames(Tgis_ForestUnit* unit)
{
    QStringList out;
    // A null unit, as an unset cursor gives, casts to null as well, so the answer is an empty list
    // and callers need no check.
    auto* items = dynamic_cast<Tgis_ItemsForestUnit*>(unit);
    for (int i = 0; items && items->Items() && i < items->Items()->Count(); ++i)
        if (Tgis_ForestUnit* item = items->ItemAt(i)) out << item->GetName();
    return out;
}

// The level counts as in kLevels, 0 for the unit down to 4 for the stand; any other value gives
// the stand group. The result may be null when that cursor is not set.
Tgis_ForestUnit* CursorOf(Tgis_ForestModel* model, int level)
{
    switch (level) {
    case 0:
        return model->ActualLHC();
    case 1:
        return model->ActualLS();
    case 2:
        return model->ActualOddeleni();
    case 3:
        return model->ActualDilec();
    case 4:
        return model->ActualPorost();
    default:
        return model->ActualSkupina();
    }
}

// Text form of a list for the property getters: 3, 7 and 9 read as "3,7,9", an empty list as an
// empty string.
QString ListText(TIntegerListElement* list)
{
    QStringList out;
    for (int i = 0; i < list->Count(); ++i) out << QString::number(list->GetInteger(i));
    return out.join(QLatin1Char(','));
}

// A file named from the root directory as scripts name it (either
// separator, any letter case).
QString RootFile(const QString& name) { return dx::paths::resolve(ExpandRootPath(name)); }

// Accepts blanks around a number, so " 12 " passes; "12a", an empty text and a number beyond 32
// bits do not.
bool IsInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

KAVRA_IMPLEMENT(TLHCPDialog, "E_LHCGIS")

void TLHCPDialog::DescribeClass(TClassBuilder<TLHCPDialog>& b)
{
    using E = TLHCPDialog;
// Publishes a text member under its own name, so renaming the member also renames the property
// that scripts and stored data use.
#define DX_TEXT(Name)                                                                                        \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, const QString& v) { e->Name = v; });
    b.prop(
        "DET", [](E* e) { return e->DET; }, [](E* e, bool v) { e->DET = v; });
    DX_TEXT(Comment)
    DX_TEXT(NewObjectText)
    DX_TEXT(OldObjectText)
    b.prop(
         "Frame", [](E* e) { return ElementFromHandle(e->m_frame); },
         [](E* e, TElement* v) { e->m_frame = ElementHandle(v); })
        .never();
    b.prop(
        "MezBezlesi", [](E* e) { return e->MezBezlesi; }, [](E* e, qint32 v) { e->MezBezlesi = v; });
    b.prop(
        "ColorList", [](E* e) { return ListText(e->Colors()); },
        [](E* e, const QString& v) {
            // Emptied first, so that assigning a list replaces the old entries; the two Qero lists
            // below do the same.
            e->Colors()->FreeAll();
            e->Colors()->SetValuesString(v);
        });
    b.prop(
        "Qero_ColorList", [](E* e) { return ListText(e->Qero_Colors()); },
        [](E* e, const QString& v) {
            e->Qero_Colors()->FreeAll();
            e->Qero_Colors()->SetValuesString(v);
        });
    b.prop(
        "Qero_SrafaList", [](E* e) { return ListText(e->Qero_Srafy()); },
        [](E* e, const QString& v) {
            e->Qero_Srafy()->FreeAll();
            e->Qero_Srafy()->SetValuesString(v);
        });
    DX_TEXT(Qero_PorostList)
    b.readOnly("Color", [](E* e) { return e->Color(); }).never();
    b.prop(
        "ZAKColor", [](E* e) { return e->ZAKColor; }, [](E* e, qint32 v) { e->ZAKColor = v; });
    // A command in the form of a property: writing True runs the method, writing False does
    // nothing. QeroChange and UserChange below work alike.
    b.writeOnly("ShowColor", [](E* e, bool v) {
         if (v) e->ShowColor();
     }).never();
    DX_TEXT(DynamicProps)
    DX_TEXT(txLHC)
    DX_TEXT(txLS)
    DX_TEXT(txOddeleni)
    DX_TEXT(txDilec)
    DX_TEXT(txPorost)
    DX_TEXT(txTaxator)
    DX_TEXT(txTaxPro)
    b.prop(
        "Qero", [](E* e) { return e->Qero; },
        [](E* e, bool v) {
            // Only the flag and the label change here; the check box follows when DoIt next copies
            // the flag into cb_Qero. Writing False leaves the label as it was.
            e->Qero = v;
            if (v) e->Fields().SetText(QStringLiteral("l_User"), QStringLiteral("QERO"));
        });
    b.writeOnly("QeroChange", [](E* e, bool v) {
         if (v) e->QeroChange();
     }).never();
    b.writeOnly("UserChange", [](E* e, bool v) {
         if (v) e->UserChange();
     }).never();
    DX_TEXT(KATSList)
    b.prop(
        "CursorMovingName", [](E* e) { return e->CursorMovingName; },
        [](E* e, const QString& v) { e->SetCursorMovingName(v); });
    DX_TEXT(CursorMoving)
    b.prop(
        "User", [](E* e) { return e->User; }, [](E* e, bool v) { e->User = v; });
    DX_TEXT(UserScript)
    b.writeOnly("UserText", [](E* e, const QString& v) {
         e->Fields().SetText(QStringLiteral("l_User"), v);
     }).never();
    // The way in for a colour chosen by a script: the value is what Color() returns while cb_user
    // is ticked, and so what Confirm saves. It reads as 0 whatever was written.
    b.prop(
         "EdBarva", [](E*) { return qint32(0); }, [](E* e, qint32 v) { e->m_previewBarva = v; })
        .never();
    b.prop(
         "EdSrafa",
         [](E* e) {
             // A field that holds no number reads as hatch 1, the same default ShowColor uses.
             bool ok = false;
             const qint32 v = e->Fields().Text(QStringLiteral("ed_Srafa")).trimmed().toInt(&ok);
             return ok ? v : 1;
         },
         [](E* e, qint32 v) {
             // The field has to be written as well as the preview, since Confirm takes the hatch
             // from the field.
             e->Fields().SetText(QStringLiteral("ed_Srafa"), QString::number(v));
             e->m_previewZnacka = v;
         })
        .never();
    b.prop(
         "EdVs", [](E* e) { return FieldNumber(e->Fields().Text(QStringLiteral("ed_VS"))); },
         [](E* e, qint32 v) { e->Fields().SetText(QStringLiteral("ed_VS"), QString::number(v)); })
        .never();
    b.readOnly("Porost", [](E* e) { return e->Fields().Text(QStringLiteral("ed_Porost")); }).never();
    b.readOnly("Skupina", [](E* e) { return e->Fields().Text(QStringLiteral("ed_Skupina")); }).never();
#undef DX_TEXT
}

TLHCPDialog::TLHCPDialog() = default;
TLHCPDialog::~TLHCPDialog() = default;

// The table from which the form's fields are built: name, kind, label and panel. The names are
// keys: the code, kLevels and the cursor profiles address the fields by them, so a rename must be
// made in all of those places.
std::vector<TFieldSpec> TLHCPDialog::FieldSpecs()
{
    using K = TFieldKind;
    // The panel names matter beyond layout: DoIt shows "Panel_Skupina" only with DET and
    // "PanelDynamic" only when DynamicProps names something.
    const QString u = QStringLiteral("unit"), s = QStringLiteral("Panel_Skupina"),
                  p = QStringLiteral("parcel"), k = QStringLiteral("categories"), a = QStringLiteral("areas");
    return {
        {QStringLiteral("ed_LHC"), K::Combo, S("LHC"), u},
        {QStringLiteral("ed_LS"), K::Combo, S("LS"), u},
        {QStringLiteral("ed_Oddeleni"), K::Combo, S("Oddělení"), u},
        {QStringLiteral("ed_Dilec"), K::Combo, S("Dílec"), u},
        {QStringLiteral("ed_Porost"), K::Combo, S("Porost"), u},
        {QStringLiteral("ed_Skupina"), K::Combo, S("Skupina"), s},
        {QStringLiteral("ed_VS"), K::Spin, S("Věk. stupeň"), s},
        {QStringLiteral("ed_LVS"), K::Spin, S("LVS :"), s},
        {QStringLiteral("ed_Srafa"), K::Edit, S("Šrafa"), s},
        {QStringLiteral("p_Color"), K::Color, QString(), s},
        {QStringLiteral("Sh_Qero"), K::Label, QString(), s},
        {QStringLiteral("ed_MezBezlesi"), K::Edit, S("Mez bezlesí"), s},
        {QStringLiteral("cb_Bezlesi"), K::Check, S("Bezlesí"), s},
        {QStringLiteral("cb_Qero"), K::Check, S("Qero ..."), s},
        {QStringLiteral("cb_user"), K::Check, S("User"), s},
        {QStringLiteral("l_User"), K::Label, S("..."), s},
        {QStringLiteral("ed_HOS"), K::Edit, S("HOS"), s},
        {QStringLiteral("ed_KU"), K::Combo, S("Katastr"), p},
        {QStringLiteral("l_ku"), K::Label, S("---"), p},
        {QStringLiteral("ed_SkParc"), K::Combo, S("Sk.parcel"), p},
        {QStringLiteral("l_SKP"), K::Label, S("---"), p},
        {QStringLiteral("ed_Kategorie"), K::Combo, S("Katpar_kod"), p},
        {QStringLiteral("l_katparkod"), K::Label, S("---"), p},
        {QStringLiteral("ed_Vlastnik"), K::Combo, S("Vlastník"), p},
        {QStringLiteral("l_vlastnik"), K::Label, S("---"), p},
        {QStringLiteral("p_Achtung"), K::Alert, S("! ! ! SKP nenalezena ! ! !"), p},
        {QStringLiteral("ed_NewKAT"), K::Combo, S("Nová:"), k},
        {QStringLiteral("ed_KAT"), K::Combo, S("Kategorie"), k},
        {QStringLiteral("ed_KATS"), K::Edit, S("KATS"), k},
        {QStringLiteral("ed_ZVL_STATUT"), K::Edit, S("ZVL_STATUT:"), k},
        {QStringLiteral("ed_KAT_Poznamka"), K::Edit, S("kat pozn:"), k},
        {QStringLiteral("combo_Taxator"), K::Combo, S("Taxátor:"), k},
        {QStringLiteral("Combo_TaxPro"), K::Combo, QString(), k},
        {QStringLiteral("l_Area"), K::Label, S("Plocha:"), a},
        {QStringLiteral("l_AreaCount"), K::Label, S("Počet geometrických ploch:"), a},
        {QStringLiteral("l_Kval"), K::Label, S("Kval:"), a},
        {QStringLiteral("l_Svym"), K::Label, S("---"), a},
        {QStringLiteral("ed_Vymera"), K::Edit, S("Výměra:"), a},
        {QStringLiteral("combo_PK"), K::Combo, QString(), QStringLiteral("cursor")},
        {QStringLiteral("combo_PKD"), K::Combo, QString(), QStringLiteral("cursor")},
        {QStringLiteral("SG"), K::Grid, QString(), QStringLiteral("PanelDynamic")},
        {QStringLiteral("cb_AreaOnly"), K::Check, S("Změny jen pro aktuální geometrickou plochu"),
            QStringLiteral("areaonly")},
        {QStringLiteral("BitBtn1"), K::Button, S("Z&rušit plochu"), QStringLiteral("buttons"), 3},
    };
}

// Builds the inherited form first and lays the fields over it, setting m_fields on the way. The
// handlers are not attached here but on the first call of Fields().
std::unique_ptr<TToolForm> TLHCPDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    MakeFieldsOverForm(form.get(), m_fields, FieldSpecs());
    return form;
}

// The one way to the fields: makes sure they exist and, once for each set of fields, attaches the
// handlers and fills the fixed lists. Use it instead of m_fields, which may not be set yet.
TDialogFields& TLHCPDialog::Fields()
{
    // Called for its effect only. Form() may give null, as DoIt allows for, so FieldsOrKept must
    // leave m_fields set in either case: the next statement dereferences it.
    Form();
    FieldsOrKept(m_fields, FieldSpecs());
    // A missing OnChange marks a set of fields that has not been prepared yet.
    if (!m_fields->OnChange) {
        // Attached before the lists are filled: if filling one reports a change, FieldChanged
        // calls Fields() again, and the handler already in place keeps this block from running
        // twice.
        m_fields->OnChange = [this](const QString& name) { FieldChanged(name); };
        m_fields->OnEnter = [this](const QString& name) { EnterPressed(name); };
        m_fields->SetItems(QStringLiteral("Combo_TaxPro"),
            {QStringLiteral("ODD"), QStringLiteral("DIL"), QStringLiteral("POR")});
        m_fields->SetVisible(QStringLiteral("cb_Bezlesi"), false);
        m_fields->SetVisible(QStringLiteral("combo_PKD"), false);
        // "Default" is offered even without the ini file; the keys of its PK section follow.
        QStringList profiles {QStringLiteral("Default")};
        const QString ini = RootFile(kProfiles);
        if (QFileInfo::exists(ini)) {
            QStringList keys;
            dx::ini::TIniFile(ini).ReadSection(QStringLiteral("PK"), keys);
            profiles += keys;
        }
        m_fields->SetItems(QStringLiteral("combo_PK"), profiles);
        m_fields->SetHint(QStringLiteral("combo_PK"), S("Pohyb kurzoru v dialogu"));
        m_fields->SetHint(QStringLiteral("cb_AreaOnly"),
            S("Zaškrtnutí znamená, že potvrzené změny se týkají jediné vybrané plochy, v opačném případě "
              "celého objektu"));
    }
    return *m_fields;
}

// Finds the list among the dialog's child elements by name and makes it on first use, so the
// result is never null and the list then belongs to the dialog.
TIntegerListElement* TLHCPDialog::List(const char* name)
{
    const QString n = QString::fromLatin1(name);
    if (auto* l = dynamic_cast<TIntegerListElement*>(FindElementName(n))) return l;
    auto* l = new TIntegerListElement();
    l->SetName(n);
    AddElement(l);
    return l;
}
// Indexed from 0 by the number in ed_VS.
TIntegerListElement* TLHCPDialog::Colors() { return List("COLORS"); }
// Indexed by the stand's position in Qero_PorostList counted from 1, so QeroChange never reads
// entry 0.
TIntegerListElement* TLHCPDialog::Qero_Colors() { return List("QERO_COLORS"); }
// Indexed by the age less 2: entry 0 is for age 2 and entry 3 for age 5.
TIntegerListElement* TLHCPDialog::Qero_Srafy() { return List("QERO_SRAFY"); }

// The first forest model among the dialog's data, or null without one; each caller has to allow
// for null.
Tgis_ForestModel* TLHCPDialog::FModel() const
{
    return dynamic_cast<Tgis_ForestModel*>(FirstInData(&Tgis_ForestModel::StaticClass()));
}
// Null when the data hold no such collection; DoIt then offers no surveyors and assigns none.
Tgis_Taxator_Collection* TLHCPDialog::Taxators() const
{
    return dynamic_cast<Tgis_Taxator_Collection*>(FirstInData(&Tgis_Taxator_Collection::StaticClass()));
}

// The limit as typed, or 100 when the field holds no integer. DoIt stores the result back into
// MezBezlesi, so an unreadable entry ends up as 100.
qint32 TLHCPDialog::FormMezBezlesi()
{
    bool ok = false;
    const qint32 v = Fields().Text(QStringLiteral("ed_MezBezlesi")).trimmed().toInt(&ok);
    return ok ? v : 100;
}

// The palette number for the unit, by mode: the user's colour comes first, then the Qero colour,
// then the entry for ed_VS. With both boxes ticked the user's colour wins.
qint32 TLHCPDialog::Color()
{
    if (Fields().Checked(QStringLiteral("cb_user"))) return m_previewBarva;
    if (Fields().Checked(QStringLiteral("cb_Qero"))) return m_qeroColor;
    const int vs = FieldNumber(Fields().Text(QStringLiteral("ed_VS")));
    TIntegerListElement* colors = Colors();
    // Outside the list the colour is 0: with the list "5,7,9" a 2 in ed_VS gives 9 and a 3 gives
    // 0.
    return vs >= 0 && vs < colors->Count() ? colors->GetInteger(vs) : 0;
}

// Shows the colour of the current mode. The number is an index, turned into a screen colour by the
// engine's palette; the index itself is shown as the text and kept for the preview.
void TLHCPDialog::ShowColor()
{
    TDialogFields& f = Fields();
    const qint32 c = Color();
    f.SetColor(QStringLiteral("p_Color"), EnginePalette()->GetColor(c));
    f.SetText(QStringLiteral("p_Color"), QString::number(c));
    // In user mode Color() has just returned this very member, so a script's colour survives; in
    // the other modes the colour on show becomes the start value for user mode.
    m_previewBarva = c;
    bool ok = false;
    const qint32 z = f.Text(QStringLiteral("ed_Srafa")).trimmed().toInt(&ok);
    m_previewZnacka = ok ? z : 1;
}

// Derives hatch, age and colour from the group's designation. The user and Qero modes have rules
// of their own and take over entirely, user mode first, as in Color().
void TLHCPDialog::SkupinaChanged()
{
    TDialogFields& f = Fields();
    if (f.Checked(QStringLiteral("cb_user"))) {
        UserChange();
        return;
    }
    if (f.Checked(QStringLiteral("cb_Qero"))) {
        QeroChange();
        return;
    }
    f.SetText(QStringLiteral("ed_Srafa"), QStringLiteral("1"));
    qint32 n = LeadingDigits(f.Text(QStringLiteral("ed_Skupina")));
    // Only a number above the limit counts as such a group: with a limit of 100, 101 becomes age 0
    // and ticks cb_Bezlesi, while 100 stays 100 and clears it.
    if (n > FormMezBezlesi()) {
        n = 0;
        f.SetChecked(QStringLiteral("cb_Bezlesi"), true);
    } else {
        f.SetChecked(QStringLiteral("cb_Bezlesi"), false);
    }
    // Must come before ShowColor, because Color() looks the colour up by this field.
    f.SetText(QStringLiteral("ed_VS"), QString::number(n));
    ShowColor();
}

// Derives the Qero look: the first digit of the group gives age, brush and hatch, and the stand's
// place in Qero_PorostList gives the colour. For example, group "3b" gives age 3, brush
// bsFDiagonal and entry 1 of the hatch list.
void TLHCPDialog::QeroChange()
{
    TDialogFields& f = Fields();
    const QString stand = f.Text(QStringLiteral("ed_Porost"));
    const QString group = f.Text(QStringLiteral("ed_Skupina"));
    // These values stay when no group is given, when its number is above the limit or when its
    // first digit is not 1 to 5. With an empty group the age in the field is kept too.
    qint32 color = 15;
    qint32 hatch = 1;
    qint32 age = FieldNumber(f.Text(QStringLiteral("ed_VS")));
    QString brush;
    bool shape = false;
    if (!group.isEmpty()) {
        const qint32 n = LeadingDigits(group);
        if (n > FormMezBezlesi()) {
            age = 0;
        } else {
            // Only the first character after blanks counts, unlike the whole leading number tested
            // above: " 3b" gives 3, "12" gives 1 and "b3" gives 0.
            int i = 0;
            while (i < group.size() && group[i] == QLatin1Char(' ')) ++i;
            age = i < group.size() && group[i].isDigit() ? group[i].digitValue() : 0;
            if (age >= 1 && age <= 5) {
                shape = true;
                // A place in the text, not in a list of names: in "abc" the stand "b" has position
                // 2 and takes entry 2 of the colours. A stand not found has position 0 and gets
                // 13, as does a position past the end of the list.
                const int pos = stand.isEmpty() ? 0 : int(Qero_PorostList.indexOf(stand)) + 1;
                TIntegerListElement* colors = Qero_Colors();
                color = pos > 0 && pos < colors->Count() ? colors->GetInteger(pos) : 13;
                static const char* const kBrushes[]
                    = {"bsDiagCross", "bsFDiagonal", "bsBDiagonal", "bsCross"};
                // Age 1 gets a colour but no brush. For ages 2 to 5 the index age - 2 runs from 0
                // to 3, exactly the four brushes; a wider age range above would need more entries
                // here.
                if (age == 1) {
                    shape = false;
                    hatch = 1;
                } else {
                    brush = QString::fromLatin1(kBrushes[age - 2]);
                    TIntegerListElement* hatches = Qero_Srafy();
                    hatch = age - 2 < hatches->Count() ? hatches->GetInteger(age - 2) : 1;
                }
            }
        }
    }
    m_qeroBrush = shape ? brush : QString();
    f.SetVisible(QStringLiteral("Sh_Qero"), shape && !brush.isEmpty());
    f.SetText(QStringLiteral("Sh_Qero"), m_qeroBrush);
    // If this write reports a change, FieldChanged leaves the colour alone while cb_Qero is
    // ticked, so ShowColor does not run halfway through.
    f.SetText(QStringLiteral("ed_VS"), QString::number(age));
    f.SetText(QStringLiteral("ed_Srafa"), QString::number(hatch));
    f.SetColor(QStringLiteral("p_Color"), EnginePalette()->GetColor(color));
    f.SetText(QStringLiteral("p_Color"), QString::number(color));
    // Kept apart from the preview because Color() returns it in Qero mode, and Confirm saves it
    // from there.
    m_qeroColor = color;
    m_previewBarva = color;
    m_previewZnacka = hatch;
}

void TLHCPDialog::PostScriptFile(const QString& path) { PostScript(path, false); }

// Posts the user's own script if it names an existing file under the root, otherwise the setup
// script. The file is looked for under its resolved path but posted under the name as given.
void TLHCPDialog::UserChange()
{
    const QString path
        = !UserScript.isEmpty() && QFileInfo::exists(RootFile(UserScript)) ? UserScript : kSetupScript;
    PostScriptFile(path);
}

// Stores the profile's name and, with DET, loads its field list and puts the focus on the first
// entry. Without DET only the name is kept, so DoIt calls this again to load it.
void TLHCPDialog::SetCursorMovingName(const QString& name)
{
    CursorMovingName = name;
    if (!DET) return;
    // Cleared before reading, so an unknown name or a missing file leaves an empty profile and
    // EnterPressed falls back to the order of the levels.
    m_profile.clear();
    const QString ini = RootFile(kProfiles);
    if (QFileInfo::exists(ini)) {
        // Blanks and empty entries are dropped: "ed_Skupina, ed_VS,," gives two names.
        const QString text = dx::ini::TIniFile(ini).ReadString(QStringLiteral("PK"), name, QString());
        for (const QString& n : text.split(QLatin1Char(',')))
            if (!n.trimmed().isEmpty()) m_profile << n.trimmed();
    }
    TDialogFields& f = Fields();
    f.SetItems(QStringLiteral("combo_PKD"), m_profile);
    f.SetHint(QStringLiteral("combo_PK"), QStringLiteral("Pohyb ") + m_profile.join(QLatin1Char(',')));
    if (!m_profile.isEmpty()) MoveKurzor(QString());
}

// Moves the focus along the profile: an empty name goes to the first entry, a listed name to the
// one after it, and a name not listed does nothing.
void TLHCPDialog::MoveKurzor(const QString& name)
{
    if (m_profile.isEmpty()) return;
    int next = 0;
    if (!name.isEmpty()) {
        const int at = int(m_profile.indexOf(name));
        if (at < 0) return;
        // Wraps round: in a profile of three, the entry after index 2 is index 0.
        next = (at + 1) % int(m_profile.size());
    }
    TDialogFields& f = Fields();
    // An entry that cannot take the focus passes it on to the next one.
    for (int tries = 0; tries < int(m_profile.size()); ++tries) {
        // One round at most, so the loop also ends when no entry can take the focus.
        if (f.Focus(m_profile[next])) return;
        next = (next + 1) % int(m_profile.size());
    }
}

// A profile that lists the field decides where Enter leads. Otherwise Enter goes down the
// designation levels and from the group to the OK button.
void TLHCPDialog::EnterPressed(const QString& name)
{
    TDialogFields& f = Fields();
    QString from = name;
    // The grid is a single field, so its selected row is named "SG_" plus the row's name; a
    // profile can then list single rows.
    if (name == QLatin1String("SG")) from = QStringLiteral("SG_") + f.SelectedGridRow();
    if (!m_profile.isEmpty() && m_profile.contains(from)) {
        MoveKurzor(from);
        return;
    }
    // Five of the six levels have a level below them; the last one, ed_Skupina, is handled after
    // the loop.
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(kLevels[i])) {
            f.Focus(QString::fromLatin1(kLevels[i + 1]));
            return;
        }
    if (name == QLatin1String("ed_Skupina")) f.Focus(QStringLiteral("b_OK"));
}

// Fills the list of the level below from the unit under the cursor, for levels 0 to 4 only, since
// it reads entry level + 1. With byUser the typed text first moves the cursor; without it the
// cursors must already stand, as DoIt sets them, and the lower texts are kept.
void TLHCPDialog::FillLevel(int level, bool byUser)
{
    TDialogFields& f = Fields();
    Tgis_ForestModel* model = FModel();
    if (!model) return;
    if (byUser) {
        const QString text = f.Text(QString::fromLatin1(kLevels[level])).trimmed();
        // The numbered levels go through an integer, so "007" selects 7; anything else, an empty
        // field included, is passed as -1. The named levels pass their text as typed.
        const QString value
            = level <= 2 ? (IsInteger(text) ? QString::number(text.toInt()) : QStringLiteral("-1")) : text;
        model->SetPropertyStringByName(QString::fromLatin1(kCursors[level]), value);
        // Lower designations belonged to the unit chosen before, so their texts and lists go.
        for (int l = level + 1; l < 6; ++l) {
            f.SetText(QString::fromLatin1(kLevels[l]), QString());
            f.SetItems(QString::fromLatin1(kLevels[l]), {});
        }
    }
    f.SetItems(QString::fromLatin1(kLevels[level + 1]), ItemNames(CursorOf(model, level)));
    if (level == 4) {
        // The categories shown follow the current stand. DoIt reaches this after FillFromUnit, so
        // the stand's values are the ones left in the fields.
        if (Tgis_Porost* stand = model->ActualPorost()) {
            f.SetText(QStringLiteral("ed_KATS"), stand->GetPropertyStringByName(QStringLiteral("KATS")));
            f.SetText(QStringLiteral("ed_ZVL_STATUT"),
                stand->GetPropertyStringByName(QStringLiteral("ZVL_STATUT")));
            f.SetText(QStringLiteral("ed_KAT_Poznamka"),
                stand->GetPropertyStringByName(QStringLiteral("KAT_Poznamka")));
        }
        // The Qero colour depends on the stand, so a new stand needs a new look. On filling, DoIt
        // takes care of this itself, at the end and with the fields complete.
        if (byUser) {
            if (f.Checked(QStringLiteral("cb_user")))
                UserChange();
            else if (f.Checked(QStringLiteral("cb_Qero")))
                QeroChange();
        }
    }
}

// Takes every change report from the fields and keeps dependent fields in step. Writing a field
// from here may lead back in, so branches that write to each other need a guard, as ed_KATS and
// ed_KAT have.
void TLHCPDialog::FieldChanged(const QString& name)
{
    TDialogFields& f = Fields();
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(kLevels[i])) {
            FillLevel(i, true);
            return;
        }
    if (name == QLatin1String("ed_Skupina")) {
        SkupinaChanged();
    } else if (name == QLatin1String("ed_VS") || name == QLatin1String("ed_LVS")) {
        // In the Qero and user modes the colour does not come from ed_VS, so an edit here leaves
        // it alone.
        if (!f.Checked(QStringLiteral("cb_Qero")) && !f.Checked(QStringLiteral("cb_user"))) ShowColor();
    } else if (name == QLatin1String("ed_NewKAT")) {
        const QString code = f.Text(name).trimmed();
        QString kats = f.Text(QStringLiteral("ed_KATS"));
        // A code already contained in the text is not added again. A new one goes to the end, so
        // the leading category stays: "10,21" and 32 give "10,21,32".
        if (!code.isEmpty() && !kats.contains(code)) {
            kats = kats.isEmpty() ? code : kats + QLatin1Char(',') + code;
            f.SetText(QStringLiteral("ed_KATS"), kats);
            // Called directly, so that ed_KAT and the colour mark follow whether or not SetText
            // reports the change.
            FieldChanged(QStringLiteral("ed_KATS"));
        }
    } else if (name == QLatin1String("ed_KATS")) {
        // Writing ed_KAT below can come back here, because its branch writes ed_KATS; the guard
        // breaks that circle.
        if (m_katsGuard) return;
        m_katsGuard = true;
        const QStringList codes = f.Text(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The first code of the list is the leading category, shown in ed_KAT; an empty list
        // empties it.
        f.SetText(QStringLiteral("ed_KAT"), codes.isEmpty() ? QString() : codes.front().trimmed());
        const QStringList known = f.Items(QStringLiteral("ed_NewKAT"));
        bool allKnown = true;
        for (const QString& c : codes)
            if (!known.contains(c.trimmed())) allKnown = false;
        // One code missing from the offered categories is enough to turn the whole field red.
        f.SetColor(name, allKnown ? kNormal : kRed);
        f.SetItems(QStringLiteral("ed_KAT"), codes);
        m_katsGuard = false;
    } else if (name == QLatin1String("ed_KAT")) {
        const QString code = f.Text(name).trimmed();
        QStringList codes = f.Text(QStringLiteral("ed_KATS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString& c : codes) c = c.trimmed();
        // Choosing a category moves it to the front: with "10,21,32", picking 21 gives "21,10,32".
        // A code not in the list changes nothing.
        if (codes.removeAll(code) > 0) {
            codes.prepend(code);
            f.SetText(QStringLiteral("ed_KATS"), codes.join(QLatin1Char(',')));
        }
    } else if (name == QLatin1String("combo_PK")) {
        SetCursorMovingName(f.Text(name));
    } else if (name == QLatin1String("cb_Qero")) {
        // The member follows the box at once. Unticking it goes back to what Color() gives, which
        // is still the user's colour if cb_user is ticked.
        Qero = f.Checked(name);
        if (Qero)
            QeroChange();
        else
            ShowColor();
    } else if (name == QLatin1String("cb_user")) {
        User = f.Checked(name);
        if (User)
            UserChange();
        else
            ShowColor();
    } else if (name == QLatin1String("l_User")) {
        // Goes straight to the setup script, even when UserScript names a file.
        PostScriptFile(kSetupScript);
    }
}

// Shows an existing unit's values, read by property name. The labels get the parcel data stored
// with the unit, while DoIt has put those of the parcel group found under the area beside them, so
// that the two can be compared.
void TLHCPDialog::FillFromUnit(Tgis_ForestUnit* unit, Tgis_SkupinaParcel* found)
{
    TDialogFields& f = Fields();
    auto prop = [unit](const char* n) { return unit->GetPropertyStringByName(QString::fromLatin1(n)); };
    // Pairs by index: each label shows the property in the same place of the array below.
    const char* const labels[] = {"l_ku", "l_SKP", "l_katparkod", "l_vlastnik"};
    const char* const values[] = {"KU_KOD", "SK_PARC", "KATPAR_KOD", "VLASTNIK"};
    for (int i = 0; i < 4; ++i) f.SetText(QString::fromLatin1(labels[i]), prop(values[i]));
    f.SetText(QStringLiteral("ed_KATS"), prop("KATS"));
    f.SetText(QStringLiteral("ed_ZVL_STATUT"), prop("ZVL_STATUT"));
    f.SetText(QStringLiteral("ed_KAT_Poznamka"), prop("KAT_Poznamka"));
    f.SetText(
        QStringLiteral("combo_Taxator"), unit->GetTaxator() ? unit->GetTaxator()->GetName() : QString());
    const QString level = prop("TaxPro");
    // "?" stands for no level chosen and is shown as ODD, the level DoIt also falls back to when
    // it assigns the surveyor.
    f.SetText(QStringLiteral("Combo_TaxPro"), level == QLatin1String("?") ? QStringLiteral("ODD") : level);
    if (auto* g = dynamic_cast<Tgis_PorostniSkupina*>(unit)) {
        f.SetText(QStringLiteral("ed_Skupina"), g->GetName());
        f.SetText(QStringLiteral("ed_Srafa"), prop("Znacka"));
        const QString kval = prop("KVAL_P");
        f.SetText(QStringLiteral("l_Kval"), kval);
        f.SetColor(QStringLiteral("l_Kval"), kval == QLatin1String("1") ? kBlue : kRed);
        f.SetText(QStringLiteral("l_Svym"), QLatin1Char('(') + prop("Vymera") + QLatin1Char(')'));
        f.SetText(QStringLiteral("ed_HOS"), prop("HOS"));
        f.SetText(QStringLiteral("ed_VS"), prop("VEK_ST"));
        f.SetText(QStringLiteral("ed_LVS"), prop("LVS"));
        // Red marks a stand group whose stored parcel group is not the one now under the area. It
        // also applies when nothing was found but the group has one stored.
        if (g->GetSkupinaParcel() != found)
            for (const char* l : labels) f.SetColor(QString::fromLatin1(l), kRed);
    }
    for (const QString& n : f.GridNames()) f.SetGridValue(n, unit->GetPropertyStringByName(n));
}

// Prepares the fields, runs the dialog and carries the result over. The order matters: lists and
// flags first, then the parcel data, then the unit with the model's cursors, and last the
// designation lists, which are read from those cursors.
void TLHCPDialog::DoIt()
{
    TDialogFields& f = Fields();
    Tgis_ForestModel* model = FModel();
    auto* parcels = dynamic_cast<Tgis_ParcelModel*>(FirstInData(&Tgis_ParcelModel::StaticClass()));
    // Done before ParcelGroupAt searches the parcels below.
    if (parcels) parcels->UpdateAll();

    // Filled before any text goes into ed_KATS, because its codes are checked against this list
    // and would otherwise turn red.
    f.SetItems(QStringLiteral("ed_NewKAT"), KATSList.split(QLatin1Char(','), Qt::SkipEmptyParts));
    const QStringList dynamic = CommaNames(DynamicProps);
    f.SetGridNames(dynamic);
    f.SetPanelVisible(QStringLiteral("PanelDynamic"), !dynamic.isEmpty());
    f.SetPanelVisible(QStringLiteral("Panel_Skupina"), DET);
    f.SetVisible(QStringLiteral("cb_Bezlesi"), false);
    f.SetText(QStringLiteral("ed_MezBezlesi"), QString::number(MezBezlesi));
    f.SetChecked(QStringLiteral("cb_user"), User);
    if (User) PostScriptFile(kGetScript);
    f.SetChecked(QStringLiteral("cb_Qero"), Qero);

    auto* input = dynamic_cast<TAreaElement*>(Input());
    Tgis_SkupinaParcel* found = nullptr;
    // The area's label point decides the parcel group; without an input area or a parcel model
    // nothing is found and the alert is shown.
    if (input && parcels) found = ParcelGroupAt(parcels, input->AbsRefX(), input->AbsRefY());
    for (const char* l : {"l_ku", "l_SKP", "l_katparkod", "l_vlastnik"}) {
        // The fields outlive a run, so texts and red marks of the previous unit have to be reset.
        f.SetText(QString::fromLatin1(l), QStringLiteral("---"));
        f.SetColor(QString::fromLatin1(l), kBlue);
    }
    f.SetText(QStringLiteral("l_Kval"), QStringLiteral("-"));
    f.SetText(QStringLiteral("l_Svym"), QStringLiteral("---"));
    f.SetVisible(QStringLiteral("p_Achtung"), !found);
    f.SetText(QStringLiteral("ed_KU"),
        found ? found->GetPropertyStringByName(QStringLiteral("KU_KOD")) : QString());
    f.SetText(QStringLiteral("ed_SkParc"), found ? found->GetName() : QString());
    f.SetText(QStringLiteral("ed_Kategorie"),
        found ? found->GetPropertyStringByName(QStringLiteral("KATPAR_KOD")) : QString());
    f.SetText(QStringLiteral("ed_Vlastnik"),
        found ? found->GetPropertyStringByName(QStringLiteral("Vlastnik")) : QString());

    // Output decides the mode: a forest unit there is edited, anything else means that a new one
    // is to be made.
    auto* unit = dynamic_cast<Tgis_ForestUnit*>(Output());
    const bool isNew = !unit;
    NewObject = isNew;
    if (TToolForm* form = Form()) form->SetCaption((isNew ? NewObjectText : OldObjectText) + Comment);
    if (isNew) {
        f.SetText(QStringLiteral("ed_Vymera"), QStringLiteral(" "));
        if (DET && model && input) {
            // The stand under the area sets the cursors.
            Tgis_Porost* stand = nullptr;
            for (int i = 0; i < model->Count() && !stand; ++i) {
                // A std::function, because the search calls itself for each level below. It goes
                // depth first and ends at the first stand that contains the label point; a null
                // unit fails both casts and gives null.
                std::function<Tgis_Porost*(Tgis_ForestUnit*)> find = [&](Tgis_ForestUnit* u) -> Tgis_Porost* {
                    if (auto* p = dynamic_cast<Tgis_Porost*>(u)) {
                        if (!p->NoGeometry())
                            for (TAreaElement* a : SingleAreas(p->GetGeometry()))
                                if (a->XYIsInside(input->AbsRefX(), input->AbsRefY())) return p;
                        // A stand without a shape of its own, or with one that misses the point,
                        // is still found through the shapes of its groups.
                        for (int j = 0; p->Items() && j < p->Items()->Count(); ++j)
                            if (auto* g = dynamic_cast<Tgis_ForestUnit*>(p->ItemAt(j)); g && !g->NoGeometry())
                                for (TAreaElement* a : SingleAreas(g->GetGeometry()))
                                    if (a->XYIsInside(input->AbsRefX(), input->AbsRefY())) return p;
                        return nullptr;
                    }
                    auto* items = dynamic_cast<Tgis_ItemsForestUnit*>(u);
                    for (int j = 0; items && items->Items() && j < items->Items()->Count(); ++j)
                        if (Tgis_Porost* hit = find(items->ItemAt(j))) return hit;
                    return nullptr;
                };
                stand = find(dynamic_cast<Tgis_ForestUnit*>(model->Get(i)));
            }
            if (stand) {
                model->SetActualLHC(stand->GetLHC());
                model->SetActualLS(stand->GetLS());
                model->SetActualOddeleni(stand->GetOddeleni());
                model->SetActualDilec(stand->GetDilec());
                model->SetActualPorost(stand);
            } else {
                // With no stand under the area, the designation below is not filled from a cursor
                // left by earlier work.
                model->SetActualLHC(nullptr);
            }
        }
    } else {
        f.SetText(QStringLiteral("ed_Vymera"),
            input ? input->GetPropertyStringByName(QStringLiteral("FixedArea")) : QString());
    }
    f.SetText(QStringLiteral("l_Area"), AreaText(input ? input->Area() : 0.0));
    f.SetText(QStringLiteral("l_AreaCount"), QStringLiteral("1"));
    // Ticked by default for a unit of several areas, the only case in which the box is shown; see
    // the reset just before the dialog runs.
    f.SetChecked(QStringLiteral("cb_AreaOnly"), true);
    if (isNew) {
        f.SetVisible(QStringLiteral("cb_AreaOnly"), false);
    } else {
        const int count = unit->NoGeometry() ? 0 : int(SingleAreas(unit->GetGeometry()).size());
        f.SetVisible(QStringLiteral("cb_AreaOnly"), count > 1);
        f.SetText(QStringLiteral("l_AreaCount"), QString::number(count));
        if (model) {
            // The cursors go to the unit's own place, so the lists filled below offer its
            // neighbours at each level.
            model->SetActualLHC(unit->GetLHC());
            model->SetActualLS(unit->GetLS());
            model->SetActualOddeleni(unit->GetOddeleni());
            model->SetActualDilec(unit->GetDilec());
            if (auto* stand = dynamic_cast<Tgis_Porost*>(unit))
                model->SetActualPorost(stand);
            else
                model->SetActualPorost(unit->GetPorost());
            if (auto* g = dynamic_cast<Tgis_PorostniSkupina*>(unit)) model->SetActualSkupina(g);
        }
        FillFromUnit(unit, found);
    }

    // As the window shows: the designation of the current unit and its
    // lists, the surveyors.
    if (model) {
        QStringList units;
        for (int i = 0; i < model->Count(); ++i)
            if (auto* u = dynamic_cast<Tgis_ForestUnit*>(model->Get(i))) units << u->GetName();
        f.SetItems(QStringLiteral("ed_LHC"), units);
        QStringList taxators;
        if (Tgis_Taxator_Collection* t = Taxators())
            for (int i = 0; i < t->Count(); ++i) taxators << t->Get(i)->GetName();
        f.SetItems(QStringLiteral("combo_Taxator"), taxators);
        if (model->ActualLHC()) {
            for (int l = 0; l < 5; ++l) {
                Tgis_ForestUnit* u = CursorOf(model, l);
                // The text comes from the cursor, and FillLevel then runs without byUser, which
                // would clear the lower levels and move the cursors.
                f.SetText(QString::fromLatin1(kLevels[l]), u ? u->GetName() : QString());
                FillLevel(l, false);
            }
        } else if (!isNew) {
            // Only for an existing unit. For a new one the fields keep what they held, so the
            // designation of the last run can be used again.
            for (int l = 0; l < 5; ++l) f.SetText(QString::fromLatin1(kLevels[l]), QString());
        }
    }
    // Loads the profile now that DET is settled; the name may have been set before it.
    if (!CursorMovingName.isEmpty()) SetCursorMovingName(CursorMovingName);
    if (m_profile.isEmpty() || !f.Focus(m_profile.front()))
        f.Focus(QString::fromLatin1(DET ? "ed_Skupina" : "ed_LHC"));
    // In user mode neither runs, so the colour held for the user is not replaced.
    if (f.Checked(QStringLiteral("cb_Qero")))
        QeroChange();
    else if (!f.Checked(QStringLiteral("cb_user")))
        ShowColor();

    // A hidden tick must not count: a new unit or one with a single area is changed as a whole.
    if (!f.Visible(QStringLiteral("cb_AreaOnly"))) f.SetChecked(QStringLiteral("cb_AreaOnly"), false);
    f.Shown();
    TKavraDialog::DoIt();
    // Copied back before Result is tested, so the limit and both modes are remembered after a
    // cancelled dialog too.
    MezBezlesi = FormMezBezlesi();
    User = f.Checked(QStringLiteral("cb_user"));
    Qero = f.Checked(QStringLiteral("cb_Qero"));
    if (Result != 1) return;

    txLHC = f.Text(QStringLiteral("ed_LHC"));
    txLS = f.Text(QStringLiteral("ed_LS"));
    txOddeleni = f.Text(QStringLiteral("ed_Oddeleni"));
    txDilec = f.Text(QStringLiteral("ed_Dilec"));
    txPorost = f.Text(QStringLiteral("ed_Porost"));
    txTaxator = f.Text(QStringLiteral("combo_Taxator"));
    txTaxPro = f.Text(QStringLiteral("Combo_TaxPro"));
    if (txTaxPro == QLatin1String("?")) txTaxPro = QStringLiteral("ODD");
    if (input)
        input->SetPropertyStringByName(
            QStringLiteral("FixedArea"), f.Text(QStringLiteral("ed_Vymera")).trimmed());
    // Without a unit there is nothing to give a surveyor or dynamic values to. The texts above and
    // the input's FixedArea are already written by then.
    if (!Confirm(found)) return;

    // The surveyor at the level chosen.
    auto* result = dynamic_cast<Tgis_ForestUnit*>(Output());
    // An empty name or "-" leaves the unit's surveyor unchanged.
    const QString surveyor = txTaxator.trimmed();
    Tgis_Taxator_Collection* taxators = Taxators();
    if (result && taxators && !surveyor.isEmpty() && surveyor != QLatin1String("-")) {
        auto* t = dynamic_cast<Tgis_Taxator*>(taxators->FindElementName(surveyor));
        // A name not yet known becomes a new surveyor in the collection, so it is offered the next
        // time.
        if (!t) {
            t = new Tgis_Taxator();
            t->SetName(surveyor);
            taxators->AddElement(t);
        }
        // DIL and POR choose their own level and anything else means ODD. A stand is its own POR
        // level; a stand group passes the surveyor to its stand. A unit outside the tree may have
        // none of these, hence the null test below.
        Tgis_ForestUnit* at = txTaxPro == QLatin1String("DIL")
            ? static_cast<Tgis_ForestUnit*>(result->GetDilec())
            : txTaxPro == QLatin1String("POR")
            ? (dynamic_cast<Tgis_Porost*>(result) ? result
                                                  : static_cast<Tgis_ForestUnit*>(result->GetPorost()))
            : static_cast<Tgis_ForestUnit*>(result->GetOddeleni());
        if (at) at->SetTaxator(t);
    }
    // The property container is made first where the unit has none, so that the grid's values have
    // a place to go.
    if (!dynamic.isEmpty() && Output()) {
        if (auto* pe = dynamic_cast<TPropertyGeometryElement*>(Output()); pe && pe->NoProperties())
            pe->SetProperties(new TDynamicProperties());
        for (const QString& n : dynamic) Output()->SetPropertyStringByName(n, f.GridValue(n));
    }
}

// Finds or makes the unit that the designation names, gives it the shape, sets Output and writes
// the fields to it. Returns false when a number is invalid or no unit results; Output is then left
// as it was.
bool TLHCPDialog::Confirm(Tgis_SkupinaParcel* found)
{
    TDialogFields& f = Fields();
    Tgis_ForestModel* model = FModel();
    auto* input = dynamic_cast<TGeometry*>(Input());
    auto* old = dynamic_cast<Tgis_ForestUnit*>(Output());
    // Brought to one letter case, so "a" and "B" typed for Dilec and Porost name the same units as
    // "A" and "b".
    const QString designation[5] = {f.Text(QStringLiteral("ed_LHC")).trimmed(),
        f.Text(QStringLiteral("ed_LS")).trimmed(), f.Text(QStringLiteral("ed_Oddeleni")).trimmed(),
        f.Text(QStringLiteral("ed_Dilec")).trimmed().toUpper(),
        f.Text(QStringLiteral("ed_Porost")).trimmed().toLower()};
    const QString group = f.Text(QStringLiteral("ed_Skupina")).trimmed().toLower();
    // The place in the tree is settled only with a model and all five levels given; the group may
    // be empty.
    bool complete = model != nullptr;
    for (const QString& d : designation) complete = complete && !d.isEmpty();
    Tgis_ForestUnit* unit = old;
    if (complete) {
        // Checked before anything is created, so a mistyped number leaves the tree as it was.
        for (int i = 0; i < 3; ++i)
            if (!IsInteger(designation[i])) {
                dx::ui::ui().message(
                    QLatin1Char('\'') + designation[i] + QStringLiteral("' is not a valid integer value"));
                return false;
            }
        // The calls name no parent, so each works below the cursor left by the one before; their
        // order must stay from the top down.
        model->CreateLHCCislo(designation[0].toInt());
        model->CreateLSCislo(designation[1].toInt());
        model->CreateOddeleniCislo(designation[2].toInt());
        model->CreateDilecName(designation[3]);
        if (DET) {
            model->CreatePorostName(designation[4]);
            if (!old) {
                unit = model->CreateSkupinaName(group);
                // Added rather than set, so a group that already has areas gains one more and
                // keeps the others.
                if (unit && input) unit->AddGeometry(input);
            } else if (ChangeAreaOnly()) {
                // Only the input area changes its unit. If the designation still names the old
                // group, nothing moves and just the properties below are written.
                Tgis_ForestUnit* other = model->CreateSkupinaName(group);
                if (other && other != old && input) {
                    other->AddGeometry(input);
                    TakeArea(old, input);
                    unit = other;
                }
            } else {
                // Looked up, not created: an existing group takes over the whole shape, while
                // without one the old group keeps its identity, moves to the current stand if that
                // is another, and is renamed below.
                Tgis_ForestUnit* other = model->GetSkupinaName(group);
                if (other && other != old) {
                    MoveShape(old, other);
                    unit = other;
                } else if (Tgis_Porost* stand = model->ActualPorost(); stand && old->GetPorost() != stand) {
                    if (Tgis_Porost* from = old->GetPorost(); from && from->Items())
                        from->Items()->RemoveElement(old);
                    // A stand may have no item collection yet; CheckItems comes first because
                    // Items() is dereferenced next.
                    stand->CheckItems();
                    stand->Items()->AddElement(old);
                }
            }
        } else {
            // The same three cases one level higher: here the unit is a stand and its parent is
            // the Dilec.
            if (!old) {
                unit = model->CreatePorostName(designation[4]);
                if (unit && input) unit->AddGeometry(input);
            } else if (ChangeAreaOnly()) {
                Tgis_ForestUnit* other = model->CreatePorostName(designation[4]);
                if (other && other != old && input) {
                    other->AddGeometry(input);
                    TakeArea(old, input);
                    unit = other;
                }
            } else {
                // As with groups, an existing stand takes the shape; otherwise the old stand
                // itself goes under the current Dilec.
                Tgis_ForestUnit* other = model->GetPorostName(designation[4]);
                if (other && other != old) {
                    MoveShape(old, other);
                    unit = other;
                } else if (Tgis_Dilec* dilec = model->ActualDilec(); dilec && old->GetDilec() != dilec) {
                    if (Tgis_Dilec* from = old->GetDilec(); from && from->Items())
                        from->Items()->RemoveElement(old);
                    dilec->CheckItems();
                    dilec->Items()->AddElement(old);
                }
            }
        }
    } else if (!old) {
        // With an incomplete designation a new unit is made outside the tree and simply carries
        // the area. An existing unit keeps its place and only has its properties written.
        unit = DET ? static_cast<Tgis_ForestUnit*>(new Tgis_PorostniSkupina()) : new Tgis_Porost();
        if (input) unit->SetGeometry(input);
    }
    if (!unit) return false;
    SetOutput(unit);
    auto set = [unit](const char* name, const QString& value) {
        unit->SetPropertyStringByName(QString::fromLatin1(name), value);
    };
    if (DET) {
        set("Skupina", f.Text(QStringLiteral("ed_Skupina")).trimmed().toLower());
        set("HOS", f.Text(QStringLiteral("ed_HOS")));
        set("VEK_ST", QString::number(FieldNumber(f.Text(QStringLiteral("ed_VS")))));
        set("LVS", QString::number(FieldNumber(f.Text(QStringLiteral("ed_LVS")))));
        const qint32 hatch = FieldNumber(f.Text(QStringLiteral("ed_Srafa")));
        // Hatch numbers below 999 are stored as 1: 12 becomes 1, while 1001 stays 1001.
        unit->Znacka = hatch < 999 ? 1 : hatch;
        // The same source as the colour on show, so the unit is saved with what the dialog
        // displayed.
        unit->Barva = Color();
    } else {
        set("Porost", designation[4].left(1));
        // Stands get hatch 1 and one common colour; the colour modes apply to stand groups only.
        unit->Znacka = 1;
        unit->Barva = ZAKColor;
    }
    set("KATS", f.Text(QStringLiteral("ed_KATS")));
    set("ZVL_STATUT", f.Text(QStringLiteral("ed_ZVL_STATUT")));
    set("KAT_Poznamka", f.Text(QStringLiteral("ed_KAT_Poznamka")));
    // With nothing found under the area, the unit keeps the parcel group it had.
    if (found) {
        if (auto* g = dynamic_cast<Tgis_PorostniSkupina*>(unit)) g->SetSkupinaParcel(found);
        if (auto* p = dynamic_cast<Tgis_Porost*>(unit)) p->SetSkupinaParcel(found);
    }
    return true;
}
