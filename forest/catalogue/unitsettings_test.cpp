// The unit's settings file identifi.ini: defaults, conversions, the raster
// list, the written file as plain bytes, the whole-file replacement and the
// naming of new auxiliary folders.
#include "core/registration.h"
#include "core/stream/registration.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/catalogue/extents.h"
#include "forest/catalogue/replacefile.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Spelled out again because the constant in unitsettings.cpp sits in an unnamed namespace and
// cannot be reached from here.
const QString kSection = QStringLiteral("LHC_pomocnych_Souboru");

// Gives each test an empty auxiliary folder in a temporary directory of its own and a user
// interface that records messages instead of showing them, so a test can check both the files and
// what the user was told.
class UnitSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run before each test of the fixture, so a test run alone has its classes registered. The
        // calls must therefore bear being repeated within one process.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterCatalogueItemClasses();
        // A failed ASSERT here makes the test framework skip the test body, so the tests can count
        // on the folder being there.
        ASSERT_TRUE(m_dir.isValid());
        m_pom = m_dir.path() + QStringLiteral("/1234_1.pom");
        ASSERT_TRUE(QDir().mkpath(m_pom));
    }
    QString Ini() const { return m_pom + QStringLiteral("/identifi.ini"); }
    // A fixture file written key by key (code page 1250 through the INI layer).
    void WriteKeys(const std::vector<std::pair<QString, QString>>& keys)
    {
        // Adds to a file that is already there, so keys from an earlier call stay. Tests that need
        // a clean file remove it first.
        dx::ini::TIniFile ini(Ini());
        for (const auto& [k, v] : keys) ini.WriteString(kSection, k, v);
    }
    // Makes a new item each time with only its folder set, so what a test sees comes from the file
    // and the reader's defaults and not from an item used earlier.
    std::unique_ptr<TpolozkaSeznamuCelku> Read()
    {
        auto item = std::make_unique<TpolozkaSeznamuCelku>();
        item->AdresarPomDat_SC = m_pom;
        item->NactizAdresarePomDat();
        return item;
    }
    // The marker text keeps a file that cannot be opened apart from an empty one and shows up in
    // the output of a failed comparison.
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden and system files are listed too, so a temporary file left behind by a replacement
    // would be seen.
    QStringList Entries() const { return QDir(m_pom).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir m_dir;
    QString m_pom;
    HeadlessUi m_ui;
    // Declared after m_ui because members are destroyed in reverse order: the scope that refers to
    // the recorder has to end before the recorder does.
    ScopedUi m_scoped {m_ui};
};

// These are the defaults of the reader, not the starting values of a new item. An item that was
// never read writes ZobrazovatRastry=NE, as WrittenFileReadsBackLineByLine shows, while reading a
// missing file gives true.
TEST_F(UnitSettings, MissingFileGivesTheDefaults)
{
    auto item = Read();
    EXPECT_EQ(item->LHC_KOD_Sc, 0);
    // An absent key means the own folder. A key present but empty reads as blank, which
    // SharedFolderIsReadRelativeToTheCatalogueRoot checks.
    EXPECT_EQ(item->AdresarSpolecnychPomDat_SC, m_pom);
    EXPECT_FALSE(item->NasobneRastry_SC);
    EXPECT_TRUE(item->ZobrazovatRastry_SC);
    EXPECT_TRUE(item->ZobrazovatRastryNahore_SC);
    EXPECT_TRUE(item->ZobrazovatVrstevnice_SC);
    EXPECT_FALSE(item->NacitatMapuCelLHC_SC);
    EXPECT_TRUE(item->NacitatVrstevnice_SC);
    EXPECT_FALSE(item->SouvisleZobrazeni_SC);
    EXPECT_EQ(item->VirtualScale_SC, 5000);
    EXPECT_EQ(item->VychDo40_SC, Ano);
    EXPECT_EQ(item->RamcSmern_SC, Ano);
    EXPECT_EQ(item->AdresaNeniSoucastiJmena_SC, RozhodniSeSam);
    EXPECT_EQ(item->BarvaTisku(), kBarvaBila);
    EXPECT_TRUE(item->Osnovy_SC);
    EXPECT_FALSE(item->LHEvidence_SC);
    EXPECT_EQ(item->Odkornene_SC1, QStringLiteral("VYBRAT"));
    EXPECT_TRUE(item->Viditelny);
    // The map kind is filled in only for an item with a map folder, and there is none here.
    EXPECT_EQ(item->TypMapyLHP_St_SC, QString());
    EXPECT_EQ(item->AdresarRastruMN()->Count(), 0);
    EXPECT_EQ(item->ObdelnikyMN(), nullptr);
    // Neither a missing identifi.ini nor a missing Obdelni.Kvr is an error for the user.
    EXPECT_TRUE(m_ui.texts(Interaction::Kind::Message).isEmpty());
}

