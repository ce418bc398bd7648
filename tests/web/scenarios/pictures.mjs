// The picture: each frame beside morvisk-replay's, the fade, and the scaling to the canvas.
import { kExample, kWait, until, afterTwoFrames, replayPicture, check } from '../harness.mjs';

// How far a pixel of the scaled screen may be from the picture's average over its
// area (0 to 255). Measured: the page's scaling 32 to 52 at the three sizes tested,
// nearest-neighbour scaling, where a stroke doubles or is lost, 124 to 148.
const kMostOffAverage = 80;

export default {
  async pictures_match_replay(run) {
    // The pictures that morvisk-replay draws on the same keys: the first field in
    // both halves of the cursor's blink, the closing screen once faded in, and the
    // prompt given back. Each frame the page draws is compared with them.
    const pictures = {
      'first field, cursor shown': replayPicture('', ['--png-time', '5071']),
      'first field, cursor hidden': replayPicture('', ['--png-time', '4950']),
      'closing screen': replayPicture(kExample, ['--png-time', '1295']),
      'prompt given back': replayPicture(kExample, []),
    };
    await run.page.addInitScript(pictures => {
      window.seen = {};
      const wanted = Promise.all(Object.entries(pictures).map(async ([name, url]) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return [name, context.getImageData(0, 0, image.width, image.height).data];
      }));
      wanted.then(list => { window.wanted = list; });
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        for (const [name, data] of window.wanted || []) {
          if (window.seen[name] || data.length !== image.data.length) continue;
          let same = true;
          for (let i = 0; same && i < data.length; ++i) same = data[i] === image.data[i];
          if (same) window.seen[name] = true;
        }
        return put.call(this, image, ...rest);
      };
    }, pictures);
    await run.open();
    await until(run.page, () => window.wanted !== undefined);
    await run.state('waiting');
    const seen = names => until(run.page, names => names.every(name => window.seen[name]), names).catch(async () => {
      const drawn = await run.page.evaluate(() => window.seen);
      throw new Error(`never drawn as morvisk-replay draws it: ${names.filter(name => !drawn[name]).join(', ')}`);
    });
    await seen(['first field, cursor shown', 'first field, cursor hidden']);
    await run.type(kExample);
    await run.state('ended');
    await seen(['closing screen', 'prompt given back']);
  },

  async waiting_redraws_only_the_cursor(run) {
    // At a key wait on a large screen, each turn of the cursor puts only its cell
    // into the picture and draws it on the small canvas that lies on the cell's
    // device pixels: the screen's canvas keeps every pixel, and once the cursor
    // has moved on its old cell there is that of a whole frame drawn anew.
    const context = await run.page.context().browser().newContext({ viewport: { width: 2560, height: 1440 },
      deviceScaleFactor: 2 });
    const page = await context.newPage();
    await page.addInitScript(() => {
      window.parts = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...part) {
        const root = document.querySelector('[data-morvisk]');
        if (root && root.dataset.state === 'waiting') {
          window.parts.push(part.join());
          // Once the cell is drawn, after this put: the screen's canvas as at the first look?
          if (window.firstLook) queueMicrotask(() => {
            const canvas = document.querySelector('.morvisk canvas');
            const now = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            for (let i = 0; i < now.length; i += 4)
              if (now[i] !== window.firstLook[i]) {
                window.changed = `canvas pixel ${(i >> 2) % canvas.width},${Math.floor((i >> 2) / canvas.width)} changed`;
                break;
              }
          });
        }
        window.lastPicture = image;
        return put.call(this, image, x, y, ...part);
      };
    });
    await page.goto(run.url);
    await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
    const before = await page.evaluate(() => {
      window.parts = [];
      const canvas = document.querySelector('.morvisk canvas');
      window.firstLook = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return [canvas.width, canvas.height];
    });
    await until(page, () => window.parts.length >= 4);
    const result = await page.evaluate(() => {
      const canvas = document.querySelector('.morvisk canvas');
      // The Handle field's first cell, column 9 of row 9: 9x16 of the picture's pixels.
      const cell = [8 * 9, 8 * 16, 9, 16];
      const parts = [...new Set(window.parts)];
      if (parts.length !== 1 || parts[0] !== cell.join()) return `the picture's parts put: ${parts.join(' ')}`;
      const across = canvas.width / 720, down = canvas.height / 400;
      const left = Math.floor(cell[0] * across), top = Math.floor(cell[1] * down);
      const device = [left, top, Math.ceil((cell[0] + 9) * across) - left, Math.ceil((cell[1] + 16) * down) - top];
      if (window.changed) return window.changed;
      const small = document.querySelectorAll('.morvisk canvas')[1];
      const box = small.getBoundingClientRect(), screen = canvas.getBoundingClientRect();
      const placed = [Math.round((box.left - screen.left) * devicePixelRatio), Math.round((box.top - screen.top) * devicePixelRatio),
        small.width, small.height];
      if (getComputedStyle(small).display === 'none' || placed.join() !== device.join() ||
          box.width * devicePixelRatio !== small.width || box.height * devicePixelRatio !== small.height)
        return `the cursor's canvas at ${placed.join()} (${box.width}x${box.height} CSS px), its cell at ${device.join()}`;
      return '';
    });
    check(result === '', `${before[0]}x${before[1]}: ${result}`);
    // Enter while the cursor shows, to the next field: the cursor's old cell
    // drawn anew too, so that the canvas is what a whole frame drawn anew gives
    // (a change of pixel ratio there and back draws one; smoothing a part may
    // round a level otherwise), but for the cursor's new cell, which may have
    // turned meanwhile.
    await until(page, () => {
      const picture = window.lastPicture;
      return picture && picture.data[((8 * 16 + 13) * 720 + 72) * 4] > 0;
    });
    await page.keyboard.press('Enter');
    await until(page, () => window.parts.at(-1) === [35 * 9, 8 * 16, 9, 16].join());
    const cdp = await context.newCDPSession(page);
    await page.evaluate(() => {
      const canvas = document.querySelector('.morvisk canvas');
      window.partly = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    });
    for (const deviceScaleFactor of [1, 2]) {
      await cdp.send('Emulation.setDeviceMetricsOverride', { width: 2560, height: 1440, deviceScaleFactor, mobile: false });
      await until(page, ratio => devicePixelRatio === ratio && Math.abs(document.querySelector('.morvisk canvas').width - 1870 * ratio) < 100 * ratio,
        deviceScaleFactor);
    }
    const differs = await page.evaluate(() => {
      const canvas = document.querySelector('.morvisk canvas');
      const whole = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const across = canvas.width / 720, down = canvas.height / 400, cell = [35 * 9, 8 * 16];
      for (let i = 0; i < whole.length; i += 4) {
        const x = (i >> 2) % canvas.width, y = Math.floor((i >> 2) / canvas.width);
        const inCell = x >= Math.floor(cell[0] * across) && x < Math.ceil((cell[0] + 9) * across) &&
          y >= Math.floor(cell[1] * down) && y < Math.ceil((cell[1] + 16) * down);
        if (!inCell && Math.abs(whole[i] - window.partly[i]) > 8) return `pixel ${x},${y} is ${window.partly[i]}, ${whole[i]} in a whole frame`;
      }
      return '';
    });
    check(differs === '', `after Enter: ${differs}`);
    await context.close();
  },

  async stalled_page_keeps_the_fade(run) {
    // The page stalled for 300 ms at the first step of the form's fade-in (a slow
    // moment, a background tab's late timer): the fade goes on from there at the
    // length left of it, not skipped to its end.
    await run.page.addInitScript(() => {
      window.fading = [];
      let black = false;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        const root = document.querySelector('[data-morvisk]');
        if (root && root.dataset.state === 'running' && window.stalledAt === undefined) {
          if (image.data.every((value, i) => i % 4 === 3 || value === 0)) black = true;
          else if (black) {
            for (const end = performance.now() + 300; performance.now() < end;) {
              // the page busy, as in a stall
            }
            window.stalledAt = performance.now();
          }
        } else if (root && root.dataset.state === 'running' && !window.faded) {
          window.fading.push(performance.now());
        } else if (window.stalledAt !== undefined) {
          window.faded = true;
        }
        return put.call(this, image, ...rest);
      };
    });
    await run.open();
    await run.state('waiting');
    const { frames, took } = await run.page.evaluate(() => ({ frames: window.fading.length,
      took: window.fading.length ? window.fading.at(-1) - window.stalledAt : 0 }));
    // Measured: 6 to 10 frames over 58 to 82 ms; skipped, 1 frame; caught up by 33 ms, 2 to 5 over 28 to 45.
    check(frames >= 4 && took >= 45, `after the stall the fade drew ${frames} frames over ${took.toFixed(1)} ms`);
  },

  async fade_frame_is_darker(run) {
    // Keeps each frame since the last black one until the first field waits, so
    // the fade to the form is there, ending in the form at full brightness.
    await run.page.addInitScript(() => {
      window.frames = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
        const root = document.querySelector('[data-morvisk]');
        if (root && root.dataset.state === 'waiting') window.framesDone = true;
        if (!window.framesDone) {
          if (image.data.every((value, i) => i % 4 === 3 || value === 0)) window.frames = [];
          else window.frames.push(new Uint8ClampedArray(image.data));
        }
        return put.call(this, image, ...rest);
      };
    });
    await run.open();
    await run.state('waiting');
    const result = await run.page.evaluate(() => {
      const sum = frame => frame.reduce((total, value) => total + value, 0);
      const full = window.frames[window.frames.length - 1];
      const fading = window.frames.filter(frame => sum(frame) < sum(full));
      if (fading.length === 0) return `no frame of the fade among ${window.frames.length}`;
      const middle = fading[Math.floor(fading.length / 2)];
      // Every lit pixel darker, no component of any pixel brighter.
      for (let i = 0; i < full.length; i += 4) {
        for (let c = 0; c < 3; ++c)
          if (middle[i + c] > full[i + c]) return `pixel ${i >> 2} brighter in the fade: ${middle[i + c]} > ${full[i + c]}`;
        const lit = full[i] + full[i + 1] + full[i + 2];
        if (lit > 0 && middle[i] + middle[i + 1] + middle[i + 2] >= lit) return `pixel ${i >> 2} not darker in the fade`;
      }
      return '';
    });
    check(result === '', result);
  },

  async picture_scaled_without_doubled_strokes(run) {
    // The canvas beside the program's picture, at an enlargement by whole scan
    // lines, a 4:3 squeeze of 400 lines, and a phone's shrink: every device row of
    // one scan line the same where the lines are whole, and every pixel near the
    // picture's own average over the area it covers, which a nearest-neighbour
    // scaling misses by a whole stroke where one doubles or vanishes.
    await run.open();
    for (const [width, height] of [[1280, 900], [1280, 600], [320, 568]]) {
      await run.page.setViewportSize({ width, height });
      await afterTwoFrames(run.page);
      await run.state('waiting');
      const result = await until(run.page, ([width, height]) => {
        const canvas = document.querySelector('.morvisk canvas');
        const picture = window.lastPicture;
        if (innerWidth !== width || innerHeight !== height || !picture) return false;
        const shown = window.shownScreen();
        const W = canvas.width, H = canvas.height, w = picture.width, h = picture.height;
        // Rows of one scan line alike where each line is a whole number of rows.
        if (H % h === 0) {
          for (let y = 0; y < H; ++y)
            for (let x = 0; x < W * 4; ++x)
              if (shown[y * W * 4 + x] !== shown[(y - y % (H / h)) * W * 4 + x]) return `row ${y} is not its scan line's`;
        }
        // The picture's average over each pixel's area, from running sums.
        const sums = new Float64Array((w + 1) * (h + 1) * 3);
        for (let y = 0; y < h; ++y)
          for (let x = 0; x < w; ++x)
            for (let c = 0; c < 3; ++c)
              sums[((y + 1) * (w + 1) + x + 1) * 3 + c] = picture.data[(y * w + x) * 4 + c] +
                sums[(y * (w + 1) + x + 1) * 3 + c] + sums[((y + 1) * (w + 1) + x) * 3 + c] - sums[(y * (w + 1) + x) * 3 + c];
        const area = (x0, y0, x1, y1, c) => {
          // Sums over a rectangle of fractional edges, by interpolating the running sums.
          const at = (x, y) => {
            const xi = Math.min(Math.floor(x), w - 1), yi = Math.min(Math.floor(y), h - 1), fx = x - xi, fy = y - yi;
            const s = (i, j) => sums[(j * (w + 1) + i) * 3 + c];
            return s(xi, yi) * (1 - fx) * (1 - fy) + s(xi + 1, yi) * fx * (1 - fy) + s(xi, yi + 1) * (1 - fx) * fy +
              s(xi + 1, yi + 1) * fx * fy;
          };
          return (at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0)) / ((x1 - x0) * (y1 - y0));
        };
        let worst = 0, total = 0;
        for (let y = 0; y < H; ++y)
          for (let x = 0; x < W; ++x)
            for (let c = 0; c < 3; ++c) {
              const off = Math.abs(shown[(y * W + x) * 4 + c] -
                area(x * w / W, y * h / H, (x + 1) * w / W, (y + 1) * h / H, c));
              worst = Math.max(worst, off);
              total += off;
            }
        return { worst, mean: total / (W * H * 3), size: [W, H] };
      }, [width, height]);
      check(typeof result === 'object', `${width}x${height}: ${result}`);
      if (process.env.SHOTS) console.log(`      ${width}x${height}: ${JSON.stringify(result)}`);
      check(result.worst <= kMostOffAverage, `${width}x${height}: a pixel ${result.worst.toFixed(0)} off the ` +
        `picture's average over it (${result.size}); a stroke doubled or vanished`);
    }
  },
};
