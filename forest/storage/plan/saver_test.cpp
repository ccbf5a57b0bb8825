// The compartment saver over an in-memory sink: the order of writing, the
// identities of new rows, the deletions with everything below, the rewrite
// rules and the rollback of a failed save.
#include "forest/storage/plan/saver.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace {

// Rows of every level in one map: ID -> level and parent ID. Damage rows
// get IDs too, but their records are found by parent and kind as in every
// storage.
struct TFakeRow {
    TPlanLevel level;
    qint32 vazba;
    QString value;  // what Write put there
};

class TFakeSink : public TPlanRowSink {
public:
    std::map<qint32, TFakeRow> rows;
    QStringList log;
    int failAtWrite = 0;     // the write that throws (1 = the first); 0: none
    bool designates = true;  // Write gives the record its designation
    bool rewriteGroups = false;
    int compartmentFinds = -1;           // how many times the compartment's row is found; -1: always
    std::vector<TPlanNewRows> expected;  // what each save announced

    void Begin(TOddeleni&) override
    {
        m_saved = rows;
        m_nextSaved = m_next;
        m_writes = 0;
        log << QStringLiteral("begin");
    }
    void Commit() override { log << QStringLiteral("commit"); }
    void Rollback() noexcept override
    {
        rows = m_saved;
        m_next = m_nextSaved;
        log << QStringLiteral("rollback");
    }
    bool Locate(TLesniPrvek& r) override
    {
        const TPlanLevel level = PlanLevelOf(r);
        if (level == TPlanLevel::Oddeleni && compartmentFinds >= 0 && compartmentFinds-- == 0) return false;
        for (const auto& [id, row] : rows) {
            if (row.level != level || row.vazba != r.Vazba()) continue;
            if (level == TPlanLevel::Poskozeni ? row.value == r.Puvodni_oznaceni() : id == r.RId()) {
                m_current[level] = id;
                return true;
            }
        }
        return false;
    }
    void Write(TLesniPrvek& r) override
    {
        if (++m_writes == failAtWrite) throw Exception(QStringLiteral("disk full"));
        const TPlanLevel level = PlanLevelOf(r);
        const qint32 id = m_current.at(level);
        rows.at(id).value = Name(r);
        if (designates) r.SetPuvodni_oznaceni(Name(r));
        log << QStringLiteral("write ") + Name(r);
    }
    TPlanRowIdentity Append(TLesniPrvek& r) override
    {
        const TPlanLevel level = PlanLevelOf(r);
        const TPlanLevel parent = PlanLevel(level).parent;
        const qint32 vazba = parent == TPlanLevel::Header ? 1 : m_current.at(parent);
        const qint32 id = m_next++;
        rows[id] = {level, vazba, QString()};
        m_current[level] = id;
        log << QStringLiteral("append ") + Name(r);
        return {id, vazba};
    }
    void Delete(TLesniPrvek& r) override
    {
        const qint32 id = m_current.at(PlanLevelOf(r));
        log << QStringLiteral("delete ") + rows.at(id).value;
        Erase(id);
    }
    bool RewritesWhenBelowChanged(TPlanLevel level) const override
    {
        return rewriteGroups && level == TPlanLevel::Skupina;
    }
    void Expect(const TPlanNewRows& counts) override { expected.push_back(counts); }
    void Mark(TPlanSaveMark mark, TLesniPrvek& r) override
    {
        if (mark == TPlanSaveMark::AfterNew && PlanLevelOf(r) == TPlanLevel::Oddeleni)
            log << QStringLiteral("done");
    }

    // The values of the rows of a level, in ID order.
    QStringList Values(TPlanLevel level) const
    {
        QStringList out;
        for (const auto& [id, row] : rows)
            if (row.level == level) out << row.value;
        return out;
    }
    // The log lines that start with the word.
    QStringList Lines(const QString& word) const
    {
        QStringList out;
        for (const QString& l : log)
            if (l.startsWith(word + QLatin1Char(' '))) out << l.mid(word.size() + 1);
        return out;
    }

