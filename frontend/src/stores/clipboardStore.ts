// The page's copy of the clipboard library.
import { create } from 'zustand';
import { afterNextPaint } from '../lib/afterNextPaint';
import { prepareSearch } from '../rules/clipViews';
import { latestOnly } from '../rules/latest';
import { asList } from '../rules/lists';
import { errorText, isNativeShell, isStandInLibrary, nativeApi } from '../native/nativeApi';
import type { SavedClipboardLibrary } from '../native/contract';
import { currentWindowLabel } from '../native/shell';
import { readClipboardText, writeTextWhenKnown } from '../native/systemClipboard';
import { classifyClip, clipTimestamp, isKeptClip, keepUnchanged, trimClipHistory } from '../rules/clips';
import { readClip } from '../rules/names';
import type { AsSent, ClipCollection, ClipItem, ClipType, SetAsideLibrary } from '../types';

/** A capture that found no picture on the clipboard (the native side's reason is its message). */
export class NoImageFound extends Error {
  override name = 'NoImageFound';
}

export { classifyClip, trimClipHistory } from '../rules/clips';

/** Longest clipboard text the history takes, in characters after trimming. */
export const MAX_SYNC_CHARS = 7999;

export interface NewClip {
  content: string;
  clip_type?: ClipType;
  pinned?: boolean;
  shortcut?: string;
  collection_id?: string;
  ocr_text?: string;
}

export interface ClipboardState {
  clips: ClipItem[];
  collections: ClipCollection[];
  isLoaded: boolean;
  /** Inside the shell: the clips are the library file's, so a change may be saved over it. */
  isFromFile: boolean;
  isExtractingOcrId: string | null;
  /** The library file the native side set aside (too large or unreadable), while it is there. */
  setAside: SetAsideLibrary | null;

  loadLibrary: () => Promise<void>;
  /**
   * Takes up a library another window saved (the event's payload) without loading it again; a
   * payload without its revision (an older dock) is read from the file instead.
   */
  applySavedLibrary: (saved: SavedClipboardLibrary | null | undefined) => Promise<void>;
  syncSystemClipboard: () => Promise<void>;
  captureImageFromClipboard: () => Promise<ClipItem>;
  extractOcrForClip: (id: string) => Promise<string>;
  addCustomClip: (clip: NewClip) => Promise<void>;
  updateClip: (id: string, patch: Partial<ClipItem>) => Promise<void>;
  togglePinClip: (id: string) => Promise<void>;
  removeClip: (id: string) => Promise<void>;
  clearUnpinnedClips: () => Promise<void>;
  addCollection: (name: string, color: string) => Promise<void>;
  removeCollection: (id: string) => Promise<void>;
}

// Keys a re-copied text keeps from the clip it matches.
const CARRIED_KEYS = [
  'id',
  'clip_type',
  'pinned',
  'image_preview',
  'windows_path',
  'wsl_path',
  'dimensions',
  'ocr_text',
  'shortcut',
  'collection_id',
] as const;

/** True when `text` has 1 to MAX_SYNC_CHARS characters (code points). */
function hasSyncableLength(text: string): boolean {
  if (text.length === 0) return false;
  // A code point is one or two UTF-16 units, so only lengths in between need counting.
  if (text.length <= MAX_SYNC_CHARS) return true;
  if (text.length > 2 * MAX_SYNC_CHARS) return false;
  return Array.from(text).length <= MAX_SYNC_CHARS;
}

/** The clip with the patch's keys; a key given as undefined is taken off (no shortcut, no folder). */
function mergeClip(clip: ClipItem, patch: Partial<ClipItem>): ClipItem {
  const merged: Record<string, unknown> = { ...clip, ...patch };
  for (const [key, value] of Object.entries(patch)) if (value === undefined) delete merged[key];
  return merged as unknown as ClipItem;
}

