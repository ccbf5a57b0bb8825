// The layer import window under the offscreen platform: the files of a
// block folder by the first type's masks, a double click making a layer
// line, a button running its command on the current row, OK giving the
// edited rows back to the dialog tool.
#include "gis/exchange/modelscript/window/layerimportform.h"

#include "core/registration.h"
#include "core/values/values.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace layerimportform_test {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "layerimportform_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(QApplication::instance());
}

QPushButton* Button(QWidget* w, const QString& caption)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

TEST(LayerImportWindow, FilesBecomeRowsAndOkHandsThemOver)
{
    App();
    RegisterCoreClasses();
    QTemporaryDir dir;
    const QString block = dir.filePath(QStringLiteral("MAPA.BLK"));
    ASSERT_TRUE(QDir().mkpath(block));
    for (const char* f : {"TN.ARE", "TN.LIN", "INFO.TXT"}) {
        QFile file(QDir(block).filePath(QString::fromLatin1(f)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    InstallLayerImportWindow();
    TLayerImportDialog dialog;
    dialog.InitialDir = block;
    QTimer::singleShot(0, [&] {
        auto* window = dynamic_cast<TF_layimpForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("F_layimpForm"));
        ASSERT_EQ(window->Files()->count(), 2);  // INFO.TXT is no block file
        window->Files()->setCurrentRow(0);
        EXPECT_EQ(window->SizeLabel()->text(), QStringLiteral("5"));
        window->AddFile(window->Files()->item(0)->text());
        EXPECT_EQ(window->Grid()->item(0, 0)->text(), QStringLiteral("ARE=") + block);
        Button(window, QStringLiteral("*"))->click();
        Button(window, QStringLiteral("+"))->click();
        window->Grid()->setCurrentCell(1, 0);
        window->Grid()->item(1, 0)->setText(QStringLiteral("DRUH=1,2"));
        Button(window, QStringLiteral("!"))->click();
        Button(window, QStringLiteral("OK"))->click();
    });
    dialog.DoIt();
    SetLayerImportShow(nullptr);
    SetLayerImportColorAsk(nullptr);
    std::unique_ptr<TStringListElement> out(dynamic_cast<TStringListElement*>(dialog.Output()));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->Count(), 2);
    EXPECT_EQ(out->Get(0)->GetName(), QStringLiteral("ARE"));
    EXPECT_EQ(out->Get(0)->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("+*.BLK"));
    // A name without a sign is left alone by "!".
    EXPECT_EQ(out->Get(1)->GetName(), QStringLiteral("DRUH"));
}

}  // namespace layerimportform_test
