#pragma once
// The view work that every tool drawing a map onto an image canvas device
// does alike, whatever window or frame it draws for: the device and its
// bitmap, the envelope that wraps the tool's input, the view fitted to an
// element, zoom and shift steps, the zoom about the pointer, the highlight
// of an element, the break of a running drawing and the selection of the
// tool's child tools by name or class.
#include "core/model/typeinfo.h"

#include <QString>

class QImage;
class TDeviceTool;
class TElement;
class TImageCanvasDevice;
class TInterpret;
class TKavraMouseEvent;
class TPageProjection;
class TTechnology;
class TTool;
struct TDoubleRect;

namespace mapview {

// The projection of the tool's device; none without a device.
TPageProjection* Projection(const TDeviceTool& tool);
// A new image canvas device becomes the tool's; answers its reference number.
quint32 NewImageDevice(TDeviceTool& tool);
TImageCanvasDevice* ImageDevice(quint32 handle);
// Points the device at the bitmap (again when it lost its handle) and sets
// its page up for the tool. Nothing without a device or a bitmap's owner.
void AttachBitmap(TDeviceTool& tool, TImageCanvasDevice* device, QImage* bitmap);

// The model rectangle an element shows: its own for a rect entity, the
// point's for a coordinate; false for anything else.
bool ElementRect(TElement* element, TDoubleRect& r);
// The view fitted to the element's rectangle. An element without a
// rectangle yet (an empty layer) shows nothing: the view stays rather than
// fitting a rectangle that is none.
void FitView(TDeviceTool& tool, TElement* element);
// A new envelope "Obálka", held by the tool, wraps the element and is
// widened by what it shows (a plain entity by the rect entities and points
// it holds at any depth); the view fits the element when it is a rect
// entity or a point. Answers the envelope's reference number.
quint32 WrapInEnvelope(TDeviceTool& tool, TElement* element);
// Frees the envelope of that number and clears the number; the wrapped
// element goes with it only when nothing else holds it.
void FreeEnvelope(TDeviceTool& tool, quint32& envelope);
// The input changed to the element with the view kept where it was, unless
// it was never placed: then a projection-changed message (56) to the tool.
void ChangeInputKeepingView(TDeviceTool& tool, TElement* input);

// A break-and-redraw (36) and a projection-changed message (56) with the
// view's projection, both to the tool.
void PostViewChanged(TDeviceTool& tool);
// "IN" or "OUT" (any case): the scale divided or multiplied by 1.5; false
// (and nothing changed) for anything else.
bool StepZoom(TDeviceTool& tool, const QString& how);
// "UP", "DOWN", "LEFT", "RIGHT" (any case): the centre moved by three
// quarters of the view; false when nothing moved.
bool ShiftView(TDeviceTool& tool, const QString& where);
// The scale times the factor with the model point under the pointer kept
// under it; false when nothing changed.
bool ZoomAbout(TDeviceTool& tool, TKavraMouseEvent* mouse, double factor);
// The view to the element's rectangle; false when it has none.
bool ViewToElement(TDeviceTool& tool, TElement* element);
// Draws the element's highlight over the current picture at once.
void DrawHighlight(TDeviceTool& tool, TElement* element);

// A drawing under way is told to break and the status bit remembers what
// to do once it has stopped; false when the renderer is not drawing.
bool DeferWhileDrawing(TTool& tool, TInterpret* interpret, quint16 bit);

qint32 PageColor(const TDeviceTool& tool);
void SetPageColor(TDeviceTool& tool, qint32 color);

// The name and the class name of the active child tool; empty without one.
QString ActiveToolName(TTechnology& tool);
QString ActiveToolClassName(TTechnology& tool);
// The first child tool of the class or a class derived from it.
TTool* ToolOfClass(TTechnology& tool, TElementClass cls);
// The child tool of that name (or class, an unknown class none) is
// selected in its owners (4).
void SelectToolByName(TTechnology& tool, const QString& name);
void SelectToolByClassName(TTechnology& tool, const QString& name);

}  // namespace mapview
