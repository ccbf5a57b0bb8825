#include "forest/records/areas.h"

double Plocha(TLesniPlosnyPrvek* p) { return p->m_cPlosny.FPlocha; }
