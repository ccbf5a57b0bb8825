// The map window of the desktop engine under a real X server: the engine
// starts as kavra --window starts it, runs a script that shows a map in a
// map window, and then the window is driven by synthetic input as a person
// drives it: the mouse goes to a point and F7 centres the view there, a
// wheel step zooms in about the mouse and F5 zooms in once more. The screen
// is pictured before and after. Exits 0 when the view moved and zoomed as
// asked and the pictures show the map and differ; 1 otherwise, with the
// reason.
//   mapwindow_e2e --root DIR SCRIPT.oil OUT_DIR
#include "app/e2e_engine.h"
#include "gis/geometry/page.h"
#include "platform/ui/headlessui.h"

#include <QCursor>
#include <QScreen>
#include <QSet>
#include <QWheelEvent>
#include <cmath>

namespace {

using e2e::Fail;
using e2e::Settle;

int Colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
    return int(seen.size());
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
    if (QString why = e2e::StartMapWindow(root, script, nullptr, started); !why.isEmpty()) return Fail(why);
    TWCSWorld* world = started.world;
    TGraphic_Form* window = started.window;
    TGraphicForm* tool = started.tool;
    window->activateWindow();
    Settle(800);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage before = screen->grabWindow(0).toImage();
    before.save(out + QStringLiteral("/before.png"));
    QWidget* image = window->ImageWidget();
    TPageProjection* projection = tool->Projection();
    const double scale0 = tool->Scale();

    // Pan: the mouse on a point right of the centre, F7 centres the view on it.
    const QPoint target(image->width() * 3 / 4, image->height() / 3);
    const TDoubleCoord targetModel = projection->GetModelPoint(target.x(), target.y());
    QCursor::setPos(image->mapToGlobal(target));
    QTest::mouseMove(image, target);
    Settle(100);
    QTest::keyClick(window, Qt::Key_F7);
    Settle(400);
    const TDoubleCoord centre = projection->CenterPoint();
    const double pixel = projection->GetModelLength(1);
    if (std::abs(centre.X - targetModel.X) > 2 * pixel || std::abs(centre.Y - targetModel.Y) > 2 * pixel)
        return Fail(QStringLiteral("F7 did not centre the view on the mouse's point"));

    // Zoom: a wheel step up about the middle of the image, then F5.
    const QPoint middle(image->width() / 2, image->height() / 2);
    QWheelEvent wheel(QPointF(middle), QPointF(image->mapToGlobal(middle)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &wheel);
    Settle(300);
    QTest::keyClick(window, Qt::Key_F5);
    Settle(1200);
    const double expected = scale0 * 0.75 / 2;
    if (std::abs(tool->Scale() - expected) > 1e-6 * expected)
        return Fail(QStringLiteral("the scale is %1, not %2").arg(tool->Scale()).arg(expected));

    const QImage after = screen->grabWindow(0).toImage();
    after.save(out + QStringLiteral("/after.png"));
    if (Colours(before) < 8 || Colours(after) < 8) return Fail("the screen does not show the map");
    if (before == after) return Fail("the screen did not change");

    // The first close goes to the tool, which closes the window.
    window->close();
    Settle(100);
    if (tool->Form()) return Fail("the window stayed after closing it");
    std::printf("OK: scale %.1f to %.1f, centre %.1f %.1f\n", scale0, tool->Scale(), centre.X, centre.Y);
    delete world;
    return 0;
}
