// Damaged and contested units: compartment rows whose ID or values are
// damaged, and two programs saving the same compartment. What a walk shows,
// what the user is told and what stays stored is checked through the data
// set; what is stored, through the sqlite3 program and the table layer.
#include "forest/unit/unitfixture_test.h"

#include "forest/storage/paradox98/module.h"
#include "forest/storage/sqlite/litesave.h"
#include "platform/tables/tables.h"

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The table without its constraints, so that damage can be stored.
const char* const kLoose = "create table t as select * from Oddeleni; drop table Oddeleni; "
                           "alter table t rename to Oddeleni;";

QStringList Errors(const dx::ui::HeadlessUi& ui)
{
    QStringList out;
    for (const auto& m : ui.interactions(dx::ui::Interaction::Kind::Message))
        if (m.messageKind == dx::ui::MessageKind::Error) out << m.text;
    return out;
}

QStringList AllMessages(const dx::ui::HeadlessUi& ui)
{
    QStringList out;
    for (const auto& m : ui.interactions(dx::ui::Interaction::Kind::Message)) out << m.text;
    return out;
}

// The compartment numbers a walk from the first compartment to the end
// shows (a held compartment counted once per step).
QStringList Walk(TLesniCelek& u, int limit = 1000)
{
    QStringList seen;
    TOddeleni* held = u.LHC()->OddeleniKdyzJe();
    if (held && held->RId() != -1) seen.append(QString::number(held->ODD()));
    int steps = 0;
    while (!u.KonecOddeleni() && ++steps < limit) {
        u.nactiOddeleni();
        TOddeleni* c = u.LHC()->OddeleniKdyzJe();
        if (c && c->RId() != -1) seen.append(QString::number(c->ODD()));
    }
    return seen;
}

std::vector<TPorost*> Stands(TOddeleni* c)
{
    std::vector<TPorost*> out;
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count(); ++j)
            out.push_back(c->DilecMN()->At(i)->PorostMN()->At(j));
    return out;
}

void EditEveryStand(TOddeleni* c, const QString& text)
{
    for (TPorost* p : Stands(c)) {
        p->SetPropertyStringByName(QStringLiteral("POR_TEXT"), text);
        p->SetBylEditovan(true);
    }
}

class DamagedUnit : public SampleUnitTest {
protected:
    // The compartment numbers of the SQLite sample copy, in the source's order.
    QStringList StoredNumbers() const
    {
        return Sqlite3(LitePlan(), QStringLiteral("select ODD from Oddeleni order by VAZBA, ODD, ID"));
    }
    // The rows of a table of the 1998 copy, read through the table layer.
    static int RowCount98(const QString& data, const QString& table)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(data);
        t.SetTableName(table);
        t.SetReadOnly(true);
        t.Open();
        int n = 0;
        for (t.First(); !t.Eof(); t.Next()) ++n;
        return n;
    }
    // The compartment numbers of rows with exactly one usable ID, in the
    // source's order.
    QStringList ReadableNumbers(const QString& plan) const
    {
        return Sqlite3(plan,
            QStringLiteral("select ODD from Oddeleni where typeof(ID) = 'integer' and ID >= 0 and "
                           "typeof(ODD) = 'integer' and ODD between -2147483648 and 2147483647 and ID in "
                           "(select ID from Oddeleni group by ID having count(*) = 1) "
                           "order by VAZBA, ODD, ID"));
    }
    QString Dump(const QString& plan) const
    {
        return Sqlite3(plan, QStringLiteral("select * from Oddeleni order by rowid")).join(QLatin1Char('\n'))
            + Sqlite3(plan, QStringLiteral("select * from dilec order by rowid")).join(QLatin1Char('\n'))
            + Sqlite3(plan, QStringLiteral("select * from porost order by rowid")).join(QLatin1Char('\n'));
    }
};

