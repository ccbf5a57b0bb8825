/*
 * Tests the reading and writing of a unit's LHC header record against real Paradox tables,
 * together with the code list container, the question for the returns table and the merging of
 * stand groups by a map table. Most header tests build an LHC.DB with MakeHeader, open the module
 * with Create, fill a TLHC from it, change properties and write it back. The table has to be made
 * before the module, since opening the module adds columns to it. Results are then checked through
 * a fresh record, through a plain TTable or with pxlib, while messages come from the headless user
 * interface. The stand group tests use no module: they build a record tree and a DBF by hand.
 */
#include "forest/storage/paradox98/header98.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"
#include "forest/storage/paradox98/workingcopy98.h"

#include "forest/codes/ciselniktb.h"
#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "platform/ini/inifile.h"

#include <QDirIterator>

using namespace p98test;

namespace {

// Files below the folder, relative paths, sorted.
QStringList FilesBelow(const QString& folder)
{
    QStringList out;
    // Hidden files count too, so a leftover whose name starts with a dot is also found.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    // The iterator gives no fixed order; without sorting, two lists of the same files could
    // compare unequal.
    out.sort();
    return out;
}

// Adds the record classes and an older LHC.DB to the common fixture. A test that skips MakeHeader
// works on the fixture's own, smaller LHC.DB.
class HeaderTest : public Paradox98Test {
protected:
    void SetUp() override
    {
        Paradox98Test::SetUp();
        // The record classes are registered before a test creates its first TLHC.
        RegisterForestRecordClasses();
    }
    // An older LHC.DB without LHO (and without the columns the opening adds).
    void MakeHeader(const QVariant& puvDat)
    {
        // Row values go to the columns by position, 21 of each, so a column added here needs its
        // value at the same place. For example, LHC_MAX is the 19th column and gets the 19th
        // value, 9.
        MakeTable(m_data, QStringLiteral("LHC.DB"),
            {F("ID"), I("LHC_KOD"), S("LHC_NAZ", 40), S("LHP_OD", 4), S("LHP_DO", 4), S("Puv_Dat", 10),
                I("ETAT_TO"), I("ETAT_TV"), I("ETAT"), I("ETAT_TVYB"), S("LHP_Z_OD", 4), S("LHP_Z_DO", 4),
                S("LHP_Z_TAX", 40), S("LHP_TAX", 40), I("TEZ_PROC"), I("NOR_PAS"), I("LHC_PN_PRO"),
                I("LHC_IND"), I("LHC_MAX"), S("LHP_LIC", 20), F("MVYCH_DO40")},
            QStringLiteral("ID"),
            {{7, 601000, QString::fromUtf8("Horní Les"), "2015", "2024", puvDat, 1200, 800, 2000, 0, "2005",
                "2014", "", "", 5, 3, 1, 4, 9, "L-12", 0.12345678}});
    }
};

}  // namespace

