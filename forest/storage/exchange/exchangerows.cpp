#include "forest/storage/exchange/exchangerows.h"

#include "core/text/textutils.h"
#include "core/values/values.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/czechtext.h"
#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/storage/exchange/exchangedata.h"

#include <QDir>

#include <array>
#include <cassert>
#include <climits>
#include <mutex>

// Where a value of a level's table goes: the place it is stored at (the
// first column of that name, letter case aside) and the place whose line
// it remembers (the column of exactly that name); none: both -1.
struct TExchangeSlot {
    int set = -1;
    int place = -1;
};

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

constexpr size_t kLevels = size_t(TPlanLevel::Count);
constexpr size_t kFiles = 3;

// The levels a file's lines fill, from the top.
const std::vector<TPlanLevel>& LevelsOf(TExchangeRows::TFile file)
{
    using L = TPlanLevel;
    static const std::vector<TPlanLevel> pp
        = {L::Oddeleni, L::Dilec, L::Porost, L::Skupina, L::Etaz, L::Drevina};
    static const std::vector<TPlanLevel> bzl = {L::Oddeleni, L::Dilec, L::Porost, L::Bezlesi};
    static const std::vector<TPlanLevel> jp = {L::Oddeleni, L::Dilec, L::Porost, L::JinyPozemek};
    return file == TExchangeRows::TFile::PP ? pp : file == TExchangeRows::TFile::BZL ? bzl : jp;
}

// The column tables of a level's rows.
std::vector<TPlanTable> TablesOf(TPlanLevel level)
{
    using T = TPlanTable;
    switch (level) {
    case TPlanLevel::Oddeleni:
        return {T::Oddeleni};
    case TPlanLevel::Dilec:
        return {T::Dilec};
    case TPlanLevel::Porost:
        return {T::Porost};
    case TPlanLevel::Skupina:
        return {T::Skupina, T::ArealPS};
    case TPlanLevel::Etaz:
        return {T::Etaz};
    case TPlanLevel::Drevina:
        return {T::Drevina};
    case TPlanLevel::Bezlesi:
        return {T::Bezlesi, T::ArealBZL};
    case TPlanLevel::JinyPozemek:
        return {T::JinyPozemek, T::ArealJP};
    default:
        return {};
    }
}

// How a value of the column is taken from the file.
enum class TRule : quint8 { AsIs, Cp852, NoBlanksOrZero, NoBlanks, PskMark };

TRule RuleOf(const QString& column)
{
    static const QHash<QString, TRule> rules = {
        {QStringLiteral("POR_TEXT"), TRule::Cp852},
        {QStringLiteral("PSK_TEXT"), TRule::Cp852},
        {QStringLiteral("BZL_VYUZ"), TRule::Cp852},
        {QStringLiteral("BZL_DRUH"), TRule::Cp852},
        {QStringLiteral("JP_VYUZ"), TRule::Cp852},
        {QStringLiteral("JP_DRUH"), TRule::Cp852},
        {QStringLiteral("HS"), TRule::NoBlanksOrZero},
        {QStringLiteral("MAJ_KOD"), TRule::NoBlanksOrZero},
        {QStringLiteral("MZD"), TRule::NoBlanks},
        {QStringLiteral("PSK"), TRule::PskMark},
    };
    return rules.value(column, TRule::AsIs);
}

QString Taken(TRule rule, const QString& v)
{
    switch (rule) {
    case TRule::AsIs:
        return v;
    case TRule::Cp852:
        return ConvertCP852ToAnsi(v);
    case TRule::NoBlanksOrZero:
        return RemoveSpacesOrZero(v);
    case TRule::NoBlanks: {
        QString t = v;
        t.remove(QLatin1Char(' '));
        return t;
    }
    case TRule::PskMark:
        return NormalizePSKMark(v);
    }
    return v;
}

// The fields of several values and the rows they make.
enum TList : quint8 {
    lNone,
    lKategorie,
    lOrgUroven,
    lZalDr,
    lZalDrP,
    lZalP,
    lZalDruh,
    lPoskozD,
    lPoskozR,
    lEtazText
};