// A compartment row whose ID is missing (NULL), negative or shared with
// another row is reported once and left out of a walk; nothing of it is
// shown, neither empty nor with another compartment's rows, and saving
// what the unit holds never adds or rewrites a compartment.
TEST_F(DamagedUnit, CompartmentRowsWithoutAnIdOfTheirOwnAreReportedAndLeftOut)
{
    struct Case {
        const char* name;
        const char* damage;
        int reported;
    };
    const Case cases[] = {
        {"NULL", "update Oddeleni set ID = NULL where ID = (select min(ID) from Oddeleni)", 1},
        {"-1", "update Oddeleni set ID = -1 where ID = (select min(ID) from Oddeleni)", 1},
        {"shared",
            "update Oddeleni set ID = (select min(ID) from Oddeleni) where ODD = (select min(ODD) from "
            "Oddeleni "
            "where ID <> (select min(ID) from Oddeleni))",
            2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        const QString name = QStringLiteral("D%1").arg(++n);
        CopyLite(name);
        const QString plan = LitePlan(name);
        const QStringList all
            = Sqlite3(plan, QStringLiteral("select ODD from Oddeleni order by VAZBA, ODD, ID"));
        ASSERT_EQ(Sqlite3(plan, QString::fromLatin1(kLoose) + QString::fromLatin1(c.damage)), QStringList());
        const QStringList readable = ReadableNumbers(plan);
        ASSERT_EQ(readable.size(), all.size() - c.reported);

        auto u = Open(LiteData(name));
        EXPECT_EQ(Walk(*u), readable);
        const QStringList errors = Errors(m_ui);
        ASSERT_EQ(errors.size(), c.reported) << errors.join(QLatin1Char('\n')).toStdString();
        for (const QString& e : errors)
            EXPECT_TRUE(e.contains(QString::fromUtf8("vynecháno"))) << e.toStdString();

        // By number: nothing, with a message, for every damaged one.
        for (const QString& number : all) {
            if (readable.contains(number)) continue;
            m_ui.clear();
            EXPECT_EQ(u->OddeleniDleCisla1(number.toInt()), nullptr) << number.toStdString();
            EXPECT_EQ(Errors(m_ui).size(), 1);
        }

        // Saving every compartment the unit shows, each with an edit, keeps
        // the damaged rows and the compartments they stand for as they were.
        const QString damagedRows = Sqlite3(plan,
            QStringLiteral("select * from Oddeleni where ID is null or ID < 0 or ID in "
                           "(select ID from Oddeleni group by ID having count(*) > 1)"))
                                        .join(QLatin1Char('\n'));
        const QString damagedStands = Sqlite3(plan,
            QStringLiteral("select p.* from porost p join dilec d on p.VAZBA = d.ID "
                           "where d.VAZBA in (select min(ID) from Oddeleni where ID >= 0)"))
                                          .join(QLatin1Char('\n'));
        const int rows = Sqlite3(plan, QStringLiteral("select count(*) from Oddeleni")).value(0).toInt();
        u = Open(LiteData(name));
        for (;;) {
            TOddeleni* held = u->LHC()->Oddeleni();
            EditEveryStand(held, QStringLiteral("upraveno"));
            u->UlozZnovuOddeleni(held);
            if (u->KonecOddeleni()) break;
            u->nactiOddeleni();
        }
        EXPECT_EQ(Sqlite3(plan, QStringLiteral("select count(*) from Oddeleni")).value(0).toInt(), rows);
        EXPECT_EQ(Sqlite3(plan,
                      QStringLiteral("select * from Oddeleni where ID is null or ID < 0 or ID in "
                                     "(select ID from Oddeleni group by ID having count(*) > 1)"))
                      .join(QLatin1Char('\n')),
            damagedRows);
        if (QString::fromLatin1(c.name) == QLatin1String("shared")) {
            EXPECT_EQ(Sqlite3(plan,
                          QStringLiteral("select p.* from porost p join dilec d on p.VAZBA = d.ID "
                                         "where d.VAZBA in (select min(ID) from Oddeleni where ID >= 0)"))
                          .join(QLatin1Char('\n')),
                damagedStands);
        }
    }
}

// When the compartments left to walk cannot be read, the walk ends without
// showing the one held before again, and what it holds then is never
// saved as a new compartment.
TEST_F(DamagedUnit, AWalkThatEndsOnDamagedRowsHoldsNothingToSave)
{
    const QString plan = LitePlan();
    ASSERT_EQ(Sqlite3(plan,
                  QString::fromLatin1(kLoose)
                      + QStringLiteral("update Oddeleni set ID = NULL where ID = (select ID from Oddeleni "
                                       "order by VAZBA desc, ODD desc, ID desc limit 1)")),
        QStringList());
    const int rows = StoredCount();
    auto u = Open(LiteData());
    const QStringList seen = Walk(*u);
    EXPECT_EQ(seen, ReadableNumbers(plan));
    EXPECT_TRUE(u->KonecOddeleni());
    TOddeleni* held = u->LHC()->Oddeleni();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Stands(held).size(), 0u);
    EXPECT_FALSE(u->UlozZnovuOddeleni(held));
    EXPECT_EQ(StoredCount(), rows);
}

