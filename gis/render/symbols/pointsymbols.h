#pragma once
// Point symbols. The vector ones are characters of symbol fonts in the
// stroked-font layout: symbol number = font number × 1000 + character code,
// the fonts listed in Fonty.txt in the symbol directory. TOrvikSymbols
// draws a symbol at a point with a colour and a direction and works out its
// outline. The bitmap ones are pictures listed in SymbolZ.xml; here only
// that list is read (ReadSymbolZ), the pictures are drawn elsewhere.
#include "gis/render/symbols/strokefont.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class TGeometry;

// One line of Fonty.txt: a symbol font file and how its symbols are sized.
struct TBGIFontFile {
    QString Name;          // the font file, relative to the symbol directory
    qint32 FNumber = 0;    // the font number, at least 1
    double FHeigth = 0;    // the symbol height in the unit of the mode
    quint8 FMode = 0;      // the height mode of the stroke fonts: 0, 1 or 2
    double FPenWidth = 0;  // millimetres at the virtual scale
};

// Reads the lines of Fonty.txt: number, file name, mode letter ("D" mode 1,
// "M" mode 2, anything else mode 0), height and pen width, separated by
// blanks. Empty lines, lines whose number is not above 0 and lines whose
// height is below 0.0001 or no finite number are left out; a pen width that
// is no finite number is 0.
std::vector<TBGIFontFile> ReadFontList(const QByteArray& bytes);

// The symbol font: a stroke font that holds one symbol font file at a time.
class TBGISymbol : public TBGIFont {
    KAVRA_CLASS(TBGISymbol, TBGIFont)
public:
    TBGISymbol();
    // Loads the file as font aNumber unless that number or that file is
    // loaded already. A file that does not open is told once (the font's
    // error), and so is a name of a device, a pipe or with a zero character
    // in it; one without the signature leaves the font unusable quietly.
    // Answers whether the font can draw.
    bool NewFontByNumber(qint32 aNumber, const QString& aFile);
    qint32 FNumber() const { return m_number; }
    const QString& FileName() const { return m_fileName; }
    // How many files were read (for tests of the sharing of one font).
    int Loads() const { return m_loads; }

private:
    qint32 m_number = -1;
    QString m_fileName;
    int m_loads = 0;
    bool m_usable = false;
    bool m_told = false;
};

class TOrvikSymbols {
public:
    TOrvikSymbols();
    ~TOrvikSymbols();

    // Reads the font list from aFile when it exists and creates the symbol
    // font; the font files are looked for in symbolDirectory. A missing
    // file gives an empty set (HasFont false).
    void CreateAll(const QString& aFile, const QString& symbolDirectory);
    // The same from the bytes of a font list.
    void CreateFromBytes(const QByteArray& bytes, const QString& symbolDirectory);

    void SetDevice(TSymbolSink* device);
    TSymbolSink* Device() const { return m_device; }

    bool HasFont() const { return m_bgis != nullptr; }
    const std::vector<TBGIFontFile>& Files() const { return m_files; }
    const TBGISymbol* BGIS() const { return m_bgis.get(); }
    TBGIText& TopText() { return m_topText; }

    // The font entry with that number, or none.
    const TBGIFontFile* GetFileCode(qint32 aCode) const;

    // Draws symbol Znacka at (X, Y), direction Uhel (radians), in colour
    // Barva. Numbers below 1000 and numbers without a font entry draw
    // nothing.
    void PaintSymbol(double X, double Y, double Uhel, TSymbolColor Barva, qint32 Znacka);
    // Draws the symbol at the geometry's reference point with its angle, in
    // the pen colour already set.
    void InterpretSymbol(TGeometry& Point, qint32 Znacka);
    // The outline parallelogram of the symbol at the geometry and its
    // bounds; false (the outputs untouched) when the symbol cannot be
    // prepared.
    bool OpsanyKosodelnik(TGeometry& Point, qint32 Znacka, TDoubleCoord& LLD, TDoubleCoord& PPD,
        TDoubleCoord& LLH, TDoubleCoord& PPH);
    bool OpsanyObdelnik(TGeometry& Point, qint32 Znacka, TDoubleRect& R);

    // The same at a plain position and direction.
    bool Kosodelnik(double X, double Y, double Uhel, qint32 Znacka, TDoubleCoord& LLD, TDoubleCoord& PPD,
        TDoubleCoord& LLH, TDoubleCoord& PPH);

private:
    // Looks the entry up, loads its font and fills the text record; false
    // when nothing can be drawn.
    bool Prepare(double X, double Y, double Uhel, qint32 Znacka);
    void Draw();

    std::vector<TBGIFontFile> m_files;
    std::unique_ptr<TBGISymbol> m_bgis;
    TBGIText m_topText;
    TSymbolSink* m_device = nullptr;
    QString m_directory;
    const TBGIFontFile* m_entry = nullptr;
};

// One picture of SymbolZ.xml. An attribute that is absent leaves the value
// as it is here; one that is present but no integer gives the fallback of
// its field (code 0, width and height 50, X 25, Y 0).
struct TBMSymbolRecord {
    qint32 code = 0;
    QString FileName;
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 X = 0;
    qint32 Y = 0;
    QString Comment;
};

// Reads the list of pictures: the document element must be "symbolz", each
// child "psymbol" (both in any case) is one picture, other children are
// passed over. Answers 0, or 2 when the bytes are no such list (the records
// are then empty).
int ReadSymbolZ(const QByteArray& bytes, std::vector<TBMSymbolRecord>& records);
// The same for SymbolZ.xml in a directory: 1 when the file is missing.
int LoadSymbolZ(const QString& directory, std::vector<TBMSymbolRecord>& records);
