#include "forest/storage/paradox98/opentables.h"

#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/upgrades.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

using dx::tables::TTable;

namespace {

void ShowMessage(const QString& text)
{
    dx::ui::ui().message(text, dx::ui::MessageKind::Error);
}

// Checks the land-use columns shared by non-forest land, other land and
// other areas.
void CheckAreaColumns(TOvr98& m, TTable& t, const QString& useColumn)
{
    AddColumnsIfLacking(m, t, QStringLiteral("CISLO_TEL"), QStringLiteral("CISLO_TEL CHAR(80)"));
    AddColumnsIfLacking(m, t, QStringLiteral("Vyuziti"), QStringLiteral("Vyuziti CHAR(2)"));
    AddColumnsIfLacking(m, t, QStringLiteral("INV_CIS"), QStringLiteral("INV_CIS CHAR(6), INV_CIS_br INTEGER"));
    WidenTextColumn(m, t, useColumn, 70);
}

// The storey table: opened, PROC_HS added when it will not open without
// it, then its own columns. False (after the message) when it cannot be
// had; the opening then stops.
bool OpenStoreys(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    try {
        etaz.Open();
    } catch (const std::exception&) {
        bool repaired = false;
        if (!m.ReadOnly() && QFileInfo(etaz.FilePath()).isFile()) {
            try {
                // A table that will not open cannot be restructured either;
                // what can be done is left to the table layer.
                repaired = AddMissingColumns(m, etaz, QStringLiteral("PROC_HS INTEGER")) || etaz.Active();
            } catch (const std::exception&) {
            }
        }
        if (!repaired) {
            ShowMessage(QString::fromUtf8("Nemohu otevřít tabulku ETAZ.DB. Chyba na "));
            return false;
        }
    }
    try {
        PridejTBH(m);
        AddColumnsIfLacking(m, etaz, QStringLiteral("OMEZ_TEZ"), QStringLiteral("OMEZ_TEZ INTEGER, OMEZ_TEZ_BR INTEGER"));
        AddColumnsIfLacking(m, etaz, QStringLiteral("KVAL_HS"), QStringLiteral("KVAL_HS INTEGER, KVAL_HS_BR INTEGER"));
        AddColumnsIfLacking(m, etaz, QStringLiteral("EtVedle"), QStringLiteral("EtVedle CHAR(1), EtVedle_BR INTEGER"));
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8("Nemohu otevřít tabulku ETAZ.DB chyba ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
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
        all.FieldByName(QStringLiteral("STR_VRS")).SetAsString(all.FieldByName(QStringLiteral("EKOL_HOD")).AsString());
        all.Post();
    }
    all.Close();
    etaz.Open();
    AddMissingColumns(m, m.Table(T98::Porost), QStringLiteral("ZONACE CHAR(3), CISLO_ZONY INTEGER"));
}

} // namespace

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
        AddColumnsIfLacking(m, ps, QStringLiteral("MNG_REZIM"), QStringLiteral("MNG_REZIM CHAR(4), MNG_REZIM_br INTEGER"));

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
        AddColumnsIfLacking(m, bzl, QStringLiteral("MNG_REZIM"), QStringLiteral("MNG_REZIM CHAR(4), MNG_REZIM_br INTEGER"));

    TTable& jine = m.Table(T98::Jine);
    jine.Open();
    CheckAreaColumns(m, jine, QStringLiteral("JP_VYUZ"));
    if (park)
        AddColumnsIfLacking(m, jine, QStringLiteral("MNG_REZIM"), QStringLiteral("MNG_REZIM CHAR(4), MNG_REZIM_br INTEGER"));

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
