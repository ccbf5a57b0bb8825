#pragma once
// Colour marks of record columns and column definitions of grids and
// printed lists. A record's marks are a set of TVlastnosti, one per marked
// property, named "VLAS " and the property name; the colour tells whether a
// value is fixed (blue: aqua or fuchsia) or may be recomputed (clInfoBk,
// white, yellow). The storage layer stores the colour as a small code.
#include "forest/element/forestelement.h"

// Colours in the blue-green-red order; system colours carry the high byte.
using TColor = qint32;
inline constexpr TColor clInfoBk = TColor(0xFF000018);
inline constexpr TColor cl3DLight = TColor(0xFF000016);
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlack = 0;

// Colour -> stored code (clInfoBk 0, white 1, yellow 2, aqua 5, fuchsia 42);
// another colour is 255 after a message, or 0 while the SQLite-storage
// switch is on.
int ColorToBarvaCode(TColor c);
// Code -> colour; -1 gives cl3DLight, an unknown code black.
TColor BarvaCodeToColor(int code);
// Aqua and fuchsia; an unlisted colour reports itself and counts as neither
// (cl3DLight, the colour of no mark, is listed: neither, without a report).
bool IsBlueMarkColor(TColor c);
bool IsRecomputableMarkColor(TColor c);
// The program-wide SQLite-storage switch (off at start).
bool SQLiteStorage();
void SetSQLiteStorage(bool on);

// The marks and column definitions live in sets found by name; they tell the
// sets' name index when they join, leave, are renamed or go.
class TVlastnosti : public TSetMemberEntity {
    KAVRA_CLASS(TVlastnosti, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TVlastnosti>& b);
    TColor barva = clInfoBk;
    qint32 chyba = 0;
    qint32 Typ_Fontu = 0;
};

class TVlastnostiMN : public TLesniMnozina {
    KAVRA_CLASS(TVlastnostiMN, TLesniMnozina)
public:
    TVlastnostiMN();
    // Every mark back to clInfoBk.
    void dejVsechyBarvyBile();
    TVlastnosti* Mark(const QString& propertyName);
};

class TVlastnostiSloupcu : public TSetMemberEntity {
    KAVRA_CLASS(TVlastnostiSloupcu, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TVlastnostiSloupcu>& b);
    QString FNadpis;
    QString FNazevProperty;
    qint32 FIndexVGridu = 0;
    qint32 FIndexPropertyVElementu = 0;
    qint32 FSirka = 0;
    bool FViditelny = false;
    TPoziceTisku FPoziceTisku = naLevo;
    qint32 FPocetZnaku = 0;
    qint32 FDesMista = 0;
    QChar FTypPolozky;
};
// Readers that tolerate none: "neni", -1 and false.
QString Nadpis(const TVlastnostiSloupcu* c);
QString NazevProperty(const TVlastnostiSloupcu* c);
int IndexVGridu(const TVlastnostiSloupcu* c);
int Sirka(const TVlastnostiSloupcu* c);
bool Viditelny(const TVlastnostiSloupcu* c);

class TVlastnostiSloupcuMN : public TLesniMnozina {
    KAVRA_CLASS(TVlastnostiSloupcuMN, TLesniMnozina)
public:
    TVlastnostiSloupcuMN();
    static void DescribeClass(TClassBuilder<TVlastnostiSloupcuMN>& b);
    // One visible column of width 80 per property after the object model's.
    static TVlastnostiSloupcuMN* CreatePodle(TElementClass cls);
    // Visible columns numbered 0, 1, ...; hidden ones -1.
    void IndexujSe();
    qint32 pocetViditelnychPolozek = 0;
    TVlastnostiSloupcu* At(int i) { return dynamic_cast<TVlastnostiSloupcu*>(Get(i)); }
};

// ---- marks of an element ----------------------------------------------------------
// The element's mark set: its field, else its child named "TVlastnostiMN".
TVlastnostiMN* MarksOf(TObecnyLesniPrvek* e);
void VlastnostiMNCreateKdyzNejsou(TObecnyLesniPrvek* e);
// cl3DLight without marks or without a mark of that property.
TColor GetBarva(TObecnyLesniPrvek* e, const QString& propertyName);
void SetBarva(TObecnyLesniPrvek* e, const QString& propertyName, TColor c);
qint32 GetChyba(TObecnyLesniPrvek* e, const QString& propertyName);
void SetChyba(TObecnyLesniPrvek* e, const QString& propertyName, qint32 code);
// The property's mark fixes its value (aqua or fuchsia), or lets a
// computation overwrite it (clInfoBk, white, yellow). Without marks, or
// without a mark of the property, it is neither; a colour of no kind
// reports itself and counts as neither.
bool IsBlueMark(TObecnyLesniPrvek* e, const char* property);
bool IsRecomputableMark(TObecnyLesniPrvek* e, const char* property);
bool MaModrouBarvu(TObecnyLesniPrvek* e);
// Every mark (not only the blue ones) back to clInfoBk.
void smazModrouBarvu(TObecnyLesniPrvek* e);
