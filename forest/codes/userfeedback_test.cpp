// Beeps, messages and status texts for the user.
#include "forest/codes/userfeedback.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QVariant>

#include <QString>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(ForestHelpers, StatusTextAndBeeps)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // A plain QObject declares neither property: text is stored as a dynamic one, and no repaint
    // follows.
    QObject edit;
    ShowStatusText(U("Načítám"), &edit);
    EXPECT_EQ(edit.property("text").toString(), U("Načítám"));
    // A null control skips the write and must not crash.
    ShowStatusText(U("nikam"), nullptr);
    ShowMessageAfterBeeps(U("Pozor"));
    // Both status texts add no beep to these 32.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Beep).size(), 32u);
    ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
}

}  // namespace
