#pragma once
// The management book's print commands, the sizes and names they work out
// before they hand a stand to the book driver, and the print dialog where
// the windowed program's print jobs go (mainwindow_print.cpp).
#include "app/mainwindow/tabcontext.h"

#include <QSize>

#include <QString>
#include <functional>

class QLineEdit;
class QPrinter;
class QWidget;

// The commands of the management book over the narrow context of the tabs:
// the preview of the current stand group ("Zobraz HK"), the prints of the
// current stand and stand group, the book with map sheets for a run of
// stands, and the bulk print of every stand group into files. The record
// header and the tabs route their buttons here.
class TTiskKnihy {
public:
    // Dialogs open over the parent.
    TTiskKnihy(TKontextKarty& kontext, QWidget* rodic) : m_kontext(kontext), m_rodic(rodic) { }

    void ButZobrClick();
    void ButTiskClick();
    void ButTiskPorClick();
    void iskKnihyaMapy1Click();
    // The book's pages of the current stand, each followed by the map sheet,
    // on the open job's pages of that size.
    void tiskniPorostKnihuIMapu(int pageWidth, int pageHeight);
    // The bulk print shows the group printed in the field; none.
    void ButHromTiskPSKClick(QLineEdit* prubeh);
    // The map sheet of the current stand onto the open job's page (the map
    // tab's frame print); none: the sheet stays empty.
    std::function<void()> TiskniMapovyList;
    // The screen size the preview is scaled from (the primary screen; tests
    // may set it).
    QSize VelikostObrazovky() const;
    void SetVelikostObrazovky(const QSize& size) { m_velikostObrazovky = size; }

private:
    TKontextKarty& m_kontext;
    QWidget* m_rodic;
    QSize m_velikostObrazovky;

    TLesniCelek* Celek() const { return m_kontext.Zaznamy().celek; }
};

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
