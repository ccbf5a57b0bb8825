/*
 * Builds a map sheet from a text template and fills it with data. TMapCreator packs its settings
 * into a local TMapSheetFiller, which runs a TMSTemplateGenerator on the template, centres a
 * target view on the map space and lets the views fill in their wild names with the help of a
 * directory index. When graphics are wanted it then reads the views and runs the command file
 * beside the template. The sheet travels back through Output() from generator to filler to
 * creator, and a null output means that no sheet was built.
 */
#include "gis/mapsheets/sheetfiller.h"

#include "core/files/fileelements.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/values/values.h"
#include "gis/engine/paramfile.h"
#include "gis/engine/services.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapsheets/commandfile.h"
#include "gis/mapsheets/mapsheets.h"
#include "gis/render/print/desktop.h"
#include "gis/views/views.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

const char* const kUnit = "MapSheetTemplates";
// A generator whose m_depth has reached this value still reads its own template but opens no
// nested one.
constexpr int kMaxNesting = 16;

void ErrorBox(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// The registered class of a section's name: "TMAPA" is the sheet, a name
// is tried as it is and with a leading "T".
TElementClass SectionClass(const QString& section)
{
    // A section "Text" is looked up as TEXT and then as TTEXT. When both fail the result is null
    // and BuildFromBytes passes over the section.
    const QString name = section.trimmed().toUpper();
    if (name == QLatin1String("TMAPA")) return &TDesktop::StaticClass();
    if (TElementClass cls = GetKavraClass(name)) return cls;
    return GetKavraClass(QLatin1Char('T') + name);
}

void MoveRect(TElement* e, double dx, double dy)
{
    // Elements that are not rectangle entities stay where they are.
    if (auto* r = dynamic_cast<TRectEntity*>(e); r && (dx != 0 || dy != 0)) r->Move(dx, dy);
}

// Every view of the sheet, nested desktops included.
void CollectViews(TEntity* entity, std::vector<TView*>& views, int depth = 0)
{
    // The depth limit ends the recursion on desktops nested beyond 64 levels. A view is collected
    // but not searched for further views.
    if (!entity || depth > 64) return;
    for (int i = 0; i < entity->Count(); ++i) {
        TElement* e = entity->Get(i);
        if (auto* v = dynamic_cast<TView*>(e))
            views.push_back(v);
        else if (auto* d = dynamic_cast<TDesktop*>(e))
            CollectViews(d, views, depth + 1);
    }
}

// A copy of a map space for a sheet or a filler to own: its rectangle,
// name, number, abbreviation, scale, column and row.
TRectEntity* CopyMapSpace(TRectEntity* space)
{
    // Created from the class of the given space, so later kind tests such as the one for TSMO_10
    // give the same answer on the copy. The caller owns the result, which is null for a null
    // space.
    auto* copy = space ? dynamic_cast<TRectEntity*>(space->ClassType().create()) : nullptr;
    if (!copy) return nullptr;
    copy->Assign(space);
    copy->SetName(space->GetName());
    for (const char* name : {"Cislo", "Zkratka", "Scale", "Col", "Row"}) {
        const QString prop = QString::fromLatin1(name);
        if (space->HasPropertyByName(prop))
            copy->SetPropertyStringByName(prop, space->GetPropertyStringByName(prop));
    }
    return copy;
}

QString WithDelimiter(const QString& dir)
{
    // An empty directory stays empty; with a delimiter added it would turn into "/", the root.
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))) return dir;
    return dir + QLatin1Char('/');
}

}  // namespace

// ---------------------------------------------------------------- TMSTemplateGenerator

KAVRA_IMPLEMENT(TMSTemplateGenerator, kUnit)

void TMSTemplateGenerator::DescribeClass(TClassBuilder<TMSTemplateGenerator>& b)
{
    using C = TMSTemplateGenerator;
    b.prop(
        "DeltaX", [](C* c) { return c->DeltaX; }, [](C* c, double v) { c->DeltaX = v; });
    b.prop(
        "DeltaY", [](C* c) { return c->DeltaY; }, [](C* c, double v) { c->DeltaY = v; });
    b.prop(
         "TemplateFileName", [](C* c) { return c->TemplateFileName; },
         [](C* c, const QString& v) { c->TemplateFileName = v; })
        .never();
}

