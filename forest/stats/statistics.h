#pragma once
// The statistics of a loaded unit: sets of items fed one compartment at a
// time and written as result tables into the folder "vypocty".
