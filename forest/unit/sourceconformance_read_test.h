#pragma once
// The read half of the source conformance suite, run by every source kind:
// the sample unit read through the kind's source, opened by the driver
// table (OpenUnitSource), against what an independent reader of the format
// finds in the stored data (the sqlite3 program, pxlib, psql, or the test's
// own parse of the text files).
//
// A kind is a struct with (see sourcelite_conformance_test.cpp):
//   kKind                        the source kind the driver table opens
//   Copy(path)                   a copy of the sample unit (path: the
//                                fixture's folder + relative), or the
//                                settings that name it; the folder text
//                                the source is opened on
//   Stored(folder, level)        the level's rows as the independent reader
//                                sees them: the key each row's record must
//                                have, and stored values by column (the
//                                compartment rows give their number as ODD)
//   KeyOf(record)                the key of a record read (IdKey or
//                                DesignationKey below)
//   kSampled                     {level, column, property}: stored values
//                                compared with the record's property
//   kDisagreements (optional)    {check, reason}: checks the kind's reader
//                                is known to fail, skipped with the reason
//                                (check: a level's name for its rows, or
//                                "NoNumber", "RepeatedSpeciesRow",
//                                "DamagedValue", "MissingColumn")
// and, where the test can make one in a copy of the data:
//   RepeatSpeciesRow(folder)     adds a second row of a species' code to
//                                its storey; the key of the row that must
//                                be skipped
//   DamageValue(folder)          makes a whole-number value of a species
//                                row something that is no number; the
//                                column the report must name
//   DropColumn(folder, level, c) removes a column from the level's table
//   Columns(folder, level)       the stored columns of the level's table
#include "forest/unit/unitfixture_test.h"

#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/saver.h"
#include "forest/unit/unitsource.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace conformance {

inline const char* LevelName(TPlanLevel l) { return PlanLevel(l).name; }

// Every record of the subtree, the record first, level by level.
inline void ForEachRecord(TLesniPrvek& r, const std::function<void(TLesniPrvek&)>& f)
{
    f(r);
    for (int i = 0; i < int(TPlanLevel::Count); ++i) {
        TLesniMnozina* set = PlanChildren(r, TPlanLevel(i));
        if (!set) continue;
        for (int j = 0; j < set->Count(); ++j)
            if (auto* c = dynamic_cast<TLesniPrvek*>(set->Get(j))) ForEachRecord(*c, f);
    }
}

// The first record of the level in the subtree; nullptr.
inline TLesniPrvek* FirstOf(TLesniPrvek& root, TPlanLevel level)
{
    TLesniPrvek* found = nullptr;
    ForEachRecord(root, [&](TLesniPrvek& r) {
        if (!found && PlanLevelOf(r) == level) found = &r;
    });
    return found;
}

// A designation as the keys compare it: without blanks around it, a number
// without leading zeros (formats store a mark "01", " 1 " or "1").
inline QString Mark(const QString& stored)
{
    const QString t = stored.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(t).hasMatch()) return t;
    QString n = t;
    while (n.size() > 1 && n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
    return n;
}

// The key of a row given by its designations from the compartment down.
inline QString MarksKey(TPlanLevel level, const QStringList& marks)
{
    QStringList m;
    for (const QString& s : marks) m << Mark(s);
    return QLatin1String(LevelName(level)) + QLatin1Char(' ') + m.join(QLatin1Char('/'));
}

// The property holding a record's designation at its level.
inline const char* MarkProperty(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        return "ODD";
    case TPlanLevel::Dilec:
        return "DIL";
    case TPlanLevel::Porost:
        return "POR";
    case TPlanLevel::Prekryv:
        return "KATEGORIE";
    case TPlanLevel::ZvlSt:
        return "ZVL_STATUT";
    case TPlanLevel::Bezlesi:
        return "BZL";
    case TPlanLevel::JinyPozemek:
        return "JP";
    case TPlanLevel::Ostatni:
        return "OST";
    case TPlanLevel::Skupina:
        return "PSK";
    case TPlanLevel::Etaz:
        return "ETAZ";
    case TPlanLevel::Zalesneni:
        return "ZAL_DR";
    case TPlanLevel::Drevina:
        return "DR_ZKR";
    case TPlanLevel::Poskozeni:
        return "POSKOZ_D";
    default:
        return "";
    }
}

