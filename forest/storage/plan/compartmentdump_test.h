#pragma once
// The records of a compartment and the values the stores compared carry,
// one line per record, children in the order of their sets: what the tests
// of the server readers compare with the SQLite copy of the same unit (the
// categories and the stand groups of a stand by key).
#include "forest/records/records.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace dx::plantest {

// The properties shown per level; a reader whose store names or keeps a
// level otherwise shows what both stores carry.
struct TDumpColumns {
    std::vector<const char*> stand {"POR", "MAJ_KOD", "LES_OBL", "PAS_OHR"};
    std::vector<const char*> barren {"BZL", "BZL_P", "KU_KOD", "BZL_DRUH"};
    std::vector<const char*> otherLand {"JP", "JP_P", "KU_KOD", "DRUH_POZ"};
    std::vector<const char*> group {"PSK", "PSK_P", "PSK_P0", "SLT", "LT", "LES_URAD", "PRIB_VZD"};
    std::vector<const char*> storey {"ETAZ", "VEK", "HS", "ZAKM", "ETAZ_PS", "OBMYTI", "TO_P"};
    std::vector<const char*> species {"DR_ZKR", "ZAST", "VYSKA", "BON_A", "DR_ZAS_HA", "DR_TO", "PROC_SOUS"};
    std::vector<const char*> afforestation {"ZAL_DR", "ZAL_DR_P", "ZAL_P"};
};

inline QString DumpCompartment(TOddeleni& odd, const TDumpColumns& columns = {})
{
    QString out = QStringLiteral("ODD %1\n").arg(odd.ODD());
    auto line = [&](int depth, TElement* e, const std::vector<const char*>& names) {
        out += QString(depth * 2, QLatin1Char(' '));
        for (const char* n : names)
            out += QLatin1String(n) + QLatin1Char('=') + e->GetPropertyStringByName(QLatin1String(n))
                + QLatin1Char(' ');
        out += QLatin1Char('\n');
    };
    for (int i = 0; i < odd.DilecMN()->Count(); ++i) {
        TDilec* dil = odd.DilecMN()->At(i);
        line(1, dil, {"DIL"});
        for (int j = 0; j < dil->PorostMN()->Count(); ++j) {
            TPorost* por = dil->PorostMN()->At(j);
            line(2, por, columns.stand);
            // Categories by key: a server keeps them in the order of its
            // key, the SQLite plan in the order they were stored.
            QStringList categories;
            for (int k = 0; k < por->Kategorie1Mn()->Count(); ++k)
                categories << por->Kategorie1Mn()->At(k)->GetPropertyStringByName(
                    QStringLiteral("KATEGORIE"));
            categories.sort();
            out += QStringLiteral("      KATEGORIE %1\n").arg(categories.join(QLatin1Char(',')));
            for (int k = 0; k < por->BezlesiMN()->Count(); ++k)
                line(3, por->BezlesiMN()->At(k), columns.barren);
            for (int k = 0; k < por->JinyPozemekMN()->Count(); ++k)
                line(3, por->JinyPozemekMN()->At(k), columns.otherLand);
            // Stand groups by mark: a server keeps them in the order of its
            // key over its own form of the marks ("10" before "6"), the
            // SQLite plan in the order of the marks as stored (" 6 " before
            // "10 ").
            const QString before = out;
            QStringList groups;
            for (int k = 0; k < por->PorostniSkupinaMN()->Count(); ++k) {
                TPorostniSkupina* g = por->PorostniSkupinaMN()->At(k);
                out.clear();
                line(3, g, columns.group);
                for (int m = 0; m < g->EtazMN()->Count(); ++m) {
                    TEtaz* e = g->EtazMN()->At(m);
                    line(4, e, columns.storey);
                    // The server plan database keeps the afforestation kind
                    // on the afforestation rows only.
                    if (e->ZalesneniMN()->Count() > 0) line(5, e, {"ZAL_DRUH"});
                    for (int n = 0; n < e->DrevinaMN()->Count(); ++n) {
                        TDrevina* d = e->DrevinaMN()->At(n);
                        line(5, d, columns.species);
                        for (int q = 0; q < d->PoskozeniMN()->Count(); ++q)
                            line(6, d->PoskozeniMN()->At(q), {"POSKOZ_D", "POSKOZ_R"});
                    }
                    for (int n = 0; n < e->ZalesneniMN()->Count(); ++n)
                        line(5, e->ZalesneniMN()->At(n), columns.afforestation);
                }
                groups << out;
            }
            groups.sort();
            out = before + groups.join(QString());
        }
    }
    return out;
}

}  // namespace dx::plantest
