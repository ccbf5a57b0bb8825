// An operation run over copies of the sample unit on both storages: what is
// saved, what is never saved, stopping by the user, an operation that
// throws, a save that fails, and a process killed in the middle of a run.
#include "forest/batch/batch_test.h"

#include "forest/rules/codeitems.h"
#include "forest/rules/parkrules.h"
#include "forest/storage/paradox98/writer98.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/sourcelite.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables_p.h"
#include "platform/tables/writebatch.h"

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace batchtest {
namespace {

using K = dx::ui::Interaction::Kind;

// Ages shifted by the years: the expected state of aged compartments.
QString Aged(const QString& ages, int years)
{
    QStringList out;
    for (const QString& part : ages.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << part.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')
                + QString::number(part.section(QLatin1Char(':'), 1).toInt() + years);
    return out.join(QLatin1Char(','));
}

using BatchRun = BatchUnitTest;

// The record a run keeps of itself in the unit's data folder: the
// compartments it recorded done, in order.
QList<qint32> RecordedDone(const QString& data, const TOperation& op)
{
    QFile f(QDir(data).filePath(QStringLiteral("davka_%1.txt").arg(op.name)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<qint32> done;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("hotovo ")) done << line.mid(7).toInt();
    return done;
}
bool HasRecord(const QString& data, const TOperation& op)
{
    return QFileInfo::exists(QDir(data).filePath(QStringLiteral("davka_%1.txt").arg(op.name)));
}

// Every compartment is read and given to the operation; the ones it
// changes are saved, the others are not written; the storage's own tool
// sees the changed compartments' storeys older by the years and no row more
// or less; the progress shows the operation, one position per compartment,
// and ends.
TEST_P(BatchRun, EditOperationOverTheWholeUnit)
{
    const QString data = Copy(QStringLiteral("A"));
    const auto before = StoredAges(data);
    ASSERT_GT(before.size(), 3u);
    auto u = Open(data);
    const int compartments = int(u->SeznamOddeleni()->size());
    const QList<qint32> aged = {FirstNumbers(*u, 3)[0], FirstNumbers(*u, 3)[2]};
    m_ui.clear();
    TOperation op = AgeingOperation();
    op.run = [inner = op.run, aged](TOddeleni& o, TOperationArgs& a) {
        if (aged.contains(o.ODD())) inner(o, a);
    };
    TOperationArgs args({qint32(7)});
    const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args);

    EXPECT_FALSE(p.selhalo) << p.chyba.toStdString();
    EXPECT_FALSE(p.preruseno);
    EXPECT_TRUE(p.ukladat);
    EXPECT_EQ(p.Navstivenych(), compartments);
    EXPECT_EQ(p.planovano, compartments);
    EXPECT_EQ(p.Zmenenych(), 2);
    EXPECT_EQ(p.Ulozena(), aged);
    EXPECT_EQ(Messages(), 0) << m_ui.texts(K::Message).join(QLatin1Char('\n')).toStdString();

    const auto after = StoredAges(data);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [n, ages] : before) EXPECT_EQ(after.at(n), aged.contains(n) ? Aged(ages, 7) : ages) << n;

    // The run's own display (reading the compartment list may show one
    // before it).
    std::vector<dx::ui::Interaction> run;
    for (const auto& i : m_ui.interactions())
        if (i.kind == K::ProgressStart) {
            run.clear();
            if (i.caption == op.caption) run.push_back(i);
        } else if (!run.empty() && (i.kind == K::ProgressPosition || i.kind == K::ProgressEnd)) {
            run.push_back(i);
        }
    ASSERT_EQ(int(run.size()), compartments + 2);
    EXPECT_EQ(run.front().second, compartments);
    EXPECT_EQ(run[size_t(compartments)].first, compartments);
    EXPECT_EQ(run.back().kind, K::ProgressEnd);
    EXPECT_EQ(m_ui.texts(K::ProgressText).value(0), QStringLiteral("Oddělení %1").arg(p.oddeleni[0].cislo));
    EXPECT_FALSE(m_ui.progressActive());
    EXPECT_EQ(p.Radky().last(), QStringLiteral("hotovo"));

    // A second run over chosen compartments of the same unit.
    TOperationArgs again({qint32(1)});
    TDavkaVolby volby;
    volby.oddeleni = {aged[1]};
    EXPECT_EQ(SpustOperaciNadCelkem(*u, AgeingOperation(), again, volby).Ulozena(), volby.oddeleni);
    EXPECT_EQ(StoredAges(data).at(aged[1]), Aged(before.at(aged[1]), 8));
}

// A unit opened read-only is never written, whatever the run asks; a
// filter is not written unless asked, and a counting operation never is,
// its results summed.
TEST_P(BatchRun, NothingIsWrittenThatMustNotBe)
{
    const QString data = Copy(QStringLiteral("A"));
    Open(data);  // a first opening may complete the unit's tables
    const auto hashes = TreeHashes(data);
    const auto before = StoredAges(data);
    {
        auto u = std::make_unique<TLesniCelek>();
        u->SetPouzeCteni(true);
        u->NajdiTypDatLHP(false, data, true, true, true, false);
        u->nactiPrvniOddeleni();
        EXPECT_FALSE(CelekLzeUlozit(*u));
        const TOperation op = AgeingOperation();
        TOperationArgs args({qint32(5)});
        TDavkaVolby volby;
        volby.ukladat = true;
        volby.oddeleni = FirstNumbers(*u, 3);
        const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args, volby);
        EXPECT_TRUE(p.jenProCteni);
        EXPECT_FALSE(p.ukladat);
        EXPECT_FALSE(p.selhalo);
        EXPECT_EQ(p.Zmenenych(), 3);
        EXPECT_EQ(p.Ulozenych(), 0);
        EXPECT_EQ(Messages(), 0);
        EXPECT_TRUE(p.Radky().contains(QString::fromUtf8("data celku jsou jen pro čtení, nic se neukládá")));
    }
    EXPECT_EQ(TreeHashes(data), hashes);

    auto u = Open(data);
    ASSERT_TRUE(CelekLzeUlozit(*u));
    const QList<qint32> chosen = FirstNumbers(*u, 3);
    TOperation filter = AgeingOperation();
    filter.kind = TOperationKind::Filter;
    TOperation count = AgeingOperation();
    count.kind = TOperationKind::Count;
    count.run = [inner = count.run](TOddeleni& o, TOperationArgs& a) {
        inner(o, a);
        a.result = o.ODD();
    };
    for (const TOperation* op : {&filter, &count}) {
        TOperationArgs args({qint32(5)});
        TDavkaVolby volby;
        volby.oddeleni = chosen;
        if (op == &count) volby.ukladat = true;  // asked, and still not written
        const TDavkaProtokol p = SpustOperaciNadCelkem(*u, *op, args, volby);
        EXPECT_FALSE(p.ukladat);
        EXPECT_EQ(p.Zmenenych(), 3);
        EXPECT_EQ(p.Ulozenych(), 0);
        if (op == &count) {
            EXPECT_EQ(p.vysledek, chosen[0] + chosen[1] + chosen[2]);
        }
    }
    EXPECT_EQ(StoredAges(data), before);
    // A filter whose result the caller wants saved is written.
    TOperationArgs args({qint32(5)});
    TDavkaVolby volby;
    volby.oddeleni = {chosen[0]};
    volby.ukladat = true;
    EXPECT_EQ(SpustOperaciNadCelkem(*u, filter, args, volby).Ulozena(), QList<qint32> {chosen[0]});
    EXPECT_EQ(StoredAges(data).at(chosen[0]), Aged(before.at(chosen[0]), 5));
}

// An operation that changes nothing writes nothing: the files stay as they
// were to the byte.
TEST_P(BatchRun, UnchangedCompartmentsAreNotWritten)
{
    const QString data = Copy(QStringLiteral("A"));
    auto u = Open(data);
    const auto hashes = TreeHashes(data);
    TOperation op = AgeingOperation();
    TOperationArgs zero({qint32(0)});
    TDavkaVolby volby;
    volby.oddeleni = FirstNumbers(*u, 3);
    const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, zero, volby);
    EXPECT_EQ(p.Navstivenych(), 3);
    EXPECT_EQ(p.Zmenenych(), 0);
    EXPECT_EQ(p.Ulozenych(), 0);
    EXPECT_EQ(TreeHashes(data), hashes);
}

