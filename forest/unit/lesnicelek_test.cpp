// The unit's code-list objects: the facade and the Paradox container are
// created on first use, kept as children, and found by the unit's records.
#include "forest/unit/lesnicelek.h"

#include "forest/catalogue/catalogueitem.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codelistsamples.h"
#include "forest/query/forestrecursors.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/rules/rulesetfiles.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Bare record with nothing of its own beyond TObecnyLesniPrvek. Tests add it to a unit to reach
// the inherited Ciselnik() and Ciselnik_TB() lookups the way a unit's records do.
class TLcRecord : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLcRecord, TObecnyLesniPrvek)
};
KAVRA_IMPLEMENT(TLcRecord, "LesniCelekTest")

TEST(LesniCelek, CodeItemContainerIsMadeOnFirstUseAndAfterReset)
{
    TLesniCelek unit;
    TCiselKavra* kavra = unit.CiselKavra();
    ASSERT_NE(kavra, nullptr);
    EXPECT_EQ(kavra->GetName(), QStringLiteral("CiselKavra"));
    EXPECT_EQ(unit.CiselKavra(), kavra);
    // The second accessor must hand out the same object as the first, not another container.
    EXPECT_EQ(unit.ciselKavraOwnEnt(), kavra);
    // From here on kavra serves only as an address to search for and must not be dereferenced. The
    // new container may even be given the same address, so the test does not require the two
    // pointers to differ.
    unit.VynulujCiselKavra();
    EXPECT_EQ(unit.IndexOf(kavra), -1);
    TCiselKavra* fresh = unit.CiselKavra();
    ASSERT_NE(fresh, nullptr);
    EXPECT_GE(unit.IndexOf(fresh), 0);
    // The items of the unit find its code through the unit's record.
    auto* olh = new TOLH();
    fresh->OLHMN()->AddElement(olh);
    // This unit was never given a code, so -1 is what the item reads through the container and the
    // unit.
    EXPECT_EQ(olh->GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), -1);
}

TEST(LesniCelek, CodeListObjectsAreCreatedOnceAsChildren)
{
    RegisterForestUnitClasses();
    TLesniCelek unit;
    tciselnik* facade = unit.Ciselnik();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(unit.Ciselnik(), facade);
    tciselnik_TB* container = unit.Ciselnik_TB();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(unit.Ciselnik_TB(), container);
    // Each getter has been called twice by now, so a count of 2 shows that the repeated calls
    // added no children. The check has to come before the record is added, which would make it 3.
    EXPECT_EQ(unit.Count(), 2);
    // Creating the container also sets the program-wide pointer; nothing in the test assigns it.
    EXPECT_EQ(cislenikP(), container);

    // The unit's records find them through their own lookups.
    auto* record = new TLcRecord();
    // The unit takes the record over as a child, so the test never deletes it.
    unit.AddElement(record);
    EXPECT_EQ(record->Ciselnik(), facade);
    EXPECT_EQ(record->Ciselnik_TB(), container);

    // A second unit's container replaces the program-wide one; freeing that
    // unit leaves no dangling reference behind.
    {
        TLesniCelek second;
        tciselnik_TB* other = second.Ciselnik_TB();
        EXPECT_EQ(cislenikP(), other);
        // Asking the first unit again returns its existing container without making it the
        // program-wide one. If it did, the check after this block would find that container
        // instead of null.
        EXPECT_EQ(unit.Ciselnik_TB(), container);
    }
    // The pointer drops to null and does not fall back to the first unit's container, although
    // that unit is still alive and still holds one.
    EXPECT_EQ(cislenikP(), nullptr);
}

// Scripts create the forest and code-list classes by name once the unit's
// classes are registered, the table class among them.
TEST(LesniCelek, RegistrationMakesTheForestClassesKnownByName)
{
    RegisterForestUnitClasses();
    for (const char* name : {"TLesniCelek", "TObecnyLesniPrvek", "TLesniMnozina", "TDatabaseClass",
             "tciselnik", "tciselnik_TB", "tciselnikVCL", "TDatabaseMel_DrevClass"}) {
        TElementClass cls = GetKavraClass(QString::fromLatin1(name));
        // Fatal assertions are used here because the following lines dereference cls and call its
        // create function.
        ASSERT_NE(cls, nullptr) << name;
        ASSERT_TRUE(cls->create) << name;
        // The created object has no parent to free it, so the unique_ptr does so at the end of
        // each pass.
        std::unique_ptr<TElement> made(cls->create());
        EXPECT_EQ(made->ClassName(), QString::fromLatin1(name));
    }
}

