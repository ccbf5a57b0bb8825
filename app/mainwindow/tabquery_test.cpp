// The query tab and the query result tab on a copy of the sample unit: the
// name combo box and the query files, finding the next match, the run into
// the result tables (read back with pxlib and GDAL's ogrinfo), the result
// marker, the valuation report's queries, and positioning by codes.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/tabcontext_stub_test.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/widgetbyname_test.h"
#include "app/modules/modules.h"
#include "forest/flat/query.h"
#include "forest/flat/queryresult_test.h"
#include "forest/records/recordbook.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

using dx::ui::Interaction;

class QueryTab : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        static const bool registered = (RegisterProgramModules(), true);
        (void)registered;
    }
    TFVyrWie& W() { return *m_window; }
    TKartaDotaz& Q() const { return *m_window->KartaDotazu(); }
    TKartaVysledekDotazu& V() const { return *m_window->KartaVysledku(); }
    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < Q().CbDotaz()->count(); ++i) items << Q().CbDotaz()->itemText(i);
        return items;
    }
    // Chooses an entry from the name combo box's list, as a click on it does.
    void Choose(const QString& entry)
    {
        QComboBox* cb = Q().CbDotaz();
        const int i = cb->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        cb->showPopup();
        cb->setCurrentIndex(i);
        emit cb->activated(i);
        cb->hidePopup();
    }
    // Types a name over the combo box's text.
    void Type(const QString& name)
    {
        QLineEdit* edit = Q().CbDotaz()->lineEdit();
        edit->selectAll();
        for (const QChar ch : name) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), {});
    }
    static void Click(QPushButton* button)
    {
        ASSERT_NE(button, nullptr);
        KlikniJakoClovek(button);
    }
    QString QueryFolder() const { return Q().SlozkaDotazu(); }
    // The writable root, where the program keeps what it wrote beside itself.
    static QString Writable()
    {
        QString root = dx::paths::writableRoot();
        root.chop(1);
        return root;
    }
    QString ResultFolder() const { return SlozkaVysledkuDotazu(*m_window->LesniCelek); }
    TKolonkaDotazuMN& Query() { return *Q().Dotaz(); }
    // A stored query of the whole catalogue with the conditions.
    static void StoreQuery(const QString& path, const QStringList& settings = {})
    {
        TKolonkaDotazuMN q;
        q.NovyDotaz();
        for (const QString& s : settings) ASSERT_TRUE(NastavPodminku(q, s)) << s.toStdString();
        QDir().mkpath(QFileInfo(path).path());
        q.Uloz(path);
    }
    static void Touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The codes of the window's current records, "ODD/DIL/POR/PSK/ETAZ".
    QString Position()
    {
        TLHC* lhc = Lhc();
        auto text = [](TElement* e, const char* property) {
            return e ? e->GetPropertyStringByName(QLatin1String(property)).trimmed() : QStringLiteral("-");
        };
        return text(lhc->OddeleniKdyzJe(), "ODD") + QLatin1Char('/') + text(lhc->DileckdyzJe(), "DIL")
            + QLatin1Char('/') + text(lhc->PorostkdyzJe(), "POR") + QLatin1Char('/')
            + text(lhc->PorostniSkupinakdyzJe(), "PSK") + QLatin1Char('/') + text(lhc->EtazkdyzJe(), "ETAZ");
    }
    QString SampleDb() const { return LitePlan(); }
};

