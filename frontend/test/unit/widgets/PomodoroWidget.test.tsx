import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { PomodoroWidget } from '../../../src/widgets/PomodoroWidget';
import { advance, setStore, user, widgetTestSetup } from './support';

widgetTestSetup();

const time = () => screen.getByTitle(/^Pomodoro: /).title.replace('Pomodoro: ', '');
const click = async (name: string) => user().click(screen.getByRole('button', { name }));

describe('PomodoroWidget', () => {
  it.each([
    [25, '25:00'],
    [0, '25:00'],
    [90, '90:00'],
  ])('%i minutes show %s', (minutes, text) => {
    setStore({ pomodoroMinutes: minutes });
    render(<PomodoroWidget />);
    expect(time()).toBe(text);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('counts down once a second while running; pausing keeps the time and play resumes', async () => {
    render(<PomodoroWidget />);
    await advance(5000);
    expect(time()).toBe('25:00');
    expect(vi.getTimerCount()).toBe(0);
    await click('Iniciar');
    await advance(999);
    expect(time()).toBe('25:00');
    await advance(1);
    expect(time()).toBe('24:59');
    await advance(49_000);
    expect(time()).toBe('24:10');
    await click('Pausar');
    await advance(10_000);
    expect(time()).toBe('24:10');
    await click('Iniciar');
    await advance(1000);
    expect(time()).toBe('24:09');
  });

  it('reset stops the timer and shows the full length', async () => {
    render(<PomodoroWidget />);
    await click('Iniciar');
    await advance(3000);
    await click('Reiniciar');
    expect(time()).toBe('25:00');
    expect(screen.getByRole('button', { name: 'Iniciar' })).toBeTruthy();
    await advance(3000);
    expect(time()).toBe('25:00');
  });

  it('at 00:00 stops and shows the full length again', async () => {
    setStore({ pomodoroMinutes: 1 });
    render(<PomodoroWidget />);
    await click('Iniciar');
    await advance(59_000);
    expect(time()).toBe('00:01');
    await advance(1000);
    expect(time()).toBe('01:00');
    expect(screen.getByRole('button', { name: 'Iniciar' })).toBeTruthy();
    await advance(5000);
    expect(time()).toBe('01:00');
  });

  it('a new length applies at once while stopped, and at the next reset while running', async () => {
    render(<PomodoroWidget />);
    setStore({ pomodoroMinutes: 50 });
    expect(time()).toBe('50:00');
    await click('Iniciar');
    await advance(2000);
    setStore({ pomodoroMinutes: 10 });
    await advance(1000);
    expect(time()).toBe('49:57');
    await click('Reiniciar');
    expect(time()).toBe('10:00');
  });

  it('leaves no timer behind when unmounted while running', async () => {
    const view = render(<PomodoroWidget />);
    await click('Iniciar');
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
