// Plays an HLS playlist to its end in a real player: hls.js in headless
// Chromium, the files served over loopback HTTP as a web server would.
//   node play_hls.mjs FOLDER PLAYLIST
// Prints what played and exits 0 only when the video reached its end after
// every segment of the playlist was loaded.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const [folder, playlist] = process.argv.slice(2);
const here = fileURLToPath(new URL('.', import.meta.url));
const hlsJs = join(here, 'node_modules/hls.js/dist/hls.min.js');

const page = `<!doctype html><video id="v" muted></video><script src="/hls.min.js"></script><script>
const result = { fragments: 0, loaded: [], ended: false, error: null };
window.result = result;
const video = document.getElementById('v');
const hls = new Hls();
hls.on(Hls.Events.MANIFEST_PARSED, (_, data) => { result.fragments = data.levels[0].details.fragments.length; });
hls.on(Hls.Events.LEVEL_LOADED, (_, data) => { result.fragments = data.details.fragments.length; });
hls.on(Hls.Events.FRAG_LOADED, (_, data) => result.loaded.push(data.frag.url));
hls.on(Hls.Events.ERROR, (_, data) => { if (data.fatal) result.error = data.details; });
video.addEventListener('ended', () => { result.ended = true; });
video.playbackRate = 4;
hls.loadSource('/media/' + ${JSON.stringify(encodeURIComponent(playlist))});
hls.attachMedia(video);
video.play().catch(e => { result.error = String(e); });
</script>`;

// Serves the page, hls.js and the folder's files; request paths are decoded
// as a web server does, so a URI reference names the file it encodes.
const server = createServer(async (request, response) => {
  try {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path === '/') return response.end(page);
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
let result;
try {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  await tab.waitForFunction(() => window.result.ended || window.result.error, null, { timeout: 60000 })
    .catch(() => {});
  result = await tab.evaluate(() => window.result);
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(result));
process.exit(result && result.ended && !result.error && result.fragments > 0 &&
             result.loaded.length === result.fragments ? 0 : 1);
