#pragma once
// The record tree of a large unit as the benchmarks build it: 1,000
// compartments of 3 sub-compartments of 10 stands, one stand group and one
// storey each, 3 or 4 species per storey (100,000 species in all). Keys go
// through the typed setters, other columns are resolved once and written
// through the column table, the way the storage readers build a tree.
#include "forest/records/records.h"

#include <memory>

namespace bench {

inline const char* kCodes[] = {"SM", "BK", "JD", "BO", "DB", "MD", "BR", "LP"};

struct Tree {
    std::unique_ptr<TOddeleniMN> compartments = std::make_unique<TOddeleniMN>();
    int species = 0;
};

// The way the storage readers build the tree: keys through the typed
// setters, other columns resolved once and written through the column table.
inline void BuildTree(Tree& t)
{
    const TColumnDef* vek = FindColumn(&TEtaz::StaticClass(), "VEK");
    const TColumnDef* zast = FindColumn(&TDrevina::StaticClass(), "ZAST");
    int n = 0;
    for (int o = 1; o <= 1000; ++o) {
        t.compartments->SetNovyPrvek(QString::number(o));
        TOddeleni* odd = t.compartments->Current();
        odd->SetODD(o);
        for (int d = 0; d < 3; ++d) {
            const QString dil(QChar(u'a' + d));
            odd->DilecMN()->SetNovyPrvek(dil);
            TDilec* dilec = odd->Dilec();
            dilec->SetDIL(dil);
            for (int p = 1; p <= 10; ++p) {
                const QString por = QString::number(p);
                dilec->PorostMN()->SetNovyPrvek(por);
                TPorost* porost = dilec->Porost();
                porost->SetPOR(por);
                porost->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
                TPorostniSkupina* g = porost->PorostniSkupina();
                g->SetPSK(QStringLiteral("1"));
                g->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
                TEtaz* e = g->Etaz();
                e->SetETAZ(QStringLiteral("1"));
                WriteColumnValue(e, vek, TPropValue(qint64(20 + (n % 100))));
                const int k = (o * 30 + d * 10 + p) % 3 == 0 ? 4 : 3;
                TDrevinaMN* species = e->DrevinaMN();
                for (int s = 0; s < k && t.species < 100000; ++s) {
                    const QString code = QString::fromLatin1(kCodes[s]);
                    species->SetNovyPrvek(code);
                    TDrevina* drv = species->Current();
                    drv->SetDR_ZKR(code);
                    WriteColumnValue(drv, zast, TPropValue(qint64(10 + 10 * s)));
                    ++t.species;
                    ++n;
                }
            }
        }
    }
}

} // namespace bench
