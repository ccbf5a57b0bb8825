/*
 * Implements the tree of forest records, from the unit through departments, parts, stands, groups
 * and storeys down to species and damages, with the sets that hold them. Column writes go through
 * the routines at the top, which store a value and keep the record's name in step with its key.
 * Child sets are made on first request by ChildSet and remembered in a slot; removed children move
 * to parallel "Smazany" sets so that their deletion can still be stored. Navigation, copying and
 * edit marking walk the same tree level by level. RegisterForestRecordClasses has to run before
 * the key setters can reach their columns directly.
 */
#include "forest/records/records.h"

#include "forest/records/codetexts.h"
#include "forest/records/orgunits.h"

#include "core/model/registry.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/derivations.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/records/categories.h"
#include "forest/records/protection.h"

#include "forest/records/areas.h"
#include "forest/records/computedcolumn.h"
#include "forest/records/decisions.h"
#include "forest/records/descriptions.h"
#include "forest/records/exchangeforms.h"
#include "forest/records/fellings.h"
#include "forest/records/inventory.h"
#include "forest/records/measuretexts.h"
#include "forest/records/proposals.h"
#include "forest/records/protectiontexts.h"
#include "forest/records/regeneration.h"
#include "forest/records/rulehooks.h"
#include "forest/records/shares.h"
#include "forest/records/siteindex.h"
#include "forest/records/sitetypes.h"
#include "forest/records/stock.h"
#include "forest/records/storeyadjust.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"
#include "forest/records/unitfill.h"
#include "forest/records/unitnotes.h"
#include "forest/records/unittables.h"
#include "forest/records/unitwrite.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <algorithm>
#include <limits>

#include <cmath>
#include <cstddef>

namespace {

// Calls f on every record the set lists, in the set's order.
template <class Set, class F> void EachRecord(Set* s, F f)
{
    // Count is asked again on every step, so f may add records at the end and they are visited
    // too. At answers null for an element of another class, and such elements are skipped.
    for (int i = 0; i < s->Count(); ++i)
        if (auto* r = s->At(i)) f(r);
}

// The set's record with this key; the set's current record stays as it was
// (a set without one selects by the placeholder name afterwards, as before).
template <class Set> auto* RecordByKey(Set* s, const QString& key)
{
    // The lookup works by selecting: the name of the current record is noted first, the key is
    // selected, the result is read and only then the old selection is restored. Reading Current
    // after the restore would give the wrong record.
    const QString remembered = s->AktualniPrvek() ? s->JmenoAktualnihoPrvku() : QStringLiteral("Ahoj");
    s->SetJmenoAktualnihoPrvku(key);
    auto* found = s->Current();
    s->SetJmenoAktualnihoPrvku(remembered);
    return found;
}

}  // namespace

