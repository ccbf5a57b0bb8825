#pragma once
// The stand-alone map window "Zobrazovač" as its form tool manager sees it:
// the image the manager's device draws into, the labels of the pointer's
// coordinates and of the scale, the menu "&Nástroje" with one item per
// tool, the menus a simple window hides, the quick-view button, the check
// mark of bitmap printing, the pop-up menu of the image and the scale
// dialog. The window posts its input to its tool as engine messages and
// never acts on it itself.
//
// The windowed program installs a factory of Qt windows
// (gis/window/imagetoolwindow.h); without one the manager gets the plain
// window below, which keeps the same values, has an image of its own and
// asks the scale through the user-interaction service.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDeviceTool;

class TImageToolWindow {
public:
    virtual ~TImageToolWindow() = default;

    // The tool the window posts to (kept by reference number). The window
    // never closes by itself: its first close request posts 2 (quit) to
    // the tool.
    virtual void SetTool(TDeviceTool* tool) = 0;
    // The image's bitmap, as large as the image; the window makes a new
    // one when the image is resized (OnImageResizing first).
    virtual QImage* ImageBitmap() = 0;
    // Shows what was drawn into the bitmap so far.
    virtual void RefreshImage() = 0;

    virtual int Left() const = 0;
    virtual void SetLeft(int v) = 0;
    virtual int Top() const = 0;
    virtual void SetTop(int v) = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int v) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int v) = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool v) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& v) = 0;
    // The image's cursor (the cursor register's number; 0 the default).
    virtual qint32 ImageCursor() const = 0;
    virtual void SetImageCursor(qint32 cursor) = 0;

    // The labels "l_x", "l_y" and the scale label after "M 1 :".
    virtual QString CoordText(int axis) const = 0;
    virtual void SetCoordTexts(const QString& x, const QString& y) = 0;
    virtual QString ScaleText() const = 0;
    virtual void SetScaleText(const QString& text) = 0;

    // The items of "&Nástroje": name (the tool's class name), caption (the
    // tool's name), check mark and what a click runs. Names compare
    // without regard to case.
    virtual void AddToolItem(const QString& name, const QString& caption, std::function<void()> onClick) = 0;
    virtual void RemoveToolItem(const QString& name) = 0;
    // Checks the items of that name, unchecks the others.
    virtual void CheckToolItems(const QString& name) = 0;
    virtual QStringList ToolItemNames() const = 0;
    virtual bool ToolItemChecked(const QString& name) const = 0;
    // Runs the click of the first item of that name; false without one.
    virtual bool ClickToolItem(const QString& name) = 0;

    // "&Soubor", "&Struktura", "Objekty z Exploreru", "&Nástroje",
    // "&Storno" and "&Model" shown or hidden together.
    virtual bool MenusVisible() const = 0;
    virtual void SetMenusVisible(bool visible) = 0;
    // The quick-view button's down state.
    virtual bool QuickViewDown() const = 0;
    virtual void SetQuickViewDown(bool down) = 0;
    // The check mark of "Tisknout jako bitmapu".
    virtual bool PrintAsBitmap() const = 0;
    virtual void SetPrintAsBitmap(bool on) = 0;
    // Opens the image's pop-up menu ("Přezobraz", "Měřítko", "Vše ve
    // výřezu") at that point of the image.
    virtual void Popup(QPoint at) = 0;
    // "Nastavení měřítka" with the text offered: the text chosen, none when
    // cancelled.
    virtual std::optional<QString> AskScale(const QString& current) = 0;

    // Called before the bitmap is replaced, so that a device painting it
    // lets go of it.
    std::function<void()> OnImageResizing;
};

// The window without a screen.
class TPlainImageToolWindow : public TImageToolWindow {
public:
    void SetTool(TDeviceTool*) override { }
    QImage* ImageBitmap() override { return &m_image; }
    void RefreshImage() override { ++Refreshes; }
    int Left() const override { return m_left; }
    void SetLeft(int v) override { m_left = v; }
    int Top() const override { return m_top; }
    void SetTop(int v) override { m_top = v; }
    int Width() const override { return m_image.width(); }
    void SetWidth(int v) override;
    int Height() const override { return m_image.height(); }
    void SetHeight(int v) override;
    bool Visible() const override { return m_visible; }
    void SetVisible(bool v) override { m_visible = v; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& v) override { m_caption = v; }
    qint32 ImageCursor() const override { return m_cursor; }
    void SetImageCursor(qint32 cursor) override { m_cursor = cursor; }
    QString CoordText(int axis) const override { return axis == 0 ? m_x : m_y; }
    void SetCoordTexts(const QString& x, const QString& y) override
    {
        m_x = x;
        m_y = y;
    }
    QString ScaleText() const override { return m_scale; }
    void SetScaleText(const QString& text) override { m_scale = text; }
    void AddToolItem(const QString& name, const QString& caption, std::function<void()> onClick) override;
    void RemoveToolItem(const QString& name) override;
    void CheckToolItems(const QString& name) override;
    QStringList ToolItemNames() const override;
    bool ToolItemChecked(const QString& name) const override;
    bool ClickToolItem(const QString& name) override;
    bool MenusVisible() const override { return m_menus; }
    void SetMenusVisible(bool visible) override { m_menus = visible; }
    bool QuickViewDown() const override { return m_quick; }
    void SetQuickViewDown(bool down) override { m_quick = down; }
    bool PrintAsBitmap() const override { return m_bitmapPrint; }
    void SetPrintAsBitmap(bool on) override { m_bitmapPrint = on; }
    void Popup(QPoint at) override { Popups.push_back(at); }
    // Asks through the user-interaction service.
    std::optional<QString> AskScale(const QString& current) override;

    int Refreshes = 0;
    std::vector<QPoint> Popups;

private:
    void Resize(int width, int height);
    struct Item {
        QString name, caption;
        std::function<void()> click;
        bool checked = false;
    };
    std::vector<Item> m_items;
    QImage m_image {640, 480, QImage::Format_RGB32};
    QString m_caption = QStringLiteral("Zobrazovač");
    QString m_x, m_y, m_scale;
    int m_left = 0, m_top = 0;
    qint32 m_cursor = 0;
    bool m_visible = false, m_menus = true, m_quick = false, m_bitmapPrint = false;
};

using TImageToolWindowFactory = std::function<std::unique_ptr<TImageToolWindow>()>;
// Installs the factory of the windows (empty: none); answers the one
// installed before.
TImageToolWindowFactory SetImageToolWindowFactory(TImageToolWindowFactory factory);
// A window from the installed factory, else a plain one.
std::unique_ptr<TImageToolWindow> NewImageToolWindow();
