#pragma once
// The windows of the forest map's dialogs over Qt widgets. The harvest and
// hatch area dialog "TTezPDialog_Form": "Plocha:" with the drawn area
// "l_Area" and "m²", "Skupina:" with the bold "l_Skupina", "Výměra" with
// "ed_Area" and the small "b_SetArea", "Způsob" "ed_Zpusob", "Naléhavost"
// "ed_Nalehavost", "Šrafa" with "ed_Srafa" or the picture combo
// "ComboSRF", the check boxes "cb_SRFPictures" and "cb_ReturnLines", and
// the buttons "b_SLU" (4) and "b_Delete" (3) beside OK and Storno; Enter
// moves from the method to the urgency to the hatch, and from the hatch or
// the area to OK. The link-loop dialog "TSluckovaniDialog_Form": the check
// box "cb_Slucka" and the buttons "b_Angle" (3) and "b_Position" (4).

// Makes the dialogs get these windows (the windowed programs call it once
// at start, after the script forms are installed).
void InstallForestDialogWindows();