    // A record's designation for the log: its level and key.
    static QString Name(TLesniPrvek& r)
    {
        const TPlanLevel level = PlanLevelOf(r);
        QString key;
        switch (level) {
        case TPlanLevel::Oddeleni:
            key = QString::number(static_cast<TOddeleni&>(r).ODD());
            break;
        case TPlanLevel::Dilec:
            key = static_cast<TDilec&>(r).DIL();
            break;
        case TPlanLevel::Porost:
            key = static_cast<TPorost&>(r).POR();
            break;
        case TPlanLevel::Skupina:
            key = static_cast<TPorostniSkupina&>(r).PSK();
            break;
        case TPlanLevel::Etaz:
            key = static_cast<TEtaz&>(r).ETAZ();
            break;
        case TPlanLevel::Drevina:
            key = static_cast<TDrevina&>(r).DR_ZKR();
            break;
        default:
            key = r.Name();
            break;
        }
        return QString::fromLatin1(PlanLevel(level).name) + QLatin1Char(':') + key.trimmed();
    }

private:
    void Erase(qint32 id)
    {
        std::vector<qint32> below;
        for (const auto& [child, row] : rows)
            if (row.vazba == id && child != id) below.push_back(child);
        for (qint32 child : below) Erase(child);
        rows.erase(id);
    }

    std::map<qint32, TFakeRow> m_saved;
    std::map<TPlanLevel, qint32> m_current;
    qint32 m_next = 100, m_nextSaved = 100;
    int m_writes = 0;
};

template <class T> T* Add(TLesniMnozina* set, const char* name = nullptr)
{
    auto* r = new T;
    set->AddElement(r);
    if (name) r->SetName(QString::fromLatin1(name));
    return r;
}

void SetShare(TDrevina* d, qint64 share)
{
    const TColumnDef* c = FindColumn(&d->ClassType(), "ZAST");
    ASSERT_NE(c, nullptr);
    WriteColumnValue(d, c, TPropValue(share));
}

class PlanSaver : public ::testing::Test {
protected:
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    TFakeSink m_sink;

