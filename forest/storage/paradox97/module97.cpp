/*
 * Opens one unit's older Paradox tables read-only and links them so that a walk through the plan
 * can follow the cursors. A single description table drives everything: the constructor builds and
 * links a table object from each of its rows, and FormCreate then opens them, comparing their
 * columns with the declared ones. The code lists and per-unit tables are kept in two name-keyed
 * lists beside them. All callers share the same table objects and so the same cursors: moving a
 * master row changes what its details show. Construct first, call FormCreate once, and only then
 * position or read.
 */
#include "forest/storage/paradox97/module97.h"

#include "forest/storage/plan/paradoxrows.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using dx::tables::TDataSet;
using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

// The enum's end value marks "no master". It must never be used as an index: the array has exactly
// that many entries.
constexpr T97 kNone = T97::Count;
constexpr TFieldType F = TFieldType::ftFloat;
constexpr TFieldType S = TFieldType::ftSmallint;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType A = TFieldType::ftString;

// The Czech messages hold accented letters in UTF-8, which QLatin1String would garble.
QString U(const char* text) { return QString::fromUtf8(text); }

// The proposal columns of the felling views; the afforestation view has
// them without Pocet_Zasahu, Duvod and Druh.
std::vector<T97Column> NavrhColumns(bool afforestation)
{
    std::vector<T97Column> c = {{"Vazba", F, 0, false}, {"N_Druh_vykonu", S, 0, false}, {"ID", F, 0, false},
        {"N_Zkratka_dreviny", A, 3, false}, {"N_Nalehavost", S, 0, false}, {"N_Objem", F, 0, false},
        {"N_Plocha", F, 0, false}, {"N_Procento", F, 0, false}, {"N_ObjemHa", F, 0, false},
        {"ZpZadTV", A, 1, false}};
    if (!afforestation)
        c.insert(c.end(), {{"Pocet_Zasahu", S, 0, false}, {"Duvod", S, 0, false}, {"Druh", S, 0, false}});
    return c;
}

