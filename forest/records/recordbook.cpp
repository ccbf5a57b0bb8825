/*
 * Holds the rows of a forest record book and derives two summaries from them: a yearly report with
 * one column per stand and storey, and a month-by-month bark-beetle balance. Column tables map the
 * rows' named columns to stored fields or to computed values such as sort keys. A write through a
 * row's column ends in a notice to every book that owns the row. The book builds each summary when
 * it is first asked for, keeps it with a snapshot of its rows, and refills it in place once the
 * year, the filter or the rows no longer match.
 */
#include "forest/records/recordbook.h"

#include "core/model/registry.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

constexpr const char* kUnit = "RadekLHEvidence";

// ---- numbers the summaries count ------------------------------------------------

// An area or quantity that is missing, not finite or below zero counts as 0.
double Counted(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

// Rounded half to even, kept within the integer range.
qint32 RoundedCount(double v)
{
    // std::nearbyint follows the current rounding mode, by default half to even, so 2.5 gives 2
    // and 3.5 gives 4. Counted runs first, so NaN, infinities and negative values arrive here as
    // 0.
    const double r = std::nearbyint(Counted(v));
    // Tested before the cast because converting a double outside the qint32 range is undefined
    // behaviour.
    if (r >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
    return qint32(r);
}

// Sum of two counts without wrapping past the integer range.
qint32 AddCount(qint32 a, qint32 b)
{
    // Added in 64 bits, where two qint32 values cannot overflow, and then held at the nearer
    // limit: 2147483647 + 1 stays 2147483647. The lower limit matters too, since the beetle
    // balance adds negative amounts.
    const qint64 s = qint64(a) + qint64(b);
    if (s > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
    if (s < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
    return qint32(s);
}

// Pads with zeros so that keys joined from several numbers compare as text in the same order as
// the numbers do, as long as the values are not negative and fit their widths.
QString Zero(qint32 v, int width) { return PadLeft(QString::number(v), width, QLatin1Char('0')); }

// The storey of a stand-group mark: the part before the first "/".
QString StoreyOfGroup(const QString& psk) { return TextBeforeFirstChar(psk, QLatin1Char('/')); }

// ---- routines of the row's columns -------------------------------------------------

TRadekLHEvidence* Row(TElement* e) { return static_cast<TRadekLHEvidence*>(e); }

// Every stored column of a row: stored, then the books are told.
void WriteRow(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // Order matters: the value is stored before the books are told, so a book that reacts to the
    // notice already finds the new value. If storing throws, no book is told.
    SetColumnRaw(e, *TableOfColumn(&c), c, v);
    Row(e)->TouchBooks();
}

// PSK and ETAZ are read through the row's methods, so a reader of the column gets the normalized
// mark, while WriteRow hands the value over as it was given.
TPropValue ReadRowPSK(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->PSK()); }
TPropValue ReadRowETAZ(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->ETAZ()); }
TPropValue ReadRowKey(TElement* e, const TColumnDef&) { return TPropValue(Row(e)->OddDilPorPskEt()); }
TPropValue ReadRowKeyMinus(TElement* e, const TColumnDef&)
{
    return TPropValue(Row(e)->OddDilPorPskEtMinus());
}
TPropValue ReadRowKod(TElement* e, const TColumnDef&) { return TPropValue(qint64(Row(e)->Kod())); }

TPropValue ReadVykPodvykDat(TElement* e, const TColumnDef&)
{
    const TRadekLHEvidenceCols& c = Row(e)->m_c;
    // Fixed widths of 4, 3, 5, 3 and 3 digits. Vykon 111, PodVykon 5 and the date 7 April 2023
    // give 0111 005 02023 004 007, joined without the spaces, which sorts by operation first and
    // then by date.
    return TPropValue(
        Zero(c.FVykon, 4) + Zero(c.FPodVykon, 3) + Zero(c.FRok, 5) + Zero(c.FMesic, 3) + Zero(c.FDen, 3));
}

TPropValue ReadRokMesicVykon(TElement* e, const TColumnDef&)
{
    const TRadekLHEvidenceCols& c = Row(e)->m_c;
    // Year and month lead here, so the same row gives 02023 004 0111 without the spaces and sorts
    // by month before operation.
    return TPropValue(Zero(c.FRok, 5) + Zero(c.FMesic, 3) + Zero(c.FVykon, 4));
}

TPropValue ReadCasZadani(TElement* e, const TColumnDef&)
{
    const TRadekLHEvidenceCols& c = Row(e)->m_c;
    // Runs from year down to second, so text order is the order of entry. The parts describe when
    // the row was entered, not the date of the work in FRok, FMesic and FDen.
    return TPropValue(Zero(c.FRokZadani, 5) + Zero(c.FMesicZadani, 3) + Zero(c.FDenZadani, 3)
        + Zero(c.FZadaniHodina, 3) + Zero(c.FZadaniMinuta, 3) + Zero(c.FZadaniVterina, 3));
}

// A field of the activity row of the row's code; outside a book empty.
QString ActivityText(TRadekLHEvidence* r, const char* field, const QString& noTable)
{
    TRadekLHEvidenceMN* book = r->OwnerRadekLHEvidenceMN();
    if (!book) return QString();
    // A null noTable means the caller wants no substitute, and the lookup then runs even without a
    // table. The test is isNull and not isEmpty, so an empty but non-null text would still count
    // as a substitute.
    if (book->ciselVykonPodVykon.IsNone() && !noTable.isNull()) return noTable;
    // The table is searched by the combined code as decimal text, for instance 111005 for Vykon
    // 111 and PodVykon 5.
    const QString key = QString::number(r->Kod());
    try {
        return LookupCodeListText(
            book->ciselVykonPodVykon, QStringLiteral("Kod"), key, QString::fromLatin1(field));
    } catch (const Exception&) {
        // A table that cannot be opened reads like one that cannot be read:
        // a grid showing the book must not stop at one row.
        return QStringLiteral("*zz3*") + key;
    }
}

TPropValue ReadNazevCinnosti(TElement* e, const TColumnDef&)
{
    // The null QString leaves the no-table case to the lookup, whereas ReadSrafa answers it with
    // an asterisk.
    return TPropValue(ActivityText(Row(e), "POPIS", QString()));
}

TPropValue ReadSrafa(TElement* e, const TColumnDef&)
{
    return TPropValue(ActivityText(Row(e), "SRAFA", QStringLiteral("*")));
}

// Builds one table entry from a bare name: the public name, the field name with F in front, and
// the field's byte offset in the Cols struct. The offset is narrowed to quint16, so the struct
// must stay below 64 KiB. WriteRow as the writer is what keeps the summaries current.
#define ROW_INT(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Int, quint16(offsetof(TRadekLHEvidenceCols, F##name)), 0, nullptr,        \
            WriteRow                                                                                         \
    }
#define ROW_DBL(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Dbl, quint16(offsetof(TRadekLHEvidenceCols, F##name)), 0, nullptr,        \
            WriteRow                                                                                         \
    }