    std::unique_ptr<TOddeleni> m_odd;
    TDilec* m_dil = nullptr;
    TPorost* m_por = nullptr;
    TZvlSt* m_status = nullptr;
    TJinyPozemek* m_jp = nullptr;
    TPorostniSkupina* m_psk = nullptr;
    TEtaz* m_etaz = nullptr;
    TDrevina *m_bk = nullptr, *m_sm = nullptr, *m_jd = nullptr;
    TPoskozeni* m_damage = nullptr;
    TZalesneni* m_zal = nullptr;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        // Compartment 7 / a / 1: every level once, the storey with three
        // species in the order BK 20, SM 60, JD 20.
        m_odd = std::make_unique<TOddeleni>();
        m_odd->SetODD(7);
        m_dil = Add<TDilec>(m_odd->DilecMN());
        m_dil->SetDIL(QStringLiteral("a"));
        m_por = Add<TPorost>(m_dil->PorostMN());
        m_por->SetPOR(QStringLiteral("1"));
        Add<TKategorie1>(m_por->Kategorie1Mn(), "ktg");
        m_status = Add<TZvlSt>(m_por->ZvlStMn(), "zvl");
        Add<TBezlesi>(m_por->BezlesiMN(), "bzl");
        m_jp = Add<TJinyPozemek>(m_por->JinyPozemekMN(), "jp");
        Add<TOstatni>(m_por->OstatniMN(), "ost");
        m_psk = Add<TPorostniSkupina>(m_por->PorostniSkupinaMN());
        m_psk->SetPSK(QStringLiteral("1"));
        m_etaz = Add<TEtaz>(m_psk->EtazMN());
        m_etaz->SetETAZ(QStringLiteral("1"));
        m_bk = Add<TDrevina>(m_etaz->DrevinaMN());
        m_bk->SetDR_ZKR(QStringLiteral("BK"));
        SetShare(m_bk, 20);
        m_sm = Add<TDrevina>(m_etaz->DrevinaMN());
        m_sm->SetDR_ZKR(QStringLiteral("SM"));
        SetShare(m_sm, 60);
        m_jd = Add<TDrevina>(m_etaz->DrevinaMN());
        m_jd->SetDR_ZKR(QStringLiteral("JD"));
        SetShare(m_jd, 20);
        m_damage = Add<TPoskozeni>(m_sm->PoskozeniMN(), "posk");
        m_damage->m_c.FPOSKOZ_D = 2;
        m_zal = Add<TZalesneni>(m_etaz->ZalesneniMN(), "zal");
        MarkNew(m_odd.get());
    }
    // Records made since loading carry the designation of new records.
    static void MarkNew(TObecnyLesniPrvek* r)
    {
        if (!dynamic_cast<TLesniMnozina*>(r))
            r->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
        for (int i = 0; i < r->Count(); ++i)
            if (auto* c = dynamic_cast<TObecnyLesniPrvek*>(r->Get(i))) MarkNew(c);
    }
    void TearDown() override
    {
        m_odd.reset();
        m_scope.reset();
    }

    void ExpectStored(TObecnyLesniPrvek* r, TObecnyLesniPrvek* parent)
    {
        if (!dynamic_cast<TLesniMnozina*>(r)) {
            auto* rec = static_cast<TLesniPrvek*>(r);
            SCOPED_TRACE(TFakeSink::Name(*rec).toStdString());
            EXPECT_FALSE(rec->BylNoveVytvoren());
            if (PlanLevelOf(*rec) == TPlanLevel::Poskozeni) {
                EXPECT_EQ(rec->RId(), 0);
            } else {
                ASSERT_EQ(m_sink.rows.count(rec->RId()), 1u);
                EXPECT_EQ(m_sink.rows.at(rec->RId()).level, PlanLevelOf(*rec));
                EXPECT_EQ(m_sink.rows.at(rec->RId()).vazba, rec->Vazba());
            }
            EXPECT_EQ(rec->Vazba(), parent ? parent->RId() : 1);
            parent = r;
        }
        for (int i = 0; i < r->Count(); ++i)
            if (auto* c = dynamic_cast<TObecnyLesniPrvek*>(r->Get(i));
                c && !c->Name().startsWith(QLatin1String("Smaz")))
                ExpectStored(c, parent);
    }
    // Clears the flags a stored record has after loading.
    static void Loaded(TObecnyLesniPrvek* r) { r->NastavNebylEditovanVytvorRekurz(); }
};

TEST_F(PlanSaver, NewCompartmentIsWrittenTopDownLevelByLevelAndTakesItsRows)
{
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    // Each row is appended before its values are written, a parent's row
    // before its children's; a stand's children in the order of the level
    // table; the species by share, equal shares in their order.
    EXPECT_EQ(m_sink.Lines(QStringLiteral("append")),
        QStringList({"Oddeleni:7", "Dilec:a", "Porost:1", "Prekryv:ktg", "ZvlSt:zvl", "Bezlesi:bzl",
            "JinyPozemek:jp", "Ostatni:ost", "Skupina:1", "Etaz:1", "Zalesneni:zal", "Drevina:SM",
            "Poskozeni:posk", "Drevina:BK", "Drevina:JD"}));
    EXPECT_EQ(m_sink.Lines(QStringLiteral("write")), m_sink.Lines(QStringLiteral("append")));
    EXPECT_EQ(m_sink.log.first(), "begin");
    EXPECT_EQ(m_sink.log.last(), "commit");
    EXPECT_EQ(m_sink.log.at(m_sink.log.size() - 2), "done");
    // The model's species follow the order written.
    EXPECT_EQ(m_etaz->DrevinaMN()->At(0), m_sm);
    EXPECT_EQ(m_etaz->DrevinaMN()->At(1), m_bk);
    EXPECT_EQ(m_etaz->DrevinaMN()->At(2), m_jd);
    ExpectStored(m_odd.get(), nullptr);
    EXPECT_EQ(m_damage->Vazba(), m_sm->RId());
}