TList ListOf(const QString& column)
{
    static const QHash<QString, TList> lists = {
        {QStringLiteral("KATEGORIE"), lKategorie},
        {QStringLiteral("ORG_UROVEN"), lOrgUroven},
        {QStringLiteral("ZAL_DR"), lZalDr},
        {QStringLiteral("ZAL_DR_P"), lZalDrP},
        {QStringLiteral("ZAL_P"), lZalP},
        {QStringLiteral("ZAL_DRUH"), lZalDruh},
        {QStringLiteral("POSKOZ_D"), lPoskozD},
        {QStringLiteral("POSKOZ_R"), lPoskozR},
        {QStringLiteral("ETAZ_TEXT"), lEtazText},
    };
    return lists.value(column, lNone);
}

// Value i of a later line replaces value i of an earlier one.
void Merge(QStringList& into, const QString& value, const QString& separator)
{
    const QStringList parts = separator.isEmpty() ? QStringList {value} : value.split(separator);
    for (int i = 0; i < parts.size(); ++i) {
        if (i < into.size())
            into[i] = parts[i];
        else
            into.append(parts[i]);
    }
}

// The i-th value names element i of the set (added as needed) and is set
// as its property by name.
void PutList(TLesniMnozina* set, const QStringList& parts, const QString& property)
{
    for (int i = 0; i < parts.size(); ++i) {
        while (set->Count() <= i) {
            const int before = set->Count();
            set->SetNovyPrvekVzdy(set->JmenoProKlic(QString::number(before + 1) + QStringLiteral("_FST")));
            if (set->Count() == before) return;  // the set takes no more
        }
        TElement* e = set->Get(i);
        e->SetName(set->JmenoProKlic(parts[i]));
        if (e->HasPropertyByName(property)) e->SetPropertyStringByName(property, parts[i]);
    }
}

// Every record of the compartment.
template <class F> void EachRecord(TOddeleni& odd, F&& f)
{
    f(odd);
    auto each = [&](TLesniMnozina* set, auto&& inner) {
        for (int i = 0; i < set->Count(); ++i)
            if (auto* r = dynamic_cast<TLesniPrvek*>(set->Get(i))) {
                f(*r);
                inner(*r);
            }
    };
    auto none = [](TLesniPrvek&) {};
    each(odd.DilecMN(), [&](TLesniPrvek& dil) {
        each(static_cast<TDilec&>(dil).PorostMN(), [&](TLesniPrvek& por) {
            auto& p = static_cast<TPorost&>(por);
            each(p.Kategorie1Mn(), none);
            each(p.ZvlStMn(), none);
            each(p.BezlesiMN(), none);
            each(p.JinyPozemekMN(), none);
            each(p.OstatniMN(), none);
            each(p.PorostniSkupinaMN(), [&](TLesniPrvek& g) {
                each(static_cast<TPorostniSkupina&>(g).EtazMN(), [&](TLesniPrvek& e) {
                    each(static_cast<TEtaz&>(e).ZalesneniMN(), none);
                    each(static_cast<TEtaz&>(e).DrevinaMN(),
                        [&](TLesniPrvek& s) { each(static_cast<TDrevina&>(s).PoskozeniMN(), none); });
                });
            });
        });
    });
}

// A column of a file's header, bound once: what its values feed.
struct TBound {
    TPlanLevel level = TPlanLevel::Count;
    TList list = lNone;
    TRule rule = TRule::AsIs;
    // The key of its level (it named the row already).
    bool key = false;
    // Of level, or of the list's own column (ZAL_DRUH: the storey's,
    // ETAZ_TEXT: the stand group's PSK_TEXT).
    TExchangeSlot slot;
};

// The header's places of the names of the rows a line fills; -1.
struct TKeyPlaces {
    int dil = -1, por = -1, psk = -1, etaz = -1, dr = -1, bzl = -1, jp = -1;
};

int FirstOf(const QStringList& columns, const QString& column)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TExchangeSlot SlotOf(const QStringList& columns, const QString& column)
{
    TExchangeSlot s;
    s.place = int(columns.indexOf(column));
    if (s.place >= 0) s.set = FirstOf(columns, column);
    return s;
}

}  // namespace

