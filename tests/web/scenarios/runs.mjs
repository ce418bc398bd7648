// Whole runs typed into the page and each way a run ends: the file it hands over, Escape, Ctrl-Break, a
// run-time error, a reload, the page opened from disk.
import path from 'node:path';
import { options, kExample, kWait, replayPicture, check, waitForPicture, checkLeftAsReplay, checkComplete } from '../harness.mjs';

export default {
  async example_run_and_again(run) {
    await run.open();
    await run.state('waiting');
    if (options.screenshotFile) await run.page.locator('[data-morvisk]').screenshot({ path: options.screenshotFile });
    check(!(await run.page.isVisible('.morvisk-again')), 'a control to run again while the program runs');
    await run.type(kExample);
    await checkComplete(run, kExample);
    // The closing screen is wiped within a second: where to send the file stays
    // under the download.
    const closing = await run.page.textContent('.morvisk-closing');
    check(closing.includes('into a Zip-File and Upload it to') && closing.includes('or /dcc it to a Vesk member on IRC'),
      `closing screen kept as ${JSON.stringify(closing)}`);
    // Run again: from the prompt once more, to a first field of its own, with the
    // last run's file gone.
    await run.page.click('.morvisk-again');
    await run.state('waiting');
    check(!(await run.page.isVisible('.morvisk-file')), 'the last run\'s file is still offered');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), `second run: ${await run.status()}`);
    check(!(await run.page.isVisible('.morvisk-file')), 'a file offered under "no file written"');
  },

  async cp437_key_and_paste(run) {
    // On a phone's width, where the file's text must not widen the page.
    await run.page.setViewportSize({ width: 320, height: 640 });
    await run.open();
    await run.state('waiting');
    // é as a key; arrows and a note typed as characters (as AltGr gives them on some
    // layouts) are the glyphs of Escape, Right and Enter's codes, and are dropped
    // as a paste drops them, so they cannot end the run or the field.
    await run.type('S\u00e9\u2190\u2192\u266ab<Enter>');
    // Text without a keydown, as an input method or an on-screen keyboard gives it,
    // into the field that a tap on the screen focuses.
    await run.page.click('.morvisk-screen');
    check(await run.page.evaluate(() => document.activeElement.className === 'morvisk-keys'),
      'a tap on the screen does not focus the keyboard field');
    await run.cdp.send('Input.insertText', { text: '1\u20ac7' });
    await run.type('<Enter>ab<Enter>');
    await run.state('waiting');
    // The paste's line break and tab part words as spaces, so they cannot end the field.
    await run.paste('Nor\r\nw\tay');
    await run.type('<Enter>');
    const rest = 'Jane Doe<Enter><Enter><Enter><Enter>nnnnn';
    await run.type(rest);
    const bytes = await checkComplete(run, 'S\u00e9b<Enter>17<Enter>ab<Enter>Nor w ay<Enter>' + rest);
    check(bytes.includes(Buffer.from([0x53, 0x82, 0x62])), 'é is not 0x82 in the file');
    const width = await run.page.evaluate(() => document.scrollingElement.scrollWidth);
    check(width <= 320, `with the file shown the page is ${width} px wide`);
  },

  async type_ahead_during_the_wipe(run) {
    await run.open();
    // Twenty keys at once while the wipe pauses: as on a PC, the key buffer keeps 15.
    await run.page.evaluate(async () => {
      const root = document.querySelector('[data-morvisk]');
      while (!(root.morvisk && root.morvisk.core)) await new Promise(resolve => setTimeout(resolve, 1));
      if (root.dataset.state !== 'running') throw new Error('the wipe is over before the keys');
      const keys = root.querySelector('.morvisk-keys');
      for (let i = 0; i < 20; ++i)
        keys.dispatchEvent(new KeyboardEvent('keydown', { key: 'x', bubbles: true, cancelable: true }));
    });
    const script = '{' + 'x'.repeat(20) + '}';
    const difference = await waitForPicture(run,
      [replayPicture(script, ['--png-time', '5071']), replayPicture(script, ['--png-time', '4950'])]);
    check(difference === '', `not the first field that morvisk-replay shows after ${script}: ${difference}`);
  },

  async escape_in_text_field(run) {
    await run.open();
    await run.state('waiting');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), await run.status());
    check(await run.page.isVisible('.morvisk-again'), 'no control to run again');
    await checkLeftAsReplay(run, '<Esc>');
  },

  async escape_in_yes_no_field(run) {
    await run.open();
    await run.state('waiting');
    const keys = '<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Esc>';
    await run.type(keys);
    await run.state('ended');
    check((await run.status()).includes('status 0'), await run.status());
    check(!(await run.page.isVisible('.morvisk-file')), 'a file is offered');
    await checkLeftAsReplay(run, keys);
  },

  async ctrl_c_and_ctrl_break(run) {
    await run.open();
    for (const key of ['ctrl-c', 'break']) {
      await run.state('waiting');
      await run.type('Sam');
      if (key === 'ctrl-c') await run.page.keyboard.press('Control+c');
      else await run.type('<Break>');
      await run.state('ended');
      check((await run.status()).includes('status 255'), `${key}: ${await run.status()}`);
      await checkLeftAsReplay(run, 'Sam<Break>');
      await run.page.click('.morvisk-again');
    }
  },

  async runtime_error(run) {
    await run.open();
    await run.state('waiting');
    // The file's name taken by a folder: the file cannot be put in place.
    await run.page.evaluate(() => document.querySelector('[data-morvisk]').morvisk.core.FS.mkdir('/run/ab-app.nfo'));
    await run.type('<Enter><Enter>ab<Enter><Enter><Enter><Enter><Enter><Enter>nnnnn');
    await run.state('ended');
    const status = await run.status();
    check(/^Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\. \(status 5\)$/.test(status), status);
  },

  async reload_mid_run(run) {
    const dialogs = run.dialogs(true);
    await run.open();
    await run.state('waiting');
    // Answers typed and no file written: leaving asks first.
    await run.type('Sam');
    await run.page.reload();
    check(dialogs.join() === 'beforeunload', `leaving with answers typed asked ${JSON.stringify(dialogs)}`);
    await run.state('waiting');
    await run.type('<Esc>');
    await run.state('ended');
    check((await run.status()).includes('status 1'), await run.status());
    // Nothing to lose once the run is over.
    await run.page.reload();
    await run.state('waiting');
    check(dialogs.length === 1, `leaving an ended run asked ${JSON.stringify(dialogs)}`);
  },

  async finished_application_kept(run) {
    // A complete run's file is kept until it is downloaded or the site takes it:
    // the download is the first Tab stop after the form, and both "Run again" and
    // leaving the page ask first; unanswered or refused, the file stays.
    const dialogs = run.dialogs(false);
    await run.open();
    await run.state('waiting');
    await run.type(kExample);
    await run.state('ended');
    await run.page.focus('.morvisk-keys');
    await run.page.keyboard.press('Tab');
    const first = await run.page.evaluate(() => document.activeElement.className);
    check(first === 'morvisk-download', `the first Tab stop after the form is ${first}`);
    // "Run again" asks on the page (a guest's frame may refuse dialogs), leaving asks the browser's way.
    await run.page.click('.morvisk-again');
    const asked = await run.page.evaluate(() => [document.querySelector('.morvisk-again').textContent,
      document.querySelector('.morvisk-status').textContent]);
    check(asked[0] === 'Run again, losing ab-app.nfo' && asked[1].includes('not downloaded yet'),
      `with the file not downloaded, Run again says ${JSON.stringify(asked)}`);
    await run.page.evaluate(() => location.reload());
    for (const deadline = Date.now() + kWait; dialogs.length < 1 && Date.now() < deadline;)
      await new Promise(resolve => setTimeout(resolve, 10));
    check(dialogs.join() === 'beforeunload', `leaving with the file not downloaded: ${dialogs.join() || 'no question'}`);
    check(await run.page.isVisible('.morvisk-file') && run.page.url().endsWith('/'), 'the file is gone after leaving was refused');
    await run.download();
    const after = await run.page.evaluate(() => [document.querySelector('.morvisk-again').textContent,
      document.querySelector('.morvisk-status').textContent]);
    check(after[0] === 'Run again' && after[1].includes('complete'), `once downloaded: ${JSON.stringify(after)}`);
    await run.page.click('.morvisk-again');
    await run.state('waiting');
    check(dialogs.length === 1, `a downloaded file asked ${dialogs.slice(1).join()}`);
    // A site that takes the file says so, and then nothing asks.
    await run.page.evaluate(() => document.addEventListener('morvisk-application', event => event.preventDefault()));
    await run.type(kExample);
    await run.state('ended');
    await run.page.click('.morvisk-again');
    await run.state('waiting');
    check(dialogs.length === 1, `a file the site took asked ${dialogs.slice(1).join()}`);
  },

  async single_file_from_disk(run) {
    run.url = 'file://' + path.resolve(options.pageDir, 'morvisk-single.html');
    await run.open();
    await run.state('waiting');
    await run.type(kExample);
    await checkComplete(run, kExample);
  },
};