// Takes one header through a whole cycle: read from a table without LHO, change, write, then
// inspect the file and read it again with a new module.
TEST_F(HeaderTest, HeaderReadsOlderTablesAndGainsLhoOnSave)
{
    MakeHeader(QStringLiteral("0"));
    const QStringList programBefore = FilesBelow(m_prog);
    {
        // The module lives in this inner block so that it is destroyed, and its tables released,
        // before pxlib reads the file below.
        auto m = Create();
        TLHC unit;
        ReadLHCHeaderDB98(unit, *m);
        EXPECT_EQ(unit.RId(), 7);
        EXPECT_EQ(unit.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), 601000);
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHC_NAZ")), QString::fromUtf8("Horní Les"));
        // The table has no LHO column at this point, so "N" is the reader's default and not a
        // stored value.
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHO")), QStringLiteral("N"));
        // The record calls the property PUVOD_DAT while the column is Puv_Dat; the stored "0" is
        // read as "VYR 98".
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QStringLiteral("VYR 98"));
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHP_LIC")), QStringLiteral("L-12"));
        // The stored 0.12345678 arrives rounded to six decimals.
        EXPECT_DOUBLE_EQ(unit.GetPropertyFloatByName(QStringLiteral("MVYCH_DO40")), 0.123457);
        EXPECT_EQ(unit.GetPropertyLongIntByName(QStringLiteral("LHC_MAX")), 9);

        unit.SetPropertyStringByName(QStringLiteral("LHO"), QStringLiteral("A"));
        unit.SetPropertyLongIntByName(QStringLiteral("ETAT"), 2100);
        // MakeHeader does not create LHC_KOD_ID; it is among the columns that opening the module
        // adds, so this value has a place to go, unlike LHP_Z_LIC below.
        unit.SetPropertyLongIntByName(QStringLiteral("LHC_KOD_ID"), 44);
        unit.SetPropertyStringByName(QStringLiteral("LHP_Z_LIC"), QStringLiteral("Z-3"));
        WriteLHCHeaderDB98(unit, m.get());
    }
    // The column is there, seen by pxlib, with the one row kept.
    const PxInfo px = ReadPx(Data(QStringLiteral("LHC.DB")));
    EXPECT_EQ(px.rows, 1);
    // Asserted, not just expected, because at() on the next line would throw if the column were
    // missing.
    ASSERT_EQ(px.lengths.count("LHO"), 1u);
    EXPECT_EQ(px.lengths.at("LHO"), 1);
    // The working copy lived in the writable root and is gone; the
    // program's folder was not written.
    EXPECT_EQ(FilesBelow(m_prog), programBefore);
    EXPECT_TRUE(FilesBelow(WorkingCopyRoot()).isEmpty());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();

    // A new module and an empty record make sure that the values come from the disk and not from
    // the record written above.
    auto m = Create();
    TLHC again;
    ReadLHCHeaderDB98(again, *m);
    EXPECT_EQ(again.GetPropertyStringByName(QStringLiteral("LHO")), QStringLiteral("A"));
    EXPECT_EQ(again.GetPropertyLongIntByName(QStringLiteral("ETAT")), 2100);
    EXPECT_EQ(again.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), 601000);
    EXPECT_EQ(again.GetPropertyStringByName(QStringLiteral("LHP_Z_LIC")), QString())
        << "the table has no LHP_Z_LIC: the column is skipped, not added";
    EXPECT_EQ(again.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QStringLiteral("VYR 98"));
    TTable lhc;
    lhc.SetDatabaseName(m_data);
    lhc.SetTableName(QStringLiteral("LHC.DB"));
    // The module is released before the table is opened directly, so the check sees what was left
    // in the file.
    m.reset();
    lhc.Open();
    EXPECT_EQ(lhc.FieldByName(QStringLiteral("LHC_KOD_ID")).AsInteger(), 44);
}

// Reads the same header with different stored origins: "0", with or without blanks around it, and
// an empty value give "VYR 98", while other text such as "LHP160" comes through unchanged.
TEST_F(HeaderTest, OriginOfDataDefaultsToVyr98)
{
    const struct {
        QVariant stored;
        const char* read;
    } cases[] = {{QStringLiteral("0"), "VYR 98"}, {QString(), "VYR 98"}, {QStringLiteral(" 0 "), "VYR 98"},
        {QStringLiteral("LHP160"), "LHP160"}};
    for (const auto& c : cases) {
        // Each pass makes LHC.DB anew; the module of the previous pass is already gone, as it is
        // local to the loop body.
        MakeHeader(c.stored);
        auto m = Create();
        TLHC unit;
        ReadLHCHeaderDB98(unit, *m);
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QLatin1String(c.read)) << c.read;
    }
}

