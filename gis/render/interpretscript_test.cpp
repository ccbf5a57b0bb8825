// Interpret scripts choose a renderer per element: an element rule beats
// class rules, the nearest class beats its ancestors, the script's own
// renderer takes the rest, and of two rules for one class or one element
// the later wins (also when the rules are edited by name). The editing
// properties report what they could not do through Error.
#include "gis/render/interpretscript.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/render/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

// An area class below TAreaElement, as the map's own area classes are.
class TForestArea : public TAreaElement {
    KAVRA_CLASS(TForestArea, TAreaElement)
};
KAVRA_IMPLEMENT(TForestArea, "InterpretScriptTest")

namespace {

// A renderer known by its tag; one may refuse to be reset.
class TTagged : public TInterpret {
public:
    // This class has no KAVRA_CLASS of its own, so its ClassType() is that of TInterpret. Names of
    // rules therefore show "TInterpret" for it, and only the tag tells two such renderers apart.
    explicit TTagged(QString tag, bool failReset = false) : tag(std::move(tag)), failReset(failReset) { }
    void Reset(TDevice* device) override
    {
        // Thrown before the base Reset runs, so a refusing renderer never takes the device.
        if (failReset) throw Exception("Symbol nenalezen");
        TInterpret::Reset(device);
    }
    QString tag;
    bool failReset;
};

// Gives "-" for no renderer, the tag for a tagged one, and the class name for others, which are
// the renderers made by name or read from a file.
QString TagOf(TInterpret* interpret)
{
    auto* tagged = dynamic_cast<TTagged*>(interpret);
    return interpret ? (tagged ? tagged->tag : interpret->ClassType().name) : QStringLiteral("-");
}

template <class T> std::unique_ptr<T> Named(const QString& name)
{
    auto e = std::make_unique<T>();
    e->SetName(name);
    return e;
}

// Each test calls this first, so that it can run alone or in any order. TForestArea must be
// registered too, because some tests name it by text.
void Register()
{
    RegisterRenderClasses();
    RegisterKavraClass<TForestArea>();
}

// Owns the elements that the rules refer to. A rule keeps only a reference number, so the tests
// declare this before the script, and the elements outlive it.
struct Elements {
    std::unique_ptr<TPolyLineElement> line1 = Named<TPolyLineElement>("line1");
    std::unique_ptr<TPolyLineElement> line2 = Named<TPolyLineElement>("line2");
    std::unique_ptr<TAreaElement> area = Named<TAreaElement>("area");
    std::unique_ptr<TForestArea> forest = Named<TForestArea>("forest");
    std::unique_ptr<TForestArea> forest2 = Named<TForestArea>("forest2");
    std::unique_ptr<TPointElement> point = Named<TPointElement>("point");