// An operation that marks its own edits has those records written and no
// other (on SQLite no other row is updated); a change it leaves unmarked is
// not lost: the compartment is then written whole.
TEST_P(BatchRun, OwnMarksAreWrittenAndAnUnmarkedChangeIsNotLost)
{
    const QString data = Copy(QStringLiteral("A"));
    const auto before = StoredAges(data);
    const QString plan = QDir(data).filePath(QStringLiteral(DX_SAMPLE_UNIT ".s3db"));
    if (GetParam() == Storage::Lite) {
        Sqlite3(plan, QStringLiteral("create table updated (tbl text)"));
        for (const char* table :
            {"Oddeleni", "dilec", "porost", "ps", "etaz", "drevina", "poskoz", "bezlesi"})
            Sqlite3(plan,
                QStringLiteral("create trigger log_%1 after update on %1 begin insert into updated values "
                               "('%1'); end")
                    .arg(QLatin1String(table)));
    }
    auto u = Open(data);
    TDavkaVolby volby;
    volby.oddeleni = FirstNumbers(*u, 2);
    for (const bool marks : {true, false}) {
        SCOPED_TRACE(marks ? "marked" : "unmarked");
        TOperation op;
        op.name = QStringLiteral("ZestarniEtazeSam");
        op.caption = op.name;
        op.params
            = {{QStringLiteral("roky"), TParamKind::Int, op.name, QStringLiteral("1"), TParamRange {0, 50}}};
        op.marksOwnEdits = true;
        op.run = [marks](TOddeleni& o, TOperationArgs& a) {
            ForEachStorey(o, [&](TEtaz& e) {
                e.m_c.FVEK += a.Int(0);
                if (marks) e.SetBylEditovan(true);
            });
        };
        TOperationArgs years({qint32(marks ? 5 : 7)});
        const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, years, volby);
        EXPECT_EQ(p.Ulozenych(), 2);
        EXPECT_FALSE(p.selhalo) << p.chyba.toStdString();
        if (marks && GetParam() == Storage::Lite) {
            EXPECT_EQ(Sqlite3(plan, QStringLiteral("select distinct tbl from updated")),
                QStringList {QStringLiteral("etaz")});
        }
    }
    const auto after = StoredAges(data);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [n, ages] : before)
        EXPECT_EQ(after.at(n), volby.oddeleni.contains(n) ? Aged(ages, 12) : ages) << n;
}

