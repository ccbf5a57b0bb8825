#pragma once
// The engine's main tool, as far as a headless engine needs it: it creates
// the world, receives every engine message that names no receiver, keeps the
// protocol and routes progress to a callback or to the progress display.
#include "core/tools/technology.h"

#include <QHash>
#include <QStringList>
#include <functional>

class TBaseOptions;
class TOptions;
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

    // ---- options ----
    // The options element; none in the base.
    virtual TBaseOptions* GetOptions() { return nullptr; }
    // Takes the element as the options (the base keeps none).
    virtual void SetOptions(TBaseOptions*) { }
    // The INI file of the options: the first command-line argument ending in
    // ".INI" (any case) that names an existing file, else the program's file
    // name with the extension ".INI" in the working directory.
    virtual QString IniFileName() const;
    // The engine root when one is set, else the program's folder; with a
    // trailing separator.
    QString WorkingDirectory() const;
    // Reads the options from the INI file (LoadOptions).
    void ReadIniFile() { LoadOptions(); }
    // The options from and to the INI file (options.h of gis/engine);
    // nothing without options. Storing raises dx::ini::EIniFileException
    // when the file cannot be written.
    virtual void LoadOptions();
    virtual void StoreOptions();
    // An option's text by property name (any case); empty without it.
    QString OptionPropString(const QString& name);
    // True when that text begins with "T" ("True"); never raises.
    bool OptionBooleanProp(const QString& name);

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
    static void DescribeClass(TClassBuilder<TMainTool>& b);
    // Options (message 106) is taken and does nothing else; a text "name =
    // value" (message 119) sets that script parameter (params.h of
    // gis/engine); on a request to quit (message 2) the options are written
    // before the question.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // The options: made as a child of the main tool on first use.
    TBaseOptions* GetOptions() override;
    // Frees the options child, if any, and keeps the element by reference
    // (not as a child).
    void SetOptions(TBaseOptions* options) override;
    TOptions* Options();
    // "Kavra01.ini" in the engine root.
    QString IniFileName() const override;
    // The options' script directory with a trailing separator (a lone
    // separator when none is set); "$SCRIPT" in a script name stands for the
    // directory as the options hold it (ExpandScriptName, enginedirs.h).
    QString ScriptDirectory();
    // The program's folder with a trailing separator.
    static QString ExePath();
    // Whether the application may end when asked to quit (message 2).
    bool MayQuit = true;
    // The name of the user layer being edited: kept only in the program-wide
    // edit-layer text, which level expressions read for "$USR".
    QString ActualEditLayer() const;
    void SetActualEditLayer(const QString& name);

private:
    quint32 m_options = 0;  // reference number: options freed elsewhere read as none
};

void RegisterMainToolClasses();
