// The ring clipper runs only the edges some point crosses, puts bottom
// crossings one row below the clip rectangle, closes what it cut and drops
// what lies outside; the chain clipper keeps open chains open.
#include "gis/render/devices/clipper.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const TRect kClip {0, 0, 100, 100};

TEST(RingClipper, RingsAgainstTheClipRectangle)
{
    {
        // A triangle reaching below the bottom.
        TOrezavacPloch clipper(kClip, {{10, 50}, {50, 150}, {90, 50}});
        EXPECT_FALSE(clipper.PodMinX() || clipper.PodMinY() || clipper.NadMaxX());
        EXPECT_TRUE(clipper.NadMaxY());
        clipper.Orezavej();
        const auto& r = clipper.Result();
        ASSERT_GE(r.size(), 4u);
        EXPECT_EQ(r.front(), r.back()) << "closed after the stage";
        EXPECT_EQ(std::count_if(r.begin(), r.end(), [](QPoint p) { return p.y() == 101; }), 2);
        EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](QPoint p) { return p.y() <= 101; }));
    }
    {
        // Crossings on the right edge lie on it.
        TOrezavacPloch clipper(kClip, {{50, 10}, {150, 50}, {50, 90}});
        clipper.Orezavej();
        const auto& r = clipper.Result();
        EXPECT_EQ(std::count_if(r.begin(), r.end(), [](QPoint p) { return p.x() == 100; }), 2);
        EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](QPoint p) { return p.x() <= 100; }));
    }
    {
        TOrezavacPloch clipper(kClip, {{200, 200}, {300, 200}, {300, 300}});
        clipper.Orezavej();
        EXPECT_TRUE(clipper.Result().empty());
    }
    {
        // Inside: no stage runs, the ring comes back as it was.
        const std::vector<QPoint> ring {{10, 10}, {20, 10}, {20, 20}};
        TOrezavacPloch clipper(kClip, ring);
        clipper.Orezavej();
        EXPECT_EQ(clipper.Result(), ring);
    }
    {
        // A ring around the whole rectangle becomes the rectangle.
        TOrezavacPloch clipper(kClip, {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}});
        clipper.Orezavej();
        const auto& r = clipper.Result();
        for (QPoint corner : {QPoint(0, 0), QPoint(100, 0), QPoint(100, 101), QPoint(0, 101)})
            EXPECT_NE(std::find(r.begin(), r.end(), corner), r.end()) << corner.x() << "," << corner.y();
    }
}

TEST(ChainClipper, OpenChainsStayOpen)
{
    using Chain = std::vector<QPoint>;
    const struct {
        const char* name;
        Chain chain;
        std::vector<Chain> parts;
    } cases[] = {
        {"inside", {{10, 10}, {50, 10}, {50, 50}}, {{{10, 10}, {50, 10}, {50, 50}}}},
        {"out and back in", {{50, 10}, {150, 10}, {150, 90}, {50, 90}},
            {{{50, 10}, {100, 10}}, {{100, 90}, {50, 90}}}},
        {"starting outside", {{-50, 50}, {50, 50}, {50, 60}}, {{{0, 50}, {50, 50}, {50, 60}}}},
        {"through and out", {{-50, 50}, {150, 50}}, {{{0, 50}, {100, 50}}}},
        {"wholly outside", {{-50, -50}, {-10, -50}, {-10, 200}}, {}},
        {"one point", {{10, 10}}, {}},
    };
    for (const auto& tc : cases) EXPECT_EQ(ClipOpenChain(kClip, tc.chain), tc.parts) << tc.name;
}

}  // namespace
