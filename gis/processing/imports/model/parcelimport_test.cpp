// The parcel-model builders on files written by the tests: the exchange
// file read into the parcel model and compared with GDAL's reading of the
// same file (parcel numbers, areas and boundaries), its owners, lines and
// arcs, the two dialects of the text drawings, and the refusals.
#include "gis/processing/imports/model/parcelimport.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/processing/imports/model/designfile_test.h"
#include "gis/render/devices/device.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using Ring = std::vector<std::pair<double, double>>;

// Shoelace formula over an open ring, with the closing edge added after the loop. A ring that
// repeats its first point gives the same area, because that last edge then has a cross product of
// zero. The sign depends on the direction of travel and is dropped, so rings drawn in opposite
// directions compare equal.
double RingArea(const Ring& r)
{
    double s = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i)
        s += r[i].first * r[i + 1].second - r[i + 1].first * r[i].second;
    if (!r.empty()) s += r.back().first * r.front().second - r.front().first * r.back().second;
    return std::fabs(s) / 2;
}

// The vertices of a ring as a set, to the millimetre.
std::set<std::pair<long long, long long>> VertexSet(const Ring& r)
{
    // Order, starting point and repeated vertices vanish in the set, so two rings can be compared
    // although one starts at another corner or runs the other way. Whole millimetres absorb the
    // small differences between doubles that would spoil an exact comparison.
    std::set<std::pair<long long, long long>> out;
    for (const auto& [x, y] : r) out.insert({std::llround(x * 1000), std::llround(y * 1000)});
    return out;
}

// The coordinates keep the sign the shape stores. For the exchange file that is the opposite of
// the file's, so 600010.00 comes back as -600010.
Ring RingOf(TPolyElement* shape)
{
    Ring out;
    for (const TDoubleCoord& c : shape->CoordsView()) out.emplace_back(c.X, c.Y);
    return out;
}

// A cadastral map of rectangles in columns and rows: columns of 10, 20,
// 30 ... metres, rows of 15 metres, from S-JTSK (Y 600000, X 1100000);
// every edge between two grid points is a boundary line of its own with the
// parcels on its two sides; parcel k (counted column by column) is number
// 100 + k, the last one a building plot, every third one with the
// subnumber 2; each carries its number text in its middle.
struct Grid {
    // With the defaults the grid has 12 points, 6 parcels and 17 edges: 9 along the rows and 8
    // along the columns.
    int cols = 3, rows = 2;
    // The differing column widths tell the columns apart by area: X(0) to X(3) are offsets 0, 10,
    // 30 and 60, so the widths are 10, 20 and 30.
    double X(int i) const { return 600000 + 5.0 * i * (i + 1); }
    double Y(int j) const { return 1100000 + 15.0 * j; }
    // Point numbers start at 1 and run down one column of grid points before the next; with two
    // rows a column has three points, so Point(1, 0) is 4.
    int Point(int i, int j) const { return 1 + i * (rows + 1) + j; }
    int Parcel(int i, int j) const { return i * rows + j; }  // -1 outside
    // Builds the whole exchange file in memory. A block is a &B row naming the columns followed by
    // &D rows with values in the same order, so a column added to a header needs a field in the
    // matching rows too.
    QByteArray Write() const
    {
        QByteArray f;
        f += "&HVERZE;\"3.2\"\n&HCODEPAGE;\"WE8ISO8859P2\"\n";
        f += "&BSOBR;ID N30;STAV_DAT N2;CISLO_BODU N12;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;KODCHB_KOD N2\n";
        // The bounds are inclusive because a grid of n cells has n + 1 points in that direction.
        // The point's number serves as both its ID and its CISLO_BODU.
        for (int i = 0; i <= cols; ++i)
            for (int j = 0; j <= rows; ++j)
                f += QStringLiteral("&DSOBR;%1;0;%1;%2;%3;3\n")
                         .arg(Point(i, j))
                         .arg(X(i), 0, 'f', 2)
                         .arg(Y(j), 0, 'f', 2)
                         .toLatin1();
        // Lines and their connections to points are collected side by side, as one edge adds to
        // both, and are appended later as two separate blocks.
        QByteArray hp = "&BHP;ID N30;STAV_DAT N2;TYPPPD_KOD N10;PAR_ID_1 N30;PAR_ID_2 N30\n";
        QByteArray sbp = "&BSBP;BP_ID N30;PORADOVE_CISLO_BODU N38;OB_ID N30;HP_ID N30;DPM_ID N30;"
                         "PARAMETRY_SPOJENI T100;STAV_DAT N2;ZVB_ID N30\n";
        int line = 5000;
        // Tests the range before asking for the index, because column 1 with row -1 would give 1,
        // the index of a real parcel. A neighbour outside the grid becomes an empty field, which
        // marks the outer boundary.
        auto parId = [&](int i, int j) {
            return i < 0 || j < 0 || i >= cols || j >= rows ? QByteArray()
                                                            : QByteArray::number(9000 + Parcel(i, j));
        };
        // One edge is one HP row with the parcels on its two sides and two SBP rows, its end
        // points numbered 1 and 2. The line's number ties the three together, so it is raised once
        // per edge, starting at 5001.
        auto edge = [&](int p1, int p2, const QByteArray& left, const QByteArray& right) {
            ++line;
            hp += "&DHP;" + QByteArray::number(line) + ";0;1;" + left + ";" + right + "\n";
            sbp += "&DSBP;" + QByteArray::number(p1) + ";1;;" + QByteArray::number(line) + ";;\"1\";0;\n";
            sbp += "&DSBP;" + QByteArray::number(p2) + ";2;;" + QByteArray::number(line) + ";;\"1\";0;\n";
        };
        // Edges along the rows of points: the parcels on the two sides are in the same column, in
        // rows j - 1 and j.
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j <= rows; ++j) edge(Point(i, j), Point(i + 1, j), parId(i, j - 1), parId(i, j));
        // Edges along the columns of points: here the neighbours share the row and lie in columns
        // i - 1 and i.
        for (int i = 0; i <= cols; ++i)
            for (int j = 0; j < rows; ++j) edge(Point(i, j), Point(i, j + 1), parId(i - 1, j), parId(i, j));
        f += sbp + hp;
        f += "&BPAR;ID N30;STAV_DAT N2;KATUZE_KOD N6;KATUZE_KOD_PUV N6;DRUH_CISLOVANI_PAR N1;"
             "KMENOVE_CISLO_PAR N5;PODDELENI_CISLA_PAR N3;DIL_PARCELY N1;VYMERA_PARCELY N9;ZPVYPA_KOD N4;"
             "DRUPOZ_KOD N2;TEL_ID N30;ZDPAZE_KOD N1\n";
        QByteArray op = "&BOP;ID N30;STAV_DAT N2;OPAR_TYPE T10;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;"
                        "TEXT T255;PAR_ID N30\n";
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j) {
                // In the default grid parcels 2 and 5 get the subnumber, and 5 is also the
                // building plot, so one parcel tests both at once: number 105, subnumber 2,
                // numbering kind 1.
                const int k = Parcel(i, j);
                const bool building = k == cols * rows - 1;
                const int sub = k % 3 == 2 ? 2 : 0;
                const double area = (X(i + 1) - X(i)) * (Y(j + 1) - Y(j));
                // An absent subnumber is written as an empty field, not as 0. The area is the
                // exact one of the rectangle, for instance 20 by 15 metres, 300, for the second
                // column.
                f += QStringLiteral("&DPAR;%1;0;600001;600001;%2;%3;%4;;%5;;10;;\n")
                         .arg(9000 + k)
                         .arg(building ? 1 : 2)
                         .arg(100 + k)
                         .arg(sub ? QString::number(sub) : QString())
                         .arg(qRound(area))
                         .toLatin1();
                // The text repeats the number in its written form, such as 102/2, and its row ends
                // with the parcel's ID, so text and parcel can be joined without looking at the
                // position.
                const QString text = QString::number(100 + k) + (sub ? QStringLiteral("/2") : QString());
                op += QStringLiteral("&DOP;%1;0;\"PC\";%2;%3;\"%4\";%5\n")
                          .arg(7000 + k)
                          .arg((X(i) + X(i + 1)) / 2, 0, 'f', 2)
                          .arg((Y(j) + Y(j + 1)) / 2, 0, 'f', 2)
                          .arg(text)
                          .arg(9000 + k)
                          .toLatin1();
            }
        f += op + "&K\n";
        return f;
    }
};

