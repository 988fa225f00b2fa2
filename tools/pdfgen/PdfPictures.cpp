// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfgen/PdfPictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pdfgen {
namespace {

// Turns a signed distance in pixels into coverage over a one-pixel band: -0.5 or less gives 0,
// +0.5 or more gives 1, and 0.2 inside gives 0.7, which softens edges.
double smooth(double edge) {
    return std::clamp(edge + 0.5, 0.0, 1.0);
}

// A small deterministic hash for the grain of a scan.
unsigned grain(unsigned x, unsigned y, unsigned seed) {
    // Multiplications wrap modulo 2^32 and the xor-shifts mix high bits down; equal inputs always
    // give equal values, so each variant renders the same bytes every time.
    unsigned h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

}  // namespace

// A landscape (sky, sun, two rows of hills) whose colours and shapes change with variant.
// Returned as PNG-predicted rows (filter byte "Sub" or "Up" plus RGB bytes) for Flate.
QByteArray pictureRows(int variant) {
    struct Palette {
        double skyTop[3], skyLow[3], sun[3], far[3], near[3];
    };
    static const Palette palettes[] = {
        {{40, 110, 160}, {170, 220, 225}, {255, 236, 160}, {70, 150, 140}, {20, 95, 90}},
        {{70, 40, 110}, {250, 160, 110}, {255, 220, 120}, {120, 70, 100}, {50, 35, 70}},
        {{20, 40, 80}, {90, 130, 170}, {235, 235, 250}, {40, 80, 100}, {15, 45, 60}},
        {{120, 180, 220}, {235, 240, 210}, {255, 250, 210}, {110, 160, 90}, {50, 110, 60}},
    };
    // Variant is reduced to 0..3 even when negative: -1 gives palette 3.
    const Palette& p = palettes[((variant % 4) + 4) % 4];
    // sunX steps through 50, 95, 140, 185 and 230 as variant mod 5 goes from 0 to 4.
    const double sunX = 50 + 45 * (((variant % 5) + 5) % 5);
    const double sunY = 55 + 8 * (variant % 3);
    const double sunR = 24;

    std::vector<unsigned char> rgb(size_t(kImageWidth) * kImageHeight * 3);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            // Fraction of the height from the top, 0 at the first row; it drives the sky gradient
            // and the darkening of the far hills.
            const double t = double(y) / kImageHeight;
            double c[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = p.skyTop[k] + (p.skyLow[k] - p.skyTop[k]) * t;
            }
            // Positive inside the disc of radius 24, so the disc is fully sun-coloured with a
            // softened rim.
            const double sun = smooth(sunR - std::hypot(x - sunX, y - sunY));
            // Ridge heights are sines of x shifted by variant: the far ridge wanders about 118 ±
            // 23 and the near one about 152 ± 12, and smooth(y - edge) covers the pixels below
            // each edge.
            const double farEdge =
                118 + 16 * std::sin(x * 0.021 + variant) + 7 * std::sin(x * 0.057 + 2.0 * variant);
            const double nearEdge = 152 + 12 * std::sin(x * 0.033 + 1.3 * variant + 1.0);
            const double far = smooth(y - farEdge);
            const double near = smooth(y - nearEdge);
            // Layers blend in the order sun, far hills, near hills, each pulling the colour toward
            // its own by its coverage, so nearer layers cover the ones behind; the far colour dims
            // by up to 20% toward the bottom.
            for (int k = 0; k < 3; ++k) {
                c[k] += (p.sun[k] - c[k]) * sun;
                c[k] += (p.far[k] * (1.0 - 0.2 * t) - c[k]) * far;
                c[k] += (p.near[k] - c[k]) * near;
                rgb[(size_t(y) * kImageWidth + x) * 3 + k] =
                    static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0, 255.0)));
            }
        }
    }

    const int stride = kImageWidth * 3;
    QByteArray rows;
    rows.reserve((stride + 1) * kImageHeight);
    for (int y = 0; y < kImageHeight; ++y) {
        const unsigned char* row = &rgb[size_t(y) * stride];
        const unsigned char* above = y > 0 ? row - stride : nullptr;
        // Both predictions are built for every row, and the one with the smaller sum of absolute
        // signed differences is kept, ties going to Sub; filter byte 1 marks Sub and 2 marks Up.
        QByteArray sub(stride, '\0'), up(stride, '\0');
        long subCost = 0, upCost = 0;
        for (int i = 0; i < stride; ++i) {
            // Sub subtracts the same channel of the pixel to the left, 3 bytes back, and Up the
            // byte above; the first pixel and the first row use 0, so row 0's Up equals its raw
            // bytes.
            const int left = i >= 3 ? row[i - 3] : 0;
            const int top = above ? above[i] : 0;
            // Masking to a byte keeps the difference modulo 256, which the decoder undoes by
            // adding back modulo 256.
            sub[i] = char((row[i] - left) & 0xff);
            up[i] = char((row[i] - top) & 0xff);
            // Read as signed bytes, a small step down such as 198 after 200 (0xFE) costs 2, not
            // 254.
            subCost += std::abs(int(static_cast<signed char>(sub[i])));
            upCost += std::abs(int(static_cast<signed char>(up[i])));
        }
        rows += char(subCost <= upCost ? 1 : 2);
        rows += subCost <= upCost ? sub : up;
    }
    return rows;
}

