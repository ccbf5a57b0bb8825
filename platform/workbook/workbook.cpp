/*
 * Reads a spreadsheet package into memory, lets callers edit it and writes it back with as little
 * change as possible. Open and FromBytes unpack the parts, then load() reads the relationships,
 * shared strings, styles and sheets in that order, as cells refer to strings by index. Edits work
 * on sorted rows of cells, on a common pool of formulas and on append-only string and style lists,
 * and set a dirty flag for each part concerned. ToBytes rebuilds the flagged parts and hands on
 * the others as they were read. Markup that is not modelled stays as raw text.
 */
#include "platform/workbook/workbook.h"

#include "platform/workbook/xmlparts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPoint>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace dx::workbook {

namespace {

// These are compared with the end of a relationship's type, so the address in front of the last
// segment does not matter.
const QString kRelOffice = QStringLiteral("/officeDocument");
const QString kRelWorksheet = QStringLiteral("/worksheet");
const QString kRelStyles = QStringLiteral("/styles");
const QString kRelStrings = QStringLiteral("/sharedStrings");
const QString kRelCalcChain = QStringLiteral("/calcChain");
const QString kRelsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The format fixes the order of a worksheet's children. put() gets this list so that an element
// the sheet did not have before can find its place; the two lists below serve the workbook and the
// styles in the same way.
const QStringList kSheetOrder = {QStringLiteral("sheetPr"), QStringLiteral("dimension"),
    QStringLiteral("sheetViews"), QStringLiteral("sheetFormatPr"), QStringLiteral("cols"),
    QStringLiteral("sheetData"), QStringLiteral("sheetCalcPr"), QStringLiteral("sheetProtection"),
    QStringLiteral("protectedRanges"), QStringLiteral("scenarios"), QStringLiteral("autoFilter"),
    QStringLiteral("sortState"), QStringLiteral("dataConsolidate"), QStringLiteral("customSheetViews"),
    QStringLiteral("mergeCells"), QStringLiteral("phoneticPr"), QStringLiteral("conditionalFormatting"),
    QStringLiteral("dataValidations"), QStringLiteral("hyperlinks"), QStringLiteral("printOptions"),
    QStringLiteral("pageMargins"), QStringLiteral("pageSetup"), QStringLiteral("headerFooter"),
    QStringLiteral("rowBreaks"), QStringLiteral("colBreaks"), QStringLiteral("customProperties"),
    QStringLiteral("cellWatches"), QStringLiteral("ignoredErrors"), QStringLiteral("smartTags"),
    QStringLiteral("drawing"), QStringLiteral("legacyDrawing"), QStringLiteral("legacyDrawingHF"),
    QStringLiteral("drawingHF"), QStringLiteral("picture"), QStringLiteral("oleObjects"),
    QStringLiteral("controls"), QStringLiteral("webPublishItems"), QStringLiteral("tableParts"),
    QStringLiteral("extLst")};
const QStringList kWorkbookOrder = {QStringLiteral("fileVersion"), QStringLiteral("fileSharing"),
    QStringLiteral("workbookPr"), QStringLiteral("workbookProtection"), QStringLiteral("bookViews"),
    QStringLiteral("sheets"), QStringLiteral("functionGroups"), QStringLiteral("externalReferences"),
    QStringLiteral("definedNames"), QStringLiteral("calcPr"), QStringLiteral("oleSize"),
    QStringLiteral("customWorkbookViews"), QStringLiteral("pivotCaches"), QStringLiteral("smartTagPr"),
    QStringLiteral("smartTagTypes"), QStringLiteral("webPublishing"), QStringLiteral("fileRecoveryPr"),
    QStringLiteral("webPublishObjects"), QStringLiteral("extLst")};
const QStringList kStylesOrder = {QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"),
    QStringLiteral("borders"), QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"),
    QStringLiteral("cellStyles"), QStringLiteral("dxfs"), QStringLiteral("tableStyles"),
    QStringLiteral("colors"), QStringLiteral("extLst")};
// Children of a sheet whose ranges and formulas follow moved rows.
const QStringList kRangedChildren = {QStringLiteral("conditionalFormatting"),
    QStringLiteral("dataValidations"), QStringLiteral("hyperlinks"), QStringLiteral("autoFilter"),
    QStringLiteral("protectedRanges"), QStringLiteral("ignoredErrors")};

// Being noreturn, it lets load() use a looked-up part right after the null check that calls it.
[[noreturn]] void Damaged(const QString& what, const QString& why)
{
    throw EWorkbookError(QStringLiteral("Sešit %1 je poškozený: %2").arg(what, why));
}

// The shortest text that reads back as the same double is used, so 0.1 stays 0.1. The test for
// zero also turns a negative zero into a plain 0.
QString NumberText(double value)
{
    if (value == 0) return QStringLiteral("0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The part a relationship's target names, relative to the part holding it.
QString ResolveTarget(const QString& source, const QString& target)
{
    // From xl/workbook.xml the target worksheets/sheet1.xml gives xl/worksheets/sheet1.xml, while
    // /xl/styles.xml counts from the root of the package and gives xl/styles.xml.
    QString path;
    if (target.startsWith(QLatin1Char('/')))
        path = target.mid(1);
    else {
        const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
        path = (slash >= 0 ? source.left(slash + 1) : QString()) + target;
    }
    path = QDir::cleanPath(path);
    // A target that climbs above the root of the package names no part. The empty result is
    // treated by load() like a part that is missing.
    if (path.startsWith(QLatin1String("../")) || path == QLatin1String("..")) return QString();
    return path;
}

// For xl/workbook.xml this gives xl/_rels/workbook.xml.rels. A part at the root has no slash; the
// index is then -1, the folder comes out empty and the name is kept whole.
QString RelsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct TRelationship {
    QString id, type, target;
    bool external = false;
};

std::vector<TRelationship> ReadRelationships(const QByteArray& bytes, const QString& part)
{
    std::vector<TRelationship> rels;
    // The callback's result says whether it has read the element through to its end. Here it looks
    // at the attributes alone, so it returns false.
    ParseXmlDoc(bytes, part, [&](QXmlStreamReader& r, const QString&, qint64) {
        if (r.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = r.attributes();
            rels.push_back({a.value(QLatin1String("Id")).toString(),
                a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString(),
                a.value(QLatin1String("TargetMode")) == QLatin1String("External")});
        }
        return false;
    });
    return rels;
}

// The style name of a border weight.
QString BorderStyleName(int weight)
{
    // A weight that is not listed, such as 2, gives a thin line, so an unknown weight still draws
    // a border.
    switch (weight) {
    case 1:
        return QStringLiteral("hair");
    case -4138:
        return QStringLiteral("medium");
    case 4:
        return QStringLiteral("thick");
    default:
        return QStringLiteral("thin");
    }
}

// Moves the ranges ("sqref", "ref") and formulas of a sheet child's text;
// elements whose ranges all went away are taken out. Empty when nothing of
// the child is left.
QString MoveRangesInRaw(const QString& raw, const TRowMove& move, const QString& ownSheet, bool& changed)
{
    // Matches start tags: group 1 is the name, group 2 the attributes, group 3 the slash of an
    // element closed in place. Working on the text leaves everything else in the child as it was.
    static const QRegularExpression tagPattern(QStringLiteral("<([A-Za-z_][\\w.:-]*)((?:\\s[^>]*?)?)(/?)>"));
    static const QRegularExpression rangeAttr(QStringLiteral("(\\s(?:sqref|ref)\\s*=\\s*\")([^\"]*)(\")"));
    static const QRegularExpression formulaPattern(
        QStringLiteral("(<((?:\\w+:)?formula[12]?)(?:\\s[^>]*)?>)([^<]*)(</\\2>)"));
    QString out;
    // Up to this offset raw has been copied to out or dropped. Text between two changes is copied
    // when the next change is met, the rest after the loop.
    qsizetype last = 0;
    qsizetype skipUntil = -1;
    for (QRegularExpressionMatchIterator it = tagPattern.globalMatch(raw); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Tags inside an element that has just been taken out are passed over; otherwise text
        // already dropped would be copied again.
        if (m.capturedStart(0) < skipUntil) continue;
        const QString attrs = m.captured(2);
        const QRegularExpressionMatch a = rangeAttr.match(attrs);
        if (!a.hasMatch()) continue;
        const QString moved = MoveRangeList(a.captured(2), move);
        if (moved == a.captured(2)) continue;
        changed = true;
        out += QStringView(raw).mid(last, m.capturedStart(0) - last);
        if (moved.isEmpty()) {
            // The element goes, with what it holds.
            qsizetype end = m.capturedEnd(0);
            if (m.captured(3).isEmpty()) {
                const QString close = QStringLiteral("</") + m.captured(1) + QLatin1Char('>');
                // The element reaches to the first closing tag of the same name after it; without
                // one, the rest of the text goes with it.
                const qsizetype at = raw.indexOf(close, end);
                end = at < 0 ? raw.size() : at + close.size();
            }
            last = end;
            skipUntil = end;
            continue;
        }
        QString tag = m.captured(0);
        // Turns the place of the value within the attributes into a place within the tag. In <x
        // sqref="A5"> the attributes start at 2 and the value at 8 within them, so the replacement
        // starts at 10.
        const qsizetype at = m.capturedStart(2) - m.capturedStart(0) + a.capturedStart(2);
        tag.replace(at, a.capturedLength(2), moved);
        out += tag;
        last = m.capturedEnd(0);
    }
    out += QStringView(raw).mid(last);
    QString result;
    last = 0;
    // The second pass runs over the result of the first, so formulas in elements that were taken
    // out are no longer seen.
    for (QRegularExpressionMatchIterator it = formulaPattern.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(3);
        // The ampersand is decoded last. Were it first, the text &amp;lt; would turn into &lt; and
        // then wrongly into a less-than sign.
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        bool any = false;
        const QString moved = MoveFormulaRows(text, ownSheet, move, &any);
        // A formula without a moved reference keeps its original spelling, escapes included.
        if (!any) continue;
        changed = true;
        result += QStringView(out).mid(last, m.capturedStart(3) - last);
        result += EscapeText(moved);
        last = m.capturedEnd(3);
    }
    result += QStringView(out).mid(last);
    // A conditional format without its range has nothing left.
    static const QRegularExpression emptyCf(QStringLiteral("^\\s*$"));
    if (emptyCf.match(result).hasMatch()) return QString();
    return result;
}

}  // namespace

// One entry for each sheet the workbook lists, in its order, including sheets that are no
// worksheets: sheet numbers and the localSheetId of names count those too. Rows, merges and breaks
// are the editable content; doc keeps the rest of the part as text until sheetBytes() puts the two
// together.
struct TSheetData {
    QString name;
    QString part;
    // False for other kinds of sheets, which keep their name and place but are refused by
    // sheetAt() and left out by sheetIndex().
    bool worksheet = false;
    TXmlDoc doc;
    bool dirty = false;
    // Sorted by row number with no number twice, and the cells of each row likewise by column. The
    // binary searches depend on it.
    std::vector<TRow> rows;
    std::vector<TRange> merges;
    // Each entry is the row below the break, sorted and without duplicates.
    std::vector<int> breaks;
    double defaultHeight = 15;
};

// The loaded state behind a TWorkbook. Cells hold indexes into the formula pool, the shared
// strings and the cell formats, so entries of these lists must not be moved or removed while the
// workbook lives; new ones are added at the end or, for formulas, in freed places.
struct TWorkbook::TPrivate {
    TWorkbook* q = nullptr;
    // The parts as they were read. Edits do not touch them, and ToBytes() works on a copy, so
    // partIndex stays valid.
    QList<archive::TMemoryEntry> parts;
    QHash<QString, int> partIndex;
    QString workbookPart;
    TXmlDoc workbookDoc;
    bool workbookDirty = false;
    // Set when a formula is new or its text has moved. It makes saving ask for a full calculation
    // on load.
    bool calcDirty = false;
    std::vector<TSheetData> sheets;
    // Formulas of all sheets in one list, so that moving rows on one sheet can adjust references
    // to it from every other without walking through their cells.
    std::vector<TFormula> formulas;
    std::vector<int> freeFormulas;
    // shared strings
    QString sstPart;
    TXmlDoc sstDoc;
    TXmlContainer sst;
    // Text to index for items without formatted runs, the ones a newly set text may share.
    QHash<QString, int> plainStrings;
    bool sstDirty = false;
    // styles
    QString stylesPart;
    TXmlDoc stylesDoc;
    TXmlContainer fonts, borders, cellXfs;
    bool stylesDirty = false;
    // Styles already derived, by base style and change, so that giving many cells the same border
    // or font adds one format instead of one per cell.
    QHash<QString, int> derivedStyles;

    const archive::TMemoryEntry* entry(const QString& name) const
    {
        const auto it = partIndex.constFind(name);
        return it == partIndex.cend() ? nullptr : &parts[*it];
    }
    void load();
    void loadSheet(TSheetData& sheet, const QByteArray& bytes);
    void loadStrings(const QByteArray& bytes);
    void loadStyles(const QByteArray& bytes);
    TSheetData& sheetAt(int sheet)
    {
        // Sheet numbers count from 0, but the message shows them from 1.
        if (sheet < 0 || sheet >= int(sheets.size()) || !sheets[size_t(sheet)].worksheet)
            throw EWorkbookError(QStringLiteral("List číslo %1 sešitu neexistuje.").arg(sheet + 1));
        return sheets[size_t(sheet)];
    }
    const TSheetData& sheetAt(int sheet) const { return const_cast<TPrivate*>(this)->sheetAt(sheet); }
    // Rows and columns count from 1, and both upper limits are still valid cells.
    static void checkCell(int row, int column)
    {
        if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
            throw EWorkbookError(
                QStringLiteral("Buňka na řádku %1 ve sloupci %2 neexistuje.").arg(row).arg(column));
    }
    // Null when the row does not exist. The pointer holds until a row is inserted or erased, as
    // the rows lie in a vector.
    TRow* findRow(TSheetData& s, int row)
    {
        auto it = std::lower_bound(
            s.rows.begin(), s.rows.end(), row, [](const TRow& r, int v) { return r.row < v; });
        return it != s.rows.end() && it->row == row ? &*it : nullptr;
    }
    // Finds the row or inserts an empty one at its sorted place. An insertion may move the other
    // rows in memory, so earlier pointers and references to them must not be used afterwards.
    TRow& touchRow(TSheetData& s, int row)
    {
        auto it = std::lower_bound(
            s.rows.begin(), s.rows.end(), row, [](const TRow& r, int v) { return r.row < v; });
        if (it != s.rows.end() && it->row == row) return *it;
        TRow r;
        r.row = row;
        return *s.rows.insert(it, std::move(r));
    }
    // All the setters go through here, so bounds check, sorted insertion and the dirty flag sit in
    // one place. The reference holds until the next insertion in the row or among the rows.
    TCell& touchCell(TSheetData& s, int row, int column)
    {
        checkCell(row, column);
        TRow& r = touchRow(s, row);
        auto it = std::lower_bound(
            r.cells.begin(), r.cells.end(), column, [](const TCell& c, int v) { return c.column < v; });
        s.dirty = true;
        if (it != r.cells.end() && it->column == column) return *it;
        TCell c;
        c.column = column;
        return *r.cells.insert(it, std::move(c));
    }
    // The pool entry is marked dead and its index queued for reuse instead of being erased, as
    // erasing would shift the indexes held by other cells. Moving rows passes over dead entries.
    void dropFormula(TCell& c)
    {
        if (c.formula < 0) return;
        formulas[size_t(c.formula)].alive = false;
        freeFormulas.push_back(c.formula);
        c.formula = -1;
    }
    int newFormula(TFormula f)
    {
        calcDirty = true;
        // Marks the value stored with the cell as out of date, so sheetBytes() writes the formula
        // without one.
        f.changed = true;
        // A freed place is used before the list grows, so setting the same cell again and again
        // does not lengthen the pool.
        if (!freeFormulas.empty()) {
            const int i = freeFormulas.back();
            freeFormulas.pop_back();
            formulas[size_t(i)] = f;
            return i;
        }
        formulas.push_back(f);
        return int(formulas.size()) - 1;
    }
    // Gives the index of a text among the shared strings, adding it at the end if it is new; the
    // indexes in existing cells stay right. The result is -1 without a strings part, and the cell
    // then carries its text inline.
    int stringIndex(const QString& text)
    {
        if (sstPart.isEmpty()) return -1;
        const auto it = plainStrings.constFind(text);
        if (it != plainStrings.cend()) return *it;
        const int index = int(sst.items.size());
        sst.items.push_back(QStringLiteral("<si><t xml:space=\"preserve\">") + EscapeText(EncodeEscapes(text))
            + QStringLiteral("</t></si>"));
        // Items and texts run in parallel, one holding the markup and the other the plain text, so
        // both must grow together.
        sst.texts.push_back(text);
        plainStrings.insert(text, index);
        sstDirty = true;
        return index;
    }
    void moveRows(int sheet, const TRowMove& move);
    QByteArray sheetBytes(TSheetData& s);
    QString deriveStyle(int style, const QString& key, const std::function<QString(const QString& xf)>& make);
};

// The back pointer gives the private part access to the file name and the defined names, which are
// members of the public object.
TWorkbook::TWorkbook() : d(std::make_unique<TPrivate>()) { d->q = this; }
// Defined here because the unique_ptr needs the complete TPrivate to delete it.
TWorkbook::~TWorkbook() = default;

archive::TMemoryLimits TWorkbook::DefaultLimits()
{
    archive::TMemoryLimits limits;
    limits.maxEntries = 4000;
    // The shifts count in mebibytes: 200 << 20 is 209,715,200 bytes for one entry, and all entries
    // together may have twice that.
    limits.maxEntryBytes = 200LL << 20;
    limits.maxTotalBytes = 400LL << 20;
    limits.maxRatio = 1000;
    return limits;
}

// The suffix is compared without regard to case. Save() relies on this to choose between the
// content types of a template and a workbook.
bool IsTemplateFileName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xltx") || suffix == QLatin1String("xltm");
}

std::unique_ptr<TWorkbook> TWorkbook::Open(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EWorkbookError(QStringLiteral("Sešit %1 nelze otevřít: %2").arg(path, f.errorString()));
    const archive::TMemoryLimits limits = DefaultLimits();
    // The packed file is measured against the limit for the unpacked total before it is read, so
    // an oversized one is refused without loading it.
    if (f.size() > limits.maxTotalBytes)
        throw EWorkbookError(QStringLiteral("Sešit %1 je příliš velký.").arg(path));
    const QByteArray bytes = f.readAll();
    auto book = FromBytes(bytes, path, limits);
    return book;
}

namespace {

// The start tags of an XML part, counted by their "<" without reading the
// part (comments and the like count too: the count is never too low).
qint64 CountStartTags(const QByteArray& bytes)
{
    qint64 n = 0;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    // memchr jumps from one "<" to the next and ends the loop with null after the last. In
    // <a><b/></a> the tags a and b count and the closing tag does not, which gives 2.
    while (p < end && (p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p))))) {
        ++p;
        if (p < end && *p != '/' && *p != '!' && *p != '?') ++n;
    }
    return n;
}

