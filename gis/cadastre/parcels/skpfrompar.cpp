/*
 * Sorts the parts of each cadastral area into groups by a text key, then draws the groups' areas
 * from the parcel lines that separate them. DoIt checks its inputs, clears the old groups, assigns
 * and numbers new ones, optionally moves excluded parts to group 0, and leaves the drawing to
 * BuildGroupAreas. That last step relies on the group assignments, because they decide which lines
 * are borders. A second, separate tool deletes parcels of one colour and then the lines no area
 * uses any more. Both tools keep their layers as handles rather than pointers.
 */
#include "gis/cadastre/parcels/skpfrompar.h"

#include "core/model/registry.h"
#include "gis/cadastre/parcels/skptools.h"
#include "gis/engine/services.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/index/qtree.h"
#include "gis/topology/areabuild.h"
#include "gis/units/parcels.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The code of the message DoIt posts to the main tool once a run has gone through to its end.
constexpr int kModelChanged = 29;
const QString kCrLf = QStringLiteral("\r\n");

// The handle is resolved anew at each call, so an element freed in the meantime gives null instead
// of a dangling pointer. An element of another type gives null as well.
template <class T> T* Held(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

// The names of a comma text: separated by commas, and by blanks outside
// double quotes.
QStringList CommaText(const QString& text)
{
    // The text a, "b c" gives the two names a and b c: the comma ends the first, the blank after
    // it adds nothing, and the blank between the quotes is kept.
    QStringList out;
    QString current;
    bool quoted = false;
    // Tells an empty name from no name. Runs of separators add nothing to the list, while a pair
    // of quotes with nothing between them still counts as a name.
    bool any = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(' '))) {
            if (any) out << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) out << current;
    return out;
}

// The reference point of a part's shape (of the first area of a
// multi-area).
bool RefPoint(Tgis_ParcelaCast* part, double& x, double& y)
{
    // A part with no shape, a multi-area without areas and a shape of another kind all end in
    // false, and x and y then keep the caller's values.
    TGeometry* g = part->NoGeometry() ? nullptr : part->GetGeometry();
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g))
        g = multi->Count() > 0 ? multi->GetAreaElement(0) : nullptr;
    auto* area = dynamic_cast<TAreaElement*>(g);
    if (!area) return false;
    x = area->AbsRefX();
    y = area->AbsRefY();
    return true;
}

}  // namespace

KAVRA_IMPLEMENT(TCreateSKPfromPAR, "E_Katastr")

void TCreateSKPfromPAR::DescribeClass(TClassBuilder<TCreateSKPfromPAR>& b)
{
    using E = TCreateSKPfromPAR;
    b.prop(
         "ARE_PAR", [](E* e) { return e->ARE_PAR(); }, [](E* e, TEntity* v) { e->SetARE_PAR(v); })
        .never();
    b.prop(
         "LIN_PAR", [](E* e) { return e->LIN_PAR(); }, [](E* e, TEntity* v) { e->SetLIN_PAR(v); })
        .never();
    b.prop(
         "ARE_SKP", [](E* e) { return e->ARE_SKP(); }, [](E* e, TEntity* v) { e->SetARE_SKP(v); })
        .never();
    b.prop(
         "LIN_SKP", [](E* e) { return e->LIN_SKP(); }, [](E* e, TEntity* v) { e->SetLIN_SKP(v); })
        .never();
    b.prop(
         "ParcelModel", [](E* e) { return e->ParcelModel(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel(v); })
        .never();
    b.prop(
        "FrameAreas", [](E* e) { return e->FrameAreas(); }, [](E* e, TEntity* v) { e->SetFrameAreas(v); });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "SKPColor", [](E* e) { return e->SKPColor; }, [](E* e, qint32 v) { e->SKPColor = v; });
// The member's name is also turned into the property's name, so renaming one of these flags
// renames the property that scripts see.
#define DX_FLAG(Name)                                                                                        \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, bool v) { e->Name = v; });
    DX_FLAG(SimpleKatparMode)
    DX_FLAG(ResetParZar)
    DX_FLAG(SolveParZar)
    DX_FLAG(ParzarByKATPAR_KOD13)
    DX_FLAG(UseKATPAR_KOD)
    DX_FLAG(UseSuperID)
    DX_FLAG(UsePUPFLc)
    DX_FLAG(UsePUPFL)
#undef DX_FLAG
    b.prop(
        "ByPropertyList", [](E* e) { return e->ByPropertyList; },
        [](E* e, const QString& v) { e->ByPropertyList = v; });
    b.prop(
        "NumberByProperty", [](E* e) { return e->NumberByProperty; },
        [](E* e, const QString& v) { e->NumberByProperty = v; });
}

