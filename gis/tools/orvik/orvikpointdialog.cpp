/*
 * Runs the dialog that gives an Orvik point its kind, colour, symbol and dynamic properties. Kinds
 * come from the catalogue's "B" collection into a panel, which is either a plain one or one
 * supplied by the dialog factory along with the form. DoIt loads the input point into the panel,
 * shows the dialog and writes the panel's values back to the output point. Choosing a kind in
 * between already updates that point, so the map can follow. The panel holds the working values,
 * and m_activeDruhIndex remembers the selected entry while the list is still empty.
 */
#include "gis/tools/orvik/orvikpointdialog.h"

#include "core/model/messages.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/interaction.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "platform/ui/userinteraction.h"

namespace {

const char* const kUnit = "OrvikDialogs";

// Surrounding blanks are ignored, so " 12 " gives 12; an empty text, "abc" or a number too large
// for int gives the fallback.
int IntegerOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

KAVRA_IMPLEMENT(TOrvikPointDialog, kUnit)

void TOrvikPointDialog::DescribeClass(TClassBuilder<TOrvikPointDialog>& b)
{
    using D = TOrvikPointDialog;
    b.prop("DruhyList", &D::DruhyList, &D::SetDruhyList);
    b.prop("ActiveDruhIndex", &D::ActiveDruhIndex, &D::SetActiveDruhIndex);
    b.prop("DynamicProps", &D::DynamicProps, &D::SetDynamicProps);
    b.prop("DruhyListAngle", &D::DruhyListAngle, &D::SetDruhyListAngle);
    b.writeOnly("NewDruh", &D::SetNewDruh).never();
    b.readOnly("Druhy", &D::Druhy).never();
    b.readOnly("DruhyAngle", &D::DruhyAngle).never();
}

TOrvikPointDialog::TOrvikPointDialog() = default;

// The panel goes first, while the dialog its callbacks capture is still whole.
TOrvikPointDialog::~TOrvikPointDialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TOrvikPointDialog::CreateForm()
{
    // The base form is returned in any case; without a TDialogForm, a factory or a panel from it,
    // m_panel stays as it was.
    std::unique_ptr<TToolForm> form = TSimplePointDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TOrvikDialogFactory* factory = OrvikDialogFactory())
            if (std::unique_ptr<TOrvikLinePanel> panel = factory->CreateOrvikPointPanel(*dialog)) {
                // What the plain panel held before the window came.
                if (m_panel) {
                    for (int i = 0; i < m_panel->KindCount(); ++i)
                        panel->AddKind(m_panel->KindText(i), m_panel->Kind(i));
                    // The index is set after the entries are copied, since it refers to one of
                    // them.
                    panel->SetKindIndex(m_panel->KindIndex());
                    panel->SetDynamicProps(m_panel->DynamicPropNames());
                }
                m_panel = std::move(panel);
            }
    return form;
}

TOrvikLinePanel& TOrvikPointDialog::OrvikPanel()
{
    // Form() comes before m_panel is touched because CreateForm may replace the panel, which would
    // leave an earlier reference dangling.
    Form();
    if (!m_panel) m_panel = MakePlainOrvikLinePanel();
    // Handlers are attached here rather than at creation, so a panel that came with the form gets
    // them too; one already set is kept.
    if (!m_panel->OnKindChange) m_panel->OnKindChange = [this] { ComboDruhChange(); };
    if (!m_panel->OnColorClick) m_panel->OnColorClick = [this] { ColorPanelClick(); };
    return *m_panel;
}

TIntegerListElement* TOrvikPointDialog::Druhy() { return OrvikCodeList(*this, QStringLiteral("Druhy")); }

TIntegerListElement* TOrvikPointDialog::DruhyAngle()
{
    return OrvikCodeList(*this, QStringLiteral("DruhyAngle"));
}

void TOrvikPointDialog::SetDruhyList(const QString& text)
{
    // The text is kept even when there is no catalogue and FillKinds returns without listing
    // anything.
    m_druhyListText = text;
    FillKinds();
}

void TOrvikPointDialog::FillKinds()
{
    TOrvikDruhy* catalogue = TOrvikLineDialog::Catalogue();
    if (!catalogue) return;
    TIntegerListElement* codes = Druhy();
    TOrvikLinePanel& panel = OrvikPanel();
    FillOrvikKinds(panel, catalogue->B(), codes, m_druhyListText);
    // An index set before the list was filled takes effect here, and ComboDruhChange then shows
    // the colour and symbol of its kind.
    panel.SetKindIndex(m_activeDruhIndex);
    ComboDruhChange();
}

