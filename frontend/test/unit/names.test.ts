import { describe, expect, it } from 'vitest';
import {
  barPositionOf,
  clipTypeOf,
  isBarPosition,
  isClipType,
  isQuotaStatus,
  isTheme,
  isWidgetSize,
  isWidgetType,
  readClip,
  readQuota,
  readWidget,
  readWorkspace,
  themeOf,
} from '../../src/rules/names';
import { sampleAIQuotas } from '../../src/native/sampleData';

// Texts no build has used: unknown names, case variants, prototype keys, the empty text.
const STRANGERS = ['aurora', 'Glass', 'TOP', ' clock', 'toString', '__proto__', 'constructor', ''];

describe('the named sets', () => {
  it.each([
    ['theme', isTheme, ['glass', 'dark', 'neon']],
    ['bar position', isBarPosition, ['bottom', 'top']],
    [
      'widget type',
      isWidgetType,
      [
        'clock',
        'system-stats',
        'media-player',
        'pomodoro',
        'drop-zone',
        'weather',
        'github',
        'terminal',
        'pet',
        'ai-quota',
        'clipboard',
      ],
    ],
    ['widget size', isWidgetSize, ['tile', 'wide']],
    ['clip type', isClipType, ['text', 'code', 'link', 'color', 'image']],
    ['quota status', isQuotaStatus, ['ok', 'warning', 'exceeded']],
  ] as const)('%s: knows exactly its names', (_set, isKnown, names) => {
    for (const name of names) expect(isKnown(name)).toBe(true);
    for (const other of [...STRANGERS, null, undefined, 3, {}]) expect(isKnown(other)).toBe(false);
  });
});

describe('names read from the native side', () => {
  it.each([
    ['a known theme', themeOf, 'neon', true],
    ['an unknown theme', themeOf, 'aurora', false],
    ['an empty theme', themeOf, '', false],
    ['a known position', barPositionOf, 'top', true],
    ['an unknown position', barPositionOf, 'left', false],
    ['a known clip type', clipTypeOf, 'image', true],
    ['an unknown clip type', clipTypeOf, 'audio', false],
    ['a prototype key as clip type', clipTypeOf, 'toString', false],
  ])('%s is kept as the same text', (_case, enter, sent, known) => {
    const read = enter(sent);
    expect(read).toBe(sent);
    expect([isTheme(read), isBarPosition(read), isClipType(read)].includes(true)).toBe(known);
  });

  it.each([
    ['known type and size', 'clock', 'tile'],
    ['a type and a size of a newer build', 'hologram', 'huge'],
    ['empty type and size', '', ''],
  ])('a widget with %s reads with every field as sent', (_case, widget_type, size) => {
    const sent = { id: 'w1', widget_type, size, title: 'Título' };
    expect(readWidget(sent)).toEqual(sent);
  });

  it('a workspace reads each of its widgets and keeps the rest', () => {
    const sent = {
      id: 'work',
      name: 'Trabalho',
      color: '#3b82f6',
      pinned_apps: [{ id: 'a', name: 'A', exec_path: '/a', icon_name: 'Globe', is_running: true }],
      widgets: [
        { id: 'w1', widget_type: 'clock', size: 'tile', title: 'Relógio' },
        { id: 'w2', widget_type: 'hologram', size: 'tile', title: 'Novo' },
      ],
    };
    const read = readWorkspace(sent);
    expect(read).toEqual(sent);
    expect(read.widgets.map((w) => isWidgetType(w.widget_type))).toEqual([true, false]);
  });

  it('a clip of an unknown type keeps its type and every other key', () => {
    const sent = { id: 'c1', content: 'x', clip_type: 'audio', pinned: true, timestamp: '10:00', ocr_text: null };
    expect(readClip(sent)).toEqual(sent);
  });

  it.each([
    ['ok', 'ok'],
    ['warning', 'warning'],
    ['exceeded', 'exceeded'],
    // A reading, never saved: what the page does not know shows as "ok" does.
    ['Exceeded', 'ok'],
    ['throttled', 'ok'],
    ['', 'ok'],
  ])('a quota entry with status "%s" reads as "%s", other fields as sent', (status, read) => {
    const sent = { ...sampleAIQuotas()[0], status };
    expect(readQuota(sent)).toEqual({ ...sent, status: read });
  });
});
