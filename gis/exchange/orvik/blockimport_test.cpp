// The block import over a small block the test writes record by record: a
// square with an enclave square inside it, a line between two other areas,
// points and a text; areas made of their lines with the enclave's hole in
// its parent, the kind filter, condition and rectangle of a layer, a
// second import of the same block finding the same elements, and parents
// that name each other.
#include "gis/exchange/orvik/blockimport.h"

#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvik/importsources.h"
#include "gis/exchange/orvik/kindfilter.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "script/line/registration.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::orvik;
namespace f = dx::orvik::format;

namespace blockimport_test {

constexpr double kX0 = -700000, kY0 = -1100000;
TDoubleCoord M(double dx, double dy) { return {kX0 + dx, kY0 + dy}; }

template <class R, void (*Encode)(const R&, char*)> QByteArray Records(const std::vector<R>& rs, int size)
{
    QByteArray out(qsizetype(rs.size()) * size, '\0');
    for (size_t i = 0; i < rs.size(); ++i) Encode(rs[i], out.data() + i * size);
    return out;
}

TObdelnik Box(TDoubleCoord a, TDoubleCoord b)
{
    const TSour p = FromModel(a, false), q = FromModel(b, false);
    return {{std::min(p.Y, q.Y), std::min(p.X, q.X)}, {std::max(p.Y, q.Y), std::max(p.X, q.X)}};
}

class BlockImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterExchangeOrvikClasses();
        SetWorld(&world);
        ASSERT_TRUE(dir.isValid());
        block = dir.filePath(QStringLiteral("B.BLK"));
        CreateEmptyBlock(block);
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
            if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
            handled = true;
            delete w.lParam;
        });
    }
    void TearDown() override
    {
        SetApplicationMessageHook(nullptr);
        SetWorld(nullptr);
    }
    QStringList Protocol()
    {
        DrainEngineMessages();
        return protocol;
    }
    // Area 1 the square 0..30 (line 1, a closed ring anticlockwise, area 1
    // on its left), area 2 its enclave 10..20 (line 2, area 2 on the left,
    // its parent on the right), line 3 a plain line of kind 9 between
    // nothing, areas 3 and 4 naming each other as parents (line 4 around
    // 40..50, area 3 left, 4 right).
    void WriteBlock(qint32 parentOf3 = 4, qint32 parentOf4 = 3)
    {
        std::vector<TSour> crd = {{0, 0}};
        const auto add = [&](std::initializer_list<TDoubleCoord> cs) {
            const qint32 first = qint32(crd.size());
            for (TDoubleCoord c : cs) crd.push_back(FromModel(c, false));
            return std::pair {first, qint32(crd.size() - 1)};
        };
        const auto r1 = add({M(0, 0), M(30, 0), M(30, 30), M(0, 30), M(0, 0)});
        const auto r2 = add({M(10, 10), M(20, 10), M(20, 20), M(10, 20), M(10, 10)});
        const auto r3 = add({M(0, 40), M(30, 40)});
        const auto r4 = add({M(40, 40), M(50, 40), M(50, 50), M(40, 50), M(40, 40)});
        WriteBlockFile(BlockFilePath(block, f::kCrdFile), EncodeCoordinates(crd));
        TLin deleted;
        deleted.Atributy = f::lin::ZrusenaL;
        const auto line
            = [](std::pair<qint32, qint32> r, qint32 left, qint32 right, qint32 no, TObdelnik box) {
                  TLin l;
                  l.Cislo = no;
                  l.PrvniSour = r.first;
                  l.PosledniSour = r.second;
                  l.LevaPlocha = left;
                  l.PravaPlocha = right;
                  l.Druh = qint16(no);
                  l.LevouNohou = {no, true};
                  l.PravouRukou = {no, false};
                  l.OpsanyObdelnik = box;
                  return l;
              };
        TLin l1 = line(r1, 1, -1, 1, Box(M(0, 0), M(30, 30)));
        TLin l2 = line(r2, 2, 1, 2, Box(M(10, 10), M(20, 20)));
        TLin l3 = line(r3, -1, -1, 3, Box(M(0, 40), M(30, 40)));
        l3.Druh = 9;
        TLin l4 = line(r4, 3, 4, 4, Box(M(40, 40), M(50, 50)));
        WriteBlockFile(BlockFilePath(block, f::kLinFile),
            Records<TLin, EncodeLin>({deleted, l1, l2, l3, l4}, f::lin::kSize));
        TPlocha placeholder;
        placeholder.Atributy = f::are::ZrusenaP;
        const auto area = [](qint32 no, qint32 first, qint32 parent, TDoubleCoord at, TObdelnik box) {
            TPlocha a;
            a.Cislo = no;
            a.PrvniLinie = first;
            a.CisloOtce = parent;
            a.Vymera = 100;
            a.Druh = qint16(100 + no);
            a.Sour = FromModel(at, false);
            a.OpsanyObdelnik = box;
            return a;
        };
        TPlocha a1 = area(1, 1, 0, M(5, 5), Box(M(0, 0), M(30, 30)));
        a1.MaEnklavu = true;
        TPlocha a2 = area(2, 2, 1, M(15, 15), Box(M(10, 10), M(20, 20)));
        TPlocha a3 = area(3, 4, parentOf3, M(45, 45), Box(M(40, 40), M(50, 50)));
        TPlocha a4 = area(4, 4, parentOf4, M(45, 45), Box(M(40, 40), M(50, 50)));
        WriteBlockFile(BlockFilePath(block, f::kAreFile),
            Records<TPlocha, EncodePlocha>({placeholder, a1, a2, a3, a4}, f::are::kSize));
        TBod bp;
        bp.Atributy = 1;
        TBod b1, b2;
        b1.Sour = FromModel(M(5, 5), false);
        b1.Druh = 3;
        b2.Sour = FromModel(M(45, 45), false);
        b2.Druh = 4;
        WriteBlockFile(
            BlockFilePath(block, f::kPntFile), Records<TBod, EncodeBod>({bp, b1, b2}, f::pnt::kSize));
    }

    TWorld world;
    QTemporaryDir dir;
    QString block;
    QStringList protocol;
};

