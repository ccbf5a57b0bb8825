// The builder of the cadastral exchange file: parcels, their parts and
// areas, ownership sheets, owners and shares, boundary lines, parcel
// number texts and definition points.
#include "gis/processing/imports/model/parcelimport.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/planegeo.h"
#include "gis/processing/analysis/textlines.h"
#include "gis/processing/imports/vfkfile.h"
#include "gis/render/devices/device.h"
#include "gis/render/symbols/symbolsink.h"
#include "gis/units/parcels.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <map>
#include <tuple>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The tool keeps handles instead of pointers and looks the element up at each call. An element of
// another class than T comes back as null, so callers test the result before using it.
template <class T> T* Held(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

constexpr double kTwoPi = 2 * std::numbers::pi;

// Brings an angle into one positive turn, so that the arc code can compare angles by size. fmod
// keeps the sign of its argument, hence the added turn: -π/2 stays -π/2 after fmod and becomes
// 3π/2.
double Turn(double a)
{
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Bytes map one to one onto characters, so an identifier stored this way gives back its exact hash
// key through toLatin1(), which FinishData relies on. Names and other human text go through
// DecodeVfkText instead.
QString Text(QByteArrayView v) { return QString::fromLatin1(v); }

// The positions of the columns a block's rows are read by, looked up again
// whenever the block is defined anew.
template <size_t N> struct Columns {
    // -1 marks positions that have not been looked up yet.
    int generation = -1;
    int at[N] = {};
    void Resolve(const dx::vfk::TVfkBlock* block, const char* const (&names)[N])
    {
        // The generation is the only thing compared, so one Columns object must serve one block
        // name. That is why Data holds a separate one for each kind of row.
        if (block->generation == generation) return;
        generation = block->generation;
        for (size_t i = 0; i < N; ++i) at[i] = block->Column(QByteArrayView(names[i]));
    }
};

}  // namespace

// The state of one reading. ReadRow fills it, ProcessAfterRead turns the collected points into
// lines, and FinishData joins the records by their identifiers. PrepareData replaces it as a
// whole, so nothing in it outlives the next reading. The element pointers here are plain
// references and do not own what they point to.
struct TCreateParcelModelFromISKN::Data {
    std::unique_ptr<TCheckOrvikTextRectangle> measure;
    struct Point {
        double x = 0, y = 0;
        int accuracy = 0;
    };
    // One line gathered from its SBP rows. The points are kept in the order of the file and sorted
    // by order number only in ProcessAfterRead.
    struct LinePoints {
        QByteArray id;
        std::vector<std::pair<int, int>> points;  // order number, survey point
        // The connection code of the last accepted row; 16 makes ProcessAfterRead build an arc,
        // other codes a polyline.
        int parSpoj = 0;
    };
    struct Lines {
        QHash<QByteArray, int> index;
        std::vector<LinePoints> list;
        // The entry found last, as consecutive rows often belong to one line and can then skip the
        // hash. It is an index and not a pointer because the vector moves its entries when it
        // grows.
        int last = -1;
        // Finds the line of an identifier or makes an empty one. The reference holds only until
        // the next Get, whose push_back may move the list.
        LinePoints& Get(QByteArrayView id)
        {
            if (last >= 0 && QByteArrayView(list[size_t(last)].id) == id) return list[size_t(last)];
            const QByteArray key = id.toByteArray();
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.insert(key, int(list.size()));
                list.push_back({key, {}, 0});
            }
            last = it.value();
            return list[size_t(last)];
        }
    };

    // Maps a point's identifier to its place in points. Lines store that place, so entries may be
    // overwritten but must not be removed or reordered.
    QHash<QByteArray, int> pointIndex;
    std::vector<Point> points;
    Lines hp, ob, dpm;
    QHash<QByteArray, Tgis_ParcelaCast*> pars;
    // The hash has no order of its own, so this list carries the identifiers for FinishData to
    // sort and walk. An identifier enters it once.
    std::vector<std::pair<QByteArray, Tgis_ParcelaCast*>> parOrder;
    QHash<QByteArray, Tgis_Vlastnictvi*> vlas;
    std::vector<std::pair<QByteArray, Tgis_Vlastnictvi*>> vlaOrder;
    QHash<QByteArray, Tgis_Person*> opsubs;
    QHash<QByteArray, tgis_Tel*> tels;
    // Used as a set: the keys are PAR_ID values of the rows to be marked in FinishData, and the
    // value is true throughout.
    QHash<QByteArray, bool> rzos;
    // The parcel part identifier each number text was read with; AssignParcelText uses it to find
    // the part directly.
    QHash<TtmpText*, QByteArray> textParcel;
    // The parcels of each cadastral area by stem, subdivision and former
    // area code: an area's parcels are listed once, when the file first
    // names the area, and every parcel made is added, so that the rows of
    // a large file do not each walk the area's list.
    QHash<Tgis_Katastr*, std::map<std::tuple<qint32, qint32, qint32>, Tgis_Parcela*>> parcelsOf;
    TOwnerEntity* holder = nullptr;  // the records read, owned by the tool

    Columns<4> sobr;
    Columns<6> sbp;
    Columns<12> par;
    Columns<3> obdebo;
    Columns<26> opsub;
    Columns<6> vla;
    Columns<3> tel;
    Columns<2> rzo;
    Columns<2> katuze;
    Columns<5> op;
    Columns<7> dpmText;
};

KAVRA_IMPLEMENT(TCreateParcelModelFromISKN, "E_Katastr")