// The user stops the run after k compartments: those k are saved, the rest
// are as stored before; an operation that throws in compartment k leaves
// that one as stored, the ones before saved, and the unit holding k as
// stored; the user is told which operation failed where.
TEST_P(BatchRun, StoppedOrFailedRunKeepsWhatWasDone)
{
    const QString data = Copy(QStringLiteral("A"));
    const auto before = StoredAges(data);
    auto u = Open(data);
    // The 1998 set rewrites whole table files on each save: fewer cases there.
    const bool lite = GetParam() == Storage::Lite;
    const QList<qint32> chosen = FirstNumbers(*u, lite ? 4 : 3);
    for (int k : lite ? std::vector<int> {0, 2} : std::vector<int> {1}) {
        SCOPED_TRACE(k);
        const QString copy = Copy(QStringLiteral("S%1").arg(k));
        auto s = Open(copy);
        m_ui.clear();
        m_ui.setCancelAfterPositions(k);
        TOperation op = AgeingOperation();
        TOperationArgs args({qint32(3)});
        TDavkaVolby volby;
        volby.oddeleni = chosen;
        const TDavkaProtokol p = SpustOperaciNadCelkem(*s, op, args, volby);
        m_ui.setCancelAfterPositions(-1);
        EXPECT_TRUE(p.preruseno);
        EXPECT_FALSE(p.selhalo);
        EXPECT_EQ(p.Ulozena(), chosen.mid(0, k));
        EXPECT_EQ(p.Radky().last(), QString::fromUtf8("přerušeno uživatelem"));
        EXPECT_FALSE(m_ui.progressActive());
        const auto after = StoredAges(copy);
        for (int i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(after.at(chosen[i]), i < k ? Aged(before.at(chosen[i]), 3) : before.at(chosen[i]));
    }

    for (int k : lite ? std::vector<int> {1, 3} : std::vector<int> {2}) {
        SCOPED_TRACE(k);
        const QString copy = Copy(QStringLiteral("F%1").arg(k));
        auto f = Open(copy);
        m_ui.clear();
        int calls = 0;
        TOperation op = AgeingOperation(&calls, k);
        TOperationArgs args({qint32(3)});
        TDavkaVolby volby;
        volby.oddeleni = chosen;
        const TDavkaProtokol p = SpustOperaciNadCelkem(*f, op, args, volby);
        EXPECT_TRUE(p.selhalo);
        EXPECT_EQ(calls, k);
        EXPECT_EQ(p.Ulozena(), chosen.mid(0, k - 1));
        ASSERT_EQ(p.Navstivenych(), k);
        EXPECT_EQ(p.oddeleni.back().chyba, QString::fromUtf8("rozbitá operace"));
        EXPECT_FALSE(p.oddeleni.back().ulozeno);
        EXPECT_FALSE(m_ui.progressActive());
        const QStringList shown = m_ui.texts(K::Message);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0],
            QString::fromUtf8("Operace Zestárni etáže selhala v oddělení %1: rozbitá operace")
                .arg(chosen[k - 1]));
        const auto after = StoredAges(copy);
        for (int i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(after.at(chosen[i]), i < k - 1 ? Aged(before.at(chosen[i]), 3) : before.at(chosen[i]));
        // The unit holds the failed compartment as stored: saving it now
        // writes nothing of the half-done work.
        TOddeleni* held = f->LHC()->Oddeleni();
        ASSERT_EQ(held->ODD(), chosen[k - 1]);
        held->NastavBylEditovan();
        EXPECT_TRUE(f->UlozZnovuOddeleni(held));
        EXPECT_EQ(StoredAges(copy).at(chosen[k - 1]), before.at(chosen[k - 1]));
    }
}

