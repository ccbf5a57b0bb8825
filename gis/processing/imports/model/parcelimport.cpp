/*
 * Turns a cadastral map drawing into parcels by matching each number text to the area it lies in.
 * DoIt checks the settings, reads the drawing into level entities, takes lines and texts from the
 * chosen levels, optionally moves them into the national grid, traces areas from the lines and
 * makes one parcel per matched text. The stages pass their results on through handles in the tool,
 * so they have to run in that order, and a nonzero Error keeps the later ones from starting. Texts
 * travel as TtmpText, whose reference point decides the area they belong to.
 */
#include "gis/processing/imports/model/parcelimport.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/qtree.h"
#include "gis/processing/imports/dgnfile.h"
#include "gis/processing/imports/model/dgnimport.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/processing/imports/vgifile.h"
#include "gis/render/textdocument.h"
#include "gis/topology/areabuild.h"
#include "gis/units/parcels.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

constexpr int kRunScript = 112;

// Links to other elements are kept as numeric handles and resolved on each use. The result is null
// when the handle yields no element or one that is not a T, so callers test it before use.
template <class T> T* Held(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

// Empty items are dropped, so "5,,7" gives 5 and 7. Blanks around an item stay in and are trimmed
// later by GetLevel.
QStringList Numbers(const QString& list) { return list.split(QLatin1Char(','), Qt::SkipEmptyParts); }

// An integer of a text, 0 when it is none.
qint32 IntOf(const QString& text)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

// ---- the temporary text

KAVRA_IMPLEMENT(TtmpText, "E_Katastr")

void TtmpText::DescribeClass(TClassBuilder<TtmpText>& b)
{
    using E = TtmpText;
    b.prop(
        "Text", [](E* e) { return e->Text; }, [](E* e, const QString& v) { e->Text = v; });
    b.prop(
        "FontCode", [](E* e) { return e->FontCode; }, [](E* e, qint32 v) { e->FontCode = v; });
    b.prop(
        "FontName", [](E* e) { return e->FontName; }, [](E* e, const QString& v) { e->FontName = v; });
    // Only the low four bits are kept, so a value of 18 is stored as 2.
    b.prop(
         "FontStyle", [](E* e) { return qint32(e->FontStyle); },
         [](E* e, qint32 v) { e->FontStyle = quint8(v & 15); })
        .asSet(textdoc::FontStyleInfo());
    b.prop(
        "TextColor", [](E* e) { return e->TextColor; }, [](E* e, qint32 v) { e->TextColor = v; });
    b.prop(
        "TextHeight", [](E* e) { return e->TextHeight; }, [](E* e, double v) { e->TextHeight = v; });
    b.prop(
        "TextSize", [](E* e) { return e->TextSize; }, [](E* e, double v) { e->TextSize = v; });
    b.prop(
        "TextAngle", [](E* e) { return e->TextAngle; }, [](E* e, double v) { e->TextAngle = v; });
}

void TtmpText::PlaceAt(double x, double y)
{
    // The rectangle has no extent, since both corners are the point itself. It is set together
    // with the reference point so that the two agree.
    SetByDoubleRect(TDoubleRect {x, y, x, y});
    SetAbsRefX(x);
    SetAbsRefY(y);
}

// ---- the design-file builder

KAVRA_IMPLEMENT(TCreateParcelModelFromDGN, "E_Katastr")

void TCreateParcelModelFromDGN::DescribeClass(TClassBuilder<TCreateParcelModelFromDGN>& b)
{
    using E = TCreateParcelModelFromDGN;
    // The getter hands back whatever element is stored, even one of another class, while
    // ParcelModel() gives null for it. That difference is what CHeckProperties reports as a
    // missing or wrong model.
    b.prop(
         "ParcelModel", [](E* e) { return static_cast<TElement*>(ElementFromHandle(e->m_model)); },
         [](E* e, TElement* v) { e->SetParcelModel(v); })
        .never();
    b.prop(
         "ARE_PAR", [](E* e) { return e->ARE_PAR(); }, [](E* e, TEntity* v) { e->SetARE_PAR(v); })
        .never();
    b.prop(
         "LIN_PAR", [](E* e) { return e->LIN_PAR(); }, [](E* e, TEntity* v) { e->SetLIN_PAR(v); })
        .never();
    b.prop(
         "LIN_PARSLU", [](E* e) { return e->LIN_PARSLU(); }, [](E* e, TEntity* v) { e->SetLIN_PARSLU(v); })
        .never();
// These macros publish a field under its own identifier, so renaming a field also renames the
// property that scripts use.
#define DX_TEXT(Name)                                                                                        \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, const QString& v) { e->Name = v; });
#define DX_INT(Name)                                                                                         \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, qint32 v) { e->Name = v; });
#define DX_FLAG(Name)                                                                                        \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, bool v) { e->Name = v; });
    DX_TEXT(ParcelyLevels)
    DX_TEXT(KatastrLevels)
    DX_TEXT(TextParcelyLevel)
    DX_TEXT(TextStavebniLevel)
    DX_TEXT(TextKatastrLevel)
    DX_TEXT(FileName)
    DX_FLAG(WithOutDialog)
    DX_INT(Lin_ParcelaGroup)
    DX_INT(Lin_ParcelaColor)
    DX_INT(Lin_ParcelaSymbol)
    DX_INT(Lin_KatastrGroup)
    DX_INT(Lin_KatastrColor)
    DX_INT(Lin_KatastrSymbol)
    DX_INT(Lin_BudovaGroup)
    DX_INT(Lin_BudovaColor)
    DX_INT(Lin_BudovaSymbol)
    DX_INT(Lin_DPMGroup)
    DX_INT(Lin_DPMColor)
    DX_INT(Lin_DPMSymbol)
    DX_INT(Are_ParcelaColor)
    DX_INT(KU_KOD)
    DX_INT(CoordinateSystem)
    DX_FLAG(TrafoRequired)
    DX_FLAG(TrafoFinished)
    DX_TEXT(UserDialog)
    DX_FLAG(Test)
    DX_INT(TXErr)
    b.prop(
         "Gusterberg", [](E* e) { return e->Gusterberg(); }, [](E* e, TMaps_SK* v) { e->SetGusterberg(v); })
        .never();
    b.prop(
         "Stepan", [](E* e) { return e->Stepan(); }, [](E* e, TMaps_SK* v) { e->SetStepan(v); })
        .never();
}

TMaps_SK* TCreateParcelModelFromDGN::Gusterberg() const { return Held<TMaps_SK>(m_gusterberg); }
void TCreateParcelModelFromDGN::SetGusterberg(TMaps_SK* v) { m_gusterberg = ElementHandle(v); }
TMaps_SK* TCreateParcelModelFromDGN::Stepan() const { return Held<TMaps_SK>(m_stepan); }
void TCreateParcelModelFromDGN::SetStepan(TMaps_SK* v) { m_stepan = ElementHandle(v); }

TTransformationTable* TCreateParcelModelFromDGN::TrafoTable()
{
    // The handle is resolved anew on each call, so a table is made again if the earlier one no
    // longer resolves.
    if (auto* t = Held<TTransformationTable>(m_trafoTable)) return t;
    auto* t = new TTransformationTable();
    t->SetName(QStringLiteral("TrafoTable"));
    AddElement(t);
    m_trafoTable = ElementHandle(t);
    return t;
}

TTransformation_Kolinearni2D* TCreateParcelModelFromDGN::Trafo()
{
    if (auto* t = Held<TTransformation_Kolinearni2D>(m_trafo)) return t;
    auto* t = new TTransformation_Kolinearni2D();
    AddElement(t);
    m_trafo = ElementHandle(t);
    return t;
}

// Each point is looked up in the chosen grid's sheets and moved by a transformation fitted to the
// four corners of its sheet. The lines go first and the texts after them, through the same lambda,
// so both end up in the same coordinates and the texts still fall into their areas.
void TCreateParcelModelFromDGN::Transform()
{
    if (!TrafoRequired) return;
    // 2 selects the Gusterberg sheets and 3 the Stepan sheets. With another value, or with the
    // chosen element not set, the drawing stays as it is and TrafoFinished is not touched.
    TMaps_SK* grid = CoordinateSystem == 2 ? Gusterberg() : CoordinateSystem == 3 ? Stepan() : nullptr;
    if (!grid) return;
    // Remembers the sheet the transformation is fitted to, so the table is rebuilt only when a
    // point falls on a different sheet than the one before it.
    TMap_SK* current = nullptr;
    // The point moved into the national grid; false ends the whole
    // transformation (what was moved stays moved).
    auto move = [&](double& x, double& y) {
        TMap_SK* sheet = grid->GetMapByXY_SK(x, y);
        if (!sheet) return false;
        if (sheet != current) {
            current = sheet;
            TTransformationTable* table = TrafoTable();
            // The corners of the previous sheet have to go first, otherwise the fit would mix the
            // points of two sheets.
            table->HardFreeAll();
            const dx::sheets::TSheetExtent e = dx::sheets::SheetExtentSK(sheet->Sheet());
            const dx::sheets::TSheetSK& s = sheet->Sheet();
            // Each row pairs a corner of the sheet's extent (zX, zY) with the matching corner of
            // the sheet itself (cX, cY). Both halves must run in the same order: row 0 ties MinX,
            // MaxY to c1 and becomes point 1, row 3 ties MinX, MinY to c4 and becomes point 4.
            const double pairs[4][4] = {{e.MinX, e.MaxY, s.c1.x, s.c1.y}, {e.MaxX, e.MaxY, s.c2.x, s.c2.y},
                {e.MaxX, e.MinY, s.c3.x, s.c3.y}, {e.MinX, e.MinY, s.c4.x, s.c4.y}};
            for (int i = 0; i < 4; ++i) {
                auto* p = new TIDBod();
                p->Cislo = i + 1;
                p->zX = pairs[i][0];
                p->zY = pairs[i][1];
                p->cX = pairs[i][2];
                p->cY = pairs[i][3];
                table->AddElement(p);
            }
            Trafo()->SetTransformationTable(table);
            if (Trafo()->Error != 0) return false;
        }
        double X = 0, Y = 0;
        Trafo()->TransformXY(x, y, X, Y);
        x = X;
        y = Y;
        return true;
    };
    TEntity* linPar = LIN_PAR();
    for (int i = 0; linPar && i < linPar->Count(); ++i) {
        auto* g = dynamic_cast<TGeometryElement*>(linPar->Get(i));
        auto* shape = g ? dynamic_cast<TPolyLineElement*>(g->GetGeometry()) : nullptr;
        if (!shape) continue;
        // The points are changed in a copy and set back as a whole. The rectangle and label
        // properties are derived from them, so they are recalculated after SetCoords, also when a
        // point could not be moved.
        std::vector<TDoubleCoord> coords(shape->CoordsView().begin(), shape->CoordsView().end());
        bool stop = false;
        for (TDoubleCoord& c : coords)
            if (!move(c.X, c.Y)) {
                stop = true;
                break;
            }
        shape->SetCoords(std::move(coords));
        shape->RecalculateRect();
        shape->CalculateLabelProps();
        g->ResetAndUpdate();
        if (stop) return;
    }
    TEntity* texts = Texts();
    for (int i = 0; texts && i < texts->Count(); ++i)
        if (auto* t = dynamic_cast<TtmpText*>(texts->Get(i))) {
            double x = t->X(), y = t->Y();
            if (!move(x, y)) return;
            t->PlaceAt(x, y);
        }
    // Reached only when every line and text has been gone through; an early return leaves the flag
    // as it was.
    TrafoFinished = true;
}

Tgis_ParcelModel* TCreateParcelModelFromDGN::ParcelModel() const { return Held<Tgis_ParcelModel>(m_model); }
void TCreateParcelModelFromDGN::SetParcelModel(TElement* v)
{
    // The model is also the tool's output, so both are set together.
    m_model = ElementHandle(v);
    SetOutput(v);
}
TEntity* TCreateParcelModelFromDGN::ARE_PAR() const { return Held<TEntity>(m_arePar); }
void TCreateParcelModelFromDGN::SetARE_PAR(TEntity* v) { m_arePar = ElementHandle(v); }
TEntity* TCreateParcelModelFromDGN::LIN_PAR() const { return Held<TEntity>(m_linPar); }
void TCreateParcelModelFromDGN::SetLIN_PAR(TEntity* v) { m_linPar = ElementHandle(v); }
TEntity* TCreateParcelModelFromDGN::LIN_PARSLU() const { return Held<TEntity>(m_linParslu); }
void TCreateParcelModelFromDGN::SetLIN_PARSLU(TEntity* v) { m_linParslu = ElementHandle(v); }
TRectEntity* TCreateParcelModelFromDGN::DGN() const { return Held<TRectEntity>(m_dgn); }
TEntity* TCreateParcelModelFromDGN::Texts() const { return Held<TEntity>(m_texts); }
TEntity* TCreateParcelModelFromDGN::Areas() const { return Held<TEntity>(m_areas); }

TEntity* TCreateParcelModelFromDGN::GetLevel(const QString& level) const
{
    TRectEntity* dgn = DGN();
    // A blank level number means the level is not used and gives null without a search. Otherwise
    // " 12 " looks for the child named "Level 12".
    if (!dgn || level.trimmed().isEmpty()) return nullptr;
    return dynamic_cast<TEntity*>(dgn->FindElementName(QStringLiteral("Level ") + level.trimmed()));
}

void TCreateParcelModelFromDGN::Fail(const QString& text)
{
    // This only records the failure. The calling method has to return by itself, and DoIt and
    // CreateModel test Error between stages.
    Error = 1;
    dx::ui::ui().message(text);
}

void TCreateParcelModelFromDGN::SetOwned(quint32& handle, TElement* value)
{
    // The old element is freed only if it is a child of this tool and is not the new value, so
    // setting the same element again keeps it alive. The handle is cleared before the freeing, so
    // it never refers to an element being destroyed. A null value just drops the old one.
    TElement* old = ElementFromHandle(handle);
    handle = 0;
    if (old && old != value && IndexOf(old) >= 0) FreeElement(old);
    if (value) {
        if (IndexOf(value) < 0) AddElement(value);
        handle = ElementHandle(value);
    }
}

void TCreateParcelModelFromDGN::Pump()
{
    // Pending events are handled in the middle of the import, so other code of the program may run
    // during this call. Without an application object nothing is done.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void TCreateParcelModelFromDGN::RunUserDialog()
{
    if (UserDialog.isEmpty()) return;
    // The command is posted and the event queue is then worked through twice, to give it a chance
    // to take effect before Transform reads the settings it may change.
    PostTextMsg(kRunScript, UserDialog);
    Pump();
    Pump();
}

TOrvikLineElement* TCreateParcelModelFromDGN::WrapLine(
    TPolyLineElement* shape, qint32 druh, qint32 barva, qint32 znacka)
{
    auto* line = new TOrvikLineElement();
    line->SetGeometry(shape);
    // The three codes are narrowed to 16 bits, so values above 32767 do not survive.
    line->Druh = qint16(druh);
    line->Barva = qint16(barva);
    line->Znacka = qint16(znacka);
    return line;
}

void TCreateParcelModelFromDGN::DoIt()
{
    // Both are reset so that a second run does not start with the error or the count of the first.
    TXErr = 0;
    Error = 0;
    CHeckProperties();
    if (Error == 0) OpenFile();
    // Progress starts only after the checks have passed. From there on every normal path runs to
    // EndProgress, even when reading or building fails.
    if (Error != 0) return;
    StartProgress(QStringLiteral("Import Parcel z ") + FileName, 0, 0);
    SetProgressText(QStringLiteral("Načítání souboru..."));
    ReadData();
    if (Error == 0) {
        SetProgressText(QStringLiteral("Tvorba modelu ..."));
        CreateModel();
    }
    if (Error == 0) Finish();
    EndProgress();
}

void TCreateParcelModelFromDGN::CHeckProperties()
{
    // Returning here keeps it to one message per run. LIN_PARSLU is not checked, as it is optional
    // for this builder.
    if (!ParcelModel()) {
        Fail(QStringLiteral("Model parcel chybí nebo není modelem parcel, operace končí"));
        return;
    }
    if (!ARE_PAR() || !LIN_PAR())
        Fail(QStringLiteral("Povinný parametr ARE_PAR nebo LIN_PAR  chybí, operace končí"));
}

void TCreateParcelModelFromDGN::OpenFile()
{
    // Despite its name this opens nothing; it only makes sure that the path is an existing regular
    // file, which ReadData then reads.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        Fail(QStringLiteral("Soubor ") + FileName + QStringLiteral(" neexistuje, operace končí"));
}

void TCreateParcelModelFromDGN::ReadData()
{
    // The drawing of an earlier run is released before the new one is read, so the two are not
    // held at once and a failed read leaves no old drawing behind.
    SetOwned(m_dgn, nullptr);
    std::unique_ptr<TDGNImport> reader(new TDGNImport());
    reader->FileName = FileName;
    // PrepareParcelLines picks up only TtmpText elements from the text levels, so the reader is
    // asked for texts in that form.
    reader->AsTMPText = true;
    try {
        reader->DoIt();
    } catch (const std::exception&) {
        // What was read before the exception is taken over here and detached from the reader, so
        // it has a single owner and is deleted when the handler ends.
        std::unique_ptr<TElement> partial(reader->Output());
        reader->SetOutput(nullptr);
        Fail(QStringLiteral("při načítání souboru nastala neznámá katastrofa, operace končí!"));
        return;
    }
    // The drawing is fetched and the output detached before the reader is destroyed. The tool then
    // adopts it as a child through SetOwned.
    TRectEntity* dgn = reader->Levels();
    reader->SetOutput(nullptr);
    reader.reset();
    SetOwned(m_dgn, dgn);
}

void TCreateParcelModelFromDGN::CreateModel()
{
    PrepareParcelLines();
    // A test run ends here, with lines and texts prepared and transformed but no areas or parcels
    // made.
    if (Error != 0 || Test) return;
    BuildAreas();
    if (Error == 0) BuildParcels();
}

void TCreateParcelModelFromDGN::PrepareParcelLines()
{
    TEntity* linPar = LIN_PAR();
    // Collects the highest Y of all lines taken from both level lists. The start value lies far
    // below zero, so with no lines at all the result stays negative.
    double top = -5000000;
    auto lines = [&](const QString& list, qint32 druh, qint32 barva, qint32 znacka, const QString& caption) {
        SetProgressText(caption + list);
        for (const QString& n : Numbers(list)) {
            TEntity* level = GetLevel(n);
            if (!level) continue;
            for (int i = 0; i < level->Count(); ++i) {
                auto* line = dynamic_cast<TOrvikLineElement*>(level->Get(i));
                if (!line) continue;
                line->Druh = qint16(druh);
                line->Barva = qint16(barva);
                line->Znacka = qint16(znacka);
                top = std::max(top, line->MaxY());
                linPar->AddElement(line);
            }
        }
    };
    lines(ParcelyLevels, Lin_ParcelaGroup, Lin_ParcelaColor, Lin_ParcelaSymbol,
        QStringLiteral("Příprava linií parcel... vrstvy "));
    lines(KatastrLevels, Lin_KatastrGroup, Lin_KatastrColor, Lin_KatastrSymbol,
        QStringLiteral("Příprava linií katastru... vrstvy "));
    auto* texts = new TOwnerEntity();
    // The new collection replaces that of an earlier run, so its texts are not turned into parcels
    // again.
    SetOwned(m_texts, texts);
    SetProgressText(QStringLiteral("Příprava textů ... ") + TextParcelyLevel);
    auto collect = [&](const QString& level, bool building) {
        TEntity* l = GetLevel(level);
        if (!l) return;
        for (int i = 0; i < l->Count(); ++i)
            if (auto* t = dynamic_cast<TtmpText*>(l->Get(i))) {
                // The minus sign marks a building parcel and survives the number parsing: "123/4"
                // becomes "-123/4", which BuildParcels reads as number -123 and subnumber 4.
                if (building) t->Text.prepend(QLatin1Char('-'));
                texts->AddElement(t);
            }
    };
    collect(TextParcelyLevel, false);
    collect(TextStavebniLevel, true);
    if (TEntity* ku = GetLevel(TextKatastrLevel); ku && !ku->NoElements()) {
        // The first text of the level gives the cadastre code, and one that is not a number gives
        // 1. If the level has no such text, KU_KOD keeps the value set from outside.
        if (auto* t = dynamic_cast<TtmpText*>(ku->FindElementClass(&TtmpText::StaticClass()))) {
            bool ok = false;
            const qint32 v = t->Text.trimmed().toInt(&ok);
            KU_KOD = ok ? v : 1;
        }
    }
    // A Y above zero is taken as the sign of sheet coordinates: a highest Y of 1200 asks for the
    // transformation, one of -1000000 does not. It is set before the user's command runs, so the
    // command can still see or change it.
    TrafoRequired = top > 0;
    RunUserDialog();
    Transform();
    if (auto* r = dynamic_cast<TRectEntity*>(linPar)) r->ResetAndUpdate();
}

void TCreateParcelModelFromDGN::BuildAreas()
{
    SetProgressText(QStringLiteral("Tvorba ploch z liniové kresby ... ") + ParcelyLevels);
    TAreasFromClearLines build;
    // The input is the whole of LIN_PAR, so cadastre boundaries close areas just as parcel lines
    // do.
    build.SetInput(LIN_PAR());
    build.DoIt();
    TElement* out = build.Output();
    // The result is detached before the local builder goes out of scope, then kept by the tool as
    // its working entity.
    build.SetOutput(nullptr);
    SetOwned(m_areas, out);
}

void TCreateParcelModelFromDGN::BuildParcels()
{
    const QString caption = QStringLiteral("Tvorba parcel z ploch a textů ");
    SetProgressText(caption);
    Tgis_ParcelModel* model = ParcelModel();
    TEntity* areas = Areas();
    TEntity* texts = Texts();
    SetProgressText(caption + QStringLiteral("... pracovní struktura"));
    // The index narrows the search to areas near the text's point; the exact test on the shape
    // follows for each candidate.
    TRectEntityQTree qt;
    qt.SetName(QStringLiteral("Areas QT"));
    if (areas)
        for (int i = 0; i < areas->Count(); ++i) qt.Extend(areas->Get(i));
    SetProgressText(caption + QStringLiteral("... přenos atributů z textů"));
    // Zero means that no code was given or found, and 1 stands in for it. The cadastre and the
    // group are created before the first parcel because AssignParcelText passes neither of them
    // on.
    if (KU_KOD == 0) KU_KOD = 1;
    model->CreateKatastrCislo(KU_KOD);
    model->CreateSkupinaParcelCislo(1);
    const int n = texts ? texts->Count() : 0;
    SetMaxProgress(n);
    std::vector<TElement*> found;
    for (int i = 0; i < n; ++i) {
        // Progress and events are handled on every 50th text only, starting with the first.
        if (i % 50 == 0) {
            SetProgress(i);
            Pump();
        }
        auto* text = dynamic_cast<TtmpText*>(texts->Get(i));
        if (!text) continue;
        const double x = text->X(), y = text->Y();
        found.clear();
        qt.QueryPoint(x, y, 0, found);
        TElement* hit = nullptr;
        // The first area that really contains the point wins, so a text lying in overlapping areas
        // still gives one parcel.
        for (TElement* e : found)
            if (auto* r = dynamic_cast<TRectEntity*>(e); r && r->IsHitByXY(x, y, 0)) {
                hit = e;
                break;
            }
        if (!hit) {
            // Counts the texts that lie in no area, for the caller to read after the run. They
            // make no parcel, and the import goes on.
            ++TXErr;
            continue;
        }
        auto* area = dynamic_cast<TAreaElement*>(hit);
        if (!area) continue;
        // The area's reference point moves to where the number stood in the drawing.
        area->SetAbsRefX(x);
        area->SetAbsRefY(y);
        // The text is split at the first slash: "123/4" gives 123 and 4, while "123" gives 123 and
        // 0. A part that is not a whole number counts as 0, so "12a" gives 0 and "1/2/3" gives 1
        // and 0.
        const qsizetype slash = text->Text.indexOf(QLatin1Char('/'));
        const qint32 number = IntOf(slash < 0 ? text->Text : text->Text.left(slash));
        const qint32 sub = slash < 0 ? 0 : IntOf(text->Text.mid(slash + 1));
        AssignParcelText(text, number, area, sub);
    }
    qt.Empty();
    if (auto* r = dynamic_cast<TRectEntity*>(ARE_PAR())) r->ResetAndUpdate();
    // The model is updated once after all parcels are in, not for each one.
    model->UpdateAll();
}

void TCreateParcelModelFromDGN::AssignParcelText(
    TtmpText*, qint32 number, TAreaElement* area, qint32 subnumber)
{
    Tgis_ParcelModel* model = ParcelModel();
    // The part is requested right after its parcel, and CreateParCast is not told which parcel is
    // meant, so no other parcel may be created between the two calls. The text itself is not used
    // here, but overriding builders receive it.
    Tgis_Parcela* parcel = model->CreateParcelaCislo(number, subnumber, 0);
    if (!parcel) return;
    parcel->Barva = Are_ParcelaColor;
    parcel->Znacka = 1;
    Tgis_ParcelaCast* part = model->CreateParCast();
    if (!part) return;
    part->Barva = Are_ParcelaColor;
    part->Znacka = 1;
    part->AddGeometry(area);
    TEntity* arePar = ARE_PAR();
    // The membership test keeps a part that is already in ARE_PAR from being added twice.
    if (arePar->IndexOf(part) < 0) arePar->AddElement(part);
}

void RegisterParcelImportClasses()
{
    static bool done = false;
    if (done) return;
    // The flag is set before the registrations, so a repeated or nested call does nothing.
    done = true;
    RegisterTransformationClasses();
    RegisterKavraClass<TtmpText>();
    RegisterKavraClass<TDGNImport>();
    RegisterKavraClass<TCreateParcelModelFromDGN>();
    RegisterKavraClass<TCreateParcelModelFromDKM>();
    RegisterKavraClass<TCreateParcelModelFromISKN>();
}
