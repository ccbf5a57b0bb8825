#pragma once
// Engine services for tests: every call is recorded; questions are answered
// from a queue (then with the default answer), downloads write the text
// given for the URL or fail, posted messages are kept (owned) instead of
// queued, and a script run may be given a callback.
#include "core/model/messages.h"
#include "gis/engine/services.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TFakeEngineServices : public TEngineServices {
public:
    struct ScriptRun {
        QString fileName;
        TElement* sender;
    };
    std::vector<ScriptRun> scripts;
    std::function<void(const QString&)> onScript;

    QStringList downloads;
    QHash<QString, QByteArray> urlContents;  // a URL not listed fails

    QStringList questions;
    std::deque<TConfirmResult> answers;
    TConfirmResult defaultAnswer = TConfirmResult::Cancel;

    std::vector<std::unique_ptr<TKavraMessage>> posted;

    void RunScript(const QString& fileName, TElement* sender) override
    {
        scripts.push_back({fileName, sender});
        if (onScript) onScript(fileName);
    }
    bool Download(const QString& url, const QString& fileName, QString* error) override
    {
        downloads << url;
        const auto it = urlContents.constFind(url);
        QFile file(fileName);
        if (it == urlContents.constEnd() || !file.open(QIODevice::WriteOnly)) {
            if (error) *error = QStringLiteral("download failed: ") + url;
            return false;
        }
        file.write(*it);
        return true;
    }
    TConfirmResult Confirm(const QString& caption, const QString& question) override
    {
        questions << caption + QLatin1Char('|') + question;
        if (answers.empty()) return defaultAnswer;
        const TConfirmResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void PostToMainTool(TKavraMessage* message) override { posted.emplace_back(message); }
};
