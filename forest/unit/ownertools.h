#pragma once
// The owner tools over a compartment's tree: the walkers the unit runs over
// every compartment when it gathers its owner list, and the cut of a
// compartment down to one owner's records.
//
// The owner a land record (stand group, non-forest land, other land)
// carries is its owner after the owner transformation (MAJ_KODtransf,
// MAJ_DRUHtransf) when the record has one; a record whose transformed code
// is blank (a reader that does not fill it, an older table set) carries the
// owner of its stand.
#include "core/tools/recursor.h"

#include <QString>

class TLesniPlosnyPrvek;
class TOddeleni;
class TmajetkyMN;

// The owner kind and code of a land record as described above.
struct TVlastnikZaznamu {
    qint32 druh = 0;
    QString kod;
};
TVlastnikZaznamu VlastnikZaznamu(TLesniPlosnyPrvek& record);

// Gives a stand without stand groups the owner of its first non-forest
// record when that differs from the stand's own (kind or code), and then
// sets BylaProvedenaZmenaMajitele. Acts on stands only; walks everything
// below its input.
class TPresunMajiteleZBezlesiDoPorostu : public TRecursor {
    KAVRA_CLASS(TPresunMajiteleZBezlesiDoPorostu, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TPresunMajiteleZBezlesiDoPorostu>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    bool BylaProvedenaZmenaMajitele = false;
};

// Adds every stand below its input to the owner list MajetkyMN (set by the
// caller, not owned): the stand's owner (by kind and code) is made when the
// list has none, the stand is entered in the owner's stands once, and with
// that entry its areas, fellings and stock are added to the owner, so that
// walking a compartment twice adds nothing the second time. Without a list
// nothing is done.
class TVyberMajiteleOr : public TRecursor {
    KAVRA_CLASS(TVyberMajiteleOr, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TVyberMajiteleOr>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    TmajetkyMN* MajetkyMN = nullptr;
};

// Cuts the compartment down to one owner: stand groups, non-forest and
// other land whose owner (VlastnikZaznamu) differs in kind or in code
// (codes compared without blanks) are freed, each set walked from its last
// record, then stands left without any of them, then sub-compartments left
// without stands.
void KeepOwnerInOddeleni(qint32 druh, const QString& kod, TOddeleni& c);

// Registers the two tools in the script class registry (once).
void RegisterOwnerToolClasses();
