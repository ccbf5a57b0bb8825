// The comparison of two element trees, the class settings of the compare
// script and the stop classes, and the message group.
#include "gis/comparison/compare.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/values/values.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TOwnerEntity* Entity(const char* name, std::initializer_list<TElement*> children = {})
{
    auto* e = new TOwnerEntity();
    e->SetName(QLatin1String(name));
    for (TElement* c : children) e->AddElement(c);
    return e;
}

TStringElement* Text(const char* name, const char* value)
{
    auto* s = new TStringElement();
    s->SetName(QLatin1String(name));
    s->SetAsString(QLatin1String(value));
    return s;
}

class Comparison : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterComparisonClasses();
    }
    // Runs the comparison.
    void Run(TElement* left, TElement* right)
    {
        model->SetModel1(left);
        model->SetModel2(right);
    }
    TCompareNode* Node(TCompareNode* parent, const QString& name)
    {
        for (int i = 0; i < parent->Nodes()->Count(); ++i)
            if (auto* n = parent->GetCompareNode(i); n && n->GetName() == name) return n;
        return nullptr;
    }

    // The trees are the holder's; a comparison shares them.
    TOwnerEntity* Hold(TOwnerEntity* tree)
    {
        holder.AddElement(tree);
        return tree;
    }

    TOwnerEntity holder;
    TOwnerEntity* left = Hold(Entity("L", {Text("a", "1"), Entity("b", {Text("c", "2")})}));
    TOwnerEntity* right = Hold(Entity("R", {Text("A", "1"), Entity("B", {Text("C", "9")})}));
    std::unique_ptr<TCompareModel> model = std::make_unique<TCompareModel>();
};

}  // namespace

TEST_F(Comparison, TreesOfTheSameNamesAreTheSameWithoutAScript)
{
    Run(left, right);
    EXPECT_EQ(model->Status, csOK);
    EXPECT_EQ(model->GlobalStatus, csOK);
    EXPECT_EQ(model->Differences, 0);
    EXPECT_EQ(model->Comment, QStringLiteral("Comparing elements: "));
    TCompareNode* b = Node(model.get(), QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Model2Name(), QStringLiteral("B"));
    ASSERT_NE(Node(b, QStringLiteral("c")), nullptr);
    EXPECT_EQ(Node(b, QStringLiteral("c"))->Status, csOK);
    EXPECT_EQ(model->Nodes()->GetName(), QStringLiteral("NODES"));
    EXPECT_EQ(model->LastProgr, 100);
    // A second run starts again from the beginning.
    Run(left, right);
    EXPECT_EQ(model->LastProgr, 100);
    EXPECT_DOUBLE_EQ(model->ActualIndex, 100);
}

TEST_F(Comparison, MissingElementsOnEitherSide)
{
    left->AddElement(Text("only-left", "x"));
    right->AddElement(Text("only-right", "y"));
    Run(left, right);
    TCompareNode* l = Node(model.get(), QStringLiteral("only-left"));
    TCompareNode* r = Node(model.get(), QStringLiteral("only-right"));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(l->Status, csRightNotFound);
    EXPECT_EQ(r->Status, csLeftNotFound);
    EXPECT_EQ(model->GlobalStatus, csDifference);

    // Only a right element without its counterpart leaves the parent as it was.
    TOwnerEntity* l2 = Hold(Entity("L", {Text("a", "1")}));
    TOwnerEntity* r2 = Hold(Entity("R", {Text("a", "1"), Text("z", "2")}));
    auto m2 = std::make_unique<TCompareModel>();
    m2->SetModel1(l2);
    m2->SetModel2(r2);
    EXPECT_EQ(m2->GlobalStatus, csOK);
    ASSERT_NE(Node(m2.get(), QStringLiteral("z")), nullptr);
    EXPECT_EQ(Node(m2.get(), QStringLiteral("z"))->Status, csLeftNotFound);
}

