#include "forest/storage/plan/builder.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"

#include <gtest/gtest.h>

namespace {

TElement* Add(TLesniMnozina* set, const char* key, const char* share, qint64 value)
{
    set->SetNovyPrvek(QString::fromLatin1(key));
    TElement* r = set->AktualniPrvek();
    EXPECT_NE(r, nullptr) << key;
    WriteColumnValue(r, FindColumn(&r->ClassType(), share), TPropValue(value));
    return r;
}

QStringList Names(TLesniMnozina* set)
{
    QStringList out;
    for (int i = 0; i < set->Count(); ++i) out << set->KratkeJmeno(set->Get(i)).trimmed();
    return out;
}

TEST(PlanOrder, SpeciesAndAfforestationGoByShareGreatestFirst)
{
    RegisterForestRecordClasses();
    TOddeleni odd;
    auto* dil = new TDilec;
    odd.DilecMN()->AddElement(dil);
    auto* por = new TPorost;
    dil->PorostMN()->AddElement(por);
    auto* psk = new TPorostniSkupina;
    por->PorostniSkupinaMN()->AddElement(psk);
    auto* e = new TEtaz;
    psk->EtazMN()->AddElement(e);
    Add(e->DrevinaMN(), "BK", "ZAST", 20);
    Add(e->DrevinaMN(), "SM", "ZAST", 50);
    Add(e->DrevinaMN(), "JD", "ZAST", 30);
    Add(e->ZalesneniMN(), "DB", "ZAL_DR_P", 30);
    auto* bk = Add(e->ZalesneniMN(), "BK", "ZAL_DR_P", 70);
    Add(e->ZalesneniMN(), "LP", "ZAL_DR_P", 50);
    e->ZalesneniMN()->SetAktualniPrvek(bk);

    PlanOrderCompartment(odd);
    EXPECT_EQ(Names(e->DrevinaMN()), QStringList({"SM", "JD", "BK"}));
    EXPECT_EQ(e->DrevinaMN()->AktualniPrvek(), e->DrevinaMN()->At(0));
    EXPECT_EQ(Names(e->ZalesneniMN()), QStringList({"BK", "LP", "DB"}));
    EXPECT_EQ(e->ZalesneniMN()->AktualniPrvek(), bk);  // the current record stays
}

}  // namespace
