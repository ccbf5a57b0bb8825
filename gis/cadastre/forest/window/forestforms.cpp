/*
 * Builds the Qt controls of the two forest dialogs and puts them behind the panel interfaces that
 * the dialog logic talks to. InstallForestDialogWindows registers one factory for both kinds; the
 * factory finds the QDialog behind a TDialogForm, and the panel's constructor fills the form's
 * client widget. The harvest and hatch panel is then driven by control names, the link-loop panel
 * by a few direct calls. Clicks travel back as modal results, through OnSetArea or through
 * SluckaClicked. Both panels hold plain pointers to the widgets, so neither may be used once those
 * widgets are gone.
 */
#include "gis/cadastre/forest/window/forestforms.h"

#include "gis/cadastre/forest/linkloops.h"
#include "gis/cadastre/forest/tezdialog.h"
#include "gis/forms/scriptforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The label is returned so that the caller can register it with Put or change its font; captions
// that are never changed later are simply dropped.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    QLabel* label = MakeControl<QLabel>(parent, name, x, y, w, 18);
    label->setText(text);
    return label;
}

QPushButton* AnswerButton(TDialogForm& form, QWidget* client, const char* name, const QString& caption,
    int result, int x, int y, int w)
{
    QPushButton* button = MakeControl<QPushButton>(client, name, x, y, w, 26);
    button->setText(caption);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of them, for example the one that deletes the area.
    button->setAutoDefault(false);
    // The result is copied into the handler but the form is held by reference, so the form has to
    // live as long as the button can be clicked. Passing the button as context ends the connection
    // together with it.
    QObject::connect(button, &QPushButton::clicked, button, [&form, result] { form.SetModalResult(result); });
    return button;
}

// The combo of hatch pictures: each item its caption, picture and number.
class TQtPictureCombo : public TPictureCombo {
public:
    explicit TQtPictureCombo(QComboBox* combo) : m_combo(combo) { }
    void Clear() override
    {
        // Both lists are emptied together: ItemPicture relies on index i meaning the same item in
        // the combo and in m_pictures.
        m_combo->clear();
        m_pictures.clear();
    }
    void SetPictureSize(int width, int height) override { m_combo->setIconSize(QSize(width, height)); }
    void AddItem(const QString& caption, const QImage& picture, int data) override
    {
        m_combo->addItem(QIcon(QPixmap::fromImage(picture)), caption, data);
        // The image is kept beside the icon so that ItemPicture can give back what was added
        // instead of a copy converted through a pixmap.
        m_pictures.push_back(picture);
    }
    int Count() const override { return m_combo->count(); }
    QString ItemText(int index) const override { return m_combo->itemText(index); }
    QImage ItemPicture(int index) const override
    {
        return index >= 0 && index < int(m_pictures.size()) ? m_pictures[size_t(index)] : QImage();
    }
    // An index outside the list yields an invalid QVariant and so 0, which can't be told from an
    // item whose number is 0.
    int ItemData(int index) const override { return m_combo->itemData(index).toInt(); }
    void SetCurrentIndex(int index) override
    {
        m_combo->setCurrentIndex(index);
        // A negative index means nothing is chosen, so text typed by the user has to go too.
        if (index < 0) m_combo->setEditText(QString());
    }
    int CurrentIndex() const override
    {
        // An editable combo keeps its current index while the user types over the text. If item 2
        // reads "1501" and the text is changed to "1502", Qt still reports 2; the comparison turns
        // that into -1, so the typed text counts and not the old item.
        const int i = m_combo->currentIndex();
        return i >= 0 && m_combo->itemText(i) == m_combo->currentText() ? i : -1;
    }
    void SetText(const QString& text) override
    {
        // The index is dropped before the text is written, because setting the index also rewrites
        // the edit line; the other way round the new text would be lost.
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(text);
    }
    QString Text() const override { return m_combo->currentText(); }

private:
    QComboBox* m_combo;
    std::vector<QImage> m_pictures;
};

