/*
 * Publishes the columns of small code-list items, sets up the sets that hold them, and fills or
 * completes those lists from tables. The column arrays feed macros that describe the item classes,
 * while another macro gives a set its item class and name prefix. TCiselKavra and TPoznNmdDto keep
 * their lists as children and remember them by handle, so an accessor first checks that the handle
 * still leads to a child and otherwise binds or makes a list. The table functions open or search a
 * TDataSet, and columns they look up may be missing. Class registration at the end runs once per
 * process.
 */
#include "forest/rules/codeitems.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "forest/codes/itemcolumns.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/records/owners.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/rules/parkrules.h"
#include "platform/tables/tables.h"

using dx::tables::TDataSet;
using dx::tables::TField;

namespace {
constexpr const char* kUnit = "CodeItems";

// In these arrays a column pairs its published name with the place of its value: a text slot, a
// numeric field, or a function that works it out on reading.
const TColumnDef kTKodPopisColumns[] = {
    DX_TXT("Kod", TKodPopis::kKod),
    DX_TXT("Popis", TKodPopis::kPopis),
};
// The item stores no such number; ReadOwnerLhcKod supplies it when the column is read.
const TColumnDef kTOrgUrColumns[] = {
    DX_COMPUTED("LHC_KOD", TColTyp::Int, ReadOwnerLhcKod),
};
const TColumnDef kTKodPlochaColumns[] = {
    DX_TXT("Kod", TKodPlocha::kKod),
    DX_DBL("Plocha", TKodPlocha::Cols, FPlocha),
};
const TColumnDef kTKodPlochaZASTColumns[] = {
    DX_DBL("ZastPl", TKodPlochaZAST::Cols, FZastPl),
};
const TColumnDef kTCisSCHUColumns[] = {
    DX_INT("SCHU_KOD", TCisSCHU::Cols, FSCHU_KOD),
    DX_TXT("SCHU_NAZEV", TCisSCHU::kNazev),
    DX_TXT("SCHU_SML", TCisSCHU::kSml),
    DX_TXT("SCHU_POPIS", TCisSCHU::kPopis),
    DX_COMPUTED("LHC_KOD", TColTyp::Int, ReadOwnerLhcKod),
};

// The cast is unchecked, so this reader may stand only in the column array of TTypRozhodnuti or of
// a class derived from it.
TPropValue ReadJedinecnyTyp(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TTypRozhodnuti*>(e)->JedinecnyTyp());
}

const TColumnDef kTTypRozhodnutiColumns[] = {
    DX_TXT("Typ_Dokum", TTypRozhodnuti::kTyp_Dokum),
    DX_TXT("Kod", TTypRozhodnuti::kKod),
    DX_TXT("Popis", TTypRozhodnuti::kPopis),
    DX_COMPUTED("JedinecnyTyp", TColTyp::Text, ReadJedinecnyTyp),
};
const TColumnDef kTOLHColumns[] = {
    DX_COMPUTED("LHC_KOD", TColTyp::Int, ReadOwnerLhcKod),
    DX_TXT("KOD", TOLH::kKOD),
    DX_TXT("JMENO", TOLH::kJMENO),
    DX_TXT("OKR_URAD", TOLH::kOKR_URAD),
    DX_TXT("CIS_LIC", TOLH::kCIS_LIC),
};
const TColumnDef kTVybTextColumns[] = {
    DX_TXT("VybTxt", TVybText::kVybTxt),
};

// These lines provide the Table_ functions that DX_ITEM_IMPLEMENT calls. A new item class needs a
// column array, a line here and a line in the list below.
DX_ITEM_TABLE(TKodPopis)
DX_ITEM_TABLE(TOrgUr)
DX_ITEM_TABLE(TKodPlocha)
DX_ITEM_TABLE(TKodPlochaZAST)
DX_ITEM_TABLE(TCisSCHU)
DX_ITEM_TABLE(TTypRozhodnuti)
DX_ITEM_TABLE(TOLH)
DX_ITEM_TABLE(TVybText)

}  // namespace

