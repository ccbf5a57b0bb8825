/*
 * Describes owners, their stands, parcels and ownership changes as elements with published
 * columns, and carries out the edits made through those columns. Column tables tie names to stored
 * fields or to small read and write functions; the macros below publish them. Writing NamePorostu
 * goes through SetNamePorostu to OpravMajetkyPodleNamePorostu, which checks the text first, then
 * moves the stand's entries between owners and records the change in a TTransforDleMajiteleMN. An
 * owner keeps one main stand list and up to three OLH lists as child sets of the same class, told
 * apart by name. The change set is expected in ODD order.
 */
#include "forest/records/owners.h"

#include "forest/codes/codenorm.h"
#include "forest/codes/czechtext.h"
#include "forest/codes/itemcolumns.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "platform/tables/tables.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

using dx::tables::TDataSet;
using dx::tables::TField;

namespace {
constexpr const char* kUnit = "CodeItems";

// Unchecked cast: the functions below may only be used in the Tmajetky column table, where the
// element is a Tmajetky.
Tmajetky* Owner(TElement* e) { return static_cast<Tmajetky*>(e); }

// Read-only view of MAJ_KOD_C padded to 15 characters; the stored code stays as entered.
TPropValue ReadMajKod0(TElement* e, const TColumnDef&)
{
    return TPropValue(PadMajKod15(Owner(e)->Text(Tmajetky::kMAJ_KOD_C)));
}
// MAJ_NAZ_C is one stored text shown as two columns. A name of up to 254 characters is returned
// whole; a longer one gives its first 254 here and the remainder through ReadNaz2. For 300
// characters the split is 254 and 46.
TPropValue ReadNaz1(TElement* e, const TColumnDef&)
{
    const QString n = Owner(e)->Text(Tmajetky::kMAJ_NAZ_C);
    return TPropValue(n.size() < 255 ? n : n.left(254));
}
// Replaces the whole stored name, including any part that belonged to MAJ_NAZ_C2. When both halves
// are written, this one must therefore come first.
void WriteNaz1(TElement* e, const TColumnDef&, const TPropValue& v)
{
    Owner(e)->SetText(Tmajetky::kMAJ_NAZ_C, PropValueString(v));
}
TPropValue ReadNaz2(TElement* e, const TColumnDef&)
{
    // Uses the same limit as ReadNaz1, so the two halves neither overlap nor leave a gap: 254
    // characters give an empty second half, 255 give one character.
    const QString n = Owner(e)->Text(Tmajetky::kMAJ_NAZ_C);
    return TPropValue(n.size() < 255 ? QString() : n.mid(254));
}
// Appends to whatever the name holds now. It gives the right name only straight after MAJ_NAZ_C1
// was written; writing it twice would repeat the text.
void WriteNaz2(TElement* e, const TColumnDef&, const TPropValue& v)
{
    Owner(e)->SetText(Tmajetky::kMAJ_NAZ_C, Owner(e)->Text(Tmajetky::kMAJ_NAZ_C) + PropValueString(v));
}
void WriteNazDbf(TElement* e, const TColumnDef&, const TPropValue& v)
{
    Owner(e)->SetText(Tmajetky::kMAJ_NAZ_C, ConvertAltCzechToAnsi(PropValueString(v)));
}
// Areas read rounded to 4 decimals, halves to even; a value that is no
// number reads 0.
TPropValue ReadRounded4(TElement* e, const TColumnDef& c)
{
    // c.pos is the byte offset of the field inside Cols, set by offsetof in D4. The reader thus
    // serves any column whose field is a double, and must not be attached to a field of another
    // type.
    const double x = *reinterpret_cast<const double*>(reinterpret_cast<const char*>(&Owner(e)->m_c) + c.pos);
    if (!std::isfinite(x)) return TPropValue(0.0);
    // For example 1.23456 becomes 12345.6, then 12346, and reads 1.2346. The stored value keeps
    // its full precision.
    return TPropValue(std::nearbyint(x * 10000.0) / 10000.0);
}
TPropValue ReadPscTxt(TElement* e, const TColumnDef&)
{
    QString s = Owner(e)->Text(Tmajetky::kPSC_txt_C);
    // The text form has priority; the number is used only when no text is stored. A result of "0",
    // with or without spaces, reads as empty, so an unset number is not shown as a zero.
    if (s.isEmpty()) s = QString::number(Owner(e)->m_c.FPSC_C);
    if (RemoveSpaces(s) == QLatin1String("0")) s.clear();
    return TPropValue(s);
}
// Keeps the text and the numeric field in step: a writer of kPSC_txt_C that bypasses this function
// leaves FPSC_C with its former value.
void WritePscTxt(TElement* e, const TColumnDef&, const TPropValue& v)
{
    const QString s = PropValueString(v);
    Owner(e)->SetText(Tmajetky::kPSC_txt_C, s);
    // The text is stored whole, but only the part before the first "@" goes into the number. The
    // appended "@" makes sure there is one to stop at when the text has none.
    Owner(e)->m_c.FPSC_C = DigitsToIntSafe(TextBeforeFirstChar(s + QLatin1Char('@'), QLatin1Char('@')));
}
TPropValue ReadNamePorostu(TElement* e, const TColumnDef&) { return TPropValue(Owner(e)->NamePorostu()); }
void WriteNamePorostu(TElement* e, const TColumnDef&, const TPropValue& v)
{
    Owner(e)->SetNamePorostu(PropValueString(v));
}
// The list number is a template argument because a column entry holds a plain function pointer and
// has no place for an extra parameter.
template <int N> TPropValue ReadNameOLH(TElement* e, const TColumnDef&)
{
    return TPropValue(Owner(e)->NamePorostuOLH(N));
}
template <int N> void WriteNameOLH(TElement* e, const TColumnDef&, const TPropValue& v)
{
    Owner(e)->SetNamePorostuOLH(N, PropValueString(v));
}

#define T(Name) DX_TXT(#Name, Tmajetky::k##Name)
#define I(Name) DX_INT(#Name, Tmajetky::Cols, F##Name)
#define D4(Name)                                                                                             \
    {                                                                                                        \
#Name, "F" #Name, TColTyp::Dbl, quint16(offsetof(Tmajetky::Cols, F##Name)), 0, ReadRounded4, nullptr \
    }

// Several entries share one stored text: the three MAJ_NAZ_C variants use kMAJ_NAZ_C, and OLH_C
// refers to kODB_SPR_C. MAJ_NAZ_C1 stands before MAJ_NAZ_C2, which suits writing in table order
// because the second write appends to the first. The NamePorostu columns have no storage of their
// own; their text is built from the stand lists and writing it edits those lists.
const TColumnDef kTmajetkyColumns[] = {
    T(MAJ_KOD_C),
    {"MAJ_KOD_C0", "FMAJ_KOD_C0", TColTyp::Text, Tmajetky::kMAJ_KOD_C0, 0, ReadMajKod0, nullptr},
    T(KU_KOD_C),
    T(MAJ_NAZ_C),
    {"MAJ_NAZ_C1", "FMAJ_NAZ_C", TColTyp::Text, Tmajetky::kMAJ_NAZ_C, 0, ReadNaz1, WriteNaz1},
    {"MAJ_NAZ_C2", "FMAJ_NAZ_C", TColTyp::Text, Tmajetky::kMAJ_NAZ_C, 0, ReadNaz2, WriteNaz2},
    {"MAJ_NAZ_C_DBF", "FMAJ_NAZ_C", TColTyp::Text, Tmajetky::kMAJ_NAZ_C, kColAlias, nullptr, WriteNazDbf},
    T(MAJ_DRUH_C),
    {"OLH_C", "FODB_SPR_C", TColTyp::Text, Tmajetky::kODB_SPR_C, kColAlias, nullptr, nullptr},
    T(LV_C),
    T(PARCIS_C),
    T(PARPOD_C),
    T(PARDIL_C),
    T(PARVYM_C),
    T(DRUH_POZ_C),
    T(PUPFL_C),
    I(TEZB_VYP_C),
    I(TEZB_MAX_C),
    D4(LesniPoz_C),
    D4(JinePoz_C),
    T(RodneCis_C),
    T(JmePrijm_C),
    T(ICO_C),
    T(ObchodJm_C),
    T(Zastupce_C),
    I(PSC_C),
    T(AdrObec_C),
    T(AdrUlice_C),
    T(AdrCDomu_C),
    T(Obec_C),
    T(OSTATNI_C),
    I(KOD_C),
    I(DOPLKOD_C),
    T(CISJEDN_C),
    T(DATVYDANI_C),
    T(UZIVATEL_C),
    T(ZADATEL_C),
    T(CISORG_C),
    T(ODB_SPR_C),
    T(NAJDATE_C),
    T(NAJPLAT_C),
    T(CJ_ROZHOD_C),
    T(NAHRADA_C),
    T(POZN_C),
    T(UZIV_C),
    T(DOHODA_C),
    T(CjOU_C),
    T(LES_URAD_nazev_C1),
    T(JmePrijmZpln_C),
    T(PSCZpln_C),
    T(EMailZpln_C),
    T(ObecZpln_C),
    T(TelefonZpln_C),
    T(UliceZpln_C),
    T(CDomuZpln_C),
    T(FaxZpln_C),
    T(VPred_C),
    T(DnePred_C),
    T(PrilohyPred_C),
    T(ZastOU_C),
    I(TEZB_VYCH_C),
    I(ZAS_CEL_C),
    {"PSC_txt_C", "FPSC_txt_C", TColTyp::Text, Tmajetky::kPSC_txt_C, 0, ReadPscTxt, WritePscTxt},
    T(PoznamkaDoMapy_C),
    {"NamePorostu", "NamePorostu", TColTyp::Text, 0, kColAlias, ReadNamePorostu, WriteNamePorostu},
    T(OLH1_C),
    {"NamePorostuOLH1", "NamePorostuOLH1", TColTyp::Text, 0, kColAlias, ReadNameOLH<1>, WriteNameOLH<1>},
    T(OLH2_C),
    {"NamePorostuOLH2", "NamePorostuOLH2", TColTyp::Text, 0, kColAlias, ReadNameOLH<2>, WriteNameOLH<2>},
    T(OLH3_C),
    {"NamePorostuOLH3", "NamePorostuOLH3", TColTyp::Text, 0, kColAlias, ReadNameOLH<3>, WriteNameOLH<3>},
};
#undef T
#undef I

TPropValue ReadOddDilPor(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TMajPoPorostech*>(e)->ODD_DIL_POR());
}
TPropValue ReadOddDilPorTr(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TMajPoPorostech*>(e)->ODD_DIL_PORtr());
}