// Just XML parts are counted; in an image or other binary part a "<" byte is no element.
bool IsXmlPartName(const QString& name)
{
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

}  // namespace

// Unpacks, checks the size and loads, in that order. The name goes in first because the error
// messages of load() use it, and the caller gets either a fully loaded workbook or an exception.
std::unique_ptr<TWorkbook> TWorkbook::FromBytes(
    const QByteArray& bytes, const QString& name, const archive::TMemoryLimits& limits, qint64 maxElements)
{
    std::unique_ptr<TWorkbook> book(new TWorkbook);
    book->m_fileName = name;
    try {
        book->d->parts = archive::ReadArchiveBytes(bytes, name, limits);
    } catch (const archive::EArchiveError& e) {
        throw EWorkbookError(e.Message());
    }
    // Elements are counted before any parsing, because the objects made from an element take far
    // more memory than its few bytes in the part.
    qint64 elements = 0;
    for (const archive::TMemoryEntry& e : book->d->parts)
        if (IsXmlPartName(e.name)) elements += CountStartTags(e.bytes);
    if (elements > maxElements)
        throw EWorkbookError(QStringLiteral("Sešit %1 je příliš velký: jeho části mají více než %2 prvků.")
                                 .arg(name, QString::number(maxElements)));
    // load() finds every part through this index, so it has to be filled first.
    for (int i = 0; i < book->d->parts.size(); ++i) book->d->partIndex.insert(book->d->parts[i].name, i);
    try {
        book->d->load();
    } catch (const std::bad_alloc&) {
        throw EWorkbookError(QStringLiteral("Sešit %1 je příliš velký: není pro něj dost paměti.").arg(name));
    }
    return book;
}

