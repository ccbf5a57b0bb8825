// The handover protocol drawn onto the recording canvas for an owner built
// in memory: the address rule, the two forms of the binding provisions,
// the amelioration sentence at the 3 ha boundary, the split of the forest
// data box among the cadastral areas, the parcel block, and that drawing
// leaves the owner as it was.
#include "gui/print/protocol.h"

#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/celltext/celltext.h"

#include "core/model/entity.h"
#include "core/model/properties.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Decodes UTF-8, so Czech letters in a literal compare equal to the characters the drawing puts
// out.
QString S(const char* s) { return QString::fromUtf8(s); }

// Holds one owner with one stand and a separate record, redrawn on the same recording canvas.
// Tests alter the record, the options or the groups, call Draw() or DrawParcels(), then read back
// the recorded text operations. SetUp() adds no groups, so a test that needs areas or cadastre
// codes adds them through Group().
class Protocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The empty TLHC already exists here, as a member initialiser; registration has to come
        // before the first element is added to it below.
        RegisterForestUnitClasses();
        m_lhc->MajitelMN()->SetNovyPrvek(S("1*124"));
        m_owner = m_lhc->Majitel();
        m_owner->OddeleniMN()->SetNovyPrvek(S("7"));
        TOddeleni* o = m_owner->Oddeleni();
        o->DilecMN()->SetNovyPrvek(S("a"));
        o->Dilec()->PorostMN()->SetNovyPrvek(S("1"));
        m_stand = o->Dilec()->Porost();
        m_record->SetText(Tmajetky::kMAJ_KOD_C, S("124"));
        m_record->SetText(Tmajetky::kMAJ_NAZ_C, S("Lesy Horní Ves"));
    }
    // Each call adds one more group to the same stand, so areas accumulate within a test. `ku` is
    // the cadastral area code that the forest data box prints.
    TPorostniSkupina* Group(const char* psk, double area, const char* ku)
    {
        m_stand->PorostniSkupinaMN()->SetNovyPrvek(S(psk));
        TPorostniSkupina* g = m_stand->PorostniSkupina();
        g->m_cPlosny.FPlocha = area;
        g->SetPropertyStringByName(S("KU_KOD"), S(ku));
        return g;
    }
    void Draw(const TProtocolOptions& o = TProtocolOptions())
    {
        // Tests draw several times on one canvas; without clearing, text from an earlier drawing
        // would still be found and the checks for absent text would fail.
        m_canvas.Clear();
        KresliProtokol(m_owner, m_record.get(), m_canvas, kS1, kS2, o, S("Arial"));
    }
    void DrawParcels(const std::vector<TOwnerParcel>& rows, const TProtocolOptions& o = TProtocolOptions())
    {
        m_canvas.Clear();
        KresliProtokolParcely(m_owner, m_record.get(), m_canvas, kS1, kS2, o, rows);
    }
    // Compares whole text operations, not substrings: Has("1") isn't satisfied by "124". To look
    // for a fragment, search Joined() instead.
    bool Has(const QString& text) const
    {
        const std::vector<QString> t = m_canvas.Texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    bool Has(const char* text) const { return Has(S(text)); }
    // Returns the first match in drawing order, or null if the text wasn't drawn, so callers
    // assert before dereferencing. The pointer refers to the canvas's own record; use it before
    // the next draw clears that.
    const TCanvasOp* Op(const QString& text) const
    {
        for (const TCanvasOp& op : m_canvas.Ops())
            if (op.kind == TCanvasOp::Text && op.text == text) return &op;
        return nullptr;
    }
    // Serves as the failure message and for substring checks, where a name may be drawn as part of
    // a longer text.
    QString Joined() const
    {
        QStringList all;
        for (const QString& t : m_canvas.Texts()) all << t;
        return all.join(QLatin1Char('|'));
    }

    // A portrait A4 at 96 dpi: page height and width.
    static constexpr int kS1 = 1123, kS2 = 794;
    dx::ui::HeadlessUi m_ui;
    // Takes `m_ui` by reference, so it must be declared after it; members are destroyed in reverse
    // order, which ends the scope first.
    dx::ui::ScopedUi m_scope {m_ui};
    std::unique_ptr<TLHC> m_lhc = std::make_unique<TLHC>();
    std::unique_ptr<Tmajetky> m_record = std::make_unique<Tmajetky>();
    // This and `m_stand` point into the tree under `m_lhc` and own nothing.
    TMajitel* m_owner = nullptr;
    TPorost* m_stand = nullptr;
    TRecordingCanvas m_canvas {96};
};

