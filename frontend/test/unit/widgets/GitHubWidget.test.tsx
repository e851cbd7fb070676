import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { nativeApi } from '../../../src/native/nativeApi';
import { DEFAULT_GITHUB_USERNAME } from '../../../src/rules/settings';
import type { GitHubContributionsPayload } from '../../../src/types';
import { GitHubWidget } from '../../../src/widgets/GitHubWidget';
import { advance, deferred, expectLogged, setStore, settle, widgetTestSetup } from './support';

widgetTestSetup(() => ({ githubUsername: 'ana' }));

const HALF_HOUR = 1_800_000;
const weeks = (n: number, level = 1) => Array.from({ length: n }, () => [level, level, level, level]);
const payload = (username: string, total: number, w = weeks(9)): GitHubContributionsPayload => ({
  total_contributions: total,
  weeks: w,
  username,
});

const link = () => screen.getByRole('link');
const total = () => document.querySelector('[data-figure="total"]')!.textContent;
const grid = () =>
  Array.from(document.querySelectorAll('[data-week]'), (w) =>
    Array.from(w.children, (d) => Number(d.getAttribute('data-level'))),
  );

describe('GitHubWidget', () => {
  it('asks for the user at mount and every 30 minutes, and never after unmount', async () => {
    const ask = vi.spyOn(nativeApi, 'getGitHubContributions').mockResolvedValue(payload('ana', 1234));
    const view = render(<GitHubWidget />);
    await settle();
    expect(ask).toHaveBeenCalledTimes(1);
    expect(ask).toHaveBeenLastCalledWith('ana');
    expect(total()).toBe('1.234');
    await advance(HALF_HOUR - 1);
    expect(ask).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(ask).toHaveBeenCalledTimes(2);
    view.unmount();
    await advance(3 * HALF_HOUR);
    expect(ask).toHaveBeenCalledTimes(2);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a new user name asks at once and restarts the period', async () => {
    const ask = vi.spyOn(nativeApi, 'getGitHubContributions').mockImplementation(async (u) => payload(u!, 5));
    render(<GitHubWidget />);
    await advance(1_000_000);
    setStore({ githubUsername: 'bia' });
    await settle();
    expect(ask).toHaveBeenLastCalledWith('bia');
    expect(ask).toHaveBeenCalledTimes(2);
    await advance(HALF_HOUR - 1);
    expect(ask).toHaveBeenCalledTimes(2);
    await advance(1);
    expect(ask).toHaveBeenCalledTimes(3);
  });

  it('strips a leading "@" from the user name', async () => {
    setStore({ githubUsername: '@@carla' });
    const ask = vi.spyOn(nativeApi, 'getGitHubContributions').mockReturnValue(new Promise(() => undefined));
    render(<GitHubWidget />);
    await settle();
    expect(ask).toHaveBeenCalledWith('carla');
    expect(link().title).toBe('GitHub: @carla | 0 contribuições no último ano');
    expect(link().getAttribute('href')).toBe('https://github.com/carla');
  });

  it("a late reply for the previous user never replaces the current user's grid", async () => {
    const forAna = deferred<GitHubContributionsPayload>();
    const forBia = deferred<GitHubContributionsPayload>();
    vi.spyOn(nativeApi, 'getGitHubContributions').mockImplementation((u) =>
      u === 'ana' ? forAna.promise : forBia.promise,
    );
    render(<GitHubWidget />);
    await settle();
    setStore({ githubUsername: 'bia' });
    await settle();
    forBia.resolve(payload('bia', 7, weeks(9, 2)));
    await settle();
    forAna.resolve(payload('ana', 999, weeks(9, 4)));
    await settle();
    expect(total()).toBe('7');
    expect(link().title).toBe('GitHub: @bia | 7 contribuições no último ano');
    expect(
      grid()
        .flat()
        .every((l) => l === 2),
    ).toBe(true);
  });

  it("shows the new user's empty grid until its own reply comes", async () => {
    vi.spyOn(nativeApi, 'getGitHubContributions').mockImplementation((u) =>
      u === 'ana' ? Promise.resolve(payload('ana', 300, weeks(9, 3))) : new Promise(() => undefined),
    );
    render(<GitHubWidget />);
    await settle();
    expect(total()).toBe('300');
    setStore({ githubUsername: 'bia' });
    await settle();
    expect(total()).toBe('...');
    expect(grid().flat()).toEqual(Array(36).fill(0));
    expect(link().title).toBe('GitHub: @bia | 0 contribuições no último ano');
  });

  it('a failure is logged and the grid on show stays', async () => {
    expectLogged();
    const ask = vi.spyOn(nativeApi, 'getGitHubContributions').mockRejectedValue('Nome de usuário GitHub inválido');
    render(<GitHubWidget />);
    await settle();
    expect(console.error).toHaveBeenCalledWith(
      'Erro ao carregar contribuições do GitHub:',
      'Nome de usuário GitHub inválido',
    );
    expect(total()).toBe('0');
    expect(grid().flat()).toEqual(Array(36).fill(0));
    ask.mockResolvedValueOnce(payload('ana', 12));
    await advance(HALF_HOUR);
    expect(total()).toBe('12');
    ask.mockRejectedValueOnce('rede');
    await advance(HALF_HOUR);
    expect(total()).toBe('12');
  });

  it('shows "..." while the first answer is on its way', async () => {
    const answer = deferred<GitHubContributionsPayload>();
    vi.spyOn(nativeApi, 'getGitHubContributions').mockReturnValue(answer.promise);
    render(<GitHubWidget />);
    await settle();
    expect(total()).toBe('...');
    answer.resolve(payload('ana', 0));
    await settle();
    expect(total()).toBe('0');
  });

  it.each([
    { name: 'nine weeks', weeks: weeks(9), columns: 9 },
    { name: 'fewer weeks show fewer columns', weeks: weeks(3), columns: 3 },
    { name: 'only the first nine of more', weeks: weeks(12), columns: 9 },
  ])('$name', async ({ weeks: w, columns }) => {
    vi.spyOn(nativeApi, 'getGitHubContributions').mockResolvedValue(payload('ana', 1, w));
    render(<GitHubWidget />);
    await settle();
    expect(grid()).toHaveLength(columns);
  });

  it('a week shows as many squares as it has levels, each level in its shade', async () => {
    const w = [[0, 1, 2, 3, 4], [7, 2], ...weeks(7, 0)];
    vi.spyOn(nativeApi, 'getGitHubContributions').mockResolvedValue(payload('ana', 1, w));
    render(<GitHubWidget />);
    await settle();
    expect(grid().slice(0, 2)).toEqual([
      [0, 1, 2, 3, 4],
      [7, 2],
    ]);
    const squares = Array.from(
      document.querySelectorAll('[data-week="0"] > *, [data-week="1"] > *'),
      (s) => s.className,
    );
    expect(squares[0]).toContain('bg-white/10');
    expect(squares[1]).toContain('bg-emerald-800/90');
    expect(squares[4]).toContain('shadow-[0_0_6px');
    expect(squares[5]).toContain('bg-white/10'); // level 7
  });

  it('links to the profile in a new window without a referrer', async () => {
    vi.spyOn(nativeApi, 'getGitHubContributions').mockResolvedValue(payload('ana', 49));
    render(<GitHubWidget />);
    await settle();
    expect(link().getAttribute('target')).toBe('_blank');
    expect(link().getAttribute('rel')).toContain('noreferrer');
    expect(link().getAttribute('href')).toBe('https://github.com/ana');
    expect(screen.getByText('@ana')).toBeTruthy();
  });

  it('an empty setting falls back to the built-in user', async () => {
    setStore({ githubUsername: '' });
    const ask = vi.spyOn(nativeApi, 'getGitHubContributions').mockReturnValue(new Promise(() => undefined));
    render(<GitHubWidget />);
    await settle();
    expect(ask).toHaveBeenCalledWith(DEFAULT_GITHUB_USERNAME);
  });
});
