// The model builders run as a script runs them: a layer list read through
// the model-script creator and the layer reader (stand-ins here that hand
// over layers drawn by each case), then the transfer into target layers or
// into the parcel model.
#include "gis/processing/builders/modelbuild.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/rectentity.h"
#include "gis/processing/builders/forestbuild.h"
#include "gis/processing/builders/parcelselector.h"
#include "gis/tools/registration.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "gis/units/userareas.h"
#include "platform/ui/headlessui.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// What the stand-in reader hands over: layers made by the case.
std::function<void(TEntity*)> g_layers;
// Counts the runs of the layer reader. SetUp sets it back to 0, so a case can expect 1 after a
// normal run and see that a builder without a layer list ended before reading.
int g_reads = 0;

// Found through the class registry when a builder asks for its model script. It makes an empty
// entity named "script" and hands that back as its output; the script names no layers, since the
// layers come from g_layers in the reader below.
class TModelScriptCreator : public TTool {
    KAVRA_CLASS(TModelScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelScriptCreator>& b)
    {
        // Publishes the directory as a text property, so it can be set by name through the
        // property system. The value is only kept; DoIt does not use it.
        b.prop(
            "DataDirectory", [](TModelScriptCreator* c) { return c->dir; },
            [](TModelScriptCreator* c, const QString& v) { c->dir = v; });
    }
    void DoIt() override
    {
        auto* script = new TOwnerEntity();
        script->SetName(QStringLiteral("script"));
        AddElement(script);
        SetOutput(script);
    }
    QString dir;
};

// Takes the place of reading layers from disk: it passes its output entity to g_layers, which
// fills it with new elements on each run. The run is counted before the output is looked at, so a
// run with no output entity or no g_layers still raises g_reads.
class TModelByScriptCreator : public TTool {
    KAVRA_CLASS(TModelByScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelByScriptCreator>&) { }
    void DoIt() override
    {
        ++g_reads;
        if (auto* out = dynamic_cast<TEntity*>(Output()); out && g_layers) g_layers(out);
    }
};

}  // namespace

KAVRA_IMPLEMENT(TModelScriptCreator, "BuildersTest")
KAVRA_IMPLEMENT(TModelByScriptCreator, "BuildersTest")

namespace {

// Reads the literal as UTF-8, which matters for the Czech message text that PlainTransferByGroups
// compares.
QString S(const char* t) { return QString::fromUtf8(t); }

// An axis-parallel square with its lower left corner at (x, y). The ring is closed by repeating
// the first point, and the reference point is the centre: Square(20, 0, 10) spans 20 to 30 by 0 to
// 10 and refers to (25, 5). The rectangle has to be recalculated after the coordinates are set.
// The caller gets a raw pointer and passes it on to the element or unit that is to have the shape.
TAreaElement* Square(double x, double y, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + side / 2);
    a->SetAbsRefY(y + side / 2);
    return a;
}

// An Orvik area of that kind (its group) with attributes "name=value".
TOrvikAreaElement* Area(qint16 kind, TAreaElement* shape, const QStringList& attributes)
{
    auto* e = new TOrvikAreaElement();
    e->Druh = kind;
    e->SetGeometry(shape);
    auto* props = new TDynamicProperties();
    e->SetProperties(props);
    for (const QString& a : attributes) {
        // Splits at the first "=", so a value may hold further ones: "VYM=2" gives the name VYM
        // and the value "2", and "POR=" gives POR an empty value. Without "=" the index is -1, and
        // both name and value become the whole text.
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        props->SetPropertyStringByName(a.left(eq), a.mid(eq + 1));
    }
    // Comes last, once the shape and the attributes are in place, so that the update sees both.
    e->ResetAndUpdate();
    return e;
}

// A layer as the reader leaves it: an entity whose first child is the
// collection.
template <class C> C* AddLayer(TEntity* data)
{
    // The layer is left without a name, because ReadData names it by the class of its collection.
    // The collection is returned empty for the case to fill, and the order of the calls is the
    // order of the layers in the data entity.
    auto* layer = new TOwnerEntity();
    auto* collection = new C();
    layer->AddElement(collection);
    data->AddElement(layer);
    return collection;
}

// shapely's area of the polygon, among those the lines bound once shapely
// has cut them where they meet, that holds each point; 0 for a point in
// none.
std::vector<double> ShapelyAreas(
    const std::vector<std::vector<TDoubleCoord>>& lines, const std::vector<TDoubleCoord>& points)
{
    // Builds one WKT geometry per line of text, the lines first and the points after them.
    // Seventeen significant digits bring a double back unchanged, so shapely works on the same
    // coordinates as the builder.
    QStringList input;
    for (const auto& l : lines) {
        QStringList xy;
        for (const TDoubleCoord& c : l)
            xy << QStringLiteral("%1 %2").arg(c.X, 0, 'g', 17).arg(c.Y, 0, 'g', 17);
        input << QStringLiteral("LINESTRING (") + xy.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    for (const TDoubleCoord& p : points)
        input << QStringLiteral("POINT (%1 %2)").arg(p.X, 0, 'g', 17).arg(p.Y, 0, 'g', 17);
    // Needs python3 at this path with shapely installed. unary_union cuts the lines where they
    // meet, which polygonize relies on, as it joins lines only at their ends. One number is
    // printed per point in the order given, so result i belongs to points[i]. A point exactly on a
    // boundary is not contained and gives 0.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral(
                "import sys\n"
                "from shapely import wkt\n"
                "from shapely.ops import polygonize, unary_union\n"
                "geoms = [wkt.loads(l) for l in sys.stdin.read().splitlines()]\n"
                "polys = list(polygonize(unary_union([g for g in geoms if g.geom_type == 'LineString'])))\n"
                "for p in [g for g in geoms if g.geom_type == 'Point']:\n"
                "    print(repr(sum(q.area for q in polys if q.contains(p))))\n")});
    py.write(input.join(QLatin1Char('\n')).toUtf8());
    // The script reads its input to the end before it does anything. Without closing the channel
    // it would go on waiting, and the wait below would run into its 60 seconds.
    py.closeWriteChannel();
    EXPECT_TRUE(py.waitForFinished(60000));
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function with a result. After a failure the vector comes back short, and the caller has to
    // check its size before indexing.
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    std::vector<double> out;
    for (const QString& line :
        QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.push_back(line.toDouble());
    return out;
}

