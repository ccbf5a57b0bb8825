#pragma once
// TLesniCelek: the loaded data of one forest management unit. It holds the
// unit's code-list objects as its children: the code-list facade and the
// Paradox code-list container, each created on first use.
#include "forest/model/base/forestelement.h"

#include <memory>

class TCiselKavra;
class TObsahPhsIni;
class TPoznNmdDto;
class TTransforDleMajiteleMN;

class TLesniCelek : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLesniCelek, TObecnyLesniPrvek)
public:
    // The unit's facade: created on the first read and added as a child;
    // the same object afterwards. The unit's records find it through their
    // own Ciselnik lookup.
    tciselnik* Ciselnik() override;
    // The unit's Paradox container: when the unit has none, a new one is
    // created, added as a child and made the program-wide container
    // (cislenikP), replacing the earlier one; the same object afterwards.
    tciselnik_TB* Ciselnik_TB();
    // The unit's code-list item sets: created on the first read, named
    // "CiselKavra" and added as a child; the same object afterwards.
    // VynulujCiselKavra frees it, so that the next read makes a fresh one.
    TCiselKavra* CiselKavra();
    void VynulujCiselKavra();

    TLesniCelek();
    ~TLesniCelek() override;

    // The unit's management-set folder (holds "PHS.ini") and the shared
    // auxiliary folder of its catalogue item (holds "TransMaj.KVR"); set by
    // whoever opens the unit, empty until then.
    QString PHSNazev() const { return m_phsNazev; }
    void SetPHSNazev(const QString& folder) { m_phsNazev = folder; }
    QString AdresarSpolecnychPomDat() const { return m_adresarSpolecnych; }
    void SetAdresarSpolecnychPomDat(const QString& folder) { m_adresarSpolecnych = folder; }

    // The three pick-text lists: created on the first read, named
    // "PoznNmdDto" and added as a child; the same object afterwards.
    TPoznNmdDto* PoznNmdDto();
    // The printing options of the management book: read from "PHS.ini" of
    // PHSNazev on the first read (defaults without the file) and kept, so
    // that later changes of the file are not seen. Owned by the unit, not a
    // child.
    TObsahPhsIni* ObsahPhsIni();

    // The owner transformations: on the first read loaded from
    // "TransMaj.KVR" of AdresarSpolecnychPomDat (a loaded set is also a
    // child), else a new empty set held by the unit only. Never none.
    TTransforDleMajiteleMN* TransforDleMajiteleMN();
    // Frees the held set and loads the file when the folder is known and the
    // file exists (a damaged file is reported and leaves none held).
    void NactiTransforDleMajitele();
    // Writes the held set to "TransMaj.KVR" when the folder is known;
    // raises Exception when the file cannot be written.
    void UlozTransforDleMajitele();

private:
    void FreeTransforDleMajitele();

    QString m_phsNazev;
    QString m_adresarSpolecnych;
    quint32 m_poznNmdDto = 0;
    std::unique_ptr<TObsahPhsIni> m_obsahPhsIni;
    // A loaded set is a child (m_transfor names it); an empty one made
    // without a file is owned here.
    quint32 m_transfor = 0;
    std::unique_ptr<TTransforDleMajiteleMN> m_transforOwned;

    quint32 m_ciselnik = 0;      // reference numbers of the children
    quint32 m_ciselnikTB = 0;
    quint32 m_ciselKavra = 0;
};

// Registers the unit's classes in the script class registry.
void RegisterForestUnitClasses();
