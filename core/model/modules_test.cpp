#include "core/model/modules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_order;
void RegisterA() { g_order += 'a'; }
void RegisterB() { g_order += 'b'; }

TEST(KavraModules, RunInTableOrderOncePerProcess)
{
    const TKavraModule first[] = {{"a", RegisterA}, {"b", RegisterB}};
    RegisterKavraModules(first);
    EXPECT_EQ(g_order, "ab");
    // A second table naming the same modules (another program part, a test)
    // registers nothing twice.
    const TKavraModule again[] = {{"b", RegisterB}, {"a", RegisterA}};
    RegisterKavraModules(again);
    EXPECT_EQ(g_order, "ab");
}

} // namespace
