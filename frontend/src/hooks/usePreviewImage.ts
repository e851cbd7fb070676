import { useEffect, useRef, useState } from 'react';
import { afterNextPaint } from '../lib/afterNextPaint';

// A capture's preview is the whole screenshot as a data URL (megabytes). Given to an <img> as it
// is, the engine keeps the full-size pixels of every copy on screen and decodes them again for
// each new element. Instead each preview is decoded once per drawn size, drawn into a canvas of
// that size, and the small copy is what the page shows.

export type PreviewFit = 'cover' | 'contain';

export interface PreviewBox {
  /** Drawn size in CSS pixels. */
  width: number;
  height: number;
  /** 'cover' fills the box (cropped by the element), 'contain' fits inside it. */
  fit: PreviewFit;
}

const MAX_ENTRIES = 120;
// The small copies kept in all, as text. Drawn across the library window a screenshot's copy can
// be a few hundred kilobytes, and one is made for every capture: counted only by entries, the
// copies of clips long gone held tens of megabytes. The pictures on screen keep their own.
const MAX_BYTES = 4 * 1024 * 1024;
// What a decoding element points at when done. Given an empty address instead, the engine keeps
// the full-size pixels (32 MiB for a 4K capture) for as long as the page lives.
const RELEASED = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==';

interface Entry {
  key: string;
  result: Promise<string | null>;
  /** Elements on screen waiting for it; a drawing nobody waits for any more is not started. */
  wanted: number;
  /** Starts the drawing; absent once started. */
  start?: () => void;
  /** Settles a drawing that will never start. */
  drop: () => void;
  /** Length of the drawn copy, once drawn and while counted in cachedBytes. */
  bytes: number;
}
// Insertion order is use order: a hit is moved to the end, the oldest goes first.
const cache = new Map<string, Entry>();
let cachedBytes = 0;

function forget(entry: Entry): void {
  if (cache.get(entry.key) !== entry) return;
  cache.delete(entry.key);
  cachedBytes -= entry.bytes;
  entry.bytes = 0;
}

/** Lets the oldest copies go until the cache is within its bounds. */
function trim(): void {
  for (const entry of cache.values()) {
    if (cache.size <= MAX_ENTRIES && cachedBytes <= MAX_BYTES) return;
    forget(entry);
  }
}
// Previews are drawn one after another: a list opening over screenshots would otherwise hold the
// full-size pixels of every row in view at once (8 MiB each for a 1920 × 1080 capture), and the
// web process keeps the memory it once reached. The queue holds only what is on screen (a row
// scrolled away or a selection moved on leaves it), and a hidden page (a window's page loaded in
// the background) draws nothing until it is shown: the windows share one web process, so its
// pictures would come before the ones the user is looking at.
const queue: Entry[] = [];
let drawing = false;

function drawNext(): void {
  if (drawing || document.visibilityState === 'hidden') return;
  for (let entry = queue.shift(); entry !== undefined; entry = queue.shift()) {
    if (!entry.start) continue;
    if (entry.wanted === 0) {
      forget(entry);
      entry.drop();
      continue;
    }
    const start = entry.start;
    entry.start = undefined;
    drawing = true;
    start();
    void entry.result.finally(() => {
      drawing = false;
      drawNext();
    });
    return;
  }
}

if (typeof document !== 'undefined') document.addEventListener('visibilitychange', drawNext);

/** Tells two previews apart without hashing megabytes: length, start, middle and end. */
function fingerprint(src: string): string {
  const mid = Math.floor(src.length / 2);
  return `${src.length}|${src.slice(0, 200)}|${src.slice(mid, mid + 64)}|${src.slice(-200)}`;
}