// What ogrinfo reads of the parcels: number, subnumber, numbering kind,
// area in square metres and the outer ring.
struct GdalParcel {
    int number = 0, sub = 0, kind = 0;
    double vymera = 0;
    Ring ring;
};

// Runs ogrinfo on the PAR layer and parses its printed report. On failure it returns false with
// the reason in why: the program is absent, does not start or finish within a minute, or exits
// with an error.
bool GdalParcels(const QString& file, std::vector<GdalParcel>& out, QString& why)
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty()) {
        why = QStringLiteral("ogrinfo is not installed");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // GDAL's driver for this format works through an SQLite database built from the file;
    // overwriting makes it read the file afresh instead of reusing an earlier database.
    env.insert(QStringLiteral("OGR_VFK_DB_OVERWRITE"), QStringLiteral("YES"));
    p.setProcessEnvironment(env);
    p.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), file, QStringLiteral("PAR")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Matches an attribute line of the report, such as "  KMENOVE_CISLO_PAR (Integer) = 102",
    // capturing the name and the value.
    static const QRegularExpression field(QStringLiteral("^\\s+(\\w+) \\([^)]*\\) = (.*)$"));
    // The lazy match stops at the first closing bracket, so just the outer ring is taken and holes
    // are left out.
    static const QRegularExpression polygon(QStringLiteral("^\\s+POLYGON \\(\\((.*?)\\)"));
    for (const QString& line : lines) {
        // A feature heading opens a new parcel; the lines after it fill the last one in the list.
        if (line.startsWith(QStringLiteral("OGRFeature(PAR)"))) {
            out.emplace_back();
            continue;
        }
        // Skips the layer's description printed ahead of the first feature, when there is no
        // parcel yet to fill.
        if (out.empty()) continue;
        if (const auto m = field.match(line); m.hasMatch()) {
            const QString name = m.captured(1), value = m.captured(2).trimmed();
            if (name == QStringLiteral("KMENOVE_CISLO_PAR")) out.back().number = value.toInt();
            // A value that is not a number converts to 0, so a parcel without a subnumber keeps 0,
            // the same value the model is asked for later.
            if (name == QStringLiteral("PODDELENI_CISLA_PAR")) out.back().sub = value.toInt();
            if (name == QStringLiteral("DRUH_CISLOVANI_PAR")) out.back().kind = value.toInt();
            if (name == QStringLiteral("VYMERA_PARCELY")) out.back().vymera = value.toDouble();
        } else if (const auto g = polygon.match(line); g.hasMatch()) {
            for (const QString& pair : g.captured(1).split(QLatin1Char(','))) {
                const QStringList xy = pair.trimmed().split(QLatin1Char(' '));
                if (xy.size() >= 2) out.back().ring.emplace_back(xy[0].toDouble(), xy[1].toDouble());
            }
            // The report repeats the first point at the end of a ring. Dropping it leaves the real
            // corners, so the size of the ring is the number of corners.
            if (out.back().ring.size() > 1 && out.back().ring.front() == out.back().ring.back())
                out.back().ring.pop_back();
        }
    }
    return true;
}