// The common ground of the builder cases: a world, a headless user interface, a layer list, and
// the model and target layers the tools write into. Tools are kept in a vector until TearDown, so
// the raw pointers handed to the cases stay valid for the whole case. The targets belong to the
// fixture, not to a tool, so a second tool in one case finds what the first left there.
class ModelBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes have to be registered before a tool runs, because the builder finds the
        // script creator and the reader through the registry. Without a registered creator
        // CreateModelScript ends with Error 1.
        RegisterCoreClasses();
        RegisterExchangeClasses();
        RegisterUnitClasses();
        RegisterToolClasses();
        RegisterModelBuilderClasses();
        RegisterKavraClass<TModelScriptCreator>();
        RegisterKavraClass<TModelByScriptCreator>();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        // One entry is enough to give the builder a layer list, without which it stops with Error
        // 1. No such file is opened here, as the registered reader takes its layers from g_layers.
        layers.SetNextValue(QStringLiteral("parcely.vyk"));
        g_reads = 0;
    }
    void TearDown() override
    {
        // The order matters. The tools go first, as they refer to the model and layers by handle;
        // then the fixture's containers are emptied while the world still stands, with engine
        // messages drained before and after. The user interface scope and the world are released
        // last. The containers are members and outlive this function, so what they hold has to be
        // freed here.
        g_layers = nullptr;
        DrainEngineMessages();
        tools.clear();
        model.FreeAll();
        areas.FreeAll();
        lines.FreeAll();
        texts.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }

    // A parcel builder over the fixture's model, as a script sets it up.
    TCreateParcelModel* ParcelTool()
    {
        // Each call makes a new tool over the same model and layers. The settings match the
        // attributes the cases draw: group 1 is a cadastral area, 2 a parcel group, 3 a parcel,
        // and the number comes from PAR as one text such as "125/3".
        auto tool = std::make_unique<TCreateParcelModel>();
        TCreateParcelModel* t = tool.get();
        t->SetDataModel(&layers);
        t->SetParcelModel(&model);
        t->SetAreasLayer(&areas);
        t->SetLinesLayer(&lines);
        t->SetMajitele(&majitele);
        // These settings go in by property name and as text, the way a script gives them, so the
        // registered names and the conversion of "3" to a number and "True" to a flag are tried as
        // well.
        t->SetPropertyStringByName(QStringLiteral("Comment"), QStringLiteral("Katastr"));
        t->SetPropertyStringByName(QStringLiteral("KatastrGroup"), QStringLiteral("1"));
        t->SetPropertyStringByName(QStringLiteral("SkupinaParcelGroup"), QStringLiteral("2"));
        t->SetPropertyStringByName(QStringLiteral("ParcelaGroup"), QStringLiteral("3"));
        t->SetPropertyStringByName(QStringLiteral("KatastrPropertyName"), QStringLiteral("KU"));
        t->SetPropertyStringByName(QStringLiteral("SkupinaParcelPropertyName"), QStringLiteral("SKP"));
        t->SetPropertyStringByName(QStringLiteral("ParcisPropertyName"), QStringLiteral("PAR"));
        t->SetPropertyStringByName(QStringLiteral("ParcisPodInOne"), QStringLiteral("True"));
        t->SetPropertyStringByName(QStringLiteral("VlastnikPropertyName"), QStringLiteral("VL"));
        // Lets a run succeed without a line layer. The case about lines switches this off again.
        t->FindLinesInAreas = true;
        // Copies the attribute VYM into the part's Vymera, from which the parcel's sum is made. It
        // also keeps the general list from being empty, a state that
        // EmptyTransferListBuildsTheModelOnly brings about on purpose.
        t->TransferModel()->SetNextNameIsValue(QStringLiteral("VYM=Vymera"));
        tools.push_back(std::move(tool));
        return t;
    }

    // Looks up a parcel by cadastral area, number and subnumber. It gives null both when the area
    // is missing and when the parcel is, so a failed check does not tell which. The number may be
    // negative, as RegisterKindsAsNumbersAndTexts expects.
    Tgis_Parcela* Parcel(qint32 area, qint32 n, qint32 sub)
    {
        Tgis_Katastr* k = model.GetKatastrCislo(area);
        return k ? k->GetParcelaCislo(n, sub, -1) : nullptr;
    }

    // Members are destroyed in reverse order, so by itself the model would go before the tools
    // that refer to it. TearDown therefore clears the tools by hand.
    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    std::vector<std::unique_ptr<TTool>> tools;
    TStringListElement layers;
    Tgis_ParcelModel model;
    Tgis_Majitele majitele;
    TRectEntity areas, lines, texts;
};