namespace {

constexpr const char* kUnit = "LesniPrvek";

void ShowInfo(const QString& text) { dx::ui::ui().message(text); }
QString Quoted(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }

// Unchecked cast for the write routines: they may be attached only to columns of classes derived
// from TLesniPrvek.
TLesniPrvek* Rec(TElement* e) { return static_cast<TLesniPrvek*>(e); }

// The set the record is in (its nearest set owner); none outside a set.
TLesniMnozina* SetOf(TElement* e)
{
    auto* f = dynamic_cast<TObecnyLesniPrvek*>(e);
    return f ? f->OwnerLesniMnozina() : nullptr;
}

// Renames a record after its key: "prefix key" in a set; outside a set the
// given fallback prefix (none: the name stays).
void RenameByKey(TElement* e, const QString& key, const char* outsidePrefix)
{
    // A record made by its set under the same key already has the name: the
    // builders write the key right after creating, so this is the usual case.
    auto rename = [&](QStringView prefix) {
        // The name is compared piece by piece, so the usual case builds no string. With prefix
        // "POR" and key "a" the name must have 3 + 1 + 1 = 5 characters, begin with the prefix,
        // have a blank at index 3 and end in the key.
        const QString old = e->GetName();
        if (old.size() == prefix.size() + 1 + key.size() && old.startsWith(prefix)
            && old.at(prefix.size()) == QLatin1Char(' ') && QStringView(old).mid(prefix.size() + 1) == key)
            return;
        QString name;  // built in one block
        name.reserve(prefix.size() + 1 + key.size());
        name.append(prefix).append(QLatin1Char(' ')).append(key);
        e->SetName(name);
    };
    // Inside a set the set's own prefix wins over the fallback. With neither a set nor a fallback
    // the value is stored but the record keeps its name.
    if (TLesniMnozina* set = SetOf(e))
        rename(set->PredponaName());
    else if (outsidePrefix)
        rename(QString::fromLatin1(outsidePrefix));
}

// Finds the table a column belongs to from the address of its definition, so the definition must
// be the entry in the table itself and not a copy.
const TColumnTable* TableFor(const TColumnDef& c) { return TableOfColumn(&c); }

// Writes the value without renaming, checking or marking as edited. The routines below add those
// steps around it.
void StoreRaw(TElement* e, const TColumnDef& c, const TPropValue& v) { SetColumnRaw(e, *TableFor(c), c, v); }

// ---- write and read routines of the key and special columns ----------------

void WriteODD(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // Stored first and renamed afterwards, so 12 in a set gives "ODD 12". Outside a set the name
    // is left alone.
    StoreRaw(e, c, v);
    if (SetOf(e)) RenameByKey(e, QString::number(PropValueOrdinal(v)), nullptr);
}

void WriteDIL(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // Unlike the department number, this key also renames a record outside a set, there with the
    // fixed prefix "DIL".
    StoreRaw(e, c, v);
    RenameByKey(e, PropValueString(v), "DIL");
}

void WritePOR(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // Blanks are trimmed for the emptiness test only. A mark with outer blanks is stored and used
    // in the name exactly as given.
    const QString s = PropValueString(v);
    if (s.trimmed().isEmpty()) return;  // a blank mark changes nothing
    StoreRaw(e, c, v);
    RenameByKey(e, s, "POR");
}

void WritePSK(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // The mark is normalised before the comparisons, so that different spellings of one
    // designation are treated alike here and in TPorostniSkupinaMN, which normalises its keys with
    // the same function.
    const QString mark = NormalizePSKMark(PropValueString(v));
    TLesniMnozina* set = SetOf(e);
    // A group outside a set has no neighbours to collide with, so the duplicate search is skipped
    // and the fixed prefix "SKUP" is used.
    if (!set) {
        StoreRaw(e, c, TPropValue(mark));
        e->SetName(QStringLiteral("SKUP ") + mark);
        return;
    }
    // An unchanged designation ends here, before the search and without touching the name.
    if (mark == ColumnText(e, *TableFor(c), c)) return;
    // Another group of the stand with the designation (letter case and
    // outer blanks aside); the group itself does not count, so a stored
    // designation can be put into its normalised form.
    const QString key = mark.toUpper().trimmed();
    // The search stops at the first clash. Elements of other classes are passed over, and the
    // record being written is excluded by address.
    bool taken = false;
    for (int i = 0; i < set->Count() && !taken; ++i)
        if (auto* other = dynamic_cast<TPorostniSkupina*>(set->Get(i)); other && other != e)
            taken = other->PSK().toUpper().trimmed() == key;
    // A clash is reported to the user and the write is dropped. The caller gets no error, so code
    // that must know whether the designation was taken has to read it back.
    if (taken) {
        ShowMessageAfterBeeps(QStringLiteral("Porostní skupina ") + Quoted(mark)
            + QStringLiteral(" už existuje. Stávající skupina nebude přejmenována."));
        return;
    }
    StoreRaw(e, c, TPropValue(mark));
    e->SetName(set->PredponaName() + QLatin1Char(' ') + mark);
}

void WriteETAZ(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // NormalizeEtazMark changes its argument in place, hence the local copy. The stored text and
    // the name both come from the normalised mark, which TEtazMN also uses for its keys.
    QString mark = PropValueString(v);
    NormalizeEtazMark(mark);
    StoreRaw(e, c, TPropValue(mark));
    RenameByKey(e, mark, nullptr);
}

void WriteZAL_DR(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // The species code is normalised before it is stored, so that the column and the record's name
    // carry the same spelling.
    const QString code = NormalizeDrevinaCodeCopy(PropValueString(v));
    StoreRaw(e, c, TPropValue(code));
    RenameByKey(e, code, nullptr);
}

void WriteDR_ZKR(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    auto* d = static_cast<TDrevina*>(e);
    const QString code = NormalizeDrevinaCodeCopy(PropValueString(v));
    TDrevinaCols& s = d->m_c;
    // This test has to come before the new code is stored, because it relies on DR_ZKR still
    // answering the old, empty code. A later change from one species to another does not convert
    // the volumes, nor does it happen when FDR_ZAS_CEL2 is 0 or less.
    if (StockUnderBark() && d->DR_ZKR().isEmpty() && s.FDR_ZAS_CEL2 > 0) {
        // The stored volumes were taken over bark as for no species; they
        // are kept over bark for the new species.
        for (qint32* f : {&s.FDR_ZAS_CEL2, &s.FZAS_TAB_HA2, &s.FDR_ZAS_HA2, &s.FDR_TV2, &s.FDR_TO2})
            *f = ConvertToOverBark(ConvertToUnderBark(*f, QString()), code);
    }
    // From here on the record has its species, so the stored volumes must already be in the new
    // species' terms.
    StoreRaw(e, c, TPropValue(code));
    RenameByKey(e, code, nullptr);
}

void WriteNumberKey(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // For keys kept as whole numbers: the name gets the decimal digits of the value, and only when
    // the record is in a set.
    StoreRaw(e, c, v);
    RenameByKey(e, QString::number(PropValueOrdinal(v)), nullptr);
}

// Edited values: stored only when they change, and then the record is
// marked edited.
void WriteEdited(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    const TColumnTable& t = *TableFor(c);
    // Real columns are compared as double and the rest as 32-bit integers. Text columns have no
    // branch here, so this routine suits number and switch columns only.
    bool differs = false;
    if (c.typ == TColTyp::Dbl) {
        const double a = ColumnDbl(e, t, c);
        const double b = PropValueFloat(v);
        // A NaN on either side counts as a change, so writing NaN over NaN stores it again and
        // marks the record edited.
        differs = !(a == b);  // unequal or unordered
    } else {
        differs = ColumnInt(e, t, c) != qint32(PropValueOrdinal(v));
    }
    // Leaving here keeps the edit mark off, so a form that writes back unchanged values does not
    // turn its records into edited ones.
    if (!differs) return;
    SetColumnRaw(e, t, c, v);
    Rec(e)->SetBylEditovan(true);
}

TPropValue ReadIMISE(TElement* e, const TColumnDef&)
{
    // Reads through the method rather than the text cell, so the column shows the translated code;
    // the call also strips blanks from the stored text.
    return TPropValue(static_cast<TDrevina*>(e)->IMISE());
}

using namespace dx::categ;
using namespace dx::multi;
using namespace dx::protect;
using namespace dx::unitfill;
using namespace dx::unitnotes;
using namespace dx::unitwrite;
using namespace dx::prottext;
using namespace dx::site;
using namespace dx::xchg;
using namespace dx::desc;
using namespace dx::inventory;
using namespace dx::decisions;

#include "forest/records/recordtables.inc"

// Defines the function that answers a class's column table. The table is a local static, built on
// the first call and kept at one address, so pointers to it and its entries can be held. The class
// name is pasted into the name of the column array, so the array for TPorost must be called
// kTPorostColumns.
#define DX_TABLE(Cls, member)                                                                                \
    const TColumnTable* Table_##Cls()                                                                        \
    {                                                                                                        \
        static const TColumnTable t                                                                          \
            = MakeColumnTable<Cls>(k##Cls##Columns, int(std::size(k##Cls##Columns)), &Cls::member);          \
        return &t;                                                                                           \
    }

}  // namespace

// The base classes name their blocks differently from the m_c of the final classes because one
// object holds several blocks: a stand group has m_c as well as m_cPlosny and m_cLesniPrvek.
DX_TABLE(TLesniPrvek, m_cLesniPrvek)
// Its columns are all computed: the block is never read.
DX_TABLE(TLesniSlozenyPrvek, m_cSlozeny)
DX_TABLE(TLHC, m_c)
DX_TABLE(TOddeleni, m_c)
DX_TABLE(TDilec, m_c)
DX_TABLE(TPorost, m_c)
DX_TABLE(TMajitel, m_c)
DX_TABLE(TLesniPlosnyPrvek, m_cPlosny)
DX_TABLE(TLesniPlosnyNeporostniPrvek, m_cNeporostni)
DX_TABLE(TPorostniSkupina, m_c)
DX_TABLE(TBezlesi, m_c)
DX_TABLE(TJinyPozemek, m_c)
DX_TABLE(TOstatni, m_c)
DX_TABLE(TCastParcely, m_c)
DX_TABLE(TEtaz, m_c)
DX_TABLE(TDrevina, m_c)
DX_TABLE(TPoskozeni, m_c)
DX_TABLE(TZalesneni, m_c)
DX_TABLE(TKategorie1, m_c)
DX_TABLE(TZvlSt, m_c)
DX_TABLE(TOrg_Uroven, m_c)

// ---------------------------------------------------------------- enumerations

const TEnumInfo& TEnumTraits<TZpZadZas>::info()
{
    // TDrevina stores this type as a number and casts the digits 0 to 5 straight back, so the
    // order of the values is also a storage format. Inserting a value in the middle would change
    // the meaning of stored texts.
    static const TEnumInfo i {QStringLiteral("TZpZadZas"),
        {QStringLiteral("dleZast"), QStringLiteral("dleVsHA"), QStringLiteral("dleVsCel"),
            QStringLiteral("DleKmenu"), QStringLiteral("DleKrZak"), QStringLiteral("dleZastVolne"),
            QStringLiteral("dleVyb_LesDolvin"), QStringLiteral("dleNevim")},
        0};
    return i;
}

const TEnumInfo& TEnumTraits<TZpZadTV>::info()
{
    // Stored by TDrevina::SetZpZadTVT as its number plus one, so the order of the values must stay
    // as it is here too.
    static const TEnumInfo i {QStringLiteral("TZpZadTV"),
        {QStringLiteral("TVDleProc"), QStringLiteral("TVDleHA"), QStringLiteral("TVDleCEL")}, 0};
    return i;
}

const TEnumInfo& TEnumTraits<TZpZadZasEt>::info()
{
    // Result type of TEtaz::ZpZadZasEt, which sums up how the volumes of a storey's species were
    // entered.
    static const TEnumInfo i {QStringLiteral("TZpZadZasEt"),
        {QStringLiteral("jenZast"), QStringLiteral("JenPrimo"), QStringLiteral("ZastIPrimo")}, 0};
    return i;
}

// ---------------------------------------------------------------- typed key setters

namespace {
// The key column of a class, resolved on first use.
// (the tables are known once the classes are registered; before that the
// write goes through the property).
template <class Cls> void WriteKey(Cls* record, const char* name, const TPropValue& v)
{
    // The static belongs to the class and not to the name: the column found first serves later
    // calls for the same class. Use one key name per class only; a second name would write into
    // the first column.
    static const TColumnDef* c = nullptr;
    // A failed lookup leaves the pointer null, so the search is repeated on the next call and
    // succeeds once the classes are registered.
    if (!c) c = FindColumn(&Cls::StaticClass(), name);
    if (c)
        WriteColumnValue(record, c, v);
    else
        record->SetPropertyStringByName(QString::fromLatin1(name), PropValueString(v));
}
}  // namespace

// The typed setters go through the column's write routine, so they normalise, check and rename
// just as a write by property name does. A value refused there is refused here as well.
void TOddeleni::SetODD(qint32 v) { WriteKey(this, "ODD", TPropValue(qint64(v))); }
void TDilec::SetDIL(const QString& v) { WriteKey(this, "DIL", TPropValue(v)); }
void TPorost::SetPOR(const QString& v) { WriteKey(this, "POR", TPropValue(v)); }
void TPorostniSkupina::SetPSK(const QString& v) { WriteKey(this, "PSK", TPropValue(v)); }
void TEtaz::SetETAZ(const QString& v) { WriteKey(this, "ETAZ", TPropValue(v)); }
void TDrevina::SetDR_ZKR(const QString& v) { WriteKey(this, "DR_ZKR", TPropValue(v)); }

// ---------------------------------------------------------------- sets

#define DX_IMPLEMENT_SET(SetCls, RecCls, Prefix, CurrentName)                                                \
    KAVRA_IMPLEMENT(SetCls, kUnit)                                                                           \
    SetCls::SetCls()                                                                                         \
    {                                                                                                        \
        FClass = &RecCls::StaticClass();                                                                     \
        FPredponaName = QStringLiteral(Prefix);                                                              \
    }                                                                                                        \
    RecCls* SetCls::Current() const { return dynamic_cast<RecCls*>(AktualniPrvek()); }                       \
    RecCls* SetCls::At(int i) { return i >= 0 && i < Count() ? dynamic_cast<RecCls*>(Get(i)) : nullptr; }    \
    void SetCls::DescribeClass(TClassBuilder<SetCls>& b)                                                     \
    {                                                                                                        \
        b.readOnly(CurrentName, &SetCls::Current).never();                                                   \
        DescribeSetExtras(b);                                                                                \
    }

namespace {
// What a set publishes beyond its current record (the category and status
// lists their text forms).
template <class S> void DescribeSetExtras(TClassBuilder<S>&) { }
// Non-template overloads win over the empty template above. They have to stand before the
// DX_IMPLEMENT_SET lines that call them; one declared later would be passed over silently in
// favour of the empty version.
void DescribeSetExtras(TClassBuilder<TPorostMN>& b)
{
    b.readOnly("PrvniVolneOznPorostu", &TPorostMN::PrvniVolneOznPorostu).never();
}
// The afforestation totals of a storey's set: the area, the shares and the
// areas of softwood and hardwood rows (the softwood rule of Jehlicnaty).
void DescribeSetExtras(TClassBuilder<TZalesneniMN>& b)
{
    // One walk serves three totals: which is 0 for all rows, 1 for softwood and 2 for hardwood.
    auto sum = [](TZalesneniMN* set, int which) {
        double total = 0;
        for (int i = 0; i < set->Count(); ++i)
            if (TZalesneni* z = set->At(i)) {
                const bool softwood = z->GetPropertyBooleanByName(QStringLiteral("Jehlicnaty"));
                // For which 2 the inner comparison gives false, which equals softwood only for a
                // hardwood row. For which 1 it gives true and so picks the softwood rows.
                if (which == 0 || (which == 1) == softwood)
                    total += z->GetPropertyFloatByName(QStringLiteral("ZAL_P"));
            }
        return total;
    };
    // sum is captured by value because the lambdas are called long after this function has
    // returned.
    b.readOnly("PlochaZalesneni", [sum](TZalesneniMN* s) { return sum(s, 0); }).never();
    b.readOnly("Pl_Jehlicnata", [sum](TZalesneniMN* s) { return sum(s, 1); }).never();
    b.readOnly("Pl_Listnata", [sum](TZalesneniMN* s) { return sum(s, 2); }).never();
    b.readOnly("ProcentoZalesneni", [](TZalesneniMN* s) {
         // Added in 64 bits and then limited to the 32-bit range, so odd share values cannot wrap
         // the total round to the other sign.
         qint64 total = 0;
         for (int i = 0; i < s->Count(); ++i)
             if (TZalesneni* z = s->At(i)) total += z->GetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"));
         return qint32(std::clamp<qint64>(
             total, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
     }).never();
}
void DescribeSetExtras(TClassBuilder<TDrevinaMN>& b) { DescribeSpeciesSetTotals(b); }
void DescribeSetExtras(TClassBuilder<TKategorie1MN>& b) { dx::categ::DescribeCategorySet(b); }
void DescribeSetExtras(TClassBuilder<TZvlStMN>& b) { dx::categ::DescribeStatusSet(b); }
}  // namespace

// Each line gives the set class, its record class, the name prefix and the property for the
// current record. The prefix becomes part of the record names: key 12 in this set makes "ODD 12",
// and lookup by key depends on that form.
DX_IMPLEMENT_SET(TOddeleniMN, TOddeleni, "ODD", "Oddeleni")
DX_IMPLEMENT_SET(TDilecMN, TDilec, "DIL", "Dilec")
DX_IMPLEMENT_SET(TPorostMN, TPorost, "POR", "Porost")
DX_IMPLEMENT_SET(TPorostniSkupinaMN, TPorostniSkupina, "SKUP", "PorostniSkupina")
DX_IMPLEMENT_SET(TEtazMN, TEtaz, "ETAZ", "Etaz")
DX_IMPLEMENT_SET(TDrevinaMN, TDrevina, "DREV", "Drevina")
DX_IMPLEMENT_SET(TPoskozeniMN, TPoskozeni, "POSK", "Poskozeni")
DX_IMPLEMENT_SET(TZalesneniMN, TZalesneni, "ZAL", "Zalesneni")
DX_IMPLEMENT_SET(TBezlesiMN, TBezlesi, "BZL", "Bezlesi")
DX_IMPLEMENT_SET(TJinyPozemekMN, TJinyPozemek, "JINE", "JinyPozemek")
DX_IMPLEMENT_SET(TOstatniMN, TOstatni, "OST", "Ostatni")
DX_IMPLEMENT_SET(TKategorie1MN, TKategorie1, "KTG", "Kategorie1")
DX_IMPLEMENT_SET(TZvlStMN, TZvlSt, "ZVLST", "ZvlSt")
DX_IMPLEMENT_SET(TOrg_UrovenMN, TOrg_Uroven, "ORGU", "Org_Uroven")
DX_IMPLEMENT_SET(TMajitelMN, TMajitel, "MAJ", "Majitel")

// The parcel-part set answers its first part when none is current.
KAVRA_IMPLEMENT(TCastParcelyMN, kUnit)
TCastParcelyMN::TCastParcelyMN()
{
    // Written out instead of using DX_IMPLEMENT_SET because Current differs; the class and prefix
    // are set as the macro would set them.
    FClass = &TCastParcely::StaticClass();
    FPredponaName = QStringLiteral("CParc");
}
TCastParcely* TCastParcelyMN::At(int i)
{
    // An index outside the set and an element of another class both answer null.
    return i >= 0 && i < Count() ? dynamic_cast<TCastParcely*>(Get(i)) : nullptr;
}
TCastParcely* TCastParcelyMN::Current() const
{
    // AktualniPrvekVzdyN is not a const method, so the const of this one is cast away for the
    // call.
    return dynamic_cast<TCastParcely*>(const_cast<TCastParcelyMN*>(this)->AktualniPrvekVzdyN());
}
void TCastParcelyMN::DescribeClass(TClassBuilder<TCastParcelyMN>& b)
{
    // Published through Current, so the property also falls back to the first part.
    b.readOnly("CastParcely", &TCastParcelyMN::Current).never();
}

void TPorostniSkupinaMN::SetNovyPrvek(const QString& key)
{
    // The key is normalised before the record is made, so that its name agrees with the
    // designation WritePSK stores afterwards and the record can be found again.
    TLesniMnozina::SetNovyPrvek(NormalizePSKMark(key));
}
void TPorostniSkupinaMN::SetJmenoAktualnihoPrvku(const QString& value)
{
    // Selection has to use the same normalised form as creation; with a raw key an existing group
    // would not be matched by its name.
    TLesniMnozina::SetJmenoAktualnihoPrvku(NormalizePSKMark(value));
}
void TEtazMN::SetNovyPrvek(const QString& key)
{
    // The mark is normalised in place, so a copy of the constant argument is changed and passed
    // on.
    QString k = key;
    NormalizeEtazMark(k);
    TLesniMnozina::SetNovyPrvek(k);
}
void TEtazMN::SetJmenoAktualnihoPrvku(const QString& value)
{
    // Same normalising as in SetNovyPrvek, so that a storey made under a key can also be selected
    // by it.
    QString k = value;
    NormalizeEtazMark(k);
    TLesniMnozina::SetJmenoAktualnihoPrvku(k);
}

void TOrg_UrovenMN::SetNovyPrvek(const QString& key)
{
    // Replaces the inherited creation. The key goes only into the name, and FORG_UROVEN stays 0
    // until the caller writes it.
    auto* e = new TOrg_Uroven();
    SetAktualniPrvek(e);
    e->SetName(JmenoProKlic(key));
    AddElement(e);
}

QString TPorostMN::PrvniVolneOznPorostu()
{
    // The marks in use are gathered once, so trying a candidate needs no further walk through the
    // stands.
    QSet<QString> used;
    for (int i = 0; i < Count(); ++i)
        if (TPorost* p = At(i)) used.insert(p->POR());
    // Tries the letters upward from a and returns the first unused one: with a, b and d taken the
    // answer is "c". The comparison is exact, so "A" or "a " does not occupy "a".
    for (char16_t ch = u'a';; ++ch) {
        const QString s(QChar {ch});
        if (!used.contains(s)) return s;
    }
}

namespace {
QString NoBlanks(const QString& s)
{
    // Removes plain blanks anywhere in the text, inner ones included; tabs and other white space
    // stay. Designations compared through it match as "8 b" and "8b" do, but letter case still
    // counts.
    QString r = s;
    r.remove(QLatin1Char(' '));
    return r;
}
}  // namespace

TPorostniSkupina* TPorostMN::HledanaPSK(const QString& vPSK, bool& existujeJenJednaPSK)
{
    // The flag means "not more than one", so it also stays true when nothing is found. Callers
    // have to test the returned pointer as well.
    existujeJenJednaPSK = true;
    TPorostniSkupina* found = nullptr;
    const QString key = NoBlanks(vPSK);
    for (int i = 0; i < Count(); ++i) {
        TPorost* p = At(i);
        if (!p) continue;
        TPorostniSkupinaMN* set = p->PorostniSkupinaMN();
        for (int k = 0; k < set->Count(); ++k) {
            TPorostniSkupina* g = set->At(k);
            if (!g || NoBlanks(g->PSK()) != key) continue;
            // A second match clears the flag but the search goes on, so with several matches the
            // last one in set order is returned.
            if (found) existujeJenJednaPSK = false;
            found = g;
        }
    }
    return found;
}

TEtaz* TPorostMN::HledanaEtaz(const QString& vEtaz, bool& existujeJenJednaEtaz)
{
    existujeJenJednaEtaz = true;
    TEtaz* found = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TPorost* p = At(i);
        if (!p) continue;
        // A separate flag is needed for each stand, because HledanaEtazvPorostu resets the one it
        // is given to true.
        bool one = true;
        if (TEtaz* e = p->HledanaEtazvPorostu(vEtaz, one)) {
            // The storey is ambiguous either when an earlier stand had one too or when this stand
            // alone holds several.
            if (found || !one) existujeJenJednaEtaz = false;
            found = e;
        }
    }
    return found;
}

TPorostniSkupina* TPorostMN::VzorovaPSK(const QString& vPSK, bool& existujeJenJednaPSK, bool& chyba)
{
    chyba = false;
    existujeJenJednaPSK = true;
    // Lower case because the notes are lowered as well before the comparison, unlike in
    // HledanaPSK, where letter case counts.
    const QString wanted = NoBlanks(vPSK).toLower();
    const QString q = QStringLiteral("\"");
    TPorostniSkupina* found = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TPorost* p = At(i);
        if (!p) continue;
        TPorostniSkupinaMN* set = p->PorostniSkupinaMN();
        for (int k = 0; k < set->Count(); ++k) {
            TPorostniSkupina* g = set->At(k);
            if (!g) continue;
            // Two forms of the note are kept: lower with its blanks, to see how the keyword was
            // typed, and t without them, for finding and cutting the list. "Take:: 12a, 13b; rest"
            // becomes "take::12a,13b;rest".
            const QString lower = g->Texts().Get(TPorostniSkupina_FPSK_TEXT).toLower();
            const QString t = NoBlanks(lower);
            QString keyword = QStringLiteral("také::");
            int at = t.indexOf(keyword);
            // The spelling with the accent is tried first and the plain one only when it is
            // absent; keyword keeps the one found for the messages below.
            if (at < 0) {
                keyword = QStringLiteral("take::");
                at = t.indexOf(keyword);
            }
            if (at < 0) continue;
            // Found without blanks but not with them: the keyword was typed with blanks inside.
            // This is reported and sets chyba, yet the list is still evaluated.
            if (!lower.contains(keyword)) {
                ShowInfo(QStringLiteral("V porostní skupině ") + g->CeleOznaceni()
                    + QStringLiteral(" ,nesmí být ve slově ") + q + keyword + q + QStringLiteral(" mezery."));
                chyba = true;
            }
            // Both spellings are six characters long, so the list begins at at + 6. In the example
            // rest is "12a,13b;rest" and the semicolon stands at index 7.
            const QString rest = t.mid(at + 6);
            const int end = rest.indexOf(QLatin1Char(';'));
            // Without the closing semicolon the end of the list is unknown, so the group is
            // reported and skipped and cannot be the result.
            if (end < 0) {
                ShowInfo(QStringLiteral("Chyba u ") + g->CeleOznaceni()
                    + QStringLiteral(". Seznam porostních skupin za ") + q + QStringLiteral("Take::") + q
                    + QStringLiteral(" musí být ukončen středníkem."));
                chyba = true;
                continue;
            }
            // Whole entries are compared, so "12" does not match "12a". The result is the group
            // whose note names the wanted one, not the wanted group itself.
            if (!rest.left(end).split(QLatin1Char(',')).contains(wanted)) continue;
            if (found) existujeJenJednaPSK = false;
            found = g;
        }
    }
    return found;
}

void TPorostMN::VsunPorMinusZaPorostPosunOznaceni(TPorost* PuvAktPorst)
{
    // Puts the stand marked "-" at the place of the given stand and moves the marks along. With a,
    // b, c, - and the given stand b, the order becomes a, -, b, c and the marks end as a, b, c, d:
    // the new stand is b and the old b is now c.
    auto* minus
        = dynamic_cast<TPorost*>(PrvekPodleHodnotyProperty(QStringLiteral("POR"), QStringLiteral("-")));
    const int target = PuvAktPorst ? IndexOf(PuvAktPorst) : -1;
    // Nothing is changed when there is no "-" stand, when the given stand is null or not in this
    // set, or when both are the same stand.
    if (!minus || target < 0 || minus == PuvAktPorst) return;

    // The new order is built aside and applied in one step by PreradPrvky. The "-" stand is left
    // out first, so the vector is one shorter than the set and target is still a valid insert
    // position.
    std::vector<TElement*> order;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != minus) order.push_back(Get(i));
    order.insert(order.begin() + target, minus);
    PreradPrvky(order);
    const int ins = IndexOf(minus);
    // Read before the marks move, because the last stand's own mark is handed to its predecessor
    // in the loop below.
    const QString formerLast = At(Count() - 1)->POR();

    // Each mark moves one stand up; "+" keeps the names apart meanwhile.
    const QString key = QStringLiteral("POR");
    // In the example, p = 2 takes "b" from the old b and gives it to the new stand, and p = 3
    // takes "c" and gives it to the old b. The last stand is left with "+" until the step below.
    for (int p = ins + 1; p < Count(); ++p) {
        const QString mark = At(p)->POR();
        At(p)->SetPropertyStringByName(key, QStringLiteral("+"));
        At(p - 1)->SetPropertyStringByName(key, mark);
    }

