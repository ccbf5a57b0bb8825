#!/bin/bash
# examples/protection.oil run by kavra over the sample unit: it writes
# PlOchrPrir and SkOchrPrir into the unit's folder "vypocty". Every row of
# both dBase tables (read with ogr2ogr) must be the row the sqlite3 program
# makes of the plan database, in the same order: the protection entries of
# every stand group, non-forest land, other land and other area (its own
# codes and its stand's special statuses), summed by kind, code and zone
# (and per compartment and organisation levels), the areas by kind of land.
# A part list covering the whole compartment reads "Celé odd." and the
# compartment's number. A second run writes the same tables.
#
#   check_protection_example.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
command -v sqlite3 >/dev/null || fail "no sqlite3 program"
command -v ogr2ogr >/dev/null || fail "no ogr2ogr program"
cp -r "$root" "$work/root" || fail "cannot copy $root"
root="$work/root"
data="$root/LHC/$unit/data"
plan="$data/$unit.s3db"

# The rows of a dBase table, fields separated by "|", areas in hundredths
# of a hectare (the last AREAS fields, four unless given).
rows() {
  ogr2ogr -f CSV /vsistdout/ "$1" -lco SEPARATOR=SEMICOLON -lco STRING_QUOTING=IF_NEEDED -select "$2" \
    | tail -n +2 | tr -d '\r' \
    | awk -F';' -v OFS='|' -v n="${3:-4}" '{ for (i = NF - n + 1; i <= NF; i++) $i = sprintf("%d", $i * 100 + ($i < 0 ? -0.5 : 0.5)); print }'
}

for run in 1 2; do
  "$kavra" --root "$root" "$script" >"$work/run$run.txt" 2>"$work/run$run.err" || fail "kavra ended with $? (see $work/run$run.err)"
  grep -q '^ERROR ' "$work/run$run.txt" && fail "error lines: $(grep '^ERROR ' "$work/run$run.txt" | head -3)"
  rows "$data/vypocty/PlOchrPrir.dbf" OchrPrir,SpecOchr,Zona,porPuda,Bzl_Pl,Jine_Pl,Ost_PL >"$work/pl$run.txt"
  rows "$data/vypocty/SkOchrPrir.dbf" OchrPrir,SpecOchr,Zona,OrgUr1,OrgUr2,OrgUr3,ODD,DilPorPsk,porPuda,Bzl_Pl,Jine_Pl,Ost_PL >"$work/sk$run.txt"
done
grep -q "^tabulky .*/vypocty/PlOchrPrir.dbf\$" "$work/run1.txt" || fail "tables: $(head -n 3 "$work/run1.txt")"
diff "$work/pl1.txt" "$work/pl2.txt" >/dev/null || fail "the second run wrote another PlOchrPrir.dbf"
diff "$work/sk1.txt" "$work/sk2.txt" >/dev/null || fail "the second run wrote another SkOchrPrir.dbf"
diff "$work/run1.txt" "$work/run2.txt" >/dev/null || fail "the second run printed other lines"

# Every areal record with its compartment, stand, organisation levels,
# area (hundredths) and kind of land; then its protection entries.
entries="
with el as (
  select 'P' cls, ODD, DIL, POR, PSK_P a, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from ps
  union all select 'B', ODD, DIL, POR, BZL_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from bezlesi
  union all select 'J', ODD, DIL, POR, JP_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from jine_poz
  union all select 'O', ODD, DIL, POR, OST_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from ost_poz
), e as (
  select el.*, cast(round(coalesce(a, 0) * 100) as integer) h, p.ORG_UROVEN1 o1, p.ORG_UROVEN2 o2, p.ORG_UROVEN3 o3
  from el join porost p on p.ODD = el.ODD and p.DIL = el.DIL and p.POR = el.POR
), ent as (
  select e.*, 'EVL' k, cast(EVL_KOD as integer) c, '0' z from e where cast(coalesce(EVL_KOD, 0) as integer) <> 0
  union all select e.*, 'NPP', cast(NPP_KOD as integer), '0' from e where cast(coalesce(NPP_KOD, 0) as integer) <> 0
  union all select e.*, 'NPR', cast(NPR_KOD as integer), '0' from e where cast(coalesce(NPR_KOD, 0) as integer) <> 0
  union all select e.*, 'ZvlSt', cast(s.ZVL_STATUT as integer), '0' from e join ZvlSt s on s.ODD = e.ODD and s.DIL = e.DIL and s.POR = e.POR
  union all select e.*, 'PO', PO_KOD, '0' from e where PO_KOD > 0
  union all select e.*, 'CHKO', CHKO_KOD, cast(coalesce(CHKO_Z_KOD, 0) as text) from e where CHKO_KOD > 0
  union all select e.*, 'NP', NP_KOD, case when coalesce(trim(NP_Z_KOD_2020), '') in ('', '0')
      then case NP_Z_KOD when 1 then 'A' when 2 then 'B' when 3 then 'C' when 4 then 'D' else '0' end
      else replace(NP_Z_KOD_2020, ' ', '') end from e where NP_KOD > 0
  union all select e.*, 'PP', PP_KOD, '0' from e where PP_KOD > 0
  union all select e.*, 'PR', PR_KOD, '0' from e where PR_KOD > 0
  union all select e.*, 'SCHU', SCHU_KOD, '0' from e where SCHU_KOD > 0
)"
areas="sum(case cls when 'P' then h else 0 end), sum(case cls when 'B' then h else 0 end),
  sum(case cls when 'J' then h else 0 end), sum(case cls when 'O' then h else 0 end)"
pad() { echo "substr('----------' || $1, -$2)"; }

sqlite3 "$plan" "$entries select k, c, z, $areas from ent group by k, c, z
  order by $(pad k 5) || $(pad c 10) || z desc" >"$work/pl.sql.txt" || fail "sqlite3 failed"
