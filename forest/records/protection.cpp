/*
 * Computes the nature-protection values that areal records publish as columns, and sets, tests and
 * clears them. The column routines receive a generic element, cast it and work on three kinds of
 * storage: numbers in m_cPlosny, texts in Texts() and the child lists for EVL, NPP and NPR.
 * DerivedNpZone feeds the zone columns, the summary, the code texts and the 2020 predicate, so
 * they agree on one zone. ReadProtectionText and ReadCodeErrors share one table of text rules
 * keyed by column name. The zoning and stand-wide routines also reach from a record to its stand,
 * or from a stand to its areal records.
 */
#include "forest/records/protection.h"

#include "forest/codes/text.h"
#include "forest/records/categories.h"
#include "forest/records/records.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <functional>

namespace dx::protect {

namespace {

// The cast is unchecked, so a column routine that uses it may only be attached to classes derived
// from TLesniPlosnyPrvek. The two stand routines below cast to TPorost instead.
TLesniPlosnyPrvek* Areal(TElement* record) { return static_cast<TLesniPlosnyPrvek*>(record); }

QString WithoutBlanks(QString t)
{
    t.remove(QLatin1Char(' '));
    return t;
}

// Compares exactly, so " 0" would count as a value. Callers pass text that has already been
// through WithoutBlanks or DerivedNpZone.
bool EmptyOrZero(const QString& t) { return t.isEmpty() || t == QLatin1String("0"); }

QString Number(qint32 n) { return QString::number(n); }

QString CodeText(TLesniPlosnyPrvek* r, TCodeList list, const char* listName, const QString& code)
{
    return dx::categ::CodeListText(r, list, QString::fromLatin1(listName), code);
}

// The texts of every number of a code list, joined by the print line break;
// empty for an empty list.
QString ListTexts(TLesniPlosnyPrvek* r, TNasobny_LongIntMN* set, QString (TLesniPlosnyPrvek::*name)(int))
{
    // The getter receives the row index, not the code, so it must belong to the same list as the
    // set. Rows named Niva and Hora give "Niva@$&Hora".
    QStringList parts;
    for (int i = 0; i < set->Count(); ++i) parts << (r->*name)(i);
    return parts.join(QStringLiteral("@$&"));
}

// The summary keys in their fixed order.
enum Key { kEVL, kPO, kCHKO, kCHKOZ, kNP, kNPZ, kNPZ2020, kNPP, kNPR, kPP, kPR, kSCHU, kKeys };
// Indexed by Key, so both lists must keep the same order. The closing colon is part of the key and
// keeps "NP-Z:" from matching the start of "NP-Z2020:".
const char* const kKeyText[kKeys]
    = {"EVL:", "PO:", "CHKO:", "CHKO-Z:", "NP:", "NP-Z:", "NP-Z2020:", "NPP:", "NPR:", "PP:", "PR:", "SCHU:"};

// The value after "; " + key up to the next "; " (or the end); empty when
// the key does not occur.
QString ValueOf(const QString& t, const char* key)
{
    // The leading separator ties the key to the start of an item. If a key occurs twice, the first
    // occurrence wins.
    const QString marker = QStringLiteral("; ") + QLatin1String(key);
    const int at = t.indexOf(marker);
    if (at < 0) return QString();
    const int from = at + marker.size();
    const int end = t.indexOf(QStringLiteral("; "), from);
    // The last item needs no separator: in "; PO:7" the value runs to the end. A semicolon without
    // a following blank does not end a value.
    return end < 0 ? t.mid(from) : t.mid(from, end - from);
}

}  // namespace

QString DerivedNpZone(TLesniPlosnyPrvek* r)
{
    // Any other text is returned without a check against the code list: "B 1" gives "B1", whatever
    // the old zone number says.
    QString s = WithoutBlanks(r->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020));
    if (s.isEmpty()) s = QStringLiteral("0");
    if (s != QLatin1String("0")) return s;
    switch (r->m_cPlosny.FNP_Z_KOD1) {
    case 1:
        return QStringLiteral("A");
    case 2:
        return QStringLiteral("B");
    case 3:
        return QStringLiteral("C");
    case 4:
        return QStringLiteral("D");
    default:
        // Here s is "0", so an old zone of 0 or 7 gives "0" and the result is never empty.
        return s;
    }
}