// Common ground of the tests: one model, its layers, the owner and person lists, a headless user
// interface that records messages, and the tools. Tools keep pointers to the model and the layers,
// so they are declared last and cleared first.
class ParcelImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before the world is created and installed, and before a test
        // makes a tool.
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterLabelPlacement();
        RegisterParcelImportClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        // A fatal failure here keeps the test body from running, so no test goes on to write into
        // a directory that was not created.
        ASSERT_TRUE(dir.isValid());
    }
    // Undoes SetUp from the inside out: the tools go before the model and layers they point to,
    // and the user interface and the world last, so both still exist while elements are freed.
    // Engine messages are drained before and after the freeing.
    void TearDown() override
    {
        DrainEngineMessages();
        tools.clear();
        model.FreeAll();
        arePar.FreeAll();
        linPar.FreeAll();
        linParslu.FreeAll();
        pnt.FreeAll();
        majitele.FreeAll();
        lide.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }

    // The file is closed when f goes out of scope, so its content is complete on disk before a
    // tool or ogrinfo opens the returned path. The check is an EXPECT because a fatal assertion
    // cannot be used in a function that returns a value.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Makes a builder of type T wired to the fixture's model and layers. The fixture owns it, and
    // the returned pointer stays valid when the vector grows, since just the owning pointers move.
    // Two tools of one test share the layers unless the test sets others.
    template <class T> T* Tool(const QString& file)
    {
        auto tool = std::make_unique<T>();
        T* t = tool.get();
        t->SetParcelModel(&model);
        t->SetARE_PAR(&arePar);
        t->SetLIN_PAR(&linPar);
        t->FileName = file;
        // The two groups come back as Druh of the lines, 11 for a parcel line and 21 for a
        // cadastre line, which is how the tests tell them apart.
        t->Lin_ParcelaGroup = 11;
        t->Lin_ParcelaColor = 12;
        t->Lin_KatastrGroup = 21;
        t->Are_ParcelaColor = 5;
        tools.push_back(std::move(tool));
        return t;
    }

    // Looks a parcel up by cadastral area, number and subnumber. Building plots are kept under the
    // negative number, so plot 47 is asked for as -47. Null when the model lacks the area.
    Tgis_Parcela* Parcel(int area, int n, int sub)
    {
        Tgis_Katastr* k = model.GetKatastrCislo(area);
        return k ? k->GetParcelaCislo(n, sub, -1) : nullptr;
    }

    // Gives null for a missing parcel, for one with no or several parts, and for a geometry that
    // is not a polygon, so a single null check in the test covers these cases.
    static TPolyElement* Shape(Tgis_Parcela* p)
    {
        if (!p || p->PartCount() != 1) return nullptr;
        return dynamic_cast<TPolyElement*>(p->Part(0)->GetGeometry());
    }

    QTemporaryDir dir;
    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    Tgis_ParcelModel model;
    TRectEntity arePar, linPar, linParslu, pnt;
    Tgis_Majitele majitele;
    Tgis_People lide;
    std::vector<std::unique_ptr<TTool>> tools;
};

// GDAL serves as an independent reader: parcels are matched by number and subnumber, and areas and
// corners have to agree. Without ogrinfo the test fails and prints the reason.
TEST_F(ParcelImport, ExchangeFileAgreesWithGdal)
{
    const Grid grid;
    const QString file = Write(QStringLiteral("grid.vfk"), grid.Write());
    std::vector<GdalParcel> gdal;
    QString why;
    ASSERT_TRUE(GdalParcels(file, gdal, why)) << why.toStdString();
    ASSERT_EQ(gdal.size(), size_t(grid.cols * grid.rows));

    auto* tool = Tool<TCreateParcelModelFromISKN>(file);
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0)
        << ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('|')).toStdString();
    // The parcel texts of the grid all find their parcel and lie inside it, so both error counters
    // stay at zero.
    EXPECT_EQ(tool->TXNopar, 0);
    EXPECT_EQ(tool->TXErr, 0);
    EXPECT_EQ(arePar.Count(), grid.cols * grid.rows);
    // Every boundary edge is one parcel line.
    EXPECT_EQ(linPar.Count(), grid.cols * (grid.rows + 1) + (grid.cols + 1) * grid.rows);

    for (const GdalParcel& g : gdal) {
        SCOPED_TRACE(g.number);
        // Numbering kind 1 marks a building plot, which the model holds under a negative number.
        const int number = g.kind == 1 ? -g.number : g.number;
        Tgis_Parcela* parcel = Parcel(600001, number, g.sub);
        ASSERT_NE(parcel, nullptr);
        // The file gives square metres and the model hectares: 300 in the file is 0.03 in the
        // parcel.
        EXPECT_DOUBLE_EQ(parcel->Vymera, g.vymera / 10000.0);
        TPolyElement* shape = Shape(parcel);
        ASSERT_NE(shape, nullptr);
        ASSERT_GE(g.ring.size(), 4u);
        const Ring ours = RingOf(shape);
        // Corners are compared as a set because the two readers may start the ring elsewhere or
        // run it the other way; the area check after it catches the same corners joined in a wrong
        // order.
        EXPECT_EQ(VertexSet(ours), VertexSet(g.ring));
        EXPECT_NEAR(RingArea(ours), RingArea(g.ring), 1e-6);
        // The file's area is the drawn one.
        EXPECT_NEAR(RingArea(g.ring), g.vymera, 0.5);
    }
}

