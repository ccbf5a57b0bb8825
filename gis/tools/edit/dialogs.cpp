/*
 * Runs the question and answer dialogs for editing a line, a text or a point symbol. Each dialog
 * keeps its controls behind a panel: a factory's panel when a window form is made, otherwise a
 * plain one that just remembers values. DoIt fills the panel, lets the base dialog run and reads
 * the panel back, while AskWithoutWindow puts the same choices as a numbered text prompt and
 * answers with the same result codes. Panel() asks for the form before it looks at the panel, so a
 * factory has to be installed before the form is created. A factory's panel then takes over what
 * the plain one was told.
 */
#include "gis/tools/edit/dialogs.h"

#include "core/model/registry.h"
#include "core/values/values.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/render/symbols/textstyles.h"
#include "gis/tools/edit/snapping.h"
#include "platform/ui/userinteraction.h"

#include <QLocale>

#include <algorithm>
#include <map>

namespace {
const char* const kUnitDialogs = "t_LineDialogs";

// The static inside the function is set up on first use, so the order in which source files are
// initialised does not matter. It returns a reference so that SetEditDialogFactory can assign
// through it, and it holds null until a factory is installed.
TEditDialogFactory*& InstalledFactory()
{
    static TEditDialogFactory* factory = nullptr;
    return factory;
}

// Gives back exactly what it was told. Without a window the snap settings therefore come out of
// TLineDialog::DoIt as they went in.
class TPlainLinePanel : public TLineDialogPanel {
public:
    void SetLengthText(const QString& text) override { m_length = text; }
    QString LengthText() const override { return m_length; }
    void SetCountText(const QString& text) override { m_count = text; }
    QString CountText() const override { return m_count; }
    void SetSnap(bool line, bool point, bool body, const QString& distance) override
    {
        m_line = line;
        m_point = point;
        m_body = body;
        m_distance = distance;
    }
    bool SnapToLine() const override { return m_line; }
    bool SnapToLinePoint() const override { return m_point; }
    bool SnapToLineBody() const override { return m_body; }
    QString SnapDistance() const override { return m_distance; }
    // Keeps an entry only for buttons somebody has set. A number without an entry counts as
    // visible, even one that is no button, so whoever checks typed input has to test the range as
    // well.
    void SetButtonVisible(int result, bool visible) override { m_hidden[result] = !visible; }
    bool ButtonVisible(int result) const override
    {
        const auto it = m_hidden.find(result);
        return it == m_hidden.end() || !it->second;
    }

private:
    QString m_length;
    QString m_count;
    // Kept as text because the dialog passes the distance to and from the snap tool in the text
    // form of its property.
    QString m_distance = QStringLiteral("2");
    bool m_line = false, m_point = false, m_body = false;
    // The copy button starts hidden; only TLineDialog::SetFreeToChangeGeometry decides to show it.
    std::map<int, bool> m_hidden {{ldrCopy, true}};
};

// The button captions the question without a window names.
const std::pair<int, const char*> kButtons[] = {
    {ldrEnd, "Ukončit linii"},
    {ldrStorno, "Storno"},
    {ldrDeleteLine, "Zrušit linii"},
    {ldrDeletePoint, "Zrušit bod"},
    {ldrClose, "Uzavřít"},
    {ldrContinue, "Pokračovat"},
    {ldrCopy, "vytvořit kopii linie"},
    {ldrNext, "Další"},
    {ldrSwap, "Otočit"},
};
class TPlainTextPanel : public TTextDialogPanel {
public:
    void SetText(const QString& text) override { m_text = text; }
    QString Text() const override { return m_text; }
    void SetStyleItems(const QStringList& items) override
    {
        m_items = items;
        // The index belonged to the old list, so the choice is dropped and the caller has to
        // choose again after new items.
        m_index = -1;
    }
    void SetStyleChoice(int index, const QString&) override
    {
        // An index outside the list becomes -1, no choice. SetStyl relies on this when it passes
        // -1 for a code the list lacks.
        m_index = index >= 0 && index < m_items.size() ? index : -1;
    }
    int StyleIndex() const override { return m_index; }
    void SetNew(bool isNew) override { m_new = isNew; }
    bool ButtonEnabled(int result) const override
    {
        // Result 4 is refused in any state. A new text also refuses turn, copy and delete, as
        // there is no stored text yet for them to work on. Other numbers count as enabled, known
        // or not.
        if (result == 4) return false;
        return !m_new || (result != tdrTurn && result != tdrCopy && result != tdrDelete);
    }

private:
    QString m_text;
    QStringList m_items;
    int m_index = -1;
    bool m_new = false;
};

class TPlainPointPanel : public TPointDialogPanel {
public:
    void SetValueCaption(const QString& caption) override { m_caption = caption; }
    QString ValueCaption() const override { return m_caption; }
    void SetRange(int minimum, int maximum) override
    {
        m_min = minimum;
        // The upper bound is lifted to the lower one when the two are crossed, because std::clamp
        // needs ordered bounds. A range of 5 to 4 becomes 5 to 5. The value is then moved into the
        // new range, and widening the range later does not bring the old value back.
        m_max = std::max(minimum, maximum);
        m_value = std::clamp(m_value, m_min, m_max);
    }
    void SetValue(int value) override { m_value = std::clamp(value, m_min, m_max); }
    int Value() const override { return m_value; }
    void SetAngleEnabled(bool enabled) override { m_angle = enabled; }
    bool AngleEnabled() const override { return m_angle; }

private:
    QString m_caption = QString::fromUtf8("Naléhavost:");
    int m_min = 0, m_max = 4, m_value = 0;
    bool m_angle = false;
};

// The results AskWithoutWindow offers, in the order of the prompt. It is also the list a typed
// number must be found in.
const std::pair<int, const char*> kTextButtons[] = {
    {tdrOK, "OK"},
    {tdrStorno, "Storno"},
    {tdrTurn, "Otočit"},
    {tdrCopy, "Vytvořit kopii"},
    {tdrDelete, "Zrušit text"},
};
}  // namespace