// Text columns carry the index of a slot in the row's text store in place of a byte offset, so a
// new text needs its own TRadek_F constant.
#define ROW_TXT(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Text, quint16(TRadek_F##name), 0, nullptr, WriteRow                       \
    }
// Computed columns have an empty field name, a reader, no writer and the read-only flag. Their
// offset of 0 points at nothing and must not be used to reach a field.
#define COMPUTED(name, typ, read)                                                                            \
    {                                                                                                        \
        name, "", typ, 0, kColReadOnly, read, nullptr                                                        \
    }

// PSK and ETAZ are written out by hand because they need both a reader of their own and the common
// writer, which none of the macros provides.
const TColumnDef kTRadekLHEvidenceColumns[] = {
    ROW_INT(ODD),
    ROW_TXT(DIL),
    ROW_TXT(POR),
    {"PSK", "FPSK", TColTyp::Text, quint16(TRadek_FPSK), 0, ReadRowPSK, WriteRow},
    {"ETAZ", "FETAZ", TColTyp::Text, quint16(TRadek_FETAZ), 0, ReadRowETAZ, WriteRow},
    ROW_TXT(MAJ_KOD),
    ROW_INT(MAJ_DRUH),
    ROW_INT(CisloDokladu),
    ROW_TXT(DruhUkonu),
    ROW_INT(DruhPohybu),
    ROW_INT(Vykon),
    ROW_INT(PodVykon),
    ROW_INT(Rok),
    ROW_INT(Mesic),
    ROW_INT(Den),
    ROW_TXT(Drevina),
    ROW_TXT(JeMZD),
    ROW_INT(RokZadani),
    ROW_INT(MesicZadani),
    ROW_INT(DenZadani),
    ROW_INT(ZadaniHodina),
    ROW_INT(ZadaniMinuta),
    ROW_INT(ZadaniVterina),
    ROW_DBL(Plocha),
    ROW_DBL(Mnozstvi),
    ROW_TXT(Poznamka),
    ROW_INT(PrirustekHoliny),
    COMPUTED("OddDilPorPskEt", TColTyp::Text, ReadRowKey),
    COMPUTED("OddDilPorPskEtMinus", TColTyp::Text, ReadRowKeyMinus),
    COMPUTED("VykPodvykDat", TColTyp::Text, ReadVykPodvykDat),
    COMPUTED("RokMesicVykon", TColTyp::Text, ReadRokMesicVykon),
    COMPUTED("CasZadani", TColTyp::Text, ReadCasZadani),
    COMPUTED("Kod", TColTyp::Int, ReadRowKod),
    COMPUTED("NazevCinnosti", TColTyp::Text, ReadNazevCinnosti),
    COMPUTED("Srafa", TColTyp::Text, ReadSrafa),
};

