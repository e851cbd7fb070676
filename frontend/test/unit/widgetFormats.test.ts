import { describe, expect, it } from 'vitest';
import {
  MONTH_NAMES,
  barPercent,
  contributionShade,
  cpuTone,
  formatCost,
  formatCount,
  formatCountdown,
  formatFileSize,
  githubUser,
  hourMinute,
  meterWidth,
  monthGrid,
  pomodoroSeconds,
  quotaBarTone,
  quotaStatusTone,
  sameDate,
  sameMinute,
  shiftLines,
  shiftMonth,
  statsFigures,
  terminalBusy,
  terminalCandidates,
  terminalCpu,
  terminalShiftMs,
  weekdayShort,
} from '../../src/rules/widgetFormats';
import { readQuota } from '../../src/rules/names';
import { sampleAIQuotas } from '../../src/native/sampleData';
import type { SystemMetrics } from '../../src/types';

const metrics = (cpu: number, memory = 50): SystemMetrics => ({
  cpu_usage: cpu,
  memory_used_mb: 1,
  memory_total_mb: 2,
  memory_percentage: memory,
});

describe('dates and times', () => {
  it.each([
    [new Date(2026, 11, 13), 'DOM'],
    [new Date(2026, 11, 14), 'SEG'],
    [new Date(2026, 11, 15), 'TER'],
    [new Date(2026, 11, 16), 'QUA'],
    [new Date(2026, 11, 17), 'QUI'],
    [new Date(2026, 11, 18), 'SEX'],
    [new Date(2026, 11, 19), 'SÁB'],
  ])('weekday of %s is %s', (date, text) => {
    expect(weekdayShort(date)).toBe(text);
  });

  it.each([
    [new Date(2026, 0, 1, 0, 0), '00:00'],
    [new Date(2026, 0, 1, 9, 5, 59), '09:05'],
    [new Date(2026, 0, 1, 14, 5), '14:05'],
    [new Date(2026, 0, 1, 23, 59), '23:59'],
  ])('time of %s is %s', (date, text) => {
    expect(hourMinute(date)).toBe(text);
  });

  it.each([
    [new Date(2026, 0, 1, 9, 5, 0), new Date(2026, 0, 1, 9, 5, 59), true],
    [new Date(2026, 0, 1, 9, 5, 59), new Date(2026, 0, 1, 9, 6, 0), false],
    [new Date(2026, 0, 1, 9, 5), new Date(2026, 0, 2, 9, 5), false],
  ])('same minute %s / %s: %s', (a, b, same) => {
    expect(sameMinute(a, b)).toBe(same);
  });

  it('same date ignores the time of day', () => {
    expect(sameDate(new Date(2026, 4, 3, 0, 0), new Date(2026, 4, 3, 23, 59))).toBe(true);
    expect(sameDate(new Date(2026, 4, 3), new Date(2025, 4, 3))).toBe(false);
    expect(sameDate(new Date(2026, 4, 3), new Date(2026, 5, 3))).toBe(false);
  });

  it.each([
    { name: 'a month that starts on a Sunday', year: 2026, month: 1, leading: 0, days: 28 },
    { name: 'February of a leap year', year: 2028, month: 1, leading: 2, days: 29 },
    { name: 'December', year: 2026, month: 11, leading: 2, days: 31 },
    { name: 'a month that starts on a Saturday', year: 2026, month: 7, leading: 6, days: 31 },
    { name: 'April', year: 2026, month: 3, leading: 3, days: 30 },
  ])('grid of $name', ({ year, month, leading, days }) => {
    expect(monthGrid(year, month)).toEqual({ leading, days });
  });

  it.each([
    [new Date(2026, 0, 20), -1, 2025, 11],
    [new Date(2026, 11, 31), 1, 2027, 0],
    [new Date(2026, 2, 31), -1, 2026, 1],
    [new Date(2026, 5, 15), 0, 2026, 5],
  ])('from %s by %i months: %i/%i, first day', (date, delta, year, month) => {
    const d = shiftMonth(date, delta);
    expect([d.getFullYear(), d.getMonth(), d.getDate()]).toEqual([year, month, 1]);
  });

  it('names the twelve months', () => {
    expect(MONTH_NAMES).toHaveLength(12);
    expect([MONTH_NAMES[0], MONTH_NAMES[2], MONTH_NAMES[11]]).toEqual(['Janeiro', 'Março', 'Dezembro']);
  });
});

describe('numbers and sizes', () => {
  it.each([
    [0, '0'],
    [49, '49'],
    [999, '999'],
    [1234, '1.234'],
    [1234567, '1.234.567'],
  ])('count %i shows %s', (n, text) => {
    expect(formatCount(n)).toBe(text);
  });

  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [2097152, '2.0 MB'],
    [5347737, '5.1 MB'],
  ])('size %i shows %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    [4.2, '4.20'],
    [19.9, '19.90'],
    [1.85, '1.85'],
    [0, '0.00'],
  ])('cost %d shows %s', (usd, text) => {
    expect(formatCost(usd)).toBe(text);
  });
});