// The row order is binding in two ways. Ovr97TableInfo indexes by enum value, so each row must
// stand at its own T97 position (DL is 2 and is the third row). A master also stands before its
// details, which the destructor relies on when it frees the tables backwards.
const std::array<T97TableInfo, size_t(T97::Count)>& Tables()
{
    // Built once on first use and never changed, so references from Ovr97TableInfo may be kept. A
    // table without a special index must have "" and not a null pointer, as the constructor
    // dereferences the text.
    static const std::array<T97TableInfo, size_t(T97::Count)> kTables = {{
        {T97::LHC, "Tb_LHC", "LHC.DB", kNone, "", -1, -1,
            {{"LHC_NAZ", A, 40, false}, {"ID", F, 0, false}, {"LHC_KOD", F, 0, false}}},
        {T97::ODD, "TB_ODD", "ODDELENI.DB", kNone, "VAZBA;ODD;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"ODD", S, 0, false}, {"ID", F, 0, false}}},
        {T97::DL, "TB_DL", "DILEC.DB", T97::ODD, "VAZBA;DIL;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"DIL", A, 1, false}, {"ID", F, 0, false}}},
        {T97::Porost, "TB_Porost", "POROST.DB", T97::DL, "VAZBA;POR;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"POR", A, 1, false}, {"ID", F, 0, false}, {"KATEGORIE", S, 0, false},
                {"PAS_OHR", A, 1, false}, {"LES_OBL", A, 3, false}, {"KAT_SPEC", F, 0, false},
                {"ZVL_STATUS", F, 0, false}, {"MAJ_KOD", F, 0, false}, {"MAJ_DRUH", F, 0, false},
                {"Ktg_str", A, 4, false}, {"ORG_UROVEN1", F, 0, false}, {"ORG_UROVEN2", F, 0, false},
                {"SDR_POR", A, 1, false}, {"DRUH_POZ", F, 0, false}, {"OLH", A, 3, false}}},
        {T97::POR_POZN, "TB_POR_POZN", "POR_POZN.DB", T97::Porost, "VAZBA;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"ID", F, 0, false}, {"POZNAMKA", A, 255, false}}},
        {T97::PREKRYV, "TB_PREKRYV", "PREKRYV.DB", T97::Porost, "VAZBA;ID", -1, -1,
            {{"Ktg_str", A, 4, false}, {"VAZBA", F, 0, false}, {"ID", F, 0, false}}},
        {T97::BZL, "Tb_BZL", "BEZLESI.DB", T97::Porost, "VAZBA;BZL;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"ID", F, 0, false}, {"BZL", F, 0, false}, {"MAJ_KOD", F, 0, false},
                {"MAJ_DRUH", S, 0, false}, {"KU_KOD", F, 0, false}, {"LES_URAD", F, 0, false},
                {"BZL_P0", F, 0, false}, {"BZL_P", F, 0, false}, {"BZL_V", F, 0, false},
                {"KVAL_P", F, 0, false}, {"BZL_VYUZ", A, 30, false}, {"POT_VLAST", F, 0, false},
                {"SKUPPARC", A, 8, false}, {"Vyuziti", A, 2, true}}},
        {T97::SK, "TB_SK", "PS.DB", T97::Porost, "VAZBA;PSK;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"PSK", A, 12, false}, {"ID", F, 0, false}, {"MAJ_KOD", F, 0, false},
                {"KU_KOD", I, 0, false}, {"LES_URAD", I, 0, false}, {"LT", A, 3, false}, {"SLT", A, 2, false},
                {"PRIB_VZD", S, 0, false}, {"HOSP_TVAR", A, 1, false}, {"TER_TYP", S, 0, false},
                {"Terenni_skupina", A, 1, false}, {"Uzivatel", F, 0, false}, {"OLH", F, 0, false},
                {"HOSP_ZP", F, 0, false}, {"PSK_P", F, 0, false}, {"PSK_P0", F, 0, false},
                {"PSK_V", F, 0, false}, {"KVAL_P", F, 0, false}, {"POT_VLAST", F, 0, false},
                {"SKUPPARC", A, 8, false}, {"DAN", A, 1, false}}},
        {T97::PS_POZN, "TB_PS_POZN", "PS_POZN.DB", T97::SK, "VAZBA;ID", -1, -1,
            {{"Vazba", F, 0, false}, {"ID", F, 0, false}, {"Poznamka", A, 255, false}}},
        {T97::ETAZ, "TB_ETAZ", "ETAZ.DB", T97::SK, "VAZBA;ETAZ;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"ETAZ", A, 3, false}, {"ID", F, 0, false}, {"HS", S, 0, false},
                {"ETAZ_PP", F, 0, false}, {"ETAZ_PS", F, 0, false}, {"OBMYTI", S, 0, false},
                {"OBN_DOBA", S, 0, false}, {"POC_OBNOVY", S, 0, false}, {"VEK", S, 0, false},
                {"ZAKM", S, 0, false}, {"Metoda_zjisteni_zasoby", S, 0, false},
                {"Rok_zjisteni_zasoby", S, 0, false}, {"HOSP_ZP", S, 0, false}, {"MZD", S, 0, false},
                {"HOSP_TV", A, 1, false}}},
        {T97::DR, "TB_DR", "DREVINA.DB", T97::ETAZ, "VAZBA;ID", -1, -1,
            {{"DR_ZKR", A, 3, false}, {"ZAST", S, 0, false}, {"TLOUSTKA", S, 0, false},
                {"VYSKA", S, 0, false}, {"BON_A", S, 0, false}, {"ZAS_TAB_HA", S, 0, false},
                {"DR_ZAS_HA", S, 0, false}, {"DR_ZAS_CELK", F, 0, false}, {"POCET_KMENU", I, 0, false},
                {"VYCETNI_ZAKLADNA", F, 0, false}, {"GEN_KLAS", A, 1, false}, {"VYB_STR", A, 1, false},
                {"PUVOD_DR", A, 1, false}, {"IMISE", A, 2, false}, {"PROC_SOUS", S, 0, false},
                {"DR_KVAL", S, 0, false}, {"VAZBA", F, 0, false}, {"ID", F, 0, false}, {"BON_R", S, 0, false},
                {"Vi", F, 0, false}, {"METODA_ZJISTENI_PRIRUSTU", S, 0, false}, {"DR_CBP", S, 0, false},
                {"PLOCHA_DREVINY", F, 0, false}, {"ZPZADZAS", A, 1, false}}},
        {T97::Poskoz, "Tb_Poskoz", "POSKOZ.DB", T97::DR, "VAZBA;DRUH_POSKOZENI", -1, -1,
            {{"Druh_poskozeni", S, 0, false}, {"Stupen_poskozeni", S, 0, false}, {"Vazba", F, 0, false}}},
        {T97::TEZOB, "TB_TEZOB", "NAVRH.DB", T97::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 10, 10,
            NavrhColumns(false)},
        {T97::NAVRH, "TB_NAVRH", "NAVRH.DB", T97::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 11, 11,
            NavrhColumns(false)},
        {T97::Pror, "TB_Pror", "NAVRH.DB", T97::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 12, 12, NavrhColumns(false)},
        {T97::ZAL, "TB_ZAL", "NAVRH.DB", T97::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", 0, 7, NavrhColumns(true)},
        {T97::Navrh1, "Tb_navrh1", "NAVRH.DB", T97::ETAZ, "VAZBA;N_DRUH_VYKONU;ID", -1, -1, {}},
        {T97::Jine, "Tb_jine", "JINE_POZ.DB", T97::ODD, "VAZBA;JP;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"JP", F, 0, false}, {"ID", F, 0, false}, {"JP_PUPFL", A, 1, false},
                {"MAJ_KOD", F, 0, false}, {"MAJ_DRUH", S, 0, false}, {"KU_KOD", F, 0, false},
                {"LES_URAD", F, 0, false}, {"JP_P0", F, 0, false}, {"JP_P", F, 0, false},
                {"JP_V", F, 0, false}, {"KVAL_P", F, 0, false}, {"DRUH_POZ", F, 0, false},
                {"JP_VYUZ", A, 30, false}, {"POT_VLAST", F, 0, false}, {"SKUPPARC", A, 8, false},
                {"Vyuziti", A, 2, true}, {"Kategorie", A, 14, true}}},
        {T97::OST, "Tb_ost", "OST_POZ.DB", T97::ODD, "VAZBA;OST;ID", -1, -1,
            {{"VAZBA", F, 0, false}, {"OST", F, 0, false}, {"ID", F, 0, false}, {"MAJ_KOD", F, 0, false},
                {"MAJ_DRUH", S, 0, false}, {"KU_KOD", F, 0, false}, {"LES_URAD", F, 0, false},
                {"OST_P0", F, 0, false}, {"OST_P", F, 0, false}, {"OST_V", F, 0, false},
                {"KVAL_P", F, 0, false}, {"DRUH_POZ", F, 0, false}, {"OST_VYUZ", A, 30, false},
                {"POT_VLAST", F, 0, false}, {"SKUPPARC", A, 8, false}, {"Vyuziti", A, 2, true}}},
        {T97::ID, "TB_ID", "ID.DB", kNone, "TABULKA", -1, -1,
            {{"Tabulka", A, 8, false}, {"ID", F, 0, false}}},
    }};
    return kTables;
}

