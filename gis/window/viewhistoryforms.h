#pragma once
// The Qt side of a map window's view history: the projections frame's
// buttons (back, forward and the toggle of the named views) and the window
// of named views. Both show what the frame tool says and pass presses and
// choices to it; the tool decides.
#include "gis/window/toolforms.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class TProjectionsFrame;
class TNamedProjections_Form;

// "Projections_Frame": b_Previous, b_Next and the toggle b_UserProjections,
// enabled and down as the tool says; the toggle opens and closes the
// window of named views.
class TProjections_Frame : public TKavraQtFrame {
public:
    explicit TProjections_Frame(TProjectionsFrame* tool);
    ~TProjections_Frame() override;

    QToolButton* PreviousButton() const { return m_previous; }
    QToolButton* NextButton() const { return m_next; }
    QToolButton* UserProjectionsButton() const { return m_user; }
    // The window of named views while it is open, else none.
    TNamedProjections_Form* NamedViews() const;
    TProjectionsFrame* FrameTool() const;
    // Brings the buttons and the window up to date with the tool.
    void Refresh();

private:
    quint32 m_tool = 0;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_user;
    TNamedProjections_Form* m_form = nullptr;
};

// "NamedProjections_Form", "Uložené pohledy", on top: the name to add
// ("Pohled" at first), "Přidat aktuální výřez", "Odstranit vybraný" and the
// list of names; choosing a name shows its view, closing the window
// releases the frame's toggle.
class TNamedProjections_Form : public QWidget {
public:
    explicit TNamedProjections_Form(TProjections_Frame* frame);

    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    QListWidget* List() const { return m_list; }
    // Shows the names the tool lists, keeping the chosen one when listed.
    void SetNames(const QStringList& names);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Add();
    void DeleteSelected();
    void Chosen(QListWidgetItem* item);

    TProjections_Frame* m_frame;
    QLineEdit* m_name;
    QPushButton* m_add;
    QPushButton* m_delete;
    QListWidget* m_list;
    bool m_filling = false;
};

// Makes the projections frame tools get these frames from now on.
// InstallGraphicWindows calls it.
void InstallViewHistoryWindows();
