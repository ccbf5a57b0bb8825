// The run of the state forest enterprise's report set.
#include "forest/xlsreports/qvtrun.h"

#include "forest/records/records.h"
#include "forest/stats/categorylists.h"
#include "forest/stats/statistics.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace dx::xlsreports {

using namespace dx::workbook;

namespace {

// The order of the outputs: number, template, report, statistic set.
constexpr TVystupQVT kVystupy[] = {
    {1, "porPoKtg", "porPoKtg", "PorostyPoKategoriichMN"},
    {2, "porPoKtgBzlJp", "porPoKtgBzlJp", "PorostyPoKategoriichBzlJpMN"},
    {3, "SkOchrPrir", "SkOchrPrir", "SkupinyOchrPrirMN"},
    {4, "OchrPrSum", "OchrPrSum", "PlochyOchrPrirMN"},
    {5, "SoubPoKtg", "SoubPoKtg", "LEtazeDleKtgHSMN"},
    {6, "EtKtgHS", "EtKtgHS", "LEtazeDleKtgHSMN"},
    {7, "SoubPoRevirech", "SoubPoRevirech", "LEtazeDleReviruHSMN"},
    {8, "HS_LT", "HS_LT", "PlochyLesnichTypu1MN"},
    {9, "HS_LT", "CIL_HS_LT", "PlochyLesnichTypuCil_HSMN"},
    {10, "OddOrgUr", "OddOrgUr", "OddeleniPoOrgUrovnichMN"},
    {11, "Pror", "Pror", "LPlanovaneProrezavky"},
    {12, "ProrNal", "ProrNal", "LPlanovaneProrezavkyNal1"},
    {13, "Do40", "Do40", "LProbirkaDo40"},
    {14, "Do40Nal", "Do40Nal", "LProbirkaDo40Nal1"},
    {15, "Nad40", "Nad40", "LProbirkaNad40"},
    {16, "Nad40Nal", "Nad40Nal", "LProbirkaNad40Nal1"},
    {17, "VEL_TEZB", "VEL_TEZB", "LVelkeTezbyMN"},
    {18, "DUV_TEZBVse", "DUV_TEZBVse", "LDuvodyTezbyVsechnyMN"},
    {19, "DUV_TEZBPod80", "DUV_TEZBPod80", "LDuvodyTezbyPod80letMN"},
    {20, "DUV_TEZB1ha", "DUV_TEZB1ha", "LDuvodyTezbyVetsi1HaMN"},
    {21, "MytZakm6", "MytZakm6", "LMytEtZakm6MN"},
    {22, "Hol_vxyz", "Hol_vxyz", "LHoliny_vxyzMN"},
    {23, "ZpZZasob", "ZpZZasob", "LZpusobZjZasobMN"},
    {24, "EtSt1Dr", "EtSt1Dr", "LEtazStup1DrevMN"},
    {25, "EtSt1", "EtSt1", "LEtazStup1MN"},
    {26, "VicEtSt1", "VicEtSt1a", "LViceEtazStup1aMN"},
    {27, "VicEtSt1", "VicEtSt2a", "LViceEtazStup2aMN"},
    {28, "VicEtSt1", "VicEtSt3a", "LViceEtazStup3aMN"},
    {29, "VicEtSt1", "VicEtSt4a", "LViceEtazStup4aMN"},
    {30, "VicEtSt1", "VicEtStVse", "LViceEtazStupVseMN"},
    {31, "DrevHmot", "DrevHmot", "LSeznDrevinHmotnMN"},
    {32, "Prirusty", "Prirusty", "PrirustyPoHS_ZvlSt_KtgMN"},
    {33, "SKubTezDr", "SKubTezDr", "LKubikyTezbyDleDrevin"},
    {34, "ukTV", "ukTV", "LUkolyTV"},
    {35, "ukolyTez", "ukolyTez", "LUkolyTezby"},
    {36, "ukTVdo40", "ukTVdo40", "LUkolyTVDo40"},
    {37, "ukTVnad40", "ukTVnad40", "LUkolyTVNad40"},
    {38, "ukPror", "ukPror", "LUkolyProrez"},
    {39, "PLO", "PLO", "PlochyPloMN"},
    {40, "ZALES", "ZALES", "LUkolyZalesneni"},
    {41, "LVS", "LVS", "PlochyLvsMN"},
    {42, "Trof", "Trof", "PlochyTrofickychRadMN"},
    {43, "LT_LT", "LT_LT", "PlochyLesnichTypuKelmarekMN"},
    {44, "CilHS", "CilHSzLT", "PlochyCilHSzLTMN"},
    {45, "CilHS", "CilHSzHS", "PlochyCilHSzHSMN"},
    {46, "CilHSDrev", "CilHSDrev", "PlochyCilHSDrevMN"},
    {47, "VekVyska", "VekVyska", "PlochyVEK_VyskaMN"},
    {48, "plVek", "plVek", "PlochyVEK_STMN"},
    {49, "KubVekDR", "KubVekDR", "KubikyVEK_STdrevMN"},
    {50, "KubSouse", "KubSouse", "KubikySousiMN"},
    {51, "PocJPRL", "PocJPRL", "PlochyAPocetJPRLMN"},
    {52, "plZAL_DR", "plZAL_DR", "PlochyZAl_DRUHMN"},
    {53, "PlVychZAs", "PlVychZAs", "PlochyVychZasahMN"},
    {54, "SkBzlJpOst", "SkBzlJpOst", "PlochyORP_SK_BzlJpOstMN"},
    {55, "KatParKod", "KatParKod", "PlochyORP_KatParKodMN"},
    {56, "PlDrImise", "PlDrImiseA", "PlochyDR_ImiseMN"},
    {57, "PlDrImise", "PlDrImiseB", "PlochyDR_ImiseMN"},
    {58, "PlDrImise", "PlDrImiseC", "PlochyDR_ImiseMN"},
    {59, "PlDrImise", "PlDrImiseD", "PlochyDR_ImiseMN"},
    {60, "PlDrImise", "PlDrImise", "PlochyDR_ImiseMN"},
    {61, "SumOLH", "SumOLH", "PlochyOLHMN"},
    {62, "Loupani", "Loupani", "PlochyDR_LoupaniMN"},
    {63, "VybLHPBol", "VybLHPBol", "VybLHPBolvekMN"},
    {64, "VybLHPBolDreviny", "VybLHPBolDreviny", "VybLHPBolvekDrevinyMN"},
    {65, "OrpFenKl", "OrpFenKl", "PlochyORP_FenKlasMN"},
};
// Checks only the count. Layouts and the special cases of the run go by the number, so a change of
// numbering has to be carried through to them.
static_assert(std::size(kVystupy) == 65);

// The output that opens and saves its workbooks itself.
constexpr int kVlastniOtevreni = 47;

const QString kBezSpojeni
    = QStringLiteral("Sestavy nebudou uloženy v XLS. Nepodařilo se navázat spojení sExcelem");

void Chyba(const QString& text) { ui::ui().message(text, ui::MessageKind::Error); }

// The program folder of the run in progress; empty between runs.
QString g_slozkaBehu;

// Whether the output's statistic was computed: the set's switch (the two
// tables of the category storeys have a switch each).
TStatistikaMN* ZapnutaSada(TLesniCelek& unit, const TVystupQVT& v)
{
    // Null when the unit has no such set or it is of another type; the run then skips the output
    // without a message.
    auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozinaKdyzJe(QLatin1String(v.sada)));
    if (!set) return nullptr;
    // Outputs 5 and 6 read the same set but are switched separately: with only the sums switched
    // on, 5 is written and 6 is skipped.
    if (v.cislo == 5 || v.cislo == 6) {
        auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(set);
        if (!ktg) return nullptr;
        return (v.cislo == 5 ? ktg->ProvadetVypocetSum() : ktg->ProvadetVypocetEt()) ? set : nullptr;
    }
    return set->ProvadetVypocet ? set : nullptr;
}

