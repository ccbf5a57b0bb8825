// The element procedures: through the interpreter where a script reaches
// them by name, and called as the interpreter calls a procedure where one
// of the interpreter's own commands has the same name.
#include "gis/procedures/elementprocs.h"

#include "core/model/registry.h"
#include "core/tools/technology.h"
#include "gis/procedures/procedures_test.h"
#include "platform/errors/exception.h"

#include <memory>

namespace {

class ElementProcedures : public ProcedureTest {
protected:
    // Creates the procedure by class name, sets Input and the positional
    // arguments, runs it and frees it, as the interpreter does; answers
    // the output (none when the procedure freed itself).
    TElement* call(const char* className, TElement* input, const QStringList& args = {})
    {
        std::unique_ptr<TElement> obj(CreateRegisteredElement(QString::fromLatin1(className)));
        auto* tool = dynamic_cast<TTool*>(obj.get());
        EXPECT_NE(tool, nullptr) << className;
        if (!tool) return nullptr;
        tool->SetInput(input);
        for (int i = 0; i < args.size(); ++i) tool->SetPropertyNumber(i, args[i]);
        tool->DoIt();
        return tool->Output();
    }
    TElement* child(const char* name) { return box->FindElementName(QString::fromLatin1(name)); }
    QString ref(const TElement* e) { return ElementHandleText(e); }
};

TEST_F(ElementProcedures, MoveElementByWhereAndNumber)
{
    struct Case {
        const char* element;
        const char* where;
        const char* number;
        const char* order;
    };
    const Case cases[] = {
        {"c", "d", "0", "abdce"},                                // 0 counts as 1
        {"c", "D", "1", "abdce"}, {"c", "d", "5", "abdec"},      // past the end: the last place
        {"b", "d", "3", "acdeb"},                                // reaching the last index
        {"b", "d", "2", "acdbe"}, {"c", "u", "2", "cabde"},      // target 0: the first place
        {"c", "up", "1", "acbde"},                               // only the first letter counts
        {"d", "U", "9", "dabce"}, {"c", "", "0", "abdce"},       // empty Where moves down
        {"c", "X", "1", "abcde"},                                // an unknown letter moves nothing
        {"d", "f", "0", "dabce"}, {"a", "First", "0", "abcde"},  // already first
        {"b", "L", "0", "acdeb"}, {"e", "last", "0", "abcde"},
        {"c", "d", "-1", "abcde"},  // a negative count moves nothing
    };
    for (const Case& c : cases) {
        fillBox();
        const QString line
            = QStringLiteral("WORLD.ObjectModel.Box.MOVEELEMENT(WORLD.ObjectModel.Box.%1, \"%2\", \"%3\")")
                  .arg(QString::fromLatin1(c.element), QString::fromLatin1(c.where),
                      QString::fromLatin1(c.number));
        run(line);
        EXPECT_EQ(order(), QString::fromLatin1(c.order)) << c.element << " " << c.where << " " << c.number;
    }
}

TEST_F(ElementProcedures, MoveElementNeedsAChildOfTheInput)
{
    auto* stranger = TIntegerElement::CreateAll(QStringLiteral("x"), 9);
    world->ObjectModel()->AddElement(stranger);
    run(QStringLiteral("WORLD.ObjectModel.Box.MOVEELEMENT(WORLD.ObjectModel.x, \"F\")"));
    run(QStringLiteral("WORLD.ObjectModel.Box.MOVEELEMENT(\"0\", \"F\")"));
    // The input is no entity.
    call("TMoveElement", child("c"), {ref(child("c")), QStringLiteral("F")});
    EXPECT_EQ(order(), QStringLiteral("abcde"));
    EXPECT_EQ(world->ObjectModel()->IndexOf(stranger), world->ObjectModel()->Count() - 1);
}

TEST_F(ElementProcedures, CreatingElements)
{
    // Into an entity, by a class name with or without its "T".
    TElement* f = call("TCreateElement", box, {QStringLiteral("integerelement"), QStringLiteral("f")});
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Is<TIntegerElement>());
    EXPECT_EQ(box->IndexOf(f), 5);
    EXPECT_EQ(f->GetName(), QStringLiteral("f"));
    // Not into an element that is no entity; not of an unknown class; a
    // third argument is dropped.
    EXPECT_EQ(call("TCreateElement", child("a"), {QStringLiteral("TIntegerElement"), QStringLiteral("g")}),
        nullptr);
    EXPECT_EQ(call("TCreateElement", box, {QStringLiteral("TNoSuchClass"), QStringLiteral("g")}), nullptr);
    EXPECT_EQ(call("TCreateElement", box, {QString(), QStringLiteral("g")}), nullptr);
    EXPECT_EQ(box->Count(), 6);