// The record's designations from its compartment down (the record's
// owners found through the levels' parents), as the records hold them;
// groupMark: the property of a stand group's designation as stored (where
// the format derives the one shown).
inline QStringList MarksOf(TLesniPrvek& r, const char* groupMark = "PSK")
{
    QStringList marks;
    TLesniPrvek* at = &r;
    while (at) {
        const TPlanLevel level = PlanLevelOf(*at);
        marks.prepend(at->GetPropertyStringByName(
            QLatin1String(level == TPlanLevel::Skupina ? groupMark : MarkProperty(level))));
        const TPlanLevel parent = PlanLevel(level).parent;
        if (level == TPlanLevel::Oddeleni || parent == TPlanLevel::Count) break;
        at = dynamic_cast<TLesniPrvek*>(at->OwnerTypu(PlanLevel(parent).cls()));
    }
    return marks;
}

// A record known by its designations (kinds whose rows have no IDs).
inline QString DesignationKey(TLesniPrvek& r, const char* groupMark = "PSK")
{
    return MarksKey(PlanLevelOf(r), MarksOf(r, groupMark));
}

// A record known by its row's ID and VAZBA; a damage record (no ID of its
// own) by VAZBA and the damage kind it holds.
inline QString IdKey(TLesniPrvek& r)
{
    const TPlanLevel l = PlanLevelOf(r);
    const QString name = QLatin1String(LevelName(l)) + QLatin1Char(' ');
    if (l == TPlanLevel::Poskozeni)
        return name
            + QStringLiteral("%1/%2").arg(r.Vazba()).arg(
                Mark(r.GetPropertyStringByName(QLatin1String(MarkProperty(l)))));
    return name + QStringLiteral("%1/%2").arg(r.RId()).arg(r.Vazba());
}
inline QString IdKey(TPlanLevel l, qint64 id, qint64 vazba, const QString& mark = QString())
{
    const QString name = QLatin1String(LevelName(l)) + QLatin1Char(' ');
    if (l == TPlanLevel::Poskozeni) return name + QStringLiteral("%1/%2").arg(vazba).arg(Mark(mark));
    return name + QStringLiteral("%1/%2").arg(id).arg(vazba);
}

// A row as the independent reader sees it.
struct TStoredRow {
    QString key;
    std::map<QString, QString> values;  // column (as the kind names it) -> stored value as text
};

// A stored column compared with a property of the level's records.
struct TSampled {
    TPlanLevel level;
    const char* column;
    const char* property;
};

// Whether a stored value and a value read are the same: numbers to the
// hundredth, texts without the blanks around them.
inline bool SameValue(const QString& stored, const QString& read)
{
    bool a = false, b = false;
    const double x = stored.trimmed().toDouble(&a), y = read.trimmed().toDouble(&b);
    if (a && b) return std::abs(x - y) < 0.005;
    if (a && read.trimmed().isEmpty()) return x == 0;
    if (b && stored.trimmed().isEmpty()) return y == 0;
    return stored.trimmed() == read.trimmed();
}

// The keys of the list as counts, for comparing lists that may repeat a key.
inline std::map<QString, int> Tally(const QStringList& keys)
{
    std::map<QString, int> out;
    for (const QString& k : keys) ++out[k];
    return out;
}

// What one tally has more of than the other, a few of it.
inline QString Surplus(const std::map<QString, int>& a, const std::map<QString, int>& b)
{
    QStringList out;
    for (const auto& [k, n] : a) {
        auto it = b.find(k);
        const int m = it == b.end() ? 0 : it->second;
        if (n > m && out.size() < 6) out << QStringLiteral("%1 (%2x)").arg(k).arg(n - m);
    }
    return out.join(QStringLiteral(", "));
}

inline QStringList Messages(const dx::ui::HeadlessUi& ui)
{
    QStringList out;
    for (const auto& m : ui.interactions(dx::ui::Interaction::Kind::Message)) out << m.text;
    return out;
}

// The reason the kind's reader is known to fail the check; nullptr.
template <class Kind> const char* Disagreement(const char* check)
{
    if constexpr (requires { Kind::kDisagreements; }) {
        for (const auto& [at, reason] : Kind::kDisagreements)
            if (QLatin1String(at) == QLatin1String(check)) return reason;
    }
    return nullptr;
}