    // Asks the script for each element in a fixed order: line1, line2, area, forest, forest2,
    // point. The expected lists below are read by these positions.
    QStringList Lookup(TInterpretScript& script)
    {
        QStringList tags;
        for (TElement* e : {(TElement*)line1.get(), (TElement*)line2.get(), (TElement*)area.get(),
                 (TElement*)forest.get(), (TElement*)forest2.get(), (TElement*)point.get()})
            tags << TagOf(script.InterpretForElement(e));
        return tags;
    }
};

TEST(InterpretScript, ElementRulesBeatClassRulesAndTheNearestClassWins)
{
    Register();
    Elements e;
    // The rules are given in every order: the answers do not depend on it.
    const QStringList orders[] = {
        {"line", "area", "forest", "element"},
        {"element", "forest", "area", "line"},
        {"forest", "element", "line", "area"},
    };
    // A new script for each order, so no rule is left over from the one before.
    for (const QStringList& order : orders) {
        TInterpretScript script;
        for (const QString& rule : order) {
            if (rule == "line")
                script.CreateAndAddClass(&TPolyLineElement::StaticClass(), new TTagged("line"));
            if (rule == "area") script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area"));
            if (rule == "forest")
                script.CreateAndAddClass(&TForestArea::StaticClass(), new TTagged("forest"));
            if (rule == "element") script.CreateAndAddInstance(e.forest2.get(), new TTagged("one"));
        }
        // forest2 fits the area, forest and element rules, and the element rule answers. forest
        // takes the forest rule over the area rule, and point fits none of them while the script
        // has no renderer yet.
        EXPECT_EQ(e.Lookup(script), (QStringList {"line", "line", "area", "forest", "one", "-"}))
            << order.join(",").toStdString();
        // Set only after the first lookup, to show that the script's own renderer fills the gap
        // for point but does not displace the forest rule. No element gives no renderer, even with
        // this fallback.
        script.SetInterpret(new TTagged("fallback"));
        EXPECT_EQ(TagOf(script.InterpretForElement(e.point.get())), "fallback");
        EXPECT_EQ(TagOf(script.InterpretForElement(e.forest.get())), "forest");
        EXPECT_EQ(TagOf(script.InterpretForElement(nullptr)), "-");
    }
}

TEST(InterpretScript, ASuperclassRuleTakesTheSubclassRulesUnderIt)
{
    Register();
    Elements e;
    TInterpretScript script;
    // The forest rule and the element rule for area come first, so both stand directly in the
    // script until the area rule arrives.
    TISClass* forest = script.CreateAndAddClass(&TForestArea::StaticClass(), new TTagged("forest"));
    TISInstance* one = script.CreateAndAddInstance(e.area.get(), new TTagged("one"));
    TISClass* area = script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area"));
    // Only the area rule is left at the top: it has taken in the other two, which are neither
    // copied nor freed, as the same pointers are found in its list.
    ASSERT_EQ(script.Instances()->Count(), 1);
    EXPECT_EQ(script.GetInstance(0), area);
    EXPECT_EQ(area->Instances()->Count(), 2);
    EXPECT_GE(area->Instances()->IndexOf(forest), 0);
    EXPECT_GE(area->Instances()->IndexOf(one), 0);
    // The area rule's own renderer appears nowhere here: area has a rule to itself, and both
    // forests take the nearer forest rule.
    EXPECT_EQ(e.Lookup(script), (QStringList {"-", "-", "one", "forest", "forest", "-"}));
    // A class rule has no element, so the part before the bracket is empty.
    EXPECT_EQ(forest->GetName(), "(TForestArea):TInterpret");
    EXPECT_TRUE(script.Interpret() == nullptr);
}

// Of two rules for one class or one element, the one given later answers;
// the rules nested in the earlier one still count.
TEST(InterpretScript, TheLaterOfTwoRulesWins)
{
    Register();
    Elements e;
    TInterpretScript script;
    script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area old"));
    script.CreateAndAddClass(&TForestArea::StaticClass(), new TTagged("forest old"));
    script.CreateAndAddInstance(e.forest2.get(), new TTagged("one old"));
    // The second area rule comes when the first already holds the forest rule and, below that, the
    // rule for forest2. Those two must keep answering, and only the answer for area changes.
    script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area new"));
    EXPECT_EQ(e.Lookup(script), (QStringList {"-", "-", "area new", "forest old", "one old", "-"}));
    script.CreateAndAddClass(&TForestArea::StaticClass(), new TTagged("forest new"));
    script.CreateAndAddInstance(e.forest2.get(), new TTagged("one new"));
    EXPECT_EQ(e.Lookup(script), (QStringList {"-", "-", "area new", "forest new", "one new", "-"}));
    // A third area rule over nested rules that were themselves given twice: the later of each pair
    // must still win after the move.
    script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area newest"));
    EXPECT_EQ(e.Lookup(script), (QStringList {"-", "-", "area newest", "forest new", "one new", "-"}));

    // By name, as a script edits it.
    TInterpretScript byName;
    // Each turn makes a rule of its own: SetNewClassName adds it and makes it the actual item,
    // then the renderer name goes to that item. The result is two rules for one class, not one
    // rule edited twice.
    for (const char* renderer : {"TRectInterpret", "TVirtualInterpret"}) {
        byName.SetNewClassName("TPolyLineElement");
        byName.SetActualInterpretName(renderer);
        ASSERT_FALSE(byName.IsError());
    }
    EXPECT_EQ(TagOf(byName.InterpretForElement(e.line1.get())), "TVirtualInterpret");
    // A find has to agree with the lookup. If it returned the earlier rule, an edit made through
    // it would not change what is drawn.
    byName.SetFindClassName("TPolyLineElement");
    EXPECT_EQ(byName.ActualInterpretName(), "TVirtualInterpret") << "the rule found is the one that answers";
}

// A script read from a model file answers as the one it was written from:
// the later of two rules for a class still wins.
TEST(InterpretScript, AScriptFromAFileKeepsItsAnswers)
{
    Register();
    RegisterStreamClasses();
    Elements e;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("script.kvr");
    {
        // The script lives in this inner block only, so that the answers checked later can come
        // from nothing but the file.
        TInterpretScript script;
        // The rules go to pass 1 and pass 0 stays empty, so a file that lost track of the passes
        // would show in the checks below.
        script.SetPassesCount(2);
        script.SetPass(1);
        // The renderers are given by class name, since a TTagged has no class of its own from
        // which a file could make it again. TAreaElement comes twice with the forest rule between:
        // area must answer TVirtualInterpret and the forests still TRectInterpret.
        const char* rules[][2] = {
            {"TAreaElement", "TInterpret"},
            {"TForestArea", "TRectInterpret"},
            {"TAreaElement", "TVirtualInterpret"},
            {"TPolyLineElement", "TRectInterpret"},
        };
        for (const auto& rule : rules) {
            script.SetNewClassName(rule[0]);
            script.SetActualInterpretName(rule[1]);
            ASSERT_FALSE(script.IsError()) << rule[0];
        }
        SaveElementFile(&script, file);
    }
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    // Only a view of the object; loaded keeps owning it.
    auto* script = dynamic_cast<TInterpretScript*>(loaded.get());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->PassesCount(), 2);
    // Set explicitly, so the test does not depend on whether the file keeps the current pass.
    script->SetPass(1);
    EXPECT_EQ(e.Lookup(*script),
        (QStringList {"TRectInterpret", "TRectInterpret", "TVirtualInterpret", "TRectInterpret",
            "TRectInterpret", "-"}));
    script->SetFindClassName("TForestArea");
    EXPECT_EQ(script->ActualItem()->GetName(), "(TForestArea):TRectInterpret");
    script->SetPass(0);
    EXPECT_EQ(TagOf(script->InterpretForElement(e.area.get())), "-");
}

