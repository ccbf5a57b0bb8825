/*
 * Writes the sample unit as fixed-width LHP 160 plan lines, with a description file beside each
 * plan file and a unit code list as a table. Row only stores the plan records in arrival order.
 * Finish links them by VAZBA, walks stand, group, storey and species, and fills one TLine per
 * species; the lines gather in one text per district and are written at the end. The whole unit
 * must have passed through Row before Finish, because compartments are shared out over the
 * districts by their total number. The small readers I, S and Hundredths bring the typed values
 * into the form the fields need.
 */
#include "forest/storage/sample/lhp160sink.h"

#include "forest/storage/lhp160/layout160.h"
#include "forest/storage/lhp160/speciesnumbers.h"
#include "platform/tables/tables.h"

#include <QString>

#include <cctype>
#include <cmath>
#include <fstream>
#include <set>

namespace dx::sample {

namespace fs = std::filesystem;

namespace {

class TLine {
public:
    // The record starts as blanks of the full width, so a field that is never set stays blank and
    // the fields can be filled in any order.
    TLine() : m_text(dx::lhp160::kRecordWidth, ' ') { }
    // A text, left-aligned, cut to the field.
    void Text(int field, const std::string& v)
    {
        // Field numbers count from 1 while the width table counts from 0. The loop stops at the
        // shorter of field and text, so a long text cannot run into the next field; the width is
        // counted in bytes.
        const int at = Start(field), w = dx::lhp160::kFieldWidths[size_t(field - 1)];
        for (int i = 0; i < w && i < int(v.size()); ++i) m_text[size_t(at + i)] = v[size_t(i)];
    }
    // A number, right-aligned; one that does not fit is a failure of the sample.
    void Number(int field, std::int64_t v)
    {
        // Negative values are written as 0. In a field four wide, 37 becomes two blanks and "37".
        const std::string t = std::to_string(v < 0 ? 0 : v);
        const int w = dx::lhp160::kFieldWidths[size_t(field - 1)];
        // The test has to come before the padding below: with a longer number the unsigned
        // subtraction would wrap round.
        if (int(t.size()) > w)
            throw TSampleError("LHP 160: " + t + " does not fit field D" + std::to_string(field));
        Text(field, std::string(size_t(w) - t.size(), ' ') + t);
    }
    const std::string& Get() const { return m_text; }

private:
    // The position serves directly as an index into the record's text.
    static int Start(int field) { return dx::lhp160::FieldStart(field); }
    std::string m_text;
};

// Reads a value as a whole number: reals are rounded, and a missing column or Null gives 0. Of a
// text the digits are strung together and the rest is skipped, sign included, so "A12" gives 12
// and "1-5" gives 15.
std::int64_t I(const std::map<std::string, TSampleValue>& v, const char* k)
{
    auto it = v.find(k);
    if (it == v.end()) return 0;
    const TSampleValue& x = it->second;
    if (x.kind == TSampleValue::Kind::Int) return x.i;
    if (x.kind == TSampleValue::Kind::Real) return std::int64_t(std::llround(x.r));
    if (x.kind == TSampleValue::Kind::Text) {
        std::int64_t n = 0;
        for (char c : x.s)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        return n;
    }
    return 0;
}
// Unlike I, this gives an empty text for a real value, so it suits only columns that hold texts or
// integers.
std::string S(const std::map<std::string, TSampleValue>& v, const char* k)
{
    auto it = v.find(k);
    if (it == v.end()) return {};
    const TSampleValue& x = it->second;
    if (x.kind == TSampleValue::Kind::Text) return x.s;
    if (x.kind == TSampleValue::Kind::Int) return std::to_string(x.i);
    return {};
}
// Hectares in hundredths.
std::int64_t Hundredths(const std::map<std::string, TSampleValue>& v, const char* k)
{
    auto it = v.find(k);
    if (it == v.end()) return 0;
    const TSampleValue& x = it->second;
    // Rounding is needed because 0.29 * 100.0 comes out just below 29 and would be cut to 28. An
    // integer counts as whole hectares, so 3 gives 300; a text gives 0.
    if (x.kind == TSampleValue::Kind::Real) return std::int64_t(std::llround(x.r * 100.0));
    if (x.kind == TSampleValue::Kind::Int) return x.i * 100;
    return 0;
}

// Blanks are dropped and letters raised before the lookup, so " sm" is looked up as "SM". The cast
// to unsigned char is needed because toupper is not defined for negative values.
int Code(std::string code)
{
    std::string c;
    for (char ch : code)
        if (ch != ' ') c += char(std::toupper(static_cast<unsigned char>(ch)));
    return dx::lhp160::NumberOfSpeciesCode(c);
}

} // namespace

TLhp160Sink::TLhp160Sink(const fs::path& root, const std::string& unitCode) : m_root(root), m_unit(unitCode) { }

void TLhp160Sink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    if (database != TSampleDatabase::Plan) return;
    TValues v;
    for (const auto& [k, x] : row.cells) v[k] = x;
    if (table == "lhc")
        m_lhc = v;
    else if (table == "Oddeleni")
        m_compartments.push_back(v);
    else if (table == "porost")
        m_stands.push_back(v);
    else if (table == "ps")
        m_groups.push_back(v);
    else if (table == "etaz")
        m_storeys.push_back(v);
    else if (table == "drevina")
        m_species.push_back(v);
    else if (table == "poskoz")
        m_damage.push_back(v);
    else if (table == "zalesneni")
        m_afforestation.push_back(v);
}

