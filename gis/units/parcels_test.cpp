// The parcel model: the cursors and get-or-create operations of the root,
// the parcel text a builder writes, names and kinds of parcels and parts,
// groups of whole parcels and single parts, owners through their links,
// the stands and stand groups on a group, and the model through both
// model-file formats.
#include "gis/units/unitfixture_test.h"

#include "core/model/properties.h"
#include "core/stream/loader.h"
#include "gis/geometry/area.h"
#include "gis/geometry/modelformat_test.h"
#include "gis/units/parcels.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

using Parcels = UnitsTest;

// Null counts as empty, so a check on a group's collection holds whether the collection is absent
// or present without elements.
bool Empty(TEntity* e) { return !e || e->Count() == 0; }

TEST_F(Parcels, AreasAreFoundOrMadeByAutoCreate)
{
    Tgis_ParcelModel m;
    // AutoCreate is off in a new model. Writing an unknown number then makes no area and leaves
    // the cursor null, which the property reads back as -1.
    m.SetPropertyStringByName("Katastr_Cislo", "705");
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.ActualKatastr(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("Katastr_Cislo"), "-1");
    m.SetPropertyStringByName("AutoCreate", "True");
    m.SetPropertyStringByName("Katastr_Cislo", "705");
    ASSERT_NE(m.ActualKatastr(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("Katastr_Cislo"), "705");
    EXPECT_EQ(m.ActualKatastr()->GetName(), "705");
    // The second write of 705 finds the area made by the first one, so the count stays at 1 even
    // with AutoCreate on.
    m.SetPropertyStringByName("Katastr_Cislo", "705");
    EXPECT_EQ(m.Count(), 1);
}

TEST_F(Parcels, ParcelTextsAreReadLikeABuilderWritesThem)
{
    struct Case {
        const char* text;
        qint32 parcis, parpod, puv;
    };
    // The text is number, slash, subdivision, backslash, former area code, with blanks around the
    // numbers dropped. An unreadable number gives 0 and the reading goes on, so x/3 still yields
    // subdivision 3. A missing or unreadable former code gives -1, while a missing subdivision
    // gives 0.
    const Case cases[] = {
        {"12", 12, 0, -1},
        {"12/3\\705", 12, 3, 705},
        {"x/3", 0, 3, -1},
        {" 12 / 3 ", 12, 3, -1},
        {"12/", 12, 0, -1},
        {"12/x\\705", 12, 0, -1},  // a bad subdivision skips the former code
        {"12/3\\y", 12, 3, -1},
        {"-56/1", -56, 1, -1},
        {"", 0, 0, -1},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an output that the parser leaves unwritten fails the comparison
        // instead of passing by chance.
        qint32 a = 99, b = 99, d = 99;
        Tgis_ParcelModel::ParseParcelText(c.text, a, b, d);
        EXPECT_EQ(a, c.parcis) << c.text;
        EXPECT_EQ(b, c.parpod) << c.text;
        EXPECT_EQ(d, c.puv) << c.text;
    }
}

TEST_F(Parcels, ParcelsAreFoundByTheirFormerAreaCodeOrAny)
{
    Tgis_ParcelModel m;
    m.AutoCreate = true;
    m.SetPropertyStringByName("Parcela_CisloPodlomeni", "12");  // no area: nothing
    EXPECT_EQ(m.ActualParcela(), nullptr);
    m.CreateKatastrCislo(705);
    // A former code of -1 means that none was given. The parcel made with it stores 0, so a lookup
    // asking for code 5 misses it, while a lookup with -1 accepts the parcel whatever it stores.
    // The miss also clears the parcel cursor.
    Tgis_Parcela* p = m.CreateParcelaCislo(12, 0, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->KATUZE_KOD_PUV, 0);
    EXPECT_EQ(m.GetParcelaCislo(12, 0, 5), nullptr);
    EXPECT_EQ(m.ActualParcela(), nullptr);
    EXPECT_EQ(m.GetParcelaCislo(12, 0, -1), p);
    // The area has 12 but no 12/3, so the write makes a second parcel and puts the cursor on it.
    // The former code goes into KATUZE_KOD_PUV and stays out of both the name and the property
    // read back, which give 12/3.
    m.SetPropertyStringByName("Parcela_CisloPodlomeni", "12/3\\705");
    Tgis_Parcela* q = m.ActualParcela();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetName(), "12/3");
    EXPECT_EQ(q->KATUZE_KOD_PUV, 705);
    EXPECT_EQ(m.GetPropertyStringByName("Parcela_CisloPodlomeni"), "12/3");
    EXPECT_EQ(m.ActualKatastr()->Parcely()->Count(), 2);
    EXPECT_EQ(q->GetKatastr(), m.ActualKatastr());
    EXPECT_EQ(q->GetPropertyStringByName("KU_KOD"), "705");
}

