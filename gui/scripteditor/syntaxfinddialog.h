#pragma once
// The search dialog of the script editor window ("Find or replace text"):
// the text to find and the text to insert with their history lists, the
// options, direction, scope, origin and operation of the search; its
// controls enabled by the rules of textsearch.h.
#include "gui/scripteditor/textsearch.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TSyntaxFindDialog : public QDialog {
public:
    explicit TSyntaxFindDialog(QWidget* parent = nullptr);

    QString SearchText() const;
    void SetSearchText(const QString& text);
    QString ReplaceText() const;
    QStringList SearchHistory() const;
    void SetSearchHistory(const QStringList& history);
    QStringList ReplaceHistory() const;
    void SetReplaceHistory(const QStringList& history);
    // "Search only" or "Search and replace".
    void SetSearchOnly(bool searchOnly);
    // "&Selected text" or "&Global".
    void SetSelectedScope(bool selected);
    // The choices made, with replaceAll when "Replace &all" closed the
    // dialog.
    TSearchOptions Options() const;
    // Enables the controls for the choices made.
    void RefreshStates();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accepted(bool all);

    QComboBox* m_find;
    QComboBox* m_insert;
    QLabel* m_insertLabel;
    QCheckBox* m_case;
    QCheckBox* m_whole;
    QCheckBox* m_nonSpacing;
    QCheckBox* m_compression;
    QCheckBox* m_regex;
    QCheckBox* m_prompt;
    QRadioButton* m_forward;
    QRadioButton* m_backward;
    QRadioButton* m_global;
    QRadioButton* m_selected;
    QRadioButton* m_fromCursor;
    QRadioButton* m_fromHome;
    QRadioButton* m_searchOnly;
    QRadioButton* m_replace;
    QPushButton* m_ok;
    QPushButton* m_all;
    bool m_replaceAll = false;
};
