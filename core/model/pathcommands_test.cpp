// Path commands over a small world: property steps, FINDELEMENTBYNAME and
// FINDELEMENTBYCLASS steps, the three answer forms and the error texts.
#include "core/model/entity.h"
#include "core/registration.h"
#include "core/model/registry.h"
#include "core/values/values.h"
#include "core/tools/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a fresh world before each test, with five children in its object model in this order: the
// string entities a, b and c, then plain, then list. The counts, lines and positions expected
// below depend on that number and order.
class PathCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs again for every test, so repeated registration in one process must do no harm.
        RegisterCoreClasses();
        world = std::make_unique<TWorld>();
        model = world->ObjectModel();
        for (const char* name : {"a", "b", "c"}) {
            auto* e = new TStringEntity();
            e->SetName(QString::fromLatin1(name));
            e->SetValue(QStringLiteral("value of ") + QString::fromLatin1(name));
            model->AddElement(e);
        }
        // Not an entity, so an ELEMENT step on it must fail.
        plain = new TOwnerElement();
        plain->SetName(QStringLiteral("plain"));
        model->AddElement(plain);
        // Its one item, k with the value v, serves the case that reads an item by name.
        list = new TStringListElement();
        list->SetName(QStringLiteral("list"));
        list->AddNameString(QStringLiteral("k"), QStringLiteral("v"));
        model->AddElement(list);
    }

    // Runs the path in the form chosen by mode, drops the answer and gives back only the message.
    // The fixed text for a run without an error keeps a missing exception apart from one with an
    // empty message.
    QString ErrorOf(TElement* start, const QString& path, int mode)
    {
        try {
            if (mode == 0) start->ExecuteCommandLine(path);
            else if (mode == 1) start->ExecuteCommandLineToList(path);
            else start->ExecuteCommandLineToElement(path);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<no error>");
    }

    std::unique_ptr<TWorld> world;
    // These three point into the world and are not deleted by the fixture.
    TObjectModel* model = nullptr;
    TOwnerElement* plain = nullptr;
    TStringListElement* list = nullptr;
};

