/*
 * Gives each test a temporary unit with real tables on disk, a headless interface that records
 * what the user would be shown, and options for a module on that unit. The tables are written
 * before the test body runs, so a test can remove or damage files before it calls Create, which
 * returns a module whose FormCreate has finished. GoToStorey then sets the rows the proposal views
 * depend on. ReadPx looks at the files without the table layer, as an independent check of what
 * was written.
 */
#pragma once
// A small 1998 table set for the module's tests, written with the table
// layer: code lists with KOD and POPIS, the settings tables of the PHS
// folder and the unit tables with the columns the tests use (the module
// adds the rest when it opens them). One unit header, two compartments,
// and below compartment 1 one sub-compartment, stand, stand group, storey
// with two species, damage, proposals of several kinds, non-forest land and
// other land.
#include "forest/storage/paradox98/module.h"
#include "forest/storage/settings.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <map>
#include <memory>

extern "C" {
#include <paradox.h>
}

namespace p98test {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TTable;

inline TFieldDef F(const char* n) { return {QLatin1String(n), TFieldType::ftFloat, 0, false}; }
inline TFieldDef I(const char* n) { return {QLatin1String(n), TFieldType::ftInteger, 0, false}; }
inline TFieldDef S(const char* n, int size) { return {QLatin1String(n), TFieldType::ftString, size, false}; }

// Creates the table with one primary index, then appends the rows. Several key fields are joined
// with semicolons, as in "VAZBA;DRUH_POSKOZENI".
inline void MakeTable(const QString& folder, const QString& file, const std::vector<TFieldDef>& fields,
    const QString& key, const std::vector<std::vector<QVariant>>& rows = {})
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.SetFieldDefs(fields);
    t.CreateTable({dx::tables::TIndexDef {QString(), key, dx::tables::ixPrimary, QString()}});
    t.Open();
    for (const auto& row : rows) {
        t.Append();
        // Values go in by position, and a row may be shorter than the field list: the PS row {40,
        // 30, "1 "} sets three of six fields. Null values are skipped in the same way.
        for (size_t i = 0; i < row.size(); ++i)
            if (!row[i].isNull()) t.Fields(int(i)).SetValue(row[i]);
        t.Post();
    }
}

// Fields (name, length) and row count of a table read by pxlib alone.
struct PxInfo {
    std::map<std::string, int> lengths;
    // Stays -1 when the file cannot be opened, which tells that case from an empty table with 0
    // rows.
    int rows = -1;
};
inline PxInfo ReadPx(const QString& path)
{
    PxInfo out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(dx::paths::resolve(path)).constData()) < 0) {
        PX_delete(px);
        return out;
    }
    pxfield_t* pf = PX_get_fields(px);
    // Names and lengths are copied while the document is open, because the field array belongs to
    // pxlib and is gone after PX_delete.
    for (int i = 0; i < PX_get_num_fields(px); ++i) out.lengths[pf[i].px_fname] = pf[i].px_flen;
    out.rows = PX_get_num_records(px);
    PX_close(px);
    PX_delete(px);
    return out;
}

