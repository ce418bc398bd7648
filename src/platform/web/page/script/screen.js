// The screen: its size in the room it is given, and the program's frames on its canvas.

// The width of the page's scrollbar where scrollbars take room (none where they
// lie over the page, as on phones), measured once.
let measuredScrollbar = null;
function scrollbarWidth() {
  if (measuredScrollbar === null) {
    const probe = make('div', '', document.body);
    Object.assign(probe.style, { position: 'absolute', top: '-200px', width: '100px', height: '100px',
      overflow: 'scroll', visibility: 'hidden' });
    measuredScrollbar = probe.offsetWidth - probe.clientWidth;
    probe.remove();
  }
  return measuredScrollbar;
}

function showScreen(form) {
  const { root, screen, canvas, note } = form.parts;
  // Desynchronized: where the browser composes without a GPU, an ordinary large
  // canvas is copied again at each of the page's frames, even one that changed
  // nothing of it but the cursor's small canvas.
  const context = canvas.getContext('2d', { desynchronized: true });
  // The frames as the program draws them, 720x400 or 640x400.
  const picture = document.createElement('canvas');
  const pictureContext = picture.getContext('2d');
  const enlarged = document.createElement('canvas');
  const enlargedContext = enlarged.getContext('2d');
  let image = null;
  const cursor = make('canvas', '', null, { 'aria-hidden': 'true' });
  canvas.after(cursor);
  Object.assign(cursor.style, { position: 'absolute', margin: 0, padding: 0, border: 0, boxSizing: 'content-box',
    maxWidth: 'none', maxHeight: 'none', pointerEvents: 'none', display: 'none' });
  const cursorContext = cursor.getContext('2d');

  // The screen takes the room there is, at 4:3 as a VGA's monitor shows it: the
  // element's width, and the height of the window (less what an on-screen
  // keyboard covers) or of a site's container that clips it. Where the page's
  // scrollbar takes room the width is measured as if it were shown, so that the
  // screen's size never brings or takes away the scrollbar that would change it.
  // It is a whole multiple of the 400 scan lines where that costs at most a
  // tenth of the room, and otherwise as large as fits. The canvas has the box's
  // exact device pixels (more when pinch zoom enlarges it), and the box lies on
  // whole device pixels, so that the browser shows the picture as drawn.
  let fittedRatio = 0;
  function fit() {
    if (!root.isConnected) return;
    fittedRatio = window.devicePixelRatio || 1;
    const style = getComputedStyle(root);
    const padding = side => parseFloat(style['padding' + side]) || 0;
    const view = document.documentElement;
    const viewport = window.visualViewport;
    const ratio = window.devicePixelRatio || 1;
    const box = root.getBoundingClientRect();
    const left = box.left + root.clientLeft + padding('Left'), top = box.top + root.clientTop + padding('Top');
    const across = root.clientWidth - padding('Left') - padding('Right');
    const width = across - (innerWidth > view.clientWidth ? 0 : scrollbarWidth());
    let height = Math.min(view.clientHeight, viewport ? viewport.height * viewport.scale : innerHeight) -
      padding('Top') - padding('Bottom');
    for (let clip = root; clip && clip !== document.body && clip !== view; clip = clip.parentElement) {
      const clipStyle = getComputedStyle(clip);
      if (clipStyle.overflowY === 'visible' || clip.scrollHeight <= clip.clientHeight + 1) continue;
      const bottom = clip.getBoundingClientRect().top + clip.clientTop + clip.clientHeight -
        (parseFloat(clipStyle.paddingBottom) || 0);
      height = Math.min(height, bottom - top);
    }
    let high = Math.floor(Math.max(0, Math.min(width * 3 / 4, height)) * ratio);
    const whole = high - high % 400;
    if (whole >= 400 && high - whole <= high / 10) high = whole;
    const wide = Math.max(0, Math.min(Math.floor(width * ratio), Math.round(high * 4 / 3)));
    const x = (left + scrollX) * ratio, y = (top + scrollY) * ratio;
    Object.assign(screen.style, { width: wide / ratio + 'px', height: high / ratio + 'px',
      marginLeft: (Math.round(x + Math.max(0, across * ratio - wide) / 2) - x) / ratio + 'px',
      marginTop: (Math.ceil(y - 0.001) - y) / ratio + 'px' });
    note.style.fontSize = Math.max(9, high / ratio / 30) + 'px';
    const zoom = viewport && viewport.scale > 1 ? Math.min(viewport.scale, 4096 / Math.max(wide, 1)) : 1;
    const canvasWide = Math.round(wide * zoom), canvasHigh = Math.round(high * zoom);
    if (canvas.width !== canvasWide || canvas.height !== canvasHigh) {
      canvas.width = canvasWide;
      canvas.height = canvasHigh;
      spot = null;
      cursor.style.display = 'none';
      paint();
    }
  }

  // The picture onto the canvas at its device pixels: by whole factors with
  // every pixel a crisp block; otherwise first enlarged by whole factors to
  // just above the canvas, then smoothed down, so that no stroke doubles or
  // vanishes as it would in a fractional nearest-neighbour scaling. Only the
  // part of the picture given is drawn anew (a blinking cursor's cell), read
  // with a margin of two of its pixels so that smoothing sees the same
  // neighbours as when the whole is drawn, and only the canvas's pixels of
  // that part are replaced: on the screen's canvas, or on the small one over it
  // (onto, its device pixels' left and top on the screen).
  function paint(x = 0, y = 0, across = picture.width, down = picture.height, onto = null) {
    const wide = canvas.width, high = canvas.height;
    if (!image || !wide || !high || !across || !down) return;
    const timesAcross = Math.max(1, Math.ceil(wide / picture.width));
    const timesDown = Math.max(1, Math.ceil(high / picture.height));
    const left = Math.max(0, x - 2), top = Math.max(0, y - 2);
    const right = Math.min(picture.width, x + across + 2), bottom = Math.min(picture.height, y + down + 2);
    let from = picture, fromAcross = 1, fromDown = 1;
    if (timesAcross > 1 || timesDown > 1) {
      if (enlarged.width !== picture.width * timesAcross || enlarged.height !== picture.height * timesDown) {
        enlarged.width = picture.width * timesAcross;
        enlarged.height = picture.height * timesDown;
        enlargedContext.imageSmoothingEnabled = false;
        enlargedContext.drawImage(picture, 0, 0, enlarged.width, enlarged.height);
      } else {
        enlargedContext.imageSmoothingEnabled = false;
        enlargedContext.drawImage(picture, left, top, right - left, bottom - top, left * timesAcross, top * timesDown,
          (right - left) * timesAcross, (bottom - top) * timesDown);
      }
      from = enlarged;
      fromAcross = timesAcross;
      fromDown = timesDown;
    }
    const scaleAcross = wide / picture.width, scaleDown = high / picture.height;
    const into = onto ? cursorContext : context;
    into.save();
    if (onto) into.translate(-onto[0], -onto[1]);
    into.beginPath();
    const [clipLeft, clipTop, clipAcross, clipDown] = devicePart(x, y, across, down);
    into.rect(clipLeft, clipTop, clipAcross, clipDown);
    into.clip();
    into.imageSmoothingEnabled = from.width !== wide || from.height !== high;
    into.imageSmoothingQuality = 'medium';
    into.drawImage(from, left * fromAcross, top * fromDown, (right - left) * fromAcross, (bottom - top) * fromDown,
      left * scaleAcross, top * scaleDown, (right - left) * scaleAcross, (bottom - top) * scaleDown);
    into.restore();
  }
  // A part of the picture as the canvas's device pixels: left, top, across, down.
  function devicePart(x, y, across, down) {
    const scaleAcross = canvas.width / picture.width, scaleDown = canvas.height / picture.height;
    const left = Math.floor(x * scaleAcross), top = Math.floor(y * scaleDown);
    return [left, top, Math.ceil((x + across) * scaleAcross) - left, Math.ceil((y + down) * scaleDown) - top];
  }

  // A cell that changes alone (the cursor's, at each turn of its blink) is
  // drawn on a small canvas of its own over the screen's, so that a blink
  // changes only its pixels, not the large canvas's that the browser would
  // then copy whole. The screen's canvas under the cell is brought up to date
  // when the small one leaves it.
  let spot = null;  // the part of the picture that the small canvas shows
  function leaveSpot() {
    if (!spot) return;
    paint(...spot);
    spot = null;
    cursor.style.display = 'none';
  }
  function paintSpot(x, y, across, down) {
    if (!spot || spot.join() !== [x, y, across, down].join()) {
      leaveSpot();
      spot = [x, y, across, down];
      const [left, top, wide, high] = devicePart(x, y, across, down);
      cursor.width = wide;
      cursor.height = high;
      const css = parseFloat(screen.style.width) / canvas.width;
      Object.assign(cursor.style, { display: 'block', left: left * css + 'px', top: top * css + 'px',
        width: wide * css + 'px', height: high * css + 'px' });
    }
    const [left, top] = devicePart(x, y, across, down);
    paint(x, y, across, down, [left, top]);
  }

  // A frame from the program: the whole picture, of which the part given changed.
  function frame(pixels, width, height, x, y, across, down) {
    // Not every browser says when the pixel ratio changes: a frame checks.
    if ((window.devicePixelRatio || 1) !== fittedRatio) fit();
    if (picture.width !== width || picture.height !== height || !image) {
      picture.width = width;
      picture.height = height;
      image = pictureContext.createImageData(width, height);
      x = y = 0;
      across = width;
      down = height;
    }
    image.data.set(pixels.subarray(y * width * 4, (y + down) * width * 4), y * width * 4);
    pictureContext.putImageData(image, 0, 0, x, y, across, down);
    if (across === width / 80 && down === height / 25) {
      paintSpot(x, y, across, down);
    } else {
      leaveSpot();
      paint(x, y, across, down);
    }
  }

  const resized = new ResizeObserver(fit);
  resized.observe(root);
  form.listen(window, 'resize', fit);
  if (window.visualViewport) form.listen(visualViewport, 'resize', fit);
  // A window moved to a display of another pixel ratio may get no resize event.
  (function watchRatio() {
    const resolution = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    form.listen(resolution, 'change', () => { fit(); watchRatio(); }, true);
  })();
  form.onLeave(() => resized.disconnect());
  return { fit, frame };
}
