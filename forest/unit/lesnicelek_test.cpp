// The unit's code-list objects: the facade and the Paradox container are
// created on first use, kept as children, and found by the unit's records.
#include "forest/unit/lesnicelek.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codeitems.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codelistsamples.h"
#include "platform/tables/tables.h"
#include "platform/paths/rootpaths.h"

#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(unit.ciselKavraOwnEnt(), kavra);
    unit.VynulujCiselKavra();
    EXPECT_EQ(unit.IndexOf(kavra), -1);
    TCiselKavra* fresh = unit.CiselKavra();
    ASSERT_NE(fresh, nullptr);
    EXPECT_GE(unit.IndexOf(fresh), 0);
    // The items of the unit find its code through the unit's record.
    auto* olh = new TOLH();
    fresh->OLHMN()->AddElement(olh);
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
    EXPECT_EQ(unit.Count(), 2);
    EXPECT_EQ(cislenikP(), container);

    // The unit's records find them through their own lookups.
    auto* record = new TLcRecord();
    unit.AddElement(record);
    EXPECT_EQ(record->Ciselnik(), facade);
    EXPECT_EQ(record->Ciselnik_TB(), container);

    // A second unit's container replaces the program-wide one; freeing that
    // unit leaves no dangling reference behind.
    {
        TLesniCelek second;
        tciselnik_TB* other = second.Ciselnik_TB();
        EXPECT_EQ(cislenikP(), other);
        EXPECT_EQ(unit.Ciselnik_TB(), container);
    }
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
        ASSERT_NE(cls, nullptr) << name;
        ASSERT_TRUE(cls->create) << name;
        std::unique_ptr<TElement> made(cls->create());
        EXPECT_EQ(made->ClassName(), QString::fromLatin1(name));
    }
}

TEST(LesniCelek, FacadeAnswersTheUnitsContainer)
{
    RegisterForestUnitClasses();
    QTemporaryDir root;
    WriteSampleParadoxCodeLists(root.filePath(QStringLiteral("ciselnik")));
    SetRootDirectory(root.path());
    {
        TLesniCelek unit;
        unit.Ciselnik_TB();
        auto* record = new TLcRecord();
        unit.AddElement(record);
        EXPECT_EQ(LookupCodeListText(record->Ciselnik()->TB_Ktg(), QStringLiteral("KOD"),
                                     QStringLiteral("21c"), QStringLiteral("POPIS")),
                  QString::fromUtf8("les ochranný - vysokohorský pod hranicí stromové vegetace"));
        EXPECT_EQ(record->Ciselnik()->TB_Ktg(), TMujTFDQueryTTable(unit.Ciselnik_TB()->Tb_Ktg()));
    }
    SetRootDirectory(QString());
}

} // namespace
