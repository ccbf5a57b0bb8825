/*
 * Keeps the engine's one process-wide colour palette, reads and writes it as CP1250 text, and
 * converts between colours and colour indexes. Palette text goes through one line parser, which
 * feeds either a palette object or plain rows. Loading, restoring the defaults and accepting an
 * edit each empty the palette before refilling it, so entry pointers and indexes should not be
 * kept across those calls. The file name is separate state: a load clears it on failure but does
 * not set it on success, which is left to the caller.
 */
#include "gis/engine/palette.h"

#include "core/model/registry.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include <QFile>

#include <array>

// ---------------------------------------------------------------- TRGB_Color

KAVRA_IMPLEMENT(TRGB_Color, "Paleta")

void TRGB_Color::DescribeClass(TClassBuilder<TRGB_Color>& b)
{
    b.prop("R", &TRGB_Color::R, &TRGB_Color::SetR);
    b.prop("G", &TRGB_Color::G, &TRGB_Color::SetG);
    b.prop("B", &TRGB_Color::B, &TRGB_Color::SetB);
    b.prop(
        "Comment", [](TRGB_Color* c) { return c->Comment; },
        [](TRGB_Color* c, const QString& v) { c->Comment = v; });
}

// ---------------------------------------------------------------- TColorPalette

KAVRA_IMPLEMENT(TColorPalette, "Paleta")

void TColorPalette::DescribeClass(TClassBuilder<TColorPalette>& b)
{
    // Assigning either property appends an entry, so assigning the same value twice adds two.
    b.writeOnly("NextRGBColor", &TColorPalette::SetNextRGBColor);
    b.writeOnly("NextColor", [](TColorPalette* p, qint32 v) { p->SetNextColor(v); });
}

TRGB_Color* TColorPalette::AddColorName(TColor color, const QString& name)
{
    auto* entry = new TRGB_Color();
    entry->SetAsInteger(color);
    entry->SetName(name);
    AddElement(entry);
    return entry;
}

// Null for an index out of range and also for an element that is not a TRGB_Color, so callers must
// test the result.
TRGB_Color* TColorPalette::Entry(int index)
{
    if (index < 0 || index >= Count()) return nullptr;
    return dynamic_cast<TRGB_Color*>(Get(index));
}

TColor TColorPalette::GetColor(int index)
{
    TRGB_Color* entry = Entry(index);
    return entry ? entry->GetAsInteger() : clNone;
}

void TColorPalette::PutColor(int index, TColor value)
{
    if (TRGB_Color* entry = Entry(index)) entry->SetAsInteger(value);
}

// Takes "r,g,b,name": "255,128,0,Orange" appends that colour as "Orange", while "10,20" gets blue
// 0 and the name "Color". Parts after the fourth are ignored. A part that is no integer, an empty
// one included, raises before anything is added.
void TColorPalette::SetNextRGBColor(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        bool ok = false;
        const int v = part.toInt(&ok);
        if (!ok) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(part));
        rgb[i] = v;
    }
    const QString name = parts.size() > 3 ? parts[3].trimmed() : QStringLiteral("Color");
    AddColorName(RGBToColor(rgb[0], rgb[1], rgb[2]), name);
}

void TColorPalette::SetNextColor(TColor color)
{
    // The count is taken before the entry is added, so the number in the name equals the entry's
    // index, starting from "Color 0".
    AddColorName(color, QStringLiteral("Color ") + QString::number(Count()));
}

// ---------------------------------------------------------------- the engine palette

