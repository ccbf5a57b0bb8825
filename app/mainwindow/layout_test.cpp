// The builder of the window's layout tables: each row's widget under its
// parent with its name, place, texts and flags.
#include "app/mainwindow/layout.h"

#include "app/mainwindow/spinbutton.h"
#include "platform/errors/exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using enum TDruhPrvku;

// Caption labels get no object name, so they can be found only by text. Looking at direct children
// alone also proves that the label sits under the expected parent.
QLabel* LabelAt(QWidget* parent, const QString& text)
{
    for (QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->text() == text) return l;
    return nullptr;
}

}  // namespace

// Builds one table that covers every widget kind and flag, then checks each result through the
// name map. The ASSERT lines guard pointers that the following checks dereference.
TEST(WindowLayout, RowsBecomeWidgetsUnderTheirParents)
{
    // Parents appear before their children: Skup before Tl and Ed, Str before S1, S1 before G1.
    // Vyb names the root outright while Vyb2 leaves the parent empty; both end up directly under
    // the root.
    const TRadekRozlozeni rows[] = {
        {Skupina, "Skup", "", "Skupina", {10, 20, 300, 200}, kVyplnuje},
        {Tlacitko, "Tl", "Skup", "Stiskni", {8, 16, 100, 25}, kSkryty, nullptr, nullptr, nullptr, "rada"},
        {Editace, "Ed", "Skup", "", {8, 70, 60, 22}, kJenCteni, "Počet", nullptr, "5"},
        {Vyber, "Vyb", "Koren", "", {8, 120, 80, 22}, kNeaktivni, nullptr, "ANO|NE|", "Vybrat"},
        {Vyber, "Vyb2", "", "", {8, 150, 80, 22}, 0, nullptr, "žlutá|bílá", "bílá"},
        {Zaskrtnuti, "Zas", "", "Ano?", {8, 180, 80, 20}},
        {Popis, "", "Skup", "Popis:", {40, 4, 0, 0}, kCerveny},
        {Spin, "Sp", "", "", {60, 5, 16, 25}},
        {Stranky, "Str", "", "", {0, 300, 400, 200}},
        {Stranka, "S1", "Str", "Vše", {}},
        {Skupina, "G1", "S1", "Vše", {}, kVRozvrhu | kVyplnuje},
        {Panel, "P", "", "", {0, 0, 10, 10}, kBezOkraje},
    };
    QWidget root;
    // Must be set before building, since the row Vyb finds its parent by comparing with this name.
    root.setObjectName(QStringLiteral("Koren"));
    TPostaveneRozlozeni built;
    PostavRozlozeni(&root, rows, built);

    auto* skup = dynamic_cast<QGroupBox*>(built.Prvek(QStringLiteral("Skup")));
    ASSERT_NE(skup, nullptr);
    EXPECT_EQ(skup->parentWidget(), &root);
    EXPECT_EQ(skup->title(), QStringLiteral("Skupina"));
    EXPECT_EQ(skup->geometry(), QRect(10, 20, 300, 200));
    ASSERT_NE(skup->layout(), nullptr);  // a grid will fill it
    EXPECT_EQ(skup->layout()->contentsMargins(), QMargins(4, 16, 4, 4));

    auto* tl = dynamic_cast<QPushButton*>(built.Prvek(QStringLiteral("Tl")));
    ASSERT_NE(tl, nullptr);
    EXPECT_EQ(tl->parentWidget(), skup);
    EXPECT_EQ(tl->objectName(), QStringLiteral("Tl"));
    EXPECT_EQ(tl->text(), QStringLiteral("Stiskni"));
    // The root is never shown, so isVisible() would be false for every widget here; isHidden()
    // tells an explicit hide() apart from that.
    EXPECT_TRUE(tl->isHidden());
    EXPECT_EQ(tl->toolTip(), QStringLiteral("rada"));

    auto* ed = dynamic_cast<QLineEdit*>(built.Prvek(QStringLiteral("Ed")));
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->text(), QStringLiteral("5"));
    EXPECT_TRUE(ed->isReadOnly());
    QLabel* pocet = LabelAt(skup, QStringLiteral("Počet"));
    ASSERT_NE(pocet, nullptr);  // its label stands above it
    // Ed stands at (8, 70), and its label keeps the x and goes 16 higher: 70 - 16 = 54.
    EXPECT_EQ(pocet->pos(), QPoint(8, 54));

    // A start text that is no item is kept as the box's text; an item is chosen.
    auto* vyb = dynamic_cast<QComboBox*>(built.Prvek(QStringLiteral("Vyb")));
    ASSERT_NE(vyb, nullptr);
    EXPECT_EQ(vyb->parentWidget(), &root);
    EXPECT_EQ(vyb->count(), 3);
    // The trailing "|" of "ANO|NE|" yields this blank third item.
    EXPECT_EQ(vyb->itemText(2), QString());
    EXPECT_TRUE(vyb->isEditable());
    EXPECT_EQ(vyb->currentText(), QStringLiteral("Vybrat"));
    EXPECT_FALSE(vyb->isEnabled());
    auto* vyb2 = dynamic_cast<QComboBox*>(built.Prvek(QStringLiteral("Vyb2")));
    ASSERT_NE(vyb2, nullptr);
    EXPECT_FALSE(vyb2->isEditable());
    // "bílá" is the second item of "žlutá|bílá", so it is selected by index and the box stays
    // non-editable.
    EXPECT_EQ(vyb2->currentIndex(), 1);

    EXPECT_NE(dynamic_cast<QCheckBox*>(built.Prvek(QStringLiteral("Zas"))), nullptr);
    QLabel* popis = LabelAt(skup, QStringLiteral("Popis:"));
    ASSERT_NE(popis, nullptr);
    EXPECT_EQ(popis->pos(), QPoint(40, 4));
    // The row gives a 0 by 0 place, so this holds only if the builder leaves a label's geometry
    // alone after sizing it to the text.
    EXPECT_EQ(popis->size(), popis->sizeHint());
    EXPECT_TRUE(popis->styleSheet().contains(QLatin1String("red")));
    auto* sp = dynamic_cast<TSpinButton*>(built.Prvek(QStringLiteral("Sp")));
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->geometry(), QRect(60, 5, 16, 25));

    // A page joins its tab widget with its caption; its group fills it.
    auto* str = dynamic_cast<QTabWidget*>(built.Prvek(QStringLiteral("Str")));
    ASSERT_NE(str, nullptr);
    ASSERT_EQ(str->count(), 1);
    EXPECT_EQ(str->widget(0), built.Prvek(QStringLiteral("S1")));
    EXPECT_EQ(str->tabText(0), QStringLiteral("Vše"));
    QWidget* g1 = built.Prvek(QStringLiteral("G1"));
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(str->widget(0)->layout(), nullptr);
    // indexOf gives -1 for a widget outside the layout; 0 means the group was added as the page's
    // first item.
    EXPECT_EQ(str->widget(0)->layout()->indexOf(g1), 0);

    // Group boxes and panels are the containers.
    EXPECT_EQ(built.kontejnery.size(), 3);
    // The three are Skup, G1 and P; the tab widget Str and its page S1 can be found by name but
    // are not containers.
    EXPECT_TRUE(built.kontejnery.contains(QStringLiteral("P")));
    EXPECT_EQ(dynamic_cast<QFrame*>(built.Prvek(QStringLiteral("P")))->frameShape(), QFrame::NoFrame);
}

// Covers the two ways a row's parent can be wrong: a name not known yet, and a page whose parent
// is not a tab widget.
TEST(WindowLayout, AParentNamedByNoEarlierRowIsAFaultOfTheTable)
{
    // Tl asks for Skup one row too early, so the build stops at the first row and Skup is never
    // made.
    const TRadekRozlozeni later[] = {
        {Tlacitko, "Tl", "Skup", "Stiskni", {8, 16, 100, 25}},
        {Skupina, "Skup", "", "Skupina", {10, 20, 300, 200}},
    };
    QWidget root;
    TPostaveneRozlozeni built;
    EXPECT_THROW(PostavRozlozeni(&root, later, built), Exception);
    // The empty parent resolves to the root, which is a plain QWidget, so the lookup succeeds and
    // the throw comes from the page's own check.
    const TRadekRozlozeni page[] = {{Stranka, "S1", "", "Vše", {}}};
    EXPECT_THROW(PostavRozlozeni(&root, page, built), Exception);
}
