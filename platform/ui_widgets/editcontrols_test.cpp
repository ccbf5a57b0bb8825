/*
 * Checks Enter and Shift+Enter as focus moves in real, activated windows, and TKEdit's conversions
 * under a locale with a decimal point and one with a comma. The conversion tests build an
 * EditUnder for each text, which swaps the default locale and the installed user-interaction
 * service and puts both back when it goes out of scope. The headless service records messages, so
 * the tests can tell a silent result from one that raised the error box.
 */
#include "platform/ui_widgets/editcontrols.h"

#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace dx::ui;

namespace {

// Sets the default locale for the lifetime of the guard.
class ScopedLocale {
public:
    // The old default is copied in the initialiser, before the body replaces it. Nested guards
    // have to end in reverse order to restore the right one.
    explicit ScopedLocale(const QLocale& locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// A TKEdit holding a text, read under a locale, its messages going to a
// headless service.
struct EditUnder {
    // Inside the initialiser locale(locale) the outer name is the member and the inner one the
    // parameter, which hides it.
    EditUnder(const QLocale& locale, const char* text) : locale(locale), installed(headless)
    {
        edit.setText(QString::fromUtf8(text));
    }
    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The headless service exists before ScopedUi installs it and is still there when
    // ScopedUi takes it out; the edit goes first, while locale and service are in place.
    ScopedLocale locale;
    HeadlessUi headless;
    ScopedUi installed;
    TKEdit edit;
};

const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::Czech, QLocale::CzechRepublic);

}  // namespace

TEST(EditControls, EnterMovesTheFocusLikeTab)
{
    // Each entry creates its control as a child of the form it is given, so the form frees it.
    const struct {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    } controls[] = {
        {"TKEdit", [](QWidget* p) { return new TKEdit(p); }},
        {"TKMaskEdit",
            [](QWidget* p) {
                auto* e = new TKMaskEdit(p);
                // A mask changes how the line edit handles typing, and Enter still has to move on.
                e->setInputMask(QStringLiteral("99.99.9999"));
                return e;
            }},
        {"TKDBEdit", [](QWidget* p) { return new TKDBEdit(p); }},
        {"TKComboBox",
            [](QWidget* p) {
                auto* c = new TKComboBox(p);
                // An editable combo box has an inner line edit, so this entry covers that case;
                // the TKDBComboBox entry stays a plain list.
                c->setEditable(true);
                return c;
            }},
        {"TKDBComboBox",
            [](QWidget* p) {
                auto* c = new TKDBComboBox(p);
                c->addItems({QStringLiteral("a"), QStringLiteral("b")});
                return c;
            }},
    };
    for (const auto& c : controls) {
        // Return and the keypad Enter have different key codes. A new form for each of them keeps
        // one round's focus from carrying over into the next.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QWidget form;
            auto* layout = new QVBoxLayout(&form);
            // The order of creation sets the tab order: before, control, after. The layout only
            // places the widgets.
            auto* before = new QLineEdit(&form);
            QWidget* control = c.make(&form);
            auto* after = new QLineEdit(&form);
            layout->addWidget(before);
            layout->addWidget(control);
            layout->addWidget(after);
            form.show();
            // hasFocus() is true only in the active window, so the checks below would fail without
            // this wait.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

            control->setFocus();
            ASSERT_TRUE(control->hasFocus()) << c.name;
            // The key is sent to whichever widget holds the focus, as a real key press would be,
            // and not straight to the control.
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_TRUE(after->hasFocus()) << c.name << " " << key;

            // The first key press moved the focus away, so it is put back before trying the other
            // direction.
            control->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key, Qt::ShiftModifier);
            EXPECT_TRUE(before->hasFocus()) << c.name << " shift " << key;
        }
    }
}

