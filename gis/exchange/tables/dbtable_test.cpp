// The database table element of scripts: rows appended and stored from the
// value elements (read back by python3 from the file's bytes), walked,
// the value elements and definitions made once per opening, and the
// failures it reports through Error.
#include "gis/exchange/tables/dbtable.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "gis/exchange/switches.h"
#include "gis/exchange/tables/dbfcheck_test.h"
#include "gis/exchange/tables/registration.h"
#include "gis/exchange/tables/tabledefs.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dbtable_test {

// Takes a table through its whole life: created from a text definition, opened, filled, walked,
// closed, checked from its bytes, and emptied.
TEST(DBTableElement, RowsAreStoredFromTheValueElementsAndWalked)
{
    RegisterCoreClasses();
    RegisterExchangeTableClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    QTemporaryDir dir;
    {
        QFile crt(dir.filePath(QStringLiteral("T.CRT")));
        ASSERT_TRUE(crt.open(QIODevice::WriteOnly));
        // Names five fields and no CISLO, so the created table gets CISLO as a sixth, seen below
        // as N 6 0.
        crt.write("NAZEV C 10\nPOCET N 5\nPLOCHA N 8 2\nPLATNY L\nDATUM D\n");
    }
    bool fieldsRead = false;
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    ASSERT_TRUE(dx::exchange::CreateTableFromCrt(dir.filePath(QStringLiteral("T.CRT")), path, fieldsRead));

    TDBTableElement t;
    t.SetPropertyStringByName(QStringLiteral("FileName"), path);
    EXPECT_EQ(t.Error, 0);
    t.SetActive(true);
    t.SetActive(true);  // opening again makes nothing twice
    ASSERT_EQ(t.Error, 0);
    ASSERT_EQ(t.Fields()->Count(), 6);
    EXPECT_EQ(t.FieldDefs()->Count(), 6);
    EXPECT_EQ(t.Fields()->GetName(), QStringLiteral("FIELDS"));
    EXPECT_NE(dynamic_cast<TIntegerElement*>(t.Fields()->Get(1)), nullptr);
    EXPECT_NE(dynamic_cast<TFloatElement*>(t.Fields()->Get(2)), nullptr);
    EXPECT_NE(dynamic_cast<TBooleanElement*>(t.Fields()->Get(3)), nullptr);
    EXPECT_NE(dynamic_cast<TStringElement*>(t.Fields()->Get(4)), nullptr);  // a date as text
    EXPECT_TRUE(t.GetPropertyBooleanByName(QStringLiteral("EmptyTable")));

    // StoreFields outside edit and append raises.
    EXPECT_ANY_THROW(t.StoreFields());
    // The loop stores Buk, 10, 1.25, false, 1 and then Dub, 11, 2.5, true, 2.
    const char* names[] = {"Buk", "Dub"};
    for (int i = 0; i < 2; ++i) {
        t.Append(true);
        auto* values = t.Fields();
        dynamic_cast<TTypeElement*>(values->Get(0))->SetAsString(QString::fromLatin1(names[i]));
        dynamic_cast<TTypeElement*>(values->Get(1))->SetAsInteger(10 + i);
        dynamic_cast<TTypeElement*>(values->Get(2))->SetAsFloat(1.25 * (i + 1));
        dynamic_cast<TTypeElement*>(values->Get(3))->SetAsBoolean(i == 1);
        // Position 4, the date, is left unset on purpose; position 5 is the added CISLO.
        dynamic_cast<TTypeElement*>(values->Get(5))->SetAsInteger(i + 1);
        // Written by property name, as a script does it, and in this order: Post writes what
        // StoreFields has put into the row.
        t.SetPropertyStringByName(QStringLiteral("StoreFields"), QStringLiteral("1"));
        t.SetPropertyStringByName(QStringLiteral("Post"), QStringLiteral("1"));
    }
    EXPECT_EQ(t.Tab().RecordCount(), 2);
    t.Tab().First();
    // First moves the table behind the element's back; Next(false) then brings the elements up to
    // date without moving.
    t.Next(false);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(t.Fields()->Get(0))->GetAsString(), QStringLiteral("Buk"));
    t.Next(true);
    EXPECT_EQ(dynamic_cast<TTypeElement*>(t.Fields()->Get(0))->GetAsString(), QStringLiteral("Dub"));
    EXPECT_EQ(dynamic_cast<TTypeElement*>(t.Fields()->Get(1))->GetAsInteger(), 11);
    // The step past the second and last row is what makes EOF true.
    t.Next(true);
    EXPECT_TRUE(t.GetPropertyBooleanByName(QStringLiteral("EOF")));
    // Closed before python3 reads the same file from disk.
    t.SetActive(false);
    const QStringList dbf = DbfByPython(path);
    // Six field lines, the separator and two records make nine.
    ASSERT_EQ(dbf.size(), 9) << dbf.join('\n').toStdString();
    EXPECT_EQ(dbf.mid(0, 7),
        QStringList({"NAZEV C 10 0", "POCET N 5 0", "PLOCHA N 8 2", "PLATNY L 1 0", "DATUM D 8 0",
            "CISLO N 6 0", "--"}));
    // The date left empty aside.
    const auto withoutDate = [](const QString& row) {
        // The date is the fifth of six values, hence index 4. A row with another number of values
        // is left whole, so the comparison below fails and shows it.
        QStringList v = row.split(QLatin1Char('|'));
        if (v.size() == 6) v.removeAt(4);
        return v.join(QLatin1Char('|'));
    };
    // The field has two decimals, so 2.5 is read back as 2.50.
    EXPECT_EQ(withoutDate(dbf[7]), QStringLiteral("Buk|10|1.25|F|1"));
    EXPECT_EQ(withoutDate(dbf[8]), QStringLiteral("Dub|11|2.50|T|2"));
    t.SetActive(true);
    t.SetPropertyStringByName(QStringLiteral("EmptyTable"), QStringLiteral("1"));
    EXPECT_EQ(t.Tab().RecordCount(), 0);
}

// Codes 11 and 12 come from setting FileName, code 1 from SetActive when the file is there but
// cannot be opened.
TEST(DBTableElement, FileProblemsAreToldByError)
{
    RegisterCoreClasses();
    RegisterExchangeTableClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    QTemporaryDir dir;
    TDBTableElement t;
    t.SetPropertyStringByName(QStringLiteral("FileName"), QString());
    EXPECT_EQ(t.Error, 11);
    t.SetPropertyStringByName(QStringLiteral("FileName"), dir.filePath(QStringLiteral("NONE.DBF")));
    EXPECT_EQ(t.Error, 12);
    {
        QFile bad(dir.filePath(QStringLiteral("BAD.DBF")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // Eleven bytes, too few for the 32 that open a dBase header.
        bad.write("not a table");
    }
    t.SetPropertyStringByName(QStringLiteral("FileName"), dir.filePath(QStringLiteral("BAD.DBF")));
    t.SetActive(true);
    EXPECT_EQ(t.Error, 1);
    // SetActive returns before making any element when the opening fails.
    EXPECT_EQ(t.Fields()->Count(), 0);
    // The failure is told once, as a message carrying the text of the exception.
    ASSERT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message)[0].startsWith(QStringLiteral("DB: ")));

    // The switch is on only while the second element is made. That one keeps true, the one made
    // earlier keeps false, and the switch is put back so that later tests are not affected.
    dx::exchange::NoBdeSwitch() = true;
    TDBTableElement plain;
    dx::exchange::NoBdeSwitch() = false;
    EXPECT_TRUE(plain.No_BDE);
    EXPECT_FALSE(t.No_BDE);
}

}  // namespace dbtable_test
