#pragma once
// The write half of the source conformance suite, run by the kinds whose
// sources save: write a distinct value into every stored column of every
// level and read it back, delete a record of each level, a save that fails
// and a save that is killed. What is stored is checked with a tool of the
// format (the sqlite3 program, pxlib), not only with our own reader.
//
// A kind is a struct with (see sourcelite_conformance_test.cpp):
//   Copy(path)                   a copy of the sample unit (path: the
//                                fixture's folder + relative); its data folder
//   Open(folder)                 the unit data set on the folder (the factory)
//   Rows(folder, level)          the row count of the level's table (tool)
//   HasRow(folder, level, id)    a row with the ID (damage: with VAZBA) (tool)
//   Ids(folder, level)           the IDs (damage: VAZBA) of the level's rows (tool)
//   Columns(folder, level)       the stored columns of the level's table (tool)
//   Cell(folder, level, id, col) one stored value as text (tool)
//   PropertyOf(cls, level, column, edition)
//                                the writable property a stored column
//                                holds; nullptr for one it does not write
//   kEditionColumns              columns stored only in editions that are off
//   kOfficeCodeBase              an office code as the kind stores them
//   kVolatileFiles               files a failed save may change (counters)
//   BreakSaves(unit, folder)     makes every save fail; MendSaves undoes it
//   kKillPoints, KillAt(unit, i) kills the process at the i-th point of a save
#include "forest/unit/sourceconformance_read_test.h"

#include "forest/element/columns.h"
#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/saver.h"
#include "forest/unit/unitsource.h"

#include <QSet>

#include <set>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace conformance {

// The record of the level with the row identity in the subtree (damage: by
// Vazba and designation); nullptr.
inline TLesniPrvek* SameRecord(TLesniPrvek& root, TLesniPrvek& like)
{
    const TPlanLevel level = PlanLevelOf(like);
    TLesniPrvek* found = nullptr;
    ForEachRecord(root, [&](TLesniPrvek& r) {
        if (found || PlanLevelOf(r) != level) return;
        if (level == TPlanLevel::Poskozeni
                ? r.Vazba() == like.Vazba() && r.Puvodni_oznaceni() == like.Puvodni_oznaceni()
                : r.RId() == like.RId())
            found = &r;
    });
    return found;
}

// Moves a record into its parent's deletion set.
inline void MoveToDeleted(TLesniPrvek& r)
{
    auto* owner = dynamic_cast<TLesniPrvek*>(r.OwnerTypu(PlanLevel(PlanLevel(PlanLevelOf(r)).parent).cls()));
    ASSERT_TRUE(owner);
    switch (PlanLevelOf(r)) {
    case TPlanLevel::Dilec:
        static_cast<TOddeleni*>(owner)->PresunDoSmazDilec(static_cast<TDilec*>(&r));
        break;
    case TPlanLevel::Porost:
        static_cast<TDilec*>(owner)->PresunDoSmazPorost(static_cast<TPorost*>(&r));
        break;
    case TPlanLevel::Prekryv:
        static_cast<TPorost*>(owner)->PresunDoSmazKategorie1(static_cast<TKategorie1*>(&r));
        break;
    case TPlanLevel::ZvlSt:
        static_cast<TPorost*>(owner)->PresunDoSmazZvlSt(static_cast<TZvlSt*>(&r));
        break;
    case TPlanLevel::Bezlesi:
        static_cast<TPorost*>(owner)->PresunDoSmazBezlesi(static_cast<TBezlesi*>(&r));
        break;
    case TPlanLevel::JinyPozemek:
        static_cast<TPorost*>(owner)->PresunDoSmazJinyPozemek(static_cast<TJinyPozemek*>(&r));
        break;
    case TPlanLevel::Ostatni:
        static_cast<TPorost*>(owner)->PresunDoSmazOstatni(static_cast<TOstatni*>(&r));
        break;
    case TPlanLevel::Skupina:
        static_cast<TPorost*>(owner)->PresunDoSmazPorostniSkupinu(static_cast<TPorostniSkupina*>(&r));
        break;
    case TPlanLevel::Etaz:
        static_cast<TPorostniSkupina*>(owner)->PresunDoSmazEtaz(static_cast<TEtaz*>(&r));
        break;
    case TPlanLevel::Zalesneni:
        static_cast<TEtaz*>(owner)->PresunDoSmazZalesneni(static_cast<TZalesneni*>(&r));
        break;
    case TPlanLevel::Drevina:
        static_cast<TEtaz*>(owner)->PresunDoSmazDrevina(static_cast<TDrevina*>(&r));
        break;
    case TPlanLevel::Poskozeni:
        static_cast<TDrevina*>(owner)->PresunDoSmazPoskozeni(static_cast<TPoskozeni*>(&r));
        break;
    default:
        FAIL() << "no deletion set for " << LevelName(PlanLevelOf(r));
    }
}

