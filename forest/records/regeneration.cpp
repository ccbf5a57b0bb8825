/*
 * Computes derived values for a TEtaz record: whether an MZD value or DTO is required, which
 * shares apply, the felling percentage and the transport code. Most answers combine the record's
 * own cells with data reached by walking up to its group, stand and unit, or with a row of the
 * unit's management-set list. The rules build on each other, so MusiBytMZD decides what MZD_xml
 * exports and PROC_HS backs up M_TEZ_PROC. The setters write only on a real change and then call
 * NoteForestChange. The column routines at the end adapt these functions to the generic record and
 * TPropValue interface.
 */
#include "forest/records/regeneration.h"

#include "forest/codes/regenfelling.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/mensuration/decree.h"
#include "forest/records/codetexts.h"
#include "forest/records/shares.h"
#include "forest/records/totals.h"
#include "platform/errors/exception.h"

namespace {

TPorostniSkupina* GroupOf(TEtaz* e) { return e->OwnerPorostniSkupina(); }

// Null when the record has no group, so callers must test the result before reading stand cells.
TPorost* StandOf(TEtaz* e)
{
    TPorostniSkupina* g = GroupOf(e);
    return g ? g->OwnerPorost() : nullptr;
}

// Gives null both for an element that is not a TObecnyLesniPrvek and for one without a TLHC owner;
// callers then fall back to a default.
TLHC* UnitOf(TElement* e)
{
    auto* f = dynamic_cast<TObecnyLesniPrvek*>(e);
    return f ? dynamic_cast<TLHC*>(f->OwnerTypu(&TLHC::StaticClass())) : nullptr;
}

QString Stored(TEtaz* e, quint16 cell) { return e->Texts().Get(cell); }

int SpeciesCount(TEtaz* e) { return e->DrevinaMN()->Count(); }

// The unit's management-set list: the last child set of the code-list
// container whose class is TCisHsMN (or derives from it); none without one.
TLesniMnozina* ManagementSets(TEtaz* e)
{
    TOwnerEntity* container = e->ciselKavraOwnEnt();
    if (!container) return nullptr;
    TLesniMnozina* found = nullptr;
    for (int i = 0; i < container->Count(); ++i) {
        auto* set = dynamic_cast<TLesniMnozina*>(container->Get(i));
        if (!set) continue;
        // The class is matched by name up the parent chain, so derived classes count too. The
        // break below leaves only this chain walk; the outer loop goes on, which is why a later
        // match replaces an earlier one.
        for (TElementClass c = &set->ClassType(); c; c = c->parent)
            if (c->name == QLatin1String("TCisHsMN")) {
                found = set;
                break;
            }
    }
    return found;
}

}  // namespace

// Looks up one column of the row whose CISLO_HS equals the record's stored FHS. The listed flag
// says only that a non-empty list exists, not that the row was found, so callers must still judge
// the returned text.
QString HsPodleCiselniku(TEtaz* e, const char* column, bool* listed)
{
    *listed = false;
    TLesniMnozina* sets = ManagementSets(e);
    if (!sets || sets->Count() == 0) return QString();
    *listed = true;
    return sets->jakoPodleCiselniku(
        QStringLiteral("CISLO_HS"), Stored(e, TEtaz_FHS), QString::fromLatin1(column));
}

// All three conditions must hold: FVEK is 0, there are no species rows, and the stored kind is
// exactly "1", "4" or "-". An empty kind therefore gives false.
bool JeHolina(TEtaz* e)
{
    if (e->m_c.FVEK != 0 || SpeciesCount(e) != 0) return false;
    const QString kind = Stored(e, TEtaz_FZAL_DRUH);
    return kind == QLatin1String("1") || kind == QLatin1String("4") || kind == QLatin1String("-");
}

qint32 PROC_HS(TEtaz* e) { return RegenerationFellingPercent(e->m_c.FVEK, e->m_c.FOBMYTI, e->m_c.FOBN_DOBA); }

TZpusobVyplneniPovinnehoMZD ZpusobMZD(TEtaz* e)
{
    TLHC* unit = UnitOf(e);
    // A record that reaches no unit is judged by the dleKobranky2011 rules.
    return unit ? unit->FZpusobVyplneniPovinnehoMZD : dleKobranky2011;
}