TEST_F(UnitSettings, ValuesConvertAsTheFileStatesThem)
{
    using Check = std::function<bool(TpolozkaSeznamuCelku&)>;
    // One row holds the keys to write and a check of the single field they affect; the text names
    // the row when its check fails.
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> keys;
        Check check;
    };
    // The rows hold the less obvious conversions. Flags need the exact "ANO" except NasobneRastry,
    // numbers keep their digits alone, and 99999999999, too large for 32 bits, gives 0 rather than
    // a clipped value. Print options ignore case but colour names do not, so "Žlutá" falls back to
    // white.
    const std::vector<Case> cases = {
        {"NasobneRastry is compared in upper case", {{"NasobneRastry", "ano"}},
            [](auto& i) { return i.NasobneRastry_SC; }},
        {"other flags compare exactly", {{"Viditelny", "ano"}}, [](auto& i) { return !i.Viditelny; }},
        {"Viditelny=NE detaches", {{"Viditelny", "NE"}}, [](auto& i) { return !i.Viditelny; }},
        {"ZobrazovatRastry=Ano is not ANO", {{"ZobrazovatRastry", "Ano"}},
            [](auto& i) { return !i.ZobrazovatRastry_SC; }},
        {"digits of a code", {{"LHC_KOD", "12a"}}, [](auto& i) { return i.LHC_KOD_Sc == 12; }},
        {"minus sign dropped", {{"LHC_KOD_ID", "-77"}}, [](auto& i) { return i.LHC_KOD_ID_Sc == 77; }},
        {"no digits", {{"VirtualScale", "velke"}}, [](auto& i) { return i.VirtualScale_SC == 0; }},
        {"too many digits", {{"LHC_KOD", "99999999999"}}, [](auto& i) { return i.LHC_KOD_Sc == 0; }},
        {"map kind for a map folder", {{"AdresarMapy", "D:\\MAPY"}},
            [](auto& i) { return i.TypMapyLHP_St_SC == QStringLiteral("Orvik"); }},
        {"map kind kept", {{"AdresarMapy", "D:\\MAPY"}, {"TypMapyLHP_St", "Kavra"}},
            [](auto& i) { return i.TypMapyLHP_St_SC == QStringLiteral("Kavra"); }},
        {"print option in any case", {{"Zavazna_vychova_do_40", "NETISKNOUT"}},
            [](auto& i) { return i.VychDo40_SC == Ne; }},
        {"unknown print option", {{"Ramcove_Smernice", "asi"}},
            [](auto& i) { return i.RamcSmern_SC == RozhodniSeSam; }},
        {"known colour", {{"Barva_tisku_v_sep_HK", QStringLiteral("šedá")}},
            [](auto& i) { return i.BarvaTisku() == kBarvaSeda; }},
        {"unknown colour is white", {{"Barva_tisku_v_sep_HK", QStringLiteral("modrá")}},
            [](auto& i) { return i.BarvaTisku() == kBarvaBila; }},
        {"colour names compare exactly", {{"Barva_tisku_v_sep_HK", QStringLiteral("Žlutá")}},
            [](auto& i) { return i.BarvaTisku() == kBarvaBila; }},
        {"shared folder as written", {{"AdresarSpolecnychPomDat", "/net/pom"}},
            [](auto& i) { return i.AdresarSpolecnychPomDat_SC == QStringLiteral("/net/pom"); }},
    };
    for (const Case& c : cases) {
        // Without this, keys of earlier rows would stay in the file and could decide a later one.
        QFile::remove(Ini());
        WriteKeys(c.keys);
        auto item = Read();
        EXPECT_TRUE(c.check(*item)) << c.what;
    }
}

