// The tree view opened a level at a time along children or owners, with
// stop classes, the status line, the selected path and the refresh against
// the model; the list view's columns, captions, checks by property, and the
// scripts of selection, check changes and column clicks.
#include "core/model/registry.h"
#include "gis/controlsex/viewcontrols.h"
#include "gis/tools/tooltest_test.h"

#include <memory>

namespace {

class ViewControls : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterViewControlClasses();
        model = std::make_unique<TOwnerEntity>();
        model->SetName("model");
        for (const char* name : {"a", "b", "c"}) {
            auto* child = new TOwnerEntity();
            child->SetName(name);
            model->AddElement(child);
        }
        auto* grand = new TOwnerElement();
        grand->SetName("a1");
        static_cast<TEntity*>(model->Get(0))->AddElement(grand);
    }
    QStringList Scripts()
    {
        DrainEngineMessages();
        QStringList s = main->scripts;
        main->scripts.clear();
        return s;
    }
    static QStringList Texts(const TKavra_TreeView::TNode* node)
    {
        QStringList t;
        for (const auto& c : node->children) t << c->text;
        return t;
    }
    std::unique_ptr<TOwnerEntity> model;
};

TEST_F(ViewControls, TheTreeOpensALevelAtATime)
{
    TKavra_TreeView tree;
    tree.OnSelectScript = "vyber.oil";
    tree.SetInput(model.get());
    tree.SetInput(model.get());
    ASSERT_EQ(tree.Roots().size(), 2u);  // the roots before stay
    EXPECT_EQ(Scripts(), (QStringList {"vyber.oil", "vyber.oil"}));
    TKavra_TreeView::TNode* root = tree.Roots()[1].get();
    EXPECT_EQ(tree.SelectedNode(), root);
    EXPECT_EQ(tree.SelectedElement(), model.get());
    // Closed: the placeholder of the first element only.
    EXPECT_EQ(Texts(root), QStringList {"a"});
    tree.Expand(root);
    EXPECT_EQ(Texts(root), (QStringList {"a", "b", "c"}));
    // The former placeholder got its own placeholder; the empty ones none.
    EXPECT_TRUE(TKavra_TreeView::HasButton(root->children[0].get()));
    EXPECT_FALSE(TKavra_TreeView::HasButton(root->children[1].get()));

    tree.Select(root->children[0].get());
    tree.Expand(root->children[0].get());
    tree.Select(root->children[0]->children[0].get());
    EXPECT_EQ(tree.SelectedPath(), QStringLiteral("model.a.a1"));
    // An element of a class not registered for scripts.
    EXPECT_TRUE(tree.StatusText.startsWith("a1 (TOwnerElement)"));

    // Closing and opening again reads the model anew.
    auto* d = new TOwnerEntity();
    d->SetName("d");
    model->AddElement(d);
    tree.Collapse(root);
    EXPECT_EQ(Texts(root), QStringList {"a"});
    EXPECT_EQ(tree.SelectedNode(), root);
    tree.Expand(root);
    EXPECT_EQ(Texts(root), (QStringList {"a", "b", "c", "d"}));

    // None removes every node.
    tree.SetInput(nullptr);
    EXPECT_TRUE(tree.Roots().empty());
    EXPECT_EQ(tree.SelectedNode(), nullptr);
}

TEST_F(ViewControls, StopClassesOwnersAndRefresh)
{
    TKavra_TreeView tree;
    tree.SetStopClassList("TOwnerEntity, TNeniTrida");
    tree.SetInput(model.get());
    EXPECT_FALSE(TKavra_TreeView::HasButton(tree.Roots()[0].get()));
    tree.SetStopClassList(QString());
    tree.SetInput(nullptr);

    // Along the owners: a1's owner is a.
    TKavra_TreeView owners;
    owners.ShowOwners = true;
    TElement* a1 = static_cast<TEntity*>(model->Get(0))->Get(0);
    owners.SetInput(a1);
    EXPECT_EQ(Texts(owners.Roots()[0].get()), QStringList {"a"});

    // Refresh: an element gone and one added are followed; the selection on
    // a node that went moves to its parent and its script is posted.
    tree.OnSelectScript = "s.oil";
    tree.SetInput(model.get());
    TKavra_TreeView::TNode* root = tree.Roots()[0].get();
    tree.Expand(root);
    tree.Select(root->children[1].get());  // b
    Scripts();
    model->FreeElement(model->Get(1));
    auto* e = new TOwnerEntity();
    e->SetName("e");
    model->AddElement(e);
    tree.SetPropertyStringByName("Check", "True");
    EXPECT_EQ(Texts(root), (QStringList {"a", "c", "e"}));
    EXPECT_EQ(tree.SelectedNode(), root);
    EXPECT_EQ(tree.SelectedElement(), model.get());
    EXPECT_EQ(Scripts(), QStringList {"s.oil"});
}

