#include "forest/unit/lesnicelek.h"

#include "core/model/registry.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codeitems.h"
#include "forest/codes/mgmtsetrules.h"
#include "forest/codes/owners.h"
#include "forest/codes/rulesetfiles.h"

#include <QDir>
#include <QFileInfo>

KAVRA_IMPLEMENT(TLesniCelek, "LesniCelek")

tciselnik* TLesniCelek::Ciselnik()
{
    if (auto* facade = dynamic_cast<tciselnik*>(ElementFromHandle(m_ciselnik)))
        return facade;
    auto* facade = new tciselnik();
    AddElement(facade);
    m_ciselnik = ElementHandle(facade);
    return facade;
}

tciselnik_TB* TLesniCelek::Ciselnik_TB()
{
    if (auto* container = dynamic_cast<tciselnik_TB*>(ElementFromHandle(m_ciselnikTB)))
        return container;
    auto* container = new tciselnik_TB();
    SetCislenikP(container);
    AddElement(container);
    m_ciselnikTB = ElementHandle(container);
    return container;
}

TCiselKavra* TLesniCelek::CiselKavra()
{
    if (auto* kavra = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_ciselKavra)); kavra && IndexOf(kavra) >= 0)
        return kavra;
    auto* kavra = new TCiselKavra();
    kavra->SetName(QStringLiteral("CiselKavra"));
    AddElement(kavra);
    m_ciselKavra = ElementHandle(kavra);
    return kavra;
}

void TLesniCelek::VynulujCiselKavra()
{
    if (auto* kavra = dynamic_cast<TCiselKavra*>(ElementFromHandle(m_ciselKavra)); kavra && IndexOf(kavra) >= 0)
        FreeElement(kavra);
    m_ciselKavra = 0;
}

TLesniCelek::TLesniCelek() = default;
TLesniCelek::~TLesniCelek() = default;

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
    if (!m_obsahPhsIni) {
        m_obsahPhsIni = std::make_unique<TObsahPhsIni>();
        m_obsahPhsIni->NactiZIni(QDir(m_phsNazev).filePath(QStringLiteral("PHS.ini")));
    }
    return m_obsahPhsIni.get();
}

TTransforDleMajiteleMN* TLesniCelek::TransforDleMajiteleMN()
{
    if (auto* t = dynamic_cast<TTransforDleMajiteleMN*>(ElementFromHandle(m_transfor)); t && IndexOf(t) >= 0)
        return t;
    if (m_transforOwned) return m_transforOwned.get();
    NactiTransforDleMajitele();
    if (auto* t = dynamic_cast<TTransforDleMajiteleMN*>(ElementFromHandle(m_transfor)); t && IndexOf(t) >= 0)
        return t;
    m_transforOwned = std::make_unique<TTransforDleMajiteleMN>();
    return m_transforOwned.get();
}

void TLesniCelek::FreeTransforDleMajitele()
{
    if (auto* t = dynamic_cast<TTransforDleMajiteleMN*>(ElementFromHandle(m_transfor)); t && IndexOf(t) >= 0)
        FreeElement(t);
    m_transfor = 0;
    m_transforOwned.reset();
}

void TLesniCelek::NactiTransforDleMajitele()
{
    FreeTransforDleMajitele();
    if (m_adresarSpolecnych.isEmpty()) return;
    const QString path = QDir(m_adresarSpolecnych).filePath(QStringLiteral("TransMaj.KVR"));
    if (!QFileInfo::exists(path)) return;
    std::unique_ptr<TElement> root(LoadOwnerEntityFile(path, false));
    auto* set = dynamic_cast<TTransforDleMajiteleMN*>(root.get());
    if (!set) return;  // unreadable or of another class: reported, nothing held
    root.release();
    AddElement(set);
    m_transfor = ElementHandle(set);
}

void TLesniCelek::UlozTransforDleMajitele()
{
    if (m_adresarSpolecnych.isEmpty()) return;
    SaveEntityFileWithBackups(TransforDleMajiteleMN(),
                              QDir(m_adresarSpolecnych).filePath(QStringLiteral("TransMaj.KVR")), 0);
}

void RegisterForestUnitClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterCodeListClasses();
    RegisterCodeItemClasses();
    RegisterKavraClass<TLesniCelek>();
}
