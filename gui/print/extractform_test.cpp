// The extract form on the offscreen platform: what it shows of the owner
// record, when it asks about the two names, and when it writes its texts
// back.
#include "gui/print/extractform.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/records/owners.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The fixture owns all that a form works on, and the dialogs a form raises are recorded in m_ui.
// m_scope stands after m_ui because its constructor takes m_ui, and it is destroyed before it.
class ExtractForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestUnitClasses();
        m_record->SetText(Tmajetky::kMAJ_KOD_C, S("124"));
        m_record->SetText(Tmajetky::kMAJ_DRUH_C, S("4"));
        m_record->SetText(Tmajetky::kMAJ_NAZ_C, S("Lesy Horní Ves"));
        m_record->SetText(Tmajetky::kLES_URAD_nazev_C1, S("Písek"));
        m_unit.SetPolozkaSeznamuCelkuOdkudPochazi(&m_item);
    }
    // m_item is declared after m_unit and so dies first; clearing the pointer keeps the unit from
    // still holding the address of a dead item.
    void TearDown() override { m_unit.SetPolozkaSeznamuCelkuOdkudPochazi(nullptr); }
    // The form gets plain pointers to the unit and the record while the fixture goes on owning
    // both, so a form must not outlive its test.
    std::unique_ptr<TFWieSep> Form()
    {
        auto f = std::make_unique<TFWieSep>();
        f->lesniCelek = &m_unit;
        f->Majetky = m_record.get();
        return f;
    }
    int Questions() const { return int(m_ui.interactions(dx::ui::Interaction::Kind::AskTwoButton).size()); }

    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    TLesniCelek m_unit;
    TpolozkaSeznamuCelku m_item;
    std::unique_ptr<Tmajetky> m_record = std::make_unique<Tmajetky>();
};

TEST_F(ExtractForm, AsksOnlyWhenThePersonsNameDiffersFromTheOwnersName)
{
    // Blank names count as no name and raise no question. Otherwise the comparison is exact: one
    // trailing blank in "Lesy Horní Ves " is already a difference.
    struct Case {
        const char* person;
        bool asked;
    } cases[] = {{"", false}, {"   ", false}, {"Lesy Horní Ves", false}, {"Lesy Horní Ves ", true},
        {"Jan Novák", true}};
    for (const Case& c : cases) {
        // Questions() counts what m_ui still holds, so the former case's question has to go first.
        m_ui.clear();
        m_record->SetText(Tmajetky::kJmePrijm_C, S(c.person));
        m_ui.setDefaultYesNo(true);
        auto f = Form();
        f->FormShow();
        EXPECT_EQ(Questions(), c.asked ? 1 : 0) << c.person;
        if (c.asked) {
            // After a yes, the memo shows the person's name.
            EXPECT_EQ(f->MemJmePrijm->toPlainText(), S(c.person));
            EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::AskTwoButton)[0].caption,
                S("Rozdíl v zápisech. "));
        }
    }
}

TEST_F(ExtractForm, ShowsTheRecordAndWritesBackOnlyWhenAllowed)
{
    m_item.AdresaNeniSoucastiJmena_SC = Ne;
    m_record->SetText(Tmajetky::kAdrUlice_C, S("Hlavní@$&u kostela"));
    auto f = Form();
    f->FormShow();
    EXPECT_EQ(f->EdMAJ_KOD->text(), S("124"));
    EXPECT_EQ(f->MemMAJ_NAZ1->toPlainText(), S("Lesy Horní Ves"));
    // The record keeps a line end as the marker @$&, the memo shows a real line break, and the
    // write-back below turns it into the marker again.
    EXPECT_EQ(f->MemUlice->toPlainText(), S("Hlavní\nu kostela"));
    EXPECT_EQ(f->EdLES_URAD_nazev->text(), S("Písek"));

    f->EdZastOU->setText(S("Ing. Dvořák"));
    f->MemUlice->setPlainText(S("Dolní\n5"));
    // The texts are edited before either call, so the field still empty after the first one shows
    // that the flag held the writing back.
    f->ukladatTextyDoPropert = false;
    f->UlozTextyDoPropert();
    EXPECT_TRUE(m_record->Text(Tmajetky::kZastOU_C).isEmpty());
    f->ukladatTextyDoPropert = true;
    f->UlozTextyDoPropert();
    EXPECT_EQ(m_record->Text(Tmajetky::kZastOU_C), S("Ing. Dvořák"));
    EXPECT_EQ(m_record->Text(Tmajetky::kAdrUlice_C), S("Dolní@$&5"));
    EXPECT_EQ(m_record->Text(Tmajetky::kMAJ_NAZ_C), S("Lesy Horní Ves"));
}

TEST_F(ExtractForm, HasTheCaptionAndTheButtons)
{
    auto f = Form();
    EXPECT_EQ(f->windowTitle(), S("Separát pro majitele"));
    struct Case {
        QPushButton* button;
        const char* caption;
    } cases[] = {{f->ButZobrProtAParc, "Zobr.prot.o před.vč.parcel"},
        {f->ButTiskProtAParc, "Tisk protokolu vč. parcel "}, {f->ButZobrProt, "Zobraz protokol o předání"},
        {f->ButTiskProt, "Tisk protokolu o předání"}, {f->ButTiskSep, "Tisk separátu"},
        {f->ButTiskSepPlTab, "Tisk plochové tabulky"}, {f->ButIskSepAParc, "Tisk separátu vč.parcel"}};
    for (const Case& c : cases) {
        // A null button has to end the test here, since the next line reads through the pointer.
        ASSERT_NE(c.button, nullptr) << c.caption;
        EXPECT_EQ(c.button->text(), S(c.caption));
    }
}

TEST_F(ExtractForm, PrintFailureIsReportedAndTheSeparateButtonComesBack)
{
    // No parcel table in the unit's folder: the command ends with the
    // table's error before anything is printed.
    QTemporaryDir folder;
    m_unit.SetadresarObecnychDatLHP(folder.path());
    auto f = Form();
    f->ButIskSepAParcClick();
    const QStringList messages = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(S("Dendrix_Parcely"))) << messages.last().toStdString();
    // isHidden() reports an explicit hide; isVisible() would be false in any case, as the test
    // never shows the form.
    EXPECT_FALSE(f->ButTiskSep->isHidden());
}

}  // namespace
