#pragma once
// The task form: a dockable tool window with one tool bar whose buttons are
// actions bound to task tools (or script files). Pressing a task's button
// makes that task the form's active tool and announces it to the form's
// owners as an external task (message 6), which an extended form tool turns
// into its task list. Its buttons are built from a tool model like a tool
// group's, or by a script through the "New..." and "Actual..." properties.
#include "gis/tools/actions.h"
#include "gis/tools/formtool.h"

#include <QImage>
#include <memory>
#include <vector>

class TToolModel;

class TTaskForm : public TFormTool {
    KAVRA_CLASS(TTaskForm, TFormTool)
public:
    TTaskForm();
    ~TTaskForm() override;
    static void DescribeClass(TClassBuilder<TTaskForm>& b);

    // The window "Task_Form" (65 by 236, sized to its bar, above the
    // program's windows) with its tool bar "ToolBar"; the window is not
    // bound to the tool. None without a window factory.
    std::unique_ptr<TToolForm> CreateForm() override;
    // The window's tool bar, or none.
    TToolBarControl* ToolBar();

    // With a model: the technology's model, then each image file of the
    // model (failures ignored); no action is the actual one.
    void CreateSelfByModel() override;
    // The tool the technology makes, with a new tool action bound to it:
    // the model's alias as caption, its comment as hint, its image index.
    TTool* CreateToolByModel(TToolModel* model) override;

    // ---- actions ----
    const std::vector<std::unique_ptr<TKavraAction>>& Actions() const { return m_actions; }
    TKavraAction* ActualAction() const { return m_actual; }
    // A tool action that becomes the actual one, with a check-style
    // button whose execution is ActionExecute.
    TToolAction* NewToolAction();
    // A script action that becomes the actual one, with a plain button.
    TScriptAction* NewScriptAction();
    // The action of that name (any case) becomes the actual one, or none.
    void FindActionName(const QString& name);
    // A task button was pressed (see the class comment).
    void ActionExecute(TKavraAction* sender);
    // The button's context popup: nothing.
    void ActionPopup(TKavraAction*) { }

    // ---- images ----
    // The bitmap file (made absolute against the engine root) as it is;
    // its top-left pixel is its transparent colour, grey (8421504) for a
    // file that cannot be read, which adds an empty image.
    void NewImage(const QString& fileName);
    int ImageCount() const { return int(m_images.size()); }
    const QImage& Image(int index) const { return m_images[size_t(index)].image; }
    qint32 ImageTransparentColor(int index) const { return m_images[size_t(index)].transparent; }
    int ImageWidth = 16;
    int ImageHeight = 16;

private:
    struct TImageEntry {
        QImage image;
        qint32 transparent = 0;
    };
    std::vector<std::unique_ptr<TKavraAction>> m_actions;
    std::vector<TImageEntry> m_images;
    TKavraAction* m_actual = nullptr;
    TPartRef<TToolBarControl> m_toolBar;
};

void RegisterTaskFormClasses();
