/*
 * Reads, normalises and stores the site codes of forest records and derives further codes and
 * areas from them. SLT is the central read: it falls back on the stored forest type, and the
 * prevailing series and zone, the stand-type letter and the land series build on it. Prevailing
 * codes come from a walk down a stand or compartment that sums group areas in a slot table.
 * Natural forest types are looked up in code tables with the owning stand's region. Setters store
 * first and then call NoteForestChange. Column routines cast the record; one of another class
 * reads as empty text or 0 and ignores writes.
 */
#include "forest/records/sitetypes.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/derivations.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/records/areas.h"
#include "forest/records/exchangeforms.h"
#include "forest/records/records.h"
#include "platform/tables/tables.h"

#include <array>
#include <cstring>

namespace dx::site {

namespace {

// Returned where a code is expected, so callers must be ready for a text that is no forest type.
const QString kNeniCisel = QStringLiteral("není čísel");

QString StoredLT(TLesniPlosnyPrvek* r) { return r->Texts().Get(TLesniPlosnyPrvek_FLT); }

QString StandText(TLesniPlosnyPrvek* r, const char* name)
{
    // Reads through the column by name, so the region arrives in the form the column gives it and
    // not as the raw stored text.
    TPorost* p = r->OwnerPorost();
    return p ? p->GetPropertyStringByName(QString::fromLatin1(name)) : QString();
}

// The natural forest type that passes the name list, for the given forest type.
QString NamedPLTForLT(TLesniPlosnyPrvek* r, const QString& lt)
{
    tciselnik* c = r ? r->Ciselnik() : nullptr;
    if (!c) return kNeniCisel;
    QString plt;
    GetPLTForLT(lt, StandText(r, "LES_OBL"), StandText(r, "LES_PODOBL"), plt, c->TB_PLT_LT());
    const QString text = LookupCodeListText(c->TB_PLT(), QStringLiteral("Kod"), plt, QStringLiteral("POPIS"));
    // A looked-up text starting with "*" marks a type the name list does not cover: "5S1" would
    // become "5S-". The length test keeps index 2 inside the text.
    if (text.startsWith(QLatin1Char('*')) && plt.size() >= 3) plt[2] = QLatin1Char('-');
    return plt;
}

// ---- prevailing codes

enum class TSiteCode { SLT, LT, LVS };

// The areas of up to kPrevailingSlots codes, in the order first met. A
// text code is never empty and a zone never 0 when added, so an empty slot
// is one whose code is empty (0).
template <class Code> class TSlots {
public:
    void Add(const Code& code, double area)
    {
        // Slots fill from the front without gaps, so reaching an empty one proves the code is new.
        // Adding 5S 2.0, 6K 3.0 and 5S 1.5 leaves 5S 3.5 in slot 0 and 6K 3.0 in slot 1.
        for (int i = 0; i < kPrevailingSlots; ++i) {
            if (m_code[size_t(i)] == code || m_code[size_t(i)] == Code {}) {
                m_code[size_t(i)] = code;
                m_area[size_t(i)] += area;
                return;
            }
        }
        // Every slot holds another code: this one is not counted.
    }
    // The code of the largest area; the first one met wins a tie.
    Code Winner() const
    {
        // With nothing added, slot 0 still holds its initial value, which gives the empty text or
        // 0 that callers take as no result.
        size_t best = 0;
        for (size_t i = 1; i < m_code.size(); ++i)
            if (m_area[i] > m_area[best]) best = i;
        return m_code[best];
    }

private:
    // The braces matter: they zero the zone codes and the areas, and both the empty-slot test and
    // the sums start from that.
    std::array<Code, kPrevailingSlots> m_code {};
    std::array<double, kPrevailingSlots> m_area {};
};

// Fills only the table that fits the kind: texts for SLT and LT, zones for LVS. The other one
// stays untouched.
void CountGroup(TPorostniSkupina* g, TSiteCode kind, TSlots<QString>& texts, TSlots<qint32>& zones)
{
    switch (kind) {
    case TSiteCode::SLT: {
        const QString code = SLT(g);
        // An empty code would match the first free slot and leave its area there, and the next new
        // code would then inherit that area.
        if (!code.isEmpty()) texts.Add(code, Plocha(g));
        break;
    }
    case TSiteCode::LT: {
        const QString code = StoredLT(g);
        if (!code.isEmpty()) texts.Add(code, Plocha(g));
        break;
    }
    case TSiteCode::LVS: {
        const QString slt = SLT(g);
        // "5S" counts for zone 5. A series such as "0Z" gives zone 0, which is the empty-slot
        // mark, so its group is left out.
        const qint32 zone = slt.isEmpty() ? 0 : DigitsToIntSafe(slt.left(1));
        if (zone != 0) zones.Add(zone, Plocha(g));
        break;
    }
    }
}

// The record's live child set of that class (not its deleted-children set);
// none when it has none. Reading makes no set.
template <class S> S* LiveSet(TLesniPrvek* owner)
{
    // The cast gives null for a missing child or one of another class, so the deleted-set test
    // runs only on a real S.
    for (int i = 0, n = owner->Count(); i < n; ++i)
        if (auto* s = dynamic_cast<S*>(owner->Get(i)); s && !owner->IsDeletedChildrenSet(s)) return s;
    return nullptr;
}

void CountStand(TPorost* p, TSiteCode kind, TSlots<QString>& texts, TSlots<qint32>& zones)
{
    TPorostniSkupinaMN* groups = p ? LiveSet<TPorostniSkupinaMN>(p) : nullptr;
    if (!groups) return;
    for (int i = 0; i < groups->Count(); ++i)
        if (TPorostniSkupina* g = groups->At(i)) CountGroup(g, kind, texts, zones);
}

// All stands add to the same slots, so group areas decide and not the winners of the stands. With
// 5S 3 and 6K 2 in one stand and 5K 3 and 6K 2 in another, 6K wins with 4 although it leads in
// neither.
void CountCompartment(TOddeleni* o, TSiteCode kind, TSlots<QString>& texts, TSlots<qint32>& zones)
{
    TDilecMN* subs = o ? LiveSet<TDilecMN>(o) : nullptr;
    if (!subs) return;
    for (int i = 0; i < subs->Count(); ++i) {
        TDilec* d = subs->At(i);
        TPorostMN* stands = d ? LiveSet<TPorostMN>(d) : nullptr;
        if (!stands) continue;
        for (int j = 0; j < stands->Count(); ++j) CountStand(stands->At(j), kind, texts, zones);
    }
}

template <class Owner>
QString PrevailingText(
    Owner* owner, TSiteCode kind, void (*count)(Owner*, TSiteCode, TSlots<QString>&, TSlots<qint32>&))
{
    TSlots<QString> texts;
    TSlots<qint32> zones;
    count(owner, kind, texts, zones);
    // Only SLT and LT are useful kinds here. LVS would fill zones, which exists just to fit the
    // walker's signature, and the text would be empty.
    return texts.Winner();
}

template <class Owner>
qint32 PrevailingZone(Owner* owner, void (*count)(Owner*, TSiteCode, TSlots<QString>&, TSlots<qint32>&))
{
    TSlots<QString> texts;
    TSlots<qint32> zones;
    count(owner, TSiteCode::LVS, texts, zones);
    return zones.Winner();
}

// ---- tending of young storeys

double YoungStoreysTending(TElement* e)
{
    // The walk ends at a storey, whatever its age. Age 40 still counts; 41 gives 0.
    if (auto* storey = dynamic_cast<TEtaz*>(e))
        return storey->m_c.FVEK <= 40 ? storey->m_c.FTV_P + storey->m_c.FPRO_P : 0.0;
    // Below a storey there are no storeys.
    if (dynamic_cast<TDrevina*>(e) || dynamic_cast<TDrevinaMN*>(e) || dynamic_cast<TZalesneniMN*>(e))
        return 0.0;
    auto* ent = dynamic_cast<TEntity*>(e);
    if (!ent) return 0.0;
    // Null when the entity is a set and not a record; then there is no deleted-children set to
    // leave out.
    auto* rec = dynamic_cast<TLesniPrvek*>(e);
    double sum = 0;
    for (int i = 0, n = ent->Count(); i < n; ++i) {
        TElement* c = ent->Get(i);
        if (!c || (rec && rec->IsDeletedChildrenSet(c))) continue;
        if (!dynamic_cast<TObecnyLesniPrvek*>(c)) continue;  // only forest records hold storeys
        sum += YoungStoreysTending(c);
    }
    return sum;
}

}  // namespace

// ---------------------------------------------------------------- codes

QString NormalizedLT(const QString& value)
{
    // Blanks go first because the positions below count the remaining characters. The size tests
    // keep short codes from being indexed past their end.
    QString s = RemoveSpaces(value);
    if (s.size() > 1) s[1] = s[1].toUpper();
    if (s.size() > 3) s[3] = s[3].toLower();
    return s;
}

void SetLT(TLesniPlosnyPrvek* r, const QString& value)
{
    r->Texts().Set(TLesniPlosnyPrvek_FLT, NormalizedLT(value));
    NoteForestChange();
}

QString SLT(TLesniPlosnyPrvek* r)
{
    const QString stored = r->Texts().Get(TLesniPlosnyPrvek_FSLT);
    // Blanks are ignored only for the length test; the stored text is returned with them. A stored
    // "5 " is too short and gives way to the forest type.
    if (RemoveSpaces(stored).size() >= 2) return stored;
    return StoredLT(r).left(2);
}

QString LES_OBL(TPorost* p)
{
    const QString stored = p->Texts().Get(TPorost_FLES_OBL);
    // The blank is added whatever the length: "16a" reads as "16 ", and an empty code as a single
    // blank.
    if (p->SourceAbilities().regionCodes99) return stored.left(2) + QLatin1Char(' ');
    return stored;
}

void SetLES_OBL(TPorost* p, const QString& value)
{
    // NormalizeOblastCode changes its argument in place, so it works on a copy of the caller's
    // text.
    QString code = value;
    NormalizeOblastCode(code);
    p->Texts().Set(TPorost_FLES_OBL, code);
    NoteForestChange();
}

void SetLES_PODOBL(TPorost* p, const QString& value)
{
    QString code = value;
    NormalizeOblastCode(code);
    p->Texts().Set(TPorost_FLES_PODOBL, code);
    NoteForestChange();
}

// ---------------------------------------------------------------- natural forest type

QString GetPLTdleLT_z_tabulky(TLesniPlosnyPrvek* r)
{
    if (!r) return kNeniCisel;
    QString plt;
    if (r->SourceAbilities().sqliteCodeLists) {
        tciselnikVCL* vcl = r->CiselnikVCL();
        // Without SQLite code lists the search gets an empty table object, whereas the other
        // branch returns the "není čísel" text when its lists are missing.
        FindPLTForLT(StoredLT(r), StandText(r, "LES_OBL"), StandText(r, "LES_PODOBL"), plt,
            vcl ? TMujTFDQueryTTable(vcl->fd_PLT_LT()) : TMujTFDQueryTTable());
        return plt;
    }
    tciselnik* c = r->Ciselnik();
    if (!c) return kNeniCisel;
    FindPLTForLT(StoredLT(r), StandText(r, "LES_OBL"), StandText(r, "LES_PODOBL"), plt, c->TB_PLT_LT());
    return plt;
}

QString GetPLTdleLT_z_tabulkyAbyVyhovelVorle(TLesniPlosnyPrvek* r)
{
    return r ? NamedPLTForLT(r, StoredLT(r)) : kNeniCisel;
}

QString GetPLTdleLT_z_tabulkyAbyVyhovelVorle_xml(TLesniPlosnyPrvek* r)
{
    // Checked before LT_XML is called, since finding that forest type can mean walking a whole
    // stand or compartment.
    if (!r || !r->Ciselnik()) return kNeniCisel;
    return NamedPLTForLT(r, dx::xchg::LT_XML(r));
}

// ---------------------------------------------------------------- prevailing codes

QString Prevladajici_SLT(TPorost* p) { return PrevailingText(p, TSiteCode::SLT, &CountStand); }
QString Prevladajici_LT(TPorost* p) { return PrevailingText(p, TSiteCode::LT, &CountStand); }
qint32 Prevladajici_LVS(TPorost* p) { return PrevailingZone(p, &CountStand); }
QString Prevladajici_SLT(TOddeleni* o) { return PrevailingText(o, TSiteCode::SLT, &CountCompartment); }
QString Prevladajici_LT(TOddeleni* o) { return PrevailingText(o, TSiteCode::LT, &CountCompartment); }
qint32 Prevladajici_LVS(TOddeleni* o) { return PrevailingZone(o, &CountCompartment); }

QString PorostZeSLTCode(const QString& slt)
{
    if (slt.size() < 2) return QStringLiteral("*");
    struct TStandType {
        char letter;
        const char* pairs;  // zone digit and category letter, two characters each
    };
    // The search steps through pairs two characters at a time and stops at the terminating zero,
    // so each string must have an even length; an odd one would make it step over the end.
    static const TStandType kTypes[] = {
        {'A', "0Z5J5Y6J6Y6Z7Y7Z"},
        {'B', "8R"},
        {'C', "0R9R"},
        {'D', "5L6L"},
        {'E', "8K8M8N8S8Y8Z"},
        {'F', "6I6K6M6N"},
        {'G', "5K5M5N5S5V"},
        {'H', "6H6S"},
        {'J', "5U6A6B6D6F"},
        {'K', "6G6O6P6Q6V"},
        {'L', "7K7M7N"},
        {'M', "7B7F7S"},
        {'N', "7O7P7Q7V8O8P8Q8V"},
        {'O', "6R7G7R7T8G8T"},
    };
    const QChar zone = slt[0];
    const QChar category = slt[1];
    // Only the first two characters are compared, in the case given: "5S" and "5S1" both give "G",
    // while "5s" finds no pair and gives "*".
    for (const TStandType& t : kTypes)
        for (const char* p = t.pairs; *p; p += 2)
            if (zone == QLatin1Char(p[0]) && category == QLatin1Char(p[1]))
                return QString(QLatin1Char(t.letter));
    return QStringLiteral("*");
}

QString PorostZeSLT(TPorostniSkupina* g) { return PorostZeSLTCode(SLT(g)); }

// ---------------------------------------------------------------- land records, small fields

QString LandSLT(TLesniPlosnyPrvek* r)
{
    // Each wider source is tried only when the narrower one is empty, so the costly compartment
    // walk comes last. A record outside a stand ends with its own empty series.
    QString s = SLT(r);
    if (!s.isEmpty()) return s;
    TPorost* p = r->OwnerPorost();
    if (!p) return s;
    s = Prevladajici_SLT(p);
    if (!s.isEmpty()) return s;
    TDilec* d = p->OwnerDilec();
    TOddeleni* o = d ? d->OwnerOddeleni() : nullptr;
    return o ? Prevladajici_SLT(o) : s;
}

void SetCHS(TLesniPlosnyPrvek* r, const QString& value)
{
    // "07" is stored as the number 7; the leading zero is not kept.
    r->m_cPlosny.FCIL_HS = DigitsToIntSafe(value);
    NoteForestChange();
}

double VychovaDo40let(TLesniSlozenyPrvek* r) { return r ? YoungStoreysTending(r) : 0.0; }

// ---------------------------------------------------------------- column routines

void WriteLT(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* r = dynamic_cast<TLesniPlosnyPrvek*>(e)) SetLT(r, PropValueString(v));
}

