// Row, mark and navigation actions of the flat accessor: adding empty
// species, damage and afforestation rows, normalising the marks the user
// typed, resolving duplicate sub-compartment and stand marks, completing
// storey marks and areas, moving the current species, and the run-time
// switches of the data-entry grids. Also the helpers every action family
// shares (flatactions.h).
#include "forest/codes/codenorm.h"
#include "forest/codes/numbers.h"
#include "forest/codes/userfeedback.h"
#include "forest/element/changeclock.h"
#include "forest/flat/flatactions.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/shares.h"
#include "forest/records/storeyareas.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <vector>

// ---- shared helpers ------------------------------------------------------------------------

bool FlatZeptejSe(const QString& caption, const QString& line1, const QString& line2, const QString& line3)
{
    // The breaks are added even for empty lines, so a question with only line1 set reaches the
    // user as the text followed by two line breaks. FlatRowActions checks exactly that text.
    return dx::ui::ui().askTwoButton(line1 + QLatin1Char('\n') + line2 + QLatin1Char('\n') + line3, caption);
}

namespace {
// Both switches are process-wide, not held per accessor or per unit: a change made through one
// accessor is seen by every other reader until it is set back.
bool g_provadetExitDreviny = true;
bool g_zobrazovatPoskozeni = false;
}  // namespace

bool ProvadetExitDreviny() { return g_provadetExitDreviny; }
void SetProvadetExitDreviny(bool on) { g_provadetExitDreviny = on; }
bool ZobrazovatPoskozeni() { return g_zobrazovatPoskozeni; }
void SetZobrazovatPoskozeni(bool on) { g_zobrazovatPoskozeni = on; }

QString FlatText(TElement* record, const char* property)
{
    // A null record reads as an empty text, so callers can pass the result of a lookup straight
    // in. The price is that a missing record and an empty value look the same.
    return record ? record->GetPropertyStringByName(QString::fromLatin1(property)) : QString();
}

double FlatDouble(TElement* record, const char* property)
{
    return record ? record->GetPropertyFloatByName(QString::fromLatin1(property)) : 0.0;
}

qint32 FlatInt(TElement* record, const char* property)
{
    // The stored long value is narrowed to 32 bits. A null record reads as 0, so where 0 has a
    // meaning of its own the caller must test the pointer first, as SmazPoskozeni0 does.
    return record ? qint32(record->GetPropertyLongIntByName(QString::fromLatin1(property))) : 0;
}

// Returns true when the stored text really changed. The decision compares the text read back
// before and after the write, not the argument, so a property that stores the value in another
// form, or ends up with the same text, does not mark the record as edited. An edited flag that is
// already set is left set.
bool FlatSetText(TObecnyLesniPrvek* record, const char* property, const QString& value)
{
    if (!record) return false;
    const QString before = FlatText(record, property);
    record->SetPropertyStringByName(QString::fromLatin1(property), value);
    if (FlatText(record, property) == before) return false;
    record->SetBylEditovan(true);
    return true;
}

// Same read-back rule as FlatSetText. The comparison is exact, without a tolerance, so the
// smallest stored difference marks the record as edited.
bool FlatSetDouble(TObecnyLesniPrvek* record, const char* property, double value)
{
    if (!record) return false;
    const double before = FlatDouble(record, property);
    record->SetPropertyFloatByName(QString::fromLatin1(property), value);
    if (FlatDouble(record, property) == before) return false;
    record->SetBylEditovan(true);
    return true;
}

// Same read-back rule as FlatSetText, on the 32-bit value that FlatInt returns.
bool FlatSetInt(TObecnyLesniPrvek* record, const char* property, qint32 value)
{
    if (!record) return false;
    const qint32 before = FlatInt(record, property);
    record->SetPropertyLongIntByName(QString::fromLatin1(property), value);
    if (FlatInt(record, property) == before) return false;
    record->SetBylEditovan(true);
    return true;
}

void FlatMark(TObecnyLesniPrvek* record, const char* property, qint32 colour)
{
    if (!record) return;
    // The set of marks has to exist before a colour can be put into it, so it is made here on
    // first use. FlatResetMark deliberately differs: it creates nothing.
    VlastnostiMNCreateKdyzNejsou(record);
    SetBarva(record, QString::fromLatin1(property), colour);
}