TEST_F(UnitSettings, RasterListEndsAtTheFirstMissingFolder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> keys;
        QStringList folders;
        QStringList colours;
    };
    // Colours come back with a leading "$" whether or not the file has it, and a missing colour
    // reads as empty text. In the second row the folder at index 2 is never reached, because index
    // 1 is missing.
    const std::vector<Case> cases = {
        {"two and an empty end",
            {{"AdresarRastru0", "/r/a"}, {"BarvaRastru0", "FF0000"}, {"VrstvaRastru0", "ortofoto"},
                {"AdresarRastru1", "/r/b"}, {"BarvaRastru1", "$00FF00"}, {"AdresarRastru2", ""}},
            {"/r/a", "/r/b"}, {"$FF0000", "$00FF00"}},
        {"a gap ends the list", {{"AdresarRastru0", "/r/a"}, {"AdresarRastru2", "/r/c"}}, {"/r/a"}, {""}},
        {"read whatever NasobneRastry says", {{"NasobneRastry", "NE"}, {"AdresarRastru0", "/r/a"}}, {"/r/a"},
            {""}},
        {"none", {{"AdresarRastru1", "/r/b"}}, {}, {}},
    };
    for (const Case& c : cases) {
        // A raster key left by the row before could fill a gap that this row depends on.
        QFile::remove(Ini());
        WriteKeys(c.keys);
        auto item = Read();
        TAdresarRastruMN* set = item->AdresarRastruMN();
        QStringList folders, colours;
        for (int i = 0; i < set->Count(); ++i) {
            folders << set->At(i)->adresarRastru;
            colours << set->At(i)->BarvaRastru();
        }
        EXPECT_EQ(folders, c.folders) << c.what;
        EXPECT_EQ(colours, c.colours) << c.what;
    }
    // Reading again replaces the list rather than adding to it.
    auto item = Read();
    item->NactizAdresarePomDat();
    EXPECT_EQ(item->AdresarRastruMN()->Count(), 0);
}

