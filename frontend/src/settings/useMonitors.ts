import { useCallback, useEffect, useRef, useState } from 'react';
import { nativeApi } from '../native/nativeApi';
import type { MonitorInfo } from '../types';

/**
 * The display picker's list: read each time the panel opens and whenever `readAgain` is
 * called (the settings window shown again), with the display holding the dock selected.
 * Only the latest read is kept.
 */
export function useMonitors(isOpen: boolean) {
  const [monitors, setMonitors] = useState<MonitorInfo[]>([]);
  const [selectedMonitorIndex, setSelectedMonitorIndex] = useState(0);
  const latest = useRef(0);

  const readAgain = useCallback(() => {
    const ticket = ++latest.current;
    void nativeApi.listMonitors().then((list) => {
      if (ticket !== latest.current) return;
      const entries = Array.isArray(list) ? list : [];
      setMonitors(entries);
      const current = entries.find((m) => m.is_current);
      if (current) setSelectedMonitorIndex(current.index);
    });
  }, []);

  useEffect(() => {
    if (isOpen) readAgain();
  }, [isOpen, readAgain]);

  return { monitors, selectedMonitorIndex, setSelectedMonitorIndex, readAgain };
}
