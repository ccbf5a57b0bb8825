#pragma once
// What the procedure tests share: a world whose object model holds the box
// "Box" with the integer elements a to e (values 1 to 5), and scripts run
// through the line interpreter, which creates the procedures by name as
// every script does.
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/procedures/registration.h"
#include "platform/ui/headlessui.h"
#include "script/line/commandline.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

class ProcedureTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterProcedureClasses();
        world = new TWorld();
        world->Install();
        box = new TOwnerEntity();
        box->SetName(QStringLiteral("Box"));
        world->ObjectModel()->AddElement(box);
        fillBox();
    }
    // The box holds a to e again.
    void fillBox()
    {
        box->FreeAll();
        for (int i = 0; i < 5; ++i)
            box->AddElement(TIntegerElement::CreateAll(QString(QChar(u'a' + i)), i + 1));
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetWorld(nullptr);
        delete world;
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
    // The last result line of the script.
    QString last(const QString& script)
    {
        const QStringList lines = run(script);
        return lines.isEmpty() ? QStringLiteral("<none>") : lines.last();
    }
    // The names of the box's children in order.
    QString order()
    {
        QString s;
        for (int i = 0; i < box->Count(); ++i) s += box->Get(i)->GetName();
        return s;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TWorld* world = nullptr;
    TOwnerEntity* box = nullptr;
};
