/*
 * Stands in for the real windowing layer: a living FakeFactory is the installed window factory,
 * and the forms and frames it makes store plain values that a test can set and read back. FakePart
 * gives controls, tool bars and forms their geometry, parent and ownership; a part joins its
 * owner's list in SetOwner and is deleted with that owner. A form creates and owns its tool bars,
 * and it notes docking, menus and rebuilds without carrying them out. Raw pointers such as
 * lastForm and the entries of toolBars only borrow, so they hold only while the part lives.
 */
#pragma once
// Windows, frames, controls and tool bars that keep what the tools set, for
// the tests of the tools; the factory counts what it made.
#include "gis/tools/actions.h"
#include "gis/tools/toolwindows.h"

#include <QHash>
#include <QStringList>
#include <vector>

// What a fake part owns: it frees them with itself.
class FakeOwner {
public:
    // Being polymorphic lets SetOwner find this side of a part with a dynamic_cast from
    // TWindowPart.
    virtual ~FakeOwner() = default;
    // The list alone frees nothing; the deleting is done in the destructor of FakePart.
    std::vector<TWindowPart*> owned;
};

template <class Base> class FakePart : public Base, public FakeOwner {
public:
    ~FakePart() override
    {
        // Parts this one owns go with it; a part freed first leaves its owner.
        const std::vector<TWindowPart*> mine = owned;
        // The loop runs over a copy because each deleted part calls SetOwner(nullptr) and so
        // erases itself from owned.
        for (TWindowPart* p : mine) delete p;
        // Leaves the owner's list, since the owner would otherwise delete this part a second time.
        SetOwner(nullptr);
    }
    bool IsWindowed() const override { return windowed; }
    int Left() const override { return left; }
    void SetLeft(int v) override { left = v; }
    int Top() const override { return top; }
    void SetTop(int v) override { top = v; }
    int Width() const override { return width; }
    void SetWidth(int v) override { width = v; }
    int Height() const override { return height; }
    void SetHeight(int v) override { height = v; }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool v) override { enabled = v; }
    TAlign Align() const override { return align; }
    void SetAlign(TAlign v) override { align = v; }
    quint8 Anchors() const override { return anchors; }
    void SetAnchors(quint8 v) override { anchors = v; }
    TWindowPart* Parent() const override { return m_parent; }
    // Only noted: the parent keeps no list of children and frees nothing. Lifetime depends on the
    // owner alone.
    void SetParent(TWindowPart* p) override { m_parent = p; }
    TWindowPart* Owner() const override { return m_owner; }
    void SetOwner(TWindowPart* owner) override
    {
        // Leaving the old owner comes first, so setting the same owner again moves the part to the
        // end of the list and does not enter it twice.
        if (auto* old = dynamic_cast<FakeOwner*>(m_owner))
            std::erase(old->owned, static_cast<TWindowPart*>(this));
        m_owner = owner;
        // An owner that is not a FakeOwner is remembered but will not free this part; null simply
        // releases it.
        if (auto* o = dynamic_cast<FakeOwner*>(owner)) o->owned.push_back(this);
    }
    bool GetPlatformProperty(const QString& name, QString& value) const override
    {
        // An unknown name returns false and leaves value as it was.
        if (!platform.contains(name)) return false;
        value = platform.value(name);
        return true;
    }
    bool SetPlatformProperty(const QString& name, const QString& value) override
    {
        // Only names already in platform can be set, so a test has to insert a property before the
        // tools can change it.
        if (!platform.contains(name)) return false;
        platform[name] = value;
        return true;
    }

    bool windowed = true;
    int left = 0, top = 0, width = 100, height = 50;
    bool visible = false, enabled = true;
    TAlign align = TAlign::alNone;
    quint8 anchors = akLeft | akTop;
    QHash<QString, QString> platform;

private:
    TWindowPart* m_parent = nullptr;
    TWindowPart* m_owner = nullptr;
};

using FakeControl = FakePart<TWindowPart>;

