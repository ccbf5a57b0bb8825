// The afforestation rows DoplnMZDSpecialne replaces leave the stored unit
// when the compartment is written back: no old row stays beside the new
// ones after a reload, on either storage.
#include "forest/operations/mzd.h"

#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/storeyareas.h"
#include "forest/unit/unitfixture_test.h"

namespace {

// Takes a storey of the sample unit through replacement, saving and reopening. The shared steps
// are in ReplaceSaveAndReload, and each test supplies the storage it runs on.
class MzdUnitTest : public SampleUnitTest {
protected:
    // The compartment's number and the positions below it. Pointers would not outlive the closed
    // unit, while positions can be followed again after reopening. An odd of -1 means nothing was
    // found.
    struct TPlace {
        int odd = -1, dilec = -1, porost = -1, skupina = -1, etaz = -1;
    };

    // The first storey with afforestation rows, walking from the first
    // compartment.
    static TPlace FindAfforested(TLesniCelek& u)
    {
        // Bounds the walk to 100 compartments, so it ends even if the unit never reports its last
        // one.
        for (int guard = 0; guard < 100; ++guard) {
            TOddeleni* o = u.LHC()->Oddeleni();
            for (int d = 0; d < o->DilecMN()->Count(); ++d) {
                TPorostMN* ps = o->DilecMN()->At(d)->PorostMN();
                for (int p = 0; p < ps->Count(); ++p) {
                    TPorostniSkupinaMN* gs = ps->At(p)->PorostniSkupinaMN();
                    for (int g = 0; g < gs->Count(); ++g) {
                        TEtazMN* es = gs->At(g)->EtazMN();
                        for (int e = 0; e < es->Count(); ++e)
                            if (es->At(e)->ZalesneniMN()->Count() > 0) return {o->ODD(), d, p, g, e};
                    }
                }
            }
            // Asked before loading the next compartment. When a storey is found the walk returns
            // earlier, so its compartment is still the current one for the caller.
            if (u.KonecOddeleni()) break;
            u.nactiOddeleni();
        }
        return {};
    }
    // Follows the positions without checks, so the place must come from FindAfforested.
    static TEtaz* StoreyAt(TOddeleni* o, const TPlace& at)
    {
        return o->DilecMN()
            ->At(at.dilec)
            ->PorostMN()
            ->At(at.porost)
            ->PorostniSkupinaMN()
            ->At(at.skupina)
            ->EtazMN()
            ->At(at.etaz);
    }
    static QStringList Rows(TEtaz* e)
    {
        QStringList out;
        TZalesneniMN* zs = e->ZalesneniMN();
        for (int i = 0; i < zs->Count(); ++i)
            out << zs->At(i)->GetPropertyStringByName(QStringLiteral("ZAL_DR")).trimmed() + QLatin1Char(' ')
                    + QString::number(zs->At(i)->m_c.FZAL_DR_P);
        return out;
    }

    // Replaces the rows of the first afforested storey, saves, reopens; the
    // storey's stored id.
    qint32 ReplaceSaveAndReload(const QString& folder)
    {
        const QStringList expected {QStringLiteral("BO 90"), QStringLiteral("DB 5"), QStringLiteral("BR 5")};
        auto u = Open(folder);
        const TPlace at = FindAfforested(*u);
        // EXPECT with a return of its own, because the fatal ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_GE(at.odd, 0);
        if (at.odd < 0) return -1;
        TOddeleni* o = u->LHC()->Oddeleni();
        TEtaz* e = StoreyAt(o, at);
        const qint32 id = e->RId();
        const int before = e->ZalesneniMN()->Count();
        // A storey that must state an MZD, of target set 13, not entered by
        // hand, afforested on more than 0.15 ha.
        e->m_c.FVEK = 95;
        e->Texts().Set(TEtaz_FHS, QStringLiteral("135"));
        // A colour that is not blue; otherwise the operation would skip the storey.
        SetBarva(e, QStringLiteral("MZDs"), clInfoBk);
        if (PlochaZalesneni(e) < 0.2) SetPlochaZalesneni(e, 0.4);
        const double area = PlochaZalesneni(e);
        DoplnMZDSpecialne(*o);
        EXPECT_EQ(Rows(e), expected);
        // All former rows must be waiting for deletion, however many the sample had.
        EXPECT_EQ(e->SmazanyZalesneniMN()->Count(), before);
        // The operation sets no edited flag, so the test marks the compartment before writing it
        // back.
        o->NastavBylEditovan();
        EXPECT_TRUE(u->UlozZnovuOddeleni(o));
        // Closes the unit, so the second Open has to read what was stored.
        u.reset();

        auto again = Open(folder);
        TOddeleni* read = again->OddeleniDleCisla1(at.odd);
        EXPECT_TRUE(read);
        if (!read) return -1;
        TEtaz* r = StoreyAt(read, at);
        // The same id proves that the positions led to the same storey again.
        EXPECT_EQ(r->RId(), id);
        EXPECT_EQ(Rows(r), expected);
        EXPECT_NEAR(PlochaZalesneni(r), area, 0.005);
        EXPECT_EQ(r->m_c.FMZD, 10);
        return id;
    }
};

TEST_F(MzdUnitTest, ReplacedAfforestationLeavesTheSqliteUnit)
{
    const qint32 id = ReplaceSaveAndReload(LiteData());
    // ReplaceSaveAndReload returns -1 on failure, and a query for that id would say nothing.
    ASSERT_GT(id, 0);
    // Reads the table past the program's own loading, so a leftover row would show up as an extra
    // line.
    EXPECT_EQ(
        Sqlite3(LitePlan(),
            QStringLiteral("select ZAL_DR, ZAL_DR_P from zalesneni where VAZBA=%1 order by ID").arg(id)),
        QStringList({QStringLiteral("BO|90"), QStringLiteral("DB|5"), QStringLiteral("BR|5")}));
    EXPECT_EQ(Messages(), 0);
}

TEST_F(MzdUnitTest, ReplacedAfforestationLeavesTheParadoxUnit)
{
    // Works on a copy of the sample; the check of the rows is the reload inside the helper.
    EXPECT_GT(ReplaceSaveAndReload(CopyP98(QStringLiteral("P"))), 0);
    EXPECT_EQ(Messages(), 0);
}

}  // namespace
