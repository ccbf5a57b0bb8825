/*
 * Turns the codes held by forest records into readable texts, numbers and flags that column tables
 * expose as computed columns. A plain lookup goes from the descriptor's name to a row of
 * kCodeTexts, reads the key column of the same record, and asks RecordCodeText for the text in the
 * record's code list. Species columns start instead from SpeciesCodeOf and go through
 * SpeciesCodeText, which adds a second try with a padded key. Failures travel as data: a text
 * beginning with an asterisk means the lookup failed, while an unreachable list gives an empty
 * text, a cleared availability flag and a warning. The set of lists already reported is the only
 * state that changes between reads, so the routines can be called in any order.
 */
#include "forest/records/codetexts.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/derivations.h"
#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QHash>
#include <QSet>

#include <cstring>

namespace {

// The value a published column of the record reads (its routine included);
// none when the record's class has no such column.
TPropValue ReadNamed(TElement* e, const char* name)
{
    const TColumnDef* c = FindColumn(&e->ClassType(), name);
    if (!c) return TPropValue(QString());
    return dx::detail::ReadColumn(e, TableOfColumn(c), c);
}

// Int and Bool columns are turned into decimal digits through their ordinal, so a stored 7 becomes
// the key "7". Other column types come back as text without trimming; cutting blanks is left to
// the caller. A class without the column gives an empty text.
QString ReadNamedText(TElement* e, const char* name)
{
    const TColumnDef* c = FindColumn(&e->ClassType(), name);
    if (!c) return QString();
    const TPropValue v = dx::detail::ReadColumn(e, TableOfColumn(c), c);
    if (c->typ == TColTyp::Int || c->typ == TColTyp::Bool) return QString::number(PropValueOrdinal(v));
    return PropValueString(v);
}

// Built on first use and kept for the whole run. ReportMissingCodeList fills it and
// ResetMissingCodeListReports empties it, after which each list can be reported once more.
QSet<int>& ReportedLists()
{
    static QSet<int> reported;
    return reported;
}

// Gives an empty handle, which tests false, when the record is not a TObecnyLesniPrvek or has no
// facade. Both callers run it inside a try block, so an Exception raised while fetching the table
// ends up the same as having no table.
TMujTFDQueryTTable TableOf(TElement* record, TCodeList list)
{
    auto* f = dynamic_cast<TObecnyLesniPrvek*>(record);
    tciselnik* facade = f ? f->Ciselnik() : nullptr;
    if (!facade) return {};
    return facade->Get(list);
}

// Looks only at the first character. The empty text is therefore no failure, and a caller that
// must tell an unreachable list from a blank cell needs the availability flag as well.
bool IsFailureText(const QString& t) { return t.startsWith(QLatin1Char('*')); }

}  // namespace

void ReportMissingCodeList(TCodeList list)
{
    // The list is marked before the message goes out, so a read of the same list that happens
    // while the message is being shown returns here instead of reporting again.
    if (ReportedLists().contains(int(list))) return;
    ReportedLists().insert(int(list));
    dx::ui::ui().message(QStringLiteral("Číselník ") + QLatin1String(CodeListInfo(list).facadeProperty)
            + QStringLiteral(" není k dispozici, jeho texty zůstanou prázdné."),
        dx::ui::MessageKind::Warning);
}

void ResetMissingCodeListReports() { ReportedLists().clear(); }

// Checks the facade only. A true result does not promise that a particular list has a table, so
// callers still have to handle a list that turns out to be unavailable.
bool RecordReachesCodeList(TElement* record)
{
    auto* f = dynamic_cast<TObecnyLesniPrvek*>(record);
    return f && f->Ciselnik();
}

QString RecordCodeText(TElement* record, TCodeList list, const QString& keyField, const QString& key,
    const QString& textField, bool* available)
{
    // Assumes success and takes it back only at the end of the function. An empty table handle and
    // a caught Exception both fall through to that point, so they give the same result: flag
    // false, one report, empty text. A key that is simply absent returns earlier with its failure
    // text and leaves the flag true.
    if (available) *available = true;
    try {
        const TMujTFDQueryTTable table = TableOf(record, list);
        if (table) return LookupCodeListText(table, keyField, key, textField);
    } catch (const Exception&) {
        // A table that cannot be opened counts as not available.
    }
    if (available) *available = false;
    ReportMissingCodeList(list);
    return QString();
}