struct TExchangeRows::TData {
    TTypDatLHP kind = IsKvo99a;
    QString sourceKey;
    // Per file: its columns bound, and the places of the rows' names.
    std::array<std::vector<TBound>, kFiles> bound;
    std::array<TKeyPlaces, kFiles> keys;
    // Per level: where its key goes; for each column where a value read by
    // its name is found.
    std::array<TExchangeSlot, kLevels> keySlot;
    std::array<std::vector<int>, kLevels> readAt;
    // The columns the list rows and the stand group's text are put to.
    TExchangeSlot pskText, zalDrP, zalP, poskozR;
    int pskTextAt = -1;
    // The row last found by parent and key, per level.
    struct TLast {
        int parent = -2;
        QString key;
        int row = -1;
    };
    std::array<TLast, kLevels> last;
    // Per file: the header's names, and for each of them the level its
    // values go to (Count: none) or the list it feeds.
    std::array<QStringList, kFiles> names;
    std::array<std::vector<TPlanLevel>, kFiles> levelOf;
    std::array<std::vector<TList>, kFiles> listOf;
    // Per level: the columns, the parent row and the places of the values
    // of each row, the rows found by parent and key.
    std::array<QStringList, kLevels> columns;
    std::array<std::vector<int>, kLevels> parent;
    std::array<std::vector<std::vector<int>>, kLevels> places;
    std::array<QHash<std::pair<int, QString>, int>, kLevels> found;
    // The rows started below a parent and the place among them.
    std::array<std::vector<int>, kLevels> started;
    std::array<int, kLevels> pos {};
    // Where the lines came from: the file and the line's byte offset.
    struct TPlace {
        QString path;
        qint64 offset = 0;
    };
    std::vector<TPlace> lines;
    // The fields of several values, by the row of their level.
    struct TStand {
        QStringList kategorie, orgUroven;
        int place = -1;
    };
    struct TStorey {
        QStringList dr, drP, p;
        int place = -1;
        // The steps of the total area in the lines' order: a total (true,
        // the area) or the areas anew by the shares (false).
        std::vector<std::pair<bool, double>> areas;
    };
    struct TSpecies {
        QStringList d, r;
        int place = -1;
    };
    std::vector<TStand> stands;
    std::vector<TStorey> storeys;
    std::vector<TSpecies> species;
    int compartment = -1;
};

TExchangeRows::TExchangeRows(TTypDatLHP kind, const QString& sourceKey) : d(std::make_unique<TData>())
{
    d->kind = kind;
    d->sourceKey = sourceKey;
    SetHeaders({}, {}, {});
}

TExchangeRows::~TExchangeRows() = default;

QStringList TExchangeRows::HeaderOf(const TPrenasecZeStandarduData& reader)
{
    QStringList out;
    TStringListElement* header = reader.NosicHlavicka();
    for (int i = 0; header && i < reader.PocetHodnotHlavicky; ++i) out << header->GetNameAtIndex(i).toUpper();
    return out;
}

