#!/bin/bash
# Runs every block-structured program of a folder through kavra and compares
# what kavra printed (standard output, then "exit=" and its exit status)
# with the program's .out file; then programs made here that nest far
# deeper than the compiler allows (a compiler error, never a crash) and a
# long one. With UPDATE=1 the .out files are written instead.
#   check_block_programs.sh KAVRA FOLDER
set -u
kavra=$1
folder=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/root"
failed=0

run() {  # program file -> printed lines and exit status
    "$kavra" --root "$work/root" "$1" 2>"$work/stderr"
    echo "exit=$?"
}

for program in "$folder"/*.oil; do
    expected=${program%.oil}.out
    run "$program" >"$work/actual"
    if [ "${UPDATE:-0}" = 1 ]; then
        cp "$work/actual" "$expected"
        continue
    fi
    if ! diff -u "$expected" "$work/actual"; then
        echo "FAIL: $(basename "$program")"
        sed 's/^/  stderr: /' "$work/stderr"
        failed=1
    fi
done

# Nesting beyond the bound: each kind of construct, 20000 deep.
deep=20000
gen() {  # name, text -> file
    printf '%s' "$2" >"$work/$1.oil"
}
rep() { local s=""; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }
gen blocks "PROGRAM deep;
BEGIN
$(rep 'BEGIN ' $deep)$(rep 'END; ' $deep)
END."
gen parens "PROGRAM deep;
BEGIN
x : INTEGER := $(rep '(' $deep)1$(rep ')' $deep);
END."
gen ifs "PROGRAM deep;
BEGIN
$(rep 'IF TRUE THEN ' $deep);
END."
gen nots "PROGRAM deep;
BEGIN
b : BOOLEAN := $(rep 'NOT ' $deep)TRUE;
END."
routines=""
for ((i = 0; i < deep; i++)); do routines+="PROCEDURE p$i; "; done
gen routines "PROGRAM deep;
${routines}BEGIN END."
for name in blocks parens ifs nots routines; do
    run "$work/$name.oil" >"$work/actual"
    if ! grep -q '^    \[Error\]\.\.\.Zde nesmí být hlubší vnoření [0-9]* [0-9]*$' "$work/actual" \
        || ! grep -qx 'exit=1' "$work/actual"; then
        echo "FAIL: nesting of $name"
        cat "$work/actual" "$work/stderr"
        failed=1
    fi
done

# A long program: ten thousand statements.
{
    echo "PROGRAM long;"
    echo "BEGIN"
    echo "x : INTEGER := 0;"
    for ((i = 0; i < 10000; i++)); do echo "x := x + 1;"; done
    echo "END."
} >"$work/long.oil"
run "$work/long.oil" >"$work/actual"
printf 'Compiling...\n    [OK]...\nRunning...\n    [OK]...Done\nX = 10000\nexit=0\n' >"$work/expected"
if ! diff -u "$work/expected" "$work/actual"; then
    echo "FAIL: long program"
    failed=1
fi

# Long flat chains: sums, texts, conjunctions and paths of 20000 links
# compile, run, print and end (their trees freed without deep recursion).
long=20000
chain() {  # name, declaration, head, link, tail, expected variable line
    {
        echo "PROGRAM chain;"
        echo "BEGIN"
        printf '%s := %s' "$2" "$3"
        for ((i = 1; i < long; i++)); do printf '%s' "$4"; done
        printf '%s;\n' "$5"
        echo "END."
    } >"$work/$1.oil"
    run "$work/$1.oil" >"$work/actual"
    printf 'Compiling...\n    [OK]...\nRunning...\n    [OK]...Done\n%s\nexit=0\n' "$6" >"$work/expected"
    if ! diff -u "$work/expected" "$work/actual" >/dev/null; then
        echo "FAIL: long chain $1"
        head -c 600 "$work/actual"
        tail -c 600 "$work/stderr"
        failed=1
    fi
}
chain sum "x : INTEGER" "1" " + 1" "" "X = $long"
chain text "s : STRING" "'ab'" " + 'ab'" "" "S = $(printf 'ab%.0s' $(seq $long))"
chain conjunction "b : BOOLEAN" "TRUE" " AND TRUE" " AND (1 < 2)" "B = TRUE"
# The world's first child and that child's first owner, the world, again.
chain path "b : BOOLEAN" "WORLD" "[0]\\\\[0]" " = WORLD" "B = TRUE"

# A program saved in code page 1250 keeps its Czech letters; with a
# byte-order mark it is UTF-8.
printf 'PROGRAM cz;\nBEGIN\ns : STRING := \x27\x9e\x6c\x75\x9d\x6f\x75\xe8\x6b\xfd\x20\xf8\xed\xe8\x27;\nEND.\n' \
    >"$work/cp1250.oil"
printf '\xef\xbb\xbfPROGRAM cz;\nBEGIN\ns : STRING := \x27\xc5\xbe\x6c\x75\xc5\xa5\x6f\x75\xc4\x8d\x6b\xc3\xbd\x20\xc5\x99\xc3\xad\xc4\x8d\x27;\nEND.\n' \
    >"$work/utf8.oil"
for name in cp1250 utf8; do
    run "$work/$name.oil" >"$work/actual"
    printf 'Compiling...\n    [OK]...\nRunning...\n    [OK]...Done\nS = žluťoučký říč\nexit=0\n' >"$work/expected"
    if ! diff -u "$work/expected" "$work/actual"; then
        echo "FAIL: $name program"
        failed=1
    fi
done

exit $failed