QString Summary(TLesniPlosnyPrvek* r)
{
    const TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    QString out;
    auto item
        = [&](Key k, const QString& v) { out += QLatin1String(kKeyText[k]) + v + QStringLiteral("; "); };
    // Zero stands for no code and is left out. SetSummary turns the missing key back into zero, so
    // the round trip keeps the field.
    auto number = [&](Key k, qint32 n) {
        if (n != 0) item(k, Number(n));
    };
    auto list = [&](Key k, TNasobny_LongIntMN* set) {
        const QString v = set->CISLO_LongIntVcetnePrekryvuLom();
        if (!v.isEmpty()) item(k, v);
    };
    list(kEVL, r->EVL_KODmn());
    number(kPO, c.FPO_KOD);
    number(kCHKO, c.FCHKO_KOD);
    number(kCHKOZ, c.FCHKO_Z_KOD);
    number(kNP, c.FNP_KOD);
    number(kNPZ, c.FNP_Z_KOD1);
    // The derived zone goes out, not the stored one. With no stored zone and old zone 3 the text
    // holds "NP-Z:3; NP-Z2020:C; ", and writing it back through SetSummary stores the "C", which
    // from then on takes precedence over the old number.
    const QString zone = DerivedNpZone(r);
    if (!EmptyOrZero(zone)) item(kNPZ2020, zone);
    list(kNPP, r->NPP_KODmn());
    list(kNPR, r->NPR_KODmn());
    number(kPP, c.FPP_KOD);
    number(kPR, c.FPR_KOD);
    number(kSCHU, c.FSCHU_KOD);
    return out;
}

void SetSummary(TLesniPlosnyPrvek* r, const QString& text)
{
    // Gives the first item the same marker as the others: "PO:7" becomes "; PO:7", which ValueOf
    // can find.
    const QString t = QStringLiteral("; ") + text;
    QString v[kKeys];
    // A missing key leaves an empty value here, and the assignments below run for all keys, so a
    // partial text replaces the whole protection of the record instead of adding to it.
    for (int k = 0; k < kKeys; ++k) v[k] = ValueOf(t, kKeyText[k]);
    TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    r->EVL_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(v[kEVL]);
    c.FPO_KOD = DigitsAsNumber(v[kPO]);
    c.FCHKO_KOD = DigitsAsNumber(v[kCHKO]);
    c.FCHKO_Z_KOD = DigitsAsNumber(v[kCHKOZ]);
    c.FNP_KOD = DigitsAsNumber(v[kNP]);
    c.FNP_Z_KOD1 = DigitsAsNumber(v[kNPZ]);
    // Stored as written, blanks included; DerivedNpZone removes them on reading.
    r->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, v[kNPZ2020]);
    r->NPP_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(v[kNPP]);
    r->NPR_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(v[kNPR]);
    c.FPP_KOD = DigitsAsNumber(v[kPP]);
    c.FPR_KOD = DigitsAsNumber(v[kPR]);
    c.FSCHU_KOD = DigitsAsNumber(v[kSCHU]);
}

// ---- column routines -------------------------------------------------------------------

TPropValue ReadNpZoneCode(TElement* record, const TColumnDef&)
{
    return TPropValue(DerivedNpZone(Areal(record)));
}

// Blanks are ignored only for the comparison; the text returned is the stored one. An empty or "0"
// side gives way to the other, and when the stand has no zoning the record's own text is returned
// even if it is empty too.
TPropValue ReadNpZoning(TElement* record, const TColumnDef&)
{
    TLesniPlosnyPrvek* r = Areal(record);
    const QString& own = r->Texts().Get(TLesniPlosnyPrvek_FNP_ZONA_2020);
    TPorost* p = r->OwnerPorost();
    if (!p) return TPropValue(own);
    const QString& stands = p->Texts().Get(TPorost_FZONACE);
    const QString s = WithoutBlanks(stands);
    const QString e = WithoutBlanks(own);
    if (EmptyOrZero(s)) return TPropValue(own);
    if (EmptyOrZero(e)) return TPropValue(stands);
    if (e == s) return TPropValue(own);
    // Reading has a side effect here: each read of a conflicting record, say stand "B" and record
    // "A", shows the message again.
    dx::ui::ui().message(QStringLiteral("Chyba : NP_ZONA_2020 v porostu ") + p->CeleOznaceni()
        + QStringLiteral(" = ") + s + QStringLiteral(" se liší od NP_ZONA_2020 v  lesním plosnym Prvku =")
        + e);
    return TPropValue(QString());
}

