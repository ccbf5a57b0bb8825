/*
 * Answers storey and stand-group columns whose values come from rules kept outside the records. A
 * reader casts the record to its class and calls the hook in the one shared table, giving an empty
 * text or 0 when the record is of another class or the hook is not installed. The two CIL_HSzHS
 * values need no hook and are worked out from the digits of the storey's HS.
 */
#include "forest/records/rulehooks.h"

#include "forest/codes/text.h"

TRuleHooks& RuleHooks()
{
    // Made at the first call, so hooks can be installed at any point of start-up.
    static TRuleHooks hooks;
    return hooks;
}

namespace {

qint32 HSNumber(TEtaz* e) { return e ? DigitsToIntSafe(e->Texts().Get(TEtaz_FHS)) : 0; }

template <class R> R* As(TElement* record) { return dynamic_cast<R*>(record); }

}  // namespace

// For HS "1471": 1471 mod 1000 is 471, div 10 gives 47; the TVL form below gives 147.
qint32 CIL_HSzHS(TEtaz* e) { return HSNumber(e) % 1000 / 10; }

qint32 CIL_HSzHS_TVL(TEtaz* e) { return HSNumber(e) / 10; }

TPropValue ReadHSdleZatwinNas(TElement* record, const TColumnDef&)
{
    TEtaz* e = As<TEtaz>(record);
    return TPropValue(e && RuleHooks().HSdleZatwinNas ? RuleHooks().HSdleZatwinNas(e) : QString());
}

TPropValue ReadHSdleZatwinNasStary(TElement* record, const TColumnDef&)
{
    TEtaz* e = As<TEtaz>(record);
    return TPropValue(e && RuleHooks().HSdleZatwinNasStary ? RuleHooks().HSdleZatwinNasStary(e) : QString());
}

TPropValue ReadProcPodpurDrKtgPhs(TElement* record, const TColumnDef&)
{
    TEtaz* e = As<TEtaz>(record);
    return TPropValue(qint64(e && RuleHooks().ProcPodpurDrKtgPhs ? RuleHooks().ProcPodpurDrKtgPhs(e) : 0));
}

TPropValue ReadProcHlavDrKtgPhs(TElement* record, const TColumnDef&)
{
    TEtaz* e = As<TEtaz>(record);
    return TPropValue(qint64(e && RuleHooks().ProcHlavDrKtgPhs ? RuleHooks().ProcHlavDrKtgPhs(e) : 0));
}

TPropValue ReadzasahDlePHS(TElement* record, const TColumnDef&)
{
    TEtaz* e = As<TEtaz>(record);
    return TPropValue(e && RuleHooks().zasahDlePHS ? RuleHooks().zasahDlePHS(e) : QString());
}

TPropValue ReadCIL_HSzHS(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(CIL_HSzHS(As<TEtaz>(record))));
}

TPropValue ReadCIL_HSzHS_TVL(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(CIL_HSzHS_TVL(As<TEtaz>(record))));
}

TPropValue ReadPrvniMistoPSKDleTalvoRSH(TElement* record, const TColumnDef&)
{
    TPorostniSkupina* g = As<TPorostniSkupina>(record);
    return TPropValue(
        g && RuleHooks().PrvniMistoPSKDleTalvoRSH ? RuleHooks().PrvniMistoPSKDleTalvoRSH(g) : QString());
}
