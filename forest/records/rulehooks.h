#pragma once
// Values of a record that come from the unit's rule tables (management-set
// rules, thinning rules, national-park rules). The rule tables and the
// condition language sit above the records, so the records reach them
// through this table of function pointers, which forest/measures fills when
// its classes are registered. A column whose hook is not installed reads
// empty (texts) or 0 (numbers). The table holds program-wide functions only,
// never a unit's data.
#include "forest/records/records.h"

#include <QString>

struct TRuleHooks {
    // Management set of the storey by the rule tables (newer or older
    // procedure as the unit's options say), and by the older procedure.
    QString (*HSdleZatwinNas)(TEtaz*) = nullptr;
    QString (*HSdleZatwinNasStary)(TEtaz*) = nullptr;
    // Share of the supporting / main species of the rule row last matched
    // for the storey; -1 when no rule row was matched since it was made.
    qint32 (*ProcPodpurDrKtgPhs)(TEtaz*) = nullptr;
    qint32 (*ProcHlavDrKtgPhs)(TEtaz*) = nullptr;
    // The measure the storey's management set prescribes for its age.
    QString (*zasahDlePHS)(TEtaz*) = nullptr;
    // Composition class of a stand group under the national-park rules.
    QString (*PrvniMistoPSKDleTalvoRSH)(TPorostniSkupina*) = nullptr;
    // Whether the condition text holds for the unit's current records, as
    // seen from the record (a storey, or a species when the rule concerns
    // species). The default installed by forest/measures compiles the
    // condition and evaluates it against the record itself; the unit's flat
    // accessor of current records replaces it.
    bool (*PodminkaPlati)(TLesniPrvek* record, const QString& condition) = nullptr;
};

// The program's one table (filled at registration, read by the columns).
TRuleHooks& RuleHooks();

// Target management sets from the storey's own management-set code: the
// number made of the digits of HS (0 when none) mod 1000 div 10, and that
// number div 10.
qint32 CIL_HSzHS(TEtaz* e);
qint32 CIL_HSzHS_TVL(TEtaz* e);

// ---- column routines (the column tables of TEtaz and TPorostniSkupina) -------------

TPropValue ReadHSdleZatwinNas(TElement* record, const TColumnDef& col);
TPropValue ReadHSdleZatwinNasStary(TElement* record, const TColumnDef& col);
TPropValue ReadProcPodpurDrKtgPhs(TElement* record, const TColumnDef& col);
TPropValue ReadProcHlavDrKtgPhs(TElement* record, const TColumnDef& col);
TPropValue ReadzasahDlePHS(TElement* record, const TColumnDef& col);
TPropValue ReadCIL_HSzHS(TElement* record, const TColumnDef& col);
TPropValue ReadCIL_HSzHS_TVL(TElement* record, const TColumnDef& col);
TPropValue ReadPrvniMistoPSKDleTalvoRSH(TElement* record, const TColumnDef& col);
