// Windows of any shape, and a site's layout around the element.
import path from 'node:path';
import { kWait, until, afterTwoFrames, check } from '../harness.mjs';

export default {
  async window_shapes(run) {
    // Each shape as a visitor's window: the screen within the room it has, a
    // whole multiple of 400 device pixels high where one fits, at 4:3, with the
    // canvas at the device pixels of its box; and a larger room never gets a
    // smaller screen.
    const shapes = [
      // width, height, device pixels per CSS pixel
      [1280, 450, 1], [1280, 600, 1], [1280, 900, 1], [1920, 1080, 1], [844, 390, 1], [390, 844, 1],
      [320, 568, 1], [390, 844, 3], [844, 390, 3],
    ];
    const seen = [];
    for (const ratio of [1, 3]) {
      const context = await run.page.context().browser().newContext({ deviceScaleFactor: ratio });
      const page = await context.newPage();
      await page.goto(run.url);
      await page.waitForSelector('[data-morvisk][data-state=waiting]', { timeout: kWait });
      for (const [width, height] of shapes.filter(shape => shape[2] === ratio)) {
        await page.setViewportSize({ width, height });
        await afterTwoFrames(page);
        const box = await until(page, ([width, height]) => {
          if (innerWidth !== width || innerHeight !== height) return false;
          const root = document.querySelector('[data-morvisk]');
          const screen = root.querySelector('.morvisk-screen').getBoundingClientRect();
          const canvas = root.querySelector('canvas');
          const style = getComputedStyle(root);
          return { width: screen.width, height: screen.height, bottom: screen.bottom,
            roomWidth: root.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
            canvas: [canvas.width, canvas.height], scroll: document.scrollingElement.scrollWidth };
        }, [width, height]);
        const name = `${width}x${height} at ${ratio}`;
        check(box.width <= box.roomWidth + 0.01 && box.bottom <= height + 0.01,
          `${name}: the screen ${box.width}x${box.height} (bottom ${box.bottom}) is larger than the room`);
        check(Math.abs(box.width * 3 - box.height * 4) < 4 / ratio, `${name}: shown ${box.width}x${box.height}, not 4:3`);
        const high = Math.round(box.height * ratio);
        check(high < 400 || high % 400 === 0, `${name}: ${high} device pixels high, no whole multiple of 400`);
        check(box.canvas[0] === Math.round(box.width * ratio) && box.canvas[1] === high,
          `${name}: a canvas of ${box.canvas} for a box of ${box.width}x${box.height}`);
        check(box.scroll <= width, `${name}: the page is ${box.scroll} px wide`);
        if (process.env.SHOTS) await page.screenshot({ path: path.join(process.env.SHOTS, `window-${width}x${height}-${ratio}.png`) });
        for (const other of seen.filter(other => other.ratio === ratio)) {
          const larger = width >= other.width && height >= other.height, smaller = width <= other.width && height <= other.height;
          check(!(larger && box.height < other.screen) && !(smaller && box.height > other.screen),
            `${name}: a ${box.height} px screen beside ${other.screen} px at ${other.width}x${other.height}`);
        }
        seen.push({ width, height, ratio, screen: box.height });
      }
      await context.close();
    }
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
