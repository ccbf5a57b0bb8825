/*
 * Keeps a list of forest units as child items of a set, filled from the "*.pom" entries of a root
 * folder or from a single object file, and saved back to either. Reading prefers the object file
 * and falls back to the folders when it yields no items. Auxiliary folders are made relative only
 * while the object file is written, and are taken from the file's folder again on reading. The
 * script tool owns one such set and at most one opened unit, finds both by handle, and turns
 * exceptions into messages to the user.
 */
#include "forest/stats/unitcatalogue.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "forest/catalogue/extents.h"
#include "forest/catalogue/replacefile.h"
#include "forest/query/forestrecursors.h"
#include "forest/stats/registration.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

KAVRA_IMPLEMENT(TpolozkaSeznamuCelkuMN, "SeznamCelku")
KAVRA_IMPLEMENT(TSeznamCelkuTool, "SeznamCelku")

namespace {

// A relative folder taken from the root directory; blank stays blank.
QString FromRoot(const QString& folder)
{
    // Only a relative path is trimmed, expanded and cleaned; a blank or absolute one goes back
    // exactly as given, blanks included.
    const QString t = folder.trimmed();
    if (t.isEmpty() || !IsRelativePath(t)) return folder;
    return QDir::cleanPath(ExpandRootPath(t));
}

// Runs an action of a script property; what goes wrong is told to the user
// as an error and the script goes on.
template <class F> void RunAction(F&& f)
{
    // Catches only what derives from std::exception; anything else passes on to the caller.
    try {
        f();
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
}

}  // namespace

// ---------------------------------------------------------------- grades

TPodobnostPolozkyCelku PodobnostPolozek(const TpolozkaSeznamuCelku& I, const TpolozkaSeznamuCelku& P)
{
    const bool K = I.LHC_KOD_Sc == P.LHC_KOD_Sc;
    const bool N = I.LHC_NAZ_Sc == P.LHC_NAZ_Sc;
    const bool T = I.TypDatLHP_St_SC == P.TypDatLHP_St_SC;
    const bool D = I.adresarObecnychDat_Sc == P.adresarObecnychDat_Sc;
    const bool Id = I.LHC_KOD_ID_Sc == P.LHC_KOD_ID_Sc;
    const bool Y = I.LHP_OD_Sc == P.LHP_OD_Sc && I.LHP_DO_Sc == P.LHP_DO_Sc;
    const bool O = SourceAbilitiesOfKindNamed(I.TypDatLHP_St_SC).unitVersions;
    // Every path in this block returns, so below it at most one of code and name agrees. Example:
    // same code, name, kind and folder but another plan ID and other years gives 4 for a kind with
    // unit versions, otherwise 3.
    if (K && N) {
        if (T && D) {
            if (Id) return Y ? Shodna : lisiSeLHP_OD_DO;
            if (Y) return LisiSeLHC_KOD_ID;
            return O ? lisiSeLHP_OD_DO : ShodnyAdresarATypANeniOracle;
        }
        if (T) return Y ? LisiSeAdresar : LisiSeAdresarLHP_OD_DO;
        return Y ? LisiSeTypShodnyLHC_KOD_LHC_NAZ_LHP_OD_DO : LisiSeTypShodnyLHC_KOD_LHC_NAZ;
    }
    // Must come before the tests of code or name alone: a unit with the same code in the same
    // folder but renamed gets 3 here, not 5 or 9. With O set, the folder proves nothing and the
    // pair is graded by code or name only.
    if (D && T && !O) return ShodnyAdresarATypANeniOracle;
    if (K) {
        if (!T) return ShodnyLHC_KOD;
        return Y ? ShodnyLHC_KODATypaLHP_OD_DO : ShodnyLHC_KODATyp;
    }
    if (N) {
        if (!T) return ShodnyLHC_NAZ;
        return Y ? ShodnyLHC_NAZATypaLHP_OD_DO : ShodnyLHC_NAZATyp;
    }
    return LisiSeUplne;
}

QString CatalogueKindName(TTypDatLHP kind)
{
    // The display name has precedence; the enumeration name only fills in where that is empty.
    const QString name = TypDatLHPNazev(kind);
    if (!name.isEmpty()) return name;
    return TEnumTraits<TTypDatLHP>::info().NameOf(qint64(kind));
}

// ---------------------------------------------------------------- the set

TpolozkaSeznamuCelkuMN::TpolozkaSeznamuCelkuMN()
{
    FClass = &TpolozkaSeznamuCelku::StaticClass();
    FPredponaName = QStringLiteral("POL_LHC");
}

TpolozkaSeznamuCelkuMN::~TpolozkaSeznamuCelkuMN() = default;

void TpolozkaSeznamuCelkuMN::DescribeClass(TClassBuilder<TpolozkaSeznamuCelkuMN>& b)
{
    using S = TpolozkaSeznamuCelkuMN;
    // Goes through the setter, so a relative folder written by a script is stored already expanded
    // from the root directory.
    b.prop("AdresarPomDatu", &S::AdresarPomDatu, &S::SetAdresarPomDatu);
    // The two lists as lines, each followed by a line break.
    auto lines = [](const QStringList& list) {
        // The last line gets a break too: "A" and "B" give "A\r\nB\r\n", and an empty list gives
        // empty text.
        QString text;
        for (const QString& line : list) text += line + QStringLiteral("\r\n");
        return text;
    };
    b.readOnly("ProhledavaneDisky", [lines](S* s) { return lines(s->ProhledavaneDisky()); }).never();
    b.readOnly("NacitaneFormaty", [lines](S* s) { return lines(s->NacitaneFormaty()); }).never();
    b.prop(
        "MistoRozhodnutiDokumenty", [](S* s) { return s->MistoRozhodnutiDokumenty; },
        [](S* s, bool v) { s->MistoRozhodnutiDokumenty = v; });
    b.prop(
        "TriditLHC", [](S* s) { return s->TriditLHC; }, [](S* s, QString v) { s->TriditLHC = v; });
    b.prop(
        "AdresaMojeMapSQL", [](S* s) { return s->AdresaMojeMapSQL; },
        [](S* s, QString v) { s->AdresaMojeMapSQL = v; });
    // Operations for scripts: writing runs them.
    b.writeOnly("NactizAdresaruPomDat", [](S* s, bool INeviditelne) {
         // The written value is the argument, not a trigger: writing false reloads as well and
         // drops the detached units. The two operations below do nothing on false.
         RunAction([&] { s->NactizAdresaruPomDat(INeviditelne); });
     }).never();
    b.writeOnly("nactiZPocitace", [](S* s, bool run) {
         if (run) RunAction([&] { s->nactiZPocitace(); });
     }).never();
    b.writeOnly("UlozAdresarePomDat", [](S* s, bool run) {
         if (run) RunAction([&] { s->UlozAdresarePomDat(); });
     }).never();
}

TpolozkaSeznamuCelku* TpolozkaSeznamuCelkuMN::At(int i)
{
    // An index out of range and a child of another class both give none.
    return i >= 0 && i < Count() ? dynamic_cast<TpolozkaSeznamuCelku*>(Get(i)) : nullptr;
}

// Returns a separate vector of pointers, so adding or freeing items does not disturb a loop over
// it, but a pointer to a freed item in it is no longer valid. Children of other classes are left
// out.
std::vector<TpolozkaSeznamuCelku*> TpolozkaSeznamuCelkuMN::Polozky()
{
    std::vector<TpolozkaSeznamuCelku*> items;
    items.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        if (TpolozkaSeznamuCelku* item = At(i)) items.push_back(item);
    return items;
}

TpolozkaSeznamuCelku* TpolozkaSeznamuCelkuMN::PridejPolozku()
{
    auto* item = new TpolozkaSeznamuCelku();
    // Count() is read before the item is added, so the first item gets number 0. From AddElement
    // on the set owns the item.
    item->SetName(JmenoProKlic(QString::number(Count())));
    AddElement(item);
    return item;
}

void TpolozkaSeznamuCelkuMN::SetAdresarPomDatu(const QString& folder) { m_adresarPomDatu = FromRoot(folder); }

QString TpolozkaSeznamuCelkuMN::KorenPomDat() const
{
    // A blank root stays blank in the field and is replaced only here, so such a catalogue follows
    // whatever writable root is in force at the call.
    return m_adresarPomDatu.trimmed().isEmpty() ? dx::paths::writableRoot() : m_adresarPomDatu;
}

namespace {

QStringList IniSectionValues(const QString& section)
{
    // The loader hands the element back through this pointer; the unique_ptr takes it over at
    // once. No element, or one without a string list, gives an empty result.
    TLesniStringListElement* element = nullptr;
    LoadIniSectionList(element, DvxIniPath(), section);
    std::unique_ptr<TLesniStringListElement> owned(element);
    QStringList values;
    if (TStringListElement* list = owned ? owned->StringListElement() : nullptr)
        for (int i = 0; i < list->Count(); ++i) values << list->GetString(i);
    return values;
}

}  // namespace

const QStringList& TpolozkaSeznamuCelkuMN::ProhledavaneDisky()
{
    // The optional tells "not read yet" from "read and empty", so an empty section is not read
    // again at each call. A later change of the ini file is seen only by a new set.
    if (!m_prohledavaneDisky) m_prohledavaneDisky = IniSectionValues(QStringLiteral("ProhledavaneDisky"));
    return *m_prohledavaneDisky;
}

const QStringList& TpolozkaSeznamuCelkuMN::NacitaneFormaty()
{
    if (!m_nacitaneFormaty) m_nacitaneFormaty = IniSectionValues(QStringLiteral("NacitaneFormaty"));
    return *m_nacitaneFormaty;
}

void TpolozkaSeznamuCelkuMN::NactizAdresaruPomDat(bool INeviditelne)
{
    // Frees the items of the set, so pointers to them taken earlier must not be used after this
    // call.
    SmazVsechnyPrvkyVMnozine();
    const QString root = dx::paths::resolve(KorenPomDat());
    // The file system's order; folders and files of that name alike.
    const QStringList entries = QDir(root).entryList({QStringLiteral("*.pom")},
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        TpolozkaSeznamuCelku* item = PridejPolozku();
        // The folder has to be set before the settings are read, since it tells the item where
        // they lie.
        item->AdresarPomDat_SC = QDir(root).filePath(entry);
        item->NactizAdresarePomDat();
        if (item->Viditelny) continue;
        if (INeviditelne)
            item->Viditelny = true;
        else
            FreeElement(item);
    }
}

bool TpolozkaSeznamuCelkuMN::UlozAdresarePomDat()
{
    bool all = true;
    for (TpolozkaSeznamuCelku* item : Polozky())
        if (!item->UlozDoPomDatVcetneAdresare()) all = false;
    return all;
}

TpolozkaSeznamuCelku* TpolozkaSeznamuCelkuMN::VyhovujiciPolozka(
    qint32 VLHC_KOD, qint32 VLHC_KOD_ID, const QString& VAdresarObecnychDat, const QString& VLHP_OD)
{
    TpolozkaSeznamuCelku* found = nullptr;
    // The search does not stop at a match, so the later of two equal registrations wins. Folders
    // are compared as text: a relative folder does not match the absolute form of the same place.
    for (TpolozkaSeznamuCelku* item : Polozky())
        if (item->LHC_KOD_Sc == VLHC_KOD && item->LHC_KOD_ID_Sc == VLHC_KOD_ID
            && item->adresarObecnychDat_Sc == VAdresarObecnychDat && item->LHP_OD_Sc == VLHP_OD)
            found = item;
    return found;
}

TpolozkaSeznamuCelku* TpolozkaSeznamuCelkuMN::PodobnaPolozka(
    const TpolozkaSeznamuCelku& Pol1, TPodobnostPolozkyCelku& podobnost)
{
    podobnost = LisiSeUplne;
    TpolozkaSeznamuCelku* best = nullptr;
    for (TpolozkaSeznamuCelku* item : Polozky()) {
        const TPodobnostPolozkyCelku grade = PodobnostPolozek(*item, Pol1);
        // Strictly lower, so the earlier of equal items stays: grades 9, 5, 5 give the second
        // item. An item graded LisiSeUplne can never beat the starting value, which is why best
        // may stay none.
        if (grade < podobnost) {
            podobnost = grade;
            best = item;
        }
        if (podobnost == Shodna) break;
    }
    return best;
}

TObdelnikyMN* TpolozkaSeznamuCelkuMN::PrekryvajiciSeObdelniky(
    TObdelniky* VObdelnik, bool rozlisovatSouvisleZobrazeni)
{
    // The leading :: is needed to reach the free function; without it the name would find this
    // member.
    return ::PrekryvajiciSeObdelniky(Polozky(), VObdelnik, rozlisovatSouvisleZobrazeni);
}

void ReloadSeznamCelku(TpolozkaSeznamuCelkuMN*& catalogue)
{
    if (!catalogue) return;
    // Root, owner and place are read first, because the catalogue is gone after the next step.
    // Other pointers to it or its items become invalid there.
    const QString root = catalogue->AdresarPomDatu();
    TEntity* owner = catalogue->GetOwnersCount() > 0 ? catalogue->GetOwnerEntity(0) : nullptr;
    const int place = owner ? owner->IndexOf(catalogue) : -1;
    if (owner)
        owner->FreeElement(catalogue);
    else
        delete catalogue;
    catalogue = new TpolozkaSeznamuCelkuMN();
    // The new set takes its place before it is filled, so an exception while loading still leaves
    // catalogue pointing to a live object. The root must be set before loading, which searches
    // below it.
    if (owner) owner->InsertElement(std::max(place, 0), catalogue);
    catalogue->SetAdresarPomDatu(root);
    catalogue->NactizAdresaruPomDat(true);
    catalogue->setridPodlePropertyLongInt(QStringLiteral("LHC_KOD_Sc"), true);
}

// ---------------------------------------------------------------- the object file

QString SouborSeznamuCelku(const QString& adresarPomDatu)
{
    static const QString name = QStringLiteral("PolSezCel.Kvr");
    // Example: the root "data" with the root directory "/x" gives "/x/data/PolSezCel.Kvr".
    if (adresarPomDatu.trimmed().isEmpty()) return dx::paths::besideProgram(name);
    return dx::paths::resolve(QDir(FromRoot(adresarPomDatu)).filePath(name));
}

namespace {

// The folders of the catalogue in the form the object file keeps, for the
// time of a save: the root relative to the root directory (as its setter
// takes it), the items' auxiliary folders relative to the file's folder;
// the absolute ones come back afterwards, also when the save fails.
class TUlozeneTvarySlozek {
public:
    TUlozeneTvarySlozek(TpolozkaSeznamuCelkuMN& catalogue, QString& root, const QString& file)
        : m_root(root), m_rootKept(root)
    {
        // Written straight into the field, because SetAdresarPomDatu would expand the relative
        // form again.
        m_root = RelativeToRoot(m_root);
        const QString here = QFileInfo(file).absolutePath();
        for (TpolozkaSeznamuCelku* item : catalogue.Polozky()) {
            // The old values are noted before the item is changed. The items must stay in the
            // catalogue for the life of this object, as the destructor writes through these
            // pointers.
            m_items.push_back({item, item->AdresarPomDat_SC, item->AdresarSpolecnychPomDat_SC});
            item->AdresarPomDat_SC = RelativeToFolder(item->AdresarPomDat_SC, here);
            item->AdresarSpolecnychPomDat_SC = RelativeToFolder(item->AdresarSpolecnychPomDat_SC, here);
        }
    }
    ~TUlozeneTvarySlozek()
    {
        m_root = m_rootKept;
        for (const Kept& k : m_items) {
            k.item->AdresarPomDat_SC = k.own;
            k.item->AdresarSpolecnychPomDat_SC = k.shared;
        }
    }
    // A copy would put the folders back a second time, at the end of its own life.
    TUlozeneTvarySlozek(const TUlozeneTvarySlozek&) = delete;
    TUlozeneTvarySlozek& operator=(const TUlozeneTvarySlozek&) = delete;

private:
    struct Kept {
        TpolozkaSeznamuCelku* item;
        QString own, shared;
    };
    // Refers to the catalogue's own field, so this object must not outlive the catalogue.
    QString& m_root;
    QString m_rootKept;
    std::vector<Kept> m_items;
};

// The folders of a catalogue just read: relative ones taken from the
// file's folder; those of the older form inside the root the file was copied or
// moved from taken inside the file's folder (NactiSouborSeznamuCelku).
void SlozkyNactenehoSeznamu(TpolozkaSeznamuCelkuMN& catalogue, const QString& file)
{
    const QString here = QDir::cleanPath(QFileInfo(file).absolutePath());
    QString former;
    for (TpolozkaSeznamuCelku* item : catalogue.Polozky()) {
        item->AdresarPomDat_SC = FromFolder(item->AdresarPomDat_SC, here);
        item->AdresarSpolecnychPomDat_SC = FromFolder(item->AdresarSpolecnychPomDat_SC, here);
        const QString own = dx::paths::normalize(item->AdresarPomDat_SC.trimmed());
        // Only the search for the former root is skipped from here on; the two folders above are
        // converted for every item.
        if (!former.isEmpty() || own.isEmpty() || IsRelativePath(own)) continue;
        const QFileInfo named(QDir::cleanPath(own));
        const QString parent = QDir::cleanPath(named.absolutePath());
        // Example: the file lies in "/new" and an item names "/old/12_1.pom". If "/new/12_1.pom"
        // is a folder, "/old" is the former root. If it is not, the item may really lie elsewhere
        // and proves nothing.
        if (parent != here && QFileInfo(QDir(here).filePath(named.fileName())).isDir()) former = parent;
    }
    if (former.isEmpty()) return;
    catalogue.SetAdresarPomDatu(MovedWithFolder(catalogue.AdresarPomDatu(), former, here));
    // A second pass is needed because the former root may be found only at a later item, while the
    // earlier ones have to be moved too.
    for (TpolozkaSeznamuCelku* item : catalogue.Polozky())
        for (QString* folder :
            {&item->AdresarPomDat_SC, &item->AdresarSpolecnychPomDat_SC, &item->adresarObecnychDat_Sc,
                &item->AdresarMapy_SC, &item->AdresarRastru_SC, &item->AdresarVrstevnic_SC})
            *folder = MovedWithFolder(*folder, former, here);
}

}  // namespace

bool UlozSeznamCelku(TpolozkaSeznamuCelkuMN& catalogue, const QString& file)
{
    // Worked out before the folders are changed, while the catalogue's root is still in its usual
    // form.
    const QString target = file.isEmpty() ? SouborSeznamuCelku(catalogue.AdresarPomDatu()) : file;
    try {
        // Has to be a named object that lives until the file is written; a temporary would restore
        // the folders at once. It is destroyed before the catch block runs, so the folders are
        // back before a message is shown.
        const TUlozeneTvarySlozek stored(catalogue, catalogue.m_adresarPomDatu, dx::paths::resolve(target));
        ReplaceFileWhole(
            target, false, [&](const QString& tempPath) { SaveElementFile(&catalogue, tempPath); });
        return true;
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8("Seznam celků nejde uložit do \"%1\": %2")
                                 .arg(target, QString::fromUtf8(e.what())),
            dx::ui::MessageKind::Error);
        return false;
    }
}

