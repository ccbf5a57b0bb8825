// The documents' and decisions' tabs over a copy of the sample unit with a
// decisions file of its own: the kind pages, the type picker, removal,
// conversion, the header's label and the check of a row's codes.
#include "app/mainwindow/mainwindow_logic_fixture_test.h"
#include "app/mainwindow/tabdecisions.h"
#include "app/mainwindow/widgetbyname_test.h"

#include "forest/element/sidefiles.h"
#include "forest/records/decisions.h"
#include "forest/records/recordbook.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gui/codepickers/codepickers.h"
#include "platform/ui_widgets/modal_test.h"

#include <QTest>

using dx::ui::test::onModal;

namespace {

// Runs the documents' and decisions' tabs inside the whole main window, on a copied sample unit
// whose decision rows and document types are swapped for a few known ones. ShowWithDocuments
// writes the rows to Rozhodnu.KVR in a folder of the test, points the unit at that folder, loads
// them and opens the asked tab. The tests then click buttons or call the grid's handlers as a
// person's moves would, and compare the set in memory with the grids, the messages told and the
// file read back. Answers to questions and handlers for modal windows have to be prepared before
// the click that opens them.
struct Doklad {
    const char* druh;  // DruhRozh
    qint32 typ;
    const char* psk = nullptr;  // none: the current stand group's
};

class DecisionTabs : public MainWindowTest {
protected:
    // The folder that stands in for the unit's shared data; the tests read Rozhodnu.KVR back from
    // here to see what was really saved.
    QString m_shared;
    // The codes of the window's current place, read once the unit is connected. Rows without a
    // group of their own get them, and rows added by the buttons are expected to carry them.
    qint32 m_odd = 0;
    QString m_dil, m_por, m_psk;