TEST_F(PlanSaver, ResaveWritesEditedAndNewRecordsOnly)
{
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const qint32 smId = m_sm->RId();
    m_sink.log.clear();

    // Nothing changed: nothing written.
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_TRUE(m_sink.Lines(QStringLiteral("write")).isEmpty());

    // A species edited, one added with the greatest share, a status edited.
    m_bk->SetBylEditovan(true);
    auto* db = Add<TDrevina>(m_etaz->DrevinaMN());
    db->SetDR_ZKR(QStringLiteral("DB"));
    SetShare(db, 90);
    m_status->SetBylEditovan(true);
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    // The stand is written again with its statuses; the stand group above
    // the changes is not (this sink does not ask for it).
    EXPECT_EQ(m_sink.Lines(QStringLiteral("write")),
        QStringList({"Porost:1", "ZvlSt:zvl", "Drevina:DB", "Drevina:BK"}));
    EXPECT_EQ(m_sink.Lines(QStringLiteral("append")), QStringList({"Drevina:DB"}));
    EXPECT_EQ(m_sm->RId(), smId);
    EXPECT_EQ(db->Vazba(), m_etaz->RId());
    EXPECT_EQ(m_etaz->DrevinaMN()->At(0), db);

    // A sink whose stand-group rows carry values of their storeys writes
    // the group whenever something below it changed.
    Loaded(m_odd.get());
    m_jd->SetBylEditovan(true);
    m_sink.rewriteGroups = true;
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.Lines(QStringLiteral("write")), QStringList({"Skupina:1", "Drevina:JD"}));
}

// Before a storey's species are written their areas follow their shares of
// the storey's stand area (hundredths of a hectare, the remainder on the
// largest), and a stored species whose area changed is written again.
TEST_F(PlanSaver, SpeciesAreasFollowTheSharesBeforeTheSpeciesAreWritten)
{
    const auto setPP = [this](double area) {
        WriteColumnValue(m_etaz, FindColumn(&m_etaz->ClassType(), "ETAZ_PP"), TPropValue(area));
    };
    setPP(1.01);
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    // 60 % of 1.01 ha: 60.6 -> 0.61; 20 %: 20.2 -> 0.20 twice; the sum 1.01.
    EXPECT_DOUBLE_EQ(m_sm->m_c.FPLOCHA_DREVINY, 0.61);
    EXPECT_DOUBLE_EQ(m_bk->m_c.FPLOCHA_DREVINY, 0.20);
    EXPECT_DOUBLE_EQ(m_jd->m_c.FPLOCHA_DREVINY, 0.20);
    Loaded(m_odd.get());

    // The storey's stand area changes: 60 % of 1.03 ha is 61.8 -> 0.62, 20 %
    // is 20.6 -> 0.21 twice; the remainder -0.01 goes to the largest, SM,
    // which keeps 0.61 and so is not written again; the other two are,
    // although neither was edited.
    setPP(1.03);
    m_etaz->SetBylEditovan(true);
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.Lines(QStringLiteral("write")), QStringList({"Etaz:1", "Drevina:BK", "Drevina:JD"}));
    EXPECT_NEAR(m_sm->m_c.FPLOCHA_DREVINY, 0.61, 1e-9);
    EXPECT_NEAR(m_bk->m_c.FPLOCHA_DREVINY, 0.21, 1e-9);
    EXPECT_NEAR(m_jd->m_c.FPLOCHA_DREVINY, 0.21, 1e-9);
    Loaded(m_odd.get());

    // Shares move from SM to BK (45 and 35): 46.35 -> 0.46 and 36.05 ->
    // 0.36; JD keeps 0.21 and is not written.
    SetShare(m_sm, 45);
    SetShare(m_bk, 35);
    m_sm->NastavNebylEditovanVytvorRekurz();
    m_bk->SetBylEditovan(true);
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.Lines(QStringLiteral("write")), QStringList({"Drevina:SM", "Drevina:BK"}));
    EXPECT_NEAR(m_sm->m_c.FPLOCHA_DREVINY, 0.46, 1e-9);
    EXPECT_NEAR(m_bk->m_c.FPLOCHA_DREVINY, 0.36, 1e-9);
}

