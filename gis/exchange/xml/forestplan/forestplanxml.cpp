/*
 * Imports a forest plan from XML into two independent targets, the database of a unit and the map
 * models with their layers. DoIt turns each start tag into a list of attributes, and
 * ProcessElement picks the handler by name; end tags are not acted on, so a handler attaches its
 * record to the object made current before it. For the database the order is
 * PripravLesniCelekZAdresare, DoIt, UkonciLesniCelek. A compartment is stored when the next one
 * begins, and the last step stores the final one, deletes what the file did not bring and writes
 * the code lists.
 */
#include "gis/exchange/xml/forestplan/forestplanxml.h"

#include "core/model/registry.h"
#include "core/tools/sorting.h"
#include "core/values/values.h"
#include "forest/operations/entrymodes.h"
#include "forest/records/exchangeforms.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/paradox98/codelists98.h"
#include "forest/storage/paradox98/source98.h"
#include "forest/storage/paradox98/writer98.h"
#include "forest/storage/phstables.h"
#include "forest/storage/sqlite/litesave.h"
#include "forest/storage/sqlite/sourcelite.h"
#include "forest/unit/lesnicelek.h"
#include "gis/exchange/xml/forestplan/inventoryxml.h"
#include "gis/exchange/xml/xmlstream.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/errors/exception.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFile>

#include <cmath>

