// Native replies are read as sent: a list where a list is due, whatever else came.

/** The value when it is a list, else an empty one (a null reply must not break the views). */
export function asList<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}
