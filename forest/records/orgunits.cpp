/*
 * Reads and writes the organisational levels, manager, owner, office and region of stands and land
 * records as column values, and finds the names that belong to the codes. The column routines cast
 * the element to the kind of record they need and fall back to a fixed value, or write nothing,
 * when it is another kind. Names of levels, managers and owners normally come from the enterprise
 * names, then from the unit's lists in memory, then from the code tables, and the first source
 * available decides. The region is reached through the office: the stored office code leads to a
 * table row, that to a region code, and that to a name.
 */
#include "forest/records/orgunits.h"

#include "core/model/properties.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/pairlookup.h"
#include "forest/codes/text.h"
#include "forest/element/enterprisenames.h"
#include "forest/records/codetexts.h"
#include "forest/records/records.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <limits>

namespace {

void ShowInfo(const QString& text) { dx::ui::ui().message(text); }

// Both casts give null for an element of another class and for a null element, so one test of the
// result covers the two cases.
TPorost* AsStand(TElement* e) { return dynamic_cast<TPorost*>(e); }
TLesniPlosnyPrvek* AsLand(TElement* e) { return dynamic_cast<TLesniPlosnyPrvek*>(e); }

// The level column's number: "ORG_UROVEN2" and "ORG_UROVEN2_nazev" are level 2.
int LevelOf(const TColumnDef& c) { return c.name[10] - '0'; }

// The index counts from 0, whereas columns count levels from 1, so callers pass level - 1. It must
// not be negative; an index past the end and a missing set both give null.
TOrg_Uroven* LevelElement(TOrg_UrovenMN* set, int index)
{
    return set && index < set->Count() ? set->At(index) : nullptr;
}

// Adds a level element named after the value (every write adds one).
void AddLevel(TOrg_UrovenMN* set, const QString& value, bool keepDesignation)
{
    set->SetNovyPrvek(value);
    if (auto* level = dynamic_cast<TOrg_Uroven*>(set->AktualniPrvek())) {
        // The code is kept as a number. The text as given goes into the designation only on
        // request: WriteOrgLevel asks for it, WriteOrgLevels does not.
        level->m_c.FORG_UROVEN = DigitsToIntSafe(value);
        if (keepDesignation) level->SetPuvodni_oznaceni(value);
    }
}

QString LevelCode(TPorost* stand, int level)
{
    // A stand without a level set, or with too few levels, gives the empty text. A stored level 0
    // gives "0", so the two cases can be told apart.
    TOrg_Uroven* e = LevelElement(stand->Org_UrovenMnKdyzJe(), level - 1);
    return e ? QString::number(e->m_c.FORG_UROVEN) : QString();
}

// The stand whose owner fields a land record reads: itself for a stand,
// the owning stand for land records.
TPorost* OwnerStand(TElement* e)
{
    if (auto* p = AsStand(e)) return p;
    auto* land = AsLand(e);
    return land ? land->OwnerPorost() : nullptr;
}

// An element that leads to no stand gives "0" and not an empty text. With a stand, its code is
// returned as stored.
QString OwnerCode(TElement* e)
{
    TPorost* p = OwnerStand(e);
    return p ? p->Texts().Get(TPorost_FMAJ_KOD) : QStringLiteral("0");
}

qint32 OwnerKind(TElement* e)
{
    TPorost* p = OwnerStand(e);
    return p ? p->m_c.FMAJ_DRUH : 0;
}

QString ManagerCode(TPorost* p) { return p->Texts().Get(TPorost_FOLH_98); }

// Office code in the marked form of the office table: 200000 + code for a
// code kept in the old form.
qint64 MarkedOffice(TLesniPlosnyPrvek* land)
{
    const qint64 stored = land->m_cPlosny.FLES_URAD;
    // 1234 becomes 201234, and a code that already carries the mark stays as it is.
    return stored < 200000 ? stored + 200000 : stored;
}

}  // namespace

