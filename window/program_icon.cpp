#include "program_icon.h"

#include "icon_pixels.h"

#include <QImage>
#include <QPixmap>

QIcon programIcon() {
    QIcon icon;
    for (const IconPixels& size : iconPixels()) {
        // The pixels stay where the executable holds them, in the format the X window's icon
        // property takes: nothing is decoded, converted or copied until Qt sends them
        // (docs/platform_workarounds.md).
        const QImage image(reinterpret_cast<const uchar*>(size.argb.data()), size.width, size.height,
                           QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    }
    return icon;
}
