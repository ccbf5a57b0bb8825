#pragma once
// What a tab of the main window sees: the connected unit's current records,
// its source (what it can do) and the settings, not the window itself.
class TDilec;
class TEtaz;
class TLHC;
class TLesniCelek;
class TObecnyLesniPrvek;
class TOddeleni;
class TPorost;
class TPorostniSkupina;
class TUnitSource;
class TpolozkaSeznamuCelkuMN;

// The current records of the connected unit, each none where its level has
// no record (none is created for it); all none without a unit.
struct TAktualniZaznamy {
    TLesniCelek* celek = nullptr;
    TLHC* lhc = nullptr;
    TOddeleni* oddeleni = nullptr;
    TDilec* dilec = nullptr;
    TPorost* porost = nullptr;
    TPorostniSkupina* skupina = nullptr;
    TEtaz* etaz = nullptr;
};

// The record levels a field shows a property of.
enum TUrovenZaznamu { uOddeleni, uDilec, uPorost, uSkupina, uEtaz };
// The current record of that level; none.
TObecnyLesniPrvek* ZaznamUrovne(const TAktualniZaznamy& z, TUrovenZaznamu uroven);

class TKontextKarty {
public:
    virtual ~TKontextKarty() = default;
    // The current records, read without creating any.
    virtual TAktualniZaznamy Zaznamy() const = 0;
    // The connected unit's source; none without a unit.
    virtual TUnitSource* Zdroj() const = 0;
    // The unit list with each unit's settings; none before it is read.
    virtual TpolozkaSeznamuCelkuMN* SeznamCelku() const = 0;
    // Whether the window shows the unit read-only.
    virtual bool JenCteni() const = 0;
};
