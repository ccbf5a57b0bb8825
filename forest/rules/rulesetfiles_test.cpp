// Model files of the rule sets and of the pick-text lists.
#include "forest/rules/rulesetfiles.h"

#include "core/stream/loader.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

using dx::ui::Interaction;

// Gives each test its own temporary folder and a headless user interface whose recorded messages
// can be counted.
class RuleSetFiles : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui because it refers to it: members are destroyed in reverse order, so the
    // scope ends first.
    dx::ui::ScopedUi m_scope {m_ui};

    // The classes are registered before any test reads a model file back.
    void SetUp() override { RegisterCodeItemClasses(); }
    QString File(const char* name) const { return QDir(m_dir.path()).filePath(QLatin1String(name)); }
    // Counts from the start of the test, so a later step has to be compared with the count before
    // it.
    int Messages() const { return int(m_ui.interactions(Interaction::Kind::Message).size()); }

    // Adds one element to each of three sets and leaves HospSoubPhsMN and SpecPodHSPhsMN empty. It
    // does not clear anything, so filling a container twice gives two elements per set.
    static void Fill(TCiselKavra& k, const QString& hs)
    {
        auto* c = new TCisHs();
        c->SetPropertyStringByName(QStringLiteral("CISLO_HS"), hs);
        // Given in lower case, and EVLphs below with outer backslashes; the round trip expects "N"
        // and "12/34" back.
        c->SetPropertyStringByName(QStringLiteral("JdeDoSestavDTO"), QStringLiteral("n"));
        k.cisHsMN()->AddElement(c);
        auto* row = new TDrKtgPhs();
        row->SetPropertyStringByName(QStringLiteral("Ktg_ZvlSt"), QStringLiteral("21c,32a"));
        row->SetPropertyStringByName(QStringLiteral("EVLphs"), QStringLiteral("\\12/34\\"));
        k.DrKtgPhsMN()->AddElement(row);
        k.DrKtgPhsMN()->SetKTGaZvlStDohromady(false);
        auto* lt = new TLesTypPhs();
        lt->SetPropertyStringByName(QStringLiteral("SlLesTyp35"), QStringLiteral("5K"));
        k.LesTypPhsMN()->AddElement(lt);
    }
    // An empty set gives an empty text, which no comparison with a set code would accept.
    static QString Hs(TCiselKavra& k)
    {
        return k.cisHsMN()->Count() ? k.cisHsMN()->Get(0)->GetPropertyStringByName(QStringLiteral("CISLO_HS"))
                                    : QString();
    }
};

TEST_F(RuleSetFiles, RuleSetsRoundTripIntoTheSameSetObjects)
{
    TCiselKavra saved;
    Fill(saved, QStringLiteral("43"));
    ulozSeDoKavruCIS(saved, m_dir.path());

    TCiselKavra k;
    // The set objects are noted before loading, to show that the load fills these same objects and
    // does not put others in their place.
    TCisHsMN* sets = k.cisHsMN();
    TDrKtgPhsMN* drKtg = k.DrKtgPhsMN();
    k.cisHsMN()->AddElement(new TCisHs());  // replaced, not added to
    nactiSeZKavru(k, m_dir.path(), true);
    EXPECT_EQ(k.cisHsMN(), sets);
    EXPECT_EQ(k.DrKtgPhsMN(), drKtg);
    ASSERT_EQ(k.cisHsMN()->Count(), 1);
    EXPECT_EQ(Hs(k), QStringLiteral("43"));
    // The value written as JdeDoSestavDTO is read here under the name SEST_DTO.
    EXPECT_EQ(k.cisHsMN()->Get(0)->GetPropertyStringByName(QStringLiteral("SEST_DTO")), QStringLiteral("N"));
    ASSERT_EQ(drKtg->Count(), 1);
    EXPECT_EQ(drKtg->Get(0)->GetPropertyStringByName(QStringLiteral("EVLphs")), QStringLiteral("12/34"));
    // The setting belongs to the set and not to a row, so it arrives only if the take-over copies
    // it besides moving the elements.
    EXPECT_FALSE(drKtg->KTGaZvlStDohromady());
    EXPECT_EQ(
        k.LesTypPhsMN()->Get(0)->GetPropertyStringByName(QStringLiteral("SlLesTyp35")), QStringLiteral("5K"));
    // Empty sets are written too, so all five files exist.
    EXPECT_EQ(k.HospSoubPhsMN()->Count(), 0);
    EXPECT_EQ(k.SpecPodHSPhsMN()->Count(), 0);
    // Reporting was switched on, so no message means that all five files were found and loaded,
    // those of the empty sets included.
    EXPECT_EQ(Messages(), 0);
}

TEST_F(RuleSetFiles, NewerGenerationWinsAndOlderIsReadWithoutEndMarker)
{
    TCiselKavra older;
    Fill(older, QStringLiteral("01"));
    // Only the older files exist at this point, so the first load has to fall back to them for
    // every set.
    ulozSeDoKavruCIS2015(older, m_dir.path());
    {
        TCiselKavra k;
        nactiSeZKavru(k, m_dir.path(), true);
        EXPECT_EQ(Hs(k), QStringLiteral("01"));
    }
    TCiselKavra newer;
    Fill(newer, QStringLiteral("19"));
    // Both generations now lie in the same folder; the codes "01" and "19" tell which one was
    // read.
    ulozSeDoKavruCIS(newer, m_dir.path());
    TCiselKavra k;
    nactiSeZKavru(k, m_dir.path(), true);
    EXPECT_EQ(Hs(k), QStringLiteral("19"));
    EXPECT_EQ(Messages(), 0);
}

