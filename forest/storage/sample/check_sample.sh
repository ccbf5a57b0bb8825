#!/bin/bash
# Checks the sample unit that mksample writes, with the sqlite3 shell:
#   check_sample.sh MKSAMPLE SCHEMA_DIR SOURCES_DIR WORK_DIR small|large|broken
# small: two runs into two roots give identical databases (bytes and
# dumps); large: one run, the same generator at its larger size; the plan has the row counts unit.txt asks for; every VAZBA names
# an existing parent ID, every row repeats its parent's designations (in the
# form the program's writer stores them), IDs
# are unique and the counters stand at the last ID; the shares of every
# storey's species add up to 100; the unit's folder layout is the one that
# source-kind detection recognises; the plan's codes (species, site types,
# categories, owners, forest managers, offices ...) are rows of their lists.
# broken: sources without a table the generator needs make mksample fail
# and leave the databases of an earlier run as they were; a code that does
# not fit the type its list has in the 1998 set makes it fail naming it.
set -u
MK=$1 SCHEMA=$2 SOURCES=$3 WORK=$4 MODE=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
q() { sqlite3 -bail "$1" "$2" || fail "sqlite3 $1: $2"; }

rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
param() { grep -m1 "^$1=" "$SOURCES/unit.txt" | cut -d= -f2; }
CODE=$(param LHC_KOD)
PREFIX=""; FLAG=""
[ "$MODE" = large ] && PREFIX="large." && FLAG="--large"

