#pragma once
// The options of a unit's storage that the forest description model and its
// batch operations consult: phs.ini [ObecneParametry] of the unit's PHS
// folder (read by forest/storage/settings.h). Each unit holds its own; a
// record reaches its unit's through TObecnyLesniPrvek::StorageOptions().
// Field names are the phs.ini keys; the values here are the defaults that a
// missing file or key gives.
#include <QString>

struct TNastaveniPHS {
    // The form in which office codes are stored (see WriteLES_URAD):
    // "dleDat", "KU6mist" or "KU9mist", as read (normalised where used).
    QString Katastr6mist9Mist = QStringLiteral("dleDat");
    // District numbers restart in every administration.
    bool ReviryOd1VKazdeSprave = false;
    bool DleBordalaAVrnelikaUpozadovaniSmrku = false;
    bool ODVOZ_TEZzHS = false;
    bool VMzdNeexportovatMezeruJakoNuluAniKdyzMZDMusiByt = false;
    bool probirky_Z_Tabulky = false;
    bool ZasetrovatHodnotnePrimesy = false;
    bool PocitatHSdleZatwinPostaru = true;
    bool triditKategoriePredHSdleZATWIN = false;
    bool DoplnovatKtgZvlOchrZeSamostTabulek = true;
    bool CelOddZahrn = false;
    bool CiselnikZvlStBezOchrPrir = true;
};
