/*
 * Describes decision rows and map-block rows to the class registry through static column tables,
 * and computes the values a decision row derives from its cells. A stored number is located by its
 * offset in the row's m_c, a stored text by its cell number in m_texts, and a derived text by a
 * read routine that calls the row's own method. Derived values are worked out on each read, so
 * they follow a change of the cells at once, including the in-place conversion of old decision
 * kinds. The sets supply the row class and name prefix. The directory check at the end stands
 * apart and touches no rows.
 */
#include "forest/records/decisions.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/orgunits.h"
#include "forest/records/recordbook.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cstddef>
#include <iterator>

namespace {

constexpr const char* kUnit = "Rozhodnuti";

// The cast is unchecked: the read routines below are named in the decision table alone, so the
// record must be a TRadekRozhodnuti.
TRadekRozhodnuti* Row(TElement* e) { return static_cast<TRadekRozhodnuti*>(e); }

TPropValue ReadDruhRozh(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->DruhRozh()); }
TPropValue ReadTypRozhNazev(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->TypRozh_nazev()); }
TPropValue ReadKey(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->OddDilPorPsk()); }
TPropValue ReadKeyMinus(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->OddDilPorPskMinus()); }
TPropValue ReadJedinecnyTyp(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->JedinecnyTyp()); }

// One name yields the published name, the field name and the place: ODD gives "ODD", "FODD" and
// the offset of FODD. The offset counts from the start of the number block, not of the row, so the
// table must also be given the row's m_c.
#define ROW_INT(Cols, n)                                                                                     \
    {                                                                                                        \
#n, "F" #n, TColTyp::Int, quint16(offsetof(Cols, F##n)), 0, nullptr, nullptr                         \
    }
// Here the same slot carries the enumerator of the text cell, not a byte offset; a published text
// column therefore needs an enumerator of the same name with a leading k.
#define ROW_TXT(Cls, n)                                                                                      \
    {                                                                                                        \
#n, "F" #n, TColTyp::Text, quint16(Cls::k##n), 0, nullptr, nullptr                                   \
    }
#define DEC_INT(n) ROW_INT(TRadekRozhodnutiCols, n)
#define DEC_TXT(n) ROW_TXT(TRadekRozhodnuti, n)
// A derived column has neither a field name nor a write routine, and is flagged read-only.
#define DEC_COMPUTED(n, read)                                                                                \
    {                                                                                                        \
#n, nullptr, TColTyp::Text, 0, kColReadOnly, read, nullptr                                           \
    }

// DruhRozh is spelled out because it is a mixed case: a stored text cell with a read routine of
// its own. Reading it gives "S" for an empty cell, yet without the read-only flag it can still be
// set.
const TColumnDef kTRadekRozhodnutiColumns[] = {
    DEC_INT(ODD),
    DEC_TXT(DIL),
    DEC_TXT(POR),
    DEC_TXT(PSK),
    DEC_TXT(MAJ_KOD),
    DEC_INT(MAJ_DRUH),
    DEC_TXT(CisJedn),
    {"DruhRozh", "FDruhRozh", TColTyp::Text, quint16(TRadekRozhodnuti::kDruhRozh), 0, ReadDruhRozh, nullptr},
    DEC_INT(TypRozh),
    DEC_COMPUTED(TypRozh_nazev, ReadTypRozhNazev),
    DEC_TXT(Vec),
    DEC_TXT(Zadatel),
    DEC_TXT(Datum_Podani),
    DEC_TXT(Datum_vydani),
    DEC_TXT(Datum_Doruceni),
    DEC_TXT(Datum_Odvolani),
    DEC_TXT(Datum_Vyrizeni_Odvolani),
    DEC_TXT(Datum_Pravni_moc),
    DEC_TXT(Platnost_OD),
    DEC_TXT(Platnost_DO),
    DEC_TXT(Poznamka),
    DEC_COMPUTED(OddDilPorPsk, ReadKey),
    DEC_COMPUTED(OddDilPorPskMinus, ReadKeyMinus),
    DEC_COMPUTED(JedinecnyTyp, ReadJedinecnyTyp),
};

