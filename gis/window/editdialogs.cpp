/*
 * Builds the Qt controls of the line, text, point and note dialogs inside a dialog window that
 * already exists. InstallEditDialogWindows registers one factory; asked for a panel, the factory
 * checks that the form is a real QDialog with a client area and constructs the panel over it. A
 * panel's constructor names and sizes the window, then places its controls, and the caller
 * afterwards fills and reads them through the panel interface. Answers do not pass through the
 * panel: a button hands its number straight to the form's SetModalResult. Panels keep plain
 * pointers to the controls and the signal handlers keep references to panel or form, so these must
 * live as long as they are used.
 */
#include "gis/window/editdialogs.h"

#include "core/values/values.h"
#include "gis/forms/scriptforms.h"
#include "gis/notes/notes.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/noteeditor.h"
#include "platform/ui/userinteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>

#include <algorithm>
#include <map>

namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    QLabel* label = MakeControl<QLabel>(parent, name, x, y, w, 18);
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
        m_line = MakeControl<QCheckBox>(client, "cb_SnapToLine", 8, 52, 100, 20);
        m_line->setText(QStringLiteral("Chytání"));
        m_point = MakeControl<QCheckBox>(client, "cb_SnapToLinePoint", 24, 74, 110, 20);
        m_point->setText(QStringLiteral("Bodu linie"));
        m_body = MakeControl<QCheckBox>(client, "cb_SnapToLineBody", 24, 96, 110, 20);
        m_body->setText(QStringLiteral("Těla linie"));
        Label(client, "Label3", QStringLiteral("vzdálenost(m):"), 140, 74, 100);
        m_distance = MakeControl<QLineEdit>(client, "ed_SnapDistance", 240, 72, 70, 22);
        // Stands in the box until SetSnap writes another distance.
        m_distance->setText(QStringLiteral("2"));
        // The connection ends with the check box, not with the panel, and the handler uses the
        // panel, so the panel has to outlive any toggling.
        QObject::connect(m_line, &QCheckBox::toggled, m_line, [this](bool on) { EnableSnap(on); });
        // One row per answer, in a grid of three columns 104 apart and three rows 32 apart; with
        // buttons of 100 by 26 that leaves gaps of 4 and 6 pixels. An ampersand marks the shortcut
        // letter of a caption.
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
            QPushButton* button = MakeControl<QPushButton>(client, b.name, b.x, b.y, 100, 26);
            button->setText(QString::fromUtf8(b.caption));
            // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
            // would take over the Enter key. Switched off, Enter in the distance box goes to the
            // default button set below.
            button->setAutoDefault(false);
            // The handler runs long after this local table is gone, so it takes its own copy of
            // the number; the form is held by reference.
            const int result = b.result;
            QObject::connect(
                button, &QPushButton::clicked, button, [&form, result] { form.SetModalResult(result); });
            m_buttons[result] = button;
        }
        // Copying is offered only after SetButtonVisible(ldrCopy, true); the other buttons start
        // out shown.
        m_buttons[ldrCopy]->hide();
        m_buttons[ldrEnd]->setDefault(true);
        m_buttons[ldrEnd]->setFocus();
        // The check box starts unticked, so no toggled signal comes to grey out the options below
        // it; it has to be done by hand once.
        EnableSnap(false);
    }
    void SetLengthText(const QString& text) override { m_length->setText(text); }
    QString LengthText() const override { return m_length->text(); }
    void SetCountText(const QString& text) override { m_count->setText(text); }
    QString CountText() const override { return m_count->text(); }
    void SetSnap(bool line, bool point, bool body, const QString& distance) override
    {
        // setChecked signals only a change. Setting false on a box already unticked calls no
        // handler, which is why EnableSnap is called directly at the end.
        m_line->setChecked(line);
        m_point->setChecked(point);
        m_body->setChecked(body);
        m_distance->setText(distance);
        EnableSnap(line);
    }
    bool SnapToLine() const override { return m_line->isChecked(); }
    // Tells the tick alone, even while the box is greyed out; whether snapping is on at all is
    // told by SnapToLine.
    bool SnapToLinePoint() const override { return m_point->isChecked(); }
    bool SnapToLineBody() const override { return m_body->isChecked(); }
    // The text as typed, neither parsed nor checked here.
    QString SnapDistance() const override { return m_distance->text(); }
    void SetButtonVisible(int result, bool visible) override
    {
        // An answer without a button in the map is passed over silently.
        if (auto it = m_buttons.find(result); it != m_buttons.end()) it->second->setVisible(visible);
    }
    bool ButtonVisible(int result) const override
    {
        const auto it = m_buttons.find(result);
        // isHidden asks about the button's own state. isVisible would also be false for as long as
        // the window around it is not on the screen.
        return it != m_buttons.end() && !it->second->isHidden();
    }

