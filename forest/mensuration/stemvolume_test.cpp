// Stem volume, growth-table stock, basal area and the two small tables.
// Reference numbers come from testdata/ref_volumes.py, an independent
// transcription of the same equations.
#include "forest/mensuration/stemvolume.h"

#include "forest/mensuration/species.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The representative code of each type; it reads back as the same growth
// and volume type.
QString CodeOfType(int type) { return GrowthKindToSpeciesCode(type); }

// Combines an absolute and a relative tolerance. The 1e-9 relative part absorbs the reference
// numbers being printed to about 12 digits: 1323.56 may differ by about 1.3e-6. The 1e-12 absolute
// part is what remains when 0 is expected, where a relative tolerance alone would demand bit
// equality. A NaN result fails, since its difference compares false with any bound.
void ExpectClose(double got, double expected)
{
    EXPECT_NEAR(got, expected, 1e-12 + std::fabs(expected) * 1e-9);
}

// Turns the output parameter into a return value, so that a volume can stand directly inside an
// expectation.
double StemVolume(const QString& code, double d, double h)
{
    // The header promises that no result is negative, so -1 marks a volume that was never written.
    // An early return that forgets to set the output then shows up as -1 instead of passing as a
    // correct 0.
    double v = -1;
    ComputeStemVolume(code, v, d, h);
    return v;
}

// One reference stem: volume type, diameter in cm, height in m and the expected volume in m³.
struct Point {
    int type;
    double d;
    double h;
    double expected;
};

// Runs 13 equations, types 0 to 12, at the same five stems. The types are turned into species
// codes first, so a failure may come from the mapping between code and type as well as from the
// equation itself.
TEST(StemVolume, EveryVolumeEquation)
{
    // The stem of 8 cm and 4.2 m is the small end, where types 7 and 9 give no volume. For those
    // two rows the tolerance shrinks to 1e-12, so a tiny positive remainder of the equation would
    // fail as well.
    const Point points[] = {
        {0, 12.0, 10.0, 0.0464383952848},   {0, 24.0, 22.0, 0.41829009311},
        {0, 36.0, 29.5, 1.21792630538},     {0, 52.0, 34.0, 2.78975410423},
        {0, 8.0, 4.2, 0.0064097051969},     {1, 12.0, 10.0, 0.0406682491989},
        {1, 24.0, 22.0, 0.394146700635},    {1, 36.0, 29.5, 1.1976067577},
        {1, 52.0, 34.0, 2.90529206441},     {1, 8.0, 4.2, 0.00502988125858},
        {2, 12.0, 10.0, 0.0373309676797},   {2, 24.0, 22.0, 0.357735118972},
        {2, 36.0, 29.5, 1.04798738912},     {2, 52.0, 34.0, 2.37113807539},
        {2, 8.0, 4.2, 0.00474427621961},    {3, 12.0, 10.0, 0.0502812843787},
        {3, 24.0, 22.0, 0.451575877508},    {3, 36.0, 29.5, 1.31312010777},
        {3, 52.0, 34.0, 3.01634648331},     {3, 8.0, 4.2, 0.00612508246497},
        {4, 12.0, 10.0, 0.0344786138172},   {4, 24.0, 22.0, 0.390525756893},
        {4, 36.0, 29.5, 1.20197164895},     {4, 52.0, 34.0, 2.93937013111},
        {4, 8.0, 4.2, 0.0102186849502},     {5, 12.0, 10.0, 0.049948395356},
        {5, 24.0, 22.0, 0.44578283372},     {5, 36.0, 29.5, 1.37700711296},
        {5, 52.0, 34.0, 3.46397934811},     {5, 8.0, 4.2, 0.00800242637801},
        {6, 12.0, 10.0, 0.0341079229378},   {6, 24.0, 22.0, 0.377284337724},
        {6, 36.0, 29.5, 1.19660859971},     {6, 52.0, 34.0, 2.90027100559},
        {6, 8.0, 4.2, 0.0035953554302},     {7, 12.0, 10.0, 0.0248214431556},
        {7, 24.0, 22.0, 0.327503020602},    {7, 36.0, 29.5, 0.985625588484},
        {7, 52.0, 34.0, 2.22399043996},     {7, 8.0, 4.2, 0},  // below 4.51 m
        {8, 12.0, 10.0, 0.0416147284879},   {8, 24.0, 22.0, 0.407842059062},
        {8, 36.0, 29.5, 1.22492245225},     {8, 52.0, 34.0, 2.92827574763},
        {8, 8.0, 4.2, 0.000845938935151},   {9, 12.0, 10.0, 0.0255360081356},
        {9, 24.0, 22.0, 0.339859921251},    {9, 36.0, 29.5, 1.09678321244},
        {9, 52.0, 34.0, 2.6567943926},      {9, 8.0, 4.2, 0},  // Q below 0.01
        {10, 12.0, 10.0, 0.0367723939247},  {10, 24.0, 22.0, 0.45882081288},
        {10, 36.0, 29.5, 1.48441230259},    {10, 52.0, 34.0, 3.69346707139},
        {10, 8.0, 4.2, 0.00201307222392},   {11, 12.0, 10.0, 0.0333737548836},
        {11, 24.0, 22.0, 0.351994005006},   {11, 36.0, 29.5, 1.14542694877},
        {11, 52.0, 34.0, 3.33726602492},    {11, 8.0, 4.2, 0.0135509150299},
        {12, 12.0, 10.0, 0.0494368815809},  {12, 24.0, 22.0, 0.429540177162},
        {12, 36.0, 29.5, 1.23037446941},    {12, 52.0, 34.0, 2.79331517649},
        {12, 8.0, 4.2, 0.00638791483417},
    };
    for (const Point& p : points) {
        // The loop shares one expectation line, so the trace is what tells which type and stem
        // failed. The expectations do not stop the test, and the remaining points still run.
        SCOPED_TRACE(testing::Message() << "type " << p.type << " d " << p.d << " h " << p.h);
        ExpectClose(StemVolume(CodeOfType(p.type), p.d, p.h), p.expected);
    }
}