void TCreateParcelModelFromISKN::DescribeClass(TClassBuilder<TCreateParcelModelFromISKN>& b)
{
    using E = TCreateParcelModelFromISKN;
    // Element properties are published as plain TElement. The setters store whatever element they
    // get, and its class is checked when the getter resolves the handle.
    b.prop(
         "Majitele", [](E* e) { return static_cast<TElement*>(e->Majitele()); },
         [](E* e, TElement* v) { e->SetMajitele(v); })
        .never();
    b.prop(
         "Lide", [](E* e) { return static_cast<TElement*>(e->Lide()); },
         [](E* e, TElement* v) { e->SetLide(v); })
        .never();
    b.prop(
        "NoPar", [](E* e) { return e->NoPar; }, [](E* e, bool v) { e->NoPar = v; });
    b.prop(
        "NoMaj", [](E* e) { return e->NoMaj; }, [](E* e, bool v) { e->NoMaj = v; });
    b.prop(
        "TXNopar", [](E* e) { return e->TXNopar; }, [](E* e, qint32 v) { e->TXNopar = v; });
    b.prop(
         "PNT", [](E* e) { return static_cast<TElement*>(e->PNT()); },
         [](E* e, TElement* v) { e->SetPNT(v); })
        .never();
    b.prop(
        "ParcelyFromModel", [](E* e) { return e->ParcelyFromModel; },
        [](E* e, bool v) { e->ParcelyFromModel = v; });
    b.prop(
        "DPMOnly", [](E* e) { return e->DPMOnly; }, [](E* e, bool v) { e->DPMOnly = v; });
    b.prop(
         "DPMTextLayer", [](E* e) { return static_cast<TElement*>(e->DPMTextLayer()); },
         [](E* e, TElement* v) { e->SetDPMTextLayer(v); })
        .never();
    b.prop(
         "DPMTextFilter", [](E* e) { return static_cast<TElement*>(e->DPMTextFilter()); },
         [](E* e, TElement* v) { e->SetDPMTextFilter(v); })
        .never();
    // The setter does nothing: the list of unknown text codes is made by ReadRow and can only be
    // read from outside.
    b.prop(
         "DPMTextErr", [](E* e) { return static_cast<TElement*>(e->DPMTextErr()); }, [](E*, TElement*) {})
        .never();
    b.prop(
         "Device", [](E* e) { return static_cast<TElement*>(e->Device()); },
         [](E* e, TElement* v) { e->SetDevice(v); })
        .never();
    b.prop(
        "UTF8", [](E* e) { return e->UTF8; }, [](E* e, bool v) { e->UTF8 = v; });
}

// Data exists from the start, so PrepareData can look at d->holder on the first run as well.
TCreateParcelModelFromISKN::TCreateParcelModelFromISKN() : d(std::make_unique<Data>()) { }
// Defined here, where Data is a complete type, because unique_ptr needs that to delete it.
TCreateParcelModelFromISKN::~TCreateParcelModelFromISKN() = default;

Tgis_Majitele* TCreateParcelModelFromISKN::Majitele() const { return Held<Tgis_Majitele>(m_majitele); }
void TCreateParcelModelFromISKN::SetMajitele(TElement* v) { m_majitele = ElementHandle(v); }
Tgis_People* TCreateParcelModelFromISKN::Lide() const { return Held<Tgis_People>(m_lide); }
void TCreateParcelModelFromISKN::SetLide(TElement* v) { m_lide = ElementHandle(v); }
TEntity* TCreateParcelModelFromISKN::PNT() const { return Held<TEntity>(m_pnt); }
void TCreateParcelModelFromISKN::SetPNT(TElement* v) { m_pnt = ElementHandle(v); }
TEntity* TCreateParcelModelFromISKN::DPMTextLayer() const { return Held<TEntity>(m_dpmLayer); }
void TCreateParcelModelFromISKN::SetDPMTextLayer(TElement* v) { m_dpmLayer = ElementHandle(v); }
TEntity* TCreateParcelModelFromISKN::DPMTextFilter() const { return Held<TEntity>(m_dpmFilter); }
void TCreateParcelModelFromISKN::SetDPMTextFilter(TElement* v) { m_dpmFilter = ElementHandle(v); }
TEntity* TCreateParcelModelFromISKN::DPMTextErr() const { return Held<TEntity>(m_dpmErr); }
TDevice* TCreateParcelModelFromISKN::Device() const { return Held<TDevice>(m_device); }
void TCreateParcelModelFromISKN::SetDevice(TElement* v) { m_device = ElementHandle(v); }

void TCreateParcelModelFromISKN::CHeckProperties()
{
    // Reading only DPM texts needs no parcel model or line layers, so the inherited checks are
    // replaced by the two below.
    if (!DPMOnly) {
        TCreateParcelModelFromDGN::CHeckProperties();
        return;
    }
    if (!DPMTextLayer()) {
        Fail(QStringLiteral("Chybí vrstva pro DPM texty!"));
        return;
    }
    // An empty filter counts as none: a text is imported only when its code is the name of an
    // element in the filter, so nothing could pass.
    if (!DPMTextFilter() || DPMTextFilter()->NoElements()) Fail(QStringLiteral("Chybí filtr pro DPM texty!"));
}

void TCreateParcelModelFromISKN::CreateModel()
{
    if (!DPMOnly) TCreateParcelModelFromDGN::CreateModel();
}

