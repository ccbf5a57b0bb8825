/*
 * Describes one entry of a list of forest units: its codes, directories and display or print
 * options, all offered to scripts as properties. Options and the print colour can also be read and
 * written as Czech words, which the conversion functions here translate both ways. Two child
 * elements, the rectangle set and the raster directory set, are found through a remembered handle
 * first and by name second. RegisterCatalogueItemClasses must run before these classes are used
 * through the registry.
 */
#include "forest/catalogue/catalogueitem.h"

#include "core/model/registry.h"
#include "forest/catalogue/extents.h"
#include "gis/geometry/rectentity.h"


KAVRA_IMPLEMENT(TpolozkaSeznamuCelku, "SeznamCelku")

const TEnumInfo& TEnumTraits<TAnoNeRozhodniSeSam>::info()
{
    static const TEnumInfo i {QStringLiteral("TAnoNeRozhodniSeSam"),
        {QStringLiteral("Ano"), QStringLiteral("Ne"), QStringLiteral("RozhodniSeSam")}, 0};
    return i;
}

QString PrintOptionText(TAnoNeRozhodniSeSam v)
{
    switch (v) {
    case Ano:
        return QStringLiteral("tisknout");
    case Ne:
        return QStringLiteral("netisknout");
    case RozhodniSeSam:
        break;
    }
    // Reached by RozhodniSeSam and by a value outside the enumeration, so both read as "podle
    // dat".
    return QStringLiteral("podle dat");
}

TAnoNeRozhodniSeSam PrintOptionFromText(const QString& text)
{
    // Case does not matter but surrounding blanks do: "Tisknout" gives Ano, while " tisknout"
    // matches nothing. Whatever matches neither word, empty text included, leaves the decision to
    // the data.
    const QString t = text.toLower();
    if (t == QLatin1String("tisknout")) return Ano;
    if (t == QLatin1String("netisknout")) return Ne;
    return RozhodniSeSam;
}

namespace {
struct NamedColour {
    const char16_t* name;
    quint32 colour;
};
// One table serves both directions, so a colour added here gets its name and its way back
// together.
constexpr NamedColour kColours[] = {
    {u"žlutá", kBarvaZluta},
    {u"zelená", kBarvaZelena},
    {u"bílá", kBarvaBila},
    {u"šedá", kBarvaSeda},
};
}  // namespace

QString PrintColourName(quint32 colour)
{
    for (const NamedColour& c : kColours)
        if (c.colour == colour) return QString::fromUtf16(c.name);
    // This word is not in the table, so PrintColourFromName turns it into kBarvaBila.
    return QStringLiteral("neznam");
}

quint32 PrintColourFromName(const QString& name)
{
    // The comparison is exact, case included, unlike that of PrintOptionFromText.
    for (const NamedColour& c : kColours)
        if (name == QString::fromUtf16(c.name)) return c.colour;
    return kBarvaBila;
}

TpolozkaSeznamuCelku::TpolozkaSeznamuCelku() = default;
TpolozkaSeznamuCelku::~TpolozkaSeznamuCelku() = default;

QString TpolozkaSeznamuCelku::AdresarSpolecnychPomDat() const
{
    // Blank counts as not given: with "  " here and "C:/pom" in AdresarPomDat_SC the result is
    // "C:/pom". A directory that is given comes back untrimmed.
    return AdresarSpolecnychPomDat_SC.trimmed().isEmpty() ? AdresarPomDat_SC : AdresarSpolecnychPomDat_SC;
}

TObdelnikyMN* TpolozkaSeznamuCelku::ObdelnikyMN()
{
    // The handle is tried first; if it leads to no element of this type, a child of the fixed name
    // is looked for. That find is not remembered, and null is returned when there is none.
    if (auto* stored = dynamic_cast<TObdelnikyMN*>(ElementFromHandle(m_obdelniky))) return stored;
    return dynamic_cast<TObdelnikyMN*>(FindElementName(QStringLiteral("TObdelnikyMN")));
}

void TpolozkaSeznamuCelku::SetObdelnikyMN(TObdelnikyMN* set)
{
    TObdelnikyMN* old = ObdelnikyMN();
    // Setting the present set again must stop here, or it would be freed below and then added.
    if (old == set) return;
    // The handle is cleared before the element goes, so it never refers to a freed set. Passing
    // null thus just removes the old one.
    m_obdelniky = 0;
    if (old) FreeElement(old);
    if (!set) return;
    // The name must be the one ObdelnikyMN() searches for, as that is how the set is found without
    // a handle.
    set->SetName(QStringLiteral("TObdelnikyMN"));
    AddElement(set);
    m_obdelniky = ElementHandle(set);
}

// Unlike ObdelnikyMN(), this creates the set when none is found, so the first read can add a child
// to the item.
TAdresarRastruMN* TpolozkaSeznamuCelku::AdresarRastruMN()
{
    if (auto* stored = dynamic_cast<TAdresarRastruMN*>(ElementFromHandle(m_adresarRastru))) return stored;
    auto* set = dynamic_cast<TAdresarRastruMN*>(FindElementName(QStringLiteral("TAdresarRastruMN")));
    if (!set) {
        set = new TAdresarRastruMN();
        set->SetName(QStringLiteral("TAdresarRastruMN"));
        AddElement(set);
    }
    // Found by name or newly made, the set is remembered, and later calls take the short way
    // above.
    m_adresarRastru = ElementHandle(set);
    return set;
}