// Codes outside the table come back unchanged: CZ021 gives CZ020, while CZ031 stays CZ031.
// RegionName has no entries for the replaced codes, so a code has to pass through here before its
// name is looked up.
QString CurrentRegionCode(const QString& code)
{
    static const QHash<QString, QString> renamed = {{QStringLiteral("CZ011"), QStringLiteral("CZ010")},
        {QStringLiteral("CZ021"), QStringLiteral("CZ020")},
        {QStringLiteral("CZ081"), QStringLiteral("CZ080")},
        {QStringLiteral("CZ061"), QStringLiteral("CZ063")},
        {QStringLiteral("CZ062"), QStringLiteral("CZ064")}};
    return renamed.value(code, code);
}

QString RegionName(const QString& code)
{
    static const QHash<QString, QString> names = {{QStringLiteral("CZ020"), QStringLiteral("Středočeský")},
        {QStringLiteral("CZ031"), QStringLiteral("Jihočeský")},
        {QStringLiteral("CZ032"), QStringLiteral("Plzeňský")},
        {QStringLiteral("CZ041"), QStringLiteral("Karlovarský")},
        {QStringLiteral("CZ042"), QStringLiteral("Ústecký")},
        {QStringLiteral("CZ051"), QStringLiteral("Liberecký")},
        {QStringLiteral("CZ052"), QStringLiteral("Královéhradecký")},
        {QStringLiteral("CZ053"), QStringLiteral("Pardubický")},
        {QStringLiteral("CZ063"), QStringLiteral("Vysočina")},
        {QStringLiteral("CZ064"), QStringLiteral("Jihomoravský")},
        {QStringLiteral("CZ071"), QStringLiteral("Olomoucký")},
        {QStringLiteral("CZ072"), QStringLiteral("Zlínský")},
        {QStringLiteral("CZ080"), QStringLiteral("Moravskoslezský")}};
    // A code without an entry, such as the "*++" of ReadKRAJ, gives the empty text.
    return names.value(code);
}

TLesniMnozina* UnitInMemoryList(TElement* record, const char* name)
{
    auto* f = dynamic_cast<TObecnyLesniPrvek*>(record);
    TOwnerEntity* lists = f ? f->ciselKavraOwnEnt() : nullptr;
    // A null result means that the list is not there, and callers then turn to their next source
    // or skip the write.
    if (!lists || !lists->List()) return nullptr;
    // The unit's code-list holder names some of its lists and leaves others
    // unnamed (majetkyMN, OLHMN): those are known by their class, "T" + name.
    const QString wanted = QLatin1String(name);
    const QString wantedClass = QLatin1Char('T') + wanted;
    for (TElement* c : *lists->List()) {
        auto* set = dynamic_cast<TLesniMnozina*>(c);
        // The first element that fits by name or by class is taken, and upper and lower case do
        // not matter: "OLHMN" also finds an unnamed set of class TOLHMN.
        if (set
            && (set->GetName().compare(wanted, Qt::CaseInsensitive) == 0
                || set->ClassName().compare(wantedClass, Qt::CaseInsensitive) == 0))
            return set;
    }
    return nullptr;
}

// ---------------------------------------------------------------- organisational levels

TPropValue ReadOrgLevel(TElement* e, const TColumnDef& c)
{
    TPorost* p = AsStand(e);
    return TPropValue(p ? LevelCode(p, LevelOf(c)) : QString());
}