// The part before the slash gives the number, the part after it the subnumber. "*125" does not
// begin with a digit and becomes -125, "125/3a" loses its trailing letter, and blanks around both
// parts are dropped.
TEST_F(ModelBuild, ParcelNumbersFromOneText)
{
    struct Case {
        const char* text;
        qint32 parcis, parpod;
    } cases[] = {
        {"125/3", 125, 3},
        {"*125", -125, 0},
        {"125/3a", 125, 3},
        {" 7 / 12 ", 7, 12},
        {"abc", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the function writes both results itself, also for the empty
        // text, where 0 and 0 are expected.
        qint32 n = -1, sub = -1;
        TCreateParcelModel::SplitParcelNumber(S(c.text), n, sub);
        EXPECT_EQ(n, c.parcis) << c.text;
        EXPECT_EQ(sub, c.parpod) << c.text;
    }
}

// Parcels, parts, groups and the cadastral area from one area layer; a
// parcel's area is the sum of its parts' areas, once for each part however
// many entries the transfer list has, also when two parts are equal.
TEST_F(ModelBuild, ParcelModelFromAreas)
{
    // One cadastral area, four parcel parts and one area of group 9. The two parts of 125/3 have 2
    // and 3 and sum to 5. The two parts of 126 both have 2 and must give 4, which a sum that
    // skipped equal values would miss.
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(1, Square(0, 0, 100), {"KU=700"}));
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=700", "SKP=5", "PAR=125/3", "VYM=2", "VL=11"}));
        are->AddAndUpdateRect(Area(3, Square(20, 0, 10), {"KU=700", "SKP=5", "PAR=125/3", "VYM=3", "VL=11"}));
        are->AddAndUpdateRect(Area(3, Square(40, 0, 10), {"KU=700", "SKP=6", "PAR=126", "VYM=2", "VL=12"}));
        are->AddAndUpdateRect(Area(3, Square(60, 0, 10), {"KU=700", "SKP=6", "PAR=126", "VYM=2", "VL=0"}));
        are->AddAndUpdateRect(Area(9, Square(80, 0, 10), {"KU=700", "SKP=6", "PAR=127", "VYM=1"}));
    };
    TCreateParcelModel* t = ParcelTool();
    // A second entry: the sum must not follow the number of entries.
    t->TransferModel()->SetNextNameIsValue(QStringLiteral("VL=Poznamka"));
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    EXPECT_EQ(g_reads, 1);
    ASSERT_EQ(model.Count(), 1);
    Tgis_Katastr* k = model.GetKatastrCislo(700);
    ASSERT_TRUE(k);
    EXPECT_FALSE(k->NoGeometry());
    ASSERT_TRUE(k->SkupinyParcel());
    // Four parts name only two group numbers, 5 and 6, so a known number has to lead to the
    // existing group and not to a new one.
    EXPECT_EQ(k->SkupinyParcel()->Count(), 2);

    Tgis_Parcela* p125 = Parcel(700, 125, 3);
    ASSERT_TRUE(p125);
    EXPECT_EQ(p125->PartCount(), 2);
    EXPECT_DOUBLE_EQ(p125->Vymera, 5.0);
    EXPECT_DOUBLE_EQ(p125->Part(0)->Vymera, 2.0);
    EXPECT_TRUE(p125->Part(0)->ParZar);
    EXPECT_EQ(p125->Part(0)->GetSkupinaParcel()->Cislo, 5);
    ASSERT_TRUE(p125->Part(0)->GetMajitel());
    EXPECT_EQ(p125->Part(0)->GetMajitel(), majitele.GetMajitelCislo(QStringLiteral("11")));

    Tgis_Parcela* p126 = Parcel(700, 126, 0);
    ASSERT_TRUE(p126);
    EXPECT_EQ(p126->PartCount(), 2);
    EXPECT_DOUBLE_EQ(p126->Vymera, 4.0);
    EXPECT_FALSE(p126->Part(1)->GetMajitel());  // owner "0" names none

    EXPECT_FALSE(Parcel(700, 127, 0));  // group 9 is no kind
    // The area layer holds the cadastral area, the four parts, no group.
    EXPECT_EQ(areas.Count(), 5);
    EXPECT_TRUE(dynamic_cast<Tgis_Katastr*>(areas.Get(0)));
}

// With DontSumVym both parts are still built, but the parcel's own Vymera stays at 0 and does not
// become 2 + 3 = 5. The case also covers the second attribute name for the cadastral area.
TEST_F(ModelBuild, ParcelAreasKeptApartWhenAsked)
{
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=0", "KU1=701", "SKP=1", "PAR=5", "VYM=2"}));
        are->AddAndUpdateRect(Area(3, Square(20, 0, 10), {"KU=0", "KU1=701", "SKP=1", "PAR=5", "VYM=3"}));
    };
    TCreateParcelModel* t = ParcelTool();
    t->KatastrPropertyName1 = QStringLiteral("KU1");
    t->DontSumVym = true;
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    // The first area had no number under KU: KU1 for the whole run.
    EXPECT_EQ(t->KatastrPropertyName, QStringLiteral("KU1"));
    Tgis_Parcela* p = Parcel(701, 5, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PartCount(), 2);
    EXPECT_DOUBLE_EQ(p->Vymera, 0.0);
}

TEST_F(ModelBuild, RegisterKindsAsNumbersAndTexts)
{
    // The register kind in K changes the number a parcel is stored under: with 4 and 6 the parcels
    // 10 and 11 are found as -10 and -11, while with 3 parcel 12 keeps its positive number.
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=9", "SKP=1", "PAR=10", "K=4"}));
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=9", "SKP=1", "PAR=11", "K=6"}));
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=9", "SKP=1", "PAR=12", "K=3"}));
    };
    TCreateParcelModel* t = ParcelTool();
    t->PARSKUKNPropertyName = QStringLiteral("K");
    t->DoIt();
    Tgis_Parcela* p10 = Parcel(9, -10, 0);
    ASSERT_TRUE(p10);
    EXPECT_TRUE(p10->PK);
    EXPECT_FALSE(p10->Part(0)->GP);
    EXPECT_EQ(p10->Part(0)->PKCIS, -10);
    Tgis_Parcela* p11 = Parcel(9, -11, 0);
    ASSERT_TRUE(p11);
    EXPECT_TRUE(p11->PK);
    EXPECT_TRUE(p11->Part(0)->GP);
    Tgis_Parcela* p12 = Parcel(9, 12, 0);
    ASSERT_TRUE(p12);
    EXPECT_TRUE(p12->PK);
    EXPECT_FALSE(p12->Part(0)->GP);

    // The second run uses the same model, so the first run's parcels are removed before it. p10,
    // p11 and p12 point into the freed model and must not be used from here on.
    model.FreeAll();
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=9", "SKP=1", "PAR=20", "K=gp"}));
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=9", "SKP=1", "PAR=21", "K=PK"}));
    };
    TCreateParcelModel* u = ParcelTool();
    u->PARSKUKNPropertyName = QStringLiteral("K");
    // Set through the property, not the field. After it the text for one kind already reads "GP",
    // as the next check shows. The attribute "gp" in lower case has to match it too, and in this
    // mode the parcel numbers stay positive.
    u->SetPropertyStringByName(QStringLiteral("PARSKUKNasText"), QStringLiteral("True"));
    EXPECT_EQ(u->GPText, QStringLiteral("GP"));
    u->DoIt();
    ASSERT_TRUE(Parcel(9, 20, 0));
    EXPECT_TRUE(Parcel(9, 20, 0)->PK);
    EXPECT_TRUE(Parcel(9, 20, 0)->Part(0)->GP);
    ASSERT_TRUE(Parcel(9, 21, 0));
    EXPECT_TRUE(Parcel(9, 21, 0)->PK);
    EXPECT_FALSE(Parcel(9, 21, 0)->Part(0)->GP);
}

