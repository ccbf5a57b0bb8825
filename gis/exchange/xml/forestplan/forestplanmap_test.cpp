// The map side of the forest-plan XML import: map units, block objects and
// parcel parts with their shapes from small documents, the colours of the
// stand groups, the boundary lines, the steps skipped without their
// targets; and the sample unit's XML, whose stand groups drawn by the area
// renderer lie where the map the build draws puts them (python3-shapely
// gives a point well inside each polygon of that map).
#include "gis/exchange/xml/forestplan/forestplanxml.h"

#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/layers/registration.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace forestplanmap_test {

// Literals here are UTF-8, so the accented names compare equal to what the loader reads from the
// file.
QString U(const char* text) { return QString::fromUtf8(text); }

// Each test gets its own models and layers. Tests that run several imports call TearDown and SetUp
// themselves in between, so both have to work more than once on one object. The temporary
// directory, the file counter and m_ui are plain members and last through such a restart.
class ForestPlanMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Does its work on the first call only, so a SetUp repeated within a test adds nothing.
        RegisterExchangeForestPlanClasses();
        // From here on the messages the loader raises go to m_ui, where a test can ask for them.
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        m_layers = std::make_unique<TOwnerEntity>();
        m_model = std::make_unique<Tgis_ForestModel>();
        m_parcels = std::make_unique<Tgis_ParcelModel>();
    }
    void TearDown() override
    {
        // The layers share the model's units: they go first.
        m_layers.reset();
        m_parcels.reset();
        m_model.reset();
        m_scope.reset();
    }

    // Imports the document's body (inside LHC) with every map target set.
    void Import(TLHC_XMLLoader& l, const QString& body, bool models = true)
    {
        // The number goes up with each call, so map1.xml and map2.xml stand side by side and a
        // second import in one test has a file of its own.
        const QString path = m_tmp.filePath(QStringLiteral("map%1.xml").arg(++m_files));
        QFile f(path);
        // An ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((U("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAISLH>\n") + body + U("\n</DATAISLH>\n"))
                    .toUtf8());
        // Closed before the loader opens the file by its name, so that nothing is left in the
        // write buffer.
        f.close();
        if (models) {
            // With models false the loader has no forest or parcel model although the fixture's
            // own exist, so a test can check that m_model stayed empty.
            l.SetLHCModel(m_model.get());
            l.SetParcelModel(m_parcels.get());
        }
        l.SetLayers(m_layers.get());
        l.FileName = path;
        l.DoIt();
        // DoIt catches the exceptions of an import, shows them as messages and sets Error to 1, so
        // a failed import does not reach the test as a C++ exception.
        EXPECT_EQ(l.Error, 0);
    }
    // Null when there is no layer of that name, which the tests use to check that a layer was not
    // made or is gone again.
    TEntity* Layer(const char* name) const
    {
        return dynamic_cast<TEntity*>(m_layers->FindElementName(QLatin1String(name)));
    }
    // The stand group of the forest model by its path of names.
    Tgis_PorostniSkupina* Group(qint32 odd, const QString& dil, const QString& por, const QString& psk)
    {
        // GetSkupinaName is given only the group's name, so the stand has to be reached first. The
        // code 601000 and the 1 after it match what Load_LHC sets up for the small documents.
        Tgis_Porost* stand = m_model->CreatePorost(601000, 1, odd, dil, por);
        EXPECT_TRUE(stand) << odd << dil.toStdString() << por.toStdString();
        return stand ? m_model->GetSkupinaName(psk) : nullptr;
    }

    // Declared first and so destroyed last: the documents are removed after everything else in the
    // fixture is gone.
    QTemporaryDir m_tmp;
    // Has to stand before m_scope, which is built on it and must be destroyed earlier.
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    std::unique_ptr<TOwnerEntity> m_layers;
    std::unique_ptr<Tgis_ForestModel> m_model;
    std::unique_ptr<Tgis_ParcelModel> m_parcels;
    int m_files = 0;
};

// Model coordinates near the middle of the national grid, where both are
// negative, as every coordinate of the format is.
constexpr double kX0 = -750000.0, kY0 = -1050000.0;
// MX(50) is -749950 and MY(50) is -1049950, so the tests can speak in small offsets while the
// loader sees full-size negative coordinates.
double MX(double dx) { return kX0 + dx; }
double MY(double dy) { return kY0 + dy; }

// A square ring of four vertices from (x0, y0) off the origin above, written
// as the format writes S-JTSK: positive, Y first.
QString Ring(double x0, double y0, double size)
{
    QString out = U("<L>");
    // The first corner is repeated at the end, so five B elements close a ring of four vertices.
    // With x to the right and y up the corners run counterclockwise.
    const double xs[] = {x0, x0 + size, x0 + size, x0, x0};
    const double ys[] = {y0, y0, y0 + size, y0 + size, y0};
    // The sign is turned and y is written before x: Ring(0, 0, 100) starts with
    // 1050000.00$750000.00 and goes on with 1050000.00$749900.00. Two decimals lose nothing, as
    // the offsets used are whole metres.
    for (int i = 0; i < 5; ++i)
        out += QStringLiteral("<B S=\"%1$%2\"/>").arg(-MY(ys[i]), 0, 'f', 2).arg(-MX(xs[i]), 0, 'f', 2);
    return out + U("</L>");
}

