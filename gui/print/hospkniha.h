#pragma once
// The management book ("Hospodářská kniha") of a stand: its pages drawn on
// a canvas (the printer's, a PDF file's or the preview's), one stand per
// call, with page numbering and page selection by the unit's options
// (hkoptions.h). A caller printing several stands in a row passes the page
// number and the vertical position back in, so that a stand may continue
// on the page where the previous one ended. Printing reads the records and
// never changes them (cancelled nature-protection statuses are left out of
// what is printed, not deleted; areas are read, not switched).
//
// Pages: on the printer a page is fed only before a page that has output
// and only when the printer page in use holds some, so pages left out by
// the page selection feed nothing and no blank page follows the last one;
// on the preview every further page is drawn one screen height and a tenth
// below the former one.
#include <QString>

class TCanvas;
class TLesniCelek;
class TPorost;

struct THKTarget {
    TCanvas* canvas = nullptr;
    bool printer = false;  // the canvas feeds pages (printer, PDF)
    int width = 0;         // usable device width and height
    int height = 0;
    bool standPerPage = false;
    bool noPageFeed = false;  // the caller feeds the pages itself
    int screenHeight = 0;     // preview: the page height of the screen
    // Not 0: the pages are numbered from this number in place of the
    // options' Cislovat_od_strany (an owner's extract numbers its book from
    // 2 without writing that into the unit's PHS.ini).
    int firstPageNumber = 0;
};

// Prints the stand's pages with the numbering and page selection of the
// options (page -99 of PrintHospKnihaPage). `psk` not empty (trimmed):
// only that stand group. `y`: 0 starts on a fresh page; on return the
// position where the next stand may continue.
// Throws Exception naming the key and the value when an option is no
// number where one must be.
void PrintHospKniha(TPorost* stand, TLesniCelek* unit, const QString& psk, const THKTarget& target,
    const QString& fontName, int& y);
// page -99: as PrintHospKniha, `pageNumber` starting from the options;
// another page n: numbering from 1, only page n is output, one-sided left
// pages; `pageNumber` returns the stand's page count.
void PrintHospKnihaPage(TPorost* stand, TLesniCelek* unit, const QString& psk, const THKTarget& target,
    const QString& fontName, int page, int& pageNumber, int& y);
