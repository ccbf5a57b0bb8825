#pragma once
// The engine's main tool, as far as a headless engine needs it: it creates
// the world, receives every engine message that names no receiver, keeps the
// protocol and routes progress to a callback or to the progress display.
#include "core/tools/technology.h"

#include <QHash>
#include <QStringList>
#include <functional>

class TWCSWorld;

// One progress line per sending tool, shown through the user-interaction
// service's progress display.
class TProgressMonitor {
public:
    void Handle(TKavraMessage* message);
    int LineCount() const { return int(m_lines.size()); }
    bool IsShown() const { return m_shown; }

private:
    struct Line {
        QString name;
        int min = 0;
        int max = 0;
        int value = 0;
        QString text;
    };
    QHash<quint32, Line> m_lines;  // keyed by the sender's reference number
    bool m_shown = false;
};

class TOldMainTool : public TTechnology {
    KAVRA_CLASS(TOldMainTool, TTechnology)
public:
    TOldMainTool();
    ~TOldMainTool() override;
    static void DescribeClass(TClassBuilder<TOldMainTool>& b);

    // Creates the world, makes this tool its main tool and installs the
    // world as the application's message hook and exception handler.
    TWCSWorld* CreateWorld();

    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    virtual void on_tm_AddToProtocol(TKavraMessage*& message, bool& handled);

    // The protocol: every line that reached it, and an optional sink that
    // sees each line as it arrives (the console writes it to stderr).
    const QStringList& Protocol() const { return m_protocol; }
    void SetProtocolSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }
    bool ProtocolOff = false;

    // Progress callback: sender, message number, values and text. When set,
    // progress messages go to it instead of the progress display.
    using ProgressCallback
        = std::function<void(TElement* sender, int number, int a, int b, const QString& text)>;
    void SetProgressCallback(ProgressCallback cb) { m_progress = std::move(cb); }
    TProgressMonitor& ProgressMonitor() { return m_monitor; }

private:
    QStringList m_protocol;
    std::function<void(const QString&)> m_sink;
    ProgressCallback m_progress;
    TProgressMonitor m_monitor;
};

class TMainTool : public TOldMainTool {
    KAVRA_CLASS(TMainTool, TOldMainTool)
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // Whether the application may end when asked to quit (message 2).
    bool MayQuit = true;
    // The name of the user layer being edited: kept only in the program-wide
    // edit-layer text, which level expressions read for "$USR".
    QString ActualEditLayer() const;
    void SetActualEditLayer(const QString& name);
};

void RegisterMainToolClasses();