// The layers and the model are looked up again at each call. An input freed between two runs
// therefore reads as null, and DoIt reports it when it is one of the required ones.
TEntity* TCreateSKPfromPAR::ARE_PAR() const { return Held<TEntity>(m_arePar); }
void TCreateSKPfromPAR::SetARE_PAR(TEntity* v) { m_arePar = ElementHandle(v); }
TEntity* TCreateSKPfromPAR::LIN_PAR() const { return Held<TEntity>(m_linPar); }
void TCreateSKPfromPAR::SetLIN_PAR(TEntity* v) { m_linPar = ElementHandle(v); }
TEntity* TCreateSKPfromPAR::ARE_SKP() const { return Held<TEntity>(m_areSkp); }
void TCreateSKPfromPAR::SetARE_SKP(TEntity* v) { m_areSkp = ElementHandle(v); }
TEntity* TCreateSKPfromPAR::LIN_SKP() const { return Held<TEntity>(m_linSkp); }
void TCreateSKPfromPAR::SetLIN_SKP(TEntity* v) { m_linSkp = ElementHandle(v); }
Tgis_ParcelModel* TCreateSKPfromPAR::ParcelModel() const { return Held<Tgis_ParcelModel>(m_model); }
void TCreateSKPfromPAR::SetParcelModel(Tgis_ParcelModel* v) { m_model = ElementHandle(v); }
TEntity* TCreateSKPfromPAR::FrameAreas() const { return Held<TEntity>(m_frame); }
void TCreateSKPfromPAR::SetFrameAreas(TEntity* v) { m_frame = ElementHandle(v); }

TRectEntityQTree* TCreateSKPfromPAR::QT() const
{
    // The tree counts only while it is still a child of this tool; one that was taken out of the
    // tool reads as none, even if the element itself still exists.
    auto* qt = Held<TRectEntityQTree>(m_qt);
    return qt && const_cast<TCreateSKPfromPAR*>(this)->IndexOf(qt) >= 0 ? qt : nullptr;
}

void TCreateSKPfromPAR::SetQT(TRectEntityQTree* v)
{
    TRectEntityQTree* old = QT();
    // Without this test, setting the same tree again would free it and then add the freed element.
    if (old == v) return;
    // The handle is cleared before the old tree is freed, so QT() gives null from here until a new
    // tree is in place. Passing null just drops the old tree.
    m_qt = 0;
    if (old) FreeElement(old);
    if (v) {
        AddElement(v);
        m_qt = ElementHandle(v);
    }
}

void TCreateSKPfromPAR::Say(const QString& text) { dx::ui::ui().message(Comment + kCrLf + text); }