// The header again from the unit's storage for the kinds that keep one,
// and the first compartment, whose records the reports' field names read.
// Loading it would drop the changes of a compartment held unsaved: that
// one stays held.
void ZnovuNactiCelek(TLesniCelek& unit)
{
    const QString kind = unit.JakBylNacten();
    if (kind == QLatin1String("Vyr97-Paradox") || kind == QLatin1String("Vyr98-Paradox")
        || kind == QLatin1String("LITE"))
        unit.nactiSE();
    TOddeleni* held = unit.LHC()->OddeleniKdyzJe();
    // A held compartment counts as unsaved when it has parts and something in it was edited or
    // newly made, or when records were deleted from it. An empty one with nothing deleted is
    // replaced by the first compartment.
    const bool unsaved = held
        && ((held->DilecMN()->Count() > 0 && held->BylEditovanNeboNoveVytvorenRekurz())
            || held->MaSmazanyRekurz());
    if (!unsaved) unit.nactiPrvniOddeleni();
}

// The unit's data folder, where "vypocty" is; empty for a unit whose
// storage has none (its source name is no folder).
QString SlozkaDat(TLesniCelek& unit)
{
    const QString folder = unit.ZdrojNazev();
    // The path must be absolute, as a relative source name could happen to match a folder under
    // the current directory.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) return QString();
    return folder;
}

}  // namespace