// Builds the texts in memory first and writes the files after the loop. A number too wide for its
// field throws from within the loop, when the old data directory has already been emptied.
void TLhp160Sink::Finish()
{
    const fs::path data = m_root / "LHC160" / m_unit / "data";
    const fs::path cis = m_root / "LHC160" / "CISELNIK";
    // The unit's own directory is cleared so that no file of an earlier run remains. The code-list
    // directory lies outside the unit's and is only created if needed.
    fs::remove_all(data);
    fs::create_directories(data);
    fs::create_directories(cis);

    // One index per level, from the parent's ID to its records. The pointers lead into the member
    // vectors, which must not change while the index is in use. Equal keys keep their order of
    // insertion in a multimap, so children come back in arrival order.
    std::multimap<std::int64_t, const TValues*> byParent[5];  // groups, storeys, species, damage, afforestation
    for (const auto& g : m_groups) byParent[0].emplace(I(g, "VAZBA"), &g);
    for (const auto& e : m_storeys) byParent[1].emplace(I(e, "VAZBA"), &e);
    for (const auto& d : m_species) byParent[2].emplace(I(d, "VAZBA"), &d);
    for (const auto& p : m_damage) byParent[3].emplace(I(p, "VAZBA"), &p);
    for (const auto& z : m_afforestation) byParent[4].emplace(I(z, "VAZBA"), &z);
    auto children = [&](int level, std::int64_t id) {
        std::vector<const TValues*> out;
        auto [a, b] = byParent[level].equal_range(id);
        for (auto it = a; it != b; ++it) out.push_back(it->second);
        return out;
    };

    // Compartments in thirds over the districts 1, 2 and 4.
    std::map<std::int64_t, int> districtOf;
    const size_t n = m_compartments.size();
    // With 10 compartments the limits are 3 and 6: the first three go to district 1, the next
    // three to 2 and the last four to 4. A single compartment goes to district 4, as both limits
    // are then 0.
    for (size_t i = 0; i < n; ++i)
        districtOf[I(m_compartments[i], "ODD")] = i < n / 3 ? 1 : i < 2 * n / 3 ? 2 : 4;
    std::map<int, std::string> plan, popis;
    // Creates the entries in advance, so that a district without stands still gets its two files,
    // though empty.
    for (int d : {1, 2, 4}) plan[d], popis[d];

    const std::string unit = m_unit;
    std::string lastDilec;
    // Stand-group marks in use per sub-compartment and owner: the reader
    // makes one stand of an owner's lines in a sub-compartment.
    std::map<std::string, std::set<std::string>> marksUsed;
    for (const TValues& stand : m_stands) {
        const std::int64_t odd = I(stand, "ODD");
        // Three digits of compartment number: the format holds 1 to 999.
        if (odd > 999) {
            // The stand is passed over before anything is written for it, description record
            // included; the set keeps each such number once.
            m_leftOut.insert(odd);
            continue;
        }
        // The stand's compartment has to be among the Oddeleni rows; for an unknown number the
        // lookup gives district 0.
        const int district = districtOf[odd];
        const std::string dil = S(stand, "DIL");
        const std::string dilKey = std::to_string(odd) + dil;
        // Only the previous stand is compared, so the stands of a sub-compartment must arrive one
        // after another to share one description record.
        if (dilKey != lastDilec) {
            // One description record per sub-compartment: nine lines of a
            // length byte and 88 characters.
            std::string record(801, '\0');
            auto put = [&](int n, const std::string& t) {
                const size_t len = std::min<size_t>(t.size(), 88);
                record[size_t((n - 1) * 89)] = char(len);
                record.replace(size_t((n - 1) * 89 + 1), len, t.substr(0, len));
            };
            put(1, "LHP " + unit);
            put(2, "dilec " + std::to_string(odd) + dil + ", smiseny porost");
            put(5, "bez poskozeni");
            put(6, "vychova dle planu");
            put(8, "udrzet smisene slozeni");
            popis[district] += record;
            lastDilec = dilKey;
        }
        std::set<std::string>& used
            = marksUsed[dilKey + "/" + std::to_string(I(stand, "MAJ_DRUH")) + "/" + S(stand, "MAJ_KOD")];
        // Returns the wanted mark if it is free, otherwise the first free number from 90 up, and
        // records it as used. If "90" is taken, the next storey gets "91". The set outlives the
        // stand, so marks also stay distinct between stands of the same owner in a
        // sub-compartment.
        auto freeMark = [&](const std::string& wanted) {
            std::string m = wanted;
            for (int k = 90; used.count(m) && k < 1000; ++k) m = std::to_string(k);
            used.insert(m);
            return m;
        };
        for (const TValues* group : children(0, I(stand, "ID"))) {
            const std::int64_t groupArea = Hundredths(*group, "PSK_P");
            const std::vector<const TValues*> storeys = children(1, I(*group, "ID"));
            std::int64_t areaLeft = groupArea;
            for (size_t s = 0; s < storeys.size(); ++s) {
                const TValues& e = *storeys[s];
                // The first storey keeps the group's mark; a further one is a
                // stand group of its own holding the rest of the area.
                const std::string mark = freeMark(s == 0 ? S(*group, "PSK") : "90");
                // The last storey takes what is left, so the parts add up to the group's area.
                // With a group of 250 and a first storey of 100, the second gets 150 whatever its
                // own ETAZ_PP says; a lone storey gets the whole area.
                const std::int64_t area = s + 1 == storeys.size() ? areaLeft : Hundredths(e, "ETAZ_PP");
                areaLeft -= area;
                const std::vector<const TValues*> species = children(2, I(e, "ID"));
                const std::vector<const TValues*> afforestation = children(4, I(e, "ID"));
                for (size_t k = 0; k < species.size(); ++k) {
                    const TValues& d = *species[k];
                    TLine l;
                    l.Text(1, "VZOR");
                    // The unit code is cut into 1, 2, 2 and 1 characters: "123456" gives "1",
                    // "23", "45" and "6". It must have at least five characters, since substr
                    // throws when it starts beyond the end.
                    l.Text(2, unit.substr(0, 1));
                    l.Text(3, unit.substr(1, 2));
                    l.Text(4, unit.substr(3, 2));
                    l.Text(5, unit.substr(5, 1));
                    l.Number(6, I(stand, "ORG_UROVEN1") % 100);
                    l.Number(7, odd);
                    l.Text(8, dil);
                    l.Number(9, I(stand, "KATEGORIE") % 100);
                    // Two values share the field: MAJ_DRUH 2 and MAJ_KOD 345 give 245, as only the
                    // last two digits of the owner are kept.
                    l.Number(10, I(stand, "MAJ_DRUH") * 100 + I(stand, "MAJ_KOD") % 100);
                    l.Text(14, S(stand, "PAS_OHR"));
                    l.Text(16, mark);
                    l.Number(17, area);
                    l.Number(18, I(e, "VEK"));
                    // The code is split over two fields: "451" puts "4" into D59 and "51" into
                    // D19.
                    const std::string hs = S(e, "HS");
                    l.Text(59, hs.substr(0, 1));
                    l.Text(19, hs.size() > 1 ? hs.substr(1) : std::string());
                    // Packed in the same way: 110 and 30 give 11030. The second number must stay
                    // below 100 or it would spill into the first.
                    l.Number(20, I(e, "OBMYTI") * 100 + I(e, "OBN_DOBA"));
                    l.Text(21, S(*group, "LT"));
                    l.Number(22, I(e, "ZAKM"));
                    l.Text(23, S(d, "DR_ZKR"));
                    l.Number(24, I(d, "ZAST"));
                    l.Number(25, Hundredths(d, "PLOCHA_DREVINY"));
                    l.Number(26, I(d, "VYSKA"));
                    l.Number(27, I(d, "TLOUSTKA"));
                    l.Number(28, I(d, "BON_A"));
                    l.Number(30, I(d, "ZAS_TAB_HA"));
                    l.Number(31, 0);
                    l.Number(32, I(d, "DR_ZAS_CELK"));
                    const std::vector<const TValues*> damage = children(3, I(d, "ID"));
                    // The record has room for two damages, in D33 with D34 and D35 with D36;
                    // further ones are not written.
                    for (size_t p = 0; p < damage.size() && p < 2; ++p) {
                        l.Number(33 + 2 * int(p), I(*damage[p], "Druh_poskozeni"));
                        l.Number(34 + 2 * int(p), I(*damage[p], "Stupen_poskozeni"));
                    }
                    l.Text(38, S(*group, "TER_TYP"));
                    l.Number(40, I(d, "DR_TO"));
                    l.Number(43, I(d, "N_ProcentoTV"));
                    l.Number(44, I(d, "DR_TV"));
                    l.Text(61, S(d, "IMISE"));
                    l.Number(60, I(*group, "PRIB_VZD"));
                    l.Number(62, I(e, "Metoda_zjisteni_zasoby"));
                    l.Number(64, I(stand, "ORG_UROVEN2") % 100);
                    if (k == 0) {
                        // The storey's measure areas once, on its first line.
                        l.Number(39, Hundredths(e, "TO_P"));
                        l.Number(42, Hundredths(e, "TV_P"));
                        l.Number(47, Hundredths(e, "PRO_P"));
                        // Joining the three and taking the first character picks the first one
                        // that is not empty: with PRO_NAL empty, TV_NAL "2" and TO_NAL "1" the
                        // text is "21" and the field gets "2".
                        const std::string urgency = S(e, "PRO_NAL") + S(e, "TV_NAL") + S(e, "TO_NAL");
                        l.Text(46, urgency.substr(0, 1));
                        for (size_t z = 0; z < afforestation.size() && z < 3; ++z) {
                            // Three fields per record: D48 to D50, D51 to D53 and D54 to D56. A
                            // fourth record would run past them, hence the limit of three.
                            const int field = 48 + 3 * int(z);
                            l.Number(field,
                                Code(S(*afforestation[z], "ZAL_DR")));
                            l.Text(field + 1, S(e, "ZAL_DRUH"));
                            l.Number(field + 2, Hundredths(*afforestation[z], "ZAL_P"));
                        }
                    }
                    plan[district] += l.Get() + "\r\n";
                }
            }
        }
    }
    for (const auto& [district, text] : plan) {
        const std::string d2 = (district < 10 ? "0" : "") + std::to_string(district);
        // Binary mode keeps the bytes as built. In the description file this matters for the
        // length bytes: "LHP " with a six-character unit code has length 10, the value of a line
        // feed, which a text mode could expand.
        std::ofstream(data / (unit + "." + d2 + "V"), std::ios::binary) << text;
        std::ofstream(data / (unit + d2 + ".tlh"), std::ios::binary) << popis[district];
    }

    // The unit code list with the unit's row.
    const QString dir = QString::fromStdString(cis.string());
    // The table is made anew and holds just this unit's row, so a run for another unit under the
    // same root replaces it.
    fs::remove(cis / "SEZLHC00.DB");
    dx::tables::TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(QStringLiteral("SEZLHC00.DB"));
    t.SetFieldDefs({{QStringLiteral("LHC_KOD"), dx::tables::TFieldType::ftString, 6, false},
        {QStringLiteral("A"), dx::tables::TFieldType::ftString, 1, false},
        {QStringLiteral("LHC_NAZ"), dx::tables::TFieldType::ftString, 40, false},
        {QStringLiteral("LHP_OD"), dx::tables::TFieldType::ftString, 10, false},
        {QStringLiteral("LHP_DO"), dx::tables::TFieldType::ftString, 10, false}});
    t.CreateTable({dx::tables::TIndexDef {QString(), QStringLiteral("LHC_KOD;A"), dx::tables::ixPrimary, QString()}});
    t.Open();
    // The fields are set between Append and Post; Post is what stores the new row.
    t.Append();
    t.FieldByName(QStringLiteral("LHC_KOD")).SetAsString(QString::fromStdString(unit));
    t.FieldByName(QStringLiteral("LHC_NAZ")).SetAsString(QString::fromStdString(S(m_lhc, "LHC_NAZ")));
    t.FieldByName(QStringLiteral("LHP_OD")).SetAsString(QString::fromStdString(S(m_lhc, "LHP_OD")));
    t.FieldByName(QStringLiteral("LHP_DO")).SetAsString(QString::fromStdString(S(m_lhc, "LHP_DO")));
    t.Post();
    t.Close();
}

} // namespace dx::sample