TEST_F(QueryTab, NewQueryTakesTheNextFreeNameAndTheListNamesTheStoredQueries)
{
    ConnectSample();
    StoreQuery(QueryFolder() + QStringLiteral("/Dotaz2.kvr"));
    StoreQuery(QueryFolder() + QStringLiteral("/Dotaz1.kvr"));
    Touch(QueryFolder() + QStringLiteral("/poznamka.txt"));
    W().PreZobraz();
    EXPECT_EQ(Items(), QStringList({"Žádný dotaz", "Dotaz1", "Dotaz2", "Nový dotaz"}));
    EXPECT_EQ(Q().CbDotaz()->currentText(), QStringLiteral("Žádný dotaz"));
    EXPECT_TRUE(W().ButHledDal->isHidden());  // nothing to search for

    Choose(QStringLiteral("Nový dotaz"));
    EXPECT_EQ(Q().CbDotaz()->currentText(), QStringLiteral("Dotaz3"));
    EXPECT_EQ(Query().Nazev(), QStringLiteral("Dotaz3"));
    EXPECT_EQ(Query().OdkudPochazi(), QDir(QueryFolder()).filePath(QStringLiteral("Dotaz3.kvr")));
    EXPECT_EQ(Query().Count(), kQueryCatalogueSize);
    EXPECT_EQ(W().StGrmKolonkaDotazu->RowCount(), kQueryCatalogueSize + 1);
    EXPECT_FALSE(W().ButHledDal->isHidden());
    EXPECT_FALSE(QFileInfo::exists(Query().OdkudPochazi()));  // named, not written
    // A refresh keeps the name that is no entry of the list.
    W().PreZobraz();
    EXPECT_EQ(Q().CbDotaz()->currentText(), QStringLiteral("Dotaz3"));

    // "Smaž řádek" deletes the grid's current row with its column.
    W().StGrmKolonkaDotazu->SetLRow(2);
    Click(Q().Tlacitko("ButSmazRad"));
    EXPECT_EQ(Query().Count(), kQueryCatalogueSize - 1);
    EXPECT_EQ(Query().Najdi(QStringLiteral("DIL")), nullptr);
    // "Nový dotaz" the button: the whole catalogue again, name and file kept.
    Click(Q().Tlacitko("ButNovDotaz"));
    EXPECT_EQ(Query().Count(), kQueryCatalogueSize);
    EXPECT_EQ(Query().Nazev(), QStringLiteral("Dotaz3"));

    // "Žádný dotaz" empties the query.
    Choose(QStringLiteral("Žádný dotaz"));
    EXPECT_EQ(Query().Count(), 0);
    EXPECT_EQ(W().StGrmKolonkaDotazu->RowCount(), 1);
    EXPECT_TRUE(W().ButHledDal->isHidden());

    // Leaving the box while it reads "Nový dotaz" names the query too.
    Q().CbDotaz()->setEditText(QStringLiteral("Nový dotaz"));
    Q().CbDotazExit();
    EXPECT_EQ(Q().CbDotaz()->currentText(), QStringLiteral("Dotaz3"));
    EXPECT_EQ(Query().Nazev(), QStringLiteral("Dotaz3"));
}

TEST_F(QueryTab, TypedNameIsStoredLoadedAndChosenFromTheList)
{
    ConnectSample();
    Choose(QStringLiteral("Nový dotaz"));
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("VEK=>80")));
    Type(QStringLiteral("Staré smrky"));
    EXPECT_EQ(Query().Nazev(), QStringLiteral("Staré smrky"));
    const QString file = QDir(QueryFolder()).filePath(QStringLiteral("Staré smrky.kvr"));
    EXPECT_EQ(Query().OdkudPochazi(), file);
    EXPECT_FALSE(QFileInfo::exists(file));

    // Leaving the folder choice writes nothing.
    for (const std::optional<QString>& none :
        {std::optional<QString>(), std::optional<QString>("NicSeNevybralo")}) {
        m_ui.queueInput(none);
        Click(Q().Tlacitko("ButUlozDotaz"));
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    EXPECT_TRUE(Messages().isEmpty());
    m_ui.queueInput(QueryFolder());
    Click(Q().Tlacitko("ButUlozDotaz"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(
        Messages(), QStringList({QStringLiteral("Dotaz uložen jako \"") + file + QStringLiteral("\".")}));
    EXPECT_EQ(NactiDotaz(file)->Najdi(QStringLiteral("VEK"))->Podminka(), QStringLiteral(">80"));
    const auto asked = m_ui.interactions(Interaction::Kind::ChooseFolder);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().caption, QStringLiteral("Uložení dotazu"));
    EXPECT_EQ(asked.back().defaultValue, QueryFolder());

    // "Načti dotaz" reads the chosen file in place of the query in memory.
    Query().Najdi(QStringLiteral("VEK"))->SetPodminka(QStringLiteral("<5"));
    Choose(QStringLiteral("Žádný dotaz"));
    m_ui.queueInput(file);
    Click(Q().Tlacitko("ButNactiDotaz"));
    EXPECT_EQ(Query().Nazev(), QStringLiteral("Staré smrky"));
    EXPECT_EQ(Query().Najdi(QStringLiteral("VEK"))->Podminka(), QStringLiteral(">80"));
    EXPECT_EQ(Q().CbDotaz()->currentText(), QStringLiteral("Staré smrky"));
    EXPECT_EQ(W().StGrmKolonkaDotazu->RowCount(), kQueryCatalogueSize + 1);
    const auto files = m_ui.interactions(Interaction::Kind::ChooseFile);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].caption, QStringLiteral("Vyber dotaz "));
    EXPECT_EQ(files[0].text, QStringLiteral("*.kvr"));

    // A file that is no query is told and the query in memory stays.
    const QString broken = QDir(QueryFolder()).filePath(QStringLiteral("Rozbity.kvr"));
    Touch(broken);
    m_ui.clear();
    m_ui.queueInput(broken);
    Click(Q().Tlacitko("ButNactiDotaz"));
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(Query().Nazev(), QStringLiteral("Staré smrky"));

    // The stored query is an entry of the list, and choosing it loads it.
    Choose(QStringLiteral("Žádný dotaz"));
    W().PreZobraz();
    Choose(QStringLiteral("Staré smrky"));
    EXPECT_EQ(Query().Najdi(QStringLiteral("VEK"))->Podminka(), QStringLiteral(">80"));
    EXPECT_EQ(Query().OdkudPochazi(), QFileInfo(file).absoluteFilePath());
}

