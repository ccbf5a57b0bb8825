#pragma once
// Units in the 1998 table set for the reader's tests: a copy of the sample
// unit the build writes, or an empty set made from the template with the
// rows a test puts in through the table layer.
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/reader98.h"
#include "forest/storage/plan/paradoxrow_test.h"
#include "forest/storage/settings.h"
#include "forest/storage/template98/template98.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <utility>

namespace r98test {

// The data root of the sample unit: the build's, or DX_SAMPLE98_ROOT (for
// example the large unit's build/data-large, when it is at hand).
inline QString SampleRoot()
{
    const QString other = qEnvironmentVariable("DX_SAMPLE98_ROOT");
    return other.isEmpty() ? QStringLiteral(DX_SAMPLE_ROOT) : other;
}
inline QString Sample98() { return SampleRoot() + QStringLiteral("/LHC98"); }

inline void CopyDir(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

using TCells = TParadoxCells;

class Reader98Test : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scopedUi;
    QString m_data, m_phs, m_prog;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestRecordClasses();
        m_scopedUi = std::make_unique<dx::ui::ScopedUi>(m_ui);
        SetDataJenProCteni(false);
        m_data = m_tmp.filePath(QStringLiteral("unit/data"));
        m_phs = m_tmp.filePath(QStringLiteral("unit/PHS"));
        m_prog = m_tmp.filePath(QStringLiteral("prog"));
    }
    void TearDown() override { m_scopedUi.reset(); }

    // The empty table set, with one unit header row (ID 1).
    void MakeEmptyUnit()
    {
        const auto tables = dx::template98::ReadTemplate(QStringLiteral(DX_TEMPLATE98_TABLES));
        dx::template98::CreateTemplate(tables, m_data, m_phs, m_prog + QStringLiteral("/CISELNIK"));
        AddMissingCodeLists();
        Row("LHC.DB", {{"ID", 1}, {"LHC_KOD", 601000}});
    }
    // The sample unit, copied so that nothing of the build's copy changes.
    void CopySample()
    {
        const QString unit = Sample98() + QStringLiteral("/" DX_SAMPLE_UNIT);
        ASSERT_TRUE(QFileInfo(unit + QStringLiteral("/data/ODDELENI.DB")).isFile())
            << "the build did not write " << unit.toStdString();
        CopyDir(unit + QStringLiteral("/data"), m_data);
        CopyDir(unit + QStringLiteral("/PHS"), m_phs);
        CopyDir(Sample98() + QStringLiteral("/CISELNIK"), m_prog + QStringLiteral("/CISELNIK"));
        AddMissingCodeLists();
    }

    // The code lists the data module opens that the template does not make
    // (empty, with KOD and POPIS).
    void AddMissingCodeLists()
    {
        const QString folder = m_prog + QStringLiteral("/CISELNIK");
        const char* lists[] = {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB", "ZVL_STAT.DB",
            "DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB", "SDR_POR.DB", "DRUH_POZ.DB",
            "POT_VLA.DB", "CisLT.DB", "Cis_SLT.DB", "CIS_TETY.DB", "KVAL_P.DB", "DUV_TEZB.DB", "DRUH_ZAL.DB",
            "CIS_DAN.DB", "9_6_WIN.db", "KU.db", "Obce.db", "Orp.db", "KU6.DB", "GEN_KLAS.DB", "IMISE.DB",
            "IMISE99.DB", "KATEGORI.DB", "PUVOD_DR.DB", "CISPOSK1.DB", "CIS_DREV.DB", "CIS_BEZL.DB",
            "Cis_jine.db", "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"};
        QDir dir(folder);
        const QStringList present = dir.entryList(QDir::Files);
        for (const char* f : lists) {
            if (present.contains(QLatin1String(f), Qt::CaseInsensitive)) continue;
            dx::tables::TTable t;
            t.SetDatabaseName(folder);
            t.SetTableName(QLatin1String(f));
            t.SetFieldDefs({{QStringLiteral("KOD"), dx::tables::TFieldType::ftInteger, 0, false},
                {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 30, false}});
            t.CreateTable(
                {dx::tables::TIndexDef {QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
        }
    }

    // Appends a row to a table of the data folder; cells by column name.
    void Row(const char* file, TCells cells, const QString& folder = QString())
    {
        AppendParadoxRow(folder.isEmpty() ? m_data : folder, file, cells);
    }
    // Removes columns from a table of the data folder and adds others at its
    // end (an older table).
    void DropColumns(const char* file, QStringList columns, std::vector<dx::tables::TFieldDef> added = {})
    {
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QLatin1String(file));
        t.Open();
        std::vector<dx::tables::TFieldDef> kept;
        std::vector<std::vector<QVariant>> rows;
        for (const auto& f : t.FieldDefs())
            if (!columns.contains(f.Name, Qt::CaseInsensitive)) kept.push_back(f);
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<QVariant> row;
            for (const auto& f : kept) row.push_back(t.FieldByName(f.Name).Value());
            rows.push_back(row);
        }
        const auto indexes = t.IndexDefs();
        for (auto& f : added) {
            kept.push_back(f);
            for (auto& row : rows) row.emplace_back();
        }
        t.Close();
        t.DeleteTable();
        dx::tables::TTable n;
        n.SetDatabaseName(m_data);
        n.SetTableName(QLatin1String(file));
        n.SetFieldDefs(kept);
        n.CreateTable(indexes);
        n.Open();
        for (const auto& row : rows) {
            n.Append();
            for (size_t i = 0; i < row.size(); ++i)
                if (!row[i].isNull()) n.Fields(int(i)).SetValue(row[i]);
            n.Post();
        }
    }

    TOvr98Options Options(bool readOnly = false) const
    {
        TOvr98Options o;
        o.dataDirectory = m_data;
        o.programDirectory = m_prog;
        o.readOnly = readOnly;
        o.growthType = [](const QString&) { return 1; };
        return o;
    }
    std::unique_ptr<TOvr98> Open(bool readOnly = false)
    {
        auto m = std::make_unique<TOvr98>(Options(readOnly));
        m->FormCreate();
        return m;
    }
    // The first compartment of the unit.
    std::unique_ptr<TOddeleni> ReadFirst(TOvr98& m, TVcetneBarev barvy = VcetneBarvy1)
    {
        m.Table(T98::ODD).First();
        return ReadOddeleniDB98(m, barvy);
    }

    QStringList Messages() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions())
            if (i.kind == dx::ui::Interaction::Kind::Message) out << i.text;
        return out;
    }
};

}  // namespace r98test