void WriteOrgLevel(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    TPorost* p = AsStand(e);
    const QString value = PropValueString(v);
    // A blank value is ignored, so a level cannot be cleared through this column; WriteOrgLevels
    // does that.
    if (!p || value.trimmed().isEmpty()) return;
    const int level = LevelOf(c);
    TOrg_UrovenMN* set = p->Org_UrovenMn();
    // A level is known only by its position in the set, so the missing ones before it are filled
    // with 0. Writing "7" to level 3 of a stand without levels gives 0, 0, 7.
    while (set->Count() < level - 1) {
        set->SetNovyPrvek(QStringLiteral("0"));
        if (auto* zero = dynamic_cast<TOrg_Uroven*>(set->AktualniPrvek())) {
            zero->m_c.FORG_UROVEN = 0;
            zero->SetPuvodni_oznaceni(QStringLiteral("0"));
        }
    }
    // The set now has at least level - 1 elements. If it has no more than that, the level is new
    // and is appended; otherwise only the number of the existing element changes and its
    // designation stays.
    if (set->Count() < level)
        AddLevel(set, value, true);
    else
        set->At(level - 1)->m_c.FORG_UROVEN = DigitsToIntSafe(value);
}

TPropValue ReadOrgLevels(TElement* e, const TColumnDef&)
{
    TPorost* p = AsStand(e);
    if (!p) return TPropValue(QString());
    QStringList codes;
    TOrg_UrovenMN* set = p->Org_UrovenMnKdyzJe();
    // The set may be null for a stand without levels, which is why the condition tests it; the
    // result is then empty. Levels 1, 4 and 7 give "1$4$7".
    for (int i = 0; set && i < set->Count(); ++i)
        if (TOrg_Uroven* level = set->At(i)) codes << QString::number(level->m_c.FORG_UROVEN);
    return TPropValue(codes.join(QLatin1Char('$')));
}

void WriteOrgLevels(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TPorost* p = AsStand(e);
    if (!p) return;
    const QString value = PropValueString(v);
    // A blank value only clears, so the set is taken if the stand has one, and there is nothing to
    // do if not.
    TOrg_UrovenMN* set = value.trimmed().isEmpty() ? p->Org_UrovenMnKdyzJe() : p->Org_UrovenMn();
    if (!set) return;
    set->SmazVsechnyPrvkyVMnozine();
    if (value.trimmed().isEmpty()) return;
    // Empty pieces are kept by the split and also add a level. In "1$$7" the 7 therefore stays at
    // level 3.
    for (const QString& part : value.split(QLatin1Char('$'))) AddLevel(set, part, false);
}

TPropValue ReadOrgLevelName(TElement* e, const TColumnDef& c)
{
    TPorost* p = AsStand(e);
    if (!p) return TPropValue(QString());
    const int level = LevelOf(c);
    const QString code = LevelCode(p, level);
    const QString bare = RemoveSpaces(code);
    // 0 is what WriteOrgLevel puts into skipped levels, so it has no name and is not looked up.
    if (bare.isEmpty() || bare == QLatin1String("0")) return TPropValue(QString());

    // Indexed by level - 1, like the list names further down, so a column using this routine must
    // be for level 1, 2 or 3.
    static const TCodeList tables[] = {TCodeList::TB_OrgUr1, TCodeList::TB_OrgUr2, TCodeList::TB_OrgUr3};
    if (level == 2 && p->StorageOptions().ReviryOd1VKazdeSprave) {
        // Districts are numbered from 1 in every administration: the row of
        // this administration and district; the last matching row wins.
        QString result;
        try {
            TMujTFDQueryTTable table;
            if (tciselnik* facade = p->Ciselnik()) table = facade->Get(TCodeList::TB_OrgUr2);
            // The table is also unset when the stand has no code-list object, and both cases are
            // reported in the same way.
            if (!table) {
                ReportMissingCodeList(TCodeList::TB_OrgUr2);
                return TPropValue(QString());
            }
            // The district number alone would fit several rows, so the stand's level 1 code must
            // match too: district 3 of administration 2 is another row than district 3 of
            // administration 5.
            LookupLastRowByTwoColumns(table, QStringLiteral("ORG_UR1"), LevelCode(p, 1),
                QStringLiteral("KOD"), code, QStringLiteral("POPIS"), false, result);
        } catch (const Exception&) {
            ReportMissingCodeList(TCodeList::TB_OrgUr2);
            return TPropValue(QString());
        }
        return TPropValue(result);
    }
    // A unit read from the enterprise database names its levels 1 and 2
    // from there; level 3 has no name there.
    if (TEnterpriseNames* names = EnterpriseNamesOf(p))
        return TPropValue(
            level < 3 ? names->ORG_UROVEN_nazev(level, code) : QString::fromUtf8("ORG_UROVEN3 neumím"));
    TLesniMnozina* list1 = UnitInMemoryList(p, "OrgUr1MN");
    // For level 3 the lists in memory count only if the level 2 list has rows too; otherwise the
    // code table is used. The inner function runs only for level 3 and only after the level 1 list
    // has proved to be filled.
    const bool inMemory = list1 && list1->Count() > 0 && (level < 3 || [&] {
        TLesniMnozina* list2 = UnitInMemoryList(p, "OrgUr2MN");
        return list2 && list2->Count() > 0;
    }());
    if (inMemory) {
        static const char* const names[] = {"OrgUr1MN", "OrgUr2MN", "OrgUr3MN"};
        TLesniMnozina* list = UnitInMemoryList(p, names[level - 1]);
        // The list of this very level can be absent although the test above succeeded, for
        // instance level 2 when only the level 1 list is filled.
        if (!list) return TPropValue(QStringLiteral("*0"));
        return TPropValue(list->jakoPodleCiselniku(QStringLiteral("KOD"), code, QStringLiteral("POPIS")));
    }
    if (!RecordReachesCodeList(p)) return TPropValue(QString());
    return TPropValue(
        RecordCodeText(p, tables[level - 1], QStringLiteral("Kod"), code, QStringLiteral("POPIS")));
}