// Codes whose volume equation is not that of their growth type, and codes
// without any.
TEST(StemVolume, VolumeTypeSelectsTheEquation)
{
    // The two reference volumes are taken at 24 cm and 22 m, the same stem as in the list of
    // points. The beech number expected below is therefore the one listed there for type 5.
    const double beech = StemVolume(QStringLiteral("BK"), 24, 22);
    const double oak = StemVolume(QStringLiteral("DB"), 24, 22);
    ExpectClose(beech, 0.44578283372);
    // Compared with EXPECT_EQ and not with a tolerance: the same equation with the same input must
    // give the same double, while a merely similar equation would differ. KR has a volume here
    // although it gets no growth-table stock in SmallStandsAndTypesWithoutTables, so the two type
    // lookups must stay separate.
    EXPECT_EQ(StemVolume(QStringLiteral("KR"), 24, 22), beech);
    EXPECT_EQ(StemVolume(QStringLiteral("PL"), 24, 22), oak);
    EXPECT_EQ(StemVolume(QStringLiteral("JAL"), 24, 22), StemVolume(QStringLiteral("SM"), 24, 22));
    EXPECT_EQ(StemVolume(QStringLiteral("KOS"), 24, 22), StemVolume(QStringLiteral("BO"), 24, 22));
    EXPECT_EQ(StemVolume(QStringLiteral("TS"), 24, 22), StemVolume(QStringLiteral("BO"), 24, 22));
    EXPECT_EQ(StemVolume(QStringLiteral("PIN"), 24, 22), StemVolume(QStringLiteral("BO"), 24, 22));
    // The volume type is chosen from the first three characters, so whatever follows them must not
    // change the result.
    EXPECT_EQ(StemVolume(QStringLiteral("SMXYZ"), 24, 22), StemVolume(QStringLiteral("SMX"), 24, 22));
    // SOU, an unknown code and an empty string have no equation. They must write 0 to the output
    // and not leave it at the helper's -1.
    EXPECT_EQ(StemVolume(QStringLiteral("SOU"), 24, 22), 0);
    EXPECT_EQ(StemVolume(QStringLiteral("XXX"), 24, 22), 0);
    EXPECT_EQ(StemVolume(QString(), 24, 22), 0);
}

