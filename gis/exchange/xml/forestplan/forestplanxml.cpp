#include "gis/exchange/xml/forestplan/forestplanxml.h"

#include "core/model/registry.h"
#include "core/tools/sorting.h"
#include "core/values/values.h"
#include "forest/operations/entrymodes.h"
#include "forest/records/exchangeforms.h"
#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/storage/paradox98/source98.h"
#include "forest/storage/paradox98/writer98.h"
#include "forest/storage/sqlite/litesave.h"
#include "forest/storage/sqlite/sourcelite.h"
#include "forest/unit/lesnicelek.h"
#include "gis/exchange/xml/forestplan/inventoryxml.h"
#include "gis/exchange/xml/xmlstream.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QFile>

#include <cmath>

KAVRA_IMPLEMENT(TLHC_XMLLoader, "XML")

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The value of the attribute of that name, letter case ignored; empty.
QString Key(TStringListElement* e, const char* name)
{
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

void NoStore(int) { }

}  // namespace

void (*&TLHC_XMLLoader::CompartmentStored())(int)
{
    static void (*hook)(int) = NoStore;
    return hook;
}

TLHC_XMLLoader::TLHC_XMLLoader() = default;

TLHC_XMLLoader::~TLHC_XMLLoader()
{
    // A prepared data set not finished is freed unstored.
    if (m_ownUnit) TSuperList::FreeItem(LesniCelek());
}

void TLHC_XMLLoader::DescribeClass(TClassBuilder<TLHC_XMLLoader>& b)
{
    using L = TLHC_XMLLoader;
    b.prop(
         "LesniCelek", [](L* l) -> TElement* { return l->LesniCelek(); },
         [](L* l, TElement* v) { l->SetLesniCelek(dynamic_cast<TLesniCelek*>(v)); })
        .never();
    b.writeOnly("PripravLesniCelekZAdresare", [](L* l, const QString& v) {
         l->PripravLesniCelekZAdresare(v);
     }).never();
    b.writeOnly("PripravLesniCelek", [](L* l, bool) { l->PripravLesniCelekZAdresare(QString()); }).never();
    b.writeOnly("UkonciLesniCelek", [](L* l, bool) { l->UkonciLesniCelek(); }).never();
    b.prop(
        "utf8", [](L* l) { return l->utf8; }, [](L* l, bool v) { l->utf8 = v; });
    b.prop(
        "Skip", [](L* l) { return l->Skip; }, [](L* l, const QString& v) { l->Skip = v; });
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
}

TLesniCelek* TLHC_XMLLoader::LesniCelek() const
{
    return dynamic_cast<TLesniCelek*>(ElementFromHandle(m_unit));
}

void TLHC_XMLLoader::SetLesniCelek(TLesniCelek* unit)
{
    if (m_ownUnit && LesniCelek() != unit) TSuperList::FreeItem(LesniCelek());
    m_ownUnit = false;
    m_unit = ElementHandle(unit);
    m_heldWhole = false;
}

void TLHC_XMLLoader::PripravLesniCelekZAdresare(const QString& folder)
{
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
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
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
    source->ReadPhsCodeLists(*unit->CiselKavra());
    unit->LHC()->OddeleniMN()->SmazVsechnyPrvkyVMnozine();
    SetLesniCelek(unit);
    m_ownUnit = true;
    m_imported.clear();
    m_readWhole = false;
}

