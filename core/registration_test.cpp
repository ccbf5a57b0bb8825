// Start-up registration: the public classes of the element model can be
// created by name, the helper classes cannot.
#include "core/registration.h"
#include "core/model/registry.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

TEST(Registration, PublicClassesAreCreatableByNameAndHelpersAreNot)
{
    RegisterCoreClasses();
    RegisterCoreClasses();  // a second call registers nothing twice

    for (const char* name :
         {"TKavraClass", "TKavraClasses", "TKavraClassProperty", "TElement", "TNameElement", "TOwnerElement",
          "TEntity", "TNameEntity", "TOwnerEntity", "TEnvelopeEntity", "TQuickEntity", "TKavraMessage",
          "TStringEntity", "TYouShallNotPass", "TProgressMessage", "TToolProperties", "TTool", "TResultTool",
          "TBooleanTool", "TTechnology", "TSeqTechnology", "TSelectTechnology", "TObjectModel", "TWorld",
          "TRecursorWithTools"}) {
        SCOPED_TRACE(name);
        // The lookup and the creation are checked apart: the class record and the finished element
        // must both report the name that was asked for.
        TElementClass cls = GetKavraClass(QString::fromLatin1(name));
        // ASSERT rather than EXPECT, because the next line dereferences the record.
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->name, QString::fromLatin1(name));
        // Creation hands over an element the caller has to free; the pointer does so at the end of
        // each pass.
        std::unique_ptr<TElement> e(CreateRegisteredElement(QString::fromLatin1(name)));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ClassName(), QString::fromLatin1(name));
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped{ui};
    // TRecursor is refused here although TRecursorWithTools was accepted above: a lookup takes the
    // whole name, so part of a registered name finds nothing.
    for (const char* name : {"TKavraTextMessage", "TAliasElement", "TAliases", "TKavraInstance", "TParameters",
                             "TTools", "TWorkPlace", "TRecursor"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetKavraClass(QString::fromLatin1(name)), nullptr);
        EXPECT_EQ(CreateRegisteredElement(QString::fromLatin1(name)), nullptr);
    }
}

} // namespace