TEST_F(UnitSettings, WrittenFileReadsBackLineByLine)
{
    // The item is filled directly and never read, so fields not set here are written with the
    // starting values of a new item. That is why most flags appear as NE in the expected lines.
    TpolozkaSeznamuCelku item;
    item.AdresarPomDat_SC = m_pom;
    item.LHC_KOD_Sc = 1234;
    item.LHC_NAZ_Sc = QStringLiteral("Lesní správa Žďár");
    item.LHP_OD_Sc = QStringLiteral("2020");
    item.LHP_DO_Sc = QStringLiteral("2029");
    item.AdresarMapy_SC = QStringLiteral("D:\\MAPY");
    item.NasobneRastry_SC = true;
    item.VirtualScale_SC = 10000;
    item.VychDo40_SC = Ne;
    item.AdresaNeniSoucastiJmena_SC = RozhodniSeSam;
    item.SetColorStr_SC(QStringLiteral("žlutá"));
    item.Viditelny = false;
    for (const char* folder : {"/r/a", "/r/b"}) {
        // Handed over to the item's set by AddElement and not deleted here.
        auto* r = new TAdresarRastru();
        r->adresarRastru = QString::fromLatin1(folder);
        // Given without "$" but expected in the file as "$FF00FF".
        r->SetBarvaRastru(QStringLiteral("FF00FF"));
        item.AdresarRastruMN()->AddElement(r);
    }
    ASSERT_TRUE(item.UlozDoPomDat());
    EXPECT_TRUE(m_ui.texts(Interaction::Kind::Message).isEmpty());

    // Plain lines of code page 1250, in the order written.
    QList<QByteArray> lines = Bytes(Ini()).split('\n');
    // Splitting at the line feed leaves a carriage return on each line. Trimming removes it and
    // blank lines are dropped, so this test compares keys, values and order but not the line
    // endings.
    for (QByteArray& l : lines) l = l.trimmed();
    lines.removeAll(QByteArray());
    // The order is that of the put calls in UlozDoPomDat, so a key added or moved there has to be
    // added or moved here. Letters with accents are single bytes of the code page: "Ž" is 8E and
    // "á" is E1. A \x escape takes in every hexadecimal digit after it, so a byte followed by a
    // letter from a to f would need the literal split in two.
    const QList<QByteArray> expected = {
        "[LHC_pomocnych_Souboru]",
        // The own folder, relative to the catalogue's root that holds it.
        "AdresarSpolecnychPomDat=1234_1.pom",
        "LHC_KOD=1234",
        "LHC_NAZ=Lesn\xED spr\xE1va \x8E\xEF\xE1r",
        "LHP_OD=2020",
        "LHP_DO=2029",
        "AdresarObecnychDat=",
        "AdresarMapy=D:\\MAPY",
        "AdresarRastru=",
        "NasobneRastry=ANO",
        "AdresarRastru0=/r/a",
        "BarvaRastru0=$FF00FF",
        "VrstvaRastru0=",
        "AdresarRastru1=/r/b",
        "BarvaRastru1=$FF00FF",
        "VrstvaRastru1=",
        "AdresarRastru2=",
        "AdresarVrstevnic=",
        "TypDatLHP_St=",
        "TypMapyLHP_St=",
        "LHC_KOD_ID=0",
        "ZobrazovatRastry=NE",
        "ZobrazovatRastryNahore=NE",
        "ZobrazovatVrstevnice=NE",
        "NacitatMapuCelLHC=NE",
        "NacitatVrstevnice=NE",
        "SouvisleZobrazeni=NE",
        "VirtualScale=10000",
        "LHC_KOD_P0110=0",
        "Zavazna_vychova_do_40=netisknout",
        "Ramcove_Smernice=tisknout",
        "AdresaNeniSoucastiJmena=podle dat",
        "Barva_tisku_v_sep_HK=\x9Elut\xE1",
        "Pracovat_s_majetky_osnovy=NE",
        "Vest_Lesni_hospodarskou_Evidenci=NE",
        "Zobrazovat_Odkornene=",
        "Viditelny=NE",
    };
    EXPECT_EQ(lines, expected);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(Entries(), QStringList {QStringLiteral("identifi.ini")});

    // The item read back has a map folder but an empty map kind, so the reader sets the kind to
    // "Orvik". The second save below shows that value reaching the file.
    auto back = Read();
    EXPECT_EQ(back->LHC_NAZ_Sc, item.LHC_NAZ_Sc);
    EXPECT_EQ(back->BarvaTisku(), kBarvaZluta);
    EXPECT_EQ(back->VychDo40_SC, Ne);
    EXPECT_FALSE(back->Viditelny);
    EXPECT_EQ(back->AdresarRastruMN()->Count(), 2);
    // The map kind the reader fills in is written back.
    ASSERT_TRUE(back->UlozDoPomDat());
    EXPECT_TRUE(Bytes(Ini()).contains("TypMapyLHP_St=Orvik"));
}