TEST(InterpretScript, RulesAtAnIndex)
{
    Register();
    Elements e;
    // A class rule standing alone, without a script around it, is enough to hold and look up
    // nested rules.
    TISClass rule;
    rule.SetElementClass(&TAreaElement::StaticClass());
    EXPECT_TRUE(rule.NoInstance());
    EXPECT_EQ(rule.GetInstance(0), nullptr);
    TISInstance* first = rule.CreateAndAddInstance(e.area.get(), new TTagged("first"));
    rule.CreateAndAddInstance(e.forest.get(), new TTagged("second"));
    EXPECT_FALSE(rule.NoInstance());
    EXPECT_EQ(rule.GetInstance(0), first);
    // With two rules the valid indices are 0 and 1. Past the end and below zero both give no rule.
    EXPECT_EQ(rule.GetInstance(2), nullptr);
    EXPECT_EQ(rule.GetInstance(-1), nullptr);
    // Built complete on the heap before it is put in place, because the list takes it over. The
    // pointer first must not be used after that.
    auto* replacement = new TISInstance();
    replacement->SetElement(e.area.get());
    replacement->SetInterpret(new TTagged("replacement"));
    rule.PutInstance(0, replacement);  // the rule it replaces is freed
    EXPECT_EQ(rule.GetInstance(0), replacement);
    EXPECT_EQ(rule.Instances()->Count(), 2);
    EXPECT_EQ(TagOf(rule.InterpretForElement(e.area.get())), "replacement");
    EXPECT_EQ(TagOf(rule.InterpretForElement(e.forest.get())), "second");
    EXPECT_EQ(TagOf(rule.InterpretForElement(e.line1.get())), "-");
    // An index out of range changes nothing: no rule is added and none is freed.
    rule.PutInstance(5, nullptr);
    EXPECT_EQ(rule.Instances()->Count(), 2);
}