// A record's row identity and its level.
struct TRowRef {
    TPlanLevel level;
    qint64 id;  // damage: the species row (VAZBA)
};
inline TRowRef RefOf(TLesniPrvek& r)
{
    const TPlanLevel l = PlanLevelOf(r);
    return {l, l == TPlanLevel::Poskozeni ? r.Vazba() : r.RId()};
}

// The identities of every record of the subtree, for comparing.
inline QStringList Identities(TLesniPrvek& root)
{
    QStringList out;
    ForEachRecord(root, [&](TLesniPrvek& r) {
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QLatin1String(LevelName(PlanLevelOf(r))))
                   .arg(r.RId())
                   .arg(r.Vazba())
                   .arg(r.Puvodni_oznaceni())
                   .arg(r.BylEditovan());
    });
    return out;
}

// Columns that identify a row or repeat a designation, and the under-bark
// corrections (never stored): not values to vary.
inline bool IsKeyColumn(const QString& column)
{
    if (column.endsWith(QLatin1String("STAV_ZPRAC"), Qt::CaseInsensitive)) return true;
    static const QSet<QString> keys = {"ID", "VAZBA", "ODD", "DIL", "POR", "PSK", "ETAZ", "DR_ZKR", "BZL",
        "JP", "OST", "DRUH_POSKOZENI", "ZVL_STATUT", "KTG_STR", "N_DRUH_VYKONU", "LHC_KOD"};
    return keys.contains(column.toUpper()) || column.endsWith(QLatin1String("_br"), Qt::CaseInsensitive);
}

inline QString ValueText(TElement* r, const TColumnDef* c)
{
    const TPropValue v = dx::detail::ReadColumn(r, TableOfColumn(c), c);
    switch (c->typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        return QString::number(PropValueOrdinal(v));
    case TColTyp::Dbl:
        return QString::number(PropValueFloat(v), 'f', 3);
    case TColTyp::Text:
        return PropValueString(v).trimmed();
    }
    return {};
}

// A value for the n-th column that differs from the record's: small
// numbers and digit texts fit every column width and survive the stored
// forms (digits only, no blanks, rounding to hundredths).
inline TPropValue DistinctValue(TElement* r, const TColumnDef* c, int n, qint64 officeCodeBase)
{
    const QString now = ValueText(r, c);
    const QLatin1String name(c->name);
    // One digit fits every column (some integers are stored in one
    // character).
    qint64 digit = 1 + n % 9;
    if (QString::number(digit) == now) digit = digit % 9 + 1;
    qint64 k = digit;
    // A year is stored with two digits; an office code as the kind keeps
    // them.
    if (name.startsWith(QLatin1String("Rok"), Qt::CaseInsensitive)) k = 2001 + n % 20;
    if (name.contains(QLatin1String("URAD"), Qt::CaseInsensitive)) k = officeCodeBase + n;
    if (QString::number(k) == now) ++k;
    switch (c->typ) {
    case TColTyp::Int:
        return TPropValue(k);
    case TColTyp::Bool:
        return TPropValue(qint64(now == QLatin1String("0") ? 1 : 0));
    case TColTyp::Dbl:
        return TPropValue(double(11 + n % 80) + 0.25);
    case TColTyp::Text:
        return TPropValue(QString::number(digit));
    }
    return {};
}

