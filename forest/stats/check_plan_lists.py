#!/usr/bin/env python3
"""The task lists, the felling lists and the target management sets of the
sample unit, run by kavra and written as dBase tables into "vypocty",
compared row by row with what SQLite computes over the plan database (the
same tests, sums and groupings written as SQL). The dBase files are read
here byte by byte, not through the program's table layer. Two runs must
write the same tables.

    check_plan_lists.py KAVRA DATA_ROOT WORK_DIR UNIT
"""
import math
import os
import shutil
import sqlite3
import subprocess
import sys

STATISTICS = [
    ("LUkolyTezby", "UkolyTez"), ("LUkolyTV", "UkTV"), ("LUkolyTVDo40", "UkDo40"),
    ("LUkolyTVNad40", "UkNad40"), ("LUkolyProrez", "UkPror"), ("LVelkeTezbyMN", "VEL_TEZB"),
    ("LDuvodyTezbyVsechnyMN", "DUV_TEZBVse"), ("LDuvodyTezbyPod80letMN", "DUV_TEZBPod80"),
    ("LDuvodyTezbyVetsi1HaMN", "DUV_TEZB1ha"), ("PlochyCilHSzLTMN", "CilHSzLT"),
    ("PlochyCilHSzHSMN", "CilHSzHS"), ("PlochyCilHSDrevMN", "CilHSDr"),
]

# The default species shares of the target sets (the table "cilHSDrev" the
# program makes when the unit has none).
SHARES = {
    1: [("BO", 25), ("DB", 30), ("SM", 15), ("BK", 30)],
    13: [("BO", 80), ("DB", 10), ("SM", 3), ("BR", 3), ("BK", 4)],
    19: [("DB", 70), ("JS", 20), ("LP", 4), ("JV", 3), ("OL", 3)],
    21: [("BO", 60), ("DB", 20), ("LP", 8), ("JV", 2), ("BK", 10)],
    23: [("BO", 70), ("DB", 20), ("BR", 2), ("LP", 4), ("BK", 4)],
    25: [("DB", 80), ("JS", 4), ("LP", 4), ("JV", 4), ("BK", 4), ("JD", 4)],
    27: [("BO", 70), ("DB", 8), ("SM", 3), ("BR", 3), ("BK", 8), ("JD", 8)],
    29: [("SM", 5), ("BR", 5), ("JS", 30), ("OL", 60)],
    43: [("BO", 30), ("DB", 15), ("SM", 30), ("LP", 5), ("BK", 15), ("JD", 5)],
    45: [("DB", 10), ("SM", 70), ("JS", 2), ("LP", 3), ("JV", 3), ("BK", 10), ("JD", 2)],
}
# The codes of the built-in table of target sets, in its order.
TARGET_SETS = [0, 1, 2, 3, 13, 19, 21, 23, 25, 27, 29, 31, 35, 39, 41, 43, 45, 47, 51, 53, 55, 57, 59, 71,
               73, 75, 77, 79, 12, 18, 20, 22, 24, 26, 28, 30, 34, 38, 40, 42, 44, 46, 50, 52, 54, 56, 58,
               70, 72, 74, 76, 78]

# The regeneration-felling percentage by age over rotation and by the
# regeneration period in decades.
REGEN = [[0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 2, 8], [0, 0, 4, 12, 18, 18], [12, 25, 30, 29, 25, 22],
         [86, 67, 50, 40, 33, 29], [100, 100, 88, 67, 50, 40], [100, 100, 100, 100, 88, 67],
         [100, 100, 100, 100, 100, 100]]

failures = []


def fail(text):
    failures.append(text)


def read_dbf(path):
    """The fields (name, type, width) and the rows of a dBase file."""
    with open(path, "rb") as f:
        data = f.read()
    encoding = "cp1250"
    cpg = os.path.splitext(path)[0] + ".cpg"
    if os.path.exists(cpg):
        encoding = open(cpg).read().strip().lower().replace("cp", "cp") or encoding
    count = int.from_bytes(data[4:8], "little")
    header = int.from_bytes(data[8:10], "little")
    size = int.from_bytes(data[10:12], "little")
    fields = []
    at = 32
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0].decode("ascii")
        fields.append((name, chr(data[at + 11]), data[at + 16], data[at + 17]))
        at += 32
    rows = []
    for r in range(count):
        rec = data[header + r * size: header + (r + 1) * size]
        if rec[:1] == b"*":
            continue
        pos = 1
        row = {}
        for name, kind, width, decimals in fields:
            raw = rec[pos:pos + width]
            pos += width
            text = raw.decode(encoding).strip()
            if kind == "C":
                row[name] = text
            elif kind in "NF":
                row[name] = (float(text) if decimals or "." in text else int(text)) if text else None
            else:
                row[name] = text
        rows.append(row)
    return fields, rows


