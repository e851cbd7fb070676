// The contributions widget against the service layer as it runs inside and outside the shell.
// Each case loads fresh page modules, which takes a few seconds on a busy machine.
import { render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeIpc, loadPage } from '../helpers';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response('nope', { status: 500 })),
  );
});
afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__NORVIX_IPC__;
});

async function mount(ipc?: ReturnType<typeof fakeIpc>) {
  const page = await loadPage(ipc);
  const { GitHubWidget } = await import('../../../src/widgets/GitHubWidget');
  page.useDockStore.setState({ githubUsername: '@nao_existe' });
  render(<GitHubWidget />);
  return page;
}

describe('GitHubWidget with the service layer', () => {
  it('inside the shell a refused user keeps the empty grid instead of sample contributions', async () => {
    const ipc = fakeIpc({ get_github_contributions: { reject: 'Nome de usuário GitHub inválido' } });
    await mount(ipc);
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        'Erro ao carregar contribuições do GitHub:',
        'Nome de usuário GitHub inválido',
      ),
    );
    expect(ipc.calls).toEqual([{ cmd: 'get_github_contributions', args: { username: 'nao_existe' } }]);
    expect(screen.getByRole('link').title).toBe('GitHub: @nao_existe | 0 contribuições no último ano');
    expect(fetch).not.toHaveBeenCalled();
  }, 20_000);

  it('outside the shell the sample stays when the service cannot answer', async () => {
    await mount();
    await waitFor(() =>
      expect(screen.getByRole('link').title).toBe('GitHub: @nao_existe | 49 contribuições no último ano'),
    );
  }, 20_000);
});
