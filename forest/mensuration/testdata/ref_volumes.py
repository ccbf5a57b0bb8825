#!/usr/bin/env python3
"""Reference values for stemvolume_test.cpp.

An independent transcription of the stem-volume equations, the growth-table
equations, the power-law stock and the two small tables, written straight
from the formulas with Python's math library (math.pow, math.log10,
math.log). Run it and copy the printed rows into the C++ test tables; the
tests themselves do not need Python.

    python3 ref_volumes.py
"""
import math

PI = math.pi


def stem_volume(vtype, D, H):
    """Volume of one stem (m3) by volume type; None where the equation gives
    no number (the program stores 0 there)."""
    t = D + 1.0
    p = math.pow
    lg = math.log10
    k = PI * D * D * H / 40000.0
    try:
        if vtype == 0:
            v = 3.1989e-05 * p(t, 1.8465) * p(H, 1.1474) - 0.00829054252 * p(t, -1.02037409) * p(H, 0.896100664)
        elif vtype == 1:
            v = (2.2575e-05 * p(t, 2.115334 - 0.012722 * lg(t)) * p(H, 0.979596)
                 - 0.064263613848 * p(t, -2.12448503) * p(H, 1.37259082))
        elif vtype == 2:
            v = (3.0907e-05 * p(D, 1.73649) + 8.524e-06) * p(H, 1.244054) - 0.01234247 * p(H, 1.209406) * p(t, -1.590811)
        elif vtype == 3:
            v = 3.4922e-05 * p(t, 1.8665) * p(H, 1.122) - 0.0267458917 * p(t, -1.30154794) * p(H, 0.739959292)
        elif vtype == 4:
            v = (k * (2.1553367 / H + 0.452724601 + 9.10487721 / H**2 - 12.0542387 / D + 0.180590883 * H / D
                      - 0.00401143165 * H**2 / D)
                 + k * (-6.82529655 / D**2 + 9.43795573 * H / D**2 - 0.0244460966 * H**2 / D**2
                        + 33.6921784 / D**3 - 9.09993782 * H / D**3 - 2.15772652 * H**2 / D**3))
        elif vtype == 5:
            v = k * (0.542013151 - 3.11830069 / D + 44.3274566 / D**2 - 235.972716 / D**3 - 0.00107177084 * H
                     - 1.86003884e-05 * D * H + 8.80627782e-07 * D**2 * H - 5.99567437e-09 * D**3 * H)
        elif vtype == 6:
            v = (3.54843329e-05 * (D - 1)**2 * (H - 2) - 0.0002 + 8.64984059e-08 * (D - 1)**2 * (H - 2)**2
                 - 6.67500906e-08 * (D - 1)**3 * (H - 2))
        elif vtype == 7:
            if H < 4.51:
                return 0.0
            w = p(H - 4.5, 1.08471) * (31152.28 * math.exp(-23.18602 * p(D + 5.5, -0.1425706)) - 0.00115)
            v = w * (1 - 0.1725996107 * math.exp(0.00505467839 * p(w + 0.1, -2.057607473)))
        elif vtype == 8:
            q = 2.98786491e-05 * p(t, 2.25569529 - 0.064301769 * lg(t)) * p(H, 0.771934004 + 0.063258505 * lg(H))
            if q < 0.011:
                return 0.0
            v = (1 - 0.11613 / (p(H, 0.0696) * p(t, 0.0324))) * 1.00849912 * p(q - 0.011, 0.992841601)
        elif vtype == 9:
            q = 2.3284e-05 * p(t, 1.8703 - 0.0068 * lg(t)) * p(H, 1.1769 + 0.0346 * lg(H))
            if q < 0.01:
                return 0.0
            v = (1 - 0.67628 * p(t, 0.0024) / p(H, 0.4331)) * 1.066333 * p(q - 0.01, 1.027266)
        elif vtype == 10:
            if H < 3.1:
                return 0.0
            w = (1948936330 * math.exp(-34.444916539252056 * p(D + 6, -0.09480205)) - 0.0025) * (H - 3)
            v = w * (1 - 0.0643257636 * p(w, -0.0863612668))
        elif vtype == 11:
            v = 0.818032686833711 * p(1 - math.exp(-0.0718083194663755 * D), 0.181285086338607) * (
                k * (0.90059752481353 - 9.11461319023597 / H + 22.785416455305 / H**2 + 60.2518940238899 / D
                     - 4.8850163290717 * H / D + 0.0876827379294966 * H**2 / D)
                + k * (-1128.84760349393 / D**2 + 97.3463021858105 * H / D**2 - 1.88221931193961 * H**2 / D**2
                       + 5975.44628277277 / D**3 - 555.292126717648 * H / D**3 + 11.0987842199602 * H**2 / D**3))
        elif vtype == 12:
            v = 0.8467 * (4.48581e-05 * p(t, 1.8401) * p(H, 1.10613) - 0.0299553985 * p(t, -1.30154794) * p(H, 0.739959292))
        else:
            return 0.0
    except (ValueError, ZeroDivisionError):
        return 0.0
    return v if v > 0 else 0.0


