/*
 * Holds the column maps of the 1998 table set and the small value rules that go with them. Maps of
 * the levels borrow the plan's column arrays, while note lines and proposal rows have arrays of
 * their own here; both kinds end up in one table indexed by T98Map. Columns98 hands out a map,
 * FindColumn98 searches it by column name, and EditionApplies98 decides whether an entry counts
 * for the current edition and layout. The remaining functions work on single values and keep no
 * state, several of them passing straight on to the plan's shared rules.
 */
#include "forest/storage/paradox98/columns98.h"

#include "forest/element/columns.h"
#include "forest/storage/plan/values.h"
#include "forest/storage/settings.h"
#include "platform/tables/tables.h"

#include <QHash>

#include <array>
#include <cassert>

namespace {

using K = T98Kind;

// ---- the 1998 set's own maps ------------------------------------------------------------

// The twin of the first line is read into POR_TEXT, written from POR_TEXT_Vse.
const T98Column kPorPozn[] = {
    {"Poznamka", K::Text, "POR_TEXT", "Poznamka_br", "POR_TEXT", k98Special, nullptr, nullptr,
        "POR_TEXT_Vse"},
};

// The twin of the last line is read into PSK_TEXT.
const T98Column kSkupinaPozn[] = {
    {"Poznamka", K::Text, "PSK_TEXT", "Poznamka_br", "PSK_TEXT", k98Special},
};

// NAVRH.DB. The kind column (N_Druh_vykonu) and, for thinning, the
// species text "000" are set by the row-adding operations and the writer.
const T98Column kNavrhPro[] = {
    {"N_Plocha", K::Float, "PRO_P", "N_Plocha_br", "PRO_P", k98R6},
    {"N_Nalehavost", K::Text, "PRO_NAL", "N_Nalehavost_br", "PRO_NAL", k98TrimOnWrite},
    {"Pocet_Zasahu", K::Int, "PRO_POC", "Pocet_Zasahu_br", "PRO_POC"},
};
// The storey's values stand on the one species row that carries the area
// (N_Plocha above 0.001); the other rows of the storey hold area 0.
const T98Column kNavrhTV[] = {
    {"N_Zkratka_dreviny", K::Text, "DR_ZKR", nullptr, nullptr, k98NoRead | k98Key},
    {"N_Plocha", K::Float, "TV_P", "N_Plocha_br", "TV_P_TAX", k98Storey | k98R6 | k98Special},
    {"N_Nalehavost", K::Text, "TV_NAL", "N_Nalehavost_br", "TV_NAL", k98Storey | k98TrimOnWrite},
    {"Pocet_Zasahu", K::Int, "TV_POC", "Pocet_Zasahu_br", "TV_POC", k98Storey},
    {"N_Objem", K::Int, "DR_TV", "N_Objem_br", "DR_TV", k98W | k98R},
    {"N_Procento", K::Int, "N_ProcentoTV", "N_Procento_br", "N_ProcentoTV"},
    {"N_ObjemHa", K::Int, "N_ObjemHaTV", "N_ObjemHa_br", "N_ObjemHaTV", k98W | k98R},
    {"ZpZadTV", K::Text, "ZpZadTV", nullptr, nullptr},
    {"STAV_ZPRAC", K::Text, "TV_STAV_ZPRAC", nullptr, nullptr},
};
// Entries marked k98Storey carry TO_ values of the storey, although the map's class is TDrevina.
// The entry with a null column has only a twin, Pocet_Zasahu_br, so a lookup of "Pocet_Zasahu" in
// this map finds nothing, whereas the same lookup in kNavrhTV succeeds.
const T98Column kNavrhTO[] = {
    {"N_Zkratka_dreviny", K::Text, "DR_ZKR", nullptr, nullptr, k98NoRead | k98Key},
    {"N_Plocha", K::Float, "TO_P", "N_Plocha_br", "TO_P_TAX", k98Storey | k98R6 | k98Special},
    {"N_Nalehavost", K::Text, "TO_NAL", "N_Nalehavost_br", "TO_NAL", k98Storey | k98NoBlanksOnWrite},
    {"Duvod", K::Text, "TO_DUVOD", "Duvod_br", "TO_DUVOD", k98Storey | k98NoTwinRead},
    {nullptr, K::Int, nullptr, "Pocet_Zasahu_br", "TO_POC", k98Storey | k98NoTwinWrite},
    {"N_Objem", K::Int, "DR_TO", "N_Objem_br", "DR_TO", k98W | k98R},
    // The colour marker "1", "2" or "3".
    {"ZpZadTV", K::Text, "ZpZadTO", nullptr, nullptr, k98Special},
    {"STAV_ZPRAC", K::Text, "TO_STAV_ZPRAC", nullptr, nullptr},
};
// The kind is the storey's ZAL_DRUH (its digits, "0" when none) and the
// designation of the afforestation record.
const T98Column kNavrhZal[] = {
    {"N_Druh_vykonu", K::Int, "ZAL_DRUH", "N_Druh_vykonu_br", "ZAL_DRUH", k98Storey | k98W | k98Special},
    {"N_Plocha", K::Float, "ZAL_P", "N_Plocha_br", "ZAL_P", k98W | k98R6},
    {"N_Zkratka_dreviny", K::Text, "ZAL_DR", "N_Zkratka_dreviny_br", "ZAL_DR", k98W | k98R},
    {"N_Procento", K::Int, "ZAL_DR_P", "N_Procento_br", "ZAL_DR_P"},
    {"ZpZadTV", K::Digits, "ZpZadZal", nullptr, nullptr},
};

// Taking the array by reference lets the compiler deduce its length, so adding an entry needs no
// count changed by hand. A plain pointer would not compile here.
template <size_t N> constexpr int Count(const T98Column (&)[N]) { return int(N); }

// The maps: the plan's tables of the levels (plan/columns.h) and the set's
// own tables of note lines and proposal rows.
T98MapInfo Plan(T98Map map, T98 table, TPlanTable plan)
{
    // The column pointer and count are taken over as they are, so an edit to the plan's array also
    // changes this set's map.
    const TPlanTableInfo& p = PlanColumns(plan);
    return {map, table, p.className, p.cols, p.count};
}
// COLS must name the array itself, because Count cannot work from a pointer.
#define DX_OWN98(M, TABLE, CLASS, COLS)                                                                      \
    T98MapInfo { T98Map::M, T98::TABLE, CLASS, COLS, Count(COLS) }
const std::array<T98MapInfo, size_t(T98Map::Count)>& Maps()
{
    // Built on the first call and kept until the program ends. The rows must stand in the order of
    // T98Map, since the enum value is the index. A table may serve several maps: T98::SK backs
    // both Skupina and PlosnyPS.
    static const std::array<T98MapInfo, size_t(T98Map::Count)> maps = {
        Plan(T98Map::Oddeleni, T98::ODD, TPlanTable::Oddeleni),
        Plan(T98Map::Dilec, T98::DL, TPlanTable::Dilec),
        Plan(T98Map::Porost, T98::Porost, TPlanTable::Porost),
        DX_OWN98(PorPozn, POR_POZN, "TPorost", kPorPozn),
        Plan(T98Map::Prekryv, T98::PREKRYV1, TPlanTable::Prekryv),
        Plan(T98Map::ZvlSt, T98::ZvlSt, TPlanTable::ZvlSt),
        Plan(T98Map::Skupina, T98::SK, TPlanTable::Skupina),
        DX_OWN98(SkupinaPozn, PS_POZN, "TPorostniSkupina", kSkupinaPozn),
        Plan(T98Map::PlosnyPS, T98::SK, TPlanTable::ArealPS),
        Plan(T98Map::PlosnyBZL, T98::BZL, TPlanTable::ArealBZL),
        Plan(T98Map::PlosnyJP, T98::Jine, TPlanTable::ArealJP),
        Plan(T98Map::PlosnyOST, T98::OST, TPlanTable::ArealOST),
        Plan(T98Map::Bezlesi, T98::BZL, TPlanTable::Bezlesi),
        Plan(T98Map::JinyPozemek, T98::Jine, TPlanTable::JinyPozemek),
        Plan(T98Map::Ostatni, T98::OST, TPlanTable::Ostatni),
        Plan(T98Map::Etaz, T98::ETAZ, TPlanTable::Etaz),
        Plan(T98Map::Drevina, T98::DR, TPlanTable::Drevina),
        DX_OWN98(NavrhPro, Pror, "TEtaz", kNavrhPro),
        DX_OWN98(NavrhTV, NAVRH, "TDrevina", kNavrhTV),
        DX_OWN98(NavrhTO, TEZOB, "TDrevina", kNavrhTO),
        DX_OWN98(NavrhZal, ZAL, "TZalesneni", kNavrhZal),
        Plan(T98Map::Poskoz, T98::Poskoz, TPlanTable::Poskozeni),
    };
    return maps;
}
#undef DX_OWN98

}  // namespace