// A run stopped after two compartments records them; the next run of the
// operation says so and, as the user answers, goes on with the rest (each
// compartment aged once, never twice), runs over all of them again (asked
// twice) or runs nothing. A run that ends whole leaves nothing to continue.
TEST_P(BatchRun, AnInterruptedRunIsToldAndContinuedWithTheRest)
{
    const bool lite = GetParam() == Storage::Lite;
    const QString pristine = Copy(QStringLiteral("A"));
    const auto before = StoredAges(pristine);
    QList<qint32> chosen;
    {
        auto u = Open(pristine);
        chosen = FirstNumbers(*u, lite ? 4 : 3);
    }
    TOperation op = AgeingOperation();
    auto run = [&](TLesniCelek& u, bool whole) {
        TOperationArgs args({qint32(10)});
        TDavkaVolby volby;
        if (!whole) volby.oddeleni = chosen;
        return SpustOperaciNadCelkem(u, op, args, volby);
    };
    // Stopped by the user after two compartments.
    auto interrupted = [&](const QString& name, bool whole) {
        const QString data = Copy(name);
        auto u = Open(data);
        m_ui.clear();
        m_ui.setCancelAfterPositions(2);
        const TDavkaProtokol p = run(*u, whole);
        m_ui.setCancelAfterPositions(-1);
        EXPECT_TRUE(p.preruseno);
        EXPECT_EQ(p.Ulozena(), chosen.mid(0, 2));
        EXPECT_EQ(RecordedDone(data, op), chosen.mid(0, 2));
        return data;
    };
    auto question = [&] {
        const QStringList asked = m_ui.texts(K::AskAnoNe);
        return asked.isEmpty() ? QString() : asked.first();
    };

    {
        SCOPED_TRACE("continue");
        // SQLite: the whole unit (its first compartments are the chosen
        // ones); the 1998 set rewrites whole tables on each save, so the
        // chosen ones there.
        const QString data = interrupted(QStringLiteral("C"), lite);
        auto u = Open(data);
        m_ui.clear();
        m_ui.queueYesNo(true);
        const TDavkaProtokol p = run(*u, lite);
        EXPECT_TRUE(question().contains(QString::fromUtf8("nedoběhla do konce"))
            && question().contains(
                QString::fromUtf8("Hotová oddělení: %1, %2.").arg(chosen[0]).arg(chosen[1])))
            << question().toStdString();
        EXPECT_EQ(m_ui.texts(K::AskAnoNe).size(), 1);
        EXPECT_TRUE(p.pokracovani);
        EXPECT_FALSE(p.preruseno || p.selhalo) << p.Radky().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(p.hotovaDrive, chosen.mid(0, 2));
        EXPECT_FALSE(p.Ulozena().contains(chosen[0]) || p.Ulozena().contains(chosen[1]));
        const auto after = StoredAges(data);
        for (const auto& [n, ages] : before)
            EXPECT_EQ(after.at(n), lite || chosen.contains(n) ? Aged(ages, 10) : ages) << "compartment " << n;
        // Ended whole: nothing to continue, the next run asks nothing.
        EXPECT_FALSE(HasRecord(data, op));
        m_ui.clear();
        run(*u, false);
        EXPECT_TRUE(m_ui.texts(K::AskAnoNe).isEmpty());
        EXPECT_EQ(StoredAges(data).at(chosen[0]), Aged(before.at(chosen[0]), 20));
    }
    {
        SCOPED_TRACE("all again");
        const QString data = interrupted(QStringLiteral("N"), false);
        auto u = Open(data);
        m_ui.clear();
        m_ui.queueYesNo(false);
        m_ui.queueYesNo(true);
        const TDavkaProtokol p = run(*u, false);
        EXPECT_EQ(m_ui.texts(K::AskAnoNe).size(), 2);
        EXPECT_FALSE(p.pokracovani);
        EXPECT_EQ(p.Ulozena(), chosen);
        const auto after = StoredAges(data);
        for (int i = 0; i < chosen.size(); ++i)
            EXPECT_EQ(after.at(chosen[i]), Aged(before.at(chosen[i]), i < 2 ? 20 : 10));
        EXPECT_FALSE(HasRecord(data, op));
    }
    if (lite) {
        SCOPED_TRACE("neither");
        const QString data = interrupted(QStringLiteral("X"), false);
        const auto stopped = StoredAges(data);
        auto u = Open(data);
        m_ui.clear();
        const TDavkaProtokol p = run(*u, false);  // unscripted: no and no
        EXPECT_EQ(m_ui.texts(K::AskAnoNe).size(), 2);
        EXPECT_TRUE(p.preruseno);
        EXPECT_TRUE(p.oddeleni.empty());
        EXPECT_EQ(StoredAges(data), stopped);
        EXPECT_EQ(RecordedDone(data, op), chosen.mid(0, 2));
        // A record cut short by a kill (its last line unfinished) and
        // lines that mean nothing are read for what is whole in them.
        QFile f(QDir(data).filePath(QStringLiteral("davka_%1.txt").arg(op.name)));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("nesmysl\nhotovo x\nuklada 7 zz\nhotovo ");
        f.write(QByteArray::number(chosen[2]));
        f.close();
        m_ui.clear();
        m_ui.queueYesNo(true);
        const TDavkaProtokol q = run(*u, false);
        EXPECT_EQ(q.hotovaDrive, chosen.mid(0, 2));
        EXPECT_EQ(q.Ulozena(), chosen.mid(2));
    }
    if (lite) {
        SCOPED_TRACE("no record");
        // A record that cannot be made is told; the run goes on.
        const QString data = Copy(QStringLiteral("R"));
        ASSERT_TRUE(QDir(data).mkdir(QStringLiteral("davka_%1.txt.novy").arg(op.name)));
        auto u = Open(data);
        m_ui.clear();
        const TDavkaProtokol p = run(*u, false);
        EXPECT_EQ(p.Ulozena(), chosen);
        const QStringList shown = m_ui.texts(K::Message);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("Záznam běhu operace Zestárni etáže nelze zapsat")))
            << shown[0].toStdString();
    }
    if (lite) {
        SCOPED_TRACE("a link");
        // A link in the record's place is not the run's record: it is
        // neither read nor appended to; the run makes its own record.
        const QString data = interrupted(QStringLiteral("L"), false);
        const QString name = QStringLiteral("davka_%1.txt").arg(op.name);
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const QString outside = QDir(elsewhere.path()).filePath(name);
        ASSERT_TRUE(QFile::rename(QDir(data).filePath(name), outside));
        ASSERT_TRUE(QFile::link(outside, QDir(data).filePath(name)));
        QFile o(outside);
        ASSERT_TRUE(o.open(QIODevice::ReadOnly));
        const QByteArray outsideBefore = o.readAll();
        o.close();
        const auto stopped = StoredAges(data);
        auto u = Open(data);
        m_ui.clear();
        const TDavkaProtokol p = run(*u, false);
        EXPECT_TRUE(m_ui.texts(K::AskAnoNe).isEmpty());
        EXPECT_EQ(p.Ulozena(), chosen);
        EXPECT_EQ(StoredAges(data).at(chosen[0]), Aged(stopped.at(chosen[0]), 10));
        ASSERT_TRUE(o.open(QIODevice::ReadOnly));
        EXPECT_EQ(o.readAll(), outsideBefore);
        EXPECT_FALSE(QFileInfo(QDir(data).filePath(name)).isSymLink());
    }
}

