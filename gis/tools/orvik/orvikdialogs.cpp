/*
 * Drives the colour picker and the Orvik line dialog, which shows a line's kind, colour, symbol
 * and accuracy and writes them back. Each dialog works through a panel, made by the installed
 * factory for a dialog form or else a plain one in memory, so the same code runs with or without a
 * window. The kind list is filled from the world's catalogue; DoIt then loads the line into the
 * panel, lets the base dialog or the user's handler ask, and writes only after an accepting
 * answer. Values outside their range are refused and reported, and the line keeps its own. The
 * panel's selection is mirrored in m_activeDruhIndex, which outlives a refill of the list.
 */
#include "gis/tools/orvik/orvikdialogs.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <map>

namespace {
const char* const kUnitOrvikDialogs = "OrvikDialogs";

// Hands out the pointer itself by reference, so the setter below assigns through it. The local
// static is null until a factory is installed.
TOrvikDialogFactory*& InstalledFactory()
{
    static TOrvikDialogFactory* factory = nullptr;
    return factory;
}

// The answers after which the dialog's values go to the line.
bool AppliesValues(int result)
{
    switch (result) {
    case ldrEnd:
    case ldrDeleteLine:
    case ldrDeletePoint:
    case ldrClose:
    case ldrContinue:
    case ldrSwap:
        return true;
    // A result not listed makes DoIt return before it touches the line's attributes.
    default:
        return false;
    }
}

// A whole number, or fallback.
int IntegerOr(const QString& text, int fallback)
{
    // Empty, non-numeric and overflowing text all clear ok: " 12 " gives 12, "12a" gives the
    // fallback.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Each value given for a line: within its range it is set, else the line
// keeps its own and the value is named in what returns.
struct TFitting {
    QStringList refused;
    // The range is checked on the int before the cast to the field's own type, so 40000 for a kind
    // is refused instead of being narrowed into some other number.
    template <class Field> void Set(Field& field, int value, int low, int high, const char* what)
    {
        if (value < low || value > high) {
            // One entry reads like "druh 40000 (-32768 až 32767)".
            refused << QStringLiteral("%1 %2 (%3 až %4)")
                           .arg(QString::fromUtf8(what))
                           .arg(value)
                           .arg(low)
                           .arg(high);
            return;
        }
        field = Field(value);
    }
    // Kind, colour, symbol and accuracy onto the line.
    void Apply(TOrvikLineElement& line, int druh, int barva, int znacka, int presnost)
    {
        // The four are independent: a refused kind does not stop the colour after it from being
        // set.
        Set(line.Druh, druh, -32768, 32767, "druh");
        Set(line.Barva, barva, -32768, 32767, "barva");
        Set(line.Znacka, znacka, 0, kOrvikZnackaMax, "značka");
        Set(line.Presnost, presnost, 0, kOrvikPresnostMax, "atr. původu");
    }
    void Report(const QString& caption) const
    {
        // One message names all refused values together; nothing is shown when every value fitted.
        if (refused.isEmpty()) return;
        dx::ui::ui().message(QString::fromUtf8("Hodnoty mimo rozsah se nepoužily, linie si ponechala své: ")
                + refused.join(QStringLiteral(", ")),
            dx::ui::MessageKind::Warning, caption);
    }
};

class TPlainColorPanel : public TColorPickerPanel {
public:
    void Prepare(int) override { }
};

// Keeps in memory what a window's panel would show. Its setters do not call OnKindChange, so the
// dialog calls ComboDruhChange itself after moving the selection.
class TPlainOrvikLinePanel : public TOrvikLinePanel {
public:
    void ClearKinds() override
    {
        m_kinds.clear();
        // The old index would point into the emptied list.
        m_index = -1;
    }
    void AddKind(const QString& text, TOrvikDruh* kind) override
    {
        // The kind is kept as a handle, not a pointer. Kind() resolves and casts it at each call,
        // so an entry whose handle yields no TOrvikDruh reads as null and only its text counts.
        m_kinds.push_back({text, ElementHandle(kind)});
    }
    int KindCount() const override { return int(m_kinds.size()); }
    QString KindText(int index) const override
    {
        return index >= 0 && index < KindCount() ? m_kinds[size_t(index)].text : QString();
    }
    TOrvikDruh* Kind(int index) const override
    {
        return index >= 0 && index < KindCount()
            ? dynamic_cast<TOrvikDruh*>(ElementFromHandle(m_kinds[size_t(index)].kind))
            : nullptr;
    }
    int KindIndex() const override { return m_index; }
    // Any index outside the list means no selection: 3 in a list of three entries becomes -1.
    void SetKindIndex(int index) override { m_index = index >= 0 && index < KindCount() ? index : -1; }
    // Only the caption is kept. It carries the palette index as text, and the dialog reads the
    // colour back from it.
    void SetColor(const QString& caption, qint32) override { m_color = caption; }
    QString ColorCaption() const override { return m_color; }
    // Cut to the allowed range without notice, so -1 is stored as 0; a caller that wants to report
    // a bad value must check it first.
    void SetZnacka(int v) override { m_znacka = qBound(0, v, kOrvikZnackaMax); }
    int Znacka() const override { return m_znacka; }
    void SetPresnost(int v) override { m_presnost = qBound(0, v, kOrvikPresnostMax); }
    int Presnost() const override { return m_presnost; }
    void SetDynamicProps(const QStringList& names) override
    {
        // Rows follow the new names, and a name that stays keeps its value: rows a=1, b=2 given
        // the names b, c become b=2 and c empty.
        std::map<QString, QString> kept;
        for (const auto& [name, value] : m_rows) kept[name] = value;
        m_rows.clear();
        for (const QString& n : names) m_rows.emplace_back(n, kept.count(n) ? kept[n] : QString());
    }
    QStringList DynamicPropNames() const override
    {
        QStringList names;
        for (const auto& row : m_rows) names << row.first;
        return names;
    }
    QString DynamicProp(const QString& name) const override
    {
        for (const auto& row : m_rows)
            if (row.first == name) return row.second;
        return QString();
    }
    void SetDynamicProp(const QString& name, const QString& value) override
    {
        // A name without a row is ignored, so SetDynamicProps has to come before the values.
        for (auto& row : m_rows)
            if (row.first == name) row.second = value;
    }

private:
    struct Entry {
        QString text;
        quint32 kind = 0;
    };
    std::vector<Entry> m_kinds;
    int m_index = -1;
    QString m_color = QStringLiteral("0");
    int m_znacka = 0;
    int m_presnost = 0;
    std::vector<std::pair<QString, QString>> m_rows;
};
}  // namespace

std::unique_ptr<TColorPickerPanel> MakePlainColorPanel() { return std::make_unique<TPlainColorPanel>(); }

std::unique_ptr<TOrvikLinePanel> MakePlainOrvikLinePanel()
{
    return std::make_unique<TPlainOrvikLinePanel>();
}

TOrvikDialogFactory* OrvikDialogFactory() { return InstalledFactory(); }

// Returns the former factory so the caller can put it back; neither one is freed here.
TOrvikDialogFactory* SetOrvikDialogFactory(TOrvikDialogFactory* factory)
{
    TOrvikDialogFactory* old = InstalledFactory();
    InstalledFactory() = factory;
    return old;
}

qint32 OrvikPaletteColor(int index) { return EnginePalette()->GetColor(index); }

// A kind named "Cesta" with code 210 reads "Cesta[210]".
QString OrvikKindEntryText(const TOrvikDruh& kind)
{
    return kind.GetName() + QLatin1Char('[') + QString::number(kind.KOD) + QLatin1Char(']');
}

// The first child list of that name, or a new empty one added to the owner, so a later call finds
// the same list.
TIntegerListElement* OrvikCodeList(TEntity& owner, const QString& name)
{
    for (int i = 0; i < owner.Count(); ++i)
        if (auto* list = dynamic_cast<TIntegerListElement*>(owner.Get(i)); list && list->GetName() == name)
            return list;
    auto* list = new TIntegerListElement();
    list->SetName(name);
    owner.AddElement(list);
    return list;
}

QString OrvikCodesText(TIntegerListElement* codes)
{
    QStringList parts;
    for (int i = 0; i < codes->Count(); ++i) parts << QString::number(codes->GetInteger(i));
    return parts.join(QLatin1Char(','));
}

// Blank parts are dropped and the rest trimmed: "a, ,b," gives a and b.
QStringList OrvikNames(const QString& text)
{
    QStringList names;
    for (const QString& part : text.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty()) names << part.trimmed();
    return names;
}

// Fills the panel and the code list together. "ALL", in any case of letters, offers the whole
// catalogue; other text is a list of codes. Entries come in the catalogue's order, not the text's:
// "5,2" over kinds 2 and 5 lists 2 first. A code with no kind stays in the code list but gets no
// entry.
void FillOrvikKinds(
    TOrvikLinePanel& panel, TOrvikDruhCollection* kinds, TIntegerListElement* codes, const QString& text)
{
    const bool all = text.trimmed().toUpper() == u"ALL";
    // Under "ALL" the codes are appended one by one below, so earlier ones must be gone first.
    codes->FreeAll();
    if (!all) codes->SetValuesString(text);
    panel.ClearKinds();
    // One pass over the kinds, each code looked up in a set: a catalogue
    // of thousands of kinds fills the list at once.
    QSet<qint32> offered;
    for (int i = 0; !all && i < codes->Count(); ++i) offered.insert(codes->GetInteger(i));
    for (int i = 0; i < kinds->Count(); ++i) {
        auto* kind = dynamic_cast<TOrvikDruh*>(kinds->Get(i));
        if (!kind) continue;
        // The code list thus holds real codes after "ALL", and that is what DruhyList returns.
        if (all)
            codes->AddInteger(kind->KOD);
        else if (!offered.contains(kind->KOD))
            continue;
        panel.AddKind(OrvikKindEntryText(*kind), kind);
    }
}

// ---------------------------------------------------------------- TSimpleColordialog

KAVRA_IMPLEMENT(TSimpleColordialog, kUnitOrvikDialogs)

void TSimpleColordialog::DescribeClass(TClassBuilder<TSimpleColordialog>& b)
{
    b.prop(
        "color", [](TSimpleColordialog* d) { return d->color; },
        [](TSimpleColordialog* d, qint32 v) { d->color = v; });
}

TSimpleColordialog::TSimpleColordialog() = default;

// The panel may have been made for the form, so it goes while the base part of the dialog still
// stands.
TSimpleColordialog::~TSimpleColordialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TSimpleColordialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get())) {
        // No buttons are needed, as picking a colour closes the dialog through OnPick.
        dialog->SetButtonsVisible(false);
        // With no factory, or one that returns no panel, m_panel is left alone and Panel()
        // supplies the plain one.
        if (TOrvikDialogFactory* factory = OrvikDialogFactory())
            if (std::unique_ptr<TColorPickerPanel> panel = factory->CreateColorPanel(*dialog))
                m_panel = std::move(panel);
    }
    return form;
}

