// The pictures of the stand-in: the characters of a captcha drawn as a small
// grey-scale PNG with a few stray lines, so that a person can read them from
// the client's window, the folder icon the listings point at, and the page
// pictures of the previews.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"

namespace tenmori::fake {
namespace {

struct Glyph {
    char character;
    std::array<uint8_t, 7> rows;  // five columns each, the high bit on the left
};

// A 5 x 7 font of the digits and the capital letters.
const Glyph kGlyphs[] = {
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}}, {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}}, {'3', {0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}}, {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}}, {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}}, {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}}, {'B', {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e}},
    {'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}}, {'D', {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e}},
    {'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}}, {'F', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}},
    {'G', {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}}, {'H', {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
    {'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
    {'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}}, {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}},
    {'Q', {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}}, {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}},
    {'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}}, {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}}, {'X', {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}},

};

const Glyph* glyphOf(char c) {
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.character == c) return &glyph;
    }
    return nullptr;
}

uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

void appendChunk(std::string& png, const char* kind, const std::string& data) {
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(kind, 4) + data;
    png += body;
    appendBigEndian(png, crc32Of(body));
}

// A zlib stream of stored (uncompressed) blocks.
std::string zlibStored(const std::string& raw) {
    std::string out("\x78\x01", 2);
    size_t offset = 0;
    do {
        const size_t length = std::min<size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xffu));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xffu));
        out.push_back(static_cast<char>((~length >> 8) & 0xffu));
        out.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    appendBigEndian(out, (b << 16) | a);
    return out;
}

// An 8-bit PNG of `channels` samples per pixel (1 grey, 4 red, green, blue
// and alpha), rows top to bottom.
std::string pngOf(int width, int height, int channels, const std::vector<uint8_t>& samples) {
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    std::string raw;
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(&samples[y * rowBytes]), rowBytes);
    }
    std::string header;
    appendBigEndian(header, static_cast<uint32_t>(width));
    appendBigEndian(header, static_cast<uint32_t>(height));
    header.push_back(8);  // bits per sample
    header.push_back(channels == 4 ? 6 : 0);
    header += std::string("\x00\x00\x00", 3);  // deflate, adaptive filters, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlibStored(raw));
    appendChunk(png, "IEND", "");
    return png;
}

// Draws `text` in the 5 x 7 font into a grey picture of `width` columns,
// each font dot a square of `scale` pixels; a character the font lacks is
// drawn as a box.
void drawText(std::vector<uint8_t>& grey, int width, const std::string& text, int left, int top, int scale,
              uint8_t value, int lift = 0) {
    const int height = static_cast<int>(grey.size()) / width;
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) grey[static_cast<size_t>(y) * width + x] = value;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = glyphOf(text[i]);
        // With a lift, each character sits a little higher or lower than its neighbour.
        const int y0 = top + (i % 2 == 0 ? -lift : lift);
        const int x0 = left + static_cast<int>(i) * 7 * scale;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                const bool on = glyph == nullptr ? (row == 0 || row == 6 || column == 0 || column == 4)
                                                 : ((glyph->rows[row] >> (4 - column)) & 1) != 0;
                if (!on) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) plot(x0 + column * scale + dx, y0 + row * scale + dy);
                }
            }
        }
    }
}

}  // namespace

std::string captchaPng(const std::string& text) {
    constexpr int kScale = 5;
    constexpr int kMargin = 12;
    constexpr int kAdvance = 7 * kScale;
    const int width = kMargin * 2 + static_cast<int>(text.size()) * kAdvance;
    const int height = kMargin * 2 + 7 * kScale;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 0xf2);
    auto plot = [&](int x, int y, uint8_t value) {
        if (x >= 0 && y >= 0 && x < width && y < height) grey[static_cast<size_t>(y) * width + x] = value;
    };
    // Stray lines behind the characters.
    for (int x = 0; x < width; ++x) {
        plot(x, kMargin + (x / 3) % (7 * kScale), 0xb8);
        plot(x, height - 1 - kMargin - (x / 4) % (7 * kScale), 0xc8);
    }
    drawText(grey, width, text, kMargin, kMargin, kScale, 0x30, 3);
    return pngOf(width, height, 1, grey);
}

std::string previewPagePng(size_t page) {
    constexpr int kWidth = 180;
    constexpr int kHeight = 254;
    constexpr int kMargin = 16;
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight, 0xff);
    auto fill = [&](int left, int top, int right, int bottom, uint8_t value) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) grey[static_cast<size_t>(y) * kWidth + x] = value;
        }
    };
    // A thin rim, lines of text of differing lengths, the number at the foot.
    fill(0, 0, kWidth, 1, 0xc0);
    fill(0, kHeight - 1, kWidth, kHeight, 0xc0);
    fill(0, 0, 1, kHeight, 0xc0);
    fill(kWidth - 1, 0, kWidth, kHeight, 0xc0);
    fill(kMargin, kMargin, kWidth / 2, kMargin + 6, 0x60);
    for (int line = 0; line < 16; ++line) {
        const int top = kMargin + 18 + line * 11;
        const int length = kWidth - 2 * kMargin - static_cast<int>((page * 13 + line * 29) % 50);
        fill(kMargin, top, kMargin + length, top + 4, 0xb4);
    }
    const std::string number = std::to_string(page);
    constexpr int kScale = 2;
    const int textWidth = static_cast<int>(number.size()) * 7 * kScale - 2 * kScale;
    drawText(grey, kWidth, number, (kWidth - textWidth) / 2, kHeight - kMargin - 7 * kScale, kScale, 0x40);
    return pngOf(kWidth, kHeight, 1, grey);
}

std::string folderIconPng() {
    constexpr int kSize = 64;
    // Red, green, blue and alpha of each pixel: a closed folder with a tab on
    // its upper left, a darker rim and a lighter front.
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 0);
    auto fill = [&](int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                uint8_t* pixel = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
                pixel[0] = static_cast<uint8_t>(colour >> 24);
                pixel[1] = static_cast<uint8_t>(colour >> 16);
                pixel[2] = static_cast<uint8_t>(colour >> 8);
                pixel[3] = static_cast<uint8_t>(colour);
            }
        }
    };
    constexpr uint32_t kRim = 0xb8861bffu;
    fill(4, 10, 28, 20, kRim);
    fill(5, 11, 27, 20, 0xe9b33dffu);
    fill(4, 16, 60, 56, kRim);
    fill(5, 17, 59, 55, 0xf6c84fffu);
    return pngOf(kSize, kSize, 4, rgba);
}

}  // namespace tenmori::fake
