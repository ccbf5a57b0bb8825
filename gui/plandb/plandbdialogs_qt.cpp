/*
 * Answers each question by building its window on the stack, filling it from the arguments,
 * running it with exec() and reading it back. Where a window carries `vybrano`, that flag and not
 * the result of exec() decides the answer. Arguments are overwritten only once it is found set, so
 * a cancelled window leaves the caller's values as they were.
 */
#include "gui/plandb/plandbdialogs_qt.h"

#include "gui/plandb/plandbforms.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace dx::plandb {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

}  // namespace

bool TWidgetsPlanDbDialogs::VybBase(TLoginEntry& entry)
{
    TFVybBase dialog(DialogParent());
    dialog.EAlias()->setText(entry.alias);
    dialog.EUserName()->setText(entry.userName);
    dialog.EPassword()->setText(entry.password);
    dialog.exec();
    if (!dialog.vybrano) return false;
    entry = {dialog.EAlias()->text(), dialog.EUserName()->text(), dialog.EPassword()->text()};
    return true;
}

bool TWidgetsPlanDbDialogs::VybLHCID(QString& code, QString& id)
{
    TFVybLHCID dialog(DialogParent());
    dialog.ELHC_KOD()->setText(code);
    dialog.ELHC_KOD_ID()->setText(id);
    dialog.exec();
    if (!dialog.vybrano) return false;
    code = dialog.ELHC_KOD()->text();
    id = dialog.ELHC_KOD_ID()->text();
    return true;
}

bool TWidgetsPlanDbDialogs::UkonTrans()
{
    TFUkonTrans dialog(DialogParent());
    dialog.exec();
    return dialog.vybrano;
}

QString TWidgetsPlanDbDialogs::VyODDID(
    const QString& odd, const QStringList& foundIds, const QString& proposed)
{
    TFVyODDID dialog(DialogParent());
    dialog.LODD()->setText(odd);
    dialog.SetFoundIds(foundIds);
    dialog.EODD_IDNove()->setText(proposed);
    dialog.exec();
    // No flag is checked here: closing the window without OK still answers with the edit's text.
    return dialog.EODD_IDNove()->text();
}

}  // namespace dx::plandb
