import { act, render } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDismiss } from '../../src/hooks/useDismiss';
import { useInterval } from '../../src/hooks/useInterval';
import { usePolling } from '../../src/hooks/usePolling';
import { type Timeout, useTimeout } from '../../src/hooks/useTimeout';
import { QUICK_SEARCH_MS, resetSearchCost, useTypedSearch } from '../../src/hooks/useTypedSearch';
import type { ClipItem } from '../../src/types';

describe('usePolling', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function Poller(props: { what: string; request: (what: string) => Promise<string>; seen: string[] }) {
    usePolling({
      request: () => props.request(props.what),
      onReply: (v) => props.seen.push(v),
      periodMs: 1000,
      key: [props.what],
    });
    return null;
  }

  it('asks at once and on each period, restarts on a new key, stops on unmount', async () => {
    const request = vi.fn(async (what: string) => what);
    const seen: string[] = [];
    const view = render(<Poller what="a" request={request} seen={seen} />);
    await act(async () => {});
    expect(request).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(request).toHaveBeenCalledTimes(3);
    view.rerender(<Poller what="b" request={request} seen={seen} />);
    await act(async () => {});
    expect(request).toHaveBeenLastCalledWith('b');
    expect(request).toHaveBeenCalledTimes(4);
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(request).toHaveBeenCalledTimes(4);
    expect(seen).toEqual(['a', 'a', 'a', 'b']);
  });

  it('keeps one request in flight and drops a reply from before a restart', async () => {
    const pending: Array<(v: string) => void> = [];
    const request = vi.fn((what: string) => new Promise<string>((resolve) => pending.push(() => resolve(what))));
    const seen: string[] = [];
    const view = render(<Poller what="old" request={request} seen={seen} />);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(request).toHaveBeenCalledTimes(1);
    view.rerender(<Poller what="new" request={request} seen={seen} />);
    await act(async () => {
      pending[0]('old');
      pending[1]('new');
    });
    expect(seen).toEqual(['new']);
  });

  it('logs a failed request and keeps polling', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const request = vi.fn(async () => {
      throw new Error('x');
    });
    render(<Poller what="a" request={request} seen={[]} />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(request).toHaveBeenCalledTimes(2);
    expect(error).toHaveBeenCalled();
  });
});

describe('useInterval', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function Ticker(props: { tick: () => void; period: number; enabled: boolean; epoch?: number }) {
    useInterval(props.tick, props.period, { enabled: props.enabled, restartOn: [props.epoch] });
    return null;
  }

  it('first ticks one period after the start, stops while disabled, restarts on a new period', async () => {
    const first = vi.fn();
    const view = render(<Ticker tick={first} period={1000} enabled />);
    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(first).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(first).toHaveBeenCalledTimes(1);
    // A new callback takes over without restarting the period.
    const second = vi.fn();
    view.rerender(<Ticker tick={second} period={1000} enabled />);
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 1]);
    view.rerender(<Ticker tick={second} period={1000} enabled={false} />);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(second).toHaveBeenCalledTimes(1);
    view.rerender(<Ticker tick={second} period={300} enabled />);
    await act(() => vi.advanceTimersByTimeAsync(900));
    expect(second).toHaveBeenCalledTimes(4);
    await act(() => vi.advanceTimersByTimeAsync(200));
    view.rerender(<Ticker tick={second} period={300} enabled epoch={1} />);
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(second).toHaveBeenCalledTimes(4);
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(second).toHaveBeenCalledTimes(4);
  });
});