// Enter in an edit moves the focus to the next control, or presses OK.
class TEnterMoves : public QObject {
public:
    // The filter becomes a child of the object passed as parent, which deletes it; the callers
    // pass the edit being watched, so both end together.
    TEnterMoves(QObject* parent, std::function<void()> step) : QObject(parent), m_step(std::move(step)) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Qt::Key_Return is the main key and Qt::Key_Enter the one on the number pad; both
            // count.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_step();
                // Reporting the event as handled keeps the key from the edit and from QDialog,
                // which would otherwise press its default button on Enter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_step;
};

// Control access for the harvest and hatch dialog. The constructor lays the controls out and
// registers under their names those that the dialog may address; the string-based methods look
// them up there, and an unregistered name is quietly ignored or answered with an empty or false
// value.
class TQtTezPanel : public TTezPDialogPanel {
public:
    TQtTezPanel(TDialogForm& form, QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("TTezPDialog_Form"));
        form.SetWidth(330);
        form.SetHeight(300);
        QWidget* client = ClientWidgetOf(&form);
        Label(client, "Label_Plocha", QStringLiteral("Plocha:"), 8, 8, 60);
        Put("l_Area", Label(client, "l_Area", QString(), 72, 8, 160));
        Label(client, "Label_m2", QString::fromUtf8("m²"), 236, 8, 30);
        Label(client, "Label_Skupina", QStringLiteral("Skupina:"), 8, 30, 60);
        QLabel* skupina = Label(client, "l_Skupina", QString(), 72, 30, 240);
        QFont bold = skupina->font();
        bold.setBold(true);
        skupina->setFont(bold);
        Put("l_Skupina", skupina);
        Put("Label_Vymera", Label(client, "Label_Vymera", QString::fromUtf8("Výměra"), 8, 58, 80));
        auto* area = MakeControl<QLineEdit>(client, "ed_Area", 96, 54, 120, 24);
        Put("ed_Area", area);
        auto* setArea = MakeControl<QPushButton>(client, "b_SetArea", 220, 54, 24, 24);
        setArea->setText(QStringLiteral("*"));
        setArea->setAutoDefault(false);
        setArea->setToolTip(QString::fromUtf8("Znovu nastaví výměru dle porostní skupiny nebo plochy"));
        // OnSetArea is read at the moment of the click, so it may be assigned after the panel is
        // built, and an empty one does nothing. The handler captures the panel itself, which must
        // therefore exist as long as the button can be clicked.
        QObject::connect(setArea, &QPushButton::clicked, setArea, [this] {
            if (OnSetArea) OnSetArea();
        });
        Put("b_SetArea", setArea);
        Put("Label_Zpusob", Label(client, "Label_Zpusob", QString::fromUtf8("Způsob"), 8, 88, 80));
        auto* zpusob = MakeControl<QLineEdit>(client, "ed_Zpusob", 96, 84, 120, 24);
        Put("ed_Zpusob", zpusob);
        Put("Label_Nalehavost",
            Label(client, "Label_Nalehavost", QString::fromUtf8("Naléhavost"), 8, 118, 80));
        auto* nalehavost = MakeControl<QLineEdit>(client, "ed_Nalehavost", 96, 114, 120, 24);
        Put("ed_Nalehavost", nalehavost);
        Label(client, "Label_Srafa", QString::fromUtf8("Šrafa"), 8, 148, 80);
        auto* srafa = MakeControl<QLineEdit>(client, "ed_Srafa", 96, 144, 120, 24);
        Put("ed_Srafa", srafa);
        // The combo lies over ed_Srafa at 96, 144, so one of the two has to be hidden through
        // SetVisible.
        auto* combo = MakeControl<QComboBox>(client, "ComboSRF", 96, 144, 150, 26);
        // Setting free text works only on an editable combo; without this TQtPictureCombo::SetText
        // could not show a number that is not in the list.
        combo->setEditable(true);
        Put("ComboSRF", combo);
        m_combo = std::make_unique<TQtPictureCombo>(combo);
        auto* pictures = MakeControl<QCheckBox>(client, "cb_SRFPictures", 8, 178, 150, 20);
        pictures->setText(QString::fromUtf8("Šrafy graficky"));
        Put("cb_SRFPictures", pictures);
        auto* returnLines = MakeControl<QCheckBox>(client, "cb_ReturnLines", 160, 178, 170, 20);
        returnLines->setText(QString::fromUtf8("Po zrušení vrátit linie"));
        Put("cb_ReturnLines", returnLines);
        Put("b_SLU", AnswerButton(form, client, "b_SLU", QStringLiteral("Hranici do SLU"), 4, 8, 206, 140));
        Put("b_Delete",
            AnswerButton(form, client, "b_Delete", QString::fromUtf8("Zrušit plochu"), 3, 160, 206, 140));
        // The OK button is not created here but looked up in the dialog. If there is none, toOk
        // does nothing, though Enter is still swallowed.
        QPushButton* ok = dialog->findChild<QPushButton*>(QStringLiteral("b_OK"));
        // Clicking the button, not setting a result directly, sends Enter the same way as the
        // mouse; a disabled OK ignores it.
        auto toOk = [ok] {
            if (ok) ok->click();
        };
        zpusob->installEventFilter(new TEnterMoves(zpusob, [nalehavost] { nalehavost->setFocus(); }));
        // The target is chosen when Enter is pressed, because which of the two hatch controls is
        // shown can change after construction. The pointers are captured by value, since the local
        // variables end with the constructor.
        nalehavost->installEventFilter(new TEnterMoves(nalehavost, [srafa, combo] {
            if (srafa->isVisibleTo(srafa->window()))
                srafa->setFocus();
            else
                combo->setFocus();
        }));
        srafa->installEventFilter(new TEnterMoves(srafa, toOk));
        area->installEventFilter(new TEnterMoves(area, toOk));
        m_area = area;
        m_srafa = srafa;
        m_comboWidget = combo;
    }
    void SetText(const QString& control, const QString& text) override
    {
        // An unknown name gives a null widget; qobject_cast passes null through, every branch
        // fails and nothing is changed.
        QWidget* w = Widget(control);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(text);
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setText(text);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            button->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(text);
    }
    QString Text(const QString& control) const override
    {
        QWidget* w = Widget(control);
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
        if (auto* box = qobject_cast<QCheckBox*>(w)) return box->text();
        if (auto* button = qobject_cast<QPushButton*>(w)) return button->text();
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
        return QString();
    }
    void SetVisible(const QString& control, bool visible) override
    {
        if (QWidget* w = Widget(control)) w->setVisible(visible);
    }
    bool Visible(const QString& control) const override
    {
        QWidget* w = Widget(control);
        // Asks whether the control itself was hidden, not whether it is on screen. isVisible would
        // be false for all controls until the dialog is shown.
        return w && !w->isHidden();
    }
    void SetEnabled(const QString& control, bool enabled) override
    {
        if (QWidget* w = Widget(control)) w->setEnabled(enabled);
    }
    bool Enabled(const QString& control) const override
    {
        QWidget* w = Widget(control);
        // Qt counts the parents in as well: a control inside a disabled parent is reported as
        // disabled.
        return w && w->isEnabled();
    }
    void SetChecked(const QString& control, bool checked) override
    {
        if (auto* box = qobject_cast<QCheckBox*>(Widget(control))) box->setChecked(checked);
    }
    bool Checked(const QString& control) const override
    {
        auto* box = qobject_cast<QCheckBox*>(Widget(control));
        return box && box->isChecked();
    }
    TPictureCombo& Combo() override { return *m_combo; }
    void FocusFirst() override
    {
        // Takes the first of area, hatch edit and combo that is not hidden. The test by isHidden
        // also works before the window is shown, when nothing is visible yet.
        if (!m_area->isHidden())
            m_area->setFocus();
        else if (!m_srafa->isHidden())
            m_srafa->setFocus();
        else
            m_comboWidget->setFocus();
    }

