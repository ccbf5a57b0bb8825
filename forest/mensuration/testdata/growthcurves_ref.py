#!/usr/bin/env python3
"""Independent reference values for growthcurves_test.cpp.

Written straight from the curve definitions with Python's own math.pow and
math.log (not the program's power routine), so that a mistyped coefficient
or a wrong formula in the C++ code shows up as a mismatch. Run it and paste
the printed rows into the tables of the test; the test itself does not need
Python.
"""
import math

# Site-index table: type -> (min, max, A, B, C); polynomials a5..a0.
POLY = {
    0: (14, 38,
        [-2.304044e-08, -3.298132e-05, 0.003637155, -0.1307877, 3.066846, -11.53434],
        [6.613055e-10, -5.04623e-08, 5.442134e-07, 7.075253e-05, -0.004124547, 0.09686884],
        [4.50891e-08, -8.505454e-06, 0.0005286943, -0.01380787, 0.1783321, -0.7748832]),
    1: (12, 34,
        [3.597726e-07, -3.465371e-05, 0.0009011718, 0.004157837, 0.708835, 2.343035],
        [1.709353e-10, 2.189214e-08, -4.206355e-06, 0.0002643379, -0.008044235, 0.1229302],
        [6.542925e-08, -9.074047e-06, 0.0003986828, -0.006726368, 0.07088921, -0.2266258]),
    2: (14, 40,
        [-1.128282e-06, 9.045884e-05, -0.0008155441, -0.08990404, 3.727922, -21.76176],
        [3.835147e-09, -3.269676e-07, 3.905486e-06, 0.0003640033, -0.01376823, 0.17877],
        [-7.17727e-08, 4.11511e-06, 6.257978e-05, -0.007330625, 0.17212, -1.100393]),
    3: (18, 40,
        [1.65329e-06, -0.0001751517, 0.004138547, 0.1272093, -5.167828, 65.64729],
        [-5.453397e-09, 5.283113e-07, -7.946327e-06, -0.0006273699, 0.02302569, -0.183186],
        [3.306081e-08, -2.417973e-06, -0.0001271082, 0.01495002, -0.3886583, 3.410419]),
    4: (12, 34,
        [1.981522e-07, -2.487129e-05, 0.0009822339, -0.01136986, 1.090875, -0.4426131],
        [1.954306e-09, -2.150352e-07, 7.156478e-06, 2.68002e-05, -0.006085214, 0.1165194],
        [9.64654e-08, -1.128614e-05, 0.00043738, -0.006500127, 0.06349622, -0.1840514]),
    5: (16, 38,
        [-1.928343e-06, 0.0001657751, -0.003880168, -0.01169429, 2.648134, -16.19054],
        [8.048343e-09, -8.539291e-07, 2.844903e-05, -7.853354e-05, -0.01367818, 0.2303669],
        [-4.031396e-08, 9.4399e-07, 7.461541e-05, -0.001929691, 0.03163752, -0.2354654]),
    6: (18, 34,
        [1.529042e-07, -2.072385e-05, 0.001972328, -0.1113898, 3.849772, -23.63632],
        [-9.292794e-11, 1.148909e-08, -5.470603e-06, 0.0005014346, -0.01568612, 0.1914133],
        [-7.10563e-09, 6.020485e-07, -0.0001184371, 0.008499026, -0.1784131, 1.385298]),
    7: (12, 30,
        [-1.713646e-07, -1.398458e-05, 0.002274657, -0.08481061, 2.277359, -6.636608],
        [4.734185e-09, -2.223046e-08, -2.537221e-05, 0.001208234, -0.02237025, 0.2030692],
        [-2.233866e-08, -1.432984e-05, 0.001323294, -0.04000124, 0.5353965, -2.529534]),
    8: (16, 30,
        [4.425651e-06, -0.0005205919, 0.02282283, -0.4588501, 5.211632, -13.14337],
        [-3.55683e-08, 4.265322e-06, -0.0001915342, 0.003999899, -0.03977616, 0.1984716],
        [7.839453e-07, -9.684457e-05, 0.004293596, -0.08111473, 0.6212718, -0.9455016]),
    9: (16, 30,
        [1.700879e-07, 1.544198e-05, -0.002461942, 0.09293992, -0.3532861, 7.373779],
        [-5.324919e-09, 7.530764e-08, 2.424123e-05, -0.00111876, 0.01611847, -0.02408234],
        [2.493816e-07, -2.162628e-05, 0.0003529915, 0.01320233, -0.3892919, 2.844032]),
    10: (10, 22,
        [-3.835152e-06, 0.0004787659, -0.01920268, 0.3378964, -1.630517, 7.4384],
        [-1.060861e-07, 7.642516e-06, -0.0002432427, 0.00445843, -0.04713587, 0.2603153],
        [6.509116e-07, -3.873089e-05, 0.001079253, -0.01871586, 0.2257518, -0.8974645]),
    11: (10, 24,
        [4.511268e-07, 8.903867e-06, -0.001975259, 0.05940642, 0.3438057, 2.466352],
        [-1.357591e-07, 6.039274e-06, -8.044033e-06, -0.002858265, 0.0400159, -0.07390255],
        [1.778483e-06, -9.704786e-05, 0.001141687, 0.01882119, -0.4074228, 2.023912]),
    12: (26, 40,
        [1.867225e-06, -2.719922e-05, -0.005458192, 0.08409866, 6.19782, -100.5137],
        [-1.073444e-08, 8.448094e-07, -1.015984e-05, -0.0005982188, 0.01458878, -0.02500446],
        [5.509293e-08, -9.113789e-07, -0.0001551623, 0.002336417, 0.1824447, -3.516636]),
}