// Leaves ODD, DIL and POR open, so whatever stands between kUnit and kEnd belongs to compartment
// 12, sub-compartment a, stand 1. Without kEnd the XML is not well formed.
const QString kUnit
    = U("<LHC LHC_KOD=\"601000\" LHC_NAZ=\"Ločenice\" LHP_OD=\"1. 1. 2021\" LHP_TAX=\"Novák\">"
        "<ODD ODD=\"12\"><DIL DIL=\"a\"><POR POR=\"1\" HOS=\"45\">");
const QString kEnd = U("</POR></DIL></ODD></LHC>");

TEST_F(ForestPlanMap, UnitsAndAStandGroupWithItsShapeAndStoreys)
{
    TLHC_XMLLoader l;
    Import(l,
        kUnit + U("<PSK PSK=\"1\"><P>") + Ring(0, 0, 100) + U("</P>")
            + U("<ETZ ETAZ=\"1\" VEK=\"45\" ZAKM=\"8\"/></PSK>") + kEnd);
    EXPECT_EQ(l.LHC_KOD, U("601000"));
    Tgis_LHC* unit = m_model->GetLHCCislo(601000);
    ASSERT_TRUE(unit);
    // LHP_OD is split at its dots; the last part, " 2021", is trimmed and read as a number.
    EXPECT_EQ(unit->ROK, 2021);
    EXPECT_EQ(unit->LHC_TAX, U("Novák"));
    EXPECT_EQ(unit->Nazev, U("Ločenice"));
    Tgis_PorostniSkupina* group = Group(12, U("a"), U("1"), U("1"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetPorost()->HOS, U("45"));
    ASSERT_TRUE(Layer("ARE_DET"));
    // IndexOf is asked for the model's own object: the layer has to hold that very group, in first
    // place.
    EXPECT_EQ(Layer("ARE_DET")->IndexOf(group), 0);
    auto* area = dynamic_cast<TAreaElement*>(group->GetGeometry());
    ASSERT_TRUE(area);
    EXPECT_NEAR(area->Area(), 10000.0, 1e-6);
    EXPECT_TRUE(area->XYIsInside(MX(50), MY(50)));
    // Fifty metres beyond the upper edge of the square, which ends at offset 100.
    EXPECT_FALSE(area->XYIsInside(MX(50), MY(150)));
    // One storey: age 45, stocking 8.
    EXPECT_EQ(group->Znacka, 1);
    EXPECT_EQ(group->Barva, 9);
    EXPECT_EQ(group->VEK_ST, 5);
    // The old format derives the boundary lines: the one ring, shared.
    TEntity* lines = Layer("LIN_DET");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Count(), 1);
    auto* line = dynamic_cast<TOrvikLineElement*>(lines->Get(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Druh, 1);
    // Compares pointers: the line must use the area's own first ring as its geometry, not another
    // polyline with the same vertices.
    EXPECT_EQ(line->GetGeometry(), TPolyLineChain::Part(area, 0));
}

TEST_F(ForestPlanMap, CoordinatesAreReadInEitherForm)
{
    TLHC_XMLLoader l;
    // The first point is written positive, so both numbers are negated and swapped:
    // 600000.50$1100000.25 becomes X -1100000.25 and Y -600000.50. The second is already negative
    // and is taken as it stands, X first, with the blanks ignored. The same digits therefore end
    // on different axes.
    Import(l,
        U("<KBO BOD_DRUH=\"5\" BOD_BARVA=\"3\" BOD_ZNACKA=\"7\"><B S=\"600000.50$1100000.25\"/></KBO>"
          "<KBO BOD_DRUH=\"5\"><B S=\" -600000.50 $ -1100000.25 \"/></KBO>"));
    TEntity* points = Layer("PNT_SLU");
    ASSERT_TRUE(points);
    ASSERT_EQ(points->Count(), 2);
    auto* first = dynamic_cast<TOrvikPointElement*>(points->Get(0));
    auto* second = dynamic_cast<TOrvikPointElement*>(points->Get(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Druh, 5);
    EXPECT_EQ(first->Barva, 3);
    EXPECT_EQ(first->Znacka, 7);
    EXPECT_DOUBLE_EQ(first->GetGeometry()->X(), -1100000.25);
    EXPECT_DOUBLE_EQ(first->GetGeometry()->Y(), -600000.50);
    EXPECT_DOUBLE_EQ(second->GetGeometry()->X(), -600000.50);
    EXPECT_DOUBLE_EQ(second->GetGeometry()->Y(), -1100000.25);
}

TEST_F(ForestPlanMap, RingsAfterTheFirstAreHolesAndASecondPolygonMakesAMultiArea)
{
    TLHC_XMLLoader l;
    // The first P holds the 100 m square and two 10 m squares within it; the second holds a 50 m
    // square from offset 200, so a gap of 100 m lies between the two polygons.
    Import(l,
        kUnit + U("<PSK PSK=\"1\"><P>") + Ring(0, 0, 100) + Ring(10, 10, 10) + Ring(50, 50, 10) + U("</P><P>")
            + Ring(200, 0, 50) + U("</P></PSK>") + kEnd);
    Tgis_PorostniSkupina* group = Group(12, U("a"), U("1"), U("1"));
    ASSERT_TRUE(group);
    auto* multi = dynamic_cast<TMultiAreaElement*>(group->GetGeometry());
    ASSERT_TRUE(multi);
    TAreaElement* first = multi->GetAreaElement(0);
    TAreaElement* second = multi->GetAreaElement(1);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->Holes());
    EXPECT_EQ(first->Holes()->Count(), 2);
    // A polygon without holes may have no hole list or an empty one; both pass.
    EXPECT_FALSE(second->Holes() && second->Holes()->Count() > 0);
    // 12300 square metres: the holes are taken off the first square and the second polygon is
    // added whole.
    EXPECT_NEAR(multi->Area(), 10000 - 100 - 100 + 2500, 1e-6);
    EXPECT_TRUE(multi->XYIsInside(MX(5), MY(5)));
    // Offsets 15 and 55 are the middles of the two holes, 225 is in the second polygon and 150 in
    // the gap.
    EXPECT_FALSE(multi->XYIsInside(MX(15), MY(15)));
    EXPECT_FALSE(multi->XYIsInside(MX(55), MY(55)));
    EXPECT_TRUE(multi->XYIsInside(MX(225), MY(25)));
    EXPECT_FALSE(multi->XYIsInside(MX(150), MY(25)));
    // Every ring's polyline once among the boundary lines.
    ASSERT_TRUE(Layer("LIN_DET"));
    // Three rings of the first polygon, the holes included, and one of the second.
    EXPECT_EQ(Layer("LIN_DET")->Count(), 4);
}

TEST_F(ForestPlanMap, ANumberedSubCompartmentKeyTakesSubCompartmentsFromStands)
{
    TLHC_XMLLoader l;
    // DIL "1" does not begin with a letter, so Load_DIL sets DilecBYPorost and each stand names
    // its sub-compartment: stand b goes to B, and the stand with an empty name becomes a in A. DIL
    // "c" begins with a letter but does not clear the flag, so stand d is still put into D.
    Import(l,
        U("<LHC LHC_KOD=\"601000\"><ODD ODD=\"3\"><DIL DIL=\"1\"><POR POR=\"b\"><PSK PSK=\"2\"/></POR>"
          "<POR POR=\"\"><PSK PSK=\"1\"/></POR></DIL><DIL DIL=\"c\"><POR POR=\"d\"/></DIL></ODD></LHC>"));
    EXPECT_TRUE(l.DilecBYPorost);
    EXPECT_TRUE(Group(3, U("B"), U("b"), U("2")));
    EXPECT_TRUE(Group(3, U("A"), U("a"), U("1")));
    // Still so after a sub-compartment with a letter.
    m_model->CreateOddeleniCislo(3);
    EXPECT_TRUE(m_model->GetDilecName(U("D")));
}

TEST_F(ForestPlanMap, StandGroupColoursByStoreys)
{
    struct Case {
        const char* storeys;
        qint32 znacka, barva, vekSt;
    };
    // In these cases VEK_ST is the older storey's age in tens, rounded up: 45 gives 5 and 120
    // gives 12. For a single storey of age 45 the stocking changes only Znacka: 8, 5 and 2 give 1,
    // 10003 and 20003, while Barva stays 9.
    const Case cases[] = {
        {"", 1, 15, 0},
        {"<ETZ VEK=\"45\" ZAKM=\"8\"/>", 1, 9, 5},
        {"<ETZ VEK=\"45\" ZAKM=\"5\"/>", 10003, 9, 5},
        {"<ETZ VEK=\"45\" ZAKM=\"2\"/>", 20003, 9, 5},
        {"<ETZ VEK=\"120\" ZAKM=\"9\"/><ETZ VEK=\"30\" ZAKM=\"5\"/>", 10062, 7, 12},
        // The younger storey better stocked comes first.
        {"<ETZ VEK=\"30\" ZAKM=\"9\"/><ETZ VEK=\"120\" ZAKM=\"2\"/>", 20026, 7, 12},
        {"<ETZ VEK=\"80\" ZAKM=\"5\"/><ETZ VEK=\"20\" ZAKM=\"2\"/>", 25041, 10, 8},
        // Equal classes: the younger first (after both ages are raised).
        {"<ETZ VEK=\"100\" ZAKM=\"5\"/><ETZ VEK=\"40\" ZAKM=\"6\"/>", 10025, 6, 10},
        {"<ETZ VEK=\"100\" ZAKM=\"9\"/><ETZ VEK=\"40\" ZAKM=\"8\"/>", 26025, 6, 10},
        // No age: the hatch stays as it was.
        {"<ETZ VEK=\"x\" ZAKM=\"y\"/>", 0, 15, 0},
        {"<ETZ VEK=\"200\" ZAKM=\"8\"/>", 1, 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeys);
        // Every case uses the same path 12, a, 1, 1, so models and layers are made anew; otherwise
        // the group of the case before would still be there. The framework's own TearDown pairs
        // with the last SetUp.
        TearDown();
        SetUp();
        TLHC_XMLLoader l;
        Import(l,
            kUnit + U("<PSK PSK=\"1\"><P>") + Ring(0, 0, 100) + U("</P>") + U(c.storeys) + U("</PSK>")
                + kEnd);
        Tgis_PorostniSkupina* group = Group(12, U("a"), U("1"), U("1"));
        // Ends the whole test, not just this case; the trace names the storeys it stopped at.
        ASSERT_TRUE(group);
        EXPECT_EQ(group->Znacka, c.znacka);
        EXPECT_EQ(group->Barva, c.barva);
        EXPECT_EQ(group->VEK_ST, c.vekSt);
    }
}

TEST_F(ForestPlanMap, ManagementSetColouringOf2013)
{
    TLHC_XMLLoader l;
    // Set before Import, since the whole import runs inside it; DoIt does not reset the flag. The
    // same storey in group 1 without the flag gives Barva 9 and Znacka 1.
    l.Format2013 = true;
    Import(l,
        kUnit + U("<PSK PSK=\"2\"><P>") + Ring(0, 0, 100) + U("</P><ETZ VEK=\"45\" ZAKM=\"8\"/></PSK>")
            + kEnd);
    Tgis_PorostniSkupina* group = Group(12, U("a"), U("1"), U("2"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Barva, 11);
    EXPECT_EQ(group->Znacka, 10000);
}

TEST_F(ForestPlanMap, ThematicAreasColourTheStandGroupsUnderThemWhenTheirColoursDiffer)
{
    // Two squares side by side, group 1 from 0 to 100 and group 2 from 100 to 200, with the same
    // storey. By their storeys both would get colour 9, so another colour shows that a thematic
    // area was used.
    const QString groups = kUnit + U("<PSK PSK=\"1\"><P>") + Ring(0, 0, 100)
        + U("</P><ETZ VEK=\"45\" ZAKM=\"8\"/></PSK>") + U("<PSK PSK=\"2\"><P>") + Ring(100, 0, 100)
        + U("</P><ETZ VEK=\"45\" ZAKM=\"8\"/></PSK>") + kEnd;
    {
        TLHC_XMLLoader l;
        // Each area of kind 110 lies well inside one group: 10 to 70 in group 1, 120 to 170 in
        // group 2. Their colours 4 and 6 differ, so they win over the storeys. The area of kind 7
        // is an ordinary one and goes to ARE_SRF.
        Import(l,
            groups + U("<KPO PLO_DRUH=\"110\" PLO_BARVA=\"4\" PLO_ZNACKA=\"1500\"><P>") + Ring(10, 10, 60)
                + U("</P></KPO><KPO PLO_DRUH=\"110\" PLO_BARVA=\"6\" PLO_ZNACKA=\"1\"><P>")
                + Ring(120, 20, 50) + U("</P></KPO><KPO PLO_DRUH=\"7\"><P>") + Ring(0, 0, 10)
                + U("</P></KPO>"));
        EXPECT_FALSE(Layer("ARE_DETW"));
        ASSERT_TRUE(Layer("ARE_SRF"));
        EXPECT_EQ(Layer("ARE_SRF")->Count(), 1);
        EXPECT_EQ(Group(12, U("a"), U("1"), U("1"))->Barva, 4);
        EXPECT_EQ(Group(12, U("a"), U("1"), U("1"))->Znacka, 1500);
        EXPECT_EQ(Group(12, U("a"), U("1"), U("2"))->Barva, 6);
    }
    // The same groups are imported again, so the first result has to be cleared away.
    TearDown();
    SetUp();
    {
        // All of one colour: the storeys decide.
        TLHC_XMLLoader l;
        Import(l,
            groups + U("<KPO PLO_DRUH=\"110\" PLO_BARVA=\"4\" PLO_ZNACKA=\"1500\"><P>") + Ring(10, 10, 60)
                + U("</P></KPO><KPO PLO_DRUH=\"110\" PLO_BARVA=\"4\"><P>") + Ring(120, 20, 50)
                + U("</P></KPO>"));
        EXPECT_FALSE(Layer("ARE_DETW"));
        EXPECT_EQ(Group(12, U("a"), U("1"), U("1"))->Barva, 9);
        EXPECT_EQ(Group(12, U("a"), U("1"), U("2"))->Barva, 9);
    }
}

TEST_F(ForestPlanMap, BlockObjectsGoToTheLayersTheirKindsName)
{
    TLHC_XMLLoader l;
    // An entry of a kind table is named by the kind and holds the layer's name as its string.
    // Lines of kind 21 go to LIN_CESTY, while kind 22 has no entry and falls back to LIN_SLU.
    auto* kind = new TStringElement();
    kind->SetName(U("21"));
    kind->SetAsString(U("LIN_CESTY"));
    l.KindTable(QLatin1Char('L'))->AddElement(kind);
    Import(l,
        U("<KLO LIN_DRUH=\"21\" LIN_BARVA=\"2\"><L><B S=\"1$2\"/><B S=\"3$4\"/></L></KLO>"
          "<KLO LIN_DRUH=\"22\"><L><B S=\"1$2\"/><B S=\"5$6\"/></L></KLO>"
          "<KTO TXT_STYL=\"3\" TXT_UHEL=\"90\" TEXT=\"Hájovna\"><B S=\"10$20\"/></KTO>"
          "<KPO PLO_DRUH=\"110\" L_=\"ARE_DET\"><P>")
            + Ring(0, 0, 10)
            + U("</P></KPO><CES CIS=\"7\" NAZEV=\"Cesta\"><L><B S=\"1$1\"/><B S=\"2$2\"/></L></CES>"
                "<L_KN_KAT><L><B S=\"1$1\"/><B S=\"3$3\"/></L></L_KN_KAT>"),
        false);
    ASSERT_TRUE(Layer("LIN_CESTY"));
    ASSERT_EQ(Layer("LIN_CESTY")->Count(), 1);
    auto* road = dynamic_cast<TOrvikLineElement*>(Layer("LIN_CESTY")->Get(0));
    ASSERT_TRUE(road);
    EXPECT_EQ(road->Barva, 2);
    auto* poly = dynamic_cast<TPolyLineElement*>(road->GetGeometry());
    ASSERT_TRUE(poly);
    ASSERT_EQ(poly->CoordsCount(), 2);
    // The second vertex was written 3$4; negated and swapped it is X -4, Y -3.
    EXPECT_DOUBLE_EQ(poly->Coord(1).X, -4);
    EXPECT_DOUBLE_EQ(poly->Coord(1).Y, -3);
    ASSERT_TRUE(Layer("LIN_SLU"));
    EXPECT_EQ(Layer("LIN_SLU")->Count(), 1);
    auto* text = dynamic_cast<TOrvikTextElement*>(Layer("TXT_TXT")->Get(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), U("Hájovna"));
    // The KTO element gives no colour, so 13 is what such a text gets from the loader.
    EXPECT_EQ(text->Barva, 13);
    EXPECT_DOUBLE_EQ(text->Direction, 90);
    EXPECT_EQ(text->CodePage, cpWindows);
    EXPECT_DOUBLE_EQ(text->StartPoint()->GetX(), -20);
    EXPECT_DOUBLE_EQ(text->StartPoint()->GetY(), -10);
    // A layer named by "L_" sets the new format; "ARE_DET" areas are
    // thematic and go once the stand groups have their colours (none here).
    EXPECT_TRUE(l.NewFormat);
    EXPECT_TRUE(Layer("ARE_DETW"));
    EXPECT_FALSE(Layer("LIN_DET"));
    // CES and L_KN_KAT carry no kind, symbol or layer; the loader supplies these by the element's
    // name.
    auto* ces = dynamic_cast<TOrvikLineElement*>(Layer("LIN_CELDS")->Get(0));
    ASSERT_TRUE(ces);
    EXPECT_EQ(ces->Druh, 2100);
    EXPECT_EQ(ces->GetPropertyStringByName(U("NAZEV")), U("Cesta"));
    auto* boundary = dynamic_cast<TOrvikLineElement*>(Layer("LIN_KU")->Get(0));
    ASSERT_TRUE(boundary);
    EXPECT_EQ(boundary->Znacka, 15640);
    ASSERT_TRUE(boundary->GetGeometry());
    EXPECT_EQ(dynamic_cast<TPolyElement*>(boundary->GetGeometry())->CoordsCount(), 2);
}

TEST_F(ForestPlanMap, ParcelPartsTheirPointsAndBoundaryLines)
{
    TLHC_XMLLoader l;
    // Two parts of one KATUZE_KOD lie side by side. ProcessElement hands both to Load_PAR, with 1
    // for P_KN_LHP and -1 for P_KN_MIMOLHP; the colours expected are 9 and 11.
    Import(l,
        U("<P_KN_LHP KATUZE_KOD=\"712345\" NAZEV=\"Ločenice\" PARCIS=\"15\" DRUH=\"1\" PARPOD=\"2\" "
          "VYMERA=\"1.5\" "
          "ATR_PUV=\"3\" LV=\"8\" ZMENA=\"Z\"><P>")
            + Ring(0, 0, 100)
            + U("</P></P_KN_LHP><B_KN_BOD/><P_KN_MIMOLHP KATUZE_KOD=\"712345\" PARCIS=\"16\" "
                "ATR_PUV=\"x\"><P>")
            + Ring(100, 0, 100) + U("</P></P_KN_MIMOLHP>"));
    EXPECT_TRUE(l.PAR);
    EXPECT_TRUE(l.NewFormat);
    TEntity* parts = Layer("ARE_PAR");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->Count(), 2);
    auto* first = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(0));
    auto* second = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(1));
    ASSERT_TRUE(first && second);
    // PARCIS 15 with DRUH 1 is expected as the number -15.
    EXPECT_EQ(first->GetParcela()->Cislo, -15);
    EXPECT_EQ(first->Barva, 9);
    EXPECT_EQ(first->ATR_PUV, 3);
    EXPECT_EQ(first->LV, 8);
    EXPECT_EQ(first->Zmena, U("Z"));
    EXPECT_DOUBLE_EQ(first->GetParcela()->Vymera, 1.5);
    EXPECT_EQ(second->Barva, 11);
    // "x" is not a number and reads as 0.
    EXPECT_EQ(second->ATR_PUV, 0);
    EXPECT_EQ(m_parcels->GetKatastrCislo(712345)->Nazev, U("Ločenice"));
    // The point names the part it was read after and reads its values.
    auto* point = dynamic_cast<TOrvikElement*>(Layer("PNT_PAR")->Get(0));
    // B_KN_BOD has no attributes here: the 3 in its name is the ATR_PUV of the first part, and the
    // LV it answers with is that part's 8.
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->GetName().startsWith(U("P ")));
    EXPECT_TRUE(point->GetName().endsWith(U(" (3)")));
    EXPECT_EQ(point->GetPropertyStringByName(U("LV")), U("8"));
    // Two squares side by side: eight... no: each ring is one polyline.
    TEntity* lines = Layer("LIN_PAR");
    ASSERT_TRUE(lines);
    // The edge the two squares have in common is not merged or split.
    ASSERT_EQ(lines->Count(), 2);
    auto* line = dynamic_cast<TOrvikLineElement*>(lines->Get(0));
    EXPECT_EQ(line->Presnost, 3);
    EXPECT_EQ(line->Znacka, 17350);
}

