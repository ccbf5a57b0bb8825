#include "app/mainwindow/mainwindow.h"

void TFVyrWie::PageControl1Changing(bool&) { }
void TFVyrWie::PageControl1Change() { }
void TFVyrWie::PripojLesniCelek() { }
TStringGridMuj* TFVyrWie::PagConDokumActivePage() { return nullptr; }
void TFVyrWie::nastavOddDilPorPSKDlePagConDokum() { }
void TFVyrWie::UvolniLesniCelek() { }