TElement* TMSTemplateGenerator::CreateText() { return CreateRegisteredElement(QStringLiteral("TText")); }

TElement* TMSTemplateGenerator::CreateGraphicFile()
{
    return CreateRegisteredElement(QStringLiteral("TGraphicFileElement"));
}

TElement* TMSTemplateGenerator::CreateDrawRectangle()
{
    auto* r = new TDrawRectangle();
    r->BrushStyle = 1;  // clear
    return r;
}

// Applies the lines that follow a section header to the element, up to END, the next header or the
// end of the data. Pass view as true only for a TView, because the element is then cast without a
// check.
void TMSTemplateGenerator::ReadParameters(TCteniParametru& reader, TElement* element, bool view)
{
    const QString cls = element->ClassName();
    while (!reader.Konec()) {
        const TCteniParametru::Radek line = reader.DejRadek();
        if (line.JeToInfo) {
            // The header is put back so that BuildFromBytes reads it as the start of the next
            // section; otherwise that section would be lost.
            reader.VratRadek();
            return;
        }
        if (!line.JeToParametr) continue;
        // Parameter lines between END and the next header are skipped by the loop in
        // BuildFromBytes.
        if (line.NazevParametru == QLatin1String("END")) return;
        const QString name = line.NazevParametru;
        const QString value = line.HodnotaParametru;
        // A template gives values: a reference to an element is no value.
        const int index = FindPublishedPropIndex(element, name);
        if (index >= 0 && GetPublishedPropKind(element, index) == tkClass) {
            ErrorBox(cls + QStringLiteral(": Chyba nastavení") + QStringLiteral("\r\n") + name
                + QStringLiteral(" <- ") + value);
            continue;
        }
        if (!element->HasPropertyByName(name)) {
            // A name that a view does not publish is taken as a layer or parameter of its model
            // script. For other elements it is an error, reported without ending the section.
            if (view) {
                static_cast<TView*>(element)->GetModelScript()->AddLayerOrParameter(name, value);
                continue;
            }
            ErrorBox(cls + QStringLiteral(": Neregistrovaná vlastnost ") + name);
            continue;
        }
        // A value that cannot be set costs just its own line; the lines after it are still
        // applied.
        try {
            element->SetPropertyStringByName(name, value);
        } catch (const std::exception&) {
            ErrorBox(cls + QStringLiteral(": Chyba nastavení") + QStringLiteral("\r\n") + name
                + QStringLiteral(" <- ") + value);
        }
    }
}

