import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { nativeApi } from '../../../src/native/nativeApi';
import type { MediaTrackInfo } from '../../../src/types';
import { MediaPlayerWidget } from '../../../src/widgets/MediaPlayerWidget';
import { advance, expectLogged, settle, user, widgetTestSetup } from './support';

widgetTestSetup();

const track = (title: string, is_playing = true): MediaTrackInfo => ({
  title,
  artist: 'Artista',
  is_playing,
  progress_percent: 50,
});

function spies(first: MediaTrackInfo = track('Faixa 1')) {
  const getMediaTrack = vi.spyOn(nativeApi, 'getMediaTrack').mockResolvedValue(first);
  const sendMediaCommand = vi.spyOn(nativeApi, 'sendMediaCommand').mockResolvedValue(undefined);
  return { getMediaTrack, sendMediaCommand };
}

const shownTitle = () => document.querySelector('[title]')!.getAttribute('title');

describe('MediaPlayerWidget', () => {
  it('starts on the placeholder track, playing at 45 %', () => {
    vi.spyOn(nativeApi, 'getMediaTrack').mockReturnValue(new Promise(() => undefined));
    const view = render(<MediaPlayerWidget />);
    expect(screen.getByRole('button', { name: 'Pausar' })).toBeTruthy();
    expect(view.container.querySelector<HTMLElement>('[style]')!.style.width).toBe('45%');
  });

  it('asks for the track at mount and every 5 s, and never after unmount', async () => {
    const { getMediaTrack } = spies();
    const view = render(<MediaPlayerWidget />);
    await settle();
    expect(getMediaTrack).toHaveBeenCalledTimes(1);
    expect(shownTitle()).toBe('Faixa 1 - Artista');
    await advance(5000);
    expect(getMediaTrack).toHaveBeenCalledTimes(2);
    view.unmount();
    await advance(20_000);
    expect(getMediaTrack).toHaveBeenCalledTimes(2);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('ignores a reply without a title and keeps the track on a failure', async () => {
    expectLogged();
    const { getMediaTrack } = spies();
    render(<MediaPlayerWidget />);
    await settle();
    getMediaTrack.mockResolvedValueOnce(track(''));
    await advance(5000);
    expect(shownTitle()).toBe('Faixa 1 - Artista');
    getMediaTrack.mockRejectedValueOnce('sem player');
    await advance(5000);
    expect(shownTitle()).toBe('Faixa 1 - Artista');
    expect(console.error).toHaveBeenCalledWith('Erro ao ler mídia:', 'sem player');
  });

  it('previous and next send their command, then read the track once and show it', async () => {
    const { getMediaTrack, sendMediaCommand } = spies();
    const u = user();
    render(<MediaPlayerWidget />);
    await settle();
    getMediaTrack.mockResolvedValueOnce(track('Anterior'));
    await u.click(screen.getByRole('button', { name: 'Anterior' }));
    await settle();
    expect(sendMediaCommand).toHaveBeenLastCalledWith('prev');
    expect(getMediaTrack).toHaveBeenCalledTimes(2);
    expect(shownTitle()).toBe('Anterior - Artista');
    getMediaTrack.mockResolvedValueOnce(track('Seguinte'));
    await u.click(screen.getByRole('button', { name: 'Próxima' }));
    await settle();
    expect(sendMediaCommand).toHaveBeenLastCalledWith('next');
    expect(getMediaTrack).toHaveBeenCalledTimes(3);
    expect(shownTitle()).toBe('Seguinte - Artista');
  });

  it('play/pause flips at once, sends play_pause and does not read the track', async () => {
    const { getMediaTrack, sendMediaCommand } = spies();
    const u = user();
    render(<MediaPlayerWidget />);
    await settle();
    await u.click(screen.getByRole('button', { name: 'Pausar' }));
    expect(screen.getByRole('button', { name: 'Reproduzir' })).toBeTruthy();
    expect(sendMediaCommand).toHaveBeenCalledWith('play_pause');
    await settle();
    expect(getMediaTrack).toHaveBeenCalledTimes(1);
    // The next poll brings the player's own state.
    getMediaTrack.mockResolvedValueOnce(track('Faixa 1', true));
    await advance(5000);
    expect(screen.getByRole('button', { name: 'Pausar' })).toBeTruthy();
  });
});