void TExchangeRows::SetHeaders(const QStringList& pp, const QStringList& bzl, const QStringList& jp)
{
    std::array<QStringList, kLevels> columns;
    for (QStringList& c : columns) c = {QStringLiteral("ID"), QStringLiteral("VAZBA")};
    columns[size_t(TPlanLevel::Oddeleni)] << QStringLiteral("ODD");
    auto add = [&](TPlanLevel level, const QString& column) {
        QStringList& c = columns[size_t(level)];
        if (!c.contains(column)) c << column;
    };
    const QStringList* headers[kFiles] = {&pp, &bzl, &jp};
    for (size_t f = 0; f < kFiles; ++f) {
        const TFile file = TFile(f);
        d->names[f] = *headers[f];
        d->levelOf[f].assign(size_t(headers[f]->size()), TPlanLevel::Count);
        d->listOf[f].assign(size_t(headers[f]->size()), lNone);
        for (int i = 0; i < headers[f]->size(); ++i) {
            const QString& name = (*headers[f])[i];
            const QByteArray latin = name.toLatin1();
            // A name with a NUL byte names no column: compared as a C
            // string it would pass for the column before the byte.
            if (latin.contains('\0')) continue;
            if (const TList list = ListOf(name); list != lNone && !(list == lZalDruh && file != TFile::PP)) {
                d->listOf[f][size_t(i)] = list;
                switch (list) {
                case lKategorie:
                    add(TPlanLevel::Prekryv, name);
                    break;
                case lZalDr:
                case lZalDrP:
                case lZalP:
                    if (file == TFile::PP) add(TPlanLevel::Zalesneni, name);
                    break;
                case lZalDruh:
                    add(TPlanLevel::Etaz, name);
                    break;
                case lPoskozD:
                case lPoskozR:
                    if (file == TFile::PP) add(TPlanLevel::Poskozeni, name);
                    break;
                case lEtazText:
                    if (file == TFile::PP) add(TPlanLevel::Skupina, QStringLiteral("PSK_TEXT"));
                    break;
                default:
                    break;
                }
                continue;
            }
            // The stand's owner in other land's lines: the 1998 layout only.
            if (file == TFile::JP && d->kind != IsKvo98
                && (name == QLatin1String("MAJ_KOD") || name == QLatin1String("MAJ_DRUH")))
                continue;
            for (TPlanLevel level : LevelsOf(file)) {
                bool has = false;
                for (TPlanTable table : TablesOf(level)) {
                    const TPlanTableInfo& t = PlanColumns(table);
                    for (int k = 0; k < t.count && !has; ++k)
                        has = t.cols[k].column && PlanFormatHas(t.cols[k], TPlanFormat::Exchange)
                            && qstricmp(t.cols[k].column, latin.constData()) == 0;
                }
                if (!has) continue;
                d->levelOf[f][size_t(i)] = level;
                add(level, name);
                break;
            }
        }
    }
    for (size_t l = 0; l < kLevels; ++l) {
        d->columns[l] = columns[l];
        SetColumns(TPlanLevel(l), columns[l]);
        d->readAt[l].resize(size_t(columns[l].size()));
        for (int i = 0; i < columns[l].size(); ++i)
            d->readAt[l][size_t(i)] = FirstOf(columns[l], columns[l][i]);
        const char* key = KeyColumn(TPlanLevel(l));
        d->keySlot[l] = key && TPlanLevel(l) != TPlanLevel::Oddeleni
            ? SlotOf(columns[l], QString::fromLatin1(key))
            : TExchangeSlot {};
    }
    auto slotOf
        = [&](TPlanLevel level, const QString& column) { return SlotOf(columns[size_t(level)], column); };
    d->pskText = slotOf(TPlanLevel::Skupina, QStringLiteral("PSK_TEXT"));
    d->pskTextAt = FirstOf(columns[size_t(TPlanLevel::Skupina)], QStringLiteral("PSK_TEXT"));
    d->zalDrP = slotOf(TPlanLevel::Zalesneni, QStringLiteral("ZAL_DR_P"));
    d->zalP = slotOf(TPlanLevel::Zalesneni, QStringLiteral("ZAL_P"));
    d->poskozR = slotOf(TPlanLevel::Poskozeni, QStringLiteral("POSKOZ_R"));
    for (size_t f = 0; f < kFiles; ++f) {
        const QStringList& names = d->names[f];
        TKeyPlaces& k = d->keys[f];
        k.dil = int(names.indexOf(QLatin1String("DIL")));
        k.por = int(names.indexOf(QLatin1String("POR")));
        k.psk = int(names.indexOf(QLatin1String("PSK")));
        k.etaz = int(names.indexOf(QLatin1String("ETAZ")));
        k.dr = int(names.indexOf(QLatin1String("DR_ZKR")));
        k.bzl = int(names.indexOf(QLatin1String("BZL")));
        k.jp = int(names.indexOf(QLatin1String("JP")));
        std::vector<TBound>& bound = d->bound[f];
        bound.assign(size_t(names.size()), TBound {});
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            TBound& b = bound[size_t(i)];
            b.list = d->listOf[f][size_t(i)];
            b.level = d->levelOf[f][size_t(i)];
            if (b.list == lZalDruh) b.slot = slotOf(TPlanLevel::Etaz, name);
            if (b.list == lEtazText) b.slot = d->pskText;
            if (b.list != lNone || b.level == TPlanLevel::Count || b.level == TPlanLevel::Oddeleni) continue;
            b.rule = RuleOf(name);
            b.key = name == QLatin1String(KeyColumn(b.level));
            b.slot = slotOf(b.level, name);
        }
    }
    BeginCompartment(d->compartment);
}

