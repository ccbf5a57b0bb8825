/*
 * Turns the area fields of areal records into rounded values and texts, adds them up over
 * composite records, and fills the per-code tables and storey summaries built from them. Plocha
 * chooses between area and acreage and rounds; the sums and tables take their areas through it.
 * Sums walks the live subtree and keeps its result in the record, so a writer of these fields has
 * to move the change clock, through StoreDbl or NoteForestChange, or a kept sum would be used
 * again. The tables are not kept that way: their readers rebuild them first, then take the row the
 * caller set in FAktualniVPoli. The column routines at the end adapt these functions to by-name
 * access.
 */
#include "forest/records/areas.h"

#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/records/codetexts.h"
#include "forest/records/records.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <vector>

namespace {

// Unrounded on purpose: Plocha and PlochaXml round the value in different ways, so rounding here
// would change the text form.
double StoredArea(TLesniPlosnyPrvek* p)
{
    return p->m_cPlosny.FPouzivatPlochuJakoVymeru ? p->m_cPlosny.FVymera : p->m_cPlosny.FPlocha;
}

// Round(v × 100) / 100 with the given decimals and a decimal point; empty
// below 0.00005.
QString HundredthsText(double v, int decimals)
{
    // The negated comparison also catches NaN, which a plain v < 0.00005 would let through. A
    // value such as 0.004 passes and becomes "0.00", not an empty text.
    if (!(v >= 0.00005)) return QString();
    // nearbyint takes exact halves to even in the default rounding mode. 12.3456 gives 1234.56,
    // then 1235, shown with four decimals as "12.3500".
    return QString::number(std::nearbyint(v * 100.0) / 100.0, 'f', decimals);
}

// Removes plain blanks at both ends and between digits, so " 1,25 " is read as 1.25. Other white
// space is left to TextToFloat.
double TextArea(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return TextToFloat(t);
}

// Null for a null pointer or a record that is not areal; the column routines rely on this to pass
// over such records.
TLesniPlosnyPrvek* Areal(TElement* e) { return dynamic_cast<TLesniPlosnyPrvek*>(e); }

// Writing the value already there leaves the clock alone, so the kept sums of the forest stay
// usable.
void StoreDbl(double& field, double v)
{
    if (field == v) return;
    field = v;
    NoteForestChange();
}

// ---- the walk of a composite record ----

enum TSum { kPsk, kPskV, kBzl, kOst, kPupfl, kVymPupfl, kSums };

// Rounds before the addition and not after it, so the last value keeps its fraction: three times
// 0.333 gives 0.333, then 0.33 + 0.333, then 0.66 + 0.333 = 0.993. The result therefore depends on
// the order of the members.
void AddRounded(double& s, double v)
{
    s = std::nearbyint(s * 100.0) / 100.0;
    s += v;
}

// Declared ahead because Sums and AddMember call each other, one level of the tree at a time.
void AddMember(double* sums, TElement* e);

// Gives kSums numbers indexed by TSum. The pointer leads into the vector kept in the record, so
// take the number out at once and do not hold the pointer across a change of the forest.
const double* Sums(TLesniSlozenyPrvek* s)
{
    TSubtreeSums& kept = s->SubtreeSums();
    if (const std::vector<double>* c = kept.Get(TSubtreeSums::kAreas)) return c->data();
    std::vector<double> v(kSums, 0.0);
    for (int i = 0; i < s->Count(); ++i) {
        TElement* e = s->Get(i);
        if (auto* set = dynamic_cast<TLesniMnozina*>(e)) {
            if (s->IsDeletedChildrenSet(set)) continue;
            for (int j = 0; j < set->Count(); ++j) AddMember(v.data(), set->Get(j));
        } else {
            AddMember(v.data(), e);
        }
    }
    // Reading the subtree changes nothing, so the clock's reading at the end
    // of the walk is the one the sums belong to.
    kept.Keep(TSubtreeSums::kAreas, 0, std::move(v));
    // The vector was moved into the record, so the result has to be fetched from there; v no
    // longer holds it.
    return kept.Get(TSubtreeSums::kAreas)->data();
}

// A composite member brings in its own finished sums, which are kept at its level too. After a
// change the walk still asks each child record, and a child reuses its numbers only if the clock
// agrees.
void AddMember(double* v, TElement* e)
{
    if (auto* sub = dynamic_cast<TLesniSlozenyPrvek*>(e)) {
        const double* w = Sums(sub);
        AddRounded(v[kPsk], w[kPsk]);
        AddRounded(v[kPskV], w[kPskV]);
        // The loop counts on TSum listing the two rounded sums first; a new sum placed before kBzl
        // would be skipped here.
        for (int k = kBzl; k < kSums; ++k) v[k] += w[k];
        return;
    }
    if (auto* g = dynamic_cast<TPorostniSkupina*>(e)) {
        // The same area goes into two sums: rounded step by step for stand land, added plainly for
        // kPupfl.
        AddRounded(v[kPsk], Plocha(g));
        AddRounded(v[kPskV], g->m_cPlosny.FVymera);
        v[kPupfl] += Plocha(g);
        v[kVymPupfl] += g->m_cPlosny.FVymera;
    } else if (auto* b = dynamic_cast<TBezlesi*>(e)) {
        v[kBzl] += Plocha(b);
        v[kPupfl] += Plocha(b);
        v[kVymPupfl] += b->m_cPlosny.FVymera;
    } else if (auto* j = dynamic_cast<TJinyPozemek*>(e)) {
        v[kPupfl] += Plocha(j);
        v[kVymPupfl] += j->m_cPlosny.FVymera;
    } else if (auto* o = dynamic_cast<TOstatni*>(e)) {
        // Counted apart: these records enter neither kPupfl nor kVymPupfl.
        v[kOst] += Plocha(o);
    }
}

// Every areal record of the live subtree, in walk order.
template <class F> void ForEachLiveMember(TLesniPrvek* s, F&& f)
{
    // Composite records are entered but not handed to f. Set members of any other type are handed
    // over, so f has to test for the type it wants.
    for (int i = 0; i < s->Count(); ++i) {
        TElement* e = s->Get(i);
        auto visit = [&f](TElement* m) {
            if (auto* sub = dynamic_cast<TLesniSlozenyPrvek*>(m)) {
                ForEachLiveMember(sub, f);
            } else {
                f(m);
                // A record that is not composite may have live records below it; they follow their
                // parent.
                if (auto* r = dynamic_cast<TLesniPrvek*>(m)) ForEachLiveMember(r, f);
            }
        };
        if (auto* set = dynamic_cast<TLesniMnozina*>(e)) {
            if (s->IsDeletedChildrenSet(set)) continue;
            for (int j = 0; j < set->Count(); ++j) visit(set->Get(j));
        } else if (dynamic_cast<TLesniPrvek*>(e)) {
            visit(e);
        }
    }
}

// One switch for the whole process, not one per forest, so whoever turns it off should turn it on
// again.
bool g_landUseMessages = true;

}  // namespace