// ODD_DIL_POR and ODD_DIL_PORtr are computed from ODD, DIL and POR and have only a read function;
// the stand is changed through its three parts. ODD_DIL_POR is also the property NamePorostu asks
// for by name, so renaming it here breaks that text.
const TColumnDef kTMajPoPorostechColumns[] = {
    DX_INT("MAJ_DRUH", TMajPoPorostech::Cols, FMAJ_DRUH),
    DX_TXT("MAJ_KOD", TMajPoPorostech::kMAJ_KOD),
    DX_INT("ODD", TMajPoPorostech::Cols, FODD),
    DX_TXT("DIL", TMajPoPorostech::kDIL),
    DX_TXT("POR", TMajPoPorostech::kPOR),
    DX_INT("JP1", TMajPoPorostech::Cols, FJP1),
    DX_INT("KU_KOD", TMajPoPorostech::Cols, FKU_KOD),
    DX_COMPUTED("ODD_DIL_POR", TColTyp::Text, ReadOddDilPor),
    DX_COMPUTED("ODD_DIL_PORtr", TColTyp::Text, ReadOddDilPorTr),
    DX_TXT("OLH", TMajPoPorostech::kOLH),
    DX_BOOL("JeCely", TMajPoPorostech::Cols, FJeCely),
};

const TColumnDef kTParcelyColumns[] = {
    DX_TXT("ParCis", TParcely::kParCis),
    DX_TXT("ParPodl", TParcely::kParPodl),
    DX_TXT("LV", TParcely::kLV),
    DX_INT("Kultura", TParcely::Cols, FKultura),
    DX_DBL("Plocha", TParcely::Cols, FPlocha),
    DX_INT("Par_SKU_KN", TParcely::Cols, FPar_SKU_KN),
    DX_TXT("PkParCis", TParcely::kPkParCis),
    DX_TXT("PkParPodl", TParcely::kPkParPodl),
};

TPropValue ReadZmenaNazev(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TTransforDleMajitele*>(e)->Zmena_nazev());
}
void WriteZmenaNazev(TElement* e, const TColumnDef&, const TPropValue& v)
{
    static_cast<TTransforDleMajitele*>(e)->SetZmena_nazev(PropValueString(v));
}
TPropValue ReadCeleOzn(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TTransforDleMajitele*>(e)->celeOzn());
}
TPropValue ReadTrOddDilPor(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TTransforDleMajitele*>(e)->OddDilPor());
}

// Zmena_nazev exposes the enum member Zmena as text through its own pair of functions, so no text
// slot is involved.
const TColumnDef kTTransforDleMajiteleColumns[] = {
    DX_INT("ODD", TTransforDleMajitele::Cols, FODD),
    DX_TXT("DIL", TTransforDleMajitele::kDIL),
    DX_TXT("POR", TTransforDleMajitele::kPOR),
    DX_INT("MAJ_DRUH", TTransforDleMajitele::Cols, FMAJ_DRUH),
    DX_TXT("MAJ_KOD", TTransforDleMajitele::kMAJ_KOD),
    {"Zmena_nazev", "Zmena", TColTyp::Text, 0, 0, ReadZmenaNazev, WriteZmenaNazev},
    DX_COMPUTED("celeOzn", TColTyp::Text, ReadCeleOzn),
    DX_COMPUTED("OddDilPor", TColTyp::Text, ReadTrOddDilPor),
};

DX_ITEM_TABLE(Tmajetky)
DX_ITEM_TABLE(TMajPoPorostech)
DX_ITEM_TABLE(TParcely)
DX_ITEM_TABLE(TTransforDleMajitele)

}  // namespace

