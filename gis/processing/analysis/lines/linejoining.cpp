/*
 * Merges pairs of lines at nodes where two line ends meet. Both tools get these nodes from a
 * topology search, walk the list once and let JoinLinesAtNode do the geometry; the Orvik tool
 * first checks in TryJoin that the objects built on the two lines agree. A join also rewires the
 * node at the absorbed line's other end, so later nodes see the merged line and a chain collapses
 * in one pass. Joins free lines and branches, so what is needed afterwards is read first.
 */
#include "gis/processing/analysis/lines/linejoining.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/processing/analysis/lines/nodeconnections.h"
#include "gis/topology/nodes.h"
#include "gis/topology/topobuild.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <memory>

namespace {
const char* const kUnit = "t_LineJoining";

// The nodes of two line ends over the layer; none when the search gave no
// list. The caller frees the list.
std::unique_ptr<TEntity> PseudoNodes(TEntity* layer)
{
    // ConnectionsNumber 2 selects nodes with exactly two branches, which leaves out T junctions. A
    // ring closing on itself can still appear; the joins refuse it because both branches carry the
    // same line.
    std::unique_ptr<TFindBreakLineConnections> find(new TFindBreakLineConnections());
    find->ConnectionsNumber = 2;
    find->SetInput(layer);
    find->DoIt();
    return std::unique_ptr<TEntity>(dynamic_cast<TEntity*>(find->Output()));
}

// The first owner of the line that is an Orvik line held by the entity.
TOrvikLineElement* OrvikOf(TPolyElement* line, TEntity* holder)
{
    if (!line || !holder) return nullptr;
    return dynamic_cast<TOrvikLineElement*>(
        line->FindClassWithOwnerInOwners(&TOrvikLineElement::StaticClass(), holder));
}

void Detach(TEntity* list)
{
    for (int i = list->Count() - 1; i >= 0; --i) list->RemoveElement(list->Get(i));
}
}  // namespace

// The checks and the vertex merge come before the first change, so a false return leaves lines and
// node as they were. Pass nodes of two branches: the first two are merged, but every branch of the
// node is freed.
bool JoinLinesAtNode(TNode* node, bool secondSurvives)
{
    if (!node || node->BranchCount() < 2) return false;
    TNodeBranch* bA = node->Branch(secondSurvives ? 1 : 0);
    TNodeBranch* bB = node->Branch(secondSurvives ? 0 : 1);
    TPolyElement* a = bA->Line();
    TPolyElement* b = bB->Line();
    if (!a || !b || a == b) return false;
    const bool aBegins = bA->LineBegin();
    const bool bBegins = bB->LineBegin();
    // With A (10,0), (20,0) beginning at the node and B (0,0), (10,0) ending there, the result is
    // (0,0), (10,0), (20,0): the shared vertex appears once and A keeps its direction.
    std::optional<std::vector<TDoubleCoord>> joined
        = JoinAtNode(a->CoordsView(), aBegins, b->CoordsView(), bBegins, 0);
    if (!joined) return false;
    a->SetCoords(std::move(*joined));
    a->RecalculateRect();
    // The node at B's far end, before B goes (it takes its branch along).
    TNode* far = nullptr;
    TNodeBranch* farBranch = nullptr;
    GetNodeAndBranchOfLine(b, !bBegins, far, farBranch);
    for (int k = node->BranchCount() - 1; k >= 0; --k) {
        TNodeBranch* branch = node->Branch(k);
        node->RemoveElement(branch);
        delete branch;
    }
    delete b;
    // A grew at the end that touched the node, so the same begin flag now describes its end at the
    // far node. In the example above, A now begins at (0,0).
    if (far && far != node) far->AddLine(a, aBegins);
    return true;
}

// ---------------------------------------------------------------- TJoinSimpleLines

KAVRA_IMPLEMENT(TJoinSimpleLines, kUnit)