def digits(text):
    d = "".join(c for c in (text or "") if c.isdigit())
    try:
        v = int(d) if d else 0
    except ValueError:
        v = 0
    return v if v < 2**31 else 0


def hundredths(x):
    """Rounded to hundredths, halves away from zero."""
    return math.copysign(math.floor(abs(x) * 100 + 0.5) / 100, x)


def proc_hs(vek, obmyti, obn_doba):
    k = round((obn_doba or 0) / 10.0)
    if k < 1 or k > 6:
        return 0
    r = int(((vek or 0) - (obmyti or 0) + 49) / 10)  # truncated toward zero, as the program divides
    r = max(0, min(7, r))
    return REGEN[r][k - 1]


def near(a, b, eps=1e-6):
    return abs((a or 0) - (b or 0)) <= eps


def compare(table, got, expected, key, columns):
    """Rows of the table against the expected ones, matched by key."""
    if len(got) != len(expected):
        fail(f"{table}: {len(got)} rows, the plan gives {len(expected)}")
    index = {}
    for row in got:
        index.setdefault(key(row), []).append(row)
    for exp in expected:
        rows = index.get(key(exp))
        if not rows:
            fail(f"{table}: no row for {key(exp)}")
            continue
        row = rows.pop(0)
        for c in columns:
            g, e = row.get(c), exp.get(c)
            same = near(g, e) if isinstance(e, float) else g == e
            if not same:
                fail(f"{table} {key(exp)}: {c} = {g!r}, the plan gives {e!r}")


def storeys(db):
    """Every storey with its designation, its values, its species sums and
    the management set's mark for the justification reports."""
    sql = """
    select o.ODD, d.DIL, p.POR, s.PSK, e.ETAZ, e.VEK, e.OBMYTI, e.OBN_DOBA, e.POC_OBNOVY, s.PSK_P,
           e.TO_P, e.TV_P, e.TV_POC, e.TV_NAL, e.PRO_P, e.PRO_POC, e.PRO_NAL, e.TO_NAL, e.TO_DUVOD, e.HS,
           s.PSK_TEXT, p.ORG_UROVEN1, p.ORG_UROVEN2, s.CIL_HS, e.ETAZ_PP,
           coalesce(sum(r.DR_TO), 0), coalesce(sum(r.DR_TV), 0), coalesce(sum(r.DR_ZAS_CELK), 0),
           coalesce((select h.SEST_DTO from phs.TAB_HS h where h.CISLO_HS = e.HS), '')
    from etaz e join ps s on s.ID = e.VAZBA join porost p on p.ID = s.VAZBA
         join dilec d on d.ID = p.VAZBA join Oddeleni o on o.ID = d.VAZBA
         left join drevina r on r.VAZBA = e.ID
    group by e.ID
    order by o.ODD, o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID, e.ETAZ, e.ID
    """
    names = ["ODD", "DIL", "POR", "PSK", "ETAZ", "VEK", "OBMYTI", "OBN_DOBA", "POC_OBNOVY", "PSK_P", "TO_P",
             "TV_P", "TV_POC", "TV_NAL", "PRO_P", "PRO_POC", "PRO_NAL", "TO_NAL", "TO_DUVOD", "HS",
             "PSK_TEXT", "ORG1", "ORG2", "CIL_HS", "ETAZ_PP", "E_TO", "E_TV", "E_ZAS", "SEST_DTO"]
    out = []
    for r in db.execute(sql):
        s = dict(zip(names, r))
        for k in ("VEK", "OBMYTI", "OBN_DOBA", "POC_OBNOVY", "TV_POC", "PRO_POC", "CIL_HS"):
            s[k] = s[k] or 0
        for k in ("PSK_P", "TO_P", "TV_P", "PRO_P", "ETAZ_PP"):
            s[k] = s[k] or 0.0
        for k in ("DIL", "POR", "PSK", "ETAZ", "HS", "PSK_TEXT", "TO_DUVOD", "TO_NAL", "TV_NAL", "PRO_NAL"):
            s[k] = (s[k] or "")
        for k in ("DIL", "POR", "PSK", "ETAZ"):
            s[k] = s[k].strip()  # the table's texts are compared without their blanks
        out.append(s)
    return out


