// The unit data set: its fields and published properties, the unit's own
// source, the folder getters and the code-list objects.
#include "forest/unit/lesnicelek.h"

#include "core/model/registry.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistattach.h"
#include "forest/operations/ownerparcels.h"
#include "forest/records/decisions.h"
#include "forest/records/owners.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetbuffers.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/rules/rulesetfiles.h"
#include "forest/storage/exchangecodes.h"
#include "forest/unit/ownertools.h"
#include "forest/unit/unitsource.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <exception>

KAVRA_IMPLEMENT(TLesniCelek, "LesniCelek")

namespace {

// The texts m_jakBylNacten is compared with. OpenSource sets that member from the source's
// HowRead, and PHSNazev and ZdrojNazev choose their folder by it, so a source whose text differs
// from these gets only their fallbacks.
const QString kLite = QStringLiteral("LITE");
const QString kVyr98 = QStringLiteral("Vyr98-Paradox");
const QString kVyr97 = QStringLiteral("Vyr97-Paradox");

void Warn(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// Runs an action of a script property; what goes wrong (a unit that cannot
// be opened among it) is told to the user as an error, as it stands, and
// the script goes on.
template <class F> void RunAction(F&& f)
{
    // Only exceptions derived from std::exception are caught. Callers that return a value declare
    // it before the action, so after a failure the script gets that starting value, for example a
    // null list.
    try {
        f();
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
}

// Runs the report operation of the name registered by the report library.
void RunReportOperation(TLesniCelek& unit, const QString& name, const QString& argument);

// The part of a folder text before its last separator (either kind).
QString ParentOf(const QString& folder)
{
    // lastIndexOf gives -1 for a separator that does not occur, so the larger result is the last
    // separator of either kind. "C:\LHP\data" gives "C:\LHP", "data" gives an empty text, and
    // "C:\LHP\data\" loses just its final separator.
    const qsizetype cut
        = std::max(folder.lastIndexOf(QLatin1Char('\\')), folder.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : folder.left(cut);
}

}  // namespace

TLesniCelek::TLesniCelek() = default;

TLesniCelek::~TLesniCelek()
{
    // The register rows refer to the activity code table, which goes with
    // the fields before the children.
    if (auto* rows = dynamic_cast<TRadekLHEvidenceMN*>(ElementFromHandle(m_radekLHEvidence)))
        rows->ciselVykonPodVykon = TMujTFDQueryTTable();
    // The modules go before the children that their code-list objects may
    // have been handed to.
    FreeSources();
}

void TLesniCelek::FreeSources()
{
    // Pointer and kind are cleared together, because OpenSource reuses a source only when one is
    // held and its kind matches. After this call the next Source() opens the folder anew.
    m_source.reset();
    m_sourceKind = NeniLHP;
}

void TLesniCelek::DescribeClass(TClassBuilder<TLesniCelek>& b)
{
    using L = TLesniCelek;
    // Getters named directly here run without RunAction, so an exception from one of them goes on
    // to whoever reads the property. Those that may open or read the unit are wrapped in lambdas
    // with RunAction further down.
    b.readOnly("LHC", &L::LHC).never();
    b.prop("JakBylNacten", &L::JakBylNacten, &L::SetJakBylNacten).never();
    b.prop("adresarObecnychDatLHP", &L::adresarObecnychDatLHP, &L::SetadresarObecnychDatLHP).never();
    b.prop("AdresarStandardu", &L::AdresarStandardu, &L::SetAdresarStandardu).never();
    b.prop("AdrStandardIniFile", &L::AdrStandardIniFile, &L::SetAdrStandardIniFile).never();
    b.readOnly("AdresarIsKvou", &L::AdresarIsKvou).never();
    b.readOnly("ZdrojNazev", &L::ZdrojNazev).never();
    b.readOnly("PHSNazev", &L::PHSNazev).never();
    b.prop("AdresarMapy", &L::AdresarMapy, &L::SetAdresarMapy).never();
    b.readOnly("stareOddeleni", &L::stareOddeleni).never();
    b.readOnly("TypDatLHP_nazev", &L::TypDatLHP_nazev).never();
    b.prop("PouzeCteni", &L::PouzeCteni, &L::SetPouzeCteni).never();
    b.readOnly("CiselKavra", &L::CiselKavra).never();
    b.readOnly("PoznNmdDto", &L::PoznNmdDto).never();
    b.readOnly("ObsahPhsIni", &L::ObsahPhsIni).never();
    b.readOnly("TransforDleMajiteleMN", &L::TransforDleMajiteleMN).never();
    b.prop("PolozkaSeznamuCelkuOdkudPochazi", &L::PolozkaSeznamuCelkuOdkudPochazi,
         &L::SetPolozkaSeznamuCelkuOdkudPochazi)
        .never();
    b.readOnly("Ciselnik_TB", &L::Ciselnik_TB).never();
    // The item lists of the exchange standard, each by the name of its list.
    b.readOnly("SeznamExportStandard", [](L* u) {
         TElement* list = nullptr;
         RunAction([&] { list = u->SeznamExportStandard(); });
         return list;
     }).never();
// The literals around the argument are joined by the preprocessor: "PP" gives the property
// "SeznamStandardPP_FST", the same name SeznamStandard gives the element. A new entry must also
// stand in the file list of SeznamStandard, or the property reads as null.
#define DX_ITEM_LIST(file)                                                                                   \
    b.readOnly("SeznamStandard" file "_FST", [](L* u) {                                                      \
         TElement* list = nullptr;                                                                           \
         RunAction([&] { list = u->SeznamStandard(QStringLiteral(file)); });                                 \
         return list;                                                                                        \
     }).never();
    DX_ITEM_LIST("PP")
    DX_ITEM_LIST("BZL")
    DX_ITEM_LIST("JP")
    DX_ITEM_LIST("OST")
    DX_ITEM_LIST("LHC")
    DX_ITEM_LIST("CPP")
    DX_ITEM_LIST("CPB")
    DX_ITEM_LIST("CPJ")
#undef DX_ITEM_LIST
    // The compartment list as text: each line followed by a line break.
    b.readOnly("SeznamOddeleni", [](L* u) {
         // For the two lines "1" and "2" the script gets "1\r\n2\r\n", with a break after the last
         // one too. A null list or a failure before the first line leaves the text empty.
         QString text;
         RunAction([&] {
             if (const QStringList* list = u->SeznamOddeleni())
                 for (const QString& line : *list) text += line + QStringLiteral("\r\n");
         });
         return text;
     }).never();
    // What a script needs to open a unit from a folder and walk it: writing
    // a folder detects its source kind as opening a unit of the catalogue
    // does; writing true to the two reading properties reads the first or
    // the next compartment; KonecOddeleni says that the walk is over.
    // A relative folder is taken from the root directory, as data paths of
    // scripts are.
    b.writeOnly("NajdiTypDatLHP", [](L* u, QString folder) {
         // Only a relative folder is trimmed and expanded; an absolute or empty one goes on as the
         // script wrote it.
         if (!folder.trimmed().isEmpty() && IsRelativePath(folder.trimmed()))
             folder = ExpandRootPath(folder.trimmed());
         RunAction([&] { u->NajdiTypDatLHP(false, folder, true, u->PouzeCteni(), true, false); });
     }).never();
    // A property that acts as a command: it reads as false at any time, writing true runs the
    // action, and writing false does nothing. nactiOddeleni and the report outputs below work the
    // same way.
    b.prop(
         "nactiPrvniOddeleni", [](L*) { return false; },
         [](L* u, bool run) {
             if (run) RunAction([u] { u->nactiPrvniOddeleni(); });
         })
        .never();
    b.prop(
         "nactiOddeleni", [](L*) { return false; },
         [](L* u, bool run) {
             if (run) RunAction([u] { u->nactiOddeleni(false); });
         })
        .never();
    // A script loops until KonecOddeleni: for a unit without compartments
    // to walk it answers true at once.
    b.readOnly("KonecOddeleni", [](L* u) {
         // The answer starts as true so that a failure inside the action ends the script's loop.
         // Were it false, a unit that cannot be opened would be asked again and again, each time
         // with another error message.
         bool end = true;
         RunAction([&] { end = !u->Source() || u->KonecOddeleni(); });
         return end;
     }).never();
    // The statistic sets, each by its property name (none while its class
    // is not registered), and the element counters over the whole unit.
    for (const QString& name : StatisticSetProperties())
        b.readOnly(name, [name](L* u) { return u->StatistickaMnozina(name); }).never();
    b.readOnly("PocetDrevinAHolin", &L::PocetDrevinAHolin).never();
    b.readOnly("PocetSkupin", &L::PocetSkupin).never();
    b.readOnly("PocetBezlesi", &L::PocetBezlesi).never();
    b.readOnly("PocetJinychPozemku", &L::PocetJinychPozemku).never();
    b.readOnly("PocetOstatnich", &L::PocetOstatnich).never();
    b.readOnly("PocetCastParcelyVPsk", &L::PocetCastParcelyVPsk).never();
    b.readOnly("PocetCastParcelyVBzl", &L::PocetCastParcelyVBzl).never();
    b.readOnly("PocetCastParcelyVJp", &L::PocetCastParcelyVJp).never();
    // The map block indexes: the compartment index as its string list
    // element, the stand-group index as its set.
    b.readOnly("OddeleniABlokMapy", [](L* u) {
         // The call builds or refreshes the index, which is not itself an element; what the script
         // receives is the string list element found afterwards by its "_elem" name, or null if
         // there is none.
         TElement* list = nullptr;
         RunAction([&] {
             u->OddeleniABlokMapy();
             list = u->FindElementName(QStringLiteral("OddeleniABlokMapy_elem"));
         });
         return list;
     }).never();
    b.readOnly("OddDilPorSkABlokMapy", [](L* u) {
         TElement* set = nullptr;
         RunAction([&] { set = u->OddDilPorSkABlokMapy(); });
         return set;
     }).never();
    b.readOnly("OddDilPorSkABlokMapyExistuje", &L::OddDilPorSkABlokMapyExistuje).never();
    // The report operations (see RegisterUnitReportOperation): the outputs
    // run when given true, the selections take a region or a species.
    for (const QString& name : UnitReportOperationNames()) {
        // The two selections differ from the other operations in taking a value. The region number
        // is turned into text because an operation takes its argument as a QString; the plain
        // outputs get an empty one.
        if (name == QLatin1String("VyberKrajZUznPor"))
            b.writeOnly(name, [name](L* u, qint32 kraj) {
                 RunAction([&] { RunReportOperation(*u, name, QString::number(kraj)); });
             }).never();
        else if (name == QLatin1String("VyberDrevinuZUznPor"))
            b.writeOnly(name, [name](L* u, QString drevina) {
                 RunAction([&] { RunReportOperation(*u, name, drevina); });
             }).never();
        else
            b.prop(
                 name, [](L*) { return false; },
                 [name](L* u, bool run) {
                     if (run) RunAction([&] { RunReportOperation(*u, name, QString()); });
                 })
                .never();
    }

    // Writing the plan's age writes the government-decree lists (every
    // storey's age taken that many years on); what ends them is told.
    b.writeOnly("VystupDoExceluProVladniNarizeni", [](L* u, qint32 stariPlanu) {
         RunAction([&] { u->VystupDoExceluProVladniNarizeni(stariPlanu); });
     }).never();

    // Writing true writes the report set of the state forest enterprise
    // from the statistics computed before; what ends it is told.
    b.prop(
         "VystupDoExceluProSestavyQVT", [](L*) { return false; },
         [](L* u, bool run) {
             if (run) RunAction([u] { u->VystupDoExceluProSestavyQVT(); });
         })
        .never();
}

// ---- folders ---------------------------------------------------------------------------

TpolozkaSeznamuCelku* TLesniCelek::PolozkaSeznamuCelkuOdkudPochazi() const
{
    // Handles are kept instead of pointers throughout the unit, so an element freed elsewhere
    // resolves to null here and leaves no dangling pointer. Callers must therefore test the result
    // on each use.
    return dynamic_cast<TpolozkaSeznamuCelku*>(ElementFromHandle(m_polozka));
}

void TLesniCelek::SetPolozkaSeznamuCelkuOdkudPochazi(TpolozkaSeznamuCelku* item)
{
    // A null item is stored as handle 0, which reads back as none. The unit refers to the item
    // without taking ownership of it.
    m_polozka = item ? ElementHandle(item) : 0;
}

QString TLesniCelek::AdresarIsKvou() const
{
    // The search is case-sensitive. With the standard folder "C:\STD", an INI path of
    // "C:\STD\QVT.INI" gives "C:\STD\ISKVOQVT", while "C:\STD\qvt.ini" gives "C:\STD\ISKVO".
    return m_adresarStandardu
        + (m_adrStandardIniFile.contains(QStringLiteral("\\QVT.INI")) ? QStringLiteral("\\ISKVOQVT")
                                                                      : QStringLiteral("\\ISKVO"));
}

QString TLesniCelek::AdresarMapy() const
{
    // The catalogue item's folder wins over the unit's own, even when it is empty. The setter
    // below writes both, so the value outlives an item that goes away.
    if (TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi()) return item->AdresarMapy_SC;
    return m_adresarMapy;
}

void TLesniCelek::SetAdresarMapy(const QString& v)
{
    m_adresarMapy = v;
    if (TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi()) item->AdresarMapy_SC = v;
}

QString TLesniCelek::PHSNazev()
{
    // A folder set explicitly comes before anything derived. The derived result is not stored in
    // m_phsNazev, so it follows a later change of the data folder, the source or the catalogue
    // item.
    if (!m_phsNazev.isEmpty()) return m_phsNazev;
    QString result;
    if (m_jakBylNacten == kLite) {
        // "PHS" beside the data folder, joined with the separator the
        // folder text uses.
        const bool windows = m_adresarObecnychDat.contains(QLatin1Char('\\'));
        // For the data folder "D:\LHP\data" this gives "D:\LHP\PHS", and for "/lhp/data" it gives
        // "/lhp/PHS". One backslash anywhere in the text is enough to choose the Windows form.
        result
            = ParentOf(m_adresarObecnychDat) + (windows ? QStringLiteral("\\PHS") : QStringLiteral("/PHS"));
    }
    // This asks only a source that is already open and does not open one, so the method can be
    // used while a source is being opened. Without a source the catalogue item below is the last
    // resort.
    if ((m_jakBylNacten == kVyr98 || m_jakBylNacten == kVyr97) && m_source) result = m_source->PhsDirectory();
    if (result.isEmpty())
        if (TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi()) result = item->AdresarPomDat_SC;
    return result;
}

QString TLesniCelek::ZdrojNazev()
{
    // This text is returned for an unknown way of reading, and for the two Paradox kinds while no
    // source is open. Callers cannot take a non-empty result as a folder name.
    QString result = QString::fromUtf8("Pěkná blbost");
    if ((m_jakBylNacten == kVyr98 || m_jakBylNacten == kVyr97) && m_source)
        result = m_source->DataDirectory();
    if (m_jakBylNacten == kLite) result = m_adresarObecnychDat;
    return result;
}

QString TLesniCelek::AdresarSpolecnychPomDat() const
{
    // The unit's own folder comes first, then the catalogue item's. An empty result means there is
    // no shared folder, and the owner transformation is then neither loaded nor saved.
    if (!m_adresarSpolecnych.isEmpty()) return m_adresarSpolecnych;
    if (TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi())
        return item->AdresarSpolecnychPomDat();
    return QString();
}

// ---- the tree ----------------------------------------------------------------------------

TLHC* TLesniCelek::LHC()
{
    // The IndexOf test rejects an element that still exists but is no longer a child of this unit.
    // In that case, as on first use, an empty one is created and its handle replaces the old one,
    // so callers get a non-null result.
    if (auto* lhc = dynamic_cast<TLHC*>(ElementFromHandle(m_lhc)); lhc && IndexOf(lhc) >= 0) return lhc;
    auto* lhc = new TLHC();
    AddElement(lhc);
    m_lhc = ElementHandle(lhc);
    return lhc;
}

qint32 TLesniCelek::stareOddeleni()
{
    // The handle is resolved directly and not through LHC(), because a mere query should not
    // create the element.
    auto* lhc = dynamic_cast<TLHC*>(ElementFromHandle(m_lhc));
    if (!lhc) return -1;
    bool ok = false;
    // The name is accepted only if all of it, once trimmed, is a number: " 12 " gives 12, while
    // "12a" and an empty name give -1.
    const qint32 n = lhc->OddeleniMN()->JmenoStarehoPrvku().trimmed().toInt(&ok);
    return ok ? n : -1;
}

// ---- the source ------------------------------------------------------------------------------

TUnitSource* TLesniCelek::OpenSource()
{
    const TTypDatLHP kind = TypDatLHP();
    // An open source is reused as long as the unit's kind stays the same. This makes OpenSource
    // cheap enough to stand behind each Source() call, and a change of kind is noticed at the next
    // call.
    if (m_source && m_sourceKind == kind) return m_source.get();
    const TUnitSourceDriver* driver = FindUnitSourceDriver(kind);
    // A kind without a driver gives null without a message or an exception, and a source held from
    // an earlier kind stays in place.
    if (!driver) return nullptr;
    TUnitSourceOptions options;
    options.codeListDatabase = CodeListDatabase;
    options.programDirectory98 = ProgramDirectory98;
    options.readOnly = m_pouzeCteni;
    // The flag is raised for the opening and the old value is remembered. Each failing path below
    // puts it back, while after a successful opening it stays true; a new way out of the try block
    // must restore it too.
    const bool askedBefore = BezDotazuNaAdresar();
    SetBezDotazuNaAdresar(true);
    // The new source is held locally until it has opened. If opening fails, m_source and
    // m_sourceKind still describe the earlier source together.
    std::unique_ptr<TUnitSource> source;
    try {
        // The driver's own exceptions pass unchanged, because Source() and SourceOrReport() tell
        // TSourceKindNotReadable apart by its type and EUnitOpen already is the type used for a
        // unit that will not open. Other standard exceptions are turned into EUnitOpen with the
        // folder added.
        source = driver->Open(m_adresarObecnychDat, options);
    } catch (const TSourceKindNotReadable&) {
        SetBezDotazuNaAdresar(askedBefore);  // nothing was opened
        throw;
    } catch (const EUnitOpen&) {
        SetBezDotazuNaAdresar(askedBefore);
        throw;
    } catch (const std::exception& e) {
        SetBezDotazuNaAdresar(askedBefore);
        // Both values are given to one arg call, which replaces the markers in a single pass. With
        // two chained calls, a folder name containing "%2" would have the error text inserted into
        // it.
        throw EUnitOpen(QString::fromUtf8("Jednotku v adresáři %1 nelze otevřít: %2")
                            .arg(m_adresarObecnychDat, ExceptionText(e)));
    }
    m_source.reset();  // a source of an earlier kind goes first
    m_source = std::move(source);
    m_sourceKind = kind;
    // The unit's records find the source's code lists among the unit's
    // children, never another unit's.
    m_source->BindCodeLists(*this);
    // A source with an index of its files takes it from the side files
    // when all three are there; otherwise it builds the index, which is
    // then kept there.
    if (SourceAbilitiesOfKind(kind).startIndex) {
        // This fills the three optional lists from the side files. A list without its file stays
        // unset, and one missing list is enough to go to the branch that builds the index.
        nactiCoMuzes();
        if (m_seznamPPFST && m_seznamBZLFST && m_seznamJPFST) {
            m_source->SetStartPositions(*m_seznamPPFST, *m_seznamBZLFST, *m_seznamJPFST);
        } else if (PolozkaSeznamuCelkuOdkudPochazi()) {
            QStringList pp, bzl, jp;
            // The lists are collected in locals and assigned together only on success, so the
            // three members are not left half filled by a source that cannot supply the index.
            // Without a catalogue item the index is not built here at all.
            if (m_source->StartPositions(pp, bzl, jp)) {
                m_seznamPPFST = pp;
                m_seznamBZLFST = bzl;
                m_seznamJPFST = jp;
                // Failing to write the side files costs only the time to build the index again at
                // another opening. The user is warned, and the unit goes on with the index it has
                // in memory.
                try {
                    ulozCoMuzes();
                } catch (const std::exception& e) {
                    dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Warning);
                }
            }
        }
    }
    Ciselnik();  // the unit's own facade, which its records find before any other
    // From here on PHSNazev and ZdrojNazev answer for the new source, since they choose by this
    // text.
    m_jakBylNacten = m_source->HowRead();
    SetCurrentForestUnit(this);
    return m_source.get();
}

TUnitSource* TLesniCelek::Source()
{
    // Only a kind that cannot be read becomes null. A unit that fails to open still throws
    // EUnitOpen, so callers need both a null test and someone above them who handles the
    // exception.
    try {
        return OpenSource();
    } catch (const TSourceKindNotReadable&) {
        return nullptr;
    }
}

TUnitSource* TLesniCelek::SourceOrReport(bool reportServer)
{
    try {
        return OpenSource();
    } catch (const TSourceKindNotReadable& e) {
        // A kind that cannot be read because it is a server database is reported only on request;
        // other unreadable kinds give a warning regardless of the argument. As in Source(), other
        // failures are thrown on.
        if (reportServer || !e.ServerDatabase()) Warn(e.Message());
        return nullptr;
    }
}

// Null while no source is open; asking for the options does not open one. The pointer refers into
// the source and ends with it, so it must not be kept across FreeSources or a change of kind.
const TNastaveniPHS* TLesniCelek::OwnStorageOptions() { return m_source ? &m_source->Options() : nullptr; }
TMgmtSetWorkTables* TLesniCelek::MgmtSetWorkTables() { return m_source ? m_source->WorkTables() : nullptr; }

// ---- code lists ----------------------------------------------------------------------------

tciselnik* TLesniCelek::Ciselnik()
{
    // Created on first use and added as a child, which gives the unit ownership. OpenSource calls
    // this so that the unit's records meet this facade before that of another unit.
    if (auto* facade = dynamic_cast<tciselnik*>(ElementFromHandle(m_ciselnik))) return facade;
    auto* facade = new tciselnik();
    AddElement(facade);
    m_ciselnik = ElementHandle(facade);
    return facade;
}

tciselnik_TB* TLesniCelek::Ciselnik_TB()
{
    if (auto* container = dynamic_cast<tciselnik_TB*>(ElementFromHandle(m_ciselnikTB))) return container;
    auto* container = new tciselnik_TB();
    AddElement(container);
    m_ciselnikTB = ElementHandle(container);
    // The unit is made the current one only when the container is created; a later call that finds
    // the container leaves the current unit as it is.
    SetCurrentForestUnit(this);
    return container;
}

TCiselKavra* TLesniCelek::CiselKavra()
{
    // As with LHC, an object that has left this unit's children is not used again. The new one
    // starts empty; filling it is the work of NactiCiselKavraKvuliKatastru and
    // NactiTypyRozhodnuti.
    if (auto* kavra = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_ciselKavra));
        kavra && IndexOf(kavra) >= 0)
        return kavra;
    auto* kavra = new TCiselKavra();
    kavra->SetName(QStringLiteral("CiselKavra"));
    AddElement(kavra);
    m_ciselKavra = ElementHandle(kavra);
    return kavra;
}

