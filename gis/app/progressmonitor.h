#pragma once
// The engine's own progress display: one monitor that stacks one panel per
// running operation, each operation known by the element that sends its
// progress messages (10 start, 11 position, 12 maximum, 13 end, 14 text).
//
// The monitor and its panels keep what their windows show (visibility,
// height, caption, text, gauge); the user-interaction service's progress
// display is told of each change, so a headless run records it and the
// windowed program shows it.
#include "core/tools/technology.h"

// One running operation: its caption, a line of text and a gauge.
class TProcessMonitor : public TTool {
    KAVRA_CLASS(TProcessMonitor, TTool)
public:
    // The window's client size at start.
    static constexpr int kClientWidth = 386;
    static constexpr int kClientHeight = 88;

    ~TProcessMonitor() override;
    static void DescribeClass(TClassBuilder<TProcessMonitor>& b);

    // The element whose operation the panel shows (not owned: one freed
    // elsewhere reads as none).
    TElement* Process() const { return ElementFromHandle(m_process); }
    void SetProcess(TElement* process) { m_process = ElementHandle(process); }

    QString ProcessName = QStringLiteral("Process");
    QString Text = QStringLiteral("...");
    int MinProgress = 0;
    int MaxProgress = 0;
    int Progress = 0;
    bool GaugeVisible = true;
    bool Visible = false;

    // Whether the panel's window may close: only while the monitor frees
    // it, never at the user's request.
    bool CanClose() const { return m_closing; }

private:
    quint32 m_process = 0;
    bool m_closing = false;
};

class TProgressMonitor : public TTechnology {
    KAVRA_CLASS(TProgressMonitor, TTechnology)
public:
    // The window: caption "Progress", client area 393 by 80 at start; each
    // panel takes this many pixels of height.
    static constexpr int kClientWidth = 393;
    static constexpr int kInitialHeight = 80;
    static constexpr int kPanelHeight = 105;

    static void DescribeClass(TClassBuilder<TProgressMonitor>& b);
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

    // The first panel showing the element's operation, or none.
    TProcessMonitor* GetProcessMonitor(TElement* process);
    int PanelCount();
    // The client height := the panel height times the number of panels.
    void UpdateSize();

    QString Caption = QStringLiteral("Progress");
    int ClientHeight = kInitialHeight;
    bool Visible = false;

    virtual void on_tm_StartProgress(TKavraMessage* message);
    virtual void on_tm_Progress(TKavraMessage* message);
    virtual void on_tm_MaxProgress(TKavraMessage* message);
    virtual void on_tm_EndProgress(TKavraMessage* message);
    virtual void on_tm_ProgressText(TKavraMessage* message);
};

void RegisterProgressMonitorClasses();
