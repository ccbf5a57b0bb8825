#pragma once
// Typing into the edits of the plan databases' dialogs in widget tests.
#include <QLineEdit>
#include <QtTest/QTest>

namespace dx::plandb::test {

// Replaces the edit's text by typing, as a user would.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace dx::plandb::test
