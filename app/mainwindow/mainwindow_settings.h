#pragma once
// The value forms of dvx.ini as the main window reads them, and small
// helpers its parts share.
#include "app/mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QString>

// "ANO" / "NE" compared trimmed and without regard to case.
bool JeAno(const QString& text);
bool JeNe(const QString& text);
// A flag written as an integer: non-zero is yes.
bool IniPriznak(const QString& text);
// The default auxiliary-data folder: the writable root (the program's
// folder of the original layout) without a closing separator.
QString AdresarPomocnychDatVychozi();
// A unit's data folder as the list item names it: a relative one is taken
// from the root directory.
QString AdresarDatPolozky(const QString& folder);
// Why a folder chosen or listed as a unit's data was refused, for the user:
// which data a unit's folder is expected to hold, then what the folder
// holds instead (that it does not exist, is a file or empty, or its files
// and subfolders by name, the first ten of each).
QString ObsahAdresareBezDatLHP(const QString& folder);

// Shows the please-wait window for the life of the guard; closed on every
// way out of a handler. A guard inside another one (the window is already
// disabled by the outer one's please-wait window) leaves it to the outer.
class TCekani {
public:
    explicit TCekani(TFVyrWie& okno) : m_okno(okno), m_otevrel(okno.isEnabled())
    {
        if (!m_otevrel) return;
        m_okno.creaShowSpPracuj();
        QCoreApplication::processEvents();
    }
    ~TCekani()
    {
        if (m_otevrel) m_okno.FSpPracujUkonci();
    }
    TCekani(const TCekani&) = delete;
    TCekani& operator=(const TCekani&) = delete;

private:
    TFVyrWie& m_okno;
    bool m_otevrel;
};
