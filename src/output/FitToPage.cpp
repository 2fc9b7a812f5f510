/*
 * Fills the page's height unless that would reach the width. In that case it fills the width and
 * scales the height to match.
 */
#include "output/FitToPage.h"

#include "common/MulDiv.h"

namespace output {

PrintedSize fitToPage(int w, int h, int W, int H)
{
    if (w <= 0 || h <= 0)
        return PrintedSize{0, 0};
    int pw = common::MulDiv(w, H, h);
    int ph = 0;
    if (pw < W) {
        ph = H;
    } else {
        pw = W;
        ph = common::MulDiv(h, W, w);
    }
    return PrintedSize{pw, ph};
}

} // namespace output