TOwnerEntity* TLesniCelek::ciselKavraOwnEnt() { return CiselKavra(); }

void TLesniCelek::VynulujCiselKavra()
{
    // Only an object still among the unit's children is freed, because one taken elsewhere has
    // another owner. The handle is cleared either way, so the next CiselKavra() creates an empty
    // object; pointers to the old one or its sets must not be used after this.
    if (auto* kavra = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_ciselKavra));
        kavra && IndexOf(kavra) >= 0)
        FreeElement(kavra);
    m_ciselKavra = 0;
}

void TLesniCelek::NactiCiselKavraKvuliKatastru(bool hlasitKdyzNeni)
{
    // The two abilities are tested independently, so a storage kind with both runs both steps. The
    // order matters: the files of the standard folder fill only what the first step left empty.
    const TSourceAbilities& can = SourceAbilities();
    if (can.codeListObjectFiles) {
        nactiSeZKavru(*CiselKavra(), PHSNazev(), hlasitKdyzNeni);
        // The code-list files are read first and the source adds its own lists to the same object.
        // A null source is passed over, but a unit that cannot be opened throws from here.
        if (TUnitSource* s = Source()) s->ReadPhsCodeLists(*CiselKavra());
    }
    if (can.standardFolder) {
        TCiselKavra* k = CiselKavra();
        const struct {
            TLesniMnozina* set;
            const char* file;
        } lists[] = {{k->cisHsMN(), "Cis_051.FST"}, {k->OrgUr1MN(), "Cis_052.FST"},
            {k->OrgUr2MN(), "Cis_053.FST"}, {k->OLHMN(), "Cis_054.FST"}, {k->KatastryMN(), "Cis_055.FST"}};
        for (const auto& l : lists) {
            const QString path = QDir(m_adresarStandardu).filePath(QString::fromLatin1(l.file));
            // A set that already has items is left alone, so calling this again does not load the
            // same codes twice, and codes read from the unit's own folder take precedence over the
            // standard ones. A missing file is skipped without a message.
            if (l.set->Count() == 0 && QFileInfo::exists(path)) LoadStandardCodeList(path, l.set);
        }
    }
}

