/*
 * Finds the management set of a storey by a share-weighted vote over the rule tables of its code
 * lists. Each species, or each afforestation row where there are no species, looks up a rule row
 * twice, as main and as supporting species; that row and the forest type lead to the text of a
 * set. The scores gather in a TVote, whose winner is the result. HSdleZatwinNas chooses by the
 * options between this way and the older one, which tries several category texts in turn. Lookup
 * failures travel as texts, and FcisRadku_DrKtgPhs of the storey carries a rule row over to the
 * share sums at the end.
 */
#include "forest/measures/mgmtset.h"

#include "forest/codes/text.h"
#include "forest/records/multivalue.h"
#include "forest/records/regeneration.h"
#include "forest/records/rulehooks.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <vector>

namespace {

// A storey whose ChybaHSDlePhs holds this text asks for the detailed error; the entry points
// compare with it before they write the error to that property.
const QString kZapisChybu = QStringLiteral("ZAPIS CHYBU");

// Null when the storey, its group or the stand is missing; the helpers below accept a null stand
// and then find no category and no status.
TPorost* StandOf(TEtaz* e)
{
    TPorostniSkupina* g = e ? e->OwnerPorostniSkupina() : nullptr;
    return g ? g->OwnerPorost() : nullptr;
}

QString ForestType(TEtaz* e)
{
    TPorostniSkupina* g = e ? e->OwnerPorostniSkupina() : nullptr;
    return g ? g->GetPropertyStringByName(QStringLiteral("LT")) : QString();
}

QStringList Categories(TPorost* p)
{
    QStringList out;
    if (!p) return out;
    TKategorie1MN* set = p->Kategorie1Mn();
    for (int i = 0; i < set->Count(); ++i)
        if (TKategorie1* r = set->At(i)) out << r->Texts().Get(TKategorie1_FKATEGORIE);
    return out;
}

QStringList Statuses(TPorost* p)
{
    QStringList out;
    if (!p) return out;
    TZvlStMN* set = p->ZvlStMn();
    for (int i = 0; i < set->Count(); ++i)
        if (TZvlSt* r = set->At(i)) out << r->Texts().Get(TZvlSt_FZVL_STATUT);
    return out;
}

bool HasCategory(TPorost* p, const QString& code) { return p && p->Kategorie1Mn()->ObsahujeKategorii(code); }
bool HasStatus(TPorost* p, const QString& code) { return p && p->ZvlStMn()->ObsahujeZvlSt(code); }

// A blank condition holds. Any other needs the PodminkaPlati hook, so without an installed hook a
// row with a condition never matches.
bool ConditionHolds(TLesniPrvek* record, const QString& text)
{
    if (RemoveSpaces(text).isEmpty()) return true;
    return RuleHooks().PodminkaPlati && RuleHooks().PodminkaPlati(record, text);
}

// Combined layout: groups "k1/k2:s1/s2" separated by ",".
bool CombinedRowPasses(TPorost* p, const QString& ktgZvlSt)
{
    // One category found in any group is enough, but the statuses of all groups are required. With
    // "10/20:A,30" a stand of category 30 passes only when it also has status A.
    bool anyCategory = false;
    for (const QString& group : ktgZvlSt.split(QLatin1Char(','))) {
        const int colon = group.indexOf(QLatin1Char(':'));
        const QString cats = colon < 0 ? group : group.left(colon);
        for (const QString& c : cats.split(QLatin1Char('/')))
            if (HasCategory(p, c.trimmed())) anyCategory = true;
        if (colon >= 0) {
            for (const QString& s : group.mid(colon + 1).split(QLatin1Char('/'))) {
                const QString st = s.trimmed();
                if (!st.isEmpty() && !HasStatus(p, st)) return false;
            }
        }
    }
    return anyCategory;
}

// The codes become decimal texts, because ListProtectionPasses compares them with the items of a
// rule column as text.
QStringList CodesOf(TNasobny_LongIntMN* set)
{
    QStringList out;
    for (int i = 0; i < set->Count(); ++i)
        if (TNasobny_LongInt* r = set->At(i)) out << QString::number(r->CISLO_LongInt());
    return out;
}

// Every item of the column must hold: "V" asks for at least one code, and "5/7" asks for both 5
// and 7. A column without items sets no demand and passes.
bool ListProtectionPasses(const QString& column, const QStringList& codes)
{
    for (const QString& item : column.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString it = item.trimmed();
        if (it.isEmpty()) continue;
        if (it == QLatin1String("V")) {
            if (codes.isEmpty()) return false;
        } else if (!codes.contains(it)) {
            return false;
        }
    }
    return true;
}

// The counterpart for a single code, where 0 counts as none: "V" passes for any other number, "12"
// only for 12, and a blank column always. The comparison is by text, so "012" does not match 12.
bool CodeProtectionPasses(const QString& column, qint32 code)
{
    const QString v = column.trimmed();
    if (v.isEmpty()) return true;
    if (v == QLatin1String("V")) return code != 0;
    return v == QString::number(code);
}

// Unlike the combined layout, this one demands every category of the row and not just one.
// Statuses and protection columns narrow the match further, and a storey without a group matches
// no row.
bool SeparateRowPasses(TEtaz* e, TPorost* p, const TDrKtgPhs* r)
{
    for (const QString& c : r->m_texts.Get(TDrKtgPhs::kKtgPhs).split(QLatin1Char('/')))
        if (!HasCategory(p, c.trimmed())) return false;
    for (const QString& s : r->m_texts.Get(TDrKtgPhs::kZvlStPHS).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty() && !HasStatus(p, s.trimmed())) return false;
    TPorostniSkupina* g = e->OwnerPorostniSkupina();
    if (!g) return false;
    if (!ListProtectionPasses(r->m_texts.Get(TDrKtgPhs::kEVL), CodesOf(g->EVL_KODmn()))) return false;
    if (!ListProtectionPasses(r->m_texts.Get(TDrKtgPhs::kNPP), CodesOf(g->NPP_KODmn()))) return false;
    if (!ListProtectionPasses(r->m_texts.Get(TDrKtgPhs::kNPR), CodesOf(g->NPR_KODmn()))) return false;
    const struct {
        int cell;
        const char* code;
    } codes[] = {{TDrKtgPhs::kPO, "PO_KOD"}, {TDrKtgPhs::kCHKO, "CHKO_KOD"}, {TDrKtgPhs::kNP, "NP_KOD"},
        {TDrKtgPhs::kPP, "PP_KOD"}, {TDrKtgPhs::kPR, "PR_KOD"}, {TDrKtgPhs::kSCHU, "SCHU_KOD"}};
    for (const auto& c : codes)
        if (!CodeProtectionPasses(
                r->m_texts.Get(quint16(c.cell)), g->GetPropertyLongIntByName(QString::fromLatin1(c.code))))
            return false;
    return true;
}

// The cast is there because the property getter cannot be called on a const row; the value is only
// read.
qint32 MinProcento(const TDrKtgPhs* r)
{
    return const_cast<TDrKtgPhs*>(r)->GetPropertyLongIntByName(QStringLiteral("MinProcento"));
}

// Step common to both procedures: the management set of rule row number
// cisRadku in the column of the forest type.
void MapRowToSet(TEtaz* e, TCiselKavra* k, qint32 cisRadku, TRuleLookup& out)
{
    const QString lt = ForestType(e);
    const int col = k->LesTypPhsMN()->CisloSloupeckuDleLT(lt);
    if (col == -1) {
        out.error = QStringLiteral("Lesni typ \"") + lt + QStringLiteral("\" neni v ZATWin.");
        return;
    }
    THospSoubPhsMN* matrix = k->HospSoubPhsMN();
    // The row number is a key of the rule tables and not a position, so it is translated first; a
    // position out of range or a row of another class ends in the error below.
    const int row = matrix->radekDleCisRadku(cisRadku);
    auto* r = row >= 0 && row < matrix->Count() ? dynamic_cast<THospSoubPhs*>(matrix->Get(row)) : nullptr;
    if (!r) {
        out.error = QStringLiteral("V Zatwin neexistuje řádek číslo ") + QString::number(cisRadku);
        return;
    }
    const QString hs = r->nejblizsiLevyHS(col);
    if (hs.trimmed().isEmpty() || hs.size() > 10) {
        // A blank text or one over ten characters is not accepted as a set. Both error and hs are
        // filled then; the votes go by the error, so "9999" is seen only by a direct caller of the
        // lookup.
        out.error = QStringLiteral("  Hosp.soub=") + hs + QStringLiteral(". je divný.");
        out.hs = QStringLiteral("9999");
        return;
    }
    out.hs = hs;
}

// ---- the vote ----------------------------------------------------------------------

constexpr int kSlots = 21;

// The scores one management set has gathered, kept apart for main and supporting lookups because
// the winner is sought among the main scores first.
struct TSlot {
    QString hs;
    bool used = false;
    double main = 0;
    double supporting = 0;
};

struct TVote {
    TSlot cells[kSlots];
    // The slot of a management set: the first unused one or the one of the
    // same text; none when all 21 hold other sets (the vote is then ignored).
    TSlot* Slot(const QString& hs)
    {
        // Slots fill from the front and are never released, so the first unused one proves that no
        // later slot holds the set.
        for (TSlot& s : cells) {
            if (!s.used) {
                s.used = true;
                s.hs = hs;
                return &s;
            }
            if (s.hs == hs) return &s;
        }
        return nullptr;
    }
    // Largest main score (a later slot only when strictly larger); then,
    // below 50, largest total with the main score deciding equal totals.
    int NormalWinner() const
    {
        // With no used slot the result is 0, whose empty text then reads as no set found.
        int win = 0;
        double best = -1;
        for (int i = 0; i < kSlots; ++i)
            if (cells[i].used && cells[i].main > best) {
                best = cells[i].main;
                win = i;
            }
        // Example: main 40 with supporting 5 loses to main 30 with supporting 30, as 45 is less
        // than 60. With a main score of 55 the first set would have won without a look at the
        // totals.
        if (cells[win].main < 50) {
            double bestTotal = -1, bestMain = -1;
            for (int i = 0; i < kSlots; ++i) {
                if (!cells[i].used) continue;
                const double total = cells[i].main + cells[i].supporting;
                // Totals are compared as whole thousandths, so that rounding noise of the sums
                // does not decide between equal ones.
                if (std::llround(total * 1000) == std::llround(bestTotal * 1000)) {
                    if (cells[i].main > bestMain) {
                        win = i;
                        bestTotal = total;
                        bestMain = cells[i].main;
                    }
                } else if (total > bestTotal) {
                    win = i;
                    bestTotal = total;
                    bestMain = cells[i].main;
                }
            }
        }
        return win;
    }
};

// The lower the row's minimum percentage m, the more a share weighs: share 60 gives about 30 at m
// 50, about 120 at m 20 and almost 0 at m 100. Subtracting 0.01 keeps the divisor from zero for
// whole m; at m 0 the score is large and negative.
double Score(double share, qint32 m) { return share * (1.0 / ((m - 0.01) * 2.0 / 100.0) - 0.5); }

// The last digit of the set's number, for instance 1 for "451"; SpruceWinner treats the digits 1,
// 3, 6 and 9 specially.
int SetClass(const QString& hs) { return DigitsToIntSafe(hs) % 10; }

// The spruce-requirement choice between the best cells.
int SpruceWinner(const TVote& v)
{
    // Slot 20 stands for a class not found, as it normally stays unused and adds 0 to a sum. If
    // several slots share a class, the last one counts.
    int s1 = 20, s3 = 20, s6 = 20, s9 = 20;
    bool has1 = false;
    for (int i = 0; i < kSlots; ++i) {
        if (!v.cells[i].used) continue;
        switch (SetClass(v.cells[i].hs)) {
        case 1:
            s1 = i;
            has1 = true;
            break;
        case 3:
            s3 = i;
            break;
        case 6:
            s6 = i;
            break;
        case 9:
            s9 = i;
            break;
        default:
            break;
        }
    }
    // Decides equal main scores: class 9 goes before 6, 6 before 3, and 3 before the rest.
    auto priority = [&](int i) { return i == s3 ? 1 : i == s6 ? 2 : i == s9 ? 3 : 0; };
    int best = -1, second = -1;
    double bestScore = -1, secondScore = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!v.cells[i].used) continue;
        const double m = v.cells[i].main;
        if (m > bestScore || (m == bestScore && best >= 0 && priority(i) > priority(best))) {
            second = best;
            secondScore = bestScore;
            best = i;
            bestScore = m;
        } else if (m > secondScore || (m == secondScore && second >= 0 && priority(i) > priority(second))) {
            second = i;
            secondScore = m;
        }
    }
    if (best < 0) best = 0;
    // Classes 1 and 9 are weighed together, and 60 is the limit for class 1. Scores of 45 for
    // class 1 and 42 for class 6 without a class 9 give class 6; a class 9 with 20 raises the sum
    // to 65 and class 1 stays.
    const double s1s9 = v.cells[s1].main + v.cells[s9].main;
    if (best == s1 && has1) {
        if (s1s9 < 60 && second >= 0 && (second == s6 || second == s3 || second == s9)
            && v.cells[second].main >= 40)
            return second;
    } else if (has1 && s1s9 >= 60) {
        // Class 1 wins here although another slot scored higher: 10 for class 1 and 50 for class 9
        // reach 60 together.
        return s1;
    }
    return best;
}