// Elements of classes that keep no list of their owners (a plain named
// entity) are compared like any other, and freeing the comparison leaves
// both trees whole: a node holding such an element as a child would free it
// while its tree still lists it.
TEST_F(Comparison, TreesWhoseElementsKeepNoOwnersOutliveTheComparison)
{
    auto named = [](const char* name, std::initializer_list<TElement*> children = {}) {
        auto* e = new TNameEntity();
        e->SetName(QLatin1String(name));
        for (TElement* c : children) e->AddElement(c);
        return e;
    };
    TNameEntity* l = named("L", {named("a"), named("b", {named("c")})});
    TNameEntity* r = named("R", {named("a"), named("b", {named("c")}), named("d")});
    TOwnerEntity trees;
    trees.AddElement(l);
    trees.AddElement(r);
    {
        auto m = std::make_unique<TCompareModel>();
        m->SetModel1(l);
        m->SetModel2(r);
        EXPECT_EQ(m->GlobalStatus, csOK);
        EXPECT_EQ(m->Differences, 0);
        // Each right element with a counterpart is compared once: only "d"
        // is one the left lacks.
        QStringList names;
        for (int i = 0; i < m->Nodes()->Count(); ++i)
            names << m->GetCompareNode(i)->GetName() + u':' + QString::number(m->GetCompareNode(i)->Status);
        EXPECT_EQ(names, (QStringList {"a:0", "b:0", "d:1"}));
        TCompareNode* b = Node(m.get(), QStringLiteral("b"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Nodes()->Count(), 1);
    }
    // Both trees as they were.
    ASSERT_EQ(l->Count(), 2);
    ASSERT_EQ(r->Count(), 3);
    EXPECT_EQ(l->Get(1)->GetName(), QStringLiteral("b"));
    EXPECT_EQ(static_cast<TEntity*>(l->Get(1))->Get(0)->GetName(), QStringLiteral("c"));
    EXPECT_EQ(r->Get(2)->GetName(), QStringLiteral("d"));
}

TEST_F(Comparison, PropertiesOfTheCompareScriptAndStopClasses)
{
    TCompareClassModels* script = model->CompareScript();
    script->SetNewClassName(QStringLiteral("TStringElement"));
    auto* strings = dynamic_cast<TCompareClassModel*>(script->ActualItem());
    ASSERT_NE(strings, nullptr);
    strings->KeyProperties()->AddString(QStringLiteral("Name"));
    strings->Properties()->AddString(QStringLiteral("Value"));
    strings->Properties()->AddString(QStringLiteral("Name"));
    script->SetNewClassName(QStringLiteral("TOwnerEntity"));
    model->CompareType = ctCompareAll;

    Run(left, right);
    TCompareNode* b = Node(model.get(), QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    TCompareNode* c = Node(b, QStringLiteral("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Status, csDifference);
    // Value differs and so does Name in letter case only: one entry.
    ASSERT_EQ(c->ErrProps()->Count(), 1);
    EXPECT_EQ(c->ErrProps()->GetNameAtIndex(0), QStringLiteral("Value"));
    EXPECT_EQ(c->ErrProps()->GetString(0),
        QString::number(QStringLiteral("2").compare(QStringLiteral("9"), Qt::CaseInsensitive)));
    EXPECT_EQ(model->Differences, 1);
    EXPECT_EQ(b->GlobalStatus, csDifference);

    // A differing entity is not descended into without CompareThruDifference.
    strings->Properties()->FreeAll();
    script->SetActualClassName(QStringLiteral("TOwnerEntity"));
    auto* entities = dynamic_cast<TCompareClassModel*>(script->ActualItem());
    ASSERT_NE(entities, nullptr);
    entities->Properties()->AddString(QStringLiteral("Name"));
    right->SetName(QStringLiteral("Jiny"));
    Run(left, right);
    EXPECT_EQ(model->Status, csDifference);
    EXPECT_EQ(model->Differences, 1);
    EXPECT_EQ(model->Nodes()->Count(), 0);

    // A stop class is compared itself but not below.
    right->SetName(QStringLiteral("L"));
    auto stopped = std::make_unique<TCompareModel>();
    stopped->StopClasses()->SetNewClassName(QStringLiteral("TOwnerEntity"));
    stopped->SetModel1(left);
    stopped->SetModel2(right);
    EXPECT_EQ(stopped->Status, csOK);
    EXPECT_EQ(stopped->Nodes()->Count(), 0);
}

TEST_F(Comparison, AnUnknownClassUnderCompareAll)
{
    model->CompareType = ctCompareAll;
    Run(left, right);
    EXPECT_EQ(model->Status, csClassNotFound);
    EXPECT_EQ(model->Differences, 1);
}

namespace {
class TListener : public TOwnerEntity {
    KAVRA_CLASS(TListener, TOwnerEntity)
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        ++heard;
        if (takes) handled = true;
        (void)message;
    }
    int heard = 0;
    bool takes = false;
};
KAVRA_IMPLEMENT(TListener, "CompareTest")
}  // namespace

TEST_F(Comparison, AGroupOffersAMessageToEveryMemberButItsSender)
{
    TGroup group;
    auto* a = new TListener();
    auto* b = new TListener();
    auto* c = new TListener();
    group.AddElement(a);
    group.AddElement(b);
    group.AddElement(c);
    auto* message = new TKavraMessage();
    message->CreateAll(700, b, &group, nullptr, false);
    bool handled = false;
    group.HandleMessage(message, handled);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 0);
    EXPECT_EQ(c->heard, 1);
    EXPECT_FALSE(handled);
    // The first member that handles it ends the round.
    a->takes = true;
    handled = false;
    message->SetSender(nullptr);
    group.HandleMessage(message, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(a->heard, 2);
    EXPECT_EQ(b->heard, 0);
    delete message;

    TGroup empty;
    TKavraMessage* none = nullptr;
    empty.HandleMessage(none, handled);
}