TpolozkaSeznamuCelkuMN* NactiSouborSeznamuCelku(const QString& file, TStavSouboruSeznamu& stav)
{
    if (!dx::paths::exists(file)) {
        stav = TStavSouboruSeznamu::Chybi;
        return nullptr;
    }
    // Owns whatever the loader returns, so an element of another class is freed on the early
    // return below.
    std::unique_ptr<TElement> root;
    try {
        root.reset(LoadElementFile(dx::paths::resolve(file)));
    } catch (const std::exception&) {
        root.reset();
    }
    // The cast also gives none for a none pointer, so a failed load and a foreign object end in
    // the same state.
    if (!dynamic_cast<TpolozkaSeznamuCelkuMN*>(root.get())) {
        stav = TStavSouboruSeznamu::Necitelny;
        return nullptr;
    }
    stav = TStavSouboruSeznamu::Nacten;
    auto* catalogue = static_cast<TpolozkaSeznamuCelkuMN*>(root.release());
    SlozkyNactenehoSeznamu(*catalogue, dx::paths::resolve(file));
    return catalogue;
}

TpolozkaSeznamuCelkuMN* NactiSeznamCelku(const QString& file)
{
    TStavSouboruSeznamu stav = TStavSouboruSeznamu::Chybi;
    std::unique_ptr<TpolozkaSeznamuCelkuMN> catalogue(NactiSouborSeznamuCelku(file, stav));
    // Only an unreadable file is worth a warning; a missing one goes silently to the auxiliary
    // folders.
    if (stav == TStavSouboruSeznamu::Necitelny)
        dx::ui::ui().message(
            QString::fromUtf8("Soubor \"%1\" nejde načíst jako seznam celků; seznam se sestaví z adresářů "
                              "pomocných dat.")
                .arg(file),
            dx::ui::MessageKind::Warning);
    if (!catalogue) catalogue = std::make_unique<TpolozkaSeznamuCelkuMN>();
    // A file that held a catalogue without items still supplies the root searched here; a newly
    // made catalogue has a blank one and uses the writable root. Detached units are left out.
    if (catalogue->Polozky().empty()) catalogue->NactizAdresaruPomDat(false);
    return catalogue.release();
}