void TCreateParcelModelFromISKN::PrepareData()
{
    // Drops a handle that no longer leads to an entity.
    if (!PNT()) m_pnt = 0;
    TXNopar = 0;
    // The records of the previous reading are released before d is replaced, since d holds the
    // only pointer to them used here. The IndexOf test limits this to a holder that is still a
    // child of this tool.
    if (d->holder && IndexOf(d->holder) >= 0) FreeElement(d->holder);
    d = std::make_unique<Data>();
    d->holder = new TOwnerEntity();
    d->holder->SetName(QStringLiteral("ISKN"));
    AddElement(d->holder);
    // With parts taken from the model, d->pars is filled even when the file has no PAR rows, so
    // FinishData can join sheets and owners to parcels that are already there.
    if (ParcelyFromModel)
        if (Tgis_ParcelModel* model = ParcelModel()) {
            // Every part already in the model, by its identifier.
            std::vector<TElement*> stack {model};
            while (!stack.empty()) {
                TElement* e = stack.back();
                stack.pop_back();
                if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(e)) {
                    const QByteArray id = part->aID.toLatin1();
                    // If two parts carry the same identifier, the one met first is kept. Children
                    // are pushed from last to first, so the walk meets them in their list order.
                    if (!d->pars.contains(id)) {
                        d->pars.insert(id, part);
                        d->parOrder.emplace_back(id, part);
                    }
                    // A part is where the walk ends; its own children are not searched.
                    continue;
                }
                // Only the containers that lead down to parts are opened. Elements of other
                // classes are passed over together with their content.
                if (dynamic_cast<Tgis_Katastr*>(e) || dynamic_cast<Tgis_ParcelModel*>(e)
                    || dynamic_cast<Tgis_SkupinaParcel*>(e) || dynamic_cast<Tgis_Parcela*>(e)
                    || dynamic_cast<Tgis_ParcelCollection*>(e))
                    if (auto* ent = dynamic_cast<TEntity*>(e))
                        for (int i = ent->Count() - 1; i >= 0; --i) stack.push_back(ent->Get(i));
            }
        }
}

// Runs the whole import in a fixed order: fresh containers, rows of both files, lines, the dialog
// and transformation, and at last the joining of records. An unreadable file stops it before any
// line is built.
void TCreateParcelModelFromISKN::ReadData()
{
    auto* texts = new TOwnerEntity();
    texts->SetName(QStringLiteral("TXTs"));
    // Must be in place before the rows are read, since OP rows add their texts to Texts().
    SetOwned(m_texts, texts);
    PrepareData();
    // Both files are read into the same Data, so rows of the second can refer to points, sheets or
    // owners of the first.
    for (const QString& path : {FileName, FileName1}) {
        if (path.isEmpty()) continue;
        QByteArray bytes;
        QString error;
        if (!dx::vfk::OpenVfk(path, &bytes, &error)) {
            Fail(QStringLiteral("Soubor ") + path + QStringLiteral(" neexistuje, operace končí"));
            return;
        }
        if (path == FileName1) {
            EndProgress();
            StartProgress(QStringLiteral("Import Parcel z ") + FileName1, 0, 0);
            SetProgressText(QStringLiteral("Soubor č.2..."));
        }
        dx::vfk::TVfkReader reader(bytes);
        // The progress scale is an int, so sizes and positions are capped at 2147483647; a 3 GB
        // file shows full progress from that point on.
        SetMaxProgress(int(std::min<qint64>(reader.Size(), 0x7fffffff)));
        qint64 shown = 0;
        while (reader.Next()) {
            ReadRow(reader);
            // Progress is shown and events handled once per 262144 (256 × 1024) positions read,
            // not for each row, which would slow the reading down.
            if (reader.Position() - shown > 262144) {
                shown = reader.Position();
                SetProgress(int(std::min<qint64>(shown, 0x7fffffff)));
                Pump();
            }
        }
    }
    // Waits for both files, because a later row may still add a point to a line or replace a
    // point's coordinates.
    ProcessAfterRead();
    RunUserDialog();
    Transform();
    if (auto* r = dynamic_cast<TRectEntity*>(LIN_PAR())) r->ResetAndUpdate();
    FinishData();
}

void TCreateParcelModelFromISKN::ProcessLine(const QByteArray& line)
{
    // A line on its own: its block's columns as the reading of the file
    // defined them are not at hand here, so only headers count.
    if (line.startsWith("&HCODEPAGE") && !Test && line.toUpper().contains("UTF-8")) UTF8 = true;
}

