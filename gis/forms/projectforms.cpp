/*
 * Builds the Qt controls of four project dialogs (start choice, source data, project properties,
 * confirmation) and hands them out as abstract panels made by one factory. The factory first
 * checks that the form is also a QDialog, because the panel constructors use the cast result
 * without a test. The panels keep QPointers to their controls, since window and panel can end at
 * different times, and getters fall back to a default once a control is gone. Handlers that use
 * the panel are tied to its m_guard, while the show and hide filters belong to the dialog and
 * therefore capture no panel.
 */
#include "gis/forms/projectforms.h"

#include "gis/controls/scriptcontrols.h"
#include "gis/forms/scriptforms.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <array>

namespace {

using namespace projecttexts;
using Field = TProjectPropertiesPanel::Field;

// A cross-cast between two bases of the same object. It gives null when the form is not a QDialog
// as well.
QDialog* DialogOf(TDialogForm& form) { return dynamic_cast<QDialog*>(&form); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    QLabel* label = MakeControl<QLabel>(parent, name, x, y, w, h);
    label->setText(text);
    return label;
}

// A picture of the form: a framed gradient in the form's colours.
QLabel* MakePicture(QWidget* parent, const char* name, int x, int y, int w, int h, const QColor& colour)
{
    // A new pixmap holds undefined pixels, so the gradient has to cover all of it.
    QPixmap pixmap(w, h);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, colour.lighter(160));
    gradient.setColorAt(1, colour);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(colour.darker(150));
    // A one pixel pen draws the right and bottom edges at x + width and y + height. For a 48 by 48
    // picture the size 47 puts them on the last pixels, 47.
    painter.drawRect(0, 0, w - 1, h - 1);
    // Painting has to end before the label takes the pixmap.
    painter.end();
    QLabel* picture = MakeControl<QLabel>(parent, name, x, y, w, h);
    picture->setPixmap(pixmap);
    // Lets the picture follow the label's size, which the confirmation's background relies on when
    // it is fitted to the window.
    picture->setScaledContents(true);
    return picture;
}

// Runs a function on the window's show and hide.
class TShowHideFilter : public QObject {
public:
    // The parent owns the filter. Both users pass the watched dialog itself, so the filter lives
    // as long as the window does.
    TShowHideFilter(QObject* parent, std::function<void(bool shown)> onChange)
        : QObject(parent), m_onChange(std::move(onChange))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) m_onChange(true);
        if (event->type() == QEvent::Hide) m_onChange(false);
        // The filter only observes: the base class returns false, so the dialog still handles the
        // event itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> m_onChange;
};

// ---------------------------------------------------------------- intro