// ---------------------------------------------------------------- the script tool

TSeznamCelkuTool::TSeznamCelkuTool() = default;
TSeznamCelkuTool::~TSeznamCelkuTool() = default;

void TSeznamCelkuTool::DescribeClass(TClassBuilder<TSeznamCelkuTool>& b)
{
    using T = TSeznamCelkuTool;
    // Stored as written; a relative folder is expanded only when DoIt passes it to the catalogue.
    b.prop(
        "AdresarPomDatu", [](T* t) { return t->AdresarPomDatu; },
        [](T* t, QString v) { t->AdresarPomDatu = v; });
    b.prop(
        "INeviditelne", [](T* t) { return t->INeviditelne; }, [](T* t, bool v) { t->INeviditelne = v; });
    b.prop(
        "ProhledatDisky", [](T* t) { return t->ProhledatDisky; },
        [](T* t, bool v) { t->ProhledatDisky = v; });
    b.readOnly("SeznamCelku", [](T* t) { return t->SeznamCelku(); }).never();
    b.readOnly("Vypis", [](T* t) { return t->Vypis(); }).never();
    // The result is dropped, so a script learns from Celek whether a unit was opened.
    b.writeOnly("OtevriLHC", [](T* t, qint32 code) { t->OtevriLHC(code); }).never();
    b.readOnly("Celek", [](T* t) { return t->Celek(); }).never();
}