TEST_F(QueryTab, DeletingAQueryRemovesOnlyItsOwnFiles)
{
    ConnectSample();
    // The two entries of the list that are no queries cannot be deleted.
    for (const QString& builtIn : {QStringLiteral("Žádný dotaz"), QStringLiteral("Nový dotaz")}) {
        m_ui.clear();
        Q().CbDotaz()->setEditText(builtIn);
        Click(Q().Tlacitko("ButSmazDot"));
        EXPECT_EQ(Messages(),
            QStringList({QStringLiteral("Dotaz s názvem \"") + builtIn + QStringLiteral("\" nelze smazat")}));
    }

    const QString query = QueryFolder() + QStringLiteral("/Buky.kvr");
    StoreQuery(query);
    const QString results = ResultFolder();
    const QStringList own = {query, results + QStringLiteral("/Buky.db"),
        results + QStringLiteral("/Buky.dbf"), results + QStringLiteral("/Buky.XLS")};
    const QStringList decoys = {QueryFolder() + QStringLiteral("/Buky2.kvr"),
        QueryFolder() + QStringLiteral("/.kvr"), QueryFolder() + QStringLiteral("/Buky.kvr.bak"),
        results + QStringLiteral("/Buky2.db"), results + QStringLiteral("/Jine.dbf"),
        results + QStringLiteral("/Buky.txt"), Writable() + QStringLiteral("/Buky.kvr")};
    for (const QString& f : own.mid(1) + decoys.mid(1)) Touch(f);
    StoreQuery(decoys[0]);
    W().PreZobraz();
    Choose(QStringLiteral("Buky"));
    ASSERT_EQ(Query().Nazev(), QStringLiteral("Buky"));
    m_ui.clear();
    Click(Q().Tlacitko("ButSmazDot"));
    EXPECT_TRUE(Messages().isEmpty());
    for (const QString& f : own) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString& f : decoys) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(Q().CbDotaz()->currentText(), QStringLiteral("Žádný dotaz"));
    EXPECT_EQ(Query().Count(), 0);
    EXPECT_FALSE(Items().contains(QStringLiteral("Buky")));
    EXPECT_TRUE(Items().contains(QStringLiteral("Buky2")));

    // A query whose name was typed away to nothing deletes no file at all.
    Choose(QStringLiteral("Buky2"));
    ASSERT_EQ(Query().Nazev(), QStringLiteral("Buky2"));
    Q().CbDotaz()->lineEdit()->selectAll();
    QTest::keyClick(Q().CbDotaz()->lineEdit(), Qt::Key_Delete);
    ASSERT_TRUE(Query().Nazev().isEmpty());
    Click(Q().Tlacitko("ButSmazDot"));
    for (const QString& f : decoys) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(QueryTab, FindingTheNextMatchMovesTheWindowThereAndTellsTheEnd)
{
    ConnectSample();
    Choose(QStringLiteral("Nový dotaz"));
    // Stands of compartment 2 (the keys ODD, DIL, POR and PSK are exported:
    // stand groups).
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==2")));
    Query().Najdi(QStringLiteral("PSK"))->SetExportovat(QStringLiteral("NE"));
    W().PageControl1->SetActivePage(W().TabSDotaz);
    m_ui.clear();
    Click(Q().Tlacitko("ButProvDotaz"));
    EXPECT_EQ(Position(), QStringLiteral("2/A/1/7/1"));
    EXPECT_EQ(W().PageControl1->ActivePage(), W().TabShOddDilPor);
    EXPECT_EQ(W().FieldGrid(QStringLiteral("POR"))->ObLesPrvek(), Lhc()->PorostkdyzJe());
    // The header's "Hledej Další" goes on from there.
    Click(W().ButHledDal);
    EXPECT_EQ(Position().left(5), QStringLiteral("2/A/2"));
    QStringList stands;
    for (int i = 0; i < 10 && Messages().isEmpty(); ++i) {
        stands << Position().section(QLatin1Char('/'), 1, 2);
        Click(W().ButHledDal);
    }
    EXPECT_EQ(stands, QStringList({"A/2", "A/3", "B/1", "C/1", "C/2", "C/3", "D/1"}));
    // Nothing further in the unit.
    EXPECT_EQ(Messages(), QStringList({"Jsem na konci seznamu."}));
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
    EXPECT_TRUE(W().isEnabled());

    // A match that is the unit's last stand: the forward move passes the end
    // first.
    W().NastavPodleVybranychOddDilPorPSKEt(QStringLiteral("1"), QString(), QString(), QString(), QString());
    Choose(QStringLiteral("Nový dotaz"));
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==40")));
    Query().Najdi(QStringLiteral("PSK"))->SetExportovat(QStringLiteral("NE"));
    m_ui.clear();
    for (int i = 0; i < 12 && Messages().isEmpty(); ++i) Click(Q().Tlacitko("ButProvDotaz"));
    EXPECT_EQ(Messages(), QStringList({"Jste na konci seznamu.", "Jsem na konci seznamu."}));

    // A query that cannot be split is told and the position stays.
    const QString before = Position();
    Query().Najdi(QStringLiteral("VEK"))->SetObjekt(QStringLiteral("Navrh"));
    Query().Najdi(QStringLiteral("VEK"))->SetPodminka(QStringLiteral(">5"));
    m_ui.clear();
    Click(Q().Tlacitko("ButProvDotaz"));
    EXPECT_EQ(Messages(), QStringList({QStringLiteral("Neumím pracovat s objektem \"Navrh\"")}));
    EXPECT_EQ(Position(), before);
}

