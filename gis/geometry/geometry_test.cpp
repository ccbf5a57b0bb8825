// Shapes: the geometry base, points, texts, polylines with their measures
// and hit tests, the two forms of the vertex store, geometry strings, and
// shapes through both model-file formats.
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/geomstrings.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

void RegisterAll()
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterGeometryClasses();
}

std::unique_ptr<TPolyLineElement> Line(std::initializer_list<TDoubleCoord> coords)
{
    auto line = std::make_unique<TPolyLineElement>();
    for (const TDoubleCoord& c : coords) line->AddXY(c.X, c.Y);
    line->RecalculateRect();
    return line;
}

std::vector<TDoubleCoord> Values(TPolyElement& p)
{
    const std::span<const TDoubleCoord> v = p.CoordsView();
    return {v.begin(), v.end()};
}

TEST(Geometry, IdentityAndProcessingMark)
{
    RegisterAll();
    TPointElement p;
    p.CreateUUID();
    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(guid.match(p.UUID()).hasMatch()) << p.UUID().toStdString();
    const QString first = p.UUID();
    EXPECT_TRUE(SetPublishedPropText(&p, QStringLiteral("NewUUID"), QStringLiteral("True")));
    EXPECT_NE(p.UUID(), first);
    p.SetTimeStamp(45000.25);
    EXPECT_EQ(p.TimeStampString(), QStringLiteral("15.3.2023 6:00:00"));
    // Time stamps a damaged model file may bring have no text.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::quiet_NaN(), 1e300, -1e19}) {
        p.SetTimeStamp(bad);
        EXPECT_EQ(p.TimeStampString(), QString()) << bad;
    }
    p.SetTimeStamp(2);
    EXPECT_EQ(p.TimeStampString(), QStringLiteral("1.1.1900"));

    EXPECT_FALSE(p.IsDone());  // a new element's ID is -1
    p.SetIsDone(true);
    EXPECT_TRUE(p.IsDone());
    EXPECT_EQ(GetPublishedPropText(&p, QStringLiteral("IsDone")), QStringLiteral("True"));
    p.ID = -1;  // a new ID clears it
    EXPECT_FALSE(p.IsDone());

    // A point's rectangle is the point: writing the minimum moves both.
    p.SetByDoubleRect({1, 2, 1, 2});
    EXPECT_TRUE(SetPublishedPropText(&p, QStringLiteral("MinX"), QStringLiteral("7")));
    p.SetMinY(-3);
    EXPECT_EQ(p.DoubleRect(), (TDoubleRect {7, -3, 7, -3}));
    EXPECT_EQ(p.X(), 7);
    // The reference point test: below the tolerance's magnitude.
    EXPECT_TRUE(p.IsHitByXY(7, -1.5, 2));
    EXPECT_FALSE(p.IsHitByXY(7, -1, 2));
    EXPECT_TRUE(p.IsHitByXY(7, -1.5, -2));
    EXPECT_EQ(p.GetSimpleGeometryByXY(7, -3, 0.1), &p);
    EXPECT_EQ(p.GetSimpleGeometryByXY(9, -3, 0.1), nullptr);

    TTextElement t;
    t.SetByDoubleRect({0, 0, 10, 2});
    EXPECT_TRUE(t.IsHitByXY(10, 2, 0));
    EXPECT_FALSE(t.IsHitByXY(10.1, 2, 50));
}