def task_row(s, plocha, objem, nal, nas):
    return {"SPRAVA": digits(s["ORG1"]), "REVIR": digits(s["ORG2"]), "ODD": s["ODD"], "DIL": s["DIL"],
            "POR": s["POR"], "PSK": s["PSK"], "ETAZ": s["ETAZ"], "VEK": s["VEK"],
            "PSK_P": hundredths(s["PSK_P"]), "ZAS_CEL": s["E_ZAS"],
            "PROC_HS": proc_hs(s["VEK"], s["OBMYTI"], s["OBN_DOBA"]), "PLOCHA_TEZ": float(plocha),
            "OBJEM_TEZ": objem, "NALEHAVOST": digits(nal), "NASOBNOST": nas}


def tv_row(s):
    return task_row(s, s["TV_POC"] * s["TV_P"], s["E_TV"], s["TV_NAL"], s["TV_POC"])


def pro_row(s):
    return task_row(s, s["PRO_POC"] * s["PRO_P"], 0, s["PRO_NAL"], s["PRO_POC"])


def dto_text(text):
    at = text.find("DTO:")
    if at < 0:
        return ""
    rest = text[at + 4:]
    end = rest.find("NMD:")
    return rest if end < 0 else rest[:end]


def expected_tables(st):
    exp = {}
    has_tv = lambda s: s["TV_P"] > 0.001 or s["E_TV"] > 0
    # The renewal list: a felling volume, or a storey that must state its
    # soil-improving species (older than 80, a felling area, or past the
    # start of regeneration).
    must_mzd = lambda s: s["VEK"] > 80 or s["TO_P"] > 0.004 or (s["POC_OBNOVY"] > 0 and s["VEK"] >= s["POC_OBNOVY"])
    exp["UkolyTez"] = [dict(task_row(s, s["TO_P"], s["E_TO"], s["TO_NAL"], 1), TEXT=s["PSK_TEXT"])
                       for s in st if (s["VEK"] > 0 and must_mzd(s)) or s["E_TO"] > 0]
    uktv = []
    for s in st:
        if s["PRO_P"] > 0.001:
            uktv.append(dict(pro_row(s), ZASAH="Prořezavka"))
        if has_tv(s):
            uktv.append(dict(tv_row(s), ZASAH="Těž.vych."))
    exp["UkTV"] = uktv
    exp["UkDo40"] = [tv_row(s) for s in st if has_tv(s) and s["VEK"] <= 40]
    exp["UkNad40"] = [tv_row(s) for s in st if has_tv(s) and s["VEK"] > 40]
    exp["UkPror"] = [pro_row(s) for s in st if s["PRO_P"] > 0.001]

    vel = []
    for s in st:
        plocha = hundredths(s["PSK_P"])
        if plocha < 0.004:
            continue
        proc = proc_hs(s["VEK"], s["OBMYTI"], s["OBN_DOBA"])
        if proc < 50 and s["TO_P"] / plocha * 100 < 50:
            continue
        if plocha <= 3.999:
            continue
        vel.append({"ODD": s["ODD"], "DIL": s["DIL"], "POR": s["POR"], "PSK": s["PSK"], "ETAZ": s["ETAZ"],
                    "ID": 0.0, "VEK": s["VEK"], "PROC_TEZ": proc, "PL_PROC": proc / 100 * plocha,
                    "PL_TEZBY": s["TO_P"], "OBJ_TEZBY": s["E_TO"]})
    exp["VEL_TEZB"] = vel

    def reason(s):
        return {"ODD": s["ODD"], "DIL": s["DIL"], "POR": s["POR"], "PSK": s["PSK"], "ETAZ": s["ETAZ"],
                "VEK": s["VEK"], "HS": s["HS"], "PL_TEZBY": s["TO_P"], "OBJ_TEZBY": s["E_TO"],
                "DUVOD": s["TO_DUVOD"], "DUVTXT": dto_text(s["PSK_TEXT"])}
    reported = [s for s in st if s["SEST_DTO"] != "N"]
    under80 = lambda s: s["VEK"] < 80 and (s["E_TO"] > 0 or s["TO_P"] > 0.001)
    exp["DUV_TEZBVse"] = [reason(s) for s in reported
                          if under80(s) or 1 <= digits(s["TO_DUVOD"]) <= 6 or s["TO_P"] > 1.001]
    exp["DUV_TEZBPod80"] = [reason(s) for s in reported if under80(s)]
    exp["DUV_TEZB1ha"] = [dict(reason(s), ID=0.0) for s in reported if s["TO_P"] > 1.001]
    return exp