    // TCreate makes a free-standing element whatever the input.
    std::unique_ptr<TElement> loose(call(
        "TCreate", child("a"), {QStringLiteral("TStringElement"), QStringLiteral("s"), QStringLiteral("x")}));
    ASSERT_NE(loose, nullptr);
    EXPECT_TRUE(loose->Is<TStringElement>());
    EXPECT_EQ(loose->GetName(), QStringLiteral("s"));
    EXPECT_EQ(loose->GetOwnersCount(), 0);
    EXPECT_EQ(box->Count(), 6);
    EXPECT_EQ(call("TCreate", nullptr, {QStringLiteral("TNoSuchClass")}), nullptr);

    // Find or create: the child of that name, else a new one (a script
    // reaches it by name).
    EXPECT_EQ(
        last(QStringLiteral("WORLD.ObjectModel.Box.FINDORCREATEELEMENT(\"TStringElement\", \"C\").Value")),
        QStringLiteral("3"));
    EXPECT_EQ(box->Count(), 6);
    EXPECT_EQ(last(QStringLiteral(
                  "WORLD.ObjectModel.Box.FINDORCREATEELEMENT(\"StringElement\", \"h\")._ClassName")),
        QStringLiteral("TStringElement"));
    EXPECT_EQ(box->Count(), 7);
    EXPECT_EQ(box->Get(6)->GetName(), QStringLiteral("h"));
    EXPECT_EQ(
        call("TFindOrCreateElement", box, {QStringLiteral("TNoSuchClass"), QStringLiteral("i")}), nullptr);
    EXPECT_EQ(
        call("TFindOrCreateElement", child("a"), {QStringLiteral("TStringElement"), QStringLiteral("i")}),
        nullptr);
    EXPECT_EQ(box->Count(), 7);
}

TEST_F(ElementProcedures, CreatingToolsOnlyInATechnology)
{
    auto* tech = new TTechnology();
    world->ObjectModel()->AddElement(tech);
    TElement* t = call("TCreateTool", tech, {QStringLiteral("TInc"), QStringLiteral("counter")});
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Is<TInc>());
    EXPECT_EQ(t->GetName(), QStringLiteral("counter"));
    EXPECT_EQ(t->FindOwnerClass(&TTechnology::StaticClass()), tech);
    // A registered class that is no tool, or an input that is no technology.
    EXPECT_EQ(call("TCreateTool", tech, {QStringLiteral("TIntegerElement"), QStringLiteral("x")}), nullptr);
    EXPECT_EQ(call("TCreateTool", box, {QStringLiteral("TInc"), QStringLiteral("x")}), nullptr);
    EXPECT_EQ(tech->Count(), 1);
    EXPECT_EQ(box->Count(), 5);

    // TDoIt runs the tool given as input and passes its output on.
    auto* inc = static_cast<TInc*>(t);
    inc->IncValue = 10;
    inc->SetInput(child("a"));
    call("TDoIt", inc);
    EXPECT_EQ(child("a")->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("11"));
    EXPECT_EQ(call("TDoIt", child("b")), nullptr);
}

