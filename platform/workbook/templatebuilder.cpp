/*
 * Turns a line-by-line text description into the parts of an Office Open XML spreadsheet package.
 * The first half of BuildWorkbookParts reads the statements into sheet specs, a style list and a
 * list of defined names; the second half writes these out as XML held in memory. Statements act on
 * the last sheet of the list, so their order matters: a style must be defined before a cell uses
 * it. Cells refer to styles and shared texts by position, so both lists are written in the order
 * they were collected. BuildWorkbookFile packs the parts into a file.
 */
#include "platform/workbook/templatebuilder.h"

#include "platform/workbook/cellref.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xmlparts.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace dx::workbook {

namespace {

// A zero size or an empty text means the property was not given: the writer then falls back to
// Arial, size 10, no border and number format 0. The border text is copied as it stands to all
// four sides.
struct TStyle {
    bool bold = false, italic = false, wrap = false, center = false;
    double size = 0;
    QString face;
    QString border;
    QString format;
};

// The style is an index into the styles vector, 0 being the default. An empty kind is a cell
// without a value; it is still written, so that its style shows.
struct TCellSpec {
    int style = 0;
    QString kind;  // s, n, b, f
    QString value;
};

// Rows and columns count from 1. The ordered maps bring rows and cells into ascending order, as
// the file format wants them, whatever order the statements came in. A repeated cell, width or
// height statement replaces the earlier one.
struct TSheetSpec {
    QString name;
    std::map<int, std::map<int, TCellSpec>> cells;
    std::map<int, double> heights;
    std::map<int, double> widths;
    QStringList merges;
    std::vector<int> breaks;
    QStringList conditional;  // range \t formula
    bool landscape = false;
    bool fitWidth = false;  // printed one page wide, as many pages down as it takes
};

// Being noreturn, it lets the callers go on with the checked value without an else branch. The
// line number counts from 1, as a text editor shows it.
[[noreturn]] void Bad(int line, const QString& why)
{
    throw EWorkbookError(QStringLiteral("Popis sešitu, řádek %1: %2").arg(line).arg(why));
}

// Sheet names other than plain ASCII identifiers need quotes in a reference, with inner quotes
// doubled: List1 stays as it is, while Jan's list becomes 'Jan''s list'.
QString QuoteSheet(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch()) return name;
    QString quoted = name;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Gives the fixed form of a cell or range: B2 becomes $B$2, and B2:C5 becomes $B$2:$C$5. A
// reference that cannot be read gives an empty text, which the name statement reports as an error.
QString Absolute(const QString& ref)
{
    TRange r;
    if (!ParseRange(ref, r)) return QString();
    QString text = CellName(r.row1, r.column1, true, true);
    if (r.row1 != r.row2 || r.column1 != r.column2)
        text += QLatin1Char(':') + CellName(r.row2, r.column2, true, true);
    return text;
}

// Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 is written as
// 0.3. The decimal separator is a dot in any locale.
QString Number(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// The optional flag is set once the whole description has been read, so a statement that throws
// leaves the caller's value untouched.
QList<archive::TMemoryEntry> BuildWorkbookParts(const QString& description, bool* isTemplate)
{
    bool asTemplate = false;
    std::vector<TSheetSpec> sheets;
    std::map<QString, int> styleIndex;
    // Entry 0 is the default style, so the first named style gets index 1 and an unstyled cell can
    // keep 0.
    std::vector<TStyle> styles(1);
    QStringList names;  // name \t text
    // The sheet List1 is made on first need: a description that opens with a sheet statement gets
    // no stray List1, while a cell before any sheet statement lands there.
    const auto current = [&]() -> TSheetSpec& {
        if (sheets.empty()) sheets.push_back({QStringLiteral("List1"), {}, {}, {}, {}, {}, {}});
        return sheets.back();
    };
    const QStringList lines = description.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // A statement is split in two ways: rest keeps the inner spacing that texts and formulas
        // need, while words cuts at blanks for statements of fixed form.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString verb = blank < 0 ? line : line.left(blank);
        QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (verb == QLatin1String("template")) {
            asTemplate = true;
        } else if (verb == QLatin1String("sheet")) {
            if (rest.isEmpty()) Bad(lineNo, QStringLiteral("list bez názvu"));
            // A sheet named again is worked on again.
            auto same = std::find_if(sheets.begin(), sheets.end(),
                [&](const TSheetSpec& s) { return s.name.compare(rest, Qt::CaseInsensitive) == 0; });
            if (same != sheets.end()) {
                // The named sheet moves to the end because current() takes the last one. With
                // sheets A, B, C, naming A again gives B, C, A; the tabs are written in this order
                // too.
                std::rotate(same, same + 1, sheets.end());
                continue;
            }
            sheets.push_back({rest, {}, {}, {}, {}, {}, {}});
        } else if (verb == QLatin1String("style")) {
            if (words.isEmpty()) Bad(lineNo, QStringLiteral("styl bez názvu"));
            TStyle st;
            // The words were cut at blanks, so a property's value cannot contain a space; the part
            // after the space would be read as another property and refused.
            for (const QString& w : words.mid(1)) {
                if (w == QLatin1String("bold"))
                    st.bold = true;
                else if (w == QLatin1String("italic"))
                    st.italic = true;
                else if (w == QLatin1String("wrap"))
                    st.wrap = true;
                else if (w == QLatin1String("center"))
                    st.center = true;
                else if (w.startsWith(QLatin1String("size=")))
                    st.size = w.mid(5).toDouble();
                else if (w.startsWith(QLatin1String("font=")))
                    st.face = w.mid(5);
                else if (w.startsWith(QLatin1String("border=")))
                    st.border = w.mid(7);
                else if (w.startsWith(QLatin1String("format=")))
                    st.format = w.mid(7);
                else
                    Bad(lineNo, QStringLiteral("neznámá vlastnost stylu „%1“").arg(w));
            }
            // A style defined again gets a new entry, and the name points to it from here on.
            // Cells read earlier hold the old index and keep the old look.
            styleIndex[words[0]] = int(styles.size());
            styles.push_back(st);
        } else if (verb == QLatin1String("width") || verb == QLatin1String("height")) {
            bool ok = false;
            // For a missing second word value() gives an empty text, which fails the conversion.
            // The first word is read only after the count has been checked.
            const double v = words.value(1).toDouble(&ok);
            if (words.size() != 2 || !ok || v < 0) Bad(lineNo, QStringLiteral("chybná velikost"));
            if (verb == QLatin1String("width")) {
                const int c = ColumnNumber(words[0]);
                if (c == 0) Bad(lineNo, QStringLiteral("chybný sloupec"));
                current().widths[c] = v;
            } else {
                // A text that is no number converts to 0, so the range check below refuses it as
                // well.
                const int r = words[0].toInt();
                if (r < 1 || r > kMaxRow) Bad(lineNo, QStringLiteral("chybný řádek"));
                current().heights[r] = v;
            }
        } else if (verb == QLatin1String("cell")) {
            int row = 0, column = 0;
            if (words.isEmpty() || !ParseCell(words[0], row, column))
                Bad(lineNo, QStringLiteral("chybná buňka"));
            // The value is cut from rest and not taken from words, so that blanks inside a quoted
            // text or a formula survive.
            rest = rest.mid(words[0].size()).trimmed();
            TCellSpec cell;
            if (rest.startsWith(QLatin1String("style="))) {
                const qsizetype end = rest.indexOf(QLatin1Char(' '));
                // In "style=Bold 5" the blank is at 10, so the name is the 4 characters from 6 on.
                // Without a blank the name runs to the end and the cell has no value.
                const QString name = rest.mid(6, end < 0 ? -1 : end - 6);
                if (!styleIndex.count(name)) Bad(lineNo, QStringLiteral("neznámý styl „%1“").arg(name));
                cell.style = styleIndex[name];
                rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
            }
            if (rest.startsWith(QLatin1Char('"'))) {
                // The size check refuses a lone quote, which would otherwise count as both the
                // opening and the closing one.
                if (rest.size() < 2 || !rest.endsWith(QLatin1Char('"')))
                    Bad(lineNo, QStringLiteral("neukončený text"));
                cell.kind = QStringLiteral("s");
                // The outer quotes go and each doubled quote inside becomes a single one, so "a
                // ""b""" gives the text a "b".
                cell.value = rest.mid(1, rest.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            } else if (rest.startsWith(QLatin1Char('='))) {
                cell.kind = QStringLiteral("f");
                // The equals sign is dropped because the file keeps formulas without it.
                cell.value = rest.mid(1);
            } else if (rest == QLatin1String("true") || rest == QLatin1String("false")) {
                cell.kind = QStringLiteral("b");
                cell.value = rest == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (rest.isEmpty()) {
                cell.kind = QString();
            } else {
                bool ok = false;
                const double v = rest.toDouble(&ok);
                if (!ok) Bad(lineNo, QStringLiteral("chybná hodnota „%1“").arg(rest));
                cell.kind = QStringLiteral("n");
                // The number is written anew from its value, not copied: 1.50 is stored as 1.5.
                cell.value = Number(v);
            }
            current().cells[row][column] = cell;
        } else if (verb == QLatin1String("name")) {
            // A missing reference gives an empty target and ends in the same error as an
            // unreadable one. On a sheet called List 1, "name Total B2" is kept as Total, a tab,
            // and 'List 1'!$B$2.
            const QString target = Absolute(words.value(1));
            if (words.size() != 2 || target.isEmpty()) Bad(lineNo, QStringLiteral("chybný název"));
            names.append(
                words[0] + QLatin1Char('\t') + QuoteSheet(current().name) + QLatin1Char('!') + target);
        } else if (verb == QLatin1String("merge")) {
            TRange r;
            if (words.size() != 1 || !ParseRange(words[0], r)) Bad(lineNo, QStringLiteral("chybná oblast"));
            current().merges.append(RangeName(r));
        } else if (verb == QLatin1String("page")) {
            if (words.isEmpty()) Bad(lineNo, QStringLiteral("chybné nastavení stránky"));
            // The options apply from left to right, so with both orientations on the line the last
            // one wins.
            for (const QString& w : words) {
                if (w == QLatin1String("landscape"))
                    current().landscape = true;
                else if (w == QLatin1String("portrait"))
                    current().landscape = false;
                else if (w == QLatin1String("fitwidth"))
                    current().fitWidth = true;
                else
                    Bad(lineNo, QStringLiteral("chybné nastavení stránky"));
            }
        } else if (verb == QLatin1String("break")) {
            const int r = words.value(0).toInt();
            // Row 1 is refused because no page can end above it. A missing or unreadable row
            // converts to 0 and is refused too.
            if (r < 2 || r > kMaxRow) Bad(lineNo, QStringLiteral("chybný řádek"));
            current().breaks.push_back(r);
        } else if (verb == QLatin1String("format")) {
            TRange r;
            if (words.size() < 3 || words[0] != QLatin1String("conditional") || !ParseRange(words[1], r)
                || !words[2].startsWith(QLatin1Char('=')))
                Bad(lineNo, QStringLiteral("chybný podmíněný formát"));
            // The formula may contain blanks, so it is taken from the first equals sign to the end
            // of the line: "format conditional A1:B9 =A1 > 5" keeps "A1 > 5".
            const qsizetype at = rest.indexOf(QLatin1Char('='));
            current().conditional.append(RangeName(r) + QLatin1Char('\t') + rest.mid(at + 1));
        } else {
            Bad(lineNo, QStringLiteral("neznámý příkaz „%1“").arg(verb));
        }
    }
    // A workbook needs at least one sheet, so a description without any statement for a sheet
    // still ends up with an empty List1.
    current();
    if (isTemplate) *isTemplate = asTemplate;

    // Shared strings.
    QStringList strings;
    // Equal texts share one entry. The hash gives each text its position in the list, which is
    // what the cells write later.
    QHash<QString, int> stringIndex;
    for (TSheetSpec& s : sheets)
        for (auto& [r, row] : s.cells)
            for (auto& [c, cell] : row)
                if (cell.kind == QLatin1String("s") && !stringIndex.contains(cell.value)) {
                    stringIndex.insert(cell.value, int(strings.size()));
                    strings.append(cell.value);
                }

    const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    const QString main = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QList<archive::TMemoryEntry> parts;
    const auto add = [&](const QString& name, const QString& text) { parts.append({name, text.toUtf8()}); };

    // The content type of the workbook part is what tells a template from an ordinary workbook
    // inside the package; the sheets follow below with one entry each.
    QString types = decl
        + QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.%1.main+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" "
            "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "<Override PartName=\"/docProps/app.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>")
              .arg(asTemplate ? QStringLiteral("template") : QStringLiteral("sheet"));
    for (size_t i = 0; i < sheets.size(); ++i)
        types += QStringLiteral(
            "<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(i + 1);
    types += QStringLiteral("</Types>");
    add(QStringLiteral("[Content_Types].xml"), types);
    add(QStringLiteral("_rels/.rels"),
        decl
            + QStringLiteral(
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"xl/workbook.xml\"/>"
                "<Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                "core-properties\" Target=\"docProps/core.xml\"/>"
                "<Relationship Id=\"rId3\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "extended-properties\" Target=\"docProps/app.xml\"/>"
                "</Relationships>"));
    add(QStringLiteral("docProps/core.xml"),
        decl
            + QStringLiteral(
                "<cp:coreProperties "
                "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Dendrix24</dc:creator></"
                "cp:coreProperties>"));
    add(QStringLiteral("docProps/app.xml"),
        decl
            + QStringLiteral(
                "<Properties "
                "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                "<Application>Dendrix24</Application></Properties>"));

    QString workbook = decl
        + QStringLiteral(
            "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView/></bookViews><sheets>")
              .arg(main, rel);
    QString wbRels = decl
        + QStringLiteral(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // Position i gives the same number i + 1 to the sheet id, the relationship id and the file
    // name, which ties the sheet list, the relationships and the parts together.
    for (size_t i = 0; i < sheets.size(); ++i) {
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                        .arg(EscapeAttribute(sheets[i].name))
                        .arg(i + 1);
        wbRels += QStringLiteral("<Relationship Id=\"rId%1\" "
                                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                 "worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                      .arg(i + 1);
    }
    workbook += QStringLiteral("</sheets>");
    // The container is left out when there are no names, since the format does not allow an empty
    // one.
    if (!names.isEmpty()) {
        workbook += QStringLiteral("<definedNames>");
        for (const QString& n : names) {
            const QStringList p = n.split(QLatin1Char('\t'));
            workbook += QStringLiteral("<definedName name=\"%1\">%2</definedName>")
                            .arg(EscapeAttribute(p[0]), EscapeText(p[1]));
        }
        workbook += QStringLiteral("</definedNames>");
    }
    workbook += QStringLiteral("<calcPr calcId=\"191029\"/></workbook>");
    add(QStringLiteral("xl/workbook.xml"), workbook);
    const size_t n = sheets.size();
    // The sheets have taken the ids 1 to n, so the styles get n + 1 and the shared strings n + 2.
    // With two sheets these are rId3 and rId4.
    wbRels += QStringLiteral("<Relationship Id=\"rId%1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                             "styles\" Target=\"styles.xml\"/>")
                  .arg(n + 1);
    wbRels += QStringLiteral("<Relationship Id=\"rId%1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                             "sharedStrings\" Target=\"sharedStrings.xml\"/>")
                  .arg(n + 2);
    wbRels += QStringLiteral("</Relationships>");
    add(QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels);

    // Styles: font 0 is the default, each style its own font and border.
    QString numFmts, fonts, borders, xfs;
    int customFormats = 0;
    // Each style writes exactly one font, one border and one cell format, so its index serves for
    // all three lists. Skipping or sharing an entry would shift the later ones.
    for (size_t i = 0; i < styles.size(); ++i) {
        const TStyle& st = styles[i];
        fonts += QStringLiteral("<font>") + (st.bold ? QStringLiteral("<b/>") : QString())
            + (st.italic ? QStringLiteral("<i/>") : QString())
            + QStringLiteral(
                "<sz val=\"%1\"/><name val=\"%2\"/><family val=\"2\"/><charset val=\"238\"/></font>")
                  .arg(Number(st.size > 0 ? st.size : 10),
                      EscapeAttribute(st.face.isEmpty() ? QStringLiteral("Arial") : st.face));
        if (st.border.isEmpty())
            borders += QStringLiteral("<border><left/><right/><top/><bottom/><diagonal/></border>");
        else
            borders += QStringLiteral("<border><left style=\"%1\"><color indexed=\"64\"/></left><right "
                                      "style=\"%1\"><color indexed=\"64\"/></right>"
                                      "<top style=\"%1\"><color indexed=\"64\"/></top><bottom "
                                      "style=\"%1\"><color indexed=\"64\"/></bottom><diagonal/></border>")
                           .arg(EscapeAttribute(st.border));
        int fmt = 0;
        if (!st.format.isEmpty()) {
            // Ids below 164 are kept for built-in number formats. Each style with a format code
            // takes the next free id: 164, 165 and so on.
            fmt = 164 + customFormats++;
            numFmts += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                           .arg(fmt)
                           .arg(EscapeAttribute(st.format));
        }
        // The same argument fills the font id and the border id, as both lists run in step with
        // the styles.
        xfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"0\" borderId=\"%2\" xfId=\"0\"")
                   .arg(fmt)
                   .arg(i);
        if (i > 0) xfs += QStringLiteral(" applyFont=\"1\" applyBorder=\"1\"");
        if (fmt) xfs += QStringLiteral(" applyNumberFormat=\"1\"");
        if (st.wrap || st.center)
            xfs += QStringLiteral(" applyAlignment=\"1\"><alignment%1%2/></xf>")
                       .arg(st.center ? QStringLiteral(" horizontal=\"center\"") : QString(),
                           st.wrap ? QStringLiteral(" wrapText=\"1\"") : QString());
        else
            xfs += QStringLiteral("/>");
    }
    QString stylesXml = decl + QStringLiteral("<styleSheet xmlns=\"%1\">").arg(main);
    if (customFormats)
        stylesXml += QStringLiteral("<numFmts count=\"%1\">%2</numFmts>").arg(customFormats).arg(numFmts);
    stylesXml += QStringLiteral("<fonts count=\"%1\">%2</fonts>").arg(styles.size()).arg(fonts);
    // Spreadsheet programs expect the first two fills to be these two patterns. The cell formats
    // above use fill 0, so none of them is shaded.
    stylesXml += QStringLiteral(
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>");
    stylesXml += QStringLiteral("<borders count=\"%1\">%2</borders>").arg(styles.size()).arg(borders);
    stylesXml += QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                                "borderId=\"0\"/></cellStyleXfs>");
    stylesXml += QStringLiteral("<cellXfs count=\"%1\">%2</cellXfs>").arg(styles.size()).arg(xfs);
    stylesXml += QStringLiteral(
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
    // This single bold format is what the conditional formats of the sheets point to with dxfId 0.
    stylesXml += QStringLiteral("<dxfs count=\"1\"><dxf><font><b/></font></dxf></dxfs></styleSheet>");
    add(QStringLiteral("xl/styles.xml"), stylesXml);

    QString sst
        = decl + QStringLiteral("<sst xmlns=\"%1\" uniqueCount=\"%2\">").arg(main).arg(strings.size());
    // Without the preserve attribute a reader may strip blanks at the start and end of a text.
    for (const QString& s : strings)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">") + EscapeText(s) + QStringLiteral("</t></si>");
    sst += QStringLiteral("</sst>");
    add(QStringLiteral("xl/sharedStrings.xml"), sst);

    for (size_t i = 0; i < sheets.size(); ++i) {
        const TSheetSpec& s = sheets[i];
        QString x = decl + QStringLiteral("<worksheet xmlns=\"%1\" xmlns:r=\"%2\">").arg(main, rel);
        // The fit settings in pageSetup take effect only with this flag. There, width 1 and height
        // 0 mean one page across and as many down as needed.
        if (s.fitWidth) x += QStringLiteral("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>");
        // Starting from 1 gives a sheet without cells the dimension A1:A1.
        int maxRow = 1, maxColumn = 1;
        for (const auto& [r, row] : s.cells)
            for (const auto& [c, cell] : row)
                maxRow = std::max(maxRow, r), maxColumn = std::max(maxColumn, c);
        x += QStringLiteral("<dimension ref=\"A1:%1\"/>").arg(CellName(maxRow, maxColumn));
        x += QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"%1/></sheetViews>")
                 .arg(i == 0 ? QStringLiteral(" tabSelected=\"1\"") : QString());
        x += QStringLiteral("<sheetFormatPr defaultRowHeight=\"12.75\"/>");
        if (!s.widths.empty()) {
            x += QStringLiteral("<cols>");
            for (const auto& [c, w] : s.widths)
                x += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                         .arg(c)
                         .arg(Number(w));
            x += QStringLiteral("</cols>");
        }
        x += QStringLiteral("<sheetData>");
        // Collects the rows that have cells or a height of their own, in ascending order, so a row
        // with just a height is written as well.
        std::map<int, int> rowsUsed;
        for (const auto& [r, row] : s.cells) rowsUsed[r] = 1;
        for (const auto& [r, h] : s.heights) rowsUsed[r] = 1;
        for (const auto& [r, used] : rowsUsed) {
            x += QStringLiteral("<row r=\"%1\"").arg(r);
            if (s.heights.count(r))
                x += QStringLiteral(" ht=\"%1\" customHeight=\"1\"").arg(Number(s.heights.at(r)));
            x += QLatin1Char('>');
            if (s.cells.count(r)) {
                for (const auto& [c, cell] : s.cells.at(r)) {
                    x += QStringLiteral("<c r=\"%1\"").arg(CellName(r, c));
                    // Style 0 is the default and needs no attribute.
                    if (cell.style) x += QStringLiteral(" s=\"%1\"").arg(cell.style);
                    if (cell.kind == QLatin1String("s"))
                        x += QStringLiteral(" t=\"s\"><v>%1</v></c>").arg(stringIndex.value(cell.value));
                    else if (cell.kind == QLatin1String("n"))
                        x += QStringLiteral("><v>%1</v></c>").arg(cell.value);
                    else if (cell.kind == QLatin1String("b"))
                        x += QStringLiteral(" t=\"b\"><v>%1</v></c>").arg(cell.value);
                    else if (cell.kind == QLatin1String("f"))
                        x += QStringLiteral("><f>%1</f></c>").arg(EscapeText(cell.value));
                    else
                        x += QStringLiteral("/>");
                }
            }
            x += QStringLiteral("</row>");
        }
        x += QStringLiteral("</sheetData>");
        if (!s.merges.isEmpty()) {
            x += QStringLiteral("<mergeCells count=\"%1\">").arg(s.merges.size());
            for (const QString& m : s.merges) x += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(m);
            x += QStringLiteral("</mergeCells>");
        }
        // Priorities count from 1 on each sheet, so an earlier statement comes before a later one.
        int priority = 1;
        for (const QString& cf : s.conditional) {
            const QStringList p = cf.split(QLatin1Char('\t'));
            x += QStringLiteral("<conditionalFormatting sqref=\"%1\"><cfRule type=\"expression\" dxfId=\"0\" "
                                "priority=\"%2\"><formula>%3</formula></cfRule></conditionalFormatting>")
                     .arg(p[0])
                     .arg(priority++)
                     .arg(EscapeText(p[1]));
        }
        // The order of the elements in a worksheet is fixed by the format: merges and conditional
        // formats come before the margins, page breaks after the page setup.
        x += QStringLiteral("<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                            "header=\"0.3\" footer=\"0.3\"/>");
        x += QStringLiteral("<pageSetup paperSize=\"9\"%1 orientation=\"%2\"/>")
                 .arg(s.fitWidth ? QStringLiteral(" fitToWidth=\"1\" fitToHeight=\"0\"") : QString(),
                     s.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        if (!s.breaks.empty()) {
            x += QStringLiteral("<rowBreaks count=\"%1\" manualBreakCount=\"%1\">").arg(s.breaks.size());
            // The file stores the row above the break, the description the row below it: "break 5"
            // is written as id 4.
            for (int b : s.breaks) x += QStringLiteral("<brk id=\"%1\" max=\"16383\" man=\"1\"/>").arg(b - 1);
            x += QStringLiteral("</rowBreaks>");
        }
        x += QStringLiteral("</worksheet>");
        add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), x);
    }
    return parts;
}

// The parts are complete before the file is touched, so a faulty description leaves an existing
// file alone. Archive errors are turned into EWorkbookError, and callers have one type to catch
// for both steps.
void BuildWorkbookFile(const QString& description, const QString& path)
{
    const QList<archive::TMemoryEntry> parts = BuildWorkbookParts(description);
    try {
        archive::WriteArchiveEntries(path, parts);
    } catch (const archive::EArchiveError& e) {
        throw EWorkbookError(e.Message());
    }
}

}  // namespace dx::workbook
