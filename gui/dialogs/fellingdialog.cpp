#include "gui/dialogs/fellingdialog.h"
