#include "app/mainwindow/mainwindow.h"

void TFVyrWie::ButUpravLHCClick() { }
void TFVyrWie::ZviditelniTlacitka() { }
void TFVyrWie::ButPripLHCClick() { }
void TFVyrWie::ButOdpLHCClick() { }
void TFVyrWie::ButObnovClick() { }
void TFVyrWie::ButOraQVTClick() { }
void TFVyrWie::CbTridLHCChange() { }
void TFVyrWie::SetridLHC() { }
void TFVyrWie::setridDleNazvu() { }
void TFVyrWie::setridLHCdleCisla() { }
void TFVyrWie::setridLHCNahodne() { }
void TFVyrWie::ButZobrAdrClick() { }
void TFVyrWie::ButZmenSpolPomClick() { }
void TFVyrWie::ButHorTelClick() { }
void TFVyrWie::UlozDoKavruPolozkaSeznamuCelkuMN() { }
void TFVyrWie::CheckSeznamCelku() { }
void TFVyrWie::CHeckDendrix4() { }