// Follows the relationships from the root of the package to the workbook part and on to strings,
// styles and sheets. Strings must be read before the sheets, whose cells are resolved against them
// at once. A missing required part throws; missing strings or styles parts are tolerated.
void TWorkbook::TPrivate::load()
{
    const QString what = q->m_fileName;
    if (!entry(QStringLiteral("[Content_Types].xml")))
        Damaged(what, QStringLiteral("chybí [Content_Types].xml"));
    const archive::TMemoryEntry* root = entry(QStringLiteral("_rels/.rels"));
    if (!root) Damaged(what, QStringLiteral("chybí _rels/.rels"));
    for (const TRelationship& r : ReadRelationships(root->bytes, root->name))
        if (r.type.endsWith(kRelOffice) && !r.external) workbookPart = ResolveTarget(QString(), r.target);
    const archive::TMemoryEntry* wb = workbookPart.isEmpty() ? nullptr : entry(workbookPart);
    if (!wb) Damaged(what, QStringLiteral("chybí část sešitu"));
    std::vector<std::pair<QString, QString>> sheetRefs;  // name, relationship id
    workbookDoc = ParseXmlDoc(wb->bytes, wb->name, [&](QXmlStreamReader& r, const QString&, qint64) {
        if (r.name() == QLatin1String("sheets")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("sheet")) {
                    const QXmlStreamAttributes a = r.attributes();
                    // The id is looked up by namespace, so it is found whatever prefix the file
                    // binds to it.
                    sheetRefs.push_back({a.value(QLatin1String("name")).toString(),
                        a.value(kRelsNs, QLatin1String("id")).toString()});
                }
                r.skipCurrentElement();
            }
            return true;
        }
        if (r.name() == QLatin1String("definedNames")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("definedName")) {
                    TDefinedName n;
                    const QXmlStreamAttributes a = r.attributes();
                    n.name = a.value(QLatin1String("name")).toString();
                    bool ok = false;
                    const int local = a.value(QLatin1String("localSheetId")).toInt(&ok);
                    // -1 marks a name that belongs to the whole workbook; otherwise it is the
                    // position of the sheet the name is limited to.
                    n.localSheet = ok ? local : -1;
                    // Any further attributes are kept as text and written back with the name.
                    n.attributes
                        = AttributesText(r, {QStringLiteral("name"), QStringLiteral("localSheetId")});
                    n.text = r.readElementText(QXmlStreamReader::SkipChildElements);
                    q->m_names.push_back(n);
                } else {
                    r.skipCurrentElement();
                }
            }
            return true;
        }
        return false;
    });
    if (sheetRefs.empty()) Damaged(what, QStringLiteral("nemá žádný list"));
    const QString relsName = RelsOf(workbookPart);
    const archive::TMemoryEntry* rels = entry(relsName);
    if (!rels) Damaged(what, QStringLiteral("chybí %1").arg(relsName));
    const std::vector<TRelationship> wbRels = ReadRelationships(rels->bytes, rels->name);
    for (const TRelationship& r : wbRels) {
        if (r.external) continue;
        // Both parts are found by the type of the relationship, not by a fixed path, since a
        // package may store them under other names.
        if (r.type.endsWith(kRelStyles)) stylesPart = ResolveTarget(workbookPart, r.target);
        if (r.type.endsWith(kRelStrings)) sstPart = ResolveTarget(workbookPart, r.target);
    }
    // A relationship to a part that is not there counts as having none: the path is cleared, and
    // the rest of the code tests just the path.
    if (!sstPart.isEmpty()) {
        if (const archive::TMemoryEntry* e = entry(sstPart))
            loadStrings(e->bytes);
        else
            sstPart.clear();
    }
    if (!stylesPart.isEmpty()) {
        if (const archive::TMemoryEntry* e = entry(stylesPart))
            loadStyles(e->bytes);
        else
            stylesPart.clear();
    }
    qint64 cells = 0;
    for (const auto& [name, id] : sheetRefs) {
        TSheetData s;
        s.name = name;
        for (const TRelationship& r : wbRels)
            if (r.id == id && !r.external) {
                s.part = ResolveTarget(workbookPart, r.target);
                s.worksheet = r.type.endsWith(kRelWorksheet);
            }
        // Sheets are looked up by name without regard to case, so two names that differ only in
        // case would make the lookup ambiguous.
        for (const TSheetData& other : sheets)
            if (other.name.compare(name, Qt::CaseInsensitive) == 0)
                Damaged(what, QStringLiteral("list %1 je v sešitu dvakrát").arg(name));
        const archive::TMemoryEntry* e = s.part.isEmpty() ? nullptr : entry(s.part);
        if (s.worksheet && !e) Damaged(what, QStringLiteral("chybí list %1").arg(name));
        // The sheet enters the list before it is loaded, because loadSheet() works out the sheet
        // number of its formulas from the entry's position there.
        sheets.push_back(std::move(s));
        if (sheets.back().worksheet) {
            loadSheet(sheets.back(), e->bytes);
            // The limit applies to the cells of all sheets together and is checked after each one,
            // so loading stops early instead of going through the remaining sheets.
            for (const TRow& r : sheets.back().rows) cells += qint64(r.cells.size());
            if (cells > kMaxCells) Damaged(what, QStringLiteral("má příliš mnoho buněk"));
        }
    }
    // moveRows() uses this number as an index, so one beyond the last sheet is turned into a
    // workbook-wide name.
    for (TDefinedName& n : q->m_names)
        if (n.localSheet >= int(sheets.size())) n.localSheet = -1;
}

// Goes over the part twice: the first pass keeps the markup of each item, the second collects its
// plain text. Cells use one index for both lists, so they must come out equally long.
void TWorkbook::TPrivate::loadStrings(const QByteArray& bytes)
{
    sstDoc = ParseXmlDoc(bytes, sstPart, [&](QXmlStreamReader& r, const QString& text, qint64 start) {
        Q_UNUSED(r);
        Q_UNUSED(text);
        Q_UNUSED(start);
        return false;
    });
    // The strings are the root's children.
    sst = TXmlContainer {};
    sst.qualifiedName = sstDoc.rootName;
    QString rootText = sstDoc.head;
    for (const TXmlChild& c : sstDoc.children) {
        if (c.name != QLatin1String("si")) continue;
        sst.items.push_back(c.raw);
    }
    // The texts: one more pass over the part, reading each item's "t".
    QXmlStreamReader r(QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes));
    // The root is at depth 1 and each item at depth 2. Text counts inside a "t" element and
    // outside "rPh", which holds a reading aid and not the content.
    int depth = 0, phonetic = 0, inT = 0;
    QString current;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && r.name() != QLatin1String("si")) {
                r.skipCurrentElement();
                // Skipping consumes the closing tag as well, so the depth is taken back by hand.
                --depth;
                continue;
            }
            if (r.name() == QLatin1String("rPh")) ++phonetic;
            if (r.name() == QLatin1String("t")) ++inT;
        } else if (t == QXmlStreamReader::Characters) {
            if (inT > 0 && phonetic == 0) current += r.text();
        } else if (t == QXmlStreamReader::EndElement) {
            if (r.name() == QLatin1String("rPh")) --phonetic;
            if (r.name() == QLatin1String("t")) --inT;
            // Each item adds one text when it closes, even an empty one, or the later indexes
            // would slip. An item with the runs "ab" and "cd" gives "abcd".
            if (depth == 2) {
                sst.texts.push_back(DecodeEscapes(current));
                current.clear();
            }
            --depth;
        }
    }
    if (sst.texts.size() != sst.items.size())
        Damaged(q->m_fileName, QStringLiteral("sdílené texty nesouhlasí"));
    // Of equal texts the first index is kept. Items with runs are left out, or a plain text set
    // later would take over their formatting.
    for (size_t i = 0; i < sst.items.size(); ++i) {
        // Only plain texts are shared with new cells; rich ones keep their runs.
        if (!sst.items[i].contains(QLatin1String("<r>")) && !sst.items[i].contains(QLatin1String(":r>"))
            && !plainStrings.contains(sst.texts[i]))
            plainStrings.insert(sst.texts[i], int(i));
    }
}

// Takes out the three lists that new borders, fonts and cell formats are appended to; the other
// styles stay as text in stylesDoc.
void TWorkbook::TPrivate::loadStyles(const QByteArray& bytes)
{
    stylesDoc = ParseXmlDoc(bytes, stylesPart, [&](QXmlStreamReader& r, const QString& text, qint64 start) {
        if (r.name() == QLatin1String("fonts")) {
            fonts = ReadContainer(r, text, start, false);
            return true;
        }
        if (r.name() == QLatin1String("borders")) {
            borders = ReadContainer(r, text, start, false);
            return true;
        }
        if (r.name() == QLatin1String("cellXfs")) {
            cellXfs = ReadContainer(r, text, start, false);
            return true;
        }
        return false;
    });
}

