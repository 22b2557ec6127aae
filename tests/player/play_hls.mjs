// Plays media to its end in a real browser: a playlist in hls.js, any other
// file as a plain <video src>, in headless Chromium, the files served over
// loopback HTTP as a web server would.
//   node play_hls.mjs FOLDER FILE...
// Prints what played and exits 0 only when every file reached its end, a
// playlist after every one of its segments was loaded.
import { launch, serve } from './browser.mjs';

const [folder, ...files] = process.argv.slice(2);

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

const server = await serve(folder, page);

const browser = await launch();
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
