#pragma once
// The fixture shared by the model-file tests: the classes registered, a
// temporary folder, and the protocol (engine message 8) collected as the
// main tool would show it.
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/registration.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        ASSERT_TRUE(dir.isValid());
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
            if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
            handled = true;
            delete w.lParam;
        });
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetApplicationMessageHook(nullptr);
    }

    QTemporaryDir dir;
    QStringList protocol;
};