// A grey page as a scanner gives it: grainy paper, a darker band at the binding edge, and
// lines of ink-dark word blobs, slightly skewed. Returned as PNG-predicted rows ("Up").
QByteArray scanRows(int variant) {
    std::vector<unsigned char> grey(size_t(kScanWidth) * kScanHeight);
    // For a non-negative variant, variant mod 5 minus 2 gives -2..2, so the slope is at most
    // 0.008: 8 px over 1000 px.
    const double skew = 0.004 * ((variant % 5) - 2);
    for (int y = 0; y < kScanHeight; ++y) {
        for (int x = 0; x < kScanWidth; ++x) {
            // Paper runs from 226 to 238; the binding shadow then takes off 60 at x = 0, about 22
            // at x = 25 and almost nothing by x = 150, so the value stays above 165 and fits a
            // byte.
            double value = 232 + int(grain(x, y, variant) % 13) - 6;
            value -= 60 * std::exp(-x / 25.0);  // shadow of the binding
            grey[size_t(y) * kScanWidth + x] = static_cast<unsigned char>(value);
        }
    }
    // Word blobs: 44 lines of words between margins of 120 px.
    unsigned seed = 7919u * unsigned(variant + 1);
    for (int line = 0; line < 44; ++line) {
        const int baseline = 150 + line * 33;
        int x = 120 + (line % 7 == 0 ? 40 : 0);
        const int end = (line % 9 == 8) ? 600 + int(seed % 300) : kScanWidth - 120;
        while (x < end) {
            // A linear congruential step is taken for each word; the width is 18 to 107 px clipped
            // at the line end, followed by a gap of 12 to 19 px.
            seed = seed * 1103515245u + 12345u;
            const int width = std::min(end - x, 18 + int((seed >> 8) % 90));
            // Rows run from 16 above to 4 below the baseline; columns with dx % 9 below 5 are ink,
            // the top rows only where dx % 17 is below 4, and g % 7 drops about one ink pixel in
            // seven, inked 35 to 64.
            for (int dy = -16; dy <= 4; ++dy) {
                for (int dx = 0; dx < width; ++dx) {
                    const int px = x + dx;
                    // The skew shifts each column by its x, tilting the whole line; rows that fall
                    // off the page are skipped.
                    const int py = baseline + dy + int(skew * px);
                    if (py < 0 || py >= kScanHeight) {
                        continue;
                    }
                    // Letters: vertical strokes with gaps, ragged at the top.
                    const unsigned g = grain(px, py, seed);
                    const bool stroke = (dx % 9) < 5 && (dy > -12 || (dx % 17) < 4);
                    if (stroke && g % 7 != 0) {
                        grey[size_t(py) * kScanWidth + px] =
                            static_cast<unsigned char>(35 + g % 30);
                    }
                }
            }
            x += width + 12 + int((seed >> 20) % 8);
        }
    }
    QByteArray rows;
    rows.reserve(size_t(kScanWidth + 1) * kScanHeight);
    for (int y = 0; y < kScanHeight; ++y) {
        // Scan rows always use Up; row 0 differs from zero, so its bytes are the raw grey values.
        rows += char(2);  // "Up"
        for (int x = 0; x < kScanWidth; ++x) {
            const int above = y > 0 ? grey[size_t(y - 1) * kScanWidth + x] : 0;
            rows += char((grey[size_t(y) * kScanWidth + x] - above) & 0xff);
        }
    }
    return rows;
}

}  // namespace pdfgen
