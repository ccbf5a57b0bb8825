/*
 * Moves the rule sets and pick-text lists between their containers and a folder of model files. A
 * rule set is loaded into a temporary root, its class is checked, and its elements are then moved
 * into the set the container already holds; pick-text lists are instead replaced as whole objects.
 * A file that gives no usable set leads to an empty one, and loading goes on with the next file.
 * The file names in SaveRuleSets and nactiSeZKavru have to agree, or a saved set is not found
 * again.
 */
#include "forest/rules/rulesetfiles.h"

#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

QString InFolder(const QString& dir, const char* file) { return QDir(dir).filePath(QLatin1String(file)); }

// Moves the loaded set's elements into the container's set, which keeps its
// identity (the container knows it by reference); the set's own stored
// setting comes along.
void TakeOver(TLesniMnozina* target, TLesniMnozina* loaded)
{
    // Emptied before the check for a loaded set, so a failed load leaves no old elements behind.
    target->SmazVsechnyPrvkyVMnozine();
    if (!loaded) return;
    // The cast of the loaded set relies on LoadRuleSet, which passes only a set of the target's
    // own class S.
    if (auto* d = dynamic_cast<TDrKtgPhsMN*>(target))
        d->FiKTGaZvlStDohromady = static_cast<TDrKtgPhsMN*>(loaded)->FiKTGaZvlStDohromady;
    // An element leaves the loaded set before the target gets it, so it is never in both. Taking
    // the first one each time keeps the order, and the loaded set is empty when its root is
    // deleted.
    while (loaded->Count() > 0) {
        TElement* e = loaded->Get(0);
        loaded->RemoveElement(e);
        target->AddElement(e);
    }
}

template <class S>
void LoadRuleSet(S* target, const QString& dir, const char* file19, const char* fileOld, bool report)
{
    QString path = InFolder(dir, file19);
    // Only existence decides: a damaged "19" file is not replaced by an older one beside it.
    if (!QFileInfo::exists(path)) path = InFolder(dir, fileOld);
    std::unique_ptr<TElement> root(LoadOwnerEntityFile(path, report));
    auto* set = dynamic_cast<S*>(root.get());
    // A file of the wrong class is announced whatever the report flag says; a load without any
    // root is left to LoadOwnerEntityFile.
    if (root && !set)
        dx::ui::ui().message(
            QStringLiteral("Soubor \"%1\" neobsahuje očekávaný seznam %2, seznam zůstává prázdný.")
                .arg(path, S::StaticClass().name),
            dx::ui::MessageKind::Warning);
    TakeOver(target, set);
}

void SaveRuleSets(TCiselKavra& kavra, const QString& dir, bool older)
{
    struct Item {
        TElement* set;
        const char* file19;
        const char* fileOld;
    };
    const Item items[] = {
        {kavra.HospSoubPhsMN(), "HsPhs19.Kvr", "HsPhs.Kvr"},
        {kavra.LesTypPhsMN(), "LTPhs19.Kvr", "LTPhs.Kvr"},
        {kavra.DrKtgPhsMN(), "DrKtgPhs19.Kvr", "DrKtgPhs.Kvr"},
        {kavra.SpecPodHSPhsMN(), "SpecPPhs19.Kvr", "SpecPPhs.Kvr"},
        {kavra.cisHsMN(), "CisHsPhs19.Kvr", "CisHsPhs.Kvr"},
    };
    // The older flag picks the file name and is also passed on to the save, so name and format
    // change together.
    for (const Item& i : items)
        SaveEntityFileWithBackups(i.set, InFolder(dir, older ? i.fileOld : i.file19), 2, older);
}

// Saving and loading both go by this order, and the first file also tells whether a folder has
// lists at all.
const char* const kPickFiles[3] = {"VybPozn.Kvr", "VybNMD.Kvr", "VybDTO.Kvr"};

}  // namespace

void nactiSeZKavru(TCiselKavra& kavra, const QString& odkudDir, bool hlasitKdyzNeni)
{
    LoadRuleSet(kavra.HospSoubPhsMN(), odkudDir, "HsPhs19.Kvr", "HsPhs.Kvr", hlasitKdyzNeni);
    LoadRuleSet(kavra.LesTypPhsMN(), odkudDir, "LTPhs19.Kvr", "LTPhs.Kvr", hlasitKdyzNeni);
    LoadRuleSet(kavra.DrKtgPhsMN(), odkudDir, "DrKtgPhs19.Kvr", "DrKtgPhs.Kvr", hlasitKdyzNeni);
    LoadRuleSet(kavra.SpecPodHSPhsMN(), odkudDir, "SpecPPhs19.Kvr", "SpecPPhs.Kvr", hlasitKdyzNeni);
    LoadRuleSet(kavra.cisHsMN(), odkudDir, "CisHsPhs19.Kvr", "CisHsPhs.Kvr", hlasitKdyzNeni);
}

void ulozSeDoKavruCIS(TCiselKavra& kavra, const QString& kamDir) { SaveRuleSets(kavra, kamDir, false); }

void ulozSeDoKavruCIS2015(TCiselKavra& kavra, const QString& kamDir) { SaveRuleSets(kavra, kamDir, true); }

void ulozSeDoKavru1(TPoznNmdDto& lists, const QString& kamDir)
{
    TVybTextMN* sets[3] = {lists.VybPozn_MN(), lists.VybNMD_MN(), lists.VybDTO_MN()};
    for (int i = 0; i < 3; ++i) SaveEntityFileWithBackups(sets[i], InFolder(kamDir, kPickFiles[i]), 1);
}

void nactiSeZKavru1(TPoznNmdDto& lists, const QString& odkudDir)
{
    // Every pick-text list goes, also one a model file added beside the three.
    for (int i = lists.Count() - 1; i >= 0; --i)
        if (dynamic_cast<TVybTextMN*>(lists.Get(i))) lists.FreeElementIndex(i);
    // A folder with "VybNMD.Kvr" but no "VybPozn.Kvr" therefore gives three empty lists, and none
    // of its files is opened.
    const bool present = QFileInfo::exists(InFolder(odkudDir, kPickFiles[0]));
    for (const char* file : kPickFiles) {
        TVybTextMN* set = nullptr;
        if (present) {
            const QString path = InFolder(odkudDir, file);
            std::unique_ptr<TElement> root(LoadOwnerEntityFile(path, true));
            // Ownership passes on only when the class fits; any other root is deleted at the end
            // of this block.
            if ((set = dynamic_cast<TVybTextMN*>(root.get()))) root.release();
        }
        lists.AddElement(set ? set : new TVybTextMN());
    }
}
