// Fits the view into its place on the page: each of the picture's cells as
// k x k device pixels, k the largest whole number that fits the space the
// layout gives, the view's corner on a whole device pixel, so that every
// cell shows as the same exact square at any device pixel ratio and zoom.
//
// The space: across, the width the place's grid leaves it once the other
// columns have what they ask for (measured with the place asking for
// nothing); down, the place's max-height. The fitted size goes back to
// the place as --pond-width (which the stylesheet uses where the place's
// column follows it) and --pond-height, one device pixel more than the
// view, so that the view can move by the fraction of a pixel that puts it
// on the device's pixels without moving anything else.

// Layout works in fractions of a CSS pixel: a box that is a whole number
// of device pixels may come back a hair short of it.
const slack = 1e-3;

function sum(values) {
  return values.reduce((total, value) => total + value, 0);
}

// Padding and border: what lies between an element's box and its content.
function insets(element) {
  const style = getComputedStyle(element);
  const inset = (side) =>
    parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`]);
  return {left: inset('Left'), top: inset('Top'), across: inset('Left') + inset('Right')};
}

/// Keeps `frame` (the view and what lies over it) fitted to `place` for a
/// picture of `cells` x `cells`; `place`'s CSS property --view-align (0 to
/// 1) says where the view stands across a place wider than it.
export function fitView(place, frame, cells) {
  const grid = place.parentElement;

  // The largest view that fits, in device pixels.
  function fittedSize(ratio) {
    place.style.setProperty('--pond-width', '0px');
    const gridStyle = getComputedStyle(grid);
    const tracks = gridStyle.gridTemplateColumns.split(' ').map(parseFloat).filter((t) => t >= 0);
    const gaps = Math.max(0, tracks.length - 1) * (parseFloat(gridStyle.columnGap) || 0);
    const gridWidth = grid.getBoundingClientRect().width - insets(grid).across;
    const placeWidth = place.getBoundingClientRect().width;
    const width = (gridWidth - (sum(tracks) - placeWidth) - gaps - insets(place).across) * ratio;
    const maxHeight = parseFloat(getComputedStyle(place).maxHeight);
    const height = Number.isFinite(maxHeight) ? maxHeight * ratio : Infinity;
    const scale = Math.max(1, Math.floor(Math.min(width, height) / cells + slack));
    return scale * cells;
  }

  function fit() {
    const ratio = window.devicePixelRatio;
    const size = fittedSize(ratio);
    place.style.setProperty('--pond-width', `${(size + 1) / ratio}px`);
    place.style.setProperty('--pond-height', `${(size + 1) / ratio}px`);

    // Where the place now lies, in device pixels from the page's corner.
    const box = place.getBoundingClientRect();
    const inset = insets(place);
    const left = (box.left + window.scrollX + inset.left) * ratio;
    const top = (box.top + window.scrollY + inset.top) * ratio;
    const room = (box.width - inset.across) * ratio - size;
    const align = Number(getComputedStyle(place).getPropertyValue('--view-align')) || 0;
    const x = Math.ceil(left + Math.max(0, room - 1) * align - slack);
    const y = Math.ceil(top - slack);
    frame.style.setProperty('--view-width', `${size / ratio}px`);
    frame.style.setProperty('--view-left', `${(x - left) / ratio}px`);
    frame.style.setProperty('--view-top', `${(y - top) / ratio}px`);
  }

  // The place and all around it: whatever changes size may move it.
  const observer = new ResizeObserver(fit);
  for (const element of [grid, ...grid.children]) {
    try {
      observer.observe(element, {box: 'device-pixel-content-box'});
    } catch {
      observer.observe(element);
    }
  }
  window.addEventListener('resize', fit);

  // A zoom or another screen changes the device pixel ratio.
  const watchRatio = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
      .addEventListener('change', () => {
        fit();
        watchRatio();
      }, {once: true});
  };
  watchRatio();
  fit();
}
