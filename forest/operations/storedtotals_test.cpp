// Totals of a compartment read before and after an operation of the
// recomputing, bark and felling-repair families: the totals are kept with
// the change clock's reading, so every value an operation writes must move
// the clock, or the second read gives the stale total.
#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/stockfixture_test.h"
#include "forest/records/totals.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TotalCase {
    const char* operation;
    // Fills the compartment (group "1" of 2 ha, storey "1").
    std::function<void(TStockCompartment&)> fill;
    qint32 (*total)(TLesniPrvek*);
    qint32 want;  // the total after the operation
};

TEST(StoredTotals, ReadAgainAfterAnOperationTheyShowItsChanges)
{
    const TotalCase cases[] = {
        // Stocks per hectare from the total of a storey on half its group.
        {"prepoctiDR_ZAS_HA",
            [](TStockCompartment& c) {
                c.storey->m_c.FETAZ_PS = 1.0;
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FDR_ZAS_HA2 = 100;
                d->m_c.FDR_ZAS_CEL2 = 300;
            },
            HektarovaZasobaCelkem, 300},
        // Total stocks from the stock per hectare, likewise.
        {"prepoctiDR_ZAS_CEL",
            [](TStockCompartment& c) {
                c.storey->m_c.FETAZ_PS = 1.0;
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FDR_ZAS_HA2 = 100;
                d->m_c.FDR_ZAS_CEL2 = 50;
            },
            ZasobaCelkem, 100},
        // Spruce stocks of zone 2A/2B to 0.6, zone 2C to 0.8.
        {"UberZasobyvZone2AB",
            [](TStockCompartment& c) {
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FDR_ZAS_CEL2 = 1000;
            },
            ZasobaCelkem, 600},
        {"UberZasobyvZone2C",
            [](TStockCompartment& c) {
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FDR_ZAS_CEL2 = 1000;
            },
            ZasobaCelkem, 800},
        // Thinnings reduced by a fifth.
        {"UberProbirky",
            [](TStockCompartment& c) {
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FDR_TV2 = 1000;
            },
            TezbyVychovne, 800},
        // A thinning of 100 per cent takes the whole stock.
        {"OpravProbirky100",
            [](TStockCompartment& c) {
                c.storey->m_c.FTV_P = 2.0;
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FN_ProcentoTV = 100;
                d->m_c.FDR_ZAS_CEL2 = 400;
                d->m_c.FDR_TV2 = 0;
            },
            TezbyVychovne, 400},
        // A felling area just short of the storey is the whole storey and
        // fells the whole stock.
        {"OpravTezbyCele",
            [](TStockCompartment& c) {
                c.storey->m_c.FETAZ_PS = 1.0;
                c.storey->m_c.FTO_P = 0.98;
                TDrevina* d = c.AddSpecies(c.storey, "SM", 100);
                d->m_c.FDR_ZAS_CEL2 = 500;
                d->m_c.FDR_TO2 = 100;
            },
            TezbyCelkem, 500},
    };
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.operation);
        TStockCompartment plan;
        c.fill(plan);
        NoteForestChange();  // the fill wrote the values directly
        const TOperation* op = FindOperation(QString::fromLatin1(c.operation));
        ASSERT_NE(op, nullptr);
        const qint32 before = c.total(plan.o.get());
        ASSERT_NE(before, c.want);
        TOperationArgs args;
        op->run(*plan.o, args);
        EXPECT_EQ(c.total(plan.o.get()), c.want);
        EXPECT_EQ(c.total(plan.storey), c.want);
    }
}

}  // namespace
