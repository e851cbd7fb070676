import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useReadingsStore } from '../../../src/stores/readingsStore';
import type { SystemMetrics } from '../../../src/types';
import { SystemStatsWidget } from '../../../src/widgets/SystemStatsWidget';
import { advance, deferred, setReadings, settle, widgetTestSetup } from './support';

const updateMetrics = vi.fn(async () => undefined);
widgetTestSetup(
  () => ({}),
  () => {
    updateMetrics.mockReset().mockResolvedValue(undefined);
    return { updateMetrics };
  },
);

const reading = (cpu: number, memory: number): SystemMetrics => ({
  cpu_usage: cpu,
  memory_used_mb: 1,
  memory_total_mb: 2,
  memory_percentage: memory,
});

/** The two figures the tile shows, top row (CPU) first, and its tooltip. */
function figures() {
  const tile = screen.getByTitle(/^CPU: /);
  const [cpu, memory] = tile.textContent!.match(/\d+%/g)!;
  return { cpu, memory, tooltip: tile.title };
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
    render(<SystemStatsWidget />);
    expect(figures()).toEqual({ cpu: '12%', memory: '48%', tooltip: 'CPU: 12% | RAM: 48%' });
  });

  // The colour of each CPU figure: the browser rig's widget cases.
  it.each([
    { cpu: 0, memory: 0, shown: ['12%', '48%'] },
    { cpu: 60, memory: 37.5, shown: ['60%', '38%'] },
    { cpu: 60.6, memory: 50, shown: ['61%', '50%'] },
    { cpu: 80, memory: 50, shown: ['80%', '50%'] },
    { cpu: 81, memory: 50, shown: ['81%', '50%'] },
  ])('CPU $cpu and memory $memory show $shown', ({ cpu, memory, shown }) => {
    render(<SystemStatsWidget />);
    setReadings({ metrics: reading(cpu, memory) });
    expect(figures()).toEqual({ cpu: shown[0], memory: shown[1], tooltip: `CPU: ${shown[0]} | RAM: ${shown[1]}` });
  });

  it('a value above 100 fills its bar and no more', () => {
    const view = render(<SystemStatsWidget />);
    setReadings({ metrics: reading(130, 20) });
    const bars = Array.from(view.container.querySelectorAll<HTMLElement>('[style]')).map((b) => b.style.width);
    expect(bars).toEqual(['100%', '20%']);
  });

  it('uses the store action, which asks the fullscreen check before the reading', async () => {
    useReadingsStore.setState({ updateMetrics: useReadingsStore.getInitialState().updateMetrics });
    render(<SystemStatsWidget />);
    await advance(10);
    // Outside the shell the sample reading lands in the store: between 18 and 63 %.
    const { cpu, memory } = figures();
    expect(parseInt(cpu)).toBeGreaterThanOrEqual(18);
    expect(parseInt(cpu)).toBeLessThanOrEqual(63);
    expect(memory).toBe('51%');
  });
});