TEST_F(Parcels, GroupsByNumberAndComment)
{
    Tgis_ParcelModel m;
    m.CreateKatastrCislo(1);
    Tgis_SkupinaParcel* a = m.CreateSkupinaParcelComment("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Cislo, 1);
    EXPECT_EQ(m.CreateSkupinaParcelComment("a"), a);
    // The text 0 is a special case: it stands for group number 0 and leaves the comment empty. A
    // later request with an empty comment therefore finds this group and makes no other.
    Tgis_SkupinaParcel* zero = m.CreateSkupinaParcelComment("0");
    EXPECT_EQ(zero->Cislo, 0);
    EXPECT_EQ(zero->Comment, "");
    EXPECT_EQ(m.CreateSkupinaParcelComment(""), zero);
    EXPECT_EQ(m.GetSkupinaParcelCislo(0), zero);
    // Only A to Z are compared without case.
    Tgis_SkupinaParcel* c = m.CreateSkupinaParcelComment("č");
    EXPECT_NE(m.GetSkupinaParcelComment("Č"), c);
    // The groups so far have the numbers 1 and 0, yet the new one gets 3. That fits the two groups
    // present plus one, not the highest number plus one.
    EXPECT_EQ(c->Cislo, 3);
    // Parcels made after a group write join it; the cursor stays.
    m.SetActualSkupinaParcel(a);
    Tgis_Parcela* p1 = m.CreateParcelaCislo(10, 0, -1);
    Tgis_Parcela* p2 = m.CreateParcelaCislo(11, 0, -1);
    EXPECT_EQ(m.ActualSkupinaParcel(), a);
    EXPECT_EQ(p1->GetSkupinaParcel(), a);
    EXPECT_EQ(p2->GetPropertyStringByName("SKUPAR_CIS"), "1");
    EXPECT_EQ(p2->GetPropertyStringByName("SKUPAR_Comment"), "A");
    // Finding a parcel moves the group cursor to its group.
    m.SetActualSkupinaParcel(zero);
    EXPECT_EQ(m.GetParcelaCislo(10, 0, -1), p1);
    EXPECT_EQ(m.ActualSkupinaParcel(), a);
}

TEST_F(Parcels, NamesOfParcelsAndParts)
{
    Tgis_Katastr k;
    Tgis_Parcela* p = k.CreateParcelaCislo(123, 4, -1, nullptr);
    Tgis_Parcela* plain = k.CreateParcelaCislo(123, 0, -1, nullptr);
    Tgis_Parcela* plot = k.CreateParcelaCislo(-56, 0, -1, nullptr);
    EXPECT_EQ(p->GetName(), "123/4");
    EXPECT_EQ(plain->GetName(), "123");
    EXPECT_EQ(plot->GetName(), "-56");
    // A part that is alone in its parcel takes the parcel's name without a suffix. ParNameAbs
    // drops the minus sign of the number, so -56 becomes 56.
    Tgis_ParcelaCast* only = plot->CreateParCast();
    EXPECT_EQ(only->GetName(), "-56");
    EXPECT_EQ(only->GetPropertyStringByName("ParNameAbs"), "56");
    Tgis_ParcelaCast* first = p->CreateParCast();
    EXPECT_EQ(first->GetName(), "123/4");
    // The second part brings in the suffixes for both. Names are worked out when read, so the
    // first part changes from 123/4 to 123/4.1 without being written to.
    Tgis_ParcelaCast* second = p->CreateParCast();
    EXPECT_EQ(second->GetName(), "123/4.2");
    EXPECT_EQ(first->GetName(), "123/4.1");
    // The DTTO form puts two dots for the number when a subdivision follows, so 123/4 gives ../4.
    // Without a subdivision there is nothing to tell parcels apart by, and 123 stays whole.
    EXPECT_EQ(second->GetPropertyStringByName("ParNameAbsDTTO"), "../4");
    EXPECT_EQ(plain->CreateParCast()->GetPropertyStringByName("ParNameAbsDTTO"), "123");
    // Writing a part's name renumbers its parcel: 7/1.3 makes the parcel 7/1. The .3 is not taken
    // over, and the part keeps number 2, its place in the parcel.
    second->SetName("7/1.3");
    EXPECT_EQ(p->GetName(), "7/1");
    EXPECT_EQ(second->GetPropertyStringByName("PARCAST"), "2");
    // A part without a parcel must still answer the names that normally come from the parcel or
    // its area. It gives neutral values: a question mark for names, 0 for numbers and -1 for the
    // area code.
    Tgis_ParcelaCast lone;
    EXPECT_EQ(lone.GetName(), "?");
    EXPECT_EQ(lone.GetPropertyStringByName("ParName"), "?");
    EXPECT_EQ(lone.GetPropertyStringByName("PARCAST"), "0");
    EXPECT_EQ(lone.GetPropertyStringByName("KU_KOD"), "-1");
    EXPECT_EQ(lone.GetPropertyStringByName("PUPFL_Text"), "NE");
    lone.SetPropertyStringByName("PARCIS", "5");  // no parcel: nothing
    EXPECT_EQ(lone.GetPropertyStringByName("PARCIS"), "0");
    // The PK numbers are fields of the part itself, so this write works without a parcel, whereas
    // the PARCIS write above had no place to go.
    lone.SetPropertyStringByName("PKName", "31/2");
    EXPECT_EQ(lone.PKCIS, 31);
    EXPECT_EQ(lone.PKPOD, 2);
    EXPECT_EQ(lone.GetPropertyStringByName("PKNameDtto"), "../2");
    // A parcel in no area.
    Tgis_Parcela stray;
    EXPECT_EQ(stray.GetPropertyStringByName("KU_KOD"), "-1");
    EXPECT_EQ(stray.GetPropertyStringByName("ORP"), "0");
}

TEST_F(Parcels, KindsOfParcelsAndParts)
{
    Tgis_Parcela p;
    p.PK = true;
    p.Cislo = -5;
    // A parcel's kind combines PK with the sign of its number: PK and -5 read as 4. Writing 2 goes
    // the other way, clearing PK and turning the number positive while its digits stay.
    EXPECT_EQ(p.GetPropertyStringByName("PAR_SKU_KN"), "4");
    p.SetPropertyStringByName("PAR_SKU_KN", "2");
    EXPECT_EQ(p.Cislo, 5);
    EXPECT_FALSE(p.PK);
    Tgis_ParcelaCast* c = p.CreateParCast();
    struct Case {
        bool nep, gp;
        qint32 pkcis, parcis;
        int kind;
    };
    // NEP decides first and gives 3 even with GP set. GP comes next, giving 6 for parcel number -3
    // and 7 for 3. Otherwise PKCIS chooses the pair, 1 and 2 when it is 0, 4 and 5 when it is
    // filled, and the negative parcel number takes the lower kind of the pair.
    const Case cases[] = {
        {false, false, 0, -3, 1},
        {false, false, 0, 3, 2},
        {true, true, 0, 3, 3},
        {false, false, 8, -3, 4},
        {false, false, 8, 3, 5},
        {false, true, 8, -3, 6},
        {false, true, 0, 3, 7},
    };
    for (const Case& k : cases) {
        c->NEP = k.nep;
        c->GP = k.gp;
        c->PKCIS = k.pkcis;
        p.Cislo = k.parcis;
        EXPECT_EQ(c->ParSkuKn(), k.kind) << k.kind;
    }
    c->NEP = false;
    // Writing a part's kind reaches beyond the part. Kind 6 sets GP here but also makes the
    // parcel's number negative and sets the parcel's PK, and other parts of the same parcel read
    // that number too.
    c->SetParSkuKn(6);
    EXPECT_TRUE(c->GP);
    EXPECT_LT(p.Cislo, 0);
    EXPECT_TRUE(p.PK);
    c->SetParSkuKn(3);
    EXPECT_TRUE(c->NEP);
    // Going from kind 3 to kind 2 resets GP but leaves NEP as it was, so code that turns a part
    // back from kind 3 has to clear NEP itself.
    c->SetParSkuKn(2);
    EXPECT_TRUE(c->NEP);  // never cleared so
    EXPECT_FALSE(c->GP);
}

TEST_F(Parcels, FlagTexts)
{
    struct Case {
        bool before;
        const char* text;
        bool after;
    };
    // ANO and a lone lower-case a both set the flag, while an unknown text such as x clears it
    // just as ne does. An empty text keeps the old value, which is why the cases carry the value
    // before and try the empty text on both.
    for (const Case& k : {Case {true, "ne", false}, Case {false, "ANO", true}, Case {false, "a", true},
             Case {true, "", true}, Case {false, "", false}, Case {true, "x", false}}) {
        Tgis_ParcelaCast c;
        c.ParZar = k.before;
        c.SetPropertyStringByName("ParZar_Text", k.text);
        EXPECT_EQ(c.ParZar, k.after) << k.text;
        EXPECT_EQ(c.GetPropertyStringByName("ParZar_Text"), k.after ? "ANO" : "NE");
    }
}

TEST_F(Parcels, PartLookupsHonourTheGraphicAllocation)
{
    Tgis_Parcela p;
    Tgis_ParcelaCast* gp = p.CreateParcastDil(2);
    gp->GP = true;
    Tgis_ParcelaCast* plain = p.CreateParCast();
    plain->PK_Dil = 2;
    // The last argument says whether GP counts at all, and the one before it gives the value
    // wanted. Both parts have part number 2: without the comparison the first one made is found,
    // asking for GP false gives plain, and asking for GP true gives gp.
    EXPECT_EQ(p.GetParcastDil(2, false, false), gp);
    EXPECT_EQ(p.GetParcastDil(2, false, true), plain);
    EXPECT_EQ(p.GetParcastDil(2, true, true), gp);
    // The get-or-create form does not look at GP and returns the first part with that number. The
    // count of 3 further down shows that the repeated calls made nothing: gp, plain and pk.
    EXPECT_EQ(p.CreateParcastDil(2), gp);
    Tgis_ParcelaCast* pk = p.CreateParcastPKCislo(7, 1);
    EXPECT_EQ(p.GetParcastPKCislo(7, 1, false, false), pk);
    EXPECT_EQ(p.CreateParcastPKCislo(7, 1), pk);
    EXPECT_EQ(p.PartCount(), 3);
    Tgis_ParcelaCast* id = p.CreateParcastID("X1");
    EXPECT_EQ(p.GetParcastID("X1"), id);
    // Identifiers are compared with letter case, unlike the comments of parcel groups.
    EXPECT_EQ(p.GetParcastID("x1"), nullptr);
}

TEST_F(Parcels, PartsMoveBetweenGroupsAndTheParcelFollowsWhenAllDo)
{
    Tgis_Katastr k;
    Tgis_SkupinaParcel* oldGroup = k.CreateSkupinaParcelCislo(1);
    Tgis_SkupinaParcel* newGroup = k.CreateSkupinaParcelCislo(2);
    Tgis_Parcela* p = k.CreateParcelaCislo(10, 0, -1, oldGroup);
    Tgis_ParcelaCast* a = p->CreateParCast();
    Tgis_ParcelaCast* b = p->CreateParCast();
    // While the whole parcel lies in one group, a part answers that group through its parcel and
    // needs no link of its own.
    EXPECT_EQ(a->GetSkupinaParcel(), oldGroup);
    // Moving one of two parts splits the parcel. The parcel gives up its group link and both parts
    // get links of their own, the moved one to group 2 and the one left behind to group 1, so
    // neither is without a group.
    ASSERT_TRUE(SetPublishedObjectProp(a, "SkupinaParcel", newGroup));
    EXPECT_EQ(a->GetPCSkupinaParcel(), newGroup);
    EXPECT_EQ(b->GetPCSkupinaParcel(), oldGroup);
    EXPECT_EQ(p->GetSkupinaParcel(), nullptr);
    EXPECT_EQ(a->GetPropertyStringByName("SKUPAR_CIS"), "2");
    // Once the other part follows, the links are folded back: the parcel takes group 2 and the
    // parts lose their own links. The old group is then left with neither whole parcels nor single
    // parts, and the new one holds a parcel but no single part.
    b->SetSkupinaParcel(newGroup);
    EXPECT_EQ(p->GetSkupinaParcel(), newGroup);
    EXPECT_EQ(a->GetPCSkupinaParcel(), nullptr);
    EXPECT_EQ(b->GetPCSkupinaParcel(), nullptr);
    EXPECT_TRUE(Empty(oldGroup->Parcely()));
    EXPECT_TRUE(Empty(oldGroup->ParCasti()));
    EXPECT_TRUE(newGroup->GetPropertyBooleanByName("NoParcast"));
    EXPECT_FALSE(newGroup->GetPropertyBooleanByName("NoParcela"));
    // The only part of a parcel moves the whole parcel.
    Tgis_Parcela* single = k.CreateParcelaCislo(11, 0, -1, nullptr);
    Tgis_ParcelaCast* s = single->CreateParCast();
    s->SetSkupinaParcel(oldGroup);
    EXPECT_EQ(single->GetSkupinaParcel(), oldGroup);
    EXPECT_EQ(s->GetPCSkupinaParcel(), nullptr);
}

TEST_F(Parcels, OwnersAndManagersThroughTheirLinks)
{
    // Declared before the area, the owners are destroyed after it.
    Tgis_Majitele owners;
    auto* m1 = new Tgis_Majitel();
    m1->Cislo = "2123";
    m1->Jmeno = "Jan";
    m1->Prijmeni = "Dub";
    m1->Adresa = "Lhota 1";
    owners.AddElement(m1);
    auto* m2 = new Tgis_Majitel();
    m2->Cislo = "1007";
    owners.AddElement(m2);
    Tgis_Katastr k;
    Tgis_SkupinaParcel* g = k.CreateSkupinaParcelCislo(1);
    Tgis_Parcela* p = k.CreateParcelaCislo(10, 0, -1, g);
    Tgis_ParcelaCast* a = p->CreateParCast();
    Tgis_ParcelaCast* b = p->CreateParCast();
    EXPECT_EQ(a->GetPropertyStringByName("Vlastnik"), "0");
    EXPECT_EQ(a->GetPropertyStringByName("MAJ_KOD"), "0");
    EXPECT_EQ(a->GetPropertyStringByName("MAJ_Name"), "");
    // Parts that have no owner count as agreeing with one another.
    EXPECT_TRUE(p->SameMajitel());
    ASSERT_TRUE(SetPublishedObjectProp(g, "Majitel", m1));  // to every parcel and so every part
    EXPECT_EQ(b->GetMajitel(), m1);
    EXPECT_EQ(b->GetPropertyStringByName("MAJ_DRUH"), "2");
    EXPECT_EQ(b->GetPropertyStringByName("MAJ_KOD"), "123");
    EXPECT_EQ(b->GetPropertyStringByName("MAJ_Name"), "Jan Dub");
    EXPECT_TRUE(g->SameMajitel());
    // An owner counts the parts linked to it, so moving b leaves m1 with the one link from a. The
    // parcel and its group now hold two different owners, and both stop reporting a common one.
    b->SetMajitel(m2);
    EXPECT_EQ(m1->Count(), 1);
    EXPECT_FALSE(p->SameMajitel());
    EXPECT_FALSE(g->SameMajitel());
    EXPECT_EQ(p->GetMajitel(), m1);  // its first part's
    // An area's owner acts for the whole area.
    k.SetMajitel(m2);
    // The area's owner takes precedence: a answers m2 although it was given m1 through its group.
    EXPECT_EQ(a->GetMajitel(), m2);
    EXPECT_EQ(g->GetMajitel(), m2);
    EXPECT_EQ(a->GetPropertyStringByName("IsKUMajitel"), "True");
    // FixMaj makes the stored kind win over the one read from the number. The number 2123 would
    // give kind 2, but the stored 9 is returned.
    m1->FixMaj = true;
    m1->MAJ_DRUH = 9;
    EXPECT_EQ(m1->MajDruh(), 9);
    m1->FullNameToName = true;
    m1->AdresaToName = true;
    EXPECT_EQ(m1->GetName(), "Jan Dub Lhota 1");
    // Freeing the owners takes the links with them.
    k.SetMajitel(nullptr);
    b->SetMajitel(nullptr);
    a->SetMajitel(nullptr);
    EXPECT_EQ(m1->Count(), 0);
}

TEST_F(Parcels, OwnerKindAndCodeAreReadFromTheNumber)
{
    struct Case {
        const char* cislo;
        qint32 druh;
        const char* kod;
    } cases[] = {{"1234", 1, "234"}, {"7", 7, "0"}, {"", 0, "0"}, {"x12", 0, "12"}, {"30", 3, "0"}};
    // The first character gives the kind and the rest the code, so 1234 splits into 1 and 234.
    // With nothing after the first digit, as in 7, the code is 0, and 30 leaves 0 as well. A first
    // character that is no digit gives kind 0, yet the code behind it is still read, as x12 shows.
    for (const Case& c : cases) {
        Tgis_Majitel m;
        m.Cislo = c.cislo;
        EXPECT_EQ(m.GetPropertyStringByName("MAJ_DRUH"), QString::number(c.druh)) << c.cislo;
        EXPECT_EQ(m.GetPropertyStringByName("MAJ_KOD"), c.kod) << c.cislo;
    }
}

TEST_F(Parcels, OwnerListsFindCreateAndTakeOverOwners)
{
    Tgis_Majitele list;
    Tgis_Majitel* a = list.CreateMajitelCislo("012");
    a->Jmeno = "Obec";
    EXPECT_EQ(list.ActualMajitel(), a);
    EXPECT_EQ(list.GetMajitelCislo("12"), nullptr);  // numbers are texts
    // A lookup that misses clears the cursor and does not leave it on the owner found before. Code
    // that goes on with the cursor after a lookup has to expect null.
    EXPECT_EQ(list.ActualMajitel(), nullptr);
    list.SetPropertyStringByName("FindMajitelCislo", "012");
    EXPECT_EQ(list.ActualMajitel(), a);
    EXPECT_EQ(list.CreateMajitelCislo("012"), a);
    EXPECT_EQ(list.Count(), 1);

    // Taking over: its own owner, the owner of that number, else a copy.
    EXPECT_EQ(list.CreateMajitelByMajitel(a), a);
    EXPECT_EQ(list.CreateMajitelByMajitel(nullptr), nullptr);
    Tgis_Majitele other;
    Tgis_Majitel* same = other.CreateMajitelCislo("012");
    EXPECT_EQ(list.CreateMajitelByMajitel(same), a);
    Tgis_Majitel* fresh = other.CreateMajitelCislo("3456");
    fresh->Jmeno = "Jan";
    fresh->Prijmeni = "Dub";
    fresh->Adresa = "Lhota 1";
    // Set so that the copy can show it took over the flag: with it the surname comes first, and
    // the copy's FullName reads Dub Jan.
    fresh->SwapJmeno = true;
    Tgis_Majitel* copy = list.CreateMajitelByMajitel(fresh);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, fresh);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ActualMajitel(), copy);
    EXPECT_EQ(copy->GetPropertyStringByName("FullName"), "Dub Jan");
    EXPECT_EQ(copy->Adresa, "Lhota 1");
    // The copy's kind and code are filled in as fields, 3 and 456 from the number 3456.
    EXPECT_EQ(copy->MAJ_DRUH, 3);
    EXPECT_EQ(copy->MAJ_KOD, "456");
    // Taking over leaves the source alone: no link to it is made, and its own list still holds
    // both of its owners.
    EXPECT_EQ(fresh->Count(), 0);
    EXPECT_EQ(other.Count(), 2);

    // Sorted by the text of the number, letter case ignored.
    list.CreateMajitelCislo("b2");
    list.CreateMajitelCislo("A1");
    list.CreateMajitelCislo("a0");
    list.SetPropertyStringByName("SortByCislo", "False");
    EXPECT_EQ(list.Get(0), a);
    list.SetPropertyStringByName("SortByCislo", "True");
    QStringList order;
    for (int i = 0; i < list.Count(); ++i) order << static_cast<Tgis_Majitel*>(list.Get(i))->Cislo;
    // Were letter case counted, A1 would come before a0, since capitals have the lower character
    // codes. This order therefore tells the two ways of comparing apart.
    EXPECT_EQ(order.join(','), "012,3456,a0,A1,b2");

    // Managers follow the same rules as owners: identifiers are texts, so 0101 does not find 101,
    // a miss clears the cursor, and taking over returns the list's own manager, the one of the
    // same identifier, or a copy.
    TGis_OLHs managers;
    TGis_OLH* m = managers.CreateOLH_ID("101");
    m->OLH_PR_TIT = "Ing.";
    EXPECT_EQ(managers.GetOLH_ID("0101"), nullptr);
    EXPECT_EQ(managers.ActualOLH(), nullptr);
    managers.SetPropertyStringByName("FindOLH_ID", "101");
    EXPECT_EQ(managers.ActualOLH(), m);
    EXPECT_EQ(managers.CreateOLHByOLH(m), m);
    TGis_OLHs others;
    TGis_OLH* n = others.CreateOLH_ID("102");
    n->Jmeno = "Marie";
    n->OLH_PR_TIT = "Bc.";
    TGis_OLH* taken = managers.CreateOLHByOLH(n);
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, n);
    EXPECT_EQ(taken->GetName(), "102");
    EXPECT_EQ(taken->OLH_PR_TIT, "Bc.");
    EXPECT_EQ(taken->Jmeno, "Marie");
    // The identifier 102 is already in the managers after the first taking over, so the earlier
    // copy comes back and the count stays at 2.
    EXPECT_EQ(managers.CreateOLHByOLH(others.CreateOLH_ID("102")), taken);
    EXPECT_EQ(managers.Count(), 2);

    // A cursor on a freed owner or manager reads none.
    EXPECT_EQ(managers.ActualOLH(), taken);
    managers.FreeElement(taken);
    EXPECT_EQ(managers.ActualOLH(), nullptr);
    EXPECT_EQ(list.GetMajitelCislo("a0"), list.ActualMajitel());
    list.FreeElement(list.ActualMajitel());
    EXPECT_EQ(list.ActualMajitel(), nullptr);
}