if [ "$MODE" = broken ]; then
    "$MK" --schema "$SCHEMA" --sources "$SOURCES" --out "$WORK/root" >/dev/null || fail "first run"
    before=$(sqlite3 "$WORK/root/LHC/$CODE/data/$CODE.s3db" .dump | md5sum)
    mkdir "$WORK/src" && cp "$SOURCES"/*.txt "$WORK/src/"
    # drop the [species] section
    awk '/^\[species\]/{skip=1;next} /^\[/{skip=0} !skip' "$SOURCES/unit.txt" > "$WORK/src/unit.txt"
    if "$MK" --schema "$SCHEMA" --sources "$WORK/src" --out "$WORK/root" 2>"$WORK/err"; then
        fail "mksample succeeded without [species]"
    fi
    grep -q "species" "$WORK/err" || fail "the message does not name the missing table: $(cat "$WORK/err")"
    after=$(sqlite3 "$WORK/root/LHC/$CODE/data/$CODE.s3db" .dump | md5sum)
    [ "$before" = "$after" ] || fail "a failed run changed the plan database"
    ls "$WORK/root/LHC/$CODE/data/" | grep -q tmp && fail "a failed run left a temporary file"
    # A code that does not fit the type the 1998 set declares for its list
    # stops the run; the message names the table, the field and the value.
    cp "$SOURCES/unit.txt" "$WORK/src/unit.txt"
    sed -i 's/^2;nepůvodní$/Q;nepůvodní/' "$WORK/src/ciselniky.txt"
    grep -q '^Q;nepůvodní$' "$WORK/src/ciselniky.txt" || fail "the origin list of the sources changed; adapt this check"
    if "$MK" --schema "$SCHEMA" --sources "$WORK/src" --out "$WORK/root98" \
            --template98 "$SOURCES/../template98/tables.txt" >/dev/null 2>"$WORK/err98"; then
        fail "mksample succeeded with a letter in a small-integer code list"
    fi
    grep -q "PUVOD_DR.DB" "$WORK/err98" && grep -q "Kod" "$WORK/err98" && grep -q "'Q'" "$WORK/err98" \
        || fail "the message does not name the table, field and value: $(cat "$WORK/err98")"
    echo "broken sources: refused, earlier unit intact"
    exit 0
fi

# The large unit is written by the same code as the small one, whose two
# runs are compared: it is written once.
RUNS="a b"
[ "$MODE" = large ] && RUNS="a"
for run in $RUNS; do
    "$MK" --schema "$SCHEMA" --sources "$SOURCES" --out "$WORK/$run" $FLAG >/dev/null || fail "mksample run $run"
done
DBS="CiselLITE/ciselniky.s3db LHC/$CODE/data/$CODE.s3db LHC/$CODE/PHS/PHS.s3db LHC/$CODE/PHS/KategPor.s3db"
for db in $DBS; do
    [ -f "$WORK/a/$db" ] || fail "missing $db"
    [ "$(q "$WORK/a/$db" 'PRAGMA integrity_check')" = ok ] || fail "integrity of $db"
    [ "$RUNS" = a ] && continue
    sqlite3 "$WORK/a/$db" .dump > "$WORK/a.dump"
    sqlite3 "$WORK/b/$db" .dump > "$WORK/b.dump"
    cmp -s "$WORK/a.dump" "$WORK/b.dump" || fail "two runs give different dumps of $db"
    cmp -s "$WORK/a/$db" "$WORK/b/$db" || fail "two runs give different bytes of $db"
done

# Source-kind detection takes the first ".s3db" of the data folder; the
# settings sit in the folder PHS beside it.
[ "$(ls "$WORK/a/LHC/$CODE/data" | grep -ci '\.s3db$')" = 1 ] || fail "the data folder must hold one .s3db"
[ -f "$WORK/a/LHC/$CODE/PHS/phs.ini" ] || fail "missing phs.ini"

P="$WORK/a/LHC/$CODE/data/$CODE.s3db"
expect() { local got; got=$(q "$P" "$2"); [ "$got" = "$3" ] || fail "$1: expected $3, got $got"; }
expect compartments "select count(*) from Oddeleni" "$(param ${PREFIX}compartments)"
expect "stand groups" "select count(*) from ps" "$(param ${PREFIX}stand_groups)"
expect species "select count(*) from drevina" "$(param ${PREFIX}species)"
expect "unit header" "select count(*) from lhc" 1
for t in dilec porost prekryv ZvlSt bezlesi etaz zalesneni poskoz; do
    [ "$(q "$P" "select count(*) > 0 from $t")" = 1 ] || fail "no rows in $t"
done

# The kinds of non-forest land are the land-use codes of the area table's
# twelve non-forest columns, those of other land its six other-land codes:
# a kind outside them is told for every print of the land's owner.
expect "non-forest land of another kind" \
    "select count(*) from bezlesi where BZL_DRUH not in ('RP','NC','SK','LS','SP','PR','EL','OP','SS','MA','KA','DB')" 0
expect "other land of another kind" \
    "select count(*) from jine_poz where JP_DRUH not in ('ZC','VP','HP','ZP','NP','DJ')" 0

# child parent designation-columns-shared-with-the-parent
LINKS="Oddeleni:lhc: dilec:Oddeleni:ODD porost:dilec:ODD,DIL prekryv:porost:ODD,DIL,POR
ZvlSt:porost:ODD,DIL,POR bezlesi:porost:ODD,DIL,POR jine_poz:porost:ODD,DIL,POR
ost_poz:porost:ODD,DIL,POR ps:porost:ODD,DIL,POR etaz:ps:ODD,DIL,POR,PSK
drevina:etaz:ODD,DIL,POR,PSK,ETAZ zalesneni:etaz:ODD,DIL,POR,PSK,ETAZ
poskoz:drevina:ODD,DIL,POR,PSK,ETAZ,DR_ZKR"
for link in $LINKS; do
    IFS=: read -r child parent columns <<< "$link"
    expect "$child rows without a $parent" \
        "select count(*) from $child c where not exists (select 1 from $parent p where p.ID = c.VAZBA)" 0
    if [ -n "$columns" ]; then
        # A damage row repeats its species' code padded to three characters,
        # as the program's writer stores it: compared without blanks.
        cond=$(echo "$columns" | sed -E 's/([A-Z_]+)/c.\1 is not p.\1/g; s/,/ or /g;
            s/c\.DR_ZKR is not p\.DR_ZKR/trim(c.DR_ZKR) is not trim(p.DR_ZKR)/')
        expect "$child rows whose designations differ from their $parent" \
            "select count(*) from $child c join $parent p on p.ID = c.VAZBA where $cond" 0
    fi
done
for t in Oddeleni:ODDELENI dilec:DILEC porost:POROST prekryv:PREKRYV ZvlSt:ZVL_STATUT bezlesi:BEZLESI \
         jine_poz:JINE_POZ ost_poz:OST_POZ ps:PS etaz:ETAZ drevina:DREVINA zalesneni:ZALESNENI; do
    IFS=: read -r table counter <<< "$t"
    expect "duplicate IDs in $table" "select count(*) - count(distinct ID) from $table" 0
    expect "counter $counter" "select (select ID from id where TABULKA = '$counter') = (select max(ID) from $table)" 1
done
expect "storeys whose species shares do not add up to 100" \
    "select count(*) from (select VAZBA from drevina group by VAZBA having sum(ZAST) <> 100)" 0
expect "designations repeated within a parent" \
    "select count(*) from (select 1 from ps group by VAZBA, PSK having count(*) > 1)" 0
expect "stands whose ZVL_STATUS is not their first special status" \
    "select count(*) from porost p where ifnull(p.ZVL_STATUS, '') <> ifnull((select ZVL_STATUT from ZvlSt z where z.VAZBA = p.ID order by ID limit 1), '')" 0
expect "colour twins left without the no-mark code" "select count(*) from drevina where ZAST_br is not -1" 0

# The code lists the plan points at exist.
C="$WORK/a/CiselLITE/ciselniky.s3db"
codes() { sqlite3 "$C" "select trim($2) from $1" | sort -u; }
plan() { sqlite3 "$P" "select distinct trim($2) from $1" | sort -u; }
for pair in drevina:DR_ZKR:CIS_DREV:CKOD ps:LT:CisLT:Kod ps:SLT:Cis_SLT:Kod prekryv:KTG_STR:KATEGORI:Kod \
            poskoz:Druh_poskozeni:CISPOSK1:Kod bezlesi:BZL_DRUH:CIS_BEZL:Kod ZvlSt:ZVL_STATUT:ZVL_STAT:Kod \
            drevina:PUVOD_DR:Puvod_Dr:Kod; do
    IFS=: read -r table column list key <<< "$pair"
    missing=$(comm -23 <(plan "$table" "$column") <(codes "$list" "$key"))
    [ -z "$missing" ] || fail "$table.$column holds codes that $list lacks: $missing"
done
H="$WORK/a/LHC/$CODE/PHS/PHS.s3db"
missing=$(comm -23 <(plan etaz HS) <(sqlite3 "$H" "select CISLO_HS from TAB_HS" | sort -u))
[ -z "$missing" ] || fail "etaz.HS holds management sets that TAB_HS lacks: $missing"
missing=$(comm -23 <(plan porost MAJ_KOD) <(sqlite3 "$H" "select MAJ_KOD from MAJETKY" | sort -u))
[ -z "$missing" ] || fail "porost.MAJ_KOD holds owners that MAJETKY lacks: $missing"
missing=$(comm -23 <(plan porost OLH) <(sqlite3 "$H" "select trim(Kod) from OLH" | sort -u))
[ -z "$missing" ] || fail "porost.OLH holds forest managers that OLH lacks: $missing"
# An office is looked up as 200000 + its code.
missing=$(comm -23 <(sqlite3 "$P" "select distinct LES_URAD + 200000 from ps" | sort -u) <(codes Orp Kod))
[ -z "$missing" ] || fail "ps.LES_URAD holds offices that Orp lacks (as 200000 + code): $missing"
# The designations stand as the program's writer stores them.
expect "stand-group marks not as stored" \
    "select count(*) from ps where PSK not in (' ' || trim(PSK) || ' ', trim(PSK) || ' ', ' ' || trim(PSK), trim(PSK)) or length(PSK) < 3" 0
expect "storey marks not as stored" "select count(*) from etaz where length(ETAZ) <> 3" 0

# The assignment rows keyed to a stand group name one of that stand, and
# KategPor carries protection rows for the fills to find.
K="$WORK/a/LHC/$CODE/PHS/KategPor.s3db"
stray=$(sqlite3 "$P" "attach '$K' as k; select count(*) from k.kategpor g where ifnull(g.PskBzlJp, '') <> ''
    and not exists (select 1 from ps where ps.ODD = g.ODD and ps.DIL = g.DIL and ps.POR = g.POR
                    and replace(ps.PSK, ' ', '') = g.PskBzlJp)")
[ "$stray" = 0 ] || fail "kategpor rows keyed to a stand group the plan lacks: $stray"
for t in PorPO PorEVL PorCHKO; do
    stray=$(sqlite3 "$P" "attach '$H' as h; select count(*) from h.$t g where ifnull(g.PSKBzlJp, '') <> ''
        and not exists (select 1 from ps where ps.ODD = g.ODDELENI and ps.DIL = g.DILEC and ps.POR = g.POROST
                        and replace(ps.PSK, ' ', '') = g.PSKBzlJp)")
    [ "$stray" = 0 ] || fail "$t rows keyed to a stand group the plan lacks: $stray"
done
[ "$(q "$K" "select count(*) > 0 from kategpor where trim(ifnull(SpecOchr, '')) <> ''")" = 1 ] \
    || fail "kategpor holds no protection rows"

echo "sample unit ($MODE): $(q "$P" 'select count(*) from Oddeleni') compartments," \
     "$(q "$P" 'select count(*) from ps') stand groups, $(q "$P" 'select count(*) from drevina') species"