void FlatResetMark(TObecnyLesniPrvek* record, const char* property)
{
    // A record without marks has nothing to reset and is left without them. Otherwise the property
    // gets clInfoBk as its colour; its entry is not removed.
    if (record && MarksOf(record)) SetBarva(record, QString::fromLatin1(property), clInfoBk);
}

bool FlatIsBlue(TObecnyLesniPrvek* record, const char* property)
{
    return record && IsBlueMark(record, property);
}

qint64 FlatRound(double x) { return RoundHalfEven(x); }

namespace {

using L = TFlatLevel;
using T = TColTyp;
constexpr quint8 R = kFlatRead;

// Gives null for any record that is not a TLHC. The actions below use the result without a test,
// so they must be run on a unit record.
TLHC* Unit(TElement* record) { return dynamic_cast<TLHC*>(record); }

// Works on its own copy, so the caller's text is untouched. It removes the space character
// wherever it stands, not just at the ends, and leaves tabs alone.
QString WithoutBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

// ---- adding rows --------------------------------------------------------------------------

void PridejDrevinu(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    // EtazkdyzJe() is used instead of EtazVzdy() because a missing storey must stay missing: the
    // user is told to add one first, and the action must not make it on the way.
    TEtaz* e = Unit(record)->EtazkdyzJe();
    if (!e) {
        ShowMessageAfterBeeps(QStringLiteral("Napřed přidej etáž"));
        return;
    }
    pridejDrevinuProKolDotAMaly(e);
}

void ZeptejSeAPridejDrevinu(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col, const TPropValue& v)
{
    // The question comes before the check for a storey, so without a storey the user sees the
    // message of PridejDrevinu after answering yes. On no, nothing is touched.
    if (FlatZeptejSe(
            QStringLiteral("Dotaz"), QStringLiteral("Mám přidat další dřevinu ?"), QString(), QString()))
        PridejDrevinu(acc, record, col, v);
}

// An empty afforestation row; byArea: a new row gets the area still to be
// afforested instead of the missing share.
void AddAfforestation(TElement* record, bool byArea)
{
    // Adds at most one blank row per storey and fills in what is still missing. The rest is worked
    // out first, then the blank row is asked for, and a changed row count tells whether it is new.
    // A blank row that was there before keeps its values, and the user just gets a message.
    TEtaz* e = Unit(record)->EtazkdyzJe();
    if (!e) {
        ShowMessageAfterBeeps(QStringLiteral("Napřed přidej etáž"));
        return;
    }
    TZalesneniMN* set = e->ZalesneniMN();
    // The count, share and area are taken before the row is added, so the sums cover the rows the
    // storey already had and the count can show whether one was added.
    const int before = set->Count();
    const qint32 share = ZastoupeniDrevinZal(e);
    const double area = PlochaZalesneni(e);
    set->SetNovyNeboAktualniPrvek(QStringLiteral("   "));
    TZalesneni* z = set->Current();
    // An unchanged count means that a blank row already existed. Returning here keeps whatever
    // share or area has been entered in it.
    if (set->Count() <= before || !z) {
        ShowMessageAfterBeeps(
            QStringLiteral("Prázdný řádek dřeviny zalesnění existuje. Zobrazuji existujicí dřevinný řádek."));
        return;
    }
    z->Texts().Set(TZalesneni_FZAL_DR, QStringLiteral("   "));
    // Ties the new row to its storey by the storey's record id.
    z->SetVazba(e->RId());
    // Must come before the SetBarva calls below, in the same order as in FlatMark.
    VlastnostiMNCreateKdyzNejsou(z);
    if (byArea) {
        // With 1.0 to be afforested and rows covering 0.25, the new row gets 0.75. The colour goes
        // to ZAL_P_st, not to the ZAL_P property that is written.
        z->SetPropertyFloatByName(QStringLiteral("ZAL_P"), ZAL_P_TAX(e) - area);
        SetBarva(z, QStringLiteral("ZAL_P_st"), clAqua);
    } else {
        // With one row of 70 the new row gets 100 - 70 = 30, coloured to show that the value was
        // filled in and not typed.
        z->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), 100 - share);
        SetBarva(z, QStringLiteral("ZAL_DR_P"), clAqua);
    }
    NoteForestChange();
}