async function scaled(src: string, width: number, height: number, fit: PreviewFit): Promise<string | null> {
  const img = new Image();
  img.decoding = 'async';
  img.src = src;
  try {
    try {
      await img.decode();
    } catch {
      return null; // not an image the engine can read: shown as a clip without a preview
    }
    const { naturalWidth: w, naturalHeight: h } = img;
    if (!w || !h) return null;
    const ratio = fit === 'cover' ? Math.max(width / w, height / h) : Math.min(width / w, height / h);
    if (ratio >= 1) return src; // already no larger than drawn
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(w * ratio));
    canvas.height = Math.max(1, Math.round(h * ratio));
    // Read back at once, so drawn in memory: a canvas the engine accelerates (any but the smallest,
    // even without a GPU) keeps a full-size copy of the picture for as long as the page lives.
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) return null;
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
    return canvas.toDataURL('image/png');
  } finally {
    img.src = RELEASED; // lets the full-size pixels go
  }
}

/**
 * The preview drawn at `box` in device pixels: a cached promise shared by every element of that
 * size. `release` says the element no longer waits for it. A `first` one (the picture the user
 * is looking at: quick paste's selected clip) goes before those still waiting.
 */
export function previewAt(
  src: string,
  box: PreviewBox,
  first = false,
): { result: Promise<string | null>; release: () => void } {
  const dpr = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  const width = Math.ceil(box.width * dpr);
  const height = Math.ceil(box.height * dpr);
  const key = `${width}x${height}${box.fit}|${fingerprint(src)}`;
  let entry = cache.get(key);
  if (entry) {
    cache.delete(key);
  } else {
    let settle: (value: string | null | PromiseLike<string | null>) => void = () => undefined;
    const result = new Promise<string | null>((resolve) => (settle = resolve));
    const made: Entry = {
      key,
      result,
      wanted: 0,
      start: () => settle(scaled(src, width, height, box.fit).catch(() => null)),
      drop: () => settle(null),
      bytes: 0,
    };
    void result.then((small) => {
      if (cache.get(key) !== made || small === null) return;
      made.bytes = small.length;
      cachedBytes += made.bytes;
      trim();
    });
    entry = made;
    queue.push(entry);
  }
  if (first && entry.start) {
    const at = queue.indexOf(entry);
    if (at > 0) queue.unshift(...queue.splice(at, 1));
  }
  cache.set(key, entry);
  // One let go while still waiting in the queue is drawn there or dropped all the same.
  trim();
  const held = entry;
  held.wanted++;
  drawNext();
  let released = false;
  return {
    result: held.result,
    release: () => {
      if (!released) held.wanted--;
      released = true;
    },
  };
}

export type PreviewState = { status: 'none' } | { status: 'loading' } | { status: 'ready'; src: string };

/**
 * The small copy of a preview for an element of `box`: 'loading' until it is drawn, 'none' when
 * there is no preview or it cannot be decoded.
 */
export function usePreviewImage(src: string | null, box: PreviewBox, first = false): PreviewState {
  const { width, height, fit } = box;
  const [state, setState] = useState<{ key: string; value: PreviewState }>({ key: '', value: { status: 'none' } });
  // Keyed by the fingerprint: comparing a reloaded copy of a preview with the old one would
  // compare megabytes at every render.
  const key = src === null ? '' : `${width}x${height}${fit}|${fingerprint(src)}`;
  const srcRef = useRef(src);
  srcRef.current = src;
  const firstRef = useRef(first);
  firstRef.current = first;

  useEffect(() => {
    const current = srcRef.current;
    if (current === null) return undefined;
    let live = true;
    // The list shows first: reading megabytes of picture holds the page, so it starts a frame after
    // the one that showed the list, when the page has answered what came with it.
    let release = () => undefined as void;
    let cancel = afterNextPaint(() => {
      cancel = afterNextPaint(() => {
        const preview = previewAt(current, { width, height, fit }, firstRef.current);
        release = preview.release;
        void preview.result.then((small) => {
          release();
          if (live) setState({ key, value: small === null ? { status: 'none' } : { status: 'ready', src: small } });
        });
      });
    });
    return () => {
      live = false;
      cancel();
      release();
    };
  }, [key, width, height, fit]);

  if (src === null) return { status: 'none' };
  return state.key === key ? state.value : { status: 'loading' };
}