void TExchangeRows::BeginCompartment(int number)
{
    ClearRows();
    for (size_t l = 0; l < kLevels; ++l) {
        d->parent[l].clear();
        d->places[l].clear();
        d->found[l].clear();
        d->started[l].clear();
        d->pos[l] = -1;
        d->last[l] = {};
    }
    d->lines.clear();
    d->stands.clear();
    d->storeys.clear();
    d->species.clear();
    d->compartment = number;
    const int row = Row(TPlanLevel::Oddeleni, -1, QString(), true, -1);
    Set(TPlanLevel::Oddeleni, row, "ODD", number);
}

int TExchangeRows::Row(TPlanLevel level, int parent, const QString& key, bool always, int place)
{
    const size_t l = size_t(level);
    std::pair<int, QString> at;
    if (!always) {
        // The lines of one row mostly follow each other.
        TData::TLast& last = d->last[l];
        at = {parent, key.trimmed()};
        if (last.parent == parent && last.key == at.second) return last.row;
        if (const auto it = d->found[l].constFind(at); it != d->found[l].constEnd()) {
            last = {parent, at.second, it.value()};
            return it.value();
        }
    }
    const int row = AddRow(level);
    // Made-up identities: the row's place, from 1; VAZBA the parent's
    // (every table's first two columns).
    SetAt(level, row, 0, row + 1);
    if (parent >= 0) SetAt(level, row, 1, parent + 1);
    d->parent[l].push_back(parent);
    d->places[l].emplace_back(size_t(d->columns[l].size()), -1);
    if (!always) {
        d->last[l] = {parent, at.second, row};
        d->found[l].insert(at, row);
    }
    Put(level, row, d->keySlot[l], key, place);
    if (level == TPlanLevel::Porost) d->stands.emplace_back();
    if (level == TPlanLevel::Etaz) d->storeys.emplace_back();
    if (level == TPlanLevel::Drevina) d->species.emplace_back();
    return row;
}

void TExchangeRows::Put(
    TPlanLevel level, int row, const TExchangeSlot& column, const QString& value, int place)
{
    if (column.place < 0) return;
    SetAt(level, row, column.set, value);
    d->places[size_t(level)][size_t(row)][size_t(column.place)] = place;
}