QString SpeciesCodeText(TElement* record, const QString& code, const QString& textField, bool* available)
{
    // A local flag is needed because the caller may pass no pointer, while the retry below depends
    // on knowing whether the list was reached.
    bool ok = true;
    const QString text
        = RecordCodeText(record, TCodeList::TB_DrevCis, QStringLiteral("CKOD"), code, textField, &ok);
    if (available) *available = ok;
    // The retry runs only for a key reported as absent, not for a failing table. For example "BK"
    // first gives "*zz2*BK", then "BK " is looked up. Codes of three or more characters would not
    // change by padding, so they skip it. If the padded form fails too, the first text is
    // returned, which names the code as the caller gave it.
    if (ok && code.size() < 3 && text.startsWith(QLatin1String("*zz2*"))) {
        const QString padded = RecordCodeText(record, TCodeList::TB_DrevCis, QStringLiteral("CKOD"),
            code.leftJustified(3, QLatin1Char(' ')), textField);
        if (!IsFailureText(padded)) return padded;
    }
    return text;
}

QString GeneticClass(const QString& storedClass, const QString& speciesCode, qint32 storeyAge)
{
    // A stored A, B, S or D in either letter case wins over the age rule and is returned in upper
    // case. Any other stored value, including "C" or a letter with blanks around it, is ignored
    // and the class is derived below.
    const QString upper = storedClass.toUpper();
    if (upper == QLatin1String("A") || upper == QLatin1String("B") || upper == QLatin1String("S")
        || upper == QLatin1String("D"))
        return upper;
    static const QSet<QString> limit30 = {QStringLiteral("OL"), QStringLiteral("OLZ"), QStringLiteral("OLS"),
        QStringLiteral("BR"), QStringLiteral("BRX"), QStringLiteral("BRP"), QStringLiteral("TP"),
        QStringLiteral("TPC"), QStringLiteral("TPS"), QStringLiteral("TPX"), QStringLiteral("OS")};
    static const QSet<QString> limit40 = {QStringLiteral("DG"), QStringLiteral("JDO"), QStringLiteral("VJ")};
    const QString code = RemoveSpaces(speciesCode);
    // The limit itself does not count as exceeded: "BR" at age 30 gives the empty text and at 31
    // gives "C". "DG" changes after 40, and a species in neither set after 60.
    const qint32 limit = limit30.contains(code) ? 30 : limit40.contains(code) ? 40 : 60;
    return storeyAge > limit ? QStringLiteral("C") : QString();
}

int ParsePrintOption(const QString& text)
{
    // The text is not trimmed, so a leading or trailing blank makes it option 2. The wording
    // PrintOptionToString gives for 2 also lands there, so options 0 to 2 survive a round trip.
    const QString t = text.toLower();
    if (t == QLatin1String("tisknout")) return 0;
    if (t == QLatin1String("netisknout")) return 1;
    return 2;
}

