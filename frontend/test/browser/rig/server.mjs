// Serves the built page the way the native shell does: assets resolved by
// path, and HTML sent with the completed content security policy.
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, relative, sep } from 'node:path';

export const STYLE_NONCE_PLACEHOLDER = '__NORVIX_STYLE_NONCE__';
export const SCRIPT_NONCE_PLACEHOLDER = '__NORVIX_SCRIPT_NONCE__';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
};

function walk(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) out.push(...walk(full));
    else out.push(full);
  }
  return out;
}

/** Loads every file of `distDir` into a table keyed by absolute request path. */
export function loadAssets(distDir) {
  const assets = new Map();
  for (const file of walk(distDir)) {
    const key = '/' + relative(distDir, file).split(sep).join('/');
    assets.set(key, readFileSync(file));
  }
  return assets;
}

/** "'sha256-…'" of every script asset, as the build computes them. */
export function scriptDigests(assets) {
  return [...assets.keys()]
    .filter((k) => k.startsWith('/assets/') && k.endsWith('.js'))
    .sort()
    .map((k) => `'sha256-${createHash('sha256').update(assets.get(k)).digest('base64')}'`);
}

export function parsePolicy(text) {
  const map = new Map();
  for (const part of text.split(';')) {
    const [name, ...sources] = part.trim().split(/\s+/).filter(Boolean);
    if (name) map.set(name, sources);
  }
  return map;
}

export function formatPolicy(map) {
  return [...map].map(([name, sources]) => [name, ...sources].join(' ')).join('; ');
}

/** A fresh nonce: 8 random bytes read as an unsigned 64-bit number, in decimal. */
export function freshNonce() {
  return randomBytes(8).readBigUInt64BE().toString(10);
}

/**
 * Fills nonce placeholders and completes script-src and style-src, as the shell does
 * (`shell/assets.cpp`; a unit test compares the two).
 */
export function completeHtml(html, basePolicy, digests, nextNonce = freshNonce) {
  const policy = parsePolicy(basePolicy);
  const fill = (text, placeholder, directive) => {
    return text.split(placeholder).reduce((acc, piece) => {
      const nonce = nextNonce();
      policy.set(directive, [...(policy.get(directive) ?? []), `'nonce-${nonce}'`]);
      return acc + nonce + piece;
    });
  };
  let body = fill(html, SCRIPT_NONCE_PLACEHOLDER, 'script-src');
  body = fill(body, STYLE_NONCE_PLACEHOLDER, 'style-src');
  policy.set('script-src', [...(policy.get('script-src') ?? []), ...digests]);
  return { body, policy: formatPolicy(policy) };
}

/** The asset a request path names; unknown paths get the page. */
export function resolveAsset(assets, rawPath) {
  let path = rawPath.endsWith('/') ? rawPath.slice(0, -1) : rawPath;
  try {
    path = decodeURIComponent(path);
  } catch {
    // keep the raw text; it cannot name an asset anyway
  }
  if (path.startsWith('/')) path = path.slice(1);
  if (path === '') path = 'index.html';
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, 'index.html']) {
    if (assets.has('/' + candidate)) return '/' + candidate;
  }
  return null;
}

/**
 * Starts the server on 127.0.0.1 (a free port). Each HTML answer carries a
 * fresh nonce; `lastPolicy` keeps the policy sent with the latest page.
 */
export async function startServer({ distDir, policy }) {
  const assets = loadAssets(distDir);
  const digests = scriptDigests(assets);
  const state = { lastPolicy: null, lastHtml: null, digests, hits: [] };
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    state.hits.push(url.pathname);
    const key = resolveAsset(assets, url.pathname);
    if (!key) {
      res.writeHead(404).end();
      return;
    }
    const type = MIME[extname(key)] ?? 'application/octet-stream';
    let body = assets.get(key);
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-store' };
    if (key.endsWith('.html')) {
      const done = completeHtml(body.toString('utf8'), policy, digests);
      body = Buffer.from(done.body, 'utf8');
      headers['Content-Security-Policy'] = done.policy;
      state.lastPolicy = done.policy;
      state.lastHtml = done.body;
    }
    res.writeHead(200, headers).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    state,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