TEST_F(QueryTab, ApplyAndSaveWritesBothResultTablesAndTheQuery)
{
    ConnectSample();
    Choose(QStringLiteral("Nový dotaz"));
    ASSERT_EQ(Query().Nazev(), QStringLiteral("Dotaz1"));
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==2")));
    Query().Najdi(QStringLiteral("PSK_TEXT"))->SetExportovat(QStringLiteral("ANO"));
    // Somewhere else in the unit to come back to.
    W().NastavPodleVybranychOddDilPorPSKEt(
        QStringLiteral("5"), QStringLiteral("B"), QString(), QString(), QString());
    const QString before = Position();
    m_ui.clear();
    Click(Q().Tlacitko("ButDoTab"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Q().EditInfo()->text(), QStringLiteral("provedeno"));
    EXPECT_EQ(Position(), before);
    EXPECT_TRUE(QFileInfo::exists(Query().OdkudPochazi()));  // the query is written first
    const QString db = ResultFolder() + QStringLiteral("/Dotaz1.db");
    const QString dbf = ResultFolder() + QStringLiteral("/Dotaz1.dbf");
    EXPECT_EQ(V().LabelUlVysl()->text(), ResultFolder() + QStringLiteral("/Dotaz1.xlsx"));

    // One row per stand group of compartment 2, in both tables.
    QStringList expected
        = Sqlite3(SampleDb(), QStringLiteral("select DIL||'/'||POR||'/'||trim(PSK) from ps where ODD=2"));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 15);
    const PxTable px = ReadPx(db);
    ASSERT_TRUE(px.ok);
    QStringList fields;
    for (const PxField& f : px.fields) fields << f.name;
    EXPECT_EQ(fields.mid(0, 3), QStringList({"ODD", "DIL", "POR"}));
    const int psk = int(fields.indexOf(QStringLiteral("PSK")));
    ASSERT_GT(psk, 2);
    EXPECT_TRUE(fields.contains(QStringLiteral("PSK_TEXT")) && fields.contains(QStringLiteral("PSK_TEXT3")));
    QStringList got;
    for (const QStringList& row : px.rows) {
        EXPECT_EQ(row.value(0), QStringLiteral("2"));
        got << row.value(1) + QLatin1Char('/') + row.value(2) + QLatin1Char('/') + row.value(psk).trimmed();
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    const OgrTable ogr = ReadOgr(dbf);
    ASSERT_TRUE(ogr.ok) << ogr.error.toStdString();
    EXPECT_EQ(ogr.featureCount, 15);
    QStringList gotDbf;
    for (const auto& row : ogr.values)
        gotDbf << row.value(QStringLiteral("DIL")) + QLatin1Char('/') + row.value(QStringLiteral("POR"))
                + QLatin1Char('/') + row.value(QStringLiteral("PSK")).trimmed();
    std::sort(gotDbf.begin(), gotDbf.end());
    EXPECT_EQ(gotDbf, expected);
    // The marker names the workbook the run wrote, and the result tab lists
    // the matches.
    EXPECT_TRUE(QFileInfo::exists(V().LabelUlVysl()->text()));
    QTableWidget* list = V().GridVysl();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 15);
    QStringList columns;
    for (int c = 0; c < list->columnCount(); ++c) columns << list->horizontalHeaderItem(c)->text();
    const int dilCol = int(columns.indexOf(QStringLiteral("DIL"))),
              porCol = int(columns.indexOf(QStringLiteral("POR"))),
              pskCol = int(columns.indexOf(QStringLiteral("PSK")));
    ASSERT_GE(dilCol, 0);
    ASSERT_GE(porCol, 0);
    ASSERT_GE(pskCol, 0);
    QStringList listed;
    for (int r = 0; r < list->rowCount(); ++r) {
        auto cell = [&](int c) { return list->item(r, c) ? list->item(r, c)->text() : QString(); };
        listed << cell(dilCol) + QLatin1Char('/') + cell(porCol) + QLatin1Char('/') + cell(pskCol);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    // A second run keeps only its own rows.
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==3")));
    Click(Q().Tlacitko("ButDoTab"));
    const int rows3
        = Sqlite3(SampleDb(), QStringLiteral("select count(*) from ps where ODD=3")).value(0).toInt();
    const PxTable again = ReadPx(db);
    EXPECT_EQ(int(again.rows.size()), rows3);
    EXPECT_EQ(ReadOgr(dbf).featureCount, rows3);
}

// The run writes the result workbook beside the tables: the fields' names
// in the first row and the matches below in the dBase table's order, as
// ogrinfo reads that table; a result with its workbook counts as up to date.
TEST_F(QueryTab, TheRunWritesTheResultWorkbookWithTheRowsOfItsTables)
{
    ConnectSample();
    Choose(QStringLiteral("Nový dotaz"));
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==2")));
    m_ui.clear();
    Click(Q().Tlacitko("ButDoTab"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    const QString workbook = ResultFolder() + QStringLiteral("/Dotaz1.xlsx");
    ASSERT_TRUE(QFileInfo::exists(workbook));
    EXPECT_TRUE(Q().DotazJeAktualizovan());

    QProcess py;
    py.start(QStringLiteral(DX_PYTHON3),
        {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['List1']
print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))
)"),
            workbook});
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    const OgrTable ogr = ReadOgr(ResultFolder() + QStringLiteral("/Dotaz1.dbf"));
    ASSERT_TRUE(ogr.ok) << ogr.error.toStdString();
    ASSERT_EQ(ogr.featureCount, 15);
    ASSERT_EQ(rows.size(), 16);
    QStringList heads;
    for (const QJsonValue& v : rows[0].toArray()) heads << v.toString();
    QStringList fields = ogr.fieldTypes.keys();
    QStringList sortedHeads = heads;
    sortedHeads.sort();
    fields.sort();
    EXPECT_EQ(sortedHeads, fields);
    for (int r = 0; r < 15; ++r) {
        const QJsonArray row = rows[r + 1].toArray();
        for (int c = 0; c < heads.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r + 1).arg(heads[c]).toStdString());
            const QString dbf = ogr.values[size_t(r)].value(heads[c]).trimmed();
            const QJsonValue cell = row.at(c);
            if (cell.isDouble())
                EXPECT_DOUBLE_EQ(cell.toDouble(), dbf.toDouble());
            else
                EXPECT_EQ(cell.toString().trimmed(), dbf);
        }
    }
    EXPECT_EQ(rows[1].toArray().at(int(heads.indexOf(QStringLiteral("ODD")))).toDouble(), 2);
}

