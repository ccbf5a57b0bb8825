// The explorer and the property editor as the main tool opens them on its
// messages, used as a person would: nodes opened and closed, a command of
// the explorer's menu, a value typed into the property editor.
#include "gui/inspect/inspectforms.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

class TInspected : public TOwnerEntity {
    KAVRA_CLASS(TInspected, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TInspected>& b)
    {
        b.prop(
            "Num", [](TInspected* t) { return t->Num; }, [](TInspected* t, qint32 v) { t->Num = v; });
        b.prop(
            "Text", [](TInspected* t) { return t->Text; },
            [](TInspected* t, const QString& v) { t->Text = v; });
        b.prop(
            "Ref", [](TInspected* t) { return t->Ref(); }, [](TInspected* t, TElement* e) { t->SetRef(e); });
    }
    TElement* Ref() const { return ElementFromHandle(m_ref); }
    void SetRef(TElement* e) { m_ref = e ? ElementHandle(e) : 0; }
    qint32 Num = 0;
    QString Text;

private:
    quint32 m_ref = 0;
};
KAVRA_IMPLEMENT(TInspected, "InspectTest")

// A map view as far as the property editor sees it: a tool of the main
// tool that counts the messages asking it to draw again.
class TRedrawCounter : public TTool {
    KAVRA_CLASS(TRedrawCounter, TTool)
public:
    static void DescribeClass(TClassBuilder<TRedrawCounter>&) { }
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        TTool::HandleMessage(message, handled);
        if (!handled && message && message->Message == 34 && !message->Data()) ++redraws;
    }
    int redraws = 0;
};
KAVRA_IMPLEMENT(TRedrawCounter, "InspectTest")

// A class nobody registers for scripts.
class THidden : public TOwnerEntity {
    KAVRA_CLASS(THidden, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<THidden>&) { }
};
KAVRA_IMPLEMENT(THidden, "InspectTest")

class Inspection : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterInspectionClasses();
        static bool once = false;
        if (!once) {
            once = true;
            RegisterKavraClass<TInspected>();
        }
        ASSERT_TRUE(dir.isValid());
        savedRoot = GetRootDirectory();
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        main = new TMainTool();
        world = main->CreateWorld();
        InstallInspectionWindows();
        root = new TInspected();
        root->SetName(QStringLiteral("Root"));
        world->ObjectModel()->AddElement(root);
        for (const char* n : {"A", "B", "C"}) {
            auto* c = new TInspected();
            c->SetName(QString::fromLatin1(n));
            root->AddElement(c);
            kids << c;
        }
        hidden = new THidden();
        hidden->SetName(QStringLiteral("H"));
        kids[0]->AddElement(hidden);
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QTest::qWait(0);
        ProcessPendingMessages();
        SetExplorerViewMaker(nullptr);
        SetPropertyEditorViewMaker(nullptr);
        delete world;
        SetRootDirectory(savedRoot);
    }
    template <class W> QList<W*> Windows()
    {
        QList<W*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<W*>(w); f && f->isVisible()) out << f;
        return out;
    }
    static int RowOf(QTableWidget* grid, const QString& name)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == name) return r;
        return -1;
    }

    QTemporaryDir dir;
    QString savedRoot;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TInspected* root = nullptr;
    QList<TInspected*> kids;
    THidden* hidden = nullptr;
};