// The dleKobranky2011 mode has its own branch and returns from it; the other modes share the
// sequence of tests below, where the first hit decides.
bool MusiBytMZD(TEtaz* e)
{
    const TEtazCols& c = e->m_c;
    const TZpusobVyplneniPovinnehoMZD mode = ZpusobMZD(e);
    if (mode == dleKobranky2011) {
        bool r = c.FVEK > 80 || c.FTO_P > 0.004
            || (c.FPOC_OBNOVY > 0 && c.FVEK >= c.FPOC_OBNOVY && PovolenaTezbaDleObmytiHS(e));
        // This replaces the result above instead of adding to it: a record passing JeHolina needs
        // FETAZ_PS of at least 0.081 or an MZD already entered, so 0.05 with no MZD gives false
        // even if FTO_P had made it true.
        if (JeHolina(e)) r = c.FETAZ_PS >= 0.081 || !MZDs(e).isEmpty();
        return r;
    }
    if (c.FVEK > 80 || c.FTO_P > 0.004) return true;
    // The stand's FHOS matters only while FVEK is 0, and text made of spaces alone counts as
    // empty.
    if (TPorost* p = StandOf(e); p && c.FVEK == 0 && !RemoveSpaces(p->Texts().Get(TPorost_FHOS)).isEmpty())
        return true;
    if (c.FPOC_OBNOVY > 0 && c.FVEK >= c.FPOC_OBNOVY) return true;
    if (mode == dleTorkvy && PROC_HS(e) > 0) return true;
    return JeHolina(e);
}

// Returns the raw cell, where -1 means nothing entered. MZDi turns that into 0 and MZDs into empty
// text, so only MZD and MZDs can tell a missing value from an entered 0.
qint32 MZD(TEtaz* e) { return e->m_c.FMZD; }
qint32 MZDi(TEtaz* e) { return e->m_c.FMZD == -1 ? 0 : e->m_c.FMZD; }
QString MZDs(TEtaz* e) { return e->m_c.FMZD == -1 ? QString() : QString::number(e->m_c.FMZD); }

// Blank text clears the value to -1. Anything else must parse as a whole number, otherwise the
// exception leaves before the record is touched.
void SetMZDs(TEtaz* e, const QString& text)
{
    qint32 v = -1;
    if (!RemoveSpaces(text).isEmpty()) {
        bool ok = false;
        // Only outer spaces are trimmed, so " 25 " is stored as 25 while "2 5" is rejected.
        v = text.trimmed().toInt(&ok);
        if (!ok) throw Exception(QStringLiteral("'") + text + QStringLiteral("' není platné celé číslo"));
    }
    if (e->m_c.FMZD == v) return;
    e->m_c.FMZD = v;
    NoteForestChange();
}

// A value is exported only when MusiBytMZD holds, even if one is stored. A required but missing
// value becomes "0", unless the storage option asks for it to stay empty.
QString MZD_xml(TEtaz* e)
{
    if (!MusiBytMZD(e)) return QString();
    if (e->m_c.FMZD != -1) return QString::number(e->m_c.FMZD);
    return e->StorageOptions().VMzdNeexportovatMezeruJakoNuluAniKdyzMZDMusiByt ? QString()
                                                                               : QStringLiteral("0");
}

qint32 MZDDleHS(TEtaz* e)
{
    const QString d = DrevinaSMaxZast(e);
    const QString hs = RemoveSpaces(Stored(e, TEtaz_FHS));
    // With "xxx" as the leading species and no usable management set, the answer is 0 without
    // consulting the rows.
    if (d == QLatin1String("xxx") && (hs.isEmpty() || hs == QLatin1String("0"))) return 0;
    TPorostniSkupina* g = GroupOf(e);
    const QString lt = g ? g->Texts().Get(TLesniPlosnyPrvek_FLT) : QString();
    const int lvs = g ? g->m_cPlosny.FLVS : 0;
    // The share starts at -1, which keeps an unfilled result distinct from a share of 0.
    int targetSet = 0, share = -1;
    QString species;
    FindMZDRowsForLT(lt, d, lvs, targetSet, share, species);
    return share;
}

// Tests the planted species against the forest type and FLVS of the owner's group. A row without
// an owner is still tested, with an empty type, 0 and "xxx" as the leading species.
bool ZAL_DRjeMelioracni(TZalesneni* z)
{
    TEtaz* e = z->OwnerEtaz();
    TPorostniSkupina* g = e ? GroupOf(e) : nullptr;
    const QString lt = g ? g->Texts().Get(TLesniPlosnyPrvek_FLT) : QString();
    const int lvs = g ? g->m_cPlosny.FLVS : 0;
    const QString d = e ? DrevinaSMaxZast(e) : QStringLiteral("xxx");
    return IsMZDSpeciesForLT(z->Texts().Get(TZalesneni_FZAL_DR), lt, d, lvs);
}