// ---- routines of the report column ---------------------------------------------------

TSloupecRocniVykaz* Col(TElement* e) { return static_cast<TSloupecRocniVykaz*>(e); }
TPropValue ReadColEtaz(TElement* e, const TColumnDef&) { return TPropValue(Col(e)->Etaz()); }
TPropValue ReadColTezba(TElement* e, const TColumnDef&) { return TPropValue(qint64(Col(e)->TezbaCelkem())); }
TPropValue ReadColKey(TElement* e, const TColumnDef&) { return TPropValue(Col(e)->OddDilPorPskEt()); }
TPropValue ReadColKeyMinus(TElement* e, const TColumnDef&)
{
    return TPropValue(Col(e)->OddDilPorPskEtMinus());
}

// Unlike the row macros these pass no writer, so a change made through a report column sends no
// notice to a book. The report is filled directly through m_c and Texts().
#define COL_INT(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Int, quint16(offsetof(TSloupecRocniVykazCols, F##name)), 0, nullptr,      \
            nullptr                                                                                          \
    }
#define COL_DBL(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Dbl, quint16(offsetof(TSloupecRocniVykazCols, F##name)), 0, nullptr,      \
            nullptr                                                                                          \
    }
#define COL_TXT(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Text, quint16(TSloupec_F##name), 0, nullptr, nullptr                      \
    }

const TColumnDef kTSloupecRocniVykazColumns[] = {
    COL_INT(Odd),
    COL_TXT(DIL),
    COL_TXT(POR),
    COL_TXT(PSK),
    {"Etaz", "FEtaz", TColTyp::Text, quint16(TSloupec_FEtaz), 0, ReadColEtaz, nullptr},
    COL_DBL(ZalesneniNelesnichPud),
    COL_DBL(VznikHoliny),
    COL_DBL(Zalesneni),
    COL_DBL(ZalesneniMZD),
    COL_DBL(Prorezavky),
    COL_DBL(Probirky40),
    COL_INT(PU),
    COL_INT(MU),
    COL_INT(PN),
    COL_INT(MN),
    COL_INT(Kurovec),
    COMPUTED("TezbaCelkem", TColTyp::Int, ReadColTezba),
    COMPUTED("OddDilPorPskEtMinus", TColTyp::Text, ReadColKeyMinus),
    COMPUTED("OddDilPorPskEt", TColTyp::Text, ReadColKey),
};

#define MON_INT(name)                                                                                        \
    {                                                                                                        \
#name, "F" #name, TColTyp::Int, quint16(offsetof(TMesicKurovceCols, F##name)), 0, nullptr, nullptr   \
    }

const TColumnDef kTMesicKurovceColumns[] = {
    MON_INT(Ubytek),
    MON_INT(Prirustek),
    MON_INT(KonecnyStav),
};

const TColumnTable* Table_TRadekLHEvidence()
{
    // Built on the first call and kept for the rest of the run, so the returned pointer stays
    // valid and every caller shares one table. The two functions below work the same way.
    static const TColumnTable t = MakeColumnTable<TRadekLHEvidence>(
        kTRadekLHEvidenceColumns, int(std::size(kTRadekLHEvidenceColumns)), &TRadekLHEvidence::m_c);
    return &t;
}
const TColumnTable* Table_TSloupecRocniVykaz()
{
    static const TColumnTable t = MakeColumnTable<TSloupecRocniVykaz>(
        kTSloupecRocniVykazColumns, int(std::size(kTSloupecRocniVykazColumns)), &TSloupecRocniVykaz::m_c);
    return &t;
}
const TColumnTable* Table_TMesicKurovce()
{
    static const TColumnTable t = MakeColumnTable<TMesicKurovce>(
        kTMesicKurovceColumns, int(std::size(kTMesicKurovceColumns)), &TMesicKurovce::m_c);
    return &t;
}

}  // namespace

