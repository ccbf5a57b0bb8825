#pragma once
// A scratch copy of the sample server plan database opened through the unit
// list, with scripted plan-database dialogs and a headless user; what was
// written is checked with psql.
#include "forest/storage/plandb/plandbdialogs.h"
#include "forest/storage/serverplan/psql_test.h"
#include "forest/storage/serverplan/unitlist.h"
#include "platform/pgsql/scratchdb_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace dx::plandb::test {

inline const QString kSocket = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();

// The login answers OK as the test server's user (Storno when refused, and
// after a refused login, so a wrong setting cannot loop); the unit dialog answers
// from a script (no value: Storno; an empty script: Storno) and keeps the
// prefill it was shown.
class TScriptedDialogs : public TPlanDbDialogs {
public:
    bool VybBase(TLoginEntry& entry) override
    {
        ++logins;
        // Asked again with what was typed: the server refused it.
        if (!loginAnswers || entry.password == QLatin1String("typed")) return false;
        entry.userName = QStringLiteral("dx");
        entry.password = QStringLiteral("typed");  // the server trusts "dx" and ignores it
        return true;
    }
    bool VybLHCID(QString& code, QString& id) override
    {
        shown.append(code + QLatin1Char('/') + id);
        if (units.empty()) return false;
        const std::optional<std::pair<QString, QString>> answer = units.front();
        units.pop_front();
        if (!answer) return false;
        code = answer->first;
        id = answer->second;
        return true;
    }
    bool UkonTrans() override { return false; }
    QString VyODDID(const QString&, const QStringList&, const QString& proposed) override { return proposed; }

    int logins = 0;
    bool loginAnswers = true;
    std::deque<std::optional<std::pair<QString, QString>>> units;
    QStringList shown;
};

class UnitListFixture : public ::testing::Test {
protected:
    // Makes the scratch database name and the unit list over it.
    void Open(const char* name)
    {
        m_name = QLatin1String(name);
        dx::pg::test::ScratchDatabase(kSocket, QStringLiteral("serverplan"), m_name);
        m_ini = QDir(m_dir.path()).filePath(QStringLiteral("dvx.ini"));
        QFile ini(m_ini);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[DATABASE]\nLHP_HOST=%1\nLHP_DATABASE=%2\nLHP_USER=dx\n")
                      .arg(kSocket, m_name)
                      .toUtf8());
        ini.close();
        m_list = std::make_unique<TServerPlanDatabase>(m_ini);
        m_list->SetInfoEdit([this](const QString& text) { m_progress.append(text); });
    }

    // psql's unaligned answer to one statement on the scratch database.
    QString Psql(const QString& sql) { return dx::plandb::test::Psql(kSocket, m_name, sql); }
    int Count(const QString& table, int code, int id)
    {
        return Psql(QStringLiteral("select count(*) from %1 where lhc_kod=%2 and lhc_kod_id=%3")
                        .arg(table)
                        .arg(code)
                        .arg(id))
            .toInt();
    }
    // Every row of every table, in a fixed order, as one text (one psql run).
    QString Snapshot()
    {
        QStringList parts;
        for (const QString& t : TablesOfAUnit())
            parts.append(QStringLiteral(
                "select '%1 ' || count(*) || ' ' || md5(coalesce(string_agg(to_jsonb(t)::text, "
                "',' order by to_jsonb(t)::text), '')) from %1 t")
                             .arg(t));
        return Psql(parts.join(QStringLiteral(" union all ")));
    }
    // The rows of each table under a unit (every row when code is 0):
    // "table count" lines (one psql run).
    QString Counts(int code = 0, int id = 0)
    {
        QStringList parts;
        for (const QString& t : TablesOfAUnit()) {
            QString part = QStringLiteral("select '%1 ' || count(*) from %1").arg(t);
            if (code) part += QStringLiteral(" where lhc_kod=%1 and lhc_kod_id=%2").arg(code).arg(id);
            parts.append(part);
        }
        return Psql(parts.join(QStringLiteral(" union all ")));
    }
    // Counts() with every count n.
    static QString AllCounts(int n)
    {
        QStringList lines;
        for (const QString& t : TablesOfAUnit()) lines.append(t + QLatin1Char(' ') + QString::number(n));
        return lines.join(QLatin1Char('\n'));
    }
    static const QStringList& TablesOfAUnit()
    {
        static const QStringList tables {QStringLiteral("lhc"), QStringLiteral("majetek"),
            QStringLiteral("porost"), QStringLiteral("prekryv"), QStringLiteral("porost_skup"),
            QStringLiteral("ps_v_ku"), QStringLiteral("etaz"), QStringLiteral("drevina"),
            QStringLiteral("skody"), QStringLiteral("drev_zales"), QStringLiteral("bezlesi"),
            QStringLiteral("jine_poz"), QStringLiteral("parc_pl_jp")};
        return tables;
    }
    // Rows below the stand groups and the other land of unit 601000/1 that
    // the sample lacks: two areas of each of five stand groups, and one
    // parcel for each other-land record.
    void AddAreasAndParcels()
    {
        Psql(QStringLiteral(
            "insert into ps_v_ku select lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk, k from "
            "(select * from porost_skup where lhc_kod=601000 and lhc_kod_id=1 order by odd, odd_id, dil, "
            "por, psk "
            "limit 5) g, (values (600024), (600032)) v(k)"));
        Psql(QStringLiteral(
            "insert into parc_pl_jp select lhc_kod, lhc_kod_id, odd, odd_id, dil, por, jp, jp_id, "
            "maj_kod, 1, 100 + jp_id, 0, 1 from jine_poz where lhc_kod=601000 and lhc_kod_id=1"));
    }
    QString Unit() const
    {
        const auto u = m_list->CurrentUnit();
        return u ? QStringLiteral("%1/%2").arg(u->code).arg(u->id) : QStringLiteral("none");
    }

    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scopedUi {m_ui};
    TScriptedDialogs m_dialogs;
    ScopedPlanDbDialogs m_scopedDialogs {m_dialogs};
    QTemporaryDir m_dir;
    QString m_name;
    QString m_ini;
    QStringList m_progress;
    std::unique_ptr<TServerPlanDatabase> m_list;
};

}  // namespace dx::plandb::test
