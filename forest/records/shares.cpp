#include "forest/records/shares.h"

qint32 ZastoupeniDrevin(TEtaz*) { return 0; }
void SrovnejDrevinyPodleZastoupeni(TEtaz*) { }
QString DrevinaSMaxZast(TEtaz*) { return QStringLiteral("xxx"); }