// Rounding happens at each read and the field keeps its full value: a stored 1.005 reads as 1.01.
double Plocha(TLesniPlosnyPrvek* p) { return RoundToPowerOf10(-2, StoredArea(p)); }

// Works from the unrounded value, not from Plocha, so 1.005 gives "1.00" here although Plocha
// gives 1.01.
QString PlochaXml(TLesniPlosnyPrvek* p) { return HundredthsText(StoredArea(p), 2); }
QString VymeraXml(TLesniPlosnyPrvek* p) { return HundredthsText(p->m_cPlosny.FVymera, 4); }
QString Plocha0Xml(TLesniPlosnyPrvek* p) { return HundredthsText(p->m_cPlosny.FPlocha0, 4); }
QString PlochaSt(TLesniPlosnyPrvek* p) { return FormatFloatWidth(6, 2, Plocha(p)); }
QString VymeraSt(TLesniPlosnyPrvek* p) { return FormatFloatWidth(6, 2, p->m_cPlosny.FVymera); }

// Writes the stored area even while the record uses its acreage as area; the new value then shows
// only once that flag is cleared.
void SetPlochaXml(TLesniPlosnyPrvek* p, const QString& text)
{
    StoreDbl(p->m_cPlosny.FPlocha, TextArea(text));
}
void SetVymeraXml(TLesniPlosnyPrvek* p, const QString& text)
{
    StoreDbl(p->m_cPlosny.FVymera, TextArea(text));
}
void SetPlocha0Xml(TLesniPlosnyPrvek* p, const QString& text)
{
    StoreDbl(p->m_cPlosny.FPlocha0, TextArea(text));
}