TpolozkaSeznamuCelkuMN* TSeznamCelkuTool::SeznamCelku()
{
    // Looked up by handle on each call rather than kept as a pointer; when the handle leads to no
    // catalogue, a new empty one is made and added.
    if (auto* set = dynamic_cast<TpolozkaSeznamuCelkuMN*>(ElementFromHandle(m_seznam))) return set;
    auto* set = new TpolozkaSeznamuCelkuMN();
    set->SetName(QStringLiteral("SeznamCelku"));
    AddElement(set);
    m_seznam = ElementHandle(set);
    return set;
}

void TSeznamCelkuTool::DoIt()
{
    RunAction([&] {
        TpolozkaSeznamuCelkuMN* set = SeznamCelku();
        if (!INeviditelne && !ProhledatDisky) {
            // The list as the program keeps it, when its file lists units.
            TStavSouboruSeznamu stav = TStavSouboruSeznamu::Chybi;
            std::unique_ptr<TpolozkaSeznamuCelkuMN> kept(
                NactiSouborSeznamuCelku(SouborSeznamuCelku(AdresarPomDatu), stav));
            if (kept && !kept->Polozky().empty()) {
                // The tool's present catalogue is replaced by the one read, so a pointer a caller
                // got from SeznamCelku() before is no longer valid.
                FreeElement(set);
                kept->SetName(QStringLiteral("SeznamCelku"));
                // The tool's own root overrides the one stored in the file.
                kept->SetAdresarPomDatu(AdresarPomDatu);
                set = kept.release();
                AddElement(set);
                m_seznam = ElementHandle(set);
                return;
            }
        }
        set->SetAdresarPomDatu(AdresarPomDatu);
        set->NactizAdresaruPomDat(INeviditelne);
        // The scan appends to the set, so it has to follow the load, which empties the set first.
        if (ProhledatDisky) set->nactiZPocitace();
    });
}

