#pragma once
// What the tests of the tools share: the registered classes, a world whose
// main tool keeps the scripts it was asked to run and the protocol, and a
// technology that records the messages its tools post to it.
#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/registration.h"
#include "gis/tools/interaction.h"
#include "gis/tools/registration.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

// Runs no script: it notes the file and the sender.
class ScriptNotingMainTool : public TMainTool {
public:
    void RunScript(const QString& fileName, TElement* sender) override
    {
        scripts << fileName;
        senders.push_back(sender);
    }
    QStringList scripts;
    std::vector<TElement*> senders;
};

struct SeenMessage {
    int number = 0;
    TElement* sender = nullptr;
    TElement* data = nullptr;
    qint32 cursor = -1;  // of a cursor event
    QString text;        // of a text message
};

// Notes every message it receives and handles none.
class RecordingOwner : public TTechnology {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (!message) return;
        SeenMessage seen;
        seen.number = message->Message;
        seen.sender = message->Sender();
        seen.data = message->Data();
        if (auto* c = dynamic_cast<TKavraCursorEvent*>(message)) seen.cursor = c->FCursor;
        if (auto* t = dynamic_cast<TKavraTextMessage*>(message)) seen.text = t->Text;
        messages.push_back(seen);
    }
    std::vector<int> Numbers() const
    {
        std::vector<int> n;
        for (const SeenMessage& m : messages) n.push_back(m.number);
        return n;
    }
    std::vector<SeenMessage> messages;
};

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterUnitClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        main = new ScriptNotingMainTool();
        world = main->CreateWorld();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        delete world;
    }
    // The protocol lines posted so far.
    QStringList Protocol()
    {
        DrainEngineMessages();
        return main->ProtocolLines();
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    ScriptNotingMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};