// Keeps buttons, actions and popups as three parallel lists: index i means the same button in
// each, so every insertion has to add to all three.
class FakeToolBar : public FakePart<TToolBarControl> {
public:
    void SetFlat(bool v) override { flat = v; }
    bool Flat() const override { return flat; }
    void SetButtonHeight(int v) override { buttonHeight = v; }
    int ButtonHeight() const override { return buttonHeight; }
    void SetButtonWidth(int v) override { buttonWidth = v; }
    int ButtonWidth() const override { return buttonWidth; }
    void SetWrapable(bool v) override { wrapable = v; }
    bool Wrapable() const override { return wrapable; }
    void SetShowCaptions(bool v) override { showCaptions = v; }
    bool ShowCaptions() const override { return showCaptions; }
    void SetAutoDrag(bool v) override { autoDrag = v; }
    bool AutoDrag() const override { return autoDrag; }
    void InsertButton(TKavraAction* action, bool, std::function<void()> onPopup) override
    {
        // The name is copied as it is at insertion and may be out of date later; Names() asks the
        // action again.
        buttons << (action ? action->Name : QString());
        actions.push_back(action);
        popups.push_back(std::move(onPopup));
    }
    void InsertSeparator(bool divider) override
    {
        buttons << (divider ? QStringLiteral("|") : QStringLiteral("."));
        // A gap has neither action nor callback. The empty entries keep the lists in step, but
        // such a popup must not be called.
        actions.push_back(nullptr);
        popups.push_back(nullptr);
    }
    // Separators and dividers count as buttons too.
    int ButtonCount() const override { return int(buttons.size()); }
    // The buttons: their actions' names now, "." and "|" for the gaps.
    QStringList Names() const
    {
        QStringList names;
        for (size_t i = 0; i < actions.size(); ++i)
            names << (actions[i] ? actions[i]->Name : buttons[int(i)]);
        return names;
    }
    void ClearButtons() override
    {
        // The actions are borrowed, so they are forgotten here and not deleted.
        buttons.clear();
        actions.clear();
        popups.clear();
    }
    bool ResizeFloatingWindow(int w, int h) override
    {
        // A docked bar refuses and keeps its old sizes. Tests set floating by hand to let the new
        // size through.
        if (!floating) return false;
        floatWidth = w;
        floatHeight = h;
        return true;
    }

    bool flat = false, wrapable = false, showCaptions = false, autoDrag = false, floating = false;
    // Expected window sizes in the tests are worked out from these defaults, so changing 22 or 23
    // breaks them.
    int buttonHeight = 22, buttonWidth = 23, floatWidth = 0, floatHeight = 0;
    QStringList buttons;
    std::vector<TKavraAction*> actions;
    std::vector<std::function<void()>> popups;
};