TEST_F(Parcels, OwnershipRecordsOfTheCadastre)
{
    struct Address {
        const char* street;
        const char* house;
        const char* orient;
        const char* part;
        const char* town;
        const char* district;
        const char* text;
    } addresses[] = {
        {"Lipová", "12", "3", "Horní", "Lhota", "", "Lipová 12/3 Horní Lhota"},
        {"Lipová", "", "3", "", "Lhota", "", "Lipová 3 Lhota"},
        {"", "12", "", "", "Lhota", "Praha 4", " 12 Lhota Praha 4"},
        {"", "", "", "", "", "", ""},
    };
    // The house and orientation numbers are joined by a slash when both are there, giving 12/3,
    // and stand alone when one is missing. An empty street still leaves its blank in front, as in
    // the third text. PSC is filled in but appears in none of the expected texts, and a wholly
    // empty address stays empty.
    for (const Address& c : addresses) {
        Tgis_Person p;
        p.NAZEV_ULICE = c.street;
        p.CISLO_DOMOVNI = c.house;
        p.CISLO_ORIENTACNI = c.orient;
        p.CAST_OBCE = c.part;
        p.OBEC = c.town;
        p.MESTSKA_CAST = c.district;
        p.PSC = "37401";
        EXPECT_EQ(p.GetPropertyStringByName("Adresa_Full"), c.text);
    }

    // A joint property of spouses finds its partners among its owners.
    Tgis_People people;
    auto* he = new Tgis_Person();
    he->aID = "S1";
    he->JMENO = "Jan";
    he->PRIJMENI = "Dub";
    people.AddElement(he);
    auto* she = new Tgis_Person();
    she->aID = "S2";
    people.AddElement(she);
    auto* bsm = new Tgis_Person();
    bsm->aID = "B1";
    bsm->OPSUB_TYPE = "BSM";
    bsm->ID_JE_1_PARTNER_BSM = "S1";
    bsm->ID_JE_2_PARTNER_BSM = "S9";
    people.AddElement(bsm);
    // The record names its partners by identifier, but the persons are reached through their
    // holding it as an element. Partner matches the two: S1 is found among the holders, while S9
    // belongs to none of them and gives null, although she holds the record too.
    he->AddElement(bsm);
    she->AddElement(bsm);
    EXPECT_EQ(bsm->Partner(1), he);
    EXPECT_EQ(bsm->Partner(2), nullptr);
    // Partner answers for a record of type BSM. Under another type it gives null even though the
    // identifiers are still filled in.
    bsm->OPSUB_TYPE = "OFO";
    EXPECT_EQ(bsm->Partner(1), nullptr);

    // Names made of values, or stored ones.
    EXPECT_EQ(he->GetName(), "S1");
    he->SetName("S7");
    EXPECT_EQ(he->aID, "S7");
    he->AutoName = true;
    EXPECT_EQ(he->GetName(), "Jan Dub");
    he->SetName("X");
    EXPECT_EQ(he->aID, "S7");
    he->AutoName = false;
    auto* right = new Tgis_Vlastnictvi();
    right->TYPRAV_KOD = 1;
    right->PODIL_CITATEL = 1;
    right->PODIL_JMENOVATEL = 2;
    // This starts the chain that SetBy and Tel follow below: the person holds the right, the right
    // holds the sheet, and the sheet holds the owners.
    he->AddElement(right);
    right->SetName("pravo");
    EXPECT_EQ(right->GetName(), "pravo");
    right->AutoName = true;
    EXPECT_EQ(right->GetName(), "1-1/2");
    // A right stores its name apart from its values. What is written while AutoName is on is
    // dropped, so switching it off brings back pravo and not jine.
    right->SetName("jine");
    right->AutoName = false;
    EXPECT_EQ(right->GetName(), "pravo");
    auto* sheet = new tgis_Tel();
    sheet->KATUZE_KOD = 705;
    sheet->CISLO_TEL = 12;
    sheet->AutoName = true;
    right->AddElement(sheet);
    EXPECT_EQ(sheet->GetName(), "705-12");

    // The sheet holds the owner; a second owner makes it a co-ownership.
    Tgis_Majitele owners;
    auto* owner = new Tgis_Majitel();
    owners.AddElement(owner);
    EXPECT_EQ(owner->Tel(), nullptr);
    EXPECT_FALSE(owner->Multimajitel());
    // Tel answers from the sheet that holds the owner, so it was null up to here. One owner on a
    // sheet is not yet a co-ownership.
    sheet->AddElement(owner);
    EXPECT_EQ(owner->GetPropertyStringByName("Multimajitel"), "False");
    auto* second = new Tgis_Majitel();
    owners.AddElement(second);
    sheet->AddElement(second);
    EXPECT_EQ(owner->Tel(), sheet);
    EXPECT_TRUE(owner->Multimajitel());

    // An owner filled from a right takes the subject that has it.
    owner->SetBy(right);
    EXPECT_EQ(owner->Cislo, "S7");
    EXPECT_EQ(owner->Jmeno, "Jan");
    EXPECT_EQ(owner->Prijmeni, "Dub");
    Tgis_Person firm;
    firm.aID = "F1";
    firm.NAZEV = "Lesy s.r.o.";
    firm.OBEC = "Lhota";
    // A subject with NAZEV but no personal names gives NAZEV as the first name and empties the
    // surname, so the earlier Dub does not linger. The address has a leading blank because the
    // street is missing.
    ASSERT_TRUE(SetPublishedObjectProp(owner, "SetBy", &firm));
    EXPECT_EQ(owner->Cislo, "F1");
    EXPECT_EQ(owner->Jmeno, "Lesy s.r.o.");
    EXPECT_EQ(owner->Prijmeni, "");
    EXPECT_EQ(owner->Adresa, " Lhota");
    // A source that yields no subject has to leave the owner as it is. After the sheet, the null
    // and the orphaned right the number is still F1.
    owner->SetBy(sheet);  // neither a subject nor a right
    owner->SetBy(nullptr);
    auto* orphan = new Tgis_Vlastnictvi();
    people.AddElement(orphan);
    owner->SetBy(orphan);  // a right without a subject
    EXPECT_EQ(owner->Cislo, "F1");
    people.FreeElement(orphan);
    // The owner list and the sheet both hold these two, so they are taken out of the sheet before
    // the containers go at the end of the test.
    sheet->RemoveElement(owner);
    sheet->RemoveElement(second);
}