TEST_F(Inspection, ExplorerOpensNodesLazilyAndItsCommandsReachTheMainTool)
{
    main->PostMsg(tm_Explore, nullptr, root, false);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TExplorerForm>().size(), 1);
    TExplorerForm* form = Windows<TExplorerForm>().first();
    EXPECT_EQ(S(form->windowTitle()), "Prohlížeč modelu");
    QTreeWidget* tree = form->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(S(top->text(0)), "Root");
    EXPECT_EQ(top->childCount(), 1);  // the placeholder
    EXPECT_EQ(S(form->StatusText()), "Root (TInspected) R+");
    EXPECT_EQ(form->List()->count(), 3);

    top->setExpanded(true);
    ASSERT_EQ(top->childCount(), 3);
    EXPECT_EQ(S(top->child(0)->text(0)), "A");
    EXPECT_EQ(S(top->child(2)->text(0)), "C");
    EXPECT_EQ(top->child(0)->childCount(), 1);  // H below A
    EXPECT_EQ(top->child(1)->childCount(), 0);

    // Closing and opening reads the model again.
    auto* d = new TInspected();
    d->SetName(QStringLiteral("D"));
    root->AddElement(d);
    top->setExpanded(false);
    EXPECT_EQ(top->childCount(), 1);
    top->setExpanded(true);
    EXPECT_EQ(top->childCount(), 4);

    // An unregistered class: " R-".
    top->child(0)->setExpanded(true);
    tree->setCurrentItem(top->child(0)->child(0));
    EXPECT_EQ(S(form->StatusText()), "H (THidden) R-");
    EXPECT_EQ(form->List()->count(), 0);

    // "Vlastnosti" opens the property editor on the selected element.
    tree->setCurrentItem(top->child(1));
    ASSERT_TRUE(form->RunCommand(QStringLiteral("Vlastnosti")));
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TFProp>().size(), 1);
    EXPECT_EQ(S(Windows<TFProp>().first()->ClassLabel()->text()), "B : TInspected");

    // The owners explorer.
    main->PostMsg(tm_ExploreOwners, nullptr, hidden, false);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TExplorerForm>().size(), 2);
    TExplorerForm* owners = nullptr;
    for (TExplorerForm* f : Windows<TExplorerForm>())
        if (f != form) owners = f;
    EXPECT_EQ(S(owners->windowTitle()), "Model vlastníků");
    owners->Tree()->topLevelItem(0)->setExpanded(true);
    EXPECT_EQ(S(owners->Tree()->topLevelItem(0)->child(0)->text(0)), "A");

    // Closing frees the tool.
    const int tools = main->Tools()->Count();
    form->close();
    QTest::qWait(0);
    EXPECT_EQ(main->Tools()->Count(), tools - 1);
}

// The third view of the detail list: the columns come from the system
// register's class model of the class that the selected element's class
// model names as its sub-class, a caption per property model (its alias,
// else the property's name), and stay until both class models change.
class ExplorerColumns : public Inspection {
protected:
    void SetUp() override
    {
        Inspection::SetUp();
        if (HasFatalFailure()) return;
        TRegisterClassModels* models = world->SystemRegister()->ClassModels();
        models->SetNewClassName(QStringLiteral("TInspected"));
        auto* inspected = dynamic_cast<TRegisterClassModel*>(models->ActualItem());
        ASSERT_NE(inspected, nullptr);
        inspected->SubClass = QStringLiteral("TInspected");
        for (const auto& [name, alias] : {std::pair {"Num", "Číslo"}, {"Text", ""}, {"Chybi", "Chybí"}}) {
            auto* p = new TRegisterPropertyModel();
            p->SetName(QString::fromUtf8(name));
            p->Alias = QString::fromUtf8(alias);
            inspected->PropertyModels()->AddElement(p);
        }
        for (int i = 0; i < kids.size(); ++i) {
            kids[i]->Num = 10 + i;
            kids[i]->Text = QStringLiteral("t%1").arg(i);
        }
    }
    static QList<QStringList> Rows(QTreeWidget* list)
    {
        QList<QStringList> rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list->columnCount(); ++c) row << list->topLevelItem(r)->text(c);
            rows << row;
        }
        return rows;
    }
    static QStringList Header(QTreeWidget* list)
    {
        QStringList h;
        for (int c = 0; c < list->columnCount(); ++c) h << list->headerItem()->text(c);
        return h;
    }
};

