// The change notices of elements: who hears them, and listeners that come
// and go while a notice is being sent.
#include "core/model/notices.h"

#include "core/model/entity.h"
#include "core/model/properties.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TNtProbe : public TOwnerEntity {
    KAVRA_CLASS(TNtProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TNtProbe>& b)
    {
        b.prop(
            "Label", [](TNtProbe* o) { return o->label; },
            [](TNtProbe* o, const QString& v) { o->label = v; });
        b.prop(
            "Link", [](TNtProbe* o) { return o->link; }, [](TNtProbe* o, TNtProbe* v) { o->link = v; });
    }
    QString label;
    TNtProbe* link = nullptr;
};

// Records what it hears; may run something while hearing.
class Recorder : public TElementListener {
public:
    std::vector<std::pair<char, TElement*>> heard;
    std::function<void()> onHearing;
    void ElementChanged(TElement* e) override { Hear('v', e); }
    void MembersChanged(TElement* e) override { Hear('m', e); }
    void CurrentMoved(TElement* e) override { Hear('c', e); }

private:
    void Hear(char kind, TElement* e)
    {
        heard.emplace_back(kind, e);
        if (onHearing) onHearing();
    }
};

}  // namespace

KAVRA_IMPLEMENT(TNtProbe, "NoticesTest")

TEST(ElementNotices, PublishedWritesAreHeardByEveryListener)
{
    TNtProbe a, b;
    EXPECT_EQ(dx::detail::g_elementListeners, nullptr);
    {
        Recorder one, two;
        one.Listen();
        one.Listen();  // listens once
        two.Listen();
        ASSERT_TRUE(SetPublishedPropText(&a, QStringLiteral("Label"), QStringLiteral("x")));
        ASSERT_TRUE(SetPublishedObjectProp(&a, QStringLiteral("Link"), &b));
        NoticeMembersChanged(&b);
        NoticeCurrentMoved(&b);
        const std::vector<std::pair<char, TElement*>> expected {{'v', &a}, {'v', &a}, {'m', &b}, {'c', &b}};
        EXPECT_EQ(one.heard, expected);
        EXPECT_EQ(two.heard, expected);
        // A refused write tells nothing.
        EXPECT_FALSE(SetPublishedObjectProp(&a, QStringLiteral("Label"), &b));
        EXPECT_EQ(one.heard.size(), 4u);
        two.StopListening();
        NoticeElementChanged(&b);
        EXPECT_EQ(one.heard.size(), 5u);
        EXPECT_EQ(two.heard.size(), 4u);
    }
    // Nobody listens: nothing is kept for the notices to walk.
    EXPECT_EQ(dx::detail::g_elementListeners, nullptr);
    EXPECT_EQ(a.label, QStringLiteral("x"));
}

TEST(ElementNotices, ListenersComingAndGoingWhileANoticeIsSent)
{
    TNtProbe a;
    auto first = std::make_unique<Recorder>();
    auto second = std::make_unique<Recorder>();
    Recorder third;
    first->Listen();
    second->Listen();
    // The first listener makes the second go and a third come while it hears.
    first->onHearing = [&] {
        second.reset();
        third.Listen();
    };
    NoticeElementChanged(&a);
    EXPECT_EQ(first->heard.size(), 1u);
    EXPECT_TRUE(third.heard.empty());  // it hears the next notice
    first->onHearing = nullptr;
    NoticeElementChanged(&a);
    EXPECT_EQ(first->heard.size(), 2u);
    EXPECT_EQ(third.heard.size(), 1u);
    // A listener that stops while hearing is not told again.
    third.onHearing = [&] { third.StopListening(); };
    NoticeElementChanged(&a);
    NoticeElementChanged(&a);
    EXPECT_EQ(third.heard.size(), 2u);
    EXPECT_EQ(first->heard.size(), 4u);
    first.reset();
    EXPECT_EQ(dx::detail::g_elementListeners, nullptr);
}
