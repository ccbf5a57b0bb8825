// The statistics framework: the set of a statistic, the writing of result
// tables, the run over a unit and its script tool.
#include "forest/stats/statistics.h"

#include "core/model/registry.h"
#include "forest/stats/ageclasses.h"
#include "forest/stats/categorylists.h"
#include "forest/stats/damagestats.h"
#include "forest/stats/fellinglists.h"
#include "forest/stats/fellingvolumes.h"
#include "forest/stats/increments.h"
#include "forest/stats/natureprotection.h"
#include "forest/stats/officestats.h"
#include "forest/stats/orglevels.h"
#include "forest/stats/registration.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/sitestats.h"
#include "forest/stats/spruceheights.h"
#include "forest/stats/standcategories.h"
#include "forest/stats/standprotection.h"
#include "forest/stats/storeylists.h"
#include "forest/stats/targetsets.h"
#include "forest/stats/tasklists.h"
#include "forest/stats/unitpass.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Computes statistics over a forest unit and writes them as Paradox or dBASE tables. The script
// tool hands its names to ProvedStatistiky, which looks them up in kSady, makes fresh sets on the
// unit and lets ProjdiOddeleniStatistik read the compartments one by one while every set adds up
// what it needs. The sets are then completed, and each gives its rows to ZapisStatTabulku, which
// builds the file in a temporary folder and renames it into place. Sets stay with the unit
// afterwards. Problems are told as messages, and a failure of one row or one table does not stop
// the others.
const char* const kUnit = "Statistics";

using namespace dx::tables;

void Report(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Error)
{
    dx::ui::ui().message(text, kind);
}

// The widest text a field of the format holds.
int MaxTextWidth(bool paradox) { return paradox ? 255 : 254; }

// The files that make up a table of the format, by extension (upper case).
bool BelongsToTable(const QString& suffix, bool paradox)
{
    const QString s = suffix.toUpper();
    // A Paradox table keeps its primary index in a PX file and its memo data in an MB file; a CPG
    // file names the text encoding of a DBF. Files with other extensions are neither moved nor
    // removed.
    return paradox ? (s == QLatin1String("DB") || s == QLatin1String("PX") || s == QLatin1String("MB"))
                   : (s == QLatin1String("DBF") || s == QLatin1String("CPG"));
}

// Renames one file over another (replacing it in one step).
void RenameOver(const QString& from, const QString& to)
{
    // On POSIX systems rename replaces an existing target in one step, where QFile::rename refuses
    // when the target exists. Both paths must lie on one file system, which the temporary folder
    // inside the target folder provides.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Exception(QString::fromUtf8("Soubor %1 nelze přejmenovat na %2: %3")
                            .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
}

// Puts the table files of the temporary folder in place of the table of the
// same name in the target folder: the other files (the index) first, the
// table file last; files of the old table that the new one has not (an old
// index, a name in other letter case) are removed afterwards.
void PutInPlace(const QString& tempFolder, const QString& folder, const QString& fileName, bool paradox)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    QStringList made;
    QString tableFile;
    for (const QFileInfo& fi : QDir(tempFolder).entryInfoList(QDir::Files)) {
        // Base names are compared without regard to case here, so a file is found even when its
        // name was written in other letters.
        if (fi.completeBaseName().compare(base, Qt::CaseInsensitive) != 0) continue;
        if (!BelongsToTable(fi.suffix(), paradox)) continue;
        if (fi.fileName().compare(fileName, Qt::CaseInsensitive) == 0)
            tableFile = fi.fileName();
        else
            made << fi.fileName();
    }
    // Thrown before anything in the target folder is touched, so an existing table stays.
    if (tableFile.isEmpty()) throw Exception(QString::fromUtf8("Tabulka %1 nebyla vytvořena.").arg(fileName));
    for (const QString& f : made) RenameOver(QDir(tempFolder).filePath(f), QDir(folder).filePath(f));
    RenameOver(QDir(tempFolder).filePath(tableFile), QDir(folder).filePath(tableFile));
    // From here the list names each file just put in place, and the loop below must not remove
    // those.
    made << tableFile;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) {
        if (fi.completeBaseName().compare(base, Qt::CaseInsensitive) != 0) continue;
        // This comparison does regard case. After "plVek.dbf" was put in place, an old "PLVEK.DBF"
        // is not in the list and is removed, so two tables of one name do not stay side by side.
        if (!BelongsToTable(fi.suffix(), paradox) || made.contains(fi.fileName())) continue;
        QFile::remove(fi.filePath());
    }
}

}  // namespace

