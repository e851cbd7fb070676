/** The text of a rejection: the message string itself, or an error's message. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  if (err && typeof err === 'object' && typeof (err as { message?: unknown }).message === 'string') {
    return (err as { message: string }).message;
  }
  return '';
}

/** What a failed paste says when the native side gives no reason. */
export const PASTE_FAILED = 'Falha ao colar no aplicativo ativo.';