template <class Kind> class SourceReadConformance : public SampleUnitTest {
protected:
    QString m_folder;

    void SetUp() override
    {
        SampleUnitTest::SetUp();
        m_folder = Kind::Copy([this](const QString& relative) { return Path(relative); });
    }

    std::unique_ptr<TUnitSource> OpenSource()
    {
        std::unique_ptr<TUnitSource> s;
        try {
            s = OpenUnitSource(Kind::kKind, m_folder);
        } catch (const Exception& e) {
            ADD_FAILURE() << "the source does not open: " << e.Message().toStdString();
        }
        return s;
    }

    // Every compartment a walk reads, in its order; a compartment that
    // cannot be read is a failure.
    static std::vector<std::unique_ptr<TOddeleni>> ReadAll(TUnitSource& s)
    {
        std::vector<std::unique_ptr<TOddeleni>> out;
        s.First();
        for (int guard = 0; !s.AtEnd() && guard < 10000; ++guard) {
            try {
                auto c = s.ReadAndAdvance(BezBarvy1);
                if (!c) break;
                out.push_back(std::move(c));
            } catch (const TCompartmentUnreadable& e) {
                ADD_FAILURE() << e.Message().toStdString();
            }
        }
        return out;
    }

    // The keys of every record read, by level.
    static std::map<TPlanLevel, QStringList> KeysRead(const std::vector<std::unique_ptr<TOddeleni>>& all)
    {
        std::map<TPlanLevel, QStringList> out;
        for (auto& c : all) ForEachRecord(*c, [&](TLesniPrvek& r) { out[PlanLevelOf(r)] << Kind::KeyOf(r); });
        return out;
    }

    // The compartment as lines of keys and sampled values, in the order read.
    static QStringList Dump(TOddeleni& c)
    {
        QStringList lines;
        ForEachRecord(c, [&](TLesniPrvek& r) {
            QString line = Kind::KeyOf(r);
            for (const TSampled& s : Kind::kSampled)
                if (s.level == PlanLevelOf(r))
                    line += QLatin1Char(' ') + r.GetPropertyStringByName(QLatin1String(s.property));
            lines << line;
        });
        return lines;
    }
};

TYPED_TEST_SUITE_P(SourceReadConformance);

// The list holds every compartment the data hold, and a walk reads each of
// them once in the list's order and then nothing.
TYPED_TEST_P(SourceReadConformance, ListsAndWalksEveryCompartment)
{
    auto source = this->OpenSource();
    ASSERT_TRUE(source);
    QStringList stored;
    for (const TStoredRow& row : TypeParam::Stored(this->m_folder, TPlanLevel::Oddeleni))
        stored << Mark(
            row.values.count(QStringLiteral("ODD")) ? row.values.at(QStringLiteral("ODD")) : QString());
    ASSERT_GT(stored.size(), 3);
    QStringList listed;
    for (const QString& n : source->CompartmentNumbers()) listed << Mark(n);
    QStringList sortedListed = listed, sortedStored = stored;
    const auto byNumber = [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); };
    std::sort(sortedListed.begin(), sortedListed.end(), byNumber);
    std::sort(sortedStored.begin(), sortedStored.end(), byNumber);
    EXPECT_EQ(sortedListed, sortedStored);

    QStringList walked;
    for (auto& c : this->ReadAll(*source)) walked << QString::number(c->ODD());
    EXPECT_EQ(walked, listed);
    EXPECT_TRUE(source->AtEnd());
    EXPECT_EQ(source->ReadAndAdvance(BezBarvy1), nullptr);
    EXPECT_EQ(this->Messages(), 0) << conformance::Messages(this->m_ui).join(QLatin1Char('\n')).toStdString();
}