// Input outside the equations' domain gives 0, never a negative number or NaN.
TEST(StemVolume, OutOfDomainGivesZero)
{
    // NaN is false in every ordered comparison, so a guard written as d <= 0 would let it through
    // to the equation. A guard that asks for d > 0 and rejects the rest stops it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double d;
        double h;
    };
    // In each pair one value is invalid and the other is an ordinary 24 cm or 22 m, so a zero can
    // be traced to one argument. The height 1.29 lies just under the 1.3 m limit, and 1.3 itself
    // is checked at the end of the test.
    const Case cases[] = {
        {24, 1.29},  // below breast height
        {24, 0},    {24, -5}, {0, 22}, {-3, 22}, {nan, 22}, {24, nan}, {inf, 22}, {24, inf},
    };
    for (int type = 0; type <= 12; ++type)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << type << " d " << c.d << " h " << c.h);
            // Exact equality with 0 rejects a NaN, an infinity and any small number that a
            // tolerance would let pass.
            EXPECT_EQ(StemVolume(CodeOfType(type), c.d, c.h), 0);
        }
    // Hornbeam of 1 cm: the inner term is negative and its power undefined.
    EXPECT_EQ(StemVolume(QStringLiteral("HB"), 1, 10), 0);
    // Ash of 1.5 m: the equation is negative.
    EXPECT_EQ(StemVolume(QStringLiteral("JS"), 3, 1.5), 0);
    // At breast height itself the equation applies.
    EXPECT_GT(StemVolume(QStringLiteral("SM"), 10, 1.3), 0);
}

// One reference stand: growth type, mean diameter in cm and height in m, then the volumes V and V1
// in m³, the stock Z in m³ per hectare and the two basal areas in m² per hectare. A basal of -1
// means that neither basal area is checked for that row.
struct StockCase {
    int type;
    double d;
    double h;
    double v;
    double v1;
    double z;
    double basal;
    double basalNew;
};