// ---- writing a result table ---------------------------------------------------------------------

QString ZapisStatTabulku(const TCilTabulky& cil, const TStatTabulka& t, const TStatusText& infoEdit)
{
    const QString label = t.label;
    const QString labelEnd = t.labelEnd.isEmpty() ? t.label : t.labelEnd;
    const QString labelMiddle = t.labelMiddle.isEmpty() ? t.label : t.labelMiddle;
    // The missing labels fall back in steps: the opening one to the middle one, and that to the
    // plain label. They serve only the status texts; the name of the file comes from cil.
    const QString labelOpen = t.labelOpen.isEmpty() ? labelMiddle : t.labelOpen;
    ShowStatus(infoEdit, QStringLiteral("Tvořím ") + label + QStringLiteral(".db "));
    const bool paradox = cil.Paradox();
    const int maxWidth = MaxTextWidth(paradox);
    const size_t fieldCount = t.fields.size();

    // Rows that cannot be written whole are told and left out; each text
    // field is as wide as the widest text written to it.
    std::vector<TFieldDef> defs;
    // The declared width of a text field is a lower bound that the rows below may raise. Other
    // types get size 0.
    for (const TStatPole& f : t.fields)
        defs.push_back({f.name, f.type, f.type == TFieldType::ftString ? f.width : 0});
    // Row labels are optional and may be fewer than the rows. A row without one is named by its
    // number counted from 1, so index 0 is told as "1".
    auto rowLabel = [&](size_t i) {
        return i < size_t(t.rowLabels.size()) && !t.rowLabels[qsizetype(i)].isEmpty()
            ? t.rowLabels[qsizetype(i)]
            : QString::number(i + 1);
    };
    auto rowFailed = [&](size_t i, const QString& why) {
        Report(QString::fromUtf8("Řádek %1 tabulky %2 nelze zapsat: %3").arg(rowLabel(i), cil.fileName, why));
    };
    // Decided in a pass of its own, because the field widths must be final when the table is
    // created, before the first row is appended.
    std::vector<bool> skip(t.rows.size(), false);
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const std::vector<QVariant>& row = t.rows[i];
        // A row may have fewer values than the table has fields. Both bounds keep the loop inside
        // the row, and the remaining fields are not set.
        for (size_t k = 0; k < fieldCount && k < row.size(); ++k) {
            if (t.fields[k].type != TFieldType::ftString) continue;
            const int width = int(row[k].toString().size());
            // A text of 255 characters still fits a Paradox field (255) but costs the row in a DBF
            // (254). The text is not cut, since the table would then hold something other than
            // what was computed.
            if (width > maxWidth) {
                rowFailed(i,
                    QString::fromUtf8("text \"%1\" pole %2 je delší než %3 znaků")
                        .arg(row[k].toString(), t.fields[k].name)
                        .arg(maxWidth));
                skip[i] = true;
                // One message per row is enough, so the first text that is too long ends the
                // check.
                break;
            }
        }
        // A row left out must not widen the fields, or one text of 300 characters would stretch
        // its column to the limit for nothing.
        if (skip[i]) continue;
        for (size_t k = 0; k < fieldCount && k < row.size(); ++k)
            if (t.fields[k].type == TFieldType::ftString)
                defs[k].Size = std::max(defs[k].Size, int(row[k].toString().size()));
    }
    // A column with no declared width and only empty texts would end with size 0, so it gets at
    // least 1. A declared width above the limit of the format is brought down to it.
    for (TFieldDef& d : defs)
        if (d.DataType == TFieldType::ftString) d.Size = std::clamp(d.Size, 1, maxWidth);

    if (!QDir().mkpath(cil.folder))
        throw Exception(QString::fromUtf8("Složku %1 nelze vytvořit.").arg(cil.folder));
    // Made inside the target folder so that the later renames stay on one file system.
    // QTemporaryDir removes the folder with whatever is left in it on leaving the function, also
    // after an exception.
    QTemporaryDir temp(QDir(cil.folder).filePath(QStringLiteral(".nova-tabulka-XXXXXX")));
    if (!temp.isValid())
        throw Exception(QString::fromUtf8("Ve složce %1 nelze vytvořit tabulku %2: %3")
                            .arg(cil.folder, cil.fileName, temp.errorString()));
    const QString tempFolder = temp.path();
    {
        // The table and the batch live only in this block, so both are gone before PutInPlace
        // renames the files.
        TTable table;
        table.SetDatabaseName(tempFolder);
        table.SetTableName(cil.fileName);
        table.SetFieldDefs(defs);
        std::vector<TIndexDef> indexes;
        // A DBF table gets no index here, even when the statistic names key fields.
        const bool index = paradox && !t.primaryIndex.isEmpty();
        if (index) indexes.push_back({QString(), t.primaryIndex, ixPrimary | ixUnique, QString()});
        table.CreateTable(indexes);
        // Only the status text depends on this flag; the index was already asked for in
        // CreateTable.
        if (t.indexText)
            ShowStatus(infoEdit, QStringLiteral("Indexuju ") + labelMiddle + QStringLiteral(".db "));
        ShowStatus(infoEdit, QStringLiteral("Otvírám ") + labelOpen + QStringLiteral(".db "));
        // The rows go to the file once, at the commit.
        TWriteBatch batch(tempFolder);
        table.Open();
        for (size_t i = 0; i < t.rows.size(); ++i) {
            if (skip[i]) continue;
            const std::vector<QVariant>& row = t.rows[i];
            // The try stands inside the loop, so a row that is refused is told and the rest are
            // still written.
            try {
                table.Append();
                for (size_t k = 0; k < fieldCount && k < row.size(); ++k)
                    table.Fields(int(k)).SetValue(row[k]);
                table.Post();
            } catch (const std::exception& e) {
                // A failed row can leave the table in insert state. Cancel drops the half-filled
                // record so that the next Append begins a new one.
                if (table.State() == TDataSetState::dsInsert) table.Cancel();
                rowFailed(i, ExceptionText(e));
            }
        }
        ShowStatus(infoEdit, QStringLiteral("Pred close ") + labelEnd + QStringLiteral(".db "));
        // An exception up to and including this point leaves the function before PutInPlace, so
        // the table of an earlier run is not replaced by a partial one.
        batch.Commit();
        table.Close();
    }
    PutInPlace(tempFolder, cil.folder, cil.fileName, paradox);
    ShowStatus(infoEdit, QStringLiteral("Za close ") + labelEnd + QStringLiteral(".db "));
    return QDir(cil.folder).filePath(cil.fileName);
}