// One participant of the vote: a species code as stored, and the share its score is multiplied by.
struct TVoter {
    QString code;
    double share;
};

// Species with their shares; without species the afforestation rows (their
// shares times afforestationWeight); empty with neither.
std::vector<TVoter> Voters(TEtaz* e, double afforestationWeight)
{
    std::vector<TVoter> out;
    TDrevinaMN* species = e->DrevinaMN();
    for (int i = 0; i < species->Count(); ++i)
        if (TDrevina* d = species->At(i)) out.push_back({d->DR_ZKR(), double(d->m_c.FZAST)});
    // A single species record, even with share 0, keeps the afforestation rows out of the vote.
    if (!out.empty()) return out;
    TZalesneniMN* rows = e->ZalesneniMN();
    for (int i = 0; i < rows->Count(); ++i)
        if (TZalesneni* z = rows->At(i))
            out.push_back({z->GetPropertyStringByName(QStringLiteral("ZAL_DR")),
                afforestationWeight * z->m_c.FZAL_DR_P});
    return out;
}

// The text "-1" marks the slot that collects failed main lookups. Only when it wins are the
// gathered errors handed out; when a real set wins, the failures of single species are dropped.
QString Result(const TVote& v, int win, const QString& errors, QString& error)
{
    if (v.cells[win].hs == QLatin1String("-1")) {
        error = errors;
        return QString();
    }
    return v.cells[win].hs;
}

}  // namespace

