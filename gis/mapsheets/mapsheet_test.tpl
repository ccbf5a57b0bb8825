; The template of a map sheet of the sample unit: an A4 sheet with its
; border, the title, the main view of the map and a text the ".MSI" file
; beside it removes.
[TMAPA]
Name=list
MinX=0
MinY=0
Width=0.19
Height=0.27
END
[TText]
Name=nic
Text=pred listem
END
[TDrawRectangle]
Name=okraj
MinX=0.004
MinY=0.004
Width=0.182
Height=0.262
BrushStyle=1
PenWidth=0.0005
END
[TText]
Name=nadpis
MinX=0.01
MinY=0.245
Width=0.09
Height=0.008
FontName=Arial
Text=Porostní mapa
END
[TText]
Name=smazat
MinX=0.11
MinY=0.245
Width=0.05
Height=0.006
FontName=Arial
Text=SMAZAT
END
[TView]
Name=MAIN
MinX=0.01
MinY=0.03
Width=0.17
Height=0.2
ARE=*.ARE
END