TEST_F(ForestPlanMap, StepsWithoutTheirTargetsAreSkipped)
{
    {
        // No layers: the model is built, nothing else.
        TLHC_XMLLoader l;
        // Import is not used because it always sets the layers; the file is written by hand and
        // only the forest model is given.
        l.SetLHCModel(m_model.get());
        const QString path = m_tmp.filePath(QStringLiteral("nolayers.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((U("<DATAISLH>") + kUnit + U("<PSK PSK=\"1\"><P>") + Ring(0, 0, 10) + U("</P></PSK>") + kEnd
            + U("<KBO><B S=\"1$1\"/></KBO><P_KN_0 PARCIS=\"1\"><P>") + Ring(0, 0, 10)
            + U("</P></P_KN_0></DATAISLH>"))
                    .toUtf8());
        f.close();
        l.FileName = path;
        l.DoIt();
        EXPECT_EQ(l.Error, 0);
        Tgis_PorostniSkupina* group = Group(12, U("a"), U("1"), U("1"));
        ASSERT_TRUE(group);
        EXPECT_FALSE(group->GetGeometry());
        EXPECT_EQ(m_layers->Count(), 0);
    }
    TearDown();
    SetUp();
    {
        // Layers without models: block objects only; a stand group's shape,
        // a parcel part and the geometry after them go nowhere.
        TLHC_XMLLoader l;
        // The KBO at the end shows that skipped objects do not stop the ones behind them.
        Import(l,
            kUnit + U("<PSK PSK=\"1\"><P>") + Ring(0, 0, 10) + U("</P></PSK>") + kEnd
                + U("<P_KN_0 PARCIS=\"1\"><P>") + Ring(0, 0, 10)
                + U("</P></P_KN_0><KBO><B S=\"1$1\"/></KBO>"),
            false);
        EXPECT_FALSE(Layer("ARE_PAR"));
        ASSERT_TRUE(Layer("PNT_SLU"));
        EXPECT_EQ(Layer("PNT_SLU")->Count(), 1);
        EXPECT_EQ(m_model->Count(), 0);
    }
    TearDown();
    SetUp();
    {
        // Geometry before any object, after an element that ends the
        // status, and a B without its S.
        TLHC_XMLLoader l;
        // The first L has no object to belong to. In the KLO line the B without S still counts as
        // a vertex, which makes two with the valid one. QVT ends the line, so the last L adds
        // neither a vertex to it nor a second line to the layer.
        Import(l,
            U("<P><L><B S=\"1$1\"/></L></P><KLO><L><B/><B S=\"2$2\"/></L></KLO><QVT/><L><B S=\"3$3\"/></L>"));
        auto* line = dynamic_cast<TOrvikLineElement*>(Layer("LIN_SLU")->Get(0));
        ASSERT_TRUE(line);
        auto* poly = dynamic_cast<TPolyLineElement*>(line->GetGeometry());
        ASSERT_TRUE(poly);
        EXPECT_EQ(poly->CoordsCount(), 2);
        EXPECT_EQ(Layer("LIN_SLU")->Count(), 1);
    }
    // m_ui is the same through the restarts above, so this covers all three parts: skipping raises
    // no message.
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST_F(ForestPlanMap, TestModeReadsOnlyItsElementAndTheShapes)
{
    TLHC_XMLLoader l;
    auto layer = std::make_unique<TAreaCollection>();
    // In test mode ProcessElement passes on only the XML declaration, TestElement, P, L and B, so
    // the LHC tree is read past and the models and layers stay empty although they are set.
    l.Test = true;
    l.TestElement = U("OBRYS");
    l.SetTestLayer(layer.get());
    Import(l, kUnit + U("<PSK PSK=\"1\"/>") + kEnd + U("<OBRYS><P>") + Ring(0, 0, 10) + U("</P></OBRYS>"));
    EXPECT_EQ(m_model->Count(), 0);
    EXPECT_EQ(m_layers->Count(), 0);
    ASSERT_EQ(layer->Count(), 1);
    auto* area = dynamic_cast<TOrvikAreaElement*>(layer->Get(0));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->Barva, 9);
    // 10 by 10 metres is 100 square metres, or 0.01 hectare.
    EXPECT_NEAR(area->Hektars(), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(layer->MaxX(), MX(10));
    EXPECT_DOUBLE_EQ(layer->MinY(), MY(0));
}