// A save that fails stops the run: the compartment is not written, the
// ones before are, the user was told.
TEST_P(BatchRun, FailedSaveStopsTheRun)
{
    const QString data = Copy(QStringLiteral("A"));
    const auto before = StoredAges(data);
    auto u = Open(data);
    const QList<qint32> chosen = FirstNumbers(*u, 3);
    // The second compartment's save fails.
    int saves = 0;
    if (GetParam() == Storage::Lite) {
        Sqlite3(QDir(data).filePath(QStringLiteral(DX_SAMPLE_UNIT ".s3db")),
            QStringLiteral("create trigger refuse before update on etaz when old.ODD = %1 "
                           "begin select raise(abort, 'refused'); end")
                .arg(chosen[1]));
    } else {
        SetWriter98PostHook([&saves](int post) {
            if (post == 1 && ++saves == 2) throw Exception(QStringLiteral("refused"));
        });
    }
    m_ui.clear();
    TOperation op = AgeingOperation();
    TOperationArgs args({qint32(2)});
    TDavkaVolby volby;
    volby.oddeleni = chosen;
    const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args, volby);
    SetWriter98PostHook({});
    EXPECT_TRUE(p.selhalo);
    EXPECT_EQ(p.Ulozena(), chosen.mid(0, 1));
    EXPECT_EQ(p.Navstivenych(), 2);
    EXPECT_GE(Messages(), 1);
    EXPECT_FALSE(m_ui.progressActive());
    const auto after = StoredAges(data);
    EXPECT_EQ(after.at(chosen[0]), Aged(before.at(chosen[0]), 2));
    EXPECT_EQ(after.at(chosen[1]), before.at(chosen[1]));
    EXPECT_EQ(after.at(chosen[2]), before.at(chosen[2]));
}

// Unknown compartment numbers are refused before anything is done; a unit
// without data runs nothing.
TEST_P(BatchRun, UnknownCompartmentOrNoDataRunsNothing)
{
    const QString data = Copy(QStringLiteral("A"));
    auto u = Open(data);
    const auto hashes = TreeHashes(data);
    int calls = 0;
    TOperation op = AgeingOperation(&calls);
    TOperationArgs args({qint32(2)});
    TDavkaVolby volby;
    volby.oddeleni = {FirstNumbers(*u, 1)[0], 99999};
    m_ui.clear();
    TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args, volby);
    EXPECT_TRUE(p.selhalo);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_ui.texts(K::Message), QStringList {QString::fromUtf8("Oddělení 99999 v lesním celku není.")});
    EXPECT_EQ(TreeHashes(data), hashes);

    TLesniCelek empty;
    p = SpustOperaciNadCelkem(empty, op, args);
    EXPECT_TRUE(p.selhalo);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(m_ui.progressActive());
}