// Takes one line from the reader and handles it by its block name. Each branch resolves its
// columns, reads the values by position and returns. Links to other records are mostly stored as
// identifiers and joined in FinishData, so those blocks may come in any order; SBP rows are the
// exception, as they need their points read before them.
void TCreateParcelModelFromISKN::ReadRow(const dx::vfk::TVfkReader& r)
{
    using dx::vfk::Unquote;
    using dx::vfk::VfkInt;
    using dx::vfk::VfkReal;
    using K = dx::vfk::TVfkLineKind;
    if (r.Kind() == K::Header) {
        // The flag is only ever switched on here, and a header naming another code page leaves it
        // as it was. It must come before the text rows, as each one is decoded with the flag's
        // value at that moment.
        if (r.Name() == "CODEPAGE" && !Test && r.Line().toByteArray().toUpper().contains("UTF-8"))
            UTF8 = true;
        return;
    }
    if (r.Kind() == K::Block) {
        // Shows the two leading marks and the block name, five characters for PAR. The min keeps
        // first() within the line when it is shorter.
        if (!Test && !DPMOnly)
            SetProgressText(Text(r.Line().first(std::min<qsizetype>(r.Line().size(), 2 + r.Name().size()))));
        Pump();
        return;
    }
    if (r.Kind() != K::Data) return;
    const QByteArrayView name = r.Name();
    const dx::vfk::TVfkBlock* block = r.Block();
    auto decoded = [&](int column) { return dx::vfk::DecodeVfkText(Unquote(r.Value(column)), UTF8); };
    // The file's Y becomes the model's x and its X becomes y, both with the sign turned: Y 740000,
    // X 1050000 gives (-740000, -1050000). Every branch that reads coordinates goes through here,
    // so all shapes share one system.
    auto modelPoint = [&](int y, int x) {
        return std::pair<double, double> {-VfkReal(r.Value(y)), -VfkReal(r.Value(x))};
    };
    // In this mode only DPM rows count, and the branch returns on every path, so none of the
    // parcel code below is reached.
    if (DPMOnly) {
        if (name != "DPM") return;
        static const char* const n[]
            = {"DPM_TYPE", "SOURADNICE_Y", "SOURADNICE_X", "TEXT", "TYPPPD_KOD", "VZTAZNY_BOD", "UHEL"};
        d->dpmText.Resolve(block, n);
        // c[i] is the position of the column named n[i]. The names and the indexes used below must
        // be changed together; the other branches work the same way.
        const int* c = d->dpmText.at;
        if (Unquote(r.Value(c[0])) != "TPP") return;
        const QString code = Text(r.Value(c[4]));
        TEntity* filter = DPMTextFilter();
        TElement* kind = filter ? filter->FindElementName(code) : nullptr;
        // A code the filter does not name is noted in DPMTextErr, once however many rows use it,
        // and the row is dropped.
        if (!kind) {
            TEntity* err = DPMTextErr();
            if (!err) {
                auto* e = new TOwnerEntity();
                e->SetName(QStringLiteral("DPMTextErr"));
                AddElement(e);
                m_dpmErr = ElementHandle(e);
                err = e;
            }
            if (!err->FindElementName(code)) {
                auto* item = new TOwnerElement();
                item->SetName(code);
                err->AddElement(item);
            }
            return;
        }
        auto* text = new TOrvikTextElement();
        // The filter's element does two jobs: its name is the code accepted from the file, and its
        // Value is the kind given to the text.
        text->Druh = qint16(kind->GetPropertyLongIntByName(QStringLiteral("Value")));
        text->Barva = 13;
        text->TextAtrib = OkT | T30;
        text->CodePage = cpWindows;
        auto* shape = new TTextElement();
        const auto [x, y] = modelPoint(c[1], c[2]);
        shape->SetX(x);
        shape->SetY(y);
        text->SetGeometry(shape);
        text->SetText(decoded(c[3]));
        text->StartPoint()->SetX(x);
        text->StartPoint()->SetY(y);
        // The file's angle is in gons, 400 to the full turn: 100 becomes π/2.
        text->Direction = VfkReal(r.Value(c[6])) * std::numbers::pi / 200;
        // Measured by the stroke font of its kind (which gives it its
        // height too), then moved by the cadastre's reference point code:
        // 2, 5, 8 half the width to the left, 3, 6, 9 the whole width; 4,
        // 5, 6 the height down, 7, 8, 9 half of it; 1 as it stands.
        if (TDevice* device = Device()) {
            // Made at the first text that needs it and used again for the rest of the reading.
            if (!d->measure) {
                d->measure = std::make_unique<TCheckOrvikTextRectangle>();
                d->measure->Comment = QStringLiteral("RRR");
                d->measure->InfoByDruh = true;
            }
            d->measure->SetDevice(device);
            // This first pass supplies the width and height read from the shape below; the text
            // still stands at the file's reference point.
            d->measure->CHeckRectangle(text);
            const double w = shape->Width();
            const double h = shape->Height();
            double dx = 0;
            double dy = 0;
            switch (VfkInt(r.Value(c[5]))) {
            case 2:
                dx = w / 2;
                break;
            case 3:
                dx = w;
                break;
            case 4:
                dy = h;
                break;
            case 5:
                dx = w / 2, dy = h;
                break;
            case 6:
                dx = w, dy = h;
                break;
            case 7:
                dy = h / 2;
                break;
            case 8:
                dx = w / 2, dy = h / 2;
                break;
            case 9:
                dx = w, dy = h / 2;
                break;
            default:
                break;
            }
            // Code 5 with a text 8 wide and 2 high moves the start from (x, y) to (x - 4, y - 2).
            // The shift runs along the axes of the model and does not depend on Direction.
            text->StartPoint()->SetX(x - dx);
            text->StartPoint()->SetY(y - dy);
            // Measured again so that the rectangle belongs to the moved text.
            d->measure->CHeckRectangle(text);
        }
        // Without a device the text is still added, unmeasured and at the file's reference point.
        DPMTextLayer()->AddElement(text);
        return;
    }
    if (name == "SOBR") {
        static const char* const n[] = {"ID", "SOURADNICE_Y", "SOURADNICE_X", "KODCHB_KOD"};
        d->sobr.Resolve(block, n);
        const int* c = d->sobr.at;
        const auto [x, y] = modelPoint(c[1], c[2]);
        const QByteArray id = r.Value(c[0]).toByteArray();
        auto it = d->pointIndex.find(id);
        if (it == d->pointIndex.end()) {
            d->pointIndex.insert(id, int(d->points.size()));
            d->points.push_back({x, y, VfkInt(r.Value(c[3]))});
        } else {
            // A repeated identifier overwrites the point in its place, so lines that already refer
            // to it get the new coordinates.
            d->points[size_t(it.value())] = {x, y, VfkInt(r.Value(c[3]))};
        }
        return;
    }
    if (name == "SBP") {
        static const char* const n[]
            = {"PARAMETRY_SPOJENI", "HP_ID", "OB_ID", "DPM_ID", "PORADOVE_CISLO_BODU", "BP_ID"};
        d->sbp.Resolve(block, n);
        const int* c = d->sbp.at;
        const QByteArrayView spoj = Unquote(r.Value(c[0]));
        // An empty connection code becomes 5, which the test below refuses, so such a row counts
        // as a lost point.
        const int code = spoj.isEmpty() ? 5 : VfkInt(spoj);
        Data::LinePoints* line = nullptr;
        // A row belongs to one line: the HP identifier goes first, then OB, then DPM. The last two
        // are looked at only when there is a layer to put their lines in.
        if (!r.Value(c[1]).isEmpty())
            line = &d->hp.Get(r.Value(c[1]));
        else if (LIN_PARSLU()) {
            if (!r.Value(c[2]).isEmpty())
                line = &d->ob.Get(r.Value(c[2]));
            else if (!r.Value(c[3]).isEmpty())
                line = &d->dpm.Get(r.Value(c[3]));
        }
        // A row that names no wanted line is skipped without being counted as a lost point.
        if (!line) return;
        // The point must already have been read, as its place is looked up now and not at the end.
        // A row naming a point that comes later sets LostPoint and adds nothing to the line.
        const auto point = d->pointIndex.constFind(r.Value(c[5]).toByteArray());
        if ((code < 5 || code == 16) && point != d->pointIndex.constEnd()) {
            line->points.emplace_back(VfkInt(r.Value(c[4])), point.value());
            line->parSpoj = code;
        } else {
            LostPoint = true;
        }
        return;
    }
    // A test run needs just the points and lines above; parcels, owners and texts are not created.
    if (Test) return;
    if (name == "PAR") {
        static const char* const n[] = {"KATUZE_KOD", "KMENOVE_CISLO_PAR", "PODDELENI_CISLA_PAR",
            "DRUH_CISLOVANI_PAR", "KATUZE_KOD_PUV", "ZDPAZE_KOD", "DRUPOZ_KOD", "ZPVYPA_KOD", "ID",
            "VYMERA_PARCELY", "DIL_PARCELY", "TEL_ID"};
        d->par.Resolve(block, n);
        const int* c = d->par.at;
        Tgis_ParcelModel* model = ParcelModel();
        const int druh = VfkInt(r.Value(c[3]));
        qint32 number = VfkInt(r.Value(c[1]));
        // Numbering kind 1 is kept as a negative number, so 125 of that kind becomes -125 and
        // stays apart from an ordinary 125 in the same area.
        if (druh == 1) number = -number;
        const qint32 sub = VfkInt(r.Value(c[2]));
        Tgis_Katastr* area = model->CreateKatastrCislo(VfkInt(r.Value(c[0])));
        Tgis_SkupinaParcel* group = model->CreateSkupinaParcelCislo(1);
        const qint32 former = VfkInt(r.Value(c[4]));
        Tgis_Parcela* parcel = nullptr;
        if (area && former >= 0) {
            auto known = d->parcelsOf.find(area);
            // The first row of an area lists the parcels it already holds. The list is walked
            // backwards and later assignments overwrite earlier ones, so of two parcels with the
            // same key the one nearer the start is kept.
            if (known == d->parcelsOf.end()) {
                known = d->parcelsOf.insert(area, {});
                if (Tgis_KParcely* list = area->Parcely())
                    for (int i = list->Count() - 1; i >= 0; --i)
                        if (auto* p = dynamic_cast<Tgis_Parcela*>(list->Get(i)))
                            (*known)[{p->Cislo, p->PARPOD, p->KATUZE_KOD_PUV}] = p;
            }
            // operator[] makes a null entry for a new key, and the reference lets the new parcel
            // be written straight into the map. The key uses the signed number.
            Tgis_Parcela*& slot = (*known)[{number, sub, former}];
            if (!slot) {
                // Made as the area makes a parcel it does not hold yet.
                slot = new Tgis_Parcela();
                slot->Cislo = number;
                slot->PARPOD = sub;
                slot->KATUZE_KOD_PUV = former;
                area->AddParcela(slot);
                // The group is set only when it belongs to this parcel's own area.
                if (group && group->GetKatastr() == area) slot->SetSkupinaParcel(group);
            }
            parcel = slot;
            // CreateParCastID below gets just an identifier, so the model's current parcel is set
            // before it is called.
            model->SetActualParcela(parcel);
        } else {
            // A negative former area code, or no area, bypasses the map and leaves finding or
            // making the parcel to the model.
            parcel = model->CreateParcelaCislo(number, sub, former);
        }
        if (!parcel) return;
        const int kultura = VfkInt(r.Value(c[6]));
        // Zero means no value here and leaves the parcel's present Kultura alone.
        if (kultura > 0) parcel->Kultura = kultura;
        parcel->Zpusob_Vyuziti = VfkInt(r.Value(c[7]));
        const QByteArray id = r.Value(c[8]).toByteArray();
        Tgis_ParcelaCast* part = model->CreateParCastID(QString::fromLatin1(id));
        if (!part) return;
        part->DRUH_CISLOVANI_PAR = druh;
        const int zdpaze = VfkInt(r.Value(c[5]));
        if (zdpaze == 4) {
            parcel->PK = true;
            // Takes off the minus sign that numbering kind 1 may have added above.
            part->PKCIS = std::abs(number);
            part->PKPOD = sub;
        } else if (zdpaze == 6) {
            part->GP = true;
        }
        // From square metres to hectares: 1250 in the file is stored as 0.125.
        const double vymera = VfkReal(r.Value(c[9])) / 10000.0;
        parcel->Vymera = vymera;
        part->Vymera = vymera;
        part->PK_Dil = VfkInt(r.Value(c[10]));
        part->TEL_ID = Text(r.Value(c[11]));
        // The order list gets an identifier once, while the hash takes the latest part. A part
        // already entered from the model by PrepareData is therefore not listed twice.
        if (!d->pars.contains(id)) d->parOrder.emplace_back(id, part);
        d->pars.insert(id, part);
        return;
    }
    if (name == "OBDEBO") {
        TEntity* pnt = PNT();
        if (!pnt) return;
        static const char* const n[] = {"PAR_ID", "SOURADNICE_Y", "SOURADNICE_X"};
        d->obdebo.Resolve(block, n);
        const int* c = d->obdebo.at;
        if (r.Value(c[0]).isEmpty()) return;
        const auto [x, y] = modelPoint(c[1], c[2]);
        auto* point = new TOrvikPointElement();
        point->Druh = 8210;
        point->Barva = 13;
        point->Znacka = 1;
        auto* shape = new TPointElement();
        shape->SetX(x);
        shape->SetY(y);
        point->SetGeometry(shape);
        // Only the parcel's identifier is known for certain here, as its PAR row may come later.
        // FinishData fills in the rest from the part.
        auto* props = new Tgis_ParcelaCast_Props();
        props->aID = Text(r.Value(c[0]));
        point->SetProperties(props);
        pnt->AddElement(point);
        return;
    }
    if (name == "OPSUB") {
        // Owners are read only when there is a list for both owners and people. Without them the
        // rights in FinishData find no person to join.
        if (!Majitele() || !Lide()) return;
        static const char* const n[]
            = {"ID", "ID_JE_1_PARTNER_BSM", "ID_JE_2_PARTNER_BSM", "OPSUB_TYPE", "CHAROS_KOD", "ICO",
                "DOPLNEK_ICO", "NAZEV", "NAZEV_U", "RODNE_CISLO", "TITUL_PRED_JMENEM", "JMENO", "JMENO_U",
                "PRIJMENI", "PRIJMENI_U", "TITUL_ZA_JMENEM", "CISLO_DOMOVNI", "CISLO_ORIENTACNI",
                "NAZEV_ULICE", "CAST_OBCE", "OBEC", "OKRES", "STAT", "PSC", "MESTSKA_CAST", "CP_CE"};
        d->opsub.Resolve(block, n);
        auto* person = new Tgis_Person();
        // Column names serve as property names too, apart from ID, which is stored as aID. Empty
        // columns are skipped and leave the property at its default.
        for (size_t i = 0; i < std::size(n); ++i) {
            const int col = d->opsub.at[i];
            if (r.Value(col).isEmpty()) continue;
            const QString value = decoded(col);
            person->SetPropertyStringByName(
                i == 0 ? QStringLiteral("aID") : QString::fromLatin1(n[i]), value);
        }
        // The key is taken without quotes, as are OPSUB_ID in the VLA rows and the partner
        // identifiers, so that the lookups in FinishData match.
        const QByteArray id = Unquote(r.Value(d->opsub.at[0])).toByteArray();
        // Each person goes into the holder, which FinishData walks at the end, and into the people
        // list.
        d->holder->AddElement(person);
        Lide()->AddElement(person);
        d->opsubs.insert(id, person);
        return;
    }
    if (name == "VLA") {
        static const char* const n[]
            = {"ID", "OPSUB_ID", "TEL_ID", "PODIL_CITATEL", "PODIL_JMENOVATEL", "TYPRAV_KOD"};
        d->vla.Resolve(block, n);
        const int* c = d->vla.at;
        auto* v = new Tgis_Vlastnictvi();
        const QByteArray id = r.Value(c[0]).toByteArray();
        v->SetName(QString::fromLatin1(id));
        v->OPSUB_ID = Text(Unquote(r.Value(c[1])));
        v->TEL_ID = Text(r.Value(c[2]));
        v->PODIL_CITATEL = VfkInt(r.Value(c[3]));
        v->PODIL_JMENOVATEL = VfkInt(r.Value(c[4]));
        v->TYPRAV_KOD = VfkInt(Unquote(r.Value(c[5])));
        d->holder->AddElement(v);
        if (!d->vlas.contains(id)) d->vlaOrder.emplace_back(id, v);
        d->vlas.insert(id, v);
        return;
    }
    if (name == "TEL") {
        static const char* const n[] = {"ID", "KATUZE_KOD", "CISLO_TEL"};
        d->tel.Resolve(block, n);
        const int* c = d->tel.at;
        auto* t = new tgis_Tel();
        const QByteArray id = r.Value(c[0]).toByteArray();
        t->SetName(QString::fromLatin1(id));
        t->KATUZE_KOD = VfkInt(r.Value(c[1]));
        t->CISLO_TEL = VfkInt(r.Value(c[2]));
        d->holder->AddElement(t);
        d->tels.insert(id, t);
        return;
    }
    if (name == "RZO") {
        static const char* const n[] = {"ZPOCHR_KOD", "PAR_ID"};
        d->rzo.Resolve(block, n);
        // Only code 26 matters. The part may not have been read yet, so its identifier is kept and
        // FinishData sets the PUPFL marks.
        if (VfkInt(r.Value(d->rzo.at[0])) == 26) d->rzos.insert(r.Value(d->rzo.at[1]).toByteArray(), true);
        return;
    }
    if (name == "KATUZE") {
        static const char* const n[] = {"KOD", "NAZEV"};
        d->katuze.Resolve(block, n);
        const int kod = VfkInt(r.Value(d->katuze.at[0]));
        if (Tgis_Katastr* k = ParcelModel()->CreateKatastrCislo(kod)) k->Nazev = decoded(d->katuze.at[1]);
        // With several KATUZE rows the last one decides the code.
        KU_KOD = kod;
        return;
    }
    if (name == "OP") {
        static const char* const n[] = {"OPAR_TYPE", "SOURADNICE_Y", "SOURADNICE_X", "TEXT", "PAR_ID"};
        d->op.Resolve(block, n);
        const int* c = d->op.at;
        // The raw value is compared, so the quotes are part of the text looked for.
        if (r.Value(c[0]) != "\"PC\"") return;
        const auto [x, y] = modelPoint(c[1], c[2]);
        auto* text = new TtmpText();
        text->Text = QString::fromLatin1(Unquote(r.Value(c[3])));
        text->SetName(text->Text);
        // FontName carries the parcel identifier here, not a font.
        text->FontName = Text(r.Value(c[4]));
        text->PlaceAt(x, y);
        Texts()->AddElement(text);
        d->textParcel.insert(text, r.Value(c[4]).toByteArray());
        return;
    }
}