// Without a general transfer list the model is built, but nothing reaches
// the area layer and parts are not summed.
TEST_F(ModelBuild, EmptyTransferListBuildsTheModelOnly)
{
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=3", "SKP=1", "PAR=1", "VYM=2"}));
    };
    TCreateParcelModel* t = ParcelTool();
    // Removes the VYM entry that ParcelTool put in. The attribute VYM=2 is still on the area, but
    // with no entry to carry it over the parcel's sum stays 0.
    t->TransferModel()->FreeAll();
    EXPECT_TRUE(t->NoTransferModel());
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    ASSERT_TRUE(Parcel(3, 1, 0));
    EXPECT_EQ(areas.Count(), 0);
    EXPECT_DOUBLE_EQ(Parcel(3, 1, 0)->Vymera, 0.0);
}

// A line layer is needed unless lines are looked for in areas; the lines
// become Orvik lines when asked, each once.
TEST_F(ModelBuild, ParcelLinesIntoTheLineLayer)
{
    // Three polylines wrapped in Orvik area elements, so the run has to replace the wrapper by an
    // Orvik line and keep the polyline inside. Line i runs from x = i to x = 10 + i.
    g_layers = [](TEntity* data) {
        auto* lin = AddLayer<TPolyLineCollection>(data);
        for (int i = 0; i < 3; ++i) {
            auto* e = new TOrvikAreaElement();
            auto* l = new TPolyLineElement();
            l->SetCoords({{0.0 + i, 0}, {10.0 + i, 5}});
            l->RecalculateRect();
            e->SetGeometry(l);
            e->ResetAndUpdate();
            lin->AddAndUpdateRect(e);
        }
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=3", "SKP=1", "PAR=1"}));
    };
    TCreateParcelModel* t = ParcelTool();
    t->FindLinesInAreas = false;
    t->ChangeLinesToOrvik = true;
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    ASSERT_EQ(lines.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* l = dynamic_cast<TOrvikLineElement*>(lines.Get(i));
        ASSERT_TRUE(l);
        EXPECT_TRUE(dynamic_cast<TPolyLineElement*>(l->GetGeometry()));
    }
    // The last line ends at 10 + 2 = 12, so the layer's rectangle has grown with the lines put
    // into it.
    EXPECT_DOUBLE_EQ(lines.MaxX(), 12.0);

    // No usable line layer: the run ends before the areas.
    model.FreeAll();
    // The same data, without a line collection, serves two runs. The first has FindLinesInAreas
    // off and ends with Error 1 and an empty model; the second keeps the value from ParcelTool and
    // builds parcel 1 of area 4.
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(3, Square(0, 0, 10), {"KU=4", "SKP=1", "PAR=1"}));
    };
    TCreateParcelModel* u = ParcelTool();
    u->FindLinesInAreas = false;
    u->DoIt();
    EXPECT_EQ(u->Error, 1);
    EXPECT_EQ(model.Count(), 0);
    TCreateParcelModel* v = ParcelTool();
    v->DoIt();
    EXPECT_EQ(v->Error, 0);
    EXPECT_TRUE(Parcel(4, 1, 0));
}

// The plain transfer: group lists by the element's group, the renaming
// entry, texts without transfer, the messages of missing layers.
TEST_F(ModelBuild, PlainTransferByGroups)
{
    // Two areas of groups 7 and 8, one point and one text. No line collection is drawn, so the
    // unset line layer must raise no message, while the point collection without a target layer
    // must.
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(Area(7, Square(0, 0, 10), {"A=x", "B=y"}));
        are->AddAndUpdateRect(Area(8, Square(20, 0, 10), {"A=z", "B=w"}));
        auto* pnt = AddLayer<TPointCollection>(data);
        auto* p = new TOrvikPointElement();
        p->SetGeometry(new TPointElement());
        pnt->AddElement(p);
        auto* txt = AddLayer<TTextCollection>(data);
        txt->AddElement(new TOrvikTextElement());
    };
    // Runs the base class itself, so it is set up here and not by ParcelTool. The tool is local
    // and is gone before TearDown frees the layers it wrote into.
    auto tool = std::make_unique<TCreateModelFromLayer>();
    TCreateModelFromLayer* t = tool.get();
    t->Comment = QStringLiteral("Import");
    t->SetDataModel(&layers);
    t->SetAreasLayer(&areas);
    t->SetTextsLayer(&texts);
    EXPECT_TRUE(t->NoAreaGroupTransferModel());
    auto* g7 = new TStringListElement();
    // The list's name has to equal the element's group written as text, so this one serves the
    // area with Druh 7 only. "@A=KOPIE" stores the value "x" as the dynamic property KOPIE and
    // leaves A as it was.
    g7->SetName(QStringLiteral("7"));
    g7->SetNextNameIsValue(QStringLiteral("@A=KOPIE"));
    g7->SetNextNameIsValue(QStringLiteral("DYNAMIC=B"));
    t->AreaGroupTransferModel()->AddElement(g7);
    EXPECT_FALSE(t->NoAreaGroupTransferModel());
    t->DoIt();
    // The missing point layer sets the error but does not stop the other kinds: both areas and the
    // text still reach their layers.
    EXPECT_EQ(t->Error, 1);
    ASSERT_EQ(areas.Count(), 2);
    auto* a7 = static_cast<TOrvikAreaElement*>(areas.Get(0));
    EXPECT_EQ(a7->GetPropertyStringByName(QStringLiteral("KOPIE")), QStringLiteral("x"));
    EXPECT_EQ(a7->GetPropertyStringByName(QStringLiteral("A")), QStringLiteral("x"));
    auto* a8 = static_cast<TOrvikAreaElement*>(areas.Get(1));
    EXPECT_EQ(a8->GetPropertyStringByName(QStringLiteral("KOPIE")), QString());
    // The second square ends at 20 + 10 = 30. Its group 8 has no list of its own and gets no
    // KOPIE, yet the area itself is still moved.
    EXPECT_DOUBLE_EQ(areas.MaxX(), 30.0);
    EXPECT_EQ(texts.Count(), 1);
    const QStringList shown = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], S("Import: Není nastavena entita pro body"));

    // No layer list: nothing is read.
    auto none = std::make_unique<TCreateModelFromLayer>();
    none->DoIt();
    EXPECT_EQ(none->Error, 1);
    EXPECT_EQ(g_reads, 1);
}

