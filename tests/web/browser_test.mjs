// The web page in Debian's Chromium, driven by playwright-core: whole runs typed
// into the page, the file it hands over, the ends of a run, the picture and the
// page's layout, each subject's scenarios in a file of its own under scenarios/.
// morvisk-replay, on the same keys, is the oracle for the file and the pictures.
//
//   node browser_test.mjs PAGE_DIR MORVISK_REPLAY [SCENARIO...] [--screenshot FILE]
//
// Every scenario runs in a fresh browser context of one browser, three at a time;
// each fails on any error on the browser's console. The page is served as make
// serve serves it, by python3's http.server on 127.0.0.1, at a free port.
import { Run, check, options } from './harness.mjs';
import { kChromiumOptions, loadPlaywright, serve } from './page_server.mjs';
import keys from './scenarios/keys.mjs';
import pictures from './scenarios/pictures.mjs';
import runs from './scenarios/runs.mjs';
import screenReader from './scenarios/screen_reader.mjs';
import shapes from './scenarios/shapes.mjs';
import sites from './scenarios/sites.mjs';

const { chromium } = await loadPlaywright();

const args = process.argv.slice(2);
const screenshotAt = args.indexOf('--screenshot');
options.screenshotFile = screenshotAt >= 0 ? args.splice(screenshotAt, 2)[1] : null;
const [pageDir, replay, ...only] = args;
Object.assign(options, { pageDir, replay });
const scenarios = { ...runs, ...pictures, ...shapes, ...keys, ...screenReader, ...sites };

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.port}/`;
const browser = await chromium.launch(kChromiumOptions);
let failed = 0;
async function runScenario(name, scenario) {
  const context = await browser.newContext({ acceptDownloads: true });
  const run = new Run(await context.newPage(), url);
  const started = Date.now();
  try {
    await scenario(run);
    check(run.errors.length === 0, `errors on the console: ${run.errors.join('\n')}`);
    console.log(`ok    ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    ++failed;
    console.log(`FAIL  ${name}: ${error.message}`);
  }
  await context.close();
}
// A few scenarios at a time, each in its own context: nothing in them depends on
// the machine being idle.
const queue = Object.entries(scenarios).filter(([name]) => !only.length || only.includes(name));
await Promise.all(Array.from({ length: 3 }, async () => {
  while (queue.length) await runScenario(...queue.shift());
}));
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