describe('system statistics', () => {
  it.each([
    { name: 'no reading', metrics: null, cpu: 12, memory: 48 },
    { name: 'zero CPU and memory', metrics: metrics(0, 0), cpu: 12, memory: 48 },
    { name: 'zero CPU only', metrics: metrics(0, 37.5), cpu: 12, memory: 38 },
    { name: 'zero memory only', metrics: metrics(44.4, 0), cpu: 44, memory: 48 },
    { name: 'rounded to the nearest', metrics: metrics(60.5, 51.245117), cpu: 61, memory: 51 },
    { name: 'above 100', metrics: metrics(130, 100), cpu: 130, memory: 100 },
  ])('$name: CPU $cpu, memory $memory', ({ metrics: m, cpu, memory }) => {
    expect(statsFigures(m)).toEqual({ cpu, memory });
  });

  it.each([
    [0, 'green'],
    [12, 'green'],
    [60, 'green'],
    [61, 'amber'],
    [80, 'amber'],
    [81, 'rose'],
    [100, 'rose'],
  ] as const)('CPU %i is %s', (cpu, tone) => {
    expect(cpuTone(cpu)).toBe(tone);
  });

  it.each([
    [-5, 0],
    [0, 0],
    [45, 45],
    [100, 100],
    [120, 100],
  ])('bar of %i fills %i %%', (value, width) => {
    expect(barPercent(value)).toBe(width);
  });

  it.each([
    // track px, percent, device pixels per px, drawn width
    [34, 40, 1, 14], // 13.6
    [34, 41, 1, 14], // 13.94: a point more draws the same bar
    [34, 42, 1, 14], // 14.28
    [34, 43, 1, 15], // 14.62
    [34, 120, 1, 34],
    [34, -3, 1, 0],
    [34, 41, 2, 14], // 27.88 device pixels → 28
    [34, 43, 1.5, 14.666666666666666], // 21.93 device pixels → 22
    [34, 50, 0, 17], // no ratio known: one device pixel per px
  ])('on a %i px track, %i %% at ratio %f draws %f px', (track, percent, ratio, width) => {
    expect(meterWidth(track, percent, ratio)).toBe(width);
  });
});

describe('pomodoro', () => {
  it.each([
    [25, 1500],
    [0, 1500],
    [null, 1500],
    [undefined, 1500],
    [90, 5400],
    [1, 60],
  ])('%s minutes last %i s', (minutes, seconds) => {
    expect(pomodoroSeconds(minutes)).toBe(seconds);
  });

  it.each([
    [1500, '25:00'],
    [5400, '90:00'],
    [1450, '24:10'],
    [247, '04:07'],
    [59, '00:59'],
    [0, '00:00'],
  ])('%i s shows %s', (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });
});

describe('AI quotas', () => {
  it.each([
    ['exceeded', 'rose'],
    ['warning', 'amber'],
    ['ok', 'green'],
    ['Exceeded', 'green'],
    ['unknown', 'green'],
    ['', 'green'],
  ] as const)('status %s, as read, is %s', (status, tone) => {
    expect(quotaStatusTone(readQuota({ ...sampleAIQuotas()[0], status }).status)).toBe(tone);
  });

  it.each([
    [14, 'green'],
    [70, 'green'],
    [71, 'amber'],
    [90, 'amber'],
    [91, 'rose'],
    [120, 'rose'],
  ] as const)('use %i %% is %s', (pct, tone) => {
    expect(quotaBarTone(pct)).toBe(tone);
  });
});

describe('mini terminal', () => {
  it.each([
    { name: 'no reading', metrics: null, cpu: 12, busy: false },
    { name: 'zero', metrics: metrics(0), cpu: 12, busy: false },
    { name: '30 is idle', metrics: metrics(30), cpu: 30, busy: false },
    { name: '30.4 is busy, not rounded', metrics: metrics(30.4), cpu: 30.4, busy: true },
    { name: '95', metrics: metrics(95), cpu: 95, busy: true },
  ])('$name', ({ metrics: m, cpu, busy }) => {
    expect(terminalCpu(m)).toBe(cpu);
    expect(terminalBusy(terminalCpu(m))).toBe(busy);
  });

  it.each([
    [30.4, 309],
    [31, 307],
    [50, 250],
    [99.9, 100],
    [100, 100],
    [150, 100],
  ])('CPU %d shifts every %i ms', (cpu, ms) => {
    expect(terminalShiftMs(cpu)).toBe(ms);
  });

  it('makes the eight candidate lines from the reading and the random source', () => {
    const lowest = terminalCandidates(30.4, () => 0);
    expect(lowest).toEqual([
      '> 0x0',
      '> run:30%',
      '> comp:ok',
      '> io:0m',
      '> thrd:0',
      '> eval()',
      '> sys:busy',
      '> alloc',
    ]);
    const highest = terminalCandidates(88.6, () => 0.999999);
    expect(highest.slice(0, 5)).toEqual(['> 0xFFFE', '> run:89%', '> comp:ok', '> io:98m', '> thrd:15']);
  });

  it.each([
    { lines: ['> a', '> b'], pick: 0, next: ['> b', 'c0'] },
    { lines: ['> a', '> b'], pick: 0.99, next: ['> b', 'c2'] },
    { lines: ['> a'], pick: 0.5, next: ['> proc', 'c1'] },
  ])('shifts $lines', ({ lines, pick, next }) => {
    expect(shiftLines(lines, ['c0', 'c1', 'c2'], () => pick)).toEqual(next);
  });

  it('shifts in "> proc" when there is no candidate', () => {
    expect(shiftLines(['> a', '> b'], [], () => 0)).toEqual(['> b', '> proc']);
  });
});

describe('contributions', () => {
  it.each([
    ['octocat', 'octocat'],
    ['@octocat', 'octocat'],
    ['  @@user-1 ', 'user-1'],
    ['a@b', 'a@b'],
    ['', 'fallback'],
    ['@', 'fallback'],
    [null, 'fallback'],
    ['   ', 'fallback'],
  ])('user %j is %s', (name, user) => {
    expect(githubUser(name, 'fallback')).toBe(user);
  });

  it.each([
    [0, 0],
    [1, 1],
    [2, 2],
    [3, 3],
    [4, 4],
    [5, 0],
    [7, 0],
    [-1, 0],
    [2.5, 0],
  ])('level %d has shade %i', (level, shade) => {
    expect(contributionShade(level)).toBe(shade);
  });
});
