// The area editor of the harvest layer in the desktop engine's map window
// under a real X server: the engine starts as kavra --window starts it,
// runs a script that shows the sample map in a map window, and a person
// takes the area editor over the map's stand groups and an empty harvest
// layer, moves the mouse into a stand group and clicks; the harvest dialog
// opens over the hatched area, the person types the method, the urgency
// and the hatch, Enter leading from one to the next and to OK; then clicks
// into a second stand group and answers the same way. The screen is
// pictured with the dialog open and at the end. The harvest areas filed
// are written to OUT_DIR/areas.txt for an independent check, one a line:
// the position of the stand group in its layer (from 0), the method, the
// urgency, the hatch and the area as WKT, separated by tabs. Exits 0 when
// both areas were filed; 1 otherwise, with the reason.
//   srfeditor_e2e --root DIR SCRIPT.oil OUT_DIR
#include "app/e2e_engine.h"
#include "gis/cadastre/forest/srfeditor.h"
#include "gis/cadastre/forest/tezdialog.h"
#include "gis/cadastre/forest/window/forestforms.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/tools/extendedform.h"
#include "gis/units/forestunits.h"
#include "gis/units/userareas.h"
#include "platform/ui/headlessui.h"

#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

using e2e::Fail;
using e2e::Settle;

// Runs step once the next modal window shows (checked every 20 ms, for at
// most ten seconds).
void WhenModal(std::function<void(QWidget*)> step)
{
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start(20);
}

// The first area collection named so under the element.
TAreaCollection* FindLayer(TElement* in, const QString& name)
{
    if (auto* c = dynamic_cast<TAreaCollection*>(in); c && c->GetName() == name) return c;
    auto* entity = dynamic_cast<TEntity*>(in);
    for (int i = 0; entity && i < entity->Count(); ++i)
        if (TAreaCollection* found = FindLayer(entity->Get(i), name)) return found;
    return nullptr;
}

QString RingWkt(TAreaElement* ring)
{
    QStringList points;
    for (const TDoubleCoord& c : ring->CoordsView())
        points << QStringLiteral("%1 %2").arg(c.X, 0, 'f', 6).arg(c.Y, 0, 'f', 6);
    if (!points.isEmpty() && points.first() != points.last()) points << points.first();
    return QLatin1Char('(') + points.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The area as WKT: its outer ring and its holes.
QString Wkt(TAreaElement* area)
{
    std::unique_ptr<TAreaElement> plain;
    if (auto* fromLines = dynamic_cast<TPolyLineAreaElement*>(area)) {
        plain.reset(fromLines->CreateAreaElement());
        area = plain.get();
    }
    QStringList rings {RingWkt(area)};
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i))) rings << RingWkt(hole);
    return QStringLiteral("POLYGON (") + rings.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// A point inside the stand group's area, away from its edges: the middle of