// ---- the set of a statistic ---------------------------------------------------------------------------

KAVRA_IMPLEMENT(TStatistikaMN, kUnit)

void TStatistikaMN::DescribeClass(TClassBuilder<TStatistikaMN>& b)
{
    b.prop(
         "ProvadetVypocet", [](TStatistikaMN* s) { return s->ProvadetVypocet; },
         [](TStatistikaMN* s, bool v) { s->ProvadetVypocet = v; })
        .never();
    b.prop("inputOddeleni", &TStatistikaMN::inputOddeleni, &TStatistikaMN::SetInputOddeleni).never();
}

// The compartment is kept as a handle and looked up at each call. The result is null when the
// handle yields nothing or an element of another class, so callers have to check it.
TOddeleni* TStatistikaMN::inputOddeleni() const
{
    return dynamic_cast<TOddeleni*>(ElementFromHandle(m_input));
}
void TStatistikaMN::SetInputOddeleni(TOddeleni* compartment)
{
    m_input = compartment ? ElementHandle(compartment) : 0;
}

// Does nothing while the set is turned off or has no input. The run sets the input just before
// this call and clears it right after.
void TStatistikaMN::PripoctiOddeleni(const TStatusText& infoEdit)
{
    if (!ProvadetVypocet) return;
    if (TOddeleni* c = inputOddeleni()) Pripocti(*c, infoEdit);
}

