import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useDockStore } from '../../../src/stores/dockStore';
import type { SystemMetrics } from '../../../src/types';
import { SystemStatsWidget } from '../../../src/widgets/SystemStatsWidget';
import { advance, deferred, setStore, settle, widgetTestSetup } from './support';

const updateMetrics = vi.fn(async () => undefined);
widgetTestSetup(() => {
  updateMetrics.mockReset().mockResolvedValue(undefined);
  return { updateMetrics };
});

const reading = (cpu: number, memory: number): SystemMetrics => ({
  cpu_usage: cpu,
  memory_used_mb: 1,
  memory_total_mb: 2,
  memory_percentage: memory,
});

function figures(container: HTMLElement) {
  const cpu = container.querySelector('[data-figure="cpu"]')!;
  const memory = container.querySelector('[data-figure="memory"]')!;
  return { cpu: cpu.textContent, memory: memory.textContent, cpuClass: cpu.parentElement!.className };
}

describe('SystemStatsWidget', () => {
  it('refreshes the readings at mount and every 3 s, and never after unmount', async () => {
    const view = render(<SystemStatsWidget />);
    await settle();
    expect(updateMetrics).toHaveBeenCalledTimes(1);
    await advance(2999);
    expect(updateMetrics).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(updateMetrics).toHaveBeenCalledTimes(2);
    await advance(6000);
    expect(updateMetrics).toHaveBeenCalledTimes(4);
    view.unmount();
    await advance(30_000);
    expect(updateMetrics).toHaveBeenCalledTimes(4);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('asks again only once the previous refresh has answered', async () => {
    const slow = deferred<undefined>();
    updateMetrics.mockReturnValueOnce(slow.promise);
    render(<SystemStatsWidget />);
    await advance(9000);
    expect(updateMetrics).toHaveBeenCalledTimes(1);
    slow.resolve(undefined);
    await advance(3000);
    expect(updateMetrics).toHaveBeenCalledTimes(2);
  });

  it('without a reading shows 12 % and 48 %', () => {
    const view = render(<SystemStatsWidget />);
    expect(figures(view.container)).toMatchObject({ cpu: '12%', memory: '48%' });
    expect(screen.getByTitle('CPU: 12% | RAM: 48%')).toBeTruthy();
  });

  it.each([
    { cpu: 0, memory: 0, shown: ['12%', '48%'], tone: 'text-emerald-400' },
    { cpu: 60, memory: 37.5, shown: ['60%', '38%'], tone: 'text-emerald-400' },
    { cpu: 60.6, memory: 50, shown: ['61%', '50%'], tone: 'text-amber-400' },
    { cpu: 80, memory: 50, shown: ['80%', '50%'], tone: 'text-amber-400' },
    { cpu: 81, memory: 50, shown: ['81%', '50%'], tone: 'text-rose-400' },
  ])('CPU $cpu and memory $memory show $shown in $tone', ({ cpu, memory, shown, tone }) => {
    const view = render(<SystemStatsWidget />);
    setStore({ metrics: reading(cpu, memory) });
    const f = figures(view.container);
    expect([f.cpu, f.memory]).toEqual(shown);
    expect(f.cpuClass).toContain(tone);
    expect(screen.getByTitle(`CPU: ${shown[0]} | RAM: ${shown[1]}`)).toBeTruthy();
  });

  it('a value above 100 fills its bar and no more', () => {
    const view = render(<SystemStatsWidget />);
    setStore({ metrics: reading(130, 20) });
    const bars = Array.from(view.container.querySelectorAll<HTMLElement>('[style]')).map((b) => b.style.width);
    expect(bars).toEqual(['100%', '20%']);
  });

  it('uses the store action, which asks the fullscreen check before the reading', async () => {
    useDockStore.setState({ updateMetrics: useDockStore.getInitialState().updateMetrics });
    render(<SystemStatsWidget />);
    await advance(10);
    // Outside the shell the sample reading lands in the store: between 18 and 63 %.
    const cpu = Number(document.querySelector('[data-figure="cpu"]')!.textContent!.replace('%', ''));
    expect(cpu).toBeGreaterThanOrEqual(18);
    expect(cpu).toBeLessThanOrEqual(63);
    expect(document.querySelector('[data-figure="memory"]')!.textContent).toBe('51%');
  });
});
