// Build tool: decodes the icon's PNGs and writes them as the C++ source of iconPixels().
// Usage: embed_icon OUTPUT.cpp PNG...
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
    // At least one PNG is needed, so the size table written below is never empty.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp PNG...\n", argv[0]);
        return EXIT_FAILURE;
    }
    std::vector<QImage> images;
    for (int i = 2; i < argc; ++i) {
        const QImage image(QFile::decodeName(argv[i]));
        if (image.isNull()) {
            std::fprintf(stderr, "embed_icon: cannot read %s as an image\n", argv[i]);
            return EXIT_FAILURE;
        }
        // In this format each pixel is one 32-bit 0xAARRGGBB value, not premultiplied by alpha,
        // which the cast to QRgb below relies on.
        images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    }
    // Smallest area first, so the order of sizes in the table does not follow the order of the
    // arguments.
    std::ranges::sort(images, {}, [](const QImage& image) { return image.width() * image.height(); });

    // Writes to a temporary file that replaces the target only on commit, so a failed run leaves
    // an earlier output as it was.
    QSaveFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "embed_icon: cannot write %s\n", argv[1]);
        return EXIT_FAILURE;
    }
    QTextStream out(&file);
    out << "// Written by embed_icon from the icon's PNGs while building; not to be edited.\n"
           "#include \"icon_pixels.h\"\n\n#include <array>\n\nnamespace {\n\n";
    for (const QImage& image : images) {
        // The array's name comes from the size, as k16x16 with 256 elements, so no two PNGs may
        // share one size.
        out << "constexpr std::array<std::uint32_t, " << image.width() * image.height() << "> k" << image.width()
            << "x" << image.height() << "{{";
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            out << "\n   ";
            for (int x = 0; x < image.width(); ++x) {
                // Padding keeps the columns even: 0xa000000 is written as 0x0a000000.
                out << " 0x" << QString::number(row[x], 16).rightJustified(8, QLatin1Char('0')) << ",";
            }
        }
        out << "\n}};\n\n";
    }
    // The entries name the pixel arrays, which therefore have to be written first.
    out << "constexpr std::array<IconPixels, " << images.size() << "> kSizes{{\n";
    for (const QImage& image : images) {
        out << "    {" << image.width() << ", " << image.height() << ", k" << image.width() << "x" << image.height()
            << "},\n";
    }
    out << "}};\n\n}  // namespace\n\nstd::span<const IconPixels> iconPixels() { return kSizes; }\n";
    // Empties the stream's buffer into the file before the commit, or the end of the source could
    // be missing.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        std::fprintf(stderr, "embed_icon: writing %s failed\n", argv[1]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