const TEnumInfo& TEnumTraits<TtrideniEvidence>::info()
{
    static const TEnumInfo i {QStringLiteral("TtrideniEvidence"),
        {QStringLiteral("EvDlePSK"), QStringLiteral("EvDleDatumu"), QStringLiteral("EvDleCasuZadani")}, 0};
    return i;
}

QString FormRecordBookKey(
    qint32 odd, const QString& dil, const QString& por, const QString& psk, const QString& etaz, QChar fill)
{
    // Only the number is padded, to four places; the other parts follow without separators. With
    // odd 12, dil A, por b, psk 3, etaz 1 and a minus as fill the key is --12Ab31. Padding makes
    // numbers of up to four digits line up, so 9 sorts before 12.
    QString key = PadLeft(QString::number(odd), 4, fill);
    key.append(dil).append(por).append(psk).append(etaz);
    return key;
}

// ---------------------------------------------------------------- TRadekLHEvidence

KAVRA_IMPLEMENT(TRadekLHEvidence, kUnit)

void TRadekLHEvidence::DescribeClass(TClassBuilder<TRadekLHEvidence>& b)
{
    PublishColumns(b, "TRadekLHEvidence", Table_TRadekLHEvidence());
}

TRadekLHEvidenceMN* TRadekLHEvidence::OwnerRadekLHEvidenceMN()
{
    // The cast relies on OwnerTypu having searched for exactly this class. The result is null for
    // a row outside a book, which callers must check.
    return static_cast<TRadekLHEvidenceMN*>(OwnerTypu(&TRadekLHEvidenceMN::StaticClass()));
}

QString TRadekLHEvidence::PSK() const { return NormalizePSKMark(m_texts.Get(TRadek_FPSK)); }

QString TRadekLHEvidence::ETAZ() const
{
    QString mark = m_texts.Get(TRadek_FETAZ);
    // A row without a storey of its own takes it from the raw group mark: an empty FETAZ with FPSK
    // 3/1a gives 3. Normalizing comes last so that both sources end in the same form.
    if (mark.isEmpty()) mark = StoreyOfGroup(m_texts.Get(TRadek_FPSK));
    NormalizeEtazMark(mark);
    return mark;
}

// Multiplied in 64 bits so that a large FVykon cannot overflow the product; 111 and 5 give 111005.
// The parts stay distinct only while FPodVykon lies between 0 and 999.
qint32 TRadekLHEvidence::Kod() const { return qint32(qint64(m_c.FVykon) * 1000 + m_c.FPodVykon); }

QString TRadekLHEvidence::OddDilPorPskEt() const
{
    return FormRecordBookKey(
        m_c.FODD, m_texts.Get(TRadek_FDIL), m_texts.Get(TRadek_FPOR), PSK(), ETAZ(), QLatin1Char(' '));
}

QString TRadekLHEvidence::OddDilPorPskEtMinus() const
{
    // Any failure while building the key yields an empty string, unlike OddDilPorPskEt, which lets
    // the exception through. The yearly report and the search for the current row both use this
    // form.
    try {
        return FormRecordBookKey(
            m_c.FODD, m_texts.Get(TRadek_FDIL), m_texts.Get(TRadek_FPOR), PSK(), ETAZ(), QLatin1Char('-'));
    } catch (...) {
        return QString();
    }
}

double TRadekLHEvidence::PlochaProSoucet() const { return Counted(m_c.FPlocha); }
// Rounding happens per row, before anything is summed: two rows of 2.5 count 2 + 2 = 4, not 5.
qint32 TRadekLHEvidence::MnozstviZaokrouhlene() const { return RoundedCount(m_c.FMnozstvi); }

void TRadekLHEvidence::AddOwner(TEntity* owner)
{
    // The link is made first and the book told afterwards, so the book already owns the row when
    // the notice comes. An owner that is not a record book fails the cast and is passed over.
    TObecnyLesniPrvek::AddOwner(owner);
    if (auto* book = dynamic_cast<TRadekLHEvidenceMN*>(owner)) book->RadkyZmeneny();
}

void TRadekLHEvidence::RemoveOwner(TEntity* owner)
{
    // The reverse of AddOwner: the book is told while it is still linked to the row, and only then
    // is the link dropped.
    if (auto* book = dynamic_cast<TRadekLHEvidenceMN*>(owner)) book->RadkyZmeneny();
    TObecnyLesniPrvek::RemoveOwner(owner);
}