#define MAP_TXT(n) ROW_TXT(TOddDilPorSkABlokMapy, n)

const TColumnDef kTOddDilPorSkABlokMapyColumns[] = {
    ROW_INT(TOddDilPorSkABlokMapyCols, SOdd),
    MAP_TXT(SDil),
    MAP_TXT(SPor),
    MAP_TXT(SPsk),
    MAP_TXT(SDirOrviku),
    MAP_TXT(SDirKavru),
};

const TColumnTable* Table_TRadekRozhodnuti()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. The member pointer to m_c is the base for the offsets in the table.
    static const TColumnTable t = MakeColumnTable<TRadekRozhodnuti>(
        kTRadekRozhodnutiColumns, int(std::size(kTRadekRozhodnutiColumns)), &TRadekRozhodnuti::m_c);
    return &t;
}

const TColumnTable* Table_TOddDilPorSkABlokMapy()
{
    static const TColumnTable t = MakeColumnTable<TOddDilPorSkABlokMapy>(kTOddDilPorSkABlokMapyColumns,
        int(std::size(kTOddDilPorSkABlokMapyColumns)), &TOddDilPorSkABlokMapy::m_c);
    return &t;
}

}  // namespace

// ---------------------------------------------------------------- TRadekRozhodnuti

KAVRA_IMPLEMENT(TRadekRozhodnuti, kUnit)

void TRadekRozhodnuti::DescribeClass(TClassBuilder<TRadekRozhodnuti>& b)
{
    PublishColumns(b, "TRadekRozhodnuti", Table_TRadekRozhodnuti());
}

QString TRadekRozhodnuti::DruhRozh() const
{
    // Only an empty cell is replaced; a stored " S" is returned with its blank.
    const QString& stored = m_texts.Get(kDruhRozh);
    return stored.isEmpty() ? QStringLiteral("S") : stored;
}

QString TRadekRozhodnuti::JedinecnyTyp() const
{
    // Kind "R" with type 6 gives "R6". Blanks go here but not in DruhRozh, so " S" with type 1
    // reads "S1" although the conversion does not take that row for an old one.
    return RemoveSpaces(DruhRozh() + QString::number(m_c.FTypRozh));
}

QString TRadekRozhodnuti::OddDilPorPsk() const
{
    return FormRecordBookKey(
        m_c.FODD, m_texts.Get(kDIL), m_texts.Get(kPOR), m_texts.Get(kPSK), QString(), QLatin1Char(' '));
}

QString TRadekRozhodnuti::OddDilPorPskMinus() const
{
    return FormRecordBookKey(
        m_c.FODD, m_texts.Get(kDIL), m_texts.Get(kPOR), m_texts.Get(kPSK), QString(), QLatin1Char('-'));
}

QString TRadekRozhodnuti::TypRozh_nazev()
{
    // Tested before the list is looked up, to keep "nil" (no code lists reached) apart from "*0"
    // (no list of types among them).
    if (!ciselKavraOwnEnt()) return QStringLiteral("nil");
    // The decision types are an unnamed set of the unit's code lists, so
    // known by their class name; the lists sit in a library above this one.
    TLesniMnozina* types = UnitInMemoryList(this, "TTypRozhodnutiMN");
    if (!types) return QStringLiteral("*0");
    // The types are matched on the joined text, kind and number together, because the number alone
    // is ambiguous: 13 occurs under both R and P after the conversion.
    return types->jakoPodleCiselniku(QStringLiteral("JedinecnyTyp"), JedinecnyTyp(), QStringLiteral("POPIS"));
}

void TRadekRozhodnuti::kovnertujZRozhodnutiDoDokumentu()
{
    // Compares the kind as read, so a row with an empty cell counts as old too. A converted row
    // has kind R, P or O and stops here on the next call.
    if (DruhRozh() != QLatin1String("S")) return;
    struct Step {
        qint32 from;
        const char* kind;
        qint32 to;
    };
    static const Step steps[]
        = {{1, "R", 6}, {2, "R", 17}, {3, "R", 13}, {4, "P", 9}, {5, "P", 10}, {6, "P", 13}, {7, "O", 3}};
    for (const Step& s : steps)
        if (m_c.FTypRozh == s.from) {
            m_texts.Set(kDruhRozh, QString::fromLatin1(s.kind));
            m_c.FTypRozh = s.to;
            // Leaving at the first match is essential. Type 1 has just become 6, and a loop that
            // went on would meet the step for 6 and turn R6 into P13.
            return;
        }
}

