/*
 * Turns a symbol number into a stroke-font character and draws it or works out its outline. The
 * font list is read first and creates the one shared symbol font; Prepare then finds the entry,
 * has the font load its file if needed and fills the text record that both drawing and outline
 * use. Drawing also needs a device, which may be set before or after the list is read. Apart from
 * this, the list of bitmap symbols is read from XML into plain records.
 */
#include "gis/render/symbols/pointsymbols.h"

#include "gis/geometry/geometry.h"
#include "gis/render/symbols/symboltext.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The next field of a line: blanks skipped, then up to the next blank.
QString NextField(const QString& line, qsizetype& at)
{
    while (at < line.size() && IsBlank(line[at])) ++at;
    const qsizetype start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    // At the end of the line the field is empty, which the callers turn into mode 0 or the number
    // 0, so short lines need no special case.
    return line.mid(start, at - start);
}

// The C locale keeps the decimal point independent of the system settings. Text that is no number,
// infinity and not-a-number become 0.
double Decimal(const QString& field)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(field, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

// For example "1 a.chr D 5 0.25" gives font 1, file a.chr, mode 1, height 5 and pen width 0.25.
TBGIFontFile ReadFontLine(const QString& line)
{
    TBGIFontFile f;
    qsizetype at = 0;
    // Whatever stands before the number (a byte-order mark, a stray
    // character) is passed over.
    while (at < line.size() && !(line[at].isDigit() || line[at] == u'+' || line[at] == u'-')) ++at;
    const qsizetype start = at;
    if (at < line.size() && (line[at] == u'+' || line[at] == u'-')) ++at;
    while (at < line.size() && line[at] >= u'0' && line[at] <= u'9') ++at;
    bool ok = false;
    f.FNumber = line.mid(start, at - start).toInt(&ok);
    // A missing or overflowing number becomes 0, which ReadFontList drops.
    if (!ok) f.FNumber = 0;
    f.Name = NextField(line, at).trimmed();
    const QString mode = NextField(line, at);
    if (!mode.isEmpty()) {
        const QChar m = mode[0].toUpper();
        f.FMode = m == u'D' ? 1 : m == u'M' ? 2 : 0;
    }
    f.FHeigth = Decimal(NextField(line, at));
    f.FPenWidth = Decimal(NextField(line, at));
    return f;
}

// A device or a pipe named as a font file would be read without end (or
// block), and a name with a zero character would open the file named by its
// part before the zero: such names are taken as files that do not open.
bool PlainFileOrMissing(const QString& name)
{
    if (name.contains(QChar(0))) return false;
    const QFileInfo info(name);
    // Missing files and directories pass, so that NovyFontSoubor deals with them.
    return !info.exists() || info.isFile() || info.isDir();
}

}  // namespace

std::vector<TBGIFontFile> ReadFontList(const QByteArray& bytes)
{
    std::vector<TBGIFontFile> files;
    const QString text = DecodeSymbolText(bytes);
    for (const QString& raw : text.split(u'\n')) {
        if (raw.trimmed().isEmpty()) continue;
        TBGIFontFile f = ReadFontLine(raw);
        if (f.FNumber <= 0 || !(f.FHeigth >= 0.0001)) continue;
        files.push_back(std::move(f));
    }
    return files;
}

KAVRA_IMPLEMENT(TBGISymbol, "Symbols")

TBGISymbol::TBGISymbol() : TBGIFont(QString(), QString()) { }

bool TBGISymbol::NewFontByNumber(qint32 aNumber, const QString& aFile)
{
    // The same number or the same file is enough to keep the font. A failed file is remembered by
    // name too, so asking for it again answers false without another read. The m_loads test keeps
    // the initial number -1 and empty name from counting as a match.
    if (m_loads > 0 && (m_number == aNumber || m_fileName == aFile)) return m_usable;
    ++m_loads;
    m_fileName = aFile;
    if (!PlainFileOrMissing(aFile)) {
        m_usable = false;
        if (!m_told) {
            m_told = true;
            dx::ui::ui().message(QStringLiteral("Nelze otevřít soubor vektorového fontu: ") + aFile,
                dx::ui::MessageKind::Error);
        }
    } else {
        m_usable = NovyFontSoubor(aFile, true);
    }
    // After a failure no valid font number matches, so another file can be tried under the same
    // number.
    m_number = m_usable ? aNumber : -1;
    return m_usable;
}

TOrvikSymbols::TOrvikSymbols() = default;
TOrvikSymbols::~TOrvikSymbols() = default;

