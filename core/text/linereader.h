#pragma once
// Reads one line of text field by field. The reader keeps a position
// (counted from 1) and an error flag; once the flag is set every reading
// operation answers an empty text, #0, false or 0 until a new line is given.
// Readers of line-oriented files check DosloKChybe after reading.
#include "core/text/textutils.h"

#include <QString>

class TCtiRadekClass {
public:
    explicit TCtiRadekClass(const QString& ObsahRadku = QString());

    QString Obsah;        // the line
    int Ukazovatko = 1;   // the reading position, from 1
    bool ChybaCteni = false;

    // ---- Line and position ----
    void NovyString(const QString& ObsahRadku);
    bool DosloKChybe() const { return ChybaCteni; }
    bool KonecRadku() const { return Ukazovatko > Obsah.size(); }
    QChar AktualniZnak() const;  // #0 past the end
    void ZnovuOdZacatkuRadku() { Ukazovatko = 1; }
    void JdiNa(int Pozice);      // 0 to 255
    void StepVl();               // one back; error at position 0 or below
    void StepVp();               // one forward; error above position 253
    void PreskocMezery();
    void PreskocMnozinu(const TSysCharSet& Mn);
    void JdiNaMnozinu(const TSysCharSet& Mn);  // stays on the found character
    void JdiZaZnak(QChar Znak);                // just past the found character

    // ---- Reading ----
    QChar DejChar();
    QString DejString(int DelkaRetezce);
    QString DejStringPoZnak(QChar Zn);
    QString DejStringPoMnozinu(const TSysCharSet& Mn);
    // After an opening apostrophe: up to the closing one ('' is one ').
    QString DejStringPoApostrof();
    QString DejStringMeziApostrofy();
    QString DejParametrStr(bool& MeziApostrofy);
    int DejInteger();
    int DejLongInt();
    double DejExtended();
    // As DejExtended, at the precision of the legacy 6-byte real.
    double DejReal();
    bool DejBoolean();

private:
    int length() const { return int(Obsah.size()); }
    QChar charAt(int pos) const { return pos >= 1 && pos <= length() ? Obsah[pos - 1] : QChar(0); }
};
