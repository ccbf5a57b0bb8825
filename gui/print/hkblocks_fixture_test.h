#pragma once
// A stand in memory for the tests of the management book's blocks and
// storey table: unit, compartment 1, sub-compartment "a", stand "1" and
// stand group "1", with helpers that add storeys, species, damage and
// afforestation; and a page context drawing on a recording canvas of a
// nominal page 2860 × 2000 device units (1 cm = 100 units, the margin 10).
#include "gui/canvas/canvas.h"
#include "gui/print/hkcontext.h"

#include "forest/records/records.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class HKBlocksFixture : public ::testing::Test {
protected:
    // A case of the tables of texts by language.
    struct TTextCase {
        THKJazyk language;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc;
    TPorost* stand = nullptr;
    TPorostniSkupina* group = nullptr;
    TRecordingCanvas canvas {96};
    THKContext c;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        lhc = std::make_unique<TLHC>();
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("1"));
        TOddeleni* compartment = lhc->Oddeleni();
        compartment->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        compartment->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        stand = compartment->Dilec()->Porost();
        stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
        group = stand->PorostniSkupina();
        group->SetPSK(QStringLiteral("1"));
        c.canvas = &canvas;
        c.stand = stand;
        c.fontName = QStringLiteral("DejaVu Sans");
        c.width = 2860;
        c.height = 2000;
        HKSetDensity(c);
        c.pageBottom = 1000000;
        c.usedY = 100;
        c.blockY = 100;
        c.rowY = 100;
    }

    // Options changed after SetUp take effect for the sizes too.
    void Density(bool dense)
    {
        c.opt.Zhusteny_Tisk = dense;
        HKSetDensity(c);
    }

    TEtaz* AddStorey(const QString& mark, TPorostniSkupina* g = nullptr)
    {
        TEtazMN* storeys = (g ? g : group)->EtazMN();
        storeys->SetNovyPrvek(mark);
        storeys->Current()->SetETAZ(mark);
        return storeys->Current();
    }
    TDrevina* AddSpecies(TEtaz* e, const QString& code, int share)
    {
        e->DrevinaMN()->SetNovyPrvek(code);
        TDrevina* d = e->DrevinaMN()->Current();
        d->SetDR_ZKR(code);
        d->m_c.FZAST = share;
        return d;
    }
    TPoskozeni* AddDamage(TDrevina* d, int kind, int degree)
    {
        d->PoskozeniMN()->SetNovyPrvek(QString::number(kind));
        TPoskozeni* p = d->PoskozeniMN()->Current();
        p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), kind);
        p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_R"), degree);
        return p;
    }
    TZalesneni* AddAfforestation(TEtaz* e, const QString& code, int share, double area)
    {
        e->ZalesneniMN()->SetNovyPrvek(code);
        TZalesneni* z = e->ZalesneniMN()->Current();
        z->SetPropertyStringByName(QStringLiteral("ZAL_DR"), code);
        z->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), share);
        z->SetPropertyFloatByName(QStringLiteral("ZAL_P"), area);
        return z;
    }

    // The forest records (not their sets) in the element's tree.
    static int RecordCount(TElement* e)
    {
        int n = dynamic_cast<TLesniPrvek*>(e) ? 1 : 0;
        if (auto* entity = dynamic_cast<TEntity*>(e))
            for (int i = 0; i < entity->Count(); ++i) n += RecordCount(entity->Get(i));
        return n;
    }

    // The recorded texts equal to the text, in drawing order.
    std::vector<const TCanvasOp*> Find(const QString& text) const
    {
        std::vector<const TCanvasOp*> found;
        for (const TCanvasOp& op : canvas.Ops())
            if (op.kind == TCanvasOp::Text && op.text == text) found.push_back(&op);
        return found;
    }
    bool Has(const QString& text) const { return !Find(text).empty(); }
    // Each of `present` drawn, none of `absent` (UTF-8 texts); `what` names
    // the case in a failure.
    void ExpectTexts(
        const std::vector<const char*>& present, const std::vector<const char*>& absent, int what) const
    {
        for (const char* text : present) EXPECT_TRUE(Has(QString::fromUtf8(text))) << what << " " << text;
        for (const char* text : absent) EXPECT_FALSE(Has(QString::fromUtf8(text))) << what << " " << text;
    }
    // The y of the only text equal to the text (-1 when it is not there
    // exactly once).
    int YOf(const QString& text) const
    {
        const auto found = Find(text);
        return found.size() == 1 ? found.front()->at.y() : -1;
    }
    // The table row (0, 1, ...) in which a text drawn at y sits, counted
    // from the row whose top is `firstRowTop`.
    int RowOf(int y, int firstRowTop) const { return (y - firstRowTop) / c.lineHeight; }
};
