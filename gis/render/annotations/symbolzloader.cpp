/*
 * Reads a symbol list from a directory and turns its records into the elements of a new set, which
 * becomes the tool's output. DoIt settles the path, announces the file, loads the records and
 * copies them one by one. The set is handed over whatever the outcome; Error tells whether the
 * list was read.
 */
#include "gis/render/annotations/symbolzloader.h"

#include "core/model/registry.h"
#include "gis/render/symbols/pointsymbols.h"
#include "gis/views/symbolz.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

const char* const kUnit = "e_SymbolZ";
// The engine's text message that a file is about to be read.
constexpr int tm_FileExists = 85;

}  // namespace

KAVRA_IMPLEMENT(TKavra_SymbolZ_Loader, kUnit)

void TKavra_SymbolZ_Loader::DescribeClass(TClassBuilder<TKavra_SymbolZ_Loader>& b)
{
    using L = TKavra_SymbolZ_Loader;
    b.prop(
        "DefinitionDirectory", [](L* l) { return l->DefinitionDirectory; },
        [](L* l, const QString& v) { l->DefinitionDirectory = v; });
}

QString TKavra_SymbolZ_Loader::NumberToPropertyName(int) { return QStringLiteral("DefinitionDirectory"); }

void TKavra_SymbolZ_Loader::DoIt()
{
    TTool::DoIt();
    Error = 0;
    auto set = std::make_unique<TKavra_SymbolZ>();
    set->SetName(QStringLiteral("SymbolZ"));
    const QString directory = DefinitionDirectory.isEmpty() ? GetStoreDirectory() : DefinitionDirectory;
    const QString file = QDir(ExpandRootPath(directory)).filePath(QStringLiteral("SymbolZ.xml"));
    // Posted and processed before the read starts, so the message is out while the file is still
    // untouched.
    PostTextMsg(tm_FileExists, file, nullptr);
    ProcessPendingMessages();
    std::vector<TBMSymbolRecord> records;
    // A link in the file's place is not followed: no list.
    Error = dx::paths::isLink(file) ? 1 : LoadSymbolZ(QFileInfo(file).path(), records);
    // After a link the record list is still empty, so the set goes out without elements.
    for (const TBMSymbolRecord& r : records) {
        auto* symbol = new TKavra_BMSymbol();
        symbol->code = r.code;
        symbol->FileName = r.FileName;
        symbol->Width = r.Width;
        symbol->Height = r.Height;
        symbol->X = r.X;
        symbol->Y = r.Y;
        symbol->Comment = r.Comment;
        set->AddElement(symbol);
    }
    // Ownership leaves the unique_ptr only here; an exception further up still frees the set.
    SetOutput(set.release());
}

void RegisterSymbolZLoader() { RegisterKavraClass<TKavra_SymbolZ_Loader>(); }