TPropValue ReadSLT(TElement* e, const TColumnDef&)
{
    auto* r = dynamic_cast<TLesniPlosnyPrvek*>(e);
    return TPropValue(r ? SLT(r) : QString());
}

TPropValue ReadLES_OBL(TElement* e, const TColumnDef&)
{
    auto* p = dynamic_cast<TPorost*>(e);
    return TPropValue(p ? LES_OBL(p) : QString());
}

void WriteRegionCode(TElement* e, const TColumnDef& col, const TPropValue& v)
{
    auto* p = dynamic_cast<TPorost*>(e);
    if (!p) return;
    // Compares just the ten characters of "LES_PODOBL", so a longer name with that beginning also
    // goes to the sub-region. Any other name writes the region.
    if (std::strncmp(col.name, "LES_PODOBL", 10) == 0)
        SetLES_PODOBL(p, PropValueString(v));
    else
        SetLES_OBL(p, PropValueString(v));
}

TPropValue ReadPrevailing(TElement* e, const TColumnDef& col)
{
    // The descriptor's name selects the code. A name that is neither of these two is answered with
    // the prevailing series.
    const bool zone = std::strcmp(col.name, "Prevladajici_LVS") == 0;
    const bool lt = std::strcmp(col.name, "Prevladajici_LT") == 0;
    if (auto* p = dynamic_cast<TPorost*>(e)) {
        if (zone) return TPropValue(qint64(Prevladajici_LVS(p)));
        return TPropValue(lt ? Prevladajici_LT(p) : Prevladajici_SLT(p));
    }
    if (auto* o = dynamic_cast<TOddeleni*>(e)) {
        if (zone) return TPropValue(qint64(Prevladajici_LVS(o)));
        return TPropValue(lt ? Prevladajici_LT(o) : Prevladajici_SLT(o));
    }
    // The result keeps the column's value type, a number for the zone and text otherwise, even
    // when the record is neither a stand nor a compartment.
    return zone ? TPropValue(qint64(0)) : TPropValue(QString());
}

TPropValue ReadLandSLT(TElement* e, const TColumnDef&)
{
    auto* r = dynamic_cast<TLesniPlosnyPrvek*>(e);
    return TPropValue(r ? LandSLT(r) : QString());
}

void WriteStoredSLT(TElement* e, const TColumnDef&, const TPropValue& v)
{
    auto* r = dynamic_cast<TLesniPlosnyPrvek*>(e);
    if (!r) return;
    // Stored as given, without normalising. A text shorter than two characters is kept too, but
    // SLT then reads the forest type instead.
    r->Texts().Set(TLesniPlosnyPrvek_FSLT, PropValueString(v));
    NoteForestChange();
}

void WriteCHS(TElement* e, const TColumnDef&, const TPropValue& v)
{
    if (auto* r = dynamic_cast<TLesniPlosnyPrvek*>(e)) SetCHS(r, PropValueString(v));
}

}  // namespace dx::site
