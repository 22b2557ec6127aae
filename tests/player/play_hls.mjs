// Plays media to its end in a real browser: a playlist in hls.js, any other
// file as a plain <video src>, in headless Chromium, the files served over
// loopback HTTP as a web server would.
//   node play_hls.mjs FOLDER FILE...
// Prints what played and exits 0 only when every file reached its end, a
// playlist after every one of its segments was loaded.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const [folder, ...files] = process.argv.slice(2);
const here = fileURLToPath(new URL('.', import.meta.url));
const hlsJs = join(here, 'node_modules/hls.js/dist/hls.min.js');

const page = file => `<!doctype html><video id="v" muted></video><script src="/hls.min.js"></script><script>
const result = { file: ${JSON.stringify(file)}, fragments: 0, loaded: [], ended: false, error: null, errors: [] };
window.result = result;
const video = document.getElementById('v');
const source = '/media/' + ${JSON.stringify(encodeURIComponent(file))};
video.addEventListener('ended', () => { result.ended = true; });
video.addEventListener('error', () => { result.error = 'video error ' + (video.error && video.error.message); });
// Loading resets the rate to the default one: both are set.
video.defaultPlaybackRate = 4;
video.playbackRate = 4;
if (${JSON.stringify(file.endsWith('.m3u8'))}) {
  const hls = new Hls();
  hls.on(Hls.Events.MANIFEST_PARSED, (_, data) => {
    // A multivariant playlist's levels are loaded later.
    if (data.levels[0].details) result.fragments = data.levels[0].details.fragments.length;
  });
  hls.on(Hls.Events.LEVEL_LOADED, (_, data) => { result.fragments = data.details.fragments.length; });
  hls.on(Hls.Events.FRAG_LOADED, (_, data) => result.loaded.push(data.frag.url));
  hls.on(Hls.Events.ERROR, (_, data) => {
    result.errors.push(data.details);
    if (data.fatal) result.error = data.details;
  });
  hls.loadSource(source);
  hls.attachMedia(video);
} else {
  video.src = source;
}
video.play().catch(e => { result.error = String(e); });
</script>`;

// Serves the page, hls.js and the folder's files; request paths are decoded
// as a web server does, so a URI reference names the file it encodes.
const server = createServer(async (request, response) => {
  try {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path.startsWith('/page/')) return response.end(page(path.slice('/page/'.length)));
    if (path === '/hls.min.js') return response.end(await readFile(hlsJs));
    if (!path.startsWith('/media/')) throw new Error('not found');
    const file = resolve(folder, path.slice('/media/'.length));
    if (!file.startsWith(resolve(folder) + '/')) throw new Error('outside');
    response.end(await readFile(file));
  } catch {
    response.statusCode = 404;
    response.end();
  }
});
await new Promise(done => server.listen(0, '127.0.0.1', done));

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required',
         '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const results = [];
try {
  for (const file of files) {
    const tab = await browser.newPage();
    await tab.goto(`http://127.0.0.1:${server.address().port}/page/${encodeURIComponent(file)}`);
    await tab.waitForFunction(() => window.result.ended || window.result.error, null, { timeout: 60000 })
      .catch(() => {});
    results.push(await tab.evaluate(() => window.result));
    await tab.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(results));
const played = result => result && result.ended && !result.error &&
  (!result.file.endsWith('.m3u8') || (result.fragments > 0 && result.loaded.length === result.fragments));
process.exit(files.length > 0 && results.every(played) ? 0 : 1);