std::unique_ptr<TPointDialogPanel> MakePlainPointPanel() { return std::make_unique<TPlainPointPanel>(); }

std::unique_ptr<TTextDialogPanel> MakePlainTextPanel() { return std::make_unique<TPlainTextPanel>(); }

std::unique_ptr<TLineDialogPanel> MakePlainLinePanel() { return std::make_unique<TPlainLinePanel>(); }

TEditDialogFactory* EditDialogFactory() { return InstalledFactory(); }

// Returns the factory installed before, so that a caller can put it back. Only the pointer is
// kept: the caller owns the factory and must keep it alive while it is installed.
TEditDialogFactory* SetEditDialogFactory(TEditDialogFactory* factory)
{
    TEditDialogFactory* old = InstalledFactory();
    InstalledFactory() = factory;
    return old;
}

// A length of exactly 0 gives a message instead of a number. Others get three decimals and the
// decimal sign of the default locale without a group separator, so 1234.5 reads 1234.500 or
// 1234,500.
QString LineLengthText(double length)
{
    if (length == 0) return QStringLiteral("Neni co měřit");
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(length, 'f', 3);
}

// ---------------------------------------------------------------- TSimpleLineDialog

KAVRA_IMPLEMENT(TSimpleLineDialog, kUnitDialogs)

void TSimpleLineDialog::DescribeClass(TClassBuilder<TSimpleLineDialog>& b)
{
    using D = TSimpleLineDialog;
    b.prop("SnapTool", &D::SnapTool, &D::SetSnapTool).never();
    b.prop("FreeToDelete", &D::FreeToDelete, [](D* d, bool v) { d->SetFreeToDelete(v); });
    b.prop("FreeToChangeGeometry", &D::FreeToChangeGeometry,
        [](D* d, bool v) { d->SetFreeToChangeGeometry(v); });
    b.prop("AllowSwapDirection", &D::AllowSwapDirection, [](D* d, bool v) { d->SetAllowSwapDirection(v); });
}

// The tool is held by its handle and looked up anew on each call. The result is null when none is
// set, so callers have to test it, as TLineDialog::DoIt does.
TPointLineSnapTool* TSimpleLineDialog::SnapTool() const
{
    return dynamic_cast<TPointLineSnapTool*>(ElementFromHandle(m_snapTool));
}

void TSimpleLineDialog::SetSnapTool(TPointLineSnapTool* tool) { m_snapTool = ElementHandle(tool); }

// ---------------------------------------------------------------- TLineDialog

KAVRA_IMPLEMENT(TLineDialog, kUnitDialogs)

TLineDialog::TLineDialog() = default;