class TQtIntroPanel : public TProjectIntroPanel {
public:
    explicit TQtIntroPanel(TDialogForm& form)
    {
        QDialog* dialog = DialogOf(form);
        dialog->setObjectName(QStringLiteral("TProjectIntroDialog_Form"));
        form.SetWidth(420);
        form.SetHeight(260);
        QWidget* client = ClientWidgetOf(&form);
        MakePicture(client, "Image1", 8, 8, 48, 48, QColor(0x2e, 0x7d, 0x32));
        MakePicture(client, "Image2", 8, 64, 48, 48, QColor(0x15, 0x65, 0xc0));
        MakePicture(client, "Image3", 8, 120, 48, 48, QColor(0x8d, 0x6e, 0x63));
        m_new = MakeControl<QRadioButton>(client, "r_NewProject", 68, 22, 340, 20);
        m_new->setText(kNewProject);
        m_new->setChecked(true);
        m_open = MakeControl<QRadioButton>(client, "r_OpenProject", 68, 78, 340, 20);
        m_open->setText(kOpenProject);
        m_last = MakeControl<QRadioButton>(client, "r_OpenLastProject", 68, 124, 340, 20);
        m_last->setText(kOpenLastProject);
        // The last project can't be chosen by hand until SetLastProject supplies a name.
        m_last->setEnabled(false);
        m_label = MakeLabel(client, "l_LastProject", QString(), 86, 146, 322, 30);
        m_label->setWordWrap(true);
        m_label->setEnabled(false);
        m_auto = MakeControl<QCheckBox>(client, "c_AutoLastProject", 8, 180, 400, 20);
        m_auto->setText(kAutoLastProject);
        m_dontView = MakeControl<QCheckBox>(client, "c_DontViewDialog", 8, 200, 400, 20);
        m_dontView->setText(kDontViewDialog);
        // The two handlers keep one rule: c_AutoLastProject is never ticked without
        // c_DontViewDialog. They act on opposite changes, so they don't set each other off in a
        // loop. The setters pass through them too, so order counts: SetAutoLastProject(true) and
        // then SetDontViewDialog(false) leaves both off, while the reverse order leaves both on.
        QObject::connect(m_auto, &QCheckBox::toggled, &m_guard, [this](bool on) {
            if (on) m_dontView->setChecked(true);
        });
        QObject::connect(m_dontView, &QCheckBox::toggled, &m_guard, [this](bool on) {
            if (!on) m_auto->setChecked(false);
        });
    }
    Choice Selected() const override
    {
        if (m_new && m_new->isChecked()) return Choice::NewProject;
        if (m_open && m_open->isChecked()) return Choice::OpenProject;
        // Also the answer when the controls no longer exist.
        return Choice::OpenLastProject;
    }
    void Select(Choice choice) override
    {
        QRadioButton* button = choice == Choice::NewProject ? m_new.data()
            : choice == Choice::OpenProject                 ? m_open.data()
                                                            : m_last.data();
        if (button) button->setChecked(true);
    }
    bool LastProjectEnabled() const override { return m_last && m_last->isEnabled(); }
    QString LastProject() const override { return m_label ? m_label->text() : QString(); }
    void SetLastProject(const QString& name) override
    {
        // An empty name changes nothing: the choice stays disabled if no name has come yet, and
        // otherwise keeps the earlier one.
        if (name.isEmpty() || !m_last) return;
        m_last->setEnabled(true);
        m_label->setEnabled(true);
        m_label->setText(name);
    }
    bool AutoLastProject() const override { return m_auto && m_auto->isChecked(); }
    void SetAutoLastProject(bool on) override
    {
        if (m_auto) m_auto->setChecked(on);
    }
    bool DontViewDialog() const override { return m_dontView && m_dontView->isChecked(); }
    void SetDontViewDialog(bool on) override
    {
        if (m_dontView) m_dontView->setChecked(on);
    }

private:
    QObject m_guard;  // the connections end with the panel
    QPointer<QRadioButton> m_new, m_open, m_last;
    QPointer<QLabel> m_label;
    QPointer<QCheckBox> m_auto, m_dontView;
};

// ---------------------------------------------------------------- source data