// Lets the step that adds LHO fail halfway and checks that the failure costs only that column: one
// message, the working folder removed, and the changed ETAT still stored in the original table.
TEST_F(HeaderTest, LhoThatCannotBeAddedIsReportedAndTheHeaderStillWritten)
{
    MakeHeader(QStringLiteral("LHP160"));
    auto m = Create();
    const QByteArray before = [&] {
        QFile f(Data(QStringLiteral("LHC.DB")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString working;
    // The hook receives the working folder; throwing from it stands for a failure while the
    // altered table is being put back. The path is kept for the checks after the call.
    SetWorkingCopyBackHook([&](const QString& folder) {
        working = folder;
        // The copy lies in the writable root while it is worked on.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/LHC.DB")));
        throw std::runtime_error("disk full");
    });
    TLHC unit;
    ReadLHCHeaderDB98(unit, *m);
    unit.SetPropertyLongIntByName(QStringLiteral("ETAT"), 2500);
    WriteLHCHeaderDB98(unit, m.get());
    // The hook holds a reference to a local variable and throws whenever it runs, so it must be
    // removed before the test ends or it would hit later tests.
    SetWorkingCopyBackHook({});
    // The path would still be empty if the hook had not run, so this also proves that the failure
    // really took place.
    EXPECT_TRUE(working.startsWith(dx::paths::writableRoot())) << working.toStdString();
    EXPECT_FALSE(QFileInfo::exists(working));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().startsWith(QStringLiteral("Nejde přidat LHO do tabulky LHC")))
        << Messages().first().toStdString();
    // No LHO, but the header row holds the new value; no stray files.
    const PxInfo px = ReadPx(Data(QStringLiteral("LHC.DB")));
    EXPECT_EQ(px.lengths.count("LHO"), 0u);
    m.reset();
    TTable lhc;
    lhc.SetDatabaseName(m_data);
    lhc.SetTableName(QStringLiteral("LHC.DB"));
    lhc.Open();
    EXPECT_EQ(lhc.FieldByName(QStringLiteral("ETAT")).AsInteger(), 2500);
    // QDir::Hidden is needed here, as dot files would otherwise be left out of the listing and the
    // check could not fail.
    for (const QString& f : QDir(m_data).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(QLatin1Char('.'))) << f.toStdString();
    Q_UNUSED(before);
}

// A null module is answered with a message and a normal return, without an exception.
TEST_F(HeaderTest, WritingWithoutModuleOnlyTellsSo)
{
    TLHC unit;
    WriteLHCHeaderDB98(unit, nullptr);
    EXPECT_EQ(Messages(), QStringList {QString::fromUtf8("OvrV:TOvr98 je nil a nemá být")});
}

// Compares pointers, not contents: the container's slots must refer to the module's own table
// objects.
TEST_F(HeaderTest, CodeListContainerGetsTheModulesTables)
{
    MakeHeader(QStringLiteral("0"));
    auto m = Create();
    tciselnik_TB container;
    AttachCiselnikTablesOvr98(container, *m);
    EXPECT_EQ(container.SlotTable(TTbSlot::tb_OLH), m->SettingsTable(QStringLiteral("OLH")));
    EXPECT_EQ(container.SlotTable(TTbSlot::Tb_PorNP), m->SettingsTable(QStringLiteral("PorNP")));
    EXPECT_EQ(container.SlotTable(TTbSlot::tb_HZ), m->CodeList(QStringLiteral("ZPUSOB")));
    EXPECT_EQ(container.SlotTable(TTbSlot::tb_TeTy1), m->CodeList(QStringLiteral("CIS_TETY")));
    // Two slots share a single table here, so whatever moves its cursor through one slot moves it
    // for the other.
    EXPECT_EQ(container.SlotTable(TTbSlot::tb_Duv_tezb), container.SlotTable(TTbSlot::tb_OmezeniTO));
    ASSERT_NE(container.SlotTable(TTbSlot::Tb_Probir), nullptr);
    // This table is attached but not opened, so a user of the slot has to open it first.
    EXPECT_FALSE(container.SlotTable(TTbSlot::Tb_Probir)->Active());
    DetachCiselnikTablesOvr98(container, *m);
    // After detaching, every slot must be null again; otherwise the container would keep pointers
    // into a module that may be destroyed before it.
    for (int i = 0; i < int(TTbSlot::Count); ++i) EXPECT_EQ(container.SlotTable(TTbSlot(i)), nullptr) << i;
}

// Asks three times in a row, each question building on the setting left by the one before: an
// answer is stored, a cancel changes nothing, and a stored folder that does not exist is replaced
// in the offer.
TEST_F(HeaderTest, ReturnsTableIsAskedForAndRemembered)
{
    const QString ini = DvxIniPath();
    const QString folder = m_tmp.filePath(QStringLiteral("navraty"));
    QDir().mkpath(folder);
    dx::ini::TIniFile(ini).WriteString(QStringLiteral("DATABASE"), QStringLiteral("NAVRAT"),
        QDir::toNativeSeparators(folder) + QStringLiteral("\\navrat.DBF"));
    // The answer is queued before the call that asks for it. It ends in a backslash, and the
    // result below must not contain a doubled one.
    m_ui.queueInput(QStringLiteral("D:\\LES\\NAVRATY\\"));
    EXPECT_EQ(AskNavratDatabase(), QStringLiteral("D:\\LES\\NAVRATY\\navrat.DBF"));
    const auto asked = m_ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QString::fromUtf8("Vyhledej databázi návraty ."));
    EXPECT_EQ(asked[0].text, QStringLiteral("Navrat.DBF"));
    // Only the folder part of the stored path is offered, without the file name.
    EXPECT_EQ(asked[0].defaultValue, QDir::toNativeSeparators(folder));
    EXPECT_EQ(
        dx::ini::TIniFile(ini).ReadString(QStringLiteral("DATABASE"), QStringLiteral("NAVRAT"), QString()),
        QStringLiteral("D:\\LES\\NAVRATY\\navrat.DBF"));

    // Cancelled: nothing, the setting stays.
    m_ui.queueInput(std::nullopt);
    EXPECT_EQ(AskNavratDatabase(), QString());
    EXPECT_EQ(
        dx::ini::TIniFile(ini).ReadString(QStringLiteral("DATABASE"), QStringLiteral("NAVRAT"), QString()),
        QStringLiteral("D:\\LES\\NAVRATY\\navrat.DBF"));
    // A folder that is not there is offered as "C:\".
    m_ui.queueInput(std::nullopt);
    // The setting still names D:\LES\NAVRATY from the first answer, which is the missing folder
    // this case needs.
    AskNavratDatabase();
    EXPECT_EQ(
        m_ui.interactions(dx::ui::Interaction::Kind::InputText).back().defaultValue, QStringLiteral("C:\\"));
}

namespace {

// Compartment 12, sub-compartment a, stands 1 and 2, each with stand groups
// 1, 2 and 3 holding one storey each (marks 1, 2 and 3).
std::unique_ptr<TLHC> Compartment(const QString& part)
{
    // After SetNovyPrvek the plain accessor (Oddeleni, Dilec, Porost and so on) returns the new
    // element, so each element is fetched and filled before its next sibling is added. The caller
    // owns the whole tree through the returned pointer.
    auto lhc = std::make_unique<TLHC>();
    lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("12"));
    TOddeleni* o = lhc->Oddeleni();
    o->SetODD(12);
    o->DilecMN()->SetNovyPrvek(part);
    TDilec* d = o->Dilec();
    d->SetDIL(part);
    for (const char* por : {"1", "2"}) {
        d->PorostMN()->SetNovyPrvek(QLatin1String(por));
        TPorost* p = d->Porost();
        p->SetPOR(QLatin1String(por));
        for (const char* g : {"1", "2", "3"}) {
            p->PorostniSkupinaMN()->SetNovyPrvek(QLatin1String(g));
            TPorostniSkupina* psk = p->PorostniSkupina();
            psk->SetPSK(QLatin1String(g));
            psk->EtazMN()->SetNovyPrvek(QLatin1String(g));
            psk->Etaz()->SetETAZ(QLatin1String(g));
        }
    }
    return lhc;
}

// Creates the table and appends the rows, setting values by column position. The caller uses the
// same path for several cases, so each call has to start from a newly created table.
void MakeDbf(
    const QString& path, const std::vector<TFieldDef>& fields, const std::vector<std::vector<QVariant>>& rows)
{
    TTable t;
    t.SetDatabaseName(QFileInfo(path).path());
    t.SetTableName(QFileInfo(path).fileName());
    t.SetFieldDefs(fields);
    t.CreateTable();
    t.Open();
    for (const auto& row : rows) {
        t.Append();
        for (size_t i = 0; i < row.size(); ++i) t.Fields(int(i)).SetValue(row[i]);
        t.Post();
    }
}

// Names of the stand's groups in container order. Blanks are removed because the marks inside a
// name are padded, which would spoil a comparison with "3/2/1".
QStringList Groups(TPorost* p)
{
    QStringList out;
    for (int i = 0; i < p->PorostniSkupinaMN()->Count(); ++i)
        out << dynamic_cast<TPorostniSkupina*>(p->PorostniSkupinaMN()->Get(i))
                   ->PSK()
                   .remove(QLatin1Char(' '));
    return out;
}

}  // namespace

