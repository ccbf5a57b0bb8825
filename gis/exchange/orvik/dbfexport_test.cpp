// The attribute records of exported Orvik objects, read back by python3
// from the table's bytes: the table made from the control folder's
// definition, values from dynamic properties, from the source object's
// record through the name pairs, and the standard fields.
#include "gis/exchange/orvik/dbfexport.h"

#include "core/registration.h"
#include "core/values/dynprops.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/tables/dbfcheck_test.h"
#include "gis/exchange/tables/orvikdbf.h"
#include "gis/geometry/area.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbfexport_test {

// Makes a rectangular area of w by h with fixed attributes. The reference point is set apart from
// the vertices, so X and Y in the record can only come from it.
TOrvikAreaElement* Area(double w, double h)
{
    auto* g = new TAreaElement();
    const double x0 = 0, y0 = 0;  // the reference point lies away from the shape
    g->SetCoords({{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}, {x0, y0}});
    g->RecalculateRect();
    g->SetAbsRefX(-650000);
    g->SetAbsRefY(-1100000);
    auto* e = new TOrvikAreaElement();
    e->SetGeometry(g);
    e->Druh = 110;
    e->Barva = 3;
    e->Znacka = 21;
    return e;
}

TEST(DbfExport, StandardFieldsAndValuesOfTheSources)
{
    RegisterCoreClasses();
    RegisterExchangeOrvikClasses();
    // Collects messages instead of showing them, so the test can read them back.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("CTRL"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("OUT.BLK"))));
    {
        // The name has to match the type letter and the four-digit kind, or the definition is not
        // found. It lists no DELKA, so the length must be passed over without harm.
        QFile crt(dir.filePath(QStringLiteral("CTRL/P0110.CRT")));
        ASSERT_TRUE(crt.open(QIODevice::WriteOnly));
        crt.write(
            "NAZEV C 20\nPOZN C 10\nCISLO N 8\nDRUH N 4\nDISP_BARVA N 4\nDISP_ZNAC N 4\nX N 12 2\nY N 12 2\n"
            "PLOCHA N 12 3\n");
    }
    TExportDBFClass tool;
    tool.ExpBlockName = dir.filePath(QStringLiteral("OUT.BLK"));
    tool.ControlDir = dir.filePath(QStringLiteral("CTRL"));
    tool.ObjectType = QLatin1Char('P');
    tool.Druh = 110;
    // The name is joined with a backslash, while the table is read back below through a forward
    // slash; both have to lead to the same file.
    EXPECT_EQ(tool.DBFName(), dir.filePath(QStringLiteral("OUT.BLK")) + QStringLiteral("\\P0110.DBF"));
    TDynamicProperties props;
    // Lower case here and NAZEV in the table: the match must not depend on case.
    props.SetPropertyStringByName(QStringLiteral("nazev"), QStringLiteral("Hájek"));
    tool.DynamicProps = &props;
    // 12345.678 becomes 1.2345678 after division by 10000, then 1.23 at two decimals, and is
    // stored with three as 1.230.
    tool.PlochyVHa = true;
    tool.RoundArea = -2;

    std::unique_ptr<TOrvikAreaElement> first(Area(100, 123.45678));  // 12 345.678 m2
    first->SetID(5);
    tool.SetInput(first.get());
    tool.DoIt();
    // The same tool goes on with the table still open, so the second record must follow the first,
    // this time with the unrounded area.
    tool.PlochyVHa = false;
    tool.RoundArea = 0;
    std::unique_ptr<TOrvikAreaElement> second(Area(100, 123.45678));
    second->SetID(6);
    tool.SetInput(second.get());
    tool.DoIt();
    ASSERT_TRUE(tool.Table()) << ui.texts(dx::ui::Interaction::Kind::Message).join('\n').toStdString();
    // Closed first, since another process reads the file next.
    tool.Table()->Table().Close();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // POZN has no value from any source and stays blank.
    EXPECT_EQ(DbfByPython(dir.filePath(QStringLiteral("OUT.BLK/P0110.DBF"))),
        QStringList({"NAZEV C 20 0", "POZN C 10 0", "CISLO N 8 0", "DRUH N 4 0", "DISP_BARVA N 4 0",
            "DISP_ZNAC N 4 0", "X N 12 2", "Y N 12 2", "PLOCHA N 12 3", "--",
            "Hájek||5|110|3|21|1100000.00|650000.00|1.230",
            "Hájek||6|110|3|21|1100000.00|650000.00|12345.678"}));
}

}  // namespace dbfexport_test