TPropValue ReadRevir_usek(TElement* e, const TColumnDef&)
{
    TPorost* p = AsStand(e);
    // Levels 4 and 12 give "4_12". A missing level leaves its side empty, so a stand without
    // levels gives a single underscore.
    return TPropValue(p ? LevelCode(p, 2) + QLatin1Char('_') + LevelCode(p, 3) : QString());
}

// The levels of the first stand in the first sub-compartment speak for the whole compartment;
// later stands are not looked at. If there is no such stand, the result is 0.
qint32 Id_z_Orgur(TOddeleni* compartment)
{
    if (!compartment) return 0;
    TDilecMN* subs = compartment->DilecMN();
    TDilec* first = subs->Count() > 0 ? subs->At(0) : nullptr;
    TPorost* stand = first && first->PorostMN()->Count() > 0 ? first->PorostMN()->At(0) : nullptr;
    if (!stand) return 0;
    TOrg_UrovenMN* set = stand->Org_UrovenMnKdyzJe();
    auto code = [&](int i) -> qint64 {
        TOrg_Uroven* l = LevelElement(set, i);
        return l ? l->m_c.FORG_UROVEN : 0;
    };
    TLHC* unit = compartment->OwnerLHC();
    // For a unit with this origin text level 1 alone is the number, and the limits and the packing
    // below do not apply.
    if (unit && unit->Texts().Get(TLHC_FPUVOD_DAT) == QLatin1String("LHP 160")) return qint32(code(0));
    // Levels are stored from their digits, so they are never negative; a
    // level too large for its three digits would carry into the next level
    // or past the integer range, which gives no unit number at all.
    const qint64 l1 = code(0), l2 = code(1), l3 = code(2);
    // Each lower level has three digits: 2, 14 and 7 give 2014007. With level 1 at 2146 the
    // largest result is 2146999999, still below the qint32 limit of 2147483647, which 2147 could
    // exceed.
    if (l2 > 999 || l3 > 999 || l1 > 2146) return 0;
    return qint32(l1 * 1000000 + l2 * 1000 + l3);
}