// An empty result means that no table was due, as when the set is turned off, and is no failure;
// failures come as exceptions. The rows are built by Tabulka only after these checks.
QString TStatistikaMN::DoTabulky(const TCilTabulky* cil, const TStatusText& infoEdit)
{
    if (!ProvadetVypocet || !cil || !MaTabulku()) return QString();
    return ZapisStatTabulku(*cil, Tabulka(), infoEdit);
}

// The element is handed back through the set's current one, so a call also changes which element
// is current.
TElement* TStatistikaMN::PrvekKlice(const QString& key)
{
    SetNovyNeboAktualniPrvek(key);
    return AktualniPrvek();
}

// The counterpart of PrvekKlice for items that have no key to be found by.
TElement* TStatistikaMN::NovyPrvek()
{
    SetNovyPrvekVzdy(QString());
    return AktualniPrvek();
}

// ---- the run
// ------------------------------------------------------------------------------------------------

namespace {

// The first name is both what a caller asks for and the name under which the unit makes the set;
// the second is the file name without extension. Sets with no table are still computed.
struct TTabulkaSady {
    const char* property;
    const char* table;  // none: the set writes no table
};
// The statistics of this program, in the order their tables are written.
const TTabulkaSady kSady[] = {
    {"PlochyVEK_STMN", "plVek"},
    {"PlochyObmytObnDobaMN", "ObmObnD"},
    {"KubikyVEK_STdrevMN", "KubVekDr"},
    {"KubikySousiMN", "KubSOUSI"},
    {"UznanePorostyMN", nullptr},
    {"LEtazStup1MN", "EtSt1"},
    {"LEtazStup1DrevMN", "EtSt1Dr"},
    {"LViceEtazStup1aMN", "VicEtSt1a"},
    {"LViceEtazStup2aMN", "VicEtSt2a"},
    {"LViceEtazStup3aMN", "VicEtSt3a"},
    {"LViceEtazStup4aMN", "VicEtSt4a"},
    {"LViceEtazStupVseMN", "VicEtStVse"},
    {"LUkolyTezby", "UkolyTez"},
    {"LUkolyTV", "UkTV"},
    {"LUkolyTVDo40", "UkDo40"},
    {"LUkolyTVNad40", "UkNad40"},
    {"LUkolyProrez", "UkPror"},
    {"LUkolyZalesneni", nullptr},
    {"LVelkeTezbyMN", "VEL_TEZB"},
    {"LDuvodyTezbyVsechnyMN", "DUV_TEZBVse"},
    {"LDuvodyTezbyPod80letMN", "DUV_TEZBPod80"},
    {"LDuvodyTezbyVetsi1HaMN", "DUV_TEZB1ha"},
    {"PlochyCilHSzLTMN", "CilHSzLT"},
    {"PlochyCilHSzHSMN", "CilHSzHS"},
    {"PlochyCilHSDrevMN", "CilHSDr"},
    {"OddeleniPoOrgUrovnichMN", "OddOrgUr"},
    {"KategPorMN", "KategPor"},
    {"PorostyPoKategoriichMN", "PorPoKtg"},
    {"PorostyPoKategoriichBzlJpMN", "PorKtgBzJ"},
    {"PrirustyPoHS_ZvlSt_KtgMN", "Prirusty"},
    {"LKubikyTezbyDleDrevin", "KubTezDr"},
    {"PlochyVychZasahMN", "PlVychZas"},
    {"PlochyAPocetJPRLMN", "PocJPRL"},
    {"PlochyZAl_DRUHMN", "plZAl_DR"},
    {"VybLHPBolvekMN", "VybLHPBol"},
    {"VybLHPBolvekDrevinyMN", nullptr},
    {"LSeznDrevinHmotnMN", "DrevHmot"},
    {"LZpusobZjZasobMN", "ZpZZasob"},
    {"LHoliny_vxyzMN", "Hol_vxyz"},
    {"LMytEtZakm6MN", "MytZakm6"},
    {"LEtazeDleKtgHSMN", "EtKtgHS"},
    {"LEtazeDleReviruHSMN", "EtRevirHS"},
    {"LPlanovaneProrezavky", "Pror"},
    {"LPlanovaneProrezavkyNal1", "ProrNal"},
    {"LProbirkaDo40", "Do40"},
    {"LProbirkaDo40Nal1", "Do40Nal"},
    {"LProbirkaNad40", "Nad40"},
    {"LProbirkaNad40Nal1", "Nad40Nal"},
    {"PlochyOchrPrirMN", "PlOchrPrir"},
    {"SkupinyOchrPrirMN", "SkOchrPrir"},
    {"PlochyVEK_VyskaMN", nullptr},
    {"PlochyLesnichTypu1MN", "CHS_LT"},
    {"PlochyLesnichTypuCil_HSMN", "Cil_HS_LT"},
    {"PlochyLesnichTypuKelmarekMN", "LT_LT"},
    {"PlochyTrofickychRadMN", "TROF"},
    {"PlochyLvsMN", "Lvs"},
    {"PlochyPloMN", "PLO"},
    {"PlochyDR_LoupaniMN", "Loupani"},
    {"PlochyDR_ImiseMN", "PlDrImise"},
    {"PlochyOLHMN", "PlochyOLH"},
    {"PlochyORP_FenKlasMN", "ORPFenKl"},
    {"PlochyORP_KatParKodMN", "KatParKod"},
    {"PlochyORP_SK_BzlJpOstMN", "SkBzlJpOst"},
};

// Spaces around the name and letter case do not matter. The result points into the constant list,
// so it stays valid and two lookups of one statistic give equal pointers, which ProvedStatistiky
// uses to drop repeated names.
const TTabulkaSady* NajdiSadu(const QString& name)
{
    for (const TTabulkaSady& s : kSady)
        if (name.trimmed().compare(QLatin1String(s.property), Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

}  // namespace

QString StatTabulkaSady(const QString& property)
{
    // An unknown name and a statistic without a table both give an empty string.
    const TTabulkaSady* s = NajdiSadu(property);
    return s && s->table ? QString::fromLatin1(s->table) : QString();
}

// Returns false when nothing was computed, either because the unit was refused here or because
// prepare declined. The prepare call comes after the checks and before the first compartment is
// read; visit then gets each compartment while it is held. Exceptions from reading, prepare or
// visit go on to the caller.
bool ProjdiOddeleniStatistik(TLesniCelek& unit, const std::function<bool(TPlanReadPlan&)>& prepare,
    const std::function<void(TOddeleni&)>& visit)
{
    try {
        // Asking for the source can itself throw, so the question stands inside the try and a
        // failure is told like a missing source.
        if (!unit.Source()) {
            Report(QString::fromUtf8("Lesní celek nemá data, ze kterých by šlo statistiky počítat."));
            return false;
        }
    } catch (const std::exception& e) {
        Report(ExceptionText(e));
        return false;
    }
    // Loading the compartments one after another would drop the changes of
    // the one held, its deletions included.
    TOddeleni* held = unit.LHC()->OddeleniKdyzJe();
    // Edits count only when the compartment has something in DilecMN, while deletions count even
    // when nothing is left there. A compartment emptied by deleting its parts would otherwise pass
    // as unchanged.
    if (held
        && ((held->DilecMN()->Count() > 0 && held->BylEditovanNeboNoveVytvorenRekurz())
            || held->MaSmazanyRekurz())) {
        // Nothing is computed: a stop, told as an error.
        Report(QString::fromUtf8("Oddělení %1 má neuložené změny. Před výpočtem statistik je uložte.")
                   .arg(held->ODD()));
        return false;
    }
    // With no compartment held, or one newly made, there is no number to read back and the
    // restoring step does nothing.
    const std::optional<int> heldNumber
        = held && !held->BylNoveVytvoren() ? std::optional<int>(held->ODD()) : std::nullopt;

    // The compartments are read by what the statistics read, and by the plan
    // a caller set on the unit.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    // A refusal leaves before any compartment is loaded and before the restoring object exists, so
    // the unit keeps what it held.
    if (prepare && !prepare(plan)) return false;
    // The plans are joined and not replaced, so a caller that set a narrower or different plan
    // still gets its own data read along.
    if (const TPlanReadPlan* outer = unit.ReadPlan()) plan.Add(*outer);

    // The compartment held before is held again afterwards, read whole.
    struct TRestore {
        TLesniCelek& unit;
        std::optional<int> number;
        // Runs on each way out of the function, exceptions included. An error in reading is caught
        // here because an exception leaving a destructor would end the program.
        ~TRestore()
        {
            if (!number) return;
            try {
                unit.OddeleniDleCisla1(*number);
            } catch (const std::exception& e) {
                Report(ExceptionText(e));
            }
        }
    } restore {unit, heldNumber};

    // Must be declared after restore. Locals are destroyed in reverse order, so this plan is
    // lifted first and the held compartment is then read without its limits.
    const TLesniCelek::TReadPlanScope planned(unit, &plan);
    unit.nactiPrvniOddeleni();
    TOddeleni* previous = nullptr;
    for (;;) {
        TOddeleni* c = unit.LHC()->OddeleniKdyzJe();
        // Guards against an endless loop when a read brings nothing new. The pointer in previous
        // is only compared and not followed, since its compartment may already be gone.
        if (!c || c == previous) break;  // nothing further was read
        previous = c;
        visit(*c);
        // Asked after the visit, so the last compartment is still counted.
        if (unit.KonecOddeleni()) break;
        unit.nactiOddeleni();
    }
    return true;
}

// An unknown name stops the run before anything is computed, and so does a set that cannot be
// made. Once the compartments are read, errors are told one by one and the rest goes on. The
// result lists the tables written; it can be empty although the sets were filled.
QStringList ProvedStatistiky(
    TLesniCelek& unit, const QStringList& names, const TStatusText& infoEdit, bool tiskAB)
{
    // The statistics asked for, each once, in the order of the names; the
    // age classes need the rotation periods for their normal areas.
    std::vector<const TTabulkaSady*> chosen;
    for (const QString& name : names) {
        // Empty parts are passed over, so a list ending in ";" does no harm.
        if (name.trimmed().isEmpty()) continue;
        const TTabulkaSady* s = NajdiSadu(name);
        // A name in the list is not enough: the class of its set must also have been registered,
        // otherwise the unit could not make it.
        if (!s || !StatisticSetRegistered(QLatin1String(s->property))) {
            Report(QString::fromUtf8("Statistika \"%1\" neexistuje; nic se nepočítalo.").arg(name.trimmed()));
            return {};
        }
        if (std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
    }
    if (chosen.empty()) return {};
    const TTabulkaSady* vekSada = NajdiSadu(QStringLiteral("PlochyVEK_STMN"));
    const TTabulkaSady* obmytiSada = NajdiSadu(QStringLiteral("PlochyObmytObnDobaMN"));
    // The added set goes through the whole run like one that was asked for, its table step
    // included. Asking for PlochyVEK_STMN alone thus also handles PlochyObmytObnDobaMN, after it.
    if (std::find(chosen.begin(), chosen.end(), vekSada) != chosen.end()
        && std::find(chosen.begin(), chosen.end(), obmytiSada) == chosen.end())
        chosen.push_back(obmytiSada);

    // Fresh sets: nothing of an earlier run is added to. They are made once
    // the unit is known to be readable.
    std::vector<TStatistikaMN*> sets;
    // ProjdiOddeleniStatistik calls this once its checks have passed, so a refused unit keeps the
    // sets of its last run.
    const auto prepare = [&](TPlanReadPlan& plan) {
        for (const TTabulkaSady* s : chosen) {
            const QString property = QLatin1String(s->property);
            // The old set has to go before the next line asks for it by the same name, or the new
            // sums would be added to the old ones.
            unit.UvolniStatistickouMnozinu(property);
            auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozina(property));
            if (!set) {
                Report(
                    QString::fromUtf8("Statistiku \"%1\" nelze vytvořit; nic se nepočítalo.").arg(property));
                return false;
            }
            // Without this flag both PripoctiOddeleni and DoTabulky return without doing anything.
            set->ProvadetVypocet = true;
            if (auto* seed = dynamic_cast<TUznanePorostyMN*>(set)) seed->TiskAB = tiskAB;
            // The category list writes its storey table and its summary.
            if (auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(set)) {
                ktg->SetProvadetVypocetEt(true);
                ktg->SetProvadetVypocetSum(true);
            }
            // Pushed once for each entry of chosen and in the same order, because the loops below
            // pair sets[i] with chosen[i].
            sets.push_back(set);
            // Each set adds its own needs, so one pass over the compartments serves all of them.
            plan.Add(set->PlanCteni());
        }
        return true;
    };
    const auto visit = [&](TOddeleni& c) {
        for (size_t i = 0; i < sets.size(); ++i) {
            if (chosen[i]->table)
                ShowStatus(infoEdit,
                    QString::fromUtf8("Zpracovávám oddělení %1 do tabulky %2")
                        .arg(c.ODD())
                        .arg(QLatin1String(chosen[i]->table)));
            else if (dynamic_cast<TUznanePorostyMN*>(sets[i]))
                ShowStatus(
                    infoEdit, QString::fromUtf8("Zpracovávám oddělení %1 do uznanych porostu ").arg(c.ODD()));
            // The input is set only for the length of the call. The next compartment read takes
            // the place of this one, and no set should still refer to it then.
            sets[i]->SetInputOddeleni(&c);
            sets[i]->PripoctiOddeleni(infoEdit);
            sets[i]->SetInputOddeleni(nullptr);
        }
    };
    try {
        // False needs no further message here, as the step that refused has already told the
        // reason.
        if (!ProjdiOddeleniStatistik(unit, prepare, visit)) return {};
    } catch (const std::exception& e) {
        Report(QString::fromUtf8("Výpočet statistik byl přerušen, žádná tabulka nebyla zapsána: ")
            + ExceptionText(e));
        return {};
    }

    // The completing steps of the sets (each once, over this run's items).
    for (TStatistikaMN* set : sets) {
        // Each set is completed in a try of its own, so an error in one does not keep the others
        // from being finished and written.
        try {
            set->Dokonci(unit);
        } catch (const std::exception& e) {
            Report(ExceptionText(e));
        }
    }

    // The normal areas complete the age classes before their table.
    auto* vek
        = dynamic_cast<TPlochyVEK_STMN*>(unit.StatistickaMnozinaKdyzJe(QStringLiteral("PlochyVEK_STMN")));
    auto* obmyti = dynamic_cast<TPlochyObmytObnDobaMN*>(
        unit.StatistickaMnozinaKdyzJe(QStringLiteral("PlochyObmytObnDobaMN")));
    // Has to come after all sets are completed and before the tables, as the age class table is
    // written from what this step fills in. When either set is absent its pointer is null and the
    // step is left out.
    if (vek && vek->ProvadetVypocet && obmyti) obmyti->DoplnNormalituDoPlochyVEK_ST(vek);

    // The result tables are written into "vypocty" beside the unit's own, in
    // the table format its storage names; a storage kept elsewhere (plan
    // text files, server databases) names none and gets no tables.
    const QString extension = QString::fromLatin1(unit.SourceAbilities().resultTableSuffix);
    if (extension.isEmpty()) {
        // The sets keep what was computed, for the reports and scripts.
        if (std::any_of(chosen.begin(), chosen.end(), [](const TTabulkaSady* s) { return s->table; }))
            Report(
                QString::fromUtf8("Data typu %1 nemají složku pro tabulky výpočtů; statistiky jsou spočteny, "
                                  "tabulky se nezapisují.")
                    .arg(unit.JakBylNacten()),
                dx::ui::MessageKind::Warning);
        // The list is empty here although the statistics were computed, so a caller cannot take an
        // empty list as proof of failure.
        return {};
    }
    const QString folder = QDir(unit.ZdrojNazev()).filePath(QStringLiteral("vypocty"));
    QStringList written;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!chosen[i]->table) continue;
        // The names are simply joined, so the suffix has to bring its own dot, as in "OddOrgUr"
        // and ".db".
        const TCilTabulky cil {folder, QLatin1String(chosen[i]->table) + extension};
        try {
            const QString path = sets[i]->DoTabulky(&cil, infoEdit);
            // An empty path means that the set had no table to write; it must not get into the
            // list as a file.
            if (!path.isEmpty()) written << path;
        } catch (const std::exception& e) {
            Report(QString::fromUtf8("Tabulku %1 nelze zapsat (zůstává, jak byla): %2")
                       .arg(QDir(folder).filePath(cil.fileName), ExceptionText(e)));
        }
        // The category list's summary, written apart from its storey table.
        if (auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(sets[i])) {
            const TCilTabulky sum {folder, QStringLiteral("KtgHS") + extension};
            // Kept apart from the try above, so a failure of one of the two tables does not cost
            // the other.
            try {
                const QString path = ktg->DoTabulkyJenHS(&sum, infoEdit);
                if (!path.isEmpty()) written << path;
            } catch (const std::exception& e) {
                Report(QString::fromUtf8("Tabulku %1 nelze zapsat (zůstává, jak byla): %2")
                           .arg(QDir(folder).filePath(sum.fileName), ExceptionText(e)));
            }
        }
    }
    return written;
}

// ---- the script tool
// ----------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVypocetStatistik, kUnit)

void TVypocetStatistik::DescribeClass(TClassBuilder<TVypocetStatistik>& b)
{
    using T = TVypocetStatistik;
    b.prop(
        "Statistiky", [](T* t) { return t->Statistiky; }, [](T* t, const QString& v) { t->Statistiky = v; });
    b.prop(
        "TiskAB", [](T* t) { return t->TiskAB; }, [](T* t, bool v) { t->TiskAB = v; });
}

// Lets a caller set the list of statistics by number. Only 0 is known, and other numbers give an
// empty name.
QString TVypocetStatistik::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Statistiky") : QString();
}