// Publishes the columns of a class under the class name itself. Table_ followed by that name must
// already exist, which is why the DX_ITEM_TABLE lines come before the uses of this macro.
#define DX_OWNER_ITEM(Cls)                                                                                   \
    KAVRA_IMPLEMENT(Cls, kUnit)                                                                              \
    void Cls::DescribeClass(TClassBuilder<Cls>& b) { PublishColumns(b, #Cls, Table_##Cls()); }

DX_OWNER_ITEM(Tmajetky)
DX_OWNER_ITEM(TMajPoPorostech)
DX_OWNER_ITEM(TParcely)
DX_OWNER_ITEM(TTransforDleMajitele)

#define DX_OWNER_SET(SetCls, ItemCls, Prefix)                                                                \
    KAVRA_IMPLEMENT(SetCls, kUnit)                                                                           \
    SetCls::SetCls()                                                                                         \
    {                                                                                                        \
        FClass = &ItemCls::StaticClass();                                                                    \
        FPredponaName = QStringLiteral(Prefix);                                                              \
    }

DX_OWNER_SET(TmajetkyMN, Tmajetky, "CiMaj")
DX_OWNER_SET(TMajPoPorostechMN, TMajPoPorostech, "MajPoPor")
DX_OWNER_SET(TParcelyMN, TParcely, "Parcely")
DX_OWNER_SET(TTransforDleMajiteleMN, TTransforDleMajitele, "Transf")

void TmajetkyMN::DescribeClass(TClassBuilder<TmajetkyMN>& b)
{
    b.prop(
        "TridenoPodle", [](TmajetkyMN* s) { return s->TridenoPodle; },
        [](TmajetkyMN* s, QString v) { s->TridenoPodle = v; });
}

// ---------------------------------------------------------------- TMajPoPorostech

QString TMajPoPorostech::ODD_DIL_POR() const { return QString::number(m_c.FODD) + DIL() + POR(); }
// Pads ODD to four digits, so 12, "A", "b" gives "0012Ab" where ODD_DIL_POR gives "12Ab". With the
// fixed width, comparing texts follows the number for ODD from 0 to 9999.
QString TMajPoPorostech::ODD_DIL_PORtr() const
{
    return PadLeft(QString::number(m_c.FODD), 4, QLatin1Char('0')) + DIL() + POR();
}
// Fills only the stand's designation. The owner's code and kind, JP1 and KU_KOD are left as they
// were, so callers set them separately where needed.
void TMajPoPorostech::Set(qint32 odd, const QString& dil, const QString& por)
{
    m_c.FODD = odd;
    m_texts.Set(kDIL, dil);
    m_texts.Set(kPOR, por);
}

// ---------------------------------------------------------------- Tmajetky

Tmajetky::Tmajetky()
{
    // A new owner starts with a non-empty code, so the test for an empty code in
    // OpravMajetkyPodleNamePorostu concerns owners whose code was cleared later.
    m_texts.Set(kMAJ_DRUH_C, QStringLiteral("0"));
    m_texts.Set(kMAJ_KOD_C, QStringLiteral("99999"));
}

namespace {
// Number 2 gives "MajPoPorostechOLH2MN". MajPoPorostechMN() recognises the OLH lists by the start
// of this name, so the two must be changed together.
QString OlhListName(int which) { return QStringLiteral("MajPoPorostechOLH%1MN").arg(which); }
}  // namespace

// Returns the owner's main stand list and creates it when there is none, so the result is never
// null. Even a mere read of NamePorostu can therefore add a child element to the owner.
TMajPoPorostechMN* Tmajetky::MajPoPorostechMN()
{
    // The OLH lists have the same class as the main one, so the type alone does not decide; a set
    // whose name has the OLH prefix is passed over.
    for (int i = 0; i < Count(); ++i)
        if (auto* s = dynamic_cast<TMajPoPorostechMN*>(Get(i));
            s && !s->GetName().startsWith(QLatin1String("MajPoPorostechOLH")))
            return s;
    auto* s = new TMajPoPorostechMN();
    s->SetName(QStringLiteral("MajPoPorostechMN"));
    AddElement(s);
    return s;
}

// Finds the first parcel set by class alone, creating it on first use; the name is not checked, as
// there is no second set of this class to tell apart.
TParcelyMN* Tmajetky::ParcelyMN()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* s = dynamic_cast<TParcelyMN*>(Get(i))) return s;
    auto* s = new TParcelyMN();
    s->SetName(QStringLiteral("ParcelyMN"));
    AddElement(s);
    return s;
}

// Looks the list up without creating it. Null means either a number outside 1 to 3 or a list not
// made yet; FindStandInList accepts that null, so callers pass the result straight on.
TMajPoPorostechMN* Tmajetky::BMajPoPorostechOLHMN(int which)
{
    if (which < 1 || which > 3) return nullptr;
    return dynamic_cast<TMajPoPorostechMN*>(FindElementName(OlhListName(which)));
}

// The creating counterpart of BMajPoPorostechOLHMN. It returns null only for a number outside 1 to
// 3.
TMajPoPorostechMN* Tmajetky::MajPoPorostechOLHMN(int which)
{
    if (which < 1 || which > 3) return nullptr;
    if (auto* s = BMajPoPorostechOLHMN(which)) return s;
    auto* s = new TMajPoPorostechMN();
    s->SetName(OlhListName(which));
    AddElement(s);
    return s;
}

QString Tmajetky::NamePorostu()
{
    TMajPoPorostechMN* s = MajPoPorostechMN();
    // Past 100 stands the text is a fixed message instead of the list. An addition still works
    // then, because OpravMajetkyPodleNamePorostu compares the new text with this same message and
    // takes what follows it.
    if (s->Count() > 100) return QStringLiteral("příliš mnoho");
    // The text starts with a space, which the setters have to allow for: two stands give " 12Ab
    // 13Cd".
    return QLatin1Char(' ') + s->ZaSebouStr(QStringLiteral("ODD_DIL_POR"), QStringLiteral(" "));
}

QString Tmajetky::NamePorostuOLH(int which)
{
    TMajPoPorostechMN* s = BMajPoPorostechOLHMN(which);
    if (!s) return QString();
    return QLatin1Char(' ') + s->ZaSebouStr(QStringLiteral("ODD_DIL_POR"), QStringLiteral(" "));
}