TEST(PolyElement, SignedAreaAndLengths)
{
    struct Case {
        const char* what;
        std::initializer_list<TDoubleCoord> ring;
        double area;
    };
    const Case cases[] = {
        {"clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1},
        {"counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, -1},
        {"clockwise, closed", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},
        {"counter-clockwise, closed", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, -1},
        {"national grid, clockwise",
            {{-740000, -1050000}, {-740000, -1049990}, {-739980, -1049990}, {-739980, -1050000}}, 200},
        {"one vertex", {{5, 5}}, 0},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        auto line = Line(c.ring);
        EXPECT_DOUBLE_EQ(line->Area(), c.area) << c.what;
        EXPECT_DOUBLE_EQ(line->GetAreaFromBegin(false), -c.area) << c.what;
    }

    auto open = Line({{0, 0}, {3, 4}, {3, 10}});
    EXPECT_EQ(open->Length(), 11);
    EXPECT_EQ(open->LastLength(), 6);
    // Without the closing segment: the signed area between line and X axis.
    EXPECT_EQ(open->GetSubAreaValue(true), 3 * 4 / 2.0);
    EXPECT_EQ(open->GetSubAreaValue(false), -3 * 4 / 2.0);
    EXPECT_EQ(Line({{1, 1}})->Length(), 0);
    EXPECT_EQ(Line({{1, 1}})->LastLength(), 0);
    EXPECT_EQ(Line({{1, 1}})->GetSubAreaValue(true), 0);
}

TEST(PolyElement, AreaThatOverflowsTellsTheUserAndKeepsThePartSum)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    const double big = std::numeric_limits<double>::max();
    auto ring = Line({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {-big, big}, {big, big}});
    const double area = ring->Area();
    EXPECT_TRUE(std::isfinite(area));
    EXPECT_EQ(ui.texts(Interaction::Kind::Message), QStringList {QStringLiteral("GetCalculatedArea Error")});
}

TEST(PolyElement, PointsAlongTheLineAndLabel)
{
    auto line = Line({{0, 0}, {10, 0}});
    double x = -1;
    double y = -1;
    double angle = -1;
    line->GiveLabelProps(x, y, angle);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 0);
    EXPECT_DOUBLE_EQ(angle, std::numbers::pi / 2 + 2 * std::numbers::pi);

    auto bent = Line({{0, 0}, {0, 10}, {-10, 10}});
    struct Case {
        double length;
        TDoubleCoord at;
        double angle;
    };
    const double pi = std::numbers::pi;
    for (const Case& c : {Case {20, {-10, 10}, 0}, Case {25, {-10, 10}, 0}, Case {15, {-5, 10}, pi + pi / 2},
             Case {4, {0, 4}, pi / 2 + pi / 2}, Case {-3, {0, -3}, pi}, Case {10, {0, 10}, pi + pi / 2}}) {
        bent->GivePointPropsForLength(c.length, x, y, angle);
        EXPECT_DOUBLE_EQ(x, c.at.X) << c.length;
        EXPECT_DOUBLE_EQ(y, c.at.Y) << c.length;
        EXPECT_DOUBLE_EQ(angle, c.angle) << c.length;
    }
    auto one = Line({{3, 4}});
    one->GivePointPropsForLength(1, x, y, angle);
    EXPECT_EQ((TDoubleCoord {x, y}), (TDoubleCoord {3, 4}));
    TPolyLineElement none;
    none.GivePointPropsForLength(1, x, y, angle);
    EXPECT_EQ((TDoubleCoord {x, y}), (TDoubleCoord {0, 0}));

    // The label goes onto the middle of the line; the rectangle stays.
    bent->CalculateLabelProps();
    EXPECT_EQ(bent->DoubleRect(), (TDoubleRect {-10, 0, 0, 10}));
    EXPECT_DOUBLE_EQ(bent->X(), 0);
    EXPECT_DOUBLE_EQ(bent->Y(), 10);
    EXPECT_DOUBLE_EQ(bent->Angle(), pi + pi / 2);  // the middle starts the second segment
}

TEST(PolyElement, IndexAccessOutsideTheVerticesReadsZeroAndWritesNothing)
{
    auto line = Line({{1, 2}, {3, 4}, {5, 6}});
    for (bool elements : {false, true}) {
        SCOPED_TRACE(elements ? "element form" : "compact form");
        if (elements) line->ExpandVertices();
        EXPECT_EQ(line->GetX(5), 0);
        EXPECT_EQ(line->GetY(-1), 0);
        line->SetX(5, 99);
        line->SetY(3, 99);
        line->InsertXY(4, 9, 9);
        line->DeleteCoord(3);
        EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{1, 2}, {3, 4}, {5, 6}}));
        EXPECT_EQ(line->GetCoordElement(3), nullptr);
        EXPECT_EQ(line->GetOrientedCoordElement(3, true), nullptr);
        EXPECT_EQ(line->GetOrientedCoord(0, false), (TDoubleCoord {5, 6}));
        EXPECT_EQ(line->GetOrientedCoord(3, false), (TDoubleCoord {0, 0}));
        line->SetY(1, 40);
        line->InsertXY(0, -1, -1);
        line->DeleteCoord(0);
        EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{1, 2}, {3, 40}, {5, 6}}));
        line->SetY(1, 4);
    }
}

