// Windows of any shape, and a site's layout around the element.
import path from 'node:path';
import { kWait, until, afterTwoFrames, check } from '../harness.mjs';

// An init script: how often the screen's canvas changes size, which a screen flipping
// between two sizes does many times a second.
function countCanvasSizes() {
  window.canvasSizes = 0;
  for (const name of ['width', 'height']) {
    const property = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, name);
    Object.defineProperty(HTMLCanvasElement.prototype, name, {
      get() { return property.get.call(this); },
      set(value) {
        // The screen's canvas; the cursor's small one takes each cell's size.
        const root = this.closest && this.closest('.morvisk');
        if (root && root.querySelector('canvas') === this && value !== property.get.call(this)) ++window.canvasSizes;
        property.set.call(this, value);
      },
    });
  }
  // How many of a canvas's pixels are not black: none where it was never drawn.
  window.litPixels = canvas => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) ++lit;
    return lit;
  };
}

// The screen in a window of the given shape, once laid out: within its room and
// filling it at 4:3, the canvas at the box's exact device pixels on whole device
// pixels, the page no wider than the window, and the size steady over 30 frames.
async function checkScreen(page, name, width, height) {
  await afterTwoFrames(page);
  const box = await until(page, ([width, height]) => {
    if (innerWidth !== width || innerHeight !== height) return false;
    const root = document.querySelector('[data-morvisk]');
    const screen = root.querySelector('.morvisk-screen').getBoundingClientRect();
    const canvas = root.querySelector('canvas');
    const style = getComputedStyle(root);
    const view = document.documentElement;
    return { width: screen.width, height: screen.height, bottom: screen.bottom,
      left: (screen.left + scrollX) * devicePixelRatio, top: (screen.top + scrollY) * devicePixelRatio,
      roomWidth: root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      roomHeight: view.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
      scrollbar: innerWidth - view.clientWidth, canvas: [canvas.width, canvas.height], scroll: view.scrollWidth,
      sizes: window.canvasSizes };
  }, [width, height]);
  const ratio = await page.evaluate(() => devicePixelRatio);
  // Within the 1/64 CSS pixel to which the browser lays boxes out.
  const whole = value => Math.abs(value - Math.round(value)) <= ratio / 64 + 0.001;
  check(box.width <= box.roomWidth + 0.01 && box.bottom <= height + 0.01,
    `${name}: the screen ${box.width}x${box.height} (bottom ${box.bottom}) is larger than the room`);
  check(Math.abs(box.width * 3 - box.height * 4) < 4 / ratio, `${name}: shown ${box.width}x${box.height}, not 4:3`);
  // The room less the scrollbar's width when none is shown, which the screen leaves.
  const most = Math.min((box.roomWidth - (box.scrollbar ? 0 : 15)) * 3 / 4, box.roomHeight);
  check(box.height >= 0.9 * most - 1, `${name}: the screen is ${box.height} high where ${most.toFixed(0)} fits`);
  check(box.canvas[0] === Math.round(box.width * ratio) && box.canvas[1] === Math.round(box.height * ratio) &&
    whole(box.width * ratio) && whole(box.height * ratio), `${name}: a canvas of ${box.canvas} for a box of ${box.width}x${box.height}`);
  check(whole(box.left) && whole(box.top), `${name}: the screen at device pixel ${box.left}, ${box.top}`);
  check(box.scroll <= width, `${name}: the page is ${box.scroll} px wide`);
  for (let i = 0; i < 30; ++i) await afterOneFrame(page);
  const sizes = await page.evaluate(() => window.canvasSizes);
  check(sizes === box.sizes, `${name}: the canvas changed size ${sizes - box.sizes} times in 30 frames`);
  if (process.env.SHOTS) await page.screenshot({ path: path.join(process.env.SHOTS, `window-${width}x${height}-${ratio}.png`) });
  return box;
}

function afterOneFrame(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(resolve)));
}

