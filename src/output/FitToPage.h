#pragma once

namespace output {

// The size in device pixels at which the sheet image is drawn on the page.
struct PrintedSize {
    int width, height;
    friend bool operator==(const PrintedSize &, const PrintedSize &) = default;
};

// Takes the sheet image's size w x h and the printable area's size W x H.
// Gives the printed size that keeps the image's proportions (up to rounding):
// pw = MulDiv(w, H, h); if pw < W the image fills the height (ph = H),
// otherwise it fills the width (pw = W, ph = MulDiv(h, W, w)). An image
// without width or height gives 0 x 0: nothing is drawn. Raises nothing.
PrintedSize fitToPage(int w, int h, int W, int H);

} // namespace output