describe('useTimeout', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // Each step: [time, what is started ('restart' | 'add' | 'clear' | 'unmount'), its name].
  type Step = [number, 'restart' | 'add' | 'clear' | 'unmount', string];
  it.each<[string, Step[], Array<[number, string]>]>([
    ['one call runs once', [[0, 'restart', 'a']], [[1000, 'a']]],
    [
      'a restart drops the call pending',
      [
        [0, 'restart', 'a'],
        [400, 'restart', 'b'],
      ],
      [[1400, 'b']],
    ],
    [
      'an added call runs beside the one pending',
      [
        [0, 'add', 'a'],
        [400, 'add', 'b'],
      ],
      [
        [1000, 'a'],
        [1400, 'b'],
      ],
    ],
    [
      'a restart drops added calls too',
      [
        [0, 'add', 'a'],
        [100, 'add', 'b'],
        [200, 'restart', 'c'],
      ],
      [[1200, 'c']],
    ],
    [
      'clear drops everything pending, later calls still run',
      [
        [0, 'add', 'a'],
        [100, 'clear', ''],
        [200, 'restart', 'b'],
      ],
      [[1200, 'b']],
    ],
    [
      'unmount drops everything pending',
      [
        [0, 'add', 'a'],
        [100, 'restart', 'b'],
        [500, 'unmount', ''],
      ],
      [],
    ],
  ])('%s', async (_name, steps, expected) => {
    const start = Date.now();
    const ran: Array<[number, string]> = [];
    let timeout: Timeout | null = null;
    const identities = new Set<Timeout>();
    function Owner() {
      timeout = useTimeout();
      identities.add(timeout);
      return null;
    }
    const view = render(<Owner />);
    let now = 0;
    for (const [at, action, name] of steps) {
      await act(() => vi.advanceTimersByTimeAsync(at - now));
      now = at;
      if (action === 'unmount') view.unmount();
      else if (action === 'clear') timeout!.clear();
      else timeout![action](() => ran.push([Date.now() - start, name]), 1000);
      if (action !== 'unmount') view.rerender(<Owner />);
    }
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(ran).toEqual(expected);
    expect(identities.size).toBe(1);
  });
});

describe('useDismiss', () => {
  function Layer(props: { name: string; log: string[]; children?: React.ReactNode }) {
    const ref = useRef<HTMLDivElement>(null);
    const [open, setOpen] = useState(true);
    useDismiss(
      ref,
      () => {
        props.log.push(props.name);
        setOpen(false);
      },
      { enabled: open },
    );
    return open ? (
      <div ref={ref} data-testid={props.name}>
        {props.children}
      </div>
    ) : null;
  }

  const press = (el: Element) => act(() => void el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
  const escape = () =>
    act(() => void document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));

  it('Escape closes only the top layer, one at a time', () => {
    const log: string[] = [];
    render(
      <Layer name="popover" log={log}>
        <Layer name="menu" log={log} />
      </Layer>,
    );
    escape();
    expect(log).toEqual(['menu']);
    escape();
    expect(log).toEqual(['menu', 'popover']);
  });

  it('a press inside an upper layer keeps the layers below; a press outside closes them all', () => {
    const log: string[] = [];
    const view = render(
      <div>
        <button type="button">outside</button>
        <Layer name="popover" log={log} />
        <Layer name="menu" log={log} />
      </div>,
    );
    press(view.getByTestId('menu'));
    expect(log).toEqual([]);
    press(view.getByText('outside'));
    expect(log).toEqual(['menu', 'popover']);
  });
});

describe('useTypedSearch', () => {
  const clips = ['alpha', 'beta', '#fff'].map((content): ClipItem => ({
    id: content,
    content,
    clip_type: 'text',
    pinned: false,
    timestamp: '',
  }));
  const ids = (list: readonly ClipItem[]) => list.map((c) => c.id).join(',');

  // What each render shows (field and list), for a page whose searches take `cost` ms.
  function typeInto(cost: number, queries: string[]) {
    resetSearchCost();
    let now = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (now += cost));
    const seen: string[] = [];
    function Probe({ query }: { query: string }) {
      const { list, listQuery } = useTypedSearch(clips, query);
      const shown = `${query}|${listQuery}|${ids(list)}`;
      if (seen[seen.length - 1] !== shown) seen.push(shown); // a render that shows nothing new
      return null;
    }
    const view = render(<Probe query="" />);
    for (const q of queries) act(() => view.rerender(<Probe query={q} />));
    vi.restoreAllMocks();
    return seen;
  }

  it.each([
    ['quick: the list of each keystroke comes with it', 1, ['||alpha,beta,#fff', 'a|a|alpha,beta', 'al|al|alpha']],
    [
      'slow: the field first, the list after it',
      QUICK_SEARCH_MS + 1,
      // The first search cannot know; after it each list follows its keystroke.
      ['||alpha,beta,#fff', 'a|a|alpha,beta', 'al|a|alpha,beta', 'al|al|alpha'],
    ],
  ])('%s', (_, cost, expected) => {
    expect(typeInto(cost, ['a', 'al'])).toEqual(expected);
  });
});