void TExchangeRows::AddLine(TFile file, TPrenasecZeStandarduData& reader)
{
    const size_t f = size_t(file);
    const QStringList& names = d->names[f];
    // The headers are set before the lines.
    assert(names.size() == reader.PocetHodnotHlavicky);
    if (names.size() != reader.PocetHodnotHlavicky) return;
    const int place = int(d->lines.size());
    d->lines.push_back({reader.Cesta(), reader.SeekRadku});
    const TKeyPlaces& keys = d->keys[f];
    static const QString none;
    auto value = [&](int i) -> const QString& { return i >= 0 ? reader.Hodnota(i) : none; };

    // The rows the line names, from the top.
    QString dil = value(keys.dil);
    QString por = value(keys.por);
    if (file == TFile::JP) {
        if (dil.trimmed().isEmpty()) dil = QStringLiteral("-");
        if (por.trimmed().isEmpty()) por = QStringLiteral("-");
    }
    std::array<int, kLevels> row;
    row.fill(-1);
    row[size_t(TPlanLevel::Oddeleni)] = 0;
    row[size_t(TPlanLevel::Dilec)] = Row(TPlanLevel::Dilec, 0, dil, false, place);
    row[size_t(TPlanLevel::Porost)]
        = Row(TPlanLevel::Porost, row[size_t(TPlanLevel::Dilec)], por, false, place);
    const int stand = row[size_t(TPlanLevel::Porost)];
    switch (file) {
    case TFile::PP: {
        const bool hasPsk = keys.psk >= 0, hasEtaz = keys.etaz >= 0, hasDr = keys.dr >= 0;
        const QString psk = Taken(TRule::PskMark, value(keys.psk));
        const QString& etaz = value(keys.etaz);
        const QString& dr = value(keys.dr);
        if (hasPsk || hasEtaz || hasDr) {
            const int g = Row(TPlanLevel::Skupina, stand, psk, false, place);
            row[size_t(TPlanLevel::Skupina)] = g;
            if (hasEtaz || hasDr) {
                const int e = Row(TPlanLevel::Etaz, g, etaz, false, place);
                row[size_t(TPlanLevel::Etaz)] = e;
                if (!dr.isEmpty())
                    row[size_t(TPlanLevel::Drevina)] = Row(TPlanLevel::Drevina, e, dr, true, place);
            }
        }
        break;
    }
    case TFile::BZL: {
        if (keys.bzl >= 0)
            row[size_t(TPlanLevel::Bezlesi)] = Row(TPlanLevel::Bezlesi, stand, value(keys.bzl), true, place);
        break;
    }
    case TFile::JP: {
        if (keys.jp >= 0)
            row[size_t(TPlanLevel::JinyPozemek)]
                = Row(TPlanLevel::JinyPozemek, stand, value(keys.jp), true, place);
        break;
    }
    }

    // The values, in the header's order.
    const QString separator = reader.OddelovacMeziNasobnymiHodnotami;
    const int storey = row[size_t(TPlanLevel::Etaz)];
    const int species = row[size_t(TPlanLevel::Drevina)];
    const int group = row[size_t(TPlanLevel::Skupina)];
    const std::vector<TBound>& bound = d->bound[f];
    for (int i = 0; i < names.size(); ++i) {
        const TBound& b = bound[size_t(i)];
        const QString& v = reader.Hodnota(i);
        switch (b.list) {
        case lNone:
            break;
        case lKategorie: {
            TData::TStand& s = d->stands[size_t(stand)];
            Merge(s.kategorie, v, separator);
            if (s.place < 0) s.place = place;
            continue;
        }
        case lOrgUroven:
            Merge(d->stands[size_t(stand)].orgUroven, v, separator);
            continue;
        case lZalDr:
        case lZalDrP:
        case lZalP:
        case lZalDruh: {
            if (storey < 0 || v.isEmpty()) continue;
            TData::TStorey& s = d->storeys[size_t(storey)];
            if (s.place < 0) s.place = place;
            const TList list = b.list;
            if (list == lZalDr) {
                Merge(s.dr, v, separator);
            } else if (list == lZalDruh) {
                // The storey's own while it has no afforestation.
                if (s.dr.isEmpty()) Put(TPlanLevel::Etaz, storey, b.slot, v, place);
            } else if (list == lZalDrP) {
                if (RemoveSpacesOrZero(v) == QLatin1String("0")) continue;
                Merge(s.drP, RemoveSpacesOrZero(v), separator);
                s.areas.emplace_back(false, 0.0);
            } else {
                // Several values count by their sum.
                double sum = 0;
                for (const QString& part : separator.isEmpty() ? QStringList {v} : v.split(separator))
                    sum += TextToFloat(RemoveSpacesOrZero(part));
                if (sum > 0.001) Merge(s.p, v, separator);
                if (separator.isEmpty() || !v.contains(separator)) s.areas.emplace_back(true, sum);
            }
            continue;
        }
        case lPoskozD:
        case lPoskozR: {
            if (species < 0 || v.isEmpty()) continue;
            TData::TSpecies& s = d->species[size_t(species)];
            if (s.place < 0) s.place = place;
            Merge(b.list == lPoskozD ? s.d : s.r, v, separator);
            continue;
        }
        case lEtazText:
            if (group >= 0) {
                const QString text = GetAt(TPlanLevel::Skupina, group, d->pskTextAt).toString();
                Put(TPlanLevel::Skupina, group, b.slot, text + U(" ETÁŽ: ") + ConvertCP852ToAnsi(v), place);
            }
            continue;
        }
        const TPlanLevel level = b.level;
        if (level == TPlanLevel::Count || level == TPlanLevel::Oddeleni) continue;
        const int r = row[size_t(level)];
        // The keys named the rows already.
        if (r < 0 || b.key) continue;
        Put(level, r, b.slot, Taken(b.rule, v), place);
    }
}