// Null also when the storey's code-list owner is of another class; callers take that as no result
// and report no error.
TCiselKavra* KavraOf(TEtaz* e) { return e ? dynamic_cast<TCiselKavra*>(e->ciselKavraOwnEnt()) : nullptr; }

TRuleLookup NajdiRadekDrKtgPhs(TEtaz* e, TCiselKavra* k, const QString& species, bool supporting)
{
    TRuleLookup out {QString(), -1, QString()};
    const QString code = RemoveSpaces(species);
    TPorost* p = StandOf(e);
    TDrKtgPhsMN* rules = k->DrKtgPhsMN();
    const TDrKtgPhs* matched = nullptr;
    if (rules->KTGaZvlStDohromady()) {
        // The search runs from the last row upwards and stops at the first match, so among several
        // matching rows the lowest in the table applies.
        for (int i = rules->Count() - 1; i >= 0 && !matched; --i) {
            auto* r = dynamic_cast<TDrKtgPhs*>(rules->Get(i));
            if (!r) continue;
            // Set before the condition is tested, so that a condition asking for
            // SoucetZastoupeniDleRadku gets the row under test. After a match the position stays
            // on that row.
            e->FcisRadku_DrKtgPhs = i;
            if (CombinedRowPasses(p, r->m_texts.Get(TDrKtgPhs::kKtg_ZvlSt))
                && ConditionHolds(e, r->m_texts.Get(TDrKtgPhs::kSpecPodminka))
                && r->obsahujeDrevinu(code, supporting))
                matched = r;
        }
    } else {
        for (int i = rules->Count() - 1; i >= 0 && !matched; --i) {
            auto* r = dynamic_cast<TDrKtgPhs*>(rules->Get(i));
            if (r && SeparateRowPasses(e, p, r) && r->obsahujeDrevinu(code, supporting)
                && ConditionHolds(e, r->m_texts.Get(TDrKtgPhs::kSpecPodminka)))
                matched = r;
        }
    }
    if (!matched) {
        out.error = QStringLiteral(
            "V ZATWIN jsem nenašel odpovídající řádek pro kategorii, zvl.st. a ochranu přírody.");
        return out;
    }
    // Filled before the remaining checks, so even a lookup that fails later gives the vote its
    // percentage.
    out.minProcento = MinProcento(matched);
    if (k->LesTypPhsMN()->Count() == 0) {
        out.error = QStringLiteral("Chybí údaje v ZATWIN(LesTypPhsMN).");
        return out;
    }
    MapRowToSet(e, k, matched->m_c.FCisRadku, out);
    return out;
}

