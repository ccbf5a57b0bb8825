Katastry
3
KOD
POPIS
JINE
;
2
10;Lhota;x
20;Horni Ves;y