TEST_F(QueryTab, MalformedConditionStopsTheRunBeforeAnyTableWithItsRowCurrent)
{
    ConnectSample();
    struct Case {
        const char* column;
        const char* condition;
        const char* message;  // the start of the message
    };
    const Case cases[] = {
        {"ZAKM", ">=7", "Chyba v kolonce \"ZAKM\": Neznám znaky:"},
        {"VEK", "80", "Chyba v kolonce \"VEK\": Podmínka musí začínat"},
        {"POR", "(POR=", "Chyba v kolonce \"POR\": Pokud podmínka začíná znakem \"(\""},
        {"VEK", "(VEK>>)", "Chyba v kolonce \"VEK\": "},  // the condition language refuses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Choose(QStringLiteral("Nový dotaz"));
        TKolonkaDotazu* bad = Query().Najdi(QLatin1String(c.column));
        ASSERT_NE(bad, nullptr);
        bad->SetPodminka(QString::fromUtf8(c.condition));
        m_ui.clear();
        Click(Q().Tlacitko("ButDoTab"));
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].startsWith(QString::fromUtf8(c.message))) << Messages()[0].toStdString();
        EXPECT_EQ(Query().AktualniPrvek(), bad);
        EXPECT_EQ(W().StGrmKolonkaDotazu->RowElement(W().StGrmKolonkaDotazu->LRow()), bad);
        EXPECT_NE(Q().EditInfo()->text(), QStringLiteral("provedeno"));
        EXPECT_TRUE(QDir(ResultFolder()).entryList({QStringLiteral("*.db*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(V().LabelUlVysl()->text().isEmpty());
    }
}

TEST_F(QueryTab, ResultTabRunsTheQueryOnlyWhenItsMarkerDiffers)
{
    ConnectSample();
    // A query without rows has no result.
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSVyslDot));
    EXPECT_TRUE(V().LabelUlVysl()->text().isEmpty());
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSDotaz));

    Choose(QStringLiteral("Nový dotaz"));
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==3")));
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSVyslDot));
    const QString db = ResultFolder() + QStringLiteral("/Dotaz1.db");
    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(V().LabelUlVysl()->text(), ResultFolder() + QStringLiteral("/Dotaz1.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(Query().OdkudPochazi()));  // written to compare its time

    // The second visit finds the marker equal and runs nothing.
    ASSERT_TRUE(QFile::remove(db));
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSDotaz));
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSVyslDot));
    EXPECT_FALSE(QFileInfo::exists(db));

    // Another name: the marker differs and the query runs under that name.
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSDotaz));
    Type(QStringLiteral("Treti"));
    ASSERT_TRUE(W().PageControl1->ChangePage(W().TabSVyslDot));
    EXPECT_TRUE(QFileInfo::exists(ResultFolder() + QStringLiteral("/Treti.db")));
    EXPECT_EQ(V().LabelUlVysl()->text(), ResultFolder() + QStringLiteral("/Treti.xlsx"));

    // Results newer than the query count as up to date: nothing runs, the
    // label shows them.
    V().LabelUlVysl()->clear();
    ASSERT_TRUE(QFile::remove(ResultFolder() + QStringLiteral("/Treti.db")));
    QTest::qWait(20);
    Touch(ResultFolder() + QStringLiteral("/Treti.db"));
    Touch(ResultFolder() + QStringLiteral("/Treti.xls"));
    EXPECT_TRUE(Q().DotazJeAktualizovan());
    Q().kdyzNeniTakAktualizujVysledekDotazu();
    EXPECT_EQ(QFileInfo(ResultFolder() + QStringLiteral("/Treti.db")).size(), 1);  // not rewritten
    EXPECT_EQ(V().LabelUlVysl()->text(), ResultFolder() + QStringLiteral("/Treti.xlsx"));
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
}

