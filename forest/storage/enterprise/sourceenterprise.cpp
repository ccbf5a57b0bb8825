/*
 * Presents one unit of the enterprise database as a read-only source of a header and compartments,
 * all read through the one connection m_qvt. Construction connects, settles on a unit and loads
 * the numbers of its compartments; each compartment itself is read only when asked for. Choose is
 * where unit, ID filter, compartment list and walk position change together, so that they describe
 * the same unit. Binding code lists may choose another unit and restart the walk, so it belongs
 * before the header and compartments are read.
 */
#include "forest/storage/enterprise/sourceenterprise.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/settings.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const char kReadOnly[] = "Data typu OraQVT se jen čtou; změny do databáze QVT nelze uložit.";

QString Missing(TEnterpriseUnitKey unit)
{
    return U("V databázi QVT není celek %1 (LHC_ID %2).").arg(unit.code).arg(unit.id);
}

}  // namespace

TEnterpriseUnitSource::TEnterpriseUnitSource(
    const QString& iniFile, const QString& folder, std::optional<TEnterpriseUnitKey> unit)
    : m_folder(folder)
{
    if (!m_qvt.Connect(iniFile)) throw Exception(U("V datbázi QVT nebudou tabulky otevřeny."));
    const std::vector<TEnterpriseUnitKey> units = EnterpriseUnits(m_qvt.QVT_Database());
    if (units.empty()) throw Exception(U("V databázi QVT není žádný celek."));
    // A unit asked for by the caller must match in code and ID; it is refused here, before Choose
    // takes any state from it.
    if (unit && std::find(units.begin(), units.end(), *unit) == units.end()) throw Exception(Missing(*unit));
    Choose(unit ? *unit : units.front());
}

TEnterpriseUnitSource::~TEnterpriseUnitSource()
{
    // The code lists are found again by reference number instead of through a kept pointer. The
    // cast gives null for no element or one of another type, and the comparison leaves alone a
    // link that by now points to another source.
    if (auto* lists = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_codeLists));
        lists && lists->LOraQVT == &m_qvt)
        lists->LOraQVT = nullptr;
}

void TEnterpriseUnitSource::Choose(TEnterpriseUnitKey unit)
{
    m_unit = unit;
    m_qvt.SetFLHC_ID(unit.id);
    // ID 0 stands for no unit: the empty list puts the walk at its end at once, and ReadHeader and
    // ReadByNumber do nothing.
    m_compartments
        = unit.id != 0 ? EnterpriseCompartments(m_qvt.QVT_Database(), unit.id) : std::vector<qint32>();
    m_position = 0;
}

void TEnterpriseUnitSource::BindCodeLists(TBoundUnit& unit)
{
    if (const TpolozkaSeznamuCelku* item = unit.BoundCatalogueItem(); item && item->LHC_KOD_Sc != 0) {
        const TEnterpriseUnitKey named {item->LHC_KOD_Sc, item->LHC_KOD_ID_Sc};
        // Choosing the same unit again would load its list anew and throw the walk back to its
        // start.
        if (named != m_unit) {
            const std::vector<TEnterpriseUnitKey> units = EnterpriseUnits(m_qvt.QVT_Database());
            if (std::find(units.begin(), units.end(), named) != units.end()) {
                Choose(named);
            } else {
                // Another unit than the one the item names is never read.
                dx::ui::ui().message(Missing(named), dx::ui::MessageKind::Warning);
                Choose({});
            }
        }
    }
    TCiselKavra* lists = unit.BoundCiselKavra();
    lists->LOraQVT = &m_qvt;
    m_codeLists = ElementHandle(lists);
}

void TEnterpriseUnitSource::ReadHeader(TLHC& unit)
{
    if (m_unit.id != 0) ReadLHCHeaderQVT(m_qvt.QVT_Database(), unit, m_unit);
}

QString TEnterpriseUnitSource::Refusal() const { return U(kReadOnly); }

std::unique_ptr<TOddeleni> TEnterpriseUnitSource::ReadAndAdvance(TVcetneBarev)
{
    if (AtEnd()) return nullptr;
    // The position moves on before the read, so after a TCompartmentUnreadable the next call goes
    // to the following compartment instead of failing on the same one again.
    const qint32 odd = m_compartments[m_position++];
    try {
        return ReadOddeleniQVT(m_qvt.QVT_Database(), m_unit.id, odd);
    } catch (const dx::pg::EPgError& e) {
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(odd).arg(e.Message()));
    }
}

std::unique_ptr<TOddeleni> TEnterpriseUnitSource::ReadByNumber(const QString& number, TVcetneBarev)
{
    QString digits = number;
    // Blanks are dropped wherever they stand, so " 1 2" asks for 12; text that is then no plain
    // integer, empty text included, gives null and no error.
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const qint32 odd = digits.toInt(&ok);
    if (!ok || m_unit.id == 0) return nullptr;
    std::unique_ptr<TOddeleni> result;
    try {
        result = ReadOddeleniByNumberQVT(m_qvt.QVT_Database(), m_unit.id, odd);
    } catch (const dx::pg::EPgError& e) {
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(number, e.Message()));
    }
    // A following walk continues after the compartment read.
    if (result) {
        const auto at = std::find(m_compartments.begin(), m_compartments.end(), odd);
        // With the list 3, 5, 9, reading 5 sets the position to 2, so the walk goes on with 9. A
        // number not in the list leaves the position as it was.
        if (at != m_compartments.end()) m_position = size_t(at - m_compartments.begin()) + 1;
    }
    return result;
}

QStringList TEnterpriseUnitSource::CompartmentNumbers()
{
    QStringList numbers;
    for (qint32 odd : m_compartments) numbers.append(QString::number(odd));
    return numbers;
}

std::unique_ptr<TUnitSource> OpenEnterpriseUnitSource(const QString& folder, const TUnitSourceOptions&)
{
    return std::make_unique<TEnterpriseUnitSource>(DvxIniPath(), folder);
}

TIdentified IdentifyEnterprise(const TSourceFolder& folder, TSourceFound&)
{
    return folder.directory.contains(QLatin1String("QVT-Oracle")) ? TIdentified::Yes : TIdentified::No;
}
