import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ClockWidget } from '../../../src/widgets/ClockWidget';
import { advance, setStore, user, widgetTestSetup } from './support';

widgetTestSetup();

const tile = () => screen.getByTitle('Clique para abrir o calendário');
const calendar = () => screen.getByRole('dialog', { name: 'Calendário' });

describe('ClockWidget', () => {
  it('shows the weekday, the time and the day, and follows the clock every second', async () => {
    render(<ClockWidget />);
    expect(tile()).toHaveProperty('textContent', 'SEG14:05Dia 14');
    await advance(29_000);
    expect(tile().textContent).toContain('14:05');
    await advance(1000);
    expect(tile().textContent).toContain('14:06');
  });

  it('stops its timer when unmounted', async () => {
    const view = render(<ClockWidget />);
    expect(vi.getTimerCount()).toBe(1);
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a click toggles the calendar of the current month, tinted blue while open', async () => {
    const u = user();
    render(<ClockWidget />);
    await u.click(tile());
    expect(tile().getAttribute('aria-expanded')).toBe('true');
    expect(tile().className).toContain('bg-blue-500/20');
    expect(within(calendar()).getByText('Dezembro 2026')).toBeTruthy();
    await u.click(tile());
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(tile().className).not.toContain('bg-blue-500/20');
  });

  it('lays out the month Sunday first with today marked', async () => {
    const u = user();
    const view = render(<ClockWidget />);
    await u.click(tile());
    const days = within(calendar()).getAllByRole('button', { name: /^\d+$/ });
    expect(days).toHaveLength(31);
    // 1 December 2026 is a Tuesday: two empty cells before it.
    expect(view.container.querySelectorAll('[data-empty]')).toHaveLength(2);
    const today = days.filter((d) => d.getAttribute('aria-current') === 'date');
    expect(today.map((d) => d.textContent)).toEqual(['14']);
    expect(today[0].className).toContain('bg-blue-500');
  });

  it('moves across the year boundary and starts on this month each time it opens', async () => {
    const u = user();
    render(<ClockWidget />);
    await u.click(tile());
    await u.click(screen.getByRole('button', { name: 'Próximo mês' }));
    expect(within(calendar()).getByText('Janeiro 2027')).toBeTruthy();
    expect(
      within(calendar())
        .queryAllByRole('button')
        .filter((b) => b.getAttribute('aria-current')),
    ).toHaveLength(0);
    for (let i = 0; i < 2; i++) await u.click(screen.getByRole('button', { name: 'Mês anterior' }));
    expect(within(calendar()).getByText('Novembro 2026')).toBeTruthy();
    expect(within(calendar()).getAllByRole('button', { name: /^\d+$/ })).toHaveLength(30);
    await u.click(tile());
    await u.click(tile());
    expect(within(calendar()).getByText('Dezembro 2026')).toBeTruthy();
  });

  it('a click inside the calendar stays there; the footer shows the local time', async () => {
    const u = user();
    render(<ClockWidget />);
    await u.click(tile());
    await u.click(within(calendar()).getByRole('button', { name: '3' }));
    expect(calendar()).toBeTruthy();
    expect(within(calendar()).getByText('Horário de Brasília')).toBeTruthy();
    expect(within(calendar()).getByText('14:05')).toBeTruthy();
    await advance(60_000);
    expect(within(calendar()).getByText('14:06')).toBeTruthy();
  });

  it('opens upward over a bar at the bottom and downward under a bar at the top', async () => {
    const u = user();
    render(<ClockWidget />);
    await u.click(tile());
    expect(calendar().className).toContain('bottom-16');
    expect(calendar().dataset.opens).toBe('up');
    setStore({ barPosition: 'top' });
    expect(calendar().className).toContain('top-16');
    expect(calendar().className).not.toContain('bottom-16');
    expect(calendar().dataset.opens).toBe('down');
  });

  it('only its tile closes the calendar: Escape and a press outside leave it open', async () => {
    const u = user();
    render(
      <div>
        <button type="button">fora</button>
        <ClockWidget />
      </div>,
    );
    await u.click(tile());
    await u.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeNull();
    fireEvent.mouseDown(screen.getByText('fora'));
    await u.click(screen.getByText('fora'));
    expect(screen.queryByRole('dialog')).not.toBeNull();
    await u.click(tile());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