void SetKvalVypocet(TLesniPlosnyPrvek* p, qint32 k)
{
    p->m_cPlosny.FKVAL_P = k;
    // Must come before FPlocha is overwritten, or the old area is lost. It is the area as read, so
    // with the acreage flag set it is the rounded acreage.
    p->m_cPlosny.FStaraPlocha = Plocha(p);
    // The unsigned comparison sends negative codes to the second area as well: -1 becomes
    // 4294967295, which is above 1.
    const double source = quint32(k) > 1 ? p->m_cPlosny.FPlocha0 : p->m_cPlosny.FVymera;
    p->m_cPlosny.FPlocha = RoundToPowerOf10(-2, source);
    // Reported without comparing old and new values, and after the last of the fields is set.
    NoteForestChange();
}

QString NazevKatastru(TLesniPlosnyPrvek* p)
{
    // Asked first so that a record outside a forest with code lists gets the fixed text and no
    // lookup is tried.
    if (!RecordReachesCodeList(p)) return QStringLiteral("xx");
    return RecordCodeText(p, TCodeList::TB_KU6a, QStringLiteral("Kod"),
        QString::number(p->m_cPlosny.FKU_KOD1), QStringLiteral("POPIS"));
}

// ---- sums ----

double PorostniPuda(TLesniSlozenyPrvek* s) { return Sums(s)[kPsk]; }
double PorostniPuda_V(TLesniSlozenyPrvek* s) { return Sums(s)[kPskV]; }
double PlochaBEZLESI(TLesniSlozenyPrvek* s) { return Sums(s)[kBzl]; }
double PlochaOSTATNI(TLesniSlozenyPrvek* s) { return Sums(s)[kOst]; }
double PlochaPUPFL(TLesniSlozenyPrvek* s) { return Sums(s)[kPupfl]; }
double VymeraPUPFL(TLesniSlozenyPrvek* s) { return Sums(s)[kVymPupfl]; }
double PlochaLesnichPozemku(TLesniSlozenyPrvek* s) { return PlochaBEZLESI(s) + PorostniPuda(s); }
// Both sums are of hundredths of a hectare, and so is their difference: the
// rounding takes away what the sums' order leaves over (a stand without
// other land then has a plain zero, not -0.0000000000000009).
double PlochaJinychPozemku(TLesniSlozenyPrvek* s)
{
    // The added 0.0 turns a negative zero, which rounding a tiny negative difference can leave,
    // into plain zero. With 6.6 and 5.5 the result is 1.1.
    return RoundToPowerOf10(-2, PlochaPUPFL(s) - PlochaLesnichPozemku(s)) + 0.0;
}

void PouzivatPlochuJakoVymeruUVsech(TLesniSlozenyPrvek* s, bool on)
{
    ForEachLiveMember(s, [on](TElement* e) {
        // Records that already have the wanted setting do not move the clock, so repeating the
        // call keeps the sums valid.
        if (auto* p = Areal(e); p && p->m_cPlosny.FPouzivatPlochuJakoVymeru != on) {
            p->m_cPlosny.FPouzivatPlochuJakoVymeru = on;
            NoteForestChange();
        }
    });
}

// ---- land-use table ----

const QStringList& LandUseCodes()
{
    // The order is part of the table's meaning: row r belongs to codes[r - 1], so "RP" is row 1,
    // "SP" row 5 and "DJ" row 18. Reordering would change what a stored row number selects.
    static const QStringList codes = {QStringLiteral("RP"), QStringLiteral("NC"), QStringLiteral("SK"),
        QStringLiteral("LS"), QStringLiteral("SP"), QStringLiteral("PR"), QStringLiteral("EL"),
        QStringLiteral("OP"), QStringLiteral("SS"), QStringLiteral("MA"), QStringLiteral("KA"),
        QStringLiteral("DB"), QStringLiteral("ZC"), QStringLiteral("VP"), QStringLiteral("HP"),
        QStringLiteral("ZP"), QStringLiteral("NP"), QStringLiteral("DJ")};
    return codes;
}