// Both sides are set so that the next read of this record finds no conflict. Other areal records
// of the stand keep their own text, so one with a different zoning will conflict from then on.
void WriteNpZoning(TElement* record, const TColumnDef&, const TPropValue& value)
{
    TLesniPlosnyPrvek* r = Areal(record);
    const QString v = PropValueString(value);
    r->Texts().Set(TLesniPlosnyPrvek_FNP_ZONA_2020, v);
    if (TPorost* p = r->OwnerPorost()) p->Texts().Set(TPorost_FZONACE, v);
}

// Goes through ReadNpZoning, so a conflict shows its message here as well and then comes out as
// "0".
TPropValue ReadNpZoningXml(TElement* record, const TColumnDef& col)
{
    const QString v = PropValueString(ReadNpZoning(record, col));
    return TPropValue(WithoutBlanks(v).isEmpty() ? QStringLiteral("0") : v);
}

TPropValue ReadSchuXml(TElement* record, const TColumnDef&)
{
    const qint32 n = Areal(record)->m_cPlosny.FSCHU_KOD;
    return TPropValue(n == 0 ? QString() : Number(n));
}

void WriteSchuXml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    Areal(record)->m_cPlosny.FSCHU_KOD = DigitsAsNumber(PropValueString(value));
}

// The two numbers are joined without a separator and zeros are kept: code 12 with zone 2 gives
// "122", and a record with neither gives "00".
TPropValue ReadChkoWithZone(TElement* record, const TColumnDef&)
{
    const TLesniPlosnyPrvekCols& c = Areal(record)->m_cPlosny;
    return TPropValue(Number(c.FCHKO_KOD) + Number(c.FCHKO_Z_KOD));
}

TPropValue ReadNpWithZone(TElement* record, const TColumnDef&)
{
    TLesniPlosnyPrvek* r = Areal(record);
    return TPropValue(Number(r->m_cPlosny.FNP_KOD) + DerivedNpZone(r));
}

TPropValue ReadSummary(TElement* record, const TColumnDef&) { return TPropValue(Summary(Areal(record))); }

void WriteSummary(TElement* record, const TColumnDef&, const TPropValue& value)
{
    SetSummary(Areal(record), PropValueString(value));
}

// CHKO and NP are not among the kinds listed. The three lists count as present by their rows, so a
// row holding the number 0 is enough; each name is followed by a blank, as in "EVL PO ".
TPropValue ReadKindsPresent(TElement* record, const TColumnDef&)
{
    TLesniPlosnyPrvek* r = Areal(record);
    const TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    QString out;
    if (r->EVL_KODmn()->Count() > 0) out += QStringLiteral("EVL ");
    if (c.FPO_KOD != 0) out += QStringLiteral("PO ");
    if (r->NPP_KODmn()->Count() > 0) out += QStringLiteral("NPP ");
    if (r->NPR_KODmn()->Count() > 0) out += QStringLiteral("NPR ");
    if (c.FPP_KOD != 0) out += QStringLiteral("PP ");
    if (c.FPR_KOD != 0) out += QStringLiteral("PR ");
    if (c.FSCHU_KOD != 0) out += QStringLiteral("SCHU ");
    return TPropValue(out);
}