    const QString last = NoBlanks(formerLast);
    if (!last.isEmpty() && ins + 1 < Count()) {
        // The last stand gets the character after the former last mark, taken from its first
        // non-blank character, so "c" gives "d".
        QChar next(last.at(0).unicode() + 1);
        // After h and k the next letters would be i and l. The user is asked whether to leave them
        // out, and on yes the mark becomes j or m.
        if (last.at(0) == u'h' || last.at(0) == u'k') {
            const bool skip
                = dx::ui::ui().askYesNo(QStringLiteral("Označení posledního porostu vychází na \"") + next
                        + QStringLiteral("\".\nMám toto písmeno přeskočit?"),
                    QStringLiteral("Dotaz na označování porostu."));
            if (skip) next = QChar(next.unicode() + 1);
        }
        At(Count() - 1)->SetPropertyStringByName(key, QString(next));
    }

    SetAktualniPrvek(minus);
    // Stands before the insert position keep mark and place, so only those from it to the end are
    // marked edited.
    for (int p = ins; p < Count(); ++p) At(p)->SetBylEditovan(true);
}

// ---------------------------------------------------------------- TLesniPrvek

KAVRA_IMPLEMENT(TLesniPrvek, kUnit)

TLesniPrvek::TLesniPrvek()
{
    // A record starts as newly made, with -1 for its identifier and flagged as read in full. Code
    // that loads a stored record has to change these states itself.
    FRId = -1;
    m_noveVytvoreny = true;
    m_cLesniPrvek.FJeNactenCely = true;
}

// Compares addresses only and does not look into e, so it may be asked about a pointer whose
// element has already been freed.
bool TLesniPrvek::ListsChild(const TElement* e) const
{
    // A record lists a few child sets: a scan is cheaper than any number.
    if (const TSuperList* l = List())
        for (const TElement* c : *l)
            if (c == e) return true;
    return false;
}

template <class S> S* TLesniPrvek::ChildSet(TElement*& slot, bool create)
{
    // The slot may hold the address of a set that has gone. It is therefore checked against the
    // child list before the cast reads from it; swapping the two checks would touch freed memory.
    // A set that fails is forgotten.
    if (slot) {
        // Listed here, it is alive and may be looked at.
        if (ListsChild(slot))
            if (auto* s = dynamic_cast<S*>(slot); s && s->IsMyOwner(this)) return s;
        slot = nullptr;
    }
    // With create false the method answers null and makes nothing, which the questions about
    // deleted records rely on.
    if (!create) return nullptr;
    auto* s = new S();
    // The base class method is named explicitly, so an AddElement overridden in a record class
    // does not run for its own child sets.
    TEntity::AddElement(s);
    slot = s;
    return s;
}

TElement*& TLesniPrvek::RareSlot(TRareSet which)
{
    // The block of rarely used slots is made on the first request. The returned reference stays
    // valid as long as the block does, since the block is allocated once and not moved.
    if (!m_rare) m_rare = std::make_unique<TRareSets>();
    return m_rare->slot[which];
}

template <class S> S* TLesniPrvek::RareSetKdyzJe(TRareSet which)
{
    // Asks without side effects: neither the block of slots nor a set is created.
    return m_rare ? ChildSet<S>(m_rare->slot[which], false) : nullptr;
}

template <class S> bool TLesniPrvek::MoveToDeleted(S* live, TElement*& deletedSlot, TElement* child)
{
    // Refuses a null child and one that is not in the live set, so a child cannot be moved twice
    // or out of another parent.
    if (!child || !live || live->IndexOf(child) < 0) return false;
    // The question is about this record, the parent, not about the child. A parent that was never
    // stored has no stored children either, so the child is freed at once and its pointer is dead
    // for the caller.
    if (BylNoveVytvoren()) {
        // Nothing of it was stored: nothing to delete from storage.
        live->FreeElement(child);
        return true;
    }
    // The child leaves the live set before it joins the deleted one, so it does not stand in two
    // lists. The deleted set is made here, on the first removal.
    live->RemoveElement(child);
    S* deleted = ChildSet<S>(deletedSlot);
    // The deleted set keeps the child's name as it is.
    deleted->TObecnyLesniPrvek::AddElement(child);
    // The child moved last becomes the current record of the deleted set.
    deleted->SetAktualniPrvek(child);
    return true;
}

void TLesniPrvek::DescribeClass(TClassBuilder<TLesniPrvek>& b)
{
    // Publishes the stored and computed columns first and then the child sets common to all
    // records.
    PublishColumns(b, "TLesniPrvek", Table_TLesniPrvek());
    b.readOnly("Kategorie1Mn", &TLesniPrvek::Kategorie1Mn).never();
    b.readOnly("ZvlStMn", &TLesniPrvek::ZvlStMn).never();
    b.readOnly("Org_UrovenMn", &TLesniPrvek::Org_UrovenMn).never();
    b.readOnly("CeleOznaceni", &TLesniPrvek::CeleOznaceni).never();
}

// Asking for one of these sets creates it when it is missing, so the result can be used without a
// test. Use the KdyzJe form where a mere question should not add empty sets.
TKategorie1MN* TLesniPrvek::Kategorie1Mn() { return ChildSet<TKategorie1MN>(RareSlot(kKategorie1)); }
TZvlStMN* TLesniPrvek::ZvlStMn() { return ChildSet<TZvlStMN>(RareSlot(kZvlSt)); }
TOrg_UrovenMN* TLesniPrvek::Org_UrovenMn() { return ChildSet<TOrg_UrovenMN>(RareSlot(kOrgUroven)); }
// Null when the record has no set of organisational levels yet.
TOrg_UrovenMN* TLesniPrvek::Org_UrovenMnKdyzJe() { return RareSetKdyzJe<TOrg_UrovenMN>(kOrgUroven); }
TKategorie1MN* TLesniPrvek::SmazanyKategorie1Mn()
{
    return ChildSet<TKategorie1MN>(RareSlot(kSmazKategorie1));
}
TZvlStMN* TLesniPrvek::SmazanyZvlStMn() { return ChildSet<TZvlStMN>(RareSlot(kSmazZvlSt)); }
TOrg_UrovenMN* TLesniPrvek::SmazanyOrg_UrovenMn()
{
    return ChildSet<TOrg_UrovenMN>(RareSlot(kSmazOrgUroven));
}

bool TLesniPrvek::IsDeletedChildrenSet(const TElement* child) const
{
    // Compares addresses with the slots only. A record without the block of rare slots cannot have
    // a deleted set among them.
    if (!child || !m_rare) return false;
    return child == m_rare->slot[kSmazKategorie1] || child == m_rare->slot[kSmazZvlSt]
        || child == m_rare->slot[kSmazOrgUroven];
}

// The overrides from here on follow one pattern: test the class's own deleted slots, then ask the
// base. A class that gets a new deleted set needs it here and in MaSmazany too, otherwise the set
// is taken for live children.
bool TOddeleni::IsDeletedChildrenSet(const TElement* child) const
{
    return (child && child == m_hSmazDilec) || TLesniPrvek::IsDeletedChildrenSet(child);
}
bool TDilec::IsDeletedChildrenSet(const TElement* child) const
{
    return (child && child == m_hSmazPorost) || TLesniPrvek::IsDeletedChildrenSet(child);
}
bool TPorost::IsDeletedChildrenSet(const TElement* child) const
{
    // A stand has four deleted sets of its own; those for categories, statuses and organisational
    // levels are covered by the base.
    return (child
               && (child == m_hSmazPsk || child == m_hSmazBzl || child == m_hSmazJp || child == m_hSmazOst))
        || TLesniPrvek::IsDeletedChildrenSet(child);
}
bool TPorostniSkupina::IsDeletedChildrenSet(const TElement* child) const
{
    return (child && child == m_hSmazEtaz) || TLesniPrvek::IsDeletedChildrenSet(child);
}
bool TEtaz::IsDeletedChildrenSet(const TElement* child) const
{
    return (child && (child == m_hSmazDrevina || child == m_hSmazZalesneni))
        || TLesniPrvek::IsDeletedChildrenSet(child);
}
bool TDrevina::IsDeletedChildrenSet(const TElement* child) const
{
    return (child && child == m_hSmazPoskozeni) || TLesniPrvek::IsDeletedChildrenSet(child);
}

bool TLesniPrvek::MaSmazany()
{
    // Looks through the non-creating accessor, so asking whether something was deleted leaves the
    // record as it was.
    return HasElements(RareSetKdyzJe<TKategorie1MN>(kSmazKategorie1))
        || HasElements(RareSetKdyzJe<TZvlStMN>(kSmazZvlSt))
        || HasElements(RareSetKdyzJe<TOrg_UrovenMN>(kSmazOrgUroven));
}

void TLesniPrvek::VlastnostiMNCreate()
{
    const QStringList names = MarkedProperties();
    // A class that lists no marked properties falls back to the inherited way of making marks.
    if (names.isEmpty()) {
        TObecnyLesniPrvek::VlastnostiMNCreate();
        return;
    }
    VlastnostiMNCreateZ(names);
}

void TLesniPrvek::VlastnostiMNCreateZ(const QStringList& names)
{
    if (VlastnostiMN()) ShowInfo(QStringLiteral("Pozor, Vlastnosti už jsou vytvořené"));
    auto* marks = new TVlastnostiMN();
    SetVlastnostiMN(marks);
    TEntity::AddElement(marks);
    // Every record read with colours makes its marks: their names are
    // worked out once per list.
    marks->SetNovePrvky(TLesniMnozina::PripravJmena(marks->PredponaName(), names));
}

TObecnyLesniPrvek* TLesniPrvek::KopieElementu()
{
    // Copies this record alone. The live children are added level by level by KopieOddeleni,
    // KopieDilce and the similar methods below.
    TObecnyLesniPrvek* copy = TObecnyLesniPrvek::KopieElementu();
    if (!copy) return nullptr;
    if (TVlastnostiMN* marks = MarksOf(this)) {
        copy->VlastnostiMNCreate();
        const TClassInfo& ci = ClassType();
        // The properties up to "LastIndex" are passed over. If the class has no such property the
        // index is -1 and the loop starts at 0.
        const int last = ci.PropIndexOf(QStringLiteral("LastIndex"));
        for (int i = last + 1; i < ci.PropCount(); ++i) {
            const QString& n = ci.props[size_t(i)].name;
            // Colours are carried over only for properties that have a mark in the source, so the
            // others keep what the new marks set gave them.
            if (TVlastnosti* m = marks->Mark(n)) SetBarva(copy, n, m->barva);
        }
    }
    // Key setters run while the columns are copied may have renamed it.
    if (StoreName()) copy->SetName(GetName());
    return copy;
}

// ---------------------------------------------------------------- the table of areas

KAVRA_IMPLEMENT(TRadekPole, kUnit)
void TRadekPole::DescribeClass(TClassBuilder<TRadekPole>& b)
{
    b.prop("Klasifikator", &TRadekPole::Klasifikator, &TRadekPole::SetKlasifikator);
}
void TRadekPole::SetKlasifikator(const QString& v)
{
    // Texts over 30 characters are cut to the first 30, with a message; exactly 30 pass unchanged.
    if (v.size() > 30) {
        ShowInfo(QStringLiteral("Pozor uřezávám Klasifikátor"));
        m_klasifikator = v.left(30);
    } else {
        m_klasifikator = v;
    }
}

KAVRA_IMPLEMENT(TFPole, kUnit)
TFPole::TFPole()
{
    // The table has 40 rows from the start, so users fill rows and need not add them.
    for (int i = 0; i < 40; ++i) AddElement(new TRadekPole());
}
TRadekPole* TFPole::Radek(int n)
{
    // Row numbers start at 1: Radek(1) is element 0 and Radek(40) element 39. Zero, negative and
    // too large numbers answer null.
    return n >= 1 && n <= Count() ? dynamic_cast<TRadekPole*>(Get(n - 1)) : nullptr;
}

KAVRA_IMPLEMENT(TLesniSlozenyPrvek, kUnit)
void TLesniSlozenyPrvek::DescribeClass(TClassBuilder<TLesniSlozenyPrvek>& b)
{
    PublishColumns(b, "TLesniSlozenyPrvek", Table_TLesniSlozenyPrvek());
}
// The table with its 40 rows is made when it is first asked for, so records that do not use it
// stay small.
TFPole* TLesniSlozenyPrvek::FPole() { return ChildSet<TFPole>(m_hPole); }

// ---------------------------------------------------------------- TLHC

KAVRA_IMPLEMENT(TLHC, kUnit)

TLHC::TLHC() = default;

// The method name itself becomes the published property name, so renaming one of these methods
// also changes what callers by name must ask for. The mixed spellings KdyzJe and kdyzJe are part
// of those names.
#define DX_NAV(Name) b.readOnly(#Name, &TLHC::Name).never()

void TLHC::DescribeClass(TClassBuilder<TLHC>& b)
{
    PublishColumns(b, "TLHC", Table_TLHC());
    b.readOnly("OddeleniMN", &TLHC::OddeleniMN).never();
    b.readOnly("MajitelMN", &TLHC::MajitelMN).never();
    b.readOnly("Oddeleni", &TLHC::Oddeleni).never();
    b.readOnly("Majitel", &TLHC::Majitel).never();
    DX_NAV(OddeleniVzdy);
    DX_NAV(OddeleniVzdyN);
    DX_NAV(DilecVzdy);
    DX_NAV(DilecVzdyN);
    DX_NAV(PorostVzdy);
    DX_NAV(PorostVzdyN);
    DX_NAV(PorostniSkupinaVzdy);
    DX_NAV(PorostniSkupinaVzdyN);
    DX_NAV(ZvlStVzdy);
    DX_NAV(ZvlStVzdyN);
    DX_NAV(KategorieVzdy);
    DX_NAV(KategorieVzdyN);
    DX_NAV(JinyPozemekVzdy);
    DX_NAV(OstatniVzdy);
    DX_NAV(BezlesiVzdy);
    DX_NAV(EtazVzdy);
    DX_NAV(DrevinaVzdy);
    DX_NAV(DrevinaVzdyN);
    DX_NAV(ZalesneniVzdy);
    DX_NAV(ZalesneniVzdyN);
    DX_NAV(PoskozeniVzdy);
    DX_NAV(OddeleniKdyzJe);
    DX_NAV(DileckdyzJe);
    DX_NAV(PorostkdyzJe);
    DX_NAV(PorostniSkupinakdyzJe);
    DX_NAV(ZvlStkdyzJe);
    DX_NAV(KategorieKdyzJe);
    DX_NAV(JinyPozemekkdyzJe);
    DX_NAV(OstatnikdyzJe);
    DX_NAV(BezlesikdyzJe);
    DX_NAV(EtazkdyzJe);
    DX_NAV(DrevinakdyzJe);
    DX_NAV(ZalesnenikdyzJe);
    DX_NAV(PoskozenikdyzJe);
    DX_NAV(posledniPorost);
    DX_NAV(PosledniPorostniSkupina1);
    // The book can be set from outside, unlike the sets around it, because the unit refers to it
    // by handle and does not make it.
    b.prop("RadekLHEvidenceMN", &TLHC::FRadekLHEvidenceMN, &TLHC::SetFRadekLHEvidenceMN).never();
    DX_NAV(RadekLHEvidenceVzdy);
}

TRadekLHEvidenceMN* TLHC::FRadekLHEvidenceMN() const
{
    // Null when no book has been set; TEtaz::RadekLHEvidenceMN tests for that.
    return dynamic_cast<TRadekLHEvidenceMN*>(ElementFromHandle(m_hRadekLHEvidence));
}

TRadekLHEvidenceMN* TLHC::RadekLHEvidenceVzdy()
{
    // The book rows of the current storey, which collects them from the unit's book on its first
    // request.
    TEtaz* e = EtazVzdy();
    return e ? e->RadekLHEvidenceMN() : nullptr;
}

TOddeleniMN* TLHC::OddeleniMN()
{
    // Whether the set is missing has to be asked before the next line creates it. The switch is
    // thus set once on a new set, and a value changed later by a caller is not overwritten by a
    // further call.
    const bool fresh = !ChildSet<TOddeleniMN>(m_hOddeleni, false);
    TOddeleniMN* s = ChildSet<TOddeleniMN>(m_hOddeleni);
    if (fresh) s->SetNechavatJenJedenPrvek(true);
    return s;
}