void TOrvikSymbols::CreateAll(const QString& aFile, const QString& symbolDirectory)
{
    QFile f(aFile);
    // Tested before opening, so that a device or a pipe is not opened as a font list.
    if (!QFileInfo(aFile).isFile() || !f.open(QIODevice::ReadOnly)) {
        m_files.clear();
        m_bgis.reset();
        // Points into m_files, so it must not outlive the entries just cleared.
        m_entry = nullptr;
        m_directory = symbolDirectory;
        return;
    }
    CreateFromBytes(f.readAll(), symbolDirectory);
}

void TOrvikSymbols::CreateFromBytes(const QByteArray& bytes, const QString& symbolDirectory)
{
    m_entry = nullptr;
    m_directory = symbolDirectory;
    m_files = ReadFontList(bytes);
    m_bgis = std::make_unique<TBGISymbol>();
    // The device may have been set before this font existed; SetDevice covers the opposite order.
    m_bgis->SetSink(m_device);
    m_topText.Assign(TBGIText());
}

void TOrvikSymbols::SetDevice(TSymbolSink* device)
{
    m_device = device;
    if (m_bgis) m_bgis->SetSink(device);
}

// With duplicate numbers the first entry in the list wins. The pointer leads into m_files and
// holds until the list is read again.
const TBGIFontFile* TOrvikSymbols::GetFileCode(qint32 aCode) const
{
    for (const TBGIFontFile& f : m_files)
        if (f.FNumber == aCode) return &f;
    return nullptr;
}

bool TOrvikSymbols::Prepare(double X, double Y, double Uhel, qint32 Znacka)
{
    // Cleared first, so that after a failed call Draw does nothing instead of repeating the
    // previous symbol.
    m_entry = nullptr;
    // Font numbers start at 1, so the smallest symbol is 1000: 12065 means character 65 of font
    // 12. The test also keeps negative numbers away from the remainder below.
    if (!m_bgis || Znacka < 1000) return false;
    const TBGIFontFile* entry = GetFileCode(Znacka / 1000);
    // A character code beyond one byte is no character of a stroke font.
    const int code = Znacka % 1000;
    if (!entry || code > 255) return false;
    if (!m_bgis->NewFontByNumber(entry->FNumber, QDir(m_directory).filePath(entry->Name))) return false;
    TBGIText& t = m_topText;
    t.VychoziBod = {X, Y};
    t.Vyska = entry->FHeigth;
    t.KoefSirky = 1;
    t.Smer = Uhel;
    t.Sklon = 0;
    t.Rozestupy = 0;
    t.Atributy = T30;
    t.RezimTextu = entry->FMode;
    t.Veta = QByteArray(1, char(code));
    // The font needs the record before it can tell the height that the next test uses. That test
    // adds up absolute values, so one infinite or not-a-number term spoils the sum, and the factor
    // 1024 also rejects heights close to the largest double.
    m_bgis->NastavInfo(t);
    // A height that overflows at this scale (or a position that is no
    // number) would draw points that are none: such a symbol is left out.
    if (!std::isfinite(std::abs(X) + std::abs(Y) + 1024 * m_bgis->VyskaTextuVMetrech())) return false;
    m_entry = entry;
    return true;
}

// A set m_entry implies that m_bgis exists, because Prepare sets it after checking the font and
// both creation methods reset it.
void TOrvikSymbols::Draw()
{
    if (!m_device || !m_entry) return;
    const TSymbolScale scale = m_device->Scales();
    // The pen width is listed in millimetres, so it goes through model units to a length on the
    // page.
    m_device->SetPenWidth(scale.PageLengthHoriz(scale.MillimetresToModel(m_entry->FPenWidth)));
    m_bgis->PisTextFinal(m_topText.Veta);
}

void TOrvikSymbols::PaintSymbol(double X, double Y, double Uhel, TSymbolColor Barva, qint32 Znacka)
{
    // Prepare comes before the colour is set, so a symbol that cannot be drawn leaves the device's
    // pen colour alone.
    if (!m_device || !Prepare(X, Y, Uhel, Znacka)) return;
    m_device->SetPenColor(Barva);
    Draw();
}

void TOrvikSymbols::InterpretSymbol(TGeometry& Point, qint32 Znacka)
{
    if (!m_device || !Prepare(Point.X(), Point.Y(), Point.Angle(), Znacka)) return;
    Draw();
}