TEST(TKEdit, RoundingFollowsTheUsersDecimalSeparator)
{
    // The number column is what AsFloatRound gives for the text in the rounded column. For
    // 0.000123456 at 3 digits and 8 decimals, "123" gets four zeros in front and two behind, which
    // reads "0.00012300". 1234.56 at 4 digits becomes 1235 first, so its two decimals are zeros.
    const struct {
        QLocale locale;
        const char* text;
        int precision;
        int decimals;
        double number;
        const char* rounded;
    } cases[] = {
        {kPoint, "2.346", 15, 2, 2.35, "2.35"},
        {kComma, "2,346", 15, 2, 2.35, "2,35"},
        // Half away from zero on the decimal digits, not on the binary value.
        {kPoint, "2.345", 15, 2, 2.35, "2.35"},
        {kPoint, "-2.345", 15, 2, -2.35, "-2.35"},
        {kPoint, "9.996", 15, 2, 10.0, "10.00"},
        {kPoint, "0.004", 15, 2, 0.0, "0.00"},
        {kPoint, "-0.004", 15, 2, 0.0, "0.00"},
        {kPoint, "12", 15, 0, 12.0, "12"},
        {kPoint, "0.000123456", 3, 8, 0.000123, "0.00012300"},
        // The precision rounds first: 1.23456 to 4 digits, then 4 decimals.
        {kPoint, "1.23456", 4, 4, 1.235, "1.2350"},
        {kPoint, "1234.56", 4, 2, 1235.0, "1235.00"},
        {kPoint, " 3.5 ", 15, 1, 3.5, "3.5"},
    };
    for (const auto& c : cases) {
        // A new service for each case means the check for no interactions covers this text alone.
        EditUnder under(c.locale, c.text);
        const TKEdit& edit = under.edit;
        const HeadlessUi& headless = under.headless;
        // Precision and decimals narrow from int to std::uint8_t in these calls, so the table
        // values must stay within 0 to 255.
        EXPECT_EQ(edit.AsStringRound(c.precision, c.decimals), QString::fromUtf8(c.rounded)) << c.text;
        EXPECT_DOUBLE_EQ(edit.AsFloatRound(c.precision, c.decimals), c.number) << c.text;
        EXPECT_TRUE(headless.interactions().empty()) << c.text;
    }
}

TEST(TKEdit, TooManyIntegerDigitsForThePrecisionGiveScientificText)
{
    // Six integer digits do not fit a precision of 3, so the two decimals asked for are ignored,
    // and the scientific text is read back as a number.
    EditUnder under(kPoint, "123456");
    EXPECT_EQ(under.edit.AsStringRound(3, 2), QStringLiteral("1.23E+5"));
    EXPECT_DOUBLE_EQ(under.edit.AsFloatRound(3, 2), 123000.0);
}

TEST(TKEdit, AsFloatOfEmptyTextIsZeroWithoutAMessage)
{
    EditUnder under(kPoint, "");
    EXPECT_EQ(under.edit.AsFloat(), 0.0);
    // AsStringRound gives an empty string here, which AsFloatRound turns into 0 without parsing
    // it.
    EXPECT_EQ(under.edit.AsFloatRound(15, 2), 0.0);
    EXPECT_EQ(under.edit.AsStringRound(15, 2), QString());
    EXPECT_TRUE(under.headless.interactions().empty());
}

TEST(TKEdit, TextThatIsNoNumberShowsTheConversionError)
{
    // "inf" and "nan" fail because they are not finite, and "1e999" because it is beyond the range
    // of a double.
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {kPoint, "abc"},
        {kPoint, "2,346"},  // a comma where the user writes a point
        {kComma, "2.346"},
        {kPoint, "1,234.5"},  // no group separators
        {kPoint, "inf"},
        {kPoint, "nan"},
        {kPoint, "1e999"},
    };
    for (const auto& c : cases) {
        EditUnder under(c.locale, c.text);
        const TKEdit& edit = under.edit;
        const HeadlessUi& headless = under.headless;
        EXPECT_EQ(edit.AsFloat(), 0.0) << c.text;
        EXPECT_EQ(edit.AsFloatRound(15, 2), 0.0) << c.text;
        EXPECT_EQ(edit.AsStringRound(15, 2), QString()) << c.text;
        const auto shown = headless.interactions(Interaction::Kind::Message);
        // Three calls make three boxes: each conversion reports for itself, and AsFloatRound adds
        // only the one from AsStringRound. The assertion stops the test on a wrong count.
        ASSERT_EQ(shown.size(), 3u) << c.text;
        for (const Interaction& m : shown) {
            EXPECT_EQ(m.text, QStringLiteral("Chyba převodu."));
            EXPECT_EQ(m.messageKind, MessageKind::Error);
        }
    }
}

TEST(TKEdit, AsFloatReadsTheUsersFormat)
{
    // A typed exponent is accepted as well, so "1.5e3" reads as 1500.
    const struct {
        QLocale locale;
        const char* text;
        double number;
    } cases[] = {
        {kPoint, "2.346", 2.346},
        {kComma, "2,346", 2.346},
        {kPoint, "-17", -17.0},
        {kPoint, "1.5e3", 1500.0},
    };
    for (const auto& c : cases) {
        EditUnder under(c.locale, c.text);
        EXPECT_DOUBLE_EQ(under.edit.AsFloat(), c.number) << c.text;
        EXPECT_TRUE(under.headless.interactions().empty()) << c.text;
    }
}
