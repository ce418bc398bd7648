// What a screen reader is given.
import { readSupport, kExample, recordSaid, until, check } from '../harness.mjs';

// What a screen reader hears at each key wait of the example, and once the
// file is written, as the page's live region says it: the tests' own, which the
// screen reader's native test reads too.
const kHeardInTheExample = readSupport('example-heard.txt').split('\n').slice(0, -1);
const kClosingWords = readSupport('example-closing.txt').replace(/\n$/, '');

// Whether an accessibility node lies under another.
function isUnder(nodes, node, ancestor) {
  const byId = new Map(nodes.map(each => [each.nodeId, each]));
  for (let at = node; at; at = byId.get(at.parentId)) if (at === ancestor) return true;
  return false;
}


export default {
  async screen_reader_hears_the_example(run) {
    await run.page.addInitScript(recordSaid);
    await run.open();
    await run.state('waiting');
    const cdp = await run.page.context().newCDPSession(run.page);
    const tree = async () => (await cdp.send('Accessibility.getFullAXTree')).nodes;
    const nodes = await tree();
    const textbox = nodes.find(node => node.role && node.role.value === 'textbox');
    check(textbox && textbox.name.value === 'Application form' && textbox.description &&
      textbox.description.value.includes('Tab and Shift-Tab leave it'),
      `the keys' field is ${JSON.stringify(textbox && [textbox.name, textbox.description])}`);
    // The form's text as it is read: the title a word, not the logo's rows of
    // block glyphs, and in the page's language.
    const view = await run.page.evaluate(() => ({ text: document.querySelector('.morvisk-text').textContent,
      langs: ['text', 'said', 'status'].map(part => document.querySelector('.morvisk-' + part).lang) }));
    check(/(^|\s)Morvisk(\s|$)/.test(view.text) && !/[\u2580-\u259f]/.test(view.text) && view.langs.join() === 'en,en,en',
      `the form's text is read as ${JSON.stringify(view)}`);
    // Each key of the example, one at a time, and what is said once it is taken.
    const keys = [...kExample.matchAll(/<([^>]+)>|./g)].map(match => match[0]);
    for (let i = 0; i < keys.length; ++i) {
      await run.type(keys[i]);
      if (i + 1 < keys.length) await until(run.page, count => window.said.length >= count, i + 2);
    }
    await run.state('ended');
    const said = await run.page.evaluate(() => window.said);
    const heard = [...kHeardInTheExample, kClosingWords];
    check(JSON.stringify(said) === JSON.stringify(heard), `said ${JSON.stringify(said)}\nnot ${JSON.stringify(heard)}`);
    // The live region, the end and the screen's text as the accessibility tree has them.
    const after = await tree();
    const text = role => after.filter(node => node.role && node.role.value === role)
      .map(node => after.filter(child => child.role && child.role.value === 'StaticText' && isUnder(after, child, node))
        .map(child => child.name.value).join('\n')).join('\n');
    check(text('log').endsWith(kClosingWords), `the live region ends ${JSON.stringify(text('log').slice(-200))}`);
    check(text('status').includes('The application is complete'), `the status: ${text('status')}`);
    check(text('document').includes('C:\\>morvisk'), `the screen's text at the end: ${JSON.stringify(text('document'))}`);
    const regions = after.filter(node => node.role && node.role.value === 'region').map(node => node.name.value);
    check(regions.includes('What the closing screen said') && regions.includes('The application file'),
      `the kept texts are not named regions: ${JSON.stringify(regions)}`);
  },
};