// A factory's panel was made on the form, so it is dropped before the base classes are torn down.
TLineDialog::~TLineDialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TLineDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    auto* dialog = dynamic_cast<TDialogForm*>(form.get());
    if (dialog) {
        // The form's own buttons are hidden because the line results are chosen through the
        // buttons of the panel.
        dialog->SetButtonsVisible(false);
        if (TEditDialogFactory* factory = EditDialogFactory()) {
            std::unique_ptr<TLineDialogPanel> panel = factory->CreateLinePanel(*dialog);
            if (panel) {
                // What the plain panel was told before the window came.
                if (m_panel) {
                    // Only the visibility of the buttons is carried over. The length, count and
                    // snap texts need no copy, as DoIt sets them on each run.
                    for (const auto& [result, caption] : kButtons)
                        panel->SetButtonVisible(result, m_panel->ButtonVisible(result));
                }
                // This destroys the plain panel, so a reference taken from Panel() must not be
                // kept across the creation of the form.
                m_panel = std::move(panel);
            }
        }
    }
    return form;
}

TLineDialogPanel& TLineDialog::Panel()
{
    // Has to come before the test below: creating the form may already set m_panel to the
    // factory's panel, and a plain one made earlier would only be replaced.
    Form();
    if (!m_panel) m_panel = MakePlainLinePanel();
    return *m_panel;
}

void TLineDialog::SetFreeToDelete(bool v)
{
    TSimpleLineDialog::SetFreeToDelete(v);
    Panel().SetButtonVisible(ldrDeleteLine, v);
}

// Buttons that alter the points are shown or hidden together with the flag.
void TLineDialog::SetFreeToChangeGeometry(bool v)
{
    TSimpleLineDialog::SetFreeToChangeGeometry(v);
    TLineDialogPanel& panel = Panel();
    for (int result : {ldrDeletePoint, ldrClose, ldrSwap, ldrContinue}) panel.SetButtonVisible(result, v);
    // Copying is offered for a line whose points are locked but which may be deleted: v false with
    // FreeToDelete true shows the button, any other pair hides it. FreeToDelete is read at this
    // moment, so it should be set before this flag.
    panel.SetButtonVisible(ldrCopy, !v && FreeToDelete());
}

// Takes a bare line or a map object whose geometry is a line. With any other input it returns
// before it asks anything and leaves Result as it was.
void TLineDialog::DoIt()
{
    TElement* input = Input();
    auto* line = dynamic_cast<TPolyLineElement*>(input);
    if (!line)
        if (auto* g = dynamic_cast<TGeometryElement*>(input))
            line = dynamic_cast<TPolyLineElement*>(g->GetGeometry());
    if (!line) return;
    TLineDialogPanel& panel = Panel();
    const double length = line->Length();
    panel.SetLengthText(LineLengthText(length));
    panel.SetCountText(QString::number(line->CoordsCount()));
    TPointLineSnapTool* snap = SnapTool();
    // A handler replaces the dialog entirely: neither the window nor the text prompt comes up. The
    // variables start with the snap tool's settings, or with false and 0 when there is no tool,
    // and the handler may change them. Only its result and the four snap values are used
    // afterwards.
    if (OnUserLineDialog) {
        bool on = true;
        bool toLine = snap && snap->SnapToLine;
        bool toPoint = snap && snap->SnapToLinePoint;
        bool toBody = snap && snap->SnapToLineBody;
        double distance = snap ? snap->SnapDistance : 0;
        int druh = 0, barva = 0, znacka = 0, presnost = 0, result = 0;
        OnUserLineDialog(nullptr, true, length, line->CoordsCount(), on, toLine, toPoint, toBody, distance,
            QString(), druh, barva, znacka, presnost, result);
        // Stays 0 when the handler does not set a result.
        Result = result;
        if (snap) {
            snap->SnapToLine = toLine;
            snap->SnapToLinePoint = toPoint;
            snap->SnapToLineBody = toBody;
            snap->SnapDistance = distance;
        }
        return;
    }
    // The distance goes through the property's text form here and on the way back, so the property
    // itself does the conversion both ways.
    if (snap)
        panel.SetSnap(snap->SnapToLine, snap->SnapToLinePoint, snap->SnapToLineBody,
            snap->GetPropertyStringByName(QStringLiteral("SnapDistance")));
    TKavraDialog::DoIt();
    // The snap settings are taken back whatever the result is, a cancel included, because they
    // belong to the tool and not to the line.
    if (snap) {
        snap->SnapToLine = panel.SnapToLine();
        snap->SnapToLinePoint = panel.SnapToLinePoint();
        snap->SnapToLineBody = panel.SnapToLineBody();
        snap->SetPropertyStringByName(QStringLiteral("SnapDistance"), panel.SnapDistance());
    }
}

