import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, until } from './helpers';
import { type Dock, barShown, dockAnswers, mountDock, quietConsole } from './dockHarness';

vi.mock('../../src/overlays/CommandPalette', async () => ({
  CommandPalette: (await import('./dockMocks')).CommandPalette,
}));
vi.mock('../../src/overlays/QuickPaste', async () => ({ QuickPaste: (await import('./dockMocks')).QuickPaste }));
vi.mock('../../src/widgets/registry', async () => ({ widgetFor: (await import('./dockMocks')).widgetFor }));

// The page's hit test: the bar lies left of x = 500; right of it is the empty root.
const BAR_X = 100;
const EMPTY_X = 800;

// Each case loads a fresh copy of the page; on a busy machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });

beforeEach(() => {
  quietConsole();
  document.elementFromPoint = (x: number) => {
    if (x >= 500) return document.getElementById('root') ?? document.body;
    return screen.queryByTestId('dock-bar') ?? document.body;
  };
});

afterEach(() => {
  delete (document as { elementFromPoint?: unknown }).elementFromPoint;
});

type Step = ['cursor', [number, number] | null] | ['mouse', number] | ['keys', string] | ['menu'] | ['escape'];

/** Runs the steps; with `answered`, each step's readings are answered before the next. */
async function run(dock: Dock, steps: Step[], answered = true) {
  const user = userEvent.setup();
  for (const step of steps) {
    if (step[0] === 'cursor') act(() => dock.ipc!.emit('cursor-moved', step[1]));
    else if (step[0] === 'mouse') fireEvent.mouseMove(window, { clientX: step[1], clientY: 300 });
    else if (step[0] === 'keys') await user.keyboard(step[1]);
    else if (step[0] === 'menu')
      fireEvent.contextMenu(screen.getByTestId('dock-bar'), { clientX: BAR_X, clientY: 400 });
    else await user.keyboard('{Escape}');
    if (answered) await readingsAnswered(dock);
  }
}

/** Every pointer reading asked so far has been answered and its answer used. */
async function readingsAnswered(dock: Dock) {
  await act(() => Promise.allSettled(dock.asked.getCursorInWindow.mock.results.map((r) => r.value)));
}

// What the page decided, as it decided: the layer hears of each change at once.
const sent = (dock: Dock) => dock.asked.setIgnoreCursorEvents.mock.calls.map(([ignore]) => ignore);
const readingsAsked = (dock: Dock) => dock.asked.getCursorInWindow.mock.calls.length;