KAVRA_IMPLEMENT(TLHC_XMLLoader, "XML")

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The value of the attribute of that name, letter case ignored; empty.
QString Key(TStringListElement* e, const char* name)
{
    // A missing attribute and an empty one both give the empty string; where the difference
    // matters, HasKey has to be asked.
    for (int i = 0; i < e->Count(); ++i)
        if (e->GetNameAtIndex(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return e->GetString(i);
    return {};
}

bool HasKey(TStringListElement* e, const char* name)
{
    for (int i = 0; i < e->Count(); ++i)
        if (e->GetNameAtIndex(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The default hook, so that StoreCompartment can call it without checking whether one is set.
void NoStore(int) { }

// An integer attribute value; 0 when it is not one.
qint32 MapInt(const QString& text)
{
    bool ok = false;
    // Blanks around the number are accepted: " 2021" gives 2021. Other text, a fraction such as
    // "1.5" and a number beyond 32 bits give 0, which the caller cannot tell from a written 0.
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The owners of the unit's PHS database (MAJETKY) into an empty set: the
// code lists written back at the end of an import replace that table by
// the set, which must therefore hold them.
void ReadOwners(TmajetkyMN& owners, dx::tables::TSqlConnection& phs)
{
    // Owners already in the set are left as they are; reading on top of them would enter them
    // twice.
    if (owners.Count() > 0) return;
    dx::tables::TSqlStatement q;
    if (!q.Prepare(phs, QStringLiteral("select MAJ_KOD, MAJ_DRUH, MAJ_NAZ from MAJETKY order by rowid")))
        throw Exception(U("Majitele nelze číst: ") + q.ErrorText());
    for (;;) {
        const dx::tables::TSqlStep step = q.Step();
        if (step == dx::tables::TSqlStep::Done) break;
        // A partly read list must not reach the write at the end, which would cut the table down
        // to it, so the exception makes PripravLesniCelekZAdresare give the unit up.
        if (step == dx::tables::TSqlStep::Error) throw Exception(U("Majitele nelze číst: ") + q.ErrorText());
        auto* owner = new Tmajetky();
        owner->SetText(Tmajetky::kMAJ_KOD_C, q.ColumnText(0));
        owner->SetText(Tmajetky::kMAJ_DRUH_C, q.ColumnText(1));
        owner->SetText(Tmajetky::kMAJ_NAZ_C, q.ColumnText(2));
        owners.AddElement(owner);
    }
}

// SQLite's rollback journal kept between the transactions of the
// compartments (journal mode PERSIST: its header zeroed at each commit)
// instead of a file made and deleted for each of them, which costs the
// file system more than the journal's writes; a journal so ended holds
// nothing to roll back, so every compartment is as whole as with a deleted
// one. Put back (the file deleted) when the import lets the unit go. A mode
// that cannot be set changes nothing but the speed.
void KeepJournal(TLesniCelek* unit, bool keep)
{
    if (!unit) return;
    try {
        if (auto* lite = dynamic_cast<TLiteUnitSource*>(unit->Source())) {
            dx::tables::TSqlConnection& plan = lite->Module().PlanConnection();
            // SQLite cannot change the journal mode while a transaction is active, so nothing is
            // tried then. For a source of another type the function does nothing at all.
            if (!plan.InTransaction())
                plan.ExecSQLScalar(keep ? QStringLiteral("pragma journal_mode=persist")
                                        : QStringLiteral("pragma journal_mode=delete"));
        }
    } catch (const std::exception&) {
        // Only the speed depends on it.
    }
}

}  // namespace

// Returns the hook by reference, so a caller can assign a function of its own; all loaders in the
// process share it. It must not be set to null, since StoreCompartment calls it unchecked with the
// number of the compartment just stored.
void (*&TLHC_XMLLoader::CompartmentStored())(int)
{
    static void (*hook)(int) = NoStore;
    return hook;
}

TLHC_XMLLoader::TLHC_XMLLoader() = default;

TLHC_XMLLoader::~TLHC_XMLLoader()
{
    // A prepared data set not finished is freed unstored.
    if (m_journalKept) KeepJournal(LesniCelek(), false);
    // The journal mode is put back first, while the unit still exists. A unit that was set from
    // outside is not freed.
    if (m_ownUnit) TSuperList::FreeItem(LesniCelek());
}

void TLHC_XMLLoader::DescribeClass(TClassBuilder<TLHC_XMLLoader>& b)
{
    using L = TLHC_XMLLoader;
    // An element of another class becomes null in the cast, so assigning it clears the target.
    b.prop(
         "LesniCelek", [](L* l) -> TElement* { return l->LesniCelek(); },
         [](L* l, TElement* v) { l->SetLesniCelek(dynamic_cast<TLesniCelek*>(v)); })
        .never();
    // These write-only properties let a caller run the import by name: the first takes the folder,
    // the other two ignore the value and simply run their step.
    b.writeOnly("PripravLesniCelekZAdresare", [](L* l, const QString& v) {
         l->PripravLesniCelekZAdresare(v);
     }).never();
    b.writeOnly("PripravLesniCelek", [](L* l, bool) { l->PripravLesniCelekZAdresare(QString()); }).never();
    b.writeOnly("UkonciLesniCelek", [](L* l, bool) { l->UkonciLesniCelek(); }).never();
    b.prop(
        "utf8", [](L* l) { return l->utf8; }, [](L* l, bool v) { l->utf8 = v; });
    b.prop(
        "Skip", [](L* l) { return l->Skip; }, [](L* l, const QString& v) { l->Skip = v; });
    // Cut off at INT32_MAX, as the property is a 32-bit number.
    b.readOnly("XMLSize", [](L* l) { return qint32(qMin<qint64>(l->GetGaugeMax(), INT32_MAX)); }).never();
    b.prop(
        "Qvt", [](L* l) { return l->Qvt; }, [](L* l, bool v) { l->Qvt = v; });
    b.prop(
        "TestType", [](L* l) { return l->TestType; }, [](L* l, const QString& v) { l->TestType = v; });
    b.prop(
        "TempDirectory", [](L* l) { return l->TempDirectory; },
        [](L* l, const QString& v) { l->TempDirectory = v; });
    b.prop(
        "PerPartes", [](L* l) { return l->PerPartes; }, [](L* l, bool v) { l->PerPartes = v; });
    b.prop(
         "LHCModel", [](L* l) -> TElement* { return l->LHCModel(); },
         [](L* l, TElement* v) { l->SetLHCModel(dynamic_cast<Tgis_ForestModel*>(v)); })
        .never();
    b.prop(
         "ParcelModel", [](L* l) -> TElement* { return l->ParcelModel(); },
         [](L* l, TElement* v) { l->SetParcelModel(dynamic_cast<Tgis_ParcelModel*>(v)); })
        .never();
    b.prop(
         "Layers", [](L* l) -> TElement* { return l->Layers(); },
         [](L* l, TElement* v) { l->SetLayers(dynamic_cast<TEntity*>(v)); })
        .never();
    b.prop(
         "TestLayer", [](L* l) -> TElement* { return l->TestLayer(); },
         [](L* l, TElement* v) { l->SetTestLayer(dynamic_cast<TEntity*>(v)); })
        .never();
    b.readOnly("ARE_Druhy_L", [](L* l) -> TElement* { return l->KindTable(QLatin1Char('A')); }).never();
    b.readOnly("LIN_Druhy_L", [](L* l) -> TElement* { return l->KindTable(QLatin1Char('L')); }).never();
    b.readOnly("PNT_Druhy_L", [](L* l) -> TElement* { return l->KindTable(QLatin1Char('P')); }).never();
    b.readOnly("TXT_Druhy_L", [](L* l) -> TElement* { return l->KindTable(QLatin1Char('T')); }).never();
    b.prop(
        "NewFormat", [](L* l) { return l->NewFormat; }, [](L* l, bool v) { l->NewFormat = v; });
    b.prop(
        "Format2013", [](L* l) { return l->Format2013; }, [](L* l, bool v) { l->Format2013 = v; });
    b.prop(
        "IgnoreL_", [](L* l) { return l->IgnoreL_; }, [](L* l, bool v) { l->IgnoreL_ = v; });
    b.prop(
        "PAR", [](L* l) { return l->PAR; }, [](L* l, bool v) { l->PAR = v; });
    b.prop(
        "G_DIL", [](L* l) { return l->G_DIL; }, [](L* l, bool v) { l->G_DIL = v; });
    b.prop(
        "Test", [](L* l) { return l->Test; }, [](L* l, bool v) { l->Test = v; });
    b.prop(
        "TestElement", [](L* l) { return l->TestElement; },
        [](L* l, const QString& v) { l->TestElement = v; });
    b.readOnly("LHC_KOD", [](L* l) { return l->LHC_KOD; });
}

TLesniCelek* TLHC_XMLLoader::LesniCelek() const
{
    // The unit is kept as a handle and looked up at each call. The result can be null; the
    // handlers check for that and then feed the map alone.
    return dynamic_cast<TLesniCelek*>(ElementFromHandle(m_unit));
}

// When the unit changes, the old one is let go before the new handle hides it: first its journal
// mode, then the unit itself if it was owned. The new unit counts as not owned, so a caller that
// hands over ownership has to set m_ownUnit afterwards.
void TLHC_XMLLoader::SetLesniCelek(TLesniCelek* unit)
{
    if (m_journalKept && LesniCelek() != unit) KeepJournal(LesniCelek(), false);
    m_journalKept = false;
    if (m_ownUnit && LesniCelek() != unit) TSuperList::FreeItem(LesniCelek());
    m_ownUnit = false;
    m_unit = ElementHandle(unit);
    // Compartments already in a unit set from outside did not come from the file, so the first
    // Load_ODD must not store them.
    m_heldWhole = false;
}

void TLHC_XMLLoader::PripravLesniCelekZAdresare(const QString& folder)
{
    // The unit stays local until its source is open and its code lists are read; each earlier way
    // out frees it and leaves the loader without a unit.
    auto* unit = new TLesniCelek();
    unit->NajdiTypDatLHP(true, folder, false, false, true, false);
    if (unit->TypDatLHP() == NeniLHP) {
        TSuperList::FreeItem(unit);
        SetLesniCelek(nullptr);
        return;
    }
    TUnitSource* source = nullptr;
    try {
        source = unit->Source();
    } catch (const std::exception& e) {
        // source stays null here, so the check below frees the unit without a second message.
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
    // Only these two kinds of source are accepted, because StoreCompartment can write to no other.
    if (!source
        || (!dynamic_cast<TLiteUnitSource*>(source) && !dynamic_cast<TParadox98UnitSource*>(source))) {
        if (source)
            dx::ui::ui().message(
                U("Do dat typu ") + unit->TypDatLHP_nazev() + U(" forest-plan XML importovat nelze."),
                dx::ui::MessageKind::Error);
        TSuperList::FreeItem(unit);
        SetLesniCelek(nullptr);
        return;
    }
    if (unit->TypDatLHP() == DBlite) unit->VcetneBarev = VcetneBarvy1;
    try {
        if (auto* lite = dynamic_cast<TLiteUnitSource*>(source)) {
            // The unit's own code lists of its PHS database, which the
            // import writes back when it ends.
            dx::tables::TSqlConnection phs(lite->Module().cestaLitePHS());
            // The database is only read now; UkonciLesniCelek opens it again for writing.
            phs.SetReadOnly(true);
            phs.Open();
            ReadPHSCiselnikyDB98VCL(*unit->CiselKavra(), phs);
            ReadOwners(*unit->CiselKavra()->majetkyMN(), phs);
        } else {
            source->ReadPhsCodeLists(*unit->CiselKavra());
        }
    } catch (const std::exception& e) {
        // Without them the import would empty them at its end.
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        TSuperList::FreeItem(unit);
        SetLesniCelek(nullptr);
        return;
    }
    // Load_ODD and UkonciLesniCelek take a compartment in this set for one read from the file, so
    // it has to start empty.
    unit->LHC()->OddeleniMN()->SmazVsechnyPrvkyVMnozine();
    SetLesniCelek(unit);
    // Has to follow SetLesniCelek, which clears the flag.
    m_ownUnit = true;
    m_imported.clear();
    m_readWhole = false;
}

void TLHC_XMLLoader::UkonciLesniCelek()
{
    TLesniCelek* unit = LesniCelek();
    if (!unit) return;
    try {
        // Only a file read to its end may lead to deletions: after a broken import, a compartment
        // not yet seen could simply lie behind the break.
        if (m_readWhole) {
            // No further ODD comes to store the last compartment. It is stored before the loop
            // below, which would otherwise take it for one the file did not bring.
            if (m_heldWhole && unit->LHC()->OddeleniMN()->Count() > 0) StoreCurrentCompartment();
            TUnitSource* source = unit->Source();
            // What the file did not bring goes only now that all of it is
            // stored, each compartment in a transaction of its own.
            for (const QString& number : source->CompartmentNumbers()) {
                // m_imported holds plain numbers such as 12, so blanks in the source's numbers
                // have to go before the comparison.
                if (m_imported.contains(number.trimmed())) continue;
                std::unique_ptr<TOddeleni> old = source->ReadByNumber(number, unit->VcetneBarev);
                if (old) source->Delete(*old);
            }
            source->WriteHeader(*unit->LHC());
            // The code lists, all tables or none of them.
            if (auto* lite = dynamic_cast<TLiteUnitSource*>(source)) {
                dx::tables::TSqlConnection phs(lite->Module().cestaLitePHS());
                phs.Open();
                WritePHSCiselnikyDB98VCL(*unit->CiselKavra(), phs);
            } else if (auto* s98 = dynamic_cast<TParadox98UnitSource*>(source)) {
                LookUpKatastrNames(*unit->CiselKavra(), s98->Module());
                WritePHSCiselnikyDB98(*unit->CiselKavra(), s98->Module());
            }
        } else if (unit->LHC()->OddeleniMN()->Count() > 0) {
            // On this way nothing is deleted and no code lists are written; what was stored while
            // reading stays.
            dx::ui::ui().message(U("Import nebyl dokončen: poslední oddělení nebylo uloženo a oddělení, "
                                   "která soubor neobsahuje, zůstala v datech."),
                dx::ui::MessageKind::Warning);
        }
    } catch (const std::exception& e) {
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
    // Reached after an error too. The journal mode is put back while the unit exists; then an
    // owned unit is freed and one from outside is only let go.
    if (m_journalKept) KeepJournal(unit, false);
    m_journalKept = false;
    if (m_ownUnit) TSuperList::FreeItem(unit);
    m_ownUnit = false;
    m_unit = 0;
    m_heldWhole = false;
}

void TLHC_XMLLoader::UpdateGauge()
{
    // Called after each token but reports only when the stream has moved on. Outside the reading
    // loop m_in is null and nothing happens.
    if (!m_in || m_in->Position() <= m_lastReported) return;
    m_lastReported = m_in->Position();
    SetProgress(int(qMin<qint64>(m_lastReported, INT32_MAX)));
    SetProgressText(QString::number(m_lastReported) + U(" bytů z celkových ") + QString::number(m_size));
    ProcessPendingMessages();
}

void TLHC_XMLLoader::Fail(const QString& why) { throw Exception(why); }

void TLHC_XMLLoader::DoIt()
{
    if (FileName.isEmpty() || FileName == QLatin1String("0")) return;
    if (!QFile::exists(FileName)) {
        dx::ui::ui().message(U("Soubor ") + FileName + U(" neexistuje"));
        return;
    }
    // The list is built anew for each run, so names from an earlier Skip do not linger. Skip "KTO,
    // KBO" gives the entries KTO and KBO, with the blank trimmed.
    if (m_skip) FreeElement(m_skip);
    m_skip = new TSortedEntity();
    AddElement(m_skip);
    for (const QString& part : Skip.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        auto* name = new TStringElement();
        name->SetName(part.trimmed());
        m_skip->AddElement(name);
    }
    m_readWhole = false;
    m_lastReported = 0;
    Error = 0;
    try {
        dx::xml::TXmlStream in(FileName, utf8);
        // Points to a local object, so both the normal end and the catch block set it back to
        // null.
        m_in = &in;
        m_size = in.Size();
        StartGauge();
        for (;;) {
            const QXmlStreamReader::TokenType t = in.Next();
            if (t == QXmlStreamReader::EndDocument) break;
            QXmlStreamReader& r = in.Reader();
            if (t == QXmlStreamReader::StartDocument) {
                // The start of the document is passed on as an element named ?xml that carries the
                // encoding, so Load_XML is reached through the same dispatch as the other
                // handlers.
                auto* e = new TStringListElement();
                e->SetName(QStringLiteral("?xml"));
                e->AddNameString(QStringLiteral("encoding"), in.Encoding());
                ProcessElement(e);
                TSuperList::FreeItem(e);
            } else if (t == QXmlStreamReader::StartElement) {
                // The tag is reduced to its name and a flat list of attribute names and values; no
                // link to the parent tag is kept.
                auto* e = new TStringListElement();
                e->SetName(r.qualifiedName().toString());
                for (const QXmlStreamAttribute& a : r.attributes())
                    e->AddNameString(a.qualifiedName().toString(), a.value().toString());
                try {
                    ProcessElement(e);
                } catch (...) {
                    // The element is held by a plain pointer, so it is freed by hand on the way to
                    // the outer catch.
                    TSuperList::FreeItem(e);
                    throw;
                }
                TSuperList::FreeItem(e);
            }
            UpdateGauge();
        }
        m_in = nullptr;
        m_readWhole = true;
        // The end of the document completes the last compartment, as the next ODD does for the
        // others.
        m_heldWhole = true;
        UpdateLayers();
    } catch (const std::exception& e) {
        m_in = nullptr;
        // The compartment being read when the error came may lack parts, so a later Load_ODD must
        // not store it.
        m_heldWhole = false;
        Error = 1;
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
    EndGauge();
}

void TLHC_XMLLoader::ProcessElement(TStringListElement* e)
{
    const QString name = e->GetName();
    if (name.toUpper() == QLatin1String("?XML")) {
        Load_XML(e);
        return;
    }
    // Comes before the skip list, so Skip has no effect in test mode.
    if (Test) {
        if (name == TestElement)
            Load_Test(e);
        else if (name == QLatin1String("P"))
            Load_P(e);
        else if (name == QLatin1String("L"))
            Load_L(e);
        else if (name == QLatin1String("B"))
            Load_B(e);
        return;
    }
    // Skips this element only: its children arrive as elements of their own and are still handled.
    // Resetting GeometryStatus keeps the shapes that follow from going to the object read before.
    if (m_skip && m_skip->FindElementName(name)) {
        GeometryStatus = gsNil;
        return;
    }
    using H = void (TLHC_XMLLoader::*)(TStringListElement*);
    // Names have to match exactly, letter case included. The table is built once and searched in
    // order.
    static const std::pair<const char*, H> kHandlers[] = {{"CES", &TLHC_XMLLoader::Load_CES},
        {"L_KN_KAT", &TLHC_XMLLoader::Load_L_KN_KAT}, {"LHC", &TLHC_XMLLoader::Load_LHC},
        {"ODD", &TLHC_XMLLoader::Load_ODD}, {"DIL", &TLHC_XMLLoader::Load_DIL},
        {"POR", &TLHC_XMLLoader::Load_POR}, {"KAT", &TLHC_XMLLoader::Load_KAT},
        {"PSK", &TLHC_XMLLoader::Load_PSK}, {"ETZ", &TLHC_XMLLoader::Load_ETZ},
        {"ZAL", &TLHC_XMLLoader::Load_ZAL}, {"DRV", &TLHC_XMLLoader::Load_DRV},
        {"BZL", &TLHC_XMLLoader::Load_BZL}, {"JP", &TLHC_XMLLoader::Load_JP},
        {"OST", &TLHC_XMLLoader::Load_OST}, {"OP", &TLHC_XMLLoader::Load_OP},
        {"KLO", &TLHC_XMLLoader::Load_KLO}, {"KBO", &TLHC_XMLLoader::Load_KBO},
        {"KPO", &TLHC_XMLLoader::Load_KPO}, {"KTO", &TLHC_XMLLoader::Load_KTO},
        {"P", &TLHC_XMLLoader::Load_P}, {"L", &TLHC_XMLLoader::Load_L}, {"B", &TLHC_XMLLoader::Load_B},
        {"QVT", &TLHC_XMLLoader::Load_QVT}};
    // Three element names share one handler, told apart by 1, 0 and -1.
    if (name == QLatin1String("P_KN_LHP")) return Load_PAR(e, 1);
    if (name == QLatin1String("P_KN_0")) return Load_PAR(e, 0);
    if (name == QLatin1String("P_KN_MIMOLHP")) return Load_PAR(e, -1);
    for (const auto& [element, handler] : kHandlers)
        if (name == QLatin1String(element)) {
            (this->*handler)(e);
            return;
        }
    // Comes last and so sees only names without an entry above, such as B_KN_BOD; whatever is left
    // is ignored.
    if (name.startsWith(QLatin1String("B_KN_"), Qt::CaseInsensitive)) Load_PAR_B(e);
}

void TLHC_XMLLoader::Load_XML(TStringListElement* e)
{
    utf8 = Key(e, "encoding").toUpper() == QLatin1String("UTF-8");
}

void TLHC_XMLLoader::Load_LHC(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek()) {
        TLHC* lhc = unit->LHC();
        lhc->NactiProperty(e, mojeAnsi);
        lhc->SetRId(1);
        TUnitSource* source = unit->Source();
        if (!source) Fail(U("Data lesního celku nelze otevřít."));
        source->WriteHeader(*lhc);
    }
    if (Tgis_ForestModel* model = LHCModel()) {
        Tgis_LHC* mapUnit = model->CreateLHCCislo(MapInt(Key(e, "LHC_KOD")));
        model->CreateLSCislo(1);
        if (mapUnit) {
            // The plan's year: the last part of its start date.
            const QStringList parts = Key(e, "LHP_OD").split(QLatin1Char('.'));
            // "1. 1. 2021" ends in " 2021" and gives 2021; an empty date gives 0.
            mapUnit->ROK = MapInt(parts.isEmpty() ? QString() : parts.last());
            mapUnit->LHC_TAX = Key(e, "LHP_TAX");
            mapUnit->Nazev = Key(e, "LHC_NAZ");
        }
    }
    GeometryStatus = gsNil;
    LHC_KOD = Key(e, "LHC_KOD");
}

void TLHC_XMLLoader::StoreCompartment(TOddeleni& c)
{
    TLesniCelek* unit = LesniCelek();
    DoplnBarvy(c);
    TUnitSource* source = unit->Source();
    if (!m_journalKept && dynamic_cast<TLiteUnitSource*>(source)) {
        // Done at the first compartment rather than when the unit is prepared, so a file without
        // compartments leaves the journal mode alone.
        KeepJournal(unit, true);
        m_journalKept = true;
    }
    if (auto* lite = dynamic_cast<TLiteUnitSource*>(source))
        ReplaceOddeleniDB98VCL(c, lite->Module(), unit->VcetneBarev);
    else if (auto* s98 = dynamic_cast<TParadox98UnitSource*>(source))
        ReplaceOddeleniDB98(c, s98->Module(), unit->VcetneBarev);
    else
        Fail(U("Oddělení nelze uložit: data lesního celku nejsou otevřena."));
    // Noted only after the store has succeeded, since UkonciLesniCelek deletes the stored
    // compartments whose numbers are not in this set.
    m_imported.insert(QString::number(c.ODD()));
    CompartmentStored()(c.ODD());
}

TOddeleni* TLHC_XMLLoader::StoreCurrentCompartment()
{
    TOddeleni* c = LesniCelek()->LHC()->OddeleniVzdy();
    StoreCompartment(*c);
    return c;
}

void TLHC_XMLLoader::Load_ODD(TStringListElement* e)
{
    TLesniCelek* unit = LesniCelek();
    if (unit) {
        TLHC* lhc = unit->LHC();
        // A new ODD is the sign that the compartment before it is complete. After a broken read
        // m_heldWhole is false and the remainder is not stored.
        if (lhc->OddeleniMN()->Count() > 0 && m_heldWhole) StoreCurrentCompartment();
        auto* odd = new TOddeleni();
        odd->SetName(Key(e, "ODD"));
        lhc->OddeleniMN()->AddElement(odd);
        // Unlike in AddRecord, an exception here is not caught on the spot and ends the import in
        // DoIt.
        odd->NactiProperty(e, mojeAnsi);
        m_heldWhole = true;  // whole once the next compartment begins
    }
    if (Tgis_ForestModel* model = LHCModel()) model->CreateOddeleniCislo(MapInt(Key(e, "ODD")));
    GeometryStatus = gsNil;
    ProcessPendingMessages();
}

// Creates a record named by its key attribute and puts it into the set before the other attributes
// are read. An attribute that cannot be read therefore costs only a message: the record stays, and
// the elements below it still have something to attach to. The returned pointer is to the record
// in the set.
template <class Record, class Set>
Record* TLHC_XMLLoader::AddRecord(TStringListElement* e, const char* key, Set* set, const char* message)
{
    auto* record = new Record();
    record->SetName(Key(e, key));
    set->AddElement(record);
    try {
        record->NactiProperty(e, mojeAnsi);
    } catch (const std::exception&) {
        dx::ui::ui().message(U(message) + record->CeleOznaceni());
    }
    return record;
}

void TLHC_XMLLoader::Load_DIL(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TDilec>(e, "DIL", unit->LHC()->OddeleniVzdy()->DilecMN(), "chyba při načítání dilce: ");
    const QString key = Key(e, "DIL");
    // Only the first character counts, and only the plain letters A to Z in either case. An empty
    // DIL gives a null character and takes the other branch.
    const QChar c = key.isEmpty() ? QChar() : key.at(0);
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
        if (Tgis_ForestModel* model = LHCModel()) {
            model->CreateDilecName(key);
            if (G_DIL) m_actualArea = ElementHandle(model->ActualDilec());
        }
    } else {
        // Sub-compartments come from the stands' names from now on.
        DilecBYPorost = true;
    }
    GeometryStatus = gsNil;
}

void TLHC_XMLLoader::Load_POR(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TPorost>(e, "POR", unit->LHC()->DilecVzdy()->PorostMN(), "chyba při načítání porostu: ");
    if (Tgis_ForestModel* model = LHCModel()) {
        QString name = Key(e, "POR");
        if (name.isEmpty()) name = QStringLiteral("a");
        // Stand b first selects sub-compartment B and is then created in it; the other way round
        // it would land in the one selected before. A stand without a name counts as a and so goes
        // to A.
        if (DilecBYPorost) model->CreateDilecName(name.toUpper());
        if (Tgis_Porost* stand = model->CreatePorostName(name)) stand->HOS = Key(e, "HOS");
    }
    GeometryStatus = gsNil;
}

void TLHC_XMLLoader::Load_KAT(TStringListElement* e)
{
    // A category is a plan record only: no map object is made for it and GeometryStatus stays as
    // it was.
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TKategorie1>(
            e, "KATEGORIE", unit->LHC()->PorostVzdy()->Kategorie1Mn(), "chyba při načítání kategorie: ");
}

void TLHC_XMLLoader::Load_PSK(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TPorostniSkupina>(
            e, "PSK", unit->LHC()->PorostVzdy()->PorostniSkupinaMN(), "chyba při načítání  por.skupiny: ");
    // Runs with or without a unit. BZL, JP and OST take the same map step, each with its own key
    // attribute.
    MapStandGroup(Key(e, "PSK"));
}

void TLHC_XMLLoader::Load_ETZ(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TEtaz>(
            e, "ETAZ", unit->LHC()->PorostniSkupinaVzdy()->EtazMN(), "chyba při načítání Etaze: ");
    if (TGeometryElement* area = Actual_Area()) {
        // The storeys are collected on the current area in a list named ETZ, made with the first
        // storey: VEK 45 and ZAKM 8 add the name 45 with the value 8.
        auto* storeys = dynamic_cast<TStringListElement*>(area->FindElementName(QStringLiteral("ETZ")));
        if (!storeys) {
            storeys = new TStringListElement();
            storeys->SetName(QStringLiteral("ETZ"));
            area->AddElement(storeys);
        }
        storeys->AddNameString(Key(e, "VEK"), Key(e, "ZAKM"));
    }
}

void TLHC_XMLLoader::Load_DRV(TStringListElement* e)
{
    TLesniCelek* unit = LesniCelek();
    if (!unit) return;
    TDrevina* d = AddRecord<TDrevina>(
        e, "DR_ZKR", unit->LHC()->EtazVzdy()->DrevinaMN(), "chyba při načítání dreviny: ");
    // Reports its own failures and raises none.
    dx::xchg::VypocetPoImportu_z_XML(d);
}

void TLHC_XMLLoader::Load_ZAL(TStringListElement* e)
{
    TLesniCelek* unit = LesniCelek();
    if (!unit) return;
    TEtaz* storey = unit->LHC()->EtazVzdy();
    TZalesneni* z
        = AddRecord<TZalesneni>(e, "DR_ZAL", storey->ZalesneniMN(), "chyba při načítání zalesnení: ");
    const auto complete = [&] {
        // A missing area is worked out from the share in percent and rounded to hundredths. The
        // small subtraction makes an exact half go down: 1.27 with a share of 50 gives 63.5, then
        // 63.49999, and so 0.63.
        if (z->m_c.FZAL_P < 0.0001)
            z->m_c.FZAL_P = std::nearbyint(ZAL_P_TAX(storey) * z->m_c.FZAL_DR_P - 0.00001) / 100.0;
        qint64 shares = 0;
        for (int i = 0; i < storey->ZalesneniMN()->Count(); ++i)
            if (TZalesneni* r = storey->GetIZalesneni(i)) shares += r->m_c.FZAL_DR_P;
        // The set is adjusted only when the shares add up to exactly 100: with 60 and 40 nothing
        // happens after the first record, and the adjustment runs after the second.
        if (shares == 100) upravPlochuZalesneni(storey);
    };
    try {
        complete();
    } catch (const std::exception&) {
        dx::ui::ui().message(U("chyba při dopočítávání zalesnění: ") + z->CeleOznaceni());
        // Tried once more after the message; a second failure is not caught here and ends the
        // import in DoIt.
        complete();
    }
}

void TLHC_XMLLoader::Load_BZL(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TBezlesi>(e, "BZL", unit->LHC()->PorostVzdy()->BezlesiMN(), "chyba při načítání bezlesí: ");
    MapStandGroup(Key(e, "BZL"));
}

void TLHC_XMLLoader::Load_JP(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TJinyPozemek>(
            e, "JP", unit->LHC()->PorostVzdy()->JinyPozemekMN(), "chyba při načítání jiného pozemku: ");
    MapStandGroup(Key(e, "JP"));
}

void TLHC_XMLLoader::Load_OST(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TOstatni>(e, HasKey(e, "OST") ? "OST" : "OP", unit->LHC()->PorostVzdy()->OstatniMN(),
            "chyba při načítání ostatního pozemku: ");
    MapStandGroup(Key(e, HasKey(e, "OST") ? "OST" : "OP"));
}

void TLHC_XMLLoader::Load_OP(TStringListElement* e)
{
    // The element and its OP attribute are renamed to OST, so that the record reads its name as if
    // the file had said OST. Load_OST still falls back to OP for an attribute this exact
    // comparison did not rename.
    e->SetName(QStringLiteral("OST"));
    for (int i = 0; i < e->Count(); ++i)
        if (e->GetNameAtIndex(i) == QLatin1String("OP")) e->PutName(i, QStringLiteral("OST"));
    Load_OST(e);
}

void RegisterExchangeForestPlanClasses()
{
    static bool done = false;
    // Later calls return at once, so the classes are registered a single time however often this
    // is called.
    if (done) return;
    done = true;
    RegisterUnitClasses();
    RegisterKavraClass<TLHC_XMLLoader>();
    RegisterKavraClass<TPIL_XMLLoader>();
    RegisterKavraClass<TPILNorvak_XMLLoader>();
}
