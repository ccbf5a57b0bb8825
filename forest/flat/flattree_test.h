#pragma once
// A small unit in memory for the flat accessor's tests: compartment 1,
// sub-compartment "a", stand "1" without stand groups, each current; and an
// accessor on it.
#include "forest/flat/flataccessor.h"
#include "forest/flat/registration.h"

#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <gtest/gtest.h>

#include <memory>

class FlatTreeTest : public ::testing::Test {
protected:
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc;
    std::unique_ptr<TLHCPrezCele> acc;
    TOddeleni* compartment = nullptr;
    TDilec* dilec = nullptr;
    TPorost* stand = nullptr;

    void SetUp() override
    {
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
        lhc = std::make_unique<TLHC>();
        acc = std::make_unique<TLHCPrezCele>();
        acc->SetLHCpc(lhc.get());
        compartment = lhc->OddeleniVzdy();
        compartment->SetPropertyLongIntByName(QStringLiteral("ODD"), 1);
        dilec = lhc->DilecVzdy();
        dilec->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("a"));
        stand = lhc->PorostVzdy();
        stand->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
    }
    // Every element of the unit's tree.
    int ElementCount() { return lhc->WholeCount(); }
};
