import { Music, Pause, Play, SkipBack, SkipForward } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { usePolling } from '../hooks/usePolling';
import { nativeApi } from '../native/nativeApi';
import { sampleMediaTrack } from '../native/sampleData';
import type { MediaTrackInfo } from '../types';
import { IconButton, Meter, tileClass } from './WidgetFrame';

function readTrack(): Promise<MediaTrackInfo | null> {
  return nativeApi.getMediaTrack().catch((err: unknown) => {
    console.error('Erro ao ler mídia:', err);
    return null;
  });
}

function sameTrack(a: MediaTrackInfo, b: MediaTrackInfo): boolean {
  return (
    a.title === b.title &&
    a.artist === b.artist &&
    a.is_playing === b.is_playing &&
    a.progress_percent === b.progress_percent
  );
}

/** The player's current track with previous, play/pause and next. */
export function MediaPlayerWidget() {
  const [track, setTrack] = useState<MediaTrackInfo>(sampleMediaTrack);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // A reply without a title says nothing about the player; the track on show stays.
  const take = useCallback((next: MediaTrackInfo | null) => {
    if (next?.title) setTrack((prev) => (sameTrack(prev, next) ? prev : next));
  }, []);
  usePolling({ request: readTrack, onReply: take, periodMs: 5000 });

  const skip = async (command: 'prev' | 'next') => {
    await nativeApi.sendMediaCommand(command);
    const next = await readTrack();
    if (mounted.current) take(next);
  };

  const playPause = () => {
    // Flipped at once; the next poll brings the player's own state.
    setTrack((t) => ({ ...t, is_playing: !t.is_playing }));
    void nativeApi.sendMediaCommand('play_pause');
  };

  return (
    <div
      title={`${track.title} - ${track.artist}`}
      className={tileClass(null, 'flex min-w-[210px] items-center gap-2 px-2')}
    >
      <div
        className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-lg bg-gradient-to-br from-pink-500 to-rose-600 ${
          track.is_playing ? 'animate-pulse-stepped' : ''
        }`}
      >
        <Music size={16} aria-hidden />
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <span className="truncate text-[11px] font-semibold leading-tight">{track.title}</span>
        <span className="truncate text-[10px] leading-tight text-white/60">{track.artist}</span>
        <Meter percent={track.progress_percent} className="bg-pink-400" durationMs={300} />
      </div>
      <div className="flex shrink-0 items-center">
        <IconButton label="Anterior" onClick={() => void skip('prev')} className="h-6 w-6">
          <SkipBack size={13} aria-hidden />
        </IconButton>
        <IconButton label={track.is_playing ? 'Pausar' : 'Reproduzir'} onClick={playPause} className="h-7 w-7">
          {track.is_playing ? <Pause size={15} aria-hidden /> : <Play size={15} aria-hidden />}
        </IconButton>
        <IconButton label="Próxima" onClick={() => void skip('next')} className="h-6 w-6">
          <SkipForward size={13} aria-hidden />
        </IconButton>
      </div>
    </div>
  );
}
