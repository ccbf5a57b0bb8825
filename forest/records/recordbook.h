#pragma once
// The forest-record book of a management unit: one row per measure carried
// out in the forest (stand and storey, owner, activity and sub-activity,
// when it was done and entered, area and quantity), and the two summaries
// the book derives on request: the annual report (one column per stand and
// storey) and the monthly bark-beetle balance of one year.
//
// Every published property of the row, report-column and month classes is
// declared once in a column table (columns.h); the computed ones are
// read-only columns with a read routine and are not stored.
//
// Summaries are cached by the book that owns them. A cached summary is
// answered again only while the year (and, for the report, the owner code)
// is the one asked for and the book's rows are unchanged: adding, removing
// or reordering rows, or writing any column of a row, makes the next
// request compute it anew.
#include "forest/codes/sqltable.h"
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <vector>

class TRadekLHEvidenceMN;
class TSloupecRocniVykazMN;
class TMesicKurovceMN;

// The order in which a book is held.
enum TtrideniEvidence : quint8 { EvDlePSK = 0, EvDleDatumu = 1, EvDleCasuZadani = 2 };
template <> struct TEnumTraits<TtrideniEvidence> {
    static const TEnumInfo& info();
};

// Key forms shared by rows and report columns: the compartment padded on
// the left to 4 characters with the fill character, then the
// sub-compartment, stand, stand group and storey as given.
QString FormRecordBookKey(
    qint32 odd, const QString& dil, const QString& por, const QString& psk, const QString& etaz, QChar fill);

// ---- one row of the book ---------------------------------------------------------

struct TRadekLHEvidenceCols {
    qint32 FODD = 0;
    qint32 FMAJ_DRUH = 0;
    qint32 FCisloDokladu = 0;
    qint32 FDruhPohybu = 0;
    qint32 FVykon = 0;
    qint32 FPodVykon = 0;
    qint32 FRok = 0, FMesic = 0, FDen = 0;
    qint32 FRokZadani = 0, FMesicZadani = 0, FDenZadani = 0;
    qint32 FZadaniHodina = 0, FZadaniMinuta = 0, FZadaniVterina = 0;
    qint32 FPrirustekHoliny = 0;
    double FPlocha = 0;
    double FMnozstvi = 0;
};
// Text cells of a row.
enum : quint16 {
    TRadek_FDIL = 0,
    TRadek_FPOR,
    TRadek_FPSK,
    TRadek_FETAZ,
    TRadek_FMAJ_KOD,
    TRadek_FDruhUkonu,
    TRadek_FDrevina,
    TRadek_FJeMZD,
    TRadek_FPoznamka
};

class TRadekLHEvidence : public TObecnyLesniPrvek {
    KAVRA_CLASS(TRadekLHEvidence, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TRadekLHEvidence>& b);

    TRadekLHEvidenceCols m_c;
    TTextCells& Texts() { return m_texts; }

    // The nearest book above the row; none outside a book.
    TRadekLHEvidenceMN* OwnerRadekLHEvidenceMN();

    // Read forms: the normalised stand-group mark; the normalised storey
    // mark of the stored storey or, when none is stored, of the stand group
    // before its first "/".
    QString PSK() const;
    QString ETAZ() const;
    // Vykon * 1000 + PodVykon.
    qint32 Kod() const;
    QString OddDilPorPskEt() const;
    // The sort and search key of the book; empty when it cannot be formed.
    QString OddDilPorPskEtMinus() const;
    // Area and quantity as the summaries count them: 0 for a value that is
    // not a finite number or is below zero.
    double PlochaProSoucet() const;
    qint32 MnozstviZaokrouhlene() const;

    // The books listing the row are told of every change (their cached
    // summaries go stale).
    void AddOwner(TEntity* owner) override;
    void RemoveOwner(TEntity* owner) override;
    void TouchBooks();

private:
    TTextCells m_texts;
};

// ---- the book ---------------------------------------------------------------------

class TRadekLHEvidenceMN : public TLesniMnozina {
    KAVRA_CLASS(TRadekLHEvidenceMN, TLesniMnozina)
public:
    TRadekLHEvidenceMN();
    ~TRadekLHEvidenceMN() override;
    static void DescribeClass(TClassBuilder<TRadekLHEvidenceMN>& b);

    TRadekLHEvidence* At(int i);