void TLesniCelek::NactiTypyRozhodnuti()
{
    TTypRozhodnutiMN* typy = CiselKavra()->TypRozhodnutiMN();
    const QString slozka = PHSNazev().trimmed();
    // The types are loaded once: a set that already has items is kept. Without a folder there is
    // nowhere to look, and the set stays empty.
    if (typy->Count() > 0 || slozka.isEmpty()) return;
    // The SQLite file is tried first and the Paradox table only when there is no such file. An
    // existing database without the table ends the search, so the two are not mixed.
    const QString lite
        = dx::paths::resolve(QDir(dx::paths::normalize(slozka)).filePath(QStringLiteral("PHS.s3db")));
    // A link under this name is not opened; the search then goes on to the Paradox table as if the
    // database were missing.
    if (QFileInfo(lite).isFile() && !dx::paths::isLink(lite)) {
        dx::tables::TSqlConnection phs(lite);
        // A database that cannot tell its tables has none of them: the unit
        // is connected without document types.
        try {
            // Read-only must be set before Open, so that looking for document types cannot change
            // the database.
            phs.SetReadOnly(true);
            phs.Open();
            dx::tables::TQuery je(&phs);
            // SQLite compares text case-sensitively by default, while table names are not
            // case-sensitive. With "collate nocase" a table stored as "TYPROZH" is found as well,
            // and the select below can read it.
            je.SetSQL(QStringLiteral(
                "select name from sqlite_master where type = 'table' and name = 'TypRozh' collate nocase"));
            je.Open();
            const bool ma = !je.Eof();
            je.Close();
            if (!ma) return;
        } catch (const std::exception&) {
            return;
        }
        // This reading stands outside the try block on purpose of scope: a missing table is passed
        // over above, but an error while reading an existing one reaches the caller.
        dx::tables::TQuery q(&phs);
        q.SetSQL(QStringLiteral("select * from TypRozh"));
        CiselKavra()->zTabulkyTypRozhodnutiMN(q, QStringLiteral("TypRozh"));
        return;
    }
    const QString px
        = dx::paths::resolve(QDir(dx::paths::normalize(slozka)).filePath(QStringLiteral("TypRozh.DB")));
    if (!QFileInfo(px).isFile()) return;
    dx::tables::TTable t;
    // The table layer takes the folder as its database and the file as its table. Both come from
    // the resolved path, so they name the very file that was just tested.
    t.SetDatabaseName(QFileInfo(px).absolutePath());
    t.SetTableName(QFileInfo(px).fileName());
    t.SetReadOnly(true);
    CiselKavra()->zTabulkyTypRozhodnutiMN(t, QStringLiteral("TypRozh.DB"));
}

