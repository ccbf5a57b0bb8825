#pragma once
// What the engine's parts ask of the running engine without knowing its main
// tool: run a script by name, download a URL into a file, ask the user a
// question, post a message to the main tool. The main tool implements it
// and installs itself; tests install a fake.
#include <QString>

class TElement;
class TKavraMessage;

// The answers of the engine's confirmation question.
enum class TConfirmResult { Yes = 1, Cancel = 2, No = 3 };

class TEngineServices {
public:
    virtual ~TEngineServices() = default;
    // Runs the script file to its end before returning, with the sender as
    // the script's sender. The name may hold "$SCRIPT" and be relative to
    // the engine root (enginedirs.h).
    virtual void RunScript(const QString& fileName, TElement* sender) = 0;
    // Downloads the URL into the file (replacing it); false, with the reason
    // in error when given, when it could not.
    virtual bool Download(const QString& url, const QString& fileName, QString* error) = 0;
    // The yes/no/cancel question with its caption.
    virtual TConfirmResult Confirm(const QString& caption, const QString& question) = 0;
    // Posts the message to the main tool; the engine's queue owns it.
    virtual void PostToMainTool(TKavraMessage* message) = 0;
};

// The installed services, or none.
TEngineServices* EngineServices();
// Installs the services (none: uninstalls); answers the ones installed before.
TEngineServices* SetEngineServices(TEngineServices* services);

// Installs services for the lifetime of the guard and puts the previous ones
// back afterwards.
class TScopedEngineServices {
public:
    explicit TScopedEngineServices(TEngineServices& services) : m_previous(SetEngineServices(&services)) { }
    ~TScopedEngineServices() { SetEngineServices(m_previous); }
    TScopedEngineServices(const TScopedEngineServices&) = delete;
    TScopedEngineServices& operator=(const TScopedEngineServices&) = delete;

private:
    TEngineServices* m_previous;
};

// The calls through the installed services. Without services: no script
// runs (false), no download is made (false, with the reason in error), the
// question goes to the user-interaction service as a yes/no question, and the
// message is posted without a receiver, which the main tool receives.
bool RunEngineScript(const QString& fileName, TElement* sender);
bool EngineDownload(const QString& url, const QString& fileName, QString* error = nullptr);
TConfirmResult EngineConfirm(const QString& caption, const QString& question);
void PostToMainTool(TKavraMessage* message);