// Before writing, a save tells the sink exactly how many rows of each level
// it will append (a sink takes their IDs in one block): a whole new
// compartment, and new records below stored ones with everything below
// them, however deep.
TEST_F(PlanSaver, TheSinkLearnsTheNumberOfNewRowsOfEachLevelBeforeTheWriting)
{
    const auto appended = [this] {
        TPlanNewRows counts {};
        for (const QString& line : m_sink.Lines(QStringLiteral("append")))
            for (int l = 0; l < int(TPlanLevel::Count); ++l)
                if (line.section(QLatin1Char(':'), 0, 0) == QLatin1String(PlanLevel(TPlanLevel(l)).name))
                    ++counts[size_t(l)];
        return counts;
    };
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    ASSERT_EQ(m_sink.expected.size(), 1u);
    EXPECT_EQ(m_sink.expected[0], appended());
    EXPECT_EQ(m_sink.expected[0][size_t(TPlanLevel::Drevina)], 3);

    // Stored now: a new species in the stored storey, and a new stand group
    // with a storey and two species beside the stored group.
    Loaded(m_odd.get());
    Add<TDrevina>(m_etaz->DrevinaMN())->SetDR_ZKR(QStringLiteral("DB"));
    auto* psk2 = Add<TPorostniSkupina>(m_por->PorostniSkupinaMN());
    psk2->SetPSK(QStringLiteral("2"));
    auto* et2 = Add<TEtaz>(psk2->EtazMN());
    et2->SetETAZ(QStringLiteral("1"));
    Add<TDrevina>(et2->DrevinaMN())->SetDR_ZKR(QStringLiteral("BO"));
    Add<TDrevina>(et2->DrevinaMN())->SetDR_ZKR(QStringLiteral("MD"));
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    ASSERT_EQ(m_sink.expected.size(), 2u);
    TPlanNewRows wanted {};
    wanted[size_t(TPlanLevel::Skupina)] = 1;
    wanted[size_t(TPlanLevel::Etaz)] = 1;
    wanted[size_t(TPlanLevel::Drevina)] = 3;
    EXPECT_EQ(m_sink.expected[1], wanted);
    EXPECT_EQ(appended(), wanted);

    // Nothing new: nothing announced.
    Loaded(m_odd.get());
    m_bk->SetBylEditovan(true);
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.expected.back(), TPlanNewRows {});
}

// A new damage record of kind and degree 0 is no damage (reading drops such
// a row): it gets no row and stays new, save after save, and is not counted
// among the rows a save appends. A degree alone makes it damage.
TEST_F(PlanSaver, ANewDamageRecordOfNoKindAndDegreeGetsNoRow)
{
    TPoskozeni* none = Add<TPoskozeni>(m_bk->PoskozeniMN(), "none");
    MarkNew(none);
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.Lines(QStringLiteral("append")).filter(QStringLiteral("Poskozeni:")),
        QStringList({"Poskozeni:posk"}));
    EXPECT_EQ(m_sink.expected.back()[size_t(TPlanLevel::Poskozeni)], 1);
    EXPECT_TRUE(none->BylNoveVytvoren());
    EXPECT_EQ(none->RId(), -1);

    m_bk->SetBylEditovan(true);
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_TRUE(m_sink.Lines(QStringLiteral("append")).isEmpty());
    EXPECT_EQ(m_sink.expected.back(), TPlanNewRows {});
    EXPECT_TRUE(none->BylNoveVytvoren());

    none->m_c.FPOSKOZ_R = 1;
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.Lines(QStringLiteral("append")), QStringList({"Poskozeni:none"}));
    EXPECT_FALSE(none->BylNoveVytvoren());
    EXPECT_EQ(none->Vazba(), m_bk->RId());
}

