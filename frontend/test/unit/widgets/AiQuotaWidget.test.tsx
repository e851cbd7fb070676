import { render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { nativeApi } from '../../../src/native/nativeApi';
import { sampleAIQuotas } from '../../../src/native/sampleData';
import type { AIQuotaInfo, AsSent } from '../../../src/types';
import { AiQuotaWidget } from '../../../src/widgets/AiQuotaWidget';
import { advance, deferred, expectLogged, settle, user, widgetTestSetup } from './support';

widgetTestSetup();

const tile = () => screen.getByRole('button', { name: /Reseta em/ });
const shownName = () => /^Cotas de IA: (.*) \(/.exec(tile().title)![1];
const panel = () => screen.getByRole('dialog', { name: 'Cotas de IA & Modelos' });
const quota = (id: string, over: Partial<AsSent<AIQuotaInfo>> = {}): AsSent<AIQuotaInfo> => ({
  id,
  name: id,
  used_requests: 1,
  total_requests: 10,
  used_percentage: 10,
  resets_in: '1h',
  status: 'ok',
  cost_estimate_usd: null,
  source: 'auto',
  ...over,
});

describe('AiQuotaWidget', () => {
  it('shows the three placeholder entries until the first reply', () => {
    vi.spyOn(nativeApi, 'getAIQuotas').mockReturnValue(new Promise(() => undefined));
    render(<AiQuotaWidget />);
    expect(tile().title).toBe('Cotas de IA: Claude Code (76% usado). Clique para ver todos os provedores.');
    expect(tile().textContent).toBe('Claude Code76%Reseta em 2h 45m');
  });

  it('asks at mount and every 30 s; only a non-empty list replaces the entries', async () => {
    expectLogged();
    const ask = vi.spyOn(nativeApi, 'getAIQuotas').mockResolvedValue(sampleAIQuotas());
    const view = render(<AiQuotaWidget />);
    await settle();
    expect(ask).toHaveBeenCalledTimes(1);
    expect(shownName()).toBe('Claude Code (WSL)');
    ask.mockResolvedValueOnce([]);
    await advance(30_000);
    expect(ask).toHaveBeenCalledTimes(2);
    ask.mockResolvedValueOnce(null as unknown as AIQuotaInfo[]);
    await advance(30_000);
    ask.mockRejectedValueOnce('falhou');
    await advance(30_000);
    expect(console.error).toHaveBeenCalledWith('Erro ao buscar cotas de IA:', 'falhou');
    await user().click(tile());
    expect(within(panel()).getAllByRole('listitem')).toHaveLength(4);
    view.unmount();
    await advance(120_000);
    expect(ask).toHaveBeenCalledTimes(4);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('rotates every 5 s through the list and back to the first', async () => {
    vi.spyOn(nativeApi, 'getAIQuotas').mockReturnValue(new Promise(() => undefined));
    render(<AiQuotaWidget />);
    const seen = [shownName()];
    for (let i = 0; i < 3; i++) {
      await advance(4999);
      expect(shownName()).toBe(seen[seen.length - 1]);
      await advance(1);
      seen.push(shownName());
    }
    expect(seen).toEqual(['Claude Code', 'Cursor Pro', 'OpenAI Codex', 'Claude Code']);
  });

  it('one entry does not rotate', async () => {
    vi.spyOn(nativeApi, 'getAIQuotas').mockResolvedValue([quota('solo')]);
    render(<AiQuotaWidget />);
    await settle();
    // Only the 30-second poll is left.
    expect(vi.getTimerCount()).toBe(1);
    await advance(20_000);
    expect(shownName()).toBe('solo');
  });

  it('a new list length restarts the rotation without resetting the index; past the end shows the first', async () => {
    const first = deferred<AsSent<AIQuotaInfo>[]>();
    vi.spyOn(nativeApi, 'getAIQuotas').mockReturnValue(first.promise);
    render(<AiQuotaWidget />);
    await advance(12_000);
    expect(shownName()).toBe('OpenAI Codex'); // index 2
    first.resolve([quota('a'), quota('b')]);
    await settle();
    expect(shownName()).toBe('a'); // index 2 lies past the two entries
    await advance(4999); // the rotation restarted with the new length
    expect(shownName()).toBe('a');
    await advance(1); // (2 + 1) % 2
    expect(shownName()).toBe('b');
  });

  it.each([
    { over: { used_percentage: 120, status: 'exceeded' }, bar: 'bg-rose-400', width: '100%', badge: 'text-rose-300' },
    { over: { used_percentage: 80, status: 'warning' }, bar: 'bg-amber-400', width: '80%', badge: 'text-amber-300' },
    {
      over: { used_percentage: 24, status: 'whatever' },
      bar: 'bg-emerald-400',
      width: '24%',
      badge: 'text-emerald-300',
    },
  ])('$over.used_percentage % with status $over.status', async ({ over, bar, width, badge }) => {
    vi.spyOn(nativeApi, 'getAIQuotas').mockResolvedValue([quota('x', over)]);
    render(<AiQuotaWidget />);
    await settle();
    const fill = tile().querySelector<HTMLElement>('[style]')!;
    expect(fill.className).toContain(bar);
    expect(fill.style.width).toBe(width);
    expect(within(tile()).getByText(`${over.used_percentage}%`).className).toContain(badge);
  });

  it('the panel opens from the tile, lists every entry and closes with "Fechar" or the tile', async () => {
    const u = user();
    vi.spyOn(nativeApi, 'getAIQuotas').mockResolvedValue([
      quota('cursor', {
        name: 'Cursor Pro',
        used_requests: 485,
        total_requests: 500,
        status: 'exceeded',
        cost_estimate_usd: 19.9,
      }),
      quota('free', { name: 'Grátis', cost_estimate_usd: null }),
    ]);
    render(<AiQuotaWidget />);
    await settle();
    await u.click(tile());
    expect(tile().className).toContain('bg-purple-500/20');
    expect(panel().className).toContain('right-0');
    const [paid, free] = within(panel()).getAllByRole('listitem');
    expect(paid.textContent).toContain('485/500 reqs');
    expect(paid.textContent).toContain('Gasto: $19.90');
    expect(within(paid).getByLabelText('Cota excedida')).toBeTruthy();
    expect(free.textContent).not.toContain('Gasto');
    expect(within(free).queryByLabelText('Cota excedida')).toBeNull();
    expect(within(panel()).getByText('Sincronizado localmente (zero envio de chaves)')).toBeTruthy();
    await u.click(within(panel()).getByRole('button', { name: 'Fechar' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await u.click(tile());
    await u.click(tile());
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