# Chapman-Richards parameters by kind.
M1 = {0: (46.1221, 0.670385), 1: (43.47, 0.751328), 4: (54.4084, 0.990771), 5: (71.2237, 0.677029)}
M2 = {0: (1.00607, 13.2426, 0.782496), 1: (1.16, 18.5, 0.9), 4: (1.6, 17, 0.9), 5: (1.6, 23, 0.75)}
M3 = {0: (1.16735, 4.69937, 0.00518823, 0.527199), 1: (0.916981, 13.5814, 0.0158335, 0.143628),
      4: (0.997249, 14.9862, 0.00467562, 0.39595), 5: (0.883101, 21.5162, 0.00921755, 0.175762)}

KORF_M, KORF_K, KORF_A = 1.21322695218141, 1.17560680218945, 142.606860434086


def poly(a, s):
    return sum(c * s ** (5 - i) for i, c in enumerate(a))


def cr_height(t, model, kind, s):
    if t == 0:
        return 0.0
    if model == 1:
        sinf, c = M1[kind]
    elif model == 2:
        z, tt, c = M2[kind]
        sinf = z * s + tt
    else:
        s1, s0, c1, c0 = M3[kind]
        c = c1 * s + c0
        sinf = s1 * s + s0
    if model == 4:
        k = 0.018
        sinf = s / math.pow(1 - math.exp(-100 * k), 1 / c)
    else:
        k = -math.log(1 - math.pow(s / sinf, c)) / 100
    return sinf * math.pow(1 - math.exp(-k * t), 1 / c)


def cr_find(t, model, kind, h):
    s, step = 30.0, 12.0
    while True:
        try:
            hh = cr_height(t, model, kind, s)
        except ValueError:
            hh = math.inf  # beyond the asymptote: counts as too high
        if abs(h - hh) <= 0.001 or step <= 0.001:
            return s
        s += -step if h - hh < 0 else step
        step /= 2


def poly_height_raw(typ, t, s):
    lo, hi, a, b, c = POLY[typ]
    A, k, C = poly(a, s), poly(b, s), poly(c, s)
    h100 = A * math.pow(1 - math.exp(-100 * k), 1 / C)
    if abs(h100) < 1e-20:
        return 0.0
    return math.pow(1 - math.exp(-k * t), 1 / C) * s * A / h100