// ---- the sample unit's XML on the map

// Points well inside each stand group of the map the build draws, by
// python3-shapely: "odd;dil;por;psk;x;y" a line.
QStringList InsidePoints(const QString& polygons)
{
    // The first line of the file is a heading; the last field of the others is a polygon as WKT.
    // Shrinking by 6 m keeps the point further from the edge than the diagonal of a 4 m pixel
    // (about 5.7 m), so the whole pixel lies in the polygon. Polygons that vanish give no line.
    // The bounds of the unshrunk polygons come last.
    const char* script = R"(
import sys
from shapely import wkt
for line in open(sys.argv[1], encoding="utf-8").read().splitlines()[1:]:
    f = line.split(";")
    p = wkt.loads(f[-1]).buffer(-6)
    if p.is_empty:
        continue
    q = p.representative_point()
    print("%s;%s;%s;%s;%.3f;%.3f" % (f[1], f[2], f[3], f[4], q.x, q.y))
b = [wkt.loads(l.split(";")[-1]).bounds for l in open(sys.argv[1], encoding="utf-8").read().splitlines()[1:]]
print("bounds;%.3f;%.3f;%.3f;%.3f" % (min(x[0] for x in b), min(x[1] for x in b), max(x[2] for x in b), max(x[3] for x in b)))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(script), polygons});
    // An interpreter that cannot be started, a run over 60 seconds and an error in the script all
    // end here; the empty list then stops the caller at its size check.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    // Dropping empty parts removes the piece after the last newline, so the last entry is the
    // bounds line.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(ForestPlanMap, TheSampleStandGroupsAreDrawnWhereTheMapHasThem)
{
    RegisterEngineClasses();
    RegisterLayerRendererClasses();
    InitDefaultPalette();
    // The engine's symbol directory with an area symbol file of its own.
    {
        QFile srafy(m_tmp.filePath(QStringLiteral("Srafy.txt")));
        ASSERT_TRUE(srafy.open(QIODevice::WriteOnly));
    }
    SetEngineServiceDirectory(m_tmp.path());
    // Resets the directory from a destructor, so also when an ASSERT returns early; otherwise the
    // engine would keep pointing at a temporary directory that is deleted after the test.
    struct TResetDirs {
        ~TResetDirs() { ResetEngineServiceDirectory(); }
    } resetDirs;
    TLHC_XMLLoader l;
    l.SetLHCModel(m_model.get());
    l.SetLayers(m_layers.get());
    l.FileName = QStringLiteral(DX_SAMPLE_ROOT "/LHCXML/" DX_SAMPLE_UNIT "/" DX_SAMPLE_UNIT ".xml");
    l.DoIt();
    ASSERT_EQ(l.Error, 0);
    TEntity* det = Layer("ARE_DET");
    ASSERT_TRUE(det);
    const QStringList points = InsidePoints(QStringLiteral(DX_SAMPLE_MAP));
    ASSERT_GT(points.size(), 100);
    const QStringList bounds = points.last().split(QLatin1Char(';'));
    ASSERT_EQ(bounds.size(), 5);
    // Every stand group of the map has its shape.
    int shaped = 0;
    for (int i = 0; i < det->Count(); ++i)
        if (auto* g = dynamic_cast<Tgis_PorostniSkupina*>(det->Get(i)); g && g->GetGeometry()) ++shaped;
    // One less than the lines, for the bounds line. More groups may have shapes than points, since
    // narrow polygons give no point.
    EXPECT_GE(shaped, points.size() - 1);

    // The whole map at 4 m a pixel.
    const double minX = bounds[1].toDouble() - 40, minY = bounds[2].toDouble() - 40;
    const double maxX = bounds[3].toDouble() + 40, maxY = bounds[4].toDouble() + 40;
    const double metres = 4;
    QImage image(int((maxX - minX) / metres), int((maxY - minY) / metres), QImage::Format_RGB32);
    // Filled by render and read by pixel, so pixel is of use only after a render.
    double addX = 0, addY = 0, multX = 1, multY = 1;
    const auto render = [&](TElement* what) {
        image.fill(Qt::white);
        auto* device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        // The scale is the wanted metres per pixel times the page's resolution, so that a pixel
        // covers 4 m whatever that resolution is.
        device->Projection()->ChangeProjection(
            {(minX + maxX) / 2, (minY + maxY) / 2}, metres * device->Page()->HRes(), device->Page());
        // Copied out because the projection is reached through the device, which is deleted below.
        addX = device->Projection()->AddX();
        addY = device->Projection()->AddY();
        multX = device->Projection()->MultX();
        multY = device->Projection()->MultY();
        {
            // Each unit filled in its own colour.
            Tgis_PorostniSkupinaInterpret renderer;
            // The renderer has a block of its own so that it is destroyed before the device it
            // draws on.
            renderer.SetUseSymbol(true);
            renderer.SetSymbol(1);
            renderer.Reset(device);
            renderer.SetInput(what);
            renderer.DoIt();
            renderer.Close();
        }
        // The image belongs to the test, so it is taken back before the device is deleted and can
        // be read afterwards.
        device->SetBitmap(nullptr);
        delete device;
    };
    // The way back from map to image: columns grow with x, rows grow as y falls. At 4 m a pixel, a
    // point 10 m right of addX and 10 m below addY is in column 2, row 2. With floor a point just
    // left of the image gives -1; a plain cast would give column 0.
    const auto pixel = [&](double x, double y) {
        const int px = int(std::floor((x - addX) / multX));
        const int py = int(std::floor((addY - y) / multY));
        // Alpha is forced to opaque to match qRgb. The 0 for a point off the image equals no
        // opaque colour, so such a point counts as wrong.
        return image.valid(px, py) ? image.pixel(px, py) | 0xFF000000 : 0u;
    };
    struct TInside {
        Tgis_PorostniSkupina* group;
        double x, y;
    };
    std::vector<TInside> inside;
    for (const QString& line : points) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f[0] == QLatin1String("bounds")) continue;
        Tgis_PorostniSkupina* group = Group(f[0].toInt(), f[1], f[2], f[3]);
        EXPECT_TRUE(group) << line.toStdString();
        if (group) inside.push_back({group, f[4].toDouble(), f[5].toDouble()});
    }
    ASSERT_GT(inside.size(), 100u);
    const auto colourOf = [](Tgis_PorostniSkupina* group) {
        const TColor c = EnginePalette()->GetColor(group->Barva);
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    };

    // The layer: every group in its colour at its inside point; nothing
    // outside the map.
    render(det);
    image.save(m_tmp.filePath(QStringLiteral("map.png")));
    int wrong = 0;
    for (const TInside& p : inside)
        if (pixel(p.x, p.y) != colourOf(p.group)) {
            // Only the first four misses are printed; the count goes on and is checked below.
            if (++wrong < 5)
                ADD_FAILURE() << p.group->GetName().toStdString() << " at " << p.x << "," << p.y << " drawn "
                              << std::hex << pixel(p.x, p.y);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pixel(minX + 8, minY + 8), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(maxX - 8, maxY - 8), 0xFFFFFFFFu);

    // One stand group alone: its inside point in its colour, every other
    // group's inside point left white.
    const TInside known = inside[inside.size() / 2];
    render(known.group);
    EXPECT_EQ(pixel(known.x, known.y), colourOf(known.group));
    int outside = 0;
    for (const TInside& p : inside)
        if (p.group != known.group) {
            EXPECT_EQ(pixel(p.x, p.y), 0xFFFFFFFFu) << p.x << "," << p.y;
            ++outside;
        }
    // Makes sure that the loop really looked at more than a hundred points.
    EXPECT_GT(outside, 100);
}

}  // namespace forestplanmap_test