// Every level holds a record for each stored row, known by the row's key,
// and the sampled columns hold what is stored.
TYPED_TEST_P(SourceReadConformance, EveryStoredRowIsReadWithItsValues)
{
    auto source = this->OpenSource();
    ASSERT_TRUE(source);
    const auto all = this->ReadAll(*source);
    const auto read = this->KeysRead(all);
    std::map<QString, TLesniPrvek*> byKey;
    for (auto& c : all) ForEachRecord(*c, [&](TLesniPrvek& r) { byKey.emplace(TypeParam::KeyOf(r), &r); });
    int species = 0;
    QStringList skipped;
    for (int l = int(TPlanLevel::Oddeleni); l < int(TPlanLevel::Count); ++l) {
        const TPlanLevel level = TPlanLevel(l);
        SCOPED_TRACE(LevelName(level));
        if (const char* reason = Disagreement<TypeParam>(LevelName(level))) {
            skipped << QLatin1String(LevelName(level)) + QStringLiteral(": ") + QLatin1String(reason);
            continue;
        }
        const std::vector<TStoredRow> rows = TypeParam::Stored(this->m_folder, level);
        QStringList keys;
        for (const TStoredRow& row : rows) keys << row.key;
        const QStringList got = read.count(level) ? read.at(level) : QStringList();
        EXPECT_EQ(got.size(), keys.size());
        const auto stored = Tally(keys), had = Tally(got);
        EXPECT_TRUE(stored == had) << "stored, not read: " << Surplus(stored, had).toStdString()
                                   << "\nread, not stored: " << Surplus(had, stored).toStdString();
        if (level == TPlanLevel::Drevina) species = int(got.size());
        for (const TSampled& s : TypeParam::kSampled) {
            if (s.level != level) continue;
            int compared = 0;
            QStringList differ;
            for (const TStoredRow& row : rows) {
                auto value = row.values.find(QLatin1String(s.column));
                auto record = byKey.find(row.key);
                if (value == row.values.end() || record == byKey.end()) continue;
                ++compared;
                const QString got = record->second->GetPropertyStringByName(QLatin1String(s.property));
                if (!SameValue(value->second, got) && differ.size() < 5)
                    differ << QStringLiteral("%1: stored '%2', read '%3'").arg(row.key, value->second, got);
            }
            EXPECT_GT(compared, 0) << s.column << ": no value compared";
            EXPECT_TRUE(differ.isEmpty()) << s.column << "\n" << differ.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_GT(species, 0);
    if (!skipped.isEmpty()) GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}

// A compartment read by its number is the one the walk reads, the walk
// goes on after it, and a number the unit lacks reads nothing.
TYPED_TEST_P(SourceReadConformance, ByNumberReadsWhatTheWalkReads)
{
    auto source = this->OpenSource();
    ASSERT_TRUE(source);
    const auto all = this->ReadAll(*source);
    ASSERT_GE(all.size(), 3u);
    std::map<int, QStringList> walked;
    for (auto& c : all) walked[c->ODD()] = this->Dump(*c);
    for (size_t i : {all.size() - 1, size_t(0), all.size() / 2}) {
        const int number = all[i]->ODD();
        SCOPED_TRACE(number);
        auto c = source->ReadByNumber(QStringLiteral(" %1 ").arg(number), BezBarvy1);
        ASSERT_TRUE(c);
        EXPECT_EQ(this->Dump(*c), walked[number]);
        if (i + 1 < all.size()) {
            auto next = source->ReadAndAdvance(BezBarvy1);
            ASSERT_TRUE(next);
            EXPECT_EQ(next->ODD(), all[i + 1]->ODD());
        } else {
            EXPECT_TRUE(source->AtEnd());
        }
    }
    int missing = 1;
    while (walked.count(missing)) ++missing;
    EXPECT_EQ(source->ReadByNumber(QString::number(missing), BezBarvy1), nullptr);
    EXPECT_EQ(source->ReadByNumber(QStringLiteral("9999"), BezBarvy1), nullptr);
}

// A text that is no number names no compartment: it reads nothing and the
// walk keeps its place.
TYPED_TEST_P(SourceReadConformance, NoNumberReadsNothing)
{
    if (const char* reason = Disagreement<TypeParam>("NoNumber")) GTEST_SKIP() << reason;
    auto source = this->OpenSource();
    ASSERT_TRUE(source);
    const QStringList numbers = source->CompartmentNumbers();
    ASSERT_GE(numbers.size(), 2);
    source->First();
    for (const QString& text : {QStringLiteral("x"), QString(), QStringLiteral("1a")}) {
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<TOddeleni> c;
        try {
            c = source->ReadByNumber(text, BezBarvy1);
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised: " << e.Message().toStdString();
        }
        EXPECT_EQ(c, nullptr);
    }
    auto first = source->ReadAndAdvance(BezBarvy1);
    ASSERT_TRUE(first);
    EXPECT_EQ(Mark(QString::number(first->ODD())), Mark(numbers[0]));
}

// A second row of a species' code in its storey is reported and skipped;
// everything else is read.
TYPED_TEST_P(SourceReadConformance, RepeatedSpeciesRowIsReportedAndSkipped)
{
    if (const char* reason = Disagreement<TypeParam>("RepeatedSpeciesRow")) GTEST_SKIP() << reason;
    if constexpr (requires(const QString& f) { TypeParam::RepeatSpeciesRow(f); }) {
        const QString skipped = TypeParam::RepeatSpeciesRow(this->m_folder);
        ASSERT_FALSE(skipped.isEmpty());
        auto source = this->OpenSource();
        ASSERT_TRUE(source);
        this->m_ui.clear();
        const auto read = this->KeysRead(this->ReadAll(*source));
        QStringList stored;
        for (const TStoredRow& row : TypeParam::Stored(this->m_folder, TPlanLevel::Drevina))
            stored << row.key;
        ASSERT_TRUE(stored.removeOne(skipped)) << skipped.toStdString();
        EXPECT_TRUE(Tally(read.at(TPlanLevel::Drevina)) == Tally(stored))
            << "stored, not read: "
            << Surplus(Tally(stored), Tally(read.at(TPlanLevel::Drevina))).toStdString()
            << "\nread, not stored: "
            << Surplus(Tally(read.at(TPlanLevel::Drevina)), Tally(stored)).toStdString();
        bool reported = false;
        for (const QString& m : conformance::Messages(this->m_ui))
            reported |= m.contains(QStringLiteral("duplicitní drevina"));
        EXPECT_TRUE(reported) << conformance::Messages(this->m_ui).join(QLatin1Char('\n')).toStdString();
    } else {
        GTEST_SKIP() << "the test cannot add a row to this kind's storage";
    }
}

// A species row holding letters where a whole number belongs is reported
// once, naming the column; the walk reads every compartment and every
// species all the same.
TYPED_TEST_P(SourceReadConformance, DamagedValueIsReportedAndTheRestRead)
{
    if (const char* reason = Disagreement<TypeParam>("DamagedValue")) GTEST_SKIP() << reason;
    if constexpr (requires(const QString& f) { TypeParam::DamageValue(f); }) {
        const QString column = TypeParam::DamageValue(this->m_folder);
        ASSERT_FALSE(column.isEmpty());
        auto source = this->OpenSource();
        ASSERT_TRUE(source);
        this->m_ui.clear();
        const QStringList numbers = source->CompartmentNumbers();
        const auto all = this->ReadAll(*source);
        EXPECT_EQ(int(all.size()), numbers.size());
        const auto read = this->KeysRead(all);
        EXPECT_EQ(read.at(TPlanLevel::Drevina).size(),
            qsizetype(TypeParam::Stored(this->m_folder, TPlanLevel::Drevina).size()));
        const QStringList told = conformance::Messages(this->m_ui);
        EXPECT_EQ(told.filter(column).size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    } else {
        GTEST_SKIP() << "the test cannot store a damaged value in this kind's storage";
    }
}

// A column the species table lacks is reported; everything else is read.
TYPED_TEST_P(SourceReadConformance, MissingColumnIsReportedAndTheRestRead)
{
    if (const char* reason = Disagreement<TypeParam>("MissingColumn")) GTEST_SKIP() << reason;
    if constexpr (requires(const QString& f, TPlanLevel l, const QString& c) {
                      TypeParam::DropColumn(f, l, c);
                      TypeParam::Columns(f, l);
                  }) {
        std::map<TPlanLevel, QStringList> before;
        {
            auto source = this->OpenSource();
            ASSERT_TRUE(source);
            before = this->KeysRead(this->ReadAll(*source));
        }
        TypeParam::DropColumn(this->m_folder, TPlanLevel::Drevina, QStringLiteral("VYSKA"));
        ASSERT_FALSE(TypeParam::Columns(this->m_folder, TPlanLevel::Drevina)
                         .contains(QStringLiteral("VYSKA"), Qt::CaseInsensitive));
        this->m_ui.clear();
        auto source = this->OpenSource();
        ASSERT_TRUE(source);
        EXPECT_EQ(this->KeysRead(this->ReadAll(*source)), before);
        bool reported = false;
        for (const QString& m : conformance::Messages(this->m_ui))
            reported |= m.contains(QStringLiteral("VYSKA"), Qt::CaseInsensitive);
        EXPECT_TRUE(reported);
    } else {
        GTEST_SKIP() << "the kind has no column the test can remove that its format requires";
    }
}

REGISTER_TYPED_TEST_SUITE_P(SourceReadConformance, ListsAndWalksEveryCompartment,
    EveryStoredRowIsReadWithItsValues, ByNumberReadsWhatTheWalkReads, NoNumberReadsNothing,
    RepeatedSpeciesRowIsReportedAndSkipped, DamagedValueIsReportedAndTheRestRead,
    MissingColumnIsReportedAndTheRestRead);

}  // namespace conformance
