// The native `cursor-moved` message, as the dock window's hooks read it.

/** The pointer inside the window in page px, or null when it is outside (at a screen edge or not). */
export type CursorPosition = [number, number] | null;

/** A `cursor-moved` payload (or a `get_cursor_in_window` reply) read as a position. */
export function asPosition(value: unknown): CursorPosition {
  if (Array.isArray(value) && value.length >= 2 && typeof value[0] === 'number' && typeof value[1] === 'number') {
    return [value[0], value[1]];
  }
  return null;
}
