#include "gis/window/editdialogs.h"

#include "gis/forms/scriptforms.h"
#include "gis/tools/edit/dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

namespace {

template <class W> W* Make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    widget->show();
    return widget;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    QLabel* label = Make<QLabel>(parent, name, x, y, w, 18);
    label->setText(text);
    return label;
}

// The line dialog's controls: two labels of values, the snap switches and
// one button per answer, each closing the window with its answer.
class TQtLinePanel : public TLineDialogPanel {
public:
    TQtLinePanel(TDialogForm& form, QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("TLineDialog_Form"));
        form.SetWidth(330);
        form.SetHeight(250);
        QWidget* client = ClientWidgetOf(&form);
        Label(client, "Label1", QStringLiteral("Délka:"), 8, 8, 90);
        m_length = Label(client, "l_length", QString(), 100, 8, 220);
        Label(client, "Label2", QStringLiteral("Počet bodů:"), 8, 28, 90);
        m_count = Label(client, "l_Count", QString(), 100, 28, 220);
        m_line = Make<QCheckBox>(client, "cb_SnapToLine", 8, 52, 100, 20);
        m_line->setText(QStringLiteral("Chytání"));
        m_point = Make<QCheckBox>(client, "cb_SnapToLinePoint", 24, 74, 110, 20);
        m_point->setText(QStringLiteral("Bodu linie"));
        m_body = Make<QCheckBox>(client, "cb_SnapToLineBody", 24, 96, 110, 20);
        m_body->setText(QStringLiteral("Těla linie"));
        Label(client, "Label3", QStringLiteral("vzdálenost(m):"), 140, 74, 100);
        m_distance = Make<QLineEdit>(client, "ed_SnapDistance", 240, 72, 70, 22);
        m_distance->setText(QStringLiteral("2"));
        QObject::connect(m_line, &QCheckBox::toggled, m_line, [this](bool on) { EnableSnap(on); });
        const struct {
            int result;
            const char* name;
            const char* caption;
            int x, y;
        } buttons[] = {
            {ldrEnd, "b_OK", "&Ukončit linii", 8, 128},
            {ldrStorno, "b_Storno", "&Storno", 112, 128},
            {ldrDeleteLine, "b_DeleteLine", "Zrušit linii", 216, 128},
            {ldrDeletePoint, "b_DeletePoint", "Zrušit &bod", 8, 160},
            {ldrClose, "b_Close", "U&zavřít", 112, 160},
            {ldrContinue, "b_Continue", "&Pokračovat", 216, 160},
            {ldrCopy, "b_CreateCopy", "vytvořit kopii linie", 8, 192},
            {ldrNext, "BitBtn1", "&Další", 112, 192},
            {ldrSwap, "b_Swap", "O&točit", 216, 192},
        };
        for (const auto& b : buttons) {
            QPushButton* button = Make<QPushButton>(client, b.name, b.x, b.y, 100, 26);
            button->setText(QString::fromUtf8(b.caption));
            button->setAutoDefault(false);
            const int result = b.result;
            QObject::connect(
                button, &QPushButton::clicked, button, [&form, result] { form.SetModalResult(result); });
            m_buttons[result] = button;
        }
        m_buttons[ldrCopy]->hide();
        m_buttons[ldrEnd]->setDefault(true);
        m_buttons[ldrEnd]->setFocus();
        EnableSnap(false);
    }
    void SetLengthText(const QString& text) override { m_length->setText(text); }
    QString LengthText() const override { return m_length->text(); }
    void SetCountText(const QString& text) override { m_count->setText(text); }
    QString CountText() const override { return m_count->text(); }
    void SetSnap(bool line, bool point, bool body, const QString& distance) override
    {
        m_line->setChecked(line);
        m_point->setChecked(point);
        m_body->setChecked(body);
        m_distance->setText(distance);
        EnableSnap(line);
    }
    bool SnapToLine() const override { return m_line->isChecked(); }
    bool SnapToLinePoint() const override { return m_point->isChecked(); }
    bool SnapToLineBody() const override { return m_body->isChecked(); }
    QString SnapDistance() const override { return m_distance->text(); }
    void SetButtonVisible(int result, bool visible) override
    {
        if (auto it = m_buttons.find(result); it != m_buttons.end()) it->second->setVisible(visible);
    }
    bool ButtonVisible(int result) const override
    {
        const auto it = m_buttons.find(result);
        return it != m_buttons.end() && !it->second->isHidden();
    }

private:
    void EnableSnap(bool on)
    {
        m_point->setEnabled(on);
        m_body->setEnabled(on);
        m_distance->setEnabled(on);
    }

    QLabel* m_length = nullptr;
    QLabel* m_count = nullptr;
    QCheckBox* m_line = nullptr;
    QCheckBox* m_point = nullptr;
    QCheckBox* m_body = nullptr;
    QLineEdit* m_distance = nullptr;
    std::map<int, QPushButton*> m_buttons;
};

class TQtEditDialogFactory : public TEditDialogFactory {
public:
    std::unique_ptr<TLineDialogPanel> CreateLinePanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtLinePanel>(form, dialog);
    }
};

}  // namespace

void InstallEditDialogWindows()
{
    static TQtEditDialogFactory factory;
    SetEditDialogFactory(&factory);
}