    // The window on the sample unit, connected, the decisions file holding
    // rows of the current stand group, and the unit's document types.
    TFVyrWie& ShowWithDocuments(const std::vector<Doklad>& rows, bool dokumenty = true)
    {
        CopySampleUnit();
        TFVyrWie& w = Show();
        SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
        EXPECT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
        // Decides which of the two tabs PreZobraz shows, so it has to be set before that call;
        // otherwise the page change at the end of this method could ask for a tab that is not
        // shown.
        w.PolozkaSeznamuCelkuMN->MistoRozhodnutiDokumenty = dokumenty;
        // The unit's shared files in a folder of the test.
        m_shared = Path("shared");
        QDir().mkpath(m_shared);
        // From here on the unit's shared files are looked for in the test's folder. It must come
        // before NactiRadekRozhodnuti, which then finds the rows written below.
        w.LesniCelek->SetAdresarSpolecnychPomDat(m_shared);
        const TAktualniZaznamy z = w.Zaznamy();
        m_odd = z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD"));
        m_dil = z.dilec->GetPropertyStringByName(QStringLiteral("DIL"));
        m_por = z.porost->GetPropertyStringByName(QStringLiteral("POR"));
        // The unit may have no current stand group; the code is then empty, and rows given no
        // group of their own belong to the bare stand.
        m_psk = z.skupina ? z.skupina->GetPropertyStringByName(QStringLiteral("PSK")) : QString();
        TRadekRozhodnutiMN set;
        for (const Doklad& d : rows) {
            auto* r = new TRadekRozhodnuti();
            // The name is taken from the count before the row is added, so the rows are called d1,
            // d2, d3 in the order given.
            r->SetName(QStringLiteral("d%1").arg(set.Count() + 1));
            r->m_c.FODD = m_odd;
            r->m_texts.Set(TRadekRozhodnuti::kDIL, m_dil);
            r->m_texts.Set(TRadekRozhodnuti::kPOR, m_por);
            r->m_texts.Set(TRadekRozhodnuti::kPSK, d.psk ? QString::fromUtf8(d.psk) : m_psk);
            r->m_texts.Set(TRadekRozhodnuti::kDruhRozh, QString::fromUtf8(d.druh));
            r->m_c.FTypRozh = d.typ;
            set.AddElement(r);
        }
        set.SetAdresaKavru(QDir(m_shared).filePath(QStringLiteral("Rozhodnu.KVR")));
        // The file has to be written before the unit loads its rows on the next line, since the
        // rows reach the window through that file and not from this local set.
        EXPECT_TRUE(set.UlozDoKavruPodleAdresy(0));
        w.LesniCelek->NactiRadekRozhodnuti();
        TTypRozhodnutiMN* typy = w.LesniCelek->CiselKavra()->TypRozhodnutiMN();
        // The sample unit brings its document types; the tests work with
        // their own.
        EXPECT_GT(typy->Count(), 0);
        // After this the picker holds just the four types added below, in this order. The tests
        // choose by row number, for example row 4 for "O" 3, so adding or moving a type here
        // changes what they pick.
        typy->FreeAll();
        for (const auto& [druh, kod, popis] :
            {std::tuple {"R", "6", "kácení"}, std::tuple {"P", "9", "povolení"},
                std::tuple {"P", "10", "jiné povolení"}, std::tuple {"O", "3", "ostatní"}}) {
            auto* t = new TTypRozhodnuti();
            t->m_texts.Set(TTypRozhodnuti::kTyp_Dokum, QString::fromUtf8(druh));
            t->m_texts.Set(TTypRozhodnuti::kKod, QString::fromUtf8(kod));
            t->m_texts.Set(TTypRozhodnuti::kPopis, QString::fromUtf8(popis));
            typy->AddElement(t);
        }
        w.PreZobraz();  // shows the tab of the choice
        EXPECT_TRUE(w.PageControl1->ChangePage(dokumenty ? w.TabSDokumenty : w.TabSRozh));
        return w;
    }
    TKartaDokumenty& Docs()
    {
        // The tab is found by its object name and the cast is used without a test, so Show must
        // have run and the name must belong to a tab of this type.
        return *dynamic_cast<TKartaDokumenty*>(m_w->Karta(QStringLiteral("TabSDokumenty")));
    }
    TKartaRozhodnuti& Decisions()
    {
        return *dynamic_cast<TKartaRozhodnuti*>(m_w->Karta(QStringLiteral("TabSRozh")));
    }
    TRadekRozhodnutiMN* Rows() { return m_w->LesniCelek->RadekRozhodnutiMN(); }
    void Page(const char* name)
    {
        // Changes the page on the tab widget itself, so that the tab's own handling of the change
        // runs; the tests count on it to choose a current row of the page's kind.
        PrvekOkna<QTabWidget>(*m_w, "PagConDokum")->setCurrentWidget(PrvekOkna<QWidget>(*m_w, name));
    }
    static QStringList Types(TStringGridMuj* g)
    {
        // The types as the grid shows them. Row 0 is the heading, so reading starts at 1, and a
        // row that holds no decision is left out, which makes a grid without decisions give an
        // empty list.
        QStringList out;
        for (int r = 1; r < g->RowCount(); ++r)
            if (auto* d = dynamic_cast<TRadekRozhodnuti*>(g->RowElement(r))) out << d->JedinecnyTyp();
        return out;
    }
    QStringList SetTypes()
    {
        // The types in the order of the set itself, whatever page or grid is shown.
        QStringList out;
        for (int i = 0; i < Rows()->Count(); ++i) out << Rows()->At(i)->JedinecnyTyp();
        return out;
    }
};

TEST_F(DecisionTabs, LabelListsTheGroupsTypesLastFirstUntilItIsLongEnough)
{
    // No window is needed here. The label expects a sorted set, so the rows are added in key
    // order, a to d. POR and PSK stay empty and the key is the number padded to four places and
    // DIL: 7 and "b" give "---7b".
    TRadekRozhodnutiMN set;
    auto add = [&set](const char* key, const char* druh, int typ) {
        auto* r = new TRadekRozhodnuti();
        r->SetName(QStringLiteral("r%1").arg(set.Count()));
        r->m_c.FODD = 7;
        r->m_texts.Set(TRadekRozhodnuti::kDIL, QString::fromUtf8(key));
        r->m_texts.Set(TRadekRozhodnuti::kDruhRozh, QString::fromUtf8(druh));
        r->m_c.FTypRozh = typ;
        set.AddElement(r);
    };
    add("a", "R", 1);
    for (const auto& [druh, typ] : {std::pair {"R", 6}, {"R", 17}, {"P", 9}, {"O", 3}}) add("b", druh, typ);
    add("c", "O", 1);
    EXPECT_EQ(TextLabeluRozhodnuti(&set, QStringLiteral("---7b"), true),
        QStringLiteral("Dokumenty : O3 P9 R17 R6"));
    EXPECT_EQ(TextLabeluRozhodnuti(&set, QStringLiteral("---7b"), false),
        QString::fromUtf8("Rozhodnutí: O3 P9 R17 R6"));
    // A longer key that merely begins with an existing one must not match: "---7bb" has no row
    // although "---7b" has four. A missing set gives an empty label as well.
    EXPECT_TRUE(TextLabeluRozhodnuti(&set, QStringLiteral("---7bb"), true).isEmpty());
    EXPECT_TRUE(TextLabeluRozhodnuti(nullptr, QStringLiteral("---7b"), true).isEmpty());
    // Many documents: the caption stops once it is longer than 37 characters,
    // with the type that made it so.
    for (int i = 0; i < 10; ++i) add("d", "R", 100 + i);
    // The caption "Dokumenty :" has 11 characters and a type such as " R109" adds 5. Five types
    // make 36, which is not yet over 37, so a sixth is added, giving 41, and the list ends there
    // with R104.
    const QString long_ = TextLabeluRozhodnuti(&set, QStringLiteral("---7d"), true);
    EXPECT_EQ(long_, QStringLiteral("Dokumenty : R109 R108 R107 R106 R105 R104"));
    EXPECT_GT(long_.size(), 37);
}

TEST_F(DecisionTabs, KindPagesShowTheirRowsAndTheHeaderLabelNamesThem)
{
    // The four rows share one stand group, so their order in the grids is the order in which they
    // are listed here.
    TFVyrWie& w = ShowWithDocuments({{"R", 6}, {"P", 9}, {"O", 3}, {"P", 10}});
    EXPECT_EQ(Types(w.StGrmDokumVse), (QStringList {"R6", "P9", "O3", "P10"}));
    Page("TabS2Povol");
    EXPECT_EQ(Types(w.StGrmDokumPovol), (QStringList {"P9", "P10"}));
    EXPECT_EQ(Types(w.StGrmDokumRozhod), QStringList {"R6"});
    EXPECT_EQ(Types(w.StGrmDokumOst), QStringList {"O3"});
    // The nearest "P" row before the position is current.
    ASSERT_NE(Rows()->AktualniPrvek(), nullptr);
    EXPECT_EQ(
        dynamic_cast<TRadekRozhodnuti*>(Rows()->AktualniPrvek())->JedinecnyTyp(), QStringLiteral("P10"));
    // The header's label names the group's documents, the last first.
    ASSERT_TRUE(Shown(w.LabelPSK));
    EXPECT_TRUE(Shown(w.LabRozhod));
    // The four types make 24 characters with the caption, well under the limit of 37, so none of
    // them is dropped.
    EXPECT_EQ(w.LabRozhod->text(), QStringLiteral("Dokumenty : P10 O3 P9 R6"));
    // Read-only at start: no editing, the add and remove buttons hidden.
    EXPECT_FALSE(Shown(Docs().Tlacitko("ButPridDokum")));
    EXPECT_FALSE(w.StGrmDokumVse->Editing());
}

TEST_F(DecisionTabs, DocumentAddedWithThePickerOfItsPageRemovedAndConverted)
{
    // Old decisions of kind "S". Of the three, 1 and 4 have a counterpart among the new kinds and
    // 9 has none, which the conversion below shows.
    TFVyrWie& w = ShowWithDocuments({{"S", 1}, {"S", 4}, {"S", 9}});
    // Editing has to be switched on first: the add button is hidden and the rows are read-only
    // until then.
    QTest::mouseClick(Docs().Tlacitko("ButEdDokum"), Qt::LeftButton);
    EXPECT_EQ(Docs().Tlacitko("ButEdDokum")->text(), QString::fromUtf8("Editaci dokumentů zakázat"));
    ASSERT_TRUE(Shown(Docs().Tlacitko("ButPridDokum")));
    ASSERT_FALSE(Rows()->PouzeCteni());

    // On "Povolení" the picker offers the permissions only.
    Page("TabS2Povol");
    QStringList offered;
    // Registered before the click, because the click does not return until the picker is closed.
    // The handler runs while the picker is open, and a failed ASSERT leaves just the handler, not
    // the test.
    onModal([&offered](QWidget* modal) {
        auto* picker = dynamic_cast<TFVybRozh*>(modal);
        ASSERT_NE(picker, nullptr);
        TStringGridMuj* g = picker->StGrmTypRozhod;
        for (int r = 1; r < g->RowCount(); ++r)
            offered << dynamic_cast<TTypRozhodnuti*>(g->RowElement(r))->JedinecnyTyp();
        // Row 1 is P9 and row 2 is P10, as the page narrows the four types to the two permissions.
        g->SetLRow(2);
        picker->ButVyb()->click();
    });
    QTest::mouseClick(Docs().Tlacitko("ButPridDokum"), Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList {"P9", "P10"}));
    ASSERT_EQ(Rows()->Count(), 4);
    auto* added = dynamic_cast<TRadekRozhodnuti*>(Rows()->AktualniPrvek());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->JedinecnyTyp(), QStringLiteral("P10"));
    EXPECT_EQ(added->m_c.FODD, m_odd);
    EXPECT_EQ(added->m_texts.Get(TRadekRozhodnuti::kPOR), m_por);
    EXPECT_EQ(Types(w.StGrmDokumPovol), QStringList {"P10"});

    // Converting the old decisions, twice: the second time changes nothing.
    m_ui.clear();
    QTest::mouseClick(PrvekOkna<QPushButton>(w, "ButRozhDoDokum"), Qt::LeftButton);
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Konverze provedena.")});
    // The two types that convert come out as P9 and R6, S9 stays as it is, and P10 is the row
    // added above. Both lists are sorted, so the comparison does not depend on where a converted
    // row ends up in the set.
    QStringList converted = SetTypes();
    converted.sort();
    EXPECT_EQ(converted, (QStringList {"P10", "P9", "R6", "S9"}));
    QTest::mouseClick(PrvekOkna<QPushButton>(w, "ButRozhDoDokum"), Qt::LeftButton);
    QStringList again = SetTypes();
    again.sort();
    EXPECT_EQ(again, converted);

    // Removing: asked, and the file holds what is left.
    Page("TabS2Povol");
    ASSERT_EQ(Types(w.StGrmDokumPovol).size(), 2);
    w.StGrmDokumPovol->SetLRow(1);
    // The type is noted before the click, since the row's element is not to be used once it has
    // been removed.
    const QString removed = dynamic_cast<TRadekRozhodnuti*>(w.StGrmDokumPovol->RowElement(1))->JedinecnyTyp();
    // The answer waits in the queue for the question that the click below asks.
    m_ui.queueYesNo(true);
    QTest::mouseClick(Docs().Tlacitko("ButUberDokum"), Qt::LeftButton);
    EXPECT_EQ(Rows()->Count(), 3);
    EXPECT_FALSE(SetTypes().contains(removed));
    // Reads the file anew, so a removal that stayed in memory without being saved would be caught
    // here.
    std::unique_ptr<TLesniMnozina> back(
        LoadSharedMnozina(QDir(m_shared).filePath(QStringLiteral("Rozhodnu.KVR"))));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 3);

    // Nothing to remove on "Ostatní": told.
    Page("TabS2Ostat");
    m_ui.clear();
    QTest::mouseClick(Docs().Tlacitko("ButUberDokum"), Qt::LeftButton);
    EXPECT_EQ(Messages(), QStringList {QString::fromUtf8("V tabulce nejsou žádné dokumenty.")});
}

