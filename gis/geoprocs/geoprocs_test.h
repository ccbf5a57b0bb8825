#pragma once
// What the tests of the geometry, coordinate and printer procedures share:
// a world with the classes registered, the C decimal point, and a procedure
// called the way the line interpreter calls it (a fresh tool, Input, the
// positional arguments, DoIt, then Output or Result) or through a script.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "gis/geoprocs/registration.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class GeoProcedureTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterGeoProcedureClasses();
        m_separator = DecimalSeparator();
        SetDecimalSeparator(QLatin1Char('.'));
        world = new TWorld();
        world->Install();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        SetWorld(nullptr);
        delete world;
        SetDecimalSeparator(m_separator);
    }

    // A tool of the class made by the registry, run on input with the
    // positional arguments; the tool stays for its Output and Result.
    std::unique_ptr<TTool> call(const char* className, TElement* input, const QStringList& args = {})
    {
        TElementClass cls = GetKavraClass(QString::fromLatin1(className));
        EXPECT_NE(cls, nullptr) << className;
        if (!cls) return nullptr;
        std::unique_ptr<TTool> tool(dynamic_cast<TTool*>(cls->create()));
        EXPECT_NE(tool, nullptr) << className;
        if (!tool) return nullptr;
        tool->SetInput(input);
        for (int i = 0; i < args.size(); ++i) tool->SetPropertyNumber(i, args[i]);
        tool->DoIt();
        return tool;
    }
    // The Result of a result tool's call.
    QString result(const char* className, TElement* input, const QStringList& args = {})
    {
        std::unique_ptr<TTool> tool = call(className, input, args);
        auto* r = dynamic_cast<TResultTool*>(tool.get());
        EXPECT_NE(r, nullptr) << className;
        return r ? r->Result : QStringLiteral("<no result>");
    }

    // Runs the script (lines separated by \n) and answers its result lines.
    QStringList run(const QString& script)
    {
        TCommandLine cl;
        cl.SetByDDE(true);
        cl.SetLines(script.split(QLatin1Char('\n')));
        cl.DoIt();
        return cl.ResultLines();
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TWorld* world = nullptr;

private:
    QChar m_separator;
};