void TRadekLHEvidence::TouchBooks()
{
    // A row can have several owners, and each of them that is a record book holds summaries of its
    // own, so the loop does not stop at the first one.
    for (int i = 0; i < GetOwnersCount(); ++i)
        if (auto* book = dynamic_cast<TRadekLHEvidenceMN*>(GetOwnerEntity(i))) book->RadkyZmeneny();
}

// ---------------------------------------------------------------- TRadekLHEvidenceMN

KAVRA_IMPLEMENT(TRadekLHEvidenceMN, kUnit)

TRadekLHEvidenceMN::TRadekLHEvidenceMN()
{
    FClass = &TRadekLHEvidence::StaticClass();
    FPredponaName = QStringLiteral("R_LHEVID");
}

TRadekLHEvidenceMN::~TRadekLHEvidenceMN()
{
    // The book owns both summaries, so pointers handed out by GetRocniVykaz and GetSoucetKurovce
    // end with it. Deleting a summary that was never asked for is harmless, as the pointer is
    // null.
    delete m_report;
    delete m_beetles;
}

void TRadekLHEvidenceMN::DescribeClass(TClassBuilder<TRadekLHEvidenceMN>& b)
{
    b.prop(
        "Druhtrideni", [](TRadekLHEvidenceMN* s) { return s->Druhtrideni; },
        [](TRadekLHEvidenceMN* s, TtrideniEvidence v) { s->Druhtrideni = v; });
}

// Gives null for an element of another type, so loops over the book test the result before using
// it.
TRadekLHEvidence* TRadekLHEvidenceMN::At(int i) { return dynamic_cast<TRadekLHEvidence*>(Get(i)); }

void TRadekLHEvidenceMN::nastavAktualDleOddDilPorPskEtMinus(const QString& VOddDilPorPskEtMinus)
{
    static const QString kKey = QStringLiteral("OddDilPorPskEtMinus");
    // Several rows can share one stand key. If the current row already has the wanted key and is
    // still in the book, it is kept; searching at once could move the user to another row of the
    // same stand.
    if (auto* cur = dynamic_cast<TRadekLHEvidence*>(AktualniPrvek()))
        if (ListsElement(cur) && cur->OddDilPorPskEtMinus() == VOddDilPorPskEtMinus) return;
    // The search answers with the nearest row, not necessarily an equal one, so the index and the
    // exact key are both checked again below. Without that check a missing stand would select its
    // neighbour.
    const int i = GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(kKey, VOddDilPorPskEtMinus);
    if (i >= 0 && i < Count())
        if (TRadekLHEvidence* r = At(i); r && r->OddDilPorPskEtMinus() == VOddDilPorPskEtMinus) {
            SetAktualniPrvek(r);
            return;
        }
    // No row has the key, so the empty element becomes current instead of leaving the old row
    // selected.
    SetAktualniPrvek(GetPrazdny());
}

TRadekLHEvidenceMN::TStav TRadekLHEvidenceMN::Snapshot()
{
    TStav s;
    // The revision stands for changes inside the rows, the list of pointers for which rows there
    // are and in what order. The pointers are only compared later, never followed, so a row
    // deleted in the meantime does no harm.
    s.revision = m_revision;
    s.rows.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i) s.rows.push_back(Get(i));
    s.valid = true;
    return s;
}