void TJoinSimpleLines::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input || input->Count() == 0) return;
    std::unique_ptr<TEntity> nodes = PseudoNodes(input);
    if (!nodes) return;
    StartProgress(QStringLiteral("Spojení linií..."), 0, nodes->LastIndex());
    for (int i = 0; i < nodes->Count(); ++i) {
        SetProgress(i);
        ProcessPendingMessages();
        auto* node = dynamic_cast<TNode*>(nodes->Get(i));
        if (!node || node->BranchCount() < 2) continue;
        // Taken now because the join frees the branches. The first branch's line is the survivor
        // here, so the pointer stays valid.
        TPolyElement* a = node->Branch(0)->Line();
        if (JoinLinesAtNode(node)) a->CalculateLabelProps();
    }
    nodes.reset();
    EndProgress();
}

// ---------------------------------------------------------------- TJoinOrvikLines

KAVRA_IMPLEMENT(TJoinOrvikLines, kUnit)

void TJoinOrvikLines::DescribeClass(TClassBuilder<TJoinOrvikLines>& b)
{
    using E = TJoinOrvikLines;
    b.prop("RefLines", &E::RefLines, &E::SetRefLines);
    b.prop(
        "JoinRefLines", [](E* e) { return e->JoinRefLines; }, [](E* e, bool v) { e->JoinRefLines = v; });
    b.prop(
        "IgnorePresnost", [](E* e) { return e->IgnorePresnost; },
        [](E* e, bool v) { e->IgnorePresnost = v; });
    b.prop(
        "SameDirection", [](E* e) { return e->SameDirection; }, [](E* e, bool v) { e->SameDirection = v; });
    b.writeOnly("NextSwitch", [](E* e, const QString& v) { e->SetNextSwitch(v); });
    b.readOnly("Lines", [](E* e) { return e->Lines(); }).never();
}

QString TJoinOrvikLines::NumberToPropertyName(int) { return QStringLiteral("NextSwitch"); }

// The first letter decides, in either case, so "dir" and "D" mean the same. Flags are only
// switched on; an empty or unknown word changes nothing.
void TJoinOrvikLines::SetNextSwitch(const QString& word)
{
    const QChar c = word.isEmpty() ? QChar() : word[0].toUpper();
    if (c == QLatin1Char('D'))
        SameDirection = true;
    else if (c == QLatin1Char('P'))
        IgnorePresnost = true;
}

TGeometryElementCollection* TJoinOrvikLines::Lines()
{
    if (!m_lines) {
        m_lines = new TGeometryElementCollection();
        AddElement(m_lines);
    }
    return m_lines;
}