// Assigns stands the owner already holds to one of the three OLH lists. It works in two passes
// over the words: the first checks them and reports problems, the second changes the lists. One
// malformed word therefore ends the call before anything has moved.
void Tmajetky::SetNamePorostuOLH(int which, const QString& value)
{
    if (which < 1 || which > 3) return;
    const QString current = NamePorostuOLH(which);
    if (value == current) return;
    const QString v = value.trimmed();
    // This setter only adds. A word of the current text that is not found in the new one ends the
    // call; a stand leaves a list by being written to another list.
    if (HasWordNotInList(current, v)) {
        ShowMessageAfterBeeps(
            QStringLiteral("V porostech OLH nelze mazat, pokud chcete ubrat porost, zapište jej k "
                           "novému OLH. Oddělujte mezerou."));
        return;
    }
    const QStringList words = v.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TMajPoPorostechMN* own = MajPoPorostechMN();
    for (const QString& w : words) {
        QString odd, dil, por, psk, error;
        if (!CheckPorostName(w, odd, dil, por, psk, error)) {
            if (which == 1)
                ShowMessageAfterBeeps(
                    QStringLiteral("Chyba při vkládání porostu u OLH1:\"") + error + QLatin1Char('"'));
            else
                ShowMessageAfterBeeps(error);
            return;
        }
        // A well-formed stand that is not in the owner's main list is reported but does not stop
        // the rest; the second pass skips it.
        if (!FindStandInList(odd.toInt(), dil, por, psk, own))
            ShowMessageAfterBeeps(QStringLiteral(" Porost \"") + w + QStringLiteral("\" nepatří majiteli."));
    }
    // The names passed the check above, so the repeated call serves only to split them again and
    // its result is not needed.
    for (const QString& w : words) {
        QString odd, dil, por, psk, error;
        CheckPorostName(w, odd, dil, por, psk, error);
        TMajPoPorostech* entry = FindStandInList(odd.toInt(), dil, por, psk, own);
        if (!entry) continue;
        // A stand already in this list is skipped, so repeating the old words creates no
        // duplicates. When the list does not exist yet the search gets null and finds nothing, and
        // the line below creates it.
        if (FindStandInList(odd.toInt(), dil, por, psk, BMajPoPorostechOLHMN(which))) continue;
        MajPoPorostechOLHMN(which)->AddElement(entry);
        for (int other = 1; other <= 3; ++other) {
            if (other == which) continue;
            // Keeps a stand in at most one of the owner's OLH lists. The entry is sought by
            // identity with IndexOf, not by its designation.
            if (TMajPoPorostechMN* list = BMajPoPorostechOLHMN(other); list && list->IndexOf(entry) >= 0)
                list->RemoveElement(entry);
        }
    }
}

// Adds one stand to this owner by taking it from whoever holds it. It needs the enclosing
// TmajetkyMN, since the move touches other owners; an owner outside such a set ignores the write.
void Tmajetky::SetNamePorostu(const QString& value)
{
    if (value == NamePorostu()) return;
    auto* owners = dynamic_cast<TmajetkyMN*>(FindOwnerClass(&TmajetkyMN::StaticClass()));
    if (!owners) return;
    // TransforDleMajitele is an optional callback. When it is unset or returns null the move is
    // refused further on, with a message, because the change could not be recorded.
    TTransforDleMajiteleMN* transformace
        = owners->TransforDleMajitele ? owners->TransforDleMajitele() : nullptr;
    QStringList trace;
    // PoPresunuPorostu runs only after a completed move. A refused text leaves the lists as they
    // were, and its trace lines are dropped.
    if (OpravMajetkyPodleNamePorostu(owners, this, value, transformace, &trace) && owners->PoPresunuPorostu)
        owners->PoPresunuPorostu(this, trace);
}

// ---------------------------------------------------------------- TTransforDleMajitele

QString TTransforDleMajitele::Zmena_nazev() const
{
    // The text for BudeSmazan1 has no digit. SetZmena_nazev compares with the same three words in
    // lower case, so a value read here can be written back.
    switch (Zmena) {
    case bylNoveZaveden:
        return QStringLiteral("bylNoveZaveden");
    case BudeSmazan1:
        return QStringLiteral("BudeSmazan");
    default:
        return QStringLiteral("nezmenilse");
    }
}

void TTransforDleMajitele::SetZmena_nazev(const QString& v)
{
    const QString s = v.toLower();
    if (s == QLatin1String("budesmazan"))
        Zmena = BudeSmazan1;
    else if (s == QLatin1String("bylnovezaveden"))
        Zmena = bylNoveZaveden;
    else if (s == QLatin1String("nezmenilse"))
        Zmena = nezmenilse;
    else {
        // An unknown word is reported and counts as no change, so the previous value of Zmena is
        // not kept.
        ShowMessageAfterBeeps(QStringLiteral("Neznám typZmeny =\"") + s + QLatin1Char('"'));
        Zmena = nezmenilse;
    }
}

// One line for the trace, for example: M_DR:1M_KD:123 por:"12Ab" Zm:nezmenilse.
QString TTransforDleMajitele::celeOzn() const
{
    return QStringLiteral("M_DR:") + QString::number(m_c.FMAJ_DRUH) + QStringLiteral("M_KD:")
        + m_texts.Get(kMAJ_KOD) + QStringLiteral(" por:\"") + QString::number(m_c.FODD) + m_texts.Get(kDIL)
        + m_texts.Get(kPOR) + QStringLiteral("\" Zm:") + Zmena_nazev();
}

QString TTransforDleMajitele::OddDilPor() const
{
    // Adding 5000 gives four digits for ODD from 0 to 4999, for example "5012Ab" for 12, so such
    // texts compare in number order. The sum is made in 64 bits so that a large ODD cannot
    // overflow.
    return QString::number(qint64(m_c.FODD) + 5000) + m_texts.Get(kDIL) + m_texts.Get(kPOR);
}

// ---------------------------------------------------------------- sets

Tmajetky* TmajetkyMN::NajdiMAJ_DRUH_MAJ_KOD(const QString& vMAJ_DRUH, const QString& vMAJ_KOD)
{
    // Both sides are trimmed but not padded, so "123" and "00123" are different owners. The search
    // runs from the end, so among duplicates the last one added is found.
    const QString d = vMAJ_DRUH.trimmed(), k = vMAJ_KOD.trimmed();
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* m = dynamic_cast<Tmajetky*>(Get(i)); m && m->Text(Tmajetky::kMAJ_DRUH_C).trimmed() == d
            && m->Text(Tmajetky::kMAJ_KOD_C).trimmed() == k)
            return m;
    return nullptr;
}

// Gives the OLH text valid for one stand of an owner. The owner's general ODB_SPR_C applies unless
// an OLH list contains the stand; then the cell with the same number is used. An unknown owner
// gives an empty text.
QString TmajetkyMN::OLH_DLE_MAJ(const QString& vMAJ_DRUH, const QString& vMAJ_KOD, int vOdd,
    const QString& vDIL, const QString& vPOR, const QString& vPSK)
{
    Tmajetky* m = NajdiMAJ_DRUH_MAJ_KOD(vMAJ_DRUH, vMAJ_KOD);
    if (!m) return QString();
    QString olh = m->Text(Tmajetky::kODB_SPR_C);
    static const quint16 kCells[] = {Tmajetky::kOLH1_C, Tmajetky::kOLH2_C, Tmajetky::kOLH3_C};
    // The loop does not stop at the first hit, so if a stand were in lists 1 and 3, the text of
    // OLH3_C would win.
    for (int w = 1; w <= 3; ++w)
        if (FindStandInList(vOdd, vDIL, vPOR, vPSK, m->BMajPoPorostechOLHMN(w))) olh = m->Text(kCells[w - 1]);
    return olh;
}