// ---- other parts -------------------------------------------------------------------------------

TPoznNmdDto* TLesniCelek::PoznNmdDto()
{
    if (auto* p = dynamic_cast<TPoznNmdDto*>(ElementFromHandle(m_poznNmdDto)); p && IndexOf(p) >= 0) return p;
    auto* p = new TPoznNmdDto();
    p->SetName(QStringLiteral("PoznNmdDto"));
    p->VybPozn_MN();  // the three lists, in their order
    AddElement(p);
    m_poznNmdDto = ElementHandle(p);
    return p;
}

TObsahPhsIni* TLesniCelek::ObsahPhsIni()
{
    // The INI file is read once, from the folder PHSNazev gives at the first call. While the
    // object is held, a later change of that folder or of the file does not show in it.
    if (!m_obsahPhsIni) {
        m_obsahPhsIni = std::make_unique<TObsahPhsIni>();
        m_obsahPhsIni->NactiZIni(QDir(PHSNazev()).filePath(QStringLiteral("PHS.ini")));
    }
    return m_obsahPhsIni.get();
}

TTransforDleMajiteleMN* TLesniCelek::TransforDleMajiteleMN()
{
    // There are three stages: the set in the tree, the empty substitute made by an earlier call,
    // and otherwise an attempt to load the file. The caller thus gets a set even when there is no
    // file, and a missing file is not looked for on each call.
    if (auto* t = dynamic_cast<TTransforDleMajiteleMN*>(ElementFromHandle(m_transfor)); t && IndexOf(t) >= 0)
        return t;
    if (m_transforOwned) return m_transforOwned.get();
    NactiTransforDleMajitele();
    if (auto* t = dynamic_cast<TTransforDleMajiteleMN*>(ElementFromHandle(m_transfor)); t && IndexOf(t) >= 0)
        return t;
    // The substitute belongs to this pointer and is not a child of the unit, so it does not appear
    // in the tree. FreeTransforDleMajitele drops it, which lets the next call try the file again.
    m_transforOwned = std::make_unique<TTransforDleMajiteleMN>();
    return m_transforOwned.get();
}

