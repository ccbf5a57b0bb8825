#pragma once
// The Qt window of a form tool manager: the plain map window "Zobrazovač"
// (TStandardImageForm) behind the window interface the manager knows. Its
// tool items live in the menu "&Nástroje"; the image's pop-up menu opens
// when the manager says so, on a right mouse-up.
#include "gis/tools/view/imagewindow.h"

class TStandardImageForm;

class TStandardImageWindow : public TImageToolWindow {
public:
    TStandardImageWindow();
    ~TStandardImageWindow() override;
    TStandardImageForm* Window() const { return m_form.get(); }

    void SetTool(TDeviceTool* tool) override;
    QImage* ImageBitmap() override;
    void RefreshImage() override;
    int Left() const override;
    void SetLeft(int v) override;
    int Top() const override;
    void SetTop(int v) override;
    int Width() const override;
    void SetWidth(int v) override;
    int Height() const override;
    void SetHeight(int v) override;
    bool Visible() const override;
    void SetVisible(bool v) override;
    QString Caption() const override;
    void SetCaption(const QString& v) override;
    qint32 ImageCursor() const override { return m_cursor; }
    void SetImageCursor(qint32 cursor) override;
    QString CoordText(int axis) const override;
    void SetCoordTexts(const QString& x, const QString& y) override;
    QString ScaleText() const override;
    void SetScaleText(const QString& text) override;
    void AddToolItem(const QString& name, const QString& caption, std::function<void()> onClick) override;
    void RemoveToolItem(const QString& name) override;
    void CheckToolItems(const QString& name) override;
    QStringList ToolItemNames() const override;
    bool ToolItemChecked(const QString& name) const override;
    bool ClickToolItem(const QString& name) override;
    bool MenusVisible() const override { return m_menus; }
    void SetMenusVisible(bool visible) override;
    bool QuickViewDown() const override;
    void SetQuickViewDown(bool down) override;
    bool PrintAsBitmap() const override;
    void SetPrintAsBitmap(bool on) override;
    void Popup(QPoint at) override;
    std::optional<QString> AskScale(const QString& current) override;

private:
    std::unique_ptr<TStandardImageForm> m_form;
    qint32 m_cursor = 0;
    bool m_menus = true;
};

// Gives the form tool managers made from now on the Qt window, and the
// small maps of the dialogs the embedded map's frame.
void InstallImageToolWindows();