bool TRadekLHEvidenceMN::Unchanged(const TStav& s)
{
    // The cheap tests come first, and the equal count they establish keeps the index into s.rows
    // within bounds in the loop. Re-sorting the book also counts as a change, because pointers are
    // compared place by place.
    if (!s.valid || s.revision != m_revision || int(s.rows.size()) != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (s.rows[size_t(i)] != Get(i)) return false;
    return true;
}

TSloupecRocniVykazMN* TRadekLHEvidenceMN::GetRocniVykaz(qint32 ZaRok, const QString& vMAJ_KOD)
{
    if (!m_report) m_report = new TSloupecRocniVykazMN();
    // Only the last report is kept, so switching between two years or two owners recalculates each
    // time. The same set object is refilled, so columns taken from it should not be held across
    // calls.
    if (m_report->VypoctenoZaRok != ZaRok || m_reportOwner != vMAJ_KOD || !Unchanged(m_reportState))
        aktualizujRocniVykaz(ZaRok, vMAJ_KOD);
    return m_report;
}

// Empties the report, then goes through the book once and adds each matching row to the column of
// its stand and storey. A total over the finished columns goes in front, and the snapshot taken at
// the end lets GetRocniVykaz reuse the result. An empty vMAJ_KOD takes the rows of all owners.
void TRadekLHEvidenceMN::aktualizujRocniVykaz(qint32 Vrok, const QString& vMAJ_KOD)
{
    if (!m_report) m_report = new TSloupecRocniVykazMN();
    TSloupecRocniVykazMN* report = m_report;
    report->SmazVsechnyPrvkyVMnozine();
    report->VypoctenoZaRok = Vrok;
    m_reportOwner = vMAJ_KOD;

    // Columns by key: a book held in another order than by stand (by date,
    // by time of entry) still gives one column per stand and storey.
    QHash<QString, TSloupecRocniVykaz*> columns;
    // Finds or creates the column for a row and makes it the report's current element. It is
    // called only once a row is known to count, so rows with other operations leave no empty
    // column behind.
    auto column = [&](TRadekLHEvidence* r) {
        const QString key = r->OddDilPorPskEtMinus();
        if (TSloupecRocniVykaz* c = columns.value(key)) {
            report->SetAktualniPrvek(c);
            return c;
        }
        auto* c = new TSloupecRocniVykaz();
        c->m_c.FOdd = r->m_c.FODD;
        c->Texts().Set(TSloupec_FDIL, r->Texts().Get(TRadek_FDIL));
        c->Texts().Set(TSloupec_FPOR, r->Texts().Get(TRadek_FPOR));
        // The normalized marks are stored, the same ones that went into the key, so differently
        // written marks of one stand share a column.
        c->Texts().Set(TSloupec_FPSK, r->PSK());
        c->Texts().Set(TSloupec_FEtaz, r->ETAZ());
        c->SetName(key);
        report->AddElement(c);
        report->SetAktualniPrvek(c);
        columns.insert(key, c);
        return c;
    };

    for (int i = 0; i < Count(); ++i) {
        TRadekLHEvidence* r = At(i);
        if (!r || r->m_c.FRok != Vrok) continue;
        if (!vMAJ_KOD.isEmpty() && r->Texts().Get(TRadek_FMAJ_KOD) != vMAJ_KOD) continue;
        const qint32 vykon = r->m_c.FVykon, pod = r->m_c.FPodVykon;
        const double plocha = r->PlochaProSoucet();
        const qint32 mnozstvi = r->MnozstviZaokrouhlene();
        if (vykon == 11 && pod == 51) column(r)->m_c.FZalesneniNelesnichPud += plocha;
        if (vykon == 10) column(r)->m_c.FVznikHoliny += plocha;
        // Sub-operation 51 has its own field above and is kept out here, so no area counts twice.
        // FZalesneniMZD is a part of FZalesneni, not an addition to it: a row marked ANO goes into
        // both.
        if (vykon == 11 && pod != 51) {
            column(r)->m_c.FZalesneni += plocha;
            if (r->Texts().Get(TRadek_FJeMZD) == QLatin1String("ANO")) column(r)->m_c.FZalesneniMZD += plocha;
        }
        if (vykon == 25) column(r)->m_c.FProrezavky += plocha;
        if (vykon == 111) {
            TSloupecRocniVykazCols* c = nullptr;
            // Looks the column up at most once per row and only when a branch below needs it; a
            // row of 111 with sub-operation 4 creates none. The pointer stays good because it
            // leads into the column object itself, not into the hash.
            auto cols = [&]() -> TSloupecRocniVykazCols& {
                if (!c) c = &column(r)->m_c;
                return *c;
            };
            // The branches are not exclusive. With sub-operation 2, an area of 0.4 and a quantity
            // of 12.5, FProbirky40 grows by 0.4 and FPU by 12.
            if (pod == 2) cols().FProbirky40 += plocha;
            if (pod == 1 || pod == 2 || pod == 3) cols().FPU = AddCount(cols().FPU, mnozstvi);
            if (pod == 13 || pod == 15 || pod == 16 || pod == 19) cols().FMU = AddCount(cols().FMU, mnozstvi);
            if (pod == 5 || pod == 6 || pod == 8 || pod == 10 || pod == 11)
                cols().FMN = AddCount(cols().FMN, mnozstvi);
            // Sub-operation 5 has already been counted in FMN above; FKurovec repeats it as a
            // separate figure.
            if (pod == 5) cols().FKurovec = AddCount(cols().FKurovec, mnozstvi);
        }
    }

    // Summed before it is inserted, otherwise the loop would add the total to itself.
    auto* total = new TSloupecRocniVykaz();
    TSloupecRocniVykazCols& t = total->m_c;
    for (int i = 0; i < report->Count(); ++i) {
        TSloupecRocniVykaz* c = report->At(i);
        if (!c) continue;
        t.FZalesneniNelesnichPud += c->m_c.FZalesneniNelesnichPud;
        t.FVznikHoliny += c->m_c.FVznikHoliny;
        t.FZalesneni += c->m_c.FZalesneni;
        t.FZalesneniMZD += c->m_c.FZalesneniMZD;
        t.FProrezavky += c->m_c.FProrezavky;
        t.FProbirky40 += c->m_c.FProbirky40;
        t.FPU = AddCount(t.FPU, c->m_c.FPU);
        t.FMU = AddCount(t.FMU, c->m_c.FMU);
        t.FPN = AddCount(t.FPN, c->m_c.FPN);
        t.FMN = AddCount(t.FMN, c->m_c.FMN);
        t.FKurovec = AddCount(t.FKurovec, c->m_c.FKurovec);
    }
    total->SetName(QStringLiteral("Celkem"));
    // The total always takes index 0, even when no row matched, so the stand columns start at
    // index 1.
    report->InsertElement(0, total);
    // Taken last, so that it describes the rows the finished report was made from.
    m_reportState = Snapshot();
}

TMesicKurovceMN* TRadekLHEvidenceMN::GetSoucetKurovce(qint32 ZaRok)
{
    if (!m_beetles) m_beetles = new TMesicKurovceMN();
    if (m_beetles->VypoctenoZaRok != ZaRok || !Unchanged(m_beetleState)) aktualizujKurovce(ZaRok);
    return m_beetles;
}

// Sorts beetle rows into a carry-over from earlier years, kept in element 0, and into gains and
// losses of months 1 to 12. The closing balances are then worked out in month order, each from the
// one before. Rows of later years are ignored.
void TRadekLHEvidenceMN::aktualizujKurovce(qint32 Vrok)
{
    if (!m_beetles) m_beetles = new TMesicKurovceMN();
    TMesicKurovceMN* months = m_beetles;
    // The thirteen elements are reused, so they must be cleared first; otherwise a second
    // calculation would add to the figures of the last one.
    for (int m = 0; m <= 12; ++m)
        if (TMesicKurovce* e = months->getMesicKurovce(m)) e->m_c = TMesicKurovceCols {};
    months->VypoctenoZaRok = Vrok;
    TMesicKurovce* carried = months->getMesicKurovce(0);

    for (int i = 0; i < Count(); ++i) {
        TRadekLHEvidence* r = At(i);
        if (!r) continue;
        // Felling (111 with sub-operation 5) lowers the balance and a record (700) raises it;
        // other rows play no part.
        const bool felled = r->m_c.FVykon == 111 && r->m_c.FPodVykon == 5;
        const bool recorded = r->m_c.FVykon == 700;
        if (!felled && !recorded) continue;
        // A row without a year counts with the earlier years: it happened
        // before the year asked for.
        const qint32 amount = r->MnozstviZaokrouhlene();
        if (r->m_c.FRok < Vrok) {
            // The carry-over may go below zero while rows are read, since they come in any order.
            // A felling of 8 read before a record of 10 must end at 2; cutting off at zero after
            // each row would give 10. Negating cannot overflow, because the amount is never
            // negative.
            if (carried)
                carried->m_c.FKonecnyStav = AddCount(carried->m_c.FKonecnyStav, felled ? -amount : amount);
            continue;
        }
        if (r->m_c.FRok > Vrok) continue;
        int month = r->m_c.FMesic;
        // The second half of a month counts to the next one: 15 March stays in month 3 and 16
        // March goes to 4. December keeps all its days, as there is no month 13 to take them.
        if (r->m_c.FDen > 15 && month != 12) ++month;
        TMesicKurovce* e = months->getMesicKurovce(month);
        // A month number outside the set gives null, and the row is left out.
        if (!e) continue;
        if (felled)
            e->m_c.FUbytek = AddCount(e->m_c.FUbytek, amount);
        else
            e->m_c.FPrirustek = AddCount(e->m_c.FPrirustek, amount);
    }

    // The balance never holds fewer than no infested trees: felling more
    // than was recorded (a row of recorded trees missing) empties it.
    if (carried && carried->m_c.FKonecnyStav < 0) carried->m_c.FKonecnyStav = 0;
    // Must run upwards, as each month starts from the finished balance of the previous one. With
    // 10 carried over, 5 gained and 20 lost, January closes at 0 instead of -5, and a gain of 3 in
    // February then gives 3.
    for (int m = 1; m <= 12; ++m) {
        TMesicKurovce* prev = months->getMesicKurovce(m - 1);
        TMesicKurovce* e = months->getMesicKurovce(m);
        if (!prev || !e) continue;
        const qint64 balance = qint64(prev->m_c.FKonecnyStav) + e->m_c.FPrirustek - e->m_c.FUbytek;
        e->m_c.FKonecnyStav = qint32(std::clamp<qint64>(balance, 0, std::numeric_limits<qint32>::max()));
    }
    m_beetleState = Snapshot();
}

// ---------------------------------------------------------------- the report

KAVRA_IMPLEMENT(TSloupecRocniVykaz, kUnit)

void TSloupecRocniVykaz::DescribeClass(TClassBuilder<TSloupecRocniVykaz>& b)
{
    PublishColumns(b, "TSloupecRocniVykaz", Table_TSloupecRocniVykaz());
}

QString TSloupecRocniVykaz::Etaz() const
{
    const QString& stored = m_texts.Get(TSloupec_FEtaz);
    // Falls back on the group mark as the row does, but without normalizing; columns made by
    // aktualizujRocniVykaz already hold normalized marks.
    return stored.isEmpty() ? StoreyOfGroup(m_texts.Get(TSloupec_FPSK)) : stored;
}

qint32 TSloupecRocniVykaz::TezbaCelkem() const
{
    // FKurovec is left out because its trees are already contained in FMN. Nested AddCount calls
    // keep the sum at the integer limit instead of wrapping.
    return AddCount(AddCount(m_c.FMU, m_c.FPU), AddCount(m_c.FPN, m_c.FMN));
}

QString TSloupecRocniVykaz::OddDilPorPskEt() const
{
    return FormRecordBookKey(m_c.FOdd, m_texts.Get(TSloupec_FDIL), m_texts.Get(TSloupec_FPOR),
        m_texts.Get(TSloupec_FPSK), Etaz(), QLatin1Char(' '));
}

QString TSloupecRocniVykaz::OddDilPorPskEtMinus() const
{
    return FormRecordBookKey(m_c.FOdd, m_texts.Get(TSloupec_FDIL), m_texts.Get(TSloupec_FPOR),
        m_texts.Get(TSloupec_FPSK), Etaz(), QLatin1Char('-'));
}

KAVRA_IMPLEMENT(TSloupecRocniVykazMN, kUnit)

TSloupecRocniVykazMN::TSloupecRocniVykazMN()
{
    FClass = &TSloupecRocniVykaz::StaticClass();
    FPredponaName = QStringLiteral("RocniVyk");
}

TSloupecRocniVykaz* TSloupecRocniVykazMN::At(int i) { return dynamic_cast<TSloupecRocniVykaz*>(Get(i)); }

// ---------------------------------------------------------------- the bark-beetle months

KAVRA_IMPLEMENT(TMesicKurovce, kUnit)

void TMesicKurovce::DescribeClass(TClassBuilder<TMesicKurovce>& b)
{
    PublishColumns(b, "TMesicKurovce", Table_TMesicKurovce());
}

KAVRA_IMPLEMENT(TMesicKurovceMN, kUnit)

TMesicKurovceMN::TMesicKurovceMN()
{
    FClass = &TMesicKurovce::StaticClass();
    FPredponaName = QStringLiteral("Kurovec");
    // Creates elements 0 to 12 in order, so that position and month number agree; getMesicKurovce
    // depends on this. Adding, removing or re-sorting elements would break the link.
    for (int m = 0; m <= 12; ++m) {
        auto* e = new TMesicKurovce();
        e->SetName(QString::number(m));
        AddElement(e);
    }
}

TMesicKurovce* TMesicKurovceMN::getMesicKurovce(int mesic)
{
    // Bad month numbers from rows end here as null instead of reaching Get with an index out of
    // range.
    if (mesic < 0 || mesic >= Count()) return nullptr;
    return dynamic_cast<TMesicKurovce*>(Get(mesic));
}

// ---------------------------------------------------------------- registration

void RegisterRecordBookClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a repeated or nested call returns at once. The flag is a
    // plain bool without a lock, so the first call should not be made from two threads at the same
    // time.
    done = true;
    RegisterForestElementClasses();
    RegisterKavraClass<TRadekLHEvidence>();
    RegisterKavraClass<TRadekLHEvidenceMN>();
}
