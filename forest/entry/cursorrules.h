#pragma once
// The cursor-movement rules of the data-entry grids.
