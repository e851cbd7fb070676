import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { SystemMetrics } from '../../../src/types';
import { MiniTerminalWidget } from '../../../src/widgets/MiniTerminalWidget';
import { advance, setReadings, user, widgetTestSetup } from './support';

const launchApp = vi.fn(async () => undefined);
widgetTestSetup(() => {
  launchApp.mockClear();
  return { launchApp };
});

const reading = (cpu: number): SystemMetrics => ({
  cpu_usage: cpu,
  memory_used_mb: 1,
  memory_total_mb: 2,
  memory_percentage: 50,
});
const tile = () => screen.getByRole('button', { name: /%/ });
const cursor = () => document.querySelector('[data-cursor]')?.getAttribute('data-cursor');
const lines = () => Array.from(tile().querySelectorAll('.truncate'), (l) => l.textContent);

describe('MiniTerminalWidget', () => {
  it('without a reading is idle at 12 %', () => {
    render(<MiniTerminalWidget />);
    expect(tile().textContent).toContain('12%');
    expect(tile().textContent).toContain('IDLE');
    expect(tile().title).toBe('Mini Terminal | CPU: 12% (Ocioso). Clique para abrir o terminal.');
  });

  it('blinks its cursor every 530 ms while mounted', async () => {
    const view = render(<MiniTerminalWidget />);
    expect(cursor()).toBe('on');
    await advance(529);
    expect(cursor()).toBe('on');
    await advance(1);
    expect(cursor()).toBe('off');
    await advance(530);
    expect(cursor()).toBe('on');
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('30 % is idle; 30.4 % is busy and shows 30 %', () => {
    render(<MiniTerminalWidget />);
    setReadings({ metrics: reading(30) });
    expect(tile().textContent).toContain('IDLE');
    setReadings({ metrics: reading(30.4) });
    expect(tile().textContent).toContain('30%');
    expect(tile().textContent).toContain('BUSY');
    expect(tile().title).toBe('Mini Terminal | CPU: 30% (Processando...). Clique para abrir o terminal.');
  });

  it('while busy shifts its lines every max(100, 400 - 3c) ms, restarting when c changes', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.25); // candidate 2 of 8: "> comp:ok"
    setReadings({ metrics: reading(31) });
    render(<MiniTerminalWidget />);
    expect(lines()).toEqual(['> sys:ok', '> ready']);
    await advance(306);
    expect(lines()).toEqual(['> sys:ok', '> ready']);
    await advance(1);
    expect(lines()).toEqual(['> ready', '> comp:ok']);
    // A new reading restarts the period: 100 ms from now, not 307 from the last shift.
    await advance(200);
    vi.mocked(Math.random).mockReturnValue(0); // new candidates, and the first of them: "> 0x0"
    setReadings({ metrics: reading(100) });
    await advance(99);
    expect(lines()).toEqual(['> ready', '> comp:ok']);
    await advance(1);
    expect(lines()).toEqual(['> comp:ok', '> 0x0']);
    await advance(100);
    expect(lines()).toEqual(['> 0x0', '> 0x0']);
  });

  it('shifts nothing while idle and shows the idle lines after a busy spell', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.9);
    const view = render(<MiniTerminalWidget />);
    // Mounted idle: the idle lines are the ones that shift once it gets busy.
    setReadings({ metrics: reading(90) });
    await advance(130);
    expect(lines()).toEqual(['> 0.00%', '> alloc']);
    setReadings({ metrics: reading(5) });
    expect(tile().textContent).toContain('sh');
    // Only the cursor's timer is left.
    expect(vi.getTimerCount()).toBe(1);
    setReadings({ metrics: reading(45) });
    expect(lines()).toEqual(['> idle', '> 0.00%']);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a click opens the terminal through the store', async () => {
    render(<MiniTerminalWidget />);
    await user().click(tile());
    expect(launchApp).toHaveBeenCalledWith('wt.exe');
  });
});