// Checks the basal areas together with the values they are built from. For type 0 at 12 cm and 10
// m, Z/V1 is 146.59/0.058213, about 2518 stems per hectare; times the 0.01131 m² of a 12 cm stem
// this gives 28.48 m².
TEST(TableStock, EveryGrowthEquation)
{
    // The 10 cm, 4.2 m rows are below 6 m and get values only through the exception for d from 10
    // and h from 4. The 47 m spruce row follows the same extension as the 50 m one: 1247.56 at 45
    // m plus 38 · 2 is 1323.56. Type 12 repeats V and V1 of type 3 and differs in Z. The two basal
    // areas differ just for types 0, 1, 4 and 5, which have a power-law stock.
    const StockCase cases[] = {
        {0, 12.0, 10.0, 0.0528766782949, 0.0582132543779, 146.5917572, 28.4799799002, 29.578466811},
        {0, 24.0, 22.0, 0.462244224589, 0.46779463462, 436.149064128, 42.178555914, 45.3547325458},
        {0, 36.0, 29.5, 1.32703976458, 1.33187878053, 673.372840227, 51.4618520474, 56.1761205003},
        {0, 52.0, 34.0, 3.00644111984, 3.01024961869, 833.913941134, 58.8321779388, 66.802634263},
        {0, 10.0, 4.2, 0.01317349326, 0.0160820997273, 45.9379653114, 22.4346097354, 24.3352776794},
        {0, 30.0, 47.0, 1.62600298969, 1.63480176334, 1323.56015856, 57.2282693013, 54.6059238299},
        {1, 12.0, 10.0, 0.0475646331117, 0.0548628708863, 118.962438, 24.5235496869, 25.0431848809},
        {1, 24.0, 22.0, 0.440087612468, 0.445456416991, 367.541707707, 37.3261680748, 37.17914695},
        {1, 36.0, 29.5, 1.30950676827, 1.31299838274, 549.769626049, 42.6197665919, 44.8009674779},
        {1, 52.0, 34.0, 3.12402805329, 3.12600538164, 661.496609132, 44.9401070668, 51.6635365858},
        {1, 10.0, 4.2, 0.0137640183256, 0.0169279438296, 33.2980052502, 15.4491120373, 20.0738811362},
        {1, 30.0, 47.0, 1.4229883569, 1.432624733, 960.22769, 47.3776815942, 45.4744214252},
        {2, 12.0, 10.0, 0.0553443647723, 0.0603711411499, 132.0886818, 24.7450438442, 24.7450438442},
        {2, 24.0, 22.0, 0.471607382632, 0.476213321796, 396.097023948, 37.6280781157, 37.6280781157},
        {2, 36.0, 29.5, 1.33285390433, 1.33645257664, 598.169704182, 45.5580762082, 45.5580762082},
        {2, 52.0, 34.0, 2.96297163038, 2.96547286939, 727.015595365, 52.0650121175, 52.0650121175},
        {2, 10.0, 4.2, 0.0140207293276, 0.0165181747446, 39.0538077043, 18.5690994378, 18.5690994378},
        {2, 30.0, 47.0, 1.67116532007, 1.67885720198, 1020.06589599, 42.9483510118, 42.9483510118},
        {3, 12.0, 10.0, 0.0583877228143, 0.0642300170551, 161.6099583, 28.4565396029, 28.4565396029},
        {3, 24.0, 22.0, 0.507310949071, 0.511781148588, 482.462359721, 42.6472615796, 42.6472615796},
        {3, 36.0, 29.5, 1.45314098524, 1.45647519875, 712.76742983, 49.8126066483, 49.8126066483},
        {3, 52.0, 34.0, 3.29906127142, 3.30138122344, 864.549748466, 55.6148171468, 55.6148171468},
        {3, 10.0, 4.2, 0.0142711752329, 0.0180926545992, 44.3957457893, 19.2720794852, 19.2720794852},
        {3, 30.0, 47.0, 1.75464443781, 1.76056932683, 1366.25309716, 54.8542210452, 54.8542210452},
        {4, 12.0, 10.0, 0.0504755022532, 0.0577426307104, 107.8665215, 21.1272083034, 19.9767784676},
        {4, 24.0, 22.0, 0.494859268504, 0.487230297758, 311.759670932, 28.9466057328, 31.6701305392},
        {4, 36.0, 29.5, 1.48376186829, 1.41122471929, 488.576149668, 35.2395702625, 41.3034062696},
        {4, 52.0, 34.0, 3.61866000623, 3.17277602296, 601.075793382, 40.2333342515, 53.3635183534},
        {4, 10.0, 4.2, 0.0222987682988, 0.0169979051232, 39.4666016686, 18.2357590887, 16.3742331693},
        {4, 30.0, 47.0, 1.41129381091, 1.60422478458, 901.946194, 39.7417907664, 39.0466025137},
        {5, 12.0, 10.0, 0.0559489732974, 0.0607226376512, 114.6670051, 21.3569803578, 27.0315690177},
        {5, 24.0, 22.0, 0.491024230905, 0.480936531008, 317.732766669, 29.8872692349, 38.2965691352},
        {5, 36.0, 29.5, 1.49793422401, 1.39807119037, 483.634605562, 35.2113436646, 45.7168693572},
        {5, 52.0, 34.0, 3.72399111145, 3.24240204533, 608.387425877, 39.8482787372, 53.7285861853},
        {5, 10.0, 4.2, 0.0160049737867, 0.0183713715021, 34.3662642729, 14.6919777008, 24.2337700875},
        {5, 30.0, 47.0, 1.57224295688, 1.6166169554, 1021.4142471, 44.6608316281, 41.400915594},
        {6, 12.0, 10.0, 0.0426827876811, 0.050958905479, 82.3896378, 18.2854018394, 18.2854018394},
        {6, 24.0, 22.0, 0.45361765934, 0.431619025708, 243.276230464, 25.498292322, 25.498292322},
        {6, 36.0, 29.5, 1.40337836141, 1.26360626263, 365.861559266, 29.4713158829, 29.4713158829},
        {6, 52.0, 34.0, 3.34924445532, 2.84064593727, 444.532323692, 33.2339866894, 33.2339866894},
        {6, 10.0, 4.2, 0.00776277299562, 0.0147312879502, 22.8277036152, 12.1705728723, 12.1705728723},
        {6, 30.0, 47.0, 1.56818709921, 1.64050461909, 589.499303054, 25.4002424702, 25.4002424702},
        {7, 12.0, 10.0, 0.0325916299539, 0.0451252959171, 81.33699459, 20.3854388344, 20.3854388344},
        {7, 24.0, 22.0, 0.397604548923, 0.389568804802, 265.070815121, 30.7814971068, 30.7814971068},
        {7, 36.0, 29.5, 1.19197871294, 1.11619915494, 424.194308215, 38.6827787346, 38.6827787346},
        {7, 52.0, 34.0, 2.68827786983, 2.44362464843, 543.238354436, 47.2119707794, 47.2119707794},
        // Birch under 4.5 m whose diameter rounds below 12: no mean-stem volume.
        {7, 10.0, 4.2, 0, 0.0108664680838, 23.0198047693, 0, 0},
        {7, 30.0, 47.0, 1.54165414524, 1.52659958546, 1048.94396362, 48.5690011359, 48.5690011359},
        {8, 12.0, 10.0, 0.043044414557, 0.0527164646178, 66.5825268, 14.2845315366, 14.2845315366},
        {8, 24.0, 22.0, 0.429855591955, 0.434605097598, 251.853794479, 26.2159548486, 26.2159548486},
        {8, 36.0, 29.5, 1.25048414619, 1.25288117178, 366.971807286, 29.8138000212, 29.8138000212},
        {8, 52.0, 34.0, 2.80017756485, 2.80821905955, 454.832447015, 34.3966904631, 34.3966904631},
        {8, 10.0, 4.2, 0.00514002965906, 0.0159052695132, 13.5091185373, 6.67076274162, 6.67076274162},
        {8, 30.0, 47.0, 1.61188839284, 1.6147491036, 1358.62650225, 59.4739870316, 59.4739870316},
        {9, 12.0, 10.0, 0.0377742871764, 0.0487086698958, 45.9689952, 10.6735956737, 10.6735956737},
        {9, 24.0, 22.0, 0.483027641503, 0.472602083643, 239.949520753, 22.9686914008, 22.9686914008},
        {9, 36.0, 29.5, 1.55879022598, 1.45716528788, 459.2423121, 32.0795002322, 32.0795002322},
        {9, 52.0, 34.0, 3.76566852746, 3.42511558648, 616.724331861, 38.2394866011, 38.2394866011},
        {9, 10.0, 4.2, 0.00137724563317, 0.0115409768195, 10.7151736458, 7.2919915923, 7.2919915923},
        {9, 30.0, 47.0, 2.2201992616, 2.051951423, 986.208519984, 33.9729843334, 33.9729843334},
        // Poplar with V1 below 0.01: V and so the basal area are 0.
        {9, 6.0, 6.0, 0, 0.00795260763821175, 18.601726230079997, 0, 0},
        {10, 12.0, 10.0, 0.0769905232073, 0.0809372983817, 83.194962, 11.625197248, 11.625197248},
        {10, 24.0, 22.0, 0.891211946686, 0.736364077788, 263.836550148, 16.2089306271, 16.2089306271},
        {10, 36.0, 29.5, 2.84579113957, 2.04245166812, 452.034091279, 22.5275476609, 22.5275476609},
        {10, 52.0, 34.0, 7.01417026514, 4.14071794771, 617.750423967, 31.6835331303, 31.6835331303},
        {10, 10.0, 4.2, 0.00880135793124, 0.0199768676046, 20.5182311107, 8.0668139459, 8.0668139459},
        {10, 30.0, 47.0, 3.25839824324, 2.71406116432, 1337.35804798, 34.8305304673, 34.8305304673},
        {11, 12.0, 10.0, 0.0401842978507, 0.0479140879416, 69.8572371, 16.4892227932, 16.4892227932},
        {11, 24.0, 22.0, 0.492499484805, 0.445149579362, 248.520846945, 25.2562492924, 25.2562492924},
        {11, 36.0, 29.5, 1.58223667315, 1.28788247319, 425.519033303, 33.6308058479, 33.6308058479},
        {11, 52.0, 34.0, 3.91742875869, 2.7462740457, 544.901535756, 42.1376548213, 42.1376548213},
        {11, 10.0, 4.2, 0.00436933007839, 0.0118897871279, 24.0204727165, 15.8670790465, 15.8670790465},
        {11, 30.0, 47.0, 1.80769771787, 1.67545660812, 736.465013038, 31.0706943736, 31.0706943736},
        {12, 12.0, 10.0, 0.0583877228143, 0.0642300170551, 160.44586424, 28.2515640614, 28.2515640614},
        {12, 24.0, 22.0, 0.507310949071, 0.511781148588, 422.170571116, 37.3177687643, 37.3177687643},
        {12, 36.0, 29.5, 1.45314098524, 1.45647519875, 623.575619825, 43.5793300392, 43.5793300392},
        {12, 52.0, 34.0, 3.29906127142, 3.30138122344, 753.263836359, 48.4560091501, 48.4560091501},
        {12, 10.0, 4.2, 0.0142711752329, 0.0180926545992, 62.1465818953, 26.9776719532, 26.9776719532},
        {12, 30.0, 47.0, 1.75464443781, 1.76056932683, 1113.18477247, 44.6936835494, 44.6936835494},
        // Spruce of 50 m: Z(45) + 38 · 5.
        {0, 30.0, 50.0, 1.7441198980181876, 1.7534203122855105, 1437.5601585562501, -1, -1},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " d " << c.d << " h " << c.h);
        const QString code = CodeOfType(c.type);
        // Starting from -1 shows whether each of the three outputs was written, including in the
        // rows where V must be 0 but V1 and Z must not.
        double v = -1, v1 = -1, z = -1;
        ComputeTableStockValues(code, v, v1, c.d, c.h, z);
        ExpectClose(v, c.v);
        ExpectClose(v1, c.v1);
        ExpectClose(z, c.z);
        // The 50 m spruce row carries -1 here, as it is there for the stock extension alone.
        if (c.basal >= 0) {
            ExpectClose(ComputeTableBasalArea(code, c.d, c.h), c.basal);
            ExpectClose(ComputeTableBasalAreaNew(code, c.d, c.h), c.basalNew);
        }
    }
}

