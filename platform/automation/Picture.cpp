/*
 * Builds shared picture objects from an image in memory or from a file.
 */
#include "Picture.h"

#include "platform/core/ErrorInfo.h"

namespace automation {

PicturePtr Picture::create(const QImage& image)
{
    return PicturePtr(new Picture(image));
}

PicturePtr Picture::load(const QString& path)
{
    // No file is touched here; the result holds a null image, so isEmpty() is true.
    if (path.isEmpty())
        return create();
    QImage image;
    if (!image.load(path))
        throw core::RuntimeError(481, QStringLiteral("Invalid picture: '%1'").arg(path),
                                 QStringLiteral("Picture"));
    return create(image);
}

} // namespace automation