// The first section that creates a desktop becomes the sheet, and usable sections after it become
// its children. The caller owns the result, which is null when the reader does not accept the
// bytes or no section makes a desktop.
TDesktop* TMSTemplateGenerator::BuildFromBytes(const QByteArray& bytes)
{
    bool ok = false;
    TCteniParametru reader(bytes, ok);
    TDesktop* sheet = nullptr;
    while (ok && !reader.Konec()) {
        const TCteniParametru::Radek line = reader.DejRadek();
        if (!line.JeToInfo) continue;
        TElementClass cls = SectionClass(line.HodnotaParametru);
        // Only the elements of a sheet: what lies on it and the files of
        // nested templates.
        if (!cls || !cls->create
            || !(cls->InheritsFrom(&TRectEntity::StaticClass())
                || cls->InheritsFrom(&TDeskTopFile::StaticClass())))
            continue;
        // Holds the new element until another owner takes it or it is deleted, and is then set to
        // null, so the catch below deletes nothing that already belongs to the sheet.
        TElement* element = nullptr;
        try {
            element = cls->create();
            if (!element) continue;
            if (!sheet) {
                if (auto* desk = dynamic_cast<TDesktop*>(element)) {
                    // The sheet takes over before its parameters are read: an exception there is
                    // reported, but the sheet stays and later sections can still be added to it.
                    sheet = desk;
                    element = nullptr;
                    ReadParameters(reader, sheet, false);
                    MoveRect(sheet, DeltaX, DeltaY);
                } else {
                    // Nothing can hold an element that comes before the sheet. Its lines are read,
                    // with their errors reported, and the element is dropped.
                    ReadParameters(reader, element, false);
                    delete element;
                    element = nullptr;
                }
                continue;
            }
            if (auto* file = dynamic_cast<TDeskTopFile*>(element)) {
                ReadParameters(reader, file, false);
                // Created from this generator's own class, so a derived generator also handles the
                // nested templates.
                auto sub = std::unique_ptr<TMSTemplateGenerator>(
                    dynamic_cast<TMSTemplateGenerator*>(ClassType().create()));
                // A template that names itself, directly or further down,
                // ends at a depth no sheet needs.
                if (sub && m_depth < kMaxNesting) {
                    sub->m_depth = m_depth + 1;
                    sub->TemplateFileName = file->FileName();
                    sub->DeltaX = file->DeltaX;
                    sub->DeltaY = file->DeltaY;
                    sub->DoIt();
                    // The nested sheet becomes a child of this one. A nested template that cannot
                    // be read leaves a null output and adds nothing.
                    if (TElement* out = sub->Output()) sheet->AddElement(out);
                }
                // The file element only carried the name and offsets of the nested template and
                // does not go on the sheet.
                delete file;
                element = nullptr;
            } else if (auto* view = dynamic_cast<TView*>(element)) {
                ReadParameters(reader, view, true);
                MoveRect(view, DeltaX, DeltaY);
                sheet->AddElement(view);
                element = nullptr;
            } else {
                ReadParameters(reader, element, false);
                MoveRect(element, DeltaX, DeltaY);
                sheet->AddElement(element);
                element = nullptr;
            }
        } catch (const std::exception&) {
            // A failing section costs itself alone; the loop goes on to the next header.
            delete element;
            ErrorBox(QStringLiteral("Chyba v načítání elementu ") + cls->name);
        }
    }
    // Runs last because its REMOVE list looks up elements that the template must already have put
    // on the sheet.
    if (sheet) ApplyMsi(sheet);
    return sheet;
}

// Applies the ".MSI" file beside the template, which may add an INFOVIEW view and remove elements.
// Only the last suffix is replaced: "maps/list.v2.txt" leads to "maps/list.v2.MSI". Without a
// template name, as when bytes are given directly, nothing is applied.
void TMSTemplateGenerator::ApplyMsi(TDesktop* sheet)
{
    if (TemplateFileName.isEmpty()) return;
    const QFileInfo info(dx::paths::resolve(TemplateFileName));
    const QString msi = dx::paths::resolve(
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".MSI"));
    // A folder or a link of that name is ignored like a missing file.
    if (!QFileInfo(msi).isFile() || dx::paths::isLink(msi)) return;
    dx::ini::TIniFile ini(msi);
    QStringList keys;
    ini.ReadSection(QStringLiteral("INFOVIEW"), keys);
    if (!keys.isEmpty()) {
        auto* view = new TView();
        view->SetName(QStringLiteral("INFOVIEW"));
        sheet->AddElement(view);
        for (const QString& key : keys) {
            const QString value = ini.ReadString(QStringLiteral("INFOVIEW"), key, QString());
            QString name = key;
            // Keys that begin with ARE, LIN or PNT are cut to those three letters, so ARE1 and
            // ARE2 are two keys in the ini section but both reach the view as ARE.
            const QString head = key.left(3).toUpper();
            if (head == QLatin1String("ARE") || head == QLatin1String("LIN") || head == QLatin1String("PNT"))
                name = head;
            if (view->HasPropertyByName(name)) {
                // A value the view refuses is dropped without a message, and the remaining keys
                // are still applied.
                try {
                    view->SetPropertyStringByName(name, value);
                } catch (const std::exception&) {
                }
            } else
                view->GetModelScript()->AddLayerOrParameter(name, value);
        }
    }
    // Entries are numbered from ELEMENT0 and the first missing or empty one ends the list: with
    // ELEMENT0 and ELEMENT2 alone, just ELEMENT0 is removed. A name that is not on the sheet is
    // passed over.
    for (int i = 0;; ++i) {
        const QString name
            = ini.ReadString(QStringLiteral("REMOVE"), QStringLiteral("ELEMENT%1").arg(i), QString());
        if (name.isEmpty()) break;
        if (TElement* e = sheet->FindElementName(name)) sheet->FreeElement(e);
    }
}

