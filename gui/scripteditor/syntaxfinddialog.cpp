/*
 * Builds the find and replace dialog in code and turns its controls into a TSearchOptions. The
 * constructor makes the controls, groups them and connects their signals; a change of the search
 * text, the operation or the regular expression box leads to RefreshStates(), which asks
 * FindDialogStates() what to enable. OK and "Replace all" both end in accepted(), which notes in
 * m_replaceAll which of them it was and puts the text on top of the search history. Options() has
 * to be read before the dialog is shown again, since showEvent() clears m_replaceAll.
 */
#include "gui/scripteditor/syntaxfinddialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Hands back the pointer it was given, so a control is created, named and stored in one
// expression.
template <class T> T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The layout makes the box the parent of the members. Radio buttons exclude each other among
// siblings, so it is the box that makes each pair in it a choice of one.
QGroupBox* Group(const QString& caption, const QList<QWidget*>& members)
{
    auto* box = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* w : members) layout->addWidget(w);
    return box;
}

QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// The typed text is saved first and put back last: clear() wipes it, and filling an empty box can
// select its first entry.
void SetItems(QComboBox* box, const QStringList& items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentText(text);
}

}  // namespace

TSyntaxFindDialog::TSyntaxFindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SyntaxFindDialog"));
    setWindowTitle(QStringLiteral("Find or replace text"));
    m_find = Named(new QComboBox, "cbSearchText");
    m_insert = Named(new QComboBox, "cbReplaceText");
    for (QComboBox* box : {m_find, m_insert}) {
        box->setEditable(true);
        // Without this, Enter in the box would add the text to its list; the search history is
        // built in accepted() instead.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(240);
    }
    auto* findLabel = new QLabel(QStringLiteral("Text to find:"));
    findLabel->setBuddy(m_find);
    m_insertLabel = Named(new QLabel(QStringLiteral("Text to insert:")), "lblReplaceText");
    m_insertLabel->setBuddy(m_insert);

    m_case = Named(new QCheckBox(QStringLiteral("&Case sensitive")), "cbSearchCaseSensitive");
    m_whole = Named(new QCheckBox(QStringLiteral("&Whole words only")), "cbSearchWholeWords");
    m_nonSpacing
        = Named(new QCheckBox(QStringLiteral("&Ignore non-spacing characters")), "cbIgnoreNonSpacing");
    m_compression = Named(new QCheckBox(QStringLiteral("Space c&ompression")), "cbSpaceCompression");
    m_regex = Named(new QCheckBox(QStringLiteral("&Regular expression")), "cbRegularExpression");
    m_prompt = Named(new QCheckBox(QStringLiteral("&Prompt on replace")), "cbPromptOnReplace");
    m_forward = Named(new QRadioButton(QStringLiteral("Forwar&d")), "rbForward");
    m_backward = Named(new QRadioButton(QStringLiteral("&Backward")), "rbBackward");
    m_global = Named(new QRadioButton(QStringLiteral("&Global")), "rbGlobal");
    m_selected = Named(new QRadioButton(QStringLiteral("&Selected text")), "rbSelectedOnly");
    m_fromCursor = Named(new QRadioButton(QStringLiteral("&From cursor")), "rbFromCursor");
    m_fromHome = Named(new QRadioButton(QStringLiteral("From &home position")), "rbEntireScope");
    m_searchOnly = Named(new QRadioButton(QStringLiteral("Search only")), "rbSearchOnly");
    m_replace = Named(new QRadioButton(QStringLiteral("Search and replace")), "rbSearchReplace");
    // One button of each pair starts checked, so no pair is ever without a choice.
    m_forward->setChecked(true);
    m_global->setChecked(true);
    m_fromCursor->setChecked(true);
    m_searchOnly->setChecked(true);

    m_ok = Named(new QPushButton(QStringLiteral("OK")), "btnOK");
    m_all = Named(new QPushButton(QStringLiteral("Replace &all")), "btnReplaceAll");
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    m_ok->setDefault(true);

    auto* texts = new QGridLayout;
    texts->addWidget(findLabel, 0, 0);
    texts->addWidget(m_find, 0, 1);
    texts->addWidget(m_insertLabel, 1, 0);
    texts->addWidget(m_insert, 1, 1);
    auto* groups = new QGridLayout;
    groups->addWidget(Group(QStringLiteral(" Options: "),
                          {m_case, m_whole, m_nonSpacing, m_compression, m_regex, m_prompt}),
        0, 0, 2, 1);
    groups->addWidget(Group(QStringLiteral(" Direction: "), {m_forward, m_backward}), 0, 1);
    groups->addWidget(Group(QStringLiteral(" Scope: "), {m_global, m_selected}), 1, 1);
    groups->addWidget(Group(QStringLiteral("Origin: "), {m_fromCursor, m_fromHome}), 2, 0);
    groups->addWidget(Group(QStringLiteral(" Operation: "), {m_searchOnly, m_replace}), 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_all);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(texts);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // The text to insert needs no such connection: no rule of FindDialogStates() depends on it.
    connect(m_find, &QComboBox::editTextChanged, this, [this] { RefreshStates(); });
    // The list's type is spelled out because the buttons are of different classes. Changing the
    // operation toggles both radio buttons and so refreshes twice, which is harmless, as each run
    // reads the controls afresh.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*> {m_regex, m_searchOnly, m_replace})
        connect(b, &QAbstractButton::toggled, this, [this] { RefreshStates(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { accepted(false); });
    connect(m_all, &QPushButton::clicked, this, [this] { accepted(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons were checked before the signals were connected, so the first state has to be set
    // by hand.
    RefreshStates();
}

QString TSyntaxFindDialog::SearchText() const { return m_find->currentText(); }

void TSyntaxFindDialog::SetSearchText(const QString& text) { m_find->setCurrentText(text); }

QString TSyntaxFindDialog::ReplaceText() const { return m_insert->currentText(); }

QStringList TSyntaxFindDialog::SearchHistory() const { return Items(m_find); }

void TSyntaxFindDialog::SetSearchHistory(const QStringList& history) { SetItems(m_find, history); }

QStringList TSyntaxFindDialog::ReplaceHistory() const { return Items(m_insert); }

void TSyntaxFindDialog::SetReplaceHistory(const QStringList& history) { SetItems(m_insert, history); }

// Checking one button unchecks the other, and their toggled signals bring RefreshStates() along.
void TSyntaxFindDialog::SetSearchOnly(bool searchOnly)
{
    (searchOnly ? m_searchOnly : m_replace)->setChecked(true);
}

void TSyntaxFindDialog::SetSelectedScope(bool selected)
{
    (selected ? m_selected : m_global)->setChecked(true);
}

// A control that RefreshStates() can disable keeps its check mark, so the mark alone does not
// count. With "Whole words only" checked and then "Regular expression", wholeWord comes out false;
// unchecking the expression makes it true again.
TSearchOptions TSyntaxFindDialog::Options() const
{
    TSearchOptions o;
    o.matchCase = m_case->isChecked();
    o.wholeWord = m_whole->isChecked() && m_whole->isEnabled();
    o.backwards = m_backward->isChecked() && m_backward->isEnabled();
    o.entireScope = m_fromHome->isChecked();
    o.selectedOnly = m_selected->isChecked();
    o.ignoreNonSpacing = m_nonSpacing->isChecked();
    o.spaceCompression = m_compression->isChecked() && m_compression->isEnabled();
    o.regularExpression = m_regex->isChecked();
    o.replace = m_replace->isChecked();
    // Prompting and replacing all mean something only when replacing, so both stay false for a
    // plain search.
    o.prompt = o.replace && m_prompt->isChecked();
    o.replaceAll = o.replace && m_replaceAll;
    return o;
}

// Only enables or disables and changes no choice, so it can run at any time after the controls
// exist.
void TSyntaxFindDialog::RefreshStates()
{
    const TFindDialogStates s = FindDialogStates(SearchText(), m_replace->isChecked(), m_regex->isChecked());
    m_insert->setEnabled(s.insertText);
    m_insertLabel->setEnabled(s.insertText);
    m_all->setEnabled(s.replaceAllButton);
    m_prompt->setEnabled(s.promptOnReplace);
    m_ok->setEnabled(s.okButton);
    m_compression->setEnabled(s.spaceCompression);
    m_whole->setEnabled(s.wholeWords);
    m_forward->setEnabled(s.direction);
    m_backward->setEnabled(s.direction);
}

void TSyntaxFindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A "Replace all" from the last time must not carry over to this one.
    m_replaceAll = false;
    RefreshStates();
    m_find->setFocus();
    // The line edit exists because the box was made editable; with its text selected, typing
    // replaces it.
    m_find->lineEdit()->selectAll();
}

// Hides the signal QDialog::accepted within this class, so a connection to the signal has to name
// QDialog. An empty text leaves the dialog open.
void TSyntaxFindDialog::accepted(bool all)
{
    if (SearchText().isEmpty()) return;
    // Set before accept(), so that whoever is told of the closing already reads the right
    // Options().
    m_replaceAll = all;
    const QString text = SearchText();
    SetSearchHistory(HistoryWithText(SearchHistory(), text));
    m_find->setCurrentText(text);
    accept();
}