void TVypocetStatistik::DoIt()
{
    TResultTool::DoIt();
    // Cleared first, so that a run without a unit does not leave the paths of an earlier one
    // behind.
    Result.clear();
    auto* unit = dynamic_cast<TLesniCelek*>(Input());
    // The unit given as input goes first; the one currently open serves only when the input is
    // missing or is something else.
    if (!unit) unit = dynamic_cast<TLesniCelek*>(CurrentForestUnit());
    if (!unit) {
        Report(QString::fromUtf8("Není otevřen žádný lesní celek; statistiky se nepočítaly."));
        return;
    }
    // One path per line. The status text is left empty, so progress is not shown in an edit of the
    // caller.
    Result = ProvedStatistiky(*unit, Statistiky.split(QLatin1Char(';')), {}, TiskAB).join(QLatin1Char('\n'));
    // The unit is passed on even when no table was written, so the next tool can use the sets it
    // holds.
    SetOutput(unit);
}

// A statistic added to kSady also needs its class registered through one of these calls, or
// ProvedStatistiky turns its name down as unknown.
void RegisterStatisticsClasses()
{
    RegisterKavraClass<TStatistikaMN>();
    RegisterAgeClassStatistics();
    RegisterSeedStandStatistics();
    RegisterStoreyListStatistics();
    RegisterTaskListStatistics();
    RegisterFellingListStatistics();
    RegisterTargetSetStatistics();
    RegisterOrgLevelStatistics();
    RegisterStandProtectionStatistics();
    RegisterStandCategoryStatistics();
    RegisterIncrementStatistics();
    RegisterFellingVolumeStatistics();
    RegisterTendingStatistics();
    RegisterSelectionStatistics();
    RegisterStockListStatistics();
    RegisterCategoryListStatistics();
    RegisterThinningListStatistics();
    RegisterNatureProtectionStatistics();
    RegisterSpruceHeightStatistics();
    RegisterSiteStatistics();
    RegisterDamageStatistics();
    RegisterOfficeStatistics();
    RegisterKavraClass<TVypocetStatistik>();
    RegisterUnitStatisticsPass();
}