const T98MapInfo& Columns98(T98Map map)
{
    // Count is the number of maps and not a map, so it must not be passed in.
    assert(map < T98Map::Count);
    const T98MapInfo& info = Maps()[size_t(map)];
    // Catches a row of the table placed out of step with the enum, which would otherwise give the
    // caller another map's columns.
    assert(info.map == map);
    return info;
}

const T98Column* FindColumn98(T98Map map, const char* column)
{
    const T98MapInfo& info = Columns98(map);
    // Twin-only entries have a null column and are passed over before the names are compared. The
    // first match in map order wins.
    for (int i = 0; i < info.count; ++i)
        if (info.cols[i].column && PlanFormatHas(info.cols[i], TPlanFormat::P98)
            && qstricmp(info.cols[i].column, column) == 0)
            return &info.cols[i];
    return nullptr;
}

quint32 PlanEditions(const TEditionSettings& edition)
{
    // Each edition setting contributes its own bit, so several can be on together; with none on,
    // the mask is 0.
    return (edition.VerzeProPark ? kPlanPark : 0u) | (edition.VerzeProVRMDolvin ? kPlanVrm : 0u)
        | (edition.VerzeProTalvo ? kPlanTalvo : 0u) | (edition.VerzeProArdvel ? kPlanArdvel : 0u)
        | (edition.VerzeProMorvel ? kPlanMorvel : 0u);
}