TEST_F(Protocol, AddressBlockFollowsTheSettingAndTheRecord)
{
    struct Case {
        TAnoNeRozhodniSeSam setting;
        const char* person;  // JmePrijm_C
        bool address;
    } cases[] = {{Ano, "Jan Novák", true}, {Ne, "", false}, {RozhodniSeSam, "", true},
        {RozhodniSeSam, "Jan Novák", false}, {RozhodniSeSam, "   ", true}};
    for (const Case& c : cases) {
        m_record->SetText(Tmajetky::kJmePrijm_C, S(c.person));
        TProtocolOptions o;
        o.adresa = c.setting;
        Draw(o);
        const bool title = Has("Adresa trvalého bydliště fyzické osoby nebo sídla právnické osoby");
        EXPECT_EQ(title, c.address) << int(c.setting) << " " << c.person;
        EXPECT_EQ(Has("Č.domu"), true);  // the authorised person's box has it always
        // Without the address the first owner row is seven rows high and the
        // authorised person follows two gaps below the second owner row.
        const TCanvasOp* owner = Op(S("Vlastník"));
        const TCanvasOp* trade = Op(S("Obchodní jméno právnické osoby"));
        ASSERT_TRUE(owner && trade);
        // With kS2 = 794, 0.76 / 20 * 794 = 30.172 rounds to 30, and 30 * 0.96 = 28.8 gives h =
        // 29; the gap hb is 7. The expected distance is therefore 4 * 29 + 7 = 123 with the
        // address and 7 * 29 + 7 = 210 without, give or take one pixel of rounding.
        const int h = qRound(qRound(0.76 / 20 * kS2) * 0.96);
        const int hb = qRound(h * 0.25);
        EXPECT_NEAR(trade->at.y() - owner->at.y(), (c.address ? 4 : 7) * h + hb, 1) << c.person;
    }
}

TEST_F(Protocol, BindingProvisionsTakeTheFullFormOnlyForKindFourWithTending)
{
    m_owner->m_c.FMAJ_DRUH = 4;
    // With zero here the printed felling figure is FTEZB_VYP_C, 57; further down, a value of 1
    // replaces it and also changes the last letter of the caption from "v" to "m".
    m_record->m_c.FTEZB_MAX_C = 0;
    m_record->m_c.FTEZB_VYP_C = 57;
    TProtocolOptions o;
    o.vychDo40 = Ano;
    Draw(o);
    EXPECT_TRUE(Has("Plocha výchovy"));
    EXPECT_TRUE(Has("do 40 let v ha"));
    EXPECT_TRUE(Has("57"));
    // The kind is still 4, so the tending option alone switches to the short form; this owner has
    // no groups when the drawing decides for itself.
    o.vychDo40 = RozhodniSeSam;
    Draw(o);
    EXPECT_FALSE(Has("Plocha výchovy"));
    EXPECT_TRUE(Has("Celková výše těžeb v m3 b.k. v"));
    m_record->m_c.FTEZB_MAX_C = 1;
    Draw(o);
    EXPECT_TRUE(Has("Celková výše těžeb v m3 b.k. m"));
    EXPECT_TRUE(Has("1"));
    EXPECT_FALSE(Has("57"));
}

TEST_F(Protocol, AmeliorationSentenceFromThreeHectares)
{
    const QString sentence = S("Minimální podíl melioračních a zpevňujících dřevin při obnově porostu ");
    Group("1", 2.99, "600001");
    Draw();
    EXPECT_FALSE(Has(sentence));
    // The threshold applies to the sum over the groups and includes the boundary: 2.99 + 0.01
    // reaches 3 ha, though the second group is tiny.
    Group("2", 0.01, "600001");
    Draw();
    EXPECT_TRUE(Has(sentence));
}

TEST_F(Protocol, CadastralAreasShareTheForestDataBoxInEqualSteps)
{
    // The third group repeats the first one's code, so three groups give two areas to place.
    Group("1", 1.0, "600001");
    Group("2", 1.0, "600002");
    Group("3", 1.0, "600001");
    const int childrenBefore = m_owner->Count();
    Draw();
    const TCanvasOp* first = Op(S("600001"));
    const TCanvasOp* second = Op(S("600002"));
    const TCanvasOp* top = Op(S("Č.LV"));
    ASSERT_TRUE(first && second && top) << Joined().toStdString();
    const int step = second->at.y() - first->at.y();
    EXPECT_GT(step, 0);
    // The box's top is the label's line less the inset.
    const int vpad = qRound(qRound(0.1 / 20 * kS2) * 0.96);
    // The first area lies one step below the box's top and the second one step further. The label
    // sits vpad = 4 pixels inside the box (3.97 rounds to 4, 3.84 to 4), which is subtracted to
    // get back to the edge.
    EXPECT_NEAR(first->at.y() - (top->at.y() - vpad), step, 1);
    // The value lists the drawing built are gone again.
    EXPECT_EQ(m_owner->Count(), childrenBefore);
}

TEST_F(Protocol, HeadingStaysWithinThePageWhateverTheFace)
{
    // The platform's default face (an extract printed without the form has
    // no font name) is wider than the designed one.
    for (const char* face : {"Arial", ""}) {
        m_canvas.Clear();
        KresliProtokol(m_owner, m_record.get(), m_canvas, kS1, kS2, TProtocolOptions(), S(face));
        const TCanvasOp* heading
            = Op(S("Protokol o předání a převzetí vlastnického separátu lesní hospodářské osnovy"));
        ASSERT_TRUE(heading) << face;
        // Both edges are checked, since text that is too wide can overflow on the left as well as
        // on the right, depending on its alignment.
        EXPECT_GE(heading->at.x(), 0) << face;
        EXPECT_LE(heading->at.x() + heading->width, kS2) << face;
    }
}