// The shared folder as the file names it: relative to the catalogue's root
// (the folder holding the auxiliary folder), or absolute; an absolute one
// of the older files that names this folder's name in a root that is gone
// is this folder, moved with its root (a root that still exists, without
// the unit's data folder, is another computer's or a network folder).
TEST_F(UnitSettings, SharedFolderIsReadRelativeToTheCatalogueRoot)
{
    // The parent of m_pom is the catalogue's root here, the folder that relative names are
    // resolved against.
    const QString root = m_dir.path();
    // Makes a folder with the own folder's name under another root that does exist, so the row
    // naming it differs from the row whose root is gone.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/jinde/1234_1.pom")));
    struct Case {
        QString stored;
        QString read;
    };
    // The two absolute rows ending in 1234_1.pom differ in one thing: the first folder does not
    // exist and so becomes m_pom, while the one under "jinde" exists and no data folder is stated,
    // so it stays. "/sit/5_1.pom" does not exist either but bears another name, so it is kept as
    // written.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("1234_1.pom"), m_pom},
        {QStringLiteral("spolecne\\pom"), root + QStringLiteral("/spolecne/pom")},
        {m_pom, m_pom},
        {QStringLiteral("/zmizely-koren-dendrix/1234_1.pom"), m_pom},
        {root + QStringLiteral("/jinde/1234_1.pom"), root + QStringLiteral("/jinde/1234_1.pom")},
        {QStringLiteral("/sit/5_1.pom"), QStringLiteral("/sit/5_1.pom")},
    };
    for (const Case& c : cases) {
        // The file is not removed between rows; writing the same key again replaces its value, and
        // no other key is used.
        WriteKeys({{QStringLiteral("AdresarSpolecnychPomDat"), c.stored}});
        EXPECT_EQ(Read()->AdresarSpolecnychPomDat_SC, c.read) << qPrintable(c.stored);
    }
    // Written back: inside the catalogue's root relative, elsewhere absolute.
    QTemporaryDir elsewhere;
    // A real directory is needed, because the save makes the shared folder and would fail where it
    // cannot be created.
    ASSERT_TRUE(elsewhere.isValid());
    const QString network = elsewhere.path() + QStringLiteral("/5_1.pom");
    TpolozkaSeznamuCelku item;
    item.AdresarPomDat_SC = m_pom;
    for (const auto& [shared, written] : std::vector<std::pair<QString, QByteArray>> {
             {root + QStringLiteral("/spolecne"), "spolecne"}, {network, QFile::encodeName(network)}}) {
        item.AdresarSpolecnychPomDat_SC = shared;
        ASSERT_TRUE(item.UlozDoPomDat());
        // The line feed in front and the line end behind tie the match to the whole line, so an
        // absolute path that merely ends in "spolecne" would not pass.
        EXPECT_TRUE(Bytes(Ini()).contains("\nAdresarSpolecnychPomDat=" + written + "\r\n"))
            << Bytes(Ini()).constData();
    }
}

TEST_F(UnitSettings, RewritingKeepsWhatItDoesNotWrite)
{
    // Written as raw bytes and not through the INI layer, so the file can hold a foreign section
    // and a colour name the program does not know.
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[Jina]\r\nklic=hodnota\r\n[LHC_pomocnych_Souboru]\r\nNasobneRastry=ANO\r\nAdresarRastru0=/r/a\r\n"
        "AdresarRastru1=/r/b\r\nAdresarRastru2=/r/c\r\nBarva_tisku_v_sep_HK=modr\xE1\r\n");
    f.close();
    auto item = Read();
    ASSERT_EQ(item->AdresarRastruMN()->Count(), 3);
    // With the flag off the save writes no raster folders and no end mark, so the three old
    // entries must still be in the file.
    item->NasobneRastry_SC = false;
    ASSERT_TRUE(item->UlozDoPomDat());

    const QByteArray bytes = Bytes(Ini());
    EXPECT_TRUE(bytes.contains("klic=hodnota"));
    EXPECT_TRUE(bytes.contains("NasobneRastry=NE"));
    EXPECT_TRUE(bytes.contains("AdresarRastru2=/r/c"));
    // The unknown colour was read as white, and the save puts the name of white in place of the
    // old text.
    EXPECT_TRUE(bytes.contains("Barva_tisku_v_sep_HK=b\xEDl\xE1"));
    // The reader does not look at NasobneRastry when it loads the list, so all three folders come
    // back although the file now says NE.
    EXPECT_EQ(Read()->AdresarRastruMN()->Count(), 3);
}

