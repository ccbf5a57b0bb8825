#include "gui/grids/fieldgrid.h"

#include "gui/grids/gridfixture_test.h"

#include <QLineEdit>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

}  // namespace

class FieldGrid : public GridWorld {
protected:
    TStringGridMujJednoPole* field = nullptr;
    QLineEdit* next = nullptr;
    void SetUp() override
    {
        GridWorld::SetUp();
        field = new TStringGridMujJednoPole(form.get());
        field->setObjectName(QStringLiteral("stGrm1VYCETNI"));
        field->setGeometry(0, 220, 60, 21);
        field->SetMwidth(60);
        field->SetMheight(21);
        field->SetObLesPrvek(Row(1));
        field->SetJmenoProperty(QStringLiteral("VYCETNI_ZAKLADNA"));
        next = new QLineEdit(form.get());
        next->setObjectName(QStringLiteral("stGrm1ETAZ"));
        next->setGeometry(100, 220, 60, 21);
        Row(1)->SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("1.23456"));
        field->PropertuDoCell();
    }
    double Value()
    {
        return Row(1)
            ->GetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"))
            .replace(QLatin1Char(','), QLatin1Char('.'))
            .toDouble();
    }
};

TEST_F(FieldGrid, ShownText)
{
    EXPECT_EQ(field->StringProperty().replace(QLatin1Char(','), QLatin1Char('.')), u("1.23456"));
    field->SetDoubleWidth(6);
    field->SetDoublePrec(2);
    EXPECT_EQ(field->StringProperty(), u("  1,23"));
    Row(1)->SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("12.346"));
    EXPECT_EQ(field->StringProperty(), u(" 12,35"));

    field->SetJmenoProperty(QStringLiteral("NENI_TAKOVA"));
    EXPECT_EQ(field->StringProperty(), u("*"));
    field->SetStringProperty(QStringLiteral("5"));  // nothing to write
    EXPECT_EQ(field->StringProperty(), u("*"));
    field->SetObLesPrvek(nullptr);
    EXPECT_EQ(field->StringProperty(), QString());
    // A record freed elsewhere reads as none.
    field->SetObLesPrvek(Row(2));
    set->FreeElement(Row(2));
    EXPECT_EQ(field->ObLesPrvek(), nullptr);
    field->grab();
}

TEST_F(FieldGrid, EditsAreCheckedAndWrittenOnEnter)
{
    field->TypPolozky = QLatin1Char('F');
    field->DesMista = 2;
    field->PocetZnaku = 5;
    QAbstractItemModel* m = field->model();
    const QModelIndex cell = m->index(0, 0);
    struct Case {
        const char* text;
        bool accepted;
    } cases[]
        = {{"2,5", true}, {"2.75", true}, {"2,755", false}, {" 2,5", true}, {"123,45", false}, {"x", false}};
    for (const Case& k : cases) {
        const int beeps = Beeps();
        EXPECT_EQ(m->setData(cell, u(k.text)), k.accepted) << k.text;
        EXPECT_EQ(Beeps() - beeps, k.accepted ? 0 : 32) << k.text;
    }
    EXPECT_TRUE(field->meniloSe);
    EXPECT_EQ(GetBarva(Row(1), QStringLiteral("VYCETNI_ZAKLADNA")), clAqua);
    // Stored in the cell only; Enter writes it into the record.
    EXPECT_DOUBLE_EQ(Value(), 1.23456);
    Focus(field);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Value(), 2.5);
}

// An integer field lets "-" and "." through the keys but not through the
// commit check; letters never reach the editor.
TEST_F(FieldGrid, IntegerFieldKeysAndCommit)
{
    field->SetJmenoProperty(QStringLiteral("ZAST"));
    field->TypPolozky = QLatin1Char('I');
    field->PropertuDoCell();
    Focus(field);
    field->edit(field->model()->index(0, 0));
    auto* editor = field->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("-1a.5"));
    EXPECT_EQ(editor->text(), u("-1.5"));
    const int beeps = Beeps();
    EXPECT_FALSE(field->model()->setData(field->model()->index(0, 0), editor->text()));
    EXPECT_EQ(Beeps() - beeps, 32);
}