// Both functions give a volume in m³ for the same diameter and height, which makes them easy to
// swap by mistake. At 24 cm and 22 m they differ by about 0.044, so merging them would change
// results by some ten percent.
TEST(TableStock, StemVolumeAndTableVolumeAreSeparateEquations)
{
    double v = 0, v1 = 0, z = 0;
    ComputeTableStockValues(QStringLiteral("SM"), v, v1, 24, 22, z);
    const double stem = StemVolume(QStringLiteral("SM"), 24, 22);
    EXPECT_GT(v - stem, 0.04);  // 0.462 against 0.418
}

// Checks that a stand without table values gives five zeros: V, V1, Z and both basal areas.
TEST(TableStock, SmallStandsAndTypesWithoutTables)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* code;
        double d;
        double h;
    };
    // Three rows sit just outside a limit: 5.9 cm is under 6 whatever the height, 3.9 m is under
    // the 4 m that the exception needs, and 8 cm with 5 m is too thin for the exception. The row
    // of 30 cm and 1 m shows that a large diameter does not make up for a low height. The last
    // three codes are in range by size but have no tables.
    const Case zero[] = {
        {"SM", 8, 5},   {"SM", 5.9, 30}, {"SM", 10, 3.9}, {"SM", 30, 1},    {"SM", -10, 30},
        {"SM", nan, 30}, {"SM", 30, nan}, {"KR", 30, 25},  {"XXX", 30, 25}, {"SOU", 30, 25},
    };
    for (const Case& c : zero) {
        SCOPED_TRACE(testing::Message() << c.code << " d " << c.d << " h " << c.h);
        double v = -1, v1 = -1, z = -1;
        ComputeTableStockValues(QString::fromLatin1(c.code), v, v1, c.d, c.h, z);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(v1, 0);
        EXPECT_EQ(z, 0);
        // With V1 and Z both 0 the stem number Z/V1 would be 0/0, a NaN. The rule that a V of
        // 0.0001 or less gives 0 has to apply before that division.
        EXPECT_EQ(ComputeTableBasalArea(QString::fromLatin1(c.code), c.d, c.h), 0);
        EXPECT_EQ(ComputeTableBasalAreaNew(QString::fromLatin1(c.code), c.d, c.h), 0);
    }
    // The first rule lets d 10 and h 4 through.
    double v = 0, v1 = 0, z = 0;
    // This is the lowest corner of the exception, so both of its comparisons must include the
    // limit itself.
    ComputeTableStockValues(QStringLiteral("SM"), v, v1, 10, 4, z);
    ExpectClose(v, 0.012433735451561677);
    ExpectClose(v1, 0.015217914881330542);
    ExpectClose(z, 42.936261809408);
}