template <class Kind> class SourceWriteConformance : public SampleUnitTest {
protected:
    QString m_folder;

    void SetUp() override
    {
        SampleUnitTest::SetUp();
        m_folder = Kind::Copy([this](const QString& relative) { return Path(relative); });
    }

    std::unique_ptr<TLesniCelek> OpenUnit()
    {
        auto unit = Kind::Open(m_folder);
        EXPECT_TRUE(unit && unit->Source());
        return unit;
    }

    // Every compartment of the source, in its order.
    static std::vector<std::unique_ptr<TOddeleni>> ReadAll(TUnitSource& s)
    {
        std::vector<std::unique_ptr<TOddeleni>> out;
        s.First();
        while (auto c = s.ReadAndAdvance(BezBarvy1)) out.push_back(std::move(c));
        return out;
    }

    // The number of a compartment holding a record of the level; empty.
    static QString CompartmentWith(TUnitSource& s, TPlanLevel level)
    {
        for (auto& c : ReadAll(s))
            if (FirstOf(*c, level)) return QString::number(c->ODD());
        return {};
    }

    QMap<QString, QByteArray> Hashes() const
    {
        QMap<QString, QByteArray> h = TreeHashes(m_folder);
        for (auto it = h.begin(); it != h.end();) {
            bool volatileFile = false;
            for (const char* f : Kind::kVolatileFiles)
                volatileFile
                    |= QFileInfo(it.key()).fileName().compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
            // A journal left by a crash is not part of the data.
            volatileFile |= it.key().endsWith(QLatin1String("-journal"));
            it = volatileFile ? h.erase(it) : std::next(it);
        }
        return h;
    }

    std::map<int, int> Counts() const
    {
        std::map<int, int> out;
        for (int l = int(TPlanLevel::Oddeleni); l < int(TPlanLevel::Count); ++l)
            out[l] = Kind::Rows(m_folder, TPlanLevel(l));
        return out;
    }
};

TYPED_TEST_SUITE_P(SourceWriteConformance);

// A distinct value in every stored column of a record of every level, saved
// and read back; some checked with the tool.
TYPED_TEST_P(SourceWriteConformance, EveryStoredColumnSurvivesSaveAndRead)
{
    auto unit = this->OpenUnit();
    ASSERT_TRUE(unit);
    TUnitSource& s = *unit->Source();
    struct TWritten {
        TLesniPrvek* record;
        QString number;
        const TColumnDef* def;
        QString column;
        QString value;
    };
    std::vector<TWritten> written;
    std::vector<std::unique_ptr<TOddeleni>> compartments = this->ReadAll(s);
    std::set<TOddeleni*> edited;
    int n = 0;
    for (int l = int(TPlanLevel::Oddeleni); l < int(TPlanLevel::Count); ++l) {
        const TPlanLevel level = TPlanLevel(l);
        TLesniPrvek* r = nullptr;
        TOddeleni* owner = nullptr;
        for (auto& c : compartments)
            if (!r && (r = FirstOf(*c, level))) owner = c.get();
        if (!r) {
            ADD_FAILURE() << "the sample has no " << LevelName(level);
            continue;
        }
        for (const QString& column : TypeParam::Columns(this->m_folder, level)) {
            if (IsKeyColumn(column) || TypeParam::kEditionColumns.contains(column, Qt::CaseInsensitive))
                continue;
            const TColumnDef* def = TypeParam::PropertyOf(&r->ClassType(), level, column, s.Edition());
            if (!def) continue;
            WriteColumnValue(r, def, DistinctValue(r, def, n++, TypeParam::kOfficeCodeBase));
            written.push_back({r, QString::number(owner->ODD()), def, column, ValueText(r, def)});
        }
        r->SetBylEditovan(true);
        edited.insert(owner);
    }
    ASSERT_GT(written.size(), 50u);
    for (TOddeleni* c : edited) ASSERT_TRUE(s.Resave(*c, BezBarvy1)) << c->ODD();

    std::map<QString, std::unique_ptr<TOddeleni>> back;
    for (const TWritten& w : written) {
        auto& b = back[w.number];
        if (!b) b = s.ReadByNumber(w.number, BezBarvy1);
        ASSERT_TRUE(b) << w.number.toStdString();
        TLesniPrvek* again = SameRecord(*b, *w.record);
        ASSERT_TRUE(again) << LevelName(PlanLevelOf(*w.record));
        const QString name = QLatin1String(LevelName(PlanLevelOf(*w.record))) + QLatin1Char('.') + w.column;
        const QString read = ValueText(again, w.def);
        EXPECT_EQ(read, w.value) << name.toStdString() << ": the value written is not read back";
    }

    // Some values as the tool reads them.
    for (const TWritten& w : written) {
        const TPlanLevel level = PlanLevelOf(*w.record);
        const bool checked = (level == TPlanLevel::Drevina
                                 && w.column.compare(QLatin1String("ZAST"), Qt::CaseInsensitive) == 0)
            || (level == TPlanLevel::Etaz && w.column.compare(QLatin1String("VEK"), Qt::CaseInsensitive) == 0)
            || (level == TPlanLevel::Porost
                && w.column.compare(QLatin1String("MAJ_KOD"), Qt::CaseInsensitive) == 0);
        if (!checked) continue;
        SCOPED_TRACE(w.column.toStdString());
        EXPECT_EQ(TypeParam::Cell(this->m_folder, level, w.record->RId(), w.column).trimmed(), w.value);
    }
}