TEST_F(DecisionTabs, CodesNamingNoRecordArePutBackAndTheRowStays)
{
    TFVyrWie& w = ShowWithDocuments({{"R", 6}, {"P", 9}}, false);
    QTest::mouseClick(Decisions().Tlacitko("ButEdRozhod"), Qt::LeftButton);
    // The last message is looked at, so earlier ones, from the start of the window or the
    // switching, do not matter.
    EXPECT_EQ(Messages().last(), QStringLiteral("Editace rozhodnutí je opravdu povolena."));
    EXPECT_TRUE(Shown(Decisions().Tlacitko("ButPridRozh")));
    TStringGridMuj* g = w.StGrmRadRozhod;
    ASSERT_EQ(g->RowCount(), 3);
    g->setFocus();
    // The person clicks the first row.
    bool allow = true;
    // The handler is told of the move first and the grid moves after it. At that moment the tab
    // notes the codes of the row being entered, which are the ones it can put back later.
    g->OnSelectCell(0, 1, allow);
    g->SetLRow(1);
    auto* row = dynamic_cast<TRadekRozhodnuti*>(g->RowElement(1));
    ASSERT_NE(row, nullptr);
    // A sub-compartment the unit has not.
    row->m_texts.Set(TRadekRozhodnuti::kDIL, QStringLiteral("ZZ"));
    m_ui.clear();
    allow = true;
    // Trying to leave for row 2 is what starts the check of row 1. "ZZ" names no sub-compartment,
    // so the move is refused, one message is told and DIL returns to the noted code.
    g->OnSelectCell(0, 2, allow);
    EXPECT_FALSE(allow);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].endsWith(QString::fromUtf8(
        " Identifikátory oddělení, dílce, porostu a skupiny budou vráceny do původního stavu.")));
    EXPECT_EQ(row->m_texts.Get(TRadekRozhodnuti::kDIL), m_dil);

    // Unchanged codes let the cursor go.
    allow = true;
    // The codes are back as noted, so the same move that was refused above now goes through
    // without a change to check.
    g->OnSelectCell(0, 2, allow);
    EXPECT_TRUE(allow);

    // Switching editing off saves the rows.
    m_ui.clear();
    QTest::mouseClick(Decisions().Tlacitko("ButEdRozhod"), Qt::LeftButton);
    EXPECT_EQ(Messages(), QStringList {QString::fromUtf8("Editace rozhodnutí je opravdu zakázána.")});
    EXPECT_FALSE(Shown(Decisions().Tlacitko("ButPridRozh")));
}

}  // namespace