TEST_F(QueryTab, ValuationRunsTheStoredQueriesWhoseSpreadsheetIsMissing)
{
    ConnectSample();
    const QString reports = Writable() + QStringLiteral("/sestavy");
    const struct {
        const char* file;
        const char* condition;
    } stored[] = {{"Oceneni", "ODD==1"}, {"Bezlesi", "ODD==2"}, {"Jine_Poz", "ODD==3"}, {"PSK0", "ODD==4"}};
    for (const auto& s : stored)
        StoreQuery(reports + QLatin1Char('/') + QLatin1String(s.file) + QStringLiteral(".kvr"),
            {QString::fromLatin1(s.condition)});
    Touch(reports + QStringLiteral("/Oceneni.xlt"));
    const QString results = ResultFolder();
    Touch(results + QStringLiteral("/oceneni.XLS"));
    Touch(results + QStringLiteral("/Jine_Poz.xls"));

    const QString excel
        = QStringLiteral("Sestava Oceneni.xlt nebude vytvořena. Nepodařilo se navázat spojení sExcelem");
    m_ui.clear();
    Click(Q().Tlacitko("ButVypOcen"));
    EXPECT_EQ(Messages(), QStringList({excel}));
    // The two without a spreadsheet were run into their tables, the others not.
    EXPECT_FALSE(QFileInfo::exists(results + QStringLiteral("/Oceneni.db")));
    EXPECT_TRUE(QFileInfo::exists(results + QStringLiteral("/Bezlesi.db")));
    EXPECT_FALSE(QFileInfo::exists(results + QStringLiteral("/Jine_Poz.db")));
    EXPECT_TRUE(QFileInfo::exists(results + QStringLiteral("/PSK0.db")));
    EXPECT_EQ(ReadOgr(results + QStringLiteral("/Bezlesi.dbf")).featureCount,
        Sqlite3(SampleDb(), QStringLiteral("select count(*) from ps where ODD=2")).value(0).toInt());

    // With all four spreadsheets present no query runs.
    Touch(results + QStringLiteral("/Bezlesi.XLS"));
    Touch(results + QStringLiteral("/PSK0.XLS"));
    TKolonkaDotazuMN* held = Q().Dotaz();
    m_ui.clear();
    Click(Q().Tlacitko("ButVypOcen"));
    EXPECT_EQ(Messages(), QStringList({excel}));
    EXPECT_EQ(Q().Dotaz(), held);
}