// Returns true only when v was added to the set. On false v was not added, so it stays the
// caller's to deal with, although its ODB_SPR_C may have been merged into the owner already
// present.
bool TmajetkyMN::kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(Tmajetky* v)
{
    if (!v) return false;
    Tmajetky* existing = NajdiMAJ_DRUH_MAJ_KOD(v->Text(Tmajetky::kMAJ_DRUH_C), v->Text(Tmajetky::kMAJ_KOD_C));
    if (!existing) {
        AddElement(v);
        return true;
    }
    const QString a = existing->Text(Tmajetky::kODB_SPR_C), b = v->Text(Tmajetky::kODB_SPR_C);
    // Spaces do not count as a difference. An empty value takes over the new one, an empty new one
    // changes nothing, and two different values become "Více OLH". That text then stays, whatever
    // non-empty value comes next.
    if (RemoveSpaces(a) != RemoveSpaces(b)) {
        if (RemoveSpaces(a).isEmpty())
            existing->SetText(Tmajetky::kODB_SPR_C, b);
        else if (!RemoveSpaces(b).isEmpty())
            existing->SetText(Tmajetky::kODB_SPR_C, QStringLiteral("Více OLH"));
    }
    return false;
}

// The owner's kind, code and the stand must match exactly; unlike the owner search, the code is
// not trimmed. For VJP and vKU_KOD the value -1 means that any value will do. The last matching
// entry is returned.
TMajPoPorostech* TMajPoPorostechMN::NajdiMAJ_DRUH_MAJ_KOD_ODD_DIL_POR_JP_KU_KOD(int vMAJ_DRUH,
    const QString& vMAJ_KOD, int vODD, const QString& vDIL, const QString& vPOR, int VJP, int vKU_KOD)
{
    for (int i = Count() - 1; i >= 0; --i) {
        auto* s = dynamic_cast<TMajPoPorostech*>(Get(i));
        if (!s || s->m_c.FMAJ_DRUH != vMAJ_DRUH || s->m_texts.Get(TMajPoPorostech::kMAJ_KOD) != vMAJ_KOD
            || s->m_c.FODD != vODD || s->DIL() != vDIL || s->POR() != vPOR)
            continue;
        if (VJP != -1 && s->m_c.FJP1 != VJP) continue;
        if (vKU_KOD != -1 && s->m_c.FKU_KOD != vKU_KOD) continue;
        return s;
    }
    return nullptr;
}

// The five arguments together form the parcel's key, and a difference in one of them makes a new
// parcel. A new parcel has only its key filled; LV, Kultura and Plocha are for the caller to set.
// The result is never null and already belongs to the set.
TParcely* TParcelyMN::NajdiNeboVytvorParcelu(const QString& parCis, const QString& parPodl, int par_SKU_KN,
    const QString& pkParCis, const QString& pkParPodl)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* p = dynamic_cast<TParcely*>(Get(i)); p && p->m_texts.Get(TParcely::kParCis) == parCis
            && p->m_texts.Get(TParcely::kParPodl) == parPodl && p->m_c.FPar_SKU_KN == par_SKU_KN
            && p->m_texts.Get(TParcely::kPkParCis) == pkParCis
            && p->m_texts.Get(TParcely::kPkParPodl) == pkParPodl)
            return p;
    auto* p = new TParcely();
    p->m_texts.Set(TParcely::kParCis, parCis);
    p->m_texts.Set(TParcely::kParPodl, parPodl);
    p->m_c.FPar_SKU_KN = par_SKU_KN;
    p->m_texts.Set(TParcely::kPkParCis, pkParCis);
    p->m_texts.Set(TParcely::kPkParPodl, pkParPodl);
    AddElement(p);
    return p;
}

void TTransforDleMajiteleMN::vypisSeDoMema(QStringList& lines)
{
    // The total counts all elements, and each line carries the element's index in the set, so the
    // trace shows the positions used by Mark.
    lines << QStringLiteral("pocet TTransforDleMajiteleMN =") + QString::number(Count());
    for (int i = 0; i < Count(); ++i)
        if (auto* t = dynamic_cast<TTransforDleMajitele*>(Get(i)))
            lines << QString::number(i) + QLatin1Char('.') + t->celeOzn();
}

// ---------------------------------------------------------------- routines

TMajPoPorostechMN* CreateMajPoPorostechFromSet(TLesniMnozina* source)
{
    // Held by unique_ptr so that the early return below frees it; release() hands the set to the
    // caller, who must delete it.
    auto out = std::make_unique<TMajPoPorostechMN>();
    // A null or empty source gives an empty set, while null is returned only when the first
    // element lacks ODD or DIL.
    if (!source || source->Count() == 0) return out.release();
    // Only the first element is examined, which assumes that the set is uniform in ODD and DIL.
    // POR is optional and is tested on each element.
    TElement* first = source->Get(0);
    for (const char* prop : {"ODD", "DIL"}) {
        if (!first->HasPropertyByName(QString::fromLatin1(prop))) {
            ShowMessageAfterBeeps(QStringLiteral("Množina neobsahuje prvky s Propertou \"")
                + QString::fromLatin1(prop) + QLatin1Char('"'));
            return nullptr;
        }
    }
    for (int i = 0; i < source->Count(); ++i) {
        TElement* e = source->Get(i);
        auto* s = new TMajPoPorostech();
        s->Set(DigitsToIntSafe(e->GetPropertyStringByName(QStringLiteral("ODD"))),
            e->GetPropertyStringByName(QStringLiteral("DIL")),
            e->HasPropertyByName(QStringLiteral("POR")) ? e->GetPropertyStringByName(QStringLiteral("POR"))
                                                        : QString());
        out->AddElement(s);
    }
    return out.release();
}

// Reads from the table's current record to the end, so the caller positions the table first and
// finds it at the end afterwards. A table without ODD gives an empty set. The caller takes over
// the returned set.
TMajPoPorostechMN* ReadMajPoPorostechFromTable(TDataSet& table)
{
    auto out = std::make_unique<TMajPoPorostechMN>();
    TField* odd = table.FindField(QStringLiteral("ODD"));
    if (!odd) return out.release();
    TField* dil = table.FindField(QStringLiteral("DIL"));
    // POR is looked up only when DIL exists, since a stand letter has no meaning without the part
    // before it.
    TField* por = dil ? table.FindField(QStringLiteral("POR")) : nullptr;
    for (; !table.Eof(); table.Next()) {
        auto* s = new TMajPoPorostech();
        s->Set(odd->IsNull() ? 0 : DigitsToIntSafe(odd->AsString()), dil ? dil->AsString() : QString(),
            por ? por->AsString() : QString());
        out->AddElement(s);
    }
    return out.release();
}

// Opens a table file read-only and loads its stands. A std::exception on the way ends in an empty
// set, so the result is never null and looks the same as that of a table with no records.
TMajPoPorostechMN* LoadMajPoPorostechFromTable(const QString& fileName)
{
    try {
        dx::tables::TTable t;
        const QFileInfo fi(fileName);
        // The directory serves as the database and the file name as the table in it; the absolute
        // path keeps a relative name working.
        t.SetDatabaseName(fi.absolutePath());
        t.SetTableName(fi.fileName());
        t.SetReadOnly(true);
        t.Open();
        t.First();
        TMajPoPorostechMN* s = ReadMajPoPorostechFromTable(t);
        t.Close();
        return s;
    } catch (const std::exception&) {
        return new TMajPoPorostechMN();
    }
}