TEST(PolyLineElement, HitAndRegionTests)
{
    auto line = Line({{0, 0}, {10, 0}, {10, 10}});
    // A vertex counts with its bound, a segment only closer than the tolerance.
    EXPECT_TRUE(line->IsHitByXY(-2, 0, 2));
    EXPECT_FALSE(line->IsHitByXY(5, 2, 2));
    EXPECT_TRUE(line->IsHitByXY(5, 1.999, 2));
    EXPECT_TRUE(line->IsHitByXY(11, 5, 1.5));
    EXPECT_FALSE(line->IsHitByXY(5, 5, 1));  // inside the bend, far from both segments
    auto slanted = Line({{0, 0}, {10, 10}});
    EXPECT_TRUE(slanted->IsHitByXY(6, 4, 1.5));  // distance √2
    EXPECT_FALSE(slanted->IsHitByXY(6, 4, 1.4));
    EXPECT_FALSE(slanted->IsHitByXY(12, 12, 1));  // on the line, beyond the segment

    struct Case {
        const char* what;
        TDoubleRect region;
        bool over;
    };
    // The box of the line covers (2, 2)-(8, 8), its segments do not.
    for (const Case& c : {Case {"inside the bend", {2, 2, 8, 8}, false},
             Case {"touching the first segment", {2, -5, 8, 0}, true},
             Case {"on the corner", {10, 0, 12, 1}, true}, Case {"beyond", {11, 11, 12, 12}, false}})
        EXPECT_EQ(line->IsOverRegionEx(c.region.MinX, c.region.MinY, c.region.MaxX, c.region.MaxY), c.over)
            << c.what;
    EXPECT_FALSE(Line({{1, 1}})->IsOverRegionEx(0, 0, 5, 5));
}

// The vertex store: compact until a vertex is addressed as an element; the
// values are the same in both forms and writes through either are seen.
TEST(PolyElement, CompactAndElementForms)
{
    RegisterAll();
    auto line = Line({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_TRUE(line->IsCompact());
    EXPECT_FALSE(line->NoElements());
    EXPECT_EQ(line->Count(), 3);
    EXPECT_EQ(line->CoordsCount(), 3);
    EXPECT_EQ(line->List(), nullptr);  // nothing but the array

    // A script reaches a vertex as an element and writes its X.
    T2DCoordinate* v = line->GetCoordElement(1);
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(line->IsCompact());
    EXPECT_EQ(line->IndexOf(v), 1);
    EXPECT_TRUE(SetPublishedPropText(v, QStringLiteral("X"), QStringLiteral("5")));
    EXPECT_EQ(line->Coord(1), (TDoubleCoord {5, 1}));
    EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{0, 0}, {5, 1}, {2, 0}}));
    line->SetCoord(2, {7, 7});
    EXPECT_EQ(static_cast<TCoordinate*>(line->Get(2))->GetX(), 7);
    line->AddXY(8, 8);
    EXPECT_EQ(line->Count(), 4);

    EXPECT_TRUE(line->CompactVertices());
    EXPECT_TRUE(line->IsCompact());
    EXPECT_EQ(line->List(), nullptr);
    EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{0, 0}, {5, 1}, {7, 7}, {8, 8}}));
    EXPECT_EQ(line->Length(), std::hypot(5, 1) + std::hypot(2, 6) + std::hypot(1, 1));

    // Finding by class or through the entity's property turns it too.
    EXPECT_NE(line->FindElementClass(&TCoordinate::StaticClass()), nullptr);
    EXPECT_FALSE(line->IsCompact());
    line->CompactVertices();
    EXPECT_EQ(GetPublishedPropText(line.get(), QStringLiteral("Count")), QStringLiteral("4"));
    EXPECT_EQ(GetPublishedPropText(line.get(), QStringLiteral("CoordsCount")), QStringLiteral("4"));
    EXPECT_TRUE(line->IsCompact());

    // A vertex that carries more than a point keeps the element form.
    auto* z = new T3DCoordinate();
    z->SetXY(9, 9);
    z->SetZ(300);
    line->AddElement(z);
    EXPECT_FALSE(line->IsCompact());
    EXPECT_FALSE(line->CompactVertices());
    EXPECT_EQ(line->Count(), 5);
    EXPECT_EQ(line->Coord(4), (TDoubleCoord {9, 9}));
    EXPECT_EQ(static_cast<TCoordinate*>(line->Get(4))->GetZ(), 300);

    // Replacing every vertex frees the vertex elements (LSan watches).
    line->SetCoords({{1, 1}, {2, 2}});
    EXPECT_TRUE(line->IsCompact());
    EXPECT_EQ(line->Count(), 2);
    EXPECT_EQ(line->List(), nullptr);
}