// Parts of one cadastral area whose keys are equal share a group. With no tree, UseKATPAR_KOD on,
// a code of 13 and PUPFLc set under UsePUPFLc, the key is nl131v followed by the text of Vlastnik.
// Changing the order or the letters here changes the comments of the groups, since the key is
// stored there.
QString TCreateSKPfromPAR::KeyOf(Tgis_ParcelaCast* part)
{
    QString key;
    if (TRectEntityQTree* qt = QT()) {
        // Stays in the key when the part has no reference point or no frame holds it, so such
        // parts can still be grouped with each other.
        QString piece = QStringLiteral("l-1");
        double x = 0, y = 0;
        if (RefPoint(part, x, y)) {
            std::vector<TElement*> found;
            qt->QueryPoint(x, y, 0, found);
            // What the tree returns is tested once more against the frame's own shape. The first
            // hit wins, so where frames overlap the order of the query result decides.
            for (TElement* e : found)
                if (auto* frame = dynamic_cast<TGeometryElement*>(e); frame && frame->IsHitByXY(x, y, 0)) {
                    piece = QStringLiteral("l") + frame->GetName();
                    break;
                }
        }
        key = piece;
    } else {
        key = QStringLiteral("nl");
    }
    if (UseKATPAR_KOD) key += QString::number(part->KATPAR_KOD);
    if (UseSuperID) key += QString::number(part->SuperID);
    // UsePUPFLc takes the flag of the part and goes before UsePUPFL, which takes the flag of the
    // whole parcel. With both set, only the part's flag enters the key.
    if (UsePUPFLc)
        key += part->PUPFLc ? QStringLiteral("1") : QStringLiteral("2");
    else if (UsePUPFL)
        key += part->GetParcela() && part->GetParcela()->PUPFL ? QStringLiteral("1") : QStringLiteral("2");
    for (const QString& name : CommaText(ByPropertyList)) key += part->GetPropertyStringByName(name);
    key += QStringLiteral("v") + part->GetPropertyStringByName(QStringLiteral("Vlastnik"));
    return key;
}

