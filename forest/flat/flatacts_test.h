#pragma once
// A stand of the flat accessor's test unit with a stand group, storeys and
// species built by name, and writes of action columns by name as scripts
// and the data-entry grids make them.
#include "forest/flat/flataccessor.h"
#include "forest/flat/registration.h"

#include "forest/measures/registration.h"
#include "forest/records/colourmarks.h"
#include "forest/rules/codeitems.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <gtest/gtest.h>

#include <memory>

// A unit that holds its own storage options.
class TOptionsUnit : public TLHC {
public:
    TNastaveniPHS options;
    const TNastaveniPHS* OwnStorageOptions() override { return &options; }
};

// Compartment 1, sub-compartment "a", stand "1" and its stand group " 1 "
// of 2.5 ha, each current, the unit's code-list container (empty rule
// tables) and an accessor on the unit.
class FlatActionTest : public ::testing::Test {
protected:
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TOptionsUnit> lhc;
    std::unique_ptr<TLHCPrezCele> acc;
    TCiselKavra* kavra = nullptr;
    TOddeleni* compartment = nullptr;
    TDilec* dilec = nullptr;
    TPorost* stand = nullptr;
    TPorostniSkupina* group = nullptr;

    void SetUp() override
    {
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
        RegisterCodeItemClasses();
        RegisterForestMeasureClasses();
        lhc = std::make_unique<TOptionsUnit>();
        kavra = new TCiselKavra();
        kavra->SetName(QStringLiteral("CiselKavra"));
        lhc->AddElement(kavra);
        acc = std::make_unique<TLHCPrezCele>();
        acc->SetLHCpc(lhc.get());
        compartment = lhc->OddeleniVzdy();
        compartment->SetPropertyLongIntByName(QStringLiteral("ODD"), 1);
        dilec = lhc->DilecVzdy();
        dilec->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("a"));
        stand = lhc->PorostVzdy();
        stand->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
        group = lhc->PorostniSkupinaVzdy();
        group->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral(" 1 "));
        group->SetPropertyFloatByName(QStringLiteral("Plocha"), 2.5);
    }
    // A new storey of the current stand group, made current.
    TEtaz* AddStorey(const QString& mark)
    {
        group->EtazMN()->SetNovyPrvek(mark);
        TEtaz* e = group->EtazMN()->Current();
        e->SetPropertyStringByName(QStringLiteral("ETAZ"), mark);
        return e;
    }
    // A new species of the storey with its share, made current.
    static TDrevina* AddSpecies(TEtaz* e, const QString& code, int share)
    {
        e->DrevinaMN()->SetNovyPrvek(code);
        TDrevina* d = e->DrevinaMN()->Current();
        d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), code);
        d->SetPropertyLongIntByName(QStringLiteral("ZAST"), share);
        return d;
    }
    void Act(const char* column) { acc->SetPropertyBooleanByName(QString::fromLatin1(column), true); }
    QStringList Messages() { return ui.texts(dx::ui::Interaction::Kind::Message); }
    QStringList Questions() { return ui.texts(dx::ui::Interaction::Kind::AskTwoButton); }
    static QString Text(TElement* e, const char* p)
    {
        return e->GetPropertyStringByName(QString::fromLatin1(p));
    }
    static double Dbl(TElement* e, const char* p)
    {
        return e->GetPropertyFloatByName(QString::fromLatin1(p));
    }
    static int Int(TElement* e, const char* p) { return e->GetPropertyLongIntByName(QString::fromLatin1(p)); }
    static TColor Colour(TObecnyLesniPrvek* e, const char* p) { return GetBarva(e, QString::fromLatin1(p)); }
};
