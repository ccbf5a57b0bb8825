#include "gis/tools/edit/dialogs.h"

#include "core/model/registry.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/edit/snapping.h"
#include "platform/ui/userinteraction.h"

#include <QLocale>

#include <map>

namespace {
const char* const kUnitDialogs = "t_LineDialogs";

TEditDialogFactory*& InstalledFactory()
{
    static TEditDialogFactory* factory = nullptr;
    return factory;
}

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
    void SetButtonVisible(int result, bool visible) override { m_hidden[result] = !visible; }
    bool ButtonVisible(int result) const override
    {
        const auto it = m_hidden.find(result);
        return it == m_hidden.end() || !it->second;
    }

private:
    QString m_length;
    QString m_count;
    QString m_distance = QStringLiteral("2");
    bool m_line = false, m_point = false, m_body = false;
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
}  // namespace

std::unique_ptr<TLineDialogPanel> MakePlainLinePanel() { return std::make_unique<TPlainLinePanel>(); }

TEditDialogFactory* EditDialogFactory() { return InstalledFactory(); }

TEditDialogFactory* SetEditDialogFactory(TEditDialogFactory* factory)
{
    TEditDialogFactory* old = InstalledFactory();
    InstalledFactory() = factory;
    return old;
}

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

TPointLineSnapTool* TSimpleLineDialog::SnapTool() const
{
    return dynamic_cast<TPointLineSnapTool*>(ElementFromHandle(m_snapTool));
}

void TSimpleLineDialog::SetSnapTool(TPointLineSnapTool* tool) { m_snapTool = ElementHandle(tool); }

// ---------------------------------------------------------------- TLineDialog

KAVRA_IMPLEMENT(TLineDialog, kUnitDialogs)

TLineDialog::TLineDialog() = default;

TLineDialog::~TLineDialog() { m_panel.reset(); }

std::unique_ptr<TToolForm> TLineDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    auto* dialog = dynamic_cast<TDialogForm*>(form.get());
    if (dialog) {
        dialog->SetButtonsVisible(false);
        if (TEditDialogFactory* factory = EditDialogFactory()) {
            std::unique_ptr<TLineDialogPanel> panel = factory->CreateLinePanel(*dialog);
            if (panel) {
                // What the plain panel was told before the window came.
                if (m_panel) {
                    for (const auto& [result, caption] : kButtons)
                        panel->SetButtonVisible(result, m_panel->ButtonVisible(result));
                }
                m_panel = std::move(panel);
            }
        }
    }
    return form;
}

TLineDialogPanel& TLineDialog::Panel()
{
    Form();
    if (!m_panel) m_panel = MakePlainLinePanel();
    return *m_panel;
}

void TLineDialog::SetFreeToDelete(bool v)
{
    TSimpleLineDialog::SetFreeToDelete(v);
    Panel().SetButtonVisible(ldrDeleteLine, v);
}

void TLineDialog::SetFreeToChangeGeometry(bool v)
{
    TSimpleLineDialog::SetFreeToChangeGeometry(v);
    TLineDialogPanel& panel = Panel();
    for (int result : {ldrDeletePoint, ldrClose, ldrSwap, ldrContinue}) panel.SetButtonVisible(result, v);
    panel.SetButtonVisible(ldrCopy, !v && FreeToDelete());
}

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
    if (OnUserLineDialog) {
        bool on = true;
        bool toLine = snap && snap->SnapToLine;
        bool toPoint = snap && snap->SnapToLinePoint;
        bool toBody = snap && snap->SnapToLineBody;
        double distance = snap ? snap->SnapDistance : 0;
        int druh = 0, barva = 0, znacka = 0, presnost = 0, result = 0;
        OnUserLineDialog(nullptr, true, length, line->CoordsCount(), on, toLine, toPoint, toBody, distance,
            QString(), druh, barva, znacka, presnost, result);
        Result = result;
        if (snap) {
            snap->SnapToLine = toLine;
            snap->SnapToLinePoint = toPoint;
            snap->SnapToLineBody = toBody;
            snap->SnapDistance = distance;
        }
        return;
    }
    if (snap)
        panel.SetSnap(snap->SnapToLine, snap->SnapToLinePoint, snap->SnapToLineBody,
            snap->GetPropertyStringByName(QStringLiteral("SnapDistance")));
    TKavraDialog::DoIt();
    if (snap) {
        snap->SnapToLine = panel.SnapToLine();
        snap->SnapToLinePoint = panel.SnapToLinePoint();
        snap->SnapToLineBody = panel.SnapToLineBody();
        snap->SetPropertyStringByName(QStringLiteral("SnapDistance"), panel.SnapDistance());
    }
}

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
    if (!ok || result < ldrEnd || result > ldrSwap || !panel.ButtonVisible(result)) return ldrStorno;
    return result;
}
