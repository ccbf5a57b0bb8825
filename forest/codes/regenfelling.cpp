/*
 * Turns age, rotation and regeneration period into a row and column of a fixed percentage table.
 */
#include "forest/codes/regenfelling.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

int RegenerationFellingPercent(int vek, int obmyti, int obnDoba)
{
    static const int kTable[8][6] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 2, 8},
        {0, 0, 4, 12, 18, 18},
        {12, 25, 30, 29, 25, 22},
        {86, 67, 50, 40, 33, 29},
        {100, 100, 88, 67, 50, 40},
        {100, 100, 100, 100, 88, 67},
        {100, 100, 100, 100, 100, 100},
    };
    const double k = std::nearbyint(obnDoba / 10.0);
    if (k < 1 || k > 6) return 0;
    // Age 100, rotation 120 and period 30 give 29 / 10 = 2 and k = 3, hence 4 percent.
    qint64 r = (qint64(vek) - obmyti + 49) / 10;
    r = std::clamp<qint64>(r, 0, 7);
    return kTable[r][int(k) - 1];
}
