import { GitBranch } from 'lucide-react';
import { useState } from 'react';
import { usePolling } from '../hooks/usePolling';
import { nativeApi } from '../native/nativeApi';
import { DEFAULT_GITHUB_USERNAME, GITHUB_PROFILE_URL } from '../rules/settings';
import { contributionShade, formatCount, githubUser } from '../rules/widgetFormats';
import { useDockStore } from '../stores/dockStore';
import type { GitHubContributionsPayload } from '../types';
import { tileClass } from './WidgetFrame';

const SHADES = [
  'bg-white/10',
  'bg-emerald-800/90',
  'bg-emerald-600',
  'bg-emerald-500',
  'bg-emerald-400 shadow-[0_0_6px_rgba(52,211,153,0.6)]',
] as const;

function emptyPayload(username: string): GitHubContributionsPayload {
  return { total_contributions: 0, weeks: Array.from({ length: 9 }, () => [0, 0, 0, 0]), username };
}

/** Nine weeks of a GitHub user's contributions; the whole tile links to the profile. */
export function GitHubWidget() {
  const user = githubUser(
    useDockStore((s) => s.githubUsername),
    DEFAULT_GITHUB_USERNAME,
  );
  // A reply belongs to the user it was asked for; another user's grid is never shown.
  const [shown, setShown] = useState<{ user: string; payload: GitHubContributionsPayload } | null>(null);
  const [loading, setLoading] = useState(false);

  usePolling({
    request: () => {
      setLoading(true);
      return nativeApi.getGitHubContributions(user).catch((err: unknown) => {
        console.error('Erro ao carregar contribuições do GitHub:', err);
        return null;
      });
    },
    onReply: (reply) => {
      setLoading(false);
      if (reply) setShown({ user, payload: reply });
    },
    periodMs: 1_800_000,
    key: [user],
  });

  const payload = shown?.user === user ? shown.payload : emptyPayload(user);
  const { total_contributions: total, username } = payload;
  return (
    <a
      href={`${GITHUB_PROFILE_URL}/${encodeURIComponent(username)}`}
      target="_blank"
      rel="noopener noreferrer"
      title={`GitHub: @${username} | ${total} contribuições no último ano`}
      className={tileClass(null, 'flex items-center gap-2 px-2')}
    >
      <span className="flex min-w-[70px] flex-col leading-tight">
        <span className="flex items-center gap-1">
          <span className="text-sm font-bold tabular-nums" data-figure="total">
            {loading && total === 0 ? '...' : formatCount(total)}
          </span>
          <span className="flex h-3.5 w-3.5 items-center justify-center rounded-full bg-white/15">
            <GitBranch size={9} aria-hidden />
          </span>
        </span>
        <span className="max-w-[80px] truncate text-[10px] text-white/60">@{username}</span>
      </span>
      <span className="flex gap-[3px] rounded-lg bg-black/40 p-1.5" role="img" aria-label="Contribuições recentes">
        {payload.weeks.slice(0, 9).map((week, w) => (
          <span key={w} className="flex flex-col gap-[3px]" data-week={w}>
            {week.map((level, d) => (
              <span
                key={d}
                data-level={level}
                className={`h-1.5 w-1.5 rounded-[1.5px] ${SHADES[contributionShade(level)]}`}
              />
            ))}
          </span>
        ))}
      </span>
    </a>
  );
}
