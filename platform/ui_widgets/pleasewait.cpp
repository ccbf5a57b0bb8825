#include "platform/ui_widgets/pleasewait.h"

#include <QCloseEvent>

// Placeholder bodies until the window is written.
TFSpPracuj::TFSpPracuj(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Upozornění")); }
TFSpPracuj::~TFSpPracuj() = default;
void TFSpPracuj::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }
