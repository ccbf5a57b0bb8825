// The fills of protection, categories, statuses and notes from the unit's
// assignment tables over the sample unit: its SQLite copy and its 1998
// Paradox copy give the same codes and notes, and the two arrangements of
// the tables agree where the sample repeats the protection.
#include "forest/unit/unitfixture_test.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/sqltable.h"
#include "forest/records/multivalue.h"
#include "forest/records/protection.h"
#include "forest/records/unitfill.h"
#include "forest/records/unitnotes.h"
#include "forest/records/unittables.h"
#include "platform/tables/tables.h"

namespace {

using namespace dx::unitfill;
using namespace dx::unitnotes;

std::vector<TPorost*> Stands(TOddeleni* c)
{
    std::vector<TPorost*> out;
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count(); ++j)
            out.push_back(c->DilecMN()->At(i)->PorostMN()->At(j));
    return out;
}

// Fills every areal record of the compartment from KategPor (protection
// and notes) and lists, per stand, its categories, statuses and notes from
// KategPor, each areal record's key and protection, and the stand's note.
QStringList FillFromKategPor(TOddeleni* c)
{
    QStringList lines;
    for (TPorost* p : Stands(c)) {
        QString line = p->CeleOznaceniKratce() + QStringLiteral(" ktg=")
            + KategorieVcetnePrekryvu_zTabulkyPorostu(p) + QStringLiteral(" zvl=")
            + ZvlStVcetnePrekryvu_zTabulkyPorostu(p) + QStringLiteral(" texty=") + Texty_Z_KategPor(p);
        for (TLesniPlosnyPrvek* e : dx::multi::ArealRecordsOf(p)) {
            DoplnOchrPrirDleKategPor1(e, true);
            DoplnPoznamkuDleKategPor1(e);
            line += QStringLiteral(" | ") + dx::unittab::GroupKey(e) + QLatin1Char(':')
                + dx::protect::Summary(e);
            if (auto* g = dynamic_cast<TPorostniSkupina*>(e))
                line += QStringLiteral("psk=") + g->Texts().Get(TPorostniSkupina_FPSK_TEXT);
        }
        lines << line + QStringLiteral(" por=") + p->Texts().Get(TPorost_FPOR_TEXT);
    }
    return lines;
}

using UnitTableFills = SampleUnitTest;

TEST_F(UnitTableFills, BothStoragesGiveTheSameCodesAndNotes)
{
    // The sample's areal records hold empty lists as a 0 code, so the first
    // change asks; "Ano všem" keeps it and every later one.
    ResetProtectionQuestion();
    m_ui.queueAnswer(dx::ui::Answer::YesToAll);
    auto lite = Open(LiteData());
    auto p98 = Open(CopyP98(QStringLiteral("P")));
    TOddeleni* liteCompartment = lite->LHC()->Oddeleni();
    ASSERT_EQ(liteCompartment->ODD(), 1);
    ASSERT_EQ(p98->LHC()->Oddeleni()->ODD(), 1);

    const QStringList fromLite = FillFromKategPor(liteCompartment);
    const QStringList fromP98 = FillFromKategPor(p98->LHC()->Oddeleni());
    EXPECT_EQ(fromLite.join(QLatin1Char('\n')).toStdString(), fromP98.join(QLatin1Char('\n')).toStdString());

    // The first stand: its first stand group has its own row (bird area 1),
    // the other areal records the stand's rows (protected landscape area 1
    // in zone 2 by its kind word, European site 2 by Org_Uroven2 55).
    TPorost* first = Stands(liteCompartment).front();
    const std::vector<TLesniPlosnyPrvek*> areal = dx::multi::ArealRecordsOf(first);
    ASSERT_GE(areal.size(), 2u);
    EXPECT_EQ(dx::protect::Summary(areal[0]), QStringLiteral("PO:1; "));
    for (size_t i = 1; i < areal.size(); ++i)
        EXPECT_EQ(dx::protect::Summary(areal[i]), QStringLiteral("EVL:2; CHKO:1; CHKO-Z:2; "));
    EXPECT_TRUE(areal[0]->BylEditovan());
    EXPECT_EQ(static_cast<TPorostniSkupina*>(areal[0])->Texts().Get(TPorostniSkupina_FPSK_TEXT),
        QStringLiteral("  ptačí oblast u skupiny"));
    EXPECT_TRUE(first->Texts().Get(TPorost_FPOR_TEXT).contains(QStringLiteral("CHKO Třeboňsko, zóna 2")));
    EXPECT_EQ(ZvlStVcetnePrekryvu_zTabulkyPorostu(first), QStringLiteral("55"));

    // One question, nothing reported, and no range left on the tables.
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::AskFourButton).size(), 1u);
    ResetProtectionQuestion();
    EXPECT_EQ(Messages(), 0);
    for (TLesniCelek* u : {lite.get(), p98.get()})
        EXPECT_FALSE(u->LHC()->Ciselnik()->Get(TCodeList::TB_PorKtg1)->RangeApplied());
}