// Lists the visible buttons as number and caption and expects the number back, with 1 filled in
// beforehand. A dismissed prompt counts as ldrStorno.
int TLineDialog::AskWithoutWindow()
{
    TLineDialogPanel& panel = Panel();
    QStringList choices;
    for (const auto& [result, caption] : kButtons)
        if (panel.ButtonVisible(result))
            choices << QString::number(result) + QLatin1Char(' ') + QString::fromUtf8(caption);
    const QString prompt = QStringLiteral("Délka: ") + panel.LengthText() + QStringLiteral(", počet bodů: ")
        + panel.CountText() + QStringLiteral(". ") + choices.join(QStringLiteral(", "));
    const std::optional<QString> answer = dx::ui::ui().inputText(Caption(), prompt, QStringLiteral("1"));
    if (!answer) return ldrStorno;
    bool ok = false;
    const int result = answer->trimmed().toInt(&ok);
    // The range is tested along with the visibility because a panel may call a number it does not
    // know visible: the plain one does so for 99. Text that is no number, a number out of range
    // and a hidden button all end as a cancel.
    if (!ok || result < ldrEnd || result > ldrSwap || !panel.ButtonVisible(result)) return ldrStorno;
    return result;
}

// ---------------------------------------------------------------- TSimpleTextDialog

KAVRA_IMPLEMENT(TSimpleTextDialog, kUnitDialogs)

void TSimpleTextDialog::DescribeClass(TClassBuilder<TSimpleTextDialog>& b)
{
    using D = TSimpleTextDialog;
    b.prop(
        "Text", [](D* d) { return d->Text(); }, [](D* d, const QString& v) { d->SetText(v); });
    b.prop(
        "Styl", [](D* d) { return qint32(d->Styl()); }, [](D* d, qint32 v) { d->SetStyl(v); });
    b.prop(
        "New", [](D* d) { return d->New(); }, [](D* d, bool v) { d->SetNew(v); });
}

TSimpleTextDialog::TSimpleTextDialog() = default;

// Dropped first for the same reason as in TLineDialog: a factory's panel was made on the form.
TSimpleTextDialog::~TSimpleTextDialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TSimpleTextDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    auto* dialog = dynamic_cast<TDialogForm*>(form.get());
    if (dialog)
        if (TEditDialogFactory* factory = EditDialogFactory())
            if (std::unique_ptr<TTextDialogPanel> panel = factory->CreateTextPanel(*dialog)) {
                // What the plain panel was told before the window came.
                if (m_panel) panel->SetText(m_panel->Text());
                m_panel = std::move(panel);
                // The items go in before the choice, because a new list drops the choice, as in
                // the plain panel. The code is then looked up again by SetStyl.
                m_panel->SetStyleItems(m_items);
                SetStyl(m_styl);
                m_panel->SetNew(m_new);
            }
    return form;
}

// The style list and the new flag are kept in the dialog, so either kind of panel can be filled
// from them. The text is kept in the panel alone, which is why CreateForm has to copy it across.
TTextDialogPanel& TSimpleTextDialog::Panel()
{
    Form();
    if (!m_panel) {
        m_panel = MakePlainTextPanel();
        m_panel->SetStyleItems(m_items);
        m_panel->SetNew(m_new);
    }
    return *m_panel;
}

QString TSimpleTextDialog::Text() { return Panel().Text(); }

void TSimpleTextDialog::SetText(const QString& text) { Panel().SetText(text); }

// Fills two lists in step: m_items holds what is shown and m_codes the code at the same index. If
// the third style has the code 12, item 2 starts with "12 " and m_codes[2] is 12, which is how
// DoIt gets from the chosen index back to the code. Change both lists together or not at all.
void TSimpleTextDialog::SetStyly(const TTextStyles& styles)
{
    m_items.clear();
    m_codes.clear();
    for (const TTextStyle& style : styles.Styles()) {
        m_items << QString::number(style.Druh) + QLatin1Char(' ') + style.Nazev;
        m_codes << style.Druh;
    }
    Panel().SetStyleItems(m_items);
    // The new list dropped the choice, so a positive code set earlier is chosen again, now at its
    // place in this list.
    if (m_styl > 0) SetStyl(m_styl);
}