def expected_target_sets(db, st):
    exp = {}
    # By the stand group's target set: the group areas summed.
    groups = db.execute("select CIL_HS, PSK_P from ps s join porost p on p.ID = s.VAZBA "
                        "join dilec d on d.ID = p.VAZBA join Oddeleni o on o.ID = d.VAZBA "
                        "order by o.ODD, o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID").fetchall()
    by_lt, order = {}, []
    for cil, area in groups:
        cil = cil or 0
        if cil not in by_lt:
            order.append(cil)
        by_lt[cil] = by_lt.get(cil, 0.0) + hundredths(area or 0.0)
    by_hs = {}
    for s in st:
        n = digits(s["HS"]) % 1000 // 10
        by_hs[n] = by_hs.get(n, 0.0) + s["ETAZ_PP"]

    def fixed(sums):
        rows = [{"CilHS": str(c) if c in sums else f"{c:02d}", "PLOCHA": sums.get(c, 0.0)} for c in TARGET_SETS]
        rows += [{"CilHS": str(c), "PLOCHA": a} for c, a in sums.items() if c not in TARGET_SETS]
        return rows
    exp["CilHSzLT"] = fixed(by_lt)
    exp["CilHSzHS"] = fixed(by_hs)
    rows, total, total_area = [], {}, 0.0
    for cil in order:
        for dr, proc in SHARES.get(cil, []):
            plocha = by_lt[cil] * proc / 100
            rows.append({"CilHS": str(cil), "DREV": dr, "PlochaCHS": by_lt[cil], "ProcDr": float(proc),
                         "PlochaDr": plocha})
            total[dr] = total.get(dr, 0.0) + plocha
            total_area += plocha
    for dr, plocha in total.items():
        rows.append({"CilHS": "Cel", "DREV": dr, "PlochaCHS": total_area,
                     "ProcDr": plocha / total_area * 100 if total_area > 0 else 0.0, "PlochaDr": plocha})
    exp["CilHSDr"] = rows
    return exp