QString TSeznamCelkuTool::Vypis()
{
    QStringList lines;
    // Lines are joined without a break after the last one, and the data folder appears as the item
    // keeps it, possibly relative.
    for (TpolozkaSeznamuCelku* item : SeznamCelku()->Polozky())
        lines << QString::number(item->LHC_KOD_Sc) + QStringLiteral("; ") + item->LHC_NAZ_Sc
                + QStringLiteral("; ") + item->adresarObecnychDat_Sc + QStringLiteral("; ")
                + item->TypDatLHP_St_SC;
    return lines.join(QLatin1Char('\n'));
}

TLesniCelek* TSeznamCelkuTool::Celek() const
{
    return dynamic_cast<TLesniCelek*>(ElementFromHandle(m_celek));
}

bool TSeznamCelkuTool::OtevriLHC(qint32 code)
{
    // The unit opened before is closed before the code is even looked up, so a call that fails
    // leaves Celek() none.
    if (TLesniCelek* old = Celek()) FreeElement(old);
    m_celek = 0;
    TpolozkaSeznamuCelku* item = nullptr;
    // Runs to the end of the list, so the last of several units with this code is taken.
    for (TpolozkaSeznamuCelku* i : SeznamCelku()->Polozky())
        if (i->LHC_KOD_Sc == code) item = i;
    if (!item) {
        dx::ui::ui().message(
            QString::fromUtf8("Lesní celek %1 není v seznamu celků.").arg(code), dx::ui::MessageKind::Error);
        return false;
    }
    auto* unit = new TLesniCelek();
    // Added as a child before its data are read, so the failure path below can free it through the
    // tool.
    AddElement(unit);
    m_celek = ElementHandle(unit);
    unit->SetPolozkaSeznamuCelkuOdkudPochazi(item);
    try {
        const QString folder = FromRoot(item->adresarObecnychDat_Sc);
        unit->NajdiTypDatLHP(false, folder, true, false, true, false);
        // Thrown into the catch below, so a folder without unit data is reported and cleaned up
        // like a failed read.
        if (unit->TypDatLHP() == NeniLHP)
            throw Exception(QString::fromUtf8("V adresáři \"%1\" lesního celku %2 nejsou jeho data.")
                                .arg(folder)
                                .arg(code));
        unit->nactiPrvniOddeleni();
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
        FreeElement(unit);
        m_celek = 0;
        return false;
    }
    return true;
}

void RegisterUnitCatalogueClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the classes are registered, so a further call, even one made during registration,
    // returns at once.
    done = true;
    RegisterCatalogueItemClasses();
    RegisterKavraClass<TpolozkaSeznamuCelkuMN>();
    RegisterKavraClass<TSeznamCelkuTool>();
}
