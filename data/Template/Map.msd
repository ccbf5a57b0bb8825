; The layout of the template print's map sheet, which Map.oil builds
; (lengths in metres of paper, from the sheet's lower left corner).
[LIST]
Sirka=0.19
Vyska=0.275
[OKRAJ]
X=0.004
Y=0.004
Sirka=0.182
Vyska=0.267
[MAPA]
X=0.01
Y=0.02
Sirka=0.17
Vyska=0.2
[TEXTY]
MapName=0.01,0.258,0.007
LHCName=0.01,0.249,0.005
Platnost=0.01,0.242,0.004
Vlastnik=0.01,0.235,0.004
Poznamka=0.01,0.228,0.004
Meritko=0.01,0.008,0.004
