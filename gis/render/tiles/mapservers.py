#!/usr/bin/python3
"""The map servers of the tests, and the drawing of a map from them.

    mapservers.py start DIR     the servers in DIR (emptied first)
    mapservers.py stop DIR      stops the servers of DIR, if they run
    mapservers.py check KAVRA DIR WORK

start: generates the forest-like map of gis/mapcsv (genforestmap.py, a
fixed seed) in the national grid EPSG:5514, turns its stand groups and
boundary lines into shapefiles with ogr2ogr, and serves them on 127.0.0.1
at a free port, as the current user, from DIR alone: lighttpd hands /wms to
MapServer's CGI (the stand groups "porosty" filled green, the boundaries
"hranice" as red lines) and /mapcache to MapCache's CGI, each through an
fcgiwrap of its own; MapCache serves the layer "porosty" as WMTS tiles of
the grid "jtsk" (256 pixels, 8 to 0.5 m a pixel, five matrices) and of the
grid "jtsk512" (512 pixels), fetched from the WMS and kept in DIR. The port
is written to DIR/port, lighttpd's access log to DIR/access.log. start
waits until both services answer their capabilities.

stop: ends the lighttpd of DIR (by the process id it wrote) and what it
started.

check: a person's use, with kavra: a script (wmslayers.oil beside this
file) puts a WMTS layer of "porosty" and a transparent WMS layer of
"hranice" among the data layers, adds both to a thematic map whose layers
draw them with the web map renderer, draws the map into a PNG
(WORK/map.png, the picture to look at), and draws each layer alone. Then:
- the WMTS layer alone is the same picture, pixel for pixel, as GDAL's WMTS
  driver gives for the same window (gdal_translate of "WMTS:..."), which
  also reads the grid independently: gdalinfo's pixel size and number of
  overviews must be those of the matrices kavra read;
- the WMS layer alone is the server's own GetMap image of the view;
- the map shows the tiles under the red boundaries;
- a second run of the same script (a second drawing of the WMTS layer)
  sends no GetTile request, counted in lighttpd's access log, while the
  WMS layer is asked again, and draws the same picture.

Prints "OK: ..." and exits 0, or "FAIL: ..." and exits 1. Needs Debian's
python3 with numpy, scipy and shapely (the generator), gdal-bin,
cgi-mapserver, mapcache-cgi, lighttpd, fcgiwrap and imagemagick.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "..", "mapcsv", "genforestmap.py")
CELLS = 120
SEED = 50
MAPSERV = "/usr/lib/cgi-bin/mapserv"
MAPCACHE = "/usr/lib/cgi-bin/mapcache"
LIGHTTPD = shutil.which("lighttpd") or "/usr/sbin/lighttpd"
FCGIWRAP = shutil.which("fcgiwrap") or "/usr/sbin/fcgiwrap"
# The grid: 2048 m square, its lower left corner on whole kilometres.
GRID = 2048
RESOLUTIONS = [8, 4, 2, 1, 0.5]
# The drawings of check: 2 m a pixel (the matrix "2" of "jtsk" 1:1).
SIZE = 400
MPP = 2.0


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def run(args, log, env=None):
    with open(log, "w") as out:
        r = subprocess.run(args, stdout=out, stderr=subprocess.STDOUT, env=env)
    if r.returncode != 0:
        fail("%s ended with %d (see %s)" % (os.path.basename(args[0]), r.returncode, log))


def write(path, text, mode=None):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    if mode is not None:
        os.chmod(path, mode)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def get(url, timeout=60):
    with urllib.request.urlopen(url, timeout=timeout) as r:
        return r.status, r.headers.get("Content-Type", ""), r.read()


# ---------------------------------------------------------------- the servers

MAPFILE = """MAP
  NAME "lesy"
  EXTENT {minx} {miny} {maxx} {maxy}
  SIZE 512 512
  IMAGECOLOR 255 255 255
  PROJECTION
    "init=epsg:5514"
  END
  OUTPUTFORMAT
    NAME "png"
    DRIVER "AGG/PNG"
    IMAGEMODE RGBA
    EXTENSION "png"
    MIMETYPE "image/png"
  END
  WEB
    METADATA
      "wms_title" "Lesy"
      "wms_srs" "EPSG:5514"
      "wms_enable_request" "*"
      "wms_onlineresource" "http://127.0.0.1:{port}/wms?"
    END
  END
  LAYER
    NAME "porosty"
    TYPE POLYGON
    STATUS ON
    DATA "{dir}/porosty.shp"
    PROJECTION
      "init=epsg:5514"
    END
    METADATA
      "wms_title" "Porosty"
    END
    CLASS
      STYLE
        COLOR 60 150 60
        OUTLINECOLOR 20 80 20
        WIDTH 1
      END
    END
  END
  LAYER
    NAME "hranice"
    TYPE LINE
    STATUS ON
    DATA "{dir}/hranice.shp"
    PROJECTION
      "init=epsg:5514"
    END
    METADATA
      "wms_title" "Hranice"
    END
    CLASS
      STYLE
        COLOR 220 0 0
        WIDTH 2
      END
    END
  END
