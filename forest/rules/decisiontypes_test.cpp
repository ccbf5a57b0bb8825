// The name of a decision row's type, looked up in the decision types of
// the unit's in-memory code lists.
#include "forest/records/decisions.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(DecisionTypeNames, LookedUpInTheUnitsDecisionTypes)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    RegisterForestRecordClasses();
    RegisterCodeItemClasses();

    // A unit holding its code lists and its decision rows side by side.
    TObecnyLesniPrvek unit;
    auto* lists = new TCiselKavra();
    lists->SetName(QStringLiteral("CiselKavra"));
    unit.AddElement(lists);
    auto* rows = new TRadekRozhodnutiMN();
    unit.AddElement(rows);
    rows->SetNovyPrvekVzdy(QStringLiteral("1"));
    TRadekRozhodnuti* row = rows->At(0);
    ASSERT_NE(row, nullptr);
    row->SetPropertyLongIntByName(QStringLiteral("TypRozh"), 2);
    auto name = [&] { return row->GetPropertyStringByName(QStringLiteral("TypRozh_nazev")); };

    // No decision types read yet.
    EXPECT_EQ(name(), QStringLiteral("*0"));

    struct Type {
        const char *kind, *code, *text;
    };
    for (const Type& t : {Type {"S", "2", "stavební povolení"}, Type {"R", "17", "rozhodnutí o kácení"},
             Type {"R", "1 7", "jiný zápis téhož typu"}}) {
        auto* item = new TTypRozhodnuti();
        item->SetPropertyStringByName(QStringLiteral("Typ_Dokum"), U(t.kind));
        item->SetPropertyStringByName(QStringLiteral("Kod"), U(t.code));
        item->SetPropertyStringByName(QStringLiteral("Popis"), U(t.text));
        lists->TypRozhodnutiMN()->AddElement(item);
    }
    // No kind stored: the old kind S.
    EXPECT_EQ(name(), U("stavební povolení"));
    // Two types of the same key: the last one listed answers.
    row->kovnertujZRozhodnutiDoDokumentu();
    EXPECT_EQ(name(), U("jiný zápis téhož typu"));
    row->SetPropertyLongIntByName(QStringLiteral("TypRozh"), 99);
    EXPECT_EQ(name(), QStringLiteral("*"));
}

}  // namespace