TMajitelMN* TLHC::MajitelMN()
{
    // Same order as in OddeleniMN: ask first, then create, then set the switch on a new set only.
    const bool fresh = !ChildSet<TMajitelMN>(m_hMajitel, false);
    TMajitelMN* s = ChildSet<TMajitelMN>(m_hMajitel);
    if (fresh) s->SetNechavatJenJedenPrvek(true);
    return s;
}

TOddeleni* TLHC::Oddeleni() { return OddeleniMN()->Current(); }
TMajitel* TLHC::Majitel() { return MajitelMN()->Current(); }

namespace {
// Vzdy, VzdyN and KdyzJe differ in how the set picks its current record. They pass a missing set
// on as null and answer null when the record has another class.
template <class R> R* Vzdy(TLesniMnozina* s)
{
    return s ? dynamic_cast<R*>(s->AktualniPrvekVzdy()) : nullptr;
}
template <class R> R* VzdyN(TLesniMnozina* s)
{
    return s ? dynamic_cast<R*>(s->AktualniPrvekVzdyN()) : nullptr;
}
template <class R> R* KdyzJe(TLesniMnozina* s)
{
    return s ? dynamic_cast<R*>(s->AktualniPrvekKdyzJe()) : nullptr;
}
}  // namespace

// The Vzdy methods build a path from the unit downward, each starting from the one above it. They
// use the result of the step above without a test, so they depend on AktualniPrvekVzdy answering a
// record at every level.
TOddeleni* TLHC::OddeleniVzdy() { return Vzdy<TOddeleni>(OddeleniMN()); }
TOddeleni* TLHC::OddeleniVzdyN() { return VzdyN<TOddeleni>(OddeleniMN()); }
TDilec* TLHC::DilecVzdy() { return Vzdy<TDilec>(OddeleniVzdy()->DilecMN()); }
// Only the last step uses the N form; the way down to it goes through the Vzdy methods.
TDilec* TLHC::DilecVzdyN() { return VzdyN<TDilec>(OddeleniVzdy()->DilecMN()); }
TPorost* TLHC::PorostVzdy() { return Vzdy<TPorost>(DilecVzdy()->PorostMN()); }
TPorost* TLHC::PorostVzdyN() { return VzdyN<TPorost>(DilecVzdy()->PorostMN()); }
TPorostniSkupina* TLHC::PorostniSkupinaVzdy()
{
    return Vzdy<TPorostniSkupina>(PorostVzdy()->PorostniSkupinaMN());
}
TPorostniSkupina* TLHC::PorostniSkupinaVzdyN()
{
    return VzdyN<TPorostniSkupina>(PorostVzdy()->PorostniSkupinaMN());
}
// Statuses and categories hang on the stand, so the path ends there and does not go through a
// group.
TZvlSt* TLHC::ZvlStVzdy() { return Vzdy<TZvlSt>(PorostVzdy()->ZvlStMn()); }
TZvlSt* TLHC::ZvlStVzdyN() { return VzdyN<TZvlSt>(PorostVzdy()->ZvlStMn()); }
TKategorie1* TLHC::KategorieVzdy() { return Vzdy<TKategorie1>(PorostVzdy()->Kategorie1Mn()); }
TKategorie1* TLHC::KategorieVzdyN() { return VzdyN<TKategorie1>(PorostVzdy()->Kategorie1Mn()); }
TJinyPozemek* TLHC::JinyPozemekVzdy() { return Vzdy<TJinyPozemek>(PorostVzdy()->JinyPozemekMN()); }
TOstatni* TLHC::OstatniVzdy() { return Vzdy<TOstatni>(PorostVzdy()->OstatniMN()); }
TBezlesi* TLHC::BezlesiVzdy() { return Vzdy<TBezlesi>(PorostVzdy()->BezlesiMN()); }
TEtaz* TLHC::EtazVzdy() { return Vzdy<TEtaz>(PorostniSkupinaVzdy()->EtazMN()); }
TDrevina* TLHC::DrevinaVzdy() { return Vzdy<TDrevina>(EtazVzdy()->DrevinaMN()); }
TDrevina* TLHC::DrevinaVzdyN() { return VzdyN<TDrevina>(EtazVzdy()->DrevinaMN()); }
TZalesneni* TLHC::ZalesneniVzdy() { return Vzdy<TZalesneni>(EtazVzdy()->ZalesneniMN()); }
TZalesneni* TLHC::ZalesneniVzdyN() { return VzdyN<TZalesneni>(EtazVzdy()->ZalesneniMN()); }
TPoskozeni* TLHC::PoskozeniVzdy() { return Vzdy<TPoskozeni>(DrevinaVzdy()->PoskozeniMN()); }

// The KdyzJe methods follow the same path but stop with null at the first level that has no
// current record. The child sets of the records they pass may still be created on the way.
TOddeleni* TLHC::OddeleniKdyzJe() { return KdyzJe<TOddeleni>(OddeleniMN()); }
TDilec* TLHC::DileckdyzJe()
{
    TOddeleni* o = OddeleniKdyzJe();
    return o ? KdyzJe<TDilec>(o->DilecMN()) : nullptr;
}
TPorost* TLHC::PorostkdyzJe()
{
    TDilec* d = DileckdyzJe();
    return d ? KdyzJe<TPorost>(d->PorostMN()) : nullptr;
}
// For the kinds of record that hang directly on the current stand; without a current stand the
// answer is null.
#define DX_KDYZJE_FROM_POROST(Name, R, SetCall)                                                              \
    R* TLHC::Name()                                                                                          \
    {                                                                                                        \
        TPorost* p = PorostkdyzJe();                                                                         \
        return p ? KdyzJe<R>(p->SetCall()) : nullptr;                                                        \
    }
DX_KDYZJE_FROM_POROST(PorostniSkupinakdyzJe, TPorostniSkupina, PorostniSkupinaMN)
DX_KDYZJE_FROM_POROST(ZvlStkdyzJe, TZvlSt, ZvlStMn)
DX_KDYZJE_FROM_POROST(KategorieKdyzJe, TKategorie1, Kategorie1Mn)
DX_KDYZJE_FROM_POROST(JinyPozemekkdyzJe, TJinyPozemek, JinyPozemekMN)
DX_KDYZJE_FROM_POROST(OstatnikdyzJe, TOstatni, OstatniMN)
DX_KDYZJE_FROM_POROST(BezlesikdyzJe, TBezlesi, BezlesiMN)
TEtaz* TLHC::EtazkdyzJe()
{
    TPorostniSkupina* g = PorostniSkupinakdyzJe();
    return g ? KdyzJe<TEtaz>(g->EtazMN()) : nullptr;
}
TDrevina* TLHC::DrevinakdyzJe()
{
    TEtaz* e = EtazkdyzJe();
    return e ? KdyzJe<TDrevina>(e->DrevinaMN()) : nullptr;
}
TZalesneni* TLHC::ZalesnenikdyzJe()
{
    TEtaz* e = EtazkdyzJe();
    return e ? KdyzJe<TZalesneni>(e->ZalesneniMN()) : nullptr;
}
TPoskozeni* TLHC::PoskozenikdyzJe()
{
    TDrevina* d = DrevinakdyzJe();
    return d ? KdyzJe<TPoskozeni>(d->PoskozeniMN()) : nullptr;
}

TPorost* TLHC::posledniPorost()
{
    // Looks within the current department only; without one the answer is null.
    TOddeleni* o = OddeleniKdyzJe();
    return o ? o->PosledniPorostVOddeleni() : nullptr;
}

TPorostniSkupina* TLHC::PosledniPorostniSkupina1()
{
    TOddeleni* o = OddeleniKdyzJe();
    if (!o) return nullptr;
    // Three answers in falling priority: the current group, then the last group of the current
    // stand, then the last group found by walking the department's parts and stands from the end.
    if (TPorostniSkupina* g = PorostniSkupinakdyzJe()) return g;
    if (TPorost* p = PorostkdyzJe()) {
        TPorostniSkupinaMN* s = p->PorostniSkupinaMN();
        if (s->Count() > 0) return s->At(s->Count() - 1);
    }
    TDilecMN* dils = o->DilecMN();
    for (int i = dils->Count() - 1; i >= 0; --i) {
        TDilec* d = dils->At(i);
        if (!d) continue;
        TPorostMN* pors = d->PorostMN();
        for (int k = pors->Count() - 1; k >= 0; --k) {
            TPorost* p = pors->At(k);
            if (!p) continue;
            TPorostniSkupinaMN* s = p->PorostniSkupinaMN();
            // A stand without groups is passed over, so the result is the last group that exists
            // and not the group of the last stand.
            if (s->Count() > 0) return s->At(s->Count() - 1);
        }
    }
    return nullptr;
}

TLesniPlosnyPrvek* TLHC::PorostniSkupinakdyzJeNeboPrvniLesniPrvek()
{
    if (TPorostniSkupina* g = PorostniSkupinakdyzJe()) return g;
    // With no current group, the stand's first record in the order of PrvniLesniPrvek is taken;
    // this is null for a stand that has none.
    return PorostVzdy()->PrvniLesniPrvek();
}

// ---------------------------------------------------------------- TOddeleni

KAVRA_IMPLEMENT(TOddeleni, kUnit)

TOddeleni::TOddeleni() { SetPuvodni_oznaceni(QStringLiteral("-1")); }

void TOddeleni::DescribeClass(TClassBuilder<TOddeleni>& b)
{
    PublishColumns(b, "TOddeleni", Table_TOddeleni());
    // The record identifier is also published under a name of its own for departments, with the
    // same getter and setter underneath.
    b.prop("ODD_ID", &TOddeleni::RId, &TOddeleni::SetRId).never();
    b.readOnly("DilecMN", &TOddeleni::DilecMN).never();
    b.readOnly("SmazanyDilecMN", &TOddeleni::SmazanyDilecMN).never();
    b.readOnly("Dilec", &TOddeleni::Dilec).never();
    b.readOnly("OwnerLHC_KOD", &TOddeleni::OwnerLHC_KOD).never();
    b.readOnly("OwnerLHC_NAZ", &TOddeleni::OwnerLHC_NAZ).never();
}

TDilecMN* TOddeleni::DilecMN() { return ChildSet<TDilecMN>(m_hDilec); }
TDilecMN* TOddeleni::SmazanyDilecMN() { return ChildSet<TDilecMN>(m_hSmazDilec); }
TDilec* TOddeleni::Dilec() { return DilecMN()->Current(); }
TDilec* TOddeleni::GetIDilec(int i) { return DilecMN()->At(i); }
// The result of the move is not reported, so a part that does not belong to this department is
// silently left where it is.
void TOddeleni::PresunDoSmazDilec(TDilec* d) { MoveToDeleted(DilecMN(), m_hSmazDilec, d); }
bool TOddeleni::MaSmazany()
{
    // Passing false keeps the question from creating an empty deleted set. The same form is used
    // in the MaSmazany methods of the classes below.
    return TLesniPrvek::MaSmazany() || HasElements(ChildSet<TDilecMN>(m_hSmazDilec, false));
}
TLHC* TOddeleni::OwnerLHC() { return dynamic_cast<TLHC*>(OwnerTypu(&TLHC::StaticClass())); }
qint32 TOddeleni::OwnerLHC_KOD()
{
    TLHC* l = OwnerLHC();
    // A department outside a unit answers 0, which cannot be told from a unit whose code is 0.
    return l ? l->m_c.FLHC_KOD : 0;
}
QString TOddeleni::OwnerLHC_NAZ()
{
    TLHC* l = OwnerLHC();
    return l ? l->Texts().Get(TLHC_FLHC_NAZ) : QString();
}

void TOddeleni::NastavBylEditovan()
{
    // Marks this record and then passes the call down; parts, stands and groups do the same, so
    // the whole live subtree is marked. Records in the deleted sets are not visited.
    SetBylEditovan(true);
    EachRecord(DilecMN(), [&](TDilec* d) { d->NastavBylEditovan(); });
}

TOddeleni* TOddeleni::KopieOddeleni()
{
    auto* copy = dynamic_cast<TOddeleni*>(KopieElementu());
    if (!copy) return nullptr;
    // Each level copies itself and adds copies made by the level below, so the result shares no
    // child with the original. Only the live set is walked here.
    EachRecord(DilecMN(), [&](TDilec* d) { copy->DilecMN()->AddElement(d->KopieDilce()); });
    return copy;
}

TDilec* TOddeleni::DilecJmenem(const QString& a) { return RecordByKey(DilecMN(), a); }

TPorost* TOddeleni::PosledniPorostVOddeleni()
{
    TDilecMN* dils = DilecMN();
    // Searches from the last part backwards and skips parts without stands, so the result may come
    // from an earlier part.
    for (int i = dils->Count() - 1; i >= 0; --i) {
        TDilec* d = dils->At(i);
        if (!d) continue;
        TPorostMN* pors = d->PorostMN();
        if (pors->Count() > 0) return pors->At(pors->Count() - 1);
    }
    return nullptr;
}

namespace {
void NewDashStand(TDilec* d)
{
    TPorostMN* pors = d->PorostMN();
    // The key "-" names the record, and the column is then written separately. "-" is also the
    // mark VsunPorMinusZaPorostPosunOznaceni looks for.
    pors->SetNovyPrvek(QStringLiteral("-"));
    if (TPorost* p = pors->Current()) p->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("-"));
}
TDilec* NewDashDilec(TOddeleni* o)
{
    TDilecMN* dils = o->DilecMN();
    dils->SetNovyPrvek(QStringLiteral("-"));
    TDilec* d = dils->Current();
    // Writing the column goes through WriteDIL, which stores the mark; the name already agrees
    // with it.
    if (d) d->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("-"));
    return d;
}
}  // namespace

void TOddeleni::NastavNeboVytvorPrvniPorost()
{
    // Afterwards the first part is current and every part has at least one stand, with its first
    // stand current. Groups are only selected, not created.
    TDilecMN* dils = DilecMN();
    if (dils->Count() == 0) {
        if (TDilec* d = NewDashDilec(this)) NewDashStand(d);
        return;
    }
    // The selection is made before the loop; the loop sets the current stand inside each part and
    // does not move the current part.
    dils->SetAktualniPrvek(dils->Get(0));
    for (int i = 0; i < dils->Count(); ++i) {
        TDilec* d = dils->At(i);
        if (!d) continue;
        TPorostMN* pors = d->PorostMN();
        if (pors->Count() == 0) {
            NewDashStand(d);
            continue;
        }
        pors->SetAktualniPrvek(pors->Get(0));
        for (int k = 0; k < pors->Count(); ++k) {
            TPorost* p = pors->At(k);
            if (!p) continue;
            TPorostniSkupinaMN* g = p->PorostniSkupinaMN();
            // The first group is selected in every stand, not just in the current one.
            if (g->Count() > 0) g->SetAktualniPrvek(g->Get(0));
        }
    }
}

void TOddeleni::NastavNeboVytvorPrvniPorost1()
{
    // Narrower than NastavNeboVytvorPrvniPorost: only the first part is looked at and no groups
    // are selected, so other parts may stay without a stand.
    TDilecMN* dils = DilecMN();
    TDilec* d = dils->Count() == 0 ? NewDashDilec(this) : dils->At(0);
    if (!d) return;
    dils->SetAktualniPrvek(d);
    TPorostMN* pors = d->PorostMN();
    if (pors->Count() == 0)
        NewDashStand(d);
    else
        pors->SetAktualniPrvek(pors->Get(0));
}

// ---------------------------------------------------------------- TDilec

KAVRA_IMPLEMENT(TDilec, kUnit)

void TDilec::DescribeClass(TClassBuilder<TDilec>& b)
{
    PublishColumns(b, "TDilec", Table_TDilec());
    b.readOnly("PorostMN", &TDilec::PorostMN).never();
    b.readOnly("SmazanyPorostMN", &TDilec::SmazanyPorostMN).never();
    b.readOnly("Porost", &TDilec::Porost).never();
    b.readOnly("CeleOznaceniKratce", &TDilec::CeleOznaceniKratce).never();
}