void TLHC_XMLLoader::UkonciLesniCelek()
{
    TLesniCelek* unit = LesniCelek();
    if (!unit) return;
    try {
        if (m_readWhole) {
            if (m_heldWhole && unit->LHC()->OddeleniMN()->Count() > 0) StoreCurrentCompartment();
            TUnitSource* source = unit->Source();
            // What the file did not bring goes only now that all of it is
            // stored, each compartment in a transaction of its own.
            for (const QString& number : source->CompartmentNumbers()) {
                if (m_imported.contains(number.trimmed())) continue;
                std::unique_ptr<TOddeleni> old = source->ReadByNumber(number, unit->VcetneBarev);
                if (old) source->Delete(*old);
            }
            source->WriteHeader(*unit->LHC());
        } else if (unit->LHC()->OddeleniMN()->Count() > 0) {
            dx::ui::ui().message(U("Import nebyl dokončen: poslední oddělení nebylo uloženo a oddělení, "
                                   "která soubor neobsahuje, zůstala v datech."),
                dx::ui::MessageKind::Warning);
        }
    } catch (const std::exception& e) {
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
    if (m_ownUnit) TSuperList::FreeItem(unit);
    m_ownUnit = false;
    m_unit = 0;
    m_heldWhole = false;
}

void TLHC_XMLLoader::UpdateGauge()
{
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
        m_in = &in;
        m_size = in.Size();
        StartGauge();
        for (;;) {
            const QXmlStreamReader::TokenType t = in.Next();
            if (t == QXmlStreamReader::EndDocument) break;
            QXmlStreamReader& r = in.Reader();
            if (t == QXmlStreamReader::StartDocument) {
                auto* e = new TStringListElement();
                e->SetName(QStringLiteral("?xml"));
                e->AddNameString(QStringLiteral("encoding"), in.Encoding());
                ProcessElement(e);
                TSuperList::FreeItem(e);
            } else if (t == QXmlStreamReader::StartElement) {
                auto* e = new TStringListElement();
                e->SetName(r.qualifiedName().toString());
                for (const QXmlStreamAttribute& a : r.attributes())
                    e->AddNameString(a.qualifiedName().toString(), a.value().toString());
                try {
                    ProcessElement(e);
                } catch (...) {
                    TSuperList::FreeItem(e);
                    throw;
                }
                TSuperList::FreeItem(e);
            }
            UpdateGauge();
        }
        m_in = nullptr;
        m_readWhole = true;
        m_heldWhole = true;
    } catch (const std::exception& e) {
        m_in = nullptr;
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
    if (m_skip && m_skip->FindElementName(name)) return;
    using H = void (TLHC_XMLLoader::*)(TStringListElement*);
    static const std::pair<const char*, H> kHandlers[] = {{"LHC", &TLHC_XMLLoader::Load_LHC},
        {"ODD", &TLHC_XMLLoader::Load_ODD}, {"DIL", &TLHC_XMLLoader::Load_DIL},
        {"POR", &TLHC_XMLLoader::Load_POR}, {"KAT", &TLHC_XMLLoader::Load_KAT},
        {"PSK", &TLHC_XMLLoader::Load_PSK}, {"ETZ", &TLHC_XMLLoader::Load_ETZ},
        {"ZAL", &TLHC_XMLLoader::Load_ZAL}, {"DRV", &TLHC_XMLLoader::Load_DRV},
        {"BZL", &TLHC_XMLLoader::Load_BZL}, {"JP", &TLHC_XMLLoader::Load_JP},
        {"OST", &TLHC_XMLLoader::Load_OST}, {"OP", &TLHC_XMLLoader::Load_OP}};
    for (const auto& [element, handler] : kHandlers)
        if (name == QLatin1String(element)) {
            (this->*handler)(e);
            return;
        }
}

void TLHC_XMLLoader::Load_XML(TStringListElement* e)
{
    utf8 = Key(e, "encoding").toUpper() == QLatin1String("UTF-8");
}

void TLHC_XMLLoader::Load_LHC(TStringListElement* e)
{
    TLesniCelek* unit = LesniCelek();
    if (!unit) return;
    TLHC* lhc = unit->LHC();
    lhc->NactiProperty(e, mojeAnsi);
    lhc->SetRId(1);
    TUnitSource* source = unit->Source();
    if (!source) Fail(U("Data lesního celku nelze otevřít."));
    source->WriteHeader(*lhc);
}

void TLHC_XMLLoader::StoreCompartment(TOddeleni& c)
{
    TLesniCelek* unit = LesniCelek();
    DoplnBarvy(c);
    TUnitSource* source = unit->Source();
    if (auto* lite = dynamic_cast<TLiteUnitSource*>(source))
        ReplaceOddeleniDB98VCL(c, lite->Module(), unit->VcetneBarev);
    else if (auto* s98 = dynamic_cast<TParadox98UnitSource*>(source))
        ReplaceOddeleniDB98(c, s98->Module(), unit->VcetneBarev);
    else
        Fail(U("Oddělení nelze uložit: data lesního celku nejsou otevřena."));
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
        if (lhc->OddeleniMN()->Count() > 0 && m_heldWhole) StoreCurrentCompartment();
        auto* odd = new TOddeleni();
        odd->SetName(Key(e, "ODD"));
        lhc->OddeleniMN()->AddElement(odd);
        odd->NactiProperty(e, mojeAnsi);
        m_heldWhole = true;  // whole once the next compartment begins
    }
    ProcessPendingMessages();
}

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
}