TEST(InterpretScript, PassesAreListsOfTheirOwn)
{
    Register();
    Elements e;
    TInterpretScript script;
    EXPECT_EQ(script.PassesCount(), 0);
    script.SetPassesCount(3);
    ASSERT_EQ(script.PassesCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(script.PassList(i)->GetName(), QStringLiteral("Pass %1").arg(i));
    // New rules go to the current pass and lookups ask only that pass. The line rule is therefore
    // unseen from pass 0 and the area rule from pass 1.
    script.SetPass(1);
    script.CreateAndAddClass(&TPolyLineElement::StaticClass(), new TTagged("line"));
    script.SetPass(0);
    script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area"));
    EXPECT_EQ(TagOf(script.InterpretForElement(e.line1.get())), "-");
    EXPECT_EQ(TagOf(script.InterpretForElement(e.area.get())), "area");
    script.SetPass(1);
    EXPECT_EQ(TagOf(script.InterpretForElement(e.line1.get())), "line");
    EXPECT_EQ(TagOf(script.InterpretForElement(e.area.get())), "-");

    // The valid passes are 0 to 2. A bad index sets Error and also moves the script to pass 0; it
    // does not stay in pass 1.
    script.SetPass(5);
    EXPECT_EQ(script.Error(), TInterpretScript::errPass);
    EXPECT_EQ(script.Pass(), 0);
    // A negative count is passed over and the three passes stay.
    script.SetPassesCount(-1);
    EXPECT_EQ(script.PassesCount(), 3);
    // Cutting the count to 1 removes the pass that is current, so the script falls back to pass 0,
    // whose area rule is still there.
    script.SetPass(2);
    script.SetPassesCount(1);
    EXPECT_EQ(script.PassesCount(), 1);
    EXPECT_EQ(script.Pass(), 0);
    EXPECT_EQ(TagOf(script.InterpretForElement(e.area.get())), "area");

    TInterpretScript fresh;
    fresh.SetPass(0);
    EXPECT_EQ(fresh.PassesCount(), 1) << "a pass is made when there is none";
    EXPECT_FALSE(fresh.IsError());
}

// Scripts make class rules through the published properties: NewClass
// takes the class (by its name, as a script holds it) and refuses a name
// that is no registered class, an empty one too, with Error 2; NewClassName
// passes an empty name over.
TEST(InterpretScript, ScriptsMakeClassRulesByNewClassAndNewClassName)
{
    Register();
    const struct {
        const char* property;
        const char* value;
        int error;
        const char* actualClass;  // nullptr: the actual item stays the script
    } cases[] = {
        {"NewClass", "TAreaElement", 0, "TAreaElement"},
        {"NewClass", "TNoSuchClass", TInterpretScript::errClass, nullptr},
        {"NewClass", "", TInterpretScript::errClass, nullptr},
        {"NewClassName", "TPolyLineElement", 0, "TPolyLineElement"},
        {"NewClassName", "", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = \"" + c.value + "\"");
        // A fresh script for each row, so neither Error nor the actual item carries over from the
        // row before.
        TInterpretScript script;
        // Goes through the published property and not the C++ setter, so the turning of text into
        // a class is tested as well.
        script.SetPropertyStringByName(QLatin1String(c.property), QLatin1String(c.value));
        EXPECT_EQ(script.Error(), c.error);
        if (c.actualClass) {
            EXPECT_NE(script.ActualItem(), &script);
            EXPECT_EQ(script.ActualClassName(), QLatin1String(c.actualClass));
        } else {
            EXPECT_EQ(script.ActualItem(), &script);
        }
    }
}

TEST(InterpretScript, EditingByNameReportsWhatItCannotDo)
{
    Register();
    Elements e;
    TInterpretScript script;
    // Reads Error anew at each call; the tests below rely on each edit setting it.
    auto error = [&] { return script.Error(); };

    script.SetNewClassName("TNoSuchClass");
    EXPECT_EQ(error(), TInterpretScript::errClass);
    script.SetNewClass(nullptr);
    EXPECT_EQ(error(), TInterpretScript::errClass);
    // The failed attempts made no rule, so there is still no item, and the reads and edits that
    // follow report errNoItem.
    EXPECT_EQ(script.ActualItem(), &script);
    EXPECT_TRUE(script.ActualInterpret() == nullptr);
    EXPECT_EQ(error(), TInterpretScript::errNoItem);
    script.SetActualInterpretName("TRectInterpret");
    EXPECT_EQ(error(), TInterpretScript::errNoItem);
    // A missing element is noticed before the missing item: with no item in either case, nullptr
    // gives errNilElement and a real element errNoItem.
    script.SetActualElement(nullptr);
    EXPECT_EQ(error(), TInterpretScript::errNilElement);
    script.SetActualElement(e.area.get());
    EXPECT_EQ(error(), TInterpretScript::errNoItem);
    EXPECT_TRUE(script.ActualClassName().isEmpty());
    EXPECT_EQ(error(), TInterpretScript::errNoItem);

    // The first edit that succeeds, which also clears the error left by the earlier ones.
    script.SetNewClassName("TAreaElement");
    EXPECT_FALSE(script.IsError());
    EXPECT_EQ(script.ActualClassName(), "TAreaElement");
    // Called only for its effect on Error: the new rule has no renderer yet.
    script.ActualInterpretName();
    EXPECT_EQ(error(), TInterpretScript::errNoInterpret);
    script.SetActualInterpretName("TNoSuchRenderer");
    EXPECT_EQ(error(), TInterpretScript::errClass);
    // A registered class is not enough; it must also be a renderer class. Both failures give the
    // same error.
    script.SetActualInterpretName("TAreaElement");
    EXPECT_EQ(error(), TInterpretScript::errClass) << "not a renderer";
    // Set before the renderer is named, because the renderer made for the item takes this flag
    // from the script.
    script.SetNoRect(true);
    script.SetActualInterpretName("TRectInterpret");
    EXPECT_FALSE(script.IsError());
    EXPECT_TRUE(script.ActualInterpret()->NoRect());
    script.SetActualElement(e.area.get());
    EXPECT_EQ(error(), TInterpretScript::errNoItem) << "a class rule takes no element";

    script.SetNewElement(e.forest.get());
    // An element rule has no class of its own, which reads as "NIL", unlike the empty text given
    // when there is no item.
    EXPECT_EQ(script.ActualClassName(), "NIL");
    script.SetActualInterpretName("TVirtualInterpret");
    EXPECT_EQ(script.ActualItem()->GetName(), "forest(TForestArea):TVirtualInterpret");
    script.SetActualClassName("TAreaElement");
    EXPECT_EQ(error(), TInterpretScript::errNoItem) << "an element rule takes no class";
    // The rule moves with its element.
    script.SetActualElement(e.line1.get());
    // The rule was made for a forest, under the area rule. For a line it has to leave that rule,
    // or a lookup for line1 would not reach it. forest then falls back to the area rule's
    // TRectInterpret.
    EXPECT_FALSE(script.IsError());
    EXPECT_EQ(TagOf(script.InterpretForElement(e.line1.get())), "TVirtualInterpret");
    EXPECT_EQ(TagOf(script.InterpretForElement(e.forest.get())), "TRectInterpret");

    // The rows work on what the edits above left: an area class rule with TRectInterpret and an
    // element rule for line1 with TVirtualInterpret. A class without its own rule finds the
    // nearest ancestor's, so TForestArea leads to the area rule. Renderer names match in any
    // letter case but by exact class, so "TInterpret" finds nothing. Errors 1 and 2 are
    // errNotFound and errClass.
    const struct {
        const char* what;
        std::function<void()> find;
        int error;
        QString actual;  // the actual item's name; empty: the script
    } finds[] = {
        {"class", [&] { script.SetFindClassName("TForestArea"); }, 0, "(TAreaElement):TRectInterpret"},
        {"unrelated class", [&] { script.SetFindClassName("TPointElement"); }, 1, ""},
        {"unregistered class", [&] { script.SetFindClassName("TNoSuch"); }, 2, ""},
        {"element", [&] { script.SetFindElement(e.line1.get()); }, 0,
            "line1(TPolyLineElement):TVirtualInterpret"},
        {"element without rule", [&] { script.SetFindElement(e.area.get()); }, 1, ""},
        {"renderer", [&] { script.SetFindInterpretName("tvirtualinterpret"); }, 0,
            "line1(TPolyLineElement):TVirtualInterpret"},
        {"no renderer", [&] { script.SetFindInterpretName("TInterpret"); }, 1, ""},
    };
    for (const auto& f : finds) {
        // A value no find gives, so that a find which left Error untouched would be noticed, also
        // when it succeeds.
        script.SetError(99);
        f.find();
        EXPECT_EQ(error(), f.error) << f.what;
        // A find that fails makes the script itself the actual item again, written here as an
        // empty name.
        EXPECT_EQ(script.ActualItem() == &script ? QString() : script.ActualItem()->GetName(), f.actual)
            << f.what;
    }

    // After the delete Error reads errNoItem although the rule is gone as asked, since no item is
    // left to edit. The rule for line1 stood outside the area rule and survives.
    script.SetFindClassName("TAreaElement");
    script.SetDeleteActualItem(true);
    EXPECT_EQ(error(), TInterpretScript::errNoItem);
    EXPECT_EQ(script.ActualItem(), &script);
    EXPECT_EQ(TagOf(script.InterpretForElement(e.area.get())), "-");
    EXPECT_EQ(TagOf(script.InterpretForElement(e.line1.get())), "TVirtualInterpret");
}

TEST(InterpretScript, ResetAndCloseReachEveryRuleOfThePass)
{
    Register();
    Elements e;
    TDevice device;
    TInterpretScript script;
    script.SetInterpret(new TTagged("own"));
    TISClass* area = script.CreateAndAddClass(&TAreaElement::StaticClass(), new TTagged("area"));
    TISClass* forest = script.CreateAndAddClass(&TForestArea::StaticClass(), new TTagged("forest"));
    // The rules above went to pass 0, made on first use. Raising the count keeps that pass and
    // adds an empty one after it.
    script.SetPassesCount(2);
    script.SetPass(1);
    TISClass* line = script.CreateAndAddClass(&TPolyLineElement::StaticClass(), new TTagged("line"));
    script.SetPass(0);
    // Reaches the script's own renderer, the area rule and the forest rule nested in it, but not
    // the line rule in pass 1.
    script.Reset(&device);
    EXPECT_EQ(script.Interpret()->Device(), &device);
    EXPECT_EQ(area->Interpret()->Device(), &device);
    EXPECT_EQ(forest->Interpret()->Device(), &device);
    EXPECT_EQ(line->Interpret()->Device(), nullptr) << "another pass";
    script.Close();
    EXPECT_EQ(script.Interpret()->Device(), nullptr);
    EXPECT_EQ(forest->Interpret()->Device(), nullptr);

    // A rule that cannot be reset is reported; the others are still reset.
    dx::ui::HeadlessUi ui;
    // While this is in scope, messages go to the headless interface, which records them for the
    // check below.
    dx::ui::ScopedUi scopedUi(ui);
    script.SetPass(1);
    // Given between the line and text rules, so there is a rule on either side of the failing one
    // to show that the reset goes on.
    script.CreateAndAddClass(&TPointElement::StaticClass(), new TTagged("point", true));
    TISClass* text = script.CreateAndAddClass(&TTextElement::StaticClass(), new TTagged("text"));
    script.Reset(&device);
    // Exactly one message, and the exception does not leave Reset.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {"Symbol nenalezen"});
    EXPECT_EQ(line->Interpret()->Device(), &device);
    EXPECT_EQ(text->Interpret()->Device(), &device);
    script.Close();
}

}  // namespace