// A record of each level deleted and saved: no row of it or below it is left.
TYPED_TEST_P(SourceWriteConformance, DeletingARecordOfEachLevelLeavesNoRowOfItOrBelow)
{
    auto unit = this->OpenUnit();
    ASSERT_TRUE(unit);
    TUnitSource& s = *unit->Source();
    // A compartment for each level, read once: deleting from the bottom up
    // takes no record of a level above.
    std::map<int, QString> numbers;
    for (auto& c : this->ReadAll(s))
        ForEachRecord(
            *c, [&](TLesniPrvek& r) { numbers.emplace(int(PlanLevelOf(r)), QString::number(c->ODD())); });
    for (int l = int(TPlanLevel::Count) - 1; l >= int(TPlanLevel::Oddeleni); --l) {
        const TPlanLevel level = TPlanLevel(l);
        SCOPED_TRACE(LevelName(level));
        const QString number = numbers[l];
        ASSERT_FALSE(number.isEmpty());
        auto c = s.ReadByNumber(number, BezBarvy1);
        ASSERT_TRUE(c);
        TLesniPrvek* r = FirstOf(*c, level);
        std::vector<TRowRef> rows;
        ForEachRecord(*r, [&](TLesniPrvek& x) { rows.push_back(RefOf(x)); });
        // The tool reads each table the subtree touches once, not once a row.
        const auto stored = [&] {
            std::map<TPlanLevel, std::set<qint64>> ids;
            for (const TRowRef& row : rows)
                if (!ids.count(row.level)) ids[row.level] = TypeParam::Ids(this->m_folder, row.level);
            return ids;
        };
        const auto storedBefore = stored();
        for (const TRowRef& row : rows)
            ASSERT_TRUE(storedBefore.at(row.level).count(row.id)) << LevelName(row.level) << " " << row.id;
        const int before = TypeParam::Rows(this->m_folder, level);
        if (level == TPlanLevel::Oddeleni) {
            ASSERT_TRUE(s.Delete(*c));
        } else {
            MoveToDeleted(*r);
            ASSERT_TRUE(s.Resave(*c, BezBarvy1));
        }
        const auto storedAfter = stored();
        for (const TRowRef& row : rows) {
            EXPECT_FALSE(storedAfter.at(row.level).count(row.id)) << LevelName(row.level) << " " << row.id;
        }
        if (level != TPlanLevel::Poskozeni) {
            EXPECT_EQ(TypeParam::Rows(this->m_folder, level), before - 1);
        }
    }
}

// A save that fails leaves every file as it was and the records' identities
// as before; once the obstacle is gone the same records save.
TYPED_TEST_P(SourceWriteConformance, FailedSaveRestoresEverything)
{
    auto unit = this->OpenUnit();
    ASSERT_TRUE(unit);
    TUnitSource& s = *unit->Source();
    const QString number = this->CompartmentWith(s, TPlanLevel::Drevina);
    auto c = s.ReadByNumber(number, BezBarvy1);
    ASSERT_TRUE(c);
    auto* etaz = static_cast<TEtaz*>(FirstOf(*c, TPlanLevel::Etaz));
    while (etaz && etaz->DrevinaMN()->Count() < 2) {
        etaz = nullptr;
        ForEachRecord(*c, [&](TLesniPrvek& r) {
            if (!etaz && PlanLevelOf(r) == TPlanLevel::Etaz
                && static_cast<TEtaz&>(r).DrevinaMN()->Count() >= 2)
                etaz = &static_cast<TEtaz&>(r);
        });
        if (!etaz) break;
    }
    ASSERT_TRUE(etaz);
    TypeParam::BreakSaves(*unit, this->m_folder);
    const auto before = this->Hashes();
    TDrevina* kept = etaz->DrevinaMN()->At(0);
    kept->SetBylEditovan(true);
    MoveToDeleted(*etaz->DrevinaMN()->At(1));
    auto* added = new TDrevina;
    etaz->DrevinaMN()->AddElement(added);
    added->SetDR_ZKR(QStringLiteral("KL"));
    const QStringList identities = Identities(*c);
    EXPECT_FALSE(s.Resave(*c, BezBarvy1));
    EXPECT_EQ(this->Hashes(), before);
    EXPECT_EQ(Identities(*c), identities);
    EXPECT_EQ(etaz->SmazanyDrevinaMN()->Count(), 1);
    EXPECT_GT(this->Messages(), 0);
    // Everything is still to be saved.
    EXPECT_TRUE(kept->BylEditovan());
    EXPECT_TRUE(added->BylNoveVytvoren());
    EXPECT_TRUE(c->MaSmazanyRekurz());

    TypeParam::MendSaves(*unit, this->m_folder);
    ASSERT_TRUE(s.Resave(*c, BezBarvy1));
    EXPECT_GT(added->RId(), 0);
    EXPECT_TRUE(TypeParam::HasRow(this->m_folder, TPlanLevel::Drevina, added->RId()));
    EXPECT_FALSE(c->BylEditovanNeboNoveVytvorenRekurz());
    EXPECT_FALSE(c->MaSmazanyRekurz());
}

