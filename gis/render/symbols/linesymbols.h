#pragma once
// Line symbols: a polyline dressed with repeating chains of links (dashes,
// ticks, characters of a stroke font), each chain along the line or along
// a parallel beside it, read from linzn.txt. Lengths are model metres,
// converted from the file's millimetres at the virtual scale when read.
#include "gis/engine/paramfile.h"
#include "gis/render/symbols/strokefont.h"
#include "gis/render/symbols/symbolsink.h"

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// Flag bits of links and chains.
enum TLinStatus : quint16 {
    lsNatacet = 0x0001,
    lsLamatZnacku = 0x0002,
    lsSkosit = 0x0004,       // font links: split parts sheared along the vertex; chains: KRESLITPRVNI
    lsLamatMezeru = 0x0008,  // links; on chains the same bit is HARMONIKA
    lsHarmonika = 0x0008,
    lsCentrovat = 0x0010,
    lsKreslitPosledni = 0x0020,
    lsKreslitZbytek = 0x0040,
    lsPrvniBod = 0x0100,
    lsPosledniBod = 0x0200,
    lsLomBod = 0x0400,
    lsLomBod0 = 0x0800,
    lsLomBod1 = 0x1000,
};

// A point of a link's drawing in the link's own frame (X along the line
// from the link's start, Y to the left) and turned to the segment.
struct TBodZnacky {
    bool Spoj = false;
    TDoubleCoord Sour;
    TDoubleCoord OtSour;
};

// One link: a stroke (or a character of a stroke font) and the gap after it.
struct TLinZnacka {
    bool Petrklic = false;  // a font link
    double Velikost = 0;
    double Uhel = 0;  // radians in [0, 2 pi)
    double Vzdalenost = 0;
    double Sila = 1.0;
    qint32 Barva = -1;
    quint16 Status = 75;
    bool Generalizovat = false;
    TDoubleCoord Mezera;
    std::vector<TBodZnacky> Definice;
    QString Soubor;  // font links: the font file
    int Kod = 0;     // font links: the character

    bool Invisible() const { return Velikost < 0.001; }
    bool Has(quint16 bit) const { return (Status & bit) != 0; }
    // A plain link's drawing: Velikost in the direction Uhel, and back to
    // the line at Velikost when Uhel is not 0.
    void VyrobDefinici();
    // Turns the drawing and the gap to the direction uh.
    void OtocDefinici(double uh);
    // Draws from the position; returns the position after the link (before
    // its gap).
    TDoubleCoord Zobraz(TSymbolSink& sink, TDoubleCoord from) const;
    // Splits at distance kde along the link: the first part without gap,
    // the second with the link's gap; a font link's character is cut at
    // X = kde. With a next direction the parts of a font link are sheared
    // to meet along the vertex (gamma the angle at the vertex, rightTurn
    // when the line turns right there).
    void PrekrojZnacku(
        double kde, TLinZnacka& first, TLinZnacka& second, bool shear, double gamma, bool rightTurn) const;
};

// One chain: its links in file order and how it runs beside the line.
struct TRetezovaZnacka {
    std::vector<TLinZnacka> Znacky;
    qint32 ZakladniZnacka = 0;
    double Vzdalenost = 0;
    bool Vlevo = true;
    qint32 Barva = -1;
    double Sila = 1.0;
    quint16 Status = 4;
    bool ByTrueColor = false;
    qint32 TrueColor = 0;
    bool ShowAll = false;
    bool Generalizovat = false;

    bool Has(quint16 bit) const { return (Status & bit) != 0; }
    // Marks short links and the chain whose links and gaps are all too
    // short to show.
    void NastavGeneralizace(const TSymbolScale& scale);
    void ZobrazPodelLinie(TSymbolSink& sink, TSymbolColor puvodniBarva, std::span<const TDoubleCoord> line,
        bool orez, const TDoubleRect& rect) const;
};

class TLiniovaZnacka {
public:
    qint32 Kod = -1;
    QString Nazev;
    qint32 NahradniZnacka = 0;
    // Chains in drawing order: the last one read first.
    std::vector<TRetezovaZnacka> Znacky;
    bool ShowAll = false;
    bool ByTrueColor = false;

    // Draws the symbol along the line in the line's colour; with orez only
    // the segments that meet rect (model coordinates) draw.
    void ZobrazLinii(TSymbolSink& sink, TSymbolColor puvodniBarva, std::span<const TDoubleCoord> line,
        bool orez, const TDoubleRect& rect);
};

// Reads line symbols; font links take their characters from the fonts in
// symbolDirectory.
class TCteniLiniovychZnacek {
public:
    TCteniLiniovychZnacek(TCteniParametru& reader, const TSymbolScale& scale, const QString& symbolDirectory);

    // The symbol with the number (0: the block at the current line);
    // nullptr when the end comes first or the symbol is not valid.
    std::unique_ptr<TLiniovaZnacka> CtiLiniovouZnacku(qint32 Kod);
    double mm_m(double mm) const { return m_scale.VirtualScale * mm / 1000; }

private:
    bool CtiRetez(TRetezovaZnacka& chain);
    bool CtiClanek(TLinZnacka& link, bool font);
    void NastavStatus(quint16& status, quint16 bit);

    TCteniParametru& m_reader;
    TSymbolScale m_scale;
    QString m_symbolDirectory;
    QString m_fontFile;  // the font last loaded
    TStrokeFontData m_font;
    bool m_fontOk = false;
};

// The line symbols of one file, each read on its first request.
class TLinioveZnacky {
public:
    TLinioveZnacky(const QString& ASoubor, const QString& symbolDirectory);

    void SetScale(const TSymbolScale& scale) { m_scale = scale; }
    void SetMessageHook(std::function<void(const QString&)> hook) { m_hook = std::move(hook); }

    // The symbol with the number; when the file does not hold it, a
    // placeholder that draws the plain line, after telling "LIN symbol N
    // Err". Owned by the library.
    TLiniovaZnacka* VratZnackuDleKodu(qint32 AKod);
    TLiniovaZnacka* PridejZnackuDleKodu(qint32 AKod);

private:
    QString m_file;
    QString m_symbolDirectory;
    TSymbolScale m_scale;
    std::function<void(const QString&)> m_hook;
    std::vector<std::unique_ptr<TLiniovaZnacka>> m_symbols;
};
