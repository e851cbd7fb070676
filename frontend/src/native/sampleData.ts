// What the page shows outside the shell, and when a native call fails.
// Every getter returns a fresh copy so callers may change what they get.
import type {
  AIQuotaInfo,
  ClipboardImageResult,
  ClipboardLibraryData,
  GitHubContributionsPayload,
  MediaTrackInfo,
  MonitorInfo,
  SystemMetrics,
  UpdateInfo,
  WindowInfo,
  Workspace,
} from '../types';
import { APP_VERSION, DEFAULT_GITHUB_USERNAME, REPOSITORY_PAGE_URL, UPDATE_PAGE_URL } from '../rules/settings';

export function sampleWorkspaces(): Workspace[] {
  return [
    {
      id: 'work',
      name: 'Trabalho',
      color: '#3b82f6',
      pinned_apps: [
        { id: 'browser', name: 'Navegador', exec_path: 'chrome.exe', icon_name: 'Globe', is_running: true },
        { id: 'code', name: 'VS Code', exec_path: 'code.exe', icon_name: 'Code2', is_running: true },
        { id: 'terminal', name: 'Terminal', exec_path: 'wt.exe', icon_name: 'Terminal', is_running: false },
      ],
      widgets: [
        { id: 'terminal-1', widget_type: 'terminal', size: 'tile', title: 'Mini Terminal' },
        { id: 'ai-1', widget_type: 'ai-quota', size: 'wide', title: 'Cotas de IA' },
        { id: 'clock-1', widget_type: 'clock', size: 'tile', title: 'Relógio' },
        { id: 'sys-1', widget_type: 'system-stats', size: 'tile', title: 'Atividade' },
        { id: 'github-1', widget_type: 'github', size: 'wide', title: 'GitHub' },
        { id: 'pomodoro-1', widget_type: 'pomodoro', size: 'tile', title: 'Pomodoro' },
      ],
    },
    {
      id: 'personal',
      name: 'Pessoal',
      color: '#10b981',
      pinned_apps: [
        { id: 'browser', name: 'Navegador', exec_path: 'chrome.exe', icon_name: 'Globe', is_running: false },
        { id: 'music', name: 'Spotify', exec_path: 'spotify.exe', icon_name: 'Music', is_running: true },
        { id: 'chat', name: 'Discord', exec_path: 'discord.exe', icon_name: 'MessageSquare', is_running: false },
      ],
      widgets: [
        { id: 'terminal-2', widget_type: 'terminal', size: 'tile', title: 'Mini Terminal' },
        { id: 'weather-1', widget_type: 'weather', size: 'wide', title: 'Clima' },
        { id: 'media-1', widget_type: 'media-player', size: 'wide', title: 'Tocando Agora' },
        { id: 'drop-1', widget_type: 'drop-zone', size: 'tile', title: 'Prateleira' },
      ],
    },
  ];
}

export function sampleLibrary(): ClipboardLibraryData {
  return {
    clips: [
      {
        id: 'clip-default-1',
        content: `Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: ${REPOSITORY_PAGE_URL}`,
        clip_type: 'text',
        pinned: true,
        timestamp: 'Fixo',
        shortcut: ';welcome',
        collection_id: 'templates',
      },
      {
        id: 'clip-default-2',
        content: 'npm run build:desktop',
        clip_type: 'code',
        pinned: false,
        timestamp: 'Recente',
        shortcut: ';build',
        collection_id: 'wsl',
      },
      {
        id: 'clip-default-3',
        content: '#06B6D4',
        clip_type: 'color',
        pinned: false,
        timestamp: 'Recente',
        shortcut: ';cyan',
      },
    ],
    collections: [
      { id: 'wsl', name: 'Comandos WSL & Dev', color: '#06B6D4' },
      { id: 'templates', name: 'Respostas & Templates', color: '#F59E0B' },
      { id: 'prompts', name: 'Prompts de IA', color: '#A855F7' },
    ],
  };
}

export function sampleMetrics(): SystemMetrics {
  return {
    cpu_usage: Math.round(18 + Math.random() * 45),
    memory_used_mb: 8400,
    memory_total_mb: 16384,
    memory_percentage: 51.2,
  };
}

export function sampleOpenWindows(): WindowInfo[] {
  return [
    { id: 101, title: 'Google Chrome', process_name: 'chrome.exe', is_minimized: false },
    { id: 102, title: 'Visual Studio Code', process_name: 'code.exe', is_minimized: false },
  ];
}

export function sampleAIQuotas(): AIQuotaInfo[] {
  return [
    {
      id: 'claude',
      name: 'Claude Code (WSL)',
      used_requests: 38,
      total_requests: 50,
      used_percentage: 76,
      resets_in: '2h 45m',
      status: 'warning',
      cost_estimate_usd: 4.2,
      source: 'wsl',
    },
    {
      id: 'cursor',
      name: 'Cursor Pro',
      used_requests: 485,
      total_requests: 500,
      used_percentage: 97,
      resets_in: '42m',
      status: 'exceeded',
      cost_estimate_usd: 19.9,
      source: 'windows',
    },
    {
      id: 'openai',
      name: 'OpenAI Codex',
      used_requests: 120,
      total_requests: 500,
      used_percentage: 24,
      resets_in: '1d 12h',
      status: 'ok',
      cost_estimate_usd: 1.85,
      source: 'auto',
    },
    {
      id: 'gemini',
      name: 'Gemini 1.5 Pro',
      used_requests: 14,
      total_requests: 100,
      used_percentage: 14,
      resets_in: '5h 10m',
      status: 'ok',
      cost_estimate_usd: 0.45,
      source: 'auto',
    },
  ];
}

export function sampleMediaTrack(): MediaTrackInfo {
  return { title: 'Lo-fi para Programar', artist: 'Norvix Radio', is_playing: true, progress_percent: 45 };
}

export function sampleMonitors(): MonitorInfo[] {
  return [{ index: 0, name: 'Tela 1 (Principal)', width: 1920, height: 1080, is_current: true }];
}

export function sampleContributions(username?: string | null): GitHubContributionsPayload {
  const weeks = Array.from({ length: 9 }, () => [0, 0, 0, 0]);
  weeks[8][2] = 3;
  return { total_contributions: 49, weeks, username: username || DEFAULT_GITHUB_USERNAME };
}

export function sampleUpdateInfo(): UpdateInfo {
  return {
    current_version: APP_VERSION,
    latest_version: APP_VERSION,
    has_update: false,
    release_notes: 'Você está usando a versão mais recente.',
    page_url: UPDATE_PAGE_URL,
    auto_update_enabled: false,
  };
}

export function sampleImageCapture(): ClipboardImageResult {
  return {
    windows_path: 'C:\\Users\\Talmor\\AppData\\Local\\Temp\\norvix-clips\\clip-demo.png',
    wsl_path: '/mnt/c/Users/Talmor/AppData/Local/Temp/norvix-clips/clip-demo.png',
    data_url: '',
    dimensions: '1920x1080',
  };
}

export const SAMPLE_OCR_TEXT = [
  'Texto extraído via OCR (Simulação):',
  'docker ps -a',
  "Error: EACCES: permission denied, open '/var/run/docker.sock'",
].join('\n');