// A file of two parcels with owners, a line drawn in shuffled order and an
// arc; its second parcel row stops before its sheet.
QByteArray OwnersFile(const QByteArray& codepage, const QByteArray& surname)
{
    // Just the surname follows the code page passed in. The other accented texts keep their
    // single-byte form, so the UTF-8 test compares the surname alone.
    QByteArray f = "&HVERZE;\"3.2\"\n&HCODEPAGE;\"" + codepage + "\"\n";
    f += "&BSOBR;ID N30;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;KODCHB_KOD N2\n"
         "&DSOBR;1;600000.00;1100000.00;3\n"
         "&DSOBR;2;600010.00;1100000.00;4\n"
         "&DSOBR;3;600010.00;1100010.00;5\n"
         // three points on a circle of radius 50 about (600100, 1100100)
         "&DSOBR;11;600150.00;1100100.00;3\n"
         "&DSOBR;12;600100.00;1100150.00;3\n"
         "&DSOBR;13;600050.00;1100100.00;3\n";
    f += "&BSBP;BP_ID N30;PORADOVE_CISLO_BODU N38;HP_ID N30;PARAMETRY_SPOJENI T100\n"
         "&DSBP;3;3;500;\"1\"\n"
         "&DSBP;1;1;500;\"1\"\n"
         "&DSBP;2;2;500;\"1\"\n"
         "&DSBP;99;4;500;\"1\"\n"
         "&DSBP;3;5;500;\"7\"\n"
         "&DSBP;11;1;600;\"16\"\n"
         "&DSBP;12;2;600;\"16\"\n"
         "&DSBP;13;3;600;\"16\"\n";
    f += "&BKATUZE;KOD N6;NAZEV T48\n&DKATUZE;600001;\"Horn\xED Les\"\n";
    // The first row has its eight fields; the second stops after the area, 50, so ZDPAZE_KOD and
    // TEL_ID are absent rather than empty.
    f += "&BPAR;ID N30;KATUZE_KOD N6;DRUH_CISLOVANI_PAR N1;KMENOVE_CISLO_PAR N5;PODDELENI_CISLA_PAR N3;"
         "VYMERA_PARCELY N9;ZDPAZE_KOD N1;TEL_ID N30\n"
         "&DPAR;1;600001;1;12;;1234;4;70\n"
         "&DPAR;2;600001;2;13;1;50\n";
    f += "&BTEL;ID N30;KATUZE_KOD N6;CISLO_TEL N4\n&DTEL;70;600001;321\n";
    f += "&BOPSUB;ID N30;OPSUB_TYPE T10;NAZEV T255;JMENO T100;PRIJMENI T100;OBEC T48\n"
         "&DOPSUB;80;\"OFO\";;\"Ji\xF8\xED\";\""
        + surname
        + "\";\"Brno\"\n"
          "&DOPSUB;81;\"OPO\";\"Lesy; s.r.o.\";;;\"Praha\"\n";
    // Both rights are on sheet 70, the first held by person 80 and the second by 81. They differ
    // in type, which lets the test see which of them settles the part's SuperID.
    f += "&BVLA;ID N30;OPSUB_ID N30;TEL_ID N30;PODIL_CITATEL N10;PODIL_JMENOVATEL N10;TYPRAV_KOD T4\n"
         "&DVLA;90;80;70;1;2;\"10\"\n"
         "&DVLA;91;81;70;1;2;\"92\"\n";
    // The protection row refers to parcel 2 by its ID, and the test finds it as the PUPFL flag of
    // that parcel and of its part.
    f += "&BRZO;ZPOCHR_KOD N2;PAR_ID N30\n&DRZO;26;2\n&K\n";
    return f;
}