TEST_F(PlanSaver, DeletedRecordsTakeEverythingBelowThem)
{
    // A second stand with a group, storey and species of its own.
    auto* por2 = Add<TPorost>(m_dil->PorostMN());
    por2->SetPOR(QStringLiteral("2"));
    auto* psk2 = Add<TPorostniSkupina>(por2->PorostniSkupinaMN());
    psk2->SetPSK(QStringLiteral("1"));
    auto* et2 = Add<TEtaz>(psk2->EtazMN());
    et2->SetETAZ(QStringLiteral("1"));
    Add<TDrevina>(et2->DrevinaMN())->SetDR_ZKR(QStringLiteral("BO"));
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const size_t rowsBefore = m_sink.rows.size();

    m_dil->PresunDoSmazPorost(por2);
    m_etaz->PresunDoSmazDrevina(m_sm);
    m_por->PresunDoSmazZvlSt(m_status);
    m_por->PresunDoSmazJinyPozemek(m_jp);
    // A record added and deleted again before any save never had a row.
    auto* fresh = Add<TDrevina>(m_etaz->DrevinaMN());
    m_etaz->PresunDoSmazDrevina(fresh);
    m_sink.log.clear();
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    // Stand 2 went with its group, storey and species (4 rows), SM with its
    // damage (2), the status and the other land.
    EXPECT_EQ(m_sink.rows.size(), rowsBefore - 8);
    EXPECT_EQ(m_sink.Values(TPlanLevel::Porost), QStringList({"Porost:1"}));
    EXPECT_EQ(m_sink.Values(TPlanLevel::Drevina), QStringList({"Drevina:BK", "Drevina:JD"}));
    EXPECT_TRUE(m_sink.Values(TPlanLevel::Poskozeni).isEmpty());
    EXPECT_TRUE(m_sink.Values(TPlanLevel::ZvlSt).isEmpty());
    // Deletions come first; the deleted status has the stand written again.
    EXPECT_EQ(m_sink.log.at(1).left(6), "delete");
    // (Deleting a species marks its storey edited.)
    EXPECT_EQ(m_sink.Lines(QStringLiteral("write")), QStringList({"Porost:1", "Etaz:1"}));
    // The deletion sets are emptied once the save is committed.
    EXPECT_FALSE(m_odd->MaSmazanyRekurz());
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 0);
}

TEST_F(PlanSaver, FailureAnywhereRollsBackAndPutsTheIdentitiesBack)
{
    // A new compartment failing at every one of its writes.
    for (int failAt = 1; failAt <= 15; ++failAt) {
        SCOPED_TRACE(failAt);
        m_sink.failAtWrite = failAt;
        EXPECT_THROW(TPlanSaver(m_sink).Save(*m_odd), Exception);
        EXPECT_TRUE(m_sink.rows.empty());
        EXPECT_EQ(m_sink.log.last(), "rollback");
        for (TLesniPrvek* r :
            std::initializer_list<TLesniPrvek*> {m_odd.get(), m_dil, m_por, m_etaz, m_sm, m_damage}) {
            SCOPED_TRACE(TFakeSink::Name(*r).toStdString());
            EXPECT_EQ(r->RId(), -1);
            EXPECT_TRUE(r->BylNoveVytvoren());
        }
    }
    m_sink.failAtWrite = 0;
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const auto rows = m_sink.rows;

    // A re-save with a deletion, an edit and a new record failing at its
    // last write: the rows, the identities, the flags and the deletion sets
    // are as before.
    m_etaz->PresunDoSmazDrevina(m_jd);
    m_bk->SetBylEditovan(true);
    auto* db = Add<TDrevina>(m_etaz->DrevinaMN());
    db->SetDR_ZKR(QStringLiteral("DB"));
    m_sink.failAtWrite = 2;
    EXPECT_THROW(TPlanSaver(m_sink).Save(*m_odd), Exception);
    EXPECT_EQ(m_sink.rows.size(), rows.size());
    EXPECT_EQ(m_sink.Values(TPlanLevel::Drevina), QStringList({"Drevina:SM", "Drevina:BK", "Drevina:JD"}));
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 1);
    EXPECT_TRUE(m_bk->BylEditovan());
    EXPECT_TRUE(db->BylNoveVytvoren());
    EXPECT_EQ(db->RId(), -1);

    m_sink.failAtWrite = 0;
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    EXPECT_EQ(m_sink.Values(TPlanLevel::Drevina), QStringList({"Drevina:SM", "Drevina:BK", "Drevina:DB"}));
}

