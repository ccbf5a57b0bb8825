#include "forest/storage/paradox98/opentables.h"

#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/upgrades.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

using dx::tables::TTable;

namespace {

void ShowMessage(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// Checks the land-use columns shared by non-forest land, other land and
// other areas.
void CheckAreaColumns(TOvr98& m, TTable& t, const QString& useColumn)
{
    AddColumnsIfLacking(m, t, QStringLiteral("CISLO_TEL"), QStringLiteral("CISLO_TEL CHAR(80)"));
    AddColumnsIfLacking(m, t, QStringLiteral("Vyuziti"), QStringLiteral("Vyuziti CHAR(2)"));
    AddColumnsIfLacking(
        m, t, QStringLiteral("INV_CIS"), QStringLiteral("INV_CIS CHAR(6), INV_CIS_br INTEGER"));
    WidenTextColumn(m, t, useColumn, 70);
}

// Where a repair of the storey table stopped: the mark of the last
// sub-step it completed, shown in the message when it fails.
//   the repair that lets the table open (PROC_HS): "" until the working
//   copy exists, "BB3" the copy made, "BB5" the change prepared, "BB6" the
//   copy changed, "BB7" the copy back in place, "BB8" the table open;
//   the columns KVAL_HS and EtVedle: "CC1" before the table is closed, "CC2"
//   before the copy, "CC3" after it, the statement in double quotes and
//   " CC6" while it runs, "CC11" once it ran, "CC12" the copy back in
//   place, "CC13" the table open.
class RepairMark {
public:
    enum Scheme { OpenRepair, ColumnRepair };
    RepairMark(Scheme scheme, QString clause) : m_scheme(scheme), m_clause(std::move(clause)) { }
    const QString& Text() const { return m_text; }
    TWorkingCopySteps Steps()
    {
        return [this](TWorkingCopyStep step, const QString& copyPath) { Reached(step, copyPath); };
    }

private:
    void Reached(TWorkingCopyStep step, const QString& copyPath)
    {
        // By step, from Closing to Opened; nullptr keeps the mark as it is.
        static const char* const kOpenRepair[] = {nullptr, nullptr, "BB3", "BB5", "BB6", "BB7", "BB8"};
        static const char* const kColumnRepair[] = {"CC1", "CC2", "CC3", nullptr, "CC11", "CC12", "CC13"};
        if (m_scheme == ColumnRepair && step == TWorkingCopyStep::Changing) {
            m_text = QStringLiteral("\"ALTER TABLE '") + copyPath + QStringLiteral("' ") + m_clause
                + QStringLiteral("\" CC6");
            return;
        }
        const char* mark = (m_scheme == OpenRepair ? kOpenRepair : kColumnRepair)[size_t(step)];
        if (mark) m_text = QLatin1String(mark);
    }

    Scheme m_scheme;
    QString m_clause;
    QString m_text;
};

// One guarded column check of the storey table (KVAL_HS, EtVedle): false,
// after the message with the mark reached, when the columns could not be
// added.
bool CheckStoreyColumns(
    TOvr98& m, const QString& testColumn, const QString& columns, const QString& firstClause)
{
    RepairMark mark(RepairMark::ColumnRepair, firstClause);
    try {
        AddColumnsIfLacking(m, m.Table(T98::ETAZ), testColumn, columns, mark.Steps());
    } catch (const std::exception&) {
        ShowMessage(QString::fromUtf8("Nemohu otevřít tabulku ETAZ.DB chyba ") + mark.Text());
        return false;
    }
    return true;
}

// The storey table: opened, PROC_HS added when it will not open without
// it, then its own columns. False (after the message) when it cannot be
// had; the opening then stops. A failure of the stocking columns or of
// OMEZ_TEZ is raised.
bool OpenStoreys(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    auto addProcHs = [&](const TWorkingCopySteps& steps) {
        // A table that will not open cannot be restructured either; what
        // can be done is left to the table layer.
        if (m.ReadOnly() || !QFileInfo(etaz.FilePath()).isFile()) return false;
        try {
            return AddMissingColumns(m, etaz, QStringLiteral("PROC_HS INTEGER"), steps) || etaz.Active();
        } catch (const std::exception&) {
            return false;
        }
    };
    try {
        etaz.Open();
    } catch (const std::exception&) {
        RepairMark mark(RepairMark::OpenRepair, QString());
        if (!addProcHs(mark.Steps()) || !etaz.Active()) {
            ShowMessage(QString::fromUtf8("Nemohu otevřít tabulku ETAZ.DB. Chyba na ") + mark.Text());
            return false;
        }
    }
    PridejTBH(m);
    if (!etaz.Active()) {
        try {
            etaz.Open();
        } catch (const std::exception&) {
            if (!addProcHs({}) || !etaz.Active()) {
                ShowMessage(QString::fromUtf8("Nemohu otevřít k tabulku ETAZ.DB"));
                return false;
            }
        }
    }
    AddColumnsIfLacking(
        m, etaz, QStringLiteral("OMEZ_TEZ"), QStringLiteral("OMEZ_TEZ INTEGER, OMEZ_TEZ_BR INTEGER"));
    if (!CheckStoreyColumns(m, QStringLiteral("KVAL_HS"),
            QStringLiteral("KVAL_HS INTEGER, KVAL_HS_BR INTEGER"), QStringLiteral("ADD KVAL_HS INTEGER")))
        return false;
    return CheckStoreyColumns(m, QStringLiteral("EtVedle"),
        QStringLiteral("EtVedle CHAR(1), EtVedle_BR INTEGER"), QStringLiteral("ADD EtVedle CHAR(1)"));
}

// National-park edition: the structure of the stand copied from the
// ecological value, and the zone columns of the stand.
void AddParkStructure(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    if (HasColumn(etaz, QStringLiteral("STR_VRS"))) return;
    if (!AddMissingColumns(m, etaz, QStringLiteral("STR_VRS CHAR(3)"))) return;
    // Every row, whatever storey is current: the view is filtered by its
    // master, so the file is walked through a view of its own.
    TTable all;
    all.SetDatabaseName(etaz.DatabaseName());
    all.SetTableName(etaz.TableName());
    etaz.Close();
    all.Open();
    for (all.First(); !all.Eof(); all.Next()) {
        all.Edit();
        all.FieldByName(QStringLiteral("STR_VRS"))
            .SetAsString(all.FieldByName(QStringLiteral("EKOL_HOD")).AsString());
        all.Post();
    }
    all.Close();
    etaz.Open();
    AddMissingColumns(m, m.Table(T98::Porost), QStringLiteral("ZONACE CHAR(3), CISLO_ZONY INTEGER"));
}

}  // namespace

void OtevriSoubory1(TOvr98& m)
{
    const bool park = m.Edition().VerzeProPark;
    TTable& ps = m.Table(T98::SK);
    ps.Open();
    try {
        AddColumnsIfLacking(m, ps, QStringLiteral("CISLO_TEL"), QStringLiteral("CISLO_TEL CHAR(80)"));
    } catch (const std::exception&) {
        if (!ps.Active()) ps.Open();
    }
    AddColumnsIfLacking(m, ps, QStringLiteral("TXTNEPIS"), QStringLiteral("TXTNEPIS CHAR(255)"));
    AddColumnsIfLacking(m, ps, QStringLiteral("TXTNEPIS_br"), QStringLiteral("TXTNEPIS_br INTEGER"));
    AddColumnsIfLacking(m, ps, QStringLiteral("PocCasti"), QStringLiteral("PocCasti INTEGER"));
    if (park)
        AddColumnsIfLacking(
            m, ps, QStringLiteral("MNG_REZIM"), QStringLiteral("MNG_REZIM CHAR(4), MNG_REZIM_br INTEGER"));

    if (!OpenStoreys(m)) return;
    if (m.Edition().VerzeProArdvel)
        AddColumnsIfLacking(m, ps, QStringLiteral("TYPMANAG"), QStringLiteral("TYPMANAG CHAR(12)"));
    if (park && !m.ReadOnly()) AddParkStructure(m);

    TTable& dr = m.Table(T98::DR);
    dr.Open();
    AddColumnsIfLacking(m, dr, QStringLiteral("GEN_PUVOD"),
        QStringLiteral("GEN_PUVOD INTEGER, GEN_PUVOD_OBLAST CHAR(10), RS_KLON INTEGER, GEN_PUVOD_br INTEGER, "
                       "GEN_PUVOD_OBLAST_br INTEGER, RS_KLON_br INTEGER"));
    for (T98 t : {T98::NAVRH, T98::Navrh1, T98::TEZOB, T98::ZAL, T98::Pror, T98::Poskoz, T98::LHC})
        if (!m.Table(t).Active()) m.Table(t).Open();
    AddColumnsIfLacking(m, m.Table(T98::LHC), QStringLiteral("KU_DATUM"),
        QStringLiteral("LHC_KOD_ID INTEGER, KU_DATUM DATE, LHC_IND_TV INTEGER, LHC_IND_TO INTEGER"));
    for (T98 t : {T98::ODD, T98::DL, T98::Porost})
        if (!m.Table(t).Active()) m.Table(t).Open();
    AddColumnsIfLacking(m, m.Table(T98::Porost), QStringLiteral("LES_PODOBL"),
        QStringLiteral("LES_PODOBL CHAR(4), LES_PODOBL_br INTEGER"));
    for (T98 t : {T98::POR_POZN, T98::PS_POZN, T98::PREKRYV1})
        if (!m.Table(t).Active()) m.Table(t).Open();

    TTable& zvl = m.Table(T98::ZvlSt);
    if (!QFileInfo(zvl.FilePath()).isFile()) VytvorTbZvlStZdroj(m);
    try {
        if (!zvl.Active()) zvl.Open();
        AddColumnsIfLacking(m, zvl, QStringLiteral("IZVL_STAT"), QStringLiteral("IZVL_STAT INTEGER"));
    } catch (const std::exception&) {
        // The special statuses are optional; the unit opens without them.
    }

    TTable& bzl = m.Table(T98::BZL);
    bzl.Open();
    CheckAreaColumns(m, bzl, QStringLiteral("BZL_VYUZ"));
    if (park)
        AddColumnsIfLacking(
            m, bzl, QStringLiteral("MNG_REZIM"), QStringLiteral("MNG_REZIM CHAR(4), MNG_REZIM_br INTEGER"));

    TTable& jine = m.Table(T98::Jine);
    jine.Open();
    CheckAreaColumns(m, jine, QStringLiteral("JP_VYUZ"));
    if (park)
        AddColumnsIfLacking(
            m, jine, QStringLiteral("MNG_REZIM"), QStringLiteral("MNG_REZIM CHAR(4), MNG_REZIM_br INTEGER"));

    TTable& ost = m.Table(T98::OST);
    ost.Open();
    CheckAreaColumns(m, ost, QStringLiteral("OST_VYUZ"));

    m.Table(T98::ID).Open();
    PridejPLTaOchrPrir(m);
    for (int i = 0; i < int(T98::Count); ++i) {
        TTable& t = m.Table(T98(i));
        if (t.Active()) t.First();
    }
    if (m.nastavSetrange1) m.nastavSetrange1(m);
}
