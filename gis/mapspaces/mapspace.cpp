/*
 * Gives map sheets their property table, paper size, full name, copies and stored record. Much of
 * it leans on the virtual Scale and SetScale: the base reads 0 and ignores writes, the user's
 * sheet keeps a number, and TZMSpace passes both to a TMapsZM child that ZM() finds or makes. Load
 * and Save have to go through the same fields in the same order, or stored records no longer read
 * back.
 */
#include "gis/mapspaces/mapspace.h"

#include "core/model/registry.h"
#include "core/model/valueio.h"
#include "gis/mapspaces/mapszm.h"
#include "gis/mapspaces/smo.h"

#include <cmath>

namespace {
const char* const kUnit = "E_MSpace";
}

// ---------------------------------------------------------------- TMapSpace

KAVRA_IMPLEMENT(TMapSpace, kUnit)

void TMapSpace::DescribeClass(TClassBuilder<TMapSpace>& b)
{
    using C = TMapSpace;
    // Cislo and Number share one pair of accessors, as do Zkratka and Abbrev, so a write under
    // either name changes the same field.
    b.prop("Cislo", &C::Number, &C::SetNumber);
    b.prop("Number", &C::Number, &C::SetNumber).never();
    b.prop("Zkratka", &C::Abbrev, &C::SetAbbrev);
    b.prop("Abbrev", &C::Abbrev, &C::SetAbbrev).never();
    b.prop("Selected", &C::Selected, &C::SetSelected);
    b.prop(
         "Jmeno", [](C* c) { return c->GetName(); }, [](C* c, const QString& v) { c->SetName(v); })
        .never();
    b.readOnly("PageWidth", &C::PageWidth).never();
    b.readOnly("PageHeight", &C::PageHeight).never();
    b.prop(
        "Scale", [](C* c) { return c->Scale(); }, [](C* c, double v) { c->SetScale(v); });
    b.readOnly("TopMapSpace", &C::TopMapSpace).never();
    b.readOnly("BottomMapSpace", &C::BottomMapSpace).never();
    b.readOnly("LeftMapSpace", &C::LeftMapSpace).never();
    b.readOnly("RightMapSpace", &C::RightMapSpace).never();
    b.readOnly("TopMSName", &C::TopMSName).never();
    b.readOnly("BottomMSName", &C::BottomMSName).never();
    b.readOnly("LeftMSName", &C::LeftMSName).never();
    b.readOnly("RightMSName", &C::RightMSName).never();
    b.readOnly("TopMSFullName", &C::TopMSFullName).never();
    b.readOnly("BottomMSFullName", &C::BottomMSFullName).never();
    b.readOnly("LeftMSFullName", &C::LeftMSFullName).never();
    b.readOnly("RightMSFullName", &C::RightMSFullName).never();
    b.readOnly("SMO", &C::SMO).never();
    b.readOnly("SelfCopyWithDetail", &C::SelfCopyWithDetail).never();
    b.readOnly("FullName", &C::FullName).never();
    b.readOnly("ColRowText", &C::ColRowText).never();
}

double TMapSpace::PageWidth()
{
    // The base class answers a scale of 0, which gives a page size of 0 here instead of a division
    // by zero. A width of 25000 at scale 50000 gives 0.5.
    const double s = Scale();
    return s != 0 ? Width() / s : 0;
}

double TMapSpace::PageHeight()
{
    const double s = Scale();
    return s != 0 ? Height() / s : 0;
}

TSMO* TMapSpace::SMO() { return dynamic_cast<TSMO*>(FindClassInOwners(&TSMO::StaticClass())); }

QString TMapSpace::FullName()
{
    // Only the name comes from the 1:50000 sheet; ColRowText is asked of this space, not of that
    // owner.
    auto* sheet = dynamic_cast<TMapSpace*>(FindClassInOwners(&TSMO_50::StaticClass()));
    if (!sheet) return QString();
    return sheet->GetName() + QStringLiteral("  ") + ColRowText();
}