namespace {

TEST_F(DecisionTabs, DecisionAddedWithThePickerMovesToItsPlaceWhenItsCodesChange)
{
    // The row belongs to group "zz", which comes after the current stand group in key order; the
    // places expected below rest on that.
    TFVyrWie& w = ShowWithDocuments({{"R", 6, "zz"}}, false);
    QTest::mouseClick(Decisions().Tlacitko("ButEdRozhod"), Qt::LeftButton);
    ASSERT_FALSE(Rows()->PouzeCteni());
    onModal([](QWidget* modal) {
        auto* picker = dynamic_cast<TFVybRozh*>(modal);
        ASSERT_NE(picker, nullptr);
        picker->StGrmTypRozhod->SetLRow(4);  // "O" 3
        picker->ButVyb()->click();
    });
    QTest::mouseClick(Decisions().Tlacitko("ButPridRozh"), Qt::LeftButton);
    // One row from the file and the one just picked.
    ASSERT_EQ(Rows()->Count(), 2);
    // The new row of the current stand group comes before the row of group "zz".
    EXPECT_EQ(SetTypes(), (QStringList {"O3", "R6"}));
    TStringGridMuj* g = w.StGrmRadRozhod;
    // After adding, the cursor stands in the column where the person goes on typing.
    EXPECT_EQ(g->LCol(), g->ColDleProperty(QStringLiteral("CisJedn")));

    // The row of "zz" given the current group's codes (which exist) moves
    // after the new row and is not put back.
    bool allow = true;
    g->OnSelectCell(0, 2, allow);
    g->SetLRow(2);
    auto* row = dynamic_cast<TRadekRozhodnuti*>(g->RowElement(2));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->JedinecnyTyp(), QStringLiteral("R6"));
    row->m_texts.Set(TRadekRozhodnuti::kPSK, m_psk);
    m_ui.clear();
    allow = true;
    // The codes exist, so nothing is told, yet the move is refused: the row changes its place in
    // the set and the grid's selection has to stay. Its key now equals that of O3, and it is put
    // after the row already there, so the order remains O3, R6.
    g->OnSelectCell(0, 1, allow);
    EXPECT_FALSE(allow);
    EXPECT_TRUE(Messages().isEmpty()) << qPrintable(Messages().join('|'));
    EXPECT_EQ(row->m_texts.Get(TRadekRozhodnuti::kPSK), m_psk);
    EXPECT_EQ(SetTypes(), (QStringList {"O3", "R6"}));