TEST_F(UnitSettings, AFailedReplacementLeavesTheOldFile)
{
    WriteKeys({{"LHC_KOD", "1234"}, {"LHC_NAZ", "stary"}});
    const QByteArray before = Bytes(Ini());
    // The callback throws after it has already changed a key, so the old bytes can only remain if
    // that change went to a separate file. The exception has to reach the caller, since
    // UlozDoPomDat depends on it to report the failure.
    EXPECT_THROW(ReplaceFileWhole(Ini(), true,
                     [](const QString& temp) {
                         dx::ini::TIniFile ini(temp);
                         ini.WriteString(kSection, QStringLiteral("LHC_NAZ"), QStringLiteral("novy"));
                         throw Exception(QStringLiteral("disk full"));
                     }),
        Exception);
    EXPECT_EQ(Bytes(Ini()), before);
    // The temporary file must be gone after a failure as well.
    EXPECT_EQ(Entries(), QStringList {QStringLiteral("identifi.ini")});

    // A successful one replaces it whole.
    ReplaceFileWhole(Ini(), false, [](const QString& temp) {
        QFile f(temp);
        // ASSERT_TRUE can stand in this lambda because it returns nothing. On failure it leaves
        // the lambda only, and the code after the call still runs.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("novy");
    });
    EXPECT_EQ(Bytes(Ini()), QByteArray("novy"));
    EXPECT_EQ(Entries(), QStringList {QStringLiteral("identifi.ini")});
}

TEST_F(UnitSettings, WriteFailuresAreReportedAndStopTheSave)
{
    // The settings folder is a file: nothing can be written there.
    const QString blocked = m_dir.path() + QStringLiteral("/9_1.pom");
    {
        // Opening for writing creates the empty file, and the end of the block closes it before
        // the save runs into it.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TpolozkaSeznamuCelku item;
    item.AdresarPomDat_SC = blocked;
    EXPECT_FALSE(item.UlozDoPomDat());
    QStringList shown = m_ui.texts(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(
        QStringLiteral("chyba v UlozDoPomDat ") + blocked + QStringLiteral("/identifi.ini")))
        << shown[0].toStdString();
    // "12b" is the first mark added inside the callback. Its absence shows that the replacement
    // failed before any key was written.
    EXPECT_FALSE(shown[0].contains(QStringLiteral("12b")));

    // The shared folder cannot be made: the settings are written, the steps
    // reached are named.
    m_ui.clear();
    TpolozkaSeznamuCelku shared;
    shared.AdresarPomDat_SC = m_pom;
    // A folder below a plain file cannot be made, while the settings folder itself is sound, so
    // only the step after the settings file fails.
    shared.AdresarSpolecnychPomDat_SC = blocked + QStringLiteral("/sdilene");
    EXPECT_FALSE(shared.UlozDoPomDat());
    shown = m_ui.texts(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    // "12a10" is added just before the shared folder is made and "12a11" just after, so the pair
    // pins the failure to that one step.
    EXPECT_TRUE(shown[0].contains(QStringLiteral("12a10"))) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(QStringLiteral("12a11")));
    // The settings file is complete before the shared folder is tried and is not taken back when
    // that fails.
    EXPECT_TRUE(QFile::exists(Ini()));
}

TEST_F(UnitSettings, NewFolderTakesTheFirstFreeNumberOfItsOwnCode)
{
    struct Case {
        const char* what;
        qint32 code;
        QStringList existing;
        QString made;
    };
    // Whole names are compared, so for code 12 neither "123_1.pom" nor "12_1.pom.bak" takes the
    // number 1. A name differing only in case does count as taken, and a free lower number is used
    // even when a higher one exists.
    const std::vector<Case> cases = {
        {"after 1 and 2", 1234, {"1234_1.pom", "1234_2.pom"}, "1234_3.pom"},
        {"a free first number", 1234, {"1234_2.pom"}, "1234_1.pom"},
        {"another case of the name counts", 1234, {"1234_1.POM"}, "1234_2.pom"},
        {"a longer code is another unit", 12, {"123_1.pom", "12_1.pom.bak"}, "12_1.pom"},
        {"nothing yet", 77, {}, "77_1.pom"},
    };
    for (const Case& c : cases) {
        // A new root for each row, so folders made for one row cannot take numbers from the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const QString& e : c.existing) ASSERT_TRUE(QDir(root.path()).mkdir(e));
        TpolozkaSeznamuCelku item;
        item.LHC_KOD_Sc = c.code;
        ASSERT_TRUE(item.ZalozAdresarPomDat(root.path())) << c.what;
        EXPECT_EQ(item.AdresarPomDat_SC, root.path() + QLatin1Char('/') + c.made) << c.what;
        EXPECT_TRUE(QFileInfo(item.AdresarPomDat_SC).isDir()) << c.what;
    }
}

TEST_F(UnitSettings, SavingWithoutAFolderMakesOneInTheWritableRoot)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    dx::paths::setWritableRoot(root.path());
    // The writable root is a setting of the whole process, so it must be put back even when an
    // ASSERT leaves the test early, which a destructor ensures. Being declared after root, it runs
    // before the temporary directory is removed.
    struct Restore {
        ~Restore() { dx::paths::setWritableRoot(QString()); }
    } restore;
    TpolozkaSeznamuCelku item;
    item.LHC_KOD_Sc = 601000;
    // Blanks alone count as no folder. The item has no owner to name a root either, so the
    // writable root is used.
    item.AdresarPomDat_SC = QStringLiteral("  ");
    ASSERT_TRUE(item.UlozDoPomDatVcetneAdresare());
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/601000_1.pom/identifi.ini")));
    // A second registration of the same unit gets a folder of its own.
    TpolozkaSeznamuCelku again;
    // The same code finds 601000_1.pom taken and moves on to number 2, so the first item's
    // settings are not overwritten.
    again.LHC_KOD_Sc = 601000;
    ASSERT_TRUE(again.UlozDoPomDatVcetneAdresare());
    EXPECT_TRUE(again.AdresarPomDat_SC.endsWith(QStringLiteral("/601000_2.pom")));
}