TEST_F(ExplorerColumns, TheListWithPropertiesShowsTheSubClassModelsColumns)
{
    const QStringList columns {"Name", "Číslo", "Text", "Chybí"};
    TExplorer explorer;
    struct Step {
        const char* what;
        TElement* element;
        bool owners;
        QStringList columns;
        QList<QStringList> rows;
    };
    const Step steps[] = {
        {"the root: its children by the sub-class model", root, false, columns,
            {{"A", "10", "t0", ""}, {"B", "11", "t1", ""}, {"C", "12", "t2", ""}}},
        {"a class without a model: both models changed, no property columns", kids[0]->Get(0), false,
            {"Name"}, {}},
        {"a child with a model again", kids[0], false, columns, {{"H", "", "", ""}}},
        {"owners: the design's columns", hidden, true, {"Name", "Count", "Owners"}, {{"A", "1", "1"}}},
    };
    for (const Step& step : steps) {
        const TExplorerDetail detail = explorer.DetailList(step.element, step.owners);
        EXPECT_EQ(detail.columns, step.columns) << step.what;
        EXPECT_EQ(detail.rows, step.rows) << step.what;
    }

    // Another sub-class model gives its own columns: the object model's
    // class (an owner entity) names the owner entity, whose model shows
    // "Num" under the caption "N".
    TRegisterClassModels* models = world->SystemRegister()->ClassModels();
    models->SetNewClassName(QStringLiteral("TOwnerEntity"));
    auto* entityModel = dynamic_cast<TRegisterClassModel*>(models->ActualItem());
    ASSERT_NE(entityModel, nullptr);
    entityModel->SubClass = QStringLiteral("TOwnerEntity");
    auto* num = new TRegisterPropertyModel();
    num->SetName(QStringLiteral("Num"));
    num->Alias = QStringLiteral("N");
    entityModel->PropertyModels()->AddElement(num);
    const TExplorerDetail top = explorer.DetailList(world->ObjectModel(), false);
    EXPECT_EQ(top.columns, (QStringList {"Name", "N"}));
    EXPECT_TRUE(top.rows.contains(QStringList {"Root", "0"}));
    // The root's own model is still found below the owner entity's.
    EXPECT_EQ(explorer.DetailList(root, false).columns, columns);
}

TEST_F(ExplorerColumns, TheColumnsButtonShowsTheListWithPropertiesInTheWindow)
{
    main->PostMsg(tm_Explore, nullptr, root, false);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TExplorerForm>().size(), 1);
    TExplorerForm* form = Windows<TExplorerForm>().first();
    EXPECT_FALSE(form->List()->isHidden());
    EXPECT_TRUE(form->ColumnList()->isHidden());
    auto* bar = form->findChild<QToolBar*>();
    QAction* button = form->findChild<QAction*>(QStringLiteral("ColumnsButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(S(button->toolTip()), "Obsah pravého okna zobrazí jako seznam s vlastnostmi");
    QTest::mouseClick(bar->widgetForAction(button), Qt::LeftButton);
    ASSERT_TRUE(form->ShowsColumns());
    EXPECT_TRUE(form->List()->isHidden());
    EXPECT_FALSE(form->ColumnList()->isHidden());
    EXPECT_EQ(Header(form->ColumnList()), (QStringList {"Name", "Číslo", "Text", "Chybí"}));
    EXPECT_EQ(Rows(form->ColumnList()),
        (QList<QStringList> {{"A", "10", "t0", ""}, {"B", "11", "t1", ""}, {"C", "12", "t2", ""}}));

    // A value changed shows when the node is selected again.
    kids[1]->Num = 99;
    QTreeWidgetItem* top = form->Tree()->topLevelItem(0);
    top->setExpanded(true);
    form->Tree()->setCurrentItem(top->child(0));
    EXPECT_EQ(Rows(form->ColumnList()), (QList<QStringList> {{"H", "", "", ""}}));
    form->Tree()->setCurrentItem(top);
    EXPECT_EQ(Rows(form->ColumnList()).value(1), (QStringList {"B", "99", "t1", ""}));

    // "Detail" hides the view shown; "Seznam" brings the plain list back.
    QAction* detail = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QLatin1String("Detail")) detail = a;
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(bar->widgetForAction(detail), Qt::LeftButton);
    EXPECT_TRUE(form->ColumnList()->isHidden());
    QTest::mouseClick(bar->widgetForAction(detail), Qt::LeftButton);
    EXPECT_FALSE(form->ColumnList()->isHidden());
    QAction* plain = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QLatin1String("Seznam")) plain = a;
    ASSERT_NE(plain, nullptr);
    QTest::mouseClick(bar->widgetForAction(plain), Qt::LeftButton);
    EXPECT_FALSE(form->ShowsColumns());
    EXPECT_FALSE(form->List()->isHidden());
    EXPECT_TRUE(form->ColumnList()->isHidden());
    EXPECT_EQ(form->List()->count(), 3);
}

