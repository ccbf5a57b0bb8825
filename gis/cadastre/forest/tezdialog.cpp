/*
 * Shows and edits the values of one harvest or hatch area, draws the hatch pictures offered for
 * it, and assigns the areas of one layer to the stand groups of another. The dialog works through
 * a panel of named controls: DoIt fills the panel, the base class runs the dialog, and on result 1
 * DoIt reads the same panel back into the area. Answers typed without a window go into that panel
 * too, so the read-back is one path for both. The panel comes from an installed factory or,
 * failing that, is a plain one in memory. The layer tool shares no state with the dialog; it looks
 * up the reference point of each area in a quadtree of rectangles.
 */
#include "gis/cadastre/forest/tezdialog.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/engine/enginedirs.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/symbols/hatching.h"
#include "gis/topology/cleaning.h"
#include "gis/units/forestunits.h"
#include "gis/units/userareas.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QLocale>
#include <QPainter>

#include <map>
#include <vector>

namespace {
const char* const kUnit = "E_TezPDialog";

// ---------------------------------------------------------------- the plain controls

class TPlainPictureCombo : public TPictureCombo {
public:
    void Clear() override
    {
        m_items.clear();
        m_current = -1;
        m_text.clear();
    }
    // Pictures are kept in the size they arrive in, so there is nothing to store.
    void SetPictureSize(int, int) override { }
    void AddItem(const QString& caption, const QImage& picture, int data) override
    {
        m_items.push_back({caption, picture, data});
    }
    int Count() const override { return int(m_items.size()); }
    QString ItemText(int index) const override
    {
        return Valid(index) ? m_items[size_t(index)].caption : QString();
    }
    QImage ItemPicture(int index) const override
    {
        return Valid(index) ? m_items[size_t(index)].picture : QImage();
    }
    // The 0 for a bad index is also the data of the first item FillComboBoxEx adds, so test the
    // index, not the data, to learn whether an item exists.
    int ItemData(int index) const override { return Valid(index) ? m_items[size_t(index)].data : 0; }
    void SetCurrentIndex(int index) override
    {
        // An index outside the list counts as -1, which also empties the text.
        m_current = Valid(index) ? index : -1;
        m_text = m_current >= 0 ? m_items[size_t(m_current)].caption : QString();
    }
    int CurrentIndex() const override { return m_current; }
    void SetText(const QString& text) override
    {
        // Typed text drops the choice even when it equals a caption. Callers that want the item
        // chosen search the captions first and use SetCurrentIndex.
        m_current = -1;
        m_text = text;
    }
    QString Text() const override { return m_text; }

private:
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    struct Item {
        QString caption;
        QImage picture;
        int data = 0;
    };
    std::vector<Item> m_items;
    // Either -1 or a valid index into m_items. Items are appended or all cleared together with
    // this field, so it can't point past the end.
    int m_current = -1;
    QString m_text;
};

class TPlainTezPanel : public TTezPDialogPanel {
public:
    // The first write to a name creates its state with the defaults below, so setting a text
    // leaves the control visible and enabled.
    void SetText(const QString& control, const QString& text) override { m_state[control].text = text; }
    QString Text(const QString& control) const override { return Find(control).text; }
    void SetVisible(const QString& control, bool visible) override { m_state[control].visible = visible; }
    bool Visible(const QString& control) const override { return Find(control).visible; }
    void SetEnabled(const QString& control, bool enabled) override { m_state[control].enabled = enabled; }
    bool Enabled(const QString& control) const override { return Find(control).enabled; }
    void SetChecked(const QString& control, bool checked) override { m_state[control].checked = checked; }
    bool Checked(const QString& control) const override { return Find(control).checked; }
    TPictureCombo& Combo() override { return m_combo; }

private:
    // What a control that was not written to reports: empty, visible, enabled and unchecked. A
    // button that must not be offered therefore has to be hidden or disabled explicitly.
    struct State {
        QString text;
        bool visible = true;
        bool enabled = true;
        bool checked = false;
    };
    // Looks up without inserting, so reading an unknown name leaves the map as it was.
    State Find(const QString& control) const
    {
        auto it = m_state.find(control);
        return it == m_state.end() ? State() : it->second;
    }
    std::map<QString, State> m_state;
    TPlainPictureCombo m_combo;
};

// Gives a reference to the one static pointer, so the setter can assign through it. It is null
// until a factory is set, and it is not deleted here: whoever installs a factory keeps ownership.
TTezPDialogFactory*& InstalledFactory()
{
    static TTezPDialogFactory* factory = nullptr;
    return factory;
}

// "0.####": up to four decimals, none when whole, a point as separator.
QString FourDecimals(double value)
{
    // 1.2345678 becomes "1.2346"; 12345.678 becomes "12345.6780" and then "12345.678"; 10 becomes
    // "10.0000", then "10." and "10". Zeros are cut only after a point has been found, or a whole
    // 100 would shrink to "1".
    QString text = QString::number(value, 'f', 4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    // A tiny negative value such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

// The area geometry of the input: the input itself or its map object's.
TAreaElement* AreaOf(TElement* input)
{
    // A null input fails both casts and gives null, as does a map object whose geometry is no
    // area.
    if (auto* area = dynamic_cast<TAreaElement*>(input)) return area;
    if (auto* g = dynamic_cast<TGeometryElement*>(input))
        return dynamic_cast<TAreaElement*>(g->GetGeometry());
    return nullptr;
}

// Controls that hatch mode hides. AskWithoutWindow skips value prompts whose control is hidden, so
// this list also decides what is asked there.
const char* const kSrfOnlyHidden[] = {
    "b_SetArea", "ed_Nalehavost", "ed_Zpusob", "ed_Area", "Label_Zpusob", "Label_Nalehavost", "Label_Vymera"};
}  // namespace

std::unique_ptr<TPictureCombo> MakePlainPictureCombo() { return std::make_unique<TPlainPictureCombo>(); }
std::unique_ptr<TTezPDialogPanel> MakePlainTezPanel() { return std::make_unique<TPlainTezPanel>(); }

TTezPDialogFactory* TezPDialogFactory() { return InstalledFactory(); }

TTezPDialogFactory* SetTezPDialogFactory(TTezPDialogFactory* factory)
{
    // The old pointer is handed back so that a caller can put it back later; passing null
    // uninstalls the factory.
    TTezPDialogFactory* old = InstalledFactory();
    InstalledFactory() = factory;
    return old;
}

// ---------------------------------------------------------------- TTezPDialog

KAVRA_IMPLEMENT(TTezPDialog, kUnit)

void TTezPDialog::DescribeClass(TClassBuilder<TTezPDialog>& b)
{
    using D = TTezPDialog;
    b.prop(
         "BigFrame", [](D* d) { return d->BigFrame(); }, [](D* d, TElement* v) { d->SetBigFrame(v); })
        .never();
    b.prop(
         "Frame", [](D* d) { return d->Frame(); }, [](D* d, TElement* v) { d->SetFrame(v); })
        .never();
    b.prop(
        "SRFOnly", [](D* d) { return d->SRFOnly; }, [](D* d, bool v) { d->SRFOnly = v; });
    b.prop(
        "CarryAreaFromFrame", [](D* d) { return d->CarryAreaFromFrame; },
        [](D* d, bool v) { d->CarryAreaFromFrame = v; });
    b.prop(
        "FrameAreaPropertyName", [](D* d) { return d->FrameAreaPropertyName; },
        [](D* d, const QString& v) { d->FrameAreaPropertyName = v; });
    // Works as a command, not a value: writing it proposes the area again, and there is nothing to
    // read back.
    b.writeOnly("CarryArea", [](D* d, bool v) { d->SetCarryArea(v); }).never();
    b.prop(
        "ReturnLines", [](D* d) { return d->ReturnLines; }, [](D* d, bool v) { d->ReturnLines = v; });
    b.prop(
        "SRFPictures", [](D* d) { return d->SRFPictures; }, [](D* d, bool v) { d->SRFPictures = v; });
    b.prop(
        "BordToSluAllow", [](D* d) { return d->BordToSluAllow; },
        [](D* d, bool v) { d->BordToSluAllow = v; });
}

TTezPDialog::~TTezPDialog() = default;

std::unique_ptr<TToolForm> TTezPDialog::CreateForm()
{
    // The base form is made first because the factory builds its controls over it. If the form is
    // no TDialogForm, no factory is installed or the factory declines, m_panel stays as it is and
    // Panel() supplies the plain one.
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TTezPDialogFactory* factory = TezPDialogFactory())
            if (std::unique_ptr<TTezPDialogPanel> panel = factory->CreateTezPanel(*dialog))
                m_panel = std::move(panel);
    return form;
}

TTezPDialogPanel& TTezPDialog::Panel()
{
    // Comes before the test of m_panel, so that a form made through CreateForm can bring the
    // factory's panel before the plain one is chosen.
    Form();
    if (!m_panel) m_panel = MakePlainTezPanel();
    // Set once, and a handler already there is kept. It goes through the property instead of
    // calling ProposeArea, so the button gets the same checks as SetCarryArea. The captured dialog
    // owns the panel that holds the handler.
    if (!m_panel->OnSetArea)
        m_panel->OnSetArea
            = [this] { SetPropertyStringByName(QStringLiteral("CARRYAREA"), QStringLiteral("TRUE")); };
    return *m_panel;
}

void TTezPDialog::ProposeArea()
{
    TTezPDialogPanel& panel = Panel();
    TAreaElement* area = AreaOf(Input());
    // The frame's fixed area is taken over unconverted, and without an area frame the field is
    // emptied.
    if (CarryAreaFromFrame) {
        auto* frame = dynamic_cast<TAreaElement*>(Frame());
        panel.SetText(
            QStringLiteral("ed_Area"), frame ? FormatGeneralFloat(frame->GetFixedArea()) : QString());
    } else {
        // Square metres to hectares: 12345.678 / 10000 = 1.2345678, shown as "1.2346". Without an
        // area the proposal is "0".
        panel.SetText(QStringLiteral("ed_Area"), FourDecimals((area ? area->Area() : 0.0) / 10000.0));
    }
}

void TTezPDialog::SetCarryArea(bool)
{
    // The input must have an area even when the value would come from the frame; otherwise the
    // field shows "000".
    if (!AreaOf(Input())) {
        Panel().SetText(QStringLiteral("ed_Area"), QStringLiteral("000"));
        return;
    }
    // In hatch mode the area field is hidden and is not written back, so nothing is proposed.
    if (!SRFOnly) ProposeArea();
    ProcessPendingMessages();
}

void TTezPDialog::DoIt()
{
    TTezPDialogPanel& panel = Panel();
    // Set before the checks of the input, so the button follows BordToSluAllow even when the run
    // ends early.
    panel.SetVisible(QStringLiteral("b_SLU"), BordToSluAllow);
    TElement* input = Input();
    // Without an input, or further down without an area, the method returns before the base class
    // runs: nothing is asked and no output is set.
    if (!input) return;
    TAreaElement* area = AreaOf(input);
    // Null for a bare area, which means a new object has to be made on OK. Otherwise it is the map
    // object to be changed in place.
    auto* existing = dynamic_cast<TAreaElement*>(input) ? nullptr : dynamic_cast<TGeometryElement*>(input);
    if (!area) return;
    // Exactly one of the two hatch controls is visible. The read-back below and AskWithoutWindow
    // test ComboSRF to know which of them holds the hatch.
    panel.SetVisible(QStringLiteral("ComboSRF"), SRFPictures);
    panel.SetVisible(QStringLiteral("ed_Srafa"), !SRFPictures);
    panel.SetChecked(QStringLiteral("cb_SRFPictures"), SRFPictures);
    // Each picture is rendered, so the combo is filled once per dialog and reused in later runs.
    // The flag is set before the fill because filling processes pending messages. The fill also
    // empties the combo's choice and text, so it has to come before the stored hatch is shown.
    if (SRFPictures && !m_picturesFilled) {
        m_picturesFilled = true;
        TPrepareARESymbols prepare;
        QStringList codes;
        prepare.FillARESymbolsList(codes);
        prepare.FillComboBoxEx(panel.Combo(), codes, 30, 20);
    }
    for (const char* name : kSrfOnlyHidden) panel.SetVisible(QLatin1String(name), !SRFOnly);
    QString header = QStringLiteral("***");
    // Four properties of the group and then its name, joined by blanks, for example "1 1 A a 1".
    // Without a group the header stays "***".
    if (TElement* group = BigFrame()) {
        QStringList parts;
        for (const char* name : {"LHC", "Oddeleni", "Dilec", "Porost"})
            parts << group->GetPropertyStringByName(QLatin1String(name));
        parts << group->GetName();
        header = parts.join(QLatin1Char(' '));
    }
    panel.SetText(QStringLiteral("l_Skupina"), header);
    panel.SetText(QStringLiteral("l_Area"), FourDecimals(area->Area()));
    panel.SetChecked(QStringLiteral("cb_ReturnLines"), ReturnLines);
    if (existing) {
        // The fixed area lives on the geometry, urgency and method on the map object; the
        // write-back keeps the same split.
        if (!SRFOnly) {
            panel.SetText(
                QStringLiteral("ed_Area"), area->GetPropertyStringByName(QStringLiteral("FixedArea")));
            panel.SetText(QStringLiteral("ed_Nalehavost"),
                existing->GetPropertyStringByName(QStringLiteral("NALEHAVOST")));
            panel.SetText(
                QStringLiteral("ed_Zpusob"), existing->GetPropertyStringByName(QStringLiteral("ZPUSOB")));
        }
        const QString znacka = existing->GetPropertyStringByName(QStringLiteral("ZNACKA"));
        TPictureCombo& combo = panel.Combo();
        // The search stops at the first caption equal to the stored code. A code missing from the
        // list, say 777, is shown as typed text so that OK doesn't lose it.
        int found = -1;
        for (int i = 0; i < combo.Count() && found < 0; ++i)
            if (combo.ItemText(i) == znacka) found = i;
        if (found >= 0)
            combo.SetCurrentIndex(found);
        else
            combo.SetText(znacka);
        // Written to the edit field as well, so the hatch is there whichever control is visible.
        panel.SetText(QStringLiteral("ed_Srafa"), znacka);
        panel.SetEnabled(QStringLiteral("b_Delete"), true);
        panel.SetEnabled(QStringLiteral("cb_ReturnLines"), true);
    } else {
        // A new area has no stored object to delete, so neither deletion nor the return of its
        // lines is offered.
        panel.SetEnabled(QStringLiteral("b_Delete"), false);
        panel.SetEnabled(QStringLiteral("cb_ReturnLines"), false);
        if (!SRFOnly) ProposeArea();
    }
    panel.FocusFirst();
    TKavraDialog::DoIt();
    // Read for any result, because the caller needs it after 3, when nothing else is written back.
    ReturnLines = panel.Checked(QStringLiteral("cb_ReturnLines"));
    // Only OK changes the area. For other results the caller acts on Result, and this run sets no
    // output.
    if (Result == 1) {
        TGeometryElement* target = existing;
        if (!target) {
            if (SRFOnly)
                target = new TSRFPlocha();
            else
                target = new TTEZPlocha();
            // The new object takes over the drawn area, so the caller must give up its own
            // ownership after OK. The new object itself is left to whoever takes the output.
            target->SetGeometry(area);
            target->Update();
        }
        SetOutput(target);
        if (!SRFOnly) {
            area->SetPropertyStringByName(QStringLiteral("FixedArea"), panel.Text(QStringLiteral("ed_Area")));
            target->SetPropertyStringByName(
                QStringLiteral("NALEHAVOST"), panel.Text(QStringLiteral("ed_Nalehavost")));
            target->SetPropertyStringByName(
                QStringLiteral("ZPUSOB"), panel.Text(QStringLiteral("ed_Zpusob")));
        }
        // OK sets this to 15 on new and existing objects alike, replacing an earlier value.
        target->SetPropertyStringByName(QStringLiteral("Barva"), QStringLiteral("15"));
        target->SetPropertyStringByName(QStringLiteral("ZNACKA"),
            panel.Visible(QStringLiteral("ComboSRF")) ? panel.Combo().Text()
                                                      : panel.Text(QStringLiteral("ed_Srafa")));
    }
    // Kept after cancelling too, so the next run opens with the hatch control last chosen.
    SRFPictures = panel.Checked(QStringLiteral("cb_SRFPictures"));
}

int TTezPDialog::AskWithoutWindow()
{
    TTezPDialogPanel& panel = Panel();
    // Choices 3 and 4 are listed when their buttons are usable, so DoIt must have set up the panel
    // before this runs.
    QStringList choices {QStringLiteral("1 OK"), QStringLiteral("2 Storno")};
    if (panel.Enabled(QStringLiteral("b_Delete"))) choices << QString::fromUtf8("3 Zrušit plochu");
    if (panel.Visible(QStringLiteral("b_SLU"))) choices << QStringLiteral("4 Hranici do SLU");
    const QString prompt = QStringLiteral("Skupina: ") + panel.Text(QStringLiteral("l_Skupina"))
        + QStringLiteral(", plocha: ") + panel.Text(QStringLiteral("l_Area")) + QStringLiteral(" m2. ")
        + choices.join(QStringLiteral(", "));
    const std::optional<QString> answer = dx::ui::ui().inputText(Caption(), prompt, QStringLiteral("1"));
    if (!answer) return 2;
    bool ok = false;
    // The whole answer must be a number: " 1 " is accepted after trimming, while "1 OK" fails to
    // convert and counts as 2.
    const int result = answer->trimmed().toInt(&ok);
    if (!ok || result < 1 || result > 4) return 2;
    // A number in range that was not offered is refused as well: 3 for a new area cancels.
    if (result == 3 && !panel.Enabled(QStringLiteral("b_Delete"))) return 2;
    if (result == 4 && !panel.Visible(QStringLiteral("b_SLU"))) return 2;
    // The answer goes into the check box, from which DoIt copies it to ReturnLines.
    if (result == 3 && panel.Enabled(QStringLiteral("cb_ReturnLines")))
        panel.SetChecked(QStringLiteral("cb_ReturnLines"),
            dx::ui::ui().askYesNo(QStringLiteral("Po zrušení vrátit linie?"), Caption()));
    if (result != 1) return result;
    // False means cancelled. A hidden control counts as answered, so hatch mode passes all three
    // value prompts without asking.
    auto ask = [&](const char* control, const QString& label) {
        const QString name = QLatin1String(control);
        if (!panel.Visible(name)) return true;
        const std::optional<QString> value = dx::ui::ui().inputText(Caption(), label, panel.Text(name));
        if (!value) return false;
        panel.SetText(name, *value);
        return true;
    };
    // The first cancelled prompt stops the rest. Answers given before it stay in the panel, but
    // they don't reach the area because DoIt writes for 1 alone.
    if (!ask("ed_Area", QString::fromUtf8("Výměra")) || !ask("ed_Zpusob", QString::fromUtf8("Způsob"))
        || !ask("ed_Nalehavost", QString::fromUtf8("Naléhavost")))
        return 2;
    // The hatch is asked for in both modes, with the text of the visible control as the default.
    const QString hatch = panel.Visible(QStringLiteral("ComboSRF")) ? panel.Combo().Text()
                                                                    : panel.Text(QStringLiteral("ed_Srafa"));
    const std::optional<QString> value = dx::ui::ui().inputText(Caption(), QString::fromUtf8("Šrafa"), hatch);
    if (!value) return 2;
    // As in DoIt, a known code chooses its item and an unknown one becomes typed text. Text()
    // gives the same string either way, so the write-back needs no distinction.
    if (panel.Visible(QStringLiteral("ComboSRF"))) {
        TPictureCombo& combo = panel.Combo();
        int found = -1;
        for (int i = 0; i < combo.Count() && found < 0; ++i)
            if (combo.ItemText(i) == *value) found = i;
        if (found >= 0)
            combo.SetCurrentIndex(found);
        else
            combo.SetText(*value);
    } else {
        panel.SetText(QStringLiteral("ed_Srafa"), *value);
    }
    return 1;
}

// ---------------------------------------------------------------- TPrepareARESymbols

KAVRA_IMPLEMENT(TPrepareARESymbols, kUnit)

void TPrepareARESymbols::FillARESymbolsList(QStringList& list)
{
    list.clear();
    // Asked for on each call, so a changed service directory takes effect with the next list.
    const QString dir = EngineServiceDirectory();
    TPlosneZnacky symbols(QDir(dir).filePath(QStringLiteral("Srafy.txt")));
    list = symbols.VratListKodu();
}

QImage TPrepareARESymbols::HatchPicture(const QString& code, int width, int height)
{
    // At least one pixel each way, because a QImage of zero width or height is null and can't be
    // painted on.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    bool ok = false;
    int symbol = code.trimmed().toInt(&ok);
    if (!ok) symbol = 1;
    auto unit = std::make_unique<Tgis_UserAreaElement>();
    auto* square = new TAreaElement();
    const double w = image.width(), h = image.height();
    // A closed ring over the whole image in pixel units, with the first point repeated at the end:
    // for 30 by 20 it runs (0,0), (30,0), (30,20), (0,20), (0,0).
    square->SetCoords({{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}});
    square->RecalculateRect();
    unit->SetGeometry(square);
    unit->Znacka = symbol;
    unit->Update();
    auto* device = new TBitmapDevice();
    device->SetBitmap(&image);
    // The same grey as the fill above: 240 * 65536 + 240 * 256 + 240 = 15790320. Change both
    // together, or page and image no longer match.
    device->Page()->SetColor(15790320);
    device->Projection()->ChangeProjection({w / 2, h / 2}, device->Page()->HRes(), device->Page());
    {
        // The inner block ends the renderer's life before the device it draws on is deleted, and
        // its input is taken away while the unit still exists.
        Tgis_UserAreaElementInterpret renderer;
        renderer.Reset(device);
        renderer.SetInput(unit.get());
        renderer.DoIt();
        renderer.Close();
        renderer.SetInput(nullptr);
    }
    // Detaches the device from the local image before the device goes and the image is returned.
    device->SetBitmap(nullptr);
    delete device;
    return image;
}

void TPrepareARESymbols::FillComboBoxEx(TPictureCombo& combo, const QStringList& list, int width, int height)
{
    combo.Clear();
    // Leaves before the black item is added, so an empty list gives an empty combo.
    if (list.isEmpty()) return;
    combo.SetPictureSize(width, height);
    QImage black(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    black.fill(Qt::black);
    combo.AddItem(QStringLiteral("1"), black, 0);
    StartProgress(QStringLiteral("Prepare Symbols"), 0, int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        // The black item has data 0 and code i gets i + 1, so an item's data equals its index:
        // with codes 1500 and 1501 they carry 1 and 2.
        combo.AddItem(list[i], HatchPicture(list[i], width, height), i + 1);
        SetProgress(i + 1);
        ProcessPendingMessages();
    }
    EndProgress();
    // Leaves nothing chosen and the text empty; the caller sets the stored hatch afterwards.
    combo.SetCurrentIndex(-1);
}

// ---------------------------------------------------------------- TFindDETforTEZ

KAVRA_IMPLEMENT(TFindDETforTEZ, kUnit)

void TFindDETforTEZ::DescribeClass(TClassBuilder<TFindDETforTEZ>& b)
{
    using T = TFindDETforTEZ;
    b.prop("DET", &T::DET, &T::SetDET);
    b.prop("TEZ", &T::TEZ, &T::SetTEZ);
}

// The layer is held as a handle and looked up on each call. The result is null when nothing is
// found or the element is no TEntity.
TEntity* TFindDETforTEZ::DET() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_det)); }
TEntity* TFindDETforTEZ::TEZ() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_tez)); }

