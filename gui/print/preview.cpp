#include "gui/print/preview.h"

#include "gui/canvas/canvas.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>

struct TFCanvOR::Impl {
    TRecordingCanvas canvas {96};
};

TFCanvOR::TFCanvOR(QWidget* parent) : QDialog(parent), m_impl(std::make_unique<Impl>()) { }

TFCanvOR::~TFCanvOR() = default;

TCanvas& TFCanvOR::ImageCanvas() { return m_impl->canvas; }

void TFCanvOR::ZobrazObraz() { }

QImage TFCanvOR::Obraz() const { return QImage(); }