TPorostMN* TDilec::PorostMN() { return ChildSet<TPorostMN>(m_hPorost); }
TPorostMN* TDilec::SmazanyPorostMN() { return ChildSet<TPorostMN>(m_hSmazPorost); }
TPorost* TDilec::Porost() { return PorostMN()->Current(); }
TPorost* TDilec::GetIPorost(int i) { return PorostMN()->At(i); }
// A stand with its whole content moves as one element; its own groups stay inside it.
void TDilec::PresunDoSmazPorost(TPorost* p) { MoveToDeleted(PorostMN(), m_hSmazPorost, p); }
bool TDilec::MaSmazany()
{
    return TLesniPrvek::MaSmazany() || HasElements(ChildSet<TPorostMN>(m_hSmazPorost, false));
}
TOddeleni* TDilec::OwnerOddeleni() { return dynamic_cast<TOddeleni*>(OwnerTypu(&TOddeleni::StaticClass())); }
void TDilec::NastavBylEditovan()
{
    SetBylEditovan(true);
    EachRecord(PorostMN(), [&](TPorost* p) { p->NastavBylEditovan(); });
}
TDilec* TDilec::KopieDilce()
{
    auto* copy = dynamic_cast<TDilec*>(KopieElementu());
    if (!copy) return nullptr;
    // The copied stands are built complete before they are added to the copy's set.
    EachRecord(PorostMN(), [&](TPorost* p) { copy->PorostMN()->AddElement(p->KopiePorostu()); });
    return copy;
}
TPorost* TDilec::PorostJmenem(const QString& a) { return RecordByKey(PorostMN(), a); }
QString TDilec::CeleOznaceni()
{
    TOddeleni* o = OwnerOddeleni();
    // Uses the department's record name, so department 12 and part A give "ODD 12A"; without a
    // department only the part's mark is left.
    return o ? o->GetName() + DIL() : DIL();
}
QString TDilec::CeleOznaceniKratce()
{
    TOddeleni* o = OwnerOddeleni();
    // The short form uses the bare number instead of the name: "12A".
    return o ? QString::number(o->ODD()) + DIL() : DIL();
}
QStringList TDilec::MarkedProperties() const { return {QStringLiteral("DIL")}; }

// ---------------------------------------------------------------- TPorost

KAVRA_IMPLEMENT(TPorost, kUnit)

void TPorost::DescribeClass(TClassBuilder<TPorost>& b)
{
    PublishColumns(b, "TPorost", Table_TPorost());
    dx::categ::DescribeStandCategories(b);
    dx::multi::DescribeStandMultiValues(b);
    b.readOnly("PorostniSkupinaMN", &TPorost::PorostniSkupinaMN).never();
    b.readOnly("BezlesiMN", &TPorost::BezlesiMN).never();
    b.readOnly("JinyPozemekMN", &TPorost::JinyPozemekMN).never();
    b.readOnly("OstatniMN", &TPorost::OstatniMN).never();
    b.readOnly("SmazanyPorostniSkupinaMN", &TPorost::SmazanyPorostniSkupinaMN).never();
    b.readOnly("SmazanyKategorie1Mn", &TPorost::SmazanyKategorie1Mn).never();
    b.readOnly("SmazanyZvlStMn", &TPorost::SmazanyZvlStMn).never();
    b.readOnly("SmazanyOrg_UrovenMn", &TPorost::SmazanyOrg_UrovenMn).never();
    b.readOnly("SmazanyBezlesiMN", &TPorost::SmazanyBezlesiMN).never();
    b.readOnly("SmazanyJinyPozemekMN", &TPorost::SmazanyJinyPozemekMN).never();
    b.readOnly("SmazanyOstatniMN", &TPorost::SmazanyOstatniMN).never();
    // Adds a text to the stand's note unless the note holds it already.
    b.writeOnly("PRIDPOZN", [](TPorost* p, QString text) {
         // The test looks for the text anywhere in the note, so one that is part of a longer word
         // there counts as present. Added texts are separated by a blank, which also comes first
         // when the note was empty.
         const QString note = p->GetPropertyStringByName(QStringLiteral("POR_TEXT"));
         if (!note.contains(text))
             p->SetPropertyStringByName(QStringLiteral("POR_TEXT"), note + QLatin1Char(' ') + text);
     }).never();
    b.readOnly("PorostniSkupina", &TPorost::PorostniSkupina).never();
    b.readOnly("Bezlesi", &TPorost::Bezlesi).never();
    b.readOnly("JinyPozemek", &TPorost::JinyPozemek).never();
    b.readOnly("Ostatni", &TPorost::Ostatni).never();
    b.readOnly("CeleOznaceniKratce", &TPorost::CeleOznaceniKratce).never();
    b.prop(
         "PoradiAktualnihoKatastruZeSkupin", [](TPorost* p) { return p->FAktualniVPoli; },
         [](TPorost* p, qint32 v) { p->FAktualniVPoli = v; })
        .never();
}

// The accessors create their set on the first request and are used without a null test throughout.
// The slot names pair up: m_hPsk holds the live groups and m_hSmazPsk the deleted ones.
TPorostniSkupinaMN* TPorost::PorostniSkupinaMN() { return ChildSet<TPorostniSkupinaMN>(m_hPsk); }
TBezlesiMN* TPorost::BezlesiMN() { return ChildSet<TBezlesiMN>(m_hBzl); }
TJinyPozemekMN* TPorost::JinyPozemekMN() { return ChildSet<TJinyPozemekMN>(m_hJp); }
TOstatniMN* TPorost::OstatniMN() { return ChildSet<TOstatniMN>(m_hOst); }
TPorostniSkupinaMN* TPorost::SmazanyPorostniSkupinaMN() { return ChildSet<TPorostniSkupinaMN>(m_hSmazPsk); }
TBezlesiMN* TPorost::SmazanyBezlesiMN() { return ChildSet<TBezlesiMN>(m_hSmazBzl); }
TJinyPozemekMN* TPorost::SmazanyJinyPozemekMN() { return ChildSet<TJinyPozemekMN>(m_hSmazJp); }
TOstatniMN* TPorost::SmazanyOstatniMN() { return ChildSet<TOstatniMN>(m_hSmazOst); }
TPorostniSkupina* TPorost::PorostniSkupina() { return PorostniSkupinaMN()->Current(); }
TBezlesi* TPorost::Bezlesi() { return BezlesiMN()->Current(); }
TJinyPozemek* TPorost::JinyPozemek() { return JinyPozemekMN()->Current(); }
TOstatni* TPorost::Ostatni() { return OstatniMN()->Current(); }
TPorostniSkupina* TPorost::GetIPorostniSkupina(int i) { return PorostniSkupinaMN()->At(i); }
TBezlesi* TPorost::GetIBezlesi(int i) { return BezlesiMN()->At(i); }
TJinyPozemek* TPorost::GetIJinyPozemek(int i) { return JinyPozemekMN()->At(i); }
TOstatni* TPorost::GetIOstatni(int i) { return OstatniMN()->At(i); }
TKategorie1* TPorost::GetIKategorie1(int i) { return Kategorie1Mn()->At(i); }
TZvlSt* TPorost::GetIZvlSt(int i) { return ZvlStMn()->At(i); }
void TPorost::PresunDoSmazPorostniSkupinu(TPorostniSkupina* e)
{
    MoveToDeleted(PorostniSkupinaMN(), m_hSmazPsk, e);
}
void TPorost::PresunDoSmazBezlesi(TBezlesi* e) { MoveToDeleted(BezlesiMN(), m_hSmazBzl, e); }
void TPorost::PresunDoSmazJinyPozemek(TJinyPozemek* e) { MoveToDeleted(JinyPozemekMN(), m_hSmazJp, e); }
void TPorost::PresunDoSmazOstatni(TOstatni* e) { MoveToDeleted(OstatniMN(), m_hSmazOst, e); }
void TPorost::PresunDoSmazKategorie1(TKategorie1* e)
{
    // The rare deleted sets are passed by their slot reference, so MoveToDeleted can fill the slot
    // when it has to make the set.
    MoveToDeleted(Kategorie1Mn(), RareSlot(kSmazKategorie1), e);
}
void TPorost::PresunDoSmazZvlSt(TZvlSt* e) { MoveToDeleted(ZvlStMn(), RareSlot(kSmazZvlSt), e); }
void TPorost::PresunDoSmazOrg_Uroven(TOrg_Uroven* e)
{
    MoveToDeleted(Org_UrovenMn(), RareSlot(kSmazOrgUroven), e);
}
bool TPorost::MaSmazany()
{
    // Adds the stand's four deleted sets to the three the base looks at; one removed record in one
    // of the seven is enough.
    return TLesniPrvek::MaSmazany() || HasElements(ChildSet<TPorostniSkupinaMN>(m_hSmazPsk, false))
        || HasElements(ChildSet<TBezlesiMN>(m_hSmazBzl, false))
        || HasElements(ChildSet<TOstatniMN>(m_hSmazOst, false))
        || HasElements(ChildSet<TJinyPozemekMN>(m_hSmazJp, false));
}
TDilec* TPorost::OwnerDilec() { return dynamic_cast<TDilec*>(OwnerTypu(&TDilec::StaticClass())); }

void TPorost::NastavBylEditovan()
{
    SetBylEditovan(true);
    // Groups pass the mark on to their storeys, while the three kinds of land below are marked
    // themselves and not walked further.
    EachRecord(PorostniSkupinaMN(), [&](TPorostniSkupina* p) { p->NastavBylEditovan(); });
    for (TLesniMnozina* s : std::initializer_list<TLesniMnozina*> {BezlesiMN(), JinyPozemekMN(), OstatniMN()})
        for (int i = 0; i < s->Count(); ++i)
            if (auto* r = dynamic_cast<TObecnyLesniPrvek*>(s->Get(i))) r->SetBylEditovan(true);
}

namespace {
// Element copies of every record of one set into the copy's set.
void CopyElements(TLesniMnozina* from, TLesniMnozina* to)
{
    for (int i = 0; i < from->Count(); ++i)
        if (auto* r = dynamic_cast<TObecnyLesniPrvek*>(from->Get(i)))
            if (TObecnyLesniPrvek* c = r->KopieElementu()) to->AddElement(c);
}
}  // namespace

TPorost* TPorost::KopiePorostuBezPskJpBzl()
{
    auto* copy = dynamic_cast<TPorost*>(KopieElementu());
    if (!copy) return nullptr;
    // Statuses and categories belong to the stand itself, so they go with the copy even when
    // groups and land do not.
    CopyElements(ZvlStMn(), copy->ZvlStMn());
    CopyElements(Kategorie1Mn(), copy->Kategorie1Mn());
    return copy;
}

TPorost* TPorost::KopiePorostu()
{
    // Starts from the copy without land and adds the four areal sets. Groups need their own method
    // because they carry storeys; for land the plain element copy is taken.
    TPorost* copy = KopiePorostuBezPskJpBzl();
    if (!copy) return nullptr;
    EachRecord(PorostniSkupinaMN(),
        [&](TPorostniSkupina* p) { copy->PorostniSkupinaMN()->AddElement(p->KopiePorostniSkupiny()); });
    CopyElements(BezlesiMN(), copy->BezlesiMN());
    CopyElements(JinyPozemekMN(), copy->JinyPozemekMN());
    CopyElements(OstatniMN(), copy->OstatniMN());
    return copy;
}

TLesniPlosnyPrvek* TPorost::PrvniLesniPrvek()
{
    // The order of the list is the priority: groups, then Bezlesi, JinyPozemek and Ostatni. The
    // first set that has elements decides.
    for (TLesniMnozina* s : std::initializer_list<TLesniMnozina*> {
             PorostniSkupinaMN(), BezlesiMN(), JinyPozemekMN(), OstatniMN()})
        if (s->Count() > 0) return dynamic_cast<TLesniPlosnyPrvek*>(s->Get(0));
    return nullptr;
}

TPorostniSkupina* TPorost::PorostniSkupinaJmenem(const QString& VPsk)
{
    TPorostniSkupina* found = nullptr;
    // Blanks are ignored and letter case is not; with several matches the last one is returned.
    const QString key = NoBlanks(VPsk);
    TPorostniSkupinaMN* g = PorostniSkupinaMN();
    for (int i = 0; i < g->Count(); ++i)
        if (TPorostniSkupina* p = g->At(i); p && NoBlanks(p->PSK()) == key) found = p;
    return found;
}

TEtaz* TPorost::HledanaEtazvPorostu(const QString& vEtaz, bool& existujeJenJednaEtaz)
{
    existujeJenJednaEtaz = true;
    TEtaz* found = nullptr;
    const QString key = NoBlanks(vEtaz);
    TPorostniSkupinaMN* g = PorostniSkupinaMN();
    for (int i = 0; i < g->Count(); ++i) {
        TPorostniSkupina* p = g->At(i);
        if (!p) continue;
        TEtazMN* es = p->EtazMN();
        for (int k = 0; k < es->Count(); ++k) {
            TEtaz* e = es->At(k);
            if (!e || NoBlanks(e->ETAZ()) != key) continue;
            // Same rules as in TPorostMN::HledanaPSK: the flag stays true for no match, and among
            // several the last is returned.
            if (found) existujeJenJednaEtaz = false;
            found = e;
        }
    }
    return found;
}

namespace {
// The storey number of a mark: its first two characters without blanks as
// an integer ("0" when nothing is left); -2 when they are no number.
int StoreyNumber(const QString& mark)
{
    // Only the first two characters count: "12a" gives 12, " 1b" gives 1, a blank mark gives 0 and
    // "x1" gives -2. Marks that are no numbers therefore all compare as equal to each other.
    const QString s = NoBlanks(mark.left(2));
    if (s.isEmpty()) return 0;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n : -2;
}
// The index sits at the third position: "12a" has one, while "12 " and "12" have none.
bool HasIndexLetter(const QString& mark) { return mark.size() > 2 && mark.at(2) != QLatin1Char(' '); }
}  // namespace

template <class F> void TPorost::ForEachStorey(F&& f)
{
    // A stand that has no group set yet is left without one. The walk visits all storeys of all
    // groups, since these questions are about the stand and not about one group.
    TPorostniSkupinaMN* groups = ChildSet<TPorostniSkupinaMN>(m_hPsk, false);
    if (!groups) return;
    for (int i = 0; i < groups->Count(); ++i) {
        TPorostniSkupina* g = groups->At(i);
        TEtazMN* storeys = g ? g->EtazMN() : nullptr;
        if (!storeys) continue;
        for (int k = 0; k < storeys->Count(); ++k)
            if (TEtaz* e = storeys->At(k)) f(e);
    }
}

int TPorost::PocetEtaziBezIndexu(const QString& oznEtaz)
{
    const int n = StoreyNumber(oznEtaz);
    int count = 0;
    ForEachStorey([&](TEtaz* e) {
        const QString m = e->ETAZ();
        if (StoreyNumber(m) != n) return;
        // A mark of fewer than three characters has no index position to judge. It is reported and
        // not counted, even though its number matches.
        if (m.size() < 3) {
            ShowInfo(QStringLiteral("V etáži ") + e->CeleOznaceni()
                + QStringLiteral(" krátké označení etáže.*") + m + QStringLiteral("*"));
            return;
        }
        if (m.at(2) == QLatin1Char(' ')) ++count;
    });
    return count;
}

int TPorost::PocetEtaziSIndexem(const QString& oznEtaz)
{
    const int n = StoreyNumber(oznEtaz);
    int count = 0;
    ForEachStorey([&](TEtaz* e) {
        // Counts marks such as "12a" and "12b" for number 12 but not "12 ", so it complements
        // PocetEtaziBezIndexu.
        if (StoreyNumber(e->ETAZ()) == n && HasIndexLetter(e->ETAZ())) ++count;
    });
    return count;
}

int TPorost::PocetEtaziStejnehoOzn(const QString& oznEtaz)
{
    // Compares the whole mark including the index and ignores blanks; the two counts above compare
    // the number alone.
    const QString key = NoBlanks(oznEtaz);
    int count = 0;
    ForEachStorey([&](TEtaz* e) {
        if (NoBlanks(e->ETAZ()) == key) ++count;
    });
    return count;
}

