#include "app/mainwindow/mainwindow.h"

void TFVyrWie::SpinButOddDownClick() { }
void TFVyrWie::SpinButOddUpClick() { }
void TFVyrWie::SpinButDilDownClick() { }
void TFVyrWie::SpinButDilUpClick() { }
void TFVyrWie::SpinButPorDownClick() { }
void TFVyrWie::SpinButPorUpClick() { }
void TFVyrWie::SpinButPSKDownClick() { }
void TFVyrWie::SpinButPSKUpClick() { }
void TFVyrWie::SpinButEtazDownClick() { }
void TFVyrWie::SpinButEtazUpClick() { }
