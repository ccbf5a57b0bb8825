// The layouts of this family of the report set.
#include "forest/xlsreports/qvtlayouts.h"

namespace dx::xlsreports {

void RegisterStoreyTableLayouts() { }

}  // namespace dx::xlsreports