void TExchangeRows::MakeListRows()
{
    // Overlap categories of the stands.
    for (size_t s = 0; s < d->stands.size(); ++s)
        for (const QString& k : d->stands[s].kategorie) {
            // An empty value names no category.
            if (k.trimmed().isEmpty()) continue;
            Row(TPlanLevel::Prekryv, int(s), k, true, d->stands[s].place);
        }
    // Afforestation of the storeys: one row per species named.
    for (size_t e = 0; e < d->storeys.size(); ++e) {
        const TData::TStorey& s = d->storeys[e];
        for (int i = 0; i < s.dr.size(); ++i) {
            if (s.dr[i].trimmed().isEmpty()) continue;
            const int r = Row(TPlanLevel::Zalesneni, int(e), s.dr[i], true, s.place);
            if (i < s.drP.size()) Put(TPlanLevel::Zalesneni, r, d->zalDrP, s.drP[i], s.place);
            if (i < s.p.size()) Put(TPlanLevel::Zalesneni, r, d->zalP, RemoveSpacesOrZero(s.p[i]), s.place);
        }
    }
    // Damage of the species.
    for (size_t k = 0; k < d->species.size(); ++k) {
        const TData::TSpecies& s = d->species[k];
        for (int i = 0; i < s.d.size(); ++i) {
            if (s.d[i].trimmed().isEmpty()) continue;
            const int r = Row(TPlanLevel::Poskozeni, int(k), s.d[i], true, s.place);
            if (i < s.r.size()) Put(TPlanLevel::Poskozeni, r, d->poskozR, s.r[i], s.place);
        }
    }
}

std::unique_ptr<TOddeleni> TExchangeRows::Build()
{
    MakeListRows();
    StandOnCompartment(0);
    d->started[size_t(TPlanLevel::Oddeleni)] = {0};
    d->pos[size_t(TPlanLevel::Oddeleni)] = 0;
    return TPlanBuilder(*this).BuildCompartment();
}

// ---- the row source ------------------------------------------------------------------------

bool TExchangeRows::Start(TPlanLevel level, qint64 parentId)
{
    const size_t l = size_t(level);
    std::vector<int>& rows = d->started[l];
    rows.clear();
    d->pos[l] = -1;
    for (int r = 0; r < int(d->parent[l].size()); ++r)
        if (d->parent[l][size_t(r)] + 1 == parentId) rows.push_back(r);
    return TPlanMemoryRows::Start(level, parentId);
}

bool TExchangeRows::Step(TPlanLevel level)
{
    ++d->pos[size_t(level)];
    return TPlanMemoryRows::Step(level);
}

QVariant TExchangeRows::CurrentValue(TPlanLevel level, TPlanField column, int* place) const
{
    const size_t l = size_t(level);
    *place = -1;
    const int pos = d->pos[l];
    if (column.index < 0 || pos < 0 || pos >= int(d->started[l].size())) return {};
    const int row = d->started[l][size_t(pos)];
    *place = d->places[l][size_t(row)][size_t(column.index)];
    return GetAt(level, row, d->readAt[l][size_t(column.index)]);
}

void TExchangeRows::Bad(TPlanLevel level, TPlanField column, const QString& value, const char* what) const
{
    int place = -1;
    (void)CurrentValue(level, column, &place);
    QString where = U("Soubor %1").arg(TableName(level));
    if (place >= 0) {
        const TData::TPlace& p = d->lines[size_t(place)];
        // The line is counted only for the message.
        TPrenasecZeStandarduData r(p.path);
        r.PresunNa(p.offset);
        where = U("Soubor %1, řádek %2").arg(QDir::toNativeSeparators(p.path)).arg(r.CisloRadkuSouboru());
    }
    throw EPlanBadValue(where + QStringLiteral(": ")
        + U("Hodnota \"%1\" sloupce %2 %3.").arg(value, QLatin1String(column.name), U(what)));
}

