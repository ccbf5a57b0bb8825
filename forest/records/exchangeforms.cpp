/*
 * Converts values of forest records to the texts and codes of the XML exchange, and stores
 * imported texts back into the records. The rules sit in functions on typed records; the column
 * routines at the end cast the element and pass the value on, so an element of another class reads
 * as empty or 0 and ignores a write. Columns with a two-place form share routines that find the
 * stored number through the column's own name. Setters that write a field directly must call
 * NoteForestChange themselves. VypocetPoImportu_z_XML expects the species' share and the storey's
 * stocking to be filled in already.
 */
#include "forest/records/exchangeforms.h"

#include "core/text/textutils.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/records/codetexts.h"
#include "forest/records/orgunits.h"
#include "forest/records/records.h"
#include "forest/records/sitetypes.h"
#include "forest/records/stock.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>

namespace dx::xchg {

namespace {

// The double field the descriptor's name stands for without its suffix.
const TColumnDef* BaseColumn(TElement* e, const TColumnDef& col)
{
    QByteArray name(col.name);
    // Cuts at the last underscore only, so a name such as A_B_XML leads to A_B. A name without an
    // underscore, or with just a leading one, stays whole.
    const int cut = name.lastIndexOf('_');
    if (cut > 0) name.truncate(cut);
    // The search uses the class of the element at hand, so one routine can serve columns of
    // different record classes.
    return FindColumn(&e->ClassType(), name.constData());
}

// Without a matching column or its table the value is 0, which the readers then print as "0.00".
double BaseValue(TElement* e, const TColumnDef& col)
{
    const TColumnDef* c = BaseColumn(e, col);
    const TColumnTable* t = c ? TableOfColumn(c) : nullptr;
    return t ? ColumnDbl(e, *t, *c) : 0.0;
}

// A write without a matching base column is dropped silently.
void SetBaseValue(TElement* e, const TColumnDef& col, double value)
{
    const TColumnDef* c = BaseColumn(e, col);
    if (const TColumnTable* t = c ? TableOfColumn(c) : nullptr) SetColumnRaw(e, *t, *c, TPropValue(value));
}

// The text of the code in a translation table of the program's code-list
// folder; raises when the table cannot be read.
QString TranslationText(const char* file, const char* keyField, qint32 code, const char* textField)
{
    dx::tables::TTable table;
    table.SetDatabaseName(CodeListFolder());
    table.SetTableName(QLatin1String(file));
    table.SetReadOnly(true);
    // The key is compared as decimal text. An unreadable table raises from here, and LHC_KOD_XML
    // catches it.
    return LookupCodeListText(
        &table, QLatin1String(keyField), QString::number(code), QLatin1String(textField));
}

void ReportUntranslatedUnitCode()
{
    dx::ui::ui().message(
        QStringLiteral("V tabulce \"\\ciselnik\\LHC_QVT.DB\" není uveden LHC_KOD A LHC_KOD_QVT "
                       "exportovaného LHC. V XML bude uveden LHC_KOD pro státní správu."),
        dx::ui::MessageKind::Warning);
}

// Gives null for an element of another class and for a null element; the column routines below
// rest on that.
template <class R> R* As(TElement* e) { return dynamic_cast<R*>(e); }

}  // namespace

QString TwoPlaces(double value)
{
    // Infinity and NaN would print as words, which no reader of a number could take.
    if (!std::isfinite(value)) value = 0;
    // The C library formats by the process locale, which may use a comma.
    char text[512];  // room for the largest double in this form
    // The largest double has 309 digits before the point; with sign, point, two places and the
    // final zero that makes 314 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%.2f", value);
    return QString::fromLatin1(text).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString RoundedTwoPlaces(double value)
{
    if (!std::isfinite(value)) value = 0;
    // Under the default rounding mode halves go to the even hundredth: 0.125 becomes 12.5, then 12
    // and "0.12", while 0.375 becomes 37.5, then 38 and "0.38".
    return TwoPlaces(std::nearbyint(value * 100) / 100);
}

// ---------------------------------------------------------------- unit header

qint32 LHC_KOD_XML(TLHC* unit)
{
    // The size of the code tells which of the two numberings it belongs to: below 100000 or from
    // 100000 up. A code already in the wanted numbering goes out as it is, and the other kind is
    // translated. The unit's own field is never changed.
    const qint32 code = unit->m_c.FLHC_KOD;
    const bool forEnterprise = unit->m_c.FExportProQVT;
    try {
        if (forEnterprise && code >= 100000) {
            const QString text = TranslationText("LHC_QVT.DB", "LHC_KOD", code, "LHC_KOD_QVT");
            bool ok = false;
            // An entry that is not a whole number counts as no translation: the user is warned and
            // the untranslated code goes out.
            const qint32 translated = text.trimmed().toInt(&ok);
            if (ok) return translated;
            ReportUntranslatedUnitCode();
            return code;
        }
        // The opposite direction, with the key and result columns swapped and a table of its own.
        if (!forEnterprise && code < 100000) {
            const QString text = TranslationText("LHC_SSL_QVT.DB", "LHC_KOD_QVT", code, "LHC_KOD");
            // A text starting with "*zz" is no code, so the unit's own code is exported, here
            // without a message.
            if (text.size() > 2 && text.startsWith(QLatin1String("*zz"))) return code;
            return DigitsToIntSafe(TrimDigitsOrZero(text));
        }
    } catch (const Exception&) {
        // A table that cannot be read does not stop the export; after the warning the unit's own
        // code is returned.
        ReportUntranslatedUnitCode();
    }
    return code;
}

QString Kvorn_KOD(TLHC* unit)
{
    const QString stored = unit->Texts().Get(TLHC_FKVORN_KOD);
    return stored.isEmpty() ? QStringLiteral("0") : stored;
}

void SetLHO(TLHC* unit, const QString& value)
{
    // Blanks and letter case do not matter, so " a " is stored as "A". Everything else, an empty
    // text included, becomes "N".
    const bool yes = RemoveSpaces(value).toUpper() == QLatin1String("A");
    unit->Texts().Set(TLHC_FLHO, yes ? QStringLiteral("A") : QStringLiteral("N"));
    NoteForestChange();
}

// ---------------------------------------------------------------- storey and stand group

QString ETAZ_XML(TEtaz* e) { return RemoveSpaces(e->ETAZ()); }

void SetETAZ_XML(TEtaz* e, const QString& value)
{
    // NormalizeCode3 changes its argument in place, so it works on a copy. The mark is then
    // written by property name and not into the field.
    QString mark = value;
    NormalizeCode3(mark);
    e->SetPropertyStringByName(QStringLiteral("ETAZ"), mark);
}

QString PSK_XML(TPorostniSkupina* g) { return RemoveSpaces(g->PSK()); }

void SetPSK_XML(TPorostniSkupina* g, const QString& value)
{
    // Unlike the storey mark, this one is handed to the property exactly as received.
    g->SetPropertyStringByName(QStringLiteral("PSK"), value);
}

// ---------------------------------------------------------------- site codes

QString LT_XML(TLesniPlosnyPrvek* r)
{
    // The record's own code comes first, then the prevailing one of its stand, then that of the
    // compartment, which is reached through the sub-compartment. A later level is asked only when
    // the earlier one gave nothing, and a missing level ends the search.
    const QString stored = r->Texts().Get(TLesniPlosnyPrvek_FLT);
    if (!stored.trimmed().isEmpty()) return stored;
    TPorost* p = r->OwnerPorost();
    if (!p) return stored;
    const QString ofStand = dx::site::Prevladajici_LT(p);
    if (!ofStand.isEmpty()) return ofStand;
    TDilec* d = p->OwnerDilec();
    TOddeleni* o = d ? d->OwnerOddeleni() : nullptr;
    return o ? dx::site::Prevladajici_LT(o) : ofStand;
}

qint32 LVS_XML(TLesniPlosnyPrvek* r)
{
    // The same order of levels as in LT_XML, with 0 in the role of the empty text.
    if (r->m_cPlosny.FLVS != 0) return r->m_cPlosny.FLVS;
    TPorost* p = r->OwnerPorost();
    if (!p) return 0;
    const qint32 ofStand = dx::site::Prevladajici_LVS(p);
    if (ofStand != 0) return ofStand;
    TDilec* d = p->OwnerDilec();
    TOddeleni* o = d ? d->OwnerOddeleni() : nullptr;
    return o ? dx::site::Prevladajici_LVS(o) : 0;
}

QString PLT_XML(TLesniPlosnyPrvek* r)
{
    const QString stored = r->Texts().Get(TLesniPlosnyPrvek_FPLT);
    const QString bare = RemoveSpaces(stored);
    // Blanks are ignored for this test only, so " 0 " is derived from the table too. A real value
    // goes out below with its blanks as stored.
    if (bare.isEmpty() || bare == QLatin1String("0"))
        return dx::site::GetPLTdleLT_z_tabulkyAbyVyhovelVorle_xml(r);
    // "***" passes the test above because it is neither empty nor "0", and it is exported as "0".
    return stored == QLatin1String("***") ? QStringLiteral("0") : stored;
}

QString KU_KOD_xml(TLesniPlosnyPrvek* r)
{
    const qint32 code = r->m_cPlosny.FKU_KOD1;
    return code == 0 ? QString() : QString::number(code);
}

void SetKU_KOD_xml(TLesniPlosnyPrvek* r, const QString& value)
{
    // Without such a list only the record's own code is stored. With one, a code new to the unit
    // also gets an entry there, with the text as received in Kod.
    if (TLesniMnozina* list = UnitInMemoryList(r, "katastryMN")) {
        list->SetNovyPrvek(value);
        // SetNovyPrvek leaves no current element when the key was there.
        if (TElement* made = list->AktualniPrvek())
            made->SetPropertyStringByName(QStringLiteral("Kod"), value);
    }
    // The record keeps the number made of the digits of the text. The field is written directly,
    // so the change has to be noted by hand.
    r->m_cPlosny.FKU_KOD1 = DigitsToIntSafe(value);
    NoteForestChange();
}

void SetKU_KODpor(TPorost* p, const QString& value)
{
    // Gives the code to every area record of the stand, set by set. Only the first record can add
    // a new entry to the unit's list; for the rest the key is already there.
    TPorostniSkupinaMN* groups = p->PorostniSkupinaMN();
    for (int i = 0; i < groups->Count(); ++i)
        if (TLesniPlosnyPrvek* r = groups->At(i)) SetKU_KOD_xml(r, value);
    TBezlesiMN* bzl = p->BezlesiMN();
    for (int i = 0; i < bzl->Count(); ++i)
        if (TLesniPlosnyPrvek* r = bzl->At(i)) SetKU_KOD_xml(r, value);
    TJinyPozemekMN* jp = p->JinyPozemekMN();
    for (int i = 0; i < jp->Count(); ++i)
        if (TLesniPlosnyPrvek* r = jp->At(i)) SetKU_KOD_xml(r, value);
    TOstatniMN* ost = p->OstatniMN();
    for (int i = 0; i < ost->Count(); ++i)
        if (TLesniPlosnyPrvek* r = ost->At(i)) SetKU_KOD_xml(r, value);
}

QString PAS_OHR_XML(TPorost* p)
{
    const QString zone = PropValueString(ReadPAS_OHR(p, {}));
    // Neither an empty zone nor "-" is exported as such; both go out as "D".
    return zone.isEmpty() || zone == QLatin1String("-") ? QStringLiteral("D") : zone;
}

// ---------------------------------------------------------------- species

void VypocetPoImportu_z_XML(TDrevina* d)
{
    try {
        // The stem count is stored before anything below can fail, so it stays in place even when
        // the warning appears.
        d->m_c.FPOCET_KMENU = POCET_KMENUVypocteny(d);
        NoteForestChange();
        TEtaz* e = d->OwnerEtaz();
        // Thrown inside the try block, so a species without a storey ends in the same warning as a
        // failed calculation and does not stop the import.
        if (!e) throw Exception(QStringLiteral("species outside a storey"));
        // Stocking is held in tenths and the share in percent. With stocking 9, a table value of
        // 40 and a share of 80 this gives 0.9 * 40 * 80 / 100 = 28.8, stored as 29.
        const double basalArea
            = double(e->m_c.FZAKM) / 10.0 * VYCETNI_ZAKLADNATabul(d) * d->m_c.FZAST / 100.0;
        d->m_c.FVYCETNI_ZAKLADNA = RoundHalfEven(basalArea);
        NoteForestChange();
        d->SetPropertyLongIntByName(QStringLiteral("ZAS_TAB_HA"), VypoctenaTabulkovaZasoba(d));
    } catch (const Exception&) {
        dx::ui::ui().message(QStringLiteral("U dreviny \"") + d->CeleOznaceni()
                + QStringLiteral("\" nemohu dopočítat tab. zásobu, poč.kmenů a kruhovou základnu."),
            dx::ui::MessageKind::Warning);
    }
}

// ---------------------------------------------------------------- column routines

TPropValue ReadLHC_KOD_XML(TElement* e, const TColumnDef&)
{
    auto* u = As<TLHC>(e);
    return TPropValue(qint64(u ? LHC_KOD_XML(u) : 0));
}

TPropValue ReadKvorn_KOD(TElement* e, const TColumnDef&)
{
    auto* u = As<TLHC>(e);
    return TPropValue(u ? Kvorn_KOD(u) : QString());
}

void WriteLHO(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* u = As<TLHC>(e)) SetLHO(u, PropValueString(v));
}

TPropValue ReadTwoPlaces(TElement* e, const TColumnDef& col)
{
    return TPropValue(TwoPlaces(BaseValue(e, col)));
}

void WriteTwoPlacesNoBlanks(TElement* e, const TColumnDef& col, const TPropValue& v)
{
    // Stores the number as parsed; the limit to two places applies only when the value is read.
    SetBaseValue(e, col, StrToFloatNoSpaces(PropValueString(v)));
}

TPropValue ReadRoundedTwoPlaces(TElement* e, const TColumnDef& col)
{
    return TPropValue(RoundedTwoPlaces(BaseValue(e, col)));
}

void WriteLenient(TElement* e, const TColumnDef& col, const TPropValue& v)
{
    // Goes to the same base field as WriteTwoPlacesNoBlanks, but parses the text with TextToFloat.
    SetBaseValue(e, col, TextToFloat(PropValueString(v)));
}

TPropValue ReadETAZ_XML(TElement* e, const TColumnDef&)
{
    auto* s = As<TEtaz>(e);
    return TPropValue(s ? ETAZ_XML(s) : QString());
}

void WriteETAZ_XML(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* s = As<TEtaz>(e)) SetETAZ_XML(s, PropValueString(v));
}