TPropValue ReadId_z_Orgur(TElement* e, const TColumnDef&)
{
    return TPropValue(qint64(Id_z_Orgur(dynamic_cast<TOddeleni*>(e))));
}

// ---------------------------------------------------------------- forest manager

TPropValue ReadOLH_nazev(TElement* e, const TColumnDef&)
{
    TPorost* p = AsStand(e);
    if (!p) return TPropValue(QString());
    const QString code = ManagerCode(p);
    // A source that is present gives the final answer, even an empty one; the later ones are not
    // asked. The name is in JMENO in the memory list but in POPIS in the code table.
    if (TEnterpriseNames* names = EnterpriseNamesOf(p)) return TPropValue(names->OLH_NAZEV(code));
    TLesniMnozina* managers = UnitInMemoryList(p, "OLHMN");
    if (managers && managers->Count() > 0)
        return TPropValue(managers->jakoPodleCiselniku(QStringLiteral("KOD"), code, QStringLiteral("JMENO")));
    if (!RecordReachesCodeList(p)) return TPropValue(QString());
    return TPropValue(
        RecordCodeText(p, TCodeList::TB_OLH, QStringLiteral("Kod"), code, QStringLiteral("POPIS")));
}

// The column's own name serves as the name of the table field to read, so a column using this
// routine must be called exactly like its field in TB_OLH.
TPropValue ReadOLHColumn(TElement* e, const TColumnDef& c)
{
    TPorost* p = AsStand(e);
    if (!p || !RecordReachesCodeList(p)) return TPropValue(QString());
    return TPropValue(
        RecordCodeText(p, TCodeList::TB_OLH, QStringLiteral("Kod"), ManagerCode(p), QLatin1String(c.name)));
}

TPropValue ReadOLH_XML(TElement* e, const TColumnDef&)
{
    TPorost* p = AsStand(e);
    if (!p) return TPropValue(QString());
    const QString code = ManagerCode(p);
    if (!RecordReachesCodeList(p)) return TPropValue(code);
    const QString t
        = RecordCodeText(p, TCodeList::TB_OLH, QStringLiteral("Kod"), code, QStringLiteral("OLH"));
    // An empty text or one starting with a star is not a usable result, and the stored code is
    // given instead, so the XML still carries the manager's code.
    return TPropValue(t.isEmpty() || t.startsWith(QLatin1Char('*')) ? code : t);
}

void WriteOLH_XML(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TPorost* p = AsStand(e);
    if (!p) return;
    const QString code = PropValueString(v);
    // The code must be stored before the licence is read below, because ReadOLHColumn looks the
    // licence up by the code it finds in the stand.
    p->Texts().Set(TPorost_FOLH_98, code);
    TLesniMnozina* managers = UnitInMemoryList(p, "OLHMN");
    if (!managers) return;
    // The count before and after tells whether SetNovyPrvek really added an element, so that the
    // entry of a known manager is not overwritten.
    const int before = managers->Count();
    managers->SetNovyPrvek(code);
    if (managers->Count() == before) return;  // a manager already listed stays as it is
    if (TElement* m = managers->AktualniPrvek()) {
        // ReadOLHColumn looks only at the name of the column, so a temporary description with the
        // other fields empty is enough.
        const QString licence = PropValueString(
            ReadOLHColumn(p, TColumnDef {"OLH_LIC", nullptr, TColTyp::Text, 0, 0, nullptr, nullptr}));
        SetPublishedPropText(m, QStringLiteral("KOD"), code);
        SetPublishedPropText(m, QStringLiteral("CIS_LIC"), licence);
        // Only the code and the licence are known here; the licence names the
        // manager until the list is filled from its own source.
        SetPublishedPropText(m, QStringLiteral("JMENO"), licence);
    }
}