POLY = {
    0: (-3.337858e-06, 0.0002611765, -0.007342272, 0.4725315, 11.43678, -9.9649),
    1: (-6.23041e-06, 0.0006255685, -0.02900866, 0.9274968, 5.29123, -3.323526),
    2: (-8.223272e-06, 0.000770277, -0.03002448, 0.8720092, 7.304262, -5.010821),
    3: (-7.245857e-06, 0.001006349, -0.05159644, 1.436948, 6.483743, -4.664736),
    4: (4.280925e-06, -0.0007935021, 0.04154725, -0.5505593, 14.23112, -13.42907),
    5: (-1.764446e-05, 0.001914963, -0.07104336, 1.314453, 3.622401, 0.6558711),
    6: (-9.034502e-06, 0.0008566892, -0.03115062, 0.6900244, 4.16648, -4.790424),
    7: (-7.095541e-07, 0.0002476178, -0.01391729, 0.5784896, 3.660323, -1.603128),
    8: (3.148896e-05, -0.002171724, 0.03740009, 0.3607632, 1.149221, 0.1822508),
    9: (-7.142145e-06, 0.0003077536, 0.004553574, 0.2697607, 1.128143, 0.7945997),
    10: (-1.669336e-05, 0.001945142, -0.06856329, 1.239956, 1.17912, -1.810632),
    11: (-9.559409e-06, 0.0005978408, -0.009466462, 0.3806145, 3.173368, 4.506102),
    12: (-6.289606e-07, -5.065974e-05, 0.004575053, 0.1702549, 13.8955, 0.4598147),
}
CAP = {0: (45, 38), 1: (40, 23), 4: (40, 23), 5: (40, 32)}


def poly(gtype, H):
    a5, a4, a3, a2, a1, a0 = POLY[gtype]
    return a5 * H**5 + a4 * H**4 + a3 * H**3 + a2 * H**2 + a1 * H + a0


def table_z(gtype, H):
    if gtype in CAP and H > CAP[gtype][0]:
        cap, add = CAP[gtype]
        return poly(gtype, cap) + add * (H - cap)
    return poly(gtype, H)


def v11(D, H):
    v1 = p(H, 1.229) * (0.691360261 * math.exp(-39.274379004076735 * p(D + 12, -0.62254676)) - 0.0002)
    v = (H - 3) * (1948936330 * math.exp(-34.444916539252056 * p(D + 6, -0.09480205)) - 0.0025)
    return v, v1


p = math.pow