// Uses no fixture because it touches no files, so it has to register the classes itself.
TEST(PrintSettings, OptionsAndColoursByText)
{
    RegisterCoreClasses();
    RegisterCatalogueItemClasses();
    // Each option must survive the trip to text and back, since the settings file stores the text.
    for (TAnoNeRozhodniSeSam v : {Ano, Ne, RozhodniSeSam})
        EXPECT_EQ(PrintOptionFromText(PrintOptionText(v)), v);
    EXPECT_EQ(PrintOptionText(RozhodniSeSam), QStringLiteral("podle dat"));
    for (quint32 c : {kBarvaZluta, kBarvaZelena, kBarvaBila, kBarvaSeda})
        EXPECT_EQ(PrintColourFromName(PrintColourName(c)), c);
    // A value outside the four named colours gives "neznam". A new item is in that state, which is
    // why UlozDoPomDat replaces this text with the name of white.
    EXPECT_EQ(PrintColourName(0), QStringLiteral("neznam"));
    TpolozkaSeznamuCelku item;
    EXPECT_EQ(item.ColorStr_SC(), QStringLiteral("neznam"));
    // Setting the option by property name goes through the same kind of text conversion as the
    // file, so the capital letter does not matter.
    item.SetPropertyStringByName(QStringLiteral("VychDo40Str_SC"), QStringLiteral("Netisknout"));
    EXPECT_EQ(item.VychDo40_SC, Ne);
    item.LHC_KOD_Sc = 1234;
    // The property gives LHC_KOD while LHC_KOD_P0110 is still 0, and the latter once it is set:
    // first 1234, then 5678.
    EXPECT_EQ(item.GetPropertyLongIntByName(QStringLiteral("LHC_KOD_nebo_P0110_KOD_SC")), 1234);
    item.LHC_KOD_P0110_SC = 5678;
    EXPECT_EQ(item.GetPropertyLongIntByName(QStringLiteral("LHC_KOD_nebo_P0110_KOD_SC")), 5678);
}

}  // namespace
