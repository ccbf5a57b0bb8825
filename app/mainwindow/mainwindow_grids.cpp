#include "app/mainwindow/mainwindow.h"

void TFVyrWie::VytvorGridy() { }
void TFVyrWie::PreZobraz() { }
void TFVyrWie::Repaint()
{
    if (masPrezobrazovat) PreZobraz();
    update();
}
void TFVyrWie::upravSdileni(bool) { }
void TFVyrWie::nastavNaReadOnly() { }
void TFVyrWie::NastavAZobrazDleNastaveni(const TNastaveniODD&) { }
void TFVyrWie::OdpojZobrazeniCelku() { }
