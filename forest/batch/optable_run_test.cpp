// Every editing operation of the table whose parameters all have defaults,
// run by the runner over the first compartments of a copy of the sample
// unit, saved and read back: no exception, and the stored records are
// exactly those the operation left in memory (no row lost, none doubled).
// The table grows as operations are added; this runs whatever it holds.
#include "forest/batch/batch_test.h"

#include "platform/tables/tables.h"

namespace batchtest {
namespace {

// The editing operations that can run without a caller's values.
std::vector<const TOperation*> RunnableEditOperations()
{
    std::vector<const TOperation*> out;
    for (const TOperation& op : Operations()) {
        if (op.kind != TOperationKind::Edit) continue;
        bool defaults = true;
        for (const TOperationParam& p : op.params)
            defaults = defaults && !p.defaultValue.isEmpty() && p.kind != TParamKind::Element
                && p.kind != TParamKind::Table && p.kind != TParamKind::DataSet;
        if (defaults) out.push_back(&op);
    }
    return out;
}

TOperationArgs DefaultArgs(const TOperation& op)
{
    TOtevreneTabulky none;
    return HodnotyParametru(op, {}, none);
}

// Rows of every plan table of the SQLite unit, in one pass of the tool.
QString LiteRowCounts(const QString& plan)
{
    QStringList parts;
    for (const char* t : {"Oddeleni", "dilec", "porost", "prekryv", "ZvlSt", "bezlesi", "jine_poz", "ost_poz",
             "ps", "etaz", "zalesneni", "drevina", "poskoz"})
        parts << QStringLiteral("(select count(*) from %1)").arg(QLatin1String(t));
    return Sqlite3(plan, QStringLiteral("select ") + parts.join(QStringLiteral(" || ',' || "))).value(0);
}

using OperationTableRun = BatchUnitTest;

TEST_P(OperationTableRun, EveryEditOperationSavesWhatItLeftInMemory)
{
    const std::vector<const TOperation*> ops = RunnableEditOperations();
    if (ops.empty()) GTEST_SKIP() << "the table holds no editing operation with defaults";
    const QString data = Copy(QStringLiteral("A"));
    auto u = Open(data);
    const QList<qint32> chosen = FirstNumbers(*u, 2);

    // What each compartment held right after the operation(s), by number.
    std::map<int, std::map<int, int>> inMemory;
    auto check = [&](const QString& what) {
        for (qint32 n : chosen) {
            std::unique_ptr<TOddeleni> read = u->OddeleniDleCislaBezTransformace(n);
            ASSERT_TRUE(read) << what.toStdString() << ", compartment " << n;
            EXPECT_EQ(LevelCounts(*read), inMemory.at(n)) << what.toStdString() << ", compartment " << n;
        }
    };

    TDavkaVolby volby;
    volby.oddeleni = chosen;
    if (GetParam() == Storage::Lite) {
        // One run per operation.
        const QString plan = QDir(data).filePath(QStringLiteral(DX_SAMPLE_UNIT ".s3db"));
        for (const TOperation* op : ops) {
            SCOPED_TRACE(op->name.toStdString());
            TOperation counted = *op;
            counted.run = [op, &inMemory](TOddeleni& o, TOperationArgs& a) {
                op->run(o, a);
                inMemory[o.ODD()] = LevelCounts(o);
            };
            TOperationArgs args = DefaultArgs(*op);
            const QString rowsBefore = LiteRowCounts(plan);
            const TDavkaProtokol p = SpustOperaciNadCelkem(*u, counted, args, volby);
            ASSERT_FALSE(p.selhalo) << p.chyba.toStdString();
            check(op->name);
            // Nothing changed, nothing written.
            if (p.Zmenenych() == 0) {
                EXPECT_EQ(LiteRowCounts(plan), rowsBefore);
            }
        }
        return;
    }
    // The 1998 set rewrites whole table files on each save: every operation
    // in turn on the same working copy, one save per compartment.
    TOperation all;
    all.name = QStringLiteral("VsechnyUpravy");
    all.caption = QString::fromUtf8("Všechny úpravy");
    all.run = [&](TOddeleni& o, TOperationArgs&) {
        for (const TOperation* op : ops) {
            TOperationArgs args = DefaultArgs(*op);
            try {
                op->run(o, args);
            } catch (const std::exception& e) {
                throw Exception(op->name + QStringLiteral(": ") + ExceptionText(e));
            }
        }
        inMemory[o.ODD()] = LevelCounts(o);
    };
    TOperationArgs none;
    const TDavkaProtokol p = SpustOperaciNadCelkem(*u, all, none, volby);
    ASSERT_FALSE(p.selhalo) << p.chyba.toStdString();
    check(all.name);
}

INSTANTIATE_TEST_SUITE_P(Storages, OperationTableRun, ::testing::Values(Storage::Lite, Storage::P98),
    [](const auto& info) { return std::string(info.param == Storage::Lite ? "Lite" : "P98"); });

// Parameters from texts: each kind converted, defaults for missing texts,
// and clear Czech refusals for what does not fit.
TEST(OperationParameters, TextsBecomeValuesOrClearRefusals)
{
    TOperation op;
    op.name = QStringLiteral("Zkouska");
    op.params = {{QStringLiteral("menitModre"), TParamKind::Bool, {}, QStringLiteral("NE")},
        {QStringLiteral("roky"), TParamKind::Int, {}, {}},
        {QStringLiteral("podil"), TParamKind::Double, {}, {}},
        {QStringLiteral("text"), TParamKind::Text, {}, {}}};
    TOtevreneTabulky tables;
    TOperationArgs a
        = HodnotyParametru(op, {QStringLiteral("ano"), QStringLiteral(" 10"), QStringLiteral("2,5")}, tables);
    EXPECT_TRUE(a.Bool(0));
    EXPECT_EQ(a.Int(1), 10);
    EXPECT_DOUBLE_EQ(a.Double(2), 2.5);
    EXPECT_EQ(a.Text(3), QString());
    a = HodnotyParametru(
        op, {QString(), QStringLiteral("-3"), QStringLiteral("0.25"), QStringLiteral("x")}, tables);
    EXPECT_FALSE(a.Bool(0));
    EXPECT_EQ(a.Int(1), -3);
    EXPECT_EQ(a.Text(3), QStringLiteral("x"));

    struct Case {
        QStringList texts;
        const char* message;
    };
    const Case cases[] = {
        {{QStringLiteral("snad"), QStringLiteral("1"), QStringLiteral("1")},
            "Parametr menitModre operace Zkouska (ANO nebo NE): \"snad\" není ANO ani NE."},
        {{QStringLiteral("NE"), QStringLiteral("1.5"), QStringLiteral("1")},
            "Parametr roky operace Zkouska (celé číslo): \"1.5\" není celé číslo."},
        {{QStringLiteral("NE"), QStringLiteral("1"), QStringLiteral("deset")},
            "Parametr podil operace Zkouska (číslo): \"deset\" není číslo."},
        {{QStringLiteral("NE"), QStringLiteral("1"), QStringLiteral("nan")},
            "Parametr podil operace Zkouska (číslo): \"nan\" není číslo."},
        {{QStringLiteral("NE")}, "Parametr roky operace Zkouska (celé číslo): hodnota chybí."},
        {{QStringLiteral("NE"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("a"),
             QStringLiteral("b")},
            "Operace Zkouska má počet parametrů 4, zadáno je 5."},
    };
    for (const Case& c : cases) {
        try {
            HodnotyParametru(op, c.texts, tables);
            ADD_FAILURE() << "accepted: " << c.texts.join(QLatin1Char(';')).toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

// Every numeric parameter of the table has a range that holds its default;
// a text outside the range is refused with the parameter named, the ends
// themselves are taken.
TEST(OperationParameters, NumbersOutsideTheirRangeAreRefused)
{
    for (const TOperation& op : Operations())
        for (const TOperationParam& p : op.params) {
            if (p.kind != TParamKind::Int && p.kind != TParamKind::Double) continue;
            SCOPED_TRACE(op.name.toStdString() + " " + p.name.toStdString());
            ASSERT_TRUE(p.range.has_value());
            EXPECT_LE(p.range->min, p.range->max);
            if (!p.defaultValue.isEmpty()) {
                EXPECT_EQ(HodnotaMimoRozsah(op, p, p.defaultValue.toDouble()), QString());
            }
        }

    struct Case {
        const char* operation;
        const char* text;
        const char* message;  // none: taken
    };
    const Case cases[] = {
        {"PostarsiDyn", "2147483647",
            "Parametr OKolikPostarsitVEK operace PostarsiDyn má hodnotu 2147483647 mimo rozsah -300 až 300."},
        {"PostarsiDyn", "-500",
            "Parametr OKolikPostarsitVEK operace PostarsiDyn má hodnotu -500 mimo rozsah -300 až 300."},
        {"PostarsiDyn", "300", nullptr},
        {"PostarsiDyn", "-300", nullptr},
        {"PostarsiDyn", "0", nullptr},
        {"EtatDleKoefDoTezbyObnovni", "1,01",
            "Parametr koef operace EtatDleKoefDoTezbyObnovni má hodnotu 1.01 mimo rozsah 0 až 1."},
        {"EtatDleKoefDoTezbyObnovni", "1", nullptr},
        {"smazJineKU_KODy", "1000000",
            "Parametr VKU_KOD operace smazJineKU_KODy má hodnotu 1000000 mimo rozsah 0 až 999999."},
    };
    TOtevreneTabulky tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.text);
        const TOperation* op = FindOperation(QString::fromLatin1(c.operation));
        ASSERT_NE(op, nullptr);
        try {
            HodnotyParametru(*op, {QString::fromLatin1(c.text)}, tables);
            EXPECT_EQ(c.message, nullptr) << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message ? c.message : "(taken)"));
        }
    }
}

// A table parameter is a table file opened read-only; an element cannot be
// given as text; a missing table is named.
TEST_F(SampleUnitTest, TableParametersAreOpenedReadOnly)
{
    const QString data = CopyP98(QStringLiteral("P"));
    const auto hashes = TreeHashes(data);
    TOperation op;
    op.name = QStringLiteral("Zkouska");
    op.params = {{QStringLiteral("tabulka"), TParamKind::Table, {}, {}}};
    TOtevreneTabulky tables;
    TOperationArgs a = HodnotyParametru(op, {data + QStringLiteral("/ODDELENI.DB")}, tables);
    ASSERT_NE(a.Table(0), nullptr);
    EXPECT_TRUE(a.Table(0)->Active());
    EXPECT_TRUE(a.Table(0)->ReadOnly());
    EXPECT_GT(a.Table(0)->RecordCount(), 0);
    EXPECT_THROW(HodnotyParametru(op, {data + QStringLiteral("/NENI.DB")}, tables), Exception);
    op.params = {{QStringLiteral("plochy"), TParamKind::Element, {}, {}}};
    try {
        HodnotyParametru(op, {QStringLiteral("x")}, tables);
        ADD_FAILURE() << "an element was accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("prvek nelze zadat textem")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(TreeHashes(data), hashes);
}

}  // namespace
}  // namespace batchtest
