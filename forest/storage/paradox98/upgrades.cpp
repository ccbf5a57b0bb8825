/*
 * Brings the tables of an opened 1998 table set up to the columns that later data need, by adding
 * the ones a table lacks. Each upgrade routine names a test column and a column list; the list is
 * parsed into field definitions, compared with the table's own, and only the missing ones are
 * appended. The change itself runs on a working copy while the module's views of that file are
 * closed, and the views are opened again afterwards. A read-only module is left unchanged. Since
 * columns already present are skipped, the routines can be run again on an upgraded set.
 */
#include "forest/storage/paradox98/upgrades.h"

#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/workingcopy98.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QRegularExpression>

using dx::tables::TDataSetState;
using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

// The module's views of the table's file, or the table alone when it is a
// settings table or code list.
std::vector<TTable*> ViewsOf(TOvr98& m, TTable& table)
{
    // Compared by address, not by name: a table object that is not itself one of the module's
    // views is handled alone, even if views of the same file name exist.
    std::vector<TTable*> views = m.ViewsOfFile(table.TableName());
    bool isView = false;
    for (TTable* v : views) isView = isView || v == &table;
    if (!isView) return {&table};
    return views;
}

// Closes the views for a change of their file and opens those that were
// open again when it is done, whatever became of the change.
class ViewsClosed {
public:
    // Closes in two passes. Pending edits are posted in the first, before any view is closed, so a
    // Post that throws leaves all of them open; the destructor would not run for a half-built
    // object and could not reopen them.
    ViewsClosed(TOvr98& m, TTable& table) : m_module(m), m_views(ViewsOf(m, table))
    {
        for (TTable* v : m_views) {
            // The table being changed counts as open even if it was closed, so the caller gets it
            // back open after the change.
            m_wasOpen.push_back(v->Active() || v == &table);
            if (v->State() == TDataSetState::dsEdit || v->State() == TDataSetState::dsInsert) v->Post();
        }
        // Details first, so that no master closes under an open detail.
        for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) (*it)->Close();
    }
    // Reopens in list order, the reverse of closing, so masters come before their details.
    // Exceptions are swallowed because this also runs while a failed change is unwinding, where a
    // second exception would end the program.
    ~ViewsClosed()
    {
        bool ranged = false;
        for (size_t i = 0; i < m_views.size(); ++i)
            if (m_wasOpen[i]) {
                try {
                    m_views[i]->Open();
                    ranged = true;
                } catch (const std::exception&) {
                    // Left closed; the caller's next open reports it.
                }
            }
        // The hook may be unset. It runs once, after the whole loop, so that it finds every view
        // that could be reopened already open; with none reopened it is not called.
        if (ranged && m_module.nastavSetrange1) {
            try {
                m_module.nastavSetrange1(m_module);
            } catch (const std::exception&) {
            }
        }
    }

private:
    TOvr98& m_module;
    std::vector<TTable*> m_views;
    // Parallel to m_views: entry i tells whether view i is to be opened again.
    std::vector<bool> m_wasOpen;
};

// Twelve data columns followed by their twelve INTEGER twins in the same order. The text must stay
// readable by ParseColumnList, and the separator must stay a comma with one blank, because
// ProtectionBlockWithoutPlt splits on exactly that.
const QString kProtectionBlock = QStringLiteral(
    "PLT CHAR(5), EVL_KOD CHAR(25), PO_KOD INTEGER, CHKO_KOD INTEGER, CHKO_Z_KOD INTEGER, NP_KOD INTEGER, "
    "NP_Z_KOD INTEGER, NPP_KOD CHAR(25), NPR_KOD CHAR(25), PP_KOD INTEGER, PR_KOD INTEGER, SCHU_KOD INTEGER, "
    "PLT_BR INTEGER, EVL_KOD_BR INTEGER, PO_KOD_BR INTEGER, CHKO_KOD_BR INTEGER, CHKO_Z_KOD_BR INTEGER, "
    "NP_KOD_BR INTEGER, NP_Z_KOD_BR INTEGER, NPP_KOD_BR INTEGER, NPR_KOD_BR INTEGER, PP_KOD_BR INTEGER, "
    "PR_KOD_BR INTEGER, SCHU_KOD_BR INTEGER");

