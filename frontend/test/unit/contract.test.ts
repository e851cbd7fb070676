// The page's copy of the command surface against the native side: the checked-in contract is what
// the native tool prints, the types are made from it, and every record the page makes up (sample
// data, the tests' scripted native answers, event payloads) reads with the native readers of its
// command or event.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { contractTs, nativeContractText, paths } from '../../scripts/contract.mjs';
import * as rig from '../browser/rig/fixtures.mjs';
import * as samples from '../../src/native/sampleData';
import { COMMAND_NAMES, EVENT_NAMES } from '../../src/native/contract';
import type * as Wire from '../../src/native/contract';
import type * as Page from '../../src/types';
import { useDockStore, toSavedConfig } from '../../src/stores/dockStore';
import { config as dockConfig, dockAnswers } from './dockHarness';

// The page's records narrow the native ones and add no field of their own: checked when compiling.
type SameKeys<A, B> = [Exclude<keyof A, keyof B> | Exclude<keyof B, keyof A>] extends [never] ? true : false;
type Expect<T extends true> = T;
export type PageRecordsHaveTheNativeFields = [
  Expect<SameKeys<Page.AppConfig, Wire.AppConfig>>,
  Expect<SameKeys<Page.SavedConfig, Omit<Wire.AppConfig, 'pause_in_fullscreen' | 'auto_update_on_restart'>>>,
  Expect<SameKeys<Page.Workspace, Wire.Workspace>>,
  Expect<SameKeys<Page.DockWidget, Wire.DockWidget>>,
  Expect<SameKeys<Page.ClipItem, Wire.ClipItem>>,
  Expect<SameKeys<Page.ClipboardLibraryData, Wire.ClipboardLibraryData>>,
  Expect<SameKeys<Page.AIQuotaInfo, Wire.AIQuotaInfo>>,
];

const runner = join(dirname(paths.tool), 'norvix-dock-commands');
const haveNative = existsSync(paths.tool) && existsSync(runner);
// The full suite runs after the native build and must not skip these.
const required = process.env.NORVIX_REQUIRE_NATIVE === '1';

interface Check {
  what: string;
  command?: string;
  args?: unknown;
  reply?: unknown;
  event?: string;
  payload?: unknown;
}

/** Every record the page makes up, with the command whose reply or arguments it stands for. */
function madeUpRecords(): Check[] {
  const replies: Array<[string, string, unknown]> = [
    ['sample workspaces', 'get_workspaces', samples.sampleWorkspaces()],
    ['sample library', 'load_clipboard_library', samples.sampleLibrary()],
    ['sample metrics', 'get_system_metrics', samples.sampleMetrics()],
    ['sample windows', 'list_open_windows', samples.sampleOpenWindows()],
    ['sample quotas', 'get_ai_quotas', samples.sampleAIQuotas()],
    ['sample track', 'get_media_track', samples.sampleMediaTrack()],
    ['sample displays', 'list_monitors', samples.sampleMonitors()],
    ['sample contributions', 'get_github_contributions', samples.sampleContributions()],
    ['sample update answer', 'check_for_updates', samples.sampleUpdateInfo()],
    ['sample image capture', 'save_clipboard_image_for_wsl', samples.sampleImageCapture()],
    ['sample recognised text', 'extract_image_ocr', samples.SAMPLE_OCR_TEXT],
    ['dock tests: settings', 'load_config', dockConfig()],
    ...Object.entries(dockAnswers()).map(([cmd, reply]): [string, string, unknown] => ['dock tests', cmd, reply]),
    ...Object.entries(rig.defaultAnswers()).map(([cmd, a]): [string, string, unknown] => ['browser rig', cmd, a.reply]),
    ['browser rig: settings', 'load_config', rig.config()],
  ];
  return [
    ...replies.map(([what, command, reply]) => ({ what, command, reply })),
    { what: 'saved settings', command: 'save_config', args: { config: savedConfig() } },
    { what: 'sample library saved', command: 'save_clipboard_library', args: { data: samples.sampleLibrary() } },
    // The events carry what their commands received; the tray's hotkey names the overlay.
    { what: 'settings saved, announced', event: 'config-updated', payload: savedConfig() },
    { what: 'sample library, announced', event: 'clipboard-library-updated', payload: samples.sampleLibrary() },
    { what: 'window shown', event: 'settings-opened', payload: null },
    { what: 'window shown', event: 'clipboard-library-opened', payload: null },
    { what: 'tray item', event: 'global-hotkey', payload: 'quick-paste' },
  ];
}