// Adds FZAL_DR_P over the rows whose species qualifies: rows of 30 and 20 that qualify and one of
// 50 that does not give 50. No rows at all gives 100, whereas rows with none qualifying give 0.
// The sum is not capped.
qint32 MZDzeZales(TEtaz* e)
{
    TZalesneniMN* rows = e->ZalesneniMN();
    if (rows->Count() == 0) return 100;
    qint32 sum = 0;
    for (int i = 0; i < rows->Count(); ++i)
        if (auto* z = dynamic_cast<TZalesneni*>(rows->Get(i)); z && ZAL_DRjeMelioracni(z))
            sum += z->m_c.FZAL_DR_P;
    return sum;
}

// Below FVEK 80 a small FTO_P is enough; from 80 up it must exceed 1.001 unless a reason from 1 to
// 6 is stored. With no reason, FVEK 90 and FTO_P 0.5 give false, but 1.2 gives true.
bool MusiBytDTO(TEtaz* e)
{
    const TEtazCols& c = e->m_c;
    if (c.FVEK < 80 && (Etaz_TO(e) > 0 || c.FTO_P > 0.001)) return true;
    const int reason = DigitsToIntSafe(Stored(e, TEtaz_FTO_DUVOD));
    if (reason >= 1 && reason <= 6) return true;
    return c.FTO_P > 1.001;
}

bool HS_JdeDoSestavDTO(TEtaz* e)
{
    bool listed = false;
    QString v = HsPodleCiselniku(e, "JdeDoSestavDTO", &listed);
    // The general code list is consulted only when the unit has no filled list of its own; a set
    // missing from an existing list does not lead here.
    if (!listed)
        v = RecordCodeText(e, TCodeList::TB_HS, QStringLiteral("CISLO_HS"), Stored(e, TEtaz_FHS),
            QStringLiteral("SEST_DTO"));
    return v != QLatin1String("N");
}

bool PovolenaTezbaDleObmytiHS(TEtaz* e)
{
    bool listed = false;
    // Only an explicit "N" forbids. Without a list the lookup returns empty text, which counts as
    // permitted.
    return HsPodleCiselniku(e, "PovolenaTezbaPod80DleObmyti", &listed) != QLatin1String("N");
}

QString ODVOZ_TEZzHS(TEtaz* e)
{
    bool listed = false;
    const QString v = HsPodleCiselniku(e, "ODVOZ_TEZ", &listed);
    // A set missing from the list (or no list) is transported as the
    // default "D", never as an empty code.
    return !listed || v.startsWith(QLatin1Char('*')) ? QStringLiteral("D") : v;
}

// An entered percentage wins, including 0; only -1 falls through to the computed one.
qint32 M_TEZ_PROC(TEtaz* e) { return e->m_c.FM_TEZ_PROC != -1 ? e->m_c.FM_TEZ_PROC : PROC_HS(e); }

// Returns "I" as soon as one stand or group condition matches, and "D" when none does or the
// record has neither owner. The storage option bypasses all of these checks and takes the code
// from the management set.
QString ODVOZ_TEZ(TEtaz* e)
{
    if (e->StorageOptions().ODVOZ_TEZzHS) return ODVOZ_TEZzHS(e);
    const QString inner = QStringLiteral("I");
    if (TPorost* p = StandOf(e)) {
        if (TKategorie1MN* cats = p->Kategorie1Mn())
            for (int i = 0; i < cats->Count(); ++i)
                if (auto* k = dynamic_cast<TKategorie1*>(cats->Get(i));
                    k && RemoveSpaces(k->Texts().Get(TKategorie1_FKATEGORIE)).startsWith(QLatin1String("21")))
                    return inner;
        TLHC* unit = UnitOf(p);
        const bool ardvel = unit && unit->m_c.FVerzeProArdvel;
        if (TZvlStMN* statuses = p->ZvlStMn())
            for (int i = 0; i < statuses->Count(); ++i) {
                auto* s = dynamic_cast<TZvlSt*>(statuses->Get(i));
                if (!s) continue;
                const int n = DigitsToIntSafe(s->Texts().Get(TZvlSt_FZVL_STATUT));
                // Status 2 counts only when the unit lacks the FVerzeProArdvel flag; 6, 10 and 11
                // count regardless.
                if (n == 6 || n == 10 || n == 11 || (n == 2 && !ardvel)) return inner;
            }
    }
    if (TPorostniSkupina* g = GroupOf(e)) {
        // Text codes count only if they contain a digit from 1 to 9, so an empty code or "0" does
        // not match.
        auto hasDigit1To9 = [](const QString& t) { return !KeepDigits1To9(t).isEmpty(); };
        const TLesniPlosnyPrvekCols& c = g->m_cPlosny;
        if (hasDigit1To9(g->GetPropertyStringByName(QStringLiteral("NPP_KOD"))) || c.FPP_KOD > 0
            || hasDigit1To9(g->GetPropertyStringByName(QStringLiteral("NPR_KOD"))) || c.FPR_KOD > 0
            || c.FCHKO_Z_KOD == 1 || c.FNP_Z_KOD1 == 1)
            return inner;
        const QString zone = g->GetPropertyStringByName(QStringLiteral("NP_Z_KOD_2020"));
        if (zone == QLatin1String("A") || zone == QLatin1String("B")) return inner;
    }
    return QStringLiteral("D");
}