// The order in which OtevriSoubory1 opens the unit tables.
const T97 kOpenOrder[] = {T97::SK, T97::ETAZ, T97::DR, T97::NAVRH, T97::Navrh1, T97::TEZOB, T97::ZAL,
    T97::Pror, T97::Poskoz, T97::LHC, T97::ODD, T97::DL, T97::Porost, T97::POR_POZN, T97::PS_POZN,
    T97::PREKRYV, T97::BZL, T97::Jine, T97::OST, T97::ID};

// Makes names comparable: "Cis_SLT.DB", "cis_slt.db" and "CIS_SLT" all become "CIS_SLT". Names
// stored by OpenNamed and names looked up must both pass through here.
QString BaseName(const QString& file) { return QFileInfo(file).completeBaseName().toUpper(); }

const char* TypeName(TFieldType t)
{
    switch (t) {
    case TFieldType::ftFloat:
        return "F";
    case TFieldType::ftSmallint:
        return "S";
    case TFieldType::ftInteger:
        return "I";
    case TFieldType::ftString:
        return "A";
    // A table on disk may have a column of a type that no declaration uses; the fault message then
    // shows "?".
    default:
        return "?";
    }
}

// Only text columns carry a width, so a text of 40 characters reads "A40" and a float just "F".
QString Describe(TFieldType type, int size)
{
    return type == TFieldType::ftString ? QStringLiteral("A%1").arg(size) : QLatin1String(TypeName(type));
}

}  // namespace