void TpolozkaSeznamuCelku::DescribeClass(TClassBuilder<TpolozkaSeznamuCelku>& b)
{
    using I = TpolozkaSeznamuCelku;
// The property takes the field's own name and, through decltype, its type. Renaming a field
// therefore renames the property that scripts use.
#define DX_ITEM_FIELD(Name)                                                                                  \
    b.prop(                                                                                                  \
        #Name, [](I* i) { return i->Name; }, [](I* i, decltype(I::Name) v) { i->Name = v; })
    DX_ITEM_FIELD(LHC_KOD_Sc);
    DX_ITEM_FIELD(LHC_KOD_ID_Sc);
    DX_ITEM_FIELD(LHC_NAZ_Sc);
    DX_ITEM_FIELD(LHP_OD_Sc);
    DX_ITEM_FIELD(LHP_DO_Sc);
    DX_ITEM_FIELD(adresarObecnychDat_Sc);
    DX_ITEM_FIELD(TypDatLHP_St_SC);
    DX_ITEM_FIELD(AdresarMapy_SC);
    DX_ITEM_FIELD(TypMapyLHP_St_SC);
    DX_ITEM_FIELD(AdresarRastru_SC);
    DX_ITEM_FIELD(AdresarVrstevnic_SC);
    DX_ITEM_FIELD(AdresarPomDat_SC);
    // Reading goes through the fallback to AdresarPomDat_SC, writing goes straight to the field. A
    // script thus sees the directory in effect and cannot tell whether it was given.
    b.prop(
        "AdresarSpolecnychPomDat_SC", [](I* i) { return i->AdresarSpolecnychPomDat(); },
        [](I* i, QString v) { i->AdresarSpolecnychPomDat_SC = v; });
    DX_ITEM_FIELD(NasobneRastry_SC);
    DX_ITEM_FIELD(ZobrazovatRastry_SC);
    DX_ITEM_FIELD(ZobrazovatRastryNahore_SC);
    DX_ITEM_FIELD(ZobrazovatVrstevnice_SC);
    DX_ITEM_FIELD(NacitatMapuCelLHC_SC);
    DX_ITEM_FIELD(NacitatVrstevnice_SC);
    DX_ITEM_FIELD(SouvisleZobrazeni_SC);
    DX_ITEM_FIELD(VirtualScale_SC);
    DX_ITEM_FIELD(Osnovy_SC);
    DX_ITEM_FIELD(LHEvidence_SC);
    DX_ITEM_FIELD(Odkornene_SC1);
    DX_ITEM_FIELD(Viditelny);
    DX_ITEM_FIELD(VychDo40_SC);
    DX_ITEM_FIELD(RamcSmern_SC);
    DX_ITEM_FIELD(AdresaNeniSoucastiJmena_SC);
    DX_ITEM_FIELD(LHC_KOD_P0110_SC);
#undef DX_ITEM_FIELD
    // The texts are other views of the options and the colour above; only
    // the colour itself is stored.
    b.prop(
         "VychDo40Str_SC", [](I* i) { return PrintOptionText(i->VychDo40_SC); },
         [](I* i, QString v) { i->VychDo40_SC = PrintOptionFromText(v); })
        .never();
    b.prop(
         "RamcSmerStr_SC", [](I* i) { return PrintOptionText(i->RamcSmern_SC); },
         [](I* i, QString v) { i->RamcSmern_SC = PrintOptionFromText(v); })
        .never();
    b.prop(
         "AdresaNeniSoucastiJmenaStr_SC", [](I* i) { return PrintOptionText(i->AdresaNeniSoucastiJmena_SC); },
         [](I* i, QString v) { i->AdresaNeniSoucastiJmena_SC = PrintOptionFromText(v); })
        .never();
    b.prop(
        "ColorStr_SC", [](I* i) { return i->ColorStr_SC(); }, [](I* i, QString v) { i->SetColorStr_SC(v); });
    // Read only, worked out from the two codes above: nothing of it is stored.
    b.readOnly("LHC_KOD_nebo_P0110_KOD_SC", [](I* i) { return i->LHC_KOD_nebo_P0110_KOD_SC(); }).never();
    b.readOnly("ObdelnikyMN", [](I* i) { return i->ObdelnikyMN(); }).never();
    b.readOnly("AdresarRastruMN", [](I* i) { return i->AdresarRastruMN(); }).never();
}

void RegisterCatalogueItemClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a call that comes back here during registration ends at once.
    done = true;
    RegisterForestElementClasses();
    RegisterGeometryClasses();
    RegisterKavraClass<TpolozkaSeznamuCelku>();
    RegisterKavraClass<TObdelniky>();
    RegisterKavraClass<TObdelnikyMN>();
    RegisterKavraClass<TAdresarRastru>();
    RegisterKavraClass<TAdresarRastruMN>();
}