TEST(PolyElement, OtherChildrenFollowTheVertices)
{
    auto line = Line({{0, 0}, {1, 1}});
    auto* label = new TTextElement();
    line->AddElement(label);
    EXPECT_TRUE(line->IsCompact());
    EXPECT_EQ(line->Count(), 3);
    EXPECT_EQ(line->IndexOf(label), 2);
    EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{0, 0}, {1, 1}}));
    EXPECT_EQ(line->Get(2), label);
    EXPECT_FALSE(line->IsCompact());
    EXPECT_EQ(line->IndexOf(label), 2);
    EXPECT_EQ(line->Coord(2), (TDoubleCoord {0, 0}));  // not a vertex
    EXPECT_TRUE(line->CompactVertices());
    EXPECT_EQ(line->List()->Count(), 1);
    EXPECT_EQ(line->IndexOf(label), 2);
    // Growing by the children takes the vertices and the other child.
    label->SetByDoubleRect({-5, -5, -4, -4});
    line->ResetAndUpdate();
    EXPECT_EQ(line->DoubleRect(), (TDoubleRect {-5, -5, 1, 1}));
    EXPECT_TRUE(line->IsCompact());
    // An envelope copies the vertices and the children.
    std::unique_ptr<TElement> env(line->CreateEnvelope());
    auto* copy = dynamic_cast<TPolyLineElement*>(env.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Values(*copy), Values(*line));
    EXPECT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->Get(2), label);  // a child with an owner is shared
    EXPECT_EQ(label->GetOwnersCount(), 2);
}

TEST(PolyElement, FreedInEitherFormLeavesNothing)
{
    // Under LSan: the vertex elements go with their shape.
    for (int form = 0; form < 3; ++form) {
        auto* line = new TPolyLineElement();
        for (int i = 0; i < 100; ++i) line->AddXY(i, i * i);
        if (form >= 1) line->GetCoordElement(50);
        if (form == 2) line->AddElement(new TPolyLineElement());
        TOwnerEntity layer;
        layer.AddElement(line);
        layer.FreeAll();
    }
    auto line = Line({{0, 0}, {1, 0}});
    line->GetCoordElement(0);
    line->FreeAll();
    EXPECT_TRUE(line->NoElements());
    line->AddXY(3, 3);
    EXPECT_TRUE(line->IsCompact());
    EXPECT_EQ(line->Count(), 1);
}

TEST(PolyElement, AVertexListedTwiceIsFreedOnce)
{
    auto line = Line({{0, 0}});
    auto* v = new T2DCoordinate(4, 4);
    line->AddElement(v);
    line->AddElement(v);
    EXPECT_EQ(line->Count(), 3);
    EXPECT_TRUE(line->CompactVertices());
    EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{0, 0}, {4, 4}, {4, 4}}));
    line->ExpandVertices();
    auto* w = new T2DCoordinate(1, 1);
    line->AddElement(w);
    line->AddElement(w);
    line->SetCoords({{9, 9}});
    EXPECT_EQ(line->Count(), 1);
}

// Model files cut short anywhere load as nothing or as what they hold,
// never past their end (the vertices' raw blocks of the older format too).
TEST(PolyElement, TruncatedModelFilesFailCleanly)
{
    RegisterAll();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool older : {false, true}) {
        const QString file = dir.filePath(QStringLiteral("whole.kvr"));
        {
            TPolyLineString string;
            auto* line = new TPolyLineElement();
            line->SetCoords({{-740000, -1050000}, {-740010, -1050020}, {-740100, -1050000}});
            line->RecalculateRect();
            string.AddAndUpdateRect(line);
            if (older)
                SaveElementFileOlder(&string, file);
            else
                SaveElementFile(&string, file);
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        HeadlessUi ui;
        ScopedUi scoped(ui);
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const QString part = dir.filePath(QStringLiteral("part.kvr"));
            QFile out(part);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(whole.left(cut));
            out.close();
            std::unique_ptr<TElement> back(LoadElementFile(part));
            auto* string = dynamic_cast<TPolyLineString*>(back.get());
            for (int i = 0; string && i < string->Count(); ++i) {
                auto* line = dynamic_cast<TPolyLineElement*>(string->Get(i));
                ASSERT_NE(line, nullptr);
                EXPECT_LE(line->CoordsCount(), 3);
            }
        }
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* string = dynamic_cast<TPolyLineString*>(back.get());
        ASSERT_NE(string, nullptr);
        ASSERT_EQ(string->Count(), 1);
        EXPECT_EQ(Values(*static_cast<TPolyLineElement*>(string->Get(0))).size(), 3u);
    }
}