// One damaged value in a compartment row (a text where a number belongs, a
// number beyond the Integer range, an infinite value) is reported once and
// the walk goes on with the next compartment.
TEST_F(DamagedUnit, ADamagedValueInACompartmentRowIsReportedOnceAndTheWalkGoesOn)
{
    const char* damages[] = {
        "update Oddeleni set ODD = 'abc' where ID = (select min(ID) from Oddeleni)",
        "update Oddeleni set ODD = 99999999999 where ID = (select min(ID) from Oddeleni)",
        "update Oddeleni set ODD = 9e999 where ID = (select max(ID) from Oddeleni)",
    };
    int n = 0;
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        m_ui.clear();
        const QString name = QStringLiteral("V%1").arg(++n);
        CopyLite(name);
        const QString plan = LitePlan(name);
        ASSERT_EQ(Sqlite3(plan, QString::fromLatin1(damage)), QStringList());
        auto u = Open(LiteData(name));
        const QStringList seen = Walk(*u, 200);
        EXPECT_EQ(seen, ReadableNumbers(plan));
        EXPECT_TRUE(u->KonecOddeleni());
        EXPECT_EQ(Errors(m_ui).size(), 1) << AllMessages(m_ui).join(QLatin1Char('\n')).toStdString();
    }
}

// Two programs (two data sets with connections of their own) edit the same
// compartment: the second save is refused with the words the 1998 set
// uses, and what the first saved stays. Read again, the compartment saves.
TEST_F(DamagedUnit, TheSecondSaveOfACompartmentChangedMeanwhileIsRefused)
{
    const QString plan = LitePlan();
    const int number = StoredNumbers().value(4).toInt();
    auto a = Open(LiteData());
    auto b = Open(LiteData());
    TOddeleni* ca = a->OddeleniDleCisla1(number);
    TOddeleni* cb = b->OddeleniDleCisla1(number);
    ASSERT_TRUE(ca && cb);
    const QString standsOfIt
        = QStringLiteral("select POR_TEXT, count(*) from porost p join dilec d on p.VAZBA = d.ID "
                         "where d.VAZBA = %1 group by POR_TEXT")
              .arg(ca->RId());
    EditEveryStand(ca, QStringLiteral("edit A"));
    EditEveryStand(cb, QStringLiteral("edit B"));
    const int stands = int(Stands(ca).size());
    ASSERT_GT(stands, 0);
    ASSERT_TRUE(a->UlozZnovuOddeleni(ca));
    m_ui.clear();
    EXPECT_FALSE(b->UlozZnovuOddeleni(cb));
    const QStringList messages = AllMessages(m_ui);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("changed or deleted by another user")))
        << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Sqlite3(plan, standsOfIt), QStringList {QStringLiteral("edit A|%1").arg(stands)});
    // B's edits are kept in B, and a second try is refused as well.
    EXPECT_EQ(
        Stands(cb).front()->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("edit B"));
    EXPECT_FALSE(b->UlozZnovuOddeleni(cb));

    // A saves again what it saved: its own save is no change by another.
    EditEveryStand(ca, QStringLiteral("edit A2"));
    EXPECT_TRUE(a->UlozZnovuOddeleni(ca));
    // B reads the compartment again and saves its edit over it.
    cb = b->OddeleniDleCisla1(number);
    ASSERT_TRUE(cb);
    EditEveryStand(cb, QStringLiteral("edit B"));
    EXPECT_TRUE(b->UlozZnovuOddeleni(cb));
    EXPECT_EQ(Sqlite3(plan, standsOfIt), QStringList {QStringLiteral("edit B|%1").arg(stands)});
}

