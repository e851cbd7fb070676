// Types of the rig's fixtures, for the unit tests that check them against the native readers.
export function config(): Record<string, unknown>;
export function defaultAnswers(): Record<string, { reply: unknown }>;