END
"""

MAPCACHE_XML = """<?xml version="1.0" encoding="UTF-8"?>
<mapcache>
  <grid name="jtsk">
    <metadata><title>S-JTSK 256</title></metadata>
    <srs>EPSG:5514</srs>
    <units>m</units>
    <extent>{gx0} {gy0} {gx1} {gy1}</extent>
    <resolutions>{resolutions}</resolutions>
    <size>256 256</size>
  </grid>
  <grid name="jtsk512">
    <metadata><title>S-JTSK 512</title></metadata>
    <srs>EPSG:5514</srs>
    <units>m</units>
    <extent>{gx0} {gy0} {gx1} {gy1}</extent>
    <resolutions>{resolutions}</resolutions>
    <size>512 512</size>
  </grid>
  <cache name="disk" type="disk"><base>{dir}/tiles</base></cache>
  <source name="wms" type="wms">
    <getmap><params><FORMAT>image/png</FORMAT><LAYERS>porosty</LAYERS></params></getmap>
    <http><url>http://127.0.0.1:{port}/wms?</url></http>
  </source>
  <tileset name="porosty">
    <source>wms</source>
    <cache>disk</cache>
    <grid>jtsk</grid>
    <grid>jtsk512</grid>
    <format>PNG</format>
    <metatile>1 1</metatile>
  </tileset>
  <default_format>PNG</default_format>
  <service type="wmts" enabled="true"/>
  <service type="wms" enabled="false"/>
  <errors>report</errors>
  <lock_dir>{dir}/locks</lock_dir>
