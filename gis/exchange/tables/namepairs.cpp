/*
 * Loads the name pairs of a file into a container of elements and hands them out by position;
 * writing the FileName property is what runs the load.
 */
#include "gis/exchange/tables/namepairs.h"

#include "gis/exchange/tables/deffiles.h"
#include "platform/paths/paths.h"

#include <QFile>

KAVRA_IMPLEMENT(TSourTarNames, "T_OvDBF")
KAVRA_IMPLEMENT(TMovedItemContainer, "T_OvDBF")

void TMovedItemContainer::DescribeClass(TClassBuilder<TMovedItemContainer>& b)
{
    using E = TMovedItemContainer;
    b.prop(
        "FileName", [](E* e) { return e->FileName(); }, [](E* e, const QString& v) { e->ReadItems(v); });
}

void TMovedItemContainer::ReadItems(const QString& fileName)
{
    const QString path = dx::paths::resolve(fileName);
    if (path.isEmpty() || dx::paths::isLink(path)) return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return;
    // The held pairs go only once the new bytes are read in full, so a link, a failed open or a
    // failed read leaves pairs and file name as they were.
    FreeAll();
    for (const dx::exchange::TNamePair& p : dx::exchange::ParseNamePairs(bytes)) {
        auto* item = new TSourTarNames();
        item->SetNames(p.source, p.target);
        AddElement(item);
    }
    m_fileName = fileName;
}

QString TMovedItemContainer::GetSourceItem(int index)
{
    // The range is tested before Get, and an element of another class also counts as no pair.
    auto* item = index >= 0 && index < Count() ? dynamic_cast<TSourTarNames*>(Get(index)) : nullptr;
    return item ? item->GetSource() : QString();
}

QString TMovedItemContainer::GetTargetItem(int index)
{
    auto* item = index >= 0 && index < Count() ? dynamic_cast<TSourTarNames*>(Get(index)) : nullptr;
    return item ? item->GetTarget() : QString();
}