// The macro ends in a complete function body, so its uses take no semicolon. The class name is
// also passed on as text, which makes renaming a class change what is published.
#define DX_ITEM_IMPLEMENT(Cls)                                                                               \
    KAVRA_IMPLEMENT(Cls, kUnit)                                                                              \
    void Cls::DescribeClass(TClassBuilder<Cls>& b) { PublishColumns(b, #Cls, Table_##Cls()); }

DX_ITEM_IMPLEMENT(TKodPopis)
DX_ITEM_IMPLEMENT(TOrgUr)
DX_ITEM_IMPLEMENT(TKodPlocha)
DX_ITEM_IMPLEMENT(TKodPlochaZAST)
DX_ITEM_IMPLEMENT(TCisSCHU)
DX_ITEM_IMPLEMENT(TTypRozhodnuti)
DX_ITEM_IMPLEMENT(TOLH)
DX_ITEM_IMPLEMENT(TVybText)

QString TTypRozhodnuti::JedinecnyTyp() const
{
    // Joins type and code without a separator, and only the code loses its spaces: type "P" with
    // code "1 2" gives "P12".
    return m_texts.Get(kTyp_Dokum) + RemoveSpaces(m_texts.Get(kKod));
}

// FClass has to match the class that users of the set cast its elements to.
// zTabulkyTypRozhodnutiMN, for one, leaves an element unfilled when that cast fails. Prefix must
// be a string literal because QStringLiteral takes nothing else.
#define DX_CODE_SET(SetCls, ItemCls, Prefix)                                                                 \
    KAVRA_IMPLEMENT(SetCls, kUnit)                                                                           \
    SetCls::SetCls()                                                                                         \
    {                                                                                                        \
        FClass = &ItemCls::StaticClass();                                                                    \
        FPredponaName = QStringLiteral(Prefix);                                                              \
    }

DX_CODE_SET(TKodPopisMN, TKodPopis, "KodPop")
DX_CODE_SET(TOrgUrMN, TOrgUr, "OrgUr")
DX_CODE_SET(TKodPlochaMN, TKodPlocha, "KodPloch")
DX_CODE_SET(TKodPlochaZASTMN, TKodPlochaZAST, "PloZast")
DX_CODE_SET(TCisSCHUMN, TCisSCHU, "SCHU")
DX_CODE_SET(TTypRozhodnutiMN, TTypRozhodnuti, "TypRozh")
DX_CODE_SET(TOLHMN, TOLH, "CiOLH")
DX_CODE_SET(TVybTextMN, TVybText, "VybTxt")

// ---------------------------------------------------------------- TPoznNmdDto

KAVRA_IMPLEMENT(TPoznNmdDto, kUnit)

// The lists are not made here: an object read from a model file gets its
// stored lists as children, and lists made by the constructor would stand
// beside them. The accessors bind the children or make what is missing.
TPoznNmdDto::TPoznNmdDto() = default;

// The position must be 0, 1 or 2 and is not checked. A list still bound is returned at once;
// otherwise all unbound lists are settled in one go, not just the one asked for, so the stored
// children are dealt out alike whichever accessor is called first.
TVybTextMN* TPoznNmdDto::List(int position)
{
    quint32* handles[3] = {&m_pozn, &m_nmd, &m_dto};
    // A handle counts only while it leads to a pick-text list that is still a child of this
    // object. A list freed or moved elsewhere gives null and is bound afresh.
    auto bound = [this](quint32 h) {
        auto* s = dynamic_cast<TVybTextMN*>(ElementFromHandle(h));
        return s && IndexOf(s) >= 0 ? s : nullptr;
    };
    if (TVybTextMN* s = bound(*handles[position])) return s;
    // Each unbound list in order takes the first pick-text child no other
    // list holds (the stored order is remarks, NMD, DTO), else a new one.
    for (quint32* h : handles) {
        if (bound(*h)) continue;
        TVybTextMN* take = nullptr;
        // With three stored children and no handles, the first round takes child 0, the second
        // passes over it and takes child 1, the third takes child 2. With a single stored child it
        // goes to the remarks, even if VybDTO_MN was called first, and two lists are made.
        for (int i = 0; i < Count() && !take; ++i) {
            auto* s = dynamic_cast<TVybTextMN*>(Get(i));
            if (s && s != bound(m_pozn) && s != bound(m_nmd) && s != bound(m_dto)) take = s;
        }
        if (!take) {
            take = new TVybTextMN();
            // The new list must become a child, or bound() would refuse its handle and the final
            // return would give null.
            AddElement(take);
        }
        *h = ElementHandle(take);
    }
    return bound(*handles[position]);
}
TVybTextMN* TPoznNmdDto::VybPozn_MN() { return List(0); }
TVybTextMN* TPoznNmdDto::VybNMD_MN() { return List(1); }
TVybTextMN* TPoznNmdDto::VybDTO_MN() { return List(2); }

// ---------------------------------------------------------------- TCiselKavra

KAVRA_IMPLEMENT(TCiselKavra, kUnit)

TCiselKavra::TCiselKavra()
{
    // The children in their fixed order.
    HospSoubPhsMN();
    // No handle is set yet, so each of these calls makes its set and adds it. The order of the
    // lines is therefore the order of the children, and moving a line changes it.
    LesTypPhsMN();
    DrKtgPhsMN();
    SpecPodHSPhsMN();
    ProbirkaPhsMN();
    TalvoRSHMN();
    cisHsMN();
    MZDHospSoubMN();
    OrgUr1MN();
    OrgUr2MN();
    OrgUr3MN();
    CisSCHUMN();
    OLHMN();
    KatastryMN();
    majetkyMN();
    TypRozhodnutiMN();
}

// Returns the child set behind the handle, or makes one and stores its handle. Calling an accessor
// can thus change this object, and a set made again starts empty.
template <class S> S* TCiselKavra::Set(quint32& handle, const char* name)
{
    // A set still listed here; one freed or taken away elsewhere is made again.
    if (auto* s = dynamic_cast<S*>(ElementFromHandle(handle)); s && IndexOf(s) >= 0) return s;
    auto* s = new S();
    // The three TOrgUrMN sets share one class and differ by the names given here. With a null
    // name, none is set before the set is added.
    if (name) s->SetName(QString::fromLatin1(name));
    AddElement(s);
    handle = ElementHandle(s);
    return s;
}

// Points the handle at another set; null, or the set already in place, changes nothing. The former
// set is neither removed nor deleted here: it stays where it was, but the accessor no longer
// returns it.
template <class S> void TCiselKavra::Replace(quint32& handle, S* set)
{
    if (!set || ElementFromHandle(handle) == set) return;
    // Set() accepts only a child of this object. Without this line the next accessor call would
    // pass over the given set and make an empty one.
    if (IndexOf(set) < 0) AddElement(set);
    handle = ElementHandle(set);
}

THospSoubPhsMN* TCiselKavra::HospSoubPhsMN() { return Set<THospSoubPhsMN>(m_hospSoub, nullptr); }
TLesTypPhsMN* TCiselKavra::LesTypPhsMN() { return Set<TLesTypPhsMN>(m_lesTyp, nullptr); }
TDrKtgPhsMN* TCiselKavra::DrKtgPhsMN() { return Set<TDrKtgPhsMN>(m_drKtg, nullptr); }
TSpecPodHSPhsMN* TCiselKavra::SpecPodHSPhsMN() { return Set<TSpecPodHSPhsMN>(m_specPod, nullptr); }
TProbirkaPhsMN* TCiselKavra::ProbirkaPhsMN() { return Set<TProbirkaPhsMN>(m_probirka, nullptr); }
TTalvoRSHMN* TCiselKavra::TalvoRSHMN() { return Set<TTalvoRSHMN>(m_talvo, nullptr); }
TCisHsMN* TCiselKavra::cisHsMN() { return Set<TCisHsMN>(m_cisHs, nullptr); }
TMZDHospSoubMN* TCiselKavra::MZDHospSoubMN() { return Set<TMZDHospSoubMN>(m_mzd, nullptr); }
TOrgUrMN* TCiselKavra::OrgUr1MN() { return Set<TOrgUrMN>(m_orgUr1, "OrgUr1MN"); }
TOrgUrMN* TCiselKavra::OrgUr2MN() { return Set<TOrgUrMN>(m_orgUr2, "OrgUr2MN"); }
TOrgUrMN* TCiselKavra::OrgUr3MN() { return Set<TOrgUrMN>(m_orgUr3, "OrgUr3MN"); }
TCisSCHUMN* TCiselKavra::CisSCHUMN() { return Set<TCisSCHUMN>(m_schu, "CisSCHUMN"); }
TOLHMN* TCiselKavra::OLHMN() { return Set<TOLHMN>(m_olh, nullptr); }
TKodPopisMN* TCiselKavra::KatastryMN() { return Set<TKodPopisMN>(m_katastry, "katastryMN"); }
TmajetkyMN* TCiselKavra::majetkyMN() { return Set<TmajetkyMN>(m_majetky, nullptr); }
TTypRozhodnutiMN* TCiselKavra::TypRozhodnutiMN() { return Set<TTypRozhodnutiMN>(m_typRozh, nullptr); }

void TCiselKavra::SetcisHsMN(TCisHsMN* set) { Replace(m_cisHs, set); }
void TCiselKavra::SetOLHMN(TOLHMN* set) { Replace(m_olh, set); }
void TCiselKavra::SetmajetkyMN(TmajetkyMN* set) { Replace(m_majetky, set); }
void TCiselKavra::SetTypRozhodnutiMN(TTypRozhodnutiMN* set) { Replace(m_typRozh, set); }
void TCiselKavra::SetMZDHospSoubMN(TMZDHospSoubMN* set) { Replace(m_mzd, set); }

void TCiselKavra::SpojSCiselKavrou(TCiselKavra* other)
{
    // Joining an object to itself would feed each list into itself. Five lists are joined below;
    // the others stay as they are. The accessors called on the other object may also make lists it
    // lacks.
    if (!other || other == this) return;
    HospSoubPhsMN()->pripojLesniMnozinu(other->HospSoubPhsMN());
    LesTypPhsMN()->pripojLesniMnozinu(other->LesTypPhsMN());
    DrKtgPhsMN()->pripojLesniMnozinu(other->DrKtgPhsMN());
    SpecPodHSPhsMN()->pripojLesniMnozinu(other->SpecPodHSPhsMN());
    cisHsMN()->pripojLesniMnozinu(other->cisHsMN());
}

QString TCiselKavra::zasahDlePHS(const QString& HS, int vek)
{
    // The group is looked up by its CISLO_HS value. If there is none, the answer is an ordinary
    // text, "neni soubor", so callers must tell it from a real result themselves.
    auto* hs = dynamic_cast<TCisHs*>(cisHsMN()->PrvekPodleHodnotyProperty(QStringLiteral("CISLO_HS"), HS));
    if (!hs) return QStringLiteral("neni soubor");
    return hs->zasahDlePHS(vek);
}

void TCiselKavra::zTabulkyTypRozhodnutiMN(TDataSet& table, const QString& tableName)
{
    TTypRozhodnutiMN* set = TypRozhodnutiMN();
    // Counts how far the filling got. It is read only in the handler, where the message shows it,
    // so a reported number points to the statements that follow its assignment.
    int step = 1;
    QString lastKod;
    try {
        if (!table.Active()) table.Open();
        step = 2;
        TField* typ = table.FindField(QStringLiteral("Typ_Dokum"));
        TField* kod = table.FindField(QStringLiteral("Kod"));
        TField* popis = table.FindField(QStringLiteral("Popis"));
        step = 3;
        for (table.First(); !table.Eof(); table.Next()) {
            step = 4;
            const QString t = typ ? typ->AsString() : QString();
            const QString k = kod ? kod->AsString() : QString();
            step = 5;
            // Type "A" with code "12" makes an element named "A-12". The code then relies on the
            // new element being the current one; a missing column contributes an empty text
            // instead of stopping the fill.
            set->SetNovyPrvek(t + QLatin1Char('-') + k);
            auto* item = dynamic_cast<TTypRozhodnuti*>(set->AktualniPrvek());
            step = 6;
            if (item) {
                lastKod = item->m_texts.Get(TTypRozhodnuti::kKod);
                item->m_texts.Set(TTypRozhodnuti::kTyp_Dokum, t);
                step = 7;
                item->m_texts.Set(TTypRozhodnuti::kKod, k);
                step = 8;
                if (popis) item->m_texts.Set(TTypRozhodnuti::kPopis, popis->AsString());
            }
            step = 15;
        }
    } catch (const std::exception&) {
        // A standard exception ends here as a message and does not reach the caller. Rows filled
        // before it stay in the set.
        ShowMessageAfterBeeps(QStringLiteral("Problémy v tabulce \"") + tableName
            + QStringLiteral("\". Volejte horkou linku. Pkod=") + lastKod + QStringLiteral(" Krok=")
            + QString::number(step));
    }
    // Adding rows moved the current element along. Clearing it here, after success and failure
    // alike, leaves none selected.
    set->SetAktualniPrvek(nullptr);
}

void TCiselKavra::ZajistiNulovouSCHU()
{
    TCisSCHUMN* set = CisSCHUMN();
    // Only the code is compared, so an existing item with code 0 keeps its own texts, and calling
    // this again adds nothing.
    for (int i = 0; i < set->Count(); ++i)
        if (auto* s = dynamic_cast<TCisSCHU*>(set->Get(i)); s && s->m_c.FSCHU_KOD == 0) return;
    auto* s = new TCisSCHU();
    s->m_c.FSCHU_KOD = 0;
    s->m_texts.Set(TCisSCHU::kNazev, QStringLiteral("Není SCHU"));
    s->m_texts.Set(TCisSCHU::kSml, QStringLiteral("Není"));
    s->m_texts.Set(TCisSCHU::kPopis, QStringLiteral("Plocha není součástí žádného smluvně chráněného území"));
    s->SetName(QStringLiteral("0 - Není SCHU"));
    set->AddElement(s);
}

void TCiselKavra::LookUpKatastrNames(TDataSet* table)
{
    TKodPopisMN* set = KatastryMN();
    // With no cadastral items there is nothing to name, so the table is not even opened and no
    // message about it is posted.
    if (set->Count() == 0) return;
    try {
        // A null table takes the same way out as an unreadable one: the handler below posts the
        // note and the names stay unfilled.
        if (!table) throw std::runtime_error("no table");
        if (!table->Active()) table->Open();
        TField* popis = table->FindField(QStringLiteral("POPIS"));
        const QStringList index = table->IndexFields();
        // An indexed table is searched through the first field of its index, one without an index
        // by KOD with Locate. The choice made here must agree with the branch taken in the loop.
        TField* key
            = index.isEmpty() ? table->FindField(QStringLiteral("KOD")) : table->FindField(index.first());
        for (int i = 0; i < set->Count(); ++i) {
            auto* k = dynamic_cast<TKodPopis*>(set->Get(i));
            if (!k) continue;
            bool found = false;
            if (key && !table->IsEmpty()) {
                if (index.isEmpty()) {
                    found
                        = table->Locate(key->FieldName(), {k->Kod().trimmed()}, TDataSet::loCaseInsensitive);
                } else {
                    // The nearest row holds the code or a neighbour's.
                    table->FindNearest({k->Kod().trimmed()});
                    // Looking for "600" may stop at "601", so only an equal code counts as found.
                    // Both sides are trimmed so that padding does not hide a match.
                    found = key->AsString().trimmed() == k->Kod().trimmed();
                }
            }
            // An item without a match is overwritten too, with the text for "not in the list", as
            // is one whose table has no POPIS column.
            k->SetPopis(found && popis ? popis->AsString() : QStringLiteral("Není v seznamu."));
        }
    } catch (const std::exception&) {
        // Names filled in before the exception remain; only the later items go without.
        PostTextMsg(tm_AddToProtocol,
            QStringLiteral("Číselník katastrů (KatasCel.DB) chybí nebo je nečitelný, "
                           "názvy katastrů nejsou doplněny."));
    }
}

// ---------------------------------------------------------------- filling from tables

void FillOrgUrFromTable(TDataSet& table, TOrgUrMN* set)
{
    // Rows are added to whatever the set already holds, so a second call adds the same items
    // again, unlike FillOLHFromTable, which leaves a filled set alone.
    if (!set) return;
    if (!table.Active()) table.Open();
    TField* kod = table.FindField(QStringLiteral("KOD"));
    TField* popis = table.FindField(QStringLiteral("POPIS"));
    for (table.First(); !table.Eof(); table.Next()) {
        auto* o = new TOrgUr();
        o->SetKod(kod ? kod->AsString() : QString());
        o->SetPopis(popis ? popis->AsString() : QString());
        // Code "5" with description "Sever" gives the name "5 - Sever". It is built from the
        // item's own values, so both must be set first.
        o->SetName(o->Kod() + QStringLiteral(" - ") + o->Popis());
        set->AddElement(o);
    }
}

void FillOLHFromTable(TDataSet& table, TOLHMN* set)
{
    // A set that already has items is left as it is, and in that case the table is not opened
    // either.
    if (!set || set->Count() > 0) return;
    if (!table.Active()) table.Open();
    TField* kod = table.FindField(QStringLiteral("KOD"));
    TField* popis = table.FindField(QStringLiteral("POPIS"));
    TField* lic = table.FindField(QStringLiteral("CIS_LIC"));
    // The licence number may stand under either name. CIS_LIC wins when both columns exist, and
    // with neither the text is not set.
    if (!lic) lic = table.FindField(QStringLiteral("OLH_LIC"));
    for (table.First(); !table.Eof(); table.Next()) {
        auto* o = new TOLH();
        const QString k = kod ? kod->AsString() : QString();
        o->m_texts.Set(TOLH::kKOD, k);
        if (popis) o->m_texts.Set(TOLH::kJMENO, popis->AsString());
        if (lic) o->m_texts.Set(TOLH::kCIS_LIC, lic->AsString());
        o->SetName(k);
        set->AddElement(o);
    }
}

// ---------------------------------------------------------------- cadastral lookups

void LookupKatastrKU(
    qint32 katuz, TDataSet& table, TDataSet* orpTable, bool& found, qint32& orp, qint32& identCis)
{
    // The results are reset before any check, so an early return leaves false, 0 and 0 instead of
    // the caller's old values.
    found = false;
    orp = 0;
    identCis = 0;
    if (!table.Active() || table.IsEmpty()) return;
    // The table must already be open, and the search relies on it being ordered by the cadastral
    // number. It may stop at a neighbouring row, which is why found is set only when KATUZ is
    // equal.
    table.FindNearest({QVariant(katuz)});
    if (table.Eof() && table.IsEmpty()) return;
    TField* k = table.FindField(QStringLiteral("KATUZ"));
    TField* id = table.FindField(QStringLiteral("IDENTCIS"));
    found = k && !k->IsNull() && k->AsInteger() == katuz;
    // Taken from the row reached even when its number differs, so a caller has to look at found
    // before using it.
    identCis = id ? id->AsInteger() : 0;
    // Reads the row orpTable stands on without searching, so the caller must have placed it there.
    // A CISORP of 5 gives 200005; with no open table or no such column, orp stays 0.
    if (orpTable && orpTable->Active() && !orpTable->IsEmpty())
        if (TField* c = orpTable->FindField(QStringLiteral("CISORP"))) orp = c->AsInteger() + 200000;
}

qint32 ConvertNewKUToOld(qint32 nKatuz, TDataSet& table)
{
    // The answer -1 covers each case without a result: a closed or empty table, a missing column,
    // or a number that is not listed.
    if (!table.Active() || table.IsEmpty()) return -1;
    table.FindNearest({QVariant(nKatuz)});
    TField* n = table.FindField(QStringLiteral("N_KATUZ"));
    TField* k = table.FindField(QStringLiteral("KATUZ"));
    // The search may land on a neighbour: asking for 601 and reaching 602 must give -1, not the
    // old number of 602.
    if (!n || !k || n->IsNull() || n->AsInteger() != nKatuz) return -1;
    return k->AsInteger();
}

// ---------------------------------------------------------------- registration

void RegisterCodeItemClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registrations start, so a call that comes back here during them returns at
    // once instead of registering everything again.
    done = true;
    RegisterForestElementClasses();
    RegisterKavraClass<Tmajetky>();
    RegisterKavraClass<TmajetkyMN>();
    RegisterKavraClass<TMajPoPorostech>();
    RegisterKavraClass<TMajPoPorostechMN>();
    RegisterKavraClass<TTransforDleMajiteleMN>();
    RegisterKavraClass<TTransforDleMajitele>();
    RegisterKavraClass<THospSoubPhsMN>();
    RegisterKavraClass<THospSoubPhs>();
    RegisterKavraClass<TLesTypPhsMN>();
    RegisterKavraClass<TLesTypPhs>();
    RegisterKavraClass<TDrKtgPhsMN>();
    RegisterKavraClass<TDrKtgPhs>();
    RegisterKavraClass<TSpecPodHSPhsMN>();
    RegisterKavraClass<TSpecPodHSPhs>();
    RegisterKavraClass<TProbirkaPhsMN>();
    RegisterKavraClass<TProbirkaPhs>();
    RegisterKavraClass<TTalvoRSHMN>();
    RegisterKavraClass<TTalvoRSH>();
    RegisterKavraClass<TCisHsMN>();
    RegisterKavraClass<TCisHs>();
    RegisterKavraClass<TVybTextMN>();
    RegisterKavraClass<TVybText>();
    RegisterKavraClass<TPoznNmdDto>();
    RegisterKavraClass<TOLH>();
    RegisterKavraClass<TOLHMN>();
}