namespace {

QString& FileNameText()
{
    static QString name;
    return name;
}

// Red is the low byte of a TColor, so 0xFF0000 is blue and 0x0000FF is red. The position here
// becomes the palette index, so reordering changes what stored indexes show.
constexpr std::array<TColor, 16> kDefaultColors = {
    0xFFFFFF,
    0x800000,
    0x008000,
    0x808000,
    0x000080,
    0x800080,
    0x404080,
    0x808080,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
    0x0000FF,
    0xFF00FF,
    0x000000,
    0x00FFFF,
    0xC0C0C0,
};

// One six-bit component of a palette file as a byte.
int ComponentFromFile(int c)
{
    qint64 v = 4 * qint64(c);  // any integer of the file, without overflow
    // The 3 stretches the upper half to the full range: 63 gives 252 and then 255, while 32 gives
    // 128 and stays. Values beyond 63 wrap in the mask below: 64 gives 259, which becomes 3.
    if (v > 128) v += 3;
    return int(v & 0xFF);
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// An integer at the position after blanks: an optional sign and decimal
// digits, ended by a blank or the line's end. Moves the position past it.
bool ReadInteger(const QString& line, qsizetype& pos, int& value)
{
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const qsizetype from = pos;
    if (pos < line.size() && (line[pos] == QLatin1Char('-') || line[pos] == QLatin1Char('+'))) ++pos;
    const qsizetype digits = pos;
    while (pos < line.size() && line[pos].isDigit() && line[pos].unicode() < 128) ++pos;
    // Refuses a sign without digits and a number that runs into other characters, such as "12a".
    // The position may already have moved by then, so the caller has to drop the line.
    if (pos == digits || (pos < line.size() && !IsBlank(line[pos]))) return false;
    bool ok = false;
    value = line.mid(from, pos - from).toInt(&ok);
    return ok;
}

}  // namespace

// Created on the first call and kept until the process ends. It does not fill itself;
// InitDefaultPalette or a load must do that.
TColorPalette* EnginePalette()
{
    static TColorPalette* palette = [] {
        auto* p = new TColorPalette();
        p->SetName(QStringLiteral("Paleta"));
        return p;
    }();
    return palette;
}

QString PaletteFileName() { return FileNameText(); }
void SetPaletteFileName(const QString& name) { FileNameText() = name; }

void InitDefaultPalette()
{
    TColorPalette* palette = EnginePalette();
    palette->FreeAll();
    for (TColor c : kDefaultColors) palette->SetNextColor(c);
}

namespace {

// Each entry of the palette text: its colour and its name as written.
template <class F> void ForEachPaletteLine(const QByteArray& bytes, F entry)
{
    const QString text = dx::encoding::fromCodePage(bytes, "CP1250");
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        qsizetype pos = 0;
        int rgb[3];
        // The reads run from left to right, each starting where the previous one stopped. A line
        // without three leading integers, such as a heading or a blank line, is skipped without an
        // error.
        if (!ReadInteger(line, pos, rgb[0]) || !ReadInteger(line, pos, rgb[1])
            || !ReadInteger(line, pos, rgb[2]))
            continue;
        entry(RGBToColor(ComponentFromFile(rgb[0]), ComponentFromFile(rgb[1]), ComponentFromFile(rgb[2])),
            line.mid(pos).trimmed());
    }
}

}  // namespace

void ReadPaletteText(TColorPalette& palette, const QByteArray& bytes)
{
    palette.FreeAll();
    ForEachPaletteLine(bytes, [&](TColor color, QString name) {
        // Numbered by the entries added so far and not by the lines of the file, so skipped lines
        // leave no gap.
        if (name.isEmpty()) name = QStringLiteral("Color ") + QString::number(palette.Count());
        palette.AddColorName(color, name);
    });
}

QList<TPaletteRow> ReadPaletteRows(const QByteArray& bytes)
{
    QList<TPaletteRow> rows;
    ForEachPaletteLine(bytes, [&](TColor color, const QString& name) {
        // An unnamed row is named by its colour value, unlike in ReadPaletteText: "63 0 0" gives
        // "255".
        rows.append({color, name.isEmpty() ? QString::number(color) : name});
    });
    return rows;
}

QByteArray WritePaletteRows(const QList<TPaletteRow>& rows)
{
    // A temporary palette lets the rows share the format of WritePaletteText and leaves the
    // engine's palette alone.
    TColorPalette palette;
    for (const TPaletteRow& row : rows) palette.AddColorName(row.color, row.name);
    return WritePaletteText(palette);
}

QList<TPaletteRow> DefaultPaletteRows()
{
    QList<TPaletteRow> rows;
    for (int i = 0; i < int(kDefaultColors.size()); ++i)
        rows.append({kDefaultColors[i], QStringLiteral("Color ") + QString::number(i)});
    return rows;
}