TEST_F(Parcels, SwapCisloTwiceRestoresBothCodes)
{
    Tgis_Katastr k;
    k.Cislo = 705;
    k.Cislo_ = 11;
    // The write itself does the swap, whatever value is given: True and False both exchange the
    // two codes. That is why a second write restores them, and why a caller must not write False
    // expecting nothing to happen.
    k.SetPropertyStringByName("SwapCislo", "True");
    EXPECT_EQ(k.Cislo, 11);
    EXPECT_EQ(k.GetPropertyStringByName("KU_KOD_"), "705");
    k.SetPropertyStringByName("SwapCislo", "False");
    EXPECT_EQ(k.Cislo, 705);
    EXPECT_EQ(k.Cislo_, 11);
    k.SetName("9");  // the name is the number and is not written
    EXPECT_EQ(k.GetName(), "705");
}

TEST_F(Parcels, StandsAndStandGroupsOnParcelGroups)
{
    Tgis_ParcelModel pm;
    pm.CreateKatastrCislo(705);
    Tgis_SkupinaParcel* P = pm.CreateSkupinaParcelCislo(1);
    Tgis_SkupinaParcel* Q = pm.CreateSkupinaParcelCislo(2);
    Tgis_ForestModel fm;
    // The three units differ in the last argument alone, so they share one stand, which is found
    // through the first of them.
    Tgis_PorostniSkupina* g1 = fm.CreateSkupina(1, 1, 1, "A", "a", "1");
    Tgis_PorostniSkupina* g2 = fm.CreateSkupina(1, 1, 1, "A", "a", "2");
    Tgis_PorostniSkupina* g3 = fm.CreateSkupina(1, 1, 1, "A", "a", "3");
    Tgis_Porost* stand = g1->GetPorost();
    EXPECT_EQ(g1->GetPropertyStringByName("SK_PARC"), "0");
    EXPECT_EQ(g1->GetPropertyStringByName("KU_KOD"), "0");
    EXPECT_EQ(g1->GetPropertyStringByName("VLASTNIK"), "0");
    // A link written to a unit of a stand without a group goes to the stand. P then holds one
    // stand and no single stand group, and the other units of the stand answer P through it.
    ASSERT_TRUE(SetPublishedObjectProp(g1, "SkupinaParcel", P));
    EXPECT_EQ(stand->GetSkupinaParcel(), P);
    EXPECT_TRUE(Empty(P->Skupiny()));
    EXPECT_EQ(P->Porosty()->Count(), 1);
    // The stand already lies in P, so g2 needs no link of its own and the collection of single
    // stand groups stays empty.
    g2->SetSkupinaParcel(P);
    EXPECT_TRUE(Empty(P->Skupiny()));
    EXPECT_FALSE(stand->MultiKatastr);
    // A group other than the stand's gives g3 a link of its own, while g1 goes on answering P
    // through the stand. MultiKatastr is set although P and Q lie in the same area 705, so it
    // marks a stand split between parcel groups, not between areas.
    g3->SetSkupinaParcel(Q);
    EXPECT_EQ(g3->GetSkupinaParcel(), Q);
    EXPECT_EQ(g1->GetSkupinaParcel(), P);
    EXPECT_TRUE(stand->MultiKatastr);
    EXPECT_EQ(Q->Skupiny()->Count(), 1);
    EXPECT_EQ(g3->GetPropertyStringByName("SK_PARC"), "2");
    EXPECT_EQ(g3->GetPropertyStringByName("KU_KOD"), "705");
    EXPECT_TRUE(Q->ForestConnected());
    // The stand group stays in its stand while linked.
    EXPECT_EQ(g3->GetPorost(), stand);
    // Disconnecting frees the links, not the units.
    pm.SetPropertyStringByName("Disconnect", "True");
    EXPECT_FALSE(P->ForestConnected());
    EXPECT_FALSE(Q->ForestConnected());
    EXPECT_EQ(stand->GetSkupinaParcel(), nullptr);
    EXPECT_EQ(g3->GetSkupinaParcel(), nullptr);
    EXPECT_EQ(stand->Items()->Count(), 3);
    // Writing the link of a stand to another group moves it.
    stand->SetSkupinaParcel(P);
    stand->SetSkupinaParcel(Q);
    EXPECT_TRUE(Empty(P->Porosty()));
    EXPECT_EQ(Q->Porosty()->Count(), 1);
}

