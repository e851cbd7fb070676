// Default answers of the scripted native side. A case overrides any of them.
import { crc32, deflateSync } from 'node:zlib';

export const workspaces = () => [
  {
    id: 'work',
    name: 'Trabalho',
    color: '#3b82f6',
    pinned_apps: [{ id: 'term', name: 'Terminal', exec_path: 'wt.exe', icon_name: 'Terminal', is_running: false }],
    widgets: [{ id: 'clock-1', widget_type: 'clock', size: 'tile', title: 'Relógio' }],
  },
  { id: 'personal', name: 'Pessoal', color: '#10b981', pinned_apps: [], widgets: [] },
];

export const config = () => ({
  theme: 'glass',
  auto_hide: false,
  bar_position: 'bottom',
  icon_size: 48,
  autostart: false,
  github_username: 'octocat',
  weather_city: 'São Paulo',
  pomodoro_minutes: 25,
  pause_in_fullscreen: null,
  auto_update_on_restart: null,
  shortcuts: null,
  workspaces: workspaces(),
});

export const library = () => ({
  clips: [{ id: 'clip-1', content: 'olá', clip_type: 'text', pinned: false, timestamp: '10:00' }],
  collections: [],
});

/** A clip record as the native side sends it. */
export const clip = (id, extra = {}) => ({
  id,
  content: `texto ${id}`,
  clip_type: 'text',
  pinned: false,
  timestamp: '09:00',
  ...extra,
});

/** The four quota entries, as the native side sends them: more than the quota panel's list shows at once. */
export const QUOTAS = [
  ['claude', 'Claude Code', 38, 50, 76, '2h 45m', 'warning', 4.2],
  ['cursor', 'Cursor Pro', 485, 500, 97, '42m', 'exceeded', 19.9],
  ['openai', 'OpenAI Codex', 120, 500, 24, '1d 12h', 'ok', 1.85],
  ['gemini', 'Gemini 1.5 Pro', 14, 100, 14, '5h 10m', 'ok', 0.45],
].map(([id, name, used_requests, total_requests, used_percentage, resets_in, status, cost_estimate_usd]) => ({
  id,
  name,
  used_requests,
  total_requests,
  used_percentage,
  resets_in,
  status,
  cost_estimate_usd,
  source: 'auto',
}));

/** The clipboard widget's button on the bar, by its tooltip. */
export const CLIPBOARD_TOOLTIP = 'Clipboard Inteligente, OCR & Inline Shortcuts (Ctrl+Alt+V p/ Quick Paste)';

/** Waits for the dock page in front, its library loaded and its bar drawn. */
export async function docked(ctx) {
  await ctx.page.bringToFront();
  await ctx.waitForCalls('load_clipboard_library');
  await ctx.page.getByRole('button', { name: 'Ajustes do Norvix Dock' }).waitFor();
}

/** Page options for a dock whose first workspace holds the clipboard widget. */
export function clipboardDock({ clips, barPosition = 'bottom', answers = {} }) {
  const ws = workspaces();
  ws[0].widgets = [{ id: 'clip-1', widget_type: 'clipboard', size: 'tile', title: 'Clipboard' }];
  return {
    label: 'main',
    permissions: ['clipboard-read', 'clipboard-write'],
    answers: {
      load_config: { reply: { ...config(), bar_position: barPosition, workspaces: ws } },
      get_workspaces: { reply: ws },
      load_clipboard_library: { reply: { clips, collections: [] } },
      list_open_windows: { reply: [] },
      ...answers,
    },
  };
}

/** Answers: { reply } resolves, { reject } rejects; a function gets (args, call). */
export const defaultAnswers = () => ({
  load_config: { reply: config() },
  get_workspaces: { reply: workspaces() },
  load_clipboard_library: { reply: library() },
  check_fullscreen_app: { reply: false },
  get_cursor_in_window: { reply: null },
});

/** A PNG of width x height in shades of grey, as a data URL: a screenshot-sized preview. */
export function pngDataUrl(width, height) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 0, 0, 0, 0], 8); // 8-bit greyscale
  const rows = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y++) rows.fill(y % 256, y * (width + 1) + 1, (y + 1) * (width + 1));
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}
