; The layout of the frame sheet of the management book with maps, which
; Ramecek.oil builds (lengths in metres of paper, from the sheet's lower
; left corner).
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
Vyska=0.245
[TEXTY]
Meritko=0.01,0.008,0.004
