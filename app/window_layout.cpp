#include "window_layout.h"

#include <algorithm>
#include <cmath>

#include "render/picture.h"

namespace {

constexpr int kViewLeft = 8;
constexpr int kViewTop = 11;
// Between the view and the panel, and the panel's column, at the ordinary font.
constexpr int kPanelGap = 24;
constexpr int kColumnWidth = 150;
constexpr int kGroupGap = 12;
constexpr int kBottomMargin = 14;
// The status line: two lines of text under the view.
constexpr int kStatusGap = 6;
constexpr int kStatusHeight = 36;
constexpr int kStatusBottomMargin = 8;
// Larger cells than this help nobody.
constexpr int kMostCellPixels = 32;

int scaled(int length, double fontScale) {
    return static_cast<int>(std::lround(length * fontScale));
}

// Packs the groups after the first into columns no taller than `height`,
// starting below the first group in the first column; returns each group's
// top left relative to the panel's and the number of columns, or 0 columns
// when a group is taller than `height`.
struct TPacking {
    std::vector<QPoint> origins;
    int columns = 0;
};
TPacking packPanel(const TPanelShape& panel, int height) {
    TPacking packing;
    const double f = panel.fontScale;
    int column = 0;
    int top = 0;
    for (std::size_t i = 0; i < panel.groupHeights.size(); ++i) {
        const int groupHeight = scaled(panel.groupHeights[i], f);
        if (groupHeight > height) return {};
        if (i > 0) top += scaled(kGroupGap, f);
        if (i > 0 && top + groupHeight > height) {
            ++column;
            top = 0;
        }
        packing.origins.emplace_back(column * scaled(kColumnWidth, f), top);
        top += groupHeight;
    }
    packing.columns = column + 1;
    return packing;
}

int panelHeight(const TPanelShape& panel, std::size_t firstGroups) {
    int height = 0;
    for (std::size_t i = 0; i < std::min(firstGroups, panel.groupHeights.size()); ++i) {
        height += (i > 0 ? scaled(kGroupGap, panel.fontScale) : 0) +
                  scaled(panel.groupHeights[i], panel.fontScale);
    }
    return height;
}

// The size an arrangement with `cellPixels` and the panel packed into
// columns of `columnHeight` needs.
QSize neededSize(int cellPixels, double devicePixelRatio, const TPanelShape& panel,
                 int columnHeight) {
    const int side = ViewSide(cellPixels, devicePixelRatio);
    const TPacking packing = packPanel(panel, columnHeight);
    const int width = kViewLeft + side + scaled(kPanelGap, panel.fontScale) +
                      packing.columns * scaled(kColumnWidth, panel.fontScale);
    const int height = std::max(kViewTop + side + kStatusGap + kStatusHeight + kStatusBottomMargin,
                                kViewTop + columnHeight + kBottomMargin);
    return {width, height};
}

}  // namespace

int ViewSide(int cellPixels, double devicePixelRatio) {
    return static_cast<int>(std::ceil(kt::kPictureSize * cellPixels / devicePixelRatio - 1e-9));
}

TWindowArrangement ArrangeWindow(QSize size, double devicePixelRatio, const TPanelShape& panel) {
    const double f = panel.fontScale;
    const int columnHeight = size.height() - kViewTop - kBottomMargin;
    int cellPixels = kMostCellPixels;
    TPacking packing;
    for (; cellPixels > 1; --cellPixels) {
        const int side = ViewSide(cellPixels, devicePixelRatio);
        packing = packPanel(panel, columnHeight);
        if (packing.columns == 0) continue;
        const int width =
            kViewLeft + side + scaled(kPanelGap, f) + packing.columns * scaled(kColumnWidth, f);
        const int height = kViewTop + side + kStatusGap + kStatusHeight + kStatusBottomMargin;
        if (width <= size.width() && height <= size.height()) break;
    }
    if (cellPixels == 1) packing = packPanel(panel, std::max(columnHeight, panelHeight(panel, 2)));

    // What is left over is shared out on both sides, so that a large window
    // or a full screen shows the water in the middle.
    const int side = ViewSide(cellPixels, devicePixelRatio);
    const int width =
        kViewLeft + side + scaled(kPanelGap, f) + packing.columns * scaled(kColumnWidth, f);
    int usedHeight = kViewTop + side + kStatusGap + kStatusHeight + kStatusBottomMargin;
    for (std::size_t i = 0; i < packing.origins.size(); ++i) {
        usedHeight = std::max(usedHeight, kViewTop + packing.origins[i].y() +
                                              scaled(panel.groupHeights[i], f) + kBottomMargin);
    }
    const int left = std::max(0, (size.width() - width) / 2);
    const int top = std::max(0, (size.height() - usedHeight) / 2);

    TWindowArrangement arrangement;
    arrangement.cellPixels = cellPixels;
    arrangement.view = QRect(left + kViewLeft, top + kViewTop, side, side);
    const int statusTop = arrangement.view.bottom() + 1 + kStatusGap;
    arrangement.status =
        QRect(arrangement.view.left(), statusTop, side,
              std::max(kStatusHeight, size.height() - top - statusTop - kStatusBottomMargin));
    const QPoint panelOrigin(arrangement.view.right() + 1 + scaled(kPanelGap, f),
                             arrangement.view.top());
    for (const QPoint& origin : packing.origins) arrangement.groups.push_back(panelOrigin + origin);
    return arrangement;
}

QSize DefaultFaceSize(double devicePixelRatio, const TPanelShape& panel) {
    const int cellPixels = std::max(1, static_cast<int>(std::floor(2 * devicePixelRatio + 1e-9)));
    return neededSize(cellPixels, devicePixelRatio, panel, panelHeight(panel, SIZE_MAX));
}

QSize MinimumFaceSize(double devicePixelRatio, const TPanelShape& panel) {
    return neededSize(1, devicePixelRatio, panel, panelHeight(panel, 2));
}