// A save that cannot write every edited record (a stand deleted by another
// program meanwhile, a sub-compartment read with a damaged ID) writes
// nothing and reports failure.
TEST_F(DamagedUnit, ASaveThatCannotWriteEveryEditWritesNothing)
{
    struct Case {
        const char* name;
        std::function<void(const QString& plan, TOddeleni* c)> before;  // before opening
        std::function<void(const QString& plan, TOddeleni* c)> after;   // after reading
    };
    const int number = StoredNumbers().value(4).toInt();
    const Case cases[] = {
        {"stand deleted meanwhile", {},
            [](const QString& plan, TOddeleni* c) {
                Sqlite3(
                    plan, QStringLiteral("delete from porost where ID = %1").arg(Stands(c).back()->RId()));
            }},
        {"sub-compartment with ID -1, edited",
            [number](const QString& plan, TOddeleni*) {
                Sqlite3(plan,
                    QStringLiteral("update dilec set ID = -1 where ID = (select min(d.ID) from dilec d join "
                                   "Oddeleni o on d.VAZBA = o.ID where o.ODD = %1)")
                        .arg(number));
            },
            [](const QString&, TOddeleni* c) {
                bool found = false;
                for (int i = 0; i < c->DilecMN()->Count(); ++i)
                    if (c->DilecMN()->At(i)->RId() == -1) {
                        c->DilecMN()->At(i)->SetBylEditovan(true);
                        found = true;
                    }
                ASSERT_TRUE(found);
            }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        const QString name = QStringLiteral("P%1").arg(++n);
        CopyLite(name);
        const QString plan = LitePlan(name);
        if (c.before) c.before(plan, nullptr);
        auto u = Open(LiteData(name));
        TOddeleni* held = u->OddeleniDleCisla1(number);
        ASSERT_TRUE(held);
        EditEveryStand(held, QStringLiteral("upraveno"));
        if (c.after) c.after(plan, held);
        const QByteArray before = FileHash(plan);
        EXPECT_FALSE(u->UlozZnovuOddeleni(held));
        EXPECT_EQ(FileHash(plan), before);
        EXPECT_EQ(Sqlite3(plan, QStringLiteral("select count(*) from porost where POR_TEXT = 'upraveno'")),
            QStringList {QStringLiteral("0")});
        EXPECT_FALSE(AllMessages(m_ui).isEmpty());
        EXPECT_TRUE(Stands(held).front()->BylEditovan());
    }
}

// The 1998 set: a compartment row with a damaged ID (-1) is reported and
// left out; saving what the unit shows never adds a compartment.
TEST_F(DamagedUnit, A1998CompartmentRowWithADamagedIdIsLeftOutAndNeverSavedAsNew)
{
    const QString data = CopyP98(QStringLiteral("P98"));
    const QString damagedNumber = [&] {
        dx::tables::Session::AddPassword(QString::fromLatin1(kOvr98Password));
        dx::tables::TTable t;
        t.SetDatabaseName(data);
        t.SetTableName(QStringLiteral("ODDELENI.DB"));
        t.Open();
        t.First();
        const QString number = t.FieldByName(QStringLiteral("ODD")).AsString();
        t.Edit();
        t.FieldByName(QStringLiteral("ID")).SetAsString(QStringLiteral("-1"));
        t.Post();
        t.Close();
        return number;
    }();
    const int rows = RowCount98(data, QStringLiteral("ODDELENI.DB"));
    auto u = Open(data);
    ASSERT_EQ(u->TypDatLHP(), vyr98);
    const QStringList seen = Walk(*u);
    EXPECT_FALSE(seen.contains(damagedNumber));
    EXPECT_EQ(seen.size(), rows - 1);
    ASSERT_EQ(Errors(m_ui).size(), 1) << AllMessages(m_ui).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Errors(m_ui).front().contains(QString::fromUtf8("vynecháno")));
    m_ui.clear();
    EXPECT_EQ(u->OddeleniDleCisla1(damagedNumber.toInt()), nullptr);
    EXPECT_EQ(Errors(m_ui).size(), 1);

    u = Open(data);
    TOddeleni* held = u->LHC()->Oddeleni();
    EditEveryStand(held, QStringLiteral("upraveno"));
    EXPECT_TRUE(u->UlozZnovuOddeleni(held));
    u.reset();
    EXPECT_EQ(RowCount98(data, QStringLiteral("ODDELENI.DB")), rows);
}