// A numeric value outside its parameter's range stops the run before any
// compartment is read: the operation never runs, no progress is shown,
// nothing is written, and the user is told which value is wrong.
TEST_P(BatchRun, ValueOutsideItsRangeRunsNothing)
{
    const QString data = Copy(QStringLiteral("A"));
    auto u = Open(data);
    const auto ages = StoredAges(data);
    const auto hashes = TreeHashes(data);
    struct Case {
        const char* operation;
        TOperationArgs::TValue value;
        const char* message;
    };
    const Case cases[] = {
        {"PostarsiDyn", qint32(2147483647),
            "Parametr OKolikPostarsitVEK operace PostarsiDyn má hodnotu 2147483647 mimo rozsah -300 až 300."},
        {"PostarsiDyn", qint32(-500),
            "Parametr OKolikPostarsitVEK operace PostarsiDyn má hodnotu -500 mimo rozsah -300 až 300."},
        {"PostarsiDyn", qint32(301),
            "Parametr OKolikPostarsitVEK operace PostarsiDyn má hodnotu 301 mimo rozsah -300 až 300."},
        {"EtatDleKoefDoTezbyObnovni", 1.5,
            "Parametr koef operace EtatDleKoefDoTezbyObnovni má hodnotu 1.5 mimo rozsah 0 až 1."},
        {"EtatDleKoefDoTezbyObnovni", -0.25,
            "Parametr koef operace EtatDleKoefDoTezbyObnovni má hodnotu -0.25 mimo rozsah 0 až 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TOperation* found = FindOperation(QString::fromLatin1(c.operation));
        ASSERT_NE(found, nullptr);
        int calls = 0;
        TOperation op = *found;
        op.run = [&calls](TOddeleni&, TOperationArgs&) { ++calls; };
        TOperationArgs args({c.value});
        m_ui.clear();
        const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args);
        EXPECT_TRUE(p.selhalo);
        EXPECT_EQ(p.Navstivenych(), 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(p.chyba, QString::fromUtf8(c.message));
        EXPECT_EQ(m_ui.texts(K::Message), QStringList {QString::fromUtf8(c.message)});
        EXPECT_TRUE(m_ui.texts(K::ProgressStart).isEmpty());
    }
    // The real ageing, refused, leaves the stored ages as they were.
    TOperationArgs args({qint32(-500)});
    const TDavkaProtokol p = SpustOperaciNadCelkem(*u, *FindOperation(QStringLiteral("PostarsiDyn")), args);
    EXPECT_TRUE(p.selhalo);
    EXPECT_EQ(StoredAges(data), ages);
    EXPECT_EQ(TreeHashes(data), hashes);
}

// A child process runs the operation over three compartments and is killed
// at points of the compartments' saves (posts of rows, steps of the 1998
// write batch) or between compartments. Afterwards each compartment is
// either as before or as after the run, the done ones first; the run's
// record claims none that is not done, and a run that goes on with the
// rest leaves every compartment aged once.
TEST_P(BatchRun, KilledRunLeavesEachCompartmentBeforeOrAfter)
{
    const QString pristine = Copy(QStringLiteral("pristine"));
    const auto before = StoredAges(pristine);
    QList<qint32> chosen;
    std::map<int, QString> after;
    {
        const QString ref = Copy(QStringLiteral("ref"));
        auto u = Open(ref);
        // The 1998 set rewrites whole table files on each save: two
        // compartments there.
        chosen = FirstNumbers(*u, GetParam() == Storage::Lite ? 3 : 2);
        TOperation op = AgeingOperation();
        TOperationArgs args({qint32(4)});
        TDavkaVolby volby;
        volby.oddeleni = chosen;
        ASSERT_EQ(SpustOperaciNadCelkem(*u, op, args, volby).Ulozena(), chosen);
        after = StoredAges(ref);
    }

    struct Kill {
        const char* what;  // "post": the n-th row posted in the run; "between": after the n-th compartment;
                           // a step of the 1998 write batch: its n-th occurrence in the run
        int n;
    };
    // Between compartments the storage does not matter: SQLite only. A save
    // of the 1998 set rewrites whole table files (seconds under the
    // sanitizers): a kill in the first save's rows and one at the second's
    // commit there; the kills inside its write batch are the writer's own
    // tests.
    std::vector<Kill> kills = {{"post", 1}};
    if (GetParam() == Storage::Lite)
        kills.insert(kills.end(), {{"post", 3}, {"post", 40}, {"between", 1}, {"between", 2}});
    else
        kills.push_back({"done", 2});  // the second save's write batch, just committed

    // Counts the events of the run and kills the process at the chosen one.
    class KillingUi : public dx::ui::HeadlessUi {
    public:
        int killAfter = -1;
        int positions = 0;
        bool running = false;  // the run's own display is shown
        void progressStart(const QString& caption, int min, int max) override
        {
            HeadlessUi::progressStart(caption, min, max);
            running = caption == AgeingOperation().caption;
        }
        void progressPosition(int value) override
        {
            HeadlessUi::progressPosition(value);
            if (running && ++positions == killAfter) raise(SIGKILL);
        }
    };

    int runs = 0;
    std::set<int> doneCounts;
    for (const Kill& k : kills) {
        SCOPED_TRACE(std::string(k.what) + " " + std::to_string(k.n));
        const QString data = Copy(QStringLiteral("K%1").arg(runs++));
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillingUi ui;
            dx::ui::ScopedUi scope(ui);
            auto u = Open(data);
            static int count = 0;
            static int at = 0;
            count = 0;
            at = k.n;
            const std::string what = k.what;
            if (what == "between") ui.killAfter = k.n;
            if (what == "post") {
                if (GetParam() == Storage::Lite) {
                    auto* source = dynamic_cast<TLiteUnitSource*>(u->Source());
                    if (!source) _exit(3);
                    for (TLiteTable t : {TLiteTable::ETAZ, TLiteTable::DR})
                        source->Module().RawQuery(t).SetBeforePost([](dx::tables::TDataSet&) {
                            if (++count == at) raise(SIGKILL);
                        });
                } else {
                    SetWriter98PostHook([](int) {
                        if (++count == at) raise(SIGKILL);
                    });
                }
            } else if (what != "between") {
                dx::tables::detail::setWriteBatchTestHook([what](const char* step, int index) {
                    if (index == 0 && what == step && ++count == at) raise(SIGKILL);
                });
            }
            TOperation op = AgeingOperation();
            TOperationArgs args({qint32(4)});
            TDavkaVolby volby;
            volby.oddeleni = chosen;
            SpustOperaciNadCelkem(*u, op, args, volby);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        Open(data);  // the next opening recovers what a kill left
        const auto now = StoredAges(data);
        int done = 0;
        while (done < chosen.size() && now.at(chosen[done]) == after.at(chosen[done])) ++done;
        for (int i = done; i < chosen.size(); ++i)
            EXPECT_EQ(now.at(chosen[i]), before.at(chosen[i]))
                << "compartment " << chosen[i] << " half saved";
        for (const auto& [n, ages] : before) {
            if (!chosen.contains(n)) {
                EXPECT_EQ(now.at(n), ages);
            }
        }
        if (k.what == std::string("between")) {
            EXPECT_EQ(done, k.n);
        }
        doneCounts.insert(killed ? done : -1);
        // The record claims no compartment that is not stored done.
        const QList<qint32> recorded = RecordedDone(data, AgeingOperation());
        EXPECT_LE(recorded.size(), done);
        for (qint32 n : recorded) EXPECT_TRUE(chosen.indexOf(n) >= 0 && chosen.indexOf(n) < done) << n;
        // Going on with the rest ages every compartment once.
        if (killed) {
            auto u = Open(data);
            m_ui.clear();
            m_ui.queueYesNo(true);
            TOperation op = AgeingOperation();
            TOperationArgs args({qint32(4)});
            TDavkaVolby volby;
            volby.oddeleni = chosen;
            const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args, volby);
            EXPECT_FALSE(p.selhalo || p.preruseno) << p.Radky().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(m_ui.texts(K::AskAnoNe).size(), 1);
            const auto continued = StoredAges(data);
            for (qint32 n : chosen) EXPECT_EQ(continued.at(n), after.at(n)) << "compartment " << n;
        }
    }
    // The kills fell into different compartments' saves.
    EXPECT_GE(doneCounts.size(), 2u);
}