// "Vypočítej ocenění" with the report's template: the four stored queries
// run into their results, and the report gathers them, each with its
// title, its rows and a row "Celkem" with their count, as sqlite3 counts
// the stand groups of the sample's conditions; it is kept with the unit's
// reports.
TEST_F(QueryTab, ValuationReportGathersTheFourResults)
{
    ConnectSample();
    const QString reports = Writable() + QStringLiteral("/sestavy");
    const struct {
        const char* file;
        int odd;
    } stored[] = {{"Oceneni", 1}, {"Bezlesi", 2}, {"Jine_Poz", 3}, {"PSK0", 4}};
    for (const auto& s : stored)
        StoreQuery(reports + QLatin1Char('/') + QLatin1String(s.file) + QStringLiteral(".kvr"),
            {QStringLiteral("ODD==%1").arg(s.odd)});
    ASSERT_TRUE(QFile::copy(QStringLiteral(DX_REPORT_PROGRAM_FOLDER "/sestavy/Oceneni.xltx"),
        reports + QStringLiteral("/Oceneni.xltx")));
    W().PreZobraz();
    m_ui.clear();
    Click(Q().Tlacitko("ButVypOcen"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    const QString report
        = QDir(ResultFolder() + QStringLiteral("/../vypocty")).filePath(QStringLiteral("Oceneni.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(report));
    EXPECT_EQ(Q().EditInfo()->text(), QDir::cleanPath(report));

    QProcess py;
    py.start(QStringLiteral(DX_PYTHON3),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['List1']
print(ws['C2'].value)
for r in ws.iter_rows(min_row=4, max_col=2, values_only=True):
    if r[0] in ('Ocenění porostů', 'Bezlesí', 'Jiné pozemky', 'Porostní skupiny bez označení'):
        print(r[0])
    elif r[0] == 'Celkem':
        print('Celkem %d' % r[1])
)"),
            report});
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(QDir::cleanPath(lines.takeFirst()), QDir::cleanPath(ResultFolder()));
    QStringList expected;
    const char* titles[] = {"Ocenění porostů", "Bezlesí", "Jiné pozemky", "Porostní skupiny bez označení"};
    for (int i = 0; i < 4; ++i) {
        const int count
            = Sqlite3(SampleDb(), QStringLiteral("select count(*) from ps where ODD=%1").arg(stored[i].odd))
                  .value(0)
                  .toInt();
        ASSERT_GT(count, 0);
        expected << QString::fromUtf8(titles[i]) << QStringLiteral("Celkem %1").arg(count);
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(QueryTab, TheRunSortsTheUnitsForestRecordsByStandGroup)
{
    ConnectSample();
    TRadekLHEvidenceMN book;
    for (const char* dil : {"C", "A", "B"}) {
        book.SetNovyPrvekVzdy(QString::number(book.Count()));
        TElement* row = book.Get(book.Count() - 1);
        row->SetPropertyLongIntByName(QStringLiteral("ODD"), 1);
        row->SetPropertyStringByName(QStringLiteral("DIL"), QLatin1String(dil));
    }
    Lhc()->SetFRadekLHEvidenceMN(&book);
    Choose(QStringLiteral("Nový dotaz"));
    ASSERT_TRUE(NastavPodminku(Query(), QStringLiteral("ODD==1")));
    Click(Q().Tlacitko("ButDoTab"));
    QStringList order;
    for (int i = 0; i < book.Count(); ++i)
        order << book.Get(i)->GetPropertyStringByName(QStringLiteral("DIL"));
    EXPECT_EQ(order, QStringList({"A", "B", "C"}));
    Lhc()->SetFRadekLHEvidenceMN(nullptr);
}

TEST_F(QueryTab, PositioningByCodesMovesLevelByLevelAndKeepsWhatIsMissing)
{
    ConnectSample();
    struct Case {
        const char *odd, *dil, *por, *psk, *et;
        const char* position;  // ODD/DIL/POR/PSK/ETAZ afterwards
        const char* message;   // empty: none
    };
    // Each case starts on compartment 1 with its first records current
    // (1/A/1/1/1).
    const Case cases[] = {
        {"2", "", "", "", "", "2/A/1/7/1", ""},
        {"2", "C", "2", "", "", "2/C/2/1/1", ""},
        {"č. 2", "B", "1", "3", "", "2/B/1/3/1", ""},
        {"1", "A", "1", "11", "2", "1/A/1/11/2", ""},
        {"1", "B", "", "", "", "1/B/1/10/1", ""},
        {"77", "A", "", "", "", "1/A/1/1/1", "Vybrané oddělení není v datech LHP."},
        {"1", "Z", "1", "", "", "1/A/1/1/1", "Vybraný dílec není v datech LHP."},
        {"1", "B", "9", "", "", "1/B/1/10/1", "Vybraný porost \"9\" není v datech LHP."},
        // A stand group that is missing: the storey is still sought.
        {"1", "B", "1", "99", "2", "1/B/1/10/2", "Vybraná porostní skupina není v datech LHP."},
        {"1", "A", "1", "11", "7", "1/A/1/11/1", "Vybraná etáž není v datech LHP."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.odd) + "/" + c.dil + "/" + c.por + "/" + c.psk + "/" + c.et);
        ASSERT_NE(m_window->LesniCelek->OddeleniDleCisla1(1), nullptr);
        W().Repaint();
        ASSERT_EQ(Position(), QStringLiteral("1/A/1/1/1"));
        m_ui.clear();
        W().NastavPodleVybranychOddDilPorPSKEt(QString::fromUtf8(c.odd), QLatin1String(c.dil),
            QLatin1String(c.por), QLatin1String(c.psk), QLatin1String(c.et));
        EXPECT_EQ(Position(), QLatin1String(c.position));
        const QStringList expected = *c.message ? QStringList({QString::fromUtf8(c.message)}) : QStringList();
        EXPECT_EQ(Messages(), expected);
        // The window shows where it went.
        EXPECT_EQ(W().FieldGrid(QStringLiteral("DIL"))->ObLesPrvek(), Lhc()->DileckdyzJe());
    }
}

TEST_F(QueryTab, CheckingCodesReadsAnotherCompartmentWithoutKeepingIt)
{
    ConnectSample();
    W().NastavPodleVybranychOddDilPorPSKEt(
        QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("7"), QString());
    TOddeleni* held = Lhc()->OddeleniKdyzJe();
    const QString position = Position();
    ASSERT_EQ(position, QStringLiteral("1/B/2/7/1"));
    const struct {
        const char *odd, *dil, *por, *psk;
        const char* chyba;
    } cases[] = {
        {"1", "A", "1", "11", ""},
        {"2", "C", "3", "3", ""},
        {"40", "A", "1", "", "Porostní skupina \"\" není v datech LHP."},
        {"1", "", "1", "", "Chybí označení dílce"},
        {"1", "", "", "5", "Chybí označení dílce"},
        {"1", "A", "", "5", "Chybí označení porostu."},
        {"77", "A", "1", "1", "Oddělení \"77\" není v datech LHP."},
        {"2", "Q", "1", "1", "Dílec \"Q\" není v datech LHP."},
        {"2", "A", "9", "1", "Porost \"9\" není v datech LHP."},
        {"2", "A", "1", "99", "Porostní skupina \"99\" není v datech LHP."},
        {"1", "A", "1", "2", "Porostní skupina \"2\" není v datech LHP."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.odd) + "/" + c.dil + "/" + c.por + "/" + c.psk);
        QString chyba = QStringLiteral("stará");
        W().NastaveniExistujeOddDilPorPSK(
            QLatin1String(c.odd), QLatin1String(c.dil), QLatin1String(c.por), QLatin1String(c.psk), chyba);
        EXPECT_EQ(chyba, QString::fromUtf8(c.chyba));
        // The compartment in memory and its position stay.
        EXPECT_EQ(Lhc()->OddeleniKdyzJe(), held);
        EXPECT_EQ(Position(), position);
    }
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
    // Nor did the reading move the unit's walk: the next compartment is 2.
    W().Navigace().SpinButOddDownClick();
    EXPECT_EQ(Position().section(QLatin1Char('/'), 0, 0), QStringLiteral("2"));

    // A stand without stand groups: an empty group code is no group of it.
    TPorost* stand = Lhc()->PorostkdyzJe();
    ASSERT_NE(stand, nullptr);
    stand->PorostniSkupinaMN()->SmazVsechnyPrvkyVMnozine();
    QString chyba;
    W().NastaveniExistujeOddDilPorPSK(QStringLiteral("2"),
        Lhc()->DileckdyzJe()->GetPropertyStringByName(QStringLiteral("DIL")),
        stand->GetPropertyStringByName(QStringLiteral("POR")), QString(), chyba);
    EXPECT_EQ(chyba, QStringLiteral("Porostní skupina \"\" není v datech LHP."));
}

// The tab's search needs no window: over a context of its own it walks the
// context's unit to the first match, under the please-wait window, and asks
// the window to show that position; without a unit it asks nothing.
TEST_F(QueryTab, SearchOverAContextAsksTheWindowToShowTheMatch)
{
    std::unique_ptr<TLesniCelek> unit = Open(LiteData());
    StubContext context;
    TKartaDotaz tab(context, nullptr);
    std::vector<bool> rows;
    tab.PriRadcich = [&rows](bool radky) { rows.push_back(radky); };
    tab.Dotaz()->NovyDotaz();
    ASSERT_TRUE(NastavPodminku(*tab.Dotaz(), QStringLiteral("ODD==2")));
    tab.Dotaz()->Najdi(QStringLiteral("PSK"))->SetExportovat(QStringLiteral("NE"));

    tab.ButProvDotazClick();
    EXPECT_TRUE(context.zadosti.isEmpty()) << context.zadosti.join(QLatin1Char(' ')).toStdString();

    context.zaznamy.celek = unit.get();
    tab.ButProvDotazClick();
    EXPECT_EQ(context.zadosti,
        (QStringList {QStringLiteral("creaShowSpPracuj"), QStringLiteral("NastavAZobrazDleNastaveni"),
            QStringLiteral("FSpPracujUkonci")}));
    ASSERT_EQ(context.ukazano.size(), 1u);
    EXPECT_EQ(context.ukazano[0].ODD, 2);
    EXPECT_EQ(context.ukazano[0].DIL, QStringLiteral("A"));
    EXPECT_EQ(context.ukazano[0].POR, QStringLiteral("1"));
    EXPECT_EQ(unit->LHC()->OddeleniKdyzJe()->ODD(), 2);
    EXPECT_EQ(m_ui.texts(Interaction::Kind::Message), QStringList());

    // The rows are told when the grid is refreshed: the header's search
    // shows with them.
    tab.stGrmKolonkaDotazuPrezobraz();
    EXPECT_EQ(rows, std::vector<bool> {true});
    tab.UvolniDotaz();
    EXPECT_EQ(tab.Dotaz(), nullptr);
}

}  // namespace