// The code is remembered even when the list does not have it. indexOf then gives -1, and the panel
// also gets the code as text.
void TSimpleTextDialog::SetStyl(int code)
{
    m_styl = code;
    Panel().SetStyleChoice(int(m_codes.indexOf(code)), QString::number(code));
}

void TSimpleTextDialog::SetNew(bool v)
{
    m_new = v;
    Panel().SetNew(v);
}

void TSimpleTextDialog::DoIt()
{
    TKavraDialog::DoIt();
    const int index = Panel().StyleIndex();
    // Without a valid choice the code stays as it was, so one that is missing from the list
    // survives the dialog.
    if (index >= 0 && index < m_codes.size()) m_styl = m_codes[index];
}

// Asks for the action first and for the text only after OK. The style is not asked for, so it
// stays as it is.
int TSimpleTextDialog::AskWithoutWindow()
{
    TTextDialogPanel& panel = Panel();
    QStringList choices;
    for (const auto& [result, caption] : kTextButtons)
        if (panel.ButtonEnabled(result))
            choices << QString::number(result) + QLatin1Char(' ') + QString::fromUtf8(caption);
    const QString prompt
        = QStringLiteral("Text: ") + panel.Text() + QStringLiteral(". ") + choices.join(QStringLiteral(", "));
    const std::optional<QString> answer = dx::ui::ui().inputText(Caption(), prompt, QStringLiteral("1"));
    if (!answer) return tdrStorno;
    bool ok = false;
    const int result = answer->trimmed().toInt(&ok);
    // The number must be in kTextButtons as well, since ButtonEnabled also accepts numbers that
    // are no button, such as 99. Whatever fails the test counts as a cancel.
    if (!ok || !panel.ButtonEnabled(result)
        || std::none_of(std::begin(kTextButtons), std::end(kTextButtons),
            [result](const auto& b) { return b.first == result; }))
        return tdrStorno;
    if (result != tdrOK) return result;
    const std::optional<QString> text
        = dx::ui::ui().inputText(Caption(), QStringLiteral("Text:"), panel.Text());
    // Cancelling the second prompt cancels the whole dialog and leaves the panel's text untouched.
    // An empty text that was confirmed is accepted.
    if (!text) return tdrStorno;
    panel.SetText(*text);
    return tdrOK;
}

// ---------------------------------------------------------------- TSimplePointDialog

KAVRA_IMPLEMENT(TSimplePointDialog, kUnitDialogs)

void TSimplePointDialog::DescribeClass(TClassBuilder<TSimplePointDialog>& b)
{
    using D = TSimplePointDialog;
    b.prop(
        "Druh", [](D* d) { return d->Druh; }, [](D* d, qint32 v) { d->Druh = v; });
    b.prop(
        "Symbol", [](D* d) { return d->Symbol; }, [](D* d, qint32 v) { d->Symbol = v; });
    // Read only because it is worked out from Value_ and the colour list and not stored.
    b.readOnly("Color", [](D* d) { return d->Color(); });
    b.prop(
        "Value_", [](D* d) { return d->Value_; }, [](D* d, qint32 v) { d->Value_ = v; });
    b.prop(
        "MinValue", [](D* d) { return d->MinValue(); }, [](D* d, qint32 v) { d->SetMinValue(v); });
    b.prop(
        "MaxValue", [](D* d) { return d->MaxValue(); }, [](D* d, qint32 v) { d->SetMaxValue(v); });
    b.prop(
        "ValueName", [](D* d) { return d->ValueName; }, [](D* d, const QString& v) { d->ValueName = v; });
    b.prop(
        "ValueCaption", [](D* d) { return d->ValueCaption(); },
        [](D* d, const QString& v) { d->SetValueCaption(v); });
    b.prop(
        "ColorList", [](D* d) { return d->ColorList(); }, [](D* d, const QString& v) { d->SetColorList(v); });
    b.prop(
        "ElementClassName", [](D* d) { return d->ElementClassName(); },
        [](D* d, const QString& v) { d->SetElementClassName(v); });
    b.prop(
        "AllowAngleChange", [](D* d) { return d->AllowAngleChange(); },
        [](D* d, bool v) { d->SetAllowAngleChange(v); });
    b.prop(
        "AngleCHange", [](D* d) { return d->AngleCHange; }, [](D* d, bool v) { d->AngleCHange = v; });
}

