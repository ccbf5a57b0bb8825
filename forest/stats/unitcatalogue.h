#pragma once
// The catalogue of the forest management units on this computer
// (TpolozkaSeznamuCelkuMN): built from the units' auxiliary-data folders or
// by scanning the disks for unit data.