private:
    // Changes only whether the options can be used. Their ticks and the distance stay, so
    // switching snapping off and on again brings back the same choice.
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

// A button of an answer in a dialog's client area that closes the window
// with its answer.
QPushButton* AnswerButton(TDialogForm& form, QWidget* client, const char* name, const QString& caption,
    int result, int x, int y, int w)
{
    QPushButton* button = MakeControl<QPushButton>(client, name, x, y, w, 26);
    button->setText(caption);
    // Keeps a focused answer button from becoming the one that Enter presses.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [&form, result] { form.SetModalResult(result); });
    return button;
}

// The text dialog's controls over the dialog window, whose own OK and
// Storno stay: the edit box, the style combo and the buttons of an
// existing text.
class TQtTextPanel : public TTextDialogPanel {
public:
    TQtTextPanel(TDialogForm& form, QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("TSimpleTextDialog_Form"));
        form.SetWidth(360);
        form.SetHeight(200);
        QWidget* client = ClientWidgetOf(&form);
        Label(client, "Label1", QStringLiteral("Text:"), 8, 8, 80);
        m_edit = MakeControl<QLineEdit>(client, "Edit", 8, 28, 340, 24);
        Label(client, "Label2", QStringLiteral("Styl:"), 8, 60, 80);
        m_styl = MakeControl<QComboBox>(client, "ed_Styl", 8, 80, 340, 24);
        // Editable, so that a style missing from the list can still be shown and typed.
        m_styl->setEditable(true);
        m_buttons[tdrTurn]
            = AnswerButton(form, client, "b_Turn", QString::fromUtf8("Otočit"), tdrTurn, 8, 116, 80);
        // Left out of m_buttons on purpose of SetNew: that method enables whatever the map holds,
        // and this button stays disabled for good.
        QPushButton* none = AnswerButton(form, client, "b_None", QStringLiteral("-"), 4, 94, 116, 40);
        none->setEnabled(false);
        m_buttons[tdrCopy] = AnswerButton(
            form, client, "b_Copy", QString::fromUtf8("Vytvořit kopii"), tdrCopy, 140, 116, 100);
        m_buttons[tdrDelete] = AnswerButton(
            form, client, "b_Delete", QString::fromUtf8("Zrušit text"), tdrDelete, 246, 116, 100);
        m_edit->setFocus();
    }
    void SetText(const QString& text) override { m_edit->setText(text); }
    QString Text() const override { return m_edit->text(); }
    void SetStyleItems(const QStringList& items) override
    {
        // Replaces the list and with it the current choice, so SetStyleChoice has to come after
        // this call; it also checks its index against the new count.
        m_styl->clear();
        m_styl->addItems(items);
    }
    void SetStyleChoice(int index, const QString& text) override
    {
        if (index >= 0 && index < m_styl->count()) {
            m_styl->setCurrentIndex(index);
        } else {
            // The order counts: setting the index to -1 empties the edit line, so the text must be
            // written afterwards. With three styles, index 3 or -1 lands here and shows the given
            // text.
            m_styl->setCurrentIndex(-1);
            m_styl->setEditText(text);
        }
    }
    int StyleIndex() const override
    {
        // Typing into the combo does not move its current index. If item 1 is chosen and its text
        // then altered, the index is still 1 but the texts differ, and the answer is -1: no style
        // of the list.
        const int index = m_styl->currentIndex();
        return index >= 0 && m_styl->itemText(index) == m_styl->currentText() ? index : -1;
    }
    void SetNew(bool isNew) override
    {
        // Turning, copying and deleting make sense only for a text that exists already, so a new
        // one has all three disabled.
        for (auto& [result, button] : m_buttons) button->setEnabled(!isNew);
    }
    bool ButtonEnabled(int result) const override
    {
        // These two belong to the dialog window and are not in the map; they count as enabled at
        // all times.
        if (result == tdrOK || result == tdrStorno) return true;
        const auto it = m_buttons.find(result);
        return it != m_buttons.end() && it->second->isEnabled();
    }