void TLesniCelek::FreeTransforDleMajitele()
{
    // Both forms are released, the set in the tree and the substitute, so pointers returned
    // earlier by TransforDleMajiteleMN are invalid afterwards.
    if (auto* t = dynamic_cast<TTransforDleMajiteleMN*>(ElementFromHandle(m_transfor)); t && IndexOf(t) >= 0)
        FreeElement(t);
    m_transfor = 0;
    m_transforOwned.reset();
}

void TLesniCelek::NactiTransforDleMajitele()
{
    // The old set goes before the folder and the file are checked. If either is missing, the unit
    // is left without a set and does not keep the one of an earlier folder.
    FreeTransforDleMajitele();
    const QString folder = AdresarSpolecnychPomDat();
    if (folder.isEmpty()) return;
    const QString path = QDir(folder).filePath(QStringLiteral("TransMaj.KVR"));
    if (!QFileInfo::exists(path)) return;
    // The loaded root stays owned here until its class is known, so a file holding another kind of
    // element is freed on return. The release comes just before AddElement, which takes the set
    // over; without it the set would be freed twice.
    std::unique_ptr<TElement> root(LoadOwnerEntityFile(path, false));
    auto* set = dynamic_cast<TTransforDleMajiteleMN*>(root.get());
    if (!set) return;  // unreadable or of another class: reported, nothing held
    root.release();
    AddElement(set);
    m_transfor = ElementHandle(set);
    vyhazZTransformceStejne();
}

void TLesniCelek::UlozTransforDleMajitele()
{
    // The folder is checked first because the getter below may load the file or create an empty
    // set. If nothing was loaded before, saving therefore writes back what the file holds, or an
    // empty set when there is none.
    const QString folder = AdresarSpolecnychPomDat();
    if (folder.isEmpty()) return;
    SaveEntityFileWithBackups(
        TransforDleMajiteleMN(), QDir(folder).filePath(QStringLiteral("TransMaj.KVR")), 0);
}

