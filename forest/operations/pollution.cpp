/*
 * Estimates a damage zone for species from tables of age bands and stores it in the species'
 * IMISE. The plain functions look a value up by zone, species code and age; the operations walk a
 * compartment, collect those three inputs for each species and pass them to a rule. Two writers
 * set the policy: one raises a stored zone, the other fills in where there is none, while the
 * spruce operation decides for itself. Tables are searched from the top and the first covering row
 * decides, so the order of rows and bands is part of the data.
 */
#include "forest/operations/pollution.h"

#include "forest/codes/text.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/siteindex.h"

#include <climits>
#include <initializer_list>

namespace {

// An age band: the value for ages up to upTo (inclusive); nullptr: no value.
struct TBand {
    // Bands are tried in order and the first with age <= upTo wins, so a bound out of rising order
    // would hide the bands after it.
    qint32 upTo;
    const char* value;
};

// As the last bound of a row it matches whatever age is left, so the scan of the bands ends with a
// hit.
constexpr qint32 kOlder = INT_MAX;

// One row of a table: the zones it covers ("" every zone), the species
// ("*" any species not named by an earlier row of the zone) and its bands
// in rising order, the last open upwards.
struct TRow {
    // A set of single letters, not a name: "AB" covers zone A and zone B.
    const char* zones;
    std::initializer_list<const char*> species;
    std::initializer_list<TBand> bands;
};

using TTableRows = std::initializer_list<TRow>;

bool Covers(const TRow& row, const QString& zone, const QString& species)
{
    const QString zones = QString::fromLatin1(row.zones);
    // The length test is needed because contains() is true for an empty string and would accept
    // "AB" as a zone. A stand without a zone therefore matches only rows whose zones are "".
    if (!zones.isEmpty() && (zone.size() != 1 || !zones.contains(zone))) return false;
    for (const char* s : row.species)
        if (species == QLatin1String(s) || qstrcmp(s, "*") == 0) return true;
    return false;
}

// The first covering row is final, even when its band holds no value. In kTalvo1, zone C, SM, age
// 71 passes over the KOS and AB rows, fails the bounds 20 and 70 and stops at 120, giving "1"; age
// 20 stops at the first band and gives an empty string.
QString Lookup(const TTableRows& table, const QString& zone, const QString& species, qint32 age)
{
    for (const TRow& row : table) {
        if (!Covers(row, zone, species)) continue;
        for (const TBand& b : row.bands)
            if (age <= b.upTo) return b.value ? QString::fromLatin1(b.value) : QString();
        return QString();
    }
    return QString();
}

// "Under n" bands end at n - 1.
const TTableRows kTalvo = {
    {"B", {"SM"}, {{20, "0"}, {60, "0/1"}, {120, "1"}, {kOlder, "2"}}},
    {"B", {"BO"}, {{20, "0"}, {60, "0/1"}, {110, "1"}, {kOlder, "2"}}},
    {"B", {"DB", "DBP", "DBZ"}, {{40, "0"}, {90, "0/1"}, {120, "1"}, {kOlder, "2"}}},
    {"C", {"SM"}, {{20, "0"}, {80, "0/1"}, {120, "1"}, {kOlder, "2"}}},
    {"C", {"BO"}, {{20, "0"}, {70, "0/1"}, {120, "1"}, {kOlder, "2"}}},
    {"C", {"DB", "DBP", "DBZ"}, {{40, "0"}, {100, "0/1"}, {130, "1"}, {kOlder, "2"}}},
};

// KOS must stay on top: below the "AB" row for "*", a KOS aged 40 in zone A would get "0/1"
// instead of "1". Zone D has no "*" row, so species it does not name get no value.
const TTableRows kTalvo1 = {
    // Dwarf pine decides in every zone.
    {"", {"KOS"}, {{30, "0/1"}, {kOlder, "1"}}},
    {"AB", {"SM", "BO", "JD"}, {{50, "0/1"}, {80, "1"}, {120, "2"}, {140, "3a"}, {kOlder, "3b"}}},
    {"AB", {"DB", "BK", "JV", "OL", "BR"}, {{60, "0/1"}, {100, "1"}, {kOlder, "2"}}},
    {"AB", {"*"}, {{kOlder, "0/1"}}},
    {"C", {"SM", "BO", "JD"}, {{20, nullptr}, {70, "0/1"}, {120, "1"}, {kOlder, "2"}}},
    {"C", {"DB", "BK", "JV", "OL", "BR"}, {{40, nullptr}, {100, "0/1"}, {130, "1"}, {kOlder, "2"}}},
    {"C", {"*"}, {{50, nullptr}, {kOlder, "0/1"}}},
    {"D", {"SM", "BO", "JD"}, {{60, nullptr}, {100, "0/1"}, {kOlder, "1"}}},
    {"D", {"DB", "BK", "JV", "OL", "BR"}, {{100, nullptr}, {kOlder, "0/1"}}},
};

const TTableRows kTalvo2 = {
    {"C", {"SM", "BO", "BKS", "BOC", "VJ", "JD"}, {{39, nullptr}, {60, "0/1"}, {kOlder, "1"}}},
    {"C", {"DB", "DBZ"}, {{49, nullptr}, {70, "0/1"}, {120, "1"}, {kOlder, "2"}}},
    {"D", {"SM", "BO", "BKS", "BOC", "VJ", "JD"}, {{60, nullptr}, {kOlder, "0/1"}}},
    {"D", {"DB", "DBZ"}, {{70, nullptr}, {kOlder, "0/1"}}},
};

// Differs from kTalvo2 only in zone C, where values start later: SM aged 40 gets "0/1" there but
// nothing here until 60.
const TTableRows kTalvo3 = {
    {"C", {"SM", "BO", "BKS", "BOC", "VJ", "JD"}, {{59, nullptr}, {90, "0/1"}, {kOlder, "1"}}},
    {"C", {"DB", "DBZ"}, {{59, nullptr}, {90, "0/1"}, {140, "1"}, {kOlder, "2"}}},
    {"D", {"SM", "BO", "BKS", "BOC", "VJ", "JD"}, {{60, nullptr}, {kOlder, "0/1"}}},
    {"D", {"DB", "DBZ"}, {{70, nullptr}, {kOlder, "0/1"}}},
};

// The species is "*" because callers pick out spruce beforehand. Each zone's bounds lie ten years
// above those of the zone before.
const TTableRows kSMdlePasma = {
    {"A", {"*"}, {{90, "0"}, {110, "1"}, {kOlder, "2"}}},
    {"B", {"*"}, {{100, "0"}, {120, "1"}, {kOlder, "2"}}},
    {"C", {"*"}, {{110, "0"}, {130, "1"}, {kOlder, "2"}}},
};

// Every species with what its value depends on: its stand's zone, its code
// and its storey's age, each read afresh for the species.
template <class F> void ForEachSpeciesInZone(TOddeleni& o, F&& f)
{
    ForEachSpecies(o, [&](TDrevina& d) {
        TEtaz* e = d.OwnerEtaz();
        TPorostniSkupina* g = e ? e->OwnerPorostniSkupina() : nullptr;
        TPorost* p = g ? g->OwnerPorost() : nullptr;
        // A species that cannot be traced up to a stand is skipped. A stand found also means the
        // storey was found, so e can be dereferenced below.
        if (!p) return;
        f(d, p->GetPropertyStringByName(QStringLiteral("PAS_OHR")),
            RemoveSpaces(d.GetPropertyStringByName(QStringLiteral("DR_ZKR"))), e->m_c.FVEK);
    });
}

using TRule = QString (*)(const QString&, const QString&, qint32);

// A stored zone is replaced only by a higher one: where the table gives "1", a stored "0/1" rises
// and a stored "2" stays.
void WriteWhenHigher(TOddeleni& o, TRule rule)
{
    ForEachSpeciesInZone(o, [&](TDrevina& d, const QString& zone, const QString& code, qint32 age) {
        const QString value = rule(zone, code, age);
        if (IsHigherCode(value, d.IMISE())) SetIMISE(&d, value);
    });
}

// A stored "0" counts as no zone, but "0/1" does not. The rule's answer is written even when
// empty, so a "0" can turn into an empty value.
void WriteWhereNone(TOddeleni& o, TRule rule)
{
    ForEachSpeciesInZone(o, [&](TDrevina& d, const QString& zone, const QString& code, qint32 age) {
        const QString stored = RemoveSpaces(d.IMISE());
        if (!stored.isEmpty() && stored != QLatin1String("0")) return;
        SetIMISE(&d, rule(zone, code, age));
    });
}

}  // namespace

