/*
 * Grades the species composition of a stand group against a row of its container's TalvoRSHMN
 * table and stores the grade in the group's note text. The note writer asks for the grade, which
 * first finds the row by management set, forest type and management type, then weighs the species
 * of the group's storeys against it. Grades are the one-character strings "0" to "4", where "0"
 * means that no group or no row was found.
 */
#include "forest/measures/parkcomposition.h"

#include "forest/codes/text.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/parkrules.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <vector>

QString PrvniMistoPSKDleTalvoRSH(TPorostniSkupina* g)
{
    if (!g) return QStringLiteral("0");
    auto* k = dynamic_cast<TCiselKavra*>(g->ciselKavraOwnEnt());
    TTalvoRSH* row = k ? k->TalvoRSHMN()->NajdiVhodnyRadek(g->m_cPlosny.FCIL_HS,
                         g->GetPropertyStringByName(QStringLiteral("LT")),
                         DigitsToIntSafe(g->GetPropertyStringByName(QStringLiteral("TypManag"))))
                       : nullptr;
    if (!row) {
        dx::ui::ui().message(QStringLiteral("nenasel Radek RSH"));
        return QStringLiteral("0");
    }
    return PrvniMistoPSKDleRadkuTalvoRSH(g, row);
}

// Expects a non-null group and row; the lookup above checks both before calling.
QString PrvniMistoPSKDleRadkuTalvoRSH(TPorostniSkupina* g, TTalvoRSH* row)
{
    struct TEntry {
        QString code;
        double area;
    };
    std::vector<TEntry> entries;
    TEtazMN* storeys = g->EtazMN();
    for (int i = 0; i < storeys->Count(); ++i) {
        TEtaz* e = storeys->At(i);
        if (!e) continue;
        TDrevinaMN* species = e->DrevinaMN();
        for (int j = 0; j < species->Count(); ++j) {
            TDrevina* d = species->At(j);
            if (!d) continue;
            const QString code = RemoveSpaces(d->DR_ZKR());
            // Share in percent times storey area: a share of 40 in a storey of 2.5 adds 1.0, so
            // equal codes from different storeys can be summed.
            const double area = d->m_c.FZAST * e->m_c.FETAZ_PS / 100.0;
            auto it = std::find_if(
                entries.begin(), entries.end(), [&](const TEntry& x) { return x.code == code; });
            if (it != entries.end()) {
                it->area += area;
                continue;
            }
            if (d->GetPropertyStringByName(QStringLiteral("GEN_KLAS")).trimmed() == QLatin1String("D"))
                return QStringLiteral("4");
            entries.push_back({code, area});
        }
    }
    double total = 0;
    for (const TEntry& x : entries) total += x.area;
    // Leaves before the division by total below, so a group without species or area gets "3".
    if (total <= 0) return QStringLiteral("3");
    row->VynulujJePritomnaVeSK();
    bool admissible = false;
    for (const TEntry& x : entries) {
        row->ZaradDoHL_DR(x.code, x.area / total * 100.0);
        if (row->JeV_DR(x.code)) admissible = true;
    }
    // The stricter test comes first; a row that passes it without an admissible species can still
    // reach "2".
    if (row->VsechnyHlDrBylyPritomny75() && admissible) return QStringLiteral("1");
    if (row->VsechnyHlDrBylyPritomny50()) return QStringLiteral("2");
    return QStringLiteral("3");
}

void PrvniMistoPSKDleTalvoDoPozn(TPorostniSkupina* g)
{
    if (!g) return;
    const QString key = QStringLiteral("ZnakPSKDleTalvo=");
    const QString entry = key + PrvniMistoPSKDleTalvoRSH(g) + QLatin1Char(';');
    const QString text = g->GetPropertyStringByName(QStringLiteral("TxtNepis"));
    const int at = text.indexOf(key);
    QString result;
    if (at < 0) {
        result = entry + text;
    } else {
        const QString after = text.mid(at + key.size());
        const int semicolon = after.indexOf(QLatin1Char(';'));
        // Replaces the old entry in place: "a;ZnakPSKDleTalvo=2;b" with grade 1 becomes
        // "a;ZnakPSKDleTalvo=1;b".
        result = text.left(at) + entry + (semicolon < 0 ? after : after.mid(semicolon + 1));
    }
    g->SetPropertyStringByName(QStringLiteral("TxtNepis"), result);
}