TEST_F(ParcelImport, ExchangeFileOwnersLinesAndShortRows)
{
    const QString file = Write(QStringLiteral("owners.vfk"), OwnersFile("WE8ISO8859P2", "\xA9\xEDma"));
    auto* tool = Tool<TCreateParcelModelFromISKN>(file);
    tool->SetMajitele(&majitele);
    tool->SetLide(&lide);
    // With Test set a builder makes the lines alone, so it is switched off here to get parcels and
    // owners as well.
    tool->Test = false;
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0);
    EXPECT_FALSE(tool->NoPar);
    EXPECT_TRUE(tool->LostPoint);  // the connection to a point the file lacks

    // A building plot and its hectares.
    Tgis_Parcela* plot = Parcel(600001, -12, 0);
    ASSERT_NE(plot, nullptr);
    // 1234 square metres in the file.
    EXPECT_DOUBLE_EQ(plot->Vymera, 0.1234);
    EXPECT_TRUE(plot->PK);
    ASSERT_EQ(plot->PartCount(), 1);
    Tgis_ParcelaCast* part = plot->Part(0);
    // The part keeps the plain number 12, although the parcel itself is found under -12; the sheet
    // number 321 is reached through the sheet's ID 70.
    EXPECT_EQ(part->PKCIS, 12);
    EXPECT_EQ(part->LV, 321);
    // Of the two rights on the sheet the one of type 92 decides.
    EXPECT_EQ(part->SuperID, 2);
    Tgis_Majitel* owner = part->GetMajitel();
    ASSERT_NE(owner, nullptr);
    // The part's owner has to be an element of the list handed to the tool, not an object of its
    // own.
    EXPECT_GE(majitele.IndexOf(owner), 0);
    EXPECT_EQ(model.GetKatastrCislo(600001)->Nazev, QStringLiteral("Horní Les"));

    // The second row ends before its sheet: it has none, and no owner.
    Tgis_Parcela* second = Parcel(600001, 13, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->PartCount(), 1);
    EXPECT_TRUE(second->Part(0)->TEL_ID.isEmpty());
    EXPECT_EQ(second->Part(0)->LV, 0);
    EXPECT_EQ(second->Part(0)->GetMajitel(), nullptr);
    EXPECT_TRUE(second->PUPFL);
    EXPECT_TRUE(second->Part(0)->PUPFLc);

    // Persons: the surname decoded from ISO 8859-2, the name of a legal
    // entity with its ";" kept, and the municipality after it in its place.
    ASSERT_EQ(lide.Count(), 2);
    // Persons stand in the order of their rows: 80, then 81.
    auto* person = static_cast<Tgis_Person*>(lide.Get(0));
    auto* company = static_cast<Tgis_Person*>(lide.Get(1));
    EXPECT_EQ(person->PRIJMENI, QStringLiteral("Šíma"));
    EXPECT_EQ(person->JMENO, QStringLiteral("Jiří"));
    EXPECT_EQ(company->NAZEV, QStringLiteral("Lesy; s.r.o."));
    EXPECT_EQ(company->OBEC, QStringLiteral("Praha"));
    EXPECT_EQ(company->aID, QStringLiteral("81"));

    // The line of points numbered 3, 1, 2 runs 1, 2, 3; its accuracy is
    // its last point's.
    ASSERT_EQ(linPar.Count(), 2);
    TOrvikLineElement* straight = nullptr;
    TOrvikLineElement* arc = nullptr;
    // The lines are told apart by vertex count, not by position: three for the straight one, more
    // for the arc. If both had the same kind of count, one pointer would stay null and the
    // assertions below would stop the test.
    for (int i = 0; i < linPar.Count(); ++i) {
        auto* l = static_cast<TOrvikLineElement*>(linPar.Get(i));
        (static_cast<TPolyElement*>(l->GetGeometry())->CoordsCount() == 3 ? straight : arc) = l;
    }
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(RingOf(static_cast<TPolyElement*>(straight->GetGeometry())),
        (Ring {{-600000, -1100000}, {-600010, -1100000}, {-600010, -1100010}}));
    // The points carry the codes 3, 4 and 5 in KODCHB_KOD; point 3 ends the line, hence 5.
    EXPECT_EQ(straight->Presnost, 5);
    EXPECT_EQ(straight->Druh, 11);
    // The arc from the first point through the second to the third, its
    // chords within 0.1 of the circle.
    const Ring a = RingOf(static_cast<TPolyElement*>(arc->GetGeometry()));
    // On a radius of 50 a chord that strays 0.1 spans about 0.1265 radians, so half a circle needs
    // at least 25 chords; the limit of 10 is a loose one that rules out an arc left as three
    // points.
    ASSERT_GT(a.size(), 10u);
    EXPECT_NEAR(a.front().first, -600150, 1e-6);
    EXPECT_NEAR(a.front().second, -1100100, 1e-6);
    EXPECT_NEAR(a.back().first, -600050, 1e-6);
    EXPECT_NEAR(a.back().second, -1100100, 1e-6);
    // The half circle on the other side has the same ends and radius and would pass the other
    // checks. Its points stay at least 70 metres from the second point, so one vertex within 3
    // metres settles the side.
    bool throughSecond = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(std::hypot(a[i].first + 600100, a[i].second + 1100100), 50, 1e-6);
        if (i + 1 < a.size()) {
            // A chord is farthest from its circle at its middle, so the radius less the distance
            // of the midpoint from the centre is the largest deviation.
            const double mx = (a[i].first + a[i + 1].first) / 2, my = (a[i].second + a[i + 1].second) / 2;
            EXPECT_LE(50 - std::hypot(mx + 600100, my + 1100100), 0.1 + 1e-9);
        }
        if (std::hypot(a[i].first + 600100, a[i].second + 1100150) < 3) throughSecond = true;
    }
    EXPECT_TRUE(throughSecond);
}

TEST_F(ParcelImport, ExchangeFileInUtf8)
{
    const QString file = Write(QStringLiteral("utf8.vfk"), OwnersFile("UTF-8", "\xC5\xA0\xC3\xADma"));
    // The same steps as for ISO 8859-2; the tool learns the encoding from the &HCODEPAGE row, and
    // the two-byte letters have to give the same surname.
    auto* tool = Tool<TCreateParcelModelFromISKN>(file);
    tool->SetMajitele(&majitele);
    tool->SetLide(&lide);
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0);
    EXPECT_TRUE(tool->UTF8);
    ASSERT_EQ(lide.Count(), 2);
    EXPECT_EQ(static_cast<Tgis_Person*>(lide.Get(0))->PRIJMENI, QStringLiteral("Šíma"));
}