QByteArray WritePaletteText(TColorPalette& palette)
{
    QString text;
    for (int i = 0; i < palette.Count(); ++i) {
        TRGB_Color* e = palette.Entry(i);
        if (!e) continue;
        QString name = e->StoreName() ? e->GetName() : QString();
        // An entry without a stored name is written with its index and blue component, such as "3
        // 128" for entry 3 with blue 128, and reads back with that as its name.
        if (name.isEmpty()) name = QString::number(i) + QLatin1Char(' ') + QString::number(e->B());
        // Division by 4 drops the two low bits, so the round trip is not exact for every colour:
        // 255 becomes 63 and returns as 255, but 192 becomes 48 and returns as 195. The name is
        // inserted last, so a "%1" inside it is not taken for a placeholder.
        text += QStringLiteral("%1 %2 %3 %4\r\n")
                    .arg(e->R() / 4, 3)
                    .arg(e->G() / 4, 3)
                    .arg(e->B() / 4, 3)
                    .arg(name);
    }
    return dx::encoding::toCodePage(text, "CP1250");
}

bool LoadPalette(const QString& fileName)
{
    if (fileName.isEmpty()) return false;
    const QString path = dx::paths::resolve(fileName);
    QFile file(path);
    // A link is refused even if it could be opened. The colours stay as they were on this path;
    // only the name is cleared.
    if (dx::paths::isLink(path) || !file.open(QIODevice::ReadOnly)) {
        SetPaletteFileName(QString());
        return false;
    }
    ReadPaletteText(*EnginePalette(), file.readAll());
    return true;
}

// ---------------------------------------------------------------- the editor

namespace {

TPaletteEditor& InstalledEditor()
{
    static TPaletteEditor editor;
    return editor;
}

}  // namespace

// Hands back the previous editor so that the caller can reinstall it later. Installing an empty
// one makes EditPalette return false.
TPaletteEditor SetPaletteEditor(TPaletteEditor editor)
{
    TPaletteEditor previous = std::move(InstalledEditor());
    InstalledEditor() = std::move(editor);
    return previous;
}

bool EditPalette()
{
    const TPaletteEditor& editor = InstalledEditor();
    if (!editor) return false;
    TColorPalette* palette = EnginePalette();
    // The editor works on copies of the rows and the name, so a cancelled edit changes nothing in
    // the palette.
    QList<TPaletteRow> rows;
    for (int i = 0; i < palette->Count(); ++i)
        if (TRGB_Color* e = palette->Entry(i))
            rows.append({e->GetAsInteger(), e->StoreName() ? e->GetName() : QString()});
    QString fileName = PaletteFileName();
    if (!editor(rows, fileName)) return false;
    palette->FreeAll();
    for (const TPaletteRow& row : rows) palette->AddColorName(row.color, row.name);
    SetPaletteFileName(fileName);
    return true;
}

// ---------------------------------------------------------------- colour indexes

namespace {

// The 5-bit component as a byte: 248 becomes 255.
int Component5(int c)
{
    const int v = (c & 31) << 3;
    return v == 248 ? 255 : v;
}

}  // namespace

TColor ColorIndexToColor(int index)
{
    if (index & 0x8000) {
        // A direct index is the 16-bit negative of a colour with five bits each for red, green and
        // blue: 0x8400 negates to 0x7C00, which is red 31 and so 255. The mask lets a
        // sign-extended index such as -31744 give the same colour.
        const int v = (-(index & 0xFFFF)) & 0xFFFF;
        return RGBToColor(Component5(v >> 10), Component5(v >> 5), Component5(v));
    }
    return EnginePalette()->GetColor(index);
}

int ColorToDirectIndex(TColor color)
{
    const int r = color & 0xFF;
    const int g = (color >> 8) & 0xFF;
    const int b = (color >> 16) & 0xFF;
    const int v = ((r >> 3) << 10) + ((g >> 3) << 5) + (b >> 3);
    // Black makes v zero, whose negative is zero too; setting the top bit keeps it from reading as
    // palette index 0. The resulting 0x8000 converts back to black, as the component masks drop
    // that bit.
    return ((-v) & 0xFFFF) | 0x8000;
}

int ColorIndexToDirectColor(int index)
{
    if (index & 0x8000) return index;
    const TColor color = EnginePalette()->GetColor(index);
    // An index whose palette answer does not pass IsColor is returned unchanged, so the result is
    // not necessarily a direct index.
    return IsColor(color) ? ColorToDirectIndex(color) : index;
}