TEST_F(ElementProcedures, FindingChildrenAndOwners)
{
    auto* named = TStringElement::CreateAll(QStringLiteral("s"), QStringLiteral("c"));
    box->InsertElement(0, named);
    // Name and value: the child whose property reads the value, case ignored.
    EXPECT_EQ(call("TFindElementByProperty", box, {QStringLiteral("Value"), QStringLiteral("C")}), named);
    EXPECT_EQ(
        call("TFindElementByProperty", box, {QStringLiteral("Value"), QStringLiteral("4")}), child("d"));
    EXPECT_EQ(
        call("TFindElementByProperty", box, {QStringLiteral("Value"), QStringLiteral("none")}), nullptr);
    // Only one of the two: that text is a child's name.
    EXPECT_EQ(call("TFindElementByProperty", box, {QString(), QStringLiteral("c")}), child("c"));
    EXPECT_EQ(call("TFindElementByProperty", box, {QStringLiteral("c")}), child("c"));
    EXPECT_EQ(call("TFindElementByProperty", box, {}), nullptr);
    EXPECT_EQ(call("TFindElementByProperty", child("a"), {QStringLiteral("c")}), nullptr);

    EXPECT_EQ(call("TFindElementByName", box, {QStringLiteral("D")}), child("d"));
    EXPECT_EQ(call("TFindElementByName", box, {QStringLiteral("zz")}), nullptr);
    EXPECT_EQ(call("TFindElementByClass", box, {QStringLiteral("TIntegerElement")}), child("a"));
    EXPECT_EQ(
        call("TFindElementByClass", box, {QStringLiteral("TTypeElement")}), named);  // derived classes count
    EXPECT_EQ(call("TFindElementByClass", box, {QStringLiteral("TNoSuchClass")}), nullptr);

    EXPECT_EQ(
        last(QStringLiteral("WORLD.ObjectModel.Box.c.FINDOWNERBYNAME(\"Box\").Name")), QStringLiteral("Box"));
    EXPECT_EQ(call("TFindOwnerByName", child("c"), {QStringLiteral("nobody")}), nullptr);
    EXPECT_EQ(call("TFindOwnerByClass", child("c"), {QStringLiteral("OwnerEntity")}), box);
    EXPECT_EQ(call("TFindOwnerByClass", child("c"), {QStringLiteral("TNoSuchClass")}), nullptr);

    const struct {
        const char* line;
        const char* result;
    } owners[] = {
        {"WORLD.ObjectModel.Box.c.ISMYOWNER(WORLD.ObjectModel.Box)", "true"},
        {"WORLD.ObjectModel.Box.c.ISMYOWNER(WORLD.ObjectModel)", "false"},  // only the direct owners
        {"WORLD.ObjectModel.Box.c.ISMYOWNER()", "false"},
        {"WORLD.ObjectModel.Box.c.ISMYOWNER(WORLD.ObjectModel.Box.d)", "false"},  // no entity
        {"WORLD.ObjectModel.Box.ISMYOWNER(WORLD.ObjectModel)", "true"},
    };
    for (const auto& o : owners)
        EXPECT_EQ(last(QString::fromLatin1(o.line)), QString::fromLatin1(o.result)) << o.line;
}

TEST_F(ElementProcedures, ClassWithOwnerUpTheOwners)
{
    // Box holds the inner entity, which holds c2.
    auto* inner = new TOwnerEntity();
    inner->SetName(QStringLiteral("inner"));
    box->AddElement(inner);
    auto* c2 = TIntegerElement::CreateAll(QStringLiteral("c2"), 0);
    inner->AddElement(c2);
    const QString model = ref(world->ObjectModel());
    // The entity of the class whose owner is the model: Box.
    EXPECT_EQ(call("TFindClassInOwnersWithOwner", c2, {QStringLiteral("TOwnerEntity"), model}), box);
    // With aFirst only the first of the class met counts: inner, which the
    // model does not own.
    EXPECT_EQ(call("TFindClassInOwnersWithOwner", c2,
                  {QStringLiteral("TOwnerEntity"), model, QStringLiteral("True")}),
        nullptr);
    EXPECT_EQ(call("TFindClassInOwnersWithOwner", c2,
                  {QStringLiteral("TOwnerEntity"), ref(box), QStringLiteral("True")}),
        inner);
    EXPECT_EQ(call("TFindClassInOwnersWithOwner", c2, {QStringLiteral("TOwnerEntity")}), nullptr);
    EXPECT_EQ(call("TFindClassInOwnersWithOwner", c2, {QStringLiteral("TNoSuchClass"), model}), nullptr);
}

TEST_F(ElementProcedures, PropertiesByNameAndIncrement)
{
    // The later of two values wins; the name is every argument of the read.
    run(QStringLiteral("WORLD.ObjectModel.Box.c.SETPROPERTYSTRINGBYNAME(\"Value\", \"7\", \"9\")"));
    EXPECT_EQ(child("c")->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("9"));
    EXPECT_EQ(last(QStringLiteral("WORLD.ObjectModel.Box.c.GETPROPERTYSTRINGBYNAME(\"Value\")")),
        QStringLiteral("9"));
    EXPECT_EQ(last(QStringLiteral("WORLD.ObjectModel.Box.c.GETPROPERTYSTRINGBYNAME(\"Name\", \"Value\")")),
        QStringLiteral("9"));
    EXPECT_EQ(last(QStringLiteral("WORLD.ObjectModel.Box.c.GETPROPERTYSTRINGBYNAME(\"NoSuchProperty\")")),
        QString());

    EXPECT_EQ(run(QStringLiteral("WORLD.ObjectModel.Box.a.INC(\"5\")\nWORLD.ObjectModel.Box.a.INC({0 - 10})\n"
                                 "WORLD.ObjectModel.Box.a.INC()\nWORLD.ObjectModel.Box.a.Value")),
        QStringList({QStringLiteral("-4")}));
    // Only an integer element counts; the largest integer wraps round.
    run(QStringLiteral("WORLD.ObjectModel.Box.INC(\"5\")"));
    auto* big = static_cast<TIntegerElement*>(child("e"));
    big->SetAsInteger(2147483647);
    call("TInc", big, {QStringLiteral("1")});
    EXPECT_EQ(big->GetAsInteger(), -2147483647 - 1);
}