// Escape shows the property's value again and writes nothing.
TEST_F(FieldGrid, EscapeRestoresTheProperty)
{
    Focus(field);
    ASSERT_TRUE(field->model()->setData(field->model()->index(0, 0), QStringLiteral("7")));
    EXPECT_EQ(field->CellText(), u("7"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->CellText().replace(QLatin1Char(','), QLatin1Char('.')), u("1.23456"));
    EXPECT_DOUBLE_EQ(Value(), 1.23456);
}

// A number shown with fixed decimals is not written back by an Enter that
// changed nothing: the stored value keeps its precision.
TEST_F(FieldGrid, EnterWithoutEditKeepsThePrecision)
{
    field->SetDoubleWidth(6);
    field->SetDoublePrec(2);
    field->PropertuDoCell();
    Focus(field);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Value(), 1.23456);
}

// Enter moves the focus by the rules without running the exit actions on
// the way; the posted message runs the enter, then the exit actions.
TEST_F(FieldGrid, EnterRunsTheActionsFromThePostedMessage)
{
    const QString key = field->objectName();
    Jump(key, QStringLiteral("VZDY::NAPRED"), QStringLiteral("STGRM1ETAZ"));
    Action<TAkcePoExitu>(key, QStringLiteral("Uloz"), QStringLiteral("VZDY"));
    Action<TAkcePoEntru>(key, QStringLiteral("Prepocti"), QStringLiteral("VZDY"));
    int refreshes = 0;
    field->OnRefreshWindow = [&] { ++refreshes; };
    Focus(field);
    ASSERT_TRUE(field->model()->setData(field->model()->index(0, 0), QStringLiteral("3")));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_DOUBLE_EQ(Value(), 3.0);
    EXPECT_TRUE(ActionLog().isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(ActionLog(), QStringList({u("Prepocti=1"), u("Uloz=1")}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(field->AlesponJednaAkceProvedena());

    // Leaving the field after an edit with the mouse or Tab runs the exit
    // actions at once.
    ActionLog().clear();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->model()->setData(field->model()->index(0, 0), QStringLiteral("4")));
    next->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ActionLog(), QStringList({u("Uloz=1")}));
    EXPECT_DOUBLE_EQ(Value(), 4.0);
}

TEST_F(FieldGrid, ReadOnly)
{
    field->SetPouzeCteni(true);
    EXPECT_FALSE(field->model()->flags(field->model()->index(0, 0)) & Qt::ItemIsEditable);
    field->SetPouzeCteni(false);
    EXPECT_TRUE(field->model()->flags(field->model()->index(0, 0)) & Qt::ItemIsEditable);
    field->SetObLesPrvek(nullptr);
    field->SetPouzeCteni(false);  // nothing to edit: read-only anyway
    EXPECT_TRUE(field->PouzeCteni());
    EXPECT_EQ(field->CellText(), QString());
}

// The field hears of changes of its record: a value written by code is in
// the cell once the events run, while a text being edited is kept.
TEST_F(FieldGrid, ChangesOfTheRecordReachTheCell)
{
    EXPECT_EQ(field->CellText(), u("1,23456"));
    Row(1)->SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("2.5"));
    QApplication::processEvents();
    EXPECT_EQ(field->CellText(), u("2,5"));
    EXPECT_EQ(field->model()->data(field->model()->index(0, 0)), u("2,5"));

    // Another record's change leaves the cell alone.
    Row(2)->SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("7"));
    QApplication::processEvents();
    EXPECT_EQ(field->CellText(), u("2,5"));

    // A pending edit stays until it is written.
    field->model()->setData(field->model()->index(0, 0), u("3,5"), Qt::EditRole);
    ASSERT_TRUE(field->meniloSe);
    Row(1)->SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("4"));
    QApplication::processEvents();
    EXPECT_EQ(field->CellText(), u("3,5"));

    // A field showing a freed record, or none, is left alone.
    field->SetObLesPrvek(nullptr);
    Row(1)->SetPropertyStringByName(QStringLiteral("VYCETNI_ZAKLADNA"), QStringLiteral("5"));
    QApplication::processEvents();
    EXPECT_EQ(field->CellText(), u("3,5"));
}
