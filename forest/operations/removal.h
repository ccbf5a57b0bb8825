#pragma once
// Tidying the record tree of a compartment: stands and sub-compartments
// that hold nothing, storeys without intervention volumes, records without
// area, afforestation rows without species, records designated with the
// placeholder marks of dummy records, and non-forest, other-land and
// other-area records wholesale or by area and owner kind.
//
// Every record taken out goes into its parent's deletion set (OdeberZaznam),
// so the next save of the compartment deletes its stored rows with
// everything below them; a record made since loading is freed at once.
#include "forest/operations/walk.h"

// Takes every record of the set for which remove(record) holds out through
// the deletion sets, walking by index: a removed record makes the same index
// be examined again, otherwise the index advances. Returns how many went.
// A record that cannot be taken out (asserted never to happen) is passed.
template <class Set, class Pred> int OdeberKdyz(Set* set, Pred&& remove)
{
    int removed = 0;
    int i = 0;
    while (i < set->Count()) {
        auto* r = set->At(i);
        if (r && remove(*r) && OdeberZaznam(r)) {
            ++removed;
            continue;
        }
        ++i;
    }
    return removed;
}

// Stands without any area record; then sub-compartments without stands.
void smazPrazdnePorostyaDilce(TOddeleni& o);
// Stands without stand groups, non-forest and other land (with their
// other-area records); then each such sub-compartment left without stands.
void smazDilceaPorostzKdeJsouJenOstatni(TOddeleni& o);
// Storeys whose thinning and felling volumes are both 0; then, per stand,
// every stand group without storeys.
void SmazEtazeKdeNejsouKubikyTezby(TOddeleni& o);
// Stand groups, non-forest, other-land and other-area records whose Vymera
// is below 0.00001 ha or no number.
void SmazPskBzlJpOstSNulovouVymerou(TOddeleni& o);
// Every non-forest, other-land and other-area record.
void SmazBezlesiJPaOst(TOddeleni& o);
// Non-forest, other-land and other-area records above 0.001 ha whose owner
// kind MAJ_DRUH is not 0.
void SmazSedaBezlesiJPaOst(TOddeleni& o);
// Afforestation rows whose ZAL_DR, blanks removed, is empty.
void smazprazdneZalesneni(TOddeleni& o);
// Stand groups designated "XXX" (upper-cased) or "VV" (upper-cased, blanks
// removed); then, in the groups that stay, storeys designated "XXX" or "XX"
// (upper-cased, blanks kept). A group whose storeys all go stays.
void SmazXXXvv(TOddeleni& o);