// Finds the manager by way of the owner: the stand's owner code selects the row in TB_Majetky, and
// the OLH field of that row is the result. The manager code stored in the stand plays no part.
TPropValue ReadOlH_DleTb_Majetky(TElement* e, const TColumnDef&)
{
    TPorost* p = AsStand(e);
    if (!p || !RecordReachesCodeList(p)) return TPropValue(QString());
    return TPropValue(RecordCodeText(p, TCodeList::TB_Majetky, QStringLiteral("MAJ_KOD"),
        p->Texts().Get(TPorost_FMAJ_KOD), QStringLiteral("OLH")));
}

void dejOLH_98dleTb_OLH(TPorost* stand, const QString& managerId, const QString& legalTitle)
{
    // "-1" goes in first and stays if the code lists cannot be reached, the table is missing, no
    // row fits or an exception comes. The former manager code is gone in all these cases. The
    // stand must not be null.
    stand->Texts().Set(TPorost_FOLH_98, QStringLiteral("-1"));
    if (!RecordReachesCodeList(stand)) return;
    try {
        TMujTFDQueryTTable table = stand->Ciselnik()->Get(TCodeList::TB_OLH);
        if (!table) {
            ReportMissingCodeList(TCodeList::TB_OLH);
            return;
        }
        QString code;
        // A row has to fit both the manager and the legal title, and the stand gets its code only
        // when one was found.
        if (LookupLastRowByTwoColumns(table, QStringLiteral("OLH_ID"), managerId,
                QStringLiteral("OLH_PRAV_TIT"), legalTitle, QStringLiteral("KOD"), true, code))
            stand->Texts().Set(TPorost_FOLH_98, code);
    } catch (const Exception&) {
        ReportMissingCodeList(TCodeList::TB_OLH);
    }
}

// ---------------------------------------------------------------- owner

TPropValue ReadMAJ_NAZ(TElement* e, const TColumnDef&)
{
    const QString code = OwnerCode(e);
    // The enterprise names need the owner's kind together with the code; the other two sources are
    // searched by the code alone. The element itself, which may be a land record, is used to reach
    // each source, while code and kind come from its stand.
    if (TEnterpriseNames* names = EnterpriseNamesOf(dynamic_cast<TObecnyLesniPrvek*>(e)))
        return TPropValue(names->MAJ_NAZ(code, QString::number(OwnerKind(e))));
    TLesniMnozina* owners = UnitInMemoryList(e, "majetkyMN");
    if (owners && owners->Count() > 0)
        return TPropValue(
            owners->jakoPodleCiselniku(QStringLiteral("MAJ_KOD_C"), code, QStringLiteral("MAJ_NAZ_C")));
    if (!RecordReachesCodeList(e)) {
        // Only a stand brings up the message; a land record in the same position gives an empty
        // name quietly.
        if (AsStand(e)) ShowInfo(QStringLiteral("Jak muze byt tady nil???"));
        return TPropValue(QString());
    }
    return TPropValue(
        RecordCodeText(e, TCodeList::TB_Majetky, QStringLiteral("MAJ_KOD"), code, QStringLiteral("MAJ_NAZ")));
}

void WriteMAJ_NAZ_xml(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TPorost* p = AsStand(e);
    TLesniMnozina* owners = p ? UnitInMemoryList(p, "majetkyMN") : nullptr;
    if (!owners) return;
    // The name is not kept in the stand but in the unit's owner list, under the owner code the
    // stand has at this moment. Code and kind must therefore be written before the name.
    const QString code = p->Texts().Get(TPorost_FMAJ_KOD);
    const int before = owners->Count();
    owners->SetNovyPrvek(code);
    if (owners->Count() == before) return;  // an owner already listed stays as it is
    if (TElement* o = owners->AktualniPrvek()) {
        SetPublishedPropText(o, QStringLiteral("MAJ_KOD_C"), code);
        SetPublishedPropText(o, QStringLiteral("MAJ_DRUH_C"), QString::number(p->m_c.FMAJ_DRUH));
        SetPublishedPropText(o, QStringLiteral("MAJ_NAZ_C"), PropValueString(v));
    }
}