TColorPickerPanel& TSimpleColordialog::Panel()
{
    // Asked for first, so that a panel made in CreateForm is in place before the plain one is
    // considered.
    Form();
    if (!m_panel) m_panel = MakePlainColorPanel();
    if (!m_panel->OnPick)
        m_panel->OnPick = [this](int c) {
            // The colour is stored before the modal result is set, so it is there for whoever sees
            // the dialog end.
            color = c;
            SetModalResult(1);
        };
    return *m_panel;
}

void TSimpleColordialog::DoIt()
{
    Panel().Prepare(color);
    TKavraDialog::DoIt();
}

int TSimpleColordialog::AskWithoutWindow()
{
    const std::optional<QString> answer
        = dx::ui::ui().inputText(Caption(), QStringLiteral("Barva (0 až 15):"), QString::number(color));
    // No answer means the question was cancelled.
    if (!answer) return ldrStorno;
    bool ok = false;
    const int c = answer->trimmed().toInt(&ok);
    // Text that is no number, or a number such as 16, counts as a cancel and leaves color as it
    // was.
    if (!ok || c < 0 || c > 15) return ldrStorno;
    color = c;
    // The same result that a pick in the panel gives.
    return 1;
}

// ---------------------------------------------------------------- TOrvikLineDialog

KAVRA_IMPLEMENT(TOrvikLineDialog, kUnitOrvikDialogs)

