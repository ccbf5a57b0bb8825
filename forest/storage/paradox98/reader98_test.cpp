// Reading compartments from the 1998 table set: the sample unit the build
// writes, and small units made from the template for the walk's rules.
#include "forest/storage/paradox98/reader98.h"

#include "forest/model/records/colourmarks.h"
#include "forest/model/records/records.h"
#include "forest/storage/paradox98/columns98.h"
#include "forest/storage/paradox98/reader98fixture_test.h"
#include "platform/errors/exception.h"

extern "C" {
#include <paradox.h>
}

using namespace r98test;

namespace {

int Count(TLesniMnozina* set) { return set ? set->Count() : 0; }

QString Prop(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

// Rows of a table as pxlib reads them.
int PxRows(const QString& path)
{
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        return -1;
    }
    const int rows = PX_get_num_records(px);
    PX_close(px);
    PX_delete(px);
    return rows;
}

struct TCounts {
    int dil = 0, por = 0, ps = 0, etaz = 0, dr = 0, zal = 0, bzl = 0, jp = 0, ost = 0, ktg = 0, posk = 0;
};
void Add(TCounts& c, TOddeleni* odd)
{
    for (int i = 0; i < Count(odd->DilecMN()); ++i) {
        TDilec* d = odd->DilecMN()->At(i);
        ++c.dil;
        for (int j = 0; j < Count(d->PorostMN()); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            if (p->RId() <= 0) continue;  // the placeholder stand of an empty compartment
            ++c.por;
            c.bzl += Count(p->BezlesiMN());
            c.jp += Count(p->JinyPozemekMN());
            c.ost += Count(p->OstatniMN());
            c.ktg += Count(p->Kategorie1Mn());
            for (int k = 0; k < Count(p->PorostniSkupinaMN()); ++k) {
                TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                ++c.ps;
                for (int l = 0; l < Count(g->EtazMN()); ++l) {
                    TEtaz* e = g->EtazMN()->At(l);
                    ++c.etaz;
                    c.zal += Count(e->ZalesneniMN());
                    for (int m = 0; m < Count(e->DrevinaMN()); ++m) {
                        ++c.dr;
                        c.posk += Count(e->DrevinaMN()->At(m)->PoskozeniMN());
                    }
                }
            }
        }
    }
}

} // namespace

// ---- the sample unit ---------------------------------------------------------------

TEST_F(Reader98Test, SampleUnitReadsEveryRowOfEveryCompartment)
{
    CopySample();
    auto m = Open();
    TCounts c;
    int compartments = 0;
    for (m->Table(T98::ODD).First(); !m->Table(T98::ODD).Eof();) {
        auto odd = ReadOddeleniDB98(*m, VcetneBarvy1);
        ASSERT_TRUE(odd);
        ++compartments;
        Add(c, odd.get());
    }
    EXPECT_EQ(compartments, PxRows(m_data + QStringLiteral("/ODDELENI.DB")));
    EXPECT_EQ(c.dil, PxRows(m_data + QStringLiteral("/DILEC.DB")));
    EXPECT_EQ(c.por, PxRows(m_data + QStringLiteral("/POROST.DB")));
    EXPECT_EQ(c.ps, PxRows(m_data + QStringLiteral("/PS.DB")));
    EXPECT_EQ(c.etaz, PxRows(m_data + QStringLiteral("/ETAZ.DB")));
    EXPECT_EQ(c.dr, PxRows(m_data + QStringLiteral("/DREVINA.DB")));
    EXPECT_EQ(c.bzl, PxRows(m_data + QStringLiteral("/BEZLESI.DB")));
    EXPECT_EQ(c.jp, PxRows(m_data + QStringLiteral("/JINE_POZ.DB")));
    EXPECT_EQ(c.ost, PxRows(m_data + QStringLiteral("/OST_POZ.DB")));
    EXPECT_EQ(c.ktg, PxRows(m_data + QStringLiteral("/PREKRYV.DB")));
    EXPECT_GT(c.posk, 0);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QStringLiteral(" | ")).toStdString();
}