void TMSTemplateGenerator::DoIt()
{
    // Cleared first, so a return without a template does not leave the sheet of an earlier run as
    // output.
    SetOutput(nullptr);
    if (TemplateFileName.isEmpty()) return;
    const QString path = dx::paths::resolve(TemplateFileName);
    QByteArray bytes;
    QFile file(path);
    // A link or an unreadable file leaves the bytes empty; they hold no desktop section, so the
    // output is null.
    if (!dx::paths::isLink(path) && file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    SetOutput(BuildFromBytes(bytes));
}

// ---------------------------------------------------------------- TMapSheetFiller

KAVRA_IMPLEMENT(TMapSheetFiller, kUnit)

void TMapSheetFiller::DescribeClass(TClassBuilder<TMapSheetFiller>& b)
{
    using C = TMapSheetFiller;
    b.prop(
        "FillGraphics", [](C* c) { return c->FillGraphics; }, [](C* c, bool v) { c->FillGraphics = v; });
    b.prop(
        "NoMIND", [](C* c) { return c->NoMIND; }, [](C* c, bool v) { c->NoMIND = v; });
    b.prop(
        "ActualDataDir", [](C* c) { return c->ActualDataDir; },
        [](C* c, const QString& v) { c->ActualDataDir = v; });
}

TRectEntity* TMapSheetFiller::MapSpace() const
{
    // Resolved from the handle at each call; the result is null when the handle yields no
    // rectangle entity, and callers must test for it.
    return dynamic_cast<TRectEntity*>(ElementFromHandle(m_mapSpace));
}

// Takes several inputs one after another and sorts them by kind. Null or a TMapSpace replaces the
// current map space, a string element becomes the parameter of its name, and anything else goes no
// further than the base class. What is accepted becomes a child of the filler or of its
// parameters.
void TMapSheetFiller::SetInput(TElement* e)
{
    TTool::SetInput(e);
    TElementClass mapSpace = GetKavraClass(QStringLiteral("TMapSpace"));
    if (!e || (mapSpace && e->InheritsFrom(mapSpace))) {
        // The former space is freed only while it is still a child of this filler, and not when
        // the same element is given again.
        if (TRectEntity* old = MapSpace(); old && old != e && IndexOf(old) >= 0) FreeElement(old);
        m_mapSpace = ElementHandle(e);
        if (e && IndexOf(e) < 0) AddElement(e);
        return;
    }
    if (auto* s = dynamic_cast<TStringElement*>(e)) {
        TParameters* params = GetParameters();
        // The last value given for a name wins: older string elements of that name, letter case
        // ignored, are freed. Going backwards keeps the indexes still to be visited valid after a
        // removal.
        for (int i = params->Count() - 1; i >= 0; --i)
            if (auto* old = dynamic_cast<TStringElement*>(params->Get(i));
                old && old != s && old->GetName().compare(s->GetName(), Qt::CaseInsensitive) == 0)
                params->FreeElement(old);
        if (params->IndexOf(s) < 0) params->AddElement(s);
    }
}

// A parameter that is absent and one that is empty both give an empty string, so DoIt treats an
// empty TEMPLATE as no template.
QString TMapSheetFiller::Parameter(const QString& name) const
{
    auto* self = const_cast<TMapSheetFiller*>(this);
    if (self->NoParameters()) return QString();
    TParameters* params = self->GetParameters();
    for (int i = 0; i < params->Count(); ++i)
        if (auto* s = dynamic_cast<TStringElement*>(params->Get(i));
            s && s->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return s->GetAsString();
    return QString();
}

// Root of the index cache, made on first use and owned by the filler. Below it lies one entity per
// directory, named after it, which holds the loaded index as "MIND"; the list that views use is
// the child "Seznam" of that.
TEntity* TMapSheetFiller::MINDs()
{
    if (auto* e = dynamic_cast<TEntity*>(FindElementName(QStringLiteral("MINDs")))) return e;
    auto* e = new TOwnerEntity();
    e->SetName(QStringLiteral("MINDs"));
    AddElement(e);
    return e;
}

// Loads a directory's index and judges it. Null comes with a reason; an entity with a reason is a
// faulty index; an entity with stale set is well formed but out of date. The caller owns what is
// returned, faulty or not, and must delete it or hand it on.
TElement* TMapSheetFiller::LoadMind(const QString& directory, QString& reason, bool& stale)
{
    reason.clear();
    stale = false;
    const QString file = dx::paths::resolve(WithDelimiter(directory) + QStringLiteral("MIND.mix"));
    TElement* mind = LoadElementFile(file);
    auto* root = dynamic_cast<TEntity*>(mind);
    if (!root) {
        delete mind;
        reason = QStringLiteral(" Chybný index");
        return nullptr;
    }
    auto* prop = dynamic_cast<TPathRectInfoElement*>(root->FindElementName(QStringLiteral("PROP")));
    // The stored path must equal the directory in upper case. The stored checksum must be one more
    // than the directory's: with 41 on disk a stored 42 gives 41 + 1 - 42 = 0 and fits, while 43
    // on disk gives 2 and makes the index stale.
    if (!prop)
        reason = QStringLiteral(" Chybný index");
    else if (prop->Path != directory.toUpper())
        reason = QStringLiteral(" Chybný index - Nesouhlasí cesta");
    else if (std::abs(DirectoryCheckSum(dx::paths::resolve(directory)) + 1 - prop->CheckSum) > 1e-7)
        stale = true;
    return root;
}

// Callers set ActualDataDir first, a published property of the filler that is handed to the
// script. True means just that the file exists, not that it is up to date, so MindList loads and
// checks it afterwards.
bool TMapSheetFiller::RunIndexScript(const QString& script, const QString& file)
{
    RunEngineScript(script, this);
    // Messages the script has posted are delivered before the file is looked for.
    ProcessPendingMessages();
    return QFileInfo::exists(file);
}

// Gives the file list of a directory's index from the cache or from disk, creating or renewing the
// index file if need be. The list belongs to the cache, so callers must not free it. Null means
// that the user declined, that the index could not be made or loaded, or that it has no "Seznam".
TEntity* TMapSheetFiller::MindList(const QString& directory)
{
    TEntity* cache = MINDs();
    // A cached index is not compared with the disk again, so changes to the directory during this
    // filler's life go unnoticed here.
    if (auto* entry = dynamic_cast<TEntity*>(cache->FindElementName(directory)))
        if (auto* mind = dynamic_cast<TEntity*>(entry->FindElementName(QStringLiteral("MIND"))))
            return dynamic_cast<TEntity*>(mind->FindElementName(QStringLiteral("Seznam")));

    const QString file = dx::paths::resolve(WithDelimiter(directory) + QStringLiteral("MIND.mix"));
    const QString prefix = QStringLiteral("Složka ") + directory + QLatin1Char(' ');
    if (!QFileInfo::exists(file)) {
        // A refusal is not remembered: the next view with the same directory asks again.
        if (!dx::ui::ui().askYesNo(prefix + QStringLiteral("nemá ještě úžasný super index - vytvořit?")))
            return nullptr;
        ActualDataDir = directory;
        if (!RunIndexScript(QStringLiteral("Mapper\\Mapper_Create_MIND.oil"), file)) return nullptr;
    }
    QString reason;
    bool stale = false;
    TElement* mind = LoadMind(directory, reason, stale);
    // A faulty index is rebuilt only after the user agrees, while a stale one is reindexed without
    // a question. The loaded copy is deleted before either script runs.
    if (!reason.isEmpty() || stale) {
        delete mind;
        mind = nullptr;
        ActualDataDir = directory;
        if (!reason.isEmpty()) {
            if (!dx::ui::ui().askYesNo(prefix + reason + QStringLiteral(" - vytvořit nový?"))) return nullptr;
            RunIndexScript(QStringLiteral("Mapper\\Mapper_Create_MIND.oil"), file);
        } else
            RunIndexScript(QStringLiteral("Mapper\\Mapper_Create_MIND_Reindex.oil"), file);
        // After the second load only a reason counts. An index that is still stale is used as it
        // is, which keeps this to one attempt.
        mind = LoadMind(directory, reason, stale);
        if (!reason.isEmpty()) {
            delete mind;
            return nullptr;
        }
    }
    auto* root = dynamic_cast<TEntity*>(mind);
    if (!root) return nullptr;
    auto* entry = dynamic_cast<TEntity*>(cache->FindElementName(directory));
    if (!entry) {
        entry = new TOwnerEntity();
        entry->SetName(directory);
        cache->AddElement(entry);
    }
    // Emptied first, so an entry holds one index at most.
    entry->FreeAll();
    // This is the name the lookup at the top searches for; under another name the index would be
    // loaded again on each call.
    root->SetName(QStringLiteral("MIND"));
    entry->AddElement(root);
    return dynamic_cast<TEntity*>(root->FindElementName(QStringLiteral("Seznam")));
}

void TMapSheetFiller::FillViews(TEntity* sheet, const QString& defaultDir)
{
    std::vector<TView*> views;
    CollectViews(sheet, views);
    for (TView* view : views) {
        // A view's own directory takes precedence over DATADIR. With no directory, or with NoMIND
        // set on the filler or the view, the names are filled without an index.
        const QString dir = view->DataDirectory.isEmpty() ? defaultDir : view->DataDirectory;
        TEntity* mind = (NoMIND || view->NoMIND || dir.isEmpty()) ? nullptr : MindList(dir);
        view->GetModelScript()->FillWildNames(dir, mind);
    }
}

void TMapSheetFiller::ReadViews(TEntity* sheet)
{
    std::vector<TView*> views;
    CollectViews(sheet, views);
    // Views marked ReadAfter are left unread here.
    for (TView* view : views)
        if (!view->ReadAfter) view->ReadGraphics();
}

// Runs the whole job in a fixed order: template, target view, names, graphics, command file. The
// output is set at the very end and stays null when no sheet comes out of the template.
void TMapSheetFiller::DoIt()
{
    auto& ui = dx::ui::ui();
    ui.progressStart(QStringLiteral("Tvorba mapy ..."), 0, 0);
    ui.progressText(QStringLiteral("Zpracování šablony"));
    SetOutput(nullptr);
    const QString templateName = Parameter(QStringLiteral("TEMPLATE"));
    TDesktop* sheet = nullptr;
    if (!templateName.isEmpty() && QFileInfo::exists(dx::paths::resolve(templateName))) {
        TMSTemplateGenerator generator;
        generator.TemplateFileName = templateName;
        generator.DoIt();
        // The sheet is used after the local generator is gone, so this relies on a tool not
        // freeing its output when it is destroyed.
        sheet = dynamic_cast<TDesktop*>(generator.Output());
    }
    if (!sheet) {
        // Every way out after progressStart has to end the progress display.
        ui.progressEnd();
        return;
    }
    if (TRectEntity* space = MapSpace()) {
        // The sheet takes its own copy; the filler keeps the one it was given.
        if (TRectEntity* copy = CopyMapSpace(space)) sheet->SetMapSpace(copy);
        auto* mapSheet = dynamic_cast<TmapSheet*>(sheet);
        // A template may give a plain desktop, as a TMAPA section does, or a TmapSheet, so both
        // lookups are needed.
        auto findView = [&](const QString& name) -> TView* {
            if (mapSheet) return mapSheet->GetViewByName(name);
            return dynamic_cast<TView*>(sheet->FindElementName(name));
        };
        TView* view = nullptr;
        TElementClass smo10 = GetKavraClass(QStringLiteral("TSMO_10"));
        TElementClass smo5 = GetKavraClass(QStringLiteral("TSMO_5"));
        // A TSMO_10 space looks for the view SMO10 and a TSMO_5 space for SMO5. Other kinds, and
        // sheets without that view, fall back to MAIN. A class that is not registered comes back
        // null and its test is skipped.
        if (smo10 && space->InheritsFrom(smo10))
            view = findView(QStringLiteral("SMO10"));
        else if (smo5 && space->InheritsFrom(smo5))
            view = findView(QStringLiteral("SMO5"));
        if (!view) view = findView(QStringLiteral("MAIN"));
        // Without a target view the sheet is still filled, just not centred or scaled.
        if (!view)
            ui.message(
                QStringLiteral("Pro ") + space->GetName() + QStringLiteral(" nebyl nalezen cílový pohled"));
        else {
            view->Projection()->SetCenterPoint({space->CenterX(), space->CenterY()});
            double scale = 0;
            if (space->HasPropertyByName(QStringLiteral("Scale")))
                scale = space->GetPropertyFloatByName(QStringLiteral("Scale"));
            // A scale given by the template wins. With Scale 10000 on the space, a view at 0 is
            // set to 10000, while a view at 5000 keeps its own.
            if (scale > 0 && view->Scale() == 0) view->SetScale(scale);
        }
    }
    ui.progressText(QStringLiteral("Hledání souborů ..."));
    // Must come before ReadViews, which reads the graphics of the layers named here.
    FillViews(sheet, Parameter(QStringLiteral("DATADIR")));
    if (FillGraphics) {
        ui.progressText(QStringLiteral("čtení dat ..."));
        ReadViews(sheet);
        // The command file beside the template fills the sheet's titles,
        // texts and settings: ".M3C" when there is one, else ".MSC".
        if (!templateName.isEmpty()) {
            const QString base = dx::paths::resolve(templateName);
            // Cuts the last suffix and its dot: "maps/list.tpl" has 13 characters, less 3 and 1
            // leaves the 9 of "maps/list". A name without a suffix is kept whole.
            const QString stem = base.left(
                base.size() - QFileInfo(base).suffix().size() - (QFileInfo(base).suffix().isEmpty() ? 0 : 1));
            QString commands = stem + QStringLiteral(".M3C");
            // The ".MSC" name is used without a check, because the interpreter does nothing when
            // its file is missing.
            if (!QFileInfo::exists(dx::paths::resolve(commands))) commands = stem + QStringLiteral(".MSC");
            std::unique_ptr<TMSCInterpret> interpret(TMSCInterpret::CreateAll(commands));
            interpret->SetInput(sheet);
            interpret->DoIt();
            // The sheet lives on as this tool's output, so the interpreter lets go of it before it
            // is destroyed.
            interpret->SetInput(nullptr);
            interpret->SetOutput(nullptr);
        }
    }
    SetOutput(sheet);
    ui.progressEnd();
}

// ---------------------------------------------------------------- TMapCreator

KAVRA_IMPLEMENT(TMapCreator, kUnit)

void TMapCreator::DescribeClass(TClassBuilder<TMapCreator>& b)
{
    using C = TMapCreator;
    // MapSpace is the tool's input under another name, so setting either one changes both.
    b.prop(
         "MapSpace", [](C* c) { return dynamic_cast<TRectEntity*>(c->Input()); },
         [](C* c, TRectEntity* v) { c->SetInput(v); })
        .never();
    b.prop(
        "DataDirectory", [](C* c) { return c->DataDirectory; },
        [](C* c, const QString& v) { c->DataDirectory = v; });
    b.prop(
        "TemplateName", [](C* c) { return c->TemplateName; },
        [](C* c, const QString& v) { c->TemplateName = v; });
    b.prop(
        "FillGraphics", [](C* c) { return c->FillGraphics; }, [](C* c, bool v) { c->FillGraphics = v; });
    b.prop(
        "NoMIND", [](C* c) { return c->NoMIND; }, [](C* c, bool v) { c->NoMIND = v; });
}

// Wraps the filler in a tool with plain properties. The filler is local, so its index cache ends
// with the run and the next run loads the indexes from disk again.
void TMapCreator::DoIt()
{
    TMapSheetFiller filler;
    if (auto* space = dynamic_cast<TRectEntity*>(Input())) {
        // The filler holds the map space as a child: give it its own copy.
        if (TRectEntity* copy = CopyMapSpace(space)) filler.SetInput(copy);
    }
    auto* templ = new TStringElement();
    // The name is set before SetInput, which files a string element under its name; DoIt of the
    // filler asks for TEMPLATE and DATADIR.
    templ->SetName(QStringLiteral("TEMPLATE"));
    templ->SetAsString(TemplateName);
    filler.SetInput(templ);
    auto* dir = new TStringElement();
    dir->SetName(QStringLiteral("DATADIR"));
    dir->SetAsString(DataDirectory);
    filler.SetInput(dir);
    filler.FillGraphics = FillGraphics;
    filler.NoMIND = NoMIND;
    filler.DoIt();
    // Null when the filler built no sheet. Otherwise the sheet outlives the filler, which is
    // destroyed on return.
    SetOutput(filler.Output());
}

void RegisterSheetFillerClasses()
{
    RegisterKavraClass<TMSTemplateGenerator>();
    RegisterKavraClass<TMapSheetFiller>();
    RegisterKavraClass<TMapCreator>();
}
