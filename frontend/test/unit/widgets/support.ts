import { act } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, vi } from 'vitest';
import { useDockStore, type DockState } from '../../../src/stores/dockStore';
import { useReadingsStore, type ReadingsState } from '../../../src/stores/readingsStore';

export { deferred } from '../helpers';

// Testing Library drains its async events with a zero timeout, which it runs itself only on a
// clock it knows by the name "jest"; point that name at Vitest's clock.
Object.assign(globalThis, { jest: { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) } });

/** Fake clock and fresh stores for every test of the file; `state` and `readings` override them. */
export function widgetTestSetup(
  state: () => Partial<DockState> = () => ({}),
  readings: () => Partial<ReadingsState> = () => ({}),
) {
  // A test's time is on the fake clock; the real one only bounds a machine busy with other work.
  vi.setConfig({ testTimeout: 20_000 });
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 11, 14, 14, 5, 30));
    useDockStore.setState({ ...useDockStore.getInitialState(), ...state() }, true);
    useReadingsStore.setState({ ...useReadingsStore.getInitialState(), ...readings() }, true);
  });
  afterEach(() => {
    vi.clearAllTimers();
    vi.useRealTimers();
  });
}

/** A user on the fake clock. */
export function user() {
  return userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
}

/** Runs the fake clock `ms` forward, with the promise callbacks due on the way. */
export function advance(ms: number) {
  return act(() => vi.advanceTimersByTimeAsync(ms));
}

/** Lets pending promise callbacks run without moving the clock. */
export function settle() {
  return act(() => vi.advanceTimersByTimeAsync(0));
}

/** For a test that expects the widget to log a failure: keeps it off the output, to be asserted. */
export function expectLogged() {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
}

export function setStore(state: Partial<DockState>) {
  act(() => useDockStore.setState(state));
}

export function setReadings(state: Partial<ReadingsState>) {
  act(() => useReadingsStore.setState(state));
}
