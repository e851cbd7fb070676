import { useEffect, useRef } from 'react';
import { nativeApi } from '../native/nativeApi';
import { subscribeNative } from '../native/nativeEvents';
import { asPosition, type CursorPosition } from './cursorPayload';

/** True when the page has something that takes the mouse at page point (x, y). */
export function isInteractiveAt(x: number, y: number): boolean {
  const el = document.elementFromPoint?.(x, y) ?? null;
  if (!el) return false;
  return el !== document.documentElement && el !== document.body && el.id !== 'root';
}

interface Run {
  /** Last value sent in this run; null before the first. */
  sent: boolean | null;
  /** The run still wants its opening reading (no fresher position arrived yet). */
  wantsReading: boolean;
  stopped: boolean;
}

/**
 * Lets mouse clicks pass through the empty parts of the dock window. The shell tells the page
 * where the pointer is (`cursor-moved`); the page hit-tests that point and switches the window's
 * click-through only when the answer changes. Each restart (an overlay opened or closed) asks
 * the pointer position once; a change of the page under a still pointer hit-tests its last
 * known position again. While `overlayOpen`, the window takes all input.
 */
export function useClickThrough(enabled: boolean, overlayOpen: boolean, restartKey: readonly unknown[]): void {
  const runRef = useRef<Run | null>(null);
  // One pointer request at a time: a held UI thread must not pile them up.
  const inFlightRef = useRef(false);
  // Where the pointer was last seen (null: outside the window; undefined: not known yet).
  const lastPosRef = useRef<CursorPosition | undefined>(undefined);
  const overlayRef = useRef(overlayOpen);
  overlayRef.current = overlayOpen;

  // Listeners live as long as the hook; they act on the current run.
  useEffect(() => {
    if (!enabled) return undefined;
    const onPosition = (pos: CursorPosition) => {
      const previous = lastPosRef.current;
      lastPosRef.current = pos;
      const run = runRef.current;
      if (!run || run.stopped) return;
      run.wantsReading = false;
      // The page's mouse event and the shell's message report the same move: one hit test serves
      // both (a change of the page under the pointer is the observer's).
      if (run.sent !== null && samePosition(previous, pos)) return;
      evaluate(run, pos, overlayRef.current);
    };
    const onMouseMove = (e: MouseEvent) => onPosition([e.clientX, e.clientY]);
    window.addEventListener('mousemove', onMouseMove, { passive: true });
    const unsubscribe = subscribeNative({
      'cursor-moved': (e) => onPosition(asPosition(e.payload)),
    });
    // The page changed under a still pointer (the bar appeared, an icon went away): hit-test
    // the last known position again. No native call unless the answer changed.
    const observer = new MutationObserver(() => {
      const run = runRef.current;
      const pos = lastPosRef.current;
      if (run && !run.stopped && pos !== undefined) evaluate(run, pos, overlayRef.current);
    });
    observer.observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ['class', 'style'],
    });
    return () => {
      window.removeEventListener('mousemove', onMouseMove);
      unsubscribe();
      observer.disconnect();
    };
  }, [enabled]);

  useEffect(() => {
    if (!enabled) return undefined;
    function requestReading(run: Run) {
      if (inFlightRef.current) return;
      inFlightRef.current = true;
      nativeApi.getCursorInWindow().then(
        (pos) => settle(run, asPosition(pos)),
        () => settle(run, null),
      );
    }

    function settle(run: Run, pos: CursorPosition) {
      inFlightRef.current = false;
      if (!run.stopped) {
        if (run.wantsReading) {
          run.wantsReading = false;
          lastPosRef.current = pos;
          evaluate(run, pos, overlayRef.current);
        }
        return;
      }
      // The reply belongs to a stopped run: drop it, and ask again for the run now current
      // if it is still waiting for its reading.
      const current = runRef.current;
      if (current && !current.stopped && current.wantsReading) requestReading(current);
    }

    const run: Run = { sent: null, wantsReading: true, stopped: false };
    runRef.current = run;
    if (overlayRef.current) {
      run.wantsReading = false;
      setClickThrough(run, false);
    } else {
      requestReading(run);
    }
    return () => {
      run.stopped = true;
    };
    // Each entry of the caller's `restartKey` starts a new run.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- a spread the rule cannot check
  }, [enabled, ...restartKey]);
}

function samePosition(a: CursorPosition | undefined, b: CursorPosition): boolean {
  if (a === undefined) return false;
  if (a === null || b === null) return a === b;
  return a[0] === b[0] && a[1] === b[1];
}

function evaluate(run: Run, pos: CursorPosition, overlayOpen: boolean) {
  if (overlayOpen) setClickThrough(run, false);
  else if (pos === null) setClickThrough(run, true);
  else setClickThrough(run, !isInteractiveAt(pos[0], pos[1]));
}

function setClickThrough(run: Run, ignore: boolean) {
  if (run.sent === ignore) return;
  run.sent = ignore;
  void nativeApi.setIgnoreCursorEvents(ignore);
}