// ---------------------------------------------------------------- the selector

class Selector : public ModelBuild { };

// Walks the selector over a model built by hand. The same selector object is used for each search,
// so results of the previous one have to be cleared when nothing is found at the new point.
TEST_F(Selector, FindsGroupsPartsAndAreas)
{
    // Area 1: groups with their own shapes over parcels. Area 2: parcels
    // without groups.
    Tgis_Katastr* k1 = model.CreateKatastrCislo(1);
    k1->AddGeometry(Square(0, 0, 100));
    Tgis_SkupinaParcel* g = model.CreateSkupinaParcelCislo(4);
    g->AddGeometry(Square(0, 0, 50));
    // Calls made on the model work on the units made just before: the part below is not given its
    // parcel here, yet the selector is expected to lead from it to p. For the second area the
    // owner is named in the calls instead.
    Tgis_Parcela* p = model.CreateParcelaCislo(10, 0, 0);
    Tgis_ParcelaCast* c = model.CreateParCast();
    c->SetSkupinaParcel(g);
    c->AddGeometry(Square(10, 10, 10));
    Tgis_Katastr* k2 = model.CreateKatastrCislo(2);
    k2->AddGeometry(Square(200, 0, 100));
    Tgis_Parcela* q = k2->CreateParcelaCislo(20, 0, 0, nullptr);
    Tgis_ParcelaCast* d = q->CreateParCast();
    d->AddGeometry(Square(210, 10, 10));
    // Done after the last shape is added, so that the extents the search goes by take in the new
    // geometry.
    model.UpdateAll();
    model.ResetAndUpdate();

    TParcelModelSelector s;
    s.SetParcelModel(&model);
    s.X = 15;
    s.Y = 15;
    s.DoIt();
    EXPECT_EQ(s.ActualKatastr(), k1);
    EXPECT_EQ(s.ActualSkupinaParcel(), g);
    EXPECT_FALSE(s.ActualParcela());  // the group's own shape answers
    EXPECT_FALSE(s.ActualParCast());

    // The point (15, 15) lies in the area, the group and the part alike. Searching by parcels
    // finds the part first, which spans 10 to 20, and gets the parcel and the group from it.
    s.SelectByParcely = true;
    s.DoIt();
    EXPECT_EQ(s.ActualSkupinaParcel(), g);
    EXPECT_EQ(s.ActualParcela(), p);
    EXPECT_EQ(s.ActualParCast(), c);

    // Now at (215, 15), in the part of area 2, which spans 210 to 220. That part has no parcel
    // group, so the group found before must be gone.
    s.X = 215;
    s.DoIt();
    EXPECT_EQ(s.ActualKatastr(), k2);
    EXPECT_FALSE(s.ActualSkupinaParcel());
    EXPECT_FALSE(s.ActualParcela());
    EXPECT_EQ(s.ActualParCast(), d);

    // Inside area 1 outside every group: the area alone.
    s.SelectByParcely = false;
    // At (80, 80) the point is within area 1, which reaches 100, but past its group, which ends at
    // 50.
    s.X = 80;
    s.Y = 80;
    s.DoIt();
    EXPECT_EQ(s.ActualKatastr(), k1);
    EXPECT_FALSE(s.ActualSkupinaParcel());
    EXPECT_FALSE(s.ActualParCast());
}

TEST_F(Selector, ModelFromTheObjectModelsData)
{
    // Tried before any data entity exists, since a selector without a model of its own looks for
    // one in the object model. Finding none gives null, and DoIt has to return quietly.
    TParcelModelSelector none;
    EXPECT_FALSE(none.ParcelModel());
    none.DoIt();  // nothing to search

    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("Data"));
    world->ObjectModel()->AddElement(data);
    auto* pm = new Tgis_ParcelModel();
    // A child that is no parcel model is put first, so the search has to pass over it and cannot
    // simply take the first child.
    data->AddElement(new TOwnerEntity());
    data->AddElement(pm);
    TParcelModelSelector s;
    EXPECT_EQ(s.ParcelModel(), pm);
    // Creates the selector by its registered name, as a script does, and reads a flag's default
    // back as the text "False".
    TElementClass cls = GetKavraClass(QStringLiteral("TParcelModelSelector"));
    ASSERT_TRUE(cls);
    std::unique_ptr<TElement> byName(cls->create());
    EXPECT_EQ(byName->GetPropertyStringByName(QStringLiteral("SelectByParcely")), QStringLiteral("False"));
}

// ---------------------------------------------------------------- the forest builders

class ForestBuild : public ModelBuild {
protected:
    // The forest goes before the parcel model, because its stand groups may refer to parcel
    // groups, and the tools go before both. The base TearDown then clears the tools once more,
    // which does nothing, and releases the world last.
    void TearDown() override
    {
        DrainEngineMessages();
        tools.clear();
        forest.FreeAll();
        ModelBuild::TearDown();
    }
    template <class T> T* ForestTool()
    {
        // Serves the different forest builders, which share these settings. The result goes into
        // the tool's output, here the fixture's forest. Stand groups are areas of group 1 and
        // stands of group 2; harvest areas and districts use AreasGroup, set by the case.
        auto tool = std::make_unique<T>();
        T* t = tool.get();
        t->SetDataModel(&layers);
        t->SetOutput(&forest);
        t->SetAreasLayer(&areas);
        t->SetLinesLayer(&lines);
        t->Comment = QStringLiteral("Les");
        t->SkupinaGroup = 1;
        t->PorostGroup = 2;
        t->LHCPropertyName = QStringLiteral("LHC");
        t->LSPropertyName = QStringLiteral("LS");
        t->OddeleniPropertyName = QStringLiteral("ODD");
        t->DilecPropertyName = QStringLiteral("DIL");
        t->PorostPropertyName = QStringLiteral("POR");
        t->SkupinaPropertyName = QStringLiteral("SK");
        tools.push_back(std::move(tool));
        return t;
    }
    Tgis_ForestModel forest;
};

