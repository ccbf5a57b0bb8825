#pragma once
// What the embedded map component's image export does to the map bitmap
// before the JPEG encoder gets it, apart from the component so that it can
// be checked on images of any kind.
#include <QImage>

// The image the JPEG encoder compresses: the bitmap in 24-bit colour, in
// grey levels when grayscale is asked, reduced to a palette of at most 256
// colours (8 bits a pixel) when the pixel format is 1.
QImage JpegSourceImage(const QImage& bitmap, bool grayscale, qint32 pixelFormat);