def table_values(gtype, D, H):
    """(V, V1, Z) of a fully stocked stand by growth type; V None where the
    equation gives no number."""
    if (D < 6 or H < 6) and (D < 10 or H < 4):
        return 0.0, 0.0, 0.0
    if gtype in (13, 14):
        return 0.0, 0.0, 0.0
    if gtype == 7 and round(H) <= 4 and round(D) >= 12:
        H, D = 5.0, 10.0
    t = D + 1.0
    lg = math.log10
    ln = math.log
    PI7 = 3.1415926
    k = PI7 * D * D * H / 40000.0
    if gtype == 0:
        v1 = 4.01384e-05 * p(t, 1.821816) * p(H, 1.132062)
        v = v1 - 0.00928540767 * p(t, -1.02037409) * p(H, 0.896100664)
    elif gtype == 1:
        v1 = 3.034274e-05 * p(t, 2.0752378 - 0.0124923 * lg(t)) * p(H, 0.9610277)
        v = v1 - 0.071975247126 * p(t, -2.12448503) * p(H, 1.37259082)
    elif gtype == 2:
        v1 = (5.219852e-05 * p(D, 1.734207) + 0.000297247) * p(H, 1.159614)
        v = v1 - 0.01667506 * p(H, 1.083725) * p(t, -1.440381)
    elif gtype in (3, 12):
        v1 = 4.48581e-05 * p(t, 1.8401) * p(H, 1.10613)
        v = v1 - 0.0299553985 * p(t, -1.30154794) * p(H, 0.739959)
    elif gtype == 4:
        v1 = k * (0.74623908 / D**2 + 0.431461468 / D + 0.462072828 - 0.906163094 / D**3 + 0.000995857017 * H
                  - 6.72924823e-06 * D * H - 9.81844892e-07 * D**2 * H + 7.7539933e-09 * D**3 * H)
        v = (k * (5.98292446 / H + 0.446734203 - 2.08602528 / H**2 - 14.9126481 / D + 0.0869829035 * H / D
                  + 0.00105976318 * H**2 / D)
             + k * (-26.8673666 / D**2 + 16.7799101 * H / D**2 - 0.221473958 * H**2 / D**2 + 223.051911 / D**3
                    - 53.892038 * H / D**3 - 1.01188892 * H**2 / D**3))
    elif gtype == 5:
        v1 = k * (0.676631311 - 0.0142524815 * D + 0.000291806808 * D**2 - 2.11296852e-06 * D**3
                  - 0.00312671449 * H + 0.000266625592 * D * H - 5.91398197e-06 * D**2 * H
                  + 4.18813634e-08 * D**3 * H)
        v = k * (0.564707688 - 2.32565273 / D + 39.259493 / D**2 - 233.762065 / D**3 - 0.00141540405 * H
                 - 1.82856747e-06 * D * H + 6.20653033e-07 * D**2 * H - 4.76942633e-09 * D**3 * H)
    elif gtype == 6:
        v1 = 3.09165768e-05 * (D + 0.8)**2 * H + 2.3670006e-07 * (D + 0.8)**2 * H**2 - 1.70369517e-07 * (D + 0.8)**3 * H
        if not v1 > 0:
            v1 = 0.00001
        v = (4.54715242e-05 * (D - 1)**2 * (H - 2) - 0.0002 - 3.93837738e-08 * (D - 1)**2 * (H - 2)**2
             - 7.78230466e-08 * (D - 1)**3 * (H - 2))
    elif gtype == 7:
        v1 = p(H, 1.315372) * (64.34456 * math.exp(-20.41107 * p(D + 8, -0.2318491)) - 0.00023)
        if H - 4.5 < 0:
            v = None
        else:
            v = p(H - 4.5, 1.08471) * (31152.38 * math.exp(-23.18602 * p(D + 5.5, -0.1425706)) - 0.00115)
    elif gtype == 8:
        v1 = 2.9878649e-05 * p(t, 2.25569529 - 0.064301769 * ln(t)) * p(H, 0.771934004 + 0.063258505 * ln(H))
        v = 0.0 if v1 < 0.011 else 1.00849912 * p(v1 - 0.011, 0.9928)
    elif gtype == 9:
        v1 = 2.3284e-05 * p(t, 1.8703 - 0.0068 * ln(t)) * p(H, 1.1769 + 0.0346 * ln(H))
        v = 0.0 if v1 < 0.01 else 1.066333 * p(v1 - 0.01, 1.027266)
    elif gtype == 10:
        v, v1 = v11(4 * D / 3, H)
    elif gtype == 11:
        v, v1 = v11(D, H)
    z = table_z(gtype, H)
    if v is None or v < 0:
        v = 0.0
    return v, v1, z


