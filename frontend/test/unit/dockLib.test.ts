import { describe, expect, it } from 'vitest';
import { executableBaseName, matchesWindow, pickedAppName, windowOf } from '../../src/rules/apps';
import {
  barContainerStyle,
  barShadow,
  barTheme,
  contextMenuPosition,
  fitIcons,
  hotStripStyle,
  separatorHeight,
  settingsButtonSide,
} from '../../src/rules/dockLayout';
import { barPositionOf, themeOf } from '../../src/rules/names';
import { expandSnippet } from '../../src/rules/snippets';
import type { ClipItem, PinnedApp, WindowInfo } from '../../src/types';

const clip = (shortcut: string | undefined, content: string, id = shortcut ?? 'x'): ClipItem => ({
  id,
  content,
  clip_type: 'text',
  pinned: false,
  timestamp: 'Recente',
  shortcut,
});

describe('expandSnippet', () => {
  const clips = [clip(';sig', 'Atenciosamente, Ana'), clip('mail', 'sem ponto e vírgula'), clip(';s', 'curto')];
  // [case, value, clips, expanded value or null]
  it.each<[string, string, ClipItem[], string | null]>([
    ['a shortcut and one space at the end', 'Oi ;sig ', clips, 'Oi Atenciosamente, Ana '],
    ['the shortcut alone', ';sig ', clips, 'Atenciosamente, Ana '],
    ['without the trailing space', 'Oi ;sig', clips, null],
    ['two spaces', 'Oi ;sig  ', clips, null],
    ['a shortcut in the middle', ';sig depois ', clips, null],
    ['a shortcut without ";" never expands', 'mail ', clips, null],
    ['no ";" in the value', 'nada aqui ', clips, null],
    ['an empty value', '', clips, null],
    [
      'the first clip in library order wins',
      'x;s ',
      [clip(';s', 'primeiro', 'a'), clip(';s', 'segundo', 'b')],
      'xprimeiro ',
    ],
    ['a clip without a shortcut is skipped', 'a ;b ', [clip(undefined, 'nada'), clip(';b', 'bê')], 'a bê '],
  ])('%s', (_name, value, list, expected) => {
    expect(expandSnippet(value, list)).toBe(expected);
  });
});

describe('picked application names', () => {
  it.each([
    ['C:\\Program Files\\App\\app.exe', 'app'],
    ['/usr/bin/firefox', 'firefox'],
    ['C:\\tools/mixed\\name.exe', 'name'],
    ['C:\\x\\my.exe.tool.exe', 'my.tool.exe'],
    ['C:\\x\\', 'App'],
    ['/opt/', 'App'],
    ['.exe', 'App'],
    ['Notes.app', 'Notes.app'],
  ])('%s is named "%s"', (path, name) => {
    expect(pickedAppName(path)).toBe(name);
  });

  it('the base name of the matching rule is the same cut', () => {
    expect(executableBaseName('c:\\apps\\wt.exe')).toBe('wt');
  });
});

describe('matchesWindow', () => {
  const app = (name: string, exec_path: string): PinnedApp => ({
    id: name,
    name,
    exec_path,
    icon_name: 'Layers',
    is_running: false,
  });
  const win = (title: string, id = 1): WindowInfo => ({ id, title, process_name: '', is_minimized: false });
  // [application name, exec path, window title, matches]
  it.each<[string, string, string, boolean]>([
    ['VS Code', 'code.exe', 'main.ts - Visual Studio Code', true],
    ['VS Code', 'code.exe', 'VISUAL STUDIO CODE', true],
    ['Editor', 'C:\\x\\code-insiders.exe', 'projeto - Code', true],
    ['Editor', 'C:\\x\\editor.exe', 'projeto - Code', false],
    ['Terminal', 'wt.exe', 'Terminal', true],
    ['Terminal', 'wt.exe', 'bash — 80x24', true],
    ['Terminal', 'wt.exe', 'Windows PowerShell', true],
    ['Shell', 'powershell.exe', 'WSL: Ubuntu', true],
    ['Terminal', 'wt.exe', 'Spotify Premium', false],
    ['Navegador', 'chrome.exe', 'Google Chrome', true],
    ['Navegador', 'chrome.exe', 'Nova guia - Google Chrome', true],
    ['Navegador', 'chrome.exe', 'Nova guia - Chromium', false],
    ['Navegador', 'chrome.exe', 'Firefox', false],
    ['Spotify', 'spotify.exe', 'Spotify Premium', true],
    ['Discord', 'discord.exe', 'Discord | #geral', true],
    ['Discord', 'C:\\apps\\discord.exe', 'Conversa no DISCORD', true],
    ['Go', 'go.exe', 'go build', false],
    ['Zed', 'zed.exe', 'a zed window', true],
    ['Zed', 'zed.exe', 'amazed', true],
    ['Notas', 'n.exe', 'Minhas notas', true],
    ['Ab', 'ab.exe', 'ab ab', false],
  ])('%s (%s) against "%s"', (name, path, title, expected) => {
    expect(matchesWindow(win(title), app(name, path))).toBe(expected);
  });

  it('the application window is the first matching one in list order', () => {
    const windows = [win('Firefox', 1), win('Google Chrome', 2), win('Chrome - outra', 3)];
    expect(windowOf(app('Navegador', 'chrome.exe'), windows)?.id).toBe(2);
    expect(windowOf(app('Spotify', 'spotify.exe'), windows)).toBeNull();
    // A native side that answered nothing usable.
    expect(windowOf(app('Navegador', 'chrome.exe'), null)).toBeNull();
  });
});

