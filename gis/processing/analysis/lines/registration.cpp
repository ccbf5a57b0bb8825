/*
 * Enters the node, joining, gravity and attribute tools for line layers in the class registry.
 */
#include "core/model/registry.h"
#include "gis/processing/analysis/lines/attrtransfer.h"
#include "gis/processing/analysis/lines/linejoining.h"
#include "gis/processing/analysis/lines/nodeconnections.h"

void RegisterLineAnalysisClasses()
{
    static bool done = false;
    // Later calls return here, so several modules may call the function without registering a
    // class twice.
    if (done) return;
    done = true;
    RegisterKavraClass<TFindBreakLineConnections>();
    RegisterKavraClass<TFindSingleNodesInQTree>();
    RegisterKavraClass<TFindLinesInNodesForEntity>();
    RegisterKavraClass<TFindSingularities>();
    RegisterKavraClass<TJoinSimpleLines>();
    RegisterKavraClass<TJoinOrvikLines>();
    RegisterKavraClass<THBridge>();
    RegisterKavraClass<TSynchronizeLinesByGravity>();
    RegisterKavraClass<TTransferLineAttributes>();
}