// A birch stand of 12 cm and 4.2 m must give the same three values as one of 10 cm and 5 m. The
// diameter is replaced along with the height. The 10 cm, 4.2 m birch in EveryGrowthEquation is not
// replaced and has a V of 0.
TEST(TableStock, ShortBirchIsReadAsAFiveMetreStand)
{
    double v = 0, v1 = 0, z = 0, v5 = 0, v15 = 0, z5 = 0;
    ComputeTableStockValues(QStringLiteral("BR"), v, v1, 12, 4.2, z);
    ComputeTableStockValues(QStringLiteral("BR"), v5, v15, 10, 5, z5);
    // Pins the value to a number first, so that the equalities below cannot be met by two zeros.
    ExpectClose(v, 0.0017198133411964822);
    EXPECT_EQ(v, v5);
    EXPECT_EQ(v1, v15);
    EXPECT_EQ(z, z5);
    // 4.5 rounds to 4 (half to even): still read as 5 m.
    ComputeTableStockValues(QStringLiteral("BR"), v, v1, 11.5, 4.5, z);
    // The diameter 11.5 is a tie too and goes to its even neighbour 12, so it does not fall under
    // the limit of 12. Rounding halves up would read the height as 5 m instead of 4.
    EXPECT_EQ(v, v5);
}