TEST_F(ForestBuild, DesignationRules)
{
    // An empty stand becomes "a". A sub-compartment that is a digit gives way to the stand's
    // letter in upper case, so "1" with stand "b" gives "B". With the jprl flag a blank or "_"
    // sub-compartment becomes "-" and a blank stand group "0"; without it the group stays empty.
    TCreateForestModel t;
    t.DilecPropertyName = QStringLiteral("DIL");
    t.PorostPropertyName = QStringLiteral("POR");
    t.SkupinaPropertyName = QStringLiteral("SK");
    struct Case {
        QStringList attributes;
        bool jprl;
        const char *dilec, *stand, *group;
    } cases[] = {
        {{"DIL=1", "POR=b", "SK=x"}, false, "B", "b", "x"},
        {{"DIL=C", "POR=", "SK="}, false, "C", "a", ""},
        {{"DIL= _ ", "POR=b", "SK= "}, true, "-", "b", "0"},
        {{"DIL=", "POR=c", "SK= 2 "}, true, "-", "c", "2"},
    };
    for (const Case& c : cases) {
        // Held here because the element goes into no collection that would free it.
        std::unique_ptr<TOrvikAreaElement> e(Area(1, Square(0, 0, 1), c.attributes));
        // The stand text is worked out first, as the sub-compartment rule takes it as input.
        const QString stand = t.StandText(e.get());
        EXPECT_EQ(stand, S(c.stand));
        EXPECT_EQ(t.SubCompartmentText(e.get(), stand, c.jprl), S(c.dilec));
        EXPECT_EQ(t.StandGroupText(e.get(), c.jprl), S(c.group));
    }
}

// Stand and stand-group areas of one designation reach one stand; the
// unit text is translated; the stand groups link to the parcel groups.
TEST_F(ForestBuild, ForestModelFromAreas)
{
    g_layers = [](TEntity* data) {
        auto* lin = AddLayer<TPolyLineCollection>(data);
        auto* e = new TOrvikLineElement();
        auto* l = new TPolyLineElement();
        l->SetCoords({{0, 0}, {10, 0}});
        l->RecalculateRect();
        e->SetGeometry(l);
        lin->AddElement(e);
        auto* are = AddLayer<TAreaCollection>(data);
        // This stand and the stand group after it carry the same designation and must end in one
        // stand. LS=0 is looked up as 1 below, so a zero number counts as 1.
        are->AddAndUpdateRect(Area(2, Square(0, 0, 100), {"LHC=Hory", "LS=0", "ODD=12", "DIL=A", "POR=1"}));
        are->AddAndUpdateRect(Area(1, Square(0, 0, 50),
            {"LHC=Hory", "LS=0", "ODD=12", "DIL=A", "POR=1", "SK=1a", "KU=600", "SKP=3", "VYM=1.25"}));
        are->AddAndUpdateRect(Area(1, Square(50, 0, 60),
            {"LHC=Hory", "LS=0", "ODD=12", "DIL=7", "POR=b", "SK=2", "KU=600", "SKP=4", "VYM=2.5"}));
        are->AddAndUpdateRect(Area(5, Square(500, 0, 60), {"LHC=Hory"}));
    };
    auto* t = ForestTool<TCreateForestModel>();
    t->LHCTranslate = true;
    // Pairs of text and number, separated by commas with blanks allowed: "Hory" becomes 411, and
    // that is the number the check looks for.
    t->LHCTranslateString = QStringLiteral("Les=5, Hory=411");
    t->SetParcelModel(&model);
    t->KatastrPropertyName = QStringLiteral("KU");
    t->SkupinaParcelPropertyName = QStringLiteral("SKP");
    // The fixed area is also what a new parcel group takes over, so the group made for SKP=4 ends
    // with 2.5.
    t->TransferModel()->SetNextNameIsValue(QStringLiteral("VYM=FIXEDAREA"));
    t->TransferModel()->SetNextNameIsValue(QStringLiteral("SK=Poznamka"));
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    EXPECT_EQ(lines.Count(), 1);
    ASSERT_EQ(forest.Count(), 1);
    // Goes back to the top of the forest. The lookups that follow go down level by level, each
    // working inside the unit found before it, so their order counts and none of them can be left
    // out.
    forest.SetActualLHC(nullptr);
    ASSERT_TRUE(forest.GetLHCCislo(411));
    ASSERT_TRUE(forest.GetLSCislo(1));
    ASSERT_TRUE(forest.GetOddeleniCislo(12));
    ASSERT_TRUE(forest.GetDilecName(QStringLiteral("A")));
    Tgis_Porost* stand = forest.GetPorostName(QStringLiteral("1"));
    ASSERT_TRUE(stand);
    EXPECT_FALSE(stand->NoGeometry());
    Tgis_PorostniSkupina* g1 = forest.GetSkupinaName(QStringLiteral("1a"));
    ASSERT_TRUE(g1);
    // The digit of the second group's sub-compartment gives way to its stand.
    forest.SetActualOddeleni(forest.GetOddeleniCislo(12));
    ASSERT_TRUE(forest.GetDilecName(QStringLiteral("B")));
    ASSERT_TRUE(forest.GetPorostName(QStringLiteral("b")));
    Tgis_PorostniSkupina* g2 = forest.GetSkupinaName(QStringLiteral("2"));
    ASSERT_TRUE(g2);
    // The stand, the stand groups, no area of another group.
    EXPECT_EQ(areas.Count(), 3);
    // The parcel model was empty: its groups take the fixed areas.
    ASSERT_EQ(g1->GetSkupinaParcel(), model.GetKatastrCislo(600)->GetSkupinaParcelCislo(3));
    EXPECT_DOUBLE_EQ(g2->GetSkupinaParcel()->Vymera, 2.5);
    EXPECT_FALSE(g2->GetSkupinaParcel()->NoGeometry());
    // The third square ends at 50 + 60 = 110. The area of group 5 ends at 560 and would show here
    // if it had been taken in.
    EXPECT_DOUBLE_EQ(forest.MaxX(), 110);
}

// The stand group is still built, but without transfer entries it reaches neither the area layer
// nor the parcel model, although the names of both parcel attributes are set.
TEST_F(ForestBuild, EmptyTransferListLinksNothing)
{
    g_layers = [](TEntity* data) {
        auto* lin = AddLayer<TPolyLineCollection>(data);
        lin->AddElement(new TOrvikLineElement());
        auto* are = AddLayer<TAreaCollection>(data);
        are->AddAndUpdateRect(
            Area(1, Square(0, 0, 50), {"LHC=9", "ODD=1", "DIL=A", "POR=a", "SK=1", "KU=6", "SKP=3"}));
    };
    auto* t = ForestTool<TCreateForestModel>();
    t->SetParcelModel(&model);
    t->KatastrPropertyName = QStringLiteral("KU");
    t->SkupinaParcelPropertyName = QStringLiteral("SKP");
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    EXPECT_EQ(forest.Count(), 1);
    EXPECT_EQ(areas.Count(), 0);
    EXPECT_EQ(model.Count(), 0);
}