// Throws std::out_of_range for Count, so test a master against kNone before looking it up.
const T97TableInfo& Ovr97TableInfo(T97 table) { return Tables().at(size_t(table)); }

// FormCreate opens these without catching errors, so a name added here makes its table compulsory
// for every unit. The reader finds the tables by the same names when it fills the container's
// slots.
const std::vector<const char*>& Ovr97CodeLists()
{
    static const std::vector<const char*> kLists = {"CIS_NALE.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB",
        "ZVL_STAT.DB", "DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "SDR_POR.DB", "DRUH_POZ.DB", "POT_VLA.DB",
        "CIS_LT.DB", "Cis_SLT.DB", "CIS_TETY.DB", "KVAL_P.DB", "DUV_TEZB.DB", "DRUH_ZAL.DB", "CIS_DAN.DB",
        "GEN_KLAS.DB", "IMISE.DB", "KATEGORI.DB", "PUVOD_DR.DB", "CISPOSK1.DB", "CIS_DREV.DB", "Cis_jine.DB",
        "CIS_BEZL.DB", "ZP_TEZBY.DB"};
    return kLists;
}

const std::vector<const char*>& Ovr97PhsTables()
{
    static const std::vector<const char*> kTables
        = {"MAJETKY.DB", "KATASTRY.DB", "OLH.DB", "TAB_HS.DB", "MEL_DREV.DB", "KATEGPOR.DB"};
    return kTables;
}

// Stops at the first difference in declared order. Columns the table has beyond the declared ones
// are not looked at, so a wider table passes. The table must be open, as its actual fields are
// compared.
QString Ovr97LayoutFault(const TTable& table, const std::vector<T97Column>& declared)
{
    for (const T97Column& c : declared) {
        const dx::tables::TField* f = table.FindField(QLatin1String(c.name));
        if (!f) {
            // Optional covers absence only: an optional column that is present must still have the
            // declared type and width.
            if (c.optional) continue;
            return U("Tabulka %1 nemá sloupec %2.").arg(table.TableName(), QLatin1String(c.name));
        }
        const bool sameType = f->DataType() == c.type;
        // The declared size of a column that is not text is a placeholder 0, so only text widths
        // are compared. A declared A40 found as A30 is a fault, because both descriptions are then
        // different.
        const bool sameSize = c.type != TFieldType::ftString || f->Size() == c.size;
        if (!sameType || !sameSize)
            return U("Tabulka %1: sloupec %2 je typu %3, čeká se %4.")
                .arg(table.TableName(), QLatin1String(c.name), Describe(f->DataType(), f->Size()),
                    Describe(c.type, c.size));
    }
    return {};
}

// Resolves the folders and prepares the table objects but opens nothing, so a wrong folder is not
// noticed until FormCreate.
TOvr::TOvr(TOvrOptions options) : m_options(std::move(options))
{
    m_dataDirectory = dx::paths::resolve(m_options.dataDirectory);
    // Taken from the resolved data folder, which must therefore be set first: data in "unit/data"
    // gives "unit/PHS".
    m_phsDirectory = m_options.phsDirectory.isEmpty()
        ? QFileInfo(m_dataDirectory).dir().filePath(QStringLiteral("PHS"))
        : dx::paths::resolve(m_options.phsDirectory);
    m_codeListDirectory
        = m_options.codeListDirectory.isEmpty() ? QString() : dx::paths::resolve(m_options.codeListDirectory);
    for (const T97TableInfo& info : Tables()) {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(m_dataDirectory);
        t->SetTableName(QLatin1String(info.file));
        t->SetReadOnly(true);
        // LHC alone has no key fields listed and stays on its primary index.
        if (*info.index) t->SetIndexFieldNames(QLatin1String(info.index));
        m_tables[size_t(info.table)] = std::move(t);
    }
    // A second pass, because linking needs both table objects to exist. The master's ID is matched
    // with the first key field of the detail's index, so every table given a master here needs an
    // index that begins with VAZBA.
    for (const T97TableInfo& info : Tables())
        if (info.master != kNone) {
            m_tables[size_t(info.table)]->SetMasterSource(m_tables[size_t(info.master)].get());
            m_tables[size_t(info.table)]->SetMasterFields(QStringLiteral("ID"));
        }
}

