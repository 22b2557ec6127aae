// Plays a multivariant playlist in hls.js three ways, in headless Chromium
// over loopback HTTP: unthrottled, with the network held to about 1 Mb/s
// (DevTools' network emulation), and with the level forced to another rung
// every second of play.
//   node play_ladder.mjs FOLDER PLAYLIST
// Prints, per way, whether it ended, the errors hls.js reported, the bit
// rates of the rungs it fetched from and how many stretches the buffer
// holds at the end (one: no gap). Exits 0 when every way ended without a
// stall or a gap, and the throttled play fetched from lower rungs.
import { launch, serve } from './browser.mjs';

const [folder, file] = process.argv.slice(2);

const page = (way) => `<!doctype html><video id="v" muted></video><script src="/hls.min.js"></script><script>
const result = { way: ${JSON.stringify(way)}, ended: false, error: null, errors: [], fetched: [], switches: 0,
                 buffered: 0 };
window.result = result;
const video = document.getElementById('v');
const hls = new Hls({ capLevelToPlayerSize: false });
video.addEventListener('ended', () => { result.buffered = video.buffered.length; result.ended = true; });
video.addEventListener('error', () => { result.error = 'video error ' + (video.error && video.error.message); });
hls.on(Hls.Events.FRAG_LOADED, (_, data) => {
  if (data.frag.type === 'main') result.fetched.push(hls.levels[data.frag.level].bitrate);
});
hls.on(Hls.Events.ERROR, (_, data) => {
  result.errors.push(data.details);
  if (data.fatal) result.error = data.details;
});
if (${JSON.stringify(way)} === 'switching') {
  let next = 0;
  setInterval(() => {
    if (video.currentTime <= 0 || result.ended) return;
    next = (next + 1) % hls.levels.length;
    hls.currentLevel = next;
    result.switches++;
  }, 1000);
}
hls.loadSource('/media/' + ${JSON.stringify(encodeURIComponent(file))});
hls.attachMedia(video);
video.play().catch(e => { result.error = String(e); });
</script>`;

const server = await serve(folder, page);

const browser = await launch();
const results = {};
try {
  for (const way of ['unthrottled', 'throttled', 'switching']) {
    const tab = await browser.newPage();
    if (way === 'throttled') {
      const devtools = await tab.context().newCDPSession(tab);
      await devtools.send('Network.enable');
      await devtools.send('Network.emulateNetworkConditions', {
        offline: false, latency: 40, downloadThroughput: 1000000 / 8, uploadThroughput: 1000000 / 8,
      });
    }
    await tab.goto(`http://127.0.0.1:${server.address().port}/page/${way}`);
    await tab.waitForFunction(() => window.result.ended || window.result.error, null, { timeout: 120000 })
      .catch(() => {});
    results[way] = await tab.evaluate(() => window.result);
    await tab.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify(results));
const mean = list => list.reduce((a, b) => a + b, 0) / Math.max(1, list.length);
const clean = r => r && r.ended && !r.error && r.buffered === 1 && !r.errors.includes('bufferStalledError');
const ok = clean(results.unthrottled) && clean(results.switching) && results.switching.switches > 1 &&
  results.throttled.ended && !results.throttled.error &&
  mean(results.throttled.fetched) < mean(results.unthrottled.fetched);
process.exit(ok ? 0 : 1);