// An operation that declares what it reads (its read plan) gives, run by
// the plan over the unit, what it gives run over compartments read whole:
// the protocol, the summed result, the values it hands back, the owners'
// areas it sums, the pairs it adds to the unit's code list and the
// messages it shows. Only operations that never write back declare one;
// the compartments are then read by the plan and the one the run ends on
// is held read whole again.
TEST_P(BatchRun, AnOperationReadByItsPlanGivesWhatAWholeReadGives)
{
    const QString data = Copy(QStringLiteral("A"));
    // The sample's stand groups of a stand share their protection codes and
    // its barren land has none, so that the count of protection lines would
    // be 0 everywhere: some differ here.
    if (GetParam() == Storage::Lite)
        Sqlite3(QDir(data).filePath(QStringLiteral(DX_SAMPLE_UNIT ".s3db")),
            QStringLiteral("update ps set PP_KOD = 1, SCHU_KOD = 2 where ID % 3 = 0; "
                           "update bezlesi set PO_KOD = 1, PR_KOD = 3 where ID % 2 = 0"));
    struct TOutcome {
        QStringList lines, values, messages;
        bool readPartly = false;
        bool heldWhole = false;
    };
    auto run = [&](const TOperation& op, const QStringList& texts, bool whole) {
        TOutcome out;
        auto u = Open(data);
        TKodPlochaMN owners;
        TOtevreneTabulky tables;
        TOperationArgs args;
        const bool element = !op.params.empty() && op.params[0].kind == TParamKind::Element;
        if (element)
            args = TOperationArgs({static_cast<TElement*>(&owners)});
        else
            args = HodnotyParametru(op, texts, tables);
        TOperation watched = op;
        watched.run = [&](TOddeleni& o, TOperationArgs& a) {
            out.readPartly = out.readPartly || u->CastecneNacteno(&o);
            op.run(o, a);
        };
        m_ui.clear();
        TDavkaProtokol p;
        if (whole) {
            const TPlanReadPlan everything;
            const TLesniCelek::TReadPlanScope scope(*u, &everything);
            p = SpustOperaciNadCelkem(*u, watched, args);
        } else {
            p = SpustOperaciNadCelkem(*u, watched, args);
        }
        EXPECT_FALSE(p.selhalo) << p.chyba.toStdString();
        EXPECT_FALSE(p.ukladat);
        out.lines = p.Radky();
        out.messages = m_ui.texts(K::Message);
        for (int i = 0; i < args.Count() && i < int(op.params.size()); ++i)
            if (op.params[size_t(i)].kind == TParamKind::Int) out.values << QString::number(args.Int(i));
        for (int i = 0; i < owners.Count(); ++i)
            if (auto* a = dynamic_cast<TKodPlocha*>(owners.Get(i)))
                out.values << a->m_texts.Get(TKodPlocha::kKod) + QLatin1Char('=')
                        + QString::number(a->m_c.FPlocha, 'g', 17);
        TOddeleni* held = u->LHC()->OddeleniKdyzJe();
        out.heldWhole = held && !u->CastecneNacteno(held);
        if (auto* kavra = held ? dynamic_cast<TCiselKavra*>(held->ciselKavraOwnEnt()) : nullptr)
            for (int i = 0; i < kavra->MZDHospSoubMN()->Count(); ++i)
                if (auto* pair = dynamic_cast<TMZDHospSoub*>(kavra->MZDHospSoubMN()->Get(i)))
                    out.values << pair->CISLOHS_LTSLT();
        return out;
    };
    int planned = 0, withResults = 0;
    for (const TOperation& op : Operations()) {
        if (!op.plan) continue;
        ++planned;
        // A compartment read by a partial plan is never saved: no operation
        // that may be written back declares one.
        EXPECT_EQ(op.kind, TOperationKind::Count) << op.name.toStdString();
        EXPECT_FALSE(op.plan().Everything()) << op.name.toStdString();
        std::vector<QStringList> calls = {{}};
        if (!op.params.empty() && op.params[0].kind == TParamKind::Bool)
            calls = {{QStringLiteral("ANO")}, {QStringLiteral("NE")}};
        for (const QStringList& texts : calls) {
            SCOPED_TRACE(op.name.toStdString() + " " + texts.join(QLatin1Char(' ')).toStdString());
            const TOutcome whole = run(op, texts, true);
            const TOutcome byPlan = run(op, texts, false);
            EXPECT_FALSE(whole.readPartly);
            EXPECT_TRUE(byPlan.readPartly);
            EXPECT_TRUE(whole.heldWhole);
            EXPECT_TRUE(byPlan.heldWhole);
            const auto text = [](const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); };
            EXPECT_EQ(text(byPlan.lines), text(whole.lines));
            EXPECT_EQ(text(byPlan.values), text(whole.values));
            EXPECT_EQ(text(byPlan.messages), text(whole.messages));
            const bool results = !whole.lines.contains(QStringLiteral("výsledek 0"))
                || std::any_of(whole.values.begin(), whole.values.end(),
                    [](const QString& v) { return v != QLatin1String("0"); });
            withResults += results ? 1 : 0;
        }
    }
    EXPECT_GE(planned, 6);
    // Most runs have something to compare besides a zero.
    EXPECT_GE(withResults, 4);
}

