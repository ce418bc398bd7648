// The screen: its size in the room it is given, and the program's frames on its canvas.

function showScreen(form) {
  const { root, screen, canvas, note } = form.parts;
  const context = canvas.getContext('2d');
  // The frames as the program draws them, 720x400 or 640x400.
  const picture = document.createElement('canvas');
  const pictureContext = picture.getContext('2d');
  const enlarged = document.createElement('canvas');
  const enlargedContext = enlarged.getContext('2d');
  let image = null;

  // The screen takes the room there is: the element's width, the window's
  // height (less what an on-screen keyboard covers), at 4:3 as a VGA's monitor
  // shows it. Where a whole multiple of its 400 scan lines fits, that many
  // device pixels high, every scan line the same whole number of rows; below
  // 400, as high as fits. So a larger room never gets a smaller screen.
  function fit() {
    const style = getComputedStyle(root);
    const width = root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const height = (window.visualViewport ? visualViewport.height : innerHeight) -
      parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    const ratio = window.devicePixelRatio || 1;
    const room = Math.floor(Math.max(0, Math.min(width * 3 / 4, height)) * ratio);
    const high = room >= 400 ? room - room % 400 : room;
    const wide = Math.floor(high * 4 / 3);
    screen.style.width = wide / ratio + 'px';
    screen.style.height = high / ratio + 'px';
    note.style.fontSize = Math.max(9, high / ratio / 30) + 'px';
    if (canvas.width !== wide || canvas.height !== high) {
      canvas.width = wide;
      canvas.height = high;
      paint();
    }
  }

  // The picture onto the canvas at its device pixels: by whole factors with
  // every pixel a crisp block; otherwise first enlarged by whole factors to
  // just above the canvas, then smoothed down, so that no stroke doubles or
  // vanishes as it would in a fractional nearest-neighbour scaling.
  function paint() {
    const wide = canvas.width, high = canvas.height;
    if (!image || !wide || !high) return;
    const across = Math.max(1, Math.ceil(wide / picture.width)), down = Math.max(1, Math.ceil(high / picture.height));
    let from = picture;
    if (across > 1 || down > 1) {
      if (enlarged.width !== picture.width * across || enlarged.height !== picture.height * down) {
        enlarged.width = picture.width * across;
        enlarged.height = picture.height * down;
      }
      enlargedContext.imageSmoothingEnabled = false;
      enlargedContext.drawImage(picture, 0, 0, enlarged.width, enlarged.height);
      from = enlarged;
    }
    context.imageSmoothingEnabled = from.width !== wide || from.height !== high;
    context.imageSmoothingQuality = 'medium';
    context.drawImage(from, 0, 0, wide, high);
  }

  function frame(pixels, width, height) {
    if (picture.width !== width || picture.height !== height || !image) {
      picture.width = width;
      picture.height = height;
      image = pictureContext.createImageData(width, height);
    }
    image.data.set(pixels);
    pictureContext.putImageData(image, 0, 0);
    paint();
  }

  const resized = new ResizeObserver(fit);
  resized.observe(root);
  form.listen(window, 'resize', fit);
  if (window.visualViewport) form.listen(visualViewport, 'resize', fit);
  form.onLeave(() => resized.disconnect());
  return { fit, frame };
}