namespace {

struct TTextRule {
    std::function<QString(TLesniPlosnyPrvek*)> read;
};

// A code's text in its code list; with forPrint, empty for code 0.
std::function<QString(TLesniPlosnyPrvek*)> NameOf(
    qint32 TLesniPlosnyPrvekCols::*field, TCodeList list, const char* listName, bool forPrint)
{
    // Captures by value because the function lives on in the static table after the arguments are
    // gone. Only the pointer of listName is copied, so it must point to a string literal or
    // something equally long-lived.
    return [=](TLesniPlosnyPrvek* r) {
        const qint32 code = r->m_cPlosny.*field;
        // Without this test code 0 is looked up like any other, which matters where a list has a
        // row for 0.
        if (forPrint && code == 0) return QString();
        return CodeText(r, list, listName, Number(code));
    };
}

// Built on the first call and constant afterwards, so references and iterators into it stay valid.
// A key must equal the column name in ReadProtectionText exactly, including case.
const QHash<QByteArray, TTextRule>& TextRules()
{
    static const QHash<QByteArray, TTextRule> rules = [] {
        using C = TLesniPlosnyPrvekCols;
        QHash<QByteArray, TTextRule> h;
        struct Plain {
            const char* name;
            qint32 C::*field;
            TCodeList list;
            const char* listName;
        };
        const Plain plain[] = {
            {"PO", &C::FPO_KOD, TCodeList::TB_PO, "TB_PO"},
            {"CHKO", &C::FCHKO_KOD, TCodeList::TB_CHKO, "TB_CHKO"},
            {"NP", &C::FNP_KOD, TCodeList::TB_NP, "TB_NP"},
            {"PP", &C::FPP_KOD, TCodeList::TB_PP, "TB_PP"},
            {"PR", &C::FPR_KOD, TCodeList::TB_PR, "TB_PR"},
            {"SCHU", &C::FSCHU_KOD, TCodeList::TB_Schu, "TB_Schu"},
        };
        // Each row makes two rules: "PO" gives PO_Nazev, which looks up code 0 too, and
        // PO_Nazev_QFV, which is empty for it.
        for (const Plain& p : plain) {
            const QByteArray base = QByteArray(p.name) + "_Nazev";
            h.insert(base, {NameOf(p.field, p.list, p.listName, false)});
            h.insert(base + "_QFV", {NameOf(p.field, p.list, p.listName, true)});
        }
        // Both old zone numbers are looked up in the same list, TB_ZONA1. Their print forms
        // further down give the number, not the text.
        h.insert("CHKO_Z_Nazev", {NameOf(&C::FCHKO_Z_KOD, TCodeList::TB_ZONA1, "TB_ZONA1", false)});
        h.insert("NP_Z_Nazev1", {NameOf(&C::FNP_Z_KOD1, TCodeList::TB_ZONA1, "TB_ZONA1", false)});
        h.insert("NP_Z_Nazev_2020", {[](TLesniPlosnyPrvek* r) {
            return CodeText(r, TCodeList::TB_ZONA_2020, "TB_ZONA_2020", DerivedNpZone(r));
        }});
        h.insert("CHKO_Z_KOD_QFV", {[](TLesniPlosnyPrvek* r) {
            const qint32 z = r->m_cPlosny.FCHKO_Z_KOD;
            return z == 0 ? QString() : Number(z);
        }});
        h.insert("NP_Z_KOD1_QFV", {[](TLesniPlosnyPrvek* r) {
            const qint32 z = r->m_cPlosny.FNP_Z_KOD1;
            return z == 0 ? QString() : Number(z);
        }});
        h.insert("NP_Z_KOD2020_QFV", {[](TLesniPlosnyPrvek* r) { return DerivedNpZone(r); }});
        h.insert("EVL_NazevMN_QFV", {[](TLesniPlosnyPrvek* r) {
            return ListTexts(r, r->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev);
        }});
        h.insert("NPP_NazevMN_QFV", {[](TLesniPlosnyPrvek* r) {
            return ListTexts(r, r->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev);
        }});
        h.insert("NPR_NazevMN_QFV", {[](TLesniPlosnyPrvek* r) {
            return ListTexts(r, r->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev);
        }});
        return h;
    }();
    return rules;
}

// The name must be a key of the table: value() returns a rule with an empty function for an
// unknown one, and calling that throws std::bad_function_call. ReadProtectionText, which takes
// names from columns, tests for this first.
QString Text(TLesniPlosnyPrvek* r, const char* name) { return TextRules().value(QByteArray(name)).read(r); }

}  // namespace

TPropValue ReadProtectionText(TElement* record, const TColumnDef& col)
{
    const auto it = TextRules().constFind(QByteArray(col.name));
    return TPropValue(it == TextRules().constEnd() ? QString() : it->read(Areal(record)));
}