void PridejZalesneni(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    AddAfforestation(record, false);
}

void PridejZalesneniPL(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    AddAfforestation(record, true);
}

void PridejPoskozeni(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    // Looks the species up without making one; a damage row needs an existing species to belong
    // to.
    TDrevina* d = Unit(record)->DrevinakdyzJe();
    if (!d) {
        ShowMessageAfterBeeps(QStringLiteral("Napřed přidej dřevinu"));
        return;
    }
    TPoskozeniMN* set = d->PoskozeniMN();
    const int before = set->Count();
    set->SetNovyNeboAktualniPrvek(QStringLiteral("   "));
    // The count tells a new row from a blank one already there. In the second case nothing is
    // written and, unlike for afforestation rows, no message is shown.
    if (set->Count() > before)
        if (TPoskozeni* p = set->Current()) {
            p->SetVazba(d->RId());
            NoteForestChange();
        }
}

// Every damage of code 0 goes to the deleted rows (so that a save deletes
// it), the others keep their order.
void SmazPoskozeni0(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TDrevina* d = Unit(record)->DrevinakdyzJe();
    // Tested before PoskozeniMN() is called, so that getter is not reached for a species that has
    // no damage set.
    if (!d || !FlatHasChildSet(d, &TPoskozeniMN::StaticClass())) return;
    // The rows are collected first and moved afterwards. Moving them inside the index loop would
    // shift the following rows down and the loop would step over the neighbour of each moved row.
    std::vector<TPoskozeni*> zero;
    TPoskozeniMN* set = d->PoskozeniMN();
    // The pointer test matters for the result too: FlatInt gives 0 for null, which would count as
    // a damage of code 0.
    for (int i = 0; i < set->Count(); ++i)
        if (TPoskozeni* p = set->At(i); p && FlatInt(p, "POSKOZ_D") == 0) zero.push_back(p);
    for (TPoskozeni* p : zero) d->PresunDoSmazPoskozeni(p);
    if (!zero.empty()) NoteForestChange();
}

// ---- normalising the typed marks ------------------------------------------------------------

// Writes the normal form of the record's property when it differs; an empty
// or blank value stays.
void Normalise(TObecnyLesniPrvek* record, const char* property, QString (*normal)(const QString&))
{
    // The function gets the value as typed, blanks included, and does its own stripping. Since a
    // value already in normal form is not written, running the action twice leaves the record
    // unedited the second time.
    if (!record) return;
    const QString value = FlatText(record, property);
    if (WithoutBlanks(value).isEmpty()) return;
    const QString n = normal(value);
    if (n != value) FlatSetText(record, property, n);
}

// Blanks go before the first character is taken; the other way round " C1" would end as a blank
// instead of a letter. "b 2" becomes "B2" and then "B".
QString FirstUpper(const QString& v) { return WithoutBlanks(v.toUpper()).left(1); }
QString FirstLower(const QString& v) { return WithoutBlanks(v.toLower()).left(1); }
QString Species(const QString& v) { return NormalizeDrevinaCodeCopy(v); }

void UpravDIL(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    Normalise(Unit(record)->DilecVzdy(), "DIL", FirstUpper);
}

void UpravPOR(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    Normalise(Unit(record)->PorostVzdy(), "POR", FirstLower);
}

void UpravDAN(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    Normalise(Unit(record)->PorostniSkupinaVzdy(), "DAN", FirstLower);
}

void UpravPSK(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    Normalise(Unit(record)->PorostniSkupinaVzdy(), "PSK", NormalizePSKMark);
}

void UpravETAZ(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    Normalise(Unit(record)->EtazVzdy(), "ETAZ", NormalizePSKMark);
}

bool StoreyHasSpecies(TEtaz* e)
{
    // The test for the set comes before DrevinaMN() is called, and a null storey counts as having
    // no species. Callers may rely on at least one row when this is true.
    return e && FlatHasChildSet(e, &TDrevinaMN::StaticClass()) && e->DrevinaMN()->Count() > 0;
}

