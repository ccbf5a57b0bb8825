|
,
3 sloupce
MAJ_KOD
MAJ_NAZ
PSC
2
101|Obec Lhota|38401
102|Novak Jan|37001