def poly_height(typ, t, s):
    lo, hi = POLY[typ][0], POLY[typ][1]
    return poly_height_raw(typ, t, min(max(s, lo), hi))


def poly_find(typ, t, h):
    lo, hi = POLY[typ][0], POLY[typ][1]
    s, step = (lo + hi) / 2, (hi - lo) / 2
    hh, d = 0.0, 0.0
    for _ in range(12):
        hh = poly_height_raw(typ, t, s)
        d = h - hh
        s = s + step if d > 0 else s - step
        s = min(max(s, lo), hi)
        step /= 2
    return (s if abs(h - hh) <= 0.1 else s * h / hh), d


def poly_find_even(typ, t, h):
    lo, hi = POLY[typ][0], POLY[typ][1]
    best, res = 1e20, 0
    for s in range(lo, hi + 1, 2):
        d = abs(poly_height_raw(typ, t, s) - h)
        if d < best:
            best, res = d, s
    return res, best


def korf(t, s):
    m, k, a = KORF_M, KORF_K, KORF_A
    e = math.exp(k / ((m - 1) * t ** (m - 1)) - k / ((m - 1) * 100 ** (m - 1)))
    return a * (s / a) ** e


def korf_find(t, h):
    best, res = 500.0, 0
    for s in range(16, 45, 2):
        d = abs(korf(t, s) - h)
        if d < best:
            best, res = d, s
    return res


def main():
    print("// ComputeHeightChapmanRichards: {age, model, kind, S, height}")
    for model in (1, 2, 3, 4):
        for kind in (0, 1, 4, 5):
            for t, s in ((30, 22.0), (130, 34.0)):
                print("{%d, %d, %d, %.1f, %.12g}," % (t, model, kind, s, cr_height(t, model, kind, s)))
    print("// FindSiteIndexChapmanRichards: {age, model, kind, H, S}")
    for model, kind, t, h in ((1, 0, 50, 18.0), (1, 0, 100, 44.0), (2, 1, 80, 25.0), (3, 4, 120, 30.0),
                              (4, 5, 40, 12.0)):
        print("{%d, %d, %d, %.1f, %.12g}," % (t, model, kind, h, cr_find(t, model, kind, h)))
    print("// ComputeHeightFromSiteIndexPoly: {type, age, S, height}")
    for typ in range(13):
        lo, hi = POLY[typ][0], POLY[typ][1]
        for t, s in ((40, (lo + hi) / 2), (120, lo + 2.5), (70, hi + 5)):
            print("{%d, %d, %.1f, %.12g}," % (typ, t, s, poly_height(typ, t, s)))
    print("// FindSiteIndexFromHeightPoly: {type, age, H, S, last difference}")
    for typ in range(13):
        lo, hi = POLY[typ][0], POLY[typ][1]
        h = poly_height(typ, 60, lo + 0.37 * (hi - lo)) 
        h = round(h, 1)
        s, d = poly_find(typ, 60, h)
        print("{%d, 60, %.1f, %.12g, %.12g}," % (typ, h, s, d))
    print("// FindSiteIndexFromAgeHeight (by type code): {type, age, H, S, best}")
    for typ in range(13):
        for t, h in ((50, 15), (110, 27)):
            s, best = poly_find_even(typ, t, h)
            print("{%d, %d, %d, %d, %.12g}," % (typ, t, h, s, best))
    print("// ComputeHeightKorf: {age, S, height}")
    for t, s in ((20, 24), (55, 30), (140, 36), (100, 28)):
        print("{%d, %d, %.12g}," % (t, s, korf(t, s)))
    print("// FindSiteIndexKorf: {age, H, S}")
    for t, h in ((30, 9.0), (80, 25.5), (150, 60.0), (60, 1.0)):
        print("{%d, %.1f, %d}," % (t, h, korf_find(t, h)))


if __name__ == "__main__":
    main()