void TCreateSKPfromPAR::DoIt()
{
    TEntity* arePar = ARE_PAR();
    TEntity* areSkp = ARE_SKP();
    TEntity* linSkp = LIN_SKP();
    Tgis_ParcelModel* model = ParcelModel();
    // Later tests overwrite earlier ones, so a single name is reported even if several inputs are
    // missing. LIN_PAR is not among them: without it the groups are still formed, only no areas
    // are drawn.
    QString missing;
    if (!arePar) missing = QStringLiteral("ARE_PAR");
    if (!areSkp) missing = QStringLiteral("ARE_SKP");
    if (!linSkp) missing = QStringLiteral("LIN_SKP");
    if (!model) missing = QStringLiteral("Model parcel");
    if (!missing.isEmpty()) {
        Say(QStringLiteral("Povinný parametr ") + missing + QStringLiteral(" chybí"));
        return;
    }
    StartProgress(Comment, 0, 0);

    // The tree of an earlier run must go first, because KeyOf looks only at whether a tree exists.
    // In simple mode, or when there are no frames, none is set and the keys start with nl.
    SetQT(nullptr);
    if (!SimpleKatparMode) {
        TEntity* frames = FrameAreas();
        if (frames && frames->Count() > 0) {
            auto* qt = new TRectEntityQTree();
            for (int i = 0; i < frames->Count(); ++i) qt->Extend(frames->Get(i));
            SetQT(qt);
        } else {
            dx::ui::ui().message(QStringLiteral("Nebyly nalezeny žádné referenční plochy (Revíry)") + kCrLf
                + QStringLiteral("skupiny budou tvořeny pouze na zákl. KATPAR_KOD a Katastru"));
        }
    }
    // Done before the grouping, which sends parts with ParZar off to group 0; after it the reset
    // would come too late to bring them back.
    if (ResetParZar)
        for (int i = 0; i < arePar->Count(); ++i)
            if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(arePar->Get(i))) part->ParZar = true;

    if (arePar->Count() == 0) {
        Say(QStringLiteral("Nemohu v zadané vrstvě nalézt žádné parcely!"));
        EndProgress();
        return;
    }
    SetProgressText(QStringLiteral("Kontrola parcel"));
    // Parts without a cadastral area stop the run only if that holds for the whole layer. With 3
    // of 10 lacking one, the user gets a message and the work goes on.
    int withoutArea = 0;
    for (int i = 0; i < arePar->Count(); ++i) {
        TElement* e = arePar->Get(i);
        auto* part = dynamic_cast<Tgis_ParcelaCast*>(e);
        if (!part) {
            Say(QStringLiteral(
                    "údajná vrstva parcel neobsahuje parcely(resp.části parcel), ale objekty typu ")
                + (e ? e->ClassName() : QString()));
            EndProgress();
            return;
        }
        if (!part->GetKatastr()) ++withoutArea;
        QCoreApplication::processEvents();
    }
    if (withoutArea == arePar->Count()) {
        Say(QStringLiteral("žádná z parcel nemá přiřazen katastr - operace končí!"));
        EndProgress();
        return;
    }
    if (withoutArea > 0)
        Say(QString::number(withoutArea) + QStringLiteral(" z ") + QString::number(arePar->Count())
            + QStringLiteral(" parcel nemá přiřazen katastr!"));

    SetProgressText(QStringLiteral("Rušení stávajících skupin Plochy ..."));
    // The checks of the parcel layer come before this point, so a layer that is empty or holds
    // other objects ends the run with the old group layers still filled.
    areSkp->FreeAll();
    SetProgressText(QStringLiteral("Rušení stávajících skupin Linie ..."));
    linSkp->FreeAll();
    if (model->Count() == 0) {
        Say(QStringLiteral("Model parcel není modelem parcel nebo neobsahuje žádné katastry!"));
        EndProgress();
        return;
    }
    // Shows the index counted from 0 against the last index, so the first of three areas reads
    // 0/2, followed by its number.
    auto areaText = [&](int i, Tgis_Katastr* k) {
        return QStringLiteral("katastr ") + QString::number(i) + QLatin1Char('/')
            + QString::number(model->LastIndex()) + QStringLiteral(" č.") + QString::number(k->Cislo);
    };
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        SetProgressText(QStringLiteral("Změna struktury dle Parametru... ") + areaText(i, k));
        // The old groups have to be gone before the first lookup by key, or parts would join
        // groups left from the previous run.
        if (Tgis_SkupinyParcel* old = k->SkupinyParcel()) old->FreeAll();
        Tgis_KParcely* parcels = k->Parcely();
        if (parcels && parcels->Count() > 0) {
            model->SetActualKatastr(k);
            for (int p = 0; p < parcels->Count(); ++p) {
                auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(p));
                for (int c = 0; parcel && c < parcel->PartCount(); ++c) {
                    Tgis_ParcelaCast* part = parcel->Part(c);
                    if (!part) continue;
                    Tgis_SkupinaParcel* g = nullptr;
                    // Each key gets its group when the first part with that key turns up. Parts
                    // that do not count are gathered in group 0 without a key being made for them.
                    if (part->ParZar) {
                        const QString key = KeyOf(part);
                        g = k->GetSkupinaParcelComment(key);
                        if (!g) g = k->CreateSkupinaParcelComment(key);
                        // A provisional number that sets keyed groups apart from group 0. A group
                        // left at 0 would be passed over by the numbering below and could be taken
                        // for the group of the excluded parts.
                        g->Cislo = 1;
                    } else {
                        g = k->GetSkupinaParcelCislo(0);
                        if (!g) g = k->CreateSkupinaParcelCislo(0);
                        g->Comment = QStringLiteral("NPZ");
                    }
                    part->SetSkupinaParcel(g);
                    // Each part writes its code into the group, so the last part visited decides.
                    // With UseKATPAR_KOD on, the code is in the key too.
                    g->KATPAR_KOD = part->KATPAR_KOD;
                    QCoreApplication::processEvents();
                }
            }
        }
        Tgis_SkupinyParcel* groups = k->SkupinyParcel();
        // Numbers start again at 1 in each cadastral area, and group 0 uses none up: a keyed
        // group, group 0 and another keyed group become 1, 0 and 2.
        qint32 counter = 1;
        for (int j = 0; groups && j < groups->Count(); ++j) {
            auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j));
            if (!g) continue;
            if (g->Cislo != 0) {
                // The number comes from the group's first part instead of the counter. A text that
                // is no number gives 0, and a group without parts keeps its provisional 1.
                if (!NumberByProperty.isEmpty()) {
                    if (Tgis_ParcelaCast* first = g->GetFirstParCast())
                        g->Cislo = first->GetPropertyStringByName(NumberByProperty).trimmed().toInt();
                } else {
                    g->Cislo = counter++;
                }
            }
            g->Barva = SKPColor;
            g->Znacka = 1;
            if (auto* layer = dynamic_cast<TRectEntity*>(areSkp))
                layer->AddAndUpdateRect(g);
            else
                areSkp->AddElement(g);
        }
    }
    if (auto* layer = dynamic_cast<TRectEntity*>(areSkp)) layer->ResetAndUpdate();

    // The search for small parts judges them together with their neighbours in the same group, so
    // it can run only after the groups have been assigned above.
    if (SolveParZar) {
        SetProgressText(QStringLiteral("Solve parzar: plochy"));
        {
            TFindParcelyNoParZar exclusion;
            // In test mode parts that are not small keep their flag. Otherwise the search would
            // switch ParZar back on for large parts that were excluded before.
            exclusion.Test = true;
            exclusion.SetInput(arePar);
            exclusion.DoIt();
            exclusion.SetInput(nullptr);
        }
        if (ParzarByKATPAR_KOD13) {
            SetProgressText(QStringLiteral("Solve parzar: plochy KATPAR_KOD 13"));
            // These parts are excluded whatever their size, after the search, so that its result
            // cannot bring them back.
            for (int i = 0; i < arePar->Count(); ++i)
                if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(arePar->Get(i));
                    part && part->KATPAR_KOD == 13)
                    part->ParZar = false;
        }
        // Parts excluded just now still sit in the group of their key and are moved to group 0 of
        // their own cadastral area. The other groups keep the numbers they already have, even if
        // one of them loses its last part here.
        for (int i = 0; i < model->Count(); ++i) {
            auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
            if (!k || !k->Parcely()) continue;
            SetProgressText(QStringLiteral("PARZAR false do 0:") + areaText(i, k));
            for (int p = 0; p < k->Parcely()->Count(); ++p) {
                auto* parcel = dynamic_cast<Tgis_Parcela*>(k->Parcely()->Get(p));
                for (int c = 0; parcel && c < parcel->PartCount(); ++c) {
                    Tgis_ParcelaCast* part = parcel->Part(c);
                    if (!part || part->ParZar) continue;
                    Tgis_SkupinaParcel* zero = k->GetSkupinaParcelCislo(0);
                    if (!zero) zero = k->CreateSkupinaParcelCislo(0);
                    part->SetSkupinaParcel(zero);
                }
            }
        }
    }
    if (LIN_PAR()) BuildGroupAreas(model);
    model->UpdateAll();
    EndProgress();
    dx::ui::ui().message(QStringLiteral("Operace se podařila ..."));
    // Only a run that gets this far announces the change; the early returns above post nothing.
    auto* changed = new TKavraMessage();
    changed->CreateAll(kModelChanged, this, nullptr, nullptr, false);
    PostToMainTool(changed);
}