// The function takes type, height, diameter, while the other functions take the diameter before
// the height. Both are doubles, so swapped arguments compile without a warning; the Case fields
// follow the order of the call.
TEST(TableStock, PowerLawStock)
{
    struct Case {
        int type;
        double h;
        double d;
        double z;
    };
    // Each of the four types has two stands that differ in both height and diameter, so an error
    // in either exponent shows. The zero rows cover types without a power law, a height of 1.2 m
    // under breast height, and diameters of 0 and below.
    const Case cases[] = {
        {0, 20.0, 24.0, 416.569815961}, {0, 31.5, 40.0, 815.252906251}, {1, 20.0, 24.0, 328.8887775},
        {1, 31.5, 40.0, 642.962312738}, {4, 20.0, 24.0, 306.546555317}, {4, 31.5, 40.0, 647.419782247},
        {5, 20.0, 24.0, 369.654929931}, {5, 31.5, 40.0, 695.234997304},
        {2, 20.0, 24.0, 0},              {6, 20.0, 24.0, 0},              {13, 20.0, 24.0, 0},
        {-1, 20.0, 24.0, 0},             {0, 1.2, 24.0, 0},               {0, 20.0, 0, 0},
        {0, 20.0, -24.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " h " << c.h << " d " << c.d);
        ExpectClose(ComputeTableStockNew(c.type, c.h, c.d), c.z);
    }
    EXPECT_EQ(ComputeTableStockNew(0, std::numeric_limits<double>::quiet_NaN(), 24), 0);
}

// Compares the two readings of the table on the same input. They agree inside ages 20 to 80 and
// heights 8 to 22 and part outside: the lookup gives 0 beyond its range, the interpolation limits
// the age and extends the height upwards.
TEST(CoppiceOak, LookupAndInterpolation)
{
    struct Case {
        int age;
        int height;
        int lookup;  // -1: outside the lookup's range, which gives 0
        int interpolated;
    };
    // Age 63 at 21 m shows that the steps are rounded one by one, age first: 220 - 1 = 219 and 261
    // - 1 = 260, then half of 41 is 20.5, rounded to 20, giving 239. Rounding once at the end
    // would give 240. Age 89 at 23 m is read as age 80: 251 plus half of 39, 19.5 rounded to 20,
    // is 271.
    const Case cases[] = {
        {20, 8, 30, 30},     {25, 9, 47, 47},     {37, 13, 107, 107},  {44, 15, 138, 138},
        {63, 21, 239, 239},  {80, 22, 251, 251},  {89, 23, 251, 271},  {95, 24, -1, 290},
        {10, 12, -1, 88},    {55, 7, -1, 0},      {55, 24, -1, 301},   {72, 30, -1, 425},
        {33, 20, 226, 226},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << " height " << c.height);
        EXPECT_EQ(LookupVymlDubTable(c.age, c.height), c.lookup < 0 ? 0 : c.lookup);
        EXPECT_EQ(InterpolateVymlDubTable(c.age, c.height), c.interpolated);
    }
    // Age 95 is read as 80; 24 m is the 22 m value plus the 20-to-22 m difference.
    EXPECT_EQ(InterpolateVymlDubTable(95, 18), InterpolateVymlDubTable(80, 18));
    // One further 2 m step adds the same difference again: 261 + (261 - 220) = 302, computed here
    // as 2 · 261 - 220.
    EXPECT_EQ(InterpolateVymlDubTable(60, 24),
              2 * InterpolateVymlDubTable(60, 22) - InterpolateVymlDubTable(60, 20));
    // Nonsense input neither crashes nor wraps.
    EXPECT_EQ(LookupVymlDubTable(-1000, 12), 0);
    // Both values must be rejected before they become a row or column index, or the read would
    // leave the table.
    EXPECT_EQ(LookupVymlDubTable(50, 1000), 0);
    // The lowest int is limited to age 20, whose 10 m value is 52. Limiting must come before any
    // subtraction from the age, which could overflow.
    EXPECT_EQ(InterpolateVymlDubTable(std::numeric_limits<int>::min(), 10), 52);
    // Extending by 41 for every 2 m up to the largest int exceeds the int range. The test asks
    // just for a positive result, so it does not fix which value is returned.
    EXPECT_GT(InterpolateVymlDubTable(60, std::numeric_limits<int>::max()), 0);
}