class TQtSourceDataPanel : public TSourceDataPanel {
public:
    explicit TQtSourceDataPanel(TDialogForm& form)
    {
        QDialog* dialog = DialogOf(form);
        dialog->setObjectName(QStringLiteral("TKavra01PDialog_form"));
        form.SetWidth(400);
        form.SetHeight(190);
        QWidget* client = ClientWidgetOf(&form);
        MakeLabel(client, "Label1", kChooseSource, 8, 8, 380, 18);
        m_xml = MakeControl<QRadioButton>(client, "rb_XML", 16, 30, 300, 20);
        m_xml->setText(kSourceXML);
        m_xml->setChecked(true);
        m_orvik = MakeControl<QRadioButton>(client, "rb_Orvik", 16, 52, 300, 20);
        m_orvik->setText(kSourceOrvik);
        m_pathLabel = MakeLabel(client, "l_Path", kPathXMLStart, 8, 80, 380, 18);
        m_path = MakeControl<QLineEdit>(client, "ed_Path", 8, 100, 340, 24);
        QPushButton* browse = MakeControl<QPushButton>(client, "Button1", 352, 100, 36, 24);
        browse->setText(QStringLiteral("..."));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the path
        // field could then press this one.
        browse->setAutoDefault(false);
        // Connected after rb_XML was checked above, so the label keeps its starting caption
        // kPathXMLStart until a choice changes or Select is called. A switch toggles both buttons,
        // and the test of "on" leaves the caption to the one that was chosen.
        QObject::connect(m_xml, &QRadioButton::toggled, &m_guard, [this](bool on) {
            if (on) m_pathLabel->setText(kPathXML);
        });
        QObject::connect(m_orvik, &QRadioButton::toggled, &m_guard, [this](bool on) {
            if (on) m_pathLabel->setText(kPathOrvik);
        });
        QObject::connect(browse, &QPushButton::clicked, &m_guard, [this] {
            // OnBrowse is looked up at the click, so it can be set after the panel is built.
            if (OnBrowse) OnBrowse();
        });
    }
    // XML is the answer whenever rb_Orvik is not checked or is gone.
    Source Selected() const override { return m_orvik && m_orvik->isChecked() ? Source::Orvik : Source::XML; }
    void Select(Source source) override
    {
        if (!m_xml) return;
        (source == Source::XML ? m_xml : m_orvik)->setChecked(true);
        // Choosing the one already chosen captions the label all the same.
        m_pathLabel->setText(source == Source::XML ? kPathXML : kPathOrvik);
    }
    QString PathCaption() const override { return m_pathLabel ? m_pathLabel->text() : QString(); }
    QString Path() const override { return m_path ? m_path->text() : QString(); }
    void SetPath(const QString& path) override
    {
        if (m_path) m_path->setText(path);
    }

private:
    QObject m_guard;
    QPointer<QRadioButton> m_xml, m_orvik;
    QPointer<QLabel> m_pathLabel;
    QPointer<QLineEdit> m_path;
};

// ---------------------------------------------------------------- project properties