void TFindDETforTEZ::DoIt()
{
    // Reset before any early return, so a run that stops doesn't report the count of the run
    // before.
    Assigned = 0;
    TEntity* det = DET();
    TEntity* tez = TEZ();
    if (!det || !tez) {
        dx::ui::ui().message(QString::fromUtf8("Chybí jedna z vrstev DET nebo TEZ"));
        return;
    }
    // Returns before the progress starts, whose upper bound would be -1 here.
    if (tez->Count() == 0) return;
    auto tree = std::make_unique<TRectEntityQTree>();
    // Any valid rectangle goes into the tree, not just stand groups; the type of a hit is checked
    // after the search.
    for (int i = 0; i < det->Count(); ++i)
        if (auto* r = dynamic_cast<TRectEntity*>(det->Get(i)); r && r->IsValid()) tree->Extend(r);
    auto finder = std::make_unique<TFindRectEntityInQTreeByXY>();
    finder->SetInput(tree.get());
    StartProgress(QString::fromUtf8("Zařazování těžebních ploch ke skupinám"), 0, tez->Count() - 1);
    SetProgressText(QStringLiteral("0/0"));
    // The areas move between collections: the list is taken first.
    std::vector<quint32> areas;
    for (int i = 0; i < tez->Count(); ++i)
        if (dynamic_cast<Tgis_UserAreaElement*>(tez->Get(i))) areas.push_back(ElementHandle(tez->Get(i)));
    int examined = 0;
    for (quint32 handle : areas) {
        // The handle is looked up again at its turn, and an area that no longer resolves is
        // counted as examined and skipped.
        auto* area = dynamic_cast<Tgis_UserAreaElement*>(ElementFromHandle(handle));
        ++examined;
        if (!area) continue;
        // Cleared before the search, so a miss can't pass on the group found for the previous
        // area.
        finder->SetOutput(nullptr);
        finder->X = area->AbsRefX();
        finder->Y = area->AbsRefY();
        finder->Tolerance = 0;
        finder->DoIt();
        auto* group = dynamic_cast<Tgis_PorostniSkupina*>(finder->Output());
        finder->SetOutput(nullptr);
        // A hit must be a stand group and not itself a user area, so an area isn't hung under
        // another area. Without such a hit it stays in its collection.
        if (!group || dynamic_cast<Tgis_UserAreaElement*>(group)) continue;
        // This may move the area out of TEZ, which is why the loop runs over handles and not over
        // the collection's indices.
        area->SetSkupinaUnit(group);
        ++Assigned;
        // Progress counts from 0 and moves on an assignment only. With two areas assigned and a
        // third outside all groups, the text ends as "2/2".
        SetProgress(examined - 1);
        SetProgressText(QStringLiteral("%1/%2").arg(Assigned).arg(examined));
    }
    finder->SetInput(nullptr);
    EndProgress();
}