// Builds shapes from the collected points in three passes and hands each one to FinishLine. Lines
// with fewer than two usable points are left out.
void TCreateParcelModelFromISKN::ProcessAfterRead()
{
    struct Pass {
        const char* name;
        Data::Lines* lines;
        TEntity* layer;
        qint32 druh, barva, znacka;
    };
    // HP lines are handed on without a layer or attributes of their own; DPM and OB lines carry
    // the tool's settings for each.
    const Pass passes[] = {
        {"HP", &d->hp, nullptr, 0, 0, 0},
        {"DPM", &d->dpm, LIN_PARSLU(), Lin_DPMGroup, Lin_DPMColor, Lin_DPMSymbol},
        {"OB", &d->ob, LIN_PARSLU(), Lin_BudovaGroup, Lin_BudovaColor, Lin_BudovaSymbol},
    };
    for (const Pass& pass : passes) {
        SetProgressText(QString::fromLatin1(pass.name) + QStringLiteral(" -> LIN"));
        std::vector<Data::LinePoints*> order;
        // Sorting pointers leaves the list itself untouched. They stay good because nothing calls
        // Get during the pass.
        order.reserve(pass.lines->list.size());
        for (Data::LinePoints& l : pass.lines->list) order.push_back(&l);
        // The lines in the order of their identifiers as texts.
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->id < b->id; });
        int done = 0;
        for (Data::LinePoints* line : order) {
            if (++done % 100 == 0) Pump();
            if (line->points.size() < 2) continue;
            // A stable sort keeps points with equal order numbers in the order they were read.
            std::stable_sort(line->points.begin(), line->points.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<TDoubleCoord> coords;
            int accuracy = 0;
            // An arc is given by its start, a point on it and its end; further points are not
            // used. With only two points coords stays empty and the line is dropped below.
            if (line->parSpoj == 16) {
                if (line->points.size() >= 3) {
                    const Data::Point& p1 = d->points[size_t(line->points[0].second)];
                    const Data::Point& p2 = d->points[size_t(line->points[1].second)];
                    const Data::Point& p3 = d->points[size_t(line->points[2].second)];
                    // The centre: where the perpendicular bisectors of the two
                    // chords meet.
                    auto bisector = [](const Data::Point& a, const Data::Point& b, double& mx, double& my,
                                        double& nx, double& ny) {
                        // Gives the middle of the chord and a second point ten units away at a
                        // right angle. For (0,0) and (4,0) these are (2,0) and (2,10). Two equal
                        // points have no direction, so both results fall on the middle.
                        mx = (a.x + b.x) / 2;
                        my = (a.y + b.y) / 2;
                        const double dx = b.x - a.x, dy = b.y - a.y;
                        const double len = std::hypot(dx, dy);
                        nx = len > 0 ? mx - dy / len * 10 : mx;
                        ny = len > 0 ? my + dx / len * 10 : my;
                    };
                    double m1x, m1y, n1x, n1y, m2x, m2y, n2x, n2y;
                    bisector(p1, p2, m1x, m1y, n1x, n1y);
                    bisector(p2, p3, m2x, m2y, n2x, n2y);
                    double cx = 0, cy = 0;
                    // on1 and on2 are not used afterwards: the centre may well lie beyond the
                    // ten-unit pieces, and only the crossing of their full lines matters.
                    bool parallel = false, on1 = false, on2 = false;
                    IntersectSegments(cx, cy, parallel, m1x, m1y, n1x, n1y, m2x, m2y, n2x, n2y, on1, on2);
                    const double radius = std::hypot(p1.x - cx, p1.y - cy);
                    // Nearly straight points give a huge radius or none, and are drawn as a
                    // polyline instead. The lower limit keeps (radius - 0.1) / radius between 0
                    // and 1 for acos.
                    if (!parallel && std::isfinite(radius) && radius > 0.1 && radius < 1e7) {
                        double a = Turn(std::atan2(p1.y - cy, p1.x - cx));
                        const double m = Turn(std::atan2(p2.y - cy, p2.x - cx));
                        double e = Turn(std::atan2(p3.y - cy, p3.x - cx));
                        // The angles are walked upwards, so this finds out whether going up from
                        // start to end misses the middle point. Start 100°, middle 50°, end 20°
                        // does: the ends are swapped, the walk goes from 20° through 50° to 100°,
                        // and the points are turned round afterwards so the line still begins at
                        // its first point.
                        const bool reverse
                            = a <= m ? (a < e && e < m) : ((e < m && e < a) || (e > m && e > a));
                        if (reverse) std::swap(a, e);
                        // The step at which a chord strays 0.1 from the arc. Radius 10 gives
                        // 2·acos(0.99), about 0.283 rad, so a half circle gets 12 points in the
                        // loop and its end point.
                        const double step = 2 * std::acos((radius - 0.1) / radius);
                        // An arc passing through zero is unrolled: 350° to 20° becomes 350° to
                        // 380°.
                        if (e < a) e += kTwoPi;
                        // The count is capped so that a large radius cannot fill memory with
                        // points.
                        for (double t = a; t < e && coords.size() < 100000; t += step)
                            coords.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t)});
                        // The steps seldom land on the end angle, so the end is added by itself.
                        coords.push_back({cx + radius * std::cos(e), cy + radius * std::sin(e)});
                        if (reverse) std::reverse(coords.begin(), coords.end());
                    } else {
                        // Three points on one line: the chord through them.
                        coords = {{p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}};
                    }
                }
            } else {
                for (const auto& [order, point] : line->points) {
                    const Data::Point& p = d->points[size_t(point)];
                    coords.push_back({p.x, p.y});
                    // The polyline takes the accuracy of its last point by order number; an arc
                    // keeps 0.
                    accuracy = p.accuracy;
                }
            }
            if (coords.size() < 2) continue;
            auto* shape = new TPolyLineElement();
            shape->SetCoords(std::move(coords));
            // The rectangle and label values are worked out from the coordinates, so they follow
            // SetCoords.
            shape->RecalculateRect();
            shape->CalculateLabelProps();
            FinishLine(shape, accuracy, 219, pass.layer, pass.druh, pass.barva, pass.znacka);
        }
    }
}

