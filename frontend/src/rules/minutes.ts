// The settings record holds the pomodoro length as an unsigned 32-bit count.
const MAX_MINUTES = 0xffffffff;

/**
 * The pomodoro length the settings record can hold: a whole number of minutes. The rounded
 * value when it is 1 or more (and fits the record); anything else (0, a negative number, no
 * number) gives 25.
 */
export function wholeMinutes(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  const rounded = Math.round(n);
  return Number.isFinite(rounded) && rounded >= 1 && rounded <= MAX_MINUTES ? rounded : 25;
}