TSimplePointDialog::TSimplePointDialog() = default;

// As with the other two dialogs, the panel goes before the form it may have been made on.
TSimplePointDialog::~TSimplePointDialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TSimplePointDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    auto* dialog = dynamic_cast<TDialogForm*>(form.get());
    if (dialog)
        if (TEditDialogFactory* factory = EditDialogFactory())
            if (std::unique_ptr<TPointDialogPanel> panel = factory->CreatePointPanel(*dialog)) {
                // Only the caption has to be copied, as it is kept in the panel alone. The range
                // and the angle flag come from the dialog's own fields below, and DoIt sets the
                // value before it shows the panel.
                if (m_panel) panel->SetValueCaption(m_panel->ValueCaption());
                m_panel = std::move(panel);
                m_panel->SetRange(m_min, m_max);
                m_panel->SetAngleEnabled(m_allowAngle);
            }
    return form;
}

TPointDialogPanel& TSimplePointDialog::Panel()
{
    Form();
    if (!m_panel) {
        m_panel = MakePlainPointPanel();
        m_panel->SetRange(m_min, m_max);
        m_panel->SetAngleEnabled(m_allowAngle);
    }
    return *m_panel;
}

// Both bounds are passed on each time, and the dialog keeps them as given even when they are
// crossed for a moment. With a minimum of 5 and a maximum still at 4 the plain panel works with 5
// to 5; setting the maximum to 9 then gives 5 to 9.
void TSimplePointDialog::SetMinValue(qint32 v)
{
    m_min = v;
    Panel().SetRange(m_min, m_max);
}

void TSimplePointDialog::SetMaxValue(qint32 v)
{
    m_max = v;
    Panel().SetRange(m_min, m_max);
}

QString TSimplePointDialog::ValueCaption() { return Panel().ValueCaption(); }

void TSimplePointDialog::SetValueCaption(const QString& v) { Panel().SetValueCaption(v); }

void TSimplePointDialog::SetAllowAngleChange(bool v)
{
    m_allowAngle = v;
    Panel().SetAngleEnabled(v);
}

// The colours live in a child element named COLORS, which is made on first use. Even reading
// ColorList or Color therefore adds the child when it is not there yet.
TIntegerListElement* TSimplePointDialog::Colors()
{
    if (auto* list = dynamic_cast<TIntegerListElement*>(FindElementName(QStringLiteral("COLORS"))))
        return list;
    auto* list = new TIntegerListElement();
    list->SetName(QStringLiteral("COLORS"));
    AddElement(list);
    return list;
}

QString TSimplePointDialog::ColorList()
{
    TIntegerListElement* list = Colors();
    QStringList values;
    for (int i = 0; i < list->Count(); ++i) values << QString::number(list->GetInteger(i));
    return values.join(QLatin1Char(','));
}

void TSimplePointDialog::SetColorList(const QString& v)
{
    TIntegerListElement* list = Colors();
    // Emptied first so that the text replaces the old values.
    list->FreeAll();
    list->SetValuesString(v);
}

qint32 TSimplePointDialog::Color()
{
    TIntegerListElement* list = Colors();
    // Value_ is the index into the list. With the list "255,65280" a value of 1 gives 65280, while
    // 2 or a negative value gives 0.
    return Value_ >= 0 && Value_ < list->Count() ? list->GetInteger(Value_) : 0;
}

QString TSimplePointDialog::ElementClassName() const { return ElementClass ? ElementClass->name : QString(); }

void TSimplePointDialog::SetElementClassName(const QString& name)
{
    // Cleared before the lookup, so a name that fails leaves no class behind, and DoIt then does
    // nothing for a bare point. An empty name clears the class without a message.
    ElementClass = nullptr;
    if (name.isEmpty()) return;
    TElementClass cls = GetKavraClass(name);
    // Only classes derived from TGeometryElement are taken, because DoIt creates an object of this
    // class and puts the point into it as its geometry.
    if (cls && cls->InheritsFrom(&TGeometryElement::StaticClass())) {
        ElementClass = cls;
        return;
    }
    PostTextMsg(tm_AddToProtocol,
        GetName() + QStringLiteral(": ElementClass ") + name + QStringLiteral(" not found"));
}

