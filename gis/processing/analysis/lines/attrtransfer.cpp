/*
 * Copies chosen property values from one layer's lines to another's by position. DoIt refuses to
 * run without both layers, content in each and at least one attribute pair. It then loads the
 * source layer into a fresh quadtree and queries that tree at the reference point of each target
 * line. The pairs come from the list behind TransferModel, which callers fill before the run. That
 * list and the finder are made on first use and kept for later runs, while the tree is replaced on
 * each run.
 */
#include "gis/processing/analysis/lines/attrtransfer.h"

#include "core/model/registry.h"
#include "core/values/values.h"
#include "gis/geometry/geoelement.h"
#include "gis/index/qtree.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <memory>

namespace {
const char* const kUnit = "t_LineAttributes";

void Refuse(const char* text) { dx::ui::ui().message(QString::fromUtf8(text), dx::ui::MessageKind::Warning); }
}  // namespace

KAVRA_IMPLEMENT(TTransferLineAttributes, kUnit)

void TTransferLineAttributes::DescribeClass(TClassBuilder<TTransferLineAttributes>& b)
{
    using E = TTransferLineAttributes;
    b.prop("SourceLevel", &E::SourceLevel, &E::SetSourceLevel);
    b.prop("TargetLevel", &E::TargetLevel, &E::SetTargetLevel);
    b.prop(
        "Tolerance", [](E* e) { return e->Tolerance; }, [](E* e, double v) { e->Tolerance = v; });
    b.readOnly("TransferModel", [](E* e) { return e->TransferModel(); }).never();
    b.prop(
        "SilentMode", [](E* e) { return e->SilentMode; }, [](E* e, bool v) { e->SilentMode = v; });
    b.prop("SourceQT", &E::SourceQT, &E::SetSourceQT).never();
    b.readOnly("QTFinder", [](E* e) { return e->QTFinder(); }).never();
    b.readOnly("NoTransferModel", [](E* e) { return e->NoTransferModel(); }).never();
    b.prop(
         "LCount", [](E* e) { return e->LCount; }, [](E* e, qint32 v) { e->LCount = v; })
        .never();
}

TStringListElement* TTransferLineAttributes::TransferModel()
{
    if (!m_transfer) {
        m_transfer = new TStringListElement();
        AddElement(m_transfer);
    }
    return m_transfer;
}

// Tests the field instead of calling TransferModel(), so that asking does not create the list.
bool TTransferLineAttributes::NoTransferModel() const { return !m_transfer || m_transfer->Count() == 0; }

TFindRectEntityInQTreeByXY* TTransferLineAttributes::QTFinder()
{
    if (!m_finder) {
        m_finder = new TFindRectEntityInQTreeByXY();
        AddElement(m_finder);
    }
    return m_finder;
}

void TTransferLineAttributes::DoIt()
{
    Error = 0;
    TEntity* source = SourceLevel();
    TEntity* target = TargetLevel();
    if (!source || !target) {
        Error = 1;
        Refuse("Nebyla nastavena zdrojová nebo cílová vrstva - The end");
        return;
    }
    if (source->Count() == 0 || target->Count() == 0) {
        Error = 1;
        Refuse("Zdrojová nebo cílová vrstva neobsahuje žádné linie - The end");
        return;
    }
    if (NoTransferModel()) {
        Error = 1;
        Refuse("Nejsou definovány atributy pro přenos - The end");
        return;
    }
    StartProgress(QStringLiteral("Příprava zdrojové vrstvy..."), 0, 0);
    {
        auto* tree = new TRectEntityQTree();
        tree->SetName(QStringLiteral("Source QT"));
        std::unique_ptr<TAddEntityToQTree> add(new TAddEntityToQTree());
        add->SetInput(source);
        add->SetOutput(tree);
        add->DoIt();
        SetSourceQT(tree);
    }
    EndProgress();
    StartProgress(QStringLiteral("Přenos atributů z vrstvy ") + source->Name() + QStringLiteral(" do ")
            + target->Name(),
        0, target->LastIndex());
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    // The finder outlives a run, so it is pointed at the new tree and given the current tolerance
    // each time.
    finder->SetInput(m_sourceQT);
    finder->Tolerance = Tolerance;
    LCount = 0;
    const int last = target->LastIndex();
    for (int i = 0; i <= last; ++i) {
        if (i % 100 == 0 || i == last) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* line = dynamic_cast<TGeometryElement*>(target->Get(i));
        if (!line) continue;
        finder->X = line->AbsRefX();
        finder->Y = line->AbsRefY();
        // Clears the hit of the previous line, so that it cannot be taken for a hit of this one
        // when the search finds nothing.
        finder->SetOutput(nullptr);
        finder->DoIt();
        TElement* from = finder->Output();
        if (!from) continue;
        // Values travel as strings. For the entry Presnost=Barva, GetNameAtIndex gives Presnost,
        // read from the source, and GetString gives Barva, written on the target. The list exists
        // here because NoTransferModel() was checked above.
        for (int k = 0; k < m_transfer->Count(); ++k)
            line->SetPropertyStringByName(
                m_transfer->GetString(k), from->GetPropertyStringByName(m_transfer->GetNameAtIndex(k)));
        // Counts target lines that found a source line, not single attributes.
        ++LCount;
        SetProgress(i);
        SetProgressText(QString::number(i) + QStringLiteral(" zpracováno, ") + QString::number(LCount)
            + QStringLiteral(" přenos"));
        ProcessPendingMessages();
    }
    EndProgress();
    if (!SilentMode) dx::ui::ui().message(QStringLiteral("Asi hotovo (teda jako přenos Atributů)"));
    PostMsg(29, nullptr, nullptr, false);
}
