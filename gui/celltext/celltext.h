#pragma once
// Drawing text into cells and onto printed pages (QPainter).