double AreaOf(TOrvikAreaElement* a)
{
    auto* shape = a ? dynamic_cast<TAreaElement*>(a->GetGeometry()) : nullptr;
    return shape ? shape->Area() : -1;
}

TOrvikAreaElement* AreaNo(TEntity* areas, qint32 n)
{
    for (int i = 0; i < areas->Count(); ++i)
        if (auto* a = dynamic_cast<TOrvikAreaElement*>(areas->Get(i)); a && a->Cislo == n) return a;
    return nullptr;
}

TEST_F(BlockImport, AreasAreMadeOfTheirLinesAndEnclavesPunchHolesOnce)
{
    WriteBlock(0, 0);
    {
        TOrvikBlokReader reader(block);
        std::unique_ptr<TAreaCollection> areas(reader.ReadAreas());
        EXPECT_EQ(areas->GetName(), block + QStringLiteral(" ARE"));
        // The parent before its enclave.
        ASSERT_EQ(areas->Count(), 4);
        EXPECT_EQ(dynamic_cast<TOrvikAreaElement*>(areas->Get(0))->Cislo, 1);
        TOrvikAreaElement* outer = AreaNo(areas.get(), 1);
        ASSERT_TRUE(dynamic_cast<TPolyLineAreaElement*>(outer->GetGeometry()));
        EXPECT_NEAR(AreaOf(outer), 900 - 100, 1e-6);
        EXPECT_NEAR(AreaOf(AreaNo(areas.get(), 2)), 100, 1e-6);
        ASSERT_TRUE(outer->AreaGeometry()->Holes());
        EXPECT_EQ(outer->AreaGeometry()->Holes()->Count(), 1);
        // The line of area 3 and 4 is one element, shared by both areas.
        auto* l4 = dynamic_cast<TOrvikLineElement*>(reader.Register()->GetObject(QLatin1Char('L'), 4));
        ASSERT_TRUE(l4);
        EXPECT_EQ(AreaNo(areas.get(), 3)->GetGeometry()->Get(0), l4->GetGeometry());
        EXPECT_EQ(AreaNo(areas.get(), 4)->GetGeometry()->Get(0), l4->GetGeometry());
        EXPECT_NEAR(AreaOf(AreaNo(areas.get(), 3)), 100, 1e-6);
    }
    // A second import finds the same areas and adds no second hole.
    TOrvikBlokReader again(block);
    std::unique_ptr<TAreaCollection> areas(again.ReadAreas());
    TOrvikAreaElement* outer = AreaNo(areas.get(), 1);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->AreaGeometry()->Holes()->Count(), 1);
    EXPECT_NEAR(AreaOf(outer), 800, 1e-6);
    EXPECT_TRUE(Protocol().isEmpty()) << Protocol().join(QLatin1Char('\n')).toStdString();
}