// ---- statistic sets --------------------------------------------------------------------

namespace {

struct TStatisticSetTable {
    QStringList names;
    QHash<QString, TStatisticSetFactory> factories;  // upper-cased name -> factory
};

TStatisticSetTable& StatisticSetTable()
{
    // A static inside a function is built at its first use, so factories can be registered from
    // static initialisers of other source files, whatever order those run in. The names are fixed
    // here; only the factories are added later.
    static TStatisticSetTable table = [] {
        TStatisticSetTable t;
        t.names = QStringList {QStringLiteral("LPlanovaneProrezavky"),
            QStringLiteral("LPlanovaneProrezavkyNal1"), QStringLiteral("LProbirkaDo40"),
            QStringLiteral("LProbirkaDo40Nal1"), QStringLiteral("LProbirkaNad40"),
            QStringLiteral("LProbirkaNad40Nal1"), QStringLiteral("LUkolyTVDo40"), QStringLiteral("LUkolyTV"),
            QStringLiteral("LUkolyTezby"), QStringLiteral("LUkolyTVNad40"), QStringLiteral("LUkolyProrez"),
            QStringLiteral("LUkolyZalesneni"), QStringLiteral("LKubikyTezbyDleDrevin"),
            QStringLiteral("OddeleniPoOrgUrovnichMN"), QStringLiteral("PlochyLesnichTypu1MN"),
            QStringLiteral("PlochyLesnichTypuCil_HSMN"), QStringLiteral("VybLHPBolvekMN"),
            QStringLiteral("VybLHPBolvekDrevinyMN"), QStringLiteral("PlochyDR_LoupaniMN"),
            QStringLiteral("PlochyOLHMN"), QStringLiteral("PlochyDR_ImiseMN"),
            QStringLiteral("PlochyORP_FenKlasMN"), QStringLiteral("PlochyORP_KatParKodMN"),
            QStringLiteral("PlochyORP_SK_BzlJpOstMN"), QStringLiteral("PlochyVychZasahMN"),
            QStringLiteral("PlochyAPocetJPRLMN"), QStringLiteral("PlochyVEK_STMN"),
            QStringLiteral("PlochyVEK_VyskaMN"), QStringLiteral("KubikyVEK_STdrevMN"),
            QStringLiteral("PlochyObmytObnDobaMN"), QStringLiteral("PlochyZAl_DRUHMN"),
            QStringLiteral("PlochyTrofickychRadMN"), QStringLiteral("PlochyLesnichTypuKelmarekMN"),
            QStringLiteral("KubikySousiMN"), QStringLiteral("PlochyCilHSzLTMN"),
            QStringLiteral("PlochyCilHSDrevMN"), QStringLiteral("PlochyCilHSzHSMN"),
            QStringLiteral("PlochyLvsMN"), QStringLiteral("PlochyPloMN"), QStringLiteral("UznanePorostyMN"),
            QStringLiteral("LEtazStup1MN"), QStringLiteral("LEtazStup1DrevMN"),
            QStringLiteral("LViceEtazStup1aMN"), QStringLiteral("LViceEtazStup2aMN"),
            QStringLiteral("LViceEtazStup3aMN"), QStringLiteral("LViceEtazStup4aMN"),
            QStringLiteral("LViceEtazStupVseMN"), QStringLiteral("LSeznDrevinHmotnMN"),
            QStringLiteral("LZpusobZjZasobMN"), QStringLiteral("LHoliny_vxyzMN"),
            QStringLiteral("LMytEtZakm6MN"), QStringLiteral("LVelkeTezbyMN"),
            QStringLiteral("LDuvodyTezbyVsechnyMN"), QStringLiteral("LDuvodyTezbyPod80letMN"),
            QStringLiteral("LDuvodyTezbyVetsi1HaMN"), QStringLiteral("LEtazeDleKtgHSMN"),
            QStringLiteral("LEtazeDleReviruHSMN"), QStringLiteral("PorostyPoKategoriichMN"),
            QStringLiteral("PorostyPoKategoriichBzlJpMN"), QStringLiteral("KategPorMN"),
            QStringLiteral("PrirustyPoHS_ZvlSt_KtgMN"), QStringLiteral("PlochyOchrPrirMN"),
            QStringLiteral("SkupinyOchrPrirMN")};
        return t;
    }();
    return table;
}

// The property's name as the table spells it; empty for a name not in it.
QString KnownStatisticSet(const QString& property)
{
    // Trimming and ignoring case let a script's " lukolytv " find "LUkolyTV". The table's spelling
    // is returned, so that the keys made from it agree everywhere.
    for (const QString& name : StatisticSetTable().names)
        if (name.compare(property.trimmed(), Qt::CaseInsensitive) == 0) return name;
    return QString();
}

}  // namespace

const QStringList& StatisticSetProperties() { return StatisticSetTable().names; }

bool RegisterStatisticSetFactory(const QString& property, TStatisticSetFactory make)
{
    const QString name = KnownStatisticSet(property);
    // Refusing unknown names keeps the empty key out of the factories, which
    // StatisticSetRegistered relies on. Registering a known name again replaces its factory; sets
    // already made stay.
    if (name.isEmpty() || !make) return false;
    StatisticSetTable().factories.insert(name.toUpper(), std::move(make));
    return true;
}

bool StatisticSetRegistered(const QString& property)
{
    // An unknown name becomes an empty key, for which no factory can be registered, so the answer
    // is false.
    return StatisticSetTable().factories.contains(KnownStatisticSet(property).toUpper());
}

TLesniMnozina* TLesniCelek::StatistickaMnozinaKdyzJe(const QString& property) const
{
    // This looks without creating. An unknown name, a set not made yet and a set no longer owned
    // by this unit all give null, so callers cannot tell the three apart.
    const QString key = KnownStatisticSet(property).toUpper();
    if (key.isEmpty()) return nullptr;
    auto* set = dynamic_cast<TLesniMnozina*>(ElementFromHandle(m_statisticSets.value(key, 0)));
    // A set freed or taken away elsewhere reads as none.
    return set && set->IsMyOwner(const_cast<TLesniCelek*>(this)) ? set : nullptr;
}