    // Leaving the grid saves the rows.
    g->OnExit();
    std::unique_ptr<TLesniMnozina> back(
        LoadSharedMnozina(QDir(m_shared).filePath(QStringLiteral("Rozhodnu.KVR"))));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 2);
}

TEST_F(DecisionTabs, SortingTheDocumentsSavesThemInKeyOrderAndKeepsThemReadOnly)
{
    // The rows are written as zz, aa and the current group, which is not key order, so the sorting
    // has something to do.
    TFVyrWie& w = ShowWithDocuments({{"R", 6, "zz"}, {"P", 9, "aa"}, {"O", 3, nullptr}});
    ASSERT_TRUE(Rows()->PouzeCteni());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
    PrvekOkna<QPushButton>(w, "ButSetrDok")->click();
    // Sorting must give the set back in the read-only state it had, although it rewrites the rows.
    EXPECT_TRUE(Rows()->PouzeCteni());
    QStringList keys;
    for (int i = 0; i < Rows()->Count(); ++i) keys << Rows()->At(i)->OddDilPorPskMinus();
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(keys, sorted);
    std::unique_ptr<TLesniMnozina> back(
        LoadSharedMnozina(QDir(m_shared).filePath(QStringLiteral("Rozhodnu.KVR"))));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), 3);
    // The file must hold the same order as the set in memory, not merely the same rows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<TRadekRozhodnuti*>(back->Get(i))->OddDilPorPskMinus(), keys[i]) << i;
    // The waiting notice raised during the sorting has to be gone again.
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
}

}  // namespace