void TLHC_XMLLoader::Load_POR(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TPorost>(e, "POR", unit->LHC()->DilecVzdy()->PorostMN(), "chyba při načítání porostu: ");
}

void TLHC_XMLLoader::Load_KAT(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TKategorie1>(
            e, "KATEGORIE", unit->LHC()->PorostVzdy()->Kategorie1Mn(), "chyba při načítání kategorie: ");
}

void TLHC_XMLLoader::Load_PSK(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TPorostniSkupina>(
            e, "PSK", unit->LHC()->PorostVzdy()->PorostniSkupinaMN(), "chyba při načítání  por.skupiny: ");
}

void TLHC_XMLLoader::Load_ETZ(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TEtaz>(
            e, "ETAZ", unit->LHC()->PorostniSkupinaVzdy()->EtazMN(), "chyba při načítání Etaze: ");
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
        if (z->m_c.FZAL_P < 0.0001)
            z->m_c.FZAL_P = std::nearbyint(ZAL_P_TAX(storey) * z->m_c.FZAL_DR_P - 0.00001) / 100.0;
        qint64 shares = 0;
        for (int i = 0; i < storey->ZalesneniMN()->Count(); ++i)
            if (TZalesneni* r = storey->GetIZalesneni(i)) shares += r->m_c.FZAL_DR_P;
        if (shares == 100) upravPlochuZalesneni(storey);
    };
    try {
        complete();
    } catch (const std::exception&) {
        dx::ui::ui().message(U("chyba při dopočítávání zalesnění: ") + z->CeleOznaceni());
        complete();
    }
}

void TLHC_XMLLoader::Load_BZL(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TBezlesi>(e, "BZL", unit->LHC()->PorostVzdy()->BezlesiMN(), "chyba při načítání bezlesí: ");
}

void TLHC_XMLLoader::Load_JP(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TJinyPozemek>(
            e, "JP", unit->LHC()->PorostVzdy()->JinyPozemekMN(), "chyba při načítání jiného pozemku: ");
}

void TLHC_XMLLoader::Load_OST(TStringListElement* e)
{
    if (TLesniCelek* unit = LesniCelek())
        AddRecord<TOstatni>(e, HasKey(e, "OST") ? "OST" : "OP", unit->LHC()->PorostVzdy()->OstatniMN(),
            "chyba při načítání ostatního pozemku: ");
}

void TLHC_XMLLoader::Load_OP(TStringListElement* e)
{
    e->SetName(QStringLiteral("OST"));
    for (int i = 0; i < e->Count(); ++i)
        if (e->GetNameAtIndex(i) == QLatin1String("OP")) e->PutName(i, QStringLiteral("OST"));
    Load_OST(e);
}

void RegisterExchangeForestPlanClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TLHC_XMLLoader>();
    RegisterKavraClass<TPIL_XMLLoader>();
    RegisterKavraClass<TPILNorvak_XMLLoader>();
}