class TQtPropertiesPanel : public TProjectPropertiesPanel {
public:
    explicit TQtPropertiesPanel(TDialogForm& form)
    {
        QDialog* dialog = DialogOf(form);
        dialog->setObjectName(QStringLiteral("TLHCProjectDialog_Form"));
        form.SetWidth(460);
        form.SetHeight(440);
        QWidget* client = ClientWidgetOf(&form);
        struct Row {
            Field field;
            const char* edit;
            const char* button;  // none for the texts
            int height;
        };
        // The order here is the order on the window and also numbers the labels, from Label1 to
        // Label8.
        const Row rows[] = {
            {Field::Name, "ed_Name", nullptr, 24},
            {Field::Author, "ed_Author", nullptr, 24},
            {Field::Comment, "m_Comment", nullptr, 60},
            {Field::ExternalData, "ed_ExternalData", "b_ExtData", 24},
            {Field::Data, "ed_Data", "b_Data", 24},
            {Field::ParcelData, "ed_ParcelData", "b_ParcelData", 24},
            {Field::ExportData, "ed_ExportData", "b_ExportData", 24},
            {Field::ExportParcel, "ed_ExportParcel", "b_ExportParcel", 24},
        };
        // y runs down the window: 17 for the caption, then the height of the edit and a gap of 6.
        // The first row has its caption at 6 and its edit at 23, and the next row starts at 53.
        // The taller comment starts at 100 and pushes the row after it to 183.
        int y = 6;
        int labelNumber = 1;
        for (const Row& row : rows) {
            const QByteArray labelName = "Label" + QByteArray::number(labelNumber++);
            MakeLabel(client, labelName.constData(), FieldLabel(row.field), 8, y, 440, 16);
            y += 17;
            // Both widths end the row at 448: 8 + 440 without a button, or 8 + 400, a gap of 4 and
            // the button's 36.
            const int editWidth = row.button ? 400 : 440;
            if (row.field == Field::Comment) {
                // The comment is a multi-line editor, so it is kept outside m_edits and its slot
                // there stays null. Text and SetText therefore have to treat it before they index
                // the array.
                m_comment = MakeControl<QPlainTextEdit>(client, row.edit, 8, y, editWidth, row.height);
            } else {
                QLineEdit* edit = MakeControl<QLineEdit>(client, row.edit, 8, y, editWidth, row.height);
                m_edits[size_t(row.field)] = edit;
                // Copied for the handler, because row refers to a local array that is gone by the
                // time a signal arrives.
                const Field field = row.field;
                // textChanged also fires when SetText puts in a different text, so Changed runs
                // for the program's changes as well as for typing.
                QObject::connect(edit, &QLineEdit::textChanged, &m_guard, [this, field] { Changed(field); });
            }
            if (row.button) {
                QPushButton* browse = MakeControl<QPushButton>(client, row.button, 412, y, 36, row.height);
                browse->setText(QStringLiteral("..."));
                browse->setAutoDefault(false);
                m_buttons[size_t(row.field)] = browse;
                const Field field = row.field;
                QObject::connect(browse, &QPushButton::clicked, &m_guard, [this, field] {
                    if (OnBrowse) OnBrowse(field);
                });
            }
            y += row.height + 6;
        }
        // While the window is shown it takes the focus back whenever another
        // window has it.
        m_timer = new QTimer(dialog);
        m_timer->setObjectName(QStringLiteral("Timer1"));
        m_timer->setInterval(1000);
        QObject::connect(m_timer, &QTimer::timeout, &m_guard, [dialog] {
            if (QApplication::activeWindow() != dialog) {
                dialog->raise();
                dialog->activateWindow();
            }
        });
        // The filter can outlive the panel, so it gets its own guarded pointer instead of reaching
        // the timer through this.
        QPointer<QTimer> timer = m_timer;
        // The timer runs only between show and hide, so a hidden window doesn't pull the focus to
        // itself.
        dialog->installEventFilter(new TShowHideFilter(dialog, [timer](bool shown) {
            if (!timer) return;
            if (shown)
                timer->start();
            else
                timer->stop();
        }));
    }
    QString Text(Field field) const override
    {
        if (field == Field::Comment) return m_comment ? m_comment->toPlainText() : QString();
        const QPointer<QLineEdit>& edit = m_edits[size_t(field)];
        return edit ? edit->text() : QString();
    }
    void SetText(Field field, const QString& text) override
    {
        if (field == Field::Comment) {
            if (m_comment) m_comment->setPlainText(text);
            return;
        }
        if (const QPointer<QLineEdit>& edit = m_edits[size_t(field)]) edit->setText(text);
    }
    bool DataEnabled() const override
    {
        const QPointer<QLineEdit>& edit = m_edits[size_t(Field::Data)];
        return edit && edit->isEnabled();
    }
    void SetDataEnabled(bool on) override
    {
        // The field and its browse button switch together, so a locked path can't be changed
        // through the button either. DataEnabled reads the field alone.
        if (const QPointer<QLineEdit>& edit = m_edits[size_t(Field::Data)]) edit->setEnabled(on);
        if (const QPointer<QPushButton>& button = m_buttons[size_t(Field::Data)]) button->setEnabled(on);
    }

private:
    QObject m_guard;
    // Both arrays are indexed by the numeric value of Field, so values used as an index must stay
    // below 8. A slot without a control holds null.
    std::array<QPointer<QLineEdit>, 8> m_edits;
    std::array<QPointer<QPushButton>, 8> m_buttons;
    QPointer<QPlainTextEdit> m_comment;
    QPointer<QTimer> m_timer;
};

// ---------------------------------------------------------------- confirmation