QString TOrvikPointDialog::DruhyList() { return OrvikCodesText(Druhy()); }

int TOrvikPointDialog::ActiveDruhIndex() { return OrvikPanel().KindIndex(); }

void TOrvikPointDialog::SetActiveDruhIndex(int index)
{
    m_activeDruhIndex = index;
    OrvikPanel().SetKindIndex(index);
    ComboDruhChange();
}

QStringList TOrvikPointDialog::DynamicPropNames() const { return OrvikNames(m_dynamicProps); }

QString TOrvikPointDialog::DruhyListAngle() { return OrvikCodesText(DruhyAngle()); }

void TOrvikPointDialog::SetDruhyListAngle(const QString& text)
{
    TIntegerListElement* codes = DruhyAngle();
    codes->FreeAll();
    codes->SetValuesString(text);
}

void TOrvikPointDialog::ShowColor(int index)
{
    OrvikPanel().SetColor(QString::number(index), OrvikPaletteColor(index));
}

void TOrvikPointDialog::ComboDruhChange()
{
    TOrvikLinePanel& panel = OrvikPanel();
    // With no entries the panel's index means nothing; returning here keeps the m_activeDruhIndex
    // that FillKinds applies later.
    if (panel.KindCount() == 0) return;
    m_activeDruhIndex = panel.KindIndex();
    // An entry of a bare code has no kind, so colour, symbol and point stay as they are.
    if (TOrvikDruh* kind = panel.Kind(m_activeDruhIndex)) {
        ShowColor(kind->Barva);
        panel.SetZnacka(kind->Znacka);
        // This comes last because SetNewDruh reads the colour and symbol back from the panel.
        SetNewDruh(kind->KOD);
    }
}

void TOrvikPointDialog::ColorPanelClick()
{
    TOrvikLinePanel& panel = OrvikPanel();
    TSimpleColordialog picker;
    picker.SetCaption(QStringLiteral("Barvy"));
    picker.SetTop(Top());
    picker.SetLeft(Left() + Width() + 1);
    picker.color = IntegerOr(panel.ColorCaption(), 0);
    picker.DoIt();
    ShowColor(picker.color);
}

void TOrvikPointDialog::SetNewDruh(int code)
{
    auto* point = dynamic_cast<TOrvikElement*>(Output());
    if (!point) return;
    TOrvikLinePanel& panel = OrvikPanel();
    // The map shows the point as it was, and then with its new kind.
    PostMsgToOwners(tm_Resize, nullptr, false);
    // The queue is emptied before the fields change; otherwise the first message would be handled
    // with the new values already in place.
    ProcessPendingMessages();
    point->Druh = qint16(code);
    point->Barva = qint16(IntegerOr(panel.ColorCaption(), 0));
    point->Znacka = qint16(panel.Znacka());
    PostMsgToOwners(tm_Resize, nullptr, false);
    ProcessPendingMessages();
}

// Selects the entry of the kind, or without a kind the entry with that text, and appends one if
// none matches. It does not call ComboDruhChange, so the caller decides whether the kind's colour
// and symbol replace those shown.
void TOrvikPointDialog::SelectEntry(TOrvikDruh* kind, const QString& text)
{
    TOrvikLinePanel& panel = OrvikPanel();
    int index = -1;
    for (int i = 0; i < panel.KindCount() && index < 0; ++i)
        if ((kind && panel.Kind(i) == kind) || (!kind && panel.KindText(i) == text)) index = i;
    if (index < 0) {
        panel.AddKind(text, kind);
        index = panel.KindCount() - 1;
    }
    panel.SetKindIndex(index);
    m_activeDruhIndex = index;
}