bool LandUseMessagesEnabled() { return g_landUseMessages; }
void SetLandUseMessagesEnabled(bool on) { g_landUseMessages = on; }

// Rows count from 1, which leaves 0 free to mean not found. The search stops at FPocetVPoli, so
// rows beyond it are not matched whatever they hold.
int RadekKlasifikatoru(TLesniSlozenyPrvek* s, const QString& klasifikator)
{
    TFPole* pole = s->FPole();
    for (int r = 1; r <= s->FPocetVPoli; ++r)
        if (TRadekPole* row = pole->Radek(r); row && row->Klasifikator() == klasifikator) return r;
    return 0;
}

// Clears the 18 rows first, so repeated calls do not pile up. The tables of the composite records
// below are rebuilt along the way.
void PrepocitejTabulkuVyuziti(TLesniSlozenyPrvek* s)
{
    TFPole* pole = s->FPole();
    const QStringList& codes = LandUseCodes();
    for (int r = 1; r <= codes.size(); ++r) {
        TRadekPole* row = pole->Radek(r);
        row->SetKlasifikator(codes[r - 1]);
        row->ProPlocha = 0;
    }
    // Has to be set before land is added, because RadekKlasifikatoru searches no further than this
    // count.
    s->FPocetVPoli = int(codes.size());
    auto addLand = [s, pole](TLesniPlosnyNeporostniPrvek* x) {
        const QString code = x->Texts().Get(TLesniPlosnyNeporostniPrvek_FVYUZITI);
        const int r = RadekKlasifikatoru(s, code);
        // The area is missing from the table but still counts in PlochaBEZLESI or PlochaPUPFL, so
        // the table's total can be smaller than those sums.
        if (r == 0) {
            if (g_landUseMessages)
                dx::ui::ui().message(x->CeleOznaceni() + QStringLiteral(" je chybné využití ") + code,
                    dx::ui::MessageKind::Warning);
            return;
        }
        pole->Radek(r)->ProPlocha += Plocha(x);
    };
    auto visit = [&](TElement* e) {
        if (auto* sub = dynamic_cast<TLesniSlozenyPrvek*>(e)) {
            PrepocitejTabulkuVyuziti(sub);
            TFPole* subPole = sub->FPole();
            // Rows can be added by number because the rebuild just gave both tables the same codes
            // in the same order.
            for (int r = 1; r <= codes.size(); ++r) pole->Radek(r)->ProPlocha += subPole->Radek(r)->ProPlocha;
        } else if (auto* b = dynamic_cast<TBezlesi*>(e)) {
            addLand(b);
        } else if (auto* j = dynamic_cast<TJinyPozemek*>(e)) {
            addLand(j);
        }
    };
    for (int i = 0; i < s->Count(); ++i) {
        TElement* e = s->Get(i);
        // The table being filled is not land and is passed over if it turns up among the children.
        if (e == pole) continue;
        if (auto* set = dynamic_cast<TLesniMnozina*>(e)) {
            if (s->IsDeletedChildrenSet(set)) continue;
            for (int j = 0; j < set->Count(); ++j) visit(set->Get(j));
        } else {
            visit(e);
        }
    }
}

// Rebuilds the subtree's tables on each read, so an unknown code is also reported on each read
// while messages are on.
double PlochaVyuziti(TLesniSlozenyPrvek* s)
{
    PrepocitejTabulkuVyuziti(s);
    TRadekPole* row = s->FPole()->Radek(s->FAktualniVPoli);
    return row ? row->ProPlocha : 0.0;
}

// ---- cadastral table of a stand ----

void PrepocitejTabulkuKatastru(TPorost* p)
{
    TFPole* pole = p->FPole();
    // Only the count is reset. Old rows stay in place until they are taken again, which is why a
    // newly taken row below is assigned and not added to.
    p->FPocetVPoli = 0;
    TPorostniSkupinaMN* groups = p->PorostniSkupinaMN();
    for (int i = 0; i < groups->Count(); ++i) {
        auto* g = dynamic_cast<TPorostniSkupina*>(groups->Get(i));
        if (!g) continue;
        const QString code = QString::number(g->m_cPlosny.FKU_KOD1);
        bool found = false;
        for (int r = 1; r <= p->FPocetVPoli; ++r) {
            TRadekPole* row = pole->Radek(r);
            if (row->Klasifikator() == code) {
                row->ProPlocha += Plocha(g);
                found = true;
            }
        }
        // At most 40 different codes get a row. Groups with a code met after that are left out,
        // while groups with a listed code are still added.
        if (!found && p->FPocetVPoli < 40) {
            ++p->FPocetVPoli;
            TRadekPole* row = pole->Radek(p->FPocetVPoli);
            row->SetKlasifikator(code);
            row->ProPlocha = Plocha(g);
        }
    }
}