double TExchangeRows::Number(TPlanLevel level, TPlanField column)
{
    int place = -1;
    const QVariant v = CurrentValue(level, column, &place);
    if (!v.isValid()) return 0;
    if (v.typeId() != QMetaType::QString) return v.toDouble();
    const QString t = RemoveSpacesOrZero(v.toString());
    if (!IsFloatText(t)) Bad(level, column, v.toString(), "není číslo");
    return TextToFloat(t);
}

qint64 TExchangeRows::Integer(TPlanLevel level, TPlanField column)
{
    int place = -1;
    const QVariant v = CurrentValue(level, column, &place);
    if (!v.isValid()) return 0;
    if (v.typeId() != QMetaType::QString) return v.toLongLong();
    bool ok = false;
    const qint64 n = RemoveSpacesOrZero(v.toString()).toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) Bad(level, column, v.toString(), "není celé číslo");
    return n;
}

QString TExchangeRows::SourceKey() const { return d->sourceKey; }

QString TExchangeRows::TableName(TPlanLevel level) const
{
    switch (level) {
    case TPlanLevel::Bezlesi:
        return QStringLiteral("BZL.FST");
    case TPlanLevel::JinyPozemek:
        return QStringLiteral("JP.FST");
    default:
        return QStringLiteral("PP.FST");
    }
}

TPlanColumnList TExchangeRows::Columns(TPlanTable table) const
{
    // The entries read only when present and only when the row holds a
    // value: an exchange file holds the columns its header names (the
    // layouts of the years differ), and a row made of several lines holds
    // only the values they gave.
    static std::mutex lock;
    static std::array<std::vector<TPlanColumn>, size_t(TPlanTable::Count)> tables;
    const std::lock_guard<std::mutex> guard(lock);
    std::vector<TPlanColumn>& cols = tables[size_t(table)];
    if (cols.empty()) {
        const TPlanTableInfo& info = PlanColumns(table);
        cols.assign(info.cols, info.cols + info.count);
        for (TPlanColumn& c : cols)
            if (PlanFormatHas(c, TPlanFormat::Exchange)) c.flags |= kPlanIfPresent | kPlanIfValue;
    }
    return {cols.data(), int(cols.size())};
}

const char* TExchangeRows::KeyColumn(TPlanLevel level) const
{
    switch (level) {
    case TPlanLevel::Prekryv:
        return "KATEGORIE";
    case TPlanLevel::Poskozeni:
        return "POSKOZ_D";
    default:
        return TPlanRowSource::KeyColumn(level);
    }
}

void TExchangeRows::EndRecord(TPlanLevel level, TElement& record)
{
    if (level != TPlanLevel::Porost) return;
    const size_t l = size_t(level);
    const int pos = d->pos[l];
    if (pos < 0 || pos >= int(d->started[l].size())) return;
    const TData::TStand& s = d->stands[size_t(d->started[l][size_t(pos)])];
    if (!s.orgUroven.isEmpty())
        PutList(static_cast<TPorost&>(record).Org_UrovenMn(), s.orgUroven, QStringLiteral("ORG_UROVEN"));
}

void TExchangeRows::EndCompartment(TOddeleni& compartment)
{
    EachRecord(compartment, [&](TLesniPrvek& r) {
        // The total afforestation area of a storey, as its lines set it.
        if (auto* e = dynamic_cast<TEtaz*>(&r)) {
            const int row = r.RId() - 1;
            if (row >= 0 && row < int(d->storeys.size()))
                for (const auto& [total, area] : d->storeys[size_t(row)].areas) {
                    if (e->ZalesneniMN()->Count() < 2 && total) continue;
                    SetPlochaZalesneni(e, total ? area : PlochaZalesneni(e));
                }
        }
        r.SetRId(0);
        r.SetVazba(0);
    });
}
