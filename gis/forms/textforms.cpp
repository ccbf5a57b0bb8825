/*
 * Shows two modal Qt windows for the text dialogs, one with a grid of names and texts and one with
 * a plain editor for lines. A caller reaches them through the installed TQtTextDialogWindows,
 * which builds a window on the stack, runs it and copies the contents back only when it was
 * accepted. The confirming button ends a window with 1, which is QDialog::Accepted, and the
 * cancelling one with 2. Closing the window gives 0, so both ways out leave the caller's data as
 * it was.
 */
#include "gis/forms/textforms.h"

#include <QAction>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// The object name is the handle by which a button can be found in its window, whatever its shown
// text says. The parent owns the button.
QPushButton* Button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Uses the widget's present size, so it has to come after resize. Without a primary screen the
// widget stays where it is.
void CentreOnScreen(QWidget* w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

class TQtTextDialogWindows : public TTextDialogWindows {
public:
    bool EditVariableTexts(const QStringList& names, QStringList& texts) override
    {
        Tf_AskForText form(names, texts);
        if (form.exec() != QDialog::Accepted) return false;
        // Asks for as many rows as there were names, so anything typed into the spare rows below
        // them is dropped.
        texts = form.Texts(int(names.size()));
        return true;
    }
    bool EditTextBlockLines(const QString& caption, QStringList& lines) override
    {
        TD_txtblkForm form(caption, lines);
        if (form.exec() != QDialog::Accepted) return false;
        lines = form.Lines();
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------- Tf_AskForText

Tf_AskForText::Tf_AskForText(const QStringList& names, const QStringList& texts, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("f_AskForText"));
    setWindowTitle(QStringLiteral("Nastavení proměnných textů"));
    // Four names still give nine rows, while twelve names give twelve.
    m_grid = new QTableWidget(std::max<int>(kMinRows, int(names.size())), 2, this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Název"), QStringLiteral("Text")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 100);
    m_grid->setColumnWidth(1, 140);
    // The sections resize their columns; the last takes the rest.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < names.size(); ++i) {
        auto* name = new QTableWidgetItem(names[i]);
        // The names can be selected but not edited. They tell which text a row belongs to.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(i, 0, name);
        // Texts may be fewer than names, and the missing ones start empty. Rows past the last name
        // get no items at all, which Texts has to allow for.
        m_grid->setItem(i, 1, new QTableWidgetItem(i < texts.size() ? texts[i] : QString()));
    }
    auto* font = new QAction(QStringLiteral("Nastavení písma"), m_grid);
    font->setObjectName(QStringLiteral("FontItem"));
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addAction(font);
    connect(font, &QAction::triggered, this, [this] { ApplyFontChoice(); });
    // The default choice asks Qt's font dialog and turns its ok flag into an optional. It is a
    // public member, so another function can stand in for the dialog.
    ChooseFont = [this](const QFont& current) -> std::optional<QFont> {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, current, this);
        return ok ? std::optional<QFont>(chosen) : std::nullopt;
    };

    QPushButton* confirm = Button(this, QStringLiteral("Potvrzení"), "Confirm");
    QPushButton* cancel = Button(this, QStringLiteral("Storno"), "Cancel");
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(280, 300);
    CentreOnScreen(this);
}

QStringList Tf_AskForText::Texts(int count) const
{
    QStringList texts;
    for (int i = 0; i < count && i < m_grid->rowCount(); ++i) {
        // The cell of a spare row is null until something is put into it. It counts as an empty
        // text, so the row numbers still match the names.
        const QTableWidgetItem* item = m_grid->item(i, 1);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

void Tf_AskForText::ApplyFontChoice()
{
    // Calling an empty std::function would throw, so a cleared ChooseFont makes the popup item do
    // nothing. A font dialog left without a choice keeps the present font.
    if (!ChooseFont) return;
    if (const std::optional<QFont> chosen = ChooseFont(m_grid->font())) m_grid->setFont(*chosen);
}

// ---------------------------------------------------------------- TD_txtblkForm

TD_txtblkForm::TD_txtblkForm(const QString& caption, const QStringList& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("D_txtblkForm"));
    setWindowTitle(caption);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    // One line of the editor stands for one entry. An entry that itself holds a line break would
    // come back from Lines as two.
    m_edit->setPlainText(lines.join(QLatin1Char('\n')));
    QPushButton* ok = Button(this, QStringLiteral("OK"), "OK");
    QPushButton* cancel = Button(this, QStringLiteral("Storno"), "Cancel");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    resize(360, 280);
}

QStringList TD_txtblkForm::Lines() const
{
    const QString text = m_edit->toPlainText();
    // Splitting an empty text would give one empty line, so an emptied editor is told apart here
    // and gives no lines.
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

void InstallTextForms()
{
    // The installed pointer is used long after this call, so the object is static. Calling again
    // installs the same one.
    static TQtTextDialogWindows windows;
    InstallTextDialogWindows(&windows);
}