// Each path starts from the world. Count is 5 for the three string entities, plain and list.
// Blanks around tokens are trimmed, function names and searched names match in any case, and text
// between ")" and the next "." is ignored. An empty or unknown last property gives an empty text,
// not an error.
TEST_F(PathCommands, TextFormReadsThePropertyOfTheObjectReached)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"ObjectModel.Count", "5"},
        {" ObjectModel . Count ", "5"},
        {"FINDELEMENTBYNAME(Object model).Name", "Object model"},
        {"findelementbyname( object MODEL ).Name", "Object model"},
        {"FINDELEMENTBYCLASS(TObjectModel).Count", "5"},
        {"FINDELEMENTBYNAME(Object model)skipped.FINDELEMENTBYNAME(b).Value", "value of b"},
        {"ObjectModel.FINDELEMENTBYNAME(c).Value", "value of c"},
        // The element's own by-name reading answers, not only published
        // properties: a string list answers its items by name.
        {"ObjectModel.FINDELEMENTBYNAME(list).k", "v"},
        {"", ""},
        {"ObjectModel.NoSuchProperty", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world->ExecuteCommandLine(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

// plain and list have no Value but still give empty lines, so the list keeps five entries. The
// string entity a has no children, so ELEMENT on it gives no lines at all, while a path without
// ELEMENT gives exactly one.
TEST_F(PathCommands, ListFormGivesOneLinePerChildOrOnePlainLine)
{
    EXPECT_EQ(world->ExecuteCommandLineToList(QStringLiteral("FINDELEMENTBYNAME(Object model).ELEMENT.Name")),
              (QStringList{"a", "b", "c", "plain", "list"}));
    EXPECT_EQ(world->ExecuteCommandLineToList(QStringLiteral("ObjectModel.element.Value")),
              (QStringList{"value of a", "value of b", "value of c", "", ""}));
    EXPECT_EQ(world->ExecuteCommandLineToList(QStringLiteral("ObjectModel.Count")), QStringList{"5"});
    EXPECT_EQ(world->ExecuteCommandLineToList(QStringLiteral("ObjectModel.FINDELEMENTBYNAME(a).ELEMENT.Name")),
              QStringList{});
}

// The name B finds the child b, at index 1 counted from zero. A find without a match is null only
// at the end of the path; with a further step behind it the same find raises an error, as the next
// test shows.
TEST_F(PathCommands, ElementFormAnswersTheObjectReached)
{
    struct Case {
        const char* path;
        TElement* expected;
    } cases[] = {
        {"ObjectModel", model},
        {"FINDELEMENTBYNAME(Object model)", model},
        {"FINDELEMENTBYNAME(Object model).FINDELEMENTBYNAME(plain)", plain},
        {"ObjectModel.FINDELEMENTBYNAME(B)", model->Get(1)},
        {"FINDELEMENTBYNAME(nothing here)", nullptr},  // a find that finds none at the end is no error
        {"NoSuchProperty", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world->ExecuteCommandLineToElement(QString::fromUtf8(c.path)), c.expected) << c.path;
}

// FINDELEMENTBYNAME has 17 characters, so position 17 is the last one of the name, and 20 is the
// ")" after a one-letter argument or the place where it should stand. An unknown function fails
// like a find without a match: the step gives null and the next pass names the argument.
TEST_F(PathCommands, ErrorsCarryTheirTexts)
{
    // A bare element is no entity, so a find cannot search it.
    TElement bare;
    struct Case {
        TElement* start;
        const char* path;
        int mode;  // 0 text, 1 list, 2 element
        const char* message;
    } cases[] = {
        {&bare, "FINDELEMENTBYNAME(x).Name", 0, "Objekt na pozici 17 není Entita ... nelze prohledávat"},
        {&bare, "FINDELEMENTBYNAME(x)", 2, "Objekt na pozici 17 není Entita ... nelze prohledávat"},
        {nullptr, "FINDELEMENTBYNAME(x)Count", 0, "Chyba syntaxe. .. na pozici 20 očekávám \".\""},
        {nullptr, "FINDELEMENTBYNAME(x)", 1, "Chyba syntaxe. .. na pozici 20 očekávám \".\""},
        {nullptr, "FINDELEMENTBYNAME(x", 0, "Chyba syntaxe. .. na pozici 20 očekávám \")\""},
        {nullptr, "FINDELEMENTBYNAME(x.Name", 2, "Chyba syntaxe. .. na pozici 20 očekávám \")\""},
        {nullptr, "Nothing.Name", 0, "Chyba ... nenalezl jsem objekt "},
        {nullptr, "FINDELEMENTBYNAME(zz).Name", 0, "Chyba ... nenalezl jsem objekt zz"},
        {nullptr, "OTHERFUNCTION(Object model).Name", 0, "Chyba ... nenalezl jsem objekt Object model"},
        {nullptr, "ObjectModel.FINDELEMENTBYNAME(zz).Name", 2, "Chyba ... nenalezl jsem objekt zz"},
        {nullptr, "ObjectModel.FINDELEMENTBYNAME(plain).ELEMENT.Name", 1,
         "Poslední objekt není Entita - nelze vytvořit seznam !"},
        {nullptr, "ObjectModel.ELEMENT.Name.x", 1, "Chybné zakončení příkazu: ."},
        {nullptr, "ObjectModel.ELEMENT.Name(x", 1, "Chybné zakončení příkazu: ("},
        {nullptr, "FINDELEMENTBYCLASS(Nothing).Name", 0, "Kavra nenašel třídu Nothing"},
    };
    for (const Case& c : cases) {
        // A null start in the table means the world of the fixture.
        TElement* start = c.start ? c.start : world.get();
        EXPECT_EQ(ErrorOf(start, QString::fromUtf8(c.path), c.mode), QString::fromUtf8(c.message)) << c.path;
    }
}

} // namespace