// The 1998 set: two compartment rows with one ID are both reported and
// left out, never shown with each other's rows.
TEST_F(DamagedUnit, Two1998CompartmentRowsWithOneIdAreBothLeftOut)
{
    const QString data = CopyP98(QStringLiteral("P98"));
    QString first, second;
    {
        dx::tables::Session::AddPassword(QString::fromLatin1(kOvr98Password));
        dx::tables::TTable t;
        t.SetDatabaseName(data);
        t.SetTableName(QStringLiteral("ODDELENI.DB"));
        t.Open();
        t.First();
        first = t.FieldByName(QStringLiteral("ODD")).AsString();
        const QString id = t.FieldByName(QStringLiteral("ID")).AsString();
        t.Next();
        second = t.FieldByName(QStringLiteral("ODD")).AsString();
        t.Edit();
        t.FieldByName(QStringLiteral("ID")).SetAsString(id);
        t.Post();
        t.Close();
    }
    const int rows = RowCount98(data, QStringLiteral("ODDELENI.DB"));
    auto u = Open(data);
    const QStringList seen = Walk(*u);
    EXPECT_FALSE(seen.contains(first));
    EXPECT_FALSE(seen.contains(second));
    EXPECT_EQ(seen.size(), rows - 2);
    EXPECT_EQ(Errors(m_ui).size(), 2) << AllMessages(m_ui).join(QLatin1Char('\n')).toStdString();
}