// Accepts "a" or "A", stored as "A", and blank text, which clears the cell. Other input is ignored
// without an error and the old value stays.
void SetEtVedle(TEtaz* e, const QString& v)
{
    const QString t = RemoveSpaces(v);
    QString stored;
    if (t.toUpper() == QLatin1String("A"))
        stored = QStringLiteral("A");
    else if (!t.isEmpty())
        return;
    if (e->Texts().Get(TEtaz_FEtVedle) == stored) return;
    e->Texts().Set(TEtaz_FEtVedle, stored);
    NoteForestChange();
}

// The match is case-sensitive and may fall anywhere in the text, so "4x" matches and "4X" does
// not.
bool JeIndex_vxyz(TEtaz* e)
{
    const QString m = e->ETAZ();
    for (QChar ch : {QLatin1Char('v'), QLatin1Char('x'), QLatin1Char('y'), QLatin1Char('z')})
        if (m.contains(ch)) return true;
    return false;
}

bool JePritomenNMD_DTO(TPorostniSkupina* g)
{
    const QString t = g->Texts().Get(TPorostniSkupina_FPSK_TEXT);
    return t.contains(QLatin1String("NMD:")) || t.contains(QLatin1String("DTO:"));
}

// Returns what follows the first "DTO:" up to the next "NMD:" or the end, with spaces kept. "NMD:a
// DTO:b" gives "b", because an "NMD:" standing before the marker is not searched.
QString DTO_Text(TPorostniSkupina* g)
{
    const QString t = g->Texts().Get(TPorostniSkupina_FPSK_TEXT);
    const int at = t.indexOf(QLatin1String("DTO:"));
    if (at < 0) return QString();
    QString rest = t.mid(at + 4);
    const int nmd = rest.indexOf(QLatin1String("NMD:"));
    if (nmd >= 0) rest.truncate(nmd);
    return rest;
}

// ---- column routines ----

TPropValue ReadMZDi(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(MZDi(static_cast<TEtaz*>(record))));
}
TPropValue ReadMZDs(TElement* record, const TColumnDef&)
{
    return TPropValue(MZDs(static_cast<TEtaz*>(record)));
}
// The exception SetMZDs raises for text that is not a number passes through to whoever writes the
// column.
void WriteMZDs(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetMZDs(static_cast<TEtaz*>(record), PropValueString(value));
}
TPropValue ReadMZD_xml(TElement* record, const TColumnDef&)
{
    return TPropValue(MZD_xml(static_cast<TEtaz*>(record)));
}
TPropValue ReadM_TEZ_PROC(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(M_TEZ_PROC(static_cast<TEtaz*>(record))));
}
TPropValue ReadODVOZ_TEZ(TElement* record, const TColumnDef&)
{
    return TPropValue(ODVOZ_TEZ(static_cast<TEtaz*>(record)));
}
void WriteEtVedle(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetEtVedle(static_cast<TEtaz*>(record), PropValueString(value));
}
TPropValue ReadZAL_DRjeMelioracni(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(ZAL_DRjeMelioracni(static_cast<TZalesneni*>(record))));
}
TPropValue ReadEmptyText(TElement*, const TColumnDef&) { return TPropValue(QString()); }
