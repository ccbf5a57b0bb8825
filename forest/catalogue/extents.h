#pragma once
// Map extents and raster directories of a unit of the catalogue.
//
// A unit's map extents name the folders of its map blocks with the rectangle
// each block covers; the map display asks which blocks of which units
// overlap an area. They are kept in the model file "Obdelni.Kvr" (root: one
// TObdelnikyMN, children: the extents, each with its TRectEntity child) in
// the unit's shared auxiliary folder. The raster directories are kept in the
// unit's identifi.ini (catalogueitem.h).
#include "forest/element/forestelement.h"

#include <vector>

class TRectEntity;
class TpolozkaSeznamuCelku;

// One map block: its folder and, as a child element, its extent.
class TObdelniky : public TObecnyLesniPrvek {
    KAVRA_CLASS(TObdelniky, TObecnyLesniPrvek)
public:
    TObdelniky();
    ~TObdelniky() override;
    static void DescribeClass(TClassBuilder<TObdelniky>& b);

    QString AdresarMapy1;  // the folder of the map block

    // The block's extent: the stored one, else the first TRectEntity child,
    // else a new one with an empty rectangle, added as a child and stored.
    // Never none; owned by the extent.
    TRectEntity* RecEnti();
    // The catalogue item above the extent in the element tree, or none.
    TpolozkaSeznamuCelku* OwnerpolozkaSeznamuCelku();

private:
    quint32 m_recEnti = 0;  // reference number of the stored extent
};

// A set of extents (prefix "OBDEL").
class TObdelnikyMN : public TLesniMnozina {
    KAVRA_CLASS(TObdelnikyMN, TLesniMnozina)
public:
    TObdelnikyMN();
    TObdelniky* At(int i);

    // True when the folder of at least one extent covers the given folder:
    // is that folder or one above it. Folders are compared as whole path
    // names: '\' and '/' alike, runs of separators and a trailing one not
    // counting, names ignoring case (D:\MAPY\LHC12 covers
    // d:/mapy/lhc12/BLOK3, not D:\MAPY\LHC123). An extent without a
    // folder never matches.
    bool AdresarJeVObdelnikach(const QString& VAdresar);
};

// Whether the two extents share at least one point. False when either is
// none or its rectangle was never set (is empty); an extent that was never
// set overlaps nothing, not even itself.
bool ObdelnikyPrekryvajiSe(TObdelniky* A, TObdelniky* B);

// The extents of the items, in item order and each item's extent order,
// that overlap VObdelnik. Items without extents are skipped, and with
// rozlisovatSouvisleZobrazeni also items not taking part in the continuous
// display (SouvisleZobrazeni_SC false). The extents are not copied: they
// join the new set as one more owner. The caller owns the new set (freeing
// it leaves the extents with their items). This is the catalogue set's
// overlap query; the set hands it its items in order.
TObdelnikyMN* PrekryvajiciSeObdelniky(
    const std::vector<TpolozkaSeznamuCelku*>& items, TObdelniky* VObdelnik, bool rozlisovatSouvisleZobrazeni);

// One folder of raster maps with the colour and layer its rasters get.
class TAdresarRastru : public TObecnyLesniPrvek {
    KAVRA_CLASS(TAdresarRastru, TObecnyLesniPrvek)
public:
    TAdresarRastru();
    static void DescribeClass(TClassBuilder<TAdresarRastru>& b);

    QString adresarRastru;  // the folder
    QString VrstvaRastru;   // the layer the rasters go into
    // The colour in hexadecimal after "$". A stored text without the "$"
    // gets it in front (and keeps it from then on); empty stays empty.
    QString BarvaRastru();
    void SetBarvaRastru(const QString& v) { m_barvaRastru = v; }

private:
    QString m_barvaRastru;
};

// A set of raster directories (prefix "AdrRastr").
class TAdresarRastruMN : public TLesniMnozina {
    KAVRA_CLASS(TAdresarRastruMN, TLesniMnozina)
public:
    TAdresarRastruMN();
    TAdresarRastru* At(int i);
};