void UpravDR_ZKR(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    // DrevinaVzdyN() is reached only for a storey that already has a species, so tidying a mark
    // does not add a row.
    if (StoreyHasSpecies(u->EtazVzdy())) Normalise(u->DrevinaVzdyN(), "DR_ZKR", Species);
}

void UpravZAL_DR(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TEtaz* e = u->EtazVzdy();
    // The same guard as for species: ZalesneniVzdy() is asked for a row only when the storey has
    // one.
    if (FlatHasChildSet(e, &TZalesneniMN::StaticClass()) && e->ZalesneniMN()->Count() > 0)
        Normalise(u->ZalesneniVzdy(), "ZAL_DR", Species);
}

void UpravGEN_KLAS(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    if (!StoreyHasSpecies(u->EtazVzdy())) return;
    TDrevina* d = u->DrevinaVzdyN();
    const QString stored = d->Texts().Get(TDrevina_FGEN_KLAS);
    // Here the text is just raised to upper case; inner blanks and length stay, unlike in
    // FirstUpper. A blank or already upper-case value ends the action before the record is marked
    // as edited.
    if (WithoutBlanks(stored).isEmpty() || stored.toUpper() == stored) return;
    // The field is written directly and not through FlatSetText, so the edited flag and the note
    // of the change have to be set by hand.
    d->Texts().Set(TDrevina_FGEN_KLAS, stored.toUpper());
    d->SetBylEditovan(true);
    NoteForestChange();
}

// ---- completing storey marks and areas ---------------------------------------------------

void DoplnOznPSKdleEtazi(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TPorostniSkupina* g = Unit(record)->PorostniSkupinaVzdy();
    const QString mark = PSKzEtazi3(g);
    if (mark != FlatText(g, "PSK")) FlatSetText(g, "PSK", mark);
}

void DoplnEtazZPSK(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    const QString psk = FlatText(u->PorostniSkupinaVzdy(), "PSK");
    // A group mark is copied to the storey only when it is itself a single storey mark: " 1 " is
    // taken over, a combined mark such as " 1a/ 2 " leaves the storey as it is.
    if (!IsEtazMark(psk)) return;
    TEtaz* e = u->EtazVzdy();
    if (FlatText(e, "ETAZ") != psk) FlatSetText(e, "ETAZ", psk);
}

void DoplnEtaz_PS(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    // The storey takes over the whole area of its stand group, so a group of 2.5 gives a storey of
    // 2.5 whatever was entered before.
    const double area = FlatDouble(u->PorostniSkupinaVzdy(), "Plocha");
    TEtaz* e = u->EtazVzdy();
    if (FlatDouble(e, "ETAZ_PS") != area) FlatSetDouble(e, "ETAZ_PS", area);
}

void NastavVedleDoEtaze(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    FlatSetText(Unit(record)->EtazVzdy(), "EtVedle", QStringLiteral("A"));
}

// ---- duplicate marks -------------------------------------------------------------------------

// The next candidate of a mark: its first character advanced, the last
// letter of the range back to the first.
QString Advance(const QString& mark, QChar first, QChar last)
{
    // An empty mark starts at the first letter. Just the first character moves and the rest is
    // kept: "a1" gives "b1". Only the exact last letter wraps, so a character below the range
    // walks up into it: "@" gives "A".
    if (mark.isEmpty()) return QString(first);
    QString next = mark;
    next[0] = mark[0] == last ? first : QChar(mark[0].unicode() + 1);
    return next;
}

// Marks are compared without outer blanks and without regard to case, so " a" and "A" count as the
// same mark.
QString MarkKey(const QString& mark) { return mark.trimmed().toUpper(); }

