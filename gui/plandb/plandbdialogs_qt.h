#pragma once
// The plan databases' dialogs of the windowed program: each question of
// TPlanDbDialogs shown as its modal window (gui/plandb/plandbforms.h) over
// the active window. Install it for the program's life with
// dx::plandb::ScopedPlanDbDialogs.
#include "forest/storage/plandb/plandbdialogs.h"

namespace dx::plandb {

class TWidgetsPlanDbDialogs : public TPlanDbDialogs {
public:
    bool VybBase(TLoginEntry& entry) override;
    bool VybLHCID(QString& code, QString& id) override;
    bool UkonTrans() override;
    QString VyODDID(const QString& odd, const QStringList& foundIds, const QString& proposed) override;
};

}  // namespace dx::plandb
