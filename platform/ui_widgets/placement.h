#pragma once
// Where the program's windows open.
class QWidget;

namespace dx::ui {

// Moves a top-level window so that its frame is centred on the available
// area of its screen (the primary screen when it has none yet).
void CentreOnScreen(QWidget* window);

}  // namespace dx::ui