    TtrideniEvidence Druhtrideni = EvDlePSK;
    // The activity code table (fields "Kod", "POPIS", "SRAFA"), attached by
    // the user of the book and not owned. None gives the lookup's fallback
    // texts.
    TMujTFDQueryTTable ciselVykonPodVykon;

    // Selects the row with that key (the book held sorted by the key); the
    // set's empty element when no row has it, so that grids show a blank row.
    void nastavAktualDleOddDilPorPskEtMinus(const QString& VOddDilPorPskEtMinus);

    // The annual report of the year for the owner code (empty: every
    // owner). Owned by the book; valid until the book is freed.
    TSloupecRocniVykazMN* GetRocniVykaz(qint32 ZaRok, const QString& vMAJ_KOD);
    void aktualizujRocniVykaz(qint32 Vrok, const QString& vMAJ_KOD);
    // The bark-beetle balance of the year. Owned by the book.
    TMesicKurovceMN* GetSoucetKurovce(qint32 ZaRok);
    void aktualizujKurovce(qint32 Vrok);

    // The summaries as last computed (none before the first request).
    TSloupecRocniVykazMN* FSloupecRocniVykazMN() const { return m_report; }
    TMesicKurovceMN* FMesicKurovceMN() const { return m_beetles; }

    // A row of the book changed; the summaries are computed anew next time.
    void RadkyZmeneny() { ++m_revision; }

private:
    // What the rows looked like when a summary was computed.
    struct TStav {
        quint64 revision = 0;
        std::vector<const TElement*> rows;
        bool valid = false;
    };
    TStav Snapshot();
    bool Unchanged(const TStav& s);

    TSloupecRocniVykazMN* m_report = nullptr;
    TMesicKurovceMN* m_beetles = nullptr;
    QString m_reportOwner;
    TStav m_reportState;
    TStav m_beetleState;
    quint64 m_revision = 1;
};

// ---- the annual report ---------------------------------------------------------

struct TSloupecRocniVykazCols {
    qint32 FOdd = 0;
    double FZalesneniNelesnichPud = 0, FVznikHoliny = 0, FZalesneni = 0, FZalesneniMZD = 0, FProrezavky = 0,
           FProbirky40 = 0;
    qint32 FPU = 0, FMU = 0, FPN = 0, FMN = 0, FKurovec = 0;
};
enum : quint16 { TSloupec_FDIL = 0, TSloupec_FPOR, TSloupec_FPSK, TSloupec_FEtaz };

class TSloupecRocniVykaz : public TObecnyLesniPrvek {
    KAVRA_CLASS(TSloupecRocniVykaz, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TSloupecRocniVykaz>& b);
    TSloupecRocniVykazCols m_c;
    TTextCells& Texts() { return m_texts; }
    // The stored storey or, when empty, the stand group before its first "/".
    QString Etaz() const;
    // MU + PU + PN + MN, kept within the integer range.
    qint32 TezbaCelkem() const;
    QString OddDilPorPskEt() const;
    QString OddDilPorPskEtMinus() const;

private:
    TTextCells m_texts;
};

class TSloupecRocniVykazMN : public TLesniMnozina {
    KAVRA_CLASS(TSloupecRocniVykazMN, TLesniMnozina)
public:
    TSloupecRocniVykazMN();
    TSloupecRocniVykaz* At(int i);
    // The year the report was computed for (0 before the first computation).
    qint32 VypoctenoZaRok = 0;
};

// ---- the bark-beetle balance ----------------------------------------------------

struct TMesicKurovceCols {
    qint32 FUbytek = 0, FPrirustek = 0, FKonecnyStav = 0;
};

class TMesicKurovce : public TObecnyLesniPrvek {
    KAVRA_CLASS(TMesicKurovce, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TMesicKurovce>& b);
    TMesicKurovceCols m_c;
    TTextCells& Texts() { return m_texts; }

private:
    TTextCells m_texts;
};

// Thirteen elements from construction: 0 the balance carried over from
// earlier years, 1 to 12 the months.
class TMesicKurovceMN : public TLesniMnozina {
    KAVRA_CLASS(TMesicKurovceMN, TLesniMnozina)
public:
    TMesicKurovceMN();
    // The element of that index (0 carried over, 1..12 months); none for
    // another index.
    TMesicKurovce* getMesicKurovce(int mesic);
    qint32 VypoctenoZaRok = 0;
};

// Registers the row and the book with the script class registry, in that
// order (the report and month classes are not scriptable).
void RegisterRecordBookClasses();