QString ImisTalvo(const QString& zone, const QString& species, qint32 age)
{
    return Lookup(kTalvo, zone, species, age);
}
QString ImisTalvo1(const QString& zone, const QString& species, qint32 age)
{
    return Lookup(kTalvo1, zone, species, age);
}
QString ImisTalvo2(const QString& zone, const QString& species, qint32 age)
{
    return Lookup(kTalvo2, zone, species, age);
}
QString ImisTalvo3(const QString& zone, const QString& species, qint32 age)
{
    return Lookup(kTalvo3, zone, species, age);
}
QString ImisSMdlePasma(const QString& zone, qint32 age)
{
    const QString v = Lookup(kSMdlePasma, zone, QStringLiteral("SM"), age);
    // Outside zones A to C no row matches, and the empty answer becomes "0", so this rule never
    // returns an empty string.
    return v.isEmpty() ? QStringLiteral("0") : v;
}

void DoplnImisTalvo(TOddeleni& o) { WriteWhenHigher(o, ImisTalvo); }
void DoplnImisTalvo1(TOddeleni& o) { WriteWhenHigher(o, ImisTalvo1); }
void DoplnImisTalvo2(TOddeleni& o) { WriteWhereNone(o, ImisTalvo2); }
void DoplnImisTalvo3(TOddeleni& o) { WriteWhereNone(o, ImisTalvo3); }

void DoplnImisSMdlePasma(TOddeleni& o)
{
    ForEachSpeciesInZone(o, [](TDrevina& d, const QString& zone, const QString& code, qint32 age) {
        if (code == QLatin1String("BO")) return;
        if (code != QLatin1String("SM")) {
            SetIMISE(&d, QStringLiteral("0"));
            return;
        }
        // The mark is checked only for SM; other species have already been set to "0" or left
        // alone above. What follows overwrites without comparing, so it can also lower a stored
        // zone.
        if (IsBlueMark(&d, "IMISE")) return;
        SetIMISE(&d, ImisSMdlePasma(zone, age));
    });
}

void AddPollutionOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Imisní pásma");
    // The names given here are the keys by which FindOperation finds the entries, so renaming one
    // breaks its callers.
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    add("DoplnImisTalvo", "Doplň imisní pásma dřevin (vyšší pásmo dle věku)", DoplnImisTalvo);
    add("DoplnImisTalvo1", "Doplň imisní pásma dřevin (vyšší pásmo dle věku, varianta 1)", DoplnImisTalvo1);
    add("DoplnImisTalvo2", "Doplň imisní pásma dřevin bez pásma (varianta 2)", DoplnImisTalvo2);
    add("DoplnImisTalvo3", "Doplň imisní pásma dřevin bez pásma (varianta 3)", DoplnImisTalvo3);
    add("DoplnImisSMdlePasma", "Doplň imisní pásma smrku dle pásma ohrožení", DoplnImisSMdlePasma);
}