TEST_F(Protocol, ManagementSetsFootnoteStandsAloneWithoutSets)
{
    Draw();
    // The match is on the whole text, so nothing may follow the colon when the owner has no
    // groups.
    EXPECT_TRUE(Has("3)Pro hospodářské soubory:")) << Joined().toStdString();
}

TEST_F(Protocol, ParcelBlockListsEachAreaSheetAndCoOwnerOnce)
{
    auto row = [](const char* ku, const char* lv, const char* parcel, const char* who, const char* num,
                   const char* den) {
        TOwnerParcel p;
        p.KATUZE_KOD = S(ku);
        p.KATUZE_NAZ = S("Horní Ves");
        p.LV = S(lv);
        p.PARCELA = S(parcel);
        p.SUBJEKT = S(who);
        p.PODIL_CITA = S(num);
        p.PODIL_JMEN = S(den);
        return p;
    };
    // All three rows share one area and sheet, hence a single heading text. The third has only
    // spaces for its share, and its co-owner must be left out.
    const std::vector<TOwnerParcel> rows = {row("600001", "12", "101", "Novák Jan", "1", "2"),
        row("600001", "12", "102", "Nováková Eva", "1", "2"), row("600001", "12", "103", "Nikdo", " ", " ")};
    DrawParcels(rows);
    EXPECT_TRUE(Has("Katastr : 600001 - Horní Ves    LV:   12 ")) << Joined().toStdString();
    EXPECT_TRUE(Has("Čj. ORP"));
    EXPECT_TRUE(Has("Razítko obce pověřené správou"));
    EXPECT_FALSE(Has("Vlastník"));
    EXPECT_TRUE(Has("Novák Jan    1/2"));
    EXPECT_TRUE(Has("Nováková Eva    1/2"));
    // Searched as a fragment, because a listed co-owner is drawn together with the share, as in
    // "Novák Jan    1/2".
    EXPECT_FALSE(Joined().contains(S("Nikdo")));
    for (const TCanvasOp& op : m_canvas.Ops()) {
        if (op.kind != TCanvasOp::Text) continue;
        EXPECT_EQ(op.state.fontName, S("Arial CE"));
    }
    // Without rows the block is empty.
    DrawParcels({});
    EXPECT_FALSE(Joined().contains(S("Katastr :")));
}

// The print dialog offers the owner's protocol under the owner's code, not
// under the name of the document printed before it (the map's).
TEST_F(Protocol, PrintDialogOffersTheProtocolUnderTheOwnersCode)
{
    TPrinter& printer = GetGlobalPrinter();
    // The printer object is global and may carry state from elsewhere. An output file name would
    // send the protocol to a file derived from it, so it is emptied to reach the dialog.
    printer.FileName.clear();
    printer.Title = S("Mapa");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString nabidnuto;
    // Stands in for the dialog: it notes the offered document name, directs output to a PDF in the
    // temporary folder and accepts by returning true. It captures locals by reference, so the
    // previous handler must be back before this test returns.
    const TPrintDialog before = SetPrintDialog([&](QPrinter& p) {
        nabidnuto = p.docName();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(S("p.pdf")));
        return true;
    });
    TiskniProtokol(m_owner, m_record.get(), TProtocolOptions(), true, S("Arial"));
    SetPrintDialog(before);
    // The record's code "124" plus the word "Prot"; the "Mapa" title set above must not show
    // through.
    EXPECT_EQ(nabidnuto, S("124Prot"));
    EXPECT_FALSE(printer.Printing());
}

// Only the part after the last separator is searched for a dot, with either slash: in
// "/data/unit.2024/124.PDF" the folder's dot is skipped and the word lands after 124. With several
// dots the first counts, so "a.b.pdf" becomes "aPloch.b.pdf".
TEST(ExtractPartFileNameTest, WordGoesBeforeTheFirstDotOfTheFileName)
{
    struct Case {
        const char* in;
        const char* word;
        const char* out;
    } cases[] = {{"C:\\tisk\\124.pdf", "Ploch", "C:\\tisk\\124Ploch.pdf"},
        {"/tmp/sep/7.xps", "Hosp", "/tmp/sep/7Hosp.xps"}, {"out", "Ploch", "outPloch."},
        {"/data/unit.2024/124.PDF", "Prot", "/data/unit.2024/124Prot.PDF"},
        {"/tmp/a.b.pdf", "Ploch", "/tmp/aPloch.b.pdf"}};
    for (const Case& c : cases) EXPECT_EQ(ExtractPartFileName(S(c.in), S(c.word)), S(c.out)) << c.in;
}

}  // namespace