TEST_F(Parcels, NextPartLookupsGoOnAfterAPartAndTheShapeUnderAPointFindsItsPart)
{
    Tgis_ParcelModel m;
    m.CreateKatastrCislo(1);
    Tgis_Parcela* p = m.CreateParcelaCislo(4, 0, -1);
    // Parts 8/1 (GP), 8/1 part 2, 8/1 (GP) part 2, 9/0 part 2, side by side
    // as 10 m squares from x = 0.
    Tgis_ParcelaCast* a = p->CreateParcastPKCisloDil(8, 1, 0);
    Tgis_ParcelaCast* b = p->CreateParcastPKCisloDil(8, 1, 2);
    // This part is made plain and numbered by hand, because asking for 8/1 part 2 by number would
    // return b. The two then differ in GP alone.
    Tgis_ParcelaCast* c = p->CreateParCast();
    c->PKCIS = 8;
    c->PKPOD = 1;
    c->PK_Dil = 2;
    Tgis_ParcelaCast* d = p->CreateParcastPKCisloDil(9, 0, 2);
    a->GP = c->GP = true;
    std::vector<Tgis_ParcelaCast*> parts {a, b, c, d};
    for (size_t i = 0; i < parts.size(); ++i) parts[i]->SetGeometry(SquareArea(10, 10.0 * i, 0));
    Tgis_Parcela other;
    Tgis_ParcelaCast* stranger = other.CreateParCast();
    // Each row gives the part to start behind and the parts the five searches should find. A
    // search looks at later parts and does not wrap round: 8/1 after a is b, after b it is c, and
    // after c there is none. A null start, or a part of another parcel, begins with the first
    // part.
    struct Case {
        Tgis_ParcelaCast* after;
        Tgis_ParcelaCast* pk;       // 8/1
        Tgis_ParcelaCast* pkGP;     // 8/1, GP
        Tgis_ParcelaCast* pkDil;    // 8/1 part 2
        Tgis_ParcelaCast* dil;      // part 2
        Tgis_ParcelaCast* dilNoGP;  // part 2, not GP
    } cases[] = {
        {nullptr, a, a, b, b, b},
        {stranger, a, a, b, b, b},
        {a, b, c, b, b, b},
        {b, c, c, c, c, d},
        {c, nullptr, nullptr, nullptr, d, d},
        {d, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        // The trace tells the rows apart on failure: -9 stands for the null start, otherwise the
        // index in the parcel is shown.
        SCOPED_TRACE(k.after ? p->IndexOf(k.after) : -9);
        EXPECT_EQ(p->GetNextParcastPKCislo(k.after, 8, 1, false, false), k.pk);
        EXPECT_EQ(p->GetNextParcastPKCislo(k.after, 8, 1, true, true), k.pkGP);
        EXPECT_EQ(p->GetNextParcastPKCisloDil(k.after, 8, 1, 2, false, false), k.pkDil);
        EXPECT_EQ(p->GetNextParcastDil(k.after, 2, false, false), k.dil);
        EXPECT_EQ(p->GetNextParcastDil(k.after, 2, false, true), k.dilNoGP);
    }
    // With squares 10 wide, x = 5 falls into a and x = 35 into d, which covers 30 to 40. At x = 45
    // the row has ended, and y = -1 lies below it.
    EXPECT_EQ(p->GetParCastByXY(5, 5), a);
    EXPECT_EQ(p->GetParCastByXY(35, 1), d);
    EXPECT_EQ(p->GetParCastByXY(45, 5), nullptr);
    EXPECT_EQ(p->GetParCastByXY(5, -1), nullptr);
}

TEST_F(Parcels, PartsAreFoundByTheirPkNumbersUnderTheCursorParcel)
{
    Tgis_ParcelModel m;
    m.SetPropertyStringByName("ParCastPK_CisloPodlomeni", "8/1");  // no parcel: nothing
    EXPECT_EQ(m.ActualParCast(), nullptr);
    m.CreateKatastrCislo(1);
    Tgis_Parcela* p = m.CreateParcelaCislo(4, 0, -1);
    Tgis_ParcelaCast* c = p->CreateParcastPKCislo(8, 1);
    p->CreateParcastPKCislo(8, 0);
    // Blanks around the numbers are dropped in reading, and the property gives the designation
    // back in its plain form, 8/1.
    m.SetPropertyStringByName("ParCastPK_CisloPodlomeni", " 8 / 1 ");
    EXPECT_EQ(m.ActualParCast(), c);
    EXPECT_EQ(m.GetPropertyStringByName("ParCastPK_CisloPodlomeni"), "8/1");
    EXPECT_EQ(m.ActualParcela(), p);
    // There is no part 9 under the parcel, so the part cursor is cleared and the property reads
    // empty.
    m.SetPropertyStringByName("ParCastPK_CisloPodlomeni", "9");
    EXPECT_EQ(m.ActualParCast(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("ParCastPK_CisloPodlomeni"), "");
    // The other lookups and get-or-create operations of the cursor parcel.
    Tgis_ParcelaCast* dil = m.CreateParCastPKCisloDil(8, 1, 2);
    EXPECT_NE(dil, c);
    EXPECT_EQ(m.ActualParCast(), dil);
    EXPECT_EQ(m.GetParCastPKCisloDil(8, 1, 2, false, false), dil);
    // Asked without a part number, 8/1 gives the first match, c, although dil has the same
    // numbers. Asked by part number 2 alone, the existing dil is found. Neither call makes a part.
    EXPECT_EQ(m.CreateParCastPKCislo(8, 1), c);
    EXPECT_EQ(m.CreateParCastDil(2), dil);
    Tgis_ParcelaCast* byId = m.CreateParCastID("P-1");
    EXPECT_EQ(m.GetParCastID("P-1"), byId);
    EXPECT_EQ(m.ActualParCast(), byId);
    EXPECT_EQ(m.GetParCastDil(5, false, false), nullptr);
    EXPECT_EQ(m.ActualParCast(), nullptr);
    // The four are 8/1, 8/0, 8/1 part 2 and P-1. Without a cursor parcel the next request has
    // nowhere to put a part, so it returns null and the count stays.
    EXPECT_EQ(p->PartCount(), 4);
    m.SetActualParcela(nullptr);
    EXPECT_EQ(m.CreateParCastID("P-2"), nullptr);
    EXPECT_EQ(p->PartCount(), 4);
}

TEST_F(Parcels, ACursorOnAFreedParcelReadsNone)
{
    Tgis_ParcelModel m;
    m.CreateKatastrCislo(1);
    Tgis_Parcela* p = m.CreateParcelaCislo(4, 0, -1);
    m.CreateParCast();
    // The parcel is freed through its collection and not through the model, so the cursors are not
    // told by a call on the model. They must read null all the same, for the part cursor and
    // CreateParCast both depend on the parcel.
    m.ActualKatastr()->Parcely()->FreeElement(p);
    EXPECT_EQ(m.ActualParcela(), nullptr);
    EXPECT_EQ(m.ActualParCast(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("Parcela_CisloPodlomeni"), "");
    EXPECT_EQ(m.CreateParCast(), nullptr);
}

// The label point of a parcel number carries a copy of its part's values
// and answers the part's names; the copy stays as it was taken.
TEST_F(Parcels, ARecordOfAPartAnswersForItsLabel)
{
    Tgis_Majitele owners;
    auto* owner = new Tgis_Majitel();
    owner->Cislo = "2123";
    owner->Jmeno = "Jan";
    owner->Prijmeni = "Dub";
    owners.AddElement(owner);
    Tgis_Katastr k;
    k.Cislo = 705;
    k.Nazev = "Lhota";
    Tgis_SkupinaParcel* g = k.CreateSkupinaParcelComment("Les");
    Tgis_Parcela* p = k.CreateParcelaCislo(-123, 4, 9, g);
    p->Vymera = 3.5;
    Tgis_ParcelaCast* c = p->CreateParCast();
    c->PKCIS = 17;
    c->GP = true;
    c->Poznamka = "mez";
    c->Vymera = 1.25;
    c->SetMajitel(owner);

    TPropertyGeometryElement label;
    auto* record = new Tgis_ParcelaCast_Props();
    // From here the label answers property names from the record, which is how the reads below
    // reach the copied values.
    label.SetProperties(record);
    ASSERT_TRUE(SetPublishedObjectProp(record, "AssignBy", c));
    struct Read {
        const char* name;
        const char* value;
    };
    // The parcel's and the part's areas are kept apart, 3.5 under PAR_Vymera and 1.25 under
    // Vymera. Kind 6 comes from GP with the negative number -123, and the code 123 from the
    // owner's number 2123.
    const Read reads[] = {{"ParName", "-123/4"}, {"ParNameAbs", "123/4"}, {"ParNameAbsDTTO", "../4"},
        {"KU_KOD", "705"}, {"KU_Nazev", "Lhota"}, {"SKUPAR_CIS", "1"}, {"SKUPAR_Comment", "Les"},
        {"KATUZE_KOD_PUV", "9"}, {"PAR_Vymera", "3.5"}, {"Vymera", "1.25"}, {"PK", "True"},
        {"PK_Text", "ANO"}, {"GP_Text", "ANO"}, {"PAR_SKU_KN", "6"}, {"PARCAST", "1"}, {"Vlastnik", "2123"},
        {"MAJ_KOD", "123"}, {"MAJ_Name", "Jan Dub"}, {"Poznamka", "mez"}};
    for (const Read& r : reads) EXPECT_EQ(label.GetPropertyStringByName(r.name), r.value) << r.name;
    record->SetPropertyStringByName("ParName", "9");  // computed: nothing
    EXPECT_EQ(label.GetPropertyStringByName("ParName"), "-123/4");
    // A copy: later changes of the part do not reach it.
    c->Poznamka = "nová";
    EXPECT_EQ(label.GetPropertyStringByName("Poznamka"), "mez");
    // From another record every field; from anything else nothing.
    Tgis_ParcelaCast_Props second;
    second.SetName("druhý");
    // The record's own name is not among the values copied, so druhý stays.
    second.AssignBy(record);
    EXPECT_EQ(second.GetName(), "druhý");
    EXPECT_EQ(second.PARCIS, -123);
    EXPECT_EQ(second.MAJ_Name, "Jan Dub");
    second.AssignBy(&k);
    EXPECT_EQ(second.PARCIS, -123);
    // A part without parcel, area or owner gives the neutral values.
    Tgis_ParcelaCast lone;
    // The neutral values replace what the record held before: PARCIS goes from -123 to 0. Nothing
    // of the earlier part may remain, or a label would mix two parts.
    second.AssignBy(&lone);
    EXPECT_EQ(second.KU_KOD, -1);
    EXPECT_EQ(second.SKUPAR_CIS, -1);
    EXPECT_EQ(second.Vlastnik, "0");
    EXPECT_EQ(second.PARCIS, 0);
}

TEST_F(Parcels, FreeAllClearsTheCursors)
{
    Tgis_ParcelModel m;
    m.AutoCreate = true;
    m.SetPropertyStringByName("Katastr_Cislo", "1");
    m.SetPropertyStringByName("SkupinaParcel_Cislo", "3");
    m.SetPropertyStringByName("Parcela_CisloPodlomeni", "4/1");
    // A part can be made only under a cursor parcel, so a result here shows that the three writes
    // above made their units and set the cursors.
    ASSERT_NE(m.CreateParCast(), nullptr);
    m.FreeAll();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.ActualKatastr(), nullptr);
    EXPECT_EQ(m.ActualParCast(), nullptr);
    // With the parcel cursor gone nothing is made, although AutoCreate was switched on.
    EXPECT_EQ(m.CreateParCast(), nullptr);
}

TEST_F(Parcels, SortOrdersByNumbers)
{
    Tgis_ParcelModel m;
    for (qint32 k : {10, 9, 100}) m.CreateKatastrCislo(k);
    // The area made last was 100. This lookup moves the cursor to area 9, so the groups and
    // parcels made through the model below go there.
    Tgis_Katastr* k = m.GetKatastrCislo(9);
    for (qint32 g : {3, 1, 2}) m.CreateSkupinaParcelCislo(g);
    // Parcels made while a group is the cursor join that group. Clearing it keeps these four out
    // of group 2, the last one made.
    m.SetActualSkupinaParcel(nullptr);
    const std::pair<qint32, qint32> parcels[] = {{12, 3}, {-5, 0}, {12, 1}, {2, 0}};
    for (const auto& [parcis, parpod] : parcels) m.CreateParcelaCislo(parcis, parpod, -1);
    Tgis_SkupinaParcel* g1 = k->GetSkupinaParcelCislo(1);
    for (qint32 n : {20, 7}) {
        Tgis_Parcela* p = g1->CreateParcelaCislo(n, 0, 0);
        // The link of its own puts the part into the group's collection of single parts, which
        // would otherwise have nothing to sort.
        p->CreateParCast()->SetPCSkupinaParcel(g1);
    }
    // One write on the model sorts the areas and, below them, the groups, the parcels and the
    // groups' own parcels and parts.
    m.SetPropertyStringByName("Sort", "True");
    auto names = [](TEntity* e) {
        QStringList out;
        for (int i = 0; i < e->Count(); ++i) out << e->Get(i)->GetName();
        return out.join(',');
    };
    // Compared as texts, 10 would come before 9. Parcels go by the signed number first, so -5
    // precedes 2, and then by subdivision, so 12/1 precedes 12/3. The parcels made through group 1
    // show up in its list and not in the area's.
    EXPECT_EQ(names(&m), "9,10,100");
    EXPECT_EQ(names(k->SkupinyParcel()), "1,2,3");
    EXPECT_EQ(names(k->Parcely()), "-5,2,12/1,12/3");
    EXPECT_EQ(names(g1->Parcely()), "7,20");
    EXPECT_EQ(names(g1->ParCasti()), "7,20");
}

// GoogleTest builds a new fixture object for each format, so the runs do not share a directory,
// and QTemporaryDir removes it with the object.
class ParcelFiles : public UnitsTest, public ::testing::WithParamInterface<FormatCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(ParcelFiles, TheModelComesBackWithItsLinks)
{
    ASSERT_TRUE(dir.isValid());
    QStringList protocol;
    // The hook marks messages as handled and frees their lParam itself, after keeping the texts
    // meant for the protocol. It holds protocol by reference, so it must not be called once the
    // test has returned.
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    TOwnerEntity data;
    auto* owners = new Tgis_Majitele();
    data.AddElement(owners);
    auto* owner = new Tgis_Majitel();
    owner->Cislo = "2123";
    owner->Jmeno = "Jan";
    owners->AddElement(owner);
    auto* managers = new TGis_OLHs();
    data.AddElement(managers);
    auto* olh = new TGis_OLH();
    olh->OLH_ID = "OLH7";
    olh->OLH_PR_TIT = "Ing.";
    managers->AddElement(olh);
    // With a second manager in the list, the restored cursor has to point at the right one and not
    // merely at something.
    managers->AddElement(new TGis_OLH());
    managers->SetActualOLH(olh);
    // The ownership chain of the cadastre: subject, right, sheet, owner.
    auto* people = new Tgis_People();
    data.AddElement(people);
    auto* person = new Tgis_Person();
    person->aID = "S1";
    person->OPSUB_TYPE = "OFO";
    people->AddElement(person);
    auto* right = new Tgis_Vlastnictvi();
    right->PODIL_JMENOVATEL = 2;
    right->AutoName = true;
    person->AddElement(right);
    auto* sheet = new tgis_Tel();
    sheet->CISLO_TEL = 12;
    sheet->KATUZE_KOD = 705;
    sheet->SetName("LV 12");
    right->AddElement(sheet);
    // The owner now sits both in the owner list and in the sheet. After loading, the two paths
    // must lead to one and the same object again.
    sheet->AddElement(owner);
    auto* m = new Tgis_ParcelModel();
    data.AddElement(m);
    m->Version = 3;
    m->AutoCreate = true;
    Tgis_Katastr* k = m->CreateKatastrCislo(705);
    k->Nazev = "Lhota";
    k->Cislo_ = 11;
    k->ORP = 3;
    k->Kraj = "CZ031";
    Tgis_SkupinaParcel* g = m->CreateSkupinaParcelComment("Les u cesty");
    g->Barva = 5;
    Tgis_Parcela* p = m->CreateParcelaCislo(-12, 3, 705);
    p->LV = 44;
    p->PUPFL = true;
    p->Vymera = 1.25;
    Tgis_ParcelaCast* c = m->CreateParCast();
    auto* labels = new TGeometryElementCollection();
    labels->SetName("POPISY");
    data.AddElement(labels);
    auto* label = new TPropertyGeometryElement();
    labels->AddElement(label);
    auto* record = new Tgis_ParcelaCast_Props();
    label->SetProperties(record);
    c->SetGeometry(SquareArea(100));
    c->PKCIS = 8;
    c->GP = true;
    c->Poznamka = "mez";
    c->LVC = 45;
    c->SetMajitel(owner);
    c->SetOLH(olh);
    // The record is a copy taken at this moment, so the call has to come after the part's numbers,
    // note, owner and manager are set.
    record->AssignBy(c);
    Tgis_ForestModel* fm = new Tgis_ForestModel();
    data.AddElement(fm);
    Tgis_PorostniSkupina* psk = fm->CreateSkupina(1, 1, 1, "A", "a", "1");
    psk->SetSkupinaParcel(g);

    const QString path = dir.filePath(GetParam().file);
    SaveInFormat(&data, path, GetParam().oldFormat);
    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    // Messages queued during saving or loading are delivered now, so that they reach the hook
    // before the protocol is checked for being empty.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(protocol.isEmpty()) << protocol.join('\n').toStdString();
    world->Install();
    auto* d = dynamic_cast<TEntity*>(loaded.get());
    ASSERT_NE(d, nullptr);
    auto* m2 = dynamic_cast<Tgis_ParcelModel*>(d->FindElementClass(&Tgis_ParcelModel::StaticClass()));
    ASSERT_NE(m2, nullptr);
    // The area cursor does not come back from the file, unlike the managers' cursor checked below.
    // It has to be set again before a parcel can be looked up by number.
    EXPECT_EQ(m2->ActualKatastr(), nullptr);
    ASSERT_EQ(m2->Count(), 1);
    auto* k2 = dynamic_cast<Tgis_Katastr*>(m2->Get(0));
    ASSERT_NE(k2, nullptr);
    ASSERT_FALSE(k2->NoParcela());
    ASSERT_FALSE(k2->NoSkupinaParcel());
    if (GetParam().oldFormat) return;  // the older format carries no published values
    auto* managers2 = dynamic_cast<TGis_OLHs*>(d->FindElementClass(&TGis_OLHs::StaticClass()));
    ASSERT_TRUE(managers2 && managers2->Count() == 2);
    EXPECT_EQ(managers2->ActualOLH(), managers2->Get(0));
    auto* owners2 = dynamic_cast<Tgis_Majitele*>(d->FindElementClass(&Tgis_Majitele::StaticClass()));
    ASSERT_TRUE(owners2 && owners2->Count() == 1);
    tgis_Tel* sheet2 = static_cast<Tgis_Majitel*>(owners2->Get(0))->Tel();
    ASSERT_NE(sheet2, nullptr);
    EXPECT_EQ(sheet2->GetName(), "LV 12");
    EXPECT_EQ(sheet2->KATUZE_KOD, 705);
    auto* right2 = dynamic_cast<Tgis_Vlastnictvi*>(sheet2->FindOwnerClass(&Tgis_Vlastnictvi::StaticClass()));
    ASSERT_NE(right2, nullptr);
    // Code and numerator were left at 0 and the denominator set to 2. The composed name shows that
    // AutoName came back along with the values.
    EXPECT_EQ(right2->GetName(), "0-0/2");
    auto* person2 = dynamic_cast<Tgis_Person*>(right2->FindOwnerClass(&Tgis_Person::StaticClass()));
    ASSERT_NE(person2, nullptr);
    EXPECT_EQ(person2->GetName(), "S1");
    EXPECT_EQ(person2->OPSUB_TYPE, "OFO");
    EXPECT_EQ(m2->Version, 3);
    EXPECT_TRUE(m2->AutoCreate);
    EXPECT_EQ(k2->Cislo, 705);
    EXPECT_EQ(k2->Nazev, "Lhota");
    EXPECT_EQ(k2->Cislo_, 11);
    EXPECT_EQ(k2->ORP, 3);
    EXPECT_EQ(k2->Kraj, "CZ031");
    m2->SetActualKatastr(k2);
    Tgis_Parcela* p2 = m2->GetParcelaCislo(-12, 3, 705);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(p2->LV, 44);
    EXPECT_TRUE(p2->PUPFL);
    EXPECT_DOUBLE_EQ(p2->Vymera, 1.25);
    Tgis_SkupinaParcel* g2 = p2->GetSkupinaParcel();
    ASSERT_NE(g2, nullptr);
    EXPECT_EQ(g2->Comment, "Les u cesty");
    EXPECT_EQ(g2->Cislo, 1);
    EXPECT_EQ(g2->Barva, 5);
    EXPECT_EQ(g2->GetKatastr(), k2);
    ASSERT_EQ(p2->PartCount(), 1);
    Tgis_ParcelaCast* c2 = p2->Part(0);
    EXPECT_EQ(c2->PKCIS, 8);
    EXPECT_TRUE(c2->GP);
    EXPECT_EQ(c2->Poznamka, "mez");
    EXPECT_EQ(c2->LVC, 45);
    EXPECT_EQ(c2->ParSkuKn(), 6);
    // The part's shape came back: a square with sides of 100 gives 10000, which the parcel takes
    // from its single part.
    EXPECT_DOUBLE_EQ(p2->GetPlocha(), 10000);
    EXPECT_EQ(c2->GetPropertyStringByName("MAJ_KOD"), "123");
    EXPECT_EQ(c2->GetPropertyStringByName("OLH_PR_TIT"), "Ing.");
    EXPECT_EQ(g2->GetPropertyStringByName("LVc"), "45");
    auto* fm2 = dynamic_cast<Tgis_ForestModel*>(d->FindElementClass(&Tgis_ForestModel::StaticClass()));
    ASSERT_NE(fm2, nullptr);
    // The same designation finds the loaded unit and makes no new one, as its link to the loaded
    // group shows.
    Tgis_PorostniSkupina* psk2 = fm2->CreateSkupina(1, 1, 1, "A", "a", "1");
    EXPECT_EQ(psk2->GetSkupinaParcel(), g2);
    EXPECT_EQ(psk2->GetPropertyStringByName("KU_KOD"), "705");
    EXPECT_EQ(psk2->GetPropertyStringByName("MAJ_DRUH"), "2");
    auto* labels2 = dynamic_cast<TEntity*>(d->FindElementName("POPISY"));
    ASSERT_TRUE(labels2 && labels2->Count() == 1);
    TElement* label2 = labels2->Get(0);
    // Loaded and original labels are compared by name. The fixed -12/3 after the loop makes sure
    // that two equally empty answers cannot pass.
    for (const char* name :
        {"ParName", "KU_KOD", "PKCIS", "GP", "Poznamka", "Vlastnik", "SKUPAR_Comment", "PAR_SKU_KN"})
        EXPECT_EQ(label2->GetPropertyStringByName(name), label->GetPropertyStringByName(name)) << name;
    EXPECT_EQ(label2->GetPropertyStringByName("ParName"), "-12/3");
}

// The flag chooses how the file is written, and the older format ends the test after the checks of
// structure.
INSTANTIATE_TEST_SUITE_P(BothFormats, ParcelFiles,
    ::testing::Values(FormatCase {"parcely.kvr", false}, FormatCase {"parcely.tpf", true}), FormatName);

}  // namespace

// The cadastral map read from a cadastre's file gives its shapes to the
// parts of the same designation in the data's model, which keep their
// owners and values; parcels and parts the data lack are made, with the
// map's registered areas; the area counts as loaded while one of its parts
// has a shape, and unloading takes the shapes away and nothing else.
TEST_F(Parcels, ACadastralMapGivesItsShapesToThePartsOfTheData)
{
    // The ring is closed by repeating its first point. The rectangle is worked out at once, since
    // the checks on MinX and MaxX below read rectangles.
    auto square = [](double x, double y) {
        auto* a = new TAreaElement();
        a->SetCoords({{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}, {x, y}});
        a->RecalculateRect();
        return a;
    };
    Tgis_Majitele owners;
    auto* owner = new Tgis_Majitel();
    owner->Cislo = "2123";
    owners.AddElement(owner);
    Tgis_ParcelModel data;
    Tgis_Katastr* area = data.CreateKatastrCislo(705);
    Tgis_Parcela* parcel = area->CreateParcelaCislo(10, 3, 0, nullptr);
    Tgis_ParcelaCast* kept = parcel->CreateParcastID("1 A a 1");
    kept->Vymera = 0.75;
    kept->SetMajitel(owner);
    // The map has no part of this identifier, so this one must come through without a shape.
    Tgis_ParcelaCast* unmapped = parcel->CreateParcastID("1 A a 2");
    data.CreateKatastrCislo(706);

    // Held by pointer so that the map can be destroyed in the middle of the test while the data
    // live on.
    auto map = std::make_unique<Tgis_ParcelModel>();
    Tgis_Katastr* drawn = map->CreateKatastrCislo(705);
    Tgis_Parcela* drawnParcel = drawn->CreateParcelaCislo(10, 3, 0, nullptr);
    drawnParcel->CreateParcastID("1 A a 1")->SetGeometry(square(0, 0));
    // A part of the same parcel and a parcel the data lack.
    Tgis_ParcelaCast* extra = drawnParcel->CreateParcastID("1 A b 1");
    extra->Vymera = 0.5;
    extra->SetGeometry(square(20, 0));
    Tgis_Parcela* newParcel = drawn->CreateParcelaCislo(11, 0, 0, nullptr);
    newParcel->Vymera = 1.25;
    newParcel->CreateParcastID("2 B a 1")->SetGeometry(square(40, 0));
    // A part without a shape gives nothing.
    newParcel->CreateParcastID("2 B a 2");

    EXPECT_FALSE(data.KatastrLoaded(705));
    // Three shapes are taken: one for the part already there and two for parts made on the way.
    // The part without a shape is not counted.
    EXPECT_EQ(data.TakeKatastrs(map.get()), 3);
    // The map's file goes: the shapes stay with the data.
    map.reset();
    EXPECT_TRUE(data.KatastrLoaded(705));
    EXPECT_FALSE(data.KatastrLoaded(706));
    EXPECT_EQ(data.Count(), 2);
    ASSERT_NE(kept->GetGeometry(), nullptr);
    EXPECT_DOUBLE_EQ(kept->GetPlocha(), 100.0);
    EXPECT_DOUBLE_EQ(kept->Vymera, 0.75);
    EXPECT_EQ(kept->GetMajitel(), owner);
    EXPECT_EQ(unmapped->GetGeometry(), nullptr);
    // The parcel had two parts and gained the one the data lacked.
    ASSERT_EQ(parcel->PartCount(), 3);
    Tgis_ParcelaCast* made = parcel->GetParcastID("1 A b 1");
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->Vymera, 0.5);
    EXPECT_DOUBLE_EQ(made->DoubleRect().MinX, 20.0);
    Tgis_Parcela* madeParcel = area->GetParcelaCislo(11, 0, -1);
    ASSERT_NE(madeParcel, nullptr);
    EXPECT_DOUBLE_EQ(madeParcel->Vymera, 1.25);
    // Its shapeless second part on the map was not made here.
    ASSERT_EQ(madeParcel->PartCount(), 1);
    EXPECT_DOUBLE_EQ(madeParcel->Part(0)->DoubleRect().MinX, 40.0);
    // The whole area's rectangle takes the shapes in.
    EXPECT_DOUBLE_EQ(area->DoubleRect().MaxX, 50.0);

    // Through the script's property, from a model of another area.
    Tgis_ParcelModel other;
    other.CreateKatastrCislo(706)
        ->CreateParcelaCislo(1, 0, 0, nullptr)
        ->CreateParcastID("x")
        ->SetGeometry(square(100, 100));
    // Area 706 exists in the data without parcels, so parcel and part are made under it before the
    // shape is given.
    ASSERT_TRUE(SetPublishedObjectProp(&data, "TakeKatastrs", &other));
    EXPECT_TRUE(data.KatastrLoaded(706));

    // Dropping is limited to the area named, so 706 stays loaded. The part made from the map
    // remains as well, without its shape, and the parcel still has three.
    data.DropKatastrShapes(705);
    EXPECT_FALSE(data.KatastrLoaded(705));
    EXPECT_TRUE(data.KatastrLoaded(706));
    EXPECT_EQ(kept->GetGeometry(), nullptr);
    EXPECT_EQ(kept->GetMajitel(), owner);
    EXPECT_EQ(parcel->PartCount(), 3);
}