// The nodes' pictures: the system register's image list, each name taken
// from the program's root directory, grey transparent, a picture that
// cannot be read left out of the count; a node shows its class model's
// picture, and its selected picture while it is selected; a class without
// a model shows none.
TEST_F(ExplorerColumns, NodesShowTheirClassModelsPictures)
{
    const auto picture = [this](const char* name, QColor colour) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        image.setPixel(0, 0, qRgb(128, 128, 128));
        ASSERT_TRUE(image.save(dir.path() + QLatin1Char('/') + QLatin1String(name)));
    };
    picture("red.png", Qt::red);
    picture("blue.png", Qt::blue);
    TStringListElement* images = world->SystemRegister()->Images();
    for (const char* name : {"red.png", "missing.png", "blue.png"}) images->AddString(QLatin1String(name));
    auto* model = dynamic_cast<TRegisterClassModel*>(
        world->SystemRegister()->ClassModels()->GetItemForClassName(QStringLiteral("TInspected")));
    ASSERT_NE(model, nullptr);
    model->ImageIndex = 0;
    model->ImageSelectedIndex = 1;  // blue: the missing picture is not counted

    main->PostMsg(tm_Explore, nullptr, root, false);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TExplorerForm>().size(), 1);
    QTreeWidgetItem* node = Windows<TExplorerForm>().first()->Tree()->topLevelItem(0);
    ASSERT_NE(node, nullptr);
    const QIcon icon = node->icon(0);
    ASSERT_FALSE(icon.isNull());
    const QImage plain = icon.pixmap(16, QIcon::Normal).toImage();
    EXPECT_EQ(plain.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(icon.pixmap(16, QIcon::Selected).toImage().pixelColor(8, 8), QColor(Qt::blue));

    // Down to the element of a class without a model: no picture.
    node->setExpanded(true);
    QTreeWidgetItem* a = node->child(0);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->icon(0).isNull());
    a->setExpanded(true);
    ASSERT_GT(a->childCount(), 0);
    EXPECT_EQ(a->child(0)->text(0), QStringLiteral("H"));
    EXPECT_TRUE(a->child(0)->icon(0).isNull());
}