TEST_F(PlanSaver, RowsThatCannotBeFoundStopTheSaveBeforeAnythingIsWritten)
{
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const auto rows = m_sink.rows;

    // A deleted record whose row is gone.
    m_etaz->PresunDoSmazDrevina(m_jd);
    m_jd->SetRId(4242);
    m_bk->SetBylEditovan(true);
    EXPECT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::DeletedRowNotFound);
    EXPECT_EQ(m_sink.log.last(), "rollback");
    EXPECT_EQ(m_sink.Values(TPlanLevel::Drevina), QStringList({"Drevina:SM", "Drevina:BK", "Drevina:JD"}));
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 1);
    EXPECT_EQ(m_jd->RId(), 4242);

    // The compartment's own row is gone: the user is told.
    m_odd->SetRId(999);
    EXPECT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::CompartmentNotFound);
    ASSERT_FALSE(m_ui.interactions().empty());
    EXPECT_TRUE(
        m_ui.interactions().back().text.contains(QStringLiteral("Nepodařilo se mi nastavit oddělení 7")));
    EXPECT_EQ(m_sink.rows.size(), rows.size());
}

// A compartment whose row cannot be found again while a new
// sub-compartment is added below it: the save stops, and the message names
// the compartment by its number, as every other message of the save does.
TEST_F(PlanSaver, ACompartmentNotFoundAgainIsNamedByItsNumber)
{
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const auto rows = m_sink.rows;
    TDilec* added = Add<TDilec>(m_odd->DilecMN());
    added->SetDIL(QStringLiteral("b"));
    MarkNew(added);
    m_sink.compartmentFinds = 1;
    try {
        TPlanSaver(m_sink).Save(*m_odd);
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "Řádek nelze znovu nalézt: oddělení 7");
    }
    EXPECT_EQ(m_sink.log.last(), "rollback");
    EXPECT_EQ(m_sink.rows.size(), rows.size());
}

