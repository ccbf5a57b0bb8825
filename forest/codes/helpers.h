#pragma once
// Forwarding header while includes move to the headers of each concern:
// text.h, codenorm.h, numbers.h, czechtext.h, userfeedback.h, landbands.h
// and the power routines of forest/mensuration/power.h.
#include "forest/codes/codenorm.h"
#include "forest/codes/czechtext.h"
#include "forest/codes/landbands.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/mensuration/power.h"