namespace {

// The part whose shape holds the point, looked up through the parcels of
// every cadastral area; none.
Tgis_ParcelaCast* PartAt(Tgis_ParcelModel* model, double x, double y)
{
    // The first match in model order is taken. Each call may walk through all parts of the model,
    // and BuildGroupAreas makes one call per built area.
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        Tgis_KParcely* parcels = k ? k->Parcely() : nullptr;
        for (int p = 0; parcels && p < parcels->Count(); ++p) {
            auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(p));
            for (int c = 0; parcel && c < parcel->PartCount(); ++c) {
                Tgis_ParcelaCast* part = parcel->Part(c);
                auto* shape = part && !part->NoGeometry() ? dynamic_cast<TAreaElement*>(part->GetGeometry())
                                                          : nullptr;
                if (shape && shape->XYIsInside(x, y)) return part;
            }
        }
    }
    return nullptr;
}

// A part whose reference point lies inside the area; none.
Tgis_ParcelaCast* PartInside(Tgis_ParcelModel* model, TAreaElement* area)
{
    // The reverse of PartAt: here the part's point is tested against the area. It helps when two
    // parts 10 m wide form one area and its label point falls at x = 10, on the line between them.
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        Tgis_KParcely* parcels = k ? k->Parcely() : nullptr;
        for (int p = 0; parcels && p < parcels->Count(); ++p) {
            auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(p));
            for (int c = 0; parcel && c < parcel->PartCount(); ++c) {
                Tgis_ParcelaCast* part = parcel->Part(c);
                double x = 0, y = 0;
                if (part && RefPoint(part, x, y) && area->XYIsInside(x, y)) return part;
            }
        }
    }
    return nullptr;
}

