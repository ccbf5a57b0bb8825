#!/bin/bash
# Installs what building and testing Dendrix24 needs on Debian (run as root).
set -e
PKGS="cmake python3 ninja-build g++ ccache pkg-config clang-format qt6-base-dev libgl-dev libgtest-dev libgmock-dev libpcre2-dev libsqlite3-dev sqlite3 lua5.4 pxlib-dev libshp-dev gdal-bin fontconfig fonts-dejavu-core fonts-liberation2 xvfb xauth qt6-translations-l10n poppler-utils postgresql libpq-dev python3-numpy python3-scipy python3-shapely libgeos-dev libboost-dev proj-bin"
# The protocol window's tests read its rich text files with unrtf.
PKGS="$PKGS unrtf"
# The sample map's tests draw it again with MapServer's map2img (no server
# needed) and compare the images with ImageMagick.
PKGS="$PKGS mapserver-bin imagemagick"
# Zip archives (platform/archive) are packed and unpacked through libzip.
PKGS="$PKGS libzip-dev"
# Spreadsheet reports (platform/workbook) are checked with python3-openpyxl
# and converted to PDF by LibreOffice (platform/office).
PKGS="$PKGS python3-openpyxl libreoffice-calc-nogui"
# Letters (platform/document) are converted to PDF by LibreOffice Writer.
PKGS="$PKGS libreoffice-writer-nogui"
# Georeferenced rasters are read through GDAL (platform/raster).
PKGS="$PKGS libgdal-dev"
# The WMS and WMTS layers are tested against real map servers on 127.0.0.1:
# MapServer's CGI and MapCache behind lighttpd with fcgiwrap.
PKGS="$PKGS cgi-mapserver mapcache-cgi lighttpd fcgiwrap"
# Programs are linked by mold where it is installed: the test build links
# some three hundred programs and shared libraries.
PKGS="$PKGS mold"
# XML written and schemas checked by an independent parser and validator
# (gis/exchange/xml: xmllint --schema, --stream).
PKGS="$PKGS libxml2-utils"
missing=""
for p in $PKGS; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
