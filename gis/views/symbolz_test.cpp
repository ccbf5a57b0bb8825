// The bitmap symbol set: a symbol's name, the lookup by code that passes
// over children that are no symbols and keeps the symbol found, and a code
// no symbol has, which leaves no actual symbol.
#include "gis/views/symbolz.h"
#include "gis/views/viewsfixture_test.h"

#include "core/model/properties.h"

namespace {

class SymbolZ : public ViewsTest {
protected:
    static TKavra_BMSymbol* Symbol(qint32 code, const QString& file)
    {
        auto* s = new TKavra_BMSymbol();
        s->code = code;
        s->FileName = file;
        return s;
    }
};

TEST_F(SymbolZ, ASymbolIsNamedByItsCodeAndFile)
{
    std::unique_ptr<TKavra_BMSymbol> s(Symbol(12, QStringLiteral("smrk.png")));
    EXPECT_EQ(s->Name(), QStringLiteral("12 - smrk.png"));
    EXPECT_TRUE(SetPublishedPropText(s.get(), QStringLiteral("X"), QStringLiteral("25")));
    EXPECT_TRUE(SetPublishedPropText(s.get(), QStringLiteral("Height"), QStringLiteral("40")));
    EXPECT_EQ(s->X, 25);
    EXPECT_EQ(s->Height, 40);
}

TEST_F(SymbolZ, CodesAreLookedUpAmongTheSymbols)
{
    TKavra_SymbolZ set;
    set.AddElement(Symbol(1, QStringLiteral("buk.png")));
    auto* other = new TOwnerEntity();
    other->SetName(QStringLiteral("2"));
    set.AddElement(other);
    set.AddElement(Symbol(2, QStringLiteral("dub.png")));
    set.AddElement(Symbol(2, QStringLiteral("dub2.png")));

    EXPECT_EQ(set.GetSymbolZ(1), nullptr);  // no symbol
    EXPECT_EQ(set.GetSymbolZ(9), nullptr);
    ASSERT_NE(set.GetSymbolZ(2), nullptr);

    struct Case {
        qint32 code;
        const char* file;  // none: not found
    } cases[] = {{2, "dub.png"}, {2, "dub.png"}, {1, "buk.png"}, {7, nullptr}, {2, "dub.png"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(SetPublishedPropText(&set, QStringLiteral("FindCode"), QString::number(c.code)));
        TKavra_BMSymbol* actual = set.ActualSymbol();
        if (!c.file) {
            EXPECT_EQ(actual, nullptr) << c.code;
            EXPECT_EQ(set.GetPropertyStringByName(QStringLiteral("ActualSymbol")), QStringLiteral("0"));
            continue;
        }
        ASSERT_NE(actual, nullptr) << c.code;
        EXPECT_EQ(actual->FileName, QLatin1String(c.file));
        EXPECT_EQ(set.DoFindCode(c.code), actual);
    }
}

}  // namespace
