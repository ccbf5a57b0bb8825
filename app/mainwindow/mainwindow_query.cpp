// The query tab ("Dotaz") and the query result tab ("Výsledek dotazu") of
// the main window, and moving the window's position to records given by
// their codes.
#include "app/mainwindow/mainwindow.h"

void TFVyrWie::VytvorOvladaniDotazu() { }
void TFVyrWie::stGrmKolonkaDotazuPrezobraz() { }
void TFVyrWie::naplnCbDotaz() { }
void TFVyrWie::CbDotazChange() { }
void TFVyrWie::CbDotazDropDown() { }
void TFVyrWie::CbDotazExit() { }
void TFVyrWie::ButUlozDotazClick() { }
void TFVyrWie::ButNactiDotazClick() { }
void TFVyrWie::ButNovDotazClick() { }
void TFVyrWie::ButSmazRadClick() { }
void TFVyrWie::ButProvDotazClick() { }
void TFVyrWie::ButSmazDotClick() { }
void TFVyrWie::ButDoTabClick() { }
void TFVyrWie::ButEdDotazClick() { }
QString TFVyrWie::CbDotazNazevDalsihoDotazu() { return QString(); }
void TFVyrWie::NactiDotaz(const QString&) { }
void TFVyrWie::UlozDotaz() { }
void TFVyrWie::refreshstGrmKolonkaDotazu() { }
void TFVyrWie::provedDotaz(bool, bool, bool) { }
void TFVyrWie::DotazDoTabulek(bool, bool) { }
bool TFVyrWie::DotazJeAktualizovan() { return false; }
void TFVyrWie::NactiVysledekNeboProvedDotaz() { }
void TFVyrWie::kdyzNeniTakAktualizujVysledekDotazu() { }
void TFVyrWie::NastavPodleF1BookVysl() { }
void TFVyrWie::ButUlVyslClick() { }
void TFVyrWie::ButVypOcenClick() { }
void TFVyrWie::NastavPodleVybranychOddDilPorPSKEt(
    const QString&, const QString&, const QString&, const QString&, const QString&)
{
}
void TFVyrWie::NastaveniExistujeOddDilPorPSK(
    const QString&, const QString&, const QString&, const QString&, QString& chyba)
{
    chyba.clear();
}
QString TFVyrWie::SlozkaDotazu() const { return QString(); }