TEST_F(ElementProcedures, CopyBelongsToNobody)
{
    auto* s = TStringElement::CreateAll(QStringLiteral("s"), QStringLiteral("text"));
    box->AddElement(s);
    std::unique_ptr<TElement> copy(call("TCreateElementCopy", s));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), s);
    EXPECT_TRUE(copy->Is<TStringElement>());
    EXPECT_EQ(copy->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("text"));
    EXPECT_EQ(copy->GetOwnersCount(), 0);
    EXPECT_EQ(box->Count(), 6);
    EXPECT_EQ(call("TCreateElementCopy", nullptr), nullptr);
}

TEST_F(ElementProcedures, AddingFreeingAndWhatMayNotBeFreed)
{
    auto* loose = TIntegerElement::CreateAll(QStringLiteral("f"), 6);
    EXPECT_EQ(call("TAddElement", box, {ref(loose)}), loose);
    EXPECT_EQ(box->IndexOf(loose), 5);
    // An entity never takes itself or one of its owners in.
    call("TAddElement", box, {ref(box)});
    call("TAddElement", box, {ref(world->ObjectModel())});
    EXPECT_EQ(box->Count(), 6);
    EXPECT_EQ(call("TAddElement", child("a"), {ref(loose)}), nullptr);

    call("TFree", child("c"));
    EXPECT_EQ(order(), QStringLiteral("abdef"));
    // An element that two entities hold leaves both.
    auto* other = new TOwnerEntity();
    world->ObjectModel()->AddElement(other);
    other->AddElement(child("d"));
    ASSERT_EQ(child("d")->GetOwnersCount(), 2);
    call("TFree", child("d"));
    EXPECT_EQ(order(), QStringLiteral("abef"));
    EXPECT_EQ(other->Count(), 0);

    // A procedure whose input holds the procedure itself frees it and
    // touches nothing of itself afterwards.
    auto* tech = new TTechnology();
    box->AddElement(tech);
    auto* free = new TFree();
    tech->AddTool(free);
    free->SetInput(tech);
    const quint32 freeHandle = ElementHandle(free);
    free->DoIt();
    EXPECT_EQ(ElementFromHandle(freeHandle), nullptr);
    EXPECT_EQ(box->Count(), 4);
    auto* inner = new TOwnerEntity();
    box->AddElement(inner);
    auto* freeAll = new TFreeAll();
    inner->AddElement(freeAll);
    freeAll->SetInput(inner);
    freeAll->DoIt();
    EXPECT_EQ(inner->Count(), 0);
    EXPECT_EQ(box->Count(), 5);

    // Nor the world, which a running script stands in.
    EXPECT_THROW(call("TFree", world), Exception);

    call("TFreeAll", box);
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(call("TFree", nullptr), nullptr);
    call("TFreeAll", child("a"));  // no entity: nothing
}

TEST_F(ElementProcedures, FreeingTheScriptsOwnEntityIsRefused)
{
    // A script that frees the entity it runs in through the procedure
    // reports it as an error instead of freeing its own interpreter.
    auto* cl = new TCommandLine();
    world->ObjectModel()->AddElement(cl);
    cl->SetByDDE(true);
    cl->SetLines({QStringLiteral("F:TFree"), QStringLiteral("F = CREATE(TFree, f)"),
        QStringLiteral("F.Input = WORLD.ObjectModel"), QStringLiteral("F.DOIT()"),
        QStringLiteral("\"after\"")});
    cl->DoIt();
    EXPECT_TRUE(cl->ResultLines().join(u'\n').contains(QStringLiteral("Nelze uvolnit")))
        << cl->ResultLines().join(u'\n').toStdString();
    EXPECT_EQ(world->ObjectModel()->IndexOf(cl), 1);
    EXPECT_EQ(box->Count(), 5);
}

}  // namespace