TPropValue ReadPSK_XML(TElement* e, const TColumnDef&)
{
    auto* g = As<TPorostniSkupina>(e);
    return TPropValue(g ? PSK_XML(g) : QString());
}

void WritePSK_XML(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* g = As<TPorostniSkupina>(e)) SetPSK_XML(g, PropValueString(v));
}

TPropValue ReadLT_XML(TElement* e, const TColumnDef&)
{
    auto* r = As<TLesniPlosnyPrvek>(e);
    return TPropValue(r ? LT_XML(r) : QString());
}

TPropValue ReadLVS_XML(TElement* e, const TColumnDef&)
{
    auto* r = As<TLesniPlosnyPrvek>(e);
    return TPropValue(qint64(r ? LVS_XML(r) : 0));
}

TPropValue ReadPLT_XML(TElement* e, const TColumnDef&)
{
    auto* r = As<TLesniPlosnyPrvek>(e);
    return TPropValue(r ? PLT_XML(r) : QString());
}

TPropValue ReadKU_KOD_xml(TElement* e, const TColumnDef&)
{
    auto* r = As<TLesniPlosnyPrvek>(e);
    return TPropValue(r ? KU_KOD_xml(r) : QString());
}

void WriteKU_KOD_xml(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* r = As<TLesniPlosnyPrvek>(e)) SetKU_KOD_xml(r, PropValueString(v));
}

void WriteKU_KODpor(TElement* e, const TColumnDef&, const TPropValue& v)
{
    // A write on the stand is spread to the records below it; the stand itself stores nothing
    // here.
    if (auto* p = As<TPorost>(e)) SetKU_KODpor(p, PropValueString(v));
}

TPropValue ReadPAS_OHR_XML(TElement* e, const TColumnDef&)
{
    auto* p = As<TPorost>(e);
    return TPropValue(p ? PAS_OHR_XML(p) : QString());
}

TPropValue ReadRegionXml(TElement* e, const TColumnDef& col)
{
    auto* p = As<TPorost>(e);
    if (!p) return TPropValue(QString());
    // One routine serves both region columns, and the column name decides: names starting with
    // LES_PODOBL read the text stored in the stand, others ask the site routine. Both results go
    // out without blanks.
    const bool sub = QByteArray(col.name).startsWith("LES_PODOBL");
    return TPropValue(RemoveSpaces(sub ? p->Texts().Get(TPorost_FLES_PODOBL) : dx::site::LES_OBL(p)));
}

}  // namespace dx::xchg
