// Build tool: writes a Windows icon file that holds the given PNGs as they are, one entry each,
// as Windows reads icons since Vista. Usage: make_ico OUTPUT.ico PNG...
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The whole file as read, with the size taken from its header; width and height count only once
// readPng has returned true.
struct Png {
    std::vector<unsigned char> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Most significant byte first, so 00 00 01 00 gives 256. The caller makes sure that at + 3 lies
// within bytes.
std::uint32_t bigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24U | std::uint32_t{bytes[at + 1]} << 16U | std::uint32_t{bytes[at + 2]} << 8U |
           std::uint32_t{bytes[at + 3]};
}

// The signature, then the IHDR chunk, which holds the width and the height.
bool readPng(const char* path, Png& png) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves bytes empty, which the size test below turns down.
    png.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach to the end of the height: signature 8, chunk length 4, chunk type 4, width 4,
    // height 4. The size is tested first, as the other tests and reads rely on it.
    if (png.bytes.size() < 24 || !std::equal(signature.begin(), signature.end(), png.bytes.begin()) ||
        std::string(png.bytes.begin() + 12, png.bytes.begin() + 16) != "IHDR") {
        return false;
    }
    png.width = bigEndian32(png.bytes, 16);
    png.height = bigEndian32(png.bytes, 20);
    // An icon entry has one byte for each side, where 0 stands for 256, so neither 0 nor 257 could
    // be written.
    return png.width >= 1 && png.width <= 256 && png.height >= 1 && png.height <= 256;
}

// Low byte first, as icon files store numbers: 32 becomes 20 00.
void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xffU));
    out.push_back(static_cast<unsigned char>(value >> 8U & 0xffU));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xffffU);
    put16(out, value >> 16U);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3 || argc > 32) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico PNG...\n", argv[0]);
        return EXIT_FAILURE;
    }
    std::vector<Png> pngs(static_cast<std::size_t>(argc - 2));
    // Every PNG is read before the output is opened, so a bad one leaves an existing icon
    // untouched.
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        if (!readPng(argv[i + 2], pngs[i])) {
            std::fprintf(stderr, "make_ico: %s is no PNG of at most 256 x 256 pixels\n", argv[i + 2]);
            return EXIT_FAILURE;
        }
    }
    // ICONDIR, then one ICONDIRENTRY for each image (256 is written as 0), then the images.
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(pngs.size()));
    // Image data starts behind the header and all entries: with two PNGs at 6 + 32 = 38, and after
    // a first of 1000 bytes the second at 1038.
    auto offset = static_cast<std::uint32_t>(6 + (16 * pngs.size()));
    for (const Png& png : pngs) {
        out.push_back(static_cast<unsigned char>(png.width & 0xffU));
        out.push_back(static_cast<unsigned char>(png.height & 0xffU));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);   // colour planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(png.bytes.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(png.bytes.size());
    }
    // Same order as the entries, whose offsets were added up that way.
    for (const Png& png : pngs) {
        out.insert(out.end(), png.bytes.begin(), png.bytes.end());
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes, so the test below also catches a write that fails only then, as well as a
    // failed open.
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_ico: writing %s failed\n", argv[1]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
