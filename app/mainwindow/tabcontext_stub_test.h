#pragma once
// A context for a tab that is not the window: the records, list and unit a
// test gives, and a log of what the tab asked of the window.
#include "app/mainwindow/tabcontext.h"
#include "forest/flat/queryeval.h"

#include <QStringList>

#include <functional>
#include <vector>

class StubContext : public TKontextKarty {
public:
    TAktualniZaznamy zaznamy;
    TpolozkaSeznamuCelkuMN* seznam = nullptr;
    bool jenCteni = true;
    bool muzesOpustit = true;  // the answer to MuzesOpustitCelek
    QStringList zadosti;       // the requests, in their order

    TAktualniZaznamy Zaznamy() const override { return zaznamy; }
    TUnitSource* Zdroj() const override { return nullptr; }
    TpolozkaSeznamuCelkuMN* SeznamCelku() const override { return seznam; }
    bool JenCteni() const override { return jenCteni; }
    bool MuzesOpustitCelek() override
    {
        zadosti << QStringLiteral("MuzesOpustitCelek");
        return muzesOpustit;
    }
    void UvolniCelek() override
    {
        zadosti << QStringLiteral("UvolniCelek");
        if (PriUvolneni) PriUvolneni();
        zaznamy = {};
    }
    void PrevezmiCelek(TLesniCelek*) override { zadosti << QStringLiteral("PrevezmiCelek"); }
    void PreZobraz() override { zadosti << QStringLiteral("PreZobraz"); }
    void Repaint() override { zadosti << QStringLiteral("Repaint"); }
    void creaShowSpPracuj() override { zadosti << QStringLiteral("creaShowSpPracuj"); }
    void FSpPracujUkonci() override { zadosti << QStringLiteral("FSpPracujUkonci"); }
    void UlozSeznam() override { zadosti << QStringLiteral("UlozSeznam"); }
    void NactiSeznamZnovu() override { zadosti << QStringLiteral("NactiSeznamZnovu"); }
    void NastavAZobrazDleNastaveni(const TNastaveniODD& nastaveni) override
    {
        zadosti << QStringLiteral("NastavAZobrazDleNastaveni");
        ukazano.push_back(nastaveni);
    }
    void PripojLesniCelek() override
    {
        zadosti << QStringLiteral("PripojLesniCelek");
        if (PriPripojeni) PriPripojeni();
    }
    void UkazHlavickuCelku() override { zadosti << QStringLiteral("UkazHlavickuCelku"); }
    void ZobrazNastaveniCelku() override { zadosti << QStringLiteral("ZobrazNastaveniCelku"); }
    void UlozNastaveniCelku() override { zadosti << QStringLiteral("UlozNastaveniCelku"); }
    TNastaveniTisku NastaveniTisku() const override { return tisk; }
    void OdpojZobrazeniCelku() override { zadosti << QStringLiteral("OdpojZobrazeniCelku"); }

    std::vector<TNastaveniODD> ukazano;  // the positions the window was to show
    TNastaveniTisku tisk;                // the settings the prints take
    // Run when the tab has the unit freed, or the selected unit connected
    // (the test connects one).
    std::function<void()> PriUvolneni;
    std::function<void()> PriPripojeni;
};