qint32 PocetKatastruZeSkupin(TPorost* p)
{
    PrepocitejTabulkuKatastru(p);
    return p->FPocetVPoli;
}

QString CisloAktualnihoKatastruZeSkupin(TPorost* p)
{
    PrepocitejTabulkuKatastru(p);
    // FAktualniVPoli should lie between 1 and the count from PocetKatastruZeSkupin, since a
    // rebuild does not clear the rows past that count.
    TRadekPole* row = p->FPole()->Radek(p->FAktualniVPoli);
    return row ? row->Klasifikator() : QString();
}

QString NazevAktualnihoKatastruZeSkupin(TPorost* p)
{
    // This call also rebuilds the table. Unlike NazevKatastru there is no "xx" here; the result is
    // whatever the code lookup returns.
    const QString code = CisloAktualnihoKatastruZeSkupin(p);
    return RecordCodeText(p, TCodeList::TB_KU6a, QStringLiteral("Kod"), code, QStringLiteral("POPIS"));
}

double PlochaAktualnihoKatastruZeSkupin(TPorost* p)
{
    PrepocitejTabulkuKatastru(p);
    TRadekPole* row = p->FPole()->Radek(p->FAktualniVPoli);
    return row ? row->ProPlocha : 0.0;
}

// ---- stand group ----

namespace {
template <class F> void ForEachStorey(TPorostniSkupina* g, F&& f)
{
    TEtazMN* set = g->EtazMN();
    for (int i = 0; i < set->Count(); ++i)
        if (auto* e = dynamic_cast<TEtaz*>(set->Get(i))) f(e);
}
}  // namespace

double PSK_PzEtaz_PP(TPorostniSkupina* g)
{
    double s = 0;
    ForEachStorey(g, [&s](TEtaz* e) { s += e->m_c.FETAZ_PP; });
    return s;
}

qint32 CelZakmZEtazi(TPorostniSkupina* g)
{
    double s = 0;
    ForEachStorey(g, [&s](TEtaz* e) { s += e->m_c.FZAKM; });
    return qint32(std::nearbyint(s));
}

qint32 Zakm_PSK(TPorostniSkupina* g)
{
    const double area = Plocha(g);
    // The rounded area is tested, so a group of 0.004 counts as having none; this also keeps the
    // division below away from zero.
    if (area <= 0) return 0;
    double s = 0;
    ForEachStorey(g, [&s, area](TEtaz* e) { s += e->m_c.FZAKM * e->m_c.FETAZ_PS / area; });
    return qint32(RoundToPowerOf10(0, s));
}

// Each pass picks the greatest mark strictly below the last one taken. Equal marks therefore
// appear once, and the loop ends because the bound keeps falling. Blank marks and marks from "ZZZ"
// upwards are left out.
QString PSKzEtazi3(TPorostniSkupina* g)
{
    QString bound = QStringLiteral("ZZZ");
    QStringList out;
    const QString blanks = QStringLiteral("   ");
    for (;;) {
        QString best;
        bool any = false;
        ForEachStorey(g, [&](TEtaz* e) {
            const QString m = e->ETAZ();
            if (QString::compare(m, bound) < 0 && QString::compare(m, blanks) > 0
                && (!any || QString::compare(m, best) > 0)) {
                best = m;
                any = true;
            }
        });
        if (!any) break;
        out << best;
        bound = best;
    }
    return out.join(QLatin1Char('/'));
}

QString PSKzEtaziProKont1(TPorostniSkupina* g)
{
    QStringList marks;
    ForEachStorey(g, [&marks](TEtaz* e) {
        QString m = e->ETAZ();
        // Cuts a single blank, so " 1 " becomes " 1"; the leading blank stays. Repeated marks are
        // kept, unlike in PSKzEtazi3.
        if (m.endsWith(QLatin1Char(' '))) m.chop(1);
        marks.prepend(m);
    });
    return marks.join(QLatin1Char('/'));
}