int GetMAJ_DRUHdleTab(TPorost* stand)
{
    const QString code = stand->Texts().Get(TPorost_FMAJ_KOD);
    const QString kind = RecordCodeText(
        stand, TCodeList::TB_Majetky, QStringLiteral("MAJ_KOD"), code, QStringLiteral("MAJ_DRUH"));
    // One or two digits are accepted and nothing else, which also turns away an empty text and one
    // starting with a star. A result of 0 can be a kind read from the table or, after the message,
    // a failed search.
    if (!kind.isEmpty() && kind.size() < 3 && IsDigitsOnly(kind)) return kind.toInt();
    ShowInfo(QStringLiteral("Pro majitele ") + code + QStringLiteral(" v porostu ") + stand->CeleOznaceni()
        + QStringLiteral("nemohu najít MAJ_DRUH"));
    return 0;
}

TPropValue ReadVLASTNIK(TElement* e, const TColumnDef&)
{
    TPorost* p = AsStand(e);
    if (!p) return TPropValue(QString());
    // Kind 3 and code "42" give "300042". Padding does not shorten, so a kind above 9 or a code of
    // more than five characters makes the text longer than the six characters WriteVLASTNIK
    // accepts.
    return TPropValue(QString::number(p->m_c.FMAJ_DRUH)
        + p->Texts().Get(TPorost_FMAJ_KOD).rightJustified(5, QLatin1Char('0')));
}

void WriteVLASTNIK(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TPorost* p = AsStand(e);
    if (!p) return;
    const QString value = PropValueString(v);
    // With any other length neither the kind nor the code is touched.
    if (value.size() != 6) {
        ShowInfo(QStringLiteral("U porostu ") + p->CeleOznaceni() + QStringLiteral(" není vlastník \"")
            + value + QStringLiteral("\" šestimístný."));
        return;
    }
    // The first character is the kind, 0 if it is no digit. The other five are stored with their
    // leading zeros, so "300042" leaves the code "00042" and not "42".
    p->m_c.FMAJ_DRUH = value.at(0).isDigit() ? value.at(0).digitValue() : 0;
    p->Texts().Set(TPorost_FMAJ_KOD, value.mid(1, 5));
}

TPropValue ReadOwnerMAJ_KOD(TElement* e, const TColumnDef&) { return TPropValue(OwnerCode(e)); }
TPropValue ReadOwnerMAJ_DRUH(TElement* e, const TColumnDef&) { return TPropValue(qint64(OwnerKind(e))); }

void DistributeTransforDleMajitele(TOddeleni*, TElement*) { }

// ---------------------------------------------------------------- office and region

TPropValue ReadLES_URAD(TElement* e, const TColumnDef&)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    if (!land) return TPropValue(qint64(0));
    const qint64 stored = land->m_cPlosny.FLES_URAD;
    // A stored value below zero is no office code at all.
    if (stored < 0) return TPropValue(qint64(0));
    // Takes the mark off, so that both stored forms read alike: 201234 and 1234 each give 1234.
    return TPropValue(stored >= 200000 ? stored - 200000 : stored);
}

void WriteLES_URAD(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    if (!land) return;
    const qint64 value = PropValueOrdinal(v);
    // The upper limit leaves room for the 200000 that may be added below, so the sum still fits
    // into qint32.
    if (value < 0 || value > std::numeric_limits<qint32>::max() - 200000) return;  // no office code
    qint32& stored = land->m_cPlosny.FLES_URAD;
    // A value that already carries the mark is stored unchanged, whatever form the unit asks for.
    if (value >= 200000) {
        stored = qint32(value);
        return;
    }
    // The form the record's unit stores office codes in.
    const QString form = RemoveSpaces(land->StorageOptions().Katastr6mist9Mist.toUpper());
    // DLEDAT keeps to the form the record already has: 1234 written over 1100 is stored as 1234,
    // and over 201100 as 201234. A setting other than the three tested here leaves the stored code
    // as it was.
    if (form == QLatin1String("DLEDAT"))
        stored = stored < 200000 ? qint32(value) : qint32(value + 200000);
    else if (form == QLatin1String("KU6MIST"))
        stored = qint32(value + 200000);
    else if (form == QLatin1String("KU9MIST"))
        stored = qint32(value);
}