def main():
    kavra, root, work, unit = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, DENDRIX24_ROOT=os.path.join(work, "writable"))
    shutil.copytree(root, os.path.join(work, "root"))
    root = os.path.join(work, "root")
    data = os.path.join(root, "LHC", unit, "data")
    runs = []
    # Twice all of them, then the tending and cleaning lists alone (which
    # read less of each compartment than the others).
    alone = ["LUkolyTV", "LUkolyTVDo40", "LUkolyTVNad40", "LUkolyProrez"]
    for run in (1, 2, 3):
        chosen = [s for s in STATISTICS if run < 3 or s[0] in alone]
        names = ";".join(s for s, _ in chosen)
        script = ["U:TLesniCelek", "U = CREATE(LesniCelek, celek)", f'U.NajdiTypDatLHP = "LHC/{unit}/data"',
                  'U.nactiPrvniOddeleni = "True"', f'T:STRING = U.VypocetStatistik("{names}")']
        shutil.rmtree(os.path.join(data, "vypocty"), ignore_errors=True)
        args = [kavra, "--root", root]
        for line in script:
            args += ["-e", line]
        p = subprocess.run(args, env=env, capture_output=True, text=True)
        if p.returncode != 0 or "ERROR" in p.stdout:
            print(f"FAIL: run {run}: kavra ended with {p.returncode}: {p.stdout[-500:]} {p.stderr[-500:]}")
            return 1
        tables = {}
        for _, table in chosen:
            path = os.path.join(data, "vypocty", table + ".dbf")
            if not os.path.exists(path):
                print(f"FAIL: run {run}: no table {path}")
                return 1
            tables[table] = read_dbf(path)
        runs.append(tables)
    for table in runs[0]:
        if runs[0][table] != runs[1][table]:
            fail(f"{table}: the second run wrote another table")
    for table in runs[2]:
        if runs[2][table] != runs[0][table]:
            fail(f"{table}: computed alone, it differs from the run of all the statistics")

    db = sqlite3.connect(os.path.join(data, unit + ".s3db"))
    db.execute("attach database ? as phs", (os.path.join(root, "LHC", unit, "PHS", "PHS.s3db"),))
    st = storeys(db)
    tables = runs[0]
    exp = expected_tables(st)
    exp.update(expected_target_sets(db, st))

    layout = {
        "UkolyTez": ["SPRAVA", "REVIR", "ODD", "DIL", "POR", "PSK", "ETAZ", "ID", "VEK", "PSK_P", "ZAS_CEL",
                     "PROC_HS", "PLOCHA_TEZ", "OBJEM_TEZ", "NALEHAVOST", "NASOBNOST", "TEXT"],
        "VEL_TEZB": ["ODD", "DIL", "POR", "PSK", "ETAZ", "ID", "VEK", "PROC_TEZ", "PL_PROC", "PL_TEZBY",
                     "OBJ_TEZBY"],
        "DUV_TEZBPod80": ["KRAJ", "ODD", "DIL", "POR", "PSK", "ETAZ", "VEK", "HS", "PL_TEZBY", "OBJ_TEZBY",
                          "DUVOD", "DUVTXT"],
        "CilHSDr": ["CilHS", "DREV", "PlochaCHS", "ProcDr", "PlochaDr"],
    }
    layout["UkTV"] = layout["UkolyTez"][:-1] + ["ZASAH"]
    for t in ("UkDo40", "UkNad40", "UkPror"):
        layout[t] = layout["UkolyTez"][:-1]
    layout["DUV_TEZBVse"] = layout["DUV_TEZBPod80"][:6] + ["ID"] + layout["DUV_TEZBPod80"][6:]
    layout["DUV_TEZB1ha"] = layout["DUV_TEZBVse"]
    layout["CilHSzLT"] = layout["CilHSzHS"] = ["CilHS", "PLOCHA"]
    for table, fields in layout.items():
        got = [f[0] for f in tables[table][0]]
        if got != fields:
            fail(f"{table}: fields {got}, expected {fields}")

    marks = lambda r: (r["ODD"], r["DIL"], r["POR"], r["PSK"], r["ETAZ"])
    for table in ("UkolyTez", "UkDo40", "UkNad40", "UkPror", "UkTV"):
        rows = tables[table][1]
        # The ID numbers the rows of the list, one storey's two tasks apart.
        if sorted(r["ID"] for r in rows) != list(range(len(rows))):
            fail(f"{table}: the IDs are not 0 to {len(rows) - 1}")
        key = (lambda r: marks(r) + (r["ZASAH"],)) if table == "UkTV" else marks
        compare(table, rows, exp[table], key, [c for c in layout[table] if c != "ID"])
    for table in ("VEL_TEZB", "DUV_TEZBVse", "DUV_TEZBPod80", "DUV_TEZB1ha"):
        rows = tables[table][1]
        compare(table, rows, exp[table], marks, [c for c in layout[table] if c not in ("KRAJ", "ID")])
        if table == "DUV_TEZBVse" and sorted(r["ID"] for r in rows) != [float(i) for i in range(len(rows))]:
            fail(f"{table}: the IDs are not 0 to {len(rows) - 1}")
        if table in ("VEL_TEZB", "DUV_TEZB1ha") and any(r["ID"] != 0 for r in rows):
            fail(f"{table}: an ID other than 0")
    for table in ("CilHSzLT", "CilHSzHS"):
        rows = tables[table][1]
        if [r["CilHS"] for r in rows] != [r["CilHS"] for r in exp[table]]:
            fail(f"{table}: rows {[r['CilHS'] for r in rows]}, the plan gives {[r['CilHS'] for r in exp[table]]}")
        compare(table, rows, exp[table], lambda r: r["CilHS"], ["PLOCHA"])
    compare("CilHSDr", tables["CilHSDr"][1], exp["CilHSDr"], lambda r: (r["CilHS"], r["DREV"]),
            ["PlochaCHS", "ProcDr", "PlochaDr"])

    # The species-share table made in the unit's PHS folder holds the
    # default rows.
    shares = os.path.join(root, "LHC", unit, "PHS", "cilHSDrev.db")
    if not os.path.exists(shares):
        fail(f"no {shares}")

    if failures:
        for f in failures[:30]:
            print("FAIL: " + f)
        return 1
    sizes = ", ".join(f"{t} {len(tables[t][1])}" for _, t in STATISTICS)
    print(f"OK: {sizes}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
