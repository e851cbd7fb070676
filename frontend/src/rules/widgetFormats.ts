// Texts, numbers and thresholds the bar's widgets show. Pure functions, so each rule has its
// table of cases; the components only pick a colour class for the tone answered here.
import type { QuotaStatus, SystemMetrics } from '../types';

const LOCALE = 'pt-BR';

export const MONTH_NAMES = [
  'Janeiro',
  'Fevereiro',
  'Março',
  'Abril',
  'Maio',
  'Junho',
  'Julho',
  'Agosto',
  'Setembro',
  'Outubro',
  'Novembro',
  'Dezembro',
] as const;

/** Column heads of the calendar, Sunday first. */
export const WEEKDAY_LETTERS = ['D', 'S', 'T', 'Q', 'Q', 'S', 'S'] as const;

const weekdayFormat = new Intl.DateTimeFormat(LOCALE, { weekday: 'short' });
const timeFormat = new Intl.DateTimeFormat(LOCALE, { hour: '2-digit', minute: '2-digit' });
const countFormat = new Intl.NumberFormat(LOCALE);

/** Short weekday without its first "." and in upper case: "SEG", "SÁB". */
export function weekdayShort(date: Date): string {
  return weekdayFormat.format(date).replace('.', '').toUpperCase();
}

/** Two-digit hour and minute: "14:05". */
export function hourMinute(date: Date): string {
  return timeFormat.format(date);
}

/** True when both fall in the same minute, so the clock shows the same text for both. */
export function sameMinute(a: Date, b: Date): boolean {
  return Math.floor(a.getTime() / 60000) === Math.floor(b.getTime() / 60000);
}

export function sameDate(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** The calendar's month grid: empty cells before day 1 (its weekday, Sunday 0) and the day count. */
export function monthGrid(year: number, month: number): { leading: number; days: number } {
  return { leading: new Date(year, month, 1).getDay(), days: new Date(year, month + 1, 0).getDate() };
}

/** First day of the month `delta` months away; the year follows across January and December. */
export function shiftMonth(date: Date, delta: number): Date {
  return new Date(date.getFullYear(), date.getMonth() + delta, 1);
}

/** Whole numbers in pt-BR: 1234 → "1.234". */
export function formatCount(value: number): string {
  return countFormat.format(value);
}

/** "1023 B", "1.5 KB", "2.0 MB" (decimal point, one decimal). */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

export type Tone = 'rose' | 'amber' | 'green';

/** A reading rounded, or `fallback` when there is none or it is 0. */
export function percentOr(value: number | null | undefined, fallback: number): number {
  return value ? Math.round(value) : fallback;
}

/** The statistics tile's CPU figure and memory figure, each with its own fallback. */
export function statsFigures(metrics: SystemMetrics | null): { cpu: number; memory: number } {
  return { cpu: percentOr(metrics?.cpu_usage, 12), memory: percentOr(metrics?.memory_percentage, 48) };
}

/** CPU colour: above 80 rose, above 60 amber, otherwise green. */
export function cpuTone(value: number): Tone {
  if (value > 80) return 'rose';
  if (value > 60) return 'amber';
  return 'green';
}

/** Width of a bar in percent: the value, never past the full bar nor below empty. */
export function barPercent(value: number): number {
  return Math.max(0, Math.min(value, 100));
}

/**
 * A bar's drawn width in CSS px on a track `track` px wide: `percent` of it (see barPercent),
 * rounded to whole device pixels, so that readings a pixel apart draw the same bar.
 */
export function meterWidth(track: number, percent: number, pixelRatio: number): number {
  const ratio = pixelRatio > 0 ? pixelRatio : 1;
  return Math.round((track * barPercent(percent) * ratio) / 100) / ratio;
}

/** Pomodoro length in seconds: 25 minutes when the setting is 0 or missing. */
export function pomodoroSeconds(minutes: number | null | undefined): number {
  return (minutes || 25) * 60;
}

/** Minutes and seconds, each at least two digits: "25:00", "90:00", "04:07". */
export function formatCountdown(seconds: number): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}

const QUOTA_STATUS_TONES: Readonly<Record<QuotaStatus, Tone>> = { exceeded: 'rose', warning: 'amber', ok: 'green' };

/** Quota badge colour by status: "exceeded" rose, "warning" amber, "ok" green. */
export function quotaStatusTone(status: QuotaStatus): Tone {
  return QUOTA_STATUS_TONES[status];
}

/** Quota bar colour by use: above 90 rose, above 70 amber, otherwise green. */
export function quotaBarTone(percentage: number): Tone {
  if (percentage > 90) return 'rose';
  if (percentage > 70) return 'amber';
  return 'green';
}

export function formatCost(usd: number): string {
  return usd.toFixed(2);
}

/** The mini terminal's CPU figure: the reading as it is, 12 when there is none or it is 0. */
export function terminalCpu(metrics: SystemMetrics | null): number {
  return metrics?.cpu_usage || 12;
}

export function terminalBusy(cpu: number): boolean {
  return cpu > 30;
}

/** Line-shift period while busy: faster with more load, never below 100 ms. */
export function terminalShiftMs(cpu: number): number {
  return Math.max(100, 400 - Math.round(cpu * 3));
}

export const TERMINAL_START_LINES: readonly [string, string] = ['> sys:ok', '> ready'];
export const TERMINAL_IDLE_LINES: readonly [string, string] = ['> idle', '> 0.00%'];

/** The eight lines a busy terminal draws from; `random` answers in [0, 1). */
export function terminalCandidates(cpu: number, random: () => number = Math.random): string[] {
  const upTo = (n: number) => Math.floor(random() * n);
  return [
    `> 0x${upTo(65535).toString(16).toUpperCase()}`,
    `> run:${Math.round(cpu)}%`,
    '> comp:ok',
    `> io:${upTo(99)}m`,
    `> thrd:${upTo(16)}`,
    '> eval()',
    '> sys:busy',
    '> alloc',
  ];
}

/** One shift: the second line moves up and a random candidate comes in under it. */
export function shiftLines(
  lines: readonly string[],
  candidates: readonly string[],
  random: () => number = Math.random,
): [string, string] {
  const next = candidates[Math.floor(random() * candidates.length)];
  return [lines[1] ?? '> proc', next ?? '> proc'];
}

/** The GitHub user as the service names it: trimmed, leading "@"s removed; `fallback` when empty. */
export function githubUser(name: string | null | undefined, fallback: string): string {
  const user = (name ?? '').trim().replace(/^@+/, '');
  return user || fallback;
}

/** Contribution level → shade 1 to 4; 0 and every other value is the empty shade. */
export function contributionShade(level: number): 0 | 1 | 2 | 3 | 4 {
  return level === 1 || level === 2 || level === 3 || level === 4 ? level : 0;
}