TPropValue ReadCodeErrors(TElement* record, const TColumnDef&)
{
    TLesniPlosnyPrvek* r = Areal(record);
    const TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    QString out;
    // A text starting with "*" marks a code without an entry in its list. An empty text, as when
    // the list cannot be reached, is not reported.
    auto check = [&](const char* label, const QString& code, const QString& text) {
        if (text.startsWith(QLatin1Char('*')))
            out += QLatin1String(label) + code + QStringLiteral(" ,kod není v poradku.");
    };
    // The first name is the guard. The _QFV forms are empty for code 0, so an unset code is
    // skipped; the two old zones are guarded by their own text, so zone 0 is looked up as well and
    // needs a row in the list to pass.
    auto checkIf = [&](const char* when, const char* label, qint32 code, const char* text) {
        if (!Text(r, when).isEmpty()) check(label, Number(code), Text(r, text));
    };
    checkIf("PO_Nazev_QFV", "  PO=", c.FPO_KOD, "PO_Nazev");
    checkIf("CHKO_Nazev_QFV", "  CHKO=", c.FCHKO_KOD, "CHKO_Nazev");
    checkIf("CHKO_Z_Nazev", "  CHKO_Z=", c.FCHKO_Z_KOD, "CHKO_Z_Nazev");
    checkIf("NP_Nazev_QFV", "  NP=", c.FNP_KOD, "NP_Nazev");
    checkIf("NP_Z_Nazev1", "  NP_Z=", c.FNP_Z_KOD1, "NP_Z_Nazev1");
    const QString zone = DerivedNpZone(r);
    // Checks the derived zone under the same label as the old one, so old zone 3 without a stored
    // zone is checked both as "3" and as "C".
    if (!EmptyOrZero(zone)) check("  NP_Z=", zone, Text(r, "NP_Z_Nazev_2020"));
    checkIf("PP_Nazev_QFV", "  PP=", c.FPP_KOD, "PP_Nazev");
    checkIf("PR_Nazev_QFV", "  PR=", c.FPR_KOD, "PR_Nazev");
    checkIf("SCHU_Nazev_QFV", "  SCHU=", c.FSCHU_KOD, "SCHU_Nazev");
    auto lists = [&](const char* label, TNasobny_LongIntMN* set, QString (TLesniPlosnyPrvek::*name)(int)) {
        for (int i = 0; i < set->Count(); ++i)
            if (TNasobny_LongInt* row = set->At(i)) check(label, Number(row->CISLO_LongInt()), (r->*name)(i));
    };
    lists("  EVL=", r->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev);
    lists("  NPP=", r->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev);
    lists("  NPR=", r->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev);
    return TPropValue(out);
}

TPropValue ReadStandChkoZone(TElement* record, const TColumnDef&)
{
    qint32 zone = -1;
    bool first = true;
    for (TLesniPlosnyPrvek* r : dx::multi::ArealRecordsOf(static_cast<TPorost*>(record))) {
        const qint32 z = r->m_cPlosny.FCHKO_Z_KOD;
        // The first record sets the zone, so the starting -1 is never compared. Once 9 is reached
        // it stays: zones 1, 2, 1 give 1, then 9, then 9 again.
        if (first)
            zone = z;
        else if (z != zone)
            zone = 9;
        first = false;
    }
    return TPropValue(qint64(zone));
}

void WriteStandChkoZone(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // With no areal records nothing is stored, and the stand goes on reading -1.
    const qint32 z = qint32(PropValueOrdinal(value));
    for (TLesniPlosnyPrvek* r : dx::multi::ArealRecordsOf(static_cast<TPorost*>(record)))
        r->m_cPlosny.FCHKO_Z_KOD = z;
}

}  // namespace dx::protect

using namespace dx::protect;

// ---- predicates and clearing ---------------------------------------------------------