// Pairs the owners of the first line with those of the second, makes sure no area or Orvik owner
// of the second is left over, then joins and deletes the absorbed objects. tl1 takes the first
// line's Orvik owners, tl2 their partners, and solved the owners already accounted for. The rules
// are all checked before any geometry changes.
bool TJoinOrvikLines::TryJoin(TNode* node, TEntity* input, TEntity* solved, TEntity* tl1, TEntity* tl2)
{
    if (node->BranchCount() < 2) return false;
    TNodeBranch* bA = node->Branch(0);
    TNodeBranch* bB = node->Branch(1);
    TPolyElement* a = bA->Line();
    TPolyElement* b = bB->Line();
    TOrvikLineElement* ea = OrvikOf(a, input);
    TOrvikLineElement* eb = OrvikOf(b, input);
    TEntity* ref = RefLines();
    // A line used by the reference layer is left alone unless JoinRefLines is set; even then both
    // lines need an Orvik owner in the input.
    if (ref && !JoinRefLines && (OrvikOf(a, ref) || OrvikOf(b, ref))) return false;
    if (!a || !b || !ea || !eb || a == b) return false;
    Detach(solved);
    Detach(tl1);
    Detach(tl2);
    for (int i = 0; i < a->GetOwnersCount(); ++i) {
        TEntity* owner = a->GetOwnerEntity(i);
        if (auto* area = dynamic_cast<TPolyLineAreaElement*>(owner)) {
            if (!b->IsMyOwner(area)) return false;
            solved->AddElement(area);
        } else if (auto* e = dynamic_cast<TOrvikLineElement*>(owner)) {
            TOrvikLineElement* f = nullptr;
            if (e == ea)
                f = eb;
            else {
                // Several Orvik lines may share one polyline. The partner of such a further owner
                // is looked for in the collections that hold it, and the first hit wins.
                for (int k = 0; k < e->GetOwnersCount() && !f; ++k)
                    if (auto* layer = dynamic_cast<TGeometryElementCollection*>(e->GetOwnerEntity(k)))
                        f = OrvikOf(b, layer);
            }
            if (f) {
                if (e->Druh != f->Druh) return false;
                if (!IgnorePresnost && e->Presnost != f->Presnost) return false;
                // Symbols 3 and 3 are refused although equal, since the merged line can carry just
                // one; 0 and 3 pass.
                if (e->Symbol > 0 && f->Symbol > 0) return false;
            }
            tl1->AddElement(e);
            if (f) {
                tl2->AddElement(f);
                solved->AddElement(f);
            }
        }
    }
    for (int i = 0; i < b->GetOwnersCount(); ++i) {
        TEntity* owner = b->GetOwnerEntity(i);
        if (solved->IndexOf(owner) >= 0) continue;
        if (auto* area = dynamic_cast<TPolyLineAreaElement*>(owner)) {
            if (!a->IsMyOwner(area)) return false;
        } else if (dynamic_cast<TOrvikLineElement*>(owner)) {
            return false;
        }
    }
    // Equal flags mean that both lines begin or both end at the node, so one would have to be
    // turned round.
    if (SameDirection && bA->LineBegin() == bB->LineBegin()) return false;
    // The line with a symbol survives.
    const bool swap = eb->Symbol > 0 && ea->Symbol <= 0;
    TOrvikLineElement* survivor = swap ? eb : ea;
    TOrvikLineElement* absorbed = swap ? ea : eb;
    TEntity* absorbedList = swap ? tl1 : tl2;
    TPolyElement* kept = swap ? b : a;
    const double refX = survivor->AbsRefX(), refY = survivor->AbsRefY();
    std::vector<TElement*> doomed;
    // Copied because the working lists are emptied before the join, while the objects are deleted
    // only once it has succeeded.
    for (int i = 0; i < absorbedList->Count(); ++i) doomed.push_back(absorbedList->Get(i));
    Detach(absorbedList);
    Detach(solved);
    Detach(tl1);
    Detach(tl2);
    if (!JoinLinesAtNode(node, swap)) return false;
    kept->SetAbsRefX(refX);
    kept->SetAbsRefY(refY);
    if (std::find(doomed.begin(), doomed.end(), absorbed) == doomed.end()) doomed.push_back(absorbed);
    for (TElement* e : doomed) delete e;
    if (auto* g = dynamic_cast<TGeometryElement*>(survivor)) g->Update();
    return true;
}

void TJoinOrvikLines::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input || input->Count() == 0) return;
    TGeometryElementCollection* lines = Lines();
    // The search sees input and reference lines together, so a reference line ending where two
    // input lines meet makes a node of three branches and keeps them apart.
    for (int i = 0; i < input->Count(); ++i) lines->AddElement(input->Get(i));
    if (TEntity* ref = RefLines(); ref && ref->Count() > 0)
        for (int i = 0; i < ref->Count(); ++i) lines->AddElement(ref->Get(i));
    lines->ResetAndUpdate();
    StartProgress(QStringLiteral("Spojení T linií..."), 0, 0);
    std::unique_ptr<TEntity> nodes = PseudoNodes(lines);
    if (!nodes) {
        dx::ui::ui().message(QStringLiteral("Spojení linií se z nějakého důvodu nepodařilo, asi bude pršet"),
            dx::ui::MessageKind::Error);
        EndProgress();
        return;
    }
    SetMaxProgress(nodes->LastIndex());
    auto list = [this](const char* name) -> TEntity* {
        if (auto* e = dynamic_cast<TQuickEntity*>(FindElementName(QLatin1String(name)))) return e;
        auto* e = new TQuickEntity();
        e->SetName(QLatin1String(name));
        AddElement(e);
        return e;
    };
    TEntity* solved = list("Solved");
    TEntity* tl1 = list("TL1s");
    TEntity* tl2 = list("TL2s");
    for (int i = 0; i < nodes->Count(); ++i) {
        SetProgress(i);
        ProcessPendingMessages();
        if (auto* node = dynamic_cast<TNode*>(nodes->Get(i))) TryJoin(node, input, solved, tl1, tl2);
    }
    nodes.reset();
    // The lists stay with the tool after the run, so they must not go on holding map objects.
    for (TEntity* e : {solved, tl1, tl2}) Detach(e);
    EndProgress();
}