describe('context menu placement', () => {
  it.each([
    ['100 px from the right edge: left edge 200 px from it', 1100, 500, 1200, { left: 1000, top: 360 }],
    ['100 px below the top: top 10 px below it', 300, 100, 1200, { left: 300, top: 10 }],
    ['room on both sides: 140 px above the pointer', 300, 600, 1200, { left: 300, top: 460 }],
    ['exactly 200 px from the right edge', 1000, 150, 1200, { left: 1000, top: 10 }],
  ])('%s', (_name, x, y, width, expected) => {
    expect(contextMenuPosition(x, y, width)).toEqual(expected);
  });
});

describe('auto-hide geometry', () => {
  it.each([
    ['bottom, shown', 'bottom', true, { bottom: 12, transform: 'translateY(0px)', opacity: 1 }],
    [
      'bottom, hidden: 112 px down, transparent',
      'bottom',
      false,
      { bottom: 12, transform: 'translateY(112px)', opacity: 0 },
    ],
    ['top, shown', 'top', true, { top: 12, transform: 'translateY(0px)', opacity: 1 }],
    ['top, hidden: 112 px up, transparent', 'top', false, { top: 12, transform: 'translateY(-112px)', opacity: 0 }],
    ['any other value is the bottom edge', 'left', false, { bottom: 12, transform: 'translateY(112px)', opacity: 0 }],
  ])('%s', (_name, position, shown, expected) => {
    const style = barContainerStyle(barPositionOf(position), shown);
    expect(style).toMatchObject({ ...expected, padding: 8, pointerEvents: 'none', left: 0, right: 0 });
    expect(style.transition).toBe(
      'transform 300ms cubic-bezier(0, 0, 0.2, 1), opacity 300ms cubic-bezier(0, 0, 0.2, 1)',
    );
  });

  it.each([
    ['bottom', { bottom: 0 }],
    ['top', { top: 0 }],
  ])('the hot strip lies along the %s edge, 16 px deep, taking the pointer', (position, edge) => {
    expect(hotStripStyle(barPositionOf(position))).toMatchObject({
      ...edge,
      height: 16,
      left: 0,
      right: 0,
      pointerEvents: 'auto',
    });
  });
});

describe('bar looks', () => {
  it.each([
    ['glass', { background: 'rgba(0, 0, 0, 0.4)', border: 'rgba(255, 255, 255, 0.2)' }],
    ['dark', { background: 'rgba(0, 0, 0, 0.9)', border: 'rgba(64, 64, 64, 0.6)' }],
    ['neon', { background: 'rgba(2, 6, 23, 0.75)', border: 'rgba(34, 211, 238, 0.5)' }],
    ['solarized', { background: 'rgba(0, 0, 0, 0.4)', border: 'rgba(255, 255, 255, 0.2)' }],
    ['', { background: 'rgba(0, 0, 0, 0.4)', border: 'rgba(255, 255, 255, 0.2)' }],
    ['toString', { background: 'rgba(0, 0, 0, 0.4)', border: 'rgba(255, 255, 255, 0.2)' }],
  ])('theme "%s"', (theme, expected) => {
    expect(barTheme(themeOf(theme))).toEqual(expected);
  });

  it.each([
    ['#3b82f6', '0 20px 40px -15px rgba(0, 0, 0, 0.7), 0 0 25px -5px #3b82f633'],
    ['red', '0 20px 40px -15px rgba(0, 0, 0, 0.7)'],
    ['#fff;x', '0 20px 40px -15px rgba(0, 0, 0, 0.7)'],
  ])('shadow for workspace colour %s', (color, expected) => {
    expect(barShadow(color)).toBe(expected);
  });

  it.each([
    [48, 31, 31],
    [32, 21, 28],
    [64, 42, 42],
  ])('icon size %i: separators %i px, settings button %i px', (size, sep, side) => {
    expect(separatorHeight(size)).toBe(sep);
    expect(settingsButtonSide(size)).toBe(side);
  });
});

describe('application icons fitted to the window', () => {
  // [case, stored size, icons, room, width of the rest, drawn size, scrolls]
  it.each<[string, number, number, number, number, number, boolean]>([
    ['room to spare keeps the stored size', 48, 5, 1344, 400, 48, false],
    ['a stored size out of range is drawn within it', 200, 3, 1344, 400, 64, false],
    ['exactly enough room keeps the stored size', 48, 10, 1000, 448, 48, false],
    ['one pixel short shrinks the icons', 48, 10, 999, 448, 47, false],
    ['fractions of a pixel do not cost one', 48, 10, 999.9999, 448, 48, false],
    ['15 applications beside five widgets', 48, 15, 1344, 842, 26, false],
    ['down to the smallest size without scrolling', 48, 10, 452, 180, 20, false],
    ['past the smallest size the row scrolls', 48, 40, 1344, 700, 20, true],
    ['no room at all', 48, 3, 100, 300, 20, true],
    ['no applications', 48, 0, 100, 300, 48, false],
  ])('%s', (_, stored, count, room, rest, size, scrolls) => {
    expect(fitIcons(stored, count, room, rest)).toEqual({ size, scrolls });
  });
});