TEST_F(BlockImport, ParentsNamingEachOtherEndTheirCircle)
{
    WriteBlock(4, 3);
    TOrvikBlokReader reader(block);
    std::unique_ptr<TAreaCollection> areas(reader.ReadAreas());
    EXPECT_TRUE(AreaNo(areas.get(), 3));
    EXPECT_TRUE(AreaNo(areas.get(), 4));
    EXPECT_TRUE(Protocol().contains(QStringLiteral("Import: plocha č.3 má chybně číslo otce !")));

    protocol.clear();
    WriteBlock(3, 0);
    TOrvikBlokReader self(block);
    std::unique_ptr<TAreaCollection> more(self.ReadAreas());
    EXPECT_TRUE(Protocol().contains(QStringLiteral("Jako otce má plocha č.3 sama sebe !")));
}

TEST_F(BlockImport, TheLayersSelectionKeepsKindsConditionAndRectangle)
{
    WriteBlock(0, 0);
    struct Case {
        const char* name;
        const char* value;
        const char* layer;
        std::vector<qint32> lines;
    };
    // Line kinds are 1, 2, 9 (line 3) and 4.
    const std::vector<Case> cases = {
        {"!DRUH", "1,9", "LIN", {1, 3}},
        {"-Druh", "1,9", "LIN", {2, 4}},
        {"!DRUH", "1,9", "ARE", {1, 2, 3, 4}},  // a filter for areas lets lines through
        {"!NEMA", "1", "LIN", {}},              // no such property: only Exclude keeps
        {"-NEMA", "1", "LIN", {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TOwnerEntity params;
        auto* p = new TStringElement();
        p->SetName(QString::fromLatin1(c.name));
        p->SetAsString(QString::fromLatin1(c.value));
        params.AddElement(p);
        TOrvikBlokReader reader(block);
        reader.SetFiltrDruhu(BuildKindFilter(QString::fromLatin1(c.layer), &params));
        ASSERT_TRUE(reader.FiltrDruhu()) << c.name;
        std::unique_ptr<TPolyLineCollection> lines(reader.ReadLines());
        std::vector<qint32> got;
        for (int i = 0; i < lines->Count(); ++i)
            got.push_back(dynamic_cast<TOrvikLineElement*>(lines->Get(i))->Cislo);
        EXPECT_EQ(got, c.lines) << c.name << "=" << c.value << " " << c.layer;
    }
    {
        TOwnerEntity params;
        EXPECT_FALSE(BuildKindFilter(QStringLiteral("LIN"), &params));
    }

    TOrvikBlokReader reader(block);
    reader.Condition = QStringLiteral("Druh > 2");
    std::unique_ptr<TPolyLineCollection> lines(reader.ReadLines());
    EXPECT_EQ(lines->Count(), 2);
    reader.Condition.clear();
    // Points must lie inside the limits; lines only touch them.
    reader.SetRectLimits({M(0, 0).X, M(0, 0).Y, M(30, 30).X, M(30, 30).Y});
    std::unique_ptr<TPointCollection> points(reader.ReadPoints());
    ASSERT_EQ(points->Count(), 1);
    EXPECT_EQ(dynamic_cast<TOrvikPointElement*>(points->Get(0))->Druh, 3);
    std::unique_ptr<TPolyLineCollection> near(reader.ReadLines());
    EXPECT_EQ(near->Count(), 2);  // lines 1 and 2; line 3 lies at 40

    // "@" parameters set the reader's published properties.
    TOwnerEntity props;
    auto* barva = new TStringElement();
    barva->SetName(QStringLiteral("@Barva"));
    barva->SetAsString(QStringLiteral("12"));
    props.AddElement(barva);
    auto* other = new TStringElement();
    other->SetName(QStringLiteral("Barva"));
    other->SetAsString(QStringLiteral("13"));
    props.AddElement(other);
    TOrvikBlokReader coloured(block);
    coloured.SetProps(&props);
    std::unique_ptr<TPolyLineCollection> all(coloured.ReadLines());
    ASSERT_GT(all->Count(), 0);
    for (int i = 0; i < all->Count(); ++i)
        EXPECT_EQ(dynamic_cast<TOrvikLineElement*>(all->Get(i))->Barva, 12);
}

TEST_F(BlockImport, AWholeBlockAndItsRectangle)
{
    WriteBlock(0, 0);
    TOrvikBlokReader reader(block);
    std::unique_ptr<TRectEntity> whole(reader.ReadBlock());
    EXPECT_EQ(whole->GetName(), QStringLiteral("BLOK: ") + block);
    ASSERT_EQ(whole->Count(), 4);
    const QStringList types = {"ARE", "LIN", "PNT", "TXT"};
    for (int i = 0; i < 4; ++i) {
        TElement* layer = whole->Get(i);
        EXPECT_EQ(layer->GetName(), block + QLatin1Char(' ') + types[i]);
        // Each layer names its block and kind by the properties that
        // scripts read.
        EXPECT_EQ(layer->GetPropertyStringByName(QStringLiteral("BlockName")), block);
        EXPECT_EQ(layer->GetPropertyStringByName(QStringLiteral("TYPE")), types[i]);
    }
    TPointCollection symbols;
    EXPECT_EQ(symbols.GetPropertyStringByName(QStringLiteral("TYPE")), QString());
    std::unique_ptr<TPointCollection> lineSymbols(reader.ReadLineSymbols());
    EXPECT_EQ(lineSymbols->GetPropertyStringByName(QStringLiteral("TYPE")), QStringLiteral("LINSYM"));
    EXPECT_EQ(dynamic_cast<TEntity*>(whole->Get(2))->Count(), 2);
    EXPECT_DOUBLE_EQ(whole->MinX(), M(0, 0).X);
    EXPECT_DOUBLE_EQ(whole->MaxY(), M(50, 50).Y);

    // No INFO.TXT extent: every rectangle overlaps.
    EXPECT_TRUE(BlockOverlapsRect(block, {0, 0, 1, 1}));
    WriteBlockFile(
        BlockFilePath(block, f::kInfoFile), "OPSANYOBDELNIKBLOKU=690000,1090000,700000,1100000\r\n");
    EXPECT_TRUE(BlockOverlapsRect(block, {-700000, -1100000, -699999, -1099999}));
    EXPECT_TRUE(BlockOverlapsRect(block, {-690000, -1090000, -680000, -1080000}));  // a shared corner
    EXPECT_FALSE(BlockOverlapsRect(block, {-689999, -1090000, -680000, -1080000}));
}

// The extent pass reads the records alone: lines, areas (the last record
// of the file too) and points set their flags and widen the rectangle; a
// block's folder is known by its extension in any case, any other path is
// taken for a raster.
TEST_F(BlockImport, TheExtentOfABlockFromItsRecordsAlone)
{
    WriteBlock(0, 0);
    TPathRectInfoElement info;
    TGetOrvikPathExts tool;
    tool.SetInput(&info);
    // Scripts make it by its name.
    RegisterExchangeOrvikClasses();
    EXPECT_EQ(FindKavraClass(QStringLiteral("TGetOrvikPathExts")), &TGetOrvikPathExts::StaticClass());
    const auto run = [&](const QString& path) {
        info.Path = path;
        info.R = info.A = info.L = info.P = info.T = true;
        tool.DoIt();
    };
    run(block);
    EXPECT_TRUE(info.L);
    EXPECT_TRUE(info.A);
    EXPECT_TRUE(info.P);
    EXPECT_FALSE(info.T);  // the placeholder alone
    EXPECT_FALSE(info.R);
    EXPECT_DOUBLE_EQ(info.MinX(), M(0, 0).X);
    EXPECT_DOUBLE_EQ(info.MinY(), M(0, 0).Y);
    EXPECT_DOUBLE_EQ(info.MaxX(), M(50, 50).X);
    EXPECT_DOUBLE_EQ(info.MaxY(), M(50, 50).Y);

    // Only the last area reaches 60: the pass counts it.
    {
        TRecordFile are;
        ASSERT_TRUE(are.Load(BlockFilePath(block, f::kAreFile), f::are::kSize));
        QByteArray bytes = are.Bytes();
        TPlocha last = DecodePlocha(bytes.constData() + 4 * f::are::kSize);
        last.OpsanyObdelnik = Box(M(40, 40), M(60, 60));
        EncodePlocha(last, bytes.data() + 4 * f::are::kSize);
        WriteBlockFile(BlockFilePath(block, f::kAreFile), bytes);
    }
    const QString lower = dir.filePath(QStringLiteral("b.blk"));
    ASSERT_TRUE(QDir().rename(block, lower));
    run(lower);
    EXPECT_TRUE(info.A);
    EXPECT_DOUBLE_EQ(info.MaxX(), M(60, 60).X);

    // A file of the block, like any other path, is a raster; none here.
    run(lower + QStringLiteral("/nothing.tif"));
    EXPECT_TRUE(info.R);
    EXPECT_FALSE(info.A || info.L || info.P || info.T);
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(OpenRasterFile(lower + QStringLiteral("/nothing.tif")), nullptr);
}

TEST(ImportSource, ListsAreMadeWhenFirstFilled)
{
    RegisterCoreClasses();
    RegisterExchangeOrvikClasses();
    TOrvikImportSource source;
    EXPECT_TRUE(source.NoBlocks() && source.NoLibraries() && source.NoRasters());
    EXPECT_EQ(source.Count(), 0);
    ASSERT_TRUE(SetPublishedPropText(&source, QStringLiteral("NewBlock"), QStringLiteral("/a.blk")));
    SetPublishedPropText(&source, QStringLiteral("NewBlock"), QStringLiteral("/a.blk"));
    SetPublishedPropText(&source, QStringLiteral("NewRaster"), QString());
    EXPECT_EQ(source.Blocks()->Count(), 2);
    EXPECT_EQ(source.Blocks()->GetItem(1)->SourcePath, QStringLiteral("/a.blk"));
    EXPECT_FALSE(source.Blocks()->GetItem(2));
    EXPECT_FALSE(source.NoBlocks());
    EXPECT_TRUE(source.NoRasters());
    EXPECT_EQ(source.Count(), 2);  // the blocks and the (empty) rasters
    EXPECT_EQ(source.GetPropertyStringByName(QStringLiteral("NewBlock")), QString());
    // A list given from outside is only referred to.
    TOrvikImportBlocks mine;
    mine.AddItem(QStringLiteral("/b.blk"));
    source.SetBlocks(&mine);
    EXPECT_EQ(source.Blocks(), &mine);
    EXPECT_EQ(source.Count(), 1);
    source.SetBlocks(nullptr);
    EXPECT_EQ(mine.Count(), 1);
}

}  // namespace blockimport_test
