#pragma once
// The sizes and names the management book's print commands work out before
// they hand a stand to the book driver, and the print dialog where the
// windowed program's print jobs go (mainwindow_print.cpp).
#include <QSize>
#include <QString>

class QPrinter;
class QWidget;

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
// The name of a book's print of a record (the document's name, the stem of
// its file): the unit's code, "_" and the record's short designation with
// every "/" replaced by "_".
QString NazevTiskuKnihy(qint32 lhcKod, const QString& oznaceni);
// "1 soubor PDF", "3 soubory PDF", "5 souborů PDF": how many files the bulk
// print wrote, as its closing message says it.
QString PocetSouboruPdf(int pocet);

// The system's print dialog (Qt's), where the user chooses the printer or a
// PDF file; without a printer of the system it offers a PDF file named
// after the document in the folder printed into last (the home folder at
// first). False when the user called the print off.
bool UkazTiskovyDialog(QPrinter& tiskarna, QWidget* rodic);
// Installs it as the print dialog of the program's printer object (the
// windowed program; consoles and scripted runs print without a dialog).
void InstallSystemPrintDialog();