// A run that writes back reads the compartments whole whatever plan its
// operation declares (one read by a partial plan would be refused when
// saved); the same operation run without writing reads by the plan.
TEST_P(BatchRun, ARunThatWritesBackReadsWholeWhateverTheOperationsPlan)
{
    const QString data = Copy(QStringLiteral("A"));
    const auto before = StoredAges(data);
    auto u = Open(data);
    const QList<qint32> chosen = FirstNumbers(*u, 2);
    TOperation op = AgeingOperation();
    op.plan = [] {
        TPlanReadPlan p = TPlanReadPlan::Nothing();
        p.Column(TPlanLevel::Etaz, QStringLiteral("VEK"));
        return p;
    };
    bool readPartly = false;
    op.run = [inner = op.run, &u, &readPartly](TOddeleni& o, TOperationArgs& a) {
        readPartly = readPartly || u->CastecneNacteno(&o);
        inner(o, a);
    };
    struct Case {
        bool write;
        bool partly;
    };
    for (const Case c : {Case {true, false}, Case {false, true}}) {
        SCOPED_TRACE(c.write ? "writes back" : "writes nothing");
        readPartly = false;
        m_ui.clear();
        TOperationArgs args({qint32(3)});
        TDavkaVolby volby;
        volby.oddeleni = chosen;
        volby.ukladat = c.write;
        const TDavkaProtokol p = SpustOperaciNadCelkem(*u, op, args, volby);
        EXPECT_FALSE(p.selhalo) << p.chyba.toStdString();
        EXPECT_EQ(p.Ulozena(), c.write ? chosen : QList<qint32>());
        EXPECT_EQ(readPartly, c.partly);
        EXPECT_EQ(Messages(), 0) << m_ui.texts(K::Message).join(QLatin1Char('\n')).toStdString();
    }
    const auto after = StoredAges(data);
    for (const auto& [n, ages] : before)
        EXPECT_EQ(after.at(n), chosen.contains(n) ? Aged(ages, 3) : ages) << n;
}

INSTANTIATE_TEST_SUITE_P(Storages, BatchRun, ::testing::Values(Storage::Lite, Storage::P98),
    [](const auto& info) { return std::string(info.param == Storage::Lite ? "Lite" : "P98"); });

class BatchOnReadOnlyStorage : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestBatchClasses();
    }
};

// A unit whose storage refuses saves is run as one opened read-only: every
// compartment is visited (the plan text files keep no row identities, yet
// their compartments were read), the chosen ones or all of them, nothing
// is asked to be saved (so nobody is told of refusals) and every file stays
// as it was.
TEST_F(BatchOnReadOnlyStorage, EveryCompartmentIsVisitedAndNothingIsSaved)
{
    const std::pair<const char*, std::function<QString()>> storages[] = {
        {"older Paradox set", [this] { return CopyP97(QStringLiteral("P")); }},
        {"LHP 160 files", [this] { return Copy160(QStringLiteral("L")); }},
        {"exchange files", [this] { return CopyFst(QStringLiteral("F")); }},
    };
    for (const auto& [label, copy] : storages) {
        SCOPED_TRACE(label);
        const QString data = copy();
        auto u = Open(data);
        const auto hashes = TreeHashes(QFileInfo(data).path());
        const int told = Messages();
        EXPECT_FALSE(CelekLzeUlozit(*u));
        ASSERT_NE(u->SeznamOddeleni(), nullptr);
        const QStringList list = *u->SeznamOddeleni();
        ASSERT_GE(list.size(), 2);
        TOperationArgs args({qint32(5)});
        TDavkaVolby chosen;
        chosen.ukladat = true;
        for (const QString& n : list.mid(0, 2)) chosen.oddeleni << n.trimmed().toInt();
        TDavkaVolby all;
        all.ukladat = true;
        for (const auto& [volby, visited] : {std::pair {chosen, 2}, std::pair {all, int(list.size())}}) {
            const TDavkaProtokol p = SpustOperaciNadCelkem(*u, AgeingOperation(), args, volby);
            EXPECT_TRUE(p.jenProCteni);
            EXPECT_FALSE(p.selhalo) << p.Radky().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(p.Zmenenych(), visited);
            EXPECT_EQ(p.Ulozenych(), 0);
        }
        EXPECT_EQ(Messages(), told);
        EXPECT_EQ(TreeHashes(QFileInfo(data).path()), hashes);
    }
}

}  // namespace
}  // namespace batchtest