</mapcache>
"""

LIGHTTPD_CONF = """server.document-root = "{dir}/www"
server.bind = "127.0.0.1"
server.port = {port}
server.pid-file = "{dir}/lighttpd.pid"
server.errorlog = "{dir}/error.log"
server.modules = ("mod_fastcgi", "mod_accesslog")
accesslog.filename = "{dir}/access.log"
fastcgi.server = (
  "/wms" => (( "socket" => "{dir}/wms.sock", "bin-path" => "{fcgiwrap}",
               "check-local" => "disable", "max-procs" => 1 )),
  "/mapcache" => (( "socket" => "{dir}/mapcache.sock", "bin-path" => "{fcgiwrap}",
                    "check-local" => "disable", "max-procs" => 1 )),
)
"""


def read_pid(d):
    try:
        with open(os.path.join(d, "server.pid")) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def stop(d):
    pid = read_pid(d)
    if pid is None:
        return
    # lighttpd was started in a session of its own: its group holds it and
    # the fcgiwrap it spawned, and nothing else.
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pid, sig)
        except ProcessLookupError:
            break
        for _ in range(50):
            try:
                os.killpg(pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            continue
        break
    os.remove(os.path.join(d, "server.pid"))


def start(d):
    stop(d) if os.path.isdir(d) else None
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "www"))
    os.makedirs(os.path.join(d, "tiles"))
    os.makedirs(os.path.join(d, "locks"))
    for program in (MAPSERV, MAPCACHE, LIGHTTPD, FCGIWRAP):
        if not os.access(program, os.X_OK):
            fail("%s is not installed (see scripts/install-deps.sh)" % program)

    polygons = os.path.join(d, "polygons.csv")
    lines = os.path.join(d, "lines.csv")
    run(["/usr/bin/python3", GENERATOR, "--cells", str(CELLS), "--seed", str(SEED), "--lines", lines,
         "--polygons", polygons], os.path.join(d, "gen.log"))
    for name, csv in (("porosty", polygons), ("hranice", lines)):
        run(["ogr2ogr", "-f", "ESRI Shapefile", os.path.join(d, name + ".shp"), csv,
             "-oo", "GEOM_POSSIBLE_NAMES=wkt", "-oo", "KEEP_GEOM_COLUMNS=NO", "-a_srs", "EPSG:5514",
             "-nln", name], os.path.join(d, "ogr2ogr_%s.log" % name))
    info = subprocess.run(["ogrinfo", "-so", "-al", os.path.join(d, "porosty.shp")],
                          stdout=subprocess.PIPE, text=True).stdout
    m = re.search(r"Extent: \(([-\d.]+), ([-\d.]+)\) - \(([-\d.]+), ([-\d.]+)\)", info)
    if not m:
        fail("ogrinfo tells no extent of the stand groups")
    minx, miny, maxx, maxy = (float(v) for v in m.groups())
    if maxx - minx > GRID - 200 or maxy - miny > GRID - 200:
        fail("the map of %.0f x %.0f m does not fit the grid" % (maxx - minx, maxy - miny))
    # The grid around the map, its corner on whole kilometres.
    gx0 = (minx - 100) // 1000 * 1000
    gy0 = (miny - 100) // 1000 * 1000
    while gx0 + GRID < maxx + 100:
        gx0 += 100
    while gy0 + GRID < maxy + 100:
        gy0 += 100
    port = free_port()
    values = dict(dir=d, port=port, minx=gx0, miny=gy0, maxx=gx0 + GRID, maxy=gy0 + GRID, gx0=gx0, gy0=gy0,
                  gx1=gx0 + GRID, gy1=gy0 + GRID, resolutions=" ".join(str(r) for r in RESOLUTIONS),
                  fcgiwrap=FCGIWRAP)
    write(os.path.join(d, "lesy.map"), MAPFILE.format(**values))
    write(os.path.join(d, "mapserver.conf"), 'CONFIG\n  ENV\n    MS_MAPFILE "%s/lesy.map"\n  END\nEND\n' % d)
    write(os.path.join(d, "mapcache.xml"), MAPCACHE_XML.format(**values))
    write(os.path.join(d, "lighttpd.conf"), LIGHTTPD_CONF.format(**values))
    write(os.path.join(d, "www", "wms"),
          "#!/bin/sh\nMAPSERVER_CONFIG_FILE='%s/mapserver.conf' exec %s\n" % (d, MAPSERV), 0o755)
    write(os.path.join(d, "www", "mapcache"),
          "#!/bin/sh\nMAPCACHE_CONFIG_FILE='%s/mapcache.xml' exec %s\n" % (d, MAPCACHE), 0o755)
    write(os.path.join(d, "grid"), "%s %s %s\n" % (gx0, gy0, GRID))

    with open(os.path.join(d, "lighttpd.out"), "w") as out:
        server = subprocess.Popen([LIGHTTPD, "-D", "-f", os.path.join(d, "lighttpd.conf")], stdout=out,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True)
    write(os.path.join(d, "server.pid"), "%d\n" % server.pid)
    base = "http://127.0.0.1:%d" % port
    deadline = time.time() + 30
    while True:
        try:
            status, _, body = get(base + "/wms?service=WMS&request=GetCapabilities&version=1.3.0", 10)
            ok_wms = status == 200 and b"WMS_Capabilities" in body
            status, _, body = get(base + "/mapcache/wmts?service=WMTS&request=GetCapabilities&version=1.0.0", 10)
            if ok_wms and status == 200 and b"<Capabilities" in body:
                break
        except OSError:
            pass
        if server.poll() is not None or time.time() > deadline:
            stop(d)
            fail("the servers did not answer (see %s/error.log and %s/lighttpd.out)" % (d, d))
        time.sleep(0.2)
    write(os.path.join(d, "port"), "%d\n" % port)
    print("OK: the map servers answer at %s (WMS /wms, WMTS /mapcache/wmts)" % base)


# ---------------------------------------------------------------- the check

def rgb(png):
    """The image's pixels on white as bytes, three a pixel, row by row
    (ImageMagick)."""
    return subprocess.run(["convert", png, "-background", "white", "-alpha", "remove", "-depth", "8", "rgb:-"],
                          stdout=subprocess.PIPE, check=True).stdout


def pixel_differences(a, b, work, name):
    """The pixels in which two images of one size differ on white by more
    than two levels of a colour (the rounding of blending a pixel that is
    partly transparent); they are listed in WORK/NAME_diff.txt."""
    x, y = rgb(a), rgb(b)
    if len(x) != len(y):
        fail("%s and %s differ in size" % (a, b))
    differ = []
    for i in range(0, len(x), 3):
        if any(abs(x[i + k] - y[i + k]) > 2 for k in range(3)):
            differ.append("%d,%d %s %s" % (i // 3 % SIZE, i // 3 // SIZE, tuple(x[i:i + 3]), tuple(y[i:i + 3])))
    write(os.path.join(work, name + "_diff.txt"), "\n".join(differ) + "\n")
    return len(differ)


def access_counts(d):
    """Our GetTile and GetMap requests in lighttpd's log (MapCache's own
    GetMap requests to the WMS, and GDAL's tile requests, are written
    otherwise). lighttpd keeps log lines in memory a while; a hang-up
    signal makes it write them (and open its logs again)."""
    pid = read_pid(d)
    if pid is None:
        fail("the map servers of %s do not run" % d)
    os.kill(pid, signal.SIGHUP)
    time.sleep(0.5)
    with open(os.path.join(d, "access.log"), encoding="utf-8", errors="replace") as f:
        log = f.read()
    return log.count("GET /mapcache/wmts?service=WMTS&request=GetTile"), log.count("GET /wms?service=wms&")


def draw(kavra, work, values, asks, tag):
    """Runs wmslayers.oil with the values; answers the kavra lines asked
    after it. Writes map_TAG.png, wmts_TAG.png and wms_TAG.png in WORK."""
    with open(os.path.join(HERE, "wmslayers.oil"), encoding="utf-8") as f:
        text = f.read()
    pngs = {kind: os.path.join(work, "%s_%s.png" % (kind, tag)) for kind in ("map", "wmts", "wms")}
    for kind, path in pngs.items():
        values[kind.upper() + "PNG"] = path
        if os.path.exists(path):
            os.remove(path)
    for key, value in values.items():
        text = text.replace("@%s@" % key, value)
    oil = os.path.join(work, "wmslayers_%s.oil" % tag)
    write(oil, text)
    # The script builds its data and maps in an engine of its own: a data
    # root without the installation's options, where nothing starts first.
    args = [kavra, "--root", work, oil]
    for a in asks:
        args += ["-e", a]
    out, log = oil + ".out", oil + ".log"
    with open(out, "w") as o, open(log, "w") as e:
        r = subprocess.run(args, stdout=o, stderr=e, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if r.returncode != 0:
        fail("kavra ended with %d (see %s and %s)" % (r.returncode, out, log))
    with open(out, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    errors = [l for l in lines if l.startswith("ERROR")]
    if errors:
        fail("the script failed: " + errors[0])
    for path in pngs.values():
        if not os.path.isfile(path):
            fail("the script wrote no " + path)
    return lines[len(lines) - len(asks):]


def check(kavra, d, work):
    try:
        with open(os.path.join(d, "port")) as f:
            port = int(f.read())
        with open(os.path.join(d, "grid")) as f:
            gx0, gy0, _ = (float(v) for v in f.read().split())
    except (OSError, ValueError):
        fail("the map servers of %s do not run (the fixture MapServers starts them)" % d)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "store"))
    base = "http://127.0.0.1:%d" % port
    # The view: 800 m square inside the grid over the forest's south-east
    # edge, its edges on the pixels of the matrix of 2 m a pixel, cutting
    # tiles on every side.
    cx, cy = gx0 + 1300, gy0 + 500
    half = SIZE / 2 * MPP
    values = {"WMS": base + "/wms", "WMTS": base + "/mapcache/wmts", "STORE": os.path.join(work, "store"),
              "SIZE": "%d,%d" % (SIZE, SIZE), "CX": repr(cx), "CY": repr(cy), "MPP": repr(MPP)}
    asks = ["T.Error", "W.Error", "T.TileMatrixSetLink.Name", "T.TileMatrixSetLink.MatrixSet.Count",
            "T.TileMatrixSetLink.MatrixSet.FINDELEMENTBYNAME(4).Scale"]

    tiles0, maps0 = access_counts(d)
    answers = draw(kavra, work, dict(values), asks, "1")
    tiles1, maps1 = access_counts(d)
    if answers[:2] != ["0", "0"]:
        fail("the layers report errors: WMTS %s, WMS %s" % tuple(answers[:2]))
    if answers[2] != "jtsk":
        fail("the WMTS layer draws with the set %r, not the first one, jtsk" % answers[2])
    if tiles1 == tiles0:
        fail("the first drawing asked for no tile")
    if maps1 - maps0 != 2:
        fail("the WMS layer was asked %d times, not once in each of the two drawings" % (maps1 - maps0))

    # GDAL reads the same grid: the finest pixel and the levels.
    wmts = ("WMTS:%s/mapcache/wmts?service=WMTS&request=GetCapabilities&version=1.0.0,layer=porosty,"
            "tilematrixset=jtsk" % base)
    info = subprocess.run(["gdalinfo", wmts], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    m = re.search(r"Pixel Size = \(([-\d.]+),([-\d.]+)\)", info)
    overviews = re.search(r"Band 1 .*\n\s+Overviews: (.*)", info)
    if not m or not overviews:
        fail("gdalinfo read no WMTS grid:\n" + info)
    finest = float(answers[4]) * 0.00028
    if abs(float(m.group(1)) - finest) > 1e-9 or abs(-float(m.group(2)) - finest) > 1e-9:
        fail("gdalinfo's pixel of %s m is not the finest matrix's %s m" % (m.group(1), finest))
    levels = 1 + len(overviews.group(1).split(","))
    if levels != int(answers[3]):
        fail("gdalinfo sees %d levels, kavra read %s matrices" % (levels, answers[3]))

    # The WMTS layer alone against GDAL's drawing of the same window.
    theirs = os.path.join(work, "gdal_wmts.png")
    run(["gdal_translate", "-q", "-of", "PNG", "-r", "nearest", "-projwin", repr(cx - half), repr(cy + half),
         repr(cx + half), repr(cy - half), "-outsize", str(SIZE), str(SIZE), wmts, theirs],
        os.path.join(work, "gdal_translate.log"))
    differ = pixel_differences(os.path.join(work, "wmts_1.png"), theirs, work, "wmts")
    if differ != 0:
        fail("the WMTS layer differs from GDAL's drawing of it in %d pixels (see %s/wmts_diff.txt)" % (differ, work))

    # The WMS layer alone against the server's own image of the view.
    status, kind, body = get("%s/wms?service=WMS&version=1.3.0&request=GetMap&layers=hranice&styles=&crs=EPSG:5514"
                             "&bbox=%r,%r,%r,%r&width=%d&height=%d&format=image/png&TRANSPARENT=true"
                             "&BGCOLOR=0xFFFEFF" % (base, cx - half, cy - half, cx + half, cy + half, SIZE, SIZE))
    if status != 200 or not kind.startswith("image/png"):
        fail("the WMS answered %d %s" % (status, kind))
    server_png = os.path.join(work, "server_wms.png")
    with open(server_png, "wb") as f:
        f.write(body)
    differ = pixel_differences(os.path.join(work, "wms_1.png"), server_png, work, "wms")
    if differ > SIZE * SIZE // 1000:
        fail("the WMS layer differs from the server's image in %d pixels (see %s/wms_diff.txt)" % (differ, work))

    # The map: the tiles' green under the red boundaries, each where the
    # layer alone has it.
    picture, tiles, lines = (rgb(os.path.join(work, "%s_1.png" % k)) for k in ("map", "wmts", "wms"))
    reds = greens = wrong = 0
    for i in range(0, SIZE * SIZE * 3, 3):
        p = picture[i:i + 3]
        red = lines[i] > 180 and lines[i + 1] < 60 and lines[i + 2] < 60
        if red:
            reds += 1
            wrong += not (p[0] > 180 and p[1] < 60 and p[2] < 60)
        elif lines[i:i + 3] == b"\xff\xff\xff":
            greens += p[1] > 120 and p[0] < 100 and p[2] < 100
            wrong += p != tiles[i:i + 3]
    if reds < 1000 or greens < 10000 or wrong > SIZE * SIZE // 1000:
        fail("the map shows %d red and %d green pixels, %d not as its layers" % (reds, greens, wrong))

    # The second run: no tile is asked again; the WMS is.
    draw(kavra, work, dict(values), asks, "2")
    tiles2, maps2 = access_counts(d)
    if tiles2 != tiles1:
        fail("the second drawing asked for %d tiles" % (tiles2 - tiles1))
    if maps2 - maps1 != 2:
        fail("the second drawing asked the WMS %d times" % (maps2 - maps1))
    differ = pixel_differences(os.path.join(work, "map_1.png"), os.path.join(work, "map_2.png"), work, "again")
    if differ != 0:
        fail("the map drawn again from the cache differs in %d pixels" % differ)
    shutil.copyfile(os.path.join(work, "map_1.png"), os.path.join(work, "map.png"))
    print("OK: WMTS %d tiles (none again), WMS %d pieces, the same as GDAL and the server; %s/map.png"
          % (tiles1 - tiles0, maps1 - maps0, work))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "start":
        start(os.path.abspath(sys.argv[2]))
    elif len(sys.argv) == 3 and sys.argv[1] == "stop":
        stop(os.path.abspath(sys.argv[2]))
        print("OK: the map servers stopped")
    elif len(sys.argv) == 5 and sys.argv[1] == "check":
        check(sys.argv[2], os.path.abspath(sys.argv[3]), os.path.abspath(sys.argv[4]))
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