TLesniMnozina* TLesniCelek::StatistickaMnozina(const QString& property)
{
    // A set is made at its first request and kept, so repeated reads give the same object with the
    // values computed in it. Null means that the name is unknown, that no factory is registered,
    // or that the factory made nothing.
    if (TLesniMnozina* set = StatistickaMnozinaKdyzJe(property)) return set;
    const QString key = KnownStatisticSet(property).toUpper();
    const auto factory = StatisticSetTable().factories.constFind(key);
    if (key.isEmpty() || factory == StatisticSetTable().factories.constEnd()) return nullptr;
    TLesniMnozina* set = (*factory)();
    if (!set) return nullptr;
    // The unit takes ownership by AddElement, and the map keeps only the handle. The owner test in
    // StatistickaMnozinaKdyzJe depends on this step: a set that was not added would be made anew
    // on each request.
    AddElement(set);
    m_statisticSets.insert(key, ElementHandle(set));
    return set;
}

void TLesniCelek::UvolniStatistickouMnozinu(const QString& property)
{
    // The handle is removed even when there was no set to free, so the next request makes a fresh,
    // empty one. Pointers to the freed set must not be used any more.
    if (TLesniMnozina* set = StatistickaMnozinaKdyzJe(property)) FreeElement(set);
    m_statisticSets.remove(KnownStatisticSet(property).toUpper());
}

void TLesniCelek::smazVypocty()
{
    // These sets survive the clearing, and the others are freed. The comparison is case-sensitive,
    // so an entry must be spelled exactly as in the name table; otherwise its set is freed like
    // the rest.
    static const QStringList kept {QStringLiteral("VybLHPBolvekDrevinyMN"), QStringLiteral("UznanePorostyMN"),
        QStringLiteral("LUkolyZalesneni"), QStringLiteral("LDuvodyTezbyVsechnyMN"),
        QStringLiteral("LDuvodyTezbyPod80letMN"), QStringLiteral("LDuvodyTezbyVetsi1HaMN")};
    for (const QString& name : StatisticSetProperties())
        if (!kept.contains(name)) UvolniStatistickouMnozinu(name);
}

// ---- the statistics pass ------------------------------------------------------------------

namespace {

TStatisticsPass& StatisticsPass()
{
    // The steps of the pass are held as callbacks and start out empty. Each method that runs a
    // step tests its own callback first, so a program that has not registered the pass, or only
    // part of it, does nothing at that step.
    static TStatisticsPass pass;
    return pass;
}

}  // namespace

// The whole pass is replaced at once: a callback left empty in the new one also switches off the
// step registered before.
void RegisterStatisticsPass(TStatisticsPass pass) { StatisticsPass() = std::move(pass); }

// ---- the report operations ------------------------------------------------------------------

namespace {

QHash<QString, TUnitReportOperation>& ReportOperations()
{
    static QHash<QString, TUnitReportOperation> operations;
    return operations;
}

void RunReportOperation(TLesniCelek& unit, const QString& name, const QString& argument)
{
    // The lookup is by exact spelling, unlike that of the statistic sets. A name without an
    // operation is passed over without a message, so a script that sets such a property sees no
    // effect.
    const auto it = ReportOperations().constFind(name);
    if (it != ReportOperations().cend() && *it) (*it)(unit, argument);
}

}  // namespace

const QStringList& UnitReportOperationNames()
{
    // DescribeClass publishes one script property for each of these names. An operation registered
    // under a name that is not here is stored but gets no property.
    static const QStringList names {QStringLiteral("VystupDoExceluProPlanPeceProbirkyTezbyZalesneni"),
        QStringLiteral("VystupDoExceluProPlanPeceJenProbirky"),
        QStringLiteral("VystupDoExceluProPlanPeceDleVyhl"),
        QStringLiteral("VystupDoExceluProPlanPeceDleVyhl11"),
        QStringLiteral("VystupDoExceluProUznanePorosty_29_2004sbPlZn2014"),
        QStringLiteral("VystupDoExceluProUznanePorosty_29_2004sb"),
        QStringLiteral("VystupDoExceluProUznanePorosty_44_2010sb"), QStringLiteral("VyberKrajZUznPor"),
        QStringLiteral("VyberDrevinuZUznPor")};
    return names;
}

void RegisterUnitReportOperation(const QString& name, TUnitReportOperation operation)
{
    // Registering a name again replaces its operation. The properties look the operation up when
    // they run, so it may be registered after the class has been described.
    ReportOperations().insert(name, std::move(operation));
}

void TLesniCelek::ProvedVypocty()
{
    if (StatisticsPass().provedVypocty) StatisticsPass().provedVypocty(*this);
}

void TLesniCelek::AddOddeleniToStatistics()
{
    if (StatisticsPass().addOddeleni) StatisticsPass().addOddeleni(*this);
}

void TLesniCelek::CompleteTargetHSSpecies()
{
    if (StatisticsPass().completeTargetHSSpecies) StatisticsPass().completeTargetHSSpecies(*this);
}

void TLesniCelek::provedVypoctyProUznanePorosty(bool TiskAB)
{
    if (StatisticsPass().uznanePorosty) StatisticsPass().uznanePorosty(*this, TiskAB);
}

void TLesniCelek::UlozVypocty()
{
    if (StatisticsPass().ulozVypocty) StatisticsPass().ulozVypocty(*this);
}

namespace {

TDecreeOutput& DecreeOutput()
{
    static TDecreeOutput output;
    return output;
}

TReportSetRun& ReportSetRun()
{
    static TReportSetRun run;
    return run;
}

}  // namespace

void RegisterDecreeOutput(TDecreeOutput output) { DecreeOutput() = std::move(output); }

void TLesniCelek::VystupDoExceluProVladniNarizeni(qint32 stariPlanu)
{
    // Without a registered output nothing is written and nothing is told. Exceptions of the output
    // pass through here and are reported by the RunAction around the script property.
    if (DecreeOutput()) DecreeOutput()(*this, stariPlanu);
}

void RegisterStateForestReportSet(TReportSetRun run) { ReportSetRun() = std::move(run); }

void TLesniCelek::VystupDoExceluProSestavyQVT()
{
    if (ReportSetRun()) ReportSetRun()(*this);
}

// ---- element counters ---------------------------------------------------------------------