// Exact, case-sensitive search by ODD, DIL and POR from the end of the list. The fourth argument
// is accepted but not compared, so entries are told apart only by those three. A null list simply
// finds nothing.
TMajPoPorostech* FindStandInList(
    int odd, const QString& dil, const QString& por, const QString&, TMajPoPorostechMN* list)
{
    if (!list) return nullptr;
    for (int i = list->Count() - 1; i >= 0; --i)
        if (auto* s = dynamic_cast<TMajPoPorostech*>(list->Get(i));
            s && s->m_c.FODD == odd && s->DIL() == dil && s->POR() == por)
            return s;
    return nullptr;
}

QString PadMajKod15(const QString& kod) { return PadLeft(kod, 15, QLatin1Char('0')); }

// Cuts a name by position without judging it: leading ASCII digits, one character for dil, then
// either one character for por or, if a digit follows, none. What remains goes to psk. "12Ab"
// gives 12, A, b; "12A1a" gives 12, A and psk "1a"; "12Ab1" fills both por and psk, which
// CheckPorostName refuses.
void SplitPorostName(const QString& name, QString& odd, QString& dil, QString& por, QString& psk)
{
    odd.clear();
    dil.clear();
    por.clear();
    psk.clear();
    int i = 0;
    while (i < name.size() && name.at(i).isDigit() && name.at(i).unicode() < 128) odd += name.at(i++);
    if (i < name.size()) dil = name.at(i++);
    if (i >= name.size()) return;
    if (!name.at(i).isDigit()) {
        por = name.at(i++);
        psk = name.mid(i);
    } else {
        psk = name.mid(i);
    }
}

// Splits the name and accepts it if it has a number, a dil that is not a small letter a to z, and
// exactly one of por and psk. The first failed test decides the message. The parts stay filled on
// failure too, and psk is replaced by its normalized form only on success.
bool CheckPorostName(
    const QString& name, QString& odd, QString& dil, QString& por, QString& psk, QString& error)
{
    error.clear();
    SplitPorostName(name, odd, dil, por, psk);
    const QString start = QStringLiteral("Jmeno porostu nebo porostni skupiny \"") + name + QLatin1Char('"');
    if (odd.isEmpty())
        error = start + QStringLiteral(" musí obsahovat císlo oddělení.");
    else if (dil.isEmpty())
        error = start + QStringLiteral(" musí obsahovat označení dílce.");
    else if (dil.at(0) >= QLatin1Char('a') && dil.at(0) <= QLatin1Char('z'))
        error = start + QStringLiteral(" musí být označení dílce velkým písmenem.");
    else if (por.isEmpty() && psk.isEmpty())
        error = QStringLiteral("V \"") + name
            + QStringLiteral("\" musí být jméno porostu nebo porostni skupiny.");
    else if (!por.isEmpty() && !psk.isEmpty())
        error = QStringLiteral("V \"") + name + QStringLiteral("\" je jméno porostu \"") + por
            + QStringLiteral("\" a zaroveň jméno por.skupiny \"\" Může být uvedeno buď jedno nebo druhé.");
    else if (!psk.isEmpty()) {
        const QString norm = NormalizePSKMark(psk);
        bool ok = true;
        // The mark may join several groups with "/", and each must pass. A part has exactly three
        // characters: a space or digit, a digit, then a space or a letter a to z. So " 1a" and "12
        // " are good, while "1a" fails on length.
        for (const QString& part : norm.split(QLatin1Char('/'))) {
            const bool good = part.size() == 3 && (part.at(0) == QLatin1Char(' ') || part.at(0).isDigit())
                && part.at(1).isDigit()
                && (part.at(2) == QLatin1Char(' ')
                    || (part.at(2) >= QLatin1Char('a') && part.at(2) <= QLatin1Char('z')));
            ok = ok && good;
        }
        if (!ok)
            error = QStringLiteral("V \"") + name + QStringLiteral("\" je jméno porostní skupiny  \"") + psk
                + QStringLiteral("\" uvedeno chybně. ");
        else
            psk = norm;
    }
    return error.isEmpty();
}

bool HasWordNotInList(const QString& oldText, const QString& newText)
{
    // The space added at the end lets the last word be matched as well, and the space after the
    // searched word keeps "12A" from being found in "12Ab".
    const QString hay = newText.trimmed() + QLatin1Char(' ');
    for (const QString& w : oldText.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!hay.contains(w + QLatin1Char(' '))) return true;
    return false;
}

namespace {
// Tracing is optional: with a null status object nothing is shown.
void Trace(QObject* status, const QString& text)
{
    if (status) ShowStatusText(text, status);
}

// Records that a stand now belongs to the given owner. Rows of that stand are first marked
// BudeSmazan1; then the new owner's row is marked bylNoveZaveden, or inserted if there is none. A
// null set makes the call do nothing.
void Mark(const QString& majKod, int majDruh, int odd, const QString& dil, const QString& por,
    TTransforDleMajiteleMN* set, QObject* status, bool warnOdd)
{
    if (!set) return;
    Trace(status, QStringLiteral("jsem v ZName1PorTransformace"));
    // Finds the block of rows with this ODD, so the set must be in ODD order. The result is left
    // in FIndexPrvniho and FPocet of the set itself.
    set->PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(
        QStringLiteral("ODD"), odd, set->FIndexPrvniho, set->FPocet);
    Trace(status,
        QStringLiteral("FIndexPrvniho je ") + QString::number(set->FIndexPrvniho)
            + QStringLiteral(" FPocet je ") + QString::number(set->FPocet));
    // The range is clamped to the set, so a negative index or count yields an empty or shortened
    // range instead of an access outside it.
    const int first = std::max(0, set->FIndexPrvniho);
    const int end = std::min(set->Count(), first + std::max(0, set->FPocet));
    for (int i = first; i < end; ++i) {
        auto* t = dynamic_cast<TTransforDleMajitele*>(set->Get(i));
        if (!t || t->m_texts.Get(TTransforDleMajitele::kDIL) != dil
            || t->m_texts.Get(TTransforDleMajitele::kPOR) != por)
            continue;
        // This also hits the new owner's own row if it exists. The second loop corrects that, so
        // the two loops must keep their order.
        t->Zmena = BudeSmazan1;
        Trace(status,
            QStringLiteral("majK=") + t->m_texts.Get(TTransforDleMajitele::kMAJ_KOD) + QStringLiteral("majD=")
                + QString::number(t->m_c.FMAJ_DRUH) + QStringLiteral(" odd=") + QString::number(odd)
                + QStringLiteral(",dil=") + dil + QStringLiteral(",por=") + por
                + QStringLiteral(", bude smazan"));
    }
    const QString line = QStringLiteral("MAJ_kod=") + majKod + QStringLiteral("dr=")
        + QString::number(majDruh) + QStringLiteral("odd=") + QString::number(odd) + QStringLiteral(",dil=")
        + dil + QStringLiteral(",por=") + por;
    for (int i = first; i < end; ++i) {
        auto* t = dynamic_cast<TTransforDleMajitele*>(set->Get(i));
        if (t && t->m_texts.Get(TTransforDleMajitele::kDIL) == dil
            && t->m_texts.Get(TTransforDleMajitele::kPOR) == por
            && t->m_texts.Get(TTransforDleMajitele::kMAJ_KOD) == majKod && t->m_c.FMAJ_DRUH == majDruh) {
            t->Zmena = bylNoveZaveden;
            Trace(status, line + QStringLiteral(" nove zaveden a ex "));
            // With warnOdd the caller asks to be told when the owner already had a row for this
            // stand.
            if (warnOdd) ShowMessageAfterBeeps(QStringLiteral("tohle je divnost"));
            return;
        }
    }
    auto* t = new TTransforDleMajitele();
    t->m_c.FODD = odd;
    t->m_texts.Set(TTransforDleMajitele::kDIL, dil);
    t->m_texts.Set(TTransforDleMajitele::kPOR, por);
    t->m_texts.Set(TTransforDleMajitele::kMAJ_KOD, majKod);
    t->m_c.FMAJ_DRUH = majDruh;
    t->Zmena = bylNoveZaveden;
    // Inserting right behind the block keeps rows of equal ODD together, as the next search
    // requires. With the block at indexes 5 to 7, end is 8, the row goes to 8 and FPocet rises
    // from 3 to 4.
    set->InsertElement(std::min(end, set->Count()), t);
    ++set->FPocet;
    Trace(status, line + QStringLiteral("  do TransDleMaj"));
}
}  // namespace

