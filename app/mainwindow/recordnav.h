#pragma once
// The navigation of the record header: the spin buttons of the levels.
// Down moves a level to its next record, up to the previous one; the arrows
// never wrap, and the levels below keep their own current records. Every
// move ends in a repaint of the window, which rebinds the grids to the new
// current records. It works over the narrow context of the tabs.
#include "app/mainwindow/tabcontext.h"

class TNavigaceZaznamu {
public:
    explicit TNavigaceZaznamu(TKontextKarty& kontext) : m_kontext(kontext) { }

    // The compartment's arrows load the next or the previous compartment
    // after saving the one left when it was edited; when that save fails
    // the window stays on it with its edits.
    void SpinButOddDownClick();
    void SpinButOddUpClick();
    void SpinButDilDownClick();
    void SpinButDilUpClick();
    void SpinButPorDownClick();
    void SpinButPorUpClick();
    void SpinButPSKDownClick();
    void SpinButPSKUpClick();
    void SpinButEtazDownClick();
    void SpinButEtazUpClick();

private:
    TKontextKarty& m_kontext;
};
