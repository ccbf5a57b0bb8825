/*
 * Connects the record classes to the computations of this folder by storing function pointers in
 * the shared table behind RuleHooks(). The condition evaluator is installed with them and turns a
 * failure into a message and false.
 */
#include "forest/measures/registration.h"

#include "forest/measures/mgmtset.h"
#include "forest/measures/parkcomposition.h"
#include "forest/measures/thinning.h"
#include "forest/records/rulehooks.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <memory>

bool PodminkaPlatiProZaznam(TLesniPrvek* record, const QString& condition)
{
    // Compiling and evaluating share the try block, so an Exception from either ends in the
    // message; a null from CreateCondition gives false silently.
    try {
        std::unique_ptr<TCondition> compiled(CreateCondition(condition));
        return compiled && IsConditionTrue(record, compiled.get());
    } catch (const Exception& e) {
        dx::ui::ui().message(
            QStringLiteral("Chybná podmínka \"") + condition + QStringLiteral("\": ") + e.Message(),
            dx::ui::MessageKind::Error);
        return false;
    }
}

void RegisterForestMeasureClasses()
{
    TRuleHooks& h = RuleHooks();
    h.HSdleZatwinNas = &HSdleZatwinNas;
    h.HSdleZatwinNasStary = &HSdleZatwinNasStary;
    h.ProcPodpurDrKtgPhs = &ProcPodpurDrKtgPhs;
    h.ProcHlavDrKtgPhs = &ProcHlavDrKtgPhs;
    h.zasahDlePHS = &zasahDlePHS;
    h.PrvniMistoPSKDleTalvoRSH = &PrvniMistoPSKDleTalvoRSH;
    h.PodminkaPlati = &PodminkaPlatiProZaznam;
}