/** The set-aside file a load reply names, read as sent; null for none or anything unusable. */
function readSetAside(value: unknown): SetAsideLibrary | null {
  if (!value || typeof value !== 'object') return null;
  const { file_name, folder, over_limit } = value as Record<string, unknown>;
  if (typeof file_name !== 'string' || file_name === '' || typeof folder !== 'string') return null;
  return { file_name, folder, over_limit: over_limit === true };
}

/** A change to the library: what it makes of the store as it is, or null for no change. */
type Change = (state: ClipboardState) => Partial<ClipboardState> | null;

export const useClipboardStore = create<ClipboardState>()((set, get) => {
  // A library load is applied only when no later load or change started after it.
  const loads = latestOnly();
  // The native revision our copy is based on (none outside the shell or from an older dock).
  let revision: number | undefined;

  /** Sets the library read from the native side (a load's reply or a save's event). */
  const apply = (data: { clips?: unknown; collections?: unknown; revision?: unknown }, fromFile: boolean) => {
    const held = get();
    revision = typeof data.revision === 'number' ? data.revision : undefined;
    set({
      clips: keepUnchanged(held.clips, trimClipHistory(asList<AsSent<ClipItem>>(data.clips).map(readClip))),
      collections: keepUnchanged(held.collections, asList<ClipCollection>(data.collections)),
      isLoaded: true,
      isFromFile: fromFile,
    });
    // A search's texts for 10,000 clips take a while to make: not on the first keystroke.
    afterNextPaint(() => prepareSearch(get().clips));
  };

  /**
   * One request for the saved library, applied if still current when it arrives. Answers false
   * when the file could not be had; true when it was, applied or outdated by a newer copy.
   */
  const load = async (ticket: number): Promise<boolean> => {
    try {
      const data = await nativeApi.loadClipboardLibrary();
      if (!loads.isCurrent(ticket)) return typeof data === 'object' && data !== null && !isStandInLibrary(data);
      // An unusable reply must not wipe the copy we hold (the next save would store it).
      if (!data || typeof data !== 'object') throw new Error('Biblioteca inválida');
      const held = get();
      const fromFile = !isNativeShell || !isStandInLibrary(data);
      // The shell's file could not be read this time: a copy of it that we hold beats the stand-in.
      if (!fromFile && held.isFromFile) throw new Error('Biblioteca do arquivo indisponível; mantida a cópia atual');
      apply(data, fromFile);
      // Only a load names it; a save's event leaves what the last load said.
      set({ setAside: readSetAside((data as { set_aside?: unknown }).set_aside) });
      return true;
    } catch (err) {
      console.error('Erro ao carregar biblioteca de clipboard:', err);
      if (loads.isCurrent(ticket)) set({ isLoaded: true });
      return false;
    }
  };
  let sharedLoad: { ticket: number; done: Promise<void> } | null = null;

  // Saves of this page not answered yet, and the newest library one of them wrote merged with
  // changes of other windows, taken up once none is left (a later save's own event may bring more).
  let inFlight = 0;
  let mergedMeanwhile: SavedClipboardLibrary | null = null;

  /**
   * Applies the change, then saves the whole library as it now is, naming the revision our copy
   * is based on: the native side merges it into a library another window saved since. A save that
   * fails leaves the page showing what the file holds: the change is taken back when nothing came
   * after it, otherwise the file is read again.
   */
  const commit = async (change: Change) => {
    if (isNativeShell && !get().isFromFile) {
      // A change to a stand-in (browser storage, the samples) saved would replace the user's file.
      // Nothing changes; the page asks for the file again.
      void get().loadLibrary();
      throw new Error('A biblioteca de clipboard ainda não foi carregada; tente novamente.');
    }
    const before = get();
    const partial = change(before);
    if (!partial) return;
    loads.next();
    set(partial);
    const { clips, collections } = get();
    inFlight += 1;
    try {
      await nativeApi.saveClipboardLibrary({ clips, collections }, revision);
    } catch (err) {
      const now = get();
      if (now.clips === clips && now.collections === collections) {
        set({ clips: before.clips, collections: before.collections });
      } else {
        mergedMeanwhile = null;
        await load(loads.next());
      }
      throw err;
    } finally {
      inFlight -= 1;
      if (inFlight === 0 && mergedMeanwhile) {
        const merged = mergedMeanwhile;
        mergedMeanwhile = null;
        loads.next();
        apply(merged, true);
      }
    }
  };

  return {
    clips: [],
    collections: [],
    isLoaded: false,
    isFromFile: false,
    isExtractingOcrId: null,
    setAside: null,

    loadLibrary: () => {
      // A load still on its way answers every load asked after it (the dock window and its widget
      // hearing one event, quick paste opened while the page's first load runs) unless a change or
      // another window's save came since: with screenshots each load is a hundred megabytes to
      // read, and a second one would wait behind the first while the first's reply goes unused.
      if (sharedLoad && loads.isCurrent(sharedLoad.ticket)) return sharedLoad.done;
      const ticket = loads.next();
      const shared = { ticket, done: Promise.resolve() };
      shared.done = load(ticket).then(() => {
        if (sharedLoad === shared) sharedLoad = null;
      });
      sharedLoad = shared;
      return shared.done;
    },

    applySavedLibrary: async (data) => {
      // Read as sent: the page checks what it takes, whatever the type says.
      if (!data || typeof data !== 'object' || typeof data.revision !== 'number' || !Array.isArray(data.clips)) {
        // A payload without its revision (an older dock): read the file (both listeners share one load).
        return get().loadLibrary();
      }
      // Both listeners of one window hear one event: the first one's apply (or our own save's
      // event) has already set the revision.
      if (data.revision === revision) return;
      if (data.saved_by === currentWindowLabel()) {
        if (data.merged) {
          // Our save merged with another window's changes, which our copy lacks: take the merged
          // library up, or, while a later save of ours is on its way, once that one has replied.
          if (inFlight > 1) {
            mergedMeanwhile = data;
            return;
          }
          mergedMeanwhile = null;
          loads.next();
          apply(data, true);
          return;
        }
        // Our own save: the copy already holds it, and perhaps a later change not yet saved.
        mergedMeanwhile = null;
        if (revision === undefined || data.revision > revision) revision = data.revision;
        return;
      }
      mergedMeanwhile = null;
      loads.next();
      apply(data, true);
    },

    syncSystemClipboard: async () => {
      try {
        const text = (await readClipboardText()).trim();
        if (!hasSyncableLength(text)) return;
        // Before the library has loaded, a new clip would be saved over every clip the file holds.
        if (!get().isLoaded) return;
        const { clip_type, is_sensitive } = classifyClip(text);
        const id = `clip-${Date.now()}`;
        await commit(({ clips }) => {
          if (clips[0]?.content === text) return null;
          // Snippets stand first after trimming, so the newest history entry is
          // the first clip that is neither pinned nor a snippet.
          if (clips.find((c) => !isKeptClip(c))?.content === text) return null;
          const earlier = clips.find((c) => c.content === text);
          let clip: ClipItem;
          if (earlier) {
            const carried: Partial<ClipItem> = {};
            for (const key of CARRIED_KEYS) {
              if (earlier[key] !== undefined) (carried as Record<string, unknown>)[key] = earlier[key];
            }
            clip = { ...(carried as ClipItem), content: text, timestamp: clipTimestamp(), is_sensitive };
          } else {
            clip = { id, content: text, clip_type, pinned: false, timestamp: clipTimestamp(), is_sensitive };
          }
          // Plain history duplicates collapse into the moved clip; pinned clips
          // and snippets with the same text are the user's own and stay.
          const others = clips.filter((c) => c !== earlier && (c.content !== text || isKeptClip(c)));
          return { clips: trimClipHistory([clip, ...others]) };
        });
      } catch {
        // A refused clipboard read is normal (no focus, no permission).
      }
    },

    captureImageFromClipboard: async () => {
      // Both start before the first wait, so the clipboard write still belongs to the click.
      const capture = nativeApi.saveClipboardImageForWsl().catch((err: unknown) => {
        throw new NoImageFound(errorText(err));
      });
      // A later write (the next capture's) may replace this one before it lands; the clip is kept
      // all the same.
      const written = writeTextWhenKnown(capture.then((r) => r.wsl_path));
      written.catch(() => undefined);
      const result = await capture;
      const clip: ClipItem = {
        id: `clip-img-${Date.now()}`,
        content: result.wsl_path,
        clip_type: 'image',
        pinned: false,
        timestamp: clipTimestamp(),
        ...(result.data_url ? { image_preview: result.data_url } : {}),
        windows_path: result.windows_path,
        wsl_path: result.wsl_path,
        dimensions: result.dimensions || 'PNG',
      };
      try {
        await commit(({ clips }) => {
          const others = clips.filter((c) => c.wsl_path !== result.wsl_path && c.content !== result.wsl_path);
          return { clips: trimClipHistory([clip, ...others]) };
        });
      } catch (err) {
        // Not kept: the user's picture goes back on the clipboard in place of its path.
        written
          .catch(() => undefined)
          .then(() => nativeApi.copyImageFileToClipboard(result.windows_path))
          .catch(() => undefined);
        throw err;
      }
      return clip;
    },

    extractOcrForClip: async (id) => {
      const clip = get().clips.find((c) => c.id === id);
      if (!clip) throw new Error('Item não encontrado');
      const path = clip.windows_path || clip.content;
      set({ isExtractingOcrId: id });
      let text: string;
      try {
        text = await nativeApi.extractImageOcr(path);
      } catch (err) {
        set({ isExtractingOcrId: null });
        throw err;
      }
      await commit(({ clips }) => ({
        clips: clips.map((c) => (c.id === id ? { ...c, ocr_text: text } : c)),
        isExtractingOcrId: null,
      }));
      return text;
    },

    addCustomClip: async ({ content, clip_type, pinned, shortcut, collection_id, ocr_text }) => {
      const classified = classifyClip(content);
      const clip: ClipItem = {
        id: `clip-${Date.now()}`,
        content,
        clip_type: clip_type || classified.clip_type,
        pinned: pinned ?? true,
        timestamp: clipTimestamp(),
        is_sensitive: classified.is_sensitive,
      };
      const trimmedShortcut = shortcut?.trim();
      if (trimmedShortcut) clip.shortcut = trimmedShortcut;
      if (collection_id != null) clip.collection_id = collection_id;
      if (ocr_text != null) clip.ocr_text = ocr_text;
      await commit(({ clips }) => ({ clips: trimClipHistory([clip, ...clips]) }));
    },

    updateClip: async (id, patch) => {
      await commit(({ clips }) => ({
        clips: trimClipHistory(clips.map((c) => (c.id === id ? mergeClip(c, patch) : c))),
      }));
    },

    togglePinClip: async (id) => {
      await commit(({ clips }) => ({
        clips: trimClipHistory(clips.map((c) => (c.id === id ? { ...c, pinned: !c.pinned } : c))),
      }));
    },

    removeClip: async (id) => {
      await commit(({ clips }) => ({ clips: clips.filter((c) => c.id !== id) }));
    },

    clearUnpinnedClips: async () => {
      await commit(({ clips }) => ({ clips: clips.filter(isKeptClip) }));
    },

    addCollection: async (name, color) => {
      const collection: ClipCollection = { id: `col-${Date.now()}`, name: name.trim(), color };
      await commit(({ collections }) => ({ collections: [...collections, collection] }));
    },

    removeCollection: async (id) => {
      await commit(({ clips, collections }) => ({
        clips: clips.map((c) => {
          if (c.collection_id !== id) return c;
          const { collection_id: _dropped, ...rest } = c;
          return rest;
        }),
        collections: collections.filter((col) => col.id !== id),
      }));
    },
  };
});
