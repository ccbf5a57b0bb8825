/*
 * Holds one table pointer per code list, opens national lists from disk when first needed, and
 * presents lists as child elements. Table() is the gate: it answers what the slot holds or decides
 * from the slot's opening state whether to call OpenNationalTable. Wrapper and VypORP go through
 * it, so they trigger opening too. Slots only point at tables; those opened here are owned by
 * m_opened. The free functions choose between the current unit's container and the stand-alone
 * one, and the last class builds texts from fields of a row.
 */
#include "forest/codes/ciselniktb.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/codelistlookup.h"
#include "forest/element/forestelement.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

using dx::tables::TTable;

namespace {
constexpr const char* kUnit = "ciselnikTB";
quint32 g_cislenikP = 0;

// The folder's identity for the retry rule: its path and its last change.
QDateTime FolderStamp(const QString& folder)
{
    // A missing folder gives an invalid time. Two invalid times compare equal, so a folder that is
    // still missing does not cause another attempt.
    const QFileInfo info(folder);
    return info.isDir() ? info.lastModified() : QDateTime();
}
}  // namespace

QString CodeListFolder() { return dx::paths::resolve(ExpandRootPath(QStringLiteral("ciselnik"))); }

// ---- tciselnik_TB ------------------------------------------------------------------

KAVRA_IMPLEMENT(tciselnik_TB, kUnit)