QString UrciHSdleZatwin(TEtaz* e, QString& error)
{
    error.clear();
    TCiselKavra* k = KavraOf(e);
    if (!k) return QString();
    const bool spruce = e->StorageOptions().DleBordalaAVrnelikaUpozadovaniSmrku;
    // With the spruce option afforestation shares count double, so a row with share 30 enters as
    // 60 and passes the limit of 59 below.
    const std::vector<TVoter> voters = Voters(e, spruce ? 2.0 : 1.0);
    if (voters.empty()) {
        error = QStringLiteral("Nelze určit HS. V etaži nejsou ani dreviny, ani zalesnění.");
        return QString();
    }
    TVote vote;
    QString errors;
    // Carried from one lookup to the next: a species that matches no row is scored with the
    // percentage of the last row found.
    qint32 m = 0;
    for (const TVoter& v : voters) {
        QString mainCode = v.code;
        const QString bare = RemoveSpaces(v.code);
        // A strong share of these three species looks up its main row as SM; the supporting lookup
        // below keeps the species' own code.
        if (spruce && v.share > 59
            && (bare == QLatin1String("JD") || bare == QLatin1String("JDO") || bare == QLatin1String("DG")))
            mainCode = QStringLiteral("SM");
        TRuleLookup main = NajdiRadekDrKtgPhs(e, k, mainCode, false);
        if (main.minProcento >= 0) m = main.minProcento;
        if (!main.error.isEmpty()) {
            errors += main.error + QLatin1Char(' ');
            // A failed main lookup still votes, for "-1", and so can outvote the real sets. A
            // failed supporting lookup is left out.
            main.hs = QStringLiteral("-1");
        }
        if (TSlot* s = vote.Slot(main.hs)) s->main += Score(v.share, m);
        TRuleLookup supp = NajdiRadekDrKtgPhs(e, k, v.code, true);
        if (supp.minProcento >= 0) m = supp.minProcento;
        if (supp.error.isEmpty())
            if (TSlot* s = vote.Slot(supp.hs)) s->supporting += Score(v.share, m);
    }
    if (!spruce) return Result(vote, vote.NormalWinner(), errors, error);
    const int win = SpruceWinner(vote);
    const QString hs = Result(vote, win, errors, error);
    if (hs.isEmpty()) return hs;
    const int n = DigitsToIntSafe(hs);
    // A winning class 9 is turned into class 1 of the same group: "459a" gives 459 - 8 = 451 and,
    // with its letters put back, "451a".
    if (n % 10 != 9) return hs;
    QString letters;
    for (QChar c : hs)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            letters += c;
    return QString::number(n - 8) + letters;
}