TEST_F(Inspection, TheWatchWindowFollowsTheSelectedNode)
{
    kids[0]->Num = 7;
    kids[1]->Num = 8;
    main->PostMsg(tm_Explore, nullptr, root, false);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TExplorerForm>().size(), 1);
    TExplorerForm* form = Windows<TExplorerForm>().first();
    QTreeWidget* tree = form->Tree();
    QTreeWidgetItem* top = tree->topLevelItem(0);
    top->setExpanded(true);
    tree->setCurrentItem(top->child(0));

    // The watch button of the tool bar, clicked.
    auto* bar = form->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* button = form->findChild<QAction*>(QStringLiteral("WatchButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(bar->widgetForAction(button), Qt::LeftButton);
    ASSERT_EQ(Windows<TWatchForm>().size(), 1);
    TWatchForm* watch = Windows<TWatchForm>().first();
    EXPECT_EQ(S(watch->windowTitle()), "WatchForm");
    QTableWidget* grid = watch->Grid();
    ASSERT_EQ(grid->rowCount(), 10);
    EXPECT_EQ(S(grid->horizontalHeaderItem(0)->text()), "Property");
    EXPECT_EQ(S(grid->horizontalHeaderItem(1)->text()), "Value");

    // A line typed into the first column and ended with Enter; a double
    // click evaluates it against the selected node's element.
    const QPoint first = grid->visualItemRect(grid->item(0, 0)).center();
    // Keys go to the active window, as a person's do.
    watch->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(watch));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Num"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_EQ(S(grid->item(0, 0)->text()), "Num");
    // Typed, not yet evaluated.
    EXPECT_EQ(S(grid->item(0, 1)->text()), "");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(S(grid->item(0, 1)->text()), "7");

    // Another node selected: the watches run against its element.
    tree->setCurrentItem(top->child(1));
    EXPECT_EQ(S(grid->item(0, 1)->text()), "8");
    // The model changed under them: a double click shows it.
    kids[1]->Num = 80;
    EXPECT_EQ(S(grid->item(0, 1)->text()), "8");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(S(grid->item(0, 1)->text()), "80");

    // The button again closes the window; closed by its frame, it goes too.
    QTest::mouseClick(bar->widgetForAction(button), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(Windows<TWatchForm>().size(), 0);
    QTest::mouseClick(bar->widgetForAction(button), Qt::LeftButton);
    ASSERT_EQ(Windows<TWatchForm>().size(), 1);
    Windows<TWatchForm>().first()->close();
    QTest::qWait(10);
    EXPECT_EQ(Windows<TWatchForm>().size(), 0);
    tree->setCurrentItem(top->child(0));

    // Closing the explorer with its watches open takes them along; the
    // windows closed one after the other from a list taken before, as the
    // main window closes the engine's windows when it ends, are all still
    // there when their turn comes.
    QTest::mouseClick(bar->widgetForAction(button), Qt::LeftButton);
    ASSERT_EQ(Windows<TWatchForm>().size(), 1);
    const QList<QWidget*> windows = {form, Windows<TWatchForm>().first()};
    for (QWidget* w : windows) {
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    QTest::qWait(10);
    EXPECT_EQ(Windows<TWatchForm>().size(), 0);
}

TEST_F(Inspection, PropertyEditorListsSetsAndOpensObjectProperties)
{
    kids[1]->Num = 5;
    kids[1]->SetRef(kids[2]);
    main->PostMsg(tm_EditElement, nullptr, kids[1], false);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TFProp>().size(), 1);
    TFProp* form = Windows<TFProp>().first();
    EXPECT_EQ(S(form->Pages()->tabText(0)), "TOwnerEntity");
    EXPECT_TRUE(form->Pages()->isTabEnabled(0));
    QTableWidget* base = form->Grid(0);
    QTableWidget* own = form->Grid(1);
    EXPECT_GE(RowOf(base, "Name"), 0);
    ASSERT_EQ(own->rowCount(), 3);
    EXPECT_EQ(S(own->item(0, 0)->text()), "Num");
    EXPECT_EQ(S(own->item(0, 1)->text()), "5");
    EXPECT_EQ(S(own->item(2, 1)->text()), "C");

    // A value typed into a row sets the property, and the views are asked
    // to draw again.
    auto* view = new TRedrawCounter();
    main->AddTool(view);
    own->item(1, 1)->setText(QStringLiteral("nový text"));
    QTest::qWait(0);
    ProcessPendingMessages();
    EXPECT_EQ(S(kids[1]->Text), "nový text");
    EXPECT_EQ(S(form->Grid(1)->item(1, 1)->text()), "nový text");
    EXPECT_EQ(view->redraws, 1);
    // The first row of a page changes nothing and draws nothing.
    form->Grid(1)->item(0, 1)->setText(QStringLiteral("9"));
    QTest::qWait(0);
    ProcessPendingMessages();
    EXPECT_EQ(kids[1]->Num, 5);
    EXPECT_EQ(view->redraws, 1);

    // An object property opens another editor on its object.
    QTableWidget* grid = form->Grid(1);
    const QPoint at = grid->visualItemRect(grid->item(2, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    ProcessPendingMessages();
    ASSERT_EQ(Windows<TFProp>().size(), 2);
    EXPECT_EQ(kids[1]->Ref(), kids[2]);

    // A tool without input does nothing; closing frees the tool.
    TObjectPropertyEditor none;
    none.DoIt();
    EXPECT_EQ(none.Rows(1).size(), 0);
    const int tools = main->Tools()->Count();
    form->close();
    QTest::qWait(0);
    EXPECT_EQ(main->Tools()->Count(), tools - 1);
}

}  // namespace
