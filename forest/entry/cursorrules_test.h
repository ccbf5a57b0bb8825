#pragma once
// A world whose object model holds a cursor-rule tree, and a flat accessor
// for the rules whose actions are logged and whose condition value is set
// by the test.
#include "forest/entry/cursorrules.h"

#include "core/tools/world.h"
#include "forest/flat/flataccessor.h"
#include "platform/ui/headlessui.h"

#include <QStringList>

#include <gtest/gtest.h>

inline QStringList& ActionLog()
{
    static QStringList log;
    return log;
}
inline qint32& TestStav()
{
    static qint32 v = 0;
    return v;
}

// The accessor the rules create in tests: "TestStav" for conditions, Boolean
// actions that log their name.
class TTestPrezCele : public TLHCPrezCele {
    KAVRA_CLASS(TTestPrezCele, TLHCPrezCele)
public:
    static void DescribeClass(TClassBuilder<TTestPrezCele>& b)
    {
        b.prop(
            "TestStav", [](TTestPrezCele*) { return TestStav(); },
            [](TTestPrezCele*, qint32 v) { TestStav() = v; });
        b.writeOnly(
            "Prepocti", [](TTestPrezCele*, bool v) { ActionLog() << QStringLiteral("Prepocti=%1").arg(v); });
        b.writeOnly("Uloz", [](TTestPrezCele*, bool v) { ActionLog() << QStringLiteral("Uloz=%1").arg(v); });
        b.writeOnly("ObnovObrazovku",
            [](TTestPrezCele*, bool v) { ActionLog() << QStringLiteral("ObnovObrazovku=%1").arg(v); });
    }
};
// The class description, inline so that several test files may include this.
inline const TClassInfo& TTestPrezCele::StaticClass()
{
    static const TClassInfo* ci
        = dx::detail::BuildClassInfo<TTestPrezCele>("TTestPrezCele", &TLHCPrezCele::StaticClass(), "test");
    return *ci;
}

class RuleWorld : public ::testing::Test {
protected:
    TWorld* world = nullptr;
    TPohybKurzoru* root = nullptr;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;

    void SetUp() override
    {
        RegisterForestEntryClasses();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        world = new TWorld();
        SetWorld(world);
        root = new TPohybKurzoru();
        root->SetName(QStringLiteral("PohybKurzoru"));
        world->ObjectModel()->AddElement(root);
        SetCursorAccessorClass(&TTestPrezCele::StaticClass());
        ActionLog().clear();
        TestStav() = 0;
    }
    void TearDown() override
    {
        SetCursorAccessorClass(nullptr);
        SetWorld(nullptr);
        delete world;
        scope.reset();
    }

    // The entity of a field key (made when missing).
    TOwnerEntity* Field(const QString& key)
    {
        for (int i = 0; i < root->Count(); ++i)
            if (root->Get(i)->Name() == key) return static_cast<TOwnerEntity*>(root->Get(i));
        auto* f = new TOwnerEntity();
        f->SetName(key);
        root->AddElement(f);
        return f;
    }
    // A jump rule "<condition>::<direction>" with its target (none when empty).
    TPodminkaSkoku* Jump(const QString& key, const QString& podminka, const QString& target)
    {
        auto* r = new TPodminkaSkoku();
        r->SetName(QStringLiteral("skok"));
        r->FPodminka = podminka;
        if (!target.isEmpty()) {
            auto* t = new TOkynkoTlacitko();
            t->SetName(target);
            r->AddElement(t);
        }
        Field(key)->AddElement(r);
        return r;
    }
    template <class T> T* Action(const QString& key, const QString& action, const QString& condition)
    {
        auto* r = new T();
        r->SetName(action);
        r->FPodminka = condition;
        Field(key)->AddElement(r);
        return r;
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }
};