// A copy of an Orvik line with a shape of its own (the same vertices).
TOrvikLineElement* CopyLine(TOrvikLineElement* line)
{
    // The copy gets its own shape because areas are entered as owners of the shapes they are built
    // from. With a shared shape, the group areas would show up as owners of the parcel lines. A
    // line whose shape is no polyline gives null and is left out by the caller.
    auto* shape = dynamic_cast<TPolyLineElement*>(line->GetGeometry());
    if (!shape) return nullptr;
    auto* copy = dynamic_cast<TOrvikLineElement*>(CloneElement(line));
    if (!copy) return nullptr;
    auto* copyShape = new TPolyLineElement();
    const auto coords = shape->CoordsView();
    copyShape->SetCoords(std::vector<TDoubleCoord>(coords.begin(), coords.end()));
    copyShape->RecalculateRect();
    copy->SetGeometry(copyShape);
    return copy;
}

}  // namespace

// Needs the parts' groups and ParZar flags in their final state, since both the choice of border
// lines and the assignment of the built areas read them.
void TCreateSKPfromPAR::BuildGroupAreas(Tgis_ParcelModel* model)
{
    TEntity* linPar = LIN_PAR();
    TEntity* linSkp = LIN_SKP();
    TEntity* areSkp = ARE_SKP();
    SetProgressText(QStringLiteral("Tvorba geometrického obrazu"));

    // The parcel lines that border groups, copied into the group lines.
    THraniceSKPTestTool test;
    // With the flag on, a part that does not count no longer belongs to its neighbour's inside, so
    // the line between the two becomes a border although both are in one group.
    test.UseParZar = SolveParZar;
    std::vector<TOrvikLineElement*> borders;
    for (int i = 0; i < linPar->Count(); ++i) {
        auto* line = dynamic_cast<TOrvikLineElement*>(linPar->Get(i));
        if (!line) continue;
        test.SetInput(line->GetGeometry());
        test.DoIt();
        // Result is true for a line inside a group, and also for one no area is built from; both
        // are left out. Four parcels in a row have 13 lines, and if the first two share a group,
        // 12 of them are borders.
        if (!test.Result) borders.push_back(line);
    }
    test.SetInput(nullptr);
    for (TOrvikLineElement* line : borders)
        if (TOrvikLineElement* copy = CopyLine(line)) linSkp->AddElement(copy);
    if (auto* rect = dynamic_cast<TRectEntity*>(linSkp)) rect->ResetAndUpdate();

    TAreasFromClearLines build;
    build.SetInput(linSkp);
    build.DoIt();
    // The built areas pass to this pointer, and the tool's links to them and to the line layer are
    // cleared before it goes out of scope.
    std::unique_ptr<TElement> built(build.Output());
    build.SetOutput(nullptr);
    build.SetInput(nullptr);
    model->UpdateAll();

    auto* areas = dynamic_cast<TEntity*>(built.get());
    for (int i = 0; areas && i < areas->Count(); ++i) {
        auto* a = dynamic_cast<TAreaElement*>(areas->Get(i));
        if (!a) continue;
        Tgis_ParcelaCast* p = PartAt(model, a->AbsRefX(), a->AbsRefY());
        // A label point on a line between two parts finds none: then a part
        // whose own label point lies in the area.
        if (!p) p = PartInside(model, a);
        Tgis_SkupinaParcel* g = p ? p->GetSkupinaParcel() : nullptr;
        // The area of an excluded part goes to no group, so group 0 stays without a shape. With
        // SolveParZar off, group 0 is drawn like the others.
        if (SolveParZar && p && !p->ParZar) g = nullptr;
        if (!g) continue;
        // The first area built for a group becomes its shape. In simple mode further areas join it
        // as a multi-area; otherwise each further one is split off into a group of its own below.
        if (SimpleKatparMode || g->NoGeometry()) {
            g->AddGeometry(a);
            g->KATPAR_KOD = p->KATPAR_KOD;
            continue;
        }
        Tgis_Katastr* k = g->GetKatastr();
        if (!k) continue;
        auto* n = new Tgis_SkupinaParcel();
        k->AddSkupinaParcel(n);
        // The count is taken after the new group has been added: with two groups before, the new
        // one gets 3. Group 0 is included in the count if there is one.
        n->Cislo = k->SkupinyParcel()->Count();
        n->KATPAR_KOD = g->KATPAR_KOD;
        n->Barva = g->Barva;
        n->Znacka = g->Znacka;
        // A third separate area is split from the same g, whose comment is unchanged, so it gets a
        // single plus sign too and differs from the second by its number.
        n->Comment = g->Comment + QStringLiteral("+");
        n->AddGeometry(a);
        if (auto* layer = dynamic_cast<TRectEntity*>(areSkp))
            layer->AddAndUpdateRect(n);
        else
            areSkp->AddElement(n);
        // The parts of g whose reference point lies in the new area move.
        std::vector<Tgis_ParcelaCast*> moving;
        // Parts are first collected and moved only after both walks, since a move changes the
        // lists of g that are being walked. The search in moving keeps a part that is reached
        // through both lists from being entered twice.
        const auto take = [&](Tgis_ParcelaCast* part) {
            double x = 0, y = 0;
            if (part && !part->NoGeometry() && RefPoint(part, x, y) && a->IsHitByXY(x, y, 0)
                && std::find(moving.begin(), moving.end(), part) == moving.end())
                moving.push_back(part);
        };
        // A group holds whole parcels and single parts in separate lists, and either may be
        // missing, so both have to be looked through.
        if (Tgis_Parcely* whole = g->Parcely())
            for (int j = whole->Count() - 1; j >= 0; --j)
                if (auto* parcel = dynamic_cast<Tgis_Parcela*>(whole->Get(j)))
                    for (int c = parcel->PartCount() - 1; c >= 0; --c) take(parcel->Part(c));
        if (Tgis_ParCasti* single = g->ParCasti())
            for (int j = single->Count() - 1; j >= 0; --j)
                take(dynamic_cast<Tgis_ParcelaCast*>(single->Get(j)));
        for (Tgis_ParcelaCast* part : moving) part->SetSkupinaParcel(n);
    }
    model->UpdateAll();
    // The container is freed only here because the loop takes its areas from it. Those given to
    // groups live on as the groups' shapes.
    built.reset();
}