// An element that refers to another one by a stored property.
class TVertexPointer : public TOwnerEntity {
    KAVRA_CLASS(TVertexPointer, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TVertexPointer>& b)
    {
        b.prop(
            "Target", [](TVertexPointer* p) { return p->Target; },
            [](TVertexPointer* p, TElement* v) { p->Target = v; });
    }
    TElement* Target = nullptr;
};
KAVRA_IMPLEMENT(TVertexPointer, "GeometryTests")

// A vertex element that something refers to stays an element through a
// save and a load: neither the writer nor the reader takes it into the
// array (the reference would be left without its element).
TEST(PolyElement, AVertexReferredToStaysAnElement)
{
    RegisterAll();
    RegisterKavraClass<TVertexPointer>();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("pointer.kvr"));
    {
        TOwnerEntity root;
        auto* line = Line({{1, 1}, {2, 2}, {3, 3}}).release();
        root.AddElement(line);
        auto* pointer = new TVertexPointer();
        pointer->Target = line->GetCoordElement(1);
        root.AddElement(pointer);
        SaveElementFile(&root, file);
        EXPECT_FALSE(line->IsCompact());
        EXPECT_EQ(pointer->Target, line->Get(1));
    }
    std::unique_ptr<TElement> back(LoadElementFile(file));
    auto* root = dynamic_cast<TOwnerEntity*>(back.get());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Count(), 2);
    auto* line = dynamic_cast<TPolyLineElement*>(root->Get(0));
    auto* pointer = dynamic_cast<TVertexPointer*>(root->Get(1));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(pointer, nullptr);
    EXPECT_FALSE(line->IsCompact());
    EXPECT_EQ(pointer->Target, line->Get(1));
    EXPECT_EQ(Values(*line), (std::vector<TDoubleCoord> {{1, 1}, {2, 2}, {3, 3}}));
}

TEST(PolyElement, AddPolyLineAppendsCopies)
{
    auto a = Line({{0, 0}, {1, 0}});
    auto b = Line({{1, 0}, {2, 5}, {3, 3}});
    b->GetCoordElement(0);
    a->AddPolyLine(b.get(), false);
    EXPECT_EQ(Values(*a), (std::vector<TDoubleCoord> {{0, 0}, {1, 0}, {3, 3}, {2, 5}, {1, 0}}));
    a->AddPolyLine(a.get(), true);
    EXPECT_EQ(a->CoordsCount(), 10);
    EXPECT_EQ(b->CoordsCount(), 3);
}

// A string that held a line before it was cut holds both pieces once the
// divide message has been delivered.
TEST(GeometryString, TakesThePieceOfADividedLine)
{
    RegisterAll();
    SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
        if (TElement* r = w.lParam->Receiver()) r->HandleMessage(w.lParam, handled);
        delete w.lParam;
    });
    {
        TPolyLineString string;
        auto* line = Line({{0, 0}, {5, 0}, {10, 0}}).release();
        string.AddAndUpdateRect(line);
        TPolyLineElement other;
        string.AddAndUpdateRect(Line({{0, -3}, {2, 20}}).release());
        EXPECT_EQ(string.DoubleRect(), (TDoubleRect {0, -3, 10, 20}));

        // The cut: the line keeps the second part, the new piece the first.
        auto* piece = new TPolyLineElement();
        piece->SetCoords({{0, 0}, {5, 0}});
        piece->RecalculateRect();
        line->SetCoords({{5, 0}, {10, 0}});
        line->RecalculateRect();
        line->PostMsgToOwners(tm_DivideGeometry, piece, false);
        DrainEngineMessages();
        ASSERT_EQ(string.Count(), 3);
        EXPECT_EQ(string.Get(2), piece);
        EXPECT_TRUE(piece->IsMyOwner(&string));
        EXPECT_EQ(string.DoubleRect(), (TDoubleRect {0, -3, 10, 20}));  // unchanged

        // The string shares its lines with a bigger geometry only once
        // one of them is listed there too.
        TPolyLineString bigger;
        EXPECT_TRUE(string.IsIsolatedFrom(&bigger));
        bigger.AddElement(piece);
        EXPECT_FALSE(string.IsIsolatedFrom(&bigger));
        bigger.RemoveElement(piece);

        string.ResetAndUpdate();
        EXPECT_EQ(string.DoubleRect(), (TDoubleRect {0, -3, 10, 20}));
        // Other messages do nothing.
        line->PostMsgToOwners(tm_DivideGeometry + 1, &other, false);
        DrainEngineMessages();
        EXPECT_EQ(string.Count(), 3);
    }
    SetApplicationMessageHook(nullptr);
}