TMapSpace* TMapSpace::BareCopy()
{
    auto* copy = dynamic_cast<TMapSpace*>(ClassType().create());
    if (!copy) return nullptr;
    copy->Assign(this);
    copy->SetName(GetName());
    copy->SetAbbrev(Abbrev());
    copy->SetNumber(Number());
    return copy;
}

TMapSpace* TMapSpace::SelfCopyWithDetail()
{
    TMapSpace* copy = BareCopy();
    // MakeDetail is virtual and empty in the base, so a class that does not override it returns
    // just the bare copy.
    if (copy) copy->MakeDetail();
    return copy;
}

void TMapSpace::Load(TValueReader& reader, TEntity* index)
{
    TSpaceTree::Load(reader, index);
    m_number = reader.ReadInteger();
    SetAbbrev(reader.ReadString());
    m_selected = reader.ReadInteger() != 0;
    SetScale(reader.ReadFloat());
}

void TMapSpace::Save(TValueWriter& writer)
{
    TSpaceTree::Save(writer);
    writer.WriteInteger(m_number);
    writer.WriteString(m_abbrev);
    writer.WriteInteger(m_selected ? 1 : 0);
    writer.WriteFloat(Scale());
}

// ---------------------------------------------------------------- TUserMapSpace

KAVRA_IMPLEMENT(TUserMapSpace, kUnit)

// ---------------------------------------------------------------- TZMSpace

KAVRA_IMPLEMENT(TZMSpace, kUnit)

void TZMSpace::DescribeClass(TClassBuilder<TZMSpace>& b)
{
    using C = TZMSpace;
    b.prop("ZM", &C::ZM, &C::SetZM).never();
    // The setter drops the value, because the angle follows from the corners of the selected
    // sheet.
    b.prop("Angle", &C::Angle, [](C*, double) {}).never();
    b.readOnly("RAngle", &C::RAngle).never();
}

TMapsZM* TZMSpace::ZM()
{
    // The handle is only a shortcut: it counts while it leads to a TMapsZM that is still a child
    // of this space. Otherwise the first child of that type named "ZM" is taken, and failing that
    // a new one is added.
    if (auto* zm = dynamic_cast<TMapsZM*>(ElementFromHandle(m_zm)); zm && IndexOf(zm) >= 0) return zm;
    for (int i = 0; i < Count(); ++i) {
        auto* zm = dynamic_cast<TMapsZM*>(Get(i));
        if (zm && zm->GetName() == QLatin1String("ZM")) {
            m_zm = ElementHandle(zm);
            return zm;
        }
    }
    auto* zm = new TMapsZM();
    zm->SetName(QStringLiteral("ZM"));
    AddElement(zm);
    m_zm = ElementHandle(zm);
    return zm;
}

void TZMSpace::SetZM(TMapsZM* source)
{
    if (!source) return;
    TMapsZM* zm = ZM();
    if (zm == source) return;
    // The selectors run from coarse to fine because each one cuts its sheet out of a coarser one
    // and refuses when that is not selected.
    zm->SetScale(source->Scale());
    zm->SetMap200(source->Map200());
    zm->SetMap100(source->Map100());
    zm->SetMap50(source->Map50());
    zm->SetMap25(source->Map25());
    zm->SetMap10(source->Map10());
    zm->SetColor(source->Color());
    zm->SetPenWidth(source->PenWidth());
    zm->SetPenStyle(source->PenStyle());
}

// The cast is needed because ZM() may add the child and store its handle, even on a mere read.
double TZMSpace::Scale() const { return const_cast<TZMSpace*>(this)->ZM()->Scale(); }

// The child keeps a whole number, so 49999.6 is stored as 50000.
void TZMSpace::SetScale(double v) { ZM()->SetScale(qint32(std::nearbyint(v))); }

double TZMSpace::Angle() const { return const_cast<TZMSpace*>(this)->ZM()->Angle(); }

void RegisterMapSpaceClasses()
{
    RegisterKavraClass<TMapSpace>();
    RegisterKavraClass<TUserMapSpace>();
    RegisterKavraClass<TZMSpace>();
}
