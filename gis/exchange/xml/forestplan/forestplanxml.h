#pragma once
// The import of a forest management plan delivered as forest-plan exchange
// XML (TLHC_XMLLoader). The file is streamed through the XML reader
// (xmlstream.h): no document tree is built, every element is handed at its
// start tag, with its attributes, to the handler of its name, and the
// memory a run takes does not grow with the file.
//
// With a target unit data set (LesniCelek) the handlers build the forest
// records: the unit header, then one compartment at a time. A compartment
// is stored when the next one begins and, for the last one, when the data
// set is finished (UkonciLesniCelek) after a run that read the whole file.
// Storing a compartment replaces the stored compartment of its number in
// one transaction (SQLite) or one write batch (the 1998 Paradox set), so
// that an interrupted import leaves every compartment whole, as it was or
// as imported. The target is not emptied beforehand: the compartments the
// file does not bring are deleted only once the whole file has been read
// and its last compartment stored. A file that cannot be read to its end
// stores nothing more and deletes nothing; the user is told why.
#include "core/stream/loader.h"

#include <QSet>
#include <QString>

class TLesniCelek;
class TStringListElement;
class TSortedEntity;
class TOddeleni;

namespace dx::xml {
class TXmlStream;
}

class TLHC_XMLLoader : public TKavraLoader {
    KAVRA_CLASS(TLHC_XMLLoader, TKavraLoader)
public:
    TLHC_XMLLoader();
    ~TLHC_XMLLoader() override;
    static void DescribeClass(TClassBuilder<TLHC_XMLLoader>& b);

    // The run: nothing for an empty FileName or "0"; a message for a file
    // that does not exist; else the file read to its end.
    void DoIt() override;
    qint64 GetGaugeMax() override { return m_size; }
    void UpdateGauge() override;

    // The target data set (not owned unless prepared here).
    TLesniCelek* LesniCelek() const;
    void SetLesniCelek(TLesniCelek* unit);
    // Prepares a new data set on the folder (empty: asks for one) and makes
    // it the target; a folder without plan data leaves no target.
    void PripravLesniCelekZAdresare(const QString& folder);
    // Stores the last compartment of a run that read its whole file,
    // deletes the compartments the file did not bring, writes the header
    // and the code lists, and frees the data set.
    void UkonciLesniCelek();

    // Dispatches one element to its handler.
    void ProcessElement(TStringListElement* e);

    // Handlers of the elements with forest records.
    void Load_XML(TStringListElement* e);
    void Load_LHC(TStringListElement* e);
    void Load_ODD(TStringListElement* e);
    void Load_DIL(TStringListElement* e);
    void Load_POR(TStringListElement* e);
    void Load_KAT(TStringListElement* e);
    void Load_PSK(TStringListElement* e);
    void Load_ETZ(TStringListElement* e);
    void Load_ZAL(TStringListElement* e);
    void Load_DRV(TStringListElement* e);
    void Load_BZL(TStringListElement* e);
    void Load_JP(TStringListElement* e);
    void Load_OST(TStringListElement* e);
    void Load_OP(TStringListElement* e);

    bool utf8 = false;
    QString Skip;
    bool Qvt = false;
    QString TestType;
    QString TempDirectory;
    bool PerPartes = false;

    // Called after each compartment stored (tests interrupt a run there).
    static void (*&CompartmentStored())(int number);

private:
    TOddeleni* StoreCurrentCompartment();
    void StoreCompartment(TOddeleni& c);
    void Fail(const QString& why);
    template <class Record, class Set>
    Record* AddRecord(TStringListElement* e, const char* key, Set* set, const char* message);

    quint32 m_unit = 0;
    bool m_ownUnit = false;
    qint64 m_size = 0;
    qint64 m_lastReported = 0;
    dx::xml::TXmlStream* m_in = nullptr;
    TSortedEntity* m_skip = nullptr;
    // Whether the held compartment was read whole (the next one began or
    // the file ended well); one cut short is never stored.
    bool m_heldWhole = false;
    // A run read its file to the end; the compartments it brought.
    bool m_readWhole = false;
    QSet<QString> m_imported;
};

void RegisterExchangeForestPlanClasses();
