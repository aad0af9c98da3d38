// Fits the view (the canvas of the picture, 256 x 256 CSS pixels before
// the transform) into its element's box as the element's `fit` asks:
//   exact    each cell k x k device pixels, k the largest whole number that
//            fits, the view's corner on a whole device pixel, so that every
//            cell shows as the same exact square at any device pixel ratio
//            and zoom (the default);
//   contain  as large as the box allows, the whole picture in it;
//   cover    the box filled, the picture cut where the box is narrower;
// standing where `position` says (as CSS's object-position: "center",
// "left top", "25% 75%", …).
//
// The view is sized and moved by a transform, not by layout: layout keeps
// sizes and positions in fractions of a CSS pixel (64ths in Chromium,
// 60ths in Firefox), which a device pixel at a ratio of 1.25, 1.5 or 3 is
// not a whole number of (a view of 1024 device pixels at 3 is 341.33 CSS
// pixels), while a transform is placed exactly. Both engines paint a
// transformed box from the device pixel nearest its place in the layout,
// so the transform moves the view from there.

// Layout works in fractions of a CSS pixel: a box that is a whole number
// of device pixels may come back a hair short of it.
const slack = 1e-3;

const keywords = {left: 0, top: 0, center: 0.5, right: 1, bottom: 1};

/// Where `position` (object-position's syntax, keywords and percentages)
/// puts the view in a box larger than it: [across, down], 0 to 1 each.
export function parsePosition(position) {
  const words = String(position ?? '').trim().toLowerCase().split(/\s+/).filter((w) => w !== '');
  const value = (word) => {
    if (word in keywords) return keywords[word];
    const percent = /^(-?\d+(?:\.\d+)?)%$/.exec(word);
    return percent ? Math.min(1, Math.max(0, Number(percent[1]) / 100)) : 0.5;
  };
  if (words.length === 0) return [0.5, 0.5];
  if (words.length === 1) {
    const word = words[0];
    if (word === 'top' || word === 'bottom') return [0.5, value(word)];
    return [value(word), 0.5];
  }
  // "top left" names the rows first.
  const [first, second] = words;
  if (first === 'top' || first === 'bottom' || second === 'left' || second === 'right') {
    return [value(second), value(first)];
  }
  return [value(first), value(second)];
}

/// The view's size and place in `box` ({left, top, width, height}: the
/// element's box inside its border, in CSS pixels from the viewport's corner) for
/// `fit` and `position` at device pixel ratio `ratio` for a picture of
/// `cells` a side: {left, top, size} in CSS pixels from the box's corner,
/// and `scale`, device pixels a cell where they are whole (exact), else 0.
export function fittedView(box, {fit, position, ratio, cells}) {
  const [across, down] = parsePosition(position);
  if (fit === 'contain' || fit === 'cover') {
    const size = fit === 'cover' ? Math.max(box.width, box.height) : Math.min(box.width, box.height);
    return {left: (box.width - size) * across, top: (box.height - size) * down, size, scale: 0};
  }
  const scale = Math.max(1, Math.floor(Math.min(box.width, box.height) * ratio / cells + slack));
  const device = scale * cells;
  // The box's corner and far edges in device pixels; the view's corner on
  // a whole one, within them while it fits, moved from the device pixel
  // the engine paints the box's corner at.
  const place = (start, extent, share) => {
    const first = Math.ceil(start * ratio - slack);
    const last = Math.floor((start + extent) * ratio + slack) - device;
    const wanted = Math.round(start * ratio + (extent * ratio - device) * share);
    const corner = last >= first ? Math.min(last, Math.max(first, wanted)) : first;
    return (corner - Math.round(start * ratio)) / ratio;
  };
  return {
    left: place(box.left, box.width, across),
    top: place(box.top, box.height, down),
    size: device / ratio,
    scale,
  };
}

/// Keeps `view` fitted to `host`'s box inside its border, as `options()`
/// ({fit, position}) asks, for a picture of `cells` a side, until `signal`
/// aborts; `fitted(scale)` hears each new fit (scale as fittedView's): when
/// the box or the page changes size, the window or the device pixel ratio
/// changes. Returns fit(), which fits it again now, after anything else
/// that may have moved the box; it costs one look at where the box is.
export function keepFitted(host, view, cells, {options, fitted, signal}) {
  let last = '';
  let borders = null;

  // The host's box inside its border, where the view is placed from.
  function innerBox() {
    const box = host.getBoundingClientRect();
    if (!borders) {
      const style = getComputedStyle(host);
      borders = ['Left', 'Top', 'Right', 'Bottom'].map((side) => parseFloat(style[`border${side}Width`]) || 0);
    }
    const [left, top, right, bottom] = borders;
    return {left: box.left + left, top: box.top + top, width: box.width - left - right,
            height: box.height - top - bottom};
  }

  function fit() {
    if (!host.isConnected) return;
    const box = innerBox();
    if (!(box.width > 0 && box.height > 0)) return;
    const {fit: wanted, position} = options();
    const ratio = window.devicePixelRatio;
    const placed = fittedView(box, {fit: wanted, position, ratio, cells});
    const transform = `translate(${placed.left}px, ${placed.top}px) scale(${placed.size / cells})`;
    const key = `${transform} ${placed.scale}`;
    if (key === last) return;
    last = key;
    view.style.transform = transform;
    fitted(placed.scale);
  }

  // A size changed: the borders may have too.
  const observer = new ResizeObserver(() => {
    borders = null;
    fit();
  });
  for (const element of [host, document.documentElement, document.body]) {
    try {
      observer.observe(element, {box: 'device-pixel-content-box'});
    } catch {
      observer.observe(element);
    }
  }
  window.addEventListener('resize', fit, {signal});
  // A zoom or another screen changes the device pixel ratio.
  const watchRatio = () => {
    if (signal.aborted) return;
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, {once: true, signal});
  };
  watchRatio();
  signal.addEventListener('abort', () => observer.disconnect(), {once: true});
  fit();
  return fit;
}