// A save leaves nothing to save: the records added count as stored, the
// edited ones as unedited, the deleted ones are gone. Saving again writes
// nothing, and a further edit of a record added before rewrites its row.
TYPED_TEST_P(SourceWriteConformance, ASavedCompartmentHasNothingLeftToSave)
{
    auto unit = this->OpenUnit();
    ASSERT_TRUE(unit);
    TUnitSource& s = *unit->Source();
    // A storey with two species or more, the first of them with no damage
    // recorded (a compartment holding one).
    const auto storeyIn = [](TOddeleni& c) {
        TEtaz* found = nullptr;
        ForEachRecord(c, [&](TLesniPrvek& r) {
            if (!found && PlanLevelOf(r) == TPlanLevel::Etaz
                && static_cast<TEtaz&>(r).DrevinaMN()->Count() >= 2)
                found = &static_cast<TEtaz&>(r);
        });
        return found;
    };
    QString number;
    for (auto& c : this->ReadAll(s))
        if (number.isEmpty() && storeyIn(*c)) number = QString::number(c->ODD());
    ASSERT_FALSE(number.isEmpty());
    auto c = s.ReadByNumber(number, BezBarvy1);
    ASSERT_TRUE(c);
    TEtaz* etaz = storeyIn(*c);
    ASSERT_TRUE(etaz);
    const auto counts = this->Counts();
    const auto height = [](TDrevina* d) { return FindColumn(&d->ClassType(), "VYSKA"); };

    // An edit, a deletion, a new species with a damage record.
    TDrevina* kept = etaz->DrevinaMN()->At(0);
    ASSERT_TRUE(height(kept));
    WriteColumnValue(kept, height(kept), TPropValue(qint64(37)));
    kept->SetBylEditovan(true);
    TDrevina* gone = etaz->DrevinaMN()->At(1);
    const int goneDamage = gone->PoskozeniMN()->Count();
    MoveToDeleted(*gone);
    QString code;
    for (const char* candidate : {"KL", "JV", "LP", "TR", "OS"}) {
        bool taken = false;
        for (int i = 0; i < etaz->DrevinaMN()->Count(); ++i)
            taken |= etaz->DrevinaMN()->At(i)->DR_ZKR().trimmed() == QLatin1String(candidate);
        if (!taken && code.isEmpty()) code = QLatin1String(candidate);
    }
    auto* added = new TDrevina;
    etaz->DrevinaMN()->AddElement(added);
    added->SetDR_ZKR(code);
    WriteColumnValue(added, height(added), TPropValue(qint64(12)));
    auto* damage = new TPoskozeni;
    added->PoskozeniMN()->AddElement(damage);
    damage->m_c.FPOSKOZ_D = 2;
    damage->m_c.FPOSKOZ_R = 1;
    ASSERT_TRUE(c->BylEditovanNeboNoveVytvorenRekurz());
    ASSERT_TRUE(c->MaSmazanyRekurz());

    ASSERT_TRUE(s.Resave(*c, BezBarvy1));
    auto expected = counts;
    expected[int(TPlanLevel::Poskozeni)] += 1 - goneDamage;
    EXPECT_EQ(this->Counts(), expected);
    EXPECT_FALSE(c->BylEditovanNeboNoveVytvorenRekurz());
    EXPECT_FALSE(c->MaSmazanyRekurz());
    EXPECT_FALSE(added->BylNoveVytvoren());
    EXPECT_FALSE(damage->BylNoveVytvoren());
    EXPECT_EQ(etaz->SmazanyDrevinaMN()->Count(), 0);
    EXPECT_EQ(
        TypeParam::Cell(this->m_folder, TPlanLevel::Drevina, kept->RId(), QStringLiteral("VYSKA")).toDouble(),
        37.0);

    // Saved again as it is: not a file changes, no row is added.
    const auto saved = this->Hashes();
    ASSERT_TRUE(s.Resave(*c, BezBarvy1));
    EXPECT_TRUE(this->Hashes() == saved) << "a save with nothing to save changed the files";
    EXPECT_EQ(this->Counts(), expected);

    // The species added is edited and saved: its own row changes.
    const qint32 row = added->RId();
    ASSERT_GT(row, 0);
    WriteColumnValue(added, height(added), TPropValue(qint64(41)));
    added->SetBylEditovan(true);
    damage->m_c.FPOSKOZ_R = 3;
    damage->SetBylEditovan(true);
    ASSERT_TRUE(s.Resave(*c, BezBarvy1));
    EXPECT_EQ(added->RId(), row);
    EXPECT_EQ(this->Counts(), expected);
    EXPECT_EQ(
        TypeParam::Cell(this->m_folder, TPlanLevel::Drevina, row, QStringLiteral("VYSKA")).toDouble(), 41.0);
    EXPECT_FALSE(c->BylEditovanNeboNoveVytvorenRekurz());

    // What the window holds is what a new reading gives.
    auto back = s.ReadByNumber(number, BezBarvy1);
    ASSERT_TRUE(back);
    QStringList held = Identities(*c), read = Identities(*back);
    held.sort();
    read.sort();
    EXPECT_EQ(held.join(QLatin1Char('\n')).toStdString(), read.join(QLatin1Char('\n')).toStdString());
}