// Joins the records by identifier once all are read: rights to sheets and persons, then sheets and
// owners to parcel parts. An identifier that finds no record is passed over and its link left out.
void TCreateParcelModelFromISKN::FinishData()
{
    if (Test) return;
    // Without a single parcel part there is nothing to attach sheets or owners to, and NoPar
    // reports this to the caller.
    NoPar = d->pars.isEmpty();
    if (NoPar) return;
    // Sheets, owners and shares.
    std::vector<std::pair<QByteArray, tgis_Tel*>> telOrder;
    QHash<tgis_Tel*, std::vector<Tgis_Vlastnictvi*>> sheetRights;
    // Sorting makes the result independent of the order of rows in the file. Identifiers compare
    // as bytes, so "10" comes before "9".
    std::sort(d->vlaOrder.begin(), d->vlaOrder.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, v] : d->vlaOrder) {
        // value() gives null for an unknown key, which is what the lookups here and below test
        // for.
        if (tgis_Tel* t = d->tels.value(v->TEL_ID.toLatin1())) {
            v->AddElement(t);
            sheetRights[t].push_back(v);
        }
        if (Tgis_Person* p = d->opsubs.value(v->OPSUB_ID.toLatin1())) {
            p->AddElement(v);
            // A BSM record stands for two partners, so it is hung under each of them that was
            // read.
            if (p->OPSUB_TYPE == QStringLiteral("BSM"))
                for (const QString& partner : {p->ID_JE_1_PARTNER_BSM, p->ID_JE_2_PARTNER_BSM})
                    if (Tgis_Person* pp = d->opsubs.value(partner.toLatin1())) pp->AddElement(p);
        }
    }
    // Protected parcels.
    for (auto it = d->rzos.cbegin(); it != d->rzos.cend(); ++it)
        if (Tgis_ParcelaCast* part = d->pars.value(it.key())) {
            part->PUPFLc = true;
            if (Tgis_Parcela* parcel = part->GetParcela()) parcel->PUPFL = true;
        }
    std::sort(d->parOrder.begin(), d->parOrder.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, part] : d->parOrder) {
        tgis_Tel* sheet = d->tels.value(part->TEL_ID.toLatin1());
        if (!sheet) continue;
        part->LVC = sheet->CISLO_TEL;
        part->LV = sheet->CISLO_TEL;
        const std::vector<Tgis_Vlastnictvi*>& rights = sheetRights[sheet];
        if (rights.empty()) continue;
        // The sheet's first right represents it if its kind is 30. Otherwise the last right of
        // kind 92 takes its place, if there is one: kinds 28, 92, 92 choose the third.
        Tgis_Vlastnictvi* chosen = rights.front();
        for (Tgis_Vlastnictvi* v : rights) {
            if (chosen->TYPRAV_KOD == 30) break;
            if (v->TYPRAV_KOD == 92) chosen = v;
        }
        part->SuperID = chosen->PODIL_JMENOVATEL;
        // One owner is kept per sheet: it is made for the sheet's first part and found again for
        // the others, which then all hang under it.
        auto* owner = dynamic_cast<Tgis_Majitel*>(sheet->FindElementClass(&Tgis_Majitel::StaticClass()));
        if (!owner) {
            owner = new Tgis_Majitel();
            sheet->AddElement(owner);
        }
        // Checked first, since this line runs for every part of a sheet and the owner must be
        // listed once.
        if (Tgis_Majitele* list = Majitele(); list && !owner->IsMyOwner(list)) list->AddElement(owner);
        owner->SetBy(chosen);
        if (owner->IndexOf(part) < 0) owner->AddElement(part);
    }
    // Switched on only now, when the records have been joined to each other.
    for (int i = 0; i < d->holder->Count(); ++i) {
        TElement* e = d->holder->Get(i);
        if (auto* p = dynamic_cast<Tgis_Person*>(e)) p->AutoName = true;
        if (auto* v = dynamic_cast<Tgis_Vlastnictvi*>(e)) v->AutoName = true;
        if (auto* t = dynamic_cast<tgis_Tel*>(e)) t->AutoName = true;
    }
    if (auto* r = dynamic_cast<TRectEntity*>(LIN_PARSLU())) r->ResetAndUpdate();
    // The points from OBDEBO rows have carried just their parcel's identifier so far; the
    // remaining properties are copied from the part it names. A point whose part is unknown keeps
    // what it has.
    if (TEntity* pnt = PNT())
        for (int i = 0; i < pnt->Count(); ++i) {
            auto* g = dynamic_cast<TPropertyGeometryElement*>(pnt->Get(i));
            auto* props = g ? dynamic_cast<Tgis_ParcelaCast_Props*>(g->Properties()) : nullptr;
            if (!props) break;
            if (Tgis_ParcelaCast* part = d->pars.value(props->aID.toLatin1())) props->AssignBy(part);
        }
}

// Gives an area found for a number text to its parcel part. A text read from an OP row knows its
// part's identifier, so number and subnumber are needed only when that part is not found.
void TCreateParcelModelFromISKN::AssignParcelText(
    TtmpText* text, qint32 number, TAreaElement* area, qint32 subnumber)
{
    Tgis_ParcelaCast* part = nullptr;
    if (auto it = d->textParcel.constFind(text); it != d->textParcel.constEnd())
        part = d->pars.value(it.value());
    if (!part) {
        // Counts the texts that had to be matched by the inherited way; PrepareData sets the count
        // back to zero.
        ++TXNopar;
        TCreateParcelModelFromDGN::AssignParcelText(text, number, area, subnumber);
        return;
    }
    part->SetGeometry(area);
    part->Barva = Are_ParcelaColor;
    part->Znacka = 1;
    part->ParZar = true;
    // The part is added to the layer once, even when several texts lead to it; a later one just
    // replaces its geometry.
    if (TEntity* arePar = ARE_PAR(); arePar->IndexOf(part) < 0) arePar->AddElement(part);
}
