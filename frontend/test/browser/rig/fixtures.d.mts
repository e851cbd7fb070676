// Types of the rig's fixtures, for the unit tests that check them against the native readers.
export function workspaces(): unknown[];
export function config(): Record<string, unknown>;
export function library(): Record<string, unknown>;
export function defaultAnswers(): Record<string, { reply: unknown }>;