TOvr::~TOvr()
{
    zavriCiselniky();
    // zavriCiselniky closes just the per-unit tables it names; this loop also reaches the others,
    // such as KATEGPOR and ORGUR1.
    for (auto& n : m_settings) n.table->Close();
    // Details before their masters.
    for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it) it->reset();
}

// The table objects exist from construction on, so the reference is valid for the module's
// lifetime even while the table is closed. Count throws std::out_of_range.
TTable& TOvr::Table(T97 table) const { return *m_tables.at(size_t(table)); }

// An extension in the name does no harm: "TAB_HS.DB" and "tab_hs" find the same table. The module
// keeps ownership of the result. ORGUR1 and ORGUR2 give nullptr when FormCreate had to leave them
// out.
TTable* TOvr::SettingsTable(const QString& name) const
{
    const QString wanted = BaseName(name);
    for (const Named& n : m_settings)
        if (n.name == wanted) return n.table.get();
    return nullptr;
}

// Works as SettingsTable does, but on the code-list folder's tables. The two lists are searched
// separately, so a caller has to know which folder a table belongs to.
TTable* TOvr::CodeList(const QString& name) const
{
    const QString wanted = BaseName(name);
    for (const Named& n : m_codeLists)
        if (n.name == wanted) return n.table.get();
    return nullptr;
}

// Adds the table to the list before opening it. When Open throws, the closed entry is therefore
// still the last one, and a caller that carries on must remove it, as FormCreate does.
TTable* TOvr::OpenNamed(std::vector<Named>& list, const QString& folder, const QString& file)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(file);
    t->SetReadOnly(true);
    // The list entry holds the table by unique_ptr, so this pointer stays good when the vector
    // grows and moves its entries.
    TTable* raw = t.get();
    list.push_back({BaseName(file), std::move(t)});
    raw->Open();
    return raw;
}

// The columns can be compared only once the table is open. On a fault it is closed again before
// the throw, so code that tests Active() does not read a table of the wrong layout.
void TOvr::OpenChecked(T97 table)
{
    const T97TableInfo& info = Ovr97TableInfo(table);
    TTable& t = Table(table);
    t.Open();
    // The view of every kind declares no columns and is opened unchecked.
    if (info.columns.empty()) return;
    if (const QString fault = Ovr97LayoutFault(t, info.columns); !fault.isEmpty()) {
        t.Close();
        throw EOvr97Layout(fault);
    }
}

// Ends at the first table that fails and leaves the earlier ones open. The order thus decides
// which fault is told: if both PS.DB and ODDELENI.DB are wrong, only PS.DB is named.
void TOvr::OtevriSoubory1()
{
    for (T97 t : kOpenOrder) OpenChecked(t);
}