// Two label points in one area: the first builds the stand group, the
// second is listed in "Ax"; a point outside every area in "A0".
TEST_F(ForestBuild, FromLinesAndLabelPoints)
{
    // The four sides of a square of 10 by 10, as four separate lines, so the area exists only once
    // the builder has joined them.
    for (auto [a, b] : {std::pair<TDoubleCoord, TDoubleCoord> {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}},
             {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}})
        lines.AddAndUpdateRect([&] {
            auto* l = new TPolyLineElement();
            l->SetCoords({a, b});
            l->RecalculateRect();
            return l;
        }());
    g_layers = [](TEntity* data) {
        auto* pnt = AddLayer<TPointCollection>(data);
        // The points at x = 3 and x = 6 lie in the square and the one at 30 outside it. The stand
        // group is named by x, so the checks can tell which label was used: "3" must exist and "6"
        // must not.
        for (double x : {3.0, 6.0, 30.0}) {
            auto* p = new TOrvikPointElement();
            p->Druh = 1;
            auto* shape = new TPointElement();
            shape->SetX(x);
            shape->SetY(5);
            p->SetGeometry(shape);
            auto* props = new TDynamicProperties();
            p->SetProperties(props);
            props->SetPropertyStringByName(QStringLiteral("LHC"), QStringLiteral("9"));
            props->SetPropertyStringByName(QStringLiteral("ODD"), QStringLiteral("4"));
            props->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("A"));
            // Given in upper case here and looked up as "b" below, since stands are stored in
            // lower case.
            props->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("B"));
            props->SetPropertyStringByName(QStringLiteral("SK"), QString::number(x));
            pnt->AddAndUpdateRect(p);
        }
    };
    auto* t = ForestTool<TCreateForestModel>();
    t->CreateByLinesAndPoints = true;
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    forest.SetActualLHC(nullptr);
    ASSERT_TRUE(forest.GetLHCCislo(9));
    ASSERT_TRUE(forest.GetLSCislo(1));
    ASSERT_TRUE(forest.GetOddeleniCislo(4));
    ASSERT_TRUE(forest.GetDilecName(QStringLiteral("A")));
    ASSERT_TRUE(forest.GetPorostName(QStringLiteral("b")));
    Tgis_PorostniSkupina* g = forest.GetSkupinaName(QStringLiteral("3"));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->NoGeometry());
    EXPECT_FALSE(forest.GetSkupinaName(QStringLiteral("6")));
    EXPECT_EQ(areas.Count(), 1);
    auto* ax = dynamic_cast<TEntity*>(t->Errs()->FindElementName(QStringLiteral("Ax")));
    auto* a0 = dynamic_cast<TEntity*>(t->Errs()->FindElementName(QStringLiteral("A0")));
    ASSERT_TRUE(ax);
    ASSERT_TRUE(a0);
    EXPECT_EQ(ax->Count(), 1);
    EXPECT_EQ(a0->Count(), 1);
    // The listed entry is named by compartment, sub-compartment and stand: 4, A and b.
    EXPECT_EQ(ax->Get(0)->Name(), QStringLiteral("4Ab"));
}