// A stored record with edits of its own or below it whose row is gone
// (another program deleted it) or was read with a damaged ID (-1) stops
// the whole save: no other edit is written and the identities stay.
TEST_F(PlanSaver, AnEditedRecordWithoutItsRowStopsTheWholeSave)
{
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const auto rows = m_sink.rows;
    const qint32 standId = m_por->RId();

    struct Case {
        const char* name;
        std::function<void()> damage;
        std::function<void()> repair;
    };
    const std::vector<Case> cases = {
        {"stand row deleted, an edit below it",
            [&] {
                m_sink.rows.erase(standId);
                m_jd->SetBylEditovan(true);
            },
            [&] { m_sink.rows = rows; }},
        {"stand read with ID -1, edited itself",
            [&] {
                m_por->SetRId(-1);
                m_por->SetBylEditovan(true);
            },
            [&] { m_por->SetRId(standId); }},
        {"sub-compartment read with ID -1, a new species below it",
            [&] {
                m_dil->SetRId(-1);
                Add<TDrevina>(m_etaz->DrevinaMN())->SetDR_ZKR(QStringLiteral("DB"));
            },
            [&] { m_dil->SetRId(m_por->Vazba()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bk->SetBylEditovan(true);
        c.damage();
        const auto damaged = m_sink.rows;
        m_sink.log.clear();
        try {
            TPlanSaver(m_sink).Save(*m_odd);
            ADD_FAILURE() << "saved";
        } catch (const EPlanRowNotFound& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("changed or deleted by another user")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(m_sink.log.last(), "rollback");
        EXPECT_EQ(m_sink.rows.size(), damaged.size());
        for (const auto& [id, row] : damaged) EXPECT_EQ(m_sink.rows.at(id).value, row.value);
        EXPECT_TRUE(m_bk->BylEditovan());
        c.repair();
    }

    // A live stand with a deletion below it whose row is gone: the deletion
    // pass fails and nothing is deleted or written.
    m_sink.rows = rows;
    m_etaz->PresunDoSmazDrevina(m_jd);
    m_sink.rows.erase(standId);
    const auto damaged = m_sink.rows;
    EXPECT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::DeletedRowNotFound);
    EXPECT_EQ(m_sink.rows.size(), damaged.size());
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 1);
}

// Once committed, what a save wrote counts as stored: nothing is edited,
// new or deleted any more (records added and deleted again before the save
// included), so the next save without edits writes nothing and a later edit
// rewrites the rows the first save added. A sink whose rows hold no
// designation leaves an empty one, never the mark of a new record.
TEST_F(PlanSaver, ASavedCompartmentHasNothingLeftToSave)
{
    for (const bool designates : {true, false}) {
        SCOPED_TRACE(designates ? "designated" : "no designation");
        TearDown();
        SetUp();
        m_sink = TFakeSink();
        m_sink.designates = designates;
        // An edit, and a species added and deleted again in the new storey.
        m_bk->SetBylEditovan(true);
        m_etaz->PresunDoSmazDrevina(Add<TDrevina>(m_etaz->DrevinaMN()));
        ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
        EXPECT_FALSE(m_odd->BylEditovanNeboNoveVytvorenRekurz());
        EXPECT_FALSE(m_odd->MaSmazanyRekurz());
        EXPECT_FALSE(m_jd->BylNoveVytvoren());
        const auto rows = m_sink.rows;

        m_sink.log.clear();
        ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
        EXPECT_EQ(m_sink.log, QStringList({"begin", "commit"}));

        // A stored record edited, one added below a record the first save
        // added, one deleted.
        m_jd->SetBylEditovan(true);
        auto* db = Add<TDrevina>(m_etaz->DrevinaMN());
        db->SetDR_ZKR(QStringLiteral("DB"));
        MarkNew(db);
        m_etaz->PresunDoSmazDrevina(m_bk);
        m_sink.log.clear();
        ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
        EXPECT_EQ(m_sink.Lines(QStringLiteral("append")), QStringList({"Drevina:DB"}));
        EXPECT_TRUE(m_sink.Lines(QStringLiteral("write")).contains(QStringLiteral("Drevina:JD")));
        EXPECT_EQ(m_sink.Lines(QStringLiteral("delete")), QStringList({"Drevina:BK"}));
        EXPECT_EQ(m_sink.rows.size(), rows.size());
        EXPECT_FALSE(m_odd->BylEditovanNeboNoveVytvorenRekurz());
        EXPECT_FALSE(m_odd->MaSmazanyRekurz());
    }
}

// A compartment read from a row without a usable ID (RId -1, yet not new)
// is never appended as a new compartment.
TEST_F(PlanSaver, ACompartmentWithoutItsIdentityIsNeverAppended)
{
    ASSERT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::Saved);
    Loaded(m_odd.get());
    const auto rows = m_sink.rows;
    m_odd->SetRId(-1);
    m_por->SetBylEditovan(true);
    m_sink.log.clear();
    EXPECT_EQ(TPlanSaver(m_sink).Save(*m_odd), TPlanSaveResult::CompartmentNotFound);
    EXPECT_EQ(TPlanSaver(m_sink).ResavePass(*m_odd), TPlanSaveResult::CompartmentNotFound);
    EXPECT_TRUE(m_sink.Lines(QStringLiteral("append")).isEmpty());
    EXPECT_EQ(m_sink.rows.size(), rows.size());
    ASSERT_FALSE(m_ui.interactions().empty());
    EXPECT_TRUE(m_ui.interactions().back().text.contains(QString::fromUtf8("nemá platné ID")));
}

}  // namespace

QT_BEGIN_NAMESPACE
// Lists print as their texts in failure messages.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QStringLiteral(", ")).toStdString();
}
QT_END_NAMESPACE