TEST(LesniCelek, FacadeAnswersTheUnitsContainer)
{
    RegisterForestUnitClasses();
    QTemporaryDir root;
    WriteSampleParadoxCodeLists(root.filePath(QStringLiteral("ciselnik")));
    // The root is program-wide state. It is set before the unit opens its container, because the
    // sample tables lie in the "ciselnik" folder below it.
    SetRootDirectory(root.path());
    {
        TLesniCelek unit;
        // Called for its effect only: the container exists before the record asks the facade for a
        // table.
        unit.Ciselnik_TB();
        auto* record = new TLcRecord();
        unit.AddElement(record);
        // The whole path is followed: record to facade, facade to the table, then the row whose
        // KOD is "21c" gives its POPIS.
        EXPECT_EQ(LookupCodeListText(record->Ciselnik()->TB_Ktg(), QStringLiteral("KOD"),
                      QStringLiteral("21c"), QStringLiteral("POPIS")),
            QString::fromUtf8("les ochranný - vysokohorský pod hranicí stromové vegetace"));
        // The facade's answer must equal a wrapper around the container's own table, so both refer
        // to the same one.
        EXPECT_EQ(record->Ciselnik()->TB_Ktg(), TMujTFDQueryTTable(unit.Ciselnik_TB()->Tb_Ktg()));
    }
    // Later tests must not inherit the path of a temporary folder that is about to be removed. The
    // inner block has already destroyed the unit by this point.
    SetRootDirectory(QString());
}

TEST(LesniCelek, PickTextsAreMadeOnceAsAChildWithThreeLists)
{
    TLesniCelek unit;
    TPoznNmdDto* p = unit.PoznNmdDto();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), QStringLiteral("PoznNmdDto"));
    EXPECT_EQ(unit.PoznNmdDto(), p);
    EXPECT_GE(unit.IndexOf(p), 0);
    // The three lists are there as soon as the object is made; nothing has been added to it here.
    EXPECT_EQ(p->Count(), 3);
}

// The print options are read once; a later change of the file is not seen.
TEST(LesniCelek, PrintOptionsAreReadOnceFromPhsIni)
{
    dx::ui::HeadlessUi ui;
    // Declared after ui so that it is destroyed first, while the object it refers to still exists.
    dx::ui::ScopedUi scope(ui);
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("PHS.ini"));
    // Truncation makes each call replace the whole file, and f closes on return, so the unit reads
    // complete content. A failed open leaves only the lambda, not the test.
    auto write = [&](const char* text) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("[Hosp_Kniha]\r\nCislovat_od_strany=-12\r\nTisk_Majitele=ano\r\n");
    TLesniCelek unit;
    // The folder has to be set before the first ObsahPhsIni() call, since the result of that call
    // is kept.
    unit.SetPHSNazev(dir.path());
    TObsahPhsIni* o = unit.ObsahPhsIni();
    ASSERT_NE(o, nullptr);
    // The sign is dropped: -12 in the file is read as 12.
    EXPECT_EQ(o->m_c.FStrana1, 12);
    EXPECT_FALSE(o->m_c.FTisknoutMajitele);
    // The options object is held by the unit outside its list of children.
    EXPECT_EQ(unit.IndexOf(o), -1);
    write("[Hosp_Kniha]\r\nCislovat_od_strany=3\r\n");
    EXPECT_EQ(unit.ObsahPhsIni(), o);
    // The file now says 3, yet the value from the first read stays.
    EXPECT_EQ(unit.ObsahPhsIni()->m_c.FStrana1, 12);

    TLesniCelek bare;  // no folder, no file: the defaults
    EXPECT_EQ(bare.ObsahPhsIni()->m_c.FStrana1, 0);
}

