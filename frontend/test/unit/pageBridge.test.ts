// The page's half of the bridge (the script the shell injects) against the native half, through
// the command runner over the headless shell: reply framing, the window's key, big replies and
// event payloads fetched by token, events in the order the shell sent them, only to listeners.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import vm from 'node:vm';
import { afterEach, describe, expect, it } from 'vitest';
import { paths } from '../../scripts/contract.mjs';

const runnerPath = join(dirname(paths.tool), 'norvix-dock-commands');
const required = process.env.NORVIX_REQUIRE_NATIVE === '1';

type Line = Record<string, unknown>;

/** The command runner serving pages: one request at a time, its answer the next line that is not an event. */
class Runner {
  private child: ChildProcessWithoutNullStreams;
  private waiting: Array<(line: Line) => void> = [];
  private chain: Promise<unknown> = Promise.resolve();
  onEvent: (line: Line) => void = () => undefined;
  readonly home = mkdtempSync(join(tmpdir(), 'norvix-page-bridge-'));

  constructor() {
    this.child = spawn(runnerPath, ['--no-setup', '--pages'], { env: { ...process.env, HOME: this.home } });
    createInterface({ input: this.child.stdout }).on('line', (text) => {
      const line = JSON.parse(text) as Line;
      if ('event' in line) this.onEvent(line);
      else this.waiting.shift()?.(line);
    });
  }

  request(line: Line): Promise<Line> {
    const next = this.chain.then(
      () =>
        new Promise<Line>((resolve) => {
          this.waiting.push(resolve);
          this.child.stdin.write(JSON.stringify(line) + '\n');
        }),
    );
    this.chain = next;
    return next;
  }

  stop() {
    this.child.stdin.end();
    this.child.kill();
    rmSync(this.home, { recursive: true, force: true });
  }
}

interface Ipc {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (e: { event: string; payload: unknown }) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  metadata: { currentWindow: { label: string } };
}

/** A page of `label` with the injected script; events the shell hands it run there. */
async function openPage(runner: Runner, label: string) {
  const script = (await runner.request({ page: label, script: true })).script as string;
  const posted: string[] = [];
  const window: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        norvix: {
          postMessage: async (text: string) => {
            posted.push(text);
            return (await runner.request({ page: label, message: text })).reply ?? undefined;
          },
        },
      },
    },
  };
  window.top = window;
  const fetchText = async (url: string) => {
    const token = url.slice('/.reply/'.length);
    const answer = await runner.request({ page: label, fetch: token });
    if (!('text' in answer)) throw new Error(String(answer.error));
    return { text: async () => answer.text as string };
  };
  const context = vm.createContext({ window, fetch: fetchText, console, JSON, Promise, Map, Array, Object, String });
  vm.runInContext(script, context);
  return { ipc: window.__NORVIX_IPC__ as Ipc, run: (code: string) => vm.runInContext(code, context), posted };
}

let runner: Runner | null = null;
afterEach(() => {
  runner?.stop();
  runner = null;
});

const clip = (id: string, content: string) => ({
  id,
  content,
  clip_type: 'text',
  pinned: false,
  timestamp: '09:30',
});

describe.skipIf(!existsSync(runnerPath) && !required)('the page script against the native bridge', () => {
  it('answers a command, refuses an unknown one and fetches a reply of megabytes', async () => {
    runner = new Runner();
    const page = await openPage(runner, 'main');
    expect(page.ipc.metadata.currentWindow.label).toBe('main');
    const sample = (await page.ipc.invoke('load_clipboard_library')) as { clips: unknown[] };
    expect(sample.clips.length).toBeGreaterThan(0);
    await expect(page.ipc.invoke('no_such_command')).rejects.toBe('command no_such_command not found');

    const big = 'x'.repeat(1.5 * 1024 * 1024);
    const data = { clips: [clip('big', big)], collections: [] };
    await page.ipc.invoke('save_clipboard_library', { data });
    const loaded = (await page.ipc.invoke('load_clipboard_library')) as { clips: Array<{ content: string }> };
    expect(loaded.clips[0].content).toBe(big);
    // Every message carried the window's key.
    for (const text of page.posted) expect(JSON.parse(text)).toHaveProperty('key');
  });

  it('a message without the window key gets no reply', async () => {
    runner = new Runner();
    await openPage(runner, 'main');
    const answer = await runner.request({ page: 'main', message: JSON.stringify({ cmd: 'load_config', args: {} }) });
    expect(answer.reply).toBeNull();
  });

  it('events reach the pages that listen, a fetched payload first and the next after it', async () => {
    runner = new Runner();
    const pages = { main: await openPage(runner, 'main'), settings: await openPage(runner, 'settings') };
    const receivers: unknown[] = [];
    runner.onEvent = (line) => {
      receivers.push(line.window);
      pages[line.window as keyof typeof pages].run(line.script as string);
    };
    const seen: Array<[string, number]> = [];
    await pages.main.ipc.listen('clipboard-library-updated', (e) => {
      const { clips } = e.payload as { clips: Array<{ content: string }> };
      seen.push([clips[0].content.slice(0, 5), clips[0].content.length]);
    });
    const big = 'grande'.repeat(300_000);
    await pages.main.ipc.invoke('save_clipboard_library', { data: { clips: [clip('a', big)], collections: [] } });
    await pages.main.ipc.invoke('save_clipboard_library', { data: { clips: [clip('b', 'pequeno')], collections: [] } });
    await expect
      .poll(() => seen)
      .toEqual([
        ['grand', big.length],
        ['peque', 7],
      ]);
    expect(receivers).toEqual(['main', 'main']);
  });
});

describe.skipIf(!existsSync(runnerPath) && !required)("the browser rig's page policy", () => {
  it('is completed as the shell completes it', async () => {
    // @ts-expect-error: the rig's server module has no type declarations
    const { completeHtml } = (await import('../browser/rig/server.mjs')) as {
      completeHtml: (
        html: string,
        policy: string,
        digests: string[],
        nonce: () => string,
      ) => { body: string; policy: string };
    };
    const description = JSON.parse(readFileSync(join(dirname(paths.tool), '../../src/norvix-dock.conf.json'), 'utf8'));
    const html =
      '<script nonce="__NORVIX_SCRIPT_NONCE__"></script><style nonce="__NORVIX_STYLE_NONCE__"></style>' +
      '<script type="module" nonce="__NORVIX_SCRIPT_NONCE__"></script>';
    const digests = ["'sha256-AAAA'", "'sha256-BBBB'"];
    const nonces = ['11', '18446744073709551615', '42'];
    runner = new Runner();
    const native = await runner.request({ complete_page: { html, nonces, digests } });
    let next = 0;
    const rig = completeHtml(html, description.app.security.csp, digests, () => nonces[next++]);
    expect(rig.body).toBe(native.html);
    expect(rig.policy).toBe(native.csp);
  });
});
