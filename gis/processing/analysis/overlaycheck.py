#!/usr/bin/env python3
"""Checks an overlay, or a union, against GEOS through shapely.

    overlaycheck.py FILE

FILE holds lines separated by tabs:
    1 <id> <WKT>      a polygon of layer 1
    2 <id> <WKT>      a polygon of layer 2
    P <id1> <id2> <area>   a piece of the overlay ("-" for no element)
    U <WKT>           the union made of layer 1's polygons

For the pieces: the areas summed per pair of ids must equal the area of
the intersection of the two polygons (of a polygon less the other layer
where one id is "-"), the number of pieces per pair the number of
polygons GEOS finds there, and the total the area of both layers' union.
For the union: its area and its symmetric difference with GEOS's union.
Prints "OK" and exits 0, or prints each difference and exits 1.
"""
import sys
from collections import defaultdict

from shapely import wkt
from shapely.ops import unary_union

TOL = 1e-6


def parts(g):
    if g.is_empty:
        return []
    if g.geom_type == 'Polygon':
        return [g] if g.area > TOL else []
    if hasattr(g, 'geoms'):
        out = []
        for p in g.geoms:
            out.extend(parts(p))
        return out
    return []


def main(path):
    layers = {'1': {}, '2': {}}
    pieces = defaultdict(lambda: [0.0, 0])
    unions = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            cols = line.rstrip('\n').split('\t')
            if cols[0] in layers:
                layers[cols[0]][cols[1]] = wkt.loads(cols[2])
            elif cols[0] == 'P':
                key = (cols[1], cols[2])
                pieces[key][0] += float(cols[3])
                pieces[key][1] += 1
            elif cols[0] == 'U':
                unions.append(wkt.loads(cols[1]))
    bad = []
    if unions:
        expected = unary_union(list(layers['1'].values()))
        for got in unions:
            if abs(got.area - expected.area) > TOL:
                bad.append('union area %r, GEOS %r' % (got.area, expected.area))
            if got.symmetric_difference(expected).area > TOL:
                bad.append('union differs from GEOS by %r' % got.symmetric_difference(expected).area)
    if pieces:
        u1 = unary_union(list(layers['1'].values()))
        u2 = unary_union(list(layers['2'].values()))
        keys = set(pieces)
        for i1, p1 in layers['1'].items():
            for i2, p2 in layers['2'].items():
                if parts(p1.intersection(p2)):
                    keys.add((i1, i2))
            if parts(p1.difference(u2)):
                keys.add((i1, '-'))
        for i2, p2 in layers['2'].items():
            if parts(p2.difference(u1)):
                keys.add(('-', i2))
        total = 0.0
        for key in sorted(keys):
            i1, i2 = key
            if i1 != '-' and i2 != '-':
                g = layers['1'][i1].intersection(layers['2'][i2])
            elif i1 != '-':
                g = layers['1'][i1].difference(u2)
            else:
                g = layers['2'][i2].difference(u1)
            want = parts(g)
            area, count = pieces.get(key, (0.0, 0))
            total += area
            if abs(area - sum(p.area for p in want)) > TOL:
                bad.append('%s: area %r, GEOS %r' % (key, area, sum(p.area for p in want)))
            if count != len(want):
                bad.append('%s: %d pieces, GEOS %d' % (key, count, len(want)))
        whole = unary_union([u1, u2]).area
        if abs(total - whole) > TOL:
            bad.append('total %r, GEOS %r' % (total, whole))
    for b in bad:
        print(b)
    if not bad:
        print('OK')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