// The older set, read only: a compartment row whose ID is missing (NULL),
// negative or shared with another row is reported once and left out of a
// walk, never shown empty or with another compartment's stands; every
// other compartment reads whole, and by number the damaged ones give
// nothing with a message. Run over such a unit, kavra ends with 1.
TEST_F(DamagedUnit, OlderSetCompartmentRowsWithoutAnIdOfTheirOwnAreReportedAndLeftOut)
{
    // Each compartment a walk shows: its number and the numbers of its stands.
    auto walkStands = [](TLesniCelek& u) {
        QMap<QString, QStringList> out;
        int steps = 0;
        for (;;) {
            TOddeleni* c = u.LHC()->OddeleniKdyzJe();
            if (c && c->RId() != -1) {
                QStringList stands;
                for (TPorost* p : Stands(c)) stands << p->GetPropertyStringByName(QStringLiteral("POR"));
                out.insert(QString::number(c->ODD()), stands);
            }
            if (u.KonecOddeleni() || ++steps > 1000) break;
            u.nactiOddeleni();
        }
        return out;
    };
    // The program's main job (examples/unit.oil) on a copy under root97:
    // its exit status, what it printed and what it reported.
    struct Run {
        int code;
        QString out, err;
    };
    auto runKavra = [this](const QString& name) {
        QProcess kavra;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DENDRIX24_ROOT"), Path(QStringLiteral("kavra-writable")));
        kavra.setProcessEnvironment(env);
        kavra.start(QStringLiteral(DX_KAVRA_PATH),
            {QStringLiteral("--root"), Path(QStringLiteral("root97")), QStringLiteral("-e"),
                QStringLiteral("JEDNOTKA:STRING = \"%1/data\"").arg(name), QStringLiteral("-e"),
                QStringLiteral("INCLUDE(\"%1\")")
                    .arg(QFileInfo(QStringLiteral(DX_UNIT_EXAMPLE)).absoluteFilePath()),
                QStringLiteral("-e"), QStringLiteral("VYPIS.ELEMENT.Value")});
        const bool finished = kavra.waitForFinished(120000);
        return Run {finished ? kavra.exitCode() : -1, QString::fromUtf8(kavra.readAllStandardOutput()),
            QString::fromUtf8(kavra.readAllStandardError())};
    };
    QMap<QString, QStringList> whole;
    {
        auto u = Open(CopyP97(QStringLiteral("whole")));
        ASSERT_EQ(u->TypDatLHP(), vyr97);
        whole = walkStands(*u);
        ASSERT_TRUE(Errors(m_ui).isEmpty()) << AllMessages(m_ui).join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_GE(whole.size(), 3);
    // The sound copy: every stand printed, nothing reported, exit status 0.
    {
        const auto [code, out, err] = runKavra(QStringLiteral("whole"));
        ASSERT_EQ(code, 0) << err.toStdString();
        int stands = 0;
        for (const QStringList& s : whole) stands += s.size();
        ASSERT_EQ(
            out.count(QRegularExpression(QStringLiteral("^porost "), QRegularExpression::MultilineOption)),
            stands)
            << out.left(2000).toStdString();
    }

    enum class Damage { Null, Negative, Shared };
    struct Case {
        const char* name;
        Damage damage;
        const char* why;  // what the message tells
    };
    const Case cases[] = {
        {"NULL", Damage::Null, "nemá ID"},
        {"-1", Damage::Negative, "má poškozené ID (-1)"},
        {"shared", Damage::Shared, "více řádků"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        const QString name = QStringLiteral("D%1").arg(int(c.damage));
        const QString data = CopyP97(name);
        // The damage, written with pxlib through the table layer: the first
        // row's ID (for a shared one, the second row takes the first's).
        QStringList damaged;
        {
            dx::tables::TTable t;
            t.SetDatabaseName(data);
            t.SetTableName(QStringLiteral("ODDELENI.DB"));
            t.Open();
            t.First();
            damaged << t.FieldByName(QStringLiteral("ODD")).AsString().trimmed();
            const qint64 id = t.FieldByName(QStringLiteral("ID")).AsLargeInt();
            if (c.damage == Damage::Shared) {
                t.Next();
                damaged << t.FieldByName(QStringLiteral("ODD")).AsString().trimmed();
            }
            t.Edit();
            if (c.damage == Damage::Null)
                t.FieldByName(QStringLiteral("ID")).Clear();
            else
                t.FieldByName(QStringLiteral("ID")).SetAsLargeInt(c.damage == Damage::Negative ? -1 : id);
            t.Post();
            t.Close();
        }
        for (const QString& number : damaged) ASSERT_TRUE(whole.contains(number)) << number.toStdString();

        auto u = Open(data);
        ASSERT_EQ(u->TypDatLHP(), vyr97);
        QMap<QString, QStringList> expected = whole;
        for (const QString& number : damaged) expected.remove(number);
        // Printable: one line per compartment, its number and its stands.
        auto lines = [](const QMap<QString, QStringList>& m) {
            std::vector<std::string> out;
            for (auto it = m.begin(); it != m.end(); ++it)
                out.push_back(
                    (it.key() + QStringLiteral(": ") + it.value().join(QLatin1Char(' '))).toStdString());
            return out;
        };
        EXPECT_EQ(lines(walkStands(*u)), lines(expected));
        const QStringList errors = Errors(m_ui);
        ASSERT_EQ(errors.size(), damaged.size()) << AllMessages(m_ui).join(QLatin1Char('\n')).toStdString();
        for (const QString& e : errors) {
            EXPECT_TRUE(e.contains(QString::fromUtf8("vynecháno"))) << e.toStdString();
            EXPECT_TRUE(e.contains(QString::fromUtf8(c.why))) << e.toStdString();
        }
        for (const QString& number : damaged)
            EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const QString& e) {
                return e.startsWith(QString::fromUtf8("Oddělení %1 ").arg(number));
            })) << number.toStdString();

        for (const QString& number : damaged) {
            m_ui.clear();
            EXPECT_EQ(u->OddeleniDleCisla1(number.toInt()), nullptr) << number.toStdString();
            EXPECT_EQ(Errors(m_ui).size(), 1);
        }
        u.reset();

        // The program's main job over the copy: every readable compartment's
        // stands printed, exit status 1.
        const auto [code, out, err] = runKavra(name);
        EXPECT_EQ(code, 1) << err.toStdString();
        EXPECT_EQ(err.count(QString::fromUtf8("vynecháno")), damaged.size()) << err.toStdString();
        int stands = 0;
        for (const QStringList& s : expected) stands += s.size();
        EXPECT_EQ(
            out.count(QRegularExpression(QStringLiteral("^porost "), QRegularExpression::MultilineOption)),
            stands)
            << out.left(2000).toStdString();
    }
}

}  // namespace