TEST(LesniCelek, OwnerTransformationsLoadFromTheSharedFolderOrStartEmpty)
{
    RegisterForestUnitClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    QTemporaryDir dir;
    {
        TLesniCelek unit;
        unit.SetAdresarSpolecnychPomDat(dir.path());
        TTransforDleMajiteleMN* empty = unit.TransforDleMajiteleMN();
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(unit.IndexOf(empty), -1);  // held by the unit only
        EXPECT_EQ(unit.TransforDleMajiteleMN(), empty);
        auto* t = new TTransforDleMajitele();
        t->m_c.FODD = 7;
        t->m_texts.Set(TTransforDleMajitele::kMAJ_KOD, QStringLiteral("101"));
        empty->AddElement(t);
        // Saving writes the set to the shared folder, which is the only link between this unit and
        // the one created after the block.
        unit.UlozTransforDleMajitele();
    }
    TLesniCelek unit;
    unit.SetAdresarSpolecnychPomDat(dir.path());
    TTransforDleMajiteleMN* loaded = unit.TransforDleMajiteleMN();
    // A set read from the file becomes a child of the unit, unlike the empty one above.
    EXPECT_GE(unit.IndexOf(loaded), 0);
    ASSERT_EQ(loaded->Count(), 1);
    // The 7 stored in m_c.FODD before saving comes back under the published name ODD.
    EXPECT_EQ(loaded->Get(0)->GetPropertyLongIntByName(QStringLiteral("ODD")), 7);

    // A damaged file is reported and leaves an empty set.
    QFile f(QDir(dir.path()).filePath(QStringLiteral("TransMaj.KVR")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("KVR0 poškozený");
    f.close();
    // An explicit load is needed because the getter would return the set already held. Afterwards
    // the set is fetched again, as loaded may no longer be valid.
    unit.NactiTransforDleMajitele();
    EXPECT_EQ(unit.TransforDleMajiteleMN()->Count(), 0);
    EXPECT_FALSE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

}  // namespace

namespace {

// The item lists of the exchange standard: read once from their INI
// sections, only for units read from Paradox data.
TEST(LesniCelek, ItemListsOfTheStandardOnlyForParadoxUnits)
{
    RegisterForestUnitClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("std.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only the PP section exists, with one item answered yes and one answered no.
    f.write("[PolozkyStandarduPP_FST]\r\nODD=ANO\r\nDIL=NE\r\n");
    f.close();

    TLesniCelek lite;
    lite.SetJakBylNacten(QStringLiteral("LITE"));
    lite.SetAdrStandardIniFile(ini);
    EXPECT_EQ(lite.SeznamStandard(QStringLiteral("BZL")), nullptr);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
    EXPECT_EQ(lite.SeznamStandard(QStringLiteral("PP")), nullptr);
    // The BZL request returned null silently, while the PP request returned null with a message,
    // hence exactly one.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
    EXPECT_EQ(lite.SeznamExportStandard(), nullptr);

    TLesniCelek p98;
    p98.SetJakBylNacten(QStringLiteral("Vyr98-Paradox"));
    p98.SetAdrStandardIniFile(ini);
    auto* pp = dynamic_cast<TLesniStringListElement*>(p98.SeznamStandard(QStringLiteral("PP")));
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ(pp->GetName(), QStringLiteral("SeznamStandardPP_FST"));
    // The code is matched without regard to case, so "pp" finds the list made for "PP" and no
    // second one is created.
    EXPECT_EQ(p98.SeznamStandard(QStringLiteral("pp")), pp);
    EXPECT_GE(p98.IndexOf(pp), 0);
    // AktualniPolozka is the input of the check that follows. Lower-case "odd" matches the line
    // ODD=ANO, so the item is both listed and answered yes.
    pp->AktualniPolozka = QStringLiteral("odd");
    EXPECT_TRUE(pp->AktualniJeVSeznamuAMaAno());
}

// Scripts reach the item lists, the Paradox code-list container and the
// compartment list by their published names.
TEST(LesniCelek, ItemListsCodeListsAndCompartmentListArePublished)
{
    RegisterForestUnitClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("std.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Every list requested below gets its own section, which is why no message is expected later.
    for (const char* file : {"PP", "BZL", "JP", "OST", "LHC", "CPP", "CPB", "CPJ"})
        f.write(QByteArray("[PolozkyStandardu") + file + "_FST]\r\nODD=ANO\r\n");
    f.close();

    TLesniCelek p98;
    p98.SetJakBylNacten(QStringLiteral("Vyr98-Paradox"));
    p98.SetAdrStandardIniFile(ini);
    for (const char* file : {"PP", "BZL", "JP", "OST", "LHC", "CPP", "CPB", "CPJ"}) {
        const QString name = QStringLiteral("SeznamStandard") + QLatin1String(file) + QStringLiteral("_FST");
        // Reading the property comes first and so creates the list; the direct call below must
        // then return that same object.
        TElement* list = GetPublishedObjectProp(&p98, name);
        ASSERT_NE(list, nullptr) << file;
        EXPECT_EQ(list->GetName(), name);
        EXPECT_EQ(list, p98.SeznamStandard(QLatin1String(file)));
        EXPECT_NE(dynamic_cast<TLesniStringListElement*>(list), nullptr) << file;
    }
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
    TElement* exportList = GetPublishedObjectProp(&p98, QStringLiteral("SeznamExportStandard"));
    ASSERT_NE(exportList, nullptr);
    EXPECT_EQ(exportList, p98.SeznamExportStandard());

    TElement* container = GetPublishedObjectProp(&p98, QStringLiteral("Ciselnik_TB"));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container, p98.Ciselnik_TB());

    // A unit of no source has no compartment list: the text is empty.
    TLesniCelek none;
    EXPECT_EQ(none.GetPropertyStringByName(QStringLiteral("SeznamOddeleni")), QString());
    // This tells an empty value apart from an unknown name: the property exists and its text is
    // empty.
    EXPECT_TRUE(none.HasPropertyByName(QStringLiteral("SeznamOddeleni")));
}

}  // namespace

namespace {

// The unit reads its map folder from the catalogue item it came from, and
// its side folders too; the item's fields are published by name.
TEST(LesniCelek, CatalogueItemFoldersWin)
{
    RegisterForestUnitClasses();
    TLesniCelek unit;
    EXPECT_EQ(unit.TypDatLHP(), NeniLHP);
    EXPECT_TRUE(unit.JakBylNacten().isEmpty());
    EXPECT_EQ(unit.VcetneBarev, BezBarvy1);
    // With no catalogue item linked yet, the unit keeps the folder itself.
    unit.SetAdresarMapy(QStringLiteral("/mapy/vlastni"));
    EXPECT_EQ(unit.AdresarMapy(), QStringLiteral("/mapy/vlastni"));

    auto* item = new TpolozkaSeznamuCelku();
    item->AdresarMapy_SC = QStringLiteral("/mapy/z_katalogu");
    item->AdresarPomDat_SC = QStringLiteral("/pom/601000.pom");
    // Linking the item as the unit's origin and adding it as a child are separate steps. The first
    // makes its folders count, the second puts it among the unit's children.
    unit.SetPolozkaSeznamuCelkuOdkudPochazi(item);
    unit.AddElement(item);
    EXPECT_EQ(unit.AdresarMapy(), QStringLiteral("/mapy/z_katalogu"));
    EXPECT_EQ(unit.PHSNazev(), QStringLiteral("/pom/601000.pom"));
    // The item's own shared folder is still empty, so the auxiliary folder is used in its place.
    EXPECT_EQ(unit.AdresarSpolecnychPomDat(), QStringLiteral("/pom/601000.pom"));
    unit.SetAdresarMapy(QStringLiteral("/mapy/nove"));
    // With an item linked, the setter writes through to the item's field.
    EXPECT_EQ(item->AdresarMapy_SC, QStringLiteral("/mapy/nove"));

    item->SetPropertyStringByName(QStringLiteral("AdresarSpolecnychPomDat_SC"), QStringLiteral("/sdilene"));
    // Once the item's shared folder is filled in, it takes precedence over the auxiliary folder.
    EXPECT_EQ(unit.AdresarSpolecnychPomDat(), QStringLiteral("/sdilene"));
    item->SetPropertyStringByName(QStringLiteral("LHC_KOD_Sc"), QStringLiteral("601000"));
    // The text given by name is converted to the numeric type of the field.
    EXPECT_EQ(item->LHC_KOD_Sc, 601000);
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("AdresarMapy")), QStringLiteral("/mapy/nove"));
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("ZdrojNazev")), QString::fromUtf8("Pěkná blbost"));
}

}  // namespace