TRuleLookup HSproDrevinuPostaru(
    TEtaz* e, TCiselKavra* k, const QString& kategorie, const QString& species, bool supporting)
{
    TRuleLookup out {QString(), -1, QString()};
    const QString code = RemoveSpaces(species);
    if (k->LesTypPhsMN()->Count() == 0) {
        // Missing code lists are told to the user directly, and both hs and error stay empty; only
        // a failed match is returned as an error.
        dx::ui::ui().message(QStringLiteral("Chybí údaje v ZATWIN(LesTypPhsMN)."));
        return out;
    }
    const QString lt = ForestType(e);
    if (k->LesTypPhsMN()->CisloSloupeckuDleLT(lt) == -1) {
        out.error = QStringLiteral("Lesni typ \"") + lt + QStringLiteral("\" neni v ZATWin.");
        return out;
    }
    TDrKtgPhsMN* rules = k->DrKtgPhsMN();
    if (rules->Count() == 0) {
        dx::ui::ui().message(QStringLiteral("Chybí údaje v ZATWIN(DrKtgPhsMN)."));
        return out;
    }
    const TDrKtgPhs* taken = nullptr;
    // All rows are read and a later match replaces an earlier one, so the lowest matching row
    // applies, as in the newer lookup.
    for (int i = 0; i < rules->Count(); ++i) {
        auto* r = dynamic_cast<TDrKtgPhs*>(rules->Get(i));
        if (!r || !r->obsahujeKategorii(kategorie) || !r->obsahujeDrevinu(code, supporting)) continue;
        const QString condition = r->m_texts.Get(TDrKtgPhs::kSpecPodminka);
        if (RemoveSpaces(condition).isEmpty()) {
            taken = r;
            continue;
        }
        e->FcisRadku_DrKtgPhs = r->m_c.FCisRadku;
        if (ConditionHolds(e, condition)) taken = r;
    }
    if (!taken) {
        out.error = QStringLiteral("Pro drevinu \"") + code + QStringLiteral("\" a kategorii \"") + kategorie
            + QStringLiteral("\" jsem v Zatwin nenašel odpovídající řádek.");
        return out;
    }
    out.minProcento = MinProcento(taken);
    if (k->HospSoubPhsMN()->Count() == 0) {
        dx::ui::ui().message(QStringLiteral("Chybí údaje v ZATWIN(HospSoubPhsMN)."));
        return out;
    }
    MapRowToSet(e, k, taken->m_c.FCisRadku, out);
    return out;
}