bool EditionApplies98(const T98Column& c, const TEditionSettings& edition, bool writing, bool layout2011)
{
    return PlanEditionApplies(c, TPlanFormat::P98, PlanEditions(edition), writing, layout2011);
}

const TColumnDef* Resolve98(TElementClass cls, const char* property)
{
    return ResolvePlanProperty(cls, property);
}

qint32 StoredOfficeCode98(qint64 code) { return PlanStoredOfficeCode(code); }

bool OfficeCodeNeedsRepair98(qint64 stored, qint64 cadastralCode)
{
    // Both ranges include their ends. A stored 150000 beside a cadastral code of 600000 gives
    // true; a stored 200000, or a cadastral code of 0, gives false.
    return stored >= 100000 && stored <= 199999 && cadastralCode >= 100000 && cadastralCode <= 999999;
}

// A stored 0 means 2000, so an empty field has to be told apart before its value becomes a plain
// number here.
qint64 StockYearFromStored98(qint64 stored) { return StockYearFromStored(stored); }

QStringList NoteLines98(const QString& text)
{
    QStringList lines;
    // The test for 0 lets an empty text through once, giving its single empty line. A text of 600
    // characters is cut at 0, 255 and 510 into lines of 255, 255 and 90; one of exactly 255 stays
    // a single line.
    for (qsizetype at = 0; at == 0 || at < text.size(); at += kNoteLine98) lines << text.mid(at, kNoteLine98);
    return lines;
}

QString DigitsOrZero98(const QString& text)
{
    // Digits are joined across whatever stood between them, and leading zeros stay: "a0b12" gives
    // "012". Only the characters 0 to 9 count, not digits of other scripts.
    QString d;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) d += c;
    return d.isEmpty() ? QStringLiteral("0") : d;
}

QString NoBlanks98(const QString& text)
{
    // Works on a copy, as remove changes the string in place. Only the ordinary space goes; tabs
    // and no-break spaces stay.
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}
