#pragma once
// The record tree of a large unit as the benchmarks build it: 1,000
// compartments of 3 sub-compartments of 10 stands, one stand group and one
// storey each, 3 or 4 species per storey (100,000 species in all). Keys go
// through the typed setters, other columns are resolved once and written
// through the column table, the way the storage readers build a tree.
//
// TreeShape walks the same rows without building anything, so that every
// peer (SQLite, the columnar prototype) is given exactly the tree's rows.
#include "forest/records/records.h"

#include <memory>

namespace bench {

inline const char* kCodes[] = {"SM", "BK", "JD", "BO", "DB", "MD", "BR", "LP"};

// The rows of the large unit, level by level, in the order a reader meets
// them: each callback gets the row's key (and its value columns); parents
// precede their children.
struct TreeRows {
    int compartments = 0, subCompartments = 0, stands = 0, groups = 0, storeys = 0, species = 0;
    int Rows() const { return compartments + subCompartments + stands + groups + storeys + species; }
};

template <class Visitor> TreeRows WalkTreeRows(Visitor&& v)
{
    TreeRows r;
    int n = 0;
    for (int o = 1; o <= 1000; ++o) {
        v.Compartment(o);
        ++r.compartments;
        for (int d = 0; d < 3; ++d) {
            v.SubCompartment(char('a' + d));
            ++r.subCompartments;
            for (int p = 1; p <= 10; ++p) {
                v.Stand(p);
                v.Group();
                v.Storey(20 + (n % 100));
                r.stands++, r.groups++, r.storeys++;
                const int k = (o * 30 + d * 10 + p) % 3 == 0 ? 4 : 3;
                for (int s = 0; s < k && r.species < 100000; ++s) {
                    v.Species(s, 10 + 10 * s);
                    ++r.species;
                    ++n;
                }
            }
        }
    }
    return r;
}

struct Tree {
    std::unique_ptr<TOddeleniMN> compartments = std::make_unique<TOddeleniMN>();
    int species = 0;
};

// The way the storage readers build the tree: keys through the typed
// setters, other columns resolved once and written through the column table.
inline void BuildTree(Tree& t)
{
    struct Builder {
        Tree& t;
        const TColumnDef* vek = FindColumn(&TEtaz::StaticClass(), "VEK");
        const TColumnDef* zast = FindColumn(&TDrevina::StaticClass(), "ZAST");
        TOddeleni* odd = nullptr;
        TDilec* dilec = nullptr;
        TPorost* porost = nullptr;
        TPorostniSkupina* group = nullptr;
        TDrevinaMN* species = nullptr;

        void Compartment(int o)
        {
            t.compartments->SetNovyPrvek(QString::number(o));
            odd = t.compartments->Current();
            odd->SetODD(o);
        }
        void SubCompartment(char d)
        {
            const QString dil{QChar(char16_t(d))};
            odd->DilecMN()->SetNovyPrvek(dil);
            dilec = odd->Dilec();
            dilec->SetDIL(dil);
        }
        void Stand(int p)
        {
            const QString por = QString::number(p);
            dilec->PorostMN()->SetNovyPrvek(por);
            porost = dilec->Porost();
            porost->SetPOR(por);
        }
        void Group()
        {
            porost->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
            group = porost->PorostniSkupina();
            group->SetPSK(QStringLiteral("1"));
        }
        void Storey(int age)
        {
            group->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
            TEtaz* e = group->Etaz();
            e->SetETAZ(QStringLiteral("1"));
            WriteColumnValue(e, vek, TPropValue(qint64(age)));
            species = e->DrevinaMN();
        }
        void Species(int s, int share)
        {
            const QString code = QString::fromLatin1(kCodes[s]);
            species->SetNovyPrvek(code);
            TDrevina* drv = species->Current();
            drv->SetDR_ZKR(code);
            WriteColumnValue(drv, zast, TPropValue(qint64(share)));
            ++t.species;
        }
    } b {t};
    WalkTreeRows(b);
}

}  // namespace bench