bool TOrvikSymbols::Kosodelnik(double X, double Y, double Uhel, qint32 Znacka, TDoubleCoord& LLD,
    TDoubleCoord& PPD, TDoubleCoord& LLH, TDoubleCoord& PPH)
{
    if (!Prepare(X, Y, Uhel, Znacka)) return false;
    // The text outline of the stroke fonts, over the symbol font as it is
    // loaded (the text font of the record is not switched to).
    const double H = m_bgis->VyskaTextuVMetrech();
    const double W = m_bgis->SirkaTextu(m_topText.Veta);
    // Takes offsets from the insertion point along the width and the height; UpravR gets the
    // lambda's own copies, so W and H stay intact for the next corner.
    auto corner = [&](double x, double y) {
        TBGIFont::UpravR(X, Y, x, y, Uhel, 0);
        return TDoubleCoord {x, y};
    };
    LLD = {X, Y};
    PPD = corner(W, 0);
    LLH = corner(0, H);
    PPH = corner(W, H);
    return true;
}

bool TOrvikSymbols::OpsanyKosodelnik(TGeometry& Point, qint32 Znacka, TDoubleCoord& LLD, TDoubleCoord& PPD,
    TDoubleCoord& LLH, TDoubleCoord& PPH)
{
    return Kosodelnik(Point.X(), Point.Y(), Point.Angle(), Znacka, LLD, PPD, LLH, PPH);
}

bool TOrvikSymbols::OpsanyObdelnik(TGeometry& Point, qint32 Znacka, TDoubleRect& R)
{
    // Local corners, so R is written just when the outline succeeds. Bounds over the four of them
    // are needed because a turned symbol's base point need not be its lowest or leftmost.
    TDoubleCoord a, b, c, d;
    if (!OpsanyKosodelnik(Point, Znacka, a, b, c, d)) return false;
    const TDoubleCoord corners[] = {a, b, c, d};
    R = BoundsOf(corners);
    return true;
}

namespace {

// Separates three cases: without a width attribute the record keeps 0, width="abc" gives the
// fallback 50, and width="12" gives 12.
qint32 IntAttribute(const QXmlStreamAttributes& a, QLatin1StringView name, qint32 fallback, qint32 value)
{
    if (!a.hasAttribute(name)) return value;
    bool ok = false;
    const qint32 v = a.value(name).toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

int ReadSymbolZ(const QByteArray& bytes, std::vector<TBMSymbolRecord>& records)
{
    records.clear();
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement()
        || xml.name().compare(QLatin1StringView("symbolz"), Qt::CaseInsensitive) != 0)
        return 2;
    while (xml.readNextStartElement()) {
        if (xml.name().compare(QLatin1StringView("psymbol"), Qt::CaseInsensitive) == 0) {
            // Attribute names are matched exactly, "X" and "Y" in capitals, unlike the element
            // names.
            const QXmlStreamAttributes a = xml.attributes();
            TBMSymbolRecord r;
            r.code = IntAttribute(a, QLatin1StringView("code"), 0, r.code);
            if (a.hasAttribute(QLatin1StringView("file")))
                r.FileName = a.value(QLatin1StringView("file")).toString();
            r.Width = IntAttribute(a, QLatin1StringView("width"), 50, r.Width);
            r.Height = IntAttribute(a, QLatin1StringView("height"), 50, r.Height);
            r.X = IntAttribute(a, QLatin1StringView("X"), 25, r.X);
            r.Y = IntAttribute(a, QLatin1StringView("Y"), 0, r.Y);
            if (a.hasAttribute(QLatin1StringView("comment")))
                r.Comment = a.value(QLatin1StringView("comment")).toString();
            records.push_back(std::move(r));
        }
        // Moves past the end of this child, so that the loop goes on with its next sibling;
        // elements nested inside a child are not read as symbols.
        xml.skipCurrentElement();
    }
    // The rest of the document must be well formed too: a damaged file is
    // no symbol list, and none of it is kept.
    while (!xml.atEnd()) xml.readNext();
    // The loop above also stops at an error, because atEnd is true then, so the two endings are
    // told apart here.
    if (xml.hasError()) {
        records.clear();
        return 2;
    }
    return 0;
}

int LoadSymbolZ(const QString& directory, std::vector<TBMSymbolRecord>& records)
{
    records.clear();
    QFile f(QDir(directory).filePath(QStringLiteral("SymbolZ.xml")));
    // A file that exists but cannot be opened also answers 1; 2 is kept for content that is no
    // symbol list.
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return 1;
    return ReadSymbolZ(f.readAll(), records);
}