// The window as a tool sees it; Base may be a richer window interface.
template <class Base = TExtendedToolForm> class FakeFormOf : public FakePart<Base> {
public:
    QString Caption() const override { return caption; }
    void SetCaption(const QString& v) override { caption = v; }
    bool AutoSize() const override { return autoSize; }
    void SetAutoSize(bool v) override { autoSize = v; }
    bool AcceptDropFiles() const override { return acceptDrop; }
    void SetAcceptDropFiles(bool v) override { acceptDrop = v; }
    bool PopupExplicit() const override { return popupExplicit; }
    void SetPopupExplicit(bool v) override { popupExplicit = v; }
    qint32 Color() const override { return color; }
    void SetColor(qint32 v) override { color = v; }
    bool AlphaBlend() const override { return alphaBlend; }
    void SetAlphaBlend(bool v) override { alphaBlend = v; }
    int AlphaBlendValue() const override { return alphaValue; }
    void SetAlphaBlendValue(int v) override { alphaValue = v; }
    bool TransparentColor() const override { return transparent; }
    void SetTransparentColor(bool v) override { transparent = v; }
    qint32 TransparentColorValue() const override { return transparentValue; }
    void SetTransparentColorValue(qint32 v) override { transparentValue = v; }
    void SetModalResult(int v) override { modalResult = v; }
    void SetKeyPreview(bool v) override { keyPreview = v; }
    void SetIsPossibleToClose(bool v) override { possibleToClose = v; }
    void SetTool(TTool* tool) override { m_tool = tool; }
    TTool* Tool() const override { return m_tool; }

    TToolBarControl* CreateToolBar(const QString& name) override
    {
        auto* bar = new FakeToolBar();
        // Entered first so that "Name" is a known property which can then be read and changed.
        bar->platform.insert(QStringLiteral("Name"), name);
        // The form now frees the bar. toolBars only lists bars in the order of creation and is not
        // updated when one is freed earlier.
        bar->SetOwner(this);
        bar->SetParent(this);
        toolBars.push_back(bar);
        return bar;
    }
    // A member of the form, not a heap object, so callers must not delete it.
    TToolBarControl* MenuBar() override { return &menuBar; }
    // Only the request is noted; the bar's own align is left as it is.
    void MoveToBar(TToolBarControl* bar, TAlign side) override { docked.push_back({bar, side}); }
    void SetTopBarAlignDisabled(bool v) override { alignDisabledSeen.push_back(v); }
    bool AutoDock() const override { return autoDock; }
    void SetAutoDock(bool v) override { autoDock = v; }
    void SetTasksMenu(const QList<TKavraAction*>& items, bool visible) override
    {
        // Each call replaces the whole list. The actions are borrowed, so whoever frees one has to
        // send a new list.
        tasksMenu = items;
        tasksVisible = visible;
    }
    void SetTaskToolsMenu(const QString& caption, const QList<TKavraAction*>& items, bool visible) override
    {
        taskToolsCaption = caption;
        taskToolsMenu = items;
        taskToolsVisible = visible;
    }
    void RebuildMenuBar() override { ++menuRebuilds; }

    QString caption;
    bool autoSize = false, acceptDrop = false, popupExplicit = false, alphaBlend = false, transparent = false;
    bool keyPreview = false, possibleToClose = true, autoDock = false, tasksVisible = false;
    bool taskToolsVisible = false;
    qint32 color = 0, transparentValue = 0;
    int alphaValue = 255, modalResult = 0, menuRebuilds = 0;
    FakeToolBar menuBar;
    std::vector<FakeToolBar*> toolBars;
    std::vector<std::pair<TToolBarControl*, TAlign>> docked;
    std::vector<bool> alignDisabledSeen;
    QList<TKavraAction*> tasksMenu, taskToolsMenu;
    QString taskToolsCaption;

private:
    TTool* m_tool = nullptr;
};
using FakeForm = FakeFormOf<>;

class FakeFactory : public TToolWindowFactory {
public:
    // Installs itself and keeps the factory that was there. m_previous is declared last, so the
    // other members are ready by then.
    FakeFactory() : m_previous(SetToolWindowFactory(this)) { }
    // Puts the former factory back, so nested fakes must be destroyed in the reverse order of
    // their making.
    ~FakeFactory() override { SetToolWindowFactory(m_previous); }
    std::unique_ptr<TToolForm> CreateForm(TFormKind kind) override
    {
        // The kind is only recorded; each kind gets the same sort of form.
        kinds.push_back(kind);
        auto form = std::make_unique<FakeForm>();
        // Taken before the unique_ptr passes to the caller, who decides how long the form lives.
        lastForm = form.get();
        return form;
    }
    std::unique_ptr<TWindowPart> CreateFrame() override
    {
        ++frames;
        auto frame = std::make_unique<FakeControl>();
        lastFrame = frame.get();
        return frame;
    }

    std::vector<TFormKind> kinds;
    int frames = 0;
    FakeForm* lastForm = nullptr;
    FakeControl* lastFrame = nullptr;

private:
    TToolWindowFactory* m_previous;
};