TEST_F(ParcelImport, RefusalsSayWhy)
{
    // A case changes one thing on a tool that is otherwise ready to run, so the message expected
    // can come from that change alone.
    struct Case {
        const char* what;
        std::function<void(TCreateParcelModelFromISKN*)> set;
        QString message;
    };
    const QString file = Write(QStringLiteral("x.vfk"), "&HVERZE;1\n");
    // Lives outside the table because the lambda of the last case takes it by reference and runs
    // later, in the loop.
    TOwnerEntity emptyFilter;
    const std::vector<Case> cases = {
        {"no model", [](auto* t) { t->SetParcelModel(nullptr); },
            QStringLiteral("Model parcel chybí nebo není modelem parcel, operace končí")},
        {"model of another class", [this](auto* t) { t->SetParcelModel(&linPar); },
            QStringLiteral("Model parcel chybí nebo není modelem parcel, operace končí")},
        {"no layer", [](auto* t) { t->SetLIN_PAR(nullptr); },
            QStringLiteral("Povinný parametr ARE_PAR nebo LIN_PAR  chybí, operace končí")},
        {"no file", [this](auto* t) { t->FileName = dir.path() + QStringLiteral("/none.vfk"); },
            QStringLiteral("Soubor ") + dir.path() + QStringLiteral("/none.vfk neexistuje, operace končí")},
        {"no text layer", [](auto* t) { t->DPMOnly = true; }, QStringLiteral("Chybí vrstva pro DPM texty!")},
        {"empty filter",
            [&](auto* t) {
                // The text layer is set as well; without it the tool would stop at the missing
                // layer, as in the case before, and not get as far as the filter.
                t->DPMOnly = true;
                t->SetDPMTextLayer(&pnt);
                t->SetDPMTextFilter(&emptyFilter);
            },
            QStringLiteral("Chybí filtr pro DPM texty!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages of the previous case are removed, so the comparison with a list of one also
        // proves that the refusal is reported once.
        ui.clear();
        auto* tool = Tool<TCreateParcelModelFromISKN>(file);
        c.set(tool);
        tool->DoIt();
        EXPECT_NE(tool->Error, 0);
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {c.message});
        // The area layer is shared by the cases, so anything a refused run had added would show
        // here.
        EXPECT_EQ(arePar.Count(), 0);
    }
}

TEST_F(ParcelImport, TextsWithoutTheirParcelCountAndStillMakeOne)
{
    // A square drawn by four lines, its text naming a parcel the file does
    // not hold; a second text outside every area.
    QByteArray f = "&HVERZE;1\n&BSOBR;ID N30;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;KODCHB_KOD N2\n"
                   "&DSOBR;1;0;0;3\n&DSOBR;2;10;0;3\n&DSOBR;3;10;10;3\n&DSOBR;4;0;10;3\n"
                   "&BSBP;BP_ID N30;PORADOVE_CISLO_BODU N38;HP_ID N30;PARAMETRY_SPOJENI T100\n";
    const int ring[] = {1, 2, 3, 4, 1};
    for (int i = 0; i < 4; ++i)
        f += "&DSBP;" + QByteArray::number(ring[i]) + ";1;" + QByteArray::number(10 + i) + ";1\n&DSBP;"
            + QByteArray::number(ring[i + 1]) + ";2;" + QByteArray::number(10 + i) + ";1\n";
    // The file has no PAR block, so neither 777 nor 778 can be found. The third text is of type XX
    // and is counted in neither total.
    f += "&BOP;OPAR_TYPE T10;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;TEXT T255;PAR_ID N30\n"
         "&DOP;\"PC\";5;5;\"125/3\";777\n"
         "&DOP;\"PC\";50;50;\"9\";778\n"
         "&DOP;\"XX\";5;5;\"1\";777\n";
    auto* tool = Tool<TCreateParcelModelFromISKN>(Write(QStringLiteral("t.vfk"), f));
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0);
    EXPECT_EQ(tool->TXNopar, 1);
    EXPECT_EQ(tool->TXErr, 1);
    EXPECT_TRUE(tool->NoPar);
    // The file names no cadastral area, and the parcel lands in area 1. Number 125 and subnumber 3
    // come from the text itself.
    TPolyElement* shape = Shape(Parcel(1, 125, 3));
    ASSERT_NE(shape, nullptr);
    EXPECT_NEAR(RingArea(RingOf(shape)), 100, 1e-9);
    // The model holds negated coordinates, so the square from 0 to 10 lies between -10 and 0.
    EXPECT_EQ(VertexSet(RingOf(shape)), VertexSet({{0, 0}, {-10, 0}, {-10, -10}, {0, -10}}));
}

TEST_F(ParcelImport, VgiObjectDialect)
{
    // In this dialect the parcel number is an attribute of the object, with a point before the
    // subnumber: 12.3 is parcel 12, subnumber 3. The area code is in the &V row, and T=3 on the
    // line is its accuracy.
    const QByteArray f = "&V KU600001 0 0\n"
                         "&O KLADPAR\n"
                         "&A PARCIS=12.3\n"
                         "&L P 100 200 T=3\n"
                         "L 110 200\n"
                         "L 110 210\n"
                         "&O KLADPAR\n";
    auto* tool = Tool<TCreateParcelModelFromDKM>(Write(QStringLiteral("map.vgi"), f));
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0);
    EXPECT_TRUE(tool->VGI);
    EXPECT_EQ(tool->KU_KOD, 600001);
    auto* area = dynamic_cast<TPolyLineAreaElement*>(Shape(Parcel(600001, 12, 3)));
    ASSERT_NE(area, nullptr);
    // The area's one ring is the parcel line itself.
    ASSERT_EQ(area->Count(), 1);
    ASSERT_EQ(linPar.Count(), 1);
    auto* line = static_cast<TOrvikLineElement*>(linPar.Get(0));
    // Pointers are compared, not coordinates: area and line share one geometry object, so a change
    // to the line's vertices changes the parcel's boundary too.
    EXPECT_EQ(area->Get(0), line->GetGeometry());
    EXPECT_EQ(RingOf(static_cast<TPolyElement*>(line->GetGeometry())),
        (Ring {{-100, -200}, {-110, -200}, {-110, -210}}));
    EXPECT_EQ(line->Druh, 11);
    EXPECT_EQ(line->Presnost, 3);
}