void WriteORP(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    const qint64 value = PropValueOrdinal(v);
    if (!land || value < 0 || value > std::numeric_limits<qint32>::max() - 200000) return;
    // Always stores the marked form and does not ask for the unit's setting, unlike WriteLES_URAD:
    // both 1234 and 201234 are stored as 201234.
    land->m_cPlosny.FLES_URAD = qint32(value < 200000 ? value + 200000 : value);
}

void WriteLES_URAD_Z_KU_KOD(TElement* e, const TColumnDef&, const TPropValue& v)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    const qint64 value = PropValueOrdinal(v);
    // The whole-number division cuts off the last five digits, so 123456789 leaves the office code
    // 1234, stored without the mark.
    if (land && value >= 0) land->m_cPlosny.FLES_URAD = qint32(value / 100000);
}

void WriteNactiORPzKU6(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    if (!land || !RecordReachesCodeList(land)) return;
    int orp = 0;
    try {
        land->Ciselnik()->VypORP(int(PropValueOrdinal(v)), orp);
    } catch (const Exception&) {
        // A failed search leaves the stored office code as it was and shows no message.
        return;
    }
    // Goes through the ordinary write, so the office found is stored in the form the unit asks
    // for.
    WriteLES_URAD(e, c, TPropValue(qint64(orp)));
}

TPropValue ReadNothing(TElement*, const TColumnDef&) { return TPropValue(qint64(0)); }

TPropValue ReadLES_URAD_Nazev(TElement* e, const TColumnDef&)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    if (!land) return TPropValue(QString());
    // The table is searched by the marked code, so a record holding 1234 and one holding 201234
    // find the same row.
    return TPropValue(RecordCodeText(land, TCodeList::TB_ORP, QStringLiteral("Kod"),
        QString::number(MarkedOffice(land)), QStringLiteral("POPIS")));
}

TPropValue ReadLES_URAD_NazevBezCisla(TElement* e, const TColumnDef& c)
{
    const QString name = PropValueString(ReadLES_URAD_Nazev(e, c));
    // The cut is at the last dash, and blanks after it remain: "1234-Abc" gives "Abc". A text
    // without a dash is returned whole.
    const int dash = name.lastIndexOf(QLatin1Char('-'));
    return TPropValue(dash >= 0 ? name.mid(dash + 1) : name);
}

TPropValue ReadKRAJ(TElement* e, const TColumnDef&)
{
    TLesniPlosnyPrvek* land = AsLand(e);
    if (!land) return TPropValue(QStringLiteral("*++"));
    bool available = true;
    // The region is not part of the office code; it is read from the KN field of the office's row
    // in TB_ORP.
    const QString code = RecordCodeText(land, TCodeList::TB_ORP, QStringLiteral("Kod"),
        QString::number(MarkedOffice(land)), QStringLiteral("KN"), &available);
    // The different ways a search can fail, an unavailable table, an empty text or one marked with
    // a star, all become the one text "*++".
    if (!available || code.isEmpty() || code.startsWith(QLatin1Char('*'))
        || code.contains(QLatin1String("*zz")))
        return TPropValue(QStringLiteral("*++"));
    return TPropValue(CurrentRegionCode(code));
}

TPropValue ReadKRAJ_nazev(TElement* e, const TColumnDef& c)
{
    // ReadKRAJ has already replaced old region codes, so the names are searched with the codes
    // they are listed under.
    return TPropValue(RegionName(PropValueString(ReadKRAJ(e, c))));
}
