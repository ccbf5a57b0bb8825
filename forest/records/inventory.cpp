/*
 * Publishes the inventory records as tables of named columns, loads them from attribute lists and
 * sums stocks and areas over them. Records nest through child sets that are created when first
 * asked for: strata hold plots and plots hold stems, while groups hold thickness classes and
 * species. The Add functions put a new record into a set, and a nested one goes under whichever
 * parent is current at that moment, so the right parent must be current before its children are
 * read. Their failures are shown to the user as messages. The class registration stands at the end
 * and can be called repeatedly.
 */
#include "forest/records/inventory.h"

#include "core/model/registry.h"
#include "core/values/values.h"
#include "forest/records/computedcolumn.h"
#include "forest/records/multivalue.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>

namespace {

constexpr const char* kUnit = "Inventura";

void ShowInfo(const QString& text) { dx::ui::ui().message(text); }

// Totals are summed in 64 bits and pinned to the 32-bit range here, so one that is too large gives
// 2147483647 instead of wrapping to a negative stock.
qint32 Clamped(qint64 v)
{
    return qint32(
        std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Rows of a column table; each table sits in a namespace that names its
// class Cls and its number block Cols.
#define INV_INT(n) {#n, "F" #n, TColTyp::Int, quint16(offsetof(Cols, F##n)), 0, nullptr, nullptr},
// The row stores the byte offset of the field in the number block, which MakeColumnTable receives
// as &Cls::m_c. The offset is kept in 16 bits, so a block must stay below 64 KiB.
#define INV_DBL(n) {#n, "F" #n, TColTyp::Dbl, quint16(offsetof(Cols, F##n)), 0, nullptr, nullptr},
// For a text column the same member holds the index that Text() takes, not a byte offset, because
// the texts are kept outside the number block.
#define INV_TXT(n) {#n, "F" #n, TColTyp::Text, quint16(Cls::kF##n), 0, nullptr, nullptr},

// Wraps the member function as a plain function, which ReadComputed takes as its template
// argument.
QString KategorieOf(THospodarskaSkupina* g) { return g->KategorieNaVRMDolvin(); }

namespace stratum {
using Cls = TStratum;
using Cols = TStratumCols;
// The row macros find Cls and Cols in the enclosing namespace when they expand, so both aliases
// must stand before the table.
const TColumnDef kColumns[] = {DX_INV_STRATUM(INV_INT, INV_DBL, INV_TXT)};
}  // namespace stratum
namespace plocha {
using Cls = TInvPlochaPil;
using Cols = TInvPlochaPilCols;
const TColumnDef kColumns[] = {DX_INV_PLOCHA(INV_INT, INV_DBL, INV_TXT)};
}  // namespace plocha
namespace kmen {
using Cls = TKmenPil;
using Cols = TKmenPilCols;
const TColumnDef kColumns[] = {DX_INV_KMEN(INV_INT, INV_DBL, INV_TXT)};
}  // namespace kmen
namespace hos {
using Cls = THospodarskaSkupina;
using Cols = THospodarskaSkupinaCols;
// The last row has no field behind it: its value is computed at each read, its offset of 0 means
// nothing, and it has neither a field name nor a writer.
const TColumnDef kColumns[] = {DX_INV_HOS(INV_INT, INV_DBL, INV_TXT)  //
    {"KategorieNaVRMDolvin", nullptr, TColTyp::Text, 0, kColReadOnly, ReadComputed<&KategorieOf>, nullptr}};
}  // namespace hos
namespace tlt {
using Cls = TtloustkovaTridaPil;
using Cols = TtloustkovaTridaPilCols;
const TColumnDef kColumns[] = {DX_INV_TLT(INV_INT, INV_DBL, INV_TXT)};
}  // namespace tlt
namespace drh {
using Cls = TDrevinaPil;
using Cols = TDrevinaPilCols;
const TColumnDef kColumns[] = {DX_INV_DRH(INV_INT, INV_DBL, INV_TXT)};
}  // namespace drh
namespace norvak {
using Cls = TRecordNorvak;
using Cols = TRecordNorvakCols;
// The type is published twice: the exchange attribute TYPE goes to TYPE_XML.
const TColumnDef kColumns[] = {DX_INV_NORVAK(INV_INT, INV_DBL, INV_TXT)  //
    {"TYPE_XML", "FTYPEnorvak", TColTyp::Text, quint16(Cls::kFTYPEnorvak), kColAlias, nullptr, nullptr}};
}  // namespace norvak

#undef INV_INT
#undef INV_DBL
#undef INV_TXT

// Defines the function that builds the table of a class on its first call and returns the same one
// from then on. The pointer stays valid for the rest of the run, and nothing depends on the order
// in which static objects are initialised.
#define INV_TABLE(Cls, ns)                                                                                   \
    const TColumnTable* Table_##Cls()                                                                        \
    {                                                                                                        \
        static const TColumnTable t                                                                          \
            = MakeColumnTable<Cls>(ns::kColumns, int(std::size(ns::kColumns)), &Cls::m_c);                   \
        return &t;                                                                                           \
    }

INV_TABLE(TStratum, stratum)
INV_TABLE(TInvPlochaPil, plocha)
INV_TABLE(TKmenPil, kmen)
INV_TABLE(THospodarskaSkupina, hos)
INV_TABLE(TtloustkovaTridaPil, tlt)
INV_TABLE(TDrevinaPil, drh)
INV_TABLE(TRecordNorvak, norvak)

// The record's child set of class S: the first child of that class, else a
// new one (named when a name is given) added as a child.
template <class S> S* ChildSetOf(TObecnyLesniPrvek* record, const char* name)
{
    // The search goes by class and not by name, so a set that was added or renamed elsewhere is
    // found again and not doubled.
    for (int i = 0; i < record->Count(); ++i)
        if (auto* s = dynamic_cast<S*>(record->Get(i))) return s;
    // Asking for a set can therefore change the record: even a plain read or a sum leaves an empty
    // child set behind where there was none.
    auto* s = new S();
    if (name) s->SetName(QString::fromLatin1(name));
    record->AddElement(s);
    return s;
}

// A group's category class: the number of its category text.
qint32 CategoryClass(THospodarskaSkupina* g) { return DigitsAsNumber(g->KategorieNaVRMDolvin()); }

enum class Forest { Commercial, Protective, Special };
// The ranges meet without gap or overlap, so a group belongs to exactly one class. For example
// "21a" reads as 21 and is Protective, "32d" reads as 32 and is Special.
bool InClass(THospodarskaSkupina* g, Forest f)
{
    const qint32 c = CategoryClass(g);
    switch (f) {
    case Forest::Commercial:
        return c < 20;
    case Forest::Protective:
        return c >= 20 && c < 30;
    case Forest::Special:
        return c >= 30;
    }
    // Reached only by a value outside the enumeration, since the switch returns for all three of
    // its names.
    return false;
}

// Elements that are not groups come back from At as null and are skipped, so an empty set or one
// without a matching group gives 0.
double AreaOf(THospodarskaSkupinaMN* set, Forest f)
{
    double sum = 0;
    for (int i = 0; i < set->Count(); ++i)
        if (THospodarskaSkupina* g = set->At(i); g && InClass(g, f)) sum += g->m_c.FHOS_V;
    return sum;
}

qint32 StockOf(THospodarskaSkupinaMN* set, Forest f, qint32 kind)
{
    // Needed before the choice below, which takes whatever is neither 1 nor 2 for kind 3; without
    // this test a kind of 7 would return the total stock.
    if (kind < 1 || kind > 3) return 0;
    qint64 sum = 0;
    for (int i = 0; i < set->Count(); ++i) {
        THospodarskaSkupina* g = set->At(i);
        if (!g || !InClass(g, f)) continue;
        const THospodarskaSkupinaCols& c = g->m_c;
        sum += kind == 1 ? c.FDRH_zasobaJehlicnata : kind == 2 ? c.FDRH_zasobaListnata : c.FINV_ZAS_SOUC_CEL;
    }
    return Clamped(sum);
}

}  // namespace

// ---------------------------------------------------------------- records

#define INV_IMPLEMENT_RECORD(Cls)                                                                            \
    KAVRA_IMPLEMENT(Cls, kUnit)                                                                              \
    void Cls::DescribeClass(TClassBuilder<Cls>& b) { PublishColumns(b, #Cls, Table_##Cls()); }

// Each line needs the Table_ function made above for the same class. A column added to a field
// list is published through that table without a change here.
INV_IMPLEMENT_RECORD(TStratum)
INV_IMPLEMENT_RECORD(TInvPlochaPil)
INV_IMPLEMENT_RECORD(TKmenPil)
INV_IMPLEMENT_RECORD(THospodarskaSkupina)
INV_IMPLEMENT_RECORD(TtloustkovaTridaPil)
INV_IMPLEMENT_RECORD(TDrevinaPil)
INV_IMPLEMENT_RECORD(TRecordNorvak)

TInvPlochaPilMN* TStratum::InvPlochaPilMN() { return ChildSetOf<TInvPlochaPilMN>(this, "InvPlochaPilMN"); }
TKmenPilMN* TInvPlochaPil::kmenPilMN() { return ChildSetOf<TKmenPilMN>(this, "kmenPilMN"); }
TtloustkovaTridaPilMN* THospodarskaSkupina::tloustkovaTridaPilMN()
{
    return ChildSetOf<TtloustkovaTridaPilMN>(this, "tloustkovaTridaPilMN");
}
// This set gets no name, unlike the other child sets; it is still found on the next call because
// the search goes by class.
TDrevinaPilMN* THospodarskaSkupina::DrevinaPilMN() { return ChildSetOf<TDrevinaPilMN>(this, nullptr); }
TAttribNorvakMN* TRecordNorvak::AttribNorvakMN()
{
    return ChildSetOf<TAttribNorvakMN>(this, "AttribNorvakMN");
}

// The category depends only on the number in the FHOS text: 3 and 5 give "32f", 11 gives "21a" and
// every other number "32d". InClass reads the leading number of this text, so a change here moves
// groups between the sums of area and stock.
QString THospodarskaSkupina::KategorieNaVRMDolvin() const
{
    switch (DigitsAsNumber(Text(kFHOS))) {
    case 3:
    case 5:
        return QStringLiteral("32f");
    case 11:
        return QStringLiteral("21a");
    default:
        return QStringLiteral("32d");
    }
}

qint32 THospodarskaSkupina::ZasobaZTloustkovychtrid()
{
    qint64 sum = 0;
    // For a group without thickness classes this creates the empty set, and the sum is 0.
    TtloustkovaTridaPilMN* set = tloustkovaTridaPilMN();
    for (int i = 0; i < set->Count(); ++i)
        if (TtloustkovaTridaPil* t = set->At(i)) sum += t->m_c.FTLT_ZAS;
    return Clamped(sum);
}

// ---------------------------------------------------------------- sets

#define INV_IMPLEMENT_SET(SetCls, RecCls, Prefix)                                                            \
    KAVRA_IMPLEMENT(SetCls, kUnit)                                                                           \
    SetCls::SetCls()                                                                                         \
    {                                                                                                        \
        FClass = &RecCls::StaticClass();                                                                     \
        FPredponaName = QStringLiteral(Prefix);                                                              \
    }                                                                                                        \
    RecCls* SetCls::Current() const { return dynamic_cast<RecCls*>(AktualniPrvek()); }                       \
    RecCls* SetCls::At(int i) { return i >= 0 && i < Count() ? dynamic_cast<RecCls*>(Get(i)) : nullptr; }

// Current and At cast to the record class, so they give null when there is no current element,
// when the index is out of range or when the element is of another class. Callers have to test the
// result.
INV_IMPLEMENT_SET(TStratumMN, TStratum, "Stratum")
INV_IMPLEMENT_SET(TInvPlochaPilMN, TInvPlochaPil, "InvPlo")
INV_IMPLEMENT_SET(TKmenPilMN, TKmenPil, "Kmen")
INV_IMPLEMENT_SET(THospodarskaSkupinaMN, THospodarskaSkupina, "HOS")
INV_IMPLEMENT_SET(TtloustkovaTridaPilMN, TtloustkovaTridaPil, "TLT")
INV_IMPLEMENT_SET(TDrevinaPilMN, TDrevinaPil, "DRH")
INV_IMPLEMENT_SET(TRecordNorvakMN, TRecordNorvak, "RecordNorvak")

double THospodarskaSkupinaMN::LesyHospodPlocha() { return AreaOf(this, Forest::Commercial); }
double THospodarskaSkupinaMN::LesyOchrannePlocha() { return AreaOf(this, Forest::Protective); }
double THospodarskaSkupinaMN::LesyZvlUrcPlocha() { return AreaOf(this, Forest::Special); }
qint32 THospodarskaSkupinaMN::LesyHospodZasoba(qint32 kind)
{
    return StockOf(this, Forest::Commercial, kind);
}
qint32 THospodarskaSkupinaMN::LesyOchranneZasoba(qint32 kind)
{
    return StockOf(this, Forest::Protective, kind);
}
qint32 THospodarskaSkupinaMN::LesyZvlUrcZasoba(qint32 kind) { return StockOf(this, Forest::Special, kind); }

// Written without the set macro because its elements are of the general record class: it needs no
// typed Current or At and sets no name prefix.
KAVRA_IMPLEMENT(TAttribNorvakMN, kUnit)
TAttribNorvakMN::TAttribNorvakMN() { FClass = &TObecnyLesniPrvek::StaticClass(); }

// ---------------------------------------------------------------- adding from attributes

namespace dx::inventory {

namespace {

const char* const kGroupMessage = "chyba při načítání hospodářské skupiny: ";

// Names a new record by the attribute, adds it to the set and loads it.
// The record stays in the set whatever the loading does.
template <class R>
R* AddNamed(
    TStringListElement* attributes, TLesniMnozina* set, const char* nameAttribute, const char* message)
{
    // Until AddElement the record belongs to this function alone, so a failure to read its name
    // must delete it, and the caller gets null.
    auto* r = new R();
    try {
        r->SetName(attributes->GetStringByName(QString::fromLatin1(nameAttribute)));
    } catch (const std::exception&) {
        delete r;
        ShowInfo(QString::fromUtf8(message));
        return nullptr;
    }
    // From here on the set holds the record. The handler below must not delete it, or the set
    // would keep a pointer to a destroyed element.
    set->AddElement(r);
    try {
        r->NactiProperty(attributes, mojeAnsi);
    } catch (const std::exception&) {
        ShowInfo(QString::fromUtf8(message));
    }
    // Also returned after a failed load, so a non-null result tells that the record was added, not
    // that all its attributes were read.
    return r;
}

// A missing list, set or parent: reported, nothing added.
bool Missing(const void* what, const char* message, const char* reason)
{
    // Returns true when the pointer is null. Callers chain the checks with ||, which stops at the
    // first missing item, so one call shows one reason and not several.
    if (what) return false;
    // The two parts join into one sentence, for example "chyba při načítání KmenPil: není aktuální
    // stratum".
    ShowInfo(QString::fromUtf8(message) + QString::fromUtf8(reason));
    return true;
}

}  // namespace

TStratum* AddStratum(TStringListElement* attributes, TStratumMN* strata)
{
    if (Missing(attributes, kGroupMessage, "chybí atributy")
        || Missing(strata, kGroupMessage, "chybí množina"))
        return nullptr;
    return AddNamed<TStratum>(attributes, strata, "Stratum", kGroupMessage);
}

TInvPlochaPil* AddInvPlochaPil(TStringListElement* attributes, TStratumMN* strata)
{
    const char* message = "chyba při načítání inv.plochy: ";
    if (Missing(attributes, message, "chybí atributy") || Missing(strata, message, "chybí množina"))
        return nullptr;
    // The plot goes under the stratum that is current now; its attributes are not searched for the
    // stratum it belongs to.
    TStratum* s = strata->Current();
    if (Missing(s, message, "není aktuální stratum")) return nullptr;
    return AddNamed<TInvPlochaPil>(attributes, s->InvPlochaPilMN(), "LOKALITA", message);
}

TKmenPil* AddKmenPil(TStringListElement* attributes, TStratumMN* strata)
{
    const char* message = "chyba při načítání KmenPil: ";
    if (Missing(attributes, message, "chybí atributy") || Missing(strata, message, "chybí množina"))
        return nullptr;
    TStratum* s = strata->Current();
    if (Missing(s, message, "není aktuální stratum")) return nullptr;
    // Asking for the set is valid even for a stratum without plots, since it is then created
    // empty. Current gives null in that case and the next line reports it.
    TInvPlochaPil* plot = s->InvPlochaPilMN()->Current();
    if (Missing(plot, message, "není aktuální inv.plocha")) return nullptr;
    return AddNamed<TKmenPil>(attributes, plot->kmenPilMN(), "KMEN", message);
}

THospodarskaSkupina* AddHospodarskaSkupina(TStringListElement* attributes, THospodarskaSkupinaMN* groups)
{
    if (Missing(attributes, kGroupMessage, "chybí atributy")
        || Missing(groups, kGroupMessage, "chybí množina"))
        return nullptr;
    return AddNamed<THospodarskaSkupina>(attributes, groups, "HOS", kGroupMessage);
}

TtloustkovaTridaPil* AddTloustkovaTridaPil(TStringListElement* attributes, THospodarskaSkupinaMN* groups)
{
    const char* message = "chyba při načítání tloustkove tridy: ";
    if (Missing(attributes, message, "chybí atributy") || Missing(groups, message, "chybí množina"))
        return nullptr;
    // Thickness classes and species both hang on the current group, so a group's rows must be read
    // while it is still the current one.
    THospodarskaSkupina* g = groups->Current();
    if (Missing(g, message, "není aktuální hospodářská skupina")) return nullptr;
    return AddNamed<TtloustkovaTridaPil>(attributes, g->tloustkovaTridaPilMN(), "TLT_TEXT", message);
}

TDrevinaPil* AddDrevinaPil(TStringListElement* attributes, THospodarskaSkupinaMN* groups)
{
    const char* message = "chyba při načítání dreviny PIL: ";
    if (Missing(attributes, message, "chybí atributy") || Missing(groups, message, "chybí množina"))
        return nullptr;
    THospodarskaSkupina* g = groups->Current();
    if (Missing(g, message, "není aktuální hospodářská skupina")) return nullptr;
    return AddNamed<TDrevinaPil>(attributes, g->DrevinaPilMN(), "DRH_ZKR", message);
}

TRecordNorvak* AddRecordNorvak(TStringListElement* attributes, TRecordNorvakMN* records)
{
    const char* message = "chyba při načítání RECORDNorva: ";
    if (Missing(attributes, message, "chybí atributy") || Missing(records, message, "chybí množina"))
        return nullptr;
    // AddNamed does not fit here, because the name comes from the type, which is known only after
    // loading. The record is therefore added first, loaded next and named last.
    auto* r = new TRecordNorvak();
    records->AddElement(r);
    // Called for its side effect: the attribute set exists from the start, even when the load
    // below fails.
    r->AttribNorvakMN();
    try {
        r->NactiProperty(attributes, mojeAnsi);
    } catch (const std::exception&) {
        ShowInfo(QString::fromUtf8(message));
    }
    // Runs after a failed load as well. The name is then built from whatever type was read, and
    // with none it is just "REC ".
    r->SetName(QStringLiteral("REC ") + r->Text(TRecordNorvak::kFTYPEnorvak));
    return r;
}

}  // namespace dx::inventory

void RegisterInventoryClasses()
{
    // Lets callers register without knowing whether it was done before; the calls after the first
    // return at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TStratum>();
    RegisterKavraClass<TInvPlochaPil>();
    RegisterKavraClass<TKmenPil>();
    RegisterKavraClass<THospodarskaSkupina>();
    RegisterKavraClass<TtloustkovaTridaPil>();
    RegisterKavraClass<TDrevinaPil>();
    RegisterKavraClass<TRecordNorvak>();
    RegisterKavraClass<TStratumMN>();
    RegisterKavraClass<TInvPlochaPilMN>();
    RegisterKavraClass<TKmenPilMN>();
    RegisterKavraClass<THospodarskaSkupinaMN>();
    RegisterKavraClass<TtloustkovaTridaPilMN>();
    RegisterKavraClass<TDrevinaPilMN>();
    RegisterKavraClass<TRecordNorvakMN>();
    RegisterKavraClass<TAttribNorvakMN>();
}
