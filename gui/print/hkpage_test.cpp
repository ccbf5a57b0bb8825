// The management book's page: text boxes and word wrap, the page header in
// its forms and languages, the footer.
#include "gui/print/hkfixture_test.h"

#include "core/model/properties.h"
#include "core/text/textutils.h"

namespace {

// The tests draw on the fixture's m_canvas, which records calls instead of painting, so they check
// the recorded texts, positions and drawing state. The cases in a loop clear the canvas first;
// without that the counts and indexes would take in the calls of the case before.
class HKPage : public HKFixture {
protected:
    // The stand's full header drawn at the top of a page.
    THKContext DrawnHeader(TPorost* stand, const THKOptions& o)
    {
        // The context is returned by value so that a test can still read what layout and drawing
        // left in it, such as the columns, the inset and the cell colour.
        THKContext c = Context(stand, o);
        HKSetDensity(c);
        c.top = 40;
        LayoutHospKnihaColumns(c);
        // With these arguments the header has its description and is really drawn;
        // HeaderFormsAndMeasuring tries the other combinations.
        DrawHospKnihaHeader(c, true, false);
        return c;
    }
};

// The texts of the recorded calls and their extents.
std::vector<const TCanvasOp*> TextOps(const TRecordingCanvas& canvas)
{
    // The pointers refer to entries of the canvas's own list, so take them after the drawing and
    // drop them before the next Clear or drawing call.
    std::vector<const TCanvasOp*> out;
    for (const TCanvasOp& op : canvas.Ops())
        if (op.kind == TCanvasOp::Text) out.push_back(&op);
    return out;
}

TEST_F(HKPage, WrappedBoxBreaksWordsThatDoNotFitAndNeverLoops)
{
    THKContext c = Context(Stand(0));
    HKSetDensity(c);
    HKFont(c, 9, true);
    struct Case {
        QString text;
        int width;  // in widths of "M"
    };
    const QString longWord = QStringLiteral("Nejnepravděpodobnějšími");
    // The first text can break at its blanks. The long word alone has to be cut inside, and with "
    // a " between two of them both kinds of break meet. The zero width leaves room for nothing,
    // yet the call must still end.
    for (const Case& k : {Case {QStringLiteral("jedna dva tři čtyři pět šest sedm"), 6}, Case {longWord, 3},
             Case {longWord + QStringLiteral(" a ") + longWord, 4}, Case {QStringLiteral("M"), 0}}) {
        m_canvas.Clear();
        // The width is measured after HKFont, because the width of "M" depends on the font now set
        // on the canvas.
        const int width = k.width * m_canvas.TextWidth(QStringLiteral("M"));
        bool fitsAbove = false, lastFits = false;
        // The box is one unit wider than the width the lines are held to below. The bottom at
        // 10000 keeps the height out of play, which is why fitsAbove has to be true.
        const int y = HKWrappedBox(c, 100, 100 + width + 1, 50, 10000, k.text, true, fitsAbove, lastFits);
        const auto ops = TextOps(m_canvas);
        ASSERT_FALSE(ops.empty()) << k.text.toStdString();
        QString joined;
        for (const TCanvasOp* op : ops) {
            // In a box of no width the one letter must stick out, so the limit is checked for real
            // widths only.
            if (k.width > 0) {
                EXPECT_LE(op->width, width) << op->text.toStdString();
            }
            EXPECT_EQ(op->at.x(), 100);
            joined += op->text;
        }
        // Nothing is lost; the lines follow one another by the text height.
        EXPECT_EQ(joined.remove(QLatin1Char(' ')), QString(k.text).remove(QLatin1Char(' ')))
            << k.text.toStdString();
        // The result is the y just under the last line: three lines give 50 plus three text
        // heights.
        EXPECT_EQ(y, 50 + int(ops.size()) * m_canvas.TextHeight(QStringLiteral("Ág")));
        EXPECT_TRUE(fitsAbove);
        // lastFits concerns the width here: it is false only for the "M" that is wider than its
        // box.
        EXPECT_EQ(lastFits, k.width > 0);
    }
}

TEST_F(HKPage, WrappedBoxHonoursTheLineMarkerMeasuresWithoutDrawingAndReportsTheBottom)
{
    THKContext c = Context(Stand(0));
    HKFont(c, 9, false);
    const int h = m_canvas.TextHeight(QStringLiteral("Ág"));
    bool fitsAbove = false, lastFits = false;
    // "@$&" forces a line break, so the box needs three lines and gets exactly three text heights.
    // An exact fit counts as fitting, and the false argument asks for measuring without drawing.
    int y = HKWrappedBox(c, 0, 2000, 10, 10 + 3 * h, QStringLiteral("a@$&b@$&c"), false, fitsAbove, lastFits);
    EXPECT_EQ(y, 10 + 3 * h);
    EXPECT_TRUE(fitsAbove);
    EXPECT_TRUE(m_canvas.Ops().empty());
    // One unit less and the bottom is reported as passed, but all three lines are drawn all the
    // same. A caller has to look at the flag itself.
    y = HKWrappedBox(c, 0, 2000, 10, 10 + 3 * h - 1, QStringLiteral("a@$&b@$&c"), true, fitsAbove, lastFits);
    EXPECT_FALSE(fitsAbove);
    ASSERT_EQ(m_canvas.Texts(), (std::vector<QString> {"a", "b", "c"}));
    // The context's suppression wins over the draw argument, which is still true in this call.
    c.outputSuppressed = true;
    m_canvas.Clear();
    HKWrappedBox(c, 0, 2000, 10, 10000, QStringLiteral("a b"), true, fitsAbove, lastFits);
    EXPECT_TRUE(m_canvas.Ops().empty());
}

TEST_F(HKPage, FittedBoxShrinksToSevenPointsAtMostAndRestoresTheFont)
{
    THKContext c = Context(Stand(0));
    HKFont(c, 12, false);
    // The height at 12 points is the yardstick: two lines in one and a half such heights leave
    // each line at most three quarters of it.
    const int h12 = m_canvas.TextHeight(QStringLiteral("Ág"));
    // Two lines in little more than one line of 12 points: a smaller font.
    HKFittedBox(c, 0, 2000, 0, h12 + h12 / 2, QStringLiteral("první@$&druhý"));
    ASSERT_EQ(m_canvas.Ops().size(), 2u);
    // The recorded state tells the font used for the text, while State() tells the font left on
    // the canvas afterwards. The first must be smaller, the second unchanged.
    EXPECT_LT(m_canvas.Ops()[0].state.fontSize, 12);
    EXPECT_GE(m_canvas.Ops()[0].state.fontSize, 7);
    EXPECT_EQ(m_canvas.State().fontSize, 12);
    // Never below 7 points, however little room there is.
    m_canvas.Clear();
    HKFittedBox(c, 0, 2000, 0, 1, QStringLiteral("a@$&b@$&c@$&d"));
    EXPECT_EQ(m_canvas.Ops()[0].state.fontSize, 7);
    EXPECT_EQ(m_canvas.State().fontSize, 12);
}

TEST_F(HKPage, LastWordWrapDropsWordsUntilTheRestFits)
{
    THKContext c = Context(Stand(0));
    HKFont(c, 9, false);
    // The cell is exactly as wide as the first two words, so this also checks that a text of equal
    // width still fits.
    const int width = m_canvas.TextWidth(QStringLiteral("jedna dva"));
    QString rest;
    EXPECT_EQ(
        HKLastWordWrap(c, QStringLiteral("jedna dva tři čtyři"), width, rest), QStringLiteral("jedna dva"));
    EXPECT_EQ(rest, QStringLiteral("tři čtyři"));
    // The rest still holds text from the call before, so this checks that it is emptied when
    // everything fits.
    EXPECT_EQ(HKLastWordWrap(c, QStringLiteral("jedna"), width, rest), QStringLiteral("jedna"));
    EXPECT_TRUE(rest.isEmpty());
    const QString word = QStringLiteral("jednadvatřičtyřipětšest");
    // A single word has no blank to drop, so it is cut between letters. Head and rest must join to
    // the same word, with nothing lost or added at the cut.
    const QString head = HKLastWordWrap(c, word, width, rest);
    EXPECT_LE(m_canvas.TextWidth(head), width);
    EXPECT_FALSE(head.isEmpty());
    EXPECT_EQ(head + rest, word);
    // A cell narrower than one letter still gives every call a letter.
    EXPECT_EQ(HKLastWordWrap(c, QStringLiteral("ab"), 0, rest), QStringLiteral("a"));
    EXPECT_EQ(rest, QStringLiteral("b"));
}

TEST_F(HKPage, HeaderLabelsByLanguage)
{
    struct Case {
        THKJazyk language;
        const char* compartment;
        const char* page;
        const char* region;
        const char* unit;
    };
    // The Austrian pages are expected to carry the same four labels as the German ones.
    for (const Case& k : {Case {THKJazyk::Cesky, "Oddělení:", "Strana:", "LO:", "LHC:"},
             Case {THKJazyk::Nemecky, "Abteilung:", "Seite:", "NWG:", "WWG:"},
             Case {THKJazyk::Rakousko, "Abteilung:", "Seite:", "NWG:", "WWG:"},
             Case {THKJazyk::Anglicky, "Compartment:", "Page No:", "NFR:", "FMPA:"}}) {
        m_canvas.Clear();
        THKOptions o;
        o.Jazyk = k.language;
        DrawnHeader(Stand(1), o);
        for (const char* label : {k.compartment, k.page, k.region, k.unit})
            EXPECT_EQ(CountText(QString::fromUtf8(label)), 1) << label;
        // The title of the description is Czech or English only; on German and Austrian pages
        // neither of the two may appear.
        EXPECT_EQ(CountText(QStringLiteral("Popis porostu:")), k.language == THKJazyk::Cesky ? 1 : 0);
        EXPECT_EQ(CountText(QStringLiteral("Stand description")), k.language == THKJazyk::Anglicky ? 1 : 0);
    }
}

// The edition that prints the management group: the owner cell's first row
// reads "Hosp.skup.:" (on Czech pages) and the stand's management group
// instead of the owner.
TEST_F(HKPage, TheManagementGroupEditionPrintsTheGroupInTheOwnerCell)
{
    struct Case {
        bool edition;
        THKJazyk language;
        const char* label;
        const char* otherLabel;  // must not be printed
        const char* value;
        const char* otherValue;  // must not be printed
    };
    // "3/14" is the owner, joined from MAJ_DRUH "3" and MAJ_KOD "14". The last case shows that the
    // edition changes the value in every language tried, but the label on the Czech page only.
    for (const Case& k : {Case {false, THKJazyk::Cesky, "Majitel:", "Hosp.skup.:", "3/14", "HS7"},
             Case {true, THKJazyk::Cesky, "Hosp.skup.:", "Majitel:", "HS7", "3/14"},
             Case {true, THKJazyk::Anglicky, "Property No:", "Hosp.skup.:", "HS7", "3/14"}}) {
        m_canvas.Clear();
        m_lhc->m_c.FVerzeProVRMDolvin = k.edition;
        TPorost* stand = Stand(1);
        SetPublishedPropText(stand, QStringLiteral("MAJ_KOD"), QStringLiteral("14"));
        SetPublishedPropText(stand, QStringLiteral("MAJ_DRUH"), QStringLiteral("3"));
        SetPublishedPropText(stand, QStringLiteral("HOS"), QStringLiteral("HS7"));
        THKOptions o;
        o.Jazyk = k.language;
        const THKContext c = DrawnHeader(stand, o);
        const std::string what = std::string(k.edition ? "edition, " : "") + k.label;
        EXPECT_EQ(CountText(QString::fromUtf8(k.label)), 1) << what;
        EXPECT_EQ(CountText(QString::fromUtf8(k.otherLabel)), 0) << what;
        EXPECT_EQ(CountText(QString::fromUtf8(k.otherValue)), 0) << what;
        // The value ends one inset before the owner cell's right edge, on
        // the label's row.
        const auto ops = TextOps(m_canvas);
        const auto label = std::find_if(ops.begin(), ops.end(),
            [&](const TCanvasOp* op) { return op->text == QString::fromUtf8(k.label); });
        const auto value = std::find_if(ops.begin(), ops.end(),
            [&](const TCanvasOp* op) { return op->text == QString::fromUtf8(k.value); });
        // Both iterators are used just below, so a missing text must stop the test here.
        ASSERT_TRUE(label != ops.end() && value != ops.end()) << what;
        EXPECT_EQ((*value)->at.y(), (*label)->at.y()) << what;
        EXPECT_EQ((*value)->at.x() + (*value)->width, c.cols.majRight - c.inset) << what;
    }
    m_lhc->m_c.FVerzeProVRMDolvin = false;
}

TEST_F(HKPage, HeaderFormsAndMeasuring)
{
    TPorost* stand = Stand(1);
    THKContext c = Context(stand);
    HKSetDensity(c);
    c.top = 40;
    c.pageBottom = 700;
    LayoutHospKnihaColumns(c);

    // The last argument asks for measuring only: nothing is drawn and the page number stays 0, but
    // usedY and remaining are set as if the header stood there.
    DrawHospKnihaHeader(c, true, true);
    EXPECT_TRUE(m_canvas.Ops().empty());
    EXPECT_EQ(c.pageNumber, 0);
    EXPECT_TRUE(c.firstBlockAfterHeader);
    const int measured = c.usedY;
    EXPECT_EQ(c.remaining, 700 - measured);

    // The drawing pass has to end at the measured y, or content planned from the measuring pass
    // would not match the page. Only this pass counts the page.
    DrawHospKnihaHeader(c, true, false);
    EXPECT_EQ(c.usedY, measured);
    EXPECT_EQ(c.pageNumber, 1);
    EXPECT_FALSE(m_canvas.Ops().empty());

    // The continuation has no description: it is lower by its rows.
    DrawHospKnihaHeader(c, false, false);
    EXPECT_LT(c.usedY, measured);
    // The header starts at c.top, 40, and takes two and a half lines: a line height of 20 would
    // give 90.
    EXPECT_EQ(c.usedY, 40 + 2 * c.lineHeight + c.lineHeight / 2);

    // A long description grows the header by whole lines.
    SetPublishedPropText(
        stand, QStringLiteral("POR_TEXT"), QString(QStringLiteral("dlouhý popis porostu ")).repeated(40));
    DrawHospKnihaHeader(c, true, true);
    EXPECT_GT(c.usedY, measured);
    EXPECT_EQ((c.usedY - measured) % c.lineHeight, 0);
}

TEST_F(HKPage, HeaderShowsAreasWithoutSwitchingTheRecords)
{
    // The separator is a setting outside the fixture's objects, so it is kept here and put back at
    // the end for the tests that follow.
    const QChar separator = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char('.'));
    TPorost* stand = Stand(1);
    TPorostniSkupina* group = stand->PorostniSkupina();
    SetPublishedPropText(group, QStringLiteral("Plocha"), QStringLiteral("2.5"));
    SetPublishedPropText(group, QStringLiteral("Vymera"), QStringLiteral("3"));
    THKOptions o;
    o.Tisk_Vymera = true;
    DrawnHeader(stand, o);
    // The areas are set as "3" and "2.5" and must be printed with two decimals.
    EXPECT_EQ(CountText(QStringLiteral("3.00")), 1);
    EXPECT_EQ(CountText(QStringLiteral("2.50")), 1);
    EXPECT_EQ(CountText(QStringLiteral("Výměra")), 1);
    EXPECT_EQ(GetPublishedPropText(group, QStringLiteral("PouzivatPlochuJakoVymeru")),
        GetPublishedPropText(Stand(1)->PorostniSkupina(), QStringLiteral("PouzivatPlochuJakoVymeru")));
    SetDecimalSeparator(separator);
}