bool TPorost::ObsahujeShodnouEtaz(const QString& oznEtaz)
{
    // Meant for a storey that already stands in this stand: it finds itself, so a count of 1 means
    // unique and 2 or more a duplicate. Marks must match exactly, blanks included, and have at
    // least three characters.
    const int n = StoreyNumber(oznEtaz);
    int count = 0;
    ForEachStorey([&](TEtaz* e) {
        const QString m = e->ETAZ();
        if (StoreyNumber(m) == n && m.size() > 2 && m == oznEtaz) ++count;
    });
    if (count == 0) {
        // The storey asked about should have been found at least.
        ShowInfo(QStringLiteral("V ") + CeleOznaceni()
            + QStringLiteral(" podivná chyba při kontrole jedinečnosti etáže."));
        // Answers as if there were a duplicate, so the caller does not take the designation for
        // unique after the failed check.
        return true;
    }
    return count > 1;
}

bool TPorost::ObsahujeOJednoMensiEtaz(const QString& oznEtaz)
{
    const int n = DigitsAsNumber(oznEtaz);
    // Numbers 0, 1 and those above 10 need no predecessor and answer true at once. For 5 the stand
    // must contain a storey with number 4, in whichever group.
    if (n > 10 || n == 0 || n == 1) return true;
    bool found = false;
    ForEachStorey([&](TEtaz* e) {
        if (DigitsAsNumber(e->ETAZ()) == n - 1) found = true;
    });
    return found;
}

bool TPorost::ObsahujeMladsiEtazSVyssimIndexem(
    const QString& oznEtaz, qint32 vVek, QString& CeleOznSporneEtaze)
{
    // Without an index letter there is nothing to compare and the out parameter keeps its value.
    if (!HasIndexLetter(oznEtaz)) return false;
    const int n = StoreyNumber(oznEtaz);
    const QChar index = oznEtaz.at(2);
    TEtaz* found = nullptr;
    ForEachStorey([&](TEtaz* e) {
        const QString m = e->ETAZ();
        // Looks for the same number, a later letter and a lower age. For "12a" with age 80, a
        // storey "12b" with age 60 is a hit, while one with age 80 or more is not. The first hit
        // is kept.
        if (!found && StoreyNumber(m) == n && HasIndexLetter(m) && m.at(2) > index && e->m_c.FVEK < vVek)
            found = e;
    });
    if (!found) return false;
    CeleOznSporneEtaze = found->CeleOznaceni();
    return true;
}

QString TPorost::CeleOznaceni()
{
    TDilec* d = OwnerDilec();
    // Builds on the longer form of the part: "Porost: ODD 12Aa" for department 12, part A, stand
    // a. Designations of groups, storeys and species extend this text.
    return QStringLiteral("Porost: ") + (d ? d->CeleOznaceni() : QString()) + POR();
}
QString TPorost::CeleOznaceniKratce()
{
    TDilec* d = OwnerDilec();
    // The bare form "12Aa", which land records, categories and statuses use as their beginning.
    return d ? d->CeleOznaceniKratce() + POR() : POR();
}
QStringList TPorost::MarkedProperties() const
{
    // One list for all calls: the marks of a class are made from it for every record.
    static const QStringList l = QStringLiteral(
        "POR POR_P ORG_UROVEN2 ORG_UROVEN1 PAS_OHR ZVL_STATUT KAT_SPEC MAJ_DRUH MAJ_KOD POR_V "
        "ORG_UROVEN3 DRUH_POZ SDR_POR OLH_98 LES_OBL LES_PODOBL CisHlKATEG POR_TEXT HOS")
                                     .split(QLatin1Char(' '));
    return l;
}

// ---------------------------------------------------------------- TMajitel

KAVRA_IMPLEMENT(TMajitel, kUnit)
void TMajitel::DescribeClass(TClassBuilder<TMajitel>& b)
{
    PublishColumns(b, "TMajitel", Table_TMajitel());
    b.readOnly("OddeleniMN", &TMajitel::OddeleniMN).never();
    b.readOnly("Oddeleni", &TMajitel::Oddeleni).never();
}
// An owner has a department set of its own, separate from the one of the unit.
TOddeleniMN* TMajitel::OddeleniMN() { return ChildSet<TOddeleniMN>(m_hOddeleni); }
TOddeleni* TMajitel::Oddeleni() { return OddeleniMN()->Current(); }
TLHC* TMajitel::OwnerLHC() { return dynamic_cast<TLHC*>(OwnerTypu(&TLHC::StaticClass())); }

// ---------------------------------------------------------------- areal records

KAVRA_IMPLEMENT(TLesniPlosnyPrvek, kUnit)
void TLesniPlosnyPrvek::DescribeClass(TClassBuilder<TLesniPlosnyPrvek>& b)
{
    PublishColumns(b, "TLesniPlosnyPrvek", Table_TLesniPlosnyPrvek());
    // The code sets are published as elements here; the text and single-value views of them are
    // added by DescribeArealMultiValues.
    b.readOnly("EVL_KODmn", &TLesniPlosnyPrvek::EVL_KODmn).never();
    b.readOnly("NPP_KODmn", &TLesniPlosnyPrvek::NPP_KODmn).never();
    b.readOnly("NPR_KODmn", &TLesniPlosnyPrvek::NPR_KODmn).never();
    b.readOnly("Nasobny_VlastnikMN", &TLesniPlosnyPrvek::Nasobny_VlastnikMN).never();
    dx::multi::DescribeArealMultiValues(b);
}
TPorost* TLesniPlosnyPrvek::OwnerPorost()
{
    // Searches up the owners, so it works although a set stands between the record and its stand.
    // Null when there is no stand above.
    return dynamic_cast<TPorost*>(OwnerTypu(&TPorost::StaticClass()));
}
const QStringList& TLesniPlosnyPrvek::ProtectionMarks()
{
    // Kept in one static list and returned by reference, since it is needed for each areal record
    // that gets marks.
    static const QStringList l
        = QStringLiteral("EVL_KOD PO_KOD CHKO_KOD CHKO_Z_KOD NP_KOD NP_Z_KOD_2020 NPP_KOD "
                         "NPR_KOD PP_KOD PR_KOD SCHU_KOD MNG_REZIM")
              .split(QLatin1Char(' '));
    return l;
}
void TLesniPlosnyPrvek::DoplnVlastnostiMN()
{
    // Adds to marks that already exist. Without them a message is shown and nothing is done, so
    // VlastnostiMNCreate has to come first.
    auto* marks = dynamic_cast<TVlastnostiMN*>(VlastnostiMN());
    if (!marks) {
        ShowInfo(QStringLiteral("Pozor, vlastnosti nejdou doplnit, protože jsou nil"));
        return;
    }
    marks->SetNovePrvky(TLesniMnozina::PripravJmena(marks->PredponaName(), ProtectionMarks()));
}
void TLesniPlosnyPrvek::VlastnostiMNCreate()
{
    // A class without marked properties of its own takes the base path and gets no protection
    // marks here.
    const QStringList names = MarkedProperties();
    if (names.isEmpty()) {
        TLesniPrvek::VlastnostiMNCreate();
        return;
    }
    // The class's marks and then the protection marks (DoplnVlastnostiMN),
    // made in one go: the new set is found by name from then on.
    VlastnostiMNCreateZ(names + ProtectionMarks());
}
// The three code sets are of one class and told apart only by their slot, so a wrong slot here
// would mix up kinds of protection without an error.
TNasobny_LongIntMN* TLesniPlosnyPrvek::EVL_KODmn() { return ChildSet<TNasobny_LongIntMN>(m_hEvl); }
TNasobny_LongIntMN* TLesniPlosnyPrvek::NPP_KODmn() { return ChildSet<TNasobny_LongIntMN>(m_hNpp); }
TNasobny_LongIntMN* TLesniPlosnyPrvek::NPR_KODmn() { return ChildSet<TNasobny_LongIntMN>(m_hNpr); }
TNasobny_VlastnikMN* TLesniPlosnyPrvek::Nasobny_VlastnikMN()
{
    return ChildSet<TNasobny_VlastnikMN>(m_hVlastnik);
}

namespace {
// The code-list text of the index-th code of a set (the Kod/POPIS table of
// the record's code lists); the code-list lookup marks a missing table or row.
QString IndexedCodeName(
    TLesniPlosnyPrvek* r, TNasobny_LongIntMN* set, int index, TCodeList list, const QString& listName)
{
    TNasobny_LongInt* row = set->At(index);
    // An index without a row is looked up as code 0.
    const QString code = QString::number(row ? row->CISLO_LongInt() : 0);
    return dx::categ::CodeListText(r, list, listName, code);
}
}  // namespace

QString TLesniPlosnyPrvek::GetIEVL_Nazev(int index)
{
    return IndexedCodeName(this, EVL_KODmn(), index, TCodeList::TB_EVL, QStringLiteral("TB_EVL"));
}
QString TLesniPlosnyPrvek::GetINPP_Nazev(int index)
{
    return IndexedCodeName(this, NPP_KODmn(), index, TCodeList::TB_NPP, QStringLiteral("TB_NPP"));
}
QString TLesniPlosnyPrvek::GetINPR_Nazev(int index)
{
    return IndexedCodeName(this, NPR_KODmn(), index, TCodeList::TB_NPR, QStringLiteral("TB_NPR"));
}
void TLesniPlosnyPrvek::SmazNulyVNasOchrPrirVPrvku()
{
    // Visits the sets that exist and creates none, so tidying a record without protection codes
    // leaves it unchanged.
    for (TElement** h : {&m_hEvl, &m_hNpp, &m_hNpr})
        if (TNasobny_LongIntMN* s = ChildSet<TNasobny_LongIntMN>(*h, false)) s->SmazNuly();
}

KAVRA_IMPLEMENT(TLesniPlosnyNeporostniPrvek, kUnit)
void TLesniPlosnyNeporostniPrvek::DescribeClass(TClassBuilder<TLesniPlosnyNeporostniPrvek>& b)
{
    PublishColumns(b, "TLesniPlosnyNeporostniPrvek", Table_TLesniPlosnyNeporostniPrvek());
    b.readOnly("CastParcelyMN", &TLesniPlosnyNeporostniPrvek::CastParcelyMN).never();
    b.readOnly("CastParcely", &TLesniPlosnyNeporostniPrvek::CastParcely).never();
    b.readOnly("CeleOznaceniKratce", &TLesniPlosnyNeporostniPrvek::CeleOznaceniKratce).never();
    b.readOnly("Ozn", &TLesniPlosnyNeporostniPrvek::Ozn).never();
}
TCastParcelyMN* TLesniPlosnyNeporostniPrvek::CastParcelyMN()
{
    return ChildSet<TCastParcelyMN>(m_hCastParcely);
}
TCastParcely* TLesniPlosnyNeporostniPrvek::CastParcely() { return CastParcelyMN()->Current(); }
// The base answers an empty text through Ozn; the land classes below override this with the
// stand's short form and their number.
QString TLesniPlosnyNeporostniPrvek::CeleOznaceniKratce() { return Ozn(); }
QString TLesniPlosnyNeporostniPrvek::Ozn() { return QString(); }

KAVRA_IMPLEMENT(TPorostniSkupina, kUnit)
TPorostniSkupina::TPorostniSkupina() { m_cPlosny.FPlocha = 1.0; }
void TPorostniSkupina::DescribeClass(TClassBuilder<TPorostniSkupina>& b)
{
    PublishColumns(b, "TPorostniSkupina", Table_TPorostniSkupina());
    b.readOnly("EtazMN", &TPorostniSkupina::EtazMN).never();
    b.readOnly("SmazanyEtazMN", &TPorostniSkupina::SmazanyEtazMN).never();
    b.readOnly("CastParcelyMN", &TPorostniSkupina::CastParcelyMN).never();
    b.readOnly("Etaz", &TPorostniSkupina::Etaz).never();
    b.readOnly("CastParcely", &TPorostniSkupina::CastParcely).never();
    b.readOnly("CeleOznaceniKratce", &TPorostniSkupina::CeleOznaceniKratce).never();
    b.readOnly("Ozn", &TPorostniSkupina::Ozn).never();
}
// The storey set, the deleted storeys and the parcel parts are separate children, each made when
// first asked for.
TEtazMN* TPorostniSkupina::EtazMN() { return ChildSet<TEtazMN>(m_hEtaz); }
TEtazMN* TPorostniSkupina::SmazanyEtazMN() { return ChildSet<TEtazMN>(m_hSmazEtaz); }
TCastParcelyMN* TPorostniSkupina::CastParcelyMN() { return ChildSet<TCastParcelyMN>(m_hCastParcely); }
TEtaz* TPorostniSkupina::Etaz() { return EtazMN()->Current(); }
TCastParcely* TPorostniSkupina::CastParcely() { return CastParcelyMN()->Current(); }
TEtaz* TPorostniSkupina::GetIEtaz(int i) { return EtazMN()->At(i); }
void TPorostniSkupina::PresunDoSmazEtaz(TEtaz* e) { MoveToDeleted(EtazMN(), m_hSmazEtaz, e); }
bool TPorostniSkupina::MaSmazany()
{
    return TLesniPrvek::MaSmazany() || HasElements(ChildSet<TEtazMN>(m_hSmazEtaz, false));
}
void TPorostniSkupina::NastavBylEditovan()
{
    // Marks the whole content of the group in one nested walk: storeys, their species with
    // damages, and the afforestation rows. Missing child sets are created on the way.
    SetBylEditovan(true);
    TEtazMN* es = EtazMN();
    for (int i = 0; i < es->Count(); ++i) {
        TEtaz* e = es->At(i);
        if (!e) continue;
        e->SetBylEditovan(true);
        TDrevinaMN* ds = e->DrevinaMN();
        for (int k = 0; k < ds->Count(); ++k) {
            TDrevina* d = ds->At(k);
            if (!d) continue;
            d->SetBylEditovan(true);
            TPoskozeniMN* ps = d->PoskozeniMN();
            for (int j = 0; j < ps->Count(); ++j)
                if (TPoskozeni* p = ps->At(j)) p->SetBylEditovan(true);
        }
        TZalesneniMN* zs = e->ZalesneniMN();
        for (int k = 0; k < zs->Count(); ++k)
            if (TZalesneni* z = zs->At(k)) z->SetBylEditovan(true);
    }
}
TPorostniSkupina* TPorostniSkupina::KopiePorostniSkupiny()
{
    auto* copy = dynamic_cast<TPorostniSkupina*>(KopieElementu());
    if (!copy) return nullptr;
    // A storey brings copies of its species and afforestation rows with it through KopieEtaze.
    EachRecord(EtazMN(), [&](TEtaz* e) { copy->EtazMN()->AddElement(e->KopieEtaze()); });
    return copy;
}
TEtaz* TPorostniSkupina::EtazJmenem(const QString& VEtaz)
{
    TEtaz* found = nullptr;
    const QString key = NoBlanks(VEtaz);
    TEtazMN* es = EtazMN();
    for (int i = 0; i < es->Count(); ++i)
        if (TEtaz* e = es->At(i); e && NoBlanks(e->ETAZ()) == key) found = e;
    return found;
}
QString TPorostniSkupina::CeleOznaceni()
{
    TPorost* p = OwnerPorost();
    // Added to the long form of the stand: "Porost: ODD 12Aa Skup: 8".
    return (p ? p->CeleOznaceni() : QString()) + QStringLiteral(" Skup: ") + PSK();
}
QString TPorostniSkupina::CeleOznaceniKratce()
{
    TPorost* p = OwnerPorost();
    // Blanks are dropped from the designation, so the group "8 b" in the stand "12Aa" reads
    // "12Aa8b".
    return (p ? p->CeleOznaceniKratce() : QString()) + NoBlanks(PSK());
}
QStringList TPorostniSkupina::MarkedProperties() const
{
    // One list for all calls: the marks of a class are made from it for every record.
    static const QStringList l = QStringLiteral(
        "PSK PSK_P PSK_P_TAX KU_KOD KVAL_P SKUPPARC LES_URAD HOSP_ZP TER_TYP LT PSK_V PRIB_VZD "
        "CIL_HS StareOzn DAN POT_VLAST Uzivatel Terenni_skupina SLT PSK_TEXT Face BotanLok "
        "ZoolLok StupPrir TypManag PLT TxtNepis LVS")
                                     .split(QLatin1Char(' '));
    return l;
}