// Fills the editable model of one sheet from its part. Children handled here return true because
// their content has been read; others return false and stay in the document as text. Rows and
// cells may come unsorted or repeated and are put in order at the end.
void TWorkbook::TPrivate::loadSheet(TSheetData& s, const QByteArray& bytes)
{
    const QString what = q->m_fileName;
    QHash<int, std::pair<int, QString>> shared;  // si -> master formula's place as row*kMaxColumn+col, text
    // Where the master formula of each shared group stands: x is its column, y its row.
    QHash<int, QPoint> sharedAt;
    s.doc = ParseXmlDoc(bytes, s.part, [&](QXmlStreamReader& r, const QString& text, qint64) {
        if (r.name() == QLatin1String("sheetFormatPr")) {
            bool ok = false;
            const double h = r.attributes().value(QLatin1String("defaultRowHeight")).toDouble(&ok);
            // A height that is missing, negative or 1000 and more is ignored, and the default of
            // 15 stays.
            if (ok && h >= 0 && h < 1000) s.defaultHeight = h;
            return false;
        }
        if (r.name() == QLatin1String("mergeCells")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("mergeCell")) {
                    TRange range;
                    if (ParseRange(r.attributes().value(QLatin1String("ref")), range))
                        s.merges.push_back(range);
                }
                r.skipCurrentElement();
            }
            return true;
        }
        if (r.name() == QLatin1String("rowBreaks")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("brk")) {
                    bool ok = false;
                    const int id = r.attributes().value(QLatin1String("id")).toInt(&ok);
                    // The file gives the row above the break, the model the row below it: id 4
                    // becomes 5, and sheetBytes() takes the 1 off again.
                    if (ok && id >= 1 && id < kMaxRow) s.breaks.push_back(id + 1);
                }
                r.skipCurrentElement();
            }
            return true;
        }
        if (r.name() != QLatin1String("sheetData")) return false;
        Q_UNUSED(text);
        // A row without a number follows the one before it, so the last number has to be
        // remembered.
        int lastRow = 0;
        while (r.readNextStartElement()) {
            if (r.name() != QLatin1String("row")) {
                r.skipCurrentElement();
                continue;
            }
            TRow row;
            const QStringView rv = r.attributes().value(QLatin1String("r"));
            if (rv.isEmpty())
                row.row = lastRow + 1;
            else {
                bool ok = false;
                row.row = rv.toInt(&ok);
                // A number that cannot be read becomes 0 and is refused by the range check below.
                if (!ok) row.row = 0;
            }
            if (row.row < 1 || row.row > kMaxRow) Damaged(what, QStringLiteral("řádek %1 mimo list").arg(rv));
            lastRow = row.row;
            // The row number is written anew on saving. The spans are an optional hint that edits
            // would make wrong, so they are dropped; all else, such as height and style, is kept
            // as text.
            row.attributes = AttributesText(r, {QStringLiteral("r"), QStringLiteral("spans")});
            int lastColumn = 0;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("c")) {
                    r.skipCurrentElement();
                    continue;
                }
                TCell c;
                const QXmlStreamAttributes a = r.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                if (ref.isEmpty()) {
                    // A cell without a reference stands right after the previous one, in column 1
                    // at the start of a row.
                    c.column = lastColumn + 1;
                } else {
                    int cr = 0;
                    // The row in the cell's reference must agree with the row element around it,
                    // since afterwards only the column is kept with the cell.
                    if (!ParseCell(ref, cr, c.column) || cr != row.row)
                        Damaged(what, QStringLiteral("buňka %1 neleží na řádku %2").arg(ref).arg(row.row));
                }
                if (c.column > kMaxColumn) Damaged(what, QStringLiteral("buňka mimo list"));
                lastColumn = c.column;
                const QStringView sv = a.value(QLatin1String("s"));
                if (!sv.isEmpty()) {
                    bool ok = false;
                    c.style = sv.toInt(&ok);
                    // With -1 the cell is written without a style attribute.
                    if (!ok || c.style < 0) c.style = -1;
                }
                const QString type = a.value(QLatin1String("t")).toString();
                // A type listed here is chosen anew on saving and so left out of the kept
                // attributes. Any other type stays among them, and its value goes through as
                // unchanged text.
                const bool knownType = type.isEmpty() || type == QLatin1String("n")
                    || type == QLatin1String("s") || type == QLatin1String("b") || type == QLatin1String("e")
                    || type == QLatin1String("str") || type == QLatin1String("inlineStr");
                QStringList leave {QStringLiteral("r"), QStringLiteral("s")};
                if (knownType) leave << QStringLiteral("t");
                c.otherAttributes = AttributesText(r, leave);
                QString v;
                bool haveV = false;
                while (r.readNextStartElement()) {
                    if (r.name() == QLatin1String("v")) {
                        v = r.readElementText(QXmlStreamReader::SkipChildElements);
                        haveV = true;
                    } else if (r.name() == QLatin1String("f")) {
                        const QXmlStreamAttributes fa = r.attributes();
                        TFormula f;
                        // The position of the sheet in the list; it stays right because the sheets
                        // are all held in one vector that is indexed the same way by callers.
                        f.sheet = int(&s - sheets.data());
                        const QString ft = fa.value(QLatin1String("t")).toString();
                        bool siOk = false;
                        const int si = fa.value(QLatin1String("si")).toInt(&siOk);
                        // The range matters for array formulas alone. Shared formulas are expanded
                        // below into one full text per cell, so their range and group number are
                        // not kept.
                        if (ft == QLatin1String("array")) f.ref = fa.value(QLatin1String("ref")).toString();
                        f.attributes = AttributesText(r,
                            {QStringLiteral("t"), QStringLiteral("ref"), QStringLiteral("si"),
                                QStringLiteral("ca")});
                        if (ft == QLatin1String("array"))
                            f.attributes.prepend(QStringLiteral(" t=\"array\""));
                        f.text = r.readElementText(QXmlStreamReader::SkipChildElements);
                        // In a shared group the first cell with a text is the master, and
                        // followers carry just the group number. With =A2*2 in B2, the follower in
                        // B4 is 2 rows down and 0 columns across and gets A4*2.
                        if (ft == QLatin1String("shared") && siOk) {
                            if (!f.text.isEmpty()) {
                                shared.insert(si, {0, f.text});
                                sharedAt.insert(si, QPoint(c.column, row.row));
                            } else if (shared.contains(si)) {
                                const QPoint at = sharedAt.value(si);
                                f.text = TranslateFormula(
                                    shared.value(si).second, row.row - at.y(), c.column - at.x());
                            }
                        }
                        if (!f.text.isEmpty()) {
                            // The value next to the formula is still read below, so an untouched
                            // formula is written back with its last result.
                            formulas.push_back(f);
                            c.formula = int(formulas.size()) - 1;
                        }
                    } else if (r.name() == QLatin1String("is")) {
                        const qint64 start = r.characterOffset();
                        Q_UNUSED(start);
                        // Two results are built side by side: t is the plain text without the
                        // reading aids, inner the markup rebuilt tag by tag for the case that the
                        // text has formatted runs.
                        QString t;
                        int phonetic = 0;
                        int depth = 1;
                        QString inner;
                        while (depth > 0 && !r.atEnd()) {
                            const auto tok = r.readNext();
                            if (tok == QXmlStreamReader::StartElement) {
                                ++depth;
                                // Raising an error in the reader makes the hasError() checks
                                // further down leave the loops.
                                if (depth > 32) {
                                    r.raiseError(QStringLiteral("příliš hluboké vnoření"));
                                    break;
                                }
                                if (r.name() == QLatin1String("rPh")) ++phonetic;
                                inner += QLatin1Char('<') + r.qualifiedName().toString() + AttributesText(r)
                                    + QLatin1Char('>');
                            } else if (tok == QXmlStreamReader::Characters) {
                                if (phonetic == 0) t += r.text();
                                inner += EscapeText(r.text());
                            } else if (tok == QXmlStreamReader::EndElement) {
                                --depth;
                                // The closing tag of the "is" element itself brings the depth to 0
                                // and is not copied; the element is put around inner again below.
                                if (depth > 0) {
                                    if (r.name() == QLatin1String("rPh")) --phonetic;
                                    inner += QStringLiteral("</") + r.qualifiedName().toString()
                                        + QLatin1Char('>');
                                }
                            }
                        }
                        c.kind = TCellKind::String;
                        c.value = DecodeEscapes(t);
                        // The markup is kept only for a text with runs. A plain one is fully
                        // described by its value and written anew.
                        if (inner.contains(QLatin1String("<r>")) || inner.contains(QLatin1String(":r>")))
                            c.inlineXml = QStringLiteral("<is>") + inner + QStringLiteral("</is>");
                    } else {
                        r.skipCurrentElement();
                    }
                }
                if (r.hasError()) return true;
                if (haveV) {
                    if (type == QLatin1String("s")) {
                        bool ok = false;
                        const int idx = v.trimmed().toInt(&ok);
                        // Checked before use, because the index comes from the file and the vector
                        // does not check it.
                        if (!ok || idx < 0 || size_t(idx) >= sst.texts.size())
                            Damaged(what,
                                QStringLiteral("buňka %1 odkazuje na neexistující sdílený text")
                                    .arg(CellName(row.row, c.column)));
                        c.kind = TCellKind::String;
                        c.value = sst.texts[size_t(idx)];
                        // The index is kept with the text, so an untouched cell points to the same
                        // item when saved and keeps that item's runs.
                        c.sharedString = idx;
                    } else if (type == QLatin1String("b")) {
                        c.kind = TCellKind::Boolean;
                        c.value
                            = v.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
                    } else if (type == QLatin1String("e")) {
                        c.kind = TCellKind::Error;
                        c.value = v;
                    } else if (type == QLatin1String("str")) {
                        c.kind = TCellKind::String;
                        c.value = DecodeEscapes(v);
                    } else if (type != QLatin1String("inlineStr")) {
                        c.kind = TCellKind::Number;
                        c.value = v.trimmed();
                    }
                }
                row.cells.push_back(std::move(c));
            }
            if (r.hasError()) return true;
            // The sort must be stable: cells of the same column keep their order in the file, and
            // the loop below lets the last one win.
            std::stable_sort(row.cells.begin(), row.cells.end(),
                [](const TCell& x, const TCell& y) { return x.column < y.column; });
            // A column met twice keeps its last cell.
            std::vector<TCell> unique;
            for (TCell& c : row.cells) {
                if (!unique.empty() && unique.back().column == c.column)
                    unique.back() = std::move(c);
                else
                    unique.push_back(std::move(c));
            }
            row.cells = std::move(unique);
            s.rows.push_back(std::move(row));
            // Counted before repeated rows are merged, so a part that repeats row numbers cannot
            // grow the list past the limit.
            if (qint64(s.rows.size()) > kMaxRow) Damaged(what, QStringLiteral("příliš mnoho řádků"));
        }
        return true;
    });
    // The same for rows: a stable sort, then the last of several rows with one number replaces the
    // earlier ones as a whole, cells included.
    std::stable_sort(
        s.rows.begin(), s.rows.end(), [](const TRow& x, const TRow& y) { return x.row < y.row; });
    std::vector<TRow> unique;
    for (TRow& r : s.rows) {
        if (!unique.empty() && unique.back().row == r.row)
            unique.back() = std::move(r);
        else
            unique.push_back(std::move(r));
    }
    s.rows = std::move(unique);
    // addRowBreak() searches this list by bisection and expects no duplicates.
    std::sort(s.breaks.begin(), s.breaks.end());
    s.breaks.erase(std::unique(s.breaks.begin(), s.breaks.end()), s.breaks.end());
}

int TWorkbook::sheetCount() const { return int(d->sheets.size()); }

// Works for sheets of any kind; a number out of range gives an empty name instead of an error.
QString TWorkbook::sheetName(int sheet) const
{
    return sheet >= 0 && sheet < sheetCount() ? d->sheets[size_t(sheet)].name : QString();
}