TEST_F(ParcelImport, VgiLevelDialect)
{
    // Two squares side by side on level 1, texts on level 2: one inside
    // each square (the second a building plot) and one outside.
    const QByteArray f = "&U 1\n"
                         "&L P 10 0\nL 0 0\nL 0 10\nL 10 10\n"
                         "&L P 10 0\nL 20 0\nL 20 10\nL 10 10\n"
                         "&L P 10 0 K=220\nL 10 10\n"
                         "&U 2\n"
                         "&T 5 5 \"12/3\"\n"
                         "&T 15 5 \"47\" K=28\n"
                         "&T 50 50 \"9\"\n";
    // This dialect has levels in place of objects, so a parcel is found by the area its text falls
    // in. The texts are written with a slash, and K=28 makes 47 a building plot.
    auto* tool = Tool<TCreateParcelModelFromDKM>(Write(QStringLiteral("map.txt"), f));
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0);
    EXPECT_FALSE(tool->VGI);
    EXPECT_EQ(tool->TXErr, 1);
    ASSERT_EQ(linPar.Count(), 3);
    // The lines keep the order of the file. The third one, the shared edge with K=220, is the
    // cadastre line.
    EXPECT_EQ(static_cast<TOrvikLineElement*>(linPar.Get(2))->Druh, 21);
    // No area code in this drawing, so the parcels are looked up in area 1.
    TPolyElement* first = Shape(Parcel(1, 12, 3));
    TPolyElement* plot = Shape(Parcel(1, -47, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(plot, nullptr);
    EXPECT_NEAR(RingArea(RingOf(first)), 100, 1e-9);
    // The right-hand square has just three sides in its own line; its corners come out complete
    // because the shared edge closes it.
    EXPECT_EQ(VertexSet(RingOf(plot)), VertexSet({{-10, 0}, {-20, 0}, {-20, -10}, {-10, -10}}));
}

}  // namespace

namespace {

TEST_F(ParcelImport, DesignFileDrawing)
{
    // Two squares of 100 m side by side on level 10 (the shared edge on
    // the cadastre level 11), a parcel text in the first, a building-plot
    // text in the second, one outside, and the area code on level 30.
    const QByteArray csv
        = "WKT,lev,lab\n"
          "\"LINESTRING (-745100 -1045000,-745200 -1045000,-745200 -1044900,-745100 -1044900)\",10,\n"
          "\"LINESTRING (-745100 -1045000,-745000 -1045000,-745000 -1044900,-745100 -1044900)\",10,\n"
          "\"LINESTRING (-745100 -1045000,-745100 -1044900)\",11,\n"
          "\"POINT (-745150 -1044950)\",20,125/3\n"
          "\"POINT (-745050 -1044950)\",21,47\n"
          "\"POINT (-744000 -1044000)\",20,9\n"
          "\"POINT (-744000 -1044000)\",30,600001\n";
    QString file, why;
    // The helper turns the rows of geometry, level and label into a drawing in the test's
    // directory and hands back its path, or the reason it could not.
    ASSERT_TRUE(DesignFile(dir.path(), csv, file, why)) << why.toStdString();
    auto* tool = Tool<TCreateParcelModelFromDGN>(file);
    // The level of an element decides its role: 10 and 11 for lines, 20 and 21 for the two kinds
    // of parcel text, 30 for the area code.
    tool->ParcelyLevels = QStringLiteral("10");
    tool->KatastrLevels = QStringLiteral("11");
    tool->TextParcelyLevel = QStringLiteral("20");
    tool->TextStavebniLevel = QStringLiteral("21");
    tool->TextKatastrLevel = QStringLiteral("30");
    tool->DoIt();
    ASSERT_EQ(tool->Error, 0);
    // The drawing already has negative coordinates, and the corners checked below are those of the
    // rows, unchanged.
    EXPECT_FALSE(tool->TrafoRequired);
    EXPECT_EQ(tool->KU_KOD, 600001);
    // Just the text 9 counts as lying outside; the area code, placed as far away, does not.
    EXPECT_EQ(tool->TXErr, 1);
    ASSERT_EQ(linPar.Count(), 3);
    // Counted over the whole layer, so the check does not depend on the order in which the drawing
    // yields its lines.
    int cadastre = 0;
    for (int i = 0; i < linPar.Count(); ++i)
        if (static_cast<TOrvikLineElement*>(linPar.Get(i))->Druh == 21) ++cadastre;
    EXPECT_EQ(cadastre, 1);
    TPolyElement* parcel = Shape(Parcel(600001, 125, 3));
    TPolyElement* plot = Shape(Parcel(600001, -47, 0));
    ASSERT_NE(parcel, nullptr);
    ASSERT_NE(plot, nullptr);
    EXPECT_NEAR(RingArea(RingOf(parcel)), 10000, 1e-6);
    EXPECT_EQ(VertexSet(RingOf(plot)),
        VertexSet({{-745100, -1045000}, {-745000, -1045000}, {-745000, -1044900}, {-745100, -1044900}}));

    // Without areas and parcels when only the lines are asked for.
    ui.clear();
    auto* test = Tool<TCreateParcelModelFromDGN>(file);
    test->ParcelyLevels = QStringLiteral("10");
    test->Test = true;
    // A layer of its own, because linPar already holds three lines from the first run. The
    // expected two are those of level 10; no cadastre level is set on this tool.
    TRectEntity otherLines;
    test->SetLIN_PAR(&otherLines);
    test->SetARE_PAR(&pnt);
    test->DoIt();
    EXPECT_EQ(test->Error, 0);
    EXPECT_EQ(otherLines.Count(), 2);
    EXPECT_EQ(pnt.Count(), 0);
    EXPECT_EQ(test->Areas(), nullptr);
    // The tool points to otherLines, a local of this test, and so has to be destroyed before it
    // and not as late as TearDown.
    tools.pop_back();
    otherLines.FreeAll();
}

}  // namespace

