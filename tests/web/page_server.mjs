// The built page served as `make serve` serves it (python3's http.server on
// 127.0.0.1), at a free port, for the browser tests and the web bench; and
// Chromium as both launch it.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

export function serve(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', dir, '0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`http.server printed no port: ${output}`)), 60000);
    server.on('exit', status => reject(new Error(`http.server ended with ${status}: ${output}`)));
    server.stdout.on('data', data => {
      output += data;
      const port = /port (\d+)/.exec(output);
      if (!port) return;
      clearTimeout(timer);
      resolve({ port: Number(port[1]), close: () => server.kill() });
    });
  });
}

// playwright-core from the folder that tests/web/install_playwright.sh installed
// it into (WEB_NODE), which lies in a build folder, not beside this file.
export async function loadPlaywright() {
  if (!process.env.WEB_NODE) throw new Error('WEB_NODE names no folder with node_modules/playwright-core');
  return import(pathToFileURL(path.resolve(process.env.WEB_NODE, 'node_modules/playwright-core/index.mjs')).href);
}

// Debian's Chromium as the tests and the bench launch it: headless, with a new
// profile of its own (playwright gives each launch one), and with scrollbars that
// take room as visitors' do (playwright hides them by default).
export const kChromiumOptions = {
  executablePath: '/usr/bin/chromium',
  ignoreDefaultArgs: ['--hide-scrollbars'],
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
};
