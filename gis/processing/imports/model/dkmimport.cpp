// The builder of the text drawings of the digital cadastral map.
#include "gis/processing/imports/model/parcelimport.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/processing/imports/vgifile.h"
#include "gis/render/symbols/labelplace.h"
#include "gis/units/parcels.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {
// The object behind a handle, or null when it is not a T, so callers test the result before use.
template <class T> T* Held(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }
}  // namespace

// What the reader of the line format finds becomes map objects here.
struct TCreateParcelModelFromDKM::Sink : dx::vgi::TVgiSink {
    // A sink lives for one line in ProcessLine or one file in ReadFile. Whatever must last longer,
    // such as the current area and hole, is therefore kept in the tool and not here.
    explicit Sink(TCreateParcelModelFromDKM& tool) : t(tool) { }

    // Parcel later asks the same model for its parcels; without a model the code is dropped.
    void CadastralArea(int code) override
    {
        if (Tgis_ParcelModel* model = t.ParcelModel()) {
            model->CreateKatastrCislo(code);
            model->CreateSkupinaParcelCislo(1);
        }
    }

    // Starts a new parcel with one part and an empty area, which the lines that follow fill
    // through m_lastArea.
    void Parcel(int number, int subnumber) override
    {
        Tgis_ParcelModel* model = t.ParcelModel();
        // Cleared before anything can fail, so that lines after a parcel that could not be made
        // are not added to the area of the parcel before it.
        t.m_lastArea = t.m_lastHole = 0;
        if (!model) return;
        Tgis_Parcela* parcel = model->CreateParcelaCislo(number, subnumber, 0);
        if (!parcel) return;
        parcel->Barva = t.Are_ParcelaColor;
        parcel->Znacka = 1;
        Tgis_ParcelaCast* part = model->CreateParCast();
        if (!part) return;
        part->Barva = t.Are_ParcelaColor;
        part->Znacka = 1;
        auto* area = new TPolyLineAreaElement();
        part->SetGeometry(area);
        // The part goes into the container while its area is still empty, which is why
        // BuildParcels works out the rectangles again; the IndexOf test keeps a part from being
        // added twice.
        if (TEntity* arePar = t.ARE_PAR(); arePar && arePar->IndexOf(part) < 0) arePar->AddElement(part);
        t.m_lastArea = ElementHandle(area);
    }

    // Lines marked as hole go to the newest hole. Without a current area there is nothing to cut,
    // and the hole is skipped.
    void Hole() override
    {
        auto* area = Held<TAreaElement>(t.m_lastArea);
        if (!area) return;
        auto* hole = new TPolyLineAreaElement();
        area->AddHole(hole);
        t.m_lastHole = ElementHandle(hole);
    }

    // One shape serves twice: it is added to the outer ring or hole being built, if there is one,
    // and FinishLine wraps it as an Orvik line. A line outside both rings, or with no current
    // area, becomes only the Orvik line.
    void Line(const dx::vgi::TVgiLine& line, dx::vgi::TVgiRing ring) override
    {
        auto* shape = new TPolyLineElement();
        std::vector<TDoubleCoord> coords;
        coords.reserve(line.points.size());
        for (const dx::vgi::TVgiPoint& p : line.points) coords.push_back({p.x, p.y});
        shape->SetCoords(std::move(coords));
        shape->RecalculateRect();
        shape->CalculateLabelProps();
        TPolyLineAreaElement* target = nullptr;
        if (ring == dx::vgi::TVgiRing::Hole)
            target = Held<TPolyLineAreaElement>(t.m_lastHole);
        else if (ring == dx::vgi::TVgiRing::Outer)
            target = Held<TPolyLineAreaElement>(t.m_lastArea);
        if (target) target->AddPolyLine(shape, true);
        // No layer is given, so FinishLine picks the layer and attributes from the code and the
        // three zeros are not used.
        t.FinishLine(shape, line.accuracy, line.code, nullptr, 0, 0, 0);
    }