void TOrvikLineDialog::DescribeClass(TClassBuilder<TOrvikLineDialog>& b)
{
    using D = TOrvikLineDialog;
    b.prop("DruhyList", &D::DruhyList, &D::SetDruhyList);
    b.prop("ActiveDruhIndex", &D::ActiveDruhIndex, &D::SetActiveDruhIndex);
    b.prop(
        "Presnost", [](D* d) { return d->Presnost; }, [](D* d, qint32 v) { d->Presnost = v; });
    b.prop("DynamicProps", &D::DynamicProps, &D::SetDynamicProps);
    b.readOnly("ActiveDruh", &D::ActiveDruh).never();
    b.readOnly("ActiveDruhText", &D::ActiveDruhText).never();
    b.readOnly("Druhy", &D::Druhy).never();
}

TOrvikLineDialog::TOrvikLineDialog() = default;

TOrvikLineDialog::~TOrvikLineDialog() { m_panel.reset(); }

// Looked up anew at each call. Null without a world, a model or a catalogue in it, so callers have
// to check.
TOrvikDruhy* TOrvikLineDialog::Catalogue()
{
    TWorld* world = World();
    TEntity* model = world ? world->ObjectModel() : nullptr;
    return model ? dynamic_cast<TOrvikDruhy*>(model->FindElementClass(&TOrvikDruhy::StaticClass())) : nullptr;
}

