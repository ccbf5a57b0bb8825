#include "forest/entry/cursorrules.h"