void PrintOptionToString(int option, QString& result)
{
    switch (option) {
    case 0:
        result = QStringLiteral("tisknout");
        break;
    case 1:
        result = QStringLiteral("netisknout");
        break;
    case 2:
        result = QStringLiteral("podle dat");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- plain lookups

namespace {

// Only Trimmed changes the key in CodeTextByDef. AsStored and Decimal both pass on what
// ReadNamedText returns, and the digits of a numeric column are produced there.
enum class KeyForm { Trimmed, AsStored, Decimal };

// One companion of a coded field: the column it reads its key from, the form
// of the key, the code list and its key and text columns.
struct TCodeTextDef {
    const char* name;
    const char* keyColumn;
    KeyForm form;
    TCodeList list;
    const char* keyField;
    const char* textField;
    bool emptyKeyIsEmpty;  // an empty (trimmed) code gives the empty text without a lookup
    bool species;          // the species list: padded abbreviations are found too
};

// Names are matched exactly, letter case included, and must be unique because a later duplicate
// would replace the earlier row in the index. ReadCodeTextUnlessZero and ReadKindInOrder build
// names ending in "_Nazev" and "_nazev", so respelling a row they reach would silently turn its
// text empty.
const TCodeTextDef kCodeTexts[] = {
    {"Nazev_nemecky", "DR_ZKR", KeyForm::Trimmed, TCodeList::TB_DrevCis, "CKOD", "POP_NEMEC", true, true},
    {"DR_PUVOD_nazev", "DR_PUVOD", KeyForm::AsStored, TCodeList::TB_puvod, "Kod", "POPIS", true, false},
    {"GEN_KLAS_nazev", "GEN_KLAS", KeyForm::Trimmed, TCodeList::TB_genKl, "Kod", "POPIS", true, false},
    {"GEN_PUVOD_NAZEV", "GEN_PUVOD", KeyForm::Decimal, TCodeList::TB_Gen_PUV, "Kod", "POPIS", false, false},
    {"JP_DRUH_nazev", "JP_DRUH", KeyForm::Trimmed, TCodeList::TB_Cis_Jine, "Kod", "POPIS", false, false},
    {"OP_DRUH_nazev", "OP_DRUH", KeyForm::Trimmed, TCodeList::TB_Cis_Ost, "Kod", "POPIS", false, false},
    {"BZL_DRUH_nazev", "BZL_DRUH", KeyForm::Trimmed, TCodeList::TB_Cis_Bezl, "Kod", "POPIS", false, false},
    {"HOSP_ZP_Nazev", "HOSP_ZP", KeyForm::Decimal, TCodeList::TB_HZ, "Kod", "POPIS", false, false},
    {"TER_TYP_Nazev", "TER_TYP", KeyForm::AsStored, TCodeList::TB_TeTy1, "Kod", "POPIS", false, false},
    {"DAN_Nazev", "DAN", KeyForm::Trimmed, TCodeList::TB_Dan, "Kod", "POPIS", false, false},
    {"POT_VLAST_Nazev", "POT_VLAST", KeyForm::Decimal, TCodeList::TB_Pot_vla, "Kod", "POPIS", false, false},
    {"HOSP_TV_nazev", "HOSP_TV", KeyForm::Trimmed, TCodeList::TB_tvar, "Kod", "POPIS", false, false},
    {"POSKOZ_D_nazev", "POSKOZ_D", KeyForm::Decimal, TCodeList::TB_posk, "Kod", "POPIS", false, false},
    {"DRUH_POZ_nazev", "DRUH_POZ", KeyForm::AsStored, TCodeList::TB_Druh_poz, "Kod", "POPIS", false, false},
    {"DRUH_POZ_JP_nazev", "DRUH_POZ_JP", KeyForm::AsStored, TCodeList::TB_Druh_poz, "Kod", "POPIS", false,
        false},
    {"SDR_POR_nazev", "SDR_POR", KeyForm::AsStored, TCodeList::TB_sdr_por, "Kod", "POPIS", false, false},
    {"PAS_OHR_nazev", "PAS_OHR", KeyForm::AsStored, TCodeList::TB_PaOh, "Kod", "POPIS", false, false},
    {"MAJ_DR_NAZ", "MAJ_DRUH", KeyForm::Decimal, TCodeList::TB_Druh_vla, "KOD", "POPIS", false, false},
    {"NP_Nazev", "NP_KOD", KeyForm::Decimal, TCodeList::TB_NP, "Kod", "POPIS", false, false},
    {"PP_Nazev", "PP_KOD", KeyForm::Decimal, TCodeList::TB_PP, "Kod", "POPIS", false, false},
    {"PR_Nazev", "PR_KOD", KeyForm::Decimal, TCodeList::TB_PR, "Kod", "POPIS", false, false},
    {"LT_nazev", "LT", KeyForm::AsStored, TCodeList::TB_LT, "Kod", "POPIS", false, false},
    {"SLT_nazev", "SLT", KeyForm::AsStored, TCodeList::TB_SLT, "Kod", "POPIS", false, false},
    {"PLT_nazev", "PLT", KeyForm::AsStored, TCodeList::TB_PLT, "Kod", "POPIS", false, false},
    {"LVS_Nazev", "LVS", KeyForm::Decimal, TCodeList::TB_LVS, "Kod", "POPIS", false, false},
    {"LES_OBL_nazev", "LES_OBL", KeyForm::AsStored, TCodeList::TB_LeOb98, "Kod", "POPIS", false, false},
    {"LES_PODOBL_nazev", "LES_PODOBL", KeyForm::AsStored, TCodeList::TB_Podob, "Kod", "POPIS", false, false},
};

const TCodeTextDef* CodeTextDef(const char* name)
{
    // The index is built once, on the first call. It can hold plain pointers because kCodeTexts is
    // a constant array that lives as long as the program.
    static const QHash<QByteArray, const TCodeTextDef*> byName = [] {
        QHash<QByteArray, const TCodeTextDef*> h;
        for (const TCodeTextDef& d : kCodeTexts) h.insert(QByteArray(d.name), &d);
        return h;
    }();
    // The lookup key wraps the caller's characters without copying them, which is enough because
    // it is needed only during this call.
    return byName.value(QByteArray::fromRawData(name, int(std::strlen(name))), nullptr);
}

QString CodeTextByDef(TElement* e, const TCodeTextDef& d)
{
    QString key = ReadNamedText(e, d.keyColumn);
    if (d.form == KeyForm::Trimmed) key = key.trimmed();
    // Trimming here serves the test only. A DR_PUVOD of blanks gives the empty text, while a
    // non-blank one is looked up with its blanks kept, as its form is AsStored.
    if (d.emptyKeyIsEmpty && key.trimmed().isEmpty()) return QString();
    if (d.species) return SpeciesCodeText(e, key, QLatin1String(d.textField));
    return RecordCodeText(e, d.list, QLatin1String(d.keyField), key, QLatin1String(d.textField));
}

// A name without a row in the table gives the empty text, with no lookup and no report.
QString CodeTextByName(TElement* e, const char* name)
{
    const TCodeTextDef* d = CodeTextDef(name);
    return d ? CodeTextByDef(e, *d) : QString();
}

TDrevina* AsSpecies(TElement* e) { return dynamic_cast<TDrevina*>(e); }

// The abbreviation the species companions look up: DR_ZKR of a species,
// ZAL_DR of an afforestation row.
QString SpeciesCodeOf(TElement* e)
{
    // The empty descriptors are harmless because both routines ignore that parameter. A species
    // with FPROC_SOUS 100 is looked up as SOJ or SOL, not under its stored abbreviation.
    return PropValueString(AsSpecies(e) ? ReadDR_ZKR(e, {}) : ReadZAL_DR(e, {}));
}

}  // namespace

TPropValue ReadCodeText(TElement* e, const TColumnDef& col)
{
    return TPropValue(CodeTextByName(e, col.name));
}

TPropValue ReadCodeTextUnlessZero(TElement* e, const TColumnDef& col)
{
    // "NP_Nazev_QFV" -> code "NP_KOD", text "NP_Nazev".
    const QByteArray name(col.name);
    const QByteArray base = name.left(name.indexOf('_'));
    // The byte array built for the name lives until the end of the full expression, so its pointer
    // stays valid throughout the call. The zero test comes first and spares code 0 the lookup,
    // which could otherwise return a failure text.
    if (PropValueOrdinal(ReadNamed(e, QByteArray(base + "_KOD").constData())) == 0)
        return TPropValue(QString());
    return TPropValue(CodeTextByName(e, QByteArray(base + "_Nazev").constData()));
}

TPropValue ReadKindInOrder(TElement* e, const TColumnDef& col)
{
    // "BZL_DRUHVPoradku" -> "BZL_DRUH_nazev".
    QByteArray name(col.name);
    name.replace("VPoradku", "_nazev");
    const QString text = CodeTextByName(e, name.constData());
    // An unreachable list yields an empty text and so counts as in order; a record is not marked
    // wrong just because there was nothing to check it against.
    return TPropValue(qint64(text.isEmpty() || !IsFailureText(text)));
}

// ---------------------------------------------------------------- species forms

TPropValue ReadDR_ZKR(TElement* e, const TColumnDef&)
{
    auto* d = AsSpecies(e);
    if (!d) return TPropValue(QString());
    const QString stored = d->DR_ZKR().trimmed();
    // At exactly 100 the stored abbreviation is replaced by one of two codes, chosen by whether
    // the stored one is softwood. Columns built on this routine, such as the species name and
    // GEN_KLAS, see the replacement.
    if (d->m_c.FPROC_SOUS == 100)
        return TPropValue(IsSoftwoodSpecies(stored) ? QStringLiteral("SOJ") : QStringLiteral("SOL"));
    return TPropValue(stored);
}

TPropValue ReadSTAN_RADA(TElement* e, const TColumnDef&)
{
    const QString slt = ReadNamedText(e, "SLT");
    return TPropValue(slt.size() < 2 ? QString() : slt.mid(1, 1));
}

TPropValue ReadJehlicnaty(TElement* e, const TColumnDef&)
{
    // Reads the stored abbreviation directly instead of through ReadDR_ZKR, so the answer does not
    // depend on the SOJ/SOL replacement.
    if (auto* d = AsSpecies(e)) return TPropValue(qint64(IsSoftwoodSpecies(d->DR_ZKR().trimmed())));
    return TPropValue(qint64(IsSoftwoodSpecies(PropValueString(ReadZAL_DR(e, {})))));
}

TPropValue ReadZAL_DR(TElement* e, const TColumnDef&)
{
    auto* z = dynamic_cast<TZalesneni*>(e);
    return TPropValue(z ? z->Texts().Get(TZalesneni_FZAL_DR).trimmed() : QString());
}

TPropValue ReadSpeciesName(TElement* e, const TColumnDef&)
{
    const QString code = SpeciesCodeOf(e);
    // Without a facade the abbreviation itself stands in for the name. Testing this before the
    // lookup also keeps the missing-list warning from appearing.
    if (!RecordReachesCodeList(e)) return TPropValue(code);
    if (code.trimmed().isEmpty()) return TPropValue(QString());
    return TPropValue(SpeciesCodeText(e, code.trimmed(), QStringLiteral("POPIS_CS")));
}

TPropValue ReadSpeciesInOrder(TElement* e, const TColumnDef&)
{
    // Where the list cannot be reached, the answer is 1 even for an empty code. With a facade
    // present, an empty code gives 0.
    if (!RecordReachesCodeList(e)) return TPropValue(qint64(true));
    const QString code = SpeciesCodeOf(e);
    if (code.isEmpty()) return TPropValue(qint64(false));
    bool found = false;
    try {
        const TMujTFDQueryTTable table = TableOf(e, TCodeList::TB_DrevCis);
        if (!table) {
            ReportMissingCodeList(TCodeList::TB_DrevCis);
            return TPropValue(qint64(true));  // nothing to check against
        }
        // The padded form is tried only when the plain one is not found and is shorter than three
        // characters, the same rule as in SpeciesCodeText. An Exception during either search
        // counts as an unreachable list, not as an unknown species.
        found = TableContainsText(table, QStringLiteral("CKOD"), code, true, false)
            || (code.size() < 3
                && TableContainsText(
                    table, QStringLiteral("CKOD"), code.leftJustified(3, QLatin1Char(' ')), true, false));
    } catch (const Exception&) {
        ReportMissingCodeList(TCodeList::TB_DrevCis);
        return TPropValue(qint64(true));
    }
    return TPropValue(qint64(found));
}

TPropValue ReadGermanCodeOrName(TElement* e, const TColumnDef&)
{
    const QString code = SpeciesCodeOf(e).trimmed();
    if (code.isEmpty()) return TPropValue(QString());
    // The second column is read only when this one is blank. An unknown species yields a non-empty
    // failure text here, so that text is returned and POP_NEMEC is not consulted.
    const QString german = SpeciesCodeText(e, code, QStringLiteral("KOD_NEM")).trimmed();
    if (!german.isEmpty()) return TPropValue(german);
    return TPropValue(SpeciesCodeText(e, code, QStringLiteral("POP_NEMEC")));
}

TPropValue ReadCislo_SLHP96(TElement* e, const TColumnDef&)
{
    const QString code = SpeciesCodeOf(e).trimmed();
    if (code.isEmpty()) return TPropValue(qint64(0));
    bool available = true;
    const QString text = SpeciesCodeText(e, code, QStringLiteral("Cislo_SLHP"), &available);
    // This test must come before the conversion: an unreachable list gives an empty text, which
    // would fail to parse and raise the exception below. A species absent from the list, or one
    // with a blank cell, does raise it.
    if (!available) return TPropValue(qint64(0));
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'") + text
            + QStringLiteral("' není platné celé číslo (Cislo_SLHP dřeviny ") + code + QStringLiteral(")."));
    return TPropValue(qint64(n));
}

TPropValue ReadCislo_SLHP186(TElement* e, const TColumnDef&)
{
    const QString code = SpeciesCodeOf(e).trimmed();
    if (code.isEmpty()) return TPropValue(qint64(0));
    const QString text = SpeciesCodeText(e, code, QStringLiteral("Cislo_Slhp186"));
    // A failure text carries the code's digits: it is no number of the list.
    if (IsFailureText(text)) return TPropValue(qint64(0));
    return TPropValue(qint64(DigitsToIntSafe(text)));
}

TPropValue ReadDR_KOD(TElement* e, const TColumnDef&)
{
    auto* d = AsSpecies(e);
    if (!d) return TPropValue(qint64(0));
    const QString code = SpeciesCodeOf(e);
    bool available = true;
    const QString text = SpeciesCodeText(e, code, QStringLiteral("NKOD"), &available);
    // Unlike the warning raised once per list, this message appears on each read that finds the
    // list unreachable. The value 1 keeps this case apart from the -1 below.
    if (!available) {
        dx::ui::ui().message(
            QStringLiteral("Dřevina: ") + d->CeleOznaceni() + QStringLiteral(" není v pořádku."));
        return TPropValue(qint64(1));
    }
    bool ok = false;
    const int n = RemoveSpaces(text).toInt(&ok);
    // A species the list does not hold, or whose row holds no number, is
    // marked -1: a marker, never a species number.
    return TPropValue(qint64(ok ? n : -1));
}

TPropValue ReadIMISE_nazev(TElement* e, const TColumnDef&)
{
    auto* d = AsSpecies(e);
    if (!d) return TPropValue(QString());
    QString zone = d->IMISE().trimmed();
    // The Paradox pollution-zone list keys zone "0/1" as it is stored there.
    if (!d->SourceAbilities().sqliteCodeLists && zone == QLatin1String("0/1")) zone = QStringLiteral("01");
    return TPropValue(
        RecordCodeText(e, TCodeList::TB_imise98, QStringLiteral("Kod"), zone, QStringLiteral("POPIS")));
}

TPropValue ReadGEN_KLAS(TElement* e, const TColumnDef&)
{
    auto* d = AsSpecies(e);
    if (!d) return TPropValue(QString());
    TEtaz* storey = d->OwnerEtaz();
    // A species without an owning storey counts as age 0, so only a stored A, B, S or D can give
    // it a class.
    const qint32 age = storey ? storey->m_c.FVEK : 0;
    return TPropValue(
        GeneticClass(d->Texts().Get(TDrevina_FGEN_KLAS), PropValueString(ReadDR_ZKR(e, {})), age));
}

TPropValue ReadGEN_PUVOD_OBLAST_ZKR(TElement* e, const TColumnDef&)
{
    auto* d = AsSpecies(e);
    if (!d) return TPropValue(QString());
    const QString area = d->Texts().Get(TDrevina_FGEN_PUVOD_OBLAST);
    return TPropValue(area.size() < 4 ? area : area.left(3));
}

TPropValue ReadVYB_STRInt(TElement* e, const TColumnDef&)
{
    auto* d = AsSpecies(e);
    if (!d) return TPropValue(qint64(0));
    const QString s = d->Texts().Get(TDrevina_FVYB_STR);
    // Only the exact text "V" maps to 99. Other texts are trimmed and parsed, and whatever is not
    // a whole number reads as 0.
    if (s == QLatin1String("V")) return TPropValue(qint64(99));
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return TPropValue(qint64(ok ? n : 0));
}

void WriteVYB_STRInt(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* d = AsSpecies(e)) d->Texts().Set(TDrevina_FVYB_STR, QString::number(PropValueOrdinal(v)));
}