// A child process saving is killed at points of the save: the files are
// exactly as before, or hold the whole save.
TYPED_TEST_P(SourceWriteConformance, KilledSaveLeavesTheFilesBeforeOrAfter)
{
    QString number;
    {
        auto unit = this->OpenUnit();
        ASSERT_TRUE(unit);
        number = this->CompartmentWith(*unit->Source(), TPlanLevel::Etaz);
    }
    ASSERT_FALSE(number.isEmpty());
    const QString pristine = this->Path(QStringLiteral("pristine"));
    CopyTree(this->m_folder, pristine);
    const auto before = this->Hashes();
    const auto countsBefore = this->Counts();
    // The save: a new species in the first storey, an edit of its first species.
    const auto save = [&](TLesniCelek& unit) {
        TUnitSource& s = *unit.Source();
        auto c = s.ReadByNumber(number, BezBarvy1);
        if (!c) return false;
        auto* etaz = static_cast<TEtaz*>(FirstOf(*c, TPlanLevel::Etaz));
        if (etaz->DrevinaMN()->Count() > 0) etaz->DrevinaMN()->At(0)->SetBylEditovan(true);
        auto* added = new TDrevina;
        etaz->DrevinaMN()->AddElement(added);
        added->SetDR_ZKR(QStringLiteral("KL"));
        return s.Resave(*c, BezBarvy1);
    };
    {
        auto unit = this->OpenUnit();
        ASSERT_TRUE(save(*unit));
    }
    const auto countsAfter = this->Counts();
    ASSERT_EQ(countsAfter.at(int(TPlanLevel::Drevina)), countsBefore.at(int(TPlanLevel::Drevina)) + 1);

    int untouched = 0, complete = 0;
    for (int point = 0; point < TypeParam::kKillPoints; ++point) {
        SCOPED_TRACE(point);
        QDir(this->m_folder).removeRecursively();
        CopyTree(pristine, this->m_folder);
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto unit = TypeParam::Open(this->m_folder);
            TypeParam::KillAt(*unit, point);
            save(*unit);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before the kill point";
        // The next opening recovers the folder.
        TypeParam::Open(this->m_folder);
        const auto now = this->Hashes();
        if (now == before) {
            ++untouched;
            continue;
        }

        EXPECT_EQ(this->Counts(), countsAfter) << "a kill left part of the save";
        ++complete;
    }
    EXPECT_GE(untouched, 1);
}

REGISTER_TYPED_TEST_SUITE_P(SourceWriteConformance, EveryStoredColumnSurvivesSaveAndRead,
    DeletingARecordOfEachLevelLeavesNoRowOfItOrBelow, FailedSaveRestoresEverything,
    ASavedCompartmentHasNothingLeftToSave, KilledSaveLeavesTheFilesBeforeOrAfter);

}  // namespace conformance