// Renames the current record of the set when another record has its mark:
// the next free mark of the range, or "-" when none is free. The search
// ends also for a mark outside the range: a candidate seen before means
// every candidate reachable is taken.
void ResolveDuplicate(TLesniMnozina* set, TObecnyLesniPrvek* current, const char* key, QChar first,
    QChar last, const QString& kind, const QString& renameText, const QString& fullText)
{
    if (!set || !current) return;
    const QString mark = FlatText(current, key);
    QSet<QString> used;
    int same = 0;
    for (int i = 0; i < set->Count(); ++i) {
        const QString m = MarkKey(FlatText(set->Get(i), key));
        used.insert(m);
        if (m == MarkKey(mark)) ++same;
    }
    // The current record is in the set and counts itself, so one match means that the mark is
    // unique.
    if (same <= 1) return;
    QSet<QString> seen;
    QString candidate = Advance(mark, first, last);
    // For stands a, b and a current second a, the candidate b is taken and c is free, so the loop
    // ends with c. Coming back to the starting mark also ends it and stands for "none free".
    while (candidate != mark && used.contains(MarkKey(candidate))) {
        // A start outside the range is never reached again: from "@" the candidates run A to Z and
        // then A once more. Setting the candidate back to the mark sends this case into the branch
        // for a full alphabet.
        if (seen.contains(candidate)) {
            candidate = mark;
            break;
        }
        seen.insert(candidate);
        candidate = Advance(candidate, first, last);
    }
    const QString q = QStringLiteral("\"");
    if (candidate != mark) {
        ShowMessageAfterBeeps(kind + q + mark + q + renameText + q + candidate + q);
        FlatSetText(current, key, candidate);
    } else {
        ShowMessageAfterBeeps(fullText + q + QStringLiteral("-") + q + QStringLiteral("."));
        FlatSetText(current, key, QStringLiteral("-"));
    }
}

void DuplicitaDIL(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TDilec* d = u->DilecVzdy();
    // The letters must be unique within one compartment; the same letter in another compartment is
    // no duplicate.
    ResolveDuplicate(u->OddeleniVzdy()->DilecMN(), d, "DIL", QLatin1Char('A'), QLatin1Char('Z'),
        QStringLiteral("Dilec "), QStringLiteral(" existuje. Přejmenuji stávající dílec na "),
        QStringLiteral("Oddělení už obsahuje celou abecedu dílců. Přejmenovávám dílec na "));
}

void DuplicitaPOR(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TPorost* p = u->PorostVzdy();
    // Stands are compared within their own sub-compartment, in lower-case letters, which matches
    // the form UpravPOR gives them.
    ResolveDuplicate(u->DilecVzdy()->PorostMN(), p, "POR", QLatin1Char('a'), QLatin1Char('z'),
        QStringLiteral("Porost "), QStringLiteral(" existuje. Přejmenuji stávající porost na "),
        QStringLiteral("Oddělení už obsahuje celou abecedu porostů. Přejmenovávám porost na "));
}

// ---- moving the current species --------------------------------------------------------------

void NastavNaDalsiDrevinu(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TEtaz* e = u->EtazkdyzJe();
    if (!StoreyHasSpecies(e)) return;
    TDrevinaMN* set = e->DrevinaMN();
    TDrevina* d = u->DrevinakdyzJe();
    // The loop stops one short of the end, so the last species stays current and there is no wrap
    // to the first. Returning right after the move keeps it to one step per call.
    for (int i = 0; i + 1 < set->Count(); ++i)
        if (set->At(i) == d) {
            set->SetAktualniPrvek(set->At(i + 1));
            return;
        }
}

void NastavNaPrvniDrevinu(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazkdyzJe();
    if (StoreyHasSpecies(e)) e->DrevinaMN()->SetAktualniPrvek(e->DrevinaMN()->At(0));
}

TPropValue PosledniDrevina(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    TLHC* u = Unit(record);
    TEtaz* e = u->EtazkdyzJe();
    // A storey without species, or no storey at all, reads as 0, that is, not on the last species.
    // The test also makes the index Count() - 1 below valid.
    if (!StoreyHasSpecies(e)) return TPropValue(qint64(0));
    TDrevinaMN* set = e->DrevinaMN();
    return TPropValue(qint64(u->DrevinakdyzJe() == set->At(set->Count() - 1) ? 1 : 0));
}

// ---- run-time switches -----------------------------------------------------------------------