private:
    QLineEdit* m_edit = nullptr;
    QComboBox* m_styl = nullptr;
    std::map<int, QPushButton*> m_buttons;
};

// The point dialog's controls over the dialog window: the value's caption
// and spin edit, "Zrušit bod" and "Úhel".
class TQtPointPanel : public TPointDialogPanel {
public:
    TQtPointPanel(TDialogForm& form, QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("TSimplePointDialog_Form"));
        form.SetWidth(260);
        form.SetHeight(150);
        QWidget* client = ClientWidgetOf(&form);
        m_caption = Label(client, "Label1", QString::fromUtf8("Naléhavost:"), 8, 12, 120);
        m_value = MakeControl<QSpinBox>(client, "ed_Value", 130, 8, 80, 24);
        // The range until SetRange gives another.
        m_value->setRange(0, 4);
        AnswerButton(form, client, "b_Delete", QString::fromUtf8("Zrušit bod"), pdrDelete, 8, 44, 100);
        m_angle = AnswerButton(form, client, "b_Angle", QString::fromUtf8("Úhel"), pdrAngle, 114, 44, 100);
        // Stays disabled until SetAngleEnabled(true).
        m_angle->setEnabled(false);
        m_value->setFocus();
    }
    void SetValueCaption(const QString& caption) override { m_caption->setText(caption); }
    QString ValueCaption() const override { return m_caption->text(); }
    void SetRange(int minimum, int maximum) override
    {
        // A maximum below the minimum leaves one permitted value: SetRange(3, 1) gives 3 to 3.
        m_value->setRange(minimum, std::max(minimum, maximum));
    }
    // The spin box forces the value into its current range, so SetRange has to come first. With 0
    // to 4 in force, 7 becomes 4, and a wider range set later does not bring the 7 back.
    void SetValue(int value) override { m_value->setValue(value); }
    int Value() const override { return m_value->value(); }
    void SetAngleEnabled(bool enabled) override { m_angle->setEnabled(enabled); }
    bool AngleEnabled() const override { return m_angle->isEnabled(); }

private:
    QLabel* m_caption = nullptr;
    QSpinBox* m_value = nullptr;
    QPushButton* m_angle = nullptr;
};

