#pragma once
// The sizes and names the management book's print commands work out before
// they hand a stand to the book driver (mainwindow_print.cpp).
#include <QSize>
#include <QString>

// The page size of the preview: the screen's width and height times the
// factors typed on the settings tab (blanks ignored, a decimal point or
// comma accepted, 0 for an empty or unreadable text), each rounded to the
// nearest integer, halves to even.
QSize VelikostNahleduKnihy(const QSize& obrazovka, const QString& faktorX, const QString& faktorY);
// The page width handed to the book on the printer: the printer's page
// width times 1.15, rounded to the nearest integer, halves to even.
int SirkaTistenehoListuKnihy(int sirkaStrankyTiskarny);
// The number of stands of the "Tisk Knihy a Mapy" answer: its digits; no
// number or 0 means up to the end of the unit (10000).
int PocetTisknutychPorostu(const QString& odpoved);
// The file of one stand group in the bulk print: in the folder, the unit's
// code, "_", the group's short designation with every "/" replaced by "_",
// and ".pdf".
QString SouborHromadnehoTisku(const QString& adresar, qint32 lhcKod, const QString& oznaceni);
