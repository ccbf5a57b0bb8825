// Joining and cleaning ask the exchange formats through installed services.
#include "gis/topology/exchangehooks.h"

#include "core/model/entity.h"
#include "core/model/registry.h"

#include <gtest/gtest.h>

// Stand-ins of the exchange formats' map objects, known here only by name.
class TOrvikLineElement : public TOwnerEntity {
    KAVRA_CLASS(TOrvikLineElement, TOwnerEntity)
};
class TOrvikAreaLike : public TOrvikLineElement {
    KAVRA_CLASS(TOrvikAreaLike, TOrvikLineElement)
};
class TOtherLine : public TOwnerEntity {
    KAVRA_CLASS(TOtherLine, TOwnerEntity)
};
KAVRA_IMPLEMENT(TOrvikLineElement, "exchangehooks_test")
KAVRA_IMPLEMENT(TOrvikAreaLike, "exchangehooks_test")
KAVRA_IMPLEMENT(TOtherLine, "exchangehooks_test")

namespace {

// Registration is process-wide and is not undone here, so the check of the unknown class must come
// before TOrvikLineElement is registered.
TEST(ExchangeServices, TheExchangeLineIsKnownByItsRegisteredClassName)
{
    TOrvikLineElement line;
    TOrvikAreaLike descendant;
    TOtherLine other;
    // With this class registered too, the later refusal of other shows that being registered is
    // not enough: the class must match or descend.
    RegisterKavraClass<TOtherLine>();
    EXPECT_FALSE(ExchangeServices().IsExchangeLine(&line));  // not registered: unknown
    RegisterKavraClass<TOrvikLineElement>();
    EXPECT_TRUE(ExchangeServices().IsExchangeLine(&line));
    // The descendant's own class is not registered here; it is recognised through its base.
    EXPECT_TRUE(ExchangeServices().IsExchangeLine(&descendant));
    EXPECT_FALSE(ExchangeServices().IsExchangeLine(&other));
    EXPECT_FALSE(ExchangeServices().IsExchangeLine(nullptr));
    EXPECT_EQ(ExchangeServices().ObjectRegister(&line), nullptr);
}

TEST(ExchangeServices, TheExchangeModuleInstallsItsOwnAnswers)
{
    struct Installed : TExchangeServices {
        const TElement* ObjectRegister(const TElement* e) const override { return e ? &reg : nullptr; }
        TOtherLine reg;
    } installed;
    TOtherLine object;
    // The nullptr returned means that the default was answering until now.
    EXPECT_EQ(SetExchangeServices(&installed), nullptr);
    EXPECT_EQ(ExchangeServices().ObjectRegister(&object), &installed.reg);
    // The default must be back before installed goes out of scope, since the services are not
    // owned and the global pointer would otherwise dangle.
    EXPECT_EQ(SetExchangeServices(nullptr), &installed);
    EXPECT_EQ(ExchangeServices().ObjectRegister(&object), nullptr);
}

}  // namespace
