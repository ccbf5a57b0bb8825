#pragma once
// Units in the older table set for tests: the empty set made from its
// template (forest/storage/template97/tables.txt) with one unit header row,
// and the rows a test puts in through the table layer.
#include "forest/records/records.h"
#include "forest/storage/paradox97/module97.h"
#include "forest/storage/paradox97/reader97.h"
#include "forest/storage/plan/paradoxrow_test.h"
#include "forest/storage/template98/template98.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>

namespace p97test {

using TCells = TParadoxCells;

class Paradox97Test : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scopedUi;
    QString m_data, m_phs, m_cis;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestRecordClasses();
        m_scopedUi = std::make_unique<dx::ui::ScopedUi>(m_ui);
        m_data = m_tmp.filePath(QStringLiteral("unit/data"));
        m_phs = m_tmp.filePath(QStringLiteral("unit/PHS"));
        m_cis = m_tmp.filePath(QStringLiteral("CISELNIK"));
        const auto tables = dx::template98::ReadTemplate(QStringLiteral(DX_TEMPLATE97));
        dx::template98::CreateTemplate(tables, m_data, m_phs, m_cis);
        Row("LHC.DB", {{"ID", 1}, {"LHC_KOD", 601000}, {"LHC_NAZ", "Stará"}});
    }
    void TearDown() override { m_scopedUi.reset(); }

    // Appends a row to a table of the data folder; cells by column name.
    void Row(const char* file, TCells cells, const QString& folder = QString())
    {
        AppendParadoxRow(folder.isEmpty() ? m_data : folder, file, cells);
    }
    // Makes the table of the data folder anew with these columns (its rows
    // go).
    void Remake(const char* file, const std::vector<dx::tables::TFieldDef>& fields)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QLatin1String(file));
        t.DeleteTable();
        t.SetFieldDefs(fields);
        t.CreateTable({});
    }

    std::unique_ptr<TOvr> Open()
    {
        TOvrOptions o;
        o.dataDirectory = m_data;
        o.codeListDirectory = m_cis;
        auto m = std::make_unique<TOvr>(o);
        m->FormCreate();
        return m;
    }

    QStringList Messages() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions())
            if (i.kind == dx::ui::Interaction::Kind::Message) out << i.text;
        return out;
    }
    bool Said(const QString& part) const
    {
        for (const QString& m : Messages())
            if (m.contains(part)) return true;
        return false;
    }
    std::string All() const { return Messages().join(QStringLiteral(" | ")).toStdString(); }
};

inline QStringList Names(TLesniMnozina* set)
{
    QStringList out;
    for (int i = 0; set && i < set->Count(); ++i) out << set->KratkeJmeno(set->Get(i)).trimmed();
    return out;
}

}  // namespace p97test