std::unique_ptr<TToolForm> TOrvikLineDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TLineDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TOrvikDialogFactory* factory = OrvikDialogFactory())
            if (std::unique_ptr<TOrvikLinePanel> panel = factory->CreateOrvikLinePanel(*dialog)) {
                // What the plain panel held before the window came.
                if (m_panel) {
                    // Entries are added in their old order, so the old index still names the same
                    // kind; the selection can only be set once they are there.
                    for (int i = 0; i < m_panel->KindCount(); ++i)
                        panel->AddKind(m_panel->KindText(i), m_panel->Kind(i));
                    panel->SetKindIndex(m_panel->KindIndex());
                    panel->SetDynamicProps(m_panel->DynamicPropNames());
                }
                // The handlers are not carried over: the next OrvikPanel() call sets those that
                // are empty. References to the former panel end here.
                m_panel = std::move(panel);
            }
    return form;
}

TOrvikLinePanel& TOrvikLineDialog::OrvikPanel()
{
    // May replace m_panel through CreateForm, so it comes before the test for a missing panel.
    Form();
    if (!m_panel) m_panel = MakePlainOrvikLinePanel();
    if (!m_panel->OnKindChange) m_panel->OnKindChange = [this] { ComboDruhChange(); };
    if (!m_panel->OnColorClick) m_panel->OnColorClick = [this] { ColorPanelClick(); };
    return *m_panel;
}

TIntegerListElement* TOrvikLineDialog::Druhy() { return OrvikCodeList(*this, QStringLiteral("Druhy")); }

void TOrvikLineDialog::SetDruhyList(const QString& text)
{
    m_druhyListText = text;
    FillKinds();
}