// The block for tables where PLT is left out or added separately with another width. Removal is by
// exact text, so changing the type or spelling of PLT in the block means changing it here too;
// otherwise PLT would silently stay in. Of the 24 columns 22 remain.
QString ProtectionBlockWithoutPlt()
{
    QStringList parts = kProtectionBlock.split(QStringLiteral(", "));
    parts.removeAll(QStringLiteral("PLT CHAR(5)"));
    parts.removeAll(QStringLiteral("PLT_BR INTEGER"));
    return parts.join(QStringLiteral(", "));
}

// "A, B, C" of colour twins -> "A INTEGER, B INTEGER, C INTEGER".
QString Integers(const QString& names)
{
    // Blanks around a name are trimmed and empty pieces skipped, so a trailing comma in a list
    // does no harm.
    QStringList parts;
    for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        parts << n.trimmed() + QStringLiteral(" INTEGER");
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// Turns "EVL_KOD CHAR(25), PO_KOD INTEGER" into two definitions: EVL_KOD as ftString with Size 25,
// and PO_KOD as ftInteger with its Size left at the default. An empty text gives an empty list.
std::vector<TFieldDef> ParseColumnList(const QString& columns)
{
    // Group 1 is the name, group 2 the whole type, group 3 the width, which is filled for CHAR
    // only. A new type needs both an alternative here and a branch below; without the branch it
    // would fall into the text case with width 0.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\w+)\\s+(INTEGER|FLOAT|DATE|CHAR\\s*\\(\\s*(\\d+)\\s*\\))\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<TFieldDef> defs;
    // The split is at every comma, so a type with a comma inside its brackets could not be written
    // in these lists.
    for (const QString& part : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch mt = re.match(part);
        // One bad entry rejects the whole list, before the table is touched.
        if (!mt.hasMatch()) throw Exception(QStringLiteral("Neznámý typ sloupce: ") + part.trimmed());
        TFieldDef d;
        d.Name = mt.captured(1);
        const QString type = mt.captured(2).toUpper();
        if (type == QLatin1String("INTEGER"))
            d.DataType = TFieldType::ftInteger;
        else if (type == QLatin1String("FLOAT"))
            d.DataType = TFieldType::ftFloat;
        else if (type == QLatin1String("DATE"))
            d.DataType = TFieldType::ftDate;
        else {
            d.DataType = TFieldType::ftString;
            d.Size = mt.captured(3).toInt();
        }
        defs.push_back(d);
    }
    return defs;
}

// Opens a closed table and leaves it open, so the test has a side effect; a table that cannot be
// opened raises its exception here.
bool HasColumn(TTable& table, const QString& column)
{
    if (!table.Active()) table.Open();
    return table.FindField(column) != nullptr;
}

// Returns true only when the table was really restructured; false means read-only or nothing
// missing. A failed change raises its exception to the caller.
bool AddMissingColumns(
    TOvr98& m, TTable& table, const std::vector<TFieldDef>& columns, const TWorkingCopySteps& steps)
{
    if (m.ReadOnly()) return false;
    if (!table.Active()) table.Open();
    // Starts from the table's present definitions and appends, so existing columns keep their
    // order and types. A column that exists with another type or width counts as present and is
    // not altered. Names are compared without regard to case, and a name repeated in the list is
    // added once, because defs grows during the loop.
    std::vector<TFieldDef> defs = table.FieldDefs();
    bool missing = false;
    for (const TFieldDef& c : columns) {
        bool have = false;
        for (const TFieldDef& d : defs) have = have || d.Name.compare(c.Name, Qt::CaseInsensitive) == 0;
        if (!have) {
            defs.push_back(c);
            missing = true;
        }
    }
    if (!missing) return false;
    // The callback is optional, hence the test before each call.
    if (steps) steps(TWorkingCopyStep::Closing, QString());
    {
        // The inner block matters: its end runs the destructor, so the views are open again before
        // Opened is reported, and also when the restructuring throws.
        ViewsClosed closed(m, table);
        RestructureOnWorkingCopy(table, defs, steps);
    }
    // Reopening swallows its errors, so Active is asked before success is reported.
    if (steps && table.Active()) steps(TWorkingCopyStep::Opened, QString());
    return true;
}

// The list is parsed before the read-only test, so a misspelt type raises even on a read-only
// module.
bool AddMissingColumns(TOvr98& m, TTable& table, const QString& columns, const TWorkingCopySteps& steps)
{
    return AddMissingColumns(m, table, ParseColumnList(columns), steps);
}

// The test column stands for the whole list: when it is there, the other columns are not looked
// at. When it is missing, each column is still checked singly, so a partly upgraded table gets
// only what it lacks.
bool AddColumnsIfLacking(TOvr98& m, TTable& table, const QString& testColumn, const QString& columns,
    const TWorkingCopySteps& steps)
{
    if (m.ReadOnly() || HasColumn(table, testColumn)) return false;
    return AddMissingColumns(m, table, columns, steps);
}

// Only ever widens: with width 10 a CHAR(4) column becomes CHAR(10), while CHAR(10) or CHAR(12)
// stays and gives false. A missing column or one that is not text gives false too, and errors are
// turned into false instead of being raised.
bool WidenTextColumn(TOvr98& m, TTable& table, const QString& column, int width)
{
    if (m.ReadOnly()) return false;
    try {
        if (!table.Active()) table.Open();
        const dx::tables::TField* f = table.FindField(column);
        if (!f || f->DataType() != TFieldType::ftString || f->Size() >= width) return false;
        std::vector<TFieldDef> defs = table.FieldDefs();
        for (TFieldDef& d : defs)
            if (d.Name.compare(column, Qt::CaseInsensitive) == 0) d.Size = width;
        ViewsClosed closed(m, table);
        RestructureOnWorkingCopy(table, defs);
        return true;
    } catch (const std::exception&) {
        // ViewsClosed has already tried to reopen the table by the time this runs; this is one
        // more attempt, also covering a failure before the views were closed.
        if (!table.Active()) {
            try {
                table.Open();
            } catch (const std::exception&) {
            }
        }
        return false;
    }
}

// Returns true when the table stands open at the end, false on a read-only module or after a
// failure, which is shown to the user.
bool VytvorTbZvlStZdroj(TOvr98& m)
{
    if (m.ReadOnly()) return false;
    TTable& t = m.Table(T98::ZvlSt);
    try {
        t.Close();
        CreateIfMissingAndOpen(t, [](TTable& table) {
            table.SetFieldDefs({TFieldDef {QStringLiteral("VAZBA"), TFieldType::ftFloat},
                TFieldDef {QStringLiteral("ID"), TFieldType::ftFloat},
                TFieldDef {QStringLiteral("ZVL_STATUT"), TFieldType::ftString, 4},
                TFieldDef {QStringLiteral("ZVL_STATUT_BR"), TFieldType::ftInteger}});
            // Paradox wants the primary key fields first in the record, so VAZBA and ID must stay
            // at the head of the definitions. The key allows a given ID only once per VAZBA.
            table.CreateTable({dx::tables::TIndexDef {
                QString(), QStringLiteral("VAZBA;ID"), dx::tables::ixPrimary, QString()}});
        });
        return true;
    } catch (const std::exception&) {
        dx::ui::ui().message(
            QStringLiteral("nemuzu vytvorit tabulku \"ZvlSt.DB\""), dx::ui::MessageKind::Error);
        return false;
    }
}

// Each column is tested by itself, so a table that already has some of the four gets just the
// rest.
void PridejTBH(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    AddColumnsIfLacking(m, etaz, QStringLiteral("TBH_P"), QStringLiteral("TBH_P FLOAT"));
    AddColumnsIfLacking(m, etaz, QStringLiteral("TBH_P_br"), QStringLiteral("TBH_P_br INTEGER"));
    AddColumnsIfLacking(m, etaz, QStringLiteral("ProcentoTBH"), QStringLiteral("ProcentoTBH INTEGER"));
    AddColumnsIfLacking(m, etaz, QStringLiteral("ProcentoTBH_br"), QStringLiteral("ProcentoTBH_br INTEGER"));
}

void PridejPLTaOchrPrir(TOvr98& m)
{
    const QString lvs = QStringLiteral("LVS INTEGER, LVS_BR INTEGER");
    const QString cilHs = QStringLiteral("CIL_HS INTEGER, CIL_HS_BR INTEGER");
    const QString lt = QStringLiteral("LT CHAR(5), LT_BR INTEGER");
    const QString slt = QStringLiteral("SLT CHAR(3), SLT_BR INTEGER");
    const QString blockNoPlt = ProtectionBlockWithoutPlt();

    TTable& ps = m.Table(T98::SK);
    AddColumnsIfLacking(m, ps, QStringLiteral("LVS"), lvs);
    AddColumnsIfLacking(m, ps, QStringLiteral("PLT"), kProtectionBlock);

    TTable& bzl = m.Table(T98::BZL);
    AddColumnsIfLacking(m, bzl, QStringLiteral("LVS"), lvs);
    AddColumnsIfLacking(m, bzl, QStringLiteral("PLT"), kProtectionBlock);
    AddColumnsIfLacking(m, bzl, QStringLiteral("LT"), lt);
    AddColumnsIfLacking(m, bzl, QStringLiteral("SLT"), slt);
    AddColumnsIfLacking(m, bzl, QStringLiteral("CIL_HS"), cilHs);

    // The protection block is tested by EVL_KOD here, not by PLT as above: PLT comes in its own
    // call with its own width, and its presence says nothing about the rest of the block.
    TTable& jine = m.Table(T98::Jine);
    AddColumnsIfLacking(m, jine, QStringLiteral("LVS"), lvs);
    AddColumnsIfLacking(m, jine, QStringLiteral("EVL_KOD"), blockNoPlt);
    AddColumnsIfLacking(m, jine, QStringLiteral("LT"), lt);
    AddColumnsIfLacking(m, jine, QStringLiteral("SLT"), slt);
    // Other land keeps the four-character PLT it was first given.
    AddColumnsIfLacking(m, jine, QStringLiteral("PLT"), QStringLiteral("PLT CHAR(4), PLT_BR INTEGER"));
    AddColumnsIfLacking(m, jine, QStringLiteral("CIL_HS"), cilHs);

    AddColumnsIfLacking(m, m.Table(T98::OST), QStringLiteral("EVL_KOD"), blockNoPlt);
}

void PridejPolozkyEtazeProNorvaku(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    AddColumnsIfLacking(m, etaz, QStringLiteral("TL_TR"), QStringLiteral("TL_TR CHAR(5)"));
    AddColumnsIfLacking(m, etaz, QStringLiteral("ZAP"), QStringLiteral("ZAP INTEGER"));
}

void PridejPolozkySkupinyProNorvaku(TOvr98& m)
{
    TTable& ps = m.Table(T98::SK);
    AddColumnsIfLacking(m, ps, QStringLiteral("TYP_POR"), QStringLiteral("TYP_POR INTEGER"));
    AddColumnsIfLacking(m, ps, QStringLiteral("STP"), QStringLiteral("STP CHAR(3)"));
    AddColumnsIfLacking(m, ps, QStringLiteral("DIL_PLO"), QStringLiteral("DIL_PLO CHAR(3)"));
    AddColumnsIfLacking(m, ps, QStringLiteral("ST_PR"), QStringLiteral("ST_PR CHAR(4)"));
    AddColumnsIfLacking(m, ps, QStringLiteral("SP_MNG"), QStringLiteral("SP_MNG CHAR(4)"));
    AddColumnsIfLacking(m, ps, QStringLiteral("NPN_Z_CIS"), QStringLiteral("NPN_Z_CIS CHAR(5)"));
}

void PridejBarvy(TOvr98& m)
{
    // Without this return the HasColumn tests below would still open tables, although nothing
    // could be added.
    if (m.ReadOnly()) return;
    const bool dolvin = m.Edition().VerzeProVRMDolvin;
    AddColumnsIfLacking(m, m.Table(T98::ODD), QStringLiteral("ODD_br"), QStringLiteral("ODD_br INTEGER"));
    AddColumnsIfLacking(m, m.Table(T98::DL), QStringLiteral("DIL_br"), QStringLiteral("DIL_br INTEGER"));
    if (dolvin) {
        AddColumnsIfLacking(m, m.Table(T98::Porost), QStringLiteral("Vyb_Les"),
            QStringLiteral("Vyb_Les CHAR(1), BezPrir INTEGER"));
        AddColumnsIfLacking(m, m.Table(T98::DR), QStringLiteral("TVyb"),
            Integers(QStringLiteral("TVyb, TL8_16, TL16_24, TL24_36, TL36_52, TL52_72, TL72_plus")));
    }
    // POR_br in the stand table decides for all four tables of this block. A column added to one
    // of these lists later reaches only sets that lack POR_br; for others it needs a test of its
    // own.
    if (!HasColumn(m.Table(T98::Porost), QStringLiteral("POR_br"))) {
        AddMissingColumns(m, m.Table(T98::Porost),
            Integers(
                QStringLiteral("POR_br, KATEGORIE_br, PAS_OHR_br, LES_OBL_br, KAT_SPEC_br, ZVL_STATUT_br, "
                               "MAJ_KOD_br, OLH_br, MAJ_DRUH_br, KTG_STR_br, ORG_UROVEN1_br, ORG_UROVEN2_br, "
                               "ORG_UROVEN3_br, SDR_POR_br, DRUH_POZ_br")));
        AddMissingColumns(m, m.Table(T98::BZL),
            Integers(QStringLiteral(
                "BZL_br, MAJ_KOD_br, MAJ_DRUH_br, KU_KOD_br, LES_URAD_br, BZL_P0_br, BZL_P_br, "
                "BZL_V_br, KVAL_P_br, DRUH_POZ_br, BZL_VYUZ_br, POT_VLAST_br, SKUPPARC_br, "
                "BZL_DRUH_br, VYUZITI_br")));
        AddMissingColumns(m, m.Table(T98::OST),
            Integers(QStringLiteral(
                "OST_br, MAJ_KOD_br, MAJ_DRUH_br, KU_KOD_br, LES_URAD_br, OST_P0_br, OST_P_br, "
                "OST_V_br, KVAL_P_br, DRUH_POZ_br, OST_VYUZ_br, POT_VLAST_br, SKUPPARC_br, "
                "VYUZITI_br")));
        AddMissingColumns(m, m.Table(T98::Jine),
            Integers(QStringLiteral(
                "JP_br, JP_PUPFL_br, MAJ_KOD_br, MAJ_DRUH_br, KU_KOD_br, LES_URAD_br, JP_P0_br, "
                "JP_P_br, JP_V_br, KVAL_P_br, DRUH_POZ_br, JP_VYUZ_br, POT_VLAST_br, "
                "SKUPPARC_br, JP_DRUH_br, VYUZITI_br")));
    }
    AddColumnsIfLacking(m, m.Table(T98::SK), QStringLiteral("PSK_br"),
        Integers(QStringLiteral(
            "PSK_br, PSK_P_br, MAJ_KOD_br, KU_KOD_br, LES_URAD_br, LT_br, SLT_br, PRIB_VZD_br, "
            "HOSP_TVAR_br, HOSP_ZP_br, TER_TYP_br, Terenni_skupina_br, Uzivatel_br, OLH_br, "
            "PSK_P0_br, PSK_V_br, KVAL_P_br, POT_VLAST_br, SKUPPARC_br, DAN_br")));
    // ETAZ_br decides in the same way for the storey, species, proposal, damage, overlap and
    // special-status tables.
    if (!HasColumn(m.Table(T98::ETAZ), QStringLiteral("ETAZ_br"))) {
        AddMissingColumns(m, m.Table(T98::ETAZ),
            Integers(QStringLiteral(
                "ETAZ_br, HS_br, ETAZ_PP_br, ETAZ_PS_br, OBMYTI_br, OBN_DOBA_br, POC_OBNOVY_br, "
                "HOSP_ZP_br, VEK_br, ZAKM_br, Metoda_zjisteni_zasoby_br, "
                "Rok_zjisteni_zasoby_br, MZD_br, TO_ZPUSOB_br, HOSP_TV_br, EKOL_HOD_br, "
                "PROC_HS_br, ZAL_P_TAX_br")));
        AddMissingColumns(m, m.Table(T98::DR),
            Integers(QStringLiteral(
                "DR_ZKR_br, ZAST_br, VYSKA_br, TLOUSTKA_br, Vi_br, ZAS_TAB_HA_br, DR_ZAS_HA_br, "
                "DR_ZAS_CELK_br, POCET_KMENU_br, VYCETNI_ZAKLADNA_br, BON_A_br, BON_R_br, "
                "GEN_KLAS_br, PLOCHA_DREVINY_br, IMISE_br, DR_KVAL_br, PROC_SOUS_br, "
                "VYB_STR_br, PUVOD_DR_br, POC_JEHL_br, STAV_ZPRAC_br")));
        // All five proposal views are closed and opened again by the change.
        AddMissingColumns(m, m.Table(T98::NAVRH),
            Integers(QStringLiteral(
                "N_Druh_vykonu_br, N_Zkratka_dreviny_br, N_Nalehavost_br, N_Objem_br, "
                "N_Plocha_br, N_Procento_br, N_ObjemHa_br, Pocet_Zasahu_br, Duvod_br, Druh_br")));
        AddMissingColumns(
            m, m.Table(T98::Poskoz), Integers(QStringLiteral("Druh_poskozeni_br, Stupen_poskozeni_br")));
        AddMissingColumns(m, m.Table(T98::PREKRYV1), QStringLiteral("Ktg_str_br INTEGER"));
        // A missing special-status table is made anew; one that exists keeps
        // its rows even when it cannot take the column (it is reported).
        TTable& zvl = m.Table(T98::ZvlSt);
        try {
            AddMissingColumns(m, zvl, QStringLiteral("ZVL_STATUT_br INTEGER"));
        } catch (const std::exception& e) {
            // The file itself is asked, since the exception does not tell a missing table from a
            // failed change. A table made anew already has the colour column, so nothing is added
            // afterwards.
            if (!QFileInfo(zvl.FilePath()).isFile()) {
                VytvorTbZvlStZdroj(m);
            } else {
                dx::ui::ui().message(
                    QString::fromUtf8("Do tabulky ZvlSt.DB nelze přidat kolonku ZVL_STATUT_br: ")
                        + QString::fromUtf8(e.what()),
                    dx::ui::MessageKind::Error);
                try {
                    if (!zvl.Active()) zvl.Open();
                } catch (const std::exception&) {
                }
            }
        }
    }
    // The tested and the added name differ in case only; AddMissingColumns ignores case, so no
    // second column can arise from it.
    AddColumnsIfLacking(
        m, m.Table(T98::POR_POZN), QStringLiteral("Poznamka_br"), QStringLiteral("POZNAMKA_br INTEGER"));
    AddColumnsIfLacking(
        m, m.Table(T98::PS_POZN), QStringLiteral("Poznamka_br"), QStringLiteral("Poznamka_br INTEGER"));
}

void PridejStareOzn(TOvr98& m)
{
    AddColumnsIfLacking(m, m.Table(T98::SK), QStringLiteral("StareOzn"),
        QStringLiteral("StareOzn CHAR(25), StareOzn_br INTEGER"));
}

// The new text column stands beside the INTEGER column NP_Z_KOD of the protection block, which is
// neither replaced nor converted.
void PridejZONA_2020(TOvr98& m)
{
    for (T98 t : {T98::SK, T98::BZL, T98::Jine, T98::OST})
        AddColumnsIfLacking(m, m.Table(t), QStringLiteral("NP_Z_KOD_2020"),
            QStringLiteral("NP_Z_KOD_2020 CHAR(3), NP_Z_KOD_2020_br INTEGER"));
}

// Only the group table is served here; BZL and Jine get their CIL_HS in PridejPLTaOchrPrir.
void PridejCIL_HS(TOvr98& m)
{
    AddColumnsIfLacking(
        m, m.Table(T98::SK), QStringLiteral("CIL_HS"), QStringLiteral("CIL_HS INTEGER, CIL_HS_br INTEGER"));
}

void pridejTalvoKdyzNeni(TOvr98& m)
{
    AddColumnsIfLacking(m, m.Table(T98::SK), QStringLiteral("FACE"),
        QStringLiteral(
            "FACE CHAR(1), BOTANLOK CHAR(10), ZOOLLOK CHAR(10), StupPrir CHAR(3), TYPMANAG CHAR(12)"));
}

void pridejNorvakPrirStan(TOvr98& m)
{
    TTable& ps = m.Table(T98::SK);
    AddColumnsIfLacking(m, ps, QStringLiteral("PrirStan"),
        QStringLiteral("PrirStan CHAR(10), Biotop CHAR(10), RSO CHAR(6), Revize CHAR(10), Prioritni CHAR(4), "
                       "Rok_Sum INTEGER, StupPriroz CHAR(3)"));
    // Tested apart from PrirStan, so a table that has the columns above but not this one still
    // gets it.
    AddColumnsIfLacking(m, ps, QStringLiteral("KodLokDruh"), QStringLiteral("KodLokDruh CHAR(10)"));
}

// Only tests and reports: nothing is upgraded, and the caller has to stop the transfer itself on
// false.
bool OtestujZdaVYR2011(TOvr98& m)
{
    if (HasColumn(m.Table(T98::ETAZ), QStringLiteral("PODIL_ET"))) return true;
    dx::ui::ui().message(
        QString::fromUtf8("Data do kterých by se mělo ukládat nejsou kompatibilní s vyr2011. "
                          "Převod se neprovede."),
        dx::ui::MessageKind::Error);
    return false;
}
