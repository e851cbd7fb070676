import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it, vi } from 'vitest';
import { create } from 'zustand';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

interface Counter {
  count: number;
  label: string;
  inc: () => void;
}

const makeCounter = () =>
  create<Counter>()((set) => ({
    count: 0,
    label: 'a',
    inc: () => set((s) => ({ count: s.count + 1 })),
  }));

// What the stores rely on from zustand's `create`.
describe('store', () => {
  it('merges partial writes shallowly and notifies with new and previous state', () => {
    const store = makeCounter();
    const listener = vi.fn();
    store.subscribe(listener);
    const before = store.getState();
    store.setState({ label: 'b' });
    const after = store.getState();
    expect(after).not.toBe(before);
    expect(after).toMatchObject({ count: 0, label: 'b' });
    expect(after.inc).toBe(before.inc);
    expect(listener).toHaveBeenCalledWith(after, before);
  });

  it('takes updater functions and actions read the current state', () => {
    const store = makeCounter();
    store.getState().inc();
    store.getState().inc();
    expect(store.getState().count).toBe(2);
    store.setState((s) => ({ count: s.count * 10 }));
    expect(store.getState().count).toBe(20);
  });

  it('does nothing when the result is the current state itself', () => {
    const store = makeCounter();
    const listener = vi.fn();
    store.subscribe(listener);
    store.setState((s) => s);
    store.setState(store.getState());
    expect(listener).not.toHaveBeenCalled();
  });

  it('replaces instead of merging with the replace flag or a non-object result', () => {
    const store = makeCounter();
    store.setState({ count: 5 } as Counter, true);
    expect(store.getState()).toEqual({ count: 5 });
    const loose = create<object>()(() => ({ a: 1 }));
    loose.setState(null as unknown as object);
    expect(loose.getState()).toBeNull();
  });

  it('keeps the initial state and stops notifying after unsubscribe', () => {
    const store = makeCounter();
    const initial = store.getState();
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    store.setState({ count: 1 });
    unsubscribe();
    store.setState({ count: 2 });
    expect(listener).toHaveBeenCalledTimes(1);
    expect(store.getInitialState()).toBe(initial);
    expect(store.getInitialState().count).toBe(0);
  });

  it('re-renders a component only when its selected value changes', async () => {
    const store = makeCounter();
    let renders = 0;
    function View() {
      renders++;
      const count = store((s) => s.count);
      return <span>{count}</span>;
    }
    const host = document.createElement('div');
    const root = createRoot(host);
    await act(async () => root.render(<View />));
    expect(host.textContent).toBe('0');
    const base = renders;

    await act(async () => store.setState({ label: 'changed' }));
    expect(renders).toBe(base);

    await act(async () => store.getState().inc());
    expect(host.textContent).toBe('1');
    expect(renders).toBe(base + 1);

    await act(async () => root.unmount());
  });

  it('returns the whole state from the hook without a selector', async () => {
    const store = makeCounter();
    let seen: Counter | null = null;
    function View() {
      seen = store();
      return null;
    }
    const root = createRoot(document.createElement('div'));
    await act(async () => root.render(<View />));
    expect(seen).toBe(store.getState());
    await act(async () => root.unmount());
  });
});