void TOrvikLineDialog::FillKinds()
{
    TOrvikDruhy* catalogue = Catalogue();
    // Without a catalogue the list stays as it is and only the text has been remembered.
    if (!catalogue) return;
    TIntegerListElement* codes = Druhy();
    TOrvikLinePanel& panel = OrvikPanel();
    FillOrvikKinds(panel, catalogue->L(), codes, m_druhyListText);
    // Clearing the list dropped the selection, so the remembered index is put back. If the new
    // list is too short for it, the plain panel selects nothing and ComboDruhChange remembers -1.
    panel.SetKindIndex(m_activeDruhIndex);
    ComboDruhChange();
}

// Built from the codes, not from the text that was set, so "ALL" reads back as the codes it stood
// for.
QString TOrvikLineDialog::DruhyList() { return OrvikCodesText(Druhy()); }

int TOrvikLineDialog::ActiveDruhIndex() { return OrvikPanel().KindIndex(); }

void TOrvikLineDialog::SetActiveDruhIndex(int index)
{
    m_activeDruhIndex = index;
    OrvikPanel().SetKindIndex(index);
    ComboDruhChange();
}

QStringList TOrvikLineDialog::DynamicPropNames() const { return OrvikNames(m_dynamicProps); }

void TOrvikLineDialog::SetDynamicProps(const QString& text) { m_dynamicProps = text; }

int TOrvikLineDialog::ActiveDruh()
{
    TOrvikLinePanel& panel = OrvikPanel();
    TOrvikDruh* kind = panel.Kind(panel.KindIndex());
    // 0 stands for no selection and also for an entry that is only a code without a catalogue
    // kind.
    return kind ? kind->KOD : 0;
}

QString TOrvikLineDialog::ActiveDruhText()
{
    TOrvikLinePanel& panel = OrvikPanel();
    return panel.KindText(panel.KindIndex());
}

void TOrvikLineDialog::ShowColor(int index)
{
    OrvikPanel().SetColor(QString::number(index), OrvikPaletteColor(index));
}

// Selecting a kind brings that kind's colour and symbol into the panel but leaves the accuracy.
// Callers that want other values must set them afterwards.
void TOrvikLineDialog::ComboDruhChange()
{
    TOrvikLinePanel& panel = OrvikPanel();
    // With an empty list the remembered index is kept, so an ActiveDruhIndex set before DruhyList
    // still takes effect when the list is filled.
    if (panel.KindCount() == 0) return;
    m_activeDruhIndex = panel.KindIndex();
    if (TOrvikDruh* kind = panel.Kind(m_activeDruhIndex)) {
        ShowColor(kind->Barva);
        panel.SetZnacka(kind->Znacka);
    }
}

void TOrvikLineDialog::ColorPanelClick()
{
    TOrvikLinePanel& panel = OrvikPanel();
    TSimpleColordialog picker;
    picker.SetCaption(QStringLiteral("Barvy"));
    picker.SetTop(Top());
    picker.SetLeft(Left() + Width() + 1);
    picker.color = IntegerOr(panel.ColorCaption(), 0);
    picker.DoIt();
    // After a cancel picker.color is still the colour passed in, so the panel shows the same one
    // again.
    ShowColor(picker.color);
}

// A kind is matched by identity, whatever its text; the text is compared only when there is no
// kind. -1 if nothing matches.
int TOrvikLineDialog::DruhIndex(TOrvikDruh* kind, const QString& text)
{
    TOrvikLinePanel& panel = OrvikPanel();
    for (int i = 0; i < panel.KindCount(); ++i) {
        if (kind && panel.Kind(i) == kind) return i;
        if (!kind && panel.KindText(i) == text) return i;
    }
    return -1;
}

void TOrvikLineDialog::SelectEntry(TOrvikDruh* kind, const QString& text)
{
    TOrvikLinePanel& panel = OrvikPanel();
    int index = DruhIndex(kind, text);
    if (index < 0) {
        // A kind outside the offered list is added at the end so that the line's present kind can
        // be shown; the code list is not changed.
        panel.AddKind(text, kind);
        index = panel.KindCount() - 1;
    }
    panel.SetKindIndex(index);
    m_activeDruhIndex = index;
}