STOCK_NEW = {
    0: (5.17464693438672, 1.24365090273776, 0.208504276623029),
    1: (4.19697279248371, 1.12443992970618, 0.312403500848222),
    4: (2.42066724394305, 1.12038398857206, 0.467253237464997),
    5: (6.11513726868364, 1.01320159560722, 0.335589662502662),
}


def stock_new(gtype, H, D):
    if gtype not in STOCK_NEW:
        return 0.0
    c, d, e = STOCK_NEW[gtype]
    return c * p(H, d) * p(D, e)


def basal_area(gtype, D, H, new=False):
    v, v1, z = table_values(gtype, D, H)
    if new and gtype in STOCK_NEW:
        z = stock_new(gtype, H, D)
    if v > 0.0001 and v1 > 0:
        return D * D / 40000.0 * (z / v1) * 3.14159
    return 0.0


VYMLDUB = [
    [30, 42, 53, 60, 60, 60, 60, 60],
    [52, 63, 75, 80, 85, 86, 86, 86],
    [88, 91, 94, 98, 103, 105, 106, 106],
    [121, 122, 122, 122, 123, 124, 124, 124],
    [170, 165, 156, 152, 151, 151, 150, 150],
    [200, 196, 193, 187, 182, 180, 178, 178],
    [226, 226, 225, 223, 220, 216, 212, 212],
    [261, 261, 261, 261, 261, 259, 251, 251],
    [261, 261, 261, 261, 261, 259, 251, 251],
]


def vymldub_lookup(age, height):
    c = (age - 20) // 10
    r = (height - 8) // 2
    m = age % 10

    def x(row):
        return VYMLDUB[row][c] + round((VYMLDUB[row][c + 1] - VYMLDUB[row][c]) / 10 * m)

    xr = x(r)
    add = round((x(r + 1) - xr) / 2) if height % 2 else 0
    return xr + add


def vymldub_interpolate(age, height):
    age = min(max(age, 20), 80)
    if height < 8:
        return 0
    if height <= 22:
        return vymldub_lookup(age, height)
    s20 = vymldub_lookup(age, 20)
    s22 = vymldub_lookup(age, 22)
    return s22 + round((s22 - s20) / 2 * (height - 22))


NAMES = ["spruce", "pine", "larch", "fir", "oak", "beech", "ash", "birch", "alder", "poplar",
         "hornbeam", "black locust", "Douglas fir"]
POINTS = [(12.0, 10.0), (24.0, 22.0), (36.0, 29.5), (52.0, 34.0)]


def main():
    print("// stem volume: {volume type, D, H, V}")
    for vt in range(13):
        for D, H in POINTS + [(8.0, 4.2)]:
            print("{%d, %.1f, %.1f, %.12g},  // %s" % (vt, D, H, stem_volume(vt, D, H), NAMES[vt]))
    print("// table values: {growth type, D, H, V, V1, Z, basal area, basal area new}")
    for gt in range(13):
        for D, H in POINTS + [(10.0, 4.2), (30.0, 47.0)]:
            v, v1, z = table_values(gt, D, H)
            print("{%d, %.1f, %.1f, %.12g, %.12g, %.12g, %.12g, %.12g},  // %s"
                  % (gt, D, H, v, v1, z, basal_area(gt, D, H), basal_area(gt, D, H, True), NAMES[gt]))
    print("// stock new: {type, H, D, Z}")
    for gt in (0, 1, 4, 5):
        for H, D in [(20.0, 24.0), (31.5, 40.0)]:
            print("{%d, %.1f, %.1f, %.12g}," % (gt, H, D, stock_new(gt, H, D)))
    print("// coppice oak: {age, height, lookup or -1, interpolate}")
    for age, h in [(20, 8), (25, 9), (37, 13), (44, 15), (63, 21), (80, 22), (89, 23), (95, 24),
                   (10, 12), (55, 7), (55, 24), (72, 30), (33, 20)]:
        lk = vymldub_lookup(age, h) if 20 <= age <= 89 and 8 <= h <= 23 else -1
        print("{%d, %d, %d, %d}," % (age, h, lk, vymldub_interpolate(age, h)))


if __name__ == "__main__":
    main()