void TOrvikPointDialog::DoIt()
{
    TElement* input = Input();
    if (!input) return;
    TOrvikDruhy* catalogue = TOrvikLineDialog::Catalogue();
    TOrvikLinePanel& panel = OrvikPanel();
    const QStringList names = DynamicPropNames();
    panel.SetDynamicProps(names);

    auto* point = dynamic_cast<TOrvikPointElement*>(input);
    if (auto* bare = dynamic_cast<TPointElement*>(input)) {
        // A plain point is not edited itself: a new Orvik point takes over its geometry and
        // becomes the output.
        point = new TOrvikPointElement();
        point->CreateUUID();
        point->Touch();
        point->SetGeometry(bare);
    } else if (point) {
        if (catalogue) {
            TOrvikDruhCollection* points = catalogue->B();
            // The result is left in the collection's ActualDruh, which is null for an unknown
            // code; the point then gets an entry showing just its number.
            points->FindDruhKod(point->Druh);
            if (TOrvikDruh* kind = points->ActualDruh())
                SelectEntry(kind, OrvikKindEntryText(*kind));
            else
                SelectEntry(nullptr, QString::number(point->Druh));
        }
        // The point's own colour and symbol are shown, which may differ from the defaults of its
        // kind.
        ShowColor(point->Barva);
        panel.SetZnacka(point->Znacka);
        for (const QString& name : names) panel.SetDynamicProp(name, point->GetPropertyStringByName(name));
    } else {
        return;
    }
    // The output must be set before ComboDruhChange runs, because SetNewDruh writes to Output().
    SetOutput(point);
    if (panel.KindIndex() < 0 && panel.KindCount() > 0) {
        panel.SetKindIndex(0);
        ComboDruhChange();
    }

    if (!DontShowForm) {
        Panel().SetValue(Value_);
        DialogDoIt();
        if (Result != pdrOK) return;
        Value_ = Panel().Value();
    }
    if (catalogue) {
        // An entry of a bare code keeps the point's kind.
        if (TOrvikDruh* kind = panel.Kind(panel.KindIndex()))
            point->SetPropertyStringByName(QStringLiteral("DRUH"), QString::number(kind->KOD));
    }
    point->SetPropertyStringByName(QStringLiteral("Znacka"), QString::number(panel.Znacka()));
    point->SetPropertyStringByName(
        QStringLiteral("Barva"), QString::number(IntegerOr(panel.ColorCaption(), 0)));
    // Tested after the kind is written, so that the code looked up is the newly chosen one.
    AngleCHange = DruhyAngle()->ValueExists(point->Druh);
    if (!names.isEmpty()) {
        if (!point->Properties()) point->SetProperties(new TDynamicProperties());
        for (const QString& name : names)
            point->Properties()->SetPropertyStringByName(name, panel.DynamicProp(name));
    }
}

int TOrvikPointDialog::AskWithoutWindow()
{
    // The base question comes first, and any answer but OK skips the one about the kind.
    const int result = TSimplePointDialog::AskWithoutWindow();
    if (result != pdrOK) return result;
    TOrvikLinePanel& panel = OrvikPanel();
    TOrvikDruh* kind = panel.Kind(panel.KindIndex());
    const int druh = kind ? kind->KOD : IntegerOr(panel.KindText(panel.KindIndex()), 0);
    const QString shown = QString::number(druh) + QLatin1Char(',') + panel.ColorCaption() + QLatin1Char(',')
        + QString::number(panel.Znacka());
    const std::optional<QString> answer
        = dx::ui::ui().inputText(Caption(), QStringLiteral("Druh, barva, značka:"), shown);
    // Dismissing this second question keeps the panel's values and still returns OK.
    if (!answer) return result;
    const QStringList parts = answer->split(QLatin1Char(','));
    if (parts.size() > 0) {
        const int code = IntegerOr(parts[0], druh);
        // The kind is applied before the other parts so that they can override its defaults. Take
        // "31,4,210" shown and a kind 30 with colour 13 and symbol 104: the answer "30" ends with
        // 13 and 104, while "30,4,210" keeps 4 and 210. An unchanged code skips the reselection,
        // so a colour set by hand survives.
        if (code != druh) {
            TOrvikDruh* chosen = nullptr;
            if (TOrvikDruhy* catalogue = TOrvikLineDialog::Catalogue()) {
                catalogue->B()->FindDruhKod(code);
                chosen = catalogue->B()->ActualDruh();
            }
            SelectEntry(chosen, chosen ? OrvikKindEntryText(*chosen) : QString::number(code));
            ComboDruhChange();
        }
    }
    // An empty or non-numeric part falls back to the value now in the panel, so "30,,7" changes
    // the symbol but keeps the colour of kind 30.
    if (parts.size() > 1) ShowColor(IntegerOr(parts[1], IntegerOr(panel.ColorCaption(), 0)));
    if (parts.size() > 2) panel.SetZnacka(IntegerOr(parts[2], panel.Znacka()));
    return result;
}