void MarkTransforDleMajitele(const QString& majKod, int majDruh, int odd, const QString& dil,
    const QString& por, TTransforDleMajiteleMN* set, QObject* status, bool warnTwice)
{
    Mark(majKod, majDruh, odd, dil, por, set, status, warnTwice);
}

// Returns true when the name is well formed, which does not depend on the set: with a null set
// nothing is marked. On false the reason is in error and showing it is left to the caller.
bool MarkTransforDleMajiteleByPorostName(const QString& majKod, int majDruh, const QString& name,
    TTransforDleMajiteleMN* set, QString& error, QObject* status)
{
    QString odd, dil, por, psk;
    const bool ok = CheckPorostName(name, odd, dil, por, psk, error);
    // A psk is only reported here; it is not passed on, as the change rows are matched by DIL and
    // POR.
    if (!psk.isEmpty())
        ShowMessageAfterBeeps(
            QStringLiteral("transformaci je VPSKkont<>\"\"  VPSKkont<>\"") + psk + QLatin1Char('"'));
    if (!ok) return false;
    Mark(majKod, majDruh, odd.toInt(), dil, por, set, status, false);
    return true;
}

// Marks each stand of a space-separated list for one owner. A bad name is shown and skipped while
// the others are still marked, so false does not mean that nothing changed. With a null set it
// only checks the names.
bool CheckPorostNameList(
    const QString& majKod, int majDruh, const QString& names, TTransforDleMajiteleMN* set, QObject* status)
{
    bool result = true;
    for (const QString& w : names.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString error;
        if (!MarkTransforDleMajiteleByPorostName(majKod, majDruh, w, set, error, status)) {
            ShowMessageAfterBeeps(error);
            result = false;
        }
    }
    return result;
}

// Takes the stand's entries out of the main lists of all owners and returns them in a new set the
// caller must delete, or null if there were none. The OLH lists are not touched, so the caller has
// to clear the entries from them.
TMajPoPorostechMN* ExtractPorostEntries(TmajetkyMN* owners, int odd, const QString& dil, const QString& por)
{
    if (!owners) return nullptr;
    TMajPoPorostechMN* out = nullptr;
    for (int i = 0; i < owners->Count(); ++i) {
        auto* m = dynamic_cast<Tmajetky*>(owners->Get(i));
        if (!m) continue;
        TMajPoPorostechMN* list = m->MajPoPorostechMN();
        // Runs backwards because removing an entry shifts those behind it; going forward would
        // skip the next one.
        for (int j = list->Count() - 1; j >= 0; --j) {
            auto* s = dynamic_cast<TMajPoPorostech*>(list->Get(j));
            if (!s || s->m_c.FODD != odd || s->DIL() != dil || s->POR() != por) continue;
            if (!out) out = new TMajPoPorostechMN();
            out->AddElement(s);
            list->RemoveElement(s);
        }
    }
    return out;
}

// Finds who holds the stand. The loop goes through all owners, so if several hold it, the last one
// and its entry are returned. Without a match both the result and owner are null.
TMajPoPorostech* FindPorostOwnerEntry(
    TmajetkyMN* owners, int odd, const QString& dil, const QString& por, Tmajetky*& owner)
{
    owner = nullptr;
    TMajPoPorostech* found = nullptr;
    if (!owners) return nullptr;
    for (int i = 0; i < owners->Count(); ++i) {
        auto* m = dynamic_cast<Tmajetky*>(owners->Get(i));
        if (!m) continue;
        if (TMajPoPorostech* s = FindStandInList(odd, dil, por, QString(), m->MajPoPorostechMN())) {
            found = s;
            owner = m;
        }
    }
    return found;
}

namespace {

// Shared by two refusals: a list changed other than at its end, and more than one stand added at
// once. It is held as UTF-8 bytes, hence fromUtf8 where it is shown.
const char kVracim[] = "Porosty majitele jsou chybně. Vracím původní. Při jednom entru se nesmí připisovat "
                       "více 1 porost. Nutno stisknout enter po zadání každého porostu.  Vracím původní "
                       "seznam porostů u majitele.";

// NamePorostu puts a space before the first stand, while an edited text may have lost it. Removing
// leading spaces on both sides keeps that from counting as a change.
QString BezUvodnichMezer(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    return text.mid(i);
}

// One stand's designation: the compartment number, then the sub-compartment
// and the stand, each a letter or "-". Empty error: valid; the rest after
// the stand comes back in rest.
QString CtiOznaceniPorostu(const QString& text, int& odd, QString& dil, QString& por, QString& rest)
{
    odd = 0;
    dil.clear();
    por.clear();
    rest.clear();
    int i = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++i;
    bool ok = false;
    // A number too large for int also leaves ok false and gets the same message as a missing one.
    if (i > 0) odd = text.left(i).toInt(&ok);
    if (!ok) return QStringLiteral("V přidávaném porostu jste nezadal číslo oddělení.");
    auto znak = [](QChar c) { return c.isLetter() || c == QLatin1Char('-'); };
    if (i >= text.size())
        return QStringLiteral("V přidávaném porostu jste nezadal označení dílce a porostu.");
    if (!znak(text.at(i))) return QStringLiteral("V přidávaném porostu jste nezadal správně označení dílce.");
    // Letter case is corrected here instead of refused as in CheckPorostName: "12aB" gives A and
    // b. On a later error the parts read so far stay filled, and the caller writes them to its
    // trace.
    dil = text.at(i++).toUpper();
    if (i >= text.size()) return QStringLiteral("V přidávaném porostu jste nezadal označení porostu.");
    if (!znak(text.at(i)))
        return QStringLiteral("V přidávaném porostu jste nezadal správně označení porostu.");
    por = text.at(i++).toLower();
    rest = text.mid(i);
    return {};
}

}  // namespace