// Runs AddMapSkupinyToOddeleni on a new tree and a new map table per case. A row applies when its
// compartment and sub-compartment mark both match: with compartment 12, rows for 1 and 120 must do
// nothing. In the case "in SKUPINA order", "1/2" is handled before "3/1" although stored after it,
// so groups 1 and 2 become "2/1" and 3 remains alone.
TEST_F(HeaderTest, StandGroupsAreMergedByTheMapTable)
{
    const struct {
        const char* name;
        const char* markColumn;  // the column holding the sub-compartment mark
        const char* part;
        std::vector<std::vector<QVariant>> rows;  // ODDELENI, mark, SKUPINA
        QStringList groups;                       // of stand 1 afterwards
    } cases[] = {
        {"merge", "POROST", "a", {{12, "a", "1/2/3"}}, {QStringLiteral("3/2/1")}},
        {"alone", "POROST", "a", {{12, "a", "1"}},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"other compartment", "POROST", "a", {{1, "a", "1/2/3"}, {120, "a", "1/2"}},
            {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"dilec fallback", "DILEC", "a", {{12, "a", "2/3"}}, {QStringLiteral("1"), QStringLiteral("3/2")}},
        {"in SKUPINA order", "POROST", "a", {{12, "a", "3/1"}, {12, "a", "1/2"}},
            {QStringLiteral("2/1"), QStringLiteral("3")}},
        // A designation that would end up inside query text is only compared.
        {"odd designation", "POROST", "and", {{12, "and", "1/3"}, {12, "a", "1/2"}},
            {QStringLiteral("3/1"), QStringLiteral("2")}},
        {"quote", "POROST", "'", {{12, "'", "2/1"}, {12, "a", "1/3"}},
            {QStringLiteral("2/1"), QStringLiteral("3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_tmp.filePath(QStringLiteral("DET.BLK"));
        QDir().mkpath(folder);
        MakeDbf(folder + QStringLiteral("/P0110.DBF"), {F("ODDELENI"), S(c.markColumn, 3), S("SKUPINA", 20)},
            c.rows);
        auto lhc = Compartment(QLatin1String(c.part));
        // The table was created with a forward slash, but its path is passed with a backslash, so
        // the function has to cope with Windows separators.
        AddMapSkupinyToOddeleni(folder + QStringLiteral("\\P0110.DBF"), *lhc->Oddeleni());
        TDilec* d = lhc->Oddeleni()->Dilec();
        // A map row names no stand, so stand 2 must end up with the same groups as stand 1.
        for (int s = 0; s < 2; ++s) {
            TPorost* p = dynamic_cast<TPorost*>(d->PorostMN()->Get(s));
            QStringList got = Groups(p);
            // Both lists are sorted because only the set of groups matters here, not their order
            // in the container.
            got.sort();
            QStringList want = c.groups;
            want.sort();
            EXPECT_EQ(got, want) << "stand " << s + 1;
        }
        // Every storey is still there, in some group.
        int storeys = 0;
        TPorost* p = dynamic_cast<TPorost*>(d->PorostMN()->Get(0));
        for (int g = 0; g < p->PorostniSkupinaMN()->Count(); ++g)
            storeys += dynamic_cast<TPorostniSkupina*>(p->PorostniSkupinaMN()->Get(g))->EtazMN()->Count();
        // Each of the three groups started with one storey; merging must move storeys and not drop
        // or double them.
        EXPECT_EQ(storeys, 3);
    }
}

// Checks the name that PSKzEtazi3 builds from the storeys of a group: distinct marks joined by
// "/", in descending order. It uses no fixture, so it registers the classes and installs the
// headless interface itself.
TEST(HeaderMerge, StoreyMarksOfAGroup)
{
    RegisterForestRecordClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    TPorostniSkupina g;
    // The repeated "1" must appear once in the result. "10" shows the effect of the padding: as
    // bare text "2" sorts above "10", while the padded marks come out as 10, 2, 1.
    for (const char* e : {"2", "1", "1", "10"}) {
        g.EtazMN()->SetNovyPrvekVzdy(QLatin1String(e));
        dynamic_cast<TEtaz*>(g.EtazMN()->Get(g.EtazMN()->Count() - 1))->SetETAZ(QLatin1String(e));
    }
    QStringList marks = PSKzEtazi3(g).split(QLatin1Char('/'));
    ASSERT_EQ(marks.size(), 3);
    for (QString& m : marks) m = m.trimmed();
    // Descending by character codes of the normalised marks (" 2 " < "10 ").
    EXPECT_EQ(marks, (QStringList {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1")}));
}

// A value that does not fit its column is reported by column name and left out, and the other
// values of the same write still reach the table. The second half checks that a read-only module
// refuses the write with an exception instead of a message.
TEST_F(HeaderTest, AValueItsColumnCannotTakeIsReportedAndTheRestStored)
{
    MakeHeader(QStringLiteral("0"));
    auto m = Create();
    TLHC unit;
    ReadLHCHeaderDB98(unit, *m);
    unit.SetPropertyStringByName(QStringLiteral("KU_DATUM"), QStringLiteral("nikdy"));
    unit.SetPropertyLongIntByName(QStringLiteral("LHC_IND_TV"), 17);
    WriteLHCHeaderDB98(unit, m.get());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().contains(QStringLiteral("KU_DATUM"))) << Messages().first().toStdString();
    TLHC back;
    ReadLHCHeaderDB98(back, *m);
    EXPECT_EQ(back.GetPropertyLongIntByName(QStringLiteral("LHC_IND_TV")), 17);
    EXPECT_EQ(back.GetPropertyStringByName(QStringLiteral("LHO")), QStringLiteral("N"));
    EXPECT_EQ(back.GetPropertyStringByName(QStringLiteral("KU_DATUM")), QString());

    TOvr98Options o = Options();
    o.readOnly = true;
    // The writable module is released before the same folder is opened read-only.
    m.reset();
    auto readOnly = Create(o);
    EXPECT_THROW(WriteLHCHeaderDB98(unit, readOnly.get()), Exception);
}

// Columns that the table lacks must not stop the reading: a missing name gives an empty string,
// while LHO and PUVOD_DAT fall back to "N" and "VYR 98".
TEST_F(HeaderTest, AHeaderOfFewColumnsReadsWhatItHas)
{
    auto m = Create();  // LHC.DB of the fixture: ID, LHC_KOD and what opening adds
    TLHC unit;
    ReadLHCHeaderDB98(unit, *m);
    EXPECT_EQ(unit.RId(), 1);
    EXPECT_EQ(unit.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), 123);
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHC_NAZ")), QString());
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHO")), QStringLiteral("N"));
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QStringLiteral("VYR 98"));
}
