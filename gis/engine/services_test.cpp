// The engine services: the calls reach the installed services; without them
// nothing runs and questions go to the user-interaction service.
#include "gis/engine/services.h"

#include "core/model/messages.h"
#include "gis/engine/fakeservices_test.h"
#include "gis/engine/registration.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(EngineServices, CallsReachTheInstalledServices)
{
    RegisterEngineClasses();
    QTemporaryDir dir;
    TFakeEngineServices fake;
    fake.urlContents.insert(QStringLiteral("http://tiles/0/0/0.png"), QByteArray("PNG"));
    fake.answers = {TConfirmResult::Yes, TConfirmResult::No};
    {
        TScopedEngineServices installed(fake);
        EXPECT_EQ(EngineServices(), &fake);
        TKavraMessage sender;
        EXPECT_TRUE(RunEngineScript(QStringLiteral("$SCRIPT\\Model.Oil"), &sender));
        EXPECT_FALSE(RunEngineScript(QString(), &sender));  // no name, no run
        ASSERT_EQ(fake.scripts.size(), 1u);
        EXPECT_EQ(fake.scripts[0].fileName, QStringLiteral("$SCRIPT\\Model.Oil"));
        EXPECT_EQ(fake.scripts[0].sender, &sender);

        const QString file = dir.path() + QStringLiteral("/tile.png");
        QString error;
        EXPECT_TRUE(EngineDownload(QStringLiteral("http://tiles/0/0/0.png"), file, &error));
        EXPECT_FALSE(EngineDownload(QStringLiteral("http://tiles/9/9/9.png"), file, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(fake.downloads.size(), 2);

        EXPECT_EQ(EngineConfirm(QStringLiteral("Mapa"), QStringLiteral("Uložit?")), TConfirmResult::Yes);
        EXPECT_EQ(EngineConfirm(QStringLiteral("Mapa"), QStringLiteral("Znovu?")), TConfirmResult::No);
        EXPECT_EQ(EngineConfirm(QStringLiteral("Mapa"), QStringLiteral("Potřetí?")), TConfirmResult::Cancel);
        EXPECT_EQ(fake.questions.first(), QStringLiteral("Mapa|Uložit?"));

        auto* message = new TKavraMessage();
        message->Message = 112;
        PostToMainTool(message);
        ASSERT_EQ(fake.posted.size(), 1u);
        EXPECT_EQ(fake.posted[0]->Message, 112);
    }
    EXPECT_EQ(EngineServices(), nullptr);
}

TEST(EngineServices, WithoutServicesNothingRuns)
{
    ASSERT_EQ(EngineServices(), nullptr);
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    EXPECT_FALSE(RunEngineScript(QStringLiteral("a.oil"), nullptr));
    QString error;
    EXPECT_FALSE(EngineDownload(QStringLiteral("http://x"), QStringLiteral("/nonexistent/x"), &error));
    EXPECT_FALSE(error.isEmpty());
    ui.queueYesNo(true);
    EXPECT_EQ(EngineConfirm(QStringLiteral("Mapa"), QStringLiteral("Uložit?")), TConfirmResult::Yes);
    EXPECT_EQ(EngineConfirm(QStringLiteral("Mapa"), QStringLiteral("Uložit?")), TConfirmResult::No);
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Uložit?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Mapa"));
    PostToMainTool(nullptr);  // nothing to post
}
