// The model root: lookups and get-or-create under the cursors, the
// cursors cleared below the one set, the walk of the embedded map, the
// compartments of the current unit, and the whole tree with the planning
// areas through both model-file formats.
#include "gis/units/unitfixture_test.h"

#include "core/model/properties.h"
#include "core/stream/loader.h"
#include "core/values/dynprops.h"
#include "gis/geometry/modelformat_test.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using ForestModel = UnitsTest;

// The writer of LHC_Cislo looks a unit up and makes a missing one only while AutoCreate is set;
// the numbers 5 and 2024 are followed here through both the cursor and the published properties.
TEST_F(ForestModel, NumberWritersLookUpOrCreateByAutoCreate)
{
    Tgis_ForestModel m;
    // AutoCreate starts out false, so writing a number that no unit bears leaves the cursor at
    // none. The property then reads -1 and the model stays empty.
    m.SetPropertyStringByName("LHC_Cislo", "5");
    EXPECT_EQ(m.ActualLHC(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("LHC_Cislo"), "-1");
    EXPECT_EQ(m.Count(), 0);
    m.SetPropertyStringByName("AutoCreate", "True");
    m.SetPropertyStringByName("LHC_Cislo", "5");
    ASSERT_NE(m.ActualLHC(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("LHC_Cislo"), "5");
    // LHC_ROK is read through the cursor: it gives the field of the current unit, 0 at first and
    // 2024 once the field is set directly.
    EXPECT_EQ(m.GetPropertyStringByName("LHC_ROK"), "0");
    m.ActualLHC()->ROK = 2024;
    EXPECT_EQ(m.GetPropertyStringByName("LHC_ROK"), "2024");
    // A district needs its forest management unit.
    m.SetActualLHC(nullptr);
    // AutoCreate is still on, so only the lack of a parent cursor stops the district from being
    // made. The count stays 1 because clearing the cursor left unit 5 in the model.
    m.SetPropertyStringByName("LS_Cislo", "1");
    EXPECT_EQ(m.ActualLS(), nullptr);
    EXPECT_EQ(m.Count(), 1);
}

// CreateSkupina builds missing levels even though AutoCreate is false here; that flag governs the
// property writers, not the Create methods.
TEST_F(ForestModel, CreateSkupinaBuildsTheChainOnce)
{
    Tgis_ForestModel m;
    // Each level is got or made under the cursor that the level above has just set, so one call
    // leaves all six cursors on the chain of the returned stand group.
    Tgis_PorostniSkupina* g = m.CreateSkupina(1, 1, 12, "A", "b", "2");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(m.ActualSkupina(), g);
    EXPECT_EQ(m.ActualPorost(), g->GetPorost());
    EXPECT_EQ(m.ActualDilec(), g->GetDilec());
    EXPECT_EQ(m.ActualOddeleni(), g->GetOddeleni());
    EXPECT_EQ(m.ActualLS(), g->GetLS());
    EXPECT_EQ(m.ActualLHC(), g->GetLHC());
    EXPECT_EQ(g->GetPropertyStringByName("Oddeleni"), "12");
    EXPECT_EQ(m.GetPropertyStringByName("Dilec_Name"), "A");
    EXPECT_EQ(m.CreateSkupina(1, 1, 12, "a", "B", "2"), g);  // names ignore case
    EXPECT_EQ(m.Count(), 1);
    // Had "a" or "B" been taken as new names, the compartment would hold two sub-compartments. One
    // item at each of these levels shows that the second call added nothing.
    EXPECT_EQ(m.ActualOddeleni()->Items()->Count(), 1);
    EXPECT_EQ(m.ActualPorost()->Items()->Count(), 1);
    // Another stand group of the same stand.
    Tgis_PorostniSkupina* h = m.CreateSkupina(1, 1, 12, "A", "b", "3");
    EXPECT_NE(h, g);
    EXPECT_EQ(h->GetPorost(), g->GetPorost());
}

// The model starts with a full chain of cursors. Single levels are then written to show which
// cursors survive: those above the written level stay, those below it go unless the lookup lands
// on the unit that is already current.
TEST_F(ForestModel, SettingACursorClearsThoseBelow)
{
    Tgis_ForestModel m;
    m.CreateSkupina(1, 1, 12, "A", "b", "2");
    Tgis_Dilec* d = m.ActualDilec();
    m.SetPropertyStringByName("Dilec_Name", "a");  // the same one: cursors stay
    EXPECT_EQ(m.ActualDilec(), d);
    EXPECT_NE(m.ActualSkupina(), nullptr);
    // No stand is called "z" and AutoCreate is off, so the failed lookup sets the stand cursor to
    // none. That clears the stand group too, since it must not outlive its parent cursor, while
    // the sub-compartment above stays.
    m.SetPropertyStringByName("Porost_Name", "z");
    EXPECT_EQ(m.ActualPorost(), nullptr);
    EXPECT_EQ(m.ActualSkupina(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("Porost_Name"), "");
    EXPECT_EQ(m.ActualDilec(), d);
    // The stand has to be written before the stand group, because each name is sought under the
    // cursor one level up. Both are found again, as clearing a cursor takes nothing out of the
    // tree.
    m.SetPropertyStringByName("Porost_Name", "b");
    m.SetPropertyStringByName("Skupina_Name", "2");
    ASSERT_NE(m.ActualSkupina(), nullptr);
    // Writing none through the published property clears the district and the four levels below
    // it, just as the setter does; the forest management unit above is untouched.
    ASSERT_TRUE(SetPublishedObjectProp(&m, "ActualLS", nullptr));
    for (const char* cursor : {"ActualLS", "ActualOddeleni", "ActualDilec", "ActualPorost", "ActualSkupina"})
        EXPECT_EQ(GetPublishedObjectProp(&m, cursor), nullptr) << cursor;
    EXPECT_NE(m.ActualLHC(), nullptr);
    // Without the parent cursor a name lookup keeps its level's cursor.
    m.SetActualDilec(d);
    m.SetActualOddeleni(nullptr);
    EXPECT_EQ(m.GetDilecName("B"), nullptr);
}

// A set district limits the search for a compartment to itself; with no district set, the search
// covers the whole current unit and the district cursor follows the find. Compartment 5 lies in
// district 1 and compartment 7 in district 2.
TEST_F(ForestModel, CompartmentsAreFoundInTheCurrentDistrictOnly)
{
    Tgis_ForestModel m;
    m.CreateSkupina(1, 1, 5, "A", "a", "1");
    Tgis_Oddeleni* inTwo = m.CreateSkupina(1, 2, 7, "A", "a", "1")->GetOddeleni();
    // The second CreateSkupina left the cursor on district 2, so it is moved back to district 1,
    // where number 7 does not occur.
    m.GetLSCislo(1);
    EXPECT_EQ(m.ActualLS()->Cislo, 1);
    m.SetPropertyStringByName("Oddeleni_Cislo", "7");
    EXPECT_EQ(m.ActualOddeleni(), nullptr);
    // With the district cleared the same write finds 7 and also sets the district cursor to 2, so
    // that the chain of cursors has no gap.
    m.SetActualLS(nullptr);
    m.SetPropertyStringByName("Oddeleni_Cislo", "7");
    EXPECT_EQ(m.ActualOddeleni(), inTwo);
    EXPECT_EQ(m.ActualLS()->Cislo, 2);
    // The walk of the embedded map: the deepest cursor found.
    m.SetPropertyStringByName("LHC_Cislo", "1");
    // The district cursor still stood on 2 after the last find. It must be cleared first, or
    // compartment 5 of district 1 would not be found.
    m.SetActualLS(nullptr);
    m.SetPropertyStringByName("Oddeleni_Cislo", "5");
    m.SetPropertyStringByName("Dilec_Name", "A");
    // There is no stand "q", so the stand cursor becomes none and the stand group "1" then has no
    // parent to be sought under. The walk ends with the compartment and the sub-compartment still
    // set.
    m.SetPropertyStringByName("Porost_Name", "q");
    m.SetPropertyStringByName("Skupina_Name", "1");
    EXPECT_EQ(m.GetPropertyStringByName("Oddeleni_Cislo"), "5");
    EXPECT_EQ(m.GetPropertyStringByName("Dilec_Name"), "A");
    EXPECT_EQ(m.GetPropertyStringByName("Porost_Name"), "");
    EXPECT_EQ(m.GetPropertyStringByName("Skupina_Name"), "");
}

// A unit freed behind the model's back leaves no dangling cursor: the
// cursor reads none and the next lookup searches again.
TEST_F(ForestModel, ACursorOnAFreedUnitReadsNone)
{
    Tgis_ForestModel m;
    Tgis_PorostniSkupina* g = m.CreateSkupina(1, 1, 5, "A", "a", "1");
    Tgis_Oddeleni* odd = g->GetOddeleni();
    // The district is fetched beforehand because the compartment is gone after the next call;
    // neither odd nor g may be used from there on.
    Tgis_LS* ls = odd->GetLS();
    ls->Items()->FreeElement(odd);
    // The model keeps its cursors as numbers, not pointers, so a freed unit can be told from a
    // living one. The stand group went with its compartment, and its cursor reads none as well.
    EXPECT_EQ(m.ActualOddeleni(), nullptr);
    EXPECT_EQ(m.ActualSkupina(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("Oddeleni_Cislo"), "-1");
    EXPECT_EQ(m.GetPropertyStringByName("Skupina_Name"), "");
    // The district is still current, so this is a real search of its list, and it finds nothing.
    EXPECT_EQ(m.GetOddeleniCislo(5), nullptr);
    m.FreeElement(m.ActualLHC());
    EXPECT_EQ(m.GetPropertyStringByName("LHC_Cislo"), "-1");
    // With no unit left there is no first one to become current, so the count is 0.
    EXPECT_EQ(m.GetOddCount(), 0);
}

TEST_F(ForestModel, CompartmentsOfTheCurrentUnit)
{
    Tgis_ForestModel m;
    EXPECT_EQ(m.GetOddCount(), 0);
    // Even without a current unit the result is an entity, empty but never null in this case, and
    // the caller has to free it.
    std::unique_ptr<TOwnerEntity> none(m.FindOdds());
    EXPECT_EQ(none->GetName(), "ODDS");
    EXPECT_EQ(none->Count(), 0);
    m.CreateOddeleniCislo(1);  // no unit: nothing
    m.CreateSkupina(3, 1, 5, "A", "a", "1");
    m.CreateSkupina(3, 1, 6, "A", "a", "1");
    m.CreateSkupina(3, 2, 9, "A", "a", "1");
    m.CreateSkupina(4, 1, 1, "A", "a", "1");
    // The last CreateSkupina left unit 4 current. Clearing the cursor makes GetOddCount fall back
    // on the first unit, which is 3.
    m.SetActualLHC(nullptr);
    // Compartments are counted across districts: 5 and 6 in district 1 plus 9 in district 2 make
    // 3, and the one in unit 4 is left out.
    EXPECT_EQ(m.GetOddCount(), 3);
    ASSERT_NE(m.ActualLHC(), nullptr);
    EXPECT_EQ(m.ActualLHC()->Cislo, 3);
    std::unique_ptr<TOwnerEntity> odds(m.FindOdds());
    ASSERT_EQ(odds->Count(), 3);
    EXPECT_EQ(odds->Get(2)->GetName(), "9");
    // The caller's entity only refers to them.
    odds.reset();
    EXPECT_EQ(m.GetOddCount(), 3);
}

TEST_F(ForestModel, UpdateAllGivesTheModelItsUnitsRectangle)
{
    Tgis_ForestModel m;
    m.SetPropertyStringByName("UpdateAll", "True");  // empty: nothing
    // Only the stand groups get a shape, so each level above must take its rectangle from its
    // items. The squares span 0,0 to 10,10 and 40,60 to 50,70, which together give 0,0 to 50,70.
    m.CreateSkupina(1, 1, 1, "A", "a", "1")->SetGeometry(SquareArea(10, 0, 0));
    m.CreateSkupina(2, 1, 1, "A", "a", "1")->SetGeometry(SquareArea(10, 40, 60));
    m.SetPropertyStringByName("UpdateAll", "True");
    EXPECT_EQ(m.DoubleRect(), (TDoubleRect {0, 0, 50, 70}));
}

TEST_F(ForestModel, SortOrdersNumbersAsNumbersAndNamesWithoutCase)
{
    Tgis_ForestModel m;
    // As text these numbers would sort 10, 100, 9; as numbers they must come out 9, 10, 100.
    for (qint32 odd : {10, 9, 100}) m.CreateSkupina(1, 1, odd, "A", "a", "1");
    // Compartment 9 already has an "A" from the loop above, so that name is found again and only
    // "b" and "c" are added.
    for (const char* dil : {"b", "A", "c"}) m.CreateSkupina(1, 1, 9, dil, "a", "1");
    const qint32 ages[] = {5, 2, 7};
    // Groups 2, 3 and 4 get the age classes 5, 2 and 7, while group 1 from the first loop keeps 0.
    // By age class the order is therefore 1 (0), 3 (2), 2 (5), 4 (7).
    for (int i = 0; i < 3; ++i) m.CreateSkupina(1, 1, 9, "A", "a", QString::number(i + 2))->VEK_ST = ages[i];
    m.CreateLHCCislo(3);
    m.SetPropertyStringByName("Sort", "True");
    // Joins the item names in list order, so that one comparison checks both the content and the
    // order of a level.
    auto names = [](Tgis_ForestModelCollection* c) {
        QStringList out;
        for (int i = 0; i < c->Count(); ++i) out << c->Get(i)->GetName();
        return out.join(',');
    };
    EXPECT_EQ(m.Get(0)->GetName(), "1");
    EXPECT_EQ(m.Get(1)->GetName(), "3");
    auto* lhc = dynamic_cast<Tgis_LHC*>(m.Get(0));
    auto* ls = dynamic_cast<Tgis_LS*>(lhc->Items()->Get(0));
    EXPECT_EQ(names(ls->Items()), "9,10,100");
    auto* odd9 = dynamic_cast<Tgis_Oddeleni*>(ls->Items()->Get(0));
    EXPECT_EQ(names(odd9->Items()), "A,b,c");
    auto* dilA = dynamic_cast<Tgis_Dilec*>(odd9->Items()->Get(0));
    auto* stand = dynamic_cast<Tgis_Porost*>(dilA->Items()->Get(0));
    // Stand groups by age class: 1 has none (0).
    EXPECT_EQ(names(stand->Items()), "1,3,2,4");
}

class ForestModelFiles : public UnitsTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    // A fresh directory for each test run, removed with the fixture, so the two formats never meet
    // each other's files.
    QTemporaryDir dir;
};

// A model with every class of the forest-unit map and of planning comes
// back with its tree, its collections found again, and (in the current
// format) its values; the writer finds nothing to complain about.
TEST_P(ForestModelFiles, TheWholeModelComesBack)
{
    ASSERT_TRUE(dir.isValid());
    QStringList protocol;
    // Gathers the protocol texts sent while saving and loading. The hook marks each message as
    // handled and deletes its payload itself, so the payload must not be used after the call.
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    TOwnerEntity data;
    data.SetName("DATA");
    auto* m = new Tgis_ForestModel();
    data.AddElement(m);
    auto* people = new Tgis_Taxator_Collection();
    data.AddElement(people);
    auto* tax = new Tgis_Taxator();
    people->AddElement(tax);
    tax->SetFirstName("Adam");
    tax->SetSecondName("Zelený");
    tax->PIN = 42;
    tax->Comment = "jih";

    // All cursors now stand on this chain, and the lines below use them to reach the unit,
    // district, compartment and stand.
    Tgis_PorostniSkupina* g = m->CreateSkupina(411, 2, 12, "A", "b", "3.1");
    Tgis_LHC* lhc = m->ActualLHC();
    lhc->Nazev = "Lesy Pod Horou";
    lhc->ROK = 2024;
    lhc->LHC_QVT = 9;
    lhc->LHC_TAX = "T-1";
    Tgis_LS* ls = m->ActualLS();
    ls->Nazev = "Horní";
    ls->LS = 3;
    ls->LS_NAZ = "Správa";
    ls->REV_TYP = 1;
    ls->KR = 6;
    ls->KR_NAZ = "Kraj";
    ls->USEK = 2;
    ls->USEK_NAZ = "Úsek";
    ls->Poznamka = "pozn.";
    TGis_LU* lu = ls->CreateLUName("8");
    lu->REVIR = 2;
    lu->LU_TYP = 4;
    lu->Nazev = "LU osm";
    Tgis_Oddeleni* odd = m->ActualOddeleni();
    odd->Barva = 3;
    odd->Znacka = 1002;
    // The taxator is set on the compartment only; the stand group is later expected to report the
    // same person through its chain.
    odd->SetTaxator(tax);
    Tgis_Porost* por = m->ActualPorost();
    por->HOS = "25";
    por->KVAL_P = 2;
    por->KATS = "E,B";
    por->ZVL_STATUT = "41";
    por->KAT_Poznamka = "k";
    por->MultiKatastr = true;
    TAreaElement* shape = SquareArea(100);
    // The fixed area differs from the drawn one on purpose: a square of side 100 gives 1.0, so
    // 0.97 read back can only come from the fixed value.
    shape->SetFixedArea(0.97);
    g->SetGeometry(shape);
    g->VEK_ST = 6;
    g->LVS = 2;
    g->Barva = 14;
    g->Znacka = 1004;
    auto* etaz = new Tgis_Etaz();
    etaz->SetName("E1");
    g->AddElement(etaz);

    auto* user = new Tgis_UserAreaElement();
    user->SetUserID(2);
    user->Druh = 5;
    user->SetGeometry(SquareArea(10));
    // No AddElement is needed: assigning the stand group files the element in a collection below
    // that group, where it is looked for after loading.
    user->SetSkupinaUnit(g);
    auto* tez = new TTEZPlocha();
    tez->Zpusob = 3;
    tez->Nalehavost = 1;
    tez->SetUserID(7);
    tez->SetSkupinaUnit(g);
    auto* layer = new TOwnerEntity();
    layer->SetName("PLANOVANI");
    data.AddElement(layer);
    auto* srf = new TSRFPlocha();
    srf->Znacka = 2003;
    srf->SetGeometry(SquareArea(20));
    layer->AddElement(srf);
    auto* lt = new Tgis_LT();
    lt->FVymera = 1.5;
    lt->FLT = "3K";
    lt->FSLT = "3";
    lt->FLES_OBL = 17;
    lt->FLO_CAST = "a";
    lt->FUdrzba = 1;
    lt->FZmena = "z";
    lt->FTVL = "t";
    lt->FPLT = "12-a";
    lt->FPLT_Nazev = "kyselá";
    lt->FCHS = 21;
    lt->FPCHS = "p";
    layer->AddElement(lt);
    auto* tezBod = new TTEZBod();
    tezBod->Nalehavost = 2;
    tezBod->Cislo = 4;
    layer->AddElement(tezBod);
    auto* srfBod = new TSRFBod();
    srfBod->VEK_ST = 9;
    layer->AddElement(srfBod);

    const QString path = dir.filePath(GetParam().file);
    SaveInFormat(&data, path, GetParam().oldFormat);
    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    // Delivers the events still queued in Qt, so that a message posted during saving or loading
    // reaches the hook before the protocol is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(protocol.isEmpty()) << protocol.join('\n').toStdString();
    world->Install();
    auto* d = dynamic_cast<TEntity*>(loaded.get());
    ASSERT_NE(d, nullptr);
    auto* m2 = dynamic_cast<Tgis_ForestModel*>(d->FindElementClass(&Tgis_ForestModel::StaticClass()));
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->ActualLHC(), nullptr);  // cursors are not written
    ASSERT_EQ(m2->Count(), 1);
    auto* lhc2 = dynamic_cast<Tgis_LHC*>(m2->Get(0));
    ASSERT_NE(lhc2, nullptr);
    auto* layer2 = dynamic_cast<TEntity*>(d->FindElementName("PLANOVANI"));
    ASSERT_NE(layer2, nullptr);
    // The four elements are checked by position below, so they must come back in the order in
    // which they were added.
    ASSERT_EQ(layer2->Count(), 4);
    auto* people2 = dynamic_cast<TEntity*>(d->FindElementClass(&Tgis_Taxator_Collection::StaticClass()));
    ASSERT_NE(people2, nullptr);
    ASSERT_EQ(people2->Count(), 1);
    EXPECT_NE(dynamic_cast<TSRFPlocha*>(layer2->Get(0)), nullptr);
    EXPECT_NE(dynamic_cast<Tgis_LT*>(layer2->Get(1)), nullptr);
    EXPECT_NE(dynamic_cast<TTEZBod*>(layer2->Get(2)), nullptr);
    EXPECT_NE(dynamic_cast<TSRFBod*>(layer2->Get(3)), nullptr);
    if (GetParam().oldFormat) return;  // the older format carries no published values

    // The chain is found again through the collections and by number.
    m2->AutoCreate = false;
    // CreateSkupina would make whatever is missing, so a result other than none proves little. The
    // single unit, the same as lhc2, and the values read below show that the loaded chain was
    // found.
    Tgis_PorostniSkupina* g2 = m2->CreateSkupina(411, 2, 12, "A", "b", "3.1");
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(m2->Count(), 1);
    EXPECT_EQ(g2->GetLHC(), lhc2);
    EXPECT_EQ(lhc2->Nazev, "Lesy Pod Horou");
    EXPECT_EQ(lhc2->ROK, 2024);
    EXPECT_EQ(lhc2->LHC_QVT, 9);
    EXPECT_EQ(lhc2->LHC_TAX, "T-1");
    Tgis_LS* ls2 = g2->GetLS();
    EXPECT_EQ(ls2->Nazev, "Horní");
    EXPECT_EQ(ls2->LS, 3);
    EXPECT_EQ(ls2->LS_NAZ, "Správa");
    EXPECT_EQ(ls2->REV_TYP, 1);
    EXPECT_EQ(ls2->KR, 6);
    EXPECT_EQ(ls2->KR_NAZ, "Kraj");
    EXPECT_EQ(ls2->USEK, 2);
    EXPECT_EQ(ls2->USEK_NAZ, "Úsek");
    EXPECT_EQ(ls2->Poznamka, "pozn.");
    ASSERT_FALSE(ls2->NoLus());
    TGis_LU* lu2 = ls2->LUs()->GetLu(0);
    EXPECT_EQ(lu2->Cislo, 8);
    EXPECT_EQ(lu2->REVIR, 2);
    EXPECT_EQ(lu2->LU_TYP, 4);
    EXPECT_EQ(lu2->GetPropertyStringByName("LU_NAZ"), "LU osm");
    Tgis_Oddeleni* odd2 = g2->GetOddeleni();
    EXPECT_EQ(odd2->Barva, 3);
    EXPECT_EQ(odd2->Znacka, 1002);
    // The stand group has no taxator of its own; the value comes from its compartment, and TaxPro
    // names that level as "ODD".
    EXPECT_EQ(g2->GetPropertyStringByName("Taxator"), "Adam Zelený");
    EXPECT_EQ(g2->GetPropertyStringByName("TaxatorPIN"), "42");
    EXPECT_EQ(g2->TaxPro(), "ODD");
    Tgis_Porost* por2 = g2->GetPorost();
    EXPECT_EQ(por2->HOS, "25");
    EXPECT_EQ(por2->KVAL_P, 2);
    EXPECT_EQ(por2->KATS, "E,B");
    EXPECT_EQ(por2->ZVL_STATUT, "41");
    EXPECT_EQ(por2->KAT_Poznamka, "k");
    EXPECT_TRUE(por2->MultiKatastr);
    EXPECT_EQ(g2->VEK_ST, 6);
    EXPECT_EQ(g2->LVS, 2);
    EXPECT_EQ(g2->Barva, 14);
    EXPECT_EQ(g2->Znacka, 1004);
    // The area from the shape and the fixed area are kept apart: GetPlocha gives the drawn 1.0 and
    // GetVymera the entered 0.97.
    EXPECT_NEAR(g2->GetPlocha(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(g2->GetVymera(), 0.97);
    EXPECT_NE(g2->FindElementName("E1"), nullptr);

    auto* users
        = dynamic_cast<Tgis_UserCollection*>(g2->FindElementClass(&Tgis_UserCollection::StaticClass()));
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(users->Count(), 1);
    auto* user2 = dynamic_cast<Tgis_UserAreaElement*>(users->Get(0));
    ASSERT_NE(user2, nullptr);
    // The name is the user ID, 2, while the group is the value of Druh, 5.
    EXPECT_EQ(user2->GetName(), "2");
    EXPECT_EQ(user2->GetGroup(), 5);
    EXPECT_EQ(user2->GetSkupinaUnit(), g2);
    // The only element bears ID 2 and the answer is 1, so the number offered is not simply the
    // highest one plus one.
    EXPECT_EQ(users->FindUserID(), 1);
    auto* tezs = dynamic_cast<TEntity*>(g2->FindElementClass(&Tgis_TezbaCollection::StaticClass()));
    ASSERT_NE(tezs, nullptr);
    auto* tez2 = dynamic_cast<TTEZPlocha*>(tezs->Get(0));
    ASSERT_NE(tez2, nullptr);
    // The name is put together from Zpusob 3 and Nalehavost 1.
    EXPECT_EQ(tez2->GetName(), "TEZ 3:1");
    EXPECT_EQ(tez2->UserID(), 7);
    EXPECT_EQ(tez2->GetSkupinaUnit(), g2);

    EXPECT_EQ(dynamic_cast<TSRFPlocha*>(layer2->Get(0))->Znacka, 2003);
    auto* lt2 = dynamic_cast<Tgis_LT*>(layer2->Get(1));
    // Each field is read back as text through its published name. PLT_ was not set by itself: it
    // gives the 12 out of the PLT value "12-a".
    for (const auto& [prop, value] :
        std::initializer_list<std::pair<const char*, const char*>> {{"Vymera", "1.5"}, {"LT", "3K"},
            {"SLT", "3"}, {"LES_OBL", "17"}, {"LO_CAST", "a"}, {"Udrzba", "1"}, {"Zmena", "z"}, {"TVL", "t"},
            {"PLT", "12-a"}, {"PLT_", "12"}, {"PLT_Nazev", "kyselá"}, {"CHS", "21"}, {"PCHS", "p"}})
        EXPECT_EQ(lt2->GetPropertyStringByName(prop), value) << prop;
    EXPECT_EQ(dynamic_cast<TTEZBod*>(layer2->Get(2))->Nalehavost, 2);
    EXPECT_EQ(dynamic_cast<TTEZBod*>(layer2->Get(2))->Cislo, 4);
    EXPECT_EQ(dynamic_cast<TSRFBod*>(layer2->Get(3))->VEK_ST, 9);
    auto* tax2 = dynamic_cast<Tgis_Taxator*>(people2->Get(0));
    EXPECT_EQ(tax2->PIN, 42);
    EXPECT_EQ(tax2->Comment, "jih");
}

// Runs the test once per format. The flag marks the older format, for which the test stops after
// the structure checks.
INSTANTIATE_TEST_SUITE_P(BothFormats, ForestModelFiles,
    ::testing::Values(FormatCase {"lhc.kvr", false}, FormatCase {"lhc.tpf", true}), FormatName);

}  // namespace