// Shapes come back from both model formats, the vertices in the compact
// form; a vertex with more than a point keeps its shape in element form.
TEST(PolyElement, BothModelFormatsRoundTrip)
{
    RegisterAll();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<TDoubleCoord> coords = {
        {-740000.125, -1050000.5}, {-740010, -1050020.75}, {-740100.5, -1050000}, {-740000.125, -1050000.5}};
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older format" : "current format");
        const QString file = dir.filePath(older ? QStringLiteral("old.kvr") : QStringLiteral("new.kvr"));
        {
            TPolyLineString string;
            string.SetName(QStringLiteral("hranice"));
            auto* line = new TPolyLineElement();
            line->SetCoords(coords);
            line->RecalculateRect();
            line->CalculateLabelProps();
            line->SetUUID(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
            line->SetGIndex(12);
            string.AddAndUpdateRect(line);
            auto* tall = new TPolyLineElement();
            tall->AddXY(1, 2);
            auto* z = new T3DCoordinate();
            z->SetXY(3, 4);
            z->SetZ(512.5);
            tall->AddElement(z);
            string.AddAndUpdateRect(tall);
            auto* point = new TPointElement();
            point->SetMinX(-5);
            point->SetMinY(6);
            string.AddElement(point);
            if (older)
                SaveElementFileOlder(&string, file);
            else
                SaveElementFile(&string, file);
            // The writer met every vertex as an element and then let the
            // shapes have their array back.
            EXPECT_TRUE(line->IsCompact());
            EXPECT_EQ(line->List(), nullptr);
            EXPECT_EQ(Values(*line), coords);
            EXPECT_FALSE(tall->IsCompact());
        }
        std::unique_ptr<TElement> back(LoadElementFile(file));
        auto* string = dynamic_cast<TPolyLineString*>(back.get());
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(string->GetName(), QStringLiteral("hranice"));
        ASSERT_EQ(string->Count(), 3);
        auto* line = dynamic_cast<TPolyLineElement*>(string->Get(0));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->IsCompact());
        EXPECT_EQ(line->List(), nullptr);
        EXPECT_EQ(Values(*line), coords);
        EXPECT_EQ(line->DoubleRect(), (TDoubleRect {-740100.5, -1050020.75, -740000.125, -1050000}));
        if (!older) {
            EXPECT_EQ(line->UUID(), QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
            EXPECT_EQ(line->GIndex(), 12);
            double x = 0;
            double y = 0;
            double angle = 0;
            line->GiveLabelProps(x, y, angle);
            EXPECT_NEAR(line->X(), x, 1e-6);
            EXPECT_NEAR(line->Y(), y, 1e-6);
            EXPECT_DOUBLE_EQ(line->Angle(), angle);
        }
        auto* tall = dynamic_cast<TPolyLineElement*>(string->Get(1));
        ASSERT_NE(tall, nullptr);
        EXPECT_FALSE(tall->IsCompact());
        EXPECT_EQ(Values(*tall), (std::vector<TDoubleCoord> {{1, 2}, {3, 4}}));
        auto* z = dynamic_cast<T3DCoordinate*>(tall->Get(1));
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->GetZ(), 512.5);
        auto* point = dynamic_cast<TPointElement*>(string->Get(2));
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->DoubleRect(), (TDoubleRect {-5, 6, -5, 6}));
    }
}

}  // namespace