// the widest inside run of the horizontal line through its middle.
bool InsidePoint(TAreaElement* area, double& x, double& y)
{
    y = (area->MinY() + area->MaxY()) / 2;
    const double step = (area->MaxX() - area->MinX()) / 200;
    double bestStart = 0, bestLength = 0, start = 0;
    bool inside = false;
    for (int i = 0; i <= 200; ++i) {
        const double px = area->MinX() + i * step;
        const bool in = area->XYIsInside(px, y);
        if (in && !inside) start = px;
        if (!in && inside && px - start > bestLength) {
            bestLength = px - start;
            bestStart = start;
        }
        inside = in;
    }
    x = bestStart + bestLength / 2;
    return bestLength > 0 && area->XYIsInside(x, y);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5 || args[1] != QLatin1String("--root"))
        return Fail("usage: --root DIR SCRIPT.oil OUT_DIR");
    QString root = args[2];
    const QString script = args[3], out = args[4];

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    e2e::MapWindow started;
    const auto installWindows = [] {
        InstallScriptForms();
        InstallForestDialogWindows();
    };
    if (QString why = e2e::StartMapWindow(root, script, installWindows, started); !why.isEmpty())
        return Fail(why);
    TWCSWorld* world = started.world;
    TGraphic_Form* window = started.window;
    TGraphicForm* tool = started.tool;

    // The map's stand groups and a harvest layer beside them, reached by
    // the editor's level expressions; the map draws the harvest layer too.
    TAreaCollection* groups = FindLayer(tool->Input(), QStringLiteral("porosty"));
    if (!groups || groups->Count() == 0) return Fail("the map has no stand groups");
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("E2E"));
    world->ObjectModel()->AddElement(data);
    data->AddElement(groups);
    auto* harvest = new TAreaCollection();
    harvest->SetName(QStringLiteral("tezby"));
    data->AddElement(harvest);
    if (auto* map = dynamic_cast<TEntity*>(groups->GetOwnerEntity(0))) map->AddElement(harvest);

    auto* editor = new TEditorSRFPloch();
    editor->SetName(QStringLiteral("plochy"));
    editor->SetFrameLevelName(QStringLiteral("ObjectModel.E2E.porosty"));
    editor->SetTargetLevelName(QStringLiteral("ObjectModel.E2E.tezby"));
    editor->SetDialogTool(new TTezPDialog());
    editor->SetDevice(tool->ImageDevice());
    // The window's tools sit in its tool groups; the editor in one of its
    // own, chosen as a person chooses it from the window's tool bar.
    auto* group = new TExtendedToolGroup();
    group->SetName(QStringLiteral("editory"));
    tool->AddTool(group);
    group->AddTool(editor);
    tool->SetToolToSelect(editor);
    window->activateWindow();
    Settle(800);
    if (tool->GetActiveTool() != editor) return Fail("the area editor did not become the map's tool");

    // Two stand groups without holes, well inside the view.
    QWidget* image = window->ImageWidget();
    TPageProjection* projection = tool->Projection();
    // (position in the layer, point in the image)
    std::vector<std::pair<int, QPoint>> picked;
    for (int i = 0; i < groups->Count() && picked.size() < 2; ++i) {
        auto* group = dynamic_cast<Tgis_PorostniSkupina*>(groups->Get(i));
        auto* area = group ? dynamic_cast<TAreaElement*>(group->GetGeometry()) : nullptr;
        if (!area || (area->Holes() && area->Holes()->Count() > 0) || area->Area() < 20000) continue;
        double x = 0, y = 0;
        if (!InsidePoint(area, x, y)) continue;
        const QPoint p(projection->GetPageX(x), projection->GetPageY(y));
        if (!image->rect().adjusted(20, 20, -20, -20).contains(p)) continue;
        picked.push_back({i, p});
    }
    if (picked.size() < 2) return Fail("no two stand groups to draw in");

    const char* values[2][3] = {{"3", "2", "1001"}, {"5", "1", "1003"}};
    QString failure;
    for (size_t k = 0; k < picked.size(); ++k) {
        const QPoint p = picked[k].second;
        QCursor::setPos(image->mapToGlobal(p));
        QTest::mouseMove(image, p);
        Settle(200);
        bool answered = false;
        WhenModal([&, k](QWidget* dialog) {
            auto edit = [dialog](const char* name) {
                return dialog ? dialog->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
            };
            QLineEdit* zpusob = edit("ed_Zpusob");
            QLineEdit* nalehavost = edit("ed_Nalehavost");
            QLineEdit* srafa = edit("ed_Srafa");
            if (!zpusob || !nalehavost || !srafa) {
                failure = QStringLiteral("the harvest dialog did not open");
                if (dialog) QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            QTest::qWait(400);
            if (k == 0)
                QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(
                    out + QStringLiteral("/dialog.png"));
            zpusob->selectAll();  // the values of the area before stay offered
            QTest::keyClicks(zpusob, QLatin1String(values[k][0]));
            QTest::keyClick(zpusob, Qt::Key_Return);
            nalehavost->selectAll();  // the values of the area before stay offered
            QTest::keyClicks(nalehavost, QLatin1String(values[k][1]));
            QTest::keyClick(nalehavost, Qt::Key_Return);
            srafa->selectAll();  // the values of the area before stay offered
            QTest::keyClicks(srafa, QLatin1String(values[k][2]));
            // Enter in the hatch is OK.
            QTest::keyClick(srafa, Qt::Key_Return);
            answered = true;
            if (dialog->isVisible()) {
                failure = QStringLiteral("Enter in the hatch did not close the dialog");
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, p);
        for (int wait = 0; wait < 100 && !answered && failure.isEmpty(); ++wait) Settle(100);
        if (!failure.isEmpty()) return Fail(failure);
        Settle(600);
        if (harvest->Count() != int(k) + 1)
            return Fail(QStringLiteral("the harvest layer holds %1 areas after click %2")
                            .arg(harvest->Count())
                            .arg(k + 1));
    }
    Settle(1000);
    QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(out + QStringLiteral("/after.png"));

    QFile file(out + QStringLiteral("/areas.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return Fail("cannot write areas.txt");
    QTextStream text(&file);
    for (int i = 0; i < harvest->Count(); ++i) {
        auto* area = dynamic_cast<TTEZPlocha*>(harvest->Get(i));
        auto* shape = area ? dynamic_cast<TAreaElement*>(area->GetGeometry()) : nullptr;
        if (!shape) return Fail("a filed area is no harvest area");
        text << picked[size_t(i)].first << '\t' << area->Zpusob << '\t' << area->Nalehavost << '\t'
             << area->Znacka << '\t' << Wkt(shape) << '\n';
    }
    file.close();
    std::printf("OK: %d harvest areas filed in the stand groups %d and %d of the layer\n", harvest->Count(),
        picked[0].first, picked[1].first);
    window->close();
    Settle(100);
    delete world;
    return 0;
}