namespace {

void CountCompartment(TOddeleni& c, TPoctyPrvku& n)
{
    // Counts are added to n, so one structure can collect a whole unit. A stand with one group
    // whose two storeys hold three species and none adds 1 to skupin and 3 + 1 = 4 to
    // drevinAHolin.
    for (int i = 0; i < c.DilecMN()->Count(); ++i) {
        TDilec* d = c.DilecMN()->At(i);
        if (!d) continue;
        for (int k = 0; k < d->PorostMN()->Count(); ++k) {
            TPorost* p = d->PorostMN()->At(k);
            if (!p) continue;
            for (int s = 0; s < p->PorostniSkupinaMN()->Count(); ++s) {
                TPorostniSkupina* psk = p->PorostniSkupinaMN()->At(s);
                if (!psk) continue;
                ++n.skupin;
                n.castParcelyVPsk += psk->CastParcelyMN()->Count();
                for (int e = 0; e < psk->EtazMN()->Count(); ++e) {
                    TEtaz* etaz = psk->EtazMN()->At(e);
                    if (!etaz) continue;
                    // A storey without species is a clearing: it counts once.
                    const int species = etaz->DrevinaMN()->Count();
                    n.drevinAHolin += species > 0 ? species : 1;
                }
            }
            for (int b = 0; b < p->BezlesiMN()->Count(); ++b) {
                // The record is counted before its pointer is tested, so the count follows the
                // length of the list; only the parcel parts need the object itself. Other land
                // below is treated in the same way.
                ++n.bezlesi;
                if (TBezlesi* bzl = p->BezlesiMN()->At(b)) n.castParcelyVBzl += bzl->CastParcelyMN()->Count();
            }
            for (int j = 0; j < p->JinyPozemekMN()->Count(); ++j) {
                ++n.jinychPozemku;
                if (TJinyPozemek* jp = p->JinyPozemekMN()->At(j))
                    n.castParcelyVJp += jp->CastParcelyMN()->Count();
            }
            n.ostatnich += p->OstatniMN()->Count();
        }
    }
}

}  // namespace

TLesniCelek::TPoziceZdroje::TPoziceZdroje(TLesniCelek& unit, TUnitSource& source)
    : m_unit(unit), m_source(source), m_wasAtEnd(source.AtEnd())
{
    // What is held is noted by number, because the pass moves the source on. A newly created
    // compartment has no stored row to return to and so is treated as if nothing were held.
    TOddeleni* held = unit.LHC()->OddeleniKdyzJe();
    if (held && !held->BylNoveVytvoren()) m_held = QString::number(held->ODD());
}

TLesniCelek::TPoziceZdroje::~TPoziceZdroje()
{
    // Reading the held compartment by number puts the source after it.
    try {
        // A held compartment is read again only for its effect on the position; the copy is
        // discarded. If nothing was held, a source that was not at its end goes back to the first
        // row, and one that was at its end is left where the pass stopped. Exceptions must stay
        // inside, since one leaving a destructor ends the program.
        if (!m_held.isEmpty())
            m_source.ReadByNumber(m_held, m_unit.VcetneBarev);
        else if (!m_wasAtEnd)
            m_source.First();
    } catch (const std::exception&) {
        // It was read before; the position is where it could be put.
    }
}

bool TLesniCelek::ProjdiOddeleniZdroje(
    const std::function<void(std::unique_ptr<TOddeleni>&)>& visit, const QString& skippedSuffix)
{
    // With true, a server database is reported too, so a false result for an unreadable kind comes
    // with a warning. Compartments that cannot be read do not make the result false; they are
    // reported one by one.
    TUnitSource* source = SourceOrReport(true);
    if (!source) return false;
    // Living on the stack, this puts the source back on each way out, also when the visitor
    // throws. The walk of the user, who may be in the middle of the unit, is thus not disturbed.
    TPoziceZdroje keep(*this, *source);
    source->First();
    // A source that failed to move past a row would be read for ever: at
    // most as many failures as it has compartment rows.
    qsizetype allowed = -1;
    for (;;) {
        std::unique_ptr<TOddeleni> c;
        try {
            c = source->ReadAndAdvance(VcetneBarev);
        } catch (const TCompartmentUnreadable& e) {
            dx::ui::ui().message(e.Message() + skippedSuffix, dx::ui::MessageKind::Error);
            // The row count is fetched at the first failure only, -1 meaning not fetched yet. With
            // 3 rows the counter goes 3 to 2, then to 1, then to 0, so the third failure ends the
            // pass; successful reads do not use it up.
            if (allowed < 0) allowed = source->CompartmentNumbers().size();
            if (--allowed <= 0 || source->AtEnd()) break;
            continue;
        }
        if (!c) break;
        // The visitor gets the owning pointer by reference and may move the compartment out to
        // keep it. What it leaves is freed before the next one is read, so it must not keep a
        // plain pointer to it.
        visit(c);
    }
    return true;
}

std::unique_ptr<TOddeleni> TLesniCelek::OddeleniZeZdroje(TUnitSource& source, int iOdd)
{
    // A damaged compartment is told to the user and gives null, so the caller needs no message of
    // its own for that case. Other exceptions pass through.
    try {
        return source.ReadByNumber(QString::number(iOdd), VcetneBarev);
    } catch (const TCompartmentUnreadable& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        return nullptr;
    }
}

TPoctyPrvku TLesniCelek::SpoctiPrvky()
{
    // The counts come from copies read out of the source, not from the compartment the unit holds,
    // so edits not yet saved are not in them. Compartments that cannot be read are missing from
    // the totals, which the suffix tells the user.
    TPoctyPrvku n;
    ProjdiOddeleniZdroje(
        [&n](std::unique_ptr<TOddeleni>& c) {
            // A record without a parcel part counts one (the empty one the
            // grids show); the read copy gets it, nothing is stored.
            DoplnCastParcely(*c);
            CountCompartment(*c, n);
        },
        QString::fromUtf8(" Oddělení nebylo započteno."));
    return n;
}

void TLesniCelek::Status(const QString& text)
{
    // The callback is optional; without it the status text is dropped.
    if (infoEdit) infoEdit(text);
}

void RegisterForestUnitClasses()
{
    // The flag is set before the registrations, so a call made again, even from within one of
    // them, returns at once and no class is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCodeListClasses();
    RegisterCodeItemClasses();
    RegisterForestRecordClasses();
    RegisterCatalogueItemClasses();
    RegisterKavraClass<TLesniCelek>();
    RegisterKavraClass<TPripojeniMajitele>();
    RegisterOwnerToolClasses();
    // The records ask what their unit's storage can do by its kind's row.
    InstallSourceAbilities();
    // The management-set computations use the work tables of the current
    // unit's module.
    SetMgmtSetWorkTablesOfUnit([](TObecnyLesniPrvek* unit) -> TMgmtSetWorkTables* {
        // An element that is not a forest unit gives null, and so does a unit whose source is not
        // open, because MgmtSetWorkTables does not open one.
        auto* celek = dynamic_cast<TLesniCelek*>(unit);
        return celek ? celek->MgmtSetWorkTables() : nullptr;
    });
}