// Finds worksheets only, without regard to case. The result counts from 0, and -1 means there is
// no such worksheet.
int TWorkbook::sheetIndex(const QString& name) const
{
    for (size_t i = 0; i < d->sheets.size(); ++i)
        if (d->sheets[i].worksheet && d->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// For callers that cannot go on without the sheet: the same lookup, with an exception in place of
// -1.
int TWorkbook::requireSheet(const QString& name) const
{
    const int i = sheetIndex(name);
    if (i < 0) throw EWorkbookError(QStringLiteral("Sešit %1 nemá list „%2“.").arg(m_fileName, name));
    return i;
}

// Null for a position inside the sheet that has no cell, an exception for one outside it. The
// pointer must not be kept across an edit, which may move the cells.
const TCell* TWorkbook::cell(int sheet, int row, int column) const
{
    TPrivate::checkCell(row, column);
    TSheetData& s = d->sheetAt(sheet);
    const TRow* r = d->findRow(s, row);
    if (!r) return nullptr;
    auto it = std::lower_bound(
        r->cells.begin(), r->cells.end(), column, [](const TCell& c, int v) { return c.column < v; });
    return it != r->cells.end() && it->column == column ? &*it : nullptr;
}

QString TWorkbook::cellText(int sheet, int row, int column) const
{
    const TCell* c = cell(sheet, row, column);
    if (!c) return QString();
    switch (c->kind) {
    case TCellKind::Empty:
        return QString();
    case TCellKind::Boolean:
        return c->value == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
    // The stored digits are brought to their shortest form, so 1.50 reads as 1.5. Content that is
    // no number comes back as it stands.
    case TCellKind::Number: {
        bool ok = false;
        const double v = c->value.toDouble(&ok);
        return ok ? NumberText(v) : c->value;
    }
    // Texts and error values are shown as stored.
    default:
        return c->value;
    }
}

// Empty both for a missing cell and for one without a formula. The text is the one held in the
// file or passed to setFormula().
QString TWorkbook::cellFormula(int sheet, int row, int column) const
{
    const TCell* c = cell(sheet, row, column);
    return c && c->formula >= 0 ? d->formulas[size_t(c->formula)].text : QString();
}

const std::vector<TRow>& TWorkbook::rows(int sheet) const { return d->sheetAt(sheet).rows; }

// Changes the content and leaves the style. Old inline markup must be cleared, since saving
// prefers it to the value and would write the former text.
void TWorkbook::setText(int sheet, int row, int column, const QString& text)
{
    TCell& c = d->touchCell(d->sheetAt(sheet), row, column);
    d->dropFormula(c);
    c.kind = TCellKind::String;
    c.value = text;
    c.inlineXml.clear();
    c.sharedString = d->stringIndex(text);
}

void TWorkbook::setNumber(int sheet, int row, int column, double value)
{
    // Infinity and NaN have no numeric form in the file. The check comes before the cell is
    // touched, so a refused value changes nothing.
    if (!std::isfinite(value)) throw EWorkbookError(QStringLiteral("Hodnota není číslo."));
    TCell& c = d->touchCell(d->sheetAt(sheet), row, column);
    d->dropFormula(c);
    c.kind = TCellKind::Number;
    c.value = NumberText(value);
    c.inlineXml.clear();
    c.sharedString = -1;
}

// The text goes into the file as given, with nothing taken off its start. No result is calculated
// here: the cell reads as empty until a spreadsheet program opens the saved file.
void TWorkbook::setFormula(int sheet, int row, int column, const QString& formula)
{
    TCell& c = d->touchCell(d->sheetAt(sheet), row, column);
    d->dropFormula(c);
    TFormula f;
    f.text = formula;
    f.sheet = sheet;
    c.formula = d->newFormula(f);
    c.kind = TCellKind::Empty;
    c.value.clear();
    c.inlineXml.clear();
    c.sharedString = -1;
}

// Empties the cell but keeps it and its style; a cell that did not exist is created empty.
void TWorkbook::clearCell(int sheet, int row, int column)
{
    TCell& c = d->touchCell(d->sheetAt(sheet), row, column);
    d->dropFormula(c);
    c.kind = TCellKind::Empty;
    c.value.clear();
    c.inlineXml.clear();
    c.sharedString = -1;
}

// Shifts everything that depends on row numbers: cells, merges and breaks of this sheet, formulas
// on all sheets, defined names, and the ranges of formats and validations kept as text. The caller
// has checked the sheet number and the rows.
void TWorkbook::TPrivate::moveRows(int sheet, const TRowMove& move)
{
    TSheetData& s = sheets[size_t(sheet)];
    s.dirty = true;
    // Cells and row properties.
    auto first = std::lower_bound(
        s.rows.begin(), s.rows.end(), move.at, [](const TRow& r, int v) { return r.row < v; });
    if (move.insert) {
        // Refused before any row has moved, and only when rows at or below the insertion point
        // would pass the end of the sheet. The sum is made in 64 bits so that a large count cannot
        // overflow.
        if (!s.rows.empty() && qint64(s.rows.back().row) + move.count > kMaxRow
            && s.rows.back().row >= move.at)
            throw EWorkbookError(QStringLiteral("Řádky nelze vložit: obsah listu by přesáhl jeho konec."));
        // All the rows from here on move by the same amount, so the list stays sorted.
        for (auto it = first; it != s.rows.end(); ++it) it->row += move.count;
    } else {
        // Deleting rows 3 and 4 has at = 3 and count = 2, so last is 4; both are erased, and the
        // former row 7 becomes row 5.
        const int last = move.at + move.count - 1;
        auto end
            = std::upper_bound(first, s.rows.end(), last, [](int v, const TRow& r) { return v < r.row; });
        // The formulas are released before the rows are erased, as the cells hold the only link to
        // their pool entries.
        for (auto it = first; it != end; ++it)
            for (TCell& c : it->cells) dropFormula(c);
        first = s.rows.erase(first, end);
        for (auto it = first; it != s.rows.end(); ++it) it->row -= move.count;
    }
    // Merges.
    std::vector<TRange> merges;
    for (TRange m : s.merges) {
        // A merge whose rows have all gone is dropped. So is one that shrank to a single cell: of
        // A3:A4 just one cell is left once row 4 is deleted.
        if (!MoveRowSpan(m.row1, m.row2, move)) continue;
        if (m.row1 == m.row2 && m.column1 == m.column2) continue;
        merges.push_back(m);
    }
    s.merges = std::move(merges);
    // Page breaks.
    std::vector<int> breaks;
    for (int b : s.breaks) {
        const int moved = MoveRow(b, move);
        // A break needs a row above it, so one that would end up at row 1 is dropped, as
        // addRowBreak() does.
        if (moved > 1) breaks.push_back(moved);
    }
    s.breaks = std::move(breaks);
    // Formulas on every sheet.
    for (TFormula& f : formulas) {
        // Freed entries still hold their old text, which belongs to no cell.
        if (!f.alive) continue;
        bool changed = false;
        // The name of the formula's own sheet is passed along because a reference without a sheet
        // name means that sheet. It moves only if that is the sheet whose rows move.
        const QString text = MoveFormulaRows(f.text, sheets[size_t(f.sheet)].name, move, &changed);
        if (changed) {
            f.text = text;
            f.changed = true;
            // The formula may stand on another sheet than the moved rows; that sheet's part has to
            // be written again too.
            sheets[size_t(f.sheet)].dirty = true;
            calcDirty = true;
        }
        // The range an array formula covers has no sheet name, so it is moved just for formulas on
        // this sheet.
        if (!f.ref.isEmpty() && f.sheet == sheet) f.ref = MoveRangeList(f.ref, move);
    }
    // Names.
    for (TDefinedName& n : q->m_names) {
        bool changed = false;
        // A workbook-wide name belongs to no sheet, so there is no sheet name to give for its
        // unqualified references.
        const QString own = n.localSheet >= 0 ? sheets[size_t(n.localSheet)].name : QString();
        const QString text = MoveFormulaRows(n.text, own, move, &changed);
        if (changed) {
            n.text = text;
            workbookDirty = true;
        }
    }
    // Conditional formats, validations, hyperlinks and the like.
    for (size_t i = 0; i < s.doc.children.size();) {
        TXmlChild& c = s.doc.children[i];
        if (kRangedChildren.contains(c.name)) {
            bool changed = false;
            const QString moved = MoveRangesInRaw(c.raw, move, s.name, changed);
            if (changed) {
                if (moved.isEmpty()) {
                    s.doc.children.erase(s.doc.children.begin() + qsizetype(i));
                    continue;
                }
                c.raw = moved;
            }
        }
        ++i;
    }
}

// A count below 1 does nothing. The rows are moved first; the row above the insertion point is not
// affected and can then serve as the model.
void TWorkbook::insertRows(int sheet, int at, int count)
{
    TPrivate::checkCell(at, 1);
    if (count < 1) return;
    TSheetData& s = d->sheetAt(sheet);
    d->moveRows(sheet, TRowMove {s.name, at, count, true});
    // The new rows take the format of the row above, as in a spreadsheet
    // program: its properties and its cells' styles.
    if (at > 1) {
        const TRow* above = d->findRow(s, at - 1);
        if (above && (!above->attributes.isEmpty() || !above->cells.empty())) {
            // A copy, not a pointer: touchRow() below inserts into the same vector and may move
            // the row above in memory.
            TRow model;
            model.attributes = above->attributes;
            for (const TCell& c : above->cells) {
                // Cells without a style have nothing to pass on. Values and formulas are not
                // copied, so the new rows look like the one above but are empty.
                if (c.style < 0) continue;
                TCell styled;
                styled.column = c.column;
                styled.style = c.style;
                model.cells.push_back(styled);
            }
            for (int i = 0; i < count; ++i) {
                // Inserting 2 rows at 5 fills rows 5 and 6, both with the look of row 4.
                TRow& r = d->touchRow(s, at + i);
                r.attributes = model.attributes;
                r.cells = model.cells;
            }
        }
    }
}

// Both ends belong to the range and may come in either order: 7 and 5 delete the three rows 5 to
// 7.
void TWorkbook::deleteRows(int sheet, int row1, int row2)
{
    if (row2 < row1) std::swap(row1, row2);
    TPrivate::checkCell(row1, 1);
    TPrivate::checkCell(row2, 1);
    TSheetData& s = d->sheetAt(sheet);
    d->moveRows(sheet, TRowMove {s.name, row1, row2 - row1 + 1, false});
}

// Copies cells, formulas and merges to another place, on the same sheet or another. All checks
// come before the first change. With wholeRows the properties of the rows, such as their height,
// are taken over too.
void TWorkbook::copyBlock(
    int sheet, const TRange& block, int destSheet, int destRow, int destColumn, bool wholeRows)
{
    TPrivate::checkCell(block.row1, block.column1);
    TPrivate::checkCell(block.row2, block.column2);
    if (block.row2 < block.row1 || block.column2 < block.column1)
        throw EWorkbookError(QStringLiteral("Oblast ke kopírování je prázdná."));
    const int rows = block.row2 - block.row1 + 1, columns = block.column2 - block.column1 + 1;
    TPrivate::checkCell(destRow, destColumn);
    TPrivate::checkCell(destRow + rows - 1, destColumn + columns - 1);
    TSheetData& src = d->sheetAt(sheet);
    TSheetData& dst = d->sheetAt(destSheet);
    // The distance from source to destination, used for rows, columns, merges and the relative
    // references in formulas.
    const int dr = destRow - block.row1, dc = destColumn - block.column1;
    // What is copied, taken before the destination is cleared (they may overlap).
    struct TCopied {
        int row;
        QString attributes;
        bool hasRow;
        std::vector<TCell> cells;
        std::vector<QString> formulas;
    };
    std::vector<TCopied> copied;
    for (int r = block.row1; r <= block.row2; ++r) {
        const TRow* row = d->findRow(src, r);
        TCopied c {r, QString(), row != nullptr, {}, {}};
        if (row) {
            c.attributes = row->attributes;
            for (const TCell& cell : row->cells) {
                if (cell.column < block.column1 || cell.column > block.column2) continue;
                c.cells.push_back(cell);
                c.formulas.push_back(cell.formula >= 0 ? d->formulas[size_t(cell.formula)].text : QString());
            }
        }
        copied.push_back(std::move(c));
    }
    std::vector<TRange> merges;
    // Just merges lying wholly inside the block are copied; one that sticks out has no full
    // counterpart at the destination.
    for (const TRange& m : src.merges)
        if (m.row1 >= block.row1 && m.row2 <= block.row2 && m.column1 >= block.column1
            && m.column2 <= block.column2)
            merges.push_back({m.row1 + dr, m.column1 + dc, m.row2 + dr, m.column2 + dc});
    const TRange target {destRow, destColumn, destRow + rows - 1, destColumn + columns - 1};
    // Clear the destination.
    std::erase_if(dst.merges, [&](const TRange& m) {
        return !(m.row2 < target.row1 || m.row1 > target.row2 || m.column2 < target.column1
            || m.column1 > target.column2);
    });
    for (TRow& row : dst.rows) {
        if (row.row < target.row1 || row.row > target.row2) continue;
        std::erase_if(row.cells, [&](TCell& c) {
            if (c.column < target.column1 || c.column > target.column2) return false;
            // The pool entry has to be released here, because erasing the cell alone would leave
            // the formula alive and moving with the rows.
            d->dropFormula(c);
            return true;
        });
    }
    dst.dirty = true;
    for (const TCopied& c : copied) {
        // A source row that does not exist leaves the destination row alone, except when whole
        // rows are copied: then it resets the properties there.
        if (!c.hasRow && !wholeRows) continue;
        TRow& row = d->touchRow(dst, c.row + dr);
        if (wholeRows) row.attributes = c.attributes;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            TCell cell = c.cells[i];
            cell.column += dc;
            // The index copied with the cell belongs to the source. A new entry is made below, or
            // both cells would share one formula and one would free it under the other.
            cell.formula = -1;
            if (!c.formulas[i].isEmpty()) {
                TFormula f;
                // Relative references move along: a formula =A2 copied 3 rows down becomes =A5.
                f.text = TranslateFormula(c.formulas[i], dr, dc);
                f.sheet = destSheet;
                cell.formula = d->newFormula(f);
            }
            // The destination columns were cleared above, so the search finds a gap and no column
            // can occur twice in the row.
            auto it = std::lower_bound(row.cells.begin(), row.cells.end(), cell.column,
                [](const TCell& x, int v) { return x.column < v; });
            row.cells.insert(it, std::move(cell));
        }
    }
    for (const TRange& m : merges) dst.merges.push_back(m);
}

// A row that is not stored has the default height of the sheet, a hidden one 0.
double TWorkbook::rowHeight(int sheet, int row) const
{
    TPrivate::checkCell(row, 1);
    TSheetData& s = d->sheetAt(sheet);
    const TRow* r = d->findRow(s, row);
    if (!r) return s.defaultHeight;
    // The attributes are kept as loose text, so they are wrapped in an element for AttributeOf()
    // to read.
    const QString element = QStringLiteral("<row") + r->attributes + QStringLiteral("/>");
    if (AttributeOf(element, QStringLiteral("hidden")) == QLatin1String("1")
        || AttributeOf(element, QStringLiteral("hidden")) == QLatin1String("true"))
        return 0;
    bool ok = false;
    const double h = AttributeOf(element, QStringLiteral("ht")).toDouble(&ok);
    return ok ? h : s.defaultHeight;
}

const std::vector<TRange>& TWorkbook::merges(int sheet) const { return d->sheetAt(sheet).merges; }

// The corners may come in any order. A single cell is not a merge and is ignored. The contents of
// the covered cells are left as they are.
void TWorkbook::merge(int sheet, const TRange& range)
{
    TPrivate::checkCell(range.row1, range.column1);
    TPrivate::checkCell(range.row2, range.column2);
    TSheetData& s = d->sheetAt(sheet);
    TRange r {std::min(range.row1, range.row2), std::min(range.column1, range.column2),
        std::max(range.row1, range.row2), std::max(range.column1, range.column2)};
    if (r.row1 == r.row2 && r.column1 == r.column2) return;
    // A merge replaces the merges it overlaps, as in a spreadsheet program.
    std::erase_if(s.merges, [&](const TRange& m) {
        return !(m.row2 < r.row1 || m.row1 > r.row2 || m.column2 < r.column1 || m.column1 > r.column2);
    });
    s.merges.push_back(r);
    s.dirty = true;
}

std::vector<int> TWorkbook::rowBreaks(int sheet) const { return d->sheetAt(sheet).breaks; }

void TWorkbook::addRowBreak(int sheet, int row)
{
    TPrivate::checkCell(row, 1);
    TSheetData& s = d->sheetAt(sheet);
    // A break above row 1 would have no page before it, so it is ignored without an error.
    if (row < 2) return;
    // Inserting at the sorted place keeps the list ordered, and a break that is already there is
    // not added again.
    auto it = std::lower_bound(s.breaks.begin(), s.breaks.end(), row);
    if (it != s.breaks.end() && *it == row) return;
    s.breaks.insert(it, row);
    s.dirty = true;
}

// Names are the same when their scope matches and they differ at most in case. An existing one
// gets the new text and keeps its other attributes.
void TWorkbook::addName(const TDefinedName& name)
{
    for (TDefinedName& n : m_names)
        if (n.localSheet == name.localSheet && n.name.compare(name.name, Qt::CaseInsensitive) == 0) {
            n.text = name.text;
            d->workbookDirty = true;
            return;
        }
    m_names.push_back(name);
    d->workbookDirty = true;
}

// Gives the top left cell of the range a name stands for. Row and column are 0 when the name is
// unknown or its text is no plain range; the sheet name is returned without a check that the sheet
// exists.
bool TWorkbook::findName(const QString& name, int& row, int& column, QString* sheet) const
{
    row = column = 0;
    const TDefinedName* found = nullptr;
    // A workbook-wide name is preferred to one limited to a sheet; among names of equal standing
    // the first one wins.
    for (const TDefinedName& n : m_names)
        if (n.name.compare(name, Qt::CaseInsensitive) == 0
            && (!found || (found->localSheet >= 0 && n.localSheet < 0)))
            found = &n;
    if (!found) return false;
    // "List1!$A$5", "'List 1'!$A$5:$C$9"
    QString text = found->text.trimmed();
    if (text.startsWith(QLatin1Char('='))) text.remove(0, 1);
    QString sheetText;
    // The last exclamation mark separates sheet and range, as a quoted sheet name may contain one
    // itself. 'List 1'!$A$5:$C$9 gives the sheet List 1, row 5 and column 1.
    const qsizetype bang = text.lastIndexOf(QLatin1Char('!'));
    if (bang >= 0) {
        sheetText = text.left(bang);
        if (sheetText.startsWith(QLatin1Char('\'')) && sheetText.endsWith(QLatin1Char('\''))
            && sheetText.size() >= 2)
            sheetText
                = sheetText.mid(1, sheetText.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        text = text.mid(bang + 1);
    } else if (found->localSheet >= 0) {
        sheetText = sheetName(found->localSheet);
    }
    TRange range;
    if (!ParseRange(text, range)) return false;
    row = range.row1;
    column = range.column1;
    if (sheet) *sheet = sheetText;
    return true;
}

// Lists the parts as they were read; the changes of a later save do not show here.
QStringList TWorkbook::partNames() const
{
    QStringList names;
    for (const archive::TMemoryEntry& e : d->parts) names.append(e.name);
    return names;
}

// Styles ------------------------------------------------------------------

namespace {

// Strips leading white space only, so that the patterns below can expect the tag at the very
// start.
QString Trimmed(const QString& raw)
{
    qsizetype i = 0;
    while (i < raw.size() && raw[i].isSpace()) ++i;
    return raw.mid(i);
}

// Gives the namespace prefix with its colon, or an empty text, ready to be put in front of new tag
// names so that they match the rest of the part.
QString PrefixOf(const QString& element)
{
    static const QRegularExpression p(QStringLiteral("^\\s*<(\\w+:)?"));
    return p.match(element).captured(1);
}

// Puts in the bottom line and keeps the other sides. Three forms are handled: a border that has a
// bottom element, one closed in place, and one with other sides but no bottom.
QString WithBottomBorder(const QString& border, const QString& style)
{
    const QString raw = Trimmed(border);
    const QString p = PrefixOf(raw);
    const QString bottom
        = QStringLiteral("<%1bottom style=\"%2\"><%1color indexed=\"64\"/></%1bottom>").arg(p, style);
    static const QRegularExpression existing(
        QStringLiteral("<(\\w+:)?bottom\\b[^>]*?(/>|>.*?</(\\w+:)?bottom>)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = existing.match(raw);
    if (m.hasMatch()) return raw.left(m.capturedStart(0)) + bottom + raw.mid(m.capturedEnd(0));
    // For <border/> the slash is cut off and all the sides are written out in their fixed order,
    // with the new bottom between top and diagonal.
    if (raw.contains(QRegularExpression(QStringLiteral("^<(\\w+:)?border\\b[^>]*/>$")))) {
        QString open = raw;
        open.chop(2);
        return open + QStringLiteral(">") + QStringLiteral("<%1left/><%1right/><%1top/>").arg(p) + bottom
            + QStringLiteral("<%1diagonal/></%1border>").arg(p);
    }
    // The format wants bottom after left, right and top and before these elements, so the new one
    // goes in front of the first of them, or before the closing tag.
    static const QRegularExpression after(
        QStringLiteral("<(\\w+:)?(diagonal|vertical|horizontal)\\b|</(\\w+:)?border>"));
    const QRegularExpressionMatch a = after.match(raw);
    if (!a.hasMatch()) return raw;
    return raw.left(a.capturedStart(0)) + bottom + raw.mid(a.capturedStart(0));
}

// Reads the val attribute of the first element with this name, with or without a prefix; an empty
// text if there is none.
QString ElementValue(const QString& raw, const QString& name)
{
    const QRegularExpression p(QStringLiteral("<(\\w+:)?%1\\b[^>]*?\\sval\\s*=\\s*\"([^\"]*)\"").arg(name));
    return p.match(raw).captured(2);
}

// A flag counts as set when its element is there without a value, as in <b/>, or with 1 or true.
// With val="0" it is off.
bool HasFlag(const QString& raw, const QString& name)
{
    const QRegularExpression p(QStringLiteral("<(\\w+:)?%1(\\s[^>]*)?/?>").arg(name));
    const QRegularExpressionMatch m = p.match(raw);
    if (!m.hasMatch()) return false;
    const QString val = AttributeOf(m.captured(0), QStringLiteral("val"));
    return val.isEmpty() || val == QLatin1String("1") || val == QLatin1String("true");
}

QString FontSize(double size) { return QString::number(size, 'g', QLocale::FloatingPointShortest); }

// Bold and italic are set to exactly what the face says, so flags it does not ask for are cleared.
// An empty name or a size of 0 keeps what the font had, and elements not named here, such as
// colour, stay.
QString WithFont(const QString& font, const TFontFace& face)
{
    QString raw = Trimmed(font);
    const QString p = PrefixOf(raw);
    static const QRegularExpression flags(
        QStringLiteral("<(\\w+:)?(b|i|strike|outline|shadow|vertAlign|condense|extend)\\b[^>]*?/>"));
    raw.remove(flags);
    // The old name and size must be read here, before their elements are removed below.
    const QString name = face.name.isEmpty() ? ElementValue(raw, QStringLiteral("name")) : face.name;
    const QString size = face.size > 0 ? FontSize(face.size) : ElementValue(raw, QStringLiteral("sz"));
    static const QRegularExpression sizes(QStringLiteral("<(\\w+:)?(sz|name)\\b[^>]*?/>"));
    raw.remove(sizes);
    QString head;
    if (face.bold) head += QStringLiteral("<%1b/>").arg(p);
    if (face.italic) head += QStringLiteral("<%1i/>").arg(p);
    if (!size.isEmpty()) head += QStringLiteral("<%1sz val=\"%2\"/>").arg(p, EscapeAttribute(size));
    if (!name.isEmpty()) head += QStringLiteral("<%1name val=\"%2\"/>").arg(p, EscapeAttribute(name));
    // A font closed in place has no content to insert into, so it is opened and given a closing
    // tag.
    static const QRegularExpression selfClosed(QStringLiteral("^<(\\w+:)?font\\b[^>]*/>$"));
    if (selfClosed.match(raw).hasMatch()) {
        raw.chop(2);
        return raw + QLatin1Char('>') + head + QStringLiteral("</%1font>").arg(p);
    }
    const qsizetype close = raw.indexOf(QLatin1Char('>'));
    return raw.left(close + 1) + head + raw.mid(close + 1);
}

}  // namespace

// Makes a changed copy of a cell format and gives its index. Existing formats are not altered,
// because other cells may use them. The key must describe the change completely: two changes with
// the same key on the same style get the same result.
QString TWorkbook::TPrivate::deriveStyle(
    int style, const QString& key, const std::function<QString(const QString&)>& make)
{
    if (stylesPart.isEmpty() || cellXfs.items.empty())
        throw EWorkbookError(QStringLiteral("Sešit %1 nemá styly buněk.").arg(q->m_fileName));
    if (style < 0 || size_t(style) >= cellXfs.items.size()) style = 0;
    // The thin bottom line on style 3 has the key 3|bottom:thin.
    const QString cacheKey = QString::number(style) + QLatin1Char('|') + key;
    const auto it = derivedStyles.constFind(cacheKey);
    if (it != derivedStyles.cend()) return QString::number(*it);
    // If make throws, nothing has been added to the cell formats or to the cache.
    const QString xf = make(Trimmed(cellXfs.items[size_t(style)]));
    cellXfs.items.push_back(xf);
    cellXfs.startTag
        = WithAttribute(cellXfs.startTag, QStringLiteral("count"), QString::number(cellXfs.items.size()));
    stylesDirty = true;
    const int index = int(cellXfs.items.size()) - 1;
    derivedStyles.insert(cacheKey, index);
    return QString::number(index);
}

namespace {

// Looks for the same markup before adding, so equal fonts and borders share an entry. The item
// must come without leading white space, as only the entries of the list are trimmed for the
// comparison.
int AddItem(TXmlContainer& container, const QString& item)
{
    for (size_t i = 0; i < container.items.size(); ++i)
        if (Trimmed(container.items[i]) == item) return int(i);
    container.items.push_back(item);
    container.startTag
        = WithAttribute(container.startTag, QStringLiteral("count"), QString::number(container.items.size()));
    return int(container.items.size()) - 1;
}

}  // namespace

// The cell gets a new format that differs from its old one in the border alone. Every cell using
// the old format keeps its look.
void TWorkbook::setBottomBorder(int sheet, int row, int column, int weight)
{
    TCell& c = d->touchCell(d->sheetAt(sheet), row, column);
    const QString style = BorderStyleName(weight);
    const QString index = d->deriveStyle(c.style, QStringLiteral("bottom:") + style, [&](const QString& xf) {
        // A missing id reads as 0, and one beyond the list starts from an empty border.
        const int borderId = AttributeOf(xf, QStringLiteral("borderId")).toInt();
        const QString border = borderId >= 0 && size_t(borderId) < d->borders.items.size()
            ? d->borders.items[size_t(borderId)]
            : QStringLiteral("<border/>");
        if (d->borders.startTag.isEmpty())
            throw EWorkbookError(QStringLiteral("Sešit %1 nemá okraje buněk.").arg(m_fileName));
        const int id = AddItem(d->borders, WithBottomBorder(border, style));
        // The apply flag tells spreadsheet programs to use the border of this format and not that
        // of the named style beneath it.
        return WithAttribute(WithAttribute(xf, QStringLiteral("borderId"), QString::number(id)),
            QStringLiteral("applyBorder"), QStringLiteral("1"));
    });
    c.style = index.toInt();
}

// Works in two ways. For a part of a plain text the font is stored as formatted runs inside the
// cell; for the whole text, or a cell with another kind of content or a formula, the style of the
// cell is changed and the character range is ignored.
void TWorkbook::setCharactersFont(
    int sheet, int row, int column, int first, int length, const TFontFace& font)
{
    TSheetData& s = d->sheetAt(sheet);
    TCell& c = d->touchCell(s, row, column);
    const qsizetype size = c.value.size();
    // The first character counts from 1 and smaller values are raised to 1; the length is cut at
    // the end of the text. In "Hello world", first 7 and length 5 give from = 6 and to = 11.
    // Positions count UTF-16 units.
    const qsizetype from = std::max(first, 1) - 1;
    const qsizetype to = std::min<qsizetype>(size, from + std::max(length, 0));
    if (c.kind == TCellKind::String && c.formula < 0 && size > 0 && (from > 0 || to < size)) {
        if (from >= to) return;
        QString props;
        if (font.bold) props += QStringLiteral("<b/>");
        if (font.italic) props += QStringLiteral("<i/>");
        if (font.size > 0) props += QStringLiteral("<sz val=\"%1\"/>").arg(FontSize(font.size));
        if (!font.name.isEmpty())
            props += QStringLiteral("<rFont val=\"%1\"/>").arg(EscapeAttribute(font.name));
        // An empty piece writes no run, so a range at the start or end of the text leaves no empty
        // one behind.
        const auto run = [](const QString& text, const QString& rPr) {
            if (text.isEmpty()) return QString();
            return QStringLiteral("<r>")
                + (rPr.isEmpty() ? QString() : QStringLiteral("<rPr>") + rPr + QStringLiteral("</rPr>"))
                + QStringLiteral("<t xml:space=\"preserve\">") + EscapeText(EncodeEscapes(text))
                + QStringLiteral("</t></r>");
        };
        // The pieces before and after carry no properties and show in the font of the cell. The
        // runs are made from the plain text, so those of an earlier call are replaced.
        c.inlineXml = QStringLiteral("<is>") + run(c.value.left(from), QString())
            + run(c.value.mid(from, to - from), props) + run(c.value.mid(to), QString())
            + QStringLiteral("</is>");
        // The text now differs from the shared item in its formatting, so the link to it is cut.
        c.sharedString = -1;
        return;
    }
    // Names every property that WithFont() takes from the face, so different fonts cannot meet in
    // the cache.
    QString key = QStringLiteral("font:%1|%2|%3|%4")
                      .arg(font.name, FontSize(font.size))
                      .arg(font.bold)
                      .arg(font.italic);
    const QString index = d->deriveStyle(c.style, key, [&](const QString& xf) {
        const int fontId = AttributeOf(xf, QStringLiteral("fontId")).toInt();
        if (d->fonts.startTag.isEmpty())
            throw EWorkbookError(QStringLiteral("Sešit %1 nemá písma.").arg(m_fileName));
        const QString base = fontId >= 0 && size_t(fontId) < d->fonts.items.size()
            ? d->fonts.items[size_t(fontId)]
            : QStringLiteral("<font/>");
        const int id = AddItem(d->fonts, WithFont(base, font));
        return WithAttribute(WithAttribute(xf, QStringLiteral("fontId"), QString::number(id)),
            QStringLiteral("applyFont"), QStringLiteral("1"));
    });
    c.style = index.toInt();
}

// Follows the cell's format to its font. A missing cell or an invalid style counts as style 0, and
// without usable styles the default face comes back.
TFontFace TWorkbook::cellFont(int sheet, int row, int column) const
{
    const TCell* c = cell(sheet, row, column);
    int style = c ? c->style : 0;
    if (style < 0 || size_t(style) >= d->cellXfs.items.size()) style = 0;
    TFontFace face;
    if (d->cellXfs.items.empty()) return face;
    const int fontId
        = AttributeOf(Trimmed(d->cellXfs.items[size_t(style)]), QStringLiteral("fontId")).toInt();
    if (fontId < 0 || size_t(fontId) >= d->fonts.items.size()) return face;
    const QString raw = d->fonts.items[size_t(fontId)];
    face.name = ElementValue(raw, QStringLiteral("name"));
    face.size = ElementValue(raw, QStringLiteral("sz")).toDouble();
    face.bold = HasFlag(raw, QStringLiteral("b"));
    face.italic = HasFlag(raw, QStringLiteral("i"));
    return face;
}

// Gives the name of the line style, such as thin, or an empty text when the format has no bottom
// line.
QString TWorkbook::cellBottomBorder(int sheet, int row, int column) const
{
    const TCell* c = cell(sheet, row, column);
    int style = c ? c->style : 0;
    if (style < 0 || size_t(style) >= d->cellXfs.items.size()) style = 0;
    if (d->cellXfs.items.empty()) return QString();
    const int borderId
        = AttributeOf(Trimmed(d->cellXfs.items[size_t(style)]), QStringLiteral("borderId")).toInt();
    if (borderId < 0 || size_t(borderId) >= d->borders.items.size()) return QString();
    static const QRegularExpression bottom(QStringLiteral("<(\\w+:)?bottom\\b[^>]*>"));
    const QRegularExpressionMatch m = bottom.match(d->borders.items[size_t(borderId)]);
    return m.hasMatch() ? AttributeOf(m.captured(0), QStringLiteral("style")) : QString();
}

// Saving --------------------------------------------------------------------

QByteArray TWorkbook::TPrivate::sheetBytes(TSheetData& s)
{
    // Writes the model back into the sheet's document: cells, dimension, merges and breaks are
    // made anew and put over the old elements, while the other children stay as they are. New tags
    // take the prefix the part uses.
    const QString& p = s.doc.prefix;
    QString data;
    qsizetype cells = 0;
    for (const TRow& r : s.rows) cells += qsizetype(r.cells.size());
    // A rough guess of the final size, so that a large sheet does not make the text grow and be
    // copied many times.
    data.reserve(64 + qsizetype(s.rows.size()) * 48 + cells * 40);
    data += QLatin1Char('<') + p + QStringLiteral("sheetData>");
    int minRow = 0, maxRow = 0, minColumn = 0, maxColumn = 0;
    const QString cellOpen = QLatin1Char('<') + p + QStringLiteral("c r=\"");
    const QString cellClose = QStringLiteral("</") + p + QStringLiteral("c>");
    const QString vOpen = QLatin1Char('<') + p + QStringLiteral("v>");
    const QString vClose = QStringLiteral("</") + p + QStringLiteral("v>");
    for (const TRow& r : s.rows) {
        // A row without cells and properties says nothing and is left out.
        if (r.cells.empty() && r.attributes.isEmpty()) continue;
        const QString rowNumber = QString::number(r.row);
        data += QLatin1Char('<') + p + QStringLiteral("row r=\"") + rowNumber + QLatin1Char('"')
            + r.attributes;
        if (r.cells.empty()) {
            data += QStringLiteral("/>");
            continue;
        }
        data += QLatin1Char('>');
        for (const TCell& c : r.cells) {
            // 0 means nothing seen yet. The rows are sorted, so the first with a cell gives the
            // lowest row and the latest one the highest; columns have to be compared.
            if (minColumn == 0 || c.column < minColumn) minColumn = c.column;
            maxColumn = std::max(maxColumn, c.column);
            if (minRow == 0) minRow = r.row;
            maxRow = r.row;
            data += cellOpen;
            data += ColumnName(c.column);
            data += rowNumber;
            data += QLatin1Char('"');
            if (c.style >= 0) data += QStringLiteral(" s=\"") + QString::number(c.style) + QLatin1Char('"');
            const TFormula* f = c.formula >= 0 ? &formulas[size_t(c.formula)] : nullptr;
            // A stored result is valid only while its formula has not changed; a changed formula
            // is written without type and value.
            const bool cached = !f || !f->changed;
            QString type;
            if (cached) {
                switch (c.kind) {
                case TCellKind::String:
                    // A formula's text result is "str". A plain text refers to its shared item
                    // unless it has inline markup or no index, and is then written in the cell.
                    type = f ? QStringLiteral("str")
                             : (c.sharedString >= 0 && c.inlineXml.isEmpty() ? QStringLiteral("s")
                                                                             : QStringLiteral("inlineStr"));
                    break;
                case TCellKind::Boolean:
                    type = QStringLiteral("b");
                    break;
                case TCellKind::Error:
                    type = QStringLiteral("e");
                    break;
                default:
                    break;
                }
            }
            if (!type.isEmpty()) data += QStringLiteral(" t=\"") + type + QLatin1Char('"');
            data += c.otherAttributes;
            // A cell without value and formula is closed in place; it stays in the file for its
            // style and its other attributes.
            const bool empty = !f && (c.kind == TCellKind::Empty);
            if (empty) {
                data += QStringLiteral("/>");
                continue;
            }
            data += QLatin1Char('>');
            if (f) {
                data += QLatin1Char('<') + p + QLatin1Char('f');
                if (!f->ref.isEmpty())
                    data += QStringLiteral(" ref=\"") + EscapeAttribute(f->ref) + QLatin1Char('"');
                data += f->attributes + QLatin1Char('>') + EscapeText(f->text) + QStringLiteral("</") + p
                    + QStringLiteral("f>");
            }
            if (cached && c.kind != TCellKind::Empty) {
                if (type == QLatin1String("inlineStr")) {
                    data += c.inlineXml.isEmpty() ? QStringLiteral("<is><t xml:space=\"preserve\">")
                            + EscapeText(EncodeEscapes(c.value)) + QStringLiteral("</t></is>")
                                                  : c.inlineXml;
                } else if (type == QLatin1String("s")) {
                    data += vOpen + QString::number(c.sharedString) + vClose;
                } else {
                    // Numbers, booleans and error values go out as they were stored; a text result
                    // gets the character escapes that were decoded on loading.
                    data += vOpen
                        + EscapeText(type == QLatin1String("str") ? EncodeEscapes(c.value) : c.value)
                        + vClose;
                }
            }
            data += cellClose;
        }
        data += QStringLiteral("</") + p + QStringLiteral("row>");
    }
    data += QStringLiteral("</") + p + QStringLiteral("sheetData>");
    s.doc.put(QStringLiteral("sheetData"), data, kSheetOrder);
    // A sheet without cells gets A1, since the dimension has to name some cell.
    const QString dimension
        = minRow == 0 ? QStringLiteral("A1") : RangeName({minRow, minColumn, maxRow, maxColumn});
    s.doc.put(QStringLiteral("dimension"),
        QLatin1Char('<') + p + QStringLiteral("dimension ref=\"") + dimension + QStringLiteral("\"/>"),
        kSheetOrder);
    // With no merges the text passed on to put() is empty, not an element with a count of 0. The
    // breaks below follow the same rule.
    QString merges;
    if (!s.merges.empty()) {
        merges = QLatin1Char('<') + p + QStringLiteral("mergeCells count=\"")
            + QString::number(s.merges.size()) + QStringLiteral("\">");
        for (const TRange& m : s.merges)
            merges += QLatin1Char('<') + p + QStringLiteral("mergeCell ref=\"") + RangeName(m)
                + QStringLiteral("\"/>");
        merges += QStringLiteral("</") + p + QStringLiteral("mergeCells>");
    }
    s.doc.put(QStringLiteral("mergeCells"), merges, kSheetOrder);
    QString breaks;
    if (!s.breaks.empty()) {
        const QString n = QString::number(s.breaks.size());
        breaks = QLatin1Char('<') + p + QStringLiteral("rowBreaks count=\"") + n
            + QStringLiteral("\" manualBreakCount=\"") + n + QStringLiteral("\">");
        for (int b : s.breaks)
            breaks += QLatin1Char('<') + p + QStringLiteral("brk id=\"") + QString::number(b - 1)
                + QStringLiteral("\" max=\"16383\" man=\"1\"/>");
        breaks += QStringLiteral("</") + p + QStringLiteral("rowBreaks>");
    }
    s.doc.put(QStringLiteral("rowBreaks"), breaks, kSheetOrder);
    return s.doc.bytes();
}

namespace {

// Keeps the position of an entry that exists and appends one that does not.
void Replace(QList<archive::TMemoryEntry>& entries, const QString& name, const QByteArray& bytes)
{
    for (archive::TMemoryEntry& e : entries)
        if (e.name == name) {
            e.bytes = bytes;
            return;
        }
    entries.append({name, bytes});
}

QByteArray WithoutElement(const QByteArray& xml, const QString& pattern)
{
    QString text = QString::fromUtf8(xml);
    text.remove(QRegularExpression(pattern));
    return text.toUtf8();
}

}  // namespace

// Builds the whole package in memory from a copy of the parts as they were read. The dirty flags
// are left set, so a later call writes the same parts again from the model and the workbook can be
// edited further in between.
QByteArray TWorkbook::ToBytes(bool asTemplate)
{
    QList<archive::TMemoryEntry> entries = d->parts;
    // Records whether any sheet or formula has changed, which decides if the calculation chain is
    // dropped.
    bool structural = d->calcDirty;
    for (TSheetData& s : d->sheets)
        if (s.worksheet && s.dirty) {
            Replace(entries, s.part, d->sheetBytes(s));
            structural = true;
        }
    if (d->sstDirty) {
        // The file keeps two numbers: how many cells refer to shared texts and how many different
        // texts there are. The test matches the one by which sheetBytes() chooses a shared text.
        int refs = 0;
        for (const TSheetData& s : d->sheets)
            for (const TRow& r : s.rows)
                for (const TCell& c : r.cells)
                    if (c.kind == TCellKind::String && c.sharedString >= 0 && c.inlineXml.isEmpty()
                        && c.formula < 0)
                        ++refs;
        TXmlDoc doc = d->sstDoc;
        QString head
            = WithAttribute(doc.head, QStringLiteral("uniqueCount"), QString::number(d->sst.items.size()));
        head = WithAttribute(head, QStringLiteral("count"), QString::number(refs));
        QString tail = doc.tail;
        // A root closed in place cannot take the new items, so its tag is opened and a closing one
        // added.
        if (doc.selfClosed) {
            head.chop(2);
            head += QLatin1Char('>');
            tail = QStringLiteral("</") + doc.rootName + QLatin1Char('>') + tail;
        }
        QString all = head;
        // The items come from the grown list, not from the document, which still has the ones read
        // at the start; its other children follow after them.
        for (const QString& item : d->sst.items) all += item;
        for (const TXmlChild& c : doc.children)
            if (c.name != QLatin1String("si")) all += c.raw;
        all += tail;
        // A byte order mark at the start of the part is kept if there was one.
        Replace(entries, d->sstPart, (doc.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + all.toUtf8());
    }
    if (d->stylesDirty) {
        TXmlDoc doc = d->stylesDoc;
        // The three lists that can grow replace their old versions; number formats, fills and
        // named styles stay as read.
        doc.put(QStringLiteral("fonts"), d->fonts.raw(), kStylesOrder);
        doc.put(QStringLiteral("borders"), d->borders.raw(), kStylesOrder);
        doc.put(QStringLiteral("cellXfs"), d->cellXfs.raw(), kStylesOrder);
        Replace(entries, d->stylesPart, doc.bytes());
    }
    if (d->workbookDirty || d->calcDirty) {
        TXmlDoc doc = d->workbookDoc;
        const QString& p = doc.prefix;
        QString names;
        // All the names are written anew from the list, with the attributes kept from loading. If
        // there are none, the text stays empty.
        if (!m_names.empty()) {
            names = QLatin1Char('<') + p + QStringLiteral("definedNames>");
            for (const TDefinedName& n : m_names) {
                names += QLatin1Char('<') + p + QStringLiteral("definedName name=\"")
                    + EscapeAttribute(n.name) + QLatin1Char('"');
                if (n.localSheet >= 0) names += QStringLiteral(" localSheetId=\"%1\"").arg(n.localSheet);
                names += n.attributes + QLatin1Char('>') + EscapeText(n.text) + QStringLiteral("</") + p
                    + QStringLiteral("definedName>");
            }
            names += QStringLiteral("</") + p + QStringLiteral("definedNames>");
        }
        doc.put(QStringLiteral("definedNames"), names, kWorkbookOrder);
        // Changed formulas have no stored result, so the program opening the file is asked to
        // calculate everything. An existing calcPr keeps its other settings.
        if (d->calcDirty) {
            const int at = doc.find(QStringLiteral("calcPr"));
            const QString calc = at >= 0
                ? WithAttribute(
                    doc.children[size_t(at)].raw, QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"))
                : QLatin1Char('<') + p + QStringLiteral("calcPr fullCalcOnLoad=\"1\"/>");
            doc.put(QStringLiteral("calcPr"), calc, kWorkbookOrder);
        }
        Replace(entries, d->workbookPart, doc.bytes());
    }
    // The calculation chain lists the cells with formulas; once cells moved
    // it is wrong, and a spreadsheet program makes it anew without it.
    if (structural) {
        const QString relsName = RelsOf(d->workbookPart);
        for (archive::TMemoryEntry& e : entries) {
            if (e.name != relsName) continue;
            for (const TRelationship& r : ReadRelationships(e.bytes, e.name)) {
                if (!r.type.endsWith(kRelCalcChain) || r.external) continue;
                const QString part = ResolveTarget(d->workbookPart, r.target);
                entries.removeIf([&](const archive::TMemoryEntry& x) { return x.name == part; });
                e.bytes = WithoutElement(e.bytes,
                    QStringLiteral("<Relationship\\b[^>]*\\bId=\"%1\"[^>]*/>")
                        .arg(QRegularExpression::escape(r.id)));
                for (archive::TMemoryEntry& ct : entries)
                    if (ct.name == QLatin1String("[Content_Types].xml"))
                        ct.bytes = WithoutElement(ct.bytes,
                            QStringLiteral("<Override\\b[^>]*PartName=\"/%1\"[^>]*/>")
                                .arg(QRegularExpression::escape(part)));
                break;
            }
            break;
        }
    }
    for (archive::TMemoryEntry& ct : entries) {
        if (ct.name != QLatin1String("[Content_Types].xml")) continue;
        QString text = QString::fromUtf8(ct.bytes);
        const QString before = text;
        // The content type must agree with the file name: a template opened and then saved as a
        // workbook would otherwise be refused or opened as a template. Types with macros have a
        // pair of their own.
        if (asTemplate) {
            text.replace(QLatin1String("spreadsheetml.sheet.main+xml"),
                QLatin1String("spreadsheetml.template.main+xml"));
            text.replace(QLatin1String("ms-excel.sheet.macroEnabled.main+xml"),
                QLatin1String("ms-excel.template.macroEnabled.main+xml"));
        } else {
            text.replace(QLatin1String("spreadsheetml.template.main+xml"),
                QLatin1String("spreadsheetml.sheet.main+xml"));
            text.replace(QLatin1String("ms-excel.template.macroEnabled.main+xml"),
                QLatin1String("ms-excel.sheet.macroEnabled.main+xml"));
        }
        if (text != before) ct.bytes = text.toUtf8();
    }
    try {
        return archive::ArchiveBytes(entries);
    } catch (const archive::EArchiveError& e) {
        throw EWorkbookError(e.Message());
    }
}

// The package is complete before the file is written, so a failure while building it leaves the
// old file as it was. The new name is taken over only after the write has succeeded.
void TWorkbook::Save(const QString& path)
{
    const QByteArray bytes = ToBytes(IsTemplateFileName(path));
    try {
        archive::WriteFileAtomically(path, bytes);
    } catch (const archive::EArchiveError& e) {
        throw EWorkbookError(QStringLiteral("Sešit %1 nelze uložit: %2").arg(path, e.Message()));
    }
    m_fileName = path;
}

}  // namespace dx::workbook
