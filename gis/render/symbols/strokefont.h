#pragma once
// Stroke fonts: characters drawn as polylines from a stroked-font file
// (.CHR, .LVF, .KVF), sized in one of three height modes, with direction,
// slant, width factor, spacing and underline, and the text's outline. A
// text's settings travel in a TBGIText record; text kinds map to the named
// styles of Styly.txt (textstyles.h).
#include "core/model/entity.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/textcodes.h"
#include "gis/render/symbols/symbolsink.h"
#include "gis/render/symbols/textstyles.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <vector>

// The data of one font file from offset 128 on, checked once when read, so
// that every later access stays inside it.
class TStrokeFontData {
public:
    struct Point {
        qint8 X = 0;
        qint8 Y = 0;
        bool Draw = false;
    };
    // Reads a whole font file. With requireSignature the file must begin
    // with "P", "K", 8, 8 (the symbol fonts and the fonts of line symbols).
    // False, with the reason in error, for a file too short for its header,
    // a header or character offsets beyond the end, or strokes that run off
    // the end; a character without its two closing zero bytes counts as
    // running off the end.
    bool Read(const QByteArray& file, bool requireSignature, QString* error = nullptr);

    int PocetZnaku() const { return m_count; }
    int PrvniZnak() const { return m_first; }
    int VyskaZnaku() const { return m_capital; }
    bool HasChar(int code) const { return code >= m_first && code < m_first + m_count; }
    // The width in font units and the strokes of a character; empty for a
    // code outside the font.
    int Width(int code) const { return HasChar(code) ? m_widths[code - m_first] : 0; }
    const std::vector<Point>& Strokes(int code) const;

private:
    int m_count = 0;
    int m_first = 0;
    int m_capital = 0;
    std::vector<int> m_widths;
    std::vector<std::vector<Point>> m_strokes;
};

// The values of one text (angles in radians, heights and spacing in the
// unit of the height mode).
struct TBGITextFields {
    TDoubleCoord VychoziBod;
    qint32 Cislo = 0;
    qint16 Druh = 0;
    qint16 Barva = 0;
    qint16 Znacka = 0;
    quint8 Presnost = 0;
    TCodePage CodePage = TCodePage::cpIBM;
    QByteArray Veta;  // the text, 8-bit
    quint8 Font = 8;
    double Vyska = 1;
    double KoefSirky = 1;
    double Smer = 0;
    double Sklon = 0;
    double Rozestupy = 0;
    quint8 Atributy = 0;
    quint8 RezimTextu = 0;

    bool Has(TTextAtribBit bit) const { return (Atributy & bit) != 0; }
};

// A point of a stroke-font drawing, as an element.
class TBGIBaseElement : public T2DCoordinate {
    KAVRA_CLASS(TBGIBaseElement, T2DCoordinate)
};

// The same with the bounds of what it draws.
class TRectBGIElement : public TBGIBaseElement {
    KAVRA_CLASS(TRectBGIElement, TBGIBaseElement)
public:
    TDoubleRect FRect;

    // The bounds: inside the rectangle, or overlapping it (touching
    // counts).
    const TDoubleRect& GetRegion() const { return FRect; }
    bool IsInRegion(double MinX, double MinY, double MaxX, double MaxY) const
    {
        return FRect.MinX >= MinX && FRect.MinY >= MinY && FRect.MaxX <= MaxX && FRect.MaxY <= MaxY;
    }
    bool IsOverRegion(double MinX, double MinY, double MaxX, double MaxY) const
    {
        return FRect.MinX <= MaxX && FRect.MaxX >= MinX && FRect.MinY <= MaxY && FRect.MaxY >= MinY;
    }
};

// The settings of one text as an element: scripts make it by name and set
// its object number, kind, colour, line kind and accuracy; FRect holds the
// outline's bounds after CalculateOpsanyObdelnik.
class TBGIText : public TRectBGIElement, public TBGITextFields {
    KAVRA_CLASS(TBGIText, TRectBGIElement)
public:
    static void DescribeClass(TClassBuilder<TBGIText>& b);
    TBGIText() = default;
    explicit TBGIText(const TBGITextFields& fields) : TBGITextFields(fields) { }

    // Takes the values, the point (with its CS) and the bounds of another
    // record.
    void Assign(const TBGIText& other);
};

// The file base name of a font type (1..10; any other loads "Simp") and the
// extension of a code page.
QString FontBaseName(int fontType);
QString FontExtension(TCodePage codePage);
// The font type of a file base name, case-sensitive: 1..10 for the ten
// names, 99 for a name beginning with "FONT", 8 otherwise.
int FontSouborNaTyp(const QString& name);