namespace {

// Map-element texts in kind 5 (2 mm high in the plain font): measured, and
// moved by the cadastre's reference point code from their points.
TEST_F(ParcelImport, MapElementTextsAreMeasuredAndPlacedByTheirReferencePoint)
{
    InitDefaultPalette();
    // The engine gets a service directory with one font and one style, so the measured sizes do
    // not depend on what is installed elsewhere.
    QTemporaryDir fonts;
    // Windows texts are drawn in code page 852.
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(QStringLiteral("Simp.LVF")),
        QDir(fonts.path()).filePath(QStringLiteral("Simp.LVF"))));
    {
        // The inner block closes the style file before the engine is pointed to the directory. It
        // defines kind 5 with a height of 2, the values found on the texts below.
        QFile f(QDir(fonts.path()).filePath(QStringLiteral("Styly.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[STYL]\nDRUH=5\nREZIM=M\nFONT=8\nVYSKA=2\nSIRKA=1\n[END]\n");
    }
    SetEngineServiceDirectory(fonts.path());
    // Nothing is compared in the picture; the device is there so that the tool can measure texts
    // in its projection.
    QImage image(100, 100, QImage::Format_RGB32);
    TBitmapDevice device;
    device.SetBitmap(&image);
    device.Projection()->ChangeProjection({0, 0}, device.Page()->HRes(), device.Page());

    // Three texts at (-600000, -1100000) with the reference points 1, 5
    // and 9, and one of a type the filter does not know.
    const QString file = Write(QStringLiteral("dpm.vfk"),
        "&HVERZE;\"3.2\"\n"
        "&BDPM;ID N30;DPM_TYPE T10;SOURADNICE_Y N10.2;SOURADNICE_X N10.2;TEXT T255;TYPPPD_KOD N10;"
        "VZTAZNY_BOD N1;UHEL N10.4\n"
        "&DDPM;1;\"TPP\";600000.00;1100000.00;\"Les\";3;1;0\n"
        "&DDPM;2;\"TPP\";600000.00;1100000.00;\"Les\";3;5;0\n"
        "&DDPM;3;\"TPP\";600000.00;1100000.00;\"Les\";3;9;0\n"
        "&DDPM;4;\"TPP\";600000.00;1100000.00;\"Pole\";4;1;0\n"
        "&DDPM;5;\"XX\";600000.00;1100000.00;\"Jiny\";3;1;0\n&K\n");
    // The filter maps TYPPPD_KOD 3 to kind 5. Of the five rows three pass, Pole with code 4 is
    // reported as an error, and the row of type XX gives neither a text nor an error.
    TOwnerEntity filter;
    filter.AddElement(TStringElement::CreateAll(QStringLiteral("3"), QStringLiteral("5")));
    TOwnerEntity texts;
    auto* tool = Tool<TCreateParcelModelFromISKN>(file);
    tool->DPMOnly = true;
    tool->SetDPMTextLayer(&texts);
    tool->SetDPMTextFilter(&filter);
    tool->SetDevice(&device);
    tool->DoIt();
    EXPECT_EQ(tool->Error, 0);
    ASSERT_EQ(texts.Count(), 3);
    ASSERT_NE(tool->DPMTextErr(), nullptr);
    ASSERT_EQ(tool->DPMTextErr()->Count(), 1);
    EXPECT_EQ(tool->DPMTextErr()->Get(0)->Name(), QStringLiteral("4"));
    struct Expect {
        double dx, dy;  // in widths and heights
    };
    // Shifts back from the given point for the reference points 1, 5 and 9: none, half a width and
    // a full height, a full width and half a height. With point 5 the text starts at -600000 - w /
    // 2 and -1100000 - h.
    const Expect expected[] = {{0, 0}, {0.5, 1}, {1, 0.5}};
    auto* first = static_cast<TOrvikTextElement*>(texts.Get(0));
    // The three rows have the same text and kind, so the size of the first serves for all of them.
    const double w = first->GetGeometry()->Width();
    const double h = first->GetGeometry()->Height();
    EXPECT_GT(w, h);
    EXPECT_GT(h, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* t = static_cast<TOrvikTextElement*>(texts.Get(i));
        EXPECT_EQ(t->Druh, 5);
        EXPECT_DOUBLE_EQ(t->Height, 2);
        EXPECT_NEAR(t->StartPoint()->GetX(), -600000 - expected[i].dx * w, 1e-6);
        EXPECT_NEAR(t->StartPoint()->GetY(), -1100000 - expected[i].dy * h, 1e-6);
        // The rectangle follows the start point.
        EXPECT_NEAR(t->GetGeometry()->MinX(), t->StartPoint()->GetX(), 1e-6);
        EXPECT_NEAR(t->GetGeometry()->Width(), w, 1e-6);
    }
    texts.FreeAll();
    filter.FreeAll();
    // The device lets go of the image and the engine of the temporary directory, which is deleted
    // with fonts at the end of the test; a later test would otherwise look for fonts there.
    device.SetBitmap(nullptr);
    ResetEngineServiceDirectory();
}

}  // namespace