TEST_F(HKPage, CategoryColoursTheCompartmentCell)
{
    struct Case {
        const char* category;
        QColor fill;
    };
    for (const Case& k : {Case {"3a", QColor(0x00, 0x80, 0x00)}, Case {"21", QColor(0xFF, 0x00, 0x00)},
             Case {"10", QColor(0xF0, 0xF0, 0xF0)}}) {
        m_canvas.Clear();
        TPorost* stand = Stand(1);
        stand->Kategorie1Mn()->SetNovyPrvek(QString::fromLatin1(k.category));
        SetPublishedPropText(
            stand->Kategorie1Mn()->At(0), QStringLiteral("KATEGORIE"), QString::fromLatin1(k.category));
        THKOptions o;
        o.barvaPozDleKategorie = true;
        const THKContext c = DrawnHeader(stand, o);
        std::vector<QColor> fills;
        // Only the compartment cell may be filled, so one FillRect is expected in the whole
        // header, and the context must carry the same colour.
        for (const TCanvasOp& op : m_canvas.Ops())
            if (op.kind == TCanvasOp::FillRect) fills.push_back(op.state.brushColor);
        ASSERT_EQ(fills.size(), 1u) << k.category;
        EXPECT_EQ(fills[0], k.fill) << k.category;
        EXPECT_EQ(c.printColour, k.fill) << k.category;
    }
}