// The span points to a constant table that lives as long as the program, so callers may keep it.
std::span<const TVystupQVT> VystupyQVT() { return kVystupy; }

QString SlozkaProgramuSestav() { return g_slozkaBehu.isEmpty() ? ReportProgramFolder() : g_slozkaBehu; }

// Walks the outputs in table order and passes over each one that is switched off, has no layout or
// is refused by its selection. For the others it opens the template, saves it under a working
// name, lets the layout write and saves the result under the report's name.
void VystupDoExceluProSestavyQVT(TLesniCelek& unit, const QString& programFolder)
{
    try {
        // Open workbooks are closed first, so that the run starts with none left over. If this
        // fails, the run ends before the unit is reloaded.
        if (ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
    } catch (const Exception&) {
        Chyba(kBezSpojeni);
        return;
    }
    ZnovuNactiCelek(unit);
    // Clears the run's folder on every way out, the early returns and exceptions of the layouts
    // included, so that SlozkaProgramuSestav falls back to the program's own folder afterwards.
    struct TBeh {
        explicit TBeh(const QString& f) { g_slozkaBehu = f; }
        ~TBeh() { g_slozkaBehu.clear(); }
    } beh(programFolder);

    QString folder;
    bool folderChecked = false;
    for (const TVystupQVT& v : kVystupy) {
        TStatistikaMN* set = ZapnutaSada(unit, v);
        if (!set) continue;
        const QString templatePath = ReportTemplatePath(programFolder, QLatin1String(v.sablona));
        // Outputs 18 to 20 are optional: without their template they are passed over silently. For
        // the other numbers a missing template shows up only when it is opened.
        if (v.cislo >= 18 && v.cislo <= 20 && !QFileInfo::exists(templatePath)) continue;
        const TRozvrzeniQVT layout = RozvrzeniQVT(v.cislo);
        if (!layout) continue;
        // Asked last, since the selection needs the computed set; an output without one is written
        // whenever its statistic is on.
        if (const TVyberQVT vyber = VyberQVT(v.cislo); vyber && !vyber(unit, *set, v)) continue;

        // The folder is looked up once, when the first output is due. A run with nothing to write
        // therefore ends without complaining about a missing folder.
        if (!folderChecked) {
            folderChecked = true;
            folder = SlozkaDat(unit);
            if (folder.isEmpty()) {
                Chyba(QStringLiteral("Lesní celek nemá vlastní složku dat, sestavy nebudou uloženy."));
                return;
            }
        }

        // This layout opens and saves its own workbooks, so the working copy and the final save
        // below must not be done for it.
        if (v.cislo == kVlastniOtevreni) {
            layout(unit, *set, v);
            continue;
        }
        // For the first two outputs a failure to open or save is reported as a missing connection
        // and ends the run. From output 3 on the exception goes to the caller.
        if (v.cislo <= 2) {
            try {
                ExcelOpenTemplateWorkbook(templatePath, true);
                ExcelSaveToVypocty(folder, QStringLiteral("zzz"));
            } catch (const Exception&) {
                Chyba(kBezSpojeni);
                return;
            }
        } else {
            ExcelOpenTemplateWorkbook(templatePath, true);
            // The working name is the same for every output. The layout then writes into this
            // copy, and the report's own name is used only by the final save.
            ExcelSaveToVypocty(folder, QStringLiteral("zzz"));
        }

        layout(unit, *set, v);

        // The report replaces an older one only once it is whole: a failed
        // save leaves the older file as it was.
        if (v.cislo <= 4)
            ReportFinalSave(folder, QLatin1String(v.vystup));
        else
            ExcelSaveToVypocty(folder, QLatin1String(v.vystup));
    }
}

void RegisterStateForestReportRun()
{
    // The registered function takes the unit alone, so the run uses its default program folder.
    RegisterStateForestReportSet([](TLesniCelek& unit) { VystupDoExceluProSestavyQVT(unit); });
}

}  // namespace dx::xlsreports