void NastavProvadetExitDreviny(TLHCPrezCele&, TElement*, const TFlatColumn&, const TPropValue&)
{
    // The value written with the action is ignored. On and off are separate actions, so writing 0
    // to this one still turns the switch on.
    SetProvadetExitDreviny(true);
}
void NastavNeProvadetExitDreviny(TLHCPrezCele&, TElement*, const TFlatColumn&, const TPropValue&)
{
    SetProvadetExitDreviny(false);
}
void NastavZobrazovatPoskozeni(TLHCPrezCele&, TElement*, const TFlatColumn&, const TPropValue&)
{
    SetZobrazovatPoskozeni(true);
}
void NastavNeZobrazovatPoskozeni(TLHCPrezCele&, TElement*, const TFlatColumn&, const TPropValue&)
{
    SetZobrazovatPoskozeni(false);
}
void NastavNabizetZast100(TLHCPrezCele&, TElement*, const TFlatColumn&, const TPropValue&)
{
    // This switch is kept elsewhere and the table below has no action that turns it off;
    // SetNabizetZast100(false) does that.
    SetNabizetZast100(true);
}
TPropValue ReadProvadetDrevinaExit(TLHCPrezCele&, TElement*, const TFlatColumn&)
{
    return TPropValue(qint64(ProvadetExitDreviny() ? 1 : 0));
}
TPropValue ReadZobrazovatPoskozeni(TLHCPrezCele&, TElement*, const TFlatColumn&)
{
    return TPropValue(qint64(ZobrazovatPoskozeni() ? 1 : 0));
}

constexpr TFlatLookup C = TFlatLookup::Creating;

// These names are the interface: callers run an action by writing to the column of that name, so
// renaming a function also renames its action. The three readable columns are spelled out because
// their names differ from their functions or, for PosledniDrevina, because they read instead of
// act.
const TFlatColumn kRows[] = {
    DX_FLAT_ACTION(PridejDrevinu),
    DX_FLAT_ACTION(ZeptejSeAPridejDrevinu),
    DX_FLAT_ACTION(PridejZalesneni),
    DX_FLAT_ACTION(PridejZalesneniPL),
    DX_FLAT_ACTION(PridejPoskozeni),
    DX_FLAT_ACTION(SmazPoskozeni0),
    DX_FLAT_ACTION(UpravDIL),
    DX_FLAT_ACTION(UpravPOR),
    DX_FLAT_ACTION(UpravDAN),
    DX_FLAT_ACTION(UpravPSK),
    DX_FLAT_ACTION(UpravETAZ),
    DX_FLAT_ACTION(UpravDR_ZKR),
    DX_FLAT_ACTION(UpravZAL_DR),
    DX_FLAT_ACTION(UpravGEN_KLAS),
    DX_FLAT_ACTION(DoplnOznPSKdleEtazi),
    DX_FLAT_ACTION(DoplnEtazZPSK),
    DX_FLAT_ACTION(DoplnEtaz_PS),
    DX_FLAT_ACTION(NastavVedleDoEtaze),
    DX_FLAT_ACTION(DuplicitaDIL),
    DX_FLAT_ACTION(DuplicitaPOR),
    DX_FLAT_ACTION(NastavNaDalsiDrevinu),
    DX_FLAT_ACTION(NastavNaPrvniDrevinu),
    DX_FLAT_ACTION(NastavProvadetExitDreviny),
    DX_FLAT_ACTION(NastavNeProvadetExitDreviny),
    DX_FLAT_ACTION(NastavZobrazovatPoskozeni),
    DX_FLAT_ACTION(NastavNeZobrazovatPoskozeni),
    DX_FLAT_ACTION(NastavNabizetZast100),
    {"PosledniDrevina", L::None, nullptr, T::Int, R, C, nullptr, PosledniDrevina},
    {"ProvadetDrevinaExit", L::None, nullptr, T::Int, R, C, nullptr, ReadProvadetDrevinaExit},
    {"ZobrazovatPoskozeni", L::None, nullptr, T::Int, R, C, nullptr, ReadZobrazovatPoskozeni},
};

}  // namespace

// kRows has static storage, so a table that refers to its rows stays valid for the whole run.
TFlatColumnTable FlatActionsOfRows() { return kRows; }
