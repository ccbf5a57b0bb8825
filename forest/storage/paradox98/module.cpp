/*
 * Opens, links and closes the tables of one forest-management unit, whose data, settings and code
 * lists lie in separate folders. The constructor only resolves the folders, decides once whether
 * the unit is read-only, and builds closed table objects from kTables with details linked to their
 * masters. FormCreate then reads the options, opens settings and code lists before the unit
 * tables, and binds the finders to the open tables. Settings and code lists are made on demand and
 * kept by upper-case base name, while the unit tables sit in a fixed array indexed by T98. Closing
 * runs through kCloseOrder, either posting pending rows or cancelling them, and the destructor
 * falls back to cancelling when posting throws.
 */
#include "forest/storage/paradox98/module.h"

#include "forest/codes/decreeload.h"
#include "forest/mensuration/species.h"
#include "forest/storage/paradox98/events.h"
#include "forest/storage/paradox98/opentables.h"
#include "forest/storage/paradox98/protection98.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/paradox98/upgrades.h"
#include "forest/storage/plan/paradoxrows.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TIndexDef;
using dx::tables::TTable;

namespace {

// A module reads this once, in its constructor, so switching it later changes nothing for modules
// that already exist.
bool g_dataJenProCteni = false;

// Count is one past the last real table, so it can mark "no master"; passing it to Table() or
// Ovr98TableInfo() throws std::out_of_range.
constexpr T98 kNone = T98::Count;

// Rows must stand in the order of the T98 enum, because Ovr98TableInfo indexes this array by enum
// value: T98::DL is 2 and must be the third row. Each master also stands before its details, which
// lets the destructor free details first by walking backwards. A new table needs an enum value, a
// row here and an entry in kCloseOrder.
const std::array<T98TableInfo, size_t(T98::Count)> kTables = {{
    {T98::LHC, "TB_LHC", "LHC.DB", kNone, "", -1, -1, nullptr},
    {T98::ODD, "TB_ODD", "ODDELENI.DB", kNone, "VAZBA;ODD;ID", -1, -1, "ODDELENI"},
    {T98::DL, "TB_DL", "DILEC.DB", T98::ODD, "VAZBA;DIL;ID", -1, -1, "DILEC"},
    {T98::Porost, "TB_Porost", "POROST.DB", T98::DL, "VAZBA;POR;ID", -1, -1, "POROST"},
    {T98::SK, "TB_SK", "PS.DB", T98::Porost, "VAZBA;PSK;ID", -1, -1, "PS"},
    {T98::PS_POZN, "TB_PS_POZN", "PS_POZN.DB", T98::SK, "VAZBA;ID", -1, -1, "PS_POZN"},
    {T98::POR_POZN, "TB_POR_POZN", "POR_POZN.DB", T98::Porost, "VAZBA;ID", -1, -1, "POR_POZN"},
    {T98::PREKRYV1, "TB_PREKRYV1", "PREKRYV.DB", T98::Porost, "VAZBA;ID", -1, -1, "PREKRYV"},
    {T98::ZvlSt, "Tb_ZvlSt", "ZvlSt.DB", T98::Porost, "VAZBA;ID", -1, -1, "ZVL_STATUT"},
    {T98::BZL, "Tb_BZL", "BEZLESI.DB", T98::Porost, "VAZBA;BZL;ID", -1, -1, "BEZLESI"},
    {T98::Jine, "Tb_jine", "JINE_POZ.DB", T98::Porost, "VAZBA;JP;ID", -1, -1, "JINE_POZ"},
    {T98::OST, "Tb_OST", "OST_POZ.DB", T98::Porost, "VAZBA;OST;ID", -1, -1, "OST_POZ"},
    {T98::ETAZ, "TB_ETAZ", "ETAZ.DB", T98::SK, "VAZBA;ETAZ;ID", -1, -1, "ETAZ"},
    {T98::DR, "TB_DR", "DREVINA.DB", T98::ETAZ, "VAZBA;ID", -1, -1, "DREVINA"},
    {T98::Poskoz, "Tb_Poskoz", "POSKOZ.DB", T98::DR, "VAZBA;DRUH_POSKOZENI", -1, -1, nullptr},
    {T98::TEZOB, "TB_TEZOB", "NAVRH.DB", T98::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 10, 10, "NAVRH"},
    {T98::NAVRH, "TB_NAVRH", "NAVRH.DB", T98::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 11, 11, "NAVRH"},
    {T98::Pror, "TB_Pror", "NAVRH.DB", T98::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 12, 12, "NAVRH"},
    {T98::ZAL, "TB_ZAL", "NAVRH.DB", T98::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 0, 7, "NAVRH"},
    {T98::Navrh1, "Tb_navrh1", "NAVRH.DB", T98::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", -1, -1, "NAVRH"},
    {T98::ID, "TB_ID", "ID.DB", kNone, "TABULKA", -1, -1, nullptr},
}};

// Kept in the order of T98Finder, since Ovr98FinderInfo indexes by enum value. The field must be a
// column of the table named in the same row, as FormCreate passes both to the finder unchecked.
const std::array<T98FinderInfo, size_t(T98Finder::Count)> kFinders = {{
    {T98Finder::HL_NAVRH, "HL_NAVRH", T98::NAVRH, "N_Zkratka_Dreviny"},
    {T98Finder::HL_TezOB, "HL_TezOB", T98::TEZOB, "N_Zkratka_Dreviny"},
    {T98Finder::HL_DR, "HL_DR", T98::DR, "DR_ZKR"},
    {T98Finder::HL_ODD1, "HL_ODD1", T98::ODD, "ODD"},
    {T98Finder::HL_DL1, "HL_DL1", T98::DL, "DIL"},
    {T98Finder::HL_Porost, "HL_Porost", T98::Porost, "POR"},
    {T98Finder::HL_PSK, "HL_PSK", T98::SK, "PSK"},
    {T98Finder::Hl_BZL, "Hl_BZL", T98::BZL, "BZL"},
    {T98Finder::HL_OST, "HL_OST", T98::OST, "OST"},
    {T98Finder::HL_JINE, "HL_JINE", T98::Jine, "JP"},
    {T98Finder::Hl_Prekryv, "Hl_Prekryv", T98::PREKRYV1, "Ktg_Str"},
    {T98Finder::Hl_ZvlSt, "Hl_ZvlSt", T98::ZvlSt, "ZVL_STATUT"},
    {T98Finder::HL_POSKOZ, "HL_POSKOZ", T98::Poskoz, "POSKOZ_D"},
}};

// Code lists opened at creation, in order (the special-status list and the
// technical types are named at creation, see OpenSettingsAndCodeLists).
const char* const kCodeListsFirst[] = {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB"};
const char* const kCodeListsSecond[] = {"DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB",
    "SDR_POR.DB", "DRUH_POZ.DB", "POT_VLA.DB", "CisLT.DB", "Cis_SLT.DB"};
const char* const kCodeListsThird[] = {"KVAL_P.DB", "DUV_TEZB.DB", "DRUH_ZAL.DB", "CIS_DAN.DB"};
// The cadastral lists: the first that cannot be opened ends the block.
const char* const kCadastralLists[] = {"9_6_WIN.db", "KU.db", "Obce.db", "Orp.db", "KU6.DB"};
const char* const kCodeListsLast[] = {"GEN_KLAS.DB", "IMISE.DB", "IMISE99.DB", "KATEGORI.DB", "PUVOD_DR.DB",
    "CISPOSK1.DB", "CIS_DREV.DB", "CIS_BEZL.DB", "Cis_jine.db", "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"};
const char* const kProtectionTables[] = {"PorPO.DB", "PorPP.DB", "PorPR.DB", "PorNPR.DB", "PorNPP.DB",
    "PorEVL.DB", "PorSCHU.DB", "PorCHKO.DB", "PorNP.DB", "PorZvl.DB", "PorKtg.DB"};

// Gives the lookup key of the named tables and of ViewsOfFile: folder and last extension are
// dropped and the rest is upper-cased, so "Cis_jine.db" becomes "CIS_JINE". Two files that differ
// only in case or extension share one key.
QString BaseName(const QString& file) { return QFileInfo(file).completeBaseName().toUpper(); }

// Whether the unit's tables may be written: their folder and every table
// file of the unit that is there. Tables the user may only read (a
// read-only share, an unpacked archive) are opened read-only.
bool UnitTablesWritable(const QString& folder)
{
    if (!dx::tables::FileWritable(folder)) return false;
    for (const T98TableInfo& info : kTables) {
        const QString file = dx::paths::resolve(QDir(folder).filePath(QLatin1String(info.file)));
        // A file that is not there does not count against the unit, because opening can still
        // create it; one existing file that cannot be written makes the whole unit read-only.
        if (!file.isEmpty() && QFileInfo::exists(file) && !dx::tables::FileWritable(file)) return false;
    }
    return true;
}

void FlushAfterPost(TTable& table)
{
    table.SetAfterPost([](TDataSet& ds) { ds.FlushBuffers(); });
}

}  // namespace

void CreateIfMissingAndOpen(TTable& table, const std::function<void(TTable&)>& make)
{
    // Held until return, so the existence test, the making and the open form one step for other
    // programs. During FormCreate the settings folder is already locked by the same module, and
    // this lock is then taken inside that one.
    const dx::tables::TFolderLock lock(QFileInfo(table.FilePath()).path());
    if (!QFileInfo(table.FilePath()).isFile()) make(table);
    table.Open();
}

bool DataJenProCteni() { return g_dataJenProCteni; }
void SetDataJenProCteni(bool on) { g_dataJenProCteni = on; }

const T98TableInfo& Ovr98TableInfo(T98 table) { return kTables.at(size_t(table)); }
const T98FinderInfo& Ovr98FinderInfo(T98Finder finder) { return kFinders.at(size_t(finder)); }

TOvr98::TOvr98(TOvr98Options options) : m_options(std::move(options))
{
    m_dataDirectory = dx::paths::resolve(m_options.dataDirectory);
    // A data folder that does not exist is not tested for writing here; it leaves the module
    // writable and FormCreate reports the missing folder.
    m_readOnly = m_options.readOnly || DataJenProCteni()
        || (QFileInfo(m_dataDirectory).isDir() && !UnitTablesWritable(m_dataDirectory));
    // The default is a sibling of the data folder: for ".../unit/DATA" the parent is ".../unit"
    // and the result ".../unit/PHS".
    m_phsDirectory = m_options.phsDirectory.isEmpty()
        ? QFileInfo(m_dataDirectory).dir().filePath(QStringLiteral("PHS"))
        : dx::paths::resolve(m_options.phsDirectory);
    const QString program
        = m_options.programDirectory.isEmpty() ? dx::paths::programDir() : m_options.programDirectory;
    m_codeListDirectory = dx::paths::resolve(QDir(program).filePath(QStringLiteral("CISELNIK")));

    for (const T98TableInfo& info : kTables) {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(m_dataDirectory);
        t->SetTableName(QLatin1String(info.file));
        t->SetReadOnly(m_readOnly);
        if (*info.index) t->SetIndexFieldNames(QLatin1String(info.index));
        m_tables[size_t(info.table)] = std::move(t);
    }
    // Linking waits for a second pass, so that every master object exists whatever the order of
    // kTables.
    for (const T98TableInfo& info : kTables)
        if (info.master != kNone) {
            m_tables[size_t(info.table)]->SetMasterSource(m_tables[size_t(info.master)].get());
            m_tables[size_t(info.table)]->SetMasterFields(QStringLiteral("ID"));
        }
}

TOvr98::~TOvr98()
{
    // Nothing may escape a destructor: a post that fails here loses only
    // the pending row, which the writer posts before it lets the module go.
    try {
        zavriCiselniky();
    } catch (const std::exception&) {
    }
    try {
        ZavriSoubory1();
    } catch (const std::exception&) {
        // ZavriSoubory1 stops at the first table whose post throws and leaves that one and the
        // later ones open. This cancels what is still being edited and closes them all, so no
        // table is freed in the middle of an edit.
        OtevriSouboryNegace();
    }
    // zavriCiselniky closes only four of the settings tables by name; the others, such as ORGUR1
    // and the protection tables, are closed here.
    for (auto& n : m_settings) n.table->Close();
    // Details before their masters.
    for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it) it->reset();
}

TTable& TOvr98::Table(T98 table) const { return *m_tables.at(size_t(table)); }

// Searches by base name, so callers may pass "OLH" or "OLH.DB". Returns nullptr when no object was
// made under that name; an object that is found may still be closed.
TTable* TOvr98::FindNamed(const std::vector<Named>& list, const QString& name) const
{
    const QString wanted = BaseName(name);
    for (const Named& n : list)
        if (n.name == wanted) return n.table.get();
    return nullptr;
}

TTable* TOvr98::SettingsTable(const QString& name) const { return FindNamed(m_settings, name); }
TTable& TOvr98::SettingsTableObject(const QString& file)
{
    return *MakeNamed(m_settings, m_phsDirectory, file);
}
TTable& TOvr98::CodeListObject(const QString& file)
{
    return *MakeNamed(m_codeLists, m_codeListDirectory, file);
}
TTable* TOvr98::CodeList(const QString& name) const { return FindNamed(m_codeLists, name); }

// Looks only at the unit tables, not at settings or code lists. "NAVRH.DB" yields five objects in
// enum order: TEZOB, NAVRH, Pror, ZAL and Navrh1.
std::vector<TTable*> TOvr98::ViewsOfFile(const QString& file) const
{
    std::vector<TTable*> views;
    const QString wanted = BaseName(file);
    for (const auto& t : m_tables)
        if (BaseName(t->TableName()) == wanted) views.push_back(t.get());
    return views;
}

int TOvr98::GrowthType(const QString& code) const
{
    return m_options.growthType ? m_options.growthType(code) : GetGrowthSpeciesType(code);
}

// Returns the object already kept under the file's base name, ignoring the folder given, or adds a
// closed one. The pointer stays valid when the list grows, since the vector moves only the
// unique_ptr and not the table. The result is never null, which the two ...Object methods rely on
// when they dereference it.
TTable* TOvr98::MakeNamed(std::vector<Named>& list, const QString& folder, const QString& file)
{
    if (TTable* existing = FindNamed(list, file)) return existing;
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(file);
    t->SetReadOnly(m_readOnly);
    TTable* raw = t.get();
    list.push_back({BaseName(file), std::move(t)});
    return raw;
}

void TOvr98::FormCreate()
{
    dx::tables::Session::RemovePassword(QLatin1String(kOvr98Password));
    dx::tables::Session::AddPassword(QLatin1String(kOvr98Password));
    nutnoNacitatData2010aStarsi = false;
    MoznoNacitatData2010aStarsi = true;

    if (!QFileInfo(m_dataDirectory).isDir())
        throw Exception(QString::fromUtf8("Adresář dat \"%1\" neexistuje.").arg(m_dataDirectory));

    m_edition = TEditionSettings();
    m_phsOptions = TNastaveniPHS();
    // A reference, so clearing CiselnikZvlStBezOchrPrir below reaches m_phsOptions, where
    // OpenSettingsAndCodeLists reads it to choose the special-status file.
    TNastaveniPHS& options = m_phsOptions;
    ReadPhsIni(QDir(m_phsDirectory).filePath(QStringLiteral("phs.ini")), m_edition, options, false);
    // Without the code list of special statuses free of nature protection
    // the full list serves, whatever phs.ini says.
    if (!QFileInfo(dx::paths::resolve(QDir(m_codeListDirectory).filePath(QStringLiteral("ZVL_STBzOchr.DB"))))
             .isFile())
        options.CiselnikZvlStBezOchrPrir = false;
    // The unit's own decree rows of soil-improving species, when its
    // settings folder has them; otherwise the built-in rows serve.
    NactiMelDRVyhlDBKdyzJe(m_phsDirectory);
    // Each module has work tables of its own for the management-set
    // computations of its unit.
    m_workTables = std::make_unique<TMgmtSetWorkTables>();

    TB_DRAfterInsertProc = nullptr;
    TB_ZALAfterInsertProc = nullptr;
    // The routine takes the module as an argument instead of capturing it, so it holds no pointer
    // to this object.
    nastavSetrange1 = [](TOvr98& m) { m.NastavRozsahyNavrhu(); };
    for (T98 t : {T98::ODD, T98::DL, T98::Porost, T98::ID}) FlushAfterPost(Table(t));
    BindOvr98Events(*this);

    // Opening completes the unit (missing tables made, columns added). Two
    // programs opening one unit at once take turns: the second waits for
    // the first to finish and finds the unit complete.
    std::optional<dx::tables::TFolderLock> dataLock, phsLock;
    // Read-only opening writes nothing and takes no lock. Every module locks the data folder first
    // and the settings folder second, so two of them cannot each hold one folder while waiting for
    // the other. Both locks last until FormCreate returns or throws.
    if (!m_readOnly) {
        dataLock.emplace(m_dataDirectory);
        if (QFileInfo(m_phsDirectory).isDir()) phsLock.emplace(m_phsDirectory);
    }
    OpenSettingsAndCodeLists();
    OtevriSoubory1();
    for (const T98FinderInfo& info : kFinders) {
        auto finder = std::make_unique<TKSekvenFind>();
        finder->SetDataSource(&Table(info.table));
        finder->SetDataField(QLatin1String(info.field));
        finder->SetFindStyle(FromTop);
        m_finders[size_t(info.finder)] = std::move(finder);
    }
    // The tables are closed and opened once more after the finders are bound. Closing does not
    // free the table objects, so the finders' pointers stay valid.
    ZavriSoubory1();
    OtevriSoubory1();
}

void TOvr98::OpenOrgUr(const QString& name, const QString& label)
{
    TTable* t = MakeNamed(m_settings, m_phsDirectory, name + QStringLiteral(".DB"));
    try {
        t->Open();
        return;
    } catch (const dx::tables::EDatabaseError&) {
        // Only a missing file in a writable unit may be made anew. A file that exists but fails to
        // open keeps its rows and the error goes to the caller.
        if (m_readOnly || QFileInfo(t->FilePath()).exists()) throw;
    }
    // A missing organisational code list is made empty so the unit opens;
    // the user who made it is offered to fill the first two.
    bool made = false;
    // The callback runs only if the file is still missing once the lock is held. When another
    // program made it meanwhile, made stays false and the user is not asked to fill it a second
    // time.
    CreateIfMissingAndOpen(*t, [&made](TTable& table) {
        table.SetFieldDefs({TFieldDef {QStringLiteral("KOD"), TFieldType::ftInteger, 0, true},
            TFieldDef {QStringLiteral("POPIS"), TFieldType::ftString, 20, true}});
        table.CreateTable({TIndexDef {QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
        made = true;
    });
    if (made && !label.isEmpty() && m_options.fillCodeList) m_options.fillCodeList(*t, label);
}

void TOvr98::OpenSettingsAndCodeLists()
{
    OpenOrgUr(QStringLiteral("ORGUR1"), QString::fromUtf8("Zapiš čiselník správ( lesních závodů )."));
    OpenOrgUr(QStringLiteral("ORGUR2"), QString::fromUtf8("Zapiš čiselník revírů"));
    OpenOrgUr(QStringLiteral("ORGUR3"), QString());

    // An error from Open passes through and ends FormCreate, except in the cadastral block, which
    // catches it.
    auto openList
        = [this](const QString& file) { MakeNamed(m_codeLists, m_codeListDirectory, file)->Open(); };
    for (const char* f : kCodeListsFirst) openList(QLatin1String(f));
    // The object is kept under the key ZVL_STAT whichever file it ends up showing, so
    // CodeList("ZVL_STAT") finds it in both cases. It is closed before its file name changes
    // because CodeListObject may have made it earlier and a caller may have opened it.
    TTable* zvl = MakeNamed(m_codeLists, m_codeListDirectory, QStringLiteral("ZVL_STAT.DB"));
    zvl->Close();
    zvl->SetTableName(m_phsOptions.CiselnikZvlStBezOchrPrir ? QStringLiteral("ZVL_STBzOchr.DB")
                                                            : QStringLiteral("ZVL_STAT.DB"));
    zvl->Open();
    for (const char* f : kCodeListsSecond) openList(QLatin1String(f));
    // Unlike ZVL_STAT, the key here follows the file: the list is found as TECHNTYP in one edition
    // and as CIS_TETY in the other, and the other name gives nullptr.
    openList(m_edition.VerzeProVRMDolvin ? QStringLiteral("TechnTyp.db") : QStringLiteral("CIS_TETY.DB"));
    for (const char* f : kCodeListsThird) openList(QLatin1String(f));

    // The cadastral lists are optional; the communities follow the
    // cadastral areas they belong to.
    try {
        // If KU.db fails, 9_6_WIN stays open, KU exists but is closed, and Obce, Orp and KU6 are
        // not made at all, so CodeList returns nullptr for them unless they were requested
        // earlier. Users must check both for nullptr and for a closed table.
        for (const char* f : kCadastralLists) openList(QLatin1String(f));
    } catch (const dx::tables::EDatabaseError&) {
    }

    MakeNamed(m_settings, m_phsDirectory, QStringLiteral("MAJETKY.DB"))->Open();
    MakeNamed(m_settings, m_phsDirectory, QStringLiteral("KATASTRY.DB"))->Open();
    TTable* olh = MakeNamed(m_settings, m_phsDirectory, QStringLiteral("OLH.DB"));
    try {
        // Any failure here costs only a warning; the object stays in m_settings, closed, and
        // creation goes on.
        olh->Open();
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Nelze otevřít tabulku OLH"), dx::ui::MessageKind::Warning);
    }
    MakeNamed(m_settings, m_phsDirectory, QStringLiteral("TAB_HS.DB"))->Open();
    // Must follow the opening of KATASTRY and TAB_HS, because the check fetches both by name and
    // dereferences them without testing for nullptr.
    CheckPhsColumns();
    // A missing protection-status table is made empty; one that exists but
    // cannot be opened is never replaced (its rows would be lost), it stays
    // closed.
    for (const char* f : kProtectionTables) {
        TTable* t = MakeNamed(m_settings, m_phsDirectory, QLatin1String(f));
        try {
            // A table that fails to open and is not made anew stays findable through SettingsTable
            // but closed, so its users have to check Active().
            t->Open();
        } catch (const dx::tables::EDatabaseError&) {
            // Another program opening the fresh unit may be making it right
            // now: VytvorTbPor waits for it and opens what it made.
            if (!m_readOnly && !QFileInfo(t->FilePath()).exists()) VytvorTbPor(*this, QLatin1String(f));
        }
    }
    for (const char* f : kCodeListsLast) openList(QLatin1String(f));
}

void TOvr98::CheckPhsColumns()
{
    if (m_readOnly) return;
    using C = TFieldDef;
    TTable* katastry = SettingsTable(QStringLiteral("KATASTRY"));
    try {
        // Failing to add ORP is tolerated. The attempt may leave the table closed, so the handler
        // opens it again for the code that expects it open.
        AddMissingColumns(*this, *katastry, {C {QStringLiteral("ORP"), TFieldType::ftInteger}});
    } catch (const dx::tables::EDatabaseError&) {
        if (!katastry->Active()) katastry->Open();
    }
    TTable* hs = SettingsTable(QStringLiteral("TAB_HS"));
    // Not guarded, unlike the other two columns: if ODVOZ_TEZ cannot be added, the error ends
    // FormCreate. SEST_DTO is added in a call of its own so that its failure can be tolerated
    // separately.
    AddMissingColumns(*this, *hs, {C {QStringLiteral("ODVOZ_TEZ"), TFieldType::ftString, 1}});
    try {
        AddMissingColumns(*this, *hs, {C {QStringLiteral("SEST_DTO"), TFieldType::ftString, 2}});
    } catch (const dx::tables::EDatabaseError&) {
        if (!hs->Active()) hs->Open();
    }
}

void TOvr98::NastavPorost(int iOdd, const QString& iDil, const QString& iPor)
{
    auto nearest = [](TTable& t, int vazba, const QVariant& designation) {
        t.FindNearest({vazba, designation});
    };
    // The order matters: each step reads the ID of the row the previous step landed on. With
    // compartments 10 and 15 under the current LHC row and iOdd 12, ODD stops on 15, and DL is
    // then searched under the ID of 15. The tables must be open and LHC must stand on the wanted
    // row.
    nearest(Table(T98::ODD), Table(T98::LHC).FieldByName(QStringLiteral("ID")).AsInteger(), iOdd);
    nearest(Table(T98::DL), Table(T98::ODD).FieldByName(QStringLiteral("ID")).AsInteger(), iDil);
    nearest(Table(T98::Porost), Table(T98::DL).FieldByName(QStringLiteral("ID")).AsInteger(), iPor);
}

void TOvr98::NastavRozsahyNavrhu()
{
    // Pairs a view with its range of kinds from kTables, for example 0 to 7 for ZAL and 10 to 10
    // for TEZOB. Navrh1 is left out below because it has no range and shows every kind.
    auto view = [this](T98 v) {
        const T98TableInfo& info = Ovr98TableInfo(v);
        return TProposalView {&Table(v), info.kindLow, info.kindHigh};
    };
    RangeProposalViews(
        Table(T98::ETAZ), {view(T98::Pror), view(T98::TEZOB), view(T98::NAVRH), view(T98::ZAL)});
}

// The leading :: picks the free function; without it the name would find this member, which takes
// no argument.
void TOvr98::OtevriSoubory1() { ::OtevriSoubory1(*this); }

namespace {
// Lists every T98 value once; a table left out would be neither posted nor closed by the two
// methods below. ID comes last, so the row-ID counters stay open while the other tables post.
const T98 kCloseOrder[] = {T98::SK, T98::ETAZ, T98::DR, T98::NAVRH, T98::Navrh1, T98::TEZOB, T98::ZAL,
    T98::Pror, T98::Poskoz, T98::LHC, T98::ODD, T98::DL, T98::Porost, T98::POR_POZN, T98::PS_POZN,
    T98::PREKRYV1, T98::ZvlSt, T98::BZL, T98::Jine, T98::OST, T98::ID};
}

void TOvr98::OtevriSouboryNegace()
{
    for (T98 t : kCloseOrder) {
        // Cancel applies only to a table being edited or inserted into, and drops its pending row
        // before the close.
        TTable& table = Table(t);
        if (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert)
            table.Cancel();
        table.Close();
    }
}

void TOvr98::ZavriSoubory1()
{
    for (T98 t : kCloseOrder) {
        TTable& table = Table(t);
        if (t == T98::ZvlSt) {
            // The special-status table is optional: a failing post keeps its
            // row pending and the table open rather than stopping the rest.
            try {
                PostIfEditing98(table);
                table.Close();
            } catch (const std::exception&) {
            }
            continue;
        }
        // A failing post leaves the loop: if DR throws, SK and ETAZ are already closed, while DR
        // and everything after it in kCloseOrder stay open with their pending rows. The caller can
        // correct the row and call again, or give up through OtevriSouboryNegace.
        PostIfEditing98(table);
        table.Close();
    }
}

void TOvr98::zavriCiselniky()
{
    for (auto& n : m_codeLists) n.table->Close();
    // A name may have no object yet when FormCreate failed early or was not called, hence the test
    // for nullptr.
    for (const char* name : {"MAJETKY", "KATASTRY", "OLH", "TAB_HS"})
        if (TTable* t = SettingsTable(QLatin1String(name))) t->Close();
}

// Changes only the table objects that exist now. m_readOnly stays as the constructor set it, so
// ReadOnly() keeps its answer and tables made later by MakeNamed follow that value.
void TOvr98::PredelejreadOnlyTabulek()
{
    for (auto& t : m_tables) t->SetReadOnly(true);
    for (auto& n : m_settings) n.table->SetReadOnly(true);
    for (auto& n : m_codeLists) n.table->SetReadOnly(true);
}