// A stroke font with the text record it draws, as an element: scripts make
// it by name; its TextInfo is its own record, and a record written there is
// copied into it.
class TBGIFont : public TOwnerElement {
    KAVRA_CLASS(TBGIFont, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TBGIFont>& b);
    // Over the engine's symbol directory, which holds the font files and
    // Styly.txt.
    TBGIFont();
    // fontDirectory holds the font files; the text styles come from
    // Styly.txt in symbolDirectory (none when it is empty or the file is
    // missing).
    TBGIFont(const QString& fontDirectory, const QString& symbolDirectory);

    void SetSink(TSymbolSink* sink) { m_sink = sink; }
    TBGIText& TextInfo() { return m_text; }
    void NastavInfo(const TBGIText& t) { m_text.Assign(t); }
    const TTextStyles& TextStyles() const { return m_styles; }

    // Loads the font file of the type and code page unless that pair is
    // loaded; a file that does not open is told once per font object.
    bool NovyFont(int TypFontu, TCodePage KodJazyka);
    // Loads a named file as it stands (the symbol fonts and the fonts of
    // line symbols, which must carry the signature).
    bool NovyFontSoubor(const QString& path, bool requireSignature);
    // Takes font data read elsewhere as the loaded font.
    void NastavData(TStrokeFontData data);
    bool OuKej() const { return m_ok; }
    const TStrokeFontData& Data() const { return m_data; }

    // Draws the text record on the sink: pen width and style first, then
    // the strokes, then the underline.
    void ZobrazText(bool NastavitDruh = true);
    // Draws an 8-bit string with the current settings.
    void PisTextFinal(const QByteArray& TextString);

    // Per-font-unit height factor and spacing in model metres.
    double VratKoefVysky();
    double VratRozestupy() const;
    double VyskaTextuVMetrech() const;
    // The width of the text in model metres: the widths of the characters
    // the font holds, each times the height factor and the width factor,
    // plus the spacing between them.
    double SirkaTextu(const QByteArray& T);

    // The corners of the text's parallelogram, and its bounds into FRect.
    void OpsanyKosodelnik(TDoubleCoord& LLD, TDoubleCoord& PPD, TDoubleCoord& LLH, TDoubleCoord& PPH);
    void CalculateOpsanyObdelnik();
    static void UpravR(double PozX, double PozY, double& x, double& y, double Sm, double Skl);

    // Points at the current scale and model metres, both ways (0 while
    // the scale is 0).
    double BodyNaMetry(double body) const;
    double MetryNaBody(double metres) const;
    // Millimetres at the virtual scale and model metres, both ways (0
    // while the virtual scale is 0).
    double MeritkoNaMetry(double mm) const;
    double MetryNaMeritko(double metres) const;

    // ---- setters of the record ----
    void NastavVychoziBod(TDoubleCoord p) { m_text.VychoziBod = p; }
    void NastavText(const QByteArray& text) { m_text.Veta = text; }
    void NastavRozestupy(double spacing) { m_text.Rozestupy = spacing; }
    void NastavRezimTextu(quint8 mode) { m_text.RezimTextu = mode; }
    void NastavBarvu(qint16 color) { m_text.Barva = color; }
    void NastavDruhCary(qint16 kind) { m_text.Znacka = kind; }
    // The height as given, or 1.0 when the record's font cannot be loaded
    // or has no capital height.
    void NastavVyskuTextu(double height);
    void NastavSmerTextu(double degrees);
    void NastavSklonTextu(double degrees);
    // Metres in the record's height mode: metres, or metres per font unit
    // in mode 1 without T30, millimetres at the virtual scale in mode 2 with
    // T30, points at the scale otherwise (as the text is drawn).
    void NastavVyskuTextuVMetrech(double metres);
    // Applies the style of the text kind, when there is one.
    void NastavInfoPodleDruhu(int ADruh);

    // The pen width a style gave, in device units.
    qint32 Sila() const { return m_sila; }

private:
    double Scale() const;
    double VirtualScale() const;
    void Chyba(int Jaka, const QString& Dodatek);

    TSymbolSink* m_sink = nullptr;
    QString m_fontDirectory;
    TBGIText m_text;
    TTextStyles m_styles;
    TStrokeFontData m_data;
    bool m_ok = false;
    bool m_chybaFontu = false;
    int m_aktualniFont = -1;
    int m_aktualniKod = -1;
    QString m_file;
    qint32 m_sila = 0;
};