class TQtConfirmPanel : public TConfirmPanel {
public:
    explicit TQtConfirmPanel(TDialogForm& form)
    {
        QDialog* dialog = DialogOf(form);
        dialog->setObjectName(QStringLiteral("TKavraConfirmDialog_Form"));
        form.SetWidth(320);
        form.SetHeight(170);
        QWidget* client = ClientWidgetOf(&form);
        // Made before the message, because later siblings are stacked on top and the text has to
        // lie over the picture.
        QLabel* background = MakePicture(client, "Image1", 0, 0, 320, 127, QColor(0xc8, 0xd8, 0xe8));
        m_message = MakeLabel(client, "l_Message", QString(), 12, 10, 296, 107);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        // The background stretches with the window.
        QPointer<QLabel> bg = background, message = m_message;
        QPointer<QWidget> area = client;
        // Captures guarded copies and not the panel, since the dialog's filter keeps this
        // function. The margins match the starting layout: an area of 320 by 127 gives a message
        // of 296 by 107.
        auto fit = [bg, message, area] {
            if (!bg || !area) return;
            bg->setGeometry(area->rect());
            message->setGeometry(area->rect().adjusted(12, 10, -12, -10));
        };
        // The third button "&Ne" between "&Ano" and "&Storno" on the button
        // panel.
        if (auto* panel = dialog->findChild<QFrame*>(QStringLiteral("Panel1"))) {
            if (auto* storno = dialog->findChild<QPushButton*>(QStringLiteral("b_Storno")))
                storno->move(202, storno->y());
            auto* no = new QPushButton(kNo, panel);
            no->setObjectName(QStringLiteral("b_No"));
            // Covers 104 to 179, which leaves 23 pixels before b_Storno at 202.
            no->setGeometry(104, 5, 75, 28);
            no->setAutoDefault(false);
            // The result 3 differs from QDialog's Rejected (0) and Accepted (1), so the caller can
            // tell this answer from the other two. The dialog is the context here, as the handler
            // needs nothing from the panel.
            QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->done(3); });
        }
        // Centred on the screen each time it is shown.
        dialog->installEventFilter(new TShowHideFilter(dialog, [dialog, fit](bool shown) {
            if (!shown) return;
            fit();
            // Uses the window's own screen, or the primary one if it has none.
            if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen()) {
                // move() places the outer frame, so the frame is what gets centred. On an
                // available area of 1920 by 1080 at the origin, a frame of 320 by 170 goes to 800,
                // 455.
                QRect frame = dialog->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                dialog->move(frame.topLeft());
            }
        }));
    }
    QString Message() const override { return m_message ? m_message->text() : QString(); }
    void SetMessage(const QString& text) override
    {
        if (m_message) m_message->setText(text);
    }

private:
    QPointer<QLabel> m_message;
};

// Gives each dialog its Qt panel. The four Create methods return null for a form that is not a
// QDialog, so their caller has to be ready for that. PrepareManagerForm makes no panel: it only
// names and sizes the form.
class TQtProjectFormFactory : public TProjectFormFactory {
public:
    std::unique_ptr<TProjectIntroPanel> CreateIntroPanel(TDialogForm& form) override
    {
        if (!DialogOf(form)) return nullptr;
        return std::make_unique<TQtIntroPanel>(form);
    }
    std::unique_ptr<TSourceDataPanel> CreateSourceDataPanel(TDialogForm& form) override
    {
        if (!DialogOf(form)) return nullptr;
        return std::make_unique<TQtSourceDataPanel>(form);
    }
    std::unique_ptr<TProjectPropertiesPanel> CreatePropertiesPanel(TDialogForm& form) override
    {
        if (!DialogOf(form)) return nullptr;
        return std::make_unique<TQtPropertiesPanel>(form);
    }
    std::unique_ptr<TConfirmPanel> CreateConfirmPanel(TDialogForm& form) override
    {
        if (!DialogOf(form)) return nullptr;
        return std::make_unique<TQtConfirmPanel>(form);
    }
    void PrepareManagerForm(TDialogForm& form) override
    {
        if (QDialog* dialog = DialogOf(form))
            dialog->setObjectName(QStringLiteral("TLHCProjectManager_Form"));
        // The size goes through the form interface, so it is set even when the form is not a
        // QDialog.
        form.SetWidth(320);
        form.SetHeight(120);
    }
};

}  // namespace

void InstallProjectForms()
{
    // Only a pointer is registered, so the factory has to outlive this call. The static is built
    // on the first call, and a repeated call registers the same object again.
    static TQtProjectFormFactory factory;
    SetProjectFormFactory(&factory);
}