private:
    // The key should equal the widget's object name, so that the dialog logic and a findChild
    // lookup reach the same control. A repeated name would replace the earlier entry.
    void Put(const char* name, QWidget* w) { m_widgets[QLatin1String(name)] = w; }
    QWidget* Widget(const QString& name) const
    {
        auto it = m_widgets.find(name);
        return it == m_widgets.end() ? nullptr : it->second;
    }
    std::map<QString, QWidget*> m_widgets;
    std::unique_ptr<TQtPictureCombo> m_combo;
    QLineEdit* m_area = nullptr;
    QLineEdit* m_srafa = nullptr;
    QComboBox* m_comboWidget = nullptr;
};

// The link-loop dialog has just three controls, so they are kept as typed members instead of a
// name map. The buttons close the form with sdrAngle or sdrPosition; the check box leaves it open
// and informs the tool.
class TQtSluckovaniPanel : public TSluckovaniDialogPanel {
public:
    TQtSluckovaniPanel(TDialogForm& form, QDialog* dialog, TSluckovaniDialog& tool)
    {
        dialog->setObjectName(QStringLiteral("TSluckovaniDialog_Form"));
        form.SetWidth(240);
        form.SetHeight(120);
        QWidget* client = ClientWidgetOf(&form);
        m_box = MakeControl<QCheckBox>(client, "cb_Slucka", 8, 8, 200, 20);
        m_box->setText(QString::fromUtf8("Zobrazit slučku"));
        m_box->setChecked(true);
        m_angle
            = AnswerButton(form, client, "b_Angle", QString::fromUtf8("Úhel slučky"), sdrAngle, 8, 36, 100);
        m_position = AnswerButton(
            form, client, "b_Position", QStringLiteral("Pozice sl."), sdrPosition, 114, 36, 100);
        // clicked is sent for a user's click but not for setChecked, so SetSlucka can be called by
        // the tool without calling it back. The tool is held by reference and must outlive the
        // box.
        QObject::connect(
            m_box, &QCheckBox::clicked, m_box, [&tool](bool checked) { tool.SluckaClicked(checked); });
    }
    void SetSlucka(bool checked) override { m_box->setChecked(checked); }
    bool Slucka() const override { return m_box->isChecked(); }
    void SetButtonsEnabled(bool enabled) override
    {
        m_angle->setEnabled(enabled);
        m_position->setEnabled(enabled);
    }
    // One button answers for both, as SetButtonsEnabled switches them together.
    bool ButtonsEnabled() const override { return m_angle->isEnabled(); }

private:
    QCheckBox* m_box = nullptr;
    QPushButton* m_angle = nullptr;
    QPushButton* m_position = nullptr;
};

class TQtForestDialogFactory : public TTezPDialogFactory, public TSluckovaniDialogFactory {
public:
    std::unique_ptr<TTezPDialogPanel> CreateTezPanel(TDialogForm& form) override
    {
        // The form has to be a QDialog too, which the cast checks at run time. A form without a Qt
        // window, or without a client widget, gets no panel, and the caller receives null.
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtTezPanel>(form, dialog);
    }
    std::unique_ptr<TSluckovaniDialogPanel> CreateSluckovaniPanel(
        TDialogForm& form, TSluckovaniDialog& tool) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtSluckovaniPanel>(form, dialog, tool);
    }
};

}  // namespace

void InstallForestDialogWindows()
{
    // Static because the setters are given a bare pointer that has to stay valid after this
    // function returns. A repeated call registers the same object again, so installing anew after
    // the factories were set to null works.
    static TQtForestDialogFactory factory;
    SetTezPDialogFactory(&factory);
    SetSluckovaniDialogFactory(&factory);
}