describe('click-through', () => {
  // [case, opening reading, steps, values sent in order, pointer readings asked]
  it.each<[string, [number, number] | null, Step[], boolean[], number]>([
    ['the opening reading over empty space lets clicks through', [EMPTY_X, 300], [], [true], 1],
    ['a null opening reading lets clicks through', null, [], [true], 1],
    // The reading comes while the page still loads; the bar then appears under the pointer.
    ['a bar that appears under a still pointer takes input', [BAR_X, 300], [], [true, false], 1],
    [
      'only changes are sent, whatever the source of the position',
      null,
      [
        ['cursor', [BAR_X, 300]],
        ['cursor', [BAR_X + 10, 310]],
        ['mouse', BAR_X],
        ['cursor', [EMPTY_X, 300]],
        ['mouse', EMPTY_X],
        ['cursor', null],
        ['mouse', BAR_X],
      ],
      [true, false, true, false],
      1,
    ],
    ['the pointer leaving the window lets clicks through', [BAR_X, 300], [['cursor', null]], [true, false, true], 1],
    [
      'an open palette takes all input, also on pointer events and mouse moves over empty space',
      [EMPTY_X, 300],
      [
        ['keys', '{Alt>}[Space]{/Alt}'],
        ['cursor', [EMPTY_X, 300]],
        ['mouse', EMPTY_X],
        ['cursor', null],
      ],
      [true, false],
      1,
    ],
    [
      'closing the overlay asks the pointer again and sends the fresh answer',
      [EMPTY_X, 300],
      [
        ['keys', '{Alt>}[Space]{/Alt}'],
        ['keys', '{Alt>}[Space]{/Alt}'],
      ],
      [true, false, true],
      2,
    ],
    [
      'quick paste open',
      [EMPTY_X, 300],
      [
        ['keys', '{Control>}{Alt>}v{/Alt}{/Control}'],
        ['mouse', EMPTY_X],
      ],
      [true, false],
      1,
    ],
    [
      'an open context menu keeps it off while the pointer crosses empty space',
      [BAR_X, 300],
      [['menu'], ['mouse', EMPTY_X], ['cursor', [EMPTY_X, 300]], ['mouse', BAR_X], ['mouse', EMPTY_X]],
      [true, false, false],
      1,
    ],
    // Closing the menu starts a run: the last position (over the bar) is tested at once, then
    // the fresh reading (the pointer is over empty space by then) lets clicks through.
    [
      'a closed context menu gives the window back',
      [EMPTY_X, 300],
      [['cursor', [BAR_X, 300]], ['menu'], ['escape']],
      [true, false, false, false, true],
      2,
    ],
  ])('%s', async (_name, reading, steps, expected, readings) => {
    const dock = await mountDock(dockAnswers({ get_cursor_in_window: () => reading }));
    await barShown();
    await readingsAnswered(dock);
    await run(dock, steps);
    expect(sent(dock)).toEqual(expected);
    expect(readingsAsked(dock)).toBe(readings);
  });

  it('keeps at most one pointer request in flight and drops a reply whose run has stopped', async () => {
    const replies: Array<ReturnType<typeof deferred<[number, number] | null>>> = [];
    const dock = await mountDock(
      dockAnswers({
        get_cursor_in_window: () => {
          const d = deferred<[number, number] | null>();
          replies.push(d);
          return d.promise;
        },
      }),
    );
    await barShown();
    await until(() => expect(replies).toHaveLength(1));
    expect(readingsAsked(dock)).toBe(1);
    // The chooser holds the UI thread: overlays open and close, no reading comes back.
    const palette = (times: number): Step[] => Array(times).fill(['keys', '{Alt>}[Space]{/Alt}']);
    await run(dock, palette(3), false);
    expect(readingsAsked(dock)).toBe(1);
    // Each opening of the palette starts a run whose first value is sent.
    expect(sent(dock)).toEqual([false, false]);
    // The late reply belongs to a stopped run: it must not turn click-through on under the palette.
    replies[0].resolve(null);
    await readingsAnswered(dock);
    expect(sent(dock)).toEqual([false, false]);
    expect(readingsAsked(dock)).toBe(1);

    // Closing the palette asks again; a reply for a stopped run is dropped and the current run asks anew.
    await run(dock, palette(1), false);
    expect(readingsAsked(dock)).toBe(2);
    await run(dock, palette(2), false);
    expect(readingsAsked(dock)).toBe(2);
    await until(() => expect(replies).toHaveLength(2));
    replies[1].resolve([EMPTY_X, 300]);
    await readingsAnswered(dock);
    expect(readingsAsked(dock)).toBe(3);
    await until(() => expect(replies).toHaveLength(3));
    replies[2].resolve([EMPTY_X, 300]);
    await readingsAnswered(dock);
    expect(sent(dock)).toEqual([false, false, false, true]);
  });

  it('a pointer event newer than the opening reading wins over it', async () => {
    const reply = deferred<[number, number] | null>();
    const dock = await mountDock(dockAnswers({ get_cursor_in_window: () => reply.promise }));
    await barShown();
    await run(dock, [['cursor', [BAR_X, 300]]], false);
    reply.resolve(null);
    await readingsAnswered(dock);
    expect(sent(dock)).toEqual([false]);
  });

  it('a page change under a still pointer is hit-tested again without asking the native side', async () => {
    const dock = await mountDock(dockAnswers({ get_cursor_in_window: [EMPTY_X, 300] }));
    await barShown();
    await run(dock, [['cursor', [BAR_X, 300]]]);
    expect(sent(dock)).toEqual([true, false]);
    // The bar goes away (no workspace left): the pointer is now over empty space.
    act(() => dock.page.useDockStore.setState({ workspaces: [] }));
    await until(() => expect(sent(dock)).toEqual([true, false, true]));
    expect(readingsAsked(dock)).toBe(1);
  });

  it('a failed reading counts as the pointer outside the window', async () => {
    const dock = await mountDock(dockAnswers({ get_cursor_in_window: { reject: 'sem leitura' } }));
    await barShown();
    await readingsAnswered(dock);
    expect(sent(dock)).toEqual([true]);
  });

  it('runs no timer: nothing is asked while the pointer is still', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const dock = await mountDock(dockAnswers({ get_cursor_in_window: [EMPTY_X, 300] }));
      await barShown();
      await act(() => vi.advanceTimersByTimeAsync(3000));
      expect(readingsAsked(dock)).toBe(1);
      expect(sent(dock)).toEqual([true]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('outside the shell there is no click-through at all', async () => {
    await mountDock(dockAnswers(), { shell: false });
    await barShown();
    fireEvent.mouseMove(window, { clientX: EMPTY_X, clientY: 300 });
    // Nothing to observe but the absence of errors: no bridge exists to call.
    expect(window.__NORVIX_IPC__).toBeUndefined();
  });

  it('the hit test skips the page root, the body and the document element', async () => {
    const { isInteractiveAt } = await import('../../src/dock/useClickThrough');
    const root = document.createElement('div');
    root.id = 'root';
    const button = document.createElement('button');
    for (const [el, expected] of [
      [null, false],
      [document.documentElement, false],
      [document.body, false],
      [root, false],
      [button, true],
    ] as const) {
      document.elementFromPoint = () => el as Element;
      expect(isInteractiveAt(1, 1)).toBe(expected);
    }
  });
});