// The vote of UrciHSdleZatwin for one given category text, without the spruce rules and with
// afforestation shares taken as they are.
QString UrciHSdleZatwinProKategorie(TEtaz* e, const QString& kategorie, QString& error)
{
    error.clear();
    TCiselKavra* k = KavraOf(e);
    if (!k) return QString();
    const std::vector<TVoter> voters = Voters(e, 1.0);
    if (voters.empty()) return QString();
    TVote vote;
    QString errors;
    qint32 m = 0;
    for (const TVoter& v : voters) {
        TRuleLookup main = HSproDrevinuPostaru(e, k, kategorie, v.code, false);
        if (main.minProcento >= 0) m = main.minProcento;
        if (!main.error.isEmpty()) {
            errors += main.error + QLatin1Char(' ');
            main.hs = QStringLiteral("-1");
        }
        if (TSlot* s = vote.Slot(main.hs)) s->main += Score(v.share, m);
        TRuleLookup supp = HSproDrevinuPostaru(e, k, kategorie, v.code, true);
        if (supp.minProcento >= 0) m = supp.minProcento;
        if (supp.error.isEmpty())
            if (TSlot* s = vote.Slot(supp.hs)) s->supporting += Score(v.share, m);
    }
    return Result(vote, vote.NormalWinner(), errors, error);
}

QString UrciHSdleZatwinPostaru(TEtaz* e, QString& error)
{
    error.clear();
    if (!KavraOf(e)) return QString();
    TPorost* p = StandOf(e);
    const QStringList cats = Categories(p);
    const QStringList stats = Statuses(p);
    const QString c = cats.join(QLatin1Char('/'));
    const QString s = stats.join(QLatin1Char('/'));
    QStringList attempts;
    // From the whole to the parts: categories 10 and 20 with statuses A and B give "10/20:A/B",
    // "10/20:A", "10/20:B", "10/20", then the same for 10 alone, then each category with each
    // status, and at last each category. Some texts repeat, which costs time but does not change
    // the result.
    attempts << (RemoveSpaces(s).isEmpty() ? c : c + QLatin1Char(':') + s);
    for (const QString& st : stats) attempts << c + QLatin1Char(':') + st;
    attempts << c;
    // value(0) gives an empty text for a stand without categories, where indexing would fail.
    const QString first = cats.value(0);
    for (const QString& st : stats) attempts << first + QLatin1Char(':') + st;
    attempts << first;
    for (const QString& kt : cats)
        for (const QString& st : stats) attempts << kt + QLatin1Char(':') + st;
    for (const QString& kt : cats) attempts << kt;
    for (int i = 0; i < attempts.size(); ++i) {
        QString err;
        const QString hs = UrciHSdleZatwinProKategorie(e, attempts[i], err);
        // The error kept is that of the fullest text, and it stays filled even when a later
        // attempt finds a set; judge success by the returned text.
        if (i == 0) error = err;
        if (!hs.isEmpty()) return hs;
    }
    return QString();
}

