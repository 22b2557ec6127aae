// What the player scripts share: a loopback HTTP server for a page, hls.js
// and a folder's files, and headless Chromium to load it in.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const hlsJs = join(fileURLToPath(new URL('.', import.meta.url)), 'node_modules/hls.js/dist/hls.min.js');

// Serves page(name) at /page/<name>, hls.js at /hls.min.js and the folder's
// files at /media/; request paths are decoded as a web server does, so a
// URI reference names the file it encodes. Resolves once it listens.
export async function serve(folder, page) {
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (path.startsWith('/page/')) return response.end(page(path.slice('/page/'.length)));
      if (path === '/hls.min.js') return response.end(await readFile(hlsJs));
      if (!path.startsWith('/media/')) throw new Error('not found');
      const media = resolve(folder, path.slice('/media/'.length));
      if (!media.startsWith(resolve(folder) + '/')) throw new Error('outside');
      response.end(await readFile(media));
    } catch {
      response.statusCode = 404;
      response.end();
    }
  });
  await new Promise(done => server.listen(0, '127.0.0.1', done));
  return server;
}

export function launch() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required',
           '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}