bool TLesniPlosnyPrvek::KodVybraneOchrPrirOdpovida(const QString& kind, const QString& wanted)
{
    // Case and blanks in the kind do not matter: " n pp " selects NPP. An unknown kind leaves the
    // value empty.
    const QString k = kind.toUpper().remove(QLatin1Char(' '));
    const TLesniPlosnyPrvekCols& c = m_cPlosny;
    QString value;
    if (k == QLatin1String("EVL"))
        value = EVL_KODmn()->CISLO_LongIntVcetnePrekryvu();
    else if (k == QLatin1String("NPP"))
        value = NPP_KODmn()->CISLO_LongIntVcetnePrekryvu();
    else if (k == QLatin1String("NPR"))
        value = NPR_KODmn()->CISLO_LongIntVcetnePrekryvu();
    else if (k == QLatin1String("PO"))
        value = QString::number(c.FPO_KOD);
    else if (k == QLatin1String("CHKO"))
        value = QString::number(c.FCHKO_KOD);
    else if (k == QLatin1String("NP"))
        value = QString::number(c.FNP_KOD);
    else if (k == QLatin1String("PP"))
        value = QString::number(c.FPP_KOD);
    else if (k == QLatin1String("PR"))
        value = QString::number(c.FPR_KOD);
    else if (k == QLatin1String("SCHU"))
        value = QString::number(c.FSCHU_KOD);
    // The star asks for some code to be present, so it fails for an unset or unknown kind. In the
    // zone predicates below it accepts every record.
    if (wanted == QLatin1String("*")) return !value.isEmpty() && value != QLatin1String("0");
    // Compares whole items of the "$" list: in "15$16" the code "16" is found, while "1" is not.
    return IsItemInDelimitedList(QLatin1Char('$'), wanted, value);
}

bool TLesniPlosnyPrvek::KodVybraneZonyOdpovida1(const QString& kind, const QString& zone)
{
    const QString k = kind.toUpper().remove(QLatin1Char(' '));
    qint32 z = 0;
    if (k == QLatin1String("CHKO"))
        z = m_cPlosny.FCHKO_Z_KOD;
    else if (k == QLatin1String("NP"))
        z = m_cPlosny.FNP_Z_KOD1;
    if (zone.isEmpty() || zone == QLatin1String("*")) return true;
    // Compares as text, so "2" matches zone 2 and "02" does not. A kind other than CHKO or NP
    // counts as zone 0.
    return zone == QString::number(z);
}

bool TLesniPlosnyPrvek::KodVybraneZonyOdpovida2020(const QString& kind, const QString& zone)
{
    const QString k = kind.toUpper().remove(QLatin1Char(' '));
    // Uses the derived zone, so a record with only old zone 2 matches "B". Other kinds have no
    // 2020 zone and match only an empty or "*" zone.
    const QString z = k == QLatin1String("NP") ? DerivedNpZone(this) : QString();
    if (zone.isEmpty() || zone == QLatin1String("*")) return true;
    return zone == z;
}

bool TLesniPlosnyPrvek::MaEVL_PO_Zvlst55_56()
{
    // A record without a stand is decided by its own codes alone.
    if (TPorost* p = OwnerPorost())
        if (p->ZvlStMn()->ObsahujeZvlSt(QStringLiteral("55"))
            || p->ZvlStMn()->ObsahujeZvlSt(QStringLiteral("56")))
            return true;
    return EVL_KODmn()->Count() > 0 || m_cPlosny.FPO_KOD != 0;
}

void TLesniPlosnyPrvek::VynulujOchrPrirDleKategPor()
{
    EVL_KODmn()->SmazVsechnyPrvkyVMnozine();
    NPP_KODmn()->SmazVsechnyPrvkyVMnozine();
    NPR_KODmn()->SmazVsechnyPrvkyVMnozine();
    TLesniPlosnyPrvekCols& c = m_cPlosny;
    // A new numeric protection field has to be added here as well as in Summary and SetSummary.
    // The old zone number must be cleared together with the 2020 text, or DerivedNpZone would
    // still turn it into a letter.
    for (qint32* f : {&c.FPO_KOD, &c.FCHKO_KOD, &c.FCHKO_Z_KOD, &c.FNP_KOD, &c.FNP_Z_KOD1, &c.FPP_KOD,
             &c.FPR_KOD, &c.FSCHU_KOD})
        *f = 0;
    Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, QStringLiteral("0"));
}

void TPorost::VynulujOchrprir()
{
    // Clears the areal records only; the stand's own zoning text stays.
    for (TLesniPlosnyPrvek* r : dx::multi::ArealRecordsOf(this)) r->VynulujOchrPrirDleKategPor();
}