void tciselnik_TB::DescribeClass(TClassBuilder<tciselnik_TB>& b)
{
    // The wrappers are the container's element surface; the table slots are
    // datasets of the table layer, reached through Table()/SetTable().
#define X(name, list, element, address, nameField)                                                           \
    b.readOnly(QStringLiteral(#name),                                                                        \
        [](tciselnik_TB* c) -> TDatabaseClass* { return c->Wrapper(TTbWrapper::name); });
    // Reading one of these properties is not passive: Wrapper() may open a file and add a child
    // element.
    DX_CISELNIK_TB_WRAPPERS(X)
#undef X
    b.readOnly(QStringLiteral("TB_Mel_DrevClass"), &tciselnik_TB::TB_Mel_DrevClass);
}

tciselnik_TB::tciselnik_TB() = default;

tciselnik_TB::~tciselnik_TB()
{
    // The tables are still alive here, as m_opened frees them only after this body; a lookup index
    // must not outlive its table.
    for (const auto& table : m_opened) InvalidateLookupIndex(table.get());
}

TTable* tciselnik_TB::SlotTable(TTbSlot slot) const { return m_slots[size_t(slot)].table; }

// The opening state is left alone. After a table opened here is replaced by null, Table()
// therefore answers none instead of opening the file again.
void tciselnik_TB::SetTable(TTbSlot slot, TTable* table) { m_slots[size_t(slot)].table = table; }

TTable* tciselnik_TB::Table(TTbSlot slot)
{
    Slot& s = m_slots[size_t(slot)];
    if (s.table || !TbSlotFile(slot)) return s.table;
    switch (s.opening) {
    case Slot::Opening::Opened:
        // Opened once and emptied since by its owner: not opened again.
        return nullptr;
    case Slot::Opening::Failed: {
        const QString folder = CodeListFolder();
        // The path is compared as well as the time, since two different folders can carry the same
        // time of change.
        if (folder == s.failedFolder && FolderStamp(folder) == s.failedFolderStamp) return nullptr;
        break;
    }
    case Slot::Opening::NotTried:
        break;
    }
    return OpenNationalTable(slot);
}

TTable* tciselnik_TB::OpenNationalTable(TTbSlot slot)
{
    Slot& s = m_slots[size_t(slot)];
    const QString folder = CodeListFolder();
    // Taken before the attempt, so a file copied in while opening fails still makes the folder
    // look changed on the next read.
    const QDateTime stamp = FolderStamp(folder);
    QString path = folder + QLatin1Char('/') + QLatin1String(TbSlotFile(slot));
    // Only this slot has a substitute file. When it is used, the two slots hold separate table
    // objects over the same file.
    if (slot == TTbSlot::tb_ZVL_StatZkr && !dx::paths::exists(path))
        path = folder + QLatin1Char('/') + QLatin1String(TbSlotFile(TTbSlot::tb_ZVL_Stat));

    // The table names its file by full path; its database name stays empty.
    auto table = std::make_unique<TTable>();
    table->SetTableName(path);
    try {
        table->Open();
    } catch (const std::exception&) {
        // A missing, locked or unreadable code list reads as none.
        s.opening = Slot::Opening::Failed;
        s.failedFolder = folder;
        s.failedFolderStamp = stamp;
        return nullptr;
    }
    s.opening = Slot::Opening::Opened;
    s.table = table.get();
    // Moving the unique_ptr does not move the table itself, so s.table stays valid even when the
    // vector grows.
    m_opened.push_back(std::move(table));
    return s.table;
}

TDatabaseClass* tciselnik_TB::Wrapper(TTbWrapper wrapper)
{
    quint32& handle = m_wrappers[size_t(wrapper)];
    // A wrapper freed elsewhere no longer resolves from its number, so a new one is built below.
    if (auto* existing = dynamic_cast<TDatabaseClass*>(ElementFromHandle(handle))) return existing;
    const TTbWrapperInfo& info = TbWrapperInfo(wrapper);
    TTable* table = Table(info.list);
    if (!table) return nullptr;
    auto* w = new TDatabaseClass();
    w->SetDataSourceType(dstTable);
    // The wrapper receives the table's names, not the table object. A later SetTable on the slot
    // therefore does not redirect a wrapper that already exists.
    w->SetDataSourcePath(table->DatabaseName());
    w->SetDataSource(table->TableName());
    if (info.addressField) w->SetAdressField(QLatin1String(info.addressField));
    if (info.nameField) w->SetNameField(QLatin1String(info.nameField));
    if (info.elementName) w->SetName(QLatin1String(info.elementName));
    AddElement(w);
    handle = ElementHandle(w);
    return w;
}

TDatabaseMel_DrevClass* tciselnik_TB::TB_Mel_DrevClass() const { return nullptr; }

void tciselnik_TB::VypORP(int cadastralCode, int& orp)
{
    // Each argument goes through Table(), so a first call may open up to three files, and any of
    // them can come out null.
    VypORPFromTables(
        cadastralCode, Table(TTbSlot::tb_KuOrpKraj), Table(TTbSlot::tb_KU6b), Table(TTbSlot::tbObce6), orp);
}

// ---- The program-wide view and the stand-alone container
// -------------------------------------------------------

tciselnik_TB* StandaloneCiselnik_TB() { return dynamic_cast<tciselnik_TB*>(ElementFromHandle(g_cislenikP)); }

tciselnik_TB* cislenikP()
{
    TObecnyLesniPrvek* unit = CurrentForestUnit();
    // The message does not stop the call; the lookup below runs in either mode.
    if (unit && unit->SourceAbilities().sqliteCodeLists)
        dx::ui::ui().message(QString::fromUtf8("Je-li dbLite nesmí se volat cislenikP"));
    tciselnik_TB* own = unit ? dynamic_cast<tciselnik_TB*>(unit->CiselnikTBElement()) : nullptr;
    return own ? own : StandaloneCiselnik_TB();
}

void SetCislenikP(tciselnik_TB* container) { g_cislenikP = ElementHandle(container); }

// ---- TDatabaseMel_DrevClass ---------------------------------------------------------------

KAVRA_IMPLEMENT(TDatabaseMel_DrevClass, kUnit)

void TDatabaseMel_DrevClass::DescribeClass(TClassBuilder<TDatabaseMel_DrevClass>& b)
{
    b.readOnly(QStringLiteral("DR_ZKR"), &TDatabaseMel_DrevClass::DR_ZKR);
    b.readOnly(QStringLiteral("LT_SLT"), &TDatabaseMel_DrevClass::LT_SLT);
}

QString TDatabaseMel_DrevClass::DR_ZKR()
{
    dx::tables::TDataSet* ds = OpenedDataSet();
    if (!ds) return QString();
    // The first value is taken without a blank check. With SM in the first field, BK in the second
    // and the rest blank, the result is SM&BK.
    QString text = ds->FieldByName(QStringLiteral("Mel_DR1")).AsString();
    for (int i = 2; i <= 10; ++i) {
        const QString value = ds->FieldByName(QStringLiteral("Mel_DR%1").arg(i)).AsString();
        if (!value.trimmed().isEmpty()) text += QLatin1Char('&') + value;
    }
    return text;
}

QString TDatabaseMel_DrevClass::LT_SLT()
{
    dx::tables::TDataSet* ds = OpenedDataSet();
    if (!ds) return QString();
    QString text = ds->FieldByName(QStringLiteral("LT")).AsString().trimmed();
    // For the text "4B1  4S1," this drops the comma, the double blank shrinks to one, and the
    // result is 4B1&4S1. Chopping an empty text does nothing.
    text.chop(1);
    // Dropping the last character can expose a blank before it, which would otherwise end up as a
    // trailing "&".
    text = text.trimmed();
    while (text.contains(QLatin1String("  "))) text.remove(text.indexOf(QLatin1String("  ")), 1);
    // Must follow the loop above, or a run of blanks would turn into several "&" in a row.
    text.replace(QLatin1Char(' '), QLatin1Char('&'));
    return text;
}
