#pragma once
// Plan-database dialogs answered by a script, for tests: each dialog takes
// the next answer queued for it (a dialog with no answer left fails the
// test) and records what it was shown.
#include "forest/storage/plandb/plandbdialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <utility>

namespace dx::plandb::test {

class TScriptedPlanDbDialogs : public TPlanDbDialogs {
public:
    // "Zadej LHC": a unit typed and "OK", or no value for "Storno".
    std::deque<std::optional<std::pair<QString, QString>>> units;
    // "Ukončení transakce": true for "ANO".
    std::deque<bool> ends;
    // "Výběr ODD_ID": the text the edit holds when it closes.
    std::deque<QString> oddIds;

    // What the dialogs were shown.
    QStringList unitPrefills;                                 // "code/id"
    std::vector<std::pair<QString, QStringList>> oddIdShown;  // compartment, IDs found
    QStringList oddIdProposed;
    int endsAsked = 0;

    bool VybBase(TLoginEntry&) override
    {
        ADD_FAILURE() << "login not expected";
        return false;
    }
    bool VybLHCID(QString& code, QString& id) override
    {
        unitPrefills.append(code + QLatin1Char('/') + id);
        if (units.empty()) {
            ADD_FAILURE() << "no unit scripted";
            return false;
        }
        const auto answer = units.front();
        units.pop_front();
        if (!answer) return false;
        code = answer->first;
        id = answer->second;
        return true;
    }
    bool UkonTrans() override
    {
        ++endsAsked;
        if (ends.empty()) {
            ADD_FAILURE() << "no end of transaction scripted";
            return false;
        }
        const bool keep = ends.front();
        ends.pop_front();
        return keep;
    }
    QString VyODDID(const QString& odd, const QStringList& foundIds, const QString& proposed) override
    {
        oddIdShown.emplace_back(odd, foundIds);
        oddIdProposed.append(proposed);
        if (oddIds.empty()) {
            ADD_FAILURE() << "no compartment ID scripted";
            return proposed;
        }
        const QString answer = oddIds.front();
        oddIds.pop_front();
        return answer;
    }
};

}  // namespace dx::plandb::test
