#pragma once
// The print tools. TPrint prints what a renderer shows: it lends the
// renderer a print device with the screen's centre and scale and, when the
// renderer's input holds a desktop or a multi-page desktop, hands the
// layout to the print dialog tool, which shows its window with a preview of
// the desktop and of its printer pages, lets the user choose the print
// scale, the overlap, fitting, centring and line rasterising, and then
// serves as the progress window while the pages print.
//
// Only the printer pages that hold a part of the desktop are printed, and a
// page is fed only between two printed pages: no page of the job is empty.
// A run that prints no page at all drops the job.
#include "gis/maptools/interactive.h"

#include <memory>

class TDesktop;
class TMultiPageDesktop;
class TPrintDevice;
class TPrintDialogForm;
class TPrintPages;

class TPrintDialogTool : public TInteractiveTool {
    KAVRA_CLASS(TPrintDialogTool, TInteractiveTool)
public:
    // Makes the window, the image canvas device drawing into the window's
    // bitmap and the universal renderer with the default interpret script.
    TPrintDialogTool();
    ~TPrintDialogTool() override;
    static void DescribeClass(TClassBuilder<TPrintDialogTool>& b);

    // ---- construction steps, in this order ----
    virtual void CreateForm();
    virtual void CreateDevice();
    virtual void AttachDevice();
    virtual void CreateInterpret();
    virtual void AttachInterpret();

    TPrintDialogForm* Form() const { return m_form.get(); }
    // The desktop to print.
    TDesktop* DeskTop() const;
    // Only a desktop is taken: it becomes the desktop to print, and the
    // tool's own input is a preview desktop holding the print pages and a
    // red frame on the desktop's rectangle. Anything else is ignored.
    void SetInput(TElement* e) override;
    TPrintDevice* PrintDevice() const;
    void SetPrintDevice(TPrintDevice* device);
    // The renderer that prints the desktop (not owned): the preview shows
    // what it draws over the printer pages, so that the page shows what
    // will be printed on it. None: the pages and the frame alone.
    TInterpret* PrintedBy() const;
    void SetPrintedBy(TInterpret* renderer);
    // None without a print device; else made once with the device and
    // MultiPage, and the tool's output.
    TPrintPages* PrintPages();
    double Scale();
    void SetScale(double scale);
    bool Visible() const;
    // Shows or hides the window and sets the device's page up again.
    void SetVisible(bool visible);
    void SetStartTime(const QDateTime& time);
    // The window's caption.
    void SetPageNo(const QString& text);
    // The page numbers of "Pouze stránky:" (the integers of ed_Pages'
    // comma-separated list; other entries left out), or none when every
    // page is to print.
    std::vector<int> PageList() const;

    // Sets the dialog up and shows it modally (unless silent). OK leaves the
    // print pages as the output and the window as the progress window with
    // its timer running; anything else leaves no output.
    void DoIt() override;
    // One step of the window's timer: while the printer prints, the time
    // taken so far; once it has stopped, the timer stops and the window
    // closes (telling the user when the printing ended, unless silent).
    // True when the window closed: the tool is done and may be freed.
    bool TimerStep();

    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void on_tm_QuitTask(TKavraMessage*& message, bool& handled) override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    virtual void on_tm_FitToPage();
    virtual void on_tm_PrintScaleChanged();
    virtual void on_tm_PrintOverlapChanged();
    virtual void on_tm_CenterPage();
    virtual void on_tm_RasterLines();

    bool MultiPage = false;
    bool SilentMode = false;
    QString FileName;

private:
    // The preview desktop's rectangle again, and a redraw of the preview.
    void PreviewChanged();
    void DropPreview();
    // What the printing renderer draws, onto the preview's device.
    void DrawPrinted(TDevice* device);

    std::unique_ptr<TPrintDialogForm> m_form;
    quint32 m_printDevice = 0;
    quint32 m_printPages = 0;
    quint32 m_desktop = 0;
    quint32 m_preview = 0;
    quint32 m_printedBy = 0;
    bool m_drawingPrinted = false;
};

class TPrint : public TTool {
    KAVRA_CLASS(TPrint, TTool)
public:
    static void DescribeClass(TClassBuilder<TPrint>& b);

    // Prints the renderer given as input (see the file's head).
    void DoIt() override;

    QString FileName;  // the printer's output file; empty: the printer
    bool SilentMode = false;
    QString Title;

private:
    void PrintDesktop(TInterpret* renderer, TPrintDevice* device, TDesktop* desktop);
    void PrintMultiPageDesktop(TInterpret* renderer, TPrintDevice* device, TMultiPageDesktop* book);
    // Lets the dialog tool's window close by its timer, or closes it now
    // when it has no timer of its own.
    static void LeaveProgressWindow(TPrintDialogTool* dialog);

    quint32 m_dialog = 0;  // the dialog tool of the run, once printing started
};

// Prints what a map view shows onto the page of the print job that is
// open: the renderer (the input) is lent a print device on that job for one
// drawing with the view's own centre and scale (a desktop in the input: at
// scale 1, or fitted to the paper), then gets its screen device back. The
// outcome is its Error: 0 printed, 1 no renderer, 2 the renderer has no
// device, 3 no job is open, 4 the drawing failed, 5 setting the print up
// failed.
class TDynamicPrint : public TTool {
    KAVRA_CLASS(TDynamicPrint, TTool)
public:
    enum : int {
        kPrinted = 0,
        kNoRenderer = 1,
        kNoDevice = 2,
        kNoJob = 3,
        kDrawingFailed = 4,
        kSetUpFailed = 5
    };

    static void DescribeClass(TClassBuilder<TDynamicPrint>& b);

    // The input when it is a renderer; writing a renderer makes it the
    // input (none is ignored).
    TInterpret* Interpret() const;
    void SetInterpret(TInterpret* renderer);
    void DoIt() override;
    // Draws the desktop of the renderer's input onto the print device.
    void PrintDesktop(TDevice* device);

    bool Tiled = false;
    bool FitToPage = false;
    // The renderer's device while it prints (not owned).
    TDevice* BackupDevice = nullptr;
};