// ---------------------------------------------------------------- TRadekRozhodnutiMN

KAVRA_IMPLEMENT(TRadekRozhodnutiMN, kUnit)

TRadekRozhodnutiMN::TRadekRozhodnutiMN()
{
    FClass = &TRadekRozhodnuti::StaticClass();
    // The prefix goes before a row's own name: a row added as "1" is called "R_ROZHOD 1".
    FPredponaName = QStringLiteral("R_ROZHOD");
}

TRadekRozhodnuti* TRadekRozhodnutiMN::At(int i)
{
    // Null for an index out of range and also for a member of another class, so callers must test
    // the result.
    return i >= 0 && i < Count() ? dynamic_cast<TRadekRozhodnuti*>(Get(i)) : nullptr;
}

void TRadekRozhodnutiMN::kovnertujZRozhodnutiDoDokumentu()
{
    for (int i = 0; i < Count(); ++i)
        if (TRadekRozhodnuti* r = At(i)) r->kovnertujZRozhodnutiDoDokumentu();
}

// ---------------------------------------------------------------- map blocks

KAVRA_IMPLEMENT(TOddDilPorSkABlokMapy, kUnit)

void TOddDilPorSkABlokMapy::DescribeClass(TClassBuilder<TOddDilPorSkABlokMapy>& b)
{
    PublishColumns(b, "TOddDilPorSkABlokMapy", Table_TOddDilPorSkABlokMapy());
}

KAVRA_IMPLEMENT(TOddDilPorSkABlokMapyMN, kUnit)

TOddDilPorSkABlokMapyMN::TOddDilPorSkABlokMapyMN()
{
    FClass = &TOddDilPorSkABlokMapy::StaticClass();
    FPredponaName = QStringLiteral("OddSkBlMap");
}

TOddDilPorSkABlokMapy* TOddDilPorSkABlokMapyMN::At(int i)
{
    return i >= 0 && i < Count() ? dynamic_cast<TOddDilPorSkABlokMapy*>(Get(i)) : nullptr;
}

// ---------------------------------------------------------------- map directories

namespace dx::decisions {

namespace {

// Whether an entry of that name (upper-cased) lies in the directory or below.
bool HoldsName(const QString& directory, const QString& upperName)
{
    // Directories are listed along with files, so a directory bearing the name counts as well.
    // Hidden and system entries are asked for explicitly, since the listing would otherwise skip
    // them.
    QDirIterator it(directory, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The whole name must match, so MAPA.KVR.bak does not count; the caller has to pass the
        // name in upper case.
        if (it.fileName().toUpper() == upperName) return true;
    }
    return false;
}

}  // namespace

QString DetectMapDirectoryKind(const QString& directory)
{
    if (directory.isEmpty() || !QFileInfo(directory).isDir()) return QString();
    QString kind;
    if (HoldsName(directory, QStringLiteral("P0110.DBF"))) kind = QStringLiteral("Orvik");
    // Runs second so that Kavra overwrites Orvik when both are present, at whatever depth each
    // lies. Each check walks the tree by itself.
    if (HoldsName(directory, QStringLiteral("MAPA.KVR"))) kind = QStringLiteral("Kavra");
    return kind;
}

}  // namespace dx::decisions

void RegisterDecisionClasses()
{
    // Makes repeated calls harmless: the classes are registered on the first call and later ones
    // return at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TRadekRozhodnuti>();
    RegisterKavraClass<TRadekRozhodnutiMN>();
    RegisterKavraClass<TOddDilPorSkABlokMapy>();
    RegisterKavraClass<TOddDilPorSkABlokMapyMN>();
}
