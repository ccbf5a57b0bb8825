#pragma once
// Area symbols: a background colour and any number of hatch layers, each
// of parallel stripes in one of four directions (0, 45, 90, 135 degrees)
// with their own width, gap, colour and dash pattern, read from Srafy.txt.
// A fill works in device units, scan line by scan line, with the pattern
// anchored at a reference point so that it stays on the area when the map
// moves.
#include "gis/engine/paramfile.h"
#include "gis/render/symbols/symbolsink.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// One stripe; lengths in device units.
struct TSrafa {
    qint32 Sirka = 0;
    qint32 Vzdalenost = 0;
    qint32 Barva = 0;
    bool UseExternalColor = false;
    bool ByTrueColor = false;
    qint32 TrueColor = 0;
    bool Vzor = false;
    qint32 vzVzd1 = 0;
    qint32 VzDelka = 0;
    qint32 vzVzd2 = 0;
    qint32 DelkaVzoru = 0;
    qint32 x = 0;
    qint32 dx = 0;
};

// One hatch layer: its direction code 0..3 and its stripes in ring order
// (the stripe read last first, then back to the first one read).
struct TVrstvaSraf {
    int Uhel = 0;
    std::vector<TSrafa> Srafy;
    int PocetSraf() const { return int(Srafy.size()); }
};

class TPlosnaZnacka {
public:
    static constexpr quint16 BackgroundOnlyStatus = 33;

    qint32 Kod = -1;
    QString Nazev;
    qint32 Podklad = -1;  // -1 none, -2 the external colour, else a colour index
    qint32 ZakladniZnacka = 0;
    qint32 NahradniZnacka = 0;
    // Layers in drawing order: the last one read first.
    std::vector<TVrstvaSraf> Znacky;
    quint16 Status = 0;
    qint32 TrueColor = 0;
    bool ByTrueColor = false;
    bool FillBackground = false;
    qint32 ExternalColor = 0;  // direct colour of the area being drawn

    bool JeStatus(quint16 stat) const { return (Status & stat) == stat; }
    void NastavStatus(quint16 stat, bool rozh) { Status = rozh ? (Status | stat) : (Status & ~stat); }

    // Fills the rings (device points one ring after another, Lengths points
    // each) on the sink: the background, then each layer's stripes; refX,
    // refY is the reference point in device units (the renderers take the
    // top-left corner of the area's bounds).
    void VyplnPlochu(TSymbolSink& sink, std::span<const TPoint> coords, std::span<const int> lengths,
        qint32 refX, qint32 refY) const;
};

// Reads area symbols from the parameter text of Srafy.txt, converting
// millimetres to device units with the scales of the moment.
class TCteniPlosnychZnacek {
public:
    TCteniPlosnychZnacek(TCteniParametru& reader, const TSymbolScale& scale);

    // The symbol with the number (for 1000 and above searched from the
    // current line on, else the block at the current line); nullptr when
    // the end comes first or the symbol is not valid.
    std::unique_ptr<TPlosnaZnacka> CtiPlosnouZnacku(qint32 Kod);
    // Every valid symbol of the file.
    std::vector<std::unique_ptr<TPlosnaZnacka>> CtiVsechnyZnacky();
    // The value of every KOD line of symbols, in file order.
    QStringList VratListKodu();

    qint32 MilimetryNaObrHoriz(double mm) const;
    qint32 MilimetryNaObrVert(double mm) const;
    bool Absolutne = false;

private:
    std::unique_ptr<TPlosnaZnacka> CtiBlok(qint32 Kod);
    bool CtiVrstvu(TVrstvaSraf& layer);
    bool CtiSrafu(int aUhel, TSrafa& stripe);
    qint32 Prevod(double mm, bool horizontal) const;

    TCteniParametru& m_reader;
    TSymbolScale m_scale;
    qint32 m_background = -1;
    bool m_backgroundOnly = true;
};

// The area symbols of one file, each read on its first request.
class TPlosneZnacky {
public:
    explicit TPlosneZnacky(const QString& ASoubor);

    void SetScale(const TSymbolScale& scale) { m_scale = scale; }
    // Told the text of engine message 8 when a symbol is missing.
    void SetMessageHook(std::function<void(const QString&)> hook) { m_hook = std::move(hook); }

    // The symbol with the number; when the file does not hold it, a
    // placeholder filled in palette colour 11 after telling "ARE symbol N
    // Err". Owned by the library.
    TPlosnaZnacka* VratZnackuDleKodu(qint32 AKod);
    // Reads the symbol from the file and keeps it; nullptr when the file
    // does not open or holds no such symbol.
    TPlosnaZnacka* PridejZnackuDleKodu(qint32 AKod);
    void PridejVsechnyZnacky();
    // The offer mode (all symbols listed for a choice); switching it frees
    // the symbols read so far.
    bool Nabidka() const { return m_nabidka; }
    void NastavNabidku() { SwitchOffer(true); }
    void ZrusNabidku() { SwitchOffer(false); }
    QStringList VratListKodu() const;
    int Count() const { return int(m_symbols.size()); }

private:
    void SwitchOffer(bool on)
    {
        if (on == m_nabidka) return;
        m_nabidka = on;
        m_symbols.clear();
    }

    QString m_file;
    bool m_nabidka = false;
    TSymbolScale m_scale;
    std::function<void(const QString&)> m_hook;
    std::vector<std::unique_ptr<TPlosnaZnacka>> m_symbols;
};