// The note's window: the text, the column of photo thumbnails with the
// chosen photo large beside it, the recordings, and "Smazat Poznámku"
// (3) beside OK and Storno. "Přidat foto" asks for a picture and copies it
// in through the dialog tool, "x Foto" gives up the chosen photo; both
// only list the files for the project's save or discard. Escape is
// Storno.
class TQtNotePanel : public TNoteDialogPanel {
public:
    TQtNotePanel(TDialogForm& form, QDialog* dialog, TGis_NoteDialog& tool) : m_tool(tool)
    {
        dialog->setObjectName(QStringLiteral("TGis_NoteDialog_Form"));
        dialog->setMinimumSize(540, 400);
        form.SetWidth(540);
        form.SetHeight(470);
        QWidget* client = ClientWidgetOf(&form);
        Label(client, "Label1", QStringLiteral("Text:"), 8, 4, 80);
        m_memo = MakeControl<QPlainTextEdit>(client, "Memo", 8, 22, 520, 80);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(16);
        m_memo->setFont(font);
        // The note is updated at each change of the text, not when the window closes. Before
        // ShowNote there is no note and the change goes nowhere.
        QObject::connect(m_memo, &QPlainTextEdit::textChanged, m_memo, [this] {
            if (m_note) m_note->Text = m_memo->toPlainText();
        });
        Label(client, "Label2", QStringLiteral("Foto:"), 8, 110, 50);
        m_addPhoto = MakeControl<QPushButton>(client, "b_AddFoto", 60, 106, 100, 24);
        m_addPhoto->setText(QString::fromUtf8("Přidat foto"));
        m_addPhoto->setAutoDefault(false);
        QObject::connect(m_addPhoto, &QPushButton::clicked, m_addPhoto, [this] { AddPhoto(); });
        m_delPhoto = MakeControl<QPushButton>(client, "b_DelFoto", 166, 106, 70, 24);
        m_delPhoto->setText(QStringLiteral("x Foto"));
        m_delPhoto->setAutoDefault(false);
        m_delPhoto->hide();
        QObject::connect(m_delPhoto, &QPushButton::clicked, m_delPhoto, [this] { DeletePhoto(); });
        m_photos = MakeControl<QListWidget>(client, "PhotoList", 8, 134, 164, 260);
        m_photos->setIconSize(QSize(140, 140));
        m_photos->setViewMode(QListView::ListMode);
        QObject::connect(
            m_photos, &QListWidget::currentRowChanged, m_photos, [this](int row) { ShowPhoto(row); });
        m_picture = MakeControl<QLabel>(client, "Picture", 176, 134, 240, 260);
        m_picture->setAlignment(Qt::AlignCenter);
        Label(client, "Label3", QStringLiteral("Audio:"), 424, 110, 60);
        auto* addAudio = MakeControl<QPushButton>(client, "b_AddAudio", 424, 134, 104, 24);
        addAudio->setText(QString::fromUtf8("Přidat audio"));
        addAudio->setEnabled(false);
        m_audios = MakeControl<QListWidget>(client, "Zaznamy", 424, 162, 104, 232);
        m_delete = AnswerButton(
            form, client, "b_DeleteNote", QString::fromUtf8("Smazat Poznámku"), 3, 8, 400, 140);
        m_delete->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #ff0000; }"));
        // A shortcut of the whole window, so it works while the focus is in the text box too.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), dialog);
        QObject::connect(escape, &QShortcut::activated, dialog, [&form] { form.SetModalResult(2); });
    }
    void ShowNote(Tgis_Note* note, bool isNew) override
    {
        // Set before anything else, since both fill methods read the lists of m_note. The note is
        // not owned and must live while it is shown; null gives an empty window.
        m_note = note;
        // Without the block, filling the box would run the textChanged handler and write the text
        // back into the note as if the user had typed it.
        m_memo->blockSignals(true);
        m_memo->setPlainText(note ? note->Text : QString());
        m_memo->blockSignals(false);
        m_delete->setEnabled(!isNew);
        FillPhotos();
        FillAudios();
        m_memo->setFocus();
    }

private:
    // Rebuilds the thumbnails so that row i is image i of the note. ShowPhoto and DeletePhoto use
    // the row as that index, so a picture that cannot be loaded still gets its item, only without
    // an icon.
    void FillPhotos()
    {
        // Keeps ShowPhoto from running while the list is half built.
        m_photos->blockSignals(true);
        m_photos->clear();
        TStringListElement* images = m_note ? m_note->Images() : nullptr;
        for (int i = 0; images && i < images->Count(); ++i) {
            const QString name = images->GetNameAtIndex(i);
            const QString path = m_tool.GetFullIMGPath(name);
            if (!path.isEmpty()) m_tool.PostTextMsg(85, path);
            auto* item = new QListWidgetItem(m_photos);
            item->setToolTip(name);
            QPixmap picture;
            // An empty path, a folder or a missing file fails the first test, an unreadable
            // picture the second. The scaling keeps proportions: 1400 x 700 becomes 140 x 70.
            if (QFileInfo(path).isFile() && picture.load(path))
                item->setIcon(QIcon(picture.scaled(140, 140, Qt::KeepAspectRatio)));
        }
        m_photos->blockSignals(false);
        // Clear first, choose afterwards: setCurrentRow runs ShowPhoto through the signal, which
        // puts the picture and the button back. With no photos both stay gone.
        m_delPhoto->hide();
        m_picture->clear();
        if (m_photos->count() > 0) m_photos->setCurrentRow(0);
    }
    void FillAudios()
    {
        m_audios->clear();
        TStringListElement* audios = m_note ? m_note->Audios() : nullptr;
        // A note without recordings shows no list at all.
        m_audios->setVisible(audios && audios->Count() > 0);
        for (int i = 0; audios && i < audios->Count(); ++i) {
            const QString path = m_tool.GetFullAUDPath(audios->GetNameAtIndex(i));
            if (!path.isEmpty()) m_tool.PostTextMsg(85, path);
            auto* item = new QListWidgetItem(audios->GetString(i), m_audios);
            // Missing recordings are marked and cannot be played.
            if (!QFileInfo(path).isFile()) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    }
    void ShowPhoto(int row)
    {
        // Starting from nothing shown lets every early return below leave a clean state: no
        // current row (-1), an index outside the list, or a picture that does not load.
        m_delPhoto->hide();
        m_picture->clear();
        TStringListElement* images = m_note ? m_note->Images() : nullptr;
        if (!images || row < 0 || row >= images->Count()) return;
        const QString path = m_tool.GetFullIMGPath(images->GetNameAtIndex(row));
        QPixmap picture;
        if (!QFileInfo(path).isFile() || !picture.load(path)) return;
        // Fitted into the label of 240 x 260 with its proportions kept: 2400 x 1300 becomes 240 x
        // 130.
        m_picture->setPixmap(picture.scaled(m_picture->size(), Qt::KeepAspectRatio));
        m_delPhoto->show();
    }
    void AddPhoto()
    {
        const std::optional<QString> file = dx::ui::ui().chooseFile(QString::fromUtf8("Přidat foto"),
            QString(), QStringLiteral("Obrázky (*.jpg *.jpeg *.png *.bmp);;Všechny soubory (*)"));
        if (!file || file->isEmpty()) return;
        try {
            // An empty answer means nothing was added, and the list stays as it is. An exception
            // is turned into a message here, because it must not escape through Qt's signal
            // delivery.
            if (m_tool.AddIMG(*file).isEmpty()) return;
        } catch (const std::exception& e) {
            dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error, QString());
            return;
        }
        FillPhotos();
        // FillPhotos has chosen the first photo; this moves on to the last one in the list.
        m_photos->setCurrentRow(m_photos->count() - 1);
    }
    void DeletePhoto()
    {
        const int row = m_photos->currentRow();
        if (row < 0) return;
        // The row is read before the refill, which resets it. Afterwards the first remaining photo
        // is the chosen one.
        m_tool.DelIMGIndex(row);
        FillPhotos();
    }