TEST_F(HKPage, FooterRuleAndImprint)
{
    THKContext c = Context(Stand(1));
    HKSetDensity(c);
    LayoutHospKnihaColumns(c);
    // The footer hangs on usedY, so setting it by hand fixes where the rule and the imprint must
    // stand.
    c.usedY = 500;
    DrawHospKnihaFooter(c, QStringLiteral("OrvikPro 13"));
    ASSERT_EQ(m_canvas.Ops().size(), 2u);
    const TCanvasOp& rule = m_canvas.Ops()[0];
    EXPECT_EQ(rule.kind, TCanvasOp::Polyline);
    EXPECT_EQ(rule.state.penWidth, c.strongPen);
    EXPECT_EQ(rule.points, (std::vector<QPoint> {{c.cols.tableLeft, 500}, {c.cols.tableRight, 500}}));
    const TCanvasOp& imprint = m_canvas.Ops()[1];
    EXPECT_EQ(imprint.text, QStringLiteral("OrvikPro 13"));
    EXPECT_EQ(imprint.state.fontSize, 3);
    // The imprint is right-aligned: its start plus its width meets the table's right edge.
    EXPECT_EQ(imprint.at.x() + imprint.width, c.cols.tableRight);
    EXPECT_EQ(imprint.at.y(), 500);

    m_canvas.Clear();
    c.outputSuppressed = true;
    DrawHospKnihaFooter(c, QStringLiteral("OrvikPro 21"));
    EXPECT_TRUE(m_canvas.Ops().empty());
}

}  // namespace