void TOvr::FormCreate()
{
    // Checked before any table is opened, so a mistyped folder is reported as such and not as a
    // failure of the first table.
    if (!QFileInfo(m_dataDirectory).isDir())
        throw Exception(U("Adresář dat \"%1\" neexistuje.").arg(m_dataDirectory));
    // Only installs the routine. No kind range is applied here: the views get theirs when the
    // routine is called, which the reader does on each storey it steps to.
    nastavSetrange1 = [](TOvr& m) { m.NastavRozsahyNavrhu(); };
    OtevriSoubory1();
    // The organisational code lists: a unit without them is read without
    // the names of its administrations and districts.
    for (const char* name : {"ORGUR1.DB", "ORGUR2.DB"}) {
        try {
            OpenNamed(m_settings, m_phsDirectory, QLatin1String(name));
        } catch (const dx::tables::EDatabaseError&) {
            // Removes the entry OpenNamed left behind. Without this SettingsTable would return a
            // closed table where callers expect nullptr.
            m_settings.pop_back();
            dx::ui::ui().message(U("Tabulka %1 ve složce %2 chybí nebo ji nelze otevřít; "
                                   "data se čtou bez ní (jen pro čtení).")
                                     .arg(QLatin1String(name), m_phsDirectory),
                dx::ui::MessageKind::Warning);
        }
    }
    // Unlike the two organisational lists, a failure here or in the next loop leaves FormCreate as
    // an exception.
    for (const char* file : Ovr97CodeLists())
        OpenNamed(m_codeLists, m_codeListDirectory, QLatin1String(file));
    for (const char* file : Ovr97PhsTables()) OpenNamed(m_settings, m_phsDirectory, QLatin1String(file));
    m_hlNavrh = std::make_unique<TKSekvenFind>();
    m_hlTezOb = std::make_unique<TKSekvenFind>();
    // Each finder searches its view's own cursor, so a successful search also moves the row that
    // Table(view) reads from.
    for (auto [finder, view] :
        {std::pair {m_hlNavrh.get(), T97::NAVRH}, std::pair {m_hlTezOb.get(), T97::TEZOB}}) {
        finder->SetDataSource(&Table(view));
        finder->SetDataField(QStringLiteral("N_Zkratka_Dreviny"));
        finder->SetFindStyle(FromTop);
    }
    for (T97 t : kOpenOrder) Table(t).First();
}

// The three steps must run in this order, as each takes the ID of the row the previous one
// reached. The search takes the next row when the wanted one is absent: asked for compartment 12
// where 14 follows, it stands on 14 and looks for the sub-compartment there. Callers that need an
// exact match must compare the rows themselves.
void TOvr::NastavPorost(int iOdd, const QString& iDil, const QString& iPor)
{
    const QString id = QStringLiteral("ID");
    Table(T97::ODD).FindNearest({Table(T97::LHC).FieldByName(id).AsInteger(), iOdd});
    Table(T97::DL).FindNearest({Table(T97::ODD).FieldByName(id).AsInteger(), iDil});
    Table(T97::Porost).FindNearest({Table(T97::DL).FieldByName(id).AsInteger(), iPor});
}

// The views are separate table objects over the same NAVRH.DB, so each can hold its own range and
// cursor. Navrh1 is left out because it has no range (-1).
void TOvr::NastavRozsahyNavrhu()
{
    // The limits come from the description table: TEZOB gives 10 to 10, ZAL gives 0 to 7.
    auto view = [this](T97 v) {
        const T97TableInfo& info = Ovr97TableInfo(v);
        return TProposalView {&Table(v), info.kindLow, info.kindHigh};
    };
    RangeProposalViews(
        Table(T97::ETAZ), {view(T97::Pror), view(T97::TEZOB), view(T97::NAVRH), view(T97::ZAL)});
}

void TOvr::zavriCiselniky()
{
    for (auto& n : m_codeLists) n.table->Close();
    // Looked up by name and tested, because the destructor also comes here when FormCreate was
    // never called or stopped half-way.
    for (const char* name : {"MAJETKY", "KATASTRY", "OLH", "TAB_HS", "MEL_DREV"})
        if (TTable* t = SettingsTable(QLatin1String(name))) t->Close();
}

// Repeats the flag that the constructor and OpenNamed already set before opening.
void TOvr::PredelejReadOnlyTabulek()
{
    for (auto& t : m_tables) t->SetReadOnly(true);
    for (auto& n : m_settings) n.table->SetReadOnly(true);
    for (auto& n : m_codeLists) n.table->SetReadOnly(true);
}

// Active() is tested first, so IsEmpty() is not asked of a closed data set.
bool DataSetIsEmpty(const TDataSet& dataSet) { return !dataSet.Active() || dataSet.IsEmpty(); }

// nearbyint follows the current rounding mode, which by default sends halves to even: 0.125 gives
// 12.5, then 12, then 0.12. The result depends on long double being more precise than double.
double RoundTo2Decimals(double x)
{
    // The product in extended precision: 2.675 is stored slightly below and
    // its hundredfold must stay below 267.5 (in double it rounds up to it).
    return double(std::nearbyint(static_cast<long double>(x) * 100.0L) / 100.0L);
}