[ -s "$work/pl.sql.txt" ] || fail "the plan has no protected land"
diff "$work/pl.sql.txt" "$work/pl1.txt" >"$work/pl.diff" || fail "PlOchrPrir differs from sqlite3: $(head -5 "$work/pl.diff")"

# Per compartment: the part list reads "Celé odd." and the compartment's
# number exactly when the item holds every areal record of the compartment.
sqlite3 "$plan" "$entries, total as (select ODD, count(*) n from e group by ODD)
  select k, c, z, o1, o2, o3, ent.ODD, case when count(*) = total.n then 'Celé odd.' || ent.ODD else '*' end, $areas
  from ent join total on total.ODD = ent.ODD group by k, c, z, o1, o2, o3, ent.ODD
  order by $(pad k 5) || $(pad c 10) || z || $(pad o1 5) || $(pad o2 5) || $(pad o3 5) || $(pad ent.ODD 4) desc" \
  >"$work/sk.sql.txt" || fail "sqlite3 failed"
# A partial list is compared with "*" here; its form is checked apart.
awk -F'|' -v OFS='|' '$8 !~ /^Celé odd\./ { if ($8 == "" || $8 ~ /^Celé/) $8 = "?"; else $8 = "*" } 1' "$work/sk1.txt" >"$work/sk1.cmp"
diff "$work/sk.sql.txt" "$work/sk1.cmp" >"$work/sk.diff" || fail "SkOchrPrir differs from sqlite3: $(head -5 "$work/sk.diff")"

# The part lists of the printed lines are those of the table.
[ "$(grep -c '^oddělení ' "$work/run1.txt")" = "$(wc -l <"$work/sk1.txt")" ] || fail "printed $(grep -c '^oddělení ' "$work/run1.txt") compartment lines for $(wc -l <"$work/sk1.txt") rows"

# The site and office statistics over the same unit, from a script of
# statements: vegetation zones, natural forest regions, land per office by
# kind of land and by parcel kind, land per forest manager; each table
# holds the sums sqlite3 makes (compared as sets of rows: a dBase table
# keeps the order of first use).
"$kavra" --root "$root" -e 'U:TLesniCelek' -e 'U = CREATE(LesniCelek, celek)' \
  -e "U.NajdiTypDatLHP = \"LHC/$unit/data\"" -e 'U.nactiPrvniOddeleni = "True"' \
  -e 'T:STRING = U.VypocetStatistik("PlochyLvsMN;PlochyPloMN;PlochyORP_SK_BzlJpOstMN;PlochyORP_KatParKodMN;PlochyOLHMN")' \
  >"$work/sites.txt" 2>"$work/sites.err" || fail "site statistics: kavra ended with $? (see $work/sites.err)"
compare() {  # NAME FIELDS AREAS SQL
  rows "$data/vypocty/$1.dbf" "$2" "$3" | sort >"$work/$1.dbf.txt"
  sqlite3 "$plan" "$4" | sort >"$work/$1.sql.txt" || fail "sqlite3 failed for $1"
  [ -s "$work/$1.sql.txt" ] || fail "$1: sqlite3 found nothing"
  diff "$work/$1.sql.txt" "$work/$1.dbf.txt" >"$work/$1.diff" || fail "$1 differs from sqlite3: $(head -5 "$work/$1.diff")"
}
h() { echo "cast(round(sum(round(coalesce($1, 0), 2)) * 100) as integer)"; }
office="case when LES_URAD >= 200000 then LES_URAD - 200000 else coalesce(LES_URAD, 0) end"
compare Lvs LVS,PLOCHA 1 "select coalesce(LVS, 0), $(h PSK_P) from ps group by 1"
compare PLO PLO,PLOCHA 1 "select p.LES_OBL, $(h PSK_P) from ps join porost p on p.ODD = ps.ODD and p.DIL = ps.DIL and p.POR = ps.POR group by 1"
compare SkBzlJpOst ORP,PLOCHSKU,PLOCHBZL,PLOCHJP,PLOCHOST 4 "select o, $(h s), $(h b), $(h j), $(h t) from (
    select $office o, PSK_P s, 0 b, 0 j, 0 t from ps union all select $office, 0, BZL_P, 0, 0 from bezlesi
    union all select $office, 0, 0, JP_P, 0 from jine_poz union all select $office, 0, 0, 0, OST_P from ost_poz) group by o"
kind() { echo "case when coalesce(POT_VLAST, 0) = $1 then a else 0 end"; }
compare KatParKod ORP,PLOCHA11,PLOCHA12,PLOCHA13,PLOCHA14,PLOCHAJC 5 "select o, $(h "$(kind 11)"), $(h "$(kind 12)"), $(h "$(kind 13)"), $(h "$(kind 14)"),
    $(h "case when coalesce(POT_VLAST, 0) not in (11, 12, 13, 14) then a else 0 end") from (
    select $office o, POT_VLAST, PSK_P a from ps union all select $office, POT_VLAST, BZL_P from bezlesi
    union all select $office, POT_VLAST, JP_P from jine_poz) group by o"
compare PlochyOLH Kod,PUPFL,PorPuda 2 "select p.OLH, $(h a), $(h s) from porost p left join (
    select ODD, DIL, POR, PSK_P a, PSK_P s from ps union all select ODD, DIL, POR, BZL_P, 0 from bezlesi
    union all select ODD, DIL, POR, JP_P, 0 from jine_poz) l on l.ODD = p.ODD and l.DIL = p.DIL and l.POR = p.POR group by p.OLH"

echo "OK: $(wc -l <"$work/pl1.txt") protected areas, $(wc -l <"$work/sk1.txt") compartment rows"
