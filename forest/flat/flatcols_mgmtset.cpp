// The action columns that determine the management set of the current
// storey and fill what follows from it: the rotation and regeneration
// periods, the stand group's management method and the minimum share of
// soil-improving species; and the unit's way of filling that minimum share.
//
// The set comes from the management-set program's rules (the storey's
// HSdleZatwinNas), overridden by the special rules of the unit's code-list
// container: conditions of the condition language evaluated on this
// accessor while each species (and each of its damage rows) is current.
#include "core/text/textutils.h"
#include "forest/flat/flataccessor.h"
#include "forest/flat/flatcolumns.h"
#include "forest/measures/mgmtset.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <memory>
#include <vector>

namespace {

constexpr auto Storey = TFlatLevel::Storey;
constexpr auto UnitLevel = TFlatLevel::Unit;
constexpr auto I = TColTyp::Int;
constexpr auto B = TColTyp::Bool;
constexpr quint8 A = kFlatAction;
constexpr quint8 W = kFlatWrite;
constexpr auto Make = TFlatLookup::Creating;

QString Text(TElement* r, const char* name) { return r->GetPropertyStringByName(QString::fromLatin1(name)); }

bool MarkedBlue(TObecnyLesniPrvek* r, const char* field)
{
    return IsBlueMarkColor(GetBarva(r, QString::fromLatin1(field)));
}

// ---- the special management-set rules ---------------------------------------------

struct TSpecialRule {
    TSpecPodHSPhs* row;
    std::unique_ptr<TCondition> condition;  // none when it does not compile
    QString error;                          // why it does not compile
};

// The rules in stored order, each condition compiled once for this run.
std::vector<TSpecialRule> SpecialRules(TCiselKavra* kavra)
{
    std::vector<TSpecialRule> rules;
    if (!kavra) return rules;
    TSpecPodHSPhsMN* set = kavra->SpecPodHSPhsMN();
    for (int i = 0; i < set->Count(); ++i) {
        auto* row = dynamic_cast<TSpecPodHSPhs*>(set->Get(i));
        if (!row) continue;
        TSpecialRule rule {row, nullptr, QString()};
        try {
            rule.condition.reset(CreateCondition(row->m_texts.Get(TSpecPodHSPhs::kPodminHS)));
            if (!rule.condition) rule.error = QStringLiteral("nelze přeložit");
        } catch (const Exception& e) {
            rule.error = e.Message();
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// Whether the rule's condition holds on the accessor; a rule that does not
// compile raises here like one that fails to evaluate.
bool Holds(TLHCPrezCele& acc, const TSpecialRule& rule)
{
    if (!rule.condition)
        throw Exception(QStringLiteral("chyba v podmínce ") + rule.row->m_texts.Get(TSpecPodHSPhs::kPodminHS)
            + QStringLiteral(": ") + rule.error);
    return IsConditionTrue(&acc, rule.condition.get());
}

QString UrciHS(const TSpecialRule& r) { return r.row->m_texts.Get(TSpecPodHSPhs::kUrciHS); }

// A storey without species: the last rule that holds gives the set; a rule
// that fails is told and skipped.
void SetOfStoreyWithoutSpecies(TLHCPrezCele& acc, TEtaz* storey, const std::vector<TSpecialRule>& rules)
{
    for (const TSpecialRule& rule : rules) {
        bool holds = false;
        try {
            holds = Holds(acc, rule);
        } catch (const Exception&) {
            dx::ui::ui().message(
                QStringLiteral("chyba v podmínce ") + rule.row->m_texts.Get(TSpecPodHSPhs::kPodminHS));
            continue;
        }
        if (holds) storey->SetPropertyStringByName(QStringLiteral("HS"), UrciHS(rule));
    }
}

// Every rule that holds for the current records adds the species' share;
// tells whether any held.
bool AddShareWhereRulesHold(TLHCPrezCele& acc, const std::vector<TSpecialRule>& rules, qint32 share)
{
    bool any = false;
    for (const TSpecialRule& rule : rules) {
        if (!Holds(acc, rule)) continue;
        rule.row->m_c.FZastoupHS += share;
        any = true;
    }
    return any;
}

// A storey with species: the rules collect the shares of the species they
// hold for (under the first damage row of a species for which any holds);
// a rule whose share exceeds its minimum gives the set, the last such one
// winning; failing that, the rule with the largest share, when that is 50
// or more.
void SetOfStoreyWithSpecies(TLHCPrezCele& acc, TEtaz* storey, const std::vector<TSpecialRule>& rules)
{
    for (const TSpecialRule& rule : rules) rule.row->m_c.FZastoupHS = 0;
    TDrevinaMN* species = storey->DrevinaMN();
    for (int i = 0; i < species->Count(); ++i) {
        TDrevina* s = species->At(i);
        if (!s) continue;
        species->SetAktualniPrvek(s);
        const qint32 share = s->m_c.FZAST;
        const bool hasDamage
            = FlatHasChildSet(s, &TPoskozeniMN::StaticClass()) && s->PoskozeniMN()->Count() > 0;
        if (!hasDamage) {
            AddShareWhereRulesHold(acc, rules, share);
            continue;
        }
        TPoskozeniMN* damages = s->PoskozeniMN();
        for (int j = 0; j < damages->Count(); ++j) {
            damages->SetAktualniPrvek(damages->Get(j));
            if (AddShareWhereRulesHold(acc, rules, share)) break;
        }
    }
    if (rules.empty()) return;
    bool passed = false;
    for (const TSpecialRule& rule : rules) {
        if (DigitsToIntSafe(rule.row->m_texts.Get(TSpecPodHSPhs::kMinZastoupHS)) < rule.row->m_c.FZastoupHS) {
            storey->SetPropertyStringByName(QStringLiteral("HS"), UrciHS(rule));
            passed = true;
        }
    }
    if (passed) return;
    const TSpecialRule* largest = &rules.front();
    for (const TSpecialRule& rule : rules)
        if (rule.row->m_c.FZastoupHS > largest->row->m_c.FZastoupHS) largest = &rule;
    if (largest->row->m_c.FZastoupHS >= 50)
        storey->SetPropertyStringByName(QStringLiteral("HS"), UrciHS(*largest));
}

// VypoctiHospSoub: the set by the program's rules and the special rules;
// a change is marked, and a set entered by hand is replaced only when the
// user agrees.
void WriteDetermineSet(TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    if (!storey) return;
    const QString old = Text(storey, "HS");
    storey->SetPropertyStringByName(QStringLiteral("HS"), Text(storey, "HSdleZatwinNas"));
    const std::vector<TSpecialRule> rules = SpecialRules(KavraOf(storey));
    const bool hasSpecies
        = FlatHasChildSet(storey, &TDrevinaMN::StaticClass()) && storey->DrevinaMN()->Count() > 0;
    if (hasSpecies)
        SetOfStoreyWithSpecies(acc, storey, rules);
    else
        SetOfStoreyWithoutSpecies(acc, storey, rules);

    const QString now = Text(storey, "HS");
    if (now == old) return;
    storey->SetBylEditovan(true);
    if (!MarkedBlue(storey, "HS")) return;
    const QString question = QStringLiteral("Hospodářský soubor ") + old
        + QStringLiteral(" byl zadán ručně, ale dle Zatwin zde má být soubor ") + now + QStringLiteral(".\n")
        + QStringLiteral("Ma se soubor ") + old + QStringLiteral(" přepsat na ") + now
        + QStringLiteral("?\n");
    if (dx::ui::ui().askYesNo(question, QStringLiteral("Dotaz na změnu hospodářského souboru.")))
        SetBarva(storey, QStringLiteral("HS"), clYellow);
    else
        storey->SetPropertyStringByName(QStringLiteral("HS"), old);
}

// ---- values of the set --------------------------------------------------------------

// The code-list row of the storey's management set (trimmed, letter case
// ignored): the set's current row when it is one, else the last match. The
// row found, or none, becomes the set's current row.
TCisHs* RowOfSet(TEtaz* storey)
{
    TCiselKavra* kavra = KavraOf(storey);
    if (!kavra) return nullptr;
    TCisHsMN* rows = kavra->cisHsMN();
    const QString hs = Text(storey, "HS").trimmed();
    const auto fits = [&hs](TElement* e) {
        auto* r = dynamic_cast<TCisHs*>(e);
        return r && r->CISLO_HS().trimmed().compare(hs, Qt::CaseInsensitive) == 0 ? r : nullptr;
    };
    TCisHs* found = fits(rows->AktualniPrvek());
    for (int i = rows->Count() - 1; i >= 0 && !found; --i) found = fits(rows->Get(i));
    rows->SetAktualniPrvek(found);
    return found;
}

// VypoctiObmytiObnDobu: the set's rotation and regeneration periods (0
// without a row); the storey is marked edited.
void WritePeriodsOfSet(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    if (!storey) return;
    const TCisHs* row = RowOfSet(storey);
    storey->m_c.FOBMYTI = row ? row->m_c.FOBMYTI : 0;
    storey->m_c.FOBN_DOBA = row ? row->m_c.FOBN_DOBA : 0;
    storey->m_c.FPOC_OBNOVY = row ? row->POC_OBNOVY() : 0;
    storey->SetBylEditovan(true);
}

// VypoctiHOSP_ZP: the set's management method to the stand group (1
// without a row).
void WriteMethodOfSet(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    TPorostniSkupina* group = storey ? storey->OwnerPorostniSkupina() : nullptr;
    if (!group) return;
    const TCisHs* row = RowOfSet(storey);
    group->SetPropertyLongIntByName(QStringLiteral("HOSP_ZP"), row ? row->m_c.FHOSP_ZP : 1);
}

// DoplnMZD: the minimum share the management set prescribes; one entered by
// hand is replaced only when the user agrees.
void WriteFillMinimumShare(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    if (!storey) return;
    if (MarkedBlue(storey, "MZDs")) {
        const QString question
            = QStringLiteral("V etáži už je MZD zadáno ručně.\nMám jej zrušit a navrhnout dle PHS?\n");
        if (!dx::ui::ui().askYesNo(question, QStringLiteral("Dotaz"))) return;
        SetBarva(storey, QStringLiteral("MZDs"), clWhite);
    }
    if (!storey->GetPropertyBooleanByName(QStringLiteral("MusiBytMZD"))) {
        storey->SetPropertyStringByName(QStringLiteral("MZDs"), QString());
        return;
    }
    const qint32 prescribed = storey->GetPropertyLongIntByName(QStringLiteral("MZDDleHS"));
    if (storey->GetPropertyLongIntByName(QStringLiteral("MZDi")) == prescribed) return;
    storey->SetPropertyLongIntByName(QStringLiteral("MZD"), prescribed);
    storey->SetBylEditovan(true);
}

// The unit's way of filling the minimum share: normalne 0, dleTorkvy 1,
// dleKobranky2011 2; any other value is no such way and changes nothing.
void WriteMinimumShareWay(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue& value)
{
    auto* unit = dynamic_cast<TLHC*>(record);
    const qint64 way = PropValueOrdinal(value);
    if (!unit || way < normalne || way > dleKobranky2011) return;
    unit->FZpusobVyplneniPovinnehoMZD = TZpusobVyplneniPovinnehoMZD(way);
}

// clang-format off
const TFlatColumn kColumns[] = {
    {"VypoctiHospSoub", Storey, nullptr, B, A, Make, nullptr, nullptr, WriteDetermineSet},
    {"VypoctiObmytiObnDobu", Storey, nullptr, B, A, Make, nullptr, nullptr, WritePeriodsOfSet},
    {"VypoctiHOSP_ZP", Storey, nullptr, B, A, Make, nullptr, nullptr, WriteMethodOfSet},
    {"DoplnMZD", Storey, nullptr, B, A, Make, nullptr, nullptr, WriteFillMinimumShare},
    {"ZpusobVyplneniPovinnehoMZD", UnitLevel, nullptr, I, W, Make, nullptr, nullptr, WriteMinimumShareWay},
};
// clang-format on

}  // namespace

TFlatColumnTable FlatColumnsOfManagementSet() { return kColumns; }