// Runs the plain dialog alone, without wrapping a point, setting the output or writing any
// property.
void TSimplePointDialog::DialogDoIt() { TKavraDialog::DoIt(); }

// Accepts a bare point, for which a new object of ElementClass is made around it, or an existing
// map object, whose present value is read first. Without a class, or with any other input, it
// returns before the output is set.
void TSimplePointDialog::DoIt()
{
    TElement* input = Input();
    TGeometryElement* object = nullptr;
    if (auto* bare = dynamic_cast<TPointElement*>(input)) {
        if (!ElementClass) return;
        object = dynamic_cast<TGeometryElement*>(ElementClass->create());
        if (!object) return;
        object->SetGeometry(bare);
        object->Update();
    } else if ((object = dynamic_cast<TGeometryElement*>(input))) {
        bool ok = false;
        const qint32 value = ValueName.isEmpty() ? 0 : object->GetPropertyStringByName(ValueName).toInt(&ok);
        // Taken only when the property's text is a number. Otherwise, and when ValueName is empty,
        // Value_ keeps what it had, which may come from an earlier run.
        if (ok) Value_ = value;
    } else {
        return;
    }
    // Set before the question, so the object is there after a cancel too. Callers must look at
    // Result before they use it.
    SetOutput(object);
    int result = 1;
    if (!DontShowForm) {
        Panel().SetValue(Value_);
        TKavraDialog::DoIt();
        result = Result;
        // Read back on OK only, and the panel may have moved it: a stored 7 in a range of 0 to 4
        // is shown by the plain panel as 4, and OK makes Value_ 4.
        if (result == pdrOK) Value_ = Panel().Value();
        // OK clears the flag and the angle button sets it; the other results leave it as it was.
        if (result == pdrOK || result == pdrAngle) AngleCHange = result == pdrAngle;
    }
    // With DontShowForm nobody is asked and the values are written as after OK. This has to follow
    // the reading of Value_ above, since Color() picks the colour by it.
    if (DontShowForm || result == pdrOK) {
        // Properties the object does not have are passed over, so one dialog can serve classes
        // that lack some of them.
        auto set = [object](const QString& name, qint32 value) {
            if (!name.isEmpty() && object->HasPropertyByName(name))
                object->SetPropertyStringByName(name, QString::number(value));
        };
        set(QStringLiteral("DRUH"), Druh);
        set(QStringLiteral("Znacka"), Symbol);
        set(QStringLiteral("Barva"), Color());
        set(ValueName, Value_);
    }
}

int TSimplePointDialog::AskWithoutWindow()
{
    TPointDialogPanel& panel = Panel();
    QStringList choices {
        QStringLiteral("1 OK"), QStringLiteral("2 Storno"), QString::fromUtf8("3 Zrušit bod")};
    if (panel.AngleEnabled()) choices << QString::fromUtf8("4 Úhel");
    const QString prompt = panel.ValueCaption() + QLatin1Char(' ') + QString::number(panel.Value())
        + QStringLiteral(". ") + choices.join(QStringLiteral(", "));
    const std::optional<QString> answer = dx::ui::ui().inputText(Caption(), prompt, QStringLiteral("1"));
    if (!answer) return pdrStorno;
    bool ok = false;
    const int result = answer->trimmed().toInt(&ok);
    // The angle choice counts only while it is offered. Any other number outside the list and text
    // that is no number end as a cancel.
    if (!ok || result < pdrOK || result > pdrAngle || (result == pdrAngle && !panel.AngleEnabled()))
        return pdrStorno;
    if (result != pdrOK) return result;
    const std::optional<QString> value
        = dx::ui::ui().inputText(Caption(), panel.ValueCaption(), QString::number(panel.Value()));
    if (!value) return pdrStorno;
    // Unlike the text dialog, the second answer has to be a number, so an empty one cancels.
    const int typed = value->trimmed().toInt(&ok);
    if (!ok) return pdrStorno;
    // The panel applies its range here: 9 typed for 0 to 4 becomes 4 in the plain panel, and DoIt
    // reads that back.
    panel.SetValue(typed);
    return pdrOK;
}