double PL_VYCH_DO_40(TEtaz* e)
{
    if (e->m_c.FVEK >= 40) return 0;
    TPorostniSkupina* g = e->OwnerPorostniSkupina();
    // Counts the members of the set, so a second storey of any age makes the result 0.
    if (!g || g->EtazMN()->Count() != 1) return 0;
    return e->m_c.FETAZ_PS;
}

// ---- column routines ----

TPropValue ReadPlocha(TElement* record, const TColumnDef&)
{
    // The readers answer a record of the wrong type with zero or an empty text, and the writers
    // ignore it.
    auto* p = Areal(record);
    return TPropValue(p ? Plocha(p) : 0.0);
}
// Stores the number unrounded, while ReadPlocha rounds and may show the acreage, so a value
// written can read back differently.
void WritePlochaStored(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) StoreDbl(p->m_cPlosny.FPlocha, PropValueFloat(value));
}
TPropValue ReadVymera(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? p->m_cPlosny.FVymera : 0.0);
}
void WriteVymera(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) StoreDbl(p->m_cPlosny.FVymera, PropValueFloat(value));
}
TPropValue ReadPlocha0(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? p->m_cPlosny.FPlocha0 : 0.0);
}
void WritePlocha0(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) StoreDbl(p->m_cPlosny.FPlocha0, PropValueFloat(value));
}
TPropValue ReadPlochaXml(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? PlochaXml(p) : QString());
}
void WritePlochaXml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) SetPlochaXml(p, PropValueString(value));
}
TPropValue ReadVymeraXml(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? VymeraXml(p) : QString());
}
void WriteVymeraXml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) SetVymeraXml(p, PropValueString(value));
}
TPropValue ReadPlocha0Xml(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? Plocha0Xml(p) : QString());
}
void WritePlocha0Xml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) SetPlocha0Xml(p, PropValueString(value));
}
TPropValue ReadPlochaSt(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? PlochaSt(p) : QString());
}
TPropValue ReadVymeraSt(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? VymeraSt(p) : QString());
}
TPropValue ReadNothingDbl(TElement*, const TColumnDef&) { return TPropValue(0.0); }
void WriteKvalVypocet(TElement* record, const TColumnDef&, const TPropValue& value)
{
    if (auto* p = Areal(record)) SetKvalVypocet(p, qint32(PropValueOrdinal(value)));
}
// A record that is not areal gets the same "xx" as one without code lists.
TPropValue ReadNazevKatastru(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    return TPropValue(p ? NazevKatastru(p) : QStringLiteral("xx"));
}
TPropValue ReadKVAL_P_nazev(TElement* record, const TColumnDef&)
{
    auto* p = Areal(record);
    if (!p) return TPropValue(QString());
    return TPropValue(RecordCodeText(p, TCodeList::TB_Kval_P, QStringLiteral("Kod"),
        QString::number(p->m_cPlosny.FKVAL_P), QStringLiteral("POPIS")));
}
// Serves several columns and tells them apart by name; any name but the two tested reads the
// acreage.
TPropValue ReadParcelSquareMetres(TElement* record, const TColumnDef& col)
{
    auto* c = dynamic_cast<TCastParcely*>(record);
    if (!c) return TPropValue(qint64(0));
    const QLatin1String name(col.name);
    double ha = 0;
    if (name == QLatin1String("CP_P0"))
        ha = c->m_c.FCP_P0;
    else if (name == QLatin1String("PAR_P0"))
        ha = c->m_cPlosny.FPlocha0;
    else
        ha = c->m_cPlosny.FVymera;
    // A hectare has 10000 square metres. Exact halves go to even, so 0.00025 ha, that is 2.5,
    // reads as 2.
    return TPropValue(qint64(std::nearbyint(ha * 10000.0)));
}
void WritePouzivatPlochuJakoVymeruUVsech(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // Any ordinal other than 0 turns the setting on; a record that is not composite is left as it
    // is.
    if (auto* s = dynamic_cast<TLesniSlozenyPrvek*>(record))
        PouzivatPlochuJakoVymeruUVsech(s, PropValueOrdinal(value) != 0);
}
