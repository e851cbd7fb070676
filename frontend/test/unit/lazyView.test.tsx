import { act, render, screen } from '@testing-library/react';
import { type ReactNode, Suspense, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { lazyView } from '../../src/lib/lazyView';

// A view with state of its own, to show whether a re-render remounted it.
function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return (
    <button type="button" onClick={() => setCount((n) => n + 1)}>
      {label} {count}
    </button>
  );
}

function deferredLoad() {
  let arrive!: () => void;
  let fail!: () => void;
  let calls = 0;
  const load = () => {
    calls += 1;
    return new Promise<typeof Counter>((resolve, reject) => {
      arrive = () => resolve(Counter);
      fail = () => reject(new Error('chunk'));
    });
  };
  return { load, arrive: () => arrive(), fail: () => fail(), calls: () => calls };
}

const shown = (view: ReactNode) => <Suspense fallback={<span>carregando</span>}>{view}</Suspense>;

describe('lazyView', () => {
  it('a mount before the chunk arrives waits in Suspense, then keeps its state across re-renders', async () => {
    const chunk = deferredLoad();
    const { View } = lazyView(chunk.load);
    const view = render(shown(<View label="a" />));
    expect(screen.getByText('carregando')).toBeTruthy();
    await act(async () => chunk.arrive());
    act(() => screen.getByRole('button').click());
    view.rerender(shown(<View label="b" />));
    expect(screen.getByRole('button').textContent).toBe('b 1');
    expect(chunk.calls()).toBe(1);
  });

  it('after a preload a mount renders at once, without the fallback', async () => {
    const chunk = deferredLoad();
    const { View, preload } = lazyView(chunk.load);
    const loading = preload();
    chunk.arrive();
    await loading;
    render(shown(<View label="a" />));
    expect(screen.getByRole('button').textContent).toBe('a 0');
    expect(chunk.calls()).toBe(1);
  });

  it('a preload that fails lets the first mount load again', async () => {
    const chunk = deferredLoad();
    const { View, preload } = lazyView(chunk.load);
    const loading = preload();
    chunk.fail();
    await loading;
    render(shown(<View label="a" />));
    expect(chunk.calls()).toBe(2);
    await act(async () => chunk.arrive());
    expect(screen.getByRole('button').textContent).toBe('a 0');
  });
});