    void Text(const dx::vgi::TVgiPoint& at, const QByteArray& text) override
    {
        TEntity* texts = t.Texts();
        if (!texts) return;
        auto* tt = new TtmpText();
        // The bytes are in the Central European Windows code page and must be decoded before they
        // serve as text and name.
        tt->Text = dx::encoding::fromCodePage(text, "CP1250");
        tt->SetName(tt->Text);
        tt->PlaceAt(at.x, at.y);
        texts->AddElement(tt);
    }

    TCreateParcelModelFromDKM& t;
};

KAVRA_IMPLEMENT(TCreateParcelModelFromDKM, "E_Katastr")

void TCreateParcelModelFromDKM::DescribeClass(TClassBuilder<TCreateParcelModelFromDKM>& b)
{
    using E = TCreateParcelModelFromDKM;
    b.prop(
        "RCoord", [](E* e) { return e->RCoord; }, [](E* e, bool v) { e->RCoord = v; });
    b.prop(
        "FileName1", [](E* e) { return e->FileName1; }, [](E* e, const QString& v) { e->FileName1 = v; });
    b.prop(
        "VGI", [](E* e) { return e->VGI; }, [](E* e, bool v) { e->VGI = v; });
}

// The state is made at once because ProcessLine uses it even when no ReadData came before.
TCreateParcelModelFromDKM::TCreateParcelModelFromDKM() : m_state(std::make_unique<dx::vgi::TVgiState>()) { }
TCreateParcelModelFromDKM::~TCreateParcelModelFromDKM() = default;

void TCreateParcelModelFromDKM::OpenFile()
{
    TCreateParcelModelFromDGN::OpenFile();
    if (Error != 0) return;
    // The extension can only switch VGI on: "map.vgi" sets it, while any other name leaves the
    // caller's choice. Once on, it stays on for later files of the same tool.
    if (!VGI) VGI = QFileInfo(FileName).suffix().compare(QStringLiteral("VGI"), Qt::CaseInsensitive) == 0;
    // The second file is optional, but a name that leads to no file is reported here, before any
    // reading starts.
    if (!FileName1.isEmpty() && !QFileInfo(FileName1).isFile())
        Fail(QStringLiteral("Soubor ") + FileName1 + QStringLiteral(" neexistuje .. KONEC!"));
}

// With a layer the given attributes are used as they are. Without one the line goes to LIN_PAR,
// where code 219 selects the Lin_Parcela attributes and other codes the Lin_Katastr ones.
void TCreateParcelModelFromDKM::FinishLine(
    TPolyLineElement* shape, int accuracy, int code, TEntity* layer, qint32 druh, qint32 barva, qint32 znacka)
{
    TOrvikLineElement* line = nullptr;
    if (layer) {
        line = WrapLine(shape, druh, barva, znacka);
    } else {
        layer = LIN_PAR();
        line = code == 219 ? WrapLine(shape, Lin_ParcelaGroup, Lin_ParcelaColor, Lin_ParcelaSymbol)
                           : WrapLine(shape, Lin_KatastrGroup, Lin_KatastrColor, Lin_KatastrSymbol);
        // Overrides the colour chosen just above; a line with a layer of its own keeps its colour.
        if (RealLostPoint) line->Barva = 11;
    }
    line->Presnost = quint8(accuracy);
    if (layer)
        layer->AddElement(line);
    else
        delete line;
}

// Reads a single line with a reader made for this call; m_state carries the context from one line
// to the next. RCoord is copied in and back because a line can change the coordinate mode.
void TCreateParcelModelFromDKM::ProcessLine(const QByteArray& line)
{
    m_state->objectDialect = VGI;
    m_state->relative = RCoord;
    Sink sink(*this);
    dx::vgi::TVgiReader reader(*m_state, sink);
    reader.ProcessLine(line);
    RCoord = m_state->relative;
}

