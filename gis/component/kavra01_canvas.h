#pragma once
// What the embedded map component's image export does to the map bitmap
// before the JPEG encoder gets it, apart from the component so that it can
// be checked on images of any kind.
#include <QImage>

// The image the JPEG encoder compresses: the bitmap in 24-bit colour (pixel
// format 0, or any but 1), or in grey levels, one channel of 8 bits a pixel,
// when grayscale is asked or the pixel format is 1 (8-bit): a JPEG holds
// 8 bits a pixel only as grey levels.
QImage JpegSourceImage(const QImage& bitmap, bool grayscale, qint32 pixelFormat);