// ------------------------------------------------------------ TTestTool

KAVRA_IMPLEMENT(TTestTool, "E_Katastr")

void TTestTool::DescribeClass(TClassBuilder<TTestTool>& b)
{
    using E = TTestTool;
    b.prop(
        "AreasEntity", [](E* e) { return e->AreasEntity(); }, [](E* e, TEntity* v) { e->SetAreasEntity(v); });
    b.prop(
        "LinesEntity", [](E* e) { return e->LinesEntity(); }, [](E* e, TEntity* v) { e->SetLinesEntity(v); });
    b.prop(
        "AreaColor", [](E* e) { return e->AreaColor; }, [](E* e, qint32 v) { e->AreaColor = v; });
}

TEntity* TTestTool::AreasEntity() const { return Held<TEntity>(m_areas); }
void TTestTool::SetAreasEntity(TEntity* v) { m_areas = ElementHandle(v); }
TEntity* TTestTool::LinesEntity() const { return Held<TEntity>(m_lines); }
void TTestTool::SetLinesEntity(TEntity* v) { m_lines = ElementHandle(v); }

// Looks at the owners of the line's shape, not of the line itself, because areas are tied to the
// shape. A line without a shape counts as unused.
bool TTestTool::UsedByArea(TElement* line)
{
    auto* orvik = dynamic_cast<TOrvikLineElement*>(line);
    TGeometry* shape = orvik ? orvik->GetGeometry() : nullptr;
    for (int i = 0; shape && i < shape->GetOwnersCount(); ++i)
        if (dynamic_cast<TAreaElement*>(shape->GetOwnerEntity(i))) return true;
    return false;
}