TEST_F(RuleSetFiles, MissingOrDamagedFilesLeaveEmptySets)
{
    TCiselKavra k;
    Fill(k, QStringLiteral("43"));
    // The container was filled just before, so the count of 0 shows that a missing file empties a
    // set and does not leave it as it was.
    nactiSeZKavru(k, m_dir.path(), false);  // nothing there, nothing said
    EXPECT_EQ(k.cisHsMN()->Count(), 0);
    EXPECT_EQ(Messages(), 0);
    nactiSeZKavru(k, m_dir.path(), true);
    // One message for each of the five sets, as neither generation has a file.
    EXPECT_EQ(Messages(), 5);

    // The load above left the sets empty, so each filled set holds exactly one element again.
    Fill(k, QStringLiteral("43"));
    ulozSeDoKavruCIS(k, m_dir.path());
    QFile f(File("CisHsPhs19.Kvr"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Half of the content is dropped while the file stays in place, so the reader finds it and
    // fails inside it.
    f.resize(bytes.size() / 2);  // cut short
    f.close();
    const int before = Messages();
    nactiSeZKavru(k, m_dir.path(), false);
    EXPECT_EQ(k.cisHsMN()->Count(), 0);
    // The other files are whole, and one damaged file does not stop their sets from loading.
    EXPECT_EQ(k.DrKtgPhsMN()->Count(), 1);
    EXPECT_EQ(Messages(), before + 1);  // a damaged file is always reported
}

TEST_F(RuleSetFiles, SavingRotatesBackups)
{
    TCiselKavra k;
    for (const char* hs : {"1", "2", "3", "4"}) {
        // Fill only adds, and hsOf looks at the first element; without the clearing every file
        // would show "1". The other sets keep growing, which this test does not look at.
        k.cisHsMN()->SmazVsechnyPrvkyVMnozine();
        Fill(k, QString::fromLatin1(hs));
        ulozSeDoKavruCIS(k, m_dir.path());
    }
    // Reads a file directly, without the choice between generations, so each backup can be checked
    // by itself.
    auto hsOf = [&](const QString& path) {
        std::unique_ptr<TElement> root(LoadElementFile(path));
        auto* set = dynamic_cast<TCisHsMN*>(root.get());
        return set && set->Count() ? set->Get(0)->GetPropertyStringByName(QStringLiteral("CISLO_HS"))
                                   : QString();
    };
    // Four saves with two backups: the file holds "4", backup 1 holds "3" and backup 2 holds "2".
    // The content of the first save has dropped out, and a third backup is never made.
    EXPECT_EQ(hsOf(File("CisHsPhs19.Kvr")), QStringLiteral("4"));
    EXPECT_EQ(hsOf(File("CisHsPhs191.Kvr")), QStringLiteral("3"));
    EXPECT_EQ(hsOf(File("CisHsPhs192.Kvr")), QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(File("CisHsPhs193.Kvr")));
}

TEST_F(RuleSetFiles, PickTextListsRoundTrip)
{
    TPoznNmdDto p;
    auto* t = new TVybText();
    t->SetPropertyStringByName(QStringLiteral("VybTxt"), QString::fromUtf8("prořezávka nutná"));
    // Only the middle list gets a text, so a mix-up in the order of the files would show as a text
    // in the wrong list.
    p.VybNMD_MN()->AddElement(t);
    ulozSeDoKavru1(p, m_dir.path());

    TPoznNmdDto back;
    nactiSeZKavru1(back, m_dir.path());
    // Counted before any accessor is called, so the three lists come from the load itself.
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.VybPozn_MN()->Count(), 0);
    ASSERT_EQ(back.VybNMD_MN()->Count(), 1);
    EXPECT_EQ(back.VybNMD_MN()->Get(0)->GetPropertyStringByName(QStringLiteral("VybTxt")),
        QString::fromUtf8("prořezávka nutná"));
    EXPECT_EQ(back.Count(), 3);  // the accessors found the loaded lists

    // A missing third file gives an empty list in its place; a folder
    // without the first file three empty lists.
    QFile::remove(File("VybDTO.Kvr"));
    // Loading into an object that already has its lists must replace them; if they were added, the
    // count would be six.
    nactiSeZKavru1(back, m_dir.path());
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.VybNMD_MN()->Count(), 1);
    // "VybNMD.Kvr" is still in the folder with its text, yet its list comes back empty, since the
    // first file decides for all three.
    QFile::remove(File("VybPozn.Kvr"));
    nactiSeZKavru1(back, m_dir.path());
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.VybNMD_MN()->Count(), 0);
}

// The whole object stored in one model file comes back with its three
// lists, not with three more made beside them.
TEST_F(RuleSetFiles, PickTextObjectFromModelFileHasThreeLists)
{
    TPoznNmdDto p;
    auto* t = new TVybText();
    t->SetPropertyStringByName(QStringLiteral("VybTxt"), QStringLiteral("DTO"));
    p.VybDTO_MN()->AddElement(t);
    // With 0 backups; here the object itself is the root of the file, with its lists inside.
    SaveEntityFileWithBackups(&p, File("PoznNmdDto.Kvr"), 0);
    std::unique_ptr<TElement> root(LoadElementFile(File("PoznNmdDto.Kvr")));
    auto* back = dynamic_cast<TPoznNmdDto*>(root.get());
    ASSERT_NE(back, nullptr);
    // Checked before and after the accessor call: an accessor that did not recognise the loaded
    // list would show as a higher count at the end.
    EXPECT_EQ(back->Count(), 3);
    ASSERT_EQ(back->VybDTO_MN()->Count(), 1);
    EXPECT_EQ(
        back->VybDTO_MN()->Get(0)->GetPropertyStringByName(QStringLiteral("VybTxt")), QStringLiteral("DTO"));
    EXPECT_EQ(back->Count(), 3);
}

}  // namespace
