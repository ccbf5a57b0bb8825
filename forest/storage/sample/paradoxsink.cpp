/*
 * Turns rows shaped for the SQLite layout into the Paradox tables a template describes. Row picks
 * the target by database and table name, Add fits the values to the template's fields, and the
 * result waits in memory until Finish writes it. Storeys and species also yield proposal rows for
 * NAVRH.DB, which are held back because their IDs continue the afforestation counter. Parents must
 * arrive before their children, since species, afforestation and other land look up values kept
 * from earlier rows. Finish is to be called once, after the last row: it adds the held rows and
 * counters, then replaces the folders on disk.
 */
#include "forest/storage/sample/paradoxsink.h"

#include "platform/tables/tables.h"

#include "platform/tables/paradoxfill.h"

#include <QDir>

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;
using dx::template98::TFolder;
using dx::template98::TTemplateTable;

namespace dx::sample {

namespace {

std::string Upper(std::string s)
{
    // Table and column names are compared in this form throughout. The unsigned char matters
    // because toupper is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// The Paradox table of a plan table of the SQLite layout.
const std::map<std::string, std::string>& PlanTables()
{
    // Keys are upper-case, as Row looks them up. A plan table not named here is dropped, except ID
    // and ZALESNENI, which Row handles before it asks this map.
    static const std::map<std::string, std::string> kTables = {
        {"LHC", "LHC.DB"},         {"ODDELENI", "ODDELENI.DB"}, {"DILEC", "DILEC.DB"},
        {"POROST", "POROST.DB"},   {"PREKRYV", "PREKRYV.DB"},   {"ZVLST", "ZvlSt.DB"},
        {"BEZLESI", "BEZLESI.DB"}, {"JINE_POZ", "JINE_POZ.DB"}, {"OST_POZ", "OST_POZ.DB"},
        {"PS", "PS.DB"},           {"ETAZ", "ETAZ.DB"},         {"DREVINA", "DREVINA.DB"},
        {"POSKOZ", "POSKOZ.DB"}};
    return kTables;
}

bool Positive(const std::map<std::string, TSampleValue>& v, const std::string& key)
{
    // A missing column, a null, a text and zero all count as not positive, so none of them leads
    // to a proposal row.
    auto it = v.find(key);
    if (it == v.end())
        return false;
    return (it->second.kind == TSampleValue::Kind::Int && it->second.i > 0)
        || (it->second.kind == TSampleValue::Kind::Real && it->second.r > 0);
}

TSampleValue Get(const std::map<std::string, TSampleValue>& v, const std::string& key)
{
    auto it = v.find(key);
    return it == v.end() ? TSampleValue() : it->second;
}

std::string Digits(const TSampleValue& v)
{
    // A whole number is used as it is; from a text only the digits stay, so "B3" gives "3". With
    // no digits the result is "0", which keeps std::stoll from throwing on an empty string.
    if (v.kind == TSampleValue::Kind::Int)
        return std::to_string(v.i);
    std::string d;
    for (char c : v.s)
        if (std::isdigit(static_cast<unsigned char>(c)))
            d += c;
    return d.empty() ? "0" : d;
}

} // namespace

// The folders are built from m_layout, so the class must declare it before them: members are
// initialised in order of declaration. Only the template is read here; nothing is written yet.
TParadoxSink::TParadoxSink(const fs::path& root, const std::string& unitCode, const std::string& templatePath,
                           TParadoxSetLayout layout)
    : m_layout(std::move(layout)), m_unitDir(root / m_layout.setFolder / unitCode),
      m_ciselnikDir(root / m_layout.setFolder / "CISELNIK"),
      m_tables(dx::template98::ReadTemplate(QString::fromStdString(templatePath)))
{
}

TSampleValue TParadoxSink::ProposalSpecies(const TSampleValue& code) const
{
    // Null and numeric codes pass unchanged; only a text is brought into the stored form, and only
    // when the layout asks for it.
    if (!m_layout.proposalSpeciesPadded || code.kind != TSampleValue::Kind::Text)
        return code;
    return TSampleValue(StoredSpeciesCode(code.s));
}

void TParadoxSink::Add(TFolder folder, const QString& file, const TValues& values)
{
    // A table the template lacks is left out without an error.
    const TTemplateTable* t = dx::template98::FindTable(m_tables, folder, file);
    if (!t)
        return;
    // One value per template field, in the template's order. A field without a matching column
    // stays an invalid QVariant, and a column without a matching field is never looked at, which
    // is how columns a set lacks drop out.
    std::vector<QVariant> row(t->fields.size());
    for (size_t i = 0; i < t->fields.size(); ++i) {
        auto it = values.find(Upper(t->fields[i].Name.toStdString()));
        if (it == values.end())
            continue;
        const TSampleValue& v = it->second;
        switch (v.kind) {
        case TSampleValue::Kind::Null: break;
        case TSampleValue::Kind::Int: row[i] = qlonglong(v.i); break;
        case TSampleValue::Kind::Real: row[i] = v.r; break;
        case TSampleValue::Kind::Text: {
            QString text = QString::fromStdString(v.s);
            // With a width of 3, "12A " becomes "12A" and is not counted, while "12AB" becomes the
            // same text and adds one to m_cut.
            if (t->fields[i].DataType == dx::tables::TFieldType::ftString && text.size() > t->fields[i].Size) {
                // A stored designation's trailing blank is no text lost.
                if (!text.mid(t->fields[i].Size).trimmed().isEmpty())
                    ++m_cut;
                text.truncate(t->fields[i].Size);
            }
            row[i] = text;
            break;
        }
        }
    }
    // The key is the table's position in m_tables, which Finish uses to find the rows again, so
    // that vector must not change once rows have come in.
    m_rows[size_t(t - m_tables.data())].push_back(std::move(row));
}

void TParadoxSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    TValues v;
    for (const auto& [column, value] : row.cells)
        v[Upper(column)] = value;
    const std::string name = Upper(table);
    if (database == TSampleDatabase::CodeLists) {
        // A list may have another name in this set: the older layout turns CISLT into CIS_LT.DB.
        auto renamed = m_layout.codeListNames.find(name);
        const std::string file = (renamed == m_layout.codeListNames.end() ? table : renamed->second) + ".DB";
        // Rows of a list the template lacks are kept as pairs of code and POPIS, the first cell
        // being taken as the code. Finish writes those whose file is named in emptyCodeLists.
        if (dx::template98::FindTable(m_tables, TFolder::Ciselnik, QString::fromStdString(file)))
            Add(TFolder::Ciselnik, QString::fromStdString(file), v);
        else if (!row.cells.empty())
            m_otherCodeLists[Upper(file)].emplace_back(row.cells.front().second.s, Get(v, "POPIS").s);
        return;
    }
    if (database == TSampleDatabase::Phs) {
        Add(TFolder::Phs, QString::fromStdString(table) + ".DB", v);
        return;
    }
    if (database == TSampleDatabase::StandCategories) {
        Add(TFolder::Phs, "KATEGPOR.DB", v);
        return;
    }
    if (name == "ID") {
        // Counters wait for Finish, as the one for NAVRH is final only when the held proposal rows
        // have their IDs.
        m_counters.push_back(v);
        return;
    }
    if (name == "ZALESNENI") {
        // Afforestation keeps its own ID; the kind is the storey's.
        const std::int64_t storey = Get(v, "VAZBA").i;
        // ZAL_DRUH is read from the kept storey row, so that storey must have come first; for an
        // unknown storey the kind becomes 0.
        TValues n{{"ID", Get(v, "ID")},
                  {"VAZBA", storey},
                  {"N_DRUH_VYKONU", std::int64_t(std::stoll(Digits(Get(m_storeys[storey].values, "ZAL_DRUH"))))},
                  {"N_ZKRATKA_DREVINY", Get(v, "ZAL_DR")},
                  {"N_PLOCHA", Get(v, "ZAL_P")},
                  {"N_PROCENTO", Get(v, "ZAL_DR_P")},
                  {"ZPZADTV", Get(v, "ZPZADZAL")}};
        Add(TFolder::Data, "NAVRH.DB", n);
        return;
    }
    auto it = PlanTables().find(name);
    if (it == PlanTables().end())
        return;
    if (name == "DILEC")
        m_parentOfDilec[Get(v, "ID").i] = Get(v, "VAZBA").i;
    if (name == "POROST")
        m_parentOfPorost[Get(v, "ID").i] = Get(v, "VAZBA").i;
    // Two steps lead from the stand to the compartment: with VAZBA 7, stand 7 in sub-compartment 3
    // and that in compartment 2, the row gets VAZBA 2. The parents must have passed through Row
    // already, or the lookup gives 0. Only the local copy of the row changes.
    if (m_layout.landUnderCompartment && (name == "JINE_POZ" || name == "OST_POZ"))
        v["VAZBA"] = m_parentOfDilec[m_parentOfPorost[Get(v, "VAZBA").i]];
    if (name == "ETAZ") {
        if (v.count("ZAKM") && !v.count("ZAKM_ET"))
            v["ZAKM_ET"] = v["ZAKM"];
        // Kept for the species and afforestation rows that follow and name this storey in VAZBA.
        m_storeys[Get(v, "ID").i].values = v;
        // This kind gives one row for the whole storey, with "000" in place of a species code.
        if (Positive(v, "PRO_P"))
            m_pendingNavrh.push_back({{"VAZBA", Get(v, "ID")},
                                      {"N_DRUH_VYKONU", 12},
                                      {"N_ZKRATKA_DREVINY", "000"},
                                      {"N_PLOCHA", Get(v, "PRO_P")},
                                      {"N_NALEHAVOST", Get(v, "PRO_NAL")},
                                      {"POCET_ZASAHU", Get(v, "PRO_POC")}});
    } else if (name == "DREVINA") {
        TStorey& storey = m_storeys[Get(v, "VAZBA").i];
        if (Positive(storey.values, "TV_P")) {
            // One row per species, but the storey's area goes only to the first, so that the sum
            // stays right: TV_P 1.5 with three species gives 1.5, 0 and 0.
            m_pendingNavrh.push_back({{"VAZBA", Get(v, "VAZBA")},
                                      {"N_DRUH_VYKONU", 11},
                                      {"N_ZKRATKA_DREVINY", ProposalSpecies(Get(v, "DR_ZKR"))},
                                      {"N_PLOCHA", storey.tendingAreaGiven ? TSampleValue(0.0) : Get(storey.values, "TV_P")},
                                      {"N_NALEHAVOST", Get(storey.values, "TV_NAL")},
                                      {"POCET_ZASAHU", Get(storey.values, "TV_POC")},
                                      {"N_OBJEM", Get(v, "DR_TV")},
                                      {"N_PROCENTO", Get(v, "N_PROCENTOTV")},
                                      {"N_OBJEMHA", Get(v, "N_OBJEMHATV")},
                                      {"ZPZADTV", Get(v, "ZPZADTV")},
                                      {"STAV_ZPRAC", Get(v, "TV_STAV_ZPRAC")}});
            storey.tendingAreaGiven = true;
        }
        // Has its own flag for the area, independent of the one above, so a species whose storey
        // has both TV_P and TO_P yields two rows.
        if (Positive(storey.values, "TO_P")) {
            m_pendingNavrh.push_back({{"VAZBA", Get(v, "VAZBA")},
                                      {"N_DRUH_VYKONU", 10},
                                      {"N_ZKRATKA_DREVINY", ProposalSpecies(Get(v, "DR_ZKR"))},
                                      {"N_PLOCHA", storey.renewalAreaGiven ? TSampleValue(0.0) : Get(storey.values, "TO_P")},
                                      {"N_NALEHAVOST", Get(storey.values, "TO_NAL")},
                                      {"DUVOD", Get(storey.values, "TO_DUVOD")},
                                      {"N_OBJEM", Get(v, "DR_TO")},
                                      {"ZPZADTV", Get(v, "ZPZADTO")},
                                      {"STAV_ZPRAC", Get(v, "TO_STAV_ZPRAC")}});
            storey.renewalAreaGiven = true;
        }
    } else if (name == "POROST" || name == "PS") {
        const char* text = name == "POROST" ? "POR_TEXT" : "PSK_TEXT";
        // A note is stored in lines of 255 characters; an empty one still has its line.
        const std::string note = Get(v, text).s;
        std::int64_t line = 0;
        for (size_t at = 0; at == 0 || at < note.size(); at += 255, ++line)
            Add(TFolder::Data, name == "POROST" ? "POR_POZN.DB" : "PS_POZN.DB",
                {{"VAZBA", Get(v, "ID")}, {"ID", line}, {"POZNAMKA", note.substr(std::min(at, note.size()), 255)}});
    }
    Add(TFolder::Data, QString::fromStdString(it->second), v);
}

void TParadoxSink::Finish()
{
    // Proposal rows continue the afforestation counter, which is NAVRH here.
    for (const TValues& c : m_counters)
        if (Upper(c.at("TABULKA").s) == "ZALESNENI")
            m_navrhId = c.at("ID").i;
    // Has to run before the counters are written below, because they store the m_navrhId reached
    // here.
    for (TValues& n : m_pendingNavrh) {
        n["ID"] = NextNavrhId();
        Add(TFolder::Data, "NAVRH.DB", n);
    }
    bool navrh = false;
    for (TValues c : m_counters) {
        std::string name = Upper(c.at("TABULKA").s);
        if (name == "ZALESNENI") {
            name = "NAVRH";
            c["ID"] = m_navrhId;
            navrh = true;
        }
        // Table names are stored with at most eight characters.
        c["TABULKA"] = name.substr(0, 8);
        Add(TFolder::Data, "ID.DB", c);
    }
    // Without a ZALESNENI counter in the input, NAVRH still gets its counter row if any proposal
    // rows were numbered.
    if (!navrh && m_navrhId > 0)
        Add(TFolder::Data, "ID.DB", {{"TABULKA", "NAVRH"}, {"ID", m_navrhId}});

    const QString data = Q(m_unitDir / "data"), phs = Q(m_unitDir / "PHS"), cis = Q(m_ciselnikDir);
    // Old files go first, so nothing of an earlier run stays. The code lists lie beside the unit's
    // folder, not inside it, and need their own removal.
    QDir(Q(m_unitDir)).removeRecursively();
    QDir(cis).removeRecursively();
    dx::template98::CreateTemplate(m_tables, data, phs, cis);
    for (size_t i = 0; i < m_tables.size(); ++i) {
        // A table that received no rows stays as CreateTemplate made it.
        auto it = m_rows.find(i);
        if (it == m_rows.end())
            continue;
        const TTemplateTable& t = m_tables[i];
        const QString dir = t.folder == TFolder::Data ? data : t.folder == TFolder::Phs ? phs : cis;
        // A value that does not fit its declared type stops the run: the
        // message names the table, the field and the value.
        dx::tables::FillParadoxTable(dir + "/" + t.file, it->second);
    }
    // The national code lists that the data module opens but the template
    // lacks: made (KOD, POPIS) with the rows the sources give, so that every
    // code the records name is found, and empty when they give none, so
    // that the sample opens as a unit of an installation does. Codes of
    // digits alone (no leading zero) are numbers, others texts.
    const QStringList present = QDir(cis).entryList(QDir::Files);
    for (const std::string& f : m_layout.emptyCodeLists) {
        if (present.contains(QString::fromStdString(f), Qt::CaseInsensitive)) continue;
        const auto& rows = m_otherCodeLists[Upper(f)];
        // One code that does not qualify makes the whole column text: "1" and "20" give numbers,
        // "1" and "01" give texts of width 2. Fewer than ten digits always fit a 32-bit integer. A
        // list without rows gets a numeric KOD, and starting the width at 1 avoids a text field of
        // size 0.
        bool numbers = true;
        int width = 1;
        for (const auto& [code, text] : rows) {
            numbers = numbers && !code.empty() && code.size() < 10 && (code == "0" || code[0] != '0')
                && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); });
            width = std::max(width, int(code.size()));
        }
        dx::tables::TTable t;
        t.SetDatabaseName(cis);
        t.SetTableName(QString::fromStdString(f));
        t.SetFieldDefs({{QStringLiteral("KOD"), numbers ? dx::tables::TFieldType::ftInteger : dx::tables::TFieldType::ftString,
                         numbers ? 0 : width, false},
                        {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 30, false}});
        t.CreateTable({dx::tables::TIndexDef{QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
        t.Close();
        if (rows.empty())
            continue;
        std::vector<std::vector<QVariant>> values;
        for (const auto& [code, text] : rows) {
            QString name = QString::fromStdString(text);
            if (name.size() > 30) {
                name.truncate(30);
                ++m_cut;
            }
            // The check above admits only short runs of digits as numbers, so std::stoll can
            // neither fail nor overflow here.
            values.push_back({numbers ? QVariant(qlonglong(std::stoll(code))) : QVariant(QString::fromStdString(code)), name});
        }
        dx::tables::FillParadoxTable(cis + "/" + QString::fromStdString(f), values);
    }
}

} // namespace dx::sample