// The parcels must go before the lines: deleting a parcel takes its area off the shapes of its
// edges, and only then can a line be seen to be unused. With two parcels side by side and one
// deleted, its three outer edges go and the shared edge stays.
void TTestTool::DoIt()
{
    FreedAreas = 0;
    FreedLines = 0;
    TEntity* areas = AreasEntity();
    TEntity* lines = LinesEntity();
    // An empty area layer ends the run here, so the line layer is not emptied just because no
    // areas are loaded.
    if (!areas || !lines || areas->Count() == 0) return;
    StartProgress(QStringLiteral("Rušení parcel se špatnou barvou"), 0, areas->LastIndex());
    int walked = 0;
    // Walking from the end keeps the indexes still to come valid when a parcel is deleted and
    // drops out of the layer.
    for (int i = areas->LastIndex(); i >= 0; --i) {
        // The list may have shrunk by more than one element since the last round, for instance
        // while pending messages were processed; indexes past its end are then skipped.
        if (i > areas->LastIndex()) continue;
        auto* parcel = dynamic_cast<Tgis_Parcela*>(areas->Get(i));
        if (!parcel) continue;
        ++walked;
        if (parcel->Barva == AreaColor) {
            delete parcel;
            ++FreedAreas;
        }
        SetProgress(walked);
        SetProgressText(
            QStringLiteral("plochy ") + QString::number(i) + QLatin1Char('/') + QString::number(FreedAreas));
        if (i % 50 == 0) ProcessPendingMessages();
    }
    if (lines->Count() > 0) {
        SetMaxProgress(lines->LastIndex());
        walked = 0;
        for (int i = lines->LastIndex(); i >= 0; --i) {
            if (i > lines->LastIndex()) continue;
            TElement* line = lines->Get(i);
            // The first element from the end that is no Orvik line ends the walk, so everything
            // before it stays, used or not. In the parcel loop above, other elements are only
            // passed over.
            if (!dynamic_cast<TOrvikLineElement*>(line)) break;
            ++walked;
            if (!UsedByArea(line)) {
                lines->FreeElement(line);
                ++FreedLines;
            }
            SetProgress(walked);
            SetProgressText(QStringLiteral("linie ") + QString::number(i) + QLatin1Char('/')
                + QString::number(FreedLines));
            if (i % 50 == 0) ProcessPendingMessages();
        }
    }
    EndProgress();
}