TEST_F(UnitTableFills, TheSeparateTablesGiveWhatKategPorGivesOnTheSqliteUnit)
{
    // The sample repeats the first stand's protection in PorCHKO, PorEVL
    // and PorPO (the 1998 copy has no separate tables: its module makes
    // them empty).
    auto lite = Open(LiteData());
    TPorost* first = Stands(lite->LHC()->Oddeleni()).front();
    QStringList fromKategPor, fromSeparate;
    for (TLesniPlosnyPrvek* e : dx::multi::ArealRecordsOf(first)) {
        DoplnOchrPrirDleKategPor1(e, false);
        fromKategPor << dx::protect::Summary(e);
        DoplnOchrPrirDleKategPor2(e, false);
        fromSeparate << dx::protect::Summary(e);
    }
    // Each separate table is searched on its own: the first stand group
    // has only a bird-area row of its own, so it takes the stand's rows of
    // the other tables too; in KategPor its own rows replace the stand's.
    ASSERT_EQ(fromSeparate.size(), fromKategPor.size());
    EXPECT_EQ(fromKategPor.front(), QStringLiteral("PO:1; "));
    EXPECT_EQ(fromSeparate.front(), QStringLiteral("EVL:2; PO:1; CHKO:1; CHKO-Z:2; "));
    for (int i = 1; i < fromSeparate.size(); ++i) EXPECT_EQ(fromSeparate[i], fromKategPor[i]);

    // Texts of the separate tables: the stand's rows into the stand's note,
    // the group's row into the group's.
    TPorostniSkupina* group = first->PorostniSkupinaMN()->At(0);
    first->Texts().Set(TPorost_FPOR_TEXT, QString());
    group->Texts().Set(TPorostniSkupina_FPSK_TEXT, QString());
    DoplnOchrPrirText(first);
    EXPECT_EQ(first->Texts().Get(TPorost_FPOR_TEXT), QStringLiteral("Třeboňsko Hojná Voda "));
    EXPECT_EQ(group->Texts().Get(TPorostniSkupina_FPSK_TEXT), QStringLiteral("ptačí oblast u skupiny "));
    EXPECT_EQ(Messages(), 0);
    // No range left, and the queries read their whole tables as before:
    // the places were found by ranges, no statement was made from a
    // record's values.
    for (TCodeList l :
        {TCodeList::TB_PorPO, TCodeList::TB_PorEVL, TCodeList::TB_PorCHKO, TCodeList::TB_PorKtg1}) {
        TMujTFDQueryTTable t = first->Ciselnik()->Get(l);
        EXPECT_FALSE(t->RangeApplied());
        auto* q = dynamic_cast<dx::tables::TQuery*>(t.DataSet());
        ASSERT_NE(q, nullptr);
        EXPECT_FALSE(WholeTableOfSelect(q->SQL()).isEmpty()) << q->SQL().toStdString();
    }
}

}  // namespace