// Moves one stand, typed at the end of the owner's list, to that owner. All refusals come before
// the first change, so false means the lists are untouched. The order afterwards is: take the
// entries from the main lists, clear them from the OLH lists, add them to the new owner, then
// record the change.
bool OpravMajetkyPodleNamePorostu(TmajetkyMN* owners, Tmajetky* owner, const QString& text,
    TTransforDleMajiteleMN* transformace, QStringList* trace)
{
    if (!owners || !owner) return false;
    auto stopa = [trace](const QString& line) {
        if (trace) *trace << line;
    };
    const QString kod = owner->Text(Tmajetky::kMAJ_KOD_C).trimmed();
    if (kod.isEmpty()) {
        ShowMessageAfterBeeps(QStringLiteral("Napřed vyplň číslo majitele."));
        return false;
    }
    // Only an addition at the end of the list is a move: a list changed
    // otherwise would drop stands nobody else takes.
    const QString predchozi = BezUvodnichMezer(owner->NamePorostu());
    const QString novy = BezUvodnichMezer(text);
    // With "12Ab" held, "12Ab 13Cd" leaves " 13Cd" as the addition, whereas "13Cd" alone or a
    // changed first stand is refused.
    if (!novy.startsWith(predchozi)) {
        ShowMessageAfterBeeps(QString::fromUtf8(kVracim));
        return false;
    }
    QString pridany = novy.mid(predchozi.size());
    // Spaces inside the addition do not matter, so "13 Cd" reads as "13Cd". Two stands run
    // together as "13Cd14Ef", and the second then turns up in zbytek and causes the refusal below.
    pridany.remove(QLatin1Char(' '));
    // Nothing but spaces was added: no move and no message.
    if (pridany.isEmpty()) return false;
    int odd = 0;
    QString dil, por, zbytek;
    const QString chyba = CtiOznaceniPorostu(pridany, odd, dil, por, zbytek);
    stopa(QStringLiteral("vODD=") + QString::number(odd) + QStringLiteral(" vDIL=") + dil
        + QStringLiteral(" vPOR=") + por);
    const bool vPoradku = chyba.isEmpty() && zbytek.isEmpty();
    stopa(vPoradku ? QStringLiteral("namevPoradku=ANO") : QStringLiteral("namevPoradku=NE"));
    if (!chyba.isEmpty()) {
        ShowMessageAfterBeeps(chyba);
        return false;
    }
    // More than one stand at one Enter: none is taken.
    if (!zbytek.isEmpty()) {
        ShowMessageAfterBeeps(QString::fromUtf8(kVracim));
        return false;
    }
    Tmajetky* drzitel = nullptr;
    // The stand must already be held by some owner in the set; typing its name cannot create a new
    // one.
    if (!FindPorostOwnerEntry(owners, odd, dil, por, drzitel)) {
        ShowMessageAfterBeeps(QStringLiteral("Nenasel jsem porost") + pridany
            + QStringLiteral(". Vracím původní seznam porostů u majitele."));
        return false;
    }
    // Checked while the lists are still unchanged, since a move that cannot be recorded is not
    // made.
    if (!transformace) {
        ShowMessageAfterBeeps(QStringLiteral("Porost ") + pridany
            + QStringLiteral(" nelze převést: změny vlastníků porostů nejsou načteny. Vracím původní seznam "
                             "porostů u majitele."));
        return false;
    }
    stopa(QStringLiteral("našel jsem to"));
    const int druh = DigitsToIntSafe(owner->Text(Tmajetky::kMAJ_DRUH_C));
    // The unique_ptr owns only the carrying set. The loop further down moves its entries out, so
    // the set is empty by the time it is destroyed.
    std::unique_ptr<TMajPoPorostechMN> vzate(ExtractPorostEntries(owners, odd, dil, por));
    // The former owners' forest managers no longer care for the stand.
    for (int i = 0; vzate && i < owners->Count(); ++i) {
        auto* m = dynamic_cast<Tmajetky*>(owners->Get(i));
        for (int w = 1; m && w <= 3; ++w) {
            // The lookup that does not create is used here, so owners without OLH lists do not
            // gain empty ones.
            TMajPoPorostechMN* olh = m->BMajPoPorostechOLHMN(w);
            for (int j = 0; olh && j < vzate->Count(); ++j)
                if (olh->IndexOf(vzate->Get(j)) >= 0) olh->RemoveElement(vzate->Get(j));
        }
    }
    TMajPoPorostechMN* seznam = owner->MajPoPorostechMN();
    // Taken from the last entry back: in the order the owners held them.
    while (vzate && vzate->Count() > 0) {
        auto* z = static_cast<TMajPoPorostech*>(vzate->Get(vzate->Count() - 1));
        // The entry carries its owner's code and kind, and searches compare them, so both are
        // rewritten before it joins the new list. Its other fields, such as JP1 and KU_KOD, go
        // along unchanged.
        z->m_texts.Set(TMajPoPorostech::kMAJ_KOD, kod);
        z->m_c.FMAJ_DRUH = druh;
        seznam->AddElement(z);
        vzate->RemoveElement(z);
    }
    MarkTransforDleMajitele(kod, druh, odd, dil, por, transformace, nullptr, false);
    // The dump follows the marking, so the trace shows the state after the move.
    if (trace) transformace->vypisSeDoMema(*trace);
    return true;
}

// Tidies a typed list of stands: "12ab13CD" gives "12Ab 13Cd". Parts of a wrong shape are still
// put into the result, and valid tells whether the text can be relied on; text with nothing left
// after filtering is not valid.
QString ParsePorostName(const QString& text, bool& valid)
{
    QString rest = KeepAlphanumeric(text);
    valid = !rest.isEmpty();
    QString out;
    while (!rest.isEmpty()) {
        if (rest.size() == 1) break;
        int cut = rest.size();
        // A new name begins where a digit follows a letter. In "12ab13cd" that is index 4, so the
        // part is "12ab" and the rest "13cd".
        for (int i = 1; i < rest.size(); ++i)
            if (rest.at(i).isDigit() && rest.at(i - 1).isLetter()) {
                cut = i;
                break;
            }
        QString part = rest.left(cut);
        rest = rest.mid(cut);
        int d = 0;
        while (d < part.size() && part.at(d).isDigit()) ++d;
        // A part is good when it is one or more digits followed by exactly two letters; "12a" and
        // "12abc" both fail.
        const bool ok = part.size() > 2 && d > 0 && part.size() - d == 2 && part.at(d).isLetter()
            && part.at(d + 1).isLetter();
        if (!ok) valid = false;
        if (part.size() >= 2) {
            // The last two characters become a capital and a small letter. This is done to bad
            // parts of at least two characters as well, where digits simply stay as they are.
            part[part.size() - 2] = part.at(part.size() - 2).toUpper();
            part[part.size() - 1] = part.at(part.size() - 1).toLower();
        }
        out += part;
        if (!rest.isEmpty()) out += QLatin1Char(' ');
    }
    return out;
}