// ---------------------------------------------------------------- other forms

TPropValue ReadPAS_OHR(TElement* e, const TColumnDef&)
{
    auto* p = dynamic_cast<TPorost*>(e);
    return TPropValue(p ? RemoveSpaces(p->Texts().Get(TPorost_FPAS_OHR).toUpper()) : QString());
}

TPropValue ReadHSi(TElement* e, const TColumnDef&)
{
    auto* s = dynamic_cast<TEtaz*>(e);
    return TPropValue(qint64(s ? DigitsToIntSafe(TrimDigitsOrZero(s->Texts().Get(TEtaz_FHS))) : 0));
}

TPropValue ReadTYP_POR(TElement* e, const TColumnDef&)
{
    auto* g = dynamic_cast<TPorostniSkupina*>(e);
    // Spaces are removed before cutting, so a blank does not use up a position. ReadSTP takes two
    // characters of the same mark: "4 b1" gives "4" here and "4b" there.
    const QString mark = g ? RemoveSpaces(g->PSK()) : QString();
    return TPropValue(mark.left(1));
}

TPropValue ReadSTP(TElement* e, const TColumnDef&)
{
    auto* g = dynamic_cast<TPorostniSkupina*>(e);
    const QString mark = g ? RemoveSpaces(g->PSK()) : QString();
    return TPropValue(mark.left(2));
}

TPropValue ReadOwnerPOR(TElement* e, const TColumnDef&)
{
    auto* g = dynamic_cast<TLesniPlosnyPrvek*>(e);
    TPorost* stand = g ? g->OwnerPorost() : nullptr;
    return TPropValue(stand ? stand->POR() : QString());
}

void WriteUpperCase(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // A descriptor that belongs to no column table is skipped, and nothing is written.
    if (const TColumnTable* t = TableOfColumn(&c))
        SetColumnRaw(e, *t, c, TPropValue(PropValueString(v).toUpper()));
}