// Loads the whole file and hands it to the reader line by line. False means that the file could
// not be opened and that Fail has been called.
bool TCreateParcelModelFromDKM::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("Soubor ") + path + QStringLiteral(" neexistuje, operace končí"));
        return false;
    }
    const QByteArray data = file.readAll();
    m_state->objectDialect = VGI;
    m_state->relative = RCoord;
    Sink sink(*this);
    dx::vgi::TVgiReader reader(*m_state, sink);
    reader.BeginFile();
    SetMaxProgress(int(std::min<qint64>(data.size(), 0x7fffffff)));
    const char* p = data.constData();
    const qsizetype n = data.size();
    qsizetype pos = 0, shown = 0;
    while (pos < n) {
        const void* nl = std::memchr(p + pos, '\n', size_t(n - pos));
        // The last line may lack a line feed: for "A", line feed, "B" the second pass finds none,
        // takes end as 3 and sets pos to 4, which ends the loop. A carriage return stays in the
        // line.
        const qsizetype end = nl ? static_cast<const char*>(nl) - p : n;
        reader.ProcessLine(QByteArrayView(p + pos, end - pos));
        pos = end + 1;
        // Progress and messages are handled only after more than 64 KiB of new data, not on every
        // line.
        if (pos - shown > 65536) {
            shown = pos;
            SetProgress(int(std::min<qint64>(pos, 0x7fffffff)));
            Pump();
        }
    }
    reader.EndFile();
    RCoord = m_state->relative;
    KU_KOD = m_state->kuKod;
    KVAL_B = m_state->kvalB;
    X0 = m_state->x0;
    Y0 = m_state->y0;
    CoordinateSystem = m_state->coordinateSystem;
    // Only ever raised here, so a file that needs no transformation does not cancel a need already
    // set.
    if (m_state->trafoRequired) TrafoRequired = true;
    return true;
}

void TCreateParcelModelFromDKM::ReadData()
{
    auto* texts = new TOwnerEntity();
    texts->SetName(QStringLiteral("TXTs"));
    // State, texts and ring handles are renewed once per run and not in ReadFile, so that a second
    // file works with the same m_state and adds to the same texts.
    SetOwned(m_texts, texts);
    *m_state = dx::vgi::TVgiState();
    m_lastArea = m_lastHole = 0;
    if (!ReadFile(FileName)) return;
    if (!FileName1.isEmpty()) {
        EndProgress();
        // The size is not known yet; ReadFile sets the maximum once it has loaded the data.
        StartProgress(QStringLiteral("Import Parcel z ") + FileName1, 0, 0);
        SetProgressText(QStringLiteral("Soubor č.2..."));
        if (!ReadFile(FileName1)) return;
    }
    ProcessAfterRead();
    RunUserDialog();
    Transform();
    // Comes after Transform, so that the rectangle is taken from the final coordinates.
    if (auto* r = dynamic_cast<TRectEntity*>(LIN_PAR())) r->ResetAndUpdate();
}

// With VGI the sink has already built the areas during the reading, from the parcels, holes and
// ring lines.
void TCreateParcelModelFromDKM::BuildAreas()
{
    if (!VGI) TCreateParcelModelFromDGN::BuildAreas();
}

// With VGI the parcels exist too, and only their rectangles and label points are left to do.
// Rectangles are renewed from the inside out, area and holes, then part, then container, because
// each outer one is taken from those within it.
void TCreateParcelModelFromDKM::BuildParcels()
{
    if (!VGI) {
        TCreateParcelModelFromDGN::BuildParcels();
        return;
    }
    TEntity* arePar = ARE_PAR();
    for (int i = 0; i < arePar->Count(); ++i) {
        auto* part = dynamic_cast<Tgis_ParcelaCast*>(arePar->Get(i));
        if (!part) continue;
        if (auto* area = dynamic_cast<TAreaElement*>(part->GetGeometry())) {
            area->RecalculateRect();
            if (THolesEntity* holes = area->Holes()) holes->ResetAndUpdate();
        }
        part->ResetAndUpdate();
    }
    if (auto* r = dynamic_cast<TRectEntity*>(arePar)) r->ResetAndUpdate();
    // Runs last, on parts whose rectangles are up to date.
    TMultiAreaPointPlacer placer;
    placer.SetInput(arePar);
    placer.DoIt();
}
