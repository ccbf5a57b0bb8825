#pragma once
// The import of a field-inventory export (TPIL_XMLLoader): the forest-plan
// exchange XML extended by the strata (VS) with their sample plots (IP) and
// measured trees (VZ), and the management groups (HOS) with their
// diameter classes (TLT) and species (DRH). The file is streamed as the
// forest-plan import streams it; the six elements become records of the
// two sets the caller supplies, each tied to the parent read last before
// it (document order, not nesting). No forest-description record is made;
// the forest-plan elements are read and passed over.
#include "core/stream/loader.h"

class TStratumMN;
class THospodarskaSkupinaMN;
class TStringListElement;

namespace dx::xml {
class TXmlStream;
}

class TPIL_XMLLoader : public TKavraLoader {
    KAVRA_CLASS(TPIL_XMLLoader, TKavraLoader)
public:
    static void DescribeClass(TClassBuilder<TPIL_XMLLoader>& b);
    // Nothing for an empty FileName or "0"; a message for a file that does
    // not exist or cannot be read to its end (what was read before stays).
    void DoIt() override;
    qint64 GetGaugeMax() override { return m_size; }
    void UpdateGauge() override;
    virtual void ProcessElement(TStringListElement* e);

    void Load_VS_stratum(TStringListElement* e);
    void Load_IP_InvPlocha(TStringListElement* e);
    void Load_VZ_kmenPil(TStringListElement* e);
    void Load_HOS(TStringListElement* e);
    void Load_TLT(TStringListElement* e);
    void Load_DRH(TStringListElement* e);

    // The caller's sets (neither made, emptied nor freed here).
    TStratumMN* StratumMN() const;
    void SetStratumMN(TStratumMN* set);
    THospodarskaSkupinaMN* HospodarskaSkupinaMN() const;
    void SetHospodarskaSkupinaMN(THospodarskaSkupinaMN* set);

    // ---- reports into spreadsheet templates (inventoryreports.cpp) ----
    // Each workbook from its template of "sablony" below ReportFolder,
    // saved into its "vypocty"; one that cannot be saved is reported and
    // the report goes on.
    // Per management group: its diameter classes ("3ePilTloustTrid" + HOS).
    void tiskTloustTridDoXLS();
    // Per management group: its species ("3dPilDreviny" + HOS), after the
    // sums of DoplnPoctyKmenuDoDrevinPil.
    void tiskDrevinDoXLS();
    // All management groups ("4bHospSkup").
    void tiskHospodarskychSkupinDoXLS();
    // The three forest categories ("5KtgTvar").
    void tiskKategDoXLS();
    // Per sample plot its trees ("InvPlochy" + STRATUM + "_" + LOKALITA +
    // "sk" or "bk"); a plot whose without-bark workbook exists is passed
    // over; then the message of the plots counted.
    void tiskInvPlochDoXLS(bool SKurou);
    // The conifer and broadleaved stock of every group, and per species the
    // trees of the plots of its group (by the number in HOS) counted and
    // their volumes summed. Every run starts the counts and sums from 0, so
    // a second run gives what the first gave.
    void DoplnPoctyKmenuDoDrevinPil();
    // The folder of "sablony" and "vypocty": the program's folder unless set.
    QString ReportFolder;
    // The folder whose "vypocty" takes the workbooks when it is not
    // ReportFolder's (a command of the program writes them into the data
    // root it works on, not beside the program).
    QString OutputFolder;
    QString TemplateFolder() const;
    QString WorkbookFolder() const;

    bool utf8 = false;
    QString Skip;

protected:
    // The handler of one of the inventory elements; false for any other name.
    bool ProcessInventoryElement(const QString& name, TStringListElement* e);

private:
    quint32 m_strata = 0, m_groups = 0;
    qint64 m_size = 0, m_lastReported = 0;
    dx::xml::TXmlStream* m_in = nullptr;
    QStringList m_skip;
};

// The field-inventory import of the national-park edition: everything
// TPIL_XMLLoader does, and the customer records (RECORD) into a third set
// the caller supplies.
class TRecordNorvakMN;

class TPILNorvak_XMLLoader : public TPIL_XMLLoader {
    KAVRA_CLASS(TPILNorvak_XMLLoader, TPIL_XMLLoader)
public:
    static void DescribeClass(TClassBuilder<TPILNorvak_XMLLoader>& b);
    void ProcessElement(TStringListElement* e) override;
    // A record named "REC " + its TYPEnorvak; without the set it is
    // reported and left out.
    void Load_RECORD_RECORDNorvak(TStringListElement* e);
    TRecordNorvakMN* RECORDNorvakMN() const;
    void SetRECORDNorvakMN(TRecordNorvakMN* set);

private:
    quint32 m_records = 0;
};