class TFlagged : public TOwnerElement {
    KAVRA_CLASS(TFlagged, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TFlagged>& b)
    {
        b.prop(
            "Hotovo", [](TFlagged* t) { return t->done; }, [](TFlagged* t, bool v) { t->done = v; });
        b.prop(
            "Plocha", [](TFlagged* t) { return t->area; },
            [](TFlagged* t, const QString& v) { t->area = v; });
    }
    bool done = false;
    QString area;
};
KAVRA_IMPLEMENT(TFlagged, "ViewControlsTest")

TEST_F(ViewControls, TheListShowsColumnsAndPostsItsScripts)
{
    RegisterKavraClass<TFlagged>();
    TOwnerEntity rows;
    for (int i = 0; i < 3; ++i) {
        auto* r = new TFlagged();
        r->SetName(QStringLiteral("r%1").arg(i));
        r->done = i == 1;
        r->area = QStringLiteral("%1.5").arg(i);
        rows.AddElement(r);
    }
    TKavra_ListView list;
    list.SetPropertyStringByName("OnChangeScript", "zmena.oil");
    list.SetPropertyStringByName("OnSelectScript", "vyber.oil");
    list.CheckBoxes = true;
    list.CheckByProperty = true;
    list.CheckPropertyName = "Hotovo";
    TKavra_ListColumns* columns = list.Columns();
    columns->SetPropertyStringByName("NextColumnName", "Plocha ha");
    columns->LastColumn()->PropertyName = "Plocha";
    columns->SetPropertyStringByName("NextColumnName", "Prazdny");
    EXPECT_EQ(list.FindElementName("COLUMNS"), columns);

    list.SetInput(&rows);
    // Checked by the property without reporting a change.
    EXPECT_TRUE(Scripts().isEmpty());
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_TRUE(list.HasNameColumn());
    ASSERT_EQ(list.ListColumns().size(), 3u);
    EXPECT_EQ(list.ListColumns()[0].caption, QStringLiteral("Name"));
    EXPECT_EQ(list.ListColumns()[0].width, -2);
    EXPECT_EQ(list.ListColumns()[1].width, -1);
    EXPECT_EQ(list.Items()[1].caption, QStringLiteral("r1"));
    EXPECT_EQ(list.Items()[1].subItems, (QStringList {"1.5", ""}));
    EXPECT_EQ(list.Items()[0].checked, false);
    EXPECT_EQ(list.Items()[1].checked, true);

    list.SetItemChecked(2, true);
    list.SetItemChecked(2, true);  // no change
    EXPECT_EQ(Scripts(), QStringList {"zmena.oil"});
    EXPECT_EQ(list.ChangedElement(), rows.Get(2));
    EXPECT_TRUE(list.ChangedIsChecked());
    list.SelectItem(0);
    EXPECT_EQ(Scripts(), QStringList {"vyber.oil"});
    EXPECT_EQ(list.SelectedElement(), rows.Get(0));

    // Column clicks with AutoSort: the "Name" column is none, -1.
    list.AutoSort = true;
    list.SetPropertyStringByName("OnColumnClickScript", "sloupec.oil");
    EXPECT_TRUE(list.ColumnsClickable());
    list.ColumnClick(1);
    EXPECT_EQ(list.ActualColumn(), columns->Column(0));
    EXPECT_EQ(list.SortByIndex, 0);
    EXPECT_TRUE(list.SortOrder);
    list.ColumnClick(0);
    EXPECT_EQ(list.ActualColumn(), nullptr);
    EXPECT_EQ(list.SortByIndex, -1);
    EXPECT_FALSE(list.SortOrder);
    EXPECT_EQ(Scripts(), (QStringList {"sloupec.oil", "sloupec.oil"}));

    // Without the "Name" column the captions come from the first column.
    list.NoAutoNameColumn = true;
    list.SetInput(&rows);
    EXPECT_FALSE(list.HasNameColumn());
    EXPECT_EQ(list.ListColumns().size(), 2u);
    EXPECT_EQ(list.Items()[2].caption, QStringLiteral("2.5"));
    EXPECT_EQ(list.Items()[2].subItems, QStringList {""});
    list.SetInput(nullptr);
}

}  // namespace
