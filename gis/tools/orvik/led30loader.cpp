/*
 * Loads older model files in which a geometry refers to a separate Orvik property record. Class
 * records naming such a record are turned into today's Orvik element classes, so the base reader
 * builds elements from them. When a geometry's class-valued property then points at one, the
 * geometry is either named by the element's attributes or noted for joining, depending on whether
 * OrvikElements is set. Finish joins the noted pairs before the base class finishes, and Discard
 * drops them.
 */
#include "gis/tools/orvik/led30loader.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"

#include <QFile>
#include <QSet>

namespace {
const char* const kUnitLoader = "Led30Loader";

struct Mapping {
    const char* file;
    const char* today;
};
// Left the class name in the file, right the class created for it. A property class not listed
// here passes through under its own name.
const Mapping kMappings[] = {
    {"TOrvikAreaProps", "TOrvikAreaElement"},
    {"TOrvikLineProps", "TOrvikLineElement"},
    {"TOrvikPointProps", "TOrvikPointElement"},
    {"TOrvikTextProps", "TOrvikTextElement"},
};

// Whether what lies below root (root included) holds target.
bool Holds(TElement* root, TElement* target)
{
    // Keeps shared elements from being walked twice and a cycle from running forever. The explicit
    // stack keeps deep nesting off the call stack.
    QSet<TElement*> seen;
    std::vector<TElement*> stack {root};
    while (!stack.empty()) {
        TElement* e = stack.back();
        stack.pop_back();
        if (e == target) return true;
        if (seen.contains(e)) continue;
        seen.insert(e);
        if (auto* entity = dynamic_cast<TEntity*>(e); entity && entity->List())
            for (TElement* c : *entity->List())
                if (c) stack.push_back(c);
    }
    return false;
}
}  // namespace

KAVRA_IMPLEMENT(TLed30Loader, kUnitLoader)

void TLed30Loader::DescribeClass(TClassBuilder<TLed30Loader>& b)
{
    using L = TLed30Loader;
    b.prop("OrvikElements", &L::OrvikElements, &L::SetOrvikElements);
    // References kept for scripts.
    const auto ref = [&b](const char* name, quint32 L::*field, bool stored) {
        // The field holds a reference number, not a pointer, so it is looked up on each read; an
        // element that is not an entity reads as null.
        TPropInfo& p = b.prop(
            QString::fromLatin1(name),
            [field](L* l) { return dynamic_cast<TEntity*>(ElementFromHandle(l->*field)); },
            [field](L* l, TEntity* e) { l->*field = ElementHandle(e); });
        if (!stored) p.never();
    };
    ref("ARE_SRF", &L::ARE_SRF, true);
    ref("PNT_SRF", &L::PNT_SRF, true);
    ref("ARE_TEZ", &L::ARE_TEZ, true);
    ref("PNT_TEZ", &L::PNT_TEZ, true);
    // A plain class index rather than an element reference, so it cannot go through ref.
    b.prop(
         "_AS", [](L* l) { return l->_AS; }, [](L* l, qint32 v) { l->_AS = v; })
        .never();
    ref("_AT", &L::_AT, false);
    ref("_PS", &L::_PS, false);
    ref("_PT", &L::_PT, false);
    ref("LastGeometry", &L::LastGeometry, false);
    ref("LastTopE", &L::LastTopE, false);
}

TEntity* TLed30Loader::OrvikElements() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_orvikElements));
}

// Only the reference number is kept; the loader does not own the entity.
void TLed30Loader::SetOrvikElements(TEntity* e) { m_orvikElements = ElementHandle(e); }

QString TLed30Loader::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("FileName");
    case 1:
        return QStringLiteral("OrvikElements");
    default:
        return QString();
    }
}

// Compares whole names without regard to case: "torviklineprops" gives "TOrvikLineElement" and
// true, "TPointElement" comes back unchanged with false. The flag may be null and is otherwise set
// either way.
QString TLed30Loader::MappedClassName(const QString& name, bool* isPropsRecord)
{
    for (const Mapping& m : kMappings)
        if (name.compare(QLatin1String(m.file), Qt::CaseInsensitive) == 0) {
            if (isPropsRecord) *isPropsRecord = true;
            return QString::fromLatin1(m.today);
        }
    if (isPropsRecord) *isPropsRecord = false;
    return name;
}

void TLed30Loader::AddClass(const QString& name)
{
    bool props = false;
    // Taken before the base class handles the record, so the size counts only the earlier classes:
    // a property class that comes third gets 2. Any other class resets the value to -1.
    const QString mapped = MappedClassName(name, &props);
    // A class's index is its position among the class records.
    _AS = props ? qint32(m_fileClasses.size()) : -1;
    TStreamLoader::AddClass(mapped);
}

// Intercepts a reference from the geometry being read to an Orvik element, whatever the property's
// index; everything else goes to the base class. False tells that the value was not set as a
// property.
bool TLed30Loader::SetProperty(int index, TTypeKind kind, const TPropValue& value)
{
    if (kind == tkClass) {
        auto* orvik = dynamic_cast<TOrvikElement*>(PropValueElement(value));
        auto* geometry = dynamic_cast<TGeometry*>(ActualElement);
        if (orvik && geometry) {
            // The entity serves as a switch here and nothing is added to it.
            if (OrvikElements()) {
                // Joined once the file is read: the geometry's record is
                // still open here.
                m_attach.emplace_back(ElementHandle(orvik), ElementHandle(geometry));
            } else {
                // Kind, colour, symbol and accuracy in that order: 210, 3, 0 and 2 make the name
                // "210,3,0,2".
                geometry->SetName(QString::number(orvik->Druh) + QLatin1Char(',')
                    + QString::number(orvik->Barva) + QLatin1Char(',') + QString::number(orvik->Znacka)
                    + QLatin1Char(',') + QString::number(orvik->Presnost));
            }
            // Not the geometry's property, and no reference the reader keeps.
            return false;
        }
    }
    return TStreamLoader::SetProperty(index, kind, value);
}

void TLed30Loader::Finish()
{
    // The geometries given to an element here; an element's shape from the
    // file stays its shape.
    QSet<TElement*> given;
    // Pairs are taken in reading order, so when several geometries from the file refer to one
    // element the last that can be joined wins: with points 3 and 5 on the same element, 3 is set
    // first and then replaced by 5.
    for (const auto& [o, g] : m_attach) {
        auto* orvik = dynamic_cast<TOrvikElement*>(ElementFromHandle(o));
        auto* geometry = dynamic_cast<TGeometry*>(ElementFromHandle(g));
        // The numbers are resolved again, and a pair with a missing side is skipped. The root is
        // never placed under an element, since it is the loader's output.
        if (!orvik || !geometry || geometry == Output()) continue;
        // An element below its own geometry would hold itself.
        if (Holds(geometry, orvik)) continue;
        if (TGeometry* old = orvik->GetGeometry()) {
            if (old == geometry) continue;
            // A shape not set by this loop came with the file, so it stays and the new geometry is
            // left where it is.
            if (!given.contains(old)) continue;
            orvik->RemoveElement(old);
        }
        orvik->SetGeometry(geometry);
        given.insert(geometry);
    }
    // Emptied so that no pair is carried into another load.
    m_attach.clear();
    TStreamLoader::Finish();
}

// Pairs noted so far are forgotten without being joined; the base class does the rest of the
// discarding.
void TLed30Loader::Discard()
{
    m_attach.clear();
    TStreamLoader::Discard();
}
