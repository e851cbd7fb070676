import { useCallback, useEffect, useState } from 'react';
import { useTimeout } from '../hooks/useTimeout';
import { acceleratorFromKey } from '../rules/acceleratorFromKey';
import { useDockStore } from '../stores/dockStore';
import type { ShortcutConfig } from '../types';

export type ShortcutKey = keyof ShortcutConfig;

const NOTICE_MS = 2200;

/**
 * The accelerator recorder: one armed row at most, and while one is armed a capture-phase
 * key-down listener on the window that no other key handler of the page gets past.
 */
export function useShortcutRecorder() {
  const [recordingKey, setRecordingKey] = useState<ShortcutKey | null>(null);
  const [savedNotice, setSavedNotice] = useState(false);
  const noticeEnd = useTimeout();

  const disarm = useCallback(() => setRecordingKey(null), []);
  const toggle = useCallback((key: ShortcutKey) => setRecordingKey((armed) => (armed === key ? null : key)), []);
  // Each confirmation shows the notice for its full time.
  const showSavedNotice = useCallback(() => {
    setSavedNotice(true);
    noticeEnd.restart(() => setSavedNotice(false), NOTICE_MS);
  }, [noticeEnd]);

  useEffect(() => {
    if (!recordingKey) return;
    const onKeyDown = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      const step = acceleratorFromKey({
        key: e.key,
        code: e.code,
        ctrlKey: e.ctrlKey,
        altKey: e.altKey,
        shiftKey: e.shiftKey,
        metaKey: e.metaKey,
        altGraph: e.getModifierState('AltGraph'),
      });
      if (step.kind === 'wait') return;
      if (step.kind === 'accelerator') {
        const { shortcuts, setShortcuts } = useDockStore.getState();
        setShortcuts({ ...shortcuts, [recordingKey]: step.accelerator });
        showSavedNotice();
      }
      setRecordingKey(null);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [recordingKey, showSavedNotice]);

  return { recordingKey, toggle, disarm, showSavedNotice: savedNotice, confirm: showSavedNotice };
}