void TOrvikLineDialog::DoIt()
{
    TElement* input = Input();
    auto* orvik = dynamic_cast<TOrvikLineElement*>(input);
    auto* bare = dynamic_cast<TPolyLineElement*>(input);
    // Only an Orvik line or a bare polyline is taken; with any other input, or none, the output is
    // not set either.
    if (!orvik && !bare) return;
    SetOutput(input);
    TOrvikDruhy* catalogue = Catalogue();
    TOrvikLinePanel& panel = OrvikPanel();
    const QStringList names = DynamicPropNames();
    panel.SetDynamicProps(names);

    double length = 0;
    int count = 0;
    if (orvik) {
        if (auto* line = dynamic_cast<TPolyLineElement*>(orvik->GetGeometry())) {
            length = line->Length();
            count = line->CoordsCount();
        }
        if (!OnUserLineDialog && catalogue) {
            TOrvikDruhCollection* lines = catalogue->L();
            // FindDruhKod leaves its find in ActualDruh, so the two calls belong together. With no
            // kind found, the bare code, such as "210", becomes the entry and is read back as a
            // number after the dialog.
            lines->FindDruhKod(orvik->Druh);
            if (TOrvikDruh* kind = lines->ActualDruh())
                SelectEntry(kind, OrvikKindEntryText(*kind));
            else
                SelectEntry(nullptr, QString::number(orvik->Druh));
        }
        // The line's own colour and symbol are shown, which may differ from those of its kind.
        ShowColor(orvik->Barva);
        panel.SetPresnost(orvik->Presnost);
        panel.SetZnacka(orvik->Znacka);
        for (const QString& name : names) panel.SetDynamicProp(name, orvik->GetPropertyStringByName(name));
    } else {
        // A bare polyline becomes the geometry of a new Orvik line, which replaces it as the
        // output.
        orvik = new TOrvikLineElement();
        orvik->CreateUUID();
        orvik->Touch();
        orvik->SetGeometry(bare);
        SetOutput(orvik);
        length = bare->Length();
        count = bare->CoordsCount();
        // Presnost holds the accuracy accepted last in the dialog, so the next new line starts
        // with it.
        panel.SetPresnost(Presnost);
    }
    // Nothing may be selected yet for a new line or when OnUserLineDialog is set; the first entry
    // then also brings its colour and symbol.
    if (panel.KindIndex() < 0 && panel.KindCount() > 0) {
        panel.SetKindIndex(0);
        ComboDruhChange();
    }

    // Taken before the dialog, so that Modified is set at the end only if an attribute really
    // differs; a refused value does not count as a change.
    const int druh0 = orvik->Druh, barva0 = orvik->Barva, znacka0 = orvik->Znacka,
              presnost0 = orvik->Presnost;
    if (OnUserLineDialog) {
        TPointLineSnapTool* snap = SnapTool();
        bool on = snap != nullptr;
        bool toLine = snap && snap->SnapToLine;
        bool toPoint = snap && snap->SnapToLinePoint;
        bool toBody = snap && snap->SnapToLineBody;
        double distance = snap ? snap->SnapDistance : 0;
        // The handler starts from the line's values and works on copies, so an answer that is not
        // accepted leaves the line's attributes and the snapping as they were.
        int druh = druh0, barva = barva0, znacka = znacka0, presnost = presnost0, result = 0;
        OnUserLineDialog(orvik, true, length, count, on, toLine, toPoint, toBody, distance, ActiveDruhText(),
            druh, barva, znacka, presnost, result);
        Result = result;
        if (!AppliesValues(Result)) return;
        TFitting fitting;
        fitting.Apply(*orvik, druh, barva, znacka, presnost);
        fitting.Report(Caption());
        if (snap) {
            snap->SnapToLine = toLine;
            snap->SnapToLinePoint = toPoint;
            snap->SnapToLineBody = toBody;
            snap->SnapDistance = distance;
        }
    } else {
        TLineDialog::DoIt();
        if (!AppliesValues(Result)) return;
        Presnost = panel.Presnost();
        int druh = orvik->Druh;
        if (catalogue) {
            // An entry without a kind holds just a code: "210" gives 210, and unreadable text
            // leaves the line's kind.
            if (TOrvikDruh* kind = panel.Kind(panel.KindIndex()))
                druh = kind->KOD;
            else
                druh = IntegerOr(panel.KindText(panel.KindIndex()), orvik->Druh);
        }
        TFitting fitting;
        fitting.Apply(
            *orvik, druh, IntegerOr(panel.ColorCaption(), orvik->Barva), panel.Znacka(), panel.Presnost());
        fitting.Report(Caption());
        if (!names.isEmpty()) {
            // A property holder is made only when there are names to store and the line has none.
            if (!orvik->Properties()) orvik->SetProperties(new TDynamicProperties());
            for (const QString& name : names)
                orvik->Properties()->SetPropertyStringByName(name, panel.DynamicProp(name));
        }
    }
    if (orvik->Druh != druh0 || orvik->Barva != barva0 || orvik->Znacka != znacka0
        || orvik->Presnost != presnost0)
        Modified = true;
}

