#pragma once
// The windows of the Orvik dialogs over Qt widgets: the colour picker's 16
// panels ("Panel1" to "Panel16", captioned "0" to "15") and, below the own
// controls of the line dialog ("TOrvikLineDialog_Form") and of the point
// dialog ("TOrvikPointDialog_Form"), the Orvik group: the kind list "cb_Druh", the
// colour panel "p_Barva" beside "Barva:", the spin edits "se_Znacka"
// ("Značka:") and "se_Presnost" ("Atr.původu:") and the free attributes'
// grid "sg_Props" on the panel "p_Props".

// Makes the Orvik dialogs get these controls (the windowed programs call
// it once at start, after the script forms are installed).
void InstallOrvikDialogWindows();