TEST_F(ForestBuild, DistrictsAndLUUnits)
{
    // Three squares of district 3 at x = 0, 100 and 200 with the units 0, 1 and 0, and one of
    // district 5 at y = 500. The function makes new elements on each read, so both builders can
    // run from it.
    g_layers = [](TEntity* data) {
        auto* lin = AddLayer<TPolyLineCollection>(data);
        lin->AddElement(new TOrvikLineElement());
        auto* are = AddLayer<TAreaCollection>(data);
        for (int i = 0; i < 3; ++i)
            are->AddAndUpdateRect(
                Area(7, Square(100.0 * i, 0, 50), {"REV=3", QStringLiteral("LU=%1").arg(i % 2)}));
        are->AddAndUpdateRect(Area(7, Square(0, 500, 50), {"REV=5", "LU=0"}));
    };
    auto* rev = ForestTool<TCreateREV>();
    rev->AreasGroup = 7;
    rev->RevPropertyName = QStringLiteral("REV");
    rev->DoIt();
    ASSERT_EQ(areas.Count(), 2);
    auto* north = dynamic_cast<Tgis_LS*>(areas.FindElementName(QStringLiteral("3")));
    ASSERT_TRUE(north);
    // The third square ends at 200 + 50 = 250, so the one district has to cover the shapes of its
    // three areas.
    EXPECT_DOUBLE_EQ(north->MaxX(), 250);
    EXPECT_DOUBLE_EQ(areas.MaxY(), 550);

    // The next builder writes into the same layer. The district held in north is freed with it,
    // and the pointer is looked up anew before it is used again.
    areas.FreeAll();
    auto* lu = ForestTool<TCreateLU>();
    lu->AreasGroup = 7;
    lu->RevPropertyName = QStringLiteral("REV");
    lu->LUPropertyName = QStringLiteral("LU");
    lu->DoIt();
    ASSERT_EQ(areas.Count(), 2);
    north = dynamic_cast<Tgis_LS*>(areas.FindElementName(QStringLiteral("3")));
    ASSERT_TRUE(north);
    // Has to hand back the unit the builder made, as a fresh one would have no shape. Unit 0 holds
    // the squares at 0 and 200 and ends at 250; unit 1 holds only the one at 100.
    TGis_LU* lu0 = north->CreateLUName(QStringLiteral("0"));
    TGis_LU* lu1 = north->CreateLUName(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(lu0->MaxX(), 250);
    EXPECT_DOUBLE_EQ(lu1->MinX(), 100);
}

// A harvest area over a known stand group takes it whatever its attributes
// say; without a group under it, its attributes name one.
TEST_F(ForestBuild, HarvestAreas)
{
    // The stand group is in the forest before the run and covers 0 to 100. Its shape must be
    // updated before the builder looks for a group by position.
    Tgis_PorostniSkupina* known
        = forest.CreateSkupina(9, 1, 4, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"));
    ASSERT_TRUE(known);
    known->AddGeometry(Square(0, 0, 100));
    forest.UpdateAll();
    g_layers = [](TEntity* data) {
        auto* are = AddLayer<TAreaCollection>(data);
        // The first area lies in the known group although its attributes name another. The second
        // is outside and gets group "2" of stand "c". The third has the stand "7", so no stand
        // group can be made from it.
        are->AddAndUpdateRect(Area(3, Square(10, 10, 10), {"LHC=9", "ODD=5", "POR=c", "SK=2", "Z=4"}));
        are->AddAndUpdateRect(Area(3, Square(510, 10, 10), {"LHC=9", "ODD=5", "POR=c", "SK=2", "Z=5"}));
        are->AddAndUpdateRect(Area(3, Square(610, 10, 10), {"LHC=9", "ODD=5", "POR=7", "SK=2", "Z=6"}));
    };
    auto* t = ForestTool<TCreateTEZModel>();
    t->AreasGroup = 3;
    t->TransferModel()->SetNextNameIsValue(QStringLiteral("Z=Zpusob"));
    t->DoIt();
    EXPECT_EQ(t->Error, 0);
    ASSERT_EQ(areas.Count(), 3);
    auto* first = dynamic_cast<TTEZPlocha*>(areas.Get(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Zpusob, 4);
    EXPECT_EQ(first->GetSkupinaUnit(), known);
    auto* second = static_cast<TTEZPlocha*>(areas.Get(1));
    ASSERT_TRUE(second->GetSkupinaUnit());
    EXPECT_EQ(second->GetSkupinaUnit()->GetName(), QStringLiteral("2"));
    EXPECT_NE(second->GetSkupinaUnit(), known);
    // A stand that does not begin with a letter names no stand group.
    EXPECT_FALSE(static_cast<TTEZPlocha*>(areas.Get(2))->GetSkupinaUnit());
}

// The areas the lines bound, each named by its label point, are those
// shapely's polygonize finds around the same points.
TEST_F(ForestBuild, AreasFromLinesAsShapelyFindsThem)
{
    // Shifts the network and its labels to large negative coordinates, so lines have to meet and
    // be cut correctly there and not just near zero.
    const double x0 = -734000, y0 = -1123000;
    // The last line ends at (30, 12), in the middle of the right side, which must be cut there.
    // Three areas result: the left rectangle of 10 x 20 = 200, the triangle of 20 x 12 / 2 = 120,
    // and the rest of the right part, 410 - 120 = 290. There is one label in each.
    const std::vector<std::vector<TDoubleCoord>> network {
        {{0, 0}, {10, 0}},
        {{10, 0}, {30, 0}},
        {{30, 0}, {30, 20}},
        {{30, 20}, {20, 21}, {10, 20}},
        {{10, 20}, {0, 20}},
        {{0, 20}, {0, 0}},
        {{10, 0}, {10, 20}},
        {{10, 0}, {30, 12}},
    };
    const std::vector<TDoubleCoord> labels {{5, 10}, {27, 3}, {15, 15}};
    // A line layer that takes the pieces of the lines cut where others end.
    TPolyLineCollection drawn;
    // A separate copy of the coordinates for shapely, because the builder may replace the lines in
    // the layer by cut pieces.
    std::vector<std::vector<TDoubleCoord>> placed;
    for (const auto& l : network) {
        std::vector<TDoubleCoord> c;
        for (const TDoubleCoord& p : l) c.push_back({x0 + p.X, y0 + p.Y});
        placed.push_back(c);
        auto* line = new TPolyLineElement();
        line->SetCoords(c);
        line->RecalculateRect();
        drawn.AddAndUpdateRect(line);
    }
    std::vector<TDoubleCoord> points;
    for (const TDoubleCoord& p : labels) points.push_back({x0 + p.X, y0 + p.Y});
    // The points are copied into the function, which stays in g_layers until TearDown, when this
    // case's local variables are gone.
    g_layers = [points](TEntity* data) {
        auto* pnt = AddLayer<TPointCollection>(data);
        for (size_t i = 0; i < points.size(); ++i) {
            auto* p = new TOrvikPointElement();
            p->Druh = 1;
            auto* shape = new TPointElement();
            shape->SetX(points[i].X);
            shape->SetY(points[i].Y);
            p->SetGeometry(shape);
            auto* props = new TDynamicProperties();
            p->SetProperties(props);
            props->SetPropertyStringByName(QStringLiteral("LHC"), QStringLiteral("9"));
            props->SetPropertyStringByName(QStringLiteral("ODD"), QStringLiteral("4"));
            props->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("A"));
            props->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("a"));
            // The stand groups are named 1, 2 and 3 in the order of the points, which ties group i
            // + 1 to expected[i] in the comparison.
            props->SetPropertyStringByName(QStringLiteral("SK"), QString::number(i + 1));
            pnt->AddAndUpdateRect(p);
        }
    };
    auto* t = ForestTool<TCreateForestModel>();
    // Replaces the fixture's line layer that ForestTool set.
    t->SetLinesLayer(&drawn);
    t->CreateByLinesAndPoints = true;
    t->DoIt();
    ASSERT_EQ(t->Error, 0);
    const std::vector<double> expected = ShapelyAreas(placed, points);
    ASSERT_EQ(expected.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The lookups of the previous round left the forest at a deeper unit, so each round starts
        // again from the top.
        forest.SetActualLHC(nullptr);
        ASSERT_TRUE(forest.GetLHCCislo(9) && forest.GetLSCislo(1) && forest.GetOddeleniCislo(4)
            && forest.GetDilecName(QStringLiteral("A")) && forest.GetPorostName(QStringLiteral("a")));
        Tgis_PorostniSkupina* g = forest.GetSkupinaName(QString::number(i + 1));
        ASSERT_TRUE(g) << i;
        auto* shape = dynamic_cast<TPolyElement*>(g->GetGeometry());
        ASSERT_TRUE(shape) << i;
        EXPECT_GT(expected[i], 100) << i;
        // The absolute value makes the check independent of the sign of the shape's area. The
        // check before it, over 100, rules out the 0 that stands for a label in no area.
        EXPECT_NEAR(std::abs(shape->Area()), expected[i], 1e-6) << i;
    }
}

}  // namespace