export default {
  async window_shapes(run) {
    // Desktop windows with the scrollbars visitors have, at several pixel ratios,
    // and phones held both ways with touch: each screen steady, filling its room,
    // crisp, and a larger room never a smaller screen.
    const browser = run.page.context().browser();
    const desktops = [
      // width, height, device pixels per CSS pixel
      [1090, 850, 1], [1280, 800, 1], [1280, 450, 1], [1280, 600, 1], [1280, 900, 1], [1920, 1080, 1],
      [844, 390, 1], [390, 844, 1], [320, 568, 1], [360, 640, 1], [500, 700, 1], [1280, 450, 1.25], [1280, 720, 2],
    ];
    const seen = [];
    for (const ratio of [1, 1.25, 2]) {
      const context = await browser.newContext({ deviceScaleFactor: ratio });
      const page = await context.newPage();
      await page.addInitScript(countCanvasSizes);
      await page.goto(run.url);
      await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
      const shapes = desktops.filter(shape => shape[2] === ratio);
      if (ratio === 1) {
        // A window a few pixels lower than the page without a scrollbar: the
        // scrollbar comes, and a screen narrowed by it would let it go again.
        await page.setViewportSize({ width: 1090, height: 1400 });
        await afterTwoFrames(page);
        shapes.unshift([1090, await page.evaluate(() => Math.ceil(document.body.getBoundingClientRect().bottom)) - 5]);
      }
      for (const [width, height] of shapes) {
        await page.setViewportSize({ width, height });
        const box = await checkScreen(page, `${width}x${height} at ${ratio}`, width, height);
        for (const other of seen.filter(other => other.ratio === ratio)) {
          const larger = width >= other.width && height >= other.height, smaller = width <= other.width && height <= other.height;
          check(!(larger && box.height < other.screen) && !(smaller && box.height > other.screen),
            `${width}x${height} at ${ratio}: a ${box.height} px screen beside ${other.screen} px at ${other.width}x${other.height}`);
        }
        seen.push({ width, height, ratio, screen: box.height });
      }
      await context.close();
    }
    for (const [width, height, ratio] of [[412, 915, 2.625], [360, 800, 3], [844, 390, 3]]) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio,
        isMobile: true, hasTouch: true });
      const page = await context.newPage();
      await page.addInitScript(countCanvasSizes);
      await page.goto(run.url);
      await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
      const name = `a ${width}x${height} phone at ${ratio}`;
      const box = await checkScreen(page, name, width, height);
      const filled = width < height ? box.width / box.roomWidth : box.height / box.roomHeight;
      check(filled >= 0.9, `${name}: the screen ${box.width}x${box.height} fills ${(filled * 100).toFixed(0)}% of its room`);
      await page.tap('.morvisk-screen');
      check(await page.evaluate(() => document.activeElement.className === 'morvisk-keys'), `${name}: a tap does not focus the form`);
      await context.close();
    }
  },

  async screen_follows_ratio_zoom_and_container(run) {
    // A window moved to a display of another pixel ratio, then pinch zoom: the
    // canvas drawn anew at the device pixels there are. A site's panel of fixed
    // height that clips: the whole screen inside it.
    await run.page.addInitScript(countCanvasSizes);
    await run.open();
    await run.state('waiting');
    const cdp = await run.page.context().newCDPSession(run.page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 2, mobile: false });
    const moved = await until(run.page, () => {
      const canvas = document.querySelector('.morvisk canvas');
      const box = canvas.getBoundingClientRect();
      return devicePixelRatio === 2 && canvas.width === Math.round(box.width * 2) && litPixels(canvas) > 0 &&
        { canvas: canvas.width, box: box.width };
    }).catch(() => null);
    check(moved, 'at a pixel ratio of 2 the canvas was not drawn anew at its device pixels');
    await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2 });
    const zoomed = await until(run.page, () => {
      const canvas = document.querySelector('.morvisk canvas');
      const box = canvas.getBoundingClientRect();
      return visualViewport.scale === 2 && canvas.width === Math.round(box.width * 4) && litPixels(canvas) > 0;
    }).catch(() => false);
    check(zoomed, 'pinch zoom to 2 did not draw the canvas anew at twice its pixels');
    await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
    await cdp.send('Emulation.clearDeviceMetricsOverride');

    const page = await run.page.context().newPage();
    await page.route('**/panel.html', route => route.fulfill({ contentType: 'text/html', body: '<!doctype html>' +
      '<link rel="icon" href="data:,"><body style="margin: 0"><div id="panel" style="width: 1200px; height: 360px; ' +
      'overflow: hidden"><div data-morvisk></div></div><script src="morvisk.js"></script>' }));
    await page.setViewportSize({ width: 1280, height: 900 });
    await page.goto(run.url + 'panel.html');
    await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
    await afterTwoFrames(page);
    const inPanel = await page.evaluate(() => {
      const panel = document.getElementById('panel').getBoundingClientRect();
      const screen = document.querySelector('.morvisk-screen').getBoundingClientRect();
      return { bottom: screen.bottom, height: screen.height, panel: panel.bottom };
    });
    check(inPanel.bottom <= inPanel.panel + 0.01 && inPanel.height >= 0.9 * (360 - 16),
      `in a 360 px panel the screen is ${inPanel.height} high, to ${inPanel.bottom}`);
    await page.close();
  },

  async sidebar_beside_the_form(run) {
    // A site's floated sidebar with a field of its own, beside the element: the
    // element keeps clear of it and holds everything it draws.
    await run.site('sidebar.html', '<!doctype html><link rel="icon" href="data:,"><style>aside { float: left; ' +
      'width: 240px; height: 600px; background: #ddd; } body { margin: 0; }</style><aside><input id="side"></aside>' +
      '<div data-morvisk></div><script src="morvisk.js"></script>');
    await run.page.setViewportSize({ width: 1024, height: 700 });
    await run.open();
    await run.state('waiting');
    if (process.env.SHOTS) await run.page.screenshot({ path: path.join(process.env.SHOTS, 'sidebar-1024x700.png') });
    const outside = await run.page.evaluate(() => {
      const root = document.querySelector('[data-morvisk]').getBoundingClientRect();
      const aside = document.querySelector('aside').getBoundingClientRect();
      if (root.left < aside.right) return `the element starts at ${root.left}, under the sidebar to ${aside.right}`;
      for (const element of document.querySelectorAll('[data-morvisk] *')) {
        const box = element.getBoundingClientRect();
        if (box.width && (box.left < root.left - 0.5 || box.right > root.right + 0.5 || box.top < root.top - 0.5 ||
          box.bottom > root.bottom + 0.5)) return `${element.className || element.tagName} leaves the element`;
      }
      return '';
    });
    check(outside === '', outside);
    await run.page.click('#side');
    check(await run.page.evaluate(() => document.activeElement.id === 'side'), 'a click on the sidebar\'s field missed it');
  },
};
