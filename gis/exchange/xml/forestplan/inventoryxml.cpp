/*
 * Streams an inventory XML file and hands its elements, one at a time, to the record operations of
 * dx::inventory. DoIt copies the name and attributes of each start tag into a short-lived
 * TStringListElement and passes it to the virtual ProcessElement, which picks a Load_ method by
 * name. End tags and text are not looked at, so nesting has no effect. The target sets belong to
 * the caller, are kept as handles and must be set before DoIt. TPILNorvak_XMLLoader replaces only
 * ProcessElement, to take RECORD as well, and shares the rest.
 */
#include "gis/exchange/xml/forestplan/inventoryxml.h"

#include "core/values/values.h"
#include "forest/records/inventory.h"
#include "gis/exchange/xml/xmlstream.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QFile>

KAVRA_IMPLEMENT(TPIL_XMLLoader, "XML")
KAVRA_IMPLEMENT(TPILNorvak_XMLLoader, "XML")

namespace {
QString U(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// The write-only entries work as commands: assigning a value runs the report. The value itself is
// ignored except by tiskInvPlochDoXLS, which receives it as SKurou.
void TPIL_XMLLoader::DescribeClass(TClassBuilder<TPIL_XMLLoader>& b)
{
    using L = TPIL_XMLLoader;
    // An element of another class turns into null in the cast, so assigning one leaves the loader
    // without a set.
    b.prop(
         "StratumMN", [](L* l) -> TElement* { return l->StratumMN(); },
         [](L* l, TElement* v) { l->SetStratumMN(dynamic_cast<TStratumMN*>(v)); })
        .never();
    b.prop(
         "HospodarskaSkupinaMN", [](L* l) -> TElement* { return l->HospodarskaSkupinaMN(); },
         [](L* l, TElement* v) { l->SetHospodarskaSkupinaMN(dynamic_cast<THospodarskaSkupinaMN*>(v)); })
        .never();
    b.prop(
        "utf8", [](L* l) { return l->utf8; }, [](L* l, bool v) { l->utf8 = v; });
    b.prop(
        "Skip", [](L* l) { return l->Skip; }, [](L* l, const QString& v) { l->Skip = v; });
    b.writeOnly("tiskTloustTridDoXLS", [](L* l, bool) { l->tiskTloustTridDoXLS(); }).never();
    b.writeOnly("tiskDrevinDoXLS", [](L* l, bool) { l->tiskDrevinDoXLS(); }).never();
    b.writeOnly("tiskHospodarskychSkupinDoXLS", [](L* l, bool) {
         l->tiskHospodarskychSkupinDoXLS();
     }).never();
    b.writeOnly("tiskKategDoXLS", [](L* l, bool) { l->tiskKategDoXLS(); }).never();
    b.writeOnly("tiskInvPlochDoXLS", [](L* l, bool v) { l->tiskInvPlochDoXLS(v); }).never();
    b.writeOnly("DoplnPoctyKmenuDoDrevinPil", [](L* l, bool) { l->DoplnPoctyKmenuDoDrevinPil(); }).never();
    // The property is 32 bits wide, so a size above 2147483647 bytes is shown as that number
    // instead of wrapping to a negative one.
    b.readOnly("XMLSize", [](L* l) { return qint32(qMin<qint64>(l->GetGaugeMax(), INT32_MAX)); }).never();
}

// The handle is resolved anew at each call. Null comes back when it leads to no element or to one
// of another class, so callers must allow for null.
TStratumMN* TPIL_XMLLoader::StratumMN() const
{
    return dynamic_cast<TStratumMN*>(ElementFromHandle(m_strata));
}
void TPIL_XMLLoader::SetStratumMN(TStratumMN* set) { m_strata = ElementHandle(set); }
THospodarskaSkupinaMN* TPIL_XMLLoader::HospodarskaSkupinaMN() const
{
    return dynamic_cast<THospodarskaSkupinaMN*>(ElementFromHandle(m_groups));
}
void TPIL_XMLLoader::SetHospodarskaSkupinaMN(THospodarskaSkupinaMN* set) { m_groups = ElementHandle(set); }

// Does nothing outside a run, when m_in is null, and nothing while the position stands still, so
// that elements met at the same position cause no repeated redraw.
void TPIL_XMLLoader::UpdateGauge()
{
    if (!m_in || m_in->Position() <= m_lastReported) return;
    m_lastReported = m_in->Position();
    SetProgress(int(qMin<qint64>(m_lastReported, INT32_MAX)));
    SetProgressText(QString::number(m_lastReported) + U(" bytů z celkových ") + QString::number(m_size));
    ProcessPendingMessages();
}

void TPIL_XMLLoader::DoIt()
{
    if (FileName.isEmpty() || FileName == QLatin1String("0")) return;
    if (!QFile::exists(FileName)) {
        dx::ui::ui().message(U("Soubor ") + FileName + U(" neexistuje"));
        return;
    }
    // Rebuilt for each run from the comma-separated Skip: "VZ, IP" gives "VZ" and "IP", and empty
    // parts fall away.
    m_skip.clear();
    for (const QString& part : Skip.split(QLatin1Char(','), Qt::SkipEmptyParts)) m_skip << part.trimmed();
    // Without this reset a second file would show no progress until its position passed the end of
    // the first.
    m_lastReported = 0;
    Error = 0;
    try {
        dx::xml::TXmlStream in(FileName, utf8);
        m_in = &in;
        m_size = in.Size();
        StartGauge();
        // Only the end of the document or an exception leaves this loop.
        for (;;) {
            const QXmlStreamReader::TokenType t = in.Next();
            if (t == QXmlStreamReader::EndDocument) break;
            if (t == QXmlStreamReader::StartDocument) {
                // From here on utf8 tells what the document declares, no longer what the caller
                // set before the run.
                utf8 = in.Encoding().toUpper() == QLatin1String("UTF-8");
            } else if (t == QXmlStreamReader::StartElement) {
                QXmlStreamReader& r = in.Reader();
                // Lives for this one element only, so a handler must take out what it needs and
                // keep no pointer to it.
                TStringListElement e;
                e.SetName(r.qualifiedName().toString());
                for (const QXmlStreamAttribute& a : r.attributes())
                    e.AddNameString(a.qualifiedName().toString(), a.value().toString());
                ProcessElement(&e);
            }
            UpdateGauge();
        }
    } catch (const std::exception& e) {
        // Catches what a handler throws as well as errors of the reader; either way the import
        // stops there.
        Error = 1;
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
    // The stream was local to the try block and is gone, so the pointer must not outlive it.
    m_in = nullptr;
    EndGauge();
}

void TPIL_XMLLoader::ProcessElement(TStringListElement* e)
{
    const QString name = e->GetName();
    if (m_skip.contains(name)) return;
    ProcessInventoryElement(name, e);
}

// Names are compared with regard to case: "HOS" finds its handler, "Hos" returns false. An unknown
// name gives no message, which lets the forest-plan elements pass quietly.
bool TPIL_XMLLoader::ProcessInventoryElement(const QString& name, TStringListElement* e)
{
    using H = void (TPIL_XMLLoader::*)(TStringListElement*);
    static const std::pair<const char*, H> kHandlers[]
        = {{"VZ", &TPIL_XMLLoader::Load_VZ_kmenPil}, {"IP", &TPIL_XMLLoader::Load_IP_InvPlocha},
            {"VS", &TPIL_XMLLoader::Load_VS_stratum}, {"HOS", &TPIL_XMLLoader::Load_HOS},
            {"TLT", &TPIL_XMLLoader::Load_TLT}, {"DRH", &TPIL_XMLLoader::Load_DRH}};
    for (const auto& [element, handler] : kHandlers)
        if (name == QLatin1String(element)) {
            (this->*handler)(e);
            return true;
        }
    return false;
}

// The record operations report a missing parent or set themselves and add
// nothing then.
void TPIL_XMLLoader::Load_VS_stratum(TStringListElement* e) { dx::inventory::AddStratum(e, StratumMN()); }
void TPIL_XMLLoader::Load_IP_InvPlocha(TStringListElement* e)
{
    dx::inventory::AddInvPlochaPil(e, StratumMN());
}
// Receives the whole set of strata, since the plot the tree belongs to is not known here; it has
// to be found through the set.
void TPIL_XMLLoader::Load_VZ_kmenPil(TStringListElement* e) { dx::inventory::AddKmenPil(e, StratumMN()); }
void TPIL_XMLLoader::Load_HOS(TStringListElement* e)
{
    dx::inventory::AddHospodarskaSkupina(e, HospodarskaSkupinaMN());
}
void TPIL_XMLLoader::Load_TLT(TStringListElement* e)
{
    dx::inventory::AddTloustkovaTridaPil(e, HospodarskaSkupinaMN());
}
void TPIL_XMLLoader::Load_DRH(TStringListElement* e)
{
    dx::inventory::AddDrevinaPil(e, HospodarskaSkupinaMN());
}

// ---------------------------------------------------------------- TPILNorvak_XMLLoader

void TPILNorvak_XMLLoader::DescribeClass(TClassBuilder<TPILNorvak_XMLLoader>& b)
{
    using L = TPILNorvak_XMLLoader;
    b.prop(
         "RECORDNorvakMN", [](L* l) -> TElement* { return l->RECORDNorvakMN(); },
         [](L* l, TElement* v) { l->SetRECORDNorvakMN(dynamic_cast<TRecordNorvakMN*>(v)); })
        .never();
}

TRecordNorvakMN* TPILNorvak_XMLLoader::RECORDNorvakMN() const
{
    return dynamic_cast<TRecordNorvakMN*>(ElementFromHandle(m_records));
}
void TPILNorvak_XMLLoader::SetRECORDNorvakMN(TRecordNorvakMN* set) { m_records = ElementHandle(set); }

// DoIt arrives here through the virtual call. RECORD is taken first and other names go to the
// shared table, so the six inventory elements load as in the base class.
void TPILNorvak_XMLLoader::ProcessElement(TStringListElement* e)
{
    const QString name = e->GetName();
    if (Skip.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(name)) return;
    if (name == QLatin1String("RECORD"))
        Load_RECORD_RECORDNorvak(e);
    else
        ProcessInventoryElement(name, e);
}

void TPILNorvak_XMLLoader::Load_RECORD_RECORDNorvak(TStringListElement* e)
{
    dx::inventory::AddRecordNorvak(e, RECORDNorvakMN());
}