int TOrvikLineDialog::AskWithoutWindow()
{
    // The base's questions come first; a refusal there skips the attributes and is passed on
    // unchanged.
    const int result = TLineDialog::AskWithoutWindow();
    if (!AppliesValues(result)) return result;
    TOrvikLinePanel& panel = OrvikPanel();
    TOrvikDruh* kind = panel.Kind(panel.KindIndex());
    const int druh = kind ? kind->KOD : IntegerOr(panel.KindText(panel.KindIndex()), 0);
    // The present values are offered as one text in the order they are read back, for example
    // "210,3,0,2".
    const QString shown = QString::number(druh) + QLatin1Char(',') + panel.ColorCaption() + QLatin1Char(',')
        + QString::number(panel.Znacka()) + QLatin1Char(',') + QString::number(panel.Presnost());
    const std::optional<QString> answer
        = dx::ui::ui().inputText(Caption(), QStringLiteral("Druh, barva, značka, atr. původu:"), shown);
    // Cancelling this second question leaves the panel as it is, while the base's accepted result
    // still stands.
    if (!answer) return result;
    const QStringList parts = answer->split(QLatin1Char(','));
    if (parts.size() > 0) {
        const int code = IntegerOr(parts[0], druh);
        // An unchanged code must not reselect the kind, as that would replace the colour and
        // symbol in the panel with the kind's own.
        if (code != druh) {
            TOrvikDruh* chosen = nullptr;
            if (TOrvikDruhy* catalogue = Catalogue()) {
                catalogue->L()->FindDruhKod(code);
                chosen = catalogue->L()->ActualDruh();
            }
            SelectEntry(chosen, chosen ? OrvikKindEntryText(*chosen) : QString::number(code));
            // The kind's colour and symbol come first and the later parts override them: "104"
            // takes both from kind 104, "104,3,0" sets colour 3 and symbol 0. Moved below the
            // colour, this call would undo it.
            ComboDruhChange();
        }
    }
    // A missing part leaves its value alone, and so does one that is no number.
    if (parts.size() > 1) ShowColor(IntegerOr(parts[1], IntegerOr(panel.ColorCaption(), 0)));
    // A symbol or accuracy beyond its spin box's range is not cut down to
    // it (as the panel would): the line keeps its own.
    TFitting fitting;
    if (parts.size() > 2) {
        int znacka = panel.Znacka();
        // Set changes the local copy only when the number is in range, so the panel gets back
        // either the new symbol or the one it had.
        fitting.Set(znacka, IntegerOr(parts[2], znacka), 0, kOrvikZnackaMax, "značka");
        panel.SetZnacka(znacka);
    }
    if (parts.size() > 3) {
        int presnost = panel.Presnost();
        fitting.Set(presnost, IntegerOr(parts[3], presnost), 0, kOrvikPresnostMax, "atr. původu");
        panel.SetPresnost(presnost);
    }
    fitting.Report(Caption());
    return result;
}