    // Held by reference: the tool has to outlive the panel.
    TGis_NoteDialog& m_tool;
    Tgis_Note* m_note = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_addPhoto = nullptr;
    QPushButton* m_delPhoto = nullptr;
    QPushButton* m_delete = nullptr;
    QListWidget* m_photos = nullptr;
    QListWidget* m_audios = nullptr;
    QLabel* m_picture = nullptr;
};

// Makes the panels and passes their ownership to the caller. Each method answers null when the
// form is no QDialog or has no client area, so callers must be ready for a dialog without a panel.
class TQtEditDialogFactory : public TEditDialogFactory {
public:
    std::unique_ptr<TLineDialogPanel> CreateLinePanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtLinePanel>(form, dialog);
    }
    std::unique_ptr<TTextDialogPanel> CreateTextPanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtTextPanel>(form, dialog);
    }
    std::unique_ptr<TPointDialogPanel> CreatePointPanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtPointPanel>(form, dialog);
    }
    std::unique_ptr<TNoteDialogPanel> CreateNotePanel(TDialogForm& form, TGis_NoteDialog& tool) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtNotePanel>(form, dialog, tool);
    }
};

}  // namespace

void InstallEditDialogWindows()
{
    // Static, so the pointer handed over stays valid until the program ends; calling this again
    // only sets the same factory once more.
    static TQtEditDialogFactory factory;
    SetEditDialogFactory(&factory);
}