/** The settings as the page saves them, over the sample workspaces. */
function savedConfig() {
  return toSavedConfig({ ...useDockStore.getState(), workspaces: samples.sampleWorkspaces() });
}

describe('the command contract', () => {
  it('contract.ts is made from contract.json', async () => {
    const contract = JSON.parse(readFileSync(paths.json, 'utf8'));
    expect(readFileSync(paths.ts, 'utf8')).toBe(await contractTs(contract));
  });

  it('names each command and each event once', () => {
    expect(new Set(COMMAND_NAMES).size).toBe(COMMAND_NAMES.length);
    expect(new Set(EVENT_NAMES).size).toBe(EVENT_NAMES.length);
  });

  it.runIf(required)('the native tools are built', () => {
    expect(existsSync(paths.tool), paths.tool).toBe(true);
    expect(existsSync(runner), runner).toBe(true);
  });
});

/** The native check's answer to each line of `input` (one JSON record each). */
function nativeCheck(input: string[]): Array<{ ok?: boolean; error?: string }> {
  const run = spawnSync(paths.tool, ['--check'], { input: input.join('\n') + '\n', encoding: 'utf8' });
  expect(run.status, run.stderr).toBe(0);
  return run.stdout
    .trim()
    .split('\n')
    .map((l) => JSON.parse(l));
}

describe.skipIf(!haveNative)('the native side reads what the page makes up', () => {
  it('the checked-in contract is what the native build prints', () => {
    expect(readFileSync(paths.json, 'utf8')).toBe(nativeContractText());
  });

  it('every sample and scripted answer reads as its command reply or arguments', () => {
    const checks = madeUpRecords();
    const input = checks.map(({ command, args, reply, event, payload }) =>
      JSON.stringify(
        event !== undefined ? { event, payload } : args !== undefined ? { command, args } : { command, reply },
      ),
    );
    const answers = nativeCheck(input);
    const refused = checks
      .map((c, i) => ({ what: c.what, command: c.command ?? c.event, answer: answers[i] }))
      .filter((c) => c.answer?.ok !== true);
    expect(refused).toEqual([]);
  });

  it('the native check refuses what its readers refuse', () => {
    const input = [
      { command: 'save_config', args: { config: { ...dockConfig(), shortcuts: { quick_paste: 'X' } } } },
      { command: 'get_cursor_in_window', reply: [1] },
      { command: 'no_such_command', reply: null },
      { event: 'global-hotkey', payload: null },
      { event: 'config-updated', payload: { theme: 'glass' } },
      { event: 'config_updated', payload: null },
    ].map((r) => JSON.stringify(r));
    const answers = nativeCheck(input);
    expect(answers.map((a) => a.error)).toEqual([
      expect.stringContaining('missing field `clipboard_library`'),
      expect.stringContaining('invalid length 1'),
      expect.stringContaining('unknown command'),
      expect.stringContaining('expected a string'),
      expect.stringContaining('missing field'),
      expect.stringContaining('unknown event'),
    ]);
  });

  it('the command runner saves and loads the page saves', () => {
    const home = mkdtempSync(join(tmpdir(), 'norvix-contract-'));
    try {
      const requests = [
        { call: 'save_config', args: { config: savedConfig() } },
        { call: 'save_clipboard_library', args: { data: samples.sampleLibrary() } },
        { call: 'load_config' },
      ];
      const run = spawnSync(runner, ['--no-setup'], {
        input: requests.map((r) => JSON.stringify(r)).join('\n') + '\n',
        encoding: 'utf8',
        env: { ...process.env, HOME: home, TMPDIR: home },
        timeout: 60000,
      });
      expect(run.status, run.stderr).toBe(0);
      const answers = run.stdout
        .trim()
        .split('\n')
        .map((l) => JSON.parse(l))
        .filter((l) => !('event' in l));
      expect(answers.slice(0, 2)).toEqual([{ reply: null }, { reply: null }]);
      expect(answers[2].reply).toMatchObject(savedConfig());
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
