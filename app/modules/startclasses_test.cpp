// The classes every program registers at start: each class of the list is
// found by its name in any case, the registry's own classes and the first
// element classes have their fixed numbers, and a name nobody registered
// creates nothing. A class still to come is marked in the list and must not
// be registered yet, so that the list is kept true as modules arrive.
#include "app/modules/modules.h"
#include "core/model/registry.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct TListedClass {
    QString name;
    QString pending;  // what brings the class; empty when it must be there
};

std::vector<TListedClass> ReadList()
{
    std::vector<TListedClass> list;
    QFile file(QStringLiteral(DX_START_CLASSES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return list;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const int mark = line.indexOf(QStringLiteral("pending:"));
        TListedClass c;
        c.name = (mark < 0 ? line : line.left(mark)).trimmed();
        if (mark >= 0) c.pending = line.mid(mark + 8).trimmed();
        list.push_back(c);
    }
    return list;
}

int IdOf(const QString& name)
{
    TKavraClass* entry = KavraClasses()->GetKavraClassByName(name);
    return entry ? entry->ID : -1;
}

class StartClasses : public ::testing::Test {
protected:
    void SetUp() override { RegisterProgramModules(); }
};

TEST_F(StartClasses, EveryListedClassIsRegisteredUnlessStillToCome)
{
    const std::vector<TListedClass> list = ReadList();
    ASSERT_GT(list.size(), 250u) << "the list of start classes was not read";
    QStringList missing, early;
    for (const TListedClass& c : list) {
        const bool found = GetKavraClass(c.name) != nullptr;
        if (c.pending.isEmpty() && !found) missing << c.name;
        if (!c.pending.isEmpty() && found) early << c.name;
    }
    EXPECT_TRUE(missing.isEmpty()) << "not registered: " << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(early.isEmpty()) << "registered but still marked pending: "
                                 << early.join(QLatin1Char(' ')).toStdString();
}

TEST_F(StartClasses, NamesAreFoundInAnyCase)
{
    for (const char* name :
        {"TELEMENT", "telement", "tKavraClasses", "TTHEMATICMAPS", "tgis_porostniskupina"}) {
        TElementClass cls = GetKavraClass(QString::fromLatin1(name));
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->name.toUpper(), QString::fromLatin1(name).toUpper()) << name;
    }
}

TEST_F(StartClasses, TheFirstClassesHaveTheirFixedNumbers)
{
    EXPECT_EQ(IdOf(QStringLiteral("TKavraClass")), 0);
    EXPECT_EQ(IdOf(QStringLiteral("TKavraClasses")), 1);
    EXPECT_EQ(IdOf(QStringLiteral("TKavraClassProperty")), 2);
    EXPECT_EQ(IdOf(QStringLiteral("TElement")), 3);
    EXPECT_EQ(IdOf(QStringLiteral("TNameElement")), 4);
}

TEST_F(StartClasses, ANameNobodyRegisteredCreatesNothing)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TNoSuchClassAnywhere")));
    EXPECT_EQ(made, nullptr);
    EXPECT_THROW(FindKavraClass(QStringLiteral("TNoSuchClassAnywhere")), EClassNotFound);
}

}  // namespace