// Every value of the coppice-oak table: the tabled ages read their column
// exactly; age 89 reads 90 % of the way to the 90-year column and height 23
// half the way to the 24 m row.
TEST(CoppiceOak, EveryTabledValue)
{
    // One height row as stored, with the 90-year column that no valid age reads directly.
    struct Row {
        int height;
        int values[8];  // ages 20, 30, ..., 90
    };
    // The 90-year column equals the 80-year one and the 24 m row equals the 22 m one. The lookup
    // therefore stays level towards both edges, while the interpolation goes on rising above 22 m.
    const Row rows[] = {
        {8, {30, 42, 53, 60, 60, 60, 60, 60}},
        {10, {52, 63, 75, 80, 85, 86, 86, 86}},
        {12, {88, 91, 94, 98, 103, 105, 106, 106}},
        {14, {121, 122, 122, 122, 123, 124, 124, 124}},
        {16, {170, 165, 156, 152, 151, 151, 150, 150}},
        {18, {200, 196, 193, 187, 182, 180, 178, 178}},
        {20, {226, 226, 225, 223, 220, 216, 212, 212}},
        {22, {261, 261, 261, 261, 261, 259, 251, 251}},
        {24, {261, 261, 261, 261, 261, 259, 251, 251}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "height " << r.height);
        if (r.height <= 22) {
            // Column c is age 20 + 10 · c, and the loop stops at c = 6, age 80, because age 90 is
            // already outside the lookup's range.
            for (int c = 0; c < 7; ++c) EXPECT_EQ(LookupVymlDubTable(20 + 10 * c, r.height), r.values[c]);
            EXPECT_EQ(LookupVymlDubTable(89, r.height),
                      r.values[6] + int(std::nearbyint((r.values[7] - r.values[6]) * 0.9)));
        } else {
            // The 24 m row can be reached only through height 23. rows[7] must remain the 22 m
            // row: inserting a row before it would shift the base of this expectation.
            for (int c = 0; c < 7; ++c)
                EXPECT_EQ(LookupVymlDubTable(20 + 10 * c, 23),
                          rows[7].values[c] + int(std::nearbyint((r.values[c] - rows[7].values[c]) / 2.0)));
        }
    }
}

// Every value of the regeneration percentage table: with the age 10·row − 49
// years from the rotation the row is exact, and a period of 10·k years is
// column k.
TEST(RegenerationShare, EveryTabledValue)
{
    // Rows are ten-year bands of age against rotation, columns are periods of 10 to 60 years.
    // Along a column the percentage never falls as the stand ages.
    const int table[8][6] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 2, 8},
        {0, 0, 4, 12, 18, 18},
        {12, 25, 30, 29, 25, 22},
        {86, 67, 50, 40, 33, 29},
        {100, 100, 88, 67, 50, 40},
        {100, 100, 100, 100, 88, 67},
        {100, 100, 100, 100, 100, 100},
    };
    // With rotation 100 the ages run from 51 to 121, the first age of each band: 81 is the start
    // of row 3, while 80 still belongs to row 2, as the next test shows.
    for (int row = 0; row < 8; ++row)
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(LookupProcHSTable(100 - 49 + 10 * row, 100, 10 * k), table[row][k - 1])
                << "row " << row << " column " << k;
}

// Checks what the full table test leaves out: ages inside and at the end of a band, periods that
// are not whole decades, and values beyond the table on either side.
TEST(RegenerationShare, ProcHSTable)
{
    struct Case {
        int age;
        int rotation;
        int period;
        int expected;
    };
    // The last two rows need the age difference in a type wider than int. Wrapped to 32 bits, the
    // first would become 1, landing in row 5 with 100 instead of 0, and the second -1, landing in
    // row 4 with 86 instead of 100.
    const Case cases[] = {
        {105, 100, 30, 88},   // row 5, column 3
        {100, 100, 70, 0},    // seven decades: no column
        {100, 100, 4, 0},     // rounds to no decade
        {90, 100, 40, 29},    // row 3, column 4
        {95, 100, 25, 67},    // 2.5 decades round to 2
        {95, 100, 35, 40},    // 3.5 decades round to 4
        {120, 100, 60, 67},   // row 6, column 6
        {80, 100, 60, 18},    // row 2
        {40, 100, 60, 0},     // before the period: row 0
        {300, 100, 10, 100},  // long after: row 7
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 10, 0},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << " " << c.rotation << " " << c.period);
        EXPECT_EQ(LookupProcHSTable(c.age, c.rotation, c.period), c.expected);
    }
}

} // namespace
