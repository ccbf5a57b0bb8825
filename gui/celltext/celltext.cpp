#include "gui/celltext/celltext.h"