namespace {
// What a land record publishes beyond its column table.
template <class L> void DescribeLandExtras(TClassBuilder<L>&) { }
// Other land names its category set as the exchange of other land does;
// its status and organisational-level sets are read by their inherited
// names (ZvlStMN, Org_UrovenMN: names are compared ignoring letter case).
void DescribeLandExtras(TClassBuilder<TJinyPozemek>& b)
{
    // An additional name for the inherited category set; both names reach the same object.
    b.readOnly("KategorieMN", [](TJinyPozemek* e) { return e->Kategorie1Mn(); }).never();
}
}  // namespace

// Generates the common part of the three kinds of land. KeyField is the number column of the
// class: 101 in the stand "12Aa" gives "12Aa Bezlesí: 101" in the long form and "12Aa101" in the
// short one. DescribeLandExtras is chosen by overload, so the overload must stand above this use.
#define DX_LAND(Cls, Label, KeyField, Marks)                                                                 \
    KAVRA_IMPLEMENT(Cls, kUnit)                                                                              \
    void Cls::DescribeClass(TClassBuilder<Cls>& b)                                                           \
    {                                                                                                        \
        PublishColumns(b, #Cls, Table_##Cls());                                                              \
        DescribeLandExtras(b);                                                                               \
    }                                                                                                        \
    QString Cls::CeleOznaceni()                                                                              \
    {                                                                                                        \
        TPorost* p = OwnerPorost();                                                                          \
        return (p ? p->CeleOznaceniKratce() : QString()) + QStringLiteral(Label)                             \
            + QString::number(m_c.KeyField);                                                                 \
    }                                                                                                        \
    QString Cls::CeleOznaceniKratce()                                                                        \
    {                                                                                                        \
        TPorost* p = OwnerPorost();                                                                          \
        return (p ? p->CeleOznaceniKratce() : QString()) + QString::number(m_c.KeyField);                    \
    }                                                                                                        \
    QStringList Cls::MarkedProperties() const                                                                \
    {                                                                                                        \
        static const QStringList l = QStringLiteral(Marks).split(QLatin1Char(' '));                          \
        return l;                                                                                            \
    }

// The last argument is split at single blanks. Where a literal goes on in the next line the piece
// has to end with a blank, otherwise two names run together; a double blank would make an empty
// name.
DX_LAND(TBezlesi, " Bezlesí: ", FBZL,
    "BZL MAJ_KOD_BZL MAJ_DRUH_BZL KU_KOD_BZL LES_URAD_BZL BZL_P_st BZL_V_st KVAL_P_BZL BZL_VYUZ BZL_DRUH "
    "POT_VLAST_BZL SKUPPARC_BZL INV_CIS_BZL LT_BZL SLT_BZL PLT_BZL CIL_HS_BZL LVS_BZL")
DX_LAND(TJinyPozemek, " JinPoz: ", FJP,
    "JP MAJ_KOD_JP MAJ_DRUH_JP KU_KOD_JP LES_URAD_JP JP_P_st JP_V_st KVAL_P_JP JP_VYUZ JP_DRUH POT_VLAST_JP "
    "SKUPPARC_JP DRUH_POZ_JP INV_CIS_JP LVS_JP LT_JP SLT_JP PLT_JP CIL_HS_JP")
DX_LAND(TOstatni, " Ostatni: ", FOST,
    "OST MAJ_KOD_OST MAJ_DRUH_OST KU_KOD_OST LES_URAD_OST OST_P_st OST_V_st KVAL_P_OST OST_VYUZ "
    "POT_VLAST_OST "
    "SKUPPARC_OST DRUH_POZ_OST OP_DRUH INV_CIS_OST")
TOstatni::TOstatni() { m_cPlosny.FPlocha = 1.0; }

KAVRA_IMPLEMENT(TCastParcely, kUnit)
void TCastParcely::DescribeClass(TClassBuilder<TCastParcely>& b)
{
    PublishColumns(b, "TCastParcely", Table_TCastParcely());
}

// ---------------------------------------------------------------- TEtaz

KAVRA_IMPLEMENT(TEtaz, kUnit)
TEtaz::TEtaz()
{
    // These starting values differ from the zeros of the column block. A new storey takes a share
    // of 100 and "-" as its kind of afforestation until something else is written.
    m_c.FM_TEZ_PROC = -1;
    m_texts.Set(TEtaz_FZAL_DRUH, QStringLiteral("-"));
    m_c.FPODIL_ET = 100;
    m_c.FOMEZ_TEZ = 0;
}
void TEtaz::DescribeClass(TClassBuilder<TEtaz>& b)
{
    PublishColumns(b, "TEtaz", Table_TEtaz());
    b.readOnly("DrevinaMN", &TEtaz::DrevinaMN).never();
    b.readOnly("ZalesneniMN", &TEtaz::ZalesneniMN).never();
    b.readOnly("SmazanyDrevinaMN", &TEtaz::SmazanyDrevinaMN).never();
    b.readOnly("SmazanyZalesneniMN", &TEtaz::SmazanyZalesneniMN).never();
    b.readOnly("Drevina", &TEtaz::Drevina).never();
    b.readOnly("Zalesneni", &TEtaz::Zalesneni).never();
    b.readOnly("IEtaze", &TEtaz::IEtaze).never();
    b.readOnly("ZpZadZasEt", &TEtaz::ZpZadZasEt).never();
    b.readOnly("RadekLHEvidenceMN", &TEtaz::RadekLHEvidenceMN).never();
}
TDrevinaMN* TEtaz::DrevinaMN()
{
    if (!ChildSet<TDrevinaMN>(m_hDrevina, false)) {
        // A species set read back from a model file is an unnamed child.
        if (auto* s = dynamic_cast<TDrevinaMN*>(FindElementName(QStringLiteral("TDrevinaMN")))) {
            // The set found among the children is taken into the slot. Without this step ChildSet
            // would add a second, empty species set and the species read from the file would no
            // longer be seen.
            m_hDrevina = s;
            return s;
        }
    }
    return ChildSet<TDrevinaMN>(m_hDrevina);
}
TZalesneniMN* TEtaz::ZalesneniMN() { return ChildSet<TZalesneniMN>(m_hZalesneni); }
TDrevinaMN* TEtaz::SmazanyDrevinaMN() { return ChildSet<TDrevinaMN>(m_hSmazDrevina); }
TZalesneniMN* TEtaz::SmazanyZalesneniMN() { return ChildSet<TZalesneniMN>(m_hSmazZalesneni); }
TDrevina* TEtaz::Drevina() { return DrevinaMN()->Current(); }
TZalesneni* TEtaz::Zalesneni() { return ZalesneniMN()->Current(); }
TDrevina* TEtaz::GetIDrevina(int i) { return DrevinaMN()->At(i); }
TZalesneni* TEtaz::GetIZalesneni(int i) { return ZalesneniMN()->At(i); }
void TEtaz::PresunDoSmazDrevina(TDrevina* d)
{
    TDrevinaMN* live = DrevinaMN();
    // Tested here as well as in MoveToDeleted, because the storey must not be marked edited for a
    // species it does not hold.
    if (!d || live->IndexOf(d) < 0) return;
    // Losing a species changes the storey itself, so an already stored storey is marked edited
    // too. For a new one this is not needed.
    if (!BylNoveVytvoren()) SetBylEditovan(true);
    MoveToDeleted(live, m_hSmazDrevina, d);
}
void TEtaz::PresunDoSmazZalesneni(TZalesneni* z) { MoveToDeleted(ZalesneniMN(), m_hSmazZalesneni, z); }
bool TEtaz::MaSmazany()
{
    return TLesniPrvek::MaSmazany() || HasElements(ChildSet<TZalesneniMN>(m_hSmazZalesneni, false))
        || HasElements(ChildSet<TDrevinaMN>(m_hSmazDrevina, false));
}
TEtaz::~TEtaz()
{
    // The storey's book set is no child: freed here. Its rows stay with the
    // unit's book, which lists them too.
    if (TElement* book = ElementFromHandle(m_hRadekLHEvidence)) TSuperList::FreeItem(book);
}
QString TEtaz::KlicLHEvidence()
{
    // Each owner is looked up from the one before, so a gap in the chain leaves the upper parts at
    // 0 or empty instead of failing. The key is put together by FormRecordBookKey with "-" as the
    // last argument.
    TPorostniSkupina* g = OwnerPorostniSkupina();
    TPorost* p = g ? g->OwnerPorost() : nullptr;
    TDilec* d = p ? p->OwnerDilec() : nullptr;
    TOddeleni* o = d ? d->OwnerOddeleni() : nullptr;
    return FormRecordBookKey(o ? o->ODD() : 0, d ? d->DIL() : QString(), p ? p->POR() : QString(),
        g ? g->PSK() : QString(), ETAZ(), QLatin1Char('-'));
}
TRadekLHEvidenceMN* TEtaz::RadekLHEvidenceMN()
{
    // The rows are collected once; later calls return the same set without filling it again.
    if (auto* own = dynamic_cast<TRadekLHEvidenceMN*>(ElementFromHandle(m_hRadekLHEvidence))) return own;
    auto* own = new TRadekLHEvidenceMN();
    m_hRadekLHEvidence = ElementHandle(own);
    auto* lhc = dynamic_cast<TLHC*>(OwnerTypu(&TLHC::StaticClass()));
    TRadekLHEvidenceMN* unitBook = lhc ? lhc->FRadekLHEvidenceMN() : nullptr;
    if (!unitBook) return own;
    const QString key = KlicLHEvidence();
    // Collects into own the rows of the unit's book whose key equals that of this storey. The rows
    // are shared with the book, as the destructor notes.
    unitBook->VsechnyPrvkyPodleSetridenePropertyString(QStringLiteral("OddDilPorPskEtMinus"), key, own);
    // The selection is cleared after filling, so that a row is current here only when the test
    // below finds it.
    own->SetAktualniPrvek(nullptr);
    own->ciselVykonPodVykon = unitBook->ciselVykonPodVykon;
    auto* current = dynamic_cast<TRadekLHEvidence*>(unitBook->AktualniPrvek());
    // The book's current row is taken over only when the book still lists it and it belongs to
    // this storey; otherwise the storey's set stays without a current row.
    if (unitBook->Count() > 0 && current && unitBook->ListsElement(current)
        && current->OddDilPorPskEtMinus() == key)
        own->SetAktualniPrvek(current);
    return own;
}
TPorostniSkupina* TEtaz::OwnerPorostniSkupina()
{
    return dynamic_cast<TPorostniSkupina*>(OwnerTypu(&TPorostniSkupina::StaticClass()));
}
int TEtaz::IEtaze()
{
    TPorostniSkupina* g = OwnerPorostniSkupina();
    // The position within the group counted from 0, or -1 for a storey outside a group.
    return g ? g->EtazMN()->IndexOf(this) : -1;
}
TEtaz* TEtaz::KopieEtaze()
{
    auto* copy = dynamic_cast<TEtaz*>(KopieElementu());
    if (!copy) return nullptr;
    // Both kinds of children are copied through their own methods, so damages come along with the
    // species.
    EachRecord(DrevinaMN(), [&](TDrevina* d) { copy->DrevinaMN()->AddElement(d->KopieDreviny()); });
    EachRecord(ZalesneniMN(), [&](TZalesneni* z) { copy->ZalesneniMN()->AddElement(z->KopieZalesneni()); });
    return copy;
}
void TEtaz::upravProcentoZalesneni()
{
    TZalesneniMN* zs = ZalesneniMN();
    if (zs->Count() == 0) return;
    double areas = 0;
    int shares = 0;
    TZalesneni* biggest = nullptr;
    for (int i = 0; i < zs->Count(); ++i) {
        TZalesneni* z = zs->At(i);
        if (!z) continue;
        areas += z->m_c.FZAL_P;
        shares += z->m_c.FZAL_DR_P;
        // The strict comparison keeps the first of several equal shares, so the correction falls
        // on the row that comes first.
        if (!biggest || z->m_c.FZAL_DR_P > biggest->m_c.FZAL_DR_P) biggest = z;
    }
    // The shares are completed only when the rows cover the whole area. Both sums are compared in
    // thousandths because sums of doubles seldom match exactly; 0.1 + 0.2 and 0.3 both give 300.
    if (biggest && std::llround(areas * 1000) == std::llround(m_c.FZAL_P_TAX * 1000)) {
        // The rounding difference goes to the largest share: 33, 33 and 33 become 34, 33 and 33.
        // Shares adding up to more than 100 are lowered in the same way.
        biggest->m_c.FZAL_DR_P += 100 - shares;
        // The field is written directly, past the column routines, so the change has to be
        // announced and the row marked here.
        NoteForestChange();
        biggest->SetBylEditovan(true);
    }
}
TZpZadZasEt TEtaz::ZpZadZasEt()
{
    bool direct = false;
    bool byShare = false;
    TDrevinaMN* ds = DrevinaMN();
    for (int i = 0; i < ds->Count(); ++i) {
        TDrevina* d = ds->At(i);
        if (!d) continue;
        const TZpZadZas m = d->ZpZadZasT();
        // These two methods derive the volume from the share; every other answer, dleNevim
        // included, counts as entered directly.
        if (m == dleZast || m == dleZastVolne)
            byShare = true;
        else
            direct = true;
    }
    // A storey without species also ends here and answers jenZast.
    if (!direct) return jenZast;
    return byShare ? ZastIPrimo : JenPrimo;
}
QString TEtaz::CeleOznaceni()
{
    TPorostniSkupina* g = OwnerPorostniSkupina();
    return (g ? g->CeleOznaceni() : QString()) + QStringLiteral(" Etáž: ") + ETAZ();
}
QStringList TEtaz::MarkedProperties() const
{
    // One list for all calls: the marks of a class are made from it for every record.
    static const QStringList l = QStringLiteral(
        "ETAZ ETAZ_PS MZDi ZAL_DRUH TO_DUVOD TO_ZPUSOB OMEZ_TEZ TO_NAL TV_NAL TV_POC PRO_NAL "
        "PRO_POC Rok_zjisteni_zasoby M_Z_ZASOBY KVAL_HS ZAKM VEK HS ETAZ_PP PODIL_ET OBMYTI "
        "OBN_DOBA Etaz_ZAS_HA Etaz_ZAS_CELK PRO_P TV_P_TAX TO_P_TAX TBH_P_TAX ProcentoTBH "
        "EtazN_ObjemHaTV Etaz_TV Etaz_TO ZAL_P HOSP_TV EtVedle ZAL_P_TAX MZDs")
                                     .split(QLatin1Char(' '));
    return l;
}

// ---------------------------------------------------------------- TDrevina

KAVRA_IMPLEMENT(TDrevina, kUnit)
TDrevina::TDrevina() = default;

void TDrevina::DescribeClass(TClassBuilder<TDrevina>& b)
{
    PublishColumns(b, "TDrevina", Table_TDrevina());
    using D = TDrevina;
    // Edited values: stored only on a change, which marks the record edited;
    // read and written in the unit the under-bark switch presents.
    auto edited = [&b](const char* name, qint32 TDrevinaCols::*f) {
        // The getters and setters outlive this function, so the member pointer is captured by
        // value.
        b.prop(
             QString::fromLatin1(name), [f](D* e) { return StockVolumeOut(e, e->m_c.*f); },
             [f](D* e, qint32 v) {
                 // Compared in the presented unit, so writing back the number just shown leaves
                 // the raw value untouched. Comparing raw values could turn the rounding of the
                 // conversion into an edit.
                 if (StockVolumeOut(e, e->m_c.*f) == v) return;
                 e->m_c.*f = StockVolumeIn(e, v);
                 e->SetBylEditovan(true);
             })
            .never();
    };
    edited("DR_ZAS_TABed", &TDrevinaCols::FZAS_TAB_HA2);
    edited("DR_ZAS_HAed", &TDrevinaCols::FDR_ZAS_HA2);
    edited("DR_ZAS_CELed", &TDrevinaCols::FDR_ZAS_CEL2);
    // Taxation values: stored as by the plain property, not marked edited.
    auto tax = [&b](const char* name, const char* plain) {
        const QString p = QString::fromLatin1(plain);
        b.prop(
             QString::fromLatin1(name), [p](D* e) { return e->GetPropertyLongIntByName(p); },
             [p](D* e, qint32 v) { e->SetPropertyLongIntByName(p, v); })
            .never();
    };
    // Second names for the plain properties, going through them in both directions, so their
    // conversions and rules apply unchanged.
    tax("DR_ZAS_HA_TAX", "DR_ZAS_HA");
    tax("DR_ZAS_CEL_TAX", "DR_ZAS_CEL");
    b.readOnly("PoskozeniMN", &TDrevina::PoskozeniMN).never();
    b.readOnly("SmazanyPoskozeniMN", &TDrevina::SmazanyPoskozeniMN).never();
    b.readOnly("Poskozeni", &TDrevina::Poskozeni).never();
    b.readOnly("MamodrouBarvuVZasobach", &TDrevina::MamodrouBarvuVZasobach).never();
    b.readOnly("MamodrouBarvuVProbirkach", &TDrevina::MamodrouBarvuVProbirkach).never();
    b.readOnly("DR_TObarva", &TDrevina::DR_TObarva).never();
    b.prop("ZpZadZasT", &TDrevina::ZpZadZasT, &TDrevina::SetZpZadZasT).never();
    b.prop("ZpZadTVT", &TDrevina::ZpZadTVT, &TDrevina::SetZpZadTVT).never();
}
TPoskozeniMN* TDrevina::PoskozeniMN() { return ChildSet<TPoskozeniMN>(m_hPoskozeni); }
TPoskozeniMN* TDrevina::SmazanyPoskozeniMN() { return ChildSet<TPoskozeniMN>(m_hSmazPoskozeni); }
TPoskozeni* TDrevina::Poskozeni() { return PoskozeniMN()->Current(); }
TPoskozeni* TDrevina::GetIPoskozeni(int i) { return PoskozeniMN()->At(i); }
void TDrevina::PresunDoSmazPoskozeni(TPoskozeni* p) { MoveToDeleted(PoskozeniMN(), m_hSmazPoskozeni, p); }
bool TDrevina::MaSmazany()
{
    return TLesniPrvek::MaSmazany() || HasElements(ChildSet<TPoskozeniMN>(m_hSmazPoskozeni, false));
}
TEtaz* TDrevina::OwnerEtaz() { return dynamic_cast<TEtaz*>(OwnerTypu(&TEtaz::StaticClass())); }
TDrevina* TDrevina::KopieDreviny()
{
    auto* copy = dynamic_cast<TDrevina*>(KopieElementu());
    if (!copy) return nullptr;
    EachRecord(PoskozeniMN(), [&](TPoskozeni* p) { copy->PoskozeniMN()->AddElement(p->KopiePoskozeni()); });
    return copy;
}
QString TDrevina::IMISE()
{
    // Reading also cleans: the stored text is replaced by the one without blanks. The translated
    // codes below are only returned and not stored.
    QString v = NoBlanks(m_texts.Get(TDrevina_FIMISE));
    m_texts.Set(TDrevina_FIMISE, v);
    // With regionCodes99 the finer codes are merged, "4a" and "4b" to "4" and "hol" to "0".
    // Otherwise they pass through as stored.
    if (SourceAbilities().regionCodes99) {
        if (v == QLatin1String("4a") || v == QLatin1String("4b")) return QStringLiteral("4");
        if (v == QLatin1String("hol")) return QStringLiteral("0");
    }
    // Applies with and without regionCodes99: "01" is shown as "0/1" and an empty text as "0".
    if (v == QLatin1String("01")) return QStringLiteral("0/1");
    if (v.isEmpty()) return QStringLiteral("0");
    return v;
}
bool TDrevina::MamodrouBarvuVZasobach()
{
    // Colours exist only on records with marks; without them the answer is false.
    if (!MarksOf(this)) return false;
    for (const char* n : {"ZAST", "DR_ZAS_CEL", "DR_ZAS_HA", "POCET_KMENU", "VYCETNI_ZAKLADNA"}) {
        const TColor c = GetBarva(this, QString::fromLatin1(n));
        // cl3DLight is ruled out before the test for blue, as in ZpZadZasT, so a value in that
        // colour does not count as marked.
        if (c != cl3DLight && IsBlueMarkColor(c)) return true;
    }
    return false;
}
qint32 TDrevina::DR_TObarva() { return ColorToBarvaCode(GetBarva(this, QStringLiteral("DR_TO"))); }
TZpZadZas TDrevina::ZpZadZasT()
{
    // The stand's text "A" comes first and overrides both colours and stored digits. A species
    // outside a storey, group or stand skips this step.
    if (TEtaz* e = OwnerEtaz())
        if (TPorostniSkupina* g = e->OwnerPorostniSkupina())
            if (TPorost* p = g->OwnerPorost(); p && p->Texts().Get(TPorost_FVyb_Les) == QLatin1String("A"))
                return dleVyb_LesDolvin;
    if (MarksOf(this)) {
        // The order is the priority when several values are blue: with both VYCETNI_ZAKLADNA and
        // ZAST marked the answer is DleKrZak. ZAST is taken only when none of the others is blue.
        const std::pair<const char*, TZpZadZas> order[] = {{"VYCETNI_ZAKLADNA", DleKrZak},
            {"POCET_KMENU", DleKmenu}, {"DR_ZAS_CEL", dleVsCel}, {"DR_ZAS_HA", dleVsHA}, {"ZAST", dleZast}};
        for (const auto& [n, m] : order) {
            const TColor c = GetBarva(this, QString::fromLatin1(n));
            if (c != cl3DLight && IsBlueMarkColor(c)) return m;
        }
        // A record with marks but no blue value answers dleNevim here; the stored digits are not
        // used as a fallback.
        return dleNevim;
    }
    // Reached only by records without marks. The number is cast to the enumeration, so the range
    // test must stay in front of the cast.
    const int n = DigitsToIntSafe(m_texts.Get(TDrevina_FZPZADZAS));
    return n >= 0 && n <= 5 ? TZpZadZas(n) : dleNevim;
}
// Writes the text only. As long as the record has marks, or its stand has the text "A", ZpZadZasT
// goes on answering from those.
void TDrevina::SetZpZadZasT(TZpZadZas v) { m_texts.Set(TDrevina_FZPZADZAS, QString::number(int(v))); }
TZpZadTV TDrevina::ZpZadTVT()
{
    const QString t = m_texts.Get(TDrevina_FZpZadTV);
    // Blank text means the default, by percentage.
    if (t.trimmed().isEmpty()) return TVDleProc;
    // Converted untrimmed: "2 " is no number.
    bool ok = t == t.trimmed();
    const int n = ok ? t.toInt(&ok) : 0;
    if (ok && n == 2) return TVDleHA;
    if (ok && n == 3) return TVDleCEL;
    return TVDleProc;
}
// Writes the number plus one, matching the getter, which reads "2" as TVDleHA and "3" as TVDleCEL.
void TDrevina::SetZpZadTVT(TZpZadTV v) { m_texts.Set(TDrevina_FZpZadTV, QString::number(int(v) + 1)); }
QString TDrevina::CeleOznaceni()
{
    TEtaz* e = OwnerEtaz();
    // Extends the designation of the storey, so messages show the whole path from the stand down
    // to the species code.
    return (e ? e->CeleOznaceni() : QString()) + QStringLiteral(" Drev: ") + DR_ZKR();
}
QStringList TDrevina::MarkedProperties() const
{
    // One list for all calls: the marks of a class are made from it for every record.
    static const QStringList l = QStringLiteral(
        "DR_ZKR ZAST TLOUSTKA VYSKA BON_A ZAS_TAB_HA DR_ZAS_HA DR_ZAS_CEL POCET_KMENU "
        "VYCETNI_ZAKLADNA GEN_KLAS DR_PUVOD IMISE PROC_SOUS DR_KVAL VYB_STR N_ProcentoTV "
        "N_ObjemHaTV DR_TV DR_TO Poskozeni_Ciselne_Prelamane GEN_PUVOD GEN_PUVOD_OBLAST RS_KLON")
                                     .split(QLatin1Char(' '));
    return l;
}

// ---------------------------------------------------------------- detail records

KAVRA_IMPLEMENT(TPoskozeni, kUnit)
void TPoskozeni::DescribeClass(TClassBuilder<TPoskozeni>& b)
{
    PublishColumns(b, "TPoskozeni", Table_TPoskozeni());
}
TDrevina* TPoskozeni::OwnerDrevina() { return dynamic_cast<TDrevina*>(OwnerTypu(&TDrevina::StaticClass())); }
TPoskozeni* TPoskozeni::KopiePoskozeni() { return dynamic_cast<TPoskozeni*>(KopieElementu()); }
QString TPoskozeni::CeleOznaceni()
{
    TDrevina* d = OwnerDrevina();
    // Damage kinds are numbers, so the label ends in the digits of FPOSKOZ_D after the designation
    // of the species.
    return (d ? d->CeleOznaceni() : QString()) + QStringLiteral(" Posk: ") + QString::number(m_c.FPOSKOZ_D);
}
QStringList TPoskozeni::MarkedProperties() const
{
    return {QStringLiteral("POSKOZ_D"), QStringLiteral("POSKOZ_R")};
}

KAVRA_IMPLEMENT(TZalesneni, kUnit)
void TZalesneni::DescribeClass(TClassBuilder<TZalesneni>& b)
{
    PublishColumns(b, "TZalesneni", Table_TZalesneni());
}
TEtaz* TZalesneni::OwnerEtaz() { return dynamic_cast<TEtaz*>(OwnerTypu(&TEtaz::StaticClass())); }
TZalesneni* TZalesneni::KopieZalesneni() { return dynamic_cast<TZalesneni*>(KopieElementu()); }
QString TZalesneni::CeleOznaceni()
{
    TEtaz* e = OwnerEtaz();
    // Uses the stored species code of the row; without an owning storey only the label and the
    // code remain.
    return (e ? e->CeleOznaceni() : QString()) + QStringLiteral(" Zales: ") + m_texts.Get(TZalesneni_FZAL_DR);
}
QStringList TZalesneni::MarkedProperties() const
{
    // The names are those of the properties, so the area is marked under "ZAL_P_st" and not under
    // "ZAL_P".
    return {QStringLiteral("ZAL_DR"), QStringLiteral("ZAL_DR_P"), QStringLiteral("ZAL_P_st")};
}

// Shared by the small records that hang directly on a stand. Text is an expression evaluated
// inside the method, so it may use the members of the class it is expanded for.
#define DX_STAND_DETAIL(Cls, Label, Text)                                                                    \
    KAVRA_IMPLEMENT(Cls, kUnit)                                                                              \
    void Cls::DescribeClass(TClassBuilder<Cls>& b) { PublishColumns(b, #Cls, Table_##Cls()); }               \
    TPorost* Cls::OwnerPorost() { return dynamic_cast<TPorost*>(OwnerTypu(&TPorost::StaticClass())); }       \
    QString Cls::CeleOznaceni()                                                                              \
    {                                                                                                        \
        TPorost* p = OwnerPorost();                                                                          \
        return (p ? p->CeleOznaceniKratce() : QString()) + QStringLiteral(Label) + (Text);                   \
    }

// The designation starts from the stand's short form, for example "12Aa Ktg: " followed by the
// category.
DX_STAND_DETAIL(TKategorie1, " Ktg: ", m_texts.Get(TKategorie1_FKATEGORIE))
DX_STAND_DETAIL(TZvlSt, " zvl.st.: ", m_texts.Get(TZvlSt_FZVL_STATUT))
DX_STAND_DETAIL(TOrg_Uroven, " Org_U: ", QString::number(m_c.FORG_UROVEN))
QStringList TKategorie1::MarkedProperties() const { return {QStringLiteral("KATEGORIE")}; }
QStringList TZvlSt::MarkedProperties() const { return {QStringLiteral("ZVL_STATUT")}; }

KAVRA_IMPLEMENT(TLHCMoje, kUnit)
KAVRA_IMPLEMENT(TOddeleniMoje, kUnit)
KAVRA_IMPLEMENT(TDilecMoje, kUnit)
KAVRA_IMPLEMENT(TPorostMoje, kUnit)
KAVRA_IMPLEMENT(TPorostniSkupinaMoje, kUnit)

// ---------------------------------------------------------------- registration

void RegisterForestRecordClasses()
{
    // A second call returns at once, and the flag is set before the work starts, so a call made
    // during registration does not start it again.
    static bool done = false;
    if (done) return;
    done = true;
    // The element and multi-value classes come first and the base record classes before those
    // derived from them; keep this order when adding a class. Once registered, a class's key
    // column can be found by WriteKey, which until then goes through the property.
    RegisterForestElementClasses();
    RegisterMultiValueClasses();
    RegisterKavraClass<TVlastnosti>();
    RegisterKavraClass<TVlastnostiMN>();
    RegisterKavraClass<TVlastnostiSloupcu>();
    RegisterKavraClass<TVlastnostiSloupcuMN>();
    RegisterKavraClass<TLesniPrvek>();
    RegisterKavraClass<TLesniSlozenyPrvek>();
    RegisterKavraClass<TLesniPlosnyPrvek>();
    RegisterKavraClass<TLesniPlosnyNeporostniPrvek>();
    RegisterKavraClass<TLHC>();
    RegisterKavraClass<TOddeleni>();
    RegisterKavraClass<TDilec>();
    RegisterKavraClass<TPorost>();
    RegisterKavraClass<TMajitel>();
    RegisterKavraClass<TPorostniSkupina>();
    RegisterKavraClass<TCastParcely>();
    RegisterKavraClass<TBezlesi>();
    RegisterKavraClass<TJinyPozemek>();
    RegisterKavraClass<TOstatni>();
    RegisterKavraClass<TEtaz>();
    RegisterKavraClass<TDrevina>();
    RegisterKavraClass<TPoskozeni>();
    RegisterKavraClass<TZalesneni>();
    RegisterKavraClass<TKategorie1>();
    RegisterKavraClass<TZvlSt>();
    RegisterKavraClass<TOrg_Uroven>();
    RegisterKavraClass<TLHCMoje>();
    RegisterKavraClass<TOddeleniMoje>();
    RegisterKavraClass<TDilecMoje>();
    RegisterKavraClass<TPorostMoje>();
    RegisterKavraClass<TPorostniSkupinaMoje>();
    // A set class needs its own line besides that of its record class.
    RegisterKavraClass<TOddeleniMN>();
    RegisterKavraClass<TDilecMN>();
    RegisterKavraClass<TPorostMN>();
    RegisterKavraClass<TPorostniSkupinaMN>();
    RegisterKavraClass<TEtazMN>();
    RegisterKavraClass<TDrevinaMN>();
    RegisterKavraClass<TPoskozeniMN>();
    RegisterKavraClass<TZalesneniMN>();
    RegisterKavraClass<TBezlesiMN>();
    RegisterKavraClass<TJinyPozemekMN>();
    RegisterKavraClass<TOstatniMN>();
    RegisterKavraClass<TKategorie1MN>();
    RegisterKavraClass<TZvlStMN>();
    RegisterKavraClass<TOrg_UrovenMN>();
    RegisterKavraClass<TCastParcelyMN>();
    RegisterKavraClass<TMajitelMN>();
    RegisterInventoryClasses();
    RegisterDecisionClasses();
}