QString HSdleZatwinNasStary(TEtaz* e)
{
    if (!e) return QString();
    QString hs, error;
    try {
        hs = UrciHSdleZatwinPostaru(e, error);
    } catch (const std::exception&) {
        hs.clear();
    }
    if (hs.isEmpty()) {
        // Read before the property is written, as the write replaces the request. Without a
        // request the general text is stored.
        const bool detailed = e->Texts().Get(TEtaz_FChybaHSDlePhs) == kZapisChybu;
        e->SetPropertyStringByName(
            QStringLiteral("ChybaHSDlePhs"), detailed ? error : QStringLiteral("HS nebylo možno určit"));
    }
    return hs;
}

QString HSdleZatwinNas(TEtaz* e)
{
    if (!e) return QString();
    const TNastaveniPHS& options = e->StorageOptions();
    // Sorting has to come before the evaluation, because the older procedure joins the categories
    // in their order and tries the first one separately.
    if (options.triditKategoriePredHSdleZATWIN)
        if (TPorost* p = StandOf(e))
            p->Kategorie1Mn()->setridPodlePropertyString(QStringLiteral("KATEGORIE"), true);
    if (options.PocitatHSdleZatwinPostaru) return HSdleZatwinNasStary(e);
    QString error;
    const QString hs = UrciHSdleZatwin(e, error);
    // Unlike the older procedure, this one leaves the property alone unless the detail was asked
    // for, and it lets exceptions through.
    if (hs.isEmpty() && e->Texts().Get(TEtaz_FChybaHSDlePhs) == kZapisChybu)
        e->SetPropertyStringByName(QStringLiteral("ChybaHSDlePhs"), error);
    return hs;
}

qint32 SoucetZastoupeniDleRadku(TEtaz* e, bool supporting)
{
    // -1 means that no rule row has been set for the storey; a missing code list or a position
    // outside the table gives 0 instead.
    if (!e || e->FcisRadku_DrKtgPhs == -1) return -1;
    TCiselKavra* k = KavraOf(e);
    if (!k) return 0;
    TDrKtgPhsMN* rules = k->DrKtgPhsMN();
    const int pos = e->FcisRadku_DrKtgPhs;
    auto* r = pos >= 0 && pos < rules->Count() ? dynamic_cast<TDrKtgPhs*>(rules->Get(pos)) : nullptr;
    if (!r) return 0;
    qint32 sum = 0;
    // Cleared ground is summed over its afforestation rows, with their plain shares. If the row
    // lists two of the species, with shares 60 and 30, the sum is 90.
    if (JeHolina(e)) {
        TZalesneniMN* rows = e->ZalesneniMN();
        for (int i = 0; i < rows->Count(); ++i)
            if (TZalesneni* z = rows->At(i))
                if (r->obsahujeDrevinu(
                        RemoveSpaces(z->GetPropertyStringByName(QStringLiteral("ZAL_DR"))), supporting))
                    sum += z->m_c.FZAL_DR_P;
    } else {
        TDrevinaMN* species = e->DrevinaMN();
        for (int i = 0; i < species->Count(); ++i)
            if (TDrevina* d = species->At(i))
                if (r->obsahujeDrevinu(RemoveSpaces(d->DR_ZKR()), supporting)) sum += d->m_c.FZAST;
    }
    return sum;
}

qint32 ProcPodpurDrKtgPhs(TEtaz* e) { return SoucetZastoupeniDleRadku(e, true); }
qint32 ProcHlavDrKtgPhs(TEtaz* e) { return SoucetZastoupeniDleRadku(e, false); }