class Paradox98Test : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scopedUi;
    QString m_data, m_phs, m_prog;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_scopedUi = std::make_unique<dx::ui::ScopedUi>(m_ui);
        // The flag belongs to the process, so a test that ended early with it set would otherwise
        // turn the next test read-only.
        SetDataJenProCteni(false);
        m_data = m_tmp.filePath(QStringLiteral("unit/data"));
        // Lies beside the data folder. Options passes no settings folder, so the module has to
        // find this one by itself.
        m_phs = m_tmp.filePath(QStringLiteral("unit/PHS"));
        m_prog = m_tmp.filePath(QStringLiteral("prog"));
        QDir().mkpath(m_data);
        QDir().mkpath(m_phs);
        QDir().mkpath(m_prog + QStringLiteral("/CISELNIK"));
        dx::paths::setWritableRoot(m_tmp.filePath(QStringLiteral("root")));
        MakeCodeLists();
        MakeSettings();
        MakeUnit();
    }
    void TearDown() override
    {
        m_scopedUi.reset();
        dx::paths::setWritableRoot(QString());
    }

    QString Data(const QString& file) const { return m_data + QLatin1Char('/') + file; }

    void MakeCodeLists()
    {
        const char* lists[] = {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB", "ZVL_STAT.DB",
            "DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB", "SDR_POR.DB", "DRUH_POZ.DB",
            "POT_VLA.DB", "CisLT.DB", "Cis_SLT.DB", "CIS_TETY.DB", "KVAL_P.DB", "DUV_TEZB.DB", "DRUH_ZAL.DB",
            "CIS_DAN.DB", "9_6_WIN.db", "KU.db", "Obce.db", "Orp.db", "KU6.DB", "GEN_KLAS.DB", "IMISE.DB",
            "IMISE99.DB", "KATEGORI.DB", "PUVOD_DR.DB", "CISPOSK1.DB", "CIS_DREV.DB", "CIS_BEZL.DB",
            "Cis_jine.db", "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"};
        for (const char* f : lists)
            MakeTable(m_prog + QStringLiteral("/CISELNIK"), QLatin1String(f), {I("KOD"), S("POPIS", 30)},
                QStringLiteral("KOD"));
    }
    // PorPO.DB is not written here, nor ZvlSt.DB in MakeUnit, so the first writable creation has
    // to make both.
    void MakeSettings()
    {
        for (const char* f : {"MAJETKY.DB", "OLH.DB", "ORGUR1.DB", "ORGUR2.DB", "ORGUR3.DB"})
            MakeTable(m_phs, QLatin1String(f), {I("KOD"), S("POPIS", 20)}, QStringLiteral("KOD"));
        MakeTable(m_phs, QStringLiteral("KATASTRY.DB"), {I("KOD"), S("POPIS", 20)}, QStringLiteral("KOD"));
        MakeTable(m_phs, QStringLiteral("TAB_HS.DB"), {I("KOD"), S("POPIS", 20)}, QStringLiteral("KOD"));
    }
    // VAZBA holds the ID of the row one level up: storey 50 belongs to group 40, that to stand 30,
    // then sub-compartment 20, compartment 10 and header 1. New rows need a VAZBA that leads up
    // this chain.
    void MakeUnit()
    {
        const QString id = QStringLiteral("ID");
        MakeTable(m_data, QStringLiteral("LHC.DB"), {F("ID"), I("LHC_KOD")}, id, {{1, 123}});
        MakeTable(m_data, QStringLiteral("ODDELENI.DB"), {F("ID"), F("VAZBA"), I("ODD")}, id,
            {{10, 1, 1}, {11, 1, 12}});
        MakeTable(
            m_data, QStringLiteral("DILEC.DB"), {F("ID"), F("VAZBA"), S("DIL", 1)}, id, {{20, 10, "a"}});
        MakeTable(m_data, QStringLiteral("POROST.DB"), {F("ID"), F("VAZBA"), S("POR", 2)}, id,
            {{30, 20, "1 "}, {31, 20, "2"}});
        MakeTable(m_data, QStringLiteral("PS.DB"),
            {F("ID"), F("VAZBA"), S("PSK", 3), F("PSK_P0"), F("PSK_V"), F("PSK_P")}, id, {{40, 30, "1 "}});
        MakeTable(m_data, QStringLiteral("PS_POZN.DB"), {F("ID"), F("VAZBA"), S("POZNAMKA", 40)}, id,
            {{41, 40, "x"}});
        MakeTable(m_data, QStringLiteral("POR_POZN.DB"), {F("ID"), F("VAZBA"), S("POZNAMKA", 40)}, id);
        MakeTable(m_data, QStringLiteral("PREKRYV.DB"), {F("ID"), F("VAZBA"), S("KTG_STR", 3)}, id);
        // BZL_VYUZ is 40 characters long here, so the opening has to widen it to 70; JP_VYUZ and
        // OST_VYUZ below already have that length.
        MakeTable(m_data, QStringLiteral("BEZLESI.DB"), {F("ID"), F("VAZBA"), I("BZL"), S("BZL_VYUZ", 40)},
            id, {{70, 30, 3, "louka"}});
        MakeTable(m_data, QStringLiteral("JINE_POZ.DB"), {F("ID"), F("VAZBA"), I("JP"), S("JP_VYUZ", 70)}, id,
            {{80, 30, 1, "cesta"}, {81, 31, 2, "sklad"}});
        MakeTable(
            m_data, QStringLiteral("OST_POZ.DB"), {F("ID"), F("VAZBA"), I("OST"), S("OST_VYUZ", 70)}, id);
        MakeTable(m_data, QStringLiteral("ETAZ.DB"),
            {F("ID"), F("VAZBA"), S("ETAZ", 2), F("ETAZ_PP"), F("ETAZ_PS"), S("EKOL_HOD", 3)}, id,
            {{50, 40, "1", 0.5, 0.5, "A"}});
        MakeTable(m_data, QStringLiteral("DREVINA.DB"), {F("ID"), F("VAZBA"), S("DR_ZKR", 3)}, id,
            {{60, 50, "SM"}, {61, 50, "BK"}});
        MakeTable(m_data, QStringLiteral("POSKOZ.DB"),
            {F("VAZBA"), I("DRUH_POSKOZENI"), I("STUPEN_POSKOZENI")}, QStringLiteral("VAZBA;DRUH_POSKOZENI"),
            {{60, 5, 1}, {61, 2, 1}});
        // Row 900001 has kind 11 like rows 93 and 95, so it is its high ID that keeps it out of
        // the NAVRH view.
        MakeTable(m_data, QStringLiteral("NAVRH.DB"),
            {F("ID"), F("VAZBA"), I("N_DRUH_VYKONU"), S("N_ZKRATKA_DREVINY", 3), F("N_PLOCHA")}, id,
            {{90, 50, 3, "SM", 0.2}, {91, 50, 8, "SM", 0.1}, {92, 50, 10, "SM", 0}, {93, 50, 11, "SM", 0},
                {94, 50, 12, "BK", 0}, {95, 50, 11, "BK", 0}, {900001, 50, 11, "JD", 0}});
        MakeTable(m_data, QStringLiteral("ID.DB"), {S("TABULKA", 8), F("ID")}, QStringLiteral("TABULKA"),
            {{"ODDELENI", 11}, {"DILEC", 20}, {"POROST", 31}, {"PS", 41}, {"ETAZ", 50}, {"DREVINA", 61},
                {"NAVRH", 95}, {"BEZLESI", 70}, {"JINE_POZ", 81}});
    }

    TOvr98Options Options() const
    {
        TOvr98Options o;
        o.dataDirectory = m_data;
        o.programDirectory = m_prog;
        o.growthType = [](const QString& code) { return code.trimmed() == QLatin1String("XX") ? 14 : 1; };
        return o;
    }
    // FormCreate may throw, and the unique_ptr then frees the module. A test that needs the module
    // after a failure has to build TOvr98 itself.
    std::unique_ptr<TOvr98> Create(TOvr98Options o)
    {
        auto m = std::make_unique<TOvr98>(std::move(o));
        m->FormCreate();
        return m;
    }
    std::unique_ptr<TOvr98> Create() { return Create(Options()); }

    // The current rows of compartment 1 / sub-compartment a / stand "1 "
    // / group "1 " / storey 1.
    static void GoToStorey(TOvr98& m)
    {
        // The order matters: the stand is chosen first, then the group and the storey below it,
        // and the proposal ranges last, since they follow the storey current at that moment.
        m.NastavPorost(1, QStringLiteral("a"), QStringLiteral("1 "));
        m.Table(T98::SK).First();
        m.Table(T98::ETAZ).First();
        m.NastavRozsahyNavrhu();
    }
    QStringList Messages() const
    {
        QStringList out;
        // Yes/no questions are recorded in the same list but left out here.
        for (const auto& i : m_ui.interactions())
            if (i.kind == dx::ui::Interaction::Kind::Message) out << i.text;
        return out;
    }
};

}  // namespace p98test
